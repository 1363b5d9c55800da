#include "services/document/document_anchors.h"

#include <QFont>
#include <QPointer>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextTable>
#include <QThread>
#include <algorithm>
#include <iterator>
#include <tuple>
#include <vector>

#include "utils/text_utils.h"

QStringList block_anchor_names(const QTextBlock& Block) {
    QStringList Names;
    for (auto Iterator = Block.begin(); !Iterator.atEnd(); ++Iterator) {
        const QTextFragment Fragment = Iterator.fragment();
        if (Fragment.isValid()) {
            Names.append(Fragment.charFormat().anchorNames());
        }
    }
    return Names;
}

namespace {

// The index in Prefixes of the first of Format's anchor names that starts with one of them;
// -1 when none does.
int anchor_prefix_of(const QTextFormat& Format, const QStringList& Prefixes) {
    if (!Format.isCharFormat() || !Format.hasProperty(QTextFormat::AnchorName)) {
        return -1;
    }
    for (const QString& Name : Format.toCharFormat().anchorNames()) {
        const auto Prefix = std::find_if(Prefixes.cbegin(), Prefixes.cend(),
                                         [&Name](const QString& Each) { return Name.startsWith(Each); });
        if (Prefix != Prefixes.cend()) {
            return static_cast<int>(Prefix - Prefixes.cbegin());
        }
    }
    return -1;
}

const QString ANCHOR_FORMATS_NAME = QStringLiteral("tallowmereAnchorFormats");

// What AnchorPrefixFormats read of one document, per list of prefixes, as a child of the
// document. When the document's whole text is replaced its formats start afresh, and so
// does what is kept: Qt says so by a change from the first position that removes the text
// there was (clearing says so even in a document nobody lays out, which hears of no other
// change). The last format read is kept too and compared, so formats that started afresh
// unseen are read afresh all the same.
class AnchorFormatsRead : public QObject {
public:
    struct Read {
        QList<int> PrefixOf;  // format number -> prefix index, or -1
        bool IsAny = false;
        QTextFormat Last;  // the last format read
    };

    explicit AnchorFormatsRead(QTextDocument& Document) : QObject(&Document), _length(Document.characterCount()) {
        setObjectName(ANCHOR_FORMATS_NAME);
        connect(&Document, &QTextDocument::contentsChange, this,
                [this, &Document](int Position, int Removed, int Added) {
                    // Text removed from the start (an undo of a row typed there) keeps the
                    // formats unless no text is left; a change of the root frame's format (the
                    // sheets' margins) is told as the whole text removed and put back, and
                    // keeps every format too.
                    const bool IsCleared = Added == 0 && Document.characterCount() <= 1;
                    const bool IsWholeReplaced = Removed + 1 >= _length && Added != Removed;
                    if (Position == 0 && Removed > 0 && (IsCleared || IsWholeReplaced)) {
                        _reads.clear();
                    }
                    _length = Document.characterCount();
                });
    }

    static AnchorFormatsRead* of(const QTextDocument& Document, bool IsMade) {
        auto* Found = Document.findChild<AnchorFormatsRead*>(ANCHOR_FORMATS_NAME, Qt::FindDirectChildrenOnly);
        if (Found == nullptr && IsMade) {
            Found = new AnchorFormatsRead(const_cast<QTextDocument&>(Document));
        }
        return Found;
    }

    // Brings the reading for Prefixes up to Formats, reading only the formats added since.
    const Read& read(const QList<QTextFormat>& Formats, const QStringList& Prefixes) {
        Read& Kept = _reads[Prefixes.join(QChar(0))];
        qsizetype From = Kept.PrefixOf.size();
        if (From > Formats.size() || (From > 0 && !(Formats.at(From - 1) == Kept.Last))) {
            Kept = Read{};
            From = 0;
        }
        Kept.PrefixOf.reserve(Formats.size());
        for (qsizetype Index = From; Index < Formats.size(); ++Index) {
            const int Prefix = anchor_prefix_of(Formats.at(Index), Prefixes);
            Kept.PrefixOf.append(Prefix);
            Kept.IsAny = Kept.IsAny || Prefix >= 0;
        }
        _formats_read += Formats.size() - From;
        if (!Formats.isEmpty()) {
            Kept.Last = Formats.last();
        }
        return Kept;
    }

