#pragma once

#include <QFontMetricsF>
#include <QMap>
#include <QMarginsF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QTextCharFormat>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>

#include "services/document/cover_page.h"
#include "services/document/page_map.h"
#include "services/document/proposal_text_format.h"
#include "utils/app_error.h"

class QPaintDevice;
class QPainter;
class QPagedPaintDevice;
class QTextBlock;
class QTextDocument;
class QTextLine;
struct Proposal;
struct ThemeDefinition;

// The printed page: one set of measures for the editor's sheets, the preview and every
// export.

// The sheet: A4 portrait.
inline constexpr double PAGE_WIDTH_CM = 21.0;
inline constexpr double PAGE_HEIGHT_CM = 29.7;

// Layout pixels (the screen's and the Word writer's unit) per inch.
inline constexpr double LAYOUT_DPI = 96.0;
inline constexpr double POINTS_PER_INCH = 72.0;
inline constexpr double PT_TO_LAYOUT_PX = LAYOUT_DPI / POINTS_PER_INCH;
// Body text, and headings of a level without a size of their own.
inline constexpr double BODY_POINT_SIZE = 12.0;
// Heading sizes of the export copy by heading level, each above the body size and the one
// below it, so that the printed page (and a reading of it) tells the levels apart.
extern const QMap<int, double> HEADING_POINT_SIZES;
inline constexpr int LINE_HEIGHT_PERCENT = 138;
inline constexpr double PARAGRAPH_SPACE_AFTER_PT = 8.0;
inline constexpr double HEADING_SPACE_BEFORE_PT = 16.0;
inline constexpr double HEADING_SPACE_AFTER_PT = 6.0;
// Heights of the header and footer strips, when the proposal has them.
inline constexpr double HEADER_HEIGHT_PT = 28.0;
inline constexpr double FOOTER_HEIGHT_PT = 26.0;
// Text colour of both printed strips, and the colour of the rule beside each.
extern const QString FOOTER_COLOR;
extern const QString HEADER_FOOTER_RULE_COLOR;
inline constexpr double CM_PER_INCH = 2.54;

// A page layout that cannot print: margins and strips that leave no room for text.
class PageLayoutError : public AppError {
public:
    using AppError::AppError;
};

extern const QString NO_ROOM_FOR_TEXT_MESSAGE;

// (header, footer) strip heights in points: a header strip when the header text is not
// blank; a footer strip when the footer text is not blank or page numbers are on. Read from
// the texts as stored, so a header that resolves to nothing still keeps its strip.
std::pair<double, double> header_footer_heights_pt(const Proposal& Record);
// Both strips together, in centimetres.
double header_footer_height_cm(const Proposal& Record);

// The printed page of one proposal, decided here once for the page view, the preview, the
// PDF printer, the Word section and every measure of the first pages: the A4 sheet, the
// proposal's four margins and the strips its header and footer reserve inside them.
struct PageGeometry {
    double SheetWidthCm = PAGE_WIDTH_CM;
    double SheetHeightCm = PAGE_HEIGHT_CM;
    double MarginTopCm = 0.0;
    double MarginBottomCm = 0.0;
    double MarginLeftCm = 0.0;
    double MarginRightCm = 0.0;
    double HeaderPt = 0.0;  // the header strip, 0 without one
    double FooterPt = 0.0;  // the footer strip, 0 without one

    double header_cm() const { return HeaderPt / POINTS_PER_INCH * CM_PER_INCH; }
    double header_footer_cm() const { return (HeaderPt + FooterPt) / POINTS_PER_INCH * CM_PER_INCH; }
    // The text area of one sheet in layout px: the sheet less the margins and the strips.
    QSizeF content_px() const;
    // The four margins in millimetres, left, top, right, bottom, as a printer takes them.
    QMarginsF margins_mm() const;
};
PageGeometry page_geometry(const Proposal& Record);

// The import kind of a proposal read from a donor's own form to fill in.
extern const QString DONOR_FORM_IMPORT_KIND;
// Whether Record was read from a donor's own form; false without a record.
bool is_donor_form(const Proposal* Record);

// The sheets at the head of Record's printed Document that carry no number, header or
// footer: its cover (cover_page_count), but never in a donor's own form, whose first page
// is the form's and is numbered as the form numbers it. Without a record, the cover.
int printed_cover_pages(const QTextDocument& Document, const Proposal* Record);
// The header strip alone, in centimetres.
double header_height_cm(const Proposal& Record);

// ---------------------------------------------------------------------------------------
// Page numbers and running header and footer texts, shared by the page view and the exports.

// The point size of header and footer text on a printed page.
inline constexpr double HEADER_FOOTER_POINT_SIZE = 8.5;
// The footer's page-number text; "{page}" and "{pages}" are filled with decimal numbers.
extern const QString PAGE_NUMBER_TEMPLATE;

// The number printed on sheet PageIndex (0-based) of PageCount sheets: nothing on the
// cover, else (PageIndex + 1 - CoverPages, max(PageCount - CoverPages, 1)).
std::optional<std::pair<int, int>> page_number_label(int PageIndex, int PageCount, int CoverPages);

