#include "platform/app_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <map>
#include <mutex>

#ifdef Q_OS_WIN
#include <QLockFile>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <cerrno>
#endif

namespace {

// 0700: proposals and password hashes stay out of other accounts' reach.
constexpr QFile::Permissions PRIVATE_DIR_PERMISSIONS = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

std::mutex MIGRATION_MUTEX;
bool MIGRATION_CHECKED = false;
std::optional<QString> MIGRATED_FROM;

QString home_dir() {
    const QString Home = QDir::homePath();
    if (Home.isEmpty()) {
        throw DataDirError(QStringLiteral("The home folder could not be determined."));
    }
    return Home;
}

void make_folder(const QString& Path) {
    const QFileInfo Info(Path);
    if (Info.isDir()) {
        return;
    }
    // mkpath accepts a folder that another thread created in the meantime.
    if (!QDir().mkpath(Path) || !QFileInfo(Path).isDir()) {
        throw DataDirError(QStringLiteral("The folder %1 could not be created. Check that nothing else "
                                          "has that name and that you may write there.")
                               .arg(QDir::toNativeSeparators(Path)));
    }
}

}  // namespace

const QStringList& LEGACY_DATA_DIR_NAMES() {
    static const QStringList Names{QStringLiteral("Cinderbrook_Data")};
    return Names;
}

QString data_dir_path() {
    return QDir(home_dir()).filePath(QString::fromLatin1(DATA_DIR_NAME));
}

QStringList legacy_data_dir_paths() {
    const QDir Home(home_dir());
    QStringList Paths;
    for (const QString& Name : LEGACY_DATA_DIR_NAMES()) {
        Paths << Home.filePath(Name);
    }
    return Paths;
}

std::optional<QString> migrate_legacy_data_dir() {
    const std::lock_guard<std::mutex> Lock(MIGRATION_MUTEX);
    if (MIGRATION_CHECKED) {
        return MIGRATED_FROM;
    }
    // Set first: the move is tried at most once per process, whatever its outcome.
    MIGRATION_CHECKED = true;

    const QString Current = data_dir_path();
    // exists() follows links, so a dangling link does not count as present.
    if (QFileInfo::exists(Current)) {
        return std::nullopt;
    }
    for (const QString& Legacy : legacy_data_dir_paths()) {
        if (!QFileInfo(Legacy).isDir()) {
            continue;
        }
        // One rename: the folder moves whole, nothing is copied. A refusal leaves it in place.
        if (!QDir().rename(Legacy, Current)) {
            return std::nullopt;
        }
        MIGRATED_FROM = Legacy;
        return MIGRATED_FROM;
    }
    return std::nullopt;
}

QString data_dir() {
    migrate_legacy_data_dir();
    const QString Path = data_dir_path();
    if (!create_private_data_dir()) {
        make_folder(Path);
    }
    return Path;
}

bool create_private_data_dir() noexcept {
    try {
        const QString Path = data_dir_path();
        if (QFileInfo(Path).isDir()) {
            return true;
        }
        // Made with owner-only rights from the start, never readable by others in between.
        return QDir().mkdir(Path, PRIVATE_DIR_PERMISSIONS) || QFileInfo(Path).isDir();
    } catch (...) {
        return false;
    }
}

bool make_data_dir_private() noexcept {
    try {
        const QString Path = data_dir_path();
        if (!QFileInfo(Path).isDir()) {
            return false;
        }
        return QFile::setPermissions(Path, PRIVATE_DIR_PERMISSIONS);
    } catch (...) {
        return false;
    }
}

#ifdef Q_OS_WIN

// Windows has no flock: a lock file that names its owner, taken over once that owner no
// longer runs.
DataDirLock::DataDirLock(const QString& Folder)
    : _lock(std::make_unique<QLockFile>(QDir(Folder).filePath(QString::fromLatin1(DATA_DIR_LOCK_NAME)))) {
    _lock->setStaleLockTime(0);
    if (_lock->tryLock(0)) {
        _state = State::Taken;
        return;
    }
    _state = _lock->error() == QLockFile::LockFailedError ? State::HeldElsewhere : State::Unavailable;
    _lock.reset();
}

DataDirLock::~DataDirLock() = default;

#else

DataDirLock::DataDirLock(const QString& Folder) {
    const QByteArray Path = QFile::encodeName(QDir(Folder).filePath(QString::fromLatin1(DATA_DIR_LOCK_NAME)));
    // Close-on-exec: a model server or converter started later must not keep the folder
    // locked after this program has gone.
    int Fd = -1;
    do {
        Fd = ::open(Path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    } while (Fd < 0 && errno == EINTR);
    if (Fd < 0) {
        return;
    }
    int Result = -1;
    do {
        Result = ::flock(Fd, LOCK_EX | LOCK_NB);
    } while (Result != 0 && errno == EINTR);
    if (Result == 0) {
        _fd = Fd;
        _state = State::Taken;
        return;
    }
    _state = errno == EWOULDBLOCK ? State::HeldElsewhere : State::Unavailable;
    ::close(Fd);
}

DataDirLock::~DataDirLock() {
    if (_fd >= 0) {
        ::close(_fd);
    }
}

#endif

DataDirLock::State lock_database_folder(const QString& DbPath) {
    const QString Folder = QFileInfo(DbPath).absoluteDir().canonicalPath();
    if (Folder.isEmpty()) {
        return DataDirLock::State::Unavailable;
    }
    if (Folder == QFileInfo(data_dir_path()).canonicalFilePath()) {
        return DataDirLock::State::Taken;
    }
    // Held for the life of the process, one per folder; start-up is the only caller.
    static std::map<QString, std::unique_ptr<DataDirLock>> HELD;
    std::unique_ptr<DataDirLock>& Lock = HELD[Folder];
    if (!Lock || Lock->state() != DataDirLock::State::Taken) {
        Lock = std::make_unique<DataDirLock>(Folder);
    }
    return Lock->state();
}

QString data_subdir(const QStringList& Parts) {
    QString Path = data_dir();
    for (const QString& Part : Parts) {
        Path = QDir(Path).filePath(Part);
    }
    make_folder(Path);
    return Path;
}

QString data_subdir(const QString& Part) {
    return data_subdir(QStringList{Part});
}

QString program_dir() {
    static const QString Dir = [] {
        const QString ExeDir = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
        if (!ExeDir.isEmpty()) {
            const QDir Bin = QFileInfo(ExeDir).absoluteDir();
            const QString Installed = QDir::cleanPath(Bin.filePath(QStringLiteral("../share/tallowmere")));
            if (QFileInfo(Installed + QStringLiteral("/resources")).isDir()) {
                return Installed;
            }
            if (QFileInfo(Bin.filePath(QStringLiteral("resources"))).isDir()) {
                return Bin.absolutePath();
            }
        }
        // A build tree reads the source tree's files; an installed copy its own share folder.
        const QString Source = QStringLiteral(TALLOWMERE_SOURCE_DIR);
        if (QFileInfo(Source + QStringLiteral("/resources")).isDir()) {
            return Source;
        }
        return QStringLiteral(TALLOWMERE_INSTALL_DATA_DIR);
    }();
    return Dir;
}

QString resources_dir() {
    return QDir(program_dir()).filePath(QStringLiteral("resources"));
}

void reset_legacy_migration_state_for_tests() {
    const std::lock_guard<std::mutex> Lock(MIGRATION_MUTEX);
    MIGRATION_CHECKED = false;
    MIGRATED_FROM.reset();
}
