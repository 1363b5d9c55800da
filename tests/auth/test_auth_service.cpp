/*
 * Exercises the credential rules and AuthService against a real state file, user database and
 * encrypted store in a temporary home. The state file holds the session, the failed attempts and
 * the locks; its signing key and the session token's hash are kept in the encrypted store.
 * Building a new AuthService stands for a restart of the program, because it has to read
 * everything back from disk. Many tests pin the clock so that expiry and lock times can be checked
 * to the exact instant. The emailed-code test instead uses the real clock and a stub of the
 * maker's service.
 */
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QSet>
#include <functional>
#include <memory>

#include "auth/auth_service.h"
#include "platform/crash_logger.h"
#include "services/local/secure_storage.h"
#include "storage/repositories/user_repository.h"
#include "tests/support/local_accounts.h"
#include "tests/support/maker_service_stub.h"
#include "tests/support/pinned_clock.h"
#include "tests/support/temp_home.h"
#include "utils/sqlite_db.h"

namespace {

// Times are counted in microseconds, so DAY is 86,400,000,000.
constexpr qint64 SECOND = 1'000'000;
constexpr qint64 DAY = 86'400 * SECOND;

const QString RECOVERY = QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZ");

// Writes the account straight to the repository instead of calling sign_up, so that no session
// starts and the test knows the password, role and recovery code.
void add_account(const QString& Email, const QString& Password = QStringLiteral("old-pass-1"),
                 const QString& Role = ROLE_OWNER) {
    // Accounts beside a missing state file come up locked, as the "removed" case further down
    // shows, so the state is stored before the account.
    store_first_sign_in_state();
    UserRepository().create(UserAccount(
        std::nullopt, QStringLiteral("Amina Okafor"), Email, QStringLiteral("+254 700 000000"), QStringLiteral("Kenya"),
        QStringLiteral("Lake Basin Trust"), quick_hash(Password), quick_hash(RECOVERY), Role, QString(), std::nullopt));
}

QString crash_log_text() {
    return QString::fromUtf8(read_test_file(crash_log_file()));
}

// Fixture for the tests that need files. The overrides and the shared instance are static, so they
// would carry over into the next test, along with state read from a home that is gone.
class AuthServiceTest : public TempHomeTest {
protected:
    // Undoes the static settings while the temporary home still exists; the base class comes last.
    void TearDown() override {
        AuthService::set_receipt_public_key_for_tests({});
        AuthService::set_machine_id_file_for_tests({});
        AuthService::reset_instance_for_tests();
        TempHomeTest::TearDown();
    }
};

}  // namespace

TEST(CredentialRules, OneEmailRule) {
    const struct {
        const char* Email;
        bool IsValid;
    } Cases[] = {
        {"a@b.c", true},
        {"A@B.C", true},
        {"  a@b.c  ", true},
        {"\u00a0amina@example.org\u2003", true},
        {"a@b..c", true},
        {"a@b.c.", true},
        {"first.last@mail.example.org", true},
        {"am ina@example.org", false},
        {"amina@example", false},
        {"@example.org", false},
        {"amina@.org", false},
        {"amina@org.", false},
        {"amina@ex@ample.org", false},
        {"amina@exam\u00a0ple.org", false},
        {"", false},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(is_valid_email(QString::fromUtf8(Case.Email)), Case.IsValid) << Case.Email;
    }
    // A null string is checked apart from the empty one in the table, since Qt tells the two
    // apart.
    EXPECT_FALSE(is_valid_email(QString()));
}

TEST(CredentialRules, SecretsHashAndCheckAsBcrypt) {
    // The blanks at both ends and the non-ASCII letter would reveal any trimming or loss of
    // characters before hashing.
    const QString Password = QStringLiteral(" pass w\u00f6rd 1 ");
    const QString First = hash_secret(Password);
    const QString Second = hash_secret(Password);
    // Each call draws a new salt, so equal passwords give different hashes and can be compared
    // only through check_secret.
    EXPECT_NE(First, Second);
    EXPECT_EQ(First.size(), 60);
    EXPECT_TRUE(First.startsWith(QStringLiteral("$2b$12$")));
    EXPECT_TRUE(check_secret(Password, First));
    EXPECT_TRUE(check_secret(Password, Second));
    EXPECT_FALSE(check_secret(Password.trimmed(), First)) << "passwords are never trimmed";
    // The explicit length of 12 bytes keeps the NUL and the text after it in the string. Bcrypt
    // implementations commonly stop at a NUL, which would make everything behind it meaningless,
    // so such a password is refused with an error.
    EXPECT_THROW(hash_secret(QString::fromUtf8("before\0after", 12)), AuthError);

    // Hashes written by other bcrypt implementations (the published "U*U" vector).
    for (const char* Stored : {"$2a$05$CCCCCCCCCCCCCCCCCCCCC.E5YPO9kmyuRGyh0XouQYb4YMJKvyOeW",
                               "$2y$05$CCCCCCCCCCCCCCCCCCCCC.E5YPO9kmyuRGyh0XouQYb4YMJKvyOeW",
                               "$2b$05$CCCCCCCCCCCCCCCCCCCCC.E5YPO9kmyuRGyh0XouQYb4YMJKvyOeW"}) {
        EXPECT_TRUE(check_secret(QStringLiteral("U*U"), QString::fromLatin1(Stored))) << Stored;
        // A password that differs only in its last character must fail against the same hashes.
        EXPECT_FALSE(check_secret(QStringLiteral("U*V"), QString::fromLatin1(Stored))) << Stored;
    }
    // Malformed or foreign hashes are no match and raise nothing.
    for (const char* Stored :
         {"", "not a hash", "$2b$12$short", "$2b$99$CCCCCCCCCCCCCCCCCCCCC.E5YPO9kmyuRGyh0XouQYb4YMJKvyOeW",
          "$2b$05$CCCCCCCCCCCCCCCCCCCCC.E5YPO9kmyuRGyh0XouQYb4YMJKvyOeW\n",
          "$6$saltsalt$TVLlQcbpFVof5W3Yz4DTP6gRstiNuHwwTt6GLc1E5n0U0aDehy0S5knV8wiOQSpT0Y77vwPZN.Pq."
          "H91p5hVO1",
          "$1$abc$iCQ2D3nhptRYi27fDYv2s1", "*0"}) {
        // The answer has to be false, not an exception, because a damaged row in the database must
        // not break sign-in. The list covers a cost of 99, above bcrypt's limit of 31, a trailing
        // newline, and the $6$ and $1$ prefixes of SHA-512 and MD5 crypt.
        EXPECT_FALSE(check_secret(QStringLiteral("secret"), QString::fromLatin1(Stored))) << Stored;
    }
}

