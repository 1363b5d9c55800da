#include <gtest/gtest.h>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <algorithm>

#include "services/document/proposal_sections.h"
#include "services/document/proposal_text_format.h"
#include "tests/support/document_builder.h"
#include "utils/text_utils.h"

namespace {

QStringList names(const QList<SectionStatus>& Sections) {
    QStringList Names;
    for (const SectionStatus& Row : Sections) {
        Names << Row.Name;
    }
    return Names;
}

const SectionStatus& row(const QList<SectionStatus>& Sections, const QString& Name) {
    static SectionStatus Missing;
    for (const SectionStatus& Row : Sections) {
        if (Row.Name == Name) {
            return Row;
        }
        for (const SectionStatus& Sub : Row.SubSections) {
            if (Sub.Name == Name) {
                return Sub;
            }
        }
    }
    ADD_FAILURE() << "no row " << Name.toStdString();
    return Missing;
}

// A cover (closed by a page break), a Contents page, then the body; returns the body start.
int add_cover_and_contents(DocumentBuilder& Build) {
    Build.paragraph(QStringLiteral("Clean Water for Dharwad"));
    Build.paragraph(QStringLiteral("Submitted to the Water Trust"));
    Build.heading(QStringLiteral("Table of Contents"), 1, QTextFormat::PageBreak_AlwaysBefore);
    Build.paragraph(QStringLiteral("1. Summary .... 3"));
    return Build.heading(QStringLiteral("Executive Summary"), 1, QTextFormat::PageBreak_AlwaysBefore);
}

}  // namespace

TEST(SectionDetection, EmptyDocumentGivesTheFullAbsentChecklist) {
    QTextDocument Document;
    const QList<SectionStatus> Sections = detect_sections(Document, {QStringLiteral("Our Partners")});
    ASSERT_EQ(Sections.size(), 15);
    EXPECT_EQ(names(Sections).mid(0, 5), QStringList({"Cover Letter", "Executive Summary", "Project Overview",
                                                      "Problem Statement", "Objectives"}));
    EXPECT_EQ(names(Sections[4].SubSections), QStringList({"General Objective", "Specific Objectives"}));
    for (const SectionStatus& Row : flatten_sections(Sections)) {
        EXPECT_FALSE(Row.IsPresent);
        EXPECT_FALSE(Row.HeadingBlock.has_value());
        EXPECT_EQ(Row.Origin, QString());
        EXPECT_EQ(Row.DuplicateCount, 0);
        EXPECT_FALSE(Row.HasBodyContent);
    }
    EXPECT_TRUE(Sections.last().IsCustom);
    EXPECT_EQ(completion_stats(Sections), std::make_pair(0, 14));
}

