#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "screens/proposal_maker/import/import_check.h"
#include "screens/proposal_maker/import/import_jobs.h"
#include "screens/proposal_maker/import/import_worker.h"
#include "services/document/document_anchors.h"
#include "services/import/plan/import_requirement.h"
#include "services/import/writer/import_recheck.h"
#include "utils/json_text.h"

class ImportGenerationController;
class ImportLanding;
class ImportProgress;
class ImportProgressOverlay;
class ImportReader;
class ImportRetryBudget;
class ImportReview;
class MakerContext;
class MakerDrafting;
class MakerPageOverlay;
class MakerSaving;
class MakerStatus;
class MeaningChecker;
class QTextDocument;
class QTimer;
class Toast;

// The least time between two stores of written sections while a run writes.
inline constexpr int IMPORT_STORE_INTERVAL_MS = 1000;
// A store pass of written sections waits at least this many times as long as the last one
// took, so that passes that read a long document whole keep to a share of the GUI thread.
inline constexpr int IMPORT_STORE_COST_FACTOR = 10;
// How long the next store pass waits, SinceLastMs after the last began and LastPassMs after
// it took that long: at least IMPORT_STORE_INTERVAL_MS and IMPORT_STORE_COST_FACTOR times the
// last pass between the two starts, never less than nothing.
int import_store_delay_ms(qint64 SinceLastMs, qint64 LastPassMs);
// The most of a save's time that counts with its store pass (a save that waited for the one
// before it, or never said it ended, puts the next pass off no further).
inline constexpr qint64 IMPORT_SAVE_COUNTED_MS = 3000;
// Slots a reset for a rewrite clears in its first turn of the event loop. Each turn's edit is
// laid out again by Qt from its first change to the document's end, so a long proposal's
// turns take more slots while they stay under IMPORT_RESET_TURN_MS (twice as many after a
// turn of less than half of it, half as many after a longer one, never fewer than these).
inline constexpr int IMPORT_RESET_SLOTS_PER_TURN = 40;
inline constexpr int IMPORT_RESET_TURN_MS = 30;
// The slots of the turn after one that cleared Slots in TurnMs.
qsizetype import_reset_slots_after(qsizetype Slots, qint64 TurnMs);
// How often the model's readiness is checked again while imported sections wait for it.
inline constexpr int IMPORT_WAIT_POLL_MS = 10000;
// How many times sections refused for memory are tried again without the writer asking.
inline constexpr int MEMORY_RETRY_ROUNDS = 3;

// A document is being read: from the start of the read until its result is handled. A read
// whose thread has just ended may still have its result on the way, and a second read started
// then would land on the first one's values.
bool is_import_read_pending(const ImportReader& Reader, const ImportLanding& Landing);

// The writing of an imported proposal's sections with the model: the runs, several sections
// at once on worker threads, each stored as it lands and followed by its visuals; the output
// check that closes each run and its rewrite rounds; writing one section, every section or
// the whole imported proposal again; reading the kept file again as another kind; and the
// wait for the model when sections could not be written yet. GUI thread only; the worker
// threads get plain values and their results are dropped when another proposal is open.
class ImportRun : public QObject {
    Q_OBJECT

public:
    // How often a store pass that waits for a write looks whether it has ended.
    static constexpr int WRITE_LOOK_MS = 50;
    ImportRun(MakerContext& Document, MakerPageOverlay& Page, MakerStatus& Status, MakerSaving& Saving,
              MakerDrafting& Drafting, ImportReader& Reader, ImportLanding& Landing, ImportReview& Review,
              ImportCheck& Check, ImportProgress& Progress);
    ~ImportRun() override;

    // How the model's readiness is checked: starts a check unless one is running.
    void set_ai_status_check(std::function<void()> Check) { _ensure_ai_status_check = std::move(Check); }

