#include "services/document/sliced_html.h"

#include <QAbstractTextDocumentLayout>
#include <QLibraryInfo>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextList>
#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <iterator>
#include <limits>

namespace {

// Long slices are written on workers of their own. Qt's painting on the GUI thread hands its
// fills and image conversions to the process's shared pool and waits for them: a slice
// written there would hold the window's paints on a machine of few cores.
QThreadPool& slice_pool() {
    static QThreadPool Pool;
    return Pool;
}

// The opening of Qt's wrapper around the body when the root frame has a format of its own.
const QString ROOT_TABLE = QStringLiteral("\n<table");
const QString ROOT_TYPE = QStringLiteral("-qt-table-type: root;");
const QString ROOT_CELL = QStringLiteral("<td style=\"border: none;\">");
const QString BODY_END = QStringLiteral("</body></html>");
const QString ROOT_END = QStringLiteral("</td></tr></table></body></html>");
constexpr const char* WRITERS_PROPERTY = "tallowmere_html_writers";

// Whether a slice may begin at the block At: not at a list's item (its list's tags would
// split), nor at an empty block just before a table or frame (Qt leaves out an empty block
// that opens a document when a frame follows it, as it does one right after a frame).
bool may_begin_slice(const QTextFrame::iterator& At) {
    const QTextBlock Block = At.currentBlock();
    if (Block.textList() != nullptr) {
        return false;
    }
    if (Block.length() > 1) {
        return true;
    }
    QTextFrame::iterator After = At;
    ++After;
    return After.atEnd() || After.currentFrame() == nullptr;
}

// Whether Block has its lines (or needs none: a hidden block).
bool has_lines(const QTextBlock& Block) {
    return Block.layout() == nullptr || !Block.isVisible() || Block.layout()->lineCount() > 0;
}

// Whether the page's layout has reached Block (or never will: a document no layout shows, a
// hidden block). Placing a slice's cursor on a block it has not reached makes the layout catch
// up to it in that turn, from wherever it stands (Qt lays a document out in order): on a long
// page just landed or just written into, most of a second.
bool is_laid_out(const QTextDocument& Document, const QTextBlock& Block) {
    if (!Block.isValid() || has_lines(Block)) {
        return true;
    }
    return Document.findChild<const QAbstractTextDocumentLayout*>(QString(), Qt::FindDirectChildrenOnly) == nullptr;
}

// Has Block's layout let go of the shaped text that placing a cursor in it made (a cursor's
// place is read from its line's glyphs), keeping its lines: as Qt's own layout ends each block
// it lays out, so the block is as it was once laid out, and its next paint shapes it again.
// Kept otherwise until the block is laid out again, it adds up over the slices of a long page
// (some 26 MB at 20,000 paragraphs). A Qt built for debugging refuses an end with no layout
// begun, with a warning: there the text stays.
void let_go_of_shaping(const QTextBlock& Block) {
    QTextLayout* Lines = Block.layout();
    if (Lines == nullptr || QLibraryInfo::isDebugBuild()) {
        return;
    }
    // Reading a line makes the layout's text data when it has none, so that there is some to end.
    Lines->lineForTextPosition(0);
    Lines->endLayout();
}

}  // namespace

QTextBlock first_unlaid_block(const QTextDocument& Document) {
    if (has_lines(Document.lastBlock())) {
        return {};
    }
    int Low = 0;
    int High = Document.blockCount() - 1;
    while (Low < High) {
        const int Middle = (Low + High) / 2;
        if (has_lines(Document.findBlockByNumber(Middle))) {
            Low = Middle + 1;
        } else {
            High = Middle;
        }
    }
    return Document.findBlockByNumber(Low);
}

SlicedHtmlWriter::SlicedHtmlWriter(const QTextDocument& Document, int SliceUnits, int SliceCharacters)
    : _document(&Document),
      _changes_seen(std::make_shared<Changes>()),
      _slice_units(std::max(SliceUnits, 1)),
      _slice_characters(std::max(SliceCharacters, 1)) {
    // Qt reports an edit from its first position: a block joining or leaving a list reports
    // the list's first item, whose closing tag may move, and a frame's new format its start.
    _changes = QObject::connect(&Document, &QTextDocument::contentsChange, [Seen = _changes_seen](int From, int, int) {
        ++Seen->Revision;
        Seen->From = std::min(Seen->From, From);
    });
    _count_on_document(1);
}

