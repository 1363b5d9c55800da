#pragma once

#include <memory>

#include "screens/proposal_maker/chrome/font_group.h"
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
    // The font group's refresh, run 60 ms after the caret's last move or format change.
    static QTimer* format_state_timer(const ProposalMakerScreen& Screen) {
        return Screen._parts.Fonts->format_state_timer();
    }
    template <class ScreenType>
    static OpenProposal& open(const std::unique_ptr<ScreenType>& Screen) {
        return *static_cast<const ProposalMakerScreen*>(Screen.get())->_open;
    }
};
