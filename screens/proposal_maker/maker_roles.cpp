// The roles the maker's parts ask of each other, answered by the part that holds each: the
// screen made them all and is the only one that knows which part that is.
#include "screens/proposal_maker/maker_roles.h"
#include "screens/proposal_maker/answers/answers_feature.h"
#include "screens/proposal_maker/budget/budget_feature.h"
#include "screens/proposal_maker/chrome/empty_state.h"
#include "screens/proposal_maker/chrome/font_group.h"
#include "screens/proposal_maker/chrome/format_commands.h"
#include "screens/proposal_maker/chrome/ribbon.h"
#include "screens/proposal_maker/chrome/status_band.h"
#include "screens/proposal_maker/editor/page_setup.h"
#include "screens/proposal_maker/generation/generation_controller.h"
#include "screens/proposal_maker/import/import_feature.h"
#include "screens/proposal_maker/lifecycle/autosave.h"
#include "screens/proposal_maker/lifecycle/pickers.h"
#include "screens/proposal_maker/lifecycle/printed_typography.h"
#include "screens/proposal_maker/lifecycle/proposal_lifecycle.h"
#include "screens/proposal_maker/page_layout/page_layout_feature.h"
#include "screens/proposal_maker/page_layout/visual_editing.h"
#include "screens/proposal_maker/panel/donor_reqs_controller.h"
#include "screens/proposal_maker/panel/right_panel.h"
#include "screens/proposal_maker/templates/templates_feature.h"

#include <QSplitter>
#include <QTabWidget>

// ---- Status band ----------------------------------------------------------------------

void MakerRoles::show_message(const QString& Message, int HoldMs, const QString& ToolTip) {
    // Like the other forwarders here, this goes straight through a pointer that bind() stored,
    // without a null test. The part has to be made and bound before its role is asked.
    _status_band->show_message(Message, HoldMs, ToolTip);
}

void MakerRoles::clear_message() {
    _status_band->clear_message();
}

// ---- Saving ---------------------------------------------------------------------------

void MakerRoles::save_now() {
    _autosave->save_now();
}

void MakerRoles::save_if_changed() {
    _autosave->save_if_changed();
}

void MakerRoles::flush_pending_save() {
    _autosave->flush_pending_save();
}

void MakerRoles::leave_open_proposal() {
    _autosave->leave_open_proposal();
}

void MakerRoles::ensure_saved() {
    _autosave->ensure_saved();
}

void MakerRoles::save_in_background() {
    _autosave->save_in_background();
}

// The autosave calls this has_pending_write(), so that is the name to look for when following a
// write that is still on its way.
bool MakerRoles::is_writing() const {
    return _autosave->has_pending_write();
}

void MakerRoles::cancel_pending_save() {
    _autosave->cancel_pending_save();
}

// OnWritten is taken by value and moved on, which spares a second copy of whatever it captured. It
// is neither tested nor called here, so an empty one reaches the autosave as an empty one.
void MakerRoles::create_version(const QString& Label, const QString& Trigger, bool IsManual, bool IsPinned,
                                std::function<void()> OnWritten) {
    _autosave->create_version(Label, Trigger, IsManual, IsPinned, std::move(OnWritten));
}

// OnTaken is handed an optional record, so a handler has to cope with an empty one, while
// OnWritten gets no argument. Unlike create_version(), this takes no IsPinned, so a caller cannot
// ask for a pinned version this way.
void MakerRoles::create_version_in_slices(const QString& Label, const QString& Trigger, bool IsManual,
                                          std::function<void(const std::optional<Proposal>&)> OnTaken,
                                          std::function<void()> OnWritten) {
    _autosave->create_version_in_slices(Label, Trigger, IsManual, std::move(OnTaken), std::move(OnWritten));
}

void MakerRoles::store_version_in_background(const Proposal& Record, const QString& Label, const QString& Trigger) {
    _autosave->store_version_in_background(Record, Label, Trigger);
}

// MakeText is a function and not the finished bytes, so the text need not exist yet at the call.
// Whatever it captures has to stay valid until the autosave has run it or dropped it.
void MakerRoles::store_import_plan_in_background(std::function<QByteArray()> MakeText) {
    _autosave->store_import_plan_in_background(std::move(MakeText));
}

// The caller names the proposal here, where store_import_plan_in_background() takes no id. A plan
// that belongs to a proposal already left has to go through this one, or nothing would say whose
// it is.
void MakerRoles::store_left_import_plan(qint64 ProposalId, std::function<QByteArray()> MakeText) {
    _autosave->store_left_import_plan(ProposalId, std::move(MakeText));
}

void MakerRoles::wait_for_write() {
    _autosave->wait_for_write();
}

// ---- The printed page -----------------------------------------------------------------

std::optional<QSizeF> MakerRoles::page_content_size(const Proposal* Record) const {
    // Record is passed on as it is, null included, and the answer may be empty, so a caller needs
    // a path for having no page size.
    return _pages->page_content_size(Record);
}

QString MakerRoles::section_visuals_html(const QString& SectionName) const {
    return _visuals->section_visuals_html(SectionName);
}

int MakerRoles::redraw_budget_charts(const QList<QStringList>& Rows) {
    return _visuals->redraw_budget_charts(Rows);
}

// A reference is handed out, not a copy: use it while the visuals part lives, and do not store it
// beyond that.
const VisualStore& MakerRoles::visual_store() const {
    return _visuals->store();
}

int MakerRoles::count_sample_visuals() const {
    return _visuals->count_sample_visuals();
}

// Answered by the format commands, although the neighbouring roles about visuals go to the visuals
// part.
QString MakerRoles::keep_picture_copy(const QString& Path) const {
    return _format->keep_picture_copy(Path);
}

