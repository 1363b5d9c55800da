// The landing of a prepared import on the GUI thread: the new proposal with the untouched
// import kept as a version first, the built document put in the editor with the source's
// faces, one body size and numbered Contents, the plan stored, and the user told.
#include <QByteArray>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QFont>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QSet>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

#include "platform/background.h"
#include "platform/crash_logger.h"
#include "platform/imported_fonts.h"
#include "platform/process_memory.h"
#include "screens/proposal_maker/import/contents_rows.h"
#include "screens/proposal_maker/import/import_landing.h"
#include "screens/proposal_maker/import/import_review.h"
#include "screens/proposal_maker/maker_constants.h"
#include "screens/proposal_maker/maker_context.h"
#include "screens/proposal_maker/maker_services.h"
#include "screens/proposal_maker/open_proposal.h"
#include "screens/proposal_maker/roles/maker_first_pages.h"
#include "screens/proposal_maker/roles/maker_navigation.h"
#include "screens/proposal_maker/roles/maker_saving.h"
#include "screens/proposal_maker/roles/maker_status.h"
#include "screens/proposal_maker/roles/maker_view.h"
#include "services/document/body_typography.h"
#include "services/document/document_anchors.h"
#include "services/document/program_edit.h"
#include "services/donor_export/donor_template_exporter.h"
#include "services/import/base/import_kinds.h"
#include "services/import/base/imported_text.h"
#include "services/import/base/proposal_import_records.h"
#include "services/import/build/import_document_builder.h"
#include "services/import/intake/import_pipeline.h"
#include "services/import/plan/import_plan_extras.h"
#include "services/quality/import_output_check.h"
#include "storage/repositories/proposal_repository.h"
#include "utils/text_utils.h"
#include "widgets/dialogs.h"
#include "widgets/feedback.h"
#include "widgets/turn_sharing.h"

namespace {

const QString REREAD_ELSEWHERE_MESSAGE =
    QStringLiteral("Another proposal was opened while the file was read again \u2014 nothing was changed.");
constexpr int REREAD_ELSEWHERE_MS = 8000;
const QString NO_GRANT_CALL_WARNING = QStringLiteral(
    "No grant call selected \u2014 donor name, amount asked and donor alignment are left as \u26a0 blanks.");
constexpr int SUMMARY_TOAST_MS = 9000;

// What a landed import's read held that its document, record, plan and run no longer need:
// the analysis (the untouched import's HTML, the outline), the prepared plan and built HTML,
// the plan's text and the slots.
struct LeftOfTheRead {
    std::shared_ptr<ImportAnalysis> Analysis;
    std::shared_ptr<PreparedImport> Prepared;
    QByteArray PackedOutline;
    QString PlanJson;
    SlotsBySection Slots;
};

}  // namespace

ImportLanding::ImportLanding(MakerContext& Document, MakerStatus& Status, MakerSaving& Saving,
                             MakerNavigation& Navigation, MakerFirstPages& FirstPages, ImportReview& Review)
    : _document(Document),
      _status(Status),
      _saving(Saving),
      _navigation(Navigation),
      _first_pages(FirstPages),
      _review(Review) {
    _body_check_timer = new QTimer(this);
    _body_check_timer->setSingleShot(true);
}

