#include "screens/proposal_maker/import/writing/import_generation_controller.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QTextCursor>
#include <QTimerEvent>
#include <algorithm>
#include <limits>
#include <optional>

#include "platform/crash_logger.h"
#include "platform/error_names.h"
#include "platform/thread_keeper.h"
#include "screens/proposal_maker/import/writing/section_result_apply.h"
#include "screens/proposal_maker/open_proposal.h"
#include "services/document/anchor_index.h"
#include "services/document/edit_block_guard.h"
#include "services/document/program_edit.h"
#include "services/document/section_reset.h"
#include "services/document/sliced_html.h"
#include "services/import/plan/import_plan_extras.h"
#include "widgets/turn_sharing.h"

namespace {

// How long the results wait at most for a save writing the page in slices; once a landing
// has started that save over, the next wait for it to end, the second figure at most (a save
// that does not move on, behind a dialog, holds them no longer).
constexpr qint64 SAVE_HOLD_MS = 1000;
constexpr qint64 SAVE_RESTARTED_HOLD_MS = 30000;
// Results wait this many times as long as the last landing took before the next lands (at
// most the second figure): a long document's landings, each laid out again by Qt, keep to a
// share of the window, and more sections land in each of them.
constexpr qint64 LANDING_PAUSE_FACTOR = 3;
constexpr qint64 LANDING_PAUSE_MAX_MS = 100;
// The most sections one landing puts in; those left land at the next.
constexpr qsizetype LANDING_MOST_SECTIONS = 8;
// A section whose kept source words give way to its draft has them cleared in the landing's
// one edit: one landing clears at most as many sections as this many blocks of the document
// allow (one at the least), so that a long document's landings stay short.
constexpr int CLEARED_BLOCKS_PER_LANDING = 24000;
// The most slots one turn reads to learn whether the writer wrote into a section before it
// is sent: a section of many thousand slots is read over several turns.
constexpr qsizetype SLOTS_READ_PER_TURN = 1000;
// How long the page's anchors are read in turns, at most, before the run's first section is
// looked at; the index is then read whole when it is first asked.
constexpr int INDEX_READ_MOST_MS = 1500;

const QString GENERATION_FAILED = QStringLiteral("Generation failed");

SectionResult failure_result(const QString& ErrorName) {
    GeneratedBlock Block{-1, QStringLiteral("paragraph")};
    Block.IsEmpty = true;
    Block.Reason = QStringLiteral("%1 (%2)").arg(GENERATION_FAILED, ErrorName);
    return SectionResult{QString(), {Block}, MARKER_EMPTY, GENERATION_FAILED};
}

}  // namespace

SectionWriteWorker::SectionWriteWorker(int Index, std::function<SectionResult()> Job, QObject* parent)
    : QThread(parent), _index(Index), _job(std::move(Job)) {}

void SectionWriteWorker::give(int Index, std::function<SectionResult()> Job) {
    const QMutexLocker Locker(&_lock);
    _index = Index;
    _job = std::move(Job);
    _changed.wakeAll();
}

void SectionWriteWorker::close() {
    const QMutexLocker Locker(&_lock);
    _is_closed = true;
    _changed.wakeAll();
}

void SectionWriteWorker::run() {
    for (;;) {
        int Index = 0;
        std::function<SectionResult()> Job;
        {
            QMutexLocker Locker(&_lock);
            while (!_index && !_is_closed) {
                _changed.wait(&_lock);
            }
            if (!_index) {
                return;
            }
            Index = *std::exchange(_index, std::nullopt);
            Job = std::exchange(_job, nullptr);
        }
        SectionResult Result;
        try {
            Result = Job();
        } catch (const std::exception& Error) {
            Result = failure_result(error_class_name(Error));
        } catch (...) {
            Result = failure_result(QStringLiteral("unknown error"));
        }
        // What the job holds (the writer, the section's outline) goes before the result does.
        Job = nullptr;
        emit Finished(Index, Result);
    }
}

