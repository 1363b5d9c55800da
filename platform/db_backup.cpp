#include "platform/db_backup.h"

#include <sqlite3.h>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "platform/app_paths.h"
#include "utils/app_error.h"
#include "utils/clock.h"
#include "utils/sqlite_db.h"

namespace {

class BackupError : public AppError {
public:
    using AppError::AppError;
};

// A copy is written under this prefix until it is proved. No finished copy's name starts
// with it (they start with the database's own stem), so the day's check never counts it.
const QString PARTIAL_PREFIX = QStringLiteral(".partial-");

std::function<void(BackupStep, const QString&)>& step_hook() {
    static std::function<void(BackupStep, const QString&)> Hook;
    return Hook;
}

void after_step(BackupStep Step, const QString& PartialPath) {
    if (step_hook()) {
        step_hook()(Step, PartialPath);
    }
}

// The partial copy and whatever SQLite kept beside it while writing it.
void remove_partial(const QString& PartialPath) {
    for (const QString& Suffix :
         {QString(), QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        QFile::remove(PartialPath + Suffix);
    }
}

QString today_name() {
    return local_today().toString(Qt::ISODate);
}

QString today_folder() {
    return QDir(backups_dir()).filePath(today_name());
}

// "proposals.db" -> ("proposals", ".db"); the suffix is the last extension with its dot.
std::pair<QString, QString> stem_and_suffix(const QString& DbPath) {
    const QString Name = QFileInfo(DbPath).fileName();
    const qsizetype Dot = Name.lastIndexOf(u'.');
    if (Dot <= 0) {
        return {Name, QString()};
    }
    return {Name.left(Dot), Name.mid(Dot)};
}

void online_backup(const QString& SourcePath, const QString& DestinationPath) {
    // An ordinary connection, never created here: after a crash inside a write only a
    // connection that may write can roll the left-over journal back. The copy only reads.
    SqliteConnection Source(SourcePath, SqliteConnection::OpenMode::ReadWrite);
    SqliteConnection Destination(DestinationPath);
    sqlite3_backup* Backup = sqlite3_backup_init(Destination.handle(), "main", Source.handle(), "main");
    if (Backup == nullptr) {
        Destination.raise(QStringLiteral("Could not start the database copy"), sqlite3_errcode(Destination.handle()));
    }
    // One step over every page: the copy is one consistent snapshot.
    const int StepRc = sqlite3_backup_step(Backup, -1);
    const int FinishRc = sqlite3_backup_finish(Backup);
    if (StepRc != SQLITE_DONE) {
        throw SqliteError(QStringLiteral("The database copy failed: %1").arg(QString::fromUtf8(sqlite3_errstr(StepRc))),
                          StepRc);
    }
    if (FinishRc != SQLITE_OK) {
        Destination.raise(QStringLiteral("The database copy failed"), FinishRc);
    }
}

bool verify_backup(const QString& SourcePath, const QString& BackupPath) {
    try {
        {
            SqliteConnection Copy(BackupPath, SqliteConnection::OpenMode::ReadOnly);
            const QVariant Result = Copy.scalar(QStringLiteral("PRAGMA integrity_check"));
            if (Result.toString() != QLatin1String("ok")) {
                return false;
            }
        }
        const QMap<QString, qint64> CopyCounts = table_row_counts(BackupPath);
        return CopyCounts == table_row_counts(SourcePath);
    } catch (const SqliteError&) {
        return false;
    }
}

void prune_old_backups() {
    const QDir Root(backups_dir());
    if (!Root.exists()) {
        return;
    }
    // Links are neither counted nor removed: removing one recursively would empty the
    // folder it points to, which may lie anywhere.
    QStringList Folders =
        Root.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks, QDir::NoSort);
    std::sort(Folders.begin(), Folders.end(), [](const QString& A, const QString& B) { return A > B; });
    const QString TodayName = today_name();
    for (qsizetype I = BACKUP_RETENTION_DAYS; I < Folders.size(); ++I) {
        if (Folders.at(I) == TodayName) {
            continue;
        }
        // Errors while removing are ignored: an old folder may stay whole or in part.
        QDir(Root.filePath(Folders.at(I))).removeRecursively();
    }
}

// A name in Folder that does not exist yet: the database's own name for the day's first
// copy, else stem_HHMMSS.suffix, with a counter when two copies fall in the same second.
QString free_destination(const QString& Folder, const QString& DbPath) {
    const QDir Dir(Folder);
    const QString OwnName = QFileInfo(DbPath).fileName();
    if (!QFileInfo::exists(Dir.filePath(OwnName))) {
        return Dir.filePath(OwnName);
    }
    const auto [Stem, Suffix] = stem_and_suffix(DbPath);
    const QString Base = Stem + QLatin1Char('_') + local_now().time().toString(QStringLiteral("HHmmss"));
    QString Candidate = Dir.filePath(Base + Suffix);
    for (int Counter = 2; QFileInfo::exists(Candidate); ++Counter) {
        Candidate = Dir.filePath(QStringLiteral("%1_%2%3").arg(Base).arg(Counter).arg(Suffix));
    }
    return Candidate;
}

}  // namespace

