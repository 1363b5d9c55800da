/*
 * Checks the globe that shows the connection state, from its SVG source through the cached pixmaps
 * to the blinking widget and the call that adds it to a top panel. The widget tests compare pixmap
 * cache keys, so they rest on the factory handing out one shared pixmap for the same state, side
 * and ratio. They change the state by emitting the monitor's StateChanged by hand and read the
 * widget right after. Blinking runs on real timers, so those checks wait in the event loop for a
 * given pixmap to appear.
 */
#include <gtest/gtest.h>
#include <QHBoxLayout>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include "desktop/look/theme.h"
#include "services/local/connectivity_monitor.h"
#include "tests/support/widget_kit_probe.h"
#include "widgets/connectivity_indicator.h"

namespace {

// The cache key identifies the pixmap's data. Equal keys mean that the widget shows the very
// pixmap the factory keeps, not just one that looks the same.
qint64 shown_key(const ConnectivityIndicatorWidget& Indicator) {
    return Indicator.pixmap().cacheKey();
}

// Asks for a ratio of 1.0, so the key matches the widget's when the widget renders at that ratio
// too.
qint64 globe_key(ConnectivityState State) {
    return ConnectivityIconFactory::pixmap(State, ICON_SIZE_PX, 1.0).cacheKey();
}

qint64 blank_key() {
    return ConnectivityIconFactory::blank_pixmap(ICON_SIZE_PX, 1.0).cacheKey();
}

// Finds the timer that ends the blinking among the indicator's children, by its being single-shot;
// a repeating timer is passed over. The first match wins, so another single-shot child timer would
// make the result ambiguous. Returns null when there is none.
QTimer* stop_timer_of(ConnectivityIndicatorWidget& Indicator) {
    for (QTimer* Timer : Indicator.findChildren<QTimer*>()) {
        if (Timer->isSingleShot()) {
            return Timer;
        }
    }
    return nullptr;
}

}  // namespace

TEST(ConnectivityIconFactory, GlobeDocumentsAndTheOfflineSlash) {
    const QString Connected = ConnectivityIconFactory::svg_source(ConnectivityState::CONNECTED);
    // The connected globe is compared as a whole string, so a new attribute order or spacing fails
    // here as well. The other two states are checked by the parts that set them apart.
    EXPECT_EQ(
        Connected,
        QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"20\" viewBox=\"0 0 20 20\">"
                       "<circle cx=\"10\" cy=\"10\" r=\"8\" fill=\"none\" stroke=\"#197b49\" stroke-width=\"1.7\"/>"
                       "<path d=\"M2 10h16M10 2c2.6 2.5 2.6 13.5 0 16M10 2c-2.6 2.5-2.6 13.5 0 16\" "
                       "stroke=\"#197b49\" stroke-width=\"1.3\" fill=\"none\"/></svg>"));
    const QString Offline = ConnectivityIconFactory::svg_source(ConnectivityState::DISCONNECTED);
    EXPECT_TRUE(Offline.contains(QStringLiteral("stroke=\"#a1a1a1\"")));
    // The slash has to be the last element, because SVG paints in document order and an earlier
    // slash would lie under the globe.
    EXPECT_TRUE(
        Offline.endsWith(QStringLiteral("<path d=\"M2 2l16 16\" stroke=\"#c0392b\" stroke-width=\"1.8\" "
                                        "stroke-linecap=\"round\"/></svg>")));
    const QString Trying = ConnectivityIconFactory::svg_source(ConnectivityState::TRYING);
    EXPECT_TRUE(Trying.contains(QStringLiteral("stroke=\"#8a5b12\"")));
    EXPECT_FALSE(Trying.contains(QStringLiteral("M2 2l16 16")));
    EXPECT_FALSE(Connected.contains(QStringLiteral("M2 2l16 16")));

    // The slash crosses the offline globe's top-left, where the other globes are empty.
    const QImage OfflineImage = WidgetKitProbe::connectivity_icon(ConnectivityState::DISCONNECTED, 20, 1.0).toImage();
    const QImage TryingImage = WidgetKitProbe::connectivity_icon(ConnectivityState::TRYING, 20, 1.0).toImage();
    // The centre of this pixel, (5.5, 5.5), is about 6.4 from the globe's centre at (10, 10). The
    // ring has radius 8 and width 1.7 and so begins at 7.15, which leaves the slash as the one
    // stroke that can colour the pixel.
    EXPECT_GT(qAlpha(OfflineImage.pixel(5, 5)), 128);
    EXPECT_EQ(qAlpha(TryingImage.pixel(5, 5)), 0);
}

