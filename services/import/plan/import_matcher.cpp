#include "services/import/plan/import_matcher.h"

#include <zlib.h>
#include <QByteArray>
#include <QHash>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStringDecoder>
#include <QStringList>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <functional>
#include <numeric>
#include <optional>
#include <utility>

#include "services/document/question_boxes.h"
#include "services/import/base/import_kinds.h"
#include "services/import/base/parallel_chunks.h"
#include "services/import/outline/import_outline_records.h"
#include "services/profile/import_section_map.h"
#include "utils/code_points.h"
#include "utils/numeric.h"

const QString CONTENTS_KEY = QStringLiteral("contents");
const QString RULE_SIGN_OFF = QStringLiteral("sign-off");
const QString TABLE_NOTE = QStringLiteral("Table from the source \u2014 enter your figures");
const QString MATCHED = QStringLiteral("MATCHED");
const QString UNCLEAR = QStringLiteral("UNCLEAR");
const QString ACTION_FILL_TEMPLATE = QStringLiteral("FILL_TEMPLATE");
const QString ACTION_KEEP = QStringLiteral("KEEP");
const QList<std::pair<QString, QString>> MARKER_ICONS = {
    {MARKER_FILLED, QStringLiteral("\u2705")},
    {MARKER_PARTIAL, QStringLiteral("\u25D0")},
    {MARKER_REVIEW, QStringLiteral("\u26A0")},
    {MARKER_EMPTY, QStringLiteral("\u26AA")},
};
const QStringList NARRATIVE_FALLBACK_KEYS = {
    QStringLiteral("legal status"),        QStringLiteral("team"),          QStringLiteral("beneficiaries"),
    QStringLiteral("geographic coverage"), QStringLiteral("donor details"),
};
const QList<std::pair<QString, QString>> MISSING_DATA_HINTS = {
    {QStringLiteral("budget"), QStringLiteral("Link a budget to this proposal (\U0001F4B0 Budget tab)")},
    {QStringLiteral("team"), QStringLiteral("Add team members in Profile \u2192 Team & Board")},
    {QStringLiteral("legal status"), QStringLiteral("Add registrations in Profile \u2192 Legal & Compliance")},
    {QStringLiteral("geographic coverage"), QStringLiteral("Add your state and districts in Profile \u2192 Geography")},
    {QStringLiteral("beneficiaries"), QStringLiteral("Add your districts or villages in Profile \u2192 Geography")},
    {QStringLiteral("annexures"), QStringLiteral("Add certificates and audit reports in Profile")},
    {QStringLiteral("donor details"), QStringLiteral("Link a grant call to this proposal")},
};

namespace {

const QString OUTLINE_KEY = QStringLiteral("outline");
// zlib's fastest level: an outline's text repeats its few member names, so even this packs
// it to a small share of its size.
constexpr int PACK_LEVEL = 1;
// Headings read on one thread before a plan's headings are shared out.
constexpr qsizetype MATCHES_PER_CHUNK = 64;

// Walks JSON text as parse_json reads it without building anything, to tell where a value
// ends: the span of a long member can then be taken as it stands. -1 where the text is no
// JSON (what parse_json would refuse).
class JsonSpans {
public:
    explicit JsonSpans(QStringView Text) : _text(Text) {}

    qsizetype after_space(qsizetype At) const {
        while (At < _text.size() &&
               (_text[At] == u' ' || _text[At] == u'\n' || _text[At] == u'\r' || _text[At] == u'\t')) {
            ++At;
        }
        return At;
    }

    // The end of the string whose opening quote is at At.
    qsizetype string_end(qsizetype At) const {
        if (At >= _text.size() || _text[At] != u'"') {
            return -1;
        }
        for (++At; At < _text.size(); ++At) {
            const QChar Char = _text[At];
            if (Char == u'"') {
                return At + 1;
            }
            if (Char.unicode() < 0x20) {
                return -1;
            }
            if (Char != u'\\') {
                continue;
            }
            if (++At >= _text.size()) {
                return -1;
            }
            const QChar Escaped = _text[At];
            if (Escaped == u'u') {
                for (int Digit = 0; Digit < 4; ++Digit) {
                    if (++At >= _text.size() || !is_hex(_text[At])) {
                        return -1;
                    }
                }
            } else if (!QStringView(u"\"\\/bfnrt").contains(Escaped)) {
                return -1;
            }
        }
        return -1;
    }

    // The end of the value that starts at At (no space before it).
    qsizetype value_end(qsizetype At, int Depth = 0) const {
        if (At >= _text.size() || Depth > MAX_DEPTH) {
            return -1;
        }
        const QChar Char = _text[At];
        if (Char == u'"') {
            return string_end(At);
        }
        if (Char == u'{' || Char == u'[') {
            const bool IsObject = Char == u'{';
            const QChar Close = IsObject ? u'}' : u']';
            At = after_space(At + 1);
            if (At < _text.size() && _text[At] == Close) {
                return At + 1;
            }
            while (true) {
                if (IsObject) {
                    At = string_end(At);
                    if (At < 0) {
                        return -1;
                    }
                    At = after_space(At);
                    if (At >= _text.size() || _text[At] != u':') {
                        return -1;
                    }
                    At = after_space(At + 1);
                }
                At = value_end(At, Depth + 1);
                if (At < 0) {
                    return -1;
                }
                At = after_space(At);
                if (At >= _text.size()) {
                    return -1;
                }
                if (_text[At] == Close) {
                    return At + 1;
                }
                if (_text[At] != u',') {
                    return -1;
                }
                At = after_space(At + 1);
            }
        }
        for (const QStringView Word : {QStringView(u"true"), QStringView(u"false"), QStringView(u"null"),
                                       QStringView(u"NaN"), QStringView(u"Infinity"), QStringView(u"-Infinity")}) {
            if (_text.mid(At).startsWith(Word)) {
                return At + Word.size();
            }
        }
        return number_end(At);
    }

private:
    static constexpr int MAX_DEPTH = 512;

    static bool is_digit(QChar Char) { return Char >= u'0' && Char <= u'9'; }
    static bool is_hex(QChar Char) {
        return is_digit(Char) || (Char >= u'a' && Char <= u'f') || (Char >= u'A' && Char <= u'F');
    }

    qsizetype digits_end(qsizetype At) const {
        const qsizetype Start = At;
        while (At < _text.size() && is_digit(_text[At])) {
            ++At;
        }
        return At > Start ? At : -1;
    }

    qsizetype number_end(qsizetype At) const {
        if (At < _text.size() && _text[At] == u'-') {
            ++At;
        }
        if (At < _text.size() && _text[At] == u'0') {
            ++At;
        } else if ((At = digits_end(At)) < 0) {
            return -1;
        }
        if (At < _text.size() && _text[At] == u'.' && (At = digits_end(At + 1)) < 0) {
            return -1;
        }
        if (At < _text.size() && (_text[At] == u'e' || _text[At] == u'E')) {
            ++At;
            if (At < _text.size() && (_text[At] == u'+' || _text[At] == u'-')) {
                ++At;
            }
            return digits_end(At);
        }
        return At;
    }

