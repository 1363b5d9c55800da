#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>

#include "platform/background.h"

class MakerBudget;
class MakerContext;

class DonorReqsPanel;
class QLabel;
class QTimer;
struct PageCounts;
struct RequirementSnapshot;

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

    // Shows the requirements judged against the text and the budget as they stand: at once
    // when the text and the call are the ones last judged (a budget change), else once a
    // worker has judged them (the section points are read in this turn, the rest there).
    void refresh_donor_reqs();
    // The budget changed: its caps are shown against the requirements at once, unless an
    // opening is on its way (its end judges them with the budget it loaded).
    void follow_budget_change();
    // Whether a judgment of the text as it stands is on its way.
    bool is_judging() const;
    // The requirements as last judged, before the budget's caps, while that judgment still
    // stands for the text, the call and the page count; none otherwise.
    std::optional<QList<QVariantMap>> standing_judgment() const;
    // The first step of judging the text as it stands, as the tab takes it (the points that
    // name a section read in this turn, by the page view's count); judge_requirements does
    // the rest on any thread. A grant call is linked.
    RequirementSnapshot take_snapshot() const;

signals:
    // What the Donor Reqs tab reads now: its name, with "(met/total)" while a grant call is
    // linked.
    void TabLabelChanged(const QString& Label);

private:
    // The page view's count for a page limit; none until it has counted every page.
    PageCounts _counted_pages() const;
    // Shows Judged (the requirements judged against the text) with the budget's caps.
    void _show_judged(const QList<QVariantMap>& Judged);

    MakerContext& _document;
    MakerBudget& _budget;
    DonorReqsPanel* _page = nullptr;
    QLabel* _warning = nullptr;
    QTimer* _text_pause = nullptr;
    int _page_count = 0;  // the page view's last count; 0 until it has counted
    // Moved on by each judgment begun and each change of the text, the call or the count.
    BackgroundEpoch _judging;
    BackgroundRun _judging_run;
    // Whether the proposal is on the page to be judged: none is open, or it is opened and not
    // loading.
    bool _is_shown() const;
    std::function<bool()> _is_judging_current;  // none when no judgment is on its way
    // The last judgment against the text, before the budget's caps, and whether it still holds.
    std::optional<QList<QVariantMap>> _judged;
    std::function<bool()> _is_judged_current;
};
