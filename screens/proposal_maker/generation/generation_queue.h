#pragma once

// Drafting a batch of proposal sections one after another. The controller puts the
// requested sections into document order, gets the batch's text provider and warms it up
// on a worker, then takes one section at a time on its single-shot timer: a section that
// holds the writer's caret waits its turn, each draft is written on a worker thread and
// placed in the editor as one undo step, a failed section is tried once more, and the
// batch can be paused, resumed, cancelled and extended by one section (retry).
//
// The GUI thread never waits on the model: the provider factory (which may start the
// model server), the warm-up, every draft and the end of the batch run in the background.
// When the batch is cancelled or the controller goes, their model calls are aborted and
// their results dropped. A draft never replaces text the writer changed while it was being
// written: it is handed back (DraftKeptAside) for the writer to place.

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QThread>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "models/grant_call.h"
#include "models/ngo_profile.h"
#include "platform/background.h"
#include "services/ai/ai_text_provider.h"
#include "services/document/proposal_sections.h"

class QTextDocument;
class OpenProposal;
class QTimer;

// From the step that takes a section off the queue to the start of its drafting.
inline constexpr int STEP_DELAY_MS = 450;
// From holding back the section that holds the caret to the next step.
inline constexpr int SKIP_RECHECK_DELAY_MS = 60;
// Silent retries a failed section gets within one batch before it is reported.
inline constexpr int MAX_AUTO_RETRIES_PER_SECTION = 1;

// Makes the text provider of a batch. Called on a worker thread, never on the GUI thread.
using TextProviderMaker = std::function<std::unique_ptr<AiTextProvider>()>;

// The provider a worker uses, made on the worker when it was given none, and the abort
// that the controller's teardown sends to it.
class WorkerProvider {
public:
    WorkerProvider(std::shared_ptr<AiTextProvider> Provider, TextProviderMaker Maker);
    // The given provider, or one from the maker (none when the maker failed). Worker thread.
    std::shared_ptr<AiTextProvider> obtain();
    std::shared_ptr<AiTextProvider> current() const;
    // Aborts the provider's requests now, or the provider's as soon as it is made.
    void abort();

private:
    mutable std::mutex _mutex;
    std::shared_ptr<AiTextProvider> _provider;
    TextProviderMaker _maker;
    bool _is_aborted = false;
};

namespace generation_queue {

// The standard section names in document order, each section followed by its sub-sections.
QStringList _canonical_section_order();

}  // namespace generation_queue

// Places a draft the writer chose to keep: after everything the section already holds,
// with the AI banner line (the offline one for a draft the model did not write), as one
// undo step; under a new heading at the section's place when the section is no longer in
// the document.
void place_draft_below_section(QTextDocument& Document, const QList<SectionStatus>& Sections,
                               const QString& SectionName, const QString& DraftText, bool IsOffline);

class GenerationQueueController : public QObject {
    Q_OBJECT

public:
    // Drafts go into Open's text, and the caret is Open's; nothing is placed once Open is gone.
    GenerationQueueController(OpenProposal& Open, const NGOProfile& NgoProfile,
                              const std::optional<GrantCall>& LinkedGrantCall, const QString& SkillText = QString(),
                              QObject* parent = nullptr);
    ~GenerationQueueController() override;

    // Begins a batch: the names in document order (names outside it after, as given),
    // repeats dropped; the provider is made and warmed up on a worker, then the first
    // section is taken. Never call it while is_running().
    void start(const QStringList& SectionNames);
    // No further section is taken until resume(); work in flight still ends.
    void pause();
    void resume();
    // Ends the batch at once (QueueFinished): the model requests in flight are aborted and
    // nothing they bring back reaches the document.
    void cancel();
    bool is_running() const;
    // Puts one section at the front of the queue (the batch grows by one).
    void retry(const QString& SectionName);

