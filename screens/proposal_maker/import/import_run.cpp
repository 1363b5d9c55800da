// The writing runs of an imported proposal: the sections the model writes, several at once
// on worker threads, each stored as soon as it lands and followed by its visuals; without a
// ready model the sections wait, and are written without a click once the model is ready.
#include <QScopeGuard>
#include <QTextEdit>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <limits>
#include <utility>

#include "platform/ai/ai_model_manager.h"
#include "platform/crash_logger.h"
#include "screens/proposal_maker/import/display/import_progress_overlay.h"
#include "screens/proposal_maker/import/display/review_markers.h"
#include "screens/proposal_maker/import/import_landing.h"
#include "screens/proposal_maker/import/import_progress.h"
#include "screens/proposal_maker/import/import_reader.h"
#include "screens/proposal_maker/import/import_review.h"
#include "screens/proposal_maker/import/import_run.h"
#include "screens/proposal_maker/import/writing/import_generation_controller.h"
#include "screens/proposal_maker/import/writing/section_visuals.h"
#include "screens/proposal_maker/maker_constants.h"
#include "screens/proposal_maker/maker_context.h"
#include "screens/proposal_maker/maker_services.h"
#include "screens/proposal_maker/open_proposal.h"
#include "screens/proposal_maker/roles/maker_drafting.h"
#include "screens/proposal_maker/roles/maker_page_overlay.h"
#include "screens/proposal_maker/roles/maker_saving.h"
#include "screens/proposal_maker/roles/maker_status.h"
#include "services/document/print_layout.h"
#include "services/document/program_edit.h"
#include "services/import/plan/import_plan_extras.h"
#include "services/quality/import_output_check.h"
#include "widgets/feedback.h"

namespace {

const QString DOWNLOADING_MESSAGE =
    QStringLiteral("The AI model is downloading \u2014 the sections will be written as soon as it is ready.");
const QString STARTING_MESSAGE = QStringLiteral("Starting the AI model to write the sections\u2026");
const QString STILL_WAITING_MESSAGE = QStringLiteral(
    "The sections are waiting for the AI model \u2014 set it up in Settings \u2192 AI. They will be "
    "written automatically once it is ready.");
const QString AI_OFF_MESSAGE = QStringLiteral(
    "AI drafting is off: the sections not yet written stay empty \u2014 write them yourself, or turn it on in "
    "Settings \u2192 AI to have them written.");
constexpr int AI_OFF_MESSAGE_MS = 20000;
constexpr int DOWNLOADING_MESSAGE_MS = 12000;
constexpr int STILL_WAITING_MESSAGE_MS = 15000;
constexpr int KEPT_AS_TYPED_MESSAGE_MS = 12000;
constexpr int STOPPED_MIDWAY_TOAST_MS = 12000;

}  // namespace

int import_store_delay_ms(qint64 SinceLastMs, qint64 LastPassMs) {
    const qint64 Gap =
        std::max<qint64>(IMPORT_STORE_INTERVAL_MS, IMPORT_STORE_COST_FACTOR * std::max<qint64>(0, LastPassMs));
    return static_cast<int>(std::clamp<qint64>(Gap - SinceLastMs, 0, Gap));
}

bool is_import_read_pending(const ImportReader& Reader, const ImportLanding& Landing) {
    return Reader.has_read() || Landing.is_unfinished();
}

