#include <gtest/gtest.h>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QThread>

#include "auth/auth_service.h"
#include "screens/auth/forgot_password_dialog.h"
#include "screens/auth/recovery_code_dialog.h"
#include "tests/screens/auth/shown_whole.h"
#include "tests/support/auth_probe.h"
#include "tests/support/maker_service_stub.h"
#include "tests/support/temp_home.h"
#include "utils/json_text.h"
#include "widgets/feedback.h"

using namespace forgot_password;

namespace {

const QString EMAIL = QStringLiteral("amina@example.org");
const QString NEW_PASSWORD = QStringLiteral("river-bend-42");

// A shown message: the error glyph, a blank and the text.
QString shown(const QString& Message) {
    return QStringLiteral("✕ ") + Message;
}

bool is_showing(const FieldError* Error, const QString& Message) {
    return Error->isVisibleTo(Error->window()) && Error->text() == shown(Message);
}

class ForgotPasswordDialogTest : public TempHomeTest {
protected:
    void SetUp() override {
        TempHomeTest::SetUp();
        _stub = std::make_unique<MakerServiceStub>();
        _stub->point_at(temp_home());
        AuthService::set_receipt_public_key_for_tests(MakerServiceStub::receipt_public_key());
        const SignUpResult Made = AuthService::instance().sign_up(
            QStringLiteral("Amina Okafor"), EMAIL, QStringLiteral("+254700000000"), QStringLiteral("Kenya"),
            QStringLiteral("Lake Basin Trust"), QStringLiteral("old-pass-1"));
        ASSERT_TRUE(Made.Success);
        _recovery_code = Made.RecoveryCode.value();
    }
    void TearDown() override {
        AuthService::set_receipt_public_key_for_tests({});
        AuthService::reset_instance_for_tests();
        _stub.reset();
        TempHomeTest::TearDown();
    }

    // The dialog shown and active, so focus can be followed.
    std::unique_ptr<ForgotPasswordDialog> open(const QString& Email = EMAIL) {
        auto Dialog = std::make_unique<ForgotPasswordDialog>(Email);
        Dialog->show();
        QApplication::setActiveWindow(Dialog.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(Dialog.get()));
        return Dialog;
    }

    static void fill(ResetTab* Tab, QLineEdit* Code, const QString& Email, const QString& CodeText,
                     const QString& Password) {
        AuthProbe::email_input(*Tab)->setText(Email);
        Code->setText(CodeText);
        AuthProbe::new_password_input(*Tab)->setText(Password);
    }

    static bool wait_idle(OnlineResetTab* Tab) {
        return QTest::qWaitFor(
            [&] { return AuthProbe::send_button(*Tab)->isEnabled() && AuthProbe::reset_button(*Tab)->isEnabled(); },
            15000);
    }

    bool signs_in_with(const QString& Password) {
        return AuthService::instance().sign_in(EMAIL, Password).Status == QStringLiteral("ok");
    }

    std::unique_ptr<MakerServiceStub> _stub;
    QString _recovery_code;
};

}  // namespace

TEST(ForgotPasswordMessages, EveryCountHasItsOwnSentence) {
    const struct {
        int AttemptsLeft;
        QString Message;
    } Cases[] = {
        {0, MESSAGE_TOO_MANY_ATTEMPTS},
        {-1, MESSAGE_TOO_MANY_ATTEMPTS},
        {1, "That code isn't right. You have 1 attempt left. Check the newest email from Tallowmere."},
        {2, "That code isn't right. You have 2 attempts left. Check the newest email from Tallowmere."},
        {10, "That code isn't right. You have 10 attempts left. Check the newest email from Tallowmere."},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(wrong_code_message(Case.AttemptsLeft), Case.Message) << Case.AttemptsLeft;
    }
    EXPECT_EQ(code_sent_message(QStringLiteral("Amina@Example.org")),
              QStringLiteral("We sent a code to Amina@Example.org. It expires in 15 minutes."));
}

