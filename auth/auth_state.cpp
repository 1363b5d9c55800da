/*
 * Turns the sign-in record into signed JSON and back, and applies the lockout rules to it in
 * memory. Saving goes from state_to_json through sign_state_payload to the file; loading runs the
 * same signing over the parsed members and builds an AuthState only after the signatures match.
 * The lockout functions change just the record they are handed, so a caller must pass it to
 * save_state for a change to outlast the process.
 */
#include "auth/auth_state.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <type_traits>

#include "platform/app_paths.h"
#include "storage/repositories/user_repository.h"
#include "utils/clock.h"

namespace {

// These names are used for both writing and reading, and they are part of the signed text. After
// renaming a state member, an older file would still verify, but that member would read as absent.
const QString SESSION_TOKEN = QStringLiteral("session_token");
const QString SESSION_EMAIL = QStringLiteral("session_email");
const QString SESSION_EXPIRES_AT = QStringLiteral("session_expires_at");
const QString FAILED_ATTEMPTS = QStringLiteral("failed_attempts");
const QString LOCKOUT_UNTIL = QStringLiteral("lockout_until");
const QString LOCKOUT_SECONDS = QStringLiteral("lockout_seconds");
const QString GENERATION = QStringLiteral("generation");
const QString HMAC_MEMBER = QStringLiteral("hmac");

constexpr qint64 MICROS_PER_SECOND = 1'000'000;

// An absent text still gets its member, holding a default JsonValue; read_text turns anything that
// is not a string back into nullopt.
JsonValue optional_text(const std::optional<QString>& Text) {
    return Text ? JsonValue(*Text) : JsonValue();
}

std::optional<QString> read_text(const JsonValue& Value) {
    return Value.is_string() ? std::optional<QString>(Value.to_string()) : std::nullopt;
}

template <typename Value>
JsonValue map_to_json(const InsertionOrderedMap<Value>& Map) {
    JsonValue Object = JsonValue::object();
    for (const auto& [Key, Item] : Map.entries()) {
        Object.insert(Key, JsonValue(Item));
    }
    return Object;
}

// Entries of the wrong type are skipped; only a file signed with our key reaches here.
template <typename Value>
InsertionOrderedMap<Value> read_map(const JsonValue& Object) {
    InsertionOrderedMap<Value> Map;
    for (const auto& [Key, Item] : Object.members()) {
        // Chosen at compile time, because inserting a QString into a map of qint64 would not
        // compile.
        if constexpr (std::is_same_v<Value, QString>) {
            if (Item.is_string()) {
                Map.insert(Key, Item.to_string());
            }
        } else if (Item.is_int()) {
            Map.insert(Key, Item.to_int());
        }
    }
    return Map;
}

// Checks no signature itself, so call it only on an object that load_verified_state has matched.
AuthState state_from_json(const JsonValue& Object) {
    AuthState State;
    State.SessionToken = read_text(Object.value(SESSION_TOKEN));
    State.SessionEmail = read_text(Object.value(SESSION_EMAIL));
    State.SessionExpiresAt = read_text(Object.value(SESSION_EXPIRES_AT));
    State.FailedAttempts = read_map<qint64>(Object.value(FAILED_ATTEMPTS));
    State.LockoutUntil = read_map<QString>(Object.value(LOCKOUT_UNTIL));
    State.LockoutSeconds = read_map<qint64>(Object.value(LOCKOUT_SECONDS));
    State.Generation = Object.value(GENERATION).to_int(0);
    return State;
}

}  // namespace

QString auth_state_path() {
    return QDir(data_dir()).filePath(QStringLiteral("auth.state"));
}

JsonValue state_to_json(const AuthState& State) {
    JsonValue Object = JsonValue::object();
    Object.insert(SESSION_TOKEN, optional_text(State.SessionToken));
    Object.insert(SESSION_EMAIL, optional_text(State.SessionEmail));
    Object.insert(SESSION_EXPIRES_AT, optional_text(State.SessionExpiresAt));
    Object.insert(FAILED_ATTEMPTS, map_to_json(State.FailedAttempts));
    Object.insert(LOCKOUT_UNTIL, map_to_json(State.LockoutUntil));
    Object.insert(LOCKOUT_SECONDS, map_to_json(State.LockoutSeconds));
    // A count of 0 is left out and state_from_json reads a missing member as 0, so the value
    // survives the round trip.
    if (State.Generation > 0) {
        Object.insert(GENERATION, State.Generation);
    }
    return Object;
}

QString sign_state_payload(const JsonValue& Payload, const QByteArray& Key) {
    const QByteArray Text = write_json(Payload, JsonStyle::Canonical).toUtf8();
    // Sized for the largest digest OpenSSL offers. SHA-256 fills 32 bytes and sets DigestLength to
    // 32; only those are turned into hex, giving 64 digits.
    unsigned char Digest[EVP_MAX_MD_SIZE];
    unsigned int DigestLength = 0;
    HMAC(EVP_sha256(), Key.constData(), static_cast<int>(Key.size()),
         reinterpret_cast<const unsigned char*>(Text.constData()), static_cast<size_t>(Text.size()), Digest,
         &DigestLength);
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(Digest), static_cast<qsizetype>(DigestLength)).toHex());
}

