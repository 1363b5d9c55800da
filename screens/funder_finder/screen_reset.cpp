// Start fresh: the window's check, the count, the typed confirmation, then the reset.

#include <QMessageBox>
#include <QPushButton>

#include "screens/funder_finder/reset_dialog.h"
#include "screens/funder_finder/screen.h"
#include "widgets/dialogs.h"
#include "widgets/feedback.h"

namespace {

// The preflight's sentence can name Call Intake tabs the user titled: plain text only.
void show_plain_box(QMessageBox::Icon Icon, QWidget* Parent, const QString& Title, const QString& Text) {
    QMessageBox Box(Icon, Title, Text, QMessageBox::Ok, Parent);
    Box.setTextFormat(Qt::PlainText);
    exec_dialog(Box);
}

QList<int> as_ints(const QList<qint64>& Ids) {
    QList<int> Result;
    Result.reserve(Ids.size());
    for (qint64 Id : Ids) {
        Result.append(static_cast<int>(Id));
    }
    return Result;
}

}  // namespace

// Names of the shipped and the saved feed funds, for the reset's plan. A failure gives no names at
// all rather than the part gathered so far.
QStringList FunderFinderScreen::_fund_names() const {
    QStringList Names;
    try {
        for (const FundCall& Fund : _all_funds()) {
            Names.append(Fund.FundName);
        }
    } catch (...) {
        // The count then recognises drafts by their source line alone.
        return {};
    }
    return Names;
}

// Any way of closing the dialog other than accepting it counts as a no.
bool FunderFinderScreen::_ask_to_reset(const ResetPlan& Plan) {
    StartFreshDialog Dialog(Plan, this);
    return exec_dialog(Dialog) == QDialog::Accepted;
}

// Has to be called again after each change to what _is_busy looks at, as the button does not
// follow by itself.
void FunderFinderScreen::_sync_start_fresh_button() {
    _start_fresh_button->setEnabled(!_is_busy());
}

// Returns a result only when the reset ran to its end; a block, an empty plan, a refusal and an
// error all give nothing.
std::optional<ResetResult> FunderFinderScreen::_start_fresh() {
    const QString Title = tr("Start fresh");
    QString Blocking;
    try {
        // With no preflight set, nothing blocks. One that throws does block, through the message
        // set below.
        Blocking = _reset_preflight ? _reset_preflight() : QString();
    } catch (...) {
        Blocking = tr("Couldn't save the open Call Intake tabs, so nothing was deleted.");
    }
    if (!Blocking.isEmpty()) {
        show_plain_box(QMessageBox::Information, this, Title, Blocking);
        return std::nullopt;
    }
    ResetPlan Plan;
    try {
        // Made before the question, and the same Plan goes to _confirm_reset and to run, so the
        // reset works from what the person was shown.
        Plan = _reset->plan(_organization_id, _fund_names());
    } catch (...) {
        show_plain_box(QMessageBox::Warning, this, Title, tr("Couldn't read what to delete. Nothing was deleted."));
        return std::nullopt;
    }
    if (Plan.IsEmpty()) {
        show_toast(this, tr("Nothing to clear. There are no proposals or Funders data yet."), QStringLiteral("info"));
        return std::nullopt;
    }
    if (!_confirm_reset(Plan)) {
        return std::nullopt;
    }
    ResetResult Result;
    try {
        // ResetBackupError is caught first because it means that nothing was deleted, so the list
        // on screen still holds. Any other error may come after some deletions, hence the _refresh
        // in that branch.
        Result = _reset->run(Plan);
    } catch (const ResetBackupError&) {
        show_plain_box(QMessageBox::Warning, this, Title,
                       tr("Couldn't back up the database, so nothing was deleted. Check free disk space and try "
                          "again."));
        return std::nullopt;
    } catch (...) {
        show_plain_box(QMessageBox::Warning, this, Title,
                       tr("Couldn't finish the reset. A backup was saved first; nothing else was changed after the "
                          "error."));
        _refresh();
        return std::nullopt;
    }
    _created_ids.clear();
    _read_note.clear();
    _feed_note.clear();
    // The coming refresh reads the listings again, as Find again does.
    _is_feed_forced = true;
    _has_tried_feed = false;
    // Must come before _refresh: a feed read still marked as loading would keep the new one from
    // starting, and results asked for before the reset could still reach the handlers.
    _invalidate_work();
    emit ResetCompleted(as_ints(Result.DeletedCallIds), as_ints(Result.DeletedProposalIds));
    show_toast(this, tr("Started fresh. A backup of the database was saved first."), QStringLiteral("success"));
    _refresh();
    return Result;
}
