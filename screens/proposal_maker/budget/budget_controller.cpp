// The proposal's budget loaded or seeded from the grant call, saved on every change, a new
// Total, a template opened in the budget editor on a copy, and the budget written into the
// Budget section.
#include "screens/proposal_maker/budget/budget_controller.h"

#include <QFont>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QWidget>
#include <algorithm>

#include "models/proposal_template.h"
#include "platform/locale/locale_service.h"
#include "screens/proposal_maker/budget_dialog/budget_editor_dialog.h"
#include "screens/proposal_maker/budget_panel/budget_panel.h"
#include "screens/proposal_maker/maker_constants.h"
#include "screens/proposal_maker/maker_context.h"
#include "screens/proposal_maker/maker_services.h"
#include "screens/proposal_maker/open_proposal.h"
#include "screens/proposal_maker/proposal_text_edits.h"
#include "screens/proposal_maker/roles/maker_pages.h"
#include "screens/proposal_maker/roles/maker_saving.h"
#include "screens/proposal_maker/roles/maker_view.h"
#include "services/budget/budget_chart.h"
#include "services/budget/budget_compliance.h"
#include "services/budget/budget_document.h"
#include "services/document/cover_page.h"
#include "services/grant_call/grant_call_extractor.h"
#include "services/visuals/document_visuals.h"
#include "widgets/dialogs.h"
#include "widgets/feedback.h"

namespace {

// The cover's blank for the amount, as a template proposal writes it without a grant call.
const QString COVER_AMOUNT_PLACEHOLDER = QStringLiteral("[Amount requested]");

// The Budget Editor on a copy of Working, run through the injectable dialog functions.
std::optional<ProposalBudget> run_budget_editor(QWidget* Parent, const ProposalBudget& Working,
                                                const QList<BudgetTemplate>& Templates, int Decimals) {
    ProposalBudget Edited(Working);
    BudgetEditorDialog Dialog(Edited, Templates, Decimals, Parent);
    if (exec_dialog(Dialog) != QDialog::Accepted) {
        return std::nullopt;
    }
    return Dialog.budget();
}

}  // namespace

BudgetController::BudgetController(MakerContext& Document, MakerPages& Pages, MakerSaving& Saving, QObject* Parent)
    : BudgetFeature(Parent),
      _document(Document),
      _pages(Pages),
      _saving(Saving),
      _budget_editor_runner(
          [this](const ProposalBudget& Working, const QList<BudgetTemplate>& Templates, int Decimals) {
              return run_budget_editor(_document.Screen, Working, Templates, Decimals);
          }) {
    // A proposal given another call starts its budget not begun from that call's ceiling; one
    // given another organisation offers that organisation's budget templates.
    connect(&_document.Open, &OpenProposal::RecordChanged, this, [this](ProposalFields Fields) {
        if (Fields.testFlag(ProposalField::GrantCall) && budget_is_empty()) {
            load_budget();
        } else if (Fields.testFlag(ProposalField::Organization)) {
            refresh_budget_panel();
        }
    });
}

QWidget* BudgetController::tab_page() {
    // Made on the first call; the tab widget owns it from then on.
    if (!_page) {
        _page = new BudgetPanel;
        connect(_page, &BudgetPanel::TemplateOpenRequested, this, &BudgetController::_on_budget_template_open);
        connect(_page, &BudgetPanel::TotalEdited, this, &BudgetController::_on_budget_total_edited);
        connect(_page, &BudgetPanel::InsertRequested, this, &BudgetController::_on_insert_budget_clicked);
        // Templates are made and deleted on the Budget Templates screen: the list is read
        // again whenever the tab comes into view.
        const auto ShowOpenBudget = [this] {
            if (_document.is_alive() && _document.Open.is_open()) {
                _show_budget_panel(_document.Services.Budgets.list_templates(_document.Open.organization_id()),
                                   _document.Open.budget() ? _document.Open.budget()->SourceTemplateName : QString());
            }
        };
        connect(_page, &BudgetPanel::Shown, this, ShowOpenBudget);
        // Made when its tab first shows or its page is asked for: it shows the open budget
        // from the start.
        ShowOpenBudget();
    }
    return _page;
}

// ---- The proposal's budget ------------------------------------------------------------

