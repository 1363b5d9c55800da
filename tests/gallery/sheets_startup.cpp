// Gallery sheets: Start-up: the splash, failures and the permission wizard.
#include "tests/gallery/gallery_sheet.h"

#include <gtest/gtest.h>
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

#include "desktop/look/font_manager.h"
#include "desktop/look/theme.h"
#include "desktop/registry/registry.h"
#include "platform/config.h"
#include "screens/auth/auth_window.h"
#include "screens/auth/forgot_password_dialog.h"
#include "screens/auth/login_screen.h"
#include "screens/auth/signup_screen.h"
#include "screens/proposal_maker/panel/panel_pages.h"
#include "startup/app_launch.h"
#include "startup/application.h"
#include "tests/support/permission_wizard_view.h"
#include "tests/support/proposal_text.h"
#include "views/permission_wizard.h"
#include "views/splash_screen.h"
#include "widgets/accessibility.h"
#include "widgets/connectivity_indicator.h"
#include "widgets/dialogs.h"
#include "widgets/help_menu.h"
#include "widgets/motion.h"

namespace {

// ---------------------------------------------------------------------------------------
// Sheet: startup-splash

std::unique_ptr<QWidget> build_startup_splash_sheet() {
    auto Splash = std::make_unique<StartupSplashScreen>();
    Splash->showMessage(QStringLiteral("Tallowmere - Viduv Uzedorid Areva v1.0.0\nApplying migrations…"),
                        Qt::AlignBottom | Qt::AlignHCenter, QColor(COLORS[QStringLiteral("on_accent")]));
    return Splash;
}

// ---------------------------------------------------------------------------------------
// Sheet: startup-failure

std::unique_ptr<QWidget> build_startup_failure_sheet() {
    StartupFailureBox Failure = make_startup_failure_box(
        QStringLiteral("MigrationBackupFailedError: Could not create/verify a safety backup of "
                       "/home/ama/Tallowmere_Data/proposals.db -- migration aborted."));
    return std::move(Failure.Box);
}

// ---------------------------------------------------------------------------------------
// Sheet: already-open

std::unique_ptr<QWidget> build_already_open_sheet() {
    return make_already_open_box();
}

// ---------------------------------------------------------------------------------------
// Sheet: unexpected-error

std::unique_ptr<QWidget> build_unexpected_error_sheet() {
    return make_unexpected_error_box(QStringLiteral("The budget template “Field staff 2026” could not be read."));
}

// ---------------------------------------------------------------------------------------
// Sheet: permission-wizard-files

std::unique_ptr<QWidget> build_permission_wizard_files_sheet() {
    auto Dialog = std::make_unique<PermissionWizardDialog>(nullptr, QStringLiteral("Darwin"), NetworkProbes{});
    PermissionPage* Page = wizard_permission_page(*Dialog, 0);
    request_button(*Page)->click();
    EXPECT_TRUE(QTest::qWaitFor([Page] { return !outcome_label(*Page)->text().isEmpty(); }, 10000));
    return Dialog;
}

// ---------------------------------------------------------------------------------------
// Sheet: permission-wizard-network

std::unique_ptr<QWidget> build_permission_wizard_network_sheet() {
    auto Dialog = std::make_unique<PermissionWizardDialog>(nullptr, QStringLiteral("Darwin"),
                                                           NetworkProbes{[] { return false; }, [] { return true; }});
    wizard_next_button(*Dialog)->click();
    wizard_next_button(*Dialog)->click();
    PermissionPage* Page = wizard_permission_page(*Dialog, 2);
    request_button(*Page)->click();
    EXPECT_TRUE(QTest::qWaitFor([Page] { return !outcome_label(*Page)->text().isEmpty(); }, 10000));
    return Dialog;
}

// ---------------------------------------------------------------------------------------
// Sheet: permission-wizard-windows

std::unique_ptr<QWidget> build_permission_wizard_windows_sheet() {
    return std::make_unique<PermissionWizardDialog>(nullptr, QStringLiteral("Windows"), NetworkProbes{});
}

}  // namespace

void gallery::add_startup_sheets(std::vector<GallerySheet>& Sheets) {
    Sheets.insert(Sheets.end(), {
                                    {"startup-splash", &build_startup_splash_sheet, QSize(480, 486)},
                                    {"startup-failure", &build_startup_failure_sheet, QSize()},
                                    {"already-open", &build_already_open_sheet, QSize()},
                                    {"unexpected-error", &build_unexpected_error_sheet, QSize()},
                                    {"permission-wizard-files", &build_permission_wizard_files_sheet, QSize()},
                                    {"permission-wizard-network", &build_permission_wizard_network_sheet, QSize()},
                                    {"permission-wizard-windows", &build_permission_wizard_windows_sheet, QSize()},
                                });
}
