/*
 * Builds the sign-in page and carries one attempt from the form to the account service and back to
 * something the person can see. A click on Sign in, or Return in the password field, ends in
 * _on_sign_in_clicked(), which checks the fields locally, calls the service synchronously and then
 * emits SignedIn or shows an error chosen by status. A "locked" answer starts a countdown in
 * _lockout_seconds_left. That counter, not the timer, decides whether an attempt may run, whether
 * the button is enabled and whether the form error may be cleared. reset() prepares the page for a
 * showing and keeps the counter as it is.
 */
#include "screens/auth/login_screen.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "auth/auth_service.h"
#include "desktop/look/font_manager.h"
#include "desktop/registry/screen_factory.h"
#include "screens/auth/forgot_password_dialog.h"
#include "screens/auth/widgets_common.h"
#include "utils/text_utils.h"
#include "widgets/dialogs.h"
#include "widgets/feedback.h"
#include "widgets/kit/widgets_common.h"

namespace login {

// A const at namespace scope is private to its source file by default. The extern declarations in
// the header are what let other files link to these, so the header has to be included above them.
const QString MESSAGE_PASSWORD_RESET = QStringLiteral("✓ Password changed. Sign in with your new password.");
const QString MESSAGE_WRONG_PASSWORD =
    QStringLiteral("That password isn't right. Try again, or use “Forgot password?”.");
const QString MESSAGE_UNKNOWN =
    QStringLiteral("Couldn’t sign you in just now. Try again, and if it keeps happening, restart Tallowmere.");

QString lockout_message(int SecondsLeft) {
    return QStringLiteral("Too many wrong passwords. For your security, try again in ") + QString::number(SecondsLeft) +
           QStringLiteral(" s.");
}

QString changed_records_lock_message(int SecondsLeft) {
    return QStringLiteral(
               "Sign-in is paused for your security: the sign-in records on this computer were changed or "
               "removed outside Tallowmere. Try again in ") +
           QString::number(SecondsLeft) + QStringLiteral(" s, or use “Forgot password?” with your recovery code.");
}

}  // namespace login

namespace {

// The wait cursor for as long as the account service works, restored also when it throws.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    // Qt keeps override cursors on a stack. A copy would pop once more than was pushed and take
    // away a cursor that somebody else had set.
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

bool is_return_key(const QEvent* Event) {
    // This test has to precede the cast, which is valid only for a real key event. Key releases
    // are refused as well, so one stroke counts once.
    if (Event->type() != QEvent::KeyPress) {
        return false;
    }
    const int Key = static_cast<const QKeyEvent*>(Event)->key();
    // Qt reports the main key as Key_Return and the one on the number pad as Key_Enter.
    return Key == Qt::Key_Return || Key == Qt::Key_Enter;
}

}  // namespace

