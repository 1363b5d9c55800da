// Keeping the open proposal stored without a Save button: the change slot, the one save
// path, the flush before another proposal is read or the window closes, the save age in
// the status band and the version snapshots taken before risky steps.
#include "screens/proposal_maker/lifecycle/autosave.h"

#include <QApplication>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QTimer>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <utility>

#include "platform/background.h"
#include "platform/crash_logger.h"
#include "screens/proposal_maker/maker_constants.h"
#include "screens/proposal_maker/maker_context.h"
#include "screens/proposal_maker/maker_services.h"
#include "screens/proposal_maker/open_proposal.h"
#include "screens/proposal_maker/proposal_text_edits.h"
#include "services/document/program_edit.h"
#include "services/document/sliced_html.h"
#include "utils/clock.h"
#include "widgets/turn_sharing.h"

// Filled by the worker; Done is set once the write ended, either way.
namespace {

// How long one turn of the GUI thread writes Document's HTML before it lets the keys in.
QDeadlineTimer slice_turn(const QTextDocument* Document) {
    return QDeadlineTimer(Document != nullptr ? TurnSharing::step_ms(*Document) : TurnSharing::SHORT_STEP_MS);
}

// A save leaves the stored plan text as it is when the row holds the record's already: a
// long import's plan is many megabytes, and writing it again held it twice more on the way.
ProposalRepository::PlanText stored_plan_text(const OpenProposal& Open) {
    return Open.is_plan_text_stored() ? ProposalRepository::PlanText::Kept : ProposalRepository::PlanText::Written;
}

}  // namespace

struct Autosave::PendingWrite {
    std::mutex Lock;
    std::condition_variable Ended;
    bool Done = false;
    std::exception_ptr Error;

    void finish(std::exception_ptr Failure) {
        {
            const std::lock_guard<std::mutex> Guard(Lock);
            Error = std::move(Failure);
            Done = true;
        }
        Ended.notify_all();
    }
    void wait() {
        std::unique_lock<std::mutex> Guard(Lock);
        Ended.wait(Guard, [this] { return Done; });
    }
};

Autosave::Autosave(MakerContext& Document, QObject* Parent) : QObject(Parent), _document(Document) {
    _autosave_timer = new QTimer(this);
    _autosave_timer->setSingleShot(true);
    connect(_autosave_timer, &QTimer::timeout, this, &Autosave::save_if_changed);
    _forced_autosave_timer = new QTimer(this);
    connect(_forced_autosave_timer, &QTimer::timeout, this, &Autosave::save_if_changed);
    _forced_autosave_timer->start(FORCED_AUTOSAVE_INTERVAL_MS);
    _html_slice_timer = new QTimer(this);
    _html_slice_timer->setSingleShot(true);
    connect(_html_slice_timer, &QTimer::timeout, this, [this] { _write_html_slices(); });
    // A turn that has run a while before the slices' timer comes (the page count's step, an
    // import's results) leaves the slices to a turn of their own.
    _turn_sharing = new TurnSharing(this);
    _left_turn_sharing = new TurnSharing(this);
    _left_slice_timer = new QTimer(this);
    _left_slice_timer->setSingleShot(true);
    connect(_left_slice_timer, &QTimer::timeout, this, [this] { _write_left_slices(); });
    connect(&_document.Open, &OpenProposal::TextChanged, this, &Autosave::_on_text_changed);
    connect(&_document.Open, &OpenProposal::RecordChanged, this, [this](ProposalFields Fields) {
        // What the maker keeps beside the record (its plan object, the chooser, the origins)
        // is not stored with it.
        if (Fields & STORED_PROPOSAL_FIELDS) {
            _on_record_changed();
        }
    });
    connect(&_document.Open, &OpenProposal::Changed, this, [this] { ++_change_count; });
    // A structural change (a page put in, another theme...) is stored at once, settled.
    connect(&_document.Open, &OpenProposal::StructureSettled, this, &Autosave::save_now);
    // What a batch wrote is stored as it lands.
    connect(&_document.Open, &OpenProposal::DraftsLanded, this, &Autosave::save_if_changed);
}