    // A run writes the sections of the open import.
    bool is_writing() const { return _is_import_writing(); }
    // The sections of the open import that wait for the AI model.
    QStringList waiting_sections() const { return _waiting_import_sections(); }
    // Lets go of the writing of the document being left.
    void retire() { _retire_import_generation(WaitingStore::AT_ONCE); }
    // Starts writing the waiting sections when the model is ready; whether writing started.
    // After a readiness check that found no model, says that the sections still wait.
    bool resume_now() { return _resume_import_if_model_ready(true); }
    // Resumes the waiting sections from the event loop, once however often it is asked for.
    void resume_later() { _schedule_import_resume(); }
    // An imported proposal with its outline has its sections written again by the import's
    // own writer; one without is rewritten section by section through the generation queue.
    void regenerate();

private:
    friend class ProposalMakerProbe;
    friend class ImportProbe;

    // How a retired run's sections not written yet, marked waiting, reach the store.
    enum class WaitingStore {
        // The proposal is being left (another opened, or the program quits): what reads it
        // next finds them waiting.
        AT_ONCE,
        // The proposal stays open: on the save's worker, the window not held for the store.
        ON_WORKER,
        // The caller changes the plan further and stores it itself.
        BY_CALLER,
    };

    // The landed document is shown: the writing of its sections starts afresh.
    void _reset();
    bool _is_import_writing() const;
    void _stop_import_progress();
    ImportProgressOverlay* _import_progress_overlay();
    void _on_import_progress(const QStringList& ActiveIds, int Done, int Total);

    // ---- Writing runs ------------------------------------------------------------------

    // Ends the current run, if any; whether the open plan's sections were marked waiting.
    bool _retire_import_generation(WaitingStore Store);
    QStringList _waiting_import_sections() const;
    bool _resume_import_if_model_ready(bool IsAfterCheck);
    // One run at a time: does nothing while a run is writing. Writes the sections OnlyIds
    // names (every section the model writes when none) with the model, several at once;
    // without a ready model marks them as waiting, stores the plan and gets the model
    // started. An empty SourceHashes means the import's own, null Nodes the plan's own
    // outline. Jobs that find nothing to write finish the run at once.
    void _start_import_generation(const std::shared_ptr<ImportPlan>& Plan, const SlotsBySection& Slots,
                                  const JobRequirements& Requirements, const std::shared_ptr<const OutlineNodes>& Nodes,
                                  const QStringList& ForeignNames, const QSet<quint64>& SourceHashes,
                                  const std::optional<QSet<QString>>& OnlyIds = std::nullopt,
                                  const std::optional<QHash<QString, QStringList>>& Feedback = std::nullopt);
    // A run over the open plan's sections OnlyIds, from what the landing kept on the plan.
    void _start_import_generation_from_plan(const QSet<QString>& OnlyIds,
                                            const std::optional<QHash<QString, QStringList>>& Feedback = std::nullopt);
    // The writer of a new run, on the organisation and grant call as stored now.
    std::shared_ptr<ImportSectionWriter> _import_writer(const QStringList& ForeignNames,
                                                        const QSet<quint64>& SourceHashes);
    // The nodes of Plan's outline: those kept for it, else unpacked now and kept.
    std::shared_ptr<const OutlineNodes> _import_outline_nodes(const std::shared_ptr<ImportPlan>& Plan);
    QList<SectionJob> _import_jobs(const ImportPlan& Plan, const SlotsBySection& Slots,
                                   const JobRequirements& Requirements,
                                   const std::shared_ptr<const OutlineNodes>& Nodes,
                                   const std::shared_ptr<ImportSectionWriter>& Writer,
                                   const std::optional<QSet<QString>>& OnlyIds);
    int _import_parallelism() const;
    // Whether sections that failed the check may be written again without asking.
    bool _can_rewrite_automatically() const;
    // The end of a run is handled from the event loop, once however often it is asked for.
    void _schedule_import_finish();
    // Closes a run: the output check on a worker under a 15-second watchdog, whose result
    // starts a round for the failing sections (that run ends here again) or completes the
    // import (body size, Contents numbers, scorecard, plan and proposal stored, a toast when
    // sections still need a look).
    void _finish_import_generation();
    void _release_retired_import_generations();
    void _on_import_section_started(const QString& SourceId, int Position, int Total);
    void _schedule_import_resume();
    // After written sections: Contents numbers, plan and proposal stored (on a worker),
    // markers. Sections that land in one turn share one pass, and while sections keep
    // landing the pass runs at most every IMPORT_STORE_INTERVAL_MS: each pass reads the whole
    // document, so a long run pays for it in time, not once per section.
    // The run's end stores what is still to be stored in the same way, before its check.
    void _on_import_section_written();
    // Stores the written sections with the plan; the plan's text is written on a worker
    // unless IsPlanTextNow.
    void _store_written_sections(bool IsPlanTextNow = false);
    // Looks every WRITE_LOOK_MS whether the write on its way has ended, and then runs the
    // store pass that waited for it.
    void _wait_for_write_to_end();
    // Section visuals follow written sections, from the event loop, each section once.
    void _queue_import_section_visuals(const QString& SourceId);
    QString _import_visuals_name(const PlanItem& Item) const;
    void _insert_pending_import_visuals();
    // Test seams: how a run makes its text provider (the program's factory when empty), and
    // what goes under a written section (the maker's section visuals when empty).
    void set_import_provider_maker(ImportRunModel::ProviderMaker Maker) { _import_provider_maker = std::move(Maker); }
    void set_section_extras_maker(std::function<QString(const QString& SectionName)> Maker) {
        _section_extras_maker = std::move(Maker);
    }

