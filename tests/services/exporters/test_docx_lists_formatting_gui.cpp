/*
 * Exports small HTML proposals to Word files and checks the XML inside them, so the tests judge
 * the saved package and not the exporter's internals. Each test wraps its HTML in a proposal,
 * saves it through a helper that exports on construction, and runs XPath over the parts read back.
 * List checks follow a paragraph's numbering id from the main part into the numbering part, and a
 * second test has pandoc read the same lists as an outside opinion. The formatting test is a table
 * of cases, each pairing HTML with one XPath and the string it must give.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "models/proposal.h"
#include "services/exporters/docx_exporter.h"
#include "tests/support/docx_reader.h"
#include "tests/support/external_tool.h"

// Lists, tables and the writer's own formatting as the Word file carries them, read back
// from the saved package.

namespace {

// A proposal without title or cover whose body is Html.
Proposal body_proposal(const QString& Html) {
    // Margins and the other fields keep the defaults of Proposal; a test that depends on them sets
    // them on the returned record before it is saved.
    Proposal Record;
    Record.ContentHtml = QStringLiteral("<html><body>") + Html + QStringLiteral("</body></html>");
    return Record;
}

// The proposal saved as a Word file, with its main and numbering parts.
struct Saved {
    // Folder has to stay declared before Path, because members are initialised in declaration
    // order and Path is built from it. The directory is deleted with this object, so a tool that
    // opens Path must run while the object is alive.
    QTemporaryDir Folder;
    QString Path;
    QByteArray Main;
    QByteArray Numbering;
    // The export has to finish before the parts are read, since both come from the file at Path.
    // Changes made to Record afterwards do not reach the saved file.
    explicit Saved(const Proposal& Record) : Path(Folder.filePath(QStringLiteral("proposal.docx"))) {
        DocxExporter().export_proposal(Record, Path);
        Main = docx_part(Path, QStringLiteral("word/document.xml"));
        Numbering = docx_part(Path, QStringLiteral("word/numbering.xml"));
    }
};

// The paragraph whose whole text is Text.
QString item(const QString& Text) {
    // Only direct children of the body match, so a paragraph inside a table cell is not found.
    // Text stands between single quotes in the XPath and therefore must not contain one itself.
    return QStringLiteral("//w:body/w:p[normalize-space(.)='%1']").arg(Text);
}

// Five lists in all: a numbered one with a lettered list inside, a second numbered one after a
// plain paragraph, and a bulleted one with another inside. The paragraph separates the two
// numbered lists, so the second has to begin again at 1.
const QString LISTS = QStringLiteral(
    "<ol><li>One</li><li>Two<ol style=\"list-style-type:lower-alpha\"><li>Two a</li><li>Two b</li></ol></li>"
    "<li>Three</li></ol>"
    "<p>Between the lists.</p>"
    "<ol><li>Again one</li><li>Again two</li></ol>"
    "<ul><li>Dot<ul style=\"list-style-type:circle\"><li>Inner</li></ul></li></ul>");

}  // namespace

TEST(DocxLists, EachListCountsFromItsOwnStartAtItsOwnLevel) {
    const Saved File(body_proposal(LISTS));
    const XmlQuery Main(File.Main);
    const XmlQuery Numbering(File.Numbering);
    // XPath's string() of an empty node set is an empty string, so a missing paragraph and a
    // paragraph without numbering both read as empty here.
    auto num_id = [&](const QString& Text) {
        return Main.text(QStringLiteral("string(%1/w:pPr/w:numPr/w:numId/@w:val)").arg(item(Text)));
    };
    // Levels count from zero: an item of an outer list reads "0", one of a nested list "1".
    auto level = [&](const QString& Text) {
        return Main.text(QStringLiteral("string(%1/w:pPr/w:numPr/w:ilvl/@w:val)").arg(item(Text)));
    };
    // The items of one list share its numbering; the nested list, the second list and the
    // bullets each have their own.
    const QString First = num_id(QStringLiteral("One"));
    // Stops the test here, because the comparisons below would also hold if One, Two and Three all
    // lacked numbering and read as empty.
    ASSERT_FALSE(First.isEmpty()) << File.Main.toStdString();
    EXPECT_EQ(num_id(QStringLiteral("Two")), First);
    EXPECT_EQ(num_id(QStringLiteral("Three")), First);
    EXPECT_EQ(num_id(QStringLiteral("Two b")), num_id(QStringLiteral("Two a")));
    const QStringList Lists = {First, num_id(QStringLiteral("Two a")), num_id(QStringLiteral("Again one")),
                               num_id(QStringLiteral("Dot")), num_id(QStringLiteral("Inner"))};
    // A set drops duplicates, so if the second numbered list shared the id of the first, the size
    // would be 4.
    EXPECT_EQ(QSet<QString>(Lists.cbegin(), Lists.cend()).size(), 5) << Lists.join(u' ').toStdString();
    EXPECT_EQ(Main.count(item(QStringLiteral("Between the lists.")) + QStringLiteral("/w:pPr/w:numPr")), 0);

    // What one item should show: Level is its zero-based level, while Format and LevelText come
    // from the definition its numbering leads to.
    struct Want {
        QString Text;
        QString Level;
        QString Format;
        QString LevelText;
    };
    // Level text placeholders count from one although levels count from zero, so level "1" shows
    // its own counter with "%2.". Bullets have no counter, and their level text is the character
    // itself.
    const QList<Want> Items = {
        {"One", "0", "decimal", "%1."},
        {"Two a", "1", "lowerLetter", "%2."},
        {"Again one", "0", "decimal", "%1."},
        {"Dot", "0", "bullet", QString(QChar(0x2022))},
        {"Inner", "1", "bullet", QString(QChar(0x25E6))},
    };
    for (const Want& W : Items) {
        const std::string Name = W.Text.toStdString();
        EXPECT_EQ(level(W.Text), W.Level) << Name;
        const QString Num = QStringLiteral("//w:num[@w:numId='%1']").arg(num_id(W.Text));
        // Every list starts at its own start (1), at the level it is written on.
        EXPECT_EQ(
            Numbering.text(
                QStringLiteral("string(%1/w:lvlOverride[@w:ilvl='%2']/w:startOverride/@w:val)").arg(Num, W.Level)),
            "1")
            << Name;
        // Goes from the instance to its definition: the w:num with the item's id names an
        // abstractNumId, the w:abstractNum with that id is picked, and then its w:lvl for the
        // item's level. The left indent expected there is 600 for level 0 and (1 + 1) * 600 = 1200
        // for level 1.
        const QString Level =
            QStringLiteral("//w:abstractNum[@w:abstractNumId=%1/w:abstractNumId/@w:val]/w:lvl[@w:ilvl='%2']")
                .arg(Num, W.Level);
        EXPECT_EQ(Numbering.text(QStringLiteral("string(%1/w:numFmt/@w:val)").arg(Level)), W.Format) << Name;
        EXPECT_EQ(Numbering.text(QStringLiteral("string(%1/w:lvlText/@w:val)").arg(Level)), W.LevelText) << Name;
        // Deeper levels stand further in.
        EXPECT_EQ(Numbering.text(QStringLiteral("string(%1/w:pPr/w:ind/@w:left)").arg(Level)),
                  QString::number((W.Level.toInt() + 1) * 600))
            << Name;
    }
    // Definitions come before the instances that use them, as the schema orders them.
    EXPECT_EQ(Numbering.count(QStringLiteral("//w:num/following-sibling::w:abstractNum")), 0);
}

TEST(DocxLists, PandocReadsTheNestingAndTheRestart) {
    // Pandoc is an optional tool, so a machine without it skips this test and does not fail it.
    if (QStandardPaths::findExecutable(QStringLiteral("pandoc")).isEmpty()) GTEST_SKIP() << "pandoc is not installed";
    const Saved File(body_proposal(LISTS));
    QString Error;
    // With --wrap=none pandoc does not break long lines, so each item can be matched as a line of
    // its own.
    const QString Text =
        run_tool(QStringLiteral("pandoc"), {"-f", "docx", "-t", "markdown", "--wrap=none", File.Path}, 60000, &Error);
    ASSERT_TRUE(Error.isEmpty()) << Error.toStdString();
    // Runs of spaces and tabs shrink to one space, so the padding after a marker no longer matters
    // and a nested item keeps a single leading space, as in " a. Two a". Line breaks stay, since
    // the match below needs them. The replacement works on a copy, which leaves Text as pandoc
    // wrote it for the failure message.
    const QString Simplified =
        QString(Text).replace(QRegularExpression(QStringLiteral("[ \\t]+")), QStringLiteral(" "));
    for (const QString& Line : {QStringLiteral("1. One"), QStringLiteral("2. Two"), QStringLiteral(" a. Two a"),
                                QStringLiteral(" b. Two b"), QStringLiteral("3. Three"), QStringLiteral("1. Again one"),
                                QStringLiteral("2. Again two"), QStringLiteral("- Dot"), QStringLiteral(" - Inner")}) {
        // The line is matched from its start to its end, so "1. Again one" fails if the second
        // list counts on as "4. Again one", and "- Dot" fails if it is indented. Escaping keeps
        // the dot after a number literal.
        EXPECT_TRUE(Simplified.contains(
            QRegularExpression(QStringLiteral("(^|\\n)") + QRegularExpression::escape(Line) + QStringLiteral("\\n"))))
            << Line.toStdString() << " not in:\n"
            << Text.toStdString();
    }
}

TEST(DocxFormatting, TheWritersFormattingReachesWord) {
    // Every XPath result is compared as text, so a number is wanted as "1" and a comparison as
    // "true".
    struct Case {
        const char* Name;
        QString Html;
        QString XPath;  // evaluated on the main part as a string
        QString Want;
    };
    // Cell takes a one-based cell position in the first row, Grid a one-based grid column. With
    // merged cells the two differ: a cell spanning two columns is one w:tc over two w:gridCol.
    const QString Cell = QStringLiteral("//w:tbl/w:tr[1]/w:tc[%1]");
    const QString Grid = QStringLiteral("//w:tbl/w:tblGrid/w:gridCol[%1]/@w:w");
    // One long first cell beside two short ones, so that widths shared out by content differ
    // clearly from equal thirds.
    const QString Budget = QStringLiteral(
        "<table border=\"1\"><tr><td>Solar water pump with installation and two years of service</td>"
        "<td>2</td><td>USD 900</td></tr></table>");
    // A label over two columns and one over two rows, as a donor's budget merges them.
    const QString SPANS = QStringLiteral(
        "<table border=\"1\"><tr><td>Item</td><td colspan=\"2\">Year 1 EUR 12,000</td><td>Total</td></tr>"
        "<tr><td rowspan=\"2\">Staff</td><td>a</td><td>b</td><td>c</td></tr>"
        "<tr><td>d</td><td>e</td><td>f</td></tr></table>");
    // A table of years nested in a budget row's cell, as a donor's form nests them.
    const QString NESTED = QStringLiteral(
        "<table border=\"1\"><tr><td>Treatment plants</td><td><table border=\"1\">"
        "<tr><td>Year 1</td><td>EUR 6,000</td></tr><tr><td>Year 2</td><td>EUR 5,000</td></tr></table></td></tr>"
        "</table>");
    // So long that the columns cannot all have their longest line.
    const QString LongBudget = QString(Budget).replace(QStringLiteral("Solar"), QStringLiteral("Solar ").repeated(80));
    // Widths are in twentieths of a point: a 2 cm margin is 1134, so the text width is 11906 - 2 *
    // 1134 = 9638, and a difference of 2 is allowed for rounding. Word counts font sizes in half
    // points, so 19.5 pt is "39" and 11 pt is "22". A w:b or w:i without a value means on, and "0"
    // switches it off against the heading's style. A w:vMerge without a value continues the merge
    // above, so row three still has a first cell though its HTML gives none there.
    const QList<Case> Cases = {
        {"a bold cell", "<table border=\"1\"><tr><td><b>Total</b></td><td>5</td></tr></table>",
         QStringLiteral("count(%1//w:r[w:t='Total']/w:rPr/w:b[not(@w:val)])").arg(Cell.arg(1)), "1"},
        {"a centred cell", "<table border=\"1\"><tr><td>Item</td><td><p align=\"center\">5</p></td></tr></table>",
         QStringLiteral("string(%1/w:p/w:pPr/w:jc/@w:val)").arg(Cell.arg(2)), "center"},
        {"a right-aligned cell", "<table border=\"1\"><tr><td>Item</td><td align=\"right\">5</td></tr></table>",
         QStringLiteral("string(%1/w:p/w:pPr/w:jc/@w:val)").arg(Cell.arg(2)), "right"},
        {"a cell of two paragraphs",
         "<table border=\"1\"><tr><td><p>First</p><p align=\"right\">Second</p></td></tr></table>",
         QStringLiteral("string(%1/w:p[2][normalize-space(.)='Second']/w:pPr/w:jc/@w:val)").arg(Cell.arg(1)), "right"},
        {"a long item name gets the widest column", Budget,
         QStringLiteral("string(%1 > 3 * %2 and %1 > 2 * %3)").arg(Grid.arg(1), Grid.arg(2), Grid.arg(3)), "true"},
        {"a short column is wide enough for its longest word", LongBudget,
         QStringLiteral("string(%1 >= 3 * 120 + 216)").arg(Grid.arg(3)), "true"},
        {"a width the table gives",
         "<table border=\"1\" width=\"100%\"><tr><td width=\"25%\">a</td><td>b</td></tr></table>",
         QStringLiteral("string(round(100 * %1 div (%1 + %2)))").arg(Grid.arg(1), Grid.arg(2)), "25"},
        {"a table without a width spans the text width",
         "<table border=\"1\"><tr><td>Item</td><td>EUR 12,000</td></tr></table>",
         QStringLiteral("string(%1 + %2 >= 11906 - 2 * 1134 - 2 and %1 + %2 <= 11906 - 2 * 1134 + 2)")
             .arg(Grid.arg(1), Grid.arg(2)),
         "true"},
        {"columns within the text width", LongBudget,
         QStringLiteral("string(%1 + %2 + %3 <= 11906 - 2 * 1134)").arg(Grid.arg(1), Grid.arg(2), Grid.arg(3)), "true"},
        {"a cell spanning two columns is written once", SPANS, QStringLiteral("count(//w:t[.='Year 1 EUR 12,000'])"),
         "1"},
        {"with its span", SPANS, QStringLiteral("string(%1/w:tcPr/w:gridSpan/@w:val)").arg(Cell.arg(2)), "2"},
        {"and its row keeps its grid", SPANS, QStringLiteral("count(//w:tbl/w:tr[1]/w:tc)"), "3"},
        {"a cell spanning two rows is written once", SPANS, QStringLiteral("count(//w:t[.='Staff'])"), "1"},
        {"and begins a merge", SPANS, QStringLiteral("string(//w:tbl/w:tr[2]/w:tc[1]/w:tcPr/w:vMerge/@w:val)"),
         "restart"},
        {"that the row below continues", SPANS,
         QStringLiteral("count(//w:tbl/w:tr[3]/w:tc[1]/w:tcPr/w:vMerge[not(@w:val)])"), "1"},
        {"a table nested in a cell is a table in that cell", NESTED,
         QStringLiteral("count(/w:document/w:body/w:tbl/w:tr[1]/w:tc[2]/w:tbl)"), "1"},
        {"its cells side by side", NESTED, QStringLiteral("normalize-space(//w:tc/w:tbl/w:tr[2]/w:tc[2])"),
         "EUR 5,000"},
        {"each of its words once", NESTED, QStringLiteral("count(//w:t[.='Year 2'])"), "1"},
        {"its paragraphs without the body's space after, as Qt lays a cell's out", NESTED,
         QStringLiteral("string(//w:tc/w:tbl/w:tr[1]/w:tc[1]/w:p/w:pPr/w:spacing/@w:after)"), "0"},
        {"it stands at its cell's top, as Qt sets it over the empty line before it", NESTED,
         QStringLiteral("name(/w:document/w:body/w:tbl/w:tr[1]/w:tc[2]/*[not(self::w:tcPr)][1])"), "w:tbl"},
        {"its rows at least as high as Qt lays them out", NESTED,
         QStringLiteral("count(//w:tc/w:tbl/w:tr/w:trPr/w:trHeight[@w:hRule='atLeast' and @w:val > 300])"), "2"},
        {"the cell holding it ends in a paragraph", NESTED,
         QStringLiteral("name(/w:document/w:body/w:tbl/w:tr[1]/w:tc[2]/*[last()])"), "w:p"},
        {"a justified paragraph", "<p align=\"justify\">Long enough text.</p>",
         QStringLiteral("string(%1/w:pPr/w:jc/@w:val)").arg(item(QStringLiteral("Long enough text."))), "both"},
        {"a red placeholder", "<p><span style=\"color:#c00000\">[Partner name]</span> agrees.</p>",
         QStringLiteral("string(//w:r[w:t='[Partner name]']/w:rPr/w:color/@w:val)"), "C00000"},
        {"text in the default colour", "<p><span style=\"color:#000000\">Plain</span> words.</p>",
         QStringLiteral("count(//w:r/w:rPr/w:color)"), "0"},
        {"italic inside a heading", "<h2>Plan for <i>2026</i></h2>",
         QStringLiteral("count(//w:r[w:t='2026']/w:rPr[w:b[not(@w:val)] and w:i[not(@w:val)]])"), "1"},
        {"the rest of that heading upright", "<h2>Plan for <i>2026</i></h2>",
         QStringLiteral("string(//w:r[w:t='Plan for ']/w:rPr/w:i/@w:val)"), "0"},
        {"a light word in a heading of a source kept as it was",
         "<h3>Plan <span style=\"font-weight:400\">now</span></h3>",
         QStringLiteral("string(//w:r[w:t='now']/w:rPr/w:b/@w:val)"), "0"},
        {"a size of a source kept as it was between half points, to the nearest (Qt prints 19.4 pt at 19.5)",
         "<p><span style=\"font-size:19.4pt\">Grown</span> words.</p>",
         QStringLiteral("string(//w:r[w:t='Grown']/w:rPr/w:sz/@w:val)"), "39"},
        {"a size of a source kept as it was that Qt prints at a half point, at that (19.2 pt prints at 19.5)",
         "<p><span style=\"font-size:19.2pt\">Grown</span> words.</p>",
         QStringLiteral("string(//w:r[w:t='Grown']/w:rPr/w:sz/@w:val)"), "39"},
        {"a writer's whole size of a source kept as it was as written (11 pt prints at 11.25)",
         "<p><span style=\"font-size:11pt\">Plain</span> words.</p>",
         QStringLiteral("string(//w:r[w:t='Plain']/w:rPr/w:sz/@w:val)"), "22"},
    };
    for (const Case& C : Cases) {
        Proposal Record = body_proposal(C.Html);
        // These margins are what the expected text width of 9638 rests on, and they must be set
        // before Saved exports the record.
        Record.MarginLeftCm = 2.0;
        Record.MarginRightCm = 2.0;
        // The case's name selects the mode: one containing "kept as it was" is exported with the
        // source formatting preserved, the others without. Rewording a name can therefore change
        // what its case tests.
        Record.PreserveSourceFormatting = QString(C.Name).contains(QStringLiteral("kept as it was"));
        const Saved File(Record);
        // A mismatch is reported with the whole main part and the loop goes on, so one run shows
        // every failing case.
        EXPECT_EQ(XmlQuery(File.Main).text(C.XPath), C.Want) << C.Name << "\n" << File.Main.toStdString();
    }
}