Autosave::~Autosave() {
    // A left proposal's page is still kept: its save is finished here.
    try {
        _finish_left_save();
    } catch (...) {
        handle_unhandled_exception(std::current_exception());
    }
    // The worker holds only copies, but the screen's end must not outrun its last write.
    if (_pending) {
        _pending->wait();
    }
}

void Autosave::_on_text_changed() {
    if (!_document.is_alive() || _document.Open.is_loading() || !_document.Open.is_open()) {
        return;
    }
    // The slot only marks and restarts timers: the document is mid-change here.
    _document.Open.mark_changed();
    // The program's own writes (a section the model wrote) leave the writer's pause alone:
    // a stream of them would put off the save of what was typed meanwhile. The repeating
    // save stores them.
    if (!ProgramEditScope::is_active(_document.Open.text())) {
        _autosave_timer->start(AUTOSAVE_DEBOUNCE_MS);
    }
}

void Autosave::_on_record_changed() {
    const OpenProposal& Open = _document.Open;
    // What an opening settles in the record is stored with the writer's next save; a save's
    // own taking of the page is no change to store.
    if (_is_taking_page || !_document.is_alive() || Open.is_loading() || !Open.is_open() || !Open.is_opened()) {
        return;
    }
    // A change of the record alone (a page set-up, a title, a call) is stored after the pause
    // typing gets, whichever action made it; a pause already running is not put off.
    if (!_autosave_timer->isActive() && Open.has_unsaved_changes()) {
        _autosave_timer->start(AUTOSAVE_DEBOUNCE_MS);
    }
}

bool Autosave::_has_unsaved_changes() const {
    return _document.Open.has_unsaved_changes();
}

void Autosave::save_now() {
    if (_document.Open.is_loading() || !_document.Open.is_open()) {
        return;
    }
    _store(local_now());
}

void Autosave::save_in_background() {
    if (_document.Open.is_loading() || !_document.Open.is_open()) {
        return;
    }
    if (_html_writer) {
        // The save on its way takes the page and the record as they are when its slices end.
        return;
    }
    if (_pending && _document.Open.record()->Id) {
        // One write at a time: this save starts when the one on its way ends, and takes the
        // page and the record as they are then.
        _is_background_save_deferred = true;
        return;
    }
    wait_for_pending_writes();
    if (!_document.Open.record()->Id) {
        save_now();
        return;
    }
    _start_sliced_save();
}

void Autosave::save_if_changed() {
    // A left proposal whose write failed is tried again.
    if (std::exchange(_is_left_write_failed, false)) {
        _write_left_slices();
    }
    // An idle tick writes nothing, so the stored time of a proposal says when it was
    // last changed, not when it was last open.
    if (!_document.is_alive() || !_has_unsaved_changes()) {
        return;
    }
    if (_html_writer) {
        // Its slices start over after any edit: the save on its way holds this change too.
        return;
    }
    if (_pending) {
        // One write at a time: the change stays marked and is written when this one ends.
        _is_save_deferred = true;
        return;
    }
    try {
        if (_document.Open.is_loading() || !_document.Open.is_open()) {
            return;
        }
        if (_document.Open.record()->Id) {
            _start_sliced_save();
        } else {
            // A record never stored gets its id from this write: it is made at once.
            save_now();
        }
    } catch (...) {
        // The change stays marked, so the next tick tries again.
        handle_unhandled_exception(std::current_exception());
    }
}

void Autosave::flush_pending_save() {
    _autosave_timer->stop();
    // What is read next may be the proposal left: its save is in the store first.
    _finish_left_save();
    // A plan stored as its proposal was left is in the store before anything is read there.
    if (std::exchange(_is_plan_write_pending, false)) {
        wait_for_write();
    }
    // A snapshot on its way in slices is of the page on screen now: it is taken whole before
    // the page goes.
    if (_sliced_version) {
        _write_html_slices(true);
    }
    // A write of the open proposal on its way leaves it unsaved until it ends, so the save
    // below waits for it; a snapshot on its way is no edit of the proposal and is not waited
    // for, nor is a write that has left nothing to store.
    if (_has_unsaved_changes()) {
        save_now();
    }
}