TEST(CredentialRules, RecoveryCodesAndTheirNormalForm) {
    // 24 letters and 8 digits make 32 characters. I, O, 0 and 1 are left out, since they are
    // easily confused when a code is copied by hand.
    const QString Alphabet = QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZ23456789");
    QSet<QString> Seen;
    QSet<QChar> Used;
    // 200 codes give so many draws that a character missing at the end points to the generator,
    // not to chance.
    for (int I = 0; I < 200; ++I) {
        const QString Code = generate_recovery_code();
        ASSERT_EQ(Code.size(), RECOVERY_CODE_LENGTH);
        for (const QChar C : Code) {
            ASSERT_TRUE(Alphabet.contains(C)) << Code.toStdString();
            Used.insert(C);
        }
        // A generated code is its own normal form, so hashing it as generated and hashing it as
        // normalised give a match.
        EXPECT_EQ(normalize_recovery_code(Code), Code);
        Seen.insert(Code);
    }
    EXPECT_EQ(Seen.size(), 200);
    EXPECT_EQ(Used.size(), 32) << "every character of the alphabet turns up";

    // Normalising drops everything but letters and digits and turns the rest to upper case. It
    // does not map lookalikes: "O0-I1" becomes "O0I1". The result can be longer than the input, as
    // the sharp s becomes SS.
    const struct {
        const char* Typed;
        const char* Normal;
    } Cases[] = {
        {"abcd-efgh-jklm", "ABCDEFGHJKLM"}, {"ABCD EFGH\tJKLM\n", "ABCDEFGHJKLM"},   {"ab_cd", "ABCD"}, {"", ""},
        {"stra\u00dfe", "STRASSE"},         {"\u00fcn\u00ef-42", "\u00dcN\u00cf42"}, {"O0-I1", "O0I1"},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(normalize_recovery_code(QString::fromUtf8(Case.Typed)), QString::fromUtf8(Case.Normal)) << Case.Typed;
    }
    EXPECT_EQ(normalize_recovery_code(QString()), QString());
}

TEST(CredentialRules, TimesAreUtcTextOfTheOneClock) {
    PinnedClock Clock;
    // A whole second is written without a fraction; otherwise there are six digits, so 42
    // microseconds read as .000042. Code that compares or cuts these texts has to expect both
    // lengths.
    EXPECT_EQ(utcnow_text(), QStringLiteral("2026-03-05T14:07:09+00:00"));
    Clock.advance_micros(42);
    EXPECT_EQ(utcnow_text(), QStringLiteral("2026-03-05T14:07:09.000042+00:00"));
}

