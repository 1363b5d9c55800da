/*
 * Finds the panel's widgets by searching its children, at any depth, for a type and an object name
 * that both match. A name changed in the panel still compiles and gives a null pointer here, so
 * the names must be changed together.
 */
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "screens/proposal_maker/budget_panel/budget_panel.h"

// The Budget tab's parts, found by their object names.
class BudgetPanelProbe {
public:
    static QListWidget* template_list(const BudgetPanel& Panel) {
        return Panel.findChild<QListWidget*>(QStringLiteral("BudgetPanelTemplateList"));
    }
    static QLabel* hint_label(const BudgetPanel& Panel) {
        return Panel.findChild<QLabel*>(QStringLiteral("BudgetPanelHint"));
    }
    static QLabel* seed_note_label(const BudgetPanel& Panel) {
        // This name lacks the "BudgetPanel" prefix that the other five share.
        return Panel.findChild<QLabel*>(QStringLiteral("BudgetSeedNote"));
    }
    static QLineEdit* total_input(const BudgetPanel& Panel) {
        return Panel.findChild<QLineEdit*>(QStringLiteral("BudgetPanelTotal"));
    }
    static QPushButton* insert_button(const BudgetPanel& Panel) {
        return Panel.findChild<QPushButton*>(QStringLiteral("BudgetPanelInsert"));
    }
    static QPushButton* open_editor_button(const BudgetPanel& Panel) {
        return Panel.findChild<QPushButton*>(QStringLiteral("BudgetPanelOpenEditor"));
    }
};
