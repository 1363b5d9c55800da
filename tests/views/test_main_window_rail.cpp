// The navigation rail as a person uses it: the rows and the pages they open, the rail's
// look, the rows that hide and show the labels, and the two columns kept on one row.
#include <gtest/gtest.h>
#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>

#include "desktop/look/theme.h"
#include "tests/support/main_window_fixture.h"
#include "views/navigation_table.h"
#include "widgets/motion.h"

namespace {

using RailTest = MainWindowFixture;

// Drives the rail of a real main window by mouse clicks or by setChecked, then reads back the
// checks, the open page, the styles and what is visible. Rows come from the probe as pairs, the
// label button first and the icon tile second, and small helpers turn those pairs into string
// lists that can be compared whole. Tests that need to know what a screen was told call
// use_contract_screens before make_window and read contract_log afterwards. Tests that click with
// the mouse run show_window first. The mirror test alone needs no window.
QStringList texts_of(const QList<QPair<QPushButton*, QToolButton*>>& Pairs) {
    QStringList Texts;
    for (const auto& Pair : Pairs) {
        Texts.append(Pair.first->text());
    }
    return Texts;
}

// Which tiles of the icon column are checked, by object name.
QStringList checked_tiles(MainWindow& Window) {
    QStringList Names;
    // The names follow the order of the rows, and a second checked tile would show up as a second
    // entry, so comparing the whole list also proves that the rest are unchecked.
    for (const auto& Pair : MainWindowProbe::nav_button_pairs(Window)) {
        if (Pair.second->isChecked()) {
            Names.append(Pair.second->objectName());
        }
    }
    return Names;
}

// Shown as wide as a laptop screen at 100 %, where the rail opens with its labels.
void show_window(MainWindow& Window) {
    // The geometry is applied before show, so the window is already laid out for the 1366x768
    // screen when it first appears.
    MainWindowProbe::apply_screen_geometry(Window, QRect(0, 0, 1366, 768), true);
    Window.show();
    // ASSERT_TRUE needs a function that returns void, so this helper hands nothing back. A failure
    // here ends the helper and not the test that called it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window));
}

TEST_F(RailTest, RowsReadTopToBottomWithTheFundersTileUnderProfile) {
    auto Window = make_window();
    auto* FundersTile = named<QToolButton>(*Window, "toolButtonFunders");

    // The Call Intake row counts saved calls: the blank call it starts with is not one.
    EXPECT_EQ(texts_of(MainWindowProbe::nav_button_pairs(*Window)),
              (QStringList{"Dashboard", "Profile", "Funders", "Call Intake", "Proposal Maker", "Budget", "Settings",
                           "Sign Out"}));
    // The label column's own layout holds the code-made rows right under Dashboard.
    QVBoxLayout* Labels = named<QVBoxLayout>(*Window, "verticalLayout_14");
    // Rows are checked by their distance from Dashboard, so whatever the layout holds above it
    // does not matter. In the order above Dashboard is 0, Profile 1 and Budget 5, hence the + 1
    // and + 5.
    const int Dashboard = Labels->indexOf(named<QPushButton>(*Window, "pushButton"));
    EXPECT_EQ(Labels->indexOf(named<QPushButton>(*Window, "pushButtonNgoProfile")), Dashboard + 1);
    EXPECT_EQ(Labels->indexOf(named<QPushButton>(*Window, "pushButtonBudgetTemplates")), Dashboard + 5);
    QVBoxLayout* Tiles = named<QVBoxLayout>(*Window, "verticalLayout_3");
    // toolButton_5 is the Profile tile and toolButton_4 the Call Intake tile, so these two lines
    // put Funders directly between them. indexOf counts every layout item, so a spacer slipped in
    // between would fail too.
    EXPECT_EQ(Tiles->indexOf(FundersTile), Tiles->indexOf(named<QToolButton>(*Window, "toolButton_5")) + 1);
    EXPECT_EQ(Tiles->indexOf(named<QToolButton>(*Window, "toolButton_4")), Tiles->indexOf(FundersTile) + 1);
    EXPECT_EQ(FundersTile->parentWidget(), named<QToolButton>(*Window, "toolButton_5")->parentWidget());
    EXPECT_EQ(named<QPushButton>(*Window, "pushButtonFunderFinder")->objectName(),
              QStringLiteral("pushButtonFunderFinder"));
    // The lookup goes by a key and not by the text on the row: GrantCallIntake finds the button
    // that reads Call Intake.
    EXPECT_EQ(MainWindowProbe::nav_button(*Window, QStringLiteral("GrantCallIntake")),
              named<QPushButton>(*Window, "pushButtonCallIntake"));
}

TEST_F(RailTest, EachRowOpensItsPageFromEitherColumnAndBothColumnsAgree) {
    auto Window = make_window();
    show_window(*Window);
    // One click and what must follow from it. Clicked is the half that gets the mouse, OtherHalf
    // its partner in the other column, which must end up checked without being touched. The common
    // base class lets a label or a tile fill either place.
    struct Row {
        QAbstractButton* Clicked;
        int Page;
        const char* Heading;
        QAbstractButton* OtherHalf;
    };
    // The clicked side alternates between label and tile, so both columns are used as the way in.
    // Dashboard comes last because the window opens on it: clicking the row already open folds the
    // labels, so as the first entry it would fail the collapse check below.
    const QList<Row> Rows{
        {named<QPushButton>(*Window, "pushButtonNgoProfile"), NGO_PROFILE_PAGE_INDEX, "Profile",
         named<QToolButton>(*Window, "toolButton_5")},
        {named<QToolButton>(*Window, "toolButtonFunders"), FUNDER_FINDER_PAGE_INDEX, "Funders",
         named<QPushButton>(*Window, "pushButtonFunderFinder")},
        {named<QPushButton>(*Window, "pushButtonCallIntake"), GRANT_CALL_INTAKE_PAGE_INDEX, "Call Intake",
         named<QToolButton>(*Window, "toolButton_4")},
        {named<QToolButton>(*Window, "toolButton_3"), PROPOSAL_MAKER_PAGE_INDEX, "Proposal Maker",
         named<QPushButton>(*Window, "pushButtonProposalMaker")},
        {named<QPushButton>(*Window, "pushButtonBudgetTemplates"), BUDGET_TEMPLATES_PAGE_INDEX, "Budget",
         named<QToolButton>(*Window, "toolButton_2")},
        {named<QToolButton>(*Window, "toolButton_6"), SETTINGS_PAGE_INDEX, "Settings",
         named<QPushButton>(*Window, "pushButton_8")},
        {named<QPushButton>(*Window, "pushButton"), DASHBOARD_PAGE_INDEX, "Dashboard",
         named<QToolButton>(*Window, "toolButton")},
    };
    for (const Row& Case : Rows) {
        SCOPED_TRACE(Case.Heading);
        QTest::mouseClick(Case.Clicked, Qt::LeftButton);
        EXPECT_EQ(content_stack(*Window)->currentIndex(), Case.Page);
        EXPECT_EQ(named<QLabel>(*Window, "label_4")->text(), QString::fromLatin1(Case.Heading));
        EXPECT_TRUE(Case.Clicked->isChecked());
        EXPECT_TRUE(Case.OtherHalf->isChecked());
        // The two checks above would still pass if the previous row had kept its check; the count
        // of one rules that out.
        EXPECT_EQ(checked_tiles(*Window).size(), 1);
        // Moving between rows never folds the labels away.
        EXPECT_FALSE(MainWindowProbe::is_nav_dock_collapsed(*Window));
    }
}

TEST_F(RailTest, RowsLosingTheirCheckChangeNothing) {
    use_contract_screens();
    auto Window = make_window();
    // The page is set on the stack itself, and Budget is none of the three pages named below, so a
    // handler that wrongly acted on an uncheck would visibly move the stack.
    content_stack(*Window)->setCurrentIndex(BUDGET_TEMPLATES_PAGE_INDEX);

    MainWindowProbe::on_nav_toggled(*Window, false, FUNDER_FINDER_PAGE_INDEX);
    MainWindowProbe::on_nav_toggled(*Window, false, NGO_PROFILE_PAGE_INDEX);
    MainWindowProbe::on_dashboard_toggled(*Window, false);

    EXPECT_EQ(content_stack(*Window)->currentIndex(), BUDGET_TEMPLATES_PAGE_INDEX);
    EXPECT_TRUE(contract_log().isEmpty()) << contract_log().join(QLatin1Char('\n')).toStdString();
}

TEST_F(RailTest, FundersTakesTheDashboardsOrganisationBeforeItShows) {
    use_contract_screens();
    auto Window = make_window();
    // static_cast checks nothing at run time, so this relies on use_contract_screens having put
    // the test dashboard in place before the window was made.
    static_cast<TestDashboard*>(MainWindowProbe::screen(*Window, DASHBOARD_PAGE_INDEX))->OrganizationId =
        QStringLiteral("org-42");
    // Despite its name this holds no page index but the number of log entries at the latest page
    // change. It stays -1 if the page never changes.
    int PageWhenHanded = -1;
    // The page must still be the old one when the organisation arrives.
    const QMetaObject::Connection Watch =
        QObject::connect(content_stack(*Window), &QStackedWidget::currentChanged, Window.get(),
                         [&](int) { PageWhenHanded = contract_log().size(); });

    // A move to Profile comes first to show that only Funders is handed the organisation: the log
    // must still be empty after it.
    named<QPushButton>(*Window, "pushButtonNgoProfile")->setChecked(true);
    EXPECT_TRUE(contract_log().isEmpty());
    named<QPushButton>(*Window, "pushButtonFunderFinder")->setChecked(true);

    EXPECT_EQ(contract_log(), QStringList{QStringLiteral("finder.set_organization org-42")});
    // One entry was already in the log when the page changed, so the organisation came first. Had
    // it been handed over after the change, the count would be 0.
    EXPECT_EQ(PageWhenHanded, 1);
    EXPECT_EQ(content_stack(*Window)->currentIndex(), FUNDER_FINDER_PAGE_INDEX);
    // PageWhenHanded is destroyed before Window, which was declared earlier, and the lambda holds
    // it by reference. Cutting the link keeps a page change during the window's teardown from
    // writing to a dead variable.
    QObject::disconnect(Watch);
}

TEST_F(RailTest, LeavingSettingsRefreshesTheBudgetLibraryOnce) {
    use_contract_screens();
    auto Window = make_window();
    // A library never built is left alone: it reads the settings as it is built.
    named<QPushButton>(*Window, "pushButton_8")->setChecked(true);
    named<QPushButton>(*Window, "pushButtonNgoProfile")->setChecked(true);
    // built_screen answers null for a screen that does not exist yet, so it can show that leaving
    // Settings did not build the library. The call to screen on the next line is what brings it
    // into being for the second half.
    EXPECT_EQ(MainWindowProbe::built_screen(*Window, BUDGET_TEMPLATES_PAGE_INDEX), nullptr);
    ASSERT_NE(MainWindowProbe::screen(*Window, BUDGET_TEMPLATES_PAGE_INDEX), nullptr);

    named<QPushButton>(*Window, "pushButton_8")->setChecked(true);
    EXPECT_EQ(content_stack(*Window)->currentIndex(), SETTINGS_PAGE_INDEX);
    EXPECT_TRUE(contract_log().isEmpty());
    // Leaving Settings for Profile and then opening Budget must give one refresh between them. A
    // second log entry would mean that opening the library refreshes it again.
    named<QPushButton>(*Window, "pushButtonNgoProfile")->setChecked(true);
    named<QPushButton>(*Window, "pushButtonBudgetTemplates")->setChecked(true);

    EXPECT_EQ(contract_log(), QStringList{QStringLiteral("budget.refresh")});
}

// ---------------------------------------------------------------------------------------
// Look

TEST_F(RailTest, DesignerRowsAreRenamedAndEveryTileTakesItsRowsHue) {
    auto Window = make_window();

    EXPECT_EQ(named<QPushButton>(*Window, "pushButton")->text(), QStringLiteral("Dashboard"));
    EXPECT_EQ(named<QPushButton>(*Window, "pushButton_8")->text(), QStringLiteral("Settings"));
    EXPECT_EQ(named<QPushButton>(*Window, "pushButton_9")->text(), QStringLiteral("Sign Out"));
    for (const auto& Pair : MainWindowProbe::nav_button_pairs(*Window)) {
        const QString Tile = Pair.second->objectName();
        SCOPED_TRACE(Tile.toStdString());
        // The hue is looked up by the tile's object name and used for both halves, so renaming a
        // tile also means changing its key in the table.
        const QString Soft = NAV_ROW_COLOR_TOKENS().value(Tile) + QStringLiteral("_soft");
        // The expected sheets come from the shared stylesheet functions, so these lines pin which
        // hue and font height go in, not the wording of the sheet.
        EXPECT_EQ(Pair.second->styleSheet(), nav_icon_button_stylesheet(Soft));
        EXPECT_EQ(Pair.first->styleSheet(), nav_button_stylesheet(QFontMetrics(Pair.first->font()).height(), Soft));
        EXPECT_FALSE(Pair.second->icon().isNull());
        EXPECT_TRUE(Pair.second->text().isEmpty());
        EXPECT_EQ(Pair.second->iconSize(), QSize(NAV_ICON_GLYPH_SIZE, NAV_ICON_GLYPH_SIZE));
        EXPECT_EQ(Pair.second->width(), NAV_ICON_BUTTON_WIDTH);
        // The tile shows no text, so its accessible name is what tells a screen reader which row
        // it is. It has to match the label.
        EXPECT_EQ(Pair.second->accessibleName(), Pair.first->text());
        EXPECT_EQ(Pair.first->height(), NAV_ROW_HEIGHT);
    }
}

TEST_F(RailTest, ATileOutsideTheTableFallsBackToTheMutedHueAndKeepsItsIcon) {
    auto Window = make_window();
    // Adding the two buttons to this widget's layout makes them its children, so they are deleted
    // with it when the test ends.
    QWidget Column;
    auto* Layout = new QVBoxLayout(&Column);
    auto* Label = new QPushButton(QStringLiteral("Reports"));
    auto* Tile = new QToolButton;
    Tile->setObjectName(QStringLiteral("toolButtonReports"));
    Tile->setText(QStringLiteral("R"));
    // The Dashboard tile's icon is borrowed so that the new tile starts with a real icon that
    // styling could lose.
    const QIcon Own = named<QToolButton>(*Window, "toolButton")->icon();
    Tile->setIcon(Own);
    Layout->addWidget(Label);
    Layout->addWidget(Tile);

    MainWindowProbe::style_nav_row(*Window, Label, Tile);

    EXPECT_EQ(Tile->styleSheet(), nav_icon_button_stylesheet(QStringLiteral("surface_sunken")));
    EXPECT_EQ(Label->styleSheet(),
              nav_button_stylesheet(QFontMetrics(Label->font()).height(), QStringLiteral("surface_sunken")));
    // QIcon has no equality operator. Copies of one icon share a cache key, so equal keys mean the
    // tile still has the very icon it was given.
    EXPECT_EQ(Tile->icon().cacheKey(), Own.cacheKey());
    // The tile started with the text R. Styling must clear that and show the label's text,
    // Reports, as the tooltip.
    EXPECT_TRUE(Tile->text().isEmpty());
    EXPECT_EQ(Tile->width(), NAV_ICON_BUTTON_WIDTH);
    EXPECT_EQ(Tile->toolTip(), QStringLiteral("Reports"));
    EXPECT_EQ(Label->text(), QStringLiteral("Reports"));
}

// A font whose line is exactly Height px tall, or at least Height when none is exact.
QFont font_with_line(int Height, bool IsExact) {
    // The line height of a given pixel size depends on the font installed, so sizes are tried from
    // 4 up to 199 and the smallest that fits is returned.
    for (int Pixels = 4; Pixels < 200; ++Pixels) {
        QFont Font;
        Font.setPixelSize(Pixels);
        const int Line = QFontMetrics(Font).height();
        if (IsExact ? Line == Height : Line >= Height) {
            return Font;
        }
    }
    // With no match the default font goes back, and the caller has to measure it again to notice,
    // as the test below does with its ASSERT.
    return QFont();
}

TEST_F(RailTest, TheLabelPillIsMeasuredFromItsOwnFont) {
    auto Window = make_window();
    auto* MakerRow = named<QPushButton>(*Window, "pushButtonProposalMaker");
    // The top and bottom margins are half of what the line leaves of 44 px, rounded down: 18
    // leaves 26 and gives 13, 19 leaves 25 and gives 12, 44 leaves nothing and gives 0. The last
    // case also accepts a taller line, where the margin must still be 0 and not negative.
    const struct {
        int Line;
        bool IsExact;
        const char* Margin;
    } Cases[] = {{18, true, "margin:13px 0px 13px 2px"},
                 {19, true, "margin:12px 0px 12px 2px"},
                 {44, false, "margin:0px 0px 0px 2px"}};
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Line);
        const QFont Font = font_with_line(Case.Line, Case.IsExact);
        ASSERT_TRUE(Case.IsExact ? QFontMetrics(Font).height() == Case.Line : QFontMetrics(Font).height() >= Case.Line);
        // The font has to be set before the row is styled again, because the margin is worked out
        // from the font the label has at that moment.
        MakerRow->setFont(Font);
        MainWindowProbe::style_nav_row(*Window, MakerRow, named<QToolButton>(*Window, "toolButton_3"));
        EXPECT_TRUE(MakerRow->styleSheet().contains(QString::fromLatin1(Case.Margin)))
            << MakerRow->styleSheet().toStdString();
        EXPECT_EQ(MakerRow->height(), NAV_ROW_HEIGHT);
    }
}

