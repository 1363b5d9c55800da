// Reading children: the limits they start under, the watchdog, a stop, and that nothing they
// started outlives them or their parent.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcessEnvironment>
#include <QThread>
#include <csignal>
#include <functional>

#include "platform/child_process.h"
#include "tests/support/temp_home.h"

#ifndef Q_OS_WIN

namespace {

// A process that runs: one that exists and is no zombie.
bool is_running(qint64 Pid) {
    QFile Stat(QStringLiteral("/proc/%1/stat").arg(Pid));
    if (!Stat.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray Text = Stat.readAll();
    const qsizetype NameEnd = Text.lastIndexOf(')');
    return NameEnd > 0 && Text.mid(NameEnd + 2, 1) != "Z";
}

bool wait_until(const std::function<bool()>& Condition, int TimeoutMs) {
    QElapsedTimer Clock;
    Clock.start();
    while (!Condition()) {
        if (Clock.elapsed() > TimeoutMs) {
            return false;
        }
        QThread::msleep(10);
    }
    return true;
}

std::optional<qint64> pid_in(const QString& Path) {
    QFile File(Path);
    if (!File.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    bool IsNumber = false;
    const qint64 Pid = File.readAll().trimmed().toLongLong(&IsNumber);
    return IsNumber ? std::optional<qint64>(Pid) : std::nullopt;
}

ChildExchange shell(const QByteArray& Script, const QByteArray& Input, ChildLimits Limits) {
    return exchange_with_child(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QString::fromUtf8(Script)}, Input,
                               Limits);
}

class ReadingChildTest : public TempHomeTest {};

// The child gets its input whole and gives its output whole, under its address space,
// processor and core limits.
TEST_F(ReadingChildTest, TheChildReadsItsInputAndRunsUnderItsLimits) {
    const QByteArray Input = QByteArray("words ").repeated(200000);
    ChildLimits Limits;
    Limits.AddressSpaceBytes = 1536LL * 1024 * 1024;
    Limits.CpuSeconds = 70;
    Limits.WallSeconds = 120;
    Limits.Environment.insert(QStringLiteral("READING_CHILD_MARK"), QStringLiteral("set"));
    const ChildExchange Done =
        shell("cat; echo; ulimit -v; ulimit -t; ulimit -c; echo \"$READING_CHILD_MARK\"", Input, Limits);
    ASSERT_EQ(Done.Ending, ChildEnding::Exited);
    EXPECT_EQ(Done.ExitCode, 0);
    EXPECT_EQ(Done.Output, Input + "\n1572864\n70\n0\nset\n");
}

// The output, once the child has closed it, is handed over whole before the child's exit is
// waited for: this child ends only once the hand-over has left its mark.
TEST_F(ReadingChildTest, TheOutputIsHandedOverBeforeTheExitIsWaitedFor) {
    const QString Mark = QDir(home()).filePath(QStringLiteral("handed.over"));
    ChildLimits Limits;
    Limits.WallSeconds = 120;
    QByteArray Handed;
    Limits.OutputEnded = [&](const QByteArray& Output) {
        Handed = Output;
        QFile File(Mark);
        EXPECT_TRUE(File.open(QIODevice::WriteOnly));
    };
    const ChildExchange Done = shell(
        "printf 'the whole answer'; exec >&-; while [ ! -e '" + Mark.toUtf8() + "' ]; do sleep 0.01; done; exit 7",
        QByteArray(), Limits);
    ASSERT_EQ(Done.Ending, ChildEnding::Exited);
    EXPECT_EQ(Done.ExitCode, 7);
    EXPECT_EQ(Handed, "the whole answer");
    EXPECT_EQ(Done.Output, Handed);
}

// A whole answer is taken without waiting for the child's exit: this child ends only once
// the call has returned. It is collected off the calling thread once it ends, and what it
// left running in its group goes with it.
TEST_F(ReadingChildTest, AWholeAnswerIsTakenWithoutWaitingForTheExit) {
    const QString Mark = QDir(home()).filePath(QStringLiteral("returned"));
    const QString Left = QDir(home()).filePath(QStringLiteral("left.pid"));
    ChildLimits Limits;
    Limits.WallSeconds = 120;
    QByteArray Handed;
    Limits.OutputEnded = [&Handed](const QByteArray& Output) { Handed = Output; };
    Limits.IsAnswered = [&Handed] { return Handed.startsWith("answer "); };
    const ChildExchange Done =
        shell("sleep 600 >/dev/null & echo $! > '" + Left.toUtf8() +
                  "'; printf 'answer %s' $$; exec >&-; while [ ! -e '" + Mark.toUtf8() + "' ]; do sleep 0.01; done",
              QByteArray(), Limits);
    ASSERT_EQ(Done.Ending, ChildEnding::Answered);
    EXPECT_EQ(Done.Output, Handed);
    const qint64 Pid = Done.Output.mid(7).toLongLong();
    ASSERT_GT(Pid, 0);
    EXPECT_TRUE(is_running(Pid));
    QFile Returned(Mark);
    ASSERT_TRUE(Returned.open(QIODevice::WriteOnly));
    // Collected: no zombie is left.
    EXPECT_TRUE(wait_until([Pid] { return !QFile::exists(QStringLiteral("/proc/%1").arg(Pid)); }, 30000));
    const std::optional<qint64> Sleeper = pid_in(Left);
    ASSERT_TRUE(Sleeper);
    EXPECT_TRUE(wait_until([&Sleeper] { return !is_running(*Sleeper); }, 30000));
}

// The child is outside input: an output past the bound is not taken in, the child and what it
// started are killed as it passes it (not at the watchdog), and an output up to the bound is
// taken whole. The output here passes the pipe's room, so it crosses in several reads.
TEST_F(ReadingChildTest, AnOutputPastTheBoundEndsTheChildAndIsLetGo) {
    constexpr qint64 BOUND = 3 * 1024 * 1024;
    const struct {
        const char* Script;
        ChildEnding Ending;
        qsizetype Size;
    } Cases[] = {
        {"head -c 3145728 /dev/zero", ChildEnding::Exited, BOUND},
        {"head -c 3145729 /dev/zero; sleep 600", ChildEnding::TooMuchOutput, 0},
        {"sleep 600 & head -c 9000000 /dev/zero; wait", ChildEnding::TooMuchOutput, 0},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Script);
        ChildLimits Limits;
        Limits.WallSeconds = 120;
        Limits.MostOutputBytes = BOUND;
        bool IsHanded = false;
        Limits.OutputEnded = [&IsHanded](const QByteArray&) { IsHanded = true; };
        QElapsedTimer Clock;
        Clock.start();
        const ChildExchange Done = shell(Case.Script, QByteArray(), Limits);
        EXPECT_EQ(Done.Ending, Case.Ending);
        EXPECT_EQ(Done.Output.size(), Case.Size);
        EXPECT_EQ(IsHanded, Case.Ending == ChildEnding::Exited);
        EXPECT_LT(Clock.elapsed(), 60000);
    }
}

// The watchdog, the processor limit and a stop each end the child, and whatever it started
// in its group goes with it; a child's own end is its exit status or its signal.
TEST_F(ReadingChildTest, TheWatchdogTheProcessorLimitAndAStopEndTheChildAndItsGroup) {
    const QString PidFile = QDir(home()).filePath(QStringLiteral("sleeper.pid"));
    const QByteArray Leaves = "sleep 600 & echo $! > '" + PidFile.toUtf8() + "'; ";
    QElapsedTimer Clock;
    Clock.start();
    const struct {
        QByteArray Script;
        int CpuSeconds;
        double WallSeconds;
        bool IsStopped;
        ChildEnding Ending;
        int Signal;
    } Cases[] = {
        {Leaves + "exec sleep 600", 0, 1.0, false, ChildEnding::TimedOut, 0},
        {Leaves + "while :; do :; done", 1, 600.0, false, ChildEnding::Signalled, SIGXCPU},
        {Leaves + "exec sleep 600", 0, 600.0, true, ChildEnding::Stopped, 0},
        {Leaves + "kill -SEGV $$", 0, 600.0, false, ChildEnding::Signalled, SIGSEGV},
        {Leaves + "exit 3", 0, 600.0, false, ChildEnding::Exited, 0},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Script.toStdString());
        QFile::remove(PidFile);
        ChildLimits Limits;
        Limits.CpuSeconds = Case.CpuSeconds;
        Limits.WallSeconds = Case.WallSeconds;
        if (Case.IsStopped) {
            Limits.ShouldStop = [&PidFile] { return pid_in(PidFile).has_value(); };
        }
        Clock.restart();
        const ChildExchange Done = shell(Case.Script, QByteArray(), Limits);
        EXPECT_EQ(Done.Ending, Case.Ending);
        EXPECT_EQ(Done.Signal, Case.Signal);
        if (Case.Ending == ChildEnding::Exited) {
            EXPECT_EQ(Done.ExitCode, 3);
        }
        EXPECT_LT(Clock.elapsed(), 300000);
        ASSERT_TRUE(wait_until([&] { return pid_in(PidFile).has_value(); }, 30000));
        const qint64 Sleeper = *pid_in(PidFile);
        EXPECT_TRUE(wait_until([&] { return !is_running(Sleeper); }, 30000));
    }
}

