// The main window as a person meets it: the designer layout loaded and repaired, the
// seven screens and their headings, the dock that collapses to its icons, the fit to the
// display, the update banner, the exit check, Sign Out and closing.
#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <optional>
#include <stdexcept>

#include "auth/auth_service.h"
#include "auth/auth_state.h"
#include "desktop/look/application_look.h"
#include "desktop/look/font_manager.h"
#include "desktop/look/theme.h"
#include "desktop/registry/registry.h"
#include "desktop/registry/screen_factory.h"
#include "desktop/shortcuts.h"
#include "models/answer_snippet.h"
#include "models/grant_call.h"
#include "models/proposal.h"
#include "platform/ai/ai_model_manager.h"
#include "platform/config.h"
#include "platform/crash_logger.h"
#include "platform/unsaved_work.h"
#include "resources/resources_rc.h"
#include "screens/dashboard/screen.h"
#include "screens/funder_finder/screen.h"
#include "screens/ngo_profile/screen.h"
#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/panel/panel_pages.h"
#include "screens/proposal_maker/screen.h"
#include "screens/register_screens.h"
#include "screens/settings/screen.h"
#include "services/local/connectivity_monitor.h"
#include "storage/context/app_context.h"
#include "storage/repositories/answer_repository.h"
#include "storage/repositories/grant_call_repository.h"
#include "storage/repositories/proposal_repository.h"
#include "tests/support/dashboard_screen_probe.h"
#include "tests/support/funder_finder_stand_ins.h"
#include "tests/support/large_text.h"
#include "tests/support/main_window_probe.h"
#include "tests/support/maker_service_stub.h"
#include "tests/support/model_server_stub.h"
#include "tests/support/settings_screen_probe.h"
#include "tests/support/tab_walk.h"
#include "tests/support/temp_home.h"
#include "viewmodels/main_viewmodel.h"
#include "views/main_window.h"
#include "views/screen_contracts.h"
#include "widgets/connectivity_indicator.h"
#include "widgets/dialogs.h"
#include "widgets/elided_label.h"
#include "widgets/interaction_polish.h"
#include "widgets/motion.h"

namespace {

// Lets a geometry test choose the floor the window measures.
class FloorWindow : public MainWindow {
public:
    using MainWindow::MainWindow;
    QSize minimumSizeHint() const override { return Floor; }
    QSize Floor{200, 150};
};

class UnsavedScreen : public QWidget, public SavesPendingWork {
public:
    explicit UnsavedScreen(QString Name) : Item(std::move(Name)) {}
    QStringList save_pending_changes() override { return {Item}; }
    QString Item;
};

// Answers every modal dialog with Exec instead of a person.
DialogHandlers answering(DialogExecHandler Exec) {
    DialogHandlers Handlers;
    Handlers.Exec = std::move(Exec);
    return Handlers;
}

class MainWindowTest : public TempHomeTest {
protected:
    void SetUp() override {
        TempHomeTest::SetUp();
        // The window's update check and connectivity probe go to a loopback stand-in.
        _service = std::make_unique<MakerServiceStub>();
        _service->point_at(temp_home());
        MotionFactory::set_reduced_motion(true);
        register_image_resources();
        static const bool Registered = [] {
            register_main_viewmodel();
            register_main_window();
            return true;
        }();
        (void)Registered;
        // Again for each test: the screens' stores are bound to the database of this home.
        register_content_screens(AppContext::for_program());
        register_stand_in_funder_finder();
    }

    void TearDown() override {
        ConnectivityMonitor::instance()->stop();
        for (const QPointer<QThread>& Check : _checks) {
            // Never leave a check running once the stand-in and its address are gone.
            EXPECT_TRUE(QTest::qWaitFor([&] { return Check.isNull(); }, 10000));
        }
        AuthService::reset_instance_for_tests();
        _service.reset();
        TempHomeTest::TearDown();
    }

    // A stored proposal with a heading and a line, shown in the maker of Window fitted to a
    // screen of Available: Maker is the maker once the page shows the proposal, else null.
    // OwnSections: sections of the writer's own, each with a line of text.
    static void show_a_proposal_in_the_maker(MainWindow& Window, const QRect& Available, QWidget*& Maker,
                                             std::optional<qint64> GrantCallId = std::nullopt,
                                             const QStringList& OwnSections = {}) {
        Proposal Record;
        Record.Title = QStringLiteral("Clean water for twelve villages");
        Record.ContentHtml = QStringLiteral("<h1>Problem Statement</h1><p>Too few wells.</p>");
        for (const QString& Own : OwnSections) {
            Record.ContentHtml += QStringLiteral("<h1>") + Own + QStringLiteral("</h1><p>Our own account.</p>");
        }
        Record.CustomSectionNames = OwnSections;
        Record.GrantCallId = GrantCallId;
        ProposalRepository().save(Record);
        MainWindowProbe::apply_screen_geometry(Window, Available, true);
        Window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window));
        CrossFadeStackedWidget* Stack = content_stack(Window);
        Stack->setCurrentIndex(3);
        QWidget* Shown = Stack->currentWidget();
        auto* Editor = Shown->findChild<ProposalEditor*>();
        ASSERT_NE(Editor, nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(Editor->isVisible() && Editor->toPlainText().contains(QStringLiteral("Too few wells")),
                                 10000);
        Maker = Shown;
    }

    std::unique_ptr<MainWindow> make_window() {
        ViewWithViewModel Pair = create_view_with_viewmodel(QStringLiteral("MainWindow"));
        auto* Window = dynamic_cast<MainWindow*>(Pair.View.release());
        if (Window == nullptr) {
            throw std::logic_error("MainWindow was not registered as the view");
        }
        _checks.append(MainWindowProbe::update_check_thread(*Window));
        return std::unique_ptr<MainWindow>(Window);
    }

    std::unique_ptr<FloorWindow> make_floor_window() {
        auto Window = std::make_unique<FloorWindow>(std::make_shared<MainViewModel>());
        _checks.append(MainWindowProbe::update_check_thread(*Window));
        return Window;
    }

    std::unique_ptr<MakerServiceStub> _service;
    QList<QPointer<QThread>> _checks;
};

