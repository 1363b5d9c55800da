/*
 * Drafts a list of proposal sections one at a time: a worker thread asks the model for a section's
 * text, and the thread that owns the document places it. A batch opens with a warm-up run that
 * brings back the provider. From then on _process_next takes a name off the queue, a short timer
 * leads to the request, and its outcome leads back to _process_next until the queue is empty and
 * QueueFinished goes out. Two epochs sort out late results, one for the batch and one for the
 * draft in flight. Signals and callbacks can destroy the controller, so the code looks at a
 * QPointer to itself before it goes on after them.
 */
#include "screens/proposal_maker/generation/generation_queue.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <stdexcept>

#include "models/proposal.h"
#include "platform/background.h"
#include "platform/crash_logger.h"
#include "screens/proposal_maker/maker_constants.h"
#include "screens/proposal_maker/open_proposal.h"
#include "screens/proposal_maker/proposal_text_edits.h"
#include "services/ai/ai_text_provider.h"
#include "services/ai/document_context.h"
#include "services/ai/model_back_off.h"
#include "services/document/edit_block_guard.h"
#include "services/profile/ngo_profile_ai.h"
#include "utils/text_utils.h"

namespace {}  // namespace

// ---- Workers ---------------------------------------------------------------------------

WorkerProvider::WorkerProvider(std::shared_ptr<AiTextProvider> GivenProvider, TextProviderMaker GivenMaker)
    : _provider(std::move(GivenProvider)), _maker(std::move(GivenMaker)) {}

// Answers with the provider it holds, or makes one when it has only a maker. The maker runs with
// the mutex released, so abort() on another thread does not have to wait for a slow factory. The
// result is null when there was neither provider nor maker, or when the maker threw.
std::shared_ptr<AiTextProvider> WorkerProvider::obtain() {
    {
        std::lock_guard Lock(_mutex);
        if (_provider || !_maker) {
            return _provider;
        }
    }
    std::shared_ptr<AiTextProvider> Made;
    try {
        Made = std::shared_ptr<AiTextProvider>(_maker());
    } catch (...) {
        // No provider: the caller carries on without one.
        log_exception(QStringLiteral("section drafting: making the model provider"), std::current_exception());
    }
    std::lock_guard Lock(_mutex);
    _provider = Made;
    // If abort() comes while _maker() is still running, it finds no provider and can only set the
    // flag. This check passes the abort on to the provider just made; without it the request that
    // follows would run on.
    if (_is_aborted && _provider) {
        _provider->abort_requests();
    }
    return _provider;
}

// Never makes a provider, unlike obtain(). The warm-up run returns this, so a provider whose
// warm_up() threw still reaches the batch.
std::shared_ptr<AiTextProvider> WorkerProvider::current() const {
    std::lock_guard Lock(_mutex);
    return _provider;
}

// The flag is never cleared, so an abort holds for a provider made later as well as for the one
// held now.
void WorkerProvider::abort() {
    std::lock_guard Lock(_mutex);
    _is_aborted = true;
    if (_provider) {
        _provider->abort_requests();
    }
}

// ---- The controller --------------------------------------------------------------------

namespace generation_queue {

// One flat list in which a section's sub-sections follow it directly: A with A1 and A2, then B,
// gives A, A1, A2, B. start() sorts by the index in this list.
QStringList _canonical_section_order() {
    QStringList Order;
    for (const SectionDefinition& Definition : STANDARD_SECTIONS) {
        Order.append(Definition.Name);
        Order.append(Definition.SubSections);
    }
    return Order;
}

}  // namespace generation_queue

GenerationQueueController::GenerationQueueController(OpenProposal& Open, const NGOProfile& NgoProfile,
                                                     const std::optional<GrantCall>& LinkedGrantCall,
                                                     const QString& SkillText, QObject* parent)
    : QObject(parent), _open(&Open), _ngo_profile(NgoProfile), _grant_call(LinkedGrantCall), _skill_text(SkillText) {
    // One timer serves two waits: the pause before a section is drafted, and the one before the
    // queue is looked at again because the caret stood in a section. _pending_is_generate_step
    // tells _on_timer_fired which of them has ended.
    _timer = new QTimer(this);
    _timer->setSingleShot(true);
    connect(_timer, &QTimer::timeout, this, &GenerationQueueController::_on_timer_fired);
    // These three callbacks have working defaults. The others stay empty until they are set, so
    // the code tests them before each call.
    _decide_page_break_before = [](int) { return false; };
    _is_batch_current = [] { return true; };
    _create_provider = [] { return AiTextProviderFactory::create(); };
}

GenerationQueueController::~GenerationQueueController() {
    // Runs still out end in the thread keeper and deliver nothing.
    _abort_runs();
}

// Reaches the warm-up run as well as the drafts, through the holder each run was tracked with. It
// only asks the requests to stop and does not wait for the threads.
void GenerationQueueController::_abort_runs() {
    for (const auto& [Thread, Provider] : std::as_const(_workers)) {
        if (!Thread.isNull()) {
            Provider->abort();
        }
    }
}