    qsizetype formats_read() const { return _formats_read; }

private:
    QHash<QString, Read> _reads;
    int _length = 0;
    qsizetype _formats_read = 0;
};

}  // namespace

AnchorPrefixFormats::AnchorPrefixFormats(const QTextDocument& Document, const QStringList& Prefixes) {
    const QList<QTextFormat> Formats = Document.allFormats();
    // Kept on the document only on its own thread: a document being built elsewhere, or
    // waiting to be taken in, is read whole.
    if (Document.thread() == QThread::currentThread()) {
        const AnchorFormatsRead::Read& Kept = AnchorFormatsRead::of(Document, true)->read(Formats, Prefixes);
        _prefix_of_format = Kept.PrefixOf;
        _is_any = Kept.IsAny;
        return;
    }
    _prefix_of_format.fill(-1, Formats.size());
    for (qsizetype Index = 0; Index < Formats.size(); ++Index) {
        _prefix_of_format[Index] = anchor_prefix_of(Formats.at(Index), Prefixes);
        _is_any = _is_any || _prefix_of_format[Index] >= 0;
    }
}

qsizetype AnchorPrefixFormats::formats_read(const QTextDocument& Document) {
    const AnchorFormatsRead* Kept = AnchorFormatsRead::of(Document, false);
    return Kept ? Kept->formats_read() : 0;
}

std::optional<int> AnchorPrefixFormats::first_prefix(const QTextBlock& Block) const {
    if (!_is_any) {
        return std::nullopt;
    }
    for (auto Iterator = Block.begin(); !Iterator.atEnd(); ++Iterator) {
        const QTextFragment Fragment = Iterator.fragment();
        if (!Fragment.isValid()) {
            continue;
        }
        const int Format = Fragment.charFormatIndex();
        if (Format >= 0 && Format < _prefix_of_format.size() && _prefix_of_format.at(Format) >= 0) {
            return _prefix_of_format.at(Format);
        }
    }
    return std::nullopt;
}

namespace {

// Starts the title of an anchor marked for a quick load; no title the program writes does.
const QString QUICK_ANCHOR_TITLE = QStringLiteral("tallowmere-anchor:");

}  // namespace

QString html_with_quick_anchors(const QString& Html) {
    // An anchor that wraps its text takes the marked title itself.
    static const QRegularExpression WRAPPING_ANCHOR(QStringLiteral("<a name=\"([^\"<>]*)\">(?!</a>)"));
    // An empty anchor (the form Qt writes every named anchor in) passes its name on to the
    // text after it, but not its title: that text, met after nothing but the opening tags of
    // inline elements, is wrapped in a span with the marked title. Text not met so (a picture
    // or the element's end comes first) is left as it is.
    static const QRegularExpression EMPTY_ANCHOR(
        QStringLiteral("<a name=\"([^\"<>]*)\"></a>((?:<(?:span|a|b|i|u|s|font|strong|em|sub|sup|code|big|small)"
                       "(?:\\s[^<>]*)?>)*)(\\s*[^<\\s][^<]*)"));
    QString Marked = Html;
    Marked.replace(EMPTY_ANCHOR, QStringLiteral("<a name=\"\\1\"></a>\\2<span title=\"") + QUICK_ANCHOR_TITLE +
                                     QStringLiteral("\\1\">\\3</span>"));
    return Marked.replace(WRAPPING_ANCHOR,
                          QStringLiteral("<a name=\"\\1\" title=\"") + QUICK_ANCHOR_TITLE + QStringLiteral("\\1\">"));
}

