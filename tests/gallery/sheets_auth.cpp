// Gallery sheets: The sign-in window, sign-up page, reset dialog and recovery code.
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
#include "desktop/look/theme.h"
#include "desktop/registry/registry.h"
#include "platform/config.h"
#include "screens/auth/auth_window.h"
#include "screens/auth/forgot_password_dialog.h"
#include "screens/auth/login_screen.h"
#include "screens/auth/recovery_code_dialog.h"
#include "screens/auth/signup_screen.h"
#include "screens/proposal_maker/panel/panel_pages.h"
#include "startup/app_launch.h"
#include "tests/support/auth_probe.h"
#include "tests/support/pdf_reader.h"
#include "tests/support/proposal_text.h"
#include "tests/support/qt_message_capture.h"
#include "views/main_window.h"
#include "views/permission_wizard.h"
#include "widgets/accessibility.h"
#include "widgets/chip_field.h"
#include "widgets/dialogs.h"
#include "widgets/feedback.h"
#include "widgets/help_menu.h"
#include "widgets/interaction_polish.h"
#include "widgets/kit/widgets_common.h"
#include "widgets/motion.h"
#include "widgets/ribbon_icons.h"
#include "widgets/searchable_combo_box.h"

namespace {

// The reset dialog on its first tab, a code sent and a wrong code typed.
std::unique_ptr<QWidget> build_forgot_password_email_sheet() {
    auto Dialog = std::make_unique<ForgotPasswordDialog>(QStringLiteral("amina@example.org"));
    OnlineResetTab* Tab = AuthProbe::online_tab(*Dialog);
    AuthProbe::send_button(*Tab)->setText(QStringLiteral("Send new code"));
    AuthProbe::set_status(*Tab, forgot_password::code_sent_message(QStringLiteral("amina@example.org")));
    AuthProbe::code_input(*Tab)->setText(QStringLiteral("482913"));
    AuthProbe::code_error(*Tab)->show_for(forgot_password::wrong_code_message(2), false);
    return Dialog;
}

// The reset dialog on its recovery-code tab, the code refused.
std::unique_ptr<QWidget> build_forgot_password_recovery_sheet() {
    auto Dialog = std::make_unique<ForgotPasswordDialog>(QStringLiteral("amina@example.org"));
    RecoveryCodeResetTab* Tab = AuthProbe::recovery_tab(*Dialog);
    AuthProbe::tabs(*Dialog)->setCurrentWidget(Tab);
    AuthProbe::recovery_code_input(*Tab)->setText(QStringLiteral("ABCD-EFGH-JKLM-NPQR-STUV-WXY2"));
    AuthProbe::recovery_code_error(*Tab)->show_for(forgot_password::MESSAGE_RECOVERY_MISMATCH, false);
    return Dialog;
}

// A new account's recovery code, just copied.
std::unique_ptr<QWidget> build_recovery_code_sheet() {
    auto Dialog = std::make_unique<RecoveryCodeDialog>(QStringLiteral("K7QW3MZP9TXB4HNC8RVD2JFY"));
    for (QPushButton* Button : Dialog->findChildren<QPushButton*>()) {
        if (Button->text() == COPY_LABEL) {
            Button->click();
        }
    }
    // Held as just copied, however long the sheet takes to be photographed.
    for (QTimer* Timer : Dialog->findChildren<QTimer*>()) {
        if (Timer->isActive() && Timer->interval() == COPIED_FEEDBACK_MS) {
            Timer->stop();
        }
    }
    return Dialog;
}

// The recovery code saved as a file: the status line names the path under both rows.
std::unique_ptr<RecoveryCodeDialog> recovery_code_saved() {
    auto Dialog = opened(std::make_unique<RecoveryCodeDialog>(QStringLiteral("K7QW3MZP9TXB4HNC8RVD2JFY")));
    const QString Folder = QDir::home().filePath(QStringLiteral("Documents"));
    QDir().mkpath(Folder);
    DialogHandlers Handlers;
    Handlers.SaveFile = [&Folder](QWidget*, const QString&, const QString&, const QString&) {
        return Folder + QStringLiteral("/Tallowmere-recovery-code.txt");
    };
    const ScopedDialogHandlers Scope(Handlers);
    for (QPushButton* Button : Dialog->findChildren<QPushButton*>()) {
        if (Button->text() == QStringLiteral("Save as .txt")) {
            QTest::mouseClick(Button, Qt::LeftButton);
        }
    }
    QApplication::processEvents();
    return Dialog;
}

std::unique_ptr<QWidget> build_recovery_code_saved_sheet() {
    return recovery_code_saved();
}

// Saved, then copied, the pointer still on "Copied ✓" (its label bold).
std::unique_ptr<QWidget> build_recovery_code_copied_sheet() {
    std::unique_ptr<RecoveryCodeDialog> Dialog = recovery_code_saved();
    for (QPushButton* Button : Dialog->findChildren<QPushButton*>()) {
        if (Button->text() == COPY_LABEL) {
            QTest::mouseClick(Button, Qt::LeftButton);
            QTest::mouseMove(Button);
        }
    }
    QApplication::processEvents();
    return Dialog;
}

// The recovery-code tab after Reset with no code: the error between the code field and
// the new password, whose hint stays clear of the field.
std::unique_ptr<QWidget> build_forgot_password_hint_sheet() {
    auto Dialog = opened(std::make_unique<ForgotPasswordDialog>(QStringLiteral("amina@example.org")));
    RecoveryCodeResetTab* Tab = AuthProbe::recovery_tab(*Dialog);
    AuthProbe::tabs(*Dialog)->setCurrentWidget(Tab);
    AuthProbe::new_password_input(*Tab)->setText(QStringLiteral("river-bend-42"));
    QTest::mouseClick(AuthProbe::reset_button(*Tab), Qt::LeftButton);
    QApplication::processEvents();
    return Dialog;
}

// The e-mailed-code tab with its longest texts at once: the code-sent line for a long
// address, the not-found and failed-check errors, and the offline form error.
std::unique_ptr<QWidget> build_forgot_password_longest_error_sheet() {
    auto Dialog = opened(std::make_unique<ForgotPasswordDialog>(QStringLiteral("amina@example.org")));
    OnlineResetTab* Tab = AuthProbe::online_tab(*Dialog);
    AuthProbe::send_button(*Tab)->setText(QStringLiteral("Send new code"));
    AuthProbe::set_status(
        *Tab, forgot_password::code_sent_message(QStringLiteral("amina.okafor@lakebasintrust.example.org")));
    AuthProbe::email_error(*Tab)->show_for(forgot_password::MESSAGE_NOT_FOUND, false);
    AuthProbe::code_input(*Tab)->setText(QStringLiteral("482913"));
    AuthProbe::code_error(*Tab)->show_for(forgot_password::MESSAGE_RESET_FAILED, false);
    AuthProbe::form_error(*Tab)->show_for(forgot_password::MESSAGE_RESET_OFFLINE, false);
    QApplication::processEvents();
    return Dialog;
}

// The sign-up page as the sign-in window first shows it.
std::unique_ptr<QWidget> build_signup_empty_sheet() {
    return std::make_unique<SignUpScreen>();
}

// The sign-up page after a refused Create account: field errors, a medium password.
std::unique_ptr<QWidget> build_signup_errors_sheet() {
    auto Page = std::make_unique<SignUpScreen>();
    AuthProbe::full_name_input(*Page)->setText(QStringLiteral("A"));
    AuthProbe::email_input(*Page)->setText(QStringLiteral("amina@example"));
    AuthProbe::organization_input(*Page)->setText(QStringLiteral("Lake Basin Trust"));
    AuthProbe::country_combo(*Page)->set_current_value(QStringLiteral("Kenya"));
    AuthProbe::phone_number_input(*Page)->setText(QStringLiteral("0700 123 456"));
    AuthProbe::password_input(*Page)->setText(QStringLiteral("riverBend42"));
    AuthProbe::confirm_password_input(*Page)->setText(QStringLiteral("riverBend4"));
    AuthProbe::validate_all(*Page);
    return Page;
}

// The sign-in window on one of its pages, whatever the accounts of the gallery's home.
std::unique_ptr<AuthWindow> auth_window_on(bool IsLogin) {
    auto Window = std::make_unique<AuthWindow>();
    if (IsLogin) {
        AuthProbe::email_input(*AuthProbe::login_screen(*Window))->setText(QStringLiteral("amina@example.org"));
        AuthProbe::show_login(*Window);
    } else {
        AuthProbe::show_signup(*Window);
    }
    return Window;
}

std::unique_ptr<QWidget> build_auth_window_signup_sheet() {
    return auth_window_on(false);
}

std::unique_ptr<QWidget> build_auth_window_login_sheet() {
    return auth_window_on(true);
}

// The sign-in page after five wrong passwords: the lockout counting down.
std::unique_ptr<QWidget> build_auth_window_lockout_sheet() {
    std::unique_ptr<AuthWindow> Window = auth_window_on(true);
    AuthProbe::password_input(*AuthProbe::login_screen(*Window))->setText(QStringLiteral("wrong-pass-5"));
    AuthProbe::begin_lockout(*AuthProbe::login_screen(*Window), 57);
    return Window;
}

}  // namespace

void gallery::add_auth_sheets(std::vector<GallerySheet>& Sheets) {
    Sheets.insert(Sheets.end(),
                  {
                      {"forgot-password-email-code", &build_forgot_password_email_sheet, QSize()},
                      {"forgot-password-recovery-code", &build_forgot_password_recovery_sheet, QSize()},
                      {"recovery-code-dialog", &build_recovery_code_sheet, QSize()},
                      {"recovery-code-saved", &build_recovery_code_saved_sheet, QSize()},
                      {"recovery-code-copied", &build_recovery_code_copied_sheet, QSize()},
                      {"forgot-password-hint", &build_forgot_password_hint_sheet, QSize()},
                      {"forgot-password-longest-error", &build_forgot_password_longest_error_sheet, QSize()},
                      {"signup-page-empty", &build_signup_empty_sheet, QSize(576, 700)},
                      {"signup-page-errors", &build_signup_errors_sheet, QSize(576, 700)},
                      {"auth-window-signup", &build_auth_window_signup_sheet, QSize(960, 700)},
                      {"auth-window-login", &build_auth_window_login_sheet, QSize(960, 700)},
                      {"auth-window-lockout", &build_auth_window_lockout_sheet, QSize(960, 700)},
                  });
}
