#pragma once

#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

#include "platform/background.h"
#include "screens/proposal_maker/import/import_check.h"
#include "screens/proposal_maker/import/import_feature.h"
#include "screens/proposal_maker/import/import_jobs.h"
#include "screens/proposal_maker/import/import_landing.h"
#include "screens/proposal_maker/import/import_progress.h"
#include "screens/proposal_maker/import/import_reader.h"
#include "screens/proposal_maker/import/import_review.h"
#include "screens/proposal_maker/import/import_worker.h"
#include "screens/proposal_maker/maker_commands.h"
#include "services/document/document_anchors.h"
#include "services/import/plan/import_requirement.h"
#include "services/import/writer/import_recheck.h"
#include "utils/json_text.h"

class QTextDocument;

class ImportGenerationController;

// How often the model's readiness is checked again while imported sections wait for it.
inline constexpr int IMPORT_WAIT_POLL_MS = 10000;
class ImportProgressOverlay;
class ImportRetryBudget;
class MeaningChecker;
class QTimer;
struct ImportedProposal;
struct Proposal;

// The maker's importing: it makes the read (ImportReader), the landing (ImportLanding) and
// the review (ImportReview) of an import and answers the feature's methods from them, and
// itself runs the writing of an import's sections with the model, the output check that
// closes each run and its rewrite rounds, and the wait for the model. GUI thread only; the
// worker threads get plain values and their results are dropped when the screen has gone or
// another proposal is open.
class ImportController : public ImportFeature {
    Q_OBJECT

public:
    ImportController(MakerDocument& Document, MakerStatus& Status, MakerSaving& Saving, MakerSections& Sections,
                     MakerPages& Pages, MakerNavigation& Navigation, MakerDrafting& Drafting, MakerFeatures& Features,
                     QObject* Parent = nullptr);

    bool is_available() const override { return true; }
    // Asks for a document and reads it: true when a read was started, false when the command
    // stopped early (a read running, no organisation name, the dialog cancelled).
    bool import_existing_proposal() override;
    // Cancel of the reading overlay or card: the read under way is stopped and let go of,
    // nothing of it is kept, and the message line says so.
    void cancel_reading() override;
    ImportState state() const override;
    void leave_open_document() override;
    void document_opened() override;
    int refresh_contents() override;
    void save_plan() override;
    bool resume_waiting_sections(ImportResume When) override;
    // An imported proposal with its outline has its sections written again by the import's
    // own writer; one without is rewritten section by section through the generation queue.
    void regenerate() override;
    void open_report() override;

    // The state's parts, for the import's own steps and its tests.
    bool is_importing() const;
    bool is_reading() const;
    bool _is_import_writing() const;
    bool _is_imported_proposal() const;
    void _stop_import_progress();

    // ---- Reading -----------------------------------------------------------

    // Starts reading Request's file under the busy state; false while a read runs or a
    // landing is unfinished.
    bool _start_import_read(const ImportReadRequest& Request);

    // ---- Progress ------------------------------------------------------------------------

    ImportProgressOverlay* _import_progress_overlay();
    void _on_import_progress(const QStringList& ActiveIds, int Done, int Total);

    // ---- Writing runs ------------------------------------------------------------------