TEST(ConnectivityIconFactory, PixmapSidesTruncateAndShareTheCache) {
    // The device side is 16 times the ratio without its fraction: 16 × 1.33 = 21.28 gives 21.
    const struct {
        double Ratio;
        int DeviceSide;
    } Cases[] = {{1.0, 16}, {2.0, 32}, {1.5, 24}, {1.25, 20}, {1.33, 21}};
    for (const auto& Case : Cases) {
        const QPixmap Globe = ConnectivityIconFactory::pixmap(ConnectivityState::CONNECTED, 16, Case.Ratio);
        EXPECT_EQ(Globe.size(), QSize(Case.DeviceSide, Case.DeviceSide)) << Case.Ratio;
        // The pixmap keeps the ratio that was asked for, although 21 / 16 is not exactly 1.33.
        EXPECT_DOUBLE_EQ(Globe.devicePixelRatio(), Case.Ratio);
        const QPixmap Blank = ConnectivityIconFactory::blank_pixmap(16, Case.Ratio);
        EXPECT_EQ(Blank.size(), Globe.size()) << Case.Ratio;
        // Probes the centre, where the globe's horizontal line would run.
        EXPECT_EQ(qAlpha(Blank.toImage().pixel(Case.DeviceSide / 2, Case.DeviceSide / 2)), 0);
    }
    // Ratios equal to two places share the pixmap rendered first.
    const QPixmap First = ConnectivityIconFactory::pixmap(ConnectivityState::TRYING, 16, 1.751);
    // Both ratios round to 1.75. The shared pixmap carries the ratio of the first request, so
    // asking for 1.749 gives back 1.751, and swapping the two calls would break the check below.
    const QPixmap Second = ConnectivityIconFactory::pixmap(ConnectivityState::TRYING, 16, 1.749);
    EXPECT_EQ(First.cacheKey(), Second.cacheKey());
    EXPECT_DOUBLE_EQ(Second.devicePixelRatio(), 1.751);
    // The probe has to draw its own pixmap: state, side and ratio are the same, yet the key
    // differs from the cached one.
    EXPECT_NE(WidgetKitProbe::connectivity_icon(ConnectivityState::TRYING, 16, 1.751).cacheKey(), First.cacheKey());
}

TEST(ConnectivityIndicator, FollowsTheMonitorAndBlinksWhileTrying) {
    ConnectivityMonitor Monitor;
    ConnectivityIndicatorWidget Indicator(&Monitor);
    EXPECT_EQ(Indicator.objectName(), QStringLiteral("ConnectivityIndicator"));
    EXPECT_EQ(Indicator.size(), QSize(ICON_SIZE_PX, ICON_SIZE_PX));
    EXPECT_EQ(Indicator.accessibleName(), QStringLiteral("Internet connection"));

    // An unstarted monitor is trying: the amber globe shows at once and blinks.
    EXPECT_EQ(shown_key(Indicator), globe_key(ConnectivityState::TRYING));
    EXPECT_EQ(Indicator.toolTip(), QStringLiteral("Trying to connect\u2026"));
    EXPECT_EQ(Indicator.accessibleDescription(), Indicator.toolTip());
    EXPECT_TRUE(Indicator.property("IsBlinking").toBool());
    // Seeing the blank and then the globe again takes the widget through one whole blink, off and
    // on.
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown_key(Indicator) == blank_key(); }, 2000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown_key(Indicator) == globe_key(ConnectivityState::TRYING); }, 2000));

    // Connected during an off half: the green globe at once, both timers stopped.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown_key(Indicator) == blank_key(); }, 2000));
    emit Monitor.StateChanged(ConnectivityState::CONNECTED);
    EXPECT_EQ(shown_key(Indicator), globe_key(ConnectivityState::CONNECTED));
    EXPECT_EQ(Indicator.toolTip(), QStringLiteral("Connected \u2014 online features available"));
    EXPECT_FALSE(Indicator.is_blinking());
    EXPECT_FALSE(stop_timer_of(Indicator)->isActive());

    emit Monitor.StateChanged(ConnectivityState::DISCONNECTED);
    EXPECT_EQ(shown_key(Indicator), globe_key(ConnectivityState::DISCONNECTED));
    EXPECT_EQ(Indicator.accessibleDescription(), QStringLiteral("Offline \u2014 app fully functional, sync paused"));
    EXPECT_FALSE(Indicator.is_blinking());

    // Back to trying: a new blink with a fresh 30 s limit.
    emit Monitor.StateChanged(ConnectivityState::TRYING);
    EXPECT_TRUE(Indicator.is_blinking());
    QTimer* StopTimer = stop_timer_of(Indicator);
    ASSERT_NE(StopTimer, nullptr);
    EXPECT_TRUE(StopTimer->isActive());
    EXPECT_EQ(StopTimer->interval(), BLINK_TIMEOUT_MS);
    // The margin of one second covers the time spent since the signal, while still asking for
    // nearly the full limit.
    EXPECT_GT(StopTimer->remainingTime(), BLINK_TIMEOUT_MS - 1000);
}

TEST(ConnectivityIndicator, StopsBlinkingOnTheFullGlobe) {
    ConnectivityMonitor Monitor;
    ConnectivityIndicatorWidget Indicator(&Monitor);
    // Let the limit fall in an off half (shortened from 30 s).
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown_key(Indicator) == blank_key(); }, 2000));
    // Restarting the widget's own timer with 1 ms runs its real timeout handling without the long
    // wait. The blank was seen just before, so the handler itself has to put the globe back.
    stop_timer_of(Indicator)->start(1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Indicator.is_blinking(); }, 2000));
    EXPECT_EQ(shown_key(Indicator), globe_key(ConnectivityState::TRYING));
    // The limit ends the blinking, not the state: the text still says that it is trying.
    EXPECT_EQ(Indicator.toolTip(), QStringLiteral("Trying to connect\u2026"));
    // Held steady: no further ticks.
    QTest::qWait(BLINK_INTERVAL_MS + 200);
    // The wait lasts one blink interval and 200 ms more, enough for a tick from a timer left
    // running, which would have put the blank in place of the globe.
    EXPECT_EQ(shown_key(Indicator), globe_key(ConnectivityState::TRYING));
}

