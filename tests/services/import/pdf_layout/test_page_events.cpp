#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include "services/import/pdf_layout/page_events.h"
#include "services/import/pdf_layout/picture_data.h"
#include "services/import/pdf_layout/ruled_cells.h"
#include "tests/services/import/pdf_layout/layout_samples.h"
#include "tests/support/picture_bytes.h"

using namespace pdf_layout_reader;

namespace {

// The one run a text piece gives, drawn under Cm and Tm at FontSize.
PdfRun run_of(const PdfMatrix& Cm, const PdfMatrix& Tm, double FontSize) {
    PdfPageLayout Layout = a4_page();
    PdfPageWalk Walk(Layout);
    text_visitor(Walk, QStringLiteral("Word"), Cm, Tm, QStringLiteral("/ABCDEF+Arial-BoldMT"), FontSize);
    EXPECT_EQ(Walk.Events.size(), 1);
    return *std::get<PdfTextEvent>(Walk.Events.at(0)).Run;
}

struct Page {
    PdfPageLayout Layout = a4_page();
    PdfPageWalk Walk{Layout};
    QList<QString> Warnings;

    void text(const QString& Text, double X, double Y, double Size = 10.0) {
        text_visitor(Walk, Text, IDENTITY_MATRIX, {1, 0, 0, 1, X, Y}, QString(), Size);
    }
    void op(const QString& Operator, const QVariantList& Operands = {}, const PdfMatrix& Cm = IDENTITY_MATRIX) {
        operand_visitor(Walk, Operator, Operands, Cm);
    }
    void place(const QString& Name, double X, double Y, double Width, double Height) {
        op(QStringLiteral("Do"), {QStringLiteral("/") + Name}, {Width, 0, 0, Height, X, Y});
    }
    qint64 collect(const PdfPageImageData& Images = {}, qint64 Used = 0,
                   qint64 Budget = MAX_EMBEDDED_IMAGE_BYTES * 10) {
        return _collect_events(Walk.Events, Layout, Layout.Index, Images, Warnings, Used, Budget);
    }
    QStringList lines() const {
        QStringList Texts;
        for (const PdfLinePtr& Line : Layout.Lines) {
            Texts.append(Line->Text());
        }
        return Texts;
    }
};

}  // namespace

TEST(PageEvents, TextSitsAtTheOriginOfTheFullMatrixAndTakesItsVerticalScale) {
    struct Case {
        const char* What;
        PdfMatrix Cm;
        PdfMatrix Tm;
        double FontSize;
        double X;
        double Y;
        double Size;
    };
    const QList<Case> Cases = {
        {"size in the text matrix", IDENTITY_MATRIX, {13, 0, 0, 13, 72, 700}, 1, 72, 700, 13},
        {"size in the font", IDENTITY_MATRIX, {1, 0, 0, 1, 72, 700}, 13, 72, 700, 13},
        {"quarter turn", IDENTITY_MATRIX, {0, 1, -1, 0, 72, 700}, 11, 72, 700, 11},
        {"mirrored", IDENTITY_MATRIX, {-1, 0, 0, -1, 72, 700}, 9, 72, 700, 9},
        {"zero font size counts as one", IDENTITY_MATRIX, {12, 0, 0, 12, 0, 0}, 0, 0, 0, 12},
        // Qt's writer draws in 1/1200 inch under a scaling and flipping matrix.
        {"writer's scaling", {0.06, 0, 0, -0.06, 0, 842}, {1, 0, 0, -1, 1200, 2000}, 300, 72, 722, 18},
        {"browser's flip", {1, 0, 0, -1, 0, 842}, {1, 0, 0, -1, 50, 100}, 11, 50, 742, 11},
    };
    for (const Case& Entry : Cases) {
        const PdfRun Run = run_of(Entry.Cm, Entry.Tm, Entry.FontSize);
        EXPECT_NEAR(Run.X, Entry.X, 1e-9) << Entry.What;
        EXPECT_NEAR(Run.Y, Entry.Y, 1e-9) << Entry.What;
        EXPECT_DOUBLE_EQ(Run.PointSize, Entry.Size) << Entry.What;
    }
    const PdfRun Run = run_of(IDENTITY_MATRIX, {1, 0, 0, 1, 0, 0}, 10.006);
    EXPECT_EQ(Run.PointSize, 10.01);
    EXPECT_EQ(Run.FontKey, "/ABCDEF+Arial-BoldMT");
    EXPECT_EQ(Run.FontFamily, "Arial");
    EXPECT_TRUE(Run.IsBold);
}

