#include "views/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QUiLoader>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <exception>

#include "auth/auth_service.h"
#include "desktop/look/branding.h"
#include "desktop/look/font_manager.h"
#include "desktop/look/theme.h"
#include "desktop/macos_title_bar.h"
#include "desktop/registry/registry.h"
#include "desktop/registry/screen_factory.h"
#include "desktop/shortcuts.h"
#include "platform/app_paths.h"
#include "platform/background.h"
#include "platform/crash_logger.h"
#include "platform/unsaved_work.h"
#include "services/local/connectivity_monitor.h"
#include "services/local/update_check.h"
#include "utils/constants.h"
#include "viewmodels/main_viewmodel.h"
#include "widgets/connectivity_indicator.h"
#include "widgets/dialogs.h"
#include "widgets/help_menu.h"
#include "widgets/motion.h"
#include "widgets/panel_toggle_icons.h"

namespace {

// A designer-file loader that builds the file's top-level widget as the given window, so
// the window itself takes the central widget, dock, menu bar and status bar.
class IntoWindowLoader : public QUiLoader {
public:
    explicit IntoWindowLoader(QMainWindow* Window) : _target(Window) {}

    QWidget* createWidget(const QString& ClassName, QWidget* Parent, const QString& Name) override {
        if (Parent == nullptr && !_is_top_level_made) {
            _is_top_level_made = true;
            _target->setObjectName(Name);
            return _target;
        }
        return QUiLoader::createWidget(ClassName, Parent, Name);
    }

private:
    QMainWindow* _target;
    bool _is_top_level_made = false;
};

class DesignerLayoutError : public AppError {
public:
    using AppError::AppError;
};

}  // namespace

MainWindow::MainWindow(std::shared_ptr<MainViewModel> ViewModel)
    : QMainWindow(nullptr), _viewmodel(std::move(ViewModel)) {
    _watched_screen = nullptr;
    _screen_signal_connected = false;
    _is_nav_dock_collapsed = false;
    _is_nav_row_checked_on_press = false;
    _load_designer_layout();
    _normalize_designer_fonts();
    _scope_designer_stylesheets();
    _scope_output_area_stylesheet();
    setup_connections();
}

MainWindow::~MainWindow() {
    if (_watched_screen_connection) {
        disconnect(_watched_screen_connection);
    }
}

template <class T>
T* MainWindow::_designer_object(const char* Name) {
    T* Found = findChild<T*>(QString::fromLatin1(Name));
    if (Found == nullptr) {
        throw DesignerLayoutError(QStringLiteral("The main window's layout has no object named ") +
                                  QString::fromLatin1(Name) + QStringLiteral("."));
    }
    return Found;
}

void MainWindow::_load_designer_layout() {
    const QString Path = QDir(program_dir()).filePath(QStringLiteral("ui/OuterMostWindow.ui"));
    QFile File(Path);
    if (!File.open(QIODevice::ReadOnly)) {
        throw DesignerLayoutError(QStringLiteral("Cannot read the main window's layout ") + Path + QStringLiteral("."));
    }
    IntoWindowLoader Loader(this);
    if (Loader.load(&File, nullptr) != this) {
        throw DesignerLayoutError(QStringLiteral("Cannot load the main window's layout ") + Path +
                                  QStringLiteral(": ") + Loader.errorString());
    }
    _centralwidget = _designer_object<QWidget>("centralwidget");
    _vertical_layout_2 = _designer_object<QVBoxLayout>("verticalLayout_2");
    _widget_top_search_panel = _designer_object<QWidget>("widgetTopSearchPanel");
    _layout_widget = _designer_object<QWidget>("layoutWidget");
    _tool_button_menu_bread = _designer_object<QToolButton>("toolButtonMenuBread");
    _vertical_layout_16 = _designer_object<QVBoxLayout>("verticalLayout_16");
    _label_4 = _designer_object<QLabel>("label_4");
    _label_5 = _designer_object<QLabel>("label_5");
    _line_edit = _designer_object<QLineEdit>("lineEdit");
    _widget_main_out_put_area = _designer_object<QWidget>("widgetMainOutPutArea");
    _dock_widget_icon = _designer_object<QDockWidget>("dockWidgetIcon");
    _dock_widget_contents = _designer_object<QWidget>("dockWidgetContents");
    _horizontal_layout = _designer_object<QHBoxLayout>("horizontalLayout");
    _widget_left_side_icons = _designer_object<QWidget>("widgetLeftSideIcons");
    _widget_left_side_icons_text = _designer_object<QWidget>("widgetLeftSideIconsText");
    _label = _designer_object<QLabel>("label");
    _label_2 = _designer_object<QLabel>("label_2");
    _label_3 = _designer_object<QLabel>("label_3");
    _push_button = _designer_object<QPushButton>("pushButton");
    _push_button_8 = _designer_object<QPushButton>("pushButton_8");
    _push_button_9 = _designer_object<QPushButton>("pushButton_9");
    _tool_button = _designer_object<QToolButton>("toolButton");
    _tool_button_5 = _designer_object<QToolButton>("toolButton_5");
    _tool_button_4 = _designer_object<QToolButton>("toolButton_4");
    _tool_button_3 = _designer_object<QToolButton>("toolButton_3");
    _tool_button_2 = _designer_object<QToolButton>("toolButton_2");
    _tool_button_6 = _designer_object<QToolButton>("toolButton_6");
    _tool_button_7 = _designer_object<QToolButton>("toolButton_7");
    _vertical_layout_3 = _designer_object<QVBoxLayout>("verticalLayout_3");
    _vertical_layout_4 = _designer_object<QVBoxLayout>("verticalLayout_4");
    _vertical_layout_5 = _designer_object<QVBoxLayout>("verticalLayout_5");
    _vertical_layout_7 = _designer_object<QVBoxLayout>("verticalLayout_7");
    _vertical_layout_14 = _designer_object<QVBoxLayout>("verticalLayout_14");
    _vertical_layout_15 = _designer_object<QVBoxLayout>("verticalLayout_15");
    _horizontal_layout_3 = _designer_object<QHBoxLayout>("horizontalLayout_3");
}

