// The navigation rail as a person uses it: the rows and the pages they open, the rail's
// look, the rows that hide and show the labels, and the two columns kept on one row.
#include <gtest/gtest.h>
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
    for (const auto& Pair : Window._nav_button_pairs()) {
        if (Pair.second->isChecked()) {
            Names.append(Pair.second->objectName());
        }
    }
    return Names;
}

void show_window(MainWindow& Window) {
    Window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window));
}

TEST_F(RailTest, RowsReadTopToBottomWithTheFundersTileUnderProfile) {
    auto Window = make_window();

    // The Call Intake row counts saved calls: the blank call it starts with is not one.
    EXPECT_EQ(texts_of(Window->_nav_button_pairs()), (QStringList{"Dashboard", "Profile", "Funders", "Call Intake",
                                                                  "Proposal Maker", "Budget", "Settings", "Sign Out"}));
    // The label column's own layout holds the code-made rows right under Dashboard.
    QVBoxLayout* Labels = Window->verticalLayout_14;
    const int Dashboard = Labels->indexOf(Window->pushButton);
    EXPECT_EQ(Labels->indexOf(Window->pushButtonNgoProfile), Dashboard + 1);
    EXPECT_EQ(Labels->indexOf(Window->pushButtonBudgetTemplates), Dashboard + 5);
    QVBoxLayout* Tiles = Window->verticalLayout_3;
    EXPECT_EQ(Tiles->indexOf(Window->toolButtonFunders), Tiles->indexOf(Window->toolButton_5) + 1);
    EXPECT_EQ(Tiles->indexOf(Window->toolButton_4), Tiles->indexOf(Window->toolButtonFunders) + 1);
    EXPECT_EQ(Window->toolButtonFunders->parentWidget(), Window->toolButton_5->parentWidget());
    EXPECT_EQ(Window->pushButtonFunderFinder->objectName(), QStringLiteral("pushButtonFunderFinder"));
    EXPECT_EQ(Window->nav_buttons.value(QStringLiteral("GrantCallIntake")), Window->pushButtonCallIntake);
}

TEST_F(RailTest, EachRowOpensItsPageFromEitherColumnAndBothColumnsAgree) {
    auto Window = make_window();
    show_window(*Window);
    struct Row {
        QAbstractButton* Clicked;
        int Page;
        const char* Heading;
        QAbstractButton* OtherHalf;
    };
    const QList<Row> Rows{
        {Window->pushButtonNgoProfile, NGO_PROFILE_PAGE_INDEX, "Profile", Window->toolButton_5},
        {Window->toolButtonFunders, FUNDER_FINDER_PAGE_INDEX, "Funders", Window->pushButtonFunderFinder},
        {Window->pushButtonCallIntake, GRANT_CALL_INTAKE_PAGE_INDEX, "Call Intake", Window->toolButton_4},
        {Window->toolButton_3, PROPOSAL_MAKER_PAGE_INDEX, "Proposal Maker", Window->pushButtonProposalMaker},
        {Window->pushButtonBudgetTemplates, BUDGET_TEMPLATES_PAGE_INDEX, "Budget", Window->toolButton_2},
        {Window->toolButton_6, SETTINGS_PAGE_INDEX, "Settings", Window->pushButton_8},
        {Window->pushButton, DASHBOARD_PAGE_INDEX, "Dashboard", Window->toolButton},
    };
    for (const Row& Case : Rows) {
        SCOPED_TRACE(Case.Heading);
        QTest::mouseClick(Case.Clicked, Qt::LeftButton);
        EXPECT_EQ(Window->main_output_stack->currentIndex(), Case.Page);
        EXPECT_EQ(Window->label_4->text(), QString::fromLatin1(Case.Heading));
        EXPECT_TRUE(Case.Clicked->isChecked());
        EXPECT_TRUE(Case.OtherHalf->isChecked());
        EXPECT_EQ(checked_tiles(*Window).size(), 1);
        // Moving between rows never folds the labels away.
        EXPECT_FALSE(Window->_is_nav_dock_collapsed);
    }
}

TEST_F(RailTest, RowsLosingTheirCheckChangeNothing) {
    use_contract_screens();
    auto Window = make_window();
    Window->main_output_stack->setCurrentIndex(BUDGET_TEMPLATES_PAGE_INDEX);

    Window->_on_nav_toggled(false, FUNDER_FINDER_PAGE_INDEX);
    Window->_on_nav_toggled(false, NGO_PROFILE_PAGE_INDEX);
    Window->_on_dashboard_toggled(false);

    EXPECT_EQ(Window->main_output_stack->currentIndex(), BUDGET_TEMPLATES_PAGE_INDEX);
    EXPECT_TRUE(contract_log().isEmpty()) << contract_log().join(QLatin1Char('\n')).toStdString();
}

