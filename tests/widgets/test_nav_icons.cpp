/*
 * Checks NavIconFactory on three levels: the SVG text it writes, the pixels its icons draw and the
 * names it accepts. A stroke width in screen pixels is turned into units of a 24-unit grid, so a
 * line looks equally thick at every icon size. Expected images are drawn from SVG written out in
 * the test and compared whole with what icon_image reads for one mode and state.
 */
#include <gtest/gtest.h>
#include <QImage>
#include <cstdlib>

#include "desktop/look/theme.h"
#include "tests/support/icon_images.h"
#include "tests/support/widget_kit_probe.h"
#include "widgets/icon_ratio.h"
#include "widgets/nav_icons.h"

namespace {

// The Dashboard glyph as the rail draws it.
const QString DASHBOARD_BODY = QStringLiteral(
    R"(<rect x="3" y="3" width="7" height="9" rx="1"/><rect x="14" y="3" width="7" height="5" rx="1"/>)"
    R"(<rect x="14" y="12" width="7" height="9" rx="1"/><rect x="3" y="16" width="7" height="5" rx="1"/>)");

}  // namespace

TEST(NavIconFactory, DocumentCarriesTheStrokeInGridUnits) {
    // A stroke of 1.5 px on a 22 px icon is 1.5 * 24 / 22 = 1.636 grid units. The text is compared
    // whole, so the order of the attributes counts too.
    EXPECT_EQ(NavIconFactory::svg_markup(QStringLiteral("<path d=\"M21 12H9\"/>"), QStringLiteral("#666666"), 1.5, 22),
              QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\" fill=\"none\" "
                             "stroke=\"#666666\" stroke-width=\"1.636\" stroke-linecap=\"round\" "
                             "stroke-linejoin=\"round\"><path d=\"M21 12H9\"/></svg>"));
    // Width times 24 over size: at 16 px the idle 1.5 becomes 2.250 and the checked 2.5 becomes
    // 3.750. Sizes of 0 and below count as 1 px, which gives 36 and 60 and keeps the division from
    // meeting zero.
    const struct {
        int SizePx;
        const char* Idle;
        const char* Bold;
    } Cases[] = {{22, "1.636", "2.727"}, {24, "1.500", "2.500"},  {16, "2.250", "3.750"},
                 {32, "1.125", "1.875"}, {0, "36.000", "60.000"}, {-3, "36.000", "60.000"}};
    for (const auto& Case : Cases) {
        const QString Idle =
            NavIconFactory::svg_markup(QString(), QStringLiteral("#000000"), STROKE_IDLE_PX, Case.SizePx);
        const QString Bold =
            NavIconFactory::svg_markup(QString(), QStringLiteral("#000000"), STROKE_CHECKED_PX, Case.SizePx);
        // Three decimals are written even when they are zeros, so 1.5 has to read 1.500 for this
        // match.
        EXPECT_TRUE(Idle.contains(QStringLiteral("stroke-width=\"%1\"").arg(QLatin1String(Case.Idle)))) << Case.SizePx;
        EXPECT_TRUE(Bold.contains(QStringLiteral("stroke-width=\"%1\"").arg(QLatin1String(Case.Bold)))) << Case.SizePx;
    }
}

TEST(NavIconFactory, StatesAreThinAndHeavyInTheRowsColour) {
    const QString Color = ThemeManager::color(QStringLiteral("nav_dashboard"));
    // Spells out the whole document instead of calling svg_markup, so that a mistake there cannot
    // appear on both sides of the comparison.
    const auto document = [&](const char* Stroke) {
        return QStringLiteral(
                   "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\" fill=\"none\" stroke=\"") +
               Color + QStringLiteral("\" stroke-width=\"") + QLatin1String(Stroke) +
               QStringLiteral("\" stroke-linecap=\"round\" stroke-linejoin=\"round\">") + DASHBOARD_BODY +
               QStringLiteral("</svg>");
    };
    const QImage Thin = drawn_svg(document("1.636"), 22);
    const QImage Heavy = drawn_svg(document("2.727"), 22);
    // If both weights drew the same image, the checks below would pass without telling the states
    // apart.
    ASSERT_NE(Thin, Heavy);

    const QIcon Normal =
        NavIconFactory::outline_icon(QStringLiteral("toolButton"), 22, QStringLiteral("nav_dashboard"));
    const QIcon Emphasized =
        NavIconFactory::outline_icon(QStringLiteral("toolButton"), 22, QStringLiteral("nav_dashboard"), true);
    // QIcon lets the style derive a pixmap for a mode that has none, and the derived Selected one
    // is usually tinted. Equal images in the three modes show that hovering or selecting a row
    // leaves its colour alone.
    for (const QIcon::Mode Mode : {QIcon::Normal, QIcon::Active, QIcon::Selected}) {
        EXPECT_EQ(icon_image(Normal, 22, Mode, QIcon::Off), Thin) << Mode;
        EXPECT_EQ(icon_image(Normal, 22, Mode, QIcon::On), Heavy) << Mode;
        // Emphasis makes the unchecked state heavy as well, so the two states look the same.
        EXPECT_EQ(icon_image(Emphasized, 22, Mode, QIcon::Off), Heavy) << Mode;
        EXPECT_EQ(icon_image(Emphasized, 22, Mode, QIcon::On), Heavy) << Mode;
    }
}