void settle_named_anchors(QTextDocument& Document) {
    QTextCursor Cursor(&Document);
    // One edit for the whole pass: a document shown in a page view is laid out again once,
    // not once for every anchor.
    Cursor.beginEditBlock();
    for (QTextBlock Block = Document.begin(); Block.isValid(); Block = Block.next()) {
        // The fragments first: a changed format may join a fragment to its neighbour.
        QList<std::tuple<int, int, QTextCharFormat>> Changes;
        for (auto Iterator = Block.begin(); !Iterator.atEnd(); ++Iterator) {
            const QTextFragment Fragment = Iterator.fragment();
            if (!Fragment.isValid()) {
                continue;
            }
            QTextCharFormat Format = Fragment.charFormat();
            const bool IsMarked = Format.toolTip().startsWith(QUICK_ANCHOR_TITLE);
            const QVariant Names = Format.property(QTextFormat::AnchorName);
            const bool IsNameList = Names.userType() == QMetaType::QStringList && Names.toStringList().size() == 1;
            if (!IsMarked && !IsNameList) {
                continue;
            }
            if (IsMarked) {
                Format.clearProperty(QTextFormat::TextToolTip);
            }
            if (IsNameList) {
                Format.setProperty(QTextFormat::AnchorName, Names.toStringList().first());
            }
            Changes.append({Fragment.position(), Fragment.length(), Format});
        }
        for (const auto& [Position, Length, Format] : Changes) {
            Cursor.setPosition(Position);
            Cursor.setPosition(Position + Length, QTextCursor::KeepAnchor);
            Cursor.setCharFormat(Format);
        }
    }
    Cursor.endEditBlock();
}

void keep_anchored_words_whole(QTextDocument& Document) {
    QList<std::tuple<int, int, QTextCharFormat>> Changes;
    for (QTextBlock Block = Document.begin(); Block.isValid(); Block = Block.next()) {
        const QString Text = Block.text();
        for (auto Iterator = Block.begin(); !Iterator.atEnd(); ++Iterator) {
            const QTextFragment Fragment = Iterator.fragment();
            // Only the one code unit the reader split off; a zero-width carrier stands alone.
            if (!Fragment.isValid() || Fragment.length() != 1 || Fragment.text() == QString(ZERO_WIDTH) ||
                Fragment.charFormat().anchorNames().isEmpty()) {
                continue;
            }
            const QTextCharFormat Format = Fragment.charFormat();
            const int Start = Fragment.position() - Block.position();
            QTextBoundaryFinder Clusters(QTextBoundaryFinder::Grapheme, Text);
            Clusters.setPosition(Start);
            int End = std::max<int>(Start + 1, static_cast<int>(Clusters.toNextBoundary()));
            QTextBoundaryFinder Words(QTextBoundaryFinder::Word, Text);
            Words.setPosition(Start);
            const int WordEnd = static_cast<int>(Words.toNextBoundary());
            // The rest of the word where it has the anchor's look: only a format that differs
            // in more than the anchor cuts it.
            QTextCharFormat Look = Format;
            Look.clearProperty(QTextFormat::AnchorName);
            Look.clearProperty(QTextFormat::IsAnchor);
            auto Next = Iterator;
            for (++Next; !Next.atEnd() && End < WordEnd; ++Next) {
                const QTextFragment Following = Next.fragment();
                const int From = Following.position() - Block.position();
                if (From + Following.length() <= End) {
                    continue;
                }
                if (From > End || Following.charFormat() != Look) {
                    break;
                }
                End = std::min(WordEnd, From + Following.length());
            }
            if (End > Start + 1) {
                Changes.append({Fragment.position() + 1, Block.position() + End, Format});
            }
        }
    }
    if (Changes.isEmpty()) {
        return;
    }
    QTextCursor Cursor(&Document);
    Cursor.beginEditBlock();
    for (const auto& [From, To, Format] : Changes) {
        Cursor.setPosition(From);
        Cursor.setPosition(To, QTextCursor::KeepAnchor);
        Cursor.setCharFormat(Format);
    }
    Cursor.endEditBlock();
}

namespace {

// Opens every later run of blocks, read as a document of its own: a block of its own before
// the run's first, so that first block is read with the break that opens it and copied over
// with it, its own formats and list and all.
constexpr QStringView RUN_OPENING = u"<p>.</p>";

void settle_anchors(QTextDocument& Document) {
    settle_named_anchors(Document);
    keep_anchored_words_whole(Document);
}

// Reads Run (a document of its own: the head, the opening block, the blocks) and puts its
// blocks after Document's last.
void append_run(QTextDocument& Document, const QString& Run) {
    QTextDocument Read;
    Read.setUndoRedoEnabled(false);
    Read.setDefaultFont(Document.defaultFont());
    Read.setDefaultStyleSheet(Document.defaultStyleSheet());
    Read.setHtml(Run);
    settle_anchors(Read);
    // From the opening block's end: the break there starts the run's first block.
    QTextCursor Blocks(&Read);
    Blocks.setPosition(Read.begin().position() + Read.begin().length() - 1);
    Blocks.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    QTextCursor End(&Document);
    End.movePosition(QTextCursor::End);
    End.insertFragment(QTextDocumentFragment(Blocks));
}

// Whether Html gives a block a direction of its own. Qt's reader carries a paragraph's
// direction on to every block after it (when the paragraph ends in an inline element); a run
// read on its own would start without it.
bool is_direction_given(const QString& Html) {
    static const QRegularExpression DIRECTION(QStringLiteral("<[^>]*\\sdir\\s*="),
                                              QRegularExpression::CaseInsensitiveOption);
    return Html.contains(DIRECTION);
}

}  // namespace

