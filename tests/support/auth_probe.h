/*
 * Opens the sign-in window, its pages and the reset dialog to tests through one set of static
 * methods. Names such as email_error repeat across the pages, and the type of the first argument
 * picks the right one. Getters take a const object and return the page's own widgets, which stay
 * the page's; methods that run a step take a changeable object and call the page's method at once,
 * without a click or a timer. A test usually starts at the window or dialog, takes a page from it
 * and passes that page back in.
 */
#pragma once

#include <QList>
#include <QString>

#include "screens/auth/auth_window.h"
#include "screens/auth/forgot_password_dialog.h"
#include "screens/auth/login_screen.h"
#include "screens/auth/signup_screen.h"

// What tests see of the sign-in window, its two pages and the reset dialog that a person
// cannot: their fields, buttons and error lines as the pages hold them, and their steps
// run directly (a lockout begun or ticked, a notice shown, a page switched, every check
// of the sign-up form at once).
class AuthProbe {
public:
    // Sign-up page.
    static FieldError* confirm_error(const SignUpScreen& Page) { return Page._confirm_error; }
    static QLineEdit* confirm_password_input(const SignUpScreen& Page) { return Page._confirm_password_input; }
    static SearchableComboBox* country_combo(const SignUpScreen& Page) { return Page._country_combo; }
    static FieldError* country_error(const SignUpScreen& Page) { return Page._country_error; }
    static SearchableComboBox* dial_code_combo(const SignUpScreen& Page) { return Page._dial_code_combo; }
    static FieldError* email_error(const SignUpScreen& Page) { return Page._email_error; }
    static QLineEdit* email_input(const SignUpScreen& Page) { return Page._email_input; }
    // The page builds this list on each call and it is returned by value, so a list kept by a test
    // does not follow later calls.
    static QList<SignUpScreen::FieldRule> field_rules(const SignUpScreen& Page) { return Page._field_rules(); }
    static FieldError* form_error(const SignUpScreen& Page) { return Page._form_error; }
    static FieldError* full_name_error(const SignUpScreen& Page) { return Page._full_name_error; }
    static QLineEdit* full_name_input(const SignUpScreen& Page) { return Page._full_name_input; }
    static FieldError* organization_error(const SignUpScreen& Page) { return Page._organization_error; }
    static QLineEdit* organization_input(const SignUpScreen& Page) { return Page._organization_input; }
    static FieldError* password_error(const SignUpScreen& Page) { return Page._password_error; }
    // A plain label, unlike the error lines around it, so it is read as a QLabel and not as a
    // FieldError.
    static QLabel* password_hint(const SignUpScreen& Page) { return Page._password_hint; }
    static QLineEdit* password_input(const SignUpScreen& Page) { return Page._password_input; }
    static QPushButton* password_toggle_button(const SignUpScreen& Page) { return Page._password_toggle_button; }
    // Asks the page for its own reading of the number, which need not equal the raw text in
    // phone_number_input.
    static QString phone_digits(const SignUpScreen& Page) { return Page._phone_digits(); }
    static FieldError* phone_error(const SignUpScreen& Page) { return Page._phone_error; }
    static QLineEdit* phone_number_input(const SignUpScreen& Page) { return Page._phone_number_input; }
    static QPushButton* sign_in_link(const SignUpScreen& Page) { return Page._sign_in_link; }
    static QProgressBar* strength_bar(const SignUpScreen& Page) { return Page._strength_bar; }
    static QPushButton* submit_button(const SignUpScreen& Page) { return Page._submit_button; }
    // Runs the page's check without pressing the submit button and returns the page's verdict. The
    // page is not const here, as the check may change what it shows.
    static bool validate_all(SignUpScreen& Page) { return Page._validate_all(); }

