#include <gtest/gtest.h>

#include "models/ngo_profile.h"
#include "services/profile/sdg_mapping.h"

TEST(SdgMapping, GoalNumberOfALabel) {
    const struct {
        QString Label;
        int Number;
    } Cases[] = {
        {"4 Quality Education", 4},
        {"4. Quality Education", 4},
        {"  4 Quality Education", 4},
        {"04 Quality Education", 4},
        {"4", 4},
        {"4Quality", 0},
        {"Quality Education", 0},
        {"", 0},
        {"0 Nothing", 0},
        {"٤ Quality Education", 0},
        {"99999999999 Overflow", 0},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(sdg_mapping::_goal_number(Case.Label), Case.Number) << Case.Label.toStdString();
    }
}

TEST(SdgMapping, EveryGoalHasItsGroup) {
    const QStringList Expected{"People",     "People",     "People",     "People",     "People",     "Planet",
                               "Prosperity", "Prosperity", "Prosperity", "Prosperity", "Prosperity", "Planet",
                               "Planet",     "Planet",     "Planet",     "Peace",      "Partnership"};
    ASSERT_EQ(ALL_SDGS.size(), Expected.size());
    for (qsizetype Index = 0; Index < ALL_SDGS.size(); ++Index) {
        EXPECT_EQ(sdg_group_for(ALL_SDGS.at(Index)), Expected.at(Index)) << ALL_SDGS.at(Index).toStdString();
    }
    EXPECT_EQ(sdg_group_for(QStringLiteral("12. Responsible Consumption")), QStringLiteral("Planet"));
    EXPECT_EQ(sdg_group_for(QStringLiteral("18 Something New")), QString());
    EXPECT_EQ(sdg_group_for(QStringLiteral("Climate justice")), QString());
    EXPECT_EQ(SDG_GROUP_BY_GOAL().size(), 17);
}
