/*
 * Runs AppConfig against a real config.json in a temporary home, through load, change, save and
 * load again. Most tests write raw text, load it, then compare both the values in memory and the
 * JSON left on disk, since a load may correct a value without writing it back. Text that cannot be
 * used has to survive beside the new file or in place, and copies loaded side by side must not
 * undo each other's saves. The last tests cover how the database path follows its folder and how
 * that folder is locked.
 */
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/app_paths.h"
#include "platform/config.h"
#include "platform/crash_logger.h"
#include "tests/support/temp_home.h"
#include "utils/json_text.h"

namespace {

// The order is part of the stored format: the first test compares it with the file index by index.
// A setting added or removed changes this list and the count of 29 that several tests check.
const char* FIELD_ORDER[] = {"db_path",
                             "resources_path",
                             "theme",
                             "auto_save",
                             "use_slm",
                             "slm_model",
                             "ai_model_choice",
                             "has_completed_permission_setup",
                             "font_family",
                             "font_small",
                             "font_medium",
                             "font_large",
                             "base_font_tier",
                             "region_source",
                             "currency_territory",
                             "currency_code",
                             "currency_symbol_position",
                             "currency_decimals",
                             "currency_show_code",
                             "number_format",
                             "date_format",
                             "language",
                             "paper_size",
                             "fiscal_year_start_month",
                             "time_zone",
                             "measurement_unit",
                             "proposal_regenerate_warning_dismissed",
                             "dashboard_hero",
                             "receipt_public_key"};

}  // namespace

// Reads and writes the file directly, not through AppConfig, so a test sees what is stored and not
// what a load made of it.
class Settings : public TempHomeTest {
protected:
    QString config_path() const { return home() + QStringLiteral("/Tallowmere_Data/config.json"); }
    void write_config(const QByteArray& Text) { write_test_file(config_path(), Text); }
    JsonValue stored() const { return parse_json_utf8(read_test_file(config_path())); }
    // The pattern needs the ".bad-" part, so config.json itself is not counted.
    QStringList aside_files() const {
        return QDir(home() + QStringLiteral("/Tallowmere_Data"))
            .entryList(QStringList{QStringLiteral("config.json.bad-*")}, QDir::Files);
    }
};

// No file exists yet, so this load both returns the defaults and creates the file.
TEST_F(Settings, FirstLoadWritesEveryDefaultInFieldOrder) {
    const AppConfig Config = AppConfig::load();
    EXPECT_EQ(Config.db_path.value(), home() + QStringLiteral("/Tallowmere_Data/proposals.db"));
    EXPECT_EQ(Config.resources_path.value(), resources_dir());
    EXPECT_EQ(Config.currency_code.value(), QStringLiteral("USD"));
    EXPECT_EQ(Config.font_medium.value(), 16);

    const QByteArray Text = read_test_file(config_path());
    EXPECT_FALSE(Text.endsWith('\n'));
    EXPECT_TRUE(Text.startsWith("{\n    \"db_path\": "));
    for (char Byte : Text) {
        // The cast matters where char is signed: a byte such as 0xC3 would be negative there and
        // pass as below 0x80.
        ASSERT_LT(static_cast<unsigned char>(Byte), 0x80) << "file must be ASCII";
    }
    const JsonValue Stored = stored();
    // Fatal on purpose, as the loop below reads members 0 to 28 and must not run past a shorter
    // list.
    ASSERT_EQ(Stored.members().size(), 29);
    for (int I = 0; I < 29; ++I) {
        EXPECT_EQ(Stored.members().at(I).first, QString::fromLatin1(FIELD_ORDER[I]));
    }
    EXPECT_EQ(Stored.value(QStringLiteral("use_slm")), JsonValue(true));
    EXPECT_EQ(Stored.value(QStringLiteral("slm_model")), JsonValue("qwen2.5:0.5b"));
    EXPECT_EQ(Stored.value(QStringLiteral("receipt_public_key")).to_string(),
              QStringLiteral("14832fd86716419f9e1f00a73208fdefde7e6b449386f81e3a1ce650e6b8606c"));
}