void drop_read_root_border(QTextDocument& Document) {
    QTextFrameFormat Root = Document.rootFrame()->frameFormat();
    if (Root.hasProperty(QTextFormat::FrameBorder) && Root.border() == 0.0) {
        Root.clearProperty(QTextFormat::FrameBorder);
        Document.rootFrame()->setFrameFormat(Root);
    }
}

void load_html_with_quick_anchors(QTextDocument& Document, const QString& Html, qsizetype SliceCharacters) {
    if (Html.size() <= SliceCharacters || is_direction_given(Html)) {
        Document.setHtml(html_with_quick_anchors(Html));
        drop_read_root_border(Document);
        settle_anchors(Document);
        return;
    }
    // A long text is read a run of whole blocks at a time. Qt's reader builds a tree of the
    // whole text, many times its size, before the document; the document's own formats,
    // made as it goes, land between the tree's pieces, and once the tree is gone the heap
    // keeps the room between them: a document of a few tens of megabytes held three or four
    // times that. A run's tree is small, and the next run's takes the room it left.
    const QString Marked = html_with_quick_anchors(Html);
    const bool IsUndoable = Document.isUndoRedoEnabled();
    Document.setUndoRedoEnabled(false);
    for_each_html_body_slice(Marked, SliceCharacters, [&Document](const HtmlBodySlice& Slice) {
        if (Slice.IsFirst) {
            Document.setHtml(html_slice_document(Slice));
            drop_read_root_border(Document);
            settle_anchors(Document);
        } else {
            append_run(Document, html_slice_document(Slice, RUN_OPENING));
        }
    });
    Document.setUndoRedoEnabled(IsUndoable);
}

std::unique_ptr<QTextDocument> build_detached_document(const QString& Html, const QFont& DefaultFont) {
    auto Document = std::make_unique<QTextDocument>();
    // Before the text: sizes given in em and the like are read against the default font.
    Document->setDefaultFont(DefaultFont);
    load_html_with_quick_anchors(*Document, Html);
    Document->clearUndoRedoStacks();
    return Document;
}