// Walks one home through the life of a session, so each block depends on what the earlier ones
// left on disk.
TEST_F(AuthServiceTest, GateAndSessionFollowTheSignedStateAndTheStore) {
    PinnedClock Clock;
    const QString Email = QStringLiteral("amina@example.org");
    {
        AuthService Service;
        // With no account in the store the gate is sign-up, and the first account alone turns it
        // into login.
        EXPECT_EQ(Service.resolve_gate(), GATE_SIGNUP);
        add_account(Email);
        EXPECT_EQ(Service.resolve_gate(), GATE_LOGIN);
        // The last argument asks for the short session of one day; without it a session lasts 30
        // days. The typed address is trimmed and lower-cased before the lookup.
        ASSERT_EQ(Service.sign_in(QStringLiteral(" Amina@Example.ORG "), QStringLiteral("old-pass-1"), false).Status,
                  QStringLiteral("ok"));
        EXPECT_EQ(Service.resolve_gate(), GATE_SIGNED_IN);
        const std::optional<JsonValue> Session = Service.current_session();
        ASSERT_TRUE(Session.has_value());
        // Comparing the whole text fixes the order of the fields and shows that no hash or token
        // is handed out with the session.
        EXPECT_EQ(write_json(*Session, JsonStyle::Compact),
                  QStringLiteral(R"({"email": "amina@example.org", "full_name": "Amina Okafor", )"
                                 R"("phone": "+254 700 000000", "role": "Owner", )"
                                 R"("organization_name": "Lake Basin Trust"})"));
    }
    // A restart within the day keeps the short session, until its very last microsecond.
    Clock.advance_micros(DAY - 1);
    EXPECT_EQ(AuthService().resolve_gate(), GATE_SIGNED_IN);
    // One microsecond more makes exactly one day since the sign-in. The end is exclusive: the
    // session is valid while the time is before the expiry, not at it.
    Clock.advance_micros(1);
    {
        AuthService Service;
        EXPECT_EQ(Service.resolve_gate(), GATE_LOGIN) << "the expiry instant ends the session";
        EXPECT_FALSE(Service.current_session().has_value());
        ASSERT_EQ(Service.sign_in(Email, QStringLiteral("old-pass-1")).Status, QStringLiteral("ok"));
        const std::optional<QString> FirstToken = Service.state().SessionToken;
        // Moves the clock between the two sign-ins, so that the expiry checked below can only have
        // been counted from the second one.
        Clock.advance_seconds(5);
        ASSERT_EQ(Service.sign_in(Email, QStringLiteral("old-pass-1")).Status, QStringLiteral("ok"));
        // Each sign-in issues a new token, even for the account that is already signed in.
        EXPECT_NE(Service.state().SessionToken, FirstToken);
        EXPECT_EQ(Service.state().SessionExpiresAt, UserRepository::format_utc_timestamp(Clock.now() + 30 * DAY));
    }
    // Kept for later: a validly signed file with a live session, put back after the sign-out.
    const QByteArray SignedIn = read_test_file(QDir(temp_home().data_dir()).filePath(QStringLiteral("auth.state")));

    // The session's token must match the hash in the encrypted store.
    SecureStorage Secure;
    const QString Hash = Secure.get_sensitive_field(QStringLiteral("auth_session_token_sha256"));
    // Any other hash must end the session although the state file itself is untouched; restoring
    // the old one brings the session back, so nothing was erased in between.
    Secure.add_sensitive_field(QStringLiteral("auth_session_token_sha256"), QString(64, QLatin1Char('0')));
    EXPECT_EQ(AuthService().resolve_gate(), GATE_LOGIN);
    Secure.add_sensitive_field(QStringLiteral("auth_session_token_sha256"), Hash);
    EXPECT_EQ(AuthService().resolve_gate(), GATE_SIGNED_IN);

    // An expiry that is no time means no session.
    {
        // The key is stored as hexadecimal text and has to be turned back into bytes before it can
        // sign or verify.
        const QByteArray Key =
            QByteArray::fromHex(SecureStorage().get_sensitive_field(QStringLiteral("auth_state_key")).toLatin1());
        AuthState Odd = load_state(Key);
        ASSERT_TRUE(Odd.SessionToken.has_value());
        const AuthState Kept = Odd;
        Odd.SessionExpiresAt = QStringLiteral("next month");
        // The changed state is signed with the right key, so the signature holds and only the
        // unreadable expiry can be the cause of the login gate.
        save_state(Odd, Key);
        EXPECT_EQ(AuthService().resolve_gate(), GATE_LOGIN);
        // Puts the good state back, since the steps below need the session.
        save_state(Kept, Key);
        EXPECT_EQ(AuthService().resolve_gate(), GATE_SIGNED_IN);
    }

    // After signing out, the older file copied back brings no session back: it is older
    // than the newest state written, a changed state, and the account is locked.
    {
        AuthService Service;
        Service.sign_out();
        EXPECT_EQ(Service.resolve_gate(), GATE_LOGIN);
    }
    write_test_file(QDir(temp_home().data_dir()).filePath(QStringLiteral("auth.state")), SignedIn);
    {
        AuthService Service;
        // The token in the copied file is not taken over, although its signature is valid and its
        // 30 days are not over.
        EXPECT_FALSE(Service.state().SessionToken.has_value());
        EXPECT_EQ(Service.resolve_gate(), GATE_LOGIN);
        ASSERT_EQ(Service.sign_in(Email, QStringLiteral("old-pass-1")).Status, QStringLiteral("locked"));
        // Lifts the lock with the recovery code and sets the same password again, so the steps
        // below can go on using it.
        ASSERT_TRUE(Service.reset_password_with_recovery_code(Email, RECOVERY, QStringLiteral("old-pass-1")));
        ASSERT_EQ(Service.sign_in(Email, QStringLiteral("old-pass-1")).Status, QStringLiteral("ok"));
    }

    // A session whose account is gone is no session, and no account at all means sign-up
    // whatever the session.
    add_account(QStringLiteral("other@example.org"));
    // The row is deleted behind the service's back, so the state still names the address, and the
    // gate has to ask the store each time.
    SqliteConnection(UserRepository().db_path()).execute(QStringLiteral("DELETE FROM users WHERE email = ?"), {Email});
    AuthService Service;
    EXPECT_EQ(Service.state().SessionEmail, Email);
    EXPECT_EQ(Service.resolve_gate(), GATE_LOGIN);
    EXPECT_FALSE(Service.current_session().has_value());
    SqliteConnection(UserRepository().db_path()).execute(QStringLiteral("DELETE FROM users"));
    EXPECT_EQ(Service.resolve_gate(), GATE_SIGNUP);
}

// Three ways of tampering run one after the other in the same home. Each round ends with both
// accounts signed in again, so the next one starts without locks.
TEST_F(AuthServiceTest, EditingOrRemovingTheStateFileLocksEveryAccount) {
    PinnedClock Clock;
    const QString Amina = QStringLiteral("amina@example.org");
    const QString Bola = QStringLiteral("bola@example.org");
    add_account(Amina);
    // The second account has no misses of its own, so a lock on it can only come from the changed
    // file.
    add_account(Bola, QStringLiteral("bola-pass-1"), ROLE_STAFF);
    const QString StatePath = QDir(temp_home().data_dir()).filePath(QStringLiteral("auth.state"));
    const struct {
        const char* Name;
        std::function<void()> Tamper;
    } Cases[] = {
        {"removed", [&] { QFile::remove(StatePath); }},
        {"a count edited",
         [&] {
             QByteArray Text = read_test_file(StatePath);
             // Sets the saved count of two misses back to zero. The searched text must match the
             // file's layout exactly: if it is not found, the file stays valid and the case fails
             // because nothing is locked.
             Text.replace("\"amina@example.org\": 2", "\"amina@example.org\": 0");
             write_test_file(StatePath, Text);
         }},
        {"emptied", [&] { write_test_file(StatePath, QByteArray()); }},
    };
    for (const auto& Case : Cases) {
        {
            // The block ends before the tampering, so the change meets a file at rest and the next
            // AuthService has to read it.
            AuthService Service;
            ASSERT_EQ(Service.sign_in(Amina, QStringLiteral("old-pass-1")).Status, QStringLiteral("ok")) << Case.Name;
            Service.sign_in(Amina, QStringLiteral("wrong"));
            Service.sign_in(Amina, QStringLiteral("wrong"));
            // The count must really be 2 here, because the edit looks for that number.
            ASSERT_EQ(Service.state().FailedAttempts.value(Amina), 2);
        }
        Case.Tamper();
        {
            AuthService Service;
            EXPECT_EQ(Service.resolve_gate(), GATE_LOGIN) << Case.Name;
            for (const QString& Email : {Amina, Bola}) {
                // For Bola this is the wrong password, yet the answer is "locked" and not
                // "wrong_password": the lock is checked before the password.
                const SignInResult Result = Service.sign_in(Email, QStringLiteral("old-pass-1"));
                EXPECT_EQ(Result.Status, QStringLiteral("locked")) << Case.Name;
                // A changed state locks for the longest time, not for the short lock that follows
                // a few misses.
                EXPECT_EQ(Result.Info.value(QStringLiteral("seconds_remaining")).to_int(), LOCKOUT_MAX_SECONDS);
            }
        }
        // The locks were saved at once: the next start finds a good file and keeps them.
        Clock.advance_seconds(LOCKOUT_MAX_SECONDS - 1);
        {
            AuthService Service;
            EXPECT_EQ(Service.sign_in(Bola, QStringLiteral("bola-pass-1")).Status, QStringLiteral("locked"));
            // The recovery code lifts the lock of its own address only.
            ASSERT_TRUE(Service.reset_password_with_recovery_code(Amina, RECOVERY, QStringLiteral("old-pass-1")));
            EXPECT_EQ(Service.sign_in(Amina, QStringLiteral("old-pass-1")).Status, QStringLiteral("ok"));
            // Bola was refused with one second left; this last second completes
            // LOCKOUT_MAX_SECONDS, and the lock is over at that very instant.
            Clock.advance_seconds(1);
            EXPECT_EQ(Service.sign_in(Bola, QStringLiteral("bola-pass-1")).Status, QStringLiteral("ok"));
        }
    }
}