// Sizes are snapped to 12, 16 or 18 and then kept from falling: 18, 12, 12 becomes 18, 18, 18. The
// trio 12, 14, 16 without a tier gets 18 as its large size, while the same trio with
// "base_font_tier" keeps 16. A missing tier alone does not cause that, since 15, 15, 15 gives 16
// throughout.
TEST_F(Settings, ValidationSnapsAndClampsAsBuilt) {
    const struct {
        const char* Json;
        int Small, Medium, Large;
    } Sizes[] = {
        {R"({"font_small": 12, "font_medium": 14, "font_large": 16})", 12, 16, 18},  // before the tiers existed
        {R"({"font_small": 12, "font_medium": 14, "font_large": 16, "base_font_tier": "small"})", 12, 16, 16},
        {R"({"font_small": 18, "font_medium": 12, "font_large": 12})", 18, 18, 18},
        {R"({"font_small": 12, "font_medium": 18, "font_large": 16})", 12, 18, 18},
        {R"({"font_small": 15, "font_medium": 15, "font_large": 15})", 16, 16, 16},
        {R"({"font_small": 13, "font_medium": 17, "font_large": 400})", 12, 18, 18},
        {R"({"font_small": 0, "font_medium": 14.0, "font_large": 17.4})", 12, 16, 18},
    };
    // The JSON text is printed with each failure because the rows have no names.
    for (const auto& Case : Sizes) {
        write_config(Case.Json);
        const AppConfig Config = AppConfig::load();
        EXPECT_EQ(Config.font_small.value(), Case.Small) << Case.Json;
        EXPECT_EQ(Config.font_medium.value(), Case.Medium) << Case.Json;
        EXPECT_EQ(Config.font_large.value(), Case.Large) << Case.Json;
    }

    // A bad value in these fields is repaired on its own, and the rest of the file stays in use.
    // That holds even for a wrong type, such as the number given for "date_format" or the null for
    // "currency_symbol_position".
    write_config(R"({"currency_decimals": 7, "fiscal_year_start_month": 13, "number_format": "us",
        "dashboard_hero": "Resume", "paper_size": "Legal", "measurement_unit": "mm", "date_format": 5,
        "base_font_tier": "huge", "currency_symbol_position": null})");
    AppConfig Config = AppConfig::load();
    // Decimals are clamped to the nearest bound, so 7 becomes 3, but month 13 goes back to 1 and
    // not to 12.
    EXPECT_EQ(Config.currency_decimals.value(), 3);
    EXPECT_EQ(Config.fiscal_year_start_month.value(), 1);
    // Letter case is forgiven here: "us" is taken as "US" and not replaced by a default.
    EXPECT_EQ(Config.number_format.value(), QStringLiteral("US"));
    EXPECT_EQ(Config.dashboard_hero.value(), QStringLiteral("deadlines"));
    EXPECT_EQ(Config.paper_size.value(), QStringLiteral("A4"));
    EXPECT_EQ(Config.measurement_unit.value(), QStringLiteral("cm"));
    EXPECT_EQ(Config.date_format.value(), QStringLiteral("MDY"));
    EXPECT_EQ(Config.base_font_tier.value(), QStringLiteral("medium"));
    EXPECT_EQ(Config.currency_symbol_position.value(), QStringLiteral("before"));

    // The other ends of the ranges: -2 decimals rise to 0, and month 12 is still valid and stays.
    write_config(R"({"currency_decimals": -2, "fiscal_year_start_month": 12})");
    Config = AppConfig::load();
    EXPECT_EQ(Config.currency_decimals.value(), 0);
    EXPECT_EQ(Config.fiscal_year_start_month.value(), 12);
}

TEST_F(Settings, LoadDoesNotRewriteTheFileAndSaveNormalisesIt) {
    write_config(R"({"db_path": "/elsewhere/my.db", "resources_path": "/nowhere", "unknown": 1, "theme": "dark"})");
    AppConfig Config = AppConfig::load();
    EXPECT_EQ(Config.db_path.value(), QStringLiteral("/elsewhere/my.db"));
    // The stored resources path is ignored in favour of the one found at run time, whereas a
    // database path outside the data folder is respected.
    EXPECT_EQ(Config.resources_path.value(), resources_dir());
    EXPECT_EQ(Config.theme.value(), QStringLiteral("dark"));
    EXPECT_TRUE(stored().contains(QStringLiteral("unknown")));  // untouched until the next save

    // One changed field is enough for the save to write the full set: the unknown key goes, the
    // fields missing from the file appear, and the resources path is corrected on disk too.
    Config.use_slm = false;
    Config.save();
    const JsonValue Stored = stored();
    EXPECT_FALSE(Stored.contains(QStringLiteral("unknown")));
    EXPECT_EQ(Stored.members().size(), 29);
    EXPECT_EQ(Stored.value(QStringLiteral("resources_path")).to_string(), resources_dir());
    EXPECT_EQ(Stored.value(QStringLiteral("db_path")).to_string(), QStringLiteral("/elsewhere/my.db"));
    EXPECT_EQ(Stored.value(QStringLiteral("use_slm")), JsonValue(false));
    EXPECT_EQ(Stored.value(QStringLiteral("theme")).to_string(), QStringLiteral("dark"));
}

