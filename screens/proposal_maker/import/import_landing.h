#pragma once

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

#include "screens/proposal_maker/import/import_jobs.h"
#include "screens/proposal_maker/import/import_worker.h"
#include "utils/json_text.h"

// The object name of the question asked when a file leaves unsure whose proposal it is.
inline const QString WHOSE_PROPOSAL_QUESTION = QStringLiteral("whose_proposal_question");

class ImportReview;
class MakerContext;
class MakerFirstPages;
class MakerNavigation;
class MakerSaving;
class MakerStatus;
class QTextDocument;
struct ImportedProposal;
struct Proposal;

// The landing of a prepared import on the GUI thread, each step in a turn of the event loop
// of its own: the new proposal stored with the untouched import kept as a version first (or
// the open proposal rebuilt by a second reading), the built document opened with the
// source's faces, one body size and numbered Contents, the plan stored, the markers made
// and the user told; then the writing run is asked for by RunRequested. A proposal opened
// meanwhile wins: what is left of the landing is dropped. It also keeps the open import's
// plan and Contents numbers up to date. GUI thread only.
class ImportLanding : public QObject {
    Q_OBJECT

public:
    ImportLanding(MakerContext& Document, MakerStatus& Status, MakerSaving& Saving, MakerNavigation& Navigation,
                  MakerFirstPages& FirstPages, ImportReview& Review);

    // Lands Result, read for the import Context it was asked with.
    void land(const std::shared_ptr<ImportReadResult>& Result, const std::shared_ptr<const ImportContext>& Context);
    // A landing's last steps (the writing run, the save) still wait for the event loop.
    bool is_unfinished() const { return _is_landing_unfinished; }
    // How refresh_contents writes the numbers it changes.
    enum class ContentsEdit {
        // A step of the import's own, as the program's edit (the landing, the writing run).
        IMPORTS_OWN,
        // In the undo step of the last edit, which moved the pages, as the writer's change:
        // one Ctrl+Z takes both back, and the change is saved as typing is.
        WITH_LAST_EDIT,
    };
    // Brings the Contents page numbers of the open import up to date; how many cells changed.
    // A refresh that changes nothing leaves the document and its history as they were.
    int refresh_contents(ContentsEdit Edit = ContentsEdit::IMPORTS_OWN);
    // Stores the open proposal's import plan.
    void save_plan();
    // The same on the autosave's worker, the plan's text made there from a copy of the plan,
    // after any write on its way: for the turns that must not hold the window (a long
    // import's plan text is many megabytes). A failure is told as a failed save's.
    void save_plan_in_background();
    // The source's shingle hashes of the last landing, for the checks of what is written.
    const QSet<quint64>& source_hashes() const { return _source_hashes; }

    // Copies the source's running header and footer, page numbering and positive margins.
    // The imported running header and footer (without MaskedNames), page numbers and margins.
    static void apply_imported_page_furniture(Proposal& NewProposal, const ImportedProposal& Imported,
                                              const QStringList& MaskedNames = {});
    // Gives the imported body one size (SizePt, or the size most of it has) as one undo
    // step; the size applied.
    double unify_body_size(std::optional<double> SizePt = std::nullopt);

signals:
    // An imported document passed its checks and becomes a new proposal.
    void DocumentStarted();
    // The landed document is shown: the writing of its sections starts afresh.
    void RunReset();
    // Writes the landed import's sections; their sources are Nodes, the plan's outline as the
    // reading thread unpacked it (the plan's own outline when null).
    void RunRequested(const std::shared_ptr<ImportPlan>& Plan, const SlotsBySection& Slots,
                      const JobRequirements& Requirements, const std::shared_ptr<const OutlineNodes>& Nodes,
                      const QStringList& ForeignNames, const QSet<quint64>& SourceHashes);

private:
    // The untouched import's HTML, and Html (the built document), with the faces the file
    // embedded registered and named; a face that cannot be used falls back quietly.
    static QString _resolve_imported_fonts(const ImportedProposal& Imported);
    static QString _resolve_fonts_in(const QString& Html, const ImportedProposal& Imported);
    // Brings the Contents numbers of the landed import up to date once its pages are all
    // counted, as part of the landing.
    void _refresh_import_contents_when_counted();
    // The landing's turn that stores the new proposal, its import and the original as a
    // version, then opens it in the next turn unless another proposal (or document) than
    // ShownId's was opened meanwhile; FinishLater goes on with the opened landing.
    void _store_landed_import(const std::shared_ptr<ImportReadResult>& Result, const ImportContext& Context,
                              const ImportPlan& Plan, const QString& ImportHtml, const QString& BuiltHtml,
                              const QString& FileName, const QStringList& ForeignNames, bool IsBuiltTaken,
                              const std::function<void(std::optional<qint64>)>& FinishLater,
                              std::optional<qint64> ShownId, const QPointer<QTextDocument>& ShownDocument);
    // The landing's turn after the document was shown: the body size, the plan with it, the
    // Contents numbers, the markers and the user told; then the run's own turn. The record
    // takes Result's plan text. IsBodyAtSize: the body was found at BuiltBodySize already.
    // Whether every body block is at SizePt already, read across turns while IsCurrent holds
    // (the landing is dropped when it no longer does); Then is told in the last turn. Without
    // a size, Then is told false at once.
    void _check_body_size_then(std::optional<double> SizePt, const std::function<bool()>& IsCurrent,
                               std::function<void(bool)> Then);
    // The landed plan in the open proposal with its body size and kept words, the Contents
    // numbered and the landing's edits out of undo (the kept words noted here unless
    // IsKeptWordsNoted); true when the reading's text of the plan still is the plan's.
    bool _settle_landed_plan(ImportPlan& Plan, std::optional<double> BuiltBodySize, bool IsBodyAtSize,
                             bool IsKeptWordsNoted);
    // In the turn after: the plan's text in the record, the markers, the toasts and the run's
    // reset.
    void _finish_landing(ImportReadResult& Result, const ImportPlan& Plan, bool IsPlanAsStored,
                         const QStringList& ReadWarnings, bool HasCall, const QString& FileName,
                         const QString& ShortLabel);
    // Asks once whose proposal a file left unsure is: kept as written, or re-read to be
    // rewritten.
    void _ask_whose_proposal();
    // The landing is done with Result: what its document, record, plan and run do not hold
    // is let go.
    void _let_go_of_the_read(ImportReadResult& Result);
    void _start_landed_run(const ImportReadResult& Result, const SlotsBySection& Slots, const QStringList& ForeignNames,
                           const std::shared_ptr<const OutlineNodes>& Nodes);

    MakerContext& _document;
    MakerStatus& _status;
    MakerSaving& _saving;
    MakerNavigation& _navigation;
    MakerFirstPages& _first_pages;
    ImportReview& _review;

    // A landing's last steps (the writing run, the save) wait for the event loop's next turn.
    bool _is_landing_unfinished = false;
    // The body check's steps: a timer, not a posted call, so that they share the timers' part of
    // a turn with the page count and the save, which leave it to them once it has run a step.
    QTimer* _body_check_timer = nullptr;
    // While the landing starts its writing run: the save that follows in the same turn stores
    // the whole record, the plan's column with it, so the plan is not written on its own.
    bool _is_plan_saved_with_record = false;
    QSet<quint64> _source_hashes;
};
