#pragma once

#include <QPointer>
#include <QTimer>
#include <memory>

#include "screens/proposal_maker/import/import_controller.h"
#include "screens/proposal_maker/import/writing/import_generation_controller.h"
#include "tests/support/proposal_maker_probe.h"

// What tests see of the maker's import part that a person cannot: the controller itself,
// its reading thread and the state a read leaves for the landing.
class ImportProbe {
public:
    // The screen's import part; throws std::bad_cast when a test put another one there.
    static ImportController& controller(ProposalMakerScreen& Screen) {
        return dynamic_cast<ImportController&>(ProposalMakerProbe::import_feature(Screen));
    }
    static ImportReader& reader(ImportController& Import) { return Import._reader; }
    static QPointer<ProposalImportWorker>& worker(ImportController& Import) { return Import._reader._worker; }
    static std::shared_ptr<const ImportContext>& context(ImportController& Import) { return Import._reader._context; }
    static bool is_day_first(ImportController& Import) { return Import._reader._is_day_first(); }
    // Hands Worker's failure, or its result, to the import's reader as its own read would.
    static void deliver_failure(ImportController& Import, ProposalImportWorker* Worker) {
        QObject::connect(Worker, &ProposalImportWorker::Failed, &Import._reader, &ImportReader::_on_failed);
    }
    static void deliver_result(ImportController& Import, ProposalImportWorker* Worker) {
        QObject::connect(Worker, &ProposalImportWorker::Ready, &Import._reader, &ImportReader::_on_ready);
    }
    static const QSet<quint64>& source_hashes(ImportController& Import) { return Import._landing.source_hashes(); }
    static ImportLanding& landing(ImportController& Import) { return Import._landing; }
    static ImportReview& review(ImportController& Import) { return Import._review; }
    static QPointer<ReviewMarkerPainter>& review_markers(ImportController& Import) { return Import._review._markers; }
    static QPointer<ImportProgressOverlay>& progress(ImportController& Import) { return Import._progress._overlay; }
    static int& recheck_round(ImportController& Import) { return Import._run._import_recheck_round; }

    // The import's state as its own steps see it.
    static bool is_reading(const ImportController& Import) { return Import._is_reading(); }
    static bool is_importing(const ImportController& Import) { return Import.state().is_importing(); }
    static bool is_import_writing(const ImportController& Import) { return Import._run._is_import_writing(); }
    static QStringList waiting_import_sections(const ImportController& Import) {
        return Import._run._waiting_import_sections();
    }
    // The output check that closes a run is on its way.
    static bool is_import_checking(const ImportController& Import) { return Import._check.is_running(); }

    // The writing run: its controller, the runs let go of, its timers and its steps.
    static ImportRun& run(ImportController& Import) { return Import._run; }
    static ImportGenerationController* import_generation(const ImportController& Import) {
        return Import._run._import_generation;
    }
    static const QList<QPointer<ImportGenerationController>>& retired_import_generations(
        const ImportController& Import) {
        return Import._run._retired_import_generations;
    }
    static void set_import_provider_maker(ImportController& Import, ImportRunModel::ProviderMaker Maker) {
        Import._run.set_import_provider_maker(std::move(Maker));
    }
    static void set_section_extras_maker(ImportController& Import,
                                         std::function<QString(const QString& SectionName)> Maker) {
        Import._run.set_section_extras_maker(std::move(Maker));
    }
    static void start_import_generation(ImportController& Import, const std::shared_ptr<ImportPlan>& Plan,
                                        const SlotsBySection& Slots, const JobRequirements& Requirements,
                                        const JsonValue& OutlineJson, const QStringList& ForeignNames,
                                        const QSet<quint64>& SourceHashes,
                                        const std::optional<QSet<QString>>& OnlyIds = std::nullopt,
                                        const std::optional<QHash<QString, QStringList>>& Feedback = std::nullopt) {
        Import._run._start_import_generation(
            Plan, Slots, Requirements,
            OutlineJson.is_null() ? nullptr : std::make_shared<const OutlineNodes>(nodes_by_id(OutlineJson)),
            ForeignNames, SourceHashes, OnlyIds, Feedback);
    }
    static int import_parallelism(const ImportController& Import) { return Import._run._import_parallelism(); }
    static int& memory_retry_base_ms(ImportController& Import) { return Import._run._memory_retry_base_ms; }
    static int memory_refusals(const ImportController& Import) { return Import._run._import_memory_refusals; }
    // As a run replaced, refused for memory or rebuilt is retired: its proposal stays open.
    static void retire_import_generation(ImportController& Import) {
        Import._run._retire_import_generation(ImportRun::WaitingStore::ON_WORKER);
    }
    // The store that follows written sections, as its timer runs it.
    static void store_written_sections(ImportController& Import) { Import._run._store_written_sections(); }
    static bool resume_import_if_model_ready(ImportController& Import, bool IsAfterCheck) {
        return Import._run._resume_import_if_model_ready(IsAfterCheck);
    }
    static void schedule_import_finish(ImportController& Import) { Import._run._schedule_import_finish(); }
    static void finish_import_generation(ImportController& Import) { Import._run._finish_import_generation(); }
    // The finish's later turn (scorecard, store, toast) is still to come.
    static bool is_import_finishing(const ImportController& Import) {
        return Import._run._finishing_plan != nullptr || Import._run._import_finish_store_timer->isActive();
    }
    // How many times the runs of the open import unpacked a plan's outline.
    static int import_outline_reads(const ImportController& Import) { return Import._run._import_outline_reads; }
    static void on_import_progress(ImportController& Import, const QStringList& ActiveIds, int Done, int Total) {
        Import._run._on_import_progress(ActiveIds, Done, Total);
    }
    static void queue_import_section_visuals(ImportController& Import, const QString& SourceId) {
        Import._run._queue_import_section_visuals(SourceId);
    }
    static ImportProgressOverlay* import_progress_overlay(ImportController& Import) {
        return Import._run._import_progress_overlay();
    }
    static void stop_import_progress(ImportController& Import) { Import._run._stop_import_progress(); }

    // The finish and what the review asks for.
    static void on_import_check_overdue(ImportController& Import) { Import._run._on_import_check_overdue(); }
    static bool recheck_import_output(ImportController& Import, const DocumentCheck& Check) {
        return Import._run._recheck_import_output(Check);
    }
    static void change_import_match(ImportController& Import, const QString& SourceId, const QString& Key) {
        Import._run._change_import_match(SourceId, Key);
    }
    static void regenerate_import_section(ImportController& Import, const QString& SourceId, bool IsConfirmed = false) {
        Import._run._regenerate_import_section(SourceId, IsConfirmed);
    }
    static void regenerate_all_import_sections(ImportController& Import) {
        Import._run._regenerate_all_import_sections();
    }
    static bool reread_import_as(ImportController& Import, const QString& Kind) {
        return Import._run._reread_import_as(Kind);
    }
    static QStringList recognised_imported_section_names(const ImportController& Import) {
        return Import._run._recognised_imported_section_names();
    }
};