// A copy of the state file from before a lock, validly signed, put back: the database keeps
// the generation of the newest state written, so the older one is a changed state, and every
// account stays locked.
TEST_F(AuthServiceTest, PuttingBackAnOlderSignedStateKeepsTheLock) {
    PinnedClock Clock;
    const QString Amina = QStringLiteral("amina@example.org");
    add_account(Amina);
    const QString StatePath = QDir(temp_home().data_dir()).filePath(QStringLiteral("auth.state"));
    QByteArray Earlier;
    {
        AuthService Service;
        ASSERT_EQ(Service.sign_in(Amina, QStringLiteral("old-pass-1")).Status, QStringLiteral("ok"));
        // The copy is taken while signed in and before any miss, so it holds both a live session
        // and an account without a lock, and neither may come back with it.
        Earlier = read_test_file(StatePath);
        // Reaches the ordinary lock by wrong passwords, which is what putting the older file back
        // would undo.
        for (int Attempt = 0; Attempt < LOCKOUT_ATTEMPT_THRESHOLD; ++Attempt) {
            Service.sign_in(Amina, QStringLiteral("wrong"));
        }
        ASSERT_EQ(Service.sign_in(Amina, QStringLiteral("old-pass-1")).Status, QStringLiteral("locked"));
    }
    write_test_file(StatePath, Earlier);
    {
        AuthService Service;
        const SignInResult Result = Service.sign_in(Amina, QStringLiteral("old-pass-1"));
        EXPECT_EQ(Result.Status, QStringLiteral("locked"));
        // The reason tells this lock apart from the one earned by wrong passwords, which the
        // replaced file no longer contains.
        EXPECT_EQ(Result.Info.value(QStringLiteral("reason")).to_string(), LOCK_REASON_STATE_CHANGED);
        EXPECT_EQ(Service.resolve_gate(), GATE_LOGIN);
    }
    // The state the program writes from then on reads as its own at the next start.
    Clock.advance_seconds(LOCKOUT_MAX_SECONDS);
    // Two new instances in a row: the first signs in and saves, and the second must accept that
    // file and find the session in it.
    EXPECT_EQ(AuthService().sign_in(Amina, QStringLiteral("old-pass-1")).Status, QStringLiteral("ok"));
    EXPECT_EQ(AuthService().resolve_gate(), GATE_SIGNED_IN);
}

// Accounts beside a state file that no stored key verifies: the key was lost with the
// encrypted store (or never belonged to it). Nothing of the file is trusted, and it is a
// changed state: every account is locked, with that reason, under a new key.
TEST_F(AuthServiceTest, WithoutAStateKeyAnEarlierFileIsAChangedState) {
    PinnedClock Clock;
    add_account(QStringLiteral("amina@example.org"));
    // A file in the right layout, signed under a key this installation does not have.
    AuthState Earlier;
    // Everything in this state would matter if it were believed: a session that runs for another
    // day and three misses for the account.
    Earlier.SessionToken = QString(64, QLatin1Char('a'));
    Earlier.SessionEmail = QStringLiteral("amina@example.org");
    Earlier.SessionExpiresAt = UserRepository::format_utc_timestamp(Clock.now() + DAY);
    Earlier.FailedAttempts.insert(QStringLiteral("amina@example.org"), 3);
    // The layout is right and the signature valid for this made-up key, so only the check against
    // the stored key can reject the file.
    save_state(Earlier, QByteArray(32, 'x'));

    AuthService Service;
    EXPECT_EQ(Service.resolve_gate(), GATE_LOGIN);
    EXPECT_FALSE(Service.state().SessionToken.has_value());
    // value() gives 0 for an address without an entry, so the three misses in the file were not
    // taken over.
    EXPECT_EQ(Service.state().FailedAttempts.value(QStringLiteral("amina@example.org")), 0);
    const SignInResult Locked = Service.sign_in(QStringLiteral("amina@example.org"), QStringLiteral("wrong"));
    EXPECT_EQ(Locked.Status, QStringLiteral("locked"));
    EXPECT_EQ(Locked.Info.value(QStringLiteral("reason")).to_string(), LOCK_REASON_STATE_CHANGED);
    // The new key never enters the state file, and the next start verifies it.
    const QString Key = SecureStorage().get_sensitive_field(QStringLiteral("auth_state_key"));
    // 64 hexadecimal digits hold a key of 32 bytes.
    EXPECT_EQ(Key.size(), 64);
    EXPECT_FALSE(QString::fromUtf8(read_test_file(auth_state_path())).contains(Key));
    // A new instance still answers "locked", so the lock was saved and did not exist in memory
    // only.
    EXPECT_EQ(AuthService().sign_in(QStringLiteral("amina@example.org"), QStringLiteral("wrong")).Status,
              QStringLiteral("locked"));
}