TEST_F(RailTest, TheIconColumnStaysWithinItsTilesAndTheLabelsHugTheLeftEdge) {
    auto Window = make_window();
    auto* IconColumn = named<QWidget>(*Window, "widgetLeftSideIcons");
    show_window(*Window);

    // The limit is one tile plus the column margin on its left and right, so a wider tile or
    // margin moves it too. The fixed 44 on the next line then caps the actual width.
    EXPECT_EQ(IconColumn->maximumWidth(), NAV_ICON_BUTTON_WIDTH + 2 * NAV_ICON_COLUMN_MARGIN);
    EXPECT_LE(IconColumn->width(), 44);
    EXPECT_TRUE(named<QLabel>(*Window, "label_3")->isHidden());
    // With the Maximum policy the label panel can shrink but never grows past its size hint, so
    // spare window width goes to the page beside it.
    EXPECT_EQ(named<QWidget>(*Window, "widgetLeftSideIconsText")->sizePolicy().horizontalPolicy(),
              QSizePolicy::Maximum);
    // Settings sits in a layout of its own below the rows; it is pinned there.
    QLayoutItem* Settings =
        named<QVBoxLayout>(*Window, "verticalLayout_7")
            ->itemAt(
                named<QVBoxLayout>(*Window, "verticalLayout_7")->indexOf(named<QPushButton>(*Window, "pushButton_8")));
    // indexOf gives -1 if the button has left this layout, and itemAt(-1) gives null, so the test
    // stops here instead of reading through a null pointer.
    ASSERT_NE(Settings, nullptr);
    EXPECT_EQ(Settings->alignment(), Qt::AlignLeft);
    // Checking the menu button folds the labels. The width they give up must not go to the icon
    // column.
    named<QToolButton>(*Window, "toolButtonMenuBread")->setChecked(true);
    EXPECT_LE(IconColumn->width(), 44);
}