    QStringView _text;
};

// Where the value of the top-level member "outline" stands in a plan's text, when it is an
// object or array with something in it (the last such member when there are several);
// none when there is none or the text is no JSON object.
std::optional<std::pair<qsizetype, qsizetype>> outline_span(QStringView Text) {
    static const QString QUOTED_KEY = QLatin1Char('"') + OUTLINE_KEY + QLatin1Char('"');
    const JsonSpans Spans(Text);
    qsizetype At = Spans.after_space(0);
    if (At >= Text.size() || Text[At] != u'{') {
        return std::nullopt;
    }
    std::optional<std::pair<qsizetype, qsizetype>> Found;
    At = Spans.after_space(At + 1);
    if (At < Text.size() && Text[At] == u'}') {
        return std::nullopt;
    }
    while (At < Text.size()) {
        const qsizetype KeyEnd = Spans.string_end(At);
        if (KeyEnd < 0) {
            return std::nullopt;
        }
        const bool IsOutline = Text.mid(At, KeyEnd - At) == QUOTED_KEY;
        At = Spans.after_space(KeyEnd);
        if (At >= Text.size() || Text[At] != u':') {
            return std::nullopt;
        }
        const qsizetype Start = Spans.after_space(At + 1);
        const qsizetype End = Spans.value_end(Start);
        if (End < 0) {
            return std::nullopt;
        }
        if (IsOutline) {
            const bool IsContainer = Text[Start] == u'{' || Text[Start] == u'[';
            const bool IsFilled = IsContainer && Spans.after_space(Start + 1) < End - 1;
            Found = IsFilled ? std::optional(std::pair(Start, End)) : std::nullopt;
        }
        At = Spans.after_space(End);
        if (At < Text.size() && Text[At] == u'}') {
            return Found;
        }
        if (At >= Text.size() || Text[At] != u',') {
            return std::nullopt;
        }
        At = Spans.after_space(At + 1);
    }
    return std::nullopt;
}

QStringList similarity_tokens(const QString& Text) {
    static const QRegularExpression WhiteSpace(QStringLiteral("\\s+"));
    QStringList Tokens;
    for (const QString& Word : Text.split(WhiteSpace, Qt::SkipEmptyParts)) {
        if (!SIMILARITY_STOP_WORDS().contains(Word)) {
            Tokens.append(Word);
        }
    }
    return Tokens;
}

// One side of a similarity: its words without stop words, their set, the code points of the
// words joined by single blanks and where each code point stands. A heading is prepared
// once and compared with every name; the names are prepared once per process.
struct SimilarityText {
    QSet<QString> Words;
    QList<uint> Chars;
    QHash<uint, QList<qsizetype>> Places;
    // The code points in order, for the bound on how many of them two texts can pair up.
    std::vector<uint> Sorted;

    explicit SimilarityText(const QString& Text) {
        const QStringList Tokens = similarity_tokens(Text);
        Words = QSet<QString>(Tokens.begin(), Tokens.end());
        Chars = Tokens.join(QLatin1Char(' ')).toUcs4();
        for (qsizetype J = 0; J < Chars.size(); ++J) {
            Places[Chars[J]].append(J);
        }
        Sorted.assign(Chars.cbegin(), Chars.cend());
        std::sort(Sorted.begin(), Sorted.end());
    }
};

struct CommonBlock {
    qsizetype I = 0, J = 0, Size = 0;
};

// Finds longest common blocks of A and B. B is short (a registry name), A may be long, so
// every row of A visits only the places of B holding the same character.
class BlockFinder {
public:
    explicit BlockFinder(const SimilarityText& B)
        : _places(B.Places), _run_before(B.Chars.size(), {-1, 0}), _run_now(B.Chars.size(), {-1, 0}) {}

