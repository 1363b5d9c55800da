#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>
#include <memory>
#include <optional>

#include "services/import/pdf_layout/table_detection.h"
#include "tests/services/import/pdf_layout/layout_samples.h"
#include "utils/interruption.h"

using namespace pdf_layout_reader;

namespace {

// A line of words at the given x positions on baseline Y.
PdfLinePtr line(double Y, const QList<QPair<QString, double>>& Words, double Size = 10.0, bool IsBold = false) {
    auto Made = std::make_shared<PdfLine>();
    Made->Y = Y;
    for (const auto& [Text, X] : Words) {
        Made->Runs.append(make_run(Text, X, Y, Size, IsBold));
    }
    return Made;
}

PdfRow row_of(const QList<bool>& BoldCells, int EmptyCells = 0) {
    PdfRow Row;
    for (const bool IsBold : BoldCells) {
        Row.append({line(0, {{"x", 0}}, 10, IsBold)});
    }
    for (int Index = 0; Index < EmptyCells; ++Index) {
        Row.append(PdfCell());
    }
    return Row;
}

// Three stripes of three cells 100 × 18 from x 72, tops at 700, 664 and 628.
QList<PdfRect> stripes() {
    QList<PdfRect> Boxes;
    for (const double Top : {700.0, 664.0, 628.0}) {
        for (int Column = 0; Column < 3; ++Column) {
            Boxes.append({72.0 + 100 * Column, Top - 18, 72.0 + 100 * (Column + 1), Top});
        }
    }
    return Boxes;
}

}  // namespace

TEST(TableDetection, BoxesClusterByNearnessInTheOrderTheyStart) {
    const PdfRect Top{72, 700, 172, 720};
    EXPECT_EQ(_cluster_rects({Top, {72, 632, 172, 666}}).size(), 0);
    EXPECT_EQ(_cluster_rects({Top, {72, 632, 172, 666.1}}).size(), 1);
    EXPECT_EQ(_cluster_rects({Top, {174, 700, 274, 720}}).size(), 0);
    EXPECT_EQ(_cluster_rects({Top, {173.9, 700, 274, 720}}).size(), 1);
    // A box near two clusters joins the older one; the clusters stay apart.
    const QList<QList<PdfRect>> Two =
        _cluster_rects({Top, {150, 670, 310, 690}, {300, 700, 400, 720}, {300, 680, 400, 695}, {72, 600, 172, 612}});
    ASSERT_EQ(Two.size(), 2);
    EXPECT_EQ(Two.at(0), (QList<PdfRect>{Top, {150, 670, 310, 690}}));
    EXPECT_EQ(Two.at(1), (QList<PdfRect>{{300, 700, 400, 720}, {300, 680, 400, 695}}));
}

TEST(TableDetection, StripesGiveTheirUnfilledRowsAndAHeaderAbove) {
    PdfPageLayout Page;
    Page.Index = 3;
    Page.Lines = {
        line(730, {{"Annual budget", 76}}, 14, true),                  // a heading, too large for the header
        line(706, {{"Region", 76}, {"Staff", 176}, {"Budget", 276}}),  // header above the first stripe
        line(688, {{"North", 76}, {"4", 176}, {"20,000", 276}}),       // stripe
        line(670, {{"South", 76}, {"6", 176}, {"31,000", 276}}),       // unfilled row
        line(652, {{"East", 76}, {"2", 176}, {"9,500", 276}}),         // stripe
        line(634, {{"West", 76}, {"1", 176}, {"2,000", 276}}),         // unfilled
        line(616, {{"Total", 76}, {"13", 176}, {"62,500", 276}}),      // stripe
        line(596, {{"Sum", 76}, {"13", 176}}),                         // totals row below
        line(400, {{"Prose far below", 76}}),
    };
    Page.Rects = stripes();
    const QList<PdfTable> Tables = detect_tables(Page);
    ASSERT_EQ(Tables.size(), 1);
    const PdfTable& Table = Tables.at(0);
    EXPECT_EQ(Table.PageIndex, 3);
    EXPECT_TRUE(Table.HasHeaderRow);
    EXPECT_EQ(Table.ColumnEdges, (QList<double>{72, 172, 272, 372}));
    EXPECT_EQ(table_texts(Table), (QStringList{"Region|Staff|Budget", "North|4|20,000", "South|6|31,000",
                                               "East|2|9,500", "West|1|2,000", "Total|13|62,500", "Sum|13|"}));
    EXPECT_DOUBLE_EQ(Table.Top, 706 + 10 + 2);
    EXPECT_DOUBLE_EQ(Table.Bottom, 596 - 2);
    EXPECT_TRUE(Table.ColumnAligns.isEmpty());
    // The cells hold the page's own runs.
    EXPECT_EQ(Table.Rows.at(1).at(0).at(0)->Runs.at(0), Page.Lines.at(2)->Runs.at(0));
    EXPECT_EQ(Page.Lines.size(), 9);
}

