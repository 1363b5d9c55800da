#pragma once

#include <QObject>

#include "screens/proposal_maker/maker_commands.h"

class DonorReqsPanel;
class QLabel;
class RightPanel;

// The Donor Reqs tab: the linked grant call's requirements judged against the text and
// the budget, the tab's "met/total" label and the status band's pending warning.
class DonorReqsController : public QObject {
    Q_OBJECT

public:
    // Page is the right panel's Donor Reqs page; Warning the status band's label of the
    // pending count (none: no warning is shown).
    DonorReqsController(MakerDocument& Document, MakerFeatures& Features, RightPanel& Panel, DonorReqsPanel* Page,
                        QLabel* Warning, QObject* Parent);

    void refresh_donor_reqs();

private:
    MakerDocument& _document;
    MakerFeatures& _features;
    RightPanel& _right_panel;
    DonorReqsPanel* _panel = nullptr;
    QLabel* _warning = nullptr;
};
