#include "screens/auth/forgot_password_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>
#include <functional>
#include <stdexcept>

#include "auth/auth_service.h"
#include "screens/auth/widgets_common.h"
#include "utils/text_utils.h"
#include "widgets/feedback.h"
#include "widgets/kit/widgets_common.h"

namespace forgot_password {

const QString RECOVERY_CODE_PLACEHOLDER = QStringLiteral("ABCD-EFGH-JKLM-NPQR-STUV-WXYZ");
const QString TAB_EMAIL_CODE = QStringLiteral("Email a code");
const QString TAB_RECOVERY_CODE = QStringLiteral("Use recovery code");
const QString MESSAGE_CODE =
    QStringLiteral("Enter the 6-digit code from the email. Click Send code if you don't have one yet.");
const QString MESSAGE_RECOVERY_CODE =
    QStringLiteral("Enter the recovery code you saved when you created your account.");
const QString MESSAGE_SEND_OFFLINE = QStringLiteral(
    "You're offline. Connect to the internet and click Send code again, or use your recovery code instead.");
const QString MESSAGE_RESET_OFFLINE = QStringLiteral(
    "You're offline. Connect to the internet and click Reset password again, or use your recovery code instead.");
const QString MESSAGE_RATE_LIMITED =
    QStringLiteral("You've asked for several codes in a short time. Wait a few minutes, then click Send code again.");
const QString MESSAGE_UNAVAILABLE =
    QStringLiteral("We can't send codes right now. Try again later, or use your recovery code instead.");
const QString MESSAGE_SEND_FAILED =
    QStringLiteral("We couldn't send a code to this address. Check it, then click Send code again.");
const QString MESSAGE_EXPIRED = QStringLiteral("This code has expired. Click Send code to get a new one.");
const QString MESSAGE_TOO_MANY_ATTEMPTS =
    QStringLiteral("Too many wrong attempts for this code. Click Send code to get a new one.");
const QString MESSAGE_RESET_FAILED =
    QStringLiteral("We couldn't confirm this code on this computer. Click Send code to get a new one.");
const QString MESSAGE_RECOVERY_MISMATCH = QStringLiteral(
    "That recovery code doesn't match this email. Check both. Your code is in the file you saved when you "
    "created your account (Tallowmere-recovery-code.txt).");

QString wrong_code_message(int AttemptsLeft) {
    if (AttemptsLeft <= 0) {
        return MESSAGE_TOO_MANY_ATTEMPTS;
    }
    if (AttemptsLeft == 1) {
        return QStringLiteral(
            "That code isn't right. You have 1 attempt left. Check the newest email from Tallowmere.");
    }
    return QStringLiteral("That code isn't right. You have %1 attempts left. Check the newest email from Tallowmere.")
        .arg(AttemptsLeft);
}

QString code_sent_message(const QString& Email) {
    return QStringLiteral("We sent a code to ") + Email + QStringLiteral(". It expires in 15 minutes.");
}

}  // namespace forgot_password

using namespace forgot_password;

