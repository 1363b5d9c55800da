/*
 * Rebuilds table cells from stroked borders, first from bare line lists and then from a whole PDF.
 * The helpers make strokes and turn the resulting boxes into text, so a failed comparison shows
 * readable coordinates. The last test writes a page's drawing operators, reads the page back and
 * passes it to table detection, which joins the ruled cells with the text inside them. Coordinates
 * are in points with y growing upwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "services/import/pdf_layout/pdf_layout_reader.h"
#include "services/import/pdf_layout/ruled_cells.h"
#include "services/import/pdf_layout/table_detection.h"
#include "tests/services/import/pdf_layout/layout_samples.h"
#include "tests/support/pdf_fixtures.h"

using namespace pdf_layout_reader;

namespace {

QLineF across(double Y, double X0, double X1) {
    return QLineF(X0, Y, X1, Y);
}
QLineF down(double X, double Y0, double Y1) {
    return QLineF(X, Y0, X, Y1);
}

// The borders of a grid whose lines run the table's whole width and height, as word
// processors draw them: x edges Xs, y edges Ys.
QList<QLineF> grid(const QList<double>& Xs, const QList<double>& Ys) {
    // Both lists need at least one value, and their first and last values must be the extremes,
    // since these set how far the crossing lines reach.
    QList<QLineF> Lines;
    for (const double Y : Ys) {
        Lines.append(across(Y, Xs.first(), Xs.last()));
    }
    for (const double X : Xs) {
        Lines.append(down(X, Ys.first(), Ys.last()));
    }
    return Lines;
}

// Every cell outlined by its own four strokes, a little off where neighbours share a border.
QList<QLineF> outlined(const QList<PdfRect>& Cells) {
    QList<QLineF> Lines;
    for (const PdfRect& Cell : Cells) {
        // With cells meeting at y 620 and x 297, the upper cell's bottom is drawn at 620.3 and the
        // lower one's top at 620, the right cell's left side at 296.8 and the left one's right
        // side at 297. Each pair has to be taken as one border.
        Lines.append({across(Cell.Y0 + 0.3, Cell.X0, Cell.X1), across(Cell.Y1, Cell.X0, Cell.X1),
                      down(Cell.X0 - 0.2, Cell.Y0, Cell.Y1), down(Cell.X1, Cell.Y0, Cell.Y1)});
    }
    return Lines;
}

// Each table's cells as text, each edge to a whole point (a border drawn twice a little apart
// is one), tables apart by "/".
QStringList boxes(const QList<QList<PdfRect>>& Tables) {
    QStringList Texts;
    for (const QList<PdfRect>& Cells : Tables) {
        if (!Texts.isEmpty()) {
            Texts.append(QStringLiteral("/"));
        }
        for (const PdfRect& Cell : Cells) {
            // Rounding hides the small offsets of doubled borders: 296.8 and 297 both print as
            // 297, so either stroke may supply the edge.
            Texts.append(QStringLiteral("%1 %2 %3 %4")
                             .arg(std::lround(Cell.X0))
                             .arg(std::lround(Cell.Y0))
                             .arg(std::lround(Cell.X1))
                             .arg(std::lround(Cell.Y1)));
        }
    }
    return Texts;
}

}  // namespace

TEST(RuledCells, BordersDrawnAsLinesCloseOneBoxPerCell) {
    struct Case {
        const char* What;
        QList<QLineF> Lines;
        QList<QList<PdfRect>> Tables;
    };
    // Boxes are x0, y0, x1, y1, and order counts. Within a table the lower row comes first, then
    // left to right; of two stacked tables the upper comes first, and of two side by side the left
    // one, though the right one reaches higher here. A border that stops short merges cells: the
    // line at x 297 ending at y 620 leaves one box from 70 to 524 above it. In the last case the
    // top edge rises 5 points over its length, so the box stays open.
    const QList<Case> Cases = {
        {"lines across the whole table",
         grid({70, 297, 524}, {600, 620, 640}),
         {{{70, 600, 297, 620}, {297, 600, 524, 620}, {70, 620, 297, 640}, {297, 620, 524, 640}}}},
        {"each cell outlined on its own",
         outlined({{70, 600, 297, 620}, {297, 600, 524, 620}, {70, 620, 297, 640}}),
         {{{70, 600, 297, 620}, {297, 600, 524, 620}, {70, 620, 297, 640}}}},
        {"a heading cell spans both columns",
         {across(600, 70, 524), across(620, 70, 524), across(640, 70, 524), down(70, 600, 640), down(524, 600, 640),
          down(297, 600, 620)},
         {{{70, 600, 297, 620}, {297, 600, 524, 620}, {70, 620, 524, 640}}}},
        {"a label cell spans two rows",
         {across(600, 70, 524), across(620, 297, 524), across(640, 70, 524), down(70, 600, 640), down(297, 600, 640),
          down(524, 600, 640)},
         {{{70, 600, 297, 640}, {297, 600, 524, 620}, {297, 620, 524, 640}}}},
        {"two tables side by side with rows apart",
         grid({50, 150, 250}, {600, 620, 640}) + grid({320, 420, 520}, {610, 630, 650}),
         {{{50, 600, 150, 620}, {150, 600, 250, 620}, {50, 620, 150, 640}, {150, 620, 250, 640}},
          {{320, 610, 420, 630}, {420, 610, 520, 630}, {320, 630, 420, 650}, {420, 630, 520, 650}}}},
        {"two tables with a heading between them",
         grid({70, 297, 524}, {700, 720, 740}) + grid({70, 297, 524}, {620, 640, 667}),
         {{{70, 700, 297, 720}, {297, 700, 524, 720}, {70, 720, 297, 740}, {297, 720, 524, 740}},
          {{70, 620, 297, 640}, {297, 620, 524, 640}, {70, 640, 297, 667}, {297, 640, 524, 667}}}},
        {"a framed note is no table", grid({70, 524}, {600, 660}), {}},
        {"rules and signature lines without sides",
         {across(700, 70, 524), across(300, 200, 400), across(280, 200, 400)},
         {}},
        {"a page frame is no cell", grid({20, 575}, {20, 822}), {}},
        {"a slanted or short stroke is no border",
         {across(600, 70, 297), QLineF(70, 620, 297, 625), down(70, 600, 620), down(297, 600, 620),
          down(180, 610, 614)},
         {}},
    };
    for (const Case& Each : Cases) {
        EXPECT_EQ(boxes(_cells_from_ruled_lines(Each.Lines, a4_page())), boxes(Each.Tables)) << Each.What;
    }

    // Hatching of thousands of strokes is a drawing, not a table of tiny cells.
    QList<double> Xs;
    QList<double> Ys;
    // This gives 1601 positions from 20 to 500 in each direction, 3202 strokes in all. The sound
    // two by two grid mixed in among them must yield nothing either.
    for (int Step = 0; Step <= 1600; ++Step) {
        Xs.append(20 + Step * 0.3);
        Ys.append(20 + Step * 0.3);
    }
    EXPECT_TRUE(_cells_from_ruled_lines(grid({20, 40, 60}, {20, 30, 40}) + grid(Xs, Ys), a4_page()).isEmpty());
}

TEST(RuledCells, AStrokedGridReadsAsATableInReadingOrder) {
    // A form's fields table and a budget table as a word processor writes them: the label
    // column shaded, every border one stroked line across the table, text in the cells, and
    // a heading in the narrow gap between the two tables.
    QByteArray Content = "0.85 0.85 0.85 rg\n";
    // The re operator takes the lower left corner, hence Top - 20. The shading ends at x 272, so
    // the second column can be found through the strokes alone.
    for (const int Top : {700, 680, 660}) {
        Content += "72 " + QByteArray::number(Top - 20) + " 200 20 re f\n";
    }
    Content += "0 0 0 RG 0.5 w\n";
    for (const int Y : {700, 680, 660, 640}) {
        Content += "72 " + QByteArray::number(Y) + " m 472 " + QByteArray::number(Y) + " l S\n";
    }
    for (const int X : {72, 272, 472}) {
        Content += QByteArray::number(X) + " 640 m " + QByteArray::number(X) + " 700 l S\n";
    }
    // Td moves relative to the start of the current text line, so 200 after 76 puts the second
    // text at x 276, just inside the column that begins at 272. The middle row has no second text,
    // to check that an empty cell is kept.
    Content +=
        "BT /F1 10 Tf 76 686 Td (Organisation name) Tj 200 0 Td (Green Valley Trust) Tj ET\n"
        "BT /F1 10 Tf 76 666 Td (Registration number) Tj ET\n"
        "BT /F1 10 Tf 76 646 Td (Contact person) Tj 200 0 Td (Amina Diallo) Tj ET\n";
    // The second table's top at 620 leaves 20 points below the first table's bottom at 640; the
    // heading's baseline at 626 falls between them.
    for (const int Y : {620, 600, 580}) {
        Content += "72 " + QByteArray::number(Y) + " m 472 " + QByteArray::number(Y) + " l S\n";
    }
    for (const int X : {72, 172, 272, 372, 472}) {
        Content += QByteArray::number(X) + " 580 m " + QByteArray::number(X) + " 620 l S\n";
    }
    // Three moves of 100 from x 76 reach 176, 276 and 376, each 4 points inside its column.
    Content +=
        "BT /F1 12 Tf 72 626 Td (Part 4. Budget) Tj ET\n"
        "BT /F1 10 Tf 76 606 Td (Budget line) Tj 100 0 Td (Year 1) Tj 100 0 Td (Year 2) Tj 100 0 Td (Total) "
        "Tj ET\n"
        "BT /F1 10 Tf 76 586 Td (Staff) Tj 100 0 Td (12,000) Tj 100 0 Td (12,500) Tj 100 0 Td (24,500) Tj ET\n";
    // Helvetica is one of PDF's standard fonts, so no font file has to be embedded. The resource
    // name F1 must match the one used by the Tf operators.
    const QByteArray Pdf =
        one_page_pdf("<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>", Content);

    const PdfLayoutResult Result = read_pdf_layout_from_bytes(Pdf);
    // Has to stop the test on failure, as the calls to at(0) below need a page.
    ASSERT_EQ(Result.Pages.size(), 1);
    const QList<PdfTable> Tables = detect_tables(Result.Pages.at(0));
    ASSERT_EQ(Tables.size(), 2);
    EXPECT_EQ(table_texts(Tables.at(0)), (QStringList{"Organisation name|Green Valley Trust", "Registration number|",
                                                      "Contact person|Amina Diallo"}));
    // The edges are those of the strokes, not the text starts at 76 and 276, and they are compared
    // exactly, without tolerance.
    EXPECT_EQ(Tables.at(0).ColumnEdges, (QList<double>{72, 272, 472}));
    EXPECT_EQ(table_texts(Tables.at(1)),
              (QStringList{"Budget line|Year 1|Year 2|Total", "Staff|12,000|12,500|24,500"}));
    const auto Heading = std::find_if(Result.Pages.at(0).Lines.cbegin(), Result.Pages.at(0).Lines.cend(),
                                      [](const PdfLinePtr& Line) { return Line->Text() == u"Part 4. Budget"; });
    // Must come before the dereferences below, which would be undefined on the end iterator.
    ASSERT_NE(Heading, Result.Pages.at(0).Lines.cend());
    // A heading counted as inside either table would be taken for cell text, though it stands
    // between the two; its 12 point letters come close to the upper table's bottom border.
    EXPECT_FALSE(_line_within(**Heading, Tables.at(0)));
    EXPECT_FALSE(_line_within(**Heading, Tables.at(1)));
}
