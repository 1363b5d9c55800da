#pragma once

#include <QByteArray>
#include <QRegularExpression>
#include <QString>
#include <memory>
#include <optional>

#include "auth/auth_state.h"
#include "services/local/secure_storage.h"
#include "storage/repositories/user_repository.h"
#include "utils/app_error.h"
#include "utils/json_text.h"

// Local accounts: the credential rules every form and dialog applies, and AuthService, the
// one object through which the program signs people up and in, keeps their session and
// resets forgotten passwords. Passwords and recovery codes are stored only as bcrypt
// hashes made and checked here; no secret is ever logged, not even inside an error.
// Headless: no widget code.

// The one e-mail rule: no white space, one "@" with something before it, and a "." inside
// the part after it. Match it against a trimmed address, as is_valid_email does.
extern const QRegularExpression EMAIL_PATTERN;
inline constexpr int BCRYPT_COST = 12;
inline constexpr int RECOVERY_CODE_LENGTH = 24;

// Start-up gates, the answers of AuthService::resolve_gate.
extern const QString GATE_SIGNUP;     // no account yet
extern const QString GATE_LOGIN;      // accounts, no current session
extern const QString GATE_SIGNED_IN;  // a current session

inline constexpr int KEEP_SIGNED_IN_DAYS = 30;
inline constexpr int SIGNED_OUT_SESSION_DAYS = 1;  // a session still outlives a restart that day
// How far a receipt's verified_at may lie from now, either side.
inline constexpr int RECEIPT_MAX_SKEW_SECONDS = 600;

// The "reason" of a lock that no wrong password began: auth.state was removed or changed
// outside the program, so every account was locked for LOCKOUT_MAX_SECONDS.
extern const QString LOCK_REASON_STATE_CHANGED;

extern const QString MESSAGE_ACCOUNT_EXISTS;
extern const QString MESSAGE_ACCOUNT_CREATED;
// sign_up's refusal when the signed state cannot be stored before the account is made.
extern const QString MESSAGE_STATE_NOT_SAVED;

// A secret could not be hashed. The message never holds the secret.
class AuthError : public AppError {
public:
    using AppError::AppError;
};

// Whether the address, trimmed of Unicode white space, passes EMAIL_PATTERN.
bool is_valid_email(const QString& Email);
// A new bcrypt hash ($2b$, cost 12, fresh salt) of the UTF-8 secret, 60 characters.
// Throws AuthError (also for a secret holding a NUL character).
QString hash_secret(const QString& PlainText);
// Whether the secret matches a $2a$, $2b$ or $2y$ hash of any cost; a malformed hash is
// no match. Never throws.
bool check_secret(const QString& PlainText, const QString& Hashed);
// Now as UTC time text (the user store's form and clock).
QString utcnow_text();
// 24 characters from "ABCDEFGHJKLMNPQRSTUVWXYZ23456789", drawn uniformly by RAND_bytes.
QString generate_recovery_code();
// Keeps the letters and digits of any script and upper-cases them, so a grouped, spaced
// or lower-case copy of a code comes back to the form it was hashed in.
QString normalize_recovery_code(const QString& Text);

struct SignUpResult {
    bool Success = false;
    QString Message;
    std::optional<QString> RecoveryCode;  // the only copy there will ever be
};

// Status "ok", "not_found", "wrong_password" or "locked"; Info holds "seconds_remaining"
// (at least 1) when locked, and "reason" LOCK_REASON_STATE_CHANGED when the lock came from
// a removed or changed auth.state; Info is an empty object otherwise.
struct SignInResult {
    QString Status;
    JsonValue Info = JsonValue::object();
};

struct OtpResetResult {
    bool IsReset = false;
    QString Status;  // "ok", "offline", "invalid_receipt", "not_found" or the service's status
    int AttemptsLeft = 0;
};