// Must be given the same holder the worker uses, or an abort would not reach its request. Entries
// whose thread object is gone are dropped first, so the list does not grow with the number of
// sections.
void GenerationQueueController::_track(const BackgroundRun& Run, std::shared_ptr<WorkerProvider> Provider) {
    _workers.removeIf([](const auto& Known) { return Known.first.isNull(); });
    _workers.append({Run.Thread, std::move(Provider)});
}

// The proposal can be closed while a worker, a timer or a queued call is still out. Functions
// entered that way ask this before they touch the document.
bool GenerationQueueController::_is_alive() const {
    return !_open.isNull();
}

// Without a callback the batch counts as current. A callback that throws counts as not current, so
// the draft is dropped rather than placed in a document nobody could confirm.
bool GenerationQueueController::_is_current_batch() {
    if (!_is_batch_current) {
        return true;
    }
    try {
        return _is_batch_current();
    } catch (...) {
        log_exception(QStringLiteral("section drafting: checking the batch is still current"),
                      std::current_exception());
        return false;
    }
}

// Sets up a fresh batch and returns at once; the first section is taken only when the warm-up
// reports back. The names are made unique and put in document order, and the text of each section
// is recorded so that later edits can be noticed.
void GenerationQueueController::start(const QStringList& SectionNames) {
    const QStringList CanonicalOrder = generation_queue::_canonical_section_order();
    const auto SortKey = [&CanonicalOrder](const QString& Name) {
        const qsizetype Index = CanonicalOrder.indexOf(Name);
        // A name outside the standard list gets an index past the last one, so it comes after the
        // known sections. The sort is stable, so several such names keep the order they were given
        // in.
        return Index >= 0 ? Index : CanonicalOrder.size();
    };
    QStringList Names;
    for (const QString& Name : SectionNames) {
        // A repeated name would be drafted twice and counted twice: B, A, B becomes A, B with a
        // total of 2.
        if (!Names.contains(Name)) {
            Names.append(Name);
        }
    }
    std::stable_sort(Names.begin(), Names.end(),
                     [&SortKey](const QString& Left, const QString& Right) { return SortKey(Left) < SortKey(Right); });
    _queue = Names;
    _total = static_cast<int>(_queue.size());
    _is_paused = false;
    _is_cancelled = false;
    _retry_counts = {};
    _regenerate_flags = {};
    _body_when_taken = {};
    _batch_order = Names;
    _drafted = {};
    _model_failures = {};
    // What each section holds when the writer asks for its draft: a section still waiting
    // its turn that the writer writes in meanwhile keeps their words, as one whose request
    // is already out does.
    _body_when_asked = {};
    const QList<SectionStatus> FlatSections = _flat_sections();
    for (const QString& Name : Names) {
        _body_when_asked.insert(Name, _body_text(Name, FlatSections));
    }
    // A draft still out from an earlier batch loses its claim here, so it cannot arrive among the
    // sections of this one.
    _draft_epoch.advance();
    // The new provider comes back with the warm-up worker.
    _provider.reset();

    emit WarmingUp();

    // Gets the batch's provider and runs its warm-up call; whatever was obtained comes back,
    // whether the warm-up worked or not.
    _batch_epoch.advance();
    // The holder gets only the maker, so the provider is created by obtain() inside the worker and
    // a slow factory does not hold up the window.
    auto WarmUp = std::make_shared<WorkerProvider>(nullptr, _create_provider);
    const BackgroundRun Run = run_in_background(
        this, BackgroundOptions{_batch_epoch.current_check(), {}},
        [WarmUp] {
            try {
                if (const std::shared_ptr<AiTextProvider> Provider = WarmUp->obtain()) {
                    Provider->warm_up();
                }
            } catch (...) {
                // A failed warm-up only means the first section bears the model's load time.
                log_exception(QStringLiteral("section drafting: warming up the model"), std::current_exception());
            }
            return WarmUp->current();
        },
        [this](const std::optional<std::shared_ptr<AiTextProvider>>& Provider) {
            // A run that brings nothing back counts as a null provider. The batch still goes on,
            // and _generate_one then has each worker make a provider of its own.
            _on_warm_up_finished(Provider.value_or(nullptr));
        });
    _track(Run, WarmUp);
    // While this is set, resume() and retry() start no step, because _on_warm_up_finished takes
    // the first section itself.
    _warm_up_worker = Run.Thread;
}

// Keeps the provider for the whole batch and takes the first section. If the batch was paused
// meanwhile, _process_next returns at once and resume() takes that step later. After a cancel the
// unload has to happen here, since _provider was still null when cancel() finished the queue.
void GenerationQueueController::_on_warm_up_finished(const std::shared_ptr<AiTextProvider>& Provider) {
    if (!_is_alive()) {
        return;
    }
    try {
        _warm_up_worker = nullptr;
        _provider = Provider;
        if (_is_cancelled) {
            // Cancelled while the model was loading: it is unloaded now when it should be.
            _end_batch_off_thread();
            return;
        }
        _process_next();
    } catch (...) {
        log_exception(QStringLiteral("section drafting: after the warm-up"), std::current_exception());
    }
}

