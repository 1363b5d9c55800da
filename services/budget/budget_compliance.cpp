#include "services/budget/budget_compliance.h"

#include <QRegularExpression>
#include <QSet>
#include <cstdio>

#include "platform/locale/locale_service.h"
#include "services/document/proposal_sections.h"
#include "utils/numeric.h"
#include "utils/share_cap_words.h"
#include "utils/text_patterns.h"

const QString MET_NOTE = QStringLiteral("met in Budget");
const QString OVER_NOTE = QStringLiteral("over the cap in Budget");

namespace budget_compliance {

const QString PERCENT_PATTERN = QStringLiteral("(\\d+(?:[.,\\x{66b}]\\d+)?)\\s*%");
const QStringList CAP_PHRASES = {
    QStringLiteral("cap"),        QStringLiteral("capped"),       QStringLiteral("maximum"), QStringLiteral("max"),
    QStringLiteral("not exceed"), QStringLiteral("no more than"), QStringLiteral("at most"), QStringLiteral("up to"),
    QStringLiteral("less than"),  QStringLiteral("within"),       QStringLiteral("limit"),   QStringLiteral("limited")};
const QStringList FLOOR_PHRASES = {QStringLiteral("at least"), QStringLiteral("minimum"), QStringLiteral("min"),
                                   QStringLiteral("no less than"), QStringLiteral("not less than")};

}  // namespace budget_compliance

namespace {

// Percentage points by which a line may pass its cap and still meet it.
constexpr double CAP_TOLERANCE = 0.05;

const QString TEXT_KEY = QStringLiteral("Text");
const QString IS_MET_KEY = QStringLiteral("IsMet");
const QString NOTE_KEY = QStringLiteral("Note");

bool is_word_code_point(char32_t CodePoint) {
    return CodePoint == U'_' || QChar::isLetter(CodePoint) || QChar::isDigit(CodePoint);
}

// The code point that ends just before Index, or 0 at the start.
char32_t code_point_before(const QString& Text, qsizetype Index) {
    if (Index <= 0) {
        return 0;
    }
    const QChar Low = Text.at(Index - 1);
    if (Low.isLowSurrogate() && Index >= 2 && Text.at(Index - 2).isHighSurrogate()) {
        return QChar::surrogateToUcs4(Text.at(Index - 2), Low);
    }
    return Low.unicode();
}

// The code point that starts at Index, or 0 at the end.
char32_t code_point_at(const QString& Text, qsizetype Index) {
    if (Index >= Text.size()) {
        return 0;
    }
    const QChar High = Text.at(Index);
    if (High.isHighSurrogate() && Index + 1 < Text.size() && Text.at(Index + 1).isLowSurrogate()) {
        return QChar::surrogateToUcs4(High, Text.at(Index + 1));
    }
    return High.unicode();
}

// Digits of any script read by their digit value: "١٠.٥" is 10.5.
double number_of(const QString& Digits) {
    QString Latin;
    Latin.reserve(Digits.size());
    for (qsizetype Index = 0; Index < Digits.size(); ++Index) {
        const char32_t CodePoint = code_point_at(Digits, Index);
        if (CodePoint > 0xFFFF) {
            ++Index;
        }
        const int Value = QChar::digitValue(CodePoint);
        Latin += Value >= 0 ? QChar(u'0' + Value) : QChar(u'.');
    }
    return Latin.toDouble();
}

// The region's decimal mark in place of the point.
QString with_decimal_mark(QString Text) {
    const NumberFormatSpec& Format = number_format_spec(LocaleService::instance().number_format_key());
    return Text.replace(QLatin1Char('.'), Format.DecimalSep.toString());
}

// Whether Text names a cap, or a floor, in one of the other languages calls come in: the
// call reader's own words, as whole words.
bool names_cap_in_other_language(const QString& Text) {
    static const QRegularExpression Cap = text_pattern(
        QStringLiteral("\\b(?:") + share_cap_alternatives(&ShareCapWords::BeforeTheShare) + u'|' +
            share_cap_alternatives(&ShareCapWords::AfterTheShare) + QStringLiteral(")(?![\\p{L}\\p{M}\\p{N}_])"),
        QRegularExpression::CaseInsensitiveOption);
    return Cap.match(Text).hasMatch();
}

bool names_floor_in_other_language(const QString& Text) {
    static const QRegularExpression Floor =
        text_pattern(QStringLiteral("\\b(?:") + share_cap_alternatives(&ShareCapWords::Floor) +
                         QStringLiteral(")(?![\\p{L}\\p{M}\\p{N}_])"),
                     QRegularExpression::CaseInsensitiveOption);
    return Floor.match(Text).hasMatch();
}

QString general_notation(double Value) {
    char Buffer[64];
    std::snprintf(Buffer, sizeof Buffer, "%g", Value);
    return with_decimal_mark(QString::fromLatin1(Buffer));
}

}  // namespace