TEST_F(MainWindowTest, OpensOnTheDashboardWithSevenScreensInPageOrder) {
    auto Window = make_window();
    CrossFadeStackedWidget* Stack = content_stack(*Window);

    EXPECT_EQ(Window->windowTitle(), QStringLiteral("Tallowmere V1"));
    ASSERT_EQ(Stack->count(), 7);
    const QStringList Expected{QStringLiteral("Dashboard"),   QStringLiteral("Profile"),
                               QStringLiteral("Call Intake"), QStringLiteral("Proposal Maker"),
                               QStringLiteral("Budget"),      QStringLiteral("Settings"),
                               QStringLiteral("Funders")};
    EXPECT_EQ(Stack->currentIndex(), 0);
    for (int Page = 0; Page < 7; ++Page) {
        // Each screen, built on its first use, takes its own page.
        QWidget* Screen = MainWindowProbe::screen(*Window, Page);
        ASSERT_NE(Screen, nullptr) << Page;
        EXPECT_EQ(Stack->widget(Page), Screen) << Page;
        if (Expected.at(Page) == QStringLiteral("Proposal Maker")) {
            EXPECT_NE(qobject_cast<ProposalMakerScreenBase*>(Screen), nullptr);
            continue;
        }
        if (Expected.at(Page) == QStringLiteral("Budget")) {
            EXPECT_NE(qobject_cast<BudgetTemplatesScreenBase*>(Screen), nullptr);
            continue;
        }
        if (Expected.at(Page) == QStringLiteral("Dashboard")) {
            EXPECT_NE(qobject_cast<DashboardScreen*>(Screen), nullptr);
            continue;
        }
        if (Expected.at(Page) == QStringLiteral("Settings")) {
            EXPECT_NE(qobject_cast<SettingsScreenBase*>(Screen), nullptr);
            continue;
        }
        if (Expected.at(Page) == QStringLiteral("Profile")) {
            EXPECT_NE(qobject_cast<NGOProfileScreen*>(Screen), nullptr);
            continue;
        }
        if (Expected.at(Page) == QStringLiteral("Call Intake")) {
            EXPECT_NE(qobject_cast<GrantCallIntakeScreenBase*>(Screen), nullptr);
            continue;
        }
        EXPECT_NE(qobject_cast<FunderFinderScreen*>(Screen), nullptr) << Page;
    }
    EXPECT_EQ(Stack->widget(6), MainWindowProbe::screen(*Window, FUNDER_FINDER_PAGE_INDEX));
    EXPECT_EQ(Stack->currentIndex(), 0);
    EXPECT_TRUE(named<QPushButton>(*Window, "pushButton")->isChecked());
    EXPECT_TRUE(named<QLineEdit>(*Window, "lineEdit")->isHidden());
    ASSERT_NE(MainWindowProbe::help_menu(*Window), nullptr);
    EXPECT_TRUE(Window->menuBar()->actions().contains(MainWindowProbe::help_menu(*Window)->menuAction()));
}

// Wraps the program's own builder of every screen key so that each build is counted.
QMap<QString, int>& wrap_screen_builders_to_count() {
    static QMap<QString, int> Builds;
    Builds.clear();
    for (const QString& Key : CONTENT_SCREEN_KEYS()) {
        ScreenBuilder Real = SCREEN_REGISTRY().value(Key);
        register_screen(Key, [Key, Real] {
            ++Builds[Key];
            return Real();
        });
    }
    return Builds;
}

TEST_F(MainWindowTest, StartBuildsOnlyTheDashboardAndEachOtherScreenOnItsFirstVisit) {
    for (const char* Title : {"Water", "Schools"}) {
        GrantCall Call;
        Call.Title = QString::fromUtf8(Title);
        GrantCallRepository().save(Call);
    }
    QMap<QString, int>& Builds = wrap_screen_builders_to_count();
    auto Window = make_window();
    auto* CallIntakeRow = named<QPushButton>(*Window, "pushButtonCallIntake");
    CrossFadeStackedWidget* Stack = content_stack(*Window);
    EXPECT_EQ(Builds, (QMap<QString, int>{{QStringLiteral("Dashboard"), 1}}));
    for (int Page = 1; Page < 7; ++Page) {
        EXPECT_EQ(MainWindowProbe::built_screen(*Window, Page), nullptr) << Page;
    }
    // The Call Intake row counts the stored calls without building the screen.
    EXPECT_EQ(CallIntakeRow->text(), QStringLiteral("Call Intake (2)"));

    named<QPushButton>(*Window, "pushButtonProposalMaker")->click();
    EXPECT_EQ(Stack->currentIndex(), PROPOSAL_MAKER_PAGE_INDEX);
    EXPECT_EQ(Stack->currentWidget(), MainWindowProbe::built_screen(*Window, PROPOSAL_MAKER_PAGE_INDEX));
    EXPECT_EQ(named<QLabel>(*Window, "label_4")->text(), QStringLiteral("Proposal Maker"));
    named<QPushButton>(*Window, "pushButton")->click();
    named<QPushButton>(*Window, "pushButtonProposalMaker")->click();
    // A page switched on the stack itself builds its screen too.
    Stack->setCurrentIndex(BUDGET_TEMPLATES_PAGE_INDEX);
    EXPECT_EQ(Stack->currentWidget(), MainWindowProbe::built_screen(*Window, BUDGET_TEMPLATES_PAGE_INDEX));
    EXPECT_EQ(Builds, (QMap<QString, int>{{QStringLiteral("Dashboard"), 1},
                                          {QStringLiteral("ProposalMaker"), 1},
                                          {QStringLiteral("BudgetTemplates"), 1}}));
    EXPECT_EQ(Stack->count(), 7);

    // Built on its first visit, Call Intake is wired then and counts its own tabs.
    CallIntakeRow->click();
    auto* Intake =
        qobject_cast<GrantCallIntakeScreenBase*>(MainWindowProbe::built_screen(*Window, GRANT_CALL_INTAKE_PAGE_INDEX));
    ASSERT_NE(Intake, nullptr);
    emit Intake->TabCountChanged(5);
    EXPECT_EQ(CallIntakeRow->text(), QStringLiteral("Call Intake (5)"));
}

TEST_F(MainWindowTest, AProposalOpenedFromTheDashboardShowsInAMakerNeverShownBefore) {
    Proposal Record;
    Record.Title = QStringLiteral("Clean water for Kibera");
    Record.ContentHtml = QStringLiteral("<h1>Summary</h1><p>Boreholes for four schools.</p>");
    const qint64 Id = ProposalRepository().save(Record);
    auto Window = make_window();
    ASSERT_EQ(MainWindowProbe::built_screen(*Window, PROPOSAL_MAKER_PAGE_INDEX), nullptr);

    auto* Dashboard = qobject_cast<DashboardScreenBase*>(MainWindowProbe::built_screen(*Window, DASHBOARD_PAGE_INDEX));
    ASSERT_NE(Dashboard, nullptr);
    emit Dashboard->OpenProposalRequested(static_cast<int>(Id));

    auto* Maker = qobject_cast<ProposalMakerScreen*>(MainWindowProbe::built_screen(*Window, PROPOSAL_MAKER_PAGE_INDEX));
    ASSERT_NE(Maker, nullptr);
    EXPECT_EQ(content_stack(*Window)->currentWidget(), Maker);
    EXPECT_TRUE(named<QPushButton>(*Window, "pushButtonProposalMaker")->isChecked());
    ASSERT_TRUE(Maker->current_proposal().has_value());
    EXPECT_EQ(Maker->current_proposal()->Id, Id);
    EXPECT_EQ(Maker->current_proposal()->Title, Record.Title);
}

TEST_F(MainWindowTest, HeadingFollowsTheStack) {
    auto Window = make_window();
    auto* Heading = named<QLabel>(*Window, "label_4");
    const struct {
        int Page;
        const char* Title;
        const char* Subtitle;
        const char* AccessibleName;
    } Cases[] = {
        {0, "Dashboard", "Welcome to Tallowmere", "Current screen: Dashboard"},
        {6, "Funders", "Open funds and grants for your organisation's country", "Current screen: Funders"},
        {5, "Settings", "Preferences and region", "Current screen: Settings"},
    };
    for (const auto& Case : Cases) {
        content_stack(*Window)->setCurrentIndex(Case.Page);
        EXPECT_EQ(Heading->text(), QString::fromUtf8(Case.Title));
        EXPECT_EQ(named<QLabel>(*Window, "label_5")->text(), QString::fromUtf8(Case.Subtitle));
        EXPECT_EQ(Heading->accessibleName(), QString::fromUtf8(Case.AccessibleName));
    }
    MainWindowProbe::refresh_screen_heading(*Window, 7);
    EXPECT_EQ(Heading->text(), QString());
    EXPECT_EQ(named<QLabel>(*Window, "label_5")->text(), QString());
    EXPECT_EQ(Heading->accessibleName(), QString());
}

