// The version history on a store in a temporary home: the rows, the selection messages,
// compare, open, restore, rename, pin and delete, each through the store.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>

#include "platform/locale/locale_service.h"
#include "screens/proposal_maker/versions/compare_dialog.h"
#include "screens/proposal_maker/versions/version_history_dialog.h"
#include "storage/repositories/proposal_repository.h"
#include "tests/screens/proposal_maker/versions/version_dialog_script.h"
#include "tests/support/proposal_maker_records.h"
#include "tests/support/start_size.h"
#include "tests/support/temp_home.h"
#include "utils/sqlite_db.h"

namespace {

// Each test gets a store with one saved proposal and no versions. The tests add versions through
// _store, act through the dialog's buttons, and check the result in the rows or in the store
// again.
class VersionHistoryTest : public TempHomeTest {
protected:
    void SetUp() override {
        // Must come first: the repository made on the next line has to find the temporary home
        // already in place.
        TempHomeTest::SetUp();
        _store = std::make_unique<ProposalRepository>();
        _proposal = proposal_titled(QStringLiteral("Clean Water"));
        // The id from the store is kept in _proposal, because the snapshots are copies of it and
        // the tests dereference _proposal.Id to list its versions.
        _proposal.Id = store_proposal(_proposal);
    }

    // Versions 1 to Count, each with its own text ("<p>Text N</p>"), manual and labelled
    // "Label N" unless Automatic holds its number.
    void add_versions(int Count, const QList<int>& Automatic = {}) {
        // Counts from 1 so that Number equals the version number the store gives. This holds for
        // one call on a proposal that has no versions yet. add_versions(3, {2}) gives "Label 1",
        // an unlabelled automatic version 2 and "Label 3".
        for (int Number = 1; Number <= Count; ++Number) {
            Proposal Snapshot = _proposal;
            Snapshot.ContentHtml = QStringLiteral("<p>Text %1</p>").arg(Number);
            const bool IsManual = !Automatic.contains(Number);
            _store->create_version(Snapshot, IsManual ? QStringLiteral("Label %1").arg(Number) : QString(),
                                   IsManual ? VERSION_TRIGGER_MANUAL : VERSION_TRIGGER_AUTO_POLISH,
                                   QStringLiteral("You"), IsManual);
        }
    }

    // The dialog works on the fixture's own _store, so what it changes can be checked there. Held
    // in a local of the test body, it is destroyed before _store is.
    std::unique_ptr<VersionHistoryDialog> make_dialog() {
        return std::make_unique<VersionHistoryDialog>(*_store, _proposal, QStringLiteral("You"));
    }

    std::unique_ptr<ProposalRepository> _store;
    Proposal _proposal;
};

}  // namespace

TEST_F(VersionHistoryTest, RowsShowNumberPinCaptionAndWhoWhenAndHowLong) {
    Proposal Snapshot = _proposal;
    Snapshot.ContentHtml = QStringLiteral("<p>word</p>");
    // The two last arguments make this version manual and pinned, hence the pin sign in the v1
    // row.
    const ProposalVersion First = _store->create_version(Snapshot, QStringLiteral("Manual save"),
                                                         VERSION_TRIGGER_MANUAL, QStringLiteral("You"), true, true);
    // With no label the row falls back to the trigger's text, and with no author it says
    // "unknown". The third version has neither label nor trigger, so its caption stays empty after
    // the dot.
    const ProposalVersion Second = _store->create_version(Snapshot, QString(), VERSION_TRIGGER_AUTO_POLISH, QString());
    const ProposalVersion Third = _store->create_version(Snapshot, QString(), QString(), QStringLiteral("Asha"));

    const auto Dialog = make_dialog();
    EXPECT_EQ(Dialog->windowTitle(), QStringLiteral("\U0001F552 Version History & Compare"));
    EXPECT_EQ(history_titles(*Dialog),
              (QStringList{QStringLiteral("v3 \u00B7 "), QStringLiteral("v2 \u00B7 auto-before-polish"),
                           QStringLiteral("v1 \u00B7 \U0001F4CC Manual save")}));
    QStringList Details;
    // The detail labels come in the order of the rows, newest first, which is why the expected
    // list starts with Third.
    for (const QLabel* Label : Dialog->findChildren<QLabel*>(QStringLiteral("VersionMeta"))) {
        Details.append(Label->text());
    }
    // The time in the region's date format, never the stored ISO text.
    const auto shown = [](const QString& CreatedAt) {
        const QDateTime When = QDateTime::fromString(CreatedAt, Qt::ISODate);
        EXPECT_TRUE(When.isValid()) << CreatedAt.toStdString();
        return LocaleService::instance().format_configured_date(When.date()) + QStringLiteral(" ") +
               When.toString(QStringLiteral("HH:mm"));
    };
    EXPECT_EQ(Details, (QStringList{shown(Third.CreatedAt) + QStringLiteral(" \u00B7 Asha \u00B7 1 words"),
                                    shown(Second.CreatedAt) + QStringLiteral(" \u00B7 unknown \u00B7 1 words"),
                                    shown(First.CreatedAt) + QStringLiteral(" \u00B7 You \u00B7 1 words")}));
    EXPECT_EQ(ticks(*Dialog), (QList<bool>{false, false, false}));
}

