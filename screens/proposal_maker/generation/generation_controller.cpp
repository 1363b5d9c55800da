/*
 * Takes a request for section drafts through its checks, its question and a stored version, then
 * runs it as a batch on a GenerationQueueController made for it. The queue reports back through
 * signals and callbacks, which turn its progress into badges, panel text, a streaming preview,
 * origin hints and notices. When the batch ends with sections the model server failed, a timer
 * starts those sections again after a wait. The current queue, the badge map, the wait's section
 * list and the record of placed drafts are shared by these steps, and leaving the proposal resets
 * them. Most slots return early once the screen is no longer alive.
 */
#include "screens/proposal_maker/generation/generation_controller.h"

#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
#include <utility>

#include "screens/proposal_maker/generation/kept_draft_notice.h"
#include "screens/proposal_maker/generation/streaming_draft_preview.h"
#include "screens/proposal_maker/maker_constants.h"
#include "screens/proposal_maker/maker_context.h"
#include "screens/proposal_maker/maker_services.h"
#include "screens/proposal_maker/open_proposal.h"
#include "screens/proposal_maker/panel/panel_pages.h"
#include "screens/proposal_maker/roles/maker_first_pages.h"
#include "screens/proposal_maker/roles/maker_navigation.h"
#include "screens/proposal_maker/roles/maker_page_overlay.h"
#include "screens/proposal_maker/roles/maker_pages.h"
#include "screens/proposal_maker/roles/maker_saving.h"
#include "screens/proposal_maker/roles/maker_templates.h"
#include "services/ai/ai_skills.h"
#include "services/ai/model_back_off.h"
#include "services/ai/proposal_ai.h"
#include "services/document/print_layout.h"
#include "services/profile/ngo_profile_ai.h"
#include "widgets/dialogs.h"
#include "widgets/feedback.h"

namespace {

// How long a fall-back notice stays: the writer has to read a server's message.
constexpr int FALL_BACK_TOAST_MS = 12000;
// How long the notice of figures to confirm stays.
constexpr int FIGURES_TOAST_MS = 10000;

const QString AI_SWITCHED_OFF_MESSAGE = QStringLiteral(
    "AI drafting was switched off in Settings, so drafting stopped. Press Generate again to draft the rest "
    "with the offline rules.");

// The message names the section in curly quotes and differs in grammar for one figure; Count is
// expected above 0, which _on_queue_figures_to_confirm sees to.
QString figures_to_confirm_message(const QString& SectionName, int Count) {
    const QString Named = QStringLiteral("\u201C%1\u201D").arg(SectionName);
    if (Count == 1) {
        return Named + QStringLiteral(" has 1 figure to confirm: it is marked [confirm: \u2026] in red.");
    }
    // arg binds to the literal alone, before the two strings are joined, so a section name that
    // itself holds a %1 is left as it is.
    return Named + QStringLiteral(" has %1 figures to confirm: they are marked [confirm: \u2026] in red.").arg(Count);
}

}  // namespace

