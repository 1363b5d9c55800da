/*
 * Sorts the lines of an imported cover into kinds and rewrites each one with the facts of the
 * current proposal. rewrite_cover_lines drives the work: it first rules out prose, takes the
 * largest line as the title, asks classify_cover_line for the kind of each line, and then builds
 * the new text with replace_dates, _contact_value or _split_label. The date helpers keep the way
 * the source wrote its date and change only the day, month and year. A line whose fact is missing
 * is marked EMPTY, and one that needs a human eye is marked REVIEW. The patterns and month tables
 * are built on first use and only read afterwards.
 */
#include "services/import/outline/import_cover.h"

#include <QLocale>
#include <algorithm>

#include "services/import/base/imported_text.h"
#include "services/import/base/proposal_import_patterns.h"
#include "services/import/base/word_count.h"
#include "services/import/outline/import_outline.h"
#include "utils/text_patterns.h"
#include "utils/text_utils.h"

const QString LINE_TITLE = QStringLiteral("title");
const QString LINE_ORGANISATION = QStringLiteral("organisation");
const QString LINE_DONOR = QStringLiteral("donor");
const QString LINE_DATE = QStringLiteral("date");
const QString LINE_CONTACT = QStringLiteral("contact");
const QString LINE_LABEL = QStringLiteral("label");
const QString LINE_OTHER = QStringLiteral("other");

using namespace import_cover_detail;

