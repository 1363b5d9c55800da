// A ribbon tool that has the keyboard focus looks unlike one that is checked (Bold on, a
// heading level chosen): the ring differs from the checked outline, and shows against the
// ribbon at 3:1 at least.
#include <gtest/gtest.h>
#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QTest>

#include "desktop/look/theme.h"
#include "screens/proposal_maker/chrome/chrome_style.h"

namespace {

// The colour of the button's outline: the middle of its top edge.
QColor outline_of(QPushButton& Button) {
    const QImage Shot = Button.grab().toImage();
    return Shot.pixelColor(Shot.width() / 2, 0);
}

double contrast(const QColor& One, const QColor& Other) {
    return contrast_ratio(One.name(), Other.name());
}

}  // namespace

TEST(RibbonFocusRing, AFocusedToolLooksUnlikeACheckedOne) {
    QWidget Ribbon;
    Ribbon.setStyleSheet(QStringLiteral("background:") + COLORS["surface"] + QStringLiteral(";"));
    auto* Checked = new QPushButton(QStringLiteral("B"), &Ribbon);
    auto* Focused = new QPushButton(QStringLiteral("I"), &Ribbon);
    for (QPushButton* Tool : {Checked, Focused}) {
        Tool->setCheckable(true);
        Tool->setStyleSheet(screen_style::_ribbon_icon_stylesheet());
        Tool->setFixedSize(28, 28);
    }
    Checked->move(0, 0);
    Focused->move(40, 0);
    Checked->setChecked(true);
    Ribbon.resize(80, 30);
    Ribbon.show();
    QApplication::setActiveWindow(&Ribbon);
    Focused->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([Focused] { return Focused->hasFocus(); }, 5000));
    const QColor Ring = outline_of(*Focused);
    const QColor CheckedOutline = outline_of(*Checked);
    EXPECT_NE(Ring.rgb(), CheckedOutline.rgb()) << Ring.name().toStdString();
    EXPECT_GE(contrast(Ring, QColor(COLORS["surface"])), 3.0) << Ring.name().toStdString();
    EXPECT_GE(contrast(Ring, CheckedOutline), 1.5)
        << Ring.name().toStdString() << " vs " << CheckedOutline.name().toStdString();
}

// A checked tool carries a mark of its own that reads at 3:1 against the ribbon (its fill alone
// is too pale to): a bar along its foot, kept while it has the focus, and never on a tool that
// is only focused.
TEST(RibbonFocusRing, ACheckedToolCarriesAMarkAFocusedOneDoesNot) {
    QWidget Ribbon;
    Ribbon.setStyleSheet(QStringLiteral("background:") + COLORS["surface"] + QStringLiteral(";"));
    auto* Checked = new QPushButton(QStringLiteral("B"), &Ribbon);
    auto* Focused = new QPushButton(QStringLiteral("I"), &Ribbon);
    for (QPushButton* Tool : {Checked, Focused}) {
        Tool->setCheckable(true);
        Tool->setStyleSheet(screen_style::_ribbon_icon_stylesheet());
        Tool->setFixedSize(28, 28);
    }
    Focused->move(40, 0);
    Checked->setChecked(true);
    Ribbon.resize(80, 30);
    Ribbon.show();
    QApplication::setActiveWindow(&Ribbon);
    const QColor Surface(COLORS["surface"]);
    // The foot of a tool, above the focus ring's two pixels.
    const auto foot_of = [&Ribbon](QPushButton& Tool) {
        const QImage Shot = Ribbon.grab().toImage();
        return Shot.pixelColor(Tool.geometry().center().x(), Tool.geometry().bottom() - 2);
    };
    Focused->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([Focused] { return Focused->hasFocus(); }, 5000));
    EXPECT_GE(contrast(foot_of(*Checked), Surface), 3.0) << foot_of(*Checked).name().toStdString();
    EXPECT_LT(contrast(foot_of(*Focused), Surface), 1.5) << foot_of(*Focused).name().toStdString();
    Checked->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([Checked] { return Checked->hasFocus(); }, 5000));
    EXPECT_GE(contrast(foot_of(*Checked), Surface), 3.0) << foot_of(*Checked).name().toStdString();
}