// Connects what lasts as long as the controller. The signals of a queue are connected in
// start_generation instead, since each batch gets a queue of its own.
GenerationController::GenerationController(MakerContext& Document, MakerPageOverlay& Page, MakerSaving& Saving,
                                           MakerPages& Pages, MakerNavigation& Navigation, MakerFirstPages& FirstPages,
                                           MakerTemplates& Templates, SectionsPanel* SectionsPage, QObject* Parent)
    : QObject(Parent),
      _document(Document),
      _page(Page),
      _saving(Saving),
      _pages(Pages),
      _navigation(Navigation),
      _first_pages(FirstPages),
      _templates(Templates),
      _sections_panel(SectionsPage) {
    // A batch belongs to the proposal it was started for. Before another is loaded, its end
    // still runs for that one; after a reset, for none, so nothing stores the dropped one.
    connect(&Document.Open, &OpenProposal::Leaving, this, &GenerationController::_leave_open_document);
    connect(&Document.Open, &OpenProposal::Closed, this, &GenerationController::_leave_open_document);
    connect(&Document.Open, &OpenProposal::TextChanged, this, &GenerationController::_follow_undone_drafts);
    // The recorded undo counts belong to the replaced text's history and mean nothing against the
    // new one's.
    connect(&Document.Open, &OpenProposal::TextReplaced, this, [this] { _placed_drafts.clear(); });
    _back_off_timer = new QTimer(this);
    _back_off_timer->setObjectName(QStringLiteral("generation_back_off_timer"));
    _back_off_timer->setSingleShot(true);
    connect(_back_off_timer, &QTimer::timeout, this, [this] {
        // The wait may outlast what it was started for, so all of it is asked again when the timer
        // fires: screen, proposal, AI setting, no other batch, and sections left to draft.
        if (_document.is_alive() && _document.Open.is_open() && _document.Services.is_ai_on() && !is_running() &&
            !_back_off_sections.isEmpty()) {
            // Goes straight to start_generation, past the question and the stored version of a
            // writer's request. The round count is kept too, so a further failure counts as the
            // next round.
            start_generation(_back_off_sections);
        }
    });
}

// Runs on text changes and compares the document's undo count with the count noted just after each
// placing. A draft that left 5 steps is undone once the count is 4.
void GenerationController::_follow_undone_drafts() {
    if (_placed_drafts.isEmpty()) {
        return;
    }
    const QTextDocument& Text = _document.Open.text();
    const int Steps = Text.availableUndoSteps();
    // Stacks cleared (another text loaded) undo nothing: the record of placings goes.
    if (Steps == 0 && Text.availableRedoSteps() == 0) {
        _placed_drafts.clear();
        return;
    }
    // A placing the writer undid (Ctrl+Z) takes its row's origin back with it.
    while (!_placed_drafts.isEmpty() && Steps < _placed_drafts.last().UndoStepsAfter) {
        // Taken from the newest back, as undo goes. With placings noted at 5 and 8 steps and a
        // count now at 4, the one at 8 goes first, so a section placed twice ends with the origin
        // it had before the first.
        const PlacedDraft Undone = _placed_drafts.takeLast();
        // An empty origin means the row had no hint before the placing, so the hint is removed and
        // not stored as an empty one.
        if (Undone.OriginBefore.isEmpty()) {
            _document.Open.remove_origin_hint(Undone.SectionName);
        } else {
            _document.Open.set_origin_hint(Undone.SectionName, Undone.OriginBefore);
        }
    }
}

GenerationController::~GenerationController() {
    // The preview is made without a parent, so it is deleted here. When no draft was ever streamed
    // the pointer is null and the delete does nothing.
    delete _streaming_preview;
}

bool GenerationController::is_running() const {
    // The pointer is null before the first batch and after a proposal is left, which both count as
    // not running.
    return _generation_queue && _generation_queue->is_running();
}

bool GenerationController::is_backing_off() const {
    // True during the wait itself; once the single-shot timer has fired and the batch runs again,
    // this is false while the round count still stands.
    return _back_off_timer->isActive();
}

// Ends the whole series and not just the present wait: with the round back at 0, a later failure
// waits as a first round and is told to the writer again.
void GenerationController::_stop_backing_off() {
    _back_off_timer->stop();
    _back_off_round = 0;
    _back_off_sections.clear();
}

