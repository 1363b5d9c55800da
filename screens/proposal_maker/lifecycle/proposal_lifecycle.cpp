// The three ways of reaching a proposal and the one load routine they end in, the "Open:"
// chooser, the title, the switch between the empty state and the editor, and the reset
// hand-off.
#include "screens/proposal_maker/lifecycle/proposal_lifecycle.h"
#include "screens/proposal_maker/editor/words_ahead.h"

#include <QComboBox>
#include <QFont>
#include <QFrame>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <exception>
#include <memory>
#include <optional>
#include <utility>

#include "platform/crash_logger.h"
#include "platform/process_memory.h"
#include "screens/proposal_maker/lifecycle/pickers.h"
#include "screens/proposal_maker/lifecycle/printed_typography.h"
#include "screens/proposal_maker/maker_constants.h"
#include "screens/proposal_maker/maker_context.h"
#include "screens/proposal_maker/maker_services.h"
#include "screens/proposal_maker/open_proposal.h"
#include "screens/proposal_maker/roles/maker_budget.h"
#include "screens/proposal_maker/roles/maker_first_pages.h"
#include "screens/proposal_maker/roles/maker_navigation.h"
#include "screens/proposal_maker/roles/maker_pages.h"
#include "screens/proposal_maker/roles/maker_panel.h"
#include "screens/proposal_maker/roles/maker_saving.h"
#include "screens/proposal_maker/roles/maker_status.h"
#include "screens/proposal_maker/roles/maker_view.h"
#include "screens/proposal_maker/roles/maker_view_loading.h"
#include "screens/proposal_maker/templates/template_apply.h"
#include "services/document/column_pictures.h"
#include "services/document/contents_page.h"
#include "services/document/document_anchors.h"
#include "services/document/placeholder_marks.h"
#include "services/document/print_layout.h"
#include "services/import/plan/import_plan_extras.h"
#include "widgets/dialogs.h"
#include "widgets/feedback.h"

namespace {

// Runs the steps in order, each in a turn of the event loop of its own, while IsCurrent holds;
// Done is told true after the last step, false when IsCurrent failed before a step.
void run_steps_in_turns(QObject* Context, QList<std::function<void()>> Steps, std::function<bool()> IsCurrent,
                        std::function<void(bool)> Done) {
    struct Run {
        QList<std::function<void()>> Steps;
        std::function<bool()> IsCurrent;
        std::function<void(bool)> Done;
        qsizetype Next = 0;
    };
    auto State = std::make_shared<Run>(Run{std::move(Steps), std::move(IsCurrent), std::move(Done)});
    auto Turn = std::make_shared<std::function<void()>>();
    *Turn = [Context, State, Weak = std::weak_ptr<std::function<void()>>(Turn)] {
        if (!State->IsCurrent()) {
            // The steps left (and whatever they hold) go now, before the caller hears of it.
            State->Steps.clear();
            State->Done(false);
            return;
        }
        State->Steps[State->Next++]();
        if (State->Next == State->Steps.size()) {
            State->Steps.clear();
            State->Done(true);
            return;
        }
        if (const auto Self = Weak.lock()) {
            QTimer::singleShot(0, Context, [Self] { (*Self)(); });
        }
    };
    QTimer::singleShot(0, Context, [Turn] { (*Turn)(); });
}

// How long after the opening's end the heap hands back what was freed.
constexpr int MEMORY_HAND_BACK_DELAY_MS = 1000;

// The open proposal chosen again: its long texts, just stored, are those of the page's record
// (Page). They are shared with it, not held twice while the one chosen is read beside the one
// on the page.
void share_texts_with_page(Proposal& Read, const Proposal& Page) {
    if (Read.Id != Page.Id) {
        return;
    }
    if (Read.ContentHtml == Page.ContentHtml) {
        Read.ContentHtml = Page.ContentHtml;
    }
    if (Read.ImportPlanJson == Page.ImportPlanJson) {
        Read.ImportPlanJson = Page.ImportPlanJson;
    }
}

}  // namespace

