/*
 * Checks the chart renderers by drawing records onto a paint device that stores shapes, texts and
 * pens instead of pixels. A case builds a record, draws it in the standard frame, and compares the
 * recorded geometry, colours and labels with numbers worked out by hand. Many checks pick shapes
 * by position, so they depend on the order in which a renderer draws. Short amounts depend on the
 * number format held by the shared locale service, so cases set the format before drawing and
 * restore it afterwards. The last case compares rendered pictures of the kinds with stored ones.
 */
#include <gtest/gtest.h>
#include <QRegularExpression>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <cmath>

#include "platform/config.h"
#include "platform/locale/locale_service.h"
#include "services/budget/budget_document.h"
#include "services/visuals/visual_drawing.h"
#include "tests/support/recording_paint_device.h"
#include "tests/support/visual_specs.h"
#include "tests/support/visuals_probe.h"

using document_visuals::_nice_ceiling;
using document_visuals::_short_number;
using visual_specs::test_theme;
using Kind = RecordedShape::Kind;

namespace {

// The charts' fixtures are an Indian organisation's figures, drawn as its region writes
// them (lakh and crore); the region in use before comes back when the case ends.
class IndianNumberFormat {
public:
    IndianNumberFormat() {
        auto Config = std::make_shared<AppConfig>(AppConfig::load());
        Config->number_format = QStringLiteral("INDIAN");
        LocaleService::instance().reload(Config);
    }
    ~IndianNumberFormat() { LocaleService::instance().reload(); }
    // A copy would run the destructor a second time and restore the region while the case still
    // needs the Indian format.
    IndianNumberFormat(const IndianNumberFormat&) = delete;
    IndianNumberFormat& operator=(const IndianNumberFormat&) = delete;
};

VisualSpec spec_of(const QString& Kind, const QList<QStringList>& Rows, const QStringList& Series = {},
                   const QString& Title = QString()) {
    VisualSpec Spec;
    Spec.Kind = Kind;
    Spec.Rows = Rows;
    Spec.Series = Series;
    Spec.Title = Title;
    return Spec;
}

// The record drawn by its kind's renderer in the rectangle the finished picture gives it:
// 1 px inside, 578 wide, its height less 2.
std::unique_ptr<RecordingPaintDevice> drawn(const VisualSpec& Spec, const ThemeDefinition& Theme = test_theme()) {
    auto Device = std::make_unique<RecordingPaintDevice>(QSize(580, 600));
    QPainter Painter(Device.get());
    const auto Renderer = VisualRendererFactory::create(Spec.Kind);
    // The plot measurements in the cases below follow from this rectangle, so moving its origin or
    // changing its width shifts the expected numbers.
    Renderer->draw(Painter, QRectF(1, 1, 578, Renderer->height(Spec) - 2), Spec, Theme);
    // Painting has to end before the device is handed to the caller, because the painter must not
    // outlive its use of it.
    Painter.end();
    return Device;
}

QStringList texts_of(const RecordingPaintDevice& Device) {
    QStringList Texts;
    for (const RecordedShape& Shape : Device.shapes_of(Kind::Text)) {
        Texts.append(Shape.Text);
    }
    return Texts;
}

// Filled shapes (rounded rectangles, pies, paths) in drawing order.
QList<RecordedShape> filled_paths(const RecordingPaintDevice& Device) {
    QList<RecordedShape> Found;
    for (const RecordedShape& Shape : Device.shapes_of(Kind::Path)) {
        if (Shape.is_filled()) {
            Found.append(Shape);
        }
    }
    return Found;
}

QList<QColor> palette() {
    return document_visuals::_palette(test_theme());
}

}  // namespace