// Run by the next case as a process of its own: starts a reading child that waits, and waits.
TEST_F(ReadingChildTest, HelperStartsAChildThatWaits) {
    const QByteArray PidFile = qgetenv("READING_CHILD_PID_FILE");
    if (PidFile.isEmpty()) {
        GTEST_SKIP() << "run by TheChildEndsWithItsParent";
    }
    ChildLimits Limits;
    Limits.WallSeconds = 600;
    shell("echo $$ > '" + PidFile + "'; exec sleep 600", QByteArray(), Limits);
}

// A parent killed while its reading child runs takes the child along.
TEST_F(ReadingChildTest, TheChildEndsWithItsParent) {
    const QString PidFile = QDir(home()).filePath(QStringLiteral("child.pid"));
    QMap<QString, QString> Env;
    for (const QString& Entry : QProcessEnvironment::systemEnvironment().toStringList()) {
        const qsizetype Equals = Entry.indexOf(u'=');
        Env.insert(Entry.left(Equals), Entry.mid(Equals + 1));
    }
    Env.insert(QStringLiteral("READING_CHILD_PID_FILE"), PidFile);
    const qint64 Helper =
        spawn_in_new_session(QCoreApplication::applicationFilePath(),
                             {QStringLiteral("--gtest_filter=ReadingChildTest.HelperStartsAChildThatWaits")}, Env);
    ASSERT_TRUE(wait_until([&] { return pid_in(PidFile).has_value(); }, 30000));
    const qint64 Child = *pid_in(PidFile);
    ASSERT_TRUE(is_running(Child));
    ::kill(static_cast<pid_t>(Helper), SIGKILL);
    ASSERT_TRUE(wait_for_child(Helper, 30));
    EXPECT_TRUE(wait_until([&] { return !is_running(Child); }, 30000));
}

