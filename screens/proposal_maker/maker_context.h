#pragma once

#include "screens/proposal_maker/open_proposal_checks.h"

class OpenProposal;
class MakerView;
class QWidget;
struct MakerServices;

// What every part of the maker works on: the stores and services it is given, the open
// document and the checks a command makes of it, the page view that shows it (a role the
// screen answers), and the screen (the parent of its dialogs and message boxes). Late work
// asks is_alive() before it touches any of them.
class MakerContext {
public:
    MakerContext(MakerServices& TheServices, OpenProposal& TheOpen, MakerView& TheView, QWidget& TheScreen)
        : Services(TheServices),
          Open(TheOpen),
          Checks(TheServices, TheOpen, &TheScreen),
          View(TheView),
          Screen(&TheScreen) {}

    MakerServices& Services;
    OpenProposal& Open;
    const OpenProposalChecks Checks;
    MakerView& View;
    QWidget* const Screen;

    // False once the screen is going away or the program quits: late work then does nothing.
    bool is_alive() const { return !_is_closing; }
    void set_closing() { _is_closing = true; }

private:
    bool _is_closing = false;
};