// ---- Step loop -------------------------------------------------------------------------

bool GenerationQueueController::_is_loop_idle() const {
    // A running timer, draft or warm-up leads to the next step by itself. resume() and retry()
    // step in only when none of them is there, or two sections would be drafted at once.
    return !_timer->isActive() && _active_worker.isNull() && _warm_up_worker.isNull();
}

// Takes effect at the next _process_next. A section already taken off the queue is still drafted
// and placed, even if its timer has not fired yet.
void GenerationQueueController::pause() {
    _is_paused = true;
}

void GenerationQueueController::resume() {
    if (!_is_paused) {
        return;
    }
    _is_paused = false;
    if (_is_loop_idle()) {
        _process_next();
    }
}

// Text already placed stays in the document. The flag is set first, so a slot of QueueFinished
// already finds is_running() false. The batch epoch and _warm_up_worker are left alone on purpose:
// a warm-up still out has to deliver its provider so that it can be unloaded.
void GenerationQueueController::cancel() {
    _is_cancelled = true;
    _queue.clear();
    _timer->stop();
    // The request in flight ends now and its draft, whatever comes back, is dropped.
    _draft_epoch.advance();
    _active_worker = nullptr;
    _abort_runs();
    _finish_queue();
}

bool GenerationQueueController::is_running() const {
    if (_is_cancelled) {
        return false;
    }
    // The last term covers the gap between taking a section and its timer firing. For the last
    // section the queue is empty by then and no worker exists yet, so the batch would otherwise
    // look finished. A paused batch with names left also counts as running.
    return !_queue.isEmpty() || !_active_worker.isNull() || !_warm_up_worker.isNull() || _pending_is_generate_step;
}

// Puts the section at the front of the queue; a name already waiting keeps its place. The silent
// retries it has used up are not given back. On a paused batch it waits for resume().
void GenerationQueueController::retry(const QString& SectionName) {
    // A request of its own: the section's text as it stands now is what the draft may replace.
    _body_when_asked.insert(SectionName, _body_text(SectionName, _flat_sections()));
    if (!_queue.contains(SectionName)) {
        _queue.prepend(SectionName);
        // Keeps the progress count in step. With 5 sections all taken, a retry makes the total 6
        // and is shown as 6 of 6; without this it would appear as 5 of 5 again.
        _total += 1;
    }
    if (!_is_paused && _is_loop_idle()) {
        _process_next();
    }
}

// Wraps the step so that an exception ends the batch instead of leaving it waiting for a step that
// never comes. A slot may have destroyed the controller before the exception arrives, hence the
// test of Self before the queue is finished.
void GenerationQueueController::_process_next() {
    if (!_is_alive()) {
        return;
    }
    const QPointer<GenerationQueueController> Self(this);
    try {
        _process_next_inner();
    } catch (...) {
        log_exception(QStringLiteral("section drafting: starting the next section"), std::current_exception());
        if (!Self.isNull() && _is_alive()) {
            _finish_queue();
        }
    }
}

void GenerationQueueController::_process_next_inner() {
    // A cancelled batch has already sent QueueFinished, so it returns here before the empty queue
    // below could send it again.
    if (_is_cancelled || _is_paused) {
        return;
    }
    if (_queue.isEmpty()) {
        _finish_queue();
        return;
    }
    const QString SectionName = _queue.takeFirst();
    const QPointer<GenerationQueueController> Self(this);
    const QList<SectionStatus> FlatSections = _flat_sections();
    if (Self.isNull()) {
        return;
    }
    std::optional<SectionStatus> Target;
    for (const SectionStatus& Section : FlatSections) {
        if (Section.Name == SectionName) {
            Target = Section;
            break;
        }
    }
    // The last name in the queue is not put off, or the batch would circle for as long as the
    // caret stayed there. With A and B queued and the caret in A, B is drafted first and A after
    // it, caret or not; the comparison in _on_draft_ready_inner then protects what was typed.
    if (Target.has_value() && Target->IsPresent && cursor_within_section(*Target, FlatSections) && !_queue.isEmpty()) {
        // The writer is typing in this section: it waits behind the others.
        _queue.append(SectionName);
        // With the flag down, the timer leads to _process_next, which takes the next name, and not
        // to a draft of this one.
        _pending_is_generate_step = false;
        _timer->start(SKIP_RECHECK_DELAY_MS);
        return;
    }
    // This only shapes the request to the model. Whether text is replaced is decided again when
    // the draft is placed.
    _regenerate_flags[SectionName] = Target.has_value() && Target->IsPresent && Target->HasBodyContent;
    // The present text is read only when none is on record from the time of asking, as after a
    // failed placing whose text could not be read back.
    _body_when_taken[SectionName] = _body_when_asked.contains(SectionName) ? _body_when_asked.value(SectionName)
                                                                           : _body_text(SectionName, FlatSections);
    // The section just taken is neither done nor in the queue, hence the extra 1. With a total of
    // 5 and 2 names left, 5 - 2 - 1 = 2 are behind it, and the signal says 3 of 5.
    const int CompletedSoFar = _total - static_cast<int>(_queue.size()) - 1;
    _pending_section = SectionName;
    _pending_is_generate_step = true;
    _timer->start(STEP_DELAY_MS);
    emit ProgressChanged(CompletedSoFar + 1, _total, SectionName);
}