TEST(ConnectivityIndicator, TwoIndicatorsShowTheSamePixmaps) {
    ConnectivityMonitor Monitor;
    ConnectivityIndicatorWidget First(&Monitor);
    ConnectivityIndicatorWidget Second(&Monitor);
    emit Monitor.StateChanged(ConnectivityState::CONNECTED);
    EXPECT_EQ(shown_key(First), shown_key(Second));
}

TEST(ConnectivityIndicatorFactory, AttachGivesABareTopPanelALayout) {
    QWidget Panel;
    auto* Content = new QWidget(&Panel);
    // A fixed size sets both the minimum and the maximum. Attaching has to lift both, or content
    // 1491 wide could not shrink into the 400 wide panel below.
    Content->setFixedSize(1491, 78);
    ConnectivityMonitor Monitor;
    ConnectivityIndicatorWidget* Indicator =
        ConnectivityIndicatorFactory::attach_to_top_panel(&Panel, Content, &Monitor);
    auto* Layout = qobject_cast<QHBoxLayout*>(Panel.layout());
    ASSERT_NE(Layout, nullptr);
    EXPECT_EQ(Layout->contentsMargins(), QMargins(10, 0, 12, 0));
    EXPECT_EQ(Layout->spacing(), 8);
    ASSERT_EQ(Layout->count(), 2);
    EXPECT_EQ(Layout->itemAt(0)->widget(), Content);
    EXPECT_EQ(Layout->stretch(0), 1);
    EXPECT_EQ(Content->minimumSize(), QSize(0, 0));
    EXPECT_EQ(Content->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    EXPECT_EQ(Layout->itemAt(1)->widget(), Indicator);
    EXPECT_EQ(Layout->stretch(1), 0);
    EXPECT_EQ(Layout->itemAt(1)->alignment(), Qt::AlignVCenter);
    EXPECT_EQ(Indicator->parent(), &Panel);

    // The indicator stays rightmost on a narrow window.
    Panel.resize(400, 40);
    Panel.show();
    QApplication::processEvents();
    // QRect::right() is the last column inside the rectangle. A panel 400 wide with a right margin
    // of 12 gives 400 - 12 - 1 = 387.
    EXPECT_EQ(Indicator->geometry().right(), 400 - 12 - 1);

    // Without content the new layout holds only the indicator.
    QWidget Empty;
    ConnectivityIndicatorFactory::attach_to_top_panel(&Empty, nullptr, &Monitor);
    EXPECT_EQ(Empty.layout()->count(), 1);
}

TEST(ConnectivityIndicatorFactory, AttachAppendsToAnExistingLayout) {
    QWidget Panel;
    auto* Layout = new QVBoxLayout(&Panel);
    // These margins and the spacing differ from the 10, 0, 12, 0 and 8 that a bare panel gets, so
    // overwriting them would show.
    Layout->setContentsMargins(3, 4, 5, 6);
    Layout->setSpacing(2);
    auto* Content = new QWidget;
    Content->setMinimumSize(50, 20);
    Layout->addWidget(Content);
    ConnectivityMonitor Monitor;
    ConnectivityIndicatorWidget* Indicator =
        ConnectivityIndicatorFactory::attach_to_top_panel(&Panel, Content, &Monitor);
    EXPECT_EQ(Panel.layout(), Layout);
    EXPECT_EQ(Layout->contentsMargins(), QMargins(3, 4, 5, 6));
    EXPECT_EQ(Layout->spacing(), 2);
    // With a layout already there the content keeps its minimum size, unlike the content of a bare
    // panel.
    EXPECT_EQ(Content->minimumSize(), QSize(50, 20));
    ASSERT_EQ(Layout->count(), 2);
    EXPECT_EQ(Layout->itemAt(1)->widget(), Indicator);
    EXPECT_EQ(Layout->itemAt(1)->alignment(), Qt::AlignVCenter);
}

TEST(ConnectivityIndicatorFactory, CreateWithoutArgumentsFollowsTheSharedMonitor) {
    // The indicator has no parent to delete it, so the test owns it.
    std::unique_ptr<ConnectivityIndicatorWidget> Indicator(ConnectivityIndicatorFactory::create());
    EXPECT_EQ(Indicator->parent(), nullptr);
    EXPECT_FALSE(ConnectivityMonitor::instance()->is_started());
    EXPECT_EQ(Indicator->state(), ConnectivityState::TRYING);
    emit ConnectivityMonitor::instance()->StateChanged(ConnectivityState::CONNECTED);
    EXPECT_EQ(Indicator->state(), ConnectivityState::CONNECTED);
}