TEST(ChartFrame, NiceCeilingAndShortNumbers) {
    // The top of an axis is 1, 2, 2.5, 5 or 10 times a power of ten, the smallest that is not
    // below the value: 2100 goes to 2500 and 101 to 200. Zero, negative and infinite values give
    // 1, so a chart can always divide by the top.
    const std::pair<double, double> Ceilings[] = {
        {0, 1},     {-3, 1},      {1, 1},           {7, 10},    {10, 10},     {11, 20},      {95, 100},
        {101, 200}, {2100, 2500}, {450000, 500000}, {0.3, 0.5}, {0.04, 0.05}, {INFINITY, 1},
    };
    for (const auto& [Value, Top] : Ceilings) {
        EXPECT_DOUBLE_EQ(_nice_ceiling(Value), Top) << Value;
    }
    // The unit is chosen before rounding, so 99999 reads 100k and not 1L. Exact halves go to the
    // even digit: 1250 is 1.25 thousand and reads 1.2k. Negative numbers get no unit, and large
    // ones fall into exponent form.
    const std::pair<double, const char*> Numbers[] = {
        {25000000, "2.5Cr"}, {123456789, "12.3Cr"}, {20000000, "2Cr"}, {450000, "4.5L"}, {100000, "1L"},
        {2500, "2.5k"},      {1875, "1.9k"},        {1250, "1.2k"},    {1000, "1k"},     {99999, "100k"},
        {9999999, "100L"},   {999, "999"},          {187.5, "187.5"},  {0.25, "0.25"},   {0, "0"},
        {-5000, "-5000"},    {-2000000, "-2e+06"},
    };
    for (const auto& [Value, Text] : Numbers) {
        EXPECT_EQ(_short_number(Value, true), QString::fromLatin1(Text)) << Value;
    }
    // Outside the Indian number format: thousand, million, billion.
    const std::pair<double, const char*> WesternNumbers[] = {
        {900000, "900K"}, {450000, "450K"},      {2500, "2.5K"}, {2500000, "2.5M"},
        {1000000, "1M"},  {3200000000, "3.2bn"}, {999, "999"},   {999999, "1000K"},
    };
    for (const auto& [Value, Text] : WesternNumbers) {
        EXPECT_EQ(_short_number(Value, false), QString::fromLatin1(Text)) << Value;
    }
}

TEST(ChartFrame, AxisLabelsFromTheBottomUpAndTheLegend) {
    const IndianNumberFormat Region;
    // The axis draws five lines at quarters of the top value. For 2100 the top is 2500 and the
    // step 625, so 1250 and 1875 appear shortened as 1.2k and 1.9k. With no data the top is 1.
    const struct {
        double Largest;
        QStringList Labels;
        double Top;
    } Cases[] = {{0, {"0", "0.25", "0.5", "0.75", "1"}, 1}, {2100, {"0", "625", "1.2k", "1.9k", "2.5k"}, 2500}};
    for (const auto& Case : Cases) {
        RecordingPaintDevice Device;
        QPainter Painter(&Device);
        EXPECT_DOUBLE_EQ(document_visuals::_axis(Painter, QRectF(51, 11, 522, 188), Case.Largest, test_theme()),
                         Case.Top);
        EXPECT_EQ(texts_of(Device), Case.Labels);
        EXPECT_EQ(Device.shapes_of(Kind::Line).size(), 5);
        // The last line drawn is the highest, at the upper edge of the plot rectangle.
        EXPECT_NEAR(Device.shapes_of(Kind::Line).last().Bounds.top(), 11, 1e-6);
    }
    RecordingPaintDevice Device;
    QPainter Painter(&Device);
    // Three names meet two colours: the legend stops at the shorter list, so C gets neither a
    // swatch nor a text.
    document_visuals::_legend(Painter, 10, 20, {"A", "B", "C"}, {Qt::red, Qt::blue}, test_theme());
    EXPECT_EQ(texts_of(Device), (QStringList{"A", "B"}));
    EXPECT_EQ(filled_paths(Device).size(), 2);
}

