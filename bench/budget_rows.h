#pragma once

#include <QStringList>

#include "models/budget.h"

// A budget of 10,000,000 with RowsPerTab rows in each of Tabs, every fifth row a
// sub-category of the row before it; amounts 20,000 and up, percentages to match.
inline ProposalBudget budget_rows(const QStringList& Tabs, int RowsPerTab) {
    ProposalBudget Budget;
    Budget.TotalAmount = 10'000'000.0;
    qint64 LocalId = 0;
    for (const QString& Tab : Tabs) {
        qint64 Parent = 0;
        for (int Index = 0; Index < RowsPerTab; ++Index) {
            ProposalBudgetLine Line;
            Line.LocalId = ++LocalId;
            Line.Name = QStringLiteral("Cost line %1").arg(Index + 1);
            Line.Amount = 20'000.0 + Index;
            Line.Percent = round_amount(Line.Amount / Budget.TotalAmount * 100.0, 1);
            Line.SectionTab = Tab;
            if (Index % 5 == 4) {
                Line.ParentLocalId = Parent;
                Line.ParentId = 0;
            } else {
                Parent = Line.LocalId;
            }
            Budget.Lines.append(Line);
        }
    }
    return Budget;
}
