#include <gtest/gtest.h>
#include <QDir>
#include <QFile>

#include "auth/auth_state.h"
#include "storage/repositories/user_repository.h"
#include "tests/support/pinned_clock.h"
#include "tests/support/temp_home.h"

namespace {

const QByteArray KEY = [] {
    QByteArray Bytes;
    for (char Byte = 1; Byte <= 32; ++Byte) {
        Bytes.append(Byte);
    }
    return Bytes;
}();

const QString ZOE = QStringLiteral("zo\u00eb@example.org");
const QString AMINA = QStringLiteral("amina@example.org");

QByteArray fixture() {
    return read_test_file(QStringLiteral(TALLOWMERE_TEST_DATA_DIR) + QStringLiteral("/auth_state/signed_state.json"));
}

// The record the fixture holds, entries in the fixture's (unsorted) order.
AuthState fixture_state() {
    AuthState State;
    State.SessionToken = QString(32 * 2, QLatin1Char('a'));
    for (int I = 1; I < State.SessionToken->size(); I += 2) {
        (*State.SessionToken)[I] = QLatin1Char('b');
    }
    State.SessionEmail = AMINA;
    State.SessionExpiresAt = QStringLiteral("2026-01-31T10:00:00+00:00");
    State.FailedAttempts.insert(ZOE, 0);
    State.FailedAttempts.insert(AMINA, 3);
    State.LockoutUntil.insert(ZOE, QStringLiteral("2026-01-01T10:01:00.500000+00:00"));
    State.LockoutSeconds.insert(ZOE, 120);
    return State;
}

class AuthStateFile : public TempHomeTest {};

}  // namespace

TEST_F(AuthStateFile, WritesTheSignedLayoutAndReadsItBack) {
    save_state(fixture_state(), KEY);
    EXPECT_EQ(read_test_file(auth_state_path()), fixture());
    EXPECT_EQ(QFile(auth_state_path()).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);

    const std::optional<AuthState> Loaded = load_verified_state(KEY);
    ASSERT_TRUE(Loaded.has_value());
    EXPECT_EQ(*Loaded, fixture_state());  // entry order included
    EXPECT_EQ(Loaded->FailedAttempts.entries().first().first, ZOE);

    // A fresh record signs the six members and nothing else.
    save_state(AuthState{}, KEY);
    EXPECT_EQ(parse_json_utf8(read_test_file(auth_state_path())).value(QStringLiteral("hmac")).to_string(),
              QStringLiteral("f2e89e7cda911c96d47cfe28f524dbfd40ae6ccd9b15d92043322a0b9b16d9a3"));
}

TEST_F(AuthStateFile, MissingFileGivesAFreshRecordAndWritesNothing) {
    EXPECT_EQ(load_state(KEY), AuthState{});
    EXPECT_FALSE(QFile::exists(auth_state_path()));
}

TEST_F(AuthStateFile, AnythingButAVerifiedObjectReadsAsAbsent) {
    const QByteArray Good = fixture();
    const QString Hmac = QStringLiteral("ab827a13047070df5253fcfa2315f64a6016faef5c2d3493d6d0d3ac38de7833");
    auto replaced = [&](const QString& From, const QString& To) {
        QString Text = QString::fromUtf8(Good);
        EXPECT_TRUE(Text.contains(From)) << From.toStdString();
        return Text.replace(From, To).toUtf8();
    };
    QByteArray Truncated = Good.left(Good.size() / 2);
    const struct {
        const char* Name;
        QByteArray Bytes;
        QByteArray Key;
    } Cases[] = {
        {"hmac removed", replaced(QStringLiteral(",\n  \"hmac\": \"") + Hmac + QStringLiteral("\""), QString()), KEY},
        {"hmac emptied", replaced(Hmac, QString()), KEY},
        {"hmac null", replaced(QStringLiteral("\"") + Hmac + QStringLiteral("\""), QStringLiteral("null")), KEY},
        {"one digit changed", replaced(Hmac, QStringLiteral("bb") + Hmac.mid(2)), KEY},
        {"hmac in upper case", replaced(Hmac, Hmac.toUpper()), KEY},
        {"a count changed",
         replaced(QStringLiteral("\"amina@example.org\": 3"), QStringLiteral("\"amina@example.org\": 0")), KEY},
        {"a lock end changed", replaced(QStringLiteral("10:01:00.5"), QStringLiteral("10:00:00.5")), KEY},
        {"the session e-mail changed",
         replaced(QStringLiteral("\"session_email\": \"amina"), QStringLiteral("\"session_email\": \"admin")), KEY},
        {"another key", Good, QByteArray(32, 'k')},
        {"no key", Good, QByteArray()},
        {"a JSON array", "[]", KEY},
        {"a bare number", "7", KEY},
        {"not UTF-8", "{\"session_email\": \"\xff\"}", KEY},
        {"cut short", Truncated, KEY},
    };
    for (const auto& Case : Cases) {
        write_test_file(auth_state_path(), Case.Bytes);
        EXPECT_FALSE(load_verified_state(Case.Key).has_value()) << Case.Name;
        EXPECT_EQ(load_state(Case.Key), AuthState{}) << Case.Name;
    }

    // The signature covers values, not layout: re-indented or re-ordered files verify.
    JsonValue Parsed = parse_json_utf8(Good);
    write_test_file(auth_state_path(), write_json(Parsed, JsonStyle::Compact).toUtf8());
    EXPECT_EQ(load_verified_state(KEY), fixture_state());
    std::reverse(Parsed.members().begin(), Parsed.members().end());
    write_test_file(auth_state_path(), write_json(Parsed, JsonStyle::Cache).toUtf8());
    EXPECT_EQ(load_verified_state(KEY), fixture_state());

    // A member the record does not know is ignored once the file verifies.
    JsonValue Extra = state_to_json(fixture_state());
    Extra.insert(QStringLiteral("theme"), QStringLiteral("dark"));
    Extra.insert(QStringLiteral("hmac"), sign_state_payload(Extra, KEY));
    write_test_file(auth_state_path(), write_json(Extra, JsonStyle::StateFile).toUtf8());
    EXPECT_EQ(load_verified_state(KEY), fixture_state());
}