TEST_F(ForgotPasswordDialogTest, FieldsAreCheckedInOrderAndTypingClearsOnlyThatError) {
    auto Dialog = open(QStringLiteral("  Amina@Example.ORG "));
    RecoveryCodeResetTab* Tab = AuthProbe::recovery_tab(*Dialog);
    AuthProbe::tabs(*Dialog)->setCurrentWidget(Tab);
    EXPECT_EQ(AuthProbe::email_input(*AuthProbe::online_tab(*Dialog))->text(), QStringLiteral("  Amina@Example.ORG "));
    EXPECT_EQ(AuthProbe::email_input(*Tab)->text(), QStringLiteral("  Amina@Example.ORG "));

    // The first failing check stops the click and takes the focus.
    const struct {
        QString Email, Code, Password;
        FieldError* Error;
        QString Message;
    } Cases[] = {
        {"   ", "", "", AuthProbe::email_error(*Tab), MESSAGE_EMAIL},
        {"amina@example", _recovery_code, NEW_PASSWORD, AuthProbe::email_error(*Tab), MESSAGE_EMAIL},
        {EMAIL, "  ", "", AuthProbe::recovery_code_error(*Tab), MESSAGE_RECOVERY_CODE},
        {EMAIL, "WRONG", "short1a", AuthProbe::new_password_error(*Tab), MESSAGE_PASSWORD},
        {EMAIL, "WRONG", "lettersonly", AuthProbe::new_password_error(*Tab), MESSAGE_PASSWORD},
        {EMAIL, "WRONG", "12345678", AuthProbe::new_password_error(*Tab), MESSAGE_PASSWORD},
        {EMAIL, "WRONG", "abcdefg1", AuthProbe::recovery_code_error(*Tab), MESSAGE_RECOVERY_MISMATCH},
    };
    for (const auto& Case : Cases) {
        fill(Tab, AuthProbe::recovery_code_input(*Tab), Case.Email, Case.Code, Case.Password);
        QTest::mouseClick(AuthProbe::reset_button(*Tab), Qt::LeftButton);
        EXPECT_TRUE(is_showing(Case.Error, Case.Message)) << Case.Message.toStdString();
        int Shown = 0;
        for (FieldError* Error : AuthProbe::errors(*Tab)) {
            Shown += Error->isVisibleTo(Dialog.get()) ? 1 : 0;
        }
        EXPECT_EQ(Shown, 1) << Case.Message.toStdString();
    }
    EXPECT_TRUE(AuthProbe::recovery_code_input(*Tab)->hasFocus());
    EXPECT_TRUE(signs_in_with(QStringLiteral("old-pass-1")));

    // Text set by the program clears nothing; typing clears that field's error and the
    // form error, not another field's.
    AuthProbe::recovery_code_input(*Tab)->setText(QStringLiteral("OTHER"));
    EXPECT_TRUE(AuthProbe::recovery_code_error(*Tab)->isVisibleTo(Dialog.get()));
    AuthProbe::email_error(*Tab)->show_for(MESSAGE_EMAIL, false);
    AuthProbe::form_error(*Tab)->show_for(QStringLiteral("Something of no field"), false);
    AuthProbe::recovery_code_input(*Tab)->setFocus();
    QTest::keyClick(AuthProbe::recovery_code_input(*Tab), Qt::Key_X);
    EXPECT_FALSE(AuthProbe::recovery_code_error(*Tab)->isVisibleTo(Dialog.get()));
    EXPECT_FALSE(AuthProbe::form_error(*Tab)->isVisibleTo(Dialog.get()));
    EXPECT_TRUE(AuthProbe::email_error(*Tab)->isVisibleTo(Dialog.get()));

    // Each tab keeps its own fields.
    QTest::keyClick(AuthProbe::email_input(*Tab), Qt::Key_Z);
    EXPECT_EQ(AuthProbe::email_input(*AuthProbe::online_tab(*Dialog))->text(), QStringLiteral("  Amina@Example.ORG "));
}