// ---- Opening and choosing -------------------------------------------------------------

bool MakerRoles::open_proposal(const Proposal& Record, const std::optional<GrantCall>& Call, bool IsNew,
                               const ImportPlan* KnownPlan, std::function<void(bool)> WhenOpened) {
    // An empty WhenOpened stays empty through the move, and that matters: the lifecycle opens
    // everything in this turn without a callback, but a stored proposal in steps with one.
    return _lifecycle->open_proposal(Record, Call, IsNew, KnownPlan, std::move(WhenOpened));
}

// Ownership of Document passes to the lifecycle, so the caller's pointer is null afterwards.
// Sections is shared and const, so both sides may go on reading it.
void MakerRoles::offer_read_document(const QString& Html, std::unique_ptr<QTextDocument> Document,
                                     std::shared_ptr<const OpenedSections> Sections) {
    _lifecycle->offer_read_document(Html, std::move(Document), std::move(Sections));
}

bool MakerRoles::open_blank_proposal() {
    return _lifecycle->open_blank_proposal();
}

void MakerRoles::show_empty_state() {
    _lifecycle->show_empty_state();
}

void MakerRoles::refresh_open_proposal_combo(std::optional<qint64> SelectId, bool DefaultToFirst) {
    _lifecycle->refresh_open_proposal_combo(SelectId, DefaultToFirst);
}

std::optional<qint64> MakerRoles::chosen_grant_call_id() const {
    return _pickers->chosen_grant_call_id();
}

// typography() dereferences a pointer that starts out null in ProposalLifecycle, so the lifecycle
// has to have made its typography before this or typeset_last_change() is asked.
void MakerRoles::typeset_loaded_document() {
    _lifecycle->typography().typeset_loaded_document();
}

void MakerRoles::typeset_last_change() {
    _lifecycle->typography().typeset_last_change();
}

// ---- Drafting -------------------------------------------------------------------------

bool MakerRoles::is_generating() const {
    return _generation->is_running();
}

void MakerRoles::start_generation(const QStringList& SectionNames) {
    _generation->start_generation(SectionNames);
}

void MakerRoles::keep_draft_aside(const QString& SectionName, const QString& DraftText, bool IsOffline) {
    _generation->keep_draft_aside(SectionName, DraftText, IsOffline);
}

// Goes to the same method as keep_draft_aside(), with true as a fourth argument to tell a rewrite
// from a draft. The call above leaves that parameter at its default, so changing the default would
// change what plain drafts are kept as.
void MakerRoles::keep_rewrite_aside(const QString& SectionName, const QString& Text, bool IsOffline) {
    _generation->keep_draft_aside(SectionName, Text, IsOffline, true);
}

QString MakerRoles::build_generated_section_extras(const QString& SectionName) {
    return _generation->build_generated_section_extras(SectionName);
}

void MakerRoles::remember_regenerate_warned(qint64 ProposalId) {
    _generation->remember_regenerate_warned(ProposalId);
}

// ---- The right panel ------------------------------------------------------------------

void MakerRoles::apply_right_panel_mode() {
    _panel->apply_right_panel_mode();
}

void MakerRoles::schedule_default_split() {
    _panel->schedule_default_split();
}

// The editor with its panel, or the empty state in their place. The panel takes its default
// split when the editor comes back into view.
void MakerRoles::show_editor(bool IsShown) {
    // The budget tab's index has to be valid before this is called: QTabWidget::widget() gives
    // null for an index out of range, and its result is used at once below.
    QSplitter* Splitter = _panel->editor_splitter();
    // Read before show(), which would clear it. isHidden() tells whether the splitter itself was
    // hidden, while isVisible() would also be false whenever the screen around it is not on view,
    // and would ask for a default split too often.
    const bool WasHidden = Splitter->isHidden();
    if (IsShown) {
        _empty->hide();
        Splitter->show();
        // With the editor already in view, show_editor(true) finds WasHidden false and leaves the
        // split alone, so opening a second proposal keeps the width the writer dragged. After
        // show_editor(false), the next show_editor(true) finds it true and schedules the default
        // split.
        if (WasHidden) {
            _panel->schedule_default_split();
        }
    } else {
        Splitter->hide();
        _empty->show();
    }
    // The tab's page, or the one standing in for it until the tab first shows.
    _panel->tabs()->widget(_panel->budget_tab_index())->setEnabled(IsShown);
    // Runs for both branches, once the splitter and the budget page have their new state.
    _panel->apply_right_panel_mode();
}

// ---- Binding --------------------------------------------------------------------------

void MakerRoles::bind(const MakerParts& Parts) {
    // Pointers are copied as they stand at this moment. A part made or replaced later is not seen
    // here until bind() runs again, and each run overwrites the whole set, so a later call has to
    // pass the unchanged parts too.
    _status_band = Parts.Band;
    _autosave = Parts.Saver;
    _pages = Parts.Pages;
    _visuals = Parts.Visuals;
    _format = Parts.Format;
    _lifecycle = Parts.Lifecycle;
    _pickers = Parts.Choosers;
    _generation = Parts.Generation;
    _ribbon = Parts.Tools;
    _panel = Parts.Panel;
    _empty = Parts.Empty;
    _donor_reqs = Parts.DonorReqs;
    _fonts = Parts.Fonts;
    // These four are what the roles in maker_feature_roles.cpp go through, so binding again is
    // what makes those roles reach a newly installed feature.
    _budget = Parts.Budget;
    _templates = Parts.Templates;
    _import = Parts.Import;
    _layout = Parts.Layout;
}
