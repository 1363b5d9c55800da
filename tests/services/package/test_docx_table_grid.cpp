#include <gtest/gtest.h>
#include <libxml/tree.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <QStringList>

#include "services/package/docx_package.h"
#include "services/package/docx_table_grid.h"

namespace {

// A cell named by its one w:t, with the given w:tcPr children.
QByteArray cell(const QByteArray& Name, const QByteArray& Properties = QByteArray()) {
    return "<w:tc>" + (Properties.isEmpty() ? QByteArray() : "<w:tcPr>" + Properties + "</w:tcPr>") +
           "<w:p><w:r><w:t>" + Name + "</w:t></w:r></w:p></w:tc>";
}

QByteArray span(const QByteArray& Value) {
    return "<w:gridSpan w:val=\"" + Value + "\"/>";
}

QByteArray columns(int Count) {
    return "<w:tblGrid>" + QByteArray("<w:gridCol w:w=\"500\"/>").repeated(Count) + "</w:tblGrid>";
}

// The grid of the table Inner makes, a row a line: each place named by its cell's text.
QStringList grid_of(const QByteArray& Inner) {
    const XmlDocument Document = parse_package_xml(
        "<w:tbl xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">" + Inner + "</w:tbl>",
        QStringLiteral("word/document.xml"));
    QStringList Rows;
    for (const QList<xmlNode*>& Row : docx_table_grid(xmlDocGetRootElement(Document.get()))) {
        QStringList Places;
        for (xmlNode* Cell : Row) {
            xmlChar* Text = xmlNodeGetContent(Cell);
            Places.append(QString::fromUtf8(reinterpret_cast<const char*>(Text)));
            xmlFree(Text);
        }
        Rows.append(Places.join(u' '));
    }
    return Rows;
}

}  // namespace

// What a row claims is held to the table's grid: a span or a late start reaches no further
// than its last column, however large the number, and every cell keeps a place.
TEST(DocxTableGrid, SpansAndLateStartsAreHeldToTheTablesGrid) {
    const QByteArray MAX = "2147483647";
    struct Case {
        const char* Name;
        QByteArray Inner;
        QStringList Grid;
    };
    const QList<Case> Cases = {
        {"spans as wide as an int can count, in two columns",
         columns(2) + "<w:tr>" + cell("a", span(MAX)) + cell("b", span(MAX)) + "</w:tr>",
         {"a a b"}},
        {"a span of nearly a billion columns",
         columns(2) + "<w:tr>" + cell("a", span("999999999")) + "</w:tr>",
         {"a a"}},
        {"a span past the listed columns",
         columns(3) + "<w:tr>" + cell("a") + cell("b", span("5")) + "</w:tr>",
         {"a b b"}},
        {"a number too long for any count",
         columns(2) + "<w:tr>" + cell("a", span("99999999999999999999999")) + "</w:tr>",
         {"a a"}},
        {"a span that would pass INT_MAX after the columns before it, without a listed grid",
         "<w:tr>" + cell("a", span("3")) + cell("b", span("2147483646")) + "</w:tr>",
         {"a a a" + QStringLiteral(" b").repeated(MAX_TABLE_GRID_COLUMNS - 3)}},
        {"a start past the grid and a span on top",
         columns(3) + "<w:tr><w:trPr><w:gridBefore w:val=\"" + MAX + "\"/></w:trPr>" + cell("a", span(MAX)) +
             "</w:tr><w:tr>" + cell("b") + cell("c", span(MAX)) + "</w:tr>",
         {"a", "b c c"}},
        {"a merge continued below a clamped span, and past it",
         columns(2) + "<w:tr>" + cell("a", span(MAX) + "<w:vMerge w:val=\"restart\"/>") + "</w:tr><w:tr>" +
             cell("", span(MAX) + "<w:vMerge/>") + "</w:tr><w:tr>" + cell("c") + cell("", "<w:vMerge/>") +
             cell("d", "<w:vMerge/>") + "</w:tr>",
         {"a a", "a a", "c a d"}},
        {"signs and words for spans",
         columns(2) + "<w:tr>" + cell("a", span("-7")) + cell("b", span("two")) + "</w:tr>",
         {"a b"}},
    };
    for (const Case& C : Cases) {
        QElapsedTimer Clock;
        Clock.start();
        EXPECT_EQ(grid_of(C.Inner), C.Grid) << C.Name;
        EXPECT_LT(Clock.elapsed(), 15000) << C.Name;
    }
}