    // ---- Finishing and review ----------------------------------------------------------

    // Reads what was written and what the import expected on the GUI thread, under the
    // check's deadline, and starts the whole-document check on a worker. The result comes
    // back queued and is dropped when another proposal, another document or a newer check
    // has come meanwhile. False when it could not start (no plan).
    bool check_import_output();
    // The watchdog: while the overlay still shows the checking phase, the check is given up
    // (a late result is dropped), noted on the plan and the import finished without a round.
    void _on_import_check_overdue();
    // Acts on a finished check: a new round for the failing sections that have slots and
    // budget left (true), or their problems recorded on the plan (false).
    bool _recheck_import_output(const DocumentCheck& Check);
    // The check's result: a new round for the failing sections or the import completed.
    void _on_import_output_checked(const std::optional<DocumentCheck>& Check, const QString& Error);
    // Resumes the waiting sections when the model became ready while the check ran.
    void _resume_import_after_check();
    // Steps of the finish after the check: overlay ended, body size, Contents numbers,
    // scorecard, plan and proposal stored, markers repainted, the toast.
    void _complete_import_finish();
    // The rest of the finish, in the turns after: the scorecard, then the overlay ended, plan
    // and proposal stored, markers and the toast. Nothing when the page shows another
    // document or a run writes by then.
    void _store_finished_import();
    // Sets the plan's score line on a thread of its own, then runs Then (unless the finish
    // went meanwhile).
    void _update_import_score_line(ImportPlan& Plan, std::function<void()> Then);

    void _change_import_match(const QString& SourceId, const QString& Key);
    // Takes back what the program wrote into several sections of the open import, as one undo
    // step, a few sections per turn of the event loop (a turn's edit is laid out at once, and
    // a long proposal's every section in one turn holds the window); Then follows the last. A
    // section that holds the writer's words by its turn is left as it is and out of OnlyIds.
    // Nothing follows when the document is replaced or another reset begins meanwhile.
    void _reset_import_sections(const QStringList& SourceIds, const SlotsBySection& Slots,
                                std::function<void(const QSet<QString>& OnlyIds)> Then);
    void _reset_next_import_sections();
    // A run of the import is writing, or a check whose result may reset sections is pending.
    bool _is_import_rewrite_blocked() const;
    // Writes one section again (asked first unless IsConfirmed), after a version; nothing
    // while a run of the import is going.
    void _regenerate_import_section(const QString& SourceId, bool IsConfirmed = false);
    void _regenerate_all_import_sections();
    // Writes the sections OnlyIds again with Feedback for the writer.
    void _start_import_rewrite(const QSet<QString>& OnlyIds, const QHash<QString, QStringList>& Feedback = {});