// Sections must not be empty, because its first name is looked up below; _on_queue_finished checks
// that before it calls.
void GenerationController::_back_off(const QStringList& Sections) {
    _back_off_sections = Sections;
    // Counted before the delay is worked out, so the first wait is that of round 1.
    ++_back_off_round;
    _back_off_timer->start(back_off_ms(_back_off_base_ms, _back_off_round));
    const std::optional<AiFailure> Failure =
        _generation_queue ? _generation_queue->model_failure(Sections.first()) : std::nullopt;
    // From the second round on the wait goes on without a toast, as it does when the queue holds
    // no failure to put into words.
    if (_back_off_round > 1 || !Failure.has_value()) {
        return;
    }
    // Told once for all the rounds; "Try again" asks at once.
    const QPointer<GenerationController> Self(this);
    show_toast(
        _document.Screen,
        failure_text(*Failure) + QStringLiteral(", for every section. ") + tried_again_sentence(Sections),
        QStringLiteral("warning"), QStringLiteral("Try again"),
        [Self] {
            // The toast can be pressed late: after the controller or the screen has gone, while a
            // batch runs, or when the wait has already ended. The press then does nothing.
            if (!Self || !Self->_document.is_alive() || Self->is_running() || !Self->is_backing_off()) {
                return;
            }
            // Copied first, since _stop_backing_off clears the list that is about to be drafted.
            const QStringList Again = Self->_back_off_sections;
            // Stops the timer, which would otherwise fire later on top of the batch started here.
            // It also sets the round to 0, so if this try fails as well the writer gets a new
            // notice.
            Self->_stop_backing_off();
            Self->start_generation(Again);
        },
        FALL_BACK_TOAST_MS);
}

// ---- A request ------------------------------------------------------------------------

void GenerationController::on_generate_requested(const QStringList& SectionNames) {
    // Order matters from here to the end: nothing is stored before the checks and the question are
    // passed, and the version is made before the queue can write into the text.
    if (!_document.is_alive() || !_document.Checks.require_open_proposal()) {
        return;
    }
    _document.Checks.reread_ai_context();
    if (!_document.Checks.require_ngo_profile()) {
        return;
    }
    // A second batch never starts while one runs.
    if (is_running()) {
        return;
    }
    // Dropped before the question is asked, because the timer could fire while the box is open and
    // start a batch behind it. A Cancel therefore leaves no automatic retry either.
    _stop_backing_off();
    const QList<SectionStatus> Sections = _document.Open.sections();
    bool HasExistingText = false;
    for (const QString& Name : SectionNames) {
        const std::optional<SectionStatus> Found = find_status_by_key(Sections, Name);
        // One section with body text is enough to ask the question and to name the version as a
        // regeneration, even when the other requested sections are empty.
        HasExistingText = HasExistingText || (Found && Found->HasBodyContent);
    }
    if (!_confirm_regenerate_if_needed(HasExistingText)) {
        return;
    }
    if (HasExistingText) {
        _saving.create_version(QStringLiteral("Before regenerating section text"), VERSION_TRIGGER_AUTO_REGENERATE);
    } else {
        _saving.create_version(QStringLiteral("Before batch section generation"), VERSION_TRIGGER_AUTO_BATCH_GEN);
    }
    start_generation(SectionNames);
}

// True means go on. The cheap reasons not to ask come first: no text to lose, the question turned
// off in the settings, or this proposal asked about before. After a Cancel, the next request for
// the same proposal therefore goes through without a question.
bool GenerationController::_confirm_regenerate_if_needed(bool HasExistingText) {
    if (!HasExistingText) {
        return true;
    }
    // Read afresh: the question may have been turned off in another window or screen.
    if (AppConfig::load().proposal_regenerate_warning_dismissed.value()) {
        return true;
    }
    const std::optional<Proposal>& Record = _document.Open.record();
    // A proposal without an id is remembered under -1.
    const qint64 ProposalId = Record && Record->Id ? *Record->Id : -1;
    if (_regenerate_warned_proposal_ids.contains(ProposalId)) {
        return true;
    }
    QMessageBox Box(QMessageBox::Warning, REGENERATE_TITLE, REGENERATE_TEXT, QMessageBox::Ok | QMessageBox::Cancel,
                    _document.Screen);
    auto* DontAsk = new QCheckBox(REGENERATE_DONT_ASK);
    Box.setCheckBox(DontAsk);
    const int Result = exec_dialog(Box);
    // When the box ended without a clicked button, the result code itself is read as the answer.
    const QMessageBox::StandardButton Answer = Box.clickedButton() != nullptr
                                                   ? Box.standardButton(Box.clickedButton())
                                                   : static_cast<QMessageBox::StandardButton>(Result);
    // Asked once per proposal, whatever the answer.
    _regenerate_warned_proposal_ids.insert(ProposalId);
    // The tick counts with Cancel too: it turns off later questions, while the answer still
    // decides about this request.
    if (DontAsk->isChecked()) {
        // A fresh record that assigns this field alone, so no other setting is written back.
        AppConfig Settings = AppConfig::load();
        Settings.proposal_regenerate_warning_dismissed = true;
        Settings.save();
    }
    return Answer == QMessageBox::Ok;
}

