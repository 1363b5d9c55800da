// The budget written into the Budget section: the tables' HTML character for character,
// the pie read back from its pixels, and the shape by which an earlier budget table is
// known again once the document has been stored and opened.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <cmath>

#include "models/proposal.h"
#include "platform/config.h"
#include "platform/locale/locale_service.h"
#include "services/budget/budget_document.h"
#include "services/visuals/section_visuals.h"
#include "tests/support/budget_records.h"

namespace {

// Percent is stored beside Amount and not worked out from it, so a test can make the two disagree,
// or pass 0 where only the amount matters, as the pie tests do.
ProposalBudgetLine line(qint64 LocalId, const QString& Name, double Amount, double Percent,
                        const QString& Tab = DEFAULT_SECTION_TAB, qint64 ParentLocalId = 0) {
    return budget_line(LocalId, Name, Amount, Percent, Tab, ParentLocalId);
}

// Total is not derived from the rows, which lets a test leave part of it unallocated, exceed it or
// set it to 0.
ProposalBudget budget_of(double Total, const QList<ProposalBudgetLine>& Lines) {
    ProposalBudget Budget;
    Budget.TotalAmount = Total;
    Budget.Lines = Lines;
    return Budget;
}

// Amounts as "$" and whole units with a thousands comma: enough to tell them from percents.
QString dollars(double Amount) {
    QString Digits = QString::number(static_cast<qlonglong>(std::llround(Amount)));
    // Works from the right so that a comma already inserted does not shift the places still to
    // come: 1234567 becomes 1234,567 and then 1,234,567. The test At > 0 keeps three digits, such
    // as 600, from getting a leading comma.
    for (qsizetype At = Digits.size() - 3; At > 0; At -= 3) {
        Digits.insert(At, QLatin1Char(','));
    }
    return QStringLiteral("$") + Digits;
}

// Leaves the table open; total_row writes the closing tag, so an expected table is this start, any
// number of rows and then one total_row. Spacing and attribute order matter, because the result is
// compared as text.
const QString TABLE_START = QStringLiteral(
    "<table border=\"1\" cellspacing=\"0\" cellpadding=\"6\" width=\"100%\"><tr><th align=\"left\">Category</th><th "
    "align=\"right\">Amount</th><th align=\"right\">%</th></tr>");

// Inserts the name and amount as they stand, so callers pass them already escaped. That also lets
// a sub-category's name begin with &nbsp; entities. The percent comes without its sign, which is
// added here.
QString row(const QString& Name, const QString& Amount, const QString& Percent) {
    return QStringLiteral("<tr><td align=\"left\">") + Name + QStringLiteral("</td><td align=\"right\">") + Amount +
           QStringLiteral("</td><td align=\"right\">") + Percent + QStringLiteral("%</td></tr>");
}

// Also closes the table opened by TABLE_START, so it has to come last.
QString total_row(const QString& Amount, const QString& Percent) {
    return QStringLiteral("<tr><td align=\"left\"><b>Total</b></td><td align=\"right\"><b>") + Amount +
           QStringLiteral("</b></td><td align=\"right\"><b>") + Percent + QStringLiteral("%</b></td></tr></table>");
}

// The picture comes from the same chart_data_uri the builder is expected to use, so the HTML tests
// check which rows and total the chart was given and where it stands, not how it looks. The pixels
// are checked by the pie tests below.
QString chart(const QList<ProposalBudgetLine>& Lines, double Total) {
    return QStringLiteral("<p align=\"center\"><img src=\"") + chart_data_uri(Lines, CHART_SIZE_PX, Total) +
           QStringLiteral("\" width=\"320\"></p>");
}

// Takes the percent first and the amount second, the reverse of row and total_row.
QString caption(const QString& Percent, const QString& Amount) {
    return QStringLiteral("<p align=\"center\"><i>Grey slice: Unallocated ") + Percent +
           QStringLiteral("% of total grant (") + Amount + QStringLiteral(")</i></p>");
}

// A null image stands for "nothing drawn"; its size is empty, so comparing the size tells it from
// a real pie.
QImage pie(const QList<ProposalBudgetLine>& Lines, double Total) {
    const std::optional<QByteArray> Png = render_pie_chart_png(Lines, CHART_SIZE_PX, Total);
    return Png ? QImage::fromData(*Png, "PNG") : QImage();
}

// The colour of the pie 100 px from its centre at Degrees (0 at three o'clock,
// counter-clockwise), as "#rrggbb", or "transparent".
QString colour_at(const QImage& Image, double Degrees) {
    const double Radians = Degrees * M_PI / 180.0;
    // The sine is subtracted because image rows count downwards: 0 degrees is the pixel (260, 160)
    // and 90 degrees is (160, 60). The centre of 160 holds only for a picture of 320 by 320.
    const QColor Pixel = Image.pixelColor(static_cast<int>(std::lround(160 + 100 * std::cos(Radians))),
                                          static_cast<int>(std::lround(160 - 100 * std::sin(Radians))));
    // name() leaves out the alpha channel, so a fully transparent pixel has to be told apart first
    // or it would read as an ordinary colour.
    return Pixel.alpha() == 0 ? QStringLiteral("transparent") : Pixel.name();
}

QTextTable* first_table(QTextDocument& Document) {
    // Looks at the root frame's direct children only. Between tables the iterator stands on text
    // blocks, where currentFrame() is null and the cast gives null too, so a title paragraph
    // before the table is skipped.
    for (auto It = Document.rootFrame()->begin(); !It.atEnd(); ++It) {
        if (auto* Table = qobject_cast<QTextTable*>(It.currentFrame())) {
            return Table;
        }
    }
    return nullptr;
}

}  // namespace

