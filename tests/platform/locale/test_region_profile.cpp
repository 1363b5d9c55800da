/*
 * Checks the table that gives a territory code its country name, certificate types and geography
 * labels. India is the one populated entry; any other code tried here falls back to a neutral
 * profile. The shortcut functions for single fields must agree with the full profile from
 * region_for, so each code is put through both.
 */
#include <gtest/gtest.h>

#include "platform/locale/region_profile.h"

namespace {

const std::array<QString, 3> NEUTRAL_LABELS{QStringLiteral("Region"), QStringLiteral("Area"),
                                            QStringLiteral("Locality")};
const std::array<QString, 3> INDIA_LABELS{QStringLiteral("State"), QStringLiteral("District"),
                                          QStringLiteral("Village")};

}  // namespace

TEST(RegionProfile, IndiaHasThePresetAndEveryOtherCodeTheNeutralProfile) {
    const RegionProfile Neutral{QString()};
    const struct {
        QString Code;
        bool IsIndia;
    } Cases[] = {
        {QString(), false},
        {QStringLiteral(""), false},
        {QStringLiteral("   "), false},
        {QStringLiteral("US"), false},
        {QStringLiteral("FR"), false},
        {QStringLiteral("IND"), false},
        {QStringLiteral("IN"), true},
        {QStringLiteral(" in "), true},
        {QStringLiteral("In"), true},
        {QStringLiteral("\u00a0in\t"), true},
    };
    for (const auto& Case : Cases) {
        const RegionProfile Profile = region_for(Case.Code);
        // The quotes make blank codes and outer spaces visible in a failure message.
        const std::string Label = (QLatin1Char('"') + Case.Code + QLatin1Char('"')).toStdString();
        if (!Case.IsIndia) {
            EXPECT_EQ(Profile, Neutral) << Label;
            // The neutral profile does not keep the code that was asked for: "US" comes back with
            // no territory code.
            EXPECT_TRUE(Profile.TerritoryCode.isEmpty()) << Label;
            EXPECT_FALSE(Profile.IsPopulated()) << Label;
            EXPECT_TRUE(country_for(Case.Code).isEmpty()) << Label;
            EXPECT_TRUE(certificate_types_for(Case.Code).isEmpty()) << Label;
            EXPECT_EQ(geography_labels_for(Case.Code), NEUTRAL_LABELS) << Label;
            continue;
        }
        EXPECT_EQ(Profile.TerritoryCode, QStringLiteral("IN")) << Label;
        EXPECT_EQ(Profile.Country, QStringLiteral("India"));
        EXPECT_EQ(Profile.CertificateTypes, (QStringList{"PAN", "12A", "80G", "CSR-1", "FCRA"}));
        EXPECT_EQ(Profile.GeographyLabels, INDIA_LABELS);
        EXPECT_TRUE(Profile.HasPriorityDistricts);
        EXPECT_EQ(Profile.PriorityDistrictLabel, QStringLiteral("Aspirational District"));
        EXPECT_TRUE(Profile.IsPopulated());
        EXPECT_NE(Profile, Neutral);
        EXPECT_EQ(country_for(Case.Code), QStringLiteral("India"));
        EXPECT_EQ(certificate_types_for(Case.Code), Profile.CertificateTypes);
        EXPECT_EQ(geography_labels_for(Case.Code), INDIA_LABELS);
    }
    // A second populated territory has to be added here, and its code must not be among the
    // neutral cases above.
    EXPECT_EQ(populated_territories(), QStringList{"IN"});
    EXPECT_EQ(INDIA, QStringView(u"IN"));
}

TEST(RegionProfile, ProfileWithOnlyACodeHasNeutralDefaults) {
    // Built directly, not through region_for, so the code "KE" is kept. That code is the only
    // thing setting it apart from the neutral profile, yet it is enough to make the two unequal.
    const RegionProfile Profile{QStringLiteral("KE")};
    EXPECT_FALSE(Profile.IsPopulated());
    EXPECT_TRUE(Profile.CertificateTypes.isEmpty());
    EXPECT_EQ(Profile.GeographyLabels, NEUTRAL_LABELS);
    EXPECT_FALSE(Profile.HasPriorityDistricts);
    EXPECT_TRUE(Profile.PriorityDistrictLabel.isEmpty());
    // Equality looks at every field.
    const RegionProfile Neutral{QString()};
    EXPECT_NE(Profile, Neutral);
    // Each round starts from a fresh copy of Neutral and alters one field, so an equality that
    // skipped that field would be caught.
    RegionProfile Changed = Neutral;
    Changed.HasPriorityDistricts = true;
    EXPECT_NE(Changed, Neutral);
    Changed = Neutral;
    Changed.GeographyLabels[2] = QStringLiteral("Ward");
    EXPECT_NE(Changed, Neutral);
    Changed = Neutral;
    Changed.CertificateTypes.append(QStringLiteral("PAN"));
    EXPECT_NE(Changed, Neutral);
}
