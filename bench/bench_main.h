#pragma once

#include <benchmark/benchmark.h>
#include <QTemporaryDir>
#include <QtGlobal>

#include "platform/process_memory.h"

// The common main of the benchmarks: a Qt application of the kind the measured code
// needs (drawn offscreen unless the caller chose a platform), then Google Benchmark's
// own run. A benchmark that touches the program's data folder asks for a private HOME.
enum class BenchHome { Real, Private };

template <typename Application>
int run_benchmarks(int Argc, char** Argv, BenchHome Home = BenchHome::Real) {
    // The heap hands large blocks back as the program's own does.
    return_large_blocks_to_the_system();
    if (Home == BenchHome::Private) {
        static QTemporaryDir PrivateHome;
        qputenv("HOME", PrivateHome.path().toUtf8());
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    Application App(Argc, Argv);
    benchmark::Initialize(&Argc, Argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