SlicedHtmlWriter::~SlicedHtmlWriter() {
    QObject::disconnect(_changes);
    _count_on_document(-1);
}

void SlicedHtmlWriter::_count_on_document(int Step) {
    if (_document.isNull() || _is_counted == (Step > 0)) {
        return;
    }
    _is_counted = Step > 0;
    auto* Document = const_cast<QTextDocument*>(_document.data());
    Document->setProperty(WRITERS_PROPERTY, Document->property(WRITERS_PROPERTY).toInt() + Step);
}

bool SlicedHtmlWriter::is_writing(const QTextDocument& Document) {
    return Document.property(WRITERS_PROPERTY).toInt() > 0;
}

SlicedHtmlWriter::Frame SlicedHtmlWriter::frame_of(const QTextDocument& Document) {
    return {Document.defaultFont(), Document.metaInformation(QTextDocument::DocumentTitle), Document.documentMargin(),
            Document.rootFrame()->frameFormat()};
}

void SlicedHtmlWriter::_start_over() {
    const QTextDocument& Document = *_document;
    _written_revision = _changes_seen->Revision;
    _changes_seen->From = std::numeric_limits<int>::max();
    _frame = frame_of(Document);
    _next = Document.rootFrame()->begin();
    _slice_starts.clear();
    _slice_start = 0;
    _units_in_slice = 0;
    _is_after_frame = false;
    _open_lists.clear();
    // A long slice still being written elsewhere is of the text as it was: it is let go.
    _elsewhere.reset();
    _is_last_sliced = false;
    _head.clear();
    _tail.clear();
    _body.clear();
    _is_started = true;
}

bool SlicedHtmlWriter::_go_on_after_edits() {
    const int From = _changes_seen->From;
    if (_slice_starts.empty() || From < _slice_starts.front().Position || frame_of(*_document) != _frame) {
        return false;
    }
    // The last slice that begins at or before the edits, where a slice may still begin (the
    // edits may have made its first block a list's item, or put a table after it): the
    // slices before it are as written.
    auto Back = std::upper_bound(_slice_starts.begin(), _slice_starts.end(), From,
                                 [](int Position, const SliceStart& Start) { return Position < Start.Position; });
    QTextFrame::iterator Next;
    for (;;) {
        if (Back == _slice_starts.begin()) {
            return false;
        }
        --Back;
        // The unit before the slice ends where it began: the edits left it, and its separator.
        Next = Back->Before;
        ++Next;
        if (!Next.atEnd() && Next.currentFrame() == nullptr && Next.currentBlock().position() == Back->Position &&
            may_begin_slice(Next)) {
            break;
        }
    }
    const SliceStart Start = *Back;
    const bool IsLatest = std::next(Back) == _slice_starts.end();
    _written_revision = _changes_seen->Revision;
    _changes_seen->From = std::numeric_limits<int>::max();
    // A slice on a worker is of the text as it was, unless it ends before the edits (the
    // slice before the last start, still on its way: it is taken when it is back).
    if (!IsLatest || _is_last_sliced) {
        _elsewhere.reset();
        _is_last_sliced = false;
    }
    if (!IsLatest) {
        ++_restarts;
    }
    if (Start.BodyLength >= 0) {
        _body.truncate(Start.BodyLength);
    }
    _slice_starts.erase(std::next(Back), _slice_starts.end());
    _slice_start = Start.Position;
    _next = Next;
    _passed = Start.Before;
    _units_in_slice = 0;
    _is_after_frame = false;
    // A slice ends only where no list is open.
    _open_lists.clear();
    return true;
}

