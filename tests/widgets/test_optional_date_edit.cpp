/*
 * Drives OptionalDateEdit, a date field that may hold no date, through mouse, wheel, keys,
 * calendar and setters. While empty it reads "Not set", and its DateChanged signal carries an
 * optional date, which the tests collect with QSignalSpy. PinnedClock fixes today at 5 March 2026,
 * so the date an empty field starts from is known. Windows are shown and activated first, because
 * the focus decides where keys go and whether the field takes a wheel notch.
 */
#include <gtest/gtest.h>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <functional>
#include <optional>
#include <vector>

#include "tests/support/pinned_clock.h"
#include "tests/support/tab_walk.h"
#include "widgets/optional_date_edit.h"

namespace {

const QDate TODAY(2026, 3, 5);

// Reads the signal's only argument. The index must exist, so the callers check the spy's count
// with an ASSERT first.
std::optional<QDate> signalled(const QSignalSpy& Spy, int Index) {
    return Spy.at(Index).at(0).value<std::optional<QDate>>();
}

// A shown editor with the keyboard focus, so keys reach it.
struct ShownEditor {
    // The window is made active before the focus is asked for, since a widget in an inactive
    // window does not hold the keyboard focus. EXPECT is used because an ASSERT cannot return from
    // a constructor.
    explicit ShownEditor(const std::optional<QDate>& Value) : Editor(Value) {
        Editor.show();
        QApplication::setActiveWindow(&Editor);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&Editor));
        Editor.setFocus();
    }
    OptionalDateEdit Editor;
};

}  // namespace

TEST(OptionalDateEdit, UnsetShowsNotSetAndItsCalendarOpensOnTheCurrentMonth) {
    // Pinned before the editor is built and released after it is gone, so the editor never sees
    // the real date.
    PinnedClock Clock(QDateTime(TODAY, QTime(10, 0)));
    ShownEditor Shown(std::nullopt);
    OptionalDateEdit& Editor = Shown.Editor;
    EXPECT_EQ(Editor.date(), std::nullopt);
    EXPECT_EQ(Editor.text(), QStringLiteral("Not set"));
    // There is nothing to clear yet, so the action is hidden.
    EXPECT_FALSE(Editor.clear_action->isVisible());

    // The pop-up arrow at the right end.
    QTest::mouseClick(&Editor, Qt::LeftButton, Qt::NoModifier, QPoint(Editor.width() - 6, Editor.height() / 2));
    ASSERT_TRUE(Editor.calendarWidget()->isVisible());
    EXPECT_EQ(Editor.calendarWidget()->yearShown(), 2026);
    EXPECT_EQ(Editor.calendarWidget()->monthShown(), 3);
    EXPECT_EQ(Editor.date(), std::nullopt) << "opening the calendar chooses nothing";
    // window() is the pop-up around the calendar; it is closed so that it does not stay open after
    // the test.
    Editor.calendarWidget()->window()->hide();
}

