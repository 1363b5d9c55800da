#pragma once

#include <QDialog>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "platform/background.h"
#include "screens/auth/widgets_common.h"

class AuthService;
class FieldError;
class QBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QThread;
class QVBoxLayout;

// "Reset your password": a forgotten password is set anew either with a code the account
// service e-mails (online) or with the recovery code saved at sign-up (offline).
//
// Feedback convention: a problem with one field shows under that field (marking it and
// taking the focus); a problem of no single field shows as the form error above the
// Reset button; progress and success use the neutral status line, so colour is never
// the only thing that tells an error from a status.

// The texts live in their own namespace: the sign-up and sign-in pages have messages
// of the same names with other wording.
namespace forgot_password {

inline constexpr int DIALOG_MIN_WIDTH_PX = 440;
inline constexpr int TAB_CONTENT_MARGIN_PX = 16;
extern const QString RECOVERY_CODE_PLACEHOLDER;
extern const QString TAB_EMAIL_CODE;
extern const QString TAB_RECOVERY_CODE;

inline const QString MESSAGE_EMAIL = QStringLiteral("Enter the email address you signed up with.");
inline const QString MESSAGE_PASSWORD = QStringLiteral("Use at least 8 characters, with a letter and a number.");
inline const QString MESSAGE_NOT_FOUND =
    QStringLiteral("No account on this computer uses that email. Check it, or use the email you signed up with.");
extern const QString MESSAGE_CODE;
extern const QString MESSAGE_RECOVERY_CODE;
extern const QString MESSAGE_SEND_OFFLINE;
extern const QString MESSAGE_RESET_OFFLINE;
extern const QString MESSAGE_RATE_LIMITED;
extern const QString MESSAGE_UNAVAILABLE;
extern const QString MESSAGE_SEND_FAILED;
extern const QString MESSAGE_EXPIRED;
extern const QString MESSAGE_TOO_MANY_ATTEMPTS;
extern const QString MESSAGE_RESET_FAILED;
extern const QString MESSAGE_RECOVERY_MISMATCH;

// The wrong-code message: a whole sentence for every count; none left reads as too many.
QString wrong_code_message(int AttemptsLeft);
// The status line after a code went out, naming the address as given.
QString code_sent_message(const QString& Email);

}  // namespace forgot_password

// What both tabs share: e-mail and new-password fields with their errors, the status
// line, the form error and the footer with the tab's Reset button. Abstract: a tab
// overrides errors and on_reset_clicked and builds its own column from these pieces.
class ResetTab : public QWidget {
    Q_OBJECT
    friend class AuthProbe;

public:
    ResetTab(const QString& Email, AuthService& AuthServiceInstance, std::function<void()> OnDone,
             QWidget* Parent = nullptr);

    // The normalised address whose password this tab reset; "" until then.
    QString reset_email() const { return _reset_email; }
    // The tab's Reset button, which the dialog makes the default of the shown tab.
    QPushButton* reset_button() const { return _reset_button; }

protected:
    QLineEdit* _email_input = nullptr;
    FieldError* _email_error = nullptr;
    QLineEdit* _new_password_input = nullptr;
    FieldError* _new_password_error = nullptr;
    QLabel* _status_label = nullptr;
    FieldError* _form_error = nullptr;
    QPushButton* _reset_button = nullptr;

    // The labelled new-password field with its hint and error.
    QWidget* password_field();
    void add_footer(QBoxLayout* Layout, const QString& ButtonText = QStringLiteral("Reset password"));
    // Typing into a field clears its own error and the form error; text set by the
    // program clears nothing.
    void wire_clearing(const QList<QPair<QLineEdit*, FieldError*>>& Pairs);
    void set_status(const QString& Message);
    void clear_all_errors();
    virtual QList<FieldError*> errors() const;
    // The trimmed, lower-cased address, or nothing after showing MESSAGE_EMAIL.
    std::optional<QString> checked_email();
    // The password as typed, or nothing after showing MESSAGE_PASSWORD.
    std::optional<QString> checked_password();
    void finish(const QString& Email);
    virtual void on_reset_clicked();

    QString _reset_email;
    AuthService& _auth_service;
    std::function<void()> _on_done;
};

// "Email a code": Send code and Reset password each run their account-service call on a
// worker thread; the answers come back here on the GUI thread.
class OnlineResetTab : public ResetTab {
    Q_OBJECT
    friend class AuthProbe;

public:
    OnlineResetTab(const QString& Email, AuthService& AuthServiceInstance, std::function<void()> OnDone,
                   QWidget* Parent = nullptr);

    // Whether a code check is under way; the dialog does not close meanwhile.
    bool is_checking() const { return _is_checking; }
    // Send code, whose two labels the dialog reserves room for.
    QPushButton* send_button() const { return _send_button; }

signals:
    void CheckingChanged(bool IsChecking);

private:
    QList<FieldError*> errors() const override;
    void on_reset_clicked() override;
    void _on_send_clicked();
    // Reply: the service's answer, nothing when it could not be reached.
    void _on_send_response(const std::optional<JsonValue>& Reply);
    // Result: nothing when the check got no answer.
    void _on_reset_response(const std::optional<OtpResetResult>& Result);

    QPushButton* _send_button = nullptr;
    QLineEdit* _code_input = nullptr;
    FieldError* _code_error = nullptr;
    QString _sending_to;
    QString _resetting_email;
    QList<BackgroundRun> _threads;

    bool _is_checking = false;
};

// "Use recovery code": checks the saved code on this computer, on the GUI thread.
class RecoveryCodeResetTab : public ResetTab {
    Q_OBJECT
    friend class AuthProbe;

public:
    RecoveryCodeResetTab(const QString& Email, AuthService& AuthServiceInstance, std::function<void()> OnDone,
                         QWidget* Parent = nullptr);

private:
    QList<FieldError*> errors() const override;
    void on_reset_clicked() override;

    QLineEdit* _recovery_code_input = nullptr;
    FieldError* _recovery_code_error = nullptr;
};

// Accepted only once a password was reset, and then it closes itself; Close and Escape
// reject it. While a code is being checked nothing finishes or closes it (Close, Escape,
// the window's close button and the other tab's Reset wait for the answer), so a
// password the service lets through is never reported as unchanged and no second reset
// races the check. An answer that comes after the dialog is gone is dropped.
class ForgotPasswordDialog : public QDialog {
    Q_OBJECT
    friend class AuthProbe;

public:
    explicit ForgotPasswordDialog(const QString& Email = QString(), QWidget* Parent = nullptr);

    // The address of the tab that reset a password; "" when none did.
    QString reset_email() const;
    // Refused while a code is checked; every way out (accept, reject, close) ends here.
    void done(int Result) override;

private:
    QTabWidget* _tabs = nullptr;
    OnlineResetTab* _online_tab = nullptr;
    RecoveryCodeResetTab* _recovery_tab = nullptr;
    QPushButton* _close_button = nullptr;

    void _on_tab_changed(int Index);
};