    // What the controller asks its screen. Set after construction; each may be empty.
    // The document's sections as they stand now.
    void set_sections_source(std::function<QList<SectionStatus>()> Source) { _get_sections = std::move(Source); }
    // A draft was placed in the section; IsOffline: written without the model.
    void set_on_section_inserted(std::function<void(const QString& SectionName, bool IsOffline)> Inserted) {
        _on_section_inserted = std::move(Inserted);
    }
    // Whether a new section's heading at a position starts a page.
    void set_page_break_decider(std::function<bool(int)> Decide) { _decide_page_break_before = std::move(Decide); }
    // The template's hint for a section.
    void set_section_hint_source(std::function<QString(const QString&)> Source) {
        _get_section_hint = std::move(Source);
    }
    // What goes under a section's drafted prose, as HTML.
    void set_section_extras_builder(std::function<QString(const QString&)> Build) {
        _build_section_extras = std::move(Build);
    }
    // Whether a delivery still belongs to the proposal the batch was started for; false
    // drops a draft or a failure silently.
    void set_batch_check(std::function<bool()> IsCurrent) { _is_batch_current = std::move(IsCurrent); }
    // Makes the batch's text provider on a worker; the provider factory unless replaced.
    void set_provider_maker(TextProviderMaker Maker) { _create_provider = std::move(Maker); }

signals:
    void ProgressChanged(int CurrentIndex, int Total, const QString& SectionName);
    void SectionCompleted(const QString& SectionName);
    void SectionRegenerated(const QString& SectionName);
    void SectionFailed(const QString& SectionName);
    // The model's text was not used for this section: Message tells the writer what was
    // placed instead (an offline draft, or nothing) and why, in words.
    void SectionFellBack(const QString& SectionName, const QString& Message);
    // The model's text of the section so far, while it streams in (raw, not yet checked).
    void DraftStreaming(const QString& SectionName, const QString& TextSoFar);
    // The writer changed the section while its draft was being written: their text stays
    // and the draft is handed over for them to place, with how it was written.
    void DraftKeptAside(const QString& SectionName, const QString& DraftText, bool IsOffline);
    // The draft just placed in the section marks Count figures "[confirm: ...]": nobody
    // gave them, so the writer has to check them.
    void FiguresToConfirm(const QString& SectionName, int Count);
    void QueueFinished();
    void WarmingUp();

public:
    // The batch's state, read by the tests and the screen's diagnostics.
    const QStringList& queue() const { return _queue; }
    int total() const { return _total; }
    bool is_paused() const { return _is_paused; }
    AiTextProvider* provider() const { return _provider.get(); }
    // Whether the editor's caret stands in Target, between its heading and the next heading
    // of AllSections: a section waits behind the others while the writer types in it.
    bool cursor_within_section(const SectionStatus& Target, const QList<SectionStatus>& AllSections) const;
    // Why the model's text was not used for a section of this batch; none when it was, or
    // when the section's draft has not come back.
    std::optional<AiFailure> model_failure(const QString& SectionName) const;
    // The sections whose drafts came back in this batch, in their order, when every one of
    // them failed on the server's own error; empty otherwise, and for a cancelled batch.
    QStringList sections_the_server_failed() const;

private:
    bool _is_alive() const;
    void _process_next();
    void _process_next_inner();
    void _on_timer_fired();
    QList<SectionStatus> _flat_sections();
    void _generate_one(const QString& SectionName);
    void _on_draft_ready_inner(const QString& SectionName, const QString& DraftText, bool IsOffline);
    QString _section_extras_html(const QString& SectionName, const std::optional<SectionStatus>& Target,
                                 const std::optional<std::pair<int, int>>& Range);
    void _handle_failure(const QString& SectionName);
    // A section that held words when its draft was asked for keeps them when the model
    // failed: told, and the batch moves on. False for a section that held none, or only a
    // draft the program wrote.
    bool _keeps_words_on_failure(const QString& SectionName, const AiFailure& Failure);
    void _finish_queue();

private slots:
    void _on_warm_up_finished(const std::shared_ptr<AiTextProvider>& Provider);
    // LongReplyChars: the model's draft was longer than a section takes (its length).
    void _on_draft_ready(const QString& SectionName, const QString& DraftText, const SectionOrigin& Origin,
                         std::optional<qsizetype> LongReplyChars = std::nullopt);
    void _on_draft_failed(const QString& SectionName);

private:
    // The section's body text as the document holds it now; none when the section has no
    // heading in the document.
    std::optional<QString> _body_text(const QString& SectionName, const QList<SectionStatus>& Sections);
    // Cuts short the model calls of every run still out.
    void _abort_runs();
    bool _is_current_batch();
    bool _is_loop_idle() const;
    void _track(const BackgroundRun& Run, std::shared_ptr<WorkerProvider> Provider);
    // Runs the provider's end of batch on a worker owned by the thread keeper.
    void _end_batch_off_thread();

    std::function<QList<SectionStatus>()> _get_sections;
    std::function<void(const QString& SectionName, bool IsOffline)> _on_section_inserted;
    std::function<bool(int)> _decide_page_break_before;
    std::function<QString(const QString&)> _get_section_hint;
    std::function<QString(const QString&)> _build_section_extras;
    std::function<bool()> _is_batch_current;
    TextProviderMaker _create_provider;
    QPointer<OpenProposal> _open;
    NGOProfile _ngo_profile;
    std::optional<GrantCall> _grant_call;
    QString _skill_text;
    QStringList _queue;
    int _total = 0;
    bool _is_paused = false;
    bool _is_cancelled = false;
    std::optional<QString> _pending_section;
    bool _pending_is_generate_step = false;
    std::shared_ptr<AiTextProvider> _provider;
    QPointer<QThread> _active_worker;
    QPointer<QThread> _warm_up_worker;
    // Moves on with every batch: a warm-up of an earlier batch is not delivered.
    BackgroundEpoch _batch_epoch;
    QHash<QString, int> _retry_counts;
    // The sections whose drafts came back in this batch, and why the model's text was not
    // used for those it was not.
    QStringList _batch_order;
    QStringList _drafted;
    QHash<QString, AiFailure> _model_failures;
    QHash<QString, bool> _regenerate_flags;
    // Each section's body as it stood when its draft was asked for: a draft replaces only a
    // body that is still the same.
    QHash<QString, std::optional<QString>> _body_when_taken;
    // Each section's body when the batch was asked for; a section taken later is compared
    // with this, so words typed into it while it waited are never written over.
    QHash<QString, std::optional<QString>> _body_when_asked;
    // Whether the draft being delivered went aside rather than into its section.
    bool _is_draft_kept_aside = false;
    // Moves on at every start and cancel: a draft requested before is never delivered.
    BackgroundEpoch _draft_epoch;
    QTimer* _timer = nullptr;
    // Every run still alive with its provider, whose model calls teardown cuts short.
    QList<std::pair<QPointer<QThread>, std::shared_ptr<WorkerProvider>>> _workers;
};