// ---------------------------------------------------------------------------------------
// Designer repairs

void MainWindow::_normalize_designer_fonts() {
    // An explicit designer font would override the application's family and size tiers.
    _label_5->setFont(FontManager::create_font(QStringLiteral("small")));
    _label_4->setFont(FontManager::create_font(QStringLiteral("medium"), true));
    _label_4->clear();
    _label->setFont(FontManager::create_font(QStringLiteral("large")));
    _label_2->setFont(FontManager::create_font(QStringLiteral("large"), true));
}

void MainWindow::_scope_designer_stylesheets() {
    // A rule without a selector reaches every descendant and the tooltips they show.
    for (QWidget* Widget : {_centralwidget, _widget_top_search_panel}) {
        const QString Sheet = Widget->styleSheet().trimmed();
        if (Sheet.isEmpty() || Sheet.contains(QLatin1Char('{'))) {
            continue;
        }
        // Qt keeps an unpolished widget's parsed sheet and goes on applying it to children
        // polished later; a polished widget drops it when its sheet changes.
        Widget->ensurePolished();
        Widget->setAttribute(Qt::WA_StyledBackground, true);
        Widget->setStyleSheet(QStringLiteral("#") + Widget->objectName() + QStringLiteral("{background-color:") +
                              COLORS["chrome"] + QStringLiteral(";}"));
    }
}

void MainWindow::_scope_output_area_stylesheet() {
    _widget_main_out_put_area->ensurePolished();
    _widget_main_out_put_area->setAttribute(Qt::WA_StyledBackground, true);
    _widget_main_out_put_area->setStyleSheet(QStringLiteral("#") + _widget_main_out_put_area->objectName() +
                                             QStringLiteral("{background-color:") + COLORS["window"] +
                                             QStringLiteral("; border-radius:10px;}"));
    QStatusBar* Status = statusBar();
    Status->setStyleSheet(QStringLiteral("QStatusBar{background-color:") + COLORS["chrome"] + QStringLiteral(";}"));
    // The window shows nothing there: an empty bar would only take a short screen's height.
    Status->hide();
    QMenuBar* Menu = menuBar();
    Menu->setStyleSheet(QStringLiteral("QMenuBar{background-color:") + COLORS["chrome"] + QStringLiteral(";}"));
}

// ---------------------------------------------------------------------------------------
// Set-up

void MainWindow::setup_connections() {
    _refresh_window_title();
    _setup_connectivity_indicator();
    _setup_update_banner();
    _setup_main_output_area();
    _build_nav_rail();
    _wire_settings_nav_button();
    _wire_use_in_proposal_flow();
    _wire_call_intake_count();
    _wire_dashboard_actions();
    _wire_funder_finder();
    _are_handoffs_wired = true;
    _setup_nav_dock_collapse();
    _setup_nav_columns();
    _wire_sign_out_button();
    _fit_to_available_screen();
    _install_window_menu();
    _help_menu = install_help_menu(this);
    _let_heading_give_way();
    _order_tab_chain();
}

