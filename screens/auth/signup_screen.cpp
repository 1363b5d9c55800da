/*
 * Builds the sign-up page, checks what was typed, creates the account and shows its recovery code
 * before telling the rest of the program. _field_rules() is the one table that ties a control to
 * its error line and its check, and leaving a field, submitting and reset() all work from it.
 * Choosing a country fills in the calling code until the person picks a code, and two flags tell
 * the page's own changes from theirs. A submit runs synchronously and ends in SignedUp, an error
 * under the form or a rethrown exception.
 */
#include "screens/auth/signup_screen.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <functional>

#include "auth/auth_service.h"
#include "desktop/look/theme.h"
#include "desktop/registry/screen_factory.h"
#include "screens/auth/country_data.h"
#include "screens/auth/recovery_code_dialog.h"
#include "screens/auth/widgets_common.h"
#include "utils/text_utils.h"
#include "widgets/dialogs.h"
#include "widgets/feedback.h"
#include "widgets/field_pair_row.h"
#include "widgets/kit/widgets_common.h"
#include "widgets/searchable_combo_box.h"
#include "widgets/teardown.h"

namespace signup {

const QString REQUIRED_LEGEND = QStringLiteral("Fields marked * are required.");
// The fallback of _apply_dial_code_for_country() when no country is chosen or the chosen one has
// no calling code.
const QString DEFAULT_DIAL_CODE = QStringLiteral("+91");
const QString MESSAGE_FULL_NAME = QStringLiteral("Enter your full name (2–80 characters).");
const QString MESSAGE_ORGANIZATION = QStringLiteral("Enter your organization's name.");
const QString MESSAGE_COUNTRY = QStringLiteral("Choose your country.");
const QString MESSAGE_PHONE = QStringLiteral("Enter your phone number, digits only.");
const QString MESSAGE_CONFIRM = QStringLiteral("The passwords don't match. Type the same password again.");
// Indexed by the score from password_strength(), as STRENGTH_COLORS is. Both have four entries for
// scores 0 to 3, which is also the range of the strength bar. A change to the scale has to reach
// all three, or the index would run past the end of an array.
const QString STRENGTH_LABELS[4] = {QStringLiteral("Too weak"), QStringLiteral("Weak"), QStringLiteral("Medium"),
                                    QStringLiteral("Strong")};
const QString CREATING_ACCOUNT_LABEL = QStringLiteral("Creating account…");
const QString CREATING_ACCOUNT_TOOLTIP = QStringLiteral("Creating your account. This takes a moment");

const QString MESSAGE_EMAIL = QStringLiteral("Enter an email address like ") + EXAMPLE_EMAIL + QStringLiteral(".");
// Scores 0 and 1 share one color, so only the label tells them apart.
const QString STRENGTH_COLORS[4] = {COLORS["danger"], COLORS["danger"], COLORS["warning"], COLORS["success"]};

}  // namespace signup

using namespace signup;

// Shown or not, the editors must not report to a half-destroyed SignUpScreen on the way down.
SignUpScreen::~SignUpScreen() {
    // Has to happen in this body: the base destructor deletes the child widgets later, when the
    // members of this class are already gone, and a signal from an editor would then run a slot on
    // them.
    release_descendant_connections(this);
}

SignUpScreen::SignUpScreen(QWidget* Parent) : QWidget(Parent), _auth_service(AuthService::instance()) {
    QVBoxLayout* Layout = build_auth_page(this, QStringLiteral("SignUpCanvas"), WIDE_FORM_MAX_WIDTH_PX);
    _build_header(Layout);
    _build_fields(Layout);
    _build_actions(Layout);
    Layout->addStretch(1);
    // The three steps from here need finished widgets: the rules copy pointers to the fields, and
    // the tab order includes the buttons from _build_actions(). Wiring last also means that the
    // calling code set while building does not reach _on_dial_code_changed() and count as the
    // person's choice.
    _wire_validation();
    _set_tab_order();
    _name_required_fields();
}

// ---------------------------------------------------------------------------------------
// The page as a whole

void SignUpScreen::_build_header(QVBoxLayout* Layout) {
    auto* Header = new QVBoxLayout();
    Header->setSpacing(4);
    Header->addWidget(make_heading(QStringLiteral("Create your account")));
    Header->addWidget(make_muted_label(REQUIRED_LEGEND));
    Layout->addLayout(Header);
}

