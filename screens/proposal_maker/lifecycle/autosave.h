#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "models/proposal.h"
#include "storage/repositories/proposal_repository.h"

class MakerContext;
class QTextDocument;
class QTimer;
class SlicedHtmlWriter;
class TurnSharing;

// Keeps the open proposal stored without a Save button: each edit restarts a short delay (a
// change of the record alone starts it) after which the proposal is saved, a repeating save
// bounds what a crash can lose, the main window's flush stores the last seconds of typing,
// and risky steps take a version snapshot first. The status band's save label says when the proposal was last saved.
// The timers' saves, the program's own saves and the snapshots of commands that change
// nothing after them (an export, "Save version") write the page's HTML a slice at a time in
// the GUI thread's idle turns (an edit between slices takes them back to the slice it falls
// in, so the save holds it);
// the snapshots taken before a risky step take it at once; either is written on a worker,
// one write at a time. Every other save, and the end of the screen, first finishes the slices and
// waits for a write still on its way, so the writes reach the store in the order they were
// taken. GUI thread only.
class Autosave : public QObject {
    Q_OBJECT

public:
    // The timers start with the part (the repeating one at once, and for the screen's
    // whole life).
    // It asks nothing of the other parts: the status band and the Sections panel follow the
    // open proposal's saves and text changes themselves.
    Autosave(MakerContext& Document, QObject* Parent);

    // Saves the open proposal now and updates the save age (the Save shortcut and every
    // change of the record call it). Store errors propagate.
    void save_now();
    // A save of what the program itself changed, on the worker: a write still on its way
    // lands first, then the page's HTML is written in slices and stored there; the save age
    // follows once it is written. A proposal never stored is saved at once, for its id.
    void save_in_background();
    // The timers' save: writes only what changed since the last successful save, its HTML in
    // slices and the write on a worker; a failure is reported when the write ends and the
    // next tick tries again.
    void save_if_changed();
    // Finishes the slices of a save on its way, waits for its write and settles it (the
    // save age, or the failure's message) before returning.
    void wait_for_pending_writes();
    // A save whose slices or write are on their way.
    bool has_pending_write() const { return _pending != nullptr || _html_writer != nullptr || has_left_save(); }
    // Stores an edit that is not saved yet, and lets a plan write on its way land; called
    // before a proposal is read. A left proposal's save on its way is finished first.
    void flush_pending_save();
    // The open proposal is being left for another and is not read next: an edit of a long
    // page that is not saved yet is written in slices after the next page shows (its document
    // is kept until then) and stored on the worker in its turn, as the left proposal's; every
    // other edit is flushed as above. A reading, the screen's end and the main window's flush
    // finish it first.
    void leave_open_proposal();
    // A left proposal's save whose slices or write are on their way (one that failed waits for
    // the next tick).
    bool has_left_save() const {
        return (_left_record.has_value() && !_is_left_write_failed) || _left_writing.has_value();
    }
    // The editor's text into the record, then the record into the store.
    void ensure_saved();
    // Saves, then stores a snapshot of exactly the text on screen: the text is taken now,
    // the proposal and its snapshot are written on a worker after any write still on its
    // way. OnWritten runs on the GUI thread once both are stored; a failure is reported
    // when the write ends, as a failed save is. A proposal never stored is first saved
    // here, and that save's store errors propagate.
    void create_version(const QString& Label, const QString& Trigger, bool IsManual = false, bool IsPinned = false,
                        std::function<void()> OnWritten = {});
    // Saves, then stores a snapshot of the text on screen as it stands once its HTML is written
    // in slices between the writer's keys, as the timers' saves write it: for a command that
    // changes nothing of the page after it (an export, the writer's own "Save version"). A
    // save whose slices are on their way takes the snapshot with it. OnTaken runs on the GUI
    // thread with the record as it is stored (its HTML whole) once the slices end, or with
    // none when the proposal went first; OnWritten once the proposal and its snapshot are
    // stored. A proposal never stored is first saved here, and that save's store errors
    // propagate.
    void create_version_in_slices(const QString& Label, const QString& Trigger, bool IsManual,
                                  std::function<void(const std::optional<Proposal>&)> OnTaken,
                                  std::function<void()> OnWritten = {});
    // Writes a snapshot of a proposal already stored (Record.Id set) on the same worker,
    // after any write still on its way; the open proposal is left as it is.
    void store_version_in_background(const Proposal& Record, const QString& Label, const QString& Trigger);
    // Stores the open proposal's import plan text alone on the same worker, after any write
    // still on its way; MakeText makes the text there (from a copy of the plan, which the GUI
    // thread goes on changing). Once stored, the record and the record as last stored take
    // the text, unless a later plan write was started meanwhile: the last one started is the
    // last to land and the one the record keeps. A proposal never stored is left alone (its
    // first save stores the plan).
    void store_import_plan_in_background(std::function<QByteArray()> MakeText);
    // The same for ProposalId, a stored proposal being left (the open record is another one,
    // or none): its plan text alone, made by MakeText and stored on the same worker after any
    // write still on its way. A reading of a proposal begins with flush_pending_save, which
    // lets it land first.
    void store_left_import_plan(qint64 ProposalId, std::function<QByteArray()> MakeText);
    // Waits for a write on the worker and settles it; slices on their way go on.
    void wait_for_write();
    // The main window's flush before it closes or signs out; store errors propagate.
    QStringList save_pending_changes();
    // The open proposal is dropped unsaved (after a reset): a pending save never runs.
    void cancel_pending_save();