// The model server is reached (and so may be started) only once a screen that drafts is
// shown, not when Settings is built.
TEST_F(MainWindowTest, WithDraftingOnNothingReachesTheModelServerUntilTheMakerIsShown) {
    ModelServerStub Server;
    Server.set_models({QString::fromLatin1(MODEL_TAG_SMALL), QString::fromLatin1(MODEL_TAG_LARGE)});
    temp_home().set_env("OLLAMA_HOST", Server.host_value());
    AppConfig Config = AppConfig::load();
    Config.use_slm = true;
    Config.save();

    auto Window = make_window();
    Window->show();
    QCoreApplication::processEvents();
    auto* Settings = qobject_cast<SettingsScreen*>(MainWindowProbe::screen(*Window, SETTINGS_PAGE_INDEX));
    ASSERT_NE(Settings, nullptr);
    EXPECT_EQ(SettingsScreenProbe::readiness_thread(*Settings), nullptr);
    EXPECT_TRUE(Server.requests().isEmpty());

    content_stack(*Window)->setCurrentIndex(3);
    EXPECT_TRUE(Server.wait_for_request("GET", "/api/tags", 10000));
    EXPECT_EQ(SettingsScreenProbe::readiness_thread(*Settings), nullptr);
    // The check ends before the stand-in goes.
    EXPECT_TRUE(QTest::qWaitFor(
        [] { return AppContext::for_program().ai_runtime().state() != AiModelState::NOT_CHECKED; }, 10000));
}

TEST_F(MainWindowTest, ContentAreaShowsTheWindowColour) {
    auto Window = make_window();
    const QColor Content(COLORS["window"]);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), Content);
    EXPECT_EQ(named<QWidget>(*Window, "widgetMainOutPutArea")->styleSheet(),
              QStringLiteral("#widgetMainOutPutArea{background-color:#ffffff; border-radius:10px;}"));

    // What is drawn: no trace of the designer's own greys, inside a screen or in the top
    // panel's content.
    Window->resize(1280, 800);
    Window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
    const QImage Image = Window->grab().toImage();
    const auto colour_at = [&](QWidget* Widget, QPoint Point) {
        return QColor(Image.pixel(Widget->mapTo(Window.get(), Point))).name();
    };
    auto* Dashboard = qobject_cast<DashboardScreen*>(MainWindowProbe::screen(*Window, DASHBOARD_PAGE_INDEX));
    ASSERT_NE(Dashboard, nullptr);
    EXPECT_EQ(colour_at(DashboardScreenProbe::title_label(*Dashboard),
                        {DashboardScreenProbe::title_label(*Dashboard)->width() - 4, 4}),
              COLORS["window"]);
    EXPECT_EQ(colour_at(named<QWidget>(*Window, "layoutWidget"),
                        {named<QWidget>(*Window, "layoutWidget")->width() * 2 / 3, 2}),
              COLORS["chrome"]);
    Window->close();
}

TEST_F(MainWindowTest, RepairsScopePlainSheetsAndKeepSelectors) {
    auto Window = make_window();
    auto* Central = named<QWidget>(*Window, "centralwidget");
    EXPECT_EQ(Central->styleSheet(), QStringLiteral("#centralwidget{background-color:#f2f2f2;}"));
    EXPECT_EQ(named<QWidget>(*Window, "widgetTopSearchPanel")->styleSheet(),
              QStringLiteral("#widgetTopSearchPanel{background-color:#f2f2f2;}"));

    const struct {
        const char* Sheet;
        const char* After;
    } Cases[] = {
        {"QPushButton{color:red;}", "QPushButton{color:red;}"},
        {"#centralwidget{background:red;}", "#centralwidget{background:red;}"},
        {"  \n\t ", "  \n\t "},
        {" background-color: rgb(1, 2, 3); ", "#centralwidget{background-color:#f2f2f2;}"},
    };
    for (const auto& Case : Cases) {
        Central->setStyleSheet(QString::fromLatin1(Case.Sheet));
        MainWindowProbe::scope_designer_stylesheets(*Window);
        EXPECT_EQ(Central->styleSheet(), QString::fromLatin1(Case.After)) << Case.Sheet;
    }

    // The output area is always replaced; missing bars are made and styled.
    named<QWidget>(*Window, "widgetMainOutPutArea")
        ->setStyleSheet(QStringLiteral("#widgetMainOutPutArea{background:red;}"));
    Window->setStatusBar(nullptr);
    Window->setMenuBar(nullptr);
    MainWindowProbe::scope_output_area_stylesheet(*Window);
    EXPECT_EQ(named<QWidget>(*Window, "widgetMainOutPutArea")->styleSheet(),
              QStringLiteral("#widgetMainOutPutArea{background-color:#ffffff; border-radius:10px;}"));
    EXPECT_EQ(Window->statusBar()->styleSheet(), QStringLiteral("QStatusBar{background-color:#f2f2f2;}"));
    EXPECT_EQ(Window->menuBar()->styleSheet(), QStringLiteral("QMenuBar{background-color:#f2f2f2;}"));
}

TEST_F(MainWindowTest, DesignerFontsGiveWayToTheApplicationTiers) {
    auto Window = make_window();
    const struct {
        QLabel* Label;
        const char* Tier;
        bool IsBold;
    } Cases[] = {{named<QLabel>(*Window, "label_5"), "small", false},
                 {named<QLabel>(*Window, "label_4"), "medium", true},
                 {named<QLabel>(*Window, "label"), "large", false},
                 {named<QLabel>(*Window, "label_2"), "large", true}};
    for (const auto& Case : Cases) {
        const QFont Font = Case.Label->font();
        EXPECT_EQ(Font.family(), FontManager::family()) << Case.Label->objectName().toStdString();
        EXPECT_EQ(Font.pixelSize(), FontManager::size(QString::fromLatin1(Case.Tier)))
            << Case.Label->objectName().toStdString();
        EXPECT_EQ(Font.bold(), Case.IsBold) << Case.Label->objectName().toStdString();
    }
}

