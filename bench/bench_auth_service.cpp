// Times the two account operations that run on the GUI thread: sign_in (one bcrypt check,
// then the session is saved) and sign_up (two bcrypt hashes, the new row, the session).
// Goals on the development machine: sign_in under 0.4 s, sign_up under 0.8 s.
#include <benchmark/benchmark.h>
#include <QTemporaryDir>

#include "auth/auth_service.h"

namespace {

AuthService& service() {
    static QTemporaryDir Home;
    static AuthService* const Service = [] {
        qputenv("HOME", Home.path().toUtf8());
        auto* Made = new AuthService();
        Made->sign_up(QStringLiteral("Amina Okafor"), QStringLiteral("amina@example.org"), QString(), QString(),
                      QString(), QStringLiteral("correct horse 1"));
        return Made;
    }();
    return *Service;
}

void BM_SignIn(benchmark::State& State) {
    AuthService& Service = service();
    for (auto _ : State) {
        if (Service.sign_in(QStringLiteral("amina@example.org"), QStringLiteral("correct horse 1")).Status !=
            QLatin1String("ok")) {
            State.SkipWithError("sign-in failed");
            break;
        }
    }
}

void BM_SignUp(benchmark::State& State) {
    AuthService& Service = service();
    static int Next = 0;  // the function runs more than once
    for (auto _ : State) {
        const QString Email = QStringLiteral("staff%1@example.org").arg(++Next);
        if (!Service
                 .sign_up(QStringLiteral("Staff"), Email, QString(), QString(), QString(),
                          QStringLiteral("correct horse 2"))
                 .Success) {
            State.SkipWithError("sign-up failed");
            break;
        }
    }
}

}  // namespace

BENCHMARK(BM_SignIn)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_SignUp)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK_MAIN();
