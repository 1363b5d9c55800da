// The main window from the keyboard alone: the rail is one stop walked with the arrows, and
// Tab walks the window with a proposal open in one order, Shift+Tab in exactly its reverse.
#include <gtest/gtest.h>
#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

#include "models/proposal.h"
#include "screens/proposal_maker/screen.h"
#include "storage/repositories/proposal_repository.h"
#include "tests/support/main_window_fixture.h"
#include "tests/support/maker_widgets.h"
#include "views/navigation_table.h"
#include "views/screen_contracts.h"
#include "widgets/accessibility.h"
#include "widgets/motion.h"

namespace {

using KeyboardWalkTest = MainWindowFixture;

void show_active(MainWindow& Window) {
    Window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window));
    QApplication::setActiveWindow(&Window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Window));
}

// The part of the window a control belongs to, by the nearest part that holds it.
QString region_of(const QWidget* Control) {
    for (const QWidget* Each = Control; Each != nullptr; Each = Each->parentWidget()) {
        const QString Name = Each->objectName();
        if (Name == QLatin1String("dockWidgetIcon")) {
            return QStringLiteral("rail");
        }
        if (Name == QLatin1String("widgetTopSearchPanel") || Name == QLatin1String("ProposalHeaderBar")) {
            return QStringLiteral("header");
        }
        if (Name == QLatin1String("ProposalRibbon") || Name == QLatin1String("ProposalFindBar")) {
            return QStringLiteral("ribbon");
        }
        if (Name == QLatin1String("ProposalEditorArea")) {
            return QStringLiteral("page");
        }
        if (Name == QLatin1String("ProposalSidePanel") || Name == QLatin1String("RightRailColumn")) {
            return QStringLiteral("panel");
        }
        if (Name == QLatin1String("ProposalStatusBar")) {
            return QStringLiteral("band");
        }
    }
    return QStringLiteral("elsewhere: ") + QString::fromLatin1(Control->metaObject()->className()) + QLatin1Char(' ') +
           Control->objectName();
}

QString describe(const QWidget* Control) {
    if (Control == nullptr) {
        return QStringLiteral("(none)");
    }
    const QString Name = Control->accessibleName().isEmpty() ? Control->objectName() : Control->accessibleName();
    return region_of(Control) + QStringLiteral(" / ") + QString::fromLatin1(Control->metaObject()->className()) +
           QStringLiteral(" '") + Name + QLatin1Char('\'');
}

// One step of the walk as a person takes it: Tab, or Ctrl+Tab out of the page, which keeps Tab.
void step(bool IsForward) {
    QWidget* Focus = QApplication::focusWidget();
    auto* Prose = qobject_cast<QTextEdit*>(Focus);
    const bool KeepsTab = Prose != nullptr && !Prose->tabChangesFocus() && !Prose->isReadOnly();
    Qt::KeyboardModifiers Modifiers = KeepsTab ? Qt::ControlModifier : Qt::NoModifier;
    if (!IsForward) {
        Modifiers |= Qt::ShiftModifier;
    }
    QTest::keyClick(Focus, IsForward ? Qt::Key_Tab : Qt::Key_Backtab, Modifiers);
}

// The controls Tab (or Shift+Tab) reaches from Start until it comes back to Start.
QList<QWidget*> walk(QWidget* Start, bool IsForward) {
    Start->setFocus(Qt::OtherFocusReason);
    QList<QWidget*> Reached{Start};
    for (int Step = 0; Step < 400; ++Step) {
        step(IsForward);
        QWidget* Focus = QApplication::focusWidget();
        if (Focus == Start || Focus == nullptr) {
            break;
        }
        Reached.append(Focus);
    }
    return Reached;
}

QStringList described(const QList<QWidget*>& Controls) {
    QStringList Lines;
    for (const QWidget* Each : Controls) {
        Lines.append(describe(Each));
    }
    return Lines;
}