ImportRun::ImportRun(MakerContext& Document, MakerPageOverlay& Page, MakerStatus& Status, MakerSaving& Saving,
                     MakerDrafting& Drafting, ImportReader& Reader, ImportLanding& Landing, ImportReview& Review,
                     ImportCheck& Check, ImportProgress& Progress)
    : _document(Document),
      _page(Page),
      _status(Status),
      _saving(Saving),
      _drafting(Drafting),
      _reader(Reader),
      _landing(Landing),
      _review(Review),
      _check(Check),
      _progress(Progress) {
    connect(&_landing, &ImportLanding::RunReset, this, &ImportRun::_reset);
    // A plan text the record takes is newer than one a store pass is making. The pass holds
    // no copy of the record's text to compare: a long import's would outlive the record's.
    connect(&_document.Open, &OpenProposal::RecordChanged, this, [this](ProposalFields Fields) {
        if (Fields.testFlag(ProposalField::ImportPlanText)) {
            _plan_texts.advance();
        }
    });
    connect(&_document.Open, &OpenProposal::Saved, this, [this] {
        if (_since_import_save.isValid()) {
            // A save that waited for another write counts no longer than IMPORT_SAVE_COUNTED_MS.
            _import_save_ms = std::min<qint64>(_since_import_save.elapsed(), IMPORT_SAVE_COUNTED_MS);
            _since_import_save.invalidate();
        }
    });
    connect(&_landing, &ImportLanding::RunRequested, this,
            [this](const std::shared_ptr<ImportPlan>& Plan, const SlotsBySection& Slots,
                   const JobRequirements& Requirements, const std::shared_ptr<const OutlineNodes>& Nodes,
                   const QStringList& ForeignNames, const QSet<quint64>& SourceHashes) {
                _start_import_generation(Plan, Slots, Requirements, Nodes, ForeignNames, SourceHashes);
            });
    connect(&_check, &ImportCheck::Checked, this,
            [this](const std::optional<DocumentCheck>& Result, const QString& Error) {
                _on_import_output_checked(Result, Error);
                _resume_import_after_check();
            });
    connect(&_check, &ImportCheck::Overdue, this, &ImportRun::_on_import_check_overdue);
    connect(&_review, &ImportReview::MatchChangeRequested, this, &ImportRun::_change_import_match);
    connect(&_review, &ImportReview::RegenerateRequested, this, &ImportRun::_regenerate_import_section);
    connect(&_review, &ImportReview::RereadRequested, this, &ImportRun::_reread_import_as);
    _import_wait_poll_timer = new QTimer(this);
    _import_wait_poll_timer->setObjectName(QStringLiteral("import_wait_poll_timer"));
    _import_wait_poll_timer->setInterval(IMPORT_WAIT_POLL_MS);
    connect(_import_wait_poll_timer, &QTimer::timeout, this, &ImportRun::_on_import_wait_poll);
    _was_ai_on = _is_ai_on();
    connect(&_document.Services.Config, &LiveConfig::Changed, this, &ImportRun::_follow_ai_switch);
}

ImportRun::~ImportRun() {
    // The screen goes: what its run still asks of the model ends now, not at the replies' end.
    if (_stop_run_model) {
        _stop_run_model();
    }
}

void ImportRun::_reset() {
    _import_nodes.reset();
    _import_nodes_plan.reset();
    _import_nodes_packed.clear();
    _import_recheck_round = 0;
    _import_retries = std::make_shared<ImportRetryBudget>();
    _import_meaning.reset();
    _pending_import_visuals.clear();
    _since_import_save.invalidate();
    _import_save_ms = 0;
}

bool ImportRun::_is_import_writing() const {
    // Sections being reset for a rewrite count as written: their run follows the reset.
    return (_import_generation && _import_generation->is_running()) || _pending_reset.has_value();
}

void ImportRun::_stop_import_progress() {
    _progress.stop();
}

ImportProgressOverlay* ImportRun::_import_progress_overlay() {
    return &_progress.overlay();
}

void ImportRun::regenerate() {
    const std::shared_ptr<ImportPlan>& Plan = _document.Open.import_plan();
    if (Plan != nullptr && Plan->has_outline()) {
        _regenerate_all_import_sections();
    } else {
        _regenerate_imported_proposal();
    }
}

// ---- Starting a run -----------------------------------------------------------------------