// The process-wide authentication service. Everything runs on the GUI thread except
// request_password_reset_otp, submit_password_reset_otp and the two e-mail code calls,
// which block on the network and touch only the user store, never the sign-in state.
// Nothing is locked.
//
// The sign-in state is signed under a key of 32 random bytes kept in the encrypted store,
// made at the first save and stored only once auth.state exists; a session also needs its
// token's SHA-256 in that store, so a state file copied back from earlier brings no
// session back. When the key exists but auth.state is missing or does not verify, every
// account is locked for LOCKOUT_MAX_SECONDS, so deleting or editing the file never resets
// the counters; sign_in names that lock's reason.
//
// Errors of the user store, the encrypted store and of writing auth.state reach the
// caller, except where a method says otherwise.
class AuthService {
public:
    // Opens the user store, reads the machine identifier and loads the sign-in state. With
    // accounts in the store, a state file or key that is missing, removed or does not
    // verify locks every account (reason LOCK_REASON_STATE_CHANGED); only a store without
    // accounts starts from a fresh state.
    AuthService();
    AuthService(const AuthService&) = delete;
    AuthService& operator=(const AuthService&) = delete;

    // The shared instance, made on first use and kept for the whole run.
    static AuthService& instance();

    QString resolve_gate() const;
    // The signed-in account as {"email", "full_name", "phone", "role",
    // "organization_name"} while the session is current; nothing otherwise.
    std::optional<JsonValue> current_session() const;
    bool can_create_new_account() const { return true; }

    // Creates the account (the computer's first is the Owner, later ones Staff) and signs it
    // in for KEEP_SIGNED_IN_DAYS. The first account also gives the organisation's profile
    // its name when the profile has none. Once the account exists the recovery code is
    // always returned: a session or profile name that cannot be saved stays unsaved (the
    // session lives in memory for this run) and the error goes to the crash log. Before
    // the first account the signed state and its key are stored; when they cannot be, no
    // account is made and the result says MESSAGE_STATE_NOT_SAVED.
    SignUpResult sign_up(const QString& FullName, const QString& Email, const QString& Phone, const QString& Country,
                         const QString& OrganizationName, const QString& Password);
    SignInResult sign_in(const QString& Email, const QString& Password, bool KeepSignedIn = true);
    // Ends the session; failed-attempt counters stay.
    void sign_out();
    // The address of the account that signed in last, else the first account, else "".
    QString suggested_login_email() const;

    // Account service calls with this computer's identifier; nothing when unreachable.
    std::optional<JsonValue> request_email_otp(const QString& Email, const QString& Phone,
                                               const QString& OrganizationName, const QString& Country) const;
    std::optional<JsonValue> submit_email_otp(const QString& Email, const QString& Code) const;
    // {"status": "not_found"} without any network call for an address with no account.
    std::optional<JsonValue> request_password_reset_otp(const QString& Email) const;
    // Stores the new password only when the service verified the code and its receipt is
    // signed by the service (the key of the setting receipt_public_key), names this e-mail
    // and this computer, and is fresh. "not_found", without any network call, for an
    // address that no account on this computer has.
    OtpResetResult submit_password_reset_otp(const QString& Email, const QString& Code,
                                             const QString& NewPassword) const;
    // Offline reset; also lifts the address's lock. A wrong code is not counted.
    bool reset_password_with_recovery_code(const QString& Email, const QString& RecoveryCode,
                                           const QString& NewPassword);

    // SHA-256 hex of a fixed text and this computer's identifier; sent to the service.
    const QString& machine_hash() const { return _machine_hash; }
    const AuthState& state() const { return _state; }

    // Test seams: forget the shared instance; replace the service's receipt key (32 raw
    // Ed25519 public key bytes, over the setting; empty restores the setting); read the machine id from
    // another file (empty restores /etc/machine-id).
    static void reset_instance_for_tests();
    static void set_receipt_public_key_for_tests(const QByteArray& RawKey);
    static void set_machine_id_file_for_tests(const QString& Path);

private:
    bool _session_valid() const;
    void _start_session(const QString& Email, bool KeepSignedIn);
    // Writes auth.state and what the encrypted store lacks (a new state key, the session
    // hash), in the order that a crash between the two never turns into a lock.
    void _save_state();
    void _store_secrets();
    void _lock_every_account();
    bool _is_changed_state_lock(const QString& Email) const;

    static std::unique_ptr<AuthService> _shared_instance;

    UserRepository _repo;
    SecureStorage _secure;
    QString _machine_hash;
    QByteArray _state_key;  // empty until the first save
    bool _is_state_key_stored = false;
    QString _changed_lock_until;    // end of the locks begun for a removed or changed auth.state
    QString _session_token_hash;    // SHA-256 hex of the current token, "" for none
    bool _secrets_pending = false;  // _state_key or _session_token_hash not yet stored
    AuthState _state;
};