namespace {

// The ceiling a fresh budget may start from and its currency: the stored amount and
// currency, or, for a call that holds only the donor's words, the number read from them
// ("25 lakh" is 2,500,000) and the currency they name (empty when they name none).
std::pair<std::optional<double>, QString> call_ceiling(const GrantCall& Call, const QString& NumberFormatKey) {
    if (Call.MaxFundingAmount) {
        return {Call.MaxFundingAmount, Call.MaxFundingCurrency.trimmed().toUpper()};
    }
    const QString Words = Call.MaxFunding.trimmed();
    if (Words.isEmpty()) {
        return {std::nullopt, QString()};
    }
    return {parse_number(Words, NumberFormatKey), grant_call_extractor_detail::detect_currency_code(Words)};
}

}  // namespace

int BudgetController::_currency_decimals() const {
    // Read when used: the settings screen may have changed the currency since.
    return AppConfig::load().currency_decimals.value();
}

void BudgetController::load_budget() {
    OpenProposal& Open = _document.Open;
    if (!Open.record() || !Open.record()->Id) {
        Open.set_budget(std::nullopt);
        refresh_budget_panel();
        return;
    }
    std::optional<ProposalBudget> Stored = _document.Services.Budgets.get_budget_for_proposal(*Open.record()->Id);
    _seed_note.clear();
    if (!Stored) {
        const AppConfig Settings = AppConfig::load();
        ProposalBudget Fresh;
        Fresh.ProposalId = *Open.record()->Id;
        Fresh.CurrencyCode = Settings.currency_code.value();
        Fresh.TotalAmount = 0.0;
        if (Open.grant_call()) {
            const auto [Ceiling, CallCurrency] = call_ceiling(*Open.grant_call(), Settings.number_format.value());
            if (Ceiling && *Ceiling > 0.0) {
                // Nothing is converted: a ceiling in another currency seeds nothing.
                if (CallCurrency.isEmpty() || CallCurrency == Fresh.CurrencyCode) {
                    Fresh.TotalAmount = *Ceiling;
                } else {
                    _seed_note = QStringLiteral("Not started from the call's ceiling: the call is in ") + CallCurrency +
                                 QStringLiteral(" and this budget is in ") + Fresh.CurrencyCode +
                                 QStringLiteral(", and amounts are not converted. Enter the total in ") +
                                 Fresh.CurrencyCode + QStringLiteral(".");
                }
            }
        }
        Stored = Fresh;
    }
    Open.set_budget(Stored);
    refresh_budget_panel();
}

bool BudgetController::budget_is_empty() const {
    return !_document.Open.budget() || _document.Open.budget()->is_empty();
}

void BudgetController::refresh_budget_panel() {
    if (!_document.is_alive()) {
        return;
    }
    _show_budget_panel(_document.Services.Budgets.list_templates(_document.Open.organization_id()),
                       _document.Open.budget() ? _document.Open.budget()->SourceTemplateName : QString());
    emit TabLabelChanged(_budget_tab_label());
    // Percentage caps among the donor requirements depend on the budget.
    emit BudgetChanged();
}

void BudgetController::_save_budget() {
    OpenProposal& Open = _document.Open;
    if (!Open.budget() || !Open.record() || !Open.record()->Id) {
        return;
    }
    const qint64 ProposalId = *Open.record()->Id;
    // The store sets the budget's own id on its first save.
    Open.edit_budget([this, ProposalId](ProposalBudget& Budget) {
        Budget.ProposalId = ProposalId;
        _document.Services.Budgets.save_budget(Budget);
    });
    _fill_cover_amount();
}

void BudgetController::_fill_cover_amount() {
    const OpenProposal& Open = _document.Open;
    if (!Open.budget() || !(Open.budget()->TotalAmount > 0.0)) {
        return;
    }
    QTextDocument* Document = &_document.Open.text();
    const int CoverEnd = cover_end_position(*Document);
    QTextCursor Placeholder = Document->find(COVER_AMOUNT_PLACEHOLDER);
    if (CoverEnd <= 0 || Placeholder.isNull() || Placeholder.selectionEnd() > CoverEnd) {
        return;
    }
    // The cover's blank for the amount takes the budget's total once there is one.
    QTextCharFormat Format = Placeholder.charFormat();
    Format.clearBackground();
    Placeholder.insertText(_document.Services.Locale->format_currency(Open.budget()->TotalAmount), Format);
}

// ---- The Budget tab's requests ----------------------------------------------------------