void GenerationQueueController::_on_timer_fired() {
    if (!_is_alive()) {
        return;
    }
    try {
        if (_pending_is_generate_step && _pending_section.has_value()) {
            const QString SectionName = *_pending_section;
            // Both marks are cleared before drafting starts, so a later firing of the timer cannot
            // draft the same section again.
            _pending_section.reset();
            _pending_is_generate_step = false;
            _generate_one(SectionName);
        } else {
            _process_next();
        }
    } catch (...) {
        log_exception(QStringLiteral("section drafting: next step"), std::current_exception());
    }
}

// With no callback the list is empty, so a section counts as absent and its draft is placed with a
// new heading.
QList<SectionStatus> GenerationQueueController::_flat_sections() {
    if (!_get_sections) {
        return {};
    }
    return flatten_sections(_get_sections());
}

// A section runs from its heading up to the nearest later heading of a present section, whatever
// the order of the list; the last one runs to the end of the document. With headings at 0, 120 and
// 300, the section at 120 holds a caret at 299 but not one at 300.
bool GenerationQueueController::cursor_within_section(const SectionStatus& Target,
                                                      const QList<SectionStatus>& AllSections) const {
    if (!Target.IsPresent || !Target.HeadingBlock.has_value()) {
        return false;
    }
    const int StartPosition = Target.HeadingBlock->StartPosition;
    std::optional<int> NextPosition;
    for (const SectionStatus& Section : AllSections) {
        if (!Section.IsPresent || !Section.HeadingBlock.has_value()) {
            continue;
        }
        const int Position = Section.HeadingBlock->StartPosition;
        if (Position > StartPosition && (!NextPosition.has_value() || Position < *NextPosition)) {
            NextPosition = Position;
        }
    }
    const int CursorPosition = _open->caret_position();
    if (!NextPosition.has_value()) {
        return CursorPosition >= StartPosition;
    }
    return StartPosition <= CursorPosition && CursorPosition < *NextPosition;
}

// ---- Drafting and placement ------------------------------------------------------------

void GenerationQueueController::_generate_one(const QString& SectionName) {
    const bool IsRegenerate = _regenerate_flags.value(SectionName, false);
    QString Hint;
    if (_get_section_hint) {
        // The hint is an extra: if it cannot be had, the section is drafted without it.
        try {
            Hint = _get_section_hint(SectionName);
        } catch (...) {
            log_exception(QStringLiteral("section drafting: the hint for a section"), std::current_exception());
            Hint.clear();
        }
    }
    QStringList Parts;
    if (!_skill_text.isEmpty()) {
        Parts.append(_skill_text);
    }
    if (!Hint.isEmpty()) {
        Parts.append(Hint);
    }
    // Without a provider (its factory failed) the worker makes one for this section only.
    auto Draft = std::make_shared<WorkerProvider>(_provider, _provider ? TextProviderMaker() : _create_provider);
    // The text so far goes to the GUI thread while it streams in; a controller gone or a
    // batch replaced meanwhile takes none.
    const QPointer<GenerationQueueController> Self(this);
    // Taken on this thread while the batch is current, so a later start() turns its answer to
    // false for the partial texts of this request.
    const std::function<bool()> IsSameBatch = _batch_epoch.current_check();
    // Called on the worker thread. It posts to the application object and not to the controller,
    // which might be destroyed at that very moment; the posted call then tests Self on the GUI
    // thread.
    PartialTextHandler OnPartial = [Self, IsSameBatch, SectionName](const QString& SoFar) {
        // Only the GUI thread looks at the controller.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [Self, IsSameBatch, SectionName, SoFar] {
                // cancel() advances only the draft epoch, so IsSameBatch() stays true after it.
                // The flag is what stops the remaining partial texts.
                if (Self && IsSameBatch() && !Self->_is_cancelled) {
                    emit Self->DraftStreaming(SectionName, SoFar);
                }
            },
            Qt::QueuedConnection);
    };
    // Everything asked of the provider after a draft is read on the worker and travels in this
    // result, so the GUI thread does not query a provider that may be at work again.
    struct DraftResult {
        QString Text;
        SectionOrigin Origin;
        std::optional<qsizetype> LongReplyChars;
    };
    // The capture list is evaluated here, on the document's thread, so the text of the other
    // sections is read before the worker starts. The worker gets copies of the profile and the
    // grant call and must not touch the document itself.
    const BackgroundRun Run = run_in_background(
        this, BackgroundOptions{_draft_epoch.current_check(), {}},
        [Draft, SectionName, Profile = _ngo_profile, Call = _grant_call, IsRegenerate,
         SkillText = Parts.join(QStringLiteral("\n\n")), OnPartial,
         Earlier = text_outside_section(
             _open->text(), SectionName,
             _get_sections ? _get_sections() : QList<SectionStatus>())]() -> std::optional<DraftResult> {
            try {
                const std::shared_ptr<AiTextProvider> Provider = Draft->obtain();
                if (!Provider) {
                    return std::nullopt;
                }
                Provider->set_document_texts(Earlier);
                Provider->set_partial_text_handler(OnPartial);
                const QString Text = Provider->generate_section(SectionName, Profile, Call, IsRegenerate, SkillText);
                // The provider may serve the next sections too, and this handler reports under the
                // name of this one.
                Provider->set_partial_text_handler({});
                return DraftResult{Text, Provider->last_section_origin(), Provider->last_long_reply_chars()};
            } catch (...) {
                // The failure the writer sees carries the section's name only; its cause goes to the log.
                log_exception(QStringLiteral("section drafting: asking the model"), std::current_exception());
                return std::nullopt;
            }
        },
        [this, SectionName](const std::optional<DraftResult>& Result) {
            // A model failure that the provider covered with a draft of its own still counts as a
            // result, with Origin.Failure set. No result means that there was no provider or that
            // the request threw, and only that way leads to the silent retries.
            if (Result.has_value()) {
                _on_draft_ready(SectionName, Result->Text, Result->Origin, Result->LongReplyChars);
            } else {
                _on_draft_failed(SectionName);
            }
        });
    _track(Run, Draft);
    _active_worker = Run.Thread;
}