void MainWindow::_let_heading_give_way() {
    // The heading bar keeps the designer's height while there is room and gives up its
    // margins first on a short screen (a 1080-line display at 200 %).
    const int Designed = _widget_top_search_panel->maximumHeight();
    QLayout* Row = _widget_top_search_panel->layout();
    if (Row == nullptr) {
        return;
    }
    const int Needed = Row->minimumSize().height() + 2 * NAV_DOCK_MARGIN;
    _widget_top_search_panel->setMinimumHeight(std::min(Designed, Needed));
    QSizePolicy Policy = _widget_top_search_panel->sizePolicy();
    Policy.setVerticalPolicy(QSizePolicy::Expanding);
    _widget_top_search_panel->setSizePolicy(Policy);
}

void MainWindow::_install_window_menu() {
    // Close window and Quit by the platform's keys, shown beside them in the menu.
    QMenu* File = menuBar()->addMenu(QStringLiteral("&File"));
    // Every key the platform has for them (Ctrl+W as well as Ctrl+F4 here), shown by the first.
    QAction* CloseWindow = apply_to_action(new QAction(this), Action::CLOSE);
    CloseWindow->setShortcuts(action_keys(Action::CLOSE));
    CloseWindow->setObjectName(QStringLiteral("CloseWindowAction"));
    connect(CloseWindow, &QAction::triggered, this, &QWidget::close);
    File->addAction(CloseWindow);
    addAction(CloseWindow);
    QAction* Quit = apply_to_action(new QAction(this), Action::QUIT);
    Quit->setShortcuts(action_keys(Action::QUIT));
    Quit->setObjectName(QStringLiteral("QuitAction"));
    Quit->setMenuRole(QAction::QuitRole);
    connect(Quit, &QAction::triggered, this, [] { QApplication::closeAllWindows(); });
    File->addAction(Quit);
    addAction(Quit);
}

void MainWindow::_refresh_window_title() {
    const QString Title = build_window_title();
    setWindowTitle(Title);
    if (isVisible()) {
        set_left_aligned_title(this, Title);
    }
}

void MainWindow::_setup_main_output_area() {
    // Before the screens exist, so each is polished once, as it is made, with its colours.
    _apply_content_color_role();
    auto* Layout = new QVBoxLayout(_widget_main_out_put_area);
    Layout->setContentsMargins(0, 0, 0, 0);
    _main_output_stack = new CrossFadeStackedWidget;
    _main_output_stack->setObjectName(QStringLiteral("main_output_stack"));
    Layout->addWidget(_main_output_stack);
    const QList<QString>& Keys = CONTENT_SCREEN_KEYS();
    _screens = QList<QWidget*>(Keys.size(), nullptr);
    for (const QString& Key : Keys) {
        // A missing screen stops the window here, not at the screen's first visit.
        ScreenFactory::require(Key);
        _main_output_stack->addWidget(new QWidget);
    }
    // A page reached by any route shows its screen, built first if it never was; connected
    // before the heading, which then reads a built page.
    connect(_main_output_stack, &QStackedWidget::currentChanged, this, [this](int PageIndex) { screen_at(PageIndex); });
    connect(_main_output_stack, &QStackedWidget::currentChanged, this, &MainWindow::_refresh_screen_heading);
    connect(_main_output_stack, &QStackedWidget::currentChanged, this, &MainWindow::_fit_stack_to_current_screen);
    // Only the first screen shown is built at start; the others wait for their first use.
    screen_at(DASHBOARD_PAGE_INDEX);
    _main_output_stack->setCurrentIndex(DASHBOARD_PAGE_INDEX);
    _refresh_screen_heading(DASHBOARD_PAGE_INDEX);
    _push_button->setChecked(true);
}

QWidget* MainWindow::screen_at(int PageIndex) {
    if (PageIndex < 0 || PageIndex >= _screens.size()) {
        return nullptr;
    }
    if (_screens.at(PageIndex) == nullptr) {
        _build_screen(PageIndex);
    }
    return _screens.at(PageIndex);
}

QWidget* MainWindow::built_screen(int PageIndex) const {
    return PageIndex >= 0 && PageIndex < _screens.size() ? _screens.at(PageIndex) : nullptr;
}

