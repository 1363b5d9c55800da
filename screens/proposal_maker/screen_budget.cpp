// The Donor Reqs tab from the screen's side: donor requirements judged against the text
// and the budget. The budget itself is the budget feature's (budget/budget_controller.cpp).
#include <QLabel>
#include <QTextDocument>

#include "screens/proposal_maker/budget/budget_feature.h"
#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/screen.h"

// ---- Donor requirements ---------------------------------------------------------------

void ProposalMakerScreen::_refresh_donor_reqs_panel() {
    if (!_open->grant_call()) {
        donor_reqs_panel->set_requirements({}, false);
        _set_tab_label(donor_reqs_tab_index, DONOR_REQS_TAB_LABEL);
        if (donor_reqs_warning_label) {
            donor_reqs_warning_label->setText(QString());
        }
        return;
    }
    const QString Text = editor ? editor->document()->toPlainText() : QString();
    QList<QVariantMap> Checklist;
    for (const GrantChecklistItem& Item : _open->grant_call()->Checklist) {
        Checklist.append({{QStringLiteral("Text"), checklist_item_text(Item)},
                          {QStringLiteral("Category"), checklist_item_category(Item)}});
    }
    const QList<QVariantMap> Compliance = _evaluate_budget_caps(compute_requirement_compliance(Text, Checklist));
    donor_reqs_panel->set_requirements(Compliance, true);
    const auto [Met, Total] = DonorReqsPanel::compliance_counts(Compliance);
    _set_tab_label(donor_reqs_tab_index, DONOR_REQS_TAB_LABEL + QStringLiteral(" (") + QString::number(Met) +
                                             QStringLiteral("/") + QString::number(Total) + QStringLiteral(")"));
    const int Pending = Total - Met;
    if (donor_reqs_warning_label) {
        donor_reqs_warning_label->setText(Pending != 0 ? QStringLiteral("\u26A0 ") + QString::number(Pending) +
                                                             QStringLiteral(" donor requirement(s) pending")
                                                       : QString());
    }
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
