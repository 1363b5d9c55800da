#pragma once

#include <QObject>
#include <functional>

#include "screens/proposal_maker/editor/page_setup_state.h"

class MakerContext;
class QTimer;

// Keeps a Contents page's numbers on the pages the headings print on, whichever action moved
// them: a moment after the last change that can move the pages of the open proposal (an
// edit that added an undo step, a change of the record's page set-up, a proposal put on the
// page), once the editor has counted its pages again and no opening is on its way, it runs
// Number. A burst of changes
// gives one run; the edits Number makes itself start none. GUI thread only.
class ContentsFollower : public QObject {
    Q_OBJECT

public:
    ContentsFollower(MakerContext& Document, std::function<void()> Number, QObject* Parent);

    // Whether a run is waiting for its pause to end.
    bool is_due() const;

private:
    void _follow();
    void _follow_record();
    void _run();

    MakerContext& _document;
    std::function<void()> _number;
    bool _is_numbering = false;
    // The page set-up of the record as last seen.
    PageSetupState _setup;
    QTimer* _pause = nullptr;
};
