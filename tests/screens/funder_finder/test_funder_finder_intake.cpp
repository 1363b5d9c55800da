// "Add to Call Intake" from a fund row: the page read, the draft call, and the order in which
// the window hears of it.
#include <sqlite3.h>

#include <QSignalSpy>

#include "tests/screens/funder_finder/funder_finder_test.h"

namespace {

// Follows a fund card's intake button through the page read and the cache to the saved draft call
// and the two signals that announce it. Each test puts its own page fetcher into Options before
// show_screen, which hands them to the new screen, and calls listen() afterwards, because it
// connects to that screen. Page reads run on worker threads, so tests hold them at a gate or wait
// for a result, while a saved page or an empty fetcher finishes within the click. Log keeps the
// signals in order of arrival, and calls() reads back what was stored.
class FunderFinderIntake : public FunderFinderTest {
public:
    // Records the screen's hand-offs in order.
    void listen() {
        // The screen is also the context object, so the connection ends with it. A test that makes
        // another screen has to listen again. One signal may carry several ids, and each becomes
        // its own entry.
        QObject::connect(Screen.get(), &FunderFinderScreen::CallsEnsured, Screen.get(), [this](const QList<int>& Ids) {
            for (int Id : Ids) {
                Log.append(QStringLiteral("ensured ") + QString::number(Id));
            }
        });
        QObject::connect(Screen.get(), &FunderFinderScreen::OpenCallIntakeRequested, Screen.get(),
                         [this](int Id) { Log.append(QStringLiteral("open ") + QString::number(Id)); });
    }

    // Asks the store and not the screen, so tests count what was really saved.
    QList<GrantCall> calls() const { return GrantCallRepository().list_by_organization(DEFAULT_ORGANIZATION_ID); }