TEST(OptionalDateEdit, PickedTypedAndClearedDatesAreSignalledAsTheyAre) {
    PinnedClock Clock(QDateTime(TODAY, QTime(10, 0)));
    ShownEditor Shown(std::nullopt);
    OptionalDateEdit& Editor = Shown.Editor;
    QSignalSpy Spy(&Editor, &OptionalDateEdit::DateChanged);

    // Picked in the calendar.
    Editor.calendarWidget()->show();
    Editor.calendarWidget()->setSelectedDate(QDate(2026, 3, 20));
    // setSelectedDate() only moves the selection. activated() is what Return or a double-click
    // emits in a real calendar, so the test emits it to complete the pick.
    emit Editor.calendarWidget()->activated(QDate(2026, 3, 20));
    EXPECT_EQ(Editor.date(), QDate(2026, 3, 20));
    // Selecting and activating may each signal, so only the last value is checked and not the
    // number of signals.
    ASSERT_GE(Spy.count(), 1);
    EXPECT_EQ(signalled(Spy, Spy.count() - 1), QDate(2026, 3, 20));
    EXPECT_TRUE(Editor.clear_action->isVisible());
    EXPECT_EQ(Editor.text(), QStringLiteral("20 Mar 2026"));

    // The clear action.
    Spy.clear();
    Editor.clear_action->trigger();
    EXPECT_EQ(Editor.date(), std::nullopt);
    // Clearing is one change and must signal once, with an empty optional.
    ASSERT_EQ(Spy.count(), 1);
    EXPECT_EQ(signalled(Spy, 0), std::nullopt);
    EXPECT_EQ(Editor.text(), QStringLiteral("Not set"));

    // Typed over "Not set": the day section first.
    Spy.clear();
    // Month and year are filled in from today, so 17 becomes 17 March 2026. The first digit may
    // already make a date and signal it, hence at least one signal below.
    QTest::keyClicks(&Editor, QStringLiteral("17"));
    EXPECT_EQ(Editor.date(), QDate(2026, 3, 17));
    ASSERT_GE(Spy.count(), 1);
    EXPECT_EQ(signalled(Spy, Spy.count() - 1), QDate(2026, 3, 17));

    // Delete unsets it.
    Spy.clear();
    // One press empties the whole field, not just the selected section.
    QTest::keyClick(&Editor, Qt::Key_Delete);
    EXPECT_EQ(Editor.date(), std::nullopt);
    ASSERT_EQ(Spy.count(), 1);
    EXPECT_EQ(signalled(Spy, 0), std::nullopt);
}

TEST(OptionalDateEdit, SetDateTakesADateOrNoneAndAnInvalidDateIsNone) {
    // The editor is never shown here: the setters work without a window or the focus.
    OptionalDateEdit Editor(QDate(2024, 12, 31));
    EXPECT_EQ(Editor.date(), QDate(2024, 12, 31));
    QSignalSpy Spy(&Editor, &OptionalDateEdit::DateChanged);
    // An invalid QDate counts as none, and the change from a set date is signalled once.
    Editor.set_date(QDate());
    EXPECT_EQ(Editor.date(), std::nullopt);
    Editor.set_date(std::nullopt);
    EXPECT_EQ(Spy.count(), 1) << "unsetting an unset date changes nothing";
    Editor.set_date(QDate(2030, 1, 2));
    EXPECT_EQ(Editor.date(), QDate(2030, 1, 2));
    EXPECT_EQ(Spy.count(), 2);
    // A day next to the unset mark, as a stepped field once stored it, is no date either.
    Editor.set_date(QDate(1752, 9, 15));
    // 15 September 1752 is a valid QDate, but it lies one day after the earliest date that Qt's
    // date edits accept by default. It has to read as unset, not as a date from the eighteenth
    // century.
    EXPECT_EQ(Editor.date(), std::nullopt);
    EXPECT_EQ(Editor.text(), QStringLiteral("Not set"));
}

namespace {

// One notch of the wheel, pointing up (away from the user) when Notches is positive.
bool wheel(QWidget& Target, int Notches) {
    const QPointF Inside(Target.width() / 2.0, Target.height() / 2.0);
    // Qt counts a wheel's turn in eighths of a degree, and a notch of 15 degrees is 120.
    QWheelEvent Event(Inside, Target.mapToGlobal(Inside), QPoint(), QPoint(0, 120 * Notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&Target, &Event);
    // An ignored wheel event is offered to the parents in turn, so false means that no widget up
    // to the window took it.
    return Event.isAccepted();
}

// A set and an unset editor in one shown window, with a plain field to hold the focus.
struct EditorsInAWindow {
    // The order in which the fields are added is also their Tab order: Other, Set, Unset.
    EditorsInAWindow() : Layout(&Window) {
        Layout.addWidget(&Other);
        Layout.addWidget(&Set);
        Layout.addWidget(&Unset);
        Window.show();
        QApplication::setActiveWindow(&Window);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&Window));
        // The plain field takes the focus, so both editors start without it.
        Other.setFocus();
    }
    // Members are destroyed from the last to the first, so the fields leave the window before it
    // goes. Declared below them, the window would go first and delete its children, which are not
    // on the heap.
    QWidget Window;
    QVBoxLayout Layout;
    QLineEdit Other;
    OptionalDateEdit Set{QDate(2027, 3, 15)};
    OptionalDateEdit Unset{std::nullopt};
};

}  // namespace

