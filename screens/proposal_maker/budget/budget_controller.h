#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <optional>

#include "models/budget.h"
#include "screens/proposal_maker/budget/budget_feature.h"
#include "screens/proposal_maker/budget_panel/budget_panel.h"

class MakerContext;
class MakerPages;
class MakerSaving;

// The maker's side of the budget: the proposal's budget loaded or seeded from the grant
// call, saved on every change, a new Total, a template opened in the budget editor on a
// copy, and the budget written into the Budget section. The Budget tab's page is the
// budget panel; the editor runs modally through the injectable dialog functions. GUI
// thread only.
class BudgetController : public BudgetFeature {
    Q_OBJECT

public:
    // Runs the budget editor on Working; the accepted budget, or none when cancelled.
    using EditorRunner = std::function<std::optional<ProposalBudget>(
        const ProposalBudget& Working, const QList<BudgetTemplate>& Templates, int Decimals)>;

    explicit BudgetController(MakerContext& Document, MakerPages& Pages, MakerSaving& Saving,
                              QObject* Parent = nullptr);

    QWidget* tab_page() override;
    void load_budget() override;
    bool budget_is_empty() const override;
    void refresh_budget_panel() override;
    QList<QVariantMap> evaluate_budget_caps(const QList<QVariantMap>& Compliance) const override;

    // What opens the budget editor (by default the Budget Editor dialog); an empty one
    // makes an opened template act as Cancel.
    void set_editor_runner(EditorRunner Runner) { _budget_editor_runner = std::move(Runner); }

private:
    friend class ProposalMakerProbe;

    // The Budget tab's requests: a new Total (parsed), a template opened (its id, none for
    // no template, or any other value to keep the current rows) and writing the budget
    // into the Budget section.
    void _on_budget_total_edited(double Amount);
    void _on_budget_template_open(const QVariant& TemplateId);
    void _on_insert_budget_clicked();

    // Whether TemplateId names the template the budget was last given (none: no template).
    bool _is_template_already_applied(std::optional<qint64> TemplateId) const;
    int _currency_decimals() const;
    void _save_budget();
    // Writes the budget's total into the cover's "[Amount requested]" blank, when both exist.
    void _fill_cover_amount();
    // Draws every budget breakdown chart of the document again from the budget's rows, as
    // one undo step; how many. Nothing without a budget row.
    int _update_budget_visuals();

    void _open_budget_template(std::optional<qint64> TemplateId, bool IsKeepCurrent = false);
    void _open_budget_editor(const ProposalBudget& Working, const std::optional<BudgetTemplate>& AppliedTemplate);
    // The Budget tab's templates and total, the table written into the section and the
    // tab's label.
    // Whether the writer agrees that opening the template TemplateId (none: no template)
    // replaces the rows Budget holds; true at once when it holds none.
    bool _may_replace_rows(const ProposalBudget& Budget, std::optional<qint64> TemplateId) const;
    void _show_budget_panel(const QList<BudgetTemplate>& Templates, const QString& SelectedName);
    QString _budget_table_html(bool IsChartIncluded = true) const;
    // Whether the document between From and To holds a budget chart of the visual store.
    bool _section_has_budget_chart(int From, int To) const;
    QString _budget_tab_label() const;

    MakerContext& _document;
    MakerPages& _pages;
    MakerSaving& _saving;
    EditorRunner _budget_editor_runner;
    QPointer<BudgetPanel> _page;
    // Why the open proposal's fresh budget was not started from its call; empty otherwise.
    QString _seed_note;
};