void MainWindow::_build_screen(int PageIndex) {
    QWidget* Screen = ScreenFactory::create(CONTENT_SCREEN_KEYS().at(PageIndex)).release();
    _screens[PageIndex] = Screen;
    QWidget* StandIn = _main_output_stack->widget(PageIndex);
    {
        // The swap keeps the page index and the current page: the stack reports no change.
        const QSignalBlocker Quiet(_main_output_stack);
        const bool IsCurrent = _main_output_stack->currentWidget() == StandIn;
        _main_output_stack->insertWidget(PageIndex, Screen);
        if (IsCurrent) {
            _main_output_stack->QStackedWidget::setCurrentWidget(Screen);
        }
        _main_output_stack->removeWidget(StandIn);
    }
    StandIn->hide();
    StandIn->deleteLater();
    _fit_stack_to_current_screen();
    if (_are_handoffs_wired) {
        _wire_screen(PageIndex);
        _order_tab_chain();
    }
}

void MainWindow::_fit_stack_to_current_screen() {
    // A stack asks for the room of its largest page, shown or not: a screen visited once (the
    // Dashboard's cards) would hold the window wider than a 200 % display while another shows.
    for (int Index = 0; Index < _main_output_stack->count(); ++Index) {
        QWidget* Page = _main_output_stack->widget(Index);
        const bool IsShown = Index == _main_output_stack->currentIndex();
        const QSizePolicy::Policy Policy = IsShown ? QSizePolicy::Preferred : QSizePolicy::Ignored;
        if (Page->sizePolicy().horizontalPolicy() != Policy || Page->sizePolicy().verticalPolicy() != Policy) {
            Page->setSizePolicy(Policy, Policy);
        }
    }
}

void MainWindow::_order_tab_chain() {
    // Every rail row takes its place in the run, whichever of them is the stop now.
    QList<QPair<QWidget*, Qt::FocusPolicy>> Kept;
    for (const QPair<QPushButton*, QToolButton*>& Pair : _nav_button_pairs()) {
        for (QWidget* Half : std::initializer_list<QWidget*>{Pair.first, Pair.second}) {
            Kept.append({Half, Half->focusPolicy()});
            Half->setFocusPolicy(Qt::TabFocus);
        }
    }
    // Qt chains widgets as they join the window: the rows made in code and the screens built
    // later would otherwise come after the screens built before them.
    QList<QWidget*> Rail;
    QList<QWidget*> Heading;
    QList<QWidget*> Content;
    QList<QWidget*> Rest;
    for (QWidget* Each = nextInFocusChain(); Each != nullptr && Each != this; Each = Each->nextInFocusChain()) {
        if (Each->focusPolicy() == Qt::NoFocus) {
            continue;
        }
        if (_dock_widget_icon->isAncestorOf(Each)) {
            Rail.append(Each);
        } else if (_widget_top_search_panel->isAncestorOf(Each) || _update_banner->isAncestorOf(Each)) {
            Heading.append(Each);
        } else if (_main_output_stack->isAncestorOf(Each)) {
            Content.append(Each);
        } else {
            Rest.append(Each);
        }
    }
    const QList<QWidget*> Order = Rail + Heading + Content + Rest;
    for (qsizetype Index = 1; Index < Order.size(); ++Index) {
        setTabOrder(Order.at(Index - 1), Order.at(Index));
    }
    for (const QPair<QWidget*, Qt::FocusPolicy>& Each : Kept) {
        Each.first->setFocusPolicy(Each.second);
    }
}

void MainWindow::_wire_screen(int PageIndex) {
    switch (PageIndex) {
        case DASHBOARD_PAGE_INDEX:
            _wire_dashboard_actions();
            break;
        case GRANT_CALL_INTAKE_PAGE_INDEX:
            _wire_use_in_proposal_flow();
            _wire_call_intake_count();
            break;
        case FUNDER_FINDER_PAGE_INDEX:
            _wire_funder_finder();
            break;
        default:
            break;
    }
}

void MainWindow::_apply_content_color_role() {
    if (qApp != nullptr) {
        QPalette Palette = QApplication::palette();
        Palette.setColor(QPalette::Window, QColor(COLORS["window"]));
        QApplication::setPalette(Palette);
    }
    // Setting the sheet anew drops the background the designer's plain sheet had left in
    // the area's palette, so the screens made inside it afterwards never take it on.
    const QString Sheet = _widget_main_out_put_area->styleSheet();
    _widget_main_out_put_area->setStyleSheet(QString());
    _widget_main_out_put_area->setStyleSheet(Sheet);
}

void MainWindow::_refresh_screen_heading(int PageIndex) {
    const QPair<QString, QString> Heading = SCREEN_HEADINGS().value(PageIndex);
    _label_4->setText(Heading.first);
    _label_5->setText(Heading.second);
    _label_4->setAccessibleName(Heading.first.isEmpty() ? QString()
                                                        : QStringLiteral("Current screen: ") + Heading.first);
}

// ---------------------------------------------------------------------------------------
// Online state and update banner

