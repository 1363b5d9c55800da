// The edits through which the proposal maker's parts change the open proposal's text
// (sections, bodies and whole pages inserted, a section's body regenerated with its tables,
// images and links kept, the budget table written into the Budget section), on the document
// itself: no view is needed.
//
// Every insert or replace makes its change inside one edit block of the document, so one
// undo takes it back; a caller's open edit block takes the whole operation in. New content
// always goes into a fresh block (empty, with default formats), so no neighbouring block,
// above all a heading, changes its format.
#include "screens/proposal_maker/proposal_text_edits.h"

#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QRegularExpression>
#include <QSet>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFragment>
#include <QTextFrame>
#include <QTextTable>
#include <QVariant>
#include <algorithm>
#include <cmath>

#include "desktop/look/font_manager.h"
#include "desktop/look/theme.h"
#include "screens/proposal_maker/maker_constants.h"
#include "services/document/edit_block_guard.h"
#include "services/document/print_layout.h"
#include "services/document/proposal_text_format.h"
#include "services/document/section_move.h"
#include "services/visuals/document_visuals.h"
#include "utils/text_patterns.h"
#include "utils/text_utils.h"

namespace {

// Position moved into the document: 0 … characterCount() - 1.
int clamped_position(const QTextDocument& Document, int Position) {
    return std::clamp(Position, 0, std::max(Document.characterCount() - 1, 0));
}

// The block at the clamped Position.
QTextBlock block_at(const QTextDocument& Document, int Position) {
    return Document.findBlock(clamped_position(Document, Position));
}

// Inserted-page HTML that opens with an empty div starting a new page.
const QRegularExpression& leading_page_break_pattern() {
    static const QRegularExpression Pattern = unicode_pattern(
        QStringLiteral(R"(^\s*<div[^>]*page-break-before\s*:\s*always)"), QRegularExpression::CaseInsensitiveOption);
    return Pattern;
}

// Pinned content in the HTML of a section body: a table opening or closing tag, an image,
// a link (an anchor with an href; a named anchor alone is not pinned).
const QRegularExpression& table_tag_pattern() {
    static const QRegularExpression Pattern(QStringLiteral(R"(<table\b|</table>)"),
                                            QRegularExpression::CaseInsensitiveOption);
    return Pattern;
}

const QRegularExpression& pinned_image_pattern() {
    static const QRegularExpression Pattern(QStringLiteral(R"(<img\b[^>]*>)"),
                                            QRegularExpression::CaseInsensitiveOption);
    return Pattern;
}

const QRegularExpression& pinned_link_pattern() {
    static const QRegularExpression Pattern(
        QStringLiteral(R"(<a\b[^>]*href=[^>]*>.*?</a>)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    return Pattern;
}

// The outermost tables of Html, left to right, each from its "<table" up to the "</table>"
// that closes it, tables inside it included. A table that is never closed is not taken.
QList<std::pair<qsizetype, qsizetype>> outer_table_spans(const QString& Html) {
    QList<std::pair<qsizetype, qsizetype>> Spans;
    int Depth = 0;
    qsizetype Start = 0;
    QRegularExpressionMatchIterator Tags = table_tag_pattern().globalMatch(Html);
    while (Tags.hasNext()) {
        const QRegularExpressionMatch Tag = Tags.next();
        const bool IsClosing = Tag.captured(0).startsWith(QStringLiteral("</"));
        if (!IsClosing) {
            if (Depth == 0) {
                Start = Tag.capturedStart();
            }
            ++Depth;
        } else if (Depth > 0 && --Depth == 0) {
            Spans.append({Start, Tag.capturedEnd() - Start});
        }
    }
    return Spans;
}

// Every match of Pattern in Text, in order, and Text with those matches cut out.
std::pair<QStringList, QString> take_matches(const QString& Text, const QRegularExpression& Pattern) {
    QStringList Taken;
    QString Remainder;
    qsizetype Copied = 0;
    QRegularExpressionMatchIterator Matches = Pattern.globalMatch(Text);
    while (Matches.hasNext()) {
        const QRegularExpressionMatch Match = Matches.next();
        Taken.append(Match.captured(0));
        Remainder += Text.mid(Copied, Match.capturedStart() - Copied);
        Copied = Match.capturedEnd();
    }
    Remainder += Text.mid(Copied);
    return {Taken, Remainder};
}

// The outermost table that holds Block, or none.
QTextTable* outermost_table_at(const QTextBlock& Block) {
    QTextTable* Found = nullptr;
    for (QTextFrame* Frame = QTextCursor(Block).currentFrame(); Frame != nullptr; Frame = Frame->parentFrame()) {
        if (auto* Table = qobject_cast<QTextTable*>(Frame)) {
            Found = Table;
        }
    }
    return Found;
}

// The outermost table whose first cell begins at Block, or none.
QTextTable* table_starting_at(const QTextBlock& Block) {
    QTextTable* Table = Block.isValid() ? outermost_table_at(Block) : nullptr;
    return Table != nullptr && Table->firstPosition() == Block.position() ? Table : nullptr;
}

bool is_tagged_budget_table(const QTextTable* Table) {
    return Table != nullptr && Table->format().hasProperty(BUDGET_TABLE_PROPERTY);
}

// A table of an earlier budget insertion: one these edits tagged or, once the tag is gone
// (the document was loaded again from HTML), one of the budget builder's shape.
bool is_budget_table(const QTextTable* Table) {
    return Table != nullptr && (is_tagged_budget_table(Table) || is_budget_table_shape(*Table));
}

// A paragraph outside any table whose text is empty or white space only.
bool is_blank_paragraph(const QTextBlock& Block) {
    return outermost_table_at(Block) == nullptr && trim_unicode(Block.text()).isEmpty();
}

// The first block from Block on that is not a blank paragraph and starts before
// EndPosition, or an invalid block.
QTextBlock first_filled_block(QTextBlock Block, int EndPosition) {
    while (Block.isValid() && Block.position() < EndPosition && is_blank_paragraph(Block)) {
        Block = Block.next();
    }
    return Block.isValid() && Block.position() < EndPosition ? Block : QTextBlock();
}

// The bold title the budget builder writes above each table of a budget with several
// tabs: a plain paragraph (no heading) outside any table, with text, all of it bold.
bool is_budget_title_block(const QTextBlock& Block) {
    if (!Block.isValid() || Block.blockFormat().headingLevel() > 0 || outermost_table_at(Block) != nullptr ||
        trim_unicode(Block.text()).isEmpty()) {
        return false;
    }
    for (auto It = Block.begin(); !It.atEnd(); ++It) {
        const QTextFragment Fragment = It.fragment();
        if (!Fragment.isValid()) {
            continue;
        }
        if (Fragment.charFormat().isImageFormat() ||
            (!trim_unicode(Fragment.text()).isEmpty() && Fragment.charFormat().fontWeight() < QFont::Bold)) {
            return false;
        }
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Section insertion

QString ProposalTextEdits::plain_text_to_html(const QString& Text) {
    return build_body_html(Text);
}

QString ProposalTextEdits::_body_html(const QString& BodyPlainText, bool IsAiGenerated) const {
    if (BodyPlainText.isEmpty()) {
        return QStringLiteral("<p></p>");
    }
    const QString BodyHtml = build_body_html(BodyPlainText);
    if (!IsAiGenerated) {
        return BodyHtml;
    }
    const QString Label =
        _drafts_are_offline
            ? OFFLINE_BANNER_PREFIX + QStringLiteral(" \u2014 written without the AI model; edit freely")
            : AI_BANNER_PREFIX + QStringLiteral(" \u2014 edit freely, it's normal text now");
    const QString Colour = _drafts_are_offline ? COLORS["text_muted"] : COLORS["success"];
    const QString Banner = QStringLiteral("<p><span style=\"color:") + Colour + QStringLiteral("; font-size:") +
                           QString::number(FONTS["small"]) + QStringLiteral("px;\">") + Label.toHtmlEscaped() +
                           QStringLiteral("</span></p>");
    return Banner + BodyHtml;
}

std::pair<QTextBlockFormat, QTextCharFormat> ProposalTextEdits::_heading_formats(int HeadingLevel) {
    QTextBlockFormat BlockFormat;
    BlockFormat.setHeadingLevel(HeadingLevel);
    QTextCharFormat CharFormat;
    CharFormat.setFontWeight(QFont::Bold);
    // Levels 1 to 3 are drawn larger, deeper levels at the body size.
    const int SizeAdjustment = HeadingLevel >= 1 && HeadingLevel <= 3 ? 4 - HeadingLevel : 0;
    CharFormat.setProperty(QTextFormat::FontSizeAdjustment, SizeAdjustment);
    return {BlockFormat, CharFormat};
}

int ProposalTextEdits::insert_heading_and_body(int Position, const QString& HeadingText, int HeadingLevel,
                                               const QString& BodyPlainText, bool IsAiGenerated,
                                               const QString& ExtraHtml, bool IsPageBreakBefore) {
    const int Level = std::clamp(HeadingLevel, 1, 6);
    const QString BodyHtml = _body_html(BodyPlainText, IsAiGenerated) + ExtraHtml;
    // The fresh block belongs to the same undo step as the heading and body.
    const EditBlockGuard Step{QTextCursor(&_text)};
    QTextCursor Cursor = cursor_in_fresh_block(_text, Position);
    auto [BlockFormat, CharFormat] = _heading_formats(Level);
    if (IsPageBreakBefore) {
        BlockFormat.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    }
    Cursor.setBlockFormat(BlockFormat);
    Cursor.setCharFormat(CharFormat);
    Cursor.insertText(HeadingText);
    const int HeadingPosition = Cursor.block().position();
    Cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    Cursor.insertHtml(BodyHtml);
    if (IsPageBreakBefore) {
        _clear_page_break_on_first_block();
    }
    return HeadingPosition;
}

bool ProposalTextEdits::insert_body_under_heading(int HeadingStartPosition, const QString& BodyPlainText,
                                                  bool IsAiGenerated, const QString& ExtraHtml) {
    QTextDocument* Document = &_text;
    const QTextBlock Block = block_at(*Document, HeadingStartPosition);
    if (!Block.isValid()) {
        return false;
    }
    const QString BodyHtml = _body_html(BodyPlainText, IsAiGenerated) + ExtraHtml;
    QTextCursor Cursor = cursor_in_fresh_block(_text, Block.position() + std::max(Block.length() - 1, 0));
    const EditBlockGuard Step(Cursor);
    Cursor.insertHtml(BodyHtml);
    return true;
}

void ProposalTextEdits::insert_page_html(int Position, const QString& Html) {
    const EditBlockGuard Step{QTextCursor(&_text)};
    QTextCursor Cursor = cursor_in_fresh_block(_text, Position);
    const int FirstBlockPosition = Cursor.block().position();
    Cursor.insertHtml(Html);
    // insertHtml merges the page's first block into the fresh block, which keeps its own
    // format: the break of the page's leading div is put back by hand.
    if (leading_page_break_pattern().match(Html).hasMatch()) {
        force_page_break_at(FirstBlockPosition);
    }
    _clear_page_break_on_first_block();
}

bool ProposalTextEdits::force_page_break_at(int Position) {
    QTextDocument* Document = &_text;
    const QTextBlock Block = block_at(*Document, Position);
    if (!Block.isValid() || Block == Document->firstBlock()) {
        return false;
    }
    set_page_break_before(Block, true);
    return true;
}

void ProposalTextEdits::_clear_page_break_on_first_block() {
    // A break before the first block could only make a blank first page.
    const QTextBlock First = _text.firstBlock();
    if (First.isValid()) {
        set_page_break_before(First, false);
    }
}

// ---------------------------------------------------------------------------------------
// Section regeneration

QString ProposalTextEdits::_extract_pinned_fragments_html(int StartPosition, int EndPosition) const {
    if (EndPosition <= StartPosition) {
        return {};
    }
    QTextCursor Cursor(&_text);
    Cursor.setPosition(StartPosition);
    Cursor.setPosition(EndPosition, QTextCursor::KeepAnchor);
    const QString Html = Cursor.selection().toHtml();

    QStringList Fragments;
    QString Remainder;
    qsizetype Copied = 0;
    for (const auto& [Start, Length] : outer_table_spans(Html)) {
        Fragments.append(Html.mid(Start, Length));
        Remainder += Html.mid(Copied, Start - Copied);
        Copied = Start + Length;
    }
    Remainder += Html.mid(Copied);
    auto [Images, WithoutImages] = take_matches(Remainder, pinned_image_pattern());
    Fragments += Images;
    Fragments += take_matches(WithoutImages, pinned_link_pattern()).first;

    QString Preserved;
    for (const QString& Fragment : std::as_const(Fragments)) {
        Preserved += QStringLiteral("<p></p>") + Fragment;
    }
    return Preserved;
}

std::pair<int, int> ProposalTextEdits::_section_body_range(const QTextBlock& HeadingBlock, int EndPosition) const {
    const int BodyStart = HeadingBlock.position() + HeadingBlock.length();
    const int BodyEnd = std::min(std::max(EndPosition, BodyStart), _text.characterCount() - 1);
    return {BodyStart, BodyEnd};
}

bool ProposalTextEdits::section_has_pinned_content(int HeadingStartPosition, int EndPosition) const {
    const QTextDocument* Document = &_text;
    const QTextBlock HeadingBlock = block_at(*Document, HeadingStartPosition);
    if (!HeadingBlock.isValid()) {
        return false;
    }
    const auto [BodyStart, BodyEnd] = _section_body_range(HeadingBlock, EndPosition);
    return !_extract_pinned_fragments_html(BodyStart, BodyEnd).isEmpty();
}

bool ProposalTextEdits::replace_section_body(int HeadingStartPosition, int EndPosition, const QString& NewBodyPlainText,
                                             bool IsAiGenerated, const QString& ExtraHtml) {
    QTextDocument* Document = &_text;
    const QTextBlock HeadingBlock = block_at(*Document, HeadingStartPosition);
    if (!HeadingBlock.isValid()) {
        return false;
    }
    const auto [BodyStart, BodyEnd] = _section_body_range(HeadingBlock, EndPosition);
    const QString PreservedHtml = _extract_pinned_fragments_html(BodyStart, BodyEnd);
    const QString BodyHtml = _body_html(NewBodyPlainText, IsAiGenerated);
    // Stopping one short of the next heading keeps the separator in front of it, so that
    // heading's block and format stay as they are.
    const bool HasFollowingBlock = BodyEnd < Document->characterCount() - 1;
    const int RemovalEnd = HasFollowingBlock ? std::max(BodyEnd - 1, BodyStart) : BodyEnd;

    QTextCursor Cursor(Document);
    const EditBlockGuard Step(Cursor);
    if (RemovalEnd > BodyStart) {
        Cursor.setPosition(BodyStart);
        Cursor.setPosition(RemovalEnd, QTextCursor::KeepAnchor);
        Cursor.removeSelectedText();
    }
    // The section's own tables, images and links come back; only a section without any
    // takes the caller's new extras, so visuals never pile up over repeated drafts. One
    // insertion: a second one would merge its first block into the body's last paragraph.
    QTextCursor Fresh = cursor_in_fresh_block(_text, std::min(BodyStart, Document->characterCount() - 1));
    Fresh.insertHtml(BodyHtml + (PreservedHtml.isEmpty() ? ExtraHtml : PreservedHtml));
    return true;
}

// ---------------------------------------------------------------------------------------
// Budget table

bool ProposalTextEdits::insert_budget_table(int StartPosition, int EndPosition, const QString& TableHtml,
                                            int* AfterPosition) {
    QTextDocument* Document = &_text;
    const int LastPosition = std::max(Document->characterCount() - 1, 0);
    StartPosition = std::clamp(StartPosition, 0, LastPosition);
    EndPosition = std::clamp(EndPosition, StartPosition, LastPosition);

    QTextCursor Cursor(Document);
    const EditBlockGuard Step(Cursor);
    int InsertPosition = EndPosition;
    if (const auto Earlier = _earlier_budget_insertion(StartPosition, EndPosition)) {
        // Removing the tables joins the block above them with the block after the removal.
        // When the removal ends where a block starts, that block keeps its own format and,
        // behind text, its own line.
        const QTextBlock After = Document->findBlock(Earlier->second);
        const bool EndsAtBlockStart = After.isValid() && After.position() == Earlier->second;
        const QTextBlockFormat AfterFormat = After.blockFormat();
        const QTextCharFormat AfterCharFormat = After.charFormat();
        Cursor.setPosition(Earlier->first);
        Cursor.setPosition(Earlier->second, QTextCursor::KeepAnchor);
        Cursor.removeSelectedText();
        if (EndsAtBlockStart) {
            if (Cursor.atBlockStart()) {
                Cursor.setBlockFormat(AfterFormat);
            } else {
                Cursor.insertBlock(AfterFormat, AfterCharFormat);
            }
        }
        InsertPosition = Cursor.position();
    }
    QTextCursor Target = cursor_in_fresh_block(_text, std::min(InsertPosition, Document->characterCount() - 1));
    const int InsertedFrom = Target.position();
    Target.insertHtml(TableHtml);
    // Inside the same step: one undo takes back the tables together with their tag.
    _tag_budget_tables(InsertedFrom, Target.position());
    if (AfterPosition != nullptr) {
        *AfterPosition = Target.position();
    }
    return true;
}

QTextTable* ProposalTextEdits::_find_budget_table(int StartPosition, int EndPosition) const {
    QTextTable* FirstOfShape = nullptr;
    QSet<QTextTable*> Seen;
    for (QTextBlock Block = _text.findBlock(StartPosition); Block.isValid() && Block.position() < EndPosition;
         Block = Block.next()) {
        QTextTable* Table = outermost_table_at(Block);
        if (Table == nullptr || Seen.contains(Table)) {
            continue;
        }
        Seen.insert(Table);
        if (is_tagged_budget_table(Table)) {
            return Table;
        }
        if (FirstOfShape == nullptr && is_budget_table_shape(*Table)) {
            FirstOfShape = Table;
        }
    }
    return FirstOfShape;
}

std::optional<std::pair<int, int>> ProposalTextEdits::_earlier_budget_insertion(int StartPosition,
                                                                                int EndPosition) const {
    const QTextTable* First = _find_budget_table(StartPosition, EndPosition);
    if (First == nullptr) {
        return std::nullopt;
    }
    const QTextDocument* Document = &_text;
    int RemoveStart = std::max(First->firstPosition() - 1, 0);
    int RemoveEnd = First->lastPosition() + 1;
    // The tables of the other tabs, each under its bold title, blank lines between.
    int TableCount = 1;
    while (true) {
        const QTextBlock Next = first_filled_block(Document->findBlock(RemoveEnd), EndPosition);
        const QTextTable* Table = table_starting_at(Next);
        if (Table == nullptr && is_budget_title_block(Next)) {
            Table = table_starting_at(Next.next());
        }
        if (!is_budget_table(Table)) {
            break;
        }
        RemoveEnd = Table->lastPosition() + 1;
        ++TableCount;
    }
    // With several tables every table has its title, the first one too. A lone table gets
    // one only from a budget whose other tabs are empty; a bold line above a lone table is
    // taken for the writer's and stays.
    if (TableCount > 1) {
        const QTextBlock Above = Document->findBlock(First->firstPosition() - 1);
        if (Above.position() >= StartPosition && is_budget_title_block(Above)) {
            RemoveStart = Above.position();
        }
    }
    // The chart, blank lines before it, and its caption.
    const int AfterChart = _end_of_trailing_chart_block(RemoveEnd);
    if (AfterChart > RemoveEnd) {
        RemoveEnd = AfterChart;
        const QTextBlock Caption = first_filled_block(Document->findBlock(AfterChart).next(), EndPosition);
        if (Caption.isValid() && outermost_table_at(Caption) == nullptr &&
            trim_unicode(Caption.text()).startsWith(BUDGET_CHART_CAPTION_PREFIX)) {
            RemoveEnd = Caption.position() + Caption.length() - 1;
        }
    }
    return std::make_pair(RemoveStart, RemoveEnd);
}

int ProposalTextEdits::_end_of_trailing_chart_block(int Position) const {
    const QTextDocument* Document = &_text;
    const int LastPosition = std::max(Document->characterCount() - 1, 0);
    int Consumed = Position;
    for (QTextBlock Block = Document->findBlock(std::clamp(Position, 0, LastPosition)); Block.isValid();
         Block = Block.next()) {
        if (trim_unicode(Block.text()).isEmpty() && outermost_table_at(Block) == nullptr) {
            continue;
        }
        // The budget's own chart goes; a visual of the store (the document's budget
        // breakdown chart, any other chart the writer placed there) stays.
        if (_is_image_only_block(Block) && outermost_table_at(Block) == nullptr &&
            !parse_visual_source(Block.begin().fragment().charFormat().toImageFormat().name())) {
            Consumed = std::min(Block.position() + Block.length() - 1, LastPosition);
        }
        break;
    }
    return std::max(Consumed, Position);
}

bool ProposalTextEdits::_is_image_only_block(const QTextBlock& Block) {
    int Count = 0;
    bool IsImage = false;
    for (auto It = Block.begin(); !It.atEnd(); ++It) {
        const QTextFragment Fragment = It.fragment();
        if (Fragment.isValid()) {
            ++Count;
            IsImage = Fragment.charFormat().isImageFormat();
        }
    }
    return Count == 1 && IsImage;
}

void ProposalTextEdits::_tag_budget_tables(int StartPosition, int EndPosition) {
    // Tables are reached through the object index of their cells' formats: inside an open
    // edit block the document's frame tree does not know tables inserted in that block yet.
    QTextDocument* Document = &_text;
    const int LastPosition = std::max(Document->characterCount() - 1, 0);
    QSet<QTextTable*> Seen;
    for (QTextBlock Block = Document->findBlock(std::clamp(StartPosition, 0, LastPosition));
         Block.isValid() && Block.position() <= EndPosition; Block = Block.next()) {
        const int ObjectIndex = Block.charFormat().objectIndex();
        auto* Table = qobject_cast<QTextTable*>(ObjectIndex >= 0 ? Document->object(ObjectIndex) : nullptr);
        // Only tables that lie wholly in the range: never one that stood before it.
        if (Table == nullptr || Seen.contains(Table) || Table->firstPosition() < StartPosition) {
            continue;
        }
        Seen.insert(Table);
        QTextTableFormat Format = Table->format();
        Format.setProperty(BUDGET_TABLE_PROPERTY, true);
        Table->setFormat(Format);
    }
}

// ---------------------------------------------------------------------------------------
// The stored form

namespace {

int WHOLE_TEXT_HTML_WRITES = 0;

}  // namespace

QString whole_text_html(const QTextDocument& Text) {
    ++WHOLE_TEXT_HTML_WRITES;
    return Text.toHtml();
}

int whole_text_html_writes() {
    return WHOLE_TEXT_HTML_WRITES;
}
