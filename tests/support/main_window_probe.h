#pragma once

#include <QList>
#include <QMenu>
#include <QPair>
#include <QPointer>
#include <QPushButton>
#include <QRect>
#include <QString>
#include <QThread>
#include <QToolButton>
#include <QWidget>
#include <optional>
#include <stdexcept>
#include <string>

#include "utils/json_text.h"
#include "views/main_window.h"
#include "widgets/motion.h"

// The window's one descendant of that type and object name: the designer's objects carry
// the names of ui/OuterMostWindow.ui, the code-made rail rows and tiles theirs
// ("pushButtonNgoProfile", "toolButtonFunders"), and the update banner's parts
// "UpdateBanner", "UpdateBannerLabel", "UpdateBannerDownload" and "UpdateBannerDismiss".
// Throws when there is none, or more than one (a screen's own object of the same name), so a
// renamed object fails the test that looks for it instead of the test reading another.
template <class T>
T* named(const QWidget& Window, const char* Name) {
    const QList<T*> Found = Window.findChildren<T*>(QString::fromLatin1(Name));
    if (Found.size() != 1) {
        throw std::logic_error("The main window has " + std::to_string(Found.size()) + " objects named " + Name +
                               " of that type, not one");
    }
    return Found.first();
}

// The content stack, one page per screen in page order.
inline CrossFadeStackedWidget* content_stack(const QWidget& Window) {
    return named<CrossFadeStackedWidget>(Window, "main_output_stack");
}

// What tests see of the main window that a person cannot: the screens it has built, its
// rail and dock state, and its steps run one at a time (the update reply, a screen
// geometry, the exit check) without the network, a display change or a person.
class MainWindowProbe {
public:
    // The screen of a page, built first when it never was (as a visit to the page does);
    // null for a page index outside the table.
    static QWidget* screen(MainWindow& Window, int PageIndex) { return Window.screen_at(PageIndex); }
    // The screen of a page once built; null before its first use. Builds nothing.
    static QWidget* built_screen(const MainWindow& Window, int PageIndex) { return Window.built_screen(PageIndex); }

    // The rail's rows in order, each label button with its icon tile.
    static QList<QPair<QPushButton*, QToolButton*>> nav_button_pairs(MainWindow& Window) {
        return Window._nav_button_pairs();
    }
    // The label button of the row for a screen key ("GrantCallIntake"); null for another key.
    static QPushButton* nav_button(const MainWindow& Window, const QString& ScreenKey) {
        return Window._nav_buttons.value(ScreenKey);
    }
    static bool is_nav_dock_collapsed(const MainWindow& Window) { return Window._is_nav_dock_collapsed; }
    // Whether the row pressed last was already the open one.
    static bool is_nav_row_checked_on_press(const MainWindow& Window) { return Window._is_nav_row_checked_on_press; }
    // A row's and the Dashboard row's toggle handlers, as a button's toggled signal runs them.
    static void on_nav_toggled(MainWindow& Window, bool IsChecked, int PageIndex) {
        Window._on_nav_toggled(IsChecked, PageIndex);
    }
    static void on_dashboard_toggled(MainWindow& Window, bool IsChecked) { Window._on_dashboard_toggled(IsChecked); }
    // What one half of a rail row passes to the other when its check changes.
    static void mirror_nav_check(bool IsChecked, QAbstractButton* Target) {
        MainWindow::_mirror_nav_check(IsChecked, Target);
    }
    static void style_nav_row(MainWindow& Window, QPushButton* TextButton, QToolButton* IconButton) {
        Window._style_nav_row(TextButton, IconButton);
    }
    static void align_nav_label_left(MainWindow& Window, QPushButton* TextButton) {
        Window._align_nav_label_left(TextButton);
    }

    // The dock's widths: the designer's maximum, the expanded width, the frame around its
    // contents (measured once the dock is on screen) and its recomputation.
    static std::optional<int> nav_dock_max_width(const MainWindow& Window) { return Window._nav_dock_max_width; }
    static int nav_dock_expanded_width(const MainWindow& Window) { return Window._nav_dock_expanded_width; }
    static std::optional<int> nav_dock_chrome_width(const MainWindow& Window) { return Window._nav_dock_chrome_width; }
    static int nav_dock_chrome(MainWindow& Window) { return Window._nav_dock_chrome(); }
    static void refresh_nav_dock_width(MainWindow& Window) { Window._refresh_nav_dock_width(); }

    // The heading shown for a page index, and the designer repairs run again.
    static void refresh_screen_heading(MainWindow& Window, int PageIndex) { Window._refresh_screen_heading(PageIndex); }
    static void scope_designer_stylesheets(MainWindow& Window) { Window._scope_designer_stylesheets(); }
    static void scope_output_area_stylesheet(MainWindow& Window) { Window._scope_output_area_stylesheet(); }
    // The fit to a display's available area, as at the first show (IsInitial) or on a change.
    static void apply_screen_geometry(MainWindow& Window, const QRect& Available, bool IsInitial) {
        Window._apply_screen_geometry(Available, IsInitial);
    }

    // The update check's thread (null once it has finished) and its reply, handled as it
    // arrives.
    static QPointer<QThread> update_check_thread(const MainWindow& Window) { return Window._update_check_thread; }
    static void on_update_check_result(MainWindow& Window, const std::optional<JsonValue>& Reply) {
        Window._on_update_check_result(Reply);
    }

    // The check before leaving: true when nothing is left unsaved or the person leaves anyway.
    static bool save_pending_work_before_exit(MainWindow& Window, const QString& ActionName) {
        return Window._save_pending_work_before_exit(ActionName);
    }

    // The Help menu the window put on its menu bar.
    static QMenu* help_menu(const MainWindow& Window) { return Window._help_menu; }
};
