#include "auth/auth_service.h"

#include <crypt.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <cstdlib>
#include <mutex>

#include "platform/config.h"
#include "platform/crash_logger.h"
#include "platform/locale/locale_service.h"
#include "services/local/auth_api_client.h"
#include "storage/repositories/ngo_profile_repository.h"
#include "storage/repositories/store_support.h"
#include "utils/clock.h"
#include "utils/constants.h"
#include "utils/sqlite_db.h"
#include "utils/text_utils.h"

const QRegularExpression EMAIL_PATTERN(QStringLiteral(R"(^[^@\s]+@[^@\s]+\.[^@\s]+$)"),
                                       QRegularExpression::UseUnicodePropertiesOption);
const QString GATE_SIGNUP = QStringLiteral("signup");
const QString GATE_LOGIN = QStringLiteral("login");
const QString GATE_SIGNED_IN = QStringLiteral("signed_in");
const QString LOCK_REASON_STATE_CHANGED = QStringLiteral("state_changed");
const QString MESSAGE_ACCOUNT_EXISTS = QStringLiteral("An account with this email already exists.");
const QString MESSAGE_ACCOUNT_CREATED = QStringLiteral("Account created.");
const QString MESSAGE_STATE_NOT_SAVED = QStringLiteral(
    "The account was not created: the sign-in record could not be saved in the program's data "
    "folder. Check that the disk has room and the folder can be written, then try again.");

namespace {

const char* const RECOVERY_ALPHABET = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";  // 32 characters
const char* const BCRYPT_PREFIX = "$2b$";
// Only bcrypt texts reach the library: it would also accept weaker schemes.
const QRegularExpression BCRYPT_HASH(QStringLiteral(R"(^\$2[aby]\$[0-9]{2}\$[./A-Za-z0-9]{53}\z)"));

const QString MACHINE_ID_PREFIX = QStringLiteral("Tallowmere machine identifier/1:");
const QString DEFAULT_MACHINE_ID_FILE = QStringLiteral("/etc/machine-id");

// Fields of the encrypted store.
const QString STATE_KEY_FIELD = QStringLiteral("auth_state_key");
const QString SESSION_HASH_FIELD = QStringLiteral("auth_session_token_sha256");
const QString MACHINE_ID_FIELD = QStringLiteral("machine_id");
const QString CHANGED_LOCK_FIELD = QStringLiteral("auth_state_changed_lock_until");

// The user store's record of the newest sign-in state written (AuthState::Generation).
const QString GENERATION_SCHEMA = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS auth_state_generation (id INTEGER PRIMARY KEY CHECK (id = 1), "
    "generation INTEGER NOT NULL)");

qint64 stored_generation(const QString& DbPath) {
    SqliteConnection Connection = open_store_connection(DbPath);
    Connection.exec(GENERATION_SCHEMA);
    const QVariant Value =
        Connection.scalar(QStringLiteral("SELECT generation FROM auth_state_generation WHERE id = 1"));
    return Value.isValid() ? Value.toLongLong() : 0;
}

void store_generation(const QString& DbPath, qint64 Generation) {
    SqliteConnection Connection = open_store_connection(DbPath);
    SqliteTransaction Transaction(Connection);
    Connection.exec(GENERATION_SCHEMA);
    Connection.execute(QStringLiteral("INSERT INTO auth_state_generation (id, generation) VALUES (1, ?) "
                                      "ON CONFLICT (id) DO UPDATE SET generation = excluded.generation"),
                       {Generation});
    Transaction.commit();
}

constexpr int STATE_KEY_BYTES = 32;
constexpr int SESSION_TOKEN_BYTES = 32;
constexpr qint64 MICROS_PER_SECOND = 1'000'000;
constexpr qint64 SECONDS_PER_DAY = 86'400;

std::mutex& seam_mutex() {
    static std::mutex Mutex;
    return Mutex;
}

QByteArray& receipt_key_override() {
    static QByteArray Key;
    return Key;
}

QString& machine_id_file_override() {
    static QString Path;
    return Path;
}

QByteArray random_bytes(int Count) {
    QByteArray Bytes(Count, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(Bytes.data()), Count) != 1) {
        throw AuthError(QStringLiteral("The system's random source failed."));
    }
    return Bytes;
}

