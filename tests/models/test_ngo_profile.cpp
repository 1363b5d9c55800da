#include <gtest/gtest.h>

#include <functional>

#include "models/ngo_profile.h"

TEST(NGOProfile, NewProfileHasDocumentedDefaults) {
    const NGOProfile Profile;
    EXPECT_FALSE(Profile.Id.has_value());
    EXPECT_EQ(Profile.OrganizationId, "default");
    EXPECT_EQ(Profile.RegistrationType, "Trust");
    EXPECT_FALSE(Profile.RegistrationDate.has_value());
    EXPECT_FALSE(Profile.IsAspirationalDistrict);
    EXPECT_EQ(Profile.ProposalsGeneratedCount, 0);
    EXPECT_TRUE(Profile.FocusAreas.isEmpty() && Profile.Sdgs.isEmpty() && Profile.LegalCertificates.isEmpty() &&
                Profile.Districts.isEmpty() && Profile.Villages.isEmpty() && Profile.TeamMembers.isEmpty() &&
                Profile.AuditReports.isEmpty() && Profile.FundingHistory.isEmpty() && Profile.ImpactMetrics.isEmpty() &&
                Profile.SuccessStories.isEmpty() && Profile.GalleryPhotos.isEmpty() && Profile.Milestones.isEmpty() &&
                Profile.Accreditations.isEmpty() && Profile.Awards.isEmpty() && Profile.Partnerships.isEmpty());
    const CoverPageConfig& Cover = Profile.CoverPage;
    EXPECT_EQ(Cover.Layout, "Classic Centered");
    EXPECT_TRUE(Cover.ShowLogo && Cover.ShowNgoName && Cover.ShowTagline && Cover.ShowCoverPhoto &&
                Cover.ShowProposalTitle && Cover.ShowDonorName);
    EXPECT_FALSE(Cover.ShowDate || Cover.ShowRegistrationNumber);
    EXPECT_EQ(Profile.AIPreferences, AIWritingPreferences());

    EXPECT_EQ(TeamMember().MemberType, "Staff");
    EXPECT_FALSE(GalleryPhoto().IsGalleryPageEligible);
    const LegalCertificate Certificate("80G");
    EXPECT_EQ(Certificate.CertType, "80G");
    EXPECT_FALSE(Certificate.IsPermanent);
    EXPECT_FALSE(Certificate.ExpiryDate.has_value());
}

// A change inside a list or a nested record makes two profiles differ.
TEST(NGOProfile, EqualityReachesListsAndNestedRecords) {
    const NGOProfile Blank;
    EXPECT_EQ(Blank.AIPreferences.FieldPriorityOrder, (QStringList{"recognition", "mission", "approach"}));
    const std::function<void(NGOProfile&)> Changes[] = {
        [](NGOProfile& Profile) { Profile.FocusAreas.append("Education"); },
        [](NGOProfile& Profile) { Profile.CoverPage.ShowDate = true; },
        [](NGOProfile& Profile) { Profile.AIPreferences.FieldPriorityOrder.append("rest"); },
        [](NGOProfile& Profile) { Profile.TeamMembers.append(TeamMember()); },
    };
    for (const auto& Change : Changes) {
        NGOProfile Changed;
        Change(Changed);
        EXPECT_NE(Changed, Blank);
    }
    EXPECT_EQ(NGOProfile(), Blank);
}

TEST(NGOProfile, OptionTables) {
    EXPECT_EQ(ALL_SDGS.size(), 17);
    EXPECT_EQ(ALL_SDGS.first(), "1 No Poverty");
    EXPECT_EQ(ALL_SDGS.last(), "17 Partnerships for the Goals");
    EXPECT_EQ(ALL_SDGS.at(2), "3 Good Health & Well-being");
    for (qsizetype Index = 0; Index < ALL_SDGS.size(); ++Index) {
        EXPECT_EQ(ALL_SDGS.at(Index).section(u' ', 0, 0), QString::number(Index + 1));
    }
    EXPECT_EQ(REGISTRATION_TYPES, (QStringList{"Trust", "Society", "Section 8 Company", "Other"}));
    EXPECT_EQ(CERTIFICATE_TYPES, (QStringList{"PAN", "12A", "80G", "CSR-1", "FCRA"}));
    EXPECT_EQ(COVER_LAYOUTS, (QStringList{"Classic Centered", "Photo Banner", "Side Stripe", "Minimal"}));
    EXPECT_EQ(TEAM_MEMBER_TYPES, (QStringList{"Staff", "Board"}));
    EXPECT_EQ(AI_CURRENCY_STYLES.first(), QStringLiteral("Symbol (\u20b925,00,000)"));
    EXPECT_EQ(AI_LIST_MARKERS, (QStringList{"- ", QStringLiteral("\u2022 "), "1. "}));
}

