#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "services/import/intake/import_pipeline.h"
#include "tests/support/profile_fixture.h"
#include "tests/support/word_fixture.h"

namespace {

using proposal_import::Block;

const QByteArray STYLES =
    "<w:style w:type=\"paragraph\" w:styleId=\"Heading1\"><w:name w:val=\"heading 1\"/>"
    "<w:rPr><w:b/><w:sz w:val=\"32\"/></w:rPr></w:style>";

QByteArray heading(const QByteArray& Text) {
    return word_paragraph(Text, "<w:pStyle w:val=\"Heading1\"/>");
}

// Each case writes its Word files into a folder of its own.
class ImportAnalysisOfWordFiles : public ::testing::Test {
protected:
    QTemporaryDir _folder;

    QString write(const QByteArray& Body, const QString& Name = QStringLiteral("x.docx")) {
        return write_word_fixture({.Body = Body, .Styles = STYLES}, _folder.filePath(Name));
    }
    // Count short lines without numbers or final stops.
    QByteArray short_lines(int Count) {
        QByteArray Body;
        for (int I = 1; I <= Count; ++I) {
            Body += word_paragraph("Line number " + QByteArray::number(I) + " of the outline");
        }
        return Body;
    }
};

QList<std::pair<QString, int>> kinds(const QList<Block>& Blocks) {
    QList<std::pair<QString, int>> Out;
    for (const Block& Item : Blocks) {
        Out.append({Item.Kind, Item.Level});
    }
    return Out;
}

}  // namespace

TEST_F(ImportAnalysisOfWordFiles, ShortLinesBecomeHeadingsUpToFortyTextBlocks) {
    const ImportAnalysis Forty = analyse_import(write(short_lines(39) + word_paragraph("3.1 Budget lines")));
    ASSERT_EQ(Forty.Imported.Blocks.size(), 40);
    for (qsizetype I = 0; I < 39; ++I) {
        EXPECT_EQ(kinds({Forty.Imported.Blocks[I]}), (QList<std::pair<QString, int>>{{"heading", 1}})) << I;
    }
    EXPECT_EQ(kinds({Forty.Imported.Blocks[39]}), (QList<std::pair<QString, int>>{{"heading", 2}}));
    // The outline and the guess are built from the promoted blocks.
    qsizetype Headed = 0;
    for (const OutlineNode& Node : walk(Forty.Outline.Sections)) {
        Headed += Node.Heading.isEmpty() ? 0 : 1;
    }
    EXPECT_EQ(Headed, 40);
    EXPECT_EQ(Forty.Classification.Kind, KIND_OUTLINE);
    EXPECT_TRUE(Forty.Warnings.isEmpty());

    const ImportAnalysis FortyOne = analyse_import(write(short_lines(41), QStringLiteral("y.docx")));
    for (const Block& Item : FortyOne.Imported.Blocks) {
        EXPECT_EQ(Item.Kind, "paragraph");
    }
}

TEST_F(ImportAnalysisOfWordFiles, APoorReadWarnsOnceAndStillComesBack) {
    const ImportAnalysis Analysis = analyse_import(
        write(heading("Budget") + word_paragraph("Costs (cid:12)(cid:13) of the wells") + word_paragraph("(cid:14)")));
    EXPECT_EQ(Analysis.Warnings, QStringList{GARBLED_TEXT_WARNING});
    EXPECT_FALSE(Analysis.Outline.Sections.isEmpty());
}

TEST_F(ImportAnalysisOfWordFiles, TheImportersRefusalsPassThroughUnchanged) {
    EXPECT_THROW(analyse_import(_folder.filePath(QStringLiteral("missing.txt"))), UnsupportedProposalFormatError);
    // A Word file without text is turned away by its reader before any gate here.
    try {
        analyse_import(write(word_paragraph("") + word_paragraph(" ")));
        ADD_FAILURE() << "no failure";
    } catch (const ProposalImportError& Error) {
        EXPECT_TRUE(Error.message().startsWith("That Word file has no readable text")) << Error.message().toStdString();
    }
}

TEST_F(ImportAnalysisOfWordFiles, AFiledProposalEndsInItsPlanAndToast) {
    const QString Path =
        write(heading("Table of Contents") + word_paragraph("Executive Summary 1") + heading("1. Executive Summary") +
              word_paragraph("Their summary.") + heading("Our Team") + word_paragraph("Their staff.") +
              heading("Staff costs") + word_paragraph("Salaries.") + heading("Budget") + word_paragraph("Costs.") +
              heading("Budget plan") + word_paragraph("Plan."));
    ImportAnalysis Analysis = analyse_import(Path);
    EXPECT_TRUE(Analysis.Warnings.isEmpty());

    NGOProfile Profile;
    Profile.NGOName = QStringLiteral("Asha Trust");
    Profile.Mission = QStringLiteral("Clean water for every village.");
    Profile.TeamMembers = {team_member(QStringLiteral("Meera Rao"), QStringLiteral("Director"))};
    const PreparedImport Result = prepare_import(Analysis, KIND_PROPOSAL, build_org_outline(OrgContext{&Profile}));
    EXPECT_EQ(plan_summary_toast(Result.Plan, QStringLiteral("x.docx")),
              "Imported x.docx \u2014 6 sections \u00B7 3 \u2705 \u00B7 0 \u25D0 \u00B7 3 \u26A0 \u00B7 0 \u26AA. "
              "The original is saved in \U0001F552 History.");
    EXPECT_TRUE(Result.Build.Html.contains(QStringLiteral("name=\"tm-sec-%1\"").arg(Result.Plan.Items[5].SourceId)));
}