void ImportRun::_start_import_generation(const std::shared_ptr<ImportPlan>& Plan, const SlotsBySection& Slots,
                                         const JobRequirements& Requirements,
                                         const std::shared_ptr<const OutlineNodes>& Nodes,
                                         const QStringList& ForeignNames, const QSet<quint64>& SourceHashes,
                                         const std::optional<QSet<QString>>& OnlyIds,
                                         const std::optional<QHash<QString, QStringList>>& Feedback) {
    if (_import_generation && _import_generation->is_running()) {
        return;
    }
    const std::shared_ptr<ImportSectionWriter> Writer =
        _import_writer(ForeignNames, SourceHashes.isEmpty() ? _landing.source_hashes() : SourceHashes);
    Writer->Feedback = Feedback.value_or(QHash<QString, QStringList>());
    if (!_import_retries) {
        _import_retries = std::make_shared<ImportRetryBudget>();
    }
    // The same budget, not a copy: retries spent in this run count in the next.
    Writer->RetryBudget = _import_retries;
    // Without a model the jobs only name the sections that wait: they are made without the
    // source outline, which a long document's would unpack for nothing.
    if (Nodes) {
        // The landing's nodes serve the rounds that follow.
        _import_nodes = Nodes;
        _import_nodes_plan = Plan;
        _import_nodes_packed = Plan->PackedOutline;
    }
    QList<SectionJob> Jobs = _import_jobs(*Plan, Slots, Requirements,
                                          !Writer->CompleteCall ? std::make_shared<const OutlineNodes>()
                                          : Nodes               ? Nodes
                                                                : _import_outline_nodes(Plan),
                                          Writer, OnlyIds);
    if (Jobs.isEmpty()) {
        _finish_import_generation();
        return;
    }

    if (!Writer->CompleteCall) {
        _stop_import_progress();
        QStringList Ids;
        for (const SectionJob& Job : std::as_const(Jobs)) {
            Ids.append(Job.Item.SourceId);
        }
        // The jobs hold the sections' source outlines: they go before the plan is stored.
        Jobs.clear();
        mark_sections_waiting(*Plan, Ids, !_is_ai_on());
        // A long import's plan text takes a while to make: it is made and stored on the worker.
        _landing.save_plan_in_background();
        _review.repaint_markers();
        if (!_is_ai_on()) {
            // The model is not touched: nothing is started, checked or polled.
            _status.show_message(AI_OFF_MESSAGE, AI_OFF_MESSAGE_MS);
            return;
        }
        if (_document.Services.AiRuntime->state() == AiModelState::DOWNLOADING) {
            // The model manager says when the download is done; the sections follow then.
            _status.show_message(DOWNLOADING_MESSAGE, DOWNLOADING_MESSAGE_MS);
            return;
        }
        _import_progress_overlay()->show_waiting();
        _status.show_message(STARTING_MESSAGE, 0);
        _ask_model_readiness();
        return;
    }

    _retire_import_generation(WaitingStore::ON_WORKER);
    auto* Controller = new ImportGenerationController(
        &_document.Open, Plan, Jobs, [this] { _on_import_section_written(); }, this, _import_parallelism());
    _import_generation = Controller;
    _import_run_plan = Plan;
    _stop_run_model = Writer->StopModel;
    _import_run_proposal_id = _document.Open.id();
    _import_run_unwritten.clear();
    _import_run_failed = 0;
    _midway_headings.clear();
    for (const SectionJob& Job : std::as_const(Jobs)) {
        _import_run_unwritten.append(Job.Item.SourceId);
    }
    connect(Controller, &ImportGenerationController::SectionStarted, this, &ImportRun::_on_import_section_started);
    connect(Controller, &ImportGenerationController::SectionDone, this, [this](const QString& SourceId) {
        _import_run_unwritten.removeAll(SourceId);
        // A section the model did not write is not counted done.
        const PlanItem* Item = _import_run_plan ? _import_run_plan->item(SourceId) : nullptr;
        if (Item != nullptr && Item->Marker == MARKER_EMPTY) {
            ++_import_run_failed;
        }
    });
    connect(Controller, &ImportGenerationController::SectionDone, this, &ImportRun::_end_round_on_memory_refusal,
            Qt::QueuedConnection);
    connect(Controller, &ImportGenerationController::SectionDone, this, &ImportRun::_queue_import_section_visuals);
    connect(Controller, &ImportGenerationController::SectionDone, this, &ImportRun::_tell_stopped_midway);
    connect(Controller, &ImportGenerationController::ProgressChanged, this, &ImportRun::_on_import_progress);
    connect(Controller, &ImportGenerationController::QueueFinished, this, [this] {
        if (_import_store_timer->isActive() || _is_plan_text_on_its_way) {
            // The page in slices, as while the run wrote; the plan's text now, so that what is
            // stored once the run ends says which sections were written.
            _import_store_timer->stop();
            _store_written_sections(true);
        }
    });
    connect(Controller, &ImportGenerationController::QueueFinished, this, &ImportRun::_schedule_import_finish);
    connect(Controller, &ImportGenerationController::SectionKeptAside, this,
            [this](const QString& /*SourceId*/, const QString& Heading, const QString& Text) {
                if (!_document.is_alive()) {
                    return;
                }
                if (!Text.isEmpty()) {
                    _drafting.keep_draft_aside(Heading, Text, false);
                }
                if (!_import_kept_as_typed.contains(Heading)) {
                    _import_kept_as_typed.append(Heading);
                }
                _status.show_message(kept_as_typed_message({Heading}), KEPT_AS_TYPED_MESSAGE_MS);
            });
    Controller->start();
}

