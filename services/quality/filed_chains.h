#pragma once

#include <QHash>
#include <QList>

// Items filed under keys, each key's items newest first: one chain per key through a single
// array, with no list to allocate for each key. The entry filed last can be taken off again,
// so items filed for a while (a text's own sentences while it is checked) leave no trace.
template <class Key>
class FiledChains {
public:
    void file(const Key& Under, int Item) {
        const auto Entry = static_cast<int>(_entries.size());
        const auto Latest = _latest.find(Under);
        if (Latest == _latest.end()) {
            _entries << Filed{Item, -1};
            _latest.insert(Under, Entry);
        } else {
            _entries << Filed{Item, *Latest};
            *Latest = Entry;
        }
    }
    // The newest entry under Under, or -1; next() walks on to older ones.
    int latest(const Key& Under) const { return _latest.value(Under, -1); }
    int next(int Entry) const { return _entries.at(Entry).Next; }
    int item(int Entry) const { return _entries.at(Entry).Item; }
    // Takes off the entry filed last; Under is the key it was filed under.
    void take_last(const Key& Under) {
        const int Before = _entries.last().Next;
        if (Before < 0) {
            _latest.remove(Under);
        } else {
            _latest[Under] = Before;
        }
        _entries.removeLast();
    }
    void reserve(qsizetype Entries) {
        _latest.reserve(Entries);
        _entries.reserve(Entries);
    }
    void clear() {
        _latest.clear();
        _entries.clear();
    }

private:
    struct Filed {
        int Item = 0;
        int Next = -1;  // the entry filed before it under the same key, or -1
    };
    QHash<Key, int> _latest;  // key -> its newest entry
    QList<Filed> _entries;    // in the order filed
};
