#pragma once

// Writes an imported proposal's sections with the model, several at once on a few worker
// threads that take one section after another, and lands every result in the editor on the
// GUI thread as it arrives.

#include <QElapsedTimer>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QThread>
#include <QWaitCondition>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "services/import/build/import_document_builder.h"
#include "services/import/plan/import_matcher.h"
#include "services/import/plan/import_plan_extras.h"
#include "services/import/writer/import_generation.h"

class OpenProposal;
class QTimerEvent;
class TurnSharing;

Q_DECLARE_METATYPE(SectionResult)

// One section to write: its plan row (a copy: the result lands on the plan's own row with the
// same source id), the call that writes it on a worker thread, and its answer slots.
struct SectionJob {
    PlanItem Item;
    std::function<SectionResult()> Write;
    QList<SlotInfo> Slots;
};

// Runs the jobs it is given one after another on its own thread and hands each result over;
// a call that throws gives an empty result with the reason "Generation failed". The thread
// waits for its next job until it is closed, and then ends once the job it runs is done.
// What a run keeps per thread (the pattern caches, the model's connection, what the writer
// has numbered of the finished sections) thus serves every section the thread writes.
class SectionWriteWorker : public QThread {
    Q_OBJECT
public:
    // Starts with Job as its first job.
    SectionWriteWorker(int Index, std::function<SectionResult()> Job, QObject* parent = nullptr);

    // The next job, for a worker that has handed over its last result and is not closed.
    void give(int Index, std::function<SectionResult()> Job);
    // No job follows: the thread ends after the one it runs, at once when it waits.
    void close();

signals:
    void Finished(int Index, SectionResult Result);

protected:
    void run() override;

private:
    QMutex _lock;  // guards the job and the closing, which the GUI thread hands in
    QWaitCondition _changed;
    std::optional<int> _index;
    std::function<SectionResult()> _job;
    bool _is_closed = false;
};

class ImportGenerationController : public QObject {
    Q_OBJECT
    Q_PROPERTY(int max_parallel READ max_parallel CONSTANT)
public:
    // MaxParallel absent or below 1 counts as 1. Starts nothing until start().
    // The sections are landed in Open's text, and the writer's edits of it followed; nothing
    // lands once Open is gone.
    ImportGenerationController(OpenProposal* Open, std::shared_ptr<ImportPlan> Plan, QList<SectionJob> Jobs,
                               std::function<void()> OnSectionWritten, QObject* parent = nullptr,
                               std::optional<int> MaxParallel = 1);
    // A worker thread still running is handed to the thread keeper, never destroyed running.
    ~ImportGenerationController() override;

    void start();
    void pause();
    void resume();
    // Final: nothing more starts, results still outstanding are dropped, no signal follows.
    void cancel();

