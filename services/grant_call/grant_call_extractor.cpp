#include "services/grant_call/grant_call_extractor.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <array>
#include <utility>

#include "core/locale/currency_data.h"
#include "core/locale/locale_service.h"
#include "utils/text_utils.h"

namespace grant_call_extractor_detail {
namespace {

constexpr QStringView SCALE_WORD_PATTERN = u"(?:lakhs?|lacs?|crores?|millions?|billions?|mn|bn|k)";

// Field key and label pattern, in the order the keys are known.
constexpr std::array<std::pair<QStringView, QStringView>, 3> FIELD_LABEL_PATTERNS = {{
    {u"Title", u"(?:grant call title|call title|title)\\s*[:\\-]\\s*(.+)"},
    {u"DonorName", u"(?:donor|funding agency|funded by|agency)\\s*[:\\-]\\s*(.+)"},
    {u"FocusAreas", u"(?:focus area|thematic area|sector)s?\\s*[:\\-]\\s*(.+)"},
}};

const QRegularExpression& label_pattern(qsizetype Index) {
    static const std::array<QRegularExpression, 3> Patterns = [] {
        std::array<QRegularExpression, 3> Out;
        for (qsizetype Each = 0; Each < 3; ++Each) {
            Out[Each] = text_pattern(FIELD_LABEL_PATTERNS[Each].second, QRegularExpression::CaseInsensitiveOption);
        }
        return Out;
    }();
    return Patterns[Index];
}

const QStringList& currency_tokens_longest_first() {
    static const QStringList Tokens = currency_tokens();
    return Tokens;
}

bool is_letters(QStringView Text) {
    for (const QChar Character : Text) {
        if (!Character.isLetter()) {
            return false;
        }
    }
    return !Text.isEmpty();
}

bool is_currency_code(QStringView Token) {
    return Token.size() == 3 && is_letters(Token) && find_row_by_currency(Token) != nullptr;
}

// One token as a pattern: matched literally; a token that begins or ends with a letter
// does not match inside a longer word, and a currency code matches only in capitals, so
// that "all 25" or "5 lakh" name no currency.
QString token_pattern(const QString& Token) {
    QString Out = QRegularExpression::escape(Token);
    if (is_currency_code(Token)) {
        Out = QStringLiteral("(?-i:%1)").arg(Out);
    }
    if (Token.front().isLetter()) {
        Out.prepend(QStringLiteral("(?<!\\p{L})"));
    }
    if (Token.back().isLetter()) {
        Out.append(QStringLiteral("(?!\\p{L})"));
    }
    return Out;
}

const QRegularExpression& currency_pattern() {
    static const QRegularExpression Pattern = [] {
        QStringList Alternatives;
        for (const QString& Token : currency_tokens_longest_first()) {
            Alternatives << token_pattern(Token);
        }
        const QString Tokens = Alternatives.join(u'|');
        const QString Scale = SCALE_WORD_PATTERN.toString();
        const QString Text = QStringLiteral("(?:(?:") + Tokens +
                             QStringLiteral(")\\s?[\\d][\\d,.\\s\\x{00a0}']*(?:\\s?") + Scale +
                             QStringLiteral(")?|[\\d][\\d,.\\s\\x{00a0}']*\\s?") + Scale + QStringLiteral("?\\s?(?:") +
                             Tokens + QStringLiteral("))");
        // Tried only where an amount may start (first_amount): "\\G" pins it there.
        return text_pattern(QStringLiteral("\\G") + Text, QRegularExpression::CaseInsensitiveOption);
    }();
    return Pattern;
}

const QRegularExpression& bounded_scale_word_pattern() {
    static const QRegularExpression Pattern =
        text_pattern(QStringLiteral("(?<![A-Za-z])%1(?![A-Za-z])").arg(SCALE_WORD_PATTERN),
                     QRegularExpression::CaseInsensitiveOption);
    return Pattern;
}

const QRegularExpression& rupee_abbreviation_pattern() {
    static const QRegularExpression Pattern = text_pattern(u"\\bRs\\.?", QRegularExpression::CaseInsensitiveOption);
    return Pattern;
}

// The leftmost amount in Text. Every amount holds a digit at most a token and one blank
// after its start, so only the positions that close before a digit are tried; searching
// the whole alternation at every position of a long call would be far slower.
QRegularExpressionMatch first_amount(const QString& Text) {
    static const qsizetype Reach = [] {
        qsizetype Longest = 0;
        for (const QString& Token : currency_tokens_longest_first()) {
            Longest = std::max(Longest, Token.size());
        }
        return Longest + 1;
    }();
    // The characters a token may begin with, in the cases in which it matches.
    static const QSet<QChar> TokenStarts = [] {
        QSet<QChar> Out;
        for (const QString& Token : currency_tokens_longest_first()) {
            Out << Token.front();
            if (!is_currency_code(Token)) {
                Out << Token.front().toLower() << Token.front().toUpper();
            }
        }
        return Out;
    }();
    // Qt checks the whole subject for valid UTF-16 on every match, which on a long call
    // costs far more than the match itself: check once here and skip it in the loop.
    const QRegularExpression::MatchOptions Options = QStringView(Text).isValidUtf16()
                                                         ? QRegularExpression::DontCheckSubjectStringMatchOption
                                                         : QRegularExpression::NoMatchOption;
    qsizetype NextStart = 0;
    // Whether a digit stands earlier in the run of digits, separators and blanks that At is
    // in: an amount starting at a later digit of a run would also have started at that one.
    bool RunHasDigit = false;
    for (qsizetype At = 0; At < Text.size(); ++At) {
        const QChar Character = Text.at(At);
        if (!Character.isDigit()) {
            const bool InRun =
                Character == u',' || Character == u'.' || Character == u'\'' || is_unicode_space(Character);
            RunHasDigit = RunHasDigit && InRun;
            continue;
        }
        if (RunHasDigit) {
            continue;
        }
        RunHasDigit = true;
        for (qsizetype Start = std::max(NextStart, At - Reach); Start <= At; ++Start) {
            if (Start < At && !TokenStarts.contains(Text.at(Start))) {
                continue;
            }
            QRegularExpressionMatch Match =
                currency_pattern().match(Text, Start, QRegularExpression::NormalMatch, Options);
            if (Match.hasMatch()) {
                return Match;
            }
        }
        NextStart = At + 1;
    }
    return {};
}

bool is_word_character(QChar Character) {
    return Character.isLetterOrNumber() || Character == u'_' || Character.isMark();
}

// Whether Word stands in Text with no word character just before or after it.
bool contains_whole_word(const QString& Text, const QString& Word) {
    for (qsizetype At = Text.indexOf(Word); At >= 0; At = Text.indexOf(Word, At + 1)) {
        const qsizetype End = At + Word.size();
        if ((At == 0 || !is_word_character(Text.at(At - 1))) &&
            (End == Text.size() || !is_word_character(Text.at(End)))) {
            return true;
        }
    }
    return false;
}

constexpr std::array<QStringView, 12> MONTH_NAMES = {u"january",   u"february", u"march",    u"april",
                                                     u"may",       u"june",     u"july",     u"august",
                                                     u"september", u"october",  u"november", u"december"};

// The value of a run of decimal digits of any script.
int digits_value(QStringView Digits) {
    int Value = 0;
    for (const QChar Character : Digits) {
        Value = Value * 10 + Character.digitValue();
    }
    return Value;
}

std::optional<QDate> calendar_date(int Year, int Month, int Day) {
    if (Year < 1 || !QDate::isValid(Year, Month, Day)) {
        return std::nullopt;
    }
    return QDate(Year, Month, Day);
}

const QList<QRegularExpression>& required_document_patterns() {
    static const QList<QRegularExpression> Patterns = [] {
        QList<QRegularExpression> Out;
        for (const QString& Name : KNOWN_REQUIRED_DOCUMENTS) {
            Out << text_pattern(QStringLiteral("\\b%1s?\\b").arg(QRegularExpression::escape(Name)),
                                QRegularExpression::CaseInsensitiveOption);
        }
        return Out;
    }();
    return Patterns;
}

const QRegularExpression& bullet_prefix_pattern() {
    static const QRegularExpression Pattern = text_pattern(u"^\\s*(?:[-\u2022*]|\\d+[.)])\\s+");
    return Pattern;
}

const QRegularExpression& label_line_pattern() {
    static const QRegularExpression Pattern = text_pattern(u"^[A-Za-z][A-Za-z /&]{1,30}(?::|\\s[-\u2013]\\s)\\s*\\S");
    return Pattern;
}

const QRegularExpression& sentence_split_pattern() {
    static const QRegularExpression Pattern = text_pattern(u"(?<=[.!?])\\s+(?=[A-Z0-9\"'(])");
    return Pattern;
}

const QRegularExpression& requirement_cue_pattern() {
    static const QRegularExpression Pattern = text_pattern(
        u"\\b(must|shall|should|required?|requirements?|requires|mandatory|eligib\\w*|ineligible|minimum|at "
        u"least|not less than|no more than|maximum of|only (?:registered|ngos?|organi[sz]ations?)|applicants?|"
        u"deadline|due date|last date|closing date|submit\\w*|attach\\w*|registered|registration|certificate|"
        u"audit\\w*|fcra|12a|80g|csr-?1|darpan|turnover|years? (?:of|old)|track record|experience of)\\b",
        QRegularExpression::CaseInsensitiveOption);
    return Pattern;
}

// The text after a bullet prefix at its start, trimmed; none when it has no prefix.
std::optional<QString> without_bullet_prefix(const QString& Line) {
    const QRegularExpressionMatch Match = bullet_prefix_pattern().match(Line);
    if (!Match.hasMatch()) {
        return std::nullopt;
    }
    return trim_unicode(Line.mid(Match.capturedEnd(0)));
}

QStringList non_empty_lines(const QString& Text) {
    QStringList Out;
    for (const QString& Line : split_lines(Text)) {
        const QString Trimmed = trim_unicode(Line);
        if (!Trimmed.isEmpty()) {
            Out << Trimmed;
        }
    }
    return Out;
}

struct Unit {
    bool IsBullet = false;
    QString Text;
};

QList<Unit> paragraph_units(const QString& RawText) {
    QList<Unit> Units;
    QStringList Paragraph;
    const auto Flush = [&] {
        if (Paragraph.isEmpty()) {
            return;
        }
        const QString Joined = collapse_whitespace(Paragraph.join(u' '));
        for (const QString& Piece : Joined.split(sentence_split_pattern())) {
            const QString Sentence = trim_unicode(Piece);
            if (!Sentence.isEmpty()) {
                Units.append({false, Sentence});
            }
        }
        Paragraph.clear();
    };
    for (const QString& RawLine : split_lines(RawText)) {
        const QString Line = trim_unicode(RawLine);
        if (Line.isEmpty()) {
            Flush();
        } else if (const std::optional<QString> Bullet = without_bullet_prefix(Line)) {
            Flush();
            Units.append({true, *Bullet});
        } else if (label_line_pattern().match(Line).hasMatch() && code_point_count(Line) < 90) {
            Flush();
        } else {
            Paragraph << Line;
        }
    }
    Flush();
    return Units;
}

struct CategoryKeywords {
    QStringView Category;
    std::array<QStringView, 6> Keywords;  // empty views pad the shorter rows
};

constexpr std::array<CategoryKeywords, 4> CATEGORY_KEYWORDS = {{
    {u"Deadline", {u"deadline", u"due date", u"closing date", u"submit by", u"submission date", {}}},
    {u"Budget", {u"budget", u"grant amount", u"funding", u"cost", u"financ", {}}},
    {u"Documents", {u"document", u"attach", u"certificate", u"proof", u"upload", u"submit along"}},
    {u"Eligibility", {u"eligib", u"must be", u"registered", u"criteria", u"qualify", {}}},
}};

}  // namespace

std::optional<QString> find_labeled_field(const QString& RawText, QStringView PatternKey) {
    for (qsizetype Index = 0; Index < qsizetype(FIELD_LABEL_PATTERNS.size()); ++Index) {
        if (FIELD_LABEL_PATTERNS[Index].first != PatternKey) {
            continue;
        }
        const QRegularExpressionMatch Match = label_pattern(Index).match(RawText);
        if (!Match.hasMatch()) {
            return std::nullopt;
        }
        const QStringList Lines = split_lines(trim_unicode(Match.captured(1)));
        const QString Value = Lines.isEmpty() ? QString() : trim_unicode(Lines.front());
        return Value.isEmpty() ? std::nullopt : std::optional<QString>(Value);
    }
    return std::nullopt;
}

QString extract_title(const QString& RawText, const QStringList& NonEmptyLines) {
    if (const std::optional<QString> Labeled = find_labeled_field(RawText, u"Title")) {
        return *Labeled;
    }
    return NonEmptyLines.isEmpty() ? QString() : left_code_points(NonEmptyLines.front(), 120);
}

QString extract_donor(const QString& RawText) {
    return find_labeled_field(RawText, u"DonorName").value_or(QString());
}

QStringList extract_focus_areas(const QString& RawText) {
    const std::optional<QString> Labeled = find_labeled_field(RawText, u"FocusAreas");
    if (!Labeled) {
        return {};
    }
    QStringList Out;
    static const QRegularExpression Separator(QStringLiteral("[;,]"));
    for (const QString& Piece : Labeled->split(Separator)) {
        const QString Area = trim_unicode(Piece);
        if (!Area.isEmpty()) {
            Out << Area;
        }
    }
    return Out;
}

MaxFunding extract_max_funding(const QString& RawText, QStringView NumberFormatKey) {
    const QRegularExpressionMatch Match = first_amount(RawText);
    if (!Match.hasMatch()) {
        return {};
    }
    MaxFunding Out;
    Out.DisplayText = trim_unicode(Match.captured(0));
    Out.Amount = parse_number(Out.DisplayText, NumberFormatKey);
    Out.CurrencyCode = detect_currency_code(Out.DisplayText);
    return Out;
}

QString detect_currency_code(const QString& MatchText) {
    const QString Upper =
        replace_each_match(MatchText, bounded_scale_word_pattern(), [](const QRegularExpressionMatch&) {
            return QStringLiteral(" ");
        }).toUpper();
    for (const QString& Token : currency_tokens_longest_first()) {
        if (is_currency_code(Token) && contains_whole_word(Upper, Token)) {
            return Token;
        }
    }
    if (MatchText.contains(QChar(0x20B9)) || rupee_abbreviation_pattern().match(MatchText).hasMatch()) {
        return QStringLiteral("INR");
    }
    return {};
}

std::optional<QDate> extract_deadline(const QString& RawText) {
    static const QRegularExpression Iso = text_pattern(u"\\b(\\d{4})-(\\d{1,2})-(\\d{1,2})\\b");
    static const QRegularExpression DayFirst = text_pattern(u"\\b(\\d{1,2})/(\\d{1,2})/(\\d{4})\\b");
    static const QRegularExpression Spelled = text_pattern(
        u"\\b(\\d{1,2})\\s+(January|February|March|April|May|June|July|August|September|October|November|"
        u"December)\\s+(\\d{4})\\b",
        QRegularExpression::CaseInsensitiveOption);
    if (const QRegularExpressionMatch Match = Iso.match(RawText); Match.hasMatch()) {
        if (const auto Date = calendar_date(digits_value(Match.capturedView(1)), digits_value(Match.capturedView(2)),
                                            digits_value(Match.capturedView(3)))) {
            return Date;
        }
    }
    if (const QRegularExpressionMatch Match = DayFirst.match(RawText); Match.hasMatch()) {
        if (const auto Date = calendar_date(digits_value(Match.capturedView(3)), digits_value(Match.capturedView(2)),
                                            digits_value(Match.capturedView(1)))) {
            return Date;
        }
    }
    if (const QRegularExpressionMatch Match = Spelled.match(RawText); Match.hasMatch()) {
        const QString Month = fold_case(Match.captured(2));
        for (qsizetype Index = 0; Index < qsizetype(MONTH_NAMES.size()); ++Index) {
            if (MONTH_NAMES[Index] == Month) {
                return calendar_date(digits_value(Match.capturedView(3)), int(Index) + 1,
                                     digits_value(Match.capturedView(1)));
            }
        }
    }
    return std::nullopt;
}

QStringList extract_required_documents(const QString& RawText) {
    QStringList Out;
    for (qsizetype Index = 0; Index < KNOWN_REQUIRED_DOCUMENTS.size(); ++Index) {
        if (required_document_patterns().at(Index).match(RawText).hasMatch()) {
            Out << KNOWN_REQUIRED_DOCUMENTS.at(Index);
        }
    }
    return Out;
}

QString extract_key_points(const QStringList& NonEmptyLines) {
    QStringList Bullets;
    for (const QString& Line : NonEmptyLines) {
        if (const std::optional<QString> Bullet = without_bullet_prefix(Line)) {
            Bullets << *Bullet;
        }
    }
    if (!Bullets.isEmpty()) {
        return Bullets.join(u'\n');
    }
    QStringList Long;
    for (const QString& Line : NonEmptyLines) {
        if (code_point_count(Line) > 25 && Long.size() < 12) {
            Long << Line;
        }
    }
    return Long.join(u'\n');
}

QString categorize(const QString& PointText) {
    const QString Lower = lower_case(PointText);
    for (const CategoryKeywords& Row : CATEGORY_KEYWORDS) {
        for (const QStringView Keyword : Row.Keywords) {
            if (!Keyword.isEmpty() && Lower.contains(Keyword)) {
                return Row.Category.toString();
            }
        }
    }
    return QStringLiteral("Eligibility");
}

}  // namespace grant_call_extractor_detail

