#include <gtest/gtest.h>

#include <QDate>
#include <QLocale>
#include <QRegularExpression>

#include "models/proposal.h"
#include "services/visuals/section_visuals.h"

namespace {

ThemeDefinition theme_with(const QStringList& Palette) {
    ThemeDefinition Theme = THEMES.first().second;
    Theme.VisualPalette = Palette;
    return Theme;
}

// The cells of every row of the table HTML, as plain text, the header row first.
QList<QStringList> table_cells(const QString& Html) {
    static const QRegularExpression Row(QStringLiteral("<tr>(.*?)</tr>"));
    static const QRegularExpression Cell(QStringLiteral("<td[^>]*>(.*?)</td>"));
    static const QRegularExpression Tag(QStringLiteral("<[^>]+>"));
    QList<QStringList> Rows;
    for (const QRegularExpressionMatch& RowMatch : Row.globalMatch(Html)) {
        QStringList Cells;
        for (const QRegularExpressionMatch& CellMatch : Cell.globalMatch(RowMatch.captured(1))) {
            QString Text = CellMatch.captured(1).remove(Tag);
            Text.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
                .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
            Cells.append(Text);
        }
        Rows.append(Cells);
    }
    return Rows;
}

// The Detail column of the at-a-glance table, by the item's words (its icon left off).
QMap<QString, QString> at_a_glance(const NGOProfile& Profile, const std::optional<GrantCall>& Call) {
    QMap<QString, QString> Details;
    const QList<QStringList> Rows = table_cells(
        SectionTableFactory::create(section_visuals::TABLE_AT_A_GLANCE)(Profile, Call, THEMES.first().second));
    for (const QStringList& Cells : Rows.mid(1)) {
        Details.insert(Cells.at(0).section(u' ', 1), Cells.at(1));
    }
    return Details;
}

TeamMember member(const QString& Name, const QString& Role, const QString& Type = QStringLiteral("Staff")) {
    TeamMember Member;
    Member.Name = Name;
    Member.Role = Role;
    Member.MemberType = Type;
    return Member;
}

}  // namespace

TEST(SectionVisualPlans, HeadingsFindTheirPlans) {
    const QString Summary = QStringLiteral("The proposal in one page");
    const QString Objectives = QStringLiteral("What this project will achieve");
    const QString Results = QStringLiteral("The difference this project makes");
    const QString Team = QStringLiteral("The people delivering this project");
    const QString Risk = QStringLiteral("What could go wrong, and our plan");
    const QString Budget = QStringLiteral("Where the money goes");
    const QString Measures = QStringLiteral("How progress will be measured");
    const struct {
        QString Heading;
        QString Tagline;  // empty: no plan
    } Cases[] = {
        // A standard section's own key comes before any keyword.
        {"3.1 Specific Objectives:", "Measurable steps to the goal"},
        {"General Objective", "The change we are working towards"},
        {"Overall Objective", Objectives},
        {"M&E", Measures},
        {"M&E Plan", ""},
        {"Monitoring & Evaluation", Measures},
        {"Summary", Summary},
        {"EXECUTIVE SUMMARY", Summary},
        {"Budget Summary", Summary},
        {"Project Summary", Summary},
        {"iv. Budget", Budget},
        {"Objectives & Expected Results", Results},
        {"Results Framework and Indicators", Results},
        {"Our Team", Team},
        {"Staffing", Team},
        {"Project Team and Management", Team},
        {"Governance", Team},
        // "management" alone no longer takes these to the team plan.
        {"Risk Management", Risk},
        {"Financial management", Budget},
        {"About Us", "Who we are and what we have done"},
        {"Organisational Background", ""},
        {"Overview", ""},
        {"Cover Letter", ""},
        {"Conclusion", ""},
        {"Annexures", ""},
        {"", ""},
        {"3.", ""},
        {"\U0001F3AF", ""},
    };
    for (const auto& Case : Cases) {
        const SectionVisualPlan* Plan = SectionVisualPlanFactory::create(Case.Heading);
        EXPECT_EQ((Plan == nullptr ? QString() : Plan->Tagline).toStdString(), Case.Tagline.toStdString())
            << Case.Heading.toStdString();
    }
}

TEST(SectionVisualPlans, KeywordHeadingsShareTheStandardRecords) {
    const SectionVisualPlan* Summary = SECTION_VISUAL_PLANS.find(QStringLiteral("executive summary"));
    ASSERT_NE(Summary, nullptr);
    EXPECT_EQ(SectionVisualPlanFactory::create(QStringLiteral("Summary")), Summary);
    EXPECT_EQ(SectionVisualPlanFactory::create(QStringLiteral("Budget Summary")), Summary);
    EXPECT_EQ(SectionVisualPlanFactory::create(QStringLiteral("Risk Management")),
              SECTION_VISUAL_PLANS.find(QStringLiteral("risk analysis")));

    const SectionVisualPlan* Team = SectionVisualPlanFactory::create(QStringLiteral("Our Team"));
    ASSERT_NE(Team, nullptr);
    EXPECT_EQ(Team->Icon.toUcs4(), QList<uint>({0x1F9D1, 0x200D, 0x1F91D, 0x200D, 0x1F9D1}));
    EXPECT_EQ(Team->Tables, QStringList{section_visuals::TABLE_TEAM});
    EXPECT_TRUE(Team->Visuals.isEmpty());
}

