// Proposals in the shapes NGOs write, each written once (source.fodt) and saved by
// LibreOffice as DOCX, DOC, RTF and PDF, read on every road an import can take, with the
// profile of the organisation that wrote it or of another one: a proposal whose applicant
// is the writer's organisation lands every word it holds, whatever other bodies it names
// (a ministry, a hospital, a university, a survey, its partners, its funder), and one whose
// applicant is another organisation keeps its words on the page until a draft replaces them.

#include <gtest/gtest.h>

#include <QHash>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextDocument>

#include "services/import/intake/import_pipeline.h"
#include "services/import/intake/import_word_check.h"
#include "services/import/outline/import_outline_internal.h"
#include "tests/services/import/roads/road_sources.h"
#include "tests/support/profile_fixture.h"
#include "tests/support/temp_home.h"

namespace {

const QString FOLDER = QStringLiteral(TALLOWMERE_TEST_DATA_DIR "/golden/own_roads/");

struct OwnRoadCase {
    const char* Case;
    const char* Organisation;  // the writer's, as the profile names it
    ApplicantReading Reading;
    // Figures the page must hold as the file writes them.
    std::vector<const char*> Figures;
};

const OwnRoadCase CASES[] = {
    {"arewa_own",
     "Arewa Community Health Initiative",
     ApplicantReading::Own,
     {"148,500", "52,800", "38%", "60%", "120"}},
    {"partners_and_funder", "Bayanihan Relief Network", ApplicantReading::Own, {"9,600,000", "11,280,000", "400"}},
    {"acronym_only", "Arewa Community Health Initiative", ApplicantReading::Own, {"36,000", "1,200", "9,000"}},
    {"another_applicant", "Arewa Community Health Initiative", ApplicantReading::Other, {"62", "2024"}},
};

struct OwnRoad {
    OwnRoadCase Case;
    Road Way;
};
void PrintTo(const OwnRoad& Each, std::ostream* Out) {
    *Out << Each.Case.Case << " by " << Each.Way.Name;
}

std::vector<OwnRoad> own_roads() {
    std::vector<OwnRoad> Cases;
    for (const OwnRoadCase& Case : CASES) {
        for (const Road& Way : every_road()) {
            Cases.push_back({Case, Way});
        }
    }
    return Cases;
}

// The words of Text, case-folded, each with its count.
QHash<QString, int> word_counts(const QString& Text) {
    static const QRegularExpression WORD(QStringLiteral(R"([\w%]+(?:[.,'\x{2019}][\w%]+)*)"),
                                         QRegularExpression::UseUnicodePropertiesOption);
    QHash<QString, int> Counts;
    for (const QRegularExpressionMatch& Match : WORD.globalMatch(Text)) {
        ++Counts[Match.captured(0).toCaseFolded()];
    }
    return Counts;
}

// The file's own words as its reader gave them: every block's text, every cell of a table.
QString read_text(const ImportedProposal& Imported) {
    QStringList Texts;
    for (const proposal_import::Block& Each : Imported.Blocks) {
        if (Each.Rows.isEmpty()) {
            Texts << Each.PlainText;
        }
        for (const QStringList& Row : Each.Rows) {
            for (const QString& Cell : Row) {
                Texts << import_outline_detail::_cell_text(Cell);
            }
        }
    }
    return Texts.join(u'\n');
}

// The share of From's words (counted with repeats) that To holds, and those it lacks.
std::pair<double, QStringList> kept_share(const QHash<QString, int>& From, const QHash<QString, int>& To) {
    int Total = 0;
    int Kept = 0;
    QStringList Lacking;
    for (auto Entry = From.cbegin(); Entry != From.cend(); ++Entry) {
        Total += Entry.value();
        const int Held = std::min(Entry.value(), To.value(Entry.key()));
        Kept += Held;
        if (Held < Entry.value()) {
            Lacking << Entry.key();
        }
    }
    return {Total == 0 ? 1.0 : static_cast<double>(Kept) / Total, Lacking};
}

class WritersOwnRoads : public ::testing::TestWithParam<OwnRoad> {};

}  // namespace

