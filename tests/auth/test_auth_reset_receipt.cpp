/*
 * Checks which key a password-reset receipt must be signed with, and when a reset may store a new
 * password. A stub plays the maker's service, and the accounts live in a temporary home. Each test
 * puts a key in place, through the receipt_public_key setting or the test override, lets the stub
 * answer the verify request and then looks at the OtpResetResult. Resets go through the shared
 * AuthService instance, so a changed setting has to take effect without building a new one.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include "auth/auth_service.h"
#include "platform/config.h"
#include "platform/crash_logger.h"
#include "tests/support/local_accounts.h"
#include "tests/support/maker_service_stub.h"

namespace {

const QString EMAIL = QStringLiteral("amina@example.org");

class ReceiptKeyTest : public AuthScreenTest {
protected:
    // The base class goes first because both the stub and the account need the temporary home.
    void SetUp() override {
        AuthScreenTest::SetUp();
        _stub.point_at(temp_home());
        add_quick_account(EMAIL, QStringLiteral("old-pass-1"));
    }
    // The override is static and would outlast the test, so an empty key drops it here.
    void TearDown() override {
        AuthService::set_receipt_public_key_for_tests({});
        AuthScreenTest::TearDown();
    }

    // Changes one field of the loaded configuration, so that saving writes the other settings back
    // as they were loaded.
    static void set_receipt_setting(const QString& Value) {
        AppConfig Config = AppConfig::load();
        Config.receipt_public_key = Value;
        Config.save();
    }

    using Signer = std::function<QString(const QString& Email, const QString& Machine, const QString& At)>;

    // A verify reply whose receipt names Email on this computer now, signed by Sign.
    static MakerServiceStub::Reply verified_reply(const QString& Email, const Signer& Sign) {
        // The hash comes from the instance that will judge the receipt, so the computer always
        // matches and the key or the address decides the outcome.
        const QString Machine = AuthService::instance().machine_hash();
        const QString Now = utcnow_text();
        JsonValue Receipt = JsonValue::object();
        Receipt.insert(QStringLiteral("email"), Email);
        Receipt.insert(QStringLiteral("machine_hash"), Machine);
        Receipt.insert(QStringLiteral("verified_at"), Now);
        // Sign gets the same values that stand in the receipt. Reading the clock a second time
        // here could give another time and so a signature over other text.
        Receipt.insert(QStringLiteral("signature"), Sign(Email, Machine, Now));
        JsonValue Reply = JsonValue::object();
        Reply.insert(QStringLiteral("status"), QStringLiteral("verified"));
        Reply.insert(QStringLiteral("receipt"), Receipt);
        return MakerServiceStub::json(200, write_json(Reply, JsonStyle::Compact).toUtf8());
    }

    // The code itself is arbitrary: tests that call this have replaced the verify reply, so the
    // outcome hangs on the receipt.
    OtpResetResult submit(const QString& Email, const QString& NewPassword) {
        return AuthService::instance().submit_password_reset_otp(Email, QStringLiteral("123456"), NewPassword);
    }

    MakerServiceStub _stub;
};

// Signs Message with the private key in a PEM file and returns the signature as hexadecimal text,
// 64 bytes becoming 128 digits.
QString signed_with_pem(const QString& PemPath, const QByteArray& Message) {
    QFile File(PemPath);
    EXPECT_TRUE(File.open(QIODevice::ReadOnly));
    const QByteArray Pem = File.readAll();
    BIO* Input = BIO_new_mem_buf(Pem.constData(), static_cast<int>(Pem.size()));
    EVP_PKEY* Key = PEM_read_bio_PrivateKey(Input, nullptr, nullptr, nullptr);
    BIO_free(Input);
    EXPECT_NE(Key, nullptr);
    QByteArray Signature(64, '\0');
    size_t Length = 64;
    EVP_MD_CTX* Context = EVP_MD_CTX_new();
    // No digest is named, as one-shot schemes such as Ed25519 require: they take the whole message
    // in a single EVP_DigestSign call.
    EVP_DigestSignInit(Context, nullptr, nullptr, nullptr, Key);
    EVP_DigestSign(Context, reinterpret_cast<unsigned char*>(Signature.data()), &Length,
                   reinterpret_cast<const unsigned char*>(Message.constData()), static_cast<size_t>(Message.size()));
    EVP_MD_CTX_free(Context);
    EVP_PKEY_free(Key);
    return QString::fromLatin1(Signature.toHex());
}

}  // namespace

TEST_F(ReceiptKeyTest, TheSettingNamesTheKeyThatSignsReceipts) {
    const QString StubKey = QString::fromLatin1(MakerServiceStub::receipt_public_key().toHex());
    // The order matters: each setting stays in the file until the next case replaces it, so the
    // case without a setting has to come first.
    const struct {
        const char* Name;
        std::optional<QString> Setting;  // none: the file as first written
        bool IsReset;
        bool IsLogged;
    } Cases[] = {
        {"the built-in default", std::nullopt, false, false},
        {"the service's key", StubKey, true, false},
        {"the service's key, upper case with blanks", QStringLiteral("  ") + StubKey.toUpper() + QStringLiteral("\n"),
         true, false},
        {"not hexadecimal", QString(64, QLatin1Char('z')), false, true},
        {"one digit short", StubKey.left(63), false, true},
        {"empty", QString(), false, true},
    };
    for (const auto& Case : Cases) {
        if (Case.Setting) {
            set_receipt_setting(*Case.Setting);
        }
        // Starting each case without a log ties IsLogged to this case; a line left by an earlier
        // one would count as well.
        QFile::remove(crash_log_file());
        ASSERT_TRUE(AuthService::instance().request_password_reset_otp(EMAIL).has_value());
        const OtpResetResult Result =
            AuthService::instance().submit_password_reset_otp(EMAIL, _stub.otp_code(), QStringLiteral("new-pass-1"));
        EXPECT_EQ(Result.IsReset, Case.IsReset) << Case.Name;
        EXPECT_EQ(Result.Status, Case.IsReset ? QStringLiteral("ok") : QStringLiteral("invalid_receipt")) << Case.Name;
        // A setting that holds no key falls back to the built-in one and says so in the log.
        EXPECT_EQ(QFile::exists(crash_log_file()) &&
                      read_test_file(crash_log_file()).contains("receipt_public_key is not 64 hexadecimal digits"),
                  Case.IsLogged)
            << Case.Name;
    }
    // The one reset that went through stored the new password.
    EXPECT_EQ(AuthService::instance().sign_in(EMAIL, QStringLiteral("new-pass-1")).Status, QStringLiteral("ok"));
}

TEST_F(ReceiptKeyTest, TheKeyScriptMakesAPairWhosePublicHalfTheSettingTakes) {
    // The script test needs the openssl command, so a computer without it skips the test instead
    // of failing it.
    if (QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty()) {
        GTEST_SKIP() << "the openssl command is not installed";
    }
    const QString Script = QStringLiteral(TALLOWMERE_TEST_DATA_DIR "/../../scripts/make_receipt_key.sh");
    const QString KeyPath = home() + QStringLiteral("/service/receipt.pem");
    ASSERT_TRUE(QDir().mkpath(home() + QStringLiteral("/service")));
    QProcess Run;
    Run.start(QStringLiteral("bash"), {Script, KeyPath});
    ASSERT_TRUE(Run.waitForFinished(60000));
    ASSERT_EQ(Run.exitCode(), 0) << Run.readAllStandardError().toStdString();
    // Standard output must hold the public key and nothing else but surrounding blanks: 64
    // lower-case digits for 32 bytes.
    const QString PublicHex = QString::fromLatin1(Run.readAllStandardOutput()).trimmed();
    ASSERT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(PublicHex).hasMatch())
        << PublicHex.toStdString();
    struct stat Info {};
    ASSERT_EQ(::stat(QFile::encodeName(KeyPath).constData(), &Info), 0);
    // The mask leaves only the permission bits: a regular file's mode 0100600 becomes 0600.
    EXPECT_EQ(Info.st_mode & 0777, 0600u) << "the private key is its owner's alone";
    // The signed text is address, machine hash and time joined by bars, in this order.
    const auto sign = [&](const QString& Email, const QString& Machine, const QString& At) {
        return signed_with_pem(KeyPath, (Email + '|' + Machine + '|' + At).toUtf8());
    };

    // Signed by the new private key: refused under the built-in key, taken under its public half.
    _stub.set_reply("POST", "/auth/otp/verify", verified_reply(EMAIL, sign));
    EXPECT_EQ(submit(EMAIL, QStringLiteral("new-pass-1")).Status, QStringLiteral("invalid_receipt"));
    set_receipt_setting(PublicHex);
    // The reply is built again so that its receipt carries the current time.
    _stub.set_reply("POST", "/auth/otp/verify", verified_reply(EMAIL, sign));
    EXPECT_TRUE(submit(EMAIL, QStringLiteral("new-pass-1")).IsReset);

    // A second run never replaces the key that the service already uses.
    const QByteArray Kept = read_test_file(KeyPath);
    Run.start(QStringLiteral("bash"), {Script, KeyPath});
    ASSERT_TRUE(Run.waitForFinished(60000));
    EXPECT_NE(Run.exitCode(), 0);
    EXPECT_EQ(read_test_file(KeyPath), Kept);
}

TEST_F(ReceiptKeyTest, AResetForAnAddressWithoutAnAccountFailsAndSaysSo) {
    AuthService::set_receipt_public_key_for_tests(MakerServiceStub::receipt_public_key());
    // Even a receipt the service signed for that address stores nothing anywhere.
    _stub.set_reply("POST", "/auth/otp/verify",
                    verified_reply(QStringLiteral("nobody@example.org"), &MakerServiceStub::sign_receipt));

    // Blanks and capitals differ from the receipt's address, so the lookup has to normalise the
    // address before it can say that no account exists.
    const OtpResetResult Result = submit(QStringLiteral(" Nobody@Example.org "), QStringLiteral("new-pass-1"));
    EXPECT_FALSE(Result.IsReset);
    EXPECT_EQ(Result.Status, QStringLiteral("not_found"));
    // A count of zero shows that the account is looked up before the service is asked.
    EXPECT_EQ(_stub.count("POST", "/auth/otp/verify"), 0) << "the code is not spent on an address with no account";
}
