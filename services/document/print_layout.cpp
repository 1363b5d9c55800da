#include "services/document/print_layout.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QLocale>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>
#include <algorithm>
#include <cmath>
#include <vector>

#include "models/proposal.h"
#include "services/document/block_rules.h"
#include "services/document/char_format_state.h"
#include "services/document/contents_fit.h"
#include "services/document/cover_fit.h"
#include "services/document/cover_page.h"
#include "services/document/document_anchors.h"
#include "services/document/edit_block_guard.h"
#include "services/document/import_frames.h"
#include "services/document/template_document.h"
#include "utils/clock.h"
#include "utils/symbol_fonts.h"
#include "utils/text_utils.h"

const QMap<int, double> HEADING_POINT_SIZES = {{1, 16.0}, {2, 13.0}, {3, 12.5}};
const QString FOOTER_COLOR = QStringLiteral("#6b7280");
const QString HEADER_FOOTER_RULE_COLOR = QStringLiteral("#d5dae1");
const QString NO_ROOM_FOR_TEXT_MESSAGE =
    QStringLiteral("The page margins and the header and footer leave no room for text on an A4 page.");
const QString DONOR_FORM_IMPORT_KIND = QStringLiteral("template");
const QString PAGE_NUMBER_TEMPLATE = QStringLiteral("Page {page} of {pages}");

std::pair<double, double> header_footer_heights_pt(const Proposal& Record) {
    const double Header = trim_unicode(Record.HeaderText).isEmpty() ? 0.0 : HEADER_HEIGHT_PT;
    const bool HasFooter = !trim_unicode(Record.FooterText).isEmpty() || Record.ShowPageNumbers;
    return {Header, HasFooter ? FOOTER_HEIGHT_PT : 0.0};
}

double header_footer_height_cm(const Proposal& Record) {
    const auto [Header, Footer] = header_footer_heights_pt(Record);
    return (Header + Footer) / POINTS_PER_INCH * CM_PER_INCH;
}

QSizeF PageGeometry::content_px() const {
    return content_size_px(SheetWidthCm, SheetHeightCm, MarginLeftCm, MarginRightCm, MarginTopCm, MarginBottomCm,
                           header_footer_cm());
}

QMarginsF PageGeometry::margins_mm() const {
    return {MarginLeftCm * 10, MarginTopCm * 10, MarginRightCm * 10, MarginBottomCm * 10};
}

PageGeometry page_geometry(const Proposal& Record) {
    PageGeometry Geometry;
    Geometry.MarginTopCm = Record.MarginTopCm;
    Geometry.MarginBottomCm = Record.MarginBottomCm;
    Geometry.MarginLeftCm = Record.MarginLeftCm;
    Geometry.MarginRightCm = Record.MarginRightCm;
    std::tie(Geometry.HeaderPt, Geometry.FooterPt) = header_footer_heights_pt(Record);
    return Geometry;
}

bool is_donor_form(const Proposal* Record) {
    return Record != nullptr && Record->ImportKind == DONOR_FORM_IMPORT_KIND;
}

int printed_cover_pages(const QTextDocument& Document, const Proposal* Record) {
    return is_donor_form(Record) ? 0 : cover_page_count(Document);
}

double header_height_cm(const Proposal& Record) {
    return header_footer_heights_pt(Record).first / POINTS_PER_INCH * CM_PER_INCH;
}

std::optional<std::pair<int, int>> page_number_label(int PageIndex, int PageCount, int CoverPages) {
    if (PageIndex < CoverPages) {
        return std::nullopt;
    }
    return std::make_pair(PageIndex + 1 - CoverPages, std::max(PageCount - CoverPages, 1));
}

QString header_footer_date_text() {
    return QLocale::c().toString(local_today(), QStringLiteral("dd MMMM yyyy"));
}

