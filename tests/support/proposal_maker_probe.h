#pragma once

#include <memory>

#include "screens/proposal_maker/chrome/status_band.h"
#include "screens/proposal_maker/editor/page_setup.h"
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
    template <class ScreenType>
    static OpenProposal& open(const std::unique_ptr<ScreenType>& Screen) {
        return *static_cast<const ProposalMakerScreen*>(Screen.get())->_open;
    }

    // The status band and the page set-up, for what they offer other parts of the maker.
    static StatusBand& status(const ProposalMakerScreen& Screen) { return *Screen._parts.Status; }
    static PageSetup& pages(const ProposalMakerScreen& Screen) { return *Screen._parts.Pages; }
    // The debounce timers: the tone's (the status band's) and the panels' refresh.
    static QTimer* tone_timer(const ProposalMakerScreen& Screen) { return Screen._parts.Status->_tone_timer; }
    static QTimer* panel_refresh_timer(const ProposalMakerScreen& Screen) { return Screen._panel_refresh_timer; }
};