TEST(OptionalDateEdit, TheWheelPassesAFieldWithoutTheFocusAndNeverGivesItTheFocus) {
    PinnedClock Clock(QDateTime(TODAY, QTime(10, 0)));
    EditorsInAWindow Shown;
    QTRY_VERIFY(Shown.Other.hasFocus());
    // WheelFocus is StrongFocus plus one bit for the wheel. Equality after the mask means that Tab
    // and click give the focus and the wheel does not.
    EXPECT_EQ(Shown.Set.focusPolicy() & Qt::WheelFocus, Qt::StrongFocus) << "a wheel notch takes no focus";
    for (OptionalDateEdit* Editor : {&Shown.Set, &Shown.Unset}) {
        const std::optional<QDate> Before = Editor->date();
        QSignalSpy Spy(Editor, &OptionalDateEdit::DateChanged);
        // Up, down and several notches at once, as a fast scroll would send them.
        for (const int Notches : {1, -1, 3}) {
            EXPECT_FALSE(wheel(*Editor, Notches)) << "left to the scrolling form around it";
        }
        EXPECT_EQ(Editor->date(), Before);
        EXPECT_EQ(Spy.count(), 0);
        EXPECT_FALSE(Editor->hasFocus());
    }
    EXPECT_EQ(Shown.Unset.text(), QStringLiteral("Not set"));
}

TEST(OptionalDateEdit, WithTheFocusTheWheelAndArrowsStepASetDateAndAnUnsetOneStartsFromToday) {
    PinnedClock Clock(QDateTime(TODAY, QTime(10, 0)));
    struct Step {
        const char* Name;
        std::function<void(OptionalDateEdit&)> Act;
    };
    // The steps differ in direction and size: Page Up is a step of ten in Qt's spin boxes. From an
    // empty field they must all give the same date.
    const std::vector<Step> Steps{
        {"wheel up", [](OptionalDateEdit& Editor) { wheel(Editor, 1); }},
        {"wheel down", [](OptionalDateEdit& Editor) { wheel(Editor, -1); }},
        {"Up", [](OptionalDateEdit& Editor) { QTest::keyClick(&Editor, Qt::Key_Up); }},
        {"Down", [](OptionalDateEdit& Editor) { QTest::keyClick(&Editor, Qt::Key_Down); }},
        {"Page Up", [](OptionalDateEdit& Editor) { QTest::keyClick(&Editor, Qt::Key_PageUp); }},
    };
    for (const Step& Each : Steps) {
        SCOPED_TRACE(Each.Name);
        // A new editor for each step, since the step before has left its own with a date.
        ShownEditor Shown(std::nullopt);
        QTRY_VERIFY(Shown.Editor.hasFocus());
        QSignalSpy Spy(&Shown.Editor, &OptionalDateEdit::DateChanged);
        Each.Act(Shown.Editor);
        // The first step only chooses today and does not move on from it: wheel down gives 5
        // March, not 4 March.
        EXPECT_EQ(Shown.Editor.date(), TODAY) << "never a day next to the far-back unset mark";
        ASSERT_EQ(Spy.count(), 1);
        EXPECT_EQ(signalled(Spy, 0), TODAY);
    }

    ShownEditor Shown(QDate(2027, 3, 15));
    QTRY_VERIFY(Shown.Editor.hasFocus());
    // A step changes the current section, so the day is selected to make the numbers below hold:
    // 15 to 16 with the wheel, then two presses down to 14.
    Shown.Editor.setCurrentSection(QDateTimeEdit::DaySection);
    wheel(Shown.Editor, 1);
    EXPECT_EQ(Shown.Editor.date(), QDate(2027, 3, 16));
    QTest::keyClick(&Shown.Editor, Qt::Key_Down);
    QTest::keyClick(&Shown.Editor, Qt::Key_Down);
    EXPECT_EQ(Shown.Editor.date(), QDate(2027, 3, 14));
}

