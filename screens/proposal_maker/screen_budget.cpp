// The Donor Reqs tab from the screen's side: donor requirements judged against the text
// and the budget. The budget itself is the budget feature's (budget/budget_controller.cpp).
#include <QLabel>
#include <QTextDocument>

#include "screens/proposal_maker/budget/budget_feature.h"
#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/panel/donor_reqs_controller.h"
#include "screens/proposal_maker/screen.h"

// ---- Donor requirements ---------------------------------------------------------------

void ProposalMakerScreen::_refresh_donor_reqs_panel() {
    _parts.DonorReqs->_refresh_donor_reqs_panel();
}

// ---- The proposal's budget (the budget feature's) -------------------------------------

QList<QVariantMap> ProposalMakerScreen::_evaluate_budget_caps(const QList<QVariantMap>& Compliance) const {
    return _parts.Budget->_evaluate_budget_caps(Compliance);
}

void ProposalMakerScreen::_load_budget() {
    _parts.Budget->_load_budget();
}

bool ProposalMakerScreen::_budget_is_empty() const {
    return _parts.Budget->_budget_is_empty();
}

void ProposalMakerScreen::_refresh_budget_panel() {
    _parts.Budget->_refresh_budget_panel();
}
