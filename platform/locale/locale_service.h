#pragma once

#include <QDate>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "platform/locale/currency_data.h"
#include "platform/locale/region_profile.h"

class AppConfig;

// ---------------------------------------------------------------------------------------
// Number, money and date formats. Pure functions over constant tables: any thread, no lock.
// Every function that takes a number-format key treats an unknown key as "US", and
// format_date treats an unknown date-format key as "ISO", without a report.

struct NumberFormatSpec {
    QStringView GroupSep;
    QStringView DecimalSep;
    bool IsIndianGrouping;
};

inline constexpr std::array<std::pair<QStringView, NumberFormatSpec>, 4> NUMBER_FORMATS{{
    {u"US", {u",", u".", false}},
    {u"EU", {u".", u",", false}},
    {u"SPACE", {u" ", u",", false}},
    {u"INDIAN", {u",", u".", true}},
}};

// Fixed texts shown beside the number-format choices (the Indian one is a lakh).
inline constexpr std::array<std::pair<QStringView, QStringView>, 4> NUMBER_FORMAT_SAMPLES{{
    {u"US", u"1,000,000.00"},
    {u"EU", u"1.000.000,00"},
    {u"SPACE", u"1 000 000,00"},
    {u"INDIAN", u"1,00,000.00"},
}};

// strftime-style patterns (%d, %m, %Y); "LONG" has none: format_date writes it itself.
// "DMY_DOT" is the day first with points, as German and Austrian dates are written.
inline constexpr std::array<std::pair<QStringView, QStringView>, 5> DATE_FORMATS{{
    {u"DMY", u"%d/%m/%Y"},
    {u"MDY", u"%m/%d/%Y"},
    {u"ISO", u"%Y-%m-%d"},
    {u"LONG", u""},
    {u"DMY_DOT", u"%d.%m.%Y"},
}};

inline constexpr std::array<std::pair<QStringView, QStringView>, 5> DATE_FORMAT_SAMPLES{{
    {u"DMY", u"31/12/2026"},
    {u"MDY", u"12/31/2026"},
    {u"ISO", u"2026-12-31"},
    {u"LONG", u"31 December 2026"},
    {u"DMY_DOT", u"31.12.2026"},
}};

