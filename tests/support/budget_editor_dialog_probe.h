#pragma once

#include <QString>
#include <utility>

#include "screens/proposal_maker/budget_dialog/budget_editor_dialog.h"

// What tests see of the budget editor that a person cannot: its controls and the current
// tab's table, model and lock toggle as the dialog holds them, and the steps a person's
// clicks and typing run (a template chosen, a row or tab added, a typed total applied),
// run directly.
class BudgetEditorDialogProbe {
public:
    static QPushButton* add_category_button(const BudgetEditorDialog& Dialog) { return Dialog._add_category_button; }
    static QPushButton* add_subcategory_button(const BudgetEditorDialog& Dialog) {
        return Dialog._add_subcategory_button;
    }
    static bool apply_typed_total(BudgetEditorDialog& Dialog) { return Dialog._apply_typed_total(); }
    static BudgetPieChart* chart(const BudgetEditorDialog& Dialog) { return Dialog._chart; }
    static QCheckBox* current_lock_all_toggle(const BudgetEditorDialog& Dialog) {
        return Dialog._current_lock_all_toggle();
    }
    static BudgetTableModel* current_model(const BudgetEditorDialog& Dialog) { return Dialog._current_model(); }
    static QTableView* current_view(const BudgetEditorDialog& Dialog) { return Dialog._current_view(); }
    static void focus_row(BudgetEditorDialog& Dialog, int Row) { Dialog._focus_row(Row); }
    static QLabel* footer_label(const BudgetEditorDialog& Dialog) { return Dialog._footer_label; }
    static QLabel* hint_label(const BudgetEditorDialog& Dialog) { return Dialog._hint_label; }
    static bool is_total_edit_under_way(const BudgetEditorDialog& Dialog) { return Dialog._is_total_edit_under_way(); }
    static void on_add_section_tab(BudgetEditorDialog& Dialog) { Dialog._on_add_section_tab(); }
    static void on_add_subcategory(BudgetEditorDialog& Dialog) { Dialog._on_add_subcategory(); }
    static void on_remove_row(BudgetEditorDialog& Dialog) { Dialog._on_remove_row(); }
    static void on_reset(BudgetEditorDialog& Dialog) { Dialog._on_reset(); }
    static void on_template_activated(BudgetEditorDialog& Dialog, int Index) { Dialog._on_template_activated(Index); }
    static QLabel* remaining_label(const BudgetEditorDialog& Dialog) { return Dialog._remaining_label; }
    static std::pair<QString, QString> remaining_text_and_color(const BudgetEditorDialog& Dialog,
                                                                const QString& SectionTab) {
        return Dialog._remaining_text_and_color(SectionTab);
    }
    static QTabWidget* tabs(const BudgetEditorDialog& Dialog) { return Dialog._tabs; }
    static QComboBox* template_combo(const BudgetEditorDialog& Dialog) { return Dialog._template_combo; }
    static QLineEdit* total_input(const BudgetEditorDialog& Dialog) { return Dialog._total_input; }
};