void set_backup_step_hook(std::function<void(BackupStep, const QString&)> Hook) {
    step_hook() = std::move(Hook);
}

QString partial_backup_path(const QString& FinalPath) {
    const QFileInfo Final(FinalPath);
    return Final.dir().filePath(PARTIAL_PREFIX + Final.fileName());
}

void remove_partial_backups() {
    const QDir Root(backups_dir());
    const QStringList Folders =
        Root.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks, QDir::NoSort);
    for (const QString& Folder : Folders) {
        const QDir Day(Root.filePath(Folder));
        const QStringList Leftovers =
            Day.entryList({PARTIAL_PREFIX + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
        for (const QString& Name : Leftovers) {
            // An error leaves the file; it is tried again at the next start and never counts.
            QFile::remove(Day.filePath(Name));
        }
    }
}

QString backups_dir() {
    return data_subdir(QStringLiteral("backups"));
}

bool has_backed_up_today(const QString& DbPath) {
    const QDir Today(today_folder());
    if (!Today.exists()) {
        return false;
    }
    const auto [Stem, Suffix] = stem_and_suffix(DbPath);
    const QRegularExpression Pattern(
        QRegularExpression::anchoredPattern(QRegularExpression::escape(Stem) + QStringLiteral(".*") +
                                            QRegularExpression::escape(Suffix)),
        QRegularExpression::DotMatchesEverythingOption);
    const QStringList Entries = Today.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QString& Entry : Entries) {
        if (Pattern.match(Entry).hasMatch()) {
            return true;
        }
    }
    return false;
}

std::optional<QString> backup_if_needed_today(const QString& DbPath) {
    remove_partial_backups();
    if (has_backed_up_today(DbPath)) {
        return std::nullopt;
    }
    return create_backup(DbPath);
}

std::optional<QString> create_backup(const QString& DbPath) {
    if (!QFileInfo(DbPath).isFile()) {
        return std::nullopt;
    }
    const QString Folder = today_folder();
    if (!QDir().mkpath(Folder)) {
        throw BackupError(QStringLiteral("The backup folder %1 could not be created.").arg(Folder));
    }
    const QString Destination = free_destination(Folder, DbPath);
    // Written and proved under a name the day's check does not count; only a proved copy
    // takes its own name. A crash in between leaves a partial copy that the next start
    // removes, never an empty or half-written database that passes for the day's backup.
    const QString Partial = partial_backup_path(Destination);
    remove_partial(Partial);
    try {
        online_backup(DbPath, Partial);
    } catch (...) {
        remove_partial(Partial);
        throw;
    }
    after_step(BackupStep::Copied, Partial);
    if (!verify_backup(DbPath, Partial)) {
        remove_partial(Partial);
        return std::nullopt;
    }
    after_step(BackupStep::Verified, Partial);
    // One rename, which never replaces an existing copy.
    if (!QFile::rename(Partial, Destination)) {
        remove_partial(Partial);
        throw BackupError(QStringLiteral("The verified backup could not be named %1.").arg(Destination));
    }
    prune_old_backups();
    return Destination;
}

QMap<QString, qint64> table_row_counts(const QString& DbPath) {
    SqliteConnection Connection(DbPath, SqliteConnection::OpenMode::ReadOnly);
    QStringList Names;
    {
        SqliteStatement Tables = Connection.prepare(
            QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%'"));
        while (Tables.step()) {
            Names << Tables.value(0).toString();
        }
    }
    QMap<QString, qint64> Counts;
    for (const QString& Name : Names) {
        Counts.insert(
            Name, Connection.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + sql_quote_identifier(Name)).toLongLong());
    }
    return Counts;
}