ProposalLifecycle::ProposalLifecycle(MakerContext& Document, MakerViewLoading& Loading, MakerStatus& Status,
                                     MakerSaving& Saving, MakerPages& Pages, MakerNavigation& Navigation,
                                     MakerPanel& Panel, MakerFirstPages& FirstPages, MakerBudget& Budget,
                                     QLineEdit* TitleInput, QComboBox* OpenCombo, QPushButton* NewBlankButton,
                                     QObject* Parent)
    : QObject(Parent),
      _document(Document),
      _loading(Loading),
      _status(Status),
      _saving(Saving),
      _pages(Pages),
      _navigation(Navigation),
      _panel(Panel),
      _first_pages(FirstPages),
      _budget(Budget),
      _typography(new PrintedTypography(Document, this)),
      _title_input(TitleInput),
      _open_proposal_combo(OpenCombo) {
    connect(NewBlankButton, &QPushButton::clicked, this, [this] { open_blank_proposal(); });
    connect(_open_proposal_combo, &QComboBox::activated, this, &ProposalLifecycle::_on_open_proposal_selected);
    connect(_title_input, &QLineEdit::editingFinished, this, &ProposalLifecycle::_on_title_edited);
}

// ---- Keys while a proposal opens ------------------------------------------------------

namespace {

// Whether a key pressed in the page would write: text, a line break, a deletion, or the
// paste, cut, undo and redo keys.
bool is_writing_key(const QKeyEvent& Key) {
    static const QKeySequence::StandardKey WRITING_SEQUENCES[] = {QKeySequence::Paste,
                                                                  QKeySequence::Cut,
                                                                  QKeySequence::Undo,
                                                                  QKeySequence::Redo,
                                                                  QKeySequence::DeleteStartOfWord,
                                                                  QKeySequence::DeleteEndOfWord,
                                                                  QKeySequence::DeleteCompleteLine,
                                                                  QKeySequence::InsertParagraphSeparator,
                                                                  QKeySequence::InsertLineSeparator};
    for (const QKeySequence::StandardKey Sequence : WRITING_SEQUENCES) {
        if (Key.matches(Sequence)) {
            return true;
        }
    }
    switch (Key.key()) {
        case Qt::Key_Backspace:
        case Qt::Key_Delete:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return true;
        case Qt::Key_Tab:
            return !(Key.modifiers() & Qt::ControlModifier);
        default:
            break;
    }
    const QString Text = Key.text();
    return !Text.isEmpty() && Text.at(0).isPrint() && !(Key.modifiers() & (Qt::ControlModifier | Qt::MetaModifier));
}

}  // namespace

void ProposalLifecycle::guard_page_input(QWidget* Page) {
    Page->installEventFilter(this);
}

bool ProposalLifecycle::eventFilter(QObject* Watched, QEvent* Event) {
    const QEvent::Type Type = Event->type();
    if ((Type != QEvent::KeyPress && Type != QEvent::InputMethod) || !_steps_left || !_opening_caret) {
        return QObject::eventFilter(Watched, Event);
    }
    // Keys typed before the page showed (or before the writer put the caret anywhere) would
    // land at the top of the text, in its first heading: they write nothing.
    const QTextCursor Caret = _document.View.caret();
    const bool IsOpeningCaret =
        Caret.document() == &_document.Open.text() && !Caret.hasSelection() && Caret.position() == *_opening_caret;
    const bool Writes = Type == QEvent::KeyPress ? is_writing_key(*static_cast<QKeyEvent*>(Event))
                                                 : !static_cast<QInputMethodEvent*>(Event)->commitString().isEmpty();
    if (!IsOpeningCaret || !Writes) {
        return QObject::eventFilter(Watched, Event);
    }
    _status.show_message(QStringLiteral("\u201C") + _opening_title +
                         QStringLiteral("\u201D is still opening: nothing was typed. Click where to write once its "
                                        "page shows."));
    return true;
}

// ---- The "Open:" chooser --------------------------------------------------------------

void ProposalLifecycle::refresh_open_proposal_combo(std::optional<qint64> SelectId, bool DefaultToFirst) {
    QComboBox* Combo = _open_proposal_combo;
    const QSignalBlocker Blocker(Combo);
    Combo->clear();
    Combo->addItem(OPEN_PROPOSAL_PLACEHOLDER);
    // Titles only: a long proposal's row is not read past its title. The open proposal's row
    // shows its own title, which may still be on its way to the store.
    const std::optional<Proposal>& OpenRecord = _document.Open.record();
    for (const ProposalTitle& Each : _document.Services.Proposals.list_titles()) {
        const bool IsOpen = OpenRecord && OpenRecord->Id == Each.Id;
        Combo->addItem(chooser_item_title(IsOpen ? OpenRecord->Title : Each.Title, Each.Id), Each.Id);
    }
    select_chooser_row(Combo, SelectId, DefaultToFirst);
}

