#include "screens/auth/auth_window.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "auth/auth_service.h"
#include "desktop/look/dialog_frame.h"
#include "desktop/look/font_manager.h"
#include "desktop/look/theme.h"
#include "desktop/registry/screen_factory.h"
#include "screens/auth/login_screen.h"
#include "screens/auth/signup_screen.h"
#include "utils/constants.h"
#include "widgets/dialogs.h"

namespace auth_window {

const QStringList BRAND_POINTS = {
    QStringLiteral("Works offline after this one-time setup"),
    QStringLiteral("Your proposals stay on this computer"),
    QStringLiteral("AI writing help runs on your own machine"),
};
const QString QUIT_TITLE = QStringLiteral("Quit Tallowmere?");
const QString QUIT_SIGNUP_TYPED = QStringLiteral("What you've typed on this page won't be kept.");
const QString QUIT_SIGNUP_EMPTY = QStringLiteral("You can create your account the next time you open it.");
const QString QUIT_LOGIN = QStringLiteral("You can sign in again the next time you open it.");

QRect fitted_geometry(const QSize& Current, const QRect& Available) {
    // Never past the area: on a small or scaled screen the least size gives way and the
    // pages scroll.
    const int Width = std::min(std::max(MIN_WIDTH, Current.width()), Available.width());
    const int Height = std::min(std::max(MIN_HEIGHT, Current.height()), Available.height());
    // Centred by the leftover space, not by QRect::center(), which lies half a pixel up
    // and left of the true centre and would push a window as large as the area past it.
    return QRect(Available.x() + (Available.width() - Width) / 2, Available.y() + (Available.height() - Height) / 2,
                 Width, Height);
}

}  // namespace auth_window

using namespace auth_window;

namespace {

QLabel* brand_label(const QString& Text, const QString& Tier, bool IsBold, const QString& ColorToken) {
    auto* Label = new QLabel(Text);
    Label->setWordWrap(true);
    Label->setFont(FontManager::create_font(Tier, IsBold));
    Label->setStyleSheet(QStringLiteral("color:") + COLORS[ColorToken] + QStringLiteral("; background:transparent;"));
    return Label;
}

// The page registered under Key, of the class the window needs.
template <class Page>
Page* create_page(const QString& Key) {
    std::unique_ptr<QWidget> Made = ScreenFactory::create(Key);
    auto* Typed = qobject_cast<Page*>(Made.get());
    if (Typed == nullptr) {
        throw RegistryLookupError(QStringLiteral("Screen '") + Key +
                                  QStringLiteral("' is not the page the sign-in window needs."));
    }
    Made.release();
    return Typed;
}

QPushButton* own_default_button(QWidget* Page) {
    const QList<QPushButton*> Buttons = Page->findChildren<QPushButton*>();
    const auto Found =
        std::find_if(Buttons.begin(), Buttons.end(), [](QPushButton* Button) { return Button->isDefault(); });
    return Found == Buttons.end() ? nullptr : *Found;
}

}  // namespace

void register_auth_screens() {
    if (!SCREEN_REGISTRY().contains(QStringLiteral("Login"))) {
        register_login_screen();
    }
    if (!SCREEN_REGISTRY().contains(QStringLiteral("SignUp"))) {
        register_signup_screen();
    }
}

// ---------------------------------------------------------------------------------------
// Brand panel

BrandPanel::BrandPanel(QWidget* Parent) : QWidget(Parent) {
    setObjectName(QStringLiteral("AuthBrandPanel"));
    // A plain widget paints no style-sheet background without it, and the white text
    // would stand on the light default surface.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("#AuthBrandPanel { background:") + COLORS["hero"] + QStringLiteral("; }"));
    setMinimumWidth(BRAND_PANEL_MIN_WIDTH);

    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(32, 40, 32, 32);
    Layout->setSpacing(8);
    Layout->addWidget(
        brand_label(QString::fromUtf8(APP_DISPLAY_NAME), QStringLiteral("large"), true, QStringLiteral("on_accent")));
    Layout->addWidget(
        brand_label(QString::fromUtf8(APP_TAGLINE), QStringLiteral("medium"), false, QStringLiteral("accent_soft")));
    Layout->addSpacing(32);
    for (const QString& Point : BRAND_POINTS) {
        QLabel* Label =
            brand_label(QStringLiteral("✓  ") + Point, QStringLiteral("small"), false, QStringLiteral("on_accent"));
        Label->setAccessibleName(Point);
        Layout->addWidget(Label);
    }
    Layout->addStretch(1);
}

// ---------------------------------------------------------------------------------------
// Window