TEST(SectionDetection, HeadingsMatchByKeyAndAliasNeverBySubstring) {
    QTextDocument Document;
    DocumentBuilder Build(Document);
    Build.heading(QStringLiteral("Specific Objectives"));
    Build.heading(QStringLiteral("3. Work Plan"), 2);
    const int FirstBudget = Build.heading(QStringLiteral("IV. Budget"));
    Build.paragraph(QStringLiteral("Budget body"));
    Build.heading(QStringLiteral("budget"), 3);
    Build.paragraph(QStringLiteral("Executive Summary"));  // bold or not, a paragraph is no heading

    const OriginHintMap Hints{{QStringLiteral("Budget"), ORIGIN_MANUAL}, {QStringLiteral("Annexures"), ORIGIN_MANUAL}};
    const QList<SectionStatus> Sections = detect_sections(Document, {QStringLiteral("budget")}, Hints);

    EXPECT_TRUE(row(Sections, "Specific Objectives").IsPresent);
    EXPECT_FALSE(row(Sections, "Objectives").IsPresent);
    EXPECT_TRUE(row(Sections, "Timeline").IsPresent);
    EXPECT_EQ(row(Sections, "Timeline").Origin, ORIGIN_AUTO);
    EXPECT_FALSE(row(Sections, "Executive Summary").IsPresent);

    const SectionStatus& Budget = row(Sections, "Budget");
    EXPECT_EQ(Budget.HeadingBlock->StartPosition, FirstBudget);
    EXPECT_EQ(Budget.DuplicateCount, 2);
    EXPECT_EQ(Budget.Origin, ORIGIN_MANUAL);
    EXPECT_EQ(row(Sections, "Annexures").Origin, QString());  // a hint never makes a row present

    // A custom name that is a standard section gets a second row on the same heading.
    const SectionStatus& Custom = Sections.last();
    EXPECT_TRUE(Custom.IsCustom);
    EXPECT_EQ(Custom.HeadingBlock->StartPosition, FirstBudget);
    EXPECT_EQ(Custom.Origin, ORIGIN_AUTO);

    EXPECT_FALSE(find_status(Sections, QStringLiteral("budget (none)")).has_value());
    EXPECT_EQ(find_status(Sections, QStringLiteral("budget"))->IsCustom, true);
    EXPECT_EQ(find_status_by_key(Sections, QStringLiteral("2. BUDGET"))->Name, QStringLiteral("Budget"));
    EXPECT_EQ(find_status(Sections, QStringLiteral("Specific Objectives"))->Name,
              QStringLiteral("Specific Objectives"));
    EXPECT_EQ(find_status_by_key(Sections, QStringLiteral("Goal"))->Name, QStringLiteral("General Objective"));
    EXPECT_EQ(completion_stats(Sections), std::make_pair(2, 14));  // sub-sections and custom rows do not count
}

// Headings numbered as parts of a section ("2.2 Approach") belong to that section: they
// stand for no standard or custom row, so repeated part names make no duplicate, while a
// section numbered on its own ("2. Approach") still does.
TEST(SectionDetection, NumberedPartsOfASectionStandForNoSectionRow) {
    QTextDocument Document;
    DocumentBuilder Build(Document);
    Build.heading(QStringLiteral("1 Introduction"));
    const int Methodology = Build.heading(QStringLiteral("2 Methodology"));
    Build.heading(QStringLiteral("2.1 Context"), 2);
    Build.heading(QStringLiteral("2.2 Approach"), 2);
    Build.heading(QStringLiteral("3 Implementation"));
    Build.heading(QStringLiteral("3.2. Approach"), 2);
    Build.heading(QStringLiteral("3.3 Budget"), 3);
    const QList<SectionStatus> Sections = detect_sections(Document, {QStringLiteral("Context")});
    EXPECT_EQ(row(Sections, "Methodology").HeadingBlock->StartPosition, Methodology);
    EXPECT_EQ(row(Sections, "Methodology").DuplicateCount, 1);
    EXPECT_FALSE(row(Sections, "Budget").IsPresent);
    EXPECT_FALSE(Sections.last().IsPresent);

    Build.heading(QStringLiteral("4. Approach"));
    EXPECT_EQ(row(detect_sections(Document), "Methodology").DuplicateCount, 2);
}

// Unnumbered parts of a section ("Context", "Approach" under "Budget") belong to it as the
// numbered ones do: they make no duplicate of the section they are also the name of, while
// such a heading still stands for that section when it has no heading of its own, and a
// sub-section is the one under its own section.
TEST(SectionDetection, AnUnnumberedPartOfASectionIsNoDuplicateOfAnother) {
    QTextDocument Document;
    DocumentBuilder Build(Document);
    Build.heading(QStringLiteral("1. Executive Summary"));
    Build.heading(QStringLiteral("2. Problem Statement"));
    Build.heading(QStringLiteral("2.1 Context"), 2);
    const int Methodology = Build.heading(QStringLiteral("3. Methodology"));
    Build.heading(QStringLiteral("3.2 Implementation"), 2);
    Build.heading(QStringLiteral("Budget"));
    Build.heading(QStringLiteral("Context"), 2);
    Build.heading(QStringLiteral("Approach"), 2);
    Build.heading(QStringLiteral("Monitoring and Evaluation"));
    Build.heading(QStringLiteral("Approach"), 2);
    const QList<SectionStatus> Sections = detect_sections(Document);
    EXPECT_EQ(row(Sections, "Methodology").HeadingBlock->StartPosition, Methodology);
    EXPECT_EQ(row(Sections, "Methodology").DuplicateCount, 1);
    for (const SectionStatus& Row : Sections) {
        EXPECT_LE(Row.DuplicateCount, 1) << Row.Name.toStdString();
    }

    // Without a Methodology heading of its own, a part named like it still stands for it.
    QTextDocument Without;
    DocumentBuilder Other(Without);
    Other.heading(QStringLiteral("Project Description"));
    const int Nested = Other.heading(QStringLiteral("Approach"), 2);
    Other.heading(QStringLiteral("Budget"), 2);
    EXPECT_EQ(row(detect_sections(Without), "Methodology").HeadingBlock->StartPosition, Nested);
    EXPECT_TRUE(row(detect_sections(Without), "Budget").IsPresent);
}