void ProposalLifecycle::_on_open_proposal_selected(int Index) {
    const std::optional<qint64> Id = chooser_row_id(_open_proposal_combo, Index);
    if (!Id || _open_long_from_store(*Id)) {
        return;
    }
    const std::optional<Proposal> Record = _read_for_opening(*Id);
    if (!Record) {
        return;
    }
    open_stored_proposal(*Record, load_grant_call(Record->GrantCallId));
}

std::optional<Proposal> ProposalLifecycle::_read_for_opening(qint64 ProposalId) {
    // Stored before it is read, so re-choosing the open proposal keeps the last typing.
    _store_before_reading(ProposalId);
    std::optional<Proposal> Record = _document.Services.Proposals.get_by_id(ProposalId);
    if (Record && _document.Open.record()) {
        share_texts_with_page(*Record, *_document.Open.record());
    }
    return Record;
}

void ProposalLifecycle::_store_before_reading(qint64 ProposalId) {
    // The open proposal is read again only after its typing is stored; another one is read
    // while the one left is stored on its way.
    if (_document.Open.id() == ProposalId) {
        _saving.flush_pending_save();
    } else {
        _saving.leave_open_proposal();
    }
}

bool ProposalLifecycle::_open_long_from_store(qint64 ProposalId) {
    // Stored before it is read, so re-choosing the open one keeps the last typing.
    _store_before_reading(ProposalId);
    const std::optional<Proposal>& OpenRecord = _document.Open.record();
    if (OpenRecord && OpenRecord->Id == ProposalId) {
        if (OpenRecord->ContentHtml.size() < OPEN_ON_READING_THREAD_MIN_CHARS) {
            return false;
        }
        _read_in_background(*OpenRecord, std::nullopt, true);
        return true;
    }
    // Another one: a long text (and a long import's plan beside it) is not read here, where it
    // would hold the window, but its length alone.
    const std::optional<qsizetype> Length = _document.Services.Proposals.content_length(ProposalId);
    if (!Length || *Length < OPEN_ON_READING_THREAD_MIN_CHARS) {
        return false;
    }
    const std::optional<Proposal> Known = _document.Services.Proposals.get_by_id_without_content(ProposalId);
    if (!Known) {
        return false;
    }
    _read_in_background(*Known, std::nullopt, true);
    return true;
}

// ---- Showing a proposal or the empty state --------------------------------------------

void ProposalLifecycle::show_empty_state() {
    _panel.show_editor(false);
}

// ---- Reaching a proposal --------------------------------------------------------------

std::optional<GrantCall> ProposalLifecycle::load_grant_call(std::optional<qint64> GrantCallId) const {
    if (!GrantCallId) {
        return std::nullopt;
    }
    return _document.Services.GrantCalls.get_by_id(*GrantCallId);
}

bool ProposalLifecycle::open_blank_proposal() {
    _saving.leave_open_proposal();
    const std::optional<GrantCall> Call = load_grant_call(_navigation.chosen_grant_call_id());
    Proposal Record;
    // The organisation chosen in the header owns what is started here.
    Record.OrganizationId = _document.Open.organization_id();
    Record.GrantCallId = Call ? Call->Id : std::nullopt;
    Record.Title = UNTITLED_PROPOSAL_TITLE;
    Record.DonorName = Call ? Call->DonorName : QString();
    Record.ThemeName = DEFAULT_THEME_NAME;
    return open_proposal(Record, Call, true);
}

bool ProposalLifecycle::open_saved_proposal(qint64 ProposalId) {
    if (_open_long_from_store(ProposalId)) {
        return true;
    }
    const std::optional<Proposal> Record = _read_for_opening(ProposalId);
    if (!Record) {
        return false;
    }
    open_stored_proposal(*Record, load_grant_call(Record->GrantCallId));
    if (!_is_reading) {
        refresh_open_proposal_combo(ProposalId);
    }
    return true;
}