TEST_F(RailTest, FundersTakesTheDashboardsOrganisationBeforeItShows) {
    use_contract_screens();
    auto Window = make_window();
    static_cast<TestDashboard*>(Window->dashboard_screen())->OrganizationId = QStringLiteral("org-42");
    int PageWhenHanded = -1;
    // The page must still be the old one when the organisation arrives.
    const QMetaObject::Connection Watch =
        QObject::connect(Window->main_output_stack, &QStackedWidget::currentChanged, Window.get(),
                         [&](int) { PageWhenHanded = contract_log().size(); });

    Window->pushButtonNgoProfile->setChecked(true);
    EXPECT_TRUE(contract_log().isEmpty());
    Window->pushButtonFunderFinder->setChecked(true);

    EXPECT_EQ(contract_log(), QStringList{QStringLiteral("finder.set_organization org-42")});
    EXPECT_EQ(PageWhenHanded, 1);
    EXPECT_EQ(Window->main_output_stack->currentIndex(), FUNDER_FINDER_PAGE_INDEX);
    QObject::disconnect(Watch);
}

TEST_F(RailTest, LeavingSettingsRefreshesTheBudgetLibraryOnce) {
    use_contract_screens();
    auto Window = make_window();
    // A library never built is left alone: it reads the settings as it is built.
    Window->pushButton_8->setChecked(true);
    Window->pushButtonNgoProfile->setChecked(true);
    EXPECT_EQ(Window->built_screen(BUDGET_TEMPLATES_PAGE_INDEX), nullptr);
    ASSERT_NE(Window->budget_templates_screen(), nullptr);

    Window->pushButton_8->setChecked(true);
    EXPECT_EQ(Window->main_output_stack->currentIndex(), SETTINGS_PAGE_INDEX);
    EXPECT_TRUE(contract_log().isEmpty());
    Window->pushButtonNgoProfile->setChecked(true);
    Window->pushButtonBudgetTemplates->setChecked(true);

    EXPECT_EQ(contract_log(), QStringList{QStringLiteral("budget.refresh")});
}

// ---------------------------------------------------------------------------------------
// Look

TEST_F(RailTest, DesignerRowsAreRenamedAndEveryTileTakesItsRowsHue) {
    auto Window = make_window();

    EXPECT_EQ(Window->pushButton->text(), QStringLiteral("Dashboard"));
    EXPECT_EQ(Window->pushButton_8->text(), QStringLiteral("Settings"));
    EXPECT_EQ(Window->pushButton_9->text(), QStringLiteral("Sign Out"));
    for (const auto& Pair : Window->_nav_button_pairs()) {
        const QString Tile = Pair.second->objectName();
        SCOPED_TRACE(Tile.toStdString());
        const QString Soft = NAV_ROW_COLOR_TOKENS().value(Tile) + QStringLiteral("_soft");
        EXPECT_EQ(Pair.second->styleSheet(), nav_icon_button_stylesheet(Soft));
        EXPECT_EQ(Pair.first->styleSheet(), nav_button_stylesheet(QFontMetrics(Pair.first->font()).height(), Soft));
        EXPECT_FALSE(Pair.second->icon().isNull());
        EXPECT_TRUE(Pair.second->text().isEmpty());
        EXPECT_EQ(Pair.second->iconSize(), QSize(NAV_ICON_GLYPH_SIZE, NAV_ICON_GLYPH_SIZE));
        EXPECT_EQ(Pair.second->width(), NAV_ICON_BUTTON_WIDTH);
        EXPECT_EQ(Pair.second->accessibleName(), Pair.first->text());
        EXPECT_EQ(Pair.first->height(), NAV_ROW_HEIGHT);
    }
}

TEST_F(RailTest, ATileOutsideTheTableFallsBackToTheMutedHueAndKeepsItsIcon) {
    auto Window = make_window();
    QWidget Column;
    auto* Layout = new QVBoxLayout(&Column);
    auto* Label = new QPushButton(QStringLiteral("Reports"));
    auto* Tile = new QToolButton;
    Tile->setObjectName(QStringLiteral("toolButtonReports"));
    Tile->setText(QStringLiteral("R"));
    const QIcon Own = Window->toolButton->icon();
    Tile->setIcon(Own);
    Layout->addWidget(Label);
    Layout->addWidget(Tile);

    Window->_style_nav_row(Label, Tile);

    EXPECT_EQ(Tile->styleSheet(), nav_icon_button_stylesheet(QStringLiteral("surface_sunken")));
    EXPECT_EQ(Label->styleSheet(),
              nav_button_stylesheet(QFontMetrics(Label->font()).height(), QStringLiteral("surface_sunken")));
    EXPECT_EQ(Tile->icon().cacheKey(), Own.cacheKey());
    EXPECT_TRUE(Tile->text().isEmpty());
    EXPECT_EQ(Tile->width(), NAV_ICON_BUTTON_WIDTH);
    EXPECT_EQ(Tile->toolTip(), QStringLiteral("Reports"));
    EXPECT_EQ(Label->text(), QStringLiteral("Reports"));
}