void MainWindow::_setup_connectivity_indicator() {
    _connectivity_monitor = ConnectivityMonitor::instance();
    _line_edit->hide();
    _connectivity_indicator = ConnectivityIndicatorFactory::attach_to_top_panel(_widget_top_search_panel,
                                                                                _layout_widget, _connectivity_monitor);
    _connectivity_monitor->start();
}

void MainWindow::_setup_update_banner() {
    _update_banner = new QWidget;
    _update_banner->setObjectName(QStringLiteral("UpdateBanner"));
    _update_banner->setAttribute(Qt::WA_StyledBackground, true);
    auto* Layout = new QHBoxLayout(_update_banner);
    Layout->setContentsMargins(16, 8, 16, 8);
    Layout->setSpacing(8);
    _update_banner_label = new QLabel;
    _update_banner_label->setObjectName(QStringLiteral("UpdateBannerLabel"));
    _update_banner_label->setWordWrap(true);
    Layout->addWidget(_update_banner_label, 1);
    _update_banner_download_button = new QPushButton(QStringLiteral("Download\u2026"));
    _update_banner_download_button->setObjectName(QStringLiteral("UpdateBannerDownload"));
    _update_banner_download_button->setCursor(Qt::PointingHandCursor);
    connect(_update_banner_download_button, &QPushButton::clicked, this, &MainWindow::_on_update_download_clicked);
    Layout->addWidget(_update_banner_download_button);
    _update_banner_dismiss_button = new QPushButton(QStringLiteral("Dismiss"));
    _update_banner_dismiss_button->setObjectName(QStringLiteral("UpdateBannerDismiss"));
    _update_banner_dismiss_button->setCursor(Qt::PointingHandCursor);
    connect(_update_banner_dismiss_button, &QPushButton::clicked, this, &MainWindow::_dismiss_update_banner);
    Layout->addWidget(_update_banner_dismiss_button);
    _update_banner->setStyleSheet(QStringLiteral("#UpdateBanner{background-color:") + COLORS["accent_soft"] +
                                  QStringLiteral("; border-bottom:1px solid ") + COLORS["border"] +
                                  QStringLiteral(";}"));
    _update_banner->hide();
    _vertical_layout_2->insertWidget(_vertical_layout_2->indexOf(_widget_top_search_panel) + 1, _update_banner);
    _update_download_url.clear();

    // The reply is shown on this thread; one for a window that is gone by then is dropped.
    _update_check_thread = run_in_background(this, &check_for_update, [this](const std::optional<JsonValue>& Reply) {
                               _on_update_check_result(Reply);
                           }).Thread;
}

void MainWindow::_on_update_check_result(const std::optional<JsonValue>& Reply) {
    // Only an https address is ever offered: the notice empties any other.
    const std::optional<UpdateNotice> Notice = update_notice_from_reply(Reply);
    if (!Notice.has_value()) {
        return;
    }
    _update_download_url = Notice->DownloadUrl;
    _update_banner_label->setText(QString::fromUtf8(APP_DISPLAY_NAME) + QLatin1Char(' ') + Notice->LatestVersion +
                                  QStringLiteral(" is available."));
    _update_banner_download_button->setEnabled(!_update_download_url.isEmpty());
    _update_banner->show();
}

void MainWindow::_on_update_download_clicked() {
    if (_update_download_url.isEmpty()) {
        return;
    }
    QDesktopServices::openUrl(QUrl(_update_download_url));
}

void MainWindow::_dismiss_update_banner() {
    _update_banner->hide();
}

// ---------------------------------------------------------------------------------------
// Sign Out and closing

void MainWindow::_wire_sign_out_button() {
    _is_pending_work_saved = false;
    for (QAbstractButton* Button : std::initializer_list<QAbstractButton*>{_push_button_9, _tool_button_7}) {
        // An action, not a page: a click must not take the open row's highlight away.
        Button->setCheckable(false);
        Button->setToolTip(QStringLiteral("Save everything and close Tallowmere"));
        connect(Button, &QAbstractButton::clicked, this, &MainWindow::_on_sign_out_clicked);
    }
}

void MainWindow::_on_sign_out_clicked() {
    if (!_save_pending_work_before_exit(QStringLiteral("Sign out"))) {
        return;
    }
    try {
        AuthService::instance().sign_out();
    } catch (const std::exception& Error) {
        log_exception(QStringLiteral("sign_out"), Error);
        // Closing quietly would let the person believe they signed out while the next
        // start may still let anyone in.
        show_warning(this, QStringLiteral("Sign out"), QStringLiteral("Your sign-in could not be ended."),
                     QStringLiteral("Tallowmere will close now, but its next start may open without asking for a "
                                    "password. Details were written to ") +
                         crash_log_file() + QLatin1Char('.'));
    }
    close();
}