LoginScreen::LoginScreen(QWidget* Parent) : QWidget(Parent), _auth_service(AuthService::instance()) {
    _lockout_timer = new QTimer(this);
    // The timer repeats but is not started here: _begin_lockout() starts it and _on_lockout_tick()
    // stops it. The countdown counts its ticks and does not read a clock.
    _lockout_timer->setInterval(1000);
    _lockout_timer->setSingleShot(false);
    connect(_lockout_timer, &QTimer::timeout, this, &LoginScreen::_on_lockout_tick);
    _lockout_seconds_left = 0;

    QVBoxLayout* Column = build_auth_page(this, QStringLiteral("LoginCanvas"), NARROW_FORM_MAX_WIDTH_PX);
    Column->addSpacing(24);

    auto* Header = new QVBoxLayout();
    Header->setSpacing(4);
    Header->addWidget(make_heading(QStringLiteral("Welcome back")));
    Header->addWidget(make_muted_label(QStringLiteral("Sign in to continue to Tallowmere."), QStringLiteral("medium")));
    Column->addLayout(Header);

    _notice_label = make_muted_label(QString());
    _notice_label->hide();
    Column->addWidget(_notice_label);

    _email_input = make_line_edit(QStringLiteral("Email"), EXAMPLE_EMAIL);
    _email_error = new FieldError(_email_input);
    Column->addWidget(labelled_field(QStringLiteral("Email"), _email_input, {_email_error}));

    _password_input = make_line_edit(QStringLiteral("Password"), QString(), true);
    // Return in the password field is taken here, so it is not also passed on to the
    // window's default button: one press, one attempt.
    _password_input->installEventFilter(this);
    _password_toggle_button = make_button(QStringLiteral("Show"), QStringLiteral("ghost"));
    // The look of the field follows the toggled signal alone. A click and the setChecked(false) in
    // reset() therefore take the same path, and the echo mode, label and accessible name stay in
    // step.
    _password_toggle_button->setCheckable(true);
    _password_toggle_button->setMinimumHeight(FIELD_MIN_HEIGHT_PX);
    _password_toggle_button->setAccessibleName(QStringLiteral("Show password"));
    connect(_password_toggle_button, &QPushButton::toggled, this, &LoginScreen::_on_toggle_password_visibility);
    _password_error = new FieldError(_password_input);
    _forgot_password_link = make_button(QStringLiteral("Forgot password?"), QStringLiteral("link"));
    _forgot_password_link->setAccessibleName(QStringLiteral("Forgot password"));
    connect(_forgot_password_link, &QPushButton::clicked, this, &LoginScreen::_on_forgot_password_clicked);
    Column->addWidget(labelled_field(QStringLiteral("Password"),
                                     field_with_trailing(_password_input, _password_toggle_button), {_password_error},
                                     _forgot_password_link));

    _keep_signed_in_checkbox = new QCheckBox(QStringLiteral("Keep me signed in on this computer"));
    _keep_signed_in_checkbox->setChecked(true);
    _keep_signed_in_checkbox->setMinimumHeight(FIELD_MIN_HEIGHT_PX);
    Column->addWidget(_keep_signed_in_checkbox);

    auto* Actions = new QVBoxLayout();
    Actions->setSpacing(12);
    _form_error = new FieldError();
    // One width for every digit, so the lockout seconds do not jitter as they count down.
    FontManager::apply_tabular_figures(_form_error);
    Actions->addWidget(_form_error);
    _sign_in_button = make_button(QStringLiteral("Sign in"), QStringLiteral("primary"));
    _sign_in_button->setDefault(true);
    _sign_in_button->setAutoDefault(true);
    _sign_in_button->setMinimumHeight(PRIMARY_BUTTON_HEIGHT_PX);
    connect(_sign_in_button, &QPushButton::clicked, this, &LoginScreen::_on_sign_in_clicked);
    Actions->addWidget(_sign_in_button);
    // Question and link share one widget, so reset() can show or hide both with a single call.
    _create_account_row = new QWidget();
    _create_account_link = make_button(QStringLiteral("Create an account"), QStringLiteral("link"));
    _create_account_link->setMinimumHeight(FIELD_MIN_HEIGHT_PX);
    connect(_create_account_link, &QPushButton::clicked, this, &LoginScreen::CreateAccountRequested);
    _create_account_row->setLayout(make_link_row(QStringLiteral("New here?"), _create_account_link));
    Actions->addWidget(_create_account_row);
    Column->addLayout(Actions);
    Column->addStretch(1);

    // Only the person's own typing clears errors, never text the page sets itself.
    connect(_email_input, &QLineEdit::textEdited, this, [this] { _clear_errors(); });
    connect(_password_input, &QLineEdit::textEdited, this, [this] { _clear_errors(); });

    // Each call places its second widget right after its first, so the calls form a chain and
    // their order matters. The forgot-password link is built with the password field but is
    // reached only after Sign in.
    setTabOrder(_email_input, _password_input);
    setTabOrder(_password_input, _password_toggle_button);
    setTabOrder(_password_toggle_button, _keep_signed_in_checkbox);
    setTabOrder(_keep_signed_in_checkbox, _sign_in_button);
    setTabOrder(_sign_in_button, _forgot_password_link);
    setTabOrder(_forgot_password_link, _create_account_link);
}

void LoginScreen::reset() {
    _show_notice(QString());
    _password_input->clear();
    // If the button was checked, this emits toggled and the handler masks the field again. If it
    // was not, no signal comes and nothing needs restoring.
    _password_toggle_button->setChecked(false);
    _clear_errors();
    // Text already in the field is kept. setText() does not emit textEdited, so filling in the
    // suggestion does not run the error clearing meant for typing.
    if (_email_input->text().isEmpty()) {
        _email_input->setText(_auth_service.suggested_login_email());
    }
    // Asked at each reset and not once in the constructor, so the row follows the service's
    // present answer.
    _create_account_row->setVisible(_auth_service.can_create_new_account());
    _apply_lockout_state();
    // Tested a second time because the suggestion may itself be empty. Then typing starts with the
    // address, otherwise with the password.
    if (_email_input->text().isEmpty()) {
        _email_input->setFocus(Qt::OtherFocusReason);
    } else {
        _password_input->setFocus(Qt::OtherFocusReason);
    }
}

void LoginScreen::_clear_errors() {
    _email_error->clear_error();
    _password_error->clear_error();
    // During a lockout the form error holds the countdown text, and typing must not wipe it. At
    // zero it is an ordinary message and goes with the others.
    if (_lockout_seconds_left <= 0) {
        _form_error->clear_error();
    }
}

void LoginScreen::_on_toggle_password_visibility(bool IsChecked) {
    _password_input->setEchoMode(IsChecked ? QLineEdit::Normal : QLineEdit::Password);
    _password_toggle_button->setText(IsChecked ? QStringLiteral("Hide") : QStringLiteral("Show"));
    _password_toggle_button->setAccessibleName(IsChecked ? QStringLiteral("Hide password")
                                                         : QStringLiteral("Show password"));
}

void LoginScreen::_show_notice(const QString& Message) {
    _notice_label->setText(Message);
    // Assistive technology reads the words, not the check mark before them.
    qsizetype Start = 0;
    // For "✓ Password changed." the loop stops at index 2, so the accessible name begins with
    // "Password". An empty message skips the loop and gives an empty name.
    while (Start < Message.size() && (Message.at(Start) == QChar(0x2713) || Message.at(Start).isSpace())) {
        ++Start;
    }
    _notice_label->setAccessibleName(Message.mid(Start));
    // Passing an empty string is how reset() and a new attempt take the notice away.
    _notice_label->setVisible(!Message.isEmpty());
}