// Word's tables have 63 columns at most: a grid or a row wider than that is refused in a
// sentence, and one just that wide is read.
TEST(DocxTableGrid, ATableWiderThanWordAllowsIsRefusedInWords) {
    const QString REFUSAL =
        QStringLiteral("A table in this document is wider than the 63 columns a Word table can have.");
    const QByteArray Widest = "<w:tr>" + cell("a", span("63")) + "</w:tr>";
    EXPECT_EQ(grid_of(columns(MAX_TABLE_GRID_COLUMNS) + Widest).first().count(u'a'), MAX_TABLE_GRID_COLUMNS);
    EXPECT_EQ(grid_of("<w:tr>" + cell("b").repeated(MAX_TABLE_GRID_COLUMNS) + "</w:tr>").first().count(u'b'),
              MAX_TABLE_GRID_COLUMNS);
    const QList<std::pair<const char*, QByteArray>> Wide = {
        {"64 listed columns", columns(MAX_TABLE_GRID_COLUMNS + 1) + Widest},
        {"a row of 64 cells", "<w:tr>" + cell("b").repeated(MAX_TABLE_GRID_COLUMNS + 1) + "</w:tr>"},
        {"a row of cells past its short grid", columns(2) + "<w:tr>" + cell("b").repeated(100000) + "</w:tr>"},
    };
    for (const auto& [Name, Inner] : Wide) {
        try {
            grid_of(Inner);
            ADD_FAILURE() << Name << ": read";
        } catch (const DocxTableTooWideError& Error) {
            EXPECT_EQ(Error.message(), REFUSAL) << Name;
        }
    }
}

// A table's reading stops at the first place past what its reader takes, told with the
// limit; the default is far beyond any real table.
TEST(DocxTableGrid, AGridOfMorePlacesThanItsReaderTakesStopsThere) {
    EXPECT_GE(MAX_TABLE_GRID_PLACES, qsizetype{MAX_TABLE_GRID_COLUMNS} * 10000);
    const XmlDocument Document = parse_package_xml(
        "<w:tbl xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">" + columns(63) +
            QByteArray("<w:tr>" + cell("a", span("63")) + "</w:tr>").repeated(4) + "</w:tbl>",
        QStringLiteral("word/document.xml"));
    xmlNode* Table = xmlDocGetRootElement(Document.get());
    EXPECT_EQ(docx_table_grid(Table, 4 * 63).size(), 4);
    try {
        docx_table_grid(Table, 3 * 63 + 62);
        ADD_FAILURE() << "read";
    } catch (const DocxTableTooLongError& Error) {
        EXPECT_EQ(Error.message(), "A table in this document has more than 251 cells, far more than a document holds.");
    }
}

// Elements nested deeper than any real document are refused as such while they are read,
// not told as XML that is not well-formed; a document nested as deep as allowed is read.
TEST(DocxPackage, APartNestedTooDeepIsRefusedAsSuch) {
    const auto nested = [](int Depth) {
        return QByteArray("<d>").repeated(Depth) + QByteArray("</d>").repeated(Depth);
    };
    EXPECT_NE(parse_package_xml(nested(MAX_PACKAGE_XML_DEPTH), QStringLiteral("word/document.xml")), nullptr);
    for (const int Depth : {MAX_PACKAGE_XML_DEPTH + 1, 100000}) {
        try {
            parse_package_xml(nested(Depth), QStringLiteral("word/document.xml"));
            ADD_FAILURE() << Depth << ": read";
        } catch (const DocxXmlTooDeepError& Error) {
            EXPECT_EQ(Error.message(),
                      "The document part word/document.xml nests its elements more than 256 levels deep, far deeper "
                      "than a real document does.")
                << Depth;
        }
    }
}