void Autosave::leave_open_proposal() {
    const OpenProposal& Open = _document.Open;
    if (_left_text == &Open.text() && _left_change_count == _change_count) {
        // Already stored on its way, unchanged since: the opening's own steps leave it again.
        return;
    }
    // A short page is emptied for the next one in place, and a snapshot riding on the slices
    // is of the page as it stands: both are written now.
    const bool IsKept = Open.is_open() && !Open.is_loading() && Open.record()->Id && _has_unsaved_changes() &&
                        !_sliced_version && Open.text().characterCount() > OPEN_ON_READING_THREAD_MIN_CHARS;
    if (!IsKept) {
        flush_pending_save();
        return;
    }
    _autosave_timer->stop();
    // One left page at a time: an earlier one is finished first.
    _write_left_slices(true);
    // The save on its way for this page is taken over by the left one.
    _drop_sliced_save();
    _left_record = *Open.record();
    _left_plan = stored_plan_text(Open);
    // The page goes from the editor, but not from the program while its HTML is written.
    _left_writer = std::make_unique<SlicedHtmlWriter>(Open.text());
    _left_text = &Open.text();
    _left_change_count = _change_count;
    _left_slice_timer->start(0);
}

void Autosave::_finish_left_save() {
    _is_left_write_failed = false;
    while ((_left_record || _left_writing) && !_is_left_write_failed) {
        _write_left_slices(true);
        // Its settling starts what waited for it.
        wait_for_write();
    }
}

void Autosave::_write_left_slices(bool IsNow) {
    if (!_left_record) {
        return;
    }
    if (_left_writer) {
        if (!IsNow && QApplication::activeModalWidget() != nullptr) {
            _left_slice_timer->start(MODAL_WAIT_MS);
            return;
        }
        if (IsNow) {
            _left_turn_sharing->end_wait();
        } else if (_left_turn_sharing->should_wait(_left_writer->document())) {
            _left_slice_timer->start(0);
            return;
        }
        const QDeadlineTimer Turn =
            IsNow ? QDeadlineTimer(QDeadlineTimer::Forever) : slice_turn(_left_writer->document());
        if (!_left_writer->step(Turn)) {
            if (_left_writer->document() == nullptr) {
                // Nothing can be written any more: said as a failed save is.
                _left_writer.reset();
                _left_record.reset();
                _after_left_save.clear();
                handle_unhandled_exception(
                    std::make_exception_ptr(std::runtime_error("the left proposal's page went before it was saved")));
                return;
            }
            _left_slice_timer->start(0);
            return;
        }
        _left_slice_timer->stop();
        _left_record->ContentHtml = _left_writer->take_html();
        _left_record->ContentHtml.squeeze();
        // The page may go now.
        _left_writer.reset();
    }
    // One write at a time, in the order they were taken: a write on its way starts this one
    // as it settles, unless it is needed now.
    while (IsNow && _left_record && _pending) {
        wait_for_write();
    }
    if (!_left_record || _pending) {
        return;
    }
    const Proposal Copy = *std::exchange(_left_record, std::nullopt);
    const ProposalRepository::PlanText Plan = _left_plan;
    const ProposalRepository Store = _document.Services.Proposals;
    _start_write([Store, Copy, Plan] { Store.save(Copy, Plan); }, std::nullopt, std::nullopt, {});
    _left_writing = Copy;
}

void Autosave::ensure_saved() {
    if (!_document.Open.is_open()) {
        return;
    }
    // A write that stores changes is a save like any other, and the label says when.
    if (_has_unsaved_changes()) {
        save_now();
    } else {
        _store(std::nullopt);
    }
}

