#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include "platform/background.h"

class MakerBudget;
class MakerContext;

class DonorReqsPanel;
class QLabel;
class QTimer;
struct PageCounts;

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

    // Judges the requirements now, in this turn.
    void refresh_donor_reqs();

signals:
    // What the Donor Reqs tab reads now: its name, with "(met/total)" while a grant call is
    // linked.
    void TabLabelChanged(const QString& Label);

private:
    // Judges them on a worker against the text as it stands: the section points here, the
    // rest there; shown when the answer comes, unless the text or the call changed meanwhile.
    void _judge_in_background();
    // The page view's count for a page limit; none until it has counted every page.
    PageCounts _counted_pages() const;
    // Shows Judged (the requirements judged against the text) with the budget's caps.
    void _show_judged(const QList<QVariantMap>& Judged);

    MakerContext& _document;
    MakerBudget& _budget;
    DonorReqsPanel* _page = nullptr;
    QLabel* _warning = nullptr;
    QTimer* _text_pause = nullptr;
    int _page_count = 0;       // the page view's last count; 0 until it has counted
    BackgroundEpoch _judging;  // moved on by each judgment and each change of the text or call
    BackgroundRun _judging_run;
};
