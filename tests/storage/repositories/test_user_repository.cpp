/*
 * Runs the user store through creating, finding, updating and listing accounts, and checks the UTC
 * text it writes for times. The UserStore tests run once per parameter of the shared fixture,
 * build a UserRepository on _db_path and compare accounts, raw SQL values or full database dumps.
 * Equal dumps before and after a step show that it changed nothing. The time tests need no
 * database, and the last test uses a file whose users table has other columns.
 */
#include <gtest/gtest.h>
#include <QDateTime>

#include "storage/repositories/user_repository.h"
#include "tests/storage/repositories/store_test_support.h"
#include "tests/support/pinned_clock.h"
#include "utils/clock.h"

namespace {

// The Id is left empty for the store to assign. An empty CreatedAt makes create() stamp the row
// with the current time, which the listing test relies on; a given one is kept as it is.
UserAccount account(const QString& Email, const QString& CreatedAt = QString(),
                    const std::optional<QString>& LastLoginAt = std::nullopt) {
    return UserAccount(std::nullopt, QStringLiteral("Ana Silva \u00e7"), Email, QStringLiteral("+254 700 000000"),
                       QStringLiteral("Kenya"), QStringLiteral("Asha Trust"), QStringLiteral("pbkdf2$1$salt$hash"),
                       QStringLiteral("pbkdf2$1$salt$recovery"), ROLE_OWNER, CreatedAt, LastLoginAt);
}

// UTC with offset; a six-digit fraction unless the microseconds are zero.
const QRegularExpression UTC_STAMP(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d(\\.\\d{6})?\\+00:00$"));

// The age is measured against the system clock, five seconds either way, so this does not suit a
// stamp made under a PinnedClock set to another time. A failed ASSERT leaves only this helper, and
// the calling test goes on.
void expect_recent_utc(const QString& Stamp) {
    EXPECT_TRUE(UTC_STAMP.match(Stamp).hasMatch()) << Stamp.toStdString();
    const QDateTime When = QDateTime::fromString(Stamp, Qt::ISODateWithMs);
    ASSERT_TRUE(When.isValid()) << Stamp.toStdString();
    EXPECT_LE(qAbs(When.secsTo(QDateTime::currentDateTimeUtc())), 5) << Stamp.toStdString();
}

}  // namespace

class UserStore : public StoreTest {};

TEST_P(UserStore, FirstAccountRoundTripsWithEveryField) {
    const UserRepository Store(_db_path);
    expect_head_columns("users");
    EXPECT_FALSE(Store.has_any_account());
    EXPECT_TRUE(Store.list_all().isEmpty());

    const UserAccount Given =
        account(QStringLiteral("  Ana.Silva@Example.ORG\t"), QStringLiteral("2026-03-05T14:07:09.123456+00:00"),
                QStringLiteral("2026-03-06T08:00:00+00:00"));
    const UserAccount Copy = Given;
    EXPECT_EQ(Store.create(Given), 1);
    EXPECT_EQ(Given, Copy);  // neither Id nor Email is written back
    EXPECT_TRUE(Store.has_any_account());

    UserAccount Expected = Given;
    Expected.Id = 1;
    Expected.Email = QStringLiteral("ana.silva@example.org");
    EXPECT_EQ(Store.get_by_id(1), Expected);
    EXPECT_EQ(Store.list_all(), QList<UserAccount>{Expected});
    EXPECT_FALSE(Store.get_by_id(2).has_value());

    if (starts_at_head()) {
        expect_head_schema(_db_path);
    }
    const QStringList Before = database_dump(_db_path);
    // Opening the store a second time on the same file must not alter the database.
    const UserRepository Again(_db_path);
    EXPECT_EQ(database_dump(_db_path), Before);
}

TEST_P(UserStore, AddressesAreTrimmedAndLowerCasedEverywhere) {
    const UserRepository Store(_db_path);
    // The leading character is a no-break space, so trimming has to cover Unicode spaces as well
    // as ASCII ones.
    Store.create(account(QStringLiteral("\u00a0Ana.Silva@Example.ORG ")));
    const QString Stored = QStringLiteral("ana.silva@example.org");
    // Read by plain SQL, so that a lookup which tidied the address on the way out could not hide
    // an untidy row.
    ASSERT_EQ(sql_value(QStringLiteral("SELECT email FROM users")).toString(), Stored);

    const QStringList Spellings = {Stored, QStringLiteral("ANA.SILVA@EXAMPLE.ORG"),
                                   QStringLiteral("\t ana.Silva@example.org \n"),
                                   QStringLiteral("\u2003Ana.silva@EXAMPLE.org")};
    for (const QString& Spelling : Spellings) {
        const std::optional<UserAccount> Found = Store.get_by_email(Spelling);
        ASSERT_TRUE(Found.has_value()) << Spelling.toStdString();
        EXPECT_EQ(Found->Email, Stored);
    }
    EXPECT_FALSE(Store.get_by_email(QStringLiteral("ana silva@example.org")).has_value());

    // Each update uses another spelling, so each method has to normalise its own argument; the one
    // for record_login() starts with an em space.
    Store.update_password_hash(Spellings.at(1), QStringLiteral("new-password-hash"));
    Store.update_recovery_hash(Spellings.at(2), QStringLiteral("new-recovery-hash"));
    // Checked before record_login() so that the time found later can only come from that call.
    EXPECT_FALSE(Store.get_by_email(Stored)->LastLoginAt.has_value());
    Store.record_login(Spellings.at(3));
    const UserAccount Updated = *Store.get_by_email(Stored);
    EXPECT_EQ(Updated.PasswordHash, QStringLiteral("new-password-hash"));
    EXPECT_EQ(Updated.RecoveryHash, QStringLiteral("new-recovery-hash"));
    ASSERT_TRUE(Updated.LastLoginAt.has_value());
    expect_recent_utc(*Updated.LastLoginAt);

    // Another spelling of a stored address is refused by the table and changes nothing.
    const QStringList Before = database_dump(_db_path);
    for (const QString& Spelling : Spellings) {
        EXPECT_THROW(Store.create(account(Spelling)), SqliteError) << Spelling.toStdString();
    }
    // Updates for an address no account has change nothing and report nothing.
    Store.update_password_hash(QStringLiteral("nobody@example.org"), QStringLiteral("x"));
    Store.update_recovery_hash(QStringLiteral("nobody@example.org"), QStringLiteral("x"));
    Store.record_login(QStringLiteral("nobody@example.org"));
    EXPECT_EQ(database_dump(_db_path), Before);
}

TEST_P(UserStore, CreationTimesAreUtcTextAndAccountsListInCreationOrder) {
    const UserRepository Store(_db_path);
    for (const char* Email : {"zed@example.org", "amy@example.org", "mo@example.org"}) {
        Store.create(account(QString::fromLatin1(Email)));
    }
    // The list would start with amy if sorted by address; zed first and Ids 1, 2, 3 show the order
    // of insertion.
    const QList<UserAccount> Accounts = Store.list_all();
    ASSERT_EQ(Accounts.size(), 3);
    EXPECT_EQ(Accounts.at(0).Email, QStringLiteral("zed@example.org"));
    EXPECT_EQ(Accounts.at(2).Email, QStringLiteral("mo@example.org"));
    for (int Position = 0; Position < 3; ++Position) {
        EXPECT_EQ(Accounts.at(Position).Id, Position + 1);
        expect_recent_utc(Accounts.at(Position).CreatedAt);
        EXPECT_FALSE(Accounts.at(Position).LastLoginAt.has_value());
    }
}

TEST(UserTimeText, SixDigitFractionOrNone) {
    const qint64 At = QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9), Qt::UTC).toSecsSinceEpoch() * 1'000'000;
    // Zero microseconds drop the fraction, 5 is padded to .000005, and 999999 stays in second 09
    // instead of rounding up to 10.
    const struct {
        qint64 Micros;
        const char* Text;
    } Cases[] = {
        {At, "2026-03-05T14:07:09+00:00"},
        {At + 123456, "2026-03-05T14:07:09.123456+00:00"},
        {At + 5, "2026-03-05T14:07:09.000005+00:00"},
        {At + 999999, "2026-03-05T14:07:09.999999+00:00"},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(UserRepository::format_utc_timestamp(Case.Micros), QString::fromLatin1(Case.Text));
    }
}