// Returns the text below the heading, or nullopt when the section is not there or its range cannot
// be found. The two stay distinct: a heading with nothing under it gives an empty string, so
// removing the heading counts as a change.
std::optional<QString> GenerationQueueController::_body_text(const QString& SectionName,
                                                             const QList<SectionStatus>& Sections) {
    for (const SectionStatus& Section : flatten_sections(Sections)) {
        if (Section.Name != SectionName) {
            continue;
        }
        const QTextDocument& Document = _open->text();
        const std::optional<std::pair<int, int>> Range = section_range(Document, Section, Sections);
        if (!Range.has_value()) {
            return std::nullopt;
        }
        const QTextBlock Heading = Document.findBlock(Range->first);
        // A block's length includes its separator, so the sum is the first position after the
        // heading. A heading of 12 letters at position 40 has length 13, and its body starts at
        // 53.
        return proposal_sections::_text_between(Document, Heading.position() + Heading.length(), Range->second);
    }
    return std::nullopt;
}

// Adds a draft without replacing any of the section's text. If the section is no longer in the
// document, it gets a heading again at the position found for it.
void place_draft_below_section(QTextDocument& Document, const QList<SectionStatus>& Sections,
                               const QString& SectionName, const QString& DraftText, bool IsOffline) {
    // A draft the model did not write carries the offline banner, not the AI one.
    ProposalTextEdits Edits(Document, IsOffline);
    // The fresh block and the draft in it are one undo step.
    const EditBlockGuard Step{QTextCursor(&Document)};
    const std::optional<SectionStatus> Target = find_status(Sections, SectionName);
    const std::optional<std::pair<int, int>> Range =
        Target.has_value() ? section_range(Document, *Target, Sections) : std::nullopt;
    if (!Range.has_value()) {
        Edits.insert_heading_and_body(find_insertion_position(Document, SectionName, Sections), SectionName, 1,
                                      DraftText, true);
        return;
    }
    // The last block before the next heading: the draft goes in a fresh block after it.
    const QTextBlock Last = Document.findBlock(std::max(Range->second - 1, Range->first));
    // Last was looked up one position before the end of the range. For a range from 40 to 200 that
    // is 199, in the section's own last block, where 200 would already belong to the next heading.
    Edits.insert_body_under_heading(Last.position(), DraftText, true);
}

