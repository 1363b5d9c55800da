#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>
#include <utility>

#include "utils/app_error.h"
#include "utils/json_text.h"

// The sign-in state that outlives a restart: the kept session and, per e-mail address,
// the count of failed sign-ins and the lock that follows them. It lives in auth.state in
// the data folder as JSON signed with HMAC-SHA256 under a key the caller supplies (the
// authentication service keeps it in the encrypted store), so a file that was edited, or
// written under another key, does not verify and reads as absent. Knows nothing of
// accounts or passwords; nothing here locks, so one thread owns a record at a time.

inline constexpr int LOCKOUT_ATTEMPT_THRESHOLD = 5;  // failures in a row that start a lock
inline constexpr int LOCKOUT_BASE_SECONDS = 60;      // the first lock of an address
inline constexpr int LOCKOUT_MAX_SECONDS = 900;      // the longest lock

// Writing auth.state failed. The message names the file only.
class AuthStateError : public AppError {
public:
    using AppError::AppError;
};

// A small map that keeps its entries in insertion order; storing an existing key replaces
// its value in place, as JSON objects read from the file behave.
template <typename Value>
class InsertionOrderedMap {
public:
    using Entry = std::pair<QString, Value>;

    const QList<Entry>& entries() const { return _entries; }
    bool is_empty() const { return _entries.isEmpty(); }
    bool contains(const QString& Key) const { return find(Key) != nullptr; }
    std::optional<Value> value(const QString& Key) const {
        const Value* Found = find(Key);
        return Found ? std::optional<Value>(*Found) : std::nullopt;
    }
    void insert(const QString& Key, const Value& NewValue) {
        for (Entry& Item : _entries) {
            if (Item.first == Key) {
                Item.second = NewValue;
                return;
            }
        }
        _entries.append({Key, NewValue});
    }
    void remove(const QString& Key) {
        _entries.removeIf([&](const Entry& Item) { return Item.first == Key; });
    }
    bool operator==(const InsertionOrderedMap&) const = default;

private:
    const Value* find(const QString& Key) const {
        for (const Entry& Item : _entries) {
            if (Item.first == Key) {
                return &Item.second;
            }
        }
        return nullptr;
    }

    QList<Entry> _entries;
};

// Map keys are e-mail addresses trimmed of Unicode white space and lower-cased; every
// operation below normalises its e-mail argument that way. Times are UTC time text.
struct AuthState {
    std::optional<QString> SessionToken;  // 64 lower-case hex digits
    std::optional<QString> SessionEmail;
    std::optional<QString> SessionExpiresAt;
    InsertionOrderedMap<qint64> FailedAttempts;  // 1 to 4 while counting, 0 once locked
    InsertionOrderedMap<QString> LockoutUntil;   // end of the latest lock; kept after it ends
    InsertionOrderedMap<qint64> LockoutSeconds;  // length of the next lock
    // Counts the saves: each writes one more than the last, and the user store keeps the
    // newest, so a copy of an older file put back is told from the current one. 0 in a
    // file written before the count (and in a fresh record).
    qint64 Generation = 0;

    bool operator==(const AuthState&) const = default;
};

// <data folder>/auth.state; creates the data folder when it is missing.
QString auth_state_path();

// The stored record when the file exists, parses as a JSON object and its "hmac" matches
// the signature under Key; nothing otherwise (also for an empty Key). Never writes.
// Members the record does not know are ignored.
std::optional<AuthState> load_verified_state(const QByteArray& Key);
// load_verified_state, or a fresh record.
AuthState load_state(const QByteArray& Key);
// Signs the record under Key and replaces auth.state through a temporary file, so a
// crash leaves the former file whole. Throws AuthStateError; the file is then unchanged.
void save_state(const AuthState& State, const QByteArray& Key);

// The file's members in field order, without "hmac"; "generation" only once it is counted.
JsonValue state_to_json(const AuthState& State);
// 64 lower-case hex digits: HMAC-SHA256 under Key of the canonical JSON of Payload.
QString sign_state_payload(const JsonValue& Payload, const QByteArray& Key);

// Counts one failed sign-in; the fifth in a row starts a lock (record only, no save).
void record_failed_attempt(AuthState& State, const QString& Email);
// Locks Email for Seconds from now and sets the next lock's length to twice that, at
// most LOCKOUT_MAX_SECONDS; the count starts again from zero.
void start_lockout(AuthState& State, const QString& Email, qint64 Seconds);
// Forgets the count, the lock end and the next lock length of Email.
void clear_failed_attempts(AuthState& State, const QString& Email);
// Whole seconds left of Email's lock, truncated; 0 when none runs or its end is no time.
qint64 lockout_seconds_remaining(const AuthState& State, const QString& Email);
