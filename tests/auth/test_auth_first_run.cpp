/*
 * Exercises the first runs of AuthService against files in a temporary data folder: sign-up, the
 * stored sign-in state, locks, and what the first account writes into the organisation profile and
 * the regional settings. A new AuthService on the same folder plays the part of a program restart,
 * so many tests close one in an inner block before they touch files or open the next. Table-driven
 * tests give each case its own TemporaryHome, so accounts do not carry over. Where locks must run
 * out, a PinnedClock is moved forward instead of waiting.
 */
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <functional>
#include <ostream>

#include "auth/auth_service.h"
#include "platform/config.h"
#include "platform/locale/locale_service.h"
#include "storage/repositories/ngo_profile_repository.h"
#include "tests/support/local_accounts.h"
#include "tests/support/pinned_clock.h"

namespace {

const QString EMAIL = QStringLiteral("amina@example.org");
const QString PASSWORD = QStringLiteral("river-bend-42");

// Fixes all but the address and the organisation. The password is PASSWORD in each account made
// here, so a later sign-in with it is the correct one. Organization may be empty.
SignUpResult sign_up(AuthService& Service, const QString& Email, const QString& Organization) {
    return Service.sign_up(QStringLiteral("Amina Okafor"), Email, QStringLiteral("+254 700 000000"),
                           QStringLiteral("Kenya"), Organization, PASSWORD);
}

class AuthFirstRunTest : public AuthScreenTest {};

}  // namespace

// The case prepares the folder, signs up in one service, lets After change the folder, then signs
// in from a second service. Recovery code and session are checked too, since each depends on what
// the first start left on disk.
TEST_F(AuthFirstRunTest, ACrashDuringTheFirstStartLocksNobodyOut) {
    // Each case stops the first sign-up part-way, as a kill or power cut would: the next
    // start must let the new account in with its password.
    const struct {
        const char* Name;
        // Both hooks must be callable, as the loop calls them without a check; a case with nothing
        // to do passes an empty lambda.
        std::function<void(const QString& DataDir)> Before;  // before the first start
        std::function<void(const QString& DataDir)> After;   // once the sign-up returned
    } Cases[] = {
        {"storage.key left empty by an older version",
         [](const QString& DataDir) { write_test_file(DataDir + QStringLiteral("/storage.key"), QByteArray()); },
         [](const QString&) {}},
    };
    for (const auto& Case : Cases) {
        TemporaryHome CaseHome;
        Case.Before(CaseHome.data_dir());
        std::optional<QString> RecoveryCode;
        {
            // The block ends this service before After runs, so the next one has only the stored
            // files to go by.
            AuthService First;
            const SignUpResult Created = sign_up(First, EMAIL, QStringLiteral("Lake Basin Trust"));
            // An ASSERT, because the code is dereferenced further down.
            ASSERT_TRUE(Created.Success && Created.RecoveryCode) << Case.Name;
            RecoveryCode = Created.RecoveryCode;
        }
        Case.After(CaseHome.data_dir());

        AuthService Next;
        const SignInResult Result = Next.sign_in(EMAIL, PASSWORD);
        EXPECT_EQ(Result.Status, QStringLiteral("ok")) << Case.Name;
        // An empty object means that the sign-in reports no lock; a locked one carries its details
        // here.
        EXPECT_EQ(Result.Info, JsonValue::object()) << Case.Name;
        // A third service, which has not signed in itself, finds the session that Next stored.
        EXPECT_EQ(AuthService().resolve_gate(), GATE_SIGNED_IN) << Case.Name << ": the session was kept";
        // The code handed out by the first service must still work in the second, and the password
        // it sets must then open the account.
        EXPECT_TRUE(Next.reset_password_with_recovery_code(EMAIL, *RecoveryCode, QStringLiteral("new-pass-2")))
            << Case.Name;
        EXPECT_EQ(Next.sign_in(EMAIL, QStringLiteral("new-pass-2")).Status, QStringLiteral("ok")) << Case.Name;
    }
}

