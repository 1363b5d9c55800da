/*
 * Writes small Word files from XML fragments, reads them with analyse_import and, in some cases,
 * carries the result on through prepare_import. The checks cover block kinds and levels, the
 * outline, the guessed kind of document, the warnings, and the plan and HTML built at the end. The
 * builders return body XML or a whole fixture, and the styles or numbering a body refers to must
 * go into the same file. The chunking case reads each file twice under different settings; that
 * setting lies outside the fixture, so a guard puts it back.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>

#include "services/import/base/import_kinds.h"
#include "services/import/base/parallel_chunks.h"
#include "services/import/intake/import_pipeline.h"
#include "services/import/plan/import_matcher.h"
#include "tests/support/profile_fixture.h"
#include "tests/support/word_fixture.h"

namespace {

using proposal_import::Block;

// Word gives w:sz in half-points, so 32 is 16 pt. The styleId is what a paragraph's w:pStyle has
// to name.
const QByteArray STYLES =
    "<w:style w:type=\"paragraph\" w:styleId=\"Heading1\"><w:name w:val=\"heading 1\"/>"
    "<w:rPr><w:b/><w:sz w:val=\"32\"/></w:rPr></w:style>";

// Reads as a heading through its style, so the file must define Heading1, as write() does by
// passing STYLES.
QByteArray heading(const QByteArray& Text) {
    return word_paragraph(Text, "<w:pStyle w:val=\"Heading1\"/>");
}

// Each case writes its Word files into a folder of its own.
class ImportAnalysisOfWordFiles : public ::testing::Test {
protected:
    // GoogleTest makes a new fixture object for each test, so file names may repeat between tests;
    // the folder goes with the object.
    QTemporaryDir _folder;

    // Returns the path to hand to analyse_import. A test that writes twice gives the second file
    // its own name, as y.docx below.
    QString write(const QByteArray& Body, const QString& Name = QStringLiteral("x.docx")) {
        return write_word_fixture({.Body = Body, .Styles = STYLES}, _folder.filePath(Name));
    }
    // Count short lines without numbers or final stops.
    QByteArray short_lines(int Count) {
        QByteArray Body;
        for (int I = 1; I <= Count; ++I) {
            // The number stands inside the line and not before it, so the lines differ without
            // being numbered: "Line number 7 of the outline".
            Body += word_paragraph("Line number " + QByteArray::number(I) + " of the outline");
        }
        return Body;
    }
};

// Pairs each kind with its level, so a heading at the wrong depth fails just as a paragraph would.
QList<std::pair<QString, int>> kinds(const QList<Block>& Blocks) {
    QList<std::pair<QString, int>> Out;
    for (const Block& Item : Blocks) {
        Out.append({Item.Kind, Item.Level});
    }
    return Out;
}

}  // namespace

TEST_F(ImportAnalysisOfWordFiles, ShortLinesBecomeHeadingsUpToFortyTextBlocks) {
    // 39 plain lines and one numbered line make 40 text blocks, the largest count at which short
    // lines are still promoted.
    const ImportAnalysis Forty = analyse_import(write(short_lines(39) + word_paragraph("3.1 Budget lines")));
    ASSERT_EQ(Forty.Imported.Blocks.size(), 40);
    for (qsizetype I = 0; I < 39; ++I) {
        // Compared one block at a time, so that the index printed on failure names the block that
        // was read wrongly.
        EXPECT_EQ(kinds({Forty.Imported.Blocks[I]}), (QList<std::pair<QString, int>>{{"heading", 1}})) << I;
    }
    // The typed number sets the depth: 3.1 has two parts and gives level 2, while the lines
    // without a number get level 1.
    EXPECT_EQ(kinds({Forty.Imported.Blocks[39]}), (QList<std::pair<QString, int>>{{"heading", 2}}));
    // The outline and the guess are built from the promoted blocks.
    qsizetype Headed = 0;
    // Nodes without a heading are passed over; the 39 lines of level 1 and the one of level 2 must
    // add up to 40.
    for (const OutlineNode& Node : walk(Forty.Outline.Sections)) {
        Headed += Node.Heading.isEmpty() ? 0 : 1;
    }
    EXPECT_EQ(Headed, 40);
    EXPECT_EQ(Forty.Classification.Kind, KIND_OUTLINE);
    EXPECT_TRUE(Forty.Warnings.isEmpty());

    // One block past the limit turns promotion off for the whole file: not even the first forty
    // lines become headings.
    const ImportAnalysis FortyOne = analyse_import(write(short_lines(41), QStringLiteral("y.docx")));
    for (const Block& Item : FortyOne.Imported.Blocks) {
        EXPECT_EQ(Item.Kind, "paragraph");
    }
}

TEST_F(ImportAnalysisOfWordFiles, APoorReadWarnsOnceAndStillComesBack) {
    // Two paragraphs hold three unreadable marks between them, yet the list must hold exactly one
    // warning. The readable heading gives the outline a section to come back with.
    const ImportAnalysis Analysis = analyse_import(
        write(heading("Budget") + word_paragraph("Costs (cid:12)(cid:13) of the wells") + word_paragraph("(cid:14)")));
    EXPECT_EQ(Analysis.Warnings, QStringList{GARBLED_TEXT_WARNING});
    EXPECT_FALSE(Analysis.Outline.Sections.isEmpty());
}

TEST_F(ImportAnalysisOfWordFiles, TheImportersRefusalsPassThroughUnchanged) {
    // No file of this name is written, yet the error expected is the one for the format and not
    // one about a missing file.
    EXPECT_THROW(analyse_import(_folder.filePath(QStringLiteral("missing.txt"))), UnsupportedProposalFormatError);
    // A Word file without text is turned away by its reader before any gate here.
    try {
        // One paragraph is empty and the other holds a single space, so the file has paragraphs
        // but no words.
        analyse_import(write(word_paragraph("") + word_paragraph(" ")));
        // Reached only if analyse_import returns. The try block stands in for EXPECT_THROW because
        // the message is checked too; an exception of another type is not caught here and fails
        // the test.
        ADD_FAILURE() << "no failure";
    } catch (const ProposalImportError& Error) {
        EXPECT_TRUE(Error.message().startsWith("That Word file has no readable text")) << Error.message().toStdString();
    }
}

TEST_F(ImportAnalysisOfWordFiles, AFiledProposalEndsInItsPlanAndToast) {
    const QString Path =
        write(heading("Table of Contents") + word_paragraph("Executive Summary 1") + heading("1. Executive Summary") +
              word_paragraph("The Kestrel Valley Water Trust's summary.") + heading("Our Team") +
              word_paragraph("Their staff.") + heading("Staff costs") + word_paragraph("Salaries.") +
              heading("Budget") + word_paragraph("Costs.") + heading("Budget plan") + word_paragraph("Plan."));
    ImportAnalysis Analysis = analyse_import(Path);
    EXPECT_TRUE(Analysis.Warnings.isEmpty());

    // OrgContext takes only a pointer to the profile, so the profile is filled in before
    // build_org_outline reads it.
    NGOProfile Profile;
    Profile.NGOName = QStringLiteral("Asha Trust");
    Profile.Mission = QStringLiteral("Clean water for every village.");
    Profile.TeamMembers = {team_member(QStringLiteral("Meera Rao"), QStringLiteral("Director"))};
    // The writer asked for the other organisation's words to be rewritten.
    Analysis.IsRewriteAsked = true;
    // Comes after IsRewriteAsked is set: the flag travels inside Analysis, and setting it later
    // would not reach the plan made here.
    const PreparedImport Result = prepare_import(Analysis, KIND_PROPOSAL, build_org_outline(OrgContext{&Profile}));
    // The four counts must add up to the number of sections: 3 + 0 + 3 + 0 = 6.
    EXPECT_EQ(plan_summary_toast(Result.Plan, QStringLiteral("x.docx")),
              "Imported x.docx \u2014 6 sections \u00B7 3 \u2705 \u00B7 0 \u25D0 \u00B7 3 \u26A0 \u00B7 0 \u26AA. "
              "The original is saved in \U0001F552 History.");
    // Index 5 is the sixth item. Its SourceId must turn up as an anchor name in the HTML, which
    // ties the plan to the built document.
    EXPECT_TRUE(Result.Build.Html.contains(QStringLiteral("name=\"tm-sec-%1\"").arg(Result.Plan.Items[5].SourceId)));
}

namespace {

// A paragraph of one bold run: how a writer without heading styles marks a heading.
QByteArray bold_line(const QByteArray& Text) {
    // Text goes in as raw XML, so an ampersand or angle bracket has to arrive escaped. The
    // preserve attribute keeps spaces at its ends.
    return "<w:p><w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">" + Text + "</w:t></w:r></w:p>";
}

// Level 2 names the style Heading2, so the level must be one the file's styles define: 1 to 3 with
// THREE_LEVELS.
QByteArray styled(const QByteArray& Text, int Level) {
    return word_paragraph(Text, "<w:pStyle w:val=\"Heading" + QByteArray::number(Level) + "\"/>");
}

QByteArray table_of(const QList<QList<QByteArray>>& Rows) {
    QByteArray Xml = "<w:tbl>";
    for (const QList<QByteArray>& Row : Rows) {
        Xml += "<w:tr>";
        for (const QByteArray& Cell : Row) {
            // The text is wrapped in a paragraph because a Word table cell must hold at least one.
            Xml += "<w:tc>" + word_paragraph(Cell) + "</w:tc>";
        }
        Xml += "</w:tr>";
    }
    return Xml + "</w:tbl>";
}

// The sizes fall with the depth, 16, 14 and 12 pt, so a level shows in the look as well as in the
// style's name.
const QByteArray THREE_LEVELS =
    "<w:style w:type=\"paragraph\" w:styleId=\"Heading1\"><w:name w:val=\"heading 1\"/>"
    "<w:rPr><w:b/><w:sz w:val=\"32\"/></w:rPr></w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"Heading2\"><w:name w:val=\"heading 2\"/>"
    "<w:rPr><w:b/><w:sz w:val=\"28\"/></w:rPr></w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"Heading3\"><w:name w:val=\"heading 3\"/>"
    "<w:rPr><w:b/><w:sz w:val=\"24\"/></w:rPr></w:style>";

// A funder's call: numbered criteria with their points, eligibility rules and limits.
WordFixture funders_call() {
    WordFixture Call{.Styles = THREE_LEVELS};
    Call.Body = styled("Call for Proposals: Rural Water Resilience Fund 2027", 1) +
                word_paragraph("The Kestrel Foundation invites registered non-profit organisations to apply.");
    const QList<QByteArray> Criteria = {"Relevance of the action", "Design and methodology", "Sustainability",
                                        "Budget and cost-effectiveness", "Organisational capacity"};
    // Six parts of five criteria give 30 headings of level 2, and each part closes with a table.
    for (int Part = 1; Part <= 6; ++Part) {
        Call.Body +=
            styled(QByteArray::number(Part) + ". Selection criteria for window " + QByteArray::number(Part), 1);
        for (int Index = 0; Index < Criteria.size(); ++Index) {
            // Index counts from 0 and the printed number from 1: in part 2, index 3 gives "2.4
            // Budget and cost-effectiveness (25 points)". The points run 10, 15, 20, 25, 30.
            Call.Body += styled(QByteArray::number(Part) + "." + QByteArray::number(Index + 1) + " " + Criteria[Index] +
                                    " (" + QByteArray::number(10 + 5 * Index) + " points)",
                                2) +
                         word_paragraph(
                             "Applicants must describe how the action responds to the needs of "
                             "households in Dhanpur district (max. 500 words).") +
                         word_paragraph(
                             "Proposals should show evidence: a 2025 survey found 42% of wells dry "
                             "in May. However, the Ministry of Jal Shakti reports that demand rises.");
        }
        Call.Body += table_of({{"Criterion", "Maximum score"}, {"Relevance", "30"}, {"Design", "25"}});
    }
    return Call;
}

// An NGO's proposal in three heading levels, with a budget table and a logframe.
WordFixture ngo_proposal() {
    WordFixture Proposal{.Styles = THREE_LEVELS};
    const QList<QByteArray> Sections = {"Executive Summary",         "Problem Statement", "Objectives", "Methodology",
                                        "Monitoring and Evaluation", "Sustainability",    "Budget",     "Our Team"};
    // Three rounds over eight sections give 24 headings of level 1, each with one of level 2 and
    // one of level 3 below it. The section names come back in every round, so the outline has to
    // cope with equal headings.
    for (int Round = 0; Round < 3; ++Round) {
        for (const QByteArray& Section : Sections) {
            Proposal.Body += styled(Section, 1) +
                             word_paragraph(
                                 "The Asha Trust has worked with 1,200 families in Ramgarh since 2014, "
                                 "because the springs of the Kestrel Valley are failing.") +
                             styled("Activities in year " + QByteArray::number(Round + 1), 2) +
                             word_paragraph(
                                 "We will train 40 women as pump mechanics. Our mentors must visit "
                                 "each village monthly; this may change if roads close.") +
                             styled("Expected results", 3) +
                             word_paragraph(
                                 "Therefore, the project will reduce the distance walked for water. "
                                 "For example, girls in Sonpur can attend school again.") +
                             table_of({{"Item", "Unit cost", "Total"},
                                       {"Hand pumps", "450", "9,000"},
                                       {"Training days", "120", "4,800"}});
        }
    }
    return Proposal;
}

// A document numbered by hand, its headings only bold lines, its lists typed with dashes.
WordFixture hand_numbered() {
    // No styles are passed, so only bold type and the typed numbers mark the headings.
    WordFixture Document;
    Document.Body = bold_line("Proposal to the Green Valley Trust") + word_paragraph("Submitted by Seva Samiti.");
    for (int Part = 1; Part <= 12; ++Part) {
        // Part 3 opens with "3. Background of the work in block 3" and goes on to "3.1 Approach".
        // The dashes are plain text; no Word numbering stands behind them.
        Document.Body +=
            bold_line(QByteArray::number(Part) + ". Background of the work in block " + QByteArray::number(Part)) +
            word_paragraph(
                "Seva Samiti's volunteers have run evening classes in Bhilwara since "
                "2019. Despite the floods, attendance rose to 85 per cent.") +
            bold_line(QByteArray::number(Part) + ".1 Approach") + word_paragraph("- weekly classes") +
            word_paragraph("- a library in each hamlet") +
            word_paragraph(
                "Consequently, we propose to double the classes; perhaps we could also "
                "seek support from the district.");
    }
    return Document;
}

// What one reading gives: the packed outline's text, the built HTML and the plan's text.
struct ReadingOutput {
    // Held as unpacked JSON text, so the comparison is between contents and not between packed
    // bytes.
    QByteArray Outline;
    QString Html;
    QString Plan;
    // The foreign names come first and the foreign topics after them, in one list.
    QStringList ForeignTerms;
};

// Runs both the reading and the preparing, so the chunk setting has to be in place before the
// call. Kind comes from the caller and not from the classification, which lets one file go through
// as either kind.
ReadingOutput read_and_prepare(const QString& Path, const QString& Kind) {
    ImportAnalysis Analysis = analyse_import(Path);
    NGOProfile Profile;
    Profile.NGOName = QStringLiteral("Asha Trust");
    const PreparedImport Prepared = prepare_import(Analysis, Kind, build_org_outline(OrgContext{&Profile}));
    // The values fill ReadingOutput in the order of its fields, so a field moved there has to move
    // here too.
    return {unpack_json_text(pack_outline(Analysis.Outline)), Prepared.Build.Html, Prepared.Plan.to_json(),
            Analysis.Outline.ForeignNames + Analysis.Outline.ForeignTopics};
}

}  // namespace

// The outline's patterns and terms and the plan's headings are read in chunks on several
// threads: what comes back is what one pass on one thread gives, chunk by chunk down to one
// node or heading, for documents shaped as funders and NGOs write them and for the road cases.
TEST_F(ImportAnalysisOfWordFiles, ReadingInChunksGivesWhatOnePassGives) {
    QStringList Paths = {write_word_fixture(funders_call(), _folder.filePath(QStringLiteral("call.docx"))),
                         write_word_fixture(ngo_proposal(), _folder.filePath(QStringLiteral("proposal.docx"))),
                         write_word_fixture(hand_numbered(), _folder.filePath(QStringLiteral("numbered.docx")))};
    const QDir Roads(QStringLiteral(TALLOWMERE_TEST_DATA_DIR "/golden/roads"));
    for (const QString& Case : Roads.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        // A case folder without a Word source is skipped.
        if (QFileInfo::exists(Roads.filePath(Case + QStringLiteral("/source.docx")))) {
            Paths << Roads.filePath(Case + QStringLiteral("/source.docx"));
        }
    }
    // Three files are written above, so a fourth shows that at least one road case was found. A
    // wrong folder would list nothing and otherwise go unnoticed.
    ASSERT_GT(Paths.size(), 3);
    // Set up before the first change, so the setting is put back however the test ends, and later
    // tests do not run with this one's chunks.
    const auto Restore = qScopeGuard([] { parallel_chunks::_set_chunking_for_tests(0, 1); });
    for (const QString& Path : Paths) {
        for (const QString& Kind : {KIND_PROPOSAL, KIND_TEMPLATE}) {
            // The file and kind are named here because the comparisons below print neither.
            SCOPED_TRACE((QFileInfo(Path).fileName() + QLatin1Char(' ') + Kind).toStdString());
            parallel_chunks::_set_chunking_for_tests(1, 1);
            const ReadingOutput OnePass = read_and_prepare(Path, Kind);
            // The first argument goes from 1 to 4 while the second stays 1, so the two readings
            // differ in that one value only.
            parallel_chunks::_set_chunking_for_tests(4, 1);
            const ReadingOutput Chunked = read_and_prepare(Path, Kind);
            // Two empty outlines would be equal as well, so the comparison below means something
            // only if this holds.
            EXPECT_FALSE(OnePass.Outline.isEmpty());
            EXPECT_EQ(Chunked.Outline, OnePass.Outline);
            EXPECT_EQ(Chunked.Html, OnePass.Html);
            EXPECT_EQ(Chunked.Plan, OnePass.Plan);
            // Lists are equal only in the same order, so chunks joined out of turn fail here even
            // when no term is lost.
            EXPECT_EQ(Chunked.ForeignTerms, OnePass.ForeignTerms);
        }
    }
}

// List items read as sections beside short lines are told; a list alone is told in the plan's
// notes instead, and a list beside prose stays a list.
TEST_F(ImportAnalysisOfWordFiles, ListItemsReadAsSectionsAreTold) {
    // A paragraph's numId 1 leads to w:num 1, which points to w:abstractNum 0, whose level 0 is a
    // bullet drawn as a dash. Word's format wants the abstract definitions before the w:num
    // elements.
    const QByteArray Numbering =
        "<w:abstractNum w:abstractNumId=\"0\"><w:lvl w:ilvl=\"0\"><w:numFmt w:val=\"bullet\"/>"
        "<w:lvlText w:val=\"-\"/></w:lvl></w:abstractNum><w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num>";
    QByteArray List;
    for (const char* Item : {"Repair fourteen hand pumps in the valley", "Train two mechanics for every committee",
                             "Drill two new boreholes near the school"}) {
        // The items are short and have no final stop, so they could pass for heading lines; what
        // stands beside them decides.
        List += word_paragraph(Item, "<w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr>");
    }
    const struct {
        const char* Name;
        QByteArray Body;
        bool IsHeadings;
        QStringList Warnings;
    } Cases[] = {
        {"a title line and a list", word_paragraph("Work plan for the valley") + List, true, {LINES_AND_LISTS_NOTE}},
        {"a list alone", List, true, {}},
        {"a list beside prose",
         word_paragraph("The trust has kept the wells of the valley since 2009 with the committees.") + List,
         false,
         {}},
    };
    for (const auto& Case : Cases) {
        // Written without write(), which has no place for the numbering and would add a heading
        // style.
        const ImportAnalysis Analysis = analyse_import(write_word_fixture(
            {.Body = Case.Body, .Numbering = Numbering}, _folder.filePath(QString::fromUtf8(Case.Name) + ".docx")));
        // The whole list is compared, so the list alone must give no warning even though its items
        // became headings.
        EXPECT_EQ(Analysis.Warnings, Case.Warnings) << Case.Name;
        // The list ends every body, so the last block is its third item, whichever way it was
        // read.
        EXPECT_EQ(Analysis.Imported.Blocks.last().Kind, Case.IsHeadings ? "heading" : "bullet") << Case.Name;
    }
}

// LibreOffice gives an old Word file (Word 6, Word 95) as Normal paragraphs only: its title
// lines bold and centred, each section's number plain before its bold title, then numbered
// paragraphs of prose. The title lines read as headings over nothing and all the prose fell
// under the last of them, so the file was taken for an outline of headings and its sections
// were to be written anew.
TEST_F(ImportAnalysisOfWordFiles, AnOldWordFilesStatementWithItsTitleLinesIsNoOutline) {
    // Carries the Normal style, so only the bold 14 pt type and the centring set it apart from
    // prose.
    const auto title = [](const QByteArray& Text) {
        return "<w:p><w:pPr><w:pStyle w:val=\"Normal\"/><w:jc w:val=\"center\"/></w:pPr><w:r><w:rPr><w:b/>"
               "<w:sz w:val=\"28\"/></w:rPr><w:t>" +
               Text + "</w:t></w:r></w:p>";
    };
    // The number has a plain run of its own; the tab and text follow in a second run, the only one
    // IsBold touches. So "3" stays plain before a bold "Corporate Insolvency - Proxies".
    const auto numbered = [](const QByteArray& Number, const QByteArray& Text, bool IsBold) {
        return "<w:p><w:pPr><w:pStyle w:val=\"Normal\"/><w:ind w:start=\"720\" w:hanging=\"720\"/></w:pPr><w:r><w:t>" +
               Number + "</w:t></w:r><w:r>" + (IsBold ? QByteArray("<w:rPr><w:b/></w:rPr>") : QByteArray()) +
               "<w:tab/><w:t>" + Text + "</w:t></w:r></w:p>";
    };
    // One sentence far too long for a heading, used wherever the statement needs real prose.
    const QByteArray Prose =
        "Members who send out proxy forms should ensure that no part of the form is completed with the name of any "
        "person, except for the title of the proceedings, which may be written in for the convenience of the person "
        "completing the form, and should keep a copy of each form sent out.";
    const QByteArray Titles = title("STATEMENT OF PRACTICE 10") + word_paragraph("") + title("PROXY FORMS") +
                              word_paragraph("") + title("SCOTLAND") + word_paragraph("");
    QByteArray Statement =
        Titles + numbered("1", Prose, false) + numbered("2", "This statement applies here only.", false);
    // Starts from the same title lines but never receives Prose, so the running text is what must
    // tell the two files apart.
    QByteArray Headings = Titles;
    for (const auto& [Number, Section] : QList<std::pair<QByteArray, QByteArray>>{
             {"3", "Corporate Insolvency - Proxies"}, {"4", "Individual Insolvency - Mandates"}}) {
        Statement += numbered(Number, Section, true);
        Headings += numbered(Number, Section, true);
        // Adds to the section's number: "3" becomes 3.1, 3.2 and 3.3, then "4" likewise. Both
        // bodies get the same numbers, one with prose and the other with short bold lines.
        for (const char* Paragraph : {".1", ".2", ".3"}) {
            Statement += numbered(Number + Paragraph, Prose, false);
            Headings += numbered(Number + Paragraph, "Notice of the meeting", true);
        }
    }
    // The second case guards the other side: a file that really holds only headings must still be
    // taken for an outline.
    const struct {
        const char* Name;
        QByteArray Body;
        QString Kind;
    } Cases[] = {
        {"the statement", Statement, KIND_PROPOSAL},
        {"its headings alone", Headings, KIND_OUTLINE},
    };
    for (const auto& Case : Cases) {
        const ImportAnalysis Analysis = analyse_import(write(Case.Body, QString::fromUtf8(Case.Name) + ".docx"));
        EXPECT_EQ(Analysis.Classification.Kind, Case.Kind)
            << Case.Name << ": " << Analysis.Classification.Description.toStdString();
    }
}