// A table whose columns are drawn as shaded bands, one box a column from the header down, has
// a row for each line its columns share; a tall cell's wrapped lines beside a figure stay one.
TEST(TableDetection, ColumnsDrawnAsBandsHaveARowForEachLineTheyShare) {
    PdfPageLayout Page;
    Page.Lines = {
        line(706, {{"Region", 76}, {"2014", 176}, {"2013", 276}}),
        line(688, {{"North", 76}, {"2.6", 176}, {"3.2", 276}}),
        line(674, {{"South", 76}, {"0.7", 176}, {"1.3", 276}}),
        line(660, {{"East", 76}, {"-1.7", 176}, {"3.4", 276}}),
        line(646, {{"West of the", 76}, {"2.2", 176}, {"2.4", 276}}),
        line(634, {{"river", 76}}),
    };
    for (int Column = 0; Column < 3; ++Column) {
        Page.Rects.append({72.0 + 100 * Column, 700, 72.0 + 100 * (Column + 1), 718});
        Page.Rects.append({72.0 + 100 * Column, 628, 72.0 + 100 * (Column + 1), 700});
    }
    const QList<PdfTable> Tables = detect_tables(Page);
    ASSERT_EQ(Tables.size(), 1);
    EXPECT_EQ(table_texts(Tables.at(0)), (QStringList{"Region|2014|2013", "North|2.6|3.2", "South|0.7|1.3",
                                                      "East|-1.7|3.4", "West of the/river|2.2|2.4"}));
}

// A cell's raised or lowered part of a word (the 2 of CO2, the half of 59½ built of a raised 1
// and a 2 near the baseline) stays in its word, though the page gives it a line of its own; a
// note's mark raised after a word stays apart.
TEST(TableDetection, ACellsRaisedAndLoweredPartsStayInTheirWords) {
    PdfPageLayout Page;
    const PdfLinePtr First = line(688, {{"North", 76}, {"age 59", 176}, {"CO", 276}});
    const double AgeEnd = First->Runs.at(1)->drawn_right();
    const double CoEnd = First->Runs.at(2)->drawn_right();
    const PdfLinePtr Raised = line(691.6, {{"1", AgeEnd + 0.8}}, 6);
    const PdfLinePtr Below = line(688.9, {{"2", AgeEnd + 4.9}, {"2", CoEnd + 0.5}}, 6);
    Below->Runs.last()->Y = 686.5;
    // A number raised after a word is a note's mark.
    const PdfLinePtr Second = line(670, {{"Arizona", 76}, {"60", 176}, {"CH4", 276}});
    const PdfLinePtr Mark = line(673.6, {{"2", Second->Runs.first()->drawn_right() + 0.5}}, 6);
    Page.Lines = {First, Raised, Below, Second, Mark, line(652, {{"East", 76}, {"61", 176}, {"N2O", 276}})};
    Page.Rects = stripes();
    const QList<PdfTable> Tables = detect_tables(Page);
    ASSERT_EQ(Tables.size(), 1);
    EXPECT_EQ(table_texts(Tables.at(0)), (QStringList{"North|age 5912|CO2", "Arizona/2|60|CH4", "East|61|N2O"}));
}

TEST(TableDetection, FullWidthStripesOrOneRowOfTextGiveNoBoxTable) {
    PdfPageLayout Page;
    Page.Rects = {{72, 682, 372, 700}, {72, 646, 372, 664}};
    Page.Lines = {line(688, {{"One", 76}, {"Two", 176}})};
    EXPECT_TRUE(detect_tables(Page).isEmpty());
    Page.Rects = stripes();
    EXPECT_TRUE(detect_tables(Page).isEmpty());
}

