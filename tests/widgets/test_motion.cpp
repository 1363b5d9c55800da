/*
 * Runs MotionFactory's fades and CrossFadeStackedWidget, which lays a picture of the old page over
 * the new one and fades the picture out. The fixture forces motion on before each of its tests,
 * then drops the override and runs pending deferred deletes. A fade is reached through the
 * widget's ANIMATION_PROPERTY, and finish_fade jumps it to its end, so the tests hardly depend on
 * real time. The stack tests share a shown stack of two pages and find its overlay label by object
 * name.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QGraphicsBlurEffect>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <memory>
#include <vector>

#include "tests/support/widget_kit_probe.h"
#include "widgets/motion.h"

namespace {

class MotionTest : public ::testing::Test {
protected:
    // Overrides the platform's own setting, so that the fades run whatever the machine prefers.
    void SetUp() override { MotionFactory::set_reduced_motion(false); }
    void TearDown() override {
        // nullopt hands the choice back to the platform, so no override leaks into the next test.
        MotionFactory::set_reduced_motion(std::nullopt);
        flush_deletes();
    }

    // deleteLater() only posts an event, and a test body does not return to an event loop, so the
    // objects live on until their DeferredDelete events are sent here. The null receiver means the
    // pending deletes of all objects.
    static void flush_deletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};

// A widget without the property gives an invalid QVariant, which value() turns into a null
// QPointer. The pointer also becomes null by itself once the animation is deleted.
QPointer<QPropertyAnimation> animation_of(const QWidget& Widget) {
    return Widget.property(ANIMATION_PROPERTY).value<QPointer<QPropertyAnimation>>();
}

// Runs the widget's fade to its end, as the event loop would after its duration.
void finish_fade(const QWidget& Widget) {
    // A local copy, since the end of a fade may clear the property. Reaching the duration stops a
    // running animation, which emits finished() before setCurrentTime() returns, so the caller can
    // check the end state on the next line.
    QPointer<QPropertyAnimation> Animation = animation_of(Widget);
    ASSERT_FALSE(Animation.isNull());
    Animation->setCurrentTime(Animation->duration());
}

// Gives -1.0, outside the range of an opacity, when the widget has no effect or one of another
// kind; a comparison with a real opacity then fails instead of passing by chance.
double opacity_of(const QWidget& Widget) {
    auto* Effect = qobject_cast<QGraphicsOpacityEffect*>(Widget.graphicsEffect());
    return Effect != nullptr ? Effect->opacity() : -1.0;
}

}  // namespace

TEST(MotionClamp, BoundsEveryDuration) {
    // Negative values rise to 0, a fraction is dropped rather than rounded (150.9 gives 150), and
    // 200 is the ceiling, which 200 itself still passes.
    const std::vector<std::pair<double, int>> Cases{{-5, 0}, {0, 0}, {150.9, 150}, {200, 200}, {1000, 200}};
    for (const auto& [Given, Expected] : Cases) {
        EXPECT_EQ(WidgetKitProbe::clamp_duration(Given), Expected) << Given;
    }
}

TEST_F(MotionTest, FadeInRemovesItsEffectAtTheEnd) {
    QWidget Widget;
    // A widget holds one graphics effect at a time, and setting another deletes the one before, so
    // the fade displaces this blur for good.
    Widget.setGraphicsEffect(new QGraphicsBlurEffect);
    MotionFactory::fade_in(&Widget, 500);
    ASSERT_FALSE(animation_of(Widget).isNull());
    // The 500 ms asked for are cut to the limit.
    EXPECT_EQ(animation_of(Widget)->duration(), MAX_DURATION_MS);
    EXPECT_EQ(animation_of(Widget)->easingCurve().type(), QEasingCurve::OutCubic);
    // The widget is transparent as soon as fade_in returns, before the first tick, so it does not
    // flash at full opacity.
    EXPECT_DOUBLE_EQ(opacity_of(Widget), 0.0);
    finish_fade(Widget);
    EXPECT_EQ(Widget.graphicsEffect(), nullptr) << "the blur was lost to the fade, the fade's effect removed";
    EXPECT_FALSE(Widget.property(ANIMATION_PROPERTY).isValid());
}

TEST_F(MotionTest, FadeOutKeepsItsEffectThenCallsBack) {
    QWidget Widget;
    int Calls = 0;
    MotionFactory::fade_out(&Widget, [&] { ++Calls; });
    EXPECT_EQ(animation_of(Widget)->duration(), TOAST_FADE_MS);
    EXPECT_EQ(Calls, 0);
    finish_fade(Widget);
    EXPECT_EQ(Calls, 1);
    // The effect has to stay at 0.0: without it the widget would be drawn at full opacity again.
    EXPECT_DOUBLE_EQ(opacity_of(Widget), 0.0);

    // A null widget: nothing, and no callback.
    MotionFactory::fade_out(nullptr, [&] { ++Calls; });
    EXPECT_EQ(Calls, 1);
}

TEST_F(MotionTest, ANewerFadeSupersedesTheRunningOne) {
    QWidget Widget;
    int FirstCalls = 0;
    MotionFactory::fade_out(&Widget, [&] { ++FirstCalls; });
    // Held as a QPointer, so that the test can see the replaced animation being deleted.
    QPointer<QPropertyAnimation> First = animation_of(Widget);
    MotionFactory::fade_in(&Widget);
    // The old fade is stopped at once but still exists here; it is gone only after the deferred
    // deletes have run.
    EXPECT_EQ(First->state(), QAbstractAnimation::Stopped);
    EXPECT_NE(animation_of(Widget), First);
    finish_fade(Widget);
    flush_deletes();
    EXPECT_TRUE(First.isNull());
    // Stopped before its end, the first fade never reports that it finished, so its callback is
    // dropped, not run late.
    EXPECT_EQ(FirstCalls, 0);
    EXPECT_EQ(Widget.graphicsEffect(), nullptr);
}

TEST_F(MotionTest, WithMotionOffEveryCallGivesItsEndState) {
    MotionFactory::set_reduced_motion(true);
    EXPECT_FALSE(MotionFactory::is_enabled());
    QWidget Widget;
    int Calls = 0;
    MotionFactory::fade_out(&Widget, [&] { ++Calls; });
    // With motion off the callback runs inside the fade_out call itself; there is no animation to
    // wait for.
    EXPECT_EQ(Calls, 1);
    MotionFactory::fade_in(&Widget);
    MotionFactory::stagger_in({&Widget});
    MotionFactory::cross_fade_from(&Widget, QPixmap(10, 10));
    // Read after all four calls: the widget ends fully visible with no effect, no animation and no
    // picture laid over it.
    EXPECT_EQ(Widget.graphicsEffect(), nullptr);
    EXPECT_FALSE(Widget.property(ANIMATION_PROPERTY).isValid());
    EXPECT_EQ(Widget.findChild<QLabel*>(), nullptr);

    // No override: this platform's setting reads as not set.
    MotionFactory::set_reduced_motion(std::nullopt);
    EXPECT_TRUE(MotionFactory::is_enabled());
}

TEST_F(MotionTest, StaggerAnimatesTheFirstTenRowsABeatApart) {
    // Declared before the layout and the rows, which it comes to own as their parent.
    QWidget List;
    auto* Layout = new QVBoxLayout(&List);
    QList<QWidget*> Rows;
    for (int Index = 0; Index < 25; ++Index) {
        Rows.append(new QLabel(QStringLiteral("Row %1").arg(Index)));
        Layout->addWidget(Rows.last());
    }
    List.show();
    MotionFactory::stagger_in(Rows);
    for (int Index = 0; Index < Rows.size(); ++Index) {
        // Rows 10 to 24 are left as they are: no animation and no effect, hence visible at once.
        const bool IsAnimated = Index < ROW_STAGGER_LIMIT;
        EXPECT_EQ(!animation_of(*Rows.at(Index)).isNull(), IsAnimated) << Index;
        EXPECT_EQ(Rows.at(Index)->graphicsEffect() != nullptr, IsAnimated) << Index;
    }
    EXPECT_EQ(animation_of(*Rows.at(0))->state(), QAbstractAnimation::Running);
    QPointer<QPropertyAnimation> Last = animation_of(*Rows.at(9));
    // Nine beats of 18 ms make the 162 ms; row 0 has no delay and is running already.
    EXPECT_EQ(Last->state(), QAbstractAnimation::Stopped) << "row 9 waits 162 ms";
    // A waiting row is already transparent, or it would show, vanish and then fade in.
    EXPECT_DOUBLE_EQ(opacity_of(*Rows.at(9)), 0.0);
    // On a slow machine the fade may have ended and been deleted between two polls, so a null
    // pointer counts as success and is tested before the pointer is used.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Last.isNull() || Last->state() == QAbstractAnimation::Running; }, 3000));

    // A fade superseded while it waits for its delay never starts.
    MotionFactory::stagger_in(Rows);
    QPointer<QPropertyAnimation> Waiting = animation_of(*Rows.at(5));
    MotionFactory::fade_in(Rows.at(5), 0);
    // No flush is needed here, unlike for a running fade: the waiting animation is gone when
    // fade_in returns.
    EXPECT_TRUE(Waiting.isNull());

    // An empty list is allowed and does nothing; the call only has to return.
    MotionFactory::stagger_in({});
}

TEST_F(MotionTest, CrossFadeNeedsAPicture) {
    QWidget Host;
    Host.resize(200, 100);
    MotionFactory::cross_fade_from(&Host, QPixmap());
    EXPECT_EQ(Host.findChild<QLabel*>(), nullptr);
}

namespace {

// A shown stack of two pages, each with one button.
struct ShownStack {
    // The first page added becomes the current one, so each test starts on index 0. The size is
    // set before the stack is shown, and the stack must be shown, because a hidden one switches
    // without a fade.
    ShownStack() {
        for (const QString& Name : {QStringLiteral("Dashboard"), QStringLiteral("Profile")}) {
            auto* Page = new QWidget;
            auto* Layout = new QVBoxLayout(Page);
            Layout->addWidget(new QPushButton(Name));
            Stack.addWidget(Page);
        }
        Stack.resize(400, 300);
        Stack.show();
    }
    // Null while no cross-fade is running.
    QLabel* overlay() const { return Stack.findChild<QLabel*>(QStringLiteral("MotionCrossFade")); }
    QWidget* page(int Index) const { return Stack.widget(Index); }
    CrossFadeStackedWidget Stack;
};

}  // namespace

TEST_F(MotionTest, StackCrossFadesAPictureOfTheOldPage) {
    ShownStack Shown;
    // Starts as true, so the test also fails if the listener is never called. The listener must
    // find the page switched and no overlay there yet.
    bool OverlayExistedForListener = true;
    QObject::connect(&Shown.Stack, &QStackedWidget::currentChanged,
                     [&] { OverlayExistedForListener = Shown.overlay() != nullptr; });
    Shown.Stack.setCurrentIndex(1);
    EXPECT_EQ(Shown.Stack.currentIndex(), 1);
    EXPECT_FALSE(OverlayExistedForListener);
    QPointer<QLabel> Overlay = Shown.overlay();
    ASSERT_FALSE(Overlay.isNull());
    EXPECT_EQ(Overlay->geometry(), Shown.Stack.rect());
    // The picture starts opaque and hides the new page, which then appears as the picture fades.
    EXPECT_DOUBLE_EQ(opacity_of(*Overlay), 1.0);
    EXPECT_EQ(Shown.page(1)->graphicsEffect(), nullptr) << "live pages never carry an effect";
    // Clicks already reach the new page.
    EXPECT_EQ(Shown.Stack.childAt(Shown.page(1)->findChild<QPushButton*>()->geometry().center()),
              Shown.page(1)->findChild<QPushButton*>());
    // The overlay keeps the geometry it began with.
    Shown.Stack.resize(500, 350);
    EXPECT_EQ(Overlay->size(), QSize(400, 300));

    finish_fade(*Overlay);
    // Runs the deletes that the end of the fade has posted, so that the overlay is really gone.
    flush_deletes();
    EXPECT_TRUE(Overlay.isNull());

    // setCurrentWidget fades the same way.
    Shown.Stack.setCurrentWidget(Shown.page(0));
    EXPECT_EQ(Shown.Stack.currentIndex(), 0);
    EXPECT_NE(Shown.overlay(), nullptr);
}

TEST_F(MotionTest, StackSwitchesWithoutAFadeWhenNoneCanRun) {
    ShownStack Shown;
    Shown.Stack.setCurrentIndex(0);  // the page already current
    EXPECT_EQ(Shown.overlay(), nullptr);

    Shown.Stack.hide();
    Shown.Stack.setCurrentIndex(1);
    EXPECT_EQ(Shown.Stack.currentIndex(), 1);
    EXPECT_EQ(Shown.overlay(), nullptr);

    Shown.Stack.show();
    MotionFactory::set_reduced_motion(true);
    // Created after the earlier switches, so it counts only the one below: without a fade,
    // currentChanged is still emitted, and once.
    QSignalSpy Changed(&Shown.Stack, &QStackedWidget::currentChanged);
    Shown.Stack.setCurrentIndex(0);
    EXPECT_EQ(Shown.Stack.currentIndex(), 0);
    EXPECT_EQ(Changed.count(), 1);
    EXPECT_EQ(Shown.overlay(), nullptr);
    // The stack is visible here, so it is the motion setting alone that yields no picture.
    EXPECT_TRUE(WidgetKitProbe::snapshot(Shown.Stack).isNull());
}