// Checks nothing itself. The request, the timer and the toast's "Try again" each make sure first
// that no batch is running.
void GenerationController::start_generation(const QStringList& SectionNames) {
    OpenProposal* Open = &_document.Open;
    // Badges left from an earlier batch go first, so the rows show this batch's sections alone as
    // queued.
    _clear_badges();
    for (const QString& Name : SectionNames) {
        _set_badge(Name, GENERATION_BADGE_QUEUED);
    }
    _sections_panel->set_generating(true);
    _document.Open.set_section_badges(_generation_badges);

    const QString SkillText = Open->record() ? skill_text_for_proposal(*Open->record()) : QString();
    auto* Queue = new GenerationQueueController(*Open, Open->profile(), Open->grant_call(), SkillText, this);
    // Given as a function and not as a list, so the queue can ask for the sections as they stand
    // after earlier drafts have moved them.
    Queue->set_sections_source([this] { return _document.Open.sections(); });
    Queue->set_section_hint_source([this](const QString& Name) { return _templates.template_section_hint(Name); });
    Queue->set_section_extras_builder([this](const QString& Name) { return build_generated_section_extras(Name); });
    Queue->set_on_section_inserted(
        [this](const QString& Name, bool IsOffline) { on_queue_section_inserted(Name, IsOffline); });
    Queue->set_page_break_decider([this](int Position) { return _first_pages.new_section_starts_page(Position); });
    // A draft belongs to the proposal the batch was started for, and only while the editor
    // still shows that proposal.
    const QPointer<GenerationController> Alive = this;
    const QPointer<OpenProposal> Document = Open;
    const std::function<bool()> IsSameDocument = Open->current_check();
    // The two guarded pointers are tested before anything is read through them, so the check
    // answers false and does not touch a deleted object when the queue asks late.
    Queue->set_batch_check([Alive, Document, IsSameDocument] {
        return Alive && Document && Alive->_document.is_alive() && Document->is_open() && IsSameDocument();
    });
    if (_generation_provider_maker) {
        Queue->set_provider_maker(_generation_provider_maker);
    }

    connect(Queue, &GenerationQueueController::WarmingUp, this, &GenerationController::_on_queue_warming_up);
    connect(Queue, &GenerationQueueController::ProgressChanged, this, &GenerationController::on_queue_progress_changed);
    connect(Queue, &GenerationQueueController::SectionCompleted, this,
            &GenerationController::_on_queue_section_completed);
    connect(Queue, &GenerationQueueController::SectionRegenerated, this,
            &GenerationController::_on_queue_section_regenerated);
    connect(Queue, &GenerationQueueController::SectionFailed, this, &GenerationController::_on_queue_section_failed);
    connect(Queue, &GenerationQueueController::SectionFellBack, this,
            &GenerationController::_on_queue_section_fell_back);
    connect(Queue, &GenerationQueueController::DraftStreaming, this, &GenerationController::on_queue_draft_streaming);
    connect(Queue, &GenerationQueueController::DraftKeptAside, this, &GenerationController::on_queue_draft_kept_aside);
    connect(Queue, &GenerationQueueController::FiguresToConfirm, this,
            &GenerationController::_on_queue_figures_to_confirm);
    // Forgotten for each batch, retry rounds included, so a cause told in the last batch can be
    // told again in this one.
    _told_failures.clear();
    _held_failure_notices.clear();
    connect(Queue, &GenerationQueueController::QueueFinished, this, &GenerationController::_on_queue_finished);
    // Stored before the start, and after the connections: slots such as
    // _on_queue_section_fell_back look up failures through _generation_queue, and a signal sent
    // from within start would otherwise find no receiver or the previous queue.
    _set_queue(Queue);
    Queue->start(SectionNames);
}