void SignUpScreen::_build_actions(QVBoxLayout* Layout) {
    auto* Actions = new QVBoxLayout();
    Actions->setSpacing(12);
    _form_error = new FieldError();
    Actions->addWidget(_form_error);
    _submit_button = make_button(CREATE_ACCOUNT_LABEL, QStringLiteral("primary"));
    _submit_button->setDefault(true);
    _submit_button->setAutoDefault(true);
    _submit_button->setMinimumHeight(PRIMARY_BUTTON_HEIGHT_PX);
    connect(_submit_button, &QPushButton::clicked, this, &SignUpScreen::_on_submit_clicked);
    Actions->addWidget(_submit_button);
    _sign_in_link = make_button(QStringLiteral("Sign in"), QStringLiteral("link"));
    _sign_in_link->setAccessibleName(QStringLiteral("Sign in to an existing account"));
    _sign_in_link->setMinimumHeight(FIELD_MIN_HEIGHT_PX);
    connect(_sign_in_link, &QPushButton::clicked, this, &SignUpScreen::SwitchToLoginRequested);
    Actions->addLayout(make_link_row(QStringLiteral("Already have an account?"), _sign_in_link));
    Layout->addLayout(Actions);
}

void SignUpScreen::_name_required_fields() {
    // The casts give the braced list one common element type, which the range loop needs.
    for (QWidget* Control : {static_cast<QWidget*>(_full_name_input), static_cast<QWidget*>(_email_input),
                             static_cast<QWidget*>(_organization_input), static_cast<QWidget*>(_country_combo),
                             static_cast<QWidget*>(_phone_number_input), static_cast<QWidget*>(_password_input),
                             static_cast<QWidget*>(_confirm_password_input)}) {
        // Adds to the name set while building, so "Country" becomes "Country, required". It must
        // run once only, since a second run would add the word again.
        Control->setAccessibleName(Control->accessibleName() + QStringLiteral(", required"));
    }
}

void SignUpScreen::_set_tab_order() {
    const QList<QWidget*> Order{
        _full_name_input,        _email_input,        _organization_input, _country_combo,
        _dial_code_combo,        _phone_number_input, _password_input,     _password_toggle_button,
        _confirm_password_input, _submit_button,      _sign_in_link};
    // Stops one short of the end because each step links a pair: eleven widgets give ten links.
    for (int Index = 0; Index + 1 < Order.size(); ++Index) {
        setTabOrder(Order[Index], Order[Index + 1]);
    }
}

bool SignUpScreen::has_typed_anything() const {
    // The two combo boxes are left out, as the calling code is filled in by the page itself and
    // would always look like input.
    for (const QLineEdit* Field : {_full_name_input, _email_input, _organization_input, _phone_number_input,
                                   _password_input, _confirm_password_input}) {
        // Blanks alone count as nothing typed, in the password fields too.
        if (!trim_unicode(Field->text()).isEmpty()) {
            return true;
        }
    }
    return false;
}

void SignUpScreen::reset() {
    for (QLineEdit* Field : {_full_name_input, _email_input, _phone_number_input, _organization_input, _password_input,
                             _confirm_password_input}) {
        // clear() emits textChanged but not textEdited. Emptying a filled password field therefore
        // runs _on_password_changed(), which hides the strength bar and puts the plain hint back.
        Field->clear();
    }
    _password_toggle_button->setChecked(false);
    // Going through the table covers the country's error line as well, although the chosen country
    // itself is kept.
    for (const FieldRule& Rule : _field_rules()) {
        Rule.Error->clear_error();
    }
    _form_error->clear_error();
    // Comes after the errors are cleared, because the hint is shown only while the password error
    // is hidden.
    _sync_password_hint();
    // Forgetting the person's choice lets the country lead the calling code again, and the next
    // call brings the code back in line with the country that is still selected.
    _is_dial_code_user_chosen = false;
    _apply_dial_code_for_country();
    // Also ends the busy state that a successful sign-up leaves behind: _on_submit_clicked()
    // enables the button again only on failure.
    _set_busy(false);
    _full_name_input->setFocus(Qt::OtherFocusReason);
}

void SignUpScreen::_on_toggle_password_visibility(bool IsChecked) {
    const QLineEdit::EchoMode Mode = IsChecked ? QLineEdit::Normal : QLineEdit::Password;
    // One button governs both fields, so what is typed can be compared by eye.
    _password_input->setEchoMode(Mode);
    _confirm_password_input->setEchoMode(Mode);
    _password_toggle_button->setText(IsChecked ? QStringLiteral("Hide") : QStringLiteral("Show"));
    _password_toggle_button->setAccessibleName(IsChecked ? QStringLiteral("Hide passwords")
                                                         : QStringLiteral("Show passwords"));
}

