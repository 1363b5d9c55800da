/*
 * Saves HTML as a .docx, loads it again and checks the scenario, outline and plan that come out.
 * read_saved makes the whole round trip: export, load, promote short lines, build the outline,
 * classify. The tests then work on the returned outline, and the calls that write into it,
 * label_block_roles and complete_outline, have to run before the checks that read their result. A
 * failure here can come from the exporter or the importer as well as from the planning rules.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "models/proposal.h"
#include "services/exporters/docx_exporter.h"
#include "services/import/docx/docx_proposal_importer.h"
#include "services/import/outline/import_outline.h"
#include "services/import/plan/import_matcher.h"
#include "services/import/plan/import_template.h"

// Word files saved by our own writer, read back by the Word importer and outlined: what
// the import makes of a donor's template, a headings-only outline and a file without
// headings.

namespace {

// Scenario is worked out before a test labels or completes Outline, and is not recomputed
// afterwards.
struct Read {
    ImportedProposal Imported;
    SourceOutline Outline;
    Classification Scenario;
};

// The .docx lives in a QTemporaryDir that is deleted on return, so whatever a test needs has to be
// loaded and classified in here.
Read read_saved(const QString& Body) {
    QTemporaryDir Folder;
    Proposal Record;
    Record.ContentHtml = QStringLiteral("<html><body>") + Body + QStringLiteral("</body></html>");
    const QString Path = Folder.filePath(QStringLiteral("saved.docx"));
    DocxExporter().export_proposal(Record, Path);
    Read Result;
    Result.Imported = DocxProposalImporter(Path).load();
    // Promotion edits the blocks in place, so it must precede build_source_outline; otherwise a
    // file of short plain lines would reach the outline without its headings.
    promote_short_lines_to_headings(Result.Imported.Blocks);
    Result.Outline = build_source_outline(Result.Imported);
    Result.Scenario = classify_import_document(Result.Outline, Result.Imported.FormFields);
    return Result;
}

QStringList roles_of(const OutlineNode& Node) {
    QStringList Roles;
    for (const BodyItem& Item : Node.Body) {
        Roles.append(Item.TemplateRole);
    }
    return Roles;
}

}  // namespace

TEST(ImportScenarioOfWordFile, ADonorTemplateIsReadQuestionByQuestion) {
    Read File = read_saved(
        QStringLiteral("<h1>1. What problem will the project solve?</h1>"
                       "<p><i>Describe the need in your district (max 300 words).</i></p>"
                       "<h1>2. Organisation details</h1>"
                       "<p>Name of organisation: ____</p>"
                       "<p>[Insert name]</p>"
                       "<h1>3. Workplan</h1>"
                       "<p><span style=\"color:#808080\">Activities are shown by quarter</span></p>"
                       "<table><tr><th>Activity</th><th>Quarter</th></tr><tr><td></td><td></td></tr></table>"));

    EXPECT_EQ(File.Scenario.Kind, KIND_TEMPLATE);
    EXPECT_GE(File.Scenario.Confidence, 0.75);
    EXPECT_EQ(File.Scenario.Description, "looks like one: 3 questions, 1 word limits, 3 blank fields");

    // Writes a TemplateRole into the body items. roles_of reads those roles, and the requirements
    // and the plan below are worked out from the labelled outline.
    label_block_roles(File.Outline);
    ASSERT_EQ(File.Outline.Sections.size(), 3);
    EXPECT_EQ(roles_of(File.Outline.Sections[0]), QStringList{ROLE_GUIDANCE});
    EXPECT_EQ(roles_of(File.Outline.Sections[1]), (QStringList{ROLE_LABEL_FIELD, ROLE_PLACEHOLDER}));
    EXPECT_EQ(roles_of(File.Outline.Sections[2]), (QStringList{ROLE_GUIDANCE, ROLE_EMPTY_TABLE}));

    const RequirementMap Requirements = extract_section_requirements(File.Outline);
    ImportPlan Plan;
    // Each section starts as "write with AI, then review", tied to its node by SourceId, so a
    // different action below is the work of apply_template_plan.
    for (const OutlineNode& Node : File.Outline.Sections) {
        PlanItem Row;
        Row.SourceId = Node.Id;
        Row.Action = ACTION_FILL_AI;
        Row.Marker = MARKER_REVIEW;
        Plan.Items.append(Row);
    }
    apply_template_plan(Plan, File.Outline, Requirements, OrgOutline{});
    // The limit comes from the italic guidance under the first heading: "(max 300 words)" becomes
    // the note "Limit: 300 words".
    EXPECT_EQ(Plan.Items[0].Notes, QStringList{"Limit: 300 words"});
    EXPECT_EQ(Plan.Items[1].Action, ACTION_FILL_TEMPLATE);
    EXPECT_EQ(Plan.Items[1].Reason, "Form fields filled from your Profile");
    // The blank grid under "Workplan" decides this format, although the section also has a
    // guidance line.
    EXPECT_EQ(Requirements.find(File.Outline.Sections[2].Id)->Format, "table");
}

TEST(ImportScenarioOfWordFile, AHeadingsOnlyOutlineIsCompleted) {
    Read File = read_saved(QStringLiteral("<h1>1. Introduction</h1><h1>2. Problem</h1><h1>3. Budget</h1>"));
    EXPECT_EQ(File.Scenario.Kind, KIND_OUTLINE);
    EXPECT_DOUBLE_EQ(File.Scenario.Confidence, 0.9);

    // complete_outline returns the names it added and also changes the outline. Annexures
    // continues the numbering, 3 + 1 = 4, while Cover Letter goes in front without a number.
    EXPECT_EQ(complete_outline(File.Outline), (QStringList{"Cover Letter", "Annexures"}));
    EXPECT_EQ(File.Outline.Sections.first().Heading, "Cover Letter");
    EXPECT_EQ(File.Outline.Sections.last().Heading, "4. Annexures");
    const QStringList Missing = missing_standard_sections(File.Outline);
    EXPECT_FALSE(Missing.contains("Budget"));
    EXPECT_TRUE(Missing.contains("M&E"));
    EXPECT_EQ(Missing.first(), "Executive Summary");
}

TEST(ImportScenarioOfWordFile, AShortLinesFileGetsItsHeadings) {
    // The typed numbers give the depth: "1" and "2" become top sections and "1.1" a child of the
    // first, hence two sections and one child.
    Read File = read_saved(QStringLiteral("<p>1 Introduction</p><p>1.1 Context</p><p>2 Budget</p>"));
    ASSERT_EQ(File.Outline.Sections.size(), 2);
    EXPECT_EQ(File.Outline.Sections[0].Children.size(), 1);
    EXPECT_EQ(File.Scenario.Kind, KIND_OUTLINE);  // headings at every level count
}

TEST(ImportScenarioOfWordFile, AFileWithoutHeadingsCountsItsWords) {
    QString Body;
    const QString Sentence = QStringLiteral("We train women farmers in seed saving. ");  // 7 words
    for (int Paragraph = 0; Paragraph < 8; ++Paragraph) {
        Body += QStringLiteral("<p>") + Sentence.repeated(22) + QStringLiteral("</p>");  // 154 words
    }
    // Brings the total to the figure expected below: 8 x 154 = 1,232, and these two words make
    // 1,234.
    Body += QStringLiteral("<p>Thank you.</p>");
    const Read File = read_saved(Body);
    EXPECT_EQ(File.Scenario.Kind, KIND_PROPOSAL);
    EXPECT_DOUBLE_EQ(File.Scenario.Confidence, 0.85);
    EXPECT_EQ(File.Scenario.Description, "looks like a completed proposal: 1,234 words of text");
    EXPECT_EQ(build_import_plan(File.Outline.Sections, OrgOutline{}, "saved.docx", File.Scenario.Kind).Items.size(), 1);
}

// A proposal in a script written without spaces between its words (Chinese, Japanese) is a
// proposal: its characters are its words, as Word counts them.
TEST(ImportScenarioOfWordFile, AProposalWrittenWithoutSpacesIsReadAsOne) {
    const struct {
        const char* Language;
        QStringList Headings;
        QString Paragraph;
    } Cases[] = {
        {"Chinese",
         {QString::fromUtf8("项目背景"), QString::fromUtf8("实施方法"), QString::fromUtf8("预算")},
         QString::fromUtf8("本项目旨在为山区十二个村庄提供安全饮用水，并培训村民维护水井和记录用水情况。")},
        {"Japanese",
         {QString::fromUtf8("事業の背景"), QString::fromUtf8("実施方法"), QString::fromUtf8("予算")},
         QString::fromUtf8("本事業は山間部の十二の村に安全な飲み水を届け、村人が井戸を守れるよう研修を行います。")},
    };
    for (const auto& Case : Cases) {
        QString Body;
        for (const QString& Heading : Case.Headings) {
            // "%2" occurs twice, so each heading gets the paragraph two times. Split at spaces, a
            // paragraph would count as one word and a body as two, which is as little text as an
            // outline has.
            Body += QStringLiteral("<h1>%1</h1><p>%2</p><p>%2</p>").arg(Heading, Case.Paragraph);
        }
        const Read File = read_saved(Body);
        EXPECT_EQ(File.Scenario.Kind, KIND_PROPOSAL)
            << Case.Language << ": " << File.Scenario.Description.toStdString();
    }
}
