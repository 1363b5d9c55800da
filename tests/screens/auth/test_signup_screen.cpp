#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "auth/auth_service.h"
#include "desktop/look/theme.h"
#include "desktop/registry/screen_factory.h"
#include "screens/auth/recovery_code_dialog.h"
#include "screens/auth/signup_screen.h"
#include "screens/auth/widgets_common.h"
#include "storage/repositories/user_repository.h"
#include "tests/support/temp_home.h"
#include "widgets/dialogs.h"
#include "widgets/feedback.h"
#include "widgets/searchable_combo_box.h"

using namespace signup;

namespace {

bool is_showing(const FieldError* Error, const QString& Message) {
    return !Error->isHidden() && Error->text() == QStringLiteral("✕ ") + Message;
}

class SignUpScreenTest : public TempHomeTest {
protected:
    void SetUp() override {
        TempHomeTest::SetUp();
        _page = std::make_unique<SignUpScreen>();
        _page->resize(576, 700);
        _page->show();
        QApplication::setActiveWindow(_page.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(_page.get()));
    }
    void TearDown() override {
        _page.reset();
        AuthService::reset_instance_for_tests();
        TempHomeTest::TearDown();
    }

    // Types as a person would (each keystroke edits the field), then leaves with Return.
    static void type_and_leave(QLineEdit* Field, const QString& Text) {
        Field->setFocus();
        Field->selectAll();
        if (Text.isEmpty()) {
            QTest::keyClick(Field, Qt::Key_Backspace);
        } else {
            QTest::keyClicks(Field, Text);
        }
        QTest::keyClick(Field, Qt::Key_Return);
    }

    QString dial_code() const { return _page->_dial_code_combo->current_value().toString(); }
    QString dial_code_country() const {
        return _page->_dial_code_combo->itemData(_page->_dial_code_combo->currentIndex(), ROLE_SECONDARY_TEXT)
            .toString();
    }

    void fill_valid_form() {
        _page->_full_name_input->setText(QStringLiteral("  Amina Okafor "));
        _page->_email_input->setText(QStringLiteral(" Amina@Example.ORG "));
        _page->_organization_input->setText(QStringLiteral(" Lake Basin Trust "));
        _page->_country_combo->set_current_value(QStringLiteral("Kenya"));
        _page->_phone_number_input->setText(QStringLiteral("(0700) 123-456"));
        _page->_password_input->setText(QStringLiteral(" river-bend-42 "));
        _page->_confirm_password_input->setText(QStringLiteral(" river-bend-42 "));
    }

    std::unique_ptr<SignUpScreen> _page;
};

}  // namespace

TEST_F(SignUpScreenTest, StartsEmptyWithNamedFieldsInReadingOrder) {
    EXPECT_EQ(_page->_country_combo->current_value().toString(), QStringLiteral("India"));
    EXPECT_EQ(dial_code(), QStringLiteral("+91"));
    EXPECT_TRUE(_page->_strength_bar->isHidden());
    EXPECT_FALSE(_page->_password_hint->isHidden());
    EXPECT_EQ(_page->_password_hint->text(), PASSWORD_HINT);
    for (const auto& Rule : _page->_field_rules()) {
        EXPECT_TRUE(Rule.Error->isHidden());
    }
    EXPECT_EQ(_page->_password_toggle_button->text(), QStringLiteral("Show"));
    EXPECT_EQ(_page->_submit_button->text(), QStringLiteral("Create account"));
    EXPECT_TRUE(_page->_submit_button->isEnabled());

    // The suffix is added once, whatever happens later.
    _page->reset();
    _page->reset();
    const QList<QPair<QWidget*, QString>> Names{
        {_page->_full_name_input, "Full name, required"},
        {_page->_email_input, "Email, required"},
        {_page->_organization_input, "Organization name, required"},
        {_page->_country_combo, "Country, required"},
        {_page->_phone_number_input, "Phone number, required"},
        {_page->_password_input, "Password, required"},
        {_page->_confirm_password_input, "Confirm password, required"},
        {_page->_dial_code_combo, "Country calling code"},
    };
    for (const auto& [Widget, Name] : Names) {
        EXPECT_EQ(Widget->accessibleName(), Name);
    }

    // Tab walks the form in reading order.
    const QList<QWidget*> Order{_page->_email_input,
                                _page->_organization_input,
                                _page->_country_combo,
                                _page->_dial_code_combo,
                                _page->_phone_number_input,
                                _page->_password_input,
                                _page->_password_toggle_button,
                                _page->_confirm_password_input,
                                _page->_submit_button,
                                _page->_sign_in_link};
    ASSERT_TRUE(_page->_full_name_input->hasFocus());
    for (QWidget* Expected : Order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), Expected) << Expected->accessibleName().toStdString();
    }

    QSignalSpy SwitchSpy(_page.get(), &SignUpScreen::SwitchToLoginRequested);
    QTest::mouseClick(_page->_sign_in_link, Qt::LeftButton);
    EXPECT_EQ(SwitchSpy.count(), 1);
}

