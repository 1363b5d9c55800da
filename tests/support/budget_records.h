#pragma once

// Budget rows and stored budget templates, as the budget tests build them.

#include <QList>
#include <QString>

#include "models/budget.h"
#include "models/organization_id.h"
#include "storage/repositories/budget_repository.h"

// A budget row of Tab; a ParentLocalId other than 0 makes it a sub-category of that row.
inline ProposalBudgetLine budget_line(qint64 LocalId, const QString& Name, double Amount, double Percent = 0.0,
                                      const QString& Tab = DEFAULT_SECTION_TAB, qint64 ParentLocalId = 0) {
    ProposalBudgetLine Line;
    Line.LocalId = LocalId;
    Line.Name = Name;
    Line.Amount = Amount;
    Line.Percent = Percent;
    Line.SectionTab = Tab;
    Line.SortOrder = static_cast<int>(LocalId);
    if (ParentLocalId != 0) {
        Line.ParentLocalId = ParentLocalId;
        Line.ParentId = 0;
    }
    return Line;
}

struct CategoryShare {
    QString Name;
    double Percent = 0.0;
    bool IsLocked = false;
};

// Deletes every template of the default organisation: a sheet or test that stores its own
// starts from an empty library, whatever ran before it in the same process.
inline void empty_budget_library() {
    const BudgetRepository Repository;
    for (const BudgetTemplate& Stored : Repository.list_templates(DEFAULT_ORGANIZATION_ID)) {
        Repository.delete_template(Stored.Id.value_or(-1));
    }
}

// A template of the default organisation with these categories in this order, stored in
// the configured database; the record as stored.
inline BudgetTemplate stored_budget_template(const QString& Name, const QList<CategoryShare>& Shares = {}) {
    BudgetTemplate Template;
    Template.OrganizationId = DEFAULT_ORGANIZATION_ID;
    Template.Name = Name;
    int Order = 0;
    for (const CategoryShare& Share : Shares) {
        BudgetTemplateCategory Row;
        Row.Name = Share.Name;
        Row.DefaultPercent = Share.Percent;
        Row.IsLocked = Share.IsLocked;
        Row.SortOrder = Order++;
        Template.Categories.append(Row);
    }
    BudgetRepository().save_template(Template);
    return Template;
}
