#include "services/grant_call/grant_call_extractor.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <array>
#include <utility>

#include "platform/locale/currency_data.h"
#include "platform/locale/locale_service.h"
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
    // Hyphen, bullet, asterisk, en dash and the round and square bullets that word
    // processors paste; or a number with "." or ")".
    static const QRegularExpression Pattern = text_pattern(u"^\\s*(?:[-\u2022*\u2013\u25CF\u25AA\u25E6]|\\d+[.)])\\s+");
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
        u"deadline|due date|last date|closing date|applications? close\\w*|apply by|no later than|submit\\w*|"
        u"attach\\w*|registered|registration|certificate|"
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

// A name as funders write it: capitalised words, joined by a few small words, on one line.
constexpr QStringView NAME_PATTERN =
    u"((?:\\p{Lu}[\\p{L}\\p{N}&.\\-]*)(?:[ \\t]+(?:\\p{Lu}[\\p{L}\\p{N}&.\\-]*|of|for|and|the|on|in|&)){0,8})";

// Words that open or close a captured name without being part of it.
bool is_name_filler(QStringView Word) {
    static constexpr std::array<QStringView, 20> FILLERS = {
        u"the",     u"a",    u"an", u"of",   u"for", u"and", u"on", u"in", u"under", u"with",
        u"through", u"from", u"by", u"this", u"our", u"its", u"we", u"at", u"as",    u"&"};
    return std::any_of(FILLERS.begin(), FILLERS.end(),
                       [&](QStringView Filler) { return Word.compare(Filler, Qt::CaseInsensitive) == 0; });
}

// Name without the small words at either end; empty when nothing else is left.
QString bare_name(const QString& Name) {
    QStringList Words = split_whitespace(Name);
    while (!Words.isEmpty() && is_name_filler(Words.front())) {
        Words.removeFirst();
    }
    while (!Words.isEmpty() && is_name_filler(Words.back())) {
        Words.removeLast();
    }
    return Words.join(u' ');
}

// A line that names a call, programme or fund; the strong cue is the word "call" itself.
const QRegularExpression& strong_title_cue_pattern() {
    static const QRegularExpression Pattern = text_pattern(u"\\bcalls?\\b", QRegularExpression::CaseInsensitiveOption);
    return Pattern;
}

const QRegularExpression& weak_title_cue_pattern() {
    static const QRegularExpression Pattern = text_pattern(
        u"\\b(?:programmes?|programs?|fund|grants?|fellowships?|awards?|challenge|initiative|competition|prize|"
        u"scheme)\\b",
        QRegularExpression::CaseInsensitiveOption);
    return Pattern;
}

// An organisation's name as a letterhead gives it: ending in the kind of body it is
// ("Greenfield Water Foundation", "UNICEF India Trust"), or opening with a public body
// ("Ministry of Rural Development"); an acronym in brackets may follow.
const QRegularExpression& organisation_name_pattern() {
    static const QRegularExpression Pattern = text_pattern(
        u"^(?:(?:Ministry|Department|Government|Embassy|Consulate|Office)\\b.*|.*\\b(?:Foundation|Trust|Fund|"
        u"Society|Agency|Council|Institute|Association|Alliance|Bank|Corporation|Charity|Charities|Network|"
        u"Endowment|Commission|Organi[sz]ation|Federation|Limited|Ltd\\.?|Inc\\.?|Philanthropies|Authority|"
        u"Board|Mission))(?:\\s*\\([\\p{Lu}\\p{N}&.\\-]{2,12}\\))?$");
    return Pattern;
}

// A field heading that names a grant's figures, not the call ("Grant size", "Funding period").
const QRegularExpression& grant_figure_heading_pattern() {
    static const QRegularExpression Pattern = text_pattern(
        u"\\b(?:grants?|funding|awards?)\\s+(?:size|amount|period|duration|value|range|ceiling|limit|available)s?\\b",
        QRegularExpression::CaseInsensitiveOption);
    return Pattern;
}