namespace {

// Every pattern here is compiled once, with Unicode \d, \s, \w and word boundaries; "$"
// means the end of the text.
QRegularExpression pattern(QStringView Text, bool IgnoreCase = false) {
    return text_pattern(Text,
                        IgnoreCase ? QRegularExpression::CaseInsensitiveOption : QRegularExpression::NoPatternOption,
                        DollarAnchor::EndOfText);
}

// ---- Date forms, each matched against a whole trimmed text ----

const QRegularExpression& NUMERIC_DATE() {
    // The back reference demands the same separator twice: "05/06/2023" matches, "05/06-2023" does
    // not.
    static const QRegularExpression Pattern = pattern(u"^(\\d{1,2})([/.-])(\\d{1,2})\\2(\\d{2,4})$");
    return Pattern;
}

const QRegularExpression& ISO_DATE() {
    static const QRegularExpression Pattern = pattern(u"^(\\d{4})-(\\d{2})-(\\d{2})$");
    return Pattern;
}

const QRegularExpression& DAY_MONTH_YEAR() {
    // The spaces and the comma have groups of their own so that format_like can put them back as
    // written. The month group takes any three to nine letters, so a match is a date only once
    // is_month_word has accepted that group.
    static const QRegularExpression Pattern =
        pattern(u"^(\\d{1,2})(st|nd|rd|th)?(\\s+)([A-Za-z]{3,9}\\.?)(,?)(\\s+)(\\d{4})$", true);
    return Pattern;
}

const QRegularExpression& MONTH_DAY_YEAR() {
    // The comma after the day is required here, unlike in the day-first form.
    static const QRegularExpression Pattern =
        pattern(u"^([A-Za-z]{3,9}\\.?)(\\s+)(\\d{1,2})(st|nd|rd|th)?(,)(\\s+)(\\d{4})$", true);
    return Pattern;
}

const QRegularExpression& MONTH_YEAR() {
    static const QRegularExpression Pattern = pattern(u"^([A-Za-z]{3,9}\\.?)(,?)(\\s+)(\\d{4})$", true);
    return Pattern;
}

const QRegularExpression& YEAR() {
    static const QRegularExpression Pattern = pattern(u"^(?:19|20)\\d{2}$");
    return Pattern;
}

const QRegularExpression& FY_RANGE() {
    static const QRegularExpression Pattern =
        pattern(u"^(?:FY\\s*)?(?:19|20)\\d{2}\\s*[-\u2013/]\\s*(?:19|20)?\\d{2}$", true);
    return Pattern;
}

// ---- Cover line patterns ----

const QRegularExpression& EMAIL() {
    static const QRegularExpression Pattern = pattern(u"[\\w.+-]+@[\\w-]+\\.[\\w.-]+");
    return Pattern;
}

const QRegularExpression& PHONE() {
    // Needs nine characters from first to last digit, but spaces, brackets and hyphens count among
    // them: "12 (3) 45" matches with five digits. That is why classify_cover_line counts the
    // digits as well.
    static const QRegularExpression Pattern = pattern(u"(?:\\+?\\d[\\d\\s()-]{7,}\\d)");
    return Pattern;
}

const QRegularExpression& URL() {
    static const QRegularExpression Pattern =
        pattern(u"\\b(?:https?://|www\\.)\\S+|\\b[\\w-]+\\.(?:org|com|in|net|ngo)(?:\\.[a-z]{2})?\\b", true);
    return Pattern;
}

const QRegularExpression& PIN() {
    // Six digits, with or without a space in the middle. The number alone is weak evidence, so
    // classify_cover_line also wants a comma in the line.
    static const QRegularExpression Pattern = pattern(u"\\b\\d{3}\\s?\\d{3}\\b");
    return Pattern;
}

const QRegularExpression& REG() {
    static const QRegularExpression Pattern =
        pattern(u"\\b(?:reg(?:istration)?\\.?\\s*(?:no|number)\\.?|darpan|pan|12a|80g|csr-1|fcra)\\b", true);
    return Pattern;
}

const QRegularExpression& ADDRESS_LABEL() {
    static const QRegularExpression Pattern =
        pattern(u"\\b(?:address|office|regd|registered|head\\s*quarters?|hq|location)\\b", true);
    return Pattern;
}

const QRegularExpression& SUBMITTED_BY() {
    // The bare words "by" and "from" count only at the end of the line, where the name is expected
    // on the next one; the longer phrases and "applicant" count anywhere. So "Submitted by the
    // Trust" matches and "Funded by the state" does not.
    static const QRegularExpression Pattern = pattern(
        u"\\b(?:submitted\\s+by|prepared\\s+by|presented\\s+by|by|applicant|from)\\s*[:\\-]?\\s*$"
        u"|\\b(?:submitted\\s+by|prepared\\s+by|presented\\s+by|applicant)\\b",
        true);
    return Pattern;
}

const QRegularExpression& SUBMITTED_TO() {
    // The single word "for" matches anywhere, so callers must first take names out of the text or
    // look only at what stands before the name.
    static const QRegularExpression Pattern =
        pattern(u"\\b(?:submitted\\s+to|prepared\\s+for|presented\\s+to|proposal\\s+to|addressed\\s+to|for)\\b", true);
    return Pattern;
}

const QRegularExpression& DATE_LINE() {
    static const QRegularExpression Pattern = pattern(u"^(?:date|dated)\\s*[:\\-]?\\s*.+$", true);
    return Pattern;
}

const QRegularExpression& PROPOSAL_BY() {
    static const QRegularExpression Pattern =
        pattern(u"^(?:a\\s+)?(?:project\\s+)?proposal\\s+(?:by|from)\\s+\\S", true);
    return Pattern;
}

// DATE_PATTERN matching a whole text: any of its alternatives may cover it all.
const QRegularExpression& WHOLE_DATE() {
    static const QRegularExpression Pattern(QRegularExpression::anchoredPattern(DATE_PATTERN().pattern()),
                                            DATE_PATTERN().patternOptions());
    return Pattern;
}

const QRegularExpression& COLON_LABEL() {
    // The lazy first group stops at the first colon that leaves some text after it, and takes the
    // spaces behind the colon along: "Contact: Room 4" gives "Contact: " and "Room 4".
    static const QRegularExpression Pattern = pattern(u"^(.{1,40}?[:\uFF1A]\\s*)(.+)$");
    return Pattern;
}

const QRegularExpression& PHRASE_LABEL() {
    static const QRegularExpression Pattern =
        pattern(u"^(.{0,40}?\\b(?:submitted|prepared|presented|addressed|proposal)\\s+(?:to|by|for)\\s+)(.+)$", true);
    return Pattern;
}

const QRegularExpression& EMAIL_MARK() {
    // Matches the placeholder that _contact_value puts in for an e-mail address: its running
    // number between two NUL characters.
    static const QRegularExpression Pattern = pattern(u"\\x{0}\\d+\\x{0}");
    return Pattern;
}

const QRegularExpression& SEPARATOR_RUN() {
    // Needs at least two separators in a row and captures the first, the one that is kept.
    static const QRegularExpression Pattern = pattern(u"\\s*([,|/\u00B7\u2022])\\s*(?:[,|/\u00B7\u2022]\\s*)+");
    return Pattern;
}

const QRegularExpression& SPACE_RUN() {
    static const QRegularExpression Pattern = pattern(u"\\s{2,}");
    return Pattern;
}

const QRegularExpression& SPACE_BEFORE_COMMA() {
    static const QRegularExpression Pattern = pattern(u"\\s+,");
    return Pattern;
}

const QRegularExpression& WORD_OR_MARK() {
    static const QRegularExpression Pattern = pattern(u"[\\w@+]");
    return Pattern;
}

// Entries are lower case and carry no colon, because classify_cover_line brings a line to that
// form before the lookup.
const QStringList KNOWN_LABELS = {
    QStringLiteral("submitted to"),
    QStringLiteral("submitted by"),
    QStringLiteral("prepared by"),
    QStringLiteral("prepared for"),
    QStringLiteral("date"),
    QStringLiteral("proposal for"),
    QStringLiteral("project title"),
    QStringLiteral("presented to"),
    QStringLiteral("presented by"),
    QStringLiteral("applicant"),
    QStringLiteral("contact"),
    QStringLiteral("address"),
    QStringLiteral("donor"),
    QStringLiteral("funding agency"),
    QStringLiteral("duration"),
    QStringLiteral("location"),
    QStringLiteral("amount requested"),
    QStringLiteral("budget"),
};

const QString REASON_OTHER = QStringLiteral("Cover text from the source \u2014 replace or delete");

// Gives the first fact of that name. A missing fact and an empty one look the same to callers, and
// both count as not filled in.
QString fact_text(const CoverFacts& Facts, const QString& Name) {
    const auto Found =
        std::find_if(Facts.cbegin(), Facts.cend(), [&Name](const auto& Fact) { return Fact.first == Name; });
    return Found == Facts.cend() ? QString() : Found->second;
}

bool found(const QRegularExpression& Expression, const QString& Text) {
    return Expression.match(Text).hasMatch();
}

// A citation in a sentence: "(Smith et al., 2013)", "(prefix Seo, 2019, pp. 10-20)",
// "(Koh & Abbas, 2015; Lee et al., 2011)".
const QRegularExpression& CITATION() {
    // Looks for a capitalised name, a comma and a year inside one pair of brackets; the text
    // before the name may hold no bracket of its own.
    static const QRegularExpression Pattern = pattern(
        u"\\([^()]*?\\p{Lu}[\\p{L}'\u2019-]+(?:\\s+et\\s+al\\.?|\\s+(?:&|and)\\s+\\p{Lu}[\\p{L}'\u2019-]+)?,"
        u"\\s*(?:19|20)\\d{2}[a-z]?\\b");
    return Pattern;
}

// A line of prose: a sentence of eight words or more, or one that cites its sources. A
// cover's lines are short and end no such sentence.
bool reads_as_prose(const QString& Text) {
    static constexpr qsizetype SENTENCE_WORDS = 8;
    QString Stripped = trim_unicode(Text);
    // Closing quotes and brackets come off first, so that a sentence ending in a stop and a quote
    // mark still shows its stop.
    while (!Stripped.isEmpty() && QStringView(u"\"'\u201D\u2019)]").contains(Stripped.back())) {
        Stripped.chop(1);
    }
    const bool IsSentence = !Stripped.isEmpty() && QStringView(u".!?").contains(Stripped.back()) &&
                            whitespace_word_count(Stripped) >= SENTENCE_WORDS;
    // Lines longer than a cover line are judged by the sentence test alone; the citation search is
    // not run on them.
    return IsSentence || (Text.size() <= MAX_COVER_LINE_CHARS && found(CITATION(), Text));
}

qsizetype digit_count(const QString& Text) {
    return std::count_if(Text.cbegin(), Text.cend(), [](QChar Character) { return Character.isDigit(); });
}

// Fills with zeros on the left: 5 at width 2 gives "05". Width 0 adds nothing, which numeric_like
// uses for dates without leading zeros.
QString padded(int Number, int Width) {
    return QStringLiteral("%1").arg(Number, Width, 10, QLatin1Char('0'));
}

// Drops the dots around the word and ignores case, so "Sept." is looked up as "sept".
bool is_month_word(const QString& Word) {
    return MONTH_INDEX().contains(trim_characters(Word, QStringLiteral(".")).toLower());
}

// Today's day as the source wrote its day: with today's ordinal suffix when it had one.
QString day_like(const QString& Suffix, const QDate& Today) {
    return Suffix.isEmpty() ? QString::number(Today.day()) : _ordinal(Today.day());
}

std::optional<QString> numeric_like(const QRegularExpressionMatch& Match, const QDate& Today, bool IsDayFirst) {
    const QString First = Match.captured(1);
    const QString Second = Match.captured(3);
    bool IsDayFirstHere = IsDayFirst;
    // A part above 12 can only be the day and overrules the caller's order: "25/03/2023" is day
    // first, "03/25/2023" month first. "05/06/2023" leaves it open, so IsDayFirst decides.
    if (First.toInt() > 12) {
        IsDayFirstHere = true;
    } else if (Second.toInt() > 12) {
        IsDayFirstHere = false;
    }
    // One two-digit part is enough to pad both of today's parts. On 7 March 2025 with the day
    // first, "5/12/23" becomes "07/03/25" and "5/6/2023" becomes "7/3/2025".
    const int Width = First.size() == 2 || Second.size() == 2 ? 2 : 0;
    const QString Year = Match.captured(4).size() == 4 ? QString::number(Today.year()) : padded(Today.year() % 100, 2);
    const QString Day = padded(Today.day(), Width);
    const QString Month = padded(Today.month(), Width);
    const QString Separator = Match.captured(2);
    return (IsDayFirstHere ? Day : Month) + Separator + (IsDayFirstHere ? Month : Day) + Separator + Year;
}

}  // namespace

