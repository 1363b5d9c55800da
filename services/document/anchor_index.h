#pragma once

// Where the named anchors of a live document stand, kept as the document changes. The
// reading functions of document_anchors.h walk every block on each call; a writer that
// lands one section after another in a long document asks the same questions once per
// section, so it asks them of this index instead: each answer then costs about the
// blocks of the section asked about, not the whole document.
//
// The index reads the whole document once, when it is first asked for, and afterwards
// only the blocks each change of the document touched (QTextDocument::contentsChange).
// Its answers are those of the full reads in document_anchors.h at the same moment.

#include <QDeadlineTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTextBlock>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "services/document/document_anchors.h"

class QTextDocument;

class AnchorIndex : public QObject {
    Q_OBJECT
public:
    // Document's index, made on the first call and kept as a child of the document. On the
    // document's own thread only. Asked from inside a slot of the document's change signals,
    // it may not have seen that change yet: ask once the edit has returned.
    static AnchorIndex& of(QTextDocument& Document);
    // Reads Document's index on from where the last call stopped until Deadline, so that a
    // long document's first read is spread over turns of the event loop; true once the index
    // is whole (at once when it is). A change of the document meanwhile starts the reading
    // over, and asking the index anything first reads it whole.
    static bool read_ahead(QTextDocument& Document, const QDeadlineTimer& Deadline);

    // The first block in document order that carries Anchor, as anchor_map gives it; an
    // invalid block when none does.
    QTextBlock block_of(const QString& Anchor) const;
    bool contains(const QString& Anchor) const { return block_of(Anchor).isValid(); }
    // As find_section_range(section_ranges(Document), SourceId).
    std::optional<std::pair<int, int>> section_range(const QString& SourceId) const;
    // As section_ranges(Document).
    QList<std::pair<QString, std::pair<int, int>>> section_ranges() const;
    // As written_slot_texts(Document, Slots, Deadline).
    QList<std::pair<QString, QStringList>> written_slot_texts(
        const SlotsBySection& Slots, const std::optional<QDeadlineTimer>& Deadline = std::nullopt) const;

    // How many times the whole document was read (the first read included); for the tests.
    int full_reads() const { return _full_reads; }

private:
    // One block that carries at least one anchor name.
    struct Entry {
        int Position = 0;   // the block's first position
        QStringList Names;  // block_anchor_names of the block
        QString SectionId;  // the source id of its first section anchor; empty when none
    };
    using Entries = std::vector<std::unique_ptr<Entry>>;
    static bool _is_before(const std::unique_ptr<Entry>& Item, int Position) { return Item->Position < Position; }

    // Reads the whole document at once unless IsReadLater (read_ahead reads it then).
    AnchorIndex(QTextDocument& Document, bool IsReadLater);
    // The reading of read_ahead, from its next block.
    bool _read_on(const QDeadlineTimer& Deadline);

    void _on_contents_change(int Position, int CharsRemoved, int CharsAdded);
    // Every block read again.
    void _read_all() const;
    // The anchored blocks from First to Last, both included, in order.
    Entries _read(QTextBlock First, const QTextBlock& Last) const;
    void _file(Entry* Item) const;
    void _unfile(Entry* Item) const;
    // Reads everything again when a change went by unseen.
    void _catch_up() const;
    // Where Item stands in _entries.
    qsizetype _place_of(const Entry* Item) const;
    // The heading that gives SourceId its range (the last with that id); null when none.
    const Entry* _heading_of(const QString& SourceId) const;
    int _block_number_at(int Position) const;

    QPointer<QTextDocument> _document;
    // Read lazily from const calls: the document, not the index, is what the caller changes.
    mutable Entries _entries;                         // by Position
    mutable QHash<QString, QList<Entry*>> _by_name;   // anchor name -> the entries carrying it
    mutable QHash<QString, QList<Entry*>> _headings;  // section id -> its heading entries
    mutable int _characters = -1;                     // the document's size at the last read
    mutable int _revision = -1;                       // and its revision
    mutable int _full_reads = 0;
    // The first position of the block read_ahead goes on from; -1 when no reading is under
    // way. While one is, the entries hold the blocks before it and _characters is -1.
    mutable int _read_from = -1;
};
