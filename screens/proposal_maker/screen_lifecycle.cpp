// Opening, starting and storing proposals, the header's choosers and their handlers, and
// the hand-offs other screens make through the main window.
#include <QComboBox>
#include <QDateTime>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTimer>
#include <exception>

#include "core/crash_logger.h"
#include "core/shortcuts.h"
#include "screens/proposal_maker/editor.h"
#include "screens/proposal_maker/screen.h"
#include "widgets/dialogs.h"

namespace {

QString item_title(const QString& Title, qint64 Id) {
    return Title.isEmpty() ? QStringLiteral("Untitled (#%1)").arg(Id) : Title;
}

// The row whose item data is Id; -1 when none.
int row_of(const QComboBox* Combo, const QVariant& Id) {
    for (int Row = 0; Row < Combo->count(); ++Row) {
        const QVariant Data = Combo->itemData(Row);
        if (Data.isValid() && Data == Id) {
            return Row;
        }
    }
    return -1;
}

std::optional<qint64> id_at(const QComboBox* Combo, int Index) {
    const QVariant Data = Combo->itemData(Index);
    if (!Data.isValid() || Data.isNull()) {
        return std::nullopt;
    }
    return Data.toLongLong();
}

}  // namespace

// ---- Wiring ---------------------------------------------------------------------------

void ProposalMakerScreen::_connect_signals() {
    connect(new_blank_button, &QPushButton::clicked, this, &ProposalMakerScreen::open_blank_proposal);
    connect(open_proposal_combo, &QComboBox::activated, this, &ProposalMakerScreen::_on_open_proposal_selected);
    connect(grant_call_combo, &QComboBox::activated, this, &ProposalMakerScreen::_on_grant_call_selected);
    connect(ngo_profile_combo, &QComboBox::activated, this, &ProposalMakerScreen::_on_ngo_profile_selected);
    connect(title_input, &QLineEdit::editingFinished, this, &ProposalMakerScreen::_on_title_edited);
    connect(editor, &ProposalEditor::HeaderFooterEditRequested, this, &ProposalMakerScreen::_on_header_footer_clicked);
    editor->header_footer_source = [this] { return _header_footer_proposal(); };
    _bind_shortcuts();
}

void ProposalMakerScreen::_bind_shortcuts() {
    bind(
        this, Action::NEW, [this] { open_blank_proposal(); }, Qt::WidgetWithChildrenShortcut);
    bind(
        this, Action::SAVE, [this] { save_pending_changes(); }, Qt::WidgetWithChildrenShortcut);
    new_blank_button->setToolTip(describe(Action::NEW));
}

// ---- Choosers -------------------------------------------------------------------------

void ProposalMakerScreen::_refresh_grant_call_combo(std::optional<qint64> SelectId, bool DefaultToFirst) {
    const QSignalBlocker Blocker(grant_call_combo);
    grant_call_combo->clear();
    grant_call_combo->addItem(NO_GRANT_CALL_ITEM);
    for (const GrantCall& Call : _grant_call_repository.list_all()) {
        if (Call.Id) {
            grant_call_combo->addItem(GRANT_CALL_ITEM_PREFIX + item_title(Call.Title, *Call.Id), *Call.Id);
        }
    }
    int Row = 0;
    if (SelectId) {
        Row = std::max(row_of(grant_call_combo, *SelectId), 0);
    } else if (DefaultToFirst && grant_call_combo->count() > 1) {
        Row = 1;
    }
    grant_call_combo->setCurrentIndex(Row);
}

void ProposalMakerScreen::_refresh_ngo_profile_combo(const QString& SelectOrganizationId) {
    const QSignalBlocker Blocker(ngo_profile_combo);
    ngo_profile_combo->clear();
    QList<NGOProfile> Profiles = _ngo_repository.list_all();
    if (Profiles.isEmpty()) {
        Profiles.append(_ngo_repository.get_or_create(DEFAULT_ORGANIZATION_ID));
    }
    for (const NGOProfile& Profile : Profiles) {
        const QString Label = Profile.NGOName.trimmed().isEmpty() ? PROFILE_INCOMPLETE_ITEM : Profile.NGOName;
        ngo_profile_combo->addItem(Label, Profile.OrganizationId);
    }
    const int Row = SelectOrganizationId.isEmpty() ? -1 : row_of(ngo_profile_combo, SelectOrganizationId);
    ngo_profile_combo->setCurrentIndex(std::max(Row, 0));
    _selected_organization_id = ngo_profile_combo->currentData().toString();
}