// Records how the request ended, has the draft placed, and only then tells the writer about a cut
// or a failure, because the wording depends on where the draft went.
void GenerationQueueController::_on_draft_ready(const QString& SectionName, const QString& DraftText,
                                                const SectionOrigin& Origin, std::optional<qsizetype> LongReplyChars) {
    if (!_is_alive()) {
        return;
    }
    const QPointer<GenerationQueueController> Self(this);
    try {
        // _on_draft_ready_inner raises this flag when it hands the draft to the writer, and the
        // messages below read it. A value left from the section before would give the wrong
        // message.
        _is_draft_kept_aside = false;
        if (!_drafted.contains(SectionName)) {
            _drafted.append(SectionName);
        }
        // The latest attempt counts: a draft that succeeds on a retry clears the failure recorded
        // earlier, which changes what sections_the_server_failed() answers.
        if (Origin.Failure.has_value()) {
            _model_failures.insert(SectionName, *Origin.Failure);
        } else {
            _model_failures.remove(SectionName);
        }
        if (Origin.Failure.has_value() && _keeps_words_on_failure(SectionName, *Origin.Failure)) {
            return;
        }
        // A draft the model did not write carries the offline banner, not the AI one.
        _on_draft_ready_inner(SectionName, DraftText, Origin.IsOffline);
        if (Self.isNull() || !_is_alive() || !_is_current_batch()) {
            return;
        }
        if (_is_draft_kept_aside) {
            // The writer took the section over: it is not asked for again.
            _model_failures.remove(SectionName);
        }
        // The message says what the section kept of the model's reply, so it is left out for an
        // offline draft, a blank one and one that was kept aside.
        if (LongReplyChars.has_value() && !Origin.IsOffline && !_is_draft_kept_aside &&
            !trim_unicode(DraftText).isEmpty()) {
            emit SectionFellBack(
                SectionName,
                QStringLiteral(
                    "The AI model\u2019s draft for \u201C%1\u201D ran to %2 characters; the section kept its "
                    "whole sentences within the first %3.")
                    .arg(SectionName, QLocale(QLocale::English).toString(static_cast<qint64>(*LongReplyChars)),
                         QLocale(QLocale::English).toString(MAX_OUTPUT_CHARS)));
        }
        if (!Origin.Failure.has_value()) {
            return;
        }
        QString Placed;
        if (_is_draft_kept_aside) {
            Placed =
                QStringLiteral("The offline draft for \u201C%1\u201D waits above the page, as you edited the section.")
                    .arg(SectionName);
        } else if (trim_unicode(DraftText).isEmpty()) {
            Placed = QStringLiteral("\u201C%1\u201D was left empty.").arg(SectionName);
        } else {
            Placed = QStringLiteral("\u201C%1\u201D got an offline draft.").arg(SectionName);
        }
        emit SectionFellBack(SectionName, Placed + QLatin1Char(' ') + failure_text(*Origin.Failure) + QLatin1Char('.'));
    } catch (...) {
        log_exception(QStringLiteral("section drafting: placing a draft"), std::current_exception());
    }
}

// True means the draft has been dealt with here and must not be placed. That happens when the
// model failed on a section that held words when it was taken, unless those words came from an
// earlier draft of the program.
bool GenerationQueueController::_keeps_words_on_failure(const QString& SectionName, const AiFailure& Failure) {
    const std::optional<QString> BodyWhenTaken = _body_when_taken.value(SectionName);
    if (!BodyWhenTaken.has_value() || trim_unicode(*BodyWhenTaken).isEmpty()) {
        return false;
    }
    // A draft the program wrote before gives way to the offline one, as it always has.
    const QString Origin = _open->origin_hints().value(SectionName);
    if (Origin == ORIGIN_GENERATED || Origin == ORIGIN_OFFLINE) {
        return false;
    }
    // The model did not rewrite a section that holds words: they stay until a rewrite
    // replaces them, and no draft of the profile's takes their place.
    _active_worker = nullptr;
    _regenerate_flags.remove(SectionName);
    _body_when_taken.remove(SectionName);
    // Once the proposal has been replaced, the draft is dropped without a signal, and the queue
    // does not move on.
    if (!_is_current_batch()) {
        return true;
    }
    const QPointer<GenerationQueueController> Self(this);
    // Queued before the signals go out, so the batch moves on whatever their slots do. If a slot
    // destroys the controller, Qt discards the queued call with it.
    QMetaObject::invokeMethod(this, &GenerationQueueController::_process_next, Qt::QueuedConnection);
    emit SectionFailed(SectionName);
    if (Self.isNull()) {
        return true;
    }
    emit SectionFellBack(SectionName, QStringLiteral("\u201C%1\u201D kept its text. ").arg(SectionName) +
                                          failure_text(Failure) + QLatin1Char('.'));
    return true;
}

// The extras are optional: with no callback, or when building them throws, the result is empty and
// the prose is placed alone. A section without a heading yet is passed with no target and no
// range, which skips the test for content already there.
QString GenerationQueueController::_section_extras_html(const QString& SectionName,
                                                        const std::optional<SectionStatus>& Target,
                                                        const std::optional<std::pair<int, int>>& Range) {
    if (!_build_section_extras) {
        return {};
    }
    try {
        if (Target.has_value() && Target->HeadingBlock.has_value() && Range.has_value() &&
            ProposalTextEdits(_open->text())
                .section_has_pinned_content(Target->HeadingBlock->StartPosition, Range->second)) {
            // Tables, images or links already stand there: visuals never pile up.
            return {};
        }
        return _build_section_extras(SectionName);
    } catch (...) {
        log_exception(QStringLiteral("section drafting: the section's charts and tables"), std::current_exception());
        return {};
    }
}

