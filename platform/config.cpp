#include "platform/config.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cmath>
#include <optional>

#include "platform/app_paths.h"
#include "platform/config_notifier.h"
#include "platform/crash_logger.h"
#include "utils/clock.h"
#include "utils/json_text.h"
#include "utils/save_file.h"

namespace {

const QString CONFIG_FILE_NAME = QStringLiteral("config.json");

bool one_of(const QString& Value, std::initializer_list<const char*> Allowed) {
    for (const char* Option : Allowed) {
        if (Value == QLatin1String(Option)) {
            return true;
        }
    }
    return false;
}

// Reads a member for a field of the given type. Text and boolean members of the wrong
// JSON type take the field's default; numeric fields refuse anything but a number.
void read_member(const JsonValue& Object, const char* Key, ConfigField<QString>& Field, const QString& Default) {
    const JsonValue* Member = Object.find(QLatin1String(Key));
    if (Member) {
        Field = Member->is_string() ? Member->to_string() : Default;
    }
}

void read_member(const JsonValue& Object, const char* Key, ConfigField<bool>& Field, bool Default) {
    const JsonValue* Member = Object.find(QLatin1String(Key));
    if (Member) {
        Field = Member->is_bool() ? Member->to_bool() : Default;
    }
}

double number_member(const JsonValue& Object, const char* Key, double Default) {
    const JsonValue* Member = Object.find(QLatin1String(Key));
    if (!Member) {
        return Default;
    }
    if (Member->is_bool()) {
        return Member->to_bool() ? 1.0 : 0.0;
    }
    if (!Member->is_number() || !std::isfinite(Member->to_double())) {
        throw ConfigError(QStringLiteral("The setting \"%1\" is not a number.").arg(QLatin1String(Key)));
    }
    return Member->to_double();
}

void read_member(const JsonValue& Object, const char* Key, ConfigField<int>& Field, int Default) {
    const double Value = number_member(Object, Key, Default);
    // A fraction in an integer setting is taken to the nearest whole number.
    Field = static_cast<int>(std::clamp(std::round(Value), -1.0e9, 1.0e9));
}

JsonValue to_json_value(const QString& Value) {
    return JsonValue(Value);
}
JsonValue to_json_value(bool Value) {
    return JsonValue(Value);
}
JsonValue to_json_value(int Value) {
    return JsonValue(Value);
}

QString time_stamp() {
    return local_now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
}

// Moves an unusable settings file aside so that nothing the user had is lost, and
// records why. Returns false when it could not be moved.
bool move_aside(const QString& FilePath, const std::exception& Why) {
    QString Target = FilePath + QStringLiteral(".bad-") + time_stamp();
    for (int Counter = 2; QFileInfo::exists(Target); ++Counter) {
        Target = FilePath + QStringLiteral(".bad-") + time_stamp() + QStringLiteral("-%1").arg(Counter);
    }
    const bool Moved = QFile::rename(FilePath, Target);
    log_exception(Moved ? QStringLiteral("config: unusable settings file moved to %1").arg(Target)
                        : QStringLiteral("config: unusable settings file could not be moved aside"),
                  Why);
    return Moved;
}

// A database path stored while the data folder still had its former name points into a
// folder that was since moved; follow the move.
QString follow_moved_data_dir(const QString& StoredPath) {
    const QString Clean = QDir::cleanPath(StoredPath);
    for (const QString& Legacy : legacy_data_dir_paths()) {
        const QString Prefix = QDir::cleanPath(Legacy) + QLatin1Char('/');
        if (Clean.startsWith(Prefix) && !QFileInfo::exists(Legacy)) {
            return QDir(data_dir_path()).filePath(Clean.mid(Prefix.size()));
        }
    }
    return StoredPath;
}

// The database path as config.json holds it. A path inside the data folder is stored
// relative to it, so a folder copied or moved elsewhere (another home, a backup restored)
// keeps using its own database rather than the first folder's.
QString stored_db_path(const QString& DbPath, const QString& ConfigDir) {
    const QString Folder = QDir::cleanPath(QDir(ConfigDir).absolutePath());
    const QString Clean = QDir::cleanPath(QDir(ConfigDir).absoluteFilePath(DbPath));
    if (Clean.startsWith(Folder + QLatin1Char('/'))) {
        return Clean.mid(Folder.size() + 1);
    }
    return DbPath;
}

// The database path a stored text names. A relative path lies in the data folder; so does
// an absolute one into this folder, and one that older versions stored into a data folder
// of the same name elsewhere (the folder was copied or restored there) when this folder
// holds the file: the copy reads its own database.
QString resolved_db_path(const QString& Stored, const QString& ConfigDir) {
    const QString Followed = follow_moved_data_dir(Stored);
    if (QDir::isRelativePath(Followed)) {
        return QDir::cleanPath(QDir(ConfigDir).filePath(Followed));
    }
    const QString Clean = QDir::cleanPath(Followed);
    const QString Own = QDir::cleanPath(QDir(ConfigDir).absolutePath());
    if (Clean.startsWith(Own + QLatin1Char('/'))) {
        return Clean;
    }
    const QString Marker = QLatin1Char('/') + QDir(Own).dirName() + QLatin1Char('/');
    const qsizetype At = Clean.lastIndexOf(Marker);
    if (At >= 0) {
        const QString Inside = QDir(Own).filePath(Clean.mid(At + Marker.size()));
        if (QFileInfo(Inside).isFile()) {
            return Inside;
        }
    }
    return Followed;
}

// The record stored in FilePath, or nothing when the file is missing. Throws on a file
// that cannot be used.
std::optional<AppConfig> read_file(const QString& FilePath, const QString& ConfigDir) {
    QFile File(FilePath);
    if (!File.exists()) {
        return std::nullopt;
    }
    if (!File.open(QIODevice::ReadOnly)) {
        throw ConfigError(QStringLiteral("The settings file could not be read: %1").arg(File.errorString()));
    }
    const JsonValue Data = parse_json_utf8(File.readAll());
    if (!Data.is_object()) {
        throw ConfigError(QStringLiteral("The settings file does not hold a JSON object."));
    }
    return AppConfig::from_json(Data, ConfigDir);
}

void write_file(const QString& FilePath, const QString& Text) {
    QSaveFile File(FilePath);
    if (!File.open(QIODevice::WriteOnly)) {
        throw ConfigError(
            QStringLiteral("The settings could not be saved to %1: %2").arg(FilePath, File.errorString()));
    }
    if (!write_and_commit(File, Text.toUtf8())) {
        throw ConfigError(
            QStringLiteral("The settings could not be saved to %1: %2").arg(FilePath, File.errorString()));
    }
}

}  // namespace

