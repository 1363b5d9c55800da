// The maker's "Save version" and "History": the label prompt, the stored manual version and
#include "screens/proposal_maker/editor/editor.h"
// its notice, the save before the history opens, and restores reloading the editor with no
// way back by Undo and no autosave of their own.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDateTime>
#include <QLabel>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

#include "screens/proposal_maker/lifecycle/autosave.h"
#include "screens/proposal_maker/open_proposal.h"
#include "screens/proposal_maker/proposal_text_edits.h"
#include "screens/proposal_maker/versions/version_history_dialog.h"
#include "tests/screens/proposal_maker/versions/version_dialog_script.h"
#include "tests/support/maker_widgets.h"
#include "tests/support/proposal_maker_probe.h"
#include "tests/support/proposal_maker_records.h"
#include "tests/support/proposal_maker_screen_test.h"
#include "tests/support/proposal_text.h"

namespace {

// Fixture for the two ribbon commands. stored_versions() and stored_html() look up _proposal_id,
// so a test must first fill it, through open_maker() or by storing a proposal itself.
class VersionCommandsTest : public ProposalMakerScreenTest {
protected:
    // The maker with a stored proposal open.
    ProposalMakerScreen* open_maker() {
        Proposal Record = proposal_titled(QStringLiteral("Clean Water"));
        Record.ContentHtml = QStringLiteral("<h1>Summary</h1><p>First draft.</p>");
        _proposal_id = store_proposal(Record);
        ProposalMakerScreen* Maker = make_screen();
        // EXPECT and not ASSERT, because a fatal gtest assertion can't be used in a function that
        // returns a value. A failed open is recorded and the test goes on with the returned maker.
        EXPECT_TRUE(Maker->open_saved_proposal(static_cast<int>(_proposal_id)));
        return Maker;
    }

    // Inserts through a cursor of its own on the document, so the text lands at the very end
    // wherever the view's cursor stands. No key events are sent.
    void type(ProposalMakerScreen* Maker, const QString& Text) {
        QTextCursor Cursor(maker_editor(Maker)->document());
        Cursor.movePosition(QTextCursor::End);
        Cursor.insertText(Text);
    }

    QList<ProposalVersion> stored_versions() const { return ProposalRepository().list_versions(_proposal_id); }
    // Reads the store and not the maker's memory, so unsaved typing doesn't show here. The result
    // is dereferenced unchecked: the proposal must exist.
    QString stored_html() const { return ProposalRepository().get_by_id(_proposal_id)->ContentHtml; }

    qint64 _proposal_id = 0;
};

}  // namespace

TEST_F(VersionCommandsTest, WithoutAnOpenProposalBothCommandsOnlySaySo) {
    ProposalMakerScreen* Maker = make_screen();
    for (const char* Command : {"RibbonSaveVersion", "RibbonHistory"}) {
        // A new script for each command, so Seen holds the messages of that one click.
        VersionDialogScript Script;
        maker_widget(Maker, Command)->click();
        EXPECT_EQ(Script.Seen, QStringList{QStringLiteral("No Proposal Open: Open or start a proposal first.")})
            << Command;
    }
    EXPECT_TRUE(maker_toast_texts(Maker).isEmpty());
}