// ---- The HTML ------------------------------------------------------------------------------

TEST(BudgetTableHtml, OneTabWithARemainderIsWrittenCharacterForCharacter) {
    // 600 and 300 of 1000 leave 100, hence 90.0 in the Total row and 10.0 in the caption.
    const QList<ProposalBudgetLine> Lines = {line(1, "Personnel", 600.0, 60.0), line(2, "Travel", 300.0, 30.0)};
    const QString Html = build_budget_table_html(budget_of(1000.0, Lines), dollars);
    EXPECT_EQ(Html, TABLE_START + row("Personnel", "$600", "60.0") + row("Travel", "$300", "30.0") +
                        total_row("$900", "90.0") + chart(Lines, 1000.0) + caption("10.0", "$100"));
}

// A Brazilian organisation's table and caption write percentages with its decimal comma.
TEST(BudgetTableHtml, PercentagesTakeTheRegionsDecimalMark) {
    // The loaded settings with one field changed; the shared LocaleService uses them until the
    // second reload.
    auto Config = std::make_shared<AppConfig>(AppConfig::load());
    Config->number_format = QStringLiteral("EU");
    LocaleService::instance().reload(Config);
    // 60.7 and its remainder of 39.3 both have a decimal other than 0, so the mark is tested on
    // real fractions in the rows, the Total and the caption.
    const QList<ProposalBudgetLine> Lines = {line(1, "Equipe", 607.0, 60.7)};
    const QString Html = build_budget_table_html(budget_of(1000.0, Lines), dollars);
    // Restored before the comparison so that later tests get the usual number format, whatever the
    // outcome here. Html is already built by then.
    LocaleService::instance().reload();
    EXPECT_EQ(Html, TABLE_START + row("Equipe", "$607", "60,7") + total_row("$607", "60,7") + chart(Lines, 1000.0) +
                        caption("39,3", "$393"));
}

