#include "services/import/outline/import_outline.h"
#include "services/import/base/word_count.h"
#include "utils/text_patterns.h"

#include "services/import/outline/import_outline_internal.h"

#include "utils/text_utils.h"

namespace {

// A currency's letters are a word of their own ("Partners 5" holds no rupees).
const QString CURRENCY = QStringLiteral("(?:\u20B9|\\$|\u20AC|\u00A3|(?<![A-Za-z])(?:Rs\\.?|INR|USD|EUR|GBP))");
const QString NUMBER_CORE = QStringLiteral("\\d{1,3}(?:[,\\s]\\d{2,3})+(?:\\.\\d+)?|\\d+(?:\\.\\d+)?");
// The same numbers with the groups taken possessively. PCRE's JIT keeps one frame per
// repeated group on a stack of bounded size and reports no match at all when a long run
// ("1,000,000,..." over a megabyte) fills it. Where nothing after the number can fail
// (the optional unit, the end of a number-only text, which no shorter number reaches
// either), giving groups back never changes a match, so both forms match the same.
const QString NUMBER_CORE_POSSESSIVE = QStringLiteral("\\d{1,3}(?:[,\\s]\\d{2,3}+)++(?:\\.\\d+)?|\\d+(?:\\.\\d+)?");

QString number_token_text(const QString& Core) {
    return CURRENCY + QStringLiteral("\\s?(?:") + Core +
           QStringLiteral(")(?:\\s?(?:lakh|lakhs|crore|crores|k|m|mn|million|billion))?|(?:") + Core +
           QStringLiteral(")\\s?(?:%|percent|lakh|lakhs|crore|crores|million|billion)?");
}

const QRegularExpression& NUMBER_ONLY_PATTERN() {
    static const QRegularExpression Pattern =
        text_pattern(QStringLiteral("^\\s*(?:") + CURRENCY + QStringLiteral("\\s?)?[-+]?(?:") + NUMBER_CORE_POSSESSIVE +
                         QStringLiteral(")\\s?(?:%|lakh|lakhs|crore|crores|k|m|million)?\\s*$|^\\s*(?:") +
                         date_pattern_text() + QStringLiteral(")\\s*$"),
                     QRegularExpression::CaseInsensitiveOption);
    return Pattern;
}

const QRegularExpression& STANDALONE_NUMBER() {
    static const QRegularExpression Pattern = text_pattern(
        QStringLiteral("(?<![A-Za-z\\d])(?:") + number_token_text(NUMBER_CORE) + QStringLiteral(")(?![A-Za-z\\d])"),
        QRegularExpression::CaseInsensitiveOption);
    return Pattern;
}

const QRegularExpression& PLACE_CUE_PATTERN() {
    static const QRegularExpression Pattern = text_pattern(
        u"\\b([A-Z][a-zA-Z]+(?:\\s+[A-Z][a-zA-Z]+)?)\\s+"
        u"(district|block|village|tehsil|taluka|mandal|panchayat|state|city|town)s?\\b");
    return Pattern;
}

const QRegularExpression& EMPTY_BRACKETS() {
    static const QRegularExpression Pattern = text_pattern(u"\\(\\s*\\)|\\[\\s*\\]");
    return Pattern;
}

// The mark of a numbered item whose number was taken out ("1. Every child…" leaves ". Every child…").
const QRegularExpression& ORPHAN_ITEM_MARK() {
    static const QRegularExpression Pattern = text_pattern(u"^\\s*[.)](?=\\s)");
    return Pattern;
}

const QRegularExpression& WHITESPACE_RUN() {
    static const QRegularExpression Pattern = text_pattern(u"\\s{2,}");
    return Pattern;
}

QString remove_matches(const QString& Text, const QRegularExpression& Pattern) {
    return replace_each_match(Text, Pattern, [](const QRegularExpressionMatch&) { return QString(); });
}

QString replace_matches(const QString& Text, const QRegularExpression& Pattern, const QString& With) {
    return replace_each_match(Text, Pattern, [&With](const QRegularExpressionMatch&) { return With; });
}

// Masks the proper names of one sentence after its first word. The search runs on the
// whole sentence from the rest's offset, so the look-behind guards see the first word. One
// word joined by "for" or "of" to a further run is one name ("Water for People", "Ministry
// of Rural Development"), and so is a run joined by its possessive ("Sahel Women's
// Cooperative"); one common word alone ("Safe Water") is no name.
QString mask_proper_names(const QString& Sentence, QStringList& Names) {
    const qsizetype Blank = Sentence.indexOf(u' ');
    if (Blank < 0) {
        return Sentence;
    }
    static const QRegularExpression JOINER = text_pattern(u"^\\s+(?:for|of)(?:\\s+the)?\\s+$");
    const qsizetype RestStart = Blank + 1;
    QString Rest;
    qsizetype Last = RestStart;
    // The name being gathered, as its start and end in Sentence; none while Start < 0.
    qsizetype Start = -1;
    qsizetype End = -1;
    const auto close_name = [&] {
        if (Start < 0) {
            return;
        }
        const QString Name = Sentence.mid(Start, End - Start);
        if (is_common_lone_word(Name)) {
            Rest += Name;
        } else {
            Names << Name;
            Rest += QStringLiteral("[NAME]");
        }
        Start = -1;
        Last = End;
    };
    QRegularExpressionMatchIterator Runs =
        import_outline_detail::PROPER_NOUN_PATTERN().globalMatch(Sentence, RestStart);
    while (Runs.hasNext()) {
        const QRegularExpressionMatch Run = Runs.next();
        // Only one word joins a further name ("Water for People"): a person's name before
        // "for" or "of" ("Ravi Kel for India") stays the person's.
        // A name's possessive joins the rest of it at any length ("Sahel Women's Cooperative").
        static const QRegularExpression POSSESSIVE = text_pattern(u"^['\u2019]s\\s+$");
        const QStringView Between = QStringView(Sentence).mid(End, Run.capturedStart(1) - End);
        const bool IsJoined = Start >= 0 &&
                              !COMMON_CAPITALISED().contains(split_whitespace(Run.captured(1)).constFirst()) &&
                              ((!Sentence.mid(Start, End - Start).contains(u' ') && JOINER.match(Between).hasMatch()) ||
                               POSSESSIVE.match(Between).hasMatch());
        if (IsJoined) {
            End = Run.capturedEnd(1);
            continue;
        }
        close_name();
        Rest += QStringView(Sentence).mid(Last, Run.capturedStart(1) - Last);
        if (COMMON_CAPITALISED().contains(split_whitespace(Run.captured(1)).constFirst())) {
            Rest += Run.captured(1);
            Last = Run.capturedEnd(1);
        } else {
            Start = Run.capturedStart(1);
            End = Run.capturedEnd(1);
        }
    }
    close_name();
    Rest += QStringView(Sentence).mid(Last);
    return trim_unicode(Sentence.left(Blank) + u' ' + Rest);
}

// A word with capitals inside it ("WaterAid", "GiveDirectly") is a name wherever it stands,
// a sentence's first word too.
const QRegularExpression& INNER_CAPITALS_PATTERN() {
    static const QRegularExpression Pattern = text_pattern(u"\\b[A-Z][a-z]+(?:[A-Z][a-z]+)+\\b");
    return Pattern;
}

}  // namespace