    bool is_running() const;
    // Workers whose thread has not finished yet: those writing, those whose result was handled
    // while their thread still ends, and those waiting for the next section of the queue.
    bool has_running_workers() const;
    QList<SectionWriteWorker*> running_workers() const;
    // Source ids of the jobs awaiting their result, in job order.
    QStringList active_ids() const;
    int max_parallel() const { return _max_parallel; }

signals:
    void SectionStarted(const QString& SourceId, int Started, int Total);
    void SectionDone(const QString& SourceId);
    void ProgressChanged(const QStringList& ActiveIds, int Done, int Total);
    void QueueFinished();
    // The section's slots held the writer's words when its turn came or its result landed:
    // their text stays, and the written text (its paragraphs, blank lines between; empty when
    // the section was never sent to the model) is handed over to place.
    void SectionKeptAside(const QString& SourceId, const QString& Heading, const QString& Text);
    // The last thread of the controller has ended (after cancel too).
    void ThreadsEnded();

protected:
    void timerEvent(QTimerEvent* Event) override;

private:
    void _schedule_next();
    // How long results wait after a landing to land together: a share of the last landing's time.
    int _landing_pause_ms() const;
    // The result timer started again at IntervalMs.
    void _restart_result_timer(int IntervalMs);
    bool _alive() const;
    // The job at Index is done: counted, told to the run and to listeners; false when a
    // listener cancelled the run or took the controller down.
    bool _tell_section_done(int Index);
    void _fill();
    void _on_finished(int Index, const SectionResult& Result);
    // Puts in the results waiting (a few at most, and as many as SLOTS_READ_PER_TURN of
    // their slots read; the rest at the next turn), in the order they came, as one edit of
    // the document: a long document is laid out again once for the sections that came
    // meanwhile, not once for each. Their threads were given their next sections when the
    // results came.
    void _take_waiting_results();
    // The results' sections written into their slots in one edit (the source's words that
    // give way cleared in it too), each row then set; those of Typed (job indexes) hold the
    // writer's words and are kept aside.
    void _land(const QList<std::pair<int, SectionResult>>& Taken, const QSet<int>& Typed);
    // Whether the section's kept source words give way to Result, an edit of its own.
    bool _gives_way_to(int Index, const SectionResult& Result) const;
    // A save of the page is writing it in slices: the results wait for it to end, a short
    // while at most, so that their edits far back in the page do not start it over; once one
    // has gone in over it and started it over, until it ends.
    bool _is_held_for_save();
    // The workers waiting for a job are closed: their threads end.
    void _close_idle();
    // Every worker is closed: each thread ends once its job is done.
    void _close_all();
    // What the job's slots hold now, as read back for the output check: Count slots from
    // From (all from there when Count is negative).
    QStringList _slot_texts(int Index, qsizetype From = 0, qsizetype Count = -1);
    // The same of the job's slots Read.
    QStringList _slot_texts(int Index, const QList<SlotInfo>& Read);
    // What is left of the slots one turn may read (the sending and the landing share it).
    qsizetype _turns_slot_budget() const;
    struct SlotCheck;
    // Whether the writer wrote into the job's slots (for a section holding the source's kept
    // words: changed them), read Budget slots at most (Budget is
    // lowered by what was read); absent while slots are left to read, which the next call
    // with the same Check goes on with, from the start again when the writer edited the
    // page in between.
    std::optional<bool> _is_typed_into(int Index, qsizetype& Budget, std::optional<SlotCheck>& Check);
    // The plan's own row of the job, or the job's copy when the plan has none.
    PlanItem& _target(int Index);
    // The section holds the writer's words: they stay, the row says so, and Written goes to
    // the writer to place.
    void _keep_as_typed(PlanItem& Target, const QString& Written);

    QPointer<OpenProposal> _open;
    std::shared_ptr<ImportPlan> _plan;
    QList<SectionJob> _jobs;
    std::function<void()> _on_written;
    int _max_parallel;
    QList<int> _pending;
    std::map<int, SectionWriteWorker*> _workers;  // awaiting their result
    QList<SectionWriteWorker*> _idle;             // waiting for their next job
    QList<QPointer<SectionWriteWorker>> _live;    // thread not finished yet
    int _started = 0;
    int _done = 0;
    bool _is_paused = false;
    bool _is_cancelled = false;
    bool _is_finished = false;
    QElapsedTimer _held_since;
    // A result went in over the save on its way and started its slices over.
    bool _is_save_restarted = false;
    int _timer_id = 0;
    TurnSharing* _index_turns = nullptr;
    // A landing of results holds the window a while on a long page: a turn other work has
    // already kept busy is left to it, and the landing comes in the next.
    TurnSharing* _landing_turns = nullptr;
    // Results of finished jobs not put in yet, in the order they came; their jobs still count
    // as running.
    QList<std::pair<int, SectionResult>> _results;
    int _result_timer_id = 0;
    // The result timer waited out a busy turn: the landing after it puts the pace back.
    bool _is_result_turn_waited = false;
    qint64 _last_landing_ms = 0;  // what the last landing of results took
    // A job whose slots are being read over several turns: the next slot to read, and how
    // many edits the writer had made when the reading began.
    struct SlotCheck {
        int Index = 0;
        qsizetype Next = 0;
        quint64 WriterEdits = 0;
        // What the slots read so far hold, for a section that holds the source's kept words,
        // as its digest.
        SlotTextsDigest Digest{};
    };
    std::optional<SlotCheck> _slot_check;     // before the job is sent
    std::optional<SlotCheck> _landing_check;  // before its result lands
    quint64 _writer_edits = 0;                // edits of the document not made by the program
    qsizetype _slots_read_in_turn = 0;
    int _index_read_turns = 0;                 // turns that read the page's anchors ahead of the first section
    qsizetype _most_slots_read_in_a_turn = 0;  // for the tests

    friend class ImportGenerationControllerProbe;
};