    // Runs Sql on the store's database file.
    void run_sql(const char* Sql) {
        const QString Path = GrantCallRepository().db_path();
        sqlite3* Db = nullptr;
        // Works on a connection of its own, beside the repository's. A failed assertion leaves
        // this function but not the calling test.
        ASSERT_EQ(sqlite3_open(Path.toUtf8().constData(), &Db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(Db, Sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(Db);
        sqlite3_close(Db);
    }

    QStringList Log;
};

TEST_F(FunderFinderIntake, ASavedPageMakesTheDraftAtOnceAnnouncedBeforeItOpens) {
    // Starts from the listing's own record and changes two members, so the rest stays valid. With
    // "html" as its source kind it passes for a record read from the call page.
    JsonValue Page = merged_record(india_catalog().at(0), JsonValue());
    JsonValue::Object Members = Page.members();
    for (auto& [Key, Value] : Members) {
        if (Key == QStringLiteral("source_kind")) {
            Value = JsonValue(QStringLiteral("html"));
        } else if (Key == QStringLiteral("description")) {
            Value = JsonValue(QStringLiteral("Wells and pumps for villages in Rajasthan, read from the call page."));
        }
    }
    // Stored under the fund's id before the screen exists, so the click finds it there.
    FundCallCache(cache_dir()).save(QStringLiteral("in-water"), JsonValue(Members));
    // Shared, because the lambda is copied into the options and the screen, and atomic, because a
    // fetch runs on a worker thread.
    auto Fetched = std::make_shared<std::atomic<int>>(0);
    Options.FetchPage = [Fetched](const QString&) -> FetchedPage {
        ++*Fetched;
        throw FundPageError(QStringLiteral("offline"));
    };
    show_screen();
    listen();

    card_button(QStringLiteral("in-water"), QStringLiteral("intake"))->click();
    const QList<GrantCall> Made = calls();
    // No wait before this check: with a saved page the call is stored and announced before click()
    // returns.
    ASSERT_EQ(Made.size(), 1);
    const int Id = static_cast<int>(*Made.first().Id);
    // The order matters: the window hears that the call exists before it is asked to open it.
    EXPECT_EQ(Log, (QStringList{"ensured " + QString::number(Id), "open " + QString::number(Id)}));
    EXPECT_EQ(Made.first().Title, "Water Fund");
    EXPECT_TRUE(Made.first().Description.contains(QStringLiteral("Wells and pumps")));
    EXPECT_EQ(Fetched->load(), 0);
    EXPECT_TRUE(FunderFinderProbe::live_threads(*Screen).isEmpty());
    EXPECT_EQ(status_text(*Screen), "4 open funds for India, from Settings. 1 new Call Intake tab was added.");

    // From now on the row opens its call and makes nothing.
    QPushButton* Again = card_button(QStringLiteral("in-water"), QStringLiteral("intake"));
    EXPECT_EQ(Again->text(), "Open in Call Intake");
    Again->click();
    EXPECT_EQ(Log.last(), "open " + QString::number(Id));
    // Two entries from the first click and one "open" from the second, with no second "ensured".
    EXPECT_EQ(Log.size(), 3);
    EXPECT_EQ(calls().size(), 1);
    EXPECT_EQ(FunderFinderProbe::created_ids(*Screen), QList<int>{Id});
}

TEST_F(FunderFinderIntake, AFailedReadStillMakesTheDraftFromTheListingAndSaysWhy) {
    // An empty Thrown stands for an exception that is not a FundPageError. It gets the same note
    // as "unreadable".
    const struct {
        QString Thrown;
        QString Note;
    } Cases[] = {
        {"offline", "This computer is offline, so the draft for Water Fund uses the listing text."},
        {"unreadable", "The call page for Water Fund could not be read, so the draft uses the listing text."},
        {"certificate",
         "The call page for Water Fund was not read because its site's security certificate could not be trusted, so "
         "the draft uses the listing text."},
        {"", "The call page for Water Fund could not be read, so the draft uses the listing text."},
    };
    for (const auto& Case : Cases) {
        // The cases share one home. A draft left by the case before would match the fund, and the
        // button would open it instead of reading the page.
        run_sql("DELETE FROM grant_calls");
        // Copied, so the worker's lambda holds its own string and no reference into the loop.
        const QString Thrown = Case.Thrown;
        Options.FetchPage = [Thrown](const QString&) -> FetchedPage {
            if (Thrown.isEmpty()) {
                throw std::runtime_error("socket closed");
            }
            throw FundPageError(Thrown);
        };
        show_screen();
        QSignalSpy Requested(Screen.get(), &FunderFinderScreen::OpenCallIntakeRequested);
        FunderFinderProbe::add_to_call_intake(*Screen, QStringLiteral("in-water"));
        // wait() answers for signals emitted after it starts. The second half accepts one that
        // came earlier.
        ASSERT_TRUE(Requested.wait(10000) || Requested.size() == 1);
        // Compares the end alone, because the status opens with the count of funds.
        EXPECT_TRUE(status_text(*Screen).endsWith(Case.Note)) << status_text(*Screen).toStdString();
        ASSERT_EQ(calls().size(), 1);
        EXPECT_TRUE(calls().first().Description.startsWith(india_catalog().at(0).Summary));
        // The listing text goes into the draft but not into the cache, so it cannot pass for a
        // page that was read.
        EXPECT_FALSE(FundCallCache(cache_dir()).load(QStringLiteral("in-water")).has_value());
    }
}

TEST_F(FunderFinderIntake, AReadPageIsSavedAndTheRowWaitsForIt) {
    auto Gate = std::make_shared<NumberedGate>();
    Options.FetchPage = [Gate](const QString& Url) -> FetchedPage {
        // Holds the worker until release(0), so the checks on the reading state below cannot race
        // with its end.
        Gate->enter();
        return {Url, QStringLiteral("text/html"),
                "<html><body><h1>Water Fund</h1><p>Grants of up to INR 500000 for village water projects run by "
                "registered trusts. Deadline: 2030-05-31.</p></body></html>"};
    };
    show_screen();
    listen();
    FunderFinderProbe::add_to_call_intake(*Screen, QStringLiteral("in-water"));
    QPushButton* Reading = card_button(QStringLiteral("in-water"), QStringLiteral("intake"));
    EXPECT_EQ(Reading->text(), "Reading\u2026");
    EXPECT_FALSE(Reading->isEnabled());
    EXPECT_TRUE(FunderFinderProbe::is_busy(*Screen));
    EXPECT_FALSE(start_fresh_button(*Screen)->isEnabled());
    EXPECT_TRUE(status_text(*Screen).endsWith(QStringLiteral("Reading the call page\u2026")));
    // A second click and a refresh start nothing and keep the row reading.
    FunderFinderProbe::add_to_call_intake(*Screen, QStringLiteral("in-water"));
    FunderFinderProbe::refresh(*Screen);
    EXPECT_EQ(card_button(QStringLiteral("in-water"), QStringLiteral("intake"))->text(), "Reading\u2026");
    // One thread after two requests and a refresh, so the second request was ignored.
    EXPECT_EQ(FunderFinderProbe::live_threads(*Screen).size(), 1);

    Gate->release(0);
    // Two entries mean "ensured" and "open" have both arrived. The wait also runs the event loop,
    // through which the worker's result reaches the screen.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Log.size() == 2; }, 10000));
    const std::optional<JsonValue> Saved = FundCallCache(cache_dir()).load(QStringLiteral("in-water"));
    ASSERT_TRUE(Saved.has_value());
    EXPECT_EQ(Saved->value(QStringLiteral("source_kind")).to_string(), "html");
    EXPECT_TRUE(FunderFinderProbe::read_note(*Screen).isEmpty());
    EXPECT_TRUE(start_fresh_button(*Screen)->isEnabled());
    // The gate counts each fetch that was entered, a second proof that the page was read once.
    EXPECT_EQ(Gate->entered(), 1);
}

TEST_F(FunderFinderIntake, AReadStartedBeforeFindAgainMakesNoCall) {
    auto Gate = std::make_shared<NumberedGate>();
    Options.FetchPage = [Gate](const QString&) -> FetchedPage {
        Gate->enter();
        // Offline would normally still give a draft from the listing, as in the test above on
        // failed reads. An empty store at the end therefore shows that the late result was
        // dropped.
        throw FundPageError(QStringLiteral("offline"));
    };
    show_screen();
    listen();
    FunderFinderProbe::add_to_call_intake(*Screen, QStringLiteral("in-water"));
    FunderFinderProbe::find_again(*Screen);
    // The row is free at once, although the old read is still held at the gate.
    EXPECT_EQ(card_button(QStringLiteral("in-water"), QStringLiteral("intake"))->text(), "Add to Call Intake");
    Gate->release(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return FunderFinderProbe::live_threads(*Screen).isEmpty(); }, 10000));
    // Delivers anything the finished worker left queued, so the checks for nothing do not pass too
    // early.
    QCoreApplication::processEvents();
    EXPECT_TRUE(Log.isEmpty());
    EXPECT_TRUE(calls().isEmpty());
}

TEST_F(FunderFinderIntake, AnExistingCallOfTheSameFundOpensWithoutANewOne) {
    GrantCall Typed;
    // Differs from "Water Fund" in capitals and a trailing space, and still counts as the same
    // title.
    Typed.Title = QStringLiteral("water fund ");
    Typed.DonorName = QStringLiteral("Asha Trust");
    // Saved before the screen is shown, so the match comes from the stored calls and not from
    // anything this screen made.
    const qint64 Id = GrantCallRepository().save(Typed);
    GrantCall Other;
    Other.Title = QStringLiteral("School Labs");
    Other.DonorName = QStringLiteral("Another Funder");
    GrantCallRepository().save(Other);
    show_screen();
    listen();
    EXPECT_EQ(card_button(QStringLiteral("in-water"), QStringLiteral("intake"))->text(), "Open in Call Intake");
    // Another funder's call of the same name is not this fund's.
    EXPECT_EQ(card_button(QStringLiteral("in-labs"), QStringLiteral("intake"))->text(), "Add to Call Intake");
    FunderFinderProbe::add_to_call_intake(*Screen, QStringLiteral("in-water"));
    // No "ensured" entry, as no call was made.
    EXPECT_EQ(Log, QStringList{"open " + QString::number(Id)});
    EXPECT_TRUE(FunderFinderProbe::created_ids(*Screen).isEmpty());
}

TEST_F(FunderFinderIntake, AStoreFailureSaysSoAndTheNextClickTriesAgain) {
    // An empty fetcher: there is no page to read, so the draft is tried within the call and the
    // checks need no wait.
    Options.FetchPage = PageFetcher();
    show_screen();
    listen();
    // Makes SQLite refuse each insert into the table while reads go on working. Its message does
    // not reach the status line.
    run_sql("CREATE TRIGGER refuse BEFORE INSERT ON grant_calls BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    FunderFinderProbe::add_to_call_intake(*Screen, QStringLiteral("in-water"));
    EXPECT_TRUE(Log.isEmpty());
    EXPECT_EQ(status_text(*Screen),
              "4 open funds for India, from Settings. Couldn't add this call to Call Intake. Try again.");
    // The row offers the action again instead of staying in its reading state, which lets the next
    // click retry.
    EXPECT_EQ(card_button(QStringLiteral("in-water"), QStringLiteral("intake"))->text(), "Add to Call Intake");

    run_sql("DROP TRIGGER refuse");
    FunderFinderProbe::add_to_call_intake(*Screen, QStringLiteral("in-water"));
    // "ensured" and "open" from the second try alone, since the failed one logged nothing.
    EXPECT_EQ(Log.size(), 2);
    EXPECT_TRUE(FunderFinderProbe::live_threads(*Screen).isEmpty());
}

}  // namespace
