// The Import command: the file asked for, the organisation fixed, the file read on its own
// thread under the busy state and the reading overlay, and a read that failed told in words.
#include "screens/proposal_maker/import/import_reader.h"

#include <QFileInfo>

#include "platform/locale/locale_service.h"
#include "platform/thread_keeper.h"
#include "screens/proposal_maker/import/display/import_progress_overlay.h"
#include "screens/proposal_maker/import/import_progress.h"
#include "screens/proposal_maker/lifecycle/printed_typography.h"
#include "screens/proposal_maker/maker_context.h"
#include "screens/proposal_maker/maker_services.h"
#include "screens/proposal_maker/open_proposal.h"
#include "screens/proposal_maker/roles/maker_navigation.h"
#include "screens/proposal_maker/roles/maker_status.h"
#include "services/import/base/import_file_kind.h"
#include "services/import/intake/reading_process.h"
#include "utils/clock.h"
#include "utils/file_uri.h"
#include "widgets/dialogs.h"

namespace {

const QString IMPORT_DIALOG_TITLE = QStringLiteral("Import Existing Proposal");
const QString IMPORT_FAILED_TITLE = QStringLiteral("Import Proposal");
constexpr int IMPORT_CANCELLED_MS = 8000;

}  // namespace

ImportReader::ImportReader(MakerContext& Document, MakerStatus& Status, MakerNavigation& Navigation,
                           ImportProgress& Progress)
    : _document(Document), _status(Status), _navigation(Navigation), _progress(Progress) {
    connect(&_progress, &ImportProgress::CancelRequested, this, &ImportReader::cancel);
}

ImportReader::~ImportReader() {
    // A read still running must not be destroyed with its parent: the keeper deletes it when
    // it ends, and its result reaches nobody.
    if (_worker && _worker->isRunning()) {
        ProposalImportWorker* Worker = _worker;
        Worker->disconnect(this);
        Worker->setParent(nullptr);
        keep_thread_until_finished(Worker);
    }
}

// ---- The command ------------------------------------------------------------------------

bool ImportReader::ask_and_read() {
    if (has_read()) {
        return false;
    }
    OpenProposal& Open = _document.Open;
    // Read before the dialog: the fresh profile stays even when the user cancels.
    Open.set_profile(_document.Services.Profiles.get_or_create(Open.organization_id()));
    if (!_document.Checks.require_ngo_profile()) {
        return false;
    }
    // The reader's process starts while the writer chooses, so the reading finds it waiting.
    start_reader_ahead();
    const QString SourcePath =
        get_open_file_name(_document.Screen, IMPORT_DIALOG_TITLE, FileKind::Import, IMPORT_FILE_DIALOG_FILTER);
    if (SourcePath.isEmpty()) {
        return false;
    }
    // With a proposal open the picker shows that proposal's own call: the import is a
    // proposal of its own and takes a call only as one chosen for new proposals.
    const std::optional<qint64> GrantCallId = Open.is_open() ? std::nullopt : _navigation.chosen_grant_call_id();
    std::optional<GrantCall> Call;
    if (GrantCallId) {
        Call = _document.Services.GrantCalls.get_by_id(*GrantCallId);
    }

    ImportReadRequest Request;
    Request.FilePath = SourcePath;
    Request.Context = make_import_context(Open.profile(), Call, GrantCallId);
    return start_read(Request);
}

bool ImportReader::start_read(const ImportReadRequest& Request) {
    if (has_read()) {
        return false;
    }
    ImportReadRequest Captured = Request;
    // Everything the landing decides off the GUI thread is fixed now.
    if (!Captured.Today.isValid()) {
        Captured.Today = local_today();
    }
    Captured.IsDayFirst = _is_day_first();
    // The document is built in the page view's font of the proposal it lands in, the one the
    // editor takes it in with: the editor's own is set to it before, never the long document's
    // after.
    Proposal Themed;
    Themed.ThemeName = Captured.ThemeName;
    Captured.DocumentFont = page_view_font(Themed);
    const QString LogoPath = Captured.Context->Profile.LogoPath;
    if (!LogoPath.isEmpty() && QFileInfo::exists(LogoPath)) {
        Captured.LogoUri = file_uri(LogoPath);
    }
    _context = Captured.Context;

    show_busy(true, QFileInfo(Captured.FilePath).fileName());
    auto* Worker = new ProposalImportWorker(Captured, this);
    connect(Worker, &ProposalImportWorker::Ready, this, &ImportReader::_on_ready);
    connect(Worker, &ProposalImportWorker::Failed, this, &ImportReader::_on_failed);
    connect(Worker, &QThread::finished, Worker, &QObject::deleteLater);
    _worker = Worker;
    Worker->start();
    return true;
}

bool ImportReader::_is_day_first() const {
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

void ImportReader::_on_ready(const std::shared_ptr<ImportReadResult>& Result) {
    if (!_document.is_alive()) {
        return;
    }
    _worker = nullptr;
    show_busy(false);
    if (!_context) {
        return;
    }
    emit Ready(Result, std::exchange(_context, nullptr));
}

void ImportReader::_on_failed(const QString& Message) {
    if (!_document.is_alive()) {
        return;
    }
    _worker = nullptr;
    show_busy(false);
    show_warning(_document.Screen, IMPORT_FAILED_TITLE, Message);
}

// ---- Busy state ---------------------------------------------------------------------------

void ImportReader::show_busy(bool IsBusy, const QString& FileName) {
    if (IsBusy) {
        _status.show_message(QStringLiteral("Importing ") + FileName + QStringLiteral("\u2026"), 0);
        _progress.overlay().show_reading(FileName);
        // The import commands are off meanwhile; with no proposal open the editor and its
        // overlay are hidden, and the empty state's card offers the same Cancel.
        emit BusyChanged(true, FileName);
        return;
    }
    emit BusyChanged(false, QString());
    _status.show_message(QString());
    ImportProgressOverlay* Overlay = _progress.current();
    if (Overlay && Overlay->phase() == ImportProgressOverlay::PHASE_READING) {
        Overlay->finish();
    }
}

void ImportReader::cancel() {
    ProposalImportWorker* Worker = _worker;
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
    _worker = nullptr;
    _context = nullptr;
    show_busy(false);
    _status.show_message(
        QStringLiteral("Stopped reading ") + FileName + QStringLiteral(" \u2014 nothing was imported."),
        IMPORT_CANCELLED_MS);
}
