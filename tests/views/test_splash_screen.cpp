/*
 * Runs whole program starts through the splash screen in a temporary home and checks the step
 * texts, the outcome signal and what is left on disk. run_start pumps the event loop until the
 * screen reports Finished or Failed, or 20 seconds have passed. The territory guess is answered by
 * a fetcher the test hands in, which counts its calls in _requests. Starts within one test share
 * the home's settings and database, so a second start shows what the first one stored.
 */
#include <gtest/gtest.h>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QSignalSpy>

#include "desktop/look/theme.h"
#include "platform/config.h"
#include "platform/crash_logger.h"
#include "platform/locale/locale_service.h"
#include "tests/support/temp_home.h"
#include "utils/json_text.h"
#include "utils/sqlite_db.h"
#include "views/splash_screen.h"

namespace {

// Every step text has to begin with this line, which holds the version number, so a new version
// has to be entered here as well.
const QString HEADER = QStringLiteral("Tallowmere - Viduv Uzedorid Areva v1.0.0\n");

class Splash : public TempHomeTest {
protected:
    void SetUp() override {
        // Has to come first, as the reload below would otherwise read the settings of the home in
        // force before.
        TempHomeTest::SetUp();
        // The shared regional settings follow this test's home.
        LocaleService::instance().reload();
    }