// Scale words after a number, in the order they are tried: the first one found anywhere
// in the text after the digits wins.
inline constexpr std::array<std::pair<QStringView, double>, 8> SCALE_WORDS{{
    {u"crore", 10'000'000.0},
    {u"million", 1'000'000.0},
    {u"billion", 1'000'000'000.0},
    {u"lakh", 100'000.0},
    {u"lac", 100'000.0},
    {u"mn", 1'000'000.0},
    {u"bn", 1'000'000'000.0},
    {u"k", 1'000.0},
}};

// The format record of a key, or the "US" record.
const NumberFormatSpec& number_format_spec(QStringView NumberFormatKey);

// Groups, rounds (exact binary value, ties to even) and puts "-" before the digits of a
// negative value (also one that rounds to zero). Decimals below zero count as zero.
QString format_number(double Value, QStringView NumberFormatKey, int Decimals);

// Reads the first run of digits in typed or pasted text, skipping symbols and codes and
// applying a scale word after it ("2 lakh" is 200000). Unicode digits and spaces count.
// Empty optional when the text holds no number (a null or empty text included).
std::optional<double> parse_number(const QString& Text, QStringView NumberFormatKey);

// Every currency code and symbol the program knows, plus "Rs.", "Rs", "INR" and "US$",
// each once, longest (in code points) first.
QStringList currency_tokens();

// The date in the key's form: 04/03/2026 (DMY), 03/04/2026 (MDY), 2026-03-04 (ISO), or
// 4 March 2026 (LONG, exact key). An invalid date gives the empty text.
QString format_date(QDate Value, QStringView DateFormatKey);

// How a territory usually writes numbers and dates and when its fiscal year starts: what
// choosing its country sets. A territory without an entry of its own gets comma
// grouping, day-first dates and a calendar fiscal year.
struct TerritoryFormats {
    QString NumberFormat;      // a key of NUMBER_FORMATS
    QString DateFormat;        // a key of DATE_FORMATS
    int FiscalYearStartMonth;  // 1 to 12
};
TerritoryFormats territory_formats(QStringView TerritoryCode);

// The side of the amount on which the territory writes its currency's symbol, as the
// platform's locale data gives it for the territory's main language: "after" for Germany
// ("100.000,00 €"), "before" for India or the United States, and for a territory the data
// does not know.
QString territory_symbol_position(QStringView TerritoryCode);

// ---------------------------------------------------------------------------------------

// The user's regional settings applied to amounts and dates: one object per process,
// reached through instance().
//
// Threads: the first instance() call is made on the start-up worker thread; the
// constructor then pushes the object to the application's (GUI) thread, so it lives there
// from its first moment and widgets may connect to CurrencyChanged with the usual
// automatic connection. The signal is emitted on whichever thread changes the currency:
// receivers on the GUI thread run inside a GUI-thread set_currency call, and receive it
// queued when the start-up worker adopts a guessed territory. Operations that change the
// settings run on the GUI thread, or on the start-up worker before any window exists.
// Any thread may read (a worker formats amounts): readers take a copy of the settings
// under the lock and the service's own changes are put in place under it. A record
// handed over with reload is also written directly by its owner, without the lock; its
// owner does that on the GUI thread.
class LocaleService : public QObject {
    Q_OBJECT

public:
    // The shared service, created (and its settings loaded) at the first call. A failure to
    // load the settings reaches the caller and no instance is kept; the next call retries.
    static LocaleService& instance();

    // A service of its own on the current settings file (AppConfig::load), or on a given
    // record, which it then shares with the caller.
    LocaleService();
    explicit LocaleService(std::shared_ptr<AppConfig> Config);
    ~LocaleService() override;

    // Shares the given record from now on (the settings screen's own), or re-reads the
    // settings file when given none.
    void reload(std::shared_ptr<AppConfig> Config = nullptr);

    QString territory() const;
    QString region_source() const;
    // Adopts the first currency row of a guessed territory while the region source is
    // still "default": sets "detected", saves and emits CurrencyChanged. False when the
    // region was already settled or the territory has no row. Save errors propagate.
    bool apply_detected_territory(const QString& TerritoryCode);
    // Records that the user settled the region ("user"); saves only when that changes.
    void mark_region_chosen_by_user();
    RegionProfile region() const;

    // The configured pair's row, else the currency's first row, else US/USD.
    CurrencyRow current_currency_row() const;
    QString format_currency(double Amount) const;
    QString currency_symbol() const;
    QString currency_code() const;
    // "before" or "after": where the symbol, or a code that stands for it, goes.
    QString currency_symbol_position() const;
    int decimals() const;
    QString number_format_key() const;
    // The key of the date order the user chose ("DMY", "MDY", "ISO", "LONG").
    QString date_format_key() const;
    std::optional<double> parse_currency(const QString& Text) const;
    QString format_amount_for_editing(double Amount) const;
    // "e.g. " and Amount in the configured currency, or in CurrencyCode when one is given.
    QString sample_amount_hint(double Amount = 50000.0, const QString& CurrencyCode = {}) const;
    // An amount recorded in a currency of its own (a grant call's ceiling): that currency's
    // symbol, the configured number format, symbol position and code display, and the
    // currency's own decimals, left off for a whole amount ("₹25,00,000"). An empty code
    // is the configured currency; a code the table does not know stands before the number.
    // Nothing is converted.
    QString format_money(double Amount, const QString& CurrencyCode) const;

    // Changes territory and currency to a pair of the table (anything else is ignored
    // silently); decimals become the currency's own unless given; absent arguments leave
    // their settings alone. Saves, then emits CurrencyChanged. A save error propagates and
    // then no signal is emitted.
    void set_currency(const QString& TerritoryCode, const QString& CurrencyCode,
                      const std::optional<QString>& SymbolPosition = std::nullopt,
                      std::optional<int> Decimals = std::nullopt, std::optional<bool> ShowCode = std::nullopt);

    // Sets the region as choosing its country does: the pair's territory and currency with
    // the currency's own decimals, the territory's number format, date order and
    // fiscal-year start (territory_formats), its symbol position (territory_symbol_position),
    // and RegionSource. A pair that is not in the
    // table changes nothing. Saves once, then emits CurrencyChanged; a save error
    // propagates and then no signal is emitted.
    void choose_region(const QString& TerritoryCode, const QString& CurrencyCode, const QString& RegionSource);

    QString format_configured_date(QDate Value) const;
    // "$1,234,567.89 · 03/04/2026": a sample amount and date in the current settings.
    QString preview_sample() const;

    // Changes a copy of the held record, saves the copy and puts it in place under the
    // lock, so a reader on another thread sees the settings before or after the change,
    // never half of it. The owner of a shared record writes it only through here.
    void change_settings(const std::function<void(AppConfig&)>& Change);

signals:
    void CurrencyChanged();

private:
    // A copy of the held record taken under the lock: what every reader works on.
    AppConfig snapshot() const;
    static QString format_with_settings(const AppConfig& Config, double Amount);

    mutable QMutex _config_mutex;  // guards the pointer and every read and write of the record
    std::shared_ptr<AppConfig> _config;
};