TEST_F(SignUpScreenTest, HasTypedAnythingCountsTextFieldsOnly) {
    EXPECT_FALSE(_page->has_typed_anything());
    _page->_country_combo->set_current_value(QStringLiteral("Kenya"));
    _page->_dial_code_combo->set_current_value(QStringLiteral("+44"));
    _page->_full_name_input->setText(QStringLiteral("   "));
    EXPECT_FALSE(_page->has_typed_anything());
    for (QLineEdit* Field : {_page->_full_name_input, _page->_email_input, _page->_organization_input,
                             _page->_phone_number_input, _page->_password_input, _page->_confirm_password_input}) {
        Field->setText(QStringLiteral(" x "));
        EXPECT_TRUE(_page->has_typed_anything()) << Field->accessibleName().toStdString();
        Field->clear();
    }
}

TEST_F(SignUpScreenTest, DialCodeFollowsTheCountryUntilThePersonPicksOne) {
    _page->_country_combo->set_current_value(QStringLiteral("Kenya"));
    EXPECT_EQ(dial_code(), QStringLiteral("+254"));
    _page->_country_combo->set_current_value(QStringLiteral("Canada"));
    EXPECT_EQ(dial_code(), QStringLiteral("+1"));
    EXPECT_EQ(dial_code_country(), QStringLiteral("United States"));
    _page->_country_error->show_for(MESSAGE_COUNTRY, false);
    _page->_country_combo->set_current_value(QStringLiteral("Other"));
    EXPECT_EQ(dial_code(), QStringLiteral("+1"));
    EXPECT_TRUE(_page->_country_error->isHidden());

    // Picked by the person: a country change leaves it.
    _page->_dial_code_combo->set_current_value(QStringLiteral("+44"));
    _page->_country_combo->set_current_value(QStringLiteral("Nepal"));
    EXPECT_EQ(dial_code(), QStringLiteral("+44"));

    // reset() keeps the country and makes the code follow it again.
    _page->reset();
    EXPECT_EQ(_page->_country_combo->current_value().toString(), QStringLiteral("Nepal"));
    EXPECT_EQ(dial_code(), QStringLiteral("+977"));
    _page->_country_combo->set_current_value(QStringLiteral("Kenya"));
    EXPECT_EQ(dial_code(), QStringLiteral("+254"));
    _page->_country_combo->set_current_value(QStringLiteral("Other"));
    _page->reset();
    EXPECT_EQ(dial_code(), DEFAULT_DIAL_CODE);
}

TEST_F(SignUpScreenTest, PhoneDigitsKeepEveryDigitOfAnyScript) {
    const struct {
        QString Typed;
        QString Digits;
    } Cases[] = {
        {"+91 98765-43210", "919876543210"},
        {"(0700) 123 456", "0700123456"},
        {"९८७६ ٤٥ １２", "९८७६٤٥１２"},
        {"²³ ①", "²³①"},
        {"Ⅻ ½ call me", ""},
        {"", ""},
    };
    for (const auto& Case : Cases) {
        _page->_phone_number_input->setText(Case.Typed);
        EXPECT_EQ(_page->_phone_digits(), Case.Digits) << Case.Typed.toStdString();
        EXPECT_EQ(_page->_phone_number_input->text(), Case.Typed);
    }
    // Mathematical digits lie outside the Basic Multilingual Plane.
    _page->_phone_number_input->setText(QString::fromUcs4(U"\U0001D7D9\U0001D7DA-3"));
    EXPECT_EQ(_page->_phone_digits(), QString::fromUcs4(U"\U0001D7D9\U0001D7DA3"));
}

