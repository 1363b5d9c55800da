#pragma once

#include <QObject>
#include <QString>

class MakerBudget;
class MakerContext;

class DonorReqsPanel;
class QLabel;
class QTimer;

// The Donor Reqs tab: the linked grant call's requirements judged against the text and
// the budget, the tab's "met/total" label and the status band's pending warning; they follow
// the open proposal's text, grant call and budget.
class DonorReqsController : public QObject {
    Q_OBJECT

public:
    // Page is the right panel's Donor Reqs page; Warning the status band's label of the
    // pending count (none: no warning is shown).
    DonorReqsController(MakerContext& Document, MakerBudget& Budget, DonorReqsPanel* Page, QLabel* Warning,
                        QObject* Parent);

    void refresh_donor_reqs();

signals:
    // What the Donor Reqs tab reads now: its name, with "(met/total)" while a grant call is
    // linked.
    void TabLabelChanged(const QString& Label);

private:
    MakerContext& _document;
    MakerBudget& _budget;
    DonorReqsPanel* _page = nullptr;
    QLabel* _warning = nullptr;
    QTimer* _text_pause = nullptr;
    int _page_count = 0;  // the page view's last count; 0 until it has counted
};