    // Reads the kept copy again as Kind, rebuilding the open proposal; whether a read began.
    bool _reread_import_as(const QString& Kind);

    // The checklist's sections found in the document, sub-sections tested on their own.
    QStringList _recognised_imported_section_names() const;
    void _regenerate_imported_proposal();
    // The one way an imported proposal is rewritten through the generation queue: a version
    // first, then the queue.
    void _run_imported_regenerate(const QStringList& SectionNames);

    // Whether the writer has AI drafting on; off, nothing of the model is started or asked.
    bool _is_ai_on() const;
    // AI drafting switched in Settings: off stops the run and the wait and keeps the sections
    // for the writer; on writes the sections that wait.
    void _follow_ai_switch();
    // A section refused for memory ends the run's round: the rest wait with its reason.
    void _end_round_on_memory_refusal(const QString& SourceId);
    // A section the model stopped answering on partway through its reply is named at once,
    // with what becomes of it, not only in the count at the run's end.
    void _tell_stopped_midway(const QString& SourceId);
    // Starts a check of the model's readiness (which may start the server) when AI drafting is on.
    void _ask_model_readiness();
    // While sections wait for the model after a run, the model's readiness is checked again
    // at this pace, so that they are written once the server answers again.
    void _on_import_wait_poll();
    // The writer asks for the sections the machine refused for memory: tried at once, and
    // the back-off starts again.
    void _try_memory_refusal_again();
    // The current run's sections not written yet wait for the model instead of keeping the
    // markers they were planned with; whether the open plan's were.
    bool _keep_unwritten_sections_waiting(WaitingStore Store);

    MakerContext& _document;
    MakerPageOverlay& _page;
    MakerStatus& _status;
    MakerSaving& _saving;
    MakerDrafting& _drafting;
    ImportReader& _reader;
    ImportLanding& _landing;
    ImportReview& _review;
    ImportCheck& _check;
    ImportProgress& _progress;

    std::function<void()> _ensure_ai_status_check;

    // The writing run.
    QPointer<ImportGenerationController> _import_generation;
    std::shared_ptr<ImportRetryBudget> _import_retries;
    std::shared_ptr<MeaningChecker> _import_meaning;
    int _import_recheck_round = 0;
    QStringList _pending_import_visuals;