void LoginScreen::_on_forgot_password_clicked() {
    ForgotPasswordDialog Dialog(trim_unicode(_email_input->text()), this);
    // Any other result leaves the form as it was, including a password already typed.
    if (exec_dialog(Dialog) != QDialog::Accepted) {
        return;
    }
    const QString ResetEmail = Dialog.reset_email();
    if (!ResetEmail.isEmpty()) {
        _email_input->setText(ResetEmail);
    }
    _password_input->clear();
    _clear_errors();
    _show_notice(login::MESSAGE_PASSWORD_RESET);
    _password_input->setFocus(Qt::OtherFocusReason);
}

void LoginScreen::_on_sign_in_clicked() {
    // Needed besides the disabled button, because eventFilter() calls this method directly when
    // Return is pressed.
    if (_lockout_seconds_left > 0) {
        return;
    }
    _clear_errors();
    _show_notice(QString());

    // Trimmed and lower-cased just as the sign-up page does it, so stray blanks or capitals on
    // either page lead to the same address. The password is passed as typed, since blanks and case
    // are part of it.
    const QString Email = trim_unicode(_email_input->text()).toLower();
    const QString Password = _password_input->text();
    if (!is_valid_email(Email)) {
        _email_error->show_for(login::MESSAGE_EMAIL);
        return;
    }
    if (Password.isEmpty()) {
        _password_error->show_for(login::MESSAGE_PASSWORD);
        return;
    }

    SignInResult Answer;
    {
        // The inner block ends the wait cursor before the answer is handled, so slots connected to
        // SignedIn and the error display run with the usual cursor.
        const WaitCursor Waiting;
        Answer = _auth_service.sign_in(Email, Password, _keep_signed_in_checkbox->isChecked());
    }

    if (Answer.Status == QLatin1String("ok")) {
        emit SignedIn();
    } else if (Answer.Status == QLatin1String("not_found")) {
        _email_error->show_for(login::MESSAGE_NOT_FOUND);
    } else if (Answer.Status == QLatin1String("wrong_password")) {
        // With the text selected, the next keystroke replaces the rejected password.
        _password_input->selectAll();
        _password_error->show_for(login::MESSAGE_WRONG_PASSWORD);
    } else if (Answer.Status == QLatin1String("locked")) {
        int Seconds = login::DEFAULT_LOCKOUT_SECONDS;
        // The count is used only if the answer carries one: 30 starts at 30, a missing count
        // starts at DEFAULT_LOCKOUT_SECONDS.
        if (Answer.Info.is_object() && Answer.Info.contains(QStringLiteral("seconds_remaining"))) {
            Seconds = static_cast<int>(Answer.Info.value(QStringLiteral("seconds_remaining")).to_int());
        }
        _begin_lockout(Seconds, Answer.Info.value(QStringLiteral("reason")).to_string() == LOCK_REASON_STATE_CHANGED);
    } else {
        _form_error->show_for(login::MESSAGE_UNKNOWN, false);
    }
}

void LoginScreen::_begin_lockout(int SecondsRemaining, bool IsChangedRecords) {
    // At least one second, even for a reported 0 or less. With 0, _apply_lockout_state() would
    // leave the button enabled while the timer began to run.
    _lockout_seconds_left = std::max(1, SecondsRemaining);
    _is_changed_records_lock = IsChangedRecords;
    // Applied before the timer starts, so the full count is on screen for the first second.
    _apply_lockout_state();
    _lockout_timer->start();
}

void LoginScreen::_apply_lockout_state() {
    const bool IsLocked = _lockout_seconds_left > 0;
    _sign_in_button->setEnabled(!IsLocked);
    if (IsLocked) {
        const QString Message = _is_changed_records_lock ? login::changed_records_lock_message(_lockout_seconds_left)
                                                         : login::lockout_message(_lockout_seconds_left);
        _sign_in_button->setToolTip(Message);
        _form_error->show_for(Message, false);
    } else {
        // The form error is not cleared here, because reset() also comes this way without a
        // lockout. _on_lockout_tick() removes the countdown text itself.
        _sign_in_button->setToolTip(QString());
    }
}

void LoginScreen::_on_lockout_tick() {
    // From 2, the first tick shows 1. The second reaches 0, stops the timer, clears the message
    // and enables the button.
    --_lockout_seconds_left;
    if (_lockout_seconds_left <= 0) {
        _lockout_timer->stop();
        _form_error->clear_error();
    }
    _apply_lockout_state();
}

bool LoginScreen::eventFilter(QObject* Watched, QEvent* Event) {
    if (Watched == _password_input && is_return_key(Event)) {
        _on_sign_in_clicked();
        // Returning true ends the event here. Other events, and those of other objects, go on to
        // the base class.
        return true;
    }
    return QWidget::eventFilter(Watched, Event);
}

void register_login_screen() {
    register_screen<LoginScreen>(QStringLiteral("Login"));
}
