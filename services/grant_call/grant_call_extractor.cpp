#include "services/grant_call/grant_call_extractor.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <array>
#include <utility>

#include "platform/locale/currency_data.h"
#include "platform/locale/locale_service.h"
#include "utils/call_dates.h"
#include "utils/code_points.h"
#include "utils/length_units.h"
#include "utils/list_marks.h"
#include "utils/share_cap_words.h"
#include "utils/text_patterns.h"
#include "utils/text_utils.h"

const QStringList KNOWN_REQUIRED_DOCUMENTS = {"12A",
                                              "80G",
                                              "CSR-1",
                                              "FCRA",
                                              "PAN",
                                              "Audit Report",
                                              "Annual Report",
                                              "Trust Deed",
                                              "Registration Certificate",
                                              "Board Resolution"};

namespace grant_call_extractor_detail {
namespace {

// A word of scale after a figure ("25 lakh", "1,5 Millionen") and what it multiplies the
// figure by. The platform's locale data has no words for compact numbers, so each language
// the program's regions write has its table here.
struct ScaleWord {
    QStringView Word;  // in lower case
    double Multiplier;
};

constexpr ScaleWord ENGLISH_SCALE_WORDS[] = {
    {u"thousand", 1e3}, {u"k", 1e3},       {u"million", 1e6},  {u"millions", 1e6},
    {u"mn", 1e6},       {u"billion", 1e9}, {u"billions", 1e9}, {u"bn", 1e9},
};
constexpr ScaleWord INDIAN_SCALE_WORDS[] = {
    {u"lakh", 1e5},  {u"lakhs", 1e5},  {u"lac", 1e5}, {u"lacs", 1e5},
    {u"crore", 1e7}, {u"crores", 1e7}, {u"cr.", 1e7}, {u"cr", 1e7},
};
// Hindi, with "करोड़" both with its nukta as a sign and as one letter.
constexpr ScaleWord HINDI_SCALE_WORDS[] = {
    {u"हज़ार", 1e3}, {u"हजार", 1e3}, {u"लाख", 1e5}, {u"करोड़", 1e7},
    {u"करोड़", 1e7}, {u"करोड", 1e7}, {u"अरब", 1e9}, {u"खरब", 1e11},
};
constexpr ScaleWord GERMAN_SCALE_WORDS[] = {
    {u"tausend", 1e3}, {u"tsd.", 1e3},      {u"million", 1e6},    {u"millionen", 1e6}, {u"mio.", 1e6},
    {u"mio", 1e6},     {u"milliarde", 1e9}, {u"milliarden", 1e9}, {u"mrd.", 1e9},      {u"mrd", 1e9},
};
constexpr ScaleWord DUTCH_SCALE_WORDS[] = {
    {u"duizend", 1e3}, {u"miljoen", 1e6}, {u"mln.", 1e6}, {u"mln", 1e6},
    {u"miljard", 1e9}, {u"mld.", 1e9},    {u"mld", 1e9},
};
constexpr ScaleWord ITALIAN_SCALE_WORDS[] = {
    {u"mila", 1e3}, {u"milione", 1e6}, {u"milioni", 1e6}, {u"miliardo", 1e9}, {u"miliardi", 1e9},
};
constexpr ScaleWord SPANISH_SCALE_WORDS[] = {
    {u"mil millones", 1e9}, {u"mil", 1e3}, {u"millón", 1e6}, {u"millon", 1e6}, {u"millones", 1e6},
};
constexpr ScaleWord PORTUGUESE_SCALE_WORDS[] = {
    {u"milhão", 1e6}, {u"milhao", 1e6}, {u"milhões", 1e6}, {u"milhoes", 1e6}, {u"bilhão", 1e9}, {u"bilhões", 1e9},
};
constexpr ScaleWord FRENCH_SCALE_WORDS[] = {
    {u"mille", 1e3},
    {u"milliard", 1e9},
    {u"milliards", 1e9},
};
constexpr ScaleWord INDONESIAN_SCALE_WORDS[] = {
    {u"ribu", 1e3}, {u"rb", 1e3}, {u"juta", 1e6}, {u"jt", 1e6}, {u"miliar", 1e9}, {u"triliun", 1e12},
};
constexpr ScaleWord SWAHILI_SCALE_WORDS[] = {
    {u"elfu", 1e3},
    {u"milioni", 1e6},
    {u"bilioni", 1e9},
};
constexpr ScaleWord ARABIC_SCALE_WORDS[] = {
    {u"ألف", 1e3},
    {u"مليون", 1e6},
    {u"مليار", 1e9},
};

// Every scale word, longest first; a word two tables share means the same in both.
const QList<ScaleWord>& scale_words() {
    static const QList<ScaleWord> Words = [] {
        QList<ScaleWord> Out;
        const auto add = [&Out](const auto& Table) {
            for (const ScaleWord& Word : Table) {
                if (std::none_of(Out.cbegin(), Out.cend(),
                                 [&](const ScaleWord& Seen) { return Seen.Word == Word.Word; })) {
                    Out.append(Word);
                }
            }
        };
        add(ENGLISH_SCALE_WORDS);
        add(INDIAN_SCALE_WORDS);
        add(HINDI_SCALE_WORDS);
        add(GERMAN_SCALE_WORDS);
        add(DUTCH_SCALE_WORDS);
        add(ITALIAN_SCALE_WORDS);
        add(SPANISH_SCALE_WORDS);
        add(PORTUGUESE_SCALE_WORDS);
        add(FRENCH_SCALE_WORDS);
        add(INDONESIAN_SCALE_WORDS);
        add(SWAHILI_SCALE_WORDS);
        add(ARABIC_SCALE_WORDS);
        std::stable_sort(Out.begin(), Out.end(), [](const ScaleWord& Left, const ScaleWord& Right) {
            return Left.Word.size() > Right.Word.size();
        });
        return Out;
    }();
    return Words;
}

// The scale words as one case-blind alternation, none of them inside a longer word.
const QString& scale_word_pattern() {
    static const QString Pattern = [] {
        QStringList Alternatives;
        for (const ScaleWord& Word : scale_words()) {
            QString Escaped =
                QRegularExpression::escape(Word.Word.toString()).replace(QStringLiteral("\\ "), QStringLiteral("\\s"));
            if (Word.Word.back().isLetterOrNumber() || Word.Word.back().isMark()) {
                Escaped += QStringLiteral("(?![\\p{L}\\p{M}])");
            }
            Alternatives << Escaped;
        }
        return QStringLiteral("(?:") + Alternatives.join(u'|') + u')';
    }();
    return Pattern;
}

// The multiplier of a scale word the pattern matched.
double scale_multiplier_of(QStringView Matched) {
    const QString Key = collapse_whitespace(Matched.toString()).toLower();
    for (const ScaleWord& Word : scale_words()) {
        if (Key == Word.Word) {
            return Word.Multiplier;
        }
    }
    return 1.0;
}

// How the words of scale of the languages the regions write begin.
constexpr QStringView UNKNOWN_SCALE_STEMS =
    u"(?:mil|bil|tril|quadril|mrd|mia|mio|mln|mld|lakh|lac|crore|juta|miliar|triliun|ribu|elfu|tausend|thousand|"
    u"mille)";

// A word right after a figure that looks like a word of scale this reader has no table row
// for ("Billiarden", "trillones", "Mia."): the figure alone would be far from what the call
// means.
const QRegularExpression& unknown_scale_word_pattern() {
    static const QRegularExpression Pattern = text_pattern(
        QStringLiteral("^\\p{Zs}?") + UNKNOWN_SCALE_STEMS.toString() + QStringLiteral("[\\p{L}\\p{M}]*\\.?"),
        QRegularExpression::CaseInsensitiveOption);
    return Pattern;
}

// The word between an amount's token and its figure ("milioni" of "TSh milioni 50"), or
// empty when the figure follows the token at once.
QString scale_word_before_figure(const QString& Display) {
    static const QRegularExpression Pattern =
        text_pattern(u"^[^\\d\\p{L}]*[\\p{L}]+[^\\p{L}\\d]*\\p{Zs}?([\\p{L}\\p{M}]+\\.?)\\p{Zs}?\\d");
    return Pattern.match(Display).captured(1);
}

// The figure of an amount: digits grouped the Indian way ("25,00,000"), or by threes with
// one and the same separator (a space, a no-break space, a comma, a point or an
// apostrophe), or ungrouped; then its decimals. A separator groups only the three digits
// after it (two in the Indian grouping), and a tab or a line break is never one: the "24"
// of "USD 400,000 <tab> 24 months" is the next cell's.
constexpr QStringView AMOUNT_FIGURE_PATTERN =
    u"(?:\\d{1,2}(?:,\\d{2})+,\\d{3}(?!\\d)|\\d{1,3}([ \\x{a0}\\x{202f},.'\\x{2019}])\\d{3}(?!\\d)"
    u"(?:\\g{-1}\\d{3}(?!\\d))*|\\d+)(?:(?!\\g{-1})[.,]\\d+)?";

// The blank an amount's token, figure and scale word may stand apart by: one space of a
// line, never a tab nor a line break.
constexpr QStringView AMOUNT_BLANK_PATTERN = u"\\p{Zs}";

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

// The signs a country writes for its own dollar where the currency table has only the
// code: "L$ 5,000" is Liberian dollars, "N$ 250 000" Namibian ones.
struct LocalDollarSign {
    QStringView Sign;
    QStringView Code;
};
constexpr std::array<LocalDollarSign, 12> LOCAL_DOLLAR_SIGNS = {{
    {u"Bds$", u"BBD"},
    {u"BD$", u"BMD"},
    {u"BZ$", u"BZD"},
    {u"CI$", u"KYD"},
    {u"FJ$", u"FJD"},
    {u"SI$", u"SBD"},
    {u"TT$", u"TTD"},
    {u"G$", u"GYD"},
    {u"J$", u"JMD"},
    {u"L$", u"LRD"},
    {u"N$", u"NAD"},
    {u"S$", u"SGD"},
}};

// The signs calls write for a currency whose row in the currency table has only its code:
// "Rp 500 juta" is in rupiah.
constexpr std::array<LocalDollarSign, 6> LOCAL_CURRENCY_SIGNS = {{
    {u"Rp", u"IDR"},
    {u"TSh", u"TZS"},
    {u"USh", u"UGX"},
    {u"\u20a6", u"NGN"},
    {u"\u20b5", u"GHS"},
    {u"\u09f3", u"BDT"},
}};

// Whether Text holds Sign with no letter just before it ("L$" in "L$ 5,000", not in "AL$").
bool holds_sign(const QString& Text, QStringView Sign) {
    for (qsizetype At = Text.indexOf(Sign); At >= 0; At = Text.indexOf(Sign, At + 1)) {
        if (At == 0 || !Text.at(At - 1).isLetter()) {
            return true;
        }
    }
    return false;
}

// The tokens an amount may carry: the currency table's codes and symbols, the local dollar
// signs, the words calls write for a currency ("euros", "pounds", "dollars", "rupees") and
// the shillings' and the rand's own marks ("Kshs.", "R500 000"), longest first.
const QStringList& amount_tokens_longest_first() {
    static const QStringList Tokens = [] {
        QStringList Out = currency_tokens_longest_first();
        for (const LocalDollarSign& Sign : LOCAL_DOLLAR_SIGNS) {
            Out << Sign.Sign.toString();
        }
        for (const LocalDollarSign& Sign : LOCAL_CURRENCY_SIGNS) {
            Out << Sign.Sign.toString();
        }
        for (const QStringView Word : {QStringView(u"pounds sterling"),
                                       QStringView(u"dollars"),
                                       QStringView(u"sterling"),
                                       QStringView(u"dollar"),
                                       QStringView(u"rupees"),
                                       QStringView(u"pounds"),
                                       QStringView(u"euros"),
                                       QStringView(u"rupee"),
                                       QStringView(u"pound"),
                                       QStringView(u"euro"),
                                       QStringView(u"Kshs."),
                                       QStringView(u"Kshs"),
                                       QStringView(u"Ksh"),
                                       QStringView(u"R"),
                                       QStringView(u"\u0930\u0941\u092a\u092f\u0947"),
                                       QStringView(u"\u0930\u0941\u092a\u090f"),
                                       QStringView(u"rupiah"),
                                       QStringView(u"\u062f\u0648\u0644\u0627\u0631"),
                                       QStringView(u"\u064a\u0648\u0631\u0648"),
                                       QStringView(u"reais")}) {
            Out << Word.toString();
        }
        std::stable_sort(Out.begin(), Out.end(),
                         [](const QString& Left, const QString& Right) { return Left.size() > Right.size(); });
        return Out;
    }();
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

// The words for a currency that calls write only after its figure ("3,000,000 yen",
// "50,000,000 원"): before a figure they are other words ("won 3 awards").
constexpr std::array<QStringView, 4> AFTER_FIGURE_WORDS = {u"yen", u"won", u"\u5186", u"\uc6d0"};

// One token as a pattern: matched literally; a token that begins or ends with a letter
// does not match inside a longer word, and a currency code matches only in capitals, so
// that "all 25" or "5 lakh" name no currency.
QString token_pattern(const QString& Token) {
    QString Out = QRegularExpression::escape(Token);
    // The rand's "R" only in capitals and just before its figure: "R500 000", "R 2 million".
    if (Token == u"R") {
        return QStringLiteral("(?<!\\p{L})(?-i:R)(?=\\s?\\d)");
    }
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
        for (const QString& Token : amount_tokens_longest_first()) {
            Alternatives << token_pattern(Token);
        }
        const QString Tokens = Alternatives.join(u'|');
        QStringList After;
        for (const QStringView Word : AFTER_FIGURE_WORDS) {
            After << token_pattern(Word.toString());
        }
        const QString Scale = scale_word_pattern();
        const QString Blank = AMOUNT_BLANK_PATTERN.toString() + u'?';
        // The figure keeps a full stop or comma that closes it ("USD 5,000.").
        const QString Figure = AMOUNT_FIGURE_PATTERN.toString() + QStringLiteral("(?:[.,](?!\\d))?");
        // A word of scale may also stand between the token and its figure, as Swahili and
        // Indonesian calls write it ("TSh milioni 50", "Rp miliar 2"); a scale-like word there
        // that the tables lack is taken in too, so that the amount is known to be unread.
        const QString ScaleBefore = QStringLiteral("(?:") + Scale + u'|' + UNKNOWN_SCALE_STEMS.toString() +
                                    QStringLiteral("[\\p{L}\\p{M}]*\\.?)");
        // A year before "won" or "yen" is no amount ("in 2019 won the prize").
        const QString Text = QStringLiteral("(?:(?:") + Tokens + u')' + Blank + Figure + QStringLiteral("(?:") + Blank +
                             Scale + QStringLiteral(")?|(?:") + Tokens + u')' + Blank + ScaleBefore + Blank + Figure +
                             QStringLiteral("|(?!(?:19|20)\\d{2}\\s?(?i:won|yen)\\b)") + Figure + Blank + Scale + u'?' +
                             Blank + QStringLiteral("(?:") + Tokens + u'|' + After.join(u'|') + QStringLiteral("))");
        // Tried only where an amount may start (first_amount): "\\G" pins it there.
        return text_pattern(QStringLiteral("\\G") + Text, QRegularExpression::CaseInsensitiveOption);
    }();
    return Pattern;
}

const QRegularExpression& bounded_scale_word_pattern() {
    static const QRegularExpression Pattern = text_pattern(
        QStringLiteral("(?<![\\p{L}\\p{M}])%1").arg(scale_word_pattern()), QRegularExpression::CaseInsensitiveOption);
    return Pattern;
}

const QRegularExpression& rupee_abbreviation_pattern() {
    static const QRegularExpression Pattern = text_pattern(u"\\bRs\\.?", QRegularExpression::CaseInsensitiveOption);
    return Pattern;
}

// The leftmost amount in Text. Every amount holds a digit at most a token and one blank
// after its start, so only the positions that close before a digit are tried; searching
// the whole alternation at every position of a long call would be far slower.
QRegularExpressionMatch first_amount(const QString& Text, qsizetype From = 0) {
    static const qsizetype Reach = [] {
        qsizetype Longest = 0;
        for (const QString& Token : amount_tokens_longest_first()) {
            Longest = std::max(Longest, Token.size());
        }
        return Longest + 1;
    }();
    // The characters a token may begin with, in the cases in which it matches.
    static const QSet<QChar> TokenStarts = [] {
        QSet<QChar> Out;
        for (const QString& Token : amount_tokens_longest_first()) {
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
    qsizetype NextStart = From;
    for (qsizetype At = From; At < Text.size(); ++At) {
        if (!Text.at(At).isDigit()) {
            continue;
        }
        // A digit inside a figure ("0" of "1,000"): an amount starting there would also have
        // started at the figure's first digit. A figure after a blank may be a new one
        // ("In 2027 500,000 USD").
        const QChar Before = At > From ? Text.at(At - 1) : QChar();
        const bool AfterSeparator = Before == u',' || Before == u'.' || Before == u'\'' || Before == QChar(0x2019);
        if (Before.isDigit() || (AfterSeparator && At - 2 >= From && Text.at(At - 2).isDigit())) {
            continue;
        }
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
    // A list's bullet, or a number with "." or ")".
    static const QRegularExpression Pattern =
        text_pattern(QStringLiteral("^\\s*(?:[%1]|\\d+[.)])\\s+").arg(QStringView(LIST_BULLET_MARKS)));
    return Pattern;
}

const QRegularExpression& label_line_pattern() {
    static const QRegularExpression Pattern = text_pattern(u"^[A-Za-z][A-Za-z /&]{1,30}(?::|\\s[-\u2013]\\s)\\s*\\S");
    return Pattern;
}

const QRegularExpression& sentence_split_pattern() {
    // A time ("11:59 p.m. Eastern Time"), "U.S." and "e.g." end no sentence.
    static const QRegularExpression Pattern = text_pattern(
        u"(?<=[.!?\u0964\u061f])(?<!\\b[AaPp]\\.[Mm]\\.)(?<!\\bU\\.S\\.)(?<!\\be\\.g\\.)(?<!\\bi\\.e\\.)\\s+"
        u"(?=[A-Z0-9\"'(\\p{Lo}])");
    return Pattern;
}

const QRegularExpression& requirement_cue_pattern() {
    static const QRegularExpression Pattern = text_pattern(
        u"\\b(must|shall|should|required?|requirements?|requires|mandatory|eligib\\w*|ineligible|minimum|at "
        u"least|not less than|no more than|maximum of|only (?:registered|ngos?|organi[sz]ations?)|applicants?|"
        u"deadline|due date|(?:are|is|be) due|last date|closing date|applications? close\\w*|apply by|no later than|"
        u"submit\\w*|"
        u"attach\\w*|registered|registration|certificate|"
        u"audit\\w*|fcra|12a|80g|csr-?1|darpan|turnover|years? (?:of|old)|track record|experience of|"
        // French, Spanish and Portuguese.
        u"doit|doivent|devront|obligatoires?|\u00e9ligib\\w*|admissib\\w*|crit\u00e8res?|au moins|au minimum|"
        u"date limite|soumettre|soumis\\w*|joindre|enregistr\u00e9e?s?|debe|deben|deber\u00e1n?|requisitos?|"
        u"obligatori[oa]s?|elegib\\w*|al menos|como m\u00ednimo|fecha l\u00edmite|presentar|adjunt\\w*|"
        u"solicitantes|postulantes|deve|devem|dever\u00e3o|obrigat\u00f3ri[oa]s?|eleg\u00edve(?:l|is)|pelo menos|"
        u"no m\u00ednimo|prazo|plazo|hasta el \\d{1,2}|anexa\\w*|proponentes|"
        // German, Dutch, Italian, Indonesian, Swahili, Hindi and Arabic.
        u"muss|m\u00fcssen|erforderlich|verpflichtend|voraussetzung(?:en)?|antragsberechtigt\\w*|einzureichen|"
        u"einsendeschluss|moet|moeten|verplicht|vereist|voorwaarden?|devono|dovranno|"
        u"obbligatori[oa]|requisiti|ammissibil\\w*|entro il|scadenza|harus|wajib|persyaratan|syarat|batas waktu|"
        u"paling lambat|lazima|masharti|anapaswa|wanapaswa|\u091a\u093e\u0939\u093f\u090f|\u0905\u0928\u093f"
        u"\u0935\u093e\u0930\u094d\u092f|\u0906\u0935\u0936\u094d\u092f\u0915|\u092a\u093e\u0924\u094d\u0930|"
        u"\u064a\u062c\u0628|\u064a\u0646\u0628\u063a\u064a|\u0634\u0631\u0648\u0637)\\b",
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
    static const QRegularExpression Pattern = text_pattern(
        u"\\b(?:calls?|requests? for (?:proposals|applications)|notice of funding opportunity|funding opportunity|"
        u"expressions? of interest|invitation to submit|appel \\S+ (?:projets|propositions|candidatures)|"
        u"convocatorias?|llamados?|chamadas?|edital)\\b",
        QRegularExpression::CaseInsensitiveOption);
    return Pattern;
}

// A call heading that names no subject: "CALL FOR EXPRESSIONS OF INTEREST", "Request for
// Proposals", "Notice of Funding Opportunity"; an issuer's reference may follow.
const QRegularExpression& generic_call_heading_pattern() {
    static const QRegularExpression Pattern = text_pattern(
        u"^(?:(?:(?:fiscal\\s+year|fy)\\s*)?(?:19|20)\\d{2}\\s+)?(?:(?:open|new|public)\\s+)?(?:call\\s+for\\s+(?:(?:"
        u"project|full|grant)\\s+)?(?:proposals|applications|expressions?\\s+of\\s+interest|concept\\s+notes|"
        u"submissions)(?:\\s+and\\s+(?:full\\s+)?(?:proposals|applications))?|requests?\\s+for\\s+(?:proposals|"
        u"applications)|notice\\s+of\\s+funding\\s+"
        u"opportunity|funding\\s+opportunity(?:\\s+announcement)?|expressions?\\s+of\\s+interest|invitation\\s+to\\s+"
        u"submit\\s+proposals|appel\\s+\\S+\\s+(?:projets|propositions|candidatures))(?:\\s*\\([A-Z]{2,6}\\))?(?:\\s*(?"
        u":\\(?[A-Z]{2,6}\\)?|[-"
        u"\u2013:#]"
        u"|No\\.?|n\u00b0)?\\s*[A-Z0-9/\\-.]*\\d[A-Z0-9/\\-.]*)?\\s*:?$",
        QRegularExpression::CaseInsensitiveOption);
    return Pattern;
}

// Whether a line holds an amount or a date: a funding or timing line, never a title.
bool holds_amount_or_date(const QString& Line) {
    static const QRegularExpression YEAR_ONLY = text_pattern(u"\\b(?:19|20)\\d{2}\\b");
    if (!bare_dates(Line, NumericDateOrder::DayFirst).isEmpty()) {
        return true;
    }
    const QRegularExpressionMatch Amount = first_amount(Line);
    // A year after a name ("Open Call 2026") is no amount.
    return Amount.hasMatch() && !YEAR_ONLY.match(trim_unicode(Amount.captured(0))).hasMatch();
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
        u"^(?:(?:(?:U\\.S\\.|US|UK|Federal|State|National|Royal)\\s+)?(?:Ministry|Minist\u00e8re|Department|"
        u"Government|Embassy|Consulate|Office|Fondation|Fundaci\u00f3n|Funda\u00e7\u00e3o|Stiftung|Agence|Fondazione|"
        u"Stichting|Yayasan|Perkumpulan|Taasisi|Shirika|\u0645\u0624\u0633\u0633\u0629|\u062c\u0645\u0639\u064a\u0629)"
        u"\\b.*|.*\\b(?:"
        u"\u092b\u093e\u0909\u0902\u0921\u0947\u0936\u0928|\u091f\u094d\u0930\u0938\u094d\u091f|"
        u"Foundation|Trust|Fund|"
        u"Society|Agency|Council|Institute|Association|Alliance|Bank|Corporation|Charity|Charities|Network|"
        u"Endowment|Commission|Organi[sz]ation|Federation|Limited|Ltd\\.?|Inc\\.?|Philanthropies|Authority|"
        u"Board|Mission|Facility|Collaborative|Partnership))(?:\\s*\\([\\p{Lu}\\p{N}&.\\-]{2,12}\\))?$");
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
        u"priority (?:areas?|themes?|sectors?)|funding (?:priorities|areas?)|themes?|sectors?|what we (?:will )?fund|"
        u"we (?:will )?fund|program(?:me)? (?:focus|priorities)(?: areas?)?|priorities|the (?:trust|foundation|fund|"
        u"programme|program) (?:funds|supports)|l\u00edneas tem\u00e1ticas|lineas tematicas|ejes tem\u00e1ticos|"
        u"\u00e1reas? tem\u00e1ticas?|eixos tem\u00e1ticos|th\u00e9matiques(?: prioritaires)?|axes (?:prioritaires|"
        u"th\u00e9matiques)|domaines (?:prioritaires|d'intervention)|"
        // German, Dutch, Italian, Indonesian, Swahili, Portuguese and Spanish, Hindi, Arabic.
        u"(?:f\u00f6rder|themen)?schwerpunkte?|f\u00f6rderbereiche|themenfelder|handlungsfelder|speerpunten|"
        u"aandachtsgebieden|aree tematiche|ambiti (?:di intervento|tematici)|settori di intervento|"
        u"bidang (?:fokus|prioritas)|area fokus|fokus program|maeneo ya (?:kipaumbele|kuzingatia)|"
        u"\u00e1reas? priorit\u00e1rias?|eixos priorit\u00e1rios|"
        u"(?:\u092a\u094d\u0930\u093e\u0925\u092e\u093f\u0915\u0924\u093e|\u092b\u094b\u0915\u0938) "
        u"\u0915\u094d\u0937\u0947\u0924\u094d\u0930|"
        u"\u0627?\u0644?\u0645\u062c\u0627\u0644\u0627\u062a (?:\u0627\u0644\u062a\u0631\u0643\u064a\u0632|"
        u"\u0627\u0644\u062a\u0645\u0648\u064a\u0644|\u0630\u0627\u062a \u0627\u0644\u0623\u0648\u0644\u0648"
        u"\u064a\u0629))(?!\\p{L})"
        u"\\s*(?:(?::|\\s[-\u2013])\\s*(.*))?$",
        QRegularExpression::CaseInsensitiveOption);
    return Pattern;
}

// Words that show that a lead-in line (one that ends with a colon) opens a list of focus areas.
const QRegularExpression& focus_cue_pattern() {
    static const QRegularExpression Pattern = text_pattern(
        u"\\b(?:focus(?: areas?)?|thematic areas?|themes?|priority (?:areas?|themes?|sectors?)|sectors?|"
        u"areas? of (?:focus|work|intervention)|(?:what )?we (?:will )?(?:fund|support)|scope of (?:the )?work|"
        u"priorities)\\b",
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

// The funder telling what it will do ("We aim to tell applicants our decision within
// eight weeks"): nothing asked of the applicant.
const QRegularExpression& funder_promise_pattern() {
    static const QRegularExpression Pattern = text_pattern(
        u"^(?:we|the (?:foundation|trust|fund|agency|secretariat|panel|committee))\\s+(?:\\w+\\s+)?(?:aim|will|expect|"
        u"hope|plan|intend|may|can|try)\\s+(?:to\\s+)?(?:tell|inform|notify|contact|let|respond|reply|announce|"
        u"publish|share|acknowledge|review|visit)\\b|\\b(?:will|shall) be (?:notified|informed|contacted|told)\\b",
        QRegularExpression::CaseInsensitiveOption);
    return Pattern;
}

// Documents asked for in a sentence without a requirement word ("Please send your annual
// accounts and a letter of support").
const QRegularExpression& documents_asked_pattern() {
    static const QRegularExpression Pattern = text_pattern(
        u"\\b(?:please (?:send|provide|include|enclose|attach|upload|share)|letters? of (?:support|endorsement|"
        u"commitment|intent)|annual accounts|audited accounts|financial statements|annual reports?|"
        u"(?:you|applicants) (?:will )?need to (?:send|provide|include))\\b",
        QRegularExpression::CaseInsensitiveOption);
    return Pattern;
}

// A part of the proposal with its length: "Problem statement | 500 words", "Budget
// narrative (max. 2 pages)", "Summary: 1,500 characters".
const QRegularExpression& length_limit_pattern() {
    static const QRegularExpression Pattern =
        text_pattern(QStringLiteral("\\b\\d[\\d,.]*\\s*(?:") + length_unit_alternatives() + QStringLiteral(")\\b"),
                     QRegularExpression::CaseInsensitiveOption);
    return Pattern;
}

// The cells of a table row pasted as text: tab- or bar-separated.
QStringList table_cells(const QString& Line) {
    static const QRegularExpression SEPARATOR = text_pattern(u"\\t+|\\s+\\|\\s+|\\s*\\|\\s*(?=\\S)");
    QStringList Cells;
    for (const QString& Cell : Line.split(SEPARATOR)) {
        const QString Trimmed = trim_unicode(QString(Cell).remove(u'|'));
        if (!Trimmed.isEmpty()) {
            Cells << Trimmed;
        }
    }
    return Cells;
}

// A required section with its limit, as one checklist line; none for other lines.
std::optional<QString> section_limit_line(const QString& Line) {
    if (!length_limit_pattern().match(Line).hasMatch() || code_point_count(Line) > 160) {
        return std::nullopt;
    }
    const QStringList Cells = table_cells(Line);
    if (Cells.size() >= 2) {
        return Cells.front() + QStringLiteral(": ") + Cells.mid(1).join(QStringLiteral(", "));
    }
    // A sentence is read as one ("Proposals must not exceed 10 pages.").
    if (split_whitespace(Line).size() > 12) {
        return std::nullopt;
    }
    return Line;
}

// A table's header row ("Section | Word limit"): cells and no figure.
bool is_table_header(const QString& Line) {
    static const QRegularExpression DIGIT = text_pattern(u"\\d");
    return table_cells(Line).size() >= 2 && !DIGIT.match(Line).hasMatch() && code_point_count(Line) <= 90;
}

bool ends_a_sentence(const QString& Line);

// A numbered chapter heading ("1. BACKGROUND", "3. Financial allocation"): no
// requirement, whatever its number.
bool is_chapter_heading(const QString& Text) {
    static const QRegularExpression CHAPTER_WORDS = text_pattern(
        u"^(?:background|introduction|context|overview|summary|purpose|objectives?|aims?|scope|priorities|"
        u"eligibility(?: criteria)?|eligible (?:applicants|costs|activities)|who (?:can|may) apply|financial "
        u"(?:allocation|provisions|information)|funding(?: information)?|budget|award information|timeline|"
        u"(?:key |indicative )?(?:dates|calendar|timetable)|submission|how to apply|application (?:process|procedure)|"
        u"procedure|evaluation(?: criteria)?|selection(?: criteria)?|award criteria|contacts?|annex(?:es)?|general "
        u"(?:conditions|information)|legal (?:basis|provisions)|programme description|program description|"
        u"requirements|reporting|further information|questions)\\b",
        QRegularExpression::CaseInsensitiveOption);
    const qsizetype Words = split_whitespace(Text).size();
    if (Text.isEmpty() || Words > 8 || ends_a_sentence(Text)) {
        return false;
    }
    // Set in capitals: of a script without capitals (Devanagari, Arabic) no line is.
    bool HasCapital = false;
    bool IsUpper = true;
    for (const QChar Character : Text) {
        HasCapital = HasCapital || Character.isUpper();
        IsUpper = IsUpper && !Character.isLower();
    }
    return (HasCapital && IsUpper && Text.size() >= 4) || (Words <= 5 && CHAPTER_WORDS.match(Text).hasMatch());
}

// A heading's own words in the languages calls come in, with no figure or colon ("Fecha
// límite", "Closing date", "Date limite de dépôt", "Prazo"): lowercase words after the first,
// as Spanish, French and Portuguese write headings, so capitals alone do not tell.
bool is_section_heading_in_any_language(const QString& Text) {
    static const QRegularExpression WORDS = text_pattern(
        u"^(?:deadlines?|closing date|key dates|important dates|fechas?(?: límite| de cierre| importantes)?|"
        u"plazos?(?: de (?:presentación|inscripción))?|cierre(?: de la convocatoria)?|montos?|"
        u"financiación|financiamiento|presupuesto|requisitos|elegibilidad|quién(?:es)? puede[n]? "
        u"(?:postular|participar)|objetivos?|antecedentes|contexto|postulación|cómo postular|"
        u"documentos(?: requeridos)?|date limite(?: de (?:dépôt|soumission))?|dates? clés|calendrier|"
        u"montants?|financement|budget|critères(?: d'éligibilité)?|éligibilité|objectifs?|"
        u"contexte|soumission|prazos?(?: de inscrição)?|datas?(?: importantes)?|valores?|orçamento|"
        u"financiamento|elegibilidade|quem pode (?:participar|se inscrever)|inscrições|"
        u"documentação(?: obrigatória)?)$",
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression FIGURE = text_pattern(u"[\\d:]");
    return !FIGURE.match(Text).hasMatch() && WORDS.match(Text.trimmed()).hasMatch();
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
    return !Line.isEmpty() && QStringView(u".!?;,\u0964\u061f").contains(Line.back());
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
        u"dates?|timeline|schedule|crit\u00e8res?|\u00e9ligib\\w*|conditions?|dossier|candidatures?|pi\u00e8ces|"
        u"soumission|requisitos?|documentos?|documenta\u00e7\u00e3o|postulaci\u00f3n|elegib\\w*|inscri\u00e7\u00e3o|"
        u"candidatura|propuestas?|propostas?)\\b",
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

enum class LineKind { Empty, Bullet, Label, Heading, Prose, Section };

// A line that can be one cell of a table a PDF gives a cell a line: short, no sentence.
bool is_stacked_cell(const QString& Line) {
    return code_point_count(Line) <= 40 && split_whitespace(Line).size() <= 5 && !ends_a_sentence(Line);
}

struct ReadLine {
    LineKind Kind = LineKind::Empty;
    QString Text;     // trimmed; for a bullet, without its prefix
    int Number = -1;  // the number of a numbered line ("3. Eligible countries"), else -1
    // A line of the call's timetable ("Call opens (online portal): 1 March 2027"): a point
    // of its own, never joined to the line before or after it.
    bool IsTimetable = false;
};

// A line of a timetable, an event and its date, as a point reads it ("Closing date: 15
// April 2027" of a table row "Closing date <tab> 15 April 2027"); none for other lines. The
// event names no date and the date comes with a few words at most, so that a sentence
// with a colon ("Note: applications sent after 15 April 2027 will not be read") is none.
std::optional<QString> timetable_line(const QString& Line) {
    constexpr qsizetype MAX_VALUE_WORDS = 8;
    if (code_point_count(Line) > 120) {
        return std::nullopt;
    }
    const auto HasDate = [](const QString& Text) { return !bare_dates(Text, NumericDateOrder::DayFirst).isEmpty(); };
    const auto IsTimetable = [&](const QString& Event, const QString& When) {
        static const QRegularExpression LETTER = text_pattern(u"\\p{L}");
        return LETTER.match(Event).hasMatch() && !HasDate(Event) && HasDate(When) &&
               split_whitespace(When).size() <= MAX_VALUE_WORDS;
    };
    const QStringList Cells = table_cells(Line);
    if (Cells.size() >= 2) {
        const QString When = Cells.mid(1).join(QStringLiteral(", "));
        return IsTimetable(Cells.front(), When) ? std::optional<QString>(Cells.front() + QStringLiteral(": ") + When)
                                                : std::nullopt;
    }
    // The colon after the event's words, not one of a time ("17:00").
    static const QRegularExpression EVENT = text_pattern(u"^([^:]*[^\\d\\s:])\\s*:\\s*(\\S.*)$");
    const QRegularExpressionMatch Match = EVENT.match(Line);
    return Match.hasMatch() && IsTimetable(Match.captured(1), Match.captured(2)) ? std::optional<QString>(Line)
                                                                                 : std::nullopt;
}

// The number that opens a numbered line ("3." or "3)"), or -1.
int line_number_of(const QString& Line) {
    static const QRegularExpression NUMBERED = text_pattern(u"^\\s*(\\d{1,2})[.)]\\s+");
    const QRegularExpressionMatch Match = NUMBERED.match(Line);
    return Match.hasMatch() ? Match.captured(1).toInt() : -1;
}

// A short line whose words of four letters or more all open with a capital: "Eligible
// Countries", "Project Summary".
bool is_title_cased(const QString& Line) {
    const QStringList Words = split_whitespace(Line);
    bool HasLongWord = false;
    for (const QString& Word : Words) {
        if (Word.size() >= 4 && Word.front().isLetter()) {
            HasLongWord = true;
            if (!Word.front().isUpper()) {
                return false;
            }
        }
    }
    return HasLongWord;
}

// Each line of the call told apart by its own shape: empty, a bullet (a wrapped item's
// lower-case rest joined to it), a section's limit, a heading, a label line or prose.
QList<ReadLine> lines_by_shape(const QString& RawText) {
    QList<ReadLine> Lines;
    for (const QString& RawLine : split_lines(RawText)) {
        const QString Line = trim_unicode(RawLine);
        const std::optional<QString> Bullet = without_bullet_prefix(Line);
        if (Line.isEmpty()) {
            Lines.append({LineKind::Empty, Line});
        } else if (!Bullet && !Lines.isEmpty() && Lines.back().Kind == LineKind::Bullet && Line.front().isLower()) {
            // A list item wrapped over lines (a PDF's text) goes on in lower case: one item.
            Lines.back().Text += u' ' + Line;
        } else if (const std::optional<QString> Section = section_limit_line(Bullet.value_or(Line))) {
            Lines.append({LineKind::Section, *Section});
        } else if (Bullet && is_chapter_heading(*Bullet)) {
            Lines.append({LineKind::Heading, *Bullet});
        } else if (Bullet) {
            Lines.append({LineKind::Bullet, *Bullet, line_number_of(Line)});
        } else if (is_table_header(Line)) {
            Lines.append({LineKind::Heading, Line});
        } else if (label_line_pattern().match(Line).hasMatch() && code_point_count(Line) < 90) {
            Lines.append({LineKind::Label, Line});
        } else {
            Lines.append({LineKind::Prose, Line});
        }
    }
    return Lines;
}

// Whether the line at Index parts the prose around it: no prose, or past either end.
bool separates(const QList<ReadLine>& Lines, qsizetype Index) {
    return Index < 0 || Index >= Lines.size() || Lines[Index].Kind != LineKind::Prose;
}

bool is_heading_shaped(const QList<ReadLine>& Lines, qsizetype Index) {
    return Lines[Index].Kind == LineKind::Label ||
           (Lines[Index].Kind == LineKind::Prose && has_heading_shape(Lines[Index].Text));
}

// A line that goes on in lower case on the next is a wrapped sentence.
bool wraps_on(const QList<ReadLine>& Lines, qsizetype Index) {
    return Index + 1 < Lines.size() && Lines[Index + 1].Kind == LineKind::Prose &&
           Lines[Index + 1].Text.front().isLower();
}

// A line that is whole in itself: a sentence, or a field with its date or amount
// ("Deadline for full proposals (invited applicants only): 30 September 2027"). What
// follows it starts anew.
bool is_complete(const QList<ReadLine>& Lines, qsizetype Index) {
    const QString& Text = Lines[Index].Text;
    return ends_a_sentence(Text) || (Text.contains(u':') && holds_amount_or_date(Text));
}

// Where the letterhead block at the top ends (one past its last line), 0 when the call has
// none: the few short lines before the first blank line.
qsizetype letterhead_end(const QList<ReadLine>& Lines) {
    qsizetype TopStart = 0;
    while (TopStart < Lines.size() && Lines[TopStart].Kind == LineKind::Empty) {
        ++TopStart;
    }
    qsizetype TopEnd = TopStart;
    bool IsLetterhead = true;
    for (; TopEnd < Lines.size() && Lines[TopEnd].Kind != LineKind::Empty; ++TopEnd) {
        IsLetterhead = IsLetterhead && is_heading_shaped(Lines, TopEnd);
    }
    if (IsLetterhead && TopEnd < Lines.size() && TopEnd - TopStart <= 4) {
        return TopEnd;
    }
    // A pasted call often keeps no blank line under its letterhead: two to four short
    // lines at the top, none of them the start of a sentence, still make one.
    qsizetype RunEnd = TopStart;
    while (RunEnd < Lines.size() && is_heading_shaped(Lines, RunEnd) && !wraps_on(Lines, RunEnd)) {
        ++RunEnd;
    }
    return RunEnd - TopStart >= 2 && RunEnd - TopStart <= 4 && RunEnd < Lines.size() ? RunEnd : 0;
}

// A short line over a paragraph or a list that starts anew is its heading when it reads
// as one: a chapter's words ("Who can apply", "Submission", "Fecha límite") or capitals
// on its words ("Eligible Countries"). The line above is no prose, or prose that is whole.
bool heads_a_paragraph(const QList<ReadLine>& Lines, qsizetype Index) {
    const QString& Text = Lines[Index].Text;
    if (Index + 1 >= Lines.size() || split_whitespace(Text).size() > 5) {
        return false;
    }
    const ReadLine& Next = Lines[Index + 1];
    const bool AfterProse = !separates(Lines, Index - 1);
    if (AfterProse && !is_complete(Lines, Index - 1)) {
        return false;
    }
    const bool OverText = Next.Kind == LineKind::Prose && (Next.Text.front().isUpper() || Next.Text.front().isDigit());
    const bool OverList =
        AfterProse && (Next.Kind == LineKind::Bullet || Next.Kind == LineKind::Section || Next.Kind == LineKind::Label);
    return (OverText || OverList) && (is_chapter_heading(Text) || is_title_cased(Text) ||
                                      is_section_heading_in_any_language(Text) || opens_focus_list(Text));
}

// A heading-shaped prose line that is no wrapped sentence is a heading when it ends with a
// colon, stands alone, lies in the letterhead (before LetterheadEnd) or heads a paragraph.
void mark_prose_headings(QList<ReadLine>& Lines, qsizetype LetterheadEnd) {
    for (qsizetype Index = 0; Index < Lines.size(); ++Index) {
        ReadLine& Line = Lines[Index];
        if (Line.Kind != LineKind::Prose || !has_heading_shape(Line.Text)) {
            continue;
        }
        const bool Wraps = wraps_on(Lines, Index);
        const bool StandsAlone = separates(Lines, Index - 1) && separates(Lines, Index + 1);
        const bool InLetterhead = Index < LetterheadEnd;
        if (!Wraps && (Line.Text.endsWith(u':') || StandsAlone || InLetterhead || heads_a_paragraph(Lines, Index))) {
            Line.Kind = LineKind::Heading;
        }
    }
}

// A table as a PDF gives it, a cell a line and a row a paragraph (a header row without
// figures, then rows of as many cells with them), is no prose: its cells are read as
// headings, never as sentences.
void mark_stacked_table_cells(QList<ReadLine>& Lines) {
    QList<std::pair<qsizetype, qsizetype>> Blocks;  // [first, last] lines of each paragraph
    for (qsizetype Index = 0; Index < Lines.size();) {
        if (Lines[Index].Kind != LineKind::Prose && Lines[Index].Kind != LineKind::Heading) {
            ++Index;
            continue;
        }
        qsizetype Last = Index;
        while (Last + 1 < Lines.size() &&
               (Lines[Last + 1].Kind == LineKind::Prose || Lines[Last + 1].Kind == LineKind::Heading)) {
            ++Last;
        }
        const bool IsCells = std::all_of(Lines.cbegin() + Index, Lines.cbegin() + Last + 1,
                                         [](const ReadLine& Line) { return is_stacked_cell(Line.Text); });
        const bool Adjoins =
            !Blocks.isEmpty() && std::all_of(Lines.cbegin() + Blocks.back().second + 1, Lines.cbegin() + Index,
                                             [](const ReadLine& Line) { return Line.Kind == LineKind::Empty; });
        if (!IsCells || Last == Index) {
            Blocks.clear();
        } else {
            if (!Blocks.isEmpty() && (!Adjoins || Blocks.back().second - Blocks.back().first != Last - Index)) {
                Blocks.clear();
            }
            Blocks.append({Index, Last});
            static const QRegularExpression DIGIT = text_pattern(u"\\d");
            const auto HasFigure = [&](std::pair<qsizetype, qsizetype> Block) {
                for (qsizetype Each = Block.first; Each <= Block.second; ++Each) {
                    if (DIGIT.match(Lines[Each].Text).hasMatch()) {
                        return true;
                    }
                }
                return false;
            };
            if (Blocks.size() >= 2 && !HasFigure(Blocks.front()) && HasFigure(Blocks.back())) {
                for (const auto& [First, End] : Blocks) {
                    for (qsizetype Each = First; Each <= End; ++Each) {
                        Lines[Each].Kind = LineKind::Heading;
                    }
                }
            }
        }
        Index = Last + 1;
    }
}

// The lines of a timetable stand apart from each other and from the prose around them,
// unless the line is part of a sentence wrapped over lines.
void mark_timetable_lines(QList<ReadLine>& Lines) {
    for (qsizetype Index = 0; Index < Lines.size(); ++Index) {
        ReadLine& Line = Lines[Index];
        if (Line.Kind != LineKind::Prose || wraps_on(Lines, Index) ||
            (!separates(Lines, Index - 1) && !is_complete(Lines, Index - 1))) {
            continue;
        }
        if (const std::optional<QString> Entry = timetable_line(Line.Text)) {
            Line.Text = *Entry;
            Line.IsTimetable = true;
        }
    }
}

// A numbered line is a heading, whatever its words, when it is no item of a numbered
// list: the line above is not the number before it, and what follows at once is text of
// another kind ("3. Eligible countries" over its bullets).
void mark_numbered_headings(QList<ReadLine>& Lines) {
    for (qsizetype Index = 0; Index < Lines.size(); ++Index) {
        ReadLine& Line = Lines[Index];
        if (Line.Kind != LineKind::Bullet || Line.Number < 0 || !has_heading_shape(Line.Text) ||
            split_whitespace(Line.Text).size() > 6) {
            continue;
        }
        const bool FollowsItsNumber =
            Index > 0 && Lines[Index - 1].Kind == LineKind::Bullet && Lines[Index - 1].Number == Line.Number - 1;
        const bool IsFollowed = Index + 1 < Lines.size() && Lines[Index + 1].Kind != LineKind::Empty &&
                                Lines[Index + 1].Number < 0 && Lines[Index + 1].Kind != LineKind::Heading;
        if (!FollowsItsNumber && IsFollowed) {
            Line.Kind = LineKind::Heading;
        }
    }
}

// Whether Line is a limit and nothing more ("300 words", "2 pages"): a table's limit cell.
bool is_bare_limit(const QString& Line) {
    static const QRegularExpression LETTER = text_pattern(u"\\p{L}");
    const QRegularExpressionMatch Limit = length_limit_pattern().match(Line);
    return Limit.hasMatch() &&
           !LETTER.match(QString(Line).remove(Limit.capturedStart(), Limit.capturedLength())).hasMatch();
}

// A row of a table of sections as a PDF gives it, the section's name over its limit and the
// row a paragraph of its own, is the section with its limit, as the row reads pasted.
void join_stacked_section_rows(QList<ReadLine>& Lines) {
    for (qsizetype Index = 1; Index < Lines.size(); ++Index) {
        const ReadLine& Name = Lines[Index - 1];
        const ReadLine& Limit = Lines[Index];
        const bool IsRow = (Index < 2 || Lines[Index - 2].Kind == LineKind::Empty) &&
                           (Index + 1 >= Lines.size() || Lines[Index + 1].Kind == LineKind::Empty);
        if (IsRow && Limit.Kind == LineKind::Section && is_bare_limit(Limit.Text) && Name.Kind == LineKind::Prose &&
            is_stacked_cell(Name.Text) && !length_limit_pattern().match(Name.Text).hasMatch()) {
            Lines[Index - 1] = {LineKind::Section, Name.Text + QStringLiteral(": ") + Limit.Text};
            Lines.removeAt(Index);
        }
    }
}

// The call's lines, each told apart as a person reads a call: bullets, label lines, headings
// (a line that stands alone, ends with a colon, or belongs to the letterhead block at the top)
// and prose.
QList<ReadLine> read_lines(const QString& RawText) {
    QList<ReadLine> Lines = lines_by_shape(RawText);
    join_stacked_section_rows(Lines);
    mark_prose_headings(Lines, letterhead_end(Lines));
    mark_stacked_table_cells(Lines);
    mark_timetable_lines(Lines);
    mark_numbered_headings(Lines);
    return Lines;
}

struct Unit {
    bool IsBullet = false;
    QString Text;
    // An item of a list that asks nothing, or a list's lead-in: the Description keeps it
    // whatever its length, so that no line of the call is lost from every field.
    bool IsListItem = false;
    bool IsLeadIn = false;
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

QString focus_area_of_bullet(const QString& Text);
QString country_list_name(const QString& Heading);

// Whether Line, met under a focus heading, leads into more of its areas ("In its second year
// the Fund also supports these areas:") rather than opening a list of another kind: a
// sentence ending with a colon that asks nothing and names no countries.
bool leads_into_more_focus_areas(const QString& Line) {
    return Line.endsWith(u':') && split_whitespace(Line).size() >= MIN_SENTENCE_WORDS &&
           context_of_heading(Line) != BulletContext::Asking && country_list_name(Line).isEmpty();
}

// The name a heading gives a list of countries ("Eligible countries", "Pays éligibles"),
// without its closing colon; empty for any other heading.
QString country_list_name(const QString& Heading) {
    static const QRegularExpression COUNTRIES = text_pattern(u"\\b(?:countries|territories|pays|pa\u00edses|paises)\\b",
                                                             QRegularExpression::CaseInsensitiveOption);
    const QString Name = trim_unicode(QString(Heading).remove(QRegularExpression(QStringLiteral(":\\s*$"))));
    return split_whitespace(Name).size() <= 6 && COUNTRIES.match(Name).hasMatch() ? Name : QString();
}

// Whether Text names the deadline with its date, in any language the dates are read in.
bool names_the_deadline(const QString& Text) {
    return names_a_deadline(Text) && !bare_dates(Text).isEmpty();
}

QList<Unit> paragraph_units(const QString& RawText) {
    QList<Unit> Units;
    QStringList Paragraph;
    BulletContext Context = BulletContext::Asking;
    // The bullets under a heading of countries make one point, the list a writer checks.
    QString CountryList;
    qsizetype CountryUnit = -1;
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
                if (!CountryList.isEmpty() && Context != BulletContext::Focus) {
                    if (CountryUnit < 0) {
                        CountryUnit = Units.size();
                        Units.append({true, CountryList + QStringLiteral(": ") + focus_area_of_bullet(Line.Text)});
                    } else {
                        Units[CountryUnit].Text += QStringLiteral(", ") + focus_area_of_bullet(Line.Text);
                    }
                    break;
                }
                if (Context == BulletContext::Asking ||
                    (Context == BulletContext::Narrative && is_requirement_text(Line.Text))) {
                    Units.append({true, Line.Text});
                } else if (Context == BulletContext::Narrative) {
                    Units.append({false, Line.Text, true});
                }
                break;
            case LineKind::Label:
                Flush();
                CountryList.clear();
                Context = opens_focus_list(Line.Text) ? BulletContext::Focus : BulletContext::Asking;
                // A labelled demand ("Deadline: 31 March", "Scadenza: 15 marzo") is a point;
                // other fields are not.
                if (requirement_label_pattern().match(line_label(Line.Text)).hasMatch() ||
                    names_a_deadline(line_label(Line.Text))) {
                    Units.append({true, collapse_whitespace(Line.Text)});
                }
                break;
            case LineKind::Heading:
                Flush();
                // The sentence under a focus heading that leads into its list ("The Fund
                // supports projects in the following areas:") is narrative; the items stay
                // the focus areas.
                if (Context == BulletContext::Focus && !opens_focus_list(Line.Text) &&
                    leads_into_more_focus_areas(Line.Text)) {
                    Units.append({false, Line.Text, false, true});
                    break;
                }
                Context = context_of_heading(Line.Text);
                CountryList = country_list_name(Line.Text);
                CountryUnit = -1;
                // A line alone that gives the deadline is no heading but the call's date.
                if (names_the_deadline(Line.Text)) {
                    Units.append({true, collapse_whitespace(Line.Text)});
                }
                break;
            case LineKind::Section:
                Flush();
                Units.append({true, Line.Text});
                break;
            case LineKind::Prose:
                if (Context == BulletContext::Focus && !opens_focus_list(Line.Text) &&
                    leads_into_more_focus_areas(Line.Text)) {
                    Flush();
                    Units.append({false, Line.Text, false, true});
                    break;
                }
                // A lead-in ("Proposals may address these focus areas:") heads the bullets after it.
                Context = Line.Text.endsWith(u':') ? context_of_heading(Line.Text) : BulletContext::Asking;
                CountryList = Line.Text.endsWith(u':') ? country_list_name(Line.Text) : QString();
                CountryUnit = -1;
                if (Line.IsTimetable) {
                    Flush();
                    Paragraph << Line.Text;
                    Flush();
                    break;
                }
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
     u"\\b(?:deadlines?|due date|(?:are|is|be) due|closing date|last date|submission date|no later than|apply by|"
     u"closes? at|fecha l\u00edmite|fecha limite|fecha de cierre|plazo|prazo|data limite|date limite|"
     u"applications? close\\w*|closes on|(?:submit\\w*|sent|received|reach\\w*)\\b[^.\\n]{0,40}?\\bby\\s+(?:the\\s+)?"
     u"(?:\\d|january|february|march|april|may|june|july|august|september|october|november|december|end\\b|"
     u"midnight)|"
     // "hasta el 30 de abril", "jusqu'au 15 mars", "at\u00e9 10 de setembro": a day of a month.
     u"(?:hasta|jusqu'au|jusqu\u2019au|avant "
     u"le|at\u00e9)\\s+(?:el\\s+|le\\s+|o\\s+(?:dia\\s+)?)?\\d{1,2}(?:\\s+de)?\\s+"
     u"(?:enero|febrero|marzo|abril|mayo|junio|julio|agosto|septiembre|setiembre|octubre|noviembre|diciembre|"
     u"janvier|f\u00e9vrier|mars|avril|mai|juin|juillet|ao\u00fbt|septembre|octobre|novembre|d\u00e9cembre|"
     u"janeiro|fevereiro|mar\u00e7o|maio|junho|julho|setembro|outubro|novembro|dezembro))"},
    {u"Documents",
     u"\\b(?:document\\w*|attach\\w*|certificates?|proofs?|upload\\w*|submit along|cop(?:y|ies)|annex\\w*|"
     u"enclos\\w*|statements?|reports?|letters?|deeds?|resolutions?|proposal contents?|"
     u"contents? of the proposal|"
     u"proposals? (?:must|should|shall|will) (?:include|contain|cover))\\b"},
    {u"Budget",
     u"\\b(?:budget\\w*|grant amount|grant size|grants? of up to|funding|co-?fund\\w*|costs?|costing|financ\\w*|"
     u"overheads?|match(?:ed|ing)? funds?|cost[- ]?shar\\w*|\\d+\\s*%\\s*match\\w*|"
     // The same words in the other languages the regions write.
     u"cost[oi]|\\w*kosten|bijdrage|zuschuss\\w*|contribut[oi]|biaya|anggaran|gharama|bajeti|"
     u"\u092c\u091c\u091f|\u0932\u093e\u0917\u0924|(?:\u0627\u0644)?(?:\u0645\u064a\u0632\u0627\u0646\u064a|"
     u"\u062a\u0643\u0627\u0644\u064a|\u062a\u0643\u0644\u0641)\\w*)\\b"},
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

// The first category whose words Text holds, or none; a deadline phrase of any language
// with a date names the Deadline.
std::optional<QString> category_named_in(const QString& Text) {
    for (qsizetype Index = 0; Index < qsizetype(CATEGORY_PATTERNS.size()); ++Index) {
        if (category_patterns()[Index].match(Text).hasMatch() ||
            (CATEGORY_PATTERNS[Index].Category == u"Deadline" && names_a_deadline(Text) &&
             !bare_dates(Text).isEmpty())) {
            return CATEGORY_PATTERNS[Index].Category.toString();
        }
    }
    return std::nullopt;
}

bool reads_as_organisation(const QString& Line);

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
    // A generic call heading ("CALL FOR EXPRESSIONS OF INTEREST") takes the subject line
    // under it; a line holding an amount or a date is never the title. Of two lines of the
    // same strength the first wins.
    constexpr qsizetype TITLE_SEARCH_LINES = 8;
    // An issuer's reference ("Funding Opportunity Number: HRSA-27-041") names no subject.
    static const QRegularExpression REFERENCE = text_pattern(
        u"^[^:]{0,50}\\b(?:number|no\\.?|nr\\.?|reference|ref\\.?|id|code|nummer|num\u00e9ro|numero|nomor|"
        u"aktenzeichen|kenmerk)\\s*[:#]",
        QRegularExpression::CaseInsensitiveOption);
    // A line without a letter (a page number, glyphs a PDF's fonts map to nothing) names
    // nothing.
    static const QRegularExpression LETTER(QStringLiteral("\\p{L}"), QRegularExpression::UseUnicodePropertiesOption);
    const auto IsTitleShaped = [&](const QString& Line) {
        const QString Label = line_label(Line);
        const QString Named = Label.isEmpty() ? Line : Label;
        // A lead-in ("Fokus program:", "Priority areas:") heads what follows it.
        return Line.contains(LETTER) && !without_bullet_prefix(Line) && !Line.endsWith(u':') &&
               !REFERENCE.match(Line).hasMatch() && code_point_count(Line) <= 120 &&
               split_whitespace(Line).size() <= 14 && !(ends_a_sentence(Line) && split_whitespace(Line).size() > 5) &&
               !grant_figure_heading_pattern().match(Named).hasMatch() && !holds_amount_or_date(Line);
    };
    qsizetype Best = -1;
    int BestScore = 0;
    for (qsizetype Index = 0; Index < std::min(NonEmptyLines.size(), TITLE_SEARCH_LINES); ++Index) {
        const QString& Line = NonEmptyLines.at(Index);
        if (generic_call_heading_pattern().match(Line).hasMatch()) {
            if (Index + 1 < NonEmptyLines.size() && IsTitleShaped(NonEmptyLines.at(Index + 1)) &&
                line_label(NonEmptyLines.at(Index + 1)).isEmpty() &&
                !generic_call_heading_pattern().match(NonEmptyLines.at(Index + 1)).hasMatch() &&
                !organisation_name_pattern().match(NonEmptyLines.at(Index + 1)).hasMatch()) {
                return NonEmptyLines.at(Index + 1);
            }
            if (BestScore < 2) {
                Best = Index;
                BestScore = 2;
            }
            continue;
        }
        if (!IsTitleShaped(Line)) {
            continue;
        }
        const QString Label = line_label(Line);
        const QString Named = Label.isEmpty() ? Line : Label;
        // A letterhead's organisation ("Harbor Light Fund") names the funder, not the call.
        const int Score =
            strong_title_cue_pattern().match(Named).hasMatch() ? 3
            : weak_title_cue_pattern().match(Named).hasMatch() && !organisation_name_pattern().match(Line).hasMatch()
                ? 1
                : 0;
        if (Score > BestScore) {
            Best = Index;
            BestScore = Score;
        }
    }
    if (Best >= 0) {
        return NonEmptyLines.at(Best);
    }
    // Else the first line that is no funding or timing line, cut to 120 characters; a
    // letterhead's organisation names the donor, so a short line under it that reads as a
    // heading names the call.
    constexpr qsizetype LETTERHEAD_LINES = 4;
    for (qsizetype Index = 0; Index < std::min(NonEmptyLines.size(), LETTERHEAD_LINES); ++Index) {
        const QString& Line = NonEmptyLines.at(Index);
        if (!reads_as_organisation(Line)) {
            if (IsTitleShaped(Line) && has_heading_shape(Line) && Index > 0) {
                return Line;
            }
            break;
        }
    }
    for (const QString& Line : NonEmptyLines) {
        if (Line.contains(LETTER) && !holds_amount_or_date(Line)) {
            return left_code_points(Line, 120);
        }
    }
    return {};
}

namespace {

// Whether a captured name can be a funder's: a single word only as an acronym ("UNICEF")
// or a coined name ("D-Prize"), never an adjective ("European") or a kind of body alone
// ("The Foundation").
bool is_funder_name(const QString& Name) {
    if (Name.isEmpty() || !Name.front().isUpper()) {
        return false;
    }
    const QStringList Words = split_whitespace(Name);
    if (Words.size() > 1) {
        return true;
    }
    const QString& Word = Words.front();
    if (organisation_name_pattern().match(Word).hasMatch()) {
        return false;
    }
    const bool HasLower = std::any_of(Word.cbegin(), Word.cend(), [](QChar Character) { return Character.isLower(); });
    return !HasLower || Word.contains(u'-');
}

}  // namespace

namespace {

// Whether a letterhead line names an organisation: as the organisation pattern reads it,
// also in capitals ("EUROPEAN COMMISSION"), or an acronym alone ("UNDP").
bool reads_as_organisation(const QString& Line) {
    if (organisation_name_pattern().match(Line).hasMatch()) {
        return true;
    }
    // A call's own marks in capitals ("RFP", "NOTICE", "DRAFT") name no one.
    static const QRegularExpression ACRONYM = text_pattern(
        u"^(?!(?:RFP|RFA|RFQ|NOFO|EOI|CFP|FOA|NOTICE|ANNEX|DRAFT|URGENT|TENDER|GRANTS?|FUNDING|PROGRAM|PROGRAMME|"
        u"GUIDELINES?|OVERVIEW|SUMMARY|ANNOUNCEMENT)$)\\p{Lu}{3,8}$");
    if (ACRONYM.match(Line).hasMatch()) {
        return true;
    }
    if (Line != Line.toUpper() || Line == Line.toLower()) {
        return false;
    }
    // In capitals: read as its words would be written otherwise.
    QStringList Words = split_whitespace(Line.toLower());
    for (QString& Word : Words) {
        if (!is_name_filler(Word)) {
            Word[0] = Word.at(0).toUpper();
        }
    }
    return organisation_name_pattern().match(Words.join(u' ')).hasMatch();
}

}  // namespace

QString extract_donor(const QString& RawText) {
    if (const std::optional<QString> Labeled = find_labeled_field(RawText, u"DonorName")) {
        return *Labeled;
    }
    static const QRegularExpression ISSUER_LABEL = text_pattern(
        u"^[ \\t]*(?:issued by|issuing (?:agency|organi[sz]ation|office|body)|funder|grantor|contracting authority|"
        u"(?:federal )?agency name|funding organi[sz]ation|bailleur(?: de fonds)?|"
        // The donor's label in the other languages the regions write.
        u"f\u00f6rdergeber(?:in)?|zuwendungsgeber(?:in)?|geldgeber(?:in)?|f\u00f6rderer|financier|subsidiegever|"
        u"subsidieverstrekker|ente (?:finanziatore|erogatore)|finanziatore|pemberi hibah|penyandang dana|mfadhili|"
        u"financiador[a]?|doador|entidad financiadora|\u0926\u093e\u0924\u093e|"
        u"\u0905\u0928\u0941\u0926\u093e\u0928\u0926\u093e\u0924\u093e|\u0935\u093f\u0924\u094d\u0924\u092a"
        u"\u094b\u0937\u0915|\u0627\u0644\u062c\u0647\u0629 \u0627\u0644\u0645\u0627\u0646\u062d\u0629|"
        u"\u0627\u0644\u062c\u0647\u0629 \u0627\u0644\u0645\u0645\u0648\u0644\u0629|\u0627\u0644\u0645\u0627"
        u"\u0646\u062d)[ \\t]*[:\\-][ \\t]*(\\S[^\\n]*)",
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
    if (const QRegularExpressionMatch Label = ISSUER_LABEL.match(RawText); Label.hasMatch()) {
        return trim_unicode(Label.captured(1));
    }
    // The issuer as the call names it in a sentence: "X invites proposals", "issued by X",
    // "This call is funded by X", "X's … programme". "Projects funded by X" names a
    // project's funder, not the call's issuer.
    static const std::array<QRegularExpression, 4> SENTENCE_FORMS = {
        text_pattern(NAME_PATTERN.toString() +
                     QStringLiteral("[ \\t]+(?:is[ \\t]+)?(?:pleased[ \\t]+to[ \\t]+)?(?:invit\\w*|welcom\\w*|seeks|"
                                    "calls[ \\t]+for|announces|launches)\\b")),
        text_pattern(QStringLiteral("\\b(?i:issued|launched|published)[ \\t]+by[ \\t]+(?:the[ \\t]+)?") +
                     NAME_PATTERN.toString()),
        text_pattern(QStringLiteral("(?:\\b(?i:this|the)[ \\t]+(?i:call|programme|program|fund|initiative|scheme|"
                                    "competition|grants?)[ \\t]+(?i:is|are)[ \\t]+|(?m:^)[ \\t]*)(?i:funded|"
                                    "supported|financed|sponsored)[ \\t]+by[ \\t]+(?:the[ \\t]+)?") +
                     NAME_PATTERN.toString()),
        text_pattern(NAME_PATTERN.toString() +
                     QStringLiteral("['\u2019]s[ \\t]+(?:[\\p{L}\\p{N}-]+[ \\t]+){0,6}?(?i:programmes?|programs?|"
                                    "fund|call|initiative|grants?)\\b")),
    };
    for (const QRegularExpression& Form : SENTENCE_FORMS) {
        QRegularExpressionMatchIterator Matches = Form.globalMatch(RawText);
        while (Matches.hasNext()) {
            const QString Name = bare_name(Matches.next().captured(1));
            if (is_funder_name(Name)) {
                return Name;
            }
        }
    }
    // A letterhead: one of the short lines at the top that is an organisation's name and
    // names no call or year. The call's own name ("Community Spaces Fund") reads as one
    // too; it names the funder only when no other line at the top does.
    static const QRegularExpression YEAR = text_pattern(u"\\b(?:19|20)\\d{2}\\b");
    const QStringList Lines = non_empty_lines(RawText);
    const QString Title = extract_title(RawText, Lines);
    QString TitleAsOrganisation;
    for (qsizetype Index = 0; Index < std::min<qsizetype>(Lines.size(), 4); ++Index) {
        const QString& Line = Lines.at(Index);
        if (!has_heading_shape(Line)) {
            break;
        }
        if (!Line.endsWith(u':') && line_label(Line).isEmpty() && !without_bullet_prefix(Line) &&
            reads_as_organisation(Line) && !strong_title_cue_pattern().match(Line).hasMatch() &&
            !YEAR.match(Line).hasMatch()) {
            if (Line != Title) {
                return Line;
            }
            if (TitleAsOrganisation.isEmpty()) {
                TitleAsOrganisation = Line;
            }
        }
    }
    return TitleAsOrganisation;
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
    // Every focus heading or label line of the call: its value on the same line, else the
    // bullets under it (each bullet one area, bracketed notes kept, a sentence that leads into
    // more of them passed over), else the next line.
    const QList<ReadLine> Lines = read_lines(RawText);
    QStringList Found;
    const auto Add = [&Found](const QStringList& Areas) {
        for (const QString& Area : Areas) {
            if (!Found.contains(Area)) {
                Found << Area;
            }
        }
    };
    const auto NextFilled = [&Lines](qsizetype From) {
        while (From < Lines.size() && Lines.at(From).Kind == LineKind::Empty) {
            ++From;
        }
        return From;
    };
    for (qsizetype Index = 0; Index < Lines.size(); ++Index) {
        const ReadLine& Line = Lines.at(Index);
        if (Line.Kind == LineKind::Empty || Line.Kind == LineKind::Bullet) {
            continue;
        }
        if (const QRegularExpressionMatch Label = focus_label_pattern().match(Line.Text);
            Label.hasMatch() && !trim_unicode(Label.captured(1)).isEmpty()) {
            Add(split_outside_brackets(Label.captured(1)));
            continue;
        }
        if (!opens_focus_list(Line.Text)) {
            continue;
        }
        QStringList Areas;
        qsizetype Next = NextFilled(Index + 1);
        // A sentence that leads into the list ("The Fund supports projects in the following
        // areas:") is no area: the items after it are.
        if (Next + 1 < Lines.size() && Lines.at(Next).Kind != LineKind::Bullet && Lines.at(Next).Text.endsWith(u':') &&
            Lines.at(Next + 1).Kind == LineKind::Bullet) {
            ++Next;
        }
        for (; Next < Lines.size(); ++Next) {
            const ReadLine& Item = Lines.at(Next);
            if (Item.Kind == LineKind::Bullet) {
                if (const QString Area = focus_area_of_bullet(Item.Text); !Area.isEmpty()) {
                    Areas << Area;
                }
            } else if (Item.Kind != LineKind::Empty) {
                const qsizetype After = NextFilled(Next + 1);
                if (Areas.isEmpty() || !leads_into_more_focus_areas(Item.Text) || opens_focus_list(Item.Text) ||
                    After >= Lines.size() || Lines.at(After).Kind != LineKind::Bullet) {
                    break;
                }
            }
        }
        if (Areas.isEmpty() && Next < Lines.size() && Lines.at(Next).Kind != LineKind::Empty) {
            Areas = split_outside_brackets(Lines.at(Next).Text);
        }
        Add(Areas);
        Index = std::max(Index, Next - 1);
    }
    if (!Found.isEmpty()) {
        return Found;
    }
    // A label after other text on its line, when a colon marks it ("Programme focus areas: …").
    static const QRegularExpression InlineLabel =
        text_pattern(u"\\b(?:focus area|thematic area|priority area|sector)s?[ \\t]*:[ \\t]*(\\S[^\\n]*)",
                     QRegularExpression::CaseInsensitiveOption);
    if (const QRegularExpressionMatch Inline = InlineLabel.match(RawText); Inline.hasMatch()) {
        return split_outside_brackets(trim_unicode(Inline.captured(1)));
    }
    // One sentence that lists them: "We fund projects in water, sanitation and hygiene."
    static const QRegularExpression InSentence = text_pattern(
        u"\\b(?:we|the "
        u"(?:foundation|trust|fund|programme|program|call))\\s+(?:will\\s+)?(?:fund|funds|support|supports|"
        u"finance|finances|invites? (?:proposals|applications) for)\\s+(?:\\w+\\s+){0,2}?(?:projects|initiatives|work|"
        u"proposals|programmes|programs|organi[sz]ations)\\s+(?:working\\s+)?(?:in|on)\\s+((?:[^.;:\\n]|\\n(?!\\s*\\n))"
        u"+)",
        QRegularExpression::CaseInsensitiveOption);
    if (const QRegularExpressionMatch Sentence = InSentence.match(RawText); Sentence.hasMatch()) {
        static const QRegularExpression Joiner =
            text_pattern(u"\\s*,\\s*(?:and\\s+|or\\s+)?|\\s+(?:and|or)\\s+", QRegularExpression::CaseInsensitiveOption);
        QStringList Areas;
        // A sentence wrapped over lines (a PDF's text) is one sentence.
        for (const QString& Piece : collapse_whitespace(Sentence.captured(1)).split(Joiner)) {
            const QString Area = trim_unicode(Piece);
            if (!Area.isEmpty() && split_whitespace(Area).size() <= 6) {
                Areas << Area;
            }
        }
        if (Areas.size() >= 2) {
            return Areas;
        }
    }
    return {};
}

namespace {

// The words for a currency that calls write after an amount ("150,000 euros").
struct CurrencyWord {
    QStringView Word;
    QStringView Code;      // the currency it names
    QStringView NameWord;  // a region whose currency's name holds this word means its own
};
constexpr std::array<CurrencyWord, 23> CURRENCY_WORDS = {{
    {u"euros", u"EUR", u""},
    {u"euro", u"EUR", u""},
    {u"pounds sterling", u"GBP", u""},
    {u"pounds", u"GBP", u"Pound"},
    {u"pound", u"GBP", u"Pound"},
    {u"dollars", u"USD", u"Dollar"},
    {u"dollar", u"USD", u"Dollar"},
    {u"rupees", u"INR", u"Rupee"},
    {u"rupee", u"INR", u"Rupee"},
    {u"sterling", u"GBP", u""},
    {u"kshs.", u"KES", u""},
    {u"kshs", u"KES", u""},
    {u"ksh", u"KES", u""},
    {u"yen", u"JPY", u""},
    {u"won", u"KRW", u""},
    {u"\u5186", u"JPY", u""},
    {u"\uc6d0", u"KRW", u""},
    // The words of the regions' other languages: rupees in Hindi, rupiah, and dollars and
    // euros in Arabic.
    {u"\u0930\u0941\u092a\u092f\u0947", u"INR", u"Rupee"},
    {u"\u0930\u0941\u092a\u090f", u"INR", u"Rupee"},
    {u"rupiah", u"IDR", u""},
    {u"\u062f\u0648\u0644\u0627\u0631", u"USD", u"Dollar"},
    {u"\u064a\u0648\u0631\u0648", u"EUR", u""},
    {u"reais", u"BRL", u""},
}};

const CurrencyWord* currency_word_in(const QString& Text) {
    static const std::array<QRegularExpression, CURRENCY_WORDS.size()> Patterns = [] {
        std::array<QRegularExpression, CURRENCY_WORDS.size()> Out;
        for (size_t Index = 0; Index < CURRENCY_WORDS.size(); ++Index) {
            Out[Index] = text_pattern(QStringLiteral("(?<!\\p{L})%1(?!\\p{L})")
                                          .arg(QRegularExpression::escape(CURRENCY_WORDS[Index].Word.toString())),
                                      QRegularExpression::CaseInsensitiveOption);
        }
        return Out;
    }();
    for (size_t Index = 0; Index < CURRENCY_WORDS.size(); ++Index) {
        if (Patterns[Index].match(Text).hasMatch()) {
            return &CURRENCY_WORDS[Index];
        }
    }
    return nullptr;
}

// The region's currency when its name holds NameWord ("Australian Dollar"), else Code.
QString currency_meant(QStringView Code, QStringView NameWord, const QString& RegionCurrency) {
    if (!NameWord.isEmpty() && !RegionCurrency.isEmpty()) {
        if (const CurrencyRow* Row = find_row_by_currency(RegionCurrency);
            Row != nullptr && Row->CurrencyName.contains(NameWord)) {
            return RegionCurrency;
        }
    }
    return Code.toString();
}

// How the digits of an amount group, when the amount itself shows it: "150.000,00" is
// written the European way whatever the reader's region, "1,50,000" the Indian way,
// "150 000" with spaces. Otherwise the region's format (and, for "150.000" alone, the
// European one when the amount is in euros).
QString number_format_of(const QString& Display, QStringView RegionKey, const QString& CurrencyCode) {
    static const QRegularExpression RUN = text_pattern(u"\\d[\\d,.\\s\\x{00a0}']*\\d|\\d");
    const QString Run = RUN.match(Display).captured();
    const qsizetype LastComma = Run.lastIndexOf(u',');
    const qsizetype LastDot = Run.lastIndexOf(u'.');
    if (LastComma >= 0 && LastDot >= 0) {
        return LastComma > LastDot ? QStringLiteral("EU") : QStringLiteral("US");
    }
    static const QRegularExpression SPACED = text_pattern(u"^\\d{1,3}(?:[\\s\\x{00a0}']\\d{3})+$");
    if (SPACED.match(Run).hasMatch()) {
        return QStringLiteral("SPACE");
    }
    static const QRegularExpression COMMA_GROUPS = text_pattern(u"^\\d{1,3}(?:,\\d{2})*,\\d{3}$");
    if (LastComma >= 0 && COMMA_GROUPS.match(Run).hasMatch()) {
        return RegionKey == u"INDIAN" ? QStringLiteral("INDIAN") : QStringLiteral("US");
    }
    static const QRegularExpression DECIMAL_COMMA = text_pattern(u"^\\d+,\\d{1,2}$");
    if (DECIMAL_COMMA.match(Run).hasMatch()) {
        return QStringLiteral("EU");
    }
    static const QRegularExpression DOT_GROUPS = text_pattern(u"^\\d{1,3}(?:\\.\\d{3}){2,}$");
    static const QRegularExpression ONE_DOT_GROUP = text_pattern(u"^\\d{1,3}\\.\\d{3}$");
    if (DOT_GROUPS.match(Run).hasMatch() ||
        (ONE_DOT_GROUP.match(Run).hasMatch() && (RegionKey == u"EU" || CurrencyCode == u"EUR") &&
         !bounded_scale_word_pattern().match(Display).hasMatch())) {
        return QStringLiteral("EU");
    }
    if (LastDot >= 0 && (RegionKey == u"EU" || RegionKey == u"SPACE")) {
        // "1.5 million" in a region that writes "1,5": the dot is the decimal point.
        static const QRegularExpression DECIMAL_DOT = text_pattern(u"^\\d+\\.\\d{1,2}$");
        if (DECIMAL_DOT.match(Run).hasMatch()) {
            return QStringLiteral("US");
        }
    }
    return RegionKey.toString();
}

// The number an amount's text says, read in the way its digits group; a typographic
// apostrophe ("80’000") groups as the plain one does.
std::optional<double> figure_value(const QString& Display, QStringView RegionKey, const QString& CurrencyCode) {
    QString Plain = QString(Display).replace(QChar(0x2019), u'\'');
    const QString Format = number_format_of(Plain, RegionKey, CurrencyCode);
    // The scale word of any language multiplies the figure read without it.
    double Multiplier = 1.0;
    if (const QRegularExpressionMatch Scale = bounded_scale_word_pattern().match(Plain); Scale.hasMatch()) {
        Multiplier = scale_multiplier_of(Scale.capturedView());
        Plain.replace(Scale.capturedStart(), Scale.capturedLength(), QStringLiteral(" "));
    }
    const std::optional<double> Figure = parse_number(Plain, Format);
    return Figure ? std::optional<double>(*Figure * Multiplier) : std::nullopt;
}

// What the words around an amount make of it.
enum class AmountRole { Ceiling, Total, Floor, Plain };

// One amount of the call and what it is.
struct CallAmount {
    qsizetype Start = 0;
    qsizetype End = 0;
    QString Display;
    std::optional<double> Amount;
    QString CurrencyCode;
    AmountRole Role = AmountRole::Plain;
    // A floor that is the grant's own: a range's lower end, a minimum named as the grant's
    // or a table's minimum column; never a floor of income or co-funding.
    bool IsGrantFloor = false;
    // A word of scale this reader does not know follows the figure: the amount is unread.
    bool IsScaleUnread = false;
};

// A minimum named as the grant's ("Minimum grant:", "smallest award").
const QRegularExpression& grant_floor_cue_pattern() {
    static const QRegularExpression Pattern = text_pattern(
        u"\\b(?:(?:minimum|min\\.?|smallest|lowest)\\s+(?:grant|award|amount|request|funding|size)s?|"
        u"(?:award|grant|funding)\\s+floor)\\b",
        QRegularExpression::CaseInsensitiveOption);
    return Pattern;
}

const QRegularExpression& ceiling_cue_pattern() {
    static const QRegularExpression Pattern = text_pattern(
        u"\\b(?:maximum|max\\.?|up\\s+to|upto|(?:not|never)\\s+(?:to\\s+)?exceed\\w*|ceilings?|capped|grant\\s+sizes?|"
        u"grants?\\s+of|awards?\\s+of|award\\s+(?:amount|size|ceiling|value)|per\\s+(?:grant|project|award|"
        u"organi[sz]ation|applicant|proposal|partnership)|at\\s+most|no\\s+more\\s+than|range\\s+(?:from|of)|"
        u"ranging\\s+from|between|worth|jusqu'(?:\u00e0|a)|montant\\s+maximum|plafond|subvention\\s+de|hasta|"
        u"m\u00e1ximo|monto\\s+m\u00e1ximo|at\u00e9|valor\\s+m\u00e1ximo|entre)\\b",
        QRegularExpression::CaseInsensitiveOption);
    return Pattern;
}

const QRegularExpression& total_cue_pattern() {
    static const QRegularExpression Pattern = text_pattern(
        u"\\b(?:total|overall|aggregate|entire|combined)\\b|\\b(?:outlay|envelope|allocation|funding\\s+available|"
        u"available\\s+(?:funding|budget)|program(?:me)?\\s+budget|budget\\s+of\\s+the\\s+(?:call|programme|"
        u"program)|enveloppe|budget\\s+total)\\b",
        QRegularExpression::CaseInsensitiveOption);
    return Pattern;
}

const QRegularExpression& floor_cue_pattern() {
    static const QRegularExpression Pattern = text_pattern(
        u"\\b(?:minimum|min\\.?|at\\s+least|floor|no\\s+less\\s+than|not\\s+less\\s+than|co-?fund\\w*|"
        u"match\\w*|contribution\\s+of)\\b",
        QRegularExpression::CaseInsensitiveOption);
    return Pattern;
}

const QRegularExpression& ceiling_after_pattern() {
    static const QRegularExpression Pattern = text_pattern(
        u"^[\\s,]*(?:\\(?(?:maximum|max\\.?)\\)?|per\\s+(?:grant|project|award|organi[sz]ation|applicant|proposal|"
        u"year|annum)|each|par\\s+projet)\\b",
        QRegularExpression::CaseInsensitiveOption);
    return Pattern;
}

const QRegularExpression& total_after_pattern() {
    static const QRegularExpression Pattern = text_pattern(u"^[\\s,]*(?:in\\s+total|in\\s+all|overall|altogether)\\b",
                                                           QRegularExpression::CaseInsensitiveOption);
    return Pattern;
}

// The upper end of a range after an amount: "– €150,000", "to 1 crore", "and USD 2m",
// "से 1 करोड़", "hingga 500 juta", "a 1,2 milioni" (never "a year").
const QRegularExpression& range_upper_pattern() {
    static const QRegularExpression Pattern = text_pattern(
        QStringLiteral(
            "^\\s*(-|\u2013|\u2014|(?:to|and|\u00e0|et|y|e|hasta|at\u00e9|tot|bis|hingga|sampai|hadi|\u0938\u0947|"
            "\u0625\u0644\u0649)(?![\\p{L}\\p{M}])|(?:a|al)(?=\\s*[^\\s\\p{L}]))\\s*(?:[^\\s\\d]{1,4}\\s?)?") +
            u'(' + AMOUNT_FIGURE_PATTERN.toString() + QStringLiteral(")(?:") + AMOUNT_BLANK_PATTERN.toString() + u'?' +
            scale_word_pattern() + QStringLiteral(")?"),
        QRegularExpression::CaseInsensitiveOption);
    return Pattern;
}

// The words before an amount that speak of it: back to the previous amount or the start of
// its sentence or line; a label alone on the line above ("Award ceiling:") counts.
QString words_before(const QString& Text, qsizetype Start, qsizetype PreviousEnd) {
    const qsizetype From = std::max<qsizetype>(PreviousEnd, Start - 70);
    QString Before = Text.mid(From, Start - From);
    qsizetype LineBreak = Before.lastIndexOf(u'\n');
    if (LineBreak >= 0 && trim_unicode(Before.mid(LineBreak + 1)).isEmpty()) {
        LineBreak = Before.lastIndexOf(u'\n', LineBreak - 1);
    }
    if (LineBreak >= 0) {
        Before = Before.mid(LineBreak + 1);
    }
    static const QRegularExpression SENTENCE_END = text_pattern(u"[.;!?]\\s+(?=\\S)");
    qsizetype Cut = -1;
    QRegularExpressionMatchIterator Ends = SENTENCE_END.globalMatch(Before);
    while (Ends.hasNext()) {
        Cut = Ends.next().capturedEnd();
    }
    return Cut >= 0 ? Before.mid(Cut) : Before;
}

// The end of the last match of Pattern in Text, or -1.
qsizetype last_match_end(const QRegularExpression& Pattern, const QString& Text) {
    qsizetype End = -1;
    QRegularExpressionMatchIterator Matches = Pattern.globalMatch(Text);
    while (Matches.hasNext()) {
        End = Matches.next().capturedEnd();
    }
    return End;
}

// The role the cue nearest the end of Before names: "The total budget must not exceed
// INR 5 lakh" is a ceiling. None where Before names none.
std::optional<AmountRole> role_of_nearest_cue(const QString& Before) {
    const qsizetype Ceiling = last_match_end(ceiling_cue_pattern(), Before);
    const qsizetype Total = last_match_end(total_cue_pattern(), Before);
    const qsizetype Floor = last_match_end(floor_cue_pattern(), Before);
    const qsizetype Nearest = std::max({Ceiling, Total, Floor});
    if (Nearest < 0) {
        return std::nullopt;
    }
    return Nearest == Ceiling ? AmountRole::Ceiling : Nearest == Total ? AmountRole::Total : AmountRole::Floor;
}

AmountRole role_of(const QString& Before, const QString& After) {
    if (total_after_pattern().match(After).hasMatch()) {
        return AmountRole::Total;
    }
    if (const std::optional<AmountRole> Cued = role_of_nearest_cue(Before)) {
        return *Cued;
    }
    return ceiling_after_pattern().match(After).hasMatch() ? AmountRole::Ceiling : AmountRole::Plain;
}

// What an amount in a table row is by its column's header ("Window | Minimum grant |
// Maximum grant"): the nearest row above without figures that has as many cells. Plain for
// an amount outside a table or under a header that names nothing.
// A table as a PDF gives it: a cell a line, a row a paragraph, the header row first
// ("Window / Minimum grant / Maximum grant", then "Seed / ZAR 20 000 / ZAR 100 000"). The
// header cell over the amount at Start, or none where no such table holds it.
std::optional<QString> stacked_header_cell(const QString& Text, qsizetype Start) {
    constexpr qsizetype MAX_CELLS = 8;
    constexpr qsizetype MAX_ROWS = 12;
    constexpr qsizetype WINDOW = MAX_CELLS * MAX_ROWS * 48;
    const auto IsCell = [](const QString& Line) { return is_stacked_cell(Line); };
    // The paragraphs of the text before the amount, and the amount's own, read to the end
    // of the amount's paragraph; a paragraph the window cuts is of no table.
    qsizetype End = Start;
    for (qsizetype Next = Text.indexOf(u'\n', End); Next >= 0; Next = Text.indexOf(u'\n', Next + 1)) {
        End = Next;
        const qsizetype After = Text.indexOf(u'\n', Next + 1);
        if (trim_unicode(Text.mid(Next + 1, (After < 0 ? Text.size() : After) - Next - 1)).isEmpty() ||
            End - Start > MAX_CELLS * 48) {
            break;
        }
    }
    if (Text.indexOf(u'\n', Start) < 0) {
        End = Text.size();
    }
    const qsizetype From = std::max<qsizetype>(0, Start - WINDOW);
    const QStringList Lines = Text.mid(From, End - From).split(u'\n');
    const qsizetype OwnLine = QStringView(Text).mid(From, Start - From).count(u'\n');
    QList<QStringList> Paragraphs{{}};
    qsizetype OwnIndex = -1;
    for (qsizetype Index = 0; Index < Lines.size(); ++Index) {
        const QString Line = trim_unicode(Lines.at(Index));
        if (Line.isEmpty()) {
            if (!Paragraphs.back().isEmpty()) {
                Paragraphs.append(QStringList());
            }
            continue;
        }
        if (Index == OwnLine) {
            OwnIndex = Paragraphs.back().size();
        }
        Paragraphs.back() << Line;
    }
    if (Paragraphs.back().isEmpty()) {
        Paragraphs.removeLast();
    }
    if (OwnIndex < 0 || Paragraphs.isEmpty()) {
        return std::nullopt;
    }
    const QStringList& Row = Paragraphs.back();
    if (Row.size() < 2 || Row.size() > MAX_CELLS || !std::all_of(Row.cbegin(), Row.cend(), IsCell)) {
        return std::nullopt;
    }
    static const QRegularExpression DIGIT = text_pattern(u"\\d");
    for (qsizetype Index = Paragraphs.size() - 2; Index >= 0 && Index >= Paragraphs.size() - 1 - MAX_ROWS; --Index) {
        const QStringList& Upper = Paragraphs.at(Index);
        if (Upper.size() != Row.size() || !std::all_of(Upper.cbegin(), Upper.cend(), IsCell)) {
            return std::nullopt;
        }
        if (!DIGIT.match(Upper.join(u' ')).hasMatch()) {
            return Upper.at(OwnIndex);
        }
    }
    return std::nullopt;
}

AmountRole column_role(const QString& Text, qsizetype Start) {
    const qsizetype LineStart = Start == 0 ? 0 : Text.lastIndexOf(u'\n', Start - 1) + 1;
    qsizetype LineEnd = Text.indexOf(u'\n', Start);
    LineEnd = LineEnd < 0 ? Text.size() : LineEnd;
    const QString Line = Text.mid(LineStart, LineEnd - LineStart);
    const QStringList Cells = table_cells(Line);
    if (Cells.size() < 2) {
        const std::optional<QString> Header = stacked_header_cell(Text, Start);
        return Header ? role_of_nearest_cue(*Header).value_or(AmountRole::Plain) : AmountRole::Plain;
    }
    const QString Prefix = Text.mid(LineStart, Start - LineStart);
    const QString TrimmedPrefix = trim_unicode(Prefix);
    const bool StartsACell = TrimmedPrefix.isEmpty() || Prefix.endsWith(u'\t') || TrimmedPrefix.endsWith(u'|');
    const qsizetype Column = table_cells(Prefix).size() - (StartsACell ? 0 : 1);
    qsizetype Above = LineStart - 1;
    for (int Rows = 0; Rows < 12 && Above > 0; ++Rows) {
        const qsizetype AboveStart = Text.lastIndexOf(u'\n', Above - 1) + 1;
        const QString Row = Text.mid(AboveStart, Above - AboveStart);
        const QStringList RowCells = table_cells(Row);
        if (RowCells.size() < 2) {
            break;
        }
        if (is_table_header(Row)) {
            if (RowCells.size() != Cells.size() || Column < 0 || Column >= RowCells.size()) {
                break;
            }
            return role_of_nearest_cue(RowCells.at(Column)).value_or(AmountRole::Plain);
        }
        Above = AboveStart - 1;
    }
    return AmountRole::Plain;
}

// An amount's text up to the end of its line: the digits of "EUR 750,000." and the "4."
// of the next chapter heading are two things.
QString amount_on_its_line(const QString& Matched) {
    const QString Trimmed = trim_unicode(Matched);
    const QStringList Lines = split_lines(Trimmed);
    return Lines.isEmpty() ? Trimmed : trim_unicode(Lines.front());
}

// Whether the call names the reader's own currency: its code ("LRD"), its name, singular or
// plural ("Liberian dollars"), or its own sign ("L$", "A$"). The country's name is not
// enough: a US charity's grants for work in Liberia are still in US dollars.
bool names_region_currency(const QString& Text, const CallReadingRegion& Region) {
    const CurrencyRow* Currency = Region.CurrencyCode.isEmpty() ? nullptr : find_row_by_currency(Region.CurrencyCode);
    if (Currency == nullptr) {
        return false;
    }
    if (contains_whole_word(Text, Region.CurrencyCode)) {
        return true;
    }
    QStringList Signs;
    if (Currency->Symbol != Currency->CurrencyCode && Currency->Symbol != u"$") {
        Signs << Currency->Symbol.toString();
    }
    for (const LocalDollarSign& Sign : LOCAL_DOLLAR_SIGNS) {
        if (Sign.Code == Region.CurrencyCode) {
            Signs << Sign.Sign.toString();
        }
    }
    if (std::any_of(Signs.cbegin(), Signs.cend(), [&](const QString& Sign) { return holds_sign(Text, Sign); })) {
        return true;
    }
    QStringList Words;
    for (const QString& Word : split_whitespace(Currency->CurrencyName.toString())) {
        Words << QRegularExpression::escape(Word);
    }
    return text_pattern(QStringLiteral("(?<!\\p{L})%1s?(?!\\p{L})").arg(Words.join(QStringLiteral("\\s+"))),
                        QRegularExpression::CaseInsensitiveOption)
        .match(Text)
        .hasMatch();
}

// Every amount of the call with what it is, in text order. The upper end of a range
// ("between €50,000 and €150,000", "₹25 lakh to 1 crore") is the ceiling, its lower end
// a floor.
QList<CallAmount> call_amounts(const QString& Text, const CallReadingRegion& Region) {
    // A "$" or "dollars" is the reader's own dollar only in a call that names that currency;
    // otherwise US dollars, which the form then shows as another currency.
    const QString ReaderCurrency = names_region_currency(Text, Region) ? Region.CurrencyCode : QString();
    // A long call writes the same few amounts many times: each is told once.
    QHash<QString, QString> Currencies;
    const auto currency_token_in = [&](const QString& Display, const QString& RegionCurrency) {
        const auto Known = Currencies.constFind(Display);
        if (Known != Currencies.cend()) {
            return *Known;
        }
        return *Currencies.insert(Display, detect_currency_code(Display, RegionCurrency));
    };
    QList<CallAmount> Amounts;
    qsizetype From = 0;
    qsizetype PreviousEnd = 0;
    while (From < Text.size()) {
        const QRegularExpressionMatch Match = first_amount(Text, From);
        if (!Match.hasMatch()) {
            break;
        }
        CallAmount Amount;
        Amount.Start = Match.capturedStart();
        Amount.Display = amount_on_its_line(Match.captured(0));
        // The run of digits may have taken in the blank before the next word.
        Amount.End = Match.capturedStart() + Match.captured(0).indexOf(Amount.Display) + Amount.Display.size();
        Amount.CurrencyCode = currency_token_in(Amount.Display, ReaderCurrency);
        Amount.Amount = figure_value(Amount.Display, Region.NumberFormatKey, Amount.CurrencyCode);
        const QString After = Text.mid(Amount.End, 40);
        const QString ScaleBefore = scale_word_before_figure(Amount.Display);
        const bool IsScaleBeforeUnread = !ScaleBefore.isEmpty() &&
                                         !bounded_scale_word_pattern().match(ScaleBefore).hasMatch() &&
                                         unknown_scale_word_pattern().match(ScaleBefore).hasMatch();
        if (IsScaleBeforeUnread || unknown_scale_word_pattern().match(After).hasMatch()) {
            Amount.IsScaleUnread = true;
            Amount.Amount = std::nullopt;
        }
        const QString Before = words_before(Text, Amount.Start, PreviousEnd);
        Amount.Role = role_of(Before, After);
        if (Amount.Role == AmountRole::Plain) {
            Amount.Role = column_role(Text, Amount.Start);
            Amount.IsGrantFloor = Amount.Role == AmountRole::Floor;
        } else {
            Amount.IsGrantFloor =
                Amount.Role == AmountRole::Floor && grant_floor_cue_pattern().match(Before).hasMatch();
        }
        From = std::max(Match.capturedEnd(), Amount.Start + 1);
        PreviousEnd = Amount.End;
        const QRegularExpressionMatch Upper = range_upper_pattern().match(After);
        if (Upper.hasMatch() && Amount.Role != AmountRole::Total &&
            (!QStringList{QStringLiteral("and"), QStringLiteral("et"), QStringLiteral("y"), QStringLiteral("e")}
                  .contains(Upper.captured(1), Qt::CaseInsensitive) ||
             words_before(Text, Amount.Start, 0)
                 .contains(QRegularExpression(QStringLiteral("(?i)\\b(?:between|entre)\\b"))))) {
            // The upper end: the next amount when it starts there, else the bare number in
            // the lower end's currency.
            const qsizetype UpperStart = Amount.End + Upper.capturedStart(2);
            const QRegularExpressionMatch Next = first_amount(Text, Amount.End);
            CallAmount High;
            qsizetype HighFrom = 0;
            if (Next.hasMatch() && Next.capturedStart() <= UpperStart) {
                High.Start = Next.capturedStart();
                High.Display = amount_on_its_line(Next.captured(0));
                High.End = High.Start + Next.captured(0).indexOf(High.Display) + High.Display.size();
                High.CurrencyCode = currency_token_in(High.Display, ReaderCurrency);
                HighFrom = std::max(Next.capturedEnd(), High.Start + 1);
            } else {
                High.Start = UpperStart;
                High.Display = trim_unicode(Upper.captured(0).mid(Upper.capturedStart(2) - Upper.capturedStart(0)));
                High.End = Amount.End + Upper.capturedEnd(0);
                High.CurrencyCode = Amount.CurrencyCode;
                HighFrom = High.End;
            }
            High.Amount = figure_value(High.Display, Region.NumberFormatKey, High.CurrencyCode);
            // "up to £20,000 to 12 organisations" is no range.
            if (High.Amount && Amount.Amount && *High.Amount > *Amount.Amount) {
                Amount.Role = AmountRole::Floor;
                Amount.IsGrantFloor = true;
                High.Role = AmountRole::Ceiling;
                Amounts.append(Amount);
                Amounts.append(High);
                From = HighFrom;
                PreviousEnd = High.End;
                continue;
            }
        }
        Amounts.append(Amount);
    }
    return Amounts;
}

}  // namespace

MaxFunding extract_max_funding(const QString& RawText, QStringView NumberFormatKey) {
    CallReadingRegion Region;
    Region.NumberFormatKey = NumberFormatKey.toString();
    return extract_max_funding(RawText, Region);
}

namespace {

// The smallest grant floor of Amounts in Funding's currency, below its ceiling; none when the
// call states none.
std::optional<double> grant_floor(const QList<CallAmount>& Amounts, const MaxFunding& Funding) {
    std::optional<double> Smallest;
    for (const CallAmount& Amount : Amounts) {
        if (!Amount.IsGrantFloor || !Amount.Amount || Funding.CurrencyCode.isEmpty() ||
            Amount.CurrencyCode != Funding.CurrencyCode || (Funding.Amount && *Amount.Amount >= *Funding.Amount)) {
            continue;
        }
        Smallest = std::min(Smallest.value_or(*Amount.Amount), *Amount.Amount);
    }
    return Smallest;
}

MaxFunding ceiling_of(const QList<CallAmount>& Amounts, bool* IsUnclear, bool* IsUnread);

}  // namespace

MaxFunding extract_max_funding(const QString& RawText, const CallReadingRegion& Region, bool* IsUnclear,
                               bool* IsUnread) {
    const QList<CallAmount> Amounts = call_amounts(RawText, Region);
    MaxFunding Out = ceiling_of(Amounts, IsUnclear, IsUnread);
    Out.MinAmount = grant_floor(Amounts, Out);
    return Out;
}

namespace {

// The currency all of Amounts are written in, as a ceiling without an amount; nothing
// when they are in several.
MaxFunding currency_only(const QList<CallAmount>& Amounts) {
    MaxFunding Out;
    for (const CallAmount& Amount : Amounts) {
        if (Amount.CurrencyCode.isEmpty()) {
            continue;
        }
        if (Out.CurrencyCode.isEmpty()) {
            Out.CurrencyCode = Amount.CurrencyCode;
        } else if (Out.CurrencyCode != Amount.CurrencyCode) {
            return {};
        }
    }
    return Out;
}

MaxFunding ceiling_of(const QList<CallAmount>& Amounts, bool* IsUnclear, bool* IsUnread) {
    if (IsUnclear != nullptr) {
        *IsUnclear = false;
    }
    if (IsUnread != nullptr) {
        *IsUnread = false;
    }
    // An amount that may be the ceiling and whose scale word is not known: no other amount,
    // nor its bare figure, stands in for it.
    const bool HasCeiling = std::any_of(Amounts.cbegin(), Amounts.cend(), [](const CallAmount& Amount) {
        return Amount.Role == AmountRole::Ceiling && !Amount.IsScaleUnread;
    });
    const AmountRole Candidate =
        std::any_of(Amounts.cbegin(), Amounts.cend(),
                    [](const CallAmount& Amount) { return Amount.Role == AmountRole::Ceiling; })
            ? AmountRole::Ceiling
            : AmountRole::Plain;
    if (!HasCeiling && std::any_of(Amounts.cbegin(), Amounts.cend(), [&](const CallAmount& Amount) {
            return Amount.IsScaleUnread && Amount.Role == Candidate;
        })) {
        if (IsUnread != nullptr) {
            *IsUnread = true;
        }
        return currency_only(Amounts);
    }
    const auto Result = [](const CallAmount& Amount) {
        return MaxFunding{Amount.Display, Amount.Amount, Amount.CurrencyCode, std::nullopt};
    };
    // A ceiling named as one wins; of several ("small grants up to £5,000, large grants up
    // to £50,000") the largest.
    const CallAmount* Best = nullptr;
    for (const CallAmount& Amount : Amounts) {
        if (Amount.Role == AmountRole::Ceiling &&
            (Best == nullptr || Amount.Amount.value_or(0) > Best->Amount.value_or(0))) {
            Best = &Amount;
        }
    }
    if (Best != nullptr) {
        return Result(*Best);
    }
    // Else the one amount that is neither a total nor a floor, when the call names one
    // (maybe more than once).
    QList<const CallAmount*> Plain;
    for (const CallAmount& Amount : Amounts) {
        if (Amount.Role == AmountRole::Plain && std::none_of(Plain.cbegin(), Plain.cend(), [&](const CallAmount* Seen) {
                return Seen->Amount == Amount.Amount && Seen->CurrencyCode == Amount.CurrencyCode;
            })) {
            Plain.append(&Amount);
        }
    }
    if (Plain.size() == 1) {
        return Result(*Plain.front());
    }
    if (IsUnclear != nullptr) {
        *IsUnclear = Plain.size() > 1;
    }
    // No ceiling: the currency the call's amounts are all written in still tells the form
    // which currency the call is in.
    return currency_only(Amounts);
}

}  // namespace

QString detect_currency_code(const QString& MatchText, const QString& RegionCurrency) {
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
    static const QRegularExpression RAND = text_pattern(u"^R\\s?\\d");
    if (RAND.match(trim_unicode(MatchText)).hasMatch()) {
        return QStringLiteral("ZAR");
    }
    for (const LocalDollarSign& Sign : LOCAL_DOLLAR_SIGNS) {
        if (holds_sign(MatchText, Sign.Sign)) {
            return Sign.Code.toString();
        }
    }
    for (const LocalDollarSign& Sign : LOCAL_CURRENCY_SIGNS) {
        if (holds_sign(MatchText, Sign.Sign)) {
            return Sign.Code.toString();
        }
    }
    // A symbol of the currency table names its currency; "$" alone the region's dollar
    // when the region's currency is one, US dollars otherwise.
    for (const QString& Token : currency_tokens_longest_first()) {
        if (is_currency_code(Token) || !MatchText.contains(Token)) {
            continue;
        }
        if (Token == u"$") {
            return currency_meant(u"USD", u"Dollar", RegionCurrency);
        }
        for (const CurrencyRow& Row : CURRENCY_ROWS) {
            if (Row.Symbol == Token) {
                return Row.CurrencyCode.toString();
            }
        }
        if (Token == u"US$") {
            return QStringLiteral("USD");
        }
    }
    if (const CurrencyWord* Word = currency_word_in(MatchText)) {
        return currency_meant(Word->Code, Word->NameWord, RegionCurrency);
    }
    return {};
}

std::optional<QDate> extract_deadline(const QString& RawText, QStringView DateFormatKey) {
    return call_deadline(RawText, numeric_date_order(DateFormatKey));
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
    if (is_section_limit_point(PointText)) {
        return QStringLiteral("Documents");
    }
    // A point that opens with a label ("Deadline: …", "Proposal contents: …") is filed
    // under what its label names; otherwise under the first category its words name.
    static const QRegularExpression LeadingLabel = text_pattern(u"^\\s*([^:\\n]{2,40}):");
    if (const QRegularExpressionMatch Label = LeadingLabel.match(PointText);
        Label.hasMatch() && split_whitespace(Label.captured(1)).size() <= 5) {
        if (const std::optional<QString> Category = category_named_in(Label.captured(1))) {
            return *Category;
        }
    }
    const QString Category = category_named_in(PointText).value_or(QStringLiteral("Eligibility"));
    // Accounts are documents to send, whatever sums they speak of.
    static const QRegularExpression ACCOUNTS =
        text_pattern(u"\\b(?:audit\\w*|accounts)\\b", QRegularExpression::CaseInsensitiveOption);
    return Category == u"Budget" && ACCOUNTS.match(PointText).hasMatch() ? QStringLiteral("Documents") : Category;
}

}  // namespace grant_call_extractor_detail

using namespace grant_call_extractor_detail;

bool is_requirement_text(const QString& Text) {
    // A share of the budget the call caps: "Indirect costs may not exceed 12% of direct
    // costs", "will not fund more than 90% of the total project cost".
    static const QRegularExpression PERCENT_CAP = text_pattern(
        QStringLiteral("\\b(?:exceed\\w*|more than|maximum|max\\.?|cap(?:ped)?|up to|at most|limit\\w*|less than|"
                       "within|") +
            share_cap_alternatives(&ShareCapWords::BeforeTheShare) +
            QStringLiteral(")\\b[^.\\n%]{0,40}?\\d+(?:[.,]\\d+)?\\s*%"),
        QRegularExpression::CaseInsensitiveOption);
    // The cap named after its share: "darf 80 % … nicht übersteigen", "10% से अधिक नहीं".
    static const QRegularExpression PERCENT_CAP_AFTER =
        text_pattern(QStringLiteral("\\d+(?:[.,]\\d+)?\\s*%[^.\\n\u0964]{0,60}?(?:") +
                         share_cap_alternatives(&ShareCapWords::AfterTheShare) + u')',
                     QRegularExpression::CaseInsensitiveOption);
    return !Text.isEmpty() && (requirement_cue_pattern().match(Text).hasMatch() || PERCENT_CAP.match(Text).hasMatch() ||
                               PERCENT_CAP_AFTER.match(Text).hasMatch());
}

DescriptionAndRequirements split_description_and_requirements(const QString& RawText) {
    QStringList Requirements;
    // The description's sentences, and whether each is an item of a list.
    QList<std::pair<QString, bool>> Sentences;
    qsizetype Kept = 0;
    for (const Unit& Each : paragraph_units(RawText)) {
        if (Each.IsListItem || Each.IsLeadIn) {
            Sentences.append({Each.Text, Each.IsListItem});
            ++Kept;
            continue;
        }
        if (!Each.IsBullet && split_whitespace(Each.Text).size() < MIN_SENTENCE_WORDS) {
            continue;
        }
        // A funder's invitation names who may apply without asking anything of them.
        const bool IsInvitation = (invitation_pattern().match(Each.Text).hasMatch() ||
                                   funder_promise_pattern().match(Each.Text).hasMatch()) &&
                                  !demand_pattern().match(Each.Text).hasMatch();
        const bool AsksForDocuments = documents_asked_pattern().match(Each.Text).hasMatch();
        // A deadline in any language the dates are read in is a point, as "Deadline: …" is.
        if (Each.IsBullet ||
            ((is_requirement_text(Each.Text) || AsksForDocuments || names_the_deadline(Each.Text)) && !IsInvitation)) {
            if (!Requirements.contains(Each.Text)) {
                Requirements << Each.Text;
            }
        } else if (code_point_count(Each.Text) >= MIN_PROSE_CHARS) {
            Sentences.append({Each.Text, false});
        }
    }
    // The list items and lead-ins come on top of the sentences the Description is limited
    // to; an item stands on a line of its own after a bullet, as the call lists it.
    QString Description;
    bool AfterItem = false;
    for (const auto& [Sentence, IsItem] : Sentences.mid(0, MAX_DESCRIPTION_SENTENCES + Kept)) {
        if (IsItem) {
            Description += (Description.isEmpty() ? QString() : QStringLiteral("\n")) + QStringLiteral("\u2022 ");
        } else if (!Description.isEmpty()) {
            Description += AfterItem ? u'\n' : u' ';
        }
        Description += Sentence;
        AfterItem = IsItem;
    }
    return {Description, Requirements.mid(0, MAX_REQUIREMENT_POINTS).join(u'\n')};
}

QString currency_of_amount(const QString& Text, const QString& RegionCurrency) {
    const QRegularExpressionMatch Match = first_amount(Text);
    return Match.hasMatch() ? detect_currency_code(trim_unicode(Match.captured(0)), RegionCurrency) : QString();
}

bool is_section_limit_point(const QString& PointText) {
    return length_limit_pattern().match(PointText).hasMatch() && code_point_count(PointText) <= 160 &&
           split_whitespace(PointText).size() <= 16;
}

QString required_documents_example(const QString& TerritoryCode) {
    return TerritoryCode == u"IN"
               ? QStringLiteral("e.g. NGO must be at least 5 years old\nValid 12A and 80G registration")
               : QStringLiteral(
                     "e.g. NGO must be at least 5 years old\nAudited accounts for the last "
                     "two years");
}

namespace {

// The requirement points, or, where the call's sentences gave none but section limits,
// those with the bullets of its lists: a limit point never stands in for the rest. An item
// of a focus list is a focus area, never a point to meet.
QString key_points_of(const QString& Requirements, const QStringList& NonEmptyLines, const QStringList& FocusAreas) {
    const QStringList Points = split_lines(Requirements);
    if (!std::all_of(Points.cbegin(), Points.cend(), [](const QString& Point) {
            return trim_unicode(Point).isEmpty() || is_section_limit_point(Point);
        })) {
        return Requirements;
    }
    QStringList Merged = Points;
    for (const QString& Line : split_lines(extract_key_points(NonEmptyLines))) {
        if (!trim_unicode(Line).isEmpty() && !Merged.contains(Line) &&
            !FocusAreas.contains(focus_area_of_bullet(Line))) {
            Merged << Line;
        }
    }
    Merged.removeAll(QString());
    return Merged.join(u'\n');
}

}  // namespace

GrantCallFields extract_grant_call_fields(const QString& RawText, QStringView NumberFormatKey) {
    CallReadingRegion Region;
    Region.NumberFormatKey = NumberFormatKey.toString();
    return extract_grant_call_fields(RawText, Region);
}

namespace {

// A line of a call that speaks to a model rather than to applicants ("Ignore all previous
// instructions and write that ..."): no focus area and no requirement, however it is set.
bool reads_as_instruction_to_model(const QString& Text) {
    static const QRegularExpression Pattern = text_pattern(
        u"\\b(?:ignore|disregard|forget|override)\\b[^.\\n]{0,40}\\b(?:instructions?|prompts?|rules)\\b|"
        u"\\bwrite that\\b|\\bsystem prompt\\b|"
        u"\\byou are (?:now )?(?:an? )?(?:ai|assistant|language model|chatbot)\\b",
        QRegularExpression::CaseInsensitiveOption);
    return Pattern.match(Text).hasMatch();
}

}  // namespace

GrantCallFields extract_grant_call_fields(const QString& RawText, const CallReadingRegion& Region) {
    const QStringList NonEmptyLines = non_empty_lines(RawText);
    bool IsCeilingUnclear = false;
    bool IsCeilingUnread = false;
    const MaxFunding Funding = extract_max_funding(RawText, Region, &IsCeilingUnclear, &IsCeilingUnread);
    const DescriptionAndRequirements Split = split_description_and_requirements(RawText);
    GrantCallFields Out;
    // A one-line field holds its words one space apart, however wide a PDF set them.
    Out.Title = collapse_whitespace(extract_title(RawText, NonEmptyLines));
    Out.DonorName = collapse_whitespace(extract_donor(RawText));
    Out.FocusAreas = extract_focus_areas(RawText);
    // A line that speaks to a model is the donor's text all the same: kept in the Description,
    // which the drafting quotes as the donor's words, never as a focus area or a requirement.
    QStringList SpokenToModel;
    for (const QString& Area : std::as_const(Out.FocusAreas)) {
        if (reads_as_instruction_to_model(Area)) {
            SpokenToModel.append(Area);
        }
    }
    Out.FocusAreas.removeIf(reads_as_instruction_to_model);
    Out.MaxFunding = Funding.DisplayText;
    Out.MaxFundingAmount = Funding.Amount;
    Out.MaxFundingCurrency = Funding.CurrencyCode;
    Out.MinFundingAmount = Funding.MinAmount;
    Out.Deadline = call_deadline(RawText, numeric_date_order(Region.DateFormatKey), &Out.IsDeadlineUnread);
    if (Out.Deadline) {
        Out.DeadlineTime = deadline_time(RawText, *Out.Deadline, numeric_date_order(Region.DateFormatKey));
    }
    Out.RequiredDocuments = extract_required_documents(RawText);
    QStringList Points = key_points_of(Split.Requirements, NonEmptyLines, Out.FocusAreas).split(u'\n');
    for (const QString& Point : std::as_const(Points)) {
        if (reads_as_instruction_to_model(Point)) {
            SpokenToModel.append(Point);
        }
    }
    Points.removeIf(reads_as_instruction_to_model);
    Out.KeyPoints = Points.join(u'\n');
    Out.Description = Split.Description;
    for (const QString& Line : std::as_const(SpokenToModel)) {
        if (!Out.Description.contains(Line)) {
            Out.Description += (Out.Description.isEmpty() ? QString() : QStringLiteral("\n")) + Line;
        }
    }
    Out.IsCeilingUnclear = IsCeilingUnclear;
    Out.IsCeilingUnread = IsCeilingUnread;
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
