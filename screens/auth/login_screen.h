#pragma once

#include <QString>
#include <QWidget>

class AuthService;
class FieldError;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

// The sign-in page's texts; the sign-up page and the account dialogs have messages of the
// same names with other wording.
namespace login {

extern const QString MESSAGE_PASSWORD_RESET;
inline const QString MESSAGE_EMAIL = QStringLiteral("Enter the email address you signed up with.");
inline const QString MESSAGE_PASSWORD = QStringLiteral("Enter your password.");
inline const QString MESSAGE_NOT_FOUND =
    QStringLiteral("No account on this computer uses that email. Check it, or create an account.");
extern const QString MESSAGE_WRONG_PASSWORD;
extern const QString MESSAGE_UNKNOWN;
// Seconds of lockout when the account service reports one without a count.
inline constexpr int DEFAULT_LOCKOUT_SECONDS = 60;

// "Too many wrong passwords. For your security, try again in <n> s."
QString lockout_message(int SecondsLeft);
// The lock that no wrong password began: the sign-in records were removed or changed.
QString changed_records_lock_message(int SecondsLeft);

}  // namespace login

// The sign-in page: e-mail address, password, keep-signed-in choice, the forgot-password
// dialog and the way to the sign-up page. Each showing goes through reset(). A lockout
// reported by the account service is counted down here, one second per tick, with the
// Sign in button disabled; the page keeps counting while hidden. Registered as the
// screen "Login". GUI thread only; the account service is called synchronously.
class LoginScreen : public QWidget {
    Q_OBJECT
    friend class AuthProbe;

public:
    explicit LoginScreen(QWidget* Parent = nullptr);

    // Back to the starting look: no notice, no password, no field errors, the last
    // address suggested into an empty e-mail field, the focus where typing goes next. A
    // running lockout goes on.
    void reset();

signals:
    void SignedIn();
    void CreateAccountRequested();

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    // The attempt (Sign in, or Return in either field).
    void _on_sign_in_clicked();
    // One second of lockout has passed.
    void _on_lockout_tick();
    void _on_forgot_password_clicked();
    void _clear_errors();
    void _show_notice(const QString& Message);
    // IsChangedRecords: the lock came from changed sign-in records, not wrong passwords.
    void _begin_lockout(int SecondsRemaining, bool IsChangedRecords = false);
    void _apply_lockout_state();
    void _on_toggle_password_visibility(bool IsChecked);

    QTimer* _lockout_timer = nullptr;
    QLabel* _notice_label = nullptr;
    QLineEdit* _email_input = nullptr;
    FieldError* _email_error = nullptr;
    QLineEdit* _password_input = nullptr;
    QPushButton* _password_toggle_button = nullptr;
    FieldError* _password_error = nullptr;
    QPushButton* _forgot_password_link = nullptr;
    QCheckBox* _keep_signed_in_checkbox = nullptr;
    FieldError* _form_error = nullptr;
    QPushButton* _sign_in_button = nullptr;
    QPushButton* _create_account_link = nullptr;
    QWidget* _create_account_row = nullptr;

    AuthService& _auth_service;
    int _lockout_seconds_left = 0;
    bool _is_changed_records_lock = false;
};

// Registers LoginScreen as the screen "Login".
void register_login_screen();
