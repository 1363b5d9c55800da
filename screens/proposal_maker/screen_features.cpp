// The features that arrive later as the screen holds them: the budget, the answer library,
// the templates and the import, each behind its small interface. Installing one puts its tab
// page into the right panel, connects its signals and enables its commands as it says; the
// screen's calls into them are handed on here.
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTimer>

#include "screens/proposal_maker/answers/answers_feature.h"
#include "screens/proposal_maker/budget/budget_feature.h"
#include "screens/proposal_maker/chrome/empty_state.h"
#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/import/import_feature.h"
#include "screens/proposal_maker/screen.h"
#include "screens/proposal_maker/templates/templates_feature.h"

namespace {

// Takes Feature over as a child of Owner and returns the one it replaces, to be deleted.
template <class FeatureType>
std::unique_ptr<FeatureType> take_over(QObject* Owner, FeatureType*& Slot, std::unique_ptr<FeatureType> Feature) {
    std::unique_ptr<FeatureType> Old(Slot);
    Feature->setParent(Owner);
    Slot = Feature.release();
    return Old;
}

void set_command_enabled(QPushButton* Button, bool IsEnabled) {
    if (Button) {
        Button->setEnabled(IsEnabled);
    }
}

}  // namespace

// ---- Installing a feature ---------------------------------------------------------------

void ProposalMakerScreen::_set_budget(std::unique_ptr<BudgetFeature> Feature) {
    const std::unique_ptr<BudgetFeature> Old = take_over(this, _parts.Budget, std::move(Feature));
    _replace_tab_page(budget_tab_index, _parts.Budget->tab_page());
    budget_panel = _parts.Budget->tab_page();
    connect(_parts.Budget, &BudgetFeature::TabLabelChanged, this,
            [this](const QString& Label) { _set_tab_label(budget_tab_index, Label); });
    connect(_parts.Budget, &BudgetFeature::BudgetChanged, this, &ProposalMakerScreen::_refresh_donor_reqs_panel);
}

void ProposalMakerScreen::_set_answers(std::unique_ptr<AnswersFeature> Feature) {
    const std::unique_ptr<AnswersFeature> Old = take_over(this, _parts.Answers, std::move(Feature));
    _replace_tab_page(answers_tab_index, _parts.Answers->tab_page());
    answer_panel = _parts.Answers->tab_page();
    connect(_parts.Answers, &AnswersFeature::TabLabelChanged, this,
            [this](const QString& Label) { _set_tab_label(answers_tab_index, Label); });
    connect(_parts.Answers, &AnswersFeature::AvailabilityChanged, this, &ProposalMakerScreen::_apply_feature_commands);
    _apply_feature_commands();
}

void ProposalMakerScreen::_set_templates(std::unique_ptr<TemplatesFeature> Feature) {
    const std::unique_ptr<TemplatesFeature> Old = take_over(this, _parts.Templates, std::move(Feature));
    connect(_parts.Templates, &TemplatesFeature::AvailabilityChanged, this,
            &ProposalMakerScreen::_apply_feature_commands);
    _apply_feature_commands();
}

void ProposalMakerScreen::_set_import(std::unique_ptr<ImportFeature> Feature) {
    const std::unique_ptr<ImportFeature> Old = take_over(this, _parts.Import, std::move(Feature));
    connect(_parts.Import, &ImportFeature::ImportDocumentStarted, this,
            &ProposalMakerScreenBase::ImportDocumentStarted);
    connect(_parts.Import, &ImportFeature::AvailabilityChanged, this, &ProposalMakerScreen::_apply_feature_commands);
    _apply_feature_commands();
}

void ProposalMakerScreen::_replace_tab_page(int Index, QWidget* Page) {
    if (!right_tabs || Index < 0 || Index >= right_tabs->count() || right_tabs->widget(Index) == Page) {
        return;
    }
    QWidget* const Old = right_tabs->widget(Index);
    const QString Text = right_tabs->tabText(Index);
    const QString ToolTip = right_tabs->tabToolTip(Index);
    const int Current = right_tabs->currentIndex();
    {
        // The page changes, not the tab the writer looks at.
        const QSignalBlocker Blocker(right_tabs);
        right_tabs->removeTab(Index);
        right_tabs->insertTab(Index, Page, Text);
        right_tabs->setTabToolTip(Index, ToolTip);
        right_tabs->setCurrentIndex(Current);
    }
    Page->setContentsMargins(Old->contentsMargins());
    Page->setEnabled(Old->isEnabled());
    Old->deleteLater();
}

