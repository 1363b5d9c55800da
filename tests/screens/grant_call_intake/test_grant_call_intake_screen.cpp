/*
 * Exercises the tabbed GrantCallIntakeScreen against a real repository in a temporary home. A test
 * stores its calls first and then opens the screen, which makes one tab per stored call of the
 * organisation and builds a tab's form when the tab is first shown. Edits in a form travel back as
 * tab titles, a dirty mark and count signals, and reach the repository when a call is saved,
 * closed with saving or left by a switch of organisation. Questions asked on closing are answered
 * by BoxAnswers in place of a person, and pages removed from the strip live on until their
 * deferred deletion is run.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QTextEdit>
#include <functional>

#include "desktop/registry/screen_factory.h"
#include "screens/grant_call_intake/form.h"
#include "screens/grant_call_intake/grant_call_intake.h"
#include "screens/grant_call_intake/screen.h"
#include "screens/register_screens.h"
#include "storage/context/app_context.h"
#include "tests/support/grant_call_form_probe.h"
#include "tests/support/temp_home.h"
#include "views/navigation_table.h"
#include "widgets/close_tab_button.h"
#include "widgets/dialogs.h"
#include "widgets/feedback.h"

namespace {

// Answers every message box by clicking the button with the given text ("Escape" presses
// Escape instead) and records the boxes' texts.
class BoxAnswers {
public:
    // The handler runs in place of the dialog's own loop, so no box waits for a person. It returns
    // 0 on every path: the answer is carried by the clicked button or the Escape key, not by the
    // return value. It captures this, so the object has to stay where it is while boxes may open.
    explicit BoxAnswers(const QString& Answer)
        : _scope({.Exec = [this, Answer](QDialog& Dialog) {
              auto* Box = qobject_cast<QMessageBox*>(&Dialog);
              // Another kind of dialog is dismissed with 0 and leaves no record.
              if (Box == nullptr) {
                  return 0;
              }
              Shown << Box->text();
              Informative << Box->informativeText();
              // Holds the buttons of the latest box alone, while Shown and Informative grow with
              // each box.
              Buttons.clear();
              for (QAbstractButton* Button : Box->buttons()) {
                  Buttons << Button->text() + QStringLiteral(":") + QString::number(Box->buttonRole(Button));
              }
              // Sorted so that a comparison does not depend on the order in which the box lists
              // its buttons, only on their texts and roles.
              Buttons.sort();
              Default = Box->defaultButton() != nullptr ? Box->defaultButton()->text() : QString();
              if (Answer == QStringLiteral("Escape")) {
                  // The box is shown first so that the key press goes to a visible window.
                  Box->show();
                  QTest::keyClick(Box, Qt::Key_Escape);
                  return 0;
              }
              for (QAbstractButton* Button : Box->buttons()) {
                  // An answer that matches no button clicks nothing, and the box ends without a
                  // choice.
                  if (Button->text() == Answer) {
                      Button->click();
                  }
              }
              return 0;
          }}) {}

    QStringList Shown;
    QStringList Informative;
    QStringList Buttons;
    QString Default;

private:
    // Declared last, so the lists above exist before the handler can write to them, and the
    // handler is removed before they are destroyed.
    ScopedDialogHandlers _scope;
};

// Keeps the repository and the screen that refers to it. The screen is declared after the
// repository and so is destroyed before it, even if TearDown did not get to run.
class CallIntakeScreenTest : public TempHomeTest {
protected:
    void SetUp() override {
        TempHomeTest::SetUp();
        // Built here and not with the fixture object, because the temporary home has to be in
        // place before the repository is opened.
        _repository.emplace();
    }
    void TearDown() override {
        // The screen goes first, so that no open form is left when the temporary home is taken
        // down.
        _screen.reset();
        TempHomeTest::TearDown();
    }

    qint64 store(const QString& Title, const QString& Status = GRANT_CALL_STATUS_DRAFT,
                 const QString& OrganizationId = DEFAULT_ORGANIZATION_ID) {
        GrantCall Call;
        Call.Title = Title;
        // Every stored call gets a donor, because a call without one does not keep the saved
        // status: the pending changes test clears a donor and finds the call turned into a draft.
        Call.DonorName = QStringLiteral("Trust");
        Call.Status = Status;
        Call.OrganizationId = OrganizationId;
        return _repository->save(Call);
    }
    GrantCallIntakeScreen& open_screen(const QString& OrganizationId = DEFAULT_ORGANIZATION_ID) {
        // Calls have to be stored before this, as the tabs are made from the rows found now. A
        // second call replaces the screen, and with it unsaved edits and pointers into the old
        // one.
        _screen = std::make_unique<GrantCallIntakeScreen>(nullptr, OrganizationId, *_repository);
        _screen->resize(1280, 800);
        _screen->show();
        return *_screen;
    }
    QTabWidget* tabs() const { return _screen->tab_widget(); }
    LazyTabPage* page(int Index) const { return qobject_cast<LazyTabPage*>(tabs()->widget(Index)); }
    // Null until the tab has been current once, so a test has to switch to a tab before it edits
    // the form there. The index must name an existing tab.
    GrantCallForm* form(int Index) const { return page(Index)->form(); }
    // Types Text at the end of the title, as a person who clicked after it would.
    void type_into(GrantCallForm* Form, const QString& Text) {
        title_input(*Form)->end(false);
        QTest::keyClicks(title_input(*Form), Text);
    }
    CloseTabButton* close_button(int Index) const {
        return qobject_cast<CloseTabButton*>(tabs()->tabBar()->tabButton(Index, close_button_position()));
    }
    // Pages whose deletion was scheduled are gone after this.
    static void settle() { QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    std::optional<GrantCallRepository> _repository;
    std::unique_ptr<GrantCallIntakeScreen> _screen;
};

}  // namespace

TEST_F(CallIntakeScreenTest, LabelsEscapeMnemonicsAndCountTabs) {
    const struct {
        QString Text;
        QString Escaped;
    } Cases[] = {{"", ""},
                 {"Plain", "Plain"},
                 {"Water & Sanitation", "Water && Sanitation"},
                 {"A&&B", "A&&&&B"},
                 {"&Start and end&", "&&Start and end&&"}};
    // A single ampersand in a tab label marks a shortcut and is not drawn, so each one is doubled:
    // "A&&B" has two and becomes "A&&&&B" with four.
    for (const auto& Case : Cases) {
        EXPECT_EQ(escape_mnemonic(Case.Text), Case.Escaped);
    }
    EXPECT_EQ(format_tab_count(100), "(99+)");  // the one copy, reached through the screen's unit

    LazyTabPage Page(std::nullopt);
    EXPECT_EQ(Page.form(), nullptr);
    ASSERT_NE(Page.placeholder(), nullptr);
    EXPECT_EQ(Page.placeholder()->text(), "Opening\u2026");
    EXPECT_EQ(Page.placeholder()->alignment(), Qt::AlignCenter);
    EXPECT_EQ(Page.layout()->contentsMargins(), QMargins());
    // A QPointer turns null when its object is deleted, so the test can tell a placeholder that
    // was merely detached from one that is gone.
    const QPointer<QLabel> Placeholder = Page.placeholder();
    // Plain new is right here: the page's layout takes the form in, which makes it a child that
    // the page deletes.
    auto* Form = new GrantCallForm(*_repository);
    Page.install_form(Form);
    EXPECT_EQ(Page.form(), Form);
    EXPECT_EQ(Page.placeholder(), nullptr);
    EXPECT_EQ(Page.layout()->count(), 1);
    // Detached at once but not yet deleted; the pointer turns null only after settle() has run the
    // deferred deletion.
    EXPECT_EQ(Placeholder->parent(), nullptr);
    settle();
    EXPECT_TRUE(Placeholder.isNull());
    EXPECT_FALSE(Page.record().has_value());
}

TEST_F(CallIntakeScreenTest, AnOrganisationWithoutCallsGetsOneBlankFocusedTab) {
    GrantCallIntakeScreen& Screen = open_screen(QString());
    EXPECT_EQ(Screen.organization_id(), DEFAULT_ORGANIZATION_ID);
    ASSERT_EQ(tabs()->count(), 1);
    EXPECT_EQ(GrantCallFormProbe::tab_titles(Screen), QStringList{UNTITLED_CALL_LABEL});
    ASSERT_NE(form(0), nullptr);
    // Keyboard focus goes to a widget in the active window, and activation may take a moment,
    // hence the wait below instead of a direct check.
    QApplication::setActiveWindow(&Screen);
    EXPECT_TRUE(QTest::qWaitFor([&] { return title_input(*form(0))->hasFocus(); }, 5000));
    // The count is of saved calls: the blank tab counts once it is saved, a new blank not.
    EXPECT_EQ(Screen.saved_call_count(), 0);
    QSignalSpy Counts(&Screen, &GrantCallIntakeScreen::TabCountChanged);
    ASSERT_TRUE(GrantCallFormProbe::reload(Screen));
    EXPECT_EQ(Counts, (QList<QList<QVariant>>{{0}, {0}}));
    // The blank tab exists on screen only; neither opening nor reloading writes a row for it.
    EXPECT_TRUE(_repository->list_by_organization().isEmpty());
    Counts.clear();
    title_input(*form(0))->setText(QStringLiteral("First call"));
    ASSERT_TRUE(form(0)->save(GRANT_CALL_STATUS_DRAFT, false));
    GrantCallFormProbe::add_blank_call(Screen);
    // One signal from the save and one from the new blank tab. Both carry 1, since the second tab
    // has no stored call yet.
    EXPECT_EQ(Counts, (QList<QList<QVariant>>{{1}, {1}}));
}

TEST_F(CallIntakeScreenTest, TabsAreBuiltWhenFirstShownAndLabelledFromTheirTitles) {
    const qint64 First = store(QStringLiteral("Water & Sanitation"));
    store(QStringLiteral("   "));
    store(QStringLiteral("  Trimmed  "));
    GrantCallIntakeScreen& Screen = open_screen();
    // The title of three blanks is trimmed to nothing and gets the untitled label, and the blanks
    // around "Trimmed" are cut. The doubled ampersand belongs to the tab label alone; tooltip and
    // accessible name below show the plain title.
    EXPECT_EQ(GrantCallFormProbe::tab_titles(Screen),
              (QStringList{"Water && Sanitation", UNTITLED_CALL_LABEL, "Trimmed"}));
    EXPECT_EQ(tabs()->tabToolTip(0), "Water & Sanitation");
    EXPECT_EQ(close_button(0)->accessibleName(), "Close this grant call \u201CWater & Sanitation\u201D");
    EXPECT_EQ(tabs()->currentIndex(), 0);
    ASSERT_NE(form(0), nullptr);
    EXPECT_EQ(form(0)->grant_call_id(), First);
    // Just the current tab has its form after opening; the others hold their placeholder, which
    // keeps a long strip quick to open.
    EXPECT_EQ(form(1), nullptr);
    EXPECT_EQ(form(2), nullptr);
    EXPECT_NE(page(2)->placeholder(), nullptr);

    tabs()->setCurrentIndex(2);
    GrantCallForm* Built = form(2);
    ASSERT_NE(Built, nullptr);
    tabs()->setCurrentIndex(0);
    tabs()->setCurrentIndex(2);
    // The same pointer after leaving and coming back: the form is built once, so edits in it
    // survive a change of tab.
    EXPECT_EQ(form(2), Built);
    EXPECT_EQ(GrantCallFormProbe::current_form(Screen), Built);
    EXPECT_EQ(form(1), nullptr);

    // A rebuild forgets the old pages, builds none on the way out and makes the first tab
    // current.
    const QPointer<LazyTabPage> Old = page(2);
    const QPointer<LazyTabPage> NeverShown = page(1);
    // Starting from the first tab is the hard case: as it is removed, the next one becomes
    // current, and showing it would normally build its form.
    tabs()->setCurrentIndex(0);
    ASSERT_TRUE(GrantCallFormProbe::reload(Screen));
    // The removed page is still alive because its deletion is deferred, so it can be asked whether
    // a form was built on the way out.
    ASSERT_FALSE(NeverShown.isNull());
    EXPECT_EQ(NeverShown->form(), nullptr);
    EXPECT_EQ(tabs()->currentIndex(), 0);
    EXPECT_EQ(GrantCallFormProbe::page_index(Screen, Old), -1);
    // Work that still holds a removed page gets index -1 and no form, so it cannot build one for a
    // page outside the strip.
    EXPECT_EQ(GrantCallFormProbe::ensure_form(Screen, Old), nullptr);
}

TEST_F(CallIntakeScreenTest, UnsavedEditsMarkTheTabUntilSaved) {
    store(QStringLiteral("R&D"));
    GrantCallIntakeScreen& Screen = open_screen();
    QSignalSpy Counts(&Screen, &GrantCallIntakeScreen::TabCountChanged);
    type_into(form(0), QStringLiteral(" fund"));
    EXPECT_EQ(GrantCallFormProbe::tab_titles(Screen), QStringList{DIRTY_TAB_PREFIX + "R&&D fund"});
    EXPECT_EQ(tabs()->tabToolTip(0), "R&D fund");
    // An emptied title shows the untitled label and not the stored title, and the tab keeps its
    // mark because the edit is not saved.
    title_input(*form(0))->clear();
    EXPECT_EQ(GrantCallFormProbe::tab_titles(Screen), QStringList{DIRTY_TAB_PREFIX + UNTITLED_CALL_LABEL});
    title_input(*form(0))->setText(QStringLiteral("R&D fund"));
    ASSERT_TRUE(form(0)->save(GRANT_CALL_STATUS_DRAFT, false));
    EXPECT_EQ(GrantCallFormProbe::tab_titles(Screen), QStringList{"R&&D fund"});
    EXPECT_EQ(Counts.last().at(0).toInt(), 1);
}

TEST_F(CallIntakeScreenTest, ClosingAsksOnlyForUnsavedEditsAndKeepsTheStatus) {
    // Each row names the button to press and what must remain. An empty Title leaves the form
    // untouched, while a single blank is typed in and makes the form refuse to save, so the tab
    // stays open even though "Save and close" was pressed.
    const struct {
        const char* Name;
        QString Answer;  // empty: the tab is clean and closes without a question
        QString Title;   // typed over the stored title
        bool IsClosed;
        QString StoredTitle;
    } Cases[] = {
        {"clean", "", "", true, "Ready call"},
        {"keep editing", "Keep editing", "Edited", false, "Ready call"},
        {"escape", "Escape", "Edited", false, "Ready call"},
        {"close without saving", "Close without saving", "Edited", true, "Ready call"},
        {"save and close", "Save and close", "Edited", true, "Edited"},
        {"save refused", "Save and close", " ", false, "Ready call"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const qint64 Id = store(QStringLiteral("Ready call"), GRANT_CALL_STATUS_SAVED);
        // The second call keeps the strip from running empty: closing the first goes from 2 tabs
        // to 1, with no blank tab added to blur the count.
        store(QStringLiteral("Other call"));
        open_screen();
        if (!Case.Title.isEmpty()) {
            title_input(*form(0))->setText(Case.Title);
        }
        // Has to exist before the click, because the question opens and is answered within it.
        const BoxAnswers Answers(Case.Answer);
        close_button(0)->click();
        settle();
        EXPECT_EQ(Answers.Shown.isEmpty(), Case.Answer.isEmpty());
        if (!Case.Answer.isEmpty()) {
            // The blank title of the last case appears in the question under the untitled label.
            const QString Shown = Case.Title.trimmed().isEmpty() ? UNTITLED_CALL_LABEL : Case.Title;
            EXPECT_EQ(Answers.Shown.at(0), "\u201C" + Shown + "\u201D has unsaved changes.");
            EXPECT_EQ(Answers.Buttons,
                      (QStringList{"Close without saving:" + QString::number(QMessageBox::DestructiveRole),
                                   "Keep editing:" + QString::number(QMessageBox::RejectRole),
                                   "Save and close:" + QString::number(QMessageBox::AcceptRole)}));
            EXPECT_EQ(Answers.Default, "Save and close");
        }
        EXPECT_EQ(tabs()->count(), Case.IsClosed ? 1 : 2);
        const GrantCall Stored = *_repository->get_by_id(Id);
        EXPECT_EQ(Stored.Title, Case.StoredTitle);
        EXPECT_EQ(Stored.Status, GRANT_CALL_STATUS_SAVED);
        // Id + 1 is the "Other call" stored right after the first one. Both are removed so that
        // the next case opens with its own two tabs.
        _repository->delete_many({Id, Id + 1});
    }
}

TEST_F(CallIntakeScreenTest, TheStripIsNeverEmpty) {
    const qint64 Only = store(QStringLiteral("Only call"));
    GrantCallIntakeScreen& Screen = open_screen();
    QSignalSpy Counts(&Screen, &GrantCallIntakeScreen::TabCountChanged);
    close_button(0)->click();
    settle();
    EXPECT_EQ(GrantCallFormProbe::tab_titles(Screen), QStringList{UNTITLED_CALL_LABEL});
    // Both signals report 0 although the call is still stored: the count covers saved calls that
    // have a tab, not the rows in the repository.
    EXPECT_EQ(Counts, (QList<QList<QVariant>>{{0}, {0}}));
    EXPECT_TRUE(_repository->get_by_id(Only).has_value());  // closing never deletes

    // Dropping the calls of every tab leaves one blank tab too; unknown ids change nothing.
    ASSERT_TRUE(Screen.open_grant_call(static_cast<int>(Only)));
    Screen.drop_grant_calls({});
    Screen.drop_grant_calls({987654});
    EXPECT_EQ(tabs()->count(), 2);
    Screen.drop_grant_calls({static_cast<int>(Only)});
    EXPECT_EQ(GrantCallFormProbe::tab_titles(Screen), QStringList{UNTITLED_CALL_LABEL});
}

TEST_F(CallIntakeScreenTest, PendingChangesAreSavedWithTheStatusEachCallHad) {
    const qint64 Ready = store(QStringLiteral("Ready"), GRANT_CALL_STATUS_SAVED);
    const qint64 NoDonor = store(QStringLiteral("Donor cleared"), GRANT_CALL_STATUS_SAVED);
    const qint64 Draft = store(QStringLiteral("Draft"));
    GrantCallIntakeScreen& Screen = open_screen();
    {
        QSignalSpy Saved(form(0), &GrantCallForm::Saved);
        // With nothing edited the result is empty and no form is saved, so untouched calls are not
        // written again. The result is empty as well when every pending save succeeded, as further
        // down.
        EXPECT_TRUE(Screen.save_pending_changes().isEmpty());
        EXPECT_TRUE(Saved.isEmpty());
    }

    type_into(form(0), QStringLiteral(" v2"));
    // Switching builds the form; before it form(1) would be null. The same holds for the third
    // tab.
    tabs()->setCurrentIndex(1);
    donor_combo(*form(1))->setCurrentText(QString());
    tabs()->setCurrentIndex(2);
    description_text_edit(*form(2))->setPlainText(QStringLiteral("More"));
    GrantCallFormProbe::add_blank_call(Screen);
    description_text_edit(*form(3))->setPlainText(QStringLiteral("Typed, never titled"));

    EXPECT_TRUE(Screen.save_pending_changes().isEmpty());
    EXPECT_EQ(_repository->get_by_id(Ready)->Status, GRANT_CALL_STATUS_SAVED);
    EXPECT_EQ(_repository->get_by_id(Ready)->Title, "Ready v2");
    // Without its donor the call no longer qualifies for the saved status. It is stored as a draft
    // instead of being refused, so the edit is not lost.
    EXPECT_EQ(_repository->get_by_id(NoDonor)->Status, GRANT_CALL_STATUS_DRAFT);
    EXPECT_EQ(_repository->get_by_id(Draft)->Description, "More");
    ASSERT_TRUE(form(3)->grant_call_id().has_value());
    const GrantCall Untitled = *_repository->get_by_id(*form(3)->grant_call_id());
    // A call that was typed into but has no title is stored under the untitled label, where
    // closing a tab with a blank title is refused.
    EXPECT_EQ(Untitled.Title, UNTITLED_CALL_LABEL);
    EXPECT_EQ(Untitled.Status, GRANT_CALL_STATUS_DRAFT);
    EXPECT_FALSE(form(3)->is_dirty());
}

TEST_F(CallIntakeScreenTest, SwitchingOrganisationSavesFirstOrDropsNothing) {
    const qint64 Mine = store(QStringLiteral("Ours"));
    store(QStringLiteral("Theirs"), GRANT_CALL_STATUS_DRAFT, QStringLiteral("other-org"));
    GrantCallIntakeScreen& Screen = open_screen();
    type_into(form(0), QStringLiteral(" edited"));

    // The same id changes nothing, edits included.
    Screen.set_organization(DEFAULT_ORGANIZATION_ID);
    EXPECT_TRUE(form(0)->is_dirty());

    Screen.set_organization(QStringLiteral("other-org"));
    EXPECT_EQ(_repository->get_by_id(Mine)->Title, "Ours edited");
    EXPECT_EQ(Screen.organization_id(), "other-org");
    EXPECT_EQ(GrantCallFormProbe::tab_titles(Screen), QStringList{"Theirs"});

    // A store that refuses the save: the error reaches the caller, nothing is dropped.
    type_into(form(0), QStringLiteral(" too"));
    // The row is removed behind the open form, so its save finds nothing to update and throws.
    _repository->delete_grant_call(*form(0)->grant_call_id());
    EXPECT_ANY_THROW(Screen.set_organization(DEFAULT_ORGANIZATION_ID));
    EXPECT_EQ(Screen.organization_id(), "other-org");
    // The tab, its text and its mark are as before, so the person can still rescue the edit after
    // the failed switch.
    EXPECT_EQ(GrantCallFormProbe::tab_titles(Screen), QStringList{DIRTY_TAB_PREFIX + "Theirs too"});
}

TEST_F(CallIntakeScreenTest, HandOffsOpenOnlyThisOrganisationsStoredCalls) {
    const qint64 First = store(QStringLiteral("First"));
    const qint64 Second = store(QStringLiteral("Second"));
    const qint64 Foreign = store(QStringLiteral("Foreign"), GRANT_CALL_STATUS_DRAFT, QStringLiteral("other-org"));
    GrantCallIntakeScreen& Screen = open_screen();
    // Takes the second call off the strip while its row stays, which sets up a stored call without
    // a tab for the hand-offs below.
    Screen.drop_grant_calls({static_cast<int>(Second)});
    settle();
    ASSERT_EQ(tabs()->count(), 1);
    QSignalSpy Counts(&Screen, &GrantCallIntakeScreen::TabCountChanged);

    EXPECT_FALSE(Screen.open_grant_call(987654));
    EXPECT_FALSE(Screen.ensure_grant_call(static_cast<int>(Foreign)));
    EXPECT_FALSE(Screen.open_grant_call(static_cast<int>(Foreign)));
    EXPECT_EQ(tabs()->count(), 1);
    // A refused hand-off, for an unknown id or a call of another organisation, adds no tab and
    // reports no count.
    EXPECT_TRUE(Counts.isEmpty());

    // Ensured: appended, unbuilt, the current tab kept; ensured again: nothing added.
    EXPECT_TRUE(Screen.ensure_grant_call(static_cast<int>(Second)));
    EXPECT_TRUE(Screen.ensure_grant_call(static_cast<int>(Second)));
    EXPECT_EQ(GrantCallFormProbe::tab_titles(Screen), (QStringList{"First", "Second"}));
    EXPECT_EQ(tabs()->currentIndex(), 0);
    EXPECT_EQ(form(1), nullptr);
    // Two requests for the same call gave a single signal, with 2 for the tabs "First" and
    // "Second".
    EXPECT_EQ(Counts, (QList<QList<QVariant>>{{2}}));

    // Opened: made current and built; an open call is found again.
    EXPECT_TRUE(Screen.open_grant_call(static_cast<int>(Second)));
    EXPECT_EQ(tabs()->currentIndex(), 1);
    ASSERT_NE(form(1), nullptr);
    EXPECT_TRUE(Screen.open_grant_call(static_cast<int>(First)));
    EXPECT_EQ(tabs()->currentIndex(), 0);

    // A blank tab is found by the id its first save gave it.
    GrantCallFormProbe::add_blank_call(Screen);
    title_input(*form(2))->setText(QStringLiteral("New"));
    ASSERT_TRUE(form(2)->save(GRANT_CALL_STATUS_DRAFT, false));
    tabs()->setCurrentIndex(0);
    // The tab was made without a call, so the search has to ask the form for its present id and
    // not rely on what the tab was created with.
    EXPECT_TRUE(Screen.open_grant_call(static_cast<int>(*form(2)->grant_call_id())));
    EXPECT_EQ(tabs()->currentIndex(), 2);

    // A dragged tab's close button closes that tab, not the one now at its old place.
    CloseTabButton* FirstButton = close_button(0);
    tabs()->tabBar()->moveTab(0, 2);
    ASSERT_EQ(GrantCallFormProbe::tab_titles(Screen), (QStringList{"Second", "New", "First"}));
    FirstButton->click();
    EXPECT_EQ(GrantCallFormProbe::tab_titles(Screen), (QStringList{"Second", "New"}));
}

TEST_F(CallIntakeScreenTest, NewCallButtonFollowsTheLastTab) {
    GrantCallIntakeScreen& Screen = open_screen();
    QPushButton* Button = new_call_button(Screen);
    EXPECT_EQ(Button->text(), "+ New call");
    EXPECT_EQ(Button->accessibleName(), "Add a new grant call");
    QTabBar* Bar = tabs()->tabBar();
    // tabRect is in the tab bar's coordinates while the button is placed in those of the tab
    // widget, hence the mapping. Without tabs there is no last rectangle, so the "no tab" case
    // measures from the bar's left edge.
    const auto last_tab_right = [&] { return Bar->mapTo(tabs(), Bar->tabRect(Bar->count() - 1).topRight()).x(); };
    // Left is a function because the positions are known only after the tabs have been added and
    // the widget resized. The narrow case is one pixel short of the button plus its gap, so the
    // button falls back to x = 0.
    const struct {
        const char* Name;
        int Tabs;
        int Width;
        std::function<int()> Left;
    } Cases[] = {
        {"tabs that fit", 3, 1280, [&] { return last_tab_right() + NEW_CALL_BUTTON_GAP; }},
        {"tabs that overflow", 30, 1280, [&] { return Bar->geometry().right() + 1 + NEW_CALL_BUTTON_GAP; }},
        {"one tab", 1, 1280, [&] { return last_tab_right() + NEW_CALL_BUTTON_GAP; }},
        {"a narrow widget", 1, Button->width() + NEW_CALL_BUTTON_GAP - 1, [] { return 0; }},
        {"no tab", 0, 1280, [&] { return Bar->geometry().left() + NEW_CALL_BUTTON_GAP; }},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // The cases share one screen, so the strip is grown or cut from the case before: 3, 30, 1,
        // 1 and then 0 tabs.
        while (tabs()->count() < Case.Tabs) {
            GrantCallFormProbe::add_tab(Screen, std::nullopt);  // unbuilt: only the labels count here
        }
        while (tabs()->count() > Case.Tabs) {
            tabs()->removeTab(tabs()->count() - 1);
        }
        // The tab widget's own resize places the button through the event filter.
        tabs()->resize(Case.Width, 800);
        GrantCallFormProbe::position_new_call_button(Screen);
        EXPECT_EQ(Button->x(), Case.Left());
        EXPECT_GE(Button->y(), 0);
        // The right edge keeps its gap from the end of the widget. Where the widget is narrower
        // than button and gap, the button's own width is the limit, as it then starts at 0.
        EXPECT_LE(Button->x() + Button->width(), std::max(Button->width(), tabs()->width() - NEW_CALL_BUTTON_GAP));
    }

    // A size hint that grows resizes the button and its room once, then settles.
    Button->setText(QStringLiteral("+ New grant call, wider"));
    GrantCallFormProbe::position_new_call_button(Screen);
    EXPECT_EQ(Button->size(), Button->sizeHint());
    // The corner widget reserves space at the end of the tab bar, so that an overflowing strip
    // does not run under the button: the button's width and a gap on both sides.
    QWidget* Room = tabs()->cornerWidget(Qt::TopRightCorner);
    EXPECT_EQ(Room->sizeHint(), QSize(Button->width() + 2 * NEW_CALL_BUTTON_GAP, Button->height()));
    // Lets the layout work caused by the new size run. Placing the button once more must then
    // change nothing, or resizing and placing could keep triggering each other.
    QApplication::processEvents();
    const QRect Settled = Button->geometry();
    GrantCallFormProbe::position_new_call_button(Screen);
    EXPECT_EQ(Button->geometry(), Settled);
}

TEST_F(CallIntakeScreenTest, RegisteredByItsOwnFunction) {
    register_content_screens(AppContext::for_program());
    // The factory knows the screen by this name only after the registration above. The screen
    // comes without a parent, so the test owns and deletes it.
    const std::unique_ptr<QWidget> Screen = ScreenFactory::create(QStringLiteral("GrantCallIntake"));
    EXPECT_NE(qobject_cast<GrantCallIntakeScreen*>(Screen.get()), nullptr);
}
