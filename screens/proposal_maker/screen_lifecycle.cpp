// The screen's wiring (signals, timers, shortcuts), the three ways of reaching a
// proposal and the one load routine they end in, the "Open:" chooser, the title, the
// switch between the empty state and the editor, and the reset hand-off.
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QMetaMethod>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <exception>

#include "core/platform/background.h"
#include "core/platform/crash_logger.h"
#include "core/platform/shortcuts.h"
#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/generation/generation_queue.h"
#include "screens/proposal_maker/panel/panel_pages.h"
#include "screens/proposal_maker/screen.h"
#include "services/document/print_layout.h"
#include "widgets/dialogs.h"

namespace {

QString item_title(const QString& Title, qint64 Id) {
    return Title.isEmpty() ? QStringLiteral("Untitled (#%1)").arg(Id) : Title;
}

std::optional<qint64> id_at(const QComboBox* Combo, int Index) {
    const QVariant Data = Combo->itemData(Index);
    if (!Data.isValid() || Data.isNull()) {
        return std::nullopt;
    }
    return Data.toLongLong();
}

QTimer* make_timer(QObject* Owner, bool IsSingleShot) {
    auto* Timer = new QTimer(Owner);
    Timer->setSingleShot(IsSingleShot);
    return Timer;
}

// Connects Sender's signal called SignalName to Receiver's slot called SlotName when the
// sender has such a signal and the slot accepts its arguments.
bool connect_by_name(QObject* Sender, const char* SignalName, QObject* Receiver, const char* SlotName) {
    if (!Sender || !Receiver) {
        return false;
    }
    const QMetaObject* SenderMeta = Sender->metaObject();
    const QMetaObject* ReceiverMeta = Receiver->metaObject();
    for (int SignalIndex = 0; SignalIndex < SenderMeta->methodCount(); ++SignalIndex) {
        const QMetaMethod Signal = SenderMeta->method(SignalIndex);
        if (Signal.methodType() != QMetaMethod::Signal || Signal.name() != SignalName) {
            continue;
        }
        for (int SlotIndex = 0; SlotIndex < ReceiverMeta->methodCount(); ++SlotIndex) {
            const QMetaMethod Slot = ReceiverMeta->method(SlotIndex);
            if (Slot.name() == SlotName && QMetaObject::checkConnectArgs(Signal, Slot)) {
                return static_cast<bool>(QObject::connect(Sender, Signal, Receiver, Slot));
            }
        }
    }
    return false;
}

}  // namespace

// ---- Wiring ---------------------------------------------------------------------------

void ProposalMakerScreen::_connect_signals() {
    connect(new_blank_button, &QPushButton::clicked, this, [this] { open_blank_proposal(); });
    connect(open_proposal_combo, &QComboBox::activated, this, &ProposalMakerScreen::_on_open_proposal_selected);
    connect(grant_call_combo, &QComboBox::activated, this, &ProposalMakerScreen::_on_grant_call_selected);
    connect(ngo_profile_combo, &QComboBox::activated, this, &ProposalMakerScreen::_on_ngo_profile_selected);
    connect(title_input, &QLineEdit::editingFinished, this, &ProposalMakerScreen::_on_title_edited);
    connect(sections_panel, &SectionsPanel::GenerateRequested, this, &ProposalMakerScreen::_on_generate_requested);
    connect(sections_panel, &SectionsPanel::CustomSectionAddRequested, this,
            &ProposalMakerScreen::_on_custom_section_add_requested);
    connect(sections_panel, &SectionsPanel::SectionCheckboxClicked, this,
            &ProposalMakerScreen::_on_section_checkbox_clicked);
    connect(sections_panel, &SectionsPanel::SectionJumpRequested, this,
            &ProposalMakerScreen::_on_section_jump_requested);
    connect(sections_panel, &SectionsPanel::SectionRemoveRequested, this,
            &ProposalMakerScreen::_on_section_remove_requested);
    connect(sections_panel, &SectionsPanel::SectionMoveRequested, this,
            &ProposalMakerScreen::_on_section_move_requested);
    connect(sections_panel, &SectionsPanel::PauseRequested, this, &ProposalMakerScreen::_on_pause_requested);
    connect(sections_panel, &SectionsPanel::ResumeRequested, this, &ProposalMakerScreen::_on_resume_requested);
    connect(sections_panel, &SectionsPanel::CancelRequested, this, &ProposalMakerScreen::_on_cancel_requested);
    _connect_panel_signals();
    connect(editor, &QTextEdit::textChanged, this, &ProposalMakerScreen::_on_editor_text_changed);
    connect(editor, &QTextEdit::cursorPositionChanged, this, &ProposalMakerScreen::_on_cursor_moved);
    connect(editor, &ProposalEditor::SelectionActionRequested, this,
            &ProposalMakerScreen::_on_selection_action_requested);
    editor->header_footer_source = [this] { return _header_footer_proposal(); };
    connect(editor, &ProposalEditor::HeaderFooterEditRequested, this, &ProposalMakerScreen::_on_header_footer_clicked);
    connect(editor, &ProposalEditor::VisualEditRequested, this, &ProposalMakerScreen::_on_visual_edit_requested);

    // The timers' intervals come from their starters; only the periodic save runs at once.
    // (The font group's refresh timer comes with the font controls.)
    _contents_refresh_timer = make_timer(this, true);
    connect(_contents_refresh_timer, &QTimer::timeout, this, &ProposalMakerScreen::_refresh_template_contents);
    _autosave_timer = make_timer(this, true);
    connect(_autosave_timer, &QTimer::timeout, this, &ProposalMakerScreen::_autosave_if_changed);
    _forced_autosave_timer = make_timer(this, false);
    connect(_forced_autosave_timer, &QTimer::timeout, this, &ProposalMakerScreen::_autosave_if_changed);
    _forced_autosave_timer->start(FORCED_AUTOSAVE_INTERVAL_MS);
    _tone_timer = make_timer(this, true);
    connect(_tone_timer, &QTimer::timeout, this, &ProposalMakerScreen::_refresh_tone_label);
    _bind_shortcuts();
}