    // Lets go of the writing of the document being left.
    void _retire_import_generation();
    // The sections of the open import that wait for the AI model.
    QStringList _waiting_import_sections() const;
    // Starts writing the waiting sections when the model is ready; whether writing started.
    // After a readiness check that found no model, says that the sections still wait.
    bool _resume_import_if_model_ready(bool IsAfterCheck);
    // One run at a time: does nothing while a run is writing. Writes the sections OnlyIds
    // names (every section the model writes when none) with the model, several at once;
    // without a ready model marks them as waiting, stores the plan and gets the model
    // started. An empty SourceHashes means the import's own. Jobs that find nothing to write
    // finish the run at once.
    void _start_import_generation(const std::shared_ptr<ImportPlan>& Plan, const SlotsBySection& Slots,
                                  const JobRequirements& Requirements, const JsonValue& OutlineJson,
                                  const QStringList& ForeignNames, const QSet<quint64>& SourceHashes,
                                  const std::optional<QSet<QString>>& OnlyIds = std::nullopt,
                                  const std::optional<QHash<QString, QStringList>>& Feedback = std::nullopt);
    // A run over the open plan's sections OnlyIds, from what the landing kept on the plan.
    void _start_import_generation_from_plan(const QSet<QString>& OnlyIds,
                                            const std::optional<QHash<QString, QStringList>>& Feedback = std::nullopt);
    // The writer of a new run, on the organisation and grant call as stored now.
    std::shared_ptr<ImportSectionWriter> _import_writer(const QStringList& ForeignNames,
                                                        const QSet<quint64>& SourceHashes);
    QList<SectionJob> _import_jobs(const ImportPlan& Plan, const SlotsBySection& Slots,
                                   const JobRequirements& Requirements, const JsonValue& OutlineJson,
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
    // Resumes the waiting sections from the event loop, once however often it is asked for.
    void _schedule_import_resume();
    // After each written section: Contents numbers, plan and proposal stored, markers.
    void _on_import_section_written();
    // Section visuals follow written sections, from the event loop, each section once.
    void _queue_import_section_visuals(const QString& SourceId);
    QString _import_visuals_name(const PlanItem& Item) const;
    void _insert_pending_import_visuals();
    ImportGenerationController* import_generation() const { return _import_generation; }
    const QList<QPointer<ImportGenerationController>>& retired_import_generations() const {
        return _retired_import_generations;
    }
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

    void _change_import_match(const QString& SourceId, const QString& Key);

    // Takes back what the writer put into the section's slots, as one undo step; false when
    // the plan records no slot for it or its heading is gone.
    bool _reset_import_section(const QString& SourceId);
    // Writes one section again (asked first unless IsConfirmed), after a version; nothing
    // while a run of the import is going.
    void _regenerate_import_section(const QString& SourceId, bool IsConfirmed = false);
    void _regenerate_all_import_sections();

    // Reads the kept copy again as Kind, rebuilding the open proposal; whether a read began.
    bool _reread_import_as(const QString& Kind);

    // The checklist's sections found in the document, sub-sections tested on their own.
    QStringList _recognised_imported_section_names() const;
    void _regenerate_imported_proposal();
    // The one way an imported proposal is rewritten through the generation queue: a version
    // first, then the queue.
    void _run_imported_regenerate(const QStringList& SectionNames);

    // Runs the whole-document check; run_import_check unless a test puts its own.
    using ImportChecker = ImportCheck::Checker;

private:
    // Resumes the waiting sections when the model became ready while the check ran.
    void _resume_import_after_check();
    friend class ProposalMakerProbe;
    friend class ImportProbe;

    MakerDocument& _document;
    MakerStatus& _status;
    MakerSaving& _saving;
    MakerSections& _sections;
    MakerPages& _pages;
    MakerNavigation& _navigation;
    MakerDrafting& _drafting;
    MakerFeatures& _features;

    // The progress display and the read. Members, not children: the read is let go of before
    // the controller's children go.
    ImportProgress _progress;
    ImportReader _reader;
    ImportReview _review;
    ImportLanding _landing;
    ImportCheck _check;

    // The writing run.
    QPointer<ImportGenerationController> _import_generation;
    std::shared_ptr<ImportRetryBudget> _import_retries;
    std::shared_ptr<MeaningChecker> _import_meaning;
    int _import_recheck_round = 0;
    QStringList _pending_import_visuals;

    // Finishing and review.
    // The check's result: a new round for the failing sections or the import completed.
    void _on_import_output_checked(const std::optional<DocumentCheck>& Check, const QString& Error);
    // Steps of the finish after the check: overlay ended, body size, Contents numbers,
    // scorecard, plan and proposal stored, markers repainted, the toast.
    void _complete_import_finish();
    void _update_import_score_line(ImportPlan& Plan);
    // A run of the import is writing, or a check whose result may reset sections is pending.
    bool _is_import_rewrite_blocked() const;
    // Writes the sections OnlyIds again with Feedback for the writer.
    void _start_import_rewrite(const QSet<QString>& OnlyIds, const QHash<QString, QStringList>& Feedback = {});

    // Writing runs.
    QList<QPointer<ImportGenerationController>> _retired_import_generations;
    QTimer* _import_finish_timer =
        single_shot_timer(this, QStringLiteral("import_finish_timer"), [this] { _finish_import_generation(); });
    QTimer* _import_resume_timer = single_shot_timer(this, QStringLiteral("import_resume_timer"),
                                                     [this] { _resume_import_if_model_ready(false); });
    QTimer* _import_visuals_timer =
        single_shot_timer(this, QStringLiteral("import_visuals_timer"), [this] { _insert_pending_import_visuals(); });
    // While sections wait for the model after a run, the model's readiness is checked again
    // at this pace, so that they are written once the server answers again.
    QTimer* _import_wait_poll_timer = nullptr;
    void _on_import_wait_poll();
    std::function<QString(const QString& SectionName)> _section_extras_maker;
    bool _is_resuming_import = false;
    // The model became ready while a check ran; the check's end resumes the waiting sections.
    bool _is_import_resume_deferred = false;
    ImportRunModel::ProviderMaker _import_provider_maker;
    // The current run's proposal and plan, and its sections not written yet: when the run is
    // let go before its end, those sections wait for the model instead of keeping the
    // markers they were planned with.
    std::optional<qint64> _import_run_proposal_id;
    std::shared_ptr<ImportPlan> _import_run_plan;
    QStringList _import_run_unwritten;
    void _keep_unwritten_sections_waiting();
};
