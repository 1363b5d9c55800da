// The review of an imported proposal: its markers, its report and the editor's import menu.
#include "screens/proposal_maker/import/import_review.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <algorithm>

#include "platform/app_paths.h"
#include "screens/proposal_maker/import/display/import_report_dialog.h"
#include "screens/proposal_maker/import/display/review_markers.h"
#include "screens/proposal_maker/import/writing/image_frames.h"
#include "screens/proposal_maker/maker_constants.h"
#include "screens/proposal_maker/maker_context.h"
#include "screens/proposal_maker/open_proposal.h"
#include "screens/proposal_maker/roles/maker_saving.h"
#include "screens/proposal_maker/roles/maker_view.h"
#include "services/donor_export/donor_template_exporter.h"
#include "services/import/base/import_kinds.h"
#include "services/import/build/import_document_builder.h"
#include "services/import/intake/import_pipeline.h"
#include "services/import/plan/import_plan_extras.h"

ImportReview::ImportReview(MakerContext& Document, MakerSaving& Saving) : _document(Document), _saving(Saving) {}

// ---- Review markers ----------------------------------------------------------------------

void ImportReview::ensure_markers() {
    if (!_markers) {
        OpenProposal* Open = &_document.Open;
        // The painter gets a callable instead of a plan, so each time it asks it sees the plan
        // open at that moment; null means no plan.
        _markers = new ReviewMarkerPainter(&_document.View.text_view(), *Open,
                                           [Open]() -> const ImportPlan* { return Open->import_plan().get(); });
        // Installed once, together with the painter. clear_markers() does not take it out again,
        // so the extender itself checks at each menu opening whether a plan is there.
        _document.View.set_context_menu_extender(
            [this](QMenu* Menu, QPoint Position) { _extend_editor_context_menu(Menu, Position); });
    }
    _markers->schedule_repaint();
}

void ImportReview::clear_markers() {
    if (_markers) {
        _markers->clear();
    }
}

void ImportReview::repaint_markers() {
    if (_markers) {
        _markers->schedule_repaint();
    }
}

ImportReportDialog* ImportReview::report() const {
    return _report;
}

// ---- The import report ------------------------------------------------------------------

void ImportReview::open_report() {
    if (!_document.is_alive() || !_document.Open.import_plan()) {
        return;
    }
    // At most one report is watched at a time: the old dialog is closed and left to the event loop
    // to delete before _report is pointed at the new one.
    if (_report) {
        _report->close();
        _report->deleteLater();
    }
    // The dialog is given the screen, not this review, so its callbacks go through a guarded
    // pointer and do nothing once the review has been destroyed.
    const QPointer<ImportReview> Self(this);
    auto* Dialog = new ImportReportDialog(
        *_document.Open.import_plan(),
        plan_extra(*_document.Open.import_plan(), QStringLiteral("score_line")).to_string(),
        [Self](const QString& SourceId) {
            if (Self) {
                Self->mark_checked(SourceId);
            }
        },
        [Self](const QString& SourceId, const QString& Key) {
            if (Self) {
                emit Self->MatchChangeRequested(SourceId, Key);
            }
        },
        [Self](const QString& SourceId) {
            if (Self) {
                // False stands for not confirmed yet, so the writer is asked before the section is
                // written again.
                emit Self->RegenerateRequested(SourceId, false);
            }
        },
        [Self](const QString& SourceId) {
            if (Self) {
                Self->jump_to(SourceId);
            }
        },
        _document.Screen);
    // What a template build left out is named in the report's notes; reading the kept copy
    // as a filled proposal keeps it, offered beside them.
    const bool ReadAsTemplate = _document.Open.record() && _document.Open.record()->ImportKind == KIND_TEMPLATE;
    if (ReadAsTemplate && source_copy()) {
        Dialog->offer_reading_as_proposal([Self] {
            if (Self) {
                emit Self->RereadRequested(KIND_PROPOSAL);
            }
        });
    }
    // The report reads the open proposal's plan: it goes when another proposal is opened,
    // and holds that plan until then.
    connect(&_document.Open, &OpenProposal::Opened, Dialog, &QObject::deleteLater);
    // The empty slot is there for its capture: the connection holds a copy of the plan's pointer,
    // which keeps the plan alive for the dialog even after the open proposal has moved to another
    // plan. It is released when the connection goes.
    connect(Dialog, &QObject::destroyed, this, [Kept = _document.Open.import_plan()] {});
    _report = Dialog;
    Dialog->show();
}