QString sha256_hex(const QByteArray& Bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(Bytes, QCryptographicHash::Sha256).toHex());
}

bool equal_in_constant_time(const QString& Left, const QString& Right) {
    const QByteArray A = Left.toUtf8();
    const QByteArray B = Right.toUtf8();
    return A.size() == B.size() && CRYPTO_memcmp(A.constData(), B.constData(), static_cast<size_t>(A.size())) == 0;
}

// Runs bcrypt over Secret with Setting (a salt or a stored hash); nothing on failure.
std::optional<QString> run_bcrypt(QByteArray Secret, const QByteArray& Setting) {
    std::optional<QString> Hash;
    if (!Secret.contains('\0')) {
        auto Work = std::make_unique<crypt_data>();
        const char* Result = crypt_rn(Secret.constData(), Setting.constData(), Work.get(), sizeof(crypt_data));
        // On failure the library returns null or a token starting with "*".
        if (Result != nullptr && Result[0] != '*') {
            Hash = QString::fromLatin1(Result);
        }
        OPENSSL_cleanse(Work.get(), sizeof(crypt_data));
    }
    OPENSSL_cleanse(Secret.data(), static_cast<size_t>(Secret.size()));
    return Hash;
}

// Strict: exactly 2 × Size hexadecimal digits (QByteArray::fromHex skips bad characters).
std::optional<QByteArray> decode_hex(const QString& Text, qsizetype Size) {
    static const QRegularExpression HEX(QStringLiteral(R"(^[0-9a-fA-F]*\z)"));
    if (Text.size() != Size * 2 || !HEX.match(Text).hasMatch()) {
        return std::nullopt;
    }
    return QByteArray::fromHex(Text.toLatin1());
}

// The account service's Ed25519 public key, which signs "email|machine_hash|verified_at":
// the setting receipt_public_key, or the built-in key when the setting holds no key.
QByteArray receipt_public_key() {
    {
        std::lock_guard Lock(seam_mutex());
        if (!receipt_key_override().isEmpty()) {
            return receipt_key_override();
        }
    }
    const QString Setting = AppConfig::load().receipt_public_key.value();
    if (const std::optional<QByteArray> Key = decode_hex(trim_unicode(Setting), 32)) {
        return *Key;
    }
    log_exception(QStringLiteral("receipt_public_key"),
                  QStringLiteral("The setting receipt_public_key is not 64 hexadecimal digits; "
                                 "the built-in key checks the receipt."));
    return QByteArray::fromHex(DEFAULT_RECEIPT_PUBLIC_KEY_HEX);
}

bool ed25519_verifies(const QByteArray& PublicKey, const QByteArray& Message, const QByteArray& Signature) {
    EVP_PKEY* Key = EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                                reinterpret_cast<const unsigned char*>(PublicKey.constData()),
                                                static_cast<size_t>(PublicKey.size()));
    if (Key == nullptr) {
        return false;
    }
    EVP_MD_CTX* Context = EVP_MD_CTX_new();
    bool IsValid = false;
    if (Context != nullptr && EVP_DigestVerifyInit(Context, nullptr, nullptr, nullptr, Key) == 1) {
        IsValid = EVP_DigestVerify(Context, reinterpret_cast<const unsigned char*>(Signature.constData()),
                                   static_cast<size_t>(Signature.size()),
                                   reinterpret_cast<const unsigned char*>(Message.constData()),
                                   static_cast<size_t>(Message.size())) == 1;
    }
    EVP_MD_CTX_free(Context);
    EVP_PKEY_free(Key);
    return IsValid;
}