TEST_F(MainWindowTest, DockCollapsesToItsIconsAndBack) {
    auto Window = make_window();
    auto* LabelsToggle = named<QToolButton>(*Window, "toolButtonMenuBread");
    auto* Dock = named<QDockWidget>(*Window, "dockWidgetIcon");
    Window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
    const int DesignerMaximum = *MainWindowProbe::nav_dock_max_width(*Window);

    LabelsToggle->setChecked(true);
    const int Collapsed = Dock->minimumWidth();
    EXPECT_TRUE(MainWindowProbe::nav_dock_chrome_width(*Window).has_value());  // the dock is on screen now
    EXPECT_TRUE(named<QWidget>(*Window, "widgetLeftSideIconsText")->isHidden());
    EXPECT_EQ(Dock->maximumWidth(), Collapsed);
    EXPECT_EQ(Collapsed, 44 + 4 + 4 + MainWindowProbe::nav_dock_chrome(*Window));
    EXPECT_EQ(LabelsToggle->accessibleName(), QStringLiteral("Show navigation labels"));
    EXPECT_EQ(LabelsToggle->toolTip(), QStringLiteral("Show navigation labels"));

    LabelsToggle->setChecked(false);
    EXPECT_FALSE(named<QWidget>(*Window, "widgetLeftSideIconsText")->isHidden());
    EXPECT_EQ(Dock->minimumWidth(), MainWindowProbe::nav_dock_expanded_width(*Window));
    EXPECT_EQ(Dock->maximumWidth(), DesignerMaximum);
    EXPECT_EQ(LabelsToggle->accessibleName(), QStringLiteral("Hide navigation labels"));

    // The frame is measured once: ten toggles end where the first collapse did.
    for (int Toggle = 0; Toggle < 10; ++Toggle) {
        LabelsToggle->toggle();
        QApplication::processEvents();
    }
    LabelsToggle->setChecked(true);
    EXPECT_EQ(Dock->minimumWidth(), Collapsed);

    // A refresh while collapsed keeps it collapsed; setting the same state emits nothing.
    MainWindowProbe::refresh_nav_dock_width(*Window);
    EXPECT_EQ(Dock->maximumWidth(), Collapsed);
    QSignalSpy Toggled(LabelsToggle, &QToolButton::toggled);
    LabelsToggle->setChecked(true);
    EXPECT_EQ(Toggled.count(), 0);
    Window->close();
}

TEST_F(MainWindowTest, HiddenDockCachesNoFrame) {
    auto Window = make_window();
    EXPECT_FALSE(MainWindowProbe::nav_dock_chrome_width(*Window).has_value());
    EXPECT_EQ(MainWindowProbe::nav_dock_chrome(*Window), 0);
    EXPECT_FALSE(MainWindowProbe::nav_dock_chrome_width(*Window).has_value());
}

TEST_F(MainWindowTest, GeometryFitsTheUsableArea) {
    auto Window = make_floor_window();
    const struct {
        QRect Available;
        QSize Floor;
        bool IsInitial;
        QRect Before;  // later fits only
        QRect After;
    } Cases[] = {
        {{0, 0, 1440, 900}, {200, 150}, true, {}, {86, 54, 1267, 792}},
        {{0, 0, 1280, 800}, {200, 150}, false, {100, 50, 1500, 900}, {0, 0, 1280, 800}},
        {{0, 0, 1280, 800}, {200, 150}, false, {0, 0, 1000, 700}, {0, 0, 1000, 700}},
        {{0, 0, 1280, 800}, {200, 150}, false, {280, 100, 1000, 700}, {280, 100, 1000, 700}},
        // A laptop screen is taken whole: 0.88 of it leaves the page too little room.
        {{0, 0, 1366, 768}, {200, 150}, true, {}, {0, 0, 1366, 768}},
        {{0, 0, 1000, 800}, {200, 150}, true, {}, {0, 0, 1000, 800}},
        {{100, 20, 1000, 700}, {1400, 300}, true, {}, {100, 20, 1000, 700}},
    };
    for (const auto& Case : Cases) {
        Window->Floor = Case.Floor;
        if (!Case.IsInitial) {
            Window->resize(Case.Before.size());
            Window->move(Case.Before.topLeft());
        }
        MainWindowProbe::apply_screen_geometry(*Window, Case.Available, Case.IsInitial);
        EXPECT_EQ(QRect(Window->pos(), Window->size()), Case.After)
            << "available " << Case.Available.width() << "x" << Case.Available.height();
    }
}

// The window's frame, not only its client, ends inside the usable area, on a first fit and
// on a later one, and a content minimum larger than the screen gives way.
TEST_F(MainWindowTest, TheFrameFitsTheUsableAreaAtEveryScale) {
    const QMargins Frame(8, 37, 8, 8);
    const struct {
        QRect Available;
        QRect FrameNow;
        QSize ClientNow;
        QSize Floor;
        bool IsInitial;
        QPoint FramePos;
        QSize ClientSize;
    } Cases[] = {
        // 1366 x 768 at 150 %: 911 x 512 logical pixels, the window taken whole with its frame.
        {{0, 0, 911, 512}, {}, {}, {976, 974}, true, {0, 0}, {895, 467}},
        {{0, 0, 1366, 768}, {}, {}, {200, 150}, true, {0, 0}, {1350, 723}},
        // 1920 x 1080 at 200 %: 960 x 540.
        {{0, 0, 960, 540}, {}, {}, {976, 974}, true, {0, 0}, {944, 495}},
        // A later fit keeps a window that fits, frame and all, where it is.
        {{0, 0, 1280, 800}, {100, 50, 1016, 745}, {1000, 700}, {200, 150}, false, {100, 50}, {1000, 700}},
        // A window whose client fills the area runs its frame off: it shrinks and goes back.
        {{0, 0, 1280, 800}, {0, 0, 1296, 845}, {1280, 800}, {200, 150}, false, {0, 0}, {1264, 755}},
    };
    for (const auto& Case : Cases) {
        const WindowFit Fit =
            fit_window_to(Case.Available, Frame, Case.FrameNow, Case.ClientNow, Case.Floor, Case.IsInitial);
        EXPECT_EQ(Fit.FramePos, Case.FramePos) << Case.Available.width() << "x" << Case.Available.height();
        EXPECT_EQ(Fit.ClientSize, Case.ClientSize) << Case.Available.width() << "x" << Case.Available.height();
        EXPECT_TRUE(Case.Available.contains(QRect(Fit.FramePos, Fit.ClientSize.grownBy(Frame))));
    }

    auto Window = make_window();
    Window->centralWidget()->setMinimumSize(1400, 1000);
    Window->layout()->activate();
    MainWindowProbe::apply_screen_geometry(*Window, QRect(0, 0, 911, 512), true);
    EXPECT_LE(Window->width(), 911);
    EXPECT_LE(Window->height(), 512);
}