void Autosave::_start_sliced_save(bool IsDated) {
    _html_writer = std::make_unique<SlicedHtmlWriter>(_document.Open.text());
    _sliced_id = _document.Open.record()->Id.value_or(0);
    _is_sliced_save_dated = IsDated;
    // A short page is written whole at once, as Qt writes it. A long one's first slice waits
    // for the event loop: a save asked for inside an edit that is still open (a command's
    // own step) must not copy part of the page's text before it closes.
    if (_document.Open.text().characterCount() <= SlicedHtmlWriter::SLICE_CHARACTERS) {
        _write_html_slices(true);
        return;
    }
    _html_slice_timer->start(0);
}

void Autosave::_write_html_slices(bool IsNow) {
    if (!_html_writer) {
        return;
    }
    const std::optional<Proposal>& Record = _document.Open.record();
    const bool IsStillOurs = _document.is_alive() && _document.Open.is_open() && !_document.Open.is_loading() &&
                             Record && Record->Id == _sliced_id && _html_writer->document() == &_document.Open.text();
    if (!IsStillOurs) {
        // The page left this proposal: its own flush saved what was typed.
        _drop_sliced_save();
        return;
    }
    // A dialog shown in the middle of a command may leave the command's edit open below it:
    // the slices wait until it is closed.
    if (!IsNow && QApplication::activeModalWidget() != nullptr) {
        _html_slice_timer->start(MODAL_WAIT_MS);
        return;
    }
    if (IsNow) {
        _turn_sharing->end_wait();
    } else if (_turn_sharing->should_wait(&_document.Open.text())) {
        _html_slice_timer->start(0);
        return;
    }
    // Edits further on than the slices written (an import's sections landing at the end)
    // leave them; an edit that reaches them takes the slices back only to the one it falls
    // in, and every turn writes at least one slice, so the save ends in the writer's first
    // pause long enough for the rest of the page.
    const QDeadlineTimer Turn = IsNow ? QDeadlineTimer(QDeadlineTimer::Forever) : slice_turn(&_document.Open.text());
    if (!_html_writer->step(Turn)) {
        _html_slice_timer->start(0);
        return;
    }
    QString Html = _html_writer->take_html();
    std::optional<SlicedVersion> Version = std::exchange(_sliced_version, std::nullopt);
    const std::optional<QDateTime> At = _is_sliced_save_dated ? std::optional<QDateTime>(local_now()) : std::nullopt;
    _drop_sliced_save();
    if (_pending) {
        // One write at a time, in the order they were taken.
        _pending->wait();
        _settle_pending_write();
    }
    bool IsTaken = false;
    try {
        _store_html_in_background(std::move(Html), At,
                                  Version ? std::optional<VersionRequest>(Version->Request) : std::nullopt,
                                  Version ? std::move(Version->OnWritten) : std::function<void()>());
        IsTaken = true;
    } catch (...) {
        // The change stays marked, so the next tick tries again.
        handle_unhandled_exception(std::current_exception());
    }
    if (Version && Version->OnTaken) {
        Version->OnTaken(IsTaken ? _document.Open.record() : std::nullopt);
    }
}

void Autosave::_drop_sliced_save() {
    _html_slice_timer->stop();
    _html_writer.reset();
    if (std::optional<SlicedVersion> Version = std::exchange(_sliced_version, std::nullopt);
        Version && Version->OnTaken) {
        Version->OnTaken(std::nullopt);
    }
}

void Autosave::_store_in_background(const std::optional<QDateTime>& At, const std::optional<VersionRequest>& Version,
                                    std::function<void()> OnWritten) {
    _store_html_in_background(whole_text_html(_document.Open.text()), At, Version, std::move(OnWritten));
}

void Autosave::_store_html_in_background(QString Html, const std::optional<QDateTime>& At,
                                         const std::optional<VersionRequest>& Version,
                                         std::function<void()> OnWritten) {
    const QScopedValueRollback<bool> Taking(_is_taking_page, true);
    _document.Open.edit_record([&Html](Proposal& Record) {
        Record.ContentHtml = std::move(Html);
        // The text grew as it was written: the room it did not fill goes back before it is stored.
        Record.ContentHtml.squeeze();
    });
    // A copy of the store: it holds only the file's path and opens its own connection.
    const ProposalRepository Store = _document.Services.Proposals;
    const Proposal Copy = *_document.Open.record();
    const ProposalRepository::PlanText Plan = stored_plan_text(_document.Open);
    _start_write(
        [Store, Copy, Version, Plan] {
            Store.save(Copy, Plan);
            if (Version) {
                Store.create_version(Copy, Version->Label, Version->Trigger, CREATED_BY, Version->IsManual,
                                     Version->IsPinned);
            }
        },
        Copy, At, std::move(OnWritten));
}