// Tab and Shift+Tab leave the field in one press, whatever it reads and wherever its caret
// stands: "Not set" shows no parts to step through, and a set date's parts are reached by
// typing and the arrow keys, so the walk never stays in it.
TEST(OptionalDateEdit, TabAndShiftTabLeaveItInOnePress) {
    PinnedClock Clock(QDateTime(TODAY, QTime(10, 0)));
    // Start prepares the fields and returns the one that must hold the focus; Stops lists where
    // the focus is after each of the three presses.
    struct Case {
        const char* Name;
        std::function<QWidget*(EditorsInAWindow&)> Start;
        bool IsForward;
        std::function<QList<QWidget*>(EditorsInAWindow&)> Stops;
    };
    const auto from_field = [](EditorsInAWindow& Shown) -> QWidget* { return &Shown.Other; };
    // Returns a Start for one section. Part is captured by value, because the inner function runs
    // long after this call has returned.
    const auto in_part = [](QDateTimeEdit::Section Part) {
        return [Part](EditorsInAWindow& Shown) -> QWidget* {
            // With a mouse reason Qt's date edit leaves its section alone, while a Tab focus would
            // select one itself. The section is then set explicitly, so the walk starts with the
            // caret in that part.
            Shown.Set.setFocus(Qt::MouseFocusReason);
            Shown.Set.setCurrentSection(Part);
            return &Shown.Set;
        };
    };
    const std::vector<Case> Cases{
        {"forward through both", from_field, true,
         [](EditorsInAWindow& Shown) {
             // The third press wraps round to the field where the walk began.
             return QList<QWidget*>{&Shown.Set, &Shown.Unset, &Shown.Other};
         }},
        {"backward through both", from_field, false,
         [](EditorsInAWindow& Shown) {
             return QList<QWidget*>{&Shown.Unset, &Shown.Set, &Shown.Other};
         }},
        {"forward from a set date's day", in_part(QDateTimeEdit::DaySection), true,
         [](EditorsInAWindow& Shown) {
             return QList<QWidget*>{&Shown.Unset, &Shown.Other, &Shown.Set};
         }},
        {"backward from a set date's year", in_part(QDateTimeEdit::YearSection), false,
         [](EditorsInAWindow& Shown) {
             // Going back from the year must reach Other at once and not stop at the month or the
             // day.
             return QList<QWidget*>{&Shown.Other, &Shown.Unset, &Shown.Set};
         }},
        {"forward from a date just typed over Not set",
         [](EditorsInAWindow& Shown) -> QWidget* {
             Shown.Unset.setFocus(Qt::MouseFocusReason);
             // Typing gives the empty field a date and leaves its caret among the sections, the
             // state in which Tab could be held inside the field.
             QTest::keyClicks(&Shown.Unset, QStringLiteral("17"));
             return &Shown.Unset;
         },
         true,
         [](EditorsInAWindow& Shown) {
             return QList<QWidget*>{&Shown.Other, &Shown.Set, &Shown.Unset};
         }},
    };
    for (const Case& Each : Cases) {
        SCOPED_TRACE(Each.Name);
        // A new window for each case, since one case types into the empty field and others move
        // the section.
        EditorsInAWindow Shown;
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Shown.Window));
        QWidget* Start = Each.Start(Shown);
        // The focus can arrive after some events, and a walk begun too early would start from
        // another widget.
        ASSERT_TRUE(QTest::qWaitFor([Start] { return Start->hasFocus(); }));
        const std::optional<QDate> SetBefore = Shown.Set.date();
        // Three presses for three fields make one full round. A press spent inside a field would
        // list that field twice and shift the rest.
        const TabWalk Walk = walk_tab(3, Each.IsForward);
        EXPECT_EQ(Walk.Faults, QStringList());
        EXPECT_EQ(Walk.Stops, Each.Stops(Shown)) << Walk.stop_names().join(u' ').toStdString();
        // Passing through a field must not change it.
        EXPECT_EQ(Shown.Set.date(), SetBefore);
        // The empty field still reads "Not set", except in the case that typed into it.
        EXPECT_EQ(Shown.Unset.text() == QStringLiteral("Not set"), Start != &Shown.Unset);
    }
}