namespace {

// Marks that stand between the parts of a header or footer ("Org | {donor}").
bool _is_separator_mark(QChar Character) {
    switch (Character.unicode()) {
        case u'|':
        case u'-':
        case u'\u2013':  // en dash
        case u'\u2014':  // em dash
        case u'\u00B7':  // middle dot
        case u'\u2022':  // bullet
        case u',':
        case u'/':
        case u':':
        case u';':
            return true;
        default:
            return false;
    }
}

// A tab splits a strip into its left and right parts, so it never belongs to a separator.
bool _is_separator_character(QChar Character) {
    return Character != u'\t' && (_is_separator_mark(Character) || is_unicode_space(Character));
}

// Every Token taken out of Text with the separator beside it, for a token whose value is
// empty: "Org | {donor}" gives "Org", "{donor} | Title" gives "Title", "A | {donor} | B"
// gives "A | B". At either end of the text the blanks and marks on both sides go; between
// two parts, the separator before the token, unless only the one after it holds a mark.
void _remove_empty_token(QString& Text, const QString& Token) {
    for (qsizetype At = Text.indexOf(Token); At >= 0; At = Text.indexOf(Token, At)) {
        qsizetype Start = At;
        while (Start > 0 && _is_separator_character(Text.at(Start - 1))) {
            --Start;
        }
        const qsizetype TokenEnd = At + Token.size();
        qsizetype End = TokenEnd;
        while (End < Text.size() && _is_separator_character(Text.at(End))) {
            ++End;
        }
        const auto HasMark = [&Text](qsizetype From, qsizetype To) {
            return std::any_of(Text.cbegin() + From, Text.cbegin() + To, _is_separator_mark);
        };
        if (Start == 0 || End == Text.size()) {
            Text.remove(Start, End - Start);
            At = Start;
        } else if (HasMark(Start, At) || !HasMark(TokenEnd, End)) {
            Text.remove(Start, TokenEnd - Start);
            At = Start;
        } else {
            Text.remove(At, End - At);
        }
    }
}

// Token replaced by Value everywhere in Text; a blank value takes its separator with it.
void _replace_token(QString& Text, const QString& Token, const QString& Value) {
    if (trim_unicode(Value).isEmpty()) {
        _remove_empty_token(Text, Token);
    } else {
        Text.replace(Token, Value);
    }
}

QString _resolve_tokens(const QString& Template, const Proposal* Record, std::optional<std::pair<int, int>> Page) {
    if (Template.isEmpty()) {
        return {};
    }
    QString Text = Template;
    _replace_token(Text, QStringLiteral("{title}"), Record != nullptr ? Record->Title : QString());
    _replace_token(Text, QStringLiteral("{donor}"), Record != nullptr ? Record->DonorName : QString());
    if (Text.contains(QStringLiteral("{date}"))) {
        Text.replace(QStringLiteral("{date}"), header_footer_date_text());
    }
    if (Page) {
        Text.replace(QStringLiteral("{page}"), QString::number(Page->first));
        Text.replace(QStringLiteral("{pages}"), QString::number(Page->second));
    }
    return trim_unicode(Text);
}

}  // namespace

QString resolve_header_footer_text(const QString& Template, const Proposal* Record, int PageNumber, int PageCount) {
    return _resolve_tokens(Template, Record, std::make_pair(PageNumber, PageCount));
}

QString resolve_static_tokens(const QString& Template, const Proposal& Record) {
    return _resolve_tokens(Template, &Record, std::nullopt);
}

namespace print_layout {

std::pair<QString, QString> _split_strip_text(const QString& Text) {
    const qsizetype Tab = Text.indexOf(u'\t');
    if (Tab < 0) {
        return {Text, QString()};
    }
    QString Right = Text.mid(Tab + 1);
    Right.replace(u'\t', u' ');
    return {trim_unicode(Text.left(Tab)), trim_unicode(Right)};
}

}  // namespace print_layout

std::pair<QString, QString> header_strip_text(const Proposal* Record, int PageNumber, int PageCount) {
    if (Record == nullptr) {
        return {};
    }
    return print_layout::_split_strip_text(
        resolve_header_footer_text(Record->HeaderText, Record, PageNumber, PageCount));
}

std::pair<QString, QString> fit_header_strip(const QString& Left, const QString& Right, const QFontMetricsF& Metrics,
                                             double Width) {
    if (Left.isEmpty() || Right.isEmpty()) {
        const QString& Alone = Left.isEmpty() ? Right : Left;
        const QString Fitted = Metrics.elidedText(Alone, Qt::ElideRight, Width);
        return Left.isEmpty() ? std::make_pair(QString(), Fitted) : std::make_pair(Fitted, QString());
    }
    const double Gap = 2.0 * Metrics.averageCharWidth();
    const double Room = std::max(Width - Gap, 0.0);
    const double LeftWidth = Metrics.horizontalAdvance(Left);
    const double RightWidth = Metrics.horizontalAdvance(Right);
    if (LeftWidth + RightWidth <= Room) {
        return {Left, Right};
    }
    const double Half = Room / 2.0;
    const double LeftRoom = LeftWidth <= Half ? LeftWidth : std::max(Half, Room - RightWidth);
    const double RightRoom = Room - LeftRoom;
    return {Metrics.elidedText(Left, Qt::ElideRight, LeftRoom), Metrics.elidedText(Right, Qt::ElideRight, RightRoom)};
}

std::tuple<QString, QString, QString> footer_strip_text(const Proposal* Record, int PageNumber, int PageCount) {
    const QString Footer =
        Record != nullptr ? resolve_header_footer_text(Record->FooterText, Record, PageNumber, PageCount) : QString();
    QString PageText;
    if (Record == nullptr || Record->ShowPageNumbers) {
        PageText = PAGE_NUMBER_TEMPLATE;
        PageText.replace(QStringLiteral("{page}"), QString::number(PageNumber));
        PageText.replace(QStringLiteral("{pages}"), QString::number(PageCount));
    }
    if (Footer.isEmpty()) {
        return {QString(), PageText, QString()};
    }
    const auto [Left, Right] = print_layout::_split_strip_text(Footer);
    return {Left, QString(), PageText.isEmpty() ? Right : PageText};
}