TEST(TableDetection, BandsAndColumnsHaveTheirSlack) {
    const QList<PdfBand> Bands = {{680, 700}, {660, 680}};
    EXPECT_EQ(_band_index(Bands, 678.5), 0);
    EXPECT_EQ(_band_index(Bands, 677.9), 1);
    EXPECT_EQ(_band_index(Bands, 702), std::nullopt);
    const QList<double> Edges = {72, 172, 272};
    EXPECT_EQ(_column_index(Edges, 100), 0);
    EXPECT_EQ(_column_index(Edges, 170.5), 1);
    EXPECT_EQ(_column_index(Edges, 900), 1);
}

TEST(TableDetection, HeaderRowsNeedAClearMajorityOfBoldCells) {
    const QList<QPair<PdfRow, bool>> Cases = {
        {row_of({true, true, false, false}), true},
        {row_of({true, true, false, false, false}), false},
        {row_of({true, true, true, false, false}), true},
        {row_of({true}), false},
        {row_of({true, true}, 3), true},
        {row_of({}, 2), false},
    };
    for (const auto& [Row, Expected] : Cases) {
        EXPECT_EQ(_row_is_header(Row), Expected) << Row.size();
    }
}

TEST(TableDetection, TextInThreeColumnsOverThreeLinesIsATable) {
    PdfPageLayout Page;
    Page.Lines = {
        line(700, {{"Name", 72}, {"Role", 200}, {"Days", 320}}, 10, true),
        line(688, {{"Ana", 77}, {"Lead", 200}, {"120", 330}}),
        line(676, {{"Ben", 72}, {"Field", 200}, {"40", 335}}),
        line(640, {{"Two", 72}, {"columns", 200}}),
    };
    const QList<PdfTable> Tables = detect_tables(Page);
    ASSERT_EQ(Tables.size(), 1);
    const PdfTable& Table = Tables.at(0);
    EXPECT_EQ(table_texts(Table), (QStringList{"Name|Role|Days", "Ana|Lead|120", "Ben|Field|40"}));
    EXPECT_TRUE(Table.HasHeaderRow);
    EXPECT_DOUBLE_EQ(Table.Top, 710);
    EXPECT_DOUBLE_EQ(Table.Bottom, 674);
    EXPECT_EQ(Table.ColumnEdges.first(), 72);
    EXPECT_EQ(Table.ColumnEdges.size(), 4);

    PdfPageLayout TwoLines;
    TwoLines.Lines = Page.Lines.mid(0, 2);
    EXPECT_TRUE(detect_tables(TwoLines).isEmpty());

    // In 10 pt a gap of exactly 30 points closes the group.
    PdfPageLayout Apart;
    Apart.Lines = {line(700, {{"a", 72}, {"b", 200}, {"c", 320}}), line(670, {{"a", 72}, {"b", 200}, {"c", 320}}),
                   line(640, {{"a", 72}, {"b", 200}, {"c", 320}})};
    EXPECT_TRUE(detect_tables(Apart).isEmpty());
}

// A cell whose words a writer drew apart, one of them as a line of its own on the row's
// baseline (a party's name, then its votes right-aligned further on), keeps them apart.
TEST(TableDetection, ACellsWordsDrawnApartStayApart) {
    // Runs whose glyphs' places are known, 6 points a character.
    const auto placed = [](const QString& Text, double X, double Y) {
        PdfRunPtr Run = make_run(Text, X, Y, 10.0, false);
        for (qsizetype Index = 0; Index < Text.size(); ++Index) {
            Run->CharX.append(X + 6.0 * Index);
        }
        return Run;
    };
    const auto line_of = [](double Y, const QList<PdfRunPtr>& Runs) {
        auto Made = std::make_shared<PdfLine>();
        Made->Y = Y;
        Made->Runs = Runs;
        return Made;
    };
    PdfPageLayout Page;
    Page.Lines = {
        line(700, {{"Name", 72}, {"Party", 200}, {"Days", 320}}, 10, true),
        line_of(688, {placed("Ana", 77, 688), placed("DEM", 200, 688), placed("120", 330, 688)}),
        line_of(688, {placed("69", 240, 688)}),
        line(676, {{"Ben", 72}, {"REP", 200}, {"40", 335}}),
    };
    const QList<PdfTable> Tables = detect_tables(Page);
    ASSERT_EQ(Tables.size(), 1);
    EXPECT_EQ(table_texts(Tables.at(0)), (QStringList{"Name|Party|Days", "Ana|DEM 69|120", "Ben|REP|40"}));
}