std::shared_ptr<ImportSectionWriter> ImportRun::_import_writer(const QStringList& ForeignNames,
                                                               const QSet<quint64>& SourceHashes) {
    _document.Checks.reread_ai_context();
    const OpenProposal& Open = _document.Open;
    // Copies: the writing threads never see what a later refresh of the screen replaces.
    ImportWriterContext Context;
    Context.IsModelReady = _is_ai_on() && _document.Services.AiRuntime->state() == AiModelState::READY;
    Context.Profile = Open.profile();
    Context.Call = Open.grant_call();
    Context.Record = Open.record();
    Context.ForeignNames = ForeignNames;
    Context.SourceHashes = SourceHashes;
    return build_import_writer(Context, _import_meaning, _import_provider_maker);
}

QList<SectionJob> ImportRun::_import_jobs(const ImportPlan& Plan, const SlotsBySection& Slots,
                                          const JobRequirements& Requirements,
                                          const std::shared_ptr<const OutlineNodes>& Nodes,
                                          const std::shared_ptr<ImportSectionWriter>& Writer,
                                          const std::optional<QSet<QString>>& OnlyIds) {
    const AIWritingPreferences& Preferences = _document.Open.profile().AIPreferences;
    if (Nodes) {
        return build_import_jobs(Plan, Slots, Requirements, *Nodes, Writer, OnlyIds, Preferences);
    }
    // The plan's packed outline is read a node at a time, never as a tree.
    return build_import_jobs(Plan, Slots, Requirements, plan_outline_nodes(Plan), Writer, OnlyIds, Preferences);
}

std::shared_ptr<const OutlineNodes> ImportRun::_import_outline_nodes(const std::shared_ptr<ImportPlan>& Plan) {
    const bool IsKept = _import_nodes && _import_nodes_plan.lock() == Plan &&
                        _import_nodes_packed.constData() == Plan->PackedOutline.constData() &&
                        _import_nodes_packed.size() == Plan->PackedOutline.size();
    if (!IsKept) {
        _import_nodes = std::make_shared<const OutlineNodes>(plan_outline_nodes(*Plan));
        _import_nodes_plan = Plan;
        _import_nodes_packed = Plan->PackedOutline;
        ++_import_outline_reads;
    }
    return _import_nodes;
}

int ImportRun::_import_parallelism() const {
    AiModelManager* Manager = _document.Services.AiRuntime;
    return import_parallelism([Manager] { return Manager->parallel_slots(); });
}

bool ImportRun::_can_rewrite_automatically() const {
    return _document.Services.AiRuntime->state() == AiModelState::READY;
}

void ImportRun::_on_import_section_started(const QString& /*SourceId*/, int /*Position*/, int /*Total*/) {
    // The overlay and the status line follow the progress signal instead.
}