ImportGenerationController::ImportGenerationController(OpenProposal* Open, std::shared_ptr<ImportPlan> Plan,
                                                       QList<SectionJob> Jobs, std::function<void()> OnSectionWritten,
                                                       QObject* parent, std::optional<int> MaxParallel)
    : QObject(parent),
      _open(Open),
      _plan(std::move(Plan)),
      _jobs(std::move(Jobs)),
      _on_written(std::move(OnSectionWritten)),
      _max_parallel(std::max(1, MaxParallel.value_or(1))) {
    qRegisterMetaType<SectionResult>();
    _index_turns = new TurnSharing(this);
    _landing_turns = new TurnSharing(this);
    for (int Index = 0; Index < _jobs.size(); ++Index) {
        _pending.append(Index);
    }
    if (Open != nullptr) {
        // Whichever document object holds the text.
        connect(Open, &OpenProposal::TextChange, this, [this] {
            if (!ProgramEditScope::is_active(_open->text())) {
                ++_writer_edits;
            }
        });
    }
}

ImportGenerationController::~ImportGenerationController() {
    for (const QPointer<SectionWriteWorker>& Worker : std::as_const(_live)) {
        if (Worker) {
            Worker->disconnect();
            Worker->close();
            Worker->setParent(nullptr);
            keep_thread_until_finished(Worker);
        }
    }
}

void ImportGenerationController::start() {
    _schedule_next();
}

void ImportGenerationController::pause() {
    _is_paused = true;
}

void ImportGenerationController::resume() {
    if (_is_paused) {
        _is_paused = false;
        _schedule_next();
    }
}

void ImportGenerationController::cancel() {
    _is_cancelled = true;
    _pending.clear();
    _close_all();
}

void ImportGenerationController::_close_idle() {
    for (SectionWriteWorker* Worker : std::exchange(_idle, {})) {
        Worker->close();
    }
}

void ImportGenerationController::_close_all() {
    _idle.clear();
    for (const QPointer<SectionWriteWorker>& Worker : std::as_const(_live)) {
        if (Worker) {
            Worker->close();
        }
    }
}

bool ImportGenerationController::is_running() const {
    return !_is_cancelled && (!_pending.isEmpty() || !_workers.empty() || !_results.isEmpty());
}

bool ImportGenerationController::has_running_workers() const {
    return !running_workers().isEmpty();
}

QList<SectionWriteWorker*> ImportGenerationController::running_workers() const {
    QList<SectionWriteWorker*> Running;
    for (const QPointer<SectionWriteWorker>& Worker : _live) {
        if (Worker) {
            Running.append(Worker);
        }
    }
    return Running;
}

QStringList ImportGenerationController::active_ids() const {
    QStringList Ids;
    for (const auto& Entry : _workers) {
        Ids.append(_jobs[Entry.first].Item.SourceId);
    }
    return Ids;
}

void ImportGenerationController::timerEvent(QTimerEvent* Event) {
    _slots_read_in_turn = 0;
    if (Event->timerId() == _result_timer_id && _result_timer_id != 0) {
        if (_is_held_for_save()) {
            return;
        }
        if (_alive() && _landing_turns->should_wait(&_open->text())) {
            // In the next turn; the landings after it keep their pace.
            _restart_result_timer(0);
            _is_result_turn_waited = true;
            return;
        }
        const bool IsAfterWait = std::exchange(_is_result_turn_waited, false);
        _take_waiting_results();
        if (_results.isEmpty() && _result_timer_id != 0) {
            killTimer(_result_timer_id);
            _result_timer_id = 0;
        } else if (IsAfterWait && _result_timer_id != 0 && !_landing_check) {
            _restart_result_timer(_landing_pause_ms());
        }
        return;
    }
    if (Event->timerId() != _timer_id || _timer_id == 0) {
        QObject::timerEvent(Event);
        return;
    }
    killTimer(_timer_id);
    _timer_id = 0;
    _fill();
}

int ImportGenerationController::_landing_pause_ms() const {
    return static_cast<int>(std::min<qint64>(LANDING_PAUSE_MAX_MS, LANDING_PAUSE_FACTOR * _last_landing_ms));
}

void ImportGenerationController::_restart_result_timer(int IntervalMs) {
    if (_result_timer_id != 0) {
        killTimer(_result_timer_id);
    }
    _result_timer_id = startTimer(IntervalMs);
}

void ImportGenerationController::_schedule_next() {
    if (_timer_id == 0) {
        _timer_id = startTimer(0);
    }
}