bool MainWindow::_save_pending_work_before_exit(const QString& ActionName) {
    if (_is_pending_work_saved) {
        return true;
    }
    QList<QObject*> Pages;
    for (int Index = 0; Index < _main_output_stack->count(); ++Index) {
        Pages.append(_main_output_stack->widget(Index));
    }
    const QStringList NotSaved = save_all_pending_work(Pages);
    if (NotSaved.isEmpty()) {
        _is_pending_work_saved = true;
        return true;
    }
    ExitQuestion Question = make_exit_question(this, ActionName, NotSaved);
    exec_dialog(*Question.Box);
    if (Question.Box->clickedButton() != Question.LeaveButton) {
        return false;
    }
    _is_pending_work_saved = true;
    return true;
}

void MainWindow::closeEvent(QCloseEvent* Event) {
    if (!_save_pending_work_before_exit(QStringLiteral("Close"))) {
        Event->ignore();
        return;
    }
    if (_connectivity_monitor != nullptr) {
        _connectivity_monitor->stop();
    }
    QMainWindow::closeEvent(Event);
}

// ---------------------------------------------------------------------------------------
// Dock collapse

void MainWindow::_setup_nav_dock_collapse() {
    _is_nav_dock_collapsed = false;
    _nav_dock_expanded_width = NAV_DOCK_MIN_WIDTH;
    _nav_dock_max_width = _dock_widget_icon->maximumWidth();
    _nav_dock_chrome_width.reset();
    _dock_widget_icon->setTitleBarWidget(new QWidget(_dock_widget_icon));
    // A docked dock has no window to minimise; the designer's link is dead weight.
    QObject::disconnect(_tool_button_menu_bread, SIGNAL(toggled(bool)), _dock_widget_icon, SLOT(showMinimized()));
    _tool_button_menu_bread->setText(QString());
    _tool_button_menu_bread->setToolButtonStyle(Qt::ToolButtonIconOnly);
    const int IconSize = _nav_dock_toggle_icon_size();
    _tool_button_menu_bread->setIcon(PanelToggleIconFactory::dock_toggle_icon(IconSize));
    _tool_button_menu_bread->setIconSize(QSize(IconSize, IconSize));
    _tool_button_menu_bread->setAutoRaise(true);
    connect(_tool_button_menu_bread, &QToolButton::toggled, this, &MainWindow::_on_nav_dock_toggled);
    _apply_nav_dock_collapsed(_tool_button_menu_bread->isChecked());
}

int MainWindow::_nav_dock_toggle_icon_size() const {
    const int TextBlock =
        _label_4->sizeHint().height() + _vertical_layout_16->spacing() + _label_5->sizeHint().height();
    return std::max(NAV_DOCK_TOGGLE_ICON_SIZE, TextBlock);
}

void MainWindow::_on_nav_dock_toggled(bool IsCollapsed) {
    if (!_is_folding_nav_dock_for_width) {
        // The writer's own choice holds until the window crosses the narrow width again.
        _is_nav_dock_folded_for_width = false;
    }
    _apply_nav_dock_collapsed(IsCollapsed);
}

void MainWindow::_fit_nav_dock_to_width(int Width) {
    const bool IsNarrow = Width < NARROW_WINDOW_WIDTH_PX;
    if (_is_window_narrow == IsNarrow) {
        return;
    }
    _is_window_narrow = IsNarrow;
    const bool WasFolding = std::exchange(_is_folding_nav_dock_for_width, true);
    if (IsNarrow && !_is_nav_dock_collapsed) {
        _collapse_nav_dock();
        _is_nav_dock_folded_for_width = true;
    } else if (!IsNarrow && _is_nav_dock_folded_for_width) {
        _expand_nav_dock();
        _is_nav_dock_folded_for_width = false;
    }
    _is_folding_nav_dock_for_width = WasFolding;
}

void MainWindow::_apply_nav_dock_collapsed(bool IsCollapsed) {
    // A row with the focus keeps it in the column that shows next: hiding the labels would
    // otherwise send it on to whatever follows them.
    const int FocusedRow = _focused_nav_row();
    _is_nav_dock_collapsed = IsCollapsed;
    _widget_left_side_icons_text->setVisible(!IsCollapsed);
    const int TargetWidth = IsCollapsed ? _collapsed_nav_dock_width() : _nav_dock_expanded_width;
    _dock_widget_icon->setMinimumWidth(TargetWidth);
    _dock_widget_icon->setMaximumWidth(IsCollapsed ? TargetWidth : _nav_dock_max_width.value_or(QWIDGETSIZE_MAX));
    resizeDocks({_dock_widget_icon}, {TargetWidth}, Qt::Horizontal);
    const QString Action =
        IsCollapsed ? QStringLiteral("Show navigation labels") : QStringLiteral("Hide navigation labels");
    _tool_button_menu_bread->setAccessibleName(Action);
    _tool_button_menu_bread->setToolTip(Action);
    _apply_nav_focus_column();
    _focus_nav_row(FocusedRow);
}

