#pragma once

#include <QList>
#include <QMainWindow>
#include <QMap>
#include <QMargins>
#include <QMetaObject>
#include <QPair>
#include <QPointer>
#include <QRect>
#include <QThread>
#include <memory>
#include <optional>

#include "utils/json_text.h"
#include "views/navigation_table.h"

class ConnectivityIndicatorWidget;
class ConnectivityMonitor;
class MainViewModel;
class QBoxLayout;
class QDockWidget;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QMessageBox;
class QAbstractButton;
class QPushButton;
class QScreen;
class QToolButton;
class QVBoxLayout;
class CrossFadeStackedWidget;
class RovingFocusGroup;

// The main window: the designer layout ui/OuterMostWindow.ui loaded into the window
// itself and repaired, the content stack of the seven screens, each made by name on
// its first use, the dock that
// collapses to its icons, the fit to the display, the online globe, the update banner,
// Sign Out and closing after every screen's work is saved. GUI thread only.
//
// Everything but construction is the window's own: a person reaches it through the
// controls, which carry their designer object names (tests find them by those names), and
// tests reach the rest through MainWindowProbe.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // Loads the designer layout and runs every set-up step; does not show the window.
    // Throws when the layout is missing or lacks a named object, or when a step fails
    // (an unregistered screen key among them).
    explicit MainWindow(std::shared_ptr<MainViewModel> ViewModel);
    ~MainWindow() override;

