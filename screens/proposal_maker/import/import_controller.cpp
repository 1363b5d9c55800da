// The import controller's life and state. Its work lives in files beside this one: the read
// in import_reader.cpp, the landing in import_landing.cpp, the writing runs in
// import_run.cpp, the finish and the review in import_review.cpp.
#include "screens/proposal_maker/import/import_controller.h"

#include <QTimer>

#include "screens/proposal_maker/import_flow/import_generation_controller.h"
#include "screens/proposal_maker/open_proposal.h"

ImportController::ImportController(MakerDocument& Document, MakerStatus& Status, MakerSaving& Saving,
                                   MakerSections& Sections, MakerPages& Pages, MakerNavigation& Navigation,
                                   MakerDrafting& Drafting, MakerFeatures& Features, QObject* Parent)
    : ImportFeature(Parent),
      _document(Document),
      _status(Status),
      _saving(Saving),
      _sections(Sections),
      _pages(Pages),
      _navigation(Navigation),
      _drafting(Drafting),
      _features(Features),
      _progress(Document.Editor),
      _reader(Document, Status, Navigation, _progress),
      _review(Document, Saving),
      _landing(Document, Status, Saving, Sections, Pages, Navigation, Drafting, Features, _review),
      _check(Document) {
    connect(&_reader, &ImportReader::BusyChanged, this, &ImportFeature::ReadingChanged);
    connect(&_reader, &ImportReader::Ready, &_landing, &ImportLanding::land);
    connect(&_landing, &ImportLanding::DocumentStarted, this, &ImportFeature::ImportDocumentStarted);
    connect(&_landing, &ImportLanding::RunReset, this, [this] {
        _import_recheck_round = 0;
        _import_retries = std::make_shared<ImportRetryBudget>();
        _import_meaning.reset();
        _pending_import_visuals.clear();
    });
    connect(&_landing, &ImportLanding::RunRequested, this,
            [this](const std::shared_ptr<ImportPlan>& Plan, const SlotsBySection& Slots,
                   const JobRequirements& Requirements, const JsonValue& OutlineJson, const QStringList& ForeignNames,
                   const QSet<quint64>& SourceHashes) {
                _start_import_generation(Plan, Slots, Requirements, OutlineJson, ForeignNames, SourceHashes);
            });
    connect(&_check, &ImportCheck::Checked, this,
            [this](const std::optional<DocumentCheck>& Check, const QString& Error) {
                _on_import_output_checked(Check, Error);
                _resume_import_after_check();
            });
    connect(&_check, &ImportCheck::Overdue, this, &ImportController::_on_import_check_overdue);
    connect(&_review, &ImportReview::PlanChanged, this, &ImportController::save_plan);
    connect(&_review, &ImportReview::MatchChangeRequested, this, &ImportController::_change_import_match);
    connect(&_review, &ImportReview::RegenerateRequested, this, &ImportController::_regenerate_import_section);
    connect(&_review, &ImportReview::ContentsRefreshRequested, this, &ImportController::refresh_contents);
    connect(&_review, &ImportReview::RereadRequested, this, &ImportController::_reread_import_as);
    _import_wait_poll_timer = new QTimer(this);
    _import_wait_poll_timer->setObjectName(QStringLiteral("import_wait_poll_timer"));
    _import_wait_poll_timer->setInterval(IMPORT_WAIT_POLL_MS);
    connect(_import_wait_poll_timer, &QTimer::timeout, this, &ImportController::_on_import_wait_poll);
}

bool ImportController::import_existing_proposal() {
    if (is_reading()) {
        return false;
    }
    return _reader.ask_and_read();
}

bool ImportController::_start_import_read(const ImportReadRequest& Request) {
    if (is_reading()) {
        return false;
    }
    return _reader.start_read(Request);
}

void ImportController::cancel_reading() {
    _reader.cancel();
}

ImportProgressOverlay* ImportController::_import_progress_overlay() {
    return &_progress.overlay();
}

void ImportController::_stop_import_progress() {
    _progress.stop();
}

bool ImportController::is_importing() const {
    return is_reading() || _is_import_writing();
}

bool ImportController::is_reading() const {
    // Until its result is handled: a read whose thread has just ended may still have its
    // result on the way, and a second read started then would land on the first one's values.
    return _reader.has_read() || _landing.is_unfinished();
}

bool ImportController::_is_import_writing() const {
    return _import_generation && _import_generation->is_running();
}

bool ImportController::_is_imported_proposal() const {
    return is_imported_proposal(_document.Open);
}

ImportState ImportController::state() const {
    ImportState State;
    State.IsReading = is_reading();
    State.IsWriting = _is_import_writing();
    State.IsImportedProposal = _is_imported_proposal();
    State.WaitingSections = _waiting_import_sections();
    return State;
}

void ImportController::leave_open_document() {
    _retire_import_generation();
    _stop_import_progress();
}

void ImportController::document_opened() {
    if (_document.Open.import_plan()) {
        _review.ensure_markers();
    } else {
        _review.clear_markers();
    }
}

bool ImportController::resume_waiting_sections(ImportResume When) {
    if (When == ImportResume::LATER) {
        _schedule_import_resume();
        return false;
    }
    return _resume_import_if_model_ready(true);
}

void ImportController::regenerate() {
    const std::shared_ptr<ImportPlan>& Plan = _document.Open.import_plan();
    const bool HasOutline = Plan != nullptr && [&Plan] {
        for (const auto& [Key, Value] : Plan->Extra) {
            if (Key == QLatin1String("outline")) {
                return Value.is_truthy();
            }
        }
        return false;
    }();
    if (HasOutline) {
        _regenerate_all_import_sections();
    } else {
        _regenerate_imported_proposal();
    }
}

void ImportController::open_report() {
    _review.open_report();
}

int ImportController::refresh_contents() {
    return _landing.refresh_contents();
}

void ImportController::save_plan() {
    _landing.save_plan();
}