// ---------------------------------------------------------------------------------------
// Fields, country and phone

void SignUpScreen::_build_fields(QVBoxLayout* Layout) {
    auto* Block = new QVBoxLayout();
    Block->setSpacing(12);

    _full_name_input = make_line_edit(QStringLiteral("Full name"));
    // The same upper limit as in the name check of _field_rules(). It counts the text as typed,
    // before blanks at the ends are trimmed.
    _full_name_input->setMaxLength(80);
    _full_name_error = new FieldError(_full_name_input);
    _email_input = make_line_edit(QStringLiteral("Email"), EXAMPLE_EMAIL);
    _email_error = new FieldError(_email_input);
    Block->addWidget(new FieldPairRow(
        FieldColumn{make_field_label(QStringLiteral("Full name *")), _full_name_input, {_full_name_error}},
        FieldColumn{make_field_label(QStringLiteral("Email *")), _email_input, {_email_error}}));

    _organization_input = make_line_edit(QStringLiteral("Organization name"));
    _organization_error = new FieldError(_organization_input);
    Block->addWidget(
        labelled_field(QStringLiteral("Organization name *"), _organization_input,
                       {make_muted_label(QStringLiteral("Starts your organization profile. You can change it later.")),
                        _organization_error}));

    _country_combo = new SearchableComboBox();
    _country_combo->setMinimumHeight(FIELD_MIN_HEIGHT_PX);
    _country_combo->setAccessibleName(QStringLiteral("Country"));
    // The name serves as both label and value, so current_value() returns exactly what
    // dial_code_for() is given.
    for (const QString& Name : country_names()) {
        _country_combo->add_item(Name, Name);
    }
    _country_error = new FieldError(_country_combo);

    auto* PhoneHolder = new QWidget();
    auto* PhoneRow = new QHBoxLayout(PhoneHolder);
    PhoneRow->setContentsMargins(0, 0, 0, 0);
    PhoneRow->setSpacing(RELATED_SPACING_PX);
    _dial_code_combo = new SearchableComboBox();
    _dial_code_combo->setMinimumHeight(FIELD_MIN_HEIGHT_PX);
    _dial_code_combo->setAccessibleName(QStringLiteral("Country calling code"));
    for (const CountryRow& Row : COUNTRIES) {
        const QString DialCode = QString::fromUtf8(Row.DialCode);
        // A row without a calling code gets no entry here. _on_country_changed() handles such a
        // country by leaving the code alone.
        if (!DialCode.isEmpty()) {
            const QString Name = QString::fromUtf8(Row.Name);
            _dial_code_combo->add_item(DialCode, DialCode, Name, Name);
        }
    }
    _dial_code_combo->setFixedWidth(DIAL_CODE_WIDTH_PX);
    _phone_number_input = make_line_edit(QStringLiteral("Phone number"), QStringLiteral("98765 43210"));
    // Counts blanks and dashes too, so it limits what is typed and not the number of digits.
    _phone_number_input->setMaxLength(20);
    PhoneRow->addWidget(_dial_code_combo);
    PhoneRow->addWidget(_phone_number_input, 1);
    _phone_error = new FieldError(_phone_number_input);
    Block->addWidget(
        new FieldPairRow(FieldColumn{make_field_label(QStringLiteral("Country *")), _country_combo, {_country_error}},
                         FieldColumn{make_field_label(QStringLiteral("Phone *")), PhoneHolder, {_phone_error}}));
    // Reads the country box, sets the calling code box and changes the phone field's placeholder,
    // so it cannot run before all three exist.
    _apply_dial_code_for_country();

    _password_input = make_line_edit(QStringLiteral("Password"), QString(), true);
    _password_toggle_button = make_button(QStringLiteral("Show"), QStringLiteral("ghost"));
    _password_toggle_button->setCheckable(true);
    // A push button in a dialog is auto-default unless told otherwise and could then take the
    // Return key.
    _password_toggle_button->setAutoDefault(false);
    _password_toggle_button->setMinimumHeight(FIELD_MIN_HEIGHT_PX);
    _password_toggle_button->setAccessibleName(QStringLiteral("Show passwords"));
    _password_toggle_button->setToolTip(QStringLiteral("Show or hide what you typed"));
    QWidget* PasswordHolder = field_with_trailing(_password_input, _password_toggle_button);
    _strength_bar = new QProgressBar();
    _strength_bar->setRange(0, 3);
    _strength_bar->setTextVisible(false);
    _strength_bar->setFixedHeight(4);
    _strength_bar->setAccessibleName(QStringLiteral("Password strength"));
    // Hidden until something is typed. _on_password_changed() shows it and hides it again when the
    // field is emptied.
    _strength_bar->hide();
    _password_hint = make_muted_label(PASSWORD_HINT);
    _password_error = new FieldError(_password_input);
    _confirm_password_input = make_line_edit(QStringLiteral("Confirm password"), QString(), true);
    _confirm_error = new FieldError(_confirm_password_input);
    Block->addWidget(new FieldPairRow(
        FieldColumn{make_field_label(QStringLiteral("Password *")),
                    PasswordHolder,
                    {_strength_bar, _password_hint, _password_error}},
        FieldColumn{
            make_field_label(QStringLiteral("Confirm password *")), _confirm_password_input, {_confirm_error}}));

    Layout->addLayout(Block);
}