namespace {

using SectionRangeList = QList<std::pair<QString, std::pair<int, int>>>;

// The source id of Block's first section anchor; empty when it has none. Only a block whose
// formats hold a section anchor (as Headings tells) has its names read.
QString section_id_of(const QTextBlock& Block, const AnchorPrefixFormats& Headings) {
    if (!Headings.first_prefix(Block)) {
        return {};
    }
    for (const QString& Name : block_anchor_names(Block)) {
        if (Name.startsWith(SECTION_ANCHOR_PREFIX)) {
            return Name.mid(SECTION_ANCHOR_PREFIX.size());
        }
    }
    return {};
}

// The sections' ranges from their headings' (block number, source id), in document order,
// the document's last block number Last.
SectionRangeList ranges_of_headings(const QList<std::pair<int, QString>>& Starts, int Last) {
    SectionRangeList Ranges;
    // Where each source id already stands among Ranges.
    QHash<QString, qsizetype> Placed;
    for (qsizetype Index = 0; Index < Starts.size(); ++Index) {
        const int Start = Starts[Index].first;
        const int End = Index + 1 < Starts.size() ? Starts[Index + 1].first - 1 : Last;
        const std::pair<int, int> Range{Start, std::max(Start, End)};
        const auto Existing = Placed.constFind(Starts[Index].second);
        if (Existing != Placed.cend()) {
            Ranges[*Existing].second = Range;
        } else {
            Placed.insert(Starts[Index].second, Ranges.size());
            Ranges.append({Starts[Index].second, Range});
        }
    }
    return Ranges;
}

// Whether a block of Range below its heading holds a visible character; Read counts the
// blocks looked at.
bool range_has_text(const QTextDocument& Document, std::pair<int, int> Range, qsizetype& Read) {
    QTextBlock Block = Document.findBlockByNumber(Range.first + 1);
    for (; Block.isValid() && Block.blockNumber() <= Range.second; Block = Block.next()) {
        ++Read;
        const QString Text = Block.text();
        for (const QChar Character : Text) {
            if (Character != ZERO_WIDTH && Character != QChar::ObjectReplacementCharacter && !Character.isSpace()) {
                return true;
            }
        }
    }
    return false;
}

const QString KEPT_SECTIONS_NAME = QStringLiteral("tallowmereKeptSections");
// The most blocks a change may span and still be followed in the turn that made it.
constexpr int LONG_CHANGE_BLOCKS = 256;

// The section headings of one document and whether each section holds text, kept as a child
// of the document and brought up to date from the blocks each change touched: after an edit,
// a question costs about what the edit changed and the number of headings, not the document.
//
// A change is told by the document (QTextDocument::contentsChange, once it has a layout);
// one that was not (a document nobody lays out, an edit made while a change is being told)
// shows in the document's revision or size, and the headings are then read afresh.
class KeptSections : public QObject {
public:
    // Document's kept sections, made on the first call; none off the document's own thread:
    // a document being built elsewhere, or waiting to be taken in, is read whole.
    static KeptSections* of(const QTextDocument& Document, bool IsMade) {
        if (Document.thread() != QThread::currentThread()) {
            return nullptr;
        }
        // The last document asked about on this thread is answered without a search of its
        // children (every list, table and frame is one): a question per section stays cheap.
        // Its kept sections die with it, so a document made later at its address finds none.
        thread_local const QTextDocument* LastDocument = nullptr;
        thread_local QPointer<KeptSections> LastKept;
        if (LastDocument == &Document && !LastKept.isNull()) {
            return LastKept.data();
        }
        auto* Found = Document.findChild<KeptSections*>(KEPT_SECTIONS_NAME, Qt::FindDirectChildrenOnly);
        if (Found == nullptr && IsMade) {
            Found = new KeptSections(const_cast<QTextDocument&>(Document));
        }
        if (Found != nullptr) {
            LastDocument = &Document;
            LastKept = Found;
        }
        return Found;
    }

    const SectionRangeList& ranges() {
        _number_headings();
        return _ranges;
    }

    bool has_text(std::pair<int, int> Range) {
        _number_headings();
        // The heading whose own run of blocks Range is keeps its answer; any other range is
        // read as asked.
        const auto Found = std::lower_bound(_numbers.cbegin(), _numbers.cend(), Range.first);
        if (Found == _numbers.cend() || *Found != Range.first) {
            return range_has_text(*_document, Range, _blocks_read);
        }
        const qsizetype Index = Found - _numbers.cbegin();
        const int Next = Index + 1 < _numbers.size() ? _numbers[Index + 1] - 1 : _document->blockCount() - 1;
        if (Range.second != std::max(Range.first, Next)) {
            return range_has_text(*_document, Range, _blocks_read);
        }
        Heading& Kept = _headings[static_cast<size_t>(Index)];
        if (Kept.HasText < 0) {
            Kept.HasText = range_has_text(*_document, Range, _blocks_read) ? 1 : 0;
        }
        return Kept.HasText == 1;
    }

    qsizetype blocks_read() const { return _blocks_read; }

private:
    struct Heading {
        int Position = 0;  // the heading block's first position
        QString SourceId;
        int HasText = -1;  // whether its section holds text: 1, 0, or -1 when not yet read
    };
    static bool _is_before(const Heading& Item, int Position) { return Item.Position < Position; }

    explicit KeptSections(QTextDocument& Document) : QObject(&Document), _document(&Document) {
        setObjectName(KEPT_SECTIONS_NAME);
        connect(&Document, &QTextDocument::contentsChange, this, &KeptSections::_on_change);
    }