// A focus-area heading or label at the start of a line; group 1 is a value on the same line.
const QRegularExpression& focus_label_pattern() {
    static const QRegularExpression Pattern = text_pattern(
        u"^(?:key |our |main )?(?:focus areas?|areas? of (?:focus|work|intervention)|thematic (?:areas?|focus)|"
        u"priority (?:areas?|themes?|sectors?)|funding priorities|themes?|sectors?|what we (?:will )?fund)\\b"
        u"\\s*(?:(?::|\\s[-\u2013])\\s*(.*))?$",
        QRegularExpression::CaseInsensitiveOption);
    return Pattern;
}

// Words that show that a lead-in line (one that ends with a colon) opens a list of focus areas.
const QRegularExpression& focus_cue_pattern() {
    static const QRegularExpression Pattern = text_pattern(
        u"\\b(?:focus(?: areas?)?|thematic areas?|themes?|priority (?:areas?|themes?|sectors?)|sectors?|"
        u"areas? of (?:focus|work|intervention)|what we (?:will )?fund)\\b",
        QRegularExpression::CaseInsensitiveOption);
    return Pattern;
}

// Words that make a short line a demand rather than a heading.
const QRegularExpression& demand_pattern() {
    static const QRegularExpression Pattern = text_pattern(
        u"\\b(?:must|shall|should|required|mandatory|need|needs|no later than|deadline|last date|closing date|"
        u"due date)\\b",
        QRegularExpression::CaseInsensitiveOption);
    return Pattern;
}

// A funder inviting proposals: narrative, not something asked of the applicant.
const QRegularExpression& invitation_pattern() {
    static const QRegularExpression Pattern = text_pattern(
        u"\\b(?:invites?|inviting|welcomes?|is pleased to|calls? for (?:proposals|applications|concept notes))\\b",
        QRegularExpression::CaseInsensitiveOption);
    return Pattern;
}

// A label that names something asked of the applicant ("Deadline:", "Eligibility:").
const QRegularExpression& requirement_label_pattern() {
    static const QRegularExpression Pattern = text_pattern(
        u"\\b(?:eligib\\w*|deadline|last date|closing date|due date|documents?|required|requirements?|"
        u"who (?:can|may) apply|criteria|attach\\w*)\\b",
        QRegularExpression::CaseInsensitiveOption);
    return Pattern;
}

bool ends_a_sentence(const QString& Line) {
    return !Line.isEmpty() && QStringView(u".!?;,").contains(Line.back());
}

// A short line without sentence punctuation or a demand: the shape of a heading or a
// letterhead.
bool has_heading_shape(const QString& Line) {
    const qsizetype Words = split_whitespace(Line).size();
    // "Documents to attach" is a heading; "Applicants registered under FCRA only" a demand.
    const bool IsShortOrLeadIn = Words <= 3 || Line.endsWith(u':');
    return code_point_count(Line) <= 70 && Words <= 9 && !ends_a_sentence(Line) &&
           !demand_pattern().match(Line).hasMatch() && (IsShortOrLeadIn || !is_requirement_text(Line));
}

// The label part of a label line ("Deadline" of "Deadline: 31 March"); empty for other lines.
QString line_label(const QString& Line) {
    if (!label_line_pattern().match(Line).hasMatch()) {
        return {};
    }
    static const QRegularExpression Separator = text_pattern(u":|\\s[-\u2013]\\s");
    return Line.left(Line.indexOf(Separator));
}

// Words of a heading over what the applicant must be, do or send.
const QRegularExpression& asking_heading_pattern() {
    static const QRegularExpression Pattern = text_pattern(
        u"\\b(?:eligib\\w*|who (?:can|may|should) apply|criteria|requirements?|required|must|should|conditions?|"
        u"terms|rules|apply|applications?|applicants?|how to|proposals?|submission|submit\\w*|contents?|format|"
        u"documents?|attach\\w*|annex\\w*|budget\\w*|costs?|financ\\w*|grant (?:size|amount)|funding|deadlines?|"
        u"dates?|timeline|schedule)\\b",
        QRegularExpression::CaseInsensitiveOption);
    return Pattern;
}

