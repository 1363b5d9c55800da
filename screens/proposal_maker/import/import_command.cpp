// The Import command: the file asked for, the organisation fixed, the file read on its own
// thread under the busy state and the reading overlay, and a read that failed told in words.
#include <QFileInfo>

#include "platform/locale/locale_service.h"
#include "platform/thread_keeper.h"
#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/import/import_controller.h"
#include "screens/proposal_maker/import_flow/import_progress_overlay.h"
#include "screens/proposal_maker/open_proposal.h"
#include "services/import/intake/import_file_kind.h"
#include "services/import/intake/imported_text.h"
#include "services/import/plan/import_matcher.h"
#include "utils/clock.h"
#include "utils/file_uri.h"
#include "widgets/dialogs.h"

namespace {

const QString IMPORT_DIALOG_TITLE = QStringLiteral("Import Existing Proposal");
const QString IMPORT_FAILED_TITLE = QStringLiteral("Import Proposal");
constexpr int IMPORT_CANCELLED_MS = 8000;

}  // namespace

// ---- The command ------------------------------------------------------------------------

bool ImportController::import_existing_proposal() {
    if (is_reading()) {
        return false;
    }
    OpenProposal& Open = _document.Open;
    // Read before the dialog: the fresh profile stays even when the user cancels.
    Open.set_profile(_document.Services.Profiles.get_or_create(Open.organization_id()));
    if (!_navigation.require_ngo_profile()) {
        return false;
    }
    const QString SourcePath =
        get_open_file_name(_document.Screen, IMPORT_DIALOG_TITLE, FileKind::Import, IMPORT_FILE_DIALOG_FILTER);
    if (SourcePath.isEmpty()) {
        return false;
    }
    const std::optional<qint64> GrantCallId = _navigation.chosen_grant_call_id();
    std::optional<GrantCall> Call;
    if (GrantCallId) {
        Call = _document.Services.GrantCalls.get_by_id(*GrantCallId);
    }

    ImportReadRequest Request;
    Request.FilePath = SourcePath;
    Request.Context = make_import_context(Open.profile(), Call, GrantCallId);
    return _start_import_read(Request);
}

bool ImportController::_start_import_read(const ImportReadRequest& Request) {
    if (is_reading()) {
        return false;
    }
    ImportReadRequest Captured = Request;
    // Everything the landing decides off the GUI thread is fixed now.
    if (!Captured.Today.isValid()) {
        Captured.Today = local_today();
    }
    Captured.IsDayFirst = _is_day_first();
    Captured.DocumentFont = _document.Editor.document()->defaultFont();
    const QString LogoPath = Captured.Context->Profile.LogoPath;
    if (!LogoPath.isEmpty() && QFileInfo::exists(LogoPath)) {
        Captured.LogoUri = file_uri(LogoPath);
    }
    _import_context = Captured.Context;

    _set_import_busy(true, QFileInfo(Captured.FilePath).fileName());
    auto* Worker = new ProposalImportWorker(Captured, this);
    connect(Worker, &ProposalImportWorker::Ready, this, &ImportController::_on_import_ready);
    connect(Worker, &ProposalImportWorker::Failed, this, &ImportController::_on_import_failed);
    connect(Worker, &QThread::finished, Worker, &QObject::deleteLater);
    _import_worker = Worker;
    Worker->start();
    return true;
}

bool ImportController::_is_day_first() const {
    // 4 March: the day comes first when the 4 stands before the 3, or when the month is
    // written as a word.
    const QString Text = _document.Services.Locale->format_configured_date(QDate(2026, 3, 4));
    const qsizetype Day = Text.indexOf(QLatin1Char('4'));
    const qsizetype Month = Text.indexOf(QLatin1Char('3'));
    if (Day < 0 || Month < 0) {
        return true;
    }
    return Day < Month;
}

void ImportController::_on_import_failed(const QString& Message) {
    if (!_document.is_alive()) {
        return;
    }
    _import_worker = nullptr;
    _set_import_busy(false);
    show_warning(_document.Screen, IMPORT_FAILED_TITLE, Message);
}

// ---- Busy state and progress ------------------------------------------------------------

