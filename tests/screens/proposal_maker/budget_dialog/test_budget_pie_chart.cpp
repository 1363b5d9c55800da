// The allocation pie: slices and the grey remainder, their spans, hit-testing round the
// circle, hover kept and forgotten, and the description a screen reader gets.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <cmath>

#include "screens/proposal_maker/budget_dialog/budget_pie_chart.h"
#include "tests/support/budget_records.h"
#include "tests/support/temp_home.h"

using namespace budget_dialog;

namespace {

// Holds one chart for each test: set_lines gives it rows, a total and the unallocated percentage,
// then the tests read slices, spans, hits and hover back. Points are worked out from pie_rect
// after the resize, so they follow the pie's real geometry instead of fixed pixels.
class BudgetPieChartTest : public TempHomeTest {
protected:
    void SetUp() override {
        TempHomeTest::SetUp();
        _chart = std::make_unique<BudgetPieChart>();
        // At this size pie_rect is 300 px wide, which the hit test relies on when it expects a
        // radius of 150.
        _chart->resize(320, 320);
    }
    void TearDown() override {
        // The widget goes before the base class takes down the surroundings it was built in, the
        // reverse of SetUp.
        _chart.reset();
        TempHomeTest::TearDown();
    }

    // The point Radius px from the centre at Clockwise degrees from 12 o'clock.
    QPointF at(double Clockwise, double Radius) const {
        // Screen y grows downwards, so the cosine is subtracted. At 90 degrees and radius 80 the
        // sine is 1 and the cosine 0, giving a point 80 px right of the centre.
        const QPointF Centre = _chart->pie_rect().center();
        const double Radians = Clockwise * M_PI / 180.0;
        return {Centre.x() + Radius * std::sin(Radians), Centre.y() - Radius * std::cos(Radians)};
    }

