#pragma once

#include <QDateTime>
#include <QMap>
#include <QString>
#include <functional>
#include <optional>

// Number of dated folders kept under backups/, counted in name order.
inline constexpr int BACKUP_RETENTION_DAYS = 14;

// The backups folder in the data folder, created when missing.
QString backups_dir();
// Whether today's folder already holds a copy of this database (any name stem*suffix).
bool has_backed_up_today(const QString& DbPath);
// Clears partial copies left by an earlier crash, then create_backup() unless today
// already has a copy; nothing otherwise.
std::optional<QString> backup_if_needed_today(const QString& DbPath);
// Copies the database with SQLite's online backup into today's folder, proves the copy
// (integrity check and equal row counts per table) and prunes old folders (real folders
// only: a link under backups/ is left alone). The copy is written under a name the day's
// check does not count (partial_backup_path) and takes its own name only once it is
// proved, so a copy cut short by a crash never counts as the day's backup. The database is opened as an ordinary
// connection, so a write interrupted by a crash is rolled back before the copy. Returns the
// copy's path, or nothing when the database does not exist or the copy failed
// verification (the failed copy is removed). Other failures throw (SqliteError,
// BackupError). Runs on the caller's thread.
std::optional<QString> create_backup(const QString& DbPath);

// Where a copy is written before it is proved: FinalPath with a prefix that no name of a
// finished copy has.
QString partial_backup_path(const QString& FinalPath);
// Removes what a copy cut short left in any dated folder: partial copies and their
// journals. Finished copies are never touched. Called before the day's check.
void remove_partial_backups();

// The steps of a copy, for a test that stops the writer between them.
enum class BackupStep { Copied, Verified };
// Called after each step with the partial copy's path; an empty function (the default)
// does nothing.
void set_backup_step_hook(std::function<void(BackupStep, const QString& PartialPath)> Hook);

// Row count of every table, without SQLite's own tables. Throws SqliteError.
QMap<QString, qint64> table_row_counts(const QString& DbPath);