// The regions in the order they are first met, each run of one region told once.
QStringList regions_in_order(const QList<QWidget*>& Controls) {
    QStringList Regions;
    for (const QWidget* Each : Controls) {
        const QString Region = region_of(Each);
        if (Regions.isEmpty() || Regions.last() != Region) {
            Regions.append(Region);
        }
    }
    return Regions;
}

QList<QPushButton*> rail_rows(MainWindow& Window) {
    QList<QPushButton*> Rows;
    for (const auto& Pair : MainWindowProbe::nav_button_pairs(Window)) {
        Rows.append(Pair.first);
    }
    return Rows;
}

QList<QToolButton*> rail_tiles(MainWindow& Window) {
    QList<QToolButton*> Tiles;
    for (const auto& Pair : MainWindowProbe::nav_button_pairs(Window)) {
        Tiles.append(Pair.second);
    }
    return Tiles;
}

}  // namespace

TEST_F(KeyboardWalkTest, WithAProposalOpenTabWalksRailHeaderRibbonPagePanelBandAndShiftTabTheReverse) {
    Proposal Record;
    Record.Title = QStringLiteral("Clean water for Kibera");
    Record.ContentHtml = QStringLiteral("<h1>Summary</h1><p>Boreholes for four schools.</p>");
    const qint64 Id = ProposalRepository().save(Record);
    auto Window = make_window();
    auto* Dashboard = qobject_cast<DashboardScreenBase*>(MainWindowProbe::built_screen(*Window, DASHBOARD_PAGE_INDEX));
    ASSERT_NE(Dashboard, nullptr);
    emit Dashboard->OpenProposalRequested(static_cast<int>(Id));
    auto* Maker = qobject_cast<ProposalMakerScreen*>(MainWindowProbe::built_screen(*Window, PROPOSAL_MAKER_PAGE_INDEX));
    ASSERT_NE(Maker, nullptr);
    // As wide as a laptop screen at 100 %: the rail shows its labels.
    MainWindowProbe::apply_screen_geometry(*Window, QRect(0, 0, 1366, 768), true);
    show_active(*Window);
    QPushButton* MakerRow = named<QPushButton>(*Window, "pushButtonProposalMaker");
    ASSERT_TRUE(MakerRow->isChecked());

    const QList<QWidget*> Forward = walk(MakerRow, true);
    const QList<QWidget*> Backward = walk(MakerRow, false);

    EXPECT_EQ(regions_in_order(Forward),
              (QStringList{QStringLiteral("rail"), QStringLiteral("header"), QStringLiteral("ribbon"),
                           QStringLiteral("page"), QStringLiteral("panel"), QStringLiteral("band")}))
        << described(Forward).join(QLatin1Char('\n')).toStdString();
    // The rail is one stop: the open row only.
    EXPECT_EQ(std::count_if(Forward.begin(), Forward.end(),
                            [](const QWidget* Each) { return region_of(Each) == QLatin1String("rail"); }),
              1);
    QList<QWidget*> Reversed{Backward.first()};
    for (auto Each = Backward.crbegin(); Each != Backward.crend() - 1; ++Each) {
        Reversed.append(*Each);
    }
    EXPECT_EQ(described(Reversed), described(Forward));
}