TEST(TableDetection, ColumnsAlignByTheEdgeTheirCellsAgreeOn) {
    EXPECT_EQ(_column_alignment({300, 330}, {350, 354}), "right");
    EXPECT_EQ(_column_alignment({300, 320}, {350, 372}), "center");
    EXPECT_EQ(_column_alignment({300, 300}, {350, 390}), "");
    EXPECT_EQ(_column_alignment({300}, {350}), "");
    EXPECT_TRUE(_same_columns(*line(700, {{"a", 72}, {"b", 200}, {"c", 320}}),
                              *line(688, {{"a", 86}, {"b", 200}, {"c", 320}})));
    EXPECT_FALSE(_same_columns(*line(700, {{"a", 72}, {"b", 200}, {"c", 320}}),
                               *line(688, {{"a", 86.5}, {"b", 200}, {"c", 320}})));
}

// A run drawn as one piece across a cell border ("…registers kept 2,400", the last word of
// a full cell and the next cell's first word) is cut at the border's word gap; a word that
// runs over a border, a run whose glyph positions are not known and a run outside every cell
// stay whole.
TEST(TableDetection, ARunIsCutWhereACellBorderRunsBetweenItsWords) {
    const auto drawn = [](const QString& Text, double X, double Y, double Advance) {
        PdfRunPtr Run = make_run(Text, X, Y, 10.0);
        for (qsizetype Index = 0; Index < Text.size(); ++Index) {
            Run->CharX.append(X + Advance * static_cast<double>(Index));
        }
        return Run;
    };
    struct Case {
        const char* Name;
        PdfRunPtr Run;
        QStringList Pieces;
        QList<double> Starts;
    };
    // The stripes' borders stand at x 172 and 272; their rows at 682-700, 646-664, 610-628.
    PdfRunPtr Unknown = make_run(QStringLiteral("registers kept 2,400"), 120, 690, 10.0);
    const QList<Case> Cases = {
        {"one border",
         drawn(QStringLiteral("registers kept 2,400"), 112, 690, 4.0),
         {QStringLiteral("registers kept "), QStringLiteral("2,400")},
         {112, 172}},
        {"two borders",
         drawn(QStringLiteral("kept 2,400 ok, and sures 120"), 150, 654, 5.0),
         {QStringLiteral("kept "), QStringLiteral("2,400 ok, and sures "), QStringLiteral("120")},
         {150, 175, 275}},
        {"a word over the border",
         drawn(QStringLiteral("registerskept"), 140, 690, 4.0),
         {QStringLiteral("registerskept")},
         {140}},
        {"no glyph positions", Unknown, {QStringLiteral("registers kept 2,400")}, {120}},
        {"outside every cell",
         drawn(QStringLiteral("registers kept 2,400"), 120, 740, 4.0),
         {QStringLiteral("registers kept 2,400")},
         {120}},
    };
    // The same cells drawn as ruled lines and as shaded boxes.
    for (const bool Shaded : {false, true}) {
        for (const Case& Each : Cases) {
            PdfPageLayout Page;
            Page.Width = 595;
            Page.Height = 842;
            if (Shaded) {
                Page.Rects = stripes();
            } else {
                Page.RuledTables = {stripes()};
            }
            auto Line = std::make_shared<PdfLine>();
            Line->Y = Each.Run->Y;
            Line->Runs = {Each.Run};
            Page.Lines = {Line};
            _split_runs_at_cell_edges(Page);
            QStringList Pieces;
            QList<double> Starts;
            for (const PdfRunPtr& Run : Line->Runs) {
                Pieces << Run->Text;
                Starts << Run->X;
            }
            EXPECT_EQ(Pieces, Each.Pieces) << Each.Name << (Shaded ? " (shaded)" : "");
            EXPECT_EQ(Starts, Each.Starts) << Each.Name << (Shaded ? " (shaded)" : "");
        }
    }
}