TEST_F(ForgotPasswordDialogTest, RecoveryCodeResetsInAnyCaseWithDashes) {
    auto Dialog = open(QString());
    EXPECT_TRUE(AuthProbe::email_input(*AuthProbe::online_tab(*Dialog))->text().isEmpty());
    RecoveryCodeResetTab* Tab = AuthProbe::recovery_tab(*Dialog);
    AuthProbe::tabs(*Dialog)->setCurrentWidget(Tab);

    // A code of another account's length, and an address with no account: one message.
    fill(Tab, AuthProbe::recovery_code_input(*Tab), QStringLiteral("nobody@example.org"), _recovery_code, NEW_PASSWORD);
    QTest::mouseClick(AuthProbe::reset_button(*Tab), Qt::LeftButton);
    EXPECT_TRUE(is_showing(AuthProbe::recovery_code_error(*Tab), MESSAGE_RECOVERY_MISMATCH));
    EXPECT_TRUE(AuthProbe::recovery_code_input(*Tab)->hasFocus());
    EXPECT_TRUE(Dialog->isVisible());
    EXPECT_TRUE(signs_in_with(QStringLiteral("old-pass-1")));

    fill(Tab, AuthProbe::recovery_code_input(*Tab), QStringLiteral(" AMINA@example.org "),
         QStringLiteral(" ") + group_recovery_code(_recovery_code).toLower(), NEW_PASSWORD);
    QTest::mouseClick(AuthProbe::reset_button(*Tab), Qt::LeftButton);
    EXPECT_EQ(Dialog->result(), QDialog::Accepted);
    EXPECT_FALSE(Dialog->isVisible());
    EXPECT_EQ(Dialog->reset_email(), EMAIL);
    EXPECT_EQ(AuthProbe::online_tab(*Dialog)->reset_email(), QString());
    EXPECT_TRUE(signs_in_with(NEW_PASSWORD));
}

TEST_F(ForgotPasswordDialogTest, SendCodeShowsEachAnswerWhereItBelongs) {
    auto Dialog = open();
    OnlineResetTab* Tab = AuthProbe::online_tab(*Dialog);

    // No account here: answered without asking the service.
    AuthProbe::email_input(*Tab)->setText(QStringLiteral("nobody@example.org"));
    QTest::mouseClick(AuthProbe::send_button(*Tab), Qt::LeftButton);
    ASSERT_TRUE(wait_idle(Tab));
    EXPECT_TRUE(is_showing(AuthProbe::email_error(*Tab), MESSAGE_NOT_FOUND));
    EXPECT_TRUE(AuthProbe::email_input(*Tab)->hasFocus());
    EXPECT_EQ(_stub->count("POST", "/auth/otp/request"), 0);

    // An invalid address sends nothing either.
    AuthProbe::email_input(*Tab)->setText(QStringLiteral("amina"));
    QTest::mouseClick(AuthProbe::send_button(*Tab), Qt::LeftButton);
    EXPECT_TRUE(is_showing(AuthProbe::email_error(*Tab), MESSAGE_EMAIL));
    EXPECT_TRUE(AuthProbe::send_button(*Tab)->isEnabled());

    // Answers of the service: form errors leave the focus where it is.
    AuthProbe::email_input(*Tab)->setText(QStringLiteral(" Amina@Example.org"));
    const struct {
        MakerServiceStub::Reply Reply;
        FieldError* Error;
        QString Message;
    } Cases[] = {
        {MakerServiceStub::json(503, "{}"), AuthProbe::form_error(*Tab), MESSAGE_SEND_OFFLINE},
        {MakerServiceStub::json(200, R"({"status": "rate_limited"})"), AuthProbe::form_error(*Tab),
         MESSAGE_RATE_LIMITED},
        {MakerServiceStub::json(200, R"({"status": "unavailable"})"), AuthProbe::form_error(*Tab), MESSAGE_UNAVAILABLE},
        {MakerServiceStub::json(200, R"({"status": "invalid_email"})"), AuthProbe::email_error(*Tab),
         MESSAGE_SEND_FAILED},
        {MakerServiceStub::json(200, R"({"answer": 1})"), AuthProbe::email_error(*Tab), MESSAGE_SEND_FAILED},
    };
    for (const auto& Case : Cases) {
        _stub->set_reply("POST", "/auth/otp/request", Case.Reply);
        AuthProbe::code_input(*Tab)->setFocus();
        QTest::mouseClick(AuthProbe::send_button(*Tab), Qt::LeftButton);
        EXPECT_FALSE(AuthProbe::send_button(*Tab)->isEnabled());
        EXPECT_EQ(AuthProbe::status_label(*Tab)->text(), QStringLiteral("Sending a code…"));
        ASSERT_TRUE(wait_idle(Tab));
        EXPECT_TRUE(is_showing(Case.Error, Case.Message)) << Case.Message.toStdString();
        EXPECT_TRUE(AuthProbe::status_label(*Tab)->isHidden());
        EXPECT_EQ(Case.Error == AuthProbe::form_error(*Tab), AuthProbe::code_input(*Tab)->hasFocus())
            << Case.Message.toStdString();
    }
    EXPECT_EQ(AuthProbe::send_button(*Tab)->text(), QStringLiteral("Send code"));

    _stub->clear_reply("POST", "/auth/otp/request");
    QTest::mouseClick(AuthProbe::send_button(*Tab), Qt::LeftButton);
    ASSERT_TRUE(wait_idle(Tab));
    EXPECT_EQ(AuthProbe::send_button(*Tab)->text(), QStringLiteral("Send new code"));
    EXPECT_EQ(AuthProbe::send_button(*Tab)->accessibleName(), QStringLiteral("Send code to this email"));
    EXPECT_TRUE(AuthProbe::status_label(*Tab)->isVisibleTo(Dialog.get()));
    EXPECT_EQ(AuthProbe::status_label(*Tab)->text(), code_sent_message(EMAIL));
    EXPECT_TRUE(AuthProbe::code_input(*Tab)->hasFocus());
    for (FieldError* Error : AuthProbe::errors(*Tab)) {
        EXPECT_TRUE(Error->isHidden());
    }
}