// Whether Line opens a list of focus areas: a focus heading with nothing after it, or a
// lead-in that ends with a colon and speaks of focus areas.
bool opens_focus_list(const QString& Line) {
    const QRegularExpressionMatch Label = focus_label_pattern().match(Line);
    if (Label.hasMatch()) {
        return trim_unicode(Label.captured(1)).isEmpty();
    }
    return Line.endsWith(u':') && focus_cue_pattern().match(Line).hasMatch();
}

enum class LineKind { Empty, Bullet, Label, Heading, Prose };

struct ReadLine {
    LineKind Kind = LineKind::Empty;
    QString Text;  // trimmed; for a bullet, without its prefix
};

// The call's lines, each told apart as a person reads a call: bullets, label lines, headings
// (a line that stands alone, ends with a colon, or belongs to the letterhead block at the top)
// and prose.
QList<ReadLine> read_lines(const QString& RawText) {
    QList<ReadLine> Lines;
    for (const QString& RawLine : split_lines(RawText)) {
        const QString Line = trim_unicode(RawLine);
        if (Line.isEmpty()) {
            Lines.append({LineKind::Empty, Line});
        } else if (const std::optional<QString> Bullet = without_bullet_prefix(Line)) {
            Lines.append({LineKind::Bullet, *Bullet});
        } else if (label_line_pattern().match(Line).hasMatch() && code_point_count(Line) < 90) {
            Lines.append({LineKind::Label, Line});
        } else {
            Lines.append({LineKind::Prose, Line});
        }
    }
    const auto Separates = [&](qsizetype Index) {
        return Index < 0 || Index >= Lines.size() || Lines[Index].Kind != LineKind::Prose;
    };
    const auto IsHeadingShaped = [&](qsizetype Index) {
        return Lines[Index].Kind == LineKind::Label ||
               (Lines[Index].Kind == LineKind::Prose && has_heading_shape(Lines[Index].Text));
    };
    // A line that goes on in lower case on the next is a wrapped sentence.
    const auto WrapsOn = [&](qsizetype Index) {
        return Index + 1 < Lines.size() && Lines[Index + 1].Kind == LineKind::Prose &&
               Lines[Index + 1].Text.front().isLower();
    };
    // The letterhead block: the few short lines before the first blank line.
    qsizetype TopStart = 0;
    while (TopStart < Lines.size() && Lines[TopStart].Kind == LineKind::Empty) {
        ++TopStart;
    }
    qsizetype TopEnd = TopStart;
    bool IsLetterhead = true;
    for (; TopEnd < Lines.size() && Lines[TopEnd].Kind != LineKind::Empty; ++TopEnd) {
        IsLetterhead = IsLetterhead && IsHeadingShaped(TopEnd);
    }
    IsLetterhead = IsLetterhead && TopEnd < Lines.size() && TopEnd - TopStart <= 4;
    if (!IsLetterhead) {
        // A pasted call often keeps no blank line under its letterhead: two to four short
        // lines at the top, none of them the start of a sentence, still make one.
        qsizetype RunEnd = TopStart;
        while (RunEnd < Lines.size() && IsHeadingShaped(RunEnd) && !WrapsOn(RunEnd)) {
            ++RunEnd;
        }
        if (RunEnd - TopStart >= 2 && RunEnd - TopStart <= 4 && RunEnd < Lines.size()) {
            IsLetterhead = true;
            TopEnd = RunEnd;
        }
    }
    for (qsizetype Index = 0; Index < Lines.size(); ++Index) {
        ReadLine& Line = Lines[Index];
        if (Line.Kind != LineKind::Prose || !has_heading_shape(Line.Text)) {
            continue;
        }
        const bool Wraps = WrapsOn(Index);
        const bool StandsAlone = Separates(Index - 1) && Separates(Index + 1);
        const bool InLetterhead = IsLetterhead && Index < TopEnd;
        if (!Wraps && (Line.Text.endsWith(u':') || StandsAlone || InLetterhead)) {
            Line.Kind = LineKind::Heading;
        }
    }
    return Lines;
}

struct Unit {
    bool IsBullet = false;
    QString Text;
};

// What the bullets under the latest heading are: focus areas of the call, points under a
// heading that asks something of the applicant (or under no heading at all), or items of a
// narrative section ("About the foundation"), of which only those that ask are points.
enum class BulletContext { Asking, Focus, Narrative };

