#include "tests/support/test_main.h"

#include "tests/support/temp_home.h"

int run_all_tests(int Argc, char** Argv, const AppFactory& MakeApp) {
    ::testing::InitGoogleTest(&Argc, Argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    static int AppArgc = 1;
    TemporaryHome ProcessHome;
    std::unique_ptr<QCoreApplication> App = MakeApp(AppArgc, Argv);
    return RUN_ALL_TESTS();
}