void ProposalLifecycle::open_stored_proposal(const Proposal& ProposalModel,
                                             const std::optional<GrantCall>& GrantCallModel) {
    if (ProposalModel.ContentHtml.size() < OPEN_ON_READING_THREAD_MIN_CHARS) {
        open_proposal(ProposalModel, GrantCallModel, false);
        return;
    }
    _read_in_background(ProposalModel, GrantCallModel, false);
}

void ProposalLifecycle::_read_in_background(const Proposal& ProposalModel,
                                            const std::optional<GrantCall>& GrantCallModel, bool IsStoreRead) {
    _reading.advance();
    _is_reading = true;
    // The proposal on the page stays until the one asked for is read: the band says which
    // one is on its way, so the chooser's name and the page never disagree unexplained.
    _status.show_message(QStringLiteral("Opening \u201C") + ProposalModel.Title + QStringLiteral("\u201D\u2026"), 0);
    // Built in the page view's font with the printed type on every block, as the opening
    // would set them on the GUI thread; the editor takes it in whole.
    const QFont DocumentFont = page_view_font(ProposalModel);
    // The document and its sections, found with it so that taking it in makes no pass over it.
    struct Read {
        std::unique_ptr<QTextDocument> Document;
        std::shared_ptr<const OpenedSections> Sections;
        int SettledRevision = -1;
        // The import plan, read from the stored text beside the document.
        std::shared_ptr<ReadPlan> Plan;
        // The proposal as it is stored; none when it was to be read and is gone.
        std::optional<Proposal> Record;
    };
    using BuiltDocument = std::shared_ptr<Read>;
    _read_run = run_in_background(
        this, BackgroundOptions{_reading.current_check(), {}},
        [](const Proposal& Known, bool IsToRead, const ProposalRepository& Store, const QFont& Font) {
            auto Built = std::make_shared<Read>();
            // The stored record is read here when it is to be read (its long texts, read on the
            // GUI thread, would hold the window): the texts the page's record still holds are
            // shared with it.
            Built->Record = Known;
            if (IsToRead) {
                Built->Record = Store.get_by_id(Known.Id.value_or(0));
                if (!Built->Record) {
                    return Built;
                }
                share_texts_with_page(*Built->Record, Known);
            }
            const Proposal& Record = *Built->Record;
            // A long import's plan is as long to read as its text: it is read here too.
            Built->Plan = std::make_shared<ReadPlan>(ReadPlan{Record.ImportPlanJson, load_plan(Record)});
            // The plan's tree, read and let go, is handed back before the document is built
            // beside it: the two would otherwise count together in the program's peak.
            hand_back_freed_memory();
            Built->Document = build_detached_document(Record.ContentHtml, Font);
            QTextDocument& Document = *Built->Document;
            typeset_for_reading(Document, Record);
            // The opening's tidy-up, here rather than on the GUI thread: the first pages the
            // editor settles are then those of the tidied body, and the tidy-up there finds
            // nothing left to do.
            tidy_opened_pages(Document, Record.PreserveSourceFormatting ? nullptr : &theme_for(Record));
            // The cover and Contents fitted to their pages, as the page view's typesetting
            // would fit them on the GUI thread.
            settle_for_reading(Document, Record);
            // The page view's guide lines, placeholder marks and word count, which it would
            // otherwise find by reading every block on the GUI thread.
            mark_guide_lines_ahead(Document);
            mark_placeholders_ahead(Document);
            count_words_ahead(Document);
            Document.clearUndoRedoStacks();
            Built->Sections = std::make_shared<const OpenedSections>(
                find_opened_sections(Document, Record.Title, Record.CustomSectionNames));
            // The text as settled: typed into before the typesetting step, it is settled again.
            Built->SettledRevision = Document.revision();
            // Without a page size, the text edit that takes it in lays nothing out before it
            // gives it its own (the layout made then would be thrown away at once).
            Document.setPageSize(QSizeF(0, 0));
            // Its pictures show within the column from the first layout: the page view then
            // finds none to lay out again.
            show_pictures_within_column(Document);
            // It belongs to no thread until the editor pulls it to its own.
            Document.moveToThread(nullptr);
            // What the reading let go (the HTML reader's tree, the plan's tree) stays in this
            // thread's own heap unless handed back, and the program would hold it beside the
            // document it built.
            hand_back_freed_memory();
            return Built;
        },
        [this, ProposalModel, GrantCallModel, IsStoreRead, DocumentFont](const std::optional<BuiltDocument>& Built) {
            _is_reading = false;
            if (!_document.is_alive()) {
                return;
            }
            _status.clear_message();
            std::optional<Proposal> Record = IsStoreRead ? std::nullopt : std::optional<Proposal>(ProposalModel);
            if (Built && *Built) {
                Record = std::move((*Built)->Record);
            }
            if (IsStoreRead && !Built) {
                // The read failed on its thread: it is read here, and a store error is told.
                Record = _read_for_opening(ProposalModel.Id.value_or(0));
            }
            if (!Record) {
                // Gone meanwhile: the proposal on the page stays.
                return;
            }
            if (Built && *Built && (*Built)->Document) {
                // The editor takes a document in only in its own default font.
                _loading.set_body_font(DocumentFont.family(), DocumentFont.pointSizeF());
                offer_read_document(Record->ContentHtml, std::move((*Built)->Document), (*Built)->Sections);
                _settled_revision = (*Built)->SettledRevision;
                _read_plan = std::move((*Built)->Plan);
            }
            // Step by step, so the window answers between the restyling steps.
            open_proposal(*Record, IsStoreRead ? load_grant_call(Record->GrantCallId) : GrantCallModel, false, nullptr,
                          [](bool) {});
        },
        ProposalModel, IsStoreRead, _document.Services.Proposals, DocumentFont);
}