void ProposalMakerScreen::_refresh_open_proposal_combo(std::optional<qint64> SelectId, bool DefaultToFirst) {
    const QSignalBlocker Blocker(open_proposal_combo);
    open_proposal_combo->clear();
    open_proposal_combo->addItem(OPEN_PROPOSAL_PLACEHOLDER);
    for (const Proposal& Each : _proposal_repository.list_all()) {
        if (Each.Id) {
            open_proposal_combo->addItem(item_title(Each.Title, *Each.Id), *Each.Id);
        }
    }
    int Row = 0;
    if (SelectId) {
        Row = std::max(row_of(open_proposal_combo, *SelectId), 0);
    } else if (DefaultToFirst && open_proposal_combo->count() > 1) {
        Row = 1;
    }
    open_proposal_combo->setCurrentIndex(Row);
}

// ---- AI readiness ---------------------------------------------------------------------

void ProposalMakerScreen::_start_ai_status_check() {
    _ai_check_worker = new _AiStatusCheckWorker(*_ai_manager, this);
    connect(_ai_check_worker, &QThread::finished, this, &ProposalMakerScreen::_on_ai_status_checked);
    _ai_check_worker->start();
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
    editor_splitter->hide();
    empty_state_widget->show();
    _apply_right_panel_mode();
}

void ProposalMakerScreen::_show_editor() {
    empty_state_widget->hide();
    editor_splitter->show();
    _apply_right_panel_mode();
    _schedule_default_split();
}

std::optional<GrantCall> ProposalMakerScreen::_load_grant_call(std::optional<qint64> GrantCallId) const {
    if (!GrantCallId) {
        return std::nullopt;
    }
    return _grant_call_repository.get_by_id(*GrantCallId);
}

void ProposalMakerScreen::_select_organization(const QString& OrganizationId) {
    _selected_organization_id = OrganizationId.isEmpty() ? DEFAULT_ORGANIZATION_ID : OrganizationId;
    _ngo_profile = _ngo_repository.get_or_create(_selected_organization_id);
}

void ProposalMakerScreen::_store_open_proposal() {
    if (!_proposal) {
        return;
    }
    _proposal->ContentHtml = editor->toHtml();
    _proposal->Id = _proposal_repository.save(*_proposal);
    _last_autosave_at = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    _refresh_autosave_label();
}

void ProposalMakerScreen::_open_proposal(const Proposal& ProposalModel, const std::optional<GrantCall>& GrantCallModel,
                                         bool /*IsNew*/) {
    // The proposal being left is stored first, so switching never loses typing.
    if (_proposal && _proposal->Id != ProposalModel.Id) {
        _store_open_proposal();
    }
    // A proposal is always drafted and exported with its own organisation's profile.
    if (ProposalModel.OrganizationId != _selected_organization_id || !_ngo_profile.Id) {
        _select_organization(ProposalModel.OrganizationId);
    }
    _proposal = ProposalModel;
    _grant_call = GrantCallModel;
    _load_import_plan();

    _is_loading_proposal = true;
    editor->setHtml(ProposalModel.ContentHtml);
    _apply_document_margins_from_proposal();
    editor->refresh_placeholder_highlights();
    _is_loading_proposal = false;

    title_input->setText(ProposalModel.Title);
    title_input->setCursorPosition(0);
    _refresh_grant_call_combo(GrantCallModel ? GrantCallModel->Id : std::nullopt);
    if (!GrantCallModel) {
        grant_call_combo->setCurrentIndex(0);
    }
    _refresh_ngo_profile_combo(_selected_organization_id);
    _refresh_open_proposal_combo(ProposalModel.Id);
    _show_editor();
    _refresh_autosave_label();
    _refresh_status_bar();
    emit ProposalOpened();
}

