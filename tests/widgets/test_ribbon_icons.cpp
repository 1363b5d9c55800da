#include <gtest/gtest.h>
#include <QImage>

#include "desktop/look/theme.h"
#include "tests/support/icon_images.h"
#include "tests/support/widget_kit_probe.h"
#include "widgets/icon_ratio.h"
#include "widgets/outline_glyph.h"
#include "widgets/ribbon_icons.h"

namespace {

const QString PLUS_BODY = QStringLiteral(R"(<path d="M5 12h14"/><path d="M12 5v14"/>)");

}  // namespace

TEST(RibbonIconFactory, EightPixmapsThinOffHeavyOnDisabledGrey) {
    const QString Text = ThemeManager::color(QStringLiteral("text"));
    const QString Disabled = ThemeManager::color(QStringLiteral("text_disabled"));
    const auto plus = [&](const QString& Color, const char* Stroke) {
        const QString Document = QStringLiteral(
                                     "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\" "
                                     "fill=\"none\" stroke=\"") +
                                 Color + QStringLiteral("\" stroke-width=\"") + QLatin1String(Stroke) +
                                 QStringLiteral("\" stroke-linecap=\"round\" stroke-linejoin=\"round\">") + PLUS_BODY +
                                 QStringLiteral("</svg>");
        EXPECT_EQ(Document, outline_svg_document(PLUS_BODY, Color, QString::fromLatin1(Stroke).toDouble()));
        return drawn_svg(Document, 16);
    };
    const QIcon Icon = RibbonIconFactory::icon(QStringLiteral("plus"));
    const QIcon Emphasized = RibbonIconFactory::icon(QStringLiteral("plus"), 16, QStringLiteral("text"), true);
    for (const QIcon::Mode Mode : {QIcon::Normal, QIcon::Active, QIcon::Selected, QIcon::Disabled}) {
        const QString Color = Mode == QIcon::Disabled ? Disabled : Text;
        EXPECT_EQ(icon_image(Icon, 16, Mode, QIcon::Off), plus(Color, "2.250")) << Mode;
        EXPECT_EQ(icon_image(Icon, 16, Mode, QIcon::On), plus(Color, "3.750")) << Mode;
        EXPECT_EQ(icon_image(Emphasized, 16, Mode, QIcon::Off), plus(Color, "3.750")) << Mode;
    }
}

TEST(RibbonIconFactory, ColoursComeFromTheTokenOnTransparent) {
    const QIcon OnAccent = RibbonIconFactory::icon(QStringLiteral("plus"), 16, QStringLiteral("on_accent"));
    // (4, 7) lies inside the heavy bar of the plus; (0, 0) outside every stroke.
    const struct {
        QIcon::Mode Mode;
        const char* Color;
    } Cases[] = {{QIcon::Normal, "#ffffff"},
                 {QIcon::Active, "#ffffff"},
                 {QIcon::Selected, "#ffffff"},
                 {QIcon::Disabled, "#a1a1a1"}};
    for (const auto& Case : Cases) {
        const QImage Image = icon_image(OnAccent, 16, Case.Mode, QIcon::On);
        EXPECT_EQ(Image.pixelColor(4, 7).alpha(), 255) << Case.Mode;
        EXPECT_EQ(without_alpha(Image.pixelColor(4, 7)), QColor(QString::fromLatin1(Case.Color))) << Case.Mode;
        EXPECT_EQ(Image.pixelColor(0, 0).alpha(), 0) << Case.Mode;
        EXPECT_EQ(icon_image(OnAccent, 16, Case.Mode, QIcon::Off).pixelColor(0, 0).alpha(), 0) << Case.Mode;
    }
}

TEST(RibbonIconFactory, PixmapSideRoundsHalfToEven) {
    const struct {
        double Ratio;
        int SizePx, DeviceSide;
    } Cases[] = {{2.0, 16, 32}, {1.25, 14, 18}, {1.5, 15, 22}, {1.0, 16, 16}, {1.0, 0, 1}};
    for (const auto& Case : Cases) {
        const ScopedIconRatio Ratio(Case.Ratio);
        const QPixmap Pixmap = WidgetKitProbe::ribbon_icon(PLUS_BODY, QStringLiteral("#171717"), Case.SizePx);
        EXPECT_EQ(Pixmap.size(), QSize(Case.DeviceSide, Case.DeviceSide)) << Case.Ratio << " " << Case.SizePx;
        EXPECT_DOUBLE_EQ(Pixmap.devicePixelRatio(), Case.Ratio);
    }
}

TEST(RibbonIconFactory, EveryGlyphDrawsAndUnknownNamesGiveNothing) {
    const QStringList Names = RibbonIconFactory::names();
    EXPECT_EQ(Names.size(), 21);
    for (const QString& Name : Names) {
        const QImage Image = icon_image(RibbonIconFactory::icon(Name), 16, QIcon::Normal, QIcon::Off);
        bool IsInked = false;
        for (int Y = 0; Y < Image.height() && !IsInked; ++Y) {
            for (int X = 0; X < Image.width() && !IsInked; ++X) {
                IsInked = Image.pixelColor(X, Y).alpha() > 0;
            }
        }
        EXPECT_TRUE(IsInked) << Name.toStdString();
    }
    EXPECT_TRUE(RibbonIconFactory::icon(QStringLiteral("Plus"), 16, QStringLiteral("no_such_token")).isNull());
    EXPECT_THROW(RibbonIconFactory::icon(QStringLiteral("plus"), 16, QStringLiteral("no_such_token")), ColorTokenError);
}
