// The profile screen's cards as a person uses them: Mission and Vision & Values written
// on the card, and every other card's Edit opening its dialog.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMetaObject>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <functional>

#include "screens/ngo_profile/record_dialogs.h"
#include "tests/screens/ngo_profile/profile_screen_test.h"
#include "tests/support/ngo_profile_screen_probe.h"
#include "tests/support/profile_fixture.h"
#include "tests/support/record_dialogs_probe.h"
#include "utils/sqlite_db.h"

namespace {

// Adds nothing to the base fixture; the separate type gives the tests of cards edited in place
// their own suite name.
class InPlaceCards : public ProfileScreenTest {};

TEST_F(InPlaceCards, PolishThenCancelKeepsTheStoredMissionAndSaveStoresTheTrimmedText) {
    NGOProfile Profile;
    Profile.Mission = QStringLiteral("Old mission.");
    open_screen(Profile);

    click(MISSION, EDIT);
    ASSERT_NE(editor(MISSION), nullptr);
    EXPECT_EQ(editor(MISSION)->toPlainText(), QStringLiteral("Old mission."));
    // Keys go straight into the new editor, after the stored text.
    EXPECT_EQ(editor(MISSION)->window()->focusWidget(), editor(MISSION));
    // A caret position counts the characters before it, so 12 for "Old mission." means just after
    // the full stop.
    EXPECT_EQ(editor(MISSION)->textCursor().position(), QStringLiteral("Old mission.").size());
    type_into(MISSION, QStringLiteral("we teach girls   to read"));
    click(MISSION, POLISH);
    // Polish raised the first letter and shrank the run of three spaces to one. The old text is
    // absent because type_into replaces what the editor held.
    EXPECT_EQ(editor(MISSION)->toPlainText(), QStringLiteral("We teach girls to read"));
    // Polish works on the editor alone; nothing reaches the store until a save.
    EXPECT_EQ(stored().Mission, QStringLiteral("Old mission."));

    click(MISSION, CANCEL);
    EXPECT_EQ(editor(MISSION), nullptr);
    EXPECT_EQ(body_texts(card(MISSION)), QStringList{QStringLiteral("Old mission.")});
    EXPECT_EQ(stored().Mission, QStringLiteral("Old mission."));

    // Cancel dropped the typed text: the next Edit starts from the stored one.
    click(MISSION, EDIT);
    EXPECT_EQ(editor(MISSION)->toPlainText(), QStringLiteral("Old mission."));
}

TEST_F(InPlaceCards, SaveStoresTheTextTrimmedAtBothEnds) {
    // Stored is what the repository returns and Shown is what the card's body displays. They part
    // ways for blank input: " \n\t \n" trims to nothing, so the store holds an empty text while
    // the card reads "Not set."
    struct Case {
        QString Typed;
        QString Stored;
        QString Shown;
    };
    const QList<Case> Cases = {
        {QStringLiteral("  \n  First paragraph.\n\nSecond paragraph.  \n "),
         QStringLiteral("First paragraph.\n\nSecond paragraph."),
         QStringLiteral("First paragraph.\n\nSecond paragraph.")},
        {QStringLiteral(" \n\t \n"), QString(), QStringLiteral("Not set.")},
    };
    // Mission and Vision run through the same cases, so a change to one card's trimming or display
    // that misses the other fails here.
    for (const QString& Title : {MISSION, VISION}) {
        for (const Case& Each : Cases) {
            SCOPED_TRACE(Title.toStdString() + " / " + Each.Typed.toStdString());
            open_screen();
            click(Title, EDIT);
            type_into(Title, Each.Typed);
            click(Title, SAVE);
            const NGOProfile Saved = stored();
            // QString compares null and empty as equal, so the blank case accepts either form from
            // the store.
            EXPECT_EQ(Title == MISSION ? Saved.Mission : Saved.VisionValues, Each.Stored);
            EXPECT_EQ(editor(Title), nullptr);
            EXPECT_EQ(body_texts(card(Title)), QStringList{Each.Shown});
            // The footer and the filled mark follow the trimmed text, not the typed one:
            // whitespace alone leaves the card unfilled and without a footer.
            EXPECT_EQ(footer_shown(card(Title)), !Each.Stored.isEmpty());
            EXPECT_EQ(card(Title)->is_filled(), !Each.Stored.isEmpty());
        }
    }
}

// The cards are built anew on Edit, Save and Cancel: the focus goes straight to the new
// editor or Edit button, never from card to card as the old ones go (each stop a screen
// reader would speak).
TEST_F(InPlaceCards, EditAndSaveTakeTheFocusStraightToTheEditorAndBack) {
    NGOProfile Profile;
    Profile.Mission = QStringLiteral("Old mission.");
    open_screen(Profile);
    QApplication::setActiveWindow(_screen.get());
    // Qt reports focus changes for the active window, so without this wait the list of stops could
    // stay empty.
    ASSERT_TRUE(QTest::qWaitForWindowActive(_screen.get()));
    QStringList Stops;
    // The lambda writes to the local Stops by reference and has no receiver object to end the
    // connection, so it must be disconnected before Stops goes out of scope.
    const QMetaObject::Connection Watch =
        QObject::connect(qApp, &QApplication::focusChanged, [&Stops](QWidget*, QWidget* Now) {
            // A null widget means that focus left without landing anywhere, which is not a stop to
            // announce.
            if (Now != nullptr) {
                // A widget without an accessible name is recorded by its class, so an unexpected
                // stop still appears in the list and names the culprit.
                Stops << (Now->accessibleName().isEmpty() ? QString::fromLatin1(Now->metaObject()->className())
                                                          : Now->accessibleName());
            }
        });
    // Each button has the focus when it is pressed, as after a click or a Tab to it.
    const auto press = [&](const QString& Text) {
        QPushButton* Button = button(card(MISSION), Text);
        ASSERT_NE(Button, nullptr);
        Button->setFocus(Qt::TabFocusReason);
        // Cleared after the button takes the focus, so that move is not counted and the list holds
        // just what the press itself causes.
        Stops.clear();
        click(MISSION, Text);
    };
    press(EDIT);
    EXPECT_EQ(Stops, QStringList{MISSION});
    type_into(MISSION, QStringLiteral("New mission."));
    press(SAVE);
    // Save removed the editor and its buttons, so the single stop must be the Edit button of the
    // rebuilt card.
    EXPECT_EQ(Stops, QStringList{QStringLiteral("Edit Mission")});
    press(EDIT);
    press(CANCEL);
    // The press of Cancel cleared the stop made by the Edit before it, which leaves one entry here
    // as well.
    EXPECT_EQ(Stops, QStringList{QStringLiteral("Edit Mission")});
    QObject::disconnect(Watch);
    // The second round was cancelled, so the text from the first round's Save is still the stored
    // one.
    EXPECT_EQ(stored().Mission, QStringLiteral("New mission."));
}

TEST_F(InPlaceCards, TheEditorsKeysLeaveSaveAndCancelWithoutTheMouse) {
    NGOProfile Profile;
    Profile.Mission = QStringLiteral("Old mission.");
    open_screen(Profile);
    QApplication::setActiveWindow(_screen.get());

    // Tab leaves the text as it is and goes on to Save, then Cancel; Shift+Tab comes back.
    click(MISSION, EDIT);
    // The pointer is kept through the Tab steps, which do not rebuild the card. After Escape the
    // editor is gone, so the later steps look it up again.
    QTextEdit* Editor = editor(MISSION);
    ASSERT_NE(Editor, nullptr);
    EXPECT_EQ(Editor->accessibleName(), MISSION);
    Editor->setFocus();
    // A QTextEdit inserts a tab character by default, so the unchanged text shows that this editor
    // passes the key on as a focus move.
    QTest::keyClick(Editor, Qt::Key_Tab);
    EXPECT_EQ(Editor->toPlainText(), QStringLiteral("Old mission."));
    EXPECT_EQ(QApplication::focusWidget(), button(card(MISSION), SAVE));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), button(card(MISSION), CANCEL));
    // Two steps back are needed: from Cancel to Save, then from Save to the editor.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), Editor);

    // Escape cancels what was typed; Ctrl+Enter saves.
    QTest::keyClicks(Editor, QStringLiteral(" More."));
    QTest::keyClick(Editor, Qt::Key_Escape);
    EXPECT_EQ(editor(MISSION), nullptr);
    EXPECT_EQ(stored().Mission, QStringLiteral("Old mission."));

    click(MISSION, EDIT);
    QTest::keyClicks(editor(MISSION), QStringLiteral(" More."));
    // Return alone would start a new paragraph in a text edit, so saving needs the modifier. The
    // typed " More." follows the stored text because Edit puts the caret at its end.
    QTest::keyClick(editor(MISSION), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(editor(MISSION), nullptr);
    EXPECT_EQ(stored().Mission, QStringLiteral("Old mission. More."));
}

