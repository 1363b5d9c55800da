#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>

class QWidget;

// The proposal's budget as the maker sees it: the Budget tab of the right panel, the
// budget loaded with the proposal (or seeded from its grant call), and the percentage caps
// it decides among the donor requirements. The maker reaches it only through this
// interface; a new budget feature replaces the object the screen makes. GUI thread only.
class BudgetFeature : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // The page of the Budget tab; the right panel takes it over when it adds the tab.
    virtual QWidget* tab_page() = 0;

    // Reads the open proposal's budget, or seeds a fresh one, then repaints the tab.
    virtual void load_budget() = 0;
    // True with no budget or one without rows and total.
    virtual bool budget_is_empty() const = 0;
    // Repaints the Budget tab for the open budget and the chosen organisation.
    virtual void refresh_budget_panel() = 0;
    // Compliance with the points that state a budget cap decided against the budget.
    virtual QList<QVariantMap> evaluate_budget_caps(const QList<QVariantMap>& Compliance) const = 0;

signals:
    // The Budget tab's label changed ("Budget", "Budget (100%)", "Budget ⚠").
    void TabLabelChanged(const QString& Label);
    // The budget was loaded or changed: whatever depends on it is recomputed.
    void BudgetChanged();
    // Asks for the section SectionName to be added to the document at the caret (the caret
    // goes to it when it is there already). Connected directly: the section is in the
    // document once the emit returns.
    void SectionRequested(const QString& SectionName);
};