// The part-number rule reads the body only: on the cover, a line numbered like a part is the
// cover's own heading and still stands for its section, while the same line in the body
// belongs to the section above it.
TEST(SectionDetection, ACoverLineNumberedLikeAPartStillStandsForItsSection) {
    QTextDocument Document;
    DocumentBuilder Build(Document);
    const int OnCover = Build.heading(QStringLiteral("2.1 Budget"), 2);
    Build.paragraph(QStringLiteral("Submitted to the Northern Springs Foundation"));
    Build.heading(QStringLiteral("Table of Contents"), 1, QTextFormat::PageBreak_AlwaysBefore);
    Build.paragraph(QStringLiteral("1. Methodology .... 3"));
    Build.heading(QStringLiteral("1 Methodology"), 1, QTextFormat::PageBreak_AlwaysBefore);
    Build.paragraph(QStringLiteral("Committees choose the sites."));
    Build.heading(QStringLiteral("1.1 Budget"), 2);
    Build.paragraph(QStringLiteral("The drilling costs 31,000 pounds."));
    const SectionStatus Budget = row(detect_sections(Document), "Budget");
    ASSERT_TRUE(Budget.IsPresent);
    EXPECT_EQ(Budget.HeadingBlock->StartPosition, OnCover);
    EXPECT_EQ(Budget.DuplicateCount, 1);
}

TEST(SectionDetection, BodyCheckSeesOnlyWrittenText) {
    QTextDocument Document;
    DocumentBuilder Build(Document);
    Build.heading(QStringLiteral("Objectives"));
    Build.heading(QStringLiteral("General Objective"), 2);
    Build.paragraph(QStringLiteral("Safe water for 4,000 people."));
    Build.heading(QStringLiteral("Budget"));
    Build.paragraph(QString());
    QTextImageFormat Image;
    Image.setName(QStringLiteral("chart.png"));
    Build.cursor().insertImage(Image);
    Build.paragraph(TEMPLATE_GUIDE_PREFIX + QStringLiteral(" \u2014 Show the main costs."));
    Build.paragraph(QStringLiteral("   "));
    Build.heading(QStringLiteral("Methodology"));
    Build.paragraph(QStringLiteral("  ") + TEMPLATE_GUIDE_PREFIX + QStringLiteral(" indented guide"));
    Build.paragraph(QStringLiteral("Wells"));
    // An empty answer slot: its anchor holds a zero-width space.
    Build.heading(QStringLiteral("Sustainability"));
    Build.paragraph(QString(QChar(0x200B)));
    Build.heading(QStringLiteral("Conclusion"));

    const QList<SectionStatus> Sections = detect_sections(Document);
    EXPECT_FALSE(row(Sections, "Objectives").HasBodyContent);  // ends at its first sub-heading
    EXPECT_TRUE(row(Sections, "General Objective").HasBodyContent);
    EXPECT_FALSE(row(Sections, "Budget").HasBodyContent);  // picture and guide line only
    EXPECT_TRUE(row(Sections, "Methodology").HasBodyContent);
    EXPECT_FALSE(row(Sections, "Conclusion").HasBodyContent);  // the last block
    // Text anywhere in the section, down to the next heading of its level or above.
    EXPECT_TRUE(row(Sections, "Objectives").HasWrittenText);
    EXPECT_TRUE(row(Sections, "General Objective").HasWrittenText);
    EXPECT_FALSE(row(Sections, "Budget").HasWrittenText);
    EXPECT_TRUE(row(Sections, "Methodology").HasWrittenText);
    EXPECT_FALSE(row(Sections, "Conclusion").HasWrittenText);
    EXPECT_FALSE(row(Sections, "Sustainability").HasBodyContent);
    EXPECT_FALSE(row(Sections, "Sustainability").HasWrittenText);
}

