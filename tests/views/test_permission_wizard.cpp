/*
 * Drives the permission wizard the way a user would, inside a temporary home, and checks both what
 * the pages show and what ends up in config.json. run_at_start swaps the modal dialog loop for a
 * handler, so a test's callback acts on the dialog and the number of dialogs shown comes back.
 * Other tests build PermissionWizardDialog directly with probes that give fixed answers. Requests
 * run off the GUI thread, so their outcome is waited for instead of being read straight after the
 * click.
 */
#include <gtest/gtest.h>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include "desktop/look/theme.h"
#include "platform/config.h"
#include "tests/support/permission_wizard_view.h"
#include "tests/support/temp_home.h"
#include "utils/json_text.h"
#include "views/permission_wizard.h"
#include "widgets/dialogs.h"

namespace {

class PermissionWizard : public TempHomeTest {
protected:
    // Spelled out here instead of being asked of the program, so a settings file that moves makes
    // these tests fail.
    QString config_path() const { return home() + QStringLiteral("/Tallowmere_Data/config.json"); }
    // Reads the JSON from disk without going through AppConfig, so it sees what was really
    // written.
    bool stored_flag() const {
        return parse_json_utf8(read_test_file(config_path()))
            .value(QStringLiteral("has_completed_permission_setup"))
            .to_bool();
    }
    // Runs the start-up check on OsName; Answer acts in the dialog. Returns how often a
    // dialog was shown.
    int run_at_start(const QString& OsName, const std::function<void(PermissionWizardDialog&)>& Answer) {
        int Shown = 0;
        // Takes the place of the dialog's exec and runs Answer synchronously. Answer has to settle
        // the dialog itself: a dialog left untouched keeps its initial result of 0, which is
        // QDialog::Rejected. The handler captures locals by reference, and Handlers has to stay in
        // scope while the wizard runs.
        ScopedDialogHandlers Handlers({.Exec = [&](QDialog& Dialog) {
            ++Shown;
            // The cast to a reference throws std::bad_cast if some other kind of dialog is opened.
            Answer(dynamic_cast<PermissionWizardDialog&>(Dialog));
            return Dialog.result();
        }});
        maybe_run_permission_wizard(nullptr, OsName, NetworkProbes{});
        return Shown;
    }
};

// With both answers false, the network page gives its long "not reachable right now … not running
// yet" text.
const NetworkProbes OFFLINE{[] { return false; }, [] { return false; }};

}  // namespace

TEST_F(PermissionWizard, OtherSystemsNeverShowItNorReadTheSettings) {
    EXPECT_FALSE(is_wizard_applicable(QStringLiteral("Linux")));
    EXPECT_FALSE(is_wizard_applicable(operating_system_name()));
    // Text that is not JSON would not survive a load and save, so finding the same bytes
    // afterwards shows the file was not rewritten.
    write_test_file(config_path(), "{ not json");
    EXPECT_EQ(run_at_start(QStringLiteral("Linux"), [](PermissionWizardDialog&) {}), 0);
    EXPECT_EQ(read_test_file(config_path()), QByteArray("{ not json"));
}

TEST_F(PermissionWizard, TheFlagIsSetBySkipOrFinishOnlyAndKeepsOtherSettings) {
    // Closing it any other way leaves the flag unset: the next start shows it again.
    EXPECT_EQ(run_at_start(QStringLiteral("Darwin"), [](PermissionWizardDialog& Dialog) { Dialog.reject(); }), 1);
    EXPECT_FALSE(stored_flag());

    // A setting saved elsewhere while the dialog is open survives its finish.
    EXPECT_EQ(run_at_start(QStringLiteral("Darwin"),
                           [](PermissionWizardDialog& Dialog) {
                               // This save happens after the dialog was built. If the dialog wrote
                               // back settings it had read earlier, "large" would be lost here.
                               AppConfig Other = AppConfig::load();
                               Other.base_font_tier = QStringLiteral("large");
                               Other.save();
                               wizard_skip_button(Dialog)->click();
                           }),
              1);
    EXPECT_TRUE(stored_flag());
    EXPECT_EQ(AppConfig::load().base_font_tier.value(), QStringLiteral("large"));
    // The flag is now set, so no dialog opens and the empty callback is not run.
    EXPECT_EQ(run_at_start(QStringLiteral("Darwin"), [](PermissionWizardDialog&) {}), 0);
}

