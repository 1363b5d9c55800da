/*
 * Checks the tab rail that stands in for the collapsed panel, and the gestures on the splitter
 * handle. The rail tests set labels and press tabs, then read back texts, descriptions and
 * TabActivated. The gesture tests send mouse events to a real handle, where SplitterHandleGestures
 * sits as an event filter, and count the signals it raises. SectionsPanelProbe gives them the
 * rail's style and the computed drag distance.
 */
#include "screens/proposal_maker/panel/right_panel_rail.h"
#include "tests/support/sections_panel_probe.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QSplitter>
#include <QSplitterHandle>
#include <QStyleOption>
#include <QTest>
#include <memory>

namespace {

const QStringList FOUR{QStringLiteral("Sections"), QStringLiteral("Donor Reqs (5/7)"), QStringLiteral("Budget \u26A0"),
                       QStringLiteral("Answers")};

// Returning the texts as one list lets a single comparison cover the number, order and wording of
// the tabs.
QStringList tab_texts(const RightPanelRail& Rail) {
    QStringList Texts;
    for (int Index = 0; Index < Rail.count(); ++Index) {
        Texts.append(Rail.tabText(Index));
    }
    return Texts;
}

// An empty list keeps the opening description; real labels replace it. Later calls relabel by
// position, and the tab count follows the list: 4, then 2, then 5.
TEST(RightPanelRail, StartsEmptyAndNamedThenTakesLabelsInPlace) {
    RightPanelRail Rail;
    EXPECT_EQ(Rail.count(), 0);
    EXPECT_EQ(Rail.width(), RAIL_WIDTH_PX);
    EXPECT_EQ(Rail.shape(), QTabBar::RoundedEast);
    EXPECT_EQ(Rail.accessibleName(), QStringLiteral("Collapsed panel rail"));
    EXPECT_EQ(Rail.accessibleDescription(),
              QStringLiteral("Sections, Donor Reqs, Budget and Answers. Choose one to reopen the panel."));
    Rail.set_labels({});
    EXPECT_EQ(Rail.accessibleDescription(),
              QStringLiteral("Sections, Donor Reqs, Budget and Answers. Choose one to reopen the panel."));

    Rail.set_labels(FOUR);
    EXPECT_EQ(tab_texts(Rail), FOUR);
    EXPECT_EQ(Rail.tabToolTip(1), QStringLiteral("Donor Reqs (5/7)"));
    EXPECT_EQ(Rail.accessibleDescription(),
              QStringLiteral("Choose Sections, Donor Reqs (5/7), Budget \u26A0, Answers to reopen the panel."));

    // A tab other than the first is made current, so that losing the selection during relabelling
    // would show.
    Rail.setCurrentIndex(2);
    const QStringList Other{QStringLiteral("\u26A1 S&ections"), QStringLiteral("Donor Reqs (7/7)"),
                            QStringLiteral("Budget (100%)"), QStringLiteral("Answers:")};
    Rail.set_labels(Other);
    EXPECT_EQ(tab_texts(Rail), Other);
    EXPECT_EQ(Rail.currentIndex(), 2);
    // tabData holds the plain name while the text carries marks, counts or an ampersand: tab 0
    // reads "Sections" here although its label does not.
    EXPECT_EQ(Rail.tabData(0).toString(), QStringLiteral("Sections"));
    EXPECT_EQ(Rail.tabData(3).toString(), QStringLiteral("Answers"));

    Rail.set_labels(FOUR.mid(0, 2));
    EXPECT_EQ(tab_texts(Rail), FOUR.mid(0, 2));
    Rail.set_labels(FOUR + QStringList{QStringLiteral("Notes")});
    EXPECT_EQ(Rail.count(), 5);
    EXPECT_EQ(Rail.tabText(4), QStringLiteral("Notes"));
}

// A press is reported even on the tab that is already current, a case in which QTabBar's
// currentChanged stays silent. Selecting a tab from code reports nothing.
TEST(RightPanelRail, PressesReportTheirTabAndOnlyTheAlignmentHintChanges) {
    RightPanelRail Rail;
    Rail.set_labels(FOUR);
    // Taller than the four tabs need, so the press at y = 690 lands on the bare rail below them
    // and is reported as -1.
    Rail.setFixedHeight(700);
    Rail.show();
    QSignalSpy Activated(&Rail, &RightPanelRail::TabActivated);
    Rail.setCurrentIndex(1);
    EXPECT_EQ(Activated.count(), 0);  // set by the screen: no activation

    QTest::mousePress(&Rail, Qt::LeftButton, Qt::NoModifier, Rail.tabRect(1).center());
    QTest::mouseRelease(&Rail, Qt::LeftButton, Qt::NoModifier, Rail.tabRect(1).center());
    QTest::mousePress(&Rail, Qt::LeftButton, Qt::NoModifier, Rail.tabRect(3).center());
    QTest::mouseRelease(&Rail, Qt::LeftButton, Qt::NoModifier, Rail.tabRect(3).center());
    QTest::mousePress(&Rail, Qt::LeftButton, Qt::NoModifier, QPoint(14, 690));
    // Two releases were sent as well and the last press had none, so three signals mean that
    // presses alone count. Asserted, because at(2) needs three entries.
    ASSERT_EQ(Activated.count(), 3);
    EXPECT_EQ(Activated.at(0).first().toInt(), 1);  // already current, still reported
    EXPECT_EQ(Activated.at(1).first().toInt(), 3);
    EXPECT_EQ(Activated.at(2).first().toInt(), -1);
    // The tabs stand at the top of the rail.
    EXPECT_LT(Rail.tabRect(0).top(), 5);

    QStyleOptionTab Option;
    EXPECT_EQ(SectionsPanelProbe::top_align_style(Rail)->styleHint(QStyle::SH_TabBar_Alignment, &Option, &Rail),
              static_cast<int>(Qt::AlignLeft));
    // Hints other than the alignment must come from the base style unchanged; the elide mode
    // stands as the example.
    EXPECT_EQ(
        SectionsPanelProbe::top_align_style(Rail)->styleHint(QStyle::SH_TabBar_ElideMode, &Option, &Rail),
        SectionsPanelProbe::top_align_style(Rail)->baseStyle()->styleHint(QStyle::SH_TabBar_ElideMode, &Option, &Rail));
    // QWidget::setStyle does not take ownership, so the rail has to be the parent that deletes the
    // style.
    EXPECT_EQ(SectionsPanelProbe::top_align_style(Rail)->parent(), &Rail);
}

// ---- Splitter handle gestures ---------------------------------------------------------

struct HandleFixture {
    QWidget Window;
    QSplitter* Splitter = new QSplitter(Qt::Horizontal);
    QSplitterHandle* Handle = nullptr;
    // Members are destroyed in reverse order, so the filter goes while Window, and with it the
    // handle, still exists. Keep it declared after Window.
    std::unique_ptr<SplitterHandleGestures> Gestures;
    int HandleDoubleClicks = 0;