bool ImportGenerationController::_tell_section_done(int Index) {
    ++_done;
    if (_on_written) {
        _on_written();
    }
    emit SectionDone(_jobs[Index].Item.SourceId);
    return _alive() && !_is_cancelled;
}

bool ImportGenerationController::_alive() const {
    return !_open.isNull();
}

void ImportGenerationController::_fill() {
    if (!_alive()) {
        _close_all();
        return;
    }
    if (_is_cancelled || _is_paused) {
        return;
    }
    // The page's anchors are read before the first section is looked at, a slice a turn:
    // read whole in one turn, a long page's would hold the window. A page edited all the
    // while (each edit before the slices' end starts them over) is read whole after a while.
    const int IndexStepMs = TurnSharing::step_ms(_open->text());
    if (!_pending.isEmpty() && _index_read_turns < INDEX_READ_MOST_MS / IndexStepMs) {
        // A turn the landing's other work has already kept busy is left to it.
        if (_index_turns->should_wait(&_open->text())) {
            _schedule_next();
            return;
        }
        if (!AnchorIndex::read_ahead(_open->text(), QDeadlineTimer(IndexStepMs))) {
            ++_index_read_turns;
            _schedule_next();
            return;
        }
        _index_read_turns = std::numeric_limits<int>::max();  // read: no more turns
    }
    const int Total = static_cast<int>(_jobs.size());
    qsizetype Budget = _turns_slot_budget();
    while (!_pending.isEmpty() && static_cast<int>(_workers.size()) < _max_parallel) {
        const int Index = _pending.first();
        const std::optional<bool> IsTyped = _is_typed_into(Index, Budget, _slot_check);
        if (!IsTyped) {
            // The rest of its slots are read in the turns that follow.
            _schedule_next();
            break;
        }
        _pending.removeFirst();
        if (*IsTyped) {
            // The writer wrote the section while it waited its turn: it is not sent.
            ++_started;
            _keep_as_typed(_target(Index), QString());
            if (!_tell_section_done(Index)) {
                return;
            }
            continue;
        }
        // A thread that handed over its last result takes the next section; a new one is
        // started only while fewer than MaxParallel are at hand.
        SectionWriteWorker* Worker = _idle.isEmpty() ? nullptr : _idle.takeFirst();
        if (Worker == nullptr) {
            Worker = new SectionWriteWorker(Index, _jobs[Index].Write, this);
            connect(Worker, &SectionWriteWorker::Finished, this, &ImportGenerationController::_on_finished,
                    Qt::QueuedConnection);
            connect(Worker, &QThread::finished, this, [this, Worker] {
                _live.removeAll(Worker);
                _idle.removeAll(Worker);
                Worker->deleteLater();
                if (!has_running_workers()) {
                    emit ThreadsEnded();
                }
            });
            _live.append(Worker);
        } else {
            Worker->give(Index, _jobs[Index].Write);
        }
        _workers[Index] = Worker;
        ++_started;
        emit SectionStarted(_jobs[Index].Item.SourceId, _started, Total);
        if (!Worker->isRunning() && !Worker->isFinished()) {
            Worker->start();
        }
    }
    emit ProgressChanged(active_ids(), _done, Total);
    if (_pending.isEmpty()) {
        // Nothing is left for the threads that wait: they end.
        _close_idle();
    }
    if (_pending.isEmpty() && _workers.empty() && _results.isEmpty() && !_is_finished) {
        _is_finished = true;
        emit QueueFinished();
    }
}

void ImportGenerationController::_on_finished(int Index, const SectionResult& Result) {
    _slots_read_in_turn = 0;
    _results.append({Index, Result});
    const auto Found = _workers.find(Index);
    if (Found != _workers.end()) {
        // Its thread takes the next section now, while the result waits to land: the threads
        // write on however long the window takes to lay a long document out again.
        if (!_is_cancelled && _alive()) {
            _idle.append(Found->second);
        }
        _workers.erase(Found);
    }
    if (_is_cancelled || !_alive()) {
        _close_all();
        return;
    }
    _fill();
    // Results that come while the last landing's share of the window is not over wait, and
    // land together with those that follow.
    if (_result_timer_id == 0) {
        _result_timer_id = startTimer(_landing_pause_ms());
    }
}

