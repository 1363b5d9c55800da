/*
 * Checks that a section's name alone settles its closing policy, and that allows_closing agrees
 * with the factory by refusing exactly the names that map to CLOSING_NONE.
 */
#include <gtest/gtest.h>

#include "services/document/section_closing.h"

TEST(SectionClosing, PolicyByName) {
    // Numbering, letter case and a trailing colon do not matter. The letter rule wins over the
    // closing rule: "Closing letter" gives CLOSING_LETTER, while "Closing date" gives
    // CLOSING_SELF. Bare "Letter", "Newsletter" and the null name give CLOSING_NONE.
    const QList<std::pair<QString, QString>> Cases = {
        {"Cover Letter", CLOSING_LETTER},
        {"2. Cover letter:", CLOSING_LETTER},
        {"COVERING LETTER", CLOSING_LETTER},
        {"Letter of Intent", CLOSING_LETTER},
        {"Letter of Support", CLOSING_LETTER},
        {"Support Letter", CLOSING_LETTER},
        {"Donor letter", CLOSING_LETTER},
        {"Closing letter", CLOSING_LETTER},
        {"Letter", CLOSING_NONE},
        {"Newsletter", CLOSING_NONE},
        {"Conclusion", CLOSING_SELF},
        {"IV. Conclusions:", CLOSING_SELF},
        {"Conclusions and Recommendations", CLOSING_SELF},
        {"Concluding Thoughts", CLOSING_SELF},
        {"Closing date", CLOSING_SELF},
        {"Closing & Contact", CLOSING_SELF},
        {"Closing and contact", CLOSING_SELF},
        {"Way Forward", CLOSING_SELF},
        {"Summary and Conclusion", CLOSING_SELF},
        {"Way forward and next steps", CLOSING_NONE},
        {"Summary", CLOSING_NONE},
        {"In Summary", CLOSING_NONE},
        {"Executive Summary", CLOSING_NONE},
        {"Budget", CLOSING_NONE},
        {"", CLOSING_NONE},
        {QString(), CLOSING_NONE},
    };
    for (const auto& [Name, Expected] : Cases) {
        EXPECT_EQ(SectionClosingPolicyFactory::create(Name), Expected) << Name.toStdString();
        EXPECT_EQ(allows_closing(Name), Expected != CLOSING_NONE) << Name.toStdString();
    }
}