void ProposalMakerScreen::_connect_panel_signals() {
    struct Row {
        QObject* Source;
        const char* Signal;
        const char* Slot;
    };
    const Row Rows[] = {
        {budget_panel, "TemplateOpenRequested", "_on_budget_template_open"},
        {budget_panel, "TotalEdited", "_on_budget_total_edited"},
        {budget_panel, "InsertRequested", "_on_insert_budget_clicked"},
        {answer_panel, "InsertRequested", "_on_answer_insert_requested"},
        {answer_panel, "EditRequested", "_on_answer_edit_requested"},
        {answer_panel, "ManageRequested", "_on_answer_manage_requested"},
        {answer_panel, "SearchChanged", "_on_answer_search_changed"},
    };
    for (const Row& Each : Rows) {
        connect_by_name(Each.Source, Each.Signal, this, Each.Slot);
    }
}

void ProposalMakerScreen::_bind_shortcuts() {
    bind(this, Action::SAVE, [this] {
        try {
            _perform_autosave();
        } catch (...) {
            handle_unhandled_exception(std::current_exception());
        }
    });
    bind(this, Action::EXPORT, [this] { _on_export_menu(); });
    bind(this, Action::NEW, [this] { open_blank_proposal(); });
    export_button->setToolTip(describe(Action::EXPORT));
    new_blank_button->setToolTip(describe(Action::NEW));
}

// ---- The "Open:" chooser --------------------------------------------------------------

void ProposalMakerScreen::_refresh_open_proposal_combo(std::optional<qint64> SelectId, bool DefaultToFirst) {
    const QSignalBlocker Blocker(open_proposal_combo);
    open_proposal_combo->clear();
    open_proposal_combo->addItem(OPEN_PROPOSAL_PLACEHOLDER);
    for (const Proposal& Each : _services.Proposals.list_all()) {
        if (Each.Id) {
            open_proposal_combo->addItem(item_title(Each.Title, *Each.Id), *Each.Id);
        }
    }
    int Row = 0;
    if (SelectId) {
        Row = std::max(open_proposal_combo->findData(*SelectId), 0);
    } else if (DefaultToFirst && open_proposal_combo->count() > 1) {
        Row = 1;
    }
    open_proposal_combo->setCurrentIndex(Row);
}

void ProposalMakerScreen::_on_open_proposal_selected(int Index) {
    const std::optional<qint64> Id = id_at(open_proposal_combo, Index);
    if (!Id) {
        return;
    }
    // Stored before it is read, so re-choosing the open proposal keeps the last typing.
    _flush_pending_save();
    const std::optional<Proposal> Record = _services.Proposals.get_by_id(*Id);
    if (!Record) {
        return;
    }
    _open_proposal(*Record, _load_grant_call(Record->GrantCallId), false);
}