    // The headings from First up to block number LastNumber (to the end when negative), and
    // their block numbers in Numbers when given.
    std::vector<Heading> _read(QTextBlock First, int LastNumber, QList<int>* Numbers = nullptr) {
        std::vector<Heading> Read;
        const AnchorPrefixFormats Headings(*_document, {SECTION_ANCHOR_PREFIX});
        if (!Headings.any()) {
            return Read;
        }
        for (QTextBlock Block = First; Block.isValid(); Block = Block.next()) {
            ++_blocks_read;
            QString Id = section_id_of(Block, Headings);
            if (!Id.isEmpty()) {
                Read.push_back({Block.position(), std::move(Id), -1});
                if (Numbers != nullptr) {
                    Numbers->append(Block.blockNumber());
                }
            }
            if (LastNumber >= 0 && Block.blockNumber() >= LastNumber) {
                break;
            }
        }
        return Read;
    }

    void _catch_up() {
        if (_characters >= 0 && _characters == _document->characterCount() && _revision == _document->revision() &&
            _blocks == _document->blockCount()) {
            return;
        }
        _headings = _read(_document->begin(), -1);
        _note_read();
    }

    void _note_read() {
        _characters = _document->characterCount();
        _revision = _document->revision();
        _blocks = _document->blockCount();
        _numbers.clear();
        _ranges.clear();
        _is_numbered = false;
    }

    // The block number of each heading, and the ranges, once per state of the document.
    void _number_headings() {
        _catch_up();
        if (_is_numbered) {
            return;
        }
        QList<std::pair<int, QString>> Starts;
        Starts.reserve(static_cast<qsizetype>(_headings.size()));
        _numbers.reserve(static_cast<qsizetype>(_headings.size()));
        for (const Heading& Each : _headings) {
            const int Number = _document->findBlock(Each.Position).blockNumber();
            _numbers.append(Number);
            Starts.append({Number, Each.SourceId});
        }
        _ranges = ranges_of_headings(Starts, _document->blockCount() - 1);
        _is_numbered = true;
    }

    void _on_change(int Position, int CharsRemoved, int CharsAdded) {
        // Nothing kept yet, or already read afresh with this change in (asked from a slot
        // told of it before this one).
        const int Revision = _document->revision();
        if (_characters < 0 || Revision == _revision) {
            return;
        }
        // What lies before the stretch and after it stands as it stood, moved by the change in
        // size. A change that does not add up is read afresh when next asked, and so is a change
        // made unseen since the last one (each edit is one step of the revision).
        const std::optional<ChangedStretch> Stretch =
            changed_stretch(*_document, _characters, Position, CharsRemoved, CharsAdded);
        // A change over much of the document (the sheets' margins are told as the whole text
        // changed) is read when next asked, not in the turn that made it.
        if (Revision != _revision + 1 || !Stretch ||
            Stretch->Last.blockNumber() - Stretch->First.blockNumber() >
                std::max(LONG_CHANGE_BLOCKS, _document->blockCount() / 4)) {
            _characters = -1;
            return;
        }
        const auto& [Added, Removed, Moved, First, Last, OldEnd] = *Stretch;
        const int Characters = _document->characterCount();
        // The old headings from the first block read up to the last one go: those after the
        // stretch by their old place, the stretch's growth taken off.
        const int Start = First.position();
        const auto Low = std::lower_bound(_headings.begin(), _headings.end(), Start, _is_before);
        auto High = Low;
        while (High != _headings.end() && High->Position <= OldEnd) {
            ++High;
        }
        for (auto Later = High; Later != _headings.end(); ++Later) {
            Later->Position += Moved;
        }
        // The section the stretch begins in holds other blocks now; the headings read anew
        // have their sections read when asked.
        if (Low != _headings.begin()) {
            std::prev(Low)->HasText = -1;
        }
        QList<int> Numbers;
        std::vector<Heading> Read = _read(First, Last.blockNumber(), &Numbers);
        // The block numbers and ranges stand when the document kept its block count and the
        // stretch its headings, each at its number (a key typed inside a block).
        const qsizetype From = Low - _headings.begin();
        bool IsSameOutline =
            _is_numbered && _document->blockCount() == _blocks && High - Low == static_cast<qsizetype>(Read.size());
        for (qsizetype Index = 0; IsSameOutline && Index < Numbers.size(); ++Index) {
            IsSameOutline = Read[static_cast<size_t>(Index)].SourceId == (Low + Index)->SourceId &&
                            Numbers[Index] == _numbers[From + Index];
        }
        const auto At = _headings.erase(Low, High);
        _headings.insert(At, std::make_move_iterator(Read.begin()), std::make_move_iterator(Read.end()));
        if (IsSameOutline) {
            _characters = Characters;
            _revision = Revision;
        } else {
            _note_read();
        }
    }