void ImportRun::_on_import_progress(const QStringList& ActiveIds, int Done, int Total) {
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
    const int Written = std::max(0, Done - _import_run_failed);
    _import_progress_overlay()->show_writing_many(ActiveIds, Written, Total, Headings, IsRechecking);
    const WritingLine Line = import_writing_line(Headings, Written, Total, IsRechecking);
    _status.show_message(Line.Text, 0, Line.ToolTip);
}

// ---- Ending and letting go of runs --------------------------------------------------------

void ImportRun::_schedule_import_finish() {
    if (_document.is_alive()) {
        _import_finish_timer->start(0);
    }
}

bool ImportRun::_retire_import_generation(WaitingStore Store) {
    const QPointer<ImportGenerationController> Controller = std::exchange(_import_generation, nullptr);
    if (const std::function<void()> Stop = std::exchange(_stop_run_model, nullptr)) {
        // What the run still asks would be dropped: its requests out end now, not at their
        // reply's end, and no section of it asks again.
        Stop();
    }
    const bool IsMarked = _keep_unwritten_sections_waiting(Store);
    if (!Controller) {
        return IsMarked;
    }
    Controller->cancel();
    if (!Controller->has_running_workers()) {
        Controller->deleteLater();
        return IsMarked;
    }
    // A controller is never deleted while one of its threads runs. It says when its last thread
    // has ended, also for a thread that finished before this point but is not yet counted out.
    _retired_import_generations.append(Controller);
    connect(Controller, &ImportGenerationController::ThreadsEnded, this,
            &ImportRun::_release_retired_import_generations);
    return IsMarked;
}

void ImportRun::_release_retired_import_generations() {
    QList<QPointer<ImportGenerationController>> Kept;
    for (const QPointer<ImportGenerationController>& Controller : std::as_const(_retired_import_generations)) {
        if (!Controller) {
            continue;
        }
        if (Controller->has_running_workers()) {
            Kept.append(Controller);
        } else {
            Controller->deleteLater();
        }
    }
    _retired_import_generations = Kept;
}

bool ImportRun::_keep_unwritten_sections_waiting(WaitingStore Store) {
    const QStringList Unwritten = std::exchange(_import_run_unwritten, QStringList());
    const std::shared_ptr<ImportPlan> RunPlan = std::exchange(_import_run_plan, nullptr);
    const std::optional<qint64> RunProposalId = std::exchange(_import_run_proposal_id, std::nullopt);
    if (Unwritten.isEmpty() || !RunPlan) {
        return false;
    }
    const bool IsAiOff = !_is_ai_on();
    mark_sections_waiting(*RunPlan, Unwritten, IsAiOff);
    OpenProposal& Open = _document.Open;
    const bool IsOpenPlan = Open.import_plan() && RunProposalId && Open.id() == RunProposalId;
    try {
        if (IsOpenPlan) {
            if (Open.import_plan() != RunPlan) {
                mark_sections_waiting(*Open.import_plan(), Unwritten, IsAiOff);
            }
            if (Store == WaitingStore::AT_ONCE) {
                // At once: the proposal is being left (another opened, or the program quits),
                // and what reads it next must find the sections waiting.
                _landing.save_plan();
            } else if (Store == WaitingStore::ON_WORKER) {
                // A long import's plan text takes a while to make and store: the writer goes on
                // meanwhile, and a later save of the plan or the page lands after it.
                _landing.save_plan_in_background();
            }
            _review.repaint_markers();
        } else if (RunProposalId) {
            // Its proposal is left: the plan is stored on the save's worker, from a copy the
            // page no longer changes, and what reads that proposal next waits for it.
            auto Plan = std::make_shared<const ImportPlan>(*RunPlan);
            _saving.store_left_import_plan(*RunProposalId, [Plan] { return Plan->to_json_utf8(); });
        }
    } catch (const std::exception& Error) {
        // Opening another proposal or quitting goes on; the stored sections keep their old markers.
        log_exception(QStringLiteral("import interrupted run"), Error);
    }
    return IsOpenPlan;
}

// ---- Waiting for the model ----------------------------------------------------------------

