#pragma once

#include <QList>
#include <QVariantMap>

// The open proposal's budget, as the parts outside the budget ask for it.
class MakerBudget {
public:
    virtual ~MakerBudget() = default;
    // Reads the open proposal's budget from the store into the Budget tab.
    virtual void load_budget() = 0;
    virtual bool budget_is_empty() const = 0;
    virtual void refresh_budget_panel() = 0;
    // Compliance with the budget caps' rows marked met or not.
    virtual QList<QVariantMap> evaluate_budget_caps(const QList<QVariantMap>& Compliance) const = 0;
};
