#include "screens/proposal_maker/import/import_check.h"

#include <QTimer>

#include "screens/proposal_maker/maker_context.h"
#include "screens/proposal_maker/open_proposal.h"
#include "services/quality/import_output_check.h"

namespace {

// What the check returns to the GUI thread: the result, or what went wrong.
struct CheckOutcome {
    std::optional<DocumentCheck> Check;
    QString Error;
};

}  // namespace

ImportCheck::ImportCheck(MakerContext& Document) : _document(Document) {}

void ImportCheck::start_watchdog() {
    if (!_watchdog) {
        _watchdog = new QTimer(this);
        _watchdog->setSingleShot(true);
        connect(_watchdog, &QTimer::timeout, this, &ImportCheck::Overdue);
    }
    _watchdog->start(static_cast<int>(CHECK_TIME_LIMIT_S * 1000));
}

void ImportCheck::stop_watchdog() {
    if (_watchdog) {
        _watchdog->stop();
    }
}

void ImportCheck::start(ImportCheckInput Input) {
    // An earlier check's result is dropped from now on; this one's is too once the watchdog
    // gives it up or another check or rewrite begins.
    _runs.advance();
    _is_running = true;
    _checked_document = _document.Open.current_check();
    Checker Check = _checker ? _checker : Checker(run_import_check);
    auto Run = [Check](const ImportCheckInput& Values) {
        CheckOutcome Outcome;
        try {
            Outcome.Check = Check(Values);
        } catch (const std::exception& Error) {
            Outcome.Error = QString::fromUtf8(Error.what());
        } catch (...) {
            Outcome.Error = QStringLiteral("unknown error");
        }
        return Outcome;
    };
    // The check is the run's parent: once it is gone nothing is delivered.
    _run = run_in_background(
        this, BackgroundOptions{_runs.current_check(), {}}, std::move(Run),
        [this, IsSameDocument = _checked_document](const std::optional<CheckOutcome>& Outcome) {
            _is_running = false;
            if (!_document.is_alive() || !IsSameDocument()) {
                return;
            }
            emit Checked(Outcome ? Outcome->Check : std::nullopt,
                         Outcome ? Outcome->Error : QStringLiteral("unknown error"));
        },
        std::move(Input));
}

void ImportCheck::drop() {
    _runs.advance();
    _is_running = false;
}

bool ImportCheck::is_running_for_shown_document() const {
    return _is_running && _checked_document && _checked_document();
}
