#pragma once

// The importers' tuning values, HTML fragments, text patterns, ligature table, standard
// section names and WordprocessingML namespaces. The DOCX importer, the PDF reconstruction
// and the block renderer all read them. Everything here is made once and only read
// afterwards, so any thread may use it without a lock.
//
// The patterns see all of Unicode: \d, \s, \w and \b are Unicode classes, "." never
// matches a line feed and "$" is the end of the text or the place before a final line feed.

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <utility>

#include "models/proposal.h"
#include "services/package/docx_package.h"

namespace proposal_import {

// A text of more words is never taken for a heading.
inline constexpr int HEADING_MAX_WORDS = 14;
// A PDF line is heading-sized at this multiple of the body size or more.
inline constexpr double PDF_HEADING_SIZE_RATIO = 1.12;
// A PDF of fewer pages has no running lines; the repeat threshold is never below it.
inline constexpr int RUNNING_LINE_MIN_PAGES = 2;
// Share of the pages a page-edge line must repeat on to be a running line.
inline constexpr double RUNNING_LINE_PAGE_SHARE = 0.5;
// Share of the page height at the top and bottom where running lines are looked for.
inline constexpr double RUNNING_LINE_EDGE_SHARE = 0.12;
// A PDF line shorter than this share of the median line ends its paragraph.
inline constexpr double SHORT_LINE_RATIO = 0.72;
// Width of a picture whose source gives none.
inline constexpr int DEFAULT_IMAGE_WIDTH_PX = 420;
// The widest a single picture is drawn.
inline constexpr int MAX_IMAGE_WIDTH_PX = 620;
// The widest a row of pictures is drawn; a wider row is scaled down as a whole.
inline constexpr int MAX_IMAGE_ROW_WIDTH_PX = 620;
// Two PDF pictures share a row when they overlap by this share of the shorter height.
inline constexpr double IMAGE_ROW_OVERLAP = 0.35;
// 72 / 2.54 rounded to four places; the rounded value is the one used.
inline constexpr double POINTS_PER_CM = 28.3465;
// A drawn rule this close to a table's edges belongs to its borders.
inline constexpr double RULE_TABLE_SLACK_PT = 14.0;
// A larger vertical gap becomes the next block's space before.
inline constexpr double LARGE_GAP_PT = 30.0;

// The repeat threshold of running lines for a document of PageCount pages.
int running_line_threshold(int PageCount);

inline const QString PAGE_BREAK_STYLE = QStringLiteral("page-break-before:always;");
inline const QString PAGE_BREAK_DIV = QStringLiteral("<div style=\"page-break-before:always;\"></div>");

// A compiled pattern constant. Each pattern is compiled once, on first use, inside its own
// function; use the constant wherever a QRegularExpression is wanted, or through "->".
struct ImportPattern {
    const QRegularExpression& (*Compiled)();

    const QRegularExpression& get() const { return Compiled(); }
    operator const QRegularExpression&() const { return Compiled(); }
    const QRegularExpression* operator->() const { return &Compiled(); }
};

namespace patterns_detail {
const QRegularExpression& bullet_line();
const QRegularExpression& numbered_line();
const QRegularExpression& section_number();
const QRegularExpression& page_number_line();
const QRegularExpression& hyphen_break();
const QRegularExpression& sentence_end();
const QRegularExpression& heading_stop();
const QRegularExpression& marker_only();
const QRegularExpression& docx_heading_style();
const QRegularExpression& digits();
const QRegularExpression& spaced_letters();
const QRegularExpression& stray_letter();
const QRegularExpression& tag();
const QRegularExpression& page_field();
const QRegularExpression& pages_field();
const QRegularExpression& font_size();
}  // namespace patterns_detail

// A typed bullet line; group 1 is the item text.
inline constexpr ImportPattern BULLET_LINE_PATTERN{&patterns_detail::bullet_line};
// A typed number of one or two digits; group 2 is the item text.
inline constexpr ImportPattern NUMBERED_LINE_PATTERN{&patterns_detail::numbered_line};
// A writer's section number before a heading (group 1), then the heading (group 2).
inline constexpr ImportPattern SECTION_NUMBER_PATTERN{&patterns_detail::section_number};
// A line that is only a page number ("Page 3", "3 of 12", "3/12"); ignores case.
inline constexpr ImportPattern PAGE_NUMBER_LINE_PATTERN{&patterns_detail::page_number_line};
// A line ending in a word character and a hyphen.
inline constexpr ImportPattern HYPHEN_BREAK_PATTERN{&patterns_detail::hyphen_break};
// Text ending in . ! ? or :, with closing quotes or brackets after it.
inline constexpr ImportPattern SENTENCE_END_PATTERN{&patterns_detail::sentence_end};
// The same ending without the colon.
inline constexpr ImportPattern HEADING_STOP_PATTERN{&patterns_detail::heading_stop};
// A line that is only a list marker.
inline constexpr ImportPattern MARKER_ONLY_PATTERN{&patterns_detail::marker_only};
// The style names "Heading 1" to "Heading 6"; group 1 is the level; ignores case.
inline constexpr ImportPattern DOCX_HEADING_STYLE_PATTERN{&patterns_detail::docx_heading_style};
// A run of digits.
inline constexpr ImportPattern DIGITS_PATTERN{&patterns_detail::digits};
// A letter-spaced word of four letters or more (group 1).
inline constexpr ImportPattern SPACED_LETTERS_PATTERN{&patterns_detail::spaced_letters};
// A lone lowercase ASCII letter that is no word of a language written in Latin letters.
inline constexpr ImportPattern STRAY_LETTER_PATTERN{&patterns_detail::stray_letter};
// One HTML tag.
inline constexpr ImportPattern TAG_PATTERN{&patterns_detail::tag};
// Word's PAGE field, and its NUMPAGES and SECTIONPAGES totals, in field instructions.
inline constexpr ImportPattern PAGE_FIELD_PATTERN{&patterns_detail::page_field};
inline constexpr ImportPattern PAGES_FIELD_PATTERN{&patterns_detail::pages_field};
// The point size in an inline style (group 1).
inline constexpr ImportPattern FONT_SIZE_PATTERN{&patterns_detail::font_size};

// Typographic ligatures and their letters, in the order they are replaced.
extern const QList<std::pair<QChar, QString>> LIGATURES;

// The names of the standard sections, and of their sub-sections, in canonical order.
inline const QStringList STANDARD_SECTION_NAMES = [] {
    QStringList Names;
    for (const SectionDefinition& Section : STANDARD_SECTIONS) {
        Names.append(Section.Name);
    }
    return Names;
}();
inline const QStringList STANDARD_SUBSECTION_NAMES = [] {
    QStringList Names;
    for (const SectionDefinition& Section : STANDARD_SECTIONS) {
        Names.append(Section.SubSections);
    }
    return Names;
}();

// WordprocessingML main and Office Open XML relationships namespaces.
inline const QString W_NAMESPACE = QString::fromLatin1(::W_NS);
extern const QString R_NAMESPACE;
inline const QString W_NS = W_NAMESPACE;

// The namespace-qualified name of a WordprocessingML tag: "{" namespace "}" tag.
QString _w(const QString& Tag);

}  // namespace proposal_import