// ---------------------------------------------------------------------------------------
// The export copy.

const ThemeDefinition& theme_for(const Proposal& Record) {
    return theme_for(Record.ThemeName);
}

QSizeF export_content_size(const Proposal& Record) {
    return page_geometry(Record).content_px();
}

void load_export_content(QTextDocument& Document, const Proposal& Record) {
    load_html_with_quick_anchors(Document, strip_editor_only_html(Record.ContentHtml));
    remove_editor_markers(Document);
}

std::unique_ptr<QTextDocument> read_print_document(const Proposal& Record) {
    const ThemeDefinition& Theme = theme_for(Record);
    auto Document = std::make_unique<QTextDocument>();
    // Nobody undoes the copy's typesetting: its edits keep no undo steps.
    Document->setUndoRedoEnabled(false);
    QFont DefaultFont(Theme.BodyFontFamily);
    DefaultFont.setPointSizeF(BODY_POINT_SIZE);
    Document->setDefaultFont(DefaultFont);
    load_export_content(*Document, Record);
    Document->setDocumentMargin(0);
    return Document;
}

std::unique_ptr<QTextDocument> build_print_document(const Proposal& Record) {
    std::unique_ptr<QTextDocument> Document = read_print_document(Record);
    typeset_for_print(*Document, Record);
    return Document;
}

void apply_printed_type(QTextDocument& Document, const ThemeDefinition& Theme, bool PreserveSourceFormatting) {
    if (PreserveSourceFormatting) {
        clear_heading_size_adjustments(Document);
    } else {
        apply_word_typography(Document, Theme);
    }
}

int read_symbol_font_text(QTextDocument& Document) {
    struct SymbolRun {
        int Position = 0;
        QString Text;
        QTextCharFormat Format;
    };
    // Every opening reads its text so: a document with no symbol font among its formats is
    // not walked.
    const QList<QTextFormat> Formats = Document.allFormats();
    if (std::none_of(Formats.cbegin(), Formats.cend(), [&Document](const QTextFormat& Format) {
            return Format.isCharFormat() &&
                   is_symbol_font(effective_family(Format.toCharFormat(), Document.defaultFont()));
        })) {
        return 0;
    }
    QList<SymbolRun> Runs;
    for (QTextBlock Block = Document.begin(); Block.isValid(); Block = Block.next()) {
        for (auto It = Block.begin(); !It.atEnd(); ++It) {
            const QTextFragment Fragment = It.fragment();
            const QTextCharFormat Format = Fragment.charFormat();
            const QString Font = effective_family(Format, Document.defaultFont());
            if (Format.isImageFormat() || !is_symbol_font(Font)) {
                continue;
            }
            const QString Text = symbol_text_characters(Font, Fragment.text());
            if (holds_unread_symbol_codes(Font, Text)) {
                continue;
            }
            QTextCharFormat Plain = Format;
            Plain.clearProperty(QTextFormat::FontFamilies);
            Runs.append({Fragment.position(), Text, Plain});
        }
    }
    // Each run keeps its length, so the positions found stay right.
    QTextCursor Cursor(&Document);
    for (const SymbolRun& Run : std::as_const(Runs)) {
        Cursor.setPosition(Run.Position);
        Cursor.setPosition(Run.Position + int(Run.Text.size()), QTextCursor::KeepAnchor);
        Cursor.insertText(Run.Text, Run.Format);
    }
    return int(Runs.size());
}

int narrow_pictures_to_column(QTextDocument& Document, double ColumnWidthPx) {
    struct WidePicture {
        int Position = 0;
        int Length = 0;
        QTextImageFormat Format;
    };
    QList<WidePicture> Wide;
    for (QTextBlock Block = Document.begin(); Block.isValid(); Block = Block.next()) {
        for (auto It = Block.begin(); !It.atEnd(); ++It) {
            const QTextFragment Fragment = It.fragment();
            if (!Fragment.isValid() || !Fragment.charFormat().isImageFormat()) {
                continue;
            }
            QTextImageFormat Image = Fragment.charFormat().toImageFormat();
            const auto [Width, Height] = cover_fit::_image_size(Document, Image);
            if (Width <= ColumnWidthPx + 0.5 || Height <= 0.0) {
                continue;
            }
            Image.setWidth(ColumnWidthPx);
            Image.setHeight(Height * ColumnWidthPx / Width);
            Wide.append({Fragment.position(), Fragment.length(), Image});
        }
    }
    for (const WidePicture& Picture : std::as_const(Wide)) {
        block_rules::_set_range_format(Document, Picture.Position, Picture.Length, Picture.Format);
    }
    return int(Wide.size());
}

