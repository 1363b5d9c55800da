#pragma once

#include <QTextCursor>

// Opens an edit block and closes it when the scope ends, also when the work in between
// throws: a block left open would fold every later edit of the writer into one undo step.
// Made with IsOpenNow false it opens only on the first open(), so an operation that finds
// nothing to change leaves no trace in the undo history. Edit blocks nest per document: one
// opened inside a caller's open block joins the caller's undo step.
class EditBlockGuard {
public:
    explicit EditBlockGuard(const QTextCursor& Cursor, bool IsOpenNow = true) : _cursor(Cursor) {
        if (IsOpenNow) {
            open();
        }
    }
    ~EditBlockGuard() {
        if (_is_open) {
            _cursor.endEditBlock();
        }
    }
    EditBlockGuard(const EditBlockGuard&) = delete;
    EditBlockGuard& operator=(const EditBlockGuard&) = delete;

    void open() {
        if (!_is_open) {
            _cursor.beginEditBlock();
            _is_open = true;
        }
    }

private:
    QTextCursor _cursor;
    bool _is_open = false;
};