QString GenerationController::build_generated_section_extras(const QString& SectionName) {
    // A donor's form is answered in the donor's own places, which take no chart of ours.
    if (!_document.Open.record() || is_donor_form(&*_document.Open.record())) {
        return {};
    }
    return _pages.section_visuals_html(SectionName);
}

void GenerationController::_leave_open_document() {
    _document.Open.advance_epoch();
    _stop_backing_off();
    // Cancelled while _generation_queue still points at the queue, since _on_queue_finished reads
    // the failed sections from it. The pointer is let go further down.
    if (is_running()) {
        // Its end runs at once, still for the proposal being left.
        _generation_queue->cancel();
    }
    _clear_badges();
    _document.Open.set_section_badges(_generation_badges);
    _set_queue(nullptr);
    _end_streaming_preview(QString());
    // Their undo counts refer to the text being left; compared with another text's count they
    // would change the wrong rows' origins.
    _placed_drafts.clear();
    // Kept drafts belong to the proposal being left.
    if (_kept_draft_notice) {
        _kept_draft_notice->clear();
    }
}

// ---- Badges -----------------------------------------------------------------------------

void GenerationController::_set_badge(const QString& SectionName, const QString& Badge) {
    // Changes the map alone. Callers push it with set_section_badges, so several badges can go out
    // together, as the queued ones do in start_generation.
    _generation_badges.insert(SectionName, Badge);
}

void GenerationController::_clear_badges() {
    _generation_badges.clear();
}

// Swaps the pointer and neither cancels nor deletes the earlier queue, so a running one has to be
// cancelled before this is called with null.
void GenerationController::_set_queue(GenerationQueueController* Queue) {
    _generation_queue = Queue;
}

// ---- Queue callbacks ------------------------------------------------------------------

void GenerationController::on_queue_section_inserted(const QString& SectionName, bool IsOffline) {
    // The placement was one edit block and nothing has changed the document since.
    OpenProposal& Open = _document.Open;
    Open.tell_text_placed();
    // The origin is read before the lines below overwrite it, and the undo count already includes
    // this placing. _follow_undone_drafts needs both: with 4 steps before and 5 noted here, an
    // undo back to 4 restores the old origin.
    _placed_drafts.append({SectionName, Open.origin_hints().value(SectionName), Open.text().availableUndoSteps()});
    if (!IsOffline) {
        // A model's draft replaces whatever origin the row had, manual included; the offline
        // branch is the one that spares manual.
        Open.set_origin_hint(SectionName, ORIGIN_GENERATED);
    } else if (Open.origin_hints().value(SectionName) != ORIGIN_MANUAL) {
        // Filled in from the profile, not written by the model: the row says "auto", also
        // where the model had written it before (a section the writer added keeps saying so).
        Open.set_origin_hint(SectionName, ORIGIN_OFFLINE);
    }
}

void GenerationController::_on_queue_warming_up() {
    if (!_document.is_alive()) {
        return;
    }
    _sections_panel->set_warming_up();
}

void GenerationController::on_queue_progress_changed(int CurrentIndex, int Total, const QString& SectionName) {
    if (!_document.is_alive()) {
        return;
    }
    _set_badge(SectionName, GENERATION_BADGE_GENERATING);
    // Kept for the status line in on_queue_draft_streaming, whose signal carries the section and
    // its text but not the position in the batch.
    _progress_index = CurrentIndex;
    _progress_total = Total;
    _sections_panel->set_generation_progress(CurrentIndex, Total, SectionName);
    _document.Open.set_section_badges(_generation_badges);
}

