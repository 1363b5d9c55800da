#pragma once

// Shared by the database store tests: each store runs against a database brought to the
// newest revision by the schema chain and against a file that does not exist yet.

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <string>

#include "platform/crash_logger.h"
#include "storage/migrations/migration_runner.h"
#include "tests/storage/migrations/head_schema.h"
#include "tests/support/temp_home.h"
#include "utils/sqlite_db.h"

enum class StartingDatabase { ChainAtHead, NoFileYet };

inline const char* starting_database_text(StartingDatabase Kind) {
    return Kind == StartingDatabase::ChainAtHead ? "ChainAtHead" : "NoFileYet";
}
inline std::string starting_database_name(const ::testing::TestParamInfo<StartingDatabase>& Info) {
    return starting_database_text(Info.param);
}
inline void PrintTo(StartingDatabase Kind, std::ostream* Out) {
    *Out << starting_database_text(Kind);
}

class StoreTest : public TempHomeTest, public ::testing::WithParamInterface<StartingDatabase> {
protected:
    void SetUp() override {
        TempHomeTest::SetUp();
        // A folder that does not exist yet, so constructing a store must create it.
        _db_path = home() + QStringLiteral("/stores/nested/proposals.db");
        if (GetParam() == StartingDatabase::ChainAtHead) {
            QDir().mkpath(QFileInfo(_db_path).absolutePath());
            upgrade_database(_db_path);
        }
    }

    bool starts_at_head() const { return GetParam() == StartingDatabase::ChainAtHead; }

    // Runs one statement on its own connection, as another program might.
    int run_sql(const QString& Sql, const QVariantList& Params = {}) const {
        SqliteConnection Connection(_db_path);
        return Connection.execute(Sql, Params);
    }

    QVariant sql_value(const QString& Sql, const QVariantList& Params = {}) const {
        SqliteConnection Connection(_db_path);
        return Connection.scalar(Sql, Params);
    }

    // The table has exactly the columns a database at the newest revision has.
    void expect_head_columns(const char* Table) const {
        SqliteConnection Connection(_db_path, SqliteConnection::OpenMode::ReadOnly);
        for (const ExpectedTable& Expected : head_tables()) {
            if (QString::fromLatin1(Expected.Name) == QLatin1String(Table)) {
                EXPECT_EQ(actual_columns(Connection, QString::fromLatin1(Table)), expected_columns(Expected)) << Table;
                return;
            }
        }
        ADD_FAILURE() << "no head table " << Table;
    }

    QString crash_log() const {
        QFile File(crash_log_file());
        return File.open(QIODevice::ReadOnly) ? QString::fromUtf8(File.readAll()) : QString();
    }

    QString _db_path;
};

#define INSTANTIATE_STORE_TESTS(Suite)                                                                      \
    INSTANTIATE_TEST_SUITE_P(Databases, Suite,                                                              \
                             ::testing::Values(StartingDatabase::ChainAtHead, StartingDatabase::NoFileYet), \
                             starting_database_name)

// Local time to whole seconds, as the stores stamp rows.
inline const QRegularExpression LOCAL_STAMP(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d$"));
