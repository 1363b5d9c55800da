// The standing Tab walk: on every screen and dialog, Tab and Shift+Tab go round the whole
// window as a keyboard user meets it. Each press moves the focus on, to a control that is
// shown with a size and that the window brings into sight, and the ring Shift+Tab walks is
// the ring Tab walks, backwards. Tab meets the controls in reading order: down the page, and
// left to right along a row.
#include <gtest/gtest.h>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QHash>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QTextEdit>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "desktop/look/application_look.h"
#include "platform/config.h"
#include "tests/gallery/sheet_walk.h"
#include "tests/support/large_text.h"
#include "tests/support/offscreen_screens.h"
#include "tests/support/tab_walk.h"
#include "widgets/accessibility.h"
#include "widgets/chip_field.h"
#include "widgets/feedback.h"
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

// Where Stop sits on its window's page as laid out, every scroll area it is in unscrolled, so
// that stops read before and after a scroll compare as a reader sees the page.
QRect laid_out_rect(const QWidget* Stop) {
    QRect Laid(Stop->mapTo(Stop->window(), QPoint(0, 0)), Stop->size());
    for (const QWidget* Parent = Stop->parentWidget(); Parent != nullptr && !Parent->isWindow();
         Parent = Parent->parentWidget()) {
        const auto* Area = qobject_cast<const QAbstractScrollArea*>(Parent);
        if (Area != nullptr && Area->viewport()->isAncestorOf(Stop)) {
            Laid.translate(Area->horizontalScrollBar()->value(), Area->verticalScrollBar()->value());
        }
    }
    return Laid;
}

// The widget that stands for Stop beside Other: the outermost scroll area or chip field that
// holds Stop and not Other, else Stop itself. What a scroll area holds is read where the area
// is; a chip field is one control, its entry first and then its chips.
const QWidget* seen_beside(const QWidget* Stop, const QWidget* Other) {
    const QWidget* Seen = Stop;
    for (const QWidget* Parent = Stop->parentWidget(); Parent != nullptr && !Parent->isWindow();
         Parent = Parent->parentWidget()) {
        const auto* Area = qobject_cast<const QAbstractScrollArea*>(Parent);
        if (Area != nullptr && Area->viewport()->isAncestorOf(Stop) && !Area->viewport()->isAncestorOf(Other)) {
            Seen = Area;
        }
        if (qobject_cast<const ChipField*>(Parent) != nullptr) {
            Seen = Parent->isAncestorOf(Other) ? Seen : Parent;
        }
    }
    return Seen;
}

// Presses that keep an order of their own against the reading order, as "from > to": the
// sign-in page goes from its fields to Sign in, and only then to the link beside the password.
const QStringList OWN_ORDER_PRESSES{QStringLiteral("Sign in > Forgot password"),
                                    QStringLiteral("Keep me signed in on this computer > Forgot password")};

// Sheets that show two screens side by side, each read on its own: Tab rightly goes back up
// as it passes from one to the other.
const QStringList SIDE_BY_SIDE_SHEETS{QStringLiteral("profile-cards")};

// Whether one chip field holds both stops: its entry and its chips are one control.
bool share_a_chip_field(const QWidget* One, const QWidget* Other) {
    for (const QWidget* Parent = One->parentWidget(); Parent != nullptr; Parent = Parent->parentWidget()) {
        if (qobject_cast<const ChipField*>(Parent) != nullptr && Parent->isAncestorOf(Other)) {
            return true;
        }
    }
    return false;
}

// A few pixels either way are the same line: controls of one row differ in height.
constexpr int SAME_LINE_SLACK_PX = 4;

// What is wrong with Tab going from a stop laid out at From to one at To, in reading order;
// empty when To comes after From. Going up is a fault only within one column (a next column
// starts at the top again), going left only along one row.
QString reading_order_fault(const QRect& From, const QRect& To) {
    if (From.intersects(To)) {
        return QString();
    }
    const bool SharesColumn = To.left() < From.right() && To.right() > From.left();
    if (SharesColumn && To.bottom() + SAME_LINE_SLACK_PX < From.top()) {
        return QStringLiteral("goes back up");
    }
    const bool SharesRow =
        To.top() < From.bottom() - SAME_LINE_SLACK_PX && To.bottom() > From.top() + SAME_LINE_SLACK_PX;
    if (SharesRow && To.right() + SAME_LINE_SLACK_PX < From.left()) {
        return QStringLiteral("goes back left along its row");
    }
    return QString();
}