QString SignUpScreen::_phone_digits() const {
    QString Digits;
    // Goes by whole code points, so a digit stored as a surrogate pair is seen as one character
    // and not as two halves.
    for (const char32_t CodePoint : _phone_number_input->text().toUcs4()) {
        // digitValue() is -1 for anything that is not a digit, which drops blanks, dashes,
        // brackets and a plus sign: "98765 43210" gives "9876543210". Digits of other scripts are
        // kept as they were typed. Text without digits gives an empty result, which the phone rule
        // reports.
        if (QChar::digitValue(CodePoint) >= 0) {
            Digits.append(QString::fromUcs4(&CodePoint, 1));
        }
    }
    return Digits;
}

void SignUpScreen::_apply_dial_code_for_country() {
    const QVariant Country = _country_combo->current_value();
    // An invalid value means that no country is chosen. It is looked up as an empty name, and an
    // empty answer leads to the default below.
    QString DialCode = dial_code_for(Country.isValid() ? Country.toString() : QString());
    if (DialCode.isEmpty()) {
        DialCode = DEFAULT_DIAL_CODE;
    }
    // Cleared on every way out, so a later change by the person still counts as theirs.
    struct SettingFlag {
        // While this flag is up, _on_dial_code_changed() knows that the page made the change.
        // Without it the first automatic fill would count as the person's choice, and later
        // country changes would no longer set the code.
        bool& Flag;
        explicit SettingFlag(bool& Target) : Flag(Target) { Flag = true; }
        ~SettingFlag() { Flag = false; }
    } Setting(_is_setting_dial_code);
    _dial_code_combo->set_current_value(DialCode);
    // Called directly as well, because the change signal is not yet connected while the page is
    // being built.
    _show_phone_example();
}

void SignUpScreen::_on_country_changed() {
    // Done before the early returns, so the error goes away even when the calling code stays as it
    // is.
    _country_error->clear_error();
    // Once the person has picked a code, a new country no longer replaces it until reset() lowers
    // the flag.
    if (_is_dial_code_user_chosen) {
        return;
    }
    const QVariant Country = _country_combo->current_value();
    // Not a repeat of the check in _apply_dial_code_for_country(): that method would put in
    // DEFAULT_DIAL_CODE, while here a country without a code is to leave the present one standing.
    if (dial_code_for(Country.isValid() ? Country.toString() : QString()).isEmpty()) {
        return;
    }
    _apply_dial_code_for_country();
}

void SignUpScreen::_on_dial_code_changed() {
    if (!_is_setting_dial_code) {
        _is_dial_code_user_chosen = true;
    }
    _show_phone_example();
}

void SignUpScreen::_show_phone_example() {
    // An Indian mobile number is the example only where the calling code is India's.
    const bool IsIndia = _dial_code_combo->current_value().toString() == QStringLiteral("+91");
    _phone_number_input->setPlaceholderText(IsIndia ? QStringLiteral("98765 43210")
                                                    : QStringLiteral("Number after the calling code"));
}

// ---------------------------------------------------------------------------------------
// Checks, hint and strength bar