std::optional<AuthState> load_verified_state(const QByteArray& Key) {
    if (Key.isEmpty()) {
        return std::nullopt;
    }
    QFile File(auth_state_path());
    if (!File.exists() || !File.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    JsonValue Parsed;
    try {
        Parsed = parse_json_utf8(File.readAll());
    } catch (const JsonParseError&) {
        return std::nullopt;
    }
    if (!Parsed.is_object()) {
        return std::nullopt;
    }
    const QByteArray Stored = Parsed.value(HMAC_MEMBER).to_string().toLatin1();
    // The signature was computed before this member was added, so it has to come out before
    // signing again.
    Parsed.remove(HMAC_MEMBER);
    // Signs the parsed object rather than a rebuilt AuthState, so members the record does not know
    // still count towards the signature.
    const QByteArray Expected = sign_state_payload(Parsed, Key).toLatin1();
    // The sizes are compared first because CRYPTO_memcmp reads Expected.size() bytes from both
    // buffers. Its running time does not depend on where the bytes differ.
    if (Stored.size() != Expected.size() ||
        CRYPTO_memcmp(Stored.constData(), Expected.constData(), static_cast<size_t>(Expected.size())) != 0) {
        return std::nullopt;
    }
    return state_from_json(Parsed);
}

// A caller that must tell a failed check from a fresh record needs load_verified_state instead.
AuthState load_state(const QByteArray& Key) {
    return load_verified_state(Key).value_or(AuthState{});
}

// Writes Generation as it stands in State; raising it is left to the caller.
void save_state(const AuthState& State, const QByteArray& Key) {
    JsonValue Object = state_to_json(State);
    // The argument is evaluated before the insert, so the signature covers the object without its
    // own member.
    Object.insert(HMAC_MEMBER, sign_state_payload(Object, Key));
    const QByteArray Bytes = write_json(Object, JsonStyle::StateFile).toUtf8();

    const QString Path = auth_state_path();
    QSaveFile File(Path);
    if (!File.open(QIODevice::WriteOnly)) {
        throw AuthStateError(QStringLiteral("Could not write %1.").arg(Path));
    }
    ::fchmod(File.handle(), S_IRUSR | S_IWUSR);
    // A short write skips commit, and QSaveFile then discards its temporary file when it is
    // destroyed.
    if (File.write(Bytes) != Bytes.size() || !File.commit()) {
        throw AuthStateError(QStringLiteral("Could not write %1.").arg(Path));
    }
}

void record_failed_attempt(AuthState& State, const QString& Email) {
    const QString Key = UserRepository::normalize_email(Email);
    const qint64 Count = State.FailedAttempts.value(Key).value_or(0) + 1;
    if (Count < LOCKOUT_ATTEMPT_THRESHOLD) {
        State.FailedAttempts.insert(Key, Count);
        return;
    }
    // With four failures stored, Count is 5 here and is not stored; start_lockout resets the count
    // to 0. An address without a stored length gets 60 seconds.
    start_lockout(State, Key, State.LockoutSeconds.value(Key).value_or(LOCKOUT_BASE_SECONDS));
}

void start_lockout(AuthState& State, const QString& Email, qint64 Seconds) {
    const QString Key = UserRepository::normalize_email(Email);
    State.LockoutUntil.insert(
        Key, UserRepository::format_utc_timestamp(utc_now_microseconds() + Seconds * MICROS_PER_SECOND));
    // Repeated locks started by record_failed_attempt last 60, 120, 240, 480 and then 900 seconds,
    // as doubling 480 gives 960 and the cap applies.
    State.LockoutSeconds.insert(Key, std::min<qint64>(Seconds * 2, LOCKOUT_MAX_SECONDS));
    State.FailedAttempts.insert(Key, 0);
}

// Dropping the stored length too means the next lock starts again at 60 seconds.
void clear_failed_attempts(AuthState& State, const QString& Email) {
    const QString Key = UserRepository::normalize_email(Email);
    State.FailedAttempts.remove(Key);
    State.LockoutUntil.remove(Key);
    State.LockoutSeconds.remove(Key);
}

qint64 lockout_seconds_remaining(const AuthState& State, const QString& Email) {
    const std::optional<QString> Until = State.LockoutUntil.value(UserRepository::normalize_email(Email));
    if (!Until || Until->isEmpty()) {
        return 0;
    }
    const std::optional<qint64> End = parse_utc_timestamp(*Until);
    if (!End) {
        return 0;
    }
    const qint64 Left = (*End - utc_now_microseconds()) / MICROS_PER_SECOND;  // truncates toward zero
    // An ended lock keeps its entry, so Left can be negative: an end three seconds ago gives -3,
    // returned as 0.
    return std::max<qint64>(Left, 0);
}
