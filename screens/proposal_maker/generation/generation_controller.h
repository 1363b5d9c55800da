#pragma once

// The maker's side of drafting sections: the Sections checklist's Generate, Pause, Resume
// and Cancel land here. A request is checked (a proposal open, a profile with a name, no
// batch running), asked about once per proposal when it would replace written text,
// snapshotted, and handed to a new generation queue; the queue's signals become the
// checklist's badges, progress and status line, and the open proposal is told what the
// batch placed and when it landed (the printed type and the saves follow its signals).
// A draft for a section the writer changed meanwhile waits in a notice over the page.
// GUI thread only.

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include "screens/proposal_maker/generation/generation_queue.h"

class KeptDraftNotice;
class MakerContext;
class MakerFirstPages;
class MakerNavigation;
class MakerPageOverlay;
class MakerPages;
class MakerSaving;
class MakerTemplates;
class SectionsPanel;
class StreamingDraftPreview;
struct KeptDraft;
class ProposalMakerProbe;

// The wait before the first round that backs off from a server failing every section.
inline constexpr int BACK_OFF_BASE_MS = 10000;

class GenerationController : public QObject {
    Q_OBJECT

public:
    // SectionsPage is the right panel's Sections checklist: its progress, status line and
    // Generate controls follow the batch.
    GenerationController(MakerContext& Document, MakerPageOverlay& Page, MakerSaving& Saving, MakerPages& Pages,
                         MakerNavigation& Navigation, MakerFirstPages& FirstPages, MakerTemplates& Templates,
                         SectionsPanel* SectionsPage, QObject* Parent);
    // The streaming card goes with the controller: it lies over the page view and asks the
    // view role, which the screen answers only while it lives.
    ~GenerationController() override;

    // The checklist's requests.
    void on_generate_requested(const QStringList& SectionNames);
    void on_pause_requested();
    void on_resume_requested();
    void on_cancel_requested();
    // AI drafting was switched off: a batch that asks the model stops, and says so.
    void stop_for_ai_off();
    // The failed section's "⚠ retry" badge: the running batch takes it again first, or a
    // batch of its own starts for it.
    void on_retry_requested(const QString& SectionName);

    // The one way a batch starts (also for the whole-document passes that draft sections).
    void start_generation(const QStringList& SectionNames);
    // The question about replacing written text is not asked again for this proposal while
    // the maker lives (its whole text was just rewritten after a version).
    void remember_regenerate_warned(qint64 ProposalId) { _regenerate_warned_proposal_ids.insert(ProposalId); }
    bool is_regenerate_warned(qint64 ProposalId) const { return _regenerate_warned_proposal_ids.contains(ProposalId); }

    // Whether a batch is in flight (the section order is locked meanwhile).
    bool is_running() const;
    // Whether the sections of a batch the server failed on every section of wait for a
    // round of their own (further and further apart, see model_back_off.h).
    bool is_backing_off() const;
    // What the checklist shows beside each section of the running batch.
    const QMap<QString, QString>& generation_badges() const { return _generation_badges; }

    // The queue's callbacks and signals that a test may also stand in for (the others are
    // private below).
    void on_queue_section_inserted(const QString& SectionName, bool IsOffline = false);
    void on_queue_progress_changed(int CurrentIndex, int Total, const QString& SectionName);
    // The status line counts the words of the section as they stream in.
    void on_queue_draft_streaming(const QString& SectionName, const QString& TextSoFar);
    void on_queue_draft_kept_aside(const QString& SectionName, const QString& DraftText, bool IsOffline);
    // Keeps a draft for a section the writer changed while it was being written: it waits in
    // the notice over the page, with the one click that places it below their text.
    // IsRewrite: a selection action's result, announced as such.
    void keep_draft_aside(const QString& SectionName, const QString& DraftText, bool IsOffline, bool IsRewrite = false);

    // The icon banner, tables and charts that go under a generated section's prose (also
    // under an imported section); empty when no proposal is open or the section has none.
    QString build_generated_section_extras(const QString& SectionName);

