// The Donor Reqs and Budget tabs from the screen's side: donor requirements judged
// against the text and the budget, the proposal's budget loaded or seeded from the grant
// call, saved on every change, a new Total, a template opened in the budget editor on a
// copy, and the budget written into the Budget section.
#include <QLabel>
#include <QTextDocument>

#include "core/locale/locale_service.h"
#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/panel/donor_reqs_controller.h"
#include "screens/proposal_maker/screen.h"
#include "widgets/feedback.h"

// ---- Donor requirements ---------------------------------------------------------------

void ProposalMakerScreen::_refresh_donor_reqs_panel() {
    _parts.DonorReqs->_refresh_donor_reqs_panel();
}

// ---- The proposal's budget ------------------------------------------------------------

int ProposalMakerScreen::_currency_decimals() const {
    // Read when used: the settings screen may have changed the currency since.
    return AppConfig::load().currency_decimals.value();
}

void ProposalMakerScreen::_load_budget() {
    if (!_open->record() || !_open->record()->Id) {
        _open->budget().reset();
        _refresh_budget_panel();
        return;
    }
    _open->budget() = _services.Budgets.get_budget_for_proposal(*_open->record()->Id);
    if (!_open->budget()) {
        const AppConfig Settings = AppConfig::load();
        ProposalBudget Fresh;
        Fresh.ProposalId = *_open->record()->Id;
        // Scale words count: "25 lakh" is 2,500,000, "1.5 million" is 1,500,000.
        double Total = 0.0;
        if (_open->grant_call() && !_open->grant_call()->MaxFunding.trimmed().isEmpty()) {
            const std::optional<double> Parsed =
                parse_number(_open->grant_call()->MaxFunding, Settings.number_format.value());
            if (Parsed && *Parsed > 0.0) {
                Total = *Parsed;
            }
        }
        Fresh.TotalAmount = Total;
        Fresh.CurrencyCode = Settings.currency_code.value();
        _open->budget() = Fresh;
    }
    _refresh_budget_panel();
}

bool ProposalMakerScreen::_budget_is_empty() const {
    return !_open->budget() || _open->budget()->is_empty();
}

void ProposalMakerScreen::_refresh_budget_panel() {
    if (!_is_alive()) {
        return;
    }
    _show_budget_panel(_services.Budgets.list_templates(_open->organization_id()),
                       _open->budget() ? _open->budget()->SourceTemplateName : QString());
    _set_tab_label(budget_tab_index, _budget_tab_label());
    _refresh_donor_reqs_panel();
}

void ProposalMakerScreen::_save_budget() {
    if (!_open->budget() || !_open->record() || !_open->record()->Id) {
        return;
    }
    _open->budget()->ProposalId = *_open->record()->Id;
    _services.Budgets.save_budget(*_open->budget());
}

void ProposalMakerScreen::_on_budget_total_edited(double Amount) {
    if (!_open->budget()) {
        return;
    }
    rescale_to_total(*_open->budget(), Amount, _currency_decimals());
    _save_budget();
    _refresh_budget_panel();
}

void ProposalMakerScreen::_on_budget_template_open(const QVariant& TemplateId) {
    if (!TemplateId.isValid() || TemplateId.isNull()) {
        _open_budget_template(std::nullopt);
        return;
    }
    bool IsNumber = false;
    const qint64 Id = TemplateId.toLongLong(&IsNumber);
    if (IsNumber) {
        _open_budget_template(Id);
    } else {
        _open_budget_template(std::nullopt, true);
    }
}

void ProposalMakerScreen::_open_budget_template(std::optional<qint64> TemplateId, bool IsKeepCurrent) {
    if (!_open->budget()) {
        return;
    }
    if (!_require_open_proposal()) {
        return;
    }
    ProposalBudget Working(*_open->budget());  // deep: rows are copied, none is shared
    std::optional<BudgetTemplate> AppliedTemplate;
    if (!IsKeepCurrent && !_is_template_already_applied(TemplateId)) {
        if (!TemplateId) {
            apply_template_to_budget(Working, nullptr, _currency_decimals());
        } else if (std::optional<BudgetTemplate> Found = _services.Budgets.get_template(*TemplateId)) {
            AppliedTemplate = Found;
            apply_template_to_budget(Working, &*AppliedTemplate, _currency_decimals());
        }
    }
    _open_budget_editor(Working, AppliedTemplate);
}

bool ProposalMakerScreen::_is_template_already_applied(std::optional<qint64> TemplateId) const {
    const QString Current = _open->budget() ? _open->budget()->SourceTemplateName : QString();
    if (!TemplateId) {
        return Current.isEmpty();
    }
    if (Current.isEmpty()) {
        return false;
    }
    const std::optional<BudgetTemplate> Found = _services.Budgets.get_template(*TemplateId);
    return Found && Found->Name == Current;
}

void ProposalMakerScreen::_open_budget_editor(const ProposalBudget& Working,
                                              const std::optional<BudgetTemplate>& AppliedTemplate) {
    std::optional<ProposalBudget> Accepted;
    if (_budget_editor_runner) {
        Accepted = _budget_editor_runner(Working, _services.Budgets.list_templates(_open->organization_id()),
                                         _currency_decimals());
    }
    if (!Accepted) {
        _refresh_budget_panel();
        return;
    }
    _open->budget() = *Accepted;
    if (AppliedTemplate && AppliedTemplate->Id && _open->budget()->SourceTemplateName == AppliedTemplate->Name) {
        _services.Budgets.mark_template_used(*AppliedTemplate->Id);
    }
    _save_budget();
    _refresh_budget_panel();
}

// ---- Writing the budget into the Budget section ----------------------------------------

void ProposalMakerScreen::_on_insert_budget_clicked() {
    if (!_require_open_proposal() || !_open->budget()) {
        return;
    }
    if (_open->budget()->top_level_lines().isEmpty()) {
        show_toast(this, QStringLiteral("Add at least one budget category first."), QStringLiteral("warning"));
        return;
    }
    QList<SectionStatus> Sections = _current_sections();
    std::optional<SectionStatus> Target = find_status_by_key(Sections, BUDGET_SECTION_NAME);
    if (!Target || !Target->IsPresent) {
        _on_section_checkbox_clicked(BUDGET_SECTION_NAME);
        Sections = _current_sections();
        Target = find_status_by_key(Sections, BUDGET_SECTION_NAME);
    }
    if (!Target || !Target->IsPresent) {
        show_toast(this, QStringLiteral("Could not find a Budget section to write into."), QStringLiteral("warning"));
        return;
    }
    const std::optional<std::pair<int, int>> Range = section_range(*editor->document(), *Target, Sections);
    if (!Range) {
        return;
    }
    const QString Html = _budget_table_html();
    if (Html.isEmpty()) {
        return;
    }
    editor->insert_budget_table(Range->first, Range->second, Html);
    const int Redrawn = _update_budget_visuals();
    _ensure_proposal_saved();
    show_toast(this,
               QStringLiteral("Budget table written into the Budget section.") +
                   (Redrawn > 0 ? QStringLiteral(" The budget chart now shows these figures.") : QString()),
               QStringLiteral("success"));
}