BulletContext context_of_heading(const QString& Line) {
    if (opens_focus_list(Line)) {
        return BulletContext::Focus;
    }
    return asking_heading_pattern().match(Line).hasMatch() ? BulletContext::Asking : BulletContext::Narrative;
}

QList<Unit> paragraph_units(const QString& RawText) {
    QList<Unit> Units;
    QStringList Paragraph;
    BulletContext Context = BulletContext::Asking;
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
    for (const ReadLine& Line : read_lines(RawText)) {
        switch (Line.Kind) {
            case LineKind::Empty:
                Flush();
                break;
            case LineKind::Bullet:
                Flush();
                if (Context == BulletContext::Asking ||
                    (Context == BulletContext::Narrative && is_requirement_text(Line.Text))) {
                    Units.append({true, Line.Text});
                }
                break;
            case LineKind::Label:
                Flush();
                Context = opens_focus_list(Line.Text) ? BulletContext::Focus : BulletContext::Asking;
                // A labelled demand ("Deadline: 31 March") is a point; other fields are not.
                if (requirement_label_pattern().match(line_label(Line.Text)).hasMatch()) {
                    Units.append({true, Line.Text});
                }
                break;
            case LineKind::Heading:
                Flush();
                Context = context_of_heading(Line.Text);
                break;
            case LineKind::Prose:
                // A lead-in ("Proposals may address these focus areas:") heads the bullets after it.
                Context = Line.Text.endsWith(u':') ? context_of_heading(Line.Text) : BulletContext::Asking;
                Paragraph << Line.Text;
                break;
        }
    }
    Flush();
    return Units;
}

struct CategoryPattern {
    QStringView Category;
    QStringView Pattern;
};

// The words that name each category, tried in this order. Words match from their start, so
// "cost" is not found in "costume" nor "proof" in "waterproof".
constexpr std::array<CategoryPattern, 4> CATEGORY_PATTERNS = {{
    {u"Deadline",
     u"\\b(?:deadlines?|due date|closing date|last date|submission date|no later than|apply by|"
     u"applications? close\\w*|closes on|(?:submit\\w*|sent|received|reach\\w*)\\b[^.\\n]{0,40}?\\bby\\s+(?:the\\s+)?"
     u"(?:\\d|january|february|march|april|may|june|july|august|september|october|november|december|end\\b|"
     u"midnight))"},
    {u"Documents",
     u"\\b(?:document\\w*|attach\\w*|certificates?|proofs?|upload\\w*|submit along|cop(?:y|ies)|annex\\w*|"
     u"enclos\\w*|statements?|reports?|letters?|deeds?|resolutions?|proposal contents?|contents? of the proposal|"
     u"proposals? (?:must|should|shall|will) (?:include|contain|cover))\\b"},
    {u"Budget",
     u"\\b(?:budget\\w*|grant amount|grant size|grants? of up to|funding|co-?fund\\w*|costs?|costing|financ\\w*|"
     u"overheads?|match(?:ed|ing)? funds?)\\b"},
    {u"Eligibility", u"\\b(?:eligib\\w*|who (?:can|may) apply|criteria|qualif\\w*|must be|registered)\\b"},
}};

const std::array<QRegularExpression, 4>& category_patterns() {
    static const std::array<QRegularExpression, 4> Patterns = [] {
        std::array<QRegularExpression, 4> Out;
        for (qsizetype Index = 0; Index < qsizetype(Out.size()); ++Index) {
            Out[Index] = text_pattern(CATEGORY_PATTERNS[Index].Pattern, QRegularExpression::CaseInsensitiveOption);
        }
        return Out;
    }();
    return Patterns;
}