TEST_F(RailTest, ALabelIsPinnedLeftInItsInnermostLayout) {
    auto Window = make_window();
    QWidget Column;
    auto* Outer = new QVBoxLayout(&Column);
    auto* Middle = new QHBoxLayout;
    auto* Inner = new QVBoxLayout;
    // This widget makes the nested layout the second item of Outer, and the button sits two
    // layouts further down, so looking at the outer items alone would not find it.
    Outer->addWidget(new QLabel(QStringLiteral("Brand")));
    Outer->addLayout(Middle);
    Middle->addLayout(Inner);
    auto* Nested = new QPushButton(QStringLiteral("Nested"));
    Inner->addWidget(Nested);
    // Loose is a child of Column but sits in no layout, so there is no item to align. The call
    // must cope with that and must not add the button to a layout, which is why indexOf stays -1.
    auto* Loose = new QPushButton(QStringLiteral("Loose"), &Column);

    MainWindowProbe::align_nav_label_left(*Window, Nested);
    MainWindowProbe::align_nav_label_left(*Window, Loose);

    EXPECT_EQ(Inner->itemAt(0)->alignment(), Qt::AlignLeft);
    EXPECT_EQ(Outer->indexOf(Loose), -1);
}

// ---------------------------------------------------------------------------------------
// Rows that hide and show the labels

