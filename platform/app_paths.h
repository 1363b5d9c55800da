#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "utils/app_error.h"

class QLockFile;

inline constexpr const char* DATA_DIR_NAME = "Tallowmere_Data";
// Names the data folder had under the former product name, tried in this order.
const QStringList& LEGACY_DATA_DIR_NAMES();

class DataDirError : public AppError {
public:
    using AppError::AppError;
};

// <home>/Tallowmere_Data. Creates and moves nothing, so it is safe to call at any time.
QString data_dir_path();
// <home>/<former name> for each former name, in order. Creates nothing.
QStringList legacy_data_dir_paths();
// Moves a folder left under the former name onto the current name, once per process and
// only when nothing exists under the current name yet. Returns the former folder that
// was moved (by this call or an earlier one), or nothing. A refused rename is swallowed.
std::optional<QString> migrate_legacy_data_dir();
// The data folder after the one-time move, created when missing. Throws DataDirError
// when the folder cannot be created.
QString data_dir();
// Creates the data folder (not its parents) with owner-only rights (0700) when it is
// missing, without the one-time move. True when the folder exists afterwards. Never throws.
bool create_private_data_dir() noexcept;
// Sets an existing data folder to owner-only rights (0700); start-up calls it once after
// the one-time move. False when there is no folder or the change was refused.
bool make_data_dir_private() noexcept;
// One program per data folder. The lock is an advisory lock (flock) on DATA_DIR_LOCK_NAME
// in the data folder, held on a descriptor that stays open for as long as its owner lives
// and that no child process inherits; the system drops it when the process ends, however
// it ends, so a killed program never blocks the next start. Taking it creates the lock
// file when missing and changes nothing else (not even the file's time stamps).
inline constexpr const char* DATA_DIR_LOCK_NAME = "tallowmere.lock";

class DataDirLock {
public:
    enum class State {
        Taken,          // this process holds the folder
        HeldElsewhere,  // another program holds it
        Unavailable,    // the lock could not be tried (no folder, no rights, no locking there)
    };
    // Tries once, without waiting, to lock the folder Folder (which must exist).
    explicit DataDirLock(const QString& Folder);
    ~DataDirLock();
    DataDirLock(const DataDirLock&) = delete;
    DataDirLock& operator=(const DataDirLock&) = delete;

    State state() const { return _state; }

private:
    State _state = State::Unavailable;
#ifdef Q_OS_WIN
    std::unique_ptr<QLockFile> _lock;
#else
    int _fd = -1;
#endif
};

// The one-program lock of the folder that holds the database at DbPath, when that is not
// the data folder (whose own lock start-up takes first): a database the settings place
// elsewhere, in another data folder say, is then never open in two programs. The lock is
// taken by the first call for a folder and kept for the process's life. Taken also when
// DbPath lies in the data folder (nothing more to take), Unavailable when the folder is
// missing or cannot be locked.
DataDirLock::State lock_database_folder(const QString& DbPath);

// data_dir() joined with Parts, created with every missing parent. Throws DataDirError.
QString data_subdir(const QStringList& Parts = {});
QString data_subdir(const QString& Part);

// The folder holding the program's read-only data (resources/, ui/): beside the installed
// program or, in a build tree, the source tree. Never the working folder.
QString program_dir();
QString resources_dir();

// Test seam: forget that the move was tried in this process.
void reset_legacy_migration_state_for_tests();