void ImportRun::_try_memory_refusal_again() {
    _import_memory_refusals = 0;
    _is_memory_retry_due = false;
    _import_memory_retry_timer->stop();
    if (!_resume_import_if_model_ready(false)) {
        _ask_model_readiness();
    }
}

bool ImportRun::_is_ai_on() const {
    return _document.Services.is_ai_on();
}

void ImportRun::_end_round_on_memory_refusal(const QString& SourceId) {
    const std::shared_ptr<ImportPlan> Plan = _import_run_plan;
    const PlanItem* Refused = Plan ? Plan->item(SourceId) : nullptr;
    if (!_document.is_alive() || !_is_import_writing() || Refused == nullptr || !is_memory_refusal(*Plan, {SourceId})) {
        return;
    }
    // The machine has no room for the model now: the sections not asked yet wait for the same
    // back-off, each model load being what the refusal was about.
    const QString Reason = Refused->Reason;
    const QStringList Unwritten = _import_run_unwritten;
    _retire_import_generation(WaitingStore::BY_CALLER);
    for (const QString& Id : Unwritten) {
        if (PlanItem* Item = Plan->item(Id)) {
            Item->Reason = Reason;
        }
        if (PlanItem* Item = _document.Open.import_plan() ? _document.Open.import_plan()->item(Id) : nullptr) {
            Item->Reason = Reason;
        }
    }
    _landing.save_plan_in_background();
    _schedule_import_finish();
}

void ImportRun::_tell_stopped_midway(const QString& SourceId) {
    const PlanItem* Item = _import_run_plan ? _import_run_plan->item(SourceId) : nullptr;
    if (!_document.is_alive() || Item == nullptr || Item->Marker != MARKER_EMPTY ||
        !tells_stopped_midway(Item->Reason)) {
        return;
    }
    // A round that backs off was told when the backing off began.
    if (_import_memory_refusals > 0 && _import_memory_proposal_id == _document.Open.id()) {
        return;
    }
    // One toast for the run, naming every section the model stopped on so far.
    if (!_midway_headings.contains(Item->Heading)) {
        _midway_headings.append(Item->Heading);
    }
    if (_midway_toast) {
        _midway_toast->dismiss();
    }
    _midway_toast = show_toast(_document.Screen, stopped_midway_message(_midway_headings), QStringLiteral("warning"),
                               QString(), {}, STOPPED_MIDWAY_TOAST_MS);
}

void ImportRun::_follow_ai_switch() {
    const bool IsAiOn = _is_ai_on();
    if (IsAiOn == std::exchange(_was_ai_on, IsAiOn) || !_document.is_alive()) {
        return;
    }
    if (IsAiOn) {
        // As when the model becomes ready: the sections that wait are written.
        if (!_waiting_import_sections().isEmpty() && !_resume_import_if_model_ready(false)) {
            _ask_model_readiness();
        }
        return;
    }
    _import_wait_poll_timer->stop();
    _import_memory_retry_timer->stop();
    _is_import_resume_deferred = false;
    const bool WasWriting = _is_import_writing();
    // The sections the run had not written yet keep the reason of the switch.
    const bool IsRunMarked = _retire_import_generation(WaitingStore::BY_CALLER);
    const std::shared_ptr<ImportPlan> Plan = _document.Open.import_plan();
    const QStringList Waiting = _waiting_import_sections();
    if (Plan && (mark_sections_waiting(*Plan, Waiting, true) > 0 || IsRunMarked)) {
        _landing.save_plan_in_background();
        _review.repaint_markers();
    }
    if (WasWriting || !Waiting.isEmpty()) {
        _stop_import_progress();
        _status.show_message(AI_OFF_MESSAGE, AI_OFF_MESSAGE_MS);
    }
}

void ImportRun::_ask_model_readiness() {
    if (_is_ai_on() && _ensure_ai_status_check) {
        _ensure_ai_status_check();
    }
}

void ImportRun::_on_import_wait_poll() {
    if (!_document.is_alive() || _waiting_import_sections().isEmpty() || !_is_ai_on()) {
        _import_wait_poll_timer->stop();
        return;
    }
    if (_is_import_writing() || _check.is_running()) {
        return;
    }
    // The check's end resumes the waiting sections when the model answers.
    _ask_model_readiness();
}