protected:
    bool event(QEvent* Event) override;
    void showEvent(QShowEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;

private:
    friend class MainWindowProbe;

    std::shared_ptr<MainViewModel> _viewmodel;

    void _load_designer_layout();
    template <class T>
    T* _designer_object(const char* Name);
    void setup_connections();

    // Designer repairs.
    void _normalize_designer_fonts();
    void _scope_designer_stylesheets();
    void _scope_output_area_stylesheet();

    // Title, content area and heading.
    void _refresh_window_title();
    void _setup_main_output_area();
    // The File menu: Close window and Quit with their keys.
    void _install_window_menu();
    // Which column of the rail is its one Tab stop, walked with the arrows: the labels while
    // they show, else the tiles; the other column is no stop and reads as the same rows drawn
    // again.
    void _apply_nav_focus_column();
    // The Tab order of the window: the rail's stop, the heading bar (and the update banner),
    // then the screen shown, each in its own order; Shift+Tab walks it back.
    void _order_tab_chain();
    // Only the screen shown asks the window for room; the others give theirs up.
    void _fit_stack_to_current_screen();
    // The heading bar's height may shrink to what its contents need, never grow past the
    // designer's.
    void _let_heading_give_way();
    // The rail row whose label or tile has the focus; -1 when none has.
    int _focused_nav_row();
    // Gives the focus to Row's stop in the column that takes Tab now.
    void _focus_nav_row(int Row);
    // Reads every rail row to assistive technology as one page tab (Sign Out as a button).
    void _present_nav_rows();
    void _apply_content_color_role();
    void _refresh_screen_heading(int PageIndex);

    // Online state, update banner, Sign Out and closing.
    void _setup_connectivity_indicator();
    void _setup_update_banner();
    void _on_update_check_result(const std::optional<JsonValue>& Reply);
    void _on_update_download_clicked();
    void _dismiss_update_banner();
    void _wire_sign_out_button();
    void _on_sign_out_clicked();
    bool _save_pending_work_before_exit(const QString& ActionName);

    // Navigation rail rows.
    void _build_nav_rail();
    QPushButton* _make_nav_button(const QString& Label);
    void _insert_funders_nav_icon();
    QList<QPair<QPushButton*, QToolButton*>> _nav_button_pairs();
    void _on_nav_toggled(bool IsChecked, int PageIndex);
    void _on_dashboard_toggled(bool IsChecked);
    void _wire_settings_nav_button();
    void _on_settings_toggled(bool IsChecked);

    // Rail styling.
    void _match_nav_column_headers();
    void _compact_nav_columns();
    void _style_nav_panel();
    void _style_nav_row(QPushButton* TextButton, QToolButton* IconButton);
    void _align_nav_label_left(QPushButton* TextButton);

    // Label column toggled by the rows.
    void _setup_nav_icon_column_expands();
    void _remember_nav_row_state(QAbstractButton* Button);
    void _on_nav_row_clicked();
    bool eventFilter(QObject* Object, QEvent* Event) override;
    void _expand_nav_dock();
    void _collapse_nav_dock();

    // The two rail columns as one control.
    void _setup_nav_columns();
    void _drop_designer_nav_connections();
    void _link_nav_row(QPushButton* TextButton, QToolButton* IconButton);
    static void _mirror_nav_check(bool IsChecked, QAbstractButton* Target);
    void _sync_nav_columns_now();

    // Hand-offs between screens.
    void _wire_use_in_proposal_flow();
    void _wire_call_intake_count();
    void _wire_dashboard_actions();
    void _wire_funder_finder();
    void _on_call_intake_count_changed(int Count);
    void _show_unbuilt_call_intake_count();
    void _on_use_in_proposal_requested(int GrantCallId);
    void _on_dashboard_open_call(int GrantCallId);
    void _on_dashboard_open_proposal(int ProposalId);
    void _on_funder_open_call(int GrantCallId);
    void _on_funder_calls_ensured(const QList<int>& GrantCallIds);
    void _on_funder_reset_completed(const QList<int>& DeletedCallIds, const QList<int>& DeletedProposalIds);
    QString _funder_reset_preflight();

    // Dock collapse.
    void _setup_nav_dock_collapse();
    int _nav_dock_toggle_icon_size() const;
    void _on_nav_dock_toggled(bool IsCollapsed);
    void _apply_nav_dock_collapsed(bool IsCollapsed);
    int _collapsed_nav_dock_width();
    int _expanded_nav_dock_width();
    void _refresh_nav_dock_width();
    // Below NARROW_WINDOW_WIDTH_PX the rail shows its icons only, to give the screen the room;
    // the labels come back when the window widens again, unless the writer chose meanwhile.
    void _fit_nav_dock_to_width(int Width);
    int _nav_dock_chrome();

    // Geometry and display tracking.
    void _fit_to_available_screen();
    void _apply_screen_geometry(const QRect& Available, bool IsInitial);
    void _watch_screen(QScreen* Screen);
    void _on_screen_changed(QScreen* Screen);
    void _on_available_geometry_changed(const QRect& Available);

    // Designer objects: each member points at the loaded object whose name is the member's
    // in camel case (_push_button_8 at "pushButton_8", _centralwidget at "centralwidget").
    QWidget* _centralwidget = nullptr;
    QVBoxLayout* _vertical_layout_2 = nullptr;
    QWidget* _widget_top_search_panel = nullptr;
    QWidget* _layout_widget = nullptr;
    QToolButton* _tool_button_menu_bread = nullptr;
    QVBoxLayout* _vertical_layout_16 = nullptr;
    QLabel* _label_4 = nullptr;
    QLabel* _label_5 = nullptr;
    QLineEdit* _line_edit = nullptr;
    QWidget* _widget_main_out_put_area = nullptr;
    QDockWidget* _dock_widget_icon = nullptr;
    QWidget* _dock_widget_contents = nullptr;
    QHBoxLayout* _horizontal_layout = nullptr;
    QWidget* _widget_left_side_icons = nullptr;
    QWidget* _widget_left_side_icons_text = nullptr;
    QLabel* _label = nullptr;
    QLabel* _label_2 = nullptr;
    QLabel* _label_3 = nullptr;
    QPushButton* _push_button = nullptr;
    QPushButton* _push_button_8 = nullptr;
    QPushButton* _push_button_9 = nullptr;
    QToolButton* _tool_button = nullptr;
    QToolButton* _tool_button_5 = nullptr;
    QToolButton* _tool_button_4 = nullptr;
    QToolButton* _tool_button_3 = nullptr;
    QToolButton* _tool_button_2 = nullptr;
    QToolButton* _tool_button_6 = nullptr;
    QToolButton* _tool_button_7 = nullptr;
    QVBoxLayout* _vertical_layout_3 = nullptr;
    QVBoxLayout* _vertical_layout_4 = nullptr;
    QVBoxLayout* _vertical_layout_5 = nullptr;
    QVBoxLayout* _vertical_layout_7 = nullptr;
    QVBoxLayout* _vertical_layout_14 = nullptr;
    QVBoxLayout* _vertical_layout_15 = nullptr;
    QHBoxLayout* _horizontal_layout_3 = nullptr;

    // Navigation rail rows made in code: screen key to label button, and the same
    // buttons one by one, with the Funders icon tile; each carries the object name its
    // member's camel case gives ("pushButtonNgoProfile", "toolButtonFunders").
    QMap<QString, QPushButton*> _nav_buttons;
    QPushButton* _push_button_ngo_profile = nullptr;
    QPushButton* _push_button_funder_finder = nullptr;
    QPushButton* _push_button_call_intake = nullptr;
    QPushButton* _push_button_proposal_maker = nullptr;
    QPushButton* _push_button_budget_templates = nullptr;
    QToolButton* _tool_button_funders = nullptr;
    // The rail's rows as one Tab stop; made with the first choice of column.
    RovingFocusGroup* _nav_focus = nullptr;
    // Whether the row button last pressed was already checked: a second click on the
    // open row.
    bool _is_nav_row_checked_on_press = false;

    // Content area: one page per screen key, in page order. A page holds an empty stand-in
    // until its screen is first needed.
    CrossFadeStackedWidget* _main_output_stack = nullptr;

    // The screen of a page, built on its first use and put in the stand-in's place, its
    // hand-offs wired as it is built. Every way to a screen (a rail row, a hand-off, a
    // page switched on the stack) goes through here, so a screen never shown before takes
    // the work it is handed. Null for a page index outside the table; throws what
    // ScreenFactory::create throws.
    QWidget* screen_at(int PageIndex);
    QWidget* dashboard_screen() { return screen_at(DASHBOARD_PAGE_INDEX); }
    QWidget* grant_call_intake_screen() { return screen_at(GRANT_CALL_INTAKE_PAGE_INDEX); }
    QWidget* proposal_maker_screen() { return screen_at(PROPOSAL_MAKER_PAGE_INDEX); }
    QWidget* funder_finder_screen() { return screen_at(FUNDER_FINDER_PAGE_INDEX); }
    // The screen of a page once built; null before its first use. Builds nothing.
    QWidget* built_screen(int PageIndex) const;
    void _build_screen(int PageIndex);
    void _wire_screen(int PageIndex);

    // Online state and update banner.
    ConnectivityMonitor* _connectivity_monitor = nullptr;
    ConnectivityIndicatorWidget* _connectivity_indicator = nullptr;
    QWidget* _update_banner = nullptr;
    QLabel* _update_banner_label = nullptr;
    QPushButton* _update_banner_download_button = nullptr;
    QPushButton* _update_banner_dismiss_button = nullptr;
    QString _update_download_url;
    QPointer<QThread> _update_check_thread;
    bool _is_pending_work_saved = false;
    QMenu* _help_menu = nullptr;

    // Dock and geometry state.
    bool _is_nav_dock_collapsed = false;
    // Whether the last width was below NARROW_WINDOW_WIDTH_PX (none before the first).
    std::optional<bool> _is_window_narrow;
    // The rail was folded for the window's width, not by the writer.
    bool _is_nav_dock_folded_for_width = false;
    bool _is_folding_nav_dock_for_width = false;
    int _nav_dock_expanded_width = NAV_DOCK_MIN_WIDTH;
    std::optional<int> _nav_dock_max_width;
    std::optional<int> _nav_dock_chrome_width;
    QPointer<QScreen> _watched_screen;
    bool _screen_signal_connected = false;

    QMetaObject::Connection _watched_screen_connection;
    // The usable area the window was last fitted to.
    QRect _fitted_area;
    // The most the window may ask of the screen it was fitted to: its client area there.
    QSize _fitted_room;
    // Holds the window's minimum to what its content asks, within _fitted_room.
    void _keep_minimum_within_screen();
    // Page index to its screen; null until the page's first use.
    QList<QWidget*> _screens;
    // Set once the window's set-up has wired the screens built by then: a screen built
    // later is wired as it is built.
    bool _are_handoffs_wired = false;
};

