/*
 * Builds compiled regular expressions with Unicode classes and replaces their matches through a
 * callback. text_pattern rewrites the pattern text in one pass before compiling it, while
 * unicode_pattern compiles it as given; replace_each_match works with an expression from either.
 */
#include "utils/text_patterns.h"

QRegularExpression text_pattern(QStringView Pattern, QRegularExpression::PatternOptions Options, DollarAnchor Dollar) {
    // With MultilineOption "$" keeps its meaning of a line's end.
    const bool DollarEndsText =
        Dollar == DollarAnchor::EndOfText && !Options.testFlag(QRegularExpression::MultilineOption);
    QString Out;
    bool InClass = false;
    for (qsizetype Index = 0; Index < Pattern.size(); ++Index) {
        const QChar Character = Pattern.at(Index);
        if (Character == u'\\' && Index + 1 < Pattern.size()) {
            const QChar Escaped = Pattern.at(++Index);
            // Inside brackets only the members are inserted, since the brackets are already there:
            // \w+ becomes [\p{L}\p{N}_]+, but [\w-] becomes [\p{L}\p{N}_-]. A negated set cannot
            // be spliced in that way, so \S within brackets is copied unchanged.
            if (Escaped == u's' || Escaped == u'w') {
                const QStringView Members = Escaped == u's' ? UNICODE_SPACE_CLASS : UNICODE_WORD_CLASS;
                Out += InClass ? Members.toString() : QStringLiteral("[%1]").arg(Members);
            } else if (Escaped == u'S' && !InClass) {
                Out += QStringLiteral("[^%1]").arg(UNICODE_SPACE_CLASS);
            } else {
                // Copying both characters at once keeps an escaped bracket or dollar from reaching
                // the checks below.
                Out += Character;
                Out += Escaped;
            }
            continue;
        }
        if (!InClass && Character == u'[') {
            InClass = true;
            Out += Character;
            // A "]" or "^]" right after the opening bracket is a member, not the end.
            if (Index + 1 < Pattern.size() && Pattern.at(Index + 1) == u'^') {
                Out += Pattern.at(++Index);
            }
            if (Index + 1 < Pattern.size() && Pattern.at(Index + 1) == u']') {
                Out += Pattern.at(++Index);
            }
            continue;
        }
        if (InClass && Character == u']') {
            InClass = false;
        } else if (!InClass && DollarEndsText && Character == u'$') {
            // As written, "a$" also matches in "a" plus a line feed; with \z it does not. A "$"
            // inside brackets stays a literal.
            Out += QStringLiteral("\\z");
            continue;
        }
        Out += Character;
    }
    QRegularExpression Expression(Out, Options | QRegularExpression::UseUnicodePropertiesOption);
    if (!Expression.isValid()) {
        qFatal("Pattern %s does not compile: %s", qPrintable(Out), qPrintable(Expression.errorString()));
    }
    Expression.optimize();
    return Expression;
}

// Matches are found in the original Text, so replacements are not searched again. With \d+
// replaced by "#" and MaxCount 1, "a1b22" gives "a" and "#", Last becomes 2, and the rest "b22"
// follows: "a#b22". A MaxCount of 0 returns the text unchanged.
QString replace_each_match(const QString& Text, const QRegularExpression& Expression,
                           const std::function<QString(const QRegularExpressionMatch&)>& Replace, int MaxCount) {
    QString Out;
    qsizetype Last = 0;
    int Count = 0;
    QRegularExpressionMatchIterator Matches = Expression.globalMatch(Text);
    while (Matches.hasNext() && (MaxCount < 0 || Count < MaxCount)) {
        const QRegularExpressionMatch Match = Matches.next();
        Out += QStringView(Text).mid(Last, Match.capturedStart(0) - Last);
        Out += Replace(Match);
        Last = Match.capturedEnd(0);
        ++Count;
    }
    Out += QStringView(Text).mid(Last);
    return Out;
}

// A pattern that does not compile comes back as an invalid expression instead of stopping the
// program.
QRegularExpression unicode_pattern(const QString& Pattern, QRegularExpression::PatternOptions Options) {
    QRegularExpression Expression(Pattern, Options | QRegularExpression::UseUnicodePropertiesOption);
    Expression.optimize();
    return Expression;
}