bool SlicedHtmlWriter::step(const QDeadlineTimer& Deadline) {
    if (_document.isNull()) {
        return false;
    }
    if (_is_done) {
        return true;
    }
    _is_layout_moved = false;
    // Asked for the whole page at once: Qt's own writer gives it, in the state the document
    // is in now (a copy of part of it is not safe while an edit of it is still open).
    if (Deadline.isForever()) {
        _html = _document->toHtml();
        _body.clear();
        _is_done = true;
        _count_on_document(-1);
        return true;
    }
    const bool IsEdited = _changes_seen->Revision != _written_revision || frame_of(*_document) != _frame;
    if (!_is_started || (IsEdited && !_go_on_after_edits())) {
        _restarts += _is_started && _slices_written > 0 ? 1 : 0;
        _start_over();
    }
    const QTextDocument& Document = *_document;
    if (_elsewhere) {
        if (!_elsewhere->IsDone.load(std::memory_order_acquire)) {
            return false;
        }
        const std::shared_ptr<Elsewhere> Written = std::exchange(_elsewhere, nullptr);
        _take_slice_html(Written->Html, Document.characterCount());
        if (!_slice_starts.empty() && _slice_starts.back().BodyLength < 0) {
            _slice_starts.back().BodyLength = _body.size();
        }
    }
    const auto finish = [this] {
        // The head opened the body's text: the whole is not copied again to put it in front.
        _body += _tail;
        _html = std::exchange(_body, QString());
        _is_done = true;
        _count_on_document(-1);
        return true;
    };
    if (_is_last_sliced) {
        return finish();
    }
    const auto note_lists = [this](const QTextBlock& Block) {
        const QTextList* List = Block.textList();
        if (List == nullptr) {
            return;
        }
        // A list's items stand in document order: the first one met is its first.
        auto [Open, IsFirst] = _open_lists.try_emplace(List, List->count());
        if (--Open->second <= 0) {
            _open_lists.erase(Open);
        }
    };
    do {
        bool IsSliceWritten = false;
        while (!_next.atEnd() && !IsSliceWritten) {
            if (QTextFrame* Child = _next.currentFrame()) {
                for (QTextBlock Block = Document.findBlock(Child->firstPosition());
                     Block.isValid() && Block.position() <= Child->lastPosition(); Block = Block.next()) {
                    note_lists(Block);
                }
                _is_after_frame = true;
            } else {
                const QTextBlock Block = _next.currentBlock();
                const bool IsFull =
                    _units_in_slice >= _slice_units || Block.position() - _slice_start >= _slice_characters;
                // Qt leaves out an empty block right after a table, and writes a list's closing
                // tag after its last item: a slice never ends where that would read otherwise.
                if (IsFull && !_is_after_frame && _open_lists.empty() && may_begin_slice(_next)) {
                    if (!_may_place_slice(Block)) {
                        return false;
                    }
                    _write_slice(Block.position());
                    _slice_start = Block.position();
                    _slice_starts.push_back({_slice_start, _elsewhere ? -1 : _body.size(), _passed});
                    _units_in_slice = 0;
                    IsSliceWritten = true;
                }
                note_lists(Block);
                _is_after_frame = false;
            }
            ++_units_in_slice;
            _passed = _next;
            ++_next;
        }
        if (_next.atEnd()) {
            // The slice before, on its way elsewhere, goes first.
            if (_elsewhere || !_may_place_slice(Document.lastBlock())) {
                return false;
            }
            _write_slice(Document.characterCount());
            _is_last_sliced = true;
            return _elsewhere ? false : finish();
        }
    } while (!_elsewhere && !Deadline.hasExpired());
    return false;
}

std::unique_ptr<QTextDocument> SlicedHtmlWriter::slice_document(const SliceCopy& Copy) {
    auto Slice = std::make_unique<QTextDocument>();
    Slice->setUndoRedoEnabled(false);
    Slice->setDefaultFont(Copy.Of.Font);
    Slice->setDocumentMargin(Copy.Of.Margin);
    if (!Copy.Of.Title.isEmpty()) {
        Slice->setMetaInformation(QTextDocument::DocumentTitle, Copy.Of.Title);
    }
    if (!Copy.Fragment.isEmpty()) {
        QTextCursor(Slice.get()).insertFragment(Copy.Fragment);
    }
    if (Copy.FirstFormats) {
        QTextCursor Start(Slice.get());
        Start.setBlockFormat(Copy.FirstFormats->first);
        Start.setBlockCharFormat(Copy.FirstFormats->second);
    }
    Slice->rootFrame()->setFrameFormat(Copy.Of.Root);
    return Slice;
}

