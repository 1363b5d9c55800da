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
        Tab->_email_input->setText(Email);
        Code->setText(CodeText);
        Tab->_new_password_input->setText(Password);
    }

    static bool wait_idle(OnlineResetTab* Tab) {
        return QTest::qWaitFor([&] { return Tab->_send_button->isEnabled() && Tab->_reset_button->isEnabled(); },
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
    RecoveryCodeResetTab* Tab = Dialog->_recovery_tab;
    Dialog->_tabs->setCurrentWidget(Tab);
    EXPECT_EQ(Dialog->_online_tab->_email_input->text(), QStringLiteral("  Amina@Example.ORG "));
    EXPECT_EQ(Tab->_email_input->text(), QStringLiteral("  Amina@Example.ORG "));

    // The first failing check stops the click and takes the focus.
    const struct {
        QString Email, Code, Password;
        FieldError* Error;
        QString Message;
    } Cases[] = {
        {"   ", "", "", Tab->_email_error, MESSAGE_EMAIL},
        {"amina@example", _recovery_code, NEW_PASSWORD, Tab->_email_error, MESSAGE_EMAIL},
        {EMAIL, "  ", "", Tab->_recovery_code_error, MESSAGE_RECOVERY_CODE},
        {EMAIL, "WRONG", "short1a", Tab->_new_password_error, MESSAGE_PASSWORD},
        {EMAIL, "WRONG", "lettersonly", Tab->_new_password_error, MESSAGE_PASSWORD},
        {EMAIL, "WRONG", "12345678", Tab->_new_password_error, MESSAGE_PASSWORD},
        {EMAIL, "WRONG", "abcdefg1", Tab->_recovery_code_error, MESSAGE_RECOVERY_MISMATCH},
    };
    for (const auto& Case : Cases) {
        fill(Tab, Tab->_recovery_code_input, Case.Email, Case.Code, Case.Password);
        QTest::mouseClick(Tab->_reset_button, Qt::LeftButton);
        EXPECT_TRUE(is_showing(Case.Error, Case.Message)) << Case.Message.toStdString();
        int Shown = 0;
        for (FieldError* Error : Tab->_errors()) {
            Shown += Error->isVisibleTo(Dialog.get()) ? 1 : 0;
        }
        EXPECT_EQ(Shown, 1) << Case.Message.toStdString();
    }
    EXPECT_TRUE(Tab->_recovery_code_input->hasFocus());
    EXPECT_TRUE(signs_in_with(QStringLiteral("old-pass-1")));

    // Text set by the program clears nothing; typing clears that field's error and the
    // form error, not another field's.
    Tab->_recovery_code_input->setText(QStringLiteral("OTHER"));
    EXPECT_TRUE(Tab->_recovery_code_error->isVisibleTo(Dialog.get()));
    Tab->_email_error->show_for(MESSAGE_EMAIL, false);
    Tab->_form_error->show_for(QStringLiteral("Something of no field"), false);
    Tab->_recovery_code_input->setFocus();
    QTest::keyClick(Tab->_recovery_code_input, Qt::Key_X);
    EXPECT_FALSE(Tab->_recovery_code_error->isVisibleTo(Dialog.get()));
    EXPECT_FALSE(Tab->_form_error->isVisibleTo(Dialog.get()));
    EXPECT_TRUE(Tab->_email_error->isVisibleTo(Dialog.get()));

    // Each tab keeps its own fields.
    QTest::keyClick(Tab->_email_input, Qt::Key_Z);
    EXPECT_EQ(Dialog->_online_tab->_email_input->text(), QStringLiteral("  Amina@Example.ORG "));
}

TEST_F(ForgotPasswordDialogTest, RecoveryCodeResetsInAnyCaseWithDashes) {
    auto Dialog = open(QString());
    EXPECT_TRUE(Dialog->_online_tab->_email_input->text().isEmpty());
    RecoveryCodeResetTab* Tab = Dialog->_recovery_tab;
    Dialog->_tabs->setCurrentWidget(Tab);

    // A code of another account's length, and an address with no account: one message.
    fill(Tab, Tab->_recovery_code_input, QStringLiteral("nobody@example.org"), _recovery_code, NEW_PASSWORD);
    QTest::mouseClick(Tab->_reset_button, Qt::LeftButton);
    EXPECT_TRUE(is_showing(Tab->_recovery_code_error, MESSAGE_RECOVERY_MISMATCH));
    EXPECT_TRUE(Tab->_recovery_code_input->hasFocus());
    EXPECT_TRUE(Dialog->isVisible());
    EXPECT_TRUE(signs_in_with(QStringLiteral("old-pass-1")));

    fill(Tab, Tab->_recovery_code_input, QStringLiteral(" AMINA@example.org "),
         QStringLiteral(" ") + group_recovery_code(_recovery_code).toLower(), NEW_PASSWORD);
    QTest::mouseClick(Tab->_reset_button, Qt::LeftButton);
    EXPECT_EQ(Dialog->result(), QDialog::Accepted);
    EXPECT_FALSE(Dialog->isVisible());
    EXPECT_EQ(Dialog->reset_email(), EMAIL);
    EXPECT_EQ(Dialog->_online_tab->reset_email, QString());
    EXPECT_TRUE(signs_in_with(NEW_PASSWORD));
}

TEST_F(ForgotPasswordDialogTest, SendCodeShowsEachAnswerWhereItBelongs) {
    auto Dialog = open();
    OnlineResetTab* Tab = Dialog->_online_tab;

    // No account here: answered without asking the service.
    Tab->_email_input->setText(QStringLiteral("nobody@example.org"));
    QTest::mouseClick(Tab->_send_button, Qt::LeftButton);
    ASSERT_TRUE(wait_idle(Tab));
    EXPECT_TRUE(is_showing(Tab->_email_error, MESSAGE_NOT_FOUND));
    EXPECT_TRUE(Tab->_email_input->hasFocus());
    EXPECT_EQ(_stub->count("POST", "/auth/otp/request"), 0);

    // An invalid address sends nothing either.
    Tab->_email_input->setText(QStringLiteral("amina"));
    QTest::mouseClick(Tab->_send_button, Qt::LeftButton);
    EXPECT_TRUE(is_showing(Tab->_email_error, MESSAGE_EMAIL));
    EXPECT_TRUE(Tab->_send_button->isEnabled());

    // Answers of the service: form errors leave the focus where it is.
    Tab->_email_input->setText(QStringLiteral(" Amina@Example.org"));
    const struct {
        MakerServiceStub::Reply Reply;
        FieldError* Error;
        QString Message;
    } Cases[] = {
        {MakerServiceStub::json(503, "{}"), Tab->_form_error, MESSAGE_SEND_OFFLINE},
        {MakerServiceStub::json(200, R"({"status": "rate_limited"})"), Tab->_form_error, MESSAGE_RATE_LIMITED},
        {MakerServiceStub::json(200, R"({"status": "unavailable"})"), Tab->_form_error, MESSAGE_UNAVAILABLE},
        {MakerServiceStub::json(200, R"({"status": "invalid_email"})"), Tab->_email_error, MESSAGE_SEND_FAILED},
        {MakerServiceStub::json(200, R"({"answer": 1})"), Tab->_email_error, MESSAGE_SEND_FAILED},
    };
    for (const auto& Case : Cases) {
        _stub->set_reply("POST", "/auth/otp/request", Case.Reply);
        Tab->_code_input->setFocus();
        QTest::mouseClick(Tab->_send_button, Qt::LeftButton);
        EXPECT_FALSE(Tab->_send_button->isEnabled());
        EXPECT_EQ(Tab->_status_label->text(), QStringLiteral("Sending a code…"));
        ASSERT_TRUE(wait_idle(Tab));
        EXPECT_TRUE(is_showing(Case.Error, Case.Message)) << Case.Message.toStdString();
        EXPECT_TRUE(Tab->_status_label->isHidden());
        EXPECT_EQ(Case.Error == Tab->_form_error, Tab->_code_input->hasFocus()) << Case.Message.toStdString();
    }
    EXPECT_EQ(Tab->_send_button->text(), QStringLiteral("Send code"));

    _stub->clear_reply("POST", "/auth/otp/request");
    QTest::mouseClick(Tab->_send_button, Qt::LeftButton);
    ASSERT_TRUE(wait_idle(Tab));
    EXPECT_EQ(Tab->_send_button->text(), QStringLiteral("Send new code"));
    EXPECT_EQ(Tab->_send_button->accessibleName(), QStringLiteral("Send code to this email"));
    EXPECT_TRUE(Tab->_status_label->isVisibleTo(Dialog.get()));
    EXPECT_EQ(Tab->_status_label->text(), code_sent_message(EMAIL));
    EXPECT_TRUE(Tab->_code_input->hasFocus());
    for (FieldError* Error : Tab->_errors()) {
        EXPECT_TRUE(Error->isHidden());
    }
}

TEST_F(ForgotPasswordDialogTest, ResetWithTheEmailedCode) {
    auto Dialog = open(QStringLiteral("AMINA@example.org "));
    OnlineResetTab* Tab = Dialog->_online_tab;
    QTest::mouseClick(Tab->_send_button, Qt::LeftButton);
    ASSERT_TRUE(wait_idle(Tab));

    // An empty code is reported before the password is looked at.
    fill(Tab, Tab->_code_input, Tab->_email_input->text(), QStringLiteral("  "), QString());
    QTest::mouseClick(Tab->_reset_button, Qt::LeftButton);
    EXPECT_TRUE(is_showing(Tab->_code_error, MESSAGE_CODE));
    EXPECT_TRUE(Tab->_new_password_error->isHidden());

    // Wrong codes: the count comes from the service and the code is selected for retyping.
    for (const int Left : {2, 1}) {
        fill(Tab, Tab->_code_input, Tab->_email_input->text(), QStringLiteral("000000"), NEW_PASSWORD);
        QTest::mouseClick(Tab->_reset_button, Qt::LeftButton);
        EXPECT_FALSE(Tab->_reset_button->isEnabled());
        EXPECT_EQ(Tab->_status_label->text(), QStringLiteral("Checking the code…"));
        ASSERT_TRUE(wait_idle(Tab));
        EXPECT_TRUE(is_showing(Tab->_code_error, wrong_code_message(Left)));
        EXPECT_EQ(Tab->_code_input->selectedText(), QStringLiteral("000000"));
        EXPECT_TRUE(Tab->_code_input->hasFocus());
    }

    const struct {
        MakerServiceStub::Reply Reply;
        FieldError* Error;
        QString Message;
    } Cases[] = {
        {MakerServiceStub::json(200, R"({"status": "expired", "attempts_left": 0})"), Tab->_code_error,
         MESSAGE_EXPIRED},
        {MakerServiceStub::json(200, R"({"status": "too_many_attempts"})"), Tab->_code_error,
         MESSAGE_TOO_MANY_ATTEMPTS},
        {MakerServiceStub::json(200, R"({"status": "wrong_code"})"), Tab->_code_error, MESSAGE_TOO_MANY_ATTEMPTS},
        {MakerServiceStub::json(500, "{}"), Tab->_form_error, MESSAGE_RESET_OFFLINE},
    };
    for (const auto& Case : Cases) {
        _stub->set_reply("POST", "/auth/otp/verify", Case.Reply);
        QTest::mouseClick(Tab->_reset_button, Qt::LeftButton);
        ASSERT_TRUE(wait_idle(Tab));
        EXPECT_TRUE(is_showing(Case.Error, Case.Message)) << Case.Message.toStdString();
    }
    EXPECT_EQ(Tab->_code_input->text(), QStringLiteral("000000"));
    EXPECT_EQ(Tab->_new_password_input->text(), NEW_PASSWORD);
    _stub->clear_reply("POST", "/auth/otp/verify");

    // An address with no account on this computer resets nothing and says so at the address.
    fill(Tab, Tab->_code_input, QStringLiteral("nobody@example.org"), QStringLiteral("123456"), NEW_PASSWORD);
    QTest::mouseClick(Tab->_reset_button, Qt::LeftButton);
    ASSERT_TRUE(wait_idle(Tab));
    EXPECT_TRUE(is_showing(Tab->_email_error, MESSAGE_NOT_FOUND));
    EXPECT_TRUE(Tab->_code_error->isHidden());
    EXPECT_TRUE(Dialog->isVisible());
    Tab->_email_input->setText(EMAIL);

    // A confirmation whose receipt this computer cannot trust changes nothing.
    QTest::mouseClick(Tab->_send_button, Qt::LeftButton);
    ASSERT_TRUE(wait_idle(Tab));
    AuthService::set_receipt_public_key_for_tests({});  // the built-in key: not the stand-in's
    fill(Tab, Tab->_code_input, Tab->_email_input->text(), _stub->otp_code(), NEW_PASSWORD);
    QTest::mouseClick(Tab->_reset_button, Qt::LeftButton);
    ASSERT_TRUE(wait_idle(Tab));
    EXPECT_TRUE(is_showing(Tab->_code_error, MESSAGE_RESET_FAILED));
    EXPECT_TRUE(Dialog->isVisible());
    EXPECT_TRUE(signs_in_with(QStringLiteral("old-pass-1")));

    AuthService::set_receipt_public_key_for_tests(MakerServiceStub::receipt_public_key());
    QTest::mouseClick(Tab->_send_button, Qt::LeftButton);
    ASSERT_TRUE(wait_idle(Tab));
    fill(Tab, Tab->_code_input, Tab->_email_input->text(), _stub->otp_code(), NEW_PASSWORD);
    QTest::mouseClick(Tab->_reset_button, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Dialog->result() == QDialog::Accepted; }, 15000));
    EXPECT_FALSE(Dialog->isVisible());
    EXPECT_EQ(Dialog->reset_email(), EMAIL);
    EXPECT_TRUE(signs_in_with(NEW_PASSWORD));
}