void typeset_for_print(QTextDocument& Document, const Proposal& Record) {
    read_symbol_font_text(Document);
    narrow_pictures_to_column(Document, export_content_size(Record).width());
    apply_printed_type(Document, theme_for(Record), Record.PreserveSourceFormatting);
    // The typography resets the Contents rows' reduced sizes and the cover's type, and its
    // type is not the editor's: fit both first pages again to the printed text area.
    settle_first_pages(Document, export_content_size(Record));
}

int remove_editor_markers(QTextDocument& Document, const QStringList& Prefixes) {
    QList<int> Positions;
    for (QTextBlock Block = Document.firstBlock(); Block.isValid(); Block = Block.next()) {
        const QString Text = trim_unicode(Block.text());
        if (std::any_of(Prefixes.cbegin(), Prefixes.cend(),
                        [&Text](const QString& Prefix) { return Text.startsWith(Prefix); })) {
            Positions.append(Block.position());
        }
    }
    if (Positions.isEmpty()) {
        return 0;
    }
    QTextCursor Cursor(&Document);
    Cursor.beginEditBlock();
    for (auto It = Positions.crbegin(); It != Positions.crend(); ++It) {
        Cursor.setPosition(*It);
        Cursor.movePosition(QTextCursor::StartOfBlock);
        if (!Cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor)) {
            Cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        }
        Cursor.removeSelectedText();
    }
    Cursor.endEditBlock();
    return static_cast<int>(Positions.size());
}

void clear_heading_size_adjustments(QTextDocument& Document) {
    QTextCursor Cursor(&Document);
    for (QTextBlock Block = Document.firstBlock(); Block.isValid(); Block = Block.next()) {
        for (auto It = Block.begin(); !It.atEnd(); ++It) {
            const QTextFragment Fragment = It.fragment();
            if (!Fragment.isValid() || Fragment.length() == 0) {
                continue;
            }
            QTextCharFormat Format = Fragment.charFormat();
            if (Format.hasProperty(QTextFormat::FontSizeAdjustment)) {
                Format.clearProperty(QTextFormat::FontSizeAdjustment);
                Cursor.setPosition(Fragment.position());
                Cursor.setPosition(Fragment.position() + Fragment.length(), QTextCursor::KeepAnchor);
                Cursor.setCharFormat(Format);
            }
        }
        QTextCharFormat BlockChar = Block.charFormat();
        if (BlockChar.hasProperty(QTextFormat::FontSizeAdjustment)) {
            BlockChar.clearProperty(QTextFormat::FontSizeAdjustment);
            Cursor.setPosition(Block.position());
            Cursor.setBlockCharFormat(BlockChar);
        }
    }
}

namespace {

// A copy of SourceFormat without the heading size step, with FontFamily alone, PointSize,
// and bold when IsHeading (never lighter otherwise).
QTextCharFormat _sized_char_format(const QTextCharFormat& SourceFormat, const QString& FontFamily, double PointSize,
                                   bool IsHeading) {
    QTextCharFormat CharFormat = SourceFormat;
    CharFormat.clearProperty(QTextFormat::FontSizeAdjustment);
    CharFormat.setFontFamilies(QStringList{FontFamily});
    CharFormat.setFontPointSize(PointSize);
    if (IsHeading) {
        CharFormat.setFontWeight(QFont::Bold);
    }
    return CharFormat;
}

}  // namespace

void apply_word_typography(QTextDocument& Document, const ThemeDefinition& Theme) {
    apply_word_typography(Document, Theme, 0, Document.characterCount() - 1);
}