    // The longest block within A[ALow, AHigh) and B[BLow, BHigh): earliest in A, then in B.
    CommonBlock longest(const QList<uint>& A, qsizetype ALow, qsizetype AHigh, qsizetype BLow, qsizetype BHigh) {
        CommonBlock Best{ALow, BLow, 0};
        _row += 2;  // rows of an earlier search never count as the row before
        for (qsizetype I = ALow; I < AHigh; ++I, ++_row) {
            const auto Places = _places.constFind(A[I]);
            if (Places != _places.cend()) {
                for (const qsizetype J : *Places) {
                    if (J < BLow) {
                        continue;
                    }
                    if (J >= BHigh) {
                        break;
                    }
                    const qsizetype Size =
                        (J > BLow && _run_before[J - 1].first == _row - 1 ? _run_before[J - 1].second : 0) + 1;
                    _run_now[J] = {_row, Size};
                    if (Size > Best.Size) {
                        Best = {I - Size + 1, J - Size + 1, Size};
                    }
                }
            }
            std::swap(_run_before, _run_now);
        }
        return Best;
    }

private:
    const QHash<uint, QList<qsizetype>>& _places;
    // Per place of B, the row of A that last ended a run there and the run's length.
    std::vector<std::pair<qint64, qsizetype>> _run_before, _run_now;
    qint64 _row = 0;
};

// Characters of A and B that gestalt pattern matching pairs up: the longest common block,
// then the same on both sides of it. No character counts as junk.
qsizetype matching_characters(const QList<uint>& A, const SimilarityText& B) {
    BlockFinder Finder(B);
    qsizetype Total = 0;
    std::vector<std::array<qsizetype, 4>> Ranges = {{0, A.size(), 0, B.Chars.size()}};
    while (!Ranges.empty()) {
        const auto [ALow, AHigh, BLow, BHigh] = Ranges.back();
        Ranges.pop_back();
        if (ALow >= AHigh || BLow >= BHigh) {
            continue;
        }
        const CommonBlock Block = Finder.longest(A, ALow, AHigh, BLow, BHigh);
        if (Block.Size == 0) {
            continue;
        }
        Total += Block.Size;
        Ranges.push_back({ALow, Block.I, BLow, Block.J});
        Ranges.push_back({Block.I + Block.Size, AHigh, Block.J + Block.Size, BHigh});
    }
    return Total;
}

Match reading(const QString& Status, const std::optional<QString>& Key, double Confidence,
              const QString& Rule = QString(), const std::optional<QString>& Suggestion = std::nullopt) {
    Match Made;
    Made.Status = Status;
    Made.Key = Key;
    Made.Confidence = Confidence;
    Made.Rule = Rule;
    Made.Suggestion = Suggestion;
    return Made;
}

thread_local qsizetype FullComparisons = 0;

// The share of words A and B have in common (0 when either has none).
double word_jaccard(const SimilarityText& A, const SimilarityText& B) {
    const qsizetype Shared =
        std::count_if(B.Words.cbegin(), B.Words.cend(), [&A](const QString& Word) { return A.Words.contains(Word); });
    return static_cast<double>(Shared) / static_cast<double>(A.Words.size() + B.Words.size() - Shared);
}

// Whether two different words are one word with other endings ("evaluation" and
// "evaluations", "activity" and "activities", "organisation" and "organization"): they
// begin alike up to the last three letters of each, and that start is at least four long.
bool is_same_stem(const QString& Left, const QString& Right) {
    qsizetype Shared = 0;
    while (Shared < Left.size() && Shared < Right.size() && Left[Shared] == Right[Shared]) {
        ++Shared;
    }
    return Shared >= 4 && Left.size() - Shared <= 3 && Right.size() - Shared <= 3;
}

// Levenshtein distance of two short words, stopping once it is past Limit.
qsizetype edit_distance(const QString& Left, const QString& Right, qsizetype Limit) {
    if (std::abs(Left.size() - Right.size()) > Limit) {
        return Limit + 1;
    }
    std::vector<qsizetype> Row(Right.size() + 1);
    std::iota(Row.begin(), Row.end(), 0);
    for (qsizetype I = 1; I <= Left.size(); ++I) {
        qsizetype Diagonal = Row[0];
        Row[0] = I;
        qsizetype Smallest = Row[0];
        for (qsizetype J = 1; J <= Right.size(); ++J) {
            const qsizetype Above = Row[J];
            Row[J] = std::min({Row[J] + 1, Row[J - 1] + 1, Diagonal + (Left[I - 1] == Right[J - 1] ? 0 : 1)});
            Diagonal = Above;
            Smallest = std::min(Smallest, Row[J]);
        }
        if (Smallest > Limit) {
            return Limit + 1;
        }
    }
    return Row[Right.size()];
}

// Whether A holds a word that is spelt within two letters of a word of B without being that
// word or the same word with another ending ("founding" and "funding"): the characters the
// two share say nothing of what the heading means then.
bool holds_lookalike_word(const SimilarityText& A, const SimilarityText& B) {
    for (const QString& Word : A.Words) {
        if (B.Words.contains(Word)) {
            continue;
        }
        for (const QString& Other : B.Words) {
            if (!is_same_stem(Word, Other) && edit_distance(Word, Other, 2) <= 2) {
                return true;
            }
        }
    }
    return false;
}

double similarity_of(const SimilarityText& A, const SimilarityText& B) {
    if (A.Words.isEmpty() || B.Words.isEmpty()) {
        return 0.0;
    }
    ++FullComparisons;
    // A heading matches a name by its words, never by a word one or two letters from another.
    if (holds_lookalike_word(A, B)) {
        return word_jaccard(A, B);
    }
    const qsizetype Matched = matching_characters(A.Chars, B);
    const double Ratio = 2.0 * static_cast<double>(Matched) / static_cast<double>(A.Chars.size() + B.Chars.size());
    return std::max(Ratio, word_jaccard(A, B));
}

// A similarity_of(A, B) can reach at most, read without pairing blocks up: the characters
// paired are at most those the two texts hold in common, counted with repeats. It is 0
// exactly when the similarity is.
double similarity_bound(const SimilarityText& A, const SimilarityText& B) {
    if (A.Words.isEmpty() || B.Words.isEmpty()) {
        return 0.0;
    }
    qsizetype Common = 0;
    for (auto Left = A.Sorted.cbegin(), Right = B.Sorted.cbegin();
         Left != A.Sorted.cend() && Right != B.Sorted.cend();) {
        if (*Left < *Right) {
            ++Left;
        } else if (*Right < *Left) {
            ++Right;
        } else {
            ++Common;
            ++Left;
            ++Right;
        }
    }
    const double Ratio = 2.0 * static_cast<double>(Common) / static_cast<double>(A.Chars.size() + B.Chars.size());
    return std::max(Ratio, word_jaccard(A, B));
}

// The names of _pairs() prepared for similarity, in the same order; built once.
const QList<SimilarityText>& prepared_names() {
    static const QList<SimilarityText> Names = [] {
        QList<SimilarityText> Prepared;
        for (const auto& Pair : import_matcher::_pairs()) {
            Prepared.append(SimilarityText(Pair.second));
        }
        return Prepared;
    }();
    return Names;
}

qint64 json_integer(const JsonValue& Value, const QString& Name) {
    if (Value.is_number()) {
        return Value.to_int();
    }
    if (Value.is_string()) {
        bool Ok = false;
        const qint64 Number = Value.to_string().trimmed().toLongLong(&Ok);
        if (Ok) {
            return Number;
        }
    }
    throw ImportPlanError(QStringLiteral("The plan's \"%1\" is not a whole number.").arg(Name));
}

double json_real(const JsonValue& Value, const QString& Name) {
    if (Value.is_number()) {
        return Value.to_double();
    }
    if (Value.is_string()) {
        bool Ok = false;
        const double Number = Value.to_string().trimmed().toDouble(&Ok);
        if (Ok) {
            return Number;
        }
    }
    throw ImportPlanError(QStringLiteral("The plan's \"%1\" is not a number.").arg(Name));
}

// The elements of the list member Key of Data as texts; an absent member gives none, a
// member that is there but null fails the read.
QStringList json_texts(const JsonValue& Data, const QString& Key) {
    const JsonValue* Value = Data.find(Key);
    if (Value == nullptr) {
        return {};
    }
    if (Value->is_null()) {
        throw ImportPlanError(QStringLiteral("The plan's \"%1\" is null.").arg(Key));
    }
    QStringList Texts;
    for (const JsonValue& Item : Value->items()) {
        Texts.append(Item.to_string());
    }
    return Texts;
}

std::optional<QString> optional_text(const JsonValue* Value) {
    if (Value == nullptr || Value->is_null()) {
        return std::nullopt;
    }
    return Value->to_string();
}

// A form's sign-off block: the applicant's declaration, the signatory's name, signature and
// stamp. Its heading holds at least one of these words and otherwise only the words that
// stand with them there, and the block's part or section label.
bool is_sign_off_heading(const QString& Normalized) {
    static const QSet<QString> SignOffWords = {
        "declaration", "declarations", "signature", "signatures",  "signatory",
        "signatories", "signed",       "sign",      "undertaking", "attestation",
    };
    static const QSet<QString> Companions = {
        "applicant",    "applicants",   "authorised", "authorized",
        "organisation", "organization", "lead",       "head",
        "chief",        "executive",    "director",   "chairperson",
        "secretary",    "president",    "officer",    "representative",
        "legal",        "designation",  "position",   "witness",
        "name",         "names",        "date",       "place",
        "stamp",        "seal",         "and",        "the",
        "by",           "of",           "for",        "on",
        "behalf",       "official",     "off",        "part",
        "section",      "with",         "at",
    };
    static const QRegularExpression Label(QStringLiteral("^(?:[0-9]+|[a-z]|[ivxlc]+)$"));
    bool HasSignOffWord = false;
    for (const QString& Word : Normalized.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (SignOffWords.contains(Word)) {
            HasSignOffWord = true;
        } else if (!Companions.contains(Word) && !Label.match(Word).hasMatch()) {
            return false;
        }
    }
    return HasSignOffWord;
}

}  // namespace

const QSet<QString>& SIMILARITY_STOP_WORDS() {
    static const QSet<QString> Words = {
        "a",  "an", "and", "are",     "as",       "at",   "by",  "for",   "in",   "is", "its",  "of",
        "on", "or", "our", "project", "proposed", "that", "the", "their", "this", "to", "with", "your",
    };
    return Words;
}

double similarity(const QString& A, const QString& B) {
    return similarity_of(SimilarityText(A), SimilarityText(B));
}

