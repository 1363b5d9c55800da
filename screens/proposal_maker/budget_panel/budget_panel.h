#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <optional>

#include "models/budget.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QShowEvent;

// The panel's names live in their own namespace, apart from the templates screen's.
namespace budget_panel {

extern const QString TAB_LABEL_BALANCED;
extern const QString TAB_LABEL_UNBALANCED;
extern const QString INSERT_LABEL;
extern const QString OPEN_HINT_TEXT;
extern const QString NO_TEMPLATES_TEXT;
extern const QString OPEN_EDITOR_LABEL;
extern const QString NO_TEMPLATE_LABEL;
extern const QString DELETED_TEMPLATE_TEXT;
inline constexpr int TEMPLATE_ID_ROLE = Qt::UserRole;
inline constexpr int TEMPLATE_NAME_ROLE = Qt::UserRole + 1;
// What TemplateOpenRequested carries for a template deleted since it was applied: the
// editor opens on the budget unchanged. A text, so it is never read as a template id.
extern const QVariant KEEP_CURRENT;

}  // namespace budget_panel

// The Budget tab's label: "Budget" without a budget or with an empty one, "Budget (100%)"
// when all tabs' top-level rows together take the whole total, "Budget ⚠" otherwise.
QString tab_label_for(const ProposalBudget* Budget);

// The amount a typed or formatted money text holds (never negative), or none. Symbols,
// codes and spaces are dropped; a last separator followed by one or two digits is the
// decimal point, any other separator groups. For a currency of three or more decimals,
// exactly that many digits after a last separator that occurs once are decimals too.
std::optional<double> parse_amount(const QString& Text, int Decimals = 2);

// The proposal maker's Budget tab: the organisation's templates with what each comes to on
// this budget's total, the Total box and the button that writes the budget table. It
// never changes the budget; the screen answers its signals. Its parts are named: the list
// "BudgetPanelTemplateList", the hint under it "BudgetPanelHint", the button that opens the
// Budget Editor on the budget as it is (the way in without a template)
// "BudgetPanelOpenEditor", the Total box "BudgetPanelTotal", the line under it
// "BudgetSeedNote" and the insert button "BudgetPanelInsert". GUI thread only.
class BudgetPanel : public QWidget {
    Q_OBJECT

public:
    using CurrencyFormatter = std::function<QString(double)>;

    explicit BudgetPanel(QWidget* Parent = nullptr);
    ~BudgetPanel() override;

    void set_templates(const QList<BudgetTemplate>& Templates, const QString& SelectedName = QString());
    // Budget: copied, or none. Decimals: the currency's, for reading the Total box back.
    void set_budget(const ProposalBudget* Budget, CurrencyFormatter FormatCurrency, int Decimals = 2);
    void set_enabled_for_proposal(bool HasOpenProposal);
    // A line under the Total about how the budget was started (why it was not taken from
    // the call); hidden while empty.
    void set_seed_note(const QString& Text);

signals:
    // A template id (qint64), or KEEP_CURRENT.
    void TemplateOpenRequested(const QVariant& TemplateId);
    void TotalEdited(double Amount);
    void InsertRequested();
    // The panel came into view: the templates may have changed on another screen.
    void Shown();

protected:
    void showEvent(QShowEvent* Event) override;

private:
    void _build_ui();
    void _render_template_list();
    QListWidgetItem* _add_template_row(const QString& Name, const std::optional<qint64>& TemplateId,
                                       const QString& TotalText);
    QString _template_total_text(const BudgetTemplate& Template) const;
    void _select_applied_template();
    bool _is_single_click_activation() const;
    void _on_template_activated(QListWidgetItem* Item);
    void _on_template_double_clicked(QListWidgetItem* Item);
    void _on_template_open(QListWidgetItem* Item);
    void _on_total_edited();

    std::optional<ProposalBudget> _budget;
    CurrencyFormatter _format_currency;
    int _decimals = 2;
    QList<BudgetTemplate> _templates;
    QString _selected_template_name;
    QListWidget* _template_list = nullptr;
    QLabel* _hint_label = nullptr;
    // Stands in the list's place while there is no template to list.
    QLabel* _no_templates_label = nullptr;
    QLabel* _seed_note_label = nullptr;
    QLineEdit* _total_input = nullptr;
    QPushButton* _insert_button = nullptr;
    QPushButton* _open_editor_button = nullptr;
};
