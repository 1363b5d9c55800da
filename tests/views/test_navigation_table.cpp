// The rail's two sheet builders: the pill's vertical margin keeps the 60 px row pitch
// without ever going negative, and the exact texts Qt is given.
#include <gtest/gtest.h>
#include <stdexcept>
#include <tuple>

#include "views/navigation_table.h"

namespace {

TEST(NavigationTable, LabelSheetForAnEighteenPixelLine) {
    EXPECT_EQ(NAV_BUTTON_STYLESHEET(),
              QStringLiteral("QPushButton{text-align:left; height:18px; margin:17px 0px 17px 2px; padding:4px 8px; "
                             "border-radius:8px; background-color:transparent; border:none; color:#666666;}"
                             "QPushButton:hover{background-color:#ebebeb;}"
                             "QPushButton:checked{background-color:#ebebeb; color:#171717;}"));
}

TEST(NavigationTable, LabelMarginTakesWhatTheRowLeaves) {
    const struct {
        int TextHeight;
        const char* Margin;
    } Cases[] = {
        {17, "margin:17px 0px 17px 2px"},  // 35 halved, remainder dropped: the row is 59 px
        {16, "margin:18px 0px 18px 2px"},  // exactly 60 px
        {52, "margin:0px 0px 0px 2px"},
        {53, "margin:0px 0px 0px 2px"},  // -1 before clamping, never negative
    };
    for (const auto& Case : Cases) {
        EXPECT_TRUE(nav_button_stylesheet(Case.TextHeight).contains(QString::fromLatin1(Case.Margin)))
            << Case.TextHeight << ": " << nav_button_stylesheet(Case.TextHeight).toStdString();
    }
}

TEST(NavigationTable, IconTileSheetWithARowTint) {
    EXPECT_EQ(nav_icon_button_stylesheet(QStringLiteral("nav_budget_soft")),
              QStringLiteral("QToolButton{border:none; background-color:transparent; margin:12px 0px; padding:0px;}"
                             "QToolButton:hover{border-radius:8px; background-color:#ebebeb;}"
                             "QToolButton:checked{border:none; border-radius:8px; background-color:#fce7f3;}"));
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