const QList<std::pair<QRegularExpression, QString>>& KEYWORD_RULES() {
    static const QList<std::pair<QRegularExpression, QString>> Rules = [] {
        const std::pair<const char*, const char*> Table[] = {
            {R"(\bbudget|\bcosts?\b|\bcosting|\bfinanc)", "budget"},
            {R"(\bmonitor|\bevaluat|\bindicator|\bkpis?\b|\bm\s*&\s*e\b|\bmeasur)", "m&e"},
            {R"(\brisks?\b|\blimitation|\bmitigat|\bassumption)", "risk analysis"},
            {R"(\bsustainab|\bexit strategy|\bcontinuity)", "sustainability"},
            {R"(\btimeline|\bwork\s*plan|\bschedule|\bgantt|\bphasing|\bmilestone)", "timeline"},
            {R"(\bteam\b|\bstaff|\brecruit|\bhuman resource|\broles?\b|\bpersonnel)", "team"},
            {R"(\bobjectives?\b|\bgoals?\b|\baims?\b)", "objectives"},
            {R"(\bbeneficiar|\btarget (?:group|population)|\bparticipants\b)", "beneficiaries"},
            {R"(\bdistricts?\b|\bgeograph|\blocations?\b|\bcoverage\b|\bproject area)", "geographic coverage"},
            {R"(\bnocs?\b|\bapprovals?\b|\bpermissions?\b|\bregistration|\blegal\b|\bcompliance)", "legal status"},
            {R"(\bprocess\b|\bmethodolog|\bapproach|\bactivit|\bimplementation|\bstrateg)", "methodology"},
            {R"(\bproblem|\bneeds?\b|\bbackground|\bcontext\b|\brationale|\bchallenges?\b)", "problem statement"},
            {R"(\bsummary|\boverview|\babstract|\bintroduction)", "executive summary"},
            {R"(\babout us|\bour organi[sz]ation|\bwho we are|\borgani[sz]ation profile)", "about the organisation"},
            {R"(\bannex|\bappendi|\battachments?\b|\bsupporting documents)", "annexures"},
        };
        QList<std::pair<QRegularExpression, QString>> Built;
        for (const auto& [Pattern, Key] : Table) {
            Built.append({QRegularExpression(QString::fromLatin1(Pattern)), QString::fromLatin1(Key)});
        }
        return Built;
    }();
    return Rules;
}

std::optional<QString> match_keyword(const QString& Normalized) {
    std::optional<std::pair<qsizetype, QString>> Best;
    for (const auto& [Pattern, Key] : KEYWORD_RULES()) {
        const QRegularExpressionMatch Found = Pattern.match(Normalized);
        if (Found.hasMatch() && registry_row(Key) != nullptr &&
            (!Best.has_value() || Found.capturedStart() < Best->first)) {
            Best = std::pair{Found.capturedStart(), Key};
        }
    }
    if (!Best.has_value()) {
        return std::nullopt;
    }
    return Best->second;
}

namespace import_matcher {

const QList<std::pair<QString, QString>>& _pairs() {
    // A throwing build leaves the cache unset, so the next call tries again.
    static const QList<std::pair<QString, QString>> Pairs = all_keys_and_aliases();
    return Pairs;
}

}  // namespace import_matcher

Match match_heading(const QString& Normalized) {
    return import_matcher::_match_heading(Normalized, false);
}

namespace import_matcher {

qsizetype _full_comparisons_for_tests() {
    return FullComparisons;
}

Match _match_heading(const QString& Normalized, bool IsEveryNameCompared) {
    if (Normalized.isEmpty()) {
        return Match{};
    }
    qsizetype Start = 0, End = Normalized.size();
    const auto IsTrimmed = [](QChar C) { return QStringView(u" :.-").contains(C); };
    while (Start < End && IsTrimmed(Normalized[Start])) {
        ++Start;
    }
    while (End > Start && IsTrimmed(Normalized[End - 1])) {
        --End;
    }
    if (CONTENTS_HEADINGS.contains(Normalized.mid(Start, End - Start))) {
        return reading(UNMATCHED, std::nullopt, 1.0, QStringLiteral("contents"));
    }
    // A sign-off block holds fields for the applicant, never a section the profile writes,
    // however close its heading comes to a section's name.
    if (is_sign_off_heading(Normalized)) {
        return reading(UNMATCHED, std::nullopt, 1.0, RULE_SIGN_OFF);
    }
    if (Normalized != UNMATCHED_KEY && registry_row(Normalized) != nullptr) {
        return reading(MATCHED, Normalized, 1.0, QStringLiteral("exact"));
    }
    const QList<std::pair<QString, QString>>& Pairs = import_matcher::_pairs();
    for (const auto& [Key, Name] : Pairs) {
        if (Name == Normalized) {
            return reading(MATCHED, Key, 1.0, QStringLiteral("alias"));
        }
    }

    // Best score per key, keys in the order they first scored above zero. Only the two best
    // keys' scores decide the reading, so the names are compared in full from the highest
    // bound down, until a bound falls below the second best score found: no name left can
    // reach the two best then. A key none of whose names was compared in full is ranked with
    // 0 (its score is below the second best's); the two best scores are full ones.
    const SimilarityText Heading(Normalized);
    const QList<SimilarityText>& Names = prepared_names();
    QList<std::pair<QString, double>> Ranked;
    QHash<QString, qsizetype> RankOfKey;
    std::vector<std::pair<double, qsizetype>> Bounds;
    for (qsizetype I = 0; I < Pairs.size(); ++I) {
        const double Bound = similarity_bound(Heading, Names[I]);
        if (Bound <= 0.0) {
            continue;
        }
        Bounds.push_back({Bound, I});
        if (!RankOfKey.contains(Pairs[I].first)) {
            RankOfKey.insert(Pairs[I].first, Ranked.size());
            Ranked.append({Pairs[I].first, 0.0});
        }
    }
    if (!IsEveryNameCompared) {
        std::stable_sort(Bounds.begin(), Bounds.end(),
                         [](const auto& Left, const auto& Right) { return Left.first > Right.first; });
    }
    QString BestKey;
    double Best = 0.0;
    double SecondBest = 0.0;
    for (const auto& [Bound, I] : Bounds) {
        if (!IsEveryNameCompared && Bound < SecondBest) {
            break;
        }
        const QString& Key = Pairs[I].first;
        double& KeyBest = Ranked[RankOfKey.value(Key)].second;
        if (Bound <= KeyBest) {
            continue;
        }
        const double Score = similarity_of(Heading, Names[I]);
        KeyBest = std::max(KeyBest, Score);
        if (Key == BestKey) {
            Best = std::max(Best, Score);
        } else if (Score > Best) {
            SecondBest = Best;
            Best = Score;
            BestKey = Key;
        } else if (Score > SecondBest) {
            SecondBest = Score;
        }
    }
    std::stable_sort(Ranked.begin(), Ranked.end(), [](const auto& L, const auto& R) { return L.second > R.second; });
    if (Ranked.isEmpty()) {
        return Match{};
    }
    const auto& [TopKey, TopScore] = Ranked.first();
    const double SecondScore = Ranked.size() > 1 ? Ranked[1].second : 0.0;
    if (TopScore >= MATCH_THRESHOLD && TopScore - SecondScore >= MATCH_MARGIN) {
        return reading(MATCHED, TopKey, TopScore, QStringLiteral("similar"));
    }
    if (const std::optional<QString> Keyword = match_keyword(Normalized)) {
        const double Confidence = std::max(KEYWORD_CONFIDENCE, TopKey == *Keyword ? TopScore : 0.0);
        return reading(UNCLEAR, Keyword, Confidence, QStringLiteral("keyword"), Keyword);
    }
    if (TopScore >= UNCLEAR_THRESHOLD) {
        return reading(UNCLEAR, TopKey, TopScore, QStringLiteral("similar"), TopKey);
    }
    return reading(UNMATCHED, std::nullopt, TopScore);
}

}  // namespace import_matcher

JsonValue Match::to_json() const {
    const auto OptionalJson = [](const std::optional<QString>& Text) {
        return Text.has_value() ? JsonValue(*Text) : JsonValue();
    };
    return JsonValue(JsonValue::Object{
        {QStringLiteral("status"), Status},
        {QStringLiteral("key"), OptionalJson(Key)},
        {QStringLiteral("confidence"), round_to_places(Confidence, 3)},
        {QStringLiteral("rule"), Rule},
        {QStringLiteral("suggestion"), OptionalJson(Suggestion)},
    });
}