TEST_F(KeyboardWalkTest, TheRailIsOneStopWhoseArrowsMoveAmongItsDestinationsAndEnterOrSpaceOpensOne) {
    auto Window = make_window();
    show_active(*Window);
    for (const bool IsCollapsed : {false, true}) {
        SCOPED_TRACE(IsCollapsed ? "labels folded away" : "labels shown");
        named<QToolButton>(*Window, "toolButtonMenuBread")->setChecked(IsCollapsed);
        QApplication::processEvents();
        QList<QAbstractButton*> Rows;
        if (IsCollapsed) {
            for (QToolButton* Tile : rail_tiles(*Window)) {
                Rows.append(Tile);
            }
        } else {
            for (QPushButton* Row : rail_rows(*Window)) {
                Rows.append(Row);
            }
        }
        ASSERT_EQ(Rows.size(), 8);
        // The open row is the rail's stop; the Dashboard is open.
        Rows.first()->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), Rows.first());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        EXPECT_EQ(QApplication::focusWidget(), Rows.at(1));
        // The arrows move, they open nothing.
        EXPECT_EQ(content_stack(*Window)->currentIndex(), DASHBOARD_PAGE_INDEX);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        EXPECT_EQ(QApplication::focusWidget(), Rows.at(1));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
        EXPECT_EQ(QApplication::focusWidget(), Rows.last());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
        EXPECT_EQ(QApplication::focusWidget(), Rows.first());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        EXPECT_EQ(QApplication::focusWidget(), Rows.last()) << "Up on the first row goes round to the last";
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        EXPECT_EQ(QApplication::focusWidget(), Rows.first());

        // Enter opens the row with the focus, Space too; neither folds the labels.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(content_stack(*Window)->currentIndex(), NGO_PROFILE_PAGE_INDEX);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        EXPECT_EQ(content_stack(*Window)->currentIndex(), GRANT_CALL_INTAKE_PAGE_INDEX);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(content_stack(*Window)->currentIndex(), GRANT_CALL_INTAKE_PAGE_INDEX);
        EXPECT_EQ(MainWindowProbe::is_nav_dock_collapsed(*Window), IsCollapsed);
        EXPECT_EQ(QApplication::focusWidget(), Rows.at(3));

        // One stop: the open row alone takes Tab, so the rows around it are never stops.
        for (QAbstractButton* Row : Rows) {
            EXPECT_EQ((Row->focusPolicy() & Qt::TabFocus) != 0, Row == Rows.at(3)) << Row->objectName().toStdString();
        }
        // Walking away with the arrows and leaving, Tab comes back to the open row.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_NE(region_of(QApplication::focusWidget()), QStringLiteral("rail"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), Rows.at(3));
        Rows.first()->click();
    }
}

TEST_F(KeyboardWalkTest, EachDestinationReadsAsOneControlNamedByItsLabel) {
    auto Window = make_window();
    show_active(*Window);
    const auto Pairs = MainWindowProbe::nav_button_pairs(*Window);
    for (const bool IsCollapsed : {false, true}) {
        SCOPED_TRACE(IsCollapsed ? "labels folded away" : "labels shown");
        named<QToolButton>(*Window, "toolButtonMenuBread")->setChecked(IsCollapsed);
        QApplication::processEvents();
        for (const auto& Pair : Pairs) {
            const QString Label = strip_decoration(Pair.first->text());
            SCOPED_TRACE(Label.toStdString());
            QAccessibleInterface* Shown = QAccessible::queryAccessibleInterface(
                IsCollapsed ? static_cast<QWidget*>(Pair.second) : static_cast<QWidget*>(Pair.first));
            QAccessibleInterface* Twin = QAccessible::queryAccessibleInterface(
                IsCollapsed ? static_cast<QWidget*>(Pair.first) : static_cast<QWidget*>(Pair.second));
            ASSERT_NE(Shown, nullptr);
            ASSERT_NE(Twin, nullptr);
            EXPECT_EQ(Shown->text(QAccessible::Name), Label);
            const bool IsPage = Pair.first->isCheckable();
            EXPECT_EQ(Shown->role(), IsPage ? QAccessible::PageTab : QAccessible::Button);
            EXPECT_FALSE(Shown->state().invisible);
            EXPECT_EQ(Shown->state().selected, Pair.first->isChecked());
            // The other half is the same destination drawn again: a screen reader skips it.
            EXPECT_TRUE(Twin->state().invisible);
        }
    }
}

