#include "services/secure_storage.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/app_paths.h"
#include "core/fernet.h"
#include "utils/save_file.h"

namespace {

constexpr mode_t OWNER_ONLY = S_IRUSR | S_IWUSR;

} // namespace

SecureStorage::SecureStorage()
    : DataDir(::data_dir()),
      SecureFile(QDir(DataDir).filePath(QStringLiteral("secure_data.enc"))),
      KeyFile(QDir(DataDir).filePath(QStringLiteral("storage.key"))),
      _key(_get_or_create_key()) {}

QByteArray SecureStorage::_get_or_create_key() {
    const QByteArray NativePath = QFile::encodeName(KeyFile);
    if (!QFileInfo::exists(KeyFile)) {
        const QByteArray NewKey = fernet_generate_key();
        // Created owner-only from the first byte, never readable by others in between.
        const int Handle = ::open(NativePath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, OWNER_ONLY);
        if (Handle >= 0) {
            ::fchmod(Handle, OWNER_ONLY);
            const ssize_t Written = ::write(Handle, NewKey.constData(), static_cast<size_t>(NewKey.size()));
            const bool IsSynced = ::fsync(Handle) == 0;
            ::close(Handle);
            if (Written != NewKey.size() || !IsSynced) {
                ::unlink(NativePath.constData());
                throw SecureStorageError(QStringLiteral("Could not write the key file %1.").arg(KeyFile));
            }
            return NewKey;
        }
        if (errno != EEXIST) {
            throw SecureStorageError(QStringLiteral("Could not create the key file %1.").arg(KeyFile));
        }
        // Another store made it just now: use that one.
    }
    QFile File(KeyFile);
    if (!File.open(QIODevice::ReadOnly)) {
        throw SecureStorageError(QStringLiteral("Could not read the key file %1.").arg(KeyFile));
    }
    return File.readAll();
}

SecureStorage::FileState SecureStorage::read_file(JsonValue& Into) const {
    Into = JsonValue::object();
    if (!QFileInfo::exists(SecureFile)) {
        return FileState::Missing;
    }
    QFile File(SecureFile);
    if (!File.open(QIODevice::ReadOnly)) {
        return FileState::Unreadable;
    }
    try {
        JsonValue Parsed = parse_json_utf8(fernet_decrypt(_key, File.readAll()));
        if (!Parsed.is_object()) {
            return FileState::Unreadable;
        }
        Into = Parsed;
        return FileState::Readable;
    } catch (const std::exception&) {
        return FileState::Unreadable;
    }
}

JsonValue SecureStorage::load_sensitive() const {
    JsonValue Data;
    read_file(Data);
    return Data;
}

void SecureStorage::move_aside_unreadable() {
    const QString Stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString Target = SecureFile + QStringLiteral(".unreadable-") + Stamp;
    for (int Attempt = 2; QFileInfo::exists(Target); ++Attempt) {
        Target = SecureFile + QStringLiteral(".unreadable-%1-%2").arg(Stamp).arg(Attempt);
    }
    if (!QFile::rename(SecureFile, Target)) {
        throw SecureStorageError(
            QStringLiteral("Could not move the unreadable file %1 aside; nothing was saved.").arg(SecureFile));
    }
}

void SecureStorage::save_sensitive(const JsonValue& Data) {
    if (!fernet_key_is_valid(_key)) {
        throw SecureStorageError(
            QStringLiteral("The key file %1 does not hold a usable key; nothing was saved.").arg(KeyFile));
    }
    const QByteArray Token = fernet_encrypt(_key, write_json(Data, JsonStyle::Compact).toUtf8());

    JsonValue Existing;
    if (read_file(Existing) == FileState::Unreadable) {
        move_aside_unreadable();
    }

    QSaveFile File(SecureFile);
    if (!File.open(QIODevice::WriteOnly)) {
        throw SecureStorageError(QStringLiteral("Could not write %1.").arg(SecureFile));
    }
    ::fchmod(File.handle(), OWNER_ONLY);
    if (!write_and_commit(File, Token)) {
        throw SecureStorageError(QStringLiteral("Could not write %1.").arg(SecureFile));
    }
}

void SecureStorage::add_sensitive_field(const QString& Key, const QString& Value) {
    JsonValue Data = load_sensitive();
    Data.insert(Key, Value);
    save_sensitive(Data);
}

QString SecureStorage::get_sensitive_field(const QString& Key) const {
    return load_sensitive().value(Key).to_string();
}
