// Gallery sheets: The main window, its rail, the update banner, the "Close?" box and the help menu.
#include "tests/gallery/gallery_sheet.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QEnterEvent>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QIcon>
#include <QImage>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <cctype>
#include <functional>
#include <memory>
#include <ostream>

#include "desktop/look/application_look.h"
#include "desktop/look/font_manager.h"
#include "desktop/registry/registry.h"
#include "platform/config.h"
#include "resources/resources_rc.h"
#include "screens/auth/auth_window.h"
#include "screens/auth/forgot_password_dialog.h"
#include "screens/auth/login_screen.h"
#include "screens/auth/recovery_code_dialog.h"
#include "screens/auth/signup_screen.h"
#include "screens/proposal_maker/panel/panel_pages.h"
#include "screens/proposal_maker/screen.h"
#include "screens/register_screens.h"
#include "startup/app_launch.h"
#include "startup/application.h"
#include "storage/context/app_context.h"
#include "storage/repositories/proposal_repository.h"
#include "tests/support/funder_finder_stand_ins.h"
#include "tests/support/main_window_probe.h"
#include "tests/support/pdf_reader.h"
#include "tests/support/proposal_text.h"
#include "tests/support/qt_message_capture.h"
#include "viewmodels/main_viewmodel.h"
#include "views/main_window.h"
#include "views/permission_wizard.h"
#include "widgets/accessibility.h"
#include "widgets/dialogs.h"
#include "widgets/field_pair_row.h"
#include "widgets/help_menu.h"
#include "widgets/interaction_polish.h"
#include "widgets/kit/widgets_common.h"
#include "widgets/motion.h"
#include "widgets/ribbon_icons.h"
#include "widgets/stable_width.h"