bool SlicedHtmlWriter::_may_place_slice(const QTextBlock& Last) {
    const QTextDocument& Document = *_document;
    const auto is_reached = [&] {
        return is_laid_out(Document, Document.findBlock(_slice_start)) && is_laid_out(Document, Last);
    };
    if (is_reached()) {
        _layout_waits = 0;
        return true;
    }
    // A layout that does not move on (a page no one shows, or one laid out again from the top
    // behind the slices written) is waited for a while, then laid out by the steps themselves,
    // one short stretch of Qt's own a step from where it stands.
    if (_layout_waits_left > 0 && _layout_waits < MAX_LAYOUT_WAITS) {
        --_layout_waits_left;
        ++_layout_waits;
        return false;
    }
    if (_is_layout_moved) {
        return false;
    }
    _is_layout_moved = true;
    const QTextBlock Unlaid = first_unlaid_block(Document);
    if (!Unlaid.isValid()) {
        return true;
    }
    Document.documentLayout()->blockBoundingRect(Unlaid);
    // A layout that lays nothing out when asked (one held) does not for a cursor either.
    if (!has_lines(Unlaid) || is_reached()) {
        _layout_waits = 0;
        return true;
    }
    return false;
}

void SlicedHtmlWriter::_write_slice(int End) {
    ++_slices_written;
    const QTextDocument& Document = *_document;
    SliceCopy Copy;
    Copy.Of = _frame;
    // The slice's text up to its last block's end (the next slice's first block begins after
    // that block's separator).
    const int Last = std::min(End, Document.characterCount()) - 1;
    if (Last > _slice_start) {
        // A cursor placed lays out its block and shapes its text: one made at a block's start
        // places nothing, so only the slice's last block is placed, and let go of after.
        const QTextBlock Start = Document.findBlock(_slice_start);
        const bool IsAtBlock = Start.position() == _slice_start;
        QTextCursor Selection = IsAtBlock ? QTextCursor(Start) : QTextCursor(const_cast<QTextDocument*>(&Document));
        if (!IsAtBlock) {
            Selection.setPosition(_slice_start);
        }
        Selection.setPosition(Last, QTextCursor::KeepAnchor);
        Copy.Fragment = QTextDocumentFragment(Selection);
        let_go_of_shaping(Selection.block());
    }
    // A fragment leaves its first block's own formats behind.
    const QTextBlock First = Document.findBlock(_slice_start);
    if (First.isValid() && First.position() == _slice_start && First.textList() == nullptr) {
        QTextBlockFormat Format = First.blockFormat();
        Format.clearProperty(QTextFormat::ObjectIndex);
        Copy.FirstFormats.emplace(Format, First.charFormat());
    }
    if (Last - _slice_start > ELSEWHERE_SLICES * _slice_characters) {
        auto Job = std::make_shared<Elsewhere>();
        Job->Slice = slice_document(Copy);
        Job->Slice->moveToThread(nullptr);
        slice_pool().start([Job] {
            Job->Slice->moveToThread(QThread::currentThread());
            Job->Html = Job->Slice->toHtml();
            Job->Slice.reset();
            Job->IsDone.store(true, std::memory_order_release);
        });
        _elsewhere = std::move(Job);
        return;
    }
    _take_slice_html(slice_document(Copy)->toHtml(), Document.characterCount());
}

void SlicedHtmlWriter::_take_slice_html(const QString& Html, int DocumentCharacters) {
    // The head (up to the body's own opening) and the tail are the same in every slice.
    qsizetype BodyStart = Html.indexOf(QStringLiteral("<body"));
    BodyStart = BodyStart < 0 ? 0 : Html.indexOf(u'>', BodyStart) + 1;
    QString Tail = BODY_END;
    const QStringView Opening = QStringView(Html).mid(BodyStart, Html.indexOf(u'>', BodyStart + 1) - BodyStart);
    if (Opening.startsWith(ROOT_TABLE) && Opening.contains(ROOT_TYPE)) {
        BodyStart = Html.indexOf(ROOT_CELL, BodyStart) + ROOT_CELL.size();
        Tail = ROOT_END;
    }
    const qsizetype BodyEnd = Html.endsWith(Tail) ? Html.size() - Tail.size() : Html.size();
    if (_head.isEmpty()) {
        _head = Html.left(BodyStart);
        _tail = Tail;
        _body.reserve(DocumentCharacters * 2);
        _body += _head;
    }
    _body += QStringView(Html).mid(BodyStart, BodyEnd - BodyStart);
}

QString SlicedHtmlWriter::take_html() {
    return std::exchange(_html, QString());
}