namespace {

// One cell's line of a table without borders, drawn as a line of its own.
PdfLinePtr cell(double Y, const QString& Text, double X) {
    return line(Y, {{Text, X}});
}

// A run whose glyphs are drawn Advance apart from X, with the text from Gap on moved to GapX.
PdfRunPtr drawn_across(const QString& Text, qsizetype Gap, double X, double GapX, double Y) {
    PdfRunPtr Run = make_run(Text, X, Y, 10.0);
    for (qsizetype Index = 0; Index < Text.size(); ++Index) {
        Run->CharX.append(Index < Gap ? X + 5.0 * static_cast<double>(Index)
                                      : GapX + 5.0 * static_cast<double>(Index - Gap));
    }
    return Run;
}

const PdfLinePtr LOGFRAME_HEADER =
    line(724, {{"Objective", 74}, {"Activity", 200}, {"Indicator", 320}, {"Means of verification", 420}}, 10, true);

// A logframe laid out without borders between two paragraphs, as a writer draws it: every
// cell a line of its own, wrapped cells, each objective merged down over two activities.
QList<PdfLinePtr> logframe_without_borders() {
    return {
        line(760, {{"Each objective is reached through the activities beside it and measured by", 72}}),
        line(748, {{"indicators the district office keeps.", 72}}),
        LOGFRAME_HEADER,
        cell(706, "1. Safe water within", 74),
        cell(694, "500 metres", 74),
        cell(706, "Repair 14 pumps", 200),
        cell(706, "Pumps working", 320),
        cell(706, "Pump log", 420),
        cell(682, "Drill two boreholes", 200),
        cell(682, "Households served", 320),
        cell(682, "Survey", 420),
        cell(664, "2. Committees keep", 74),
        cell(652, "the pumps running", 74),
        cell(664, "Train committees", 200),
        cell(664, "Members trained", 320),
        cell(664, "Registers", 420),
        cell(640, "A repair fund", 200),
        cell(640, "Repairs paid", 320),
        cell(640, "Account books", 420),
        line(616, {{"The district office checks the pump log every quarter and tells", 72}}),
    };
}

}  // namespace

// The header line's labels give the columns; the lines below whose words fall into them are
// the rows, in order, a wrapped cell's lines in its row, and a cell merged down shows once
// with an empty cell below it. The paragraphs above and below stay out of the table.
TEST(TableDetection, ATableWithoutBordersIsReadUnderItsHeaderLine) {
    PdfPageLayout Page = a4_page();
    Page.Lines = logframe_without_borders();
    const QList<PdfTable> Tables = detect_tables(Page);
    ASSERT_EQ(Tables.size(), 1);
    const PdfTable& Table = Tables.at(0);
    EXPECT_EQ(table_texts(Table), (QStringList{
                                      "Objective|Activity|Indicator|Means of verification",
                                      "1. Safe water within/500 metres|Repair 14 pumps|Pumps working|Pump log",
                                      "|Drill two boreholes|Households served|Survey",
                                      "2. Committees keep/the pumps running|Train committees|Members trained|Registers",
                                      "|A repair fund|Repairs paid|Account books",
                                  }));
    EXPECT_TRUE(Table.HasHeaderRow);
    EXPECT_DOUBLE_EQ(Table.Top, 734);
    EXPECT_DOUBLE_EQ(Table.Bottom, 638);
    EXPECT_EQ(Table.ColumnEdges.mid(0, 4), (QList<double>{74, 200, 320, 420}));
    for (const PdfLinePtr& Line : Page.Lines) {
        EXPECT_EQ(_line_within(*Line, Table), Line->X() > 72) << Line->Text().toStdString();
    }
}

