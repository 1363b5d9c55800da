#include <QApplication>

#include "tests/support/test_main.h"

int main(int Argc, char** Argv) {
    return run_all_tests(Argc, Argv, [](int& AppArgc, char** AppArgv) -> std::unique_ptr<QCoreApplication> {
        return std::make_unique<QApplication>(AppArgc, AppArgv);
    });
}