TEST(NavIconFactory, PixmapSideRoundsHalfToEven) {
    // 22 * 1.25 = 27.5 goes up to 28, but 11 * 1.5 = 16.5 goes down to 16, where rounding halves
    // up would give 17. A size of 0 still yields a pixmap of one pixel.
    const struct {
        double Ratio;
        int SizePx, DeviceSide;
    } Cases[] = {{2.0, 22, 44}, {1.25, 22, 28}, {1.5, 11, 16}, {1.0, 22, 22}, {1.0, 0, 1}};
    for (const auto& Case : Cases) {
        // Lives for one pass of the loop, so each case is drawn at its own ratio.
        const ScopedIconRatio Ratio(Case.Ratio);
        EXPECT_DOUBLE_EQ(WidgetKitProbe::nav_device_pixel_ratio(), Case.Ratio);
        const QPixmap Pixmap =
            WidgetKitProbe::nav_icon(DASHBOARD_BODY, QStringLiteral("#666666"), STROKE_IDLE_PX, Case.SizePx);
        EXPECT_EQ(Pixmap.size(), QSize(Case.DeviceSide, Case.DeviceSide)) << Case.Ratio << " " << Case.SizePx;
        // The pixmap must carry its ratio, or Qt would draw the 44 pixels of a 22 px icon at twice
        // the size.
        EXPECT_DOUBLE_EQ(Pixmap.devicePixelRatio(), Case.Ratio);
    }
}

TEST(NavIconFactory, ClipboardBulletsShowAsDots) {
    const QIcon Icon =
        NavIconFactory::outline_icon(QStringLiteral("toolButton_4"), 24, QStringLiteral("nav_call_intake"));
    const QColor Intake(ThemeManager::color(QStringLiteral("nav_call_intake")));
    for (const QIcon::State State : {QIcon::Off, QIcon::On}) {
        const QImage Image = icon_image(Icon, 24, QIcon::Normal, State);
        // At 24 px one grid unit is one pixel, so these are the bullets' places in the glyph's own
        // coordinates.
        for (const QPoint Bullet : {QPoint(8, 11), QPoint(8, 16)}) {
            const QColor Dot = Image.pixelColor(Bullet);
            // A dot may cover its pixel only in part, so the test asks for a clearly visible alpha
            // and not for 255.
            EXPECT_GT(Dot.alpha(), 100) << State;
            // A partly covered pixel comes back from premultiplied alpha a step off.
            EXPECT_LE(std::abs(Dot.red() - Intake.red()) + std::abs(Dot.green() - Intake.green()) +
                          std::abs(Dot.blue() - Intake.blue()),
                      3);
        }
        // The corner stays empty: the icon has no background.
        EXPECT_EQ(Image.pixelColor(0, 0).alpha(), 0);
    }
}

TEST(NavIconFactory, UnknownNamesGiveNothingAndUnknownTokensFail) {
    // Names are matched by case, so ToolButton is unknown although toolButton has a glyph.
    for (const char* Name : {"pushButton", "ToolButton", ""}) {
        EXPECT_FALSE(NavIconFactory::has_glyph(QString::fromLatin1(Name))) << Name;
        // The glyph is looked up before the colour: with an unknown name, even an unknown token
        // gives a null icon and no exception.
        EXPECT_TRUE(
            NavIconFactory::outline_icon(QString::fromLatin1(Name), 22, QStringLiteral("no_such_token")).isNull());
    }
    for (const char* Name : {"toolButton", "toolButton_5", "toolButtonFunders", "toolButton_4", "toolButton_3",
                             "toolButton_2", "toolButton_6", "toolButton_7"}) {
        EXPECT_TRUE(NavIconFactory::has_glyph(QString::fromLatin1(Name))) << Name;
    }
    // With a known glyph the token is resolved, and a wrong one is thrown to the caller instead of
    // being replaced by some default colour.
    EXPECT_THROW(NavIconFactory::outline_icon(QStringLiteral("toolButton_6"), 22, QStringLiteral("no_such_token")),
                 ColorTokenError);
}