namespace import_cover_detail {

const QStringList& MONTHS_FULL() {
    // The C locale gives English names whatever the user's own locale is, which the English date
    // patterns rely on.
    static const QStringList Names = [] {
        QStringList List;
        for (int Month = 1; Month <= 12; ++Month) {
            List.append(QLocale::c().monthName(Month, QLocale::LongFormat));
        }
        return List;
    }();
    return Names;
}

const QHash<QString, int>& MONTH_INDEX() {
    // Keys are lower case: the full names, their first three letters, and "sept". "may" is
    // inserted twice with the same number, so the order of the loops does not matter.
    static const QHash<QString, int> Index = [] {
        QHash<QString, int> Map;
        for (int Month = 1; Month <= 12; ++Month) {
            Map.insert(MONTHS_FULL().at(Month - 1).toLower(), Month);
        }
        for (int Month = 1; Month <= 12; ++Month) {
            Map.insert(MONTHS_FULL().at(Month - 1).left(3).toLower(), Month);
        }
        Map.insert(QStringLiteral("sept"), 9);
        return Map;
    }();
    return Index;
}

QString _ordinal(int Day) {
    const int Tens = Day % 100;
    QString Suffix = QStringLiteral("th");
    // The teens keep "th": 12 gives "12th", although 2 gives "2nd" and 22 gives "22nd".
    if (Tens < 10 || Tens > 20) {
        switch (Day % 10) {
            case 1:
                Suffix = QStringLiteral("st");
                break;
            case 2:
                Suffix = QStringLiteral("nd");
                break;
            case 3:
                Suffix = QStringLiteral("rd");
                break;
            default:
                break;
        }
    }
    return QString::number(Day) + Suffix;
}

// Writes month Index in the manner of Like, the month word of the source: full or short, with or
// without a dot, in capitals or not. For October, "MAR." is bare "MAR", three letters and so
// short; "Oct" gets its dot back and then its capitals, giving "OCT.". A source word in small
// letters still gives a capitalised name.
QString _month_name(int Index, const QString& Like) {
    QString Bare = Like;
    while (Bare.endsWith(QLatin1Char('.'))) {
        Bare.chop(1);
    }
    // The clamp keeps the list access in range for an Index outside 1 to 12.
    const QString Name = MONTHS_FULL().at(std::clamp(Index, 1, 12) - 1);
    const QString Lower = Bare.toLower();
    // May, June and July are full names too: they give today's full name, without a dot.
    const bool IsFull = Bare.size() >= 5 || Lower == QLatin1String("may") || Lower == QLatin1String("june") ||
                        Lower == QLatin1String("july");
    QString Value;
    if (IsFull) {
        Value = Name;
    } else {
        // The four-letter form is used only when today is in September too; in March, "Sept"
        // becomes "Mar".
        Value = Index == 9 && Lower == QLatin1String("sept") ? QStringLiteral("Sept") : Name.left(3);
        if (Like.endsWith(QLatin1Char('.'))) {
            Value += QLatin1Char('.');
        }
    }
    // The comparison with the lower-case form makes sure there is a letter with case at all; a
    // text without one equals its own upper case.
    const bool IsCapitals = !Bare.isEmpty() && Bare == Bare.toUpper() && Bare != Bare.toLower();
    return IsCapitals ? Value.toUpper() : Value;
}

// Splits a line into its label and its value. The label keeps its colon and trailing spaces, so
// the two parts always add up to Text and a caller can put a new value straight after the label.
// The colon form is tried first: "Submitted to: the Ministry" splits after the colon, while
// "Submitted to the Ministry" splits after "to ". Without a label the first part is empty and the
// second is the whole text.
std::pair<QString, QString> _split_label(const QString& Text) {
    for (const QRegularExpression* Expression : {&COLON_LABEL(), &PHRASE_LABEL()}) {
        const QRegularExpressionMatch Match = Expression->match(Text);
        if (Match.hasMatch()) {
            return {Match.captured(1), Match.captured(2)};
        }
    }
    return {QString(), Text};
}

std::optional<QString> _contact_value(const QString& Text, const CoverFacts& Facts) {
    const auto [Label, Value] = _split_label(Text);
    const bool HasDetail = found(EMAIL(), Value) || found(PHONE(), Value) || found(URL(), Value);
    // The whole Text is searched here, not just Value, because the word that gives a registration
    // line away often stands in the label.
    if (!HasDetail && found(REG(), Text)) {
        QString Number = fact_text(Facts, QStringLiteral("RegistrationNumber"));
        if (Number.isEmpty()) {
            Number = fact_text(Facts, QStringLiteral("DarpanId"));
        }
        if (Number.isEmpty()) {
            return std::nullopt;
        }
        return (Label.isEmpty() ? QStringLiteral("Reg. No. ") : Label) + Number;
    }
    // A comma is enough to read the value as an address at this point, since lines with other
    // details have been ruled out above.
    if (!HasDetail && (found(PIN(), Value) || Value.contains(QLatin1Char(',')) || found(ADDRESS_LABEL(), Label))) {
        const QString Address = fact_text(Facts, QStringLiteral("Address"));
        return Address.isEmpty() ? std::nullopt : std::optional<QString>(Label + Address);
    }
    // The source's own NUL characters go first, so that only the masks below carry them.
    QString Swapped = Value;
    Swapped.remove(QChar(0));
    QStringList Emails;
    // E-mails are masked before the website step, because the part after the "@" also matches the
    // URL pattern and would be replaced by the website. The mask holds NUL characters, which the
    // phone pattern does not accept, so it gets through both steps untouched.
    Swapped = replace_each_match(Swapped, EMAIL(), [&Emails](const QRegularExpressionMatch& Match) {
        Emails.append(Match.captured(0));
        return QChar(0) + QString::number(Emails.size() - 1) + QChar(0);
    });
    // Makes a replacer that puts in the named fact for each match. An empty fact deletes the old
    // detail, so the source's own contact data does not stay behind; the steps below tidy the gap.
    const auto Fact = [&Facts](const QString& Name) {
        return [Value = fact_text(Facts, Name)](const QRegularExpressionMatch&) { return Value; };
    };
    Swapped = replace_each_match(Swapped, URL(), Fact(QStringLiteral("Website")));
    Swapped = replace_each_match(Swapped, PHONE(), Fact(QStringLiteral("Phone")));
    // Comes after the website step, or the domain of the new e-mail address would be taken for a
    // website.
    Swapped = replace_each_match(Swapped, EMAIL_MARK(), Fact(QStringLiteral("Email")));

    // Closes the gap a deleted detail leaves: "mail |  | web" becomes "mail | web".
    Swapped = replace_each_match(Swapped, SEPARATOR_RUN(), [](const QRegularExpressionMatch& Match) {
        return QLatin1Char(' ') + Match.captured(1) + QLatin1Char(' ');
    });
    Swapped =
        replace_each_match(Swapped, SPACE_RUN(), [](const QRegularExpressionMatch&) { return QStringLiteral(" "); });
    // Removes separators left at either end when the first or last detail was deleted.
    Swapped = trim_characters(Swapped, QStringLiteral(" ,|/\u00B7\u2022-"));
    // The run step sets spaces on both sides of a comma too, so "a, , b" is "a , b" by now and
    // becomes "a, b" here.
    Swapped = replace_each_match(Swapped, SPACE_BEFORE_COMMA(),
                                 [](const QRegularExpressionMatch&) { return QStringLiteral(","); });
    // With no letter, digit, "@" or plus sign left, no fact has filled the line.
    if (!found(WORD_OR_MARK(), Swapped)) {
        return std::nullopt;
    }
    return Label + Swapped;
}

}  // namespace import_cover_detail