TEST(BudgetTableHtml, TabsSubCategoriesAndWhatIsLeftOut) {
    // Year 1 with a sub-category under Staff, Year 2 with one row, and a tab holding only a
    // sub-category of a Year 1 row (so without top-level rows).
    const ProposalBudget Budget =
        budget_of(10000.0, {line(1, "Staff", 4000.0, 40.0, "Year 1"), line(2, "Drivers", 1500.0, 15.0, "Year 1", 1),
                            line(3, "Kits", 1000.0, 10.0, "Year 1"), line(4, "Audit", 500.0, 5.0, "Empty", 3),
                            line(5, "Audit", 2000.0, 20.0, "Year 2")});
    // The chart takes the tab's top-level rows only. Drivers is part of Staff's 4000, and a slice
    // of its own would count that money twice.
    const QList<ProposalBudgetLine> YearOne = {Budget.Lines[0], Budget.Lines[2]};
    const QString Nbsp = QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;");
    // The Total is 4000 + 1000 = 5000, without the sub-categories' 1500 and 500. Audit is listed
    // under its parent Kits although its own tab is "Empty": a sub-category follows its parent,
    // not its tab.
    const QString YearOneTable = TABLE_START + row("Staff", "$4,000", "40.0") +
                                 row(Nbsp + "Drivers", "$1,500", "15.0") + row("Kits", "$1,000", "10.0") +
                                 row(Nbsp + "Audit", "$500", "5.0") + total_row("$5,000", "50.0");
    const QString YearTwoTable = TABLE_START + row("Audit", "$2,000", "20.0") + total_row("$2,000", "20.0");
    const struct {
        const char* Name;
        // No value asks for every tab; a name asks for that one alone and drops the title. An
        // empty tab is skipped in the first case but still gets its header and Total rows when
        // asked for by name.
        std::optional<QString> Tab;
        bool IsChartIncluded;
        // The caption goes with the charted tab: Year 1 leaves 10000 - 5000 = 5000, or 50.0%, and
        // Year 2 leaves 10000 - 2000 = 8000, or 80.0%.
        QString Expected;
    } Cases[] = {
        {"every tab: titled tables, the empty tab left out, the first tab's chart", std::nullopt, true,
         "<p><b>Year 1</b></p>" + YearOneTable + "<p><b>Year 2</b></p>" + YearTwoTable + chart(YearOne, 10000.0) +
             caption("50.0", "$5,000")},
        {"without the chart", std::nullopt, false,
         "<p><b>Year 1</b></p>" + YearOneTable + "<p><b>Year 2</b></p>" + YearTwoTable},
        {"one tab asked for: untitled, its own chart", QStringLiteral("Year 2"), true,
         YearTwoTable + chart({Budget.Lines[4]}, 10000.0) + caption("80.0", "$8,000")},
        {"an empty tab asked for: header and Total rows", QStringLiteral("Empty"), false,
         TABLE_START + total_row("$0", "0.0")},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(build_budget_table_html(Budget, dollars, Case.Tab, Case.IsChartIncluded), Case.Expected) << Case.Name;
    }

    // With every other tab empty, the one table written keeps its title.
    const ProposalBudget Lone =
        budget_of(0.0, {line(1, "Staff", 400.0, 40.0, "Year 1"), line(2, "Fuel", 100.0, 10.0, "Year 2", 1)});
    // Fuel is a sub-category of Staff, so Year 2 has no top-level row and gets no table. The title
    // depends on how many tabs the budget has, not on how many tables are written.
    EXPECT_TRUE(build_budget_table_html(Lone, dollars, std::nullopt, false).startsWith("<p><b>Year 1</b></p><table"));
}

TEST(BudgetTableHtml, EdgesOfTheTotal) {
    // The stored 75 and 25 differ on purpose from the shares of the amounts, about 66.7 and 33.3.
    // Finding 75.0 and 25.0 in the table shows that stored percents are written when there is no
    // total to divide by.
    const QList<ProposalBudgetLine> Rows = {line(1, "Staff", 600.0, 75.0), line(2, "Kits", 300.0, 25.0)};
    const struct {
        const char* Name;
        ProposalBudget Budget;
        // The caption appears only with a grey remainder: neither a total of 0 nor 550 against 500
        // has one. A total without rows is all remainder, so it gets a chart and a caption of
        // 100.0%.
        QString Expected;
    } Cases[] = {
        // No total: the stored percents, a chart of the rows' own shares, no caption.
        {"total 0", budget_of(0.0, Rows),
         TABLE_START + row("Staff", "$600", "75.0") + row("Kits", "$300", "25.0") + total_row("$900", "0.0") +
             chart(Rows, 0.0)},
        {"over-allocated", budget_of(500.0, {line(1, "Staff", 550.0, 110.0)}),
         TABLE_START + row("Staff", "$550", "110.0") + total_row("$550", "110.0") +
             chart({line(1, "Staff", 550.0, 110.0)}, 500.0)},
        {"no rows, no total", budget_of(0.0, {}), TABLE_START + total_row("$0", "0.0")},
        {"no rows, a total", budget_of(2500.0, {}),
         TABLE_START + total_row("$0", "0.0") + chart({}, 2500.0) + caption("100.0", "$2,500")},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(build_budget_table_html(Case.Budget, dollars), Case.Expected) << Case.Name;
    }
}

TEST(BudgetTableHtml, MarkupInNamesTabsAndAmountsIsEscaped) {
    const ProposalBudget Budget =
        budget_of(0.0, {line(1, "R&D <lab> \"A\" &amp;", 10.0, 50.0, "Q1 & Q2"), line(2, "Rent", 10.0, 50.0, "<Q3>")});
    // The formatter returns markup to show that its result is escaped like any other text and
    // cannot add tags to the table.
    const QString Html = build_budget_table_html(
        Budget, [](double) { return QStringLiteral("<b>1 & 2</b>"); }, std::nullopt, false);
    EXPECT_TRUE(Html.contains("<p><b>Q1 &amp; Q2</b></p>"));
    EXPECT_TRUE(Html.contains("<p><b>&lt;Q3&gt;</b></p>"));
    // A name that already reads "&amp;" comes out as "&amp;amp;", so the document shows exactly
    // what was typed. Double quotes stay, since the text stands between tags and not inside an
    // attribute.
    EXPECT_TRUE(Html.contains(row("R&amp;D &lt;lab&gt; \"A\" &amp;amp;", "&lt;b&gt;1 &amp; 2&lt;/b&gt;", "50.0")));
    // The ampersand has to be replaced before the angle brackets; in the other order "<" would
    // become "&lt;" and then "&amp;lt;".
    EXPECT_EQ(budget_document::_escape("a&b<c>\"d'"), QStringLiteral("a&amp;b&lt;c&gt;\"d'"));
}

