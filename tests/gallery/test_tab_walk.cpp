// The standing Tab walk: on every screen and dialog, Tab and Shift+Tab go round the whole
// window as a keyboard user meets it. Each press moves the focus on, to a control that is
// shown with a size and that the window brings into sight, and the ring Shift+Tab walks is
// the ring Tab walks, backwards.
#include <gtest/gtest.h>
#include <QAbstractItemView>
#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <ostream>

#include "desktop/look/application_look.h"
#include "platform/config.h"
#include "tests/gallery/sheet_walk.h"
#include "tests/support/tab_walk.h"
#include "widgets/accessibility.h"
#include "widgets/interaction_polish.h"
#include "widgets/motion.h"

namespace gallery {
void PrintTo(const GallerySheet& Sheet, std::ostream* Out);
}  // namespace gallery

namespace {

// More presses than the fullest window has stops: a walk that has not come round by then
// is caught in a loop of its own.
constexpr int MAX_PRESSES = 600;

class TabWalkOverSheets : public ::testing::TestWithParam<GallerySheet> {
protected:
    static void SetUpTestSuite() {
        apply_application_look(*qApp, AppConfig::load());
        install_interaction_polish(qApp);
        install_accessibility(qApp);
        MotionFactory::set_reduced_motion(true);
    }
    static void TearDownTestSuite() { qApp->setStyleSheet(QString()); }
};

// The proposal's page keeps Tab for the writer's text; Ctrl+Tab leaves it.
bool keeps_tab(const QWidget* Widget) {
    if (const auto* Edit = qobject_cast<const QTextEdit*>(Widget)) {
        return !Edit->tabChangesFocus() && !Edit->isReadOnly();
    }
    if (const auto* Edit = qobject_cast<const QPlainTextEdit*>(Widget)) {
        return !Edit->tabChangesFocus() && !Edit->isReadOnly();
    }
    return false;
}

// The part of Widget that its window shows: its rectangle cut by every parent's, in the
// window's coordinates.
QRect shown_part(const QWidget* Widget) {
    QRect Shown(Widget->mapTo(Widget->window(), QPoint(0, 0)), Widget->size());
    for (const QWidget* Parent = Widget->parentWidget(); Parent != nullptr && !Widget->isWindow();
         Parent = Parent->parentWidget()) {
        Shown &= QRect(Parent->mapTo(Parent->window(), QPoint(0, 0)), Parent->size());
        if (Parent->isWindow()) {
            break;
        }
    }
    return Shown;
}

// How many links Widget's text holds: the stops Tab makes inside it.
int links_in(const QWidget* Widget) {
    const auto* Label = qobject_cast<const QLabel*>(Widget);
    if (Label == nullptr) {
        return 0;
    }
    return static_cast<int>(Label->text().count(QStringLiteral("href"), Qt::CaseInsensitive));
}

struct Press {
    QWidget* To = nullptr;
    QString Fault;
};

// One press that leaves the focus widget the way a keyboard user leaves it, with the
// settled window's verdict on where the focus went.
Press press(bool IsForward, int LinksLeft) {
    QWidget* From = QApplication::focusWidget();
    Press Made;
    if (From == nullptr) {
        Made.Fault = QStringLiteral("nothing had the focus");
        return Made;
    }
    const auto* View = qobject_cast<const QAbstractItemView*>(From);
    const QModelIndex Before = View != nullptr ? View->currentIndex() : QModelIndex();
    if (keeps_tab(From)) {
        QTest::keyClick(From, Qt::Key_Tab, IsForward ? Qt::ControlModifier : Qt::ControlModifier | Qt::ShiftModifier);
    } else if (IsForward) {
        QTest::keyClick(From, Qt::Key_Tab);
    } else {
        QTest::keyClick(From, Qt::Key_Backtab, Qt::ShiftModifier);
    }
    QApplication::processEvents();
    Made.To = QApplication::focusWidget();
    // A table walks its cells with Tab before it lets the focus go: the focus stays, the
    // current cell moves.
    if (Made.To == From && View != nullptr && View->currentIndex() != Before) {
        return Made;
    }
    // A text with links walks its links with Tab, the focus staying on the text.
    if (Made.To == From && LinksLeft > 0) {
        return Made;
    }
    Made.Fault = tab_press_fault(From, Made.To);
    if (Made.Fault.isEmpty() && shown_part(Made.To).isEmpty()) {
        Made.Fault = QStringLiteral("the focus went out of sight to ") + tab_stop_name(Made.To);
    }
    return Made;
}

// The ring of stops from Start, one direction, until the focus is back on Start.
struct Ring {
    QList<QPointer<QWidget>> Stops;
    QStringList Faults;
    bool IsClosed = false;
};

Ring walk_ring(QWidget* Start, bool IsForward) {
    Ring Walk;
    Start->setFocus(IsForward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    QApplication::processEvents();
    int LinksLeft = links_in(Start);
    for (int Count = 0; Count < MAX_PRESSES; ++Count) {
        QWidget* From = QApplication::focusWidget();
        const Press Made = press(IsForward, LinksLeft);
        LinksLeft = Made.To == From ? LinksLeft - 1 : links_in(Made.To);
        if (!Made.Fault.isEmpty()) {
            Walk.Faults.append(tab_stop_name(From) + QStringLiteral(": ") + Made.Fault);
            if (Made.To == nullptr || Made.To == From) {
                return Walk;
            }
        }
        if (Made.To == Start) {
            Walk.IsClosed = true;
            return Walk;
        }
        if (Made.To != From) {
            Walk.Stops.append(Made.To);
        }
    }
    return Walk;
}

QStringList names_of(const QList<QPointer<QWidget>>& Stops) {
    QStringList Names;
    for (const QPointer<QWidget>& Stop : Stops) {
        Names.append(tab_stop_name(Stop.data()));
    }
    return Names;
}

// The controls of Window that Tab can reach.
int tab_stop_count(const QWidget* Window) {
    int Count = 0;
    for (const QWidget* Each : Window->findChildren<QWidget*>()) {
        if (Each->window() == Window && Each->isVisible() && Each->isEnabled() &&
            (Each->focusPolicy() & Qt::TabFocus) != 0 && Each->focusProxy() == nullptr) {
            ++Count;
        }
    }
    return Count;
}

}  // namespace

TEST_P(TabWalkOverSheets, TabAndShiftTabGoRoundTheWindow) {
    std::unique_ptr<QWidget> Widget = gallery::shown_sheet(GetParam());
    QPointer<QWidget> Start = QApplication::focusWidget();
    if (Start == nullptr) {
        // A window that gave the focus to nobody: the walk starts where Tab first takes it.
        QWidget* Window = QApplication::activeWindow() != nullptr ? QApplication::activeWindow() : Widget.get();
        QTest::keyClick(Window, Qt::Key_Tab);
        Start = QApplication::focusWidget();
    }
    if (Start == nullptr || tab_stop_count(Start->window()) < 2) {
        GTEST_SKIP() << "no ring of Tab stops to walk: the focus on " << tab_stop_name(Start).toStdString() << ", "
                     << (Start == nullptr ? 0 : tab_stop_count(Start->window())) << " stops";
    }
    if ((Start->focusPolicy() & Qt::TabFocus) == 0) {
        // A window whose focus sits off the chain starts its walk at the first stop.
        const Press Made = press(true, 0);
        ASSERT_TRUE(Made.Fault.isEmpty()) << tab_stop_name(Start).toStdString() << ": " << Made.Fault.toStdString();
        Start = Made.To;
    }
    const QString StartName = tab_stop_name(Start);
    const Ring Forward = walk_ring(Start, true);
    ASSERT_FALSE(Start.isNull());
    const Ring Backward = walk_ring(Start, false);
    EXPECT_TRUE(Forward.Faults.isEmpty()) << "Tab: " << Forward.Faults.join(QStringLiteral("; ")).toStdString();
    EXPECT_TRUE(Backward.Faults.isEmpty()) << "Shift+Tab: " << Backward.Faults.join(QStringLiteral("; ")).toStdString();
    EXPECT_TRUE(Forward.IsClosed) << "Tab from " << StartName.toStdString() << " never came back: "
                                  << names_of(Forward.Stops).join(QStringLiteral(" > ")).toStdString();
    EXPECT_TRUE(Backward.IsClosed) << "Shift+Tab from " << StartName.toStdString() << " never came back: "
                                   << names_of(Backward.Stops).join(QStringLiteral(" < ")).toStdString();
    if (Forward.IsClosed && Backward.IsClosed) {
        QList<QPointer<QWidget>> Reversed(Backward.Stops.rbegin(), Backward.Stops.rend());
        EXPECT_EQ(names_of(Forward.Stops).join(QStringLiteral(" > ")).toStdString(),
                  names_of(Reversed).join(QStringLiteral(" > ")).toStdString())
            << "Shift+Tab does not walk back the ring Tab walks from " << StartName.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Sheets, TabWalkOverSheets, ::testing::ValuesIn(gallery::gallery_sheets()),
                         [](const ::testing::TestParamInfo<GallerySheet>& Info) {
                             return gallery::sheet_test_name(Info.param);
                         });
