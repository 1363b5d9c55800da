// Times a warm start of the built program: process start until the main window is shown,
// which the program reports with "🚀 Tallowmere started successfully!" on its console.
// Offscreen, with a kept session (no sign-in window) and the maker's service on loopback.
// Goal on the development machine: median 0.4 s or less. Beside it, its peer: a warm start of
// LibreOffice without a window (soffice --headless, up to the end of its start-up).
#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include "auth/auth_service.h"
#include "bench/bench_main.h"
#include "tests/support/maker_service_stub.h"

namespace {

const QByteArray STARTED = QByteArrayLiteral("🚀 Tallowmere started successfully!");

struct StartFixture {
    QTemporaryDir Home;
    MakerServiceStub Service;

    StartFixture() {
        qputenv("HOME", Home.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (Home.path() + QStringLiteral("/.config")).toUtf8());
        // The account this computer keeps signed in.
        AuthService().sign_up(QStringLiteral("Amina Okafor"), QStringLiteral("amina@example.org"), QString(), QString(),
                              QString(), QStringLiteral("correct horse 1"));
    }

    // Milliseconds until the main window is shown, or -1 when it never was.
    qint64 start_once() {
        QProcess Program;
        QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
        Env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        Env.insert(QStringLiteral("XDG_RUNTIME_DIR"), Home.path());
        Env.insert(QStringLiteral("TALLOWMERE_SERVICE_BASE_URL"), Service.base_url());
        Program.setProcessEnvironment(Env);
        QElapsedTimer Clock;
        Clock.start();
        Program.start(QStringLiteral(TALLOWMERE_EXECUTABLE), {});
        QByteArray Output;
        qint64 Elapsed = -1;
        while (Clock.elapsed() < 30000 && Program.state() != QProcess::NotRunning) {
            Program.waitForReadyRead(5);
            Output += Program.readAllStandardOutput();
            if (Output.contains(STARTED)) {
                Elapsed = Clock.elapsed();
                break;
            }
        }
        Program.kill();
        Program.waitForFinished(5000);
        return Elapsed;
    }
};

StartFixture& fixture() {
    static StartFixture* const Made = [] {
        auto* Fixture = new StartFixture();
        Fixture->start_once();  // the first start prepares the data folder and the region
        return Fixture;
    }();
    return *Made;
}

void BM_WarmStartToMainWindow(benchmark::State& State) {
    StartFixture& Fixture = fixture();
    for (auto _ : State) {
        const qint64 Ms = Fixture.start_once();
        if (Ms < 0) {
            State.SkipWithError("the main window was never shown");
            break;
        }
        State.SetIterationTime(static_cast<double>(Ms) / 1000.0);
    }
}
BENCHMARK(BM_WarmStartToMainWindow)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// soffice --headless --terminate_after_init with a profile of its own, made by a first start.
void BM_SofficeHeadlessStart(benchmark::State& State) {
    QTemporaryDir Profile;
    const QStringList Args{QStringLiteral("-env:UserInstallation=file://") + Profile.path(),
                           QStringLiteral("--headless"), QStringLiteral("--terminate_after_init")};
    const auto start_once = [&Args] {
        QProcess Office;
        QElapsedTimer Clock;
        Clock.start();
        Office.start(QStringLiteral("soffice"), Args);
        const bool IsDone = Office.waitForFinished(60000) && Office.exitStatus() == QProcess::NormalExit;
        return IsDone ? Clock.elapsed() : qint64(-1);
    };
    if (start_once() < 0) {
        State.SkipWithError("soffice did not start (bash scripts/setup.sh installs it)");
        return;
    }
    for (auto _ : State) {
        const qint64 Ms = start_once();
        if (Ms < 0) {
            State.SkipWithError("soffice did not start");
            break;
        }
        State.SetIterationTime(static_cast<double>(Ms) / 1000.0);
    }
}
BENCHMARK(BM_SofficeHeadlessStart)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int Argc, char** Argv) {
    return run_benchmarks<QCoreApplication>(Argc, Argv);
}