void GenerationController::_on_queue_section_completed(const QString& SectionName) {
    if (!_document.is_alive()) {
        return;
    }
    _end_streaming_preview(SectionName);
    // Set in the map now and pushed in the later turn that _refresh_panel_soon asks for.
    _set_badge(SectionName, GENERATION_BADGE_DONE);
    _refresh_panel_soon();
}

void GenerationController::_refresh_panel_soon() {
    // The checklist reads the whole document again, and the save that follows DraftsLanded
    // takes the page's HTML (the store's write runs on a worker): each in a turn of the
    // event loop of its own, after the one that placed the draft, so the window answers
    // between the three.
    QTimer::singleShot(0, this, [this] {
        // Asked again because the screen may have closed between the two turns. If the controller
        // itself is destroyed, Qt drops the call, as it is the timer's context object.
        if (_document.is_alive()) {
            _document.Open.set_section_badges(_generation_badges);
            _tell_drafts_landed_soon();
        }
    });
}

void GenerationController::_tell_drafts_landed_soon() {
    // Told once for the drafts of one turn. The save that follows writes only what changed
    // since the last one: a proposal left meanwhile was saved as it was left, and one
    // unchanged since writes nothing.
    if (_is_landing_due) {
        // A telling is already queued and will cover this draft too: three drafts finishing before
        // it runs lead to one DraftsLanded.
        return;
    }
    _is_landing_due = true;
    QTimer::singleShot(0, this, [this] {
        // Lowered before telling, so a draft that lands during the telling queues another. It is
        // lowered for a closed screen as well, or the flag would block later tellings.
        _is_landing_due = false;
        if (_document.is_alive()) {
            _document.Open.tell_drafts_landed();
        }
    });
}

void GenerationController::_on_queue_section_regenerated(const QString& SectionName) {
    if (!_document.is_alive()) {
        return;
    }
    _end_streaming_preview(SectionName);
    _set_badge(SectionName, GENERATION_BADGE_REGENERATED);
    _refresh_panel_soon();
}

void GenerationController::_on_queue_section_failed(const QString& SectionName) {
    if (!_document.is_alive()) {
        return;
    }
    _end_streaming_preview(SectionName);
    _set_badge(SectionName, GENERATION_BADGE_RETRY);
    // Pushed at once, unlike a finished section: no draft has landed, so there is no save to keep
    // apart from it.
    _document.Open.set_section_badges(_generation_badges);
}

void GenerationController::_on_queue_section_fell_back(const QString& SectionName, const QString& Message) {
    if (!_document.is_alive()) {
        return;
    }
    // The server's own failure waits for the batch's end: when it failed every section, one
    // notice tells of them all.
    if (const std::optional<AiFailure> Failure =
            _generation_queue ? _generation_queue->model_failure(SectionName) : std::nullopt;
        Failure.has_value() && is_server_own_failure(*Failure)) {
        // Held in the order they came. _on_queue_finished either tells them or drops them in
        // favour of the one notice _back_off gives.
        _held_failure_notices.append({SectionName, Message});
        return;
    }
    _tell_fell_back(SectionName, Message);
}

void GenerationController::_tell_fell_back(const QString& SectionName, const QString& Message) {
    // The cause without the section's name: one notice per cause, not one per section.
    const QString Cause = QString(Message).remove(SectionName);
    // With the names taken out, "Budget: server busy" and "Goals: server busy" both become ":
    // server busy", so the second is not shown. The toast itself keeps the full message with the
    // first section's name.
    if (_told_failures.contains(Cause)) {
        return;
    }
    _told_failures.insert(Cause);
    show_toast(_document.Screen, Message, QStringLiteral("warning"), QString(), {}, FALL_BACK_TOAST_MS);
}

