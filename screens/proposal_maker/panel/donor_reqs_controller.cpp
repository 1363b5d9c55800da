// The Donor Reqs tab from the maker's side: requirements judged against the text and the
// budget, the tab label and the status band's warning.
#include "screens/proposal_maker/panel/donor_reqs_controller.h"

#include <QLabel>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>

#include "screens/proposal_maker/maker_constants.h"
#include "screens/proposal_maker/maker_context.h"
#include "screens/proposal_maker/open_proposal.h"
#include "screens/proposal_maker/panel/panel_pages.h"
#include "screens/proposal_maker/roles/maker_budget.h"
#include "screens/proposal_maker/roles/maker_view.h"
#include "services/document/proposal_sections.h"

DonorReqsController::DonorReqsController(MakerContext& Document, MakerBudget& Budget, DonorReqsPanel* Page,
                                         QLabel* Warning, QObject* Parent)
    : QObject(Parent), _document(Document), _budget(Budget), _page(Page), _warning(Warning) {
    // The text is judged again a moment after the last change; a proposal put on the page,
    // its call and its budget in the next turn, except during a load or an opening on its
    // way (its end tells Opened).
    _text_pause = new QTimer(this);
    _text_pause->setSingleShot(true);
    connect(_text_pause, &QTimer::timeout, this, &DonorReqsController::refresh_donor_reqs);
    OpenProposal* Open = &_document.Open;
    // A judgment made or on its way is of a text or a call that no longer stands.
    for (const auto Change : {&OpenProposal::TextChanged, &OpenProposal::GrantCallChanged, &OpenProposal::Opened}) {
        connect(Open, Change, this, [this] { _judging.advance(); });
    }
    connect(Open, &OpenProposal::TextChanged, _text_pause, [this] {
        if (_is_shown()) {
            _text_pause->start(PANEL_REFRESH_DEBOUNCE_MS);
        }
    });
    connect(Open, &OpenProposal::Opened, _text_pause, [this] { _text_pause->start(0); });
    // A page limit is judged again once the pages are counted.
    _document.View.when_pages_changed(this, [this](int Count) {
        _page_count = Count;
        _judging.advance();
        if (_document.Open.grant_call()) {
            _text_pause->start(0);
        }
    });
    // In the next turn: an opening or an import that sets them runs on without judging the
    // whole text in its own turn.
    for (const auto Change : {&OpenProposal::GrantCallChanged, &OpenProposal::BudgetChanged}) {
        connect(Open, Change, _text_pause, [this] {
            if (_is_shown()) {
                _text_pause->start(0);
            }
        });
    }
}

bool DonorReqsController::_is_shown() const {
    const OpenProposal& Open = _document.Open;
    return !Open.is_open() || (Open.is_opened() && !Open.is_loading());
}

void DonorReqsController::follow_budget_change() {
    if (_is_shown()) {
        refresh_donor_reqs();
    }
}

PageCounts DonorReqsController::_counted_pages() const {
    // A section's pages as the page view counts them, once it has counted them all.
    PageCounts Pages;
    MakerView& View = _document.View;
    if (_page_count > 0 && View.is_page_count_settled() && !View.is_page_recount_due()) {
        Pages.PageOf = [&View](const QTextBlock& Block) { return View.page_of_block(Block); };
        Pages.PageCount = _page_count;
    }
    return Pages;
}

void DonorReqsController::refresh_donor_reqs() {
    if (!_document.is_alive()) {
        return;
    }
    if (!_document.Open.grant_call()) {
        _judging.advance();
        _show_judged({});
        return;
    }
    // The text as it stands, judged already: shown again with the budget's caps as they are.
    if (_judged && _is_judged_current && _is_judged_current()) {
        _show_judged(*_judged);
        return;
    }
    _judging.advance();
    _judging_run.Cancel.cancel();
    RequirementSnapshot Snapshot = take_snapshot();
    _is_judging_current = _judging.current_check();
    _judging_run = run_in_background(
        this, BackgroundOptions{_judging.current_check(), CancelToken()},
        [](const RequirementSnapshot& Taken) { return judge_requirements(Taken); },
        [this](const std::optional<QList<QVariantMap>>& Judged) {
            _is_judging_current = nullptr;
            if (Judged && _document.is_alive() && _document.Open.grant_call()) {
                _judged = *Judged;
                _is_judged_current = _judging.current_check();
                _show_judged(*_judged);
            }
        },
        std::move(Snapshot));
}

bool DonorReqsController::is_judging() const {
    return _is_judging_current && _is_judging_current();
}

std::optional<QList<QVariantMap>> DonorReqsController::standing_judgment() const {
    if (_judged && _is_judged_current && _is_judged_current()) {
        return _judged;
    }
    return std::nullopt;
}

RequirementSnapshot DonorReqsController::take_snapshot() const {
    return take_requirement_snapshot(
        _document.Open.text(), checklist_requirement_rows(_document.Open.grant_call()->Checklist), _counted_pages());
}

void DonorReqsController::_show_judged(const QList<QVariantMap>& Judged) {
    QLabel* Warning = _warning;
    if (!_document.Open.grant_call()) {
        _page->set_requirements({}, false);
        emit TabLabelChanged(DONOR_REQS_TAB_LABEL);
        if (Warning) {
            Warning->setText(QString());
        }
        return;
    }
    const QList<QVariantMap> Compliance = _budget.evaluate_budget_caps(Judged);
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