    // Runs one start with Fetch answering the territory guess; returns the step texts in
    // the order shown and the outcome's signals.
    QStringList run_start(const TerritoryFetcher& Fetch, int& Finished, QStringList& Failures) {
        StartupSplashScreen Screen(Fetch, home() + QStringLiteral("/no-logo.png"));
        // The first text is already set when the screen is built, before anything can listen to
        // messageChanged, so it is read directly.
        QStringList Shown{Screen.message()};
        QObject::connect(&Screen, &QSplashScreen::messageChanged, [&Shown](const QString& Text) { Shown << Text; });
        QSignalSpy FinishedSpy(&Screen, &StartupSplashScreen::Finished);
        QSignalSpy FailedSpy(&Screen, &StartupSplashScreen::Failed);
        Screen.start();
        QElapsedTimer Clock;
        Clock.start();
        // On a timeout both spies stay empty: Finished is 0 and no failure is added, which fails
        // the checks of every test here.
        while (FinishedSpy.isEmpty() && FailedSpy.isEmpty() && Clock.elapsed() < 20000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        // Finished is overwritten while Failures is appended to, so a caller that reuses the list
        // for a second start keeps the entries of the first.
        Finished = static_cast<int>(FinishedSpy.count());
        for (const QList<QVariant>& Arguments : FailedSpy) {
            Failures << Arguments.first().toString();
        }
        for (QString& Text : Shown) {
            EXPECT_TRUE(Text.startsWith(HEADER)) << Text.toStdString();
            Text.remove(0, HEADER.size());
        }
        return Shown;
    }

    // The returned function keeps its own copy of Reply but points back to the fixture for the
    // count. An empty Reply is still passed on as a present value, not as std::nullopt.
    TerritoryFetcher counting_fetcher(const QByteArray& Reply) {
        return [this, Reply](const TerritoryRequest&) -> std::optional<QByteArray> {
            ++_requests;
            return Reply;
        };
    }

    // Adds up over all starts of one test; GoogleTest builds a new fixture for each test, so it
    // begins at 0.
    int _requests = 0;
};

}  // namespace

TEST_F(Splash, PictureIsTheLogo480WideOrTheHeroColouredFallback) {
    const QString NotAnImage = home() + QStringLiteral("/logo.png");
    write_test_file(NotAnImage, "not a picture");
    QImage Wide(100, 50, QImage::Format_ARGB32);
    Wide.fill(Qt::red);
    const QString WideLogo = home() + QStringLiteral("/wide.png");
    ASSERT_TRUE(Wide.save(WideLogo));
    struct Case {
        QString Path;
        QSize Size;
        bool IsFallback;
    };
    // The 100 x 50 picture is scaled to 480 wide with its proportions kept, giving 480 x 240. A
    // missing file and one that is no picture both give the 480 x 260 fallback. The point (240,
    // 100) sampled below lies inside either size.
    for (const Case& Item : {Case{home() + QStringLiteral("/missing.png"), QSize(480, 260), true},
                             Case{NotAnImage, QSize(480, 260), true}, Case{WideLogo, QSize(480, 240), false}}) {
        const QImage Picture = splash_screen::_splash_pixmap(Item.Path).toImage();
        EXPECT_EQ(Picture.size(), Item.Size) << Item.Path.toStdString();
        const QColor Expected = Item.IsFallback ? QColor(COLORS[QStringLiteral("hero")]) : QColor(Qt::red);
        EXPECT_EQ(Picture.pixelColor(240, 100).rgb(), Expected.rgb()) << Item.Path.toStdString();
    }
    EXPECT_TRUE(QFileInfo(splash_logo_path()).isFile());
    EXPECT_FALSE(splash_screen::_splash_pixmap().isNull());
}

TEST_F(Splash, AFirstStartShowsEveryStepPreparesTheDataAndGuessesTheTerritoryOnce) {
    int Finished = 0;
    QStringList Failures;
    const QStringList Steps = run_start(counting_fetcher(R"({"country": "in"})"), Finished, Failures);
    EXPECT_EQ(Steps, QStringList({QStringLiteral("Starting…"), QStringLiteral("Opening database…"),
                                  QStringLiteral("Applying migrations…"), QStringLiteral("Loading profiles…"),
                                  QStringLiteral("Ready")}));
    EXPECT_EQ(Finished, 1);
    EXPECT_TRUE(Failures.isEmpty());
    EXPECT_EQ(_requests, 1);
    EXPECT_EQ(AppConfig::load().region_source.value(), QStringLiteral("detected"));
    SqliteConnection Db(AppConfig::load().db_path.value());
    EXPECT_EQ(Db.scalar(QStringLiteral("SELECT COUNT(*) FROM ngo_profiles WHERE OrganizationId = 'default'")).toInt(),
              1);

    // Once detected, no further request.
    run_start(counting_fetcher(R"({"country": "de"})"), Finished, Failures);
    // run_start has set this anew. The request count stays at 1 although the second fetcher, which
    // shares the counter, was ready to answer "de".
    EXPECT_EQ(Finished, 1);
    EXPECT_EQ(_requests, 1);
}

TEST_F(Splash, AFailedOrThrowingTerritoryGuessStillFinishesAndTriesAgainNextTime) {
    int Finished = 0;
    QStringList Failures;
    run_start(
        [this](const TerritoryRequest&) -> std::optional<QByteArray> {
            // Counted before the throw, so the failed attempt is included in the 2 expected at the
            // end.
            ++_requests;
            throw std::runtime_error("resolver exploded");
        },
        Finished, Failures);
    EXPECT_EQ(Finished, 1);
    EXPECT_TRUE(Failures.isEmpty());
    // The source stays "default" instead of "detected", and the next start asks again.
    EXPECT_EQ(AppConfig::load().region_source.value(), QStringLiteral("default"));
    run_start(counting_fetcher(QByteArray()), Finished, Failures);
    EXPECT_EQ(_requests, 2);
}

TEST_F(Splash, ARefusedMigrationBackupFailsTheStartAfterItsStepAndIsLogged) {
    // A damaged page: readable enough to see that an upgrade is pending, but no copy of it
    // passes verification, so the upgrade may not run.
    const QString DbPath = AppConfig::load().db_path.value();
    int PageSize = 0;
    {
        QDir().mkpath(QFileInfo(DbPath).absolutePath());
        SqliteConnection Connection(DbPath);
        Connection.exec(QStringLiteral("CREATE TABLE filler (Text TEXT)"));
        // 200 rows of 1000 characters make the file far longer than the six pages the damage below
        // needs. With 4096-byte pages, about 200,000 bytes of text fill some 50 pages.
        for (int I = 0; I < 200; ++I) {
            Connection.execute(QStringLiteral("INSERT INTO filler (Text) VALUES (?)"),
                               {QString(1000, QLatin1Char('a'))});
        }
        PageSize = Connection.scalar(QStringLiteral("PRAGMA page_size")).toInt();
    }
    // Read after the block above has closed the connection, so the rows are in the file and
    // nothing holds it open.
    QByteArray Bytes = read_test_file(DbPath);
    // Overwrites the sixth page with as many bytes as it had, leaving the file's length and its
    // first page, which holds the SQLite header, as they were. With 4096-byte pages these are
    // bytes 20480 to 24575.
    Bytes.replace(PageSize * 5, PageSize, QByteArray(PageSize, '\xff'));
    write_test_file(DbPath, Bytes);

    int Finished = 0;
    QStringList Failures;
    const QStringList Steps = run_start(counting_fetcher(QByteArray()), Finished, Failures);
    EXPECT_EQ(Finished, 0);
    ASSERT_EQ(Failures.size(), 1);
    EXPECT_EQ(Failures.first(),
              QStringLiteral("MigrationBackupFailedError: Could not create/verify a safety backup of ") + DbPath +
                  QStringLiteral(" -- migration aborted."));
    EXPECT_EQ(Steps.last(), QStringLiteral("Applying migrations…"));
    EXPECT_FALSE(Steps.contains(QStringLiteral("Loading profiles…")));
    // The start ended before the territory guess, so the fetcher was not called.
    EXPECT_EQ(_requests, 0);
    EXPECT_TRUE(QString::fromUtf8(read_test_file(crash_log_file())).contains(QStringLiteral("] startup\n")));
}