TEST_F(InPlaceCards, TheMissionFooterCountsProposalsWhileReadingAndEditing) {
    NGOProfile Profile;
    Profile.Mission = QStringLiteral("We teach.");
    open_screen(Profile);
    EXPECT_EQ(card(MISSION)->footer_label->text(), QStringLiteral("\u2728 auto-used in 0 proposals"));
    click(MISSION, EDIT);
    type_into(MISSION, QStringLiteral("Something else entirely"));
    // Unsaved text must neither hide the footer nor alter its count, which is the same before and
    // during the edit.
    EXPECT_TRUE(footer_shown(card(MISSION)));
    EXPECT_EQ(card(MISSION)->footer_label->text(), QStringLiteral("\u2728 auto-used in 0 proposals"));
}

TEST_F(InPlaceCards, TypedTextSurvivesTheOtherCardsEditAndCancel) {
    NGOProfile Profile;
    Profile.Mission = QStringLiteral("Stored mission.");
    open_screen(Profile);
    click(MISSION, EDIT);
    type_into(MISSION, QStringLiteral("Typed mission"));

    // Opening the second editor rebuilds the cards, so the typed text has to be carried into a new
    // Mission editor. That is why the editor is looked up afresh after each click.
    click(VISION, EDIT);
    ASSERT_NE(editor(MISSION), nullptr);
    EXPECT_EQ(editor(MISSION)->toPlainText(), QStringLiteral("Typed mission"));
    // The caret is moved explicitly, so the result does not depend on where the rebuilt editor
    // left it.
    editor(MISSION)->moveCursor(QTextCursor::End);
    QTest::keyClicks(editor(MISSION), QStringLiteral(", still typing"));

    // Cancelling Vision may drop Vision's text only; Mission keeps both the first words and those
    // typed after the earlier rebuild.
    click(VISION, CANCEL);
    ASSERT_NE(editor(MISSION), nullptr);
    EXPECT_EQ(editor(MISSION)->toPlainText(), QStringLiteral("Typed mission, still typing"));
    EXPECT_EQ(stored().Mission, QStringLiteral("Stored mission."));
}