// The texts fail in different ways: empty, not JSON, an array at the top, a string for a size, a
// number for a path, and a byte that is not valid UTF-8. Unlike the repairable values above, each
// of these condemns the whole file.
TEST_F(Settings, UnusableFileIsMovedAsideAndLogged) {
    const QByteArray Unusable[] = {
        "", "not json", "[1, 2]", R"({"font_small": "14"})", R"({"db_path": 5})", "{\"theme\": \"\xff\"}"};
    int Expected = 0;
    for (const QByteArray& Text : Unusable) {
        write_config(Text);
        const AppConfig Config = AppConfig::load();
        ++Expected;
        // The default 12 shows that nothing was salvaged, not even from the text that holds "14"
        // as a string.
        EXPECT_EQ(Config.font_small.value(), 12) << Text.constData();
        EXPECT_EQ(stored().members().size(), 29) << "defaults written";
        const QStringList Aside = aside_files();
        // Files set aside pile up over the loop, so the third round must find three. Loads in
        // quick succession therefore need distinct aside names, or an earlier copy would be
        // overwritten.
        ASSERT_EQ(Aside.size(), Expected) << Text.constData();
        // The unusable text is kept, byte for byte, beside the new file.
        bool Kept = false;
        // Looks through all the copies, as the listing does not tell which one this round added.
        for (const QString& Name : Aside) {
            Kept |= read_test_file(home() + QStringLiteral("/Tallowmere_Data/") + Name) == Text;
        }
        EXPECT_TRUE(Kept) << Text.constData();
    }
    const QByteArray Log = read_test_file(crash_log_file());
    EXPECT_EQ(Log.count("config: unusable settings file moved to"), Expected);
}

TEST_F(Settings, UnusableFileThatCannotBeMovedAsideIsLeftUntouched) {
    // The file opens, but its aside name would pass the system's limit on a path.
    const QString DataDir = move_home_deep(temp_home(), 4068);
    const QString Path = DataDir + QStringLiteral("/config.json");
    write_test_file(Path, "not json");

    const AppConfig Config = AppConfig::load();
    EXPECT_EQ(Config.currency_code.value(), QStringLiteral("USD"));  // the defaults, in memory only
    EXPECT_EQ(read_test_file(Path), QByteArray("not json"));
    // The second load meets the same bad file and again falls back to defaults. Saving from that
    // state has to throw, because writing would destroy the only copy of the user's text.
    AppConfig Changed = AppConfig::load();
    Changed.language = QStringLiteral("fr");
    EXPECT_THROW(Changed.save(), ConfigError);
    EXPECT_EQ(read_test_file(Path), QByteArray("not json"));
    // The wildcard would also list an aside copy or a leftover whose name begins with config.json,
    // so neither may exist.
    EXPECT_EQ(QDir(DataDir).entryList({QStringLiteral("config.json*")}, QDir::Files),
              QStringList{QStringLiteral("config.json")});
    EXPECT_TRUE(read_test_file(crash_log_file()).contains("could not be moved aside"));
}