// The first category whose words Text holds, or none.
std::optional<QString> category_named_in(const QString& Text) {
    for (qsizetype Index = 0; Index < qsizetype(CATEGORY_PATTERNS.size()); ++Index) {
        if (category_patterns()[Index].match(Text).hasMatch()) {
            return CATEGORY_PATTERNS[Index].Category.toString();
        }
    }
    return std::nullopt;
}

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
    // Among the first lines, one that names a call ("… Grant Call 2027", "Call for
    // Proposals: …") wins over one that names a programme or fund, and either over the
    // letterhead; a sentence, a bullet or a field label such as "Deadline:" is no title.
    constexpr qsizetype TITLE_SEARCH_LINES = 6;
    qsizetype Best = -1;
    int BestScore = 0;
    for (qsizetype Index = 0; Index < std::min(NonEmptyLines.size(), TITLE_SEARCH_LINES); ++Index) {
        const QString& Line = NonEmptyLines.at(Index);
        const QString Label = line_label(Line);
        const QString Named = Label.isEmpty() ? Line : Label;
        if (without_bullet_prefix(Line) || code_point_count(Line) > 120 || split_whitespace(Line).size() > 14 ||
            (ends_a_sentence(Line) && split_whitespace(Line).size() > 5) ||
            grant_figure_heading_pattern().match(Named).hasMatch()) {
            continue;
        }
        const int Score = strong_title_cue_pattern().match(Named).hasMatch() ? 2
                          : weak_title_cue_pattern().match(Named).hasMatch() ? 1
                                                                             : 0;
        if (Score > BestScore) {
            Best = Index;
            BestScore = Score;
        }
    }
    if (Best >= 0) {
        return NonEmptyLines.at(Best);
    }
    return NonEmptyLines.isEmpty() ? QString() : left_code_points(NonEmptyLines.front(), 120);
}

QString extract_donor(const QString& RawText) {
    if (const std::optional<QString> Labeled = find_labeled_field(RawText, u"DonorName")) {
        return *Labeled;
    }
    // The funder as the call names it in a sentence: "X invites proposals", "funded by X",
    // "X's … programme".
    static const std::array<QRegularExpression, 3> SENTENCE_FORMS = {
        text_pattern(NAME_PATTERN.toString() +
                     QStringLiteral("[ \\t]+(?:is[ \\t]+)?(?:pleased[ \\t]+to[ \\t]+)?(?:invit\\w*|welcom\\w*|seeks|"
                                    "calls[ \\t]+for|announces|launches)\\b")),
        text_pattern(QStringLiteral("\\b(?i:funded|supported|financed|sponsored)[ \\t]+by[ \\t]+(?:the[ \\t]+)?") +
                     NAME_PATTERN.toString()),
        text_pattern(NAME_PATTERN.toString() +
                     QStringLiteral("['\u2019]s[ \\t]+(?:[\\p{L}\\p{N}-]+[ \\t]+){0,6}?(?i:programmes?|programs?|"
                                    "fund|call|initiative|grants?)\\b")),
    };
    for (const QRegularExpression& Form : SENTENCE_FORMS) {
        QRegularExpressionMatchIterator Matches = Form.globalMatch(RawText);
        while (Matches.hasNext()) {
            const QString Name = bare_name(Matches.next().captured(1));
            // "The Foundation invites…" names no one: a lone word for a kind of body is no name.
            const bool IsKindOnly = !Name.contains(u' ') && organisation_name_pattern().match(Name).hasMatch();
            if (!Name.isEmpty() && Name.front().isUpper() && !IsKindOnly) {
                return Name;
            }
        }
    }
    // A letterhead: a first line that is an organisation's name and names no call or year.
    static const QRegularExpression YEAR = text_pattern(u"\\b(?:19|20)\\d{2}\\b");
    const QStringList Lines = non_empty_lines(RawText);
    if (!Lines.isEmpty()) {
        const QString& First = Lines.front();
        if (has_heading_shape(First) && !First.endsWith(u':') && line_label(First).isEmpty() &&
            !without_bullet_prefix(First) && organisation_name_pattern().match(First).hasMatch() &&
            !strong_title_cue_pattern().match(First).hasMatch() && !YEAR.match(First).hasMatch()) {
            return First;
        }
    }
    return {};
}