TEST_F(VersionCommandsTest, SaveVersionStoresAManualUnpinnedVersionUnderTheTrimmedLabel) {
    ProposalMakerScreen* Maker = open_maker();
    // Typed without a value is a cancelled prompt, unlike an accepted empty one: a blank label
    // falls back to "Manual save". Trimming touches the ends only, so the two spaces inside "Draft
    // for  the board" stay.
    const struct {
        std::optional<QString> Typed;
        std::optional<QString> Label;  // none: nothing stored
    } Cases[] = {
        {std::nullopt, std::nullopt},
        {QString(), QStringLiteral("Manual save")},
        {QStringLiteral(" \t "), QStringLiteral("Manual save")},
        {QStringLiteral("  Draft for  the board "), QStringLiteral("Draft for  the board")},
    };
    int Stored = 0;
    for (const auto& Case : Cases) {
        // Every pass changes the draft first. For the cancelled prompt this gives the unchanged
        // stored HTML a meaning: the typed text was not saved on the way.
        type(Maker, QStringLiteral(" more"));
        const QString HtmlBefore = stored_html();
        VersionDialogScript Script;
        Script.Inputs = {Case.Typed};
        maker_widget(Maker, "RibbonSaveVersion")->click();
        EXPECT_EQ(Script.Seen,
                  QStringList{QStringLiteral("Save Version: Short label (e.g. \"Draft for board review\"): []")});
        // The version is written on a worker; its notice waits for the write.
        QTRY_VERIFY_WITH_TIMEOUT(!ProposalMakerProbe::saving(Maker).has_pending_write(), 10000);
        const QList<ProposalVersion> Versions = stored_versions();
        // This case has to stay first in the table: it expects no notice at all, and a save in an
        // earlier pass would have left one.
        if (!Case.Label) {
            EXPECT_EQ(Versions.size(), Stored);
            EXPECT_EQ(stored_html(), HtmlBefore);
            EXPECT_TRUE(maker_toast_texts(Maker).isEmpty());
            continue;
        }
        // The versions pile up over the passes in one proposal, so the count goes 1, 2, 3. ASSERT
        // stops here on a mismatch, before first() is called on a list that may be empty. The list
        // is newest first.
        ASSERT_EQ(Versions.size(), ++Stored);
        EXPECT_EQ(Versions.first().Label, *Case.Label);
        EXPECT_EQ(Versions.first().Trigger, VERSION_TRIGGER_MANUAL);
        EXPECT_EQ(Versions.first().CreatedBy, QStringLiteral("You"));
        EXPECT_TRUE(Versions.first().IsManual);
        EXPECT_FALSE(Versions.first().IsPinned);
        // Saving a version also saves the draft: the stored proposal and the version must hold the
        // same text, the new words included.
        EXPECT_EQ(Versions.first().ContentHtml, stored_html());
        EXPECT_TRUE(Versions.first().ContentHtml.contains(QStringLiteral("more")));
        EXPECT_EQ(maker_toast_texts(Maker).last(), QStringLiteral("Version saved \u2014 it won't be auto-pruned."));
    }
}

// "Save version" of a long proposal takes its text a slice at a time between the writer's
// keys: no turn writes the page whole, and keys typed meanwhile are in the version.
TEST_F(VersionCommandsTest, SaveVersionOfALongProposalTakesItsTextInSlicesAndKeepsTheKeysTypedMeanwhile) {
    Proposal Megabyte = proposal_fixture::megabyte_proposal(QStringLiteral(TALLOWMERE_TEST_DATA_DIR));
    Megabyte.Id.reset();
    _proposal_id = store_proposal(Megabyte);
    ProposalMakerScreen* Maker = make_screen();
    ASSERT_TRUE(Maker->open_saved_proposal(static_cast<int>(_proposal_id)));
    // Opening a proposal this long goes on after open_saved_proposal() has returned, so the test
    // waits before it types or saves.
    ASSERT_TRUE(ProposalMakerProbe::wait_until_opened(Maker));
    Autosave& Saving = ProposalMakerProbe::saving(Maker);
    // Stopped so that a forced autosave can't step in while the version's text is being taken.
    Saving.forced_autosave_timer()->stop();
    QTextEdit* Editor = maker_text_view(Maker);
    // A baseline, since the counter may already stand above zero. It is compared again before the
    // toHtml() calls further down, which write the whole page themselves.
    const int Whole = whole_text_html_writes();
    VersionDialogScript Script;
    Script.Inputs = {QStringLiteral("Board review")};
    maker_widget(Maker, "RibbonSaveVersion")->click();
    EXPECT_TRUE(Saving.has_pending_write()) << "the version's text was written in one turn";
    Editor->moveCursor(QTextCursor::End);
    // Real key events this time, sent while the write is still pending, so they compete with the
    // slices as a writer's keys would.
    QTest::keyClicks(Editor, QStringLiteral(" Twelve handpumps were repaired."));
    // Typing starts the autosave timer. With it stopped, the new sentence can reach the store only
    // through the version being saved.
    Saving.autosave_timer()->stop();
    QTRY_VERIFY_WITH_TIMEOUT(!Saving.has_pending_write() && !maker_toast_texts(Maker).isEmpty(), 30000);
    EXPECT_EQ(whole_text_html_writes(), Whole);
    const QList<ProposalVersion> Versions = stored_versions();
    ASSERT_EQ(Versions.size(), 1);
    EXPECT_EQ(Versions.first().Label, QStringLiteral("Board review"));
    EXPECT_TRUE(Versions.first().IsManual);
    // Compared inside EXPECT_TRUE so that a mismatch doesn't print two pages of a megabyte each.
    EXPECT_TRUE(Versions.first().ContentHtml == Editor->toHtml());
    EXPECT_TRUE(stored_html() == Editor->toHtml());
    EXPECT_EQ(maker_toast_texts(Maker).last(), QStringLiteral("Version saved \u2014 it won't be auto-pruned."));
}

