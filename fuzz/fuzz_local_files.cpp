// Bytes as the files of the data folder that the program reads back at start: config.json,
// the signed sign-in state (auth.state), and the encrypted store with its key file
// (secure_data.enc, storage.key). The first byte chooses the file; the rest is its content.
// A file that cannot be used gives the defaults, none or its own error, as the program
// handles it; nothing may crash or hang. What the program writes back it must read as written.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>

#include "auth/auth_state.h"
#include "platform/app_paths.h"
#include "platform/config.h"
#include "services/local/secure_storage.h"
#include "utils/json_text.h"

namespace {

// A private home for the whole run, so the data folder is never the real one.
const QString& fuzz_home() {
    static QTemporaryDir Home;
    static const bool IsSet = [] { return qputenv("HOME", Home.path().toUtf8()); }();
    (void)IsSet;
    return Home.path();
}

void put_file(const QString& Name, const QByteArray& Bytes) {
    QDir().mkpath(data_dir_path());
    QFile File(QDir(data_dir_path()).filePath(Name));
    if (File.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        File.write(Bytes);
    }
}

void config_file(const QByteArray& Bytes) {
    try {
        const JsonValue Object = parse_json_utf8(Bytes);
        if (!Object.is_object()) {
            return;
        }
        const AppConfig Config = AppConfig::from_json(Object, data_dir_path());
        const AppConfig Again = AppConfig::from_json(parse_json_utf8(Config.to_json_text().toUtf8()), data_dir_path());
        if (!(Again == Config)) {
            std::abort();
        }
    } catch (const AppError&) {
        // Not JSON, or a member of the wrong type: the program moves the file aside.
    }
}

void state_file(const QByteArray& Bytes) {
    put_file(QStringLiteral("auth.state"), Bytes);
    // A key of the program's own size, and the empty key a first run has.
    const QByteArray Key(32, '\x5A');
    if (const std::optional<AuthState> State = load_verified_state(Key)) {
        save_state(*State, Key);
        if (load_verified_state(Key) != State) {
            std::abort();
        }
    }
    if (load_verified_state(QByteArray())) {
        std::abort();  // nothing verifies without a key
    }
}

void secure_files(const QByteArray& Bytes, bool IsKey) {
    QFile::remove(QDir(data_dir_path()).filePath(QStringLiteral("storage.key")));
    QFile::remove(QDir(data_dir_path()).filePath(QStringLiteral("secure_data.enc")));
    put_file(IsKey ? QStringLiteral("storage.key") : QStringLiteral("secure_data.enc"), Bytes);
    try {
        SecureStorage Store;
        const JsonValue Stored = Store.load_sensitive();
        Store.add_sensitive_field(QStringLiteral("fuzz"), QStringLiteral("value"));
        if (Store.get_sensitive_field(QStringLiteral("fuzz")) != QStringLiteral("value")) {
            std::abort();
        }
        (void)Stored;
    } catch (const AppError&) {
        // A key file that cannot be used or replaced.
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    fuzz_home();
    if (Size == 0) {
        return 0;
    }
    const QByteArray Bytes(reinterpret_cast<const char*>(Data) + 1, static_cast<qsizetype>(Size - 1));
    switch (Data[0] % 4) {
        case 0:
            config_file(Bytes);
            break;
        case 1:
            state_file(Bytes);
            break;
        case 2:
            secure_files(Bytes, true);
            break;
        default:
            secure_files(Bytes, false);
            break;
    }
    return 0;
}