// Today's date as the "{date}" token prints it: "05 March 2026", English month names
// whatever the region settings. Read from the program's clock, so tests can pin it.
QString header_footer_date_text();

// Template with "{title}", "{donor}", "{date}", "{page}" and "{pages}" replaced in that
// order by plain substring replacement, then trimmed. Any other text in braces stays as
// typed. A missing proposal gives empty title and donor.
QString resolve_header_footer_text(const QString& Template, const Proposal* Record, int PageNumber, int PageCount);

// The same with "{title}", "{donor}" and "{date}" only: "{page}" and "{pages}" stay for the
// Word writer's live page fields.
QString resolve_static_tokens(const QString& Template, const Proposal& Record);

// The (left, right) header texts of one page; two empty texts without a proposal.
std::pair<QString, QString> header_strip_text(const Proposal* Record, int PageNumber, int PageCount);

// The (left, right) header texts as they are drawn in one strip Width wide with Metrics:
// unchanged when both fit with a gap between them; otherwise each side keeps at least half
// the strip (less the gap), the shorter gives the longer what it does not need, and what is
// still too long ends in an ellipsis. The two never overlap.
std::pair<QString, QString> fit_header_strip(const QString& Left, const QString& Right, const QFontMetricsF& Metrics,
                                             double Width);

// The (left, centre, right) footer texts of one page. Without footer text the page number
// (when shown) sits alone in the centre; otherwise the footer's left part is on the left
// and the right slot holds the page number when shown, else the footer's own right part.
std::tuple<QString, QString, QString> footer_strip_text(const Proposal* Record, int PageNumber, int PageCount);

namespace print_layout {

// A text without a tab is all left part (untrimmed). Otherwise left is what stands before
// the first tab, trimmed; right the rest with further tabs as spaces, trimmed.
std::pair<QString, QString> _split_strip_text(const QString& Text);

}  // namespace print_layout

// ---------------------------------------------------------------------------------------
// The export copy: a new document from a proposal's stored HTML, without editor-only
// content, in the theme's fonts with Word-like sizes and spacing.

// The proposal's document theme; the default theme for a name the program does not know.
const ThemeDefinition& theme_for(const Proposal& Record);

// The printed text area of one page in layout px: page_geometry(Record).content_px().
QSizeF export_content_size(const Proposal& Record);

// Loads the stored HTML into Document as every export starts: empty picture frames turned
// into blank space of their size, then the editor-only marker lines removed.
void load_export_content(QTextDocument& Document, const Proposal& Record);

// A new export copy of the proposal, its cover and Contents page settled on the printed text
// area after the typography; the editor's own document is never touched.
std::unique_ptr<QTextDocument> build_print_document(const Proposal& Record);
// The same copy read, in the theme's body font, before any typesetting.
std::unique_ptr<QTextDocument> read_print_document(const Proposal& Record);
// What the export copy gets once its text is loaded: the printed typography (or, for a
// proposal that keeps its source formatting, headings without size steps), then the cover
// and the Contents page fitted to the printed text area. The preview's copy gets the same.
void typeset_for_print(QTextDocument& Document, const Proposal& Record);

// Text set in a symbol font (Symbol, Wingdings) read as the characters the font draws, each
// fragment whose codes all name a character set in the face around it: the symbol font
// would print a character it was read as with another glyph or none, and the PDF's text
// would not read back as the page shows it. Returns how many fragments changed.
int read_symbol_font_text(QTextDocument& Document);

// Every picture wider than the text column, ColumnWidthPx in layout px, narrowed to it in
// its own proportions (the shape it is drawn in): a line cannot hold it, and it would print
// into the margin. Returns how many pictures changed.
int narrow_pictures_to_column(QTextDocument& Document, double ColumnWidthPx);

// The printed type of a proposal's text: the Word typography of Theme, or, for a proposal
// that keeps its source formatting, only the headings' size steps cleared. Formats only:
// it reads no layout, so it may run on a document that no widget shows yet.
void apply_printed_type(QTextDocument& Document, const ThemeDefinition& Theme, bool PreserveSourceFormatting);

// Removes every block whose trimmed text starts with one of Prefixes, each with its
// paragraph end, as one undo step; returns how many. Nothing matched: the document and its
// undo history stay as they were.
int remove_editor_markers(QTextDocument& Document, const QStringList& Prefixes = EDITOR_ONLY_PREFIXES);

// Clears the heading size step Qt's HTML reader puts beside h1 to h6 sizes from every run
// and block character format, so each run prints at exactly its stored size. The property
// is cleared, never set to 0: any value of it scales an explicit size.
void clear_heading_size_adjustments(QTextDocument& Document);

// Word typography on every block: theme families, heading and body sizes, bold headings,
// proportional line height and paragraph spacing. Cover text that is not a heading keeps its
// own run sizes. The first block loses its break-before flag, and its break-after flag only
// when it prints nothing (a cover held in one paragraph keeps the break that ends it). One
// edit block (one undo step, joining a caller's open one).
void apply_word_typography(QTextDocument& Document, const ThemeDefinition& Theme);
// The same on the blocks that hold a position from From to To (both included) alone, as
// for content put into a typeset document. The cover is still the whole document's, and the
// first block's break flags change only when the range holds it. Runs and blocks that
// already carry the typography are not touched.
void apply_word_typography(QTextDocument& Document, const ThemeDefinition& Theme, int From, int To);