using namespace grant_call_extractor_detail;

bool is_requirement_text(const QString& Text) {
    return !Text.isEmpty() && requirement_cue_pattern().match(Text).hasMatch();
}

DescriptionAndRequirements split_description_and_requirements(const QString& RawText) {
    QStringList Requirements;
    QStringList Sentences;
    for (const Unit& Each : paragraph_units(RawText)) {
        if (!Each.IsBullet && split_whitespace(Each.Text).size() < MIN_SENTENCE_WORDS) {
            continue;
        }
        if (Each.IsBullet || is_requirement_text(Each.Text)) {
            if (!Requirements.contains(Each.Text)) {
                Requirements << Each.Text;
            }
        } else if (code_point_count(Each.Text) >= MIN_PROSE_CHARS) {
            Sentences << Each.Text;
        }
    }
    return {Sentences.mid(0, MAX_DESCRIPTION_SENTENCES).join(u' '),
            Requirements.mid(0, MAX_REQUIREMENT_POINTS).join(u'\n')};
}

QString currency_of_amount(const QString& Text) {
    return extract_max_funding(Text, u"US").CurrencyCode;
}

GrantCallFields extract_grant_call_fields(const QString& RawText, QStringView NumberFormatKey) {
    const QStringList NonEmptyLines = non_empty_lines(RawText);
    const MaxFunding Funding = extract_max_funding(RawText, NumberFormatKey);
    const DescriptionAndRequirements Split = split_description_and_requirements(RawText);
    GrantCallFields Out;
    Out.Title = extract_title(RawText, NonEmptyLines);
    Out.DonorName = extract_donor(RawText);
    Out.FocusAreas = extract_focus_areas(RawText);
    Out.MaxFunding = Funding.DisplayText;
    Out.MaxFundingAmount = Funding.Amount;
    Out.MaxFundingCurrency = Funding.CurrencyCode;
    Out.Deadline = extract_deadline(RawText);
    Out.RequiredDocuments = extract_required_documents(RawText);
    Out.KeyPoints = Split.Requirements.isEmpty() ? extract_key_points(NonEmptyLines) : Split.Requirements;
    Out.Description = Split.Description;
    return Out;
}

QList<ChecklistPoint> generate_checklist(const QString& KeyPointsText) {
    QList<ChecklistPoint> Out;
    for (const QString& Line : split_lines(KeyPointsText)) {
        const QString Text = trim_unicode(Line);
        if (!Text.isEmpty()) {
            Out.append({Text, categorize(Text)});
        }
    }
    return Out;
}