TEST_F(AuthServiceTest, SignUpMakesTheOwnerFirstThenStaff) {
    PinnedClock Clock;
    AuthService Service;
    // Each text argument has blanks around it. All are trimmed before they are stored except the
    // password, where the blanks count, and the address is lower-cased as well.
    const SignUpResult Owner = Service.sign_up(QStringLiteral("  Amina Okafor "), QStringLiteral(" Amina@Example.org "),
                                               QStringLiteral(" +254 700 000000 "), QStringLiteral(" Kenya "),
                                               QStringLiteral(" Lake Basin Trust "), QStringLiteral(" pass word 1 "));
    ASSERT_TRUE(Owner.Success);
    EXPECT_EQ(Owner.Message, QStringLiteral("Account created."));
    ASSERT_TRUE(Owner.RecoveryCode.has_value());
    const std::optional<UserAccount> Stored = UserRepository().get_by_email(QStringLiteral("amina@example.org"));
    ASSERT_TRUE(Stored.has_value());
    EXPECT_EQ(Stored->Email, QStringLiteral("amina@example.org"));
    EXPECT_EQ(Stored->FullName, QStringLiteral("Amina Okafor"));
    EXPECT_EQ(Stored->Phone, QStringLiteral("+254 700 000000"));
    EXPECT_EQ(Stored->Country, QStringLiteral("Kenya"));
    EXPECT_EQ(Stored->OrganizationName, QStringLiteral("Lake Basin Trust"));
    EXPECT_EQ(Stored->Role, ROLE_OWNER);
    EXPECT_EQ(Stored->CreatedAt, QStringLiteral("2026-03-05T14:07:09+00:00"));
    // Signing up opens a session but is not recorded as a login.
    EXPECT_FALSE(Stored->LastLoginAt.has_value());
    EXPECT_TRUE(check_secret(QStringLiteral(" pass word 1 "), Stored->PasswordHash));
    EXPECT_FALSE(check_secret(QStringLiteral("pass word 1"), Stored->PasswordHash));
    // Only a hash of the recovery code is stored, so the result of sign_up is the one chance to
    // show it to the user.
    EXPECT_TRUE(check_secret(*Owner.RecoveryCode, Stored->RecoveryHash));
    EXPECT_EQ(Service.current_session()->value(QStringLiteral("email")).to_string(),
              QStringLiteral("amina@example.org"));
    // Sign-up gives the long session of 30 days.
    EXPECT_EQ(Service.state().SessionExpiresAt, UserRepository::format_utc_timestamp(Clock.now() + 30 * DAY));
    // The code is nowhere but in the result.
    EXPECT_FALSE(read_test_file(auth_state_path()).contains(Owner.RecoveryCode->toUtf8()));
    EXPECT_FALSE(read_test_file(UserRepository().db_path()).contains(Owner.RecoveryCode->toUtf8()));

    // The address differs from the stored one only in case and a blank, so it counts as a
    // duplicate. The refusal must leave the existing account and its password as they were.
    const SignUpResult Duplicate = Service.sign_up(QStringLiteral("Someone"), QStringLiteral("AMINA@example.ORG "),
                                                   QString(), QString(), QString(), QStringLiteral("another-1"));
    EXPECT_FALSE(Duplicate.Success);
    EXPECT_EQ(Duplicate.Message, QStringLiteral("An account with this email already exists."));
    EXPECT_FALSE(Duplicate.RecoveryCode.has_value());
    EXPECT_EQ(UserRepository().list_all().size(), 1);
    EXPECT_TRUE(check_secret(QStringLiteral(" pass word 1 "),
                             UserRepository().get_by_email(QStringLiteral("amina@example.org"))->PasswordHash));

    ASSERT_TRUE(Service
                    .sign_up(QStringLiteral("Bola"), QStringLiteral("bola@example.org"), QString(), QString(),
                             QString(), QStringLiteral("bola-pass-1"))
                    .Success);
    // Only the first account becomes the owner; one made while another exists is staff.
    EXPECT_EQ(UserRepository().get_by_email(QStringLiteral("bola@example.org"))->Role, ROLE_STAFF);
    // The session moves to the newly made account without a sign-out in between.
    EXPECT_EQ(Service.current_session()->value(QStringLiteral("email")).to_string(),
              QStringLiteral("bola@example.org"));
    EXPECT_TRUE(Service.can_create_new_account());
}

TEST_F(AuthServiceTest, SignUpHandsOverTheCodeEvenWhenTheSessionCannotBeSaved) {
    AuthService Service;
    ASSERT_TRUE(Service
                    .sign_up(QStringLiteral("Bola"), QStringLiteral("bola@example.org"), QString(), QString(),
                             QString(), QStringLiteral("bola-pass-1"))
                    .Success);
    // The state was stored with the first account; from now on it cannot be written.
    ASSERT_TRUE(QFile::remove(auth_state_path()));
    ASSERT_TRUE(QDir().mkpath(auth_state_path()));  // a folder where the file belongs
    const SignUpResult Result = Service.sign_up(QStringLiteral("Amina"), QStringLiteral("amina@example.org"), QString(),
                                                QString(), QString(), QStringLiteral("secret-pass-1"));
    // The account is already stored when saving the session fails. Reporting a failure would lose
    // the recovery code for good, since only its hash is kept.
    ASSERT_TRUE(Result.Success);
    ASSERT_TRUE(Result.RecoveryCode.has_value());
    EXPECT_TRUE(check_secret(*Result.RecoveryCode,
                             UserRepository().get_by_email(QStringLiteral("amina@example.org"))->RecoveryHash));
    EXPECT_EQ(Service.resolve_gate(), GATE_SIGNED_IN) << "the session lives on for this run";
    const QString Log = crash_log_text();
    // The log names the step that failed, but neither the code nor the password may appear in it.
    EXPECT_TRUE(Log.contains(QStringLiteral("sign_up")));
    EXPECT_FALSE(Log.contains(*Result.RecoveryCode));
    EXPECT_FALSE(Log.contains(QStringLiteral("secret-pass-1")));
}