// The receipt proves that the service confirmed this e-mail for this computer just now.
bool receipt_is_valid(const JsonValue& Receipt, const QString& Email, const QString& MachineHash) {
    const QString ReceiptEmail = Receipt.value(QStringLiteral("email")).to_string();
    const QString ReceiptMachine = Receipt.value(QStringLiteral("machine_hash")).to_string();
    const QString VerifiedAt = Receipt.value(QStringLiteral("verified_at")).to_string();
    if (UserRepository::normalize_email(ReceiptEmail) != Email || ReceiptMachine != MachineHash) {
        return false;
    }
    const std::optional<qint64> At = parse_utc_timestamp(VerifiedAt);
    if (!At || std::abs(utc_now_microseconds() - *At) > RECEIPT_MAX_SKEW_SECONDS * MICROS_PER_SECOND) {
        return false;
    }
    const std::optional<QByteArray> Signature = decode_hex(Receipt.value(QStringLiteral("signature")).to_string(), 64);
    if (!Signature) {
        return false;
    }
    const QByteArray Message =
        (ReceiptEmail + QLatin1Char('|') + ReceiptMachine + QLatin1Char('|') + VerifiedAt).toUtf8();
    return ed25519_verifies(receipt_public_key(), Message, *Signature);
}

// This computer's identifier: /etc/machine-id, else a random id kept in the encrypted
// store. Hashed with a fixed text so that the raw id never leaves the computer.
QString read_machine_hash(SecureStorage& Secure) {
    QString Path;
    {
        std::lock_guard Lock(seam_mutex());
        Path = machine_id_file_override().isEmpty() ? DEFAULT_MACHINE_ID_FILE : machine_id_file_override();
    }
    QString MachineId;
    QFile File(Path);
    if (File.open(QIODevice::ReadOnly)) {
        MachineId = QString::fromUtf8(File.read(4096)).trimmed();
    }
    if (MachineId.isEmpty()) {
        MachineId = Secure.get_sensitive_field(MACHINE_ID_FIELD);
        if (MachineId.isEmpty()) {
            MachineId = QString::fromLatin1(random_bytes(16).toHex());
            Secure.add_sensitive_field(MACHINE_ID_FIELD, MachineId);
        }
    }
    return sha256_hex((MACHINE_ID_PREFIX + MachineId).toUtf8());
}

// The sign-up form's organisation name and country start the organisation's profile,
// whose name drafting and every export need; a name or country the profile already has is
// never replaced. Only a country of the currency table counts ("Other" names none).
void start_profile_from_sign_up(const QString& DbPath, const QString& OrganizationName, const QString& Country) {
    const bool NamesCountry = find_row_by_territory_name(Country) != nullptr;
    if (OrganizationName.isEmpty() && !NamesCountry) {
        return;
    }
    const NGOProfileRepository Profiles(DbPath);
    NGOProfile Profile = Profiles.get_or_create(DEFAULT_ORGANIZATION_ID);
    bool IsChanged = false;
    if (!OrganizationName.isEmpty() && trim_unicode(Profile.NGOName).isEmpty()) {
        Profile.NGOName = OrganizationName;
        IsChanged = true;
    }
    if (NamesCountry && trim_unicode(Profile.Country).isEmpty()) {
        Profile.Country = Country;
        IsChanged = true;
    }
    if (IsChanged) {
        Profiles.save(Profile);
    }
}

// The first account's country sets the region (currency, number format, date order,
// fiscal year) as choosing it in Settings would, while nobody has settled the region: not
// over a choice made in Settings, nor over the territory found from the connection.
void set_region_from_sign_up(const QString& Country) {
    const CurrencyRow* Row = find_row_by_territory_name(Country);
    LocaleService& Locale = LocaleService::instance();
    if (Row == nullptr || Locale.region_source() != QLatin1String("default")) {
        return;
    }
    Locale.choose_region(Row->TerritoryCode.toString(), Row->CurrencyCode.toString(), QStringLiteral("user"));
}

}  // namespace