// Ctrl+N pressed the moment the Proposal Maker first shows, reached from the rail by keys:
// whatever the first show still does afterwards (the most recent proposal looked up, the
// panel's split, the header and the chooser filled), the writer's first words go into the
// new page, not into the title.
TEST_F(KeyboardWalkTest, CtrlNAtTheMakersFirstShowKeepsTheKeysInTheNewPage) {
    struct Case {
        const char* Name;
        QRect Available;
        // The paragraphs of the proposal stored last, opened by the first show; none stored at 0.
        int Paragraphs;
        // How long the first show runs before Ctrl+N; at 0 none of its later turns has run.
        int WaitMs = 0;
    };
    const Case Cases[] = {
        {"a laptop screen, nothing stored", QRect(0, 0, 1366, 768), 0},
        {"150 % on 1366x768 (the rail folded), nothing stored", QRect(0, 0, 911, 512), 0},
        {"a laptop screen, a proposal stored", QRect(0, 0, 1366, 768), 1},
        {"150 % on 1366x768 (the rail folded), a proposal stored", QRect(0, 0, 911, 512), 1},
        // Long enough to be read beside the window, then opened step by step.
        {"150 % on 1366x768, a long proposal stored", QRect(0, 0, 911, 512), 2000},
        {"150 % on 1366x768, a long proposal being read", QRect(0, 0, 911, 512), 2000, 20},
        {"150 % on 1366x768, a long proposal opening", QRect(0, 0, 911, 512), 2000, 300},
        {"150 % on 1366x768, a proposal just opened", QRect(0, 0, 911, 512), 1, 300},
    };
    // With motion, as the program runs: the screens fade as they change.
    MotionFactory::set_reduced_motion(false);
    for (const Case& Each : Cases) {
        SCOPED_TRACE(Each.Name);
        if (Each.Paragraphs > 0) {
            Proposal Record;
            Record.Title = QStringLiteral("Clean water for Kibera");
            Record.ContentHtml = QStringLiteral("<h1>Summary</h1>") +
                                 QStringLiteral("<p>Boreholes for four schools, and a committee for each.</p>")
                                     .repeated(Each.Paragraphs);
            ProposalRepository().save(Record);
        }
        auto Window = make_window();
        MainWindowProbe::apply_screen_geometry(*Window, Each.Available, true);
        show_active(*Window);
        QApplication::processEvents();
        const bool IsFolded = MainWindowProbe::is_nav_dock_collapsed(*Window);
        QList<QAbstractButton*> Stops;
        qsizetype MakerRow = -1;
        for (const auto& Pair : MainWindowProbe::nav_button_pairs(*Window)) {
            if (Pair.first->objectName() == QLatin1String("pushButtonProposalMaker")) {
                MakerRow = Stops.size();
            }
            Stops.append(IsFolded ? static_cast<QAbstractButton*>(Pair.second) : Pair.first);
        }
        ASSERT_GE(MakerRow, 0);
        Stops.first()->setFocus(Qt::TabFocusReason);
        for (qsizetype Row = 0; Row < MakerRow; ++Row) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        }
        ASSERT_EQ(QApplication::focusWidget(), Stops.at(MakerRow));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        auto* Maker =
            qobject_cast<ProposalMakerScreen*>(MainWindowProbe::built_screen(*Window, PROPOSAL_MAKER_PAGE_INDEX));
        ASSERT_NE(Maker, nullptr);
        ASSERT_EQ(content_stack(*Window)->currentWidget(), Maker);

        if (Each.WaitMs > 0) {
            QTest::qWait(Each.WaitMs);
        }
        QTest::keySequence(QApplication::focusWidget(), QKeySequence::New);
        ASSERT_TRUE(Maker->current_proposal().has_value());
        const QString NewTitle = Maker->current_proposal()->Title;
        // The later turns: timers of no delay, the fade, the panel's split.
        QTest::qWait(400);

        QTextEdit* Page = maker_text_view(Maker);
        EXPECT_EQ(QApplication::focusWidget(), Page) << describe(QApplication::focusWidget()).toStdString();
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Our wells"));
        EXPECT_TRUE(Page->toPlainText().contains(QStringLiteral("Our wells")));
        EXPECT_EQ(maker_title_field(Maker)->text(), NewTitle);
    }
}