bool ImportGenerationController::_is_held_for_save() {
    if (!_alive() || _is_cancelled || !SlicedHtmlWriter::is_writing(_open->text())) {
        _held_since.invalidate();
        _is_save_restarted = false;
        return false;
    }
    if (!_held_since.isValid()) {
        _held_since.start();
    }
    if (_held_since.elapsed() < (_is_save_restarted ? SAVE_RESTARTED_HOLD_MS : SAVE_HOLD_MS)) {
        return true;
    }
    // Held long enough: this result goes in and starts the save's slices over. A long page's
    // save takes longer than the short wait: were each result to go in after it, the save
    // would never end while the run writes, so the next waits for it to end.
    _held_since.invalidate();
    _is_save_restarted = true;
    return false;
}

void ImportGenerationController::_take_waiting_results() {
    if (_results.isEmpty()) {
        return;
    }
    if (!_alive() || _is_cancelled) {
        _results.clear();
        _close_all();
        return;
    }
    QElapsedTimer Landing;
    Landing.start();
    // Each result lands in the turn that finished reading its slots, so nothing the writer
    // types can come between the reading and the writing; a section of many thousand slots
    // is read over several turns and lands in the last.
    qsizetype Budget = _turns_slot_budget();
    QList<std::pair<int, SectionResult>> Taken;
    QSet<int> Typed;
    const qsizetype MostCleared = std::max(1, CLEARED_BLOCKS_PER_LANDING / std::max(1, _open->text().blockCount()));
    qsizetype Cleared = 0;
    while (!_results.isEmpty() && Taken.size() < LANDING_MOST_SECTIONS) {
        const int Index = _results.first().first;
        // A section to clear that this landing has no room for waits for the next.
        const bool IsToClear = _gives_way_to(Index, _results.first().second);
        if (IsToClear && Cleared >= MostCleared) {
            break;
        }
        const std::optional<bool> IsTyped = _is_typed_into(Index, Budget, _landing_check);
        if (!IsTyped) {
            break;
        }
        if (*IsTyped) {
            Typed.insert(Index);
        } else if (IsToClear) {
            ++Cleared;
        }
        Taken.append(_results.takeFirst());
    }
    if (_landing_check && _result_timer_id != 0) {
        // The rest of its slots are read in the turns that follow, one after another.
        _restart_result_timer(0);
    }
    if (Taken.isEmpty()) {
        return;
    }
    _land(Taken, Typed);
    for (const auto& [Index, Result] : Taken) {
        if (!_tell_section_done(Index)) {
            return;
        }
    }
    _last_landing_ms = Landing.elapsed();
    // The progress, and the queue's end once nothing is left.
    _fill();
}

