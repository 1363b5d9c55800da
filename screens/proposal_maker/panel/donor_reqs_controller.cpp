// The Donor Reqs tab from the maker's side: requirements judged against the text and the
// budget, the tab label and the status band's warning.
#include "screens/proposal_maker/panel/donor_reqs_controller.h"

#include <QLabel>
#include <QTextDocument>

#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/maker_constants.h"
#include "screens/proposal_maker/open_proposal.h"
#include "screens/proposal_maker/panel/panel_pages.h"
#include "screens/proposal_maker/roles/maker_budget.h"

DonorReqsController::DonorReqsController(MakerContext& Document, MakerBudget& Budget, DonorReqsPanel* Page,
                                         QLabel* Warning, QObject* Parent)
    : QObject(Parent), _document(Document), _budget(Budget), _page(Page), _warning(Warning) {}

void DonorReqsController::refresh_donor_reqs() {
    QLabel* Warning = _warning;
    if (!_document.Open.grant_call()) {
        _page->set_requirements({}, false);
        emit TabLabelChanged(DONOR_REQS_TAB_LABEL);
        if (Warning) {
            Warning->setText(QString());
        }
        return;
    }
    const QString Text = _document.Open.text().toPlainText();
    const QList<QVariantMap> Compliance = _budget.evaluate_budget_caps(
        compute_requirement_compliance(Text, checklist_requirement_rows(_document.Open.grant_call()->Checklist)));
    _page->set_requirements(Compliance, true);
    const auto [Met, Total] = DonorReqsPanel::compliance_counts(Compliance);
    emit TabLabelChanged(DONOR_REQS_TAB_LABEL + QStringLiteral(" (") + QString::number(Met) + QStringLiteral("/") +
                         QString::number(Total) + QStringLiteral(")"));
    const int Pending = Total - Met;
    if (Warning) {
        Warning->setText(Pending != 0 ? QStringLiteral("\u26A0 ") + QString::number(Pending) +
                                            QStringLiteral(" donor requirement(s) pending")
                                      : QString());
    }
}