void BudgetController::_on_budget_total_edited(double Amount) {
    if (!_document.Open.budget()) {
        return;
    }
    _seed_note.clear();
    const int Decimals = _currency_decimals();
    _document.Open.edit_budget(
        [Amount, Decimals](ProposalBudget& Budget) { rescale_to_total(Budget, Amount, Decimals); });
    _save_budget();
    refresh_budget_panel();
}

void BudgetController::_on_budget_template_open(const QVariant& TemplateId) {
    if (!TemplateId.isValid() || TemplateId.isNull()) {
        _open_budget_template(std::nullopt);
        return;
    }
    // A template id is a number; the panel's keep-current marker is a text and never one.
    bool IsNumber = false;
    const qint64 Id = TemplateId.typeId() == QMetaType::QString ? 0 : TemplateId.toLongLong(&IsNumber);
    if (IsNumber) {
        _open_budget_template(Id);
    } else {
        _open_budget_template(std::nullopt, true);
    }
}

void BudgetController::_open_budget_template(std::optional<qint64> TemplateId, bool IsKeepCurrent) {
    if (!_document.Open.budget()) {
        return;
    }
    if (!_document.Checks.require_open_proposal()) {
        return;
    }
    ProposalBudget Working(*_document.Open.budget());  // deep: rows are copied, none is shared
    std::optional<BudgetTemplate> AppliedTemplate;
    if (!IsKeepCurrent && !_is_template_already_applied(TemplateId)) {
        if (!_may_replace_rows(Working, TemplateId)) {
            refresh_budget_panel();
            return;
        }
        if (!TemplateId) {
            apply_template_to_budget(Working, nullptr, _currency_decimals());
        } else if (std::optional<BudgetTemplate> Found = _document.Services.Budgets.get_template(*TemplateId)) {
            AppliedTemplate = Found;
            apply_template_to_budget(Working, &*AppliedTemplate, _currency_decimals());
        }
    }
    _open_budget_editor(Working, AppliedTemplate);
}

