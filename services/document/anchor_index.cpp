/*
 * Keeps a list of the blocks that carry anchor names, ordered by position, with two hashes that
 * lead from a name or a section id to entries of that list. The first reading runs at once through
 * of, or in timed turns through read_ahead. A later change replaces the entries of the blocks it
 * touched and shifts those after them, or has everything read again. The hashes hold raw pointers
 * to entries the list owns, so an entry must leave them before it is freed. Questions about
 * anchors first pass through _catch_up, which compares the stored size and revision with the
 * document's.
 */
#include "services/document/anchor_index.h"

#include <QTextDocument>
#include <algorithm>

namespace {

const QString INDEX_NAME = QStringLiteral("anchor_index");

}  // namespace

AnchorIndex& AnchorIndex::of(QTextDocument& Document) {
    // An index that read_ahead has half read is found here too; the first question put to it then
    // reads it whole through _catch_up.
    if (auto* Found = Document.findChild<AnchorIndex*>(INDEX_NAME, Qt::FindDirectChildrenOnly)) {
        return *Found;
    }
    // The document becomes the QObject parent and deletes the index with itself, so callers keep
    // no ownership of the reference.
    return *new AnchorIndex(Document, false);
}

bool AnchorIndex::read_ahead(QTextDocument& Document, const QDeadlineTimer& Deadline) {
    auto* Index = Document.findChild<AnchorIndex*>(INDEX_NAME, Qt::FindDirectChildrenOnly);
    if (Index == nullptr) {
        // Made here rather than through of, which would read the whole document in the constructor
        // and leave the deadline nothing to spread.
        Index = new AnchorIndex(Document, true);
    }
    return Index->_read_on(Deadline);
}

AnchorIndex::AnchorIndex(QTextDocument& Document, bool IsReadLater) : QObject(&Document), _document(&Document) {
    setObjectName(INDEX_NAME);
    // A document tells its changes only once it has a layout (an editor's always has).
    Document.documentLayout();
    connect(&Document, &QTextDocument::contentsChange, this, &AnchorIndex::_on_contents_change);
    if (!IsReadLater) {
        _read_all();
    }
}

bool AnchorIndex::_read_on(const QDeadlineTimer& Deadline) {
    if (_document.isNull()) {
        return true;
    }
    // A size with no reading under way means the index is whole. What is left is a missed change,
    // and that is read in full whatever the deadline says.
    if (_read_from < 0 && _characters >= 0) {
        _catch_up();
        return true;
    }
    QTextBlock Block = _read_from < 0 ? QTextBlock() : _document->findBlock(_read_from);
    // Also taken when an edit left the kept position inside a block or past the end, since going
    // on from there could skip or repeat anchors.
    if (!Block.isValid() || Block.position() != _read_from) {
        // A reading from the start.
        _entries.clear();
        _by_name.clear();
        _headings.clear();
        Block = _document->begin();
    }
    // The clock is looked at every few blocks: one block takes about a microsecond.
    constexpr int BLOCKS_BETWEEN_LOOKS = 256;
    for (int Count = 1; Block.isValid(); Block = Block.next(), ++Count) {
        // The test comes before the block is read, so a call gets through 255 blocks even with a
        // deadline already past. From the start, the 256th block's position is kept and the next
        // call begins with that block.
        if (Count % BLOCKS_BETWEEN_LOOKS == 0 && Deadline.hasExpired()) {
            _read_from = Block.position();
            return false;
        }
        for (auto& Item : _read(Block, Block)) {
            // Filing before the move is sound: the move hands over the pointer while the entry
            // stays at its address, and so do later shifts within the vector.
            _file(Item.get());
            _entries.push_back(std::move(Item));
        }
    }
    _read_from = -1;
    ++_full_reads;
    // Storing the size is what marks the index as whole; until then _on_contents_change treats it
    // as unread.
    _characters = _document->characterCount();
    _revision = _document->revision();
    return true;
}

AnchorIndex::Entries AnchorIndex::_read(QTextBlock First, const QTextBlock& Last) const {
    Entries Read;
    // An invalid Last gives -1, which switches off the stop below and reads to the document's end.
    const int LastNumber = Last.isValid() ? Last.blockNumber() : -1;
    for (QTextBlock Block = First; Block.isValid(); Block = Block.next()) {
        QStringList Names = block_anchor_names(Block);
        // Blocks without names get no entry, and a block gets at most one, so positions in the
        // result rise strictly. The binary searches depend on that.
        if (!Names.isEmpty()) {
            auto Item = std::make_unique<Entry>();
            Item->Position = Block.position();
            for (const QString& Name : std::as_const(Names)) {
                if (Name.startsWith(SECTION_ANCHOR_PREFIX)) {
                    Item->SectionId = Name.mid(SECTION_ANCHOR_PREFIX.size());
                    break;
                }
            }
            Item->Names = std::move(Names);
            Read.push_back(std::move(Item));
        }
        if (LastNumber >= 0 && Block.blockNumber() >= LastNumber) {
            break;
        }
    }
    return Read;
}