bool is_valid_email(const QString& Email) {
    return EMAIL_PATTERN.match(trim_unicode(Email)).hasMatch();
}

QString hash_secret(const QString& PlainText) {
    char Salt[CRYPT_GENSALT_OUTPUT_SIZE];
    // No random bytes given: the library takes them from the operating system.
    if (crypt_gensalt_rn(BCRYPT_PREFIX, BCRYPT_COST, nullptr, 0, Salt, sizeof(Salt)) == nullptr) {
        throw AuthError(QStringLiteral("Could not make a bcrypt salt."));
    }
    const std::optional<QString> Hash = run_bcrypt(PlainText.toUtf8(), QByteArray(Salt));
    if (!Hash) {
        throw AuthError(QStringLiteral("Could not hash the secret (a NUL character is not allowed)."));
    }
    return *Hash;
}

bool check_secret(const QString& PlainText, const QString& Hashed) {
    if (!BCRYPT_HASH.match(Hashed).hasMatch()) {
        return false;
    }
    const std::optional<QString> Hash = run_bcrypt(PlainText.toUtf8(), Hashed.toLatin1());
    return Hash && equal_in_constant_time(*Hash, Hashed);
}

QString utcnow_text() {
    return UserRepository::utc_timestamp_now();
}

QString generate_recovery_code() {
    const QByteArray Random = random_bytes(RECOVERY_CODE_LENGTH);
    QString Code;
    for (const char Byte : Random) {
        // 256 is a multiple of 32, so the low five bits are uniform.
        Code.append(QLatin1Char(RECOVERY_ALPHABET[static_cast<unsigned char>(Byte) & 31]));
    }
    return Code;
}

QString normalize_recovery_code(const QString& Text) {
    QString Kept;
    for (const char32_t CodePoint : Text.toUcs4()) {
        if (QChar::isLetterOrNumber(CodePoint)) {
            Kept.append(QString::fromUcs4(&CodePoint, 1));
        }
    }
    return Kept.toUpper();
}

std::unique_ptr<AuthService> AuthService::_shared_instance;

AuthService::AuthService() : _machine_hash(read_machine_hash(_secure)) {
    _state_key = decode_hex(_secure.get_sensitive_field(STATE_KEY_FIELD), STATE_KEY_BYTES).value_or(QByteArray());
    _session_token_hash = _secure.get_sensitive_field(SESSION_HASH_FIELD);
    _changed_lock_until = _secure.get_sensitive_field(CHANGED_LOCK_FIELD);
    _is_state_key_stored = !_state_key.isEmpty();
    if (_state_key.isEmpty()) {
        // A first run: no account yet, nothing to verify. Accounts without the key mean the
        // encrypted store (or its key file) was removed or replaced, with auth.state or
        // without it, and that is a changed state: deleting files never lifts a lock. The
        // key is stored before the first account is made, so no cut-short sign-up leaves
        // accounts without it.
        if (!_repo.has_any_account()) {
            return;
        }
    } else if (std::optional<AuthState> Stored = load_verified_state(_state_key);
               Stored && Stored->Generation >= stored_generation(_repo.db_path())) {
        // Signed, and no older than the newest this program wrote: a copy put back from
        // before a lock is a changed state like an edited one.
        _state = *Stored;
        return;
    }
    // The file was removed or edited since this program last wrote it, or its key is gone.
    _lock_every_account();
    try {
        _save_state();
    } catch (const std::exception& Error) {
        // The locks still hold in memory for this run; the next start locks again.
        log_exception(QStringLiteral("auth_state"), Error);
    }
}

void AuthService::_lock_every_account() {
    for (const UserAccount& Account : _repo.list_all()) {
        start_lockout(_state, Account.Email, LOCKOUT_MAX_SECONDS);
        // Every lock begun here ends at the same instant; that end names them later.
        _changed_lock_until = _state.LockoutUntil.value(Account.Email).value_or(QString());
    }
    _secrets_pending = true;
}