TEST_F(Settings, SaveWritesOnlyThisCopysChangesOverTheFile) {
    // Creates the file first, so that the two copies below start from the same stored values.
    AppConfig::load();
    AppConfig Screen = AppConfig::load();
    AppConfig Region = AppConfig::load();

    Region.currency_code = QStringLiteral("INR");
    Region.save();
    Screen.font_family = QStringLiteral("Inter");
    Screen.save();  // an older copy: must not undo INR

    // Screen was loaded before INR was saved and still held USD. Its save wrote the font alone and
    // took the currency from the file, so both changes are there.
    AppConfig Fresh = AppConfig::load();
    EXPECT_EQ(Fresh.currency_code.value(), QStringLiteral("INR"));
    EXPECT_EQ(Fresh.font_family.value(), QStringLiteral("Inter"));
    EXPECT_EQ(Screen.currency_code.value(), QStringLiteral("INR"));  // the saving copy now holds the file

    // Assigning the value the copy already had is still a change of this copy.
    AppConfig Stale = AppConfig::load();
    AppConfig Other = AppConfig::load();
    Other.paper_size = QStringLiteral("Letter");
    Other.save();
    // A save that looked for changes by comparing values would see A4 against A4, write nothing
    // for this field and leave Letter in the file. The assignment itself has to count.
    Stale.paper_size = QStringLiteral("A4");
    Stale.save();
    EXPECT_EQ(AppConfig::load().paper_size.value(), QStringLiteral("A4"));
}

// A save may use a helper file on the way, but once it returns the folder lists config.json alone.
TEST_F(Settings, SaveNeverLeavesAHalfWrittenFile) {
    AppConfig Config = AppConfig::load();
    Config.language = QStringLiteral("fr");
    Config.save();
    const QStringList Left = QDir(home() + QStringLiteral("/Tallowmere_Data")).entryList(QDir::Files);
    EXPECT_EQ(Left, QStringList{QStringLiteral("config.json")});
}

TEST_F(Settings, NonAsciiIsEscapedAndReadBack) {
    AppConfig Config = AppConfig::load();
    Config.font_family = QStringLiteral("Noto Sans \u0926\u0947\u0935\u0928\u093e\u0917\u0930\u0940");
    Config.save();
    // The doubled backslashes make this a search for the escape sequences themselves, spelled in
    // ASCII, and not for the Devanagari letters.
    EXPECT_TRUE(read_test_file(config_path()).contains("Noto Sans \\u0926\\u0947"));
    EXPECT_EQ(AppConfig::load().font_family.value(), Config.font_family.value());
}

TEST_F(Settings, DatabasePathInTheMovedFormerFolderFollowsTheMove) {
    const QString Legacy = home() + QStringLiteral("/Cinderbrook_Data");
    // The path goes into the JSON without escaping, so the temporary home must not contain quotes
    // or backslashes.
    const QByteArray Text = "{\"db_path\": \"" + (Legacy + QStringLiteral("/proposals.db")).toUtf8() + "\"}";
    write_test_file(Legacy + QStringLiteral("/config.json"), Text);
    write_test_file(Legacy + QStringLiteral("/proposals.db"), "x");

    const AppConfig Config = AppConfig::load();  // runs the move first
    EXPECT_FALSE(QFileInfo::exists(Legacy));
    // The stored path names a folder that no longer exists after the move, so it has to be
    // redirected or the database would appear lost.
    EXPECT_EQ(Config.db_path.value(), home() + QStringLiteral("/Tallowmere_Data/proposals.db"));
    EXPECT_TRUE(QFileInfo::exists(Config.db_path.value()));
}

TEST_F(Settings, DatabasePathIntoAFormerFolderStillInPlaceIsKept) {
    // Both folders exist: nothing moved, the stored path is used as it is.
    const QString Legacy = home() + QStringLiteral("/Cinderbrook_Data");
    write_test_file(Legacy + QStringLiteral("/proposals.db"), "x");
    // Writing the settings creates the new data folder beside the former one, which is what keeps
    // the move from happening.
    write_config("{\"db_path\": \"" + (Legacy + QStringLiteral("/proposals.db")).toUtf8() + "\"}");
    EXPECT_EQ(AppConfig::load().db_path.value(), Legacy + QStringLiteral("/proposals.db"));
}

// The allowed sizes are 12, 16 and 18. 14 lies 2 away from both 12 and 16 and goes up to 16; 17
// likewise goes to 18. Values beyond either end take the nearest size, so -5 gives 12 and 99 gives
// 18.
TEST(SettingsSizes, SnapPrefersTheLargerSizeOnATie) {
    const std::pair<double, int> Cases[] = {{14, 16}, {17, 18}, {13, 12}, {0, 12}, {99, 18}, {16, 16}, {-5, 12}};
    for (const auto& [Value, Expected] : Cases) {
        EXPECT_EQ(snap_to_allowed_size(Value), Expected) << Value;
    }
}

