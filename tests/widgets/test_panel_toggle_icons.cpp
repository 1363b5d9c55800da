/*
 * Reads single pixels of PanelToggleIconFactory's icons to tell its two drawings apart, three bars
 * and a cross. The dock toggle shows the bars in both states and changes only their colour, while
 * a state icon is one drawing, chosen by a flag and the same in both states. Pixmap sizes and
 * colour tokens have tests of their own.
 */
#include <gtest/gtest.h>
#include <QImage>
#include <QToolButton>

#include "desktop/look/theme.h"
#include "tests/support/icon_images.h"
#include "tests/support/widget_kit_probe.h"
#include "widgets/icon_ratio.h"
#include "widgets/panel_toggle_icons.h"

namespace {

// Written out instead of read from the theme, so a change in the factory's default colours fails
// these tests.
const QColor EXPANDED(QStringLiteral("#666666"));
const QColor COLLAPSED(QStringLiteral("#155dfc"));

// At 24 px the grid is the pixel grid: the cross passes through (12, 12) and the bars
// cover rows 3-4, 11-12 and 19-20; the gap between bars and the corners stay empty.
void expect_cross(const QImage& Image) {
    // This pixel touches the centre, where the two strokes meet, so it is fully covered and shows
    // the pure colour.
    EXPECT_EQ(Image.pixelColor(11, 11).alpha(), 255);
    EXPECT_EQ(without_alpha(Image.pixelColor(11, 11)), EXPANDED);
    // Straight above the centre, between the arms of the cross.
    EXPECT_EQ(Image.pixelColor(12, 7).alpha(), 0);
    EXPECT_EQ(Image.pixelColor(0, 23).alpha(), 0);
}

void expect_menu(const QImage& Image, const QColor& Colour = COLLAPSED) {
    // The upper pixel row of each bar. Row 11 is filled in a cross too; rows 3 and 19 tell the
    // bars from it.
    for (const int Row : {3, 11, 19}) {
        EXPECT_EQ(Image.pixelColor(12, Row).alpha(), 255) << Row;
        EXPECT_EQ(without_alpha(Image.pixelColor(12, Row)), Colour) << Row;
    }
    // The gap between the first two bars.
    EXPECT_EQ(Image.pixelColor(12, 7).alpha(), 0);
    EXPECT_EQ(Image.pixelColor(0, 0).alpha(), 0);
}

}  // namespace

TEST(PanelToggleIconFactory, DockToggleCarriesTheBarsInEachStatesColour) {
    const QIcon Icon = PanelToggleIconFactory::dock_toggle_icon(24);
    // The bars, never a cross, beside the heading: open in the muted colour, collapsed in
    // the accent.
    expect_menu(icon_image(Icon, 24, QIcon::Normal, QIcon::Off), EXPANDED);
    expect_menu(icon_image(Icon, 24, QIcon::Normal, QIcon::On));

    // A checkable button picks the drawing from its checked state by itself.
    QToolButton Button;
    Button.setCheckable(true);
    Button.setIcon(Icon);
    Button.setChecked(true);
    // An equal cacheKey means that the button still holds the icon it was given; nothing was
    // swapped in when it was checked.
    EXPECT_EQ(Button.icon().cacheKey(), Icon.cacheKey());
}

TEST(PanelToggleIconFactory, StateIconIsOneDrawingForBothStates) {
    // The flag says whether the panel is collapsed: true draws the bars, false the cross.
    const QIcon Collapsed = PanelToggleIconFactory::state_icon(24, true);
    expect_menu(icon_image(Collapsed, 24, QIcon::Normal, QIcon::Off));
    EXPECT_EQ(icon_image(Collapsed, 24, QIcon::Normal, QIcon::On),
              icon_image(Collapsed, 24, QIcon::Normal, QIcon::Off));
    const QIcon Expanded = PanelToggleIconFactory::state_icon(24, false);
    // The cross is checked in the On state and then compared with Off, which covers both.
    expect_cross(icon_image(Expanded, 24, QIcon::Normal, QIcon::On));
    EXPECT_EQ(icon_image(Expanded, 24, QIcon::Normal, QIcon::On), icon_image(Expanded, 24, QIcon::Normal, QIcon::Off));
}

TEST(PanelToggleIconFactory, PixmapSideRoundsHalfToEven) {
    // 26 * 1.25 = 32.5 goes down to 32 and 26 * 1.75 = 45.5 goes up to 46: a half goes to the even
    // side. A size of 0 still gives one pixel.
    const struct {
        double Ratio;
        int SizePx, DeviceSide;
    } Cases[] = {{2.0, 26, 52}, {1.5, 26, 39}, {1.25, 26, 32}, {1.75, 26, 46}, {1.0, 26, 26}, {1.0, 0, 1}};
    for (const auto& Case : Cases) {
        const ScopedIconRatio Ratio(Case.Ratio);
        const QPixmap Pixmap = WidgetKitProbe::panel_toggle_icon(Case.SizePx, COLLAPSED, true);
        EXPECT_EQ(Pixmap.size(), QSize(Case.DeviceSide, Case.DeviceSide)) << Case.Ratio;
        EXPECT_DOUBLE_EQ(Pixmap.devicePixelRatio(), Case.Ratio);
    }
}

TEST(PanelToggleIconFactory, ColoursAreTokensOnly) {
    // A hex colour, a misspelled token and an empty name are all refused, first as the open colour
    // and then as the collapsed one beside a good first token. Both are resolved when the icon is
    // made, not when it is painted.
    for (const char* Token : {"#ff0000", "panel_expandd", ""}) {
        EXPECT_THROW(PanelToggleIconFactory::dock_toggle_icon(26, QString::fromLatin1(Token)), ColorTokenError)
            << Token;
        EXPECT_THROW(
            PanelToggleIconFactory::dock_toggle_icon(26, QStringLiteral("panel_expanded"), QString::fromLatin1(Token)),
            ColorTokenError)
            << Token;
    }
}