    HandleFixture() {
        auto* Layout = new QHBoxLayout(&Window);
        Layout->addWidget(Splitter);
        Splitter->addWidget(new QLabel(QStringLiteral("editor")));
        Splitter->addWidget(new QLabel(QStringLiteral("panel")));
        Window.resize(800, 300);
        Window.show();
        // The layout has to run before the handle has the height and position that send() works
        // with.
        QApplication::processEvents();
        // QSplitter's handle 0 is always hidden; handle 1 is the one between the two labels.
        Handle = Splitter->handle(1);
        Gestures = std::make_unique<SplitterHandleGestures>(Handle);
    }

    // Sends an event to the handle with the pointer Dx px right of its left edge.
    void send(QEvent::Type Type, int Dx, Qt::MouseButtons Buttons = Qt::LeftButton) {
        const QPoint Local(Dx, Handle->height() / 2);
        const QPoint Global = Handle->mapToGlobal(Local);
        // Qt gives a move no causing button, only the buttons held down, so Buttons carries the
        // drag.
        QMouseEvent Event(Type, Local, Global, Type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, Buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(Handle, &Event);
    }
};

// The distance counts from the handle's left edge, not from the press: pressed at 2 and moved to
// 80, the pointer has travelled 78 px and the signal still fires. A second signal needs a new
// press.
TEST(SplitterHandleGestures, ADragFiresAtTheDistanceOncePerPress) {
    struct Case {
        const char* What;
        std::vector<std::pair<QEvent::Type, int>> Events;
        int Fired;
    };
    const Case Cases[] = {
        {"79 px", {{QEvent::MouseButtonPress, 2}, {QEvent::MouseMove, 79}}, 0},
        {"80 px", {{QEvent::MouseButtonPress, 2}, {QEvent::MouseMove, 80}}, 1},
        {"once per press", {{QEvent::MouseButtonPress, 2}, {QEvent::MouseMove, 90}, {QEvent::MouseMove, 200}}, 1},
        {"again after a new press",
         {{QEvent::MouseButtonPress, 2},
          {QEvent::MouseMove, 90},
          {QEvent::MouseButtonPress, 2},
          {QEvent::MouseMove, 95}},
         2},
        {"no press", {{QEvent::MouseMove, 300}}, 0},
        {"after a release",
         {{QEvent::MouseButtonPress, 2}, {QEvent::MouseButtonRelease, 2}, {QEvent::MouseMove, 300}},
         0},
        {"left of the handle", {{QEvent::MouseButtonPress, 2}, {QEvent::MouseMove, -300}}, 0},
    };
    for (const Case& Each : Cases) {
        // A new fixture for each case, so a press left open in one case cannot arm the next.
        HandleFixture Fixture;
        QSignalSpy Fired(Fixture.Gestures.get(), &SplitterHandleGestures::DraggedPastThreshold);
        for (const auto& [Type, Dx] : Each.Events) {
            // The left button is sent as held throughout, so the "no press" case shows that the
            // filter waits for a press event and does not go by the held button.
            Fixture.send(Type, Dx);
        }
        EXPECT_EQ(Fired.count(), Each.Fired) << Each.What;
    }
}

// Counts the double-clicks that reach the handle itself.
class DoubleClickCounter : public QObject {
public:
    int Count = 0;
    bool eventFilter(QObject*, QEvent* Event) override {
        if (Event->type() == QEvent::MouseButtonDblClick) {
            ++Count;
        }
        // False passes the event on, so counting changes nothing for the handle.
        return false;
    }
};

TEST(SplitterHandleGestures, ADoubleClickIsConsumedAndOtherWidgetsPassUntouched) {
    HandleFixture Fixture;
    // Installed first, so it sees only what the gesture filter lets through.
    DoubleClickCounter Counter;
    // Qt calls the filter installed last first. The fixture's own filter is therefore removed and
    // made again after the counter, which puts it in front.
    Fixture.Gestures.reset();
    Fixture.Handle->installEventFilter(&Counter);
    Fixture.Gestures = std::make_unique<SplitterHandleGestures>(Fixture.Handle);
    QSignalSpy DoubleClicked(Fixture.Gestures.get(), &SplitterHandleGestures::DoubleClicked);
    Fixture.send(QEvent::MouseButtonDblClick, 2);
    EXPECT_EQ(DoubleClicked.count(), 1);
    EXPECT_EQ(Counter.Count, 0);

    QLabel Other;
    QMouseEvent Press(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // Called directly, since the filter is not installed on Other. False means the event goes on
    // to its widget.
    EXPECT_FALSE(Fixture.Gestures->eventFilter(&Other, &Press));
    QMouseEvent Double(QEvent::MouseButtonDblClick, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::LeftButton,
                       Qt::NoModifier);
    EXPECT_FALSE(Fixture.Gestures->eventFilter(&Other, &Double));
    EXPECT_EQ(DoubleClicked.count(), 1);
    // On its own handle a press passes too, so the splitter can still start its normal resize.
    EXPECT_FALSE(Fixture.Gestures->eventFilter(Fixture.Handle, &Press));
}

// With a minimum width and a threshold the distance is their difference, at least 1: 300 - 200
// gives 100, while 150 - 200 gives 1. With a minimum of 0 the overshoot is used instead, again at
// least 1.
TEST(SplitterHandleGestures, TheDistanceComesFromTheWidthsOrTheOvershoot) {
    QSplitter Splitter;
    Splitter.addWidget(new QLabel);
    Splitter.addWidget(new QLabel);
    QSplitterHandle* Handle = Splitter.handle(1);
    struct Case {
        int Minimum;
        std::optional<int> Threshold;
        int Overshoot;
        int Distance;
    };
    const Case Cases[] = {
        {300, 200, RAIL_SNAP_OVERSHOOT_PX, 100},       {150, 200, RAIL_SNAP_OVERSHOOT_PX, 1},
        {0, 200, RAIL_SNAP_OVERSHOOT_PX, 80},          {0, std::nullopt, 0, 1},
        {0, std::nullopt, RAIL_SNAP_OVERSHOOT_PX, 80},
    };
    for (const Case& Each : Cases) {
        // Lives for one pass only, so it leaves its parent handle before Splitter is destroyed.
        SplitterHandleGestures Gestures(Handle, Each.Minimum, Each.Threshold, nullptr, Each.Overshoot);
        EXPECT_EQ(SectionsPanelProbe::overshoot_px(Gestures), Each.Distance) << Each.Minimum;
        EXPECT_EQ(Gestures.parent(), Handle);
    }
}

}  // namespace