void ProposalLifecycle::offer_read_document(const QString& Html, std::unique_ptr<QTextDocument> Document,
                                            std::shared_ptr<const OpenedSections> Sections) {
    _typeset_document = Document.get();
    _found_sections = std::move(Sections);
    _settled_revision.reset();
    _document.Open.offer_built_text(Html, std::move(Document));
}

bool ProposalLifecycle::open_new_from_grant_call(qint64 GrantCallId) {
    const std::optional<GrantCall> Call = _document.Services.GrantCalls.get_by_id(GrantCallId);
    if (!Call) {
        show_warning(_document.Screen, QStringLiteral("Grant Call Not Found"),
                     QStringLiteral("That grant call could not be loaded."));
        return false;
    }
    _saving.flush_pending_save();
    if (const std::optional<Proposal> Linked =
            _document.Services.Proposals.get_by_grant_call_id_without_content(GrantCallId)) {
        // A long one is read beside its document, as it is when reached by its id.
        if (Linked->Id && _open_long_from_store(*Linked->Id)) {
            return true;
        }
        if (const std::optional<Proposal> Whole = _document.Services.Proposals.get_by_grant_call_id(GrantCallId)) {
            return open_proposal(*Whole, Call, false);
        }
    }
    Proposal Record;
    Record.OrganizationId = _document.Open.organization_id();
    Record.GrantCallId = Call->Id;
    Record.Title = Call->Title.isEmpty() ? UNTITLED_PROPOSAL_TITLE : QStringLiteral("Proposal \u2014 ") + Call->Title;
    Record.DonorName = Call->DonorName;
    Record.ThemeName = DEFAULT_THEME_NAME;
    return open_proposal(Record, Call, true);
}

// What the steps of one opening share.
struct ProposalLifecycle::Opening {
    // The page view's load, held until the editor shows.
    std::unique_ptr<MakerViewLoading::Hold> EditorLoad;
    // The document was built on a reading thread with the printed type, and settled at
    // SettledRevision; its sections, Found there, were taken in.
    bool IsTypeSet = false;
    std::optional<int> SettledRevision;
    std::shared_ptr<const OpenedSections> Found;
    bool IsSectionsFound = false;
    // The writer typed while the later steps were still to come.
    bool IsTypedMeanwhile = false;
    QMetaObject::Connection Typing;
    // The text may differ from the one the sections were found in (up to the page set-up).
    bool IsEditedMeanwhile = false;
    QMetaObject::Connection Edits;
};

