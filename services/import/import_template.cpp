/*
 * Judges template wording by pattern and, where a whole text is judged, by length. The patterns
 * are function-local statics, built at the first call and then handed out by reference. Both
 * yes/no tests ask for a match first and count words second, so a blank inside running prose is
 * not enough.
 */
#include "services/import/import_template.h"

#include <QStringList>

namespace {

constexpr auto UNICODE_CASELESS =
    QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption;

int word_count(const QString& Text) {
    return static_cast<int>(Text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts).size());
}

}  // namespace

const QRegularExpression& PLACEHOLDER_PATTERN() {
    // Square and angle brackets count only when they open with a listed word, so "[1]" stays
    // ordinary text, while braces accept 1 to 40 characters of nearly anything. Dots need a run of
    // six, which keeps a plain "..." out.
    static const QRegularExpression Pattern(
        QStringLiteral("\\[(?:insert|enter|add|type|name|date|amount|organi[sz]ation|project|ngo|your)[^\\]]{0,60}\\]"
                       "|<(?:insert|enter|add|type|name|date|amount|organi[sz]ation|project|ngo|your)[^>]{0,60}>"
                       "|\\{[^{}]{1,40}\\}|_{4,}|\\.{6,}|\u2026{2,}"
                       "|\\b(?:click|tap) (?:or tap )?here to enter text\\b|\\btype here\\b"
                       "|\\benter (?:text|details|name|date) here\\b"),
        UNICODE_CASELESS);
    return Pattern;
}

const QRegularExpression& LABEL_FIELD_PATTERN() {
    // The label's character class holds no colon, so the label ends at the first one. The end
    // anchor then rejects an answer: "Budget: ____" matches, "Budget: 500" does not.
    static const QRegularExpression Pattern(
        QStringLiteral("^\\s*([A-Za-z][\\w /&().,'-]{1,60}?)\\s*[:\uFF1A]\\s*(?:_{2,}|\\.{3,}|\u2026+|\\[.*\\])?\\s*$"),
        QRegularExpression::UseUnicodePropertiesOption);
    return Pattern;
}

const QRegularExpression& INSTRUCTION_PATTERN() {
    static const QRegularExpression Pattern(
        QStringLiteral("^\\s*(?:\\(?\\s*)?(?:please\\s+)?(?:describe|provide|explain|list|attach|mention|give|state|"
                       "include|outline|specify|indicate|elaborate|enumerate|summari[sz]e|justify|detail|share)\\b"
                       "|\\bshould (?:include|cover|mention|describe|address)\\b"
                       "|\\bmust (?:include|cover|describe)\\b"
                       "|^\\s*(?:guidance|note|instructions?|hint|tip)\\s*[:\uFF1A-]"),
        UNICODE_CASELESS);
    return Pattern;
}

const QRegularExpression& LIMIT_PATTERN() {
    // Only one pair of groups is set per match: "up to 300 words" fills 1 and 2, "(300 words)" 3
    // and 4, "300 words max" 5 and 6.
    static const QRegularExpression Pattern(
        QStringLiteral("\\b(?:not\\s+(?:more|exceeding)\\s+than|no\\s+more\\s+than|maximum(?:\\s+of)?|max\\.?|up\\s+to|"
                       "within|limit(?:ed)?\\s+to|not\\s+to\\s+exceed|in\\s+(?:about|around))\\s*(\\d{1,5})\\s*"
                       "(words?|characters?|chars?|pages?|lines?|sentences?)\\b"
                       "|\\((\\d{1,5})\\s*(words?|characters?|chars?|pages?)\\s*(?:max(?:imum)?|limit)?\\)"
                       "|\\b(\\d{1,5})\\s*(words?|characters?|chars?|pages?)\\s*(?:max(?:imum)?|limit)\\b"),
        UNICODE_CASELESS);
    return Pattern;
}

bool is_placeholder_text(const QString& Text) {
    QString Trimmed = Text.trimmed();
    if (Trimmed.isEmpty() || !PLACEHOLDER_PATTERN().match(Trimmed).hasMatch()) {
        return false;
    }
    QString Remainder = Trimmed;
    Remainder.replace(PLACEHOLDER_PATTERN(), QString());
    // Separators at the ends go before the count, or a lone dash would be a word: "Name - ____"
    // leaves one word, not two.
    static const QRegularExpression Ends(QStringLiteral("^[ :\\-\u2013]+|[ :\\-\u2013]+$"));
    Remainder.replace(Ends, QString());
    return word_count(Remainder) <= 6;
}

bool is_label_field(const QString& Text) {
    if (!LABEL_FIELD_PATTERN().match(Text).hasMatch()) {
        return false;
    }
    // A negative Colon means the pattern matched the full-width colon; the whole text is counted
    // then.
    const qsizetype Colon = Text.indexOf(QLatin1Char(':'));
    return word_count(Colon < 0 ? Text : Text.left(Colon)) <= 8;
}