int snap_to_allowed_size(double Value) {
    int Best = ALLOWED_FONT_SIZES.back();
    double BestDistance = std::fabs(Value - Best);
    // Largest first, so that a tie keeps the larger size.
    for (auto It = ALLOWED_FONT_SIZES.rbegin(); It != ALLOWED_FONT_SIZES.rend(); ++It) {
        const double Distance = std::fabs(Value - *It);
        if (Distance < BestDistance) {
            Best = *It;
            BestDistance = Distance;
        }
    }
    return Best;
}

AppConfig::AppConfig(const QString& DbPath, const QString& ResourcesPath) {
    db_path._value = DbPath;
    resources_path._value = ResourcesPath;
    validate();
    clear_assigned(true);
}

void AppConfig::validate() {
    const auto index_of = [](int Size) {
        return static_cast<int>(std::find(ALLOWED_FONT_SIZES.begin(), ALLOWED_FONT_SIZES.end(), Size) -
                                ALLOWED_FONT_SIZES.begin());
    };
    const int SmallIndex = index_of(snap_to_allowed_size(font_small._value));
    const int MediumIndex = std::max(index_of(snap_to_allowed_size(font_medium._value)), SmallIndex);
    const int LargeIndex = std::max(index_of(snap_to_allowed_size(font_large._value)), MediumIndex);
    font_small._value = ALLOWED_FONT_SIZES.at(SmallIndex);
    font_medium._value = ALLOWED_FONT_SIZES.at(MediumIndex);
    font_large._value = ALLOWED_FONT_SIZES.at(LargeIndex);

    if (!one_of(base_font_tier._value, {"small", "medium", "large"})) base_font_tier._value = QStringLiteral("medium");
    if (!one_of(currency_symbol_position._value, {"before", "after"}))
        currency_symbol_position._value = QStringLiteral("before");
    currency_decimals._value = std::max(std::min(currency_decimals._value, 3), 0);
    if (!one_of(number_format._value, {"US", "EU", "SPACE", "INDIAN"})) number_format._value = QStringLiteral("US");
    if (!one_of(date_format._value, {"DMY", "MDY", "ISO", "LONG", "DMY_DOT"}))
        date_format._value = QStringLiteral("MDY");
    if (!one_of(paper_size._value, {"A4", "Letter"})) paper_size._value = QStringLiteral("A4");
    if (fiscal_year_start_month._value < 1 || fiscal_year_start_month._value > 12) fiscal_year_start_month._value = 1;
    if (!one_of(measurement_unit._value, {"cm", "inch"})) measurement_unit._value = QStringLiteral("cm");
    if (!one_of(dashboard_hero._value, {"deadlines", "resume"})) dashboard_hero._value = QStringLiteral("deadlines");
}

void AppConfig::clear_assigned(bool AllAssigned) {
#define TALLOWMERE_CLEAR_FIELD(Type, Name, Default) Name._assigned = AllAssigned;
    TALLOWMERE_CONFIG_FIELDS(TALLOWMERE_CLEAR_FIELD)
#undef TALLOWMERE_CLEAR_FIELD
}