void ImportController::_set_import_busy(bool IsBusy, const QString& FileName) {
    if (IsBusy) {
        _status.show_message(QStringLiteral("Importing ") + FileName + QStringLiteral("\u2026"), 0);
        _import_progress_overlay()->show_reading(FileName);
        // The import commands are off meanwhile; with no proposal open the editor and its
        // overlay are hidden, and the empty state's card offers the same Cancel.
        emit ReadingChanged(true, FileName);
        return;
    }
    emit ReadingChanged(false, QString());
    _status.show_message(QString());
    if (_import_progress && _import_progress->phase() == ImportProgressOverlay::PHASE_READING) {
        _import_progress->finish();
    }
}

ImportProgressOverlay* ImportController::_import_progress_overlay() {
    if (!_import_progress) {
        _import_progress = new ImportProgressOverlay(&_document.Editor);
        connect(_import_progress, &ImportProgressOverlay::CancelRequested, this, &ImportController::cancel_reading);
    }
    return _import_progress;
}

void ImportController::cancel_reading() {
    ProposalImportWorker* Worker = _import_worker;
    if (Worker == nullptr) {
        return;
    }
    const QString FileName = QFileInfo(Worker->request().FilePath).fileName();
    // Whatever the read still gives lands nowhere: its thread is asked to stop and let go
    // of, and nothing of it is kept.
    disconnect(Worker, nullptr, this, nullptr);
    Worker->requestInterruption();
    Worker->setParent(nullptr);
    keep_thread_until_finished(Worker);
    _import_worker = nullptr;
    _import_context = nullptr;
    _set_import_busy(false);
    _status.show_message(
        QStringLiteral("Stopped reading ") + FileName + QStringLiteral(" \u2014 nothing was imported."),
        IMPORT_CANCELLED_MS);
}

void ImportController::_stop_import_progress() {
    if (_import_progress) {
        _import_progress->finish();
    }
}

void ImportController::_on_import_progress(const QStringList& ActiveIds, int Done, int Total) {
    if (!_document.is_alive() || ActiveIds.isEmpty()) {
        return;
    }
    const std::shared_ptr<ImportPlan>& Plan = _document.Open.import_plan();
    QStringList Headings;
    for (const QString& SourceId : ActiveIds) {
        const PlanItem* Item = Plan ? Plan->item(SourceId) : nullptr;
        Headings.append(Item ? Item->Heading : QString());
    }
    const bool IsRechecking = _import_recheck_round > 0;
    _import_progress_overlay()->show_writing_many(ActiveIds, Done, Total, Headings, IsRechecking);
    const QString Count = ActiveIds.size() > 1 ? QString::number(ActiveIds.size()) + QStringLiteral(" sections at once")
                                               : QStringLiteral("a section");
    _status.show_message((IsRechecking ? QStringLiteral("Rewriting") : QStringLiteral("Writing")) +
                             QStringLiteral(" ") + Count + QStringLiteral(" from \"") +
                             _document.Open.profile().NGOName + QStringLiteral("\" \u2014 ") + QString::number(Done) +
                             QStringLiteral(" of ") + QString::number(Total) + QStringLiteral(" done\u2026"),
                         0);
}

// ---- Page furniture ---------------------------------------------------------------------

void ImportController::_apply_imported_page_furniture(Proposal& NewProposal, const ImportedProposal& Imported,
                                                      const QStringList& MaskedNames) {
    const QString Header = proposal_import::_line_without_names(Imported.HeaderText, MaskedNames);
    const QString Footer = proposal_import::_line_without_names(Imported.FooterText, MaskedNames);
    if (!Header.isEmpty()) {
        NewProposal.HeaderText = Header;
    }
    if (!Footer.isEmpty()) {
        NewProposal.FooterText = Footer;
    }
    if (Imported.ShowPageNumbers) {
        NewProposal.ShowPageNumbers = *Imported.ShowPageNumbers;
    }
    // A margin the reader could not tell, or one of zero or less (a negative margin is legal
    // in a Word file and would push the text off the page), keeps the proposal's own.
    const auto Copy = [](double& Target, const std::optional<double>& Value) {
        if (Value && *Value > 0.0) {
            Target = *Value;
        }
    };
    Copy(NewProposal.MarginTopCm, Imported.MarginTopCm);
    Copy(NewProposal.MarginBottomCm, Imported.MarginBottomCm);
    Copy(NewProposal.MarginLeftCm, Imported.MarginLeftCm);
    Copy(NewProposal.MarginRightCm, Imported.MarginRightCm);
}