// A laptop screen as the program opens on it: the window takes the 1366 x 768 usable
// area, dressed in the program's fonts; the maker shows the whole sheet width at the zoom
// it opens with and every panel tab whole, and the Dashboard's buttons read whole.
TEST_F(MainWindowTest, ALaptopScreenShowsTheWholeSheetAndWholeLabels) {
    apply_application_look(*qApp);
    Proposal Record;
    Record.Title = QStringLiteral("Clean water for twelve villages");
    Record.ContentHtml = QStringLiteral("<h1>Problem Statement</h1><p>Too few wells.</p>");
    ProposalRepository().save(Record);
    auto Window = make_window();
    CrossFadeStackedWidget* Stack = content_stack(*Window);
    MainWindowProbe::apply_screen_geometry(*Window, QRect(0, 0, 1366, 768), true);
    ASSERT_EQ(Window->size(), QSize(1366, 768));
    Window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));

    const auto expect_whole_buttons = [](QWidget* Screen, const char* Name) {
        for (QPushButton* Button : Screen->findChildren<QPushButton*>()) {
            if (Button->isVisible() && !Button->text().isEmpty()) {
                EXPECT_GE(Button->width(), Button->sizeHint().width()) << Name << ": " << Button->text().toStdString();
            }
        }
    };
    QWidget* Dashboard = Stack->widget(0);
    QTRY_VERIFY(Dashboard->isVisible());
    QApplication::processEvents();
    expect_whole_buttons(Dashboard, "Dashboard");

    Stack->setCurrentIndex(3);
    QWidget* Maker = Stack->currentWidget();
    auto* Editor = Maker->findChild<ProposalEditor*>();
    ASSERT_NE(Editor, nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(Editor->isVisible() && Editor->toPlainText().contains(QStringLiteral("Too few wells")),
                             10000);
    auto* Tabs = Maker->findChild<QTabWidget*>(QStringLiteral("ProposalRightTabs"));
    ASSERT_NE(Tabs, nullptr);
    QTRY_VERIFY(Tabs->isVisible());
    QApplication::processEvents();
    // The sheet is the A4 width at the zoom in force: no sideways scrolling to see it.
    const int Sheet = static_cast<int>(std::ceil(21.0 * DOCUMENT_PX_PER_CM * Editor->zoom_percent() / 100.0));
    EXPECT_GE(Editor->viewport()->width(), Sheet) << "zoom " << Editor->zoom_percent();
    EXPECT_EQ(Editor->horizontalScrollBar()->maximum(), 0);
    EXPECT_GE(Editor->zoom_percent(), 75);
    // The bar is as wide as its tabs want: none of them is cut.
    QTabBar* Bar = Tabs->tabBar();
    EXPECT_GE(Bar->width(), Bar->sizeHint().width());
    for (int Index = 0; Index < Bar->count(); ++Index) {
        EXPECT_GE(Bar->tabRect(Index).width(), Bar->fontMetrics().horizontalAdvance(Bar->tabText(Index)))
            << Bar->tabText(Index).toStdString();
    }
    Window->close();
}

// A laptop screen at 150 % (911 x 512 logical pixels) or a full-HD one at 200 % (960 x 540),
// the rail folded, the page at its minimum: the panel's four tabs show whole with nothing
// to scroll, and the ribbon's tools are each whole in its two rows or behind its "More".
TEST_F(MainWindowTest, AScaledScreenShowsEveryPanelTabAndRibbonToolWhole) {
    apply_application_look(*qApp);
    auto Window = make_window();
    QWidget* Maker = nullptr;
    show_a_proposal_in_the_maker(*Window, QRect(0, 0, 1366, 768), Maker);
    ASSERT_NE(Maker, nullptr);
    auto* Tabs = Maker->findChild<QTabWidget*>(QStringLiteral("ProposalRightTabs"));
    auto* Tools = Maker->findChild<QScrollArea*>(QStringLiteral("RibbonToolsScroll"));
    ASSERT_NE(Tabs, nullptr);
    ASSERT_NE(Tools, nullptr);
    QTabBar* Bar = Tabs->tabBar();
    for (const QSize Logical : {QSize(911, 512), QSize(960, 540)}) {
        SCOPED_TRACE(std::to_string(Logical.width()));
        Window->resize(Logical);
        for (int Round = 0; Round < 20; ++Round) {
            QCoreApplication::sendPostedEvents();
            QApplication::processEvents();
        }
        ASSERT_TRUE(named<QWidget>(*Window, "widgetLeftSideIconsText")->isHidden()) << "the rail folded";
        ASSERT_TRUE(Tabs->isVisible());
        EXPECT_FALSE(Bar->usesScrollButtons());
        for (int Index = 0; Index < Bar->count(); ++Index) {
            const QRect Tab = Bar->tabRect(Index);
            EXPECT_TRUE(Bar->rect().contains(Tab)) << Bar->tabText(Index).toStdString() << " cut";
            EXPECT_TRUE(Tabs->rect().contains(QRect(Bar->mapTo(Tabs, Tab.topLeft()), Tab.size())))
                << Bar->tabText(Index).toStdString() << " cut";
        }
        EXPECT_FALSE(Tools->horizontalScrollBar()->isVisible());
        const QRect Seen = Tools->viewport()->rect();
        for (QPushButton* Tool : Tools->widget()->findChildren<QPushButton*>()) {
            if (Tool->isVisibleTo(Maker)) {
                EXPECT_TRUE(Seen.contains(QRect(Tool->mapTo(Tools->viewport(), QPoint(0, 0)), Tool->size())))
                    << Tool->objectName().toStdString() << " cut";
            } else {
                auto* More = Maker->findChild<QPushButton*>(QStringLiteral("RibbonMore"));
                EXPECT_TRUE(More != nullptr && More->isVisibleTo(Maker)) << Tool->objectName().toStdString();
            }
        }
    }
    Window->close();
}

// With the Large text setting on those scaled screens, the maker with its panel open fits
// the screen: the window never asks more width than the screen has.
TEST_F(MainWindowTest, WithLargeTextTheMakerFitsAScaledScreen) {
    const ScopedLargeText Large;
    auto Window = make_window();
    QWidget* Maker = nullptr;
    show_a_proposal_in_the_maker(*Window, QRect(0, 0, 911, 512), Maker);
    ASSERT_NE(Maker, nullptr);
    for (const QSize Logical : {QSize(911, 512), QSize(960, 540)}) {
        SCOPED_TRACE(std::to_string(Logical.width()));
        MainWindowProbe::apply_screen_geometry(*Window, QRect(QPoint(0, 0), Logical), true);
        for (int Round = 0; Round < 20; ++Round) {
            QCoreApplication::sendPostedEvents();
            QApplication::processEvents();
        }
        // The maker's content, laid out after the window was fitted, asks no more of it.
        EXPECT_LE(Window->minimumSize().width(), Logical.width());
        EXPECT_LE(Window->minimumSize().height(), Logical.height());
        EXPECT_LE(Window->width(), Logical.width());
        EXPECT_LE(Window->height(), Logical.height());
        // The page gives way, not the band under it: the status band shows whole.
        auto* Band = Maker->findChild<QWidget*>(QStringLiteral("ProposalStatusBar"));
        ASSERT_NE(Band, nullptr);
        EXPECT_TRUE(Window->rect().contains(QRect(Band->mapTo(Window.get(), QPoint(0, 0)), Band->size())))
            << Band->mapTo(Window.get(), QPoint(0, 0)).y() << " + " << Band->height();
        // The side panel's pages show their commands' words whole: the Sections page's hint
        // makes way for them, the Budget page scrolls.
        auto* Tabs = Maker->findChild<QTabWidget*>(QStringLiteral("ProposalRightTabs"));
        ASSERT_NE(Tabs, nullptr);
        for (const int Index : {0, 2}) {
            Tabs->setCurrentIndex(Index);
            for (int Round = 0; Round < 5; ++Round) {
                QApplication::processEvents();
            }
            for (QPushButton* Button : Tabs->currentWidget()->findChildren<QPushButton*>()) {
                if (Button->isVisible() && !Button->text().isEmpty() &&
                    Button->height() < Button->fontMetrics().height() + 4) {
                    ADD_FAILURE() << "cut on " << Tabs->tabText(Index).toStdString() << ": "
                                  << Button->text().toStdString() << " " << Button->height();
                }
            }
        }
        Tabs->setCurrentIndex(0);
    }
    Window->close();
}

