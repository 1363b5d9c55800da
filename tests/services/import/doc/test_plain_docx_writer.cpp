/*
 * Checks how plain paragraphs turn into headings, and how a list of items becomes a .docx and
 * reads back as text. The heading cases compare item lists in memory. The writer cases save to a
 * temporary folder, then query the XML parts directly or go through the project's own extractor,
 * word counters and, where installed, pandoc. Each test makes its own folder and shares only the
 * constants below, so the tests can run in any order.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "services/import/doc/document_text_extractor.h"
#include "services/import/doc/import_file_types.h"
#include "services/import/doc/plain_docx_writer.h"
#include "services/import/outline/heading_guess.h"
#include "tests/support/docx_reader.h"
#include "tests/support/external_tool.h"
#include "tests/support/word_fixture.h"

namespace {

const auto P = ImportItem::paragraph;
const auto H = ImportItem::heading;
const auto T = ImportItem::table;
const ImportItem BREAK = ImportItem::page_break();
using Rows = QList<QStringList>;

const QString LONG_TEXT = QStringLiteral("This paragraph runs on for well over a dozen words of plain body text.");

TEST(HeadingGuess, ShortLinesBeforeLongerTextBecomeHeadings) {
    struct Case {
        const char* Name;
        ImportItems Input;
        ImportItems Expected;
    };
    const std::vector<Case> Cases = {
        {"numbered, last item", {P("3.1 Objectives")}, {H(2, "3.1 Objectives")}},
        {"point after the number", {P("3. Background")}, {H(1, "3. Background")}},
        {"four levels", {P("1.2.3.4 Scope")}, {H(4, "1.2.3.4 Scope")}},
        {"two digits", {P("12 Months")}, {H(1, "12 Months")}},
        {"three digits", {P("123 Main Street")}, {P("123 Main Street")}},
        {"four points", {P("1.2.3.4.5 Scope")}, {P("1.2.3.4.5 Scope")}},
        {"no blank after the number", {P("3.1Objectives")}, {P("3.1Objectives")}},
        {"only a number", {P("3.1")}, {P("3.1")}},
        {"one word before seven",
         {P("Aims"), P("one two three four five six seven")},
         {P("Aims"), P("one two three four five six seven")}},
        {"one word before eight",
         {P("Aims"), P("one two three four five six seven eight")},
         {H(1, "Aims"), P("one two three four five six seven eight")}},
        {"before a break and a table", {P("Budget"), BREAK, T(Rows{{"a"}})}, {H(1, "Budget"), BREAK, T(Rows{{"a"}})}},
        {"colon", {P("Our aims:"), P(LONG_TEXT)}, {H(1, "Our aims:"), P(LONG_TEXT)}},
        {"point", {P("2 Our aims."), P(LONG_TEXT)}, {P("2 Our aims."), P(LONG_TEXT)}},
        {"eleven words",
         {P("4 one two three four five six seven eight nine ten")},
         {P("4 one two three four five six seven eight nine ten")}},
        {"nothing after", {P("Closing")}, {P("Closing")}},
        {"the scan reads the input", {P("One"), P("Two"), P(LONG_TEXT)}, {P("One"), H(1, "Two"), P(LONG_TEXT)}},
        {"empty", {}, {}},
    };
    for (const Case& Item : Cases) {
        EXPECT_EQ(guess_headings(Item.Input), Item.Expected) << Item.Name;
    }
}

TEST(PlainDocx, ItemsAreWrittenWithStylesTablesAndBreaks) {
    QTemporaryDir Folder;
    const QString Path = Folder.filePath("plain.docx");
    // Level 0 is raised to 1 and level 9 lowered to 6. The lone surrogate is appended as a QChar
    // because it is half of a pair and no valid character by itself.
    write_items_as_docx(
        {H(0, "Low"), H(9, "Deep"), BREAK, BREAK, T(Rows{{"a", "b", "c"}, {"d"}}), P("Next"), T(Rows{}),
         P(QString::fromUtf16(u"tab\there\nline \u0001\u0008bell\uFFFF\U0001F600") + QChar(0xD800)), BREAK},
        Path);
    const XmlQuery Body(docx_part(Path, "word/document.xml"));
    EXPECT_EQ(Body.texts("//w:body/w:p/w:pPr/w:pStyle/@w:val"), QStringList({"Heading1", "Heading6"}));
    EXPECT_EQ(Body.count("//w:p[w:pPr/w:pageBreakBefore]"), 1);
    // The break is a property of a paragraph, so it waits past the table for "Next". The two
    // breaks in a row count once, and the one at the end of the list marks no paragraph.
    EXPECT_EQ(Body.text("string(//w:p[w:pPr/w:pageBreakBefore])"), "Next");
    EXPECT_EQ(Body.count("//w:tbl"), 2);
    EXPECT_EQ(Body.count("//w:tbl[1]/w:tr"), 2);
    EXPECT_EQ(Body.count("//w:tbl[1]/w:tblGrid/w:gridCol"), 3);
    // The one-cell row is filled up to the three columns of the widest row.
    EXPECT_EQ(Body.texts("//w:tbl[1]/w:tr[2]/w:tc"), QStringList({"d", "", ""}));
    EXPECT_EQ(Body.texts("//w:tbl/w:tblPr/w:tblStyle/@w:val"), QStringList({"TableGrid", "TableGrid"}));
    // A table without rows still gets one grid column.
    EXPECT_EQ(Body.count("//w:tbl[2]/w:tblGrid/w:gridCol"), 1);
    // What XML cannot carry is left out; tabs and line ends become tabs and breaks.
    EXPECT_EQ(Body.text("string(//w:body/w:p[last()])"), QString::fromUtf16(u"tabhereline bell\U0001F600"));
    // An XPath string joins text nodes only, so the tab and the break are missing from the text
    // above and must be counted as elements.
    EXPECT_EQ(Body.count("//w:body/w:p[last()]/w:r/w:tab"), 1);
    EXPECT_EQ(Body.count("//w:body/w:p[last()]/w:r/w:br"), 1);
    // The styles of every written level are defined.
    const XmlQuery Styles(docx_part(Path, "word/styles.xml"));
    for (int Level = 1; Level <= 6; ++Level) {
        EXPECT_EQ(Styles.count(QStringLiteral("//w:style[@w:styleId='Heading%1']").arg(Level)), 1) << Level;
    }
}

TEST(PlainDocx, AnEmptyListIsAnEmptyDocumentAndAHugeGridIsRefused) {
    QTemporaryDir Folder;
    const QString Path = Folder.filePath("empty.docx");
    write_items_as_docx({}, Path);
    EXPECT_EQ(docx_word_count(Path), 0);
    QStringList Wide;
    for (int I = 0; I < 1001; ++I) {
        Wide.append(QString());
    }
    const QString Huge = Folder.filePath("huge.docx");
    // 1,000 rows of 1,001 cells make 1,001,000 cells. The refusal must also leave no file behind,
    // which the next check confirms.
    EXPECT_THROW(write_items_as_docx({T(Rows(1000, Wide))}, Huge), AppError);
    EXPECT_FALSE(QFile::exists(Huge));
}

TEST(PlainDocx, OtherReadersSeeTheSameDocument) {
    QTemporaryDir Folder;
    const QString Path = Folder.filePath("read.docx");
    write_items_as_docx({H(1, "Aims"), P(QString::fromUtf16(u"Caf\u00E9 \u2014 open")), T(Rows{{"x", ""}, {"y", "z"}}),
                         BREAK, H(2, "Plan")},
                        Path);
    // Blocks are parted by a blank line, rows by a line end and cells by a tab. The empty cell
    // after "x" leaves no tab, and the page break leaves no text.
    EXPECT_EQ(document_text_extractor::_extract_from_docx(Path),
              QString::fromUtf16(u"Aims\n\nCaf\u00E9 \u2014 open\n\nx\ny\tz\n\nPlan"));
    // The dash standing between blanks counts as a word: Aims, Café, —, open, x, y, z, Plan.
    EXPECT_EQ(docx_word_count(Path), 8);
    if (QStandardPaths::findExecutable("pandoc").isEmpty()) {
        GTEST_SKIP() << "pandoc is not installed";
    }
    QString Error;
    // Turning "smart" off keeps the dash as its own character; with it on, pandoc would write
    // three hyphens and the check for "Café — open" would fail.
    const QString Markdown = run_tool("pandoc", {"-f", "docx", "-t", "markdown-smart", Path}, 60000, &Error);
    ASSERT_TRUE(Error.isEmpty()) << Error.toStdString();
    EXPECT_TRUE(Markdown.contains("# Aims")) << Markdown.toStdString();
    EXPECT_TRUE(Markdown.contains("## Plan")) << Markdown.toStdString();
    EXPECT_TRUE(Markdown.contains(QString::fromUtf16(u"Caf\u00E9 \u2014 open"))) << Markdown.toStdString();
    EXPECT_TRUE(Markdown.contains(QRegularExpression("y\\s+z"))) << Markdown.toStdString();
}

}  // namespace

// A call saved by Word Online keeps its main part as "word/document2.xml": its text is read
// where the package's relationship points.
TEST(PlainDocx, TheTextIsReadFromTheMainPartThePackageNames) {
    QTemporaryDir Folder;
    WordFixture Call;
    Call.MainPart = QStringLiteral("word/document2.xml");
    Call.Body = word_paragraph("Deadline: 30 June 2027") +
                "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>Budget</w:t></w:r></w:p>"
                "</w:tc></w:tr></w:tbl>";
    const QString Path = write_word_fixture(Call, Folder.filePath("online.docx"));
    EXPECT_EQ(document_text_extractor::_extract_from_docx(Path), QStringLiteral("Deadline: 30 June 2027\n\nBudget"));
    // Four words come from the paragraph, "Deadline:" with its colon being one, and the fifth from
    // the table cell.
    EXPECT_EQ(document_text_extractor::docx_grid_word_count(Path), 5);
}
