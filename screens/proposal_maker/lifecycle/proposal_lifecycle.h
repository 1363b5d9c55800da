#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "models/grant_call.h"
#include "models/proposal.h"
#include "platform/background.h"
#include "services/document/proposal_sections.h"
#include "services/import/plan/import_matcher.h"

class MakerBudget;
class MakerFirstPages;
class MakerNavigation;
class MakerPages;
class MakerPanel;
class MakerSaving;
class MakerStatus;

class MakerContext;
class MakerViewLoading;
class PrintedTypography;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTextDocument;
class QWidget;

// How a proposal becomes the open one and how it stops being: the three ways in (a blank
// proposal, a stored one, one for a grant call) and the one load they end in, the "Open:"
// chooser, the title field and the template cover it renames, the switch between the
// empty state and the editor, and the drop after the funder finder's reset. Opening puts
// the proposal on the page as it is stored and writes nothing back, except a new proposal,
// which is stored as it was built. GUI thread only.
class ProposalLifecycle : public QObject {
    Q_OBJECT

public:
    // TitleInput, OpenCombo and NewBlankButton are the header's; their signals are
    // connected here.
    ProposalLifecycle(MakerContext& Document, MakerViewLoading& Loading, MakerStatus& Status, MakerSaving& Saving,
                      MakerPages& Pages, MakerNavigation& Navigation, MakerPanel& Panel, MakerFirstPages& FirstPages,
                      MakerBudget& Budget, QLineEdit* TitleInput, QComboBox* OpenCombo, QPushButton* NewBlankButton,
                      QObject* Parent);

    // Creates a proposal linked to the chosen grant call, stores it and opens it.
    bool open_blank_proposal();
    // False when no proposal has that id. A long one is read on a reading thread first
    // (open_stored_proposal), so the opening may end after this returns.
    bool open_saved_proposal(qint64 ProposalId);
    // Opens a stored proposal. One whose text is long is parsed on a reading thread while
    // the window goes on answering; the editor then takes the built document in and the
    // rest of the opening follows step by step. A shorter one opens at once. Any other
    // opening started before the read ends wins over it.
    void open_stored_proposal(const Proposal& ProposalModel, const std::optional<GrantCall>& GrantCallModel);
    // Whether a stored proposal is still being read for opening.
    bool is_reading_proposal() const { return _is_reading; }
    // Whether an opening is still on its way: being read, or its steps still to come.
    bool is_opening() const { return _is_reading || _steps_left; }
    // Whether the thread of the last read is still running, whatever became of its result.
    bool is_read_thread_running() const { return _read_run.Thread != nullptr; }
    // The proposal already linked to the call, or a new one for it; false (after a
    // warning) when the call cannot be loaded.
    bool open_new_from_grant_call(qint64 GrantCallId);
    // Every proposal was deleted: the open one is dropped unsaved and the empty state shows.
    void close_after_reset();
    // The open proposal's printed typography in the editor, for the actions that put content in.
    PrintedTypography& typography() const { return *_typography; }