void Autosave::store_version_in_background(const Proposal& Record, const QString& Label, const QString& Trigger) {
    wait_for_pending_writes();
    const ProposalRepository Store = _document.Services.Proposals;
    _start_write([Store, Record, Label, Trigger] { Store.create_version(Record, Label, Trigger, CREATED_BY); },
                 std::nullopt, std::nullopt, {});
}

void Autosave::store_import_plan_in_background(std::function<QByteArray()> MakeText) {
    const std::optional<Proposal>& Record = _document.Open.record();
    if (!_document.Open.is_open() || !Record || !Record->Id) {
        return;
    }
    _store_import_plan(*Record->Id, std::move(MakeText));
}

void Autosave::store_left_import_plan(qint64 ProposalId, std::function<QByteArray()> MakeText) {
    _store_import_plan(ProposalId, std::move(MakeText));
}

void Autosave::_store_import_plan(qint64 Id, std::function<QByteArray()> MakeText) {
    // The left proposal's save holds its plan as it was left: this newer one lands after it.
    if ((_left_record && _left_record->Id == Id) || (_left_writing && _left_writing->Id == Id)) {
        _is_plan_write_pending = true;
        _after_left_save.push_back(
            [this, Id, MakeText = std::move(MakeText)]() mutable { _store_import_plan(Id, std::move(MakeText)); });
        return;
    }
    // One write at a time, in the order they were taken.
    wait_for_write();
    _is_plan_write_pending = true;
    const quint64 Number = ++_plan_writes;
    const ProposalRepository Store = _document.Services.Proposals;
    struct PlanWrite {
        QString Text;
        std::exception_ptr Failure;
    };
    auto Done = std::make_shared<PlanWrite>();
    _start_write(
        [Store, Id, Done, MakeText = std::move(MakeText)] {
            QByteArray Utf8;
            try {
                // Made and stored as UTF-8: while the database makes the row anew (the page's
                // HTML read back beside the plan), the new plan is not also held as QString.
                Utf8 = MakeText();
                // The plan column alone, in one transaction: the document and the update time
                // stay as they are, and a quit meanwhile leaves the stored plan whole.
                Store.update_import_plan(Id, Utf8);
            } catch (...) {
                // Told once the record has its text again, below.
                Done->Failure = std::current_exception();
            }
            // The record's text is made here too: a long import's takes the GUI thread tens of
            // milliseconds to make.
            Done->Text = QString::fromUtf8(Utf8);
        },
        std::nullopt, std::nullopt,
        [this, Id, Number, Done] {
            _is_plan_write_pending = false;
            const auto Told = qScopeGuard([Done] {
                if (Done->Failure) {
                    // Told as any failed save.
                    handle_unhandled_exception(Done->Failure);
                }
            });
            OpenProposal& Open = _document.Open;
            // A later plan write brings its own text; another proposal has its own.
            if (Number != _plan_writes || !Open.is_open() || Open.id() != Id) {
                return;
            }
            if (Done->Failure) {
                // The record keeps the plan that was not stored, for its next save to store;
                // a text that could not be made leaves it the stored one.
                QString Kept = std::exchange(Done->Text, QString());
                if (Kept.isEmpty()) {
                    try {
                        const std::optional<Proposal> Row = _document.Services.Proposals.get_by_id(Id);
                        Kept = Row ? Row->ImportPlanJson : QString();
                    } catch (const std::exception& Error) {
                        log_exception(QStringLiteral("import plan text"), Error);
                    }
                }
                Open.edit_record([&Kept](Proposal& Changed) { Changed.ImportPlanJson = std::move(Kept); });
                return;
            }
            const QScopedValueRollback<bool> Taking(_is_taking_page, true);
            Open.release_saved_plan_text();
            Open.edit_record(
                [Done](Proposal& Changed) { Changed.ImportPlanJson = std::exchange(Done->Text, QString()); });
            // The stored row holds this plan now, and so does the record as last stored.
            Open.mark_plan_text_stored();
        });
    if (OpenProposal& Current = _document.Open; Current.is_open() && Current.id() == Id) {
        // Once the write is on its way, the record's text and its copy as last stored go while
        // the new one is made and stored: a long import's two would otherwise stand side by
        // side. A save meanwhile leaves the stored plan as it is, and what takes the record
        // for a file or a version waits for this write first.
        const QScopedValueRollback<bool> Taking(_is_taking_page, true);
        Current.release_saved_plan_text();
        Current.edit_record([](Proposal& Changed) { Changed.ImportPlanJson = QString(); });
    }
}