TEST_F(RailTest, TwoClicksOnTheOpenRowFoldTheLabelsAwayAndBringThemBack) {
    auto Window = make_window();
    show_window(*Window);
    // The spy catches a page change that is undone again, which the final index alone would miss.
    QSignalSpy Pages(content_stack(*Window), &QStackedWidget::currentChanged);

    QTest::mouseClick(named<QPushButton>(*Window, "pushButton"), Qt::LeftButton);
    EXPECT_TRUE(MainWindowProbe::is_nav_dock_collapsed(*Window));
    // The menu button's check is the folded state itself: checked means the labels are hidden, so
    // a fold caused by a row has to update it as well.
    EXPECT_TRUE(named<QToolButton>(*Window, "toolButtonMenuBread")->isChecked());
    EXPECT_FALSE(named<QWidget>(*Window, "widgetLeftSideIconsText")->isVisible());

    // The second click goes to the tile because the label half of the row is hidden by now.
    QTest::mouseClick(named<QToolButton>(*Window, "toolButton"), Qt::LeftButton);
    EXPECT_FALSE(MainWindowProbe::is_nav_dock_collapsed(*Window));
    EXPECT_TRUE(named<QWidget>(*Window, "widgetLeftSideIconsText")->isVisible());
    EXPECT_EQ(Pages.count(), 0);
    EXPECT_EQ(content_stack(*Window)->currentIndex(), DASHBOARD_PAGE_INDEX);
    // The note that the row was already checked when pressed must be cleared once the click is
    // over, or it could be taken for the next one.
    EXPECT_FALSE(MainWindowProbe::is_nav_row_checked_on_press(*Window));
}