bool AuthService::_is_changed_state_lock(const QString& Email) const {
    return !_changed_lock_until.isEmpty() && _state.LockoutUntil.value(Email) == _changed_lock_until;
}

AuthService& AuthService::instance() {
    if (!_shared_instance) {
        _shared_instance = std::make_unique<AuthService>();
    }
    return *_shared_instance;
}

void AuthService::reset_instance_for_tests() {
    _shared_instance.reset();
}

void AuthService::set_receipt_public_key_for_tests(const QByteArray& RawKey) {
    std::lock_guard Lock(seam_mutex());
    receipt_key_override() = RawKey;
}

void AuthService::set_machine_id_file_for_tests(const QString& Path) {
    std::lock_guard Lock(seam_mutex());
    machine_id_file_override() = Path;
}

QString AuthService::resolve_gate() const {
    if (!_repo.has_any_account()) {
        return GATE_SIGNUP;
    }
    return _session_valid() ? GATE_SIGNED_IN : GATE_LOGIN;
}

bool AuthService::_session_valid() const {
    const QString Token = _state.SessionToken.value_or(QString());
    const QString ExpiresAt = _state.SessionExpiresAt.value_or(QString());
    if (Token.isEmpty() || ExpiresAt.isEmpty() || _session_token_hash.isEmpty() ||
        !equal_in_constant_time(sha256_hex(Token.toUtf8()), _session_token_hash)) {
        return false;
    }
    const std::optional<qint64> End = parse_utc_timestamp(ExpiresAt);
    if (!End || utc_now_microseconds() >= *End) {
        return false;
    }
    return _repo.get_by_email(_state.SessionEmail.value_or(QString())).has_value();
}

std::optional<JsonValue> AuthService::current_session() const {
    if (!_session_valid()) {
        return std::nullopt;
    }
    const std::optional<UserAccount> Account = _repo.get_by_email(_state.SessionEmail.value_or(QString()));
    if (!Account) {
        return std::nullopt;
    }
    JsonValue Session = JsonValue::object();
    Session.insert(QStringLiteral("email"), Account->Email);
    Session.insert(QStringLiteral("full_name"), Account->FullName);
    Session.insert(QStringLiteral("phone"), Account->Phone);
    Session.insert(QStringLiteral("role"), Account->Role);
    Session.insert(QStringLiteral("organization_name"), Account->OrganizationName);
    return Session;
}

void AuthService::_save_state() {
    if (_state_key.isEmpty()) {
        _state_key = random_bytes(STATE_KEY_BYTES);
        _secrets_pending = true;
    }
    // A stored key whose file is missing reads as a removed file, so a new key is
    // stored only once auth.state exists; a crash in between leaves a file that no key
    // verifies, which reads as absent. With the key already stored the new session hash
    // goes first: a crash in between then leaves no session rather than an old one.
    if (_secrets_pending && _is_state_key_stored) {
        _store_secrets();
    }
    // The file first, then the store's count: a crash in between leaves a file newer than
    // the count, which still reads as the program's own.
    _state.Generation = std::max(_state.Generation, stored_generation(_repo.db_path())) + 1;
    save_state(_state, _state_key);
    store_generation(_repo.db_path(), _state.Generation);
    if (_secrets_pending) {
        _store_secrets();
    }
}

void AuthService::_store_secrets() {
    JsonValue Stored = _secure.load_sensitive();
    Stored.insert(STATE_KEY_FIELD, QString::fromLatin1(_state_key.toHex()));
    Stored.insert(SESSION_HASH_FIELD, _session_token_hash);
    if (!_changed_lock_until.isEmpty()) {
        Stored.insert(CHANGED_LOCK_FIELD, _changed_lock_until);
    }
    _secure.save_sensitive(Stored);
    _secrets_pending = false;
    _is_state_key_stored = true;
}

