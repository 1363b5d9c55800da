// The rail's two sheet builders: the pill's vertical margin keeps the row pitch
// without ever going negative, and the exact texts Qt is given.
#include <gtest/gtest.h>
#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <stdexcept>
#include <tuple>

#include "desktop/look/theme.h"
#include "views/navigation_table.h"

namespace {

TEST(NavigationTable, LabelSheetForAnEighteenPixelLine) {
    EXPECT_EQ(NAV_BUTTON_STYLESHEET(),
              QStringLiteral("QPushButton{text-align:left; height:18px; margin:13px 0px 13px 2px; padding:2px 6px; "
                             "border-radius:8px; background-color:transparent; border:2px solid transparent; "
                             "outline:none; color:#666666;}"
                             "QPushButton:hover{background-color:#ebebeb;}"
                             "QPushButton:checked{background-color:#ebebeb; color:#171717;}"
                             "QPushButton:focus{border-color:#155dfc;}"));
}

TEST(NavigationTable, LabelMarginTakesWhatTheRowLeaves) {
    const struct {
        int TextHeight;
        const char* Margin;
    } Cases[] = {
        {17, "margin:13px 0px 13px 2px"},  // 27 halved, remainder dropped: the row is 51 px
        {16, "margin:14px 0px 14px 2px"},  // exactly 52 px
        {44, "margin:0px 0px 0px 2px"},
        {45, "margin:0px 0px 0px 2px"},  // -1 before clamping, never negative
    };
    for (const auto& Case : Cases) {
        EXPECT_TRUE(nav_button_stylesheet(Case.TextHeight).contains(QString::fromLatin1(Case.Margin)))
            << Case.TextHeight << ": " << nav_button_stylesheet(Case.TextHeight).toStdString();
    }
}

TEST(NavigationTable, IconTileSheetWithARowTint) {
    EXPECT_EQ(nav_icon_button_stylesheet(QStringLiteral("nav_budget_soft")),
              QStringLiteral("QToolButton{border:2px solid transparent; border-radius:8px; "
                             "background-color:transparent; margin:8px 0px; padding:0px;}"
                             "QToolButton:hover{border-radius:8px; background-color:#ebebeb;}"
                             "QToolButton:checked{border-radius:8px; background-color:#fce7f3;}"
                             "QToolButton:focus{border-color:#155dfc;}"));
    EXPECT_TRUE(nav_button_stylesheet(18, QStringLiteral("nav_budget_soft"))
                    .contains(QStringLiteral("QPushButton:checked{background-color:#fce7f3; color:#171717;}")));
}

TEST(NavigationTable, UnknownTintMakesNoSheet) {
    EXPECT_THROW(nav_button_stylesheet(18, QStringLiteral("nav_nowhere_soft")), std::out_of_range);
    EXPECT_THROW(nav_icon_button_stylesheet(QStringLiteral("nav_nowhere_soft")), std::out_of_range);
}

}  // namespace

namespace {

TEST(NavigationTable, DockWidthsFromTheRailsMeasures) {
    // Icon column 44 px, layout margins 4 px each side, column gap 2 px, labels 100 px.
    for (const auto& [Chrome, Collapsed, Expanded] : {std::tuple{0, 52, 154}, std::tuple{2, 54, 156}}) {
        const int CollapsedWidth = collapsed_nav_dock_width(44, 4, 4, Chrome);
        EXPECT_EQ(CollapsedWidth, Collapsed);
        EXPECT_EQ(expanded_nav_dock_width(CollapsedWidth, 2, 100), Expanded);
    }
}

TEST(NavigationTable, OnlyAPlausibleVisibleFrameCounts) {
    const struct {
        int Measured;
        bool IsVisible;
        std::optional<int> Kept;
    } Cases[] = {{2, true, 2},
                 {0, true, 0},
                 {80, true, 80},
                 {81, true, std::nullopt},
                 {-1, true, std::nullopt},
                 {2, false, std::nullopt}};
    for (const auto& Case : Cases) {
        EXPECT_EQ(accepted_nav_dock_chrome(Case.Measured, Case.IsVisible), Case.Kept)
            << Case.Measured << (Case.IsVisible ? " shown" : " hidden");
    }
}

}  // namespace

namespace {

double contrast(const QColor& One, const QColor& Other) {
    return contrast_ratio(One.name(), Other.name());
}

}  // namespace

// A rail row or tile reached with Tab shows a ring of 3:1 at least against the rail, unlike
// the tint of the open row, and the ring moves nothing: the row keeps its size.
TEST(NavigationTable, AFocusedRowOrTileShowsItsRing) {
    QWidget Rail;
    Rail.setStyleSheet(QStringLiteral("background:") + COLORS["surface"] + QStringLiteral(";"));
    auto* Row = new QPushButton(QStringLiteral("Dashboard"), &Rail);
    Row->setCheckable(true);
    Row->setStyleSheet(nav_button_stylesheet(QFontMetrics(Row->font()).height()));
    auto* Tile = new QToolButton(&Rail);
    Tile->setCheckable(true);
    Tile->setStyleSheet(nav_icon_button_stylesheet());
    Tile->setFixedSize(NAV_ICON_BUTTON_WIDTH, NAV_ROW_HEIGHT);
    Row->setGeometry(0, 0, 160, NAV_ROW_HEIGHT);
    Tile->move(200, 0);
    Rail.resize(260, NAV_ROW_HEIGHT);
    Rail.show();
    QApplication::setActiveWindow(&Rail);
    const QSize RowSize = Row->sizeHint();
    for (QWidget* Control : {static_cast<QWidget*>(Row), static_cast<QWidget*>(Tile)}) {
        Control->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([Control] { return Control->hasFocus(); }, 5000));
        // Grabbed with the rail behind it, as it shows.
        const QImage Shot = Rail.grab(Control->geometry()).toImage();
        // The ring runs down the left edge, inside the row's own margin.
        const int Left = Control == Row ? NAV_PILL_INDENT : 0;
        const QColor Ring = Shot.pixelColor(Left, Shot.height() / 2);
        EXPECT_GE(contrast(Ring, QColor(COLORS["surface"])), 3.0)
            << Control->metaObject()->className() << " " << Ring.name().toStdString();
    }
    EXPECT_EQ(Row->sizeHint(), RowSize);
}
