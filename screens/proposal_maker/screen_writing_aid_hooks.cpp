// Operations of the proposal maker that the writing aids call and whose full behaviour
// belongs to other parts of the screen: the autosave and versions of the document
// lifecycle, the organisation guard, the import side (its report, contents and
// regeneration), the template contents, the sample charts and saving a selection as an
// answer. Each does the least the writing aids need until its own work replaces it: the
// import, template, chart and answer hooks have nothing to do yet.
#include <exception>

#include "core/crash_logger.h"
#include "models/proposal.h"
#include "screens/proposal_maker/editor.h"
#include "screens/proposal_maker/screen.h"
#include "utils/text_utils.h"
#include "widgets/dialogs.h"

void ProposalMakerScreen::_perform_autosave() {
    if (!_proposal || _is_loading_proposal) {
        return;
    }
    _store_open_proposal();
}

void ProposalMakerScreen::_create_version(const QString& Label, const QString& Trigger, bool IsManual, bool IsPinned) {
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
    if (!trim_unicode(_ngo_profile.NGOName).isEmpty()) {
        return true;
    }
    show_warning(this, QStringLiteral("Profile Required"),
                 QStringLiteral("Please complete your Profile (at least the organization name) before generating or "
                                "exporting a proposal."));
    return false;
}

bool ProposalMakerScreen::_is_section_order_locked() const {
    return is_importing();
}

bool ProposalMakerScreen::_is_imported_proposal() const {
    return _proposal.has_value() && !_proposal->ImportedFrom.isEmpty() &&
           (_proposal->ImportKind.isEmpty() || _proposal->ImportKind == QLatin1String("proposal"));
}

bool ProposalMakerScreen::_can_regenerate_imports() const {
    return false;
}

void ProposalMakerScreen::_load_import_plan() {
    _import_plan.reset();
    if (!_proposal) {
        return;
    }
    try {
        _import_plan = ImportPlan::from_json(_proposal->ImportPlanJson);
    } catch (const std::exception& Error) {
        // A plan that cannot be read leaves the proposal as one that was not imported.
        log_exception(QStringLiteral("ProposalMakerScreen._load_import_plan"), Error);
    }
}

void ProposalMakerScreen::_regenerate_all_import_sections() {}

void ProposalMakerScreen::_regenerate_imported_proposal() {}

int ProposalMakerScreen::_refresh_import_contents() {
    return 0;
}

int ProposalMakerScreen::_refresh_template_contents() {
    return 0;
}

void ProposalMakerScreen::_open_import_report() {}

void ProposalMakerScreen::_on_save_snippet_requested() {}

int ProposalMakerScreen::_count_sample_visuals() const {
    return 0;
}