TEST(SectionTables, MixWithWhite) {
    const struct {
        QString Colour;
        double Amount;
        QString Mixed;
    } Cases[] = {
        {"#2f6fed", 0.88, "#e6eefd"},   {"#2f6fed", 0.93, "#f0f5fe"}, {"#0d2a6b", 0.7, "#b6bfd3"},
        {"#000000", 0.7, "#b2b2b2"},  // 178.5 goes to the even 178
        {"#000000", 0.88, "#e0e0e0"},   {"#2F6FED", 0.88, "#e6eefd"}, {"##2f6fed", 0.88, "#e6eefd"},
        {"#2f6fed80", 0.88, "#e6eefd"}, {"", 0.88, "#e6eefd"},        {"#abc", 0.88, "#eef2f8"},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(section_visuals::_mix_with_white(Case.Colour, Case.Amount), Case.Mixed)
            << Case.Colour.toStdString() << " by " << Case.Amount;
    }
}

TEST(SectionTables, BannerInTheThemeColours) {
    const SectionVisualPlan& Plan = *SECTION_VISUAL_PLANS.find(QStringLiteral("budget"));
    EXPECT_EQ(icon_banner_html(QStringLiteral("R&D <\"Pilot\"> 'one'"), Plan, theme_with({"#2f6fed", "#0d2a6b"})),
              QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"8\" border=\"0\" "
                             "style=\"margin-top:8px; margin-bottom:10px;\"><tr><td width=\"44\" align=\"center\" "
                             "valign=\"middle\" bgcolor=\"#2f6fed\"><span style=\"font-size:16pt; color:#ffffff;\">"
                             "\U0001F4B0</span></td><td valign=\"middle\" bgcolor=\"#e6eefd\"><span "
                             "style=\"font-weight:700; color:#0d2a6b;\">R&amp;D &lt;&quot;Pilot&quot;&gt; "
                             "&#x27;one&#x27;</span><br><span style=\"font-size:9pt; color:#5a6576;\">Where the money "
                             "goes</span></td></tr></table>"));

    // Short palettes fall back to the default accent and deep colour.
    const QString Empty = icon_banner_html(QStringLiteral("Budget"), Plan, theme_with({}));
    EXPECT_TRUE(Empty.contains(QStringLiteral("bgcolor=\"#2f6fed\"")));
    EXPECT_TRUE(Empty.contains(QStringLiteral("color:#0d2a6b;")));
    const QString One = icon_banner_html(QStringLiteral("Budget"), Plan, theme_with({"#000000"}));
    EXPECT_TRUE(One.contains(QStringLiteral("bgcolor=\"#000000\"")));
    EXPECT_TRUE(One.contains(QStringLiteral("bgcolor=\"#e0e0e0\"")));
    EXPECT_TRUE(One.contains(QStringLiteral("color:#0d2a6b;")));
}

TEST(SectionTables, DataTableStripesEscapesAndKeepsRowLengths) {
    const ThemeDefinition Theme = theme_with({"#2f6fed", "#0d2a6b", "#9db8f7"});
    EXPECT_EQ(data_table_html(QStringLiteral("Costs & <fees>"), {"A", "B"},
                              {{"1", "x&y"}, {"2"}, {"3", "c", "extra"}, {"4", "d"}}, Theme),
              QStringLiteral("<p style=\"margin-top:6px; margin-bottom:4px;\"><span style=\"font-weight:700; "
                             "color:#0d2a6b;\">Costs &amp; &lt;fees&gt;</span></p><table width=\"100%\" "
                             "cellspacing=\"0\" cellpadding=\"6\" border=\"1\" style=\"border-color:#b6bfd3; "
                             "border-collapse:collapse; margin-bottom:10px;\"><tr><td bgcolor=\"#0d2a6b\"><span "
                             "style=\"font-weight:700; color:#ffffff;\">A</span></td><td bgcolor=\"#0d2a6b\"><span "
                             "style=\"font-weight:700; color:#ffffff;\">B</span></td></tr>"
                             "<tr><td>1</td><td>x&amp;y</td></tr>"
                             "<tr><td bgcolor=\"#f0f5fe\">2</td></tr>"
                             "<tr><td>3</td><td>c</td><td>extra</td></tr>"
                             "<tr><td bgcolor=\"#f0f5fe\">4</td><td bgcolor=\"#f0f5fe\">d</td></tr></table>"));
    EXPECT_EQ(data_table_html(QStringLiteral("Title"), {"A"}, {}, Theme), QString());
    EXPECT_TRUE(data_table_html(QString(), {"A"}, {{"1"}}, Theme).startsWith(QStringLiteral("<table")));
}

