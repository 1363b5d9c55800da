/*
 * Checks the text that errors and crashes leave in the log files of a temporary home. Errors are
 * passed to the logger, thrown or not, and the log is read back to compare headings, frames,
 * causes and messages. Further tests cover a log folder that cannot be made, the folder's
 * permissions and the hook for unhandled errors. The fatal fault is raised in a child process,
 * whose dump the parent then reads.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <csignal>

#include "platform/app_paths.h"
#include "platform/crash_logger.h"
#include "tests/support/temp_home.h"

class CrashLog : public TempHomeTest {};

// Outside the anonymous namespace, so their names are exported like the program's own.
[[noreturn]] __attribute__((noinline)) void fail_deep_inside() {
    // The function must keep a frame of its own, hence noinline: a test below searches the log for
    // its name.
    throw DataDirError(QStringLiteral("no room"));
}

namespace {

// Matches a stamp such as "[2024-01-02 03:04:05] " with its trailing space. It has no anchor, so
// it can be used in the middle of a longer pattern.
const QString STAMP = QStringLiteral(R"(\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\] )");

QString log_text() {
    return QString::fromUtf8(read_test_file(crash_log_file()));
}

}  // namespace

// Neither error was thrown, so no frames are expected. An empty message also drops the colon,
// leaving just "std::runtime_error".
TEST_F(CrashLog, AnErrorNeverRaisedGivesItsLastLineAloneAndEntriesAreSeparatedByOneEmptyLine) {
    log_exception(QStringLiteral("config"), std::runtime_error(""));
    log_exception(QStringLiteral("Übersicht"), std::runtime_error("Förderantrag – “kaputt”"));
    // Without the multiline option, ^ and $ refer to the whole log, so an extra entry or a missing
    // empty line fails the match.
    const QRegularExpression Entries(QStringLiteral("^") + STAMP + QStringLiteral("config\nstd::runtime_error\n\n") +
                                     STAMP +
                                     QStringLiteral("Übersicht\nstd::runtime_error: Förderantrag – “kaputt”\n\n$"));
    EXPECT_TRUE(Entries.match(log_text()).hasMatch()) << log_text().toStdString();
}

TEST_F(CrashLog, OwnErrorsCarryTheirFramesOutermostFirstThenTypeAndMessage) {
    try {
        fail_deep_inside();
    } catch (const std::exception& Error) {
        log_exception(QStringLiteral("startup"), Error);
    }
    const QStringList Lines = log_text().split(QLatin1Char('\n'));
    ASSERT_GE(Lines.size(), 6);
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^") + STAMP + QStringLiteral("startup$")).match(Lines[0]).hasMatch());
    EXPECT_EQ(Lines[1], QStringLiteral("Traceback (most recent call last):"));
    // The last frames before the type line: the test that called, then where it was raised.
    const qsizetype TypeLine = Lines.indexOf(QStringLiteral("DataDirError: no room"));
    ASSERT_GT(TypeLine, 3);
    // A list search by regular expression has to match the entire line, hence the ".*" at both
    // ends.
    const qsizetype Caller =
        Lines.indexOf(QRegularExpression(QStringLiteral(".*OwnErrorsCarryTheirFrames.*TestBody.*")));
    const qsizetype Raiser = Lines.indexOf(QRegularExpression(QStringLiteral(".*fail_deep_inside.*")));
    // A frame that is not found gives -1 and fails here or in the comparison that follows.
    ASSERT_GT(Caller, 1) << log_text().toStdString();
    EXPECT_LT(Caller, Raiser);
    EXPECT_LT(Raiser, TypeLine);
    // The entry ends in two line breaks, which the split turns into two empty strings and nothing
    // more.
    EXPECT_EQ(Lines.mid(TypeLine + 1), QStringList({QString(), QString()}));
}

TEST_F(CrashLog, AChainedErrorIsPrecededByItsCause) {
    try {
        try {
            throw std::runtime_error("disk full");
        } catch (...) {
            std::throw_with_nested(std::logic_error("could not save the proposal"));
        }
    } catch (const std::exception& Error) {
        log_exception(QStringLiteral("save"), Error);
    }
    const QString Log = log_text();
    const qsizetype Cause = Log.indexOf(QStringLiteral("std::runtime_error: disk full"));
    const qsizetype Link = Log.indexOf(QStringLiteral("The above error was the direct cause of the following error:"));
    // The object thrown by std::throw_with_nested has a type chosen by the standard library, so
    // only the message after the colon is compared.
    const qsizetype Outer = Log.indexOf(QStringLiteral(": could not save the proposal"));
    ASSERT_GE(Cause, 0) << Log.toStdString();
    EXPECT_LT(Cause, Link);
    EXPECT_LT(Link, Outer);
}

TEST_F(CrashLog, UnwritableFolderIsSwallowedAndNothingIsInstalled) {
    // A plain file under the folder's name keeps the log folder from being created.
    write_test_file(home() + QStringLiteral("/Tallowmere_Data/logs"), "a file where the folder should be");
    EXPECT_NO_THROW(log_exception(QStringLiteral("x"), std::runtime_error("y")));
    // No crash handler either: the fault handler needs the open file. A later call may
    // succeed once the folder is fine.
    EXPECT_NO_THROW(install_segfault_handler());
    EXPECT_FALSE(QFileInfo::exists(segfault_log_file()));
}

TEST_F(CrashLog, TheDataFolderMadeByTheLoggerIsPrivate) {
    log_exception(QStringLiteral("x"), std::runtime_error("y"));
    // The keyword struct is needed because stat is also the name of a function.
    struct stat Info {};
    ASSERT_EQ(::stat(QFile::encodeName(data_dir_path()).constData(), &Info), 0);
    // The mask removes the file type bits; 0700 leaves access to the owner alone.
    EXPECT_EQ(Info.st_mode & 0777, 0700u);
}

TEST_F(CrashLog, TheUnhandledErrorHookLogsAndHandsTheMessageToThePresenter) {
    QStringList Shown;
    // The presenter throws after noting the message, so the hook must contain that failure too or
    // this test would end with an exception.
    set_unhandled_error_presenter([&Shown](const QString& Message) {
        Shown << Message;
        throw std::runtime_error("the box itself failed");
    });
    handle_unhandled_exception(std::make_exception_ptr(std::runtime_error("clicked wrong")));
    // The presenter refers to the local list, so it is removed before that list goes out of scope.
    set_unhandled_error_presenter({});
    EXPECT_EQ(Shown, QStringList{QStringLiteral("clicked wrong")});
    EXPECT_TRUE(log_text().contains(QStringLiteral("] Unhandled exception\nstd::runtime_error: clicked wrong\n\n")));
    EXPECT_TRUE(unexpected_error_text(QStringLiteral("clicked wrong"))
                    .startsWith(QStringLiteral("Something went wrong and has been logged to:\n") + crash_log_file() +
                                QStringLiteral("\n\nYou can email this file for support.\n\n")));
}

using CrashLogDeathTest = CrashLog;

TEST_F(CrashLogDeathTest, AFatalFaultLeavesTheBannerAndTheFaultingThreadsFrames) {
    // In the fast style the child is forked at this point and shares the temporary home, so the
    // parent can read what it wrote.
    GTEST_FLAG_SET(death_test_style, "fast");
    // Two banners: one per start, whether or not a fault follows.
    EXPECT_EXIT(
        {
            install_segfault_handler();
            install_segfault_handler();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    // The process must still die by SIGSEGV itself: the handler writes its dump and may not turn
    // the fault into a normal exit.
    EXPECT_EXIT(
        {
            install_segfault_handler();
            std::raise(SIGSEGV);
        },
        ::testing::KilledBySignal(SIGSEGV), "");
    const QString Dump = QString::fromUtf8(read_test_file(segfault_log_file()));
    // The first child installs the handler twice but adds one banner, and the second child adds
    // the other.
    EXPECT_EQ(Dump.count(QStringLiteral("\n===== session started ")), 2) << Dump.toStdString();
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^\n===== session started \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d =====\n"))
            .match(Dump)
            .hasMatch());
    const qsizetype Fault = Dump.indexOf(QStringLiteral("segmentation fault"));
    // Being after the last banner ties the fault to the second child's session.
    ASSERT_GT(Fault, Dump.lastIndexOf(QStringLiteral("===== session started"))) << Dump.toStdString();
    EXPECT_TRUE(Dump.indexOf(QStringLiteral("Current thread"), Fault) > Fault);
    // At least a few frames, one per line, after the thread line.
    EXPECT_GE(Dump.mid(Fault).count(QStringLiteral("[0x")), 3) << Dump.toStdString();
}