TEST_F(ForgotPasswordDialogTest, EnterPressesTheVisibleTabsResetOnly) {
    auto Dialog = open();
    OnlineResetTab* Online = Dialog->_online_tab;
    RecoveryCodeResetTab* Recovery = Dialog->_recovery_tab;
    EXPECT_TRUE(Online->_reset_button->isDefault());
    EXPECT_FALSE(Recovery->_reset_button->isDefault());

    Online->_email_input->setFocus();
    QTest::keyClick(Online->_email_input, Qt::Key_Return);
    EXPECT_TRUE(is_showing(Online->_code_error, MESSAGE_CODE));
    EXPECT_TRUE(Recovery->_recovery_code_error->isHidden());
    EXPECT_EQ(_stub->count("POST", "/auth/otp/request"), 0);

    Dialog->_tabs->setCurrentWidget(Recovery);
    EXPECT_FALSE(Online->_reset_button->isDefault());
    EXPECT_TRUE(Recovery->_reset_button->isDefault());
    Online->_code_error->clear_error();
    Recovery->_email_input->setFocus();
    QTest::keyClick(Recovery->_email_input, Qt::Key_Return);
    EXPECT_TRUE(is_showing(Recovery->_recovery_code_error, MESSAGE_RECOVERY_CODE));
    EXPECT_TRUE(Online->_code_error->isHidden());
    EXPECT_TRUE(Dialog->isVisible());
}