TEST_F(VersionHistoryTest, EachActionSaysWhatSelectionItNeedsAndLeavesTheTicks) {
    add_versions(3);
    const auto Dialog = make_dialog();
    // Compare is tried with one tick and with three, on either side of the two it needs. Pin has
    // no row here because it accepts several ticks at once.
    const struct {
        QPushButton* Button;
        QList<int> Ticked;
        QString Message;
    } Cases[] = {
        {Dialog->compare_button(), {1}, QStringLiteral("Select Two Versions: Check exactly two versions to compare.")},
        {Dialog->compare_button(),
         {1, 2, 3},
         QStringLiteral("Select Two Versions: Check exactly two versions to compare.")},
        {Dialog->open_button(), {1, 3}, QStringLiteral("Select One Version: Check exactly one version to open.")},
        {Dialog->restore_button(), {1, 2}, QStringLiteral("Select One Version: Check exactly one version to restore.")},
        {Dialog->rename_button(), {2, 3}, QStringLiteral("Select One Version: Check exactly one version to rename.")},
        {Dialog->delete_button(), {2, 3}, QStringLiteral("Select One Version: Check exactly one version to delete.")},
    };
    for (const auto& Case : Cases) {
        // tick_versions() changes the named boxes and leaves the others alone, so the ticks of the
        // last case must go first. Without this, {1, 3} would be added to the boxes already
        // ticked.
        for (QCheckBox* Box : Dialog->findChildren<QCheckBox*>()) {
            Box->setChecked(false);
        }
        tick_versions(*Dialog, Case.Ticked);
        const QList<bool> Before = ticks(*Dialog);
        VersionDialogScript Script;
        Case.Button->click();
        EXPECT_EQ(Script.Seen, QStringList{Case.Message});
        EXPECT_EQ(ticks(*Dialog), Before) << Case.Message.toStdString();
    }
    // No refused action may have added or deleted a version.
    EXPECT_EQ(_store->list_versions(*_proposal.Id).size(), 3);
}

TEST_F(VersionHistoryTest, TheCommandsWaitForATick) {
    add_versions(2);
    const auto Dialog = make_dialog();
    const QList<QPushButton*> Buttons = {Dialog->compare_button(), Dialog->open_button(), Dialog->restore_button(),
                                         Dialog->rename_button(),  Dialog->pin_button(),  Dialog->delete_button()};
    // Reads the buttons afresh on each call, in the order of the list, so one comparison covers
    // all six.
    const auto enabled = [&Buttons] {
        QList<bool> States;
        for (const QPushButton* Button : Buttons) {
            States << Button->isEnabled();
        }
        return States;
    };
    EXPECT_EQ(enabled(), QList<bool>(Buttons.size(), false));
    tick_versions(*Dialog, {1});
    // A single tick enables every command, Compare included, although it needs two. The exact
    // number is checked on the click, which answers with a message.
    EXPECT_EQ(enabled(), QList<bool>(Buttons.size(), true));
    tick_versions(*Dialog, {2});
    EXPECT_EQ(enabled(), QList<bool>(Buttons.size(), true));
    for (QCheckBox* Box : Dialog->findChildren<QCheckBox*>()) {
        Box->setChecked(false);
    }
    EXPECT_EQ(enabled(), QList<bool>(Buttons.size(), false));
}

