/*
 * Pins the size, order and consistency of the state and district tables, and shows that lookups
 * neither trim nor ignore case, so callers have to clean up typed text first.
 */
#include <gtest/gtest.h>
#include <QSet>
#include <algorithm>

#include "screens/ngo_profile/geography_data.h"

TEST(GeographyData, SixteenStatesOfTenDistinctDistrictsAndEightyEightDesignated) {
    ASSERT_EQ(STATE_DISTRICTS().size(), 16);
    QSet<QString> Districts;
    for (const auto& [State, Listed] : STATE_DISTRICTS()) {
        EXPECT_EQ(Listed.size(), 10) << State.toStdString();
        Districts.unite(QSet<QString>(Listed.begin(), Listed.end()));
    }
    // 16 states of 10 districts give 160 only if no name occurs twice; a district listed under two
    // states would make the set smaller.
    EXPECT_EQ(Districts.size(), 160);
    EXPECT_EQ(ASPIRATIONAL_DISTRICTS().size(), 88);
    // A subset test between two sets, which also catches a designated name spelled differently
    // from the table.
    EXPECT_TRUE(Districts.contains(ASPIRATIONAL_DISTRICTS())) << "every designated district is in the table";

    EXPECT_EQ(ALL_STATES().size(), 16);
    EXPECT_EQ(ALL_STATES().first(), QStringLiteral("Andhra Pradesh"));
    EXPECT_EQ(ALL_STATES().last(), QStringLiteral("West Bengal"));
    EXPECT_TRUE(std::is_sorted(ALL_STATES().begin(), ALL_STATES().end()));
}

TEST(GeographyData, LookupsAreExact) {
    EXPECT_EQ(districts_of_state(QStringLiteral("Odisha")),
              QStringList({"Koraput", "Rayagada", "Kandhamal", "Ganjam", "Khordha", "Mayurbhanj", "Sundargarh",
                           "Nabarangpur", "Malkangiri", "Bolangir"}));
    EXPECT_TRUE(districts_of_state(QStringLiteral("odisha")).isEmpty());
    EXPECT_TRUE(districts_of_state(QStringLiteral("Odisha ")).isEmpty());

    EXPECT_TRUE(is_aspirational_district(QStringLiteral("Bastar")));
    // Covers wrong case, blanks on either side, real places that are not designated, and empty
    // text.
    for (const char* Name : {"bastar", " Bastar", "Bastar ", "Pune", "Kochi", "", "Springfield"}) {
        EXPECT_FALSE(is_aspirational_district(QString::fromUtf8(Name))) << Name;
    }
}