void ImportLanding::land(const std::shared_ptr<ImportReadResult>& Result,
                         const std::shared_ptr<const ImportContext>& Context) {
    OpenProposal& Open = _document.Open;
    const ImportReadRequest& Request = Result->Request;
    // A second reading rebuilds the proposal it was started for, and only while that one is
    // still open; otherwise its result would replace another proposal's document.
    const bool IsReread = Request.RereadProposalId.has_value();
    if (IsReread && (!Open.record() || Open.id() != Request.RereadProposalId)) {
        _status.show_message(REREAD_ELSEWHERE_MESSAGE, REREAD_ELSEWHERE_MS);
        return;
    }
    ImportAnalysis& Analysis = *Result->Analysis;
    const ImportedProposal& Imported = Analysis.Imported;
    PreparedImport& Prepared = *Result->Prepared;
    ImportPlan Plan = Prepared.Plan;
    const QString& Kind = Result->Kind;
    // A filled proposal kept as written is the writer's own, not "an existing proposal".
    const QString ShortLabel = Kind == KIND_PROPOSAL && plan_keeps_as_written(Plan)
                                   ? QStringLiteral("your own proposal, kept as written")
                                   : import_short_label(Kind);
    const QString FileName = IsReread && !Open.record()->ImportedFrom.isEmpty()
                                 ? Open.record()->ImportedFrom
                                 : QFileInfo(Request.FilePath).fileName();

    emit DocumentStarted();

    // The plan as the reading thread kept it: its notes, the private copy of the file, what a
    // later run needs and the outline's packed text, with its JSON text.
    const SlotsBySection& Slots = Result->Slots;
    const QStringList ForeignNames = Analysis.Outline.ForeignNames;
    const QStringList& ReadWarnings = Result->ReadWarnings;

    const QString ImportHtml = _resolve_imported_fonts(Imported);
    const QString BuiltHtml = _resolve_fonts_in(Prepared.Build.Html, Imported);

    // The version first: whatever the import replaces can be had back from History. The
    // editor loads one document, the built one: the untouched import of a first landing is
    // stored, and kept as the version, from its HTML.
    MakerView& View = _document.View;
    // The document built while reading, already in the page view's type and its body at one
    // size, when it was set for the proposal it lands in: taken in by the load below when the
    // faces left the HTML as it was built. The size pass after the load then finds every size
    // set, unless something on the way changed it.
    bool IsBuiltTaken = false;
    std::optional<double> BuiltBodySize;
    if (Result->Document) {
        const BuiltDocumentType& Type = Result->DocumentType;
        const QString ThemeName = IsReread ? Open.record()->ThemeName : DEFAULT_THEME_NAME;
        const bool Preserves = IsReread ? Open.record()->PreserveSourceFormatting : Imported.PreserveSourceFormatting;
        IsBuiltTaken = Type.ThemeName == ThemeName && Type.PreserveSourceFormatting == Preserves;
        BuiltBodySize = IsBuiltTaken ? Type.BodySizePt : std::nullopt;
    }
    // The reading thread stored the built document's body size with the plan; a document it
    // built for another type is not taken, and the plan's text is made again without it. The
    // text grows with the outline: it is held in the result alone until the record takes it.
    if (Result->Document && !IsBuiltTaken) {
        // Nor are the kept words it noted in that document: the landing notes them in its own.
        Result->IsKeptWordsNoted = false;
        Plan.Extra.removeIf([](const JsonValue::Member& Entry) { return Entry.first == u"body_size_pt"; });
        Result->PlanJson = QString();
        Result->PlanJson = Plan.to_json();
    }

    // The rest of the landing, each part in a turn of the event loop of its own, so the
    // window answers in between; the read counts as running until the writing run has
    // started and the landing's save is on its way. A proposal opened meanwhile wins: what is left of the landing is
    // dropped.
    const auto FinishLater = [this, Result, Plan, BuiltBodySize, ReadWarnings, ForeignNames, FileName, ShortLabel,
                              HasCall = Context->Call.has_value(), Slots](std::optional<qint64> LandedId) {
        QTimer::singleShot(
            0, this,
            [this, Result, Plan, BuiltBodySize, ReadWarnings, ForeignNames, FileName, ShortLabel, HasCall, Slots,
             LandedId, LandedDocument = QPointer<QTextDocument>(&_document.Open.text())]() mutable {
                const auto IsCurrent = [this, LandedId, LandedDocument] {
                    return _document.is_alive() && _document.Open.id() == LandedId &&
                           &_document.Open.text() == LandedDocument;
                };
                if (!IsCurrent()) {
                    _is_landing_unfinished = false;
                    return;
                }
                _check_body_size_then(
                    BuiltBodySize, IsCurrent,
                    [this, Result, Plan = std::move(Plan), BuiltBodySize, ReadWarnings, ForeignNames, FileName,
                     ShortLabel, HasCall, Slots, IsCurrent](bool IsBodyAtSize) mutable {
                        const bool IsPlanAsStored =
                            _settle_landed_plan(Plan, BuiltBodySize, IsBodyAtSize, Result->IsKeptWordsNoted);
                        // The plan's text, which grows with the sections, is made in a turn of its own.
                        QTimer::singleShot(
                            0, this,
                            [this, Result, IsPlanAsStored, ReadWarnings, ForeignNames, FileName, ShortLabel, HasCall,
                             Slots, IsCurrent, LandedPlan = _document.Open.import_plan()] {
                                if (!IsCurrent() || !LandedPlan || _document.Open.import_plan() != LandedPlan) {
                                    _is_landing_unfinished = false;
                                    return;
                                }
                                _finish_landing(*Result, *LandedPlan, IsPlanAsStored, ReadWarnings, HasCall, FileName,
                                                ShortLabel);
                                // The run takes the outline's sections; the read lets go of them.
                                _start_landed_run(*Result, Slots, ForeignNames,
                                                  std::exchange(Result->OutlineNodes, {}));
                                _let_go_of_the_read(*Result);
                            });
                    });
            });
    };
    _is_landing_unfinished = true;
    if (IsReread) {
        const auto EditorLoad = View.hold_load();
        _saving.create_version(QStringLiteral("Before reading as ") + ShortLabel, VERSION_TRIGGER_AUTO_POLISH);
        Open.edit_record([&Kind, &Result](Proposal& Record) {
            Record.ImportKind = Kind;
            Record.ImportPlanJson = Result->PlanJson;
        });
        const OpenProposalLoading Loading(Open);
        if (IsBuiltTaken) {
            Open.offer_built_text(Prepared.Build.Html, std::move(Result->Document));
        }
        if (!Open.adopt_offered_text(BuiltHtml)) {
            View.load_html(BuiltHtml);
        }
        // The page view's printed type; a proposal that keeps the source's formatting only
        // loses the headings' relative size step.
        _navigation.typeset_loaded_document();
        // The typesetting settled the first pages.
        _first_pages.tidy_first_pages(true);
        Open.adopt_document_sections();
        // Loading a document resets its page margins: the proposal's go back on.
        Open.tell_page_setup_changed();
        FinishLater(Open.id());
        return;
    }
    // The new proposal and its kept original are stored in the next turn, and it is opened in
    // the one after. A proposal opened before it is shown keeps the window; the import is
    // stored all the same.
    QTimer::singleShot(
        0, this,
        [this, Result, Context, Plan, ImportHtml, BuiltHtml, FileName, ForeignNames, IsBuiltTaken, FinishLater,
         ShownId = Open.id(), ShownDocument = QPointer<QTextDocument>(&_document.Open.text())] {
            if (!_document.is_alive()) {
                _is_landing_unfinished = false;
                return;
            }
            _store_landed_import(Result, *Context, Plan, ImportHtml, BuiltHtml, FileName, ForeignNames, IsBuiltTaken,
                                 FinishLater, ShownId, ShownDocument);
        });
}

