#pragma once

#include <QPoint>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "screens/proposal_maker/import/import_feature.h"
#include "screens/proposal_maker/import/import_worker.h"
#include "screens/proposal_maker/maker_parts.h"
#include "services/document/document_anchors.h"
#include "services/import/import_requirement.h"
#include "utils/json_text.h"

class ImportGenerationController;
class ImportProgressOverlay;
class ImportReportDialog;
class ImportRetryBudget;
class MeaningChecker;
class QMenu;
class ReviewMarkerPainter;
struct ImportedProposal;
struct Proposal;

// The maker's side of importing a document as a new proposal: the Import command, the file
// read on a worker thread under the reading overlay, the landing of the prepared import as a
// new proposal (the untouched import kept as a version first) and the import plan of the
// open proposal with its review markers. GUI thread only; the reading thread gets plain
// values and its result is dropped when the screen has gone or another proposal is open.
class ImportController : public ImportFeature {
    Q_OBJECT

public:
    explicit ImportController(MakerParts& Parts, QObject* Parent = nullptr);
    // A read still running is handed to the thread keeper; its result is dropped.
    ~ImportController() override;

    bool is_available() const override { return true; }
    // Asks for a document and reads it: true when a read was started, false when the command
    // stopped early (a read running, no organisation name, the dialog cancelled).
    bool import_existing_proposal() override;
    bool is_importing() const override;
    bool _is_import_writing() const override;
    bool _is_imported_proposal() const override;
    int _refresh_import_contents() override;
    void _save_import_plan() override;
    void _stop_import_progress() override;
    void _ensure_review_markers() override;
    void _clear_review_markers() override;

    // ---- Reading and landing -----------------------------------------------------------

    // Starts reading Request's file under the busy state; false while a read runs.
    bool _start_import_read(const ImportReadRequest& Request);
    // Whether the configured date format puts the day before the month.
    bool _is_day_first() const;
    void _on_import_ready(const std::shared_ptr<ImportReadResult>& Result);
    void _on_import_failed(const QString& Message);

    // ---- Busy state and progress -------------------------------------------------------

    void _set_import_busy(bool IsBusy, const QString& FileName = QString());
    ImportProgressOverlay* _import_progress_overlay();
    void _on_import_progress(const QStringList& ActiveIds, int Done, int Total);

    // ---- What the landing puts on the new proposal -------------------------------------

    // Copies the source's running header and footer, page numbering and positive margins.
    static void _apply_imported_page_furniture(Proposal& NewProposal, const ImportedProposal& Imported);
    // The untouched import's HTML, and Html (the built document), with the faces the file
    // embedded registered and named; a face that cannot be used falls back quietly.
    static QString _resolve_imported_fonts(const ImportedProposal& Imported);
    static QString _resolve_fonts_in(const QString& Html, const ImportedProposal& Imported);
    // Gives the imported body one size (SizePt, or the size most of it has) as one undo
    // step; the size applied.
    double _unify_import_body_size(std::optional<double> SizePt = std::nullopt);

    // ---- Writing runs ------------------------------------------------------------------

    // Starts writing the sections of Plan (the open proposal's plan) into their slots.
    void _start_import_generation(ImportPlan& Plan, const SlotsBySection& Slots, const RequirementMap& Requirements,
                                  const JsonValue::Object& OutlineJson, const QStringList& ForeignNames,
                                  const QSet<quint64>& SourceHashes);
    void _retire_import_generation() override;
    QStringList _waiting_import_sections() const override;
    bool _resume_import_if_model_ready(bool IsAfterCheck) override;

    // ---- Finishing and review ----------------------------------------------------------

    bool _can_regenerate_imports() const override;
    void _regenerate_all_import_sections() override;
    void _regenerate_imported_proposal() override;
    void _open_import_report() override;
    // The editor's right-click menu of an imported proposal: its import entries.
    void _extend_editor_context_menu(QMenu* Menu, QPoint Position);

    // ---- Import state ------------------------------------------------------------------

    ProposalImportWorker* import_worker() const { return _import_worker; }
    const std::shared_ptr<const ImportContext>& import_context() const { return _import_context; }

private:
    friend class ProposalMakerProbe;

    MakerParts& _parts;

    // Reading and landing.
    QPointer<ProposalImportWorker> _import_worker;
    std::shared_ptr<const ImportContext> _import_context;
    QSet<quint64> _import_source_hashes;

    // The writing run.
    QPointer<ImportGenerationController> _import_generation;
    std::shared_ptr<ImportRetryBudget> _import_retries;
    std::shared_ptr<MeaningChecker> _import_meaning;
    int _import_recheck_round = 0;
    QStringList _pending_import_visuals;

    // Feedback widgets: each deletes itself with its parent, so they are only watched.
    QPointer<ImportProgressOverlay> _import_progress;
    QPointer<ReviewMarkerPainter> _review_markers;
    QPointer<ImportReportDialog> _import_report_dialog;
};