    QTextDocument* _document;
    std::vector<Heading> _headings;  // by Position
    QList<int> _numbers;             // the block number of each heading, once numbered
    SectionRangeList _ranges;        // as section_ranges reads them, once numbered
    bool _is_numbered = false;
    // The document's size, revision and block count when last read; -1 when to be read afresh.
    int _characters = -1;
    int _revision = -1;
    int _blocks = -1;
    qsizetype _blocks_read = 0;
};

}  // namespace

std::optional<ChangedStretch> changed_stretch(const QTextDocument& Document, int KeptCharacters, int Position,
                                              int CharsRemoved, int CharsAdded) {
    const int Characters = Document.characterCount();
    ChangedStretch Stretch;
    Stretch.Added = CharsAdded - std::min(0, CharsRemoved);
    Stretch.Removed = std::max(0, CharsRemoved);
    if (KeptCharacters < 0 || Position < 0 || Stretch.Added < 0 ||
        KeptCharacters - Stretch.Removed + Stretch.Added != Characters || Position + Stretch.Added > Characters) {
        return std::nullopt;
    }
    Stretch.First = Document.findBlock(Position);
    if (Stretch.First.isValid() && Stretch.First.previous().isValid()) {
        Stretch.First = Stretch.First.previous();
    }
    Stretch.Last = Document.findBlock(std::min(Position + Stretch.Added, Characters - 1));
    if (Stretch.Last.isValid() && Stretch.Last.next().isValid()) {
        Stretch.Last = Stretch.Last.next();
    }
    if (!Stretch.First.isValid() || !Stretch.Last.isValid()) {
        return std::nullopt;
    }
    Stretch.Moved = Stretch.Added - Stretch.Removed;
    Stretch.OldEnd = Stretch.Last.position() > Position + Stretch.Added ? Stretch.Last.position() - Stretch.Moved
                                                                        : Position + Stretch.Removed;
    return Stretch;
}

bool section_has_text(const QTextDocument& Document, std::pair<int, int> Range) {
    if (KeptSections* Kept = KeptSections::of(Document, true)) {
        return Kept->has_text(Range);
    }
    qsizetype Read = 0;
    return range_has_text(Document, Range, Read);
}

QList<std::pair<QString, std::pair<int, int>>> section_ranges(const QTextDocument& Document) {
    if (KeptSections* Kept = KeptSections::of(Document, true)) {
        return Kept->ranges();
    }
    const AnchorPrefixFormats Headings(Document, {SECTION_ANCHOR_PREFIX});
    if (!Headings.any()) {
        return {};
    }
    QList<std::pair<int, QString>> Starts;
    for (QTextBlock Block = Document.begin(); Block.isValid(); Block = Block.next()) {
        QString Id = section_id_of(Block, Headings);
        if (!Id.isEmpty()) {
            Starts.append({Block.blockNumber(), std::move(Id)});
        }
    }
    return ranges_of_headings(Starts, Document.blockCount() - 1);
}

qsizetype section_blocks_read(const QTextDocument& Document) {
    const KeptSections* Kept = KeptSections::of(Document, false);
    return Kept ? Kept->blocks_read() : 0;
}

BlockSequence::Iterator::Iterator(const QTextBlock& Block) : _block(Block) {}

BlockSequence::Iterator& BlockSequence::Iterator::operator++() {
    _block = _block.next();
    return *this;
}

bool BlockSequence::Iterator::operator!=(const Iterator& Other) const {
    // Every invalid block is the end, whatever document it came from.
    if (!_block.isValid() || !Other._block.isValid()) {
        return _block.isValid() != Other._block.isValid();
    }
    return _block != Other._block;
}

BlockSequence::Iterator BlockSequence::begin() const {
    return Iterator(_document->begin());
}

BlockSequence::Iterator BlockSequence::end() const {
    return Iterator(QTextBlock());
}