// Shared by the report and the editor's menu. The item is looked up by id at the time of the call,
// so with no plan open, or an id the plan does not know, nothing changes and no signal goes out.
void ImportReview::mark_checked(const QString& SourceId) {
    PlanItem* Item = _document.Open.import_plan() ? _document.Open.import_plan()->item(SourceId) : nullptr;
    if (!Item) {
        return;
    }
    // The flag is set before the signal, so whoever stores the plan on PlanChanged already finds
    // the section checked, and the repaint sees it too.
    Item->IsChecked = true;
    emit PlanChanged();
    repaint_markers();
}

void ImportReview::jump_to(const QString& SourceId) {
    // A section without an anchor in the document yields a default QTextBlock, which is invalid,
    // and the caret then stays where it is.
    const QTextBlock Heading = anchor_map(_document.Open.text()).value(section_anchor(SourceId));
    if (!Heading.isValid()) {
        return;
    }
    _document.View.set_caret(QTextCursor(Heading));
    _document.View.show_caret();
}

// ---- The editor's import menu -----------------------------------------------------------

void ImportReview::_extend_editor_context_menu(QMenu* Menu, QPoint Position) {
    if (!_document.Open.import_plan()) {
        return;
    }
    const ImportPlan& Plan = *_document.Open.import_plan();
    QTextEdit* Editor = &_document.View.text_view();
    const QPointer<ImportReview> Self(this);
    // Present only when the click falls on an image frame. The cursor is captured by value, so the
    // action still knows its frame after this function has returned.
    if (const std::optional<QTextCursor> Frame = frame_image_at(*Editor, Position)) {
        Menu->addSeparator();
        connect(Menu->addAction(QStringLiteral("\U0001F4E5 Import image\u2026")), &QAction::triggered, this,
                [Self, Cursor = *Frame] {
                    if (Self) {
                        Self->_import_image_into_frame(Cursor);
                    }
                });
    }
    const QTextDocument& Document = _document.Open.text();
    const int Block = Editor->cursorForPosition(Position).blockNumber();
    QString SourceId;
    for (const auto& [Id, Range] : section_ranges(Document)) {
        // Both ends of a range belong to the section: with a range of 4 to 9, clicks in blocks 4
        // and 9 both count and block 10 does not. A click outside all ranges leaves SourceId
        // empty.
        if (Range.first <= Block && Block <= Range.second) {
            SourceId = Id;
            break;
        }
    }
    Menu->addSeparator();
    // Item is null both for a click outside the sections and for a section the plan does not hold;
    // only the entries about one section are then left out, and the rest of the menu still
    // follows.
    if (const PlanItem* Item = SourceId.isEmpty() ? nullptr : Plan.item(SourceId)) {
        // A section already checked, or one whose marker is MARKER_FILLED, gets no entry for
        // checking it.
        if (!Item->IsChecked && Item->Marker != MARKER_FILLED) {
            connect(Menu->addAction(QStringLiteral("\u2713 Mark this section as checked")), &QAction::triggered, this,
                    [Self, SourceId] {
                        if (Self) {
                            Self->mark_checked(SourceId);
                        }
                    });
        }
        // Writing again is offered only where the plan has slots for this section, since a section
        // without them gives a run nothing to fill.
        if (!section_slots(slots_from_plan(Plan), SourceId).isEmpty()) {
            connect(Menu->addAction(QStringLiteral("\u21BB Write this section again")), &QAction::triggered, this,
                    [Self, SourceId] {
                        if (Self) {
                            emit Self->RegenerateRequested(SourceId, false);
                        }
                    });
        }
    }
    connect(Menu->addAction(QStringLiteral("\U0001F4CB Import report\u2026")), &QAction::triggered, this,
            &ImportReview::open_report);
    const QStringList Anchors = anchor_map(Document).keys();
    // The entry appears only if the document has at least one anchor with the contents prefix.
    if (std::any_of(Anchors.cbegin(), Anchors.cend(),
                    [](const QString& Name) { return Name.startsWith(TOC_ANCHOR_PREFIX); })) {
        connect(Menu->addAction(QStringLiteral("\u21BB Update page numbers in Contents")), &QAction::triggered, this,
                [Self] {
                    if (Self) {
                        emit Self->ContentsRefreshRequested();
                    }
                });
    }
    const QString CurrentKind = _document.Open.record() ? _document.Open.record()->ImportKind : QString();
    // CurrentKind is empty when no record is open, and a kind without an entry in the short labels
    // does not count either; in both cases the submenu is left out.
    const bool IsScenarioKind = std::any_of(SCENARIO_SHORT_LABELS.cbegin(), SCENARIO_SHORT_LABELS.cend(),
                                            [&](const auto& Entry) { return Entry.first == CurrentKind; });
    // This return ends the menu for such imports, so an entry meant for every import has to be
    // added above it.
    if (!IsScenarioKind || !source_copy()) {
        return;
    }
    QMenu* ReadAs = Menu->addMenu(QStringLiteral("\U0001F4C4 Read as something else"));
    // A filled proposal is either kept as the writer's own or rewritten: the two stand first.
    const bool IsKept = CurrentKind == KIND_PROPOSAL && plan_keeps_as_written(*_document.Open.import_plan());
    QList<std::pair<QString, QString>> Choices = {{READ_AS_OWN, READ_AS_OWN_LABEL}};
    Choices.append(SCENARIO_LABELS);
    for (const auto& [Kind, Label] : std::as_const(Choices)) {
        // Keeps the two readings of a filled proposal apart. With KIND_PROPOSAL and IsKept true,
        // READ_AS_OWN is ticked and KIND_PROPOSAL is not; with IsKept false it is the other way
        // round. For another kind, such as KIND_TEMPLATE, IsKept is false and only the matching
        // entry is ticked.
        const bool IsCurrent = Kind == READ_AS_OWN ? IsKept : Kind == CurrentKind && !(IsKept && Kind == KIND_PROPOSAL);
        QAction* Entry = ReadAs->addAction(Label);
        Entry->setCheckable(true);
        Entry->setChecked(IsCurrent);
        // The current reading is shown ticked but cannot be chosen, so the same reading is not
        // asked for again from here.
        Entry->setEnabled(!IsCurrent);
        // Copied into a named local: a lambda may not capture a structured binding everywhere.
        const QString ChosenKind = Kind;
        connect(Entry, &QAction::triggered, this, [Self, ChosenKind] {
            if (Self) {
                emit Self->RereadRequested(ChosenKind);
            }
        });
    }
}

void ImportReview::_import_image_into_frame(const QTextCursor& Cursor) {
    // Saves at once, but only when the call reports that an image went into the frame; otherwise
    // no save is started.
    if (import_image_into_frame(_document.View.text_view(), Cursor, QDir(data_dir_path()).filePath(PICTURES_DIR_NAME),
                                _document.Screen)) {
        _saving.save_now();
    }
}

// Worked out afresh at each call, so the entries that need the copy follow its present state.
// Without an open plan the answer is none, the same as for a copy that is gone.
std::optional<QString> ImportReview::source_copy() const {
    if (!_document.Open.import_plan()) {
        return std::nullopt;
    }
    return kept_source_copy(*_document.Open.import_plan());
}
