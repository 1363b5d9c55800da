#pragma once

#include <QObject>

#include "screens/proposal_maker/maker_parts.h"

class DonorReqsPanel;

// The Donor Reqs tab: the linked grant call's requirements judged against the text and
// the budget, the tab's "met/total" label and the status band's pending warning.
class DonorReqsController : public QObject {
    Q_OBJECT

public:
    DonorReqsController(MakerParts& Parts, DonorReqsPanel* Panel, QObject* Parent);

    void _refresh_donor_reqs_panel();

private:
    MakerParts& _parts;
    DonorReqsPanel* _panel = nullptr;
};