TEST_F(ForgotPasswordDialogTest, ResetWithTheEmailedCode) {
    auto Dialog = open(QStringLiteral("AMINA@example.org "));
    OnlineResetTab* Tab = AuthProbe::online_tab(*Dialog);
    QTest::mouseClick(AuthProbe::send_button(*Tab), Qt::LeftButton);
    ASSERT_TRUE(wait_idle(Tab));

    // An empty code is reported before the password is looked at.
    fill(Tab, AuthProbe::code_input(*Tab), AuthProbe::email_input(*Tab)->text(), QStringLiteral("  "), QString());
    QTest::mouseClick(AuthProbe::reset_button(*Tab), Qt::LeftButton);
    EXPECT_TRUE(is_showing(AuthProbe::code_error(*Tab), MESSAGE_CODE));
    EXPECT_TRUE(AuthProbe::new_password_error(*Tab)->isHidden());

    // Wrong codes: the count comes from the service and the code is selected for retyping.
    for (const int Left : {2, 1}) {
        fill(Tab, AuthProbe::code_input(*Tab), AuthProbe::email_input(*Tab)->text(), QStringLiteral("000000"),
             NEW_PASSWORD);
        QTest::mouseClick(AuthProbe::reset_button(*Tab), Qt::LeftButton);
        EXPECT_FALSE(AuthProbe::reset_button(*Tab)->isEnabled());
        EXPECT_EQ(AuthProbe::status_label(*Tab)->text(), QStringLiteral("Checking the code…"));
        ASSERT_TRUE(wait_idle(Tab));
        EXPECT_TRUE(is_showing(AuthProbe::code_error(*Tab), wrong_code_message(Left)));
        EXPECT_EQ(AuthProbe::code_input(*Tab)->selectedText(), QStringLiteral("000000"));
        EXPECT_TRUE(AuthProbe::code_input(*Tab)->hasFocus());
    }

    const struct {
        MakerServiceStub::Reply Reply;
        FieldError* Error;
        QString Message;
    } Cases[] = {
        {MakerServiceStub::json(200, R"({"status": "expired", "attempts_left": 0})"), AuthProbe::code_error(*Tab),
         MESSAGE_EXPIRED},
        {MakerServiceStub::json(200, R"({"status": "too_many_attempts"})"), AuthProbe::code_error(*Tab),
         MESSAGE_TOO_MANY_ATTEMPTS},
        {MakerServiceStub::json(200, R"({"status": "wrong_code"})"), AuthProbe::code_error(*Tab),
         MESSAGE_TOO_MANY_ATTEMPTS},
        {MakerServiceStub::json(500, "{}"), AuthProbe::form_error(*Tab), MESSAGE_RESET_OFFLINE},
    };
    for (const auto& Case : Cases) {
        _stub->set_reply("POST", "/auth/otp/verify", Case.Reply);
        QTest::mouseClick(AuthProbe::reset_button(*Tab), Qt::LeftButton);
        ASSERT_TRUE(wait_idle(Tab));
        EXPECT_TRUE(is_showing(Case.Error, Case.Message)) << Case.Message.toStdString();
    }
    EXPECT_EQ(AuthProbe::code_input(*Tab)->text(), QStringLiteral("000000"));
    EXPECT_EQ(AuthProbe::new_password_input(*Tab)->text(), NEW_PASSWORD);
    _stub->clear_reply("POST", "/auth/otp/verify");

    // An address with no account on this computer resets nothing and says so at the address.
    fill(Tab, AuthProbe::code_input(*Tab), QStringLiteral("nobody@example.org"), QStringLiteral("123456"),
         NEW_PASSWORD);
    QTest::mouseClick(AuthProbe::reset_button(*Tab), Qt::LeftButton);
    ASSERT_TRUE(wait_idle(Tab));
    EXPECT_TRUE(is_showing(AuthProbe::email_error(*Tab), MESSAGE_NOT_FOUND));
    EXPECT_TRUE(AuthProbe::code_error(*Tab)->isHidden());
    EXPECT_TRUE(Dialog->isVisible());
    AuthProbe::email_input(*Tab)->setText(EMAIL);

    // A confirmation whose receipt this computer cannot trust changes nothing.
    QTest::mouseClick(AuthProbe::send_button(*Tab), Qt::LeftButton);
    ASSERT_TRUE(wait_idle(Tab));
    AuthService::set_receipt_public_key_for_tests({});  // the built-in key: not the stand-in's
    fill(Tab, AuthProbe::code_input(*Tab), AuthProbe::email_input(*Tab)->text(), _stub->otp_code(), NEW_PASSWORD);
    QTest::mouseClick(AuthProbe::reset_button(*Tab), Qt::LeftButton);
    ASSERT_TRUE(wait_idle(Tab));
    EXPECT_TRUE(is_showing(AuthProbe::code_error(*Tab), MESSAGE_RESET_FAILED));
    EXPECT_TRUE(Dialog->isVisible());
    EXPECT_TRUE(signs_in_with(QStringLiteral("old-pass-1")));

    AuthService::set_receipt_public_key_for_tests(MakerServiceStub::receipt_public_key());
    QTest::mouseClick(AuthProbe::send_button(*Tab), Qt::LeftButton);
    ASSERT_TRUE(wait_idle(Tab));
    fill(Tab, AuthProbe::code_input(*Tab), AuthProbe::email_input(*Tab)->text(), _stub->otp_code(), NEW_PASSWORD);
    QTest::mouseClick(AuthProbe::reset_button(*Tab), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Dialog->result() == QDialog::Accepted; }, 15000));
    EXPECT_FALSE(Dialog->isVisible());
    EXPECT_EQ(Dialog->reset_email(), EMAIL);
    EXPECT_TRUE(signs_in_with(NEW_PASSWORD));
}

