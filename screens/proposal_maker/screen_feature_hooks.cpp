// What opening, saving and the status band call of features that are built separately.
// Each operation here does the least its callers need until its feature replaces it: the
// answer library, the page tools (first-page tidying, chart editing), template Contents
// and the document import.
#include <QTextCursor>
#include <QTimer>

#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/screen.h"

// ---- Answer library --------------------------------------------------------------------

void ProposalMakerScreen::_refresh_answer_panel(const QString& /*SectionName*/) {}
void ProposalMakerScreen::_on_answer_insert_requested(int /*SnippetId*/) {}
void ProposalMakerScreen::_on_answer_edit_requested(int /*SnippetId*/) {}
void ProposalMakerScreen::_on_answer_manage_requested() {}

void ProposalMakerScreen::_on_answer_search_changed(const QString& /*SearchText*/) {
    // The tab reads its search box itself.
    _refresh_answer_panel();
}

// ---- Page tools and template Contents ----------------------------------------------------

void ProposalMakerScreen::_tidy_first_pages() {}
void ProposalMakerScreen::_on_visual_edit_requested(int /*Position*/, const QString& /*VisualId*/) {}

void ProposalMakerScreen::_schedule_contents_refresh() {
    if (_open->record()) {
        _contents_refresh_timer->start(CONTENTS_REFRESH_DELAY_MS);
    }
}

int ProposalMakerScreen::_refresh_template_contents() {
    return 0;
}

// ---- Document import ----------------------------------------------------------------------

void ProposalMakerScreen::_retire_import_generation() {}
void ProposalMakerScreen::_stop_import_progress() {}
QStringList ProposalMakerScreen::_waiting_import_sections() const {
    return {};
}
bool ProposalMakerScreen::_is_import_writing() const {
    return false;
}
void ProposalMakerScreen::_ensure_review_markers() {}
void ProposalMakerScreen::_clear_review_markers() {}