// The signed state and its key are stored before the first account exists, so no
// cut-short sign-up can leave accounts without them; a sign-up that cannot store them makes
// no account and says why, and the next start is a first run still.
TEST_F(AuthFirstRunTest, ASignUpThatCannotStoreItsStateMakesNoAccount) {
    // A folder under the file's name makes the write fail without any change of permissions.
    ASSERT_TRUE(QDir().mkpath(auth_state_path()));  // a folder where the file belongs
    {
        AuthService First;
        const SignUpResult Refused = sign_up(First, EMAIL, QStringLiteral("Lake Basin Trust"));
        EXPECT_FALSE(Refused.Success);
        EXPECT_EQ(Refused.Message, MESSAGE_STATE_NOT_SAVED);
        // A code without an account behind it would mislead the person who writes it down.
        EXPECT_FALSE(Refused.RecoveryCode);
        EXPECT_EQ(First.resolve_gate(), GATE_SIGNUP) << "no account was made";
    }
    // The removal must come before the second try, which would otherwise meet the same obstacle.
    ASSERT_TRUE(QDir(auth_state_path()).removeRecursively());
    {
        // The new service shows that the refused try left nothing behind that would turn the gate
        // to login. The same address can then sign up, so no half-made account holds it.
        AuthService Again;
        EXPECT_EQ(Again.resolve_gate(), GATE_SIGNUP);
        ASSERT_TRUE(sign_up(Again, EMAIL, QStringLiteral("Lake Basin Trust")).Success);
    }
    EXPECT_EQ(AuthService().sign_in(EMAIL, PASSWORD).Status, QStringLiteral("ok"));
}

// Five misses lock an address. Removing the state file or the key that signs it (the
// encrypted store, its key file), alone or together, is a changed state: a lock is not
// lifted, the account stays locked with that reason over a restart until the lock's end.
// Only a folder without accounts is a first run.
TEST_F(AuthFirstRunTest, RemovingTheStateWithItsKeyLiftsNoLock) {
    const struct {
        const char* Name;
        QStringList Removed;  // files of the data folder
    } Cases[] = {
        {"auth.state and secure_data.enc", {QStringLiteral("auth.state"), QStringLiteral("secure_data.enc")}},
        {"auth.state and storage.key", {QStringLiteral("auth.state"), QStringLiteral("storage.key")}},
        {"auth.state alone", {QStringLiteral("auth.state")}},
        {"secure_data.enc alone", {QStringLiteral("secure_data.enc")}},
        {"all three", {QStringLiteral("auth.state"), QStringLiteral("secure_data.enc"), QStringLiteral("storage.key")}},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TemporaryHome CaseHome;
        // Time stands still between the steps, which allows the exact comparison of the remaining
        // seconds below.
        PinnedClock Clock;
        {
            AuthService Service;
            ASSERT_TRUE(sign_up(Service, EMAIL, QStringLiteral("Lake Basin Trust")).Success);
            for (int Miss = 0; Miss < LOCKOUT_ATTEMPT_THRESHOLD; ++Miss) {
                Service.sign_in(EMAIL, QStringLiteral("wrong-pass-1"));
            }
            // The correct password is refused here, which shows that the lock holds whatever is
            // typed. It also proves the starting point: without a lock, the removals below would
            // have nothing to lift.
            ASSERT_EQ(Service.sign_in(EMAIL, PASSWORD).Status, QStringLiteral("locked"));
        }
        for (const QString& Name : Case.Removed) {
            // An ASSERT, since a file that was not there to remove would leave the case testing
            // something else.
            ASSERT_TRUE(QFile::remove(CaseHome.data_dir() + QLatin1Char('/') + Name)) << Name.toStdString();
        }
        for (int Start = 0; Start < 2; ++Start) {  // the lock outlives a restart
            AuthService Service;
            // The account is still in the database, so the missing files do not turn this into a
            // first run.
            EXPECT_EQ(Service.resolve_gate(), GATE_LOGIN);
            const SignInResult Result = Service.sign_in(EMAIL, PASSWORD);
            EXPECT_EQ(Result.Status, QStringLiteral("locked")) << Start;
            EXPECT_EQ(Result.Info.value(QStringLiteral("reason")).to_string(), LOCK_REASON_STATE_CHANGED) << Start;
            // The full length is expected on both starts, because the clock has not moved since
            // the files were removed.
            EXPECT_EQ(Result.Info.value(QStringLiteral("seconds_remaining")).to_int(), LOCKOUT_MAX_SECONDS) << Start;
        }
        // Moving by exactly the full length must be enough: the lock is over at its end, not a
        // second later.
        Clock.advance_seconds(LOCKOUT_MAX_SECONDS);
        EXPECT_EQ(AuthService().sign_in(EMAIL, PASSWORD).Status, QStringLiteral("ok"));
    }

    // Without accounts the same files missing are a first run: sign-up, then sign-in.
    for (const bool WithLeftovers : {false, true}) {
        SCOPED_TRACE(WithLeftovers ? "a state left from before any account" : "a fresh folder");
        TemporaryHome CaseHome;
        if (WithLeftovers) {
            AuthService().sign_out();  // stores the state and its key with no account
            // This leaves a stored state without the encrypted store it was saved with. With an
            // account present that would mean a lock; with none it must not.
            ASSERT_TRUE(QFile::remove(CaseHome.data_dir() + QStringLiteral("/secure_data.enc")));
        }
        {
            AuthService Service;
            EXPECT_EQ(Service.resolve_gate(), GATE_SIGNUP);
            ASSERT_TRUE(sign_up(Service, EMAIL, QStringLiteral("Lake Basin Trust")).Success);
        }
        const SignInResult Result = AuthService().sign_in(EMAIL, PASSWORD);
        EXPECT_EQ(Result.Status, QStringLiteral("ok"));
        // The account made after the leftovers must not inherit a lock or its reason.
        EXPECT_EQ(Result.Info, JsonValue::object());
    }
}