namespace import_outline_detail {

// A run of capitalised words inside a sentence. Each word's closing boundary is tested
// inside the repeat, which is then possessive: PCRE's JIT would otherwise fill its stack
// on a long run and report no match. A greedy run only ever gave back its last word, when
// that word was glued to a further word character, and the boundary inside the repeat
// stops the run before that word in the same way.
// A run of capitalised words inside a sentence. What follows a numbered label ("Note 2: Quotes
// from two contractors", "Objective 1: Improve…", its number masked or not) starts a sentence
// of its own.
const QRegularExpression& PROPER_NOUN_PATTERN() {
    static const QRegularExpression Pattern =
        text_pattern(u"(?<![.!?]\\s)(?<![\\d\\]]:\\s)(?<!^)\\b([A-Z][a-z]{2,}\\b(?:\\s+[A-Z][a-z]{2,}\\b)*+)\\b");
    return Pattern;
}

const QRegularExpression& ORG_PATTERN() {
    static const QRegularExpression Pattern = text_pattern(QStringLiteral("\\b(?:[A-Z][\\w&'.-]*\\s+){0,5}(?:") +
                                                           ORG_SUFFIXES().join(u'|') + QStringLiteral(")\\b"));
    return Pattern;
}

}  // namespace import_outline_detail

