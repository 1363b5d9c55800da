#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <array>

// Territory code of the one territory with a populated preset.
inline constexpr QStringView INDIA = u"IN";

// What an organisation's country decides: certificate types, the names of the three
// levels of its geography and its priority-district designation. A value: copies never
// change the presets they came from.
struct RegionProfile {
    explicit RegionProfile(QString TerritoryCodeValue, QString CountryValue = QString(),
                           QStringList CertificateTypesValue = QStringList(),
                           std::array<QString, 3> GeographyLabelsValue = {QStringLiteral("Region"),
                                                                          QStringLiteral("Area"),
                                                                          QStringLiteral("Locality")},
                           bool HasPriorityDistrictsValue = false, QString PriorityDistrictLabelValue = QString());

    QString TerritoryCode;  // empty in the neutral profile
    QString Country;        // empty when the territory has no preset
    QStringList CertificateTypes;
    std::array<QString, 3> GeographyLabels;  // largest level first
    bool HasPriorityDistricts;
    QString PriorityDistrictLabel;

    // True exactly when Country is not empty.
    bool IsPopulated() const { return !Country.isEmpty(); }

    friend bool operator==(const RegionProfile& Left, const RegionProfile& Right) = default;
};

// The preset of the territory (code trimmed and upper-cased first), or the neutral profile
// for a null, empty or unknown code. Never fails; safe on any thread.
RegionProfile region_for(const QString& TerritoryCode);
QStringList certificate_types_for(const QString& TerritoryCode);
std::array<QString, 3> geography_labels_for(const QString& TerritoryCode);
QString country_for(const QString& TerritoryCode);
// Codes that have a preset, in ascending order.
QStringList populated_territories();