namespace {

// Splits an inline list at its semicolons and commas, but not inside brackets, so that
// "Handloom (cotton, silk); market access" is two areas.
QStringList split_outside_brackets(const QString& Value) {
    QStringList Out;
    QString Piece;
    int Depth = 0;
    const auto Close = [&] {
        const QString Area = trim_unicode(Piece);
        if (!Area.isEmpty()) {
            Out << Area;
        }
        Piece.clear();
    };
    for (const QChar Character : Value) {
        if (Character == u'(' || Character == u'[') {
            ++Depth;
        } else if ((Character == u')' || Character == u']') && Depth > 0) {
            --Depth;
        }
        if (Depth == 0 && (Character == u';' || Character == u',')) {
            Close();
        } else {
            Piece += Character;
        }
    }
    Close();
    return Out;
}

// One bullet of a focus list as an area: its text without the list's closing punctuation
// ("Sanitation;", "Hygiene; and").
QString focus_area_of_bullet(const QString& Text) {
    static const QRegularExpression Trailing =
        text_pattern(u"[\\s;,.]*(?:\\b(?:and|or)\\b)?[\\s;,.]*$", QRegularExpression::CaseInsensitiveOption);
    return trim_unicode(QString(Text).remove(Trailing));
}

}  // namespace

QStringList extract_focus_areas(const QString& RawText) {
    // A focus heading or label line: its value on the same line, else the bullets under it
    // (each bullet one area, bracketed notes kept), else the next line.
    const QList<ReadLine> Lines = read_lines(RawText);
    for (qsizetype Index = 0; Index < Lines.size(); ++Index) {
        const ReadLine& Line = Lines.at(Index);
        if (Line.Kind == LineKind::Empty || Line.Kind == LineKind::Bullet) {
            continue;
        }
        if (const QRegularExpressionMatch Label = focus_label_pattern().match(Line.Text);
            Label.hasMatch() && !trim_unicode(Label.captured(1)).isEmpty()) {
            return split_outside_brackets(Label.captured(1));
        }
        if (!opens_focus_list(Line.Text)) {
            continue;
        }
        QStringList Areas;
        qsizetype Next = Index + 1;
        while (Next < Lines.size() && Lines.at(Next).Kind == LineKind::Empty) {
            ++Next;
        }
        for (; Next < Lines.size(); ++Next) {
            const ReadLine& Item = Lines.at(Next);
            if (Item.Kind == LineKind::Bullet) {
                if (const QString Area = focus_area_of_bullet(Item.Text); !Area.isEmpty()) {
                    Areas << Area;
                }
            } else if (Item.Kind != LineKind::Empty) {
                break;
            }
        }
        if (Areas.isEmpty() && Next < Lines.size() && Lines.at(Next).Kind != LineKind::Empty) {
            Areas = split_outside_brackets(Lines.at(Next).Text);
        }
        if (!Areas.isEmpty()) {
            return Areas;
        }
    }
    // A label after other text on its line, when a colon marks it ("Programme focus areas: …").
    static const QRegularExpression InlineLabel =
        text_pattern(u"\\b(?:focus area|thematic area|priority area|sector)s?[ \\t]*:[ \\t]*(\\S[^\\n]*)",
                     QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch Inline = InlineLabel.match(RawText);
    return Inline.hasMatch() ? split_outside_brackets(trim_unicode(Inline.captured(1))) : QStringList();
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
    // A point that opens with a label ("Deadline: …", "Proposal contents: …") is filed
    // under what its label names; otherwise under the first category its words name.
    static const QRegularExpression LeadingLabel = text_pattern(u"^\\s*([^:\\n]{2,40}):");
    if (const QRegularExpressionMatch Label = LeadingLabel.match(PointText);
        Label.hasMatch() && split_whitespace(Label.captured(1)).size() <= 5) {
        if (const std::optional<QString> Category = category_named_in(Label.captured(1))) {
            return *Category;
        }
    }
    return category_named_in(PointText).value_or(QStringLiteral("Eligibility"));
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
        // A funder's invitation names who may apply without asking anything of them.
        const bool IsInvitation =
            invitation_pattern().match(Each.Text).hasMatch() && !demand_pattern().match(Each.Text).hasMatch();
        if (Each.IsBullet || (is_requirement_text(Each.Text) && !IsInvitation)) {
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
