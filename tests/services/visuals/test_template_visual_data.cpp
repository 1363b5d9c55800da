/*
 * Checks how a profile, a grant call and a budget are turned into the rows, title, seed and sample
 * flag of a visual's record. Most cases fill in a few fields, ask for one kind through a small
 * helper and compare the resulting rows. They fix which entries are dropped, how many are kept and
 * in what order, and when sample figures replace missing data. The photo case also shows that the
 * caller's list of photos is used up as visuals are built, so the order of those calls matters.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "models/proposal_template.h"
#include "services/visuals/template_visual_data.h"

using template_document::_amount_text;

namespace {

// Builds with the fixed seed 5 and no photo list. A kind that yields no record comes back under
// the kind "(none)", so a comparison fails without dereferencing an empty optional.
VisualSpec spec_for(const QString& Kind, const NGOProfile& Profile = NGOProfile(),
                    const std::optional<GrantCall>& Call = std::nullopt,
                    const std::optional<ProposalBudget>& Budget = std::nullopt) {
    const std::optional<VisualSpec> Spec = build_visual_spec(Kind, 5, Profile, Call, Budget);
    VisualSpec None;
    None.Kind = QStringLiteral("(none)");
    return Spec.value_or(None);
}

// A line given a ParentId is a sub-line of another budget line; without one it is a top-level
// line.
ProposalBudgetLine line(const QString& Name, double Amount, qint64 Id, std::optional<qint64> ParentId = std::nullopt) {
    ProposalBudgetLine Line;
    Line.Name = Name;
    Line.Amount = Amount;
    Line.Id = Id;
    Line.ParentId = ParentId;
    return Line;
}

FundingHistoryEntry funding(const QString& Year, const QString& Amount) {
    FundingHistoryEntry Entry;
    Entry.Year = Year;
    Entry.Amount = Amount;
    return Entry;
}

GalleryPhoto gallery(const QString& Path) {
    GalleryPhoto Photo;
    Photo.FilePath = Path;
    return Photo;
}

// The second column of each row. A row that is too short gives an empty string, which then shows
// up in the comparison.
QStringList amounts(const VisualSpec& Spec) {
    QStringList Amounts;
    for (const QStringList& Row : Spec.Rows) {
        Amounts.append(Row.value(1));
    }
    return Amounts;
}

}  // namespace

TEST(TemplateVisualData, AmountTextInPlainDigits) {
    // At most two decimals are kept and trailing zeros are dropped. 2.675 reads 2.67 because the
    // nearest double lies slightly below it, -0.004 must not become "-0", and 1e20 is written
    // without an exponent.
    const struct {
        double Value;
        QString Text;
    } Cases[] = {
        {4860000, "4860000"},
        {12.5, "12.5"},
        {100.0, "100"},
        {0, "0"},
        {0.004, "0"},
        {-0.004, "0"},
        {2.675, "2.67"},
        {9999.9, "9999.9"},
        {1e20, "100000000000000000000"},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(_amount_text(Case.Value), Case.Text) << Case.Value;
    }
}

TEST(TemplateVisualData, ProfilePhotosInOrderOnceAndOnDisk) {
    QTemporaryDir Dir;
    const QString A = Dir.filePath("a.jpg"), B = Dir.filePath("b.jpg"), C = Dir.filePath("c.jpg");
    for (const QString& Path : {A, B, C}) {
        QFile File(Path);
        // Opening for writing creates an empty file. That is enough here, since the list asks for
        // a file on disk and not for a readable picture.
        ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    }
    NGOProfile Profile;
    // The blank path and the missing file are skipped. A appears again in a success story and as
    // the cover photo but is listed once, at its first position, and C follows from the other
    // story.
    Profile.GalleryPhotos = {gallery(A), gallery(QString()), gallery(Dir.filePath("gone.jpg")), gallery(B)};
    Profile.SuccessStories = {{"Story", "Text", C}, {"Again", "Text", A}};
    Profile.CoverPage.CoverPhotoPath = A;
    const QStringList Photos = template_document::_profile_photos(Profile);
    EXPECT_EQ(Photos, QStringList({A, B, C}));

    // Successive photo visuals of one list take successive photos, then none.
    QStringList Left = {A, B};
    QStringList Taken;
    for (int Visual = 0; Visual < 3; ++Visual) {
        // The list is passed by pointer and each call takes its first entry. After A and B the
        // third call still returns a record, but with an empty path.
        Taken.append(build_visual_spec(VISUAL_PHOTO, 1, Profile, std::nullopt, std::nullopt, &Left)->PhotoPath);
    }
    EXPECT_EQ(Taken, QStringList({A, B, QString()}));
    EXPECT_TRUE(Left.isEmpty());
    // Without a list to take from, no photo is chosen, even though the profile has some.
    EXPECT_EQ(spec_for(VISUAL_PHOTO, Profile).PhotoPath, QString());
}

TEST(TemplateVisualData, KeyFiguresFromMetricsOrFlaggedSamples) {
    NGOProfile Profile;
    // Each metric is written as label then value, while the rows hold the value first. The wholly
    // blank entry is skipped, a value without a label is kept, and the first four that remain are
    // used, so Villages drops out.
    Profile.ImpactMetrics = {{"Schools", "12"}, {"", ""},           {"", "300"},
                             {"Wells", "40"},   {"Trainees", "90"}, {"Villages", "7"}};
    VisualSpec Spec = spec_for(VISUAL_KPI, Profile);
    EXPECT_EQ(Spec.Rows, QList<QStringList>({{"12", "Schools"}, {"300", ""}, {"40", "Wells"}, {"90", "Trainees"}}));
    EXPECT_FALSE(Spec.IsSample);
    EXPECT_EQ(Spec.Seed, 5);

    // A list that holds nothing but blank metrics counts as no data, and the flagged samples take
    // over.
    Profile.ImpactMetrics = {{"", ""}};
    Spec = spec_for(VISUAL_KPI, Profile);
    EXPECT_TRUE(Spec.IsSample);
    EXPECT_EQ(Spec.Rows, QList<QStringList>({{"4,800", "people reached"},
                                             {"120", "villages or schools"},
                                             {"24", "months"},
                                             {"+35%", "target change"}}));
}

TEST(TemplateVisualData, FundingHistoryAndMilestonesOnlyFromRealData) {
    NGOProfile Profile;
    EXPECT_FALSE(build_visual_spec(VISUAL_FUNDING, 1, Profile, std::nullopt));
    EXPECT_FALSE(build_visual_spec(VISUAL_MILESTONES, 1, Profile, std::nullopt));

    // Amounts of one year are added up: 1200 + 800.5 = 2000.5 for 2021. Currency text and grouping
    // commas are ignored. The entries without a number, without a year or with a zero amount are
    // left out, and the years are put in ascending order.
    Profile.FundingHistory = {funding("2021", "1,200"),   funding("2021", "800.5"), funding("2020", "USD 5,000"),
                              funding("2019", "a grant"), funding("", "900"),       funding("2018", "0")};
    VisualSpec Spec = spec_for(VISUAL_FUNDING, Profile);
    EXPECT_EQ(Spec.Title, "Funds raised by year");
    EXPECT_EQ(Spec.Rows, QList<QStringList>({{"2020", "5000"}, {"2021", "2000.5"}}));
    EXPECT_FALSE(Spec.IsSample);

    Profile.FundingHistory.clear();
    // Seven years are given and the latest six are kept, so the rows begin at 2018. The amount
    // 100.004 is rounded to two decimals and reads 100.
    for (int Year = 2017; Year <= 2023; ++Year) {
        Profile.FundingHistory.append(funding(QString::number(Year), "100.004"));
    }
    Spec = spec_for(VISUAL_FUNDING, Profile);
    ASSERT_EQ(Spec.Rows.size(), 6);
    EXPECT_EQ(Spec.Rows.first(), QStringList({"2018", "100"}));

    for (int Index = 1; Index <= 7; ++Index) {
        Profile.Milestones.append({QString::number(2030 - Index), QStringLiteral("Step %1").arg(Index)});
    }
    Profile.Milestones.append({QString(), "No year"});
    Profile.Milestones.append({"2031", QString()});
    Spec = spec_for(VISUAL_MILESTONES, Profile);
    // The last five milestones that have a year are kept in list order and are not sorted, which
    // is why 2031 follows 2023. A missing text is allowed; a missing year is not.
    EXPECT_EQ(Spec.Rows,
              QList<QStringList>(
                  {{"2026", "Step 4"}, {"2025", "Step 5"}, {"2024", "Step 6"}, {"2023", "Step 7"}, {"2031", ""}}));
    EXPECT_TRUE(Spec.Title.isEmpty());
}

TEST(TemplateVisualData, BudgetBreakdownFromTopLevelLinesOrSampleShares) {
    ProposalBudget Budget;
    // Salaries is left out because its parent already includes it, and counting both would inflate
    // the total. Travel has no amount and the fourth line has no name, so they go too.
    Budget.Lines = {line("Personnel", 5000, 1), line("Salaries", 3000, 2, 1), line("Travel", 0, 3),
                    line(QString(), 300, 4), line("Equipment", 1234.5, 5)};
    VisualSpec Spec = spec_for(VISUAL_DONUT, NGOProfile(), std::nullopt, Budget);
    EXPECT_EQ(Spec.Title, "Budget breakdown");
    EXPECT_EQ(Spec.Rows, QList<QStringList>({{"Personnel", "5000"}, {"Equipment", "1234.5"}}));
    EXPECT_FALSE(Spec.IsSample);
    EXPECT_EQ(template_document::_budget_rows(Budget), Spec.Rows);
    EXPECT_TRUE(template_document::_budget_rows(std::nullopt).isEmpty());

    // The sample shares are 35, 30, 12, 8, 8 and 7 percent, which add up to 100. They are applied
    // to the call's maximum: 35 percent of 250000 is 87500. A maximum that is zero or absent falls
    // back to one million.
    const QStringList Million = {"350000", "300000", "120000", "80000", "80000", "70000"};
    GrantCall Call;
    const struct {
        std::optional<double> Maximum;
        QStringList Amounts;
    } Cases[] = {
        {250000, {"87500", "75000", "30000", "20000", "20000", "17500"}},
        {33333, {"11666.55", "9999.9", "3999.96", "2666.64", "2666.64", "2333.31"}},
        {0, Million},
        {std::nullopt, Million},
    };
    for (const auto& Case : Cases) {
        Call.MaxFundingAmount = Case.Maximum;
        // A budget without lines is treated like no budget, so the sample shares are used.
        Spec = spec_for(VISUAL_DONUT, NGOProfile(), Call, ProposalBudget());
        EXPECT_TRUE(Spec.IsSample);
        EXPECT_EQ(amounts(Spec), Case.Amounts) << Case.Maximum.value_or(-1);
    }
    Spec = spec_for(VISUAL_DONUT);
    EXPECT_EQ(amounts(Spec), Million);
    EXPECT_EQ(Spec.Rows.first().first(), "Personnel");
    EXPECT_EQ(Spec.Rows.last().first(), "Administration");
}

TEST(TemplateVisualData, WhichKindsAreSamples) {
    // A profile full of real data changes none of these.
    NGOProfile Profile;
    Profile.ImpactMetrics = {{"Schools", "12"}};
    Profile.FundingHistory = {funding("2021", "1,200")};
    for (const QString& Kind : {VISUAL_BAR, VISUAL_LINE, VISUAL_GANTT, VISUAL_PROCESS, VISUAL_PICTOGRAM, VISUAL_RISK}) {
        const VisualSpec Spec = spec_for(Kind, Profile);
        EXPECT_TRUE(Spec.IsSample) << Kind.toStdString();
        EXPECT_FALSE(Spec.Rows.isEmpty()) << Kind.toStdString();
        EXPECT_EQ(Spec.Seed, 5);
    }
    EXPECT_EQ(spec_for(VISUAL_BAR).Series, QStringList({"Project area", "State average"}));
    EXPECT_EQ(spec_for(VISUAL_GANTT).Rows.size(), 6);

    // The chain comes with its five stage names and empty texts. No invented content is in it, so
    // it is not flagged as a sample.
    const VisualSpec Chain = spec_for(VISUAL_RESULTS_CHAIN, Profile);
    EXPECT_FALSE(Chain.IsSample);
    EXPECT_EQ(Chain.Rows.first(), QStringList({"Inputs", ""}));
    EXPECT_EQ(Chain.Rows.size(), 5);

    for (const QString& Kind : {VISUAL_COVER_ART, VISUAL_BAND_ART}) {
        const std::optional<VisualSpec> Art = build_visual_spec(Kind, 17, Profile, std::nullopt);
        ASSERT_TRUE(Art);
        // Art takes nothing from the profile: apart from the kind and the seed, the record stays
        // empty.
        EXPECT_EQ(*Art, (VisualSpec{Kind, {}, {}, {}, false, 17, {}}));
    }
    EXPECT_FALSE(build_visual_spec(QStringLiteral("chart"), 1, Profile, std::nullopt));
    EXPECT_FALSE(build_visual_spec(QString(), 1, Profile, std::nullopt));
}