TEST_F(AuthServiceTest, SignInAnswersAndLocksAfterFiveMisses) {
    PinnedClock Clock;
    const QString Email = QStringLiteral("amina@example.org");
    add_account(Email);
    AuthService Service;
    // Seven tries are more than the five that lock a real account. Counting unknown addresses
    // would let the state file grow with every typing error.
    for (int I = 0; I < 7; ++I) {
        EXPECT_EQ(Service.sign_in(QStringLiteral("nobody@example.org"), QStringLiteral("x")).Status,
                  QStringLiteral("not_found"));
    }
    EXPECT_TRUE(Service.state().FailedAttempts.is_empty()) << "an address without an account never locks";

    // Four misses, then the right password: no trace is left.
    for (int I = 0; I < 4; ++I) {
        EXPECT_EQ(Service.sign_in(Email, QStringLiteral("wrong")).Status, QStringLiteral("wrong_password"));
    }
    EXPECT_EQ(Service.sign_in(Email, QStringLiteral("old-pass-1")).Status, QStringLiteral("ok"));
    // The entry is removed and not set to zero, so the whole map is empty.
    EXPECT_EQ(Service.state().FailedAttempts, InsertionOrderedMap<qint64>{});

    for (int I = 0; I < 4; ++I) {
        // Misses are counted under the normalised address: these four and the fifth, typed
        // differently, add up to one lock.
        const SignInResult Result = Service.sign_in(QStringLiteral(" AMINA@example.org"), QStringLiteral("wrong"));
        EXPECT_EQ(Result.Status, QStringLiteral("wrong_password"));
        // Before the lock the caller is told nothing about how many tries remain.
        EXPECT_EQ(Result.Info, JsonValue::object());
    }
    const SignInResult Fifth = Service.sign_in(Email, QStringLiteral("wrong"));
    EXPECT_EQ(Fifth.Status, QStringLiteral("locked"));
    // The first lock lasts 60 seconds.
    EXPECT_EQ(Fifth.Info.value(QStringLiteral("seconds_remaining")).to_int(), 60);
    // The lock also clears the count, so after it runs out the account starts from zero and not
    // one miss away from the next lock.
    EXPECT_EQ(AuthService().state().FailedAttempts.value(Email), 0) << "the lock reached the file";
    Clock.advance_seconds(30);
    // The right password is refused too, and 60 minus the 30 seconds passed leaves 30.
    const SignInResult WhileLocked = Service.sign_in(Email, QStringLiteral("old-pass-1"));
    EXPECT_EQ(WhileLocked.Status, QStringLiteral("locked")) << "the password is not even tested";
    EXPECT_EQ(WhileLocked.Info.value(QStringLiteral("seconds_remaining")).to_int(), 30);
    // 30 and 30 make the full 60 seconds, and the sign-in succeeds at exactly that instant.
    Clock.advance_seconds(30);
    EXPECT_EQ(Service.sign_in(Email, QStringLiteral("old-pass-1")).Status, QStringLiteral("ok"));
    // LockoutSeconds holds the length of the last lock for an address; a successful sign-in has to
    // remove it as well as the misses.
    EXPECT_FALSE(Service.state().LockoutSeconds.contains(Email)) << "the next lock is short again";
    EXPECT_EQ(UserRepository().get_by_email(Email)->LastLoginAt, utcnow_text());
}

TEST_F(AuthServiceTest, SuggestsTheAddressThatSignedInLast) {
    PinnedClock Clock;
    AuthService Service;
    // Without accounts the suggestion is a null string, which the login form can show as an empty
    // field.
    EXPECT_EQ(Service.suggested_login_email(), QString());
    for (const char* Email : {"first@example.org", "second@example.org", "third@example.org"}) {
        add_account(QString::fromLatin1(Email));
    }
    // As long as no login is recorded, the account added first is suggested.
    EXPECT_EQ(Service.suggested_login_email(), QStringLiteral("first@example.org"));
    UserRepository().record_login(QStringLiteral("second@example.org"));
    EXPECT_EQ(Service.suggested_login_email(), QStringLiteral("second@example.org"));
    // The pinned clock stands still, so without this step both logins would have the same time and
    // neither would be the last.
    Clock.advance_micros(1);
    UserRepository().record_login(QStringLiteral("third@example.org"));
    EXPECT_EQ(Service.suggested_login_email(), QStringLiteral("third@example.org"));
}

TEST_F(AuthServiceTest, OneSharedInstanceAndAStableMachineIdentifier) {
    AuthService& First = AuthService::instance();
    EXPECT_EQ(&AuthService::instance(), &First);
    // The identifier is 64 lower-case hexadecimal digits, a shape that says nothing readable about
    // the computer.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(First.machine_hash()).hasMatch());
    EXPECT_EQ(AuthService().machine_hash(), First.machine_hash());

    // Without a machine id from the system, a random one kept in the encrypted store.
    AuthService::set_machine_id_file_for_tests(home() + QStringLiteral("/no-machine-id"));
    const QString Fallback = AuthService().machine_hash();
    // The shared instance still gives its earlier hash after the override: it keeps the value it
    // worked out once.
    EXPECT_NE(Fallback, First.machine_hash());
    // A second instance finds the random id that the first one stored; a new one each time would
    // make receipts for this computer fail after a restart.
    EXPECT_EQ(AuthService().machine_hash(), Fallback);
    EXPECT_EQ(SecureStorage().get_sensitive_field(QStringLiteral("machine_id")).size(), 32);
}