TEST(AIWritingPreferences, NewRecordDefaults) {
    const AIWritingPreferences Preferences;
    EXPECT_EQ(Preferences.Tone, "Formal");
    EXPECT_EQ(Preferences.Reader, "Institutional donor");
    EXPECT_EQ(Preferences.CurrencyStyle, QStringLiteral("Symbol (\u20b925,00,000)"));
    EXPECT_EQ(Preferences.MinWords, 250);
    EXPECT_EQ(Preferences.TargetWords, 350);
    EXPECT_EQ(Preferences.ListMarker, "- ");
    EXPECT_EQ(Preferences.Spelling, "-ise (British/Indian)");
    EXPECT_EQ(Preferences.Creativity, "Low");
    EXPECT_EQ(Preferences.TokenBudget, 800);
    EXPECT_EQ(Preferences.OnFailure, "Use the offline draft");
    EXPECT_TRUE(Preferences.UseDignityLanguage && Preferences.ProtectChildAndHealthData);
    EXPECT_FALSE(Preferences.LockSeed || Preferences.AllowHeadingEcho);
    EXPECT_TRUE(Preferences.SectionRules.isEmpty());
}

TEST(AIWritingPreferences, ShapeFallsBackToListSectionsByExactName) {
    AIWritingPreferences Preferences;
    const struct {
        const char* Section;
        const char* Shape;
    } Cases[] = {
        {"Budget", "List"},    {"Timeline", "List"}, {"Specific Objectives", "List"}, {"Risk Analysis", "List"},
        {"Annexures", "List"}, {"budget", "Prose"},  {"Objectives", "Prose"},         {"Executive Summary", "Prose"},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(Preferences.shape_for(Case.Section), Case.Shape) << Case.Section;
    }
    const SectionRule Blank = Preferences.rule_for("Budget");
    EXPECT_EQ(Blank, (SectionRule{"Budget", "", 0, "", ""}));
    EXPECT_TRUE(Preferences.SectionRules.isEmpty());

    Preferences.SectionRules.append(SectionRule{"Budget", "Prose", 0, "", ""});
    EXPECT_EQ(Preferences.shape_for("Budget"), "Prose");
}

TEST(AIWritingPreferences, RuleOverridesAndFirstMatchWins) {
    AIWritingPreferences Preferences;
    Preferences.SectionRules = {
        SectionRule{"Timeline", "", 0, "Persuasive", ""},
        SectionRule{" Budget", "", 900, "Simple", "High"},
        SectionRule{"Methodology", "", 400, " ", "Medium"},
        SectionRule{"Methodology", "List", 999, "Academic", "High"},
    };
    const struct {
        const char* Section;
        int MinWords;
        const char* Tone;
        const char* Creativity;
        const char* Shape;
    } Cases[] = {
        {"Timeline", 250, "Persuasive", "Low", "List"},
        {"Budget", 250, "Formal", "Low", "List"},  // " Budget" does not match
        {"Methodology", 400, " ", "Medium", "Prose"},
        {"", 250, "Formal", "Low", "Prose"},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(Preferences.min_words_for(Case.Section), Case.MinWords) << Case.Section;
        EXPECT_EQ(Preferences.tone_for(Case.Section), Case.Tone) << Case.Section;
        EXPECT_EQ(Preferences.creativity_for(Case.Section), Case.Creativity) << Case.Section;
        EXPECT_EQ(Preferences.shape_for(Case.Section), Case.Shape) << Case.Section;
    }
}

