#include "services/document/body_typography.h"

#include <QHash>
#include <QScopeGuard>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QThread>
#include <QVariant>
#include <algorithm>

#include "models/proposal.h"
#include "services/document/block_rules.h"
#include "services/document/contents_page.h"
#include "services/document/document_anchors.h"
#include "services/document/print_layout.h"
#include "services/document/slot_anchors.h"
#include "services/document/template_document.h"
#include "utils/code_points.h"
#include "utils/numeric.h"
#include "utils/text_utils.h"

namespace {

// Characters of the fragment's text that count: zero-width spaces removed, white space
// trimmed, code points counted.
qsizetype character_count(const QString& Text) {
    return code_point_count(trim_unicode(without_zero_width(Text)));
}

bool is_in_body_range(double Size) {
    return BODY_SIZE_RANGE_PT.first <= Size && Size <= BODY_SIZE_RANGE_PT.second;
}

}  // namespace

// ---- Body text size ---------------------------------------------------------------------

namespace {

// A spacer or a drawn rule's cell: nothing but zero-width spaces and white space, and no
// answer-slot anchor.
bool _is_layout_only(const QTextBlock& Block) {
    if (!is_blank_text(Block.text())) {
        return false;
    }
    const QStringList Names = block_anchor_names(Block);
    return std::none_of(Names.cbegin(), Names.cend(),
                        [](const QString& Name) { return Name.startsWith(SLOT_ANCHOR_PREFIX); });
}

}  // namespace

namespace body_typography {

double _fragment_size(const QTextCharFormat& Format) {
    if (!Format.hasProperty(QTextFormat::FontPointSize)) {
        return 0.0;
    }
    return round_to_places(Format.fontPointSize(), 1);
}

}  // namespace body_typography

namespace {

bool is_body_block(const QTextBlock& Block) {
    return Block.blockFormat().headingLevel() == 0 && !_is_layout_only(Block);
}

}  // namespace

QList<QTextBlock> body_blocks(const QTextDocument& Document, int StartBlock) {
    QList<QTextBlock> Blocks;
    if (StartBlock >= Document.blockCount()) {
        return Blocks;  // findBlockByNumber would give the last block
    }
    for (QTextBlock Block = Document.findBlockByNumber(std::max(0, StartBlock)); Block.isValid();
         Block = Block.next()) {
        if (is_body_block(Block)) {
            Blocks.append(Block);
        }
    }
    return Blocks;
}

double dominant_body_size(const QTextDocument& Document, int StartBlock) {
    // Sizes in the order first met, with their character sums.
    QList<std::pair<double, qsizetype>> Weights;
    for (const QTextBlock& Block : body_blocks(Document, StartBlock)) {
        for (auto It = Block.begin(); !It.atEnd(); ++It) {
            const QTextFragment Fragment = It.fragment();
            if (!Fragment.isValid()) {
                continue;
            }
            const double Size = body_typography::_fragment_size(Fragment.charFormat());
            const qsizetype Chars = character_count(Fragment.text());
            if (!is_in_body_range(Size) || Chars <= 0) {
                continue;
            }
            auto Entry =
                std::find_if(Weights.begin(), Weights.end(), [Size](const auto& Each) { return Each.first == Size; });
            if (Entry == Weights.end()) {
                Weights.append({Size, Chars});
            } else {
                Entry->second += Chars;
            }
        }
    }
    if (!Weights.isEmpty()) {
        // max_element keeps the first of equal sums.
        return std::max_element(Weights.cbegin(), Weights.cend(),
                                [](const auto& Left, const auto& Right) { return Left.second < Right.second; })
            ->first;
    }
    const double Fallback = Document.defaultFont().pointSizeF();
    return is_in_body_range(Fallback) ? Fallback : DEFAULT_BODY_SIZE_PT;
}