// A font whose line is exactly Height px tall, or at least Height when none is exact.
QFont font_with_line(int Height, bool IsExact) {
    for (int Pixels = 4; Pixels < 200; ++Pixels) {
        QFont Font;
        Font.setPixelSize(Pixels);
        const int Line = QFontMetrics(Font).height();
        if (IsExact ? Line == Height : Line >= Height) {
            return Font;
        }
    }
    return QFont();
}

TEST_F(RailTest, TheLabelPillIsMeasuredFromItsOwnFont) {
    auto Window = make_window();
    const struct {
        int Line;
        bool IsExact;
        const char* Margin;
    } Cases[] = {{18, true, "margin:17px 0px 17px 2px"},
                 {19, true, "margin:16px 0px 16px 2px"},
                 {52, false, "margin:0px 0px 0px 2px"}};
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Line);
        const QFont Font = font_with_line(Case.Line, Case.IsExact);
        ASSERT_TRUE(Case.IsExact ? QFontMetrics(Font).height() == Case.Line : QFontMetrics(Font).height() >= Case.Line);
        Window->pushButtonProposalMaker->setFont(Font);
        Window->_style_nav_row(Window->pushButtonProposalMaker, Window->toolButton_3);
        EXPECT_TRUE(Window->pushButtonProposalMaker->styleSheet().contains(QString::fromLatin1(Case.Margin)))
            << Window->pushButtonProposalMaker->styleSheet().toStdString();
        EXPECT_EQ(Window->pushButtonProposalMaker->height(), NAV_ROW_HEIGHT);
    }
}

TEST_F(RailTest, TheIconColumnStaysWithinItsTilesAndTheLabelsHugTheLeftEdge) {
    auto Window = make_window();
    show_window(*Window);

    EXPECT_EQ(Window->widgetLeftSideIcons->maximumWidth(), NAV_ICON_BUTTON_WIDTH + 2 * NAV_ICON_COLUMN_MARGIN);
    EXPECT_LE(Window->widgetLeftSideIcons->width(), 44);
    EXPECT_TRUE(Window->label_3->isHidden());
    EXPECT_EQ(Window->widgetLeftSideIconsText->sizePolicy().horizontalPolicy(), QSizePolicy::Maximum);
    // Settings sits in a layout of its own below the rows; it is pinned there.
    QLayoutItem* Settings = Window->verticalLayout_7->itemAt(Window->verticalLayout_7->indexOf(Window->pushButton_8));
    ASSERT_NE(Settings, nullptr);
    EXPECT_EQ(Settings->alignment(), Qt::AlignLeft);
    Window->toolButtonMenuBread->setChecked(true);
    EXPECT_LE(Window->widgetLeftSideIcons->width(), 44);
}

TEST_F(RailTest, ALabelIsPinnedLeftInItsInnermostLayout) {
    auto Window = make_window();
    QWidget Column;
    auto* Outer = new QVBoxLayout(&Column);
    auto* Middle = new QHBoxLayout;
    auto* Inner = new QVBoxLayout;
    Outer->addWidget(new QLabel(QStringLiteral("Brand")));
    Outer->addLayout(Middle);
    Middle->addLayout(Inner);
    auto* Nested = new QPushButton(QStringLiteral("Nested"));
    Inner->addWidget(Nested);
    auto* Loose = new QPushButton(QStringLiteral("Loose"), &Column);

    Window->_align_nav_label_left(Nested);
    Window->_align_nav_label_left(Loose);

    EXPECT_EQ(Inner->itemAt(0)->alignment(), Qt::AlignLeft);
    EXPECT_EQ(Outer->indexOf(Loose), -1);
}

// ---------------------------------------------------------------------------------------
// Rows that hide and show the labels

