// The roles the maker's parts ask of each other, answered by the part that holds each: the
// screen made them all and is the only one that knows which part that is.
#include "screens/proposal_maker/answers/answers_feature.h"
#include "screens/proposal_maker/budget/budget_feature.h"
#include "screens/proposal_maker/chrome/empty_state.h"
#include "screens/proposal_maker/chrome/format_commands.h"
#include "screens/proposal_maker/chrome/status_band.h"
#include "screens/proposal_maker/editor/page_setup.h"
#include "screens/proposal_maker/generation/generation_controller.h"
#include "screens/proposal_maker/import/import_feature.h"
#include "screens/proposal_maker/lifecycle/autosave.h"
#include "screens/proposal_maker/lifecycle/pickers.h"
#include "screens/proposal_maker/lifecycle/proposal_lifecycle.h"
#include "screens/proposal_maker/page_layout/page_layout_feature.h"
#include "screens/proposal_maker/page_layout/visual_editing.h"
#include "screens/proposal_maker/panel/right_panel.h"
#include "screens/proposal_maker/panel/sections_controller.h"
#include "screens/proposal_maker/screen.h"
#include "screens/proposal_maker/templates/templates_feature.h"

#include <QSplitter>

// ---- Status band ----------------------------------------------------------------------

void ProposalMakerScreen::show_message(const QString& Message, int HoldMs) {
    // As in the other forwards below, the part pointer is used unchecked. It is null until the
    // screen has made its parts, so no role may be asked before then.
    _status_band->show_message(Message, HoldMs);
}

void ProposalMakerScreen::clear_message() {
    _status_band->clear_message();
}

// ---- Saving ---------------------------------------------------------------------------

void ProposalMakerScreen::save_now() {
    _autosave->save_now();
}

void ProposalMakerScreen::save_if_changed() {
    _autosave->save_if_changed();
}

void ProposalMakerScreen::flush_pending_save() {
    _autosave->flush_pending_save();
}

void ProposalMakerScreen::ensure_saved() {
    _autosave->ensure_saved();
}

void ProposalMakerScreen::save_in_background() {
    _autosave->save_in_background();
}

void ProposalMakerScreen::cancel_pending_save() {
    _autosave->cancel_pending_save();
}

// OnWritten travels with the request so that a caller can go on once the version is written
// instead of assuming it is when this call returns.
void ProposalMakerScreen::create_version(const QString& Label, const QString& Trigger, bool IsManual, bool IsPinned,
                                         std::function<void()> OnWritten) {
    // The callback was taken by value, so moving it on spares a second copy of whatever it
    // captured. It must not be used here after this line.
    _autosave->create_version(Label, Trigger, IsManual, IsPinned, std::move(OnWritten));
}

// The caller supplies the record to keep, whereas create_version takes none. Use this one when the
// version must hold a given state of the proposal.
void ProposalMakerScreen::store_version_in_background(const Proposal& Record, const QString& Label,
                                                      const QString& Trigger) {
    _autosave->store_version_in_background(Record, Label, Trigger);
}

// ---- Sections -------------------------------------------------------------------------

QList<SectionStatus> ProposalMakerScreen::current_sections() const {
    // Returned by value: the caller gets its own list, which does not follow later changes to the
    // sections. Ask again after an edit.
    return _sections->current_sections();
}

// Works on the list the caller passes in, so one result of current_sections() can serve several
// questions and the answers agree with each other.
QString ProposalMakerScreen::current_section_name(const QList<SectionStatus>& Sections) const {
    return _sections->current_section_name(Sections);
}

bool ProposalMakerScreen::is_section_order_locked() const {
    return _sections->is_section_order_locked();
}

void ProposalMakerScreen::refresh_sections() {
    _sections->refresh_sections();
}

bool ProposalMakerScreen::adopt_document_sections() {
    return _sections->adopt_document_sections();
}

// Found is only borrowed for the call. The bool comes straight from the sections part, as it does
// for the two calls beside this one.
bool ProposalMakerScreen::adopt_found_sections(const OpenedSections& Found) {
    return _sections->adopt_found_sections(Found);
}

bool ProposalMakerScreen::keep_found_sections(const OpenedSections& Found) {
    return _sections->keep_found_sections(Found);
}