TEST_F(ForgotPasswordDialogTest, EnterPressesTheVisibleTabsResetOnly) {
    auto Dialog = open();
    OnlineResetTab* Online = AuthProbe::online_tab(*Dialog);
    RecoveryCodeResetTab* Recovery = AuthProbe::recovery_tab(*Dialog);
    EXPECT_TRUE(AuthProbe::reset_button(*Online)->isDefault());
    EXPECT_FALSE(AuthProbe::reset_button(*Recovery)->isDefault());

    AuthProbe::email_input(*Online)->setFocus();
    QTest::keyClick(AuthProbe::email_input(*Online), Qt::Key_Return);
    EXPECT_TRUE(is_showing(AuthProbe::code_error(*Online), MESSAGE_CODE));
    EXPECT_TRUE(AuthProbe::recovery_code_error(*Recovery)->isHidden());
    EXPECT_EQ(_stub->count("POST", "/auth/otp/request"), 0);

    AuthProbe::tabs(*Dialog)->setCurrentWidget(Recovery);
    EXPECT_FALSE(AuthProbe::reset_button(*Online)->isDefault());
    EXPECT_TRUE(AuthProbe::reset_button(*Recovery)->isDefault());
    AuthProbe::code_error(*Online)->clear_error();
    AuthProbe::email_input(*Recovery)->setFocus();
    QTest::keyClick(AuthProbe::email_input(*Recovery), Qt::Key_Return);
    EXPECT_TRUE(is_showing(AuthProbe::recovery_code_error(*Recovery), MESSAGE_RECOVERY_CODE));
    EXPECT_TRUE(AuthProbe::code_error(*Online)->isHidden());
    EXPECT_TRUE(Dialog->isVisible());
}