TEST_F(RailTest, TwoClicksOnTheOpenRowFoldTheLabelsAwayAndBringThemBack) {
    auto Window = make_window();
    show_window(*Window);
    QSignalSpy Pages(Window->main_output_stack, &QStackedWidget::currentChanged);

    QTest::mouseClick(Window->pushButton, Qt::LeftButton);
    EXPECT_TRUE(Window->_is_nav_dock_collapsed);
    EXPECT_TRUE(Window->toolButtonMenuBread->isChecked());
    EXPECT_FALSE(Window->widgetLeftSideIconsText->isVisible());

    QTest::mouseClick(Window->toolButton, Qt::LeftButton);
    EXPECT_FALSE(Window->_is_nav_dock_collapsed);
    EXPECT_TRUE(Window->widgetLeftSideIconsText->isVisible());
    EXPECT_EQ(Pages.count(), 0);
    EXPECT_EQ(Window->main_output_stack->currentIndex(), DASHBOARD_PAGE_INDEX);
    EXPECT_FALSE(Window->_is_nav_row_checked_on_press);
}

TEST_F(RailTest, CollapsedAnyClickOnTheIconColumnBringsTheLabelsBack) {
    auto Window = make_window();
    show_window(*Window);

    // Expanded, a press on the column's background is delivered and does nothing.
    QTest::mouseClick(Window->widgetLeftSideIcons, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_FALSE(Window->_is_nav_dock_collapsed);

    Window->toolButtonMenuBread->setChecked(true);
    QTest::mouseClick(Window->toolButton_3, Qt::LeftButton);
    EXPECT_EQ(Window->main_output_stack->currentIndex(), PROPOSAL_MAKER_PAGE_INDEX);
    EXPECT_FALSE(Window->_is_nav_dock_collapsed);

    Window->toolButtonMenuBread->setChecked(true);
    QTest::mouseClick(Window->label, Qt::LeftButton);
    EXPECT_FALSE(Window->_is_nav_dock_collapsed);

    Window->toolButtonMenuBread->setChecked(true);
    QTest::mouseClick(Window->widgetLeftSideIcons, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_FALSE(Window->_is_nav_dock_collapsed);
}

TEST_F(RailTest, AnImportCollapsesTheRailOnce) {
    use_contract_screens();
    auto Window = make_window();
    auto* Maker = static_cast<TestProposalMaker*>(Window->proposal_maker_screen());
    QSignalSpy Toggled(Window->toolButtonMenuBread, &QToolButton::toggled);

    emit Maker->ImportDocumentStarted();
    EXPECT_TRUE(Window->_is_nav_dock_collapsed);
    emit Maker->ImportDocumentStarted();

    EXPECT_EQ(Toggled.count(), 1);
    // The same toggle the user has: it brings the labels straight back.
    Window->toolButtonMenuBread->click();
    EXPECT_FALSE(Window->_is_nav_dock_collapsed);
}

// ---------------------------------------------------------------------------------------
// The two columns as one control

TEST_F(RailTest, EitherHalfChecksTheOtherAndAnUncheckIsIgnored) {
    auto Window = make_window();
    EXPECT_EQ(checked_tiles(*Window), QStringList{QStringLiteral("toolButton")});
    // The designer's own label-to-tile link is gone: the rail's link is the one path.
    EXPECT_FALSE(
        QObject::disconnect(Window->pushButton, SIGNAL(toggled(bool)), Window->toolButton, SLOT(setChecked(bool))));

    Window->pushButtonCallIntake->setChecked(true);
    EXPECT_EQ(checked_tiles(*Window), QStringList{QStringLiteral("toolButton_4")});
    EXPECT_FALSE(Window->pushButton->isChecked());

    Window->toolButtonFunders->setChecked(true);
    EXPECT_TRUE(Window->pushButtonFunderFinder->isChecked());
    EXPECT_FALSE(Window->pushButtonCallIntake->isChecked());
    EXPECT_EQ(Window->main_output_stack->currentIndex(), FUNDER_FINDER_PAGE_INDEX);

    Window->toolButtonFunders->setChecked(false);
    EXPECT_TRUE(Window->toolButtonFunders->isChecked());
    EXPECT_TRUE(Window->pushButtonFunderFinder->isChecked());
    EXPECT_EQ(Window->main_output_stack->currentIndex(), FUNDER_FINDER_PAGE_INDEX);
}

TEST(NavMirror, OnlyTheCheckedEdgeIsForwarded) {
    QPushButton Target;
    Target.setCheckable(true);
    MainWindow::_mirror_nav_check(false, &Target);
    EXPECT_FALSE(Target.isChecked());
    MainWindow::_mirror_nav_check(true, &Target);
    EXPECT_TRUE(Target.isChecked());
    MainWindow::_mirror_nav_check(false, &Target);
    EXPECT_TRUE(Target.isChecked());
}

}  // namespace
