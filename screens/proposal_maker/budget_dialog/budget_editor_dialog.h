#pragma once

class QDialogButtonBox;
class QShowEvent;

#include <QDialog>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>

#include "models/budget.h"
#include "widgets/changes_dialog.h"

class BudgetPieChart;
class BudgetTableModel;
class LocaleService;
class LocalIdCounter;
class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTableView;
class QTimer;

namespace budget_dialog {

inline constexpr int TOTAL_INPUT_MAX_DIGITS = 30;
// The fewest digits the Total box shows whole when the window is short of room.
inline constexpr int TOTAL_INPUT_LEAST_DIGITS = 12;
inline constexpr int TOTAL_INPUT_MAX_LENGTH = 64;
inline constexpr int TOTAL_INPUT_PADDING_PX = 28;
inline constexpr int TOTAL_LIVE_RESCALE_DELAY_MS = 250;
inline constexpr int MIN_DIALOG_WIDTH = 900;
inline constexpr int MIN_DIALOG_HEIGHT = 600;
inline constexpr double DIALOG_SCREEN_RATIO = 0.72;
extern const QString SETTINGS_GEOMETRY_KEY;
extern const QString REMAINING_LABEL_ACCESSIBLE_NAME;
extern const QString ADD_CATEGORY_LABEL;
extern const QString ADD_SUBCATEGORY_LABEL;
extern const QString REMOVE_ROW_LABEL;
extern const QString ADD_SECTION_TAB_LABEL;
extern const QString LOCK_ALL_LABEL;
extern const QString LOCK_ALL_TOOLTIP;

}  // namespace budget_dialog

// The dialog's preferred size on a screen whose free area is Available: 72 % of it, at
// least 900 x 600 and never more than the area itself. Without a screen, BaseHint raised to
// that minimum.
QSize budget_editor_size_for(const std::optional<QRect>& Available, const QSize& BaseHint);

// The modal Budget Editor: one table per section tab over a working copy of a budget, a
// template picker, a Total box that re-allocates every row live, a pie of the current tab
// and its allocation summary. It edits the budget it is given in place; the caller passes
// a copy and takes budget() back after Save. Dialogs it opens go through the injectable
// dialog functions. GUI thread only.
class BudgetEditorDialog : public ChangesGuardedDialog {
    Q_OBJECT
    friend class BudgetEditorDialogProbe;

public:
    BudgetEditorDialog(ProposalBudget& Budget, const QList<BudgetTemplate>& Templates, int Decimals,
                       QWidget* Parent = nullptr);
    ~BudgetEditorDialog() override;

    ProposalBudget& budget() { return *_budget; }
    QSize sizeHint() const override;
    void done(int Result) override;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void showEvent(QShowEvent* Event) override;
    // A line, the total or a tab changed since the dialog was built, or a Total is typed.
    bool has_unsaved_changes() const override;

private:
    BudgetTableModel* _current_model() const;
    QTableView* _current_view() const;
    QCheckBox* _current_lock_all_toggle() const;
    // Makes Row's Amount cell current in the current tab and scrolls to it.
    void _focus_row(int Row);

    QComboBox* _template_combo = nullptr;
    QLineEdit* _total_input = nullptr;
    QSplitter* _splitter = nullptr;
    QTabWidget* _tabs = nullptr;
    BudgetPieChart* _chart = nullptr;
    QLabel* _remaining_label = nullptr;
    QLabel* _footer_label = nullptr;
    QLabel* _hint_label = nullptr;
    QPushButton* _add_category_button = nullptr;
    QPushButton* _add_subcategory_button = nullptr;
    QPushButton* _remove_row_button = nullptr;
    QPushButton* _add_tab_button = nullptr;
    QPushButton* _save_button = nullptr;

    // Reached by tests as a person's actions would reach them.
    void _on_template_activated(int Index);
    void _on_add_category();
    // Makes the new row current and opens its name for typing.
    void _edit_new_row_name(int Row);
    void _on_add_subcategory();
    void _on_remove_row();
    void _on_add_section_tab();
    void _on_reset();
    void _refresh_footer();
    bool _apply_typed_total();
    std::pair<QString, QString> _remaining_text_and_color(const QString& SectionTab) const;
    int _total_input_width(int Digits) const;
    QString _plain_total_text() const;
    bool _is_total_edit_under_way() const { return _total_edit_anchor.has_value(); }

    // The dialog's own undo: the budget before each change, with the tab and row where the
    // change was, so undoing and redoing put that row under the keys.
    struct BudgetStep {
        ProposalBudget Budget;
        int TabIndex = 0;
        int Row = -1;
    };
    BudgetStep _step_here() const;
    // Called after every change: a budget that differs from the last one recorded becomes
    // an undo step, and what was undone can no longer be redone.
    void _record_change();
    void _undo();
    void _redo();
    // Restores the last step of From, keeping the budget shown now as the last step of To.
    void _step_across(QList<BudgetStep>& From, QList<BudgetStep>& To);
    void _restore_step(const BudgetStep& Step);

    // Where a Total edit began: the total and each line's amount and percentage by LocalId.
    struct TotalEditAnchor {
        double AnchorTotal = 0.0;
        QHash<qint64, std::pair<double, double>> AnchorLines;
    };

    void _build_ui();
    QHBoxLayout* _build_top_row();
    void _rebuild_tabs();
    std::tuple<QWidget*, QTableView*, BudgetTableModel*, QCheckBox*> _build_section_page(const QString& SectionTab);
    static void _sync_lock_all(BudgetTableModel* Model, QCheckBox* LockAllToggle);
    std::pair<QTableView*, BudgetTableModel*> _build_table(const QString& SectionTab, QWidget* Page);
    void _select_total_text();
    void _on_total_typed();
    bool _restore_total_anchor();
    void _refresh_all_rows();
    void _cancel_total_edit();
    void _on_total_edited();
    void _show_inline_hint(const QString& Message);
    void _refresh_remaining_label(const QString& SectionTab);
    void _restore_geometry();
    QString _current_section_tab() const;
    // The current tab's current row, or none when no row is current.
    std::optional<int> _current_row() const;

    ProposalBudget* _budget;
    // The budget and the Total box as the dialog was shown them.
    ProposalBudget _shown_budget;
    QString _shown_total_text;
    QList<BudgetTemplate> _templates;
    int _decimals;
    std::shared_ptr<LocalIdCounter> _local_ids;
    QList<BudgetTableModel*> _models;
    QList<QTableView*> _views;
    QList<QCheckBox*> _lock_all_toggles;
    LocaleService* _locale;
    std::optional<TotalEditAnchor> _total_edit_anchor;
    QList<BudgetStep> _undo_steps;
    QList<BudgetStep> _redo_steps;
    ProposalBudget _recorded_budget;  // the budget as the last step left it
    bool _is_restoring_step = false;
    QTimer* _total_rescale_timer = nullptr;
    QMetaObject::Connection _tab_change_connection;
    QDialogButtonBox* _dialog_buttons = nullptr;
    // Add section tab, Reset, Cancel, Save and the first control, in the Tab order.
    QList<QWidget*> _button_chain;
};