TEST(BarChart, WorkedNumbers) {
    const IndianNumberFormat Region;
    const auto Two = drawn(spec_of(VISUAL_BAR, {{"2022", "120", "80"}}, {"A", "B"}));
    const QList<RecordedShape> Bars = filled_paths(*Two);
    ASSERT_EQ(Bars.size(), 4) << "two bars and two legend swatches";
    // The larger value 120 gives an axis top of 200 over a plot 188 high: 120 / 200 * 188 = 112.8
    // and 80 / 200 * 188 = 75.2. Both bars stand on the base line at 11 + 188 = 199.
    EXPECT_NEAR(Bars[0].Bounds.height(), 112.8, 1e-6);
    EXPECT_NEAR(Bars[1].Bounds.height(), 75.2, 1e-6);
    EXPECT_NEAR(Bars[0].Bounds.bottom(), 199, 1e-6);
    EXPECT_EQ(texts_of(*Two), (QStringList{"0", "50", "100", "150", "200", "120", "80", "2022", "A", "B"}));

    const auto Three = drawn(spec_of(VISUAL_BAR, {{"a", "1", "2"}, {"b", "3", "4"}, {"c", "5", "6"}}, {"A", "B"}));
    const QList<RecordedShape> Slots = filled_paths(*Three);
    // Three groups share 522 px, 174 each. The first bar of a group starts 26.1 in, which is 15
    // percent of 174. Index 2 is the first bar of the second group, since each group draws two.
    EXPECT_NEAR(Slots[0].Bounds.width(), 57.9, 1e-6);
    EXPECT_NEAR(Slots[0].Bounds.left(), 51 + 26.1, 1e-6);
    EXPECT_NEAR(Slots[2].Bounds.left(), 51 + 174 + 26.1, 1e-6);

    // A funding history is one unnamed series whatever names the record holds.
    const auto Funding = drawn(spec_of(VISUAL_FUNDING, {{"2021", "5,00,000", "9"}}, {"A", "B"}));
    // One filled shape means that no legend swatch and no second bar were drawn, although the
    // record holds two names and a further value. The bar fills the full 188 because 500000 is
    // itself an axis top.
    ASSERT_EQ(filled_paths(*Funding).size(), 1);
    EXPECT_NEAR(filled_paths(*Funding)[0].Bounds.height(), 188, 1e-6);
    EXPECT_EQ(filled_paths(*Funding)[0].fill(), palette()[0]);
    EXPECT_EQ(texts_of(*Funding), (QStringList{"0", "1.2L", "2.5L", "3.8L", "5L", "5L", "2021"}));

    // The row with a blank label is skipped together with its 5, so the axis stays at its empty
    // top of 1. A single placeholder bar with the value 0 stands in for the missing data.
    const auto Empty = drawn(spec_of(VISUAL_BAR, {{"  ", "5"}}));
    EXPECT_EQ(texts_of(*Empty), (QStringList{"0", "0.25", "0.5", "0.75", "1", "0"})) << "an empty label draws nothing";
    EXPECT_EQ(VisualRendererFactory::create(VISUAL_BAR)->height(spec_of(VISUAL_BAR, {}, {}, "T")), 274);
}

TEST(LineChart, PointsSeriesAndEmptyTables) {
    const auto Five = drawn(
        spec_of(VISUAL_LINE, {{"a", "1", "2"}, {"b", "2", "3"}, {"c", "3", "1"}, {"d", "4", "2"}, {"e", "5", "0"}},
                {"With", "Without"}));
    QList<RecordedShape> Lines;
    for (const RecordedShape& Shape : Five->shapes_of(Kind::Path)) {
        // The series lines are told apart from other stroked paths by their exact pen width. If
        // the renderer changes that width, this list is empty and the size check fails.
        if (Shape.is_stroked() && Shape.Pen.widthF() == 2.4) {
            Lines.append(Shape);
        }
    }
    ASSERT_EQ(Lines.size(), 2);
    EXPECT_EQ(Lines[0].Pen.style(), Qt::SolidLine);
    EXPECT_EQ(Lines[0].Pen.color(), palette()[0]);
    // The second series differs by dashes as well as by colour.
    EXPECT_EQ(Lines[1].Pen.style(), Qt::DashLine);
    EXPECT_EQ(Lines[1].Pen.color(), palette()[4]);
    ASSERT_EQ(Lines[0].Outline.elementCount(), 5);
    // Five points span 478 px in four steps of 119.5. Each series gets one marker, at its last
    // point, which is at the right end of that span.
    EXPECT_NEAR(Lines[0].Outline.elementAt(1).x - Lines[0].Outline.elementAt(0).x, 119.5, 1e-6);
    const QList<RecordedShape> Markers = Five->shapes_of(Kind::Ellipse);
    ASSERT_EQ(Markers.size(), 2);
    EXPECT_NEAR(Markers[0].Bounds.center().x(), 51 + 478, 1e-6);

    const auto One = drawn(spec_of(VISUAL_LINE, {{"only", "7"}}));
    // With one point there is no step to divide the width by, so it sits at the left edge.
    EXPECT_NEAR(One->shapes_of(Kind::Ellipse)[0].Bounds.center().x(), 51, 1e-6);

    const auto None = drawn(spec_of(VISUAL_LINE, {}));
    const QStringList Texts = texts_of(*None);
    // The first five texts are the axis labels. After them come the placeholder's blank label, its
    // value and the default series name. The marker lies on the base line because the value is 0.
    EXPECT_EQ(Texts.mid(5), (QStringList{" ", "0", "Value"}));
    EXPECT_NEAR(None->shapes_of(Kind::Ellipse)[0].Bounds.center().y(), 1 + 14 + 176, 1e-6);
}