void ProposalMakerScreen::tick_section(const QString& SectionName) {
    _sections->tick_section(SectionName);
}

// ---- The printed page -----------------------------------------------------------------

bool ProposalMakerScreen::require_open_proposal() {
    return _pages->require_open_proposal();
}

// Record is handed on as it is, null included, and the page set-up decides what to measure. The
// result can be empty, so check it before using the size.
std::optional<QSizeF> ProposalMakerScreen::page_content_size(const Proposal* Record) const {
    return _pages->page_content_size(Record);
}

void ProposalMakerScreen::apply_document_margins() {
    _pages->apply_document_margins();
}

// Before has to be captured before the page set-up is changed. Taken afterwards it would equal the
// new state and the step would have nothing to go back to.
void ProposalMakerScreen::remember_page_setup_step(const PageSetupState& Before) {
    _pages->remember_page_setup_step(Before);
}

// Asked of the page set-up and not of the page layout feature, although that feature is also
// reachable through layout().
FirstPagesResult ProposalMakerScreen::settle_first_pages_in_edit_block() {
    return _pages->settle_first_pages_in_edit_block();
}

QString ProposalMakerScreen::section_visuals_html(const QString& SectionName) const {
    return _visuals->section_visuals_html(SectionName);
}

int ProposalMakerScreen::redraw_budget_charts(const QList<QStringList>& Rows) {
    return _visuals->redraw_budget_charts(Rows);
}

// A reference into the visuals part, not a copy: it shows later changes and must not be kept
// longer than that part lives.
const VisualStore& ProposalMakerScreen::visual_store() const {
    return _visuals->store();
}

int ProposalMakerScreen::count_sample_visuals() const {
    return _visuals->count_sample_visuals();
}

// Answered by the format commands, unlike the visuals calls above it, so a change to how picture
// copies are kept belongs there.
QString ProposalMakerScreen::keep_picture_copy(const QString& Path) const {
    return _format->keep_picture_copy(Path);
}

// ---- Opening and choosing -------------------------------------------------------------

bool ProposalMakerScreen::open_proposal(const Proposal& Record, const std::optional<GrantCall>& Call, bool IsNew,
                                        const ImportPlan* KnownPlan, std::function<void(bool)> WhenOpened) {
    // This overload opens a proposal, while the open_proposal() without arguments in the class
    // only returns the open document. KnownPlan is a plain pointer that this forward neither
    // checks nor owns. WhenOpened is moved on and is spent here.
    return _lifecycle->open_proposal(Record, Call, IsNew, KnownPlan, std::move(WhenOpened));
}

void ProposalMakerScreen::offer_read_document(const QString& Html, std::unique_ptr<QTextDocument> Document,
                                              std::shared_ptr<const OpenedSections> Sections) {
    // Document is a unique_ptr and cannot be copied, so the move is required and the caller gives
    // the document up for good. Sections is shared and read-only, so the caller may keep its own
    // pointer to it.
    _lifecycle->offer_read_document(Html, std::move(Document), std::move(Sections));
}

// Takes an optional id, so a proposal with no linked call can be asked about without a test first.
// The answer is optional too and must be checked before it is read.
std::optional<GrantCall> ProposalMakerScreen::load_grant_call(std::optional<qint64> GrantCallId) const {
    return _lifecycle->load_grant_call(GrantCallId);
}

void ProposalMakerScreen::show_empty_state() {
    _lifecycle->show_empty_state();
}

// The chooser of saved proposals is refreshed by the lifecycle, while the grant call and profile
// choosers below are refreshed by the pickers.
void ProposalMakerScreen::refresh_open_proposal_combo(std::optional<qint64> SelectId, bool DefaultToFirst) {
    _lifecycle->refresh_open_proposal_combo(SelectId, DefaultToFirst);
}

void ProposalMakerScreen::refresh_grant_call_combo(std::optional<qint64> SelectId, bool DefaultToFirst) {
    _pickers->refresh_grant_call_combo(SelectId, DefaultToFirst);
}

void ProposalMakerScreen::refresh_ngo_profile_combo(const QString& SelectOrganizationId) {
    _pickers->refresh_ngo_profile_combo(SelectOrganizationId);
}