TEST_F(VersionCommandsTest, HistorySavesTheDraftBeforeItOpens) {
    ProposalMakerScreen* Maker = open_maker();
    const QLabel* Saved = maker_widget<QLabel>(Maker, "ProposalAutosaveLabel");
    // A save a minute ago, then more typing: the save on the way into History is the newest.
    type(Maker, QStringLiteral(" Saved words."));
    ProposalMakerProbe::saving(Maker).save_now();
    // 65 seconds back reads as "1 min ago". The label is refreshed by hand after the time is
    // moved, and the assertion proves that it shows an old save before History is clicked.
    ProposalMakerProbe::open(Maker).set_last_saved_at(QDateTime::currentDateTime().addSecs(-65));
    ProposalMakerProbe::refresh_autosave_label(Maker);
    ASSERT_EQ(Saved->text(), QStringLiteral("Saved \u00B7 1 min ago \u00B7 offline"));
    type(Maker, QStringLiteral(" Unsaved words."));
    VersionDialogScript Script;
    QString StoredWhileOpen;
    QString LabelWhileOpen;
    // Runs while the history is open. Reading the store and the label here, and not after the
    // click returns, shows that the save came before the dialog.
    Script.OnDialog = [&](QDialog&) {
        StoredWhileOpen = stored_html();
        LabelWhileOpen = Saved->text();
    };
    maker_widget(Maker, "RibbonHistory")->click();
    EXPECT_EQ(Script.Seen, QStringList{QStringLiteral("\U0001F552 Version History & Compare")});
    EXPECT_TRUE(StoredWhileOpen.contains(QStringLiteral("Unsaved words.")));
    EXPECT_EQ(LabelWhileOpen, QStringLiteral("Saved \u00B7 just now \u00B7 offline"));
    // The save on the way in updates the draft and adds no version.
    EXPECT_TRUE(stored_versions().isEmpty());
}

TEST_F(VersionCommandsTest, EachRestoreReloadsTheEditorWithNoUndoAndNoAutosave) {
    ProposalMakerScreen* Maker = open_maker();
    QTextEdit* Editor = maker_text_view(Maker);
    Autosave& Saving = ProposalMakerProbe::saving(Maker);
    // The texts build up: version 1 ends in "Version one.", version 2 holds both sentences, and
    // the draft has "Latest." as well. The checks below can thus tell the three apart by what is
    // absent.
    for (const QString& Text : {QStringLiteral(" Version one."), QStringLiteral(" Version two.")}) {
        type(Maker, Text);
        Saving.create_version(Text.trimmed(), VERSION_TRIGGER_MANUAL, true);
    }
    type(Maker, QStringLiteral(" Latest."));
    Saving.save_now();
    // Stopped before the restores, so a timer found running afterwards was started by one of them.
    Saving.autosave_timer()->stop();

    VersionDialogScript Script;
    QStringList EditorTexts;
    Script.OnDialog = [&](QDialog& Shown) {
        auto& History = dynamic_cast<VersionHistoryDialog&>(Shown);
        for (const int Number : {1, 2}) {
            tick_versions(History, {Number});
            // The script has no answers set, and the restore question is then accepted. The editor
            // is read straight after the click, so the reload must be complete when the click
            // returns.
            History.restore_button()->click();
            EditorTexts.append(Editor->toPlainText());
        }
    };
    maker_widget(Maker, "RibbonHistory")->click();

    ASSERT_EQ(EditorTexts.size(), 2);
    EXPECT_TRUE(EditorTexts[0].contains(QStringLiteral("Version one.")));
    EXPECT_FALSE(EditorTexts[0].contains(QStringLiteral("Version two.")));
    EXPECT_TRUE(EditorTexts[1].contains(QStringLiteral("Version two.")));
    EXPECT_FALSE(EditorTexts[1].contains(QStringLiteral("Latest.")));
    // Two versions made above, plus two for each restore, the safety snapshot and the restored
    // copy: 2 + 2 * 2 = 6.
    EXPECT_EQ(stored_versions().size(), 6);

    const OpenProposal& Open = ProposalMakerProbe::open(Maker);
    EXPECT_FALSE(Open.is_loading());
    EXPECT_FALSE(Open.has_unsaved_changes());
    EXPECT_FALSE(Saving.autosave_timer()->isActive());
    EXPECT_FALSE(Editor->document()->isUndoAvailable());
    EXPECT_EQ(Open.record()->ContentHtml, stored_html());

    // Typing after the restore is the writer's: saved as usual, and undone back to the
    // restored text but never past it.
    type(Maker, QStringLiteral(" After."));
    EXPECT_TRUE(Saving.autosave_timer()->isActive());
    // Undoes as far as the document allows. Ending at the second restored text shows that the
    // reload itself left no undo step.
    while (Editor->document()->isUndoAvailable()) {
        Editor->undo();
    }
    EXPECT_EQ(Editor->toPlainText(), EditorTexts[1]);
}