// Puts both kinds of lock on one account, one after the other: first the state file is removed,
// then, once that lock has run out, wrong passwords are tried. The reason must be there for the
// first and gone for the second.
TEST_F(AuthFirstRunTest, ALockForRemovedRecordsSaysSoAndALockForWrongPasswordsDoesNot) {
    PinnedClock Clock;
    const QString Other = QStringLiteral("bola@example.org");
    {
        AuthService Service;
        ASSERT_TRUE(sign_up(Service, EMAIL, QStringLiteral("Lake Basin Trust")).Success);
        // A second account shows that the changed state locks more than the first one. Its
        // organisation is left empty.
        ASSERT_TRUE(sign_up(Service, Other, QString()).Success);
    }
    // The service above has ended by now, so it cannot write the file again after the removal.
    QFile::remove(auth_state_path());
    for (int Start = 0; Start < 2; ++Start) {  // the reason outlives a restart
        AuthService Service;
        for (const QString& Email : {EMAIL, Other}) {
            const SignInResult Result = Service.sign_in(Email, PASSWORD);
            EXPECT_EQ(Result.Status, QStringLiteral("locked"));
            EXPECT_EQ(Result.Info.value(QStringLiteral("reason")).to_string(), LOCK_REASON_STATE_CHANGED);
        }
    }

    // The first lock must run out before the misses, or the sign-in at the end would still meet
    // that lock and its reason.
    Clock.advance_seconds(LOCKOUT_MAX_SECONDS);
    AuthService Service;
    // This success separates the two locks: from here on, the account is open and the misses start
    // a new one.
    ASSERT_EQ(Service.sign_in(EMAIL, PASSWORD).Status, QStringLiteral("ok"));
    for (int Miss = 0; Miss < LOCKOUT_ATTEMPT_THRESHOLD; ++Miss) {
        Service.sign_in(EMAIL, QStringLiteral("wrong-pass-1"));
    }
    const SignInResult Locked = Service.sign_in(EMAIL, PASSWORD);
    EXPECT_EQ(Locked.Status, QStringLiteral("locked"));
    // The test is for the key itself, as an empty reason would still be an entry.
    EXPECT_FALSE(Locked.Info.contains(QStringLiteral("reason"))) << "wrong passwords began this one";
}