void AuthService::_start_session(const QString& Email, bool KeepSignedIn) {
    const qint64 Days = KeepSignedIn ? KEEP_SIGNED_IN_DAYS : SIGNED_OUT_SESSION_DAYS;
    const QString Token = QString::fromLatin1(random_bytes(SESSION_TOKEN_BYTES).toHex());
    _state.SessionEmail = Email;
    _state.SessionToken = Token;
    _state.SessionExpiresAt =
        UserRepository::format_utc_timestamp(utc_now_microseconds() + Days * SECONDS_PER_DAY * MICROS_PER_SECOND);
    _session_token_hash = sha256_hex(Token.toUtf8());
    _secrets_pending = true;
    _save_state();
}

void AuthService::sign_out() {
    _state.SessionToken.reset();
    _state.SessionEmail.reset();
    _state.SessionExpiresAt.reset();
    // Forgetting the hash keeps an earlier copy of auth.state from bringing the session back.
    _session_token_hash.clear();
    _secrets_pending = true;
    _save_state();
}

QString AuthService::suggested_login_email() const {
    const QList<UserAccount> Accounts = _repo.list_all();
    if (Accounts.isEmpty()) {
        return QString();
    }
    const UserAccount* Latest = &Accounts.first();
    for (const UserAccount& Account : Accounts) {
        if (Account.LastLoginAt.value_or(QString()) > Latest->LastLoginAt.value_or(QString())) {
            Latest = &Account;
        }
    }
    return Latest->Email;
}

SignUpResult AuthService::sign_up(const QString& FullName, const QString& Email, const QString& Phone,
                                  const QString& Country, const QString& OrganizationName, const QString& Password) {
    const QString Address = UserRepository::normalize_email(Email);
    if (_repo.get_by_email(Address)) {
        return {false, MESSAGE_ACCOUNT_EXISTS, std::nullopt};
    }
    const bool IsFirst = !_repo.has_any_account();
    if (!_is_state_key_stored) {
        // The signed state and its key come first: accounts found without them later read
        // as a removed state and are locked.
        try {
            _save_state();
        } catch (const std::exception& Error) {
            log_exception(QStringLiteral("sign_up"), Error);
            return {false, MESSAGE_STATE_NOT_SAVED, std::nullopt};
        }
    }
    const QString RecoveryCode = generate_recovery_code();
    const QString CreatedAt = utcnow_text();
    const QString Organization = trim_unicode(OrganizationName);
    _repo.create(UserAccount(std::nullopt, trim_unicode(FullName), Address, trim_unicode(Phone), trim_unicode(Country),
                             Organization, hash_secret(Password), hash_secret(RecoveryCode),
                             IsFirst ? ROLE_OWNER : ROLE_STAFF, CreatedAt, std::nullopt));
    if (IsFirst) {
        try {
            start_profile_from_sign_up(_repo.db_path(), Organization, trim_unicode(Country));
        } catch (const std::exception& Error) {
            // The account exists; name and country can still be typed on the Profile screen.
            log_exception(QStringLiteral("sign_up"), Error);
        }
        try {
            set_region_from_sign_up(trim_unicode(Country));
        } catch (const std::exception& Error) {
            // The account exists; the region can still be chosen in Settings.
            log_exception(QStringLiteral("sign_up"), Error);
        }
    }
    try {
        _start_session(Address, true);
    } catch (const std::exception& Error) {
        // The account exists now and the code below is its only copy: never lose it.
        log_exception(QStringLiteral("sign_up"), Error);
    }
    return {true, MESSAGE_ACCOUNT_CREATED, RecoveryCode};
}