namespace {

// Whether Text writes a year (four digits from 1900) later than Today's.
bool names_later_year(const QString& Text, const QDate& Today) {
    // The look-around on both sides keeps four digits inside a longer number from counting as a
    // year.
    static const QRegularExpression Years = pattern(u"(?<!\\d)(?:19|20)\\d{2}(?!\\d)");
    for (const QRegularExpressionMatch& Year : Years.globalMatch(Text)) {
        if (Year.captured(0).toInt() > Today.year()) {
            return true;
        }
    }
    return false;
}

}  // namespace

// ---- Dates -----------------------------------------------------------------------------

bool is_financial_year_range(const QString& Text) {
    return found(FY_RANGE(), trim_unicode(Text));
}

// Returns today's date in the form of SourceText, or nothing when the text is empty, a year range
// or in no known form. The whole trimmed text must be the date; replace_dates is the one that
// finds dates inside a longer line. On 14 October 2025, "3 Mar. 2023" gives "14 Oct. 2025", "March
// 2023" gives "October 2025" and "2023" gives "2025".
std::optional<QString> format_like(const QString& SourceText, const QDate& Today, bool IsDayFirst) {
    const QString Text = trim_unicode(SourceText);
    if (Text.isEmpty() || is_financial_year_range(Text)) {
        return std::nullopt;
    }
    const QString Year = QString::number(Today.year());
    if (const QRegularExpressionMatch Match = NUMERIC_DATE().match(Text); Match.hasMatch()) {
        return numeric_like(Match, Today, IsDayFirst);
    }
    if (found(ISO_DATE(), Text)) {
        return Today.toString(Qt::ISODate);
    }
    // When the word is no month, as in "12 Items 2023", the text falls through to the later forms
    // and ends without a result.
    if (const QRegularExpressionMatch Match = DAY_MONTH_YEAR().match(Text);
        Match.hasMatch() && is_month_word(Match.captured(4))) {
        const QString Suffix = Match.captured(2);
        // A leading zero in the source asks for two digits: on the 7th, "03 March 2023" gets "07".
        // With an ordinal suffix the day is written as "7th" instead.
        const QString Day = Suffix.isEmpty() && Match.captured(1).startsWith(QLatin1Char('0'))
                                ? padded(Today.day(), 2)
                                : day_like(Suffix, Today);
        return Day + Match.captured(3) + _month_name(Today.month(), Match.captured(4)) + Match.captured(5) +
               Match.captured(6) + Year;
    }
    if (const QRegularExpressionMatch Match = MONTH_DAY_YEAR().match(Text);
        Match.hasMatch() && is_month_word(Match.captured(1))) {
        return _month_name(Today.month(), Match.captured(1)) + Match.captured(2) + day_like(Match.captured(4), Today) +
               Match.captured(5) + Match.captured(6) + Year;
    }
    if (const QRegularExpressionMatch Match = MONTH_YEAR().match(Text);
        Match.hasMatch() && is_month_word(Match.captured(1))) {
        return _month_name(Today.month(), Match.captured(1)) + Match.captured(2) + Match.captured(3) + Year;
    }
    if (found(YEAR(), Text)) {
        return Year;
    }
    return std::nullopt;
}