// A name counts as missing when there is no profile, when it is empty or when it is blanks only.
// For "  " the sign-up's organisation is taken; "Riverside Schools" stays as it is.
TEST_F(AuthFirstRunTest, TheFirstAccountNamesTheOrganisationProfileOnlyWhenItHasNoName) {
    const struct {
        const char* Name;
        // No value and an empty text are different cases: the first saves no profile at all, the
        // second saves one without a name.
        std::optional<QString> Stored;  // the profile's name before the sign-up; none: no profile
        QString Expected;
    } Cases[] = {
        {"no profile yet", std::nullopt, QStringLiteral("Lake Basin Trust")},
        {"the empty profile of the first start", QString(), QStringLiteral("Lake Basin Trust")},
        {"a name of blanks only", QStringLiteral("  "), QStringLiteral("Lake Basin Trust")},
        {"a name already there", QStringLiteral("Riverside Schools"), QStringLiteral("Riverside Schools")},
    };
    for (const auto& Case : Cases) {
        TemporaryHome CaseHome;
        if (Case.Stored) {
            NGOProfile Profile;
            Profile.NGOName = *Case.Stored;
            // A second field tells filling in the name apart from replacing the whole profile.
            Profile.Mission = QStringLiteral("Clean water for every village.");
            NGOProfileRepository().save(Profile);
        }
        AuthService Service;
        // The blanks around the name are deliberate: the expected "Lake Basin Trust" has none, so
        // the sign-up must trim it.
        ASSERT_TRUE(sign_up(Service, EMAIL, QStringLiteral("  Lake Basin Trust ")).Success) << Case.Name;
        const std::optional<NGOProfile> Profile = NGOProfileRepository().get_by_organization(DEFAULT_ORGANIZATION_ID);
        // Must stop the test on failure, since Profile is dereferenced next.
        ASSERT_TRUE(Profile.has_value()) << Case.Name;
        EXPECT_EQ(Profile->NGOName, Case.Expected) << Case.Name;
        if (Case.Stored) {
            EXPECT_EQ(Profile->Mission, QStringLiteral("Clean water for every village.")) << "the rest is kept";
        }
        // A later account never renames the organisation.
        ASSERT_TRUE(sign_up(Service, QStringLiteral("bola@example.org"), QStringLiteral("Other Org")).Success);
        EXPECT_EQ(NGOProfileRepository().get_by_organization(DEFAULT_ORGANIZATION_ID)->NGOName, Case.Expected);
    }
}