AuthWindow::AuthWindow(QWidget* Parent) : QDialog(Parent), _auth_service(AuthService::instance()) {
    setWindowTitle(QString::fromUtf8(APP_DISPLAY_NAME));
    resize(WINDOW_WIDTH, WINDOW_HEIGHT);
    // Within the screen's room, on whichever screen the window goes to.
    keep_least_size_within_screen(*this, QSize(MIN_WIDTH, MIN_HEIGHT));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint);

    auto* Layout = new QHBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(0);
    Layout->addWidget(new BrandPanel(this), 2);
    _stack = new QStackedWidget(this);
    Layout->addWidget(_stack, 3);

    // The window works on its own: the pages are registered before they are asked for.
    register_auth_screens();
    _signup_screen = create_page<SignUpScreen>(QStringLiteral("SignUp"));
    _login_screen = create_page<LoginScreen>(QStringLiteral("Login"));
    for (QWidget* Page : {static_cast<QWidget*>(_signup_screen), static_cast<QWidget*>(_login_screen)}) {
        // Read before the page joins the dialog, which would otherwise make whichever
        // button comes first its default.
        _default_buttons.insert(Page, own_default_button(Page));
        _stack->addWidget(Page);
    }

    connect(_signup_screen, &SignUpScreen::SignedUp, this, [this] { _on_authenticated(); });
    connect(_signup_screen, &SignUpScreen::SwitchToLoginRequested, this, &AuthWindow::_show_login);
    connect(_login_screen, &LoginScreen::SignedIn, this, &AuthWindow::_on_authenticated);
    connect(_login_screen, &LoginScreen::CreateAccountRequested, this, &AuthWindow::_show_signup);

    _show_initial_page();
    _center_on_screen();
}

int AuthWindow::exec() {
    // Accepted during construction: a kept session was still valid.
    if (result() == QDialog::Accepted) {
        return QDialog::Accepted;
    }
    return QDialog::exec();
}

void AuthWindow::_show_initial_page() {
    const QString Gate = _auth_service.resolve_gate();
    if (Gate == GATE_SIGNUP) {
        _show_signup();
    } else if (Gate == GATE_LOGIN) {
        _show_login();
    } else {
        _on_authenticated();
    }
}

void AuthWindow::_show_signup() {
    _signup_screen->reset();
    _show_page(_signup_screen);
}

void AuthWindow::_show_login() {
    _login_screen->reset();
    _show_page(_login_screen);
}

void AuthWindow::_show_page(QWidget* Page) {
    _stack->setCurrentWidget(Page);
    // Return presses the shown page's own button, whatever the other page set.
    if (QPushButton* Default = _default_buttons.value(Page)) {
        Default->setDefault(false);
        Default->setDefault(true);
    }
}

void AuthWindow::_on_authenticated() {
    const std::optional<JsonValue> Session = _auth_service.current_session();
    if (!Session.has_value()) {
        // Nobody is signed in after all: never let the main window open for no one.
        _session = JsonValue::object();
        _show_login();
        return;
    }
    _session = *Session;
    accept();
}

void AuthWindow::_center_on_screen() {
    QScreen* Screen = screen();
    if (Screen == nullptr) {
        Screen = QGuiApplication::primaryScreen();
    }
    if (Screen == nullptr) {
        return;
    }
    const QRect Fitted = fitted_geometry(size(), Screen->availableGeometry());
    resize(Fitted.size());
    move(Fitted.topLeft());
}

void AuthWindow::keyPressEvent(QKeyEvent* Event) {
    if (Event->key() == Qt::Key_Escape) {
        // The dialog's own Escape would reject without asking and throw away a half-filled
        // form.
        if (_is_quit_confirmed()) {
            reject();
        }
        Event->accept();
        return;
    }
    QDialog::keyPressEvent(Event);
}

QString AuthWindow::_quit_consequence() const {
    if (_stack->currentWidget() == _signup_screen) {
        return _signup_screen->has_typed_anything() ? QUIT_SIGNUP_TYPED : QUIT_SIGNUP_EMPTY;
    }
    return QUIT_LOGIN;
}

bool AuthWindow::_is_quit_confirmed() {
    QMessageBox Box(this);
    Box.setIcon(QMessageBox::Question);
    Box.setWindowTitle(QUIT_TITLE);
    Box.setText(QUIT_TITLE);
    Box.setInformativeText(_quit_consequence());
    QPushButton* Quit = Box.addButton(QStringLiteral("Quit"), QMessageBox::AcceptRole);
    QPushButton* Cancel = Box.addButton(QMessageBox::Cancel);
    Box.setDefaultButton(Quit);
    Box.setEscapeButton(Cancel);
    exec_dialog(Box);
    return Box.clickedButton() == Quit;
}
