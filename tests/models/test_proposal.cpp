/*
 * Pins the defaults and constant tables that proposal records are built from. The first test
 * checks freshly constructed objects, partly at compile time; the second walks the constant lists
 * in order, so moving an entry fails as surely as removing one. Two theme lookups behave
 * differently on an unknown name: theme_for answers with the Classic theme, while
 * resolve_theme_name hands the name back unchanged.
 */
#include <gtest/gtest.h>

#include <type_traits>

#include "models/proposal.h"

TEST(Proposal, NewRecordsHaveDocumentedDefaults) {
    const Proposal Blank;
    EXPECT_EQ(Blank.Status, "Draft");
    EXPECT_EQ(Blank.ThemeName, "Classic");
    EXPECT_EQ(Blank.OrganizationId, "default");
    for (double Margin : {Blank.MarginTopCm, Blank.MarginBottomCm, Blank.MarginLeftCm, Blank.MarginRightCm}) {
        EXPECT_EQ(Margin, 2.5);
    }
    EXPECT_TRUE(Blank.ShowPageNumbers);
    EXPECT_FALSE(Blank.PreserveSourceFormatting);
    EXPECT_FALSE(Blank.Id.has_value() || Blank.GrantCallId.has_value());
    EXPECT_TRUE(Blank.Title.isEmpty() && Blank.ContentHtml.isEmpty() && Blank.HeaderText.isEmpty() &&
                Blank.ImportKind.isEmpty() && Blank.TemplateId.isEmpty() && Blank.CreatedAt.isEmpty());
    EXPECT_TRUE(Blank.CustomSectionNames.isEmpty());

    const ProposalVersion Version;
    EXPECT_EQ(Version.ProposalId, 0);
    EXPECT_EQ(Version.VersionNumber, 1);
    EXPECT_EQ(Version.Trigger, "manual");
    EXPECT_FALSE(Version.IsManual || Version.IsPinned);

    // A section's name and a theme's name, fonts and descriptions must be given.
    static_assert(!std::is_default_constructible_v<SectionDefinition>);
    // Checked while compiling: giving the type a default constructor breaks the build, not just
    // this test.
    static_assert(!std::is_default_constructible_v<ThemeDefinition>);
    const ThemeDefinition Theme("Plain", "Arial", "Georgia", "No header", "Plain TOC");
    // The extra parentheses keep the commas inside the braces from being read as macro argument
    // separators.
    EXPECT_EQ((QList<double>{Theme.MarginTopCm, Theme.MarginBottomCm, Theme.MarginLeftCm, Theme.MarginRightCm}),
              (QList<double>{2.5, 2.5, 2.5, 2.5}));
    EXPECT_EQ(Theme.VisualPalette, (QStringList{"#2f6fed", "#0d2a6b", "#9db8f7", "#f2a33a", "#9aa6b8"}));
    EXPECT_EQ(Theme.ArtStyle, "orbits");
}

TEST(Proposal, StandardSectionsThemesAndTokens) {
    // Stops the test on a wrong count, since at(4) below needs at least five entries.
    ASSERT_EQ(STANDARD_SECTIONS.size(), 14);
    QStringList Names;
    for (const SectionDefinition& Section : STANDARD_SECTIONS) {
        Names.append(Section.Name);
        // Compares two booleans: a section has no subsections exactly when it is not Objectives,
        // so a missing list and an unexpected one both fail.
        EXPECT_EQ(Section.SubSections.isEmpty(), Section.Name != "Objectives") << Section.Name.toStdString();
    }
    EXPECT_EQ(Names, (QStringList{"Cover Letter", "Executive Summary", "Project Overview", "Problem Statement",
                                  "Objectives", "Beneficiaries", "Methodology", "Timeline", "Budget", "Risk Analysis",
                                  "M&E", "Sustainability", "Conclusion", "Annexures"}));
    EXPECT_EQ(STANDARD_SECTIONS.at(4).SubSections, (QStringList{"General Objective", "Specific Objectives"}));

    QStringList ThemeNames;
    for (const auto& [Name, Theme] : THEMES) {
        ThemeNames.append(Name);
        EXPECT_EQ(Theme.Name, Name);
        EXPECT_EQ(Theme.VisualPalette.size(), 5);
    }
    // Iteration must give this order; a container sorted by key would put Formal Tender before
    // Modern Blue.
    EXPECT_EQ(ThemeNames, (QStringList{"Classic", "Modern Blue", "Formal Tender"}));
    const ThemeDefinition& Tender = theme_for("Formal Tender");
    EXPECT_EQ((QList<double>{Tender.MarginTopCm, Tender.MarginBottomCm, Tender.MarginLeftCm, Tender.MarginRightCm}),
              (QList<double>{3.0, 2.5, 3.0, 2.5}));
    EXPECT_EQ(Tender.ArtStyle, "strata");
    EXPECT_EQ(theme_for("Modern Blue").BodyFontFamily, "Arial");
    EXPECT_EQ(theme_for("No Such Theme").Name, "Classic");

    QStringList Tokens;
    for (const auto& Token : HEADER_FOOTER_TOKENS) {
        Tokens.append(Token.first);
    }
    EXPECT_EQ(Tokens, (QStringList{"{title}", "{donor}", "{date}", "{page}", "{pages}"}));
}

TEST(Proposal, ResolveThemeName) {
    // Among these rows only the exact text NGO Classic is mapped. A change of case or one space at
    // either end makes it an unknown name, which comes back as it was, space included.
    const struct {
        const char* Stored;
        const char* Resolved;
    } Cases[] = {
        {"NGO Classic", "Classic"},
        {"Classic", "Classic"},
        {"Modern Blue", "Modern Blue"},
        {"Formal Tender", "Formal Tender"},
        {"", ""},
        {"ngo classic", "ngo classic"},
        {" NGO Classic", " NGO Classic"},
        {"NGO Classic ", "NGO Classic "},
        {"Sunrise", "Sunrise"},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(resolve_theme_name(Case.Stored), Case.Resolved) << Case.Stored;
    }
}