TEST_F(ForgotPasswordDialogTest, ClosingWaitsForACodeCheckInFlight) {
    auto Dialog = open();
    OnlineResetTab* Tab = AuthProbe::online_tab(*Dialog);
    QTest::mouseClick(AuthProbe::send_button(*Tab), Qt::LeftButton);
    ASSERT_TRUE(wait_idle(Tab));

    // The service confirms the code a moment after the person asks to close.
    const QString Now = utcnow_text();
    const QString Machine = AuthService::instance().machine_hash();
    JsonValue Receipt = JsonValue::object();
    Receipt.insert(QStringLiteral("email"), EMAIL);
    Receipt.insert(QStringLiteral("machine_hash"), Machine);
    Receipt.insert(QStringLiteral("verified_at"), Now);
    Receipt.insert(QStringLiteral("signature"), MakerServiceStub::sign_receipt(EMAIL, Machine, Now));
    JsonValue Reply = JsonValue::object();
    Reply.insert(QStringLiteral("status"), QStringLiteral("verified"));
    Reply.insert(QStringLiteral("receipt"), Receipt);
    MakerServiceStub::Reply Slow = MakerServiceStub::json(200, write_json(Reply, JsonStyle::Compact).toUtf8());
    // Long enough that every attempt below is made before the answer, however loaded the
    // machine: none of them waits on the event loop.
    Slow.DelayMs = 2500;
    _stub->set_reply("POST", "/auth/otp/verify", Slow);

    fill(Tab, AuthProbe::code_input(*Tab), EMAIL, QStringLiteral("123456"), NEW_PASSWORD);
    QTest::mouseClick(AuthProbe::reset_button(*Tab), Qt::LeftButton);
    EXPECT_FALSE(AuthProbe::close_button(*Dialog)->isEnabled());
    QTest::keyClick(Dialog.get(), Qt::Key_Escape);
    Dialog->close();
    EXPECT_TRUE(Dialog->isVisible());

    // Nor does a reset on the other tab finish it meanwhile: its Reset is off, Enter
    // does nothing, and the recovery code sets no password.
    RecoveryCodeResetTab* Recovery = AuthProbe::recovery_tab(*Dialog);
    AuthProbe::tabs(*Dialog)->setCurrentWidget(Recovery);
    const QString OtherPassword = QStringLiteral("other-pass-77");
    fill(Recovery, AuthProbe::recovery_code_input(*Recovery), EMAIL, _recovery_code, OtherPassword);
    EXPECT_FALSE(AuthProbe::reset_button(*Recovery)->isEnabled());
    QTest::mouseClick(AuthProbe::reset_button(*Recovery), Qt::LeftButton);
    AuthProbe::new_password_input(*Recovery)->setFocus();
    QTest::keyClick(AuthProbe::new_password_input(*Recovery), Qt::Key_Return);
    AuthProbe::on_reset_clicked(*Recovery);
    EXPECT_TRUE(Dialog->isVisible());
    EXPECT_EQ(Dialog->result(), 0);

    ASSERT_TRUE(QTest::qWaitFor([&] { return !Dialog->isVisible(); }, 15000));
    EXPECT_EQ(Dialog->result(), QDialog::Accepted);
    EXPECT_EQ(Dialog->reset_email(), EMAIL);
    EXPECT_TRUE(signs_in_with(NEW_PASSWORD));
    EXPECT_FALSE(signs_in_with(OtherPassword));
}