namespace {

// The calendar's day grid: its current day moving is what a screen reader announces as focus.
QItemSelectionModel* day_grid(OptionalDateEdit& Editor) {
    // The calendar offers no access to its grid, so it is found by type among the children; the
    // result is null if there is none.
    auto* Grid = Editor.calendarWidget()->findChild<QAbstractItemView*>();
    return Grid != nullptr ? Grid->selectionModel() : nullptr;
}

}  // namespace

// A closed calendar is not heard: its days move only while the writer is in it.
TEST(OptionalDateEdit, AClosedCalendarsDaysDoNotMoveWhenTheDateChanges) {
    PinnedClock Clock(QDateTime(TODAY, QTime(10, 0)));
    EditorsInAWindow Shown;
    QTRY_VERIFY(Shown.Other.hasFocus());
    // Both changes come before any calendar is opened, which the search below relies on.
    Shown.Set.set_date(QDate(2027, 4, 2));
    Shown.Unset.clear_date();
    // Searched from the window, because calendarWidget() would create the calendar that must not
    // exist yet.
    EXPECT_EQ(Shown.Window.findChild<QCalendarWidget*>(), nullptr) << "no calendar before one is opened";

    // Open, the calendar shows the field's day and follows the arrows; closed again, it is quiet.
    OptionalDateEdit& Editor = Shown.Set;
    QTest::mouseClick(&Editor, Qt::LeftButton, Qt::NoModifier, QPoint(Editor.width() - 6, Editor.height() / 2));
    ASSERT_TRUE(Editor.calendarWidget()->isVisible());
    EXPECT_EQ(Editor.calendarWidget()->selectedDate(), QDate(2027, 4, 2));
    QItemSelectionModel* Days = day_grid(Editor);
    ASSERT_NE(Days, nullptr);
    QSignalSpy Moves(Days, &QItemSelectionModel::currentChanged);
    // Keys go to whatever holds the focus in the open pop-up. Right moves from 2 to 3 April, and
    // Return takes that day and closes the pop-up.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    EXPECT_GT(Moves.count(), 0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_VERIFY(!Editor.calendarWidget()->isVisible());
    EXPECT_EQ(Editor.date(), QDate(2027, 4, 3));
    // Drops the moves made while the calendar was open, so the count below covers only the three
    // changes made after it closed.
    Moves.clear();
    Editor.set_date(QDate(2027, 5, 9));
    Editor.clear_date();
    Editor.set_date(QDate(2026, 8, 30));
    // The grid reports no move, and yet selectedDate() must already give the last date: the
    // calendar is kept up to date without being heard.
    EXPECT_EQ(Moves.count(), 0);
    EXPECT_EQ(Editor.calendarWidget()->selectedDate(), QDate(2026, 8, 30)) << "the calendar still knows the date";

    // Open again, it shows the date set while it was closed.
    QTest::mouseClick(&Editor, Qt::LeftButton, Qt::NoModifier, QPoint(Editor.width() - 6, Editor.height() / 2));
    ASSERT_TRUE(Editor.calendarWidget()->isVisible());
    // August is the month of the last date set while closed, not April, where the calendar was
    // left.
    EXPECT_EQ(Editor.calendarWidget()->monthShown(), 8);
    Editor.calendarWidget()->window()->hide();
}
