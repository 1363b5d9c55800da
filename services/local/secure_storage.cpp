#include "services/local/secure_storage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>

#include "platform/app_paths.h"
#include "platform/crash_logger.h"
#include "platform/fernet.h"
#include "utils/clock.h"
#include "utils/save_file.h"

namespace {

constexpr mode_t OWNER_ONLY = S_IRUSR | S_IWUSR;
// A new key is written under this prefix beside storage.key before it takes its name.
const QString NEW_KEY_PREFIX = QStringLiteral("storage.key.new-");

std::function<void(const QString&)>& key_step_hook() {
    static std::function<void(const QString&)> Hook;
    return Hook;
}

void reach_key_step(const QString& Step) {
    if (key_step_hook()) {
        key_step_hook()(Step);
    }
}

QString time_stamp() {
    return local_now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
}

// Moves Path aside under "<Path><Suffix><time stamp>", never over another file.
bool move_aside(const QString& Path, const QString& Suffix) {
    const QString Stamp = time_stamp();
    QString Target = Path + Suffix + Stamp;
    for (int Attempt = 2; QFileInfo::exists(Target); ++Attempt) {
        Target = Path + Suffix + QStringLiteral("%1-%2").arg(Stamp).arg(Attempt);
    }
    return QFile::rename(Path, Target);
}

// Makes the name that a rename or link just created survive a power cut.
void sync_folder(const QString& Folder) {
    const int Handle = ::open(QFile::encodeName(Folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (Handle >= 0) {
        ::fsync(Handle);
        ::close(Handle);
    }
}

// Gives the complete file at From the name To unless To exists; false with errno
// EEXIST when it does. A hard link where the file system has them, else a rename that
// refuses to replace.
bool name_without_replacing(const QByteArray& From, const QByteArray& To) {
    if (::link(From.constData(), To.constData()) == 0) {
        return true;
    }
    if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS && errno != EMLINK) {
        return false;
    }
    if (::renameat2(AT_FDCWD, From.constData(), AT_FDCWD, To.constData(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return false;
    }
    // Neither is supported here: only a plain rename is left, checked just before.
    if (::access(To.constData(), F_OK) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::rename(From.constData(), To.constData()) == 0;
}

// Removes new-key files that a run stopped before they were named or cleared away: all
// of them before a new key is made, else only second names of Key itself. Only one
// program uses a data folder at a time, so no other is writing one just now.
void remove_leftover_new_keys(const QString& Folder, const std::optional<QByteArray>& Key = std::nullopt) {
    const QDir Dir(Folder);
    for (const QString& Name : Dir.entryList({NEW_KEY_PREFIX + QLatin1Char('*')}, QDir::Files | QDir::Hidden)) {
        QFile File(Dir.filePath(Name));
        if (!Key || (File.open(QIODevice::ReadOnly) && File.read(Key->size() + 1) == *Key)) {
            File.close();
            File.remove();
        }
    }
}

}  // namespace

SecureStorage::SecureStorage()
    : _data_dir(::data_dir()),
      _secure_file(QDir(_data_dir).filePath(QStringLiteral("secure_data.enc"))),
      _key_file(QDir(_data_dir).filePath(QStringLiteral("storage.key"))),
      _key(_get_or_create_key()) {}

void SecureStorage::set_key_step_hook_for_tests(std::function<void(const QString& Step)> Hook) {
    key_step_hook() = std::move(Hook);
}

QByteArray SecureStorage::_get_or_create_key() {
    if (!QFileInfo::exists(_key_file)) {
        create_key_file();
    } else if (const QByteArray Stored = read_key_file(); !fernet_key_is_valid(Stored)) {
        // A key cut short while it was first written (by a version that wrote it in
        // place) could never encrypt anything. With no data file nothing depends on it,
        // so it is kept aside and a new key made. With a data file it stays as it is.
        if (QFileInfo::exists(_secure_file)) {
            return Stored;
        }
        if (!move_aside(_key_file, QStringLiteral(".unusable-"))) {
            throw SecureStorageError(QStringLiteral("Could not move the unusable key file %1 aside.").arg(_key_file));
        }
        log_exception(QStringLiteral("secure_storage"),
                      QStringLiteral("The key file held no usable key and no data used it; a new key was made."));
        create_key_file();
    } else {
        remove_leftover_new_keys(_data_dir, Stored);
        return Stored;
    }
    // Whoever named a key first, this run or another, that key is the one on disk.
    return read_key_file();
}

QByteArray SecureStorage::read_key_file() const {
    QFile File(_key_file);
    if (!File.open(QIODevice::ReadOnly)) {
        throw SecureStorageError(QStringLiteral("Could not read the key file %1.").arg(_key_file));
    }
    return File.readAll();
}

void SecureStorage::create_key_file() const {
    remove_leftover_new_keys(_data_dir);
    const QByteArray NewKey = fernet_generate_key();
    QByteArray Template = QFile::encodeName(QDir(_data_dir).filePath(NEW_KEY_PREFIX + QStringLiteral("XXXXXX")));
    // Owner-only from the first byte (mkstemp creates 0600), never readable by others.
    const int Handle = ::mkostemp(Template.data(), O_CLOEXEC);
    if (Handle < 0) {
        throw SecureStorageError(QStringLiteral("Could not create the key file %1.").arg(_key_file));
    }
    ::fchmod(Handle, OWNER_ONLY);
    const ssize_t Written = ::write(Handle, NewKey.constData(), static_cast<size_t>(NewKey.size()));
    const bool IsSynced = ::fsync(Handle) == 0;
    ::close(Handle);
    if (Written != NewKey.size() || !IsSynced) {
        ::unlink(Template.constData());
        throw SecureStorageError(QStringLiteral("Could not write the key file %1.").arg(_key_file));
    }
    reach_key_step(QStringLiteral("written"));
    // The key file appears complete or not at all, and an existing key is never replaced.
    const bool IsNamed = name_without_replacing(Template, QFile::encodeName(_key_file));
    const int NameError = errno;
    if (IsNamed) {
        sync_folder(_data_dir);
        reach_key_step(QStringLiteral("named"));
    }
    ::unlink(Template.constData());
    if (!IsNamed && NameError != EEXIST) {
        throw SecureStorageError(QStringLiteral("Could not create the key file %1.").arg(_key_file));
    }
}

SecureStorage::FileState SecureStorage::read_file(JsonValue& Into) const {
    Into = JsonValue::object();
    if (!QFileInfo::exists(_secure_file)) {
        return FileState::Missing;
    }
    QFile File(_secure_file);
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
    if (!move_aside(_secure_file, QStringLiteral(".unreadable-"))) {
        throw SecureStorageError(
            QStringLiteral("Could not move the unreadable file %1 aside; nothing was saved.").arg(_secure_file));
    }
}

void SecureStorage::save_sensitive(const JsonValue& Data) {
    if (!fernet_key_is_valid(_key)) {
        throw SecureStorageError(
            QStringLiteral("The key file %1 does not hold a usable key; nothing was saved.").arg(_key_file));
    }
    const QByteArray Token = fernet_encrypt(_key, write_json(Data, JsonStyle::Compact).toUtf8());

    JsonValue Existing;
    if (read_file(Existing) == FileState::Unreadable) {
        move_aside_unreadable();
    }

    QSaveFile File(_secure_file);
    if (!File.open(QIODevice::WriteOnly)) {
        throw SecureStorageError(QStringLiteral("Could not write %1.").arg(_secure_file));
    }
    ::fchmod(File.handle(), OWNER_ONLY);
    if (!write_and_commit(File, Token)) {
        throw SecureStorageError(QStringLiteral("Could not write %1.").arg(_secure_file));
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
