#include "tests/support/test_main.h"

int main(int Argc, char** Argv) {
    return run_all_tests(
        Argc, Argv, [](int& AppArgc, char** AppArgv) { return std::make_unique<QCoreApplication>(AppArgc, AppArgv); });
}
