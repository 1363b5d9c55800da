#include <gtest/gtest.h>

#include "services/proposal_sections.h"

TEST(ProposalSections, NormalizeHeadingText) {
    const struct {
        const char* Heading;
        const char* Key;
    } Cases[] = {
        {"3.1 Specific Objectives:", "specific objectives"},
        {"3.1 Monitoring & Evaluation:", "monitoring & evaluation"},
        {"  2. Budget  ", "budget"},
        {"1.2.3 Work-Plan (Draft)", "work plan draft"},
        {"12 Annexures", "annexures"},
        {"iv. Risk Analysis", "risk analysis"},
        {"IV. Risk Analysis", "risk analysis"},
        {"iv Risk Analysis", "iv risk analysis"},  // a roman numeral needs its dot
        {"1. 2. Timeline", "2 timeline"},          // only one numbering run goes
        {"M&E", "m&e"},
        {"M and E", "m and e"},
        {"Who\u00a0we\u2003serve", "who we serve"},
        {"Caf\u00e9 Programme", "caf programme"},
        {"3.1", ""},
        {"   ", ""},
        {"--- ::", ""},
        {"", ""},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(normalize_heading_text(QString::fromUtf8(Case.Heading)), QString::fromUtf8(Case.Key)) << Case.Heading;
    }
}

TEST(ProposalSections, AliasTableIsNormalisedAndUnambiguous) {
    ASSERT_EQ(SECTION_ALIASES.size(), 15);
    EXPECT_EQ(SECTION_ALIASES.front().first, "cover letter");
    EXPECT_EQ(SECTION_ALIASES.back().first, "annexures");
    QSet<QString> Seen;
    for (const auto& [Primary, Alternatives] : SECTION_ALIASES) {
        EXPECT_EQ(normalize_heading_text(Primary), Primary);
        for (const QString& Alternative : Alternatives) {
            EXPECT_EQ(normalize_heading_text(Alternative), Alternative);
            EXPECT_FALSE(Seen.contains(Alternative)) << Alternative.toStdString();
            Seen.insert(Alternative);
        }
    }
}

TEST(ProposalSections, SectionKeys) {
    const struct {
        const char* Name;
        QSet<QString> Keys;
    } Cases[] = {
        {"Specific Objectives", {"specific objectives", "specific objective", "immediate objectives"}},
        {"5. Sustainability:",
         {"sustainability", "sustainability plan", "exit strategy", "sustainability and exit strategy"}},
        {"Work Plan", {"work plan"}},  // an alternative is not a primary key
        {"Our Story", {"our story"}},
        {"4.2", {}},
        {"", {}},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(section_keys(Case.Name), Case.Keys) << Case.Name;
    }
    EXPECT_EQ(section_keys("M&E").size(), 15);
}
