/*
 * Checks two caches that keep JSON files in the same folder: FundCallCache stores one page per
 * fund Id, FundFeedCache a single list of funds with the time it was fetched. The tests go through
 * save and load, then read or overwrite the files directly to pin the exact text on disk and the
 * answer to damaged content. The folder does not exist until something writes to it, so the first
 * reads in a test also cover the missing folder.
 */
#include <gtest/gtest.h>
#include <QDir>
#include <QFileInfo>

#include "storage/repositories/fund_call_cache.h"
#include "tests/support/temp_home.h"

namespace {

FundCall sample_fund(const QString& Id) {
    FundCall Fund;
    Fund.Id = Id;
    Fund.FundName = QStringLiteral("Community Fund");
    Fund.FunderName = QStringLiteral("A Foundation");
    Fund.DetailUrl = QStringLiteral("https://example.org/call");
    Fund.EligibleCountries = {QStringLiteral("IN"), QStringLiteral("GB")};
    Fund.Kind = QStringLiteral("grant");
    Fund.Summary = QStringLiteral("Up to \u00a310,000 for local groups.");
    Fund.DurationDays = 240;
    return Fund;
}

}  // namespace

class FundCache : public TempHomeTest {
protected:
    QString folder() const { return home() + QStringLiteral("/data/fund_calls"); }
};

// An Id becomes a file name by turning each character that is not a letter, digit, "_" or "-" into
// one "-". The six characters of "../../" thus give six dashes, leaving no separator that could
// lead out of the folder. Letters outside ASCII stay, and an empty Id falls back to "fund". The
// mapping is not unique, so load has to compare Ids as well.
TEST_F(FundCache, SafeFileNamesStayInsideTheFolder) {
    const FundCallCache Cache(folder());
    const struct {
        QString Id;
        QString File;
    } Cases[] = {
        {QStringLiteral("Call 2027/Round.1"), QStringLiteral("Call-2027-Round-1.json")},
        {QString(), QStringLiteral("fund.json")},
        {QStringLiteral("../../etc/passwd"), QStringLiteral("------etc-passwd.json")},
        {QStringLiteral("caf\u00e9-\u57fa\u91d1_1"), QStringLiteral("caf\u00e9-\u57fa\u91d1_1.json")},
        {QStringLiteral("cafe\u0301"), QStringLiteral("cafe-.json")},  // a combining accent is not a letter
        {QStringLiteral("a.b"), QStringLiteral("a-b.json")},
    };
    for (const auto& Case : Cases) {
        const QString Path = Cache.path_for(Case.Id);
        EXPECT_EQ(QFileInfo(Path).fileName(), Case.File) << Case.Id.toStdString();
        EXPECT_EQ(QFileInfo(Path).absolutePath(), folder());
    }
}

TEST_F(FundCache, PagesRoundTripInOrderAndRefuseForeignIds) {
    const FundCallCache Cache(folder());
    EXPECT_FALSE(Cache.load(QStringLiteral("a.b")).has_value());
    JsonValue Record = JsonValue::object();
    // The fund_id inside the record is what load compares with the requested Id, because the file
    // name alone cannot tell "a.b" from "a-b".
    Record.insert(QStringLiteral("fund_id"), QStringLiteral("a.b"));
    Record.insert(QStringLiteral("zeta"), QStringLiteral("\u00a3 5"));
    Record.insert(QStringLiteral("alpha"), JsonValue::array());
    Cache.save(QStringLiteral("a.b"), Record);

    EXPECT_EQ(Cache.load(QStringLiteral("a.b")), Record);
    EXPECT_FALSE(Cache.load(QStringLiteral("a-b")).has_value());  // same file, another fund
    const QByteArray Text = read_test_file(Cache.path_for(QStringLiteral("a.b")));
    // Keys keep their insertion order (zeta before alpha), the pound sign is written as raw UTF-8
    // rather than an escape, and no newline ends the file.
    EXPECT_EQ(Text, QByteArray("{\n  \"fund_id\": \"a.b\",\n  \"zeta\": \"\xc2\xa3 5\",\n  \"alpha\": []\n}"));

    // A record without fund_id gives load nothing to compare, so it is returned for both Ids that
    // share the file.
    JsonValue Anonymous = JsonValue::object();
    Anonymous.insert(QStringLiteral("title"), QStringLiteral("x"));
    Cache.save(QStringLiteral("a-b"), Anonymous);
    EXPECT_TRUE(Cache.load(QStringLiteral("a.b")).has_value());
    EXPECT_TRUE(Cache.load(QStringLiteral("a-b")).has_value());

    // A top-level array, text that is not JSON and a byte that is invalid in UTF-8 all count as a
    // missing page; load does not throw for them.
    for (const QByteArray& Bad : {QByteArray("[1]"), QByteArray("not json"), QByteArray("{\"a\": \"\xff\"}")}) {
        write_test_file(Cache.path_for(QStringLiteral("bad")), Bad);
        EXPECT_FALSE(Cache.load(QStringLiteral("bad")).has_value()) << Bad.constData();
    }
}

TEST_F(FundCache, CountAndClearTouchOnlyFilesOfTheCache) {
    const FundCallCache Cache(folder());
    EXPECT_EQ(Cache.count(), 0);
    // Clearing a missing folder removes nothing and must not create it.
    EXPECT_EQ(Cache.clear(), 0);
    EXPECT_FALSE(QFileInfo::exists(folder()));

    Cache.save(QStringLiteral("one"), JsonValue::object());
    FundFeedCache(folder()).save({sample_fund(QStringLiteral("x"))});
    write_test_file(folder() + QStringLiteral("/two.json.tmp"), "{");
    QDir().mkpath(folder() + QStringLiteral("/folder.json"));
    // The two threes cover different entries. clear removes the page, the feed list and the
    // leftover .tmp file, but not the directory named folder.json. That directory is the 1 still
    // counted afterwards, so it was part of the first count too.
    EXPECT_EQ(Cache.count(), 3);
    EXPECT_EQ(Cache.clear(), 3);
    EXPECT_EQ(Cache.count(), 1);
    EXPECT_TRUE(QFileInfo(folder() + QStringLiteral("/folder.json")).isDir());
}