double unify_body_font_size(QTextDocument& Document, std::optional<double> SizePt, int StartBlock) {
    const double Size = SizePt && *SizePt != 0.0 ? *SizePt : dominant_body_size(Document, StartBlock);
    // One edit, opened at the first block not at the size: a body at the size already makes
    // none (an empty edit still tells the page its text changed, and a page whose sheets are
    // being counted is then laid out again from the top).
    QTextCursor Step(&Document);
    bool IsEditOpen = false;
    const auto Close = qScopeGuard([&Step, &IsEditOpen] {
        if (IsEditOpen) {
            Step.endEditBlock();
        }
    });
    const QList<QTextBlock> Blocks = body_blocks(Document, StartBlock);
    BodySizeJudge Judge(Size);
    for (const QTextBlock& Block : Blocks) {
        if (Judge.is_at_size(Block)) {
            continue;
        }
        if (!IsEditOpen) {
            Step.beginEditBlock();
            IsEditOpen = true;
        }
        for (const FragmentRange& Entry : block_rules::_fragments_of(Block)) {
            const bool IsRight = body_typography::_fragment_size(Entry.Format) == Size &&
                                 !Entry.Format.hasProperty(QTextFormat::FontPixelSize) &&
                                 !Entry.Format.hasProperty(QTextFormat::FontSizeAdjustment);
            if (!IsRight) {
                block_rules::_set_range_format(Document, Entry.Position, Entry.Length,
                                               block_rules::_with_point_size(Entry.Format, Size));
            }
        }
        // What text typed or written into the block later inherits; a block already at the
        // size is left alone, so a pass over a document set before makes no edit.
        const QTextCharFormat BlockFormat = block_rules::_with_point_size(Block.charFormat(), Size);
        if (BlockFormat != Block.charFormat()) {
            QTextCursor BlockCursor(Block);
            BlockCursor.setBlockCharFormat(BlockFormat);
        }
    }
    return Size;
}

bool BodySizeJudge::_is_right(int Index, const QTextCharFormat& Format, bool IsBlockFormat) {
    // By the format's number in the document: a long document has thousands of fragments
    // and few formats, and a block whose fragments and own format are all at the size is
    // passed over without reading each format again.
    const int Key = IsBlockFormat ? -2 - Index : Index;
    const auto Known = _is_right_format.constFind(Key);
    if (Known != _is_right_format.cend()) {
        return *Known;
    }
    const bool IsRight = IsBlockFormat ? block_rules::_with_point_size(Format, _size) == Format
                                       : body_typography::_fragment_size(Format) == _size &&
                                             !Format.hasProperty(QTextFormat::FontPixelSize) &&
                                             !Format.hasProperty(QTextFormat::FontSizeAdjustment);
    _is_right_format.insert(Key, IsRight);
    return IsRight;
}

bool BodySizeJudge::is_at_size(const QTextBlock& Block) {
    bool IsRight = _is_right(Block.charFormatIndex(), Block.charFormat(), true);
    for (auto It = Block.begin(); IsRight && !It.atEnd(); ++It) {
        const QTextFragment Fragment = It.fragment();
        IsRight = !Fragment.isValid() || _is_right(Fragment.charFormatIndex(), Fragment.charFormat(), false);
    }
    return IsRight;
}

BodySizeCheck::BodySizeCheck(const QTextDocument& Document, double SizePt, int StartBlock)
    : _document(&Document), _judge(SizePt), _next_block(std::max(0, StartBlock)) {
    // contentsChanged, not contentsChange: a document nobody lays out says only the first.
    _changes =
        QObject::connect(&Document, &QTextDocument::contentsChanged, [Changed = _is_changed] { *Changed = true; });
}

BodySizeCheck::~BodySizeCheck() {
    QObject::disconnect(_changes);
}

bool BodySizeCheck::step(const QDeadlineTimer& Deadline) {
    if (_is_done) {
        return true;
    }
    if (is_outdated()) {
        _is_done = true;
        return true;
    }
    const QTextDocument& Document = *_document;
    QTextBlock Block = _next_block < Document.blockCount() ? Document.findBlockByNumber(_next_block) : QTextBlock();
    do {
        if (!Block.isValid()) {
            _is_done = true;
            return true;
        }
        ++_blocks_read;
        if (is_body_block(Block) && !_judge.is_at_size(Block)) {
            _is_off_size = true;
            _is_done = true;
            return true;
        }
        Block = Block.next();
        ++_next_block;
    } while (!Deadline.hasExpired());
    if (!Block.isValid()) {
        _is_done = true;
    }
    return _is_done;
}

// ---- Body start -------------------------------------------------------------------------

int section_body_start_block(const QTextDocument& Document) {
    const int BodyStart = Document.findBlock(body_start_position(Document)).blockNumber();
    std::optional<int> StartBlock;
    for (const auto& [SourceId, Range] : section_ranges(Document)) {
        if (Range.first >= BodyStart && (!StartBlock || Range.first < *StartBlock)) {
            StartBlock = Range.first;
        }
    }
    return StartBlock.value_or(BodyStart);
}

