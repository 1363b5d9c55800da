// Operations of the proposal maker that the writing aids call and whose full behaviour
// belongs to other parts of the screen: the import side (its report, contents and
// regeneration), the sample charts and saving a selection as an answer. Each does the
// least the writing aids need until its own work replaces it: the import, chart and
// answer hooks have nothing to do yet.
#include "models/proposal.h"
#include "screens/proposal_maker/generation/generation_queue.h"
#include "screens/proposal_maker/screen.h"

bool ProposalMakerScreen::_is_section_order_locked() const {
    return (_generation_queue && _generation_queue->is_running()) || is_importing();
}

bool ProposalMakerScreen::_is_imported_proposal() const {
    return _open->record().has_value() && !_open->record()->ImportedFrom.isEmpty() &&
           (_open->record()->ImportKind.isEmpty() || _open->record()->ImportKind == QLatin1String("proposal"));
}

bool ProposalMakerScreen::_can_regenerate_imports() const {
    return false;
}

void ProposalMakerScreen::_regenerate_all_import_sections() {}

void ProposalMakerScreen::_regenerate_imported_proposal() {}

int ProposalMakerScreen::_refresh_import_contents() {
    return 0;
}

void ProposalMakerScreen::_open_import_report() {}

void ProposalMakerScreen::_on_save_snippet_requested() {}

int ProposalMakerScreen::_count_sample_visuals() const {
    return 0;
}