// A form's question answered by ticking its own box holds its answer in its heading: its row
// is not empty; a box left as the form came answers nothing.
TEST(SectionDetection, AQuestionAnsweredByItsBoxHoldsItsAnswer) {
    QTextDocument Document;
    DocumentBuilder Build(Document);
    const QString Ticked = QStringLiteral("\u2612 We are registered under FCRA");
    const QString Clear = QStringLiteral("\u2610 We hold a 12A certificate");
    Build.heading(Ticked);
    Build.heading(Clear);
    Build.heading(QStringLiteral("Conclusion"));
    const QList<SectionStatus> Sections = detect_sections(Document, {Ticked, Clear});
    EXPECT_TRUE(row(Sections, Ticked).HasBodyContent);
    EXPECT_TRUE(row(Sections, Ticked).HasWrittenText);
    EXPECT_FALSE(row(Sections, Clear).HasBodyContent);
    EXPECT_FALSE(row(Sections, Clear).HasWrittenText);
}

TEST(SectionDetection, WrittenTextAndTextBetween) {
    const QString Separator(QChar::ParagraphSeparator);
    const struct {
        QString Text;
        QString Written;
    } Cases[] = {
        {"One" + Separator + Separator + TEMPLATE_GUIDE_PREFIX + " x" + Separator + "Two", "One\nTwo"},
        {"  " + TEMPLATE_GUIDE_PREFIX + " x" + Separator + " kept ", "kept"},
        {QString(QChar::ObjectReplacementCharacter) + " \u00a0" + Separator, ""},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(proposal_sections::_written_text(Case.Text), Case.Written) << Case.Text.toStdString();
    }

    QTextDocument Document;
    DocumentBuilder(Document).paragraph(QStringLiteral("  Hello world  "));
    EXPECT_EQ(proposal_sections::_text_between(Document, 4, 4), QString());
    EXPECT_EQ(proposal_sections::_text_between(Document, 5, 2), QString());
    EXPECT_EQ(proposal_sections::_text_between(Document, 8, 500), QStringLiteral("world"));
}

// The text between two positions reads what a cursor's selection of that range reads, for
// every pair of places in a proposal with a list, a budget table, a picture, a page break,
// a template's guide line and empty lines (the sections' body checks read it for every
// section, without a cursor); and whether it holds written text is told alike.
TEST(SectionText, EveryRangeReadsAsTheCursorsSelection) {
    QTextDocument Document;
    Document.setHtml(
        QStringLiteral(
            "<h1>Problem Statement</h1><p>Girls in Turkana walk 9 km for water.</p>"
            "<ul><li>Wells broken</li><li>No storage</li></ul>"
            "<h1>Budget</h1><p>Costs in KES:</p>"
            "<table border=\"1\"><tr><td>Item</td><td>Amount</td></tr><tr><td>Pumps</td><td>1,200,000</td></tr></table>"
            "<p><img "
            "src=\"data:image/"
            "png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg="
            "=\">"
            " "
            "Figure 1</p><p style=\"page-break-before:always\">Annex A</p><p></p>") +
        QStringLiteral("<h1>Sustainability</h1><p>") + TEMPLATE_GUIDE_PREFIX +
        QStringLiteral(" Say who carries the work on.</p><p>   </p><h1>Annexes</h1><p></p>"));
    const int Count = Document.characterCount();
    for (int Start = -1; Start <= Count + 1; ++Start) {
        for (int End = Start + 1; End <= Count + 1; ++End) {
            const int Last = Count - 1;
            QTextCursor Cursor(&Document);
            Cursor.setPosition(std::clamp(Start, 0, Last));
            Cursor.setPosition(std::min(End, Last), QTextCursor::KeepAnchor);
            ASSERT_EQ(proposal_sections::_text_between(Document, Start, End), trim_unicode(Cursor.selectedText()))
                << Start << " " << End;
            // Whether anything is written there, read only up to the first written line.
            ASSERT_EQ(proposal_sections::_has_written_text(Document, Start, End),
                      !proposal_sections::_written_text(trim_unicode(Cursor.selectedText())).isEmpty())
                << Start << " " << End;
        }
    }
}