    // sendEvent delivers the move before it returns, so hovered() can be read on the next line. No
    // button is pressed, which makes it a plain hover.
    void move_to(const QPointF& Point) {
        QMouseEvent Move(QEvent::MouseMove, Point, _chart->mapToGlobal(Point), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(_chart.get(), &Move);
    }

    std::unique_ptr<BudgetPieChart> _chart;
};

// Percent stays 0 in the span cases, which still expect full spans: the circle is divided by
// Amount, and Percent matters for the description.
ProposalBudgetLine row(const QString& Name, double Amount, double Percent = 0.0) {
    return budget_line(0, Name, Amount, Percent);
}

QStringList names(const QList<PieSlice>& Slices) {
    QStringList Names;
    for (const PieSlice& Slice : Slices) {
        // The star comes from the flag and not from the name, so a user's row called "Unallocated"
        // can be told from the chart's own remainder.
        Names << Slice.Line.Name + (Slice.IsUnallocated ? QStringLiteral("*") : QString());
    }
    return Names;
}

}  // namespace

// The divisor is the total while a remainder is left, otherwise the sum of the rows. With 400 and
// 300 of 1000, B spans 400 / 1000 * 360 = 144 degrees; with 700 and 500 of 1000, A spans 700 /
// 1200 * 360 = 210. The -5 row must not enlarge the remainder: 300 gives 108 degrees, where 305
// would give 109.8.
TEST_F(BudgetPieChartTest, SlicesCoverTheGrantWithAGreyRemainderOnlyWhenOneIsLeft) {
    // A chart that was given no lines has no description, unlike one given an empty list further
    // down.
    EXPECT_TRUE(_chart->accessibleDescription().isEmpty());
    struct Case {
        const char* Name;
        QList<ProposalBudgetLine> Lines;
        double Total;
        QStringList Slices;  // "*": the chart's own remainder
        QList<double> Spans;
    };
    const QList<Case> Cases{
        {"rows at 0 or below take no slice",
         {row(QStringLiteral("A"), 0.0), row(QStringLiteral("B"), 400.0), row(QStringLiteral("C"), -5.0),
          row(QStringLiteral("D"), 300.0)},
         1000.0,
         {QStringLiteral("B"), QStringLiteral("D"), QStringLiteral("Unallocated*")},
         {-144.0, -108.0, -108.0}},
        {"a remainder within 0.005 is none",
         {row(QStringLiteral("A"), 999.996)},
         1000.0,
         {QStringLiteral("A")},
         {-360.0}},
        {"a remainder of 0.01 is shown",
         {row(QStringLiteral("A"), 999.99)},
         1000.0,
         {QStringLiteral("A"), QStringLiteral("Unallocated*")},
         {-360.0 * 999.99 / 1000.0, -360.0 * 0.01 / 1000.0}},
        {"over-allocated rows share the circle among themselves",
         {row(QStringLiteral("A"), 700.0), row(QStringLiteral("B"), 500.0)},
         1000.0,
         {QStringLiteral("A"), QStringLiteral("B")},
         {-210.0, -150.0}},
        {"without a total the rows share the circle",
         {row(QStringLiteral("A"), 2.0), row(QStringLiteral("B"), 3.0)},
         0.0,
         {QStringLiteral("A"), QStringLiteral("B")},
         {-144.0, -216.0}},
        {"nothing allocated is one grey circle", {}, 1000.0, {QStringLiteral("Unallocated*")}, {-360.0}},
        {"a row named Unallocated is an ordinary slice",
         {row(QStringLiteral("Unallocated"), 1000.0)},
         1000.0,
         {QStringLiteral("Unallocated")},
         {-360.0}},
        {"no total and no rows is empty", {}, 0.0, {}, {}},
    };
    for (const Case& Each : Cases) {
        SCOPED_TRACE(Each.Name);
        // The third argument is the same 30 in every case while the spans differ, so it has no
        // part in the geometry.
        _chart->set_lines(Each.Lines, Each.Total, 30.0);
        EXPECT_EQ(names(_chart->slices()), Each.Slices);
        const QList<PieSpan> Spans = _chart->slice_spans();
        // The loop indexes the expected spans by the actual count, so a mismatch has to stop the
        // test here.
        ASSERT_EQ(Spans.size(), Each.Spans.size());
        // Qt counts angles anticlockwise from 3 o'clock, so 90 is 12 o'clock and negative spans
        // run clockwise. Each slice must start where the last one ended: the first case runs 90,
        // -54, -162 and ends at -270, a full turn.
        double Start = 90.0;
        for (qsizetype Index = 0; Index < Spans.size(); ++Index) {
            EXPECT_NEAR(Spans[Index].StartDegrees, Start, 1e-9);
            EXPECT_NEAR(Spans[Index].SpanDegrees, Each.Spans[Index], 1e-9);
            Start += Spans[Index].SpanDegrees;
        }
        // Rendering into a pixmap runs the paint code for each case, the empty one included.
        EXPECT_FALSE(_chart->grab().isNull());
    }
    _chart->set_lines({}, 0.0);
    EXPECT_EQ(_chart->accessibleDescription(), QStringLiteral("No categories allocated yet"));
    EXPECT_EQ(_chart->line_at(_chart->pie_rect().center()), std::nullopt);
    // The remainder's share in the description is the 25 passed here, while its amount is worked
    // out as 1000 - 450 - 300 = 250.
    _chart->set_lines({row(QStringLiteral("Staff"), 450.0, 45.0), row(QStringLiteral("Travel"), 300.0, 30.0)}, 1000.0,
                      25.0);
    EXPECT_EQ(_chart->accessibleDescription(), QStringLiteral("Staff 45% \u00B7 Travel 30% \u00B7 Unallocated 25%"));
    EXPECT_TRUE(_chart->slices().last().IsUnallocated);
    EXPECT_DOUBLE_EQ(_chart->slices().last().Line.Amount, 250.0);
}

TEST_F(BudgetPieChartTest, APointBelongsToTheSliceThatStartsThereAndNothingOutsideTheRim) {
    // Clockwise from the top, A covers 0 to 144 degrees, B 144 to 252 and the remainder 252 to
    // 360.
    _chart->set_lines({row(QStringLiteral("A"), 400.0), row(QStringLiteral("B"), 300.0)}, 1000.0, 30.0);
    const double Radius = _chart->pie_rect().width() / 2.0;
    EXPECT_EQ(Radius, 150.0);
    struct Case {
        const char* Name;
        QPointF Point;
        QString Expected;  // empty: nothing
    };
    // A slice owns its starting edge and not its end, so 144 degrees is B. The rim itself still
    // counts as inside; one pixel further does not.
    for (const Case& Each : {Case{"12 o'clock", at(0.0, 50.0), QStringLiteral("A")},
                             Case{"on the boundary of A and B", at(144.0, 50.0), QStringLiteral("B")},
                             Case{"inside B", at(200.0, 100.0), QStringLiteral("B")},
                             Case{"the remainder", at(300.0, 100.0), QStringLiteral("Unallocated")},
                             Case{"on the rim", at(90.0, Radius), QStringLiteral("A")},
                             Case{"1 px beyond the rim", at(90.0, Radius + 1.0), QString()}}) {
        SCOPED_TRACE(Each.Name);
        const std::optional<PieSlice> Slice = _chart->line_at(Each.Point);
        EXPECT_EQ(Slice ? Slice->Line.Name : QString(), Each.Expected);
    }
}

TEST_F(BudgetPieChartTest, AHoverLastsWhileItsRowIsStillShown) {
    _chart->show();
    // Staff fills the first 216 degrees, Travel the next 108 and the remainder the last 36, so 90
    // degrees hits Staff and 350 hits the remainder.
    const QList<ProposalBudgetLine> Rows{row(QStringLiteral("Staff"), 600.0, 60.0),
                                         row(QStringLiteral("Travel"), 300.0, 30.0)};
    _chart->set_lines(Rows, 1000.0, 10.0);
    move_to(at(90.0, 80.0));
    ASSERT_TRUE(_chart->hovered());
    EXPECT_EQ(_chart->hovered()->Line.Name, QStringLiteral("Staff"));
    _chart->set_lines(Rows, 1000.0, 10.0);
    EXPECT_TRUE(_chart->hovered());
    // Staff is gone from the new rows, so the hover must be dropped and not passed on to Travel,
    // which now lies under the same point.
    _chart->set_lines({Rows[1]}, 1000.0, 70.0);
    EXPECT_FALSE(_chart->hovered());

    // The remainder is made anew by every call, so its hover never survives one.
    _chart->set_lines(Rows, 1000.0, 10.0);
    move_to(at(350.0, 80.0));
    ASSERT_TRUE(_chart->hovered());
    EXPECT_TRUE(_chart->hovered()->IsUnallocated);
    _chart->set_lines(Rows, 1000.0, 10.0);
    EXPECT_FALSE(_chart->hovered());

    // Leaving the widget forgets the hover.
    move_to(at(90.0, 80.0));
    ASSERT_TRUE(_chart->hovered());
    QEvent Leave(QEvent::Leave);
    QApplication::sendEvent(_chart.get(), &Leave);
    EXPECT_FALSE(_chart->hovered());
    EXPECT_FALSE(_chart->grab().isNull());
}