void apply_word_typography(QTextDocument& Document, const ThemeDefinition& Theme, int From, int To) {
    QTextCursor Cursor(&Document);
    // One edit block: a laid-out document (the editor's) is laid out again once, not after
    // every run.
    const EditBlockGuard Step(Cursor);
    const int CoverEnd = cover_end_position(Document);
    const QTextBlock FirstBlock = Document.firstBlock();
    // A block or run is set only where it is not typeset yet, so a pass over text that carries
    // the typography already makes no edit.
    struct Run {
        int Position = 0;
        int Length = 0;
        QTextCharFormat Format;
    };
    QList<Run> Runs;
    for (QTextBlock Block = Document.findBlock(std::max(From, 0)); Block.isValid() && Block.position() <= To;
         Block = Block.next()) {
        const int HeadingLevel = Block.blockFormat().headingLevel();
        const double PointSize = HEADING_POINT_SIZES.value(HeadingLevel, BODY_POINT_SIZE);
        const bool IsHeading = HeadingLevel != 0;
        const bool IsOnCover = !IsHeading && Block.position() < CoverEnd;

        QTextBlockFormat BlockFormat = Block.blockFormat();
        BlockFormat.setLineHeight(LINE_HEIGHT_PERCENT, QTextBlockFormat::ProportionalHeight);
        // The cover keeps its own spacing, as it keeps its own type sizes: they are what its
        // fit to the page spread down the sheet, so a cover fitted once is typeset to itself
        // and fitted to the same page again changes nothing.
        if (!IsOnCover) {
            BlockFormat.setTopMargin(IsHeading ? HEADING_SPACE_BEFORE_PT * PT_TO_LAYOUT_PX : 0.0);
            BlockFormat.setBottomMargin((IsHeading ? HEADING_SPACE_AFTER_PT : PARAGRAPH_SPACE_AFTER_PT) *
                                        PT_TO_LAYOUT_PX);
        }
        if (Block == FirstBlock) {
            // A break at the very top would print an empty first sheet. A break after the
            // first block is that same empty sheet only when the block prints nothing; a
            // cover held in one paragraph (picture and title) keeps the break that ends it.
            const bool PrintsNothing = is_blank_text(Block.text());
            QTextFormat::PageBreakFlags Flags = BlockFormat.pageBreakPolicy();
            Flags &= ~QTextFormat::PageBreakFlags(QTextFormat::PageBreak_AlwaysBefore);
            if (PrintsNothing) {
                Flags &= ~QTextFormat::PageBreakFlags(QTextFormat::PageBreak_AlwaysAfter);
            }
            BlockFormat.setPageBreakPolicy(Flags);
        }
        if (BlockFormat != Block.blockFormat()) {
            Cursor.setPosition(Block.position());
            Cursor.setBlockFormat(BlockFormat);
        }

        const QString& FontFamily = IsHeading ? Theme.HeaderFontFamily : Theme.BodyFontFamily;
        // The runs are read before any is set: setting one may merge it with its neighbour.
        Runs.clear();
        for (auto It = Block.begin(); !It.atEnd(); ++It) {
            const QTextFragment Fragment = It.fragment();
            if (Fragment.isValid() && Fragment.length() > 0) {
                Runs.append({Fragment.position(), Fragment.length(), Fragment.charFormat()});
            }
        }
        for (const Run& Each : std::as_const(Runs)) {
            const double OwnSize = IsOnCover ? Each.Format.fontPointSize() : 0.0;
            const QTextCharFormat Sized =
                _sized_char_format(Each.Format, FontFamily, OwnSize != 0.0 ? OwnSize : PointSize, IsHeading);
            if (Sized != Each.Format) {
                Cursor.setPosition(Each.Position);
                Cursor.setPosition(Each.Position + Each.Length, QTextCursor::KeepAnchor);
                Cursor.setCharFormat(Sized);
            }
        }
        const QTextCharFormat BlockChar = Block.charFormat();
        const QTextCharFormat SizedBlockChar = _sized_char_format(BlockChar, FontFamily, PointSize, IsHeading);
        if (SizedBlockChar != BlockChar) {
            Cursor.setPosition(Block.position());
            Cursor.setBlockCharFormat(SizedBlockChar);
        }
    }
}

// ---------------------------------------------------------------------------------------
// Printing.