namespace {

// Where a document's body started when last read, stored on the document itself: what
// body_start_position keys it on, then the position.
const char* const BODY_START_PROPERTY = "tallowmereBodyStart";

thread_local qsizetype BodyStartReads = 0;

int _read_body_start_position(const QTextDocument& Document) {
    ++BodyStartReads;
    int Start = cover_end_position(Document);
    const auto Rows = template_document::_contents_rows(Document);
    if (!Rows.isEmpty()) {
        const QTextBlock LastBlock = Rows.last().first;
        const QTextTable* Table = QTextCursor(LastBlock).currentTable();
        const int End = Table != nullptr ? Table->lastPosition() + 1 : LastBlock.position() + LastBlock.length();
        Start = std::max(Start, std::min(End, std::max(Document.characterCount() - 1, 0)));
    }
    const QList<ContentsPage> Pages = find_contents_pages(Document);
    for (qsizetype Round = 0; Round < Pages.size(); ++Round) {
        QTextBlock Block = Document.findBlock(Start);
        // Blank lines in front of a Contents page are passed over for the lookup alone.
        while (Block.isValid() && Block.next().isValid() && QTextCursor(Block).currentTable() == nullptr &&
               is_blank_text(Block.text())) {
            Block = Block.next();
        }
        const auto Next = std::find_if(Pages.cbegin(), Pages.cend(), [&Block](const ContentsPage& Page) {
            return Page.Start <= Block.position() && Block.position() < Page.End;
        });
        if (Next == Pages.cend()) {
            break;
        }
        Start = Next->End;
    }
    return Start;
}

}  // namespace

namespace {

// What a kept body start is keyed on: the revision moves with every edit block and lone edit;
// within one open edit block the counts of characters and blocks and each block's format (a
// break, a heading level) tell edits apart. Walking the blocks' format numbers costs a small
// part of a read.
QList<qint64> body_start_key(const QTextDocument& Document) {
    quint64 BlockFormats = 0;
    for (QTextBlock Block = Document.firstBlock(); Block.isValid(); Block = Block.next()) {
        BlockFormats = BlockFormats * 1099511628211ULL + static_cast<quint64>(Block.blockFormatIndex());
    }
    return {Document.revision(), Document.characterCount(), Document.blockCount(),
            static_cast<qint64>(Document.allFormats().size()), static_cast<qint64>(BlockFormats)};
}

}  // namespace

int body_start_position(const QTextDocument& Document) {
    // The panel, the section lookups and the body-size pass all ask for it, and a read walks
    // the whole document: it is kept until the document changes.
    if (Document.thread() != QThread::currentThread()) {
        return _read_body_start_position(Document);
    }
    const QList<qint64> Key = body_start_key(Document);
    const QList<qint64> Stored = Document.property(BODY_START_PROPERTY).value<QList<qint64>>();
    if (Stored.size() == Key.size() + 1 && Stored.first(Key.size()) == Key) {
        return static_cast<int>(Stored.last());
    }
    const int Start = _read_body_start_position(Document);
    keep_body_start_position(Document, Start);
    return Start;
}

void keep_body_start_position(const QTextDocument& Document, int Start) {
    // A property of the document's own, which goes with it; setting it changes no content.
    const_cast<QTextDocument&>(Document).setProperty(
        BODY_START_PROPERTY, QVariant::fromValue(QList<qint64>(body_start_key(Document)) << Start));
}

qsizetype body_start_reads_for_tests() {
    return BodyStartReads;
}

// ---- Theme typography -------------------------------------------------------------------

namespace {

// Every non-empty block's fragments in the header family (headings) or the body family,
// with any style name cleared; every other property stays.
void _apply_theme_families(QTextDocument& Document, const QString& HeaderFontFamily, const QString& BodyFontFamily) {
    for (QTextBlock Block = Document.firstBlock(); Block.isValid(); Block = Block.next()) {
        if (Block.length() <= 1) {
            continue;
        }
        const QString Family = Block.blockFormat().headingLevel() != 0 ? HeaderFontFamily : BodyFontFamily;
        for (const FragmentRange& Entry : block_rules::_fragments_of(Block)) {
            QTextCharFormat New = Entry.Format;
            // A face name such as "Light Italic" may not exist in the theme's family.
            New.clearProperty(QTextFormat::FontStyleName);
            New.setFontFamilies(QStringList{Family});
            block_rules::_set_range_format(Document, Entry.Position, Entry.Length, New);
        }
    }
}

}  // namespace

double apply_theme_typography(QTextDocument& Document, const ThemeDefinition& Theme, double BodySizePt) {
    QTextCursor Step(&Document);
    Step.beginEditBlock();
    const auto Close = qScopeGuard([&Step] { Step.endEditBlock(); });
    _apply_theme_families(Document, Theme.HeaderFontFamily, Theme.BodyFontFamily);
    const int StartBlock = std::max(0, Document.findBlock(body_start_position(Document)).blockNumber());
    return unify_body_font_size(Document, BodySizePt, StartBlock);
}