TEST(SectionTables, FactoryKnowsTheFiveKeysExactly) {
    for (const QString& Key : QStringList{"at_a_glance", "beneficiaries", "indicators", "activities", "team"}) {
        EXPECT_NE(SectionTableFactory::create(Key), nullptr) << Key.toStdString();
    }
    for (const QString& Key : QStringList{"Team", "at a glance", ""}) {
        EXPECT_EQ(SectionTableFactory::create(Key), nullptr) << Key.toStdString();
    }
    const QString Indicators =
        SectionTableFactory::create(QStringLiteral("indicators"))(NGOProfile(), std::nullopt, THEMES.first().second);
    EXPECT_TRUE(Indicators.contains(QStringLiteral(">Mid &amp; end</td>")));
    EXPECT_EQ(table_cells(Indicators).size(), 4);
}

TEST(SectionTables, AtAGlanceFromProfileAndCall) {
    NGOProfile Profile;
    Profile.NGOName = QStringLiteral("  Jal Trust ");
    Profile.FocusAreas = {"Water", "Health"};
    Profile.Districts = {"A", "B", "C", "D"};
    Profile.State = QStringLiteral("S");
    Profile.Country = QStringLiteral("K");

    QMap<QString, QString> Details = at_a_glance(Profile, std::nullopt);
    EXPECT_EQ(Details.value("Organisation"), "Jal Trust");
    EXPECT_EQ(Details.value("Funder"), "[Funder name]");
    EXPECT_EQ(Details.value("Amount requested"), "[Amount requested]");
    EXPECT_EQ(Details.value("Location"), "A, B, C \u2026, S, K");
    EXPECT_EQ(Details.value("Focus areas"), "Water, Health");
    EXPECT_EQ(Details.value("Duration"), "[Project duration]");
    EXPECT_EQ(Details.value("Submission deadline"), "[Deadline]");
    EXPECT_EQ(Details.size(), 7);

    // The call's focus areas replace the profile's; the month is English in any region.
    GrantCall Call;
    Call.DonorName = QStringLiteral("Rural Fund");
    Call.MaxFunding = QStringLiteral("USD 50,000");
    Call.FocusAreas = {"Sanitation"};
    Call.Deadline = QDate(2026, 3, 5);
    const QLocale Before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Details = at_a_glance(Profile, Call);
    QLocale::setDefault(Before);
    EXPECT_EQ(Details.value("Funder"), "Rural Fund");
    EXPECT_EQ(Details.value("Amount requested"), "USD 50,000");
    EXPECT_EQ(Details.value("Focus areas"), "Sanitation");
    EXPECT_EQ(Details.value("Submission deadline"), "05 Mar 2026");

    const struct {
        QStringList Districts;
        QString State;
        QString Country;
        QString Location;
    } Places[] = {
        {{"A", "B"}, "S", "", "A, B, S"},
        {{}, "", "K", "K"},
        {{}, "", "", "[Project location]"},
        {{"A", "", "C"}, "", "", "A, , C"},
    };
    for (const auto& Place : Places) {
        NGOProfile Somewhere;
        Somewhere.NGOName = QStringLiteral("   ");
        Somewhere.Districts = Place.Districts;
        Somewhere.State = Place.State;
        Somewhere.Country = Place.Country;
        Details = at_a_glance(Somewhere, std::nullopt);
        EXPECT_EQ(Details.value("Location"), Place.Location) << Place.Location.toStdString();
        EXPECT_EQ(Details.value("Organisation"), "[Organisation name]");
        EXPECT_EQ(Details.value("Focus areas"), "[Focus areas]");
    }
}

TEST(SectionTables, TeamKeepsEightNamedMembers) {
    const TableBuilder Team = SectionTableFactory::create(QStringLiteral("team"));
    NGOProfile Profile;
    EXPECT_EQ(Team(Profile, std::nullopt, THEMES.first().second), QString());
    Profile.TeamMembers.append(member(QString(), QStringLiteral("Driver")));
    EXPECT_EQ(Team(Profile, std::nullopt, THEMES.first().second), QString());

    Profile.TeamMembers.append(member(QStringLiteral("  "), QStringLiteral("Lead")));
    Profile.TeamMembers.append(member(QStringLiteral("Asha"), QString(), QString()));
    for (int Index = 3; Index <= 10; ++Index) {
        Profile.TeamMembers.append(member(QStringLiteral("Member %1").arg(Index), QStringLiteral("Role")));
    }
    const QList<QStringList> Rows = table_cells(Team(Profile, std::nullopt, THEMES.first().second));
    ASSERT_EQ(Rows.size(), 9);
    EXPECT_EQ(Rows.at(0), QStringList({"\U0001F9D1 Name", "Role", "Type"}));
    EXPECT_EQ(Rows.at(1), QStringList({"  ", "Lead", "Staff"}));
    EXPECT_EQ(Rows.at(2), QStringList({"Asha", "[Role]", ""}));
    EXPECT_EQ(Rows.at(8).at(0), "Member 8");
}
