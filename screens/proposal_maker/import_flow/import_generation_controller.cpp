/*
 * Runs a queue of section-writing jobs on worker threads and lands their results, one at a time,
 * on the controller's own thread. A zero timer calls _fill, which starts workers up to the
 * parallel limit; each result comes back through a queued signal to _on_finished, which applies it
 * and schedules the next fill. _workers holds the jobs whose result is still awaited, while _live
 * holds the threads that have not ended yet, so a thread can outlast its entry in _workers.
 * Pausing and cancelling only stop new starts: a running job is not interrupted.
 */
#include "screens/proposal_maker/import_flow/import_generation_controller.h"

#include <QTextEdit>
#include <QTimerEvent>

#include "platform/crash_logger.h"
#include "platform/error_names.h"
#include "platform/thread_keeper.h"
#include "screens/proposal_maker/import_flow/section_result_apply.h"
#include "services/document/document_anchors.h"
#include "services/document/program_edit.h"

namespace {

const QString GENERATION_FAILED = QStringLiteral("Generation failed");

// The single block is flagged empty, so there is no text to land and the row ends as MARKER_EMPTY.
// The error's name goes into the block's reason only; the result itself carries the plain text.
SectionResult failure_result(const QString& ErrorName) {
    GeneratedBlock Block{-1, QStringLiteral("paragraph")};
    Block.IsEmpty = true;
    Block.Reason = QStringLiteral("%1 (%2)").arg(GENERATION_FAILED, ErrorName);
    return SectionResult{QString(), {Block}, MARKER_EMPTY, GENERATION_FAILED};
}

}  // namespace

SectionWriteWorker::SectionWriteWorker(int Index, std::function<SectionResult()> Job, QObject* parent)
    : QThread(parent), _index(Index), _job(std::move(Job)) {}

// An exception that left run() would end the program, so each one is turned into a failure result.
// Finished is emitted either way, because _on_finished must free the job's place in _workers for
// the queue to go on.
void SectionWriteWorker::run() {
    SectionResult Result;
    try {
        Result = _job();
    } catch (const std::exception& Error) {
        Result = failure_result(error_class_name(Error));
    } catch (...) {
        Result = failure_result(QStringLiteral("unknown error"));
    }
    emit Finished(_index, Result);
}

// A missing, zero or negative MaxParallel becomes 1; with a limit of 0 the loop in _fill would
// start nothing and the queue would stall.
ImportGenerationController::ImportGenerationController(QTextEdit* Editor, std::shared_ptr<ImportPlan> Plan,
                                                       QList<SectionJob> Jobs, std::function<void()> OnSectionWritten,
                                                       QObject* parent, std::optional<int> MaxParallel)
    : QObject(parent),
      _editor(Editor),
      _plan(std::move(Plan)),
      _jobs(std::move(Jobs)),
      _on_written(std::move(OnSectionWritten)),
      _max_parallel(std::max(1, MaxParallel.value_or(1))) {
    // A queued signal copies its arguments through Qt's meta-type system, so the type is
    // registered before any worker can emit one.
    qRegisterMetaType<SectionResult>();
    for (int Index = 0; Index < _jobs.size(); ++Index) {
        _pending.append(Index);
    }
}

// Destroying a QThread that still runs aborts the program, and a QObject deletes its children. The
// workers are therefore unparented and handed over. The disconnect also drops the lambda that
// would have deleted them.
ImportGenerationController::~ImportGenerationController() {
    for (const QPointer<SectionWriteWorker>& Worker : std::as_const(_live)) {
        if (Worker) {
            Worker->disconnect();
            Worker->setParent(nullptr);
            keep_thread_until_finished(Worker);
        }
    }
}

void ImportGenerationController::start() {
    _schedule_next();
}

// Jobs already running go on and their results are still applied. If the last one lands during the
// pause, QueueFinished waits for resume(), since _fill returns early until then.
void ImportGenerationController::pause() {
    _is_paused = true;
}

void ImportGenerationController::resume() {
    if (_is_paused) {
        _is_paused = false;
        _schedule_next();
    }
}

// Nothing sets the flag back. Late results are dropped in _on_finished and QueueFinished is not
// emitted, but ThreadsEnded still comes once the last thread has ended.
void ImportGenerationController::cancel() {
    _is_cancelled = true;
    _pending.clear();
}

// Turns false as soon as the queue is cancelled, even while threads are still busy;
// has_running_workers() tells whether any are left.
bool ImportGenerationController::is_running() const {
    return !_is_cancelled && (!_pending.isEmpty() || !_workers.empty());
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
    if (Event->timerId() != _timer_id || _timer_id == 0) {
        QObject::timerEvent(Event);
        return;
    }
    // startTimer repeats until it is killed, so this makes it a single shot. The id is cleared
    // before _fill so that a new request can be scheduled from there on.
    killTimer(_timer_id);
    _timer_id = 0;
    _fill();
}