PlanItem plan_item_from_json(const JsonValue& Data) {
    const JsonValue* SourceId = Data.find(QStringLiteral("source_id"));
    if (SourceId == nullptr) {
        throw ImportPlanError(QStringLiteral("A plan item has no \"source_id\"."));
    }
    PlanItem Item;
    Item.SourceId = SourceId->to_string();
    Item.Heading = Data.value(QStringLiteral("heading")).to_string();
    if (const JsonValue* Level = Data.find(QStringLiteral("level"))) {
        Item.Level = static_cast<int>(json_integer(*Level, QStringLiteral("level")));
    }
    const JsonValue MatchData = Data.value(QStringLiteral("match"));
    if (MatchData.is_truthy()) {
        if (const JsonValue* Status = MatchData.find(QStringLiteral("status"))) {
            Item.Match.Status = Status->to_string();
        }
        Item.Match.Key = optional_text(MatchData.find(QStringLiteral("key")));
        if (const JsonValue* Confidence = MatchData.find(QStringLiteral("confidence"))) {
            Item.Match.Confidence = json_real(*Confidence, QStringLiteral("confidence"));
        }
        Item.Match.Rule = MatchData.value(QStringLiteral("rule")).to_string();
        Item.Match.Suggestion = optional_text(MatchData.find(QStringLiteral("suggestion")));
    }
    Item.OrgKey = optional_text(Data.find(QStringLiteral("org_key")));
    if (const JsonValue* Action = Data.find(QStringLiteral("action"))) {
        Item.Action = Action->to_string();
    }
    if (const JsonValue* Marker = Data.find(QStringLiteral("marker"))) {
        Item.Marker = Marker->to_string();
    }
    Item.Trust = Data.value(QStringLiteral("trust")).to_string();
    QSet<QString> Seen;
    for (const QString& Name : json_texts(Data, QStringLiteral("facts_used"))) {
        if (!Seen.contains(Name)) {
            Seen.insert(Name);
            Item.FactsUsed.append({Name, QString()});
        }
    }
    Item.Missing = json_texts(Data, QStringLiteral("missing"));
    Item.Reason = Data.value(QStringLiteral("reason")).to_string();
    Item.IsChecked = Data.value(QStringLiteral("is_checked")).is_truthy();
    Item.IsDuplicate = Data.value(QStringLiteral("is_duplicate")).is_truthy();
    Item.IsAdded = Data.value(QStringLiteral("is_added")).is_truthy();
    Item.HasTableShell = Data.value(QStringLiteral("has_table_shell")).is_truthy();
    Item.Notes = json_texts(Data, QStringLiteral("notes"));
    return Item;
}

std::optional<ImportPlan> ImportPlan::from_json(const QString& Text) {
    if (Text.isEmpty()) {
        return std::nullopt;
    }
    // The outline, most of a long import's plan, is packed from its text as it stands: its
    // tree, many times the size of its text, is never built. The rest is read as a tree.
    const std::optional<std::pair<qsizetype, qsizetype>> Outline = outline_span(Text);
    JsonValue Root;
    try {
        Root =
            parse_json(Outline ? Text.left(Outline->first) + QStringLiteral("null") + Text.mid(Outline->second) : Text);
    } catch (const JsonParseError&) {
        return std::nullopt;
    }
    if (!Root.is_object() || !Root.contains(QStringLiteral("items"))) {
        return std::nullopt;
    }
    static const QSet<QString> OWN = {"schema", "file", "kind", "items", "notes"};
    ImportPlan Plan;
    for (const JsonValue::Member& Member : Root.members()) {
        if (!OWN.contains(Member.first)) {
            Plan.Extra.append(Member);
        }
    }
    if (Outline) {
        Plan.set_packed_outline(
            qCompress(utf8_exact(QStringView(Text).mid(Outline->first, Outline->second - Outline->first)), PACK_LEVEL));
    } else if (const JsonValue* Unpacked = Root.find(OUTLINE_KEY)) {
        Plan.set_outline(*Unpacked);
    }
    Plan.File = Root.value(QStringLiteral("file")).to_string();
    if (const JsonValue* Kind = Root.find(QStringLiteral("kind"))) {
        Plan.Kind = Kind->to_string();
    }
    const JsonValue Items = Root.value(QStringLiteral("items"));
    if (Items.is_null()) {
        throw ImportPlanError(QStringLiteral("The plan's \"items\" is null."));
    }
    for (const JsonValue& ItemData : Items.items()) {
        Plan.Items.append(plan_item_from_json(ItemData));
    }
    Plan.Notes = json_texts(Root, QStringLiteral("notes"));
    return Plan;
}

QString PlanItem::icon() const {
    for (const auto& [Value, Icon] : MARKER_ICONS) {
        if (Value == Marker) {
            return Icon;
        }
    }
    return QString();
}

JsonValue PlanItem::to_json() const {
    JsonValue::Array FactNames;
    for (const auto& Fact : FactsUsed) {
        FactNames.append(Fact.first);
    }
    std::sort(FactNames.begin(), FactNames.end(), [](const JsonValue& Left, const JsonValue& Right) {
        return code_point_less(Left.to_string(), Right.to_string());
    });
    const auto Texts = [](const QStringList& List) { return JsonValue::Array(List.cbegin(), List.cend()); };
    return JsonValue(JsonValue::Object{
        {QStringLiteral("source_id"), SourceId},
        {QStringLiteral("heading"), Heading},
        {QStringLiteral("level"), Level},
        {QStringLiteral("match"), Match.to_json()},
        {QStringLiteral("org_key"), OrgKey.has_value() ? JsonValue(*OrgKey) : JsonValue()},
        {QStringLiteral("action"), Action},
        {QStringLiteral("marker"), Marker},
        {QStringLiteral("trust"), Trust},
        {QStringLiteral("facts_used"), FactNames},
        {QStringLiteral("missing"), Texts(Missing)},
        {QStringLiteral("reason"), Reason},
        {QStringLiteral("is_checked"), IsChecked},
        {QStringLiteral("is_duplicate"), IsDuplicate},
        {QStringLiteral("is_added"), IsAdded},
        {QStringLiteral("has_table_shell"), HasTableShell},
        {QStringLiteral("notes"), Texts(Notes)},
    });
}

PlanItem* ImportPlan::item(const QString& SourceId) {
    // Looked up through a non-const list, so that a list shared with a copy of the plan is
    // detached before the caller changes the row.
    const auto Found =
        std::find_if(Items.begin(), Items.end(), [&](const PlanItem& Row) { return Row.SourceId == SourceId; });
    return Found == Items.end() ? nullptr : &*Found;
}

const PlanItem* ImportPlan::item(const QString& SourceId) const {
    for (const PlanItem& Row : Items) {
        if (Row.SourceId == SourceId) {
            return &Row;
        }
    }
    return nullptr;
}

QList<PlanItem*> ImportPlan::items(const std::optional<QString>& Action) {
    QList<PlanItem*> Chosen;
    for (PlanItem& Row : Items) {
        if (!Action.has_value() || Row.Action == *Action) {
            Chosen.append(&Row);
        }
    }
    return Chosen;
}

