#include "tests/support/test_main.h"

#include "platform/thread_keeper.h"

#include <QTest>
#include <cstdio>

#include "tests/support/temp_home.h"

namespace {

// QtTest's own checks (QTRY_COMPARE, QTRY_VERIFY, QVERIFY, QCOMPARE) only record their failure
// in QtTest and return from the test body: gtest never hears of it. This names the case in
// which QtTest first records a failure and makes the program fail, so a case whose QtTest
// check fails cannot pass (under CTest each case runs in a process of its own).
class QtTestFailureReporter : public ::testing::EmptyTestEventListener {
public:
    void OnTestEnd(const ::testing::TestInfo& Info) override {
        if (!_reported && QTest::currentTestFailed()) {
            _reported = true;
            std::fprintf(stderr,
                         "[  FAILED  ] %s.%s: a QtTest check (QTRY_COMPARE, QTRY_VERIFY, QVERIFY or QCOMPARE) "
                         "failed in this case\n",
                         Info.test_suite_name(), Info.name());
        }
    }

private:
    bool _reported = false;
};

}  // namespace

int run_all_tests(int Argc, char** Argv, const AppFactory& MakeApp) {
    ::testing::InitGoogleTest(&Argc, Argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    static int AppArgc = 1;
    TemporaryHome ProcessHome;
    std::unique_ptr<QCoreApplication> App = MakeApp(AppArgc, Argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new QtTestFailureReporter);
    const int Result = RUN_ALL_TESTS();
    // As at the program's end: a worker still running (a page count, a write) must not meet
    // an application object that is already gone.
    wait_for_kept_threads(60000);
    return QTest::currentTestFailed() ? 1 : Result;
}
