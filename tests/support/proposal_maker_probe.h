#pragma once

#include <memory>

#include "screens/proposal_maker/lifecycle/autosave.h"
#include "screens/proposal_maker/lifecycle/pickers.h"
#include "screens/proposal_maker/lifecycle/proposal_lifecycle.h"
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

    // The lifecycle parts: the save timers, the choosers' refresh, the "Open:" chooser's
    // refresh, called as the screen's own code calls them.
    static Autosave& saving(const ProposalMakerScreen* Screen) { return *Screen->_parts.Saving; }
    static Pickers& choosers(const ProposalMakerScreen* Screen) { return *Screen->_parts.Choosers; }
    static ProposalLifecycle& lifecycle(const ProposalMakerScreen* Screen) { return *Screen->_parts.Lifecycle; }
    // Whether the first show has had its chance to open the newest proposal; set, a later
    // first show opens nothing.
    static bool has_auto_opened(const ProposalMakerScreen* Screen) { return Screen->_has_auto_opened; }
    static void skip_auto_open(ProposalMakerScreen* Screen) { Screen->_has_auto_opened = true; }
    // The application has begun to quit: the screen is no longer alive, for good.
    static void begin_quit(ProposalMakerScreen* Screen) { Screen->_on_app_about_to_quit(); }
    static bool is_alive(const ProposalMakerScreen* Screen) { return Screen->_is_alive(); }
};
