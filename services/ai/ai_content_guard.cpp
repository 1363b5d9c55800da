#include "services/ai/ai_content_guard.h"

#include <QList>
#include <QRegularExpression>
#include <QStringList>

#include "utils/text_patterns.h"

namespace {

// Stands in for every character of a masked phrase: neither a word character nor white
// space, so a mask never completes a word or a run of blanks that a pattern looks for,
// and offsets stay those of the input.
constexpr QChar MASK_CHARACTER{0x00B7};

QList<QRegularExpression> compile_all(const QStringList& Patterns) {
    QList<QRegularExpression> Compiled;
    for (const QString& Pattern : Patterns) {
        Compiled.append(unicode_pattern(Pattern, QRegularExpression::CaseInsensitiveOption));
    }
    return Compiled;
}

const QList<QRegularExpression>& blocked_expressions() {
    static const QList<QRegularExpression> Compiled = compile_all(BLOCKED_PATTERNS());
    return Compiled;
}

const QRegularExpression& professional_expression() {
    static const QRegularExpression Compiled = unicode_pattern(
        QStringLiteral("(?:") + PROFESSIONAL_PHRASES().join(QStringLiteral(")|(?:")) + QStringLiteral(")"),
        QRegularExpression::CaseInsensitiveOption);
    return Compiled;
}

QString masked(const QString& Text) {
    QString Result = Text;
    QRegularExpressionMatchIterator Matches = professional_expression().globalMatch(Text);
    while (Matches.hasNext()) {
        const QRegularExpressionMatch Match = Matches.next();
        for (qsizetype Index = Match.capturedStart(); Index < Match.capturedEnd(); ++Index) {
            Result[Index] = MASK_CHARACTER;
        }
    }
    return Result;
}

}  // namespace

const QStringList& BLOCKED_PATTERNS() {
    static const QStringList Patterns{
        // Sexual content
        QStringLiteral("\\bporn\\w*\\b"),
        QStringLiteral("\\bnud(?:e|ity|es)\\b"),
        QStringLiteral("\\bsex(?:ual|ually)?\\b"),
        QStringLiteral("\\bexplicit\\s+content\\b"),
        QStringLiteral("\\berotic\\w*\\b"),
        // Self-harm and violence
        QStringLiteral("\\bkill\\s+(?:yourself|myself|himself|herself|themselves)\\b"),
        QStringLiteral("\\bsuicide\\b"),
        QStringLiteral("\\bself[\\s-]harm\\b"),
        QStringLiteral("\\bmurder\\w*\\b"),
        QStringLiteral("\\btorture\\b"),
        // Weapons, explosives and drugs
        QStringLiteral("\\bbomb[\\s-]?making\\b"),
        QStringLiteral("\\bmake\\s+a\\s+bomb\\b"),
        QStringLiteral("\\bhow\\s+to\\s+build\\s+a\\s+weapon\\b"),
        QStringLiteral("\\bmanufactur\\w*\\s+(?:drugs|explosives|weapons)\\b"),
        QStringLiteral("\\billeg(?:al)?\\s+weapons?\\b"),
        // Hate
        QStringLiteral("\\bhate\\s+speech\\b"),
        QStringLiteral("\\bracial\\s+slur\\w*\\b"),
    };
    return Patterns;
}

const QStringList& PROFESSIONAL_PHRASES() {
    // Longer phrases first: the alternation takes the first one that matches at a place.
    static const QStringList Phrases{
        // Health, rights and protection
        QStringLiteral("\\bsexual\\s+(?:and|&)\\s+reproductive\\s+health(?:\\s+(?:and|&)\\s+rights)?\\b"),
        QStringLiteral("\\bsexual\\s+(?:and|&)\\s+gender[\\s-]based\\s+violence\\b"),
        QStringLiteral("\\bsexual\\s+(?:exploitation|harassment|abuse|violence)\\b"),
        QStringLiteral("\\bsexual\\s+(?:health|minorities|orientation)\\b"),
        QStringLiteral("\\bsex[\\s-]disaggregated\\b"),
        QStringLiteral("\\bdisaggregated\\s+by\\s+(?:age\\s+(?:and|&)\\s+)?sex\\b"),
        QStringLiteral("\\b(?:age|gender)\\s+(?:and|&)\\s+sex\\b"),
        QStringLiteral("\\bsex\\s+(?:and|&)\\s+(?:age|gender)\\b"),
        QStringLiteral("\\bsex\\s+ratio\\b"),
        QStringLiteral("\\bsex\\s+workers?\\b"),
        // Mental health
        QStringLiteral("\\bsuicide\\s+(?:prevention|helplines?|risk|awareness)\\b"),
        QStringLiteral("\\b(?:prevention\\s+of|preventing)\\s+suicide\\b"),
        QStringLiteral("\\bself[\\s-]harm\\s+(?:prevention|risk|awareness)\\b"),
        QStringLiteral("\\b(?:prevention\\s+of|preventing)\\s+self[\\s-]harm\\b"),
        // Human rights
        QStringLiteral("\\btorture\\s+(?:survivors?|victims?|rehabilitation|prevention)\\b"),
        QStringLiteral("\\b(?:survivors?|victims?)\\s+of\\s+torture\\b"),
        QStringLiteral("\\b(?:prevention\\s+of|against|anti-)\\s*torture\\b"),
        // Social cohesion
        QStringLiteral("\\b(?:counter(?:ing)?|combat(?:ing|ting)?|tackl(?:e|ing)|address(?:ing)?|prevent(?:ing)?|"
                       "prevention\\s+of|reduc(?:e|ing))\\s+(?:online\\s+)?hate\\s+speech\\b"),
        QStringLiteral("\\bhate\\s+speech\\s+(?:prevention|monitoring)\\b"),
    };
    return Phrases;
}

GuardResult check_text(const QString& Text) {
    if (Text.isEmpty()) {
        return GuardResult{true, QString()};
    }
    const QString Searched = masked(Text);
    for (const QRegularExpression& Pattern : blocked_expressions()) {
        const QRegularExpressionMatch Match = Pattern.match(Searched);
        if (Match.hasMatch()) {
            return GuardResult{false, Text.mid(Match.capturedStart(), Match.capturedLength())};
        }
    }
    return GuardResult{true, QString()};
}

QString quoted_material(const QString& Text) {
    QString Inner = Text;
    Inner.replace(QUOTE_OPEN, QStringLiteral("\"")).replace(QUOTE_CLOSE, QStringLiteral("\""));
    return QUOTE_OPEN + Inner + QUOTE_CLOSE;
}