TEST_F(ForgotPasswordDialogTest, ClosingWaitsForACodeCheckInFlight) {
    auto Dialog = open();
    OnlineResetTab* Tab = Dialog->_online_tab;
    QTest::mouseClick(Tab->_send_button, Qt::LeftButton);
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

    fill(Tab, Tab->_code_input, EMAIL, QStringLiteral("123456"), NEW_PASSWORD);
    QTest::mouseClick(Tab->_reset_button, Qt::LeftButton);
    EXPECT_FALSE(Dialog->_close_button->isEnabled());
    QTest::keyClick(Dialog.get(), Qt::Key_Escape);
    Dialog->close();
    EXPECT_TRUE(Dialog->isVisible());

    // Nor does a reset on the other tab finish it meanwhile: its Reset is off, Enter
    // does nothing, and the recovery code sets no password.
    RecoveryCodeResetTab* Recovery = Dialog->_recovery_tab;
    Dialog->_tabs->setCurrentWidget(Recovery);
    const QString OtherPassword = QStringLiteral("other-pass-77");
    fill(Recovery, Recovery->_recovery_code_input, EMAIL, _recovery_code, OtherPassword);
    EXPECT_FALSE(Recovery->_reset_button->isEnabled());
    QTest::mouseClick(Recovery->_reset_button, Qt::LeftButton);
    Recovery->_new_password_input->setFocus();
    QTest::keyClick(Recovery->_new_password_input, Qt::Key_Return);
    Recovery->_on_reset_clicked();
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
    OnlineResetTab* Tab = Dialog->_online_tab;
    MakerServiceStub::Reply Slow = MakerServiceStub::json(200, R"({"status": "sent"})");
    Slow.DelayMs = 1000;
    _stub->set_reply("POST", "/auth/otp/request", Slow);
    QTest::mouseClick(Tab->_send_button, Qt::LeftButton);
    ASSERT_FALSE(Tab->_threads.isEmpty());
    const QPointer<QThread> Thread = Tab->_threads.last().Thread;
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
            QTest::mouseClick(Dialog->_close_button, Qt::LeftButton);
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

    RecoveryCodeResetTab* Recovery = Dialog->_recovery_tab;
    Dialog->_tabs->setCurrentWidget(Recovery);
    for (const QString& Code : {QStringLiteral(" "), QStringLiteral("WRONG")}) {
        fill(Recovery, Recovery->_recovery_code_input, EMAIL, Code, NEW_PASSWORD);
        QTest::mouseClick(Recovery->_reset_button, Qt::LeftButton);
        EXPECT_TRUE(Recovery->_recovery_code_error->isVisible());
        EXPECT_TRUE(is_shown_whole(*Dialog)) << Code.toStdString();
    }

    // The e-mailed-code tab with its longest texts all at once.
    OnlineResetTab* Online = Dialog->_online_tab;
    Dialog->_tabs->setCurrentWidget(Online);
    Online->_send_button->setText(QStringLiteral("Send new code"));
    Online->_set_status(code_sent_message(QStringLiteral("amina.okafor-wanjiru@lakebasintrust.example.org")));
    Online->_email_error->show_for(MESSAGE_NOT_FOUND, false);
    Online->_code_error->show_for(MESSAGE_RESET_FAILED, false);
    Online->_new_password_error->show_for(MESSAGE_PASSWORD, false);
    Online->_form_error->show_for(MESSAGE_RESET_OFFLINE, false);
    EXPECT_TRUE(is_shown_whole(*Dialog));
}