// Reads the sections again, because positions may have moved while the model was writing. Then the
// draft is either kept aside or placed, and the next step is queued. An exception on the way goes
// to the retries.
void GenerationQueueController::_on_draft_ready_inner(const QString& SectionName, const QString& DraftText,
                                                      bool IsOffline) {
    _active_worker = nullptr;
    _regenerate_flags.remove(SectionName);
    const std::optional<QString> BodyWhenTaken = _body_when_taken.take(SectionName);
    if (!_is_current_batch()) {
        return;  // the proposal was replaced meanwhile: the draft belongs nowhere
    }
    const QPointer<GenerationQueueController> Self(this);
    bool IsRegenerate = false;
    try {
        QTextDocument* Document = &_open->text();
        const QList<SectionStatus> Sections = _get_sections ? _get_sections() : QList<SectionStatus>();
        if (Self.isNull() || !_is_alive()) {
            return;
        }
        std::optional<SectionStatus> Target;
        for (const SectionStatus& Section : flatten_sections(Sections)) {
            if (Section.Name == SectionName) {
                Target = Section;
                break;
            }
        }
        IsRegenerate = Target.has_value() && Target->IsPresent && Target->HasBodyContent;
        // Any difference counts, down to one character. If the writer deleted the heading, nullopt
        // is compared with the recorded text and the draft is kept aside too, so a section they
        // removed does not come back.
        if (_body_text(SectionName, Sections) != BodyWhenTaken) {
            // The writer changed this section after its draft was asked for (typed, edited,
            // removed it): the section stays as they left it, and the draft goes to them.
            _is_draft_kept_aside = true;
            emit DraftKeptAside(SectionName, DraftText, IsOffline);
            if (!Self.isNull() && _is_alive()) {
                _process_next();
            }
            return;
        }
        ProposalTextEdits Edits(*Document, IsOffline);
        // The placement, whatever it takes inside the document, is one undo step.
        QTextCursor Step(Document);
        // Ends the edit block on an exception as well. A block left open would hold back the
        // document's layout and merge later edits into the same undo step.
        const auto place = [&Step](const std::function<void()>& Change) {
            Step.beginEditBlock();
            try {
                Change();
            } catch (...) {
                Step.endEditBlock();
                throw;
            }
            Step.endEditBlock();
        };
        // A present section with a body has that body replaced, a bare heading gets the draft
        // under it, and a missing section is inserted with a heading of its own.
        if (Target.has_value() && Target->IsPresent && Target->HeadingBlock.has_value()) {
            const int HeadingStart = Target->HeadingBlock->StartPosition;
            const std::optional<std::pair<int, int>> Range = section_range(*Document, *Target, Sections);
            const QString ExtraHtml = _section_extras_html(SectionName, Target, Range);
            if (Self.isNull() || !_is_alive()) {
                return;
            }
            // Without a range there is no end for the replacement, and Range->second must not be
            // read. Throwing leads to a retry that looks the section up afresh.
            if (IsRegenerate && !Range.has_value()) {
                throw std::runtime_error("could not resolve section range for regenerate");
            }
            bool IsPlaced = false;
            place([&] {
                IsPlaced = IsRegenerate
                               ? Edits.replace_section_body(HeadingStart, Range->second, DraftText, true, ExtraHtml)
                               : Edits.insert_body_under_heading(HeadingStart, DraftText, true, ExtraHtml);
            });
            if (!IsPlaced) {
                throw std::runtime_error("heading block vanished before the draft could be inserted");
            }
        } else {
            const int Position = find_insertion_position(*Document, SectionName, Sections);
            const QString ExtraHtml = _section_extras_html(SectionName, std::nullopt, std::nullopt);
            const bool IsPageBreakBefore = _decide_page_break_before ? _decide_page_break_before(Position) : false;
            if (Self.isNull() || !_is_alive()) {
                return;
            }
            place([&] {
                Edits.insert_heading_and_body(Position, SectionName, 1, DraftText, true, ExtraHtml, IsPageBreakBefore);
            });
        }
        // Called after the edit block has ended, so the callback sees the finished text. It is
        // still inside the try, so if it throws, the section counts as failed and is drafted
        // again.
        if (_on_section_inserted) {
            _on_section_inserted(SectionName, IsOffline);
        }
    } catch (...) {
        // Text placed before the failing step stays; the silent retry replaces it, as it is
        // this queue's text, not the writer's.
        log_exception(QStringLiteral("section drafting: placing a draft"), std::current_exception());
        if (!Self.isNull() && _is_alive()) {
            try {
                // Text that was already placed becomes the new basis for comparison. With the old
                // record, the retry would take the queue's own words for an edit by the writer and
                // keep its draft aside.
                _body_when_asked.insert(SectionName, _body_text(SectionName, _flat_sections()));
            } catch (...) {
                log_exception(QStringLiteral("section drafting: reading the section after a failed placing"),
                              std::current_exception());
                // With no record, _process_next_inner reads the section's text when it takes the
                // name again.
                _body_when_asked.remove(SectionName);
            }
            _handle_failure(SectionName);
        }
        return;
    }
    if (Self.isNull() || !_is_alive()) {
        return;
    }
    // The next section (or the batch's end, which refreshes the panel again) in a turn of
    // the event loop of its own: the window answers between the two. Asked for before the
    // section is told done, so it runs ahead of what that telling leaves for the next turn
    // (the checklist's refresh then finds the batch's end already shown).
    QMetaObject::invokeMethod(this, &GenerationQueueController::_process_next, Qt::QueuedConnection);
    if (IsRegenerate) {
        emit SectionRegenerated(SectionName);
    } else {
        emit SectionCompleted(SectionName);
    }
    if (Self.isNull()) {
        return;
    }
    if (const int Figures = count_figures_to_confirm(DraftText); Figures > 0) {
        emit FiguresToConfirm(SectionName, Figures);
    }
}