    // Sign-in page.
    static void begin_lockout(LoginScreen& Page, int SecondsRemaining, bool IsChangedRecords = false) {
        // With the last argument left out this is an ordinary lockout: begin_lockout(Page, 30)
        // calls _begin_lockout(30, false).
        Page._begin_lockout(SecondsRemaining, IsChangedRecords);
    }
    static QPushButton* create_account_link(const LoginScreen& Page) { return Page._create_account_link; }
    static QWidget* create_account_row(const LoginScreen& Page) { return Page._create_account_row; }
    static FieldError* email_error(const LoginScreen& Page) { return Page._email_error; }
    static QLineEdit* email_input(const LoginScreen& Page) { return Page._email_input; }
    static QPushButton* forgot_password_link(const LoginScreen& Page) { return Page._forgot_password_link; }
    static FieldError* form_error(const LoginScreen& Page) { return Page._form_error; }
    static QCheckBox* keep_signed_in_checkbox(const LoginScreen& Page) { return Page._keep_signed_in_checkbox; }
    static QTimer* lockout_timer(const LoginScreen& Page) { return Page._lockout_timer; }
    static QLabel* notice_label(const LoginScreen& Page) { return Page._notice_label; }
    // Runs one tick directly, so a test can step through a lockout without waiting for
    // lockout_timer to fire.
    static void on_lockout_tick(LoginScreen& Page) { Page._on_lockout_tick(); }
    static FieldError* password_error(const LoginScreen& Page) { return Page._password_error; }
    static QLineEdit* password_input(const LoginScreen& Page) { return Page._password_input; }
    static QPushButton* password_toggle_button(const LoginScreen& Page) { return Page._password_toggle_button; }
    // The message goes through the page's own step; notice_label then gives the label to look at.
    static void show_notice(LoginScreen& Page, const QString& Message) { Page._show_notice(Message); }
    static QPushButton* sign_in_button(const LoginScreen& Page) { return Page._sign_in_button; }
    // A copy of the number at this moment; after another tick it has to be read again.
    static int lockout_seconds_left(const LoginScreen& Page) { return Page._lockout_seconds_left; }

    // The window.
    static LoginScreen* login_screen(const AuthWindow& Window) { return Window._login_screen; }
    static void show_login(AuthWindow& Window) { Window._show_login(); }
    static void show_signup(AuthWindow& Window) { Window._show_signup(); }
    static SignUpScreen* signup_screen(const AuthWindow& Window) { return Window._signup_screen; }
    // Comparing the stack's currentWidget() with login_screen or signup_screen tells which page is
    // showing after a switch.
    static QStackedWidget* stack(const AuthWindow& Window) { return Window._stack; }

    // Either reset tab.
    static FieldError* email_error(const ResetTab& Tab) { return Tab._email_error; }
    // Taking the ResetTab base by reference lets one method serve any tab type derived from it.
    static QLineEdit* email_input(const ResetTab& Tab) { return Tab._email_input; }
    // The tab itself decides which error lines belong in this list; nothing is added or left out
    // here.
    static QList<FieldError*> errors(const ResetTab& Tab) { return Tab.errors(); }
    static FieldError* form_error(const ResetTab& Tab) { return Tab._form_error; }
    static FieldError* new_password_error(const ResetTab& Tab) { return Tab._new_password_error; }
    static QLineEdit* new_password_input(const ResetTab& Tab) { return Tab._new_password_input; }
    // Calls the handler even when reset_button is disabled, whereas click() on a disabled button
    // does nothing. A test of the button's state has to go through the button.
    static void on_reset_clicked(ResetTab& Tab) { Tab.on_reset_clicked(); }
    static QPushButton* reset_button(const ResetTab& Tab) { return Tab._reset_button; }
    static void set_status(ResetTab& Tab, const QString& Message) { Tab.set_status(Message); }
    static QLabel* status_label(const ResetTab& Tab) { return Tab._status_label; }

    // The e-mailed code tab.
    static FieldError* code_error(const OnlineResetTab& Tab) { return Tab._code_error; }
    static QLineEdit* code_input(const OnlineResetTab& Tab) { return Tab._code_input; }
    static QPushButton* send_button(const OnlineResetTab& Tab) { return Tab._send_button; }
    // Returns the tab's own list by reference, not a copy: changes made through it change the tab,
    // and the reference must not outlive the tab.
    static QList<BackgroundRun>& threads(OnlineResetTab& Tab) { return Tab._threads; }

    // The recovery code tab.
    static FieldError* recovery_code_error(const RecoveryCodeResetTab& Tab) { return Tab._recovery_code_error; }
    // Separate from code_input, which belongs to the other tab type; passing the wrong tab does
    // not compile.
    static QLineEdit* recovery_code_input(const RecoveryCodeResetTab& Tab) { return Tab._recovery_code_input; }

    // The reset dialog.
    static QPushButton* close_button(const ForgotPasswordDialog& Dialog) { return Dialog._close_button; }
    // The pointer has the tab's exact type, so code_input(*online_tab(Dialog)) compiles, which a
    // plain ResetTab would not allow.
    static OnlineResetTab* online_tab(const ForgotPasswordDialog& Dialog) { return Dialog._online_tab; }
    static RecoveryCodeResetTab* recovery_tab(const ForgotPasswordDialog& Dialog) { return Dialog._recovery_tab; }
    static QTabWidget* tabs(const ForgotPasswordDialog& Dialog) { return Dialog._tabs; }
};
