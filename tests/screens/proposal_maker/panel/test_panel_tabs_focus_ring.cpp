// The side panel's tabs reached with Tab: the tab with the keyboard focus is ringed at 3:1 at
// least against the panel, unlike the selected tab's own frame, and the ring moves nothing.
#include <gtest/gtest.h>
#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

#include "desktop/look/theme.h"
#include "screens/proposal_maker/chrome/chrome_style.h"

namespace {

double contrast(const QColor& One, const QColor& Other) {
    return contrast_ratio(One.name(), Other.name());
}

// The strongest contrast against Ground along the middle row of Rect's left edge (its first
// three pixels: the ring sits inside the tab).
double edge_contrast(const QImage& Shot, const QRect& Rect, const QColor& Ground) {
    double Strongest = 1.0;
    for (int X = Rect.left(); X < Rect.left() + 3; ++X) {
        Strongest = std::max(Strongest, contrast(Shot.pixelColor(X, Rect.center().y()), Ground));
    }
    return Strongest;
}

}  // namespace

TEST(PanelTabs, TheTabWithTheKeyboardFocusShowsTheRingUnlikeTheSelectedOne) {
    QWidget Panel;
    Panel.setStyleSheet(QStringLiteral("background:") + COLORS["chrome"] + QStringLiteral(";"));
    auto* Layout = new QVBoxLayout(&Panel);
    auto* Tabs = new QTabWidget;
    Tabs->setObjectName(QStringLiteral("ProposalRightTabs"));
    Tabs->setStyleSheet(screen_style::_side_tabs_stylesheet());
    Tabs->addTab(new QWidget, QStringLiteral("Sections"));
    Tabs->addTab(new QWidget, QStringLiteral("Donor Reqs"));
    Tabs->tabBar()->setDrawBase(false);
    auto* Elsewhere = new QPushButton(QStringLiteral("Elsewhere"));
    Layout->addWidget(Tabs);
    Layout->addWidget(Elsewhere);
    Panel.resize(360, 240);
    Panel.show();
    QApplication::setActiveWindow(&Panel);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Panel));
    QTabBar* Bar = Tabs->tabBar();
    const QColor Ground(COLORS["chrome"]);

    Elsewhere->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([Elsewhere] { return Elsewhere->hasFocus(); }, 5000));
    const QRect Selected = Bar->tabRect(0);
    const QImage Resting = Bar->grab().toImage();
    // The selected tab's frame is a quiet border, no ring.
    EXPECT_LT(edge_contrast(Resting, Selected, Ground), 3.0);

    Bar->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([Bar] { return Bar->hasFocus(); }, 5000));
    const QImage Focused = Bar->grab().toImage();
    EXPECT_GE(edge_contrast(Focused, Bar->tabRect(0), Ground), 3.0);
    EXPECT_EQ(Bar->tabRect(0), Selected) << "the ring moves the tab";

    // The arrows move the selection and the ring with it; the tab left behind shows none.
    QTest::keyClick(Bar, Qt::Key_Right);
    ASSERT_EQ(Bar->currentIndex(), 1);
    const QImage Moved = Bar->grab().toImage();
    EXPECT_GE(edge_contrast(Moved, Bar->tabRect(1), Ground), 3.0);
    EXPECT_LT(edge_contrast(Moved, Bar->tabRect(0), Ground), 3.0);
}