void AnchorIndex::_file(Entry* Item) const {
    for (const QString& Name : std::as_const(Item->Names)) {
        QList<Entry*>& Carriers = _by_name[Name];
        // A block carries a name once in the lists, however many fragments repeat it.
        if (!Carriers.contains(Item)) {
            Carriers.append(Item);
        }
    }
    // An entry has a single section id, so one append is enough and needs no check for a repeat.
    if (!Item->SectionId.isEmpty()) {
        _headings[Item->SectionId].append(Item);
    }
}

void AnchorIndex::_unfile(Entry* Item) const {
    for (const QString& Name : std::as_const(Item->Names)) {
        const auto Found = _by_name.find(Name);
        if (Found != _by_name.end()) {
            Found->removeAll(Item);
            // Emptied lists are dropped so that names deleted from the document do not pile up as
            // keys.
            if (Found->isEmpty()) {
                _by_name.erase(Found);
            }
        }
    }
    if (!Item->SectionId.isEmpty()) {
        const auto Found = _headings.find(Item->SectionId);
        if (Found != _headings.end()) {
            Found->removeAll(Item);
            if (Found->isEmpty()) {
                _headings.erase(Found);
            }
        }
    }
}

void AnchorIndex::_read_all() const {
    _read_from = -1;
    _entries.clear();
    _by_name.clear();
    _headings.clear();
    // Stays -1 if the document is gone, so the index does not pass for a whole one.
    _characters = -1;
    if (_document.isNull()) {
        return;
    }
    ++_full_reads;
    _entries = _read(_document->begin(), QTextBlock());
    for (const auto& Item : _entries) {
        _file(Item.get());
    }
    _characters = _document->characterCount();
    _revision = _document->revision();
}

void AnchorIndex::_on_contents_change(int Position, int CharsRemoved, int CharsAdded) {
    if (_document.isNull()) {
        return;
    }
    // Not read whole yet: a reading under way starts over unless the change lies at or after
    // the block it goes on from, and one not begun needs nothing.
    if (_characters < 0) {
        if (Position < _read_from) {
            _read_from = -1;
        }
        return;
    }
    // Everything before the changed stretch and after it stands as it stood, moved by the
    // change in size; a change that does not add up is read whole.
    const std::optional<ChangedStretch> Stretch =
        changed_stretch(*_document, _characters, Position, CharsRemoved, CharsAdded);
    if (!Stretch) {
        _read_all();
        return;
    }
    const auto& [Added, Removed, Moved, First, Last, OldEnd] = *Stretch;
    const int Characters = _document->characterCount();
    // The old blocks from the first one read up to the last one read go: those after the
    // stretch by their old place, the new stretch's size less than the old one before them.
    const int Start = First.position();
    // Text before the change has not moved, so the new start of the first block can be looked up
    // among positions that are still the old ones.
    const auto Low = std::lower_bound(_entries.begin(), _entries.end(), Start, _is_before);
    auto High = Low;
    // OldEnd is an old position as well, so this comparison has to come before the shift below.
    while (High != _entries.end() && (*High)->Position <= OldEnd) {
        _unfile(High->get());
        ++High;
    }
    // With Moved at 5, an entry at 120 goes to 125. The shift comes before the fresh entries join
    // the list, because those already have new positions. The hashes need no update, as they are
    // keyed by name.
    for (auto Later = High; Later != _entries.end(); ++Later) {
        (*Later)->Position += Moved;
    }
    Entries Read = _read(First, Last);
    for (const auto& Item : Read) {
        _file(Item.get());
    }
    // Erasing frees the old entries, which the loop above has already unfiled. The new ones go
    // into the same gap, which keeps the list in order.
    const auto At = _entries.erase(Low, High);
    _entries.insert(At, std::make_move_iterator(Read.begin()), std::make_move_iterator(Read.end()));
    _characters = Characters;
    _revision = _document->revision();
}

void AnchorIndex::_catch_up() const {
    // An edit made from inside a slot of the document's own change signal is not told again.
    if (!_document.isNull() && (_document->characterCount() != _characters || _document->revision() != _revision)) {
        _read_all();
    }
}