TEST_F(InPlaceCards, TypedTextIsSavedWithAnySaveOfTheProfile) {
    // SaveSomethingElse triggers a save without touching Mission's own Save button. StoredVision
    // is what the vision must be afterwards, empty when the save came from the dialog.
    struct Case {
        const char* Name;
        std::function<void()> SaveSomethingElse;
        QString StoredVision;
    };
    const QList<Case> Cases = {
        {"the other card's Save",
         [this] {
             click(VISION, EDIT);
             type_into(VISION, QStringLiteral("A new vision."));
             click(VISION, SAVE);
         },
         QStringLiteral("A new vision.")},
        {"an accepted dialog",
         [this] {
             // Runs in place of the person while the dialog is open. The cast result is used
             // unchecked, so this answer fits only the Recognition card's Edit.
             _answer_dialog = [](QDialog& Dialog) {
                 RecordDialogsProbe::darpan_id_input(*qobject_cast<RecognitionDialog*>(&Dialog))
                     ->setText(QStringLiteral("MH/2020/1"));
                 return int(QDialog::Accepted);
             };
             click(QStringLiteral("\U0001F3C5 Recognition & Partnerships"), EDIT);
         },
         QString()},
    };
    for (const Case& Each : Cases) {
        SCOPED_TRACE(Each.Name);
        open_screen();
        click(MISSION, EDIT);
        // The padding checks that text saved along with something else is trimmed as its own Save
        // would do: "  Typed mission.\n" is stored as "Typed mission."
        type_into(MISSION, QStringLiteral("  Typed mission.\n"));
        Each.SaveSomethingElse();

        const NGOProfile Saved = stored();
        EXPECT_EQ(Saved.Mission, QStringLiteral("Typed mission."));
        EXPECT_EQ(Saved.VisionValues, Each.StoredVision);
        // The save ends the editing of Mission too, though its Save was never pressed.
        EXPECT_EQ(editor(MISSION), nullptr);
        EXPECT_EQ(body_texts(card(MISSION)), QStringList{QStringLiteral("Typed mission.")});
        // The held text went with the save: a new Edit starts from the stored text.
        click(MISSION, EDIT);
        EXPECT_EQ(editor(MISSION)->toPlainText(), QStringLiteral("Typed mission."));
    }
    // Checks the last case's dialog value, so a save that kept the typed mission but lost the
    // dialog's own input would fail.
    EXPECT_EQ(stored().DarpanId, QStringLiteral("MH/2020/1"));
}