// Two decisions are tested apart. The profile takes the country only if it has none, and the
// regional settings follow only if their source is "default". With Nepal stored and India signed
// up, the profile stays Nepal while the settings become IN, INR and month 4. With the source
// "user" or "detected", the profile becomes India but the settings stay US, USD and month 1.
TEST_F(AuthFirstRunTest, TheFirstAccountsCountryFillsTheProfileAndSetsARegionNobodyChose) {
    const struct {
        const char* Name;
        QString Country;        // as the sign-up page offers it
        QString StoredCountry;  // the profile's before the sign-up
        QString RegionSource;   // config.json's before the sign-up
        // Empty for "Other", which names no country: the profile gets none and the settings keep
        // their US values.
        QString ExpectedCountry;
        QString ExpectedTerritory;
        QString ExpectedCurrency;
        // Checked apart from the currency, because they need not belong together: Myanmar expects
        // MMK with the number format "US" and the date order "DMY".
        QString ExpectedNumberFormat;
        QString ExpectedDateFormat;
        // A month number from 1, so 4 is April and 10 is October.
        int ExpectedFiscalYearStart;
    } Cases[] = {
        {"India on a new computer", QStringLiteral("India"), QString(), QStringLiteral("default"),
         QStringLiteral("India"), QStringLiteral("IN"), QStringLiteral("INR"), QStringLiteral("INDIAN"),
         QStringLiteral("DMY"), 4},
        {"a profile that names its country already", QStringLiteral("India"), QStringLiteral("Nepal"),
         QStringLiteral("default"), QStringLiteral("Nepal"), QStringLiteral("IN"), QStringLiteral("INR"),
         QStringLiteral("INDIAN"), QStringLiteral("DMY"), 4},
        {"a region the person chose in Settings", QStringLiteral("India"), QString(), QStringLiteral("user"),
         QStringLiteral("India"), QStringLiteral("US"), QStringLiteral("USD"), QStringLiteral("US"),
         QStringLiteral("MDY"), 1},
        {"a region found from the connection", QStringLiteral("India"), QString(), QStringLiteral("detected"),
         QStringLiteral("India"), QStringLiteral("US"), QStringLiteral("USD"), QStringLiteral("US"),
         QStringLiteral("MDY"), 1},
        {"a country the table names otherwise", QStringLiteral("Myanmar"), QString(), QStringLiteral("default"),
         QStringLiteral("Myanmar"), QStringLiteral("MM"), QStringLiteral("MMK"), QStringLiteral("US"),
         QStringLiteral("DMY"), 10},
        {"Other", QStringLiteral("Other"), QString(), QStringLiteral("default"), QString(), QStringLiteral("US"),
         QStringLiteral("USD"), QStringLiteral("US"), QStringLiteral("MDY"), 1},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TemporaryHome CaseHome;
        AppConfig Settings = AppConfig::load();
        // Just the source is changed, so the US values expected in the untouched cases are those a
        // new home starts with.
        Settings.region_source = Case.RegionSource;
        Settings.save();
        // The service is one shared instance that outlives the cases; without the reload it would
        // still hold the region of the case before.
        LocaleService::instance().reload();
        // With no stored country no profile is saved, so the sign-up also has to make one.
        if (!Case.StoredCountry.isEmpty()) {
            NGOProfile Profile;
            Profile.Country = Case.StoredCountry;
            NGOProfileRepository().save(Profile);
        }
        AuthService Service;
        // The blank put before the country must be trimmed: " India" has to be stored as "India"
        // and still find its region.
        ASSERT_TRUE(Service
                        .sign_up(QStringLiteral("Asha Rao"), EMAIL, QStringLiteral("+91 98765 43210"),
                                 QStringLiteral(" ") + Case.Country, QStringLiteral("Lake Basin Trust"), PASSWORD)
                        .Success);
        const std::optional<NGOProfile> Profile = NGOProfileRepository().get_by_organization(DEFAULT_ORGANIZATION_ID);
        ASSERT_TRUE(Profile.has_value());
        EXPECT_EQ(Profile->Country, Case.ExpectedCountry);
        const AppConfig Stored = AppConfig::load();
        EXPECT_EQ(Stored.currency_territory.value(), Case.ExpectedTerritory);
        EXPECT_EQ(Stored.currency_code.value(), Case.ExpectedCurrency);
        EXPECT_EQ(Stored.number_format.value(), Case.ExpectedNumberFormat);
        EXPECT_EQ(Stored.date_format.value(), Case.ExpectedDateFormat);
        EXPECT_EQ(Stored.fiscal_year_start_month.value(), Case.ExpectedFiscalYearStart);
        // The test does not reload the service after the sign-up, so a match shows that the
        // sign-up itself brought the running instance up to date.
        EXPECT_EQ(LocaleService::instance().currency_code(), Case.ExpectedCurrency) << "amounts follow at once";

        // A later account changes neither.
        ASSERT_TRUE(Service
                        .sign_up(QStringLiteral("Bola Ade"), QStringLiteral("bola@example.org"),
                                 QStringLiteral("+234 800 000 0000"), QStringLiteral("Nigeria"), QString(), PASSWORD)
                        .Success);
        // The case "Other" is the telling one: its profile still has no country here, so Nigeria
        // would fill it if a later account counted.
        EXPECT_EQ(NGOProfileRepository().get_by_organization(DEFAULT_ORGANIZATION_ID)->Country, Case.ExpectedCountry);
        EXPECT_EQ(AppConfig::load().currency_code.value(), Case.ExpectedCurrency);
    }
}
