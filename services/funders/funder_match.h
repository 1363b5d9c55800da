#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <optional>

// Which country the funder finder matches funds for, and the many ways people write a
// country turned into the territory code of the currency table. Pure computation over
// tables made once at load: any thread, no locks.

// Where the matched country came from.
inline const QString SOURCE_PROFILE = QStringLiteral("profile");
inline const QString SOURCE_SETTINGS = QStringLiteral("settings");
inline const QString SOURCE_NETWORK = QStringLiteral("network");

// The country a match uses and which source won. A value; the default record stands for
// nothing resolved yet.
struct ResolvedCountry {
    QString CountryName;
    QString TerritoryCode;  // two upper-case letters, or empty when no country matched
    QString Source;         // one of the SOURCE_* texts, or empty when nothing named a country
    // True only when the network was asked, gave nothing, and that changed the result.
    bool IsNetworkUnavailable = false;

    bool IsKnown() const { return !TerritoryCode.isEmpty(); }
    bool operator==(const ResolvedCountry&) const = default;
};

// The territory code of a code, an alias ("UK", "U.S.A."), a country name as the currency
// table writes it, or free text holding such a name as a whole word (the longest name
// wins); "" when the text names none. The code always has a currency row.
QString territory_code_for_country(const QString& Text);
// The name to show for a code from Settings or the network: the region preset's country,
// else the currency table's name; "" for an empty or unknown code.
QString country_name_for_territory(const QString& TerritoryCode);
// True only when neither the profile nor a stored Settings choice can name the country,
// so that the network may be asked.
bool needs_network_country(const QString& ProfileCountry, const QString& RegionSource);
// Profile first, then a stored Settings choice, then the network's answer, then the
// Settings default. DetectedTerritoryCode is nothing when the network was not asked and
// "" when it was asked and gave nothing.
ResolvedCountry resolve_country(const QString& ProfileCountry, const QString& SettingsTerritoryCode,
                                const QString& RegionSource,
                                const std::optional<QString>& DetectedTerritoryCode = std::nullopt);

namespace funder_match {

// Full stops removed, white space collapsed, case folded; accents and apostrophes stay.
QString _fold(const QString& Text);
// Folded alias to territory code. Matched only against a whole folded text.
extern const QList<QPair<QString, QString>> ALIASES;
// Every (folded territory name, code) of the currency table, one per territory (the first
// row's code), longest name first, equal lengths in table order.
extern const QList<QPair<QString, QString>> NAMES_BY_LENGTH;

}  // namespace funder_match
