#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <tuple>
#include <utility>

#include "models/budget.h"
#include "platform/unsaved_work.h"
#include "storage/repositories/budget_repository.h"
#include "views/screen_contracts.h"
#include "widgets/spinbox_arrows.h"

class AppContext;
class QEvent;
class QFrame;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPoint;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;

// The organisation's library of budget templates: categories with a default share and a
// lock flag, never amounts. A list of the templates on the left (New, Duplicate, Rename,
// Delete) and the open template's category table on the right, with the total of the
// shares against 100 % (it gates adding a category, never saving).
//
// The table is a working copy of the open template. Whatever leaves or reloads it (another
// row, New, Duplicate, a reload, closing the window) first stores its edits when they
// differ from the stored categories; a store that refuses the name keeps the template open
// with a warning. Delete drops the deleted template's edits with it. GUI thread only.

inline constexpr int TEMPLATE_ID_ROLE = Qt::UserRole;
inline constexpr int COLUMN_CATEGORY = 0;
inline constexpr int COLUMN_PERCENT = 1;
inline constexpr int COLUMN_LOCK = 2;
inline const QStringList COLUMN_HEADERS = {QStringLiteral("Category"), QStringLiteral("Default %"),
                                           QStringLiteral("Lock")};
inline constexpr int LIST_MIN_WIDTH = 240;
inline constexpr int LIST_MAX_WIDTH = 320;
// Narrower than this, the library stands above the open template.
inline constexpr int ONE_COLUMN_BELOW_PX = 700;
inline constexpr int CATEGORY_ROW_HEIGHT_PX = SPIN_BOX_MIN_HEIGHT_PX + 8;
inline constexpr int PERCENT_COLUMN_DEFAULT_WIDTH = 150;
inline constexpr int LOCK_COLUMN_DEFAULT_WIDTH = 64;
inline constexpr int COLUMN_MIN_WIDTH = 48;
extern const QString TOTAL_ROOM;
extern const QString TOTAL_FULL;
extern const QString TOTAL_OVER;
// Percentage points on either side of 100 within which a total counts as full.
inline constexpr double TOTAL_TOLERANCE = 0.05;

// TOTAL_OVER above 100.05, TOTAL_FULL from 99.95, TOTAL_ROOM below.
QString total_percent_state(double Total);
// One rule painting Selector's selected items in the accent fill with on-accent text,
// whether or not the view has the focus.
QString selected_row_stylesheet(const QString& Selector);

class BudgetTemplatesScreen : public BudgetTemplatesScreenBase, public SavesPendingWork {
    Q_OBJECT
    friend class BudgetTemplatesScreenProbe;

public:
    // On the configured database.
    explicit BudgetTemplatesScreen(QWidget* Parent = nullptr);
    explicit BudgetTemplatesScreen(BudgetRepository Repository, QWidget* Parent = nullptr);

    // Stores the open template's edits, then reloads the library and opens its first
    // template. A store that refuses the name leaves everything as it was, with a warning.
    void refresh() override;
    // Stores the open template's edits when they differ from what is stored, silently; the
    // template's name ("budget template “Name”") when the store refuses its name.
    QStringList save_pending_changes() override;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    // The open template as last stored; none in the empty state.
    const std::optional<BudgetTemplate>& open_template() const { return _template; }

    // Column layout: the widths (Category, Default %) for a viewport width, the widest a
    // dragged column may be, and the reset of the column menu.
    std::pair<int, int> _column_widths_for(int Available) const;
    int _max_column_width(int LogicalIndex) const;
    void reset_category_column_widths();
    // (Category, Default %) shares of the viewport width from the user's last drag.
    const std::optional<std::pair<double, double>>& column_fractions() const { return _column_fractions; }

    // The text of a template's list row: its name, then its category count and last use.
    static QString _list_label(const BudgetTemplate& Template);
    // Name, share rounded to 4 places and lock of each category, in order.
    static QList<std::tuple<QString, double, bool>> _category_signature(
        const QList<BudgetTemplateCategory>& Categories);

    // The rows of the table as categories, blank names left out.
    QList<BudgetTemplateCategory> _collect_categories() const;
    double _total_percent() const;

    // The buttons' operations.
    void _on_new_template();
    void _on_duplicate_template();
    void _on_rename_template();
    void _on_delete_template();
    void _on_add_category();
    void _on_remove_category();
    void _on_save_template();

    QListWidget* _template_list = nullptr;
    QPushButton* _new_button = nullptr;
    QPushButton* _duplicate_button = nullptr;
    QPushButton* _rename_button = nullptr;
    QPushButton* _delete_button = nullptr;
    QLabel* _editor_title_label = nullptr;
    QTableWidget* _category_table = nullptr;
    QLabel* _total_label = nullptr;
    QPushButton* _add_category_button = nullptr;
    QPushButton* _remove_category_button = nullptr;
    QPushButton* _save_button = nullptr;
    QLabel* _empty_label = nullptr;

    void _build_ui();
    QFrame* _build_list_pane();
    QFrame* _build_editor_pane();
    void _on_template_selected(QListWidgetItem* Current, QListWidgetItem* Previous);
    void _show_template(const std::optional<BudgetTemplate>& Template);
    void _render_categories(const QList<BudgetTemplateCategory>& Categories);
    void _append_category_row(const BudgetTemplateCategory& Category);
    double _percent_at(int Row) const;
    void _refresh_total_label();
    void _on_category_item_changed(QTableWidgetItem* Item);
    void _select_template(std::optional<qint64> TemplateId);
    // Stores the open template with the table's categories when they differ from the
    // stored ones; throws DuplicateTemplateNameError, leaving the open template as it was.
    void _store_pending_edits();
    // The same before the table is left or reloaded: false, after the store's warning
    // toast, when the store refused the template's name.
    bool _store_before_leaving();
    // Stores the open template under Name with the table's categories and reopens it;
    // false, after the warning toast, when the store refuses the name.
    bool _store_open_template(const QString& Name);
    // The name typed into a text prompt, trimmed; none when cancelled or left blank.
    std::optional<QString> _ask_name(const QString& Title, const QString& Label, const QString& Preset);
    // Runs Store; false, after a warning toast with the store's message, when the store
    // refused a template's name.
    bool _stored_or_warned(const std::function<void()>& Store);

    void _apply_column_layout();
    void _on_category_column_resized(int LogicalIndex, int OldSize, int NewSize);
    void _show_column_menu(QWidget* Source, const QPoint& Position);

    BudgetRepository _repository;
    QString _organization_id;
    std::optional<BudgetTemplate> _template;
    bool _is_fitting_columns = false;
    std::optional<std::pair<double, double>> _column_fractions;
};

// Registers the screen under "BudgetTemplates", on Context's database.
void register_budget_templates_screen(const AppContext& Context);