// A tag overfilled with attributes or a part with namespace declarations past their bound is
// refused as what it holds: declarations on one tag are no attributes of it, and a tag of
// many of both, each within its bound, is read.
TEST(DocxPackage, AnOverfullTagIsRefusedAsWhatItHolds) {
    const auto numbered = [](const QByteArray& Pattern, int Count) {
        QByteArray Markup;
        for (int Index = 0; Index < Count; ++Index) {
            Markup += QByteArray(Pattern).replace("#", QByteArray::number(Index));
        }
        return Markup;
    };
    const QString Attributes = QStringLiteral(
        "The document part word/document.xml holds a tag of more than 1,000 attributes, far more than a real "
        "document does.");
    const QString Namespaces = QStringLiteral(
        "The document part word/document.xml declares more than 10,000 namespaces, far more than a real document "
        "does.");
    const struct {
        const char* Name;
        QByteArray Xml;
        QString Refusal;
    } Cases[] = {
        {"declarations on one tag", "<p" + numbered(" xmlns:n#=\"urn:n#\"", 200000) + "/>", Namespaces},
        {"declarations on many tags", "<d>" + numbered("<p xmlns:n#=\"urn:n#\"/>", 20000) + "</d>", Namespaces},
        {"a default namespace on many tags", "<d>" + numbered("<p xmlns=\"urn:n#\"/>", 20000) + "</d>", Namespaces},
        {"attributes on one tag", "<p" + numbered(" a#=\"1\"", 100000) + "/>", Attributes},
        {"attributes and declarations, each within its bound",
         "<p" + numbered(" xmlns:n#=\"urn:n#\"", 900) + numbered(" a#=\"1\"", 900) + "/>", QString()},
    };
    for (const auto& Case : Cases) {
        QString Told;
        try {
            EXPECT_NE(parse_package_xml(Case.Xml, QStringLiteral("word/document.xml")), nullptr) << Case.Name;
        } catch (const DocxXmlTooDeepError& Error) {
            Told = Error.message();
        }
        EXPECT_EQ(Told, Case.Refusal) << Case.Name;
        EXPECT_EQ(overfull_package_markup(Case.Xml, QStringLiteral("word/document.xml")), Case.Refusal) << Case.Name;
    }
}

// Content controls and custom XML around a row or a cell (a form's fields, a cell a control
// holds whole) keep the cells in their places: nothing is lost and the row does not shift.
TEST(DocxTableGrid, RowsAndCellsInsideControlsKeepTheirPlaces) {
    const auto control = [](const QByteArray& Inner) {
        return "<w:sdt><w:sdtPr><w:alias w:val=\"Field\"/></w:sdtPr><w:sdtContent>" + Inner + "</w:sdtContent></w:sdt>";
    };
    EXPECT_EQ(grid_of(columns(3) + "<w:tr>" + cell("a") + control(cell("b", span("2"))) + "</w:tr>" +
                      control("<w:tr>" + control(control(cell("c"))) + cell("d") + "<w:customXml>" + cell("e") +
                              "</w:customXml></w:tr>") +
                      "<w:tr>" + cell("f", "<w:vMerge w:val=\"restart\"/>") + cell("g") + cell("h") + "</w:tr>" +
                      "<w:tr>" + control(cell("", "<w:vMerge/>")) + cell("i") + cell("j") + "</w:tr>"),
              QStringList({"a b b", "c d e", "f g h", "f i j"}));
}