QStringList ImportRun::_waiting_import_sections() const {
    const std::shared_ptr<ImportPlan>& Plan = _document.Open.import_plan();
    return Plan ? waiting_import_sections(*Plan) : QStringList();
}

void ImportRun::_resume_import_after_check() {
    if (std::exchange(_is_import_resume_deferred, false)) {
        _schedule_import_resume();
    }
}

void ImportRun::_schedule_import_resume() {
    if (_document.is_alive()) {
        _import_resume_timer->start(0);
    }
}

bool ImportRun::_resume_import_if_model_ready(bool IsAfterCheck) {
    if (_is_resuming_import) {
        return false;
    }
    const QStringList Waiting = _waiting_import_sections();
    if (Waiting.isEmpty() || !_is_ai_on()) {
        return false;
    }
    if (_import_generation && _import_generation->is_running()) {
        return false;
    }
    // A check still under way may send sections to be written again: its end resumes.
    if (_check.is_running()) {
        _is_import_resume_deferred = true;
        return false;
    }
    if (_document.Services.AiRuntime->state() != AiModelState::READY) {
        if (IsAfterCheck) {
            _stop_import_progress();
            _status.show_message(STILL_WAITING_MESSAGE, STILL_WAITING_MESSAGE_MS);
            // Checked again at its pace: the sections follow as soon as the model answers.
            _import_wait_poll_timer->start();
        }
        return false;
    }
    // Sections the machine refused for memory wait for their next try or the writer.
    if (_import_memory_refusals > 0 && _import_memory_proposal_id == _document.Open.id() && !_is_memory_retry_due) {
        return false;
    }
    _is_memory_retry_due = false;
    _import_recheck_round = 0;
    _is_resuming_import = true;
    const auto Reset = qScopeGuard([this] { _is_resuming_import = false; });
    _start_import_generation_from_plan(QSet<QString>(Waiting.cbegin(), Waiting.cend()));
    return true;
}

void ImportRun::_start_import_generation_from_plan(const QSet<QString>& OnlyIds,
                                                   const std::optional<QHash<QString, QStringList>>& Feedback) {
    const std::shared_ptr<ImportPlan> Plan = _document.Open.import_plan();
    _start_import_generation(Plan, slots_from_plan(*Plan),
                             job_requirements(plan_extra(*Plan, QStringLiteral("requirements"))), nullptr,
                             plan_foreign_names(*Plan), _landing.source_hashes(), OnlyIds, Feedback);
}

// ---- After each written section -------------------------------------------------------------

void ImportRun::_on_import_section_written() {
    if (!_document.is_alive() || _import_store_timer->isActive()) {
        return;
    }
    // The first pass of a run comes at once.
    const qint64 SinceLast =
        _since_import_store.isValid() ? _since_import_store.elapsed() : std::numeric_limits<int>::max();
    _import_store_timer->start(import_store_delay_ms(SinceLast, _import_store_pass_ms + _import_save_ms));
}

void ImportRun::_wait_for_write_to_end() {
    QTimer::singleShot(WRITE_LOOK_MS, this, [this] {
        if (!_is_plan_text_on_its_way || !_document.is_alive()) {
            return;
        }
        if (_saving.is_writing()) {
            _wait_for_write_to_end();
            return;
        }
        _on_import_section_written();
    });
}