TEST(SectionInsertion, CanonicalPlaceIsBeforeTheNextPresentSection) {
    QTextDocument Empty;
    EXPECT_EQ(find_insertion_position(Empty, QStringLiteral("Budget"), detect_sections(Empty)), 0);
    EXPECT_EQ(insertion_position_at_cursor(Empty, 5, QStringLiteral("Budget"), detect_sections(Empty)), 0);

    QTextDocument Document;
    DocumentBuilder Build(Document);
    Build.heading(QStringLiteral("Objectives"));
    const int ObjectivesBody = Build.paragraph(QStringLiteral("Aims"));
    const int GeneralStart = Build.heading(QStringLiteral("General Objective"), 2);
    Build.heading(QStringLiteral("Specific Objectives"), 2);
    const int BudgetStart = Build.heading(QStringLiteral("Budget"));
    const QList<SectionStatus> Sections = detect_sections(Document, {QStringLiteral("Our Partners")});
    const int End = Document.characterCount() - 1;
    const int EndOfAims = ObjectivesBody + 4;

    EXPECT_EQ(find_insertion_position(Document, QStringLiteral("Beneficiaries"), Sections), BudgetStart - 1);
    EXPECT_EQ(find_insertion_position(Document, QStringLiteral("Executive Summary"), Sections), 0);
    EXPECT_EQ(find_insertion_position(Document, QStringLiteral("Risk Analysis"), Sections), End);
    EXPECT_EQ(find_insertion_position(Document, QStringLiteral("Our Partners"), Sections), End);
    EXPECT_EQ(find_insertion_position(Document, QStringLiteral("beneficiaries"), Sections), End);
    EXPECT_EQ(proposal_sections::_position_before_block(Document, GeneralStart), EndOfAims);

    // Only "General Objective" and "Budget" present: "Objectives" goes before the sub-section.
    QTextDocument Sub;
    DocumentBuilder SubBuild(Sub);
    SubBuild.paragraph(QStringLiteral("Intro"));
    SubBuild.heading(QStringLiteral("General Objective"), 2);
    EXPECT_EQ(find_insertion_position(Sub, QStringLiteral("Objectives"), detect_sections(Sub)), 5);
}