bool ProposalMakerScreen::require_ngo_profile() {
    return _pickers->require_ngo_profile();
}

// Empty and some id are different answers, so test the optional and do not fall back on 0 as an
// id.
std::optional<qint64> ProposalMakerScreen::chosen_grant_call_id() const {
    return _pickers->chosen_grant_call_id();
}

void ProposalMakerScreen::refresh_ai_context() {
    _pickers->refresh_ai_context();
}

// Const here covers only the screen's own pointer: the caller still gets a typography it can
// change, and the change is seen by whoever asks the lifecycle for it next.
PrintedTypography& ProposalMakerScreen::typography() const {
    return _lifecycle->typography();
}

// ---- Drafting -------------------------------------------------------------------------

bool ProposalMakerScreen::is_generating() const {
    return _generation->is_running();
}

void ProposalMakerScreen::start_generation(const QStringList& SectionNames) {
    _generation->start_generation(SectionNames);
}

// Returns the generation part's own map. Take a copy if the badges must stay fixed while drafting
// goes on, since the reference follows each change.
const QMap<QString, QString>& ProposalMakerScreen::generation_badges() const {
    return _generation->generation_badges();
}

void ProposalMakerScreen::keep_draft_aside(const QString& SectionName, const QString& DraftText, bool IsOffline) {
    _generation->keep_draft_aside(SectionName, DraftText, IsOffline);
}

// Not const, unlike section_visuals_html above, so do not count on it as a mere query that can be
// repeated freely.
QString ProposalMakerScreen::build_generated_section_extras(const QString& SectionName) {
    return _generation->build_generated_section_extras(SectionName);
}

void ProposalMakerScreen::remember_regenerate_warned(qint64 ProposalId) {
    _generation->remember_regenerate_warned(ProposalId);
}

// Goes to the generation part, not to the lifecycle: it is drafting that has to let go of the
// document.
void ProposalMakerScreen::leave_open_document() {
    _generation->leave_open_document();
}

// ---- The right panel ------------------------------------------------------------------

void ProposalMakerScreen::apply_right_panel_mode() {
    _panel->apply_right_panel_mode();
}

void ProposalMakerScreen::schedule_default_split() {
    _panel->schedule_default_split();
}

// The editor with its panel, or the empty state in their place. The panel takes its default
// split when the editor comes back into view.
void ProposalMakerScreen::show_editor(bool IsShown) {
    // The splitter holds both the editor and the right panel, so hiding or showing it moves the
    // two together.
    QSplitter* Splitter = _panel->editor_splitter();
    // Read before show() below, which would clear it. isHidden() gives the splitter's own state;
    // isVisible() would also be false whenever the screen around it is not on view.
    const bool WasHidden = Splitter->isHidden();
    if (IsShown) {
        // The card goes before the splitter comes, so the two are not both shown in the same
        // space. The other branch keeps the same order.
        _empty->hide();
        Splitter->show();
        // Only a change from hidden to shown resets the split. With the splitter hidden, a first
        // show_editor(true) schedules it; a second call finds WasHidden false and leaves the width
        // the user has dragged.
        if (WasHidden) {
            _panel->schedule_default_split();
        }
    } else {
        Splitter->hide();
        _empty->show();
    }
    // Runs for both branches, so the budget page cannot be edited while no proposal is open. The
    // page is asked of the feature on each call because the feature can be replaced, and its page
    // with it.
    _budget->tab_page()->setEnabled(IsShown);
    // Comes last so that the panel's mode is applied with the splitter already shown or hidden.
    _panel->apply_right_panel_mode();
}

// ---- Features -------------------------------------------------------------------------

BudgetFeature& ProposalMakerScreen::budget() const {
    // The reference is good only while this feature is in place. Another can be set in its stead,
    // so ask again for each use and do not store it; the same holds for the four getters below.
    return *_budget;
}

AnswersFeature& ProposalMakerScreen::answers() const {
    return *_answers;
}

TemplatesFeature& ProposalMakerScreen::templates() const {
    return *_templates;
}

ImportFeature& ProposalMakerScreen::importer() const {
    return *_import;
}

PageLayoutFeature& ProposalMakerScreen::layout() const {
    return *_layout;
}