int MainWindow::_collapsed_nav_dock_width() {
    const QMargins Margins = _horizontal_layout->contentsMargins();
    return collapsed_nav_dock_width(_widget_left_side_icons->maximumWidth(), Margins.left(), Margins.right(),
                                    _nav_dock_chrome());
}

int MainWindow::_expanded_nav_dock_width() {
    return expanded_nav_dock_width(_collapsed_nav_dock_width(), _horizontal_layout->spacing(),
                                   _widget_left_side_icons_text->minimumSizeHint().width());
}

int MainWindow::_nav_dock_chrome() {
    if (_nav_dock_chrome_width.has_value()) {
        return *_nav_dock_chrome_width;
    }
    // Measured once only: measured again after a collapse it would fold the width already
    // applied back in, and the collapsed width would grow with every toggle.
    const std::optional<int> Measured = accepted_nav_dock_chrome(
        _dock_widget_icon->width() - _dock_widget_contents->width(), _dock_widget_icon->isVisible());
    if (!Measured.has_value()) {
        return NAV_DOCK_CHROME_FALLBACK_WIDTH;
    }
    _nav_dock_chrome_width = Measured;
    return *Measured;
}

void MainWindow::_refresh_nav_dock_width() {
    _nav_dock_expanded_width = _expanded_nav_dock_width();
    if (!_is_nav_dock_collapsed) {
        _apply_nav_dock_collapsed(false);
    }
}

// ---------------------------------------------------------------------------------------
// Geometry and display tracking

void MainWindow::_fit_to_available_screen() {
    QScreen* Screen = screen();
    if (Screen == nullptr) {
        Screen = QGuiApplication::primaryScreen();
    }
    if (Screen == nullptr) {
        return;
    }
    _apply_screen_geometry(Screen->availableGeometry(), true);
    _watch_screen(Screen);
}

WindowFit fit_window_to(const QRect& Available, const QMargins& Frame, const QRect& FrameNow, const QSize& ClientNow,
                        const QSize& Floor, bool IsInitial) {
    const int Across = Frame.left() + Frame.right();
    const int Down = Frame.top() + Frame.bottom();
    const QSize Room(std::max(1, Available.width() - Across), std::max(1, Available.height() - Down));
    const bool IsWhole = IsInitial && Available.width() < WHOLE_SCREEN_BELOW_WIDTH;
    const double Ratio = IsWhole ? 1.0 : INITIAL_WINDOW_RATIO;
    const int TargetWidth = IsInitial ? static_cast<int>(Available.width() * Ratio) - Across : ClientNow.width();
    const int TargetHeight = IsInitial ? static_cast<int>(Available.height() * Ratio) - Down : ClientNow.height();
    WindowFit Fit;
    Fit.ClientSize = QSize(std::max(std::min(TargetWidth, Room.width()), std::min(Floor.width(), Room.width())),
                           std::max(std::min(TargetHeight, Room.height()), std::min(Floor.height(), Room.height())));
    const QSize FrameSize(Fit.ClientSize.width() + Across, Fit.ClientSize.height() + Down);
    const QPoint Centred(Available.x() + std::max(0, (Available.width() - FrameSize.width()) / 2),
                         Available.y() + std::max(0, (Available.height() - FrameSize.height()) / 2));
    Fit.FramePos =
        IsInitial || !Available.contains(QRect(FrameNow.topLeft(), FrameSize)) ? Centred : FrameNow.topLeft();
    return Fit;
}