TEST(SectionInsertion, PlaceAtTheCaret) {
    QTextDocument Document;
    DocumentBuilder Build(Document);
    const int BodyStart = add_cover_and_contents(Build);
    const int SummaryText = Build.paragraph(QStringLiteral("We bring water."));
    const int Blank = Build.paragraph(QStringLiteral(" \u200b "));
    const int FirstItem = Build.paragraph(QStringLiteral("one"));
    QTextList* List = Build.cursor().createList(QTextListFormat::ListDecimal);
    const int SecondItem = Build.paragraph(QStringLiteral("two"));
    List->add(Document.findBlock(SecondItem));
    const int Table = Build.table({{"a", "b"}, {"c", "d"}});
    const int AfterTable = Build.paragraph(QStringLiteral("after"));
    const int BudgetStart = Build.heading(QStringLiteral("Budget"));
    const int EmptyHeading = Build.heading(QString(), 2);
    const QList<SectionStatus> Sections = detect_sections(Document);
    const int Last = Document.characterCount() - 1;
    const auto at = [&](int Caret) {
        return insertion_position_at_cursor(Document, Caret, QStringLiteral("Methodology"), Sections);
    };

    const int Canonical = find_insertion_position(Document, QStringLiteral("Methodology"), Sections);
    EXPECT_EQ(Canonical, BudgetStart - 1);
    EXPECT_EQ(at(-10), Canonical);  // clamped to 0: on the cover
    EXPECT_EQ(at(3), Canonical);
    EXPECT_EQ(at(BodyStart - 2), Canonical);  // on the Contents page
    EXPECT_EQ(at(BodyStart + 2), Canonical);  // first body heading: the block above is the Contents page
    EXPECT_EQ(at(SummaryText + 3), SummaryText + 15);
    EXPECT_EQ(at(Blank + 1), Blank);
    EXPECT_EQ(at(FirstItem + 1), SecondItem + 3);  // first list item: after the whole list
    EXPECT_EQ(at(Table + 3), AfterTable);          // any cell: right after the table
    EXPECT_EQ(at(BudgetStart + 2), AfterTable + 5);
    EXPECT_EQ(at(EmptyHeading), BudgetStart + 6);  // an empty heading line is a heading
    EXPECT_EQ(at(Last + 40), BudgetStart + 6);

    // A heading that is the first block of a document without cover: 0.
    QTextDocument Plain;
    DocumentBuilder(Plain).heading(QStringLiteral("Budget"));
    EXPECT_EQ(insertion_position_at_cursor(Plain, 2, QStringLiteral("Timeline"), detect_sections(Plain)), 0);
}

TEST(SectionInsertion, RangesRunToTheNextPresentSectionHeading) {
    QTextDocument Document;
    DocumentBuilder Build(Document);
    const int Objectives = Build.heading(QStringLiteral("Objectives"));
    const int General = Build.heading(QStringLiteral("General Objective"), 2);
    Build.paragraph(QStringLiteral("text"));
    const int Budget = Build.heading(QStringLiteral("Budget"));
    Build.paragraph(QStringLiteral("  "));
    const int Notes = Build.heading(QStringLiteral("Notes"), 2);  // no section: a range runs over it
    Build.paragraph(QStringLiteral("fine print"));
    const int Risks = Build.heading(QStringLiteral("Risks"));
    QTextImageFormat Image;
    Image.setName(QStringLiteral("matrix.png"));
    Build.paragraph(QString());
    Build.cursor().insertImage(Image);
    const int Conclusion = Build.heading(QStringLiteral("Conclusion"));
    const QList<SectionStatus> Sections = detect_sections(Document);
    const int End = Document.characterCount() - 1;

    const auto range = [&](const char* Name) { return section_range(Document, row(Sections, Name), Sections); };
    EXPECT_EQ(range("Objectives"), std::make_pair(Objectives, General));
    EXPECT_EQ(range("General Objective"), std::make_pair(General, Budget));
    EXPECT_EQ(range("Budget"), std::make_pair(Budget, Risks));
    EXPECT_EQ(range("Conclusion"), std::make_pair(Conclusion, End));
    EXPECT_FALSE(range("Timeline").has_value());
    ASSERT_GT(Notes, Budget);

    const auto has_body = [&](const char* Name) {
        return section_has_body_content(Document, row(Sections, Name), Sections);
    };
    EXPECT_FALSE(has_body("Objectives"));
    EXPECT_TRUE(has_body("Budget"));         // the unregistered heading counts as content
    EXPECT_TRUE(has_body("Risk Analysis"));  // an image alone counts here
    EXPECT_FALSE(has_body("Conclusion"));
    EXPECT_FALSE(has_body("Timeline"));
}

TEST(SectionsPanel, PresentRowsInDocumentOrderThenAbsentOnes) {
    QTextDocument Document;
    DocumentBuilder Build(Document);
    Build.heading(QStringLiteral("Budget"));
    Build.heading(QStringLiteral("Executive Summary"));
    Build.heading(QStringLiteral("Specific Objectives"));
    const QList<SectionStatus> Sections =
        detect_sections(Document, {QStringLiteral("Our Partners"), QStringLiteral("budget")});
    const QStringList Order = names(order_for_panel(Sections));
    EXPECT_EQ(Order.mid(0, 5), QStringList({"Budget", "budget", "Executive Summary", "Objectives", "Cover Letter"}));
    EXPECT_EQ(Order.size(), 16);
    EXPECT_EQ(Order.last(), QStringLiteral("Our Partners"));
    EXPECT_EQ(Order.at(5), QStringLiteral("Project Overview"));
    EXPECT_EQ(proposal_sections::_panel_position(row(Sections, "Objectives")),
              row(Sections, "Specific Objectives").HeadingBlock->StartPosition);
}

