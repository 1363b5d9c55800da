/*
 * Turns the text of a funding call into a JSON object of fields, using pattern and keyword scans.
 * parse_call_text cleans the text once and hands that same string to separate scans for dates,
 * duration, funding, eligibility, requirements and documents. No scan uses another's result, so
 * their order is free. A scan that finds nothing gives an empty or null value and its key is still
 * written, so the object has the same keys for every input.
 */
#include "services/funders/fund_call_text.h"

#include <QPair>

#include "services/funders/fund_dates.h"
#include "services/funders/fund_page_reader.h"
#include "utils/code_points.h"
#include "utils/text_patterns.h"
#include "utils/text_utils.h"

namespace {

// The character limits here count code points, so a surrogate pair counts as one character.
constexpr int DURATION_BEFORE_CHARACTERS = 30;
constexpr int DURATION_AFTER_CHARACTERS = 20;
constexpr int FUNDING_LINE_CHARACTERS = 180;
constexpr int PARAGRAPH_CHARACTERS = 600;
constexpr int DOCUMENT_CHARACTERS = 140;
constexpr int MAX_DOCUMENTS = 6;

// Each word needs an entry in _duration's NUMBER_WORDS as well: without one it would go to
// digits_value, where letters count as 0, and the length would come out as 0 days.
const QString NUMBER_WORDS_PATTERN = QStringLiteral("one|two|three|four|five|six|seven|eight|nine|ten|eleven|twelve");

// Group 1 is the whole phrase, "up to" included, because _duration returns it as the text to show.
// A hyphen may join number and unit, as in "two-week".
const QRegularExpression& duration_pattern() {
    // Word edges on both sides: "someone weekly" names no week.
    static const QRegularExpression Pattern =
        text_pattern(QStringLiteral("\\b((?:up to\\s+)?(?:\\d+|") + NUMBER_WORDS_PATTERN +
                         QStringLiteral(")[\\s-](?:day|week|month|year)s?)\\b"),
                     QRegularExpression::CaseInsensitiveOption);
    return Pattern;
}

// These count anywhere in either window, while the words of the two lists below must touch the
// match, white space aside. Entries must be lower case, since rank lowers both windows before
// comparing.
const QStringList DURATION_NEAR = {"lasting", "duration", "residency", "period", "programme runs", "program runs"};
const QStringList DURATION_NOT_BEFORE = {"more than", "less than", "older than", "at least", "within", "over", "under"};
// The space in "to " keeps "today" from matching. In "two weeks to three months" it rules out "two
// weeks" and leaves "three months" to be taken.
const QStringList DURATION_NOT_AFTER = {"of operation", "of full-time", "of experience", "old",
                                        "ago",          "of age",       "before",        "to "};

// Index in Text that lies Count code points before (negative Count) or after From.
qsizetype step_code_points(const QString& Text, qsizetype From, int Count) {
    qsizetype At = From;
    if (Count >= 0) {
        for (int Step = 0; Step < Count && At < Text.size(); ++Step) {
            // A complete pair is one step of two units; a lone surrogate is one step of one unit.
            // Running out of text ends the walk early, so the result stays within Text.
            At += Text.at(At).isHighSurrogate() && At + 1 < Text.size() && Text.at(At + 1).isLowSurrogate() ? 2 : 1;
        }
    } else {
        for (int Step = 0; Step > Count && At > 0; --Step) {
            At -= Text.at(At - 1).isLowSurrogate() && At >= 2 && Text.at(At - 2).isHighSurrogate() ? 2 : 1;
        }
    }
    return At;
}

// 0 near a word that names a length of work, 1 plain, 2 near "decision", 3 ruled out.
int rank(const QString& Text, const QRegularExpressionMatch& Match) {
    const qsizetype BeforeStart = step_code_points(Text, Match.capturedStart(), -DURATION_BEFORE_CHARACTERS);
    const QString Before = Text.mid(BeforeStart, Match.capturedStart() - BeforeStart).toLower();
    const qsizetype AfterEnd = step_code_points(Text, Match.capturedEnd(), DURATION_AFTER_CHARACTERS);
    const QString After = Text.mid(Match.capturedEnd(), AfterEnd - Match.capturedEnd()).toLower();
    const QString BeforeTrimmed = trim_end_unicode(Before);
    // Exclusions are tested before the near words and so outrank them: in "residency of at least
    // two weeks" the text before ends with "at least", which gives 3 in spite of "residency".
    for (const QString& Word : DURATION_NOT_BEFORE) {
        if (BeforeTrimmed.endsWith(Word)) {
            return 3;
        }
    }
    qsizetype AfterStart = 0;
    while (AfterStart < After.size() && is_unicode_space(After.at(AfterStart))) {
        ++AfterStart;
    }
    const QString AfterTrimmed = After.mid(AfterStart);
    for (const QString& Word : DURATION_NOT_AFTER) {
        if (AfterTrimmed.startsWith(Word)) {
            return 3;
        }
    }
    for (const QString& Word : DURATION_NEAR) {
        if (Before.contains(Word) || After.contains(Word)) {
            return 0;
        }
    }
    if (Before.contains(u"decision") || After.contains(u"decision")) {
        return 2;
    }
    return 1;
}

// A run of decimal digits of any script; saturates far above any real length of work.
qint64 digits_value(const QString& Digits) {
    qint64 Value = 0;
    for (const QChar Digit : Digits) {
        if (Digit.isLowSurrogate()) {
            continue;
        }
        // Capping at every digit keeps the next step within 10^13 + 9, so a run of any length
        // cannot overflow, and leaves room for _duration to multiply by 365.
        Value = std::min<qint64>(Value * 10 + std::max(Digit.digitValue(), 0), 1'000'000'000'000);
    }
    return Value;
}

// Whether a character folds into more than one (fold_case's expansions).
bool has_expanding_fold(QStringView Text) {
    return std::any_of(Text.begin(), Text.end(), [](QChar Character) {
        const char16_t Code = Character.unicode();
        // For example, U+00DF folds to "ss" and U+FB01 to "fi". A character that fold_case expands
        // but this test lacks would send holds_any down its case-blind path, where a needle could
        // be missed.
        return Code == 0x00DF || Code == 0x1E9E || Code == 0x0130 || (Code >= 0xFB00 && Code <= 0xFB06);
    });
}

// Whether Text, case-folded, holds any of Needles (lower case). Folding every paragraph of
// a long text is costly: without a character that folds into several, a case-blind search
// compares the same folded characters.
bool holds_any(QStringView Text, const QStringList& Needles) {
    if (!has_expanding_fold(Text)) {
        return std::any_of(Needles.cbegin(), Needles.cend(),
                           [&](const QString& Needle) { return Text.contains(Needle, Qt::CaseInsensitive); });
    }
    const QString Folded = fold_case(Text.toString());
    return std::any_of(Needles.cbegin(), Needles.cend(),
                       [&](const QString& Needle) { return Folded.contains(Needle); });
}

QString iso_or_empty(const std::optional<QDate>& Date) {
    return Date ? Date->toString(Qt::ISODate) : QString();
}

}  // namespace