void ImportLanding::_store_landed_import(const std::shared_ptr<ImportReadResult>& Result, const ImportContext& Context,
                                         const ImportPlan& Plan, const QString& ImportHtml, const QString& BuiltHtml,
                                         const QString& FileName, const QStringList& ForeignNames, bool IsBuiltTaken,
                                         const std::function<void(std::optional<qint64>)>& FinishLater,
                                         std::optional<qint64> ShownId, const QPointer<QTextDocument>& ShownDocument) {
    const ImportedProposal& Imported = Result->Analysis->Imported;
    const QString& Kind = Result->Kind;
    Proposal NewProposal;
    NewProposal.OrganizationId = Context.Profile.OrganizationId;
    NewProposal.GrantCallId = Context.GrantCallId;
    NewProposal.Title = landed_title(*Result);
    NewProposal.DonorName = Context.Call ? Context.Call->DonorName : QString();
    NewProposal.ContentHtml = ImportHtml;
    NewProposal.ThemeName = DEFAULT_THEME_NAME;
    NewProposal.ImportedFrom = FileName;
    NewProposal.PreserveSourceFormatting = Imported.PreserveSourceFormatting;
    NewProposal.ImportKind = Kind;
    NewProposal.ImportPlanJson = Result->PlanJson;
    // A donor's template keeps its own running lines; another organisation's proposal
    // loses its names there as everywhere else.
    apply_imported_page_furniture(NewProposal, Imported, Kind == KIND_TEMPLATE ? QStringList() : ForeignNames);
    // The new proposal, its untouched import kept as a version and the record read back are
    // written on a worker: the texts grow with the document. The store is a copy: it holds
    // only the file's path and opens its own connection.
    const ProposalRepository Store = _document.Services.Proposals;
    const QString VersionLabel = QStringLiteral("Imported original \u00b7 ") + FileName;
    run_in_background(
        this, BackgroundOptions{},
        [Store, NewProposal = std::move(NewProposal), VersionLabel,
         WordCount = Result->ImportWordCount]() mutable -> std::pair<std::optional<Proposal>, QString> {
            try {
                // Taken, not copied: the texts go with the write, not with this task.
                Proposal Stored = std::move(NewProposal);
                Stored.Id = Store.save(Stored);
                // Its words were counted while the file was read.
                Store.create_version(Stored, VersionLabel, VERSION_TRIGGER_AUTO_POLISH, CREATED_BY, false, false,
                                     WordCount);
                // Only the stored texts' places: the landing holds the texts already, and
                // reading them back would hold them twice.
                Proposal ReadBack = Store.get_by_id_without_content(*Stored.Id).value_or(Stored);
                ReadBack.ContentHtml.clear();
                ReadBack.ImportPlanJson.clear();
                return {std::move(ReadBack), QString()};
            } catch (const std::exception& Error) {
                return {std::nullopt, QString::fromUtf8(Error.what())};
            }
        },
        [this, Result, BuiltHtml, Call = Context.Call, Plan, IsBuiltTaken, FinishLater, ShownId,
         ShownDocument](const std::optional<std::pair<std::optional<Proposal>, QString>>& Stored) {
            if (!Stored || !Stored->first) {
                _is_landing_unfinished = false;
                const QString Why = Stored ? Stored->second : QString();
                log_exception(QStringLiteral("import landing"), Why);
                _status.show_message(
                    QStringLiteral("The imported proposal could not be stored (") + Why + QStringLiteral(")."), 0);
                return;
            }
            // Opened as stored, with the built document in the editor; the landing's save
            // writes it. Another proposal opened before that keeps the window.
            Proposal Landed = *Stored->first;
            Landed.ContentHtml = BuiltHtml;
            Landed.ImportPlanJson = Result->PlanJson;
            if (!_document.is_alive() || _document.Open.id() != ShownId || &_document.Open.text() != ShownDocument) {
                _is_landing_unfinished = false;
                return;
            }
            if (IsBuiltTaken) {
                // The editor takes a document in only in its own default font: the one it was
                // built in, the page view's.
                const QFont& Font = Result->Request.DocumentFont;
                if (Font.pointSizeF() > 0) {
                    _document.View.set_body_font(Font.family(), Font.pointSizeF());
                }
                _navigation.offer_read_document(Result->Prepared->Build.Html, std::move(Result->Document),
                                                Result->Sections);
            }
            // Opened step by step, each step in a turn of its own; the landing goes on once
            // it is open, unless another proposal was opened first.
            _navigation.open_proposal(Landed, Call, false, &Plan, [this, FinishLater](bool IsOpened) {
                if (!IsOpened) {
                    _is_landing_unfinished = false;
                    return;
                }
                FinishLater(_document.Open.id());
            });
        });
}