// Replaces each date found in Text and leaves all other text alone. Year ranges stay as written
// but set HasRange, which lets the caller ask for a check. Changed is set only when a new date
// differs from the old one, so a line that already shows today's date counts as unchanged.
ReplacedDates replace_dates(const QString& Text, const QDate& Today, bool IsDayFirst) {
    ReplacedDates Result;
    Result.Text = replace_each_match(Text, DATE_PATTERN(), [&](const QRegularExpressionMatch& Match) {
        const QString Value = Match.captured(0);
        if (is_financial_year_range(Value)) {
            Result.HasRange = true;
            return Value;
        }
        const std::optional<QString> New = format_like(Value, Today, IsDayFirst);
        // A date of a year after today's (a round that is still to come) is never moved back.
        if (!New || names_later_year(Value, Today)) {
            return Value;
        }
        Result.Changed = Result.Changed || *New != Value;
        return *New;
    });
    return Result;
}

// ---- Cover lines -----------------------------------------------------------------------

QString classify_cover_line(const QString& Text, bool IsTitle, const QString& SourceOrgName,
                            const QStringList& ForeignNames) {
    // The checks below run from the surest to the weakest and the first that fits decides, so
    // their order is part of the result. Moving one can change the kind of lines that fit several.
    const QString Stripped = trim_unicode(Text);
    if (Stripped.isEmpty()) {
        return LINE_OTHER;
    }
    // Stands before the length check, so that a very long title is still the title.
    if (IsTitle) {
        return LINE_TITLE;
    }
    if (Stripped.size() > MAX_COVER_LINE_CHARS) {
        return LINE_OTHER;
    }
    QString Lowered = Stripped.toLower();
    while (Lowered.endsWith(QLatin1Char(':'))) {
        Lowered.chop(1);
    }
    Lowered = trim_unicode(Lowered);
    const qsizetype Words = whitespace_word_count(Stripped);
    // A short line that ends in a colon is a label even when its words are unknown: "Name of the
    // organisation:" has four words and counts.
    if (KNOWN_LABELS.contains(Lowered) || (Stripped.endsWith(QLatin1Char(':')) && Words <= 4)) {
        return LINE_LABEL;
    }
    // Dates go before contacts because "05-06-2023" has eight digits and would also pass as a
    // phone number. A line that starts with "Date" must hold a real date, so "Date: to be
    // confirmed" is not taken here.
    if (found(WHOLE_DATE(), Stripped) || (found(DATE_LINE(), Stripped) && found(DATE_PATTERN(), Stripped))) {
        return LINE_DATE;
    }
    if (found(EMAIL(), Stripped) || found(URL(), Stripped) || found(REG(), Stripped) ||
        (found(PHONE(), Stripped) && digit_count(Stripped) >= 8)) {
        return LINE_CONTACT;
    }
    const QString Label = _split_label(Stripped).first;
    // The address word must stand in the label; "office" somewhere in a sentence is not enough.
    if ((!Label.isEmpty() && found(ADDRESS_LABEL(), Label)) ||
        (found(PIN(), Stripped) && Stripped.contains(QLatin1Char(',')))) {
        return LINE_CONTACT;
    }
    const bool IsBy = found(SUBMITTED_BY(), Stripped);
    if (!SourceOrgName.isEmpty()) {
        const QRegularExpressionMatch At = proposal_import::name_mention_pattern(SourceOrgName).match(Stripped);
        if (At.hasMatch()) {
            // Only the words before the name are searched for a donor cue, so a "for" inside the
            // name or after it has no effect. A line that also says who submitted it stays with
            // the organisation.
            return found(SUBMITTED_TO(), Stripped.left(At.capturedStart())) && !IsBy ? LINE_DONOR : LINE_ORGANISATION;
        }
    }
    // One common word ("Summary", "Evaluation", "Water") is no one's name, and a name is found
    // only as it is written; the "for" inside a name ("Water for People") is no donor's cue.
    QString Unnamed = Stripped;
    bool IsNamed = false;
    for (const QString& Name : ForeignNames) {
        if (!trim_unicode(Name).isEmpty() && !is_common_lone_word(Name)) {
            IsNamed = IsNamed || proposal_import::mentions_name(Stripped, Name);
            // The space put in for the name keeps the words on both sides apart, so they cannot
            // run together into a false cue or hide a real one.
            Unnamed.replace(proposal_import::name_mention_pattern(Name), QStringLiteral(" "));
        }
    }
    // The "by" cue wins over the "for" cue: "Prepared by A for B" names the organisation, not the
    // donor.
    if (found(SUBMITTED_TO(), Unnamed) && !IsBy) {
        return LINE_DONOR;
    }
    if (IsBy || found(PROPOSAL_BY(), Stripped)) {
        return LINE_ORGANISATION;
    }
    if (IsNamed) {
        // A name in a line of more than eight words is only a mention; the line stays LINE_OTHER.
        return Words <= 8 ? LINE_ORGANISATION : LINE_OTHER;
    }
    return LINE_OTHER;
}

