#include <gtest/gtest.h>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFontComboBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTabBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <functional>
#include <vector>

#include "widgets/field_wheel_guard.h"

// The wheel over a form in a scroll area, with the application-wide guard installed as the
// program installs it at start-up.

namespace {

void wheel(QWidget* Target, int Notches) {
    const QPointF Inside(Target->width() / 2.0, Target->height() / 2.0);
    QWheelEvent Event(Inside, Target->mapToGlobal(Inside), QPoint(), QPoint(0, 120 * Notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(Target, &Event);
}

// A tall form that scrolls, with one field of each stepping kind and a plain field that
// holds the focus.
struct ScrollingForm {
    ScrollingForm() {
        install_field_wheel_guard(qApp);
        auto* Form = new QWidget;
        auto* Layout = new QVBoxLayout(Form);
        Layout->addWidget(Other);
        Spin->setRange(0, 100);
        Spin->setValue(50);
        Combo->addItems({QStringLiteral("Odisha"), QStringLiteral("Kerala"), QStringLiteral("Assam")});
        Combo->setCurrentIndex(1);
        Slider->setRange(50, 200);
        Slider->setValue(100);
        Date->setDate(QDate(2026, 3, 5));
        for (QWidget* Field : fields()) {
            Layout->addWidget(Field);
        }
        Layout->addSpacing(2000);
        Scroll.setWidget(Form);
        Scroll.setWidgetResizable(true);
        Scroll.resize(400, 300);
        Scroll.show();
        QApplication::setActiveWindow(&Scroll);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&Scroll));
        Other->setFocus();
        Scroll.verticalScrollBar()->setValue(0);
    }
    std::vector<QWidget*> fields() const { return {Spin, Combo, Fonts, Slider, Date}; }
    QString value_of(QWidget* Field) const {
        if (Field == Spin) {
            return QString::number(Spin->value());
        }
        if (Field == Slider) {
            return QString::number(Slider->value());
        }
        if (Field == Date) {
            return Date->date().toString(Qt::ISODate);
        }
        return static_cast<QComboBox*>(Field)->currentText();
    }

    QScrollArea Scroll;
    QLineEdit* Other = new QLineEdit;
    QSpinBox* Spin = new QSpinBox;
    QComboBox* Combo = new QComboBox;
    QFontComboBox* Fonts = new QFontComboBox;
    QSlider* Slider = new QSlider(Qt::Horizontal);
    QDateEdit* Date = new QDateEdit;
};

}  // namespace

TEST(FieldWheelGuard, AFieldWithoutTheFocusPassesTheWheelToTheFormAroundIt) {
    ScrollingForm Shown;
    for (QWidget* Field : Shown.fields()) {
        const QString Before = Shown.value_of(Field);
        Shown.Scroll.verticalScrollBar()->setValue(0);
        wheel(Field, -1);
        wheel(Field, -1);
        EXPECT_EQ(Shown.value_of(Field), Before) << Field->metaObject()->className();
        EXPECT_GT(Shown.Scroll.verticalScrollBar()->value(), 0) << Field->metaObject()->className();
        // A notch never hands the field the keys either.
        EXPECT_FALSE(field_has_keyboard_focus(Field)) << Field->metaObject()->className();
        EXPECT_EQ(Field->focusPolicy(), Qt::StrongFocus) << Field->metaObject()->className();
    }
}

TEST(FieldWheelGuard, AFocusedFieldStepsUnlessItSwitchesWhatTheScreenShows) {
    ScrollingForm Shown;
    Shown.Spin->setFocus();
    wheel(Shown.Spin, 1);
    EXPECT_EQ(Shown.Spin->value(), 51);

    Shown.Combo->setProperty(WHEEL_NEVER_STEPS_PROPERTY, true);
    Shown.Combo->setFocus();
    wheel(Shown.Combo, -1);
    EXPECT_EQ(Shown.Combo->currentText(), QStringLiteral("Kerala"));
    // Keys still change it.
    QTest::keyClick(Shown.Combo, Qt::Key_Down);
    EXPECT_EQ(Shown.Combo->currentText(), QStringLiteral("Assam"));
}

TEST(FieldWheelGuard, AScrollBarKeepsTheWheel) {
    ScrollingForm Shown;
    QScrollBar* Bar = Shown.Scroll.verticalScrollBar();
    Bar->setValue(0);
    wheel(Bar, -1);
    EXPECT_GT(Bar->value(), 0);
}

// A notch over a tab strip never switches its page unless the strip holds the focus.
TEST(FieldWheelGuard, ATabBarSwitchesOnlyWithTheFocus) {
    ScrollingForm Shown;
    auto* Tabs = new QTabBar;
    Tabs->addTab(QStringLiteral("Sections"));
    Tabs->addTab(QStringLiteral("Donor Reqs"));
    Shown.Scroll.widget()->layout()->addWidget(Tabs);
    QApplication::processEvents();
    Shown.Scroll.ensureWidgetVisible(Tabs);
    EXPECT_TRUE(is_wheel_stepped_field(Tabs));
    wheel(Tabs, -1);
    wheel(Tabs, -1);
    EXPECT_EQ(Tabs->currentIndex(), 0);
    Tabs->setFocus();
    wheel(Tabs, -1);
    EXPECT_EQ(Tabs->currentIndex(), 1);
}