void ImportLanding::_check_body_size_then(std::optional<double> SizePt, const std::function<bool()>& IsCurrent,
                                          std::function<void(bool)> Then) {
    if (!SizePt || *SizePt == 0.0) {
        Then(false);
        return;
    }
    // The body start is found in this turn; the blocks are read a few at a time in the turns
    // that follow, so a long document holds the window no longer than one of them.
    std::shared_ptr<BodySizeCheck> Check;
    try {
        QTextDocument& Document = _document.Open.text();
        Check = std::make_shared<BodySizeCheck>(Document, *SizePt, section_body_start_block(Document));
    } catch (const std::exception& Error) {
        log_exception(QStringLiteral("body size check"), Error);
        Then(false);
        return;
    }
    // A turn the landing's other work has already kept busy is left to it.
    auto Sharing = std::make_shared<TurnSharing>(nullptr);
    const int StepMs = TurnSharing::step_ms(_document.Open.text());
    auto Turn = std::make_shared<std::function<void()>>();
    *Turn = [this, Check, IsCurrent, Then = std::move(Then), Sharing, StepMs,
             Weak = std::weak_ptr<std::function<void()>>(Turn)] {
        if (!IsCurrent()) {
            _is_landing_unfinished = false;
            return;
        }
        if (!Sharing->should_wait(&_document.Open.text()) && Check->step(QDeadlineTimer(StepMs))) {
            Then(Check->is_at_size());
            return;
        }
        if (const auto Self = Weak.lock()) {
            _body_check_timer->callOnTimeout(
                this, [Self] { (*Self)(); }, Qt::SingleShotConnection);
            _body_check_timer->start(0);
        }
    };
    _body_check_timer->callOnTimeout(
        this, [Turn] { (*Turn)(); }, Qt::SingleShotConnection);
    _body_check_timer->start(0);
}