namespace fund_scrape {

QPair<QString, std::optional<qint64>> _duration(const QString& Subject) {
    static const QRegularExpression NUMBER =
        text_pattern(QStringLiteral("(\\d+|") + NUMBER_WORDS_PATTERN + u')', QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression UNIT =
        text_pattern(u"(day|week|month|year)", QRegularExpression::CaseInsensitiveOption);
    static const QHash<QString, int> NUMBER_WORDS = {{"one", 1},  {"two", 2},  {"three", 3},   {"four", 4},
                                                     {"five", 5}, {"six", 6},  {"seven", 7},   {"eight", 8},
                                                     {"nine", 9}, {"ten", 10}, {"eleven", 11}, {"twelve", 12}};
    static const QHash<QString, int> UNIT_DAYS = {{"day", 1}, {"week", 7}, {"month", 30}, {"year", 365}};

    std::optional<QRegularExpressionMatch> Best;
    // Starting at 3 with a strict comparison means a ruled-out match is never taken, and the
    // earliest of equally ranked matches wins.
    int BestRank = 3;
    // Match offsets refer to this string, so rank has to be given Text and not Subject.
    const QString Text = _well_formed(Subject);
    QRegularExpressionMatchIterator Matches = _matches_in(duration_pattern(), Text);
    while (Matches.hasNext()) {
        const QRegularExpressionMatch Match = Matches.next();
        const int Rank = rank(Text, Match);
        if (Rank < BestRank) {
            Best = Match;
            BestRank = Rank;
        }
        if (BestRank == 0) {
            break;  // nothing later can win
        }
    }
    if (!Best) {
        return {QString(), std::nullopt};
    }
    const QString Phrase = collapse_whitespace(Best->captured(1));
    const QString Number = NUMBER.match(Phrase).captured(1).toLower();
    // The captured unit leaves out a plural "s", so UNIT_DAYS needs only the singular forms.
    const QString Unit = UNIT.match(Phrase).captured(1).toLower();
    const qint64 Count = NUMBER_WORDS.contains(Number) ? NUMBER_WORDS.value(Number) : digits_value(Number);
    // "18 months" gives 18 * 30 = 540. Months and years have fixed lengths, so "12 months" is 360
    // days but "one year" is 365.
    return {Phrase, Count * UNIT_DAYS.value(Unit)};
}

QString _funding(const QString& Text) {
    static const QStringList MARKS = {"£", "$", "€", "USD", "INR"};
    for (const QStringView Line : QStringView(Text).split(u'\n')) {
        const bool IsMarked =
            std::any_of(MARKS.cbegin(), MARKS.cend(), [&](const QString& Mark) { return Line.contains(Mark); });
        // A marked line over the limit is passed over, not cut, and the search goes on. The length
        // is taken before trimming, so white space at the ends counts towards it.
        if (IsMarked && code_point_count(Line.toString()) <= FUNDING_LINE_CHARACTERS) {
            return trim_unicode(Line.toString());
        }
    }
    return QString();
}

QString _paragraph_containing(const QString& Text, const QStringList& Needles) {
    // Paragraphs end at a line break followed, after any white space, by another; read one
    // at a time, stopping at the first that holds a needle.
    qsizetype Start = 0;
    while (Start <= Text.size()) {
        qsizetype End = Text.size();
        // One past the end stops the outer loop after the last paragraph. A break that is found
        // sets Next beyond its line breaks instead, so Start moves forward on every pass.
        qsizetype Next = Text.size() + 1;
        for (qsizetype Break = Text.indexOf(u'\n', Start); Break >= 0; Break = Text.indexOf(u'\n', Break + 1)) {
            qsizetype After = Break + 1;
            while (After < Text.size() && Text.at(After) != u'\n' && is_unicode_space(Text.at(After))) {
                ++After;
            }
            if (After < Text.size() && Text.at(After) == u'\n') {
                End = Break;
                // The white space of the break runs as far as it goes, as a greedy
                // pattern takes it, back to the last line break.
                qsizetype Last = After;
                for (qsizetype Scan = After + 1; Scan < Text.size() && is_unicode_space(Text.at(Scan)); ++Scan) {
                    if (Text.at(Scan) == u'\n') {
                        Last = Scan;
                    }
                }
                // In "a\n \n\nb" the paragraph ends at 1, After stops at 3, the scan moves Last to
                // 4 and the next paragraph starts at 5. Spaces between the last line break and the
                // next text stay with that text.
                Next = Last + 1;
                break;
            }
        }
        const QStringView Paragraph = QStringView(Text).mid(Start, End - Start);
        if (holds_any(Paragraph, Needles)) {
            // The cut keeps the paragraph's beginning, even when the needle stands further on.
            return left_code_points(collapse_whitespace(Paragraph.toString()), PARAGRAPH_CHARACTERS);
        }
        Start = Next;
    }
    return QString();
}

QStringList _documents(const QString& Text) {
    // The capture runs across line breaks for up to 700 characters after the first cue, so its
    // last line can be cut short.
    static const QRegularExpression CUE =
        text_pattern(u"following documents(.{0,700})",
                     QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QString MARKS = QStringLiteral(" -*\u2022\t");
    const QString Capture = CUE.match(Text).captured(1);
    const qsizetype LineEnd = Capture.indexOf(u'\n');
    // This also covers a text without the cue, whose capture is empty. Otherwise the rest of the
    // cue's own line is dropped and the entries start on the next one.
    if (LineEnd < 0) {
        return {};
    }
    QStringList Entries;
    for (const QString& Line : split_lines(Capture.mid(LineEnd + 1))) {
        const QString Entry = trim_characters(Line, MARKS);
        if (Entry.isEmpty()) {
            continue;
        }
        if (code_point_count(Entry) > DOCUMENT_CHARACTERS) {
            // A long line before the first entry is taken as introduction and skipped; after an
            // entry it is taken as the prose that follows the list and ends it.
            if (!Entries.isEmpty()) {
                break;
            }
            continue;
        }
        // A deadline line ends the list even when nothing has been gathered yet. Blank lines, by
        // contrast, are skipped without ending it.
        if (fold_case(Entry).contains(u"deadline")) {
            break;
        }
        Entries.append(Entry);
        if (Entries.size() == MAX_DOCUMENTS) {
            break;
        }
    }
    return Entries;
}

}  // namespace fund_scrape

JsonValue parse_call_text(const QString& Text) {
    const QString Clean = clean_text(Text);
    const auto [OpenedOn, Deadline] = fund_scrape::_dates(Clean);
    const auto [Duration, DurationDays] = fund_scrape::_duration(Clean);
    JsonValue Documents = JsonValue::array();
    for (const QString& Entry : fund_scrape::_documents(Clean)) {
        Documents.append(Entry);
    }
    JsonValue Fields = JsonValue::object();
    Fields.insert(QStringLiteral("opened_on"), iso_or_empty(OpenedOn));
    Fields.insert(QStringLiteral("deadline"), iso_or_empty(Deadline));
    Fields.insert(QStringLiteral("duration"), Duration);
    // No duration gives null here, so it cannot be mistaken for a length of 0 days, while the text
    // fields use an empty string.
    Fields.insert(QStringLiteral("duration_days"), DurationDays ? JsonValue(*DurationDays) : JsonValue());
    Fields.insert(QStringLiteral("funding"), fund_scrape::_funding(Clean));
    Fields.insert(
        QStringLiteral("eligibility"),
        fund_scrape::_paragraph_containing(Clean, {QStringLiteral("eligib"), QStringLiteral("who can apply")}));
    Fields.insert(QStringLiteral("requirements"),
                  fund_scrape::_paragraph_containing(
                      Clean, {QStringLiteral("how to apply"), QStringLiteral("following documents")}));
    Fields.insert(QStringLiteral("required_documents"), Documents);
    Fields.insert(QStringLiteral("focus_areas"), JsonValue::array());
    return Fields;
}