namespace {

struct PrintBands {
    double HeaderHeight = 0.0;
    double FooterHeight = 0.0;
    double ContentWidth = 0.0;
    double ContentHeight = 0.0;
};

PrintBands _print_bands(const QPagedPaintDevice& Device, const Proposal* Record) {
    const int Resolution = Device.logicalDpiY();
    const QRectF PageRect = Device.pageLayout().paintRectPixels(Resolution);
    const double DevicePixelsPerPoint = Resolution / POINTS_PER_INCH;
    const auto [HeaderPt, FooterPt] =
        Record != nullptr ? header_footer_heights_pt(*Record) : std::make_pair(0.0, FOOTER_HEIGHT_PT);
    PrintBands Bands;
    Bands.HeaderHeight = HeaderPt * DevicePixelsPerPoint;
    Bands.FooterHeight = FooterPt * DevicePixelsPerPoint;
    Bands.ContentWidth = PageRect.width();
    Bands.ContentHeight = PageRect.height() - Bands.HeaderHeight - Bands.FooterHeight;
    return Bands;
}

// The strips print in the body's family (the export copy's default font) at the strip size,
// upright and regular.
QFont _strip_font(const QTextDocument& Document) {
    QFont Font(Document.defaultFont());
    Font.setPointSizeF(HEADER_FOOTER_POINT_SIZE);
    Font.setBold(false);
    Font.setItalic(false);
    return Font;
}

void _draw_header(QPainter& Painter, const QFont& Font, const Proposal& Record, int PageNumber, int PageCount,
                  double ContentWidth, double HeaderHeight) {
    const auto [FullLeft, FullRight] = header_strip_text(&Record, PageNumber, PageCount);
    if (FullLeft.isEmpty() && FullRight.isEmpty()) {
        return;
    }
    Painter.save();
    Painter.setFont(Font);
    Painter.setPen(QColor(FOOTER_COLOR));
    const auto [Left, Right] =
        fit_header_strip(FullLeft, FullRight, QFontMetricsF(Font, Painter.device()), ContentWidth);
    const QRectF StripRect(0, 0, ContentWidth, 0.75 * HeaderHeight);
    Painter.drawText(StripRect, static_cast<int>(Qt::AlignLeft | Qt::AlignVCenter), Left);
    if (!Right.isEmpty()) {
        Painter.drawText(StripRect, static_cast<int>(Qt::AlignRight | Qt::AlignVCenter), Right);
    }
    Painter.setPen(QPen(QColor(HEADER_FOOTER_RULE_COLOR), std::max(0.02 * HeaderHeight, 1.0)));
    Painter.drawLine(QPointF(0, 0.85 * HeaderHeight), QPointF(ContentWidth, 0.85 * HeaderHeight));
    Painter.restore();
}

void _draw_footer(QPainter& Painter, const QFont& Font, const Proposal* Record, int PageNumber, int PageCount,
                  double ContentWidth, double FooterTop, double FooterHeight) {
    const auto [Left, Centre, Right] = footer_strip_text(Record, PageNumber, PageCount);
    Painter.save();
    Painter.setFont(Font);
    Painter.setPen(QPen(QColor(HEADER_FOOTER_RULE_COLOR), std::max(0.02 * FooterHeight, 1.0)));
    const double RuleY = FooterTop + 0.2 * FooterHeight;
    Painter.drawLine(QPointF(0, RuleY), QPointF(ContentWidth, RuleY));
    Painter.setPen(QColor(FOOTER_COLOR));
    const QRectF TextRect(0, FooterTop + 0.25 * FooterHeight, ContentWidth, 0.75 * FooterHeight);
    const std::pair<const QString*, Qt::Alignment> Slots[] = {
        {&Left, Qt::AlignLeft}, {&Centre, Qt::AlignHCenter}, {&Right, Qt::AlignRight}};
    for (const auto& [Text, Alignment] : Slots) {
        if (!Text->isEmpty()) {
            Painter.drawText(TextRect, static_cast<int>(Alignment | Qt::AlignVCenter), *Text);
        }
    }
    Painter.restore();
}

// A block whose lines print on more than one sheet.
struct SpanningBlock {
    QTextBlock Block;
    QPointF Origin;  // the block's layout origin in document coordinates
    int FirstSheet = 0;
    int LastSheet = 0;
};

// Every block, table cells included, whose lines fall on more than one sheet.
std::vector<SpanningBlock> _spanning_blocks(const QTextDocument& Document, const PageMap& Sheets) {
    std::vector<SpanningBlock> Found;
    const QAbstractTextDocumentLayout* Layout = Document.documentLayout();
    for (QTextBlock Block = Document.begin(); Block.isValid(); Block = Block.next()) {
        const QTextLayout* Lines = Block.layout();
        if (!Block.isVisible() || Lines == nullptr || Lines->lineCount() < 2) {
            continue;
        }
        const QPointF Origin = Layout->blockBoundingRect(Block).topLeft();
        const int First = Sheets.sheet_of_line(Lines->lineAt(0), Origin.y());
        const int Last = Sheets.sheet_of_line(Lines->lineAt(Lines->lineCount() - 1), Origin.y());
        if (First != Last) {
            Found.push_back({Block, Origin, First, Last});
        }
    }
    return Found;
}

// Hides blocks from the document's own painting for as long as it lives. Visibility is a
// painting flag only: the layout stays as it is.
class SetAside {
public:
    SetAside() = default;
    SetAside(const SetAside&) = delete;
    SetAside& operator=(const SetAside&) = delete;
    ~SetAside() {
        for (QTextBlock& Block : _blocks) {
            Block.setVisible(true);
        }
    }
    void hide(QTextBlock Block) {
        Block.setVisible(false);
        _blocks.push_back(Block);
    }

private:
    std::vector<QTextBlock> _blocks;
};

// The slice of the column that sheet PageIndex prints, in document coordinates: from its
// start to the next sheet's, never taller than the text area. The whole text's first sheet
// reaches up to the column's top; a later part's first sheet begins where its break begins it.
QRectF _sheet_slice(const PageMap& Sheets, int PageIndex, const QSizeF& PageSize, bool IsTextStart) {
    const double Top = IsTextStart ? std::min(Sheets.start_of(0), 0.0) : Sheets.start_of(PageIndex);
    double Bottom = Top + PageSize.height();
    if (PageIndex + 1 < Sheets.sheet_count()) {
        Bottom = std::min(Bottom, Sheets.start_of(PageIndex + 1));
    }
    return {0.0, Top, PageSize.width(), Bottom - Top};
}

// Paints the slice of sheet PageIndex into the painter's current coordinates, which put the
// slice's top at document y 0 of the band.
//
// A PDF keeps the text that a clip hides, and the document's own painting hands the
// painter lines of the neighbouring sheets: the last line above the clip rectangle of any
// block it draws, and a line that starts exactly on the lower edge. So the document paints
// only the blocks that begin on this sheet, against a clip a point inside the slice's edges
// (lines are taller than that, so no line of this sheet is lost and none of the next sheet
// is drawn); the blocks that began on an earlier sheet are set aside meanwhile, and their
// lines that belong to this sheet are drawn here one by one.
void _draw_sheet_content(QTextDocument& Document, QPainter& Painter, const std::vector<SpanningBlock>& Spanning,
                         const PageMap& Sheets, int PageIndex, const QRectF& Slice, double Inset) {
    Painter.translate(0, -Slice.top());
    Painter.setClipRect(Slice);
    QAbstractTextDocumentLayout::PaintContext Context;
    Context.clip = Slice.adjusted(0, Inset, 0, -Inset);
    {
        SetAside Hidden;
        for (const SpanningBlock& Span : Spanning) {
            if (Span.FirstSheet != PageIndex) {
                Hidden.hide(Span.Block);
            }
        }
        Document.documentLayout()->draw(&Painter, Context);
    }
    for (const SpanningBlock& Span : Spanning) {
        if (Span.FirstSheet >= PageIndex || Span.LastSheet < PageIndex) {
            continue;
        }
        const QTextLayout* Lines = Span.Block.layout();
        const QBrush Background = Span.Block.blockFormat().background();
        if (Background.style() != Qt::NoBrush) {
            Painter.fillRect(Lines->boundingRect().translated(Span.Origin), Background);
        }
        Painter.setPen(Context.palette.color(QPalette::Text));
        // The layout let the block's shaped text go: asking a line for a place shapes it
        // again before its lines are drawn one by one.
        Lines->lineAt(0).cursorToX(0);
        for (int Index = 0; Index < Lines->lineCount(); ++Index) {
            const QTextLine Line = Lines->lineAt(Index);
            if (Sheets.sheet_of_line(Line, Span.Origin.y()) == PageIndex) {
                Line.draw(&Painter, Span.Origin);
            }
        }
    }
}

}  // namespace