void ImportGenerationController::_land(const QList<std::pair<int, SectionResult>>& Taken, const QSet<int>& Typed) {
    QTextDocument& Document = _open->text();
    const AnchorIndex& Anchors = AnchorIndex::of(Document);
    const auto Failed = [this](int Index) {
        // The section counts as done, so the queue still reaches its end.
        log_exception(QStringLiteral("import section result"), std::current_exception());
        PlanItem& Target = _target(Index);
        Target.Marker = MARKER_EMPTY;
        Target.Reason = GENERATION_FAILED;
    };
    // Each section's slots are read and its blocks found before anything is written, while
    // the index reads the document as it stands; then every section is written in one edit,
    // the source's words that give way cleared in the same edit: Qt lays a long document out
    // again from the first change to its end once for the landing, not once for each part.
    struct Landing {
        int Index = 0;
        const SectionResult* Result = nullptr;
        SlotWrites Writes;
        QList<SlotInfo> Written;  // the slots written, in the section's order
        // The section's range and its slots' blocks, for one whose kept words are cleared.
        std::optional<std::pair<int, int>> ClearedRange;
        QHash<QString, QTextBlock> ClearedBlocks;
    };
    QList<Landing> Landings;
    for (const auto& [Index, Result] : Taken) {
        try {
            // A job writes only into slots that hold what the landing (or a reset) left there,
            // read in this turn and the turns before it: words the writer typed at any moment
            // before stay as they are.
            if (Typed.contains(Index)) {
                QStringList Written;
                for (const GeneratedBlock& Block : Result.Blocks) {
                    if (!Block.IsEmpty && !Block.Text.trimmed().isEmpty()) {
                        Written.append(Block.Text.trimmed());
                    }
                }
                _keep_as_typed(_target(Index), Written.join(QStringLiteral("\n\n")));
                continue;
            }
            const QList<SlotInfo>& Slots = _jobs[Index].Slots;
            Landing Each{Index, &Result, section_slot_writes(Anchors, Result, Slots), {}, std::nullopt, {}};
            // The source's words the section held while it waited give way to its draft, and
            // only to a draft that has words.
            if (_gives_way_to(Index, Result) && !Slots.isEmpty()) {
                Each.ClearedRange = Anchors.section_range(_jobs[Index].Item.SourceId);
                for (const SlotInfo& Slot : Slots) {
                    Each.ClearedBlocks.insert(Slot.Anchor, Anchors.block_of(Slot.Anchor));
                }
            }
            QSet<int> WrittenBlocks;
            for (const auto& Write : std::as_const(Each.Writes)) {
                WrittenBlocks.insert(Write.first.blockNumber());
            }
            for (const SlotInfo& Slot : Slots) {
                if (Each.Written.size() == WrittenBlocks.size()) {
                    break;
                }
                if (const QTextBlock Block = Anchors.block_of(Slot.Anchor);
                    Block.isValid() && WrittenBlocks.contains(Block.blockNumber())) {
                    Each.Written.append(Slot);
                }
            }
            Landings.append(std::move(Each));
        } catch (...) {
            Failed(Index);
        }
    }
    if (Landings.isEmpty()) {
        return;
    }
    QSet<int> WriteFailed;
    {
        const ProgramEditScope ProgramWrites(Document);
        const bool IsAnyEdit = std::any_of(Landings.cbegin(), Landings.cend(), [](const Landing& Each) {
            return !Each.Writes.isEmpty() || Each.ClearedRange.has_value();
        });
        std::optional<EditBlockGuard> Edit;
        if (IsAnyEdit) {
            Edit.emplace(QTextCursor(&Document));
        }
        // Each write's slot is followed by a cursor that keeps its place at the slot's start
        // while the clearing before it removes and inserts text: a cleared slot's block is the
        // one its mark is left in.
        QList<QList<QTextCursor>> WriteCursors;
        for (const Landing& Each : std::as_const(Landings)) {
            QList<QTextCursor> Cursors;
            for (const auto& Write : Each.Writes) {
                QTextCursor At(Write.first);
                At.setKeepPositionOnInsert(true);
                Cursors.append(At);
            }
            WriteCursors.append(Cursors);
        }
        // The cleared sections from the last in the document to the first, so that the range
        // and the blocks read before the edit stay true for each one it comes to.
        QList<qsizetype> Clearing;
        for (qsizetype Each = 0; Each < Landings.size(); ++Each) {
            if (Landings[Each].ClearedRange) {
                Clearing.append(Each);
            }
        }
        std::sort(Clearing.begin(), Clearing.end(), [&Landings](qsizetype Left, qsizetype Right) {
            return Landings[Left].ClearedRange->first > Landings[Right].ClearedRange->first;
        });
        for (const qsizetype Each : std::as_const(Clearing)) {
            const Landing& Cleared = Landings[Each];
            const QString& SourceId = _jobs[Cleared.Index].Item.SourceId;
            try {
                reset_section_slots(Document, SourceId, _jobs[Cleared.Index].Slots, {{SourceId, *Cleared.ClearedRange}},
                                    Cleared.ClearedBlocks);
            } catch (...) {
                WriteFailed.insert(Cleared.Index);
                Failed(Cleared.Index);
            }
        }
        for (qsizetype Each = 0; Each < Landings.size(); ++Each) {
            Landing& Writing = Landings[Each];
            if (WriteFailed.contains(Writing.Index)) {
                continue;
            }
            try {
                for (qsizetype Write = 0; Write < Writing.Writes.size(); ++Write) {
                    Writing.Writes[Write].first = WriteCursors[Each][Write].block();
                }
                write_slot_writes(Writing.Writes);
            } catch (...) {
                WriteFailed.insert(Writing.Index);
                Failed(Writing.Index);
            }
        }
    }
    // The edit has ended: the index has read what it changed.
    for (const Landing& Each : std::as_const(Landings)) {
        if (WriteFailed.contains(Each.Index)) {
            continue;
        }
        try {
            note_section_result(_target(Each.Index), *Each.Result, Each.Writes.size());
            if (_plan) {
                // The slots left unwritten were read empty: what the section's slots hold now is
                // what the written ones hold.
                note_written_slots(*_plan, _jobs[Each.Index].Item.SourceId, _slot_texts(Each.Index, Each.Written));
                if (!Each.Writes.isEmpty()) {
                    drop_kept_words(*_plan, _jobs[Each.Index].Item.SourceId);
                }
            }
        } catch (...) {
            Failed(Each.Index);
        }
    }
}

