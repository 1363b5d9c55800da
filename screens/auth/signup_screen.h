#pragma once

#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <tuple>

class AuthService;
class FieldError;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QVBoxLayout;
class SearchableComboBox;

// The sign-up page of the sign-in window: full name, e-mail, organisation, country with
// its dialling code, phone and a password typed twice, checked as the person goes, with a
// strength meter. A successful sign-up shows the one-time recovery code, then reports
// SignedUp. Everything runs on the GUI thread, the account service's call included.

// Texts of this page; the sign-in page and the reset dialog have messages of the same
// names with other wording.
namespace signup {

extern const QString REQUIRED_LEGEND;
extern const QString DEFAULT_DIAL_CODE;
inline constexpr int DIAL_CODE_WIDTH_PX = 96;

extern const QString MESSAGE_FULL_NAME;
extern const QString MESSAGE_EMAIL;  // names the e-mail field's example address
extern const QString MESSAGE_ORGANIZATION;
extern const QString MESSAGE_COUNTRY;
extern const QString MESSAGE_PHONE;
inline const QString MESSAGE_PASSWORD = QStringLiteral("Use at least 8 characters, with a letter and a number.");
extern const QString MESSAGE_CONFIRM;

extern const QString STRENGTH_LABELS[4];
// Colours of the bar by score, taken from the theme once.
extern const QString STRENGTH_COLORS[4];

inline const QString CREATE_ACCOUNT_LABEL = QStringLiteral("Create account");
extern const QString CREATING_ACCOUNT_LABEL;
extern const QString CREATING_ACCOUNT_TOOLTIP;

}  // namespace signup

class SignUpScreen : public QWidget {
    Q_OBJECT
    friend class AuthProbe;

public:
    explicit SignUpScreen(QWidget* Parent = nullptr);
    ~SignUpScreen() override;

    // Whether any of the six text fields holds more than white space.
    bool has_typed_anything() const;
    // Back to the starting look; keeps the chosen country and every accessible name.
    void reset();

    // One field with a check: the check answers "" when the field is fine, else its message.
    struct FieldRule {
        QWidget* Widget;
        FieldError* Error;
        std::function<QString()> Check;
    };

signals:
    void SignedUp(const QString& Email);
    void SwitchToLoginRequested();

private:
    QList<FieldRule> _field_rules() const;
    // Every check at once; focus to the first failing field. True when all pass.
    bool _validate_all();
    // The digits of the phone number, of any script, in order; nothing else.
    QString _phone_digits() const;
    void _apply_dial_code_for_country();
    void _set_busy(bool IsBusy, const QString& Text = signup::CREATE_ACCOUNT_LABEL);

    QLineEdit* _full_name_input = nullptr;
    QLineEdit* _email_input = nullptr;
    QLineEdit* _organization_input = nullptr;
    SearchableComboBox* _country_combo = nullptr;
    SearchableComboBox* _dial_code_combo = nullptr;
    QLineEdit* _phone_number_input = nullptr;
    QLineEdit* _password_input = nullptr;
    QPushButton* _password_toggle_button = nullptr;
    QProgressBar* _strength_bar = nullptr;
    QLabel* _password_hint = nullptr;
    QLineEdit* _confirm_password_input = nullptr;
    FieldError* _full_name_error = nullptr;
    FieldError* _email_error = nullptr;
    FieldError* _organization_error = nullptr;
    FieldError* _country_error = nullptr;
    FieldError* _phone_error = nullptr;
    FieldError* _password_error = nullptr;
    FieldError* _confirm_error = nullptr;
    FieldError* _form_error = nullptr;
    QPushButton* _submit_button = nullptr;
    QPushButton* _sign_in_link = nullptr;

    void _build_header(QVBoxLayout* Layout);
    void _build_fields(QVBoxLayout* Layout);
    void _build_actions(QVBoxLayout* Layout);
    void _wire_validation();
    void _set_tab_order();
    void _name_required_fields();
    static void _validate_on_leave(QLineEdit* Edit, FieldError* Error, const std::function<QString()>& Check);
    void _sync_password_hint();
    void _on_password_changed(const QString& Text);
    void _on_toggle_password_visibility(bool IsChecked);
    void _on_country_changed();
    // The phone box's example follows the calling code.
    void _show_phone_example();
    void _on_dial_code_changed();
    void _on_submit_clicked();

    AuthService& _auth_service;
    bool _is_setting_dial_code = false;
    bool _is_dial_code_user_chosen = false;
};

// Registers SignUpScreen under the screen key "SignUp"; called once at start-up.
void register_signup_screen();