QList<std::pair<QString, int>> ImportPlan::counts() const {
    QList<std::pair<QString, int>> Counts;
    for (const auto& Entry : MARKER_ICONS) {
        Counts.append({Entry.first, 0});
    }
    for (const PlanItem& Row : Items) {
        auto Entry =
            std::find_if(Counts.begin(), Counts.end(), [&](const auto& Count) { return Count.first == Row.Marker; });
        if (Entry == Counts.end()) {
            Counts.append({Row.Marker, 1});
        } else {
            ++Entry->second;
        }
    }
    return Counts;
}

QString ImportPlan::summary_text() const {
    const QList<std::pair<QString, int>> Counts = counts();
    QString Text = QString::number(Items.size()) + QStringLiteral(" sections");
    for (qsizetype I = 0; I < MARKER_ICONS.size(); ++I) {
        Text += QStringLiteral(" \u00B7 %1 %2").arg(Counts[I].second).arg(MARKER_ICONS[I].second);
    }
    return Text;
}

namespace {

ImportPlanError damaged_outline() {
    return ImportPlanError(QStringLiteral("The plan's outline is damaged."));
}

// The plan's text as write_json makes it, in two parts around its packed outline's place;
// Tail is none when the outline is not packed there, and Head is then the whole text.
struct PlanTextParts {
    QString Head;
    std::optional<QString> Tail;
};

PlanTextParts plan_text_parts(const ImportPlan& Plan) {
    JsonValue Root(Plan.Extra);
    Root.insert(QStringLiteral("schema"), QStringLiteral("tallowmere.import.plan/1"));
    Root.insert(QStringLiteral("file"), Plan.File);
    Root.insert(QStringLiteral("kind"), Plan.Kind);
    JsonValue::Array ItemData;
    for (const PlanItem& Row : Plan.Items) {
        ItemData.append(Row.to_json());
    }
    Root.insert(QStringLiteral("items"), ItemData);
    Root.insert(QStringLiteral("notes"), JsonValue::Array(Plan.Notes.cbegin(), Plan.Notes.cend()));
    if (Plan.PackedOutline.isEmpty() || !Root.contains(OUTLINE_KEY)) {
        return {write_json(Root, JsonStyle::Plan), std::nullopt};
    }
    // Written member by member, as write_json would, with the packed outline's text to go in
    // its place as it is: the outline never becomes a tree here.
    QString Head = QStringLiteral("{");
    QString Tail;
    bool IsAfterOutline = false;
    for (const auto& [Key, Value] : std::as_const(Root).members()) {
        QString& Out = IsAfterOutline ? Tail : Head;
        if (Out.size() > 1 || IsAfterOutline) {
            Out += QStringLiteral(", ");
        }
        Out += write_json(JsonValue(Key), JsonStyle::Plan) + QStringLiteral(": ");
        if (Key == OUTLINE_KEY) {
            IsAfterOutline = true;
        } else {
            Out += write_json(Value, JsonStyle::Plan);
        }
    }
    Tail += QLatin1Char('}');
    return {std::move(Head), std::move(Tail)};
}

// The length of the text Packed holds, in qCompress's form: four bytes, big-endian, then
// the zlib stream.
qsizetype packed_length(const QByteArray& Packed) {
    if (Packed.size() <= 4) {
        throw damaged_outline();
    }
    const qsizetype Length = qFromBigEndian<quint32>(Packed.constData());
    if (Length <= 0) {
        throw damaged_outline();
    }
    return Length;
}

// Packed's text unpacked a piece at a time, each piece given to Take as it comes: the text
// is never whole here.
void unpack_in_pieces(const QByteArray& Packed, const std::function<void(QByteArrayView)>& Take) {
    const qsizetype Length = packed_length(Packed);
    z_stream Stream{};
    Stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(Packed.constData() + 4));
    Stream.avail_in = static_cast<uInt>(Packed.size() - 4);
    if (inflateInit(&Stream) != Z_OK) {
        throw damaged_outline();
    }
    const auto End = qScopeGuard([&Stream] { inflateEnd(&Stream); });
    QByteArray Piece(std::min<qsizetype>(Length, 256 * 1024), Qt::Uninitialized);
    qsizetype Unpacked = 0;
    int Status = Z_OK;
    while (Status != Z_STREAM_END) {
        Stream.next_out = reinterpret_cast<Bytef*>(Piece.data());
        Stream.avail_out = static_cast<uInt>(Piece.size());
        Status = inflate(&Stream, Z_NO_FLUSH);
        const qsizetype Made = Piece.size() - static_cast<qsizetype>(Stream.avail_out);
        Unpacked += Made;
        if ((Status != Z_OK && Status != Z_STREAM_END) || Unpacked > Length || (Made == 0 && Status == Z_OK)) {
            throw damaged_outline();
        }
        Take(QByteArrayView(Piece.constData(), Made));
    }
    if (Unpacked != Length) {
        throw damaged_outline();
    }
}

}  // namespace

QString ImportPlan::to_json() const {
    PlanTextParts Parts = plan_text_parts(*this);
    if (!Parts.Tail) {
        return std::move(Parts.Head);
    }
    // The outline's text is unpacked straight into its place: its UTF-8 is never whole beside
    // the plan's text. A UTF-8 text never has fewer bytes than UTF-16 units.
    const qsizetype Length = packed_length(PackedOutline);
    QString Text;
    Text.reserve(Parts.Head.size() + Length + Parts.Tail->size());
    Text += Parts.Head;
    qsizetype At = Text.size();
    Text.resize(At + Length);
    QStringDecoder Decoder(QStringDecoder::Utf8);
    unpack_in_pieces(PackedOutline, [&](QByteArrayView Piece) {
        At = Decoder.appendToBuffer(Text.data() + At, Piece) - Text.constData();
    });
    Text.resize(At);
    Text += *Parts.Tail;
    Text.squeeze();
    return Text;
}

QByteArray ImportPlan::to_json_utf8() const {
    PlanTextParts Parts = plan_text_parts(*this);
    if (!Parts.Tail) {
        return utf8_exact(Parts.Head);
    }
    const QByteArray Head = utf8_exact(Parts.Head);
    const QByteArray Tail = utf8_exact(*Parts.Tail);
    QByteArray Text;
    Text.reserve(Head.size() + packed_length(PackedOutline) + Tail.size());
    Text += Head;
    unpack_in_pieces(PackedOutline, [&Text](QByteArrayView Piece) { Text.append(Piece); });
    if (!QByteArrayView(Text).sliced(Head.size()).isValidUtf8()) {
        // Bytes that are no UTF-8 read as the text form reads them, replaced.
        Text = QByteArray();
        return utf8_exact(to_json());
    }
    Text += Tail;
    Text.squeeze();
    return Text;
}

QByteArray pack_json(JsonValue Value) {
    // Each form goes as soon as the next is made: the tree, its text, the text's UTF-8.
    QString Text = write_json(Value, JsonStyle::Plan);
    Value = JsonValue();
    const QByteArray Utf8 = utf8_exact(Text);
    Text = QString();
    return qCompress(Utf8, PACK_LEVEL);
}

