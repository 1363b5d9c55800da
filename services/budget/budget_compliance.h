#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

#include "models/budget.h"

// Donor requirements that cap a budget line's share ("Admin cost must not exceed 10%"),
// decided from the budget itself instead of from the words of the proposal. Every other
// requirement keeps the verdict of the keyword check. Holds no state; any thread.

// The two endings of a decided requirement's note.
extern const QString MET_NOTE;
extern const QString OVER_NOTE;

// A new list as long as Compliance and in its order: each entry that states a percentage
// cap (and no floor) on a line that Budget has comes back with "IsMet" and "Note" set from
// that line's percent; every other entry, and all of them when there is no budget, no
// line or no total above 0, comes back unchanged. Compliance itself is never changed.
QList<QVariantMap> evaluate_budget_caps(const QList<QVariantMap>& Compliance,
                                        const std::optional<ProposalBudget>& Budget);

namespace budget_compliance {

// The first percentage of a text: digits of any script, an optional decimal point, comma or
// Arabic decimal sign and more digits (group 1), any white space, then "%".
extern const QString PERCENT_PATTERN;
extern const QStringList CAP_PHRASES;
extern const QStringList FLOOR_PHRASES;

// The decision for one entry against a budget with lines and a total above 0: always a
// copy, with "IsMet" and "Note" set when the entry is a cap on one of the lines.
QVariantMap _evaluate_one(const QVariantMap& Entry, const ProposalBudget& Budget);
// The line every significant word of whose name occurs in Text, the one with the most
// such words, the first of equals; none when no line qualifies.
const ProposalBudgetLine* _matching_line(const QString& Text, const ProposalBudget& Budget);
// Whether one of Phrases occurs in Text neither preceded nor followed by a letter, a digit
// (of any script) or an underscore. Case-sensitive.
bool _mentions(const QString& Text, const QStringList& Phrases);

}  // namespace budget_compliance
