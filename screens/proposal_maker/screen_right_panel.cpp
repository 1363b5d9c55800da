// Forwarders to the right panel (panel/right_panel.cpp) for callers that still reach it
// through the screen.
#include "screens/proposal_maker/panel/right_panel.h"
#include "screens/proposal_maker/screen.h"

bool ProposalMakerScreen::is_right_panel_collapsed() const {
    return _parts.Panel->is_right_panel_collapsed();
}
void ProposalMakerScreen::collapse_right_panel(bool IsRemembered) {
    _parts.Panel->collapse_right_panel(IsRemembered);
}
void ProposalMakerScreen::expand_right_panel(std::optional<int> TabIndex) {
    _parts.Panel->expand_right_panel(TabIndex);
}
void ProposalMakerScreen::toggle_right_panel() {
    _parts.Panel->toggle_right_panel();
}
std::pair<int, int> ProposalMakerScreen::default_split_sizes(int Total) const {
    return _parts.Panel->default_split_sizes(Total);
}
void ProposalMakerScreen::_set_tab_label(int Index, const QString& Label) {
    _parts.Panel->_set_tab_label(Index, Label);
}
void ProposalMakerScreen::_apply_right_panel_mode() {
    _parts.Panel->_apply_right_panel_mode();
}
void ProposalMakerScreen::_on_splitter_moved() {
    _parts.Panel->_on_splitter_moved();
}
void ProposalMakerScreen::_schedule_default_split() {
    _parts.Panel->_schedule_default_split();
}
