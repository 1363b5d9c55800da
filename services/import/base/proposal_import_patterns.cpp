#include "services/import/base/proposal_import_patterns.h"

#include <algorithm>

#include "utils/text_patterns.h"

namespace proposal_import {

const QList<std::pair<QChar, QString>> LIGATURES = {
    {QChar(0xFB00), QStringLiteral("ff")},  {QChar(0xFB01), QStringLiteral("fi")},
    {QChar(0xFB02), QStringLiteral("fl")},  {QChar(0xFB03), QStringLiteral("ffi")},
    {QChar(0xFB04), QStringLiteral("ffl")}, {QChar(0xFB05), QStringLiteral("st")},
    {QChar(0xFB06), QStringLiteral("st")},
};
const QString R_NAMESPACE = QString::fromLatin1(::R_NS);

}  // namespace proposal_import

namespace {

using Options = QRegularExpression::PatternOptions;
constexpr Options CASE_SENSITIVE = QRegularExpression::NoPatternOption;
constexpr Options IGNORE_CASE = QRegularExpression::CaseInsensitiveOption;

}  // namespace

namespace proposal_import {

int running_line_threshold(int PageCount) {
    return std::max(RUNNING_LINE_MIN_PAGES, static_cast<int>(PageCount * RUNNING_LINE_PAGE_SHARE));
}

QString _w(const QString& Tag) {
    return QStringLiteral("{") + W_NS + QStringLiteral("}") + Tag;
}

namespace patterns_detail {

// "$" keeps its usual meaning here (also before a final line feed): the readers rely on it.
#define IMPORT_PATTERN(Name, Pattern, Flags)                                     \
    const QRegularExpression& Name() {                                           \
        static const QRegularExpression Compiled = text_pattern(Pattern, Flags); \
        return Compiled;                                                         \
    }

// An item holds a letter or a figure: a rule of dashes or stars ("— — —", "* * *") is none.
IMPORT_PATTERN(bullet_line, uR"re(^\s*(?:[•·‣▪◦]\s*|[-*–—]\s+)(?=.*[\p{L}\p{N}])(\S.*)$)re", CASE_SENSITIVE)
// "3." or "3)", and the lettered or Roman steps of a nested list: "a)", "iv)".
IMPORT_PATTERN(numbered_line, uR"re(^\s*(\d{1,2}[.)]|[a-z]\)|(?:i{1,3}|iv|vi{0,3}|ix|x)\))(?=\s|[A-Z(])\s*(\S.*)$)re",
               CASE_SENSITIVE)
// "2.1 Context", "2.1. Context" and, as automatic numbering often prints it, "2.1.Context"; a
// figure such as "1.5m" is no number run.
IMPORT_PATTERN(section_number, uR"re(^\s*(\d{1,2}(?:\.\d{1,2})*)(?:\.?\s+|\.(?=[^\d\s]))(\S.*)$)re", CASE_SENSITIVE)
IMPORT_PATTERN(page_number_line, uR"re(^\s*(?:page\s*)?\d{1,4}\s*(?:/|of|\|)?\s*\d{0,4}\s*$)re", IGNORE_CASE)
IMPORT_PATTERN(hyphen_break, uR"re((\p{L})-$)re", CASE_SENSITIVE)
IMPORT_PATTERN(sentence_end, uR"re([.!?:]["'”’)\]]*$)re", CASE_SENSITIVE)
IMPORT_PATTERN(heading_stop, uR"re([.!?]["'”’)\]]*$)re", CASE_SENSITIVE)
IMPORT_PATTERN(marker_only, uR"re(^\s*(?:[•·‣▪◦–—-]|\(?\d{1,2}[.)]|\(?[a-zA-Z][.)])\s*$)re", CASE_SENSITIVE)
IMPORT_PATTERN(docx_heading_style, uR"re(^heading\s*([1-6])$)re", IGNORE_CASE)
IMPORT_PATTERN(digits, uR"re(\d+)re", CASE_SENSITIVE)
IMPORT_PATTERN(spaced_letters, uR"re((?:(?<=\s)|^)((?:[^\W\d_]\s){3,}[^\W\d_])(?=\s|$))re", CASE_SENSITIVE)
IMPORT_PATTERN(stray_letter, uR"re((?:(?<=\s)|^)([bcdfghjlmnpqrtx])(?=\s|$))re", CASE_SENSITIVE)
IMPORT_PATTERN(tag, uR"re(<[^>]+>)re", CASE_SENSITIVE)
IMPORT_PATTERN(page_field, uR"re(\bPAGE\b)re", CASE_SENSITIVE)
// A running line's reference to the page of a bookmark that marks the last page ("tm_last",
// "LastPage") is the total the writer keeps there (Word's own way, and this program's, of a
// total that leaves the cover out). The instruction is compared in capitals.
IMPORT_PATTERN(pages_field, uR"re(\b(?:NUM|SECTION)PAGES\b|\bPAGEREF\s+"?\w*LAST\w*)re", CASE_SENSITIVE)
IMPORT_PATTERN(font_size, uR"re(font-size:([\d.]+)pt)re", CASE_SENSITIVE)

#undef IMPORT_PATTERN

}  // namespace patterns_detail

}  // namespace proposal_import