bool ImportLanding::_settle_landed_plan(ImportPlan& Plan, std::optional<double> BuiltBodySize, bool IsBodyAtSize,
                                        bool IsKeptWordsNoted) {
    OpenProposal& Open = _document.Open;
    // What the writer typed since the document was shown stays theirs to undo.
    const bool IsUntouched = !_document.Open.text().isUndoAvailable();
    bool IsPlanAsStored = false;
    {
        const OpenProposalLoading Loading(Open);
        // The size the reading thread found for this document when it brought one: the
        // check before this turn found every body block at it, or the pass sets it.
        const double BodySize = IsBodyAtSize ? *BuiltBodySize : unify_body_size(BuiltBodySize);
        IsPlanAsStored = BuiltBodySize == BodySize;
        set_plan_extra(Plan, QStringLiteral("body_size_pt"), BodySize);
        // The source's words the rewritten sections hold until their drafts are the program's:
        // noted by the reading thread in the document it built, or here.
        if (!IsKeptWordsNoted && note_kept_slot_words(Plan, Open.text())) {
            IsPlanAsStored = false;
        }
    }
    Open.set_import_plan(Plan);
    // The Contents numbers need the pages counted, so they follow the load; they belong to
    // the landing all the same, and undo starts after them. A long document is still being
    // counted: its numbers follow once the count is done.
    if (_document.View.is_page_count_settled()) {
        refresh_contents();
    } else {
        _refresh_import_contents_when_counted();
    }
    if (IsUntouched) {
        _document.Open.text().clearUndoRedoStacks();
    }
    return IsPlanAsStored;
}

void ImportLanding::_finish_landing(ImportReadResult& Result, const ImportPlan& Plan, bool IsPlanAsStored,
                                    const QStringList& ReadWarnings, bool HasCall, const QString& FileName,
                                    const QString& ShortLabel) {
    OpenProposal& Open = _document.Open;
    // The plan with its body size goes with the document, so a reopened proposal has it
    // (as stored at the start when the built document brought its size).
    // The reading's text goes to the record, so a later plan's text never stands beside it.
    QString PlanJson = std::exchange(Result.PlanJson, QString());
    if (!IsPlanAsStored) {
        // The record as last stored lets go of the old text too, as save_plan's does: the
        // landing's save below stores the new one.
        Open.release_saved_plan_text();
        Open.edit_record([](Proposal& Record) { Record.ImportPlanJson = QString(); });
        PlanJson = QString();
        PlanJson = Plan.to_json();
    }
    Open.edit_record([&PlanJson](Proposal& Record) { Record.ImportPlanJson = std::move(PlanJson); });
    _review.ensure_markers();

    QStringList Warnings = ReadWarnings;
    if (!HasCall && plan_leaves_call_blanks(Plan)) {
        Warnings.append(NO_GRANT_CALL_WARNING);
    }
    if (!Warnings.isEmpty()) {
        // A toast of its own, not the status line the writing run takes over at once: it
        // stays until the writer dismisses it.
        show_toast(
            _document.Screen, Warnings.join(QLatin1Char(' ')), QStringLiteral("warning"), QStringLiteral("Dismiss"),
            [] {}, 0);
    }
    show_toast(
        _document.Screen, plan_summary_toast(Plan, FileName, ShortLabel), QStringLiteral("success"),
        QStringLiteral("View report"),
        [Self = QPointer<ImportReview>(&_review)] {
            if (Self) {
                Self->open_report();
            }
        },
        SUMMARY_TOAST_MS);

    emit RunReset();
    _source_hashes = Result.Analysis->Outline.SourceShingleHashes;
    if (plan_is_unsure_whose(Plan)) {
        // Kept as written until the writer says whose it is: asked once, after the landing
        // has shown the page.
        QTimer::singleShot(0, this, [this, LandedId = Open.id(), LandedPlan = Open.import_plan()] {
            if (_document.is_alive() && _document.Open.id() == LandedId && _document.Open.import_plan() == LandedPlan) {
                _ask_whose_proposal();
            }
        });
    }
}

