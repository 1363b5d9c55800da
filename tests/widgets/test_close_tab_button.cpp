/*
 * Checks the size, colours, wording and tab lookup of the button that closes a tab. The fixture
 * writes the small font tier into config.json under a temporary home and reloads FontManager, so a
 * button built afterwards takes its measures from that tier. The drawing checks render icons to
 * images and compare single pixels with theme colours. The last test puts a button on a real
 * QTabBar and asks for its index as tabs move and go.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QImage>
#include <QTabBar>

#include "desktop/look/font_manager.h"
#include "desktop/look/theme.h"
#include "platform/app_paths.h"
#include "tests/support/icon_images.h"
#include "tests/support/temp_home.h"
#include "widgets/close_tab_button.h"
#include "widgets/icon_ratio.h"

namespace {

class CloseTabButtonTest : public TempHomeTest {
protected:
    void TearDown() override {
        FontManager::reload();
        TempHomeTest::TearDown();
    }
    // Replaces the settings with a file that holds just font_small, then reloads so that the new
    // tier counts. Call it before building the button whose size is to be checked.
    void use_small_tier(int Px) {
        write_test_file(QDir(data_dir_path()).filePath(QStringLiteral("config.json")),
                        QStringLiteral(R"({"font_small": %1})").arg(Px).toUtf8());
        FontManager::reload();
    }
};

}  // namespace

TEST_F(CloseTabButtonTest, SizesFollowTheSmallTier) {
    // The side is the span plus 8, the radius is half the side, and the device side is twice the
    // side. A tier of 16 gives 16 + 8 = 24, 24 / 2 = 12 and 24 × 2 = 48.
    const struct {
        int SmallTier, Span, Side, Radius, DeviceSideAtRatio2;
    } Cases[] = {
        {12, 12, 20, 10, 40},
        {16, 16, 24, 12, 48},
        {18, 18, 26, 13, 52},
    };
    for (const auto& Case : Cases) {
        use_small_tier(Case.SmallTier);
        const CloseTabButton Button;
        EXPECT_EQ(Button.cross_span(), Case.Span) << Case.SmallTier;
        EXPECT_EQ(Button.size(), QSize(Case.Side, Case.Side)) << Case.SmallTier;
        EXPECT_EQ(Button.iconSize(), QSize(Case.Side, Case.Side)) << Case.SmallTier;
        EXPECT_TRUE(Button.styleSheet().contains(QStringLiteral("border-radius:%1px;").arg(Case.Radius)))
            << Button.styleSheet().toStdString();
        EXPECT_EQ(close_button_size(), Case.Side);

        // The forced ratio lasts until the end of this loop pass, so the plain icon drawn after
        // the loop gets the screen's own ratio again.
        const ScopedIconRatio Ratio(2.0);
        const QPixmap Pixmap = paint_cross_icon(Case.Span, COLORS[QStringLiteral("danger")], Case.Side)
                                   .pixmap(QSize(Case.Side, Case.Side), 2.0);
        EXPECT_EQ(Pixmap.size(), QSize(Case.DeviceSideAtRatio2, Case.DeviceSideAtRatio2)) << Case.SmallTier;
        EXPECT_DOUBLE_EQ(Pixmap.devicePixelRatio(), 2.0);
    }
    // A tier below the floor still gives the floor; the rule is pure.
    EXPECT_EQ(cross_span_for(10), 12);
    // The tier of 10 is raised to a span of 12, and 12 + 8 gives the side of 20.
    EXPECT_EQ(button_size_for(cross_span_for(10)), 20);
    // With the screen's ratio of 1 the default icon is 20 × 20.
    use_small_tier(12);
    const QIcon Plain = paint_cross_icon(12, COLORS[QStringLiteral("danger")], 20);
    EXPECT_EQ(Plain.availableSizes(), QList<QSize>{QSize(20, 20)});
}

TEST_F(CloseTabButtonTest, CrossIsRedOnTransparentAndDarkensUnderThePointer) {
    CloseTabButton Button;
    EXPECT_EQ(Button.focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(Button.cursor().shape(), Qt::PointingHandCursor);
    const QColor Danger(COLORS[QStringLiteral("danger")]);
    const QColor DangerHover(COLORS[QStringLiteral("danger_hover")]);
    // The cross runs from (4, 4) to (16, 16): its middle is stroke, the corners are empty.
    QImage Rest = icon_image(Button.icon(), 20);
    EXPECT_EQ(without_alpha(Rest.pixelColor(10, 10)), Danger);
    EXPECT_EQ(qAlpha(Rest.pixel(0, 0)), 0);
    // This point is in the middle column but above the cross, which starts at 4, so an opaque
    // pixel here would mean that a backdrop is drawn into the icon.
    EXPECT_EQ(qAlpha(Rest.pixel(10, 2)), 0);

    // The events are sent straight to the button, which needs no shown window or real pointer.
    // sendEvent returns after the button has handled them, so the icon can be read at once.
    QEnterEvent Enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&Button, &Enter);
    EXPECT_EQ(without_alpha(icon_image(Button.icon(), 20).pixelColor(10, 10)), DangerHover);
    QEvent Leave(QEvent::Leave);
    QApplication::sendEvent(&Button, &Leave);
    EXPECT_EQ(without_alpha(icon_image(Button.icon(), 20).pixelColor(10, 10)), Danger);

    // Hover and pressed share the one soft fill.
    const QString Soft = COLORS[QStringLiteral("danger_soft")];
    EXPECT_TRUE(Button.styleSheet().contains(QStringLiteral("QToolButton:hover{background-color:") + Soft));
    EXPECT_TRUE(Button.styleSheet().contains(QStringLiteral("QToolButton:pressed{background-color:") + Soft));
}

TEST_F(CloseTabButtonTest, TooltipAndAccessibleNameQuoteTheTab) {
    CloseTabButton Button;
    EXPECT_EQ(Button.toolTip(), QStringLiteral("Close"));
    EXPECT_EQ(Button.accessibleName(), QStringLiteral("Close this grant call"));
    Button.set_tab_label(QStringLiteral("Water for Schools"));
    // The second label has to replace the first; a text that was appended to the old one would
    // fail below.
    Button.set_tab_label(QStringLiteral("Girls' Education 2027"));
    EXPECT_EQ(Button.toolTip(), QStringLiteral("Close \u201cGirls' Education 2027\u201d"));
    EXPECT_EQ(Button.accessibleName(), QStringLiteral("Close this grant call \u201cGirls' Education 2027\u201d"));
    EXPECT_TRUE(Button.accessibleDescription().isEmpty());
}

TEST_F(CloseTabButtonTest, ReplacesTheStylesButtonAndFollowsItsTab) {
    QTabBar Bar;
    Bar.setTabsClosable(true);
    Bar.setMovable(true);
    for (const char* Label : {"Call A", "Call B", "Call C"}) {
        Bar.addTab(QString::fromLatin1(Label));
    }
    const QTabBar::ButtonPosition Side = close_button_position();
    const QTabBar::ButtonPosition Other = Side == QTabBar::RightSide ? QTabBar::LeftSide : QTabBar::RightSide;
    EXPECT_EQ(Side, QTabBar::RightSide);  // the Linux styles put close buttons on the right

    CloseTabButton* Button = install_close_button(&Bar, 0, QStringLiteral("Call A"));
    EXPECT_EQ(Button->parent(), &Bar);
    EXPECT_EQ(Bar.tabButton(0, Side), Button);
    EXPECT_EQ(Bar.tabButton(0, Other), nullptr);  // one ✕ per tab
    EXPECT_EQ(index_of_close_button(&Bar, Button), 0);

    // The order becomes B, C, A. An index remembered from the installation would still be 0 and
    // would now name Call B.
    Bar.moveTab(0, 2);
    EXPECT_EQ(Bar.tabText(2), QStringLiteral("Call A"));
    EXPECT_EQ(index_of_close_button(&Bar, Button), 2);

    // QTabBar deletes a removed tab's button later, from the event loop, so the pointer can still
    // be passed in the next line as long as no events run in between.
    Bar.removeTab(2);
    EXPECT_EQ(index_of_close_button(&Bar, Button), -1);
}