    // The save delay after an edit and the repeating save.
    QTimer* autosave_timer() const { return _autosave_timer; }
    QTimer* forced_autosave_timer() const { return _forced_autosave_timer; }

    ~Autosave() override;

    // What a timer's write hands back from its worker.
    struct PendingWrite;

private:
    // The editor's text changed: the writer's edit (not a load) restarts the save delay.
    void _on_text_changed();
    // The open record changed: stored after the same pause when it differs from the store.
    void _on_record_changed();
    bool _has_unsaved_changes() const;

    // What a version write stores beside the proposal.
    struct VersionRequest {
        QString Label;
        QString Trigger;
        bool IsManual = false;
        bool IsPinned = false;
    };
    // Takes the page's HTML into the record and starts writing a copy on a worker, with a
    // version of it when one is asked for; At dates the save label (none leaves it).
    void _store_in_background(const std::optional<QDateTime>& At, const std::optional<VersionRequest>& Version = {},
                              std::function<void()> OnWritten = {});
    // Html into the record, then the record written on a worker as above.
    void _store_html_in_background(QString Html, const std::optional<QDateTime>& At,
                                   const std::optional<VersionRequest>& Version, std::function<void()> OnWritten);
    // Begins writing the page's HTML in slices for a save (dated when it ends, when IsDated),
    // and writes the first slices now (a short page is written whole at once).
    void _start_sliced_save(bool IsDated = true);
    // Writes the next slices; once the HTML is whole, starts its write. Finishes at once when
    // IsNow.
    void _write_html_slices(bool IsNow = false);
    // Drops a sliced save on its way (a whole save follows, or the proposal goes); a snapshot
    // riding on it is told that it was not taken.
    void _drop_sliced_save();
    // Starts Write on a worker as the one write on its way; Record is what it stores as the
    // open proposal's, or none when it leaves the open proposal alone.
    void _start_write(std::function<void()> Write, const std::optional<Proposal>& Record,
                      const std::optional<QDateTime>& At, std::function<void()> OnWritten);
    // The write ended: the save age moves on, or its failure is shown.
    void _settle_pending_write();

    // Stores the open record with the editor's text; At is the save's time for the label.
    void _store(const std::optional<QDateTime>& At);

    MakerContext& _document;
    QTimer* _autosave_timer = nullptr;
    QTimer* _forced_autosave_timer = nullptr;
    // Moves on with every change of the page or the record, so a write that ends knows
    // whether the writer changed anything after its copy was taken.
    quint64 _change_count = 0;
    std::shared_ptr<PendingWrite> _pending;
    std::optional<Proposal> _pending_record;
    std::optional<QDateTime> _pending_at;
    std::function<void()> _pending_on_written;
    quint64 _pending_change_count = 0;
    // Moves on with every plan write started, so that only the last one's text goes into the
    // record.
    quint64 _plan_writes = 0;
    // A plan write is on its way: what is read next waits for it.
    bool _is_plan_write_pending = false;
    // Starts the write of proposal Id's plan text made by MakeText, after any write on its way.
    void _store_import_plan(qint64 Id, std::function<QByteArray()> MakeText);
    // A background save asked for while a write was on its way: it starts when that ends.
    bool _is_background_save_deferred = false;
    // A timer fired while a write was on its way: the pause's save runs when it ends.
    bool _is_save_deferred = false;
    // A save is taking the page's HTML into the record.
    bool _is_taking_page = false;
    // The HTML of a save being written in slices, the proposal it is for, and the timer of
    // its next slices.
    std::unique_ptr<SlicedHtmlWriter> _html_writer;
    qint64 _sliced_id = 0;
    bool _is_sliced_save_dated = true;
    // A snapshot that rides on the slices on their way, and who waits for it.
    struct SlicedVersion {
        VersionRequest Request;
        std::function<void(const std::optional<Proposal>&)> OnTaken;
        std::function<void()> OnWritten;
    };
    std::optional<SlicedVersion> _sliced_version;
    QTimer* _html_slice_timer = nullptr;
    TurnSharing* _turn_sharing = nullptr;
    TurnSharing* _left_turn_sharing = nullptr;
    // The save of a left proposal: its page's HTML in slices, the record it is stored with
    // (its HTML whole once the slices end, waiting for a write on its way), and what waits for
    // its write to start (that proposal's plan written as it was left).
    std::unique_ptr<SlicedHtmlWriter> _left_writer;
    std::optional<Proposal> _left_record;
    ProposalRepository::PlanText _left_plan = ProposalRepository::PlanText::Written;
    std::vector<std::function<void()>> _after_left_save;
    QTimer* _left_slice_timer = nullptr;
    // The left proposal whose write is on its way, as it is written.
    std::optional<Proposal> _left_writing;
    // A left proposal's write failed: it waits for the next tick.
    bool _is_left_write_failed = false;
    // Finishes a left proposal's save on its way and what waits for it: its slices, then its
    // write and the writes that follow it.
    void _finish_left_save();
    // The page last left, and the change count it was left at.
    QPointer<const QTextDocument> _left_text;
    quint64 _left_change_count = 0;
    // Writes the left page's next slices (all of them when IsNow); once whole, starts its
    // write when no write is on its way (when IsNow, after waiting for it), then what waited
    // for it.
    void _write_left_slices(bool IsNow = false);
};
