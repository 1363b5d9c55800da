#pragma once

#include <QString>
#include <array>

#include "utils/app_error.h"

class JsonValue;

// The only text sizes, in pixels, that the three font tiers may take, smallest first.
inline constexpr std::array<int, 3> ALLOWED_FONT_SIZES{12, 16, 18};
// What settings files written before the size tiers existed carry by default.
inline constexpr std::array<int, 3> PRE_MIGRATION_DEFAULT_SIZES{12, 14, 16};

// The maker's service signs each password-reset receipt with Ed25519; the program checks
// the signature with the public key in the setting receipt_public_key, 64 hexadecimal
// digits (the raw 32 bytes). Whoever runs their own service puts its key there
// (scripts/make_receipt_key.sh makes a pair).
inline constexpr const char* DEFAULT_RECEIPT_PUBLIC_KEY_HEX =
    "14832fd86716419f9e1f00a73208fdefde7e6b449386f81e3a1ce650e6b8606c";

class ConfigError : public AppError {
public:
    using AppError::AppError;
};

// One setting of AppConfig. Assigning marks the field as changed by this copy, even
// when the value stays the same; save() writes only such fields over the file as it is
// then, so an older copy cannot undo what another copy saved in between.
template <typename T>
class ConfigField {
public:
    ConfigField() = default;
    ConfigField(const T& Initial) : _value(Initial) {}
    ConfigField& operator=(const T& NewValue) {
        _value = NewValue;
        _assigned = true;
        return *this;
    }
    operator const T&() const { return _value; }
    const T& value() const { return _value; }
    bool assigned() const { return _assigned; }

private:
    friend class AppConfig;
    T _value{};
    bool _assigned = false;
};

// Every setting: type, key (also the member name in config.json, in this order), default.
#define TALLOWMERE_CONFIG_FIELDS(X)                                \
    X(QString, db_path, QString())                                 \
    X(QString, resources_path, QString())                          \
    X(QString, theme, QStringLiteral("light"))                     \
    X(bool, auto_save, true)                                       \
    X(bool, use_slm, true)                                         \
    X(QString, slm_model, QStringLiteral("qwen2.5:0.5b"))          \
    X(QString, ai_model_choice, QStringLiteral("auto"))            \
    X(bool, has_completed_permission_setup, false)                 \
    X(QString, font_family, QString())                             \
    X(int, font_small, 12)                                         \
    X(int, font_medium, 16)                                        \
    X(int, font_large, 18)                                         \
    X(QString, base_font_tier, QStringLiteral("medium"))           \
    X(QString, region_source, QStringLiteral("default"))           \
    X(QString, currency_territory, QStringLiteral("US"))           \
    X(QString, currency_code, QStringLiteral("USD"))               \
    X(QString, currency_symbol_position, QStringLiteral("before")) \
    X(int, currency_decimals, 2)                                   \
    X(bool, currency_show_code, false)                             \
    X(QString, number_format, QStringLiteral("US"))                \
    X(QString, date_format, QStringLiteral("MDY"))                 \
    X(QString, language, QStringLiteral("en"))                     \
    X(QString, paper_size, QStringLiteral("A4"))                   \
    X(int, fiscal_year_start_month, 1)                             \
    X(QString, time_zone, QString())                               \
    X(QString, measurement_unit, QStringLiteral("cm"))             \
    X(bool, proposal_regenerate_warning_dismissed, false)          \
    X(QString, dashboard_hero, QStringLiteral("deadlines"))        \
    X(QString, receipt_public_key, QString::fromLatin1(DEFAULT_RECEIPT_PUBLIC_KEY_HEX))

// The user's settings, stored as config.json in the data folder. There is no shared
// instance: load() gives each caller its own copy; a caller that changes a setting
// assigns the field and calls save() at once. Safe to use from any thread, one copy per
// thread.
class AppConfig {
public:
#define TALLOWMERE_DECLARE_FIELD(Type, Name, Default) ConfigField<Type> Name{Default};
    TALLOWMERE_CONFIG_FIELDS(TALLOWMERE_DECLARE_FIELD)
#undef TALLOWMERE_DECLARE_FIELD

    // A record built directly from values: every other field at its default, validated.
    // save() writes all of its fields.
    AppConfig(const QString& DbPath, const QString& ResourcesPath);

    // Reads config.json, or writes it with the defaults when it is missing. A file that
    // cannot be used is moved aside as config.json.bad-<time stamp> and logged before the
    // defaults are written. Throws DataDirError or ConfigError when the folder or file
    // cannot be written.
    static AppConfig load();
    // Writes this copy's changed fields over config.json as it is now (all fields for a
    // record built directly), through a temporary file moved into place. Afterwards this
    // copy holds what the file holds. Throws ConfigError when writing fails.
    void save();

    // Builds a validated record from a config.json object. Throws ConfigError when a
    // numeric member is not a number or db_path is not text.
    static AppConfig from_json(const JsonValue& Object, const QString& ConfigDir);
    // The 29 members in field order.
    JsonValue to_json() const;
    // The text save() writes for this record.
    QString to_json_text() const;

    bool operator==(const AppConfig& Other) const;

    static QString config_file_path();

private:
    AppConfig() = default;
    void validate();
    void clear_assigned(bool AllAssigned);
};

// Nearest allowed font size; a tie goes to the larger size (14 -> 16, 17 -> 18).
int snap_to_allowed_size(double Value);