TEST_F(PermissionWizard, PagesAndButtonsFollowTheSystem) {
    PermissionWizardDialog Mac(nullptr, QStringLiteral("Darwin"), OFFLINE);
    EXPECT_EQ(Mac.windowTitle(), QStringLiteral("Tallowmere Setup"));
    ASSERT_EQ(wizard_pages(Mac)->count(), 3);
    QStringList Labels;
    for (int Page = 0; Page < 3; ++Page) {
        // The text is read before the click: pages 0 and 1 give "Next" and page 2 gives "Finish",
        // and the third click then accepts the dialog.
        Labels << wizard_next_button(Mac)->text();
        wizard_next_button(Mac)->click();
    }
    EXPECT_EQ(Labels, QStringList({QStringLiteral("Next"), QStringLiteral("Next"), QStringLiteral("Finish")}));
    EXPECT_EQ(wizard_skip_button(Mac)->text(), QStringLiteral("Skip Setup"));
    EXPECT_EQ(Mac.result(), QDialog::Accepted);
    EXPECT_TRUE(stored_flag());

    // Built directly, so the flag set by the Mac dialog above has no say in whether it opens.
    PermissionWizardDialog Windows(nullptr, QStringLiteral("Windows"), OFFLINE);
    ASSERT_EQ(wizard_pages(Windows)->count(), 1);
    EXPECT_EQ(wizard_next_button(Windows)->text(), QStringLiteral("Finish"));
    const QList<QLabel*> Lines = wizard_pages(Windows)->widget(0)->findChildren<QLabel*>();
    EXPECT_EQ(Lines.size(), 7);
    EXPECT_EQ(Lines.last()->text(), QStringLiteral("• Local notifications for grant deadline reminders."));
}

TEST_F(PermissionWizard, EachRequestRunsOnceAndShowsItsOutcome) {
    PermissionWizardDialog Mac(nullptr, QStringLiteral("Darwin"), OFFLINE);
    // Token is the COLORS key of the outcome's text colour. The network page expects "success"
    // even with both probes answering false, while an unreachable notification centre expects
    // "danger".
    struct Case {
        int Page;
        QString Result;
        QString Token;
    };
    const QString Documents = home() + QStringLiteral("/Documents");
    for (const Case& Item :
         {Case{0, QStringLiteral("✓ Access confirmed."), QStringLiteral("success")},
          Case{1,
               QStringLiteral("✗ Couldn't reach macOS Notification Center — deadline reminders will use an in-app "
                              "banner instead."),
               QStringLiteral("danger")},
          Case{2,
               QStringLiteral("✓ Internet: not reachable right now (fine — the app works fully offline) · Local AI "
                              "engine: not running yet (fine — AI features fall back to offline drafting)"),
               QStringLiteral("success")}}) {
        PermissionPage* Page = wizard_permission_page(Mac, Item.Page);
        ASSERT_NE(Page, nullptr);
        // The wait below ends as soon as this label has text, so it has to start out empty.
        EXPECT_TRUE(outcome_label(*Page)->text().isEmpty());
        request_button(*Page)->click();
        EXPECT_TRUE(Page->was_attempted());
        // Checked right after the click, before the outcome is in: the button is already closed to
        // a second request.
        EXPECT_FALSE(request_button(*Page)->isEnabled());
        // The request runs off the GUI thread; its outcome follows.
        ASSERT_TRUE(QTest::qWaitFor([Page] { return !outcome_label(*Page)->text().isEmpty(); }, 10000));
        EXPECT_EQ(outcome_label(*Page)->text(), Item.Result);
        EXPECT_EQ(outcome_label(*Page)->styleSheet(), QStringLiteral("color:") + COLORS[Item.Token] + QLatin1Char(';'));
    }
    // The probe made the missing Documents folder and left nothing in it.
    EXPECT_TRUE(QFileInfo(Documents).isDir());
    EXPECT_TRUE(QDir(Documents).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());

    const auto [Granted, Message] = check_network_reachability({[] { return true; }, [] { return true; }});
    EXPECT_TRUE(Granted);
    EXPECT_EQ(Message, QStringLiteral("Internet: reachable · Local AI engine: detected"));
}

TEST_F(PermissionWizard, ADocumentsFolderThatCannotBeMadeIsReportedAsDenied) {
    // A plain file at the folder's path makes creating the folder fail whatever rights the test
    // runs with, which permission bits would not do for an administrator.
    write_test_file(home() + QStringLiteral("/Documents"), "a file where the folder should be");
    const auto [Granted, Message] = request_files_and_folders_access();
    EXPECT_FALSE(Granted);
    EXPECT_TRUE(Message.startsWith(QStringLiteral("Access denied. You can fix this later")));
}