BlockSequence iter_blocks(const QTextDocument& Document) {
    return BlockSequence(Document);
}

std::optional<std::pair<int, int>> find_section_range(const QList<std::pair<QString, std::pair<int, int>>>& Ranges,
                                                      const QString& SourceId) {
    for (const auto& [Id, Range] : Ranges) {
        if (Id == SourceId) {
            return Range;
        }
    }
    return std::nullopt;
}

QHash<QString, QTextBlock> anchor_map(const QTextDocument& Document) {
    QHash<QString, QTextBlock> Map;
    for (const QTextBlock& Block : iter_blocks(Document)) {
        for (const QString& Name : block_anchor_names(Block)) {
            if (!Map.contains(Name)) {
                Map.insert(Name, Block);
            }
        }
    }
    return Map;
}

QStringList section_heading_order(const QTextDocument& Document) {
    auto Ranges = section_ranges(Document);
    std::stable_sort(Ranges.begin(), Ranges.end(),
                     [](const auto& Left, const auto& Right) { return Left.second.first < Right.second.first; });
    QStringList Order;
    for (const auto& Entry : Ranges) {
        Order.append(Entry.first);
    }
    return Order;
}

namespace document_anchors {

QString _block_text_without_zw(const QTextBlock& Block) {
    // QString::trimmed also takes off the no-break space and the line and paragraph separators.
    return without_zero_width(Block.text()).trimmed();
}

}  // namespace document_anchors

namespace {

bool is_in_table(const QTextBlock& Block) {
    return QTextCursor(Block).currentTable() != nullptr;
}

}  // namespace

bool ends_slot_run(const QTextBlock& SlotBlock, const QTextBlock& Block) {
    return Block.blockFormat().pageBreakPolicy() != QTextFormat::PageBreak_Auto ||
           is_in_table(Block) != is_in_table(SlotBlock);
}

void append_slot_run_texts(const QTextBlock& SlotBlock, int SectionEnd, QStringList& Texts) {
    auto TakeText = [&Texts](const QTextBlock& Block) {
        const QString Text = document_anchors::_block_text_without_zw(Block);
        if (!Text.isEmpty()) {
            Texts.append(Text);
        }
    };
    TakeText(SlotBlock);
    for (QTextBlock Block = SlotBlock.next();
         Block.isValid() && Block.blockNumber() <= SectionEnd && block_anchor_names(Block).isEmpty();
         Block = Block.next()) {
        if (ends_slot_run(SlotBlock, Block)) {
            break;
        }
        TakeText(Block);
    }
}

void visit_written_slot_texts(const QTextDocument& Document, const SlotsBySection& Slots,
                              const std::function<void(const QString& SourceId)>& StartSection,
                              const std::function<void(const QStringList& RunTexts)>& TakeRun,
                              const std::optional<QDeadlineTimer>& Deadline) {
    const auto Ranges = section_ranges(Document);
    const auto Anchors = anchor_map(Document);
    for (const auto& [SourceId, SectionSlots] : Slots) {
        if (Deadline && Deadline->hasExpired()) {
            break;
        }
        // A named local: a lambda may not capture a structured binding on every compiler.
        const QString& Id = SourceId;
        const auto Range =
            std::find_if(Ranges.begin(), Ranges.end(), [&Id](const auto& Entry) { return Entry.first == Id; });
        if (Range == Ranges.end()) {
            continue;
        }
        StartSection(SourceId);
        for (const SlotInfo& Slot : SectionSlots) {
            const auto Found = Anchors.constFind(Slot.Anchor);
            if (Found != Anchors.constEnd()) {
                QStringList Run;
                append_slot_run_texts(*Found, Range->second.second, Run);
                TakeRun(Run);
            }
        }
    }
}

QList<std::pair<QString, QStringList>> written_slot_texts(const QTextDocument& Document, const SlotsBySection& Slots,
                                                          const std::optional<QDeadlineTimer>& Deadline) {
    QList<std::pair<QString, QStringList>> Result;
    visit_written_slot_texts(
        Document, Slots,
        [&Result](const QString& SourceId) {
            Result.append({SourceId, {}});
        },
        [&Result](const QStringList& Run) { Result.last().second.append(Run); }, Deadline);
    return Result;
}