AppConfig AppConfig::from_json(const JsonValue& Object, const QString& ConfigDir) {
    AppConfig Record;
#define TALLOWMERE_READ_FIELD(Type, Name, Default) read_member(Object, #Name, Record.Name, Default);
    TALLOWMERE_CONFIG_FIELDS(TALLOWMERE_READ_FIELD)
#undef TALLOWMERE_READ_FIELD

    const JsonValue* StoredDbPath = Object.find(QStringLiteral("db_path"));
    if (StoredDbPath && !StoredDbPath->is_string()) {
        throw ConfigError(QStringLiteral("The setting \"db_path\" is not text."));
    }
    Record.db_path._value = StoredDbPath ? resolved_db_path(StoredDbPath->to_string(), ConfigDir)
                                         : QDir(ConfigDir).filePath(QStringLiteral("proposals.db"));
    // Whatever the file says, the program's own resources are used.
    Record.resources_path._value = resources_dir();

    double Sizes[3] = {number_member(Object, "font_small", 12), number_member(Object, "font_medium", 16),
                       number_member(Object, "font_large", 18)};
    // Files from before the size tiers carry 12/14/16 without a tier; they mean 12/16/18.
    if (!Object.contains(QStringLiteral("base_font_tier")) && Sizes[0] == PRE_MIGRATION_DEFAULT_SIZES[0] &&
        Sizes[1] == PRE_MIGRATION_DEFAULT_SIZES[1] && Sizes[2] == PRE_MIGRATION_DEFAULT_SIZES[2]) {
        Sizes[0] = ALLOWED_FONT_SIZES[0];
        Sizes[1] = ALLOWED_FONT_SIZES[1];
        Sizes[2] = ALLOWED_FONT_SIZES[2];
    }
    // Snap the raw values, not rounded integers: 17.4 is nearer to 18 than to 16.
    Record.font_small._value = snap_to_allowed_size(Sizes[0]);
    Record.font_medium._value = snap_to_allowed_size(Sizes[1]);
    Record.font_large._value = snap_to_allowed_size(Sizes[2]);

    Record.validate();
    Record.clear_assigned(false);
    return Record;
}

JsonValue AppConfig::to_json() const {
    JsonValue Object = JsonValue::object();
#define TALLOWMERE_WRITE_FIELD(Type, Name, Default) Object.insert(QStringLiteral(#Name), to_json_value(Name._value));
    TALLOWMERE_CONFIG_FIELDS(TALLOWMERE_WRITE_FIELD)
#undef TALLOWMERE_WRITE_FIELD
    Object.insert(QStringLiteral("db_path"), to_json_value(stored_db_path(db_path._value, data_dir_path())));
    return Object;
}

QString AppConfig::to_json_text() const {
    return write_json(to_json(), JsonStyle::Settings);
}

bool AppConfig::operator==(const AppConfig& Other) const {
#define TALLOWMERE_COMPARE_FIELD(Type, Name, Default) \
    if (Name._value != Other.Name._value) return false;
    TALLOWMERE_CONFIG_FIELDS(TALLOWMERE_COMPARE_FIELD)
#undef TALLOWMERE_COMPARE_FIELD
    return true;
}

QString AppConfig::config_file_path() {
    return QDir(data_dir_path()).filePath(CONFIG_FILE_NAME);
}

AppConfig AppConfig::load() {
    const QString ConfigDir = data_dir();
    const QString FilePath = QDir(ConfigDir).filePath(CONFIG_FILE_NAME);
    try {
        if (std::optional<AppConfig> Stored = read_file(FilePath, ConfigDir)) {
            return *Stored;
        }
    } catch (const AppError& Error) {
        if (!move_aside(FilePath, Error)) {
            // It could not be kept aside: use the defaults but leave the file as it is.
            return AppConfig(QDir(ConfigDir).filePath(QStringLiteral("proposals.db")), resources_dir());
        }
    }
    AppConfig Defaults(QDir(ConfigDir).filePath(QStringLiteral("proposals.db")), resources_dir());
    Defaults.save();
    return Defaults;
}

void AppConfig::save() {
    const QString ConfigDir = data_dir();
    const QString FilePath = QDir(ConfigDir).filePath(CONFIG_FILE_NAME);
    std::optional<AppConfig> OnDisk;
    try {
        OnDisk = read_file(FilePath, ConfigDir);
    } catch (const AppError& Error) {
        if (!move_aside(FilePath, Error)) {
            throw ConfigError(
                QStringLiteral("The settings file %1 cannot be used and could not be moved aside.").arg(FilePath));
        }
    }
    AppConfig Merged = *this;
    if (OnDisk) {
        Merged = *OnDisk;
#define TALLOWMERE_MERGE_FIELD(Type, Name, Default) \
    if (Name._assigned) Merged.Name._value = Name._value;
        TALLOWMERE_CONFIG_FIELDS(TALLOWMERE_MERGE_FIELD)
#undef TALLOWMERE_MERGE_FIELD
    }
    write_file(FilePath, Merged.to_json_text());
    *this = Merged;
    clear_assigned(false);
    emit config_notifier().Changed();
}

ConfigNotifier& config_notifier() {
    static ConfigNotifier Notifier;
    return Notifier;
}
