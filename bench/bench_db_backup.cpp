// Measures a verified daily copy (online backup, integrity check, row counts) of a 50 MB
// database against a plain online backup of the same file.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/db_backup.h"
#include "utils/sqlite_db.h"

namespace {

// Created on first use and deleted with everything in it at program exit; both benchmarks keep
// their files here.
QTemporaryDir& home() {
    static QTemporaryDir Dir;
    return Dir;
}

// The static initialiser fills the database on the first call only. Both benchmarks call this
// before their loops, so they copy the same file and the seeding is never timed.
const QString& source_db() {
    static const QString Path = [] {
        qputenv("HOME", home().path().toUtf8());
        const QString DbPath = home().filePath(QStringLiteral("proposals.db"));
        SqliteConnection Db(DbPath);
        Db.exec(
            QStringLiteral("CREATE TABLE proposals (Id INTEGER PRIMARY KEY, Title TEXT, ContentHtml TEXT);"
                           "CREATE TABLE proposal_versions (Id INTEGER PRIMARY KEY, ProposalId INTEGER, "
                           "Html BLOB); CREATE INDEX v_p ON proposal_versions(ProposalId);"));
        // One transaction spans all 12,000 inserts; without it SQLite would commit each statement
        // separately, which is far slower.
        SqliteTransaction Tx(Db);
        const QString Body = QString(2000, QLatin1Char('x'));
        const QByteArray Blob(6000, 'y');
        // Each pass stores 2,000 bytes of text and a 6,000-byte blob, so 6,000 passes give 48 MB
        // before SQLite's own overhead.
        for (int I = 0; I < 6000; ++I) {
            Db.execute(QStringLiteral("INSERT INTO proposals (Title, ContentHtml) VALUES (?, ?)"),
                       {QStringLiteral("Proposal %1").arg(I), Body});
            Db.execute(QStringLiteral("INSERT INTO proposal_versions (ProposalId, Html) VALUES (?, ?)"), {I, Blob});
        }
        Tx.commit();
        return DbPath;
    }();
    return Path;
}

void BM_VerifiedBackup(benchmark::State& State) {
    const QString Source = source_db();
    State.counters["MB"] = static_cast<double>(QFile(Source).size()) / 1e6;
    for (auto _ : State) {
        const auto Copy = create_backup(Source);
        if (!Copy) {
            State.SkipWithError("backup failed verification");
            break;
        }
        // Deleting the copy is kept out of the measured time, and copies do not pile up on disk.
        State.PauseTiming();
        QFile::remove(*Copy);
        State.ResumeTiming();
    }
}

// What `sqlite3 proposals.db ".backup copy.db"` does: one online backup, nothing else.
void BM_PlainOnlineBackup(benchmark::State& State) {
    const QString Source = source_db();
    const QString Target = home().filePath(QStringLiteral("plain.db"));
    for (auto _ : State) {
        {
            // The inner scope closes both connections before the target is removed, so opening and
            // closing them count towards the time.
            SqliteConnection From(Source, SqliteConnection::OpenMode::ReadOnly);
            SqliteConnection To(Target);
            sqlite3_backup* Backup = sqlite3_backup_init(To.handle(), "main", From.handle(), "main");
            // A page count of -1 copies all remaining pages in a single step.
            sqlite3_backup_step(Backup, -1);
            sqlite3_backup_finish(Backup);
        }
        State.PauseTiming();
        QFile::remove(Target);
        State.ResumeTiming();
    }
}

}  // namespace

BENCHMARK(BM_PlainOnlineBackup)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_VerifiedBackup)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_MAIN();