TEST_F(InPlaceCards, AFoldedCardOpensWhileEditingAndFoldsAgainAfter) {
    open_screen();
    QTest::mouseClick(card(MISSION)->collapse_button, Qt::LeftButton);
    ASSERT_TRUE(card(MISSION)->is_collapsed());

    click(MISSION, EDIT);
    // An editor inside a folded card would be out of sight, so Edit unfolds it. The fold is
    // remembered and comes back after Cancel and after Save alike.
    EXPECT_FALSE(card(MISSION)->is_collapsed());
    ASSERT_NE(editor(MISSION), nullptr);
    click(MISSION, CANCEL);
    EXPECT_TRUE(card(MISSION)->is_collapsed());

    click(MISSION, EDIT);
    type_into(MISSION, QStringLiteral("Folded after saving."));
    click(MISSION, SAVE);
    EXPECT_TRUE(card(MISSION)->is_collapsed());
    EXPECT_EQ(stored().Mission, QStringLiteral("Folded after saving."));
}

TEST_F(InPlaceCards, ASaveTheStoreRefusesKeepsTheEditorOpenWithItsText) {
    const QString Folder = QDir(home()).filePath(QStringLiteral("store"));
    const QString DbPath = QDir(Folder).filePath(QStringLiteral("profiles.db"));
    // The screen is built here on a repository with a known path, since the test has to move that
    // database's folder away and back.
    _screen = std::make_unique<NGOProfileScreen>(NGOProfileRepository(DbPath));
    _screen->resize(1280, 800);
    _screen->show();
    click(MISSION, EDIT);
    type_into(MISSION, QStringLiteral("Typed mission."));
    // The database's folder moves away and a plain file takes its place: no connection
    // opens any more.
    const QString Away = Folder + QStringLiteral(".away");
    // Fatal, because with the folder still in place the save would succeed and the rest would
    // prove nothing.
    ASSERT_TRUE(QDir().rename(Folder, Away));
    write_test_file(Folder, QByteArray("not a folder"));

    // Called directly so that the exception reaches the check; thrown from a button click it would
    // have to cross Qt's event delivery, which does not support that.
    EXPECT_THROW(NGOProfileScreenProbe::persist_and_refresh(*_screen), SqliteError);
    // The screen's own profile already holds the typed text although the write failed, so
    // comparing the text with that profile cannot tell whether it was saved.
    EXPECT_EQ(NGOProfileScreenProbe::profile(*_screen).Mission, QStringLiteral("Typed mission."));
    ASSERT_NE(editor(MISSION), nullptr);
    EXPECT_EQ(editor(MISSION)->toPlainText(), QStringLiteral("Typed mission."));

    // Still editing, with the typed text, through the next rebuild; saved once the store is back.
    ASSERT_TRUE(QFile::remove(Folder));
    // The plain file had to be removed first, as it occupied the name that the folder returns to.
    ASSERT_TRUE(QDir().rename(Away, Folder));
    // Edit on the other card forces the rebuild that Mission's unsaved text has to survive.
    click(VISION, EDIT);
    ASSERT_NE(editor(MISSION), nullptr);
    EXPECT_EQ(editor(MISSION)->toPlainText(), QStringLiteral("Typed mission."));
    click(MISSION, SAVE);
    // A new repository object reads the database again, so the check does not rest on what the
    // screen holds in memory.
    EXPECT_EQ(NGOProfileRepository(DbPath).get_by_organization()->Mission, QStringLiteral("Typed mission."));
}

class DialogCards : public ProfileScreenTest {};