bool ProposalLifecycle::open_proposal(const Proposal& ProposalModel, const std::optional<GrantCall>& GrantCallModel,
                                      bool IsNew, const ImportPlan* KnownPlan, std::function<void(bool)> WhenOpened) {
    // What the proposal left held, let go of once this opening is done with it.
    auto Left = std::make_shared<LeftBehind>(LeftBehind{_document.Open.import_plan()});
    _leave_open_proposal(ProposalModel, GrantCallModel);
    _load_record(ProposalModel, KnownPlan);
    auto State = std::make_shared<Opening>();
    // The new document is restyled several times below (formats, page set-up); it is laid
    // out, and its pages counted, once the page set-up is done.
    State->EditorLoad = _loading.hold_load();
    _put_text_on_page(ProposalModel);
    _take_what_the_reading_found(*State);
    return _run_opening(_opening_steps(State, IsNew), State, std::move(Left), IsNew, std::move(WhenOpened));
}

void ProposalLifecycle::_leave_open_proposal(const Proposal& ProposalModel,
                                             const std::optional<GrantCall>& GrantCallModel) {
    OpenProposal& Open = _document.Open;
    // A stored proposal still being read opens no more: this one wins.
    _reading.advance();
    _is_reading = false;
    _saving.leave_open_proposal();
    // A toast and the status line speak of the proposal they were shown over (its "Opening …"
    // or an import's held "Writing …" line): they go with that proposal.
    dismiss_toasts(_document.Screen);
    _status.clear_message();
    // A proposal is drafted and exported with its own organisation's profile.
    if (!ProposalModel.OrganizationId.isEmpty()) {
        Open.set_organization_id(ProposalModel.OrganizationId);
    }
    Open.set_profile(_document.Services.Profiles.get_or_create(Open.organization_id()));
    Open.set_grant_call(GrantCallModel);
}

void ProposalLifecycle::_load_record(const Proposal& ProposalModel, const ImportPlan* KnownPlan) {
    OpenProposal& Open = _document.Open;
    // Cleared within the opening: the sections of the text being left are not found again.
    Open.mark_opening();
    Open.clear_origin_hints();
    // The drafting lets go of the proposal being left before the record changes (a draft
    // still in flight for it places nothing into this one), the import once it has changed:
    // the unwritten sections of a run are marked waiting in the record, when the run wrote
    // this same proposal, so its plan is read from the record as it stands now.
    Open.load(ProposalModel);
    // A plan read on the reading thread serves while the record still holds the text it was
    // read from.
    const std::shared_ptr<ReadPlan> Read = std::exchange(_read_plan, {});
    if (KnownPlan != nullptr) {
        Open.set_import_plan(std::make_shared<ImportPlan>(*KnownPlan));
    } else if (Read && Read->Text == Open.record()->ImportPlanJson) {
        Open.set_import_plan(Read->Plan ? std::make_shared<ImportPlan>(std::move(*Read->Plan)) : nullptr);
    } else {
        Open.set_import_plan(load_plan(*Open.record()));
    }
}

void ProposalLifecycle::_put_text_on_page(const Proposal& ProposalModel) {
    OpenProposal& Open = _document.Open;
    {
        // The load fires the editor's change signals; none of them may schedule a save.
        const OpenProposalLoading Loading(Open);
        if (!Open.adopt_offered_text(ProposalModel.ContentHtml)) {
            // A long text left is not emptied block by block for the one opened: the page
            // takes a fresh document, and the old one goes in a later turn.
            if (Open.text().characterCount() > OPEN_ON_READING_THREAD_MIN_CHARS) {
                Open.adopt_text(build_detached_document(QString(), Open.text().defaultFont()));
            }
            _loading.load_html(ProposalModel.ContentHtml);
        }
    }
    // The caret starts at the top of the text put on the page, and keys typed from now on go
    // there in the type of the text there: the text edit would keep the caret's typing type
    // of the proposal left, and put what is typed before the opened text's first line in it.
    _document.View.set_caret(QTextCursor(&Open.text()));
    _opening_caret = 0;
    _opening_title = ProposalModel.Title;
}

void ProposalLifecycle::_take_what_the_reading_found(Opening& State) {
    OpenProposal& Open = _document.Open;
    // The document built on a reading thread already has the printed type when the editor
    // took it in, and its sections were found there: they are taken in this turn, while it
    // stands as it was built.
    State.IsTypeSet = _typeset_document && &Open.text() == _typeset_document;
    _typeset_document.clear();
    State.SettledRevision = State.IsTypeSet ? std::exchange(_settled_revision, {}) : std::nullopt;
    _settled_revision.reset();
    State.Found = std::exchange(_found_sections, {});
    State.IsSectionsFound = State.IsTypeSet && State.Found && Open.adopt_found_sections(*State.Found);
}