// A database inside the data folder is stored relative to it, so a folder copied to another
// home, or restored from a backup elsewhere, reads and writes its own database: the paths
// older versions stored whole, into this folder or into the folder it was copied from, are
// read as this folder's. A database kept elsewhere keeps its whole path.
TEST_F(Settings, ADatabaseInTheDataFolderGoesWithTheFolder) {
    const QString Own = home() + QStringLiteral("/Tallowmere_Data");
    // Only the existence of these files matters, not their content: a foreign path is redirected
    // into this folder when the same file is found here. There is no other.db, so that row keeps
    // its path.
    write_test_file(Own + QStringLiteral("/proposals.db"), "x");
    write_test_file(Own + QStringLiteral("/team/shared.db"), "x");
    // Stored is what the file holds before the load, Read the path the program gets, and Written
    // what the file holds after a save.
    const struct {
        const char* Name;
        QString Stored;
        QString Read;
        QString Written;
    } Cases[] = {
        {"relative", "proposals.db", Own + "/proposals.db", "proposals.db"},
        {"whole path into this folder", Own + "/team/shared.db", Own + "/team/shared.db", "team/shared.db"},
        {"whole path into the folder it was copied from", "/home/asha/Tallowmere_Data/proposals.db",
         Own + "/proposals.db", "proposals.db"},
        {"a copy without that file", "/home/asha/Tallowmere_Data/other.db", "/home/asha/Tallowmere_Data/other.db",
         "/home/asha/Tallowmere_Data/other.db"},
        {"elsewhere", "/srv/ngo/proposals.db", "/srv/ngo/proposals.db", "/srv/ngo/proposals.db"},
    };
    for (const auto& Case : Cases) {
        write_config("{\"db_path\": \"" + Case.Stored.toUtf8() + "\", \"theme\": \"light\"}");
        AppConfig Config = AppConfig::load();
        EXPECT_EQ(Config.db_path.value(), Case.Read) << Case.Name;
        // Only the theme changes, yet the save also turns a whole path such as Own +
        // "/team/shared.db" into "team/shared.db".
        Config.theme = QStringLiteral("dark");
        Config.save();
        EXPECT_EQ(stored().value(QStringLiteral("db_path")).to_string(), Case.Written) << Case.Name;
        // Loading once more proves that the shortened form leads back to the same database.
        EXPECT_EQ(AppConfig::load().db_path.value(), Case.Read) << Case.Name;
    }
    // A new folder stores its database by name alone.
    QFile::remove(config_path());
    EXPECT_EQ(AppConfig::load().db_path.value(), Own + "/proposals.db");
    EXPECT_EQ(stored().value(QStringLiteral("db_path")).to_string(), "proposals.db");
}

// The lock covers the database that is opened: one in another data folder is refused while
// a program holds that folder, and taken otherwise.
TEST_F(Settings, TheDatabaseFolderIsLockedWhereverItLies) {
    const QString Other = home() + QStringLiteral("/copy/Tallowmere_Data");
    write_test_file(Other + QStringLiteral("/proposals.db"), "x");
    // No settings are loaded in this test, so the folder has to be made here; a missing one gives
    // Unavailable, as the last check shows.
    QDir().mkpath(data_dir_path());
    EXPECT_EQ(lock_database_folder(data_dir_path() + QStringLiteral("/proposals.db")), DataDirLock::State::Taken);
    {
        // Stands in for the other program. The lock lasts as long as this object, and the end of
        // the block frees the folder for the next attempt.
        const DataDirLock Running(Other);
        ASSERT_EQ(Running.state(), DataDirLock::State::Taken);
        EXPECT_EQ(lock_database_folder(Other + QStringLiteral("/proposals.db")), DataDirLock::State::HeldElsewhere);
    }
    // The lock outlives this call, which is why the next check is refused although no lock object
    // is in sight here.
    EXPECT_EQ(lock_database_folder(Other + QStringLiteral("/proposals.db")), DataDirLock::State::Taken);
    // Now this program holds it: another taker is refused.
    EXPECT_EQ(DataDirLock(Other).state(), DataDirLock::State::HeldElsewhere);
    EXPECT_EQ(lock_database_folder(home() + QStringLiteral("/missing/proposals.db")), DataDirLock::State::Unavailable);
}