// Run by the next case as a reading child: starts a command in a session of its own (as a
// converter is started) and waits for it.
TEST_F(ReadingChildTest, HelperRunsACommandInASessionOfItsOwn) {
    const QByteArray PidFile = qgetenv("READING_CHILD_COMMAND_PID_FILE");
    if (PidFile.isEmpty()) {
        GTEST_SKIP() << "run by ACommandTheChildLeadsGoesWithIt";
    }
    bind_to_parent_process();
    run_command(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), "echo $$ > '" + PidFile + "'; exec sleep 600"}, 600,
                true);
}

// A command the reading child started in a session of its own, out of the child's group,
// still goes when the child is stopped.
TEST_F(ReadingChildTest, ACommandTheChildLeadsGoesWithIt) {
    const QString PidFile = QDir(home()).filePath(QStringLiteral("command.pid"));
    ChildLimits Limits;
    Limits.WallSeconds = 600;
    Limits.Environment.insert(QStringLiteral("READING_CHILD_COMMAND_PID_FILE"), PidFile);
    Limits.ShouldStop = [&PidFile] { return pid_in(PidFile).has_value(); };
    const ChildExchange Done = exchange_with_child(
        QCoreApplication::applicationFilePath(),
        {QStringLiteral("--gtest_filter=ReadingChildTest.HelperRunsACommandInASessionOfItsOwn")}, QByteArray(), Limits);
    EXPECT_EQ(Done.Ending, ChildEnding::Stopped);
    ASSERT_TRUE(pid_in(PidFile).has_value());
    const qint64 Command = *pid_in(PidFile);
    EXPECT_TRUE(wait_until([&] { return !is_running(Command); }, 30000));
}

}  // namespace

#endif