// A toast floats over the screen for a while: its buttons come last, wherever it shows.
bool is_in_toast(const QWidget* Stop) {
    for (const QWidget* Each = Stop; Each != nullptr; Each = Each->parentWidget()) {
        if (qobject_cast<const Toast*>(Each) != nullptr) {
            return true;
        }
    }
    return false;
}

// The stops of a ring that are read: those shown in the ring's window, a toast's left out.
QList<QWidget*> read_stops(const QList<QPointer<QWidget>>& Ring) {
    QList<QWidget*> Stops;
    for (const QPointer<QWidget>& Stop : Ring) {
        if (Stop && Stop->isVisible() && Stop->window() == Ring.first()->window() && !is_in_toast(Stop)) {
            Stops.append(Stop.data());
        }
    }
    return Stops;
}

// What is wrong, in reading order, with each press of Stops going round: the press from each
// stop to the next.
QStringList press_faults(const QList<QWidget*>& Stops) {
    const qsizetype Count = Stops.size();
    QStringList PressFaults;
    for (qsizetype From = 0; From < Count; ++From) {
        const QWidget* To = Stops[(From + 1) % Count];
        const bool IsOwnOrder =
            OWN_ORDER_PRESSES.contains(tab_stop_name(Stops[From]) + QStringLiteral(" > ") + tab_stop_name(To)) ||
            share_a_chip_field(Stops[From], To);
        PressFaults.append(IsOwnOrder ? QString()
                                      : reading_order_fault(laid_out_rect(seen_beside(Stops[From], To)),
                                                            laid_out_rect(seen_beside(To, Stops[From]))));
    }
    return PressFaults;
}

// The faults of the presses read from the stop at First round to the one before it, the press
// coming round back to First left out; none once there are more than Limit.
QStringList faults_read_from(const QList<QWidget*>& Stops, const QStringList& PressFaults, qsizetype First,
                             qsizetype Limit) {
    const qsizetype Count = Stops.size();
    QStringList Faults;
    for (qsizetype Step = 1; Step < Count && Faults.size() <= Limit; ++Step) {
        const qsizetype From = (First + Step - 1) % Count;
        if (!PressFaults[From].isEmpty()) {
            Faults.append(tab_stop_name(Stops[From]) + QStringLiteral(" > ") +
                          tab_stop_name(Stops[(From + 1) % Count]) + QStringLiteral(": ") + PressFaults[From]);
        }
    }
    return Faults;
}

// The presses of a ring that break the reading order. A ring has no first stop: it is read
// from the stop that makes it break the order least, the press coming round from its last
// stop back to that one rightly going back up.
QStringList reading_order_faults(const QList<QPointer<QWidget>>& Ring) {
    const QList<QWidget*> Stops = read_stops(Ring);
    const qsizetype Count = Stops.size();
    if (Count < 3) {
        return {};
    }
    const QStringList PressFaults = press_faults(Stops);
    QStringList Fewest;
    for (qsizetype First = 0; First < Count; ++First) {
        const QStringList Faults = faults_read_from(Stops, PressFaults, First, First == 0 ? Count : Fewest.size() - 1);
        if (First == 0 || Faults.size() < Fewest.size()) {
            Fewest = Faults;
        }
        if (Fewest.isEmpty()) {
            break;
        }
    }
    return Fewest;
}

// The presses that break the reading order when the ring is read from First, the stop Tab
// takes first in a window where nothing has the focus: the window's own start of the ring.
QStringList reading_order_faults_from(const QList<QPointer<QWidget>>& Ring, const QWidget* First) {
    const QList<QWidget*> Stops = read_stops(Ring);
    const qsizetype Index = Stops.indexOf(First);
    if (Stops.size() < 3 || Index < 0) {
        return {};
    }
    return faults_read_from(Stops, press_faults(Stops), Index, Stops.size());
}