// A Kenyan organisation's budget donut: thousands and millions, never lakh.
TEST(DonutChart, AmountsOutsideTheIndianFormatReadInThousandsAndMillions) {
    // The setting is changed on a loaded copy of the configuration and handed to the service, so
    // nothing is saved.
    auto Config = std::make_shared<AppConfig>(AppConfig::load());
    Config->number_format = QStringLiteral("US");
    LocaleService::instance().reload(Config);
    const auto Budget =
        drawn(spec_of(VISUAL_DONUT, {{"Boreholes", "KSh 450,000"}, {"Training", "450,000"}, {"Pumps", "1,600,000"}}));
    // The texts are already recorded, so the usual region can come back before the checks.
    LocaleService::instance().reload();
    const QStringList Texts = texts_of(*Budget);
    // The centre total is 450000 + 450000 + 1600000 = 2.5M. The shares are 18, 18 and 64 percent,
    // and the currency text before the first amount does not disturb the reading.
    EXPECT_TRUE(Texts.contains(QStringLiteral("2.5M"))) << Texts.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(Texts.contains(QStringLiteral("450K  \u00b7  18%"))) << Texts.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(Texts.contains(QStringLiteral("1.6M  \u00b7  64%")));
    // No text may hold a digit followed by L, the lakh unit; names that contain the letter do not
    // matter.
    EXPECT_TRUE(Texts.filter(QStringLiteral("L")).filter(QRegularExpression(QStringLiteral("\\dL"))).isEmpty());
}

// A Brazilian organisation's donut: the region's decimal comma in every short amount, the
// compact unit kept; the grant's unallocated part is a grey slice and counts in the shares.
TEST(DonutChart, ShortAmountsTakeTheRegionsDecimalMarkAndTheUnallocatedPartIsGrey) {
    auto Config = std::make_shared<AppConfig>(AppConfig::load());
    Config->number_format = QStringLiteral("EU");
    LocaleService::instance().reload(Config);
    const auto Budget = drawn(
        spec_of(VISUAL_DONUT, {{"Oficinas", "212500"}, {"Equipe", "1200000"}, {UNALLOCATED_SLICE_NAME, "87500"}}));
    // This call reads the region in use, so it has to come before the reload below.
    EXPECT_EQ(_short_number(0.25), QStringLiteral("0,25"));
    LocaleService::instance().reload();
    const QStringList Texts = texts_of(*Budget);
    EXPECT_TRUE(Texts.contains(QStringLiteral("1,5M"))) << Texts.join(QStringLiteral(" | ")).toStdString();
    // The total is 1500000 with the unallocated part included: 212500 is 14.2 percent and 87500 is
    // 5.8 percent, shown as 14 and 6. Leaving the grey slice out of the total would raise the
    // first share to 15.
    EXPECT_TRUE(Texts.contains(QStringLiteral("212,5K  \u00b7  14%")))
        << Texts.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(Texts.contains(QStringLiteral("87,5K  \u00b7  6%")));
    // The slices are drawn before the other filled shapes, so the first three are the slices in
    // row order.
    const QList<RecordedShape> Slices = filled_paths(*Budget).mid(0, 3);
    ASSERT_EQ(Slices.size(), 3);
    EXPECT_EQ(Slices[0].fill(), palette()[0]);
    // The grey follows from the row's name and replaces the palette colour that its position would
    // give.
    EXPECT_EQ(Slices[2].fill(), QColor(UNALLOCATED_SLICE_COLOR));
}