void Autosave::wait_for_write() {
    if (_pending) {
        _pending->wait();
        _settle_pending_write();
    }
}

void Autosave::_start_write(std::function<void()> Write, const std::optional<Proposal>& Record,
                            const std::optional<QDateTime>& At, std::function<void()> OnWritten) {
    auto Pending = std::make_shared<PendingWrite>();
    _pending = Pending;
    _pending_record = Record;
    _pending_at = At;
    _pending_on_written = std::move(OnWritten);
    _pending_change_count = _change_count;
    run_in_background(
        this,
        [Pending, Write = std::move(Write)] {
            try {
                Write();
                Pending->finish(nullptr);
            } catch (...) {
                Pending->finish(std::current_exception());
            }
            return true;
        },
        [this, Pending](std::optional<bool>) {
            if (_pending == Pending) {
                _settle_pending_write();
            }
        });
}

void Autosave::wait_for_pending_writes() {
    // Slices on their way are finished now, and their write is waited for below.
    _write_html_slices(true);
    // A save put off behind the write starts as it settles: its slices and write are
    // finished here too.
    while (_pending) {
        _pending->wait();
        _settle_pending_write();
        _write_html_slices(true);
    }
}

void Autosave::_settle_pending_write() {
    const std::shared_ptr<PendingWrite> Ended = std::exchange(_pending, nullptr);
    // The written record goes here, whatever follows: it holds the proposal's whole texts.
    const std::optional<Proposal> Written = std::exchange(_pending_record, std::nullopt);
    const bool IsDeferred = std::exchange(_is_save_deferred, false);
    const std::function<void()> OnWritten = std::exchange(_pending_on_written, nullptr);
    // A background save put off behind this write starts once it is settled, either way.
    const auto Deferred = qScopeGuard([this, IsSaveWaiting = std::exchange(_is_background_save_deferred, false)] {
        if (!IsSaveWaiting || !_document.is_alive()) {
            return;
        }
        try {
            save_in_background();
        } catch (...) {
            handle_unhandled_exception(std::current_exception());
        }
    });
    // A left proposal's write that failed is kept for the next tick (nothing else of it is
    // written meanwhile); one that succeeded lets what waited for it follow, and a left page
    // written meanwhile is stored next.
    std::optional<Proposal> LeftWritten = std::exchange(_left_writing, std::nullopt);
    if (LeftWritten && Ended->Error) {
        _left_record = std::move(LeftWritten);
        _is_left_write_failed = true;
    }
    const auto Left = qScopeGuard([this, IsLeftWrite = LeftWritten.has_value()] {
        if (IsLeftWrite) {
            for (const std::function<void()>& Next : std::exchange(_after_left_save, {})) {
                Next();
            }
        }
        if (!_is_left_write_failed) {
            _write_left_slices();
        }
    });
    if (Ended->Error) {
        // Told as any failed save; the change stays marked, so the next tick tries again.
        handle_unhandled_exception(Ended->Error);
        return;
    }
    if (!_document.is_alive()) {
        return;
    }
    if (OnWritten) {
        OnWritten();
    }
    OpenProposal& Open = _document.Open;
    if (!Open.is_open()) {
        return;
    }
    // A write of the open proposal settles its save state; a snapshot alone leaves it.
    if (Written) {
        if (Open.id() != Written->Id) {
            return;
        }
        Open.mark_stored(*Written, _pending_at, _change_count != _pending_change_count);
    }
    if (IsDeferred && _has_unsaved_changes() && !_autosave_timer->isActive()) {
        _autosave_timer->start(AUTOSAVE_DEBOUNCE_MS);
    }
}