namespace budget_compliance {

bool _mentions(const QString& Text, const QStringList& Phrases) {
    for (const QString& Phrase : Phrases) {
        for (qsizetype At = Text.indexOf(Phrase); At >= 0; At = Text.indexOf(Phrase, At + 1)) {
            if (!is_word_code_point(code_point_before(Text, At)) &&
                !is_word_code_point(code_point_at(Text, At + Phrase.size()))) {
                return true;
            }
        }
    }
    return false;
}

const ProposalBudgetLine* _matching_line(const QString& Text, const ProposalBudget& Budget) {
    const QStringList Words = significant_words(Text);
    const QSet<QString> RequirementWords(Words.cbegin(), Words.cend());
    if (RequirementWords.isEmpty()) {
        return nullptr;
    }
    const ProposalBudgetLine* Best = nullptr;
    qsizetype BestScore = 0;
    for (const ProposalBudgetLine& Line : Budget.Lines) {
        const QStringList NameWords = significant_words(Line.Name);
        const QSet<QString> LineWords(NameWords.cbegin(), NameWords.cend());
        if (LineWords.isEmpty()) {
            continue;
        }
        const qsizetype Score = QSet<QString>(LineWords).intersect(RequirementWords).size();
        if (Score != 0 && Score == LineWords.size() && Score > BestScore) {
            Best = &Line;
            BestScore = Score;
        }
    }
    return Best;
}

QVariantMap _evaluate_one(const QVariantMap& Entry, const ProposalBudget& Budget) {
    static const QRegularExpression Percent(PERCENT_PATTERN, QRegularExpression::UseUnicodePropertiesOption);
    const QString Text = Entry.value(TEXT_KEY).toString();
    const QString Lowered = Text.toLower();
    const QRegularExpressionMatch Match = Percent.match(Text);
    if (!Match.hasMatch() || _mentions(Lowered, FLOOR_PHRASES) || names_floor_in_other_language(Lowered) ||
        (!_mentions(Lowered, CAP_PHRASES) && !names_cap_in_other_language(Lowered))) {
        return Entry;
    }
    const ProposalBudgetLine* Line = _matching_line(Text, Budget);
    if (Line == nullptr) {
        return Entry;
    }
    const double Cap = number_of(Match.captured(1));
    const bool IsMet = Line->Percent <= Cap + CAP_TOLERANCE;
    QVariantMap Decided = Entry;
    Decided.insert(IS_MET_KEY, IsMet);
    Decided.insert(NOTE_KEY, Line->Name + QLatin1Char(' ') +
                                 format_number(Line->Percent, LocaleService::instance().number_format_key(), 1) +
                                 QStringLiteral("% \u2014 ") + (IsMet ? MET_NOTE : OVER_NOTE) +
                                 QStringLiteral(" (cap ") + general_notation(Cap) + QStringLiteral("%)"));
    return Decided;
}

}  // namespace budget_compliance

QList<QVariantMap> evaluate_budget_caps(const QList<QVariantMap>& Compliance,
                                        const std::optional<ProposalBudget>& Budget) {
    if (!Budget || Budget->Lines.isEmpty() || Budget->TotalAmount <= 0.0) {
        return Compliance;
    }
    QList<QVariantMap> Decided;
    Decided.reserve(Compliance.size());
    for (const QVariantMap& Entry : Compliance) {
        Decided.append(budget_compliance::_evaluate_one(Entry, *Budget));
    }
    return Decided;
}
