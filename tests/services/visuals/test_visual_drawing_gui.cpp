/*
 * Checks how visuals are drawn, in two ways. Drawing steps run against a recording paint device,
 * whose list of shapes gives bounds, fills, fonts and text in logical pixels. Finished pictures
 * come from render_image, and there the tests read pixels or compare encoded bytes, at three image
 * pixels to one logical pixel. The content rectangles start at (1, 1) and are 578 wide, which is a
 * 580 wide picture less a margin of one pixel on both sides. Expected numbers follow from that
 * geometry, so a change to margin, scale or the order of random draws breaks them.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <cmath>

#include "models/proposal.h"
#include "services/visuals/visual_drawing.h"
#include "tests/support/qt_message_capture.h"
#include "tests/support/recording_paint_device.h"
#include "tests/support/visual_specs.h"

namespace {

using visual_specs::test_theme;

VisualSpec kpi_spec(const QList<QStringList>& Rows, const QString& Title = QString()) {
    VisualSpec Spec;
    Spec.Kind = VISUAL_KPI;
    Spec.Rows = Rows;
    Spec.Title = Title;
    return Spec;
}

// Encodes in memory, so two pictures can be compared byte for byte with one string comparison that
// covers size and pixels together.
QByteArray png_of(const QImage& Image) {
    QByteArray Bytes;
    QBuffer Buffer(&Bytes);
    Buffer.open(QIODevice::WriteOnly);
    Image.save(&Buffer, "PNG");
    return Bytes;
}

// Draws Spec with the kind's renderer into Rect on a recording device.
std::unique_ptr<RecordingPaintDevice> recorded(const VisualSpec& Spec, const QRectF& Rect,
                                               const ThemeDefinition& Theme = test_theme()) {
    // Large enough to hold the 578 by 328 cover rectangle at offset (1, 1). The device lives on
    // the heap because the caller reads its shapes after the painter is gone.
    auto Device = std::make_unique<RecordingPaintDevice>(QSize(600, 400));
    QPainter Painter(Device.get());
    VisualRendererFactory::create(Spec.Kind)->draw(Painter, Rect, Spec, Theme);
    Painter.end();
    return Device;
}

// Tells the small grid dots from the other ellipses of a cover by their width of 2.6. The width is
// a computed double, hence the tolerance instead of an exact comparison.
QList<RecordedShape> dots_of(const RecordingPaintDevice& Device) {
    QList<RecordedShape> Dots;
    for (const RecordedShape& Shape : Device.shapes_of(RecordedShape::Kind::Ellipse)) {
        if (std::abs(Shape.Bounds.width() - 2.6) < 1e-6) {
            Dots.append(Shape);
        }
    }
    return Dots;
}

}  // namespace

TEST(VisualHelpers, FontSizesRoundHalvesToEvenWithAFloor) {
    const struct {
        double Points;
        int Pixels;
    } Cases[] = {{7.5, 10}, {8.5, 11}, {9.5, 13}, {17, 23}, {13, 17}, {2, 6}, {4.875, 6}, {5.625, 8}, {6.375, 8}};
    for (const auto& Case : Cases) {
        const QFont Font = document_visuals::_font(test_theme(), Case.Points);
        EXPECT_EQ(Font.pixelSize(), Case.Pixels) << Case.Points;
        EXPECT_EQ(Font.family(), QStringLiteral("DejaVu Sans"));
    }
    EXPECT_TRUE(document_visuals::_font(test_theme(), 9.5, true).bold());
}

// Series take palette entries 0, 2, 3, 1, 4 and then start again, so the sixth series has the
// colour of the first. A count of zero still yields one colour.
TEST(VisualHelpers, SeriesColoursInTheirOrderRepeating) {
    const QList<QColor> Palette = document_visuals::_palette(test_theme());
    EXPECT_EQ(document_visuals::_series_colours(test_theme(), 0), QList<QColor>{Palette[0]});
    EXPECT_EQ(document_visuals::_series_colours(test_theme(), 7),
              (QList<QColor>{Palette[0], Palette[2], Palette[3], Palette[1], Palette[4], Palette[0], Palette[2]}));
}

TEST(VisualHelpers, TitleAreaTakesTwentyFourPixelsAndKeepsTheRightOfTheRowFree) {
    RecordingPaintDevice Device;
    QPainter Painter(&Device);
    VisualSpec Spec = kpi_spec({});
    const QRectF Rect(1, 1, 578, 106);
    // Without a title the rectangle comes back untouched and nothing is drawn. With one, the top
    // moves from 1 to 25 and the height drops from 106 to 82.
    EXPECT_EQ(VisualRenderer::title_area(Painter, Rect, Spec, test_theme()), Rect);
    EXPECT_TRUE(Device.shapes().isEmpty());

    // Eighty wide letters cannot fit, which forces the text to be cut with an ellipsis. It must
    // end within 388 of the 578 pixels, leaving 190 free at the right; the extra 0.5 allows for
    // font metrics.
    Spec.Title = QString(80, u'W');
    EXPECT_EQ(VisualRenderer::title_area(Painter, Rect, Spec, test_theme()), QRectF(1, 25, 578, 82));
    const QList<RecordedShape> Texts = Device.shapes_of(RecordedShape::Kind::Text);
    ASSERT_EQ(Texts.size(), 1);
    EXPECT_TRUE(Texts[0].Text.endsWith(QChar(0x2026)));
    EXPECT_LE(Texts[0].Bounds.right(), 1 + 388 + 0.5);
    EXPECT_EQ(Texts[0].Pen.color(), QColor(MUTED_INK));
    EXPECT_EQ(Texts[0].Font.pixelSize(), 13);

    // A title of blanks is not empty, so it takes its 24 pixels like any other.
    Spec.Title = QStringLiteral("   ");
    EXPECT_EQ(VisualRenderer::title_area(Painter, Rect, Spec, test_theme()), QRectF(1, 25, 578, 82));
}

// Cards are 10 apart and at most five: seven filled rows give (578 - 4 * 10) / 5 = 107.6 per card,
// two rows give (578 - 10) / 2 = 284. A row counts as filled if any cell has text, even just the
// third, and with no filled row one card of full width remains.
TEST(KeyFigures, CardsShareTheWidthAndSkipBlankRows) {
    const QRectF Rect(1, 1, 578, 82);
    const struct {
        QList<QStringList> Rows;
        int Cards;
        double Width;
    } Cases[] = {
        {{}, 1, 578},
        {{{"  ", ""}}, 1, 578},
        {{{"1"}, {"2"}, {" "}, {"3"}, {"4"}, {"5"}, {"6"}, {"7"}}, 5, 107.6},
        {{{"", "", "only third"}, {"+35%", "more girls in school"}}, 2, 284},
    };
    for (const auto& Case : Cases) {
        const auto Device = recorded(kpi_spec(Case.Rows), Rect);
        // Each card: its tint and its accent bar.
        const QList<RecordedShape> Paths = Device->shapes_of(RecordedShape::Kind::Path);
        ASSERT_EQ(Paths.size(), 2 * Case.Cards);
        for (int Index = 0; Index < Case.Cards; ++Index) {
            // Paths come in pairs, the tint at the even index and its bar at the odd one. Drawing
            // another path inside a card would shift these indices.
            const QRectF Card = Paths[2 * Index].Bounds;
            EXPECT_NEAR(Card.width(), Case.Width, 1e-6);
            EXPECT_NEAR(Card.left(), 1 + Index * (Case.Width + 10), 1e-6);
            EXPECT_NEAR(Card.height(), 82, 1e-6);
            EXPECT_NEAR(Paths[2 * Index].fill().alphaF(), 0.1, 0.001);
            EXPECT_NEAR(Paths[2 * Index + 1].Bounds.width(), 4, 1e-6);
        }
    }
}

TEST(KeyFigures, FigureAsTypedLabelWrappedAndHeightByTitle) {
    const auto Device = recorded(
        kpi_spec({{"+35%", "more girls finish secondary school in the forty project villages every year"}, {"4,800"}}),
        QRectF(1, 1, 578, 82));
    QStringList Texts;
    for (const RecordedShape& Shape : Device->shapes_of(RecordedShape::Kind::Text)) {
        Texts.append(Shape.Text);
    }
    EXPECT_EQ(Texts.first(), QStringLiteral("+35%"));
    EXPECT_TRUE(Texts.contains(QStringLiteral("4,800")));
    // Two figures and a label on a single line would make three texts, so a fourth proves the
    // wrapping.
    EXPECT_GT(Texts.size(), 3) << "the long label wraps over several lines";

    // The single blank is enough to count as a title and adds the 24 pixels of the title row: 84 +
    // 24 = 108.
    const VisualSpec Titled = kpi_spec({}, QStringLiteral(" "));
    EXPECT_EQ(VisualRendererFactory::create(VISUAL_KPI)->height(kpi_spec({})), 84);
    EXPECT_EQ(VisualRendererFactory::create(VISUAL_KPI)->height(Titled), 108);
}

TEST(AbstractArt, TheGeneratorFollowsTheReferenceTwister) {
    ArtRandom Zero(0);
    EXPECT_DOUBLE_EQ(Zero.unit(), 0.8444218515250481);
    EXPECT_DOUBLE_EQ(Zero.unit(), 0.7579544029403025);
    EXPECT_DOUBLE_EQ(Zero.unit(), 0.420571580830845);

    // The sign of a seed makes no difference, also for seeds wider than 32 bits. Raw words are
    // compared, so a difference cannot hide in the conversion to a double.
    for (const qint64 Seed : {qint64(7919), qint64(1) << 40, std::numeric_limits<qint64>::max()}) {
        ArtRandom Positive(Seed);
        ArtRandom Negative(-Seed);
        for (int Draw = 0; Draw < 5; ++Draw) {
            EXPECT_EQ(Positive.next_word(), Negative.next_word()) << Seed;
        }
    }
    // The lowest qint64 has no positive counterpart and negating it would overflow, so it cannot
    // join the loop above.
    ArtRandom Lowest(std::numeric_limits<qint64>::min());
    EXPECT_GE(Lowest.unit(), 0.0);
}

// Style names match with their exact case: "Waves" and the empty name are drawn like orbits, with
// a gradient first, while "waves" starts with a plain colour.
TEST(AbstractArt, StyleByTheThemeExactly) {
    const struct {
        QString Style;
        QString First;  // what the first shape fills with
    } Cases[] = {
        {QStringLiteral("orbits"), QStringLiteral("gradient")},
        {QStringLiteral(""), QStringLiteral("gradient")},
        {QStringLiteral("Waves"), QStringLiteral("gradient")},
        {QStringLiteral("waves"), QColor(QStringLiteral("#9db8f7")).lighter(170).name()},
        {QStringLiteral("strata"), QStringLiteral("#2f6fed")},
    };
    VisualSpec Spec;
    Spec.Kind = VISUAL_COVER_ART;
    for (const auto& Case : Cases) {
        const auto Device = recorded(Spec, QRectF(1, 1, 578, 328), test_theme(Case.Style));
        ASSERT_FALSE(Device->shapes().isEmpty());
        const QBrush& Fill = Device->shapes().first().Brush;
        // QBrush::gradient() is null for a plain brush, which leaves the colour's name to compare.
        const QString First = Fill.gradient() != nullptr ? QStringLiteral("gradient") : Fill.color().name();
        EXPECT_EQ(First, Case.First) << Case.Style.toStdString();
    }
}

TEST(AbstractArt, OrbitDotGridRowsFollowTheRectangle) {
    const struct {
        QRectF Rect;
        int Rows;
    } Cases[] = {{QRectF(1, 1, 578, 328), 8}, {QRectF(1, 1, 578, 94), 3}, {QRectF(1, 1, 578, 248), 6}};
    VisualSpec Spec;
    Spec.Kind = VISUAL_COVER_ART;
    Spec.Seed = 3;
    for (const auto& Case : Cases) {
        // Every position of the grid with its draw: count them with a generator of our own.
        ArtRandom Random(Spec.Seed);
        // The grid is expected to begin after 37 draws. One draw more or fewer before it in the
        // renderer puts this generator out of step and changes the expected count.
        for (int Draw = 0; Draw < 37; ++Draw) {
            Random.unit();
        }
        int Positions = 0;
        int Expected = 0;
        QList<double> RowTops;
        // Rows start at 62% of the height and are 16 apart. For a height of 328 the first is at
        // 204.36 and the bottom at 329, which leaves room for 8.
        for (double Y = Case.Rect.top() + 0.62 * Case.Rect.height(); Y < Case.Rect.bottom(); Y += 16) {
            RowTops.append(Y);
            // From 7 up to 579 in steps of 16 there are 36 columns. A draw is spent on a position
            // even when no dot lands there.
            for (double X = Case.Rect.left() + 6; X < Case.Rect.right(); X += 16) {
                ++Positions;
                Expected += Random.unit() < 0.55 ? 1 : 0;
            }
        }
        EXPECT_EQ(RowTops.size(), Case.Rows);
        EXPECT_EQ(Positions, Case.Rows * 36);
        const auto Device = recorded(Spec, Case.Rect);
        EXPECT_EQ(dots_of(*Device).size(), Expected);
    }
}

TEST(AbstractArt, WaveBandsHaveSeventyFourVerticesAndRisingAlphas) {
    VisualSpec Spec;
    Spec.Kind = VISUAL_COVER_ART;
    const auto Device = recorded(Spec, QRectF(1, 1, 578, 328), test_theme(QStringLiteral("waves")));
    const QList<RecordedShape> Bands = Device->shapes_of(RecordedShape::Kind::Path);
    ASSERT_EQ(Bands.size(), 14);
    // The start point, 74 wave vertices and two bottom corners.
    EXPECT_EQ(Bands.first().Outline.elementCount(), 1 + 74 + 2);
    // From 0.10 to 0.62 over 14 bands is 0.04 a band if the rise is even, but just the two ends
    // are checked here.
    EXPECT_NEAR(Bands.first().fill().alphaF(), 0.10, 0.005);
    EXPECT_NEAR(Bands.last().fill().alphaF(), 0.62, 0.005);
    EXPECT_EQ(Device->shapes_of(RecordedShape::Kind::Ellipse).size(), 18);
}

TEST(AbstractArt, SameRecordSameBytesAndCornersStayWhite) {
    for (const QString& Style : {QStringLiteral("orbits"), QStringLiteral("waves"), QStringLiteral("strata")}) {
        VisualSpec Spec;
        Spec.Kind = VISUAL_COVER_ART;
        Spec.Seed = 42;
        const QImage First = render_image(Spec, test_theme(Style));
        EXPECT_EQ(png_of(First), png_of(render_image(Spec, test_theme(Style)))) << Style.toStdString();
        Spec.Seed = 42 + 7919;
        EXPECT_NE(png_of(First), png_of(render_image(Spec, test_theme(Style)))) << Style.toStdString();
        // Outside the rounded corner (radius 10 logical px) the picture keeps its white.
        for (const QPoint Corner : {QPoint(4, 4), QPoint(1735, 4), QPoint(4, 985), QPoint(1735, 985)}) {
            // Image pixel 4 is about 1.5 in logical units, inside the drawing rectangle. From the
            // arc's centre at (11, 11) that is 9.5 across and down, about 13.4 away and so beyond
            // the radius.
            EXPECT_EQ(First.pixelColor(Corner), QColor(Qt::white)) << Style.toStdString();
        }
    }
}

TEST(FinishedPicture, SizeMarginAndSampleTag) {
    VisualSpec Spec;
    Spec.Kind = VISUAL_COVER_ART;
    const QImage Plain = render_image(Spec, test_theme());
    // 580 by 330 logical pixels at three to one. The sample tag below adds a row of 24, and 354 *
    // 3 gives 1062.
    EXPECT_EQ(Plain.size(), QSize(1740, 990));
    EXPECT_EQ(Plain.format(), QImage::Format_ARGB32);
    for (int X = 0; X < 1740; X += 29) {
        EXPECT_EQ(Plain.pixelColor(X, 0), QColor(Qt::white));
        EXPECT_EQ(Plain.pixelColor(X, 989), QColor(Qt::white));
    }

    Spec.IsSample = true;
    EXPECT_EQ(visual_height(Spec), 354);
    const QImage Sample = render_image(Spec, test_theme());
    EXPECT_EQ(Sample.size(), QSize(1740, 1062));
    // The tag's pill: its right edge at x 577 logical, between y 3 and 21.
    const QColor Pill(QStringLiteral("#fff4d6"));
    // Logical positions times three: 576 is just inside the right edge at mid-height, 578 just
    // past it, and y 23 just below the pill.
    EXPECT_EQ(Sample.pixelColor(576 * 3, 12 * 3), Pill);
    EXPECT_EQ(Sample.pixelColor(578 * 3, 12 * 3), QColor(Qt::white));
    EXPECT_EQ(Sample.pixelColor(576 * 3, 23 * 3), QColor(Qt::white));

    RecordingPaintDevice Device;
    QPainter Painter(&Device);
    // Called directly, without the scaling of a finished picture, so the recorded bounds are
    // logical: 2 pixels in from the right edge at 579 and 2 down from the top at 1.
    document_visuals::_draw_sample_tag(Painter, QRectF(1, 1, 578, 328), test_theme());
    const QList<RecordedShape> Pills = Device.shapes_of(RecordedShape::Kind::Path);
    ASSERT_EQ(Pills.size(), 1);
    EXPECT_NEAR(Pills[0].Bounds.right(), 577, 1e-6);
    EXPECT_NEAR(Pills[0].Bounds.top(), 3, 1e-6);
    EXPECT_NEAR(Pills[0].Bounds.height(), 18, 1e-6);
    // The text's width depends on the font at hand, so it is measured with the same font instead
    // of being written as a number.
    QFont Tag(QStringLiteral("DejaVu Sans"));
    Tag.setPixelSize(10);
    Tag.setBold(true);
    EXPECT_NEAR(Pills[0].Bounds.width(), QFontMetricsF(Tag).horizontalAdvance(SAMPLE_TAG_TEXT) + 20, 1e-6);
    EXPECT_EQ(Painter.pen(), QPen()) << "the tag puts the painter's state back";
}

TEST(FinishedPicture, RegistryAndUnknownKinds) {
    EXPECT_EQ(VisualRendererFactory::kinds(),
              (QStringList{"art_cover", "art_band", "kpi", "bar", "line", "donut", "gantt", "results_chain", "process",
                           "pictogram", "risk", "milestones", "funding", "photo"}));
    // Both renderers are alive during the comparison, so unequal pointers mean that two objects
    // were made.
    EXPECT_NE(VisualRendererFactory::create(VISUAL_KPI), VisualRendererFactory::create(VISUAL_KPI));
    for (const QString& Kind : {QString(), QStringLiteral("chart")}) {
        VisualSpec Spec;
        Spec.Kind = Kind;
        try {
            render_image(Spec, test_theme());
            ADD_FAILURE() << "no error for " << Kind.toStdString();
        } catch (const UnknownVisualKindError& Error) {
            EXPECT_EQ(Error.message(), QStringLiteral("Unknown visual kind: ") + Kind);
        }
    }
    VisualSpec Band;
    Band.Kind = VISUAL_BAND_ART;
    EXPECT_EQ(visual_height(Band), 96);
}

namespace {

// Fails halfway through its drawing.
class FailingRenderer : public KpiRenderer {
public:
    // Overrides the drawing alone and inherits the rest, such as the height, so rendering gets as
    // far as an active painter before the exception.
    void draw(QPainter& Painter, const QRectF& /*Rect*/, const VisualSpec& /*Spec*/,
              const ThemeDefinition& /*Theme*/) const override {
        Painter.fillRect(QRectF(0, 0, 10, 10), Qt::red);
        throw VisualError(QStringLiteral("drawing failed"));
    }
};

}  // namespace

TEST(FinishedPicture, AFailingRendererPassesItsErrorOnWithThePainterEnded) {
    // Must exist before the drawing starts. Qt prints a warning when a paint device is destroyed
    // while a painter is still active on it, and that warning is the sign of a painter left open
    // by the exception.
    const QtMessageCapture Messages;
    try {
        document_visuals::_render_with(FailingRenderer(), kpi_spec({}), test_theme());
        ADD_FAILURE() << "the renderer's error was swallowed";
    } catch (const VisualError& Error) {
        EXPECT_EQ(Error.message(), QStringLiteral("drawing failed"));
    }
    EXPECT_TRUE(Messages.messages().isEmpty()) << Messages.text().toStdString();
}