void Autosave::_store(const std::optional<QDateTime>& At) {
    // This save takes the whole page now: slices on their way are not needed, but a snapshot
    // riding on them is taken of the page first.
    if (_sliced_version) {
        _write_html_slices(true);
    }
    _drop_sliced_save();
    // A write still on its way lands first, so this newer one is not overwritten by it.
    wait_for_pending_writes();
    const QScopedValueRollback<bool> Taking(_is_taking_page, true);
    _document.Open.edit_record([this](Proposal& Record) {
        Record.ContentHtml = whole_text_html(_document.Open.text());
        // The text grew as it was written: the room it did not fill goes back before it is stored.
        Record.ContentHtml.squeeze();
        Record.Id = _document.Services.Proposals.save(Record, stored_plan_text(_document.Open));
    });
    // Only a write that succeeded clears the mark.
    _document.Open.mark_saved(At);
}

QStringList Autosave::save_pending_changes() {
    if (!_document.is_alive() || !_document.Open.is_open()) {
        return {};
    }
    // A proposal only looked at is not stored again: its stored time says when it was last
    // changed, and the "Open:" list's order with it.
    flush_pending_save();
    return {};
}

void Autosave::cancel_pending_save() {
    _autosave_timer->stop();
    _drop_sliced_save();
    // A left proposal goes with the rest.
    _left_slice_timer->stop();
    _left_writer.reset();
    _left_record.reset();
    _after_left_save.clear();
    _is_left_write_failed = false;
}

void Autosave::create_version(const QString& Label, const QString& Trigger, bool IsManual, bool IsPinned,
                              std::function<void()> OnWritten) {
    if (!_document.Open.is_open()) {
        return;
    }
    // A write still on its way lands first; so the snapshot follows every earlier save.
    wait_for_pending_writes();
    if (!_document.Open.record()->Id) {
        // A snapshot needs the proposal's id, which only its first write gives.
        ensure_saved();
    }
    // The writer's own "Save version" saves the proposal too, and the label says when; a
    // snapshot taken on the way to another command leaves the label as it was.
    const std::optional<QDateTime> At = IsManual ? std::optional<QDateTime>(local_now()) : std::nullopt;
    _store_in_background(At, VersionRequest{Label, Trigger, IsManual, IsPinned}, std::move(OnWritten));
}

void Autosave::create_version_in_slices(const QString& Label, const QString& Trigger, bool IsManual,
                                        std::function<void(const std::optional<Proposal>&)> OnTaken,
                                        std::function<void()> OnWritten) {
    if (!_document.Open.is_open() || _document.Open.is_loading()) {
        if (OnTaken) {
            OnTaken(std::nullopt);
        }
        return;
    }
    if (!_document.Open.record()->Id) {
        // A snapshot needs the proposal's id, which only its first write gives.
        ensure_saved();
    }
    // One snapshot rides on the slices at a time: one already on its way is taken first.
    if (_sliced_version) {
        _write_html_slices(true);
    }
    _sliced_version = SlicedVersion{{Label, Trigger, IsManual, false}, std::move(OnTaken), std::move(OnWritten)};
    if (_html_writer) {
        // The slices on their way take the page as it stands when they end; the writer's own
        // "Save version" dates the save.
        _is_sliced_save_dated = _is_sliced_save_dated || IsManual;
        return;
    }
    // The writer's own "Save version" saves the proposal too, and the label says when; a
    // snapshot taken on the way to another command leaves the label as it was.
    _start_sliced_save(IsManual);
}