SignInResult AuthService::sign_in(const QString& Email, const QString& Password, bool KeepSignedIn) {
    const QString Address = UserRepository::normalize_email(Email);
    auto locked = [this, &Address](qint64 Seconds) {
        SignInResult Result{QStringLiteral("locked")};
        Result.Info.insert(QStringLiteral("seconds_remaining"), Seconds);
        if (_is_changed_state_lock(Address)) {
            Result.Info.insert(QStringLiteral("reason"), LOCK_REASON_STATE_CHANGED);
        }
        return Result;
    };
    if (const qint64 Seconds = lockout_seconds_remaining(_state, Address); Seconds > 0) {
        return locked(Seconds);
    }
    const std::optional<UserAccount> Account = _repo.get_by_email(Address);
    if (!Account) {
        return {QStringLiteral("not_found")};
    }
    if (!check_secret(Password, Account->PasswordHash)) {
        record_failed_attempt(_state, Address);
        _save_state();
        if (const qint64 Seconds = lockout_seconds_remaining(_state, Address); Seconds > 0) {
            return locked(Seconds);
        }
        return {QStringLiteral("wrong_password")};
    }
    clear_failed_attempts(_state, Address);
    _repo.record_login(Address);
    _start_session(Address, KeepSignedIn);
    return {QStringLiteral("ok")};
}

std::optional<JsonValue> AuthService::request_email_otp(const QString& Email, const QString& Phone,
                                                        const QString& OrganizationName, const QString& Country) const {
    return request_otp(Email, Phone, OrganizationName, Country, _machine_hash, QString::fromLatin1(APP_VERSION));
}

std::optional<JsonValue> AuthService::submit_email_otp(const QString& Email, const QString& Code) const {
    return verify_otp(Email, Code, _machine_hash);
}

std::optional<JsonValue> AuthService::request_password_reset_otp(const QString& Email) const {
    const std::optional<UserAccount> Account = _repo.get_by_email(Email);
    if (!Account) {
        JsonValue NotFound = JsonValue::object();
        NotFound.insert(QStringLiteral("status"), QStringLiteral("not_found"));
        return NotFound;
    }
    return request_email_otp(Email, Account->Phone, Account->OrganizationName, Account->Country);
}

OtpResetResult AuthService::submit_password_reset_otp(const QString& Email, const QString& Code,
                                                      const QString& NewPassword) const {
    const QString Address = UserRepository::normalize_email(Email);
    if (!_repo.get_by_email(Address)) {
        // No password to set: never report a reset that stored nothing.
        return {false, QStringLiteral("not_found"), 0};
    }
    const std::optional<JsonValue> Reply = submit_email_otp(Email, Code);
    if (!Reply) {
        return {false, QStringLiteral("offline"), 0};
    }
    const QString Status = Reply->value(QStringLiteral("status")).to_string();
    const JsonValue Attempts = Reply->value(QStringLiteral("attempts_left"));
    const int AttemptsLeft = static_cast<int>(Attempts.is_string() ? Attempts.to_string().toInt() : Attempts.to_int(0));
    if (Status != QLatin1String("verified")) {
        return {false, Status.isEmpty() ? QStringLiteral("unknown") : Status, AttemptsLeft};
    }
    if (!receipt_is_valid(Reply->value(QStringLiteral("receipt")), Address, _machine_hash)) {
        return {false, QStringLiteral("invalid_receipt"), 0};
    }
    _repo.update_password_hash(Address, hash_secret(NewPassword));
    return {true, QStringLiteral("ok"), 0};
}

bool AuthService::reset_password_with_recovery_code(const QString& Email, const QString& RecoveryCode,
                                                    const QString& NewPassword) {
    const QString Address = UserRepository::normalize_email(Email);
    const std::optional<UserAccount> Account = _repo.get_by_email(Address);
    if (!Account || !check_secret(normalize_recovery_code(RecoveryCode), Account->RecoveryHash)) {
        return false;
    }
    _repo.update_password_hash(Address, hash_secret(NewPassword));
    clear_failed_attempts(_state, Address);
    _save_state();
    return true;
}
