// Calls of the screen into parts of the program that are built later. Each stands here,
// in one place, without effect (or with the least the screen needs to go on) until its
// feature fills it:
//   page layout (the settling after an action, page breaks, budget charts):
//     _settle_first_pages, _new_section_starts_page, _update_budget_visuals;
//   template Contents and catalogue: _schedule_contents_refresh,
//     _refresh_template_contents, _refill_template_contents, _template_section_hint;
//   section visuals: _section_visuals_html;
//   import: _refresh_import_contents, _save_import_plan, _is_import_writing;
//   answers tab: _refresh_answer_panel;
//   budget caps, table, panel and tab label: _evaluate_budget_caps, _budget_table_html,
//     _show_budget_panel, _budget_tab_label;
//   document lifecycle: _perform_autosave, _ensure_proposal_saved, _create_version,
//     _refresh_ai_context, _require_ngo_profile.
#include "screens/proposal_maker/editor.h"
#include "screens/proposal_maker/screen.h"
#include "widgets/dialogs.h"

// ---- First pages and page layout ------------------------------------------------------

void ProposalMakerScreen::_settle_first_pages(bool /*IsAnnounced*/) {}

bool ProposalMakerScreen::_new_section_starts_page(int /*Position*/) const {
    return false;
}

int ProposalMakerScreen::_update_budget_visuals() {
    return 0;
}

// ---- Template Contents, catalogue and visuals -----------------------------------------

void ProposalMakerScreen::_schedule_contents_refresh() {}

void ProposalMakerScreen::_refresh_template_contents() {}

bool ProposalMakerScreen::_refill_template_contents() {
    return false;
}

QString ProposalMakerScreen::_template_section_hint(const QString& /*SectionName*/) const {
    return {};
}

QString ProposalMakerScreen::_section_visuals_html(const QString& /*SectionName*/) const {
    return {};
}

// ---- Import ---------------------------------------------------------------------------

int ProposalMakerScreen::_refresh_import_contents() {
    return 0;
}

void ProposalMakerScreen::_save_import_plan() {}

bool ProposalMakerScreen::_is_import_writing() const {
    return false;
}

// ---- Answers and budget tabs ----------------------------------------------------------

void ProposalMakerScreen::_refresh_answer_panel(const QString& /*CurrentName*/) {}

QList<QVariantMap> ProposalMakerScreen::_evaluate_budget_caps(const QList<QVariantMap>& Compliance) const {
    return Compliance;
}

QString ProposalMakerScreen::_budget_table_html() const {
    return {};
}

void ProposalMakerScreen::_show_budget_panel(const QList<BudgetTemplate>& /*Templates*/,
                                             const QString& /*SelectedName*/) {}

QString ProposalMakerScreen::_budget_tab_label() const {
    return TAB_LABEL_EMPTY;
}

// ---- Document lifecycle ---------------------------------------------------------------

void ProposalMakerScreen::_perform_autosave() {
    if (_proposal && !_is_loading_proposal) {
        _store_open_proposal();
    }
}

void ProposalMakerScreen::_ensure_proposal_saved() {
    _perform_autosave();
}

void ProposalMakerScreen::_create_version(const QString& Label, const QString& Trigger, bool IsManual,
                                          bool IsPinned) {
    if (!_proposal) {
        return;
    }
    _store_open_proposal();
    _proposal_repository.create_version(*_proposal, Label, Trigger, CREATED_BY, IsManual, IsPinned);
}

void ProposalMakerScreen::_refresh_ai_context() {
    _ngo_profile = _ngo_repository.get_or_create(_selected_organization_id);
    if (_proposal) {
        _grant_call = _load_grant_call(_proposal->GrantCallId);
    }
}

bool ProposalMakerScreen::_require_ngo_profile() {
    if (!_ngo_profile.NGOName.trimmed().isEmpty()) {
        return true;
    }
    show_warning(this, QStringLiteral("Profile Required"),
                 QStringLiteral("Please complete your Profile (at least the organization name) before generating or "
                                "exporting a proposal."));
    return false;
}