bool ImportGenerationController::_gives_way_to(int Index, const SectionResult& Result) const {
    return _plan && holds_kept_words(*_plan, _jobs[Index].Item.SourceId) &&
           std::any_of(Result.Blocks.cbegin(), Result.Blocks.cend(),
                       [](const GeneratedBlock& Block) { return !Block.IsEmpty && !Block.Text.trimmed().isEmpty(); });
}

QStringList ImportGenerationController::_slot_texts(int Index, qsizetype From, qsizetype Count) {
    return _slot_texts(Index, _jobs[Index].Slots.mid(From, Count));
}

QStringList ImportGenerationController::_slot_texts(int Index, const QList<SlotInfo>& Read) {
    const SectionJob& Job = _jobs[Index];
    // Through the document's anchor index: the section's own blocks are read, not the whole
    // document for every section.
    _slots_read_in_turn += Read.size();
    _most_slots_read_in_a_turn = std::max(_most_slots_read_in_a_turn, _slots_read_in_turn);
    const auto Texts = AnchorIndex::of(_open->text()).written_slot_texts({{Job.Item.SourceId, Read}});
    return Texts.isEmpty() ? QStringList() : Texts.first().second;
}

qsizetype ImportGenerationController::_turns_slot_budget() const {
    return std::max<qsizetype>(0, SLOTS_READ_PER_TURN - _slots_read_in_turn);
}

std::optional<bool> ImportGenerationController::_is_typed_into(int Index, qsizetype& Budget,
                                                               std::optional<SlotCheck>& Check) {
    const qsizetype Slots = _jobs[Index].Slots.size();
    // The writer edited the page since the reading began: the slots read may hold words now,
    // so the reading starts again.
    if (!Check || Check->Index != Index || Check->WriterEdits != _writer_edits) {
        Check = SlotCheck{Index, 0, _writer_edits};
    }
    // The source's words kept in the section until its draft are the program's: only a
    // change to them is the writer's.
    const QString& SourceId = _jobs[Index].Item.SourceId;
    const bool HoldsKeptWords = _plan && holds_kept_words(*_plan, SourceId);
    qsizetype& Next = Check->Next;
    while (Next < Slots) {
        if (Budget <= 0) {
            return std::nullopt;
        }
        const qsizetype Count = std::min(Budget, Slots - Next);
        const QStringList Texts = _slot_texts(Index, Next, Count);
        Next += Count;
        Budget -= Count;
        if (HoldsKeptWords) {
            Check->Digest.add(Texts);
        } else if (!Texts.isEmpty()) {
            Check.reset();
            return true;
        }
    }
    const bool IsTyped = HoldsKeptWords && !holds_only_program_text(*_plan, SourceId, Check->Digest);
    Check.reset();
    return IsTyped;
}

PlanItem& ImportGenerationController::_target(int Index) {
    SectionJob& Job = _jobs[Index];
    PlanItem* Row = _plan ? _plan->item(Job.Item.SourceId) : nullptr;
    return Row ? *Row : Job.Item;
}

void ImportGenerationController::_keep_as_typed(PlanItem& Target, const QString& Written) {
    Target.Marker = MARKER_REVIEW;
    Target.Reason = Written.isEmpty() ? KEPT_AS_TYPED_REASON : KEPT_ASIDE_REASON;
    emit SectionKeptAside(Target.SourceId, Target.Heading, Written);
}