TEST(AIWritingPreferences, ApprovedFigures) {
    const struct {
        QStringList Approved;
        QStringList ProofFigures;
        QStringList Expected;
    } Cases[] = {
        {{" 4,200 ", "", "4,200"}, {"4,200", "", " 12,400"}, {"4,200", "4,200", "12,400"}},
        {{}, {}, {}},
        {{}, {"12,400"}, {"12,400"}},
        {{"  "}, {" ", "7"}, {"7"}},
    };
    for (const auto& Case : Cases) {
        AIWritingPreferences Preferences;
        Preferences.ApprovedFigures = Case.Approved;
        for (const QString& Figure : Case.ProofFigures) {
            Preferences.ProofPoints.append(ProofPoint{"claim", Figure});
        }
        EXPECT_EQ(Preferences.approved_figures(), Case.Expected);
        EXPECT_EQ(Preferences.ApprovedFigures, Case.Approved);
    }
}

TEST(AIWritingPreferences, OutOfTableValuesDecidedByTheirBeginning) {
    AIWritingPreferences Preferences;
    EXPECT_FALSE(Preferences.uses_ize_spelling());
    EXPECT_FALSE(Preferences.leaves_section_empty_on_failure());
    Preferences.Spelling = "-ize";
    Preferences.OnFailure = "Leave it blank";
    EXPECT_TRUE(Preferences.uses_ize_spelling());
    EXPECT_TRUE(Preferences.leaves_section_empty_on_failure());
}

// The regional styles an organisation writes in until it picks its own follow its country:
// India's for India (and for no country yet), the international ones elsewhere, American
// for the United States; a style the writer changed from India's stays theirs.
TEST(AIWritingPreferences, RegionalDefaultsFollowTheOrganisationsCountry) {
    const struct {
        const char* Country;
        const char* English;
        const char* Numbers;
        const char* Dates;
        const char* Spelling;
    } Cases[] = {
        {"India", "Indian", "Lakh / crore", "DD/MM/YYYY", "-ise (British/Indian)"},
        {"", "Indian", "Lakh / crore", "DD/MM/YYYY", "-ise (British/Indian)"},
        {"Kenya", "British", "International millions", "DD/MM/YYYY", "-ise (British/Indian)"},
        {" brazil ", "British", "International millions", "DD/MM/YYYY", "-ise (British/Indian)"},
        {"United States", "American", "International millions", "Month DD, YYYY", "-ize (American)"},
    };
    for (const auto& Case : Cases) {
        const AIWritingPreferences Defaults =
            with_country_defaults(AIWritingPreferences(), QString::fromUtf8(Case.Country));
        EXPECT_EQ(Defaults.EnglishVariant, QString::fromUtf8(Case.English)) << Case.Country;
        EXPECT_EQ(Defaults.NumberFormat, QString::fromUtf8(Case.Numbers)) << Case.Country;
        EXPECT_EQ(Defaults.DateFormat, QString::fromUtf8(Case.Dates)) << Case.Country;
        EXPECT_EQ(Defaults.Spelling, QString::fromUtf8(Case.Spelling)) << Case.Country;
        EXPECT_TRUE(AI_ENGLISH_VARIANTS.contains(Defaults.EnglishVariant));
        EXPECT_TRUE(AI_NUMBER_FORMATS.contains(Defaults.NumberFormat));
        EXPECT_TRUE(AI_DATE_FORMATS.contains(Defaults.DateFormat));
    }
    AIWritingPreferences Chosen;
    Chosen.EnglishVariant = QStringLiteral("American");
    Chosen.DateFormat = QStringLiteral("Month DD, YYYY");
    const AIWritingPreferences Kept = with_country_defaults(Chosen, QStringLiteral("Kenya"));
    EXPECT_EQ(Kept.EnglishVariant, QStringLiteral("American"));
    EXPECT_EQ(Kept.DateFormat, QStringLiteral("Month DD, YYYY"));
    EXPECT_EQ(Kept.NumberFormat, QStringLiteral("International millions"));

    // The currency styles are shown with the organisation's own money; the rupee's are India's.
    EXPECT_EQ(ai_currency_styles(QStringLiteral("\u20b9"), QStringLiteral("INR")), AI_CURRENCY_STYLES);
    EXPECT_EQ(ai_currency_styles(QStringLiteral("KSh"), QStringLiteral("KES")),
              QStringList({QStringLiteral("Symbol (KSh 2,500,000)"), QStringLiteral("Code (KES 2,500,000)")}));
    EXPECT_EQ(ai_currency_styles(QStringLiteral("R$"), QStringLiteral("BRL")).first(),
              QStringLiteral("Symbol (R$2,500,000)"));
}