// A budget without borders: the figures, right-aligned under right-aligned labels and wider
// than them, stand in their labels' columns and are right-aligned, also where all of a
// column's figures have one width; a budget line wraps; a row drawn as one piece is parted
// at the wide gap before its first figure.
TEST(TableDetection, ABudgetsFiguresStandUnderTheirLabels) {
    PdfPageLayout Page = a4_page();
    auto Drawn = std::make_shared<PdfLine>();
    Drawn->Y = 658;
    Drawn->Runs = {drawn_across(QStringLiteral("Committee training 2,40,000"), 19, 74, 360, 658),
                   make_run(QStringLiteral("1,90,000"), 440, 658), make_run(QStringLiteral("5,50,000"), 520, 658)};
    Page.Lines = {
        line(724, {{"Budget line", 74}, {"Year 1", 370}, {"Year 2", 450}, {"Total", 535}}, 10, true),
        line(706, {{"Pump repairs and spare parts", 74}, {"3,20,000", 360}, {"2,10,000", 440}, {"5,30,000", 520}}),
        cell(688, "Boreholes, drilling and lining in the", 74),
        cell(676, "two dry hamlets", 74),
        line(688, {{"6,40,000", 360}, {"1,20,000", 440}, {"7,60,000", 520}}),
        Drawn,
        line(640, {{"Total", 74}, {"12,00,000", 355}, {"6,40,000", 440}, {"18,40,000", 515}}, 10, true),
        line(616, {{"The society reports its spending to the donor every six months.", 72}}),
    };
    const QList<PdfTable> Tables = detect_tables(Page);
    ASSERT_EQ(Tables.size(), 1);
    EXPECT_EQ(table_texts(Tables.at(0)),
              (QStringList{
                  "Budget line|Year 1|Year 2|Total",
                  "Pump repairs and spare parts|3,20,000|2,10,000|5,30,000",
                  "Boreholes, drilling and lining in the/two dry hamlets|6,40,000|1,20,000|7,60,000",
                  "Committee training|2,40,000|1,90,000|5,50,000",
                  "Total|12,00,000|6,40,000|18,40,000",
              }));
    EXPECT_EQ(Tables.at(0).ColumnAligns, (QStringList{"", "right", "right", "right"}));
}

// A line whose words stand apart is no table by itself: it needs short labels and at least
// two rows of two cells or more under it. Prose that only looks like columns stays prose.
TEST(TableDetection, AHeaderLineNeedsTwoRowsUnderIt) {
    const QList<PdfLinePtr> Logframe = logframe_without_borders();
    struct Case {
        const char* Name;
        QList<PdfLinePtr> Lines;
    };
    const QList<Case> Cases = {
        {"one row under the header", Logframe.mid(0, 8) + Logframe.mid(Logframe.size() - 1)},
        {"one row and a row of one cell", Logframe.mid(0, 8) + Logframe.mid(11, 2)},
        {"the header alone", {LOGFRAME_HEADER, Logframe.last()}},
        {"words apart in a sentence",
         {line(724, {{"We met the committee", 74}, {"of Harlow Cross", 200}, {"in March", 320}}),
          line(712, {{"and agreed on the repairs that the", 74}}), cell(712, "village pays for", 250),
          line(700, {{"Its members", 74}, {"keep the log", 200}, {"with the district.", 320}})}},
        {"labels of many words",
         {line(724, {{"What the committee of the village agreed", 74}, {"Who", 300}, {"When", 420}}),
          line(706, {{"Repairs", 74}, {"Committee", 300}, {"March", 420}}), line(682, {{"Fund", 74}, {"April", 420}})}},
    };
    for (const Case& Each : Cases) {
        PdfPageLayout Page = a4_page();
        Page.Lines = Each.Lines;
        EXPECT_TRUE(_tables_under_headers(Page, {}).isEmpty()) << Each.Name;
    }
}

// A reading whose thread is asked to stop ends inside the clustering of the page's cell
// boxes, not after it: boxes that stand apart cost the clustering the square of their
// number, and the stop is heard as it goes.
TEST(TableDetection, AStopRequestEndsTheClusteringOfCellBoxes) {
    PdfPageLayout Page;
    Page.Width = 595.0;
    Page.Height = 842.0;
    Page.Lines.append(line(700, {{"Budget", 72}}));
    for (int Index = 0; Index < 4000; ++Index) {
        // Each box on a row of its own, far below the last: no box joins another.
        const double Y = -100.0 * Index;
        Page.Rects.append({72.0, Y, 92.0, Y + 10.0});
    }
    std::optional<QString> Ending;
    qint64 Elapsed = 0;
    std::unique_ptr<QThread> Reading(QThread::create([&] {
        QThread::currentThread()->requestInterruption();
        QElapsedTimer Timer;
        Timer.start();
        try {
            detect_tables(Page);
            _split_runs_at_cell_edges(Page);
            Ending = QStringLiteral("finished");
        } catch (const ReadInterrupted&) {
            Ending = QStringLiteral("stopped");
        }
        Elapsed = Timer.elapsed();
    }));
    Reading->start();
    ASSERT_TRUE(Reading->wait(QDeadlineTimer(120000)));
    EXPECT_EQ(Ending, QStringLiteral("stopped"));
    EXPECT_LT(Elapsed, 15000);
}