QList<SignUpScreen::FieldRule> SignUpScreen::_field_rules() const {
    // Each check returns an empty string when the field passes and the message to show when it
    // does not. The order follows the page and decides which invalid field gets the focus in
    // _validate_all(). The lambdas read the fields when called, not when the list is made, and
    // capture this, so they must not outlive the page.
    return {
        {_full_name_input, _full_name_error,
         [this] {
             // Measured after trimming, so one letter surrounded by blanks has length 1 and fails.
             const qsizetype Length = trim_unicode(_full_name_input->text()).size();
             return Length >= 2 && Length <= 80 ? QString() : MESSAGE_FULL_NAME;
         }},
        {_email_input, _email_error,
         [this] { return is_valid_email(trim_unicode(_email_input->text())) ? QString() : MESSAGE_EMAIL; }},
        {_organization_input, _organization_error,
         [this] { return trim_unicode(_organization_input->text()).isEmpty() ? MESSAGE_ORGANIZATION : QString(); }},
        {_country_combo, _country_error,
         [this] {
             // Nothing chosen can show up as an invalid value or as an empty string, and both
             // fail.
             const QVariant Country = _country_combo->current_value();
             return Country.isValid() && !Country.toString().isEmpty() ? QString() : MESSAGE_COUNTRY;
         }},
        {_phone_number_input, _phone_error, [this] { return _phone_digits().isEmpty() ? MESSAGE_PHONE : QString(); }},
        {_password_input, _password_error,
         [this] { return password_strength(_password_input->text()) > 0 ? QString() : MESSAGE_PASSWORD; }},
        {_confirm_password_input, _confirm_error,
         [this] { return _confirm_password_input->text() == _password_input->text() ? QString() : MESSAGE_CONFIRM; }},
    };
}

void SignUpScreen::_wire_validation() {
    // Lets the loop below find the rule of each line edit. The country has a rule but is not in
    // that loop: its error goes when the selection changes, and its check runs on submit.
    QMap<QWidget*, FieldRule> RuleOf;
    for (const FieldRule& Rule : _field_rules()) {
        RuleOf.insert(Rule.Widget, Rule);
    }
    for (QLineEdit* Field : {_full_name_input, _email_input, _organization_input, _phone_number_input, _password_input,
                             _confirm_password_input}) {
        // Copied, and copied again into the lambda, because the map and the list end with this
        // method while the connections live on.
        const FieldRule Rule = RuleOf.value(Field);
        connect(Field, &QLineEdit::editingFinished, this,
                [Field, Rule] { _validate_on_leave(Field, Rule.Error, Rule.Check); });
        connect(Field, &QLineEdit::textEdited, Rule.Error, &FieldError::clear_error);
        // Connected after the slots that show or clear the error. Qt runs slots in the order they
        // were connected, so the hint sees the new state of the error line.
        connect(Field, &QLineEdit::editingFinished, this, &SignUpScreen::_sync_password_hint);
        connect(Field, &QLineEdit::textEdited, this, &SignUpScreen::_sync_password_hint);
    }
    // textChanged and not textEdited, so that clearing the field from code updates the bar and the
    // hint too.
    connect(_password_input, &QLineEdit::textChanged, this, &SignUpScreen::_on_password_changed);
    connect(_password_toggle_button, &QPushButton::toggled, this, &SignUpScreen::_on_toggle_password_visibility);
    connect(_country_combo, &SearchableComboBox::CurrentValueChanged, this, &SignUpScreen::_on_country_changed);
    connect(_dial_code_combo, &SearchableComboBox::CurrentValueChanged, this, &SignUpScreen::_on_dial_code_changed);
}

void SignUpScreen::_validate_on_leave(QLineEdit* Edit, FieldError* Error, const std::function<QString()>& Check) {
    // Passing through an empty field brings no complaint, and what is missing is reported on
    // submit. An error already shown there stays.
    if (Edit->text().isEmpty()) {
        return;
    }
    const QString Message = Check();
    if (Message.isEmpty()) {
        Error->clear_error();
    } else {
        Error->show_for(Message, false);
    }
}

void SignUpScreen::_sync_password_hint() {
    // Hint and error take turns in the same place. isHidden() asks about the label's own state, so
    // the answer is right even while the whole page is not on screen.
    _password_hint->setVisible(_password_error->isHidden());
}