TEST(DonutChart, AmountsSharesColoursAndHeights) {
    const IndianNumberFormat Region;
    const auto Budget = drawn(spec_of(VISUAL_DONUT, {{"Salaries", "₹ 4,50,000"}, {"Travel", "50,000"}}));
    const QStringList Texts = texts_of(*Budget);
    EXPECT_TRUE(Texts.contains(QStringLiteral("5L")));
    EXPECT_TRUE(Texts.contains(QStringLiteral("4.5L  \u00b7  90%")));
    EXPECT_TRUE(Texts.contains(QStringLiteral("50k  \u00b7  10%")));

    const auto Equal = drawn(spec_of(VISUAL_DONUT, {{"a", "1"}, {"b", "1"}, {"c", "1"}}));
    // Each share is rounded on its own, so three equal parts show 33% each and are not adjusted to
    // reach 100.
    EXPECT_EQ(texts_of(*Equal).filter(QStringLiteral("33%")).size(), 3);

    QList<QStringList> Nine;
    for (int Row = 0; Row < 9; ++Row) {
        Nine.append({QString::number(Row), QStringLiteral("10")});
    }
    const auto Many = drawn(spec_of(VISUAL_DONUT, Nine));
    const QList<RecordedShape> Slices = filled_paths(*Many).mid(0, 9);
    const QList<QColor> P = palette();
    // The first five slices take palette colours in an order of their own, the next three take
    // lighter tints, and the ninth starts again with the first colour.
    const QList<QColor> Expected = {
        P[0], P[2], P[3], P[1], P[4], P[0].lighter(140), P[3].lighter(130), P[1].lighter(160), P[0]};
    for (int Index = 0; Index < 9; ++Index) {
        EXPECT_EQ(Slices[Index].fill(), Expected[Index]) << Index;
    }
    // Nine rows make the picture taller than the 220 px that an empty donut takes.
    EXPECT_EQ(VisualRendererFactory::create(VISUAL_DONUT)->height(spec_of(VISUAL_DONUT, Nine)), 256);
    EXPECT_EQ(VisualRendererFactory::create(VISUAL_DONUT)->height(spec_of(VISUAL_DONUT, {})), 220);

    // Zero, unreadable and negative amounts all count as 0. The total is then 0 as well, and the
    // shares must read 0% and not come from a division by zero.
    const auto Zero = drawn(spec_of(VISUAL_DONUT, {{"a", "0"}, {"b", "n/a"}, {"c", "-5"}}));
    EXPECT_EQ(texts_of(*Zero).filter(QStringLiteral("0  \u00b7  0%")).size(), 3);
    const auto Placeholder = drawn(spec_of(VISUAL_DONUT, {}));
    EXPECT_TRUE(texts_of(*Placeholder).contains(QStringLiteral("1  \u00b7  100%")));
}

TEST(WorkPlan, MonthLabelsBarsAndOddMonths) {
    // Labels thin out as the plan grows: each month for 7, every second for 12, every third for 17
    // and every sixth for 40. Each list starts at M1, and none here is longer than seven labels.
    const struct {
        int LastMonth;
        QStringList Labels;
    } Cases[] = {
        {7, {"M1", "M2", "M3", "M4", "M5", "M6", "M7"}},
        {12, {"M1", "M3", "M5", "M7", "M9", "M11"}},
        {17, {"M1", "M4", "M7", "M10", "M13", "M16"}},
        {40, {"M1", "M7", "M13", "M19", "M25", "M31", "M37"}},
    };
    for (const auto& Case : Cases) {
        const auto Device = drawn(spec_of(VISUAL_GANTT, {{"a", "1", QString::number(Case.LastMonth)}}));
        QStringList Labels = texts_of(*Device);
        // The task's own name is taken out so that only the month labels remain to compare.
        Labels.removeAll(QStringLiteral("a"));
        EXPECT_EQ(Labels, Case.Labels) << Case.LastMonth;
    }

    const auto Plan = drawn(spec_of(VISUAL_GANTT, {{"short", "3", "5"}, {"long", "3", "6"}, {"odd", "n/a", "0"}}));
    const QList<RecordedShape> Bars = filled_paths(*Plan);
    ASSERT_EQ(Bars.size(), 3);
    // The latest end is month 6, so six columns share what the 190 px name column leaves of 578. A
    // bar is inset by 2 px on each side, hence the column width less 4.
    const double Column = (578.0 - 190) / 6;
    EXPECT_NEAR(Bars[0].fill().alphaF(), 1.0, 1e-3);
    EXPECT_NEAR(Bars[1].fill().alphaF(), 0.75, 1e-3);
    EXPECT_NEAR(Bars[2].Bounds.left(), 1 + 190 + 2, 1e-6) << "an unreadable start is month 1";
    EXPECT_NEAR(Bars[2].Bounds.width(), Column - 4, 1e-6) << "an earlier end is the start month";

    // A stray month is held at ten years of columns.
    const auto Stray = drawn(spec_of(VISUAL_GANTT, {{"a", "1", "100000"}}));
    // The plan is cut at 120 months with a label every sixth, so M115 is the last one and M121
    // would already be outside. Without the limit the renderer would have to lay out 100000
    // columns.
    EXPECT_TRUE(texts_of(*Stray).contains(QStringLiteral("M115")));
    EXPECT_FALSE(texts_of(*Stray).contains(QStringLiteral("M121")));
    EXPECT_EQ(VisualRendererFactory::create(VISUAL_GANTT)->height(spec_of(VISUAL_GANTT, {})), 58);
}