void ImportLanding::_ask_whose_proposal() {
    // Beside the page, not over it: the writer may read the file before answering.
    auto* Box = new QMessageBox(QMessageBox::Question, QStringLiteral("Whose proposal is this?"),
                                QStringLiteral("The file does not say plainly which organisation is applying. Its "
                                               "words are kept as written until you choose."),
                                QMessageBox::NoButton, _document.Screen);
    Box->setObjectName(WHOSE_PROPOSAL_QUESTION);
    Box->setAttribute(Qt::WA_DeleteOnClose);
    Box->setWindowModality(Qt::NonModal);
    QPushButton* Keep = Box->addButton(READ_AS_OWN_LABEL, QMessageBox::AcceptRole);
    QPushButton* Rewrite = Box->addButton(SCENARIO_LABELS.first().second, QMessageBox::ActionRole);
    Box->setDefaultButton(Keep);
    Box->setEscapeButton(Keep);
    connect(Box, &QMessageBox::buttonClicked, this,
            [this, Rewrite,
             LandedPlan = std::weak_ptr<ImportPlan>(_document.Open.import_plan())](QAbstractButton* Clicked) {
                const std::shared_ptr<ImportPlan> Plan = _document.Open.import_plan();
                if (!_document.is_alive() || !Plan || Plan != LandedPlan.lock()) {
                    return;
                }
                if (Clicked == Rewrite) {
                    emit _review.RereadRequested(KIND_PROPOSAL);
                    return;
                }
                // The answer stands for the proposal's later readings and menus.
                note_whose_proposal(*Plan, true);
                save_plan();
            });
    Box->show();
}

void ImportLanding::_let_go_of_the_read(ImportReadResult& Result) {
    Result.OutlineNodes.reset();
    Result.Document.reset();
    Result.Sections.reset();
    // Freed on a thread of its own, and the heap hands what they held back to the system
    // there: a long import's texts and trees take a while to free.
    auto Left = std::make_shared<LeftOfTheRead>(
        LeftOfTheRead{std::move(Result.Analysis), std::move(Result.Prepared), std::exchange(Result.PackedOutline, {}),
                      std::exchange(Result.PlanJson, {}), std::exchange(Result.Slots, {})});
    run_in_background(
        this, BackgroundOptions{},
        [Left] {
            *Left = LeftOfTheRead();
            hand_back_freed_memory();
            return true;
        },
        [](const std::optional<bool>&) {});
}

void ImportLanding::_start_landed_run(const ImportReadResult& Result, const SlotsBySection& Slots,
                                      const QStringList& ForeignNames,
                                      const std::shared_ptr<const OutlineNodes>& Nodes) {
    // The writing run starts, and the landed document is saved, in the next turn. Another
    // proposal opened meanwhile has stored this one.
    QTimer::singleShot(0, this,
                       [this, LandedId = _document.Open.id(), LandedPlan = _document.Open.import_plan(), Slots,
                        Requirements = job_requirements(Result.Prepared->Requirements), ForeignNames, Nodes] {
                           if (!_document.is_alive() || _document.Open.id() != LandedId ||
                               _document.Open.import_plan() != LandedPlan) {
                               _is_landing_unfinished = false;
                               return;
                           }
                           {
                               // The background save below writes the plan the run leaves, after the run
                               // has started: it is not written a second time, on the GUI thread, here.
                               _is_plan_saved_with_record = !_document.Open.is_loading() && _document.Open.is_open();
                               const auto Reset = qScopeGuard([this] { _is_plan_saved_with_record = false; });
                               // The outline's sections as the reading thread unpacked them: the GUI
                               // thread unpacks none of a long document's outline for the jobs.
                               emit RunRequested(LandedPlan, Slots, Requirements, Nodes, ForeignNames, _source_hashes);
                           }
                           // The save follows in a turn of its own, so the stored plan is the one the run
                           // left; a later save or the window's close waits for its write. Until then the
                           // proposal counts as changed: opening another one, or closing the window, in
                           // between stores it on the way out.
                           _document.Open.mark_changed();
                           // The record as stored holds the built HTML the page was loaded from: the
                           // save writes the page's own, and the two would stand side by side.
                           _document.Open.release_saved_content_text();
                           QTimer::singleShot(0, this, [this, LandedId] {
                               _is_landing_unfinished = false;
                               if (_document.is_alive() && _document.Open.id() == LandedId) {
                                   _saving.save_in_background();
                               }
                           });
                       });
}