    // The notice of drafts kept out of sections the writer changed; null until the first.
    KeptDraftNotice* kept_draft_notice() const;
    // The card showing a section's text while it streams in; null until the first.
    StreamingDraftPreview* streaming_preview() const;

private:
    friend class ProposalMakerProbe;

    // The page leaves the proposal it shows (before another is loaded, after a reset): a
    // running batch is cancelled, its badges cleared, and later deliveries of it are dropped.
    void _leave_open_document();

    void _on_queue_warming_up();
    void _on_queue_section_completed(const QString& SectionName);
    void _on_queue_section_regenerated(const QString& SectionName);
    void _on_queue_section_failed(const QString& SectionName);
    // The model's text was not used: the writer reads why (once per cause and batch).
    void _on_queue_section_fell_back(const QString& SectionName, const QString& Message);
    void _tell_fell_back(const QString& SectionName, const QString& Message);
    // A placed draft marks figures nobody gave: the writer reads how many to check.
    void _on_queue_figures_to_confirm(const QString& SectionName, int Count);
    void _on_queue_finished();

    // Refreshes the checklist in the next turn of the event loop, and tells the open
    // proposal's DraftsLanded in the one after (the drafts a batch placed are in the text and
    // marked done, so the window answers between).
    void _refresh_panel_soon();
    // Tells the open proposal's DraftsLanded in the next turn of the event loop, once for the asks of a turn.
    void _tell_drafts_landed_soon();

    // False only when the writer cancelled the question about replacing written text.
    bool _confirm_regenerate_if_needed(bool HasExistingText);
    // Every change of the badges goes through these two.
    void _set_badge(const QString& SectionName, const QString& Badge);
    void _clear_badges();
    void _set_queue(GenerationQueueController* Queue);
    // Places a kept draft below the writer's text, when the proposal is still open.
    void _place_kept_draft(const KeptDraft& Kept);
    // Shows a section's text so far under its heading; an end for a null name hides any.
    void _show_streaming_preview(const QString& SectionName, const QString& TextSoFar);
    void _end_streaming_preview(const QString& SectionName);

    MakerContext& _document;
    MakerPageOverlay& _page;
    MakerSaving& _saving;
    MakerPages& _pages;
    MakerNavigation& _navigation;
    MakerFirstPages& _first_pages;
    MakerTemplates& _templates;
    SectionsPanel* _sections_panel = nullptr;
    QPointer<GenerationQueueController> _generation_queue;
    QMap<QString, QString> _generation_badges;
    // Proposals already asked about in this run of the program.
    QSet<qint64> _regenerate_warned_proposal_ids;
    // Makes the text provider of a new batch; empty for the provider factory.
    TextProviderMaker _generation_provider_maker;
    // The fall-back causes already told in this batch.
    QSet<QString> _told_failures;
    // What the batch has to tell of sections the server failed on its own error, told when
    // the batch ends unless the server failed every section of it.
    QList<std::pair<QString, QString>> _held_failure_notices;
    // The rounds in a row in which the server failed every section, the sections the next
    // round asks for again, and the wait before it (the first wait; each later one doubles).
    int _back_off_round = 0;
    int _back_off_base_ms = BACK_OFF_BASE_MS;
    QStringList _back_off_sections;
    QTimer* _back_off_timer = nullptr;
    // Ends the waits between failing rounds (a new batch, Cancel, AI off, another proposal).
    void _stop_backing_off();
    // Ends a batch in which the server failed every section: the next round waits, and the
    // writer is told once, with "Try again".
    void _back_off(const QStringList& Sections);
    // The progress of the section in hand, for the status line.
    int _progress_index = 0;
    int _progress_total = 0;
    // DraftsLanded is due in the next turn of the event loop.
    bool _is_landing_due = false;
    QPointer<KeptDraftNotice> _kept_draft_notice;
    QPointer<StreamingDraftPreview> _streaming_preview;
    // The drafts placed in the open proposal, in order: each section's origin before, and the
    // undo steps the document had once the draft was in.
    struct PlacedDraft {
        QString SectionName;
        QString OriginBefore;
        int UndoStepsAfter = 0;
    };
    QList<PlacedDraft> _placed_drafts;
    // Ctrl+Z past a placed draft gives its section back the origin it had.
    void _follow_undone_drafts();
};