TEST_F(RailTest, CollapsedAnyClickOnTheIconColumnBringsTheLabelsBack) {
    auto Window = make_window();
    auto* LabelsToggle = named<QToolButton>(*Window, "toolButtonMenuBread");
    show_window(*Window);

    // Expanded, a press on the column's background is delivered and does nothing.
    QTest::mouseClick(named<QWidget>(*Window, "widgetLeftSideIcons"), Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_FALSE(MainWindowProbe::is_nav_dock_collapsed(*Window));

    // Each click unfolds the rail, so it is folded again before the next. The three targets are a
    // tile, which must also open its page, a plain label and the bare background.
    LabelsToggle->setChecked(true);
    QTest::mouseClick(named<QToolButton>(*Window, "toolButton_3"), Qt::LeftButton);
    EXPECT_EQ(content_stack(*Window)->currentIndex(), PROPOSAL_MAKER_PAGE_INDEX);
    EXPECT_FALSE(MainWindowProbe::is_nav_dock_collapsed(*Window));

    LabelsToggle->setChecked(true);
    QTest::mouseClick(named<QLabel>(*Window, "label"), Qt::LeftButton);
    EXPECT_FALSE(MainWindowProbe::is_nav_dock_collapsed(*Window));

    LabelsToggle->setChecked(true);
    QTest::mouseClick(named<QWidget>(*Window, "widgetLeftSideIcons"), Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_FALSE(MainWindowProbe::is_nav_dock_collapsed(*Window));
}

// The rail stays as the writer set it: an import folds it no more than any other command,
// whichever way it stood.
TEST_F(RailTest, AnImportLeavesTheRailAsTheWriterSetIt) {
    use_contract_screens();
    auto Window = make_window();
    Window->resize(1366, 768);
    auto* Maker = static_cast<TestProposalMaker*>(MainWindowProbe::screen(*Window, PROPOSAL_MAKER_PAGE_INDEX));
    auto* Toggle = named<QToolButton>(*Window, "toolButtonMenuBread");
    QSignalSpy Toggled(Toggle, &QToolButton::toggled);
    for (const bool IsCollapsed : {false, true}) {
        Toggle->setChecked(IsCollapsed);
        // setChecked above emits toggled itself when it changes the state, so the spy is emptied
        // to count only what the import causes.
        Toggled.clear();
        emit Maker->ImportDocumentStarted();
        EXPECT_EQ(MainWindowProbe::is_nav_dock_collapsed(*Window), IsCollapsed);
        // A fold undone at once would leave the state as it was; the count of zero catches that.
        EXPECT_EQ(Toggled.count(), 0);
    }
}

// ---------------------------------------------------------------------------------------
// The two columns as one control

TEST_F(RailTest, EitherHalfChecksTheOtherAndAnUncheckIsIgnored) {
    auto Window = make_window();
    auto* FundersTile = named<QToolButton>(*Window, "toolButtonFunders");
    EXPECT_EQ(checked_tiles(*Window), QStringList{QStringLiteral("toolButton")});
    // The designer's own label-to-tile link is gone: the rail's link is the one path.
    EXPECT_FALSE(QObject::disconnect(named<QPushButton>(*Window, "pushButton"), SIGNAL(toggled(bool)),
                                     named<QToolButton>(*Window, "toolButton"), SLOT(setChecked(bool))));

    // Only the label is set here. Its tile must follow, and the Dashboard label must lose its
    // check, since the labels exclude one another.
    named<QPushButton>(*Window, "pushButtonCallIntake")->setChecked(true);
    EXPECT_EQ(checked_tiles(*Window), QStringList{QStringLiteral("toolButton_4")});
    EXPECT_FALSE(named<QPushButton>(*Window, "pushButton")->isChecked());

    FundersTile->setChecked(true);
    EXPECT_TRUE(named<QPushButton>(*Window, "pushButtonFunderFinder")->isChecked());
    EXPECT_FALSE(named<QPushButton>(*Window, "pushButtonCallIntake")->isChecked());
    EXPECT_EQ(content_stack(*Window)->currentIndex(), FUNDER_FINDER_PAGE_INDEX);

    // Unchecking the open row must have no effect on either half, or the rail would show no
    // current row while its page is still open.
    FundersTile->setChecked(false);
    EXPECT_TRUE(FundersTile->isChecked());
    EXPECT_TRUE(named<QPushButton>(*Window, "pushButtonFunderFinder")->isChecked());
    EXPECT_EQ(content_stack(*Window)->currentIndex(), FUNDER_FINDER_PAGE_INDEX);
}

TEST(NavMirror, OnlyTheCheckedEdgeIsForwarded) {
    QPushButton Target;
    Target.setCheckable(true);
    MainWindowProbe::mirror_nav_check(false, &Target);
    EXPECT_FALSE(Target.isChecked());
    MainWindowProbe::mirror_nav_check(true, &Target);
    EXPECT_TRUE(Target.isChecked());
    // The target is checked by now, so a forwarded false would clear it. The first call, made on
    // an unchecked button, could only show that false does not check it.
    MainWindowProbe::mirror_nav_check(false, &Target);
    EXPECT_TRUE(Target.isChecked());
}

}  // namespace

TEST_F(RailTest, TheRailsOneStopIsInTheColumnThatShowsAndEveryTileIsNamed) {
    auto Window = make_window();
    show_window(*Window);
    QApplication::setActiveWindow(Window.get());
    const auto Pairs = MainWindowProbe::nav_button_pairs(*Window);
    for (const bool IsCollapsed : {false, true}) {
        SCOPED_TRACE(IsCollapsed ? "collapsed" : "expanded");
        named<QToolButton>(*Window, "toolButtonMenuBread")->setChecked(IsCollapsed);
        // Pending events are handled first, so the focus policies are read after the fold or
        // unfold has settled.
        QApplication::processEvents();
        int LabelStops = 0;
        int TileStops = 0;
        for (const auto& Pair : Pairs) {
            // The policy is a set of flags: Qt::StrongFocus, for one, contains the TabFocus bit
            // along with others. Masking counts each policy that Tab can reach, where a plain
            // comparison would miss some.
            LabelStops += (Pair.first->focusPolicy() & Qt::TabFocus) != 0 ? 1 : 0;
            TileStops += (Pair.second->focusPolicy() & Qt::TabFocus) != 0 ? 1 : 0;
            EXPECT_FALSE(Pair.second->accessibleName().isEmpty()) << Pair.first->text().toStdString();
        }
        // Tab stops once in the whole rail: at one label and no tile while expanded, at one tile
        // and no label while collapsed. A stop left in the hidden column or a second one in the
        // visible column fails here.
        EXPECT_EQ(LabelStops, IsCollapsed ? 0 : 1);
        EXPECT_EQ(TileStops, IsCollapsed ? 1 : 0);
    }
}