QList<std::function<void()>> ProposalLifecycle::_opening_steps(const std::shared_ptr<Opening>& State, bool IsNew) {
    OpenProposal& Open = _document.Open;
    // What the writer types while the later steps are still to come is hers, not the load's:
    // the settling below leaves it to be saved.
    State->Typing = connect(&Open, &OpenProposal::Changed, this, [State] { State->IsTypedMeanwhile = true; });
    // The rest of the opening, step by step; each restyling step is part of the load.
    QList<std::function<void()>> Steps;
    Steps.append([this, &Open, State] {
        const OpenProposalLoading Loading(Open);
        // The page view shows the printed type and first pages, so it breaks where the PDF does.
        // A text read and settled on the reading thread is settled again only if the writer
        // typed into it meanwhile.
        _typography->typeset_loaded_document(State->IsTypeSet, State->SettledRevision == Open.text().revision());
    });
    if (!State->IsTypeSet) {
        // A document built on a reading thread was tidied there.
        Steps.append([this, &Open] {
            const OpenProposalLoading Loading(Open);
            // The typesetting settled the first pages.
            _first_pages.tidy_first_pages(true);
        });
    }
    if (!State->IsSectionsFound) {
        Steps.append([&Open] {
            const OpenProposalLoading Loading(Open);
            Open.adopt_document_sections();
        });
    }
    Steps.append([this, &Open, IsNew, State] {
        disconnect(State->Typing);
        if (IsNew) {
            // A new proposal is stored as it was built; its text follows with the first save.
            Open.edit_record([this](Proposal& Record) { Record.Id = _document.Services.Proposals.save(Record); });
            Open.mark_saved();
        } else {
            Open.settle_loaded();
            if (State->IsTypedMeanwhile) {
                Open.mark_changed();
            }
        }
        _title_input->setText(Open.record()->Title);
        _title_input->setCursorPosition(0);
        refresh_open_proposal_combo(Open.record()->Id);
    });
    State->Edits = connect(&Open, &OpenProposal::Changed, this, [State] { State->IsEditedMeanwhile = true; });
    Steps.append([this, &Open] {
        // The page set-up restyles the document and marks its placeholders; it is part of
        // the load, not an edit.
        const OpenProposalLoading Loading(Open);
        {
            // The margins, the column and the placeholder marks change together: the text
            // is laid out once, after all of them, not after each.
            const auto Restyle = _loading.hold_restyle();
            Open.tell_page_setup_changed();
        }
        // Nothing of the load, nor of the proposal left behind, can be undone.
        Open.text().clearUndoRedoStacks();
    });
    // The editor shows in a turn of its own, once its sheets have their margins: showing it
    // paints the window, and ending the load lays out and counts the sheets it shows.
    Steps.append([this, &Open, State] {
        _panel.show_editor(true);
        State->EditorLoad.reset();
        // The opening's own steps only restyled the text: the sections found in it still hold,
        // unless the writer changed something meanwhile.
        disconnect(State->Edits);
        if (State->IsSectionsFound && !State->IsEditedMeanwhile) {
            Open.keep_found_sections(*State->Found);
        }
    });
    // The sections are found in a turn of their own (the Sections panel shows the list found
    // once the proposal is open, unless the writer changed a heading in between).
    Steps.append([&Open] { Open.sections(); });
    Steps.append([this] { _budget.load_budget(); });
    // The import's markers, the panel and the status band follow the opened proposal in a
    // turn of their own; the waiting sections of an import are resumed then.
    Steps.append([&Open] { Open.mark_opened(); });
    return Steps;
}