// Templates, Import and saving a selection as a reusable answer stay in place, disabled
// with their tooltip, while their feature is not there.
void ProposalMakerScreen::_apply_feature_commands() {
    const bool HasTemplates = _parts.Templates && _parts.Templates->is_available();
    set_command_enabled(templates_button, HasTemplates);
    if (_parts.Empty) {
        set_command_enabled(_parts.Empty->templates_button(), HasTemplates);
    }
    const bool HasImport = _parts.Import && _parts.Import->is_available();
    set_command_enabled(import_button, HasImport);
    if (_parts.Empty) {
        set_command_enabled(_parts.Empty->import_button(), HasImport);
    }
    if (editor) {
        editor->set_save_to_library_enabled(_parts.Answers && _parts.Answers->is_available());
    }
}

// ---- Answers ------------------------------------------------------------------------------

void ProposalMakerScreen::_refresh_answer_panel(const QString& SectionName) {
    _parts.Answers->_refresh_answer_panel(SectionName);
}

void ProposalMakerScreen::_on_save_snippet_requested() {
    _parts.Answers->_on_save_snippet_requested();
}

// ---- Templates and their charts -------------------------------------------------------------

void ProposalMakerScreen::open_template_picker() {
    _parts.Templates->open_template_picker();
}

QString ProposalMakerScreen::_template_section_hint(const QString& SectionName) const {
    return _parts.Templates->_template_section_hint(SectionName);
}

bool ProposalMakerScreen::_refill_template_contents() {
    return _parts.Templates->_refill_template_contents();
}

int ProposalMakerScreen::_refresh_template_contents() {
    return _parts.Templates->_refresh_template_contents();
}

QString ProposalMakerScreen::_section_visuals_html(const QString& SectionName) const {
    return _parts.Templates->_section_visuals_html(SectionName);
}

int ProposalMakerScreen::_count_sample_visuals() const {
    return _parts.Templates->_count_sample_visuals();
}

void ProposalMakerScreen::_on_visual_edit_requested(int Position, const QString& VisualId) {
    _parts.Templates->_on_visual_edit_requested(Position, VisualId);
}

// ---- Import -------------------------------------------------------------------------------

void ProposalMakerScreen::import_existing_proposal() {
    _parts.Import->import_existing_proposal();
}

void ProposalMakerScreen::_on_ai_state_changed_for_import(const QString& State) {
    if (_is_alive() && State == state_text(AiModelState::READY)) {
        _import_resume_timer->start(0);
    }
}

bool ProposalMakerScreen::_resume_import_if_model_ready(bool IsAfterCheck) {
    return _parts.Import->_resume_import_if_model_ready(IsAfterCheck);
}

bool ProposalMakerScreen::_is_import_writing() const {
    return _parts.Import->_is_import_writing();
}

bool ProposalMakerScreen::_is_imported_proposal() const {
    return _parts.Import->_is_imported_proposal();
}

bool ProposalMakerScreen::_can_regenerate_imports() const {
    return _parts.Import->_can_regenerate_imports();
}

void ProposalMakerScreen::_regenerate_all_import_sections() {
    _parts.Import->_regenerate_all_import_sections();
}

void ProposalMakerScreen::_regenerate_imported_proposal() {
    _parts.Import->_regenerate_imported_proposal();
}

int ProposalMakerScreen::_refresh_import_contents() {
    return _parts.Import->_refresh_import_contents();
}

void ProposalMakerScreen::_open_import_report() {
    _parts.Import->_open_import_report();
}

void ProposalMakerScreen::_save_import_plan() {
    _parts.Import->_save_import_plan();
}

void ProposalMakerScreen::_retire_import_generation() {
    _parts.Import->_retire_import_generation();
}

void ProposalMakerScreen::_stop_import_progress() {
    _parts.Import->_stop_import_progress();
}

QStringList ProposalMakerScreen::_waiting_import_sections() const {
    return _parts.Import->_waiting_import_sections();
}

void ProposalMakerScreen::_ensure_review_markers() {
    _parts.Import->_ensure_review_markers();
}

void ProposalMakerScreen::_clear_review_markers() {
    _parts.Import->_clear_review_markers();
}