TEST_F(ForgotPasswordDialogTest, AnswerAfterTheDialogIsGoneIsDropped) {
    auto Dialog = open();
    OnlineResetTab* Tab = AuthProbe::online_tab(*Dialog);
    MakerServiceStub::Reply Slow = MakerServiceStub::json(200, R"({"status": "sent"})");
    Slow.DelayMs = 1000;
    _stub->set_reply("POST", "/auth/otp/request", Slow);
    QTest::mouseClick(AuthProbe::send_button(*Tab), Qt::LeftButton);
    ASSERT_FALSE(AuthProbe::threads(*Tab).isEmpty());
    const QPointer<QThread> Thread = AuthProbe::threads(*Tab).last().Thread;
    Dialog.reset();
    // The worker ends and its thread is deleted; its answer finds no tab to write into.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Thread.isNull(); }, 15000));
    QApplication::processEvents();
}

TEST_F(ForgotPasswordDialogTest, CloseAndEscapeRejectWithNoAddress) {
    for (const bool ByEscape : {true, false}) {
        auto Dialog = open();
        if (ByEscape) {
            QTest::keyClick(Dialog.get(), Qt::Key_Escape);
        } else {
            QTest::mouseClick(AuthProbe::close_button(*Dialog), Qt::LeftButton);
        }
        EXPECT_FALSE(Dialog->isVisible());
        EXPECT_EQ(Dialog->result(), QDialog::Rejected);
        EXPECT_EQ(Dialog->reset_email(), QString());
    }
}

// Dressed as the program is and shown at its own size, the dialog keeps every message
// whole as it appears: no error cut mid-sentence, no field drawn over the hint below it.
TEST_F(ForgotPasswordDialogTest, EveryMessageIsShownWhole) {
    const ScopedProgramLook Look;
    auto Dialog = open();
    EXPECT_TRUE(is_shown_whole(*Dialog));

    RecoveryCodeResetTab* Recovery = AuthProbe::recovery_tab(*Dialog);
    AuthProbe::tabs(*Dialog)->setCurrentWidget(Recovery);
    for (const QString& Code : {QStringLiteral(" "), QStringLiteral("WRONG")}) {
        fill(Recovery, AuthProbe::recovery_code_input(*Recovery), EMAIL, Code, NEW_PASSWORD);
        QTest::mouseClick(AuthProbe::reset_button(*Recovery), Qt::LeftButton);
        EXPECT_TRUE(AuthProbe::recovery_code_error(*Recovery)->isVisible());
        EXPECT_TRUE(is_shown_whole(*Dialog)) << Code.toStdString();
    }

    // The e-mailed-code tab with its longest texts all at once.
    OnlineResetTab* Online = AuthProbe::online_tab(*Dialog);
    AuthProbe::tabs(*Dialog)->setCurrentWidget(Online);
    AuthProbe::send_button(*Online)->setText(QStringLiteral("Send new code"));
    AuthProbe::set_status(*Online,
                          code_sent_message(QStringLiteral("amina.okafor-wanjiru@lakebasintrust.example.org")));
    AuthProbe::email_error(*Online)->show_for(MESSAGE_NOT_FOUND, false);
    AuthProbe::code_error(*Online)->show_for(MESSAGE_RESET_FAILED, false);
    AuthProbe::new_password_error(*Online)->show_for(MESSAGE_PASSWORD, false);
    AuthProbe::form_error(*Online)->show_for(MESSAGE_RESET_OFFLINE, false);
    EXPECT_TRUE(is_shown_whole(*Dialog));
}