// Takes one account through refusals by the service, replies that must not be believed, and
// finally accepted receipts. The clock is not pinned here, so the receipts are dated by the real
// time.
TEST_F(AuthServiceTest, ResetByEmailedCodeNeedsAFreshSignedReceiptForThisComputer) {
    MakerServiceStub Stub;
    Stub.point_at(temp_home());
    AuthService::set_receipt_public_key_for_tests(MakerServiceStub::receipt_public_key());
    const QString Email = QStringLiteral("amina@example.org");
    add_account(Email);
    AuthService Service;

    const std::optional<JsonValue> NotFound = Service.request_password_reset_otp(QStringLiteral("nobody@example.org"));
    ASSERT_TRUE(NotFound.has_value());
    EXPECT_EQ(NotFound->value(QStringLiteral("status")).to_string(), QStringLiteral("not_found"));
    // An unknown address is answered from the local store, without a request to the service.
    EXPECT_EQ(Stub.requests().size(), 0);

    const std::optional<JsonValue> Sent = Service.request_password_reset_otp(QStringLiteral(" Amina@Example.org "));
    ASSERT_TRUE(Sent.has_value());
    EXPECT_EQ(Sent->value(QStringLiteral("status")).to_string(), QStringLiteral("sent"));
    // The organisation name is not passed in by the caller; it is read from the stored account and
    // sent along with the machine hash and the version.
    const JsonValue Posted = parse_json_utf8(Stub.requests().last().Body);
    EXPECT_EQ(Posted.value(QStringLiteral("organization_name")).to_string(), QStringLiteral("Lake Basin Trust"));
    EXPECT_EQ(Posted.value(QStringLiteral("machine_hash")).to_string(), Service.machine_hash());
    EXPECT_EQ(Posted.value(QStringLiteral("app_version")).to_string(), QStringLiteral("1.0.0"));

    ASSERT_TRUE(Service.request_password_reset_otp(Email).has_value());
    const OtpResetResult Wrong = Service.submit_password_reset_otp(Email, QStringLiteral("000000"), "new-pass-1");
    EXPECT_FALSE(Wrong.IsReset);
    EXPECT_EQ(Wrong.Status, QStringLiteral("wrong_code"));
    // One wrong code leaves two tries, the number that the service's reply reports.
    EXPECT_EQ(Wrong.AttemptsLeft, 2);

    // Replies the program must not trust, each signed by the service's own key.
    const QString Now = utcnow_text();
    // The signature is passed in apart from the fields, so a case can pair a receipt with a
    // signature made over other values.
    auto verified = [&](const QString& ReceiptEmail, const QString& Machine, const QString& At,
                        const QString& Signature) {
        JsonValue Receipt = JsonValue::object();
        Receipt.insert(QStringLiteral("email"), ReceiptEmail);
        Receipt.insert(QStringLiteral("machine_hash"), Machine);
        Receipt.insert(QStringLiteral("verified_at"), At);
        Receipt.insert(QStringLiteral("signature"), Signature);
        JsonValue Reply = JsonValue::object();
        Reply.insert(QStringLiteral("status"), QStringLiteral("verified"));
        Reply.insert(QStringLiteral("receipt"), Receipt);
        return MakerServiceStub::json(200, write_json(Reply, JsonStyle::Compact).toUtf8());
    };
    const QString Machine = Service.machine_hash();
    // Has the length and digits of a real machine hash, so it fails for being another computer's
    // and not for its form.
    const QString Other = QString(64, QLatin1Char('e'));
    // 11 minutes are 660,000,000 microseconds, too far from now in either direction.
    const QString Old = UserRepository::format_utc_timestamp(utc_now_microseconds() - 11 * 60 * SECOND);
    const QString Ahead = UserRepository::format_utc_timestamp(utc_now_microseconds() + 11 * 60 * SECOND);
    // Each reply breaks one condition and keeps the others, so no check can hide behind another.
    // The 128 letters z have the length of a signature but are not hexadecimal, and Now.left(19)
    // cuts the time after its seconds, as in "2026-03-05T14:07:09", with a signature that matches
    // the shortened text.
    const struct {
        const char* Name;
        MakerServiceStub::Reply Reply;
    } Untrusted[] = {
        {"no receipt", MakerServiceStub::json(200, R"({"status": "verified", "attempts_left": 3})")},
        {"another computer", verified(Email, Other, Now, MakerServiceStub::sign_receipt(Email, Other, Now))},
        {"another e-mail", verified(QStringLiteral("eve@example.org"), Machine, Now,
                                    MakerServiceStub::sign_receipt(QStringLiteral("eve@example.org"), Machine, Now))},
        {"signature of other values",
         verified(Email, Machine, Now,
                  MakerServiceStub::sign_receipt(QStringLiteral("eve@example.org"), Machine, Now))},
        {"empty signature", verified(Email, Machine, Now, QString())},
        {"signature not hex", verified(Email, Machine, Now, QString(128, QLatin1Char('z')))},
        {"verified 11 minutes ago", verified(Email, Machine, Old, MakerServiceStub::sign_receipt(Email, Machine, Old))},
        {"verified 11 minutes ahead",
         verified(Email, Machine, Ahead, MakerServiceStub::sign_receipt(Email, Machine, Ahead))},
        {"time without offset",
         verified(Email, Machine, Now.left(19), MakerServiceStub::sign_receipt(Email, Machine, Now.left(19)))},
    };
    for (const auto& Case : Untrusted) {
        Stub.set_reply("POST", "/auth/otp/verify", Case.Reply);
        // The stub now gives the prepared reply, so it does not matter which code is submitted.
        const OtpResetResult Result = Service.submit_password_reset_otp(Email, QStringLiteral("123456"), "new-pass-1");
        EXPECT_FALSE(Result.IsReset) << Case.Name;
        EXPECT_EQ(Result.Status, QStringLiteral("invalid_receipt")) << Case.Name;
        // The first reply claims three attempts left, yet the result says 0: numbers from a reply
        // whose receipt fails are not passed on.
        EXPECT_EQ(Result.AttemptsLeft, 0) << Case.Name;
    }
    // After all the refusals the old password still works, so none of them stored anything.
    EXPECT_EQ(Service.sign_in(Email, QStringLiteral("old-pass-1")).Status, QStringLiteral("ok"));

    // A receipt from another key pair is a forgery.
    AuthService::set_receipt_public_key_for_tests({});
    // Removes the prepared reply, so the stub checks codes and signs receipts by itself again.
    Stub.clear_reply("POST", "/auth/otp/verify");
    ASSERT_TRUE(Service.request_password_reset_otp(Email).has_value());
    EXPECT_EQ(Service.submit_password_reset_otp(Email, Stub.otp_code(), "new-pass-1").Status,
              QStringLiteral("invalid_receipt"));

    AuthService::set_receipt_public_key_for_tests(MakerServiceStub::receipt_public_key());
    ASSERT_TRUE(Service.request_password_reset_otp(Email).has_value());
    const OtpResetResult Good = Service.submit_password_reset_otp(Email, Stub.otp_code(), QStringLiteral("new-pass-1"));
    EXPECT_TRUE(Good.IsReset);
    EXPECT_EQ(Good.Status, QStringLiteral("ok"));
    // The reset replaces the password, so the old one counts as a miss from now on.
    EXPECT_EQ(Service.sign_in(Email, QStringLiteral("old-pass-1")).Status, QStringLiteral("wrong_password"));
    EXPECT_EQ(Service.sign_in(Email, QStringLiteral("new-pass-1")).Status, QStringLiteral("ok"));

    // The receipt's address may differ from the typed one in case and surrounding blanks.
    const QString Spelled = QStringLiteral(" Amina@Example.ORG");
    Stub.set_reply("POST", "/auth/otp/verify",
                   verified(Spelled, Machine, Now, MakerServiceStub::sign_receipt(Spelled, Machine, Now)));
    EXPECT_TRUE(Service
                    .submit_password_reset_otp(QStringLiteral("AMINA@example.org "), QStringLiteral("1"),
                                               QStringLiteral("newer-pass-2"))
                    .IsReset);
    EXPECT_EQ(Service.sign_in(Email, QStringLiteral("newer-pass-2")).Status, QStringLiteral("ok"));

    // Shows how incomplete replies are read: a missing or null attempts_left becomes 0, a missing
    // status becomes "unknown" with its attempts kept, and a server error is reported as
    // "offline".
    const struct {
        const char* Name;
        MakerServiceStub::Reply Reply;
        const char* Status;
        int AttemptsLeft;
    } Refusals[] = {
        {"no attempts left given", MakerServiceStub::json(200, R"({"status": "wrong_code"})"), "wrong_code", 0},
        {"attempts left null", MakerServiceStub::json(200, R"({"status": "expired", "attempts_left": null})"),
         "expired", 0},
        {"no status", MakerServiceStub::json(200, R"({"attempts_left": 1})"), "unknown", 1},
        {"server error", MakerServiceStub::json(500, "{}"), "offline", 0},
    };
    for (const auto& Case : Refusals) {
        Stub.set_reply("POST", "/auth/otp/verify", Case.Reply);
        const OtpResetResult Result = Service.submit_password_reset_otp(Email, QStringLiteral("1"), "x-pass-1");
        EXPECT_FALSE(Result.IsReset) << Case.Name;
        EXPECT_EQ(Result.Status, QString::fromLatin1(Case.Status)) << Case.Name;
        EXPECT_EQ(Result.AttemptsLeft, Case.AttemptsLeft) << Case.Name;
    }
}

