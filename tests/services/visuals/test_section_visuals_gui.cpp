/*
 * Checks how a section's visuals are assembled into HTML: the banner first, then the plan's tables
 * and pictures joined by line feeds. The cases call the builder with a section name, a profile and
 * sometimes a store, then read back the image sources in the HTML and load the stored record
 * behind each one. That round trip shows which kind was drawn and with which seed, without looking
 * at pixels. Cases that pass no store use the data folder of the temporary home; the others keep
 * their pictures in a temporary folder of the fixture.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "services/visuals/section_visuals.h"
#include "tests/support/temp_home.h"
#include "tests/support/visual_specs.h"

using visual_specs::test_theme;

namespace {

// The expected seed worked out independently of the builder: the code points of the section name
// and the organisation name added up. "Ab" gives 65 + 98 = 163.
qint64 code_point_sum(const QString& Text) {
    qint64 Sum = 0;
    // toUcs4 joins surrogate pairs first, so a character stored as two UTF-16 units is added as
    // one number.
    for (const char32_t CodePoint : Text.toUcs4()) {
        Sum += CodePoint;
    }
    return Sum;
}

// The stored record of every picture placed in Html, in order.
QList<VisualSpec> placed_specs(const QString& Html, const VisualStore& Store) {
    static const QRegularExpression Source(QStringLiteral("<img src=\"([^\"]+)\""));
    QList<VisualSpec> Specs;
    for (const QRegularExpressionMatch& Match : Source.globalMatch(Html)) {
        const auto Visual = parse_visual_source(Match.captured(1));
        EXPECT_TRUE(Visual) << Match.captured(1).toStdString();
        if (Visual) {
            // A picture without a record still takes its position in the list, under a kind that
            // matches no expectation. The later entries therefore keep their indexes and the
            // failure shows at the right place.
            VisualSpec Missing;
            Missing.Kind = QStringLiteral("(no record)");
            Specs.append(Store.load(Visual->first).value_or(Missing));
        }
    }
    return Specs;
}

class SectionVisualsAssembly : public TempHomeTest {
protected:
    // The folder that a store built without a path is expected to use, inside this case's
    // temporary home.
    QString default_store() { return QDir(temp_home().data_dir()).filePath(QStringLiteral("proposal_visuals")); }

    QTemporaryDir _folder;
};

}  // namespace

TEST_F(SectionVisualsAssembly, WithoutPicturesNoStoreIsTouched) {
    const ThemeDefinition Theme = test_theme();
    EXPECT_EQ(build_section_visuals_html(QStringLiteral("Conclusion"), NGOProfile(), std::nullopt, Theme),
              SectionVisualsResult());

    // A plan of tables only: the team table of a profile without named members is empty and
    // leaves no empty line behind the banner.
    const SectionVisualPlan& Team = *SectionVisualPlanFactory::create(QStringLiteral("Our Team"));
    // With no members the team table is empty, so the HTML must equal the banner exactly, with no
    // line feed after it.
    NGOProfile Profile;
    SectionVisualsResult Result = build_section_visuals_html(QStringLiteral("Our Team"), Profile, std::nullopt, Theme);
    EXPECT_EQ(Result.Html, icon_banner_html(QStringLiteral("Our Team"), Team, Theme));
    TeamMember Asha;
    Asha.Name = QStringLiteral("Asha");
    Profile.TeamMembers.append(Asha);
    Result = build_section_visuals_html(QStringLiteral("Our Team"), Profile, std::nullopt, Theme);
    EXPECT_EQ(Result.Html, icon_banner_html(QStringLiteral("Our Team"), Team, Theme) + QLatin1Char('\n') +
                               SectionTableFactory::create(QStringLiteral("team"))(Profile, std::nullopt, Theme));
    EXPECT_EQ(Result.VisualCount, 0);
    // Neither call asked for a picture, so the store folder must not have been created as a side
    // effect.
    EXPECT_FALSE(QFileInfo::exists(default_store()));
}

TEST_F(SectionVisualsAssembly, BannerTablesAndPicturesInPlanOrder) {
    const ThemeDefinition Theme = test_theme();
    NGOProfile Profile;
    Profile.NGOName = QStringLiteral("Ab");
    SectionVisualsResult Result =
        build_section_visuals_html(QStringLiteral("Problem Statement"), Profile, std::nullopt, Theme);
    EXPECT_EQ(Result.VisualCount, 2);
    EXPECT_EQ(Result.SampleVisualCount, 2);
    // Each piece is expected to hold no line feed of its own, so splitting gives one entry for the
    // banner and one for each of the two pictures.
    const QStringList Pieces = Result.Html.split(QLatin1Char('\n'));
    ASSERT_EQ(Pieces.size(), 3);
    EXPECT_TRUE(Pieces.at(0).contains(QStringLiteral("Problem Statement")));
    EXPECT_TRUE(Pieces.at(1).contains(QStringLiteral("alt=\"People diagram\"")));
    EXPECT_TRUE(Pieces.at(2).contains(QStringLiteral("alt=\"Bar chart\"")));
    // Drawn into the data folder's store when no store is given; each picture its record.
    const QList<VisualSpec> Specs = placed_specs(Result.Html, VisualStore());
    ASSERT_EQ(Specs.size(), 2);
    // The seed starts from the section name followed directly by the organisation name, with no
    // separator. Each later picture of the plan adds its index, so the second one is drawn with
    // Seed + 1.
    const qint64 Seed = code_point_sum(QStringLiteral("Problem StatementAb"));
    EXPECT_EQ(Specs.at(0).Kind, VISUAL_PICTOGRAM);
    EXPECT_EQ(Specs.at(0).Seed, Seed);
    EXPECT_EQ(Specs.at(1).Kind, VISUAL_BAR);
    EXPECT_EQ(Specs.at(1).Seed, Seed + 1);
    // Counting the files as well as the records shows that the two pictures were written
    // separately and did not overwrite each other.
    EXPECT_EQ(QDir(default_store()).entryList({"tmv-*.png"}, QDir::Files).size(), 2);

    // No profile: placeholders in the tables, and the seed from the section name alone.
    const VisualStore Store(_folder.path());
    Result = build_section_visuals_html(QStringLiteral("Executive Summary"), std::nullopt, std::nullopt, Theme, &Store);
    EXPECT_TRUE(Result.Html.contains(QStringLiteral("[Organisation name]")));
    EXPECT_EQ(Result.VisualCount, 1);
    EXPECT_EQ(Result.SampleVisualCount, 1);
    // value(0) gives a default record when nothing was placed, so a missing picture fails the
    // comparison and does not stop the program.
    EXPECT_EQ(placed_specs(Result.Html, Store).value(0).Seed, code_point_sum(QStringLiteral("Executive Summary")));
}

TEST_F(SectionVisualsAssembly, SeedsCountCodePoints) {
    const VisualStore Store(_folder.path());
    NGOProfile Profile;
    // "Budget" adds up to 66 + 117 + 100 + 103 + 101 + 116 = 603, and "Ab" brings it to 766. In
    // the last case the space adds 32 and the symbol 128176, for 128974. Adding its two UTF-16
    // units would give 111853 for the symbol instead.
    const struct {
        QString Section;
        QString Organisation;
        qint64 Seed;
    } Cases[] = {
        {"Budget", "", 603},
        {"Budget", "Ab", 766},
        // A character outside the Basic Multilingual Plane adds its code point once.
        {"Budget \U0001F4B0", "Ab", 766 + 32 + 0x1F4B0},
    };
    for (const auto& Case : Cases) {
        Profile.NGOName = Case.Organisation;
        const SectionVisualsResult Result =
            build_section_visuals_html(Case.Section, Profile, std::nullopt, test_theme(), &Store);
        const QList<VisualSpec> Specs = placed_specs(Result.Html, Store);
        ASSERT_EQ(Specs.size(), 1) << Case.Section.toStdString();
        EXPECT_EQ(Specs.at(0).Kind, VISUAL_DONUT);
        EXPECT_EQ(Specs.at(0).Seed, Case.Seed) << Case.Section.toStdString();
    }
}

TEST_F(SectionVisualsAssembly, APhotoVisualOnlyWithAPhoto) {
    const VisualStore Store(_folder.path());
    NGOProfile Profile;
    SectionVisualsResult Result =
        build_section_visuals_html(QStringLiteral("Project Overview"), Profile, std::nullopt, test_theme(), &Store);
    // Without a gallery photo the plan's photo visual is dropped, with no placeholder picture,
    // while the table remains.
    EXPECT_EQ(Result.VisualCount, 0);
    EXPECT_TRUE(Result.Html.contains(QStringLiteral("At a glance")));
    EXPECT_FALSE(Result.Html.contains(QStringLiteral("<img")));

    const QString Photo = _folder.filePath(QStringLiteral("well.jpg"));
    ASSERT_TRUE(visual_specs::write_test_photo(Photo, QSize(400, 300)));
    GalleryPhoto Gallery;
    Gallery.FilePath = Photo;
    Profile.GalleryPhotos = {Gallery};
    Result =
        build_section_visuals_html(QStringLiteral("Project Overview"), Profile, std::nullopt, test_theme(), &Store);
    EXPECT_EQ(Result.VisualCount, 1);
    // A picture made from the organisation's own photo does not count as a sample.
    EXPECT_EQ(Result.SampleVisualCount, 0);
    EXPECT_EQ(placed_specs(Result.Html, Store).value(0).PhotoPath, Photo);
}

TEST_F(SectionVisualsAssembly, APictureThatFailsIsLeftOutAndTheRestArrive) {
    const ThemeDefinition Theme = test_theme();
    const VisualStore Store(_folder.path());
    // The first picture of the plan cannot be drawn.
    const SectionVisualsResult Result =
        section_visuals::_assemble(QStringLiteral("Problem Statement"), NGOProfile(), std::nullopt, Theme, std::nullopt,
                                   [&](QList<VisualStore::RenderRequest> Requests) {
                                       Requests.first().Spec.Kind = QStringLiteral("no such kind");
                                       return section_visuals::_draw_pictures(Store, Requests, Theme);
                                   });
    EXPECT_EQ(Result.VisualCount, 1);
    EXPECT_EQ(Result.SampleVisualCount, 1);
    const QList<VisualSpec> Specs = placed_specs(Result.Html, Store);
    ASSERT_EQ(Specs.size(), 1);
    EXPECT_EQ(Specs.at(0).Kind, VISUAL_BAR);
    // Its seed keeps its place in the plan.
    EXPECT_EQ(Specs.at(0).Seed, code_point_sum(QStringLiteral("Problem Statement")) + 1);

    // A store that cannot write leaves every picture out; banner and tables stay.
    const QString Blocker = _folder.filePath(QStringLiteral("a file"));
    write_test_file(Blocker, "not a folder");
    const VisualStore Unwritable(Blocker + QStringLiteral("/visuals"));
    const SectionVisualsResult Nothing =
        build_section_visuals_html(QStringLiteral("M&E"), NGOProfile(), std::nullopt, Theme, &Unwritable);
    // The counts cover pictures that were really placed, not those the plan asked for.
    EXPECT_EQ(Nothing.VisualCount, 0);
    EXPECT_EQ(Nothing.SampleVisualCount, 0);
    EXPECT_TRUE(Nothing.Html.contains(QStringLiteral("Indicator framework")));
    EXPECT_FALSE(Nothing.Html.contains(QStringLiteral("<img")));
}