void ImportRun::_store_written_sections(bool IsPlanTextNow) {
    if (!_document.is_alive() || !_document.Open.is_open()) {
        return;
    }
    _since_import_store.start();
    const auto Measured = qScopeGuard([this] { _import_store_pass_ms = _since_import_store.elapsed(); });
    if (!_since_import_save.isValid()) {
        _since_import_save.start();
    }
    _landing.refresh_contents();
    _plan_texts.advance();
    _is_plan_text_on_its_way = false;
    const std::shared_ptr<ImportPlan> Plan = _document.Open.import_plan();
    if (IsPlanTextNow || !Plan) {
        if (Plan) {
            _document.Open.edit_record([&Plan](Proposal& Record) { Record.ImportPlanJson = Plan->to_json(); });
        }
        _saving.save_in_background();
        _review.repaint_markers();
        return;
    }
    const bool IsTextStored = _document.Open.is_plan_text_stored();
    if (!IsTextStored || _saving.is_writing()) {
        // The record's text (or an older one a write holds) is still on its way to the store:
        // the next waits for that save, so no more than the stored text and one new one are held.
        // So does a write on its way (the page's, or a version's that stores no record): its
        // copies of the texts for the store and a new plan text beside them would be the most a
        // long import ever holds at once.
        _is_plan_text_on_its_way = true;
        if (IsTextStored) {
            _wait_for_write_to_end();
        } else if (!_plan_text_wait) {
            _plan_text_wait = connect(&_document.Open, &OpenProposal::Saved, this, [this] {
                disconnect(std::exchange(_plan_text_wait, {}));
                if (_is_plan_text_on_its_way) {
                    _on_import_section_written();
                }
            });
        }
        _review.repaint_markers();
        return;
    }
    // The plan's text grows with the source's outline: it is written on a worker from a copy
    // of the plan, and the record with it is saved when it is back. A plan text the record
    // took meanwhile (stored with it) is newer: this one is then dropped (_plan_texts).
    _is_plan_text_on_its_way = true;
    run_in_background(
        this, BackgroundOptions{_plan_texts.current_check(), {}}, [](const ImportPlan& Copy) { return Copy.to_json(); },
        [this, Plan](const std::optional<QString>& Text) {
            _is_plan_text_on_its_way = false;
            if (!Text || !_document.is_alive() || !_document.Open.is_open() || _document.Open.import_plan() != Plan) {
                return;
            }
            // The stored text goes with the record's old one: only the new one is held then.
            _document.Open.release_saved_plan_text();
            _document.Open.edit_record([&Text](Proposal& Record) { Record.ImportPlanJson = *Text; });
            // The record changed: a write still on its way (the landing's own, a long page's)
            // is not waited for in this turn; the changed record is saved once it has ended.
            _document.Open.mark_changed();
            _saving.save_if_changed();
        },
        ImportPlan(*Plan));
    _review.repaint_markers();
}

void ImportRun::_queue_import_section_visuals(const QString& SourceId) {
    if (!_pending_import_visuals.contains(SourceId)) {
        _pending_import_visuals.append(SourceId);
    }
    _import_visuals_timer->start(0);
}

QString ImportRun::_import_visuals_name(const PlanItem& Item) const {
    return import_visuals_name(Item);
}

void ImportRun::_insert_pending_import_visuals() {
    const std::shared_ptr<ImportPlan>& Plan = _document.Open.import_plan();
    // A donor's form is answered in the donor's own places, which take no chart of ours.
    if (!_document.is_alive() || !Plan || !_document.Open.record() || is_donor_form(&*_document.Open.record())) {
        _pending_import_visuals.clear();
        return;
    }
    const QStringList Queued = std::exchange(_pending_import_visuals, QStringList());
    QTextDocument& Document = _document.Open.text();
    const ProgramEditScope Placed(Document);
    bool IsInserted = false;
    for (const QString& SourceId : Queued) {
        const PlanItem* Item = Plan->item(SourceId);
        if (Item == nullptr || Item->Marker == MARKER_EMPTY) {
            continue;
        }
        const QString Name = _import_visuals_name(*Item);
        if (Name.isEmpty()) {
            continue;
        }
        try {
            const QString Html =
                _section_extras_maker ? _section_extras_maker(Name) : _drafting.build_generated_section_extras(Name);
            IsInserted = insert_section_visuals(Document, SourceId, Html) || IsInserted;
        } catch (const std::exception& Error) {
            log_exception(QStringLiteral("import section visuals"), Error);
        }
    }
    if (IsInserted) {
        // The visuals move later headings down the pages.
        _landing.refresh_contents();
        _saving.save_now();
        _review.repaint_markers();
    }
}