// ---- Failures and the end of a batch ---------------------------------------------------

void GenerationQueueController::_on_draft_failed(const QString& SectionName) {
    if (!_is_alive()) {
        return;
    }
    try {
        _active_worker = nullptr;
        // After the proposal was replaced, a failed draft is neither retried nor reported.
        if (!_is_current_batch()) {
            return;
        }
        _handle_failure(SectionName);
    } catch (...) {
        log_exception(QStringLiteral("section drafting: after a failed draft"), std::current_exception());
    }
}

// Silent retries are counted per section until the next start(). With a limit of 1, say, the first
// failure puts the section back at the front, and the second emits SectionFailed. Either way the
// batch goes on to whatever is next, so one bad section does not stop it.
void GenerationQueueController::_handle_failure(const QString& SectionName) {
    if (!_is_alive()) {
        return;
    }
    const int Attempts = _retry_counts.value(SectionName, 0);
    const QPointer<GenerationQueueController> Self(this);
    if (Attempts < MAX_AUTO_RETRIES_PER_SECTION) {
        _retry_counts[SectionName] = Attempts + 1;
        // retry() may have queued the same name meanwhile; removing it first keeps the section
        // from being drafted twice.
        _queue.removeAll(SectionName);
        _queue.prepend(SectionName);
    } else {
        emit SectionFailed(SectionName);
        if (Self.isNull()) {
            return;
        }
    }
    _process_next();
}

// Gives the failure of the section's latest draft. It is nullopt for a section that succeeded, was
// never drafted or was kept aside, and also when the request only threw, since no origin came back
// then.
std::optional<AiFailure> GenerationQueueController::model_failure(const QString& SectionName) const {
    const auto Found = _model_failures.constFind(SectionName);
    return Found == _model_failures.cend() ? std::nullopt : std::optional<AiFailure>(*Found);
}

// All or nothing: if A, B and C were drafted and the server failed each of them, the answer is A,
// B, C; if B worked or failed for another reason, it is empty. Sections that never got a result do
// not count.
QStringList GenerationQueueController::sections_the_server_failed() const {
    // In the batch's own order (the document's), which the caret may have changed.
    QStringList InOrder;
    for (const QString& Name : _batch_order) {
        if (_drafted.contains(Name)) {
            InOrder << Name;
        }
    }
    // Picks up sections that retry() added, which are not in the order recorded by start().
    for (const QString& Name : _drafted) {
        if (!InOrder.contains(Name)) {
            InOrder << Name;
        }
    }
    // The test for an empty list is needed because all_of is true for an empty range.
    const bool EveryOne = !_is_cancelled && !_drafted.isEmpty() &&
                          std::all_of(_drafted.cbegin(), _drafted.cend(), [this](const QString& Name) {
                              const std::optional<AiFailure> Failure = model_failure(Name);
                              return Failure.has_value() && is_server_own_failure(*Failure);
                          });
    return EveryOne ? InOrder : QStringList();
}

// Runs with no receiver and no epoch check, so neither a new batch nor the end of the controller
// stops the unload. _provider stays set, so a retry after the batch's end uses the same one.
void GenerationQueueController::_end_batch_off_thread() {
    if (!_provider) {
        return;
    }
    // The worker holds the provider, so the unload may outlive the controller.
    run_in_background(
        nullptr,
        [Provider = _provider] {
            try {
                Provider->end_batch();
            } catch (...) {
                // A model that could not be unloaded is unloaded by its keep-alive later.
                log_exception(QStringLiteral("section drafting: unloading the model"), std::current_exception());
            }
            return true;
        },
        [](std::optional<bool>) {});
}

// Reached when the queue runs empty, on cancel and after a step that threw. A retry after the end
// runs the queue empty once more, so QueueFinished can come more than once for one start(). The
// unload is started first, because a slot of the signal may destroy the controller.
void GenerationQueueController::_finish_queue() {
    if (!_is_alive()) {
        return;
    }
    _end_batch_off_thread();
    emit QueueFinished();
}