TEST(Chains, FillsByCountAndTextOnDarkOrLight) {
    const QList<QColor> P = palette();
    const QColor Soft = P[2], SoftDark = P[2].darker(110), AccentLight = P[0].lighter(120), Accent = P[0], Deep = P[1];
    // The colours deepen towards the last box, which has the deepest one at each count. Shorter
    // chains drop the palest colours first, and a sixth box repeats the deepest.
    const QList<QList<QColor>> Expected = {{Deep},
                                           {Accent, Deep},
                                           {AccentLight, Accent, Deep},
                                           {SoftDark, AccentLight, Accent, Deep},
                                           {Soft, SoftDark, AccentLight, Accent, Deep},
                                           {Soft, SoftDark, AccentLight, Accent, Deep, Deep}};
    const ResultsChainRenderer Chain;
    for (int Count = 1; Count <= 6; ++Count) {
        EXPECT_EQ(VisualsProbe::fills(Chain, test_theme(), Count), Expected[Count - 1]) << Count;
    }
    // Process steps all share one light tint of the accent, whatever their position.
    EXPECT_EQ(VisualsProbe::fills(ProcessRenderer(), test_theme(), 3), QList<QColor>(3, P[0].lighter(185)));

    // Grey 140 is just darker than 0.55 lightness, grey 141 just lighter.
    for (const auto& [Grey, Text] :
         {std::pair{QStringLiteral("#8c8c8c"), WHITE}, std::pair{QStringLiteral("#8d8d8d"), INK}}) {
        ThemeDefinition Theme = test_theme();
        // A chain of one box is filled with the second palette colour, so replacing that entry
        // sets the background under the text. 140 / 255 is 0.549 and takes white; 141 / 255 is
        // 0.553 and takes ink.
        Theme.VisualPalette[1] = Grey;
        const auto Device = drawn(spec_of(VISUAL_RESULTS_CHAIN, {{"Impact", "Fewer families leave"}}), Theme);
        EXPECT_EQ(Device->shapes_of(Kind::Text).first().Pen.color(), QColor(Text)) << Grey.toStdString();
    }

    // A dark accent's tint stays dark; its steps are then written in white, not in ink.
    ThemeDefinition Formal = theme_for(QStringLiteral("Formal Tender"));
    Formal.HeaderFontFamily = Formal.BodyFontFamily = QStringLiteral("DejaVu Sans");
    for (const RecordedShape& Text :
         drawn(spec_of(VISUAL_PROCESS, {{"Assess", "Baseline with the community"}}), Formal)->shapes_of(Kind::Text)) {
        EXPECT_EQ(Text.Pen.color(), QColor(WHITE)) << Text.Text.toStdString();
    }

    QList<QStringList> Seven;
    for (int Row = 0; Row < 7; ++Row) {
        Seven.append({QStringLiteral("Step %1").arg(Row), QStringLiteral("what")});
    }
    // The blank step is placed near the front to show that it is skipped before the limit of six
    // is applied. It uses up neither a box nor a number.
    Seven.insert(1, {QStringLiteral(" "), QStringLiteral("skipped")});
    const auto Steps = drawn(spec_of(VISUAL_PROCESS, Seven));
    const QStringList Texts = texts_of(*Steps);
    EXPECT_TRUE(Texts.contains(QStringLiteral("6")));
    EXPECT_FALSE(Texts.contains(QStringLiteral("7")));
    EXPECT_FALSE(Texts.contains(QStringLiteral("skipped")));
    const QList<RecordedShape> Boxes = filled_paths(*Steps);
    // Six boxes of 83 px take 498 of the 578, which leaves 80 for the five gaps, 16 each. Each gap
    // holds an arrow made of three lines.
    EXPECT_NEAR(Boxes[0].Bounds.width(), 83, 1e-6);
    EXPECT_EQ(Steps->shapes_of(Kind::Line).size(), 5 * 3);
}

TEST(People, FilledFiguresRoundToEvenAndClamp) {
    // The first number in the text is used, rounded with halves going to the even neighbour, then
    // held between 0 and 10. So 6.5 gives 6 and 7.5 gives 8, 75% is read as 75 and held at 10, and
    // the comma in 1,5 is taken as grouping, giving 15.
    const std::pair<const char*, int> Cases[] = {{"7", 7},    {"7.5", 8},  {"6.5", 6}, {"2.5", 2},          {"0.4", 0},
                                                 {"75%", 10}, {"1,5", 10}, {"-3", 0},  {"about 6 of 10", 6}};
    for (const auto& [Count, Filled] : Cases) {
        const auto Device = drawn(spec_of(VISUAL_PICTOGRAM, {{Count, "statement"}}));
        int Warm = 0;
        for (const RecordedShape& Head : Device->shapes_of(Kind::Ellipse)) {
            // Filled figures are recognised by the colour of their heads, the fourth palette
            // colour; the remaining heads have another fill.
            Warm += Head.fill() == palette()[3] ? 1 : 0;
        }
        EXPECT_EQ(Warm, Filled) << Count;
        EXPECT_TRUE(texts_of(*Device).contains(QStringLiteral("%1 in 10").arg(Filled))) << Count;
    }
    const auto None = drawn(spec_of(VISUAL_PICTOGRAM, {}));
    EXPECT_EQ(texts_of(*None).first(), QStringLiteral("0 in 10"));
}