QByteArray pack_outline(const SourceOutline& Outline) {
    // qCompress's form: the text's length in four bytes, big-endian, then its zlib stream,
    // which a deflate fed piece by piece makes byte for byte as one fed the whole text.
    constexpr qsizetype CHUNK = 256 * 1024;
    z_stream Stream{};
    if (deflateInit(&Stream, PACK_LEVEL) != Z_OK) {
        throw ImportPlanError(QStringLiteral("The outline could not be packed."));
    }
    const auto End = qScopeGuard([&Stream] { deflateEnd(&Stream); });
    QByteArray Packed(4, '\0');
    QByteArray Pending;
    quint64 Length = 0;
    const auto deflate_pending = [&](int Flush) {
        Stream.next_in = reinterpret_cast<Bytef*>(Pending.data());
        Stream.avail_in = static_cast<uInt>(Pending.size());
        int Status = Z_OK;
        do {
            const qsizetype At = Packed.size();
            Packed.resize(At + CHUNK);
            Stream.next_out = reinterpret_cast<Bytef*>(Packed.data() + At);
            Stream.avail_out = static_cast<uInt>(CHUNK);
            Status = deflate(&Stream, Flush);
            Packed.resize(At + CHUNK - static_cast<qsizetype>(Stream.avail_out));
        } while (Stream.avail_out == 0 || (Flush == Z_FINISH && Status != Z_STREAM_END));
        if (Status == Z_STREAM_ERROR) {
            throw ImportPlanError(QStringLiteral("The outline could not be packed."));
        }
        Pending.clear();
    };
    Outline.write_json_text([&](const QString& Piece) {
        const QByteArray Utf8 = utf8_exact(Piece);
        Length += static_cast<quint64>(Utf8.size());
        Pending += Utf8;
        if (Pending.size() >= CHUNK) {
            deflate_pending(Z_NO_FLUSH);
        }
    });
    deflate_pending(Z_FINISH);
    qToBigEndian(static_cast<quint32>(Length), Packed.data());
    Packed.squeeze();
    return Packed;
}

QByteArray unpack_json_text(const QByteArray& Packed) {
    if (Packed.isEmpty()) {
        return QByteArray();
    }
    QByteArray Text = qUncompress(Packed);
    if (Text.isEmpty()) {
        throw JsonParseError(QStringLiteral("The packed text is damaged"), 0);
    }
    return Text;
}

JsonValue unpack_json(const QByteArray& Packed) {
    if (Packed.isEmpty()) {
        return JsonValue();
    }
    // The UTF-8 goes before the tree is made of the text.
    const QString Text = QString::fromUtf8(qUncompress(Packed));
    if (Text.isEmpty()) {
        throw JsonParseError(QStringLiteral("The packed text is damaged"), 0);
    }
    return parse_json(Text);
}

JsonValue ImportPlan::outline() const {
    if (!PackedOutline.isEmpty()) {
        return unpack_json(PackedOutline);
    }
    return JsonValue(Extra).value(OUTLINE_KEY);
}

bool ImportPlan::has_outline() const {
    // A packed outline is never empty: set_outline keeps an empty one as it is.
    return !PackedOutline.isEmpty() || JsonValue(Extra).value(OUTLINE_KEY).is_truthy();
}

void ImportPlan::set_outline(const JsonValue& Outline) {
    if (!Outline.is_truthy()) {
        PackedOutline.clear();
        JsonValue Members(Extra);
        Members.insert(OUTLINE_KEY, Outline);
        Extra = std::move(Members).members();
        return;
    }
    set_packed_outline(pack_json(Outline));
}

void ImportPlan::set_packed_outline(const QByteArray& Packed) {
    PackedOutline = Packed;
    JsonValue Members(Extra);
    Members.insert(OUTLINE_KEY, JsonValue());
    Extra = std::move(Members).members();
}

namespace {

const QString RULE_CONTENTS = QStringLiteral("contents");
const QString RULE_KEYWORD = QStringLiteral("keyword");
const QString RULE_TICK = QStringLiteral("tick");
const QString BUDGET_KEY = QStringLiteral("budget");

bool is_written(const QString& Marker) {
    return Marker == MARKER_FILLED || Marker == MARKER_PARTIAL;
}

const OrgSection& org_section(const OrgOutline& Org, const QString& Key) {
    const OrgSection* Section = Org.section(Key);
    if (Section == nullptr) {
        throw ImportPlanError(QStringLiteral("The organisation outline has no section \"%1\".").arg(Key));
    }
    return *Section;
}

// Fills the item from the section's own data.
PlanItem& fill(PlanItem& Item, const OrgSection& Section, const QString& Marker, const QString& Reason = QString()) {
    Item.OrgKey = Section.Key;
    Item.Trust = Section.Trust;
    Item.Action = Section.Fill == FILL_TEMPLATE ? ACTION_FILL_TEMPLATE : ACTION_FILL_AI;
    Item.FactsUsed = Section.Facts;
    Item.Missing = Section.Missing;
    Item.Marker = Marker;
    Item.Reason = Reason;
    return Item;
}

// Fills the item as prose from the organisation's core facts; Missing stays as it was.
PlanItem& fill_from_core(PlanItem& Item, const OrgOutline& Org, const QString& Reason) {
    Item.OrgKey = UNMATCHED_KEY;
    Item.Trust = TRUST_DERIVED;
    Item.Action = ACTION_FILL_AI;
    Item.FactsUsed = Org.CorePack;
    Item.Marker = MARKER_REVIEW;
    Item.Reason = Reason;
    return Item;
}

PlanItem& template_without_data(PlanItem& Item, const OrgSection& Section, const OrgOutline& Org) {
    Item.OrgKey = Section.Key;
    Item.Trust = Section.Trust;
    Item.FactsUsed = Section.Facts;
    Item.Missing = Section.Missing;
    const auto Set = [&Item](const QString& Action, const QString& Marker, const QString& Reason) -> PlanItem& {
        Item.Action = Action;
        Item.Marker = Marker;
        Item.Reason = Reason;
        return Item;
    };
    const QString& Key = Section.Key;
    if (Key == QStringLiteral("annexures") && has_fact(Section.Facts, QStringLiteral("GrantCall.RequiredDocuments"))) {
        return Set(ACTION_FILL_TEMPLATE, MARKER_REVIEW,
                   QStringLiteral("Documents required by the donor are listed \u2014 some are not in your profile"));
    }
    if (Key == QStringLiteral("cover letter")) {
        return Set(ACTION_FILL_TEMPLATE, MARKER_REVIEW,
                   QStringLiteral("Letter frame filled from your profile \u2014 add: ") + Section.Missing.join(", "));
    }
    if (Key == BUDGET_KEY && Item.HasTableShell) {
        return Set(ACTION_FILL_TEMPLATE, MARKER_REVIEW,
                   QStringLiteral("Table from the source \u2014 enter your figures, or link a budget"));
    }
    QString Hint = QStringLiteral("Add: ") + Section.Missing.join(", ");
    for (const auto& [HintKey, Text] : MISSING_DATA_HINTS) {
        if (HintKey == Key) {
            Hint = Text;
            break;
        }
    }
    if (NARRATIVE_FALLBACK_KEYS.contains(Key) && !Org.CorePack.isEmpty()) {
        fill_from_core(Item, Org, Hint + QStringLiteral(" \u2014 written from your general profile; check it"));
        Item.OrgKey = Key;
        return Item;
    }
    if (Key == BUDGET_KEY) {
        return Set(ACTION_FILL_TEMPLATE, MARKER_REVIEW, Hint);
    }
    return Set(ACTION_EMPTY, MARKER_EMPTY, Hint);
}

// Decides the item from the match's section (Table A, A2 to A6); false when the match is
// not eligible or the section gives nothing to decide by.
bool decide_from_section(PlanItem& Item, const Match& M, const OrgOutline& Org) {
    if ((M.Status != MATCHED && M.Status != UNCLEAR) || M.Key.value_or(QString()).isEmpty() || Item.IsDuplicate) {
        return false;
    }
    const OrgSection& Section = org_section(Org, *M.Key);
    if (M.Status == UNCLEAR && !Section.Facts.isEmpty()) {
        fill(Item, Section, MARKER_REVIEW,
             QStringLiteral("Read as ") + Section.Label + QStringLiteral(" \u2014 confirm or change"));
    } else if (M.Status == MATCHED && Section.Sufficiency == SUFFICIENCY_FULL) {
        fill(Item, Section, MARKER_FILLED);
    } else if (M.Status == MATCHED && Section.Sufficiency == SUFFICIENCY_PARTIAL) {
        fill(Item, Section, MARKER_PARTIAL, QStringLiteral("Missing: ") + Section.Missing.join(", "));
    } else if (M.Status == MATCHED && Section.Sufficiency == SUFFICIENCY_DERIVED) {
        fill(Item, Section, MARKER_REVIEW,
             QStringLiteral("Written from related organisation data \u2014 check and change it"));
    } else if (Section.Fill == FILL_TEMPLATE) {
        template_without_data(Item, Section, Org);
    } else {
        return false;
    }
    return true;
}

void finish(PlanItem& Item) {
    const QString OrgKey = Item.OrgKey.value_or(QString());
    if (DERIVED_ALWAYS_REVIEW.contains(OrgKey) && is_written(Item.Marker)) {
        Item.Marker = MARKER_REVIEW;
    }
    if (Item.HasTableShell && OrgKey != BUDGET_KEY && is_written(Item.Marker)) {
        Item.Marker = MARKER_REVIEW;
        Item.Notes.append(TABLE_NOTE);
    }
    if (OrgKey == BUDGET_KEY && Item.Action == ACTION_FILL_TEMPLATE &&
        !has_fact(Item.FactsUsed, QStringLiteral("Budget.Lines"))) {
        Item.Notes.append(QStringLiteral("No budget linked to this proposal yet"));
    }
}

}  // namespace