TEST(SectionsPanel, DocumentCustomNamesAreTheBodysOwnTopLevelHeadings) {
    QTextDocument Document;
    DocumentBuilder Build(Document);
    Build.paragraph(QStringLiteral("Cover title"));
    Build.heading(QStringLiteral("Front Note"), 1);  // on the cover
    Build.heading(QStringLiteral("Contents"), 1, QTextFormat::PageBreak_AlwaysBefore);
    Build.paragraph(QStringLiteral("rows"));
    Build.heading(QStringLiteral("About  \u200bUs"), 1, QTextFormat::PageBreak_AlwaysBefore);
    Build.heading(QStringLiteral("Our Team"), 2);
    Build.heading(QStringLiteral("Summary"), 1);
    Build.heading(QStringLiteral("General Objective"), 1);
    Build.heading(QStringLiteral("About Us"), 1);
    Build.heading(QStringLiteral("Our Partners"), 1);
    Build.heading(QStringLiteral("Table of Contents"), 1);
    Build.heading(QStringLiteral("2."), 1);
    Build.heading(QStringLiteral("\u200b\u200b"), 1);
    Build.heading(QStringLiteral("Impact Stories"), 1);

    EXPECT_EQ(document_custom_names(Document, {QStringLiteral("our partners")}),
              QStringList({"About Us", "Impact Stories"}));

    QTextDocument Level2;
    DocumentBuilder Build2(Level2);
    Build2.heading(QStringLiteral("Who We Are"), 2);
    Build2.heading(QStringLiteral("Detail"), 3);
    EXPECT_EQ(document_custom_names(Level2), QStringList({"Who We Are"}));
    // A title heading above the level-2 sections sets no level and is no section.
    QTextDocument Titled;
    DocumentBuilder Build3(Titled);
    Build3.heading(QStringLiteral("Safe Water for Kisumu"), 1);
    const int Title = Titled.firstBlock().position();
    Build3.heading(QStringLiteral("Who We Are"), 2);
    Build3.heading(QStringLiteral("Detail"), 3);
    EXPECT_EQ(document_custom_names(Titled), QStringList({"Safe Water for Kisumu"}));
    EXPECT_EQ(document_custom_names(Titled, {}, Title), QStringList({"Who We Are"}));
    QTextDocument None;
    DocumentBuilder(None).paragraph(QStringLiteral("No headings"));
    EXPECT_TRUE(document_custom_names(None).isEmpty());
}

TEST(ContentsList, HeadingsBecomeEscapedIndentedLines) {
    QTextDocument Empty;
    EXPECT_EQ(build_toc_html(Empty), QStringLiteral("<p><i>No headings yet.</i></p>"));

    QTextDocument OnlyContents;
    DocumentBuilder(OnlyContents).heading(QStringLiteral("Table of Contents"));
    EXPECT_EQ(build_toc_html(OnlyContents), QStringLiteral("<h2>Table of Contents</h2>"));

    QTextDocument Document;
    DocumentBuilder Build(Document);
    Build.heading(QStringLiteral("Contents"));
    Build.heading(QStringLiteral("Plan"));
    Build.heading(QStringLiteral("M&E"), 2);
    Build.heading(QStringLiteral("<Indicators>"), 3);
    EXPECT_EQ(build_toc_html(Document), QStringLiteral("<h2>Table of Contents</h2>\n"
                                                       "<p style=\"margin-left:0px;\">Plan</p>\n"
                                                       "<p style=\"margin-left:20px;\">M&amp;E</p>\n"
                                                       "<p style=\"margin-left:40px;\">&lt;Indicators&gt;</p>"));
}