// The stop Tab takes first once nothing in Window has the focus.
QWidget* first_stop_of(QWidget* Window) {
    if (QWidget* Focused = QApplication::focusWidget()) {
        Focused->clearFocus();
    }
    QApplication::processEvents();
    QTest::keyClick(Window, Qt::Key_Tab);
    QApplication::processEvents();
    return QApplication::focusWidget();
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
    if (Forward.IsClosed && !SIDE_BY_SIDE_SHEETS.contains(QString::fromStdString(GetParam().Name))) {
        QList<QPointer<QWidget>> Ring{Start};
        Ring += Forward.Stops;
        const QStringList OutOfOrder = reading_order_faults(Ring);
        EXPECT_TRUE(OutOfOrder.isEmpty())
            << "Tab leaves the reading order: " << OutOfOrder.join(QStringLiteral("; ")).toStdString();
        // The ring starts where the window is read from: the stop Tab takes first in it is
        // no footer button ahead of the fields it closes.
        if (OutOfOrder.isEmpty()) {
            const QWidget* First = first_stop_of(Start->window());
            const QStringList FromFirst = reading_order_faults_from(Ring, First);
            EXPECT_TRUE(FromFirst.isEmpty())
                << "Tab starts the window's ring at " << tab_stop_name(First).toStdString()
                << ", out of reading order: " << FromFirst.join(QStringLiteral("; ")).toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sheets, TabWalkOverSheets, ::testing::ValuesIn(gallery::gallery_sheets()),
                         [](const ::testing::TestParamInfo<GallerySheet>& Info) {
                             return gallery::sheet_test_name(Info.param);
                         });

// ---- The walk on scaled screens ----------------------------------------------------------

namespace {

// A sheet at the logical size a scaled screen gives the window.
struct ScaledSheet {
    GallerySheet Sheet;
    QSize Window;
    const char* Scale;
};

void PrintTo(const ScaledSheet& Each, std::ostream* Out) {
    *Out << Each.Sheet.Name << " at " << Each.Scale;
}

// 150 % on a 1366x768 laptop and 200 % on a 1920x1080 screen.
std::vector<ScaledSheet> scaled_sheets() {
    std::vector<ScaledSheet> Sheets;
    for (const GallerySheet& Sheet : gallery::gallery_sheets()) {
        Sheets.push_back({Sheet, QSize(911, 512), "150 percent of 1366x768"});
        Sheets.push_back({Sheet, QSize(960, 540), "200 percent of 1920x1080"});
    }
    return Sheets;
}

// Sheets that show one kit's controls side by side in their states, no screen a person meets
// on a scaled display.
const QStringList KIT_SHEETS{QStringLiteral("widget-kit"),    QStringLiteral("form-inputs"),
                             QStringLiteral("layout-blocks"), QStringLiteral("feedback-polish"),
                             QStringLiteral("button-states"), QStringLiteral("profile-cards")};

// Sheets that lay out a board of parts (icons, images, pages of an export, art, cards, a
// rail or the stock controls) at the sheet's own size: no window a person meets, so no
// least size of a window to fit on the screen.
const QStringList BOARD_SHEETS{QStringLiteral("chrome-icons"),
                               QStringLiteral("images"),
                               QStringLiteral("export_cover"),
                               QStringLiteral("export_contents"),
                               QStringLiteral("export_body"),
                               QStringLiteral("visuals_classic"),
                               QStringLiteral("visuals_formal_tender"),
                               QStringLiteral("visuals_modern_blue"),
                               QStringLiteral("visual_art_cover"),
                               QStringLiteral("visual_art_cover_orbits"),
                               QStringLiteral("visual_art_cover_strata"),
                               QStringLiteral("visual_art_cover_waves"),
                               QStringLiteral("requirement_cards"),
                               QStringLiteral("stock-controls"),
                               QStringLiteral("maker_rail")};

// What the walk still finds on a scaled display, each a fault of its own not yet mended, as
// "sheet" or "sheet@window width": the sheet is walked and its counts printed, and the case
// fails once the walk finds nothing there, so that each leaves the list as it is mended.
const QHash<QString, QString> KNOWN_AT_SCALE{};

// The walk with the "Large" text size, as a writer who needs the larger type has it.
class TabWalkAtScale : public ::testing::TestWithParam<ScaledSheet> {
protected:
    static void SetUpTestSuite() {
        large_text().emplace();
        install_interaction_polish(qApp);
        install_accessibility(qApp);
        MotionFactory::set_reduced_motion(true);
    }
    static void TearDownTestSuite() {
        large_text().reset();
        qApp->setStyleSheet(QString());
    }
    static std::optional<ScopedLargeText>& large_text() {
        static std::optional<ScopedLargeText> Large;
        return Large;
    }
};

// What a screen reader says a control is called.
QString spoken_name(QWidget* Control) {
    QAccessibleInterface* Interface = QAccessible::queryAccessibleInterface(Control);
    return Interface != nullptr ? Interface->text(QAccessible::Name).trimmed() : QString();
}

// A stop a screen reader names by nothing, by its class or by its object name.
bool is_unnamed_stop(QWidget* Stop) {
    const QString Name = spoken_name(Stop);
    return Name.isEmpty() || Name == QString::fromLatin1(Stop->metaObject()->className()) ||
           (!Stop->objectName().isEmpty() && Name == Stop->objectName() && !Name.contains(u' '));
}

// The fault of a press is a trap (the focus stayed, or went nowhere) or a focus a person
// cannot see (hidden, of no size, out of sight).
bool is_trap(const QString& Fault) {
    return Fault.contains(QStringLiteral("stayed")) || Fault.contains(QStringLiteral("nowhere"));
}

// Whether this process's screen has the room a display of Size gives a window.
bool screen_has_room_of(const QSize& Size) {
    const QScreen* Screen = QGuiApplication::primaryScreen();
    return Screen != nullptr && Screen->availableGeometry().size() == Size;
}

}  // namespace

TEST_P(TabWalkAtScale, NoTrapNoUnseenFocusAndEveryStopNamedOnce) {
    const ScaledSheet& Param = GetParam();
    if (KIT_SHEETS.contains(QString::fromStdString(Param.Sheet.Name))) {
        GTEST_SKIP() << "a kit's controls side by side, walked at the sheet's own size";
    }
    if (!screen_has_room_of(Param.Window)) {
        ASSERT_FALSE(is_case_on_given_screens()) << "the offscreen platform did not take a screen of "
                                                 << Param.Window.width() << "x" << Param.Window.height();
        QString Output;
        const int Exit = run_case_on_screens({QRect(QPoint(0, 0), Param.Window)}, Output);
        std::printf("%s", Output.toUtf8().constData());
        EXPECT_EQ(Exit, 0) << "on a screen of " << Param.Window.width() << "x" << Param.Window.height();
        return;
    }
    std::unique_ptr<QWidget> Widget = Param.Sheet.Build();
    // A screen takes the whole window; a dialog its own size, as far as the screen has room.
    Widget->resize(Param.Sheet.Size.isValid() ? Param.Window : Widget->sizeHint().boundedTo(Param.Window));
    Widget->show();
    QApplication::setActiveWindow(Widget.get());
    for (int Pass = 0; Pass < 3; ++Pass) {
        QApplication::processEvents();
    }
    // A window that cannot come down to the screen's size runs past its edge and hides what
    // stands there, whatever the walk finds.
    const QSize Least = Widget->window()->minimumSize();
    EXPECT_TRUE(BOARD_SHEETS.contains(QString::fromStdString(Param.Sheet.Name)) ||
                (Least.width() <= Param.Window.width() && Least.height() <= Param.Window.height()))
        << "the window's least size is " << Least.width() << "x" << Least.height() << " on a screen of "
        << Param.Window.width() << "x" << Param.Window.height();
    QPointer<QWidget> Start = QApplication::focusWidget();
    if (Start == nullptr) {
        QWidget* Window = QApplication::activeWindow() != nullptr ? QApplication::activeWindow() : Widget.get();
        QTest::keyClick(Window, Qt::Key_Tab);
        Start = QApplication::focusWidget();
    }
    if (Start == nullptr || tab_stop_count(Start->window()) < 2) {
        GTEST_SKIP() << "no ring of Tab stops to walk";
    }
    if ((Start->focusPolicy() & Qt::TabFocus) == 0) {
        const Press Made = press(true, 0);
        ASSERT_TRUE(Made.Fault.isEmpty()) << tab_stop_name(Start).toStdString() << ": " << Made.Fault.toStdString();
        Start = Made.To;
    }
    const Ring Forward = walk_ring(Start, true);
    ASSERT_FALSE(Start.isNull());
    const Ring Backward = walk_ring(Start, false);

    QStringList Traps;
    QStringList Unseen;
    for (const QString& Fault : Forward.Faults + Backward.Faults) {
        (is_trap(Fault) ? Traps : Unseen).append(Fault);
    }
    if (!Forward.IsClosed) {
        Traps.append(QStringLiteral("Tab never came back to ") + tab_stop_name(Start));
    }
    if (!Backward.IsClosed) {
        Traps.append(QStringLiteral("Shift+Tab never came back to ") + tab_stop_name(Start));
    }
    QStringList Unnamed;
    QStringList Doubled;
    QHash<QString, int> Said;
    QList<QPointer<QWidget>> Stops{Start};
    Stops += Forward.Stops;
    for (const QPointer<QWidget>& Stop : Stops) {
        if (!Stop || !Stop->isVisible()) {
            continue;
        }
        if (is_unnamed_stop(Stop)) {
            Unnamed.append(tab_stop_name(Stop));
            continue;
        }
        // Said alike, told apart by nothing a screen reader says with the name: its role and
        // its description.
        QAccessibleInterface* Interface = QAccessible::queryAccessibleInterface(Stop);
        const QString Heard = spoken_name(Stop) + QStringLiteral(" | ") +
                              QString::number(Interface != nullptr ? int(Interface->role()) : 0) +
                              QStringLiteral(" | ") + Stop->accessibleDescription().trimmed();
        if (++Said[Heard] == 2) {
            Doubled.append(QStringLiteral("\"") + spoken_name(Stop) + QStringLiteral("\" (") +
                           QString::fromLatin1(Stop->metaObject()->className()) + u')');
        }
    }
    std::printf(
        "[ scaled walk ] %s at %dx%d, Large text: %lld focus traps, %lld invisible or out-of-view foci, "
        "%lld unnamed, %lld duplicate-named\n",
        Param.Sheet.Name.c_str(), Param.Window.width(), Param.Window.height(), static_cast<long long>(Traps.size()),
        static_cast<long long>(Unseen.size()), static_cast<long long>(Unnamed.size()),
        static_cast<long long>(Doubled.size()));
    const QString Name = QString::fromStdString(Param.Sheet.Name);
    const QString Known =
        KNOWN_AT_SCALE.value(Name, KNOWN_AT_SCALE.value(Name + u'@' + QString::number(Param.Window.width())));
    if (!Known.isEmpty()) {
        EXPECT_FALSE(Traps.isEmpty() && Unseen.isEmpty() && Unnamed.isEmpty() && Doubled.isEmpty())
            << "no longer found (" << Known.toStdString() << "): take the sheet off KNOWN_AT_SCALE";
        std::printf("[ scaled walk ] known, not yet mended: %s\n",
                    (Traps + Unseen + Unnamed + Doubled).join(QStringLiteral("; ")).toUtf8().constData());
        return;
    }
    EXPECT_TRUE(Traps.isEmpty()) << Traps.join(QStringLiteral("; ")).toStdString();
    EXPECT_TRUE(Unseen.isEmpty()) << Unseen.join(QStringLiteral("; ")).toStdString();
    EXPECT_TRUE(Unnamed.isEmpty()) << Unnamed.join(QStringLiteral("; ")).toStdString();
    EXPECT_TRUE(Doubled.isEmpty()) << Doubled.join(QStringLiteral("; ")).toStdString();
}

INSTANTIATE_TEST_SUITE_P(ScaledSheets, TabWalkAtScale, ::testing::ValuesIn(scaled_sheets()),
                         [](const ::testing::TestParamInfo<ScaledSheet>& Info) {
                             return gallery::sheet_test_name(Info.param.Sheet) + "_" +
                                    std::to_string(Info.param.Window.width());
                         });