// ---------------------------------------------------------------------------------------
// Printing the export copy sheet by sheet.

// Throws PageLayoutError with NO_ROOM_FOR_TEXT_MESSAGE when the margins of Device (a PDF
// writer or a printer) and the proposal's strips (the footer strip alone without a proposal)
// leave no content height or width.
void ensure_room_for_text(const QPagedPaintDevice& Device, const Proposal* Record);

// Lays Document out as lay_out_printed_sheets does, with its Contents numbers written from
// those sheets (and the sheets counted again when a number wraps a row anew); CoverPages
// takes the cover's sheets.
PageMap lay_out_printed_pages(QTextDocument& Document, const QSizeF& ContentSize, int& CoverPages,
                              const Proposal* Record = nullptr);

// The sheets the PDF export of Record prints (at least 1) and how many of them are its cover,
// laid out exactly as the export lays them out.
std::pair<int, int> printed_page_count(const Proposal& Record);

// A paint device of exactly LAYOUT_DPI: every export lays its copy out against it, whatever
// it is written to, so text is measured as the page view measures it.
QPaintDevice& layout_paint_device();

// Share Index of Count equal shares of a document's sheets, in order: the share of one of
// several painters that each paint a part of the same document.
struct SheetShare {
    int Index = 0;
    int Count = 1;
};

// The sheets from First up to, not including, End.
struct SheetRange {
    int First = 0;
    int End = 0;
};

// The sheets Share holds of SheetCount sheets; the shares of every Index tile them in order.
SheetRange sheets_of_share(int SheetCount, SheetShare Share);

// Lays Document out as one column ContentSize wide (its page height cleared) and returns its
// sheets, each ContentSize high, by the page map's rule.
PageMap lay_out_printed_sheets(QTextDocument& Document, const QSizeF& ContentSize);

// Readies Document to be laid out for Device (already set up) as paginate_onto_printer lays
// it out, and returns one sheet's text area in layout px. Throws PageLayoutError when there
// is no room for text.
QSizeF prepare_printed_layout(QTextDocument& Document, const QPagedPaintDevice& Device, const Proposal* Record);

// Where a part of a longer text stands among the whole text's sheets: its first sheet is
// FirstSheet of PageCount, the first CoverPages of them the cover.
struct SheetNumbering {
    int FirstSheet = 0;
    int PageCount = 1;
    int CoverPages = 0;
};

// Paints the Painted sheets of Sheets (Document laid out on them after
// prepare_printed_layout) onto Device as paginate_onto_printer paints them, numbered and
// headed as sheets of the whole text by Numbering. A part that does not open the text
// begins its first sheet at that sheet's start, not at the column's top.
void paint_printed_sheets(QTextDocument& Document, const PageMap& Sheets, QPagedPaintDevice& Device, QPainter& Painter,
                          const Proposal* Record, const SheetNumbering& Numbering, SheetRange Painted);

// Lays Document out against Device (already set up; Painter already begun on it) as one
// column cut into sheets by lay_out_printed_sheets, writes the Contents numbers from those
// sheets and paints every sheet: its slice of the column, each line of text on the one
// sheet that holds it and nowhere else (the PDF's text layer reads like the document), then
// header and footer strips in the document's default font family (none on the cover
// sheet). Returns the sheet count, at least 1. Throws PageLayoutError before painting when
// there is no room for text. Only the sheets of Share are painted (all are laid out and
// counted alike), so several painters can each paint their part of one document.
int paginate_onto_printer(QTextDocument& Document, QPagedPaintDevice& Device, QPainter& Painter,
                          const Proposal* Record = nullptr, SheetShare Share = {});

// The printed page number of Block on Sheets, counted after CoverPages as the footers count;
// a block on the cover gives 0 or less.
int printed_page_of_block(const QTextBlock& Block, const PageMap& Sheets, int CoverPages);

// Writes the Contents numbers of Document (laid out as the one column Sheets was built
// from), each heading numbered by printed_page_of_block; returns the cells changed.
int refresh_export_contents_numbers(QTextDocument& Document, const PageMap& Sheets, int CoverPages);

// The same middle-of-the-line rule for a document that Qt paginated itself (its page size
// set, so the layout has pushed every line that would cross a page's lower edge onto the
// next page), sheets PageHeight high: a line belongs to the sheet (counted from 0) that
// holds its middle, and a block to the sheet of its first line. OriginY is the top of the
// line's block in document coordinates (the top of its blockBoundingRect).
int sheet_of_line(const QTextLine& Line, double OriginY, double PageHeight);
// A block that has no laid-out line counts by the top of its box.
int sheet_of_block(const QTextBlock& Block, double PageHeight);
int printed_page_of_block(const QTextBlock& Block, double PageHeight, int CoverPages);
int refresh_export_contents_numbers(QTextDocument& Document, double ContentHeight, int CoverPages);