void ensure_room_for_text(const QPagedPaintDevice& Device, const Proposal* Record) {
    const PrintBands Bands = _print_bands(Device, Record);
    if (Bands.ContentHeight <= 0.0 || Bands.ContentWidth <= 0.0) {
        throw PageLayoutError(NO_ROOM_FOR_TEXT_MESSAGE);
    }
}

PageMap lay_out_printed_sheets(QTextDocument& Document, const QSizeF& ContentSize) {
    // One column the text area wide; the sheets are slices of it.
    Document.setPageSize(QSizeF(ContentSize.width(), -1));
    return build_page_map(Document, 0.0, ContentSize.height());
}

PageMap lay_out_printed_pages(QTextDocument& Document, const QSizeF& ContentSize, int& CoverPages,
                              const Proposal* Record) {
    PageMap Sheets = lay_out_printed_sheets(Document, ContentSize);
    CoverPages = Sheets.sheet_count() > 1 ? printed_cover_pages(Document, Record) : 0;
    if (refresh_export_contents_numbers(Document, Sheets, CoverPages) > 0) {
        // A number of another width can wrap its row anew.
        Sheets = build_page_map(Document, 0.0, ContentSize.height());
    }
    return Sheets;
}

std::pair<int, int> printed_page_count(const Proposal& Record) {
    const std::unique_ptr<QTextDocument> Document = build_print_document(Record);
    Document->documentLayout()->setPaintDevice(&layout_paint_device());
    int CoverPages = 0;
    const PageMap Sheets = lay_out_printed_pages(*Document, export_content_size(Record), CoverPages, &Record);
    return {std::max(Sheets.sheet_count(), 1), CoverPages};
}

SheetRange sheets_of_share(int SheetCount, SheetShare Share) {
    const int Count = std::max(Share.Count, 1);
    const int Index = std::clamp(Share.Index, 0, Count - 1);
    const auto Boundary = [&](int At) { return static_cast<int>(static_cast<qint64>(SheetCount) * At / Count); };
    return {Boundary(Index), Boundary(Index + 1)};
}

QPaintDevice& layout_paint_device() {
    static QImage Device = [] {
        QImage Image(1, 1, QImage::Format_RGB32);
        const int DotsPerMeter = static_cast<int>(std::lround(LAYOUT_DPI / 0.0254));
        Image.setDotsPerMeterX(DotsPerMeter);
        Image.setDotsPerMeterY(DotsPerMeter);
        return Image;
    }();
    return Device;
}

