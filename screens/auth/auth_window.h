#pragma once

#include <QDialog>
#include <QHash>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include "utils/json_text.h"

class AuthService;
class LoginScreen;
class QKeyEvent;
class QPushButton;
class QStackedWidget;
class SignUpScreen;

// Sizes and texts of the sign-in window; the main window has sizes of the same names.
namespace auth_window {

inline constexpr int WINDOW_WIDTH = 960;
inline constexpr int WINDOW_HEIGHT = 700;
// Smallest size, also the floor when the window is fitted to its screen.
inline constexpr int MIN_WIDTH = 720;
inline constexpr int MIN_HEIGHT = 520;
inline constexpr int BRAND_PANEL_MIN_WIDTH = 240;
extern const QStringList BRAND_POINTS;

extern const QString QUIT_TITLE;
extern const QString QUIT_SIGNUP_TYPED;
extern const QString QUIT_SIGNUP_EMPTY;
extern const QString QUIT_LOGIN;

// Where a window of Current size goes in the Available area: each side at least the
// minimum and at most the area's (on an area smaller than the minimum the window takes the
// whole area), centred.
QRect fitted_geometry(const QSize& Current, const QRect& Available);

}  // namespace auth_window

// Registers the two pages of the sign-in window, "Login" and "SignUp", leaving alone a
// key that already has a screen.
void register_auth_screens();

// The brand panel on the left of the sign-in window: the name, the tagline and three
// points on the hero colour.
class BrandPanel : public QWidget {
    Q_OBJECT

public:
    explicit BrandPanel(QWidget* Parent = nullptr);
};

// The modal sign-in window shown before the main window: the brand panel beside a stack
// of the sign-up and sign-in pages, each made once through the screen factory and reset
// whenever shown. It accepts only once the account service holds a session, and rejects
// when the person quits (Escape asks first; the title bar's close does not). Fitted to
// and centred on its screen at construction. GUI thread only.
class AuthWindow : public QDialog {
    Q_OBJECT
    friend class AuthProbe;

public:
    explicit AuthWindow(QWidget* Parent = nullptr);

    // Accepted at once when a person was already signed in at construction.
    int exec() override;
    // The signed-in account's record once accepted, an empty object before.
    JsonValue current_session() const { return _session; }

protected:
    void keyPressEvent(QKeyEvent* Event) override;

private:
    void _show_initial_page();
    void _show_signup();
    void _show_login();
    void _on_authenticated();
    void _center_on_screen();
    QString _quit_consequence() const;
    bool _is_quit_confirmed();

    QStackedWidget* _stack = nullptr;
    SignUpScreen* _signup_screen = nullptr;
    LoginScreen* _login_screen = nullptr;

    void _show_page(QWidget* Page);

    AuthService& _auth_service;
    JsonValue _session = JsonValue::object();
    // Each page's own default button, found before the page joined the window.
    QHash<QWidget*, QPointer<QPushButton>> _default_buttons;
};