namespace {

// ---------------------------------------------------------------------------------------
// Sheets: about-dialog, contact-dialog, chrome-icons, images

std::unique_ptr<QWidget> build_about_dialog_sheet() {
    return std::make_unique<AboutDialog>();
}

std::unique_ptr<QWidget> build_contact_dialog_sheet() {
    return std::make_unique<ContactDialog>();
}

// How to… with no browser on the computer: the message with the address to copy. A
// message box is a window of its own; its picture stands in for it.
std::unique_ptr<QWidget> build_no_browser_message_sheet() {
    QMainWindow Window;
    QMenu* Menu = install_help_menu(&Window);
    QPixmap Picture;
    DialogHandlers Handlers;
    Handlers.Exec = [&Picture](QDialog& Dialog) {
        // Shown, so the box sizes and wraps its text as it does on screen.
        Dialog.show();
        QApplication::processEvents();
        Picture = Dialog.grab();
        Dialog.hide();
        return static_cast<int>(QMessageBox::Ok);
    };
    const ScopedDialogHandlers Scope(Handlers);
    const ScopedUrlOpener NoBrowser([](const QUrl&) { return false; });
    Menu->actions().first()->trigger();
    auto Label = std::make_unique<QLabel>();
    Label->setPixmap(Picture);
    return Label;
}

// ---------------------------------------------------------------------------------------
// Sheets: the main window, expanded, collapsed and with the update banner; the "Close?" box

std::unique_ptr<MainWindow> build_main_window() {
    // The window's connectivity probe and update check go to a closed loopback port, never
    // out to the network.
    qputenv("TALLOWMERE_SERVICE_BASE_URL", "http://127.0.0.1:9");
    MotionFactory::set_reduced_motion(true);
    register_image_resources();
    static const bool Registered = [] {
        register_main_viewmodel();
        register_content_screens(AppContext::for_program());
        register_stand_in_funder_finder();
        register_main_window();
        return true;
    }();
    (void)Registered;
    ViewWithViewModel Pair = create_view_with_viewmodel(QStringLiteral("MainWindow"));
    return std::unique_ptr<MainWindow>(static_cast<MainWindow*>(Pair.View.release()));
}

std::unique_ptr<QWidget> build_main_window_sheet() {
    return build_main_window();
}

std::unique_ptr<QWidget> build_main_window_collapsed_sheet() {
    std::unique_ptr<MainWindow> Window = build_main_window();
    named<QToolButton>(*Window, "toolButtonMenuBread")->setChecked(true);
    return Window;
}

std::unique_ptr<QWidget> build_main_window_update_sheet() {
    std::unique_ptr<MainWindow> Window = build_main_window();
    JsonValue Reply = JsonValue::object();
    Reply.insert(QStringLiteral("update_available"), true);
    Reply.insert(QStringLiteral("latest_version"), QStringLiteral("1.1.0"));
    Reply.insert(QStringLiteral("download_url"), QStringLiteral("https://tallowmere.org/download"));
    MainWindowProbe::on_update_check_result(*Window, Reply);
    return Window;
}

std::unique_ptr<QWidget> build_close_question_sheet() {
    ExitQuestion Question = make_exit_question(
        nullptr, QStringLiteral("Close"),
        {QStringLiteral("grant call \u201cClean Water for Schools\u201d"), QStringLiteral("changes in ProposalMaker")});
    return std::move(Question.Box);
}

// ---------------------------------------------------------------------------------------
// Sheet: main-window-funders

// The styled rail with the Funders row open, the labels showing.
std::unique_ptr<QWidget> build_main_window_funders_sheet() {
    std::unique_ptr<MainWindow> Window = build_main_window();
    named<QPushButton>(*Window, "pushButtonFunderFinder")->setChecked(true);
    return Window;
}

// ---------------------------------------------------------------------------------------
// Sheet: main-window-rail-collapsed

// The open row clicked a second time: the labels fold away and the icon column remains.
std::unique_ptr<QWidget> build_main_window_rail_collapsed_sheet() {
    std::unique_ptr<MainWindow> Window = build_main_window();
    auto* FundersRow = named<QPushButton>(*Window, "pushButtonFunderFinder");
    FundersRow->setChecked(true);
    FundersRow->click();
    return Window;
}

// ---------------------------------------------------------------------------------------
// Sheet: main-window-maker-1366x768

// The window as a laptop screen of 1366 x 768 shows it, rail and heading included, on the
// Proposal Maker with the five-page proposal opened by the screen's first show: the whole
// sheet width in view and every panel tab whole.
std::unique_ptr<QWidget> build_main_window_maker_small_sheet() {
    Proposal Record = proposal_fixture::five_page_proposal(QStringLiteral(TALLOWMERE_TEST_DATA_DIR));
    Record.Title = QStringLiteral("Clean Water for Twelve Villages");
    ProposalRepository().save(Record);
    std::unique_ptr<MainWindow> Window = build_main_window();
    named<QPushButton>(*Window, "pushButtonProposalMaker")->click();
    return Window;
}

}  // namespace

void gallery::add_main_window_sheets(std::vector<GallerySheet>& Sheets) {
    Sheets.insert(Sheets.end(),
                  {
                      {"about-dialog", &build_about_dialog_sheet, QSize()},
                      {"contact-dialog", &build_contact_dialog_sheet, QSize()},
                      {"no-browser-message", &build_no_browser_message_sheet, QSize()},
                      {"main-window", &build_main_window_sheet, QSize(1280, 800)},
                      {"main-window-collapsed", &build_main_window_collapsed_sheet, QSize(1280, 800)},
                      {"main-window-update", &build_main_window_update_sheet, QSize(1280, 800)},
                      {"main-window-funders", &build_main_window_funders_sheet, QSize(1280, 800)},
                      {"main-window-rail-collapsed", &build_main_window_rail_collapsed_sheet, QSize(1280, 800)},
                      {"main-window-maker-1366x768", &build_main_window_maker_small_sheet, SMALL_SCREEN_SIZE},
                      {"close-question", &build_close_question_sheet, QSize()},
                  });
}
