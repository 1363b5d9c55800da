/*
 * Checks how a recovery code is laid out and how RecoveryCodeDialog lets a person copy it, save it
 * or leave without it. Copying or a successful save marks the code as kept, and that mark decides
 * whether leaving the dialog asks first; Continue closes it either way. Tests that need a file
 * picker or a message box install the handlers of a BoxAnswers, which answer at once and note what
 * was asked. The helpers button() and status_line() find widgets by the text they show, so they
 * depend on the dialog's current wording.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "screens/auth/recovery_code_dialog.h"
#include "tests/screens/auth/shown_whole.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temp_home.h"
#include "widgets/dialogs.h"

namespace {

const QString CODE = QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZ");
const QString LINE = QStringLiteral("ABCD-EFGH-JKLM-NPQR-STUV-WXYZ");

// Matches the whole label and returns null if no button has it. A button whose label changes, as
// Copy does, is no longer found under its old one, so tests keep the pointer from before the
// click.
QPushButton* button(QWidget& Dialog, const QString& Text) {
    for (QPushButton* Button : Dialog.findChildren<QPushButton*>()) {
        if (Button->text() == Text) {
            return Button;
        }
    }
    return nullptr;
}

// Finds the line by how its text begins. Null means that neither a copy nor a save has been
// reported, which the failed save below relies on.
QLabel* status_line(QWidget& Dialog) {
    for (QLabel* Label : Dialog.findChildren<QLabel*>()) {
        if (Label->text().startsWith("Copied.") || Label->text().startsWith("Saved to ")) {
            return Label;
        }
    }
    return nullptr;
}

// Answers every leave question with the button named Answer and counts the questions;
// failure boxes are recorded and closed with OK.
struct BoxAnswers {
    QString Answer = QStringLiteral("Go back");
    int Questions = 0;
    // Title, text, informative text and details of the latest failure box, in that order. It stays
    // empty while no such box has appeared, so tests clear it before looking for the next one.
    QStringList FailureTexts;
    // What the file picker returns; left empty, it stands for a picker that was cancelled.
    QString SavePath;

    // The handlers hold a pointer to this object, so it must outlive the ScopedDialogHandlers they
    // are given to. In return, a change to Answer or SavePath between two clicks takes effect at
    // the next box or picker.
    DialogHandlers handlers() {
        DialogHandlers Handlers;
        Handlers.Exec = [this](QDialog& Dialog) {
            auto* Box = qobject_cast<QMessageBox*>(&Dialog);
            if (!Box) {
                return int(QDialog::Rejected);
            }
            if (Box->windowTitle() == QStringLiteral("Continue without saving?")) {
                ++Questions;
                // Escape and Return both have to lead back to the code, so that a hasty key press
                // cannot lose it.
                EXPECT_EQ(Box->defaultButton(), Box->escapeButton());
                EXPECT_EQ(Box->defaultButton()->text(), QStringLiteral("Go back"));
                // Answer must be the exact label of a button in this box, since button() finds
                // nothing for any other text.
                button(*Box, Answer)->click();
            } else {
                FailureTexts = {Box->windowTitle(), Box->text(), Box->informativeText(), Box->detailedText()};
                Box->button(QMessageBox::Ok)->click();
            }
            // The click above has already closed the box and set its result, which is handed back
            // as if exec() had returned it.
            return Box->result();
        };
        Handlers.SaveFile = [this](QWidget*, const QString& Caption, const QString& Dir, const QString& Filter) {
            EXPECT_EQ(Caption, QStringLiteral("Save recovery code"));
            // The picker is given a full path with a suggested file name, not only a folder.
            EXPECT_TRUE(Dir.endsWith(QStringLiteral("/Tallowmere-recovery-code.txt"))) << Dir.toStdString();
            EXPECT_EQ(Filter, QStringLiteral("Text files (*.txt)"));
            return SavePath;
        };
        return Handlers;
    }
};

}  // namespace

// Whitespace is cut from both ends only, and then every character counts. "  abcd EFGH\n" becomes
// the nine characters "abcd EFGH", cut into "abcd", " EFG" and "H". Letters keep their case, and a
// short last group is not padded.
TEST(RecoveryCodeLayout, GroupsOfFourAndRowsOfThree) {
    const struct {
        QString Code;
        QString Line;
        // A line break takes the place of every third hyphen: 28 characters make seven groups, so
        // rows of three, three and one.
        QString Rows;
    } Cases[] = {
        {CODE, LINE, QStringLiteral("ABCD-EFGH-JKLM\nNPQR-STUV-WXYZ")},
        {QStringLiteral("ABCDEFGHJK"), QStringLiteral("ABCD-EFGH-JK"), QStringLiteral("ABCD-EFGH-JK")},
        {CODE + QStringLiteral("2345"), LINE + QStringLiteral("-2345"),
         QStringLiteral("ABCD-EFGH-JKLM\nNPQR-STUV-WXYZ\n2345")},
        {QString(), QString(), QString()},
        {QStringLiteral("  \t"), QString(), QString()},
        {QStringLiteral("  abcd EFGH\n"), QStringLiteral("abcd- EFG-H"), QStringLiteral("abcd- EFG-H")},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(group_recovery_code(Case.Code), Case.Line) << Case.Code.toStdString();
        EXPECT_EQ(recovery_code_rows(Case.Code), Case.Rows) << Case.Code.toStdString();
    }
    // 24 letters and the five hyphens between six groups.
    EXPECT_EQ(LINE.size(), 29);
}

TEST(RecoveryCodeDialog, ShowsTheRowsAndSpellsTheCodeOut) {
    RecoveryCodeDialog Dialog(CODE);
    EXPECT_EQ(Dialog.windowTitle(), QStringLiteral("Save your recovery code"));
    QLabel* Box = nullptr;
    for (QLabel* Label : Dialog.findChildren<QLabel*>()) {
        if (Label->accessibleName() == QStringLiteral("Recovery code")) {
            Box = Label;
        }
    }
    ASSERT_NE(Box, nullptr);
    EXPECT_EQ(Box->text(), QStringLiteral("ABCD-EFGH-JKLM\nNPQR-STUV-WXYZ"));
    // Letters set apart by spaces are read out one by one instead of as a word.
    EXPECT_TRUE(Box->accessibleDescription().startsWith(QStringLiteral("A B C D E F")));
    EXPECT_EQ(Box->font().letterSpacing(), 112.0);
    EXPECT_FALSE(Box->focusPolicy() & Qt::TabFocus);
    // The Copy button does not change width when its label changes.
    QPushButton* Copy = button(Dialog, COPY_LABEL);
    ASSERT_NE(Copy, nullptr);
    // Read before the label changes: the width reserved from the start must already be enough for
    // the "Copied" text set next.
    const int Width = Copy->minimumWidth();
    Copy->setText(COPIED_LABEL);
    EXPECT_GE(Width, Copy->sizeHint().width());
}

TEST(RecoveryCodeDialog, CopyPutsTheLineOnTheClipboardAndTheLabelComesBack) {
    RecoveryCodeDialog Dialog(CODE);
    QPushButton* Copy = button(Dialog, COPY_LABEL);
    QTest::mouseClick(Copy, Qt::LeftButton);
    // The clipboard gets the code on one line, not the two rows shown in the box.
    EXPECT_EQ(QApplication::clipboard()->text(), LINE);
    EXPECT_EQ(Copy->text(), COPIED_LABEL);
    ASSERT_NE(status_line(Dialog), nullptr);
    EXPECT_EQ(status_line(Dialog)->text(), QStringLiteral("Copied. Paste it somewhere safe, like a password manager."));
    EXPECT_TRUE(Dialog.is_code_kept());

    // A second click halfway starts the two seconds over: three quarters of them after it,
    // when the first click's time is up, the label still says "Copied". Timers run in the
    // order they fall due, so however late the event loop gets to them, the second click
    // comes before the first click's time is up and the look comes after it.
    QString LabelAfterTheFirstTime;
    // With two seconds as 2000 ms, the second click comes at 1000 and the look at 2500. The first
    // click's time ends at 2000 and the second's at 3000, so only a restarted timer still shows
    // "Copied" at the look.
    QTimer::singleShot(COPIED_FEEDBACK_MS / 2, &Dialog, [&] {
        QTest::mouseClick(Copy, Qt::LeftButton);
        QTimer::singleShot(COPIED_FEEDBACK_MS * 3 / 4, &Dialog, [&] { LabelAfterTheFirstTime = Copy->text(); });
    });
    // An empty string means the look has not happened yet. The 10 seconds are only an upper limit;
    // the wait ends as soon as the label is recorded.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !LabelAfterTheFirstTime.isEmpty(); }, 10000));
    EXPECT_EQ(LabelAfterTheFirstTime, COPIED_LABEL);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Copy->text() == COPY_LABEL; }, 10000));

    // Closing stops the timer, so nothing fires into a dialog on its way out.
    QTest::mouseClick(Copy, Qt::LeftButton);
    // Searches the dialog's direct children only, so a timer inside one of its widgets cannot be
    // taken for this one.
    QTimer* Timer = Dialog.findChild<QTimer*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(Timer, nullptr);
    EXPECT_TRUE(Timer->isActive());
    // Closes without a question, because the copy has marked the code as kept.
    Dialog.reject();
    EXPECT_FALSE(Timer->isActive());
    EXPECT_EQ(Dialog.result(), QDialog::Rejected);
}

// Copy says so below the buttons in a line held for it from the start: Continue stays
// under the pointer.
TEST(RecoveryCodeDialog, CopyLeavesContinueUnderThePointer) {
    const ScopedProgramLook Look;
    RecoveryCodeDialog Dialog(CODE);
    Dialog.show();
    QApplication::setActiveWindow(&Dialog);
    // Lets the layout settle before the button's position is measured; the same is done after the
    // click, before that position is looked up again.
    QApplication::processEvents();
    QPushButton* Continue = button(Dialog, QStringLiteral("I've saved it \u2014 Continue"));
    ASSERT_NE(Continue, nullptr);
    // Kept in the dialog's coordinates, so the same spot can be tested after the layout may have
    // moved.
    const QPoint Pointer = Continue->mapTo(&Dialog, Continue->rect().center());
    QTest::mouseClick(button(Dialog, COPY_LABEL), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_NE(status_line(Dialog), nullptr);
    EXPECT_TRUE(status_line(Dialog)->isVisible());
    EXPECT_EQ(Dialog.childAt(Pointer), Continue);
    Dialog.accept();
}

TEST_F(TempHomeTest, RecoveryCodeDialogSavesFourLinesOfUtf8) {
    BoxAnswers Answers;
    Answers.SavePath = home() + QStringLiteral("/kept/code.txt");
    // Puts an older file in the way, so the save has to replace something rather than create it.
    write_test_file(Answers.SavePath, "an earlier copy");
    // This is mode 0644. Writing into the existing file would leave that mode in place, so the
    // 0600 expected below shows that the save set its own.
    ASSERT_TRUE(QFile::setPermissions(Answers.SavePath, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                            QFileDevice::ReadGroup | QFileDevice::ReadOther));
    ScopedDialogHandlers Scope(Answers.handlers());
    RecoveryCodeDialog Dialog(CODE);
    QTest::mouseClick(button(Dialog, QStringLiteral("Save as .txt")), Qt::LeftButton);
    EXPECT_EQ(QString::fromUtf8(read_test_file(Answers.SavePath)),
              QStringLiteral("Tallowmere recovery code\n"
                             "Keep this somewhere safe — it is the only way back into your data if you forget your "
                             "password and have no internet.\n\n") +
                  LINE + QStringLiteral("\n"));
    // The code is a secret: only its owner may read the file, also one that replaced a
    // file others could read.
    struct stat Status {};
    ASSERT_EQ(::stat(QFile::encodeName(Answers.SavePath).constData(), &Status), 0);
    EXPECT_EQ(Status.st_mode & 0777, 0600u);
    ASSERT_NE(status_line(Dialog), nullptr);
    EXPECT_EQ(status_line(Dialog)->text(), QStringLiteral("Saved to ") + Answers.SavePath);
    EXPECT_TRUE(Dialog.is_code_kept());
    Dialog.reject();
    EXPECT_EQ(Answers.Questions, 0);
    EXPECT_EQ(Dialog.result(), QDialog::Rejected);
}

// Makes the save fail in two ways, by a size limit and by a missing folder, and then cancels the
// picker. None of them may mark the code as kept.
TEST_F(TempHomeTest, RecoveryCodeDialogFailedSaveKeepsTheOldFileAndTheState) {
    BoxAnswers Answers;
    Answers.SavePath = home() + QStringLiteral("/code.txt");
    write_test_file(Answers.SavePath, "an earlier copy");
    ScopedDialogHandlers Scope(Answers.handlers());
    RecoveryCodeDialog Dialog(CODE);
    {
        // The earlier copy is 15 bytes long and fits under the limit; the new text does not, so
        // the write fails partway. The braces lift the limit before the file is read back.
        FileSizeLimit Limit(16);
        ASSERT_TRUE(Limit.applied());
        QTest::mouseClick(button(Dialog, QStringLiteral("Save as .txt")), Qt::LeftButton);
    }
    // Still whole, which it would not be if the save had emptied the old file before writing the
    // new text.
    EXPECT_EQ(read_test_file(Answers.SavePath), QByteArray("an earlier copy"));
    ASSERT_EQ(Answers.FailureTexts.size(), 4);
    EXPECT_EQ(Answers.FailureTexts[0], QStringLiteral("Couldn't save the file"));
    EXPECT_EQ(Answers.FailureTexts[1], QStringLiteral("Couldn't save the recovery code there."));
    EXPECT_EQ(Answers.FailureTexts[2],
              QStringLiteral("Choose another folder, or use Copy and paste the code somewhere safe."));
    EXPECT_TRUE(Answers.FailureTexts[3].contains(Answers.SavePath)) << Answers.FailureTexts[3].toStdString();
    EXPECT_FALSE(Dialog.is_code_kept());
    EXPECT_EQ(status_line(Dialog), nullptr);

    // A folder that does not exist fails the same way; a cancelled picker does nothing.
    Answers.FailureTexts.clear();
    Answers.SavePath = home() + QStringLiteral("/missing/code.txt");
    QTest::mouseClick(button(Dialog, QStringLiteral("Save as .txt")), Qt::LeftButton);
    EXPECT_EQ(Answers.FailureTexts.size(), 4);
    Answers.FailureTexts.clear();
    Answers.SavePath.clear();
    QTest::mouseClick(button(Dialog, QStringLiteral("Save as .txt")), Qt::LeftButton);
    EXPECT_TRUE(Answers.FailureTexts.isEmpty());
    EXPECT_FALSE(Dialog.is_code_kept());
}

// The three dialogs share one count of questions: two from Escape, a third from close(), and none
// after that, once a copy was made or Continue was pressed.
TEST(RecoveryCodeDialog, LeavingAsksUntilTheCodeWasKeptAndContinueNeverAsks) {
    BoxAnswers Answers;
    ScopedDialogHandlers Scope(Answers.handlers());
    {
        RecoveryCodeDialog Dialog(CODE);
        Dialog.show();
        QTest::keyClick(&Dialog, Qt::Key_Escape);
        QTest::keyClick(&Dialog, Qt::Key_Escape);
        EXPECT_EQ(Answers.Questions, 2);
        EXPECT_TRUE(Dialog.isVisible());
        Answers.Answer = QStringLiteral("Continue without saving");
        // Closing the window has to ask just as Escape does, and the changed answer now lets it
        // go.
        Dialog.close();
        EXPECT_EQ(Answers.Questions, 3);
        EXPECT_FALSE(Dialog.isVisible());
        EXPECT_EQ(Dialog.result(), QDialog::Rejected);
    }
    {
        RecoveryCodeDialog Dialog(CODE);
        Dialog.show();
        QTest::mouseClick(button(Dialog, COPY_LABEL), Qt::LeftButton);
        QTest::keyClick(&Dialog, Qt::Key_Escape);
        EXPECT_EQ(Answers.Questions, 3);
        EXPECT_EQ(Dialog.result(), QDialog::Rejected);
    }
    {
        RecoveryCodeDialog Dialog(CODE);
        Dialog.show();
        QTest::mouseClick(button(Dialog, QStringLiteral("I've saved it — Continue")), Qt::LeftButton);
        EXPECT_EQ(Answers.Questions, 3);
        // Nothing was copied or saved here; Continue is taken as the person's word that the code
        // is kept.
        EXPECT_EQ(Dialog.result(), QDialog::Accepted);
    }
}

// Dressed as the program is, the dialog shown at its own size as it opens: after a save
// to a long path and after a copy, every row of the code, the whole status line and the
// whole "Copied ✓" (bold under the mouse) are still in sight.
TEST_F(TempHomeTest, RecoveryCodeDialogGrowsWithWhatItShows) {
    const ScopedProgramLook Look;
    BoxAnswers Answers;
    Answers.SavePath = home() + QStringLiteral("/Tallowmere-recovery-code-for-amina-okafor-lake-basin-trust.txt");
    ScopedDialogHandlers Scope(Answers.handlers());
    RecoveryCodeDialog Dialog(CODE);
    Dialog.show();
    QApplication::setActiveWindow(&Dialog);
    // Checked before anything is added, so a failure further down comes from the growth and not
    // from the opening size.
    EXPECT_TRUE(is_shown_whole(Dialog));

    QTest::mouseClick(button(Dialog, QStringLiteral("Save as .txt")), Qt::LeftButton);
    // Without a status line the size check below would pass without having tested the long path.
    ASSERT_NE(status_line(Dialog), nullptr);
    EXPECT_TRUE(is_shown_whole(Dialog));

    QPushButton* Copy = button(Dialog, COPY_LABEL);
    QTest::mouseClick(Copy, Qt::LeftButton);
    // Puts the mouse over the button so that its wider, bold look is the one measured.
    QTest::mouseMove(Copy);
    EXPECT_EQ(Copy->text(), COPIED_LABEL);
    EXPECT_TRUE(is_shown_whole(Dialog));
    Dialog.accept();
}