TEST_F(VersionHistoryTest, CompareAlwaysPutsTheEarlierVersionLeft) {
    add_versions(9);
    const auto Dialog = make_dialog();
    // Ticked with the later version first, so the order of the ticks can't be what puts v4 on the
    // left.
    tick_versions(*Dialog, {9, 4});
    VersionDialogScript Script;
    QString LeftText;
    QString RightText;
    Script.OnDialog = [&](QDialog& Shown) {
        const auto& Compare = dynamic_cast<CompareDialog&>(Shown);
        // The comparison isn't ready as soon as the dialog is shown, so this keeps the event loop
        // running until it is, for 20 seconds at most. The result can be dropped: after a timeout
        // the text checks below fail.
        static_cast<void>(QTest::qWaitFor([&] { return Compare.is_comparison_shown(); }, 20000));
        LeftText = Compare.left_pane()->toPlainText();
        RightText = Compare.right_pane()->toPlainText();
    };
    Dialog->compare_button()->click();
    EXPECT_EQ(Script.Seen, QStringList{QStringLiteral("Compare v4 \u2194 v9")});
    EXPECT_EQ(LeftText, QStringLiteral("Text 4"));
    EXPECT_EQ(RightText, QStringLiteral("Text 9"));
}

TEST_F(VersionHistoryTest, OpenShowsTheVersionsTextReadOnly) {
    add_versions(2);
    const auto Dialog = make_dialog();
    tick_versions(*Dialog, {1});
    VersionDialogScript Script;
    QString Shown;
    // Collects what the viewer shows while it is open, for the checks after the click. The viewer
    // must contain a QTextEdit, since the pointer is used unchecked.
    Script.OnDialog = [&](QDialog& Viewer) {
        const QTextEdit* Text = Viewer.findChild<QTextEdit*>();
        EXPECT_TRUE(Text->isReadOnly());
        expect_start_size(Viewer, QSize(500, 400));
        Shown = Text->toPlainText();
    };
    Dialog->open_button()->click();
    EXPECT_EQ(Script.Seen, QStringList{QStringLiteral("v1 \u00B7 read-only")});
    EXPECT_EQ(Shown, QStringLiteral("Text 1"));
    // Rows run newest first, so v1 is the second entry. Opening a version leaves its tick in
    // place.
    EXPECT_EQ(ticks(*Dialog), (QList<bool>{false, true}));
}

TEST_F(VersionHistoryTest, RestoreSnapshotsTheDraftThenAnnouncesTheRestoredProposal) {
    add_versions(3);
    const auto Dialog = make_dialog();
    VersionDialogScript Script;
    std::optional<Proposal> Announced;
    // The signal is written into the same list as the messages, so a single comparison proves that
    // the proposal is announced after the question and before the closing notice.
    QObject::connect(Dialog.get(), &VersionHistoryDialog::ProposalRestored, [&](const Proposal& Restored) {
        Script.Seen.append(QStringLiteral("ProposalRestored"));
        Announced = Restored;
    });

    // Refused: nothing is stored and the tick stays.
    tick_versions(*Dialog, {1});
    // One answer for one question. The second click further down finds none left, and the question
    // is then accepted.
    Script.Answers = {QMessageBox::No};
    Dialog->restore_button()->click();
    EXPECT_EQ(_store->list_versions(*_proposal.Id).size(), 3);
    EXPECT_EQ(ticks(*Dialog), (QList<bool>{false, false, true}));

    Script.Seen.clear();
    // No new tick is needed, as the refusal kept the one on v1.
    Dialog->restore_button()->click();
    const QString Question = QStringLiteral(
        "Restore Version: This is non-destructive: your current draft is snapshotted first, then this version "
        "becomes the new current draft. Continue?");
    EXPECT_EQ(Script.Seen, (QStringList{Question, QStringLiteral("ProposalRestored"),
                                        QStringLiteral("Restored: Version restored as the new current draft.")}));
    ASSERT_TRUE(Announced);
    EXPECT_EQ(Announced->ContentHtml, QStringLiteral("<p>Text 1</p>"));
    EXPECT_EQ(_store->get_by_id(*_proposal.Id)->ContentHtml, QStringLiteral("<p>Text 1</p>"));
    const QStringList Titles = history_titles(*Dialog);
    // Three versions plus two from the restore: v4 keeps the draft as it was and v5 is the
    // restored text. The rows are rebuilt with no ticks.
    ASSERT_EQ(Titles.size(), 5);
    EXPECT_EQ(Titles.mid(0, 2), (QStringList{QStringLiteral("v5 \u00B7 Restored from v1"),
                                             QStringLiteral("v4 \u00B7 Before restore (safety snapshot)")}));
    EXPECT_EQ(ticks(*Dialog), QList<bool>(5, false));

    // From a comparison: the same question, and the comparison stays open over it.
    tick_versions(*Dialog, {2, 3});
    Script.Seen.clear();
    Script.OnDialog = [&](QDialog& Compare) {
        // Shown explicitly, because isVisible() at the end can tell an open dialog from a closed
        // one only if it was visible to begin with.
        Compare.show();
        for (QPushButton* Button : Compare.findChildren<QPushButton*>()) {
            if (Button->text() == QStringLiteral("Restore this \u27F2")) {
                Button->click();
                // Stops at the first button with this text, which restores v2, the left version.
                // Going on could press another one and restore a second time.
                break;
            }
        }
        Script.Seen.append(Compare.isVisible() ? QStringLiteral("still open") : QStringLiteral("closed"));
    };
    Dialog->compare_button()->click();
    // Only the start and the end of the list are checked here; the announcement and the notice lie
    // between them.
    EXPECT_EQ(Script.Seen.mid(0, 2), (QStringList{QStringLiteral("Compare v2 \u2194 v3"), Question}));
    EXPECT_EQ(Script.Seen.last(), QStringLiteral("still open"));
    EXPECT_EQ(Announced->ContentHtml, QStringLiteral("<p>Text 2</p>"));
    // Five versions before, then v6 as the safety snapshot and v7 as the restored text.
    EXPECT_EQ(history_titles(*Dialog).first(), QStringLiteral("v7 \u00B7 Restored from v2"));
}