// Gives one CoverLine for each input line, in the same order and tied to its source block by
// BlockIndex. An empty input gives an empty result.
QList<CoverLine> rewrite_cover_lines(const QList<CoverTextLine>& Lines, const CoverFacts& Facts,
                                     const QString& ProposalTitle, const QDate& Today, bool IsDayFirst,
                                     const QString& SourceOrgName, const QStringList& ForeignNames) {
    QList<CoverLine> Result;
    if (Lines.isEmpty()) {
        return Result;
    }
    // What stands before the first heading is no cover when it holds prose (a paper's opening
    // sentences with their citations): it keeps the source's words, its years and names.
    if (std::any_of(Lines.cbegin(), Lines.cend(),
                    [](const CoverTextLine& Line) { return reads_as_prose(std::get<1>(Line)); })) {
        for (const auto& [Index, Text, Size] : Lines) {
            // Neither Marker nor Reason is set here, so kept prose is not marked for review as
            // other unknown lines are.
            Result.append(CoverLine{.BlockIndex = Index, .Kind = LINE_OTHER, .NewText = Text});
        }
        return Result;
    }
    // The comparison puts larger sizes first, so the smallest element is the largest line; equal
    // sizes go to the lower index. With sizes 14, 24 and 24 the second line is the title.
    const auto Largest = std::min_element(Lines.cbegin(), Lines.cend(), [](const auto& Left, const auto& Right) {
        const auto& [LeftIndex, LeftText, LeftSize] = Left;
        const auto& [RightIndex, RightText, RightSize] = Right;
        return LeftSize != RightSize ? LeftSize > RightSize : LeftIndex < RightIndex;
    });
    const int TitleIndex = std::get<0>(*Largest);
    const QString NgoName = fact_text(Facts, QStringLiteral("NGOName"));
    const QString DonorName = fact_text(Facts, QStringLiteral("GrantCall.DonorName"));

    for (const auto& [Index, Text, Size] : Lines) {
        CoverLine Line{.BlockIndex = Index,
                       .Kind = classify_cover_line(Text, Index == TitleIndex, SourceOrgName, ForeignNames)};
        if (Line.Kind == LINE_TITLE) {
            Line.NewText = ProposalTitle;
            if (ProposalTitle.isEmpty()) {
                Line.Marker = QStringLiteral("EMPTY");
                Line.Reason = QStringLiteral("Add a proposal title");
            }
            Result.append(Line);
            continue;
        }
        // The label stays as written; a value that stands on the next line is classified and
        // replaced on its own.
        if (Line.Kind == LINE_LABEL) {
            Line.NewText = Text;
            Result.append(Line);
            continue;
        }
        // A line too long for a cover line keeps its text whole.
        const ReplacedDates Dates =
            Text.size() > MAX_COVER_LINE_CHARS ? ReplacedDates{.Text = Text} : replace_dates(Text, Today, IsDayFirst);
        const QString& New = Dates.Text;
        if (Line.Kind == LINE_DATE) {
            Line.NewText = New;
            // A range was left as it stood, since today's date says nothing about the period of a
            // project.
            if (Dates.HasRange) {
                Line.Marker = QStringLiteral("REVIEW");
                Line.Reason = QStringLiteral("Project period \u2014 check it");
            }
        } else if (Line.Kind == LINE_CONTACT) {
            // Works on Text rather than on New: digits in a contact line that look like a date
            // must not be brought up to date.
            const std::optional<QString> Value = _contact_value(Text, Facts);
            if (Value) {
                Line.NewText = *Value;
            } else {
                Line.Marker = QStringLiteral("EMPTY");
                Line.Reason = QStringLiteral("Add this contact detail in Profile");
            }
        } else if (Line.Kind == LINE_ORGANISATION || Line.Kind == LINE_DONOR) {
            const bool IsOrganisation = Line.Kind == LINE_ORGANISATION;
            const QString& Target = IsOrganisation ? NgoName : DonorName;
            // The line is no date line: the dates it names stay as written.
            const QString Label = _split_label(Text).first;
            if (Target.isEmpty()) {
                // Keeps just the label, so the name from the source goes even when there is none
                // to take its place: "Submitted to: the Ministry" becomes "Submitted to:".
                Line.NewText = trim_end_unicode(Label);
                Line.Marker = QStringLiteral("EMPTY");
                Line.Reason = QStringLiteral("Add ") + (IsOrganisation ? QStringLiteral("organization name")
                                                                       : QStringLiteral("a grant call (donor name)"));
            } else {
                // Everything after the label is replaced, which would also lose a date in the same
                // line. Each date is therefore added again behind the name: "Submitted by: Old
                // Trust, March 2023" becomes "Submitted by: New Trust, March 2023".
                QString Replaced = Label + Target;
                QRegularExpressionMatchIterator Matches = DATE_PATTERN().globalMatch(Text);
                while (Matches.hasNext()) {
                    const QString Date = Matches.next().captured(0);
                    // Skips a date that the label already holds or that was added a moment before.
                    if (!Replaced.contains(Date)) {
                        Replaced += QStringLiteral(", ") + Date;
                    }
                }
                Line.NewText = Replaced;
            }
        } else {
            // Only a date line is brought up to date: "Founded in 2009" stays as it was.
            Line.NewText = Text;
            Line.Marker = QStringLiteral("REVIEW");
            Line.Reason = REASON_OTHER;
            const QString& LineText = Text;
            const auto Mentioned =
                std::find_if(ForeignNames.cbegin(), ForeignNames.cend(), [&LineText](const QString& Name) {
                    return !is_common_lone_word(Name) && proposal_import::mentions_name(LineText, Name);
                });
            // Only the first name that matches, in the order of ForeignNames, is shown in the
            // reason.
            if (Mentioned != ForeignNames.cend()) {
                Line.Reason += QStringLiteral(" (mentions ") + *Mentioned + QLatin1Char(')');
            }
        }
        Result.append(Line);
    }
    return Result;
}

// Tells by width alone whether a picture box on a cover or in a header counts as a logo;
// elsewhere, or with no positive width, the answer is no.
bool is_logo_box(int WidthPx, int PageWidthPx, bool IsOnCoverOrHeader) {
    if (!IsOnCoverOrHeader || WidthPx <= 0) {
        return false;
    }
    // A page width of zero or less counts as one pixel, so the limit never turns negative through
    // it. A box exactly at the limit still passes.
    const double Limit = LOGO_MAX_WIDTH_SHARE * static_cast<double>(std::max(PageWidthPx, 1));
    return static_cast<double>(WidthPx) <= Limit;
}