PlanItem decide(const OutlineNode& Node, const Match& M, const OrgOutline& Org, bool IsDuplicate) {
    PlanItem Item;
    Item.SourceId = Node.Id;
    Item.Heading = Node.Heading;
    Item.Level = Node.Level;
    Item.Match = M;
    Item.IsDuplicate = IsDuplicate;
    Item.IsAdded = Node.IsAdded;
    Item.HasTableShell =
        std::any_of(Node.Body.cbegin(), Node.Body.cend(), [](const BodyItem& Block) { return Block.Kind == "table"; });

    if (M.Rule == RULE_CONTENTS) {
        Item.OrgKey = CONTENTS_KEY;
        Item.Action = ACTION_FILL_TEMPLATE;
        Item.Marker = MARKER_FILLED;
        Item.Reason = QStringLiteral("Contents rebuilt from this proposal's headings");
        return Item;
    }
    if (!decide_from_section(Item, M, Org)) {
        if (Org.CorePack.isEmpty()) {
            Item.Reason = QStringLiteral("Nothing in the Profile to write from \u2014 add your Mission and Approach");
        } else if (IsDuplicate) {
            fill_from_core(Item, Org, QStringLiteral("Possible duplicate of an earlier heading"));
        } else if (M.Status == UNMATCHED) {
            fill_from_core(Item, Org, QStringLiteral("No matching data \u2014 written from your core profile"));
        } else {
            fill_from_core(Item, Org,
                           QStringLiteral("No direct data for this section \u2014 written from your core profile"));
        }
    }
    finish(Item);
    return Item;
}

ImportPlan build_import_plan(const QList<OutlineNode>& Sections, const OrgOutline& Org, const QString& File,
                             const QString& Kind) {
    ImportPlan Plan;
    Plan.File = File;
    Plan.Kind = Kind;

    QList<const OutlineNode*> Nodes;
    for (const OutlineNode& Node : walk(Sections)) {
        if (!Node.Heading.isEmpty() || !Node.Body.isEmpty()) {
            Nodes.append(&Node);
        }
    }
    // Each heading is read on its own, so a long outline's headings are read a few chunks at
    // a time; the names are prepared once before.
    prepared_names();
    QList<Match> Matches(Nodes.size());
    const OutlineNode* const* Read = std::as_const(Nodes).data();
    Match* MatchAt = Matches.data();
    const bool IsForm = Kind == KIND_TEMPLATE;
    for_each_chunk(Nodes.size(), MATCHES_PER_CHUNK, [Read, MatchAt, IsForm](qsizetype Begin, qsizetype End) {
        for (qsizetype Index = Begin; Index < End; ++Index) {
            const OutlineNode& Node = *Read[Index];
            // A form's statement or question the writer answers by ticking its boxes ("☐ We
            // work in more than one district") is answered by the ticks alone: whatever its
            // words, no section of the profile is written under it.
            MatchAt[Index] = Node.Heading.isEmpty()              ? Match{}
                             : IsForm && shows_box(Node.Heading) ? reading(UNMATCHED, std::nullopt, 1.0, RULE_TICK)
                                                                 : match_heading(Node.Normalized);
        }
    });
    const auto IsStrong = [](const Match& M) { return M.Status == MATCHED && !M.Key.value_or(QString()).isEmpty(); };

    QSet<QString> StrongKeys;
    for (const Match& M : std::as_const(Matches)) {
        if (IsStrong(M)) {
            StrongKeys.insert(*M.Key);
        }
    }
    QSet<QString> KeywordKeys;
    for (Match& M : Matches) {
        if (M.Rule != RULE_KEYWORD || M.Key == BUDGET_KEY) {
            continue;
        }
        const QString Key = M.Key.value_or(QString());
        if (StrongKeys.contains(Key) || KeywordKeys.contains(Key)) {
            M = reading(UNMATCHED, std::nullopt, M.Confidence, QStringLiteral("keyword-taken"), Key);
        } else {
            KeywordKeys.insert(Key);
        }
    }
    // An "Index" or "Content" in the back half of the document is an index of its terms, no
    // Contents: its entries are the writer's words, never rebuilt from the headings.
    for (qsizetype I = Nodes.size() / 2 + 1; I < Nodes.size(); ++I) {
        if (Matches[I].Rule == RULE_CONTENTS && is_front_matter_only_name(Nodes[I]->Heading)) {
            Matches[I] = reading(UNMATCHED, std::nullopt, 1.0, QStringLiteral("index"));
        }
    }
    QSet<QString> UsedKeys;
    for (qsizetype I = 0; I < Nodes.size(); ++I) {
        const Match& M = Matches[I];
        const bool IsDuplicate = IsStrong(M) && UsedKeys.contains(*M.Key);
        if (IsStrong(M)) {
            UsedKeys.insert(*M.Key);
        }
        Plan.Items.append(decide(*Nodes[I], M, Org, IsDuplicate));
    }
    return Plan;
}

PlanItem* accept_match(ImportPlan& Plan, const QString& SourceId, const QString& Key, const OutlineNode& Node,
                       const OrgOutline& Org) {
    PlanItem* Old = Plan.item(SourceId);
    if (Old == nullptr || registry_row(Key) == nullptr) {
        return nullptr;
    }
    *Old = decide(Node, reading(MATCHED, Key, 1.0, QStringLiteral("user")), Org, false);
    return Old;
}
