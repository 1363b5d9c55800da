/*
 * Looks up what a territory code decides in a fixed table and falls back to one shared neutral
 * profile when the table has no entry. The single-value functions go through region_for, which
 * returns a copy, so each of them copies a whole profile to hand out one field. The table and the
 * neutral profile are built on first use and only read afterwards.
 */
#include "platform/locale/region_profile.h"

#include <map>

#include "utils/text_utils.h"

RegionProfile::RegionProfile(QString TerritoryCodeValue, QString CountryValue, QStringList CertificateTypesValue,
                             std::array<QString, 3> GeographyLabelsValue, bool HasPriorityDistrictsValue,
                             QString PriorityDistrictLabelValue)
    : TerritoryCode(std::move(TerritoryCodeValue)),
      Country(std::move(CountryValue)),
      CertificateTypes(std::move(CertificateTypesValue)),
      GeographyLabels(std::move(GeographyLabelsValue)),
      HasPriorityDistricts(HasPriorityDistrictsValue),
      PriorityDistrictLabel(std::move(PriorityDistrictLabelValue)) {}

namespace {

const RegionProfile& neutral_profile() {
    // Only the code is given, so the other fields take the constructor's defaults: Region, Area
    // and Locality as labels, no country and no certificate types.
    static const RegionProfile NEUTRAL{QString()};
    return NEUTRAL;
}

// A further territory's preset is one more entry here.
const std::map<QString, RegionProfile>& regions() {
    static const std::map<QString, RegionProfile> REGIONS{
        {INDIA.toString(),
         RegionProfile(INDIA.toString(), QStringLiteral("India"),
                       {QStringLiteral("PAN"), QStringLiteral("12A"), QStringLiteral("80G"), QStringLiteral("CSR-1"),
                        QStringLiteral("FCRA")},
                       {QStringLiteral("State"), QStringLiteral("District"), QStringLiteral("Village")}, true,
                       QStringLiteral("Aspirational District"))},
    };
    return REGIONS;
}

}  // namespace

RegionProfile region_for(const QString& TerritoryCode) {
    if (TerritoryCode.isEmpty()) {
        return neutral_profile();
    }
    // The keys are upper case and find() compares exactly, so "in" must become "IN" before the
    // search.
    const auto Found = regions().find(trim_unicode(TerritoryCode).toUpper());
    return Found == regions().end() ? neutral_profile() : Found->second;
}

QStringList certificate_types_for(const QString& TerritoryCode) {
    return region_for(TerritoryCode).CertificateTypes;
}

std::array<QString, 3> geography_labels_for(const QString& TerritoryCode) {
    return region_for(TerritoryCode).GeographyLabels;
}

QString country_for(const QString& TerritoryCode) {
    return region_for(TerritoryCode).Country;
}

QStringList populated_territories() {
    QStringList Codes;
    for (const auto& Entry : regions()) {
        Codes.append(Entry.first);  // std::map keeps its keys in ascending order
    }
    return Codes;
}