TEST(PageEvents, LineFeedsReportBreaksAndRunsJoinLinesByBaselineAndDirection) {
    Page OnePage;
    OnePage.text("Hello\n", 72, 700);
    OnePage.text("\n\n", 72, 700);
    EXPECT_EQ(OnePage.Walk.Events.size(), 3);
    EXPECT_TRUE(std::holds_alternative<PdfBreakEvent>(OnePage.Walk.Events.at(0)));
    EXPECT_EQ(std::get<PdfTextEvent>(OnePage.Walk.Events.at(1)).Run->Text, "Hello");

    Page Lines;
    Lines.text("Hello", 72, 700);
    Lines.text("\n", 72, 700);
    Lines.text(" ", 100, 700);
    Lines.text("world", 105, 700);
    Lines.text("up", 200, 701.0);
    Lines.text("higher", 230, 701.01);
    Lines.text("back", 100, 701.01);
    Lines.text("   ", 72, 600);
    Lines.collect();
    EXPECT_EQ(Lines.lines(), (QStringList{"Hello worldup", "higher", "back"}));
    EXPECT_EQ(Lines.Layout.Lines.at(0)->Runs.at(0)->Text, "Hello ");
}

TEST(PageEvents, APictureAfterABreakClosesTheLine) {
    Page Drawn;
    const PdfPageImageData Images = {{"Im1", {png_bytes(4, 4), "Im1.png"}}};
    Drawn.text("Before", 72, 700);
    Drawn.text("\n", 72, 700);
    Drawn.place("Im1", 72, 500, 100, -80);
    Drawn.text("after", 140, 700);
    Drawn.collect(Images);
    EXPECT_EQ(Drawn.lines(), (QStringList{"Before", "after"}));
    ASSERT_EQ(Drawn.Layout.Images.size(), 1);
    EXPECT_EQ(Drawn.Layout.Images.at(0).Y, 420.0);
    EXPECT_EQ(Drawn.Layout.Images.at(0).Height, 80.0);
    EXPECT_TRUE(Drawn.Layout.Images.at(0).DataUri.startsWith("data:image/png;base64,"));
}

// A picture drawn turned a quarter (a scan on a page the file turns) is kept at its own width
// and height, its pixels as stored, where the turn puts it.
TEST(PageEvents, APictureTurnedAQuarterIsKept) {
    Page Drawn;
    const PdfPageImageData Images = {{"Im1", {png_bytes(4, 4), "Im1.png"}}};
    // 300 wide and 200 high, turned so that its width runs down the page from (500, 700).
    Drawn.op(QStringLiteral("Do"), {QStringLiteral("/Im1")}, {0, -300, 200, 0, 300, 700});
    Drawn.collect(Images);
    ASSERT_EQ(Drawn.Layout.Images.size(), 1);
    const PdfImage& Placed = Drawn.Layout.Images.at(0);
    EXPECT_EQ(QList<double>({Placed.X, Placed.Y, Placed.Width, Placed.Height}), QList<double>({300, 400, 300, 200}));
}

TEST(PageEvents, PicturesAreChargedOncePerPageWithinTheBudget) {
    const QByteArray Bytes = png_bytes(4, 4);
    const PdfPageImageData Images = {{"Im1", {Bytes, "Im1.png"}}, {"Im2", {Bytes, "Im2.png"}}};

    Page Twice;
    Twice.place("Im1", 0, 0, 50, 50);
    Twice.place("Im1", 0, 400, 50, 50);
    Twice.place("Tiny", 0, 0, 17.9, 50);
    Twice.place("Missing", 0, 0, 50, 50);
    EXPECT_EQ(Twice.collect(Images), Bytes.size());
    EXPECT_EQ(Twice.Layout.Images.size(), 2);
    EXPECT_TRUE(Twice.Warnings.isEmpty());

    // One byte under the budget still takes a picture; the next, even one already converted,
    // is left out with one warning.
    Page Over;
    Over.place("Im1", 0, 0, 50, 50);
    Over.place("Im2", 0, 100, 50, 50);
    Over.place("Im1", 0, 200, 50, 50);
    const qint64 Budget = 1000;
    EXPECT_EQ(Over.collect(Images, Budget - 1, Budget), Budget - 1 + Bytes.size());
    EXPECT_EQ(Over.Layout.Images.size(), 1);
    EXPECT_EQ(Over.Warnings, QList<QString>{PICTURE_BUDGET_WARNING});

    Page NoBudget;
    NoBudget.place("Im1", 0, 0, 50, 50);
    NoBudget.place("Im2", 0, 100, 50, 50);
    NoBudget.collect(Images, 0, 0);
    EXPECT_TRUE(NoBudget.Layout.Images.isEmpty());
    EXPECT_EQ(NoBudget.Warnings, QList<QString>{PICTURE_BUDGET_WARNING});
}

