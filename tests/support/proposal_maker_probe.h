#pragma once

#include <memory>

#include "screens/proposal_maker/panel/right_panel.h"
#include "screens/proposal_maker/panel/sections_controller.h"
#include "screens/proposal_maker/screen.h"

// What tests see of the proposal maker that a person cannot: the open document's state
// (last save time, document epoch, budget and import plan as held in memory).
class ProposalMakerProbe {
public:
    static OpenProposal& open(const ProposalMakerScreen& Screen) { return *Screen._open; }
    static MakerServices& services(ProposalMakerScreen& Screen) { return Screen._services; }
    static MakerServices& services(ProposalMakerScreen* Screen) { return Screen->_services; }
    template <class ScreenType>
    static MakerServices& services(const std::unique_ptr<ScreenType>& Screen) {
        return static_cast<ProposalMakerScreen*>(Screen.get())->_services;
    }
    static OpenProposal& open(const ProposalMakerScreen* Screen) { return *Screen->_open; }
    // The right panel part, and the width its tab strip needs to show every label whole.
    static RightPanel& panel(const ProposalMakerScreen& Screen) { return *Screen._parts.Panel; }
    // The sections part: the live section list and the caret's section.
    static SectionsController& sections(const ProposalMakerScreen& Screen) { return *Screen._parts.Sections; }
    static int tab_strip_width(const ProposalMakerScreen& Screen) {
        return Screen._parts.Panel->_right_panel_strip_width;
    }
    template <class ScreenType>
    static OpenProposal& open(const std::unique_ptr<ScreenType>& Screen) {
        return *static_cast<const ProposalMakerScreen*>(Screen.get())->_open;
    }
};
