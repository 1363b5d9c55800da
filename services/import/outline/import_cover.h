#pragma once

// The text of an imported cover page made this organisation's: every date rewritten to
// today in the format the source used, and each cover line classified and given its new
// text with a marker and a reason for the import report. Pure functions over read-only
// patterns built once; any thread may call them.

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <tuple>
#include <utility>

// ---- Dates in the source's own format --------------------------------------------------

// One line with its dates rewritten.
struct ReplacedDates {
    QString Text{};
    bool Changed = false;   // some date was replaced by a different text
    bool HasRange = false;  // a financial-year range was met (and left as it was)

    bool operator==(const ReplacedDates& Other) const = default;
};

// Today written in the format of the one date SourceText (order, separators, padding,
// ordinal suffix, year length, month word form and case); nothing when SourceText is no
// date of a form it can reproduce, or is a financial-year range. IsDayFirst decides only
// an all-number date whose first two numbers are both 12 or less.
std::optional<QString> format_like(const QString& SourceText, const QDate& Today, bool IsDayFirst = true);

// True when Text, trimmed, is a financial-year range such as "FY 2023-24" or "2023–2024".
bool is_financial_year_range(const QString& Text);

// Every date that DATE_PATTERN finds in Text rewritten through format_like; ranges and
// dates it cannot reproduce stay as they are. Text outside the dates is untouched.
ReplacedDates replace_dates(const QString& Text, const QDate& Today, bool IsDayFirst = true);

// ---- Cover lines -----------------------------------------------------------------------

extern const QString LINE_TITLE;
extern const QString LINE_ORGANISATION;
extern const QString LINE_DONOR;
extern const QString LINE_DATE;
extern const QString LINE_CONTACT;
extern const QString LINE_LABEL;
extern const QString LINE_OTHER;

// The largest share of the page width a logo may take.
inline constexpr double LOGO_MAX_WIDTH_SHARE = 0.35;
// A longer line is no cover line: it stays as source text for review, and no pattern
// looks at it.
inline constexpr qsizetype MAX_COVER_LINE_CHARS = 2000;

// The organisation's facts: field name to display text, in order (the import's fact
// list); an absent name or an empty text means the fact is not held.
using CoverFacts = QList<std::pair<QString, QString>>;

// One source cover line: block index, text, point size.
using CoverTextLine = std::tuple<int, QString, double>;

// One rewritten cover line.
struct CoverLine {
    int BlockIndex = 0;
    QString Kind{};
    QString NewText{};
    QString Marker = QStringLiteral("FILLED");  // "FILLED", "EMPTY" or "REVIEW"
    QString Reason{};

    bool operator==(const CoverLine& Other) const = default;
};

// The kind of one cover line (one of the LINE_ constants). SourceOrgName is the source's
// own organisation name, ForeignNames the other organisation's names and places.
QString classify_cover_line(const QString& Text, bool IsTitle, const QString& SourceOrgName = {},
                            const QStringList& ForeignNames = {});

// One CoverLine per input line, in input order: the largest line (the first of equal
// ones) is the title; names, contact details and dates become this organisation's.
QList<CoverLine> rewrite_cover_lines(const QList<CoverTextLine>& Lines, const CoverFacts& Facts,
                                     const QString& ProposalTitle, const QDate& Today, bool IsDayFirst = true,
                                     const QString& SourceOrgName = {}, const QStringList& ForeignNames = {});

// True for a picture of positive width on the cover or in a running header or footer
// that takes at most LOGO_MAX_WIDTH_SHARE of the page width (a width of 0 counts as 1).
bool is_logo_box(int WidthPx, int PageWidthPx, bool IsOnCoverOrHeader);

namespace import_cover_detail {

// The twelve English month names, January first.
const QStringList& MONTHS_FULL();
// Lower-case month word (full name, three letters, "sept") to month number 1..12.
const QHash<QString, int>& MONTH_INDEX();

// Day with its English ordinal suffix: 1st, 2nd, 3rd, 4th ... 11th ... 21st.
QString _ordinal(int Day);
// Month Index written as the source wrote its month word Like: full or short, with its
// dot, in capitals when Like was.
QString _month_name(int Index, const QString& Like);

// The line's opening caption (up to a colon, or a submitted-to or like phrase) with the
// white space after it, and the rest; an empty caption and Text when there is none.
std::pair<QString, QString> _split_label(const QString& Text);
// The contact line with this organisation's details in place of the source's; nothing
// when no detail of this organisation is left to show.
std::optional<QString> _contact_value(const QString& Text, const CoverFacts& Facts);

}  // namespace import_cover_detail