// The question asked before leaving when some work could not be saved: title
// "<ActionName>?", the names joined by ", ", a destructive "<ActionName> anyway" button
// (LeaveButton) and "Stay" (the default, also Escape).
struct ExitQuestion {
    std::unique_ptr<QMessageBox> Box;
    QPushButton* LeaveButton = nullptr;
    QPushButton* StayButton = nullptr;
};
ExitQuestion make_exit_question(QWidget* Parent, const QString& ActionName, const QStringList& NotSaved);

// Where a window goes on a screen whose usable area is Available: the top-left corner of its
// frame and the size of its client. Frame is the window manager's margins round the client;
// Client the window's client rectangle now (its size is kept on a later fit that has room
// for it); Floor the smallest client the layout asks for. The frame always ends inside the
// area, the floor given up where the area is smaller. A first fit takes a share of the area
// (all of a small screen) and centres the frame; a later one moves the frame only when it
// runs off the area.
struct WindowFit {
    QPoint FramePos;
    QSize ClientSize;
};
WindowFit fit_window_to(const QRect& Available, const QMargins& Frame, const QRect& FrameNow, const QSize& ClientNow,
                        const QSize& Floor, bool IsInitial);

// Registers the content screens, then MainWindow under "MainWindow" with the designer
// file "OuterMostWindow.ui" and the view-model "MainViewModel". Start-up calls it after
// register_main_viewmodel().
void register_main_window();