// ---- AI readiness ---------------------------------------------------------------------

void ProposalMakerScreen::_start_ai_status_check() {
    // The manager records failures as states; anything else is caught in the call, and the
    // screen then reads whatever was recorded. The manager is the process-wide one, so the
    // check may outlive the screen.
    AiModelManager* Manager = _services.AiRuntime;
    _ai_check_worker = run_in_background(
                           this,
                           [Manager] {
                               try {
                                   Manager->ensure_ready();
                               } catch (const std::exception&) {
                               }
                               return true;
                           },
                           [this](std::optional<bool>) { _on_ai_status_checked(); })
                           .Thread;
}

void ProposalMakerScreen::_on_ai_status_checked() {
    if (!_is_alive()) {
        return;
    }
    _refresh_ai_status_chip();
    _resume_import_if_model_ready(true);
}

// ---- Showing a proposal or the empty state --------------------------------------------

void ProposalMakerScreen::_show_empty_state() {
    _refresh_polish_button_tooltip();
    editor_splitter->hide();
    empty_state_widget->show();
    budget_panel->setEnabled(false);
    _apply_right_panel_mode();
}

void ProposalMakerScreen::_show_editor() {
    const bool WasHidden = editor_splitter->isHidden();
    empty_state_widget->hide();
    editor_splitter->show();
    if (WasHidden) {
        _schedule_default_split();
    }
    budget_panel->setEnabled(true);
    _apply_right_panel_mode();
}

// ---- Reaching a proposal --------------------------------------------------------------

std::optional<GrantCall> ProposalMakerScreen::_load_grant_call(std::optional<qint64> GrantCallId) const {
    if (!GrantCallId) {
        return std::nullopt;
    }
    return _services.GrantCalls.get_by_id(*GrantCallId);
}

bool ProposalMakerScreen::open_blank_proposal() {
    _flush_pending_save();
    const std::optional<GrantCall> Call = _load_grant_call(id_at(grant_call_combo, grant_call_combo->currentIndex()));
    Proposal Record;
    // The organisation chosen in the header owns what is started here.
    Record.OrganizationId = _open->organization_id();
    Record.GrantCallId = Call ? Call->Id : std::nullopt;
    Record.Title = UNTITLED_PROPOSAL_TITLE;
    Record.DonorName = Call ? Call->DonorName : QString();
    Record.ThemeName = DEFAULT_THEME_NAME;
    return _open_proposal(Record, Call, true);
}

bool ProposalMakerScreen::open_saved_proposal(int ProposalId) {
    _flush_pending_save();
    const std::optional<Proposal> Record = _services.Proposals.get_by_id(ProposalId);
    if (!Record) {
        return false;
    }
    if (!_open_proposal(*Record, _load_grant_call(Record->GrantCallId), false)) {
        return false;
    }
    _refresh_open_proposal_combo(ProposalId);
    return true;
}

bool ProposalMakerScreen::open_new_from_grant_call(int GrantCallId) {
    const std::optional<GrantCall> Call = _services.GrantCalls.get_by_id(GrantCallId);
    if (!Call) {
        show_warning(this, QStringLiteral("Grant Call Not Found"),
                     QStringLiteral("That grant call could not be loaded."));
        return false;
    }
    _flush_pending_save();
    if (const std::optional<Proposal> Linked = _services.Proposals.get_by_grant_call_id(GrantCallId)) {
        return _open_proposal(*Linked, Call, false);
    }
    Proposal Record;
    Record.OrganizationId = _open->organization_id();
    Record.GrantCallId = Call->Id;
    Record.Title = Call->Title.isEmpty() ? UNTITLED_PROPOSAL_TITLE : QStringLiteral("Proposal \u2014 ") + Call->Title;
    Record.DonorName = Call->DonorName;
    Record.ThemeName = DEFAULT_THEME_NAME;
    return _open_proposal(Record, Call, true);
}

