/*
 * Checks how a country is recognised and which source of it wins. The first tests turn free text
 * into a territory code and look at the folded, length-sorted name index behind that. The next
 * ones turn a code back into a name and decide whether the network should be asked. The last one
 * combines these steps: profile, stored choice, network and default compete, and the result
 * records where the country came from.
 */
#include <gtest/gtest.h>

#include "services/funders/funder_match.h"

namespace {

TEST(TerritoryCodeForCountry, ReadsCodesAliasesNamesAndFreeText) {
    // A text is tried as a code, then folded as an alias or name, and last searched for a name as
    // a whole word. Folding drops full stops and then collapses spaces, so "St . Lucia" becomes
    // "st lucia", but "St.Lucia" becomes "stlucia" and matches nothing.
    const QList<QPair<QString, QString>> Cases = {
        {QString(), ""},
        {"", ""},
        {" \t\n", ""},
        {"gb", "GB"},
        {"  gb  ", "GB"},
        {"UK", "GB"},  // no row of its own: the alias decides
        {"us", "US"},
        {"U.S.A.", "US"},
        {"U.K.", "GB"},
        {"Gb.", ""},  // three characters, no code; folded, no alias or name
        {"Great  Britain", "GB"},
        {"INDIA", "IN"},
        {"St Lucia", "LC"},
        {"St. Lucia", "LC"},
        {"St . Lucia", "LC"},
        {"St.Lucia", ""},
        {QString::fromUtf8("C\xc3\xb4te d\xe2\x80\x99Ivoire"), "CI"},
        {"Cote d'Ivoire", ""},
        {QString::fromUtf8("T\xc3\xbcrkiye"), "TR"},
        {"Turkey", ""},
        {"Juba, South Sudan", "SS"},
        {"Bissau, Guinea-Bissau", "GW"},
        {"Kenya and Ghana", "GH"},  // equal lengths: the earlier table row wins
        {"Ghana and Kenya", "GH"},
        {"Somalian office in Mali", "ML"},
        {"kenyan", ""},
        {"Dubai, UAE", ""},  // aliases only match a whole text
        {"Congo", ""},
        {"EU", "EU"},
        {"XX", ""},
        {"IND", ""},
        {"GBR", ""},
        {"Women in Nigeria", "NG"},
        {"Latest Grants in Kenya_", ""},  // an underscore is a word character
    };
    for (const auto& [Text, Code] : Cases) {
        EXPECT_EQ(territory_code_for_country(Text), Code) << Text.toStdString();
    }
}

TEST(TerritoryCodeForCountry, NamesAreFoldedFullStopsDroppedAndLongestFirst) {
    EXPECT_EQ(funder_match::_fold(QStringLiteral("  U.S.  Virgin\tIslands ")), "us virgin islands");
    EXPECT_EQ(funder_match::_fold(QString::fromUtf8("Stra\xc3\x9f"
                                                    "e")),
              "strasse");
    const auto& Names = funder_match::NAMES_BY_LENGTH;
    ASSERT_FALSE(Names.isEmpty());
    EXPECT_EQ(Names.first().first, "south georgia & south sandwich islands");
    // The search takes the first hit, so longer names must come first: otherwise "Juba, South
    // Sudan" could be read as Sudan.
    for (qsizetype Index = 1; Index < Names.size(); ++Index) {
        ASSERT_GE(Names.at(Index - 1).first.size(), Names.at(Index).first.size());
    }
    // Territories with two currencies enter the index once.
    EXPECT_EQ(std::count_if(Names.cbegin(), Names.cend(), [](const auto& Pair) { return Pair.second == u"PA"; }), 1);
}

TEST(CountryNameForTerritory, PresetThenTableNeverAGuess) {
    const QList<QPair<QString, QString>> Cases = {
        {"in", "India"},
        {" gb ", "United Kingdom"},
        {"US", "United States"},
        {"EU", "European Union"},
        {"", ""},
        {QString(), ""},
        {"ZZ", ""},
    };
    for (const auto& [Code, Name] : Cases) {
        EXPECT_EQ(country_name_for_territory(Code), Name) << Code.toStdString();
    }
}

TEST(NeedsNetworkCountry, OnlyABlankProfileOnTheShippedDefault) {
    // Blanks count as an empty profile, but the region source is compared exactly, so "Default"
    // does not pass.
    EXPECT_TRUE(needs_network_country("", "default"));
    EXPECT_TRUE(needs_network_country(" \t", "default"));
    EXPECT_FALSE(needs_network_country("Kenya", "default"));
    EXPECT_FALSE(needs_network_country("", "user"));
    EXPECT_FALSE(needs_network_country("", "detected"));
    EXPECT_FALSE(needs_network_country("", QString()));
    EXPECT_FALSE(needs_network_country("", "Default"));
}

TEST(ResolveCountry, ProfileThenStoredChoiceThenNetworkThenDefault) {
    struct Case {
        QString Profile;
        QString Settings;
        QString RegionSource;
        // No value means that the network was not asked; an empty string means that it was asked
        // and found nothing. Only the empty string sets the flag at the end of the expected
        // result, and only when the profile is blank.
        std::optional<QString> Detected;
        ResolvedCountry Expected;
    };
    const std::optional<QString> NotAsked;
    // A profile wins even when it is unreadable: "Atlantis" keeps its name and gets no code. A
    // stored "gb" chosen by the user holds against a detected KE, while IN from the shipped
    // default gives way to it. A blank or unknown detected code such as "ZZ" falls back to the
    // stored one.
    const QList<Case> Cases = {
        {"Kenya", "GB", "user", QString("US"), {"Kenya", "KE", SOURCE_PROFILE, false}},
        {"india", "", "default", NotAsked, {"India", "IN", SOURCE_PROFILE, false}},
        {"  Atlantis ", "GB", "user", QString(""), {"Atlantis", "", SOURCE_PROFILE, false}},
        {"", "gb", "user", QString("KE"), {"United Kingdom", "GB", SOURCE_SETTINGS, false}},
        {"", "IN", "default", QString("ke"), {"Kenya", "KE", SOURCE_NETWORK, false}},
        {"", "IN", "default", QString(""), {"India", "IN", SOURCE_SETTINGS, true}},
        {"", "IN", "default", NotAsked, {"India", "IN", SOURCE_SETTINGS, false}},
        {"", "IN", "default", QString("  "), {"India", "IN", SOURCE_SETTINGS, false}},
        {"", "IN", "default", QString("ZZ"), {"India", "IN", SOURCE_SETTINGS, false}},
        {"", "", "default", QString(""), {"", "", "", true}},
        {"", "ZZ", "user", NotAsked, {"", "", "", false}},
        {"", "", "user", QString("GB"), {"United Kingdom", "GB", SOURCE_NETWORK, false}},
    };
    for (const Case& Each : Cases) {
        const ResolvedCountry Got = resolve_country(Each.Profile, Each.Settings, Each.RegionSource, Each.Detected);
        EXPECT_EQ(Got, Each.Expected) << Each.Profile.toStdString() << "|" << Each.Settings.toStdString() << "|"
                                      << Each.Detected.value_or("(none)").toStdString();
        // Being known depends on the code and not on the name, so "Atlantis" is not known.
        EXPECT_EQ(Got.IsKnown(), !Each.Expected.TerritoryCode.isEmpty());
    }
    EXPECT_FALSE(ResolvedCountry().IsKnown());
}

}  // namespace