void MainWindow::_apply_screen_geometry(const QRect& Available, bool IsInitial) {
    _refresh_nav_dock_width();
    _fitted_area = Available;
    // The window manager's margins, once it has framed the window (none before).
    const QRect FrameNow = frameGeometry();
    const QRect ClientNow = geometry();
    const QMargins Frame(ClientNow.left() - FrameNow.left(), ClientNow.top() - FrameNow.top(),
                         FrameNow.right() - ClientNow.right(), FrameNow.bottom() - ClientNow.bottom());
    const WindowFit Fit = fit_window_to(Available, Frame, FrameNow, size(), minimumSizeHint(), IsInitial);
    // The content's own minimum gives way to the screen: a window larger than the screen
    // hides its edges and its buttons where nobody can reach them.
    _fitted_room = QSize(std::max(1, Available.width() - Frame.left() - Frame.right()),
                         std::max(1, Available.height() - Frame.top() - Frame.bottom()));
    const QSize Least = minimumSize();
    if (Least.width() > Fit.ClientSize.width() || Least.height() > Fit.ClientSize.height()) {
        setMinimumSize(Least.boundedTo(Fit.ClientSize));
    }
    if (Fit.ClientSize != size()) {
        resize(Fit.ClientSize);
    }
    if (Fit.FramePos != FrameNow.topLeft()) {
        move(Fit.FramePos);
    }
}

void MainWindow::_watch_screen(QScreen* Screen) {
    if (Screen == _watched_screen) {
        return;
    }
    if (_watched_screen_connection) {
        disconnect(_watched_screen_connection);
    }
    _watched_screen = Screen;
    _watched_screen_connection =
        connect(Screen, &QScreen::availableGeometryChanged, this, &MainWindow::_on_available_geometry_changed);
}

void MainWindow::_on_screen_changed(QScreen* Screen) {
    if (Screen == nullptr) {
        return;
    }
    _watch_screen(Screen);
    _apply_screen_geometry(Screen->availableGeometry(), false);
}

void MainWindow::_on_available_geometry_changed(const QRect& Available) {
    _apply_screen_geometry(Available, false);
}

bool MainWindow::event(QEvent* Event) {
    const bool Handled = QMainWindow::event(Event);
    if (Event->type() == QEvent::LayoutRequest) {
        _keep_minimum_within_screen();
    }
    return Handled;
}

void MainWindow::_keep_minimum_within_screen() {
    // A screen shown later (the maker's two-row header and ribbon with the Large text
    // setting, say) can ask more than the screen has: the window stays within it, and the
    // content's own layout gives way inside.
    if (!_fitted_room.isValid() || layout() == nullptr) {
        return;
    }
    const QSize Least = layout()->totalMinimumSize().boundedTo(_fitted_room);
    if (minimumSize() != Least) {
        setMinimumSize(Least);
    }
    if (width() > _fitted_room.width() || height() > _fitted_room.height()) {
        resize(size().boundedTo(_fitted_room));
    }
}

void MainWindow::showEvent(QShowEvent* Event) {
    QMainWindow::showEvent(Event);
    set_left_aligned_title(this, windowTitle());
    QWindow* Handle = windowHandle();
    if (Handle == nullptr || _screen_signal_connected) {
        return;
    }
    _screen_signal_connected = true;
    connect(Handle, &QWindow::screenChanged, this, &MainWindow::_on_screen_changed);
    // Once the window manager has framed the window, the frame too must fit.
    QTimer::singleShot(0, this, [this] {
        if (_fitted_area.isValid() && frameGeometry() != geometry()) {
            _apply_screen_geometry(_fitted_area, false);
        }
    });
    if (QScreen* Screen = Handle->screen()) {
        _watch_screen(Screen);
    }
}

void MainWindow::resizeEvent(QResizeEvent* Event) {
    QMainWindow::resizeEvent(Event);
    _fit_nav_dock_to_width(Event->size().width());
    if (isVisible()) {
        set_left_aligned_title(this, windowTitle());
    }
}

ExitQuestion make_exit_question(QWidget* Parent, const QString& ActionName, const QStringList& NotSaved) {
    ExitQuestion Question;
    Question.Box = std::make_unique<QMessageBox>(Parent);
    QMessageBox& Box = *Question.Box;
    Box.setIcon(QMessageBox::Warning);
    Box.setWindowTitle(ActionName + QLatin1Char('?'));
    Box.setText(QStringLiteral("Some changes could not be saved: ") + NotSaved.join(QStringLiteral(", ")) +
                QLatin1Char('.'));
    Box.setInformativeText(ActionName + QStringLiteral(" anyway and lose them, or stay and save them yourself?"));
    Question.LeaveButton = Box.addButton(ActionName + QStringLiteral(" anyway"), QMessageBox::DestructiveRole);
    Question.StayButton = Box.addButton(QStringLiteral("Stay"), QMessageBox::RejectRole);
    Box.setDefaultButton(Question.StayButton);
    Box.setEscapeButton(Question.StayButton);
    return Question;
}

void register_main_window() {
    register_view<MainWindow, MainViewModel>(QStringLiteral("MainWindow"), QStringLiteral("OuterMostWindow.ui"),
                                             QStringLiteral("MainViewModel"));
}