bool ProposalMakerScreen::_open_proposal(const Proposal& ProposalModel, const std::optional<GrantCall>& GrantCallModel,
                                         bool IsNew) {
    _flush_pending_save();
    // A proposal is drafted and exported with its own organisation's profile.
    if (!ProposalModel.OrganizationId.isEmpty()) {
        _open->organization_id() = ProposalModel.OrganizationId;
    }
    _open->profile() = _services.Profiles.get_or_create(_open->organization_id());
    _open->grant_call() = GrantCallModel;
    _origin_hints.clear();
    _generation_badges.clear();
    // A draft still in flight for the document being left places nothing into this one.
    _leave_open_document();
    _generation_queue = nullptr;
    _open->record() = ProposalModel;
    _open->last_saved_record().reset();
    _open->set_changed(false);
    try {
        _open->import_plan() = ImportPlan::from_json(_open->record()->ImportPlanJson);
    } catch (const ImportPlanError& Error) {
        log_exception(QStringLiteral("open proposal: import plan"), Error);
        _open->import_plan().reset();
    }
    _retire_import_generation();
    _stop_import_progress();
    if (!_waiting_import_sections().isEmpty()) {
        _import_resume_timer->start(0);
    }

    // The load fires the editor's change signals; none of them may schedule a save.
    _open->set_loading(true);
    try {
        editor->setHtml(_open->record()->ContentHtml);
        if (_open->record()->PreserveSourceFormatting) {
            clear_heading_size_adjustments(*editor->document());
        }
        _tidy_first_pages();
        _adopt_document_sections();
        editor->refresh_placeholder_highlights();
    } catch (...) {
        _open->set_loading(false);
        throw;
    }
    _open->set_loading(false);

    if (IsNew) {
        _open->record()->Id = _services.Proposals.save(*_open->record());
    }
    // What the store holds for a proposal that was just read or stored.
    _open->last_saved_record() = _open->record();
    title_input->setText(_open->record()->Title);
    title_input->setCursorPosition(0);
    _refresh_grant_call_combo(_open->grant_call() ? _open->grant_call()->Id : std::nullopt);
    _refresh_ngo_profile_combo(_open->profile().OrganizationId);
    _refresh_open_proposal_combo(_open->record()->Id);
    _show_editor();
    {
        // The page set-up restyles the document; it is part of the load, not an edit.
        const bool WasLoading = _open->is_loading();
        _open->set_loading(true);
        _apply_document_margins_from_proposal();
        // Nothing of the load, nor of the proposal left behind, can be undone.
        editor->document()->clearUndoRedoStacks();
        _open->set_loading(WasLoading);
    }
    _refresh_sections_panel();
    _load_budget();
    _refresh_status_bar();
    _refresh_autosave_label();
    _refresh_polish_button_tooltip();
    if (_open->import_plan()) {
        _ensure_review_markers();
    } else {
        _clear_review_markers();
    }
    _schedule_contents_refresh();
    emit ProposalOpened();
    return true;
}

// ---- Title ----------------------------------------------------------------------------

void ProposalMakerScreen::_on_title_edited() {
    if (!_open->record()) {
        return;
    }
    const QString OldTitle = _open->record()->Title;
    const QString Typed = title_input->text().trimmed();
    _open->record()->Title = Typed.isEmpty() ? UNTITLED_PROPOSAL_TITLE : Typed;
    if (!_open->record()->TemplateId.isEmpty() && _open->record()->Title != OldTitle) {
        _retitle_template_cover(OldTitle, _open->record()->Title);
    }
    _perform_autosave();
    _refresh_open_proposal_combo(_open->record()->Id);
}

bool ProposalMakerScreen::_retitle_template_cover(const QString& OldTitle, const QString& NewTitle) {
    QTextDocument* Document = editor->document();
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

// ---- Reset and import state -----------------------------------------------------------

void ProposalMakerScreen::close_after_reset() {
    _autosave_timer->stop();
    // Dropped before the queue is cancelled: its end would otherwise store the deleted
    // proposal again.
    _open->record().reset();
    _open->grant_call().reset();
    _open->last_saved_at().reset();
    _open->last_saved_record().reset();
    _open->set_changed(false);
    _origin_hints.clear();
    _generation_badges.clear();
    _open->budget().reset();
    _open->import_plan().reset();
    _leave_open_document();
    _generation_queue = nullptr;
    _refresh_open_proposal_combo();
    _refresh_grant_call_combo();
    _show_empty_state();
}

bool ProposalMakerScreen::is_importing() const {
    return (_import_worker && _import_worker->isRunning()) || _is_import_writing();
}