// ---- The pie ----------------------------------------------------------------------------------

TEST(BudgetPie, SlicesRunClockwiseFromTwelveInTheirColoursWithTheGreyRemainderLast) {
    // Spans -3456, -1728 and -576 sixteenths: boundaries at -126 and -234 degrees.
    const QImage Image = pie({line(1, "Staff", 600.0, 60.0), line(2, "Kits", 300.0, 30.0)}, 1000.0);
    // Stops here on a wrong size, because colour_at assumes a centre at 160 and would sample the
    // wrong places.
    ASSERT_EQ(Image.size(), QSize(320, 320));
    // Samples stand two degrees either side of each boundary, about 3.5 px at this radius, which
    // keeps them clear of blended edge pixels. 88 and 92 straddle twelve o'clock, where the first
    // slice begins and the grey one ends.
    const struct {
        double Degrees;
        const char* Colour;
    } Samples[] = {{88.0, "#2b67db"},   {-18.0, "#2b67db"},  {-124.0, "#2b67db"}, {-128.0, "#6a4fd8"},
                   {-180.0, "#6a4fd8"}, {-232.0, "#6a4fd8"}, {-236.0, "#dcdcdc"}, {92.0, "#dcdcdc"}};
    for (const auto& Sample : Samples) {
        EXPECT_EQ(colour_at(Image, Sample.Degrees), QString::fromLatin1(Sample.Colour)) << Sample.Degrees;
    }
    // The corners lie outside the disc and stay transparent, so the pie has no background box on a
    // coloured page.
    for (const QPoint Corner : {QPoint(0, 0), QPoint(319, 0), QPoint(0, 319), QPoint(319, 319)}) {
        EXPECT_EQ(Image.pixelColor(Corner).alpha(), 0);
    }
}

TEST(BudgetPie, WhichRowsTakeWhichColour) {
    QList<ProposalBudgetLine> Twelve;
    // Twelve is two more than the ten slice colours, enough to see them wrap. Row 11 spans -210 to
    // -240 degrees and is sampled in its middle at -225; row 10, the last before the wrap, at
    // -195.
    for (int Index = 0; Index < 12; ++Index) {
        Twelve.append(line(Index + 1, QStringLiteral("Row"), 100.0, 0.0));
    }
    const struct {
        const char* Name;
        QList<ProposalBudgetLine> Lines;
        // With 0 the rows share the whole circle: 600 of 900 takes 240 degrees and ends at -150.
        // When rows exceed the total, their sum is the whole: 900 of 1200 takes 270 degrees, so 80
        // is still in the first slice and 100 in the second.
        double Total;
        QList<std::pair<double, const char*>> Samples;
    } Cases[] = {
        // A row of 0 takes no slice and no colour.
        {"600, 0, 300",
         {line(1, "A", 600.0, 0), line(2, "B", 0.0, 0), line(3, "C", 300.0, 0)},
         0.0,
         {{0.0, "#2b67db"}, {-200.0, "#6a4fd8"}}},
        // Twelve equal rows, 30 degrees each: the eleventh and twelfth start the colours again.
        {"twelve rows", Twelve, 0.0, {{-225.0, "#2b67db"}, {-255.0, "#6a4fd8"}, {-195.0, "#3f7d7d"}}},
        {"a total and no rows: a grey disc", {}, 700.0, {{0.0, "#dcdcdc"}, {180.0, "#dcdcdc"}}},
        {"over the total: no grey",
         {line(1, "A", 900.0, 0), line(2, "B", 300.0, 0)},
         1000.0,
         {{80.0, "#2b67db"}, {100.0, "#6a4fd8"}}},
        {"a remainder of 0.005: no grey", {line(1, "A", 999.995, 0)}, 1000.0, {{91.0, "#2b67db"}}},
    };
    for (const auto& Case : Cases) {
        const QImage Image = pie(Case.Lines, Case.Total);
        for (const auto& [Degrees, Colour] : Case.Samples) {
            EXPECT_EQ(colour_at(Image, Degrees), QString::fromLatin1(Colour)) << Case.Name << " at " << Degrees;
        }
    }
}