// A linked call with a few requirements and a few saved answers, so that each side panel
// page holds what it holds for a writer at work; answers the call's id.
qint64 store_a_call_and_answers() {
    GrantCall Call;
    Call.Title = QStringLiteral("Water and sanitation 2027");
    for (const QString& Point : {QStringLiteral("Gender analysis of the water committees"),
                                 QStringLiteral("Sustainability plan after the grant ends"),
                                 QStringLiteral("Letters of support from two districts")}) {
        Call.Checklist.append(make_checklist_item(Point, QStringLiteral("Content"), QString(), QString(), false));
    }
    for (const QString& Label : {QStringLiteral("Our water committees"), QStringLiteral("Twenty years of wells"),
                                 QStringLiteral("Who we are")}) {
        AnswerSnippet Snippet;
        Snippet.Label = Label;
        Snippet.BodyHtml = QStringLiteral("<p>") + Label + QStringLiteral(" answer.</p>");
        AnswerRepository().save(Snippet);
    }
    return GrantCallRepository().save(Call);
}

// The part of Control its window shows: its rectangle cut by every parent's, or with
// IsAcrossOnly by their left and right edges alone.
QRect shown_part(const QWidget* Control, bool IsAcrossOnly = false) {
    const QWidget* Window = Control->window();
    QRect Shown(Control->mapTo(Window, QPoint(0, 0)), Control->size());
    for (const QWidget* Up = Control->parentWidget(); Up != nullptr && Up != Window; Up = Up->parentWidget()) {
        const QRect Parent(Up->mapTo(Window, QPoint(0, 0)), Up->size());
        Shown &= IsAcrossOnly ? QRect(Parent.left(), Shown.top(), Parent.width(), Shown.height()) : Parent;
    }
    return Shown;
}

void settle() {
    for (int Round = 0; Round < 10; ++Round) {
        QCoreApplication::sendPostedEvents();
        QApplication::processEvents();
    }
}

// With the Large text setting on a laptop screen at 150 % (911 x 512 logical pixels, and the
// 895 x 467 a framed window keeps of it) or a full-HD one at 200 % (960 x 540), every control
// of each side panel page is reached by Tab, shows whole at its own height and width and is
// in sight when Tab or Shift+Tab lands on it; the Sections list keeps room for a few rows.
TEST_F(MainWindowTest, WithLargeTextEveryControlOfTheSidePanelsPagesShowsWholeWhenTabbedTo) {
    install_interaction_polish(qApp);
    const ScopedLargeText Large;
    const qint64 CallId = store_a_call_and_answers();
    auto Window = make_window();
    QWidget* Maker = nullptr;
    // With a section of the writer's own, which the Sections page counts beside the others.
    show_a_proposal_in_the_maker(*Window, QRect(0, 0, 911, 512), Maker, CallId,
                                 {QStringLiteral("Twenty Years of Village Wells")});
    ASSERT_NE(Maker, nullptr);
    auto* Tabs = Maker->findChild<QTabWidget*>(QStringLiteral("ProposalRightTabs"));
    ASSERT_NE(Tabs, nullptr);
    for (const QSize Logical : {QSize(911, 512), QSize(895, 467), QSize(960, 540)}) {
        MainWindowProbe::apply_screen_geometry(*Window, QRect(QPoint(0, 0), Logical), true);
        settle();
        for (int Index = 0; Index < Tabs->count(); ++Index) {
            Tabs->setCurrentIndex(Index);
            settle();
            QWidget* Page = Tabs->currentWidget();
            const std::string Where = std::to_string(Logical.height()) + " " + Tabs->tabText(Index).toStdString();
            const auto expect_whole = [&](QWidget* Stop, const char* How) {
                const QRect Whole(Stop->mapTo(Window.get(), QPoint(0, 0)), Stop->size());
                const QRect Shown = shown_part(Stop);
                // A list taller than the page shows its top rows, the current among them.
                const bool IsInSight = qobject_cast<QAbstractScrollArea*>(Stop) != nullptr
                                           ? !Shown.isEmpty() && Shown.top() == Whole.top()
                                           : Shown == Whole;
                EXPECT_TRUE(IsInSight) << Where << ": " << How << " to " << tab_stop_name(Stop).toStdString()
                                       << " out of sight";
            };
            QList<QWidget*> Stops;
            Tabs->tabBar()->setFocus(Qt::TabFocusReason);
            for (QWidget* To = press_tab(true); To != nullptr && Page->isAncestorOf(To) && !Stops.contains(To);
                 To = press_tab(true)) {
                Stops.append(To);
                expect_whole(To, "Tab");
            }
            ASSERT_FALSE(Stops.isEmpty()) << Where;
            QWidget* Last = press_tab(false);
            EXPECT_EQ(Last, Stops.last()) << Where;
            expect_whole(Last, "Shift+Tab");
            for (QWidget* Control : Page->findChildren<QWidget*>()) {
                if (!Control->isVisible() || (Control->focusPolicy() & Qt::TabFocus) == 0) {
                    continue;
                }
                // A list scrolls its own rows; every other control keeps its own height. None
                // runs past the page's side or under its scroll bar.
                if (qobject_cast<QAbstractScrollArea*>(Control) == nullptr) {
                    EXPECT_GE(Control->height(), Control->minimumSizeHint().height())
                        << Where << ": " << tab_stop_name(Control).toStdString() << " squeezed";
                }
                EXPECT_EQ(shown_part(Control, true).width(), Control->width())
                    << Where << ": " << tab_stop_name(Control).toStdString() << " cut at the side";
                if (Control->isEnabled()) {
                    EXPECT_TRUE(Stops.contains(Control))
                        << Where << ": Tab never reaches " << tab_stop_name(Control).toStdString();
                }
            }
            // A line of text that neither wraps nor ends in "…" shows whole across the page.
            for (QLabel* Line : Page->findChildren<QLabel*>()) {
                if (!Line->isVisible() || Line->wordWrap() || qobject_cast<ElidedLabel*>(Line) != nullptr ||
                    Line->text().isEmpty() || !Line->pixmap().isNull()) {
                    continue;
                }
                EXPECT_LE(Line->sizeHint().width(), shown_part(Line, true).width())
                    << Where << ": \"" << Line->text().toStdString() << "\" cut at the side";
            }
        }
        auto* List = Maker->findChild<SectionsListWidget*>();
        ASSERT_NE(List, nullptr);
        ASSERT_GT(List->count(), 0);
        // Judged with the Sections page shown, once its rows are laid out at its width (a
        // hidden list's rows keep the width they last had, and a busy machine lays them out a
        // moment later).
        for (int Index = 0; Index < Tabs->count(); ++Index) {
            if (Tabs->widget(Index)->isAncestorOf(List)) {
                Tabs->setCurrentIndex(Index);
            }
        }
        settle();
        const auto shows_the_rows = [List] {
            return List->viewport()->height() >= SECTIONS_LIST_MIN_ROWS * List->sizeHintForRow(0);
        };
        EXPECT_TRUE(QTest::qWaitFor(shows_the_rows, 5000))
            << Logical.height() << ": the Sections list shows too few rows (" << List->viewport()->height()
            << " px for rows of " << List->sizeHintForRow(0) << ")";
    }
    Window->close();
}