bool ProposalLifecycle::_run_opening(QList<std::function<void()>> Steps, const std::shared_ptr<Opening>& State,
                                     std::shared_ptr<LeftBehind> Left, bool IsNew,
                                     std::function<void(bool)> WhenOpened) {
    if (!WhenOpened || IsNew) {
        _steps_left = false;
        _opening_caret.reset();
        for (const std::function<void()>& Step : Steps) {
            Step();
        }
        _let_go_of(std::move(Left));
        if (WhenOpened) {
            WhenOpened(true);
        }
        return true;
    }
    // Each step in a turn of the event loop of its own, so the window answers in between. A
    // proposal opened meanwhile wins: what is left of this opening is dropped, and the load
    // scope with it.
    const auto IsCurrent = [this, IsSameDocument = _document.Open.current_check()] {
        return _document.is_alive() && IsSameDocument();
    };
    _steps_left = true;
    run_steps_in_turns(this, std::move(Steps), IsCurrent,
                       [this, State, Left, WhenOpened = std::move(WhenOpened)](bool IsOpened) {
                           disconnect(State->Typing);
                           disconnect(State->Edits);
                           // An opening dropped halfway lets go of the page view's load.
                           State->EditorLoad.reset();
                           _let_go_of(Left);
                           if (IsOpened || !_document.Open.is_open()) {
                               _steps_left = false;
                               _opening_caret.reset();
                           }
                           WhenOpened(IsOpened);
                       });
    return true;
}

void ProposalLifecycle::_let_go_of(std::shared_ptr<LeftBehind> Left) {
    // The plan is freed on a thread of its own, and the heap hands back to the system what
    // the proposal left held: the document's blocks and formats, the plan's texts and tree
    // and the record's texts would otherwise stay with the program as room its heap keeps for
    // later. The hand-back holds the heap while it runs (any thread's allocation waits for
    // it), so it waits until the opening's own turns, and the freeing of the document the page
    // left, are done.
    QTimer::singleShot(MEMORY_HAND_BACK_DELAY_MS, this, [this, Left] {
        run_in_background(
            this, BackgroundOptions{},
            [Left] {
                Left->Plan.reset();
                hand_back_freed_memory();
                return true;
            },
            [](const std::optional<bool>&) {});
    });
}

// ---- Title ----------------------------------------------------------------------------

void ProposalLifecycle::_on_title_edited() {
    OpenProposal& Open = _document.Open;
    if (!Open.is_open()) {
        return;
    }
    const QString OldTitle = Open.record()->Title;
    const QString Typed = _title_input->text().trimmed();
    const QString NewTitle = Typed.isEmpty() ? UNTITLED_PROPOSAL_TITLE : Typed;
    // Leaving the field without a new title is no edit: nothing is written, and the chooser's
    // rows (read from every stored proposal) stay as they are.
    const bool IsRetitled = NewTitle != OldTitle;
    if (IsRetitled) {
        Open.edit_record([&NewTitle](Proposal& Record) { Record.Title = NewTitle; });
        Open.mark_changed();
        // A longer or shorter title changes the cover's height: it is fitted to its page again.
        if (!Open.record()->TemplateId.isEmpty() && _retitle_template_cover(OldTitle, NewTitle)) {
            _first_pages.settle_first_pages(false);
        }
    }
    // Saved as typing is, the page in slices and the write on a worker: a long proposal's
    // whole page is not written while the window waits.
    _saving.save_if_changed();
    if (IsRetitled) {
        refresh_open_proposal_combo(Open.record()->Id);
    }
}

bool ProposalLifecycle::_retitle_template_cover(const QString& OldTitle, const QString& NewTitle) {
    QTextDocument* Document = &_document.Open.text();
    const int End = cover_end_position(*Document);
    const QString Old = OldTitle.trimmed();
    for (QTextBlock Block = Document->begin(); Block.isValid() && Block.position() < End; Block = Block.next()) {
        const QString Text = Block.text().trimmed();
        if (Text.isEmpty() || (Text != Old && Text != NO_GRANT_CALL_TITLE)) {
            continue;
        }
        QTextCursor Cursor(Block);
        Cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        const QTextCharFormat Format = Cursor.charFormat();
        Cursor.insertText(NewTitle, Format);
        return true;
    }
    return false;
}

// ---- Reset ----------------------------------------------------------------------------

void ProposalLifecycle::close_after_reset() {
    _saving.cancel_pending_save();
    // Dropped before the drafting and the import let go of it (they follow Closed): the end
    // of a cancelled batch would otherwise store the deleted proposal again.
    _document.Open.close();
    _document.Open.clear_origin_hints();
    refresh_open_proposal_combo();
    show_empty_state();
}