void ProposalMakerScreen::open_blank_proposal() {
    const std::optional<GrantCall> Call = _load_grant_call(id_at(grant_call_combo, grant_call_combo->currentIndex()));
    Proposal Record;
    Record.OrganizationId = _selected_organization_id;
    Record.Title = UNTITLED_PROPOSAL_TITLE;
    Record.GrantCallId = Call ? Call->Id : std::nullopt;
    Record.DonorName = Call ? Call->DonorName : QString();
    Record.ThemeName = DEFAULT_THEME_NAME;
    Record.Id = _proposal_repository.save(Record);
    _open_proposal(Record, Call, true);
}

// ---- Header handlers ------------------------------------------------------------------

void ProposalMakerScreen::_on_title_edited() {
    if (!_proposal) {
        return;
    }
    const QString Title = title_input->text().trimmed();
    _proposal->Title = Title.isEmpty() ? UNTITLED_PROPOSAL_TITLE : Title;
    _store_open_proposal();
    _refresh_open_proposal_combo(_proposal->Id);
}

void ProposalMakerScreen::_on_grant_call_selected(int Index) {
    _grant_call = _load_grant_call(id_at(grant_call_combo, Index));
    if (!_proposal) {
        return;
    }
    _proposal->GrantCallId = _grant_call ? _grant_call->Id : std::nullopt;
    if (_grant_call && !_grant_call->DonorName.isEmpty()) {
        _proposal->DonorName = _grant_call->DonorName;
    }
    _store_open_proposal();
}

void ProposalMakerScreen::_on_ngo_profile_selected(int Index) {
    _select_organization(ngo_profile_combo->itemData(Index).toString());
}

void ProposalMakerScreen::_on_open_proposal_selected(int Index) {
    const std::optional<qint64> Id = id_at(open_proposal_combo, Index);
    if (!Id) {
        return;
    }
    const std::optional<Proposal> Record = _proposal_repository.get_by_id(*Id);
    if (!Record) {
        return;
    }
    _open_proposal(*Record, _load_grant_call(Record->GrantCallId), false);
}

// ---- Saving ---------------------------------------------------------------------------

QStringList ProposalMakerScreen::save_pending_changes() {
    if (!_proposal || _is_loading_proposal) {
        return {};
    }
    try {
        _store_open_proposal();
    } catch (const std::exception& Error) {
        log_exception(QStringLiteral("ProposalMakerScreen.save_pending_changes"), Error);
        const QString Title = _proposal->Title.isEmpty() ? UNTITLED_PROPOSAL_TITLE : _proposal->Title;
        return {QStringLiteral("the proposal \u201C%1\u201D").arg(Title)};
    }
    return {};
}

// ---- Hand-offs ------------------------------------------------------------------------

bool ProposalMakerScreen::open_new_from_grant_call(int GrantCallId) {
    const std::optional<GrantCall> Call = _grant_call_repository.get_by_id(GrantCallId);
    if (!Call) {
        show_warning(this, QStringLiteral("Grant Call Not Found"),
                     QStringLiteral("That grant call could not be loaded. It may have been deleted."));
        return false;
    }
    if (const std::optional<Proposal> Linked = _proposal_repository.get_by_grant_call_id(GrantCallId)) {
        _open_proposal(*Linked, Call, false);
        return true;
    }
    _refresh_grant_call_combo(GrantCallId);
    open_blank_proposal();
    return true;
}

bool ProposalMakerScreen::open_saved_proposal(int ProposalId) {
    try {
        const std::optional<Proposal> Record = _proposal_repository.get_by_id(ProposalId);
        if (!Record) {
            return false;
        }
        _open_proposal(*Record, _load_grant_call(Record->GrantCallId), false);
        return true;
    } catch (const std::exception& Error) {
        log_exception(QStringLiteral("ProposalMakerScreen.open_saved_proposal"), Error);
        return false;
    }
}

void ProposalMakerScreen::close_after_reset() {
    _proposal.reset();
    _grant_call.reset();
    _is_loading_proposal = true;
    editor->clear();
    _is_loading_proposal = false;
    title_input->clear();
    _refresh_grant_call_combo();
    _refresh_ngo_profile_combo(_selected_organization_id);
    _refresh_open_proposal_combo();
    _show_empty_state();
}

bool ProposalMakerScreen::is_importing() const {
    return _import_worker && _import_worker->isRunning();
}