TEST_F(VersionHistoryTest, RenameStoresTheTrimmedLabelAndCancelKeepsEverything) {
    add_versions(2);
    const auto Dialog = make_dialog();
    // The cases build on each other. The second stores a blank label, so the row falls back to the
    // trigger, "manual"; the third is cancelled and must find that same title. A stored rename
    // clears the ticks, a cancelled one keeps them.
    const struct {
        std::optional<QString> Typed;
        QString Title;
        QList<bool> TicksAfter;
    } Cases[] = {
        {QStringLiteral("  Board  draft \t"), QStringLiteral("v2 \u00B7 Board  draft"), {false, false}},
        {QStringLiteral("   "), QStringLiteral("v2 \u00B7 manual"), {false, false}},
        {std::nullopt, QStringLiteral("v2 \u00B7 manual"), {true, false}},
    };
    for (const auto& Case : Cases) {
        tick_versions(*Dialog, {2});
        VersionDialogScript Script;
        Script.Inputs = {Case.Typed};
        Dialog->rename_button()->click();
        ASSERT_EQ(Script.Seen.size(), 1);
        // Just the start is compared, because the label in the brackets changes from case to case.
        EXPECT_TRUE(Script.Seen[0].startsWith(QStringLiteral("Rename Version: Label: [")))
            << Script.Seen[0].toStdString();
        EXPECT_EQ(history_titles(*Dialog).first(), Case.Title);
        EXPECT_EQ(ticks(*Dialog), Case.TicksAfter);
        // Needed after the cancelled case, which leaves v2 ticked. With v1 ticked as well, the
        // rename below would be refused for having two versions.
        for (QCheckBox* Box : Dialog->findChildren<QCheckBox*>()) {
            Box->setChecked(false);
        }
    }
    // The box starts from the label as stored.
    tick_versions(*Dialog, {1});
    VersionDialogScript Script;
    Dialog->rename_button()->click();
    EXPECT_EQ(Script.Seen, QStringList{QStringLiteral("Rename Version: Label: [Label 1]")});
}

TEST_F(VersionHistoryTest, PinFlipsEachSelectedVersionsOwnPin) {
    add_versions(3);
    // The list is newest first, so last() is version 1. It is pinned before the dialog is made, so
    // the row shows the pin from the start.
    _store->set_pinned(*_store->list_versions(*_proposal.Id).last().Id, true);
    const auto Dialog = make_dialog();
    // A mixed selection: v1 is pinned and v2 is not. Each flips by itself, so v1 loses its pin and
    // v2 gains one; setting both to one state would fail the check below.
    tick_versions(*Dialog, {1, 2});
    VersionDialogScript Script;
    Dialog->pin_button()->click();
    EXPECT_TRUE(Script.Seen.isEmpty());
    EXPECT_EQ(history_titles(*Dialog),
              (QStringList{QStringLiteral("v3 \u00B7 Label 3"), QStringLiteral("v2 \u00B7 \U0001F4CC Label 2"),
                           QStringLiteral("v1 \u00B7 Label 1")}));
    EXPECT_EQ(ticks(*Dialog), QList<bool>(3, false));
}