// On a laptop screen with the normal text size the side panel's pages have room: none of them
// scrolls, the Sections page shows its hint, and the lists take the height left over.
TEST_F(MainWindowTest, OnATallScreenTheSidePanelsPagesDoNotScroll) {
    const qint64 CallId = store_a_call_and_answers();
    auto Window = make_window();
    QWidget* Maker = nullptr;
    show_a_proposal_in_the_maker(*Window, QRect(0, 0, 1366, 768), Maker, CallId);
    ASSERT_NE(Maker, nullptr);
    auto* Tabs = Maker->findChild<QTabWidget*>(QStringLiteral("ProposalRightTabs"));
    ASSERT_NE(Tabs, nullptr);
    for (int Index = 0; Index < Tabs->count(); ++Index) {
        Tabs->setCurrentIndex(Index);
        settle();
        QWidget* Page = Tabs->currentWidget();
        for (QScrollArea* Scroll : Page->findChildren<QScrollArea*>()) {
            if (Scroll->objectName().endsWith(QStringLiteral("PanelScroll"))) {
                EXPECT_EQ(Scroll->verticalScrollBar()->maximum(), 0) << Scroll->objectName().toStdString();
            }
        }
    }
    auto* Sections = Maker->findChild<SectionsPanel*>();
    auto* List = Maker->findChild<SectionsListWidget*>();
    ASSERT_NE(Sections, nullptr);
    ASSERT_NE(List, nullptr);
    bool IsHintShown = false;
    for (QLabel* Label : Sections->findChildren<QLabel*>()) {
        IsHintShown = IsHintShown || (Label->text() == SECTIONS_HINT_TEXT && Label->isVisibleTo(Sections));
    }
    EXPECT_TRUE(IsHintShown);
    EXPECT_GT(List->height(), List->minimumHeight()) << "the list takes the height left over";
    Window->close();
}

// A laptop screen at 150 % (911 x 512 logical pixels) or a full-HD one at 200 % (960 x 540):
// the rail shows its icons only, so the screen beside it has some 150 px more; the labels
// come back when the window widens, and a writer who opens them keeps them open.
TEST_F(MainWindowTest, AScaledScreenFoldsTheRailToItsIcons) {
    auto Window = make_window();
    auto* LabelsToggle = named<QToolButton>(*Window, "toolButtonMenuBread");
    auto* Labels = named<QWidget>(*Window, "widgetLeftSideIconsText");
    CrossFadeStackedWidget* Stack = content_stack(*Window);
    MainWindowProbe::apply_screen_geometry(*Window, QRect(0, 0, 1366, 768), true);
    Window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
    EXPECT_FALSE(Labels->isHidden()) << "a laptop screen at 100 % keeps the labels";
    const int WideScreen = Stack->width();
    for (const QSize Logical : {QSize(911, 512), QSize(960, 540)}) {
        SCOPED_TRACE(std::to_string(Logical.width()));
        Window->resize(Logical);
        QApplication::processEvents();
        EXPECT_TRUE(Labels->isHidden());
        EXPECT_GE(Stack->width(), Logical.width() - (1366 - WideScreen) + 120) << "the room the labels took";
    }
    // A screen's icon takes the writer there and leaves the rail folded for the screen's room.
    QTest::mouseClick(named<QToolButton>(*Window, "toolButton_4"), Qt::LeftButton);
    EXPECT_EQ(Stack->currentIndex(), GRANT_CALL_INTAKE_PAGE_INDEX);
    EXPECT_TRUE(Labels->isHidden());
    Window->resize(1366, 768);
    QApplication::processEvents();
    EXPECT_FALSE(Labels->isHidden()) << "wide again, as before the window narrowed";
    Window->resize(911, 512);
    QApplication::processEvents();
    ASSERT_TRUE(Labels->isHidden());
    LabelsToggle->setChecked(false);
    Window->resize(930, 512);
    QApplication::processEvents();
    EXPECT_FALSE(Labels->isHidden()) << "the writer opened them";
    LabelsToggle->setChecked(true);
    Window->resize(1366, 768);
    QApplication::processEvents();
    EXPECT_TRUE(Labels->isHidden()) << "the writer folded them";
    Window->close();
}

TEST_F(MainWindowTest, BannerShowsOnlyANewerVersion) {
    auto Window = make_window();
    auto* Banner = named<QWidget>(*Window, "UpdateBanner");
    auto* CentralLayout = named<QVBoxLayout>(*Window, "verticalLayout_2");
    auto reply = [](bool IsAvailable, const char* Url) {
        JsonValue Reply = JsonValue::object();
        Reply.insert(QStringLiteral("update_available"), IsAvailable);
        Reply.insert(QStringLiteral("latest_version"), QStringLiteral("1.1.0"));
        if (Url != nullptr) {
            Reply.insert(QStringLiteral("download_url"), QString::fromLatin1(Url));
        }
        return std::optional<JsonValue>(Reply);
    };

    MainWindowProbe::on_update_check_result(*Window, std::nullopt);
    EXPECT_TRUE(Banner->isHidden());
    MainWindowProbe::on_update_check_result(*Window, reply(false, "https://tallowmere.org/download"));
    EXPECT_TRUE(Banner->isHidden());

    const struct {
        const char* Url;
        bool IsDownloadEnabled;
    } Cases[] = {{"https://tallowmere.org/download", true},
                 {nullptr, false},
                 {"", false},
                 {"http://tallowmere.org/download", false},
                 {"file:///etc/passwd", false}};
    for (const auto& Case : Cases) {
        MainWindowProbe::on_update_check_result(*Window, reply(true, Case.Url));
        EXPECT_FALSE(Banner->isHidden()) << (Case.Url ? Case.Url : "no address");
        EXPECT_EQ(named<QLabel>(*Window, "UpdateBannerLabel")->text(),
                  QStringLiteral("Tallowmere 1.1.0 is available."));
        EXPECT_EQ(named<QPushButton>(*Window, "UpdateBannerDownload")->isEnabled(), Case.IsDownloadEnabled)
            << (Case.Url ? Case.Url : "no address");
    }

    QTest::mouseClick(named<QPushButton>(*Window, "UpdateBannerDismiss"), Qt::LeftButton);
    EXPECT_TRUE(Banner->isHidden());
    // The banner sits between the top panel and the content area.
    const int BannerIndex = CentralLayout->indexOf(Banner);
    EXPECT_EQ(CentralLayout->indexOf(named<QWidget>(*Window, "widgetTopSearchPanel")), BannerIndex - 1);
    EXPECT_EQ(CentralLayout->indexOf(named<QWidget>(*Window, "widgetMainOutPutArea")), BannerIndex + 1);
}

TEST_F(MainWindowTest, BannerAnnouncesTheStandInServicesVersion) {
    _service->set_latest_version(QStringLiteral("2.0.0"));
    auto Window = make_window();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !named<QWidget>(*Window, "UpdateBanner")->isHidden(); }, 10000));
    EXPECT_EQ(named<QLabel>(*Window, "UpdateBannerLabel")->text(), QStringLiteral("Tallowmere 2.0.0 is available."));
    EXPECT_EQ(_service->count("GET", "/version"), 1);
}

