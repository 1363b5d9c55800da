#pragma once

#include <optional>
#include <utility>

#include "screens/budget_templates/screen.h"

// What tests see of the budget templates screen that a person cannot: the open template
// as last stored, the column layout it works out, its lists, table and buttons as it holds
// them, and the buttons' operations run directly (as a click with an answered prompt runs
// them).
class BudgetTemplatesScreenProbe {
public:
    static const std::optional<BudgetTemplate>& open_template(const BudgetTemplatesScreen& Screen) {
        return Screen.open_template();
    }
    static const std::optional<std::pair<double, double>>& column_fractions(const BudgetTemplatesScreen& Screen) {
        return Screen.column_fractions();
    }
    static QPushButton* add_category_button(const BudgetTemplatesScreen& Screen) { return Screen._add_category_button; }
    static QTableWidget* category_table(const BudgetTemplatesScreen& Screen) { return Screen._category_table; }
    static std::pair<int, int> column_widths_for(const BudgetTemplatesScreen& Screen, int Available) {
        return Screen._column_widths_for(Available);
    }
    static QPushButton* delete_button(const BudgetTemplatesScreen& Screen) { return Screen._delete_button; }
    static QPushButton* duplicate_button(const BudgetTemplatesScreen& Screen) { return Screen._duplicate_button; }
    static QLabel* editor_title_label(const BudgetTemplatesScreen& Screen) { return Screen._editor_title_label; }
    static QLabel* empty_label(const BudgetTemplatesScreen& Screen) { return Screen._empty_label; }
    static QPushButton* new_button(const BudgetTemplatesScreen& Screen) { return Screen._new_button; }
    static void on_add_category(BudgetTemplatesScreen& Screen) { Screen._on_add_category(); }
    static void on_delete_template(BudgetTemplatesScreen& Screen) { Screen._on_delete_template(); }
    static void on_duplicate_template(BudgetTemplatesScreen& Screen) { Screen._on_duplicate_template(); }
    static void on_new_template(BudgetTemplatesScreen& Screen) { Screen._on_new_template(); }
    static void on_remove_category(BudgetTemplatesScreen& Screen) { Screen._on_remove_category(); }
    static void on_rename_template(BudgetTemplatesScreen& Screen) { Screen._on_rename_template(); }
    static QPushButton* rename_button(const BudgetTemplatesScreen& Screen) { return Screen._rename_button; }
    static QPushButton* save_button(const BudgetTemplatesScreen& Screen) { return Screen._save_button; }
    static QListWidget* template_list(const BudgetTemplatesScreen& Screen) { return Screen._template_list; }
    static QLabel* total_label(const BudgetTemplatesScreen& Screen) { return Screen._total_label; }
};