    // Every way of opening ends here; the proposal being left is stored first. KnownPlan is
    // the proposal's import plan when the caller holds it already (a landing import, whose
    // plan is long to read back from the record); none reads it from the record. With
    // WhenOpened, a stored proposal is opened step by step, a turn of the event loop each
    // (a long landed document keeps the window answering), and WhenOpened is told true once
    // it is open, false when another proposal was opened first; without it, all in this turn.
    bool open_proposal(const Proposal& ProposalModel, const std::optional<GrantCall>& GrantCallModel, bool IsNew,
                       const ImportPlan* KnownPlan = nullptr, std::function<void(bool)> WhenOpened = {});
    // A document read for the next opening of Html (MakerNavigation::offer_read_document).
    void offer_read_document(const QString& Html, std::unique_ptr<QTextDocument> Document,
                             std::shared_ptr<const OpenedSections> Sections);
    void refresh_open_proposal_combo(std::optional<qint64> SelectId = std::nullopt, bool DefaultToFirst = false);
    // The empty state in place of the editor and its panel.
    void show_empty_state();
    // Opens the stored proposal ProposalId from the store on the reading thread when its text
    // is long, its texts never read on the window's thread; false (nothing done) otherwise.
    bool open_long_from_store(qint64 ProposalId) { return _open_long_from_store(ProposalId); }
    // The stored call with that id; none for no id or a call that is gone.
    std::optional<GrantCall> load_grant_call(std::optional<qint64> GrantCallId) const;
    // Page is the widget the writer types into: while an opening's steps are still to come
    // and the caret stands where the opening put it (the writer has not put it anywhere),
    // keys that would write are refused there, and the band says so.
    void guard_page_input(QWidget* Page);

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void _on_open_proposal_selected(int Index);
    // What is open is stored before ProposalId is read: at once when it is the one read, else
    // on its way as it is left.
    void _store_before_reading(qint64 ProposalId);
    // The stored proposal with that id, read for opening once what is open has been stored.
    std::optional<Proposal> _read_for_opening(qint64 ProposalId);
    // A stored proposal whose text is long, reached by its id: what is open is stored first,
    // then the proposal is read from the store on the reading thread with its document (the
    // open one chosen again shares the texts it still holds). False (nothing done) for a
    // proposal whose text is short, or none with that id.
    bool _open_long_from_store(qint64 ProposalId);
    // Builds ProposalModel's document on a reading thread, then opens it step by step; with
    // IsStoreRead, the record is read from the store there first (ProposalModel is the page's
    // record, or the stored one without its texts) and GrantCallModel is unused.
    void _read_in_background(const Proposal& ProposalModel, const std::optional<GrantCall>& GrantCallModel,
                             bool IsStoreRead);
    // What a proposal left behind when another was opened: its import plan.
    struct LeftBehind {
        std::shared_ptr<ImportPlan> Plan;
    };
    // Frees the plan on a worker and hands the freed memory back to the system, a moment
    // after the opening.
    void _let_go_of(std::shared_ptr<LeftBehind> Left);
    // The steps of open_proposal, in turn. What the steps of one opening share.
    struct Opening;
    // The proposal open now gives way: its pending save stored, its toasts and status line
    // gone, the organisation's profile and the call of the one opened set.
    void _leave_open_proposal(const Proposal& ProposalModel, const std::optional<GrantCall>& GrantCallModel);
    // ProposalModel is the open record, with its import plan (KnownPlan, the one read beside
    // its document, or the stored one).
    void _load_record(const Proposal& ProposalModel, const ImportPlan* KnownPlan);
    // The page takes the record's text (the document a reading built, or its HTML), the caret
    // at its top.
    void _put_text_on_page(const Proposal& ProposalModel);
    // Whether the text on the page is the one a reading typeset, and the sections it found.
    void _take_what_the_reading_found(Opening& State);
    // The rest of the opening: typeset, tidy, find the sections, settle the record, set up the
    // page, show the editor, the budget, and tell that the proposal is open.
    QList<std::function<void()>> _opening_steps(const std::shared_ptr<Opening>& State, bool IsNew);
    // Runs Steps at once (a new proposal, or when nobody waits), else a turn each.
    bool _run_opening(QList<std::function<void()>> Steps, const std::shared_ptr<Opening>& State,
                      std::shared_ptr<LeftBehind> Left, bool IsNew, std::function<void(bool)> WhenOpened);
    void _on_title_edited();
    bool _retitle_template_cover(const QString& OldTitle, const QString& NewTitle);

    MakerContext& _document;
    MakerViewLoading& _loading;
    MakerStatus& _status;
    MakerSaving& _saving;
    MakerPages& _pages;
    MakerNavigation& _navigation;
    MakerPanel& _panel;
    MakerFirstPages& _first_pages;
    MakerBudget& _budget;
    PrintedTypography* _typography = nullptr;
    // Moved on by every opening: a read begun before it delivers nothing.
    BackgroundEpoch _reading;
    bool _is_reading = false;
    bool _steps_left = false;
    // Where the opening put the caret, while its steps are to come, and the title of the
    // proposal it opens.
    std::optional<int> _opening_caret;
    QString _opening_title;
    BackgroundRun _read_run;
    // The document a read built, typeset and tidied, until the opening that takes it in.
    QPointer<QTextDocument> _typeset_document;
    // The sections found in it.
    std::shared_ptr<const OpenedSections> _found_sections;
    // The revision at which the reading thread settled that document's first pages.
    std::optional<int> _settled_revision;
    // The import plan the reading thread read beside that document, and the stored text it
    // was read from.
    struct ReadPlan {
        QString Text;
        std::optional<ImportPlan> Plan;
    };
    std::shared_ptr<ReadPlan> _read_plan;
    QPointer<QLineEdit> _title_input;
    QPointer<QComboBox> _open_proposal_combo;
};