TEST(RiskCards, LevelsWidthsAndLimits) {
    // The level is trimmed and written in capitals. An unknown level keeps its text but takes the
    // muted colour, and a row without a third column is still drawn.
    const auto Cards = drawn(spec_of(VISUAL_RISK, {{" High ", "Floods", "Raised platforms"}, {"Critical", "Theft"}}));
    const QStringList Texts = texts_of(*Cards);
    EXPECT_EQ(Texts.mid(0, 1), QStringList{"HIGH"});
    EXPECT_TRUE(Texts.contains(QStringLiteral("CRITICAL")));
    const QList<RecordedShape> Tints = filled_paths(*Cards);
    ASSERT_EQ(Tints.size(), 2);
    // rgb() leaves out the transparency, so the hue is compared here and the faint 9 percent tint
    // separately.
    EXPECT_EQ(Tints[0].fill().rgb(), QColor(DANGER).rgb());
    EXPECT_EQ(Tints[1].fill().rgb(), QColor(MUTED_INK).rgb());
    EXPECT_NEAR(Tints[0].fill().alphaF(), 0.09, 0.003);

    // Cards are 10 px apart: two give (578 - 10) / 2 = 284, three give 186 and four give 137. A
    // fifth row is not drawn, so the width stays at 137.
    const std::pair<int, double> Widths[] = {{1, 578}, {2, 284}, {3, 186}, {4, 137}, {5, 137}};
    for (const auto& [Count, Width] : Widths) {
        QList<QStringList> Rows;
        for (int Row = 0; Row < Count; ++Row) {
            Rows.append({QStringLiteral("low"), QStringLiteral("r")});
        }
        // The device lives until the end of this statement, which is enough because the shapes are
        // returned as copies.
        const QList<RecordedShape> Drawn = filled_paths(*drawn(spec_of(VISUAL_RISK, Rows)));
        ASSERT_EQ(Drawn.size(), std::min(Count, 4));
        EXPECT_NEAR(Drawn[0].Bounds.width(), Width, 1e-6) << Count;
    }
}

TEST(Milestones, TheWorkedTimeline) {
    const auto Device =
        drawn(spec_of(VISUAL_MILESTONES, {{"2009", "Founded"}, {"2014", "20 schools"}, {"0", "x"}, {"2023", "y"}}));
    const QList<RecordedShape> Dots = Device->shapes_of(Kind::Ellipse);
    ASSERT_EQ(Dots.size(), 4);
    // Four entries get columns of 578 / 4 = 144.5 px. A dot's centre lies 8 px into its column: 9
    // for the first and 1 + 144.5 + 8 = 153.5 for the second.
    EXPECT_EQ(Dots[0].Bounds, QRectF(3, 15, 12, 12));
    EXPECT_NEAR(Dots[1].Bounds.center().x(), 145.5 + 8, 1e-6);
    const QList<RecordedShape> Texts = Device->shapes_of(Kind::Text);
    EXPECT_EQ(Texts[0].Text, QStringLiteral("2009"));
    EXPECT_NEAR(Texts[0].Bounds.left(), 1, 0.5);
    // The year is drawn as the text it was given, so "0" is kept and not treated as missing.
    EXPECT_TRUE(texts_of(*Device).contains(QStringLiteral("0")));
    // One line runs through the whole timeline; there are no separate pieces between the dots.
    EXPECT_EQ(Device->shapes_of(Kind::Line).size(), 1);
}