const QRegularExpression& NUMBER_TOKEN_PATTERN() {
    static const QRegularExpression Pattern =
        text_pattern(number_token_text(NUMBER_CORE_POSSESSIVE), QRegularExpression::CaseInsensitiveOption);
    return Pattern;
}

const QStringList& ORG_SUFFIXES() {
    static const QStringList Words = {"Trust",   "Foundation",   "Society",      "Sansthan",   "Samiti",
                                      "Sangh",   "Sanstha",      "NGO",          "Ltd",        "Limited",
                                      "Pvt",     "Federation",   "Association",  "Institute",  "Council",
                                      "Mission", "Kendra",       "Collective",   "Network",    "Alliance",
                                      "Fund",    "Bank",         "Ministry",     "Department", "Corporation",
                                      "Agency",  "Organisation", "Organization", "Initiative"};
    return Words;
}

QString strip_numbers(const QString& Text) {
    if (trim_unicode(Text).isEmpty() || NUMBER_ONLY_PATTERN().match(Text).hasMatch()) {
        return QString();
    }
    QString Out = remove_matches(Text, DATE_PATTERN());
    Out = remove_matches(Out, STANDALONE_NUMBER());
    Out = remove_matches(Out, EMPTY_BRACKETS());
    Out = remove_matches(Out, ORPHAN_ITEM_MARK());
    Out = replace_matches(Out, WHITESPACE_RUN(), QStringLiteral(" "));
    return trim_characters(Out, QStringLiteral(" ,;:-\u2013"));
}

namespace import_outline_detail {

bool _holds_amount(const QString& Text) {
    static const QRegularExpression CURRENCY_AMOUNT =
        text_pattern(QStringLiteral("(?<![A-Za-z])") + CURRENCY + QStringLiteral("\\s?\\d"));
    return NUMBER_ONLY_PATTERN().match(Text).hasMatch() || CURRENCY_AMOUNT.match(Text).hasMatch();
}

}  // namespace import_outline_detail

MaskResult mask_source_text(const QString& Text) {
    MaskResult Result;
    QString Out = replace_matches(Text, DATE_PATTERN(), QStringLiteral("[DATE]"));
    Out = replace_matches(Out, NUMBER_TOKEN_PATTERN(), QStringLiteral("[NUMBER]"));
    Out =
        replace_each_match(Out, import_outline_detail::ORG_PATTERN(), [&Result](const QRegularExpressionMatch& Match) {
            const QString Name = trim_unicode(Match.captured(0));
            if (whitespace_word_count(Name) < 2) {
                return Match.captured(0);
            }
            Result.Names << Name;
            return QStringLiteral("[NAME]");
        });
    Out = replace_each_match(Out, INNER_CAPITALS_PATTERN(), [&Result](const QRegularExpressionMatch& Match) {
        Result.Names << Match.captured(0);
        return QStringLiteral("[NAME]");
    });
    Out = replace_each_match(Out, PLACE_CUE_PATTERN(), [&Result](const QRegularExpressionMatch& Match) {
        Result.Places << Match.captured(1);
        return QStringLiteral("[PLACE] ") + Match.captured(2);
    });
    QStringList Sentences = import_outline::split_sentences(Out);
    for (QString& Sentence : Sentences) {
        Sentence = mask_proper_names(Sentence, Result.Names);
    }
    Result.Masked = Sentences.join(u' ');
    return Result;
}