bool BudgetController::_may_replace_rows(const ProposalBudget& Budget, std::optional<qint64> TemplateId) const {
    if (Budget.Lines.isEmpty()) {
        return true;
    }
    std::optional<BudgetTemplate> Found;
    if (TemplateId) {
        Found = _document.Services.Budgets.get_template(*TemplateId);
    }
    const QString Rows = Budget.Lines.size() == 1 ? QStringLiteral("1 row")
                                                  : QString::number(Budget.Lines.size()) + QStringLiteral(" rows");
    const QString Text = (Found ? QStringLiteral("Applying \u201c") + Found->Name + QStringLiteral("\u201d")
                                : QStringLiteral("Starting without a template")) +
                         QStringLiteral(" replaces the ") + Rows + QStringLiteral(" of the current budget.");
    return ask_question(_document.Screen, QStringLiteral("Replace the budget's rows?"), Text,
                        QStringLiteral("The rows are replaced only when you save in the Budget Editor."),
                        QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

bool BudgetController::_is_template_already_applied(std::optional<qint64> TemplateId) const {
    const QString Current = _document.Open.budget() ? _document.Open.budget()->SourceTemplateName : QString();
    if (!TemplateId) {
        return Current.isEmpty();
    }
    if (Current.isEmpty()) {
        return false;
    }
    const std::optional<BudgetTemplate> Found = _document.Services.Budgets.get_template(*TemplateId);
    return Found && Found->Name == Current;
}

void BudgetController::_open_budget_editor(const ProposalBudget& Working,
                                           const std::optional<BudgetTemplate>& AppliedTemplate) {
    std::optional<ProposalBudget> Accepted;
    if (_budget_editor_runner) {
        Accepted = _budget_editor_runner(
            Working, _document.Services.Budgets.list_templates(_document.Open.organization_id()), _currency_decimals());
    }
    if (!Accepted) {
        refresh_budget_panel();
        return;
    }
    _document.Open.set_budget(*Accepted);
    if (AppliedTemplate && AppliedTemplate->Id &&
        _document.Open.budget()->SourceTemplateName == AppliedTemplate->Name) {
        _document.Services.Budgets.mark_template_used(*AppliedTemplate->Id);
    }
    _save_budget();
    refresh_budget_panel();
}

// ---- Writing the budget into the Budget section ----------------------------------------

void BudgetController::_on_insert_budget_clicked() {
    if (!_document.Checks.require_open_proposal() || !_document.Open.budget()) {
        return;
    }
    if (_document.Open.budget()->top_level_lines().isEmpty()) {
        show_toast(_document.Screen, QStringLiteral("Add at least one budget category first."),
                   QStringLiteral("warning"));
        return;
    }
    QList<SectionStatus> Sections = _document.Open.sections();
    std::optional<SectionStatus> Target = find_status_by_key(Sections, BUDGET_SECTION_NAME);
    if (!Target || !Target->IsPresent) {
        emit SectionRequested(BUDGET_SECTION_NAME);
        Sections = _document.Open.sections();
        Target = find_status_by_key(Sections, BUDGET_SECTION_NAME);
    }
    if (!Target || !Target->IsPresent) {
        show_toast(_document.Screen, QStringLiteral("Could not find a Budget section to write into."),
                   QStringLiteral("warning"));
        return;
    }
    const std::optional<std::pair<int, int>> Range = section_range(_document.Open.text(), *Target, Sections);
    if (!Range) {
        return;
    }
    // A section that holds its budget chart already gets that chart redrawn from the figures
    // below, in place; only a section without one gets a chart with the table.
    const QString Html = _budget_table_html(!_section_has_budget_chart(Range->first, Range->second));
    if (Html.isEmpty()) {
        return;
    }
    int After = Range->second;
    ProposalTextEdits(_document.Open.text()).insert_budget_table(Range->first, Range->second, Html, &After);
    _document.Open.tell_text_placed();
    // The writer goes on after the budget, in upright regular type (not the caption's italic).
    QTextCursor Caret(&_document.Open.text());
    Caret.setPosition(std::clamp(After, 0, _document.Open.text().characterCount() - 1));
    QTextCharFormat Typing = Caret.charFormat();
    Typing.setFontItalic(false);
    Typing.setFontWeight(QFont::Normal);
    Caret.setCharFormat(Typing);
    _document.View.set_caret(Caret);
    const int Redrawn = _update_budget_visuals();
    _saving.ensure_saved();
    show_toast(_document.Screen,
               QStringLiteral("Budget table written into the Budget section.") +
                   (Redrawn > 0 ? QStringLiteral(" The budget chart now shows these figures.") : QString()),
               QStringLiteral("success"));
}

// ---- What the budget panel and table fill, and the charts ---------------------------------

QList<QVariantMap> BudgetController::evaluate_budget_caps(const QList<QVariantMap>& Compliance) const {
    return ::evaluate_budget_caps(Compliance, _document.Open.budget());
}

void BudgetController::_show_budget_panel(const QList<BudgetTemplate>& Templates, const QString& SelectedName) {
    if (!_page) {
        return;
    }
    _page->set_templates(Templates, SelectedName);
    _page->set_seed_note(_seed_note);
    const LocaleService* Locale = _document.Services.Locale;
    _page->set_budget(
        _document.Open.budget() ? &*_document.Open.budget() : nullptr,
        [Locale](double Amount) { return Locale->format_currency(Amount); }, _currency_decimals());
}

QString BudgetController::_budget_table_html(bool IsChartIncluded) const {
    if (!_document.Open.budget()) {
        return {};
    }
    const LocaleService* Locale = _document.Services.Locale;
    return build_budget_table_html(
        *_document.Open.budget(), [Locale](double Amount) { return Locale->format_currency(Amount); }, std::nullopt,
        IsChartIncluded);
}

bool BudgetController::_section_has_budget_chart(int From, int To) const {
    const VisualStore& Store = _pages.visual_store();
    for (const auto& [Position, Name] : image_positions(_document.Open.text())) {
        if (Position < From || Position >= To) {
            continue;
        }
        const auto Visual = parse_visual_source(Name);
        if (!Visual) {
            continue;
        }
        const std::optional<VisualSpec> Spec = Store.load(Visual->first);
        if (Spec && Spec->Kind == VISUAL_DONUT) {
            return true;
        }
    }
    return false;
}

int BudgetController::_update_budget_visuals() {
    if (!_document.Open.budget() || !_document.Open.record()) {
        return 0;
    }
    return _pages.redraw_budget_charts(budget_chart_rows(*_document.Open.budget()));
}

QString BudgetController::_budget_tab_label() const {
    return tab_label_for(_document.Open.budget() ? &*_document.Open.budget() : nullptr);
}