TEST(PageEvents, OperatorsKeepColoursWidthsAndFileCellBoxes) {
    Page Drawn;
    Drawn.op("rg", {1, 0, 0});
    Drawn.op("q");
    Drawn.op("rg", {0, 0, 1});
    Drawn.op("Q");
    Drawn.op("Q");
    EXPECT_EQ(Drawn.Walk.State.Color, "#ff0000");
    Drawn.op("w", {2}, {1, 0, 0, 0.5, 0, 0});
    EXPECT_EQ(Drawn.Walk.State.LineWidth, 1.0);
    Drawn.op("w", {2}, {1, 0, 0, 0, 0, 0});
    EXPECT_EQ(Drawn.Walk.State.LineWidth, 2.0);
    Drawn.op("w", {QStringLiteral("/x")});
    EXPECT_EQ(Drawn.Walk.State.LineWidth, 2.0);

    Drawn.op("re", {100, 100, 100, 20});
    Drawn.op("f");
    Drawn.op("re", {100, 200, 100, 20});
    Drawn.op("W");
    Drawn.op("n");
    Drawn.op("re", {100, 300, 100, 20});
    Drawn.op("re", {100, 400, 300, 4});
    Drawn.op("f");
    Drawn.op("re", {100, 500, 100, 20});
    Drawn.op("S");
    Drawn.op("re", {20, 20, 555, 800});
    Drawn.op("S");
    Drawn.op("m", {0, 0});
    Drawn.op("l", {50, 0});
    Drawn.op("m", {100, 600});
    Drawn.op("l", {200, 600});
    Drawn.op("l", {200, 620});
    Drawn.op("l", {100, 620});
    Drawn.op("f");
    // An outlined box is a ruled table's cell as much as a filled one; a page frame is not.
    // A filled box keeps its fill.
    EXPECT_EQ(Drawn.Layout.Rects, (QList<PdfRect>{{100, 100, 200, 120, "#ff0000"},
                                                  {100, 300, 200, 320, "#ff0000"},
                                                  {100, 500, 200, 520},
                                                  {100, 600, 200, 620, "#ff0000"}}));
    EXPECT_EQ(Drawn.Layout.Rules, (QList<PdfRule>{{0, 100, 400, 402, 4, "#ff0000"}}));

    Drawn.op("g", {0});
    Drawn.op("re", {100, 700, 300, 0.2});
    Drawn.op("f");
    EXPECT_EQ(Drawn.Layout.Rules.last(), (PdfRule{0, 100, 400, 700.1, 0.6, "#000000"}));
}

// A table whose borders are filled as thin boxes (as Qt's PDF writer draws them) gives the
// same ruled lines, and so the same cells, as one whose borders are stroked; a thick bar and
// a lone underline close no cell.
TEST(PageEvents, BordersFilledAsThinBoxesAreRuledLines) {
    Page Drawn;
    // Two cells side by side, 100 × 20 each, borders 0.5 pt wide.
    for (const double Y : {100.0, 120.0}) {
        Drawn.op("re", {100, Y - 0.25, 200, 0.5});
        Drawn.op("f");
    }
    for (const double X : {100.0, 200.0, 300.0}) {
        Drawn.op("re", {X - 0.25, 100, 0.5, 20});
        Drawn.op("f");
    }
    Drawn.op("re", {100, 400, 300, 4});
    Drawn.op("f");
    Drawn.op("re", {100, 500, 300, 0.5});
    Drawn.op("f");
    const QList<QList<PdfRect>> Tables = _cells_from_ruled_lines(Drawn.Walk.RuledLines, Drawn.Layout);
    ASSERT_EQ(Tables.size(), 1);
    EXPECT_EQ(Tables.first(), (QList<PdfRect>{{100, 100, 200, 120}, {200, 100, 300, 120}}));
}

// Right-to-left text as a word processor draws it, glyph by glyph from the left: read in
// the order it is written. CharX runs left to right (or right to left) over the units.
TEST(PageEvents, RightToLeftTextDrawnFromTheLeftIsReadInItsOrder) {
    struct OrderCase {
        const char* Name;
        QString Drawn;
        QList<double> CharX;
        QString Read;
    };
    // "ملخص" (summary) drawn from the left is "صخلم".
    const OrderCase Cases[] = {
        {"Arabic drawn from the left",
         QStringLiteral("\u0635\u062e\u0644\u0645"),
         {10, 16, 22, 28},
         QStringLiteral("\u0645\u0644\u062e\u0635")},
        {"Arabic drawn from the right is in order already",
         QStringLiteral("\u0645\u0644\u062e\u0635"),
         {28, 22, 16, 10},
         QStringLiteral("\u0645\u0644\u062e\u0635")},
        {"digits keep their order and brackets turn",
         QStringLiteral("(2026) \u064a\u0641"),
         {10, 14, 18, 22, 26, 30, 34, 38, 44},
         QStringLiteral("\u0641\u064a (2026)")},
        {"the two letters of one glyph keep theirs",
         QStringLiteral("\u0644\u0627\u0628"),
         {10, 10, 18},
         QStringLiteral("\u0628\u0644\u0627")},
        {"left-to-right text stays", QStringLiteral("Budget"), {10, 16, 22, 28, 34, 40}, QStringLiteral("Budget")},
    };
    for (const OrderCase& Case : Cases) {
        PdfRun Run;
        Run.Text = Case.Drawn;
        Run.CharX = Case.CharX;
        _to_reading_order(Run);
        EXPECT_EQ(Run.Text, Case.Read) << Case.Name;
    }
}