qsizetype AnchorIndex::_place_of(const Entry* Item) const {
    // Item must be in the list. No two entries share a position, so the search lands on Item
    // itself.
    const auto Found = std::lower_bound(_entries.begin(), _entries.end(), Item->Position, _is_before);
    return Found - _entries.begin();
}

int AnchorIndex::_block_number_at(int Position) const {
    return _document->findBlock(Position).blockNumber();
}

QTextBlock AnchorIndex::block_of(const QString& Anchor) const {
    _catch_up();
    const auto Found = _by_name.constFind(Anchor);
    if (_document.isNull() || Found == _by_name.cend() || Found->isEmpty()) {
        return {};
    }
    const Entry* FirstCarrier =
        *std::min_element(Found->cbegin(), Found->cend(),
                          [](const Entry* Left, const Entry* Right) { return Left->Position < Right->Position; });
    return _document->findBlock(FirstCarrier->Position);
}

const AnchorIndex::Entry* AnchorIndex::_heading_of(const QString& SourceId) const {
    const auto Found = _headings.constFind(SourceId);
    if (Found == _headings.cend() || Found->isEmpty()) {
        return nullptr;
    }
    // Met twice, a section takes the later heading's range.
    return *std::max_element(Found->cbegin(), Found->cend(),
                             [](const Entry* Left, const Entry* Right) { return Left->Position < Right->Position; });
}

std::optional<std::pair<int, int>> AnchorIndex::section_range(const QString& SourceId) const {
    _catch_up();
    const Entry* Heading = _document.isNull() ? nullptr : _heading_of(SourceId);
    if (Heading == nullptr) {
        return std::nullopt;
    }
    const int Start = _block_number_at(Heading->Position);
    int End = _document->blockCount() - 1;
    // The next heading ends the section whatever its id, while entries with other anchors are
    // passed over. Headings in blocks 4 and 9 give 4 to 8, both included; the last section runs to
    // the final block.
    for (auto Next = _entries.begin() + _place_of(Heading) + 1; Next != _entries.end(); ++Next) {
        if (!(*Next)->SectionId.isEmpty()) {
            End = _block_number_at((*Next)->Position) - 1;
            break;
        }
    }
    return std::make_pair(Start, std::max(Start, End));
}

QList<std::pair<QString, std::pair<int, int>>> AnchorIndex::section_ranges() const {
    _catch_up();
    QList<std::pair<QString, std::pair<int, int>>> Ranges;
    if (_document.isNull()) {
        return Ranges;
    }
    QHash<QString, qsizetype> PlaceOf;
    const int Last = _document->blockCount() - 1;
    std::optional<std::pair<QString, int>> Open;
    const auto Close = [&](int End) {
        const auto& [Id, Start] = *Open;
        const std::pair<int, int> Range{Start, std::max(Start, End)};
        const auto Known = PlaceOf.constFind(Id);
        // A repeated id keeps its first place in the list but takes the later range, in step with
        // _heading_of. In 12 blocks with A at 2, B at 5 and A again at 9, the result is A 9 to 11,
        // then B 5 to 8.
        if (Known != PlaceOf.cend()) {
            Ranges[*Known].second = Range;
        } else {
            PlaceOf.insert(Id, Ranges.size());
            Ranges.append({Id, Range});
        }
    };
    for (const auto& Item : _entries) {
        if (Item->SectionId.isEmpty()) {
            continue;
        }
        const int Number = _block_number_at(Item->Position);
        if (Open) {
            Close(Number - 1);
        }
        Open = std::make_pair(Item->SectionId, Number);
    }
    // The last heading has no successor to close it; without any heading, Open is empty and the
    // list stays empty.
    if (Open) {
        Close(Last);
    }
    return Ranges;
}

QList<std::pair<QString, QStringList>> AnchorIndex::written_slot_texts(
    const SlotsBySection& Slots, const std::optional<QDeadlineTimer>& Deadline) const {
    QList<std::pair<QString, QStringList>> Result;
    for (const auto& [SourceId, SectionSlots] : Slots) {
        if (Deadline && Deadline->hasExpired()) {
            // Sections finished before the deadline are still returned, so a short result can mean
            // that time ran out.
            break;
        }
        const std::optional<std::pair<int, int>> Range = section_range(SourceId);
        if (!Range) {
            continue;
        }
        QStringList Texts;
        for (const SlotInfo& Slot : SectionSlots) {
            const QTextBlock SlotBlock = block_of(Slot.Anchor);
            // An anchor that is not found adds nothing, so Texts need not line up with the slots.
            // A section found without any written slot still gets its entry, with an empty list.
            if (SlotBlock.isValid()) {
                append_slot_run_texts(SlotBlock, Range->second, Texts);
            }
        }
        Result.append({SourceId, Texts});
    }
    return Result;
}