void GenerationController::on_queue_draft_streaming(const QString& SectionName, const QString& TextSoFar) {
    if (!_document.is_alive()) {
        return;
    }
    QLabel* Status = _sections_panel->generation_status_label();
    // Without the label the preview is not updated either, as the return comes before it.
    if (Status == nullptr) {
        return;
    }
    _show_streaming_preview(SectionName, TextSoFar);
    // The words the writer will read, without the model's preamble or marks.
    const int Words = word_count(streaming_preview_text(TextSoFar, SectionName));
    // Reads, for example, Generating 2 of 5 · "Budget" · 1 word so far.
    Status->setText(QStringLiteral("Generating ") + QString::number(_progress_index) + QStringLiteral(" of ") +
                    QString::number(_progress_total) + QStringLiteral(" \u00B7 \"") + SectionName +
                    QStringLiteral("\" \u00B7 ") + QString::number(Words) +
                    (Words == 1 ? QStringLiteral(" word so far") : QStringLiteral(" words so far")));
}

void GenerationController::_show_streaming_preview(const QString& SectionName, const QString& TextSoFar) {
    if (!_document.Open.is_open()) {
        return;
    }
    // Read again for each piece of streamed text, because edits made meanwhile can move the
    // heading or the place to insert at.
    const QList<SectionStatus> Sections = _document.Open.sections();
    const QTextDocument& Document = _document.Open.text();
    const std::optional<SectionStatus> Target = find_status(Sections, SectionName);
    int Anchor = 0;
    if (Target.has_value() && Target->IsPresent && Target->HeadingBlock.has_value()) {
        const QTextBlock Heading = Document.findBlock(Target->HeadingBlock->StartPosition);
        // The end of the heading's text: a block's length counts its separator, so a heading at
        // 120 with 8 characters has length 9 and gives 128. For a block that is not found the
        // length is 0, and the max keeps the anchor from becoming -1.
        Anchor = Heading.position() + std::max(Heading.length() - 1, 0);
    } else {
        // The section has no heading in the text yet, so the preview is anchored where a new
        // section of that name would go.
        Anchor = find_insertion_position(Document, SectionName, Sections);
    }
    if (!_streaming_preview) {
        _streaming_preview = new StreamingDraftPreview(_page, _document.Open);
    }
    _streaming_preview->show_text(SectionName, Anchor, TextSoFar);
}

void GenerationController::_end_streaming_preview(const QString& SectionName) {
    if (!_streaming_preview) {
        return;
    }
    // A null name, as QString() gives, means no particular section and clears the preview,
    // whichever section it shows. Slots that end one section pass its name.
    if (SectionName.isNull()) {
        _streaming_preview->clear();
    } else {
        _streaming_preview->finish(SectionName);
    }
}

StreamingDraftPreview* GenerationController::streaming_preview() const {
    return _streaming_preview;
}

void GenerationController::on_queue_draft_kept_aside(const QString& SectionName, const QString& DraftText,
                                                     bool IsOffline) {
    if (!_document.is_alive()) {
        return;
    }
    _end_streaming_preview(SectionName);
    // Removed and not replaced: the draft was neither placed nor failed, so neither the done nor
    // the retry badge would be true.
    _generation_badges.remove(SectionName);
    _document.Open.set_section_badges(_generation_badges);
    keep_draft_aside(SectionName, DraftText, IsOffline);
}

void GenerationController::keep_draft_aside(const QString& SectionName, const QString& DraftText, bool IsOffline,
                                            bool IsRewrite) {
    if (!_document.is_alive()) {
        return;
    }
    // Made with the first kept draft and used again for later ones. Placing a draft from the
    // notice comes back to _place_kept_draft.
    if (!_kept_draft_notice) {
        _kept_draft_notice = new KeptDraftNotice(&_page.text_view());
        _kept_draft_notice->set_place_draft([this](const KeptDraft& Kept) { _place_kept_draft(Kept); });
    }
    _kept_draft_notice->add({SectionName, DraftText, IsOffline, IsRewrite});
}

KeptDraftNotice* GenerationController::kept_draft_notice() const {
    return _kept_draft_notice;
}

