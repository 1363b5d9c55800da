#include <QRegularExpression>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/app_paths.h"
#include "core/crash_logger.h"
#include "tests/support/temp_home.h"

class CrashLog : public TempHomeTest {};

TEST_F(CrashLog, EntriesAreAppendedWithStampContextAndTypeThenAnEmptyLine) {
    log_exception(QStringLiteral("startup"), DataDirError(QStringLiteral("no room")));
    log_exception(QStringLiteral("config"), std::runtime_error(""));
    const QString Log = QString::fromUtf8(read_test_file(crash_log_file()));
    const QRegularExpression Entry(QStringLiteral(
        R"(^\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\] startup\nDataDirError: no room\n\n)"
        R"(\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\] config\nstd::runtime_error\n\n$)"));
    EXPECT_TRUE(Entry.match(Log).hasMatch()) << Log.toStdString();
}

TEST_F(CrashLog, FileSystemFailureIsSwallowed) {
    write_test_file(home() + QStringLiteral("/Tallowmere_Data/logs"), "a file where the folder should be");
    EXPECT_NO_THROW(log_exception(QStringLiteral("x"), std::runtime_error("y")));
}