TEST(Photos, CroppedToFillAndArtWhenThePhotoIsGone) {
    QTemporaryDir Dir;
    const struct {
        QSize Size;
        QSizeF Drawn;
    } Cases[] = {{QSize(400, 300), QSizeF(578, 433.5)}, {QSize(300, 400), QSizeF(578, 770.67)}};
    // The photo is scaled until it covers the frame, here by its width: 300 * 578 / 400 = 433.5
    // and 400 * 578 / 300 = 770.67. What exceeds the frame's height of 248 is shared equally above
    // and below, so the centre stays at 1 + 124 = 125.
    for (const auto& Case : Cases) {
        const QString Path = Dir.filePath(QStringLiteral("photo-%1.jpg").arg(Case.Size.width()));
        ASSERT_TRUE(visual_specs::write_test_photo(Path, Case.Size));
        VisualSpec Spec = spec_of(VISUAL_PHOTO, {}, {}, QStringLiteral("titles are not drawn"));
        Spec.PhotoPath = Path;
        const auto Device = drawn(Spec);
        const QList<RecordedShape> Images = Device->shapes_of(Kind::Image);
        ASSERT_EQ(Images.size(), 1);
        EXPECT_NEAR(Images[0].Bounds.width(), Case.Drawn.width(), 0.01);
        EXPECT_NEAR(Images[0].Bounds.height(), Case.Drawn.height(), 0.01);
        EXPECT_NEAR(Images[0].Bounds.center().y(), 125, 0.01);
        EXPECT_TRUE(Device->shapes_of(Kind::Text).isEmpty());
    }

    // A photo that is gone draws its seed's art in the same frame.
    class PhotoFrameArt : public ArtRenderer {
    public:
        int height(const VisualSpec&) const override { return 250; }
    };
    // An empty path, a file that does not exist and a folder must all lead to the fallback. The
    // seed is set so that both pictures come from the same art.
    for (const QString& Missing : {QString(), Dir.filePath(QStringLiteral("gone.jpg")), Dir.path()}) {
        VisualSpec Spec = spec_of(VISUAL_PHOTO, {});
        Spec.PhotoPath = Missing;
        Spec.Seed = 11;
        EXPECT_EQ(render_image(Spec, test_theme()), document_visuals::_render_with(PhotoFrameArt(), Spec, test_theme()))
            << Missing.toStdString();
    }
}

TEST(VisualGoldens, EveryKindLooksAsItDidUnlessChangedOnPurpose) {
    const IndianNumberFormat Region;
    // TALLOWMERE_UPDATE_GOLDENS=1 writes the pictures anew after a planned change.
    const QDir Goldens(QStringLiteral(TALLOWMERE_TEST_DATA_DIR "/visual_goldens"));
    const bool IsUpdating = qEnvironmentVariableIntValue("TALLOWMERE_UPDATE_GOLDENS") == 1;
    for (const VisualSpec& Spec : visual_specs::all_kinds()) {
        // The picture is brought to the display width before it is stored or compared. The 32-bit
        // format lets each scan line be read as an array of QRgb below.
        const QImage Picture = render_image(Spec, test_theme())
                                   .scaledToWidth(VISUAL_WIDTH_PX, Qt::SmoothTransformation)
                                   .convertToFormat(QImage::Format_RGB32);
        const QString Path = Goldens.filePath(Spec.Kind + QStringLiteral(".png"));
        if (IsUpdating) {
            QDir().mkpath(Goldens.path());
            ASSERT_TRUE(Picture.save(Path));
            // In update mode nothing is compared, so a pass then only means that the files were
            // written.
            continue;
        }
        const QImage Golden = QImage(Path).convertToFormat(QImage::Format_RGB32);
        // A golden that is absent loads as an empty image and fails here, before any pixel is
        // read. Equal sizes also keep the loops below inside both pictures.
        ASSERT_EQ(Golden.size(), Picture.size()) << Spec.Kind.toStdString();
        qint64 Differences = 0;
        qint64 Different = 0;
        for (int Y = 0; Y < Golden.height(); ++Y) {
            const auto* Want = reinterpret_cast<const QRgb*>(Golden.constScanLine(Y));
            const auto* Got = reinterpret_cast<const QRgb*>(Picture.constScanLine(Y));
            for (int X = 0; X < Golden.width(); ++X) {
                // A pixel's difference is that of its worst colour channel, so a change in one
                // channel is not averaged away by the other two.
                const int Channel =
                    std::max({std::abs(qRed(Want[X]) - qRed(Got[X])), std::abs(qGreen(Want[X]) - qGreen(Got[X])),
                              std::abs(qBlue(Want[X]) - qBlue(Got[X]))});
                Differences += Channel;
                Different += Channel > 48 ? 1 : 0;
            }
        }
        const double Pixels = static_cast<double>(Golden.width()) * Golden.height();
        // Two limits work together. The mean allows slight differences in smoothing spread over
        // the picture, while the second catches a small but clear change: in a picture of 100000
        // pixels, fewer than 300 may differ by more than 48.
        EXPECT_LT(Differences / Pixels, 1.5) << Spec.Kind.toStdString();
        EXPECT_LT(Different / Pixels, 0.003) << Spec.Kind.toStdString();
    }
}