    QList<QPointer<ImportGenerationController>> _retired_import_generations;
    // The sections still to reset, as _reset_import_sections was given them.
    struct PendingReset {
        QStringList SourceIds;
        SlotsBySection Slots;
        QSet<QString> Reset;
        std::function<void(const QSet<QString>& OnlyIds)> Then;
        QPointer<QTextDocument> Document;
        std::shared_ptr<ImportPlan> Plan;
        // The document's after the last turn's edit; -1 once the tints are off, none before.
        std::optional<int> Revision;
        // How many slots the next turn clears.
        qsizetype SlotsPerTurn = IMPORT_RESET_SLOTS_PER_TURN;
    };
    std::optional<PendingReset> _pending_reset;
    QTimer* _import_reset_timer =
        single_shot_timer(this, QStringLiteral("import_reset_timer"), [this] { _reset_next_import_sections(); });
    // The finish's plan and document while its later turns are to come, and the next turn.
    std::shared_ptr<ImportPlan> _finishing_plan;
    QPointer<QTextDocument> _finishing_document;
    int _finishing_step = 0;
    QTimer* _import_finish_store_timer =
        single_shot_timer(this, QStringLiteral("import_finish_store_timer"), [this] { _store_finished_import(); });
    QTimer* _import_finish_timer =
        single_shot_timer(this, QStringLiteral("import_finish_timer"), [this] { _finish_import_generation(); });
    QTimer* _import_resume_timer = single_shot_timer(this, QStringLiteral("import_resume_timer"),
                                                     [this] { _resume_import_if_model_ready(false); });
    QTimer* _import_visuals_timer =
        single_shot_timer(this, QStringLiteral("import_visuals_timer"), [this] { _insert_pending_import_visuals(); });
    QTimer* _import_store_timer =
        single_shot_timer(this, QStringLiteral("import_store_timer"), [this] { _store_written_sections(); });
    QElapsedTimer _since_import_store;
    // The plan's text written on a worker for the store of written sections; a later store
    // leaves an earlier one's text unused.
    BackgroundEpoch _plan_texts;
    // Such a text is on its way: the run's end then stores at once, that text left unused.
    bool _is_plan_text_on_its_way = false;
    // Waits for the save of the record's plan text before the next one is made.
    QMetaObject::Connection _plan_text_wait;
    qint64 _import_store_pass_ms = 0;  // what the last store pass took
    // The save a store pass starts writes the whole page (in slices, then on a worker): from
    // its start to the proposal's next Saved, it counts with the pass in the wait before the
    // next pass, so a long proposal is saved less often instead of for a growing share of
    // each second.
    QElapsedTimer _since_import_save;
    qint64 _import_save_ms = 0;
    QTimer* _import_wait_poll_timer = nullptr;
    bool _was_ai_on = false;
    std::function<QString(const QString& SectionName)> _section_extras_maker;
    bool _is_resuming_import = false;
    // The model became ready while a check ran; the check's end resumes the waiting sections.
    bool _is_import_resume_deferred = false;
    ImportRunModel::ProviderMaker _import_provider_maker;
    // The outline nodes the import's runs write from, read once for the import's writing and
    // its rewrite rounds, not again for every round: the landing's own, or the plan's packed
    // outline unpacked at the first run that needs it. They go when the import is finished.
    // NodesPlan and NodesPacked say which plan and which packed text they were read from.
    std::shared_ptr<const OutlineNodes> _import_nodes;
    std::weak_ptr<const ImportPlan> _import_nodes_plan;
    QByteArray _import_nodes_packed;
    int _import_outline_reads = 0;  // times a plan's outline was unpacked, for the tests
    // The current run's proposal and plan, and its sections not written yet.
    std::optional<qint64> _import_run_proposal_id;
    std::shared_ptr<ImportPlan> _import_run_plan;
    // Ends the running writer's model requests at once (AI drafting switched off).
    std::function<void()> _stop_run_model;
    QStringList _import_run_unwritten;
    // The current run's sections that ended unwritten, which its progress does not count done.
    int _import_run_failed = 0;
    // The sections of the current run the model stopped answering on, and the one toast that
    // names them.
    QStringList _midway_headings;
    QPointer<Toast> _midway_toast;
    // Runs in a row that ended with every waiting section refused for want of memory, and
    // the first wait before one more try (doubling each time, MEMORY_RETRY_ROUNDS tries).
    int _import_memory_refusals = 0;
    int _memory_retry_base_ms = IMPORT_WAIT_POLL_MS;
    // The proposal the refusals concern, and whether its next try is due; until then nothing
    // but the writer's "Try again" resumes its sections.
    std::optional<qint64> _import_memory_proposal_id;
    bool _is_memory_retry_due = false;
    QTimer* _import_memory_retry_timer = single_shot_timer(this, QStringLiteral("import_memory_retry_timer"), [this] {
        _is_memory_retry_due = true;
        _on_import_wait_poll();
    });
    // Headings of the sections whose own words were kept since the import's writing began.
    QStringList _import_kept_as_typed;
};