namespace {

// The column of a tab: margins, spacing and the intro line; the caller adds its fields
// and ends it with add_footer. On a screen too short for the whole form the column
// scrolls under the tab bar, and Close stays in view.
QVBoxLayout* _tab_layout(QWidget* Owner, const QString& Intro) {
    auto* OwnerLayout = new QVBoxLayout(Owner);
    OwnerLayout->setContentsMargins(0, 0, 0, 0);
    auto* Column = new QWidget;
    OwnerLayout->addWidget(wrap_to_scroll(Column));
    auto* Layout = new QVBoxLayout(Column);
    Layout->setContentsMargins(TAB_CONTENT_MARGIN_PX, TAB_CONTENT_MARGIN_PX, TAB_CONTENT_MARGIN_PX,
                               TAB_CONTENT_MARGIN_PX);
    Layout->setSpacing(GROUP_SPACING_PX);
    Layout->addWidget(make_muted_label(Intro));
    return Layout;
}

QLabel* _make_status_label() {
    QLabel* Label = make_muted_label(QString());
    Label->hide();
    return Label;
}

// Neither default nor auto-default: the dialog gives the default to the visible tab's
// button, so Enter never resets through the tab the user cannot see.
QPushButton* _make_primary(const QString& Text) {
    QPushButton* Button = make_button(Text, QStringLiteral("primary"));
    Button->setMinimumHeight(PRIMARY_BUTTON_HEIGHT_PX);
    Button->setDefault(false);
    Button->setAutoDefault(false);
    return Button;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// The common tab

ResetTab::ResetTab(const QString& Email, AuthService& AuthServiceInstance, std::function<void()> OnDone,
                   QWidget* Parent)
    : QWidget(Parent), _auth_service(AuthServiceInstance), _on_done(std::move(OnDone)) {
    _email_input = make_line_edit(QStringLiteral("Email"), EXAMPLE_EMAIL);
    _email_input->setText(Email);
    _email_error = new FieldError(_email_input);
    _new_password_input = make_line_edit(QStringLiteral("New password"), QString(), true);
    _new_password_error = new FieldError(_new_password_input);
    _status_label = _make_status_label();
    _form_error = new FieldError();
}

QWidget* ResetTab::password_field() {
    return labelled_field(QStringLiteral("New password"), _new_password_input,
                          {make_muted_label(PASSWORD_HINT), _new_password_error});
}

void ResetTab::add_footer(QBoxLayout* Layout, const QString& ButtonText) {
    Layout->addWidget(_status_label);
    Layout->addWidget(_form_error);
    _reset_button = _make_primary(ButtonText);
    connect(_reset_button, &QPushButton::clicked, this, [this] { on_reset_clicked(); });
    Layout->addWidget(_reset_button);
    Layout->addStretch(1);
}

void ResetTab::wire_clearing(const QList<QPair<QLineEdit*, FieldError*>>& Pairs) {
    for (const auto& [Field, Error] : Pairs) {
        connect(Field, &QLineEdit::textEdited, this, [this, Error = Error] {
            Error->clear_error();
            _form_error->clear_error();
        });
    }
}

void ResetTab::set_status(const QString& Message) {
    _status_label->setText(Message);
    _status_label->setAccessibleName(Message);
    _status_label->setVisible(!Message.isEmpty());
}

void ResetTab::clear_all_errors() {
    for (FieldError* Error : errors()) {
        Error->clear_error();
    }
    _form_error->clear_error();
}

QList<FieldError*> ResetTab::errors() const {
    return {_email_error, _new_password_error};
}

std::optional<QString> ResetTab::checked_email() {
    const QString Email = trim_unicode(_email_input->text()).toLower();
    if (!is_valid_email(Email)) {
        _email_error->show_for(MESSAGE_EMAIL);
        return std::nullopt;
    }
    return Email;
}

std::optional<QString> ResetTab::checked_password() {
    const QString Password = _new_password_input->text();
    if (password_strength(Password) == 0) {
        _new_password_error->show_for(MESSAGE_PASSWORD);
        return std::nullopt;
    }
    return Password;
}

void ResetTab::finish(const QString& Email) {
    _reset_email = Email;
    _on_done();
}

void ResetTab::on_reset_clicked() {
    throw std::logic_error("ResetTab::on_reset_clicked must be overridden by each tab");
}

// ---------------------------------------------------------------------------------------
// "Email a code"

OnlineResetTab::OnlineResetTab(const QString& Email, AuthService& AuthServiceInstance, std::function<void()> OnDone,
                               QWidget* Parent)
    : ResetTab(Email, AuthServiceInstance, std::move(OnDone), Parent) {
    QVBoxLayout* Layout =
        _tab_layout(this, QStringLiteral("We'll email you a verification code. This needs the internet."));

    _send_button = make_button(QStringLiteral("Send code"), QStringLiteral("secondary"));
    _send_button->setMinimumHeight(FIELD_MIN_HEIGHT_PX);
    _send_button->setAccessibleName(QStringLiteral("Send code to this email"));
    _send_button->setAutoDefault(false);
    connect(_send_button, &QPushButton::clicked, this, &OnlineResetTab::_on_send_clicked);
    QWidget* EmailRow = field_with_trailing(_email_input, _send_button);
    Layout->addWidget(labelled_field(QStringLiteral("Email"), EmailRow, {_email_error}));

    _code_input = make_line_edit(QStringLiteral("Verification code"), QStringLiteral("123456"));
    _code_error = new FieldError(_code_input);
    Layout->addWidget(labelled_field(QStringLiteral("Verification code"), _code_input, {_code_error}));
    Layout->addWidget(password_field());
    add_footer(Layout);
    wire_clearing(
        {{_email_input, _email_error}, {_code_input, _code_error}, {_new_password_input, _new_password_error}});

    setTabOrder(_email_input, _send_button);
    setTabOrder(_send_button, _code_input);
    setTabOrder(_code_input, _new_password_input);
    setTabOrder(_new_password_input, _reset_button);
}

QList<FieldError*> OnlineResetTab::errors() const {
    return {_email_error, _code_error, _new_password_error};
}

void OnlineResetTab::_on_send_clicked() {
    clear_all_errors();
    const std::optional<QString> Email = checked_email();
    if (!Email) {
        return;
    }
    _sending_to = *Email;
    _send_button->setEnabled(false);
    set_status(QStringLiteral("Sending a code…"));
    AuthService* Service = &_auth_service;
    _threads.append(run_in_background(
        this, [Service](const QString& Address) { return Service->request_password_reset_otp(Address); },
        [this](const std::optional<JsonValue>& Reply) { _on_send_response(Reply); }, *Email));
}

void OnlineResetTab::_on_send_response(const std::optional<JsonValue>& Reply) {
    _send_button->setEnabled(true);
    set_status(QString());
    const QString Status = Reply ? Reply->value(QStringLiteral("status")).to_string() : QString();
    if (!Reply) {
        _form_error->show_for(MESSAGE_SEND_OFFLINE, false);
    } else if (Status == QStringLiteral("sent")) {
        _send_button->setText(QStringLiteral("Send new code"));
        set_status(code_sent_message(_sending_to));
        _code_input->setFocus(Qt::OtherFocusReason);
    } else if (Status == QStringLiteral("not_found")) {
        _email_error->show_for(MESSAGE_NOT_FOUND);
    } else if (Status == QStringLiteral("rate_limited")) {
        _form_error->show_for(MESSAGE_RATE_LIMITED, false);
    } else if (Status == QStringLiteral("unavailable")) {
        _form_error->show_for(MESSAGE_UNAVAILABLE, false);
    } else {
        _email_error->show_for(MESSAGE_SEND_FAILED);
    }
}

void OnlineResetTab::on_reset_clicked() {
    clear_all_errors();
    const std::optional<QString> Email = checked_email();
    if (!Email) {
        return;
    }
    const QString Code = trim_unicode(_code_input->text());
    if (Code.isEmpty()) {
        _code_error->show_for(MESSAGE_CODE);
        return;
    }
    const std::optional<QString> NewPassword = checked_password();
    if (!NewPassword) {
        return;
    }
    _resetting_email = *Email;
    _reset_button->setEnabled(false);
    set_status(QStringLiteral("Checking the code…"));
    _is_checking = true;
    emit CheckingChanged(true);
    AuthService* Service = &_auth_service;
    _threads.append(run_in_background(
        this,
        [Service](const QString& Address, const QString& TypedCode, const QString& Password) {
            return Service->submit_password_reset_otp(Address, TypedCode, Password);
        },
        [this](const std::optional<OtpResetResult>& Result) { _on_reset_response(Result); }, *Email, Code,
        *NewPassword));
}

void OnlineResetTab::_on_reset_response(const std::optional<OtpResetResult>& Result) {
    _is_checking = false;
    emit CheckingChanged(false);
    _reset_button->setEnabled(true);
    set_status(QString());
    const QString Status = Result ? Result->Status : QStringLiteral("offline");
    const int AttemptsLeft = Result ? Result->AttemptsLeft : 0;
    if (Result && Result->IsReset) {
        finish(_resetting_email);
        return;
    }
    if (Status == QStringLiteral("offline")) {
        _form_error->show_for(MESSAGE_RESET_OFFLINE, false);
        return;
    }
    if (Status == QStringLiteral("not_found")) {
        // No account on this computer has that address: nothing was reset.
        _email_error->show_for(MESSAGE_NOT_FOUND);
        return;
    }
    _code_input->selectAll();
    if (Status == QStringLiteral("wrong_code")) {
        _code_error->show_for(wrong_code_message(AttemptsLeft));
    } else if (Status == QStringLiteral("expired")) {
        _code_error->show_for(MESSAGE_EXPIRED);
    } else if (Status == QStringLiteral("too_many_attempts")) {
        _code_error->show_for(MESSAGE_TOO_MANY_ATTEMPTS);
    } else {
        _code_error->show_for(MESSAGE_RESET_FAILED);
    }
}

// ---------------------------------------------------------------------------------------
// "Use recovery code"

RecoveryCodeResetTab::RecoveryCodeResetTab(const QString& Email, AuthService& AuthServiceInstance,
                                           std::function<void()> OnDone, QWidget* Parent)
    : ResetTab(Email, AuthServiceInstance, std::move(OnDone), Parent) {
    QVBoxLayout* Layout = _tab_layout(
        this, QStringLiteral("Use the recovery code you saved when you created your account. No internet needed."));
    Layout->addWidget(labelled_field(QStringLiteral("Email"), _email_input, {_email_error}));
    _recovery_code_input = make_line_edit(QStringLiteral("Recovery code"), RECOVERY_CODE_PLACEHOLDER);
    _recovery_code_error = new FieldError(_recovery_code_input);
    Layout->addWidget(labelled_field(QStringLiteral("Recovery code"), _recovery_code_input, {_recovery_code_error}));
    Layout->addWidget(password_field());
    add_footer(Layout);
    _reset_button->setAccessibleName(QStringLiteral("Reset password with the recovery code"));
    wire_clearing({{_email_input, _email_error},
                   {_recovery_code_input, _recovery_code_error},
                   {_new_password_input, _new_password_error}});

    setTabOrder(_email_input, _recovery_code_input);
    setTabOrder(_recovery_code_input, _new_password_input);
    setTabOrder(_new_password_input, _reset_button);
}

QList<FieldError*> RecoveryCodeResetTab::errors() const {
    return {_email_error, _recovery_code_error, _new_password_error};
}

void RecoveryCodeResetTab::on_reset_clicked() {
    // Off while the other tab checks a code (Enter on a disabled default does nothing
    // either, but a call from code must not get past it).
    if (!_reset_button->isEnabled()) {
        return;
    }
    clear_all_errors();
    const std::optional<QString> Email = checked_email();
    if (!Email) {
        return;
    }
    const QString RecoveryCode = trim_unicode(_recovery_code_input->text());
    if (RecoveryCode.isEmpty()) {
        _recovery_code_error->show_for(MESSAGE_RECOVERY_CODE);
        return;
    }
    const std::optional<QString> NewPassword = checked_password();
    if (!NewPassword) {
        return;
    }
    if (_auth_service.reset_password_with_recovery_code(*Email, RecoveryCode, *NewPassword)) {
        finish(*Email);
    } else {
        _recovery_code_error->show_for(MESSAGE_RECOVERY_MISMATCH);
    }
}

// ---------------------------------------------------------------------------------------
// The dialog

ForgotPasswordDialog::ForgotPasswordDialog(const QString& Email, QWidget* Parent) : QDialog(Parent) {
    setWindowTitle(QStringLiteral("Reset your password"));
    setMinimumWidth(DIALOG_MIN_WIDTH_PX);
    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(GROUP_SPACING_PX, GROUP_SPACING_PX, GROUP_SPACING_PX, GROUP_SPACING_PX);
    Layout->setSpacing(GROUP_SPACING_PX);

    AuthService& Service = AuthService::instance();
    _tabs = new QTabWidget(this);
    _online_tab = new OnlineResetTab(
        Email, Service, [this] { accept(); }, this);
    _recovery_tab = new RecoveryCodeResetTab(
        Email, Service, [this] { accept(); }, this);
    _tabs->addTab(_online_tab, TAB_EMAIL_CODE);
    _tabs->addTab(_recovery_tab, TAB_RECOVERY_CODE);
    Layout->addWidget(_tabs);

    auto* Buttons = new QDialogButtonBox(this);
    _close_button = make_button(QStringLiteral("Close"), QStringLiteral("ghost"));
    _close_button->setAutoDefault(false);
    Buttons->addButton(_close_button, QDialogButtonBox::RejectRole);
    connect(Buttons, &QDialogButtonBox::rejected, this, &ForgotPasswordDialog::reject);
    Layout->addWidget(Buttons);

    // While a code is checked the dialog waits for the answer: Close and the other tab's
    // Reset are off, and done (Escape, the window's close button, any finish) does
    // nothing until then. Otherwise a reset on the other tab would close the dialog as
    // done while the check could still set another password.
    connect(_online_tab, &OnlineResetTab::CheckingChanged, this, [this](bool IsChecking) {
        _close_button->setEnabled(!IsChecking);
        _recovery_tab->reset_button()->setEnabled(!IsChecking);
    });
    connect(_tabs, &QTabWidget::currentChanged, this, &ForgotPasswordDialog::_on_tab_changed);
    _on_tab_changed(_tabs->currentIndex());
    // Messages come and go under the fields: the dialog grows so that none is cut and no
    // field is drawn over the text below it. Buttons keep room for their bold labels.
    reserve_bold_width(_online_tab->send_button(), {QStringLiteral("Send code"), QStringLiteral("Send new code")});
    reserve_bold_width(_close_button);
    grow_with_contents(this);
}

QString ForgotPasswordDialog::reset_email() const {
    // Only one tab ever finishes: a code check may finish while the other tab is on screen.
    const ResetTab* Tabs[] = {_online_tab, _recovery_tab};
    for (const ResetTab* Tab : Tabs) {
        if (!Tab->reset_email().isEmpty()) {
            return Tab->reset_email();
        }
    }
    return QString();
}

void ForgotPasswordDialog::done(int Result) {
    if (_online_tab->is_checking()) {
        return;
    }
    QDialog::done(Result);
}

void ForgotPasswordDialog::_on_tab_changed(int Index) {
    for (int TabIndex = 0; TabIndex < _tabs->count(); ++TabIndex) {
        auto* Tab = qobject_cast<ResetTab*>(_tabs->widget(TabIndex));
        if (!Tab || !Tab->reset_button()) {
            continue;
        }
        const bool IsCurrent = TabIndex == Index;
        Tab->reset_button()->setAutoDefault(IsCurrent);
        Tab->reset_button()->setDefault(IsCurrent);
    }
}
