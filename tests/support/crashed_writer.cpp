#include "tests/support/crashed_writer.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QFileInfo>
#include <csignal>

void kill_writer_inside_transaction(const QString& DbPath, const QString& Sql, int Times) {
    const QByteArray Path = DbPath.toUtf8();
    const QByteArray Statement = Sql.toUtf8();
    const pid_t Child = ::fork();
    ASSERT_GE(Child, 0);
    if (Child == 0) {
        // Only the C library and SQLite from here on: the child shares nothing else.
        sqlite3* Db = nullptr;
        if (sqlite3_open_v2(Path.constData(), &Db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
            sqlite3_exec(Db, "PRAGMA cache_size = 2; BEGIN IMMEDIATE;", nullptr, nullptr, nullptr) != SQLITE_OK) {
            ::_exit(3);
        }
        for (int I = 0; I < Times; ++I) {
            if (sqlite3_exec(Db, Statement.constData(), nullptr, nullptr, nullptr) != SQLITE_OK) {
                ::_exit(4);
            }
        }
        ::kill(::getpid(), SIGKILL);
        ::_exit(5);
    }
    int Status = 0;
    ASSERT_EQ(::waitpid(Child, &Status, 0), Child);
    ASSERT_TRUE(WIFSIGNALED(Status) && WTERMSIG(Status) == SIGKILL) << "the writer ended with status " << Status;
    ASSERT_GT(QFileInfo(DbPath + QStringLiteral("-journal")).size(), 0) << "no rollback journal was left";
}