TEST_P(WritersOwnRoads, KeepEveryWordOfTheFile) {
    // The roads with converters run LibreOffice's soffice from the PATH.
    const OwnRoad& Param = GetParam();
    TemporaryHome Home;
    QTemporaryDir NoTools;
    if (!Param.Way.HasConverters) {
        Home.set_env("PATH", NoTools.path().toUtf8());
    }
    QTemporaryDir Made;
    const QString Source = road_sources(FOLDER, {QLatin1String(Param.Case.Case)}, Param.Way, Made.path()).first();
    NGOProfile Profile;
    Profile.NGOName = QString::fromUtf8(Param.Case.Organisation);
    Profile.Mission = QStringLiteral("Health and safety for the families we serve.");
    Profile.TeamMembers = {team_member(QStringLiteral("Amina Bello"), QStringLiteral("Director"))};
    const OrgOutline Org = build_org_outline(OrgContext{&Profile});

    ImportAnalysis Analysis = analyse_import(Source);
    ASSERT_EQ(Analysis.Classification.Kind, KIND_PROPOSAL);
    const QHash<QString, int> FileWords = word_counts(read_text(Analysis.Imported));
    const PreparedImport Prepared = prepare_import(Analysis, KIND_PROPOSAL, Org, Profile, std::nullopt, std::nullopt,
                                                   QStringLiteral("The Writer's Own Title"));
    ASSERT_TRUE(Prepared.Reading.has_value());
    EXPECT_EQ(*Prepared.Reading, Param.Case.Reading) << Prepared.Plan.Notes.join(u'\n').toStdString();

    QTextDocument Page;
    Page.setHtml(Prepared.Build.Html);
    const QString PageText = Page.toPlainText();
    const auto [Share, Lacking] = kept_share(FileWords, word_counts(PageText));
    for (const char* Figure : Param.Case.Figures) {
        EXPECT_TRUE(PageText.contains(QString::fromUtf8(Figure))) << Figure << "\n" << PageText.toStdString();
    }
    // The import's own check of its words, where the file has a plain reading, finds no loss
    // to name in the writer's own proposal (another's has its cover rebuilt for the writer).
    // An old Word or RTF file is read plainly in the copy its converter made.
    std::optional<QStringList> Plain = plain_file_paragraphs(Source);
    if (is_outside_conversion(Analysis.Imported.ConverterName) &&
        Analysis.Imported.ReadablePath.endsWith(QStringLiteral(".docx"))) {
        Plain = plain_file_paragraphs(Analysis.Imported.ReadablePath);
    }
    if (Plain && Param.Case.Reading == ApplicantReading::Own) {
        ImportPlan Checked = Prepared.Plan;
        note_import_word_shortfall(Checked, *Plain, PageText);
        EXPECT_EQ(Checked.Notes.size(), Prepared.Plan.Notes.size()) << Checked.Notes.last().toStdString();
    }
    // Nothing of the writer's own organisation is another's.
    for (const QString& Name : Analysis.Outline.ForeignNames + QStringList{Analysis.Outline.SourceOrgName}) {
        EXPECT_FALSE(Name.contains(QStringLiteral("Arewa")) || Name.contains(QStringLiteral("Bayanihan")))
            << Name.toStdString();
    }
    if (Param.Case.Reading == ApplicantReading::Own) {
        EXPECT_GE(Share, 0.98) << Lacking.join(u' ').toStdString() << "\n" << PageText.toStdString();
        for (const PlanItem& Item : Prepared.Plan.Items) {
            EXPECT_NE(Item.Action, ACTION_FILL_AI) << Item.Heading.toStdString();
        }
        return;
    }
    // Another organisation's proposal: its words wait on the page for their rewrite, and only
    // the figures of its tables are left out, each section saying how many.
    EXPECT_GE(Share, 0.85) << Lacking.join(u' ').toStdString() << "\n" << PageText.toStdString();
    for (const char* Sentence :
         {"Half of the pumps in the valley have stood broken", "Girls walk up to two hours a day",
          "The committees count the working pumps every month"}) {
        EXPECT_TRUE(PageText.contains(QString::fromUtf8(Sentence))) << Sentence << "\n" << PageText.toStdString();
    }
    QStringList Notes;
    for (const PlanItem& Item : Prepared.Plan.Items) {
        Notes << Item.Notes;
    }
    EXPECT_TRUE(
        Notes.contains(QStringLiteral("4 figures of the file left out of this section's tables: type your "
                                      "own in their place")))
        << Notes.join(u'\n').toStdString();
    EXPECT_TRUE(std::any_of(Prepared.Plan.Notes.cbegin(), Prepared.Plan.Notes.cend(), [](const QString& Note) {
        return Note.startsWith(
            u"It is read as another organisation\u2019s proposal (Kestrel Valley Water Trust "
            u"applies): its words stay on the page");
    })) << Prepared.Plan.Notes.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(OwnRoads, WritersOwnRoads, ::testing::ValuesIn(own_roads()),
                         [](const ::testing::TestParamInfo<OwnRoad>& Info) {
                             return std::string(Info.param.Case.Case) + "_" + Info.param.Way.Name;
                         });