TEST_F(VersionHistoryTest, DeleteRemovesManualVersionsOnlyAndOnlyWhenConfirmed) {
    // Version 2 is the automatic one, the version whose deletion has to be refused at the end.
    add_versions(3, {2});
    const auto Dialog = make_dialog();

    tick_versions(*Dialog, {3});
    VersionDialogScript Script;
    Script.Answers = {QMessageBox::No};
    Dialog->delete_button()->click();
    EXPECT_EQ(Script.Seen, QStringList{QStringLiteral("Delete Version: Delete v3 permanently?")});
    EXPECT_EQ(Dialog->versions().size(), 3);

    Script.Seen.clear();
    // v3 is still ticked after the refusal, and with no answer left in the script the question is
    // now accepted.
    Dialog->delete_button()->click();
    // The remaining versions keep their numbers: nothing moves up when v3 goes.
    EXPECT_EQ(history_titles(*Dialog),
              (QStringList{QStringLiteral("v2 \u00B7 auto-before-polish"), QStringLiteral("v1 \u00B7 Label 1")}));
    EXPECT_EQ(ticks(*Dialog), QList<bool>(2, false));

    tick_versions(*Dialog, {2});
    Script.Seen.clear();
    Dialog->delete_button()->click();
    // The question comes first and the refusal of an automatic version follows once it is
    // accepted. The row and its tick stay as they were.
    EXPECT_EQ(Script.Seen, (QStringList{QStringLiteral("Delete Version: Delete v2 permanently?"),
                                        QStringLiteral("Cannot Delete: Only manual versions can be deleted.")}));
    EXPECT_EQ(Dialog->versions().size(), 2);
    EXPECT_EQ(ticks(*Dialog), (QList<bool>{true, false}));
}

TEST_F(VersionHistoryTest, AVersionThatCannotBeReadIsNamedAndTheOthersStillOpen) {
    add_versions(2);
    {
        // Writes to the table directly, past the repository, to put bytes there that have no zlib
        // header. The block closes this connection before the dialog is made.
        SqliteConnection Connection(_store->db_path());
        Connection.execute(QStringLiteral("UPDATE proposal_versions SET ContentCompressed=? WHERE VersionNumber=1"),
                           {QByteArray("not a snapshot")});
    }
    const auto Dialog = make_dialog();
    // Both rows are still listed with their labels; a snapshot that can't be unpacked doesn't keep
    // the history from opening.
    EXPECT_EQ(history_titles(*Dialog),
              (QStringList{QStringLiteral("v2 \u00B7 Label 2"), QStringLiteral("v1 \u00B7 Label 1")}));
    // version 1 is last in the list. The message shows its stored time with a space where the ISO
    // text has a "T", and the replacement is made on a copy.
    const QString CreatedAt = QString(Dialog->versions().last().CreatedAt).replace(u'T', u' ');
    const QString Refusal = QStringLiteral("Version Cannot Be Opened: Version 1 \u201CLabel 1\u201D of ") + CreatedAt +
                            QStringLiteral(
                                " cannot be opened. The version snapshot is not a valid zlib stream: "
                                "incorrect header check The other versions are not affected.");
    VersionDialogScript Script;
    QString Shown;
    Script.OnDialog = [&](QDialog& Viewer) { Shown = Viewer.findChild<QTextEdit*>()->toPlainText(); };

    tick_versions(*Dialog, {1});
    Dialog->open_button()->click();
    // v1 is still ticked, since the refused open changed nothing. Restore asks its question before
    // it reads the version, so the question precedes the refusal in the list below.
    Dialog->restore_button()->click();
    // Adds v2 to the tick on v1, which gives Compare its two versions. One unreadable side is
    // enough to refuse the comparison.
    tick_versions(*Dialog, {2});
    Dialog->compare_button()->click();
    EXPECT_EQ(Script.Seen,
              (QStringList{Refusal,
                           QStringLiteral("Restore Version: This is non-destructive: your current draft is "
                                          "snapshotted first, then this version becomes the new current "
                                          "draft. Continue?"),
                           Refusal, Refusal}));
    // The version has to be read before the safety snapshot is stored; in the opposite order a
    // third version would be left behind.
    EXPECT_EQ(Dialog->versions().size(), 2) << "the refused restore wrote nothing";

    Script.Seen.clear();
    // Both versions are ticked by now, and ticking v1 again unticks it. That leaves v2 as the one
    // version to open.
    tick_versions(*Dialog, {1});
    Dialog->open_button()->click();
    EXPECT_EQ(Script.Seen, QStringList{QStringLiteral("v2 \u00B7 read-only")});
    EXPECT_EQ(Shown, QStringLiteral("Text 2"));
}
