#pragma once

#include <QString>
#include <optional>
#include <tuple>
#include <utility>

class QTextDocument;

// The most words a cover page may hold.
inline constexpr int COVER_MAX_WORDS = 160;

// 1 when the document opens with a cover page: a first page closed by a hard page break
// between top-level items, holding 1 to COVER_MAX_WORDS words, with text after it; else 0.
// Reads structure only (no layout), so every caller gets the same answer.
int cover_page_count(const QTextDocument& Document);

// The position of the block that opens page 2 when there is a cover, else 0. Every block
// before it belongs to the cover.
int cover_end_position(const QTextDocument& Document);

// ---------------------------------------------------------------------------------------
// Page numbers and running header and footer texts, shared by the page view and the exports.

struct Proposal;

// Layout and unit constants shared by the page view, the preview and the exports.
inline constexpr double LAYOUT_DPI = 96.0;
inline constexpr double POINTS_PER_INCH = 72.0;
inline constexpr double PT_TO_LAYOUT_PX = LAYOUT_DPI / POINTS_PER_INCH;
inline constexpr double CM_PER_INCH = 2.54;
// Size of body text on the printed page and in the page view.
inline constexpr double BODY_POINT_SIZE = 12.0;
// A strip has its full height whenever it exists, whatever text it carries.
inline constexpr double HEADER_HEIGHT_PT = 28.0;
inline constexpr double FOOTER_HEIGHT_PT = 26.0;

// (header, footer) strip heights in points, 0.0 for a strip that does not exist: the
// header exists when its stored text is not blank; the footer when its text is not blank
// or, with a blank text, when page numbers are shown.
std::pair<double, double> header_footer_heights_pt(const Proposal& Record);
// What both strips take out of every sheet's content height, in centimetres.
double header_footer_height_cm(const Proposal& Record);
// The header strip alone, in centimetres: the part of the reserve at the sheet's top.
double header_height_cm(const Proposal& Record);

// The point size of header and footer text on a printed page.
inline constexpr double HEADER_FOOTER_POINT_SIZE = 8.5;
// The footer's page-number text; "{page}" and "{pages}" are filled with decimal numbers.
inline const QString PAGE_NUMBER_TEMPLATE = QStringLiteral("Page {page} of {pages}");

// The number printed on sheet PageIndex (0-based) of PageCount sheets: nothing on the
// cover, else (PageIndex + 1 - CoverPages, max(PageCount - CoverPages, 1)).
std::optional<std::pair<int, int>> page_number_label(int PageIndex, int PageCount, int CoverPages);

// Template with "{title}", "{donor}", "{date}" (e.g. "05 March 2026", English month
// names), "{page}" and "{pages}" replaced in that order by plain substring replacement,
// then trimmed. Any other text in braces stays as typed. A missing proposal gives empty
// title and donor.
QString resolve_header_footer_text(const QString& Template, const Proposal* Record, int PageNumber, int PageCount);

// The (left, right) header texts of one page; two empty texts without a proposal.
std::pair<QString, QString> header_strip_text(const Proposal* Record, int PageNumber, int PageCount);

// The (left, centre, right) footer texts of one page. Without footer text the page number
// (when shown) sits alone in the centre; otherwise the footer's left part is on the left
// and the right slot holds the page number when shown, else the footer's own right part.
std::tuple<QString, QString, QString> footer_strip_text(const Proposal* Record, int PageNumber, int PageCount);

// A text without a tab is all left part (untrimmed). Otherwise left is what stands before
// the first tab, trimmed; right the rest with further tabs as spaces, trimmed.
std::pair<QString, QString> _split_strip_text(const QString& Text);