TEST(UserTimeText, TheStoreReadsThePinnedClock) {
    // This is 1,772,719,629 seconds after the epoch plus one microsecond, a step too fine for the
    // milliseconds of QDateTime, so the last digit shows whether precision is kept.
    PinnedClock Clock(1'772'719'629'000'001);
    EXPECT_EQ(utc_now_microseconds(), Clock.now());
    EXPECT_EQ(UserRepository::utc_timestamp_now(), QStringLiteral("2026-03-05T14:07:09.000001+00:00"));
    EXPECT_EQ(parse_utc_timestamp(UserRepository::utc_timestamp_now()), Clock.now());
}

// GoogleTest runs TEST_P bodies only once their suite is instantiated; the plain TEST cases do not
// depend on this line.
INSTANTIATE_STORE_TESTS(UserStore);

class UserTableOfAnotherShape : public TempHomeTest {};

TEST_F(UserTableOfAnotherShape, IsLeftAsItIs) {
    const QString DbPath = home() + QStringLiteral("/other.db");
    {
        SqliteConnection Connection(DbPath);
        Connection.exec(QStringLiteral("CREATE TABLE users (id INTEGER PRIMARY KEY, email TEXT, nickname TEXT)"));
        Connection.execute(QStringLiteral("INSERT INTO users (email, nickname) VALUES ('a@b.c', 'A')"));
    }
    const QStringList Before = database_dump(DbPath);
    const UserRepository Store(DbPath);
    EXPECT_EQ(database_dump(DbPath), Before);
    // The table has a row but no column for a password hash, among others, so this check must not
    // depend on them.
    EXPECT_TRUE(Store.has_any_account());
}
