// The import controller makes the import's parts and answers the feature's methods from them:
// the read in import_reader.cpp, the landing in import_landing.cpp, the writing runs in
// import_run.cpp and import_finish.cpp, the review in import_review.cpp.
#include "screens/proposal_maker/import/import_controller.h"

#include <QTextEdit>

#include "screens/proposal_maker/maker_context.h"
#include "screens/proposal_maker/open_proposal.h"
#include "screens/proposal_maker/roles/maker_page_overlay.h"

ImportController::ImportController(MakerContext& Document, MakerPageOverlay& Page, MakerStatus& Status,
                                   MakerSaving& Saving, MakerNavigation& Navigation, MakerDrafting& Drafting,
                                   MakerFirstPages& FirstPages, QObject* Parent)
    : ImportFeature(Parent),
      _document(Document),
      _progress(Page.text_view(), Document.Open),
      _reader(Document, Status, Navigation, _progress),
      _review(Document, Saving),
      _landing(Document, Status, Saving, Navigation, FirstPages, _review),
      _check(Document),
      _run(Document, Page, Status, Saving, Drafting, _reader, _landing, _review, _check, _progress) {
    connect(&_reader, &ImportReader::BusyChanged, this, &ImportFeature::ReadingChanged);
    connect(&_reader, &ImportReader::Ready, &_landing, &ImportLanding::land);
    connect(&_landing, &ImportLanding::DocumentStarted, this, &ImportFeature::ImportDocumentStarted);
    connect(&_review, &ImportReview::PlanChanged, this, &ImportController::save_plan);
    // Asked for from the review's menu: a step of its own.
    connect(&_review, &ImportReview::ContentsRefreshRequested, this, [this] { _landing.refresh_contents(); });
    // The import follows the open proposal's life. Once another record is loaded, or none is
    // open any more, the run writing the one left stops and its unwritten sections wait for the
    // model, here and stored; they are written when their proposal is opened again.
    OpenProposal& Open = Document.Open;
    connect(&Open, &OpenProposal::Loaded, this, &ImportController::leave_open_document);
    connect(&Open, &OpenProposal::Closed, this, &ImportController::leave_open_document);
    // An opening ends with the review markers of its plan, made before anything else hears
    // of it (the screen makes the import before the parts that follow Opened); the sections
    // waiting for the model are then written from the event loop, if the model is ready.
    connect(&Open, &OpenProposal::Opened, this, [this] {
        document_opened();
        if (!_run.waiting_sections().isEmpty()) {
            _run.resume_later();
        }
    });
    // The screen sets the readiness check on the feature; the run asks for it when it is set.
    _run.set_ai_status_check([this] {
        if (_ensure_ai_status_check) {
            _ensure_ai_status_check();
        }
    });
}

bool ImportController::import_existing_proposal() {
    if (_is_reading()) {
        return false;
    }
    return _reader.ask_and_read();
}

void ImportController::cancel_reading() {
    _reader.cancel();
}

bool ImportController::_is_reading() const {
    return is_import_read_pending(_reader, _landing);
}

ImportState ImportController::state() const {
    ImportState State;
    State.IsReading = _is_reading();
    State.IsWriting = _run.is_writing();
    State.IsImportedProposal = is_imported_proposal(_document.Open);
    return State;
}

void ImportController::leave_open_document() {
    _run.retire();
    _progress.stop();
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
        _run.resume_later();
        return false;
    }
    return _run.resume_now();
}

void ImportController::regenerate() {
    _run.regenerate();
}

void ImportController::open_report() {
    _review.open_report();
}

int ImportController::refresh_contents() {
    return _landing.refresh_contents(ImportLanding::ContentsEdit::WITH_LAST_EDIT);
}

void ImportController::save_plan() {
    _landing.save_plan();
}