TEST(BudgetPie, NothingToDrawGivesNothing) {
    EXPECT_FALSE(render_pie_chart_png({}, CHART_SIZE_PX, 0.0));
    // Rows at or below 0 take no slice, so without a total there is nothing left to draw, the same
    // as having no rows.
    EXPECT_FALSE(render_pie_chart_png({line(1, "A", 0.0, 0), line(2, "B", -5.0, 0)}, CHART_SIZE_PX, 0.0));
    EXPECT_EQ(chart_data_uri({line(1, "A", 0.0, 0)}, CHART_SIZE_PX, -10.0), QString());

    // Leaves out size and total, so this also covers their default values.
    const QString Uri = chart_data_uri({line(1, "A", 10.0, 0)});
    ASSERT_TRUE(Uri.startsWith(QStringLiteral("data:image/png;base64,")));
    // The prefix checked above is 22 characters long; what follows is decoded and has to begin
    // with the PNG signature.
    EXPECT_TRUE(QByteArray::fromBase64(Uri.mid(22).toLatin1()).startsWith("\x89PNG\r\n\x1a\n"));
}

TEST(BudgetPie, TheRemainderLeavesOutRowsAtOrBelowZeroAndCrumbs) {
    using budget_document::_unallocated_remainder;
    // The row at -300 is ignored, giving 1000 - 600 = 400; adding it in would give 700. The next
    // checks show that a rest of 0.005 counts as 0 and that an overrun of 200 gives 0, not a
    // negative slice.
    EXPECT_DOUBLE_EQ(_unallocated_remainder({line(1, "A", 600, 0), line(2, "B", -300, 0)}, 1000.0), 400.0);
    EXPECT_DOUBLE_EQ(_unallocated_remainder({line(1, "A", 999.995, 0)}, 1000.0), 0.0);
    EXPECT_DOUBLE_EQ(_unallocated_remainder({line(1, "A", 1200, 0)}, 1000.0), 0.0);
    EXPECT_DOUBLE_EQ(_unallocated_remainder({}, 0.0), 0.0);
}

// ---- The shape of a budget table -------------------------------------------------------------

TEST(BudgetTableShape, OnlyTheBuildersTablesHaveItAndKeepItThroughStoredHtml) {
    // A plain budget with one row; the empty budget in the cases adds the smallest table the
    // builder writes, a header row and a Total row.
    const ProposalBudget Budget = budget_of(1000.0, {line(1, "Staff", 600.0, 60.0)});
    const ThemeDefinition& Theme = theme_for(QStringLiteral("Classic"));
    const struct {
        const char* Name;
        // Each rejected table differs in one respect. The data table has the same header words and
        // a Total row, so words alone are not enough, and the two edited tables show that the look
        // alone is not enough either.
        QString Html;
        bool Expected;
    } Cases[] = {
        {"the builder's table", build_budget_table_html(Budget, dollars, std::nullopt, false), true},
        {"an empty budget's table", build_budget_table_html(ProposalBudget(), dollars, std::nullopt, false), true},
        // A section's data table: same border, spacing, padding and width, a Total row last.
        {"a data table ending in Total",
         data_table_html(QString(), {"Line", "Amount", "%"}, {{"Staff", "600", "60"}, {"Total", "600", "60"}}, Theme),
         false},
        {"another header",
         QString(build_budget_table_html(Budget, dollars, std::nullopt, false)).replace("Amount", "Cost"), false},
        {"no Total row last",
         QString(build_budget_table_html(Budget, dollars, std::nullopt, false)).replace("Total", "Sum"), false},
    };
    for (const auto& Case : Cases) {
        QTextDocument Document;
        Document.setHtml(Case.Html);
        QTextTable* Table = first_table(Document);
        // Stops before the pointer is dereferenced if the HTML gave no table.
        ASSERT_NE(Table, nullptr) << Case.Name;
        EXPECT_EQ(is_budget_table_shape(*Table), Case.Expected) << Case.Name;
        // Stored and opened again.
        QTextDocument Reopened;
        // toHtml() writes the document out afresh in Qt's own form, so the builder's text is gone
        // after this step. The shape has to be recognised from what the parsed table still holds,
        // such as its formats and cell texts.
        Reopened.setHtml(Document.toHtml());
        EXPECT_EQ(is_budget_table_shape(*first_table(Reopened)), Case.Expected) << Case.Name << ", reopened";
    }
}