// Needs no stub of the service, since the recovery code is checked against the hash stored with
// the account.
TEST_F(AuthServiceTest, ResetWithTheRecoveryCodeWorksOfflineAndAgain) {
    PinnedClock Clock;
    const QString Email = QStringLiteral("amina@example.org");
    add_account(Email);
    AuthService Service;
    for (int I = 0; I < LOCKOUT_ATTEMPT_THRESHOLD; ++I) {
        Service.sign_in(Email, QStringLiteral("wrong"));
    }
    ASSERT_EQ(Service.sign_in(Email, QStringLiteral("old-pass-1")).Status, QStringLiteral("locked"));

    // The lower-case, hyphenated form of RECOVERY; it matches only after normalising.
    const QString Typed = QStringLiteral("abcd-efgh-jklm-npqr-stuv-wxyz");
    // The first eight characters are right, but only the complete code is accepted.
    EXPECT_FALSE(Service.reset_password_with_recovery_code(Email, QStringLiteral("abcd-efgh"), "new-pass-1"));
    EXPECT_FALSE(Service.reset_password_with_recovery_code(QStringLiteral("nobody@example.org"), Typed, "new-pass-1"));
    // The count was cleared when the lock began, so a value other than 0 could only come from the
    // refused codes.
    EXPECT_EQ(Service.state().FailedAttempts.value(Email), 0) << "a wrong code is not counted";
    // A refused recovery code leaves the lock in place.
    EXPECT_TRUE(Service.state().LockoutUntil.contains(Email));

    EXPECT_TRUE(Service.reset_password_with_recovery_code(QStringLiteral(" Amina@Example.org"), Typed,
                                                          QStringLiteral("new-pass-1")));
    // Read by a new instance, so this is the state on disk and not the one Service holds in
    // memory.
    AuthState Saved = AuthService().state();
    EXPECT_GT(Saved.Generation, 0);
    // The generation moves on with the saved states and is no part of the comparison. With it set
    // to 0, equality with an empty state means no misses, no lock and no session: a reset does not
    // sign the user in.
    Saved.Generation = 0;
    EXPECT_EQ(Saved, AuthState{}) << "the lock is lifted and saved";
    EXPECT_EQ(Service.sign_in(Email, QStringLiteral("new-pass-1")).Status, QStringLiteral("ok"));

    // The same code works a second time, here with spaces and a newline, because a reset leaves
    // the stored recovery hash unchanged.
    EXPECT_TRUE(Service.reset_password_with_recovery_code(Email, QStringLiteral("ABCD EFGH JKLM NPQR STUV WXYZ\n"),
                                                          QStringLiteral("newer-pass-2")));
    EXPECT_EQ(Service.sign_in(Email, QStringLiteral("newer-pass-2")).Status, QStringLiteral("ok"));
}