void GenerationController::_place_kept_draft(const KeptDraft& Kept) {
    if (!_document.is_alive() || !_document.Open.is_open()) {
        return;
    }
    // The sections are read at the click and not when the draft was kept, so the draft goes below
    // the section where it stands now.
    place_draft_below_section(_document.Open.text(), _document.Open.sections(), Kept.SectionName, Kept.DraftText,
                              Kept.IsOffline);
    _document.Open.tell_text_placed();
    // The writer's click placed it: stored at once, as a command of theirs is.
    _saving.save_now();
    _document.Open.set_section_badges(_generation_badges);
    // The figures are counted from the draft's text here, since placing a kept draft does not go
    // through the queue's own signal.
    _on_queue_figures_to_confirm(Kept.SectionName, count_figures_to_confirm(Kept.DraftText));
}

void GenerationController::_on_queue_figures_to_confirm(const QString& SectionName, int Count) {
    // A draft with nothing to confirm passes through here with 0 and shows no toast.
    if (!_document.is_alive() || Count <= 0) {
        return;
    }
    show_toast(_document.Screen, figures_to_confirm_message(SectionName, Count), QStringLiteral("info"), QString(), {},
               FIGURES_TOAST_MS);
}

void GenerationController::_on_queue_finished() {
    if (!_document.is_alive()) {
        return;
    }
    _end_streaming_preview(QString());
    _sections_panel->set_generating(false);
    _clear_badges();
    // What the batch wrote moved the pages: the first pages settle in its last draft's step,
    // and the batch is stored with them.
    _document.Open.tell_structure_changed();
    _document.Open.set_section_badges(_generation_badges);
    const QStringList ServerFailed =
        _generation_queue ? _generation_queue->sections_the_server_failed() : QStringList();
    // Emptied before the branch below, so notices that are dropped in favour of a wait cannot turn
    // up at the end of a later batch.
    const QList<std::pair<QString, QString>> Held = std::exchange(_held_failure_notices, {});
    // With the AI switched off a wait would be of no use, as the timer's handler would refuse to
    // start, so the held notices are told one by one instead.
    if (!ServerFailed.isEmpty() && _document.Services.is_ai_on()) {
        _back_off(ServerFailed);
        return;
    }
    // A batch that ends without a new wait closes the series, and the next server failure counts
    // from round 1 again.
    _back_off_round = 0;
    for (const auto& [SectionName, Message] : Held) {
        // Goes through the same check of told causes, so several held sections with one cause
        // still give one toast.
        _tell_fell_back(SectionName, Message);
    }
}

// ---- Pause, resume, cancel ------------------------------------------------------------

void GenerationController::on_pause_requested() {
    if (_generation_queue) {
        _generation_queue->pause();
    }
}

void GenerationController::on_resume_requested() {
    if (_generation_queue) {
        _generation_queue->resume();
    }
}

void GenerationController::on_retry_requested(const QString& SectionName) {
    // While a batch runs, the section goes back to that queue without a question or a new version.
    // Otherwise it is a full request for one section, with all the checks of
    // on_generate_requested.
    if (_generation_queue && _generation_queue->is_running()) {
        _generation_queue->retry(SectionName);
        _set_badge(SectionName, GENERATION_BADGE_QUEUED);
        _document.Open.set_section_badges(_generation_badges);
        return;
    }
    on_generate_requested({SectionName});
}

void GenerationController::on_cancel_requested() {
    // Between two rounds no batch is running and the wait is what there is to cancel, so the timer
    // is stopped whether or not a queue exists.
    _stop_backing_off();
    if (_generation_queue) {
        _generation_queue->cancel();
    }
}

void GenerationController::stop_for_ai_off() {
    _stop_backing_off();
    // A wait that was merely pending ends without a word; the message says that drafting stopped,
    // which holds when a batch was running.
    if (!is_running()) {
        return;
    }
    _generation_queue->cancel();
    show_toast(_document.Screen, AI_SWITCHED_OFF_MESSAGE, QStringLiteral("info"), QString(), {}, FALL_BACK_TOAST_MS);
}