TEST_F(DialogCards, EachEditOpensItsOwnDialogAndCancelSavesNothing) {
    // Pairs a card's title with the class name of the dialog its Edit must open. A new card with a
    // dialog needs a row here to be covered.
    const QList<std::pair<QString, QString>> Cases = {
        {QStringLiteral("Focus & SDGs"), QStringLiteral("FocusSdgsDialog")},
        {QStringLiteral("Legal & Compliance"), QStringLiteral("LegalComplianceDialog")},
        {QStringLiteral("Geography"), QStringLiteral("GeographyDialog")},
        {QStringLiteral("Team & Board"), QStringLiteral("TeamDialog")},
        {QStringLiteral("Financials"), QStringLiteral("FinancialsDialog")},
        {QStringLiteral("Impact & Success Stories"), QStringLiteral("ImpactStoriesDialog")},
        {QStringLiteral("\U0001F4D5 Proposal Cover Page"), QStringLiteral("CoverPageDialog")},
        {QStringLiteral("\U0001F4DC History & Approach"), QStringLiteral("HistoryApproachDialog")},
        {QStringLiteral("\U0001F3C5 Recognition & Partnerships"), QStringLiteral("RecognitionDialog")},
        {QStringLiteral("\U0001F916 AI Writing Preferences"), QStringLiteral("AIPreferencesDialog")},
        {QStringLiteral("\U0001F5BC Gallery"), QStringLiteral("GalleryDialog")},
        {QStringLiteral("Contact & Identity"), QStringLiteral("ContactIdentityDialog")},
    };
    const NGOProfile Profile = complete_ngo_profile();
    open_screen(Profile);
    // Read back from the store and not taken from Profile, so later comparisons are between two
    // values that made the same trip through the database.
    const NGOProfile Before = stored();
    QString Opened;
    _answer_dialog = [&Opened](QDialog& Dialog) {
        // The meta-object gives the name of the actual dialog class even though the reference is
        // to QDialog.
        Opened = QString::fromLatin1(Dialog.metaObject()->className());
        // A person edits something, then cancels.
        if (auto* Input = Dialog.findChild<QLineEdit*>()) {
            // Without a change, Cancel would have nothing to throw away. A dialog that has no line
            // edit is simply rejected as it stands.
            Input->setText(QStringLiteral("changed"));
        }
        return int(QDialog::Rejected);
    };
    for (const auto& [Title, DialogClass] : Cases) {
        SCOPED_TRACE(Title.toStdString());
        const QList<ProfileCard*> CardsBefore = NGOProfileScreenProbe::profile_cards(*_screen);
        // If an Edit opens nothing, the failure then shows an empty name instead of the previous
        // dialog's.
        Opened.clear();
        click(Title, EDIT);
        EXPECT_EQ(Opened, DialogClass);
        EXPECT_EQ(stored(), Before);
        EXPECT_EQ(NGOProfileScreenProbe::profile(*_screen), Before);
        // The lists hold pointers, so equality means the very same card objects are still there: a
        // cancelled dialog must not trigger a rebuild.
        EXPECT_EQ(NGOProfileScreenProbe::profile_cards(*_screen), CardsBefore);
    }
}

TEST_F(DialogCards, AnAcceptedDialogSavesItsValuesAndRebuildsTheCards) {
    NGOProfile Indian;
    Indian.Country = QStringLiteral("India");  // the Darpan ID is India's registry
    open_screen(Indian);
    // The click below runs this while the dialog is open, so its values are in place before the
    // screen sees Accepted and saves them.
    _answer_dialog = [](QDialog& Dialog) {
        auto* Recognition = qobject_cast<RecognitionDialog*>(&Dialog);
        // The surrounding spaces are there to be trimmed: the store must return "MH/2017/0123456".
        RecordDialogsProbe::darpan_id_input(*Recognition)->setText(QStringLiteral("  MH/2017/0123456 "));
        RecordDialogsProbe::awards_chip_field(*Recognition)->add_chip(QStringLiteral("State award"));
        return int(QDialog::Accepted);
    };
    const QString Title = QStringLiteral("\U0001F3C5 Recognition & Partnerships");
    click(Title, EDIT);
    EXPECT_EQ(stored().DarpanId, QStringLiteral("MH/2017/0123456"));
    EXPECT_EQ(stored().Awards, QStringList{QStringLiteral("State award")});
    // The rebuilt card sums up the saved values, with the singular for one award and the plural
    // for no partnerships.
    EXPECT_EQ(body_texts(card(Title)),
              QStringList{QStringLiteral("Darpan ID \u2714 \u00B7 1 award \u00B7 0 partnerships")});
}

}  // namespace