TEST_F(FundCache, FeedListKeepsUsableRowsAndItsTime) {
    const FundFeedCache Feed(folder());
    EXPECT_TRUE(Feed.is_stale());
    EXPECT_FALSE(Feed.load().second.has_value());

    // The 900 milliseconds are dropped on saving, so the time reads back as 10:15:30 exactly.
    const QDateTime At(QDate(2026, 12, 16), QTime(10, 15, 30, 900));
    FundCall Second = sample_fund(QStringLiteral("b"));
    // An unset duration must come back unset, not as zero.
    Second.DurationDays.reset();
    Second.EligibleCountries = {GLOBAL_COUNTRY};
    Feed.save({sample_fund(QStringLiteral("a")), Second}, At);
    EXPECT_TRUE(
        read_test_file(Feed.Path()).startsWith("{\n  \"fetched_at\": \"2026-12-16T10:15:30\",\n  \"funds\": ["));

    const auto [Rows, FetchedAt] = Feed.load();
    ASSERT_EQ(Rows.size(), 2);
    EXPECT_EQ(Rows.at(0), sample_fund(QStringLiteral("a")));
    EXPECT_EQ(Rows.at(1), Second);
    EXPECT_TRUE(Rows.at(1).IsGlobal());
    EXPECT_EQ(*FetchedAt, QDateTime(QDate(2026, 12, 16), QTime(10, 15, 30)));

    // Exactly six hours old is fresh; one second later stale; a future time is fresh.
    EXPECT_FALSE(Feed.is_stale(QDateTime(QDate(2026, 12, 16), QTime(16, 15, 30))));
    EXPECT_TRUE(Feed.is_stale(QDateTime(QDate(2026, 12, 16), QTime(16, 15, 31))));
    EXPECT_FALSE(Feed.is_stale(QDateTime(QDate(2026, 12, 15), QTime(10, 0))));

    // An empty list is still a successful fetch: its time is stored, so the cache counts as fresh.
    Feed.save({}, At);
    EXPECT_TRUE(Feed.load().first.isEmpty());
    EXPECT_FALSE(Feed.is_stale(At));
}

// Row "b" lacks Kind and row "c" has an empty Id, so both go without affecting their neighbours.
// Row "a" survives an unknown key and null countries, and "d" survives absent optional fields,
// which read as empty. A fetched_at with only a date means midnight.
TEST_F(FundCache, UnusableRowsAreDroppedAlone) {
    write_test_file(FundFeedCache(folder()).Path(), R"({"fetched_at": "2026-12-16", "funds": [
        {"Id": "a", "FundName": "A", "FunderName": "F", "DetailUrl": "https://a", "Kind": "grant", "Summary": "s",
         "Extra": 1, "EligibleCountries": null},
        {"Id": "b", "FundName": "B", "FunderName": "F", "DetailUrl": "https://b", "Summary": "no kind"},
        {"Id": "", "FundName": "C", "FunderName": "F", "DetailUrl": "https://c", "Kind": "grant", "Summary": "s"},
        {"Id": "d", "FundName": "D", "FunderName": "F", "DetailUrl": "https://d", "Kind": "grant", "Summary": "s"}
    ]})");
    const auto [Rows, FetchedAt] = FundFeedCache(folder()).load();
    ASSERT_EQ(Rows.size(), 2);
    EXPECT_EQ(Rows.at(0).Id, QStringLiteral("a"));
    EXPECT_TRUE(Rows.at(0).EligibleCountries.isEmpty());
    EXPECT_EQ(Rows.at(1).Id, QStringLiteral("d"));
    EXPECT_EQ(Rows.at(1).OpenedOn, QString());
    EXPECT_EQ(*FetchedAt, QDateTime(QDate(2026, 12, 16), QTime(0, 0)));

    // Without a readable fetched_at there is no time to measure age from, so the list is stale
    // whatever rows it holds.
    for (const char* Text : {R"({"funds": []})", R"({"fetched_at": "soon", "funds": []})", "[]", "{"}) {
        write_test_file(FundFeedCache(folder()).Path(), Text);
        EXPECT_FALSE(FundFeedCache(folder()).load().second.has_value()) << Text;
        EXPECT_TRUE(FundFeedCache(folder()).is_stale()) << Text;
    }
}

TEST_F(FundCache, FailedSaveKeepsThePreviousFile) {
    const FundCallCache Cache(folder());
    JsonValue First = JsonValue::object();
    First.insert(QStringLiteral("v"), 1);
    Cache.save(QStringLiteral("f"), First);
    // A folder where the temporary file must go makes the write fail.
    QDir().mkpath(Cache.path_for(QStringLiteral("f")) + QStringLiteral(".tmp"));
    JsonValue Second = JsonValue::object();
    Second.insert(QStringLiteral("v"), 2);
    // The new text goes to the .tmp path first, so a failure there leaves the finished file with
    // its old content.
    EXPECT_THROW(Cache.save(QStringLiteral("f"), Second), FundCacheError);
    EXPECT_EQ(Cache.load(QStringLiteral("f")), First);
}