QSizeF prepare_printed_layout(QTextDocument& Document, const QPagedPaintDevice& Device, const Proposal* Record) {
    ensure_room_for_text(Device, Record);
    // Laid out in layout pixels, as the page view lays its text out, and drawn scaled to the
    // printer: the same words end each line and the same lines end each sheet.
    Document.documentLayout()->setPaintDevice(&layout_paint_device());
    const PrintBands Bands = _print_bands(Device, Record);
    const double Scale = Device.logicalDpiY() / LAYOUT_DPI;
    // The layout keeps only the lines of each block, not their glyphs: a block's glyphs are
    // shaped again as its sheet is painted (no slower, measured at 900 pages) and let go
    // after, where keeping every block's held tens of megabytes of a long proposal's export.
    return {Bands.ContentWidth / Scale, Bands.ContentHeight / Scale};
}

void paint_printed_sheets(QTextDocument& Document, const PageMap& Sheets, QPagedPaintDevice& Device, QPainter& Painter,
                          const Proposal* Record, const SheetNumbering& Numbering, SheetRange Painted) {
    const PrintBands Bands = _print_bands(Device, Record);
    const double Scale = Device.logicalDpiY() / LAYOUT_DPI;
    const QSizeF PageSize(Bands.ContentWidth / Scale, Bands.ContentHeight / Scale);
    const std::vector<SpanningBlock> Spanning = _spanning_blocks(Document, Sheets);
    const double OnePoint = LAYOUT_DPI / POINTS_PER_INCH;
    const QFont StripFont = _strip_font(Document);
    for (int PageIndex = Painted.First; PageIndex < Painted.End; ++PageIndex) {
        if (PageIndex > Painted.First) {
            Device.newPage();
        }
        Painter.save();
        Painter.translate(0, Bands.HeaderHeight);
        Painter.scale(Scale, Scale);
        const QRectF Slice = _sheet_slice(Sheets, PageIndex, PageSize, PageIndex == 0 && Numbering.FirstSheet == 0);
        _draw_sheet_content(Document, Painter, Spanning, Sheets, PageIndex, Slice, OnePoint);
        Painter.restore();

        const auto Label =
            page_number_label(Numbering.FirstSheet + PageIndex, Numbering.PageCount, Numbering.CoverPages);
        if (!Label) {
            continue;
        }
        const auto [Number, Total] = *Label;
        if (Record != nullptr && Bands.HeaderHeight != 0.0) {
            _draw_header(Painter, StripFont, *Record, Number, Total, Bands.ContentWidth, Bands.HeaderHeight);
        }
        if (Bands.FooterHeight != 0.0) {
            _draw_footer(Painter, StripFont, Record, Number, Total, Bands.ContentWidth,
                         Bands.HeaderHeight + Bands.ContentHeight, Bands.FooterHeight);
        }
    }
}

int paginate_onto_printer(QTextDocument& Document, QPagedPaintDevice& Device, QPainter& Painter, const Proposal* Record,
                          SheetShare Share) {
    const QSizeF PageSize = prepare_printed_layout(Document, Device, Record);
    int CoverPages = 0;
    const PageMap Sheets = lay_out_printed_pages(Document, PageSize, CoverPages, Record);
    const int PageCount = Sheets.sheet_count();
    paint_printed_sheets(Document, Sheets, Device, Painter, Record, {0, PageCount, CoverPages},
                         sheets_of_share(PageCount, Share));
    return PageCount;
}

int sheet_of_line(const QTextLine& Line, double OriginY, double PageHeight) {
    // Rounding in the layout's page positions cannot tip a line's middle over an edge.
    return static_cast<int>(std::floor((OriginY + Line.y() + Line.height() / 2) / std::max(PageHeight, 1.0)));
}

int sheet_of_block(const QTextBlock& Block, double PageHeight) {
    const QTextDocument* Document = Block.document();
    if (Document == nullptr) {
        return 0;
    }
    const double Top = Document->documentLayout()->blockBoundingRect(Block).top();
    const QTextLayout* Lines = Block.layout();
    if (Lines == nullptr || Lines->lineCount() == 0) {
        return static_cast<int>(std::floor(Top / std::max(PageHeight, 1.0)));
    }
    return sheet_of_line(Lines->lineAt(0), Top, PageHeight);
}

int printed_page_of_block(const QTextBlock& Block, double PageHeight, int CoverPages) {
    return sheet_of_block(Block, PageHeight) + 1 - CoverPages;
}

int printed_page_of_block(const QTextBlock& Block, const PageMap& Sheets, int CoverPages) {
    return Sheets.sheet_of_block(Block) + 1 - CoverPages;
}

int refresh_export_contents_numbers(QTextDocument& Document, const PageMap& Sheets, int CoverPages) {
    return refresh_contents_numbers(
        Document, [&](const QTextBlock& Block) { return printed_page_of_block(Block, Sheets, CoverPages); });
}

int refresh_export_contents_numbers(QTextDocument& Document, double ContentHeight, int CoverPages) {
    return refresh_contents_numbers(
        Document, [&](const QTextBlock& Block) { return printed_page_of_block(Block, ContentHeight, CoverPages); });
}