// Filling from the event loop lets the caller return before any signal is emitted, and several
// requests made before the timer fires become one.
void ImportGenerationController::_schedule_next() {
    if (_timer_id == 0) {
        _timer_id = startTimer(0);
    }
}

bool ImportGenerationController::_alive() const {
    return !_editor.isNull();
}

void ImportGenerationController::_fill() {
    if (!_alive() || _is_cancelled || _is_paused) {
        return;
    }
    const int Total = static_cast<int>(_jobs.size());
    // With a limit of 2 and three jobs, jobs 0 and 1 start here and job 2 waits until _on_finished
    // has removed one of them from _workers.
    while (!_pending.isEmpty() && static_cast<int>(_workers.size()) < _max_parallel) {
        const int Index = _pending.takeFirst();
        auto* Worker = new SectionWriteWorker(Index, _jobs[Index].Write, this);
        // The signal is emitted on the worker's thread; queueing it brings the result to this
        // object's thread, where the document may be edited.
        connect(Worker, &SectionWriteWorker::Finished, this, &ImportGenerationController::_on_finished,
                Qt::QueuedConnection);
        // This is the end of the thread itself, not the arrival of its result. The worker leaves
        // _live before the check, so the last one to end finds the list empty.
        connect(Worker, &QThread::finished, this, [this, Worker] {
            _live.removeAll(Worker);
            Worker->deleteLater();
            if (!has_running_workers()) {
                emit ThreadsEnded();
            }
        });
        _workers[Index] = Worker;
        // Taken before the worker starts: _apply compares against it to see whether the section
        // was edited in the meantime.
        _texts_when_started[Index] = _slot_texts(Index);
        _live.append(Worker);
        ++_started;
        emit SectionStarted(_jobs[Index].Item.SourceId, _started, Total);
        Worker->start();
    }
    emit ProgressChanged(active_ids(), _done, Total);
    // An empty job list also gets here on its first fill, so it too reports its end. The flag
    // keeps a later fill from reporting it twice.
    if (_pending.isEmpty() && _workers.empty() && !_is_finished) {
        _is_finished = true;
        emit QueueFinished();
    }
}

void ImportGenerationController::_on_finished(int Index, const SectionResult& Result) {
    // Comes before the early return, so that a dropped result also gives up its place.
    _workers.erase(Index);
    if (!_alive() || _is_cancelled) {
        return;
    }
    _apply(Index, Result);
    ++_done;
    if (_on_written) {
        _on_written();
    }
    emit SectionDone(_jobs[Index].Item.SourceId);
    _schedule_next();
}

// Needs a live editor, which both _fill and _on_finished check before they get here.
QStringList ImportGenerationController::_slot_texts(int Index) const {
    const SectionJob& Job = _jobs[Index];
    const auto Texts = written_slot_texts(*_editor->document(), {{Job.Item.SourceId, Job.Slots}});
    return Texts.isEmpty() ? QStringList() : Texts.first().second;
}

void ImportGenerationController::_apply(int Index, const SectionResult& Result) {
    SectionJob& Job = _jobs[Index];
    // The plan's own row is updated when it exists; otherwise the changes go to the job's copy of
    // the item.
    PlanItem* Row = _plan ? _plan->item(Job.Item.SourceId) : nullptr;
    PlanItem& Target = Row ? *Row : Job.Item;
    const auto Started = _texts_when_started.find(Index);
    // Copied out because erasing the entry below invalidates the iterator.
    const std::optional<QStringList> TextsWhenStarted =
        Started == _texts_when_started.end() ? std::nullopt : std::optional<QStringList>(Started->second);
    if (Started != _texts_when_started.end()) {
        _texts_when_started.erase(Started);
    }
    try {
        if (TextsWhenStarted && _slot_texts(Index) != *TextsWhenStarted) {
            // The writer typed into (or removed) the section while it was written: the section
            // stays as they left it, and the written text goes to them.
            QStringList Written;
            for (const GeneratedBlock& Block : Result.Blocks) {
                if (!Block.IsEmpty && !Block.Text.trimmed().isEmpty()) {
                    Written.append(Block.Text.trimmed());
                }
            }
            Target.Marker = MARKER_REVIEW;
            Target.Reason = KEPT_ASIDE_REASON;
            if (!Written.isEmpty()) {
                emit SectionKeptAside(Target.SourceId, Target.Heading, Written.join(QStringLiteral("\n\n")));
            }
            return;
        }
        const ProgramEditScope ProgramWrites(*_editor->document());
        apply_section_result(*_editor->document(), Target, Result, Job.Slots);
    } catch (...) {
        // The section counts as done, so the queue still reaches its end.
        log_exception(QStringLiteral("import section result"), std::current_exception());
        Target.Marker = MARKER_EMPTY;
        Target.Reason = GENERATION_FAILED;
    }
}