// ---- Page furniture ---------------------------------------------------------------------

void ImportLanding::apply_imported_page_furniture(Proposal& NewProposal, const ImportedProposal& Imported,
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

// ---- Fonts ------------------------------------------------------------------------------

QString ImportLanding::_resolve_imported_fonts(const ImportedProposal& Imported) {
    if (Imported.EmbeddedFontFamilies.isEmpty()) {
        return Imported.ContentHtml;
    }
    return _resolve_fonts_in(Imported.ContentHtml, Imported);
}

QString ImportLanding::_resolve_fonts_in(const QString& Html, const ImportedProposal& Imported) {
    if (Imported.EmbeddedFontFamilies.isEmpty()) {
        return resolve_font_placeholders(Html, {});
    }
    try {
        register_saved_fonts();
        return resolve_font_placeholders(Html, Imported.EmbeddedFontFamilies, Imported.EmbeddedFontSamples);
    } catch (const std::exception&) {
        // A face that cannot be used only loses its name: the fallback families draw it.
        return resolve_font_placeholders(Html, {});
    }
}

// ---- Body size and Contents -------------------------------------------------------------

double ImportLanding::unify_body_size(std::optional<double> SizePt) {
    QTextDocument& Document = _document.Open.text();
    const int StartBlock = section_body_start_block(Document);
    const std::optional<double> Size = SizePt && *SizePt != 0.0 ? SizePt : std::nullopt;
    try {
        return unify_body_font_size(Document, Size, StartBlock);
    } catch (const std::exception& Error) {
        log_exception(QStringLiteral("unify body size"), Error);
        return 0.0;
    }
}

void ImportLanding::_refresh_import_contents_when_counted() {
    const std::optional<qint64> LandedId = _document.Open.id();
    _document.View.when_pages_settled(
        this,
        [this, LandedId](int) {
            if (!_document.is_alive() || _document.Open.id() != LandedId || !_document.Open.import_plan()) {
                return;
            }
            // Still part of the landing while the writer has not changed anything since.
            const bool IsUntouched = !_document.Open.text().isUndoAvailable();
            if (refresh_contents() == 0) {
                return;
            }
            if (IsUntouched) {
                _document.Open.text().clearUndoRedoStacks();
            }
            _saving.save_in_background();
        },
        Qt::SingleShotConnection);
}

int ImportLanding::refresh_contents(ContentsEdit Edit) {
    MakerView& View = _document.View;
    QTextDocument& Document = _document.Open.text();
    // The Contents rows: each row anchor's first block. Only the blocks whose formats hold
    // one have their names read, not every anchor of a long document.
    QList<std::pair<QString, QTextBlock>> Rows;
    const AnchorPrefixFormats RowAnchors(Document, contents_row_prefixes());
    QSet<QString> Seen;
    for (QTextBlock Block = RowAnchors.any() ? Document.begin() : QTextBlock(); Block.isValid(); Block = Block.next()) {
        if (!RowAnchors.first_prefix(Block)) {
            continue;
        }
        for (const QString& Name : block_anchor_names(Block)) {
            if (Name.startsWith(TOC_ANCHOR_PREFIX) && !Seen.contains(Name)) {
                Seen.insert(Name);
                Rows.append({Name.mid(TOC_ANCHOR_PREFIX.size()), Block});
            }
        }
    }
    if (Rows.isEmpty()) {
        return 0;
    }
    std::sort(Rows.begin(), Rows.end(),
              [](const auto& Left, const auto& Right) { return Left.second.position() < Right.second.position(); });
    QHash<QString, int> Headings;
    for (const auto& [SourceId, Range] : section_ranges(Document)) {
        Headings.insert(SourceId, Range.first);
    }
    const int CoverPages = View.cover_page_count();
    std::optional<ProgramEditScope> Numbered;
    if (Edit == ContentsEdit::IMPORTS_OWN) {
        Numbered.emplace(Document);
    }

    int Changed = 0;
    // The edit block opens with the first number written: a refresh that changes nothing
    // leaves the document as it was, not even a step in its history.
    std::optional<QTextCursor> Step;
    const auto EndStep = qScopeGuard([&Step] {
        if (Step) {
            Step->endEditBlock();
        }
    });
    for (const auto& [SourceId, AnchorBlock] : Rows) {
        const auto Heading = Headings.constFind(SourceId);
        if (Heading == Headings.cend()) {
            continue;
        }
        const int Page = std::max(1, View.page_of_block(Document.findBlockByNumber(*Heading)) - CoverPages);
        const QString PageText = QString::number(Page);
        const QTextCursor AtAnchor(AnchorBlock);
        QTextTable* Table = AtAnchor.currentTable();
        if (!Table || Table->columns() < 2) {
            continue;
        }
        const QTextTableCell NameCell = Table->cellAt(AtAnchor);
        if (!NameCell.isValid()) {
            continue;
        }
        const QTextTableCell NumberCell = Table->cellAt(NameCell.row(), Table->columns() - 1);
        QTextCursor Cell = NumberCell.firstCursorPosition();
        Cell.setPosition(NumberCell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
        if (Cell.selectedText().remove(ZERO_WIDTH).trimmed() == PageText) {
            continue;
        }
        if (!Step) {
            Step.emplace(&Document);
            if (Edit == ContentsEdit::WITH_LAST_EDIT) {
                Step->joinPreviousEditBlock();
            } else {
                Step->beginEditBlock();
            }
        }
        Cell.insertText(PageText);
        ++Changed;
    }
    return Changed;
}

// ---- The plan ------------------------------------------------------------

void ImportLanding::save_plan() {
    OpenProposal& Open = _document.Open;
    if (!Open.record() || !Open.import_plan()) {
        return;
    }
    // A plan write still on the worker lands and settles first: its older text would
    // otherwise follow this one into the store and the record.
    _saving.wait_for_write();
    // The record as last stored lets go of its copy of the plan's text from before, which a
    // long import's outline makes large: without it, the proposal only counts as changed until
    // the plan is stored, below or by the whole record's save that follows.
    Open.release_saved_plan_text();
    // The record's own text goes before the new one is made, or a long import's two would
    // stand side by side; should the new one fail, the record takes the stored one back.
    const std::optional<qint64> Id = Open.record()->Id;
    if (Id) {
        Open.edit_record([](Proposal& Record) { Record.ImportPlanJson = QString(); });
    }
    // The text is made as UTF-8 and stored so, the record taking it afterwards: while the
    // database makes the row anew (the page's HTML read back beside the plan), no text of the
    // plan is held as QString.
    QByteArray PlanUtf8;
    try {
        PlanUtf8 = Open.import_plan()->to_json_utf8();
    } catch (...) {
        if (Id) {
            const std::optional<Proposal> Row = _document.Services.Proposals.get_by_id(*Id);
            Open.edit_record(
                [&Row](Proposal& Record) { Record.ImportPlanJson = Row ? Row->ImportPlanJson : QString(); });
        }
        throw;
    }
    const auto TakeText = [&Open, &PlanUtf8] {
        Open.edit_record([&PlanUtf8](Proposal& Record) {
            Record.ImportPlanJson = QString::fromUtf8(std::exchange(PlanUtf8, QByteArray()));
        });
    };
    if (!Id || _is_plan_saved_with_record) {
        TakeText();
        return;
    }
    try {
        // The plan column alone: the document and the update time stay as they are.
        _document.Services.Proposals.update_import_plan(*Id, PlanUtf8);
    } catch (...) {
        TakeText();
        throw;
    }
    TakeText();
    // The stored row holds this plan now, and so does the record as last stored.
    Open.mark_plan_text_stored();
}

void ImportLanding::save_plan_in_background() {
    OpenProposal& Open = _document.Open;
    if (!Open.record() || !Open.import_plan()) {
        return;
    }
    if (!Open.record()->Id) {
        // A record never stored takes the plan for its first save.
        save_plan();
        return;
    }
    // A copy of the plan as it stands: the lists and the packed outline are shared with the
    // open one until the GUI thread changes them, and its text is made on the worker.
    auto Plan = std::make_shared<const ImportPlan>(*Open.import_plan());
    _saving.store_import_plan_in_background([Plan] { return Plan->to_json_utf8(); });
}