TEST_F(MainWindowTest, ExitCheckAsksOnlyWhenWorkWouldBeLost) {
    for (const QString& Action : {QStringLiteral("Close"), QStringLiteral("Sign out")}) {
        auto Window = make_window();
        content_stack(*Window)->addWidget(new UnsavedScreen(QStringLiteral("grant call \u201cWater\u201d")));
        content_stack(*Window)->addWidget(new UnsavedScreen(QStringLiteral("budget template \u201cCore\u201d")));
        int Asked = 0;
        QString ButtonToPress = QStringLiteral("Stay");
        ScopedDialogHandlers Handlers(answering([&](QDialog& Dialog) {
            ++Asked;
            auto& Box = dynamic_cast<QMessageBox&>(Dialog);
            EXPECT_EQ(Box.windowTitle(), Action + QStringLiteral("?"));
            EXPECT_EQ(Box.text(),
                      QStringLiteral("Some changes could not be saved: grant call \u201cWater\u201d, budget "
                                     "template \u201cCore\u201d."));
            EXPECT_EQ(Box.informativeText(),
                      Action + QStringLiteral(" anyway and lose them, or stay and save them yourself?"));
            EXPECT_EQ(Box.icon(), QMessageBox::Warning);
            QStringList Buttons;
            for (QAbstractButton* Button : Box.buttons()) {
                Buttons.append(Button->text());
            }
            EXPECT_EQ(Buttons.size(), 2);
            EXPECT_TRUE(Buttons.contains(Action + QStringLiteral(" anyway")));
            EXPECT_EQ(Box.defaultButton()->text(), QStringLiteral("Stay"));
            for (QAbstractButton* Button : Box.buttons()) {
                if (Button->text() == ButtonToPress) {
                    Button->click();
                }
            }
            return 0;
        }));

        EXPECT_FALSE(MainWindowProbe::save_pending_work_before_exit(*Window, Action));
        EXPECT_FALSE(MainWindowProbe::save_pending_work_before_exit(*Window, Action));  // asks again
        ButtonToPress = Action + QStringLiteral(" anyway");
        EXPECT_TRUE(MainWindowProbe::save_pending_work_before_exit(*Window, Action));
        EXPECT_TRUE(MainWindowProbe::save_pending_work_before_exit(*Window, Action));  // passes at once from now on
        EXPECT_EQ(Asked, 3) << Action.toStdString();
    }
}

TEST_F(MainWindowTest, RefusedCloseKeepsTheWindowAndTheMonitor) {
    auto Window = make_window();
    content_stack(*Window)->addWidget(new UnsavedScreen(QStringLiteral("changes in ProposalMaker")));
    ScopedDialogHandlers Handlers(answering([](QDialog& Dialog) {
        Dialog.reject();
        return 0;
    }));
    Window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));

    EXPECT_FALSE(Window->close());
    EXPECT_TRUE(Window->isVisible());
    EXPECT_TRUE(ConnectivityMonitor::instance()->is_started());
}

TEST_F(MainWindowTest, ClosingStopsTheMonitor) {
    auto Window = make_window();
    Window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
    EXPECT_TRUE(ConnectivityMonitor::instance()->is_started());
    EXPECT_NE(Window->findChild<ConnectivityIndicatorWidget*>(), nullptr);
    EXPECT_EQ(Window->findChild<ConnectivityIndicatorWidget*>()->parentWidget(),
              named<QWidget>(*Window, "widgetTopSearchPanel"));

    EXPECT_TRUE(Window->close());
    EXPECT_FALSE(ConnectivityMonitor::instance()->is_started());
}

TEST_F(MainWindowTest, CloseWindowAndQuitAnswerThePlatformsKeysAndShowThemInTheFileMenu) {
    for (const Action Each : {Action::CLOSE, Action::QUIT}) {
        SCOPED_TRACE(action_value(Each).toStdString());
        auto Window = make_window();
        Window->show();
        QApplication::setActiveWindow(Window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
        QAction* Entry = nullptr;
        for (QAction* Menu : Window->menuBar()->actions()) {
            for (QAction* Item : Menu->menu() ? Menu->menu()->actions() : QList<QAction*>()) {
                if (Item->text() == LABELS[Each]) {
                    Entry = Item;
                }
            }
        }
        ASSERT_NE(Entry, nullptr);
        EXPECT_EQ(Entry->shortcuts(), action_keys(Each));
        EXPECT_FALSE(Entry->shortcut().isEmpty());
        QTest::keySequence(Window.get(), Each == Action::CLOSE ? QKeySequence(Qt::CTRL | Qt::Key_W)
                                                               : QKeySequence(Qt::CTRL | Qt::Key_Q));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !Window->isVisible(); }, 5000));
    }
}

class SignOutTest : public MainWindowTest {
protected:
    void sign_up() {
        const SignUpResult Result = AuthService::instance().sign_up(
            QStringLiteral("Asha Rao"), QStringLiteral("asha@example.org"), QStringLiteral("+91 20 5550 0100"),
            QStringLiteral("IN"), QStringLiteral("Asha Foundation"), QStringLiteral("long enough pass 1"));
        ASSERT_TRUE(Result.Success) << Result.Message.toStdString();
        ASSERT_EQ(AuthService::instance().resolve_gate(), GATE_SIGNED_IN);
    }
};

TEST_F(SignOutTest, SignOutEndsTheSessionAndCloses) {
    sign_up();
    auto Window = make_window();
    Window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));

    QTest::mouseClick(named<QPushButton>(*Window, "pushButton_9"), Qt::LeftButton);

    EXPECT_FALSE(Window->isVisible());
    EXPECT_TRUE(named<QPushButton>(*Window, "pushButton")->isChecked());
    EXPECT_FALSE(ConnectivityMonitor::instance()->is_started());
    AuthService::reset_instance_for_tests();
    EXPECT_EQ(AuthService::instance().resolve_gate(), GATE_LOGIN);
}

TEST_F(SignOutTest, AFailedSignOutIsLoggedAndTold) {
    sign_up();
    // auth.state cannot be replaced: a folder with something in it stands in its place.
    ASSERT_TRUE(QFile::remove(auth_state_path()));
    ASSERT_TRUE(QDir().mkpath(auth_state_path() + QStringLiteral("/blocked")));
    auto Window = make_window();
    QStringList Warnings;
    ScopedDialogHandlers Handlers(answering([&](QDialog& Dialog) {
        auto& Box = dynamic_cast<QMessageBox&>(Dialog);
        Warnings.append(Box.text());
        return static_cast<int>(QMessageBox::Ok);
    }));
    Window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));

    QTest::mouseClick(named<QPushButton>(*Window, "pushButton_9"), Qt::LeftButton);

    EXPECT_EQ(Warnings, QStringList{QStringLiteral("Your sign-in could not be ended.")});
    EXPECT_FALSE(Window->isVisible());
    QFile Log(crash_log_file());
    ASSERT_TRUE(Log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(Log.readAll()).contains(QStringLiteral("] sign_out\n")));
}

}  // namespace