TEST_F(SignUpScreenTest, EachFieldIsCheckedOnLeavingAndClearedOnTyping) {
    const QString Eighty(80, QLatin1Char('a'));
    const struct {
        QLineEdit* Field;
        FieldError* Error;
        QString Typed;
        QString Message;  // "" when the field passes
    } Cases[] = {
        {_page->_full_name_input, _page->_full_name_error, "A", MESSAGE_FULL_NAME},
        {_page->_full_name_input, _page->_full_name_error, "  A  ", MESSAGE_FULL_NAME},
        {_page->_full_name_input, _page->_full_name_error, "Al", ""},
        {_page->_full_name_input, _page->_full_name_error, Eighty, ""},
        {_page->_email_input, _page->_email_error, " a@b.org ", ""},
        {_page->_email_input, _page->_email_error, "a@b", MESSAGE_EMAIL},
        {_page->_email_input, _page->_email_error, "   ", MESSAGE_EMAIL},
        {_page->_organization_input, _page->_organization_error, "   ", MESSAGE_ORGANIZATION},
        {_page->_phone_number_input, _page->_phone_error, "call me", MESSAGE_PHONE},
        {_page->_phone_number_input, _page->_phone_error, "ext 1", ""},
        {_page->_password_input, _page->_password_error, "abcdefg", MESSAGE_PASSWORD},
        {_page->_password_input, _page->_password_error, "abcdefg1", ""},
        {_page->_confirm_password_input, _page->_confirm_error, "abcdefg2", MESSAGE_CONFIRM},
        {_page->_confirm_password_input, _page->_confirm_error, "abcdefg1", ""},
    };
    for (const auto& Case : Cases) {
        type_and_leave(Case.Field, Case.Typed);
        if (Case.Message.isEmpty()) {
            EXPECT_TRUE(Case.Error->isHidden()) << Case.Typed.toStdString();
        } else {
            EXPECT_TRUE(is_showing(Case.Error, Case.Message)) << Case.Typed.toStdString();
            // Leaving never moves the focus.
            EXPECT_TRUE(Case.Field->hasFocus());
        }
    }
    EXPECT_EQ(MESSAGE_EMAIL, QStringLiteral("Enter an email address like name@example.org."));
    EXPECT_EQ(_page->_email_input->placeholderText(), EXAMPLE_EMAIL);
    EXPECT_EQ(_page->_full_name_input->maxLength(), 80);
    EXPECT_EQ(_page->_phone_number_input->maxLength(), 20);

    // A shown error goes at the first keystroke; leaving the emptied field shows nothing.
    type_and_leave(_page->_full_name_input, QStringLiteral("A"));
    ASSERT_FALSE(_page->_full_name_error->isHidden());
    type_and_leave(_page->_full_name_input, QString());
    EXPECT_TRUE(_page->_full_name_error->isHidden());

    // The hint and the password error never show together.
    type_and_leave(_page->_password_input, QStringLiteral("short"));
    EXPECT_FALSE(_page->_password_error->isHidden());
    EXPECT_TRUE(_page->_password_hint->isHidden());
    QTest::keyClick(_page->_password_input, Qt::Key_X);
    EXPECT_TRUE(_page->_password_error->isHidden());
    EXPECT_FALSE(_page->_password_hint->isHidden());
}

TEST_F(SignUpScreenTest, FullCheckMarksEveryFailureAndFocusesTheFirst) {
    fill_valid_form();
    _page->_full_name_input->setText(QStringLiteral("A"));
    _page->_phone_number_input->setText(QStringLiteral("none"));
    _page->_organization_input->setFocus();
    EXPECT_FALSE(_page->_validate_all());
    EXPECT_TRUE(is_showing(_page->_full_name_error, MESSAGE_FULL_NAME));
    EXPECT_TRUE(is_showing(_page->_phone_error, MESSAGE_PHONE));
    EXPECT_TRUE(_page->_email_error->isHidden());
    EXPECT_TRUE(_page->_full_name_input->hasFocus());

    fill_valid_form();
    _page->_country_combo->setCurrentIndex(-1);
    EXPECT_FALSE(_page->_validate_all());
    EXPECT_TRUE(is_showing(_page->_country_error, MESSAGE_COUNTRY));
    EXPECT_TRUE(_page->_full_name_error->isHidden());
    EXPECT_TRUE(_page->_country_combo->hasFocus());

    fill_valid_form();
    _page->_password_input->clear();
    _page->_confirm_password_input->clear();
    EXPECT_FALSE(_page->_validate_all());
    EXPECT_TRUE(is_showing(_page->_password_error, MESSAGE_PASSWORD));
    EXPECT_TRUE(_page->_confirm_error->isHidden());
    EXPECT_TRUE(_page->_password_hint->isHidden());

    // A mismatch with an empty confirm field stays through password changes.
    _page->_password_input->setText(QStringLiteral("abcdefg1"));
    EXPECT_FALSE(_page->_validate_all());
    EXPECT_TRUE(is_showing(_page->_confirm_error, MESSAGE_CONFIRM));
    _page->_password_input->setText(QStringLiteral("abcdefg12"));
    EXPECT_FALSE(_page->_confirm_error->isHidden());
    // With text in the confirm field a password change clears it, without a new check.
    _page->_confirm_password_input->setText(QStringLiteral("zzz"));
    _page->_password_input->setText(QStringLiteral("abcdefg123"));
    EXPECT_TRUE(_page->_confirm_error->isHidden());

    fill_valid_form();
    _page->_phone_number_input->setFocus();
    EXPECT_TRUE(_page->_validate_all());
    for (const auto& Rule : _page->_field_rules()) {
        EXPECT_TRUE(Rule.Error->isHidden());
    }
    EXPECT_TRUE(_page->_phone_number_input->hasFocus());
}