TEST_F(AuthStateFile, AFailedSaveRaisesAndLeavesNoTemporaryFile) {
    ASSERT_TRUE(QDir().mkpath(auth_state_path()));  // a folder where the file belongs
    EXPECT_THROW(save_state(fixture_state(), KEY), AuthStateError);
    EXPECT_EQ(QDir(temp_home().data_dir()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

TEST(AuthLockout, LocksGrowFromSixtySecondsToFifteenMinutes) {
    PinnedClock Clock;
    AuthState State;
    const QString Typed = QStringLiteral("  Zo\u00cb@Example.org\u00a0");
    const qint64 Expected[] = {60, 120, 240, 480, 900, 900};
    for (const qint64 Width : Expected) {
        for (int Failure = 1; Failure < LOCKOUT_ATTEMPT_THRESHOLD; ++Failure) {
            record_failed_attempt(State, Failure % 2 ? Typed : ZOE);
            EXPECT_EQ(State.FailedAttempts.value(ZOE), Failure);
            EXPECT_EQ(lockout_seconds_remaining(State, ZOE), 0);
        }
        record_failed_attempt(State, Typed);
        EXPECT_EQ(State.FailedAttempts.value(ZOE), 0);
        EXPECT_EQ(State.LockoutUntil.value(ZOE), UserRepository::format_utc_timestamp(Clock.now() + Width * 1'000'000));
        EXPECT_EQ(State.LockoutSeconds.value(ZOE), std::min<qint64>(Width * 2, LOCKOUT_MAX_SECONDS));
        Clock.advance_micros(1);
        EXPECT_EQ(lockout_seconds_remaining(State, Typed), Width - 1) << "just begun";
        Clock.advance_micros(Width * 1'000'000 - 1);
        EXPECT_EQ(lockout_seconds_remaining(State, ZOE), 0) << "ended";
        EXPECT_TRUE(State.LockoutUntil.contains(ZOE)) << "the ended lock's entry stays";
    }
    EXPECT_EQ(State.FailedAttempts.entries().size(), 1) << "one key for every spelling";

    // Clearing forgets everything, so the next lock is short again.
    clear_failed_attempts(State, Typed);
    EXPECT_EQ(State, AuthState{});
    for (int Failure = 0; Failure < LOCKOUT_ATTEMPT_THRESHOLD; ++Failure) {
        record_failed_attempt(State, ZOE);
    }
    EXPECT_EQ(lockout_seconds_remaining(State, ZOE), 60);
    clear_failed_attempts(State, AMINA);  // nothing to forget is no error
}

TEST(AuthLockout, ALockEndThatIsNoTimeMeansNoLock) {
    PinnedClock Clock;
    AuthState State;
    for (const char* End : {"", "soon", "2026-03-05T14:10:00", "2026-13-05T14:10:00+00:00"}) {
        State.LockoutUntil.insert(AMINA, QString::fromLatin1(End));
        EXPECT_EQ(lockout_seconds_remaining(State, AMINA), 0) << End;
    }
    State.LockoutUntil.insert(AMINA, QStringLiteral("2026-03-05T15:07:09+01:00"));  // now, another offset
    EXPECT_EQ(lockout_seconds_remaining(State, AMINA), 0);
    State.LockoutUntil.insert(AMINA, QStringLiteral("2026-03-05T14:08:09Z"));
    EXPECT_EQ(lockout_seconds_remaining(State, AMINA), 60);
}