bool SignUpScreen::_validate_all() {
    QWidget* FirstInvalid = nullptr;
    // The loop does not stop at the first failure, so every wrong field gets its message at once.
    // With a bad email and no phone number both are marked, and the focus goes to the email.
    for (const FieldRule& Rule : _field_rules()) {
        const QString Message = Rule.Check();
        if (Message.isEmpty()) {
            Rule.Error->clear_error();
            continue;
        }
        Rule.Error->show_for(Message, false);
        if (!FirstInvalid) {
            FirstInvalid = Rule.Widget;
        }
    }
    // Runs before either return, since the password error may have appeared or gone in the loop.
    _sync_password_hint();
    if (!FirstInvalid) {
        return true;
    }
    FirstInvalid->setFocus(Qt::OtherFocusReason);
    return false;
}

void SignUpScreen::_on_password_changed(const QString& Text) {
    // The score is used as an index below and has to stay within 0 to 3.
    const int Score = password_strength(Text);
    const bool IsTyping = !Text.isEmpty();
    _strength_bar->setVisible(IsTyping);
    _strength_bar->setValue(Score);
    // The whole sheet is set again on each change, because the color of the filled part depends on
    // the score.
    _strength_bar->setStyleSheet(
        QStringLiteral("QProgressBar { background:") + COLORS["surface_sunken"] +
        QStringLiteral("; border:none; border-radius:2px; }QProgressBar::chunk { background:") +
        STRENGTH_COLORS[Score] + QStringLiteral("; border-radius:2px; }"));
    // Score 2 gives "Strength: Medium. " followed by the usual hint, so the strength can also be
    // read as words and not only as a color.
    _password_hint->setText(IsTyping ? QStringLiteral("Strength: ") + STRENGTH_LABELS[Score] + QStringLiteral(". ") +
                                           PASSWORD_HINT
                                     : PASSWORD_HINT);
    // A mismatch message refers to the old password and is out of date now. The fields are
    // compared again when the confirmation is left or the form is submitted.
    if (!_confirm_password_input->text().isEmpty()) {
        _confirm_error->clear_error();
    }
}

// ---------------------------------------------------------------------------------------
// Submission

void SignUpScreen::_set_busy(bool IsBusy, const QString& Text) {
    // The disabled button stands for the busy state, so a second click cannot begin another
    // sign-up.
    _submit_button->setEnabled(!IsBusy);
    _submit_button->setText(Text);
    _submit_button->setToolTip(IsBusy ? CREATING_ACCOUNT_TOOLTIP : QString());
}

void SignUpScreen::_on_submit_clicked() {
    _form_error->clear_error();
    if (!_validate_all()) {
        return;
    }
    const QString FullName = trim_unicode(_full_name_input->text());
    // Lower-cased here as on the sign-in page, so the address that is stored is the one a later
    // sign-in sends.
    const QString Email = trim_unicode(_email_input->text()).toLower();
    const QVariant DialCode = _dial_code_combo->current_value();
    // Calling code and digits are joined without a gap: "+91" and "98765 43210" give
    // "+919876543210".
    const QString Phone = (DialCode.isValid() ? DialCode.toString() : QString()) + _phone_digits();
    const QString OrganizationName = trim_unicode(_organization_input->text());
    const QVariant CountryValue = _country_combo->current_value();
    const QString Country = CountryValue.isValid() ? CountryValue.toString() : QString();
    const QString Password = _password_input->text();

    _set_busy(true, CREATING_ACCOUNT_LABEL);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Declared outside the try block because the answer is read after it.
    SignUpResult Result;
    try {
        Result = _auth_service.sign_up(FullName, Email, Phone, Country, OrganizationName, Password);
    } catch (...) {
        // The person can try again once the program's handler has told them what failed.
        QApplication::restoreOverrideCursor();
        _set_busy(false);
        // Passes the same exception on. The cursor and the button are restored first, as nothing
        // after this line runs.
        throw;
    }
    QApplication::restoreOverrideCursor();
    if (!Result.Success) {
        // The fields keep their contents, so the person can correct one thing and submit again.
        _set_busy(false);
        _form_error->show_for(Result.Message, false);
        return;
    }
    // The code is shown at once: this is the only copy there will ever be.
    RecoveryCodeDialog Dialog(Result.RecoveryCode.value_or(QString()), this);
    // The result is not looked at: the account exists by now, and the dialog itself asks before
    // the code is left unsaved. The call returns only when the dialog has closed, so a receiver of
    // SignedUp cannot change the page underneath it.
    exec_dialog(Dialog);
    // Sends the trimmed, lower-case address that was used for the account, not the text in the
    // field.
    emit SignedUp(Email);
}

void register_signup_screen() {
    register_screen<SignUpScreen>(QStringLiteral("SignUp"));
}
