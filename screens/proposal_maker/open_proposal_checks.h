#pragma once

class OpenProposal;
class QWidget;
struct MakerServices;

// What a command asks of the open proposal before it runs: that a proposal is open, that the
// organisation it is written for has a name (each check tells the writer in a box when it
// fails), and, before an AI request, the profile and the linked grant call read afresh from
// the stores. GUI thread only.
class OpenProposalChecks {
public:
    // Window is the parent of the boxes.
    OpenProposalChecks(MakerServices& Services, OpenProposal& Open, QWidget* Window)
        : _services(Services), _open(Open), _window(Window) {}

    // Whether a proposal is open; tells the writer otherwise.
    bool require_open_proposal() const;
    // Whether the organisation profile in use has a name; tells the writer otherwise.
    bool require_ngo_profile() const;
    // Reads the organisation profile and the open proposal's linked grant call afresh (they
    // may have been edited on other screens since): the open proposal tells ProfileChanged,
    // and GrantCallChanged when the proposal links a call.
    void reread_ai_context() const;

private:
    MakerServices& _services;
    OpenProposal& _open;
    QWidget* _window;
};