TEST_F(SignUpScreenTest, StrengthBarColourAndHintFollowTheScore) {
    const struct {
        QString Password;
        int Score;
        QString Label;
        QString Token;
    } Cases[] = {
        {"abc", 0, "Too weak", "danger"},
        {"abcdefg1", 1, "Weak", "danger"},
        {"abcdefG1", 2, "Medium", "warning"},
        {"abcdefghijK1", 3, "Strong", "success"},
    };
    for (const auto& Case : Cases) {
        _page->_password_input->setText(Case.Password);
        EXPECT_FALSE(_page->_strength_bar->isHidden());
        EXPECT_EQ(_page->_strength_bar->value(), Case.Score);
        EXPECT_TRUE(_page->_strength_bar->styleSheet().contains(QStringLiteral("QProgressBar::chunk { background:") +
                                                                COLORS[Case.Token]))
            << Case.Password.toStdString();
        EXPECT_EQ(_page->_password_hint->text(),
                  QStringLiteral("Strength: ") + Case.Label + QStringLiteral(". ") + PASSWORD_HINT);
    }
    _page->_password_input->clear();
    EXPECT_TRUE(_page->_strength_bar->isHidden());
    EXPECT_EQ(_page->_password_hint->text(), PASSWORD_HINT);

    // Show governs both password fields; reset() hides them again.
    QTest::mouseClick(_page->_password_toggle_button, Qt::LeftButton);
    EXPECT_EQ(_page->_password_input->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(_page->_confirm_password_input->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(_page->_password_toggle_button->text(), QStringLiteral("Hide"));
    EXPECT_EQ(_page->_password_toggle_button->accessibleName(), QStringLiteral("Hide passwords"));
    _page->reset();
    EXPECT_EQ(_page->_password_input->echoMode(), QLineEdit::Password);
    EXPECT_EQ(_page->_confirm_password_input->echoMode(), QLineEdit::Password);
    EXPECT_EQ(_page->_password_toggle_button->accessibleName(), QStringLiteral("Show passwords"));
}

TEST_F(SignUpScreenTest, CreatesTheOwnerShowsTheCodeThenStaff) {
    QStringList ShownCodes;
    bool IsCursorBack = false;
    bool IsLeavingByEscape = false;
    DialogHandlers Handlers;
    Handlers.Exec = [&](QDialog& Dialog) {
        if (auto* Box = qobject_cast<QMessageBox*>(&Dialog)) {
            for (QAbstractButton* Button : Box->buttons()) {
                if (Button->text() == QStringLiteral("Continue without saving")) {
                    Button->click();
                }
            }
            return 0;
        }
        auto* CodeDialog = qobject_cast<RecoveryCodeDialog*>(&Dialog);
        EXPECT_NE(CodeDialog, nullptr);
        IsCursorBack = QApplication::overrideCursor() == nullptr;
        for (QLabel* Label : Dialog.findChildren<QLabel*>()) {
            if (Label->accessibleName() == QStringLiteral("Recovery code")) {
                ShownCodes.append(Label->text());
            }
        }
        if (IsLeavingByEscape) {
            Dialog.reject();
        } else {
            Dialog.accept();
        }
        return Dialog.result();
    };
    ScopedDialogHandlers Scope(Handlers);
    QSignalSpy SignedUpSpy(_page.get(), &SignUpScreen::SignedUp);

    // An invalid form calls nothing but still clears an earlier form error.
    _page->_form_error->show_for(QStringLiteral("earlier"), false);
    QTest::mouseClick(_page->_submit_button, Qt::LeftButton);
    EXPECT_TRUE(_page->_form_error->isHidden());
    EXPECT_TRUE(_page->_submit_button->isEnabled());
    EXPECT_TRUE(ShownCodes.isEmpty());

    fill_valid_form();
    QTest::mouseClick(_page->_submit_button, Qt::LeftButton);
    ASSERT_EQ(SignedUpSpy.count(), 1);
    EXPECT_EQ(SignedUpSpy.at(0).at(0).toString(), QStringLiteral("amina@example.org"));
    ASSERT_EQ(ShownCodes.size(), 1);
    EXPECT_EQ(ShownCodes[0].size(), 29);
    EXPECT_TRUE(IsCursorBack);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(_page->_submit_button->isEnabled());
    EXPECT_EQ(_page->_submit_button->text(), QStringLiteral("Creating account…"));
    EXPECT_EQ(_page->_submit_button->toolTip(), QStringLiteral("Creating your account. This takes a moment"));

    // Values reach the store normalised, each in its own column.
    const std::optional<UserAccount> Owner = UserRepository().get_by_email(QStringLiteral("amina@example.org"));
    ASSERT_TRUE(Owner.has_value());
    EXPECT_EQ(Owner->FullName, QStringLiteral("Amina Okafor"));
    EXPECT_EQ(Owner->Phone, QStringLiteral("+2540700123456"));
    EXPECT_EQ(Owner->Country, QStringLiteral("Kenya"));
    EXPECT_EQ(Owner->OrganizationName, QStringLiteral("Lake Basin Trust"));
    EXPECT_EQ(Owner->Role, ROLE_OWNER);
    EXPECT_TRUE(check_secret(QStringLiteral(" river-bend-42 "), Owner->PasswordHash));
    const std::optional<JsonValue> Session = AuthService::instance().current_session();
    ASSERT_TRUE(Session.has_value());
    EXPECT_EQ(Session->value(QStringLiteral("email")).to_string(), QStringLiteral("amina@example.org"));

    // The same address again: the service's refusal, everything else kept.
    _page->reset();
    EXPECT_EQ(_page->_submit_button->text(), QStringLiteral("Create account"));
    fill_valid_form();
    _page->_phone_number_input->setFocus();
    QTest::mouseClick(_page->_submit_button, Qt::LeftButton);
    EXPECT_TRUE(is_showing(_page->_form_error, MESSAGE_ACCOUNT_EXISTS));
    EXPECT_TRUE(_page->_submit_button->isEnabled());
    EXPECT_EQ(_page->_submit_button->text(), QStringLiteral("Create account"));
    EXPECT_TRUE(_page->_submit_button->toolTip().isEmpty());
    EXPECT_EQ(_page->_email_input->text(), QStringLiteral(" Amina@Example.ORG "));
    EXPECT_EQ(SignedUpSpy.count(), 1);
    EXPECT_EQ(ShownCodes.size(), 1);

    // A second account is Staff; leaving the code dialog by Escape still signs up once.
    IsLeavingByEscape = true;
    _page->_email_input->setText(QStringLiteral("joseph@example.org"));
    _page->_dial_code_combo->setCurrentIndex(-1);
    QTest::mouseClick(_page->_submit_button, Qt::LeftButton);
    ASSERT_EQ(SignedUpSpy.count(), 2);
    EXPECT_EQ(SignedUpSpy.at(1).at(0).toString(), QStringLiteral("joseph@example.org"));
    EXPECT_EQ(ShownCodes.size(), 2);
    const std::optional<UserAccount> Staff = UserRepository().get_by_email(QStringLiteral("joseph@example.org"));
    ASSERT_TRUE(Staff.has_value());
    EXPECT_EQ(Staff->Role, ROLE_STAFF);
    EXPECT_EQ(Staff->Phone, QStringLiteral("0700123456"));
    EXPECT_EQ(AuthService::instance().current_session()->value(QStringLiteral("email")).to_string(),
              QStringLiteral("joseph@example.org"));
}

TEST_F(SignUpScreenTest, AFailingStoreGivesTheButtonBack) {
    // The account store turns into a folder after the page has its service.
    const QString DbPath = UserRepository().db_path();
    ASSERT_TRUE(QFile::remove(DbPath));
    ASSERT_TRUE(QDir().mkpath(DbPath));
    fill_valid_form();
    EXPECT_ANY_THROW(_page->_submit_button->click());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(_page->_submit_button->isEnabled());
    EXPECT_EQ(_page->_submit_button->text(), QStringLiteral("Create account"));
    EXPECT_TRUE(_page->_form_error->isHidden());
}

TEST_F(SignUpScreenTest, RegisteredUnderItsScreenKey) {
    register_signup_screen();
    const std::unique_ptr<QWidget> Made = ScreenFactory::create(QStringLiteral("SignUp"));
    EXPECT_NE(qobject_cast<SignUpScreen*>(Made.get()), nullptr);
}
