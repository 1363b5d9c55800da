/*
 * Builds the Help menu and its dialogs, and sends web and mail links out through one replaceable
 * opener. Links go through open_url; when it answers false, show_unopened_link puts the address on
 * screen instead. The menu's handlers build the About and Contact dialogs on the stack and run
 * them through exec_dialog, so each dialog lives for one showing. The opener is a single static
 * shared by the whole program and swapped without a lock by ScopedUrlOpener.
 */
#include "widgets/help_menu.h"

#include <QAction>
#include <QClipboard>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "desktop/look/font_manager.h"
#include "desktop/look/theme.h"
#include "desktop/shortcuts.h"
#include "platform/ai/ai_model_manager.h"
#include "utils/constants.h"
#include "widgets/dialogs.h"
#include "widgets/feedback.h"
#include "widgets/kit/widgets_common.h"

namespace {

// Size and colour are copied into the style sheet here, so a label keeps the values it was built
// with; a dialog built later reads the tables again. The label has no parent until a layout takes
// it.
QLabel* _title_label(const QString& Text) {
    auto* Label = new QLabel(Text);
    Label->setStyleSheet(QStringLiteral("font-weight:600; font-size:") +
                         QString::number(FONTS[QStringLiteral("large")]) + QStringLiteral("px; color:") +
                         COLORS[QStringLiteral("text")] + QStringLiteral(";"));
    return Label;
}

QLabel* _muted_label(const QString& Text) {
    auto* Label = new QLabel(Text);
    Label->setWordWrap(true);
    Label->setStyleSheet(QStringLiteral("color:") + COLORS[QStringLiteral("text_muted")] +
                         QStringLiteral("; font-size:") + QString::number(FONTS[QStringLiteral("small")]) +
                         QStringLiteral("px;"));
    return Label;
}

QString _version_text() {
    return QStringLiteral("Version ") + QString::fromLatin1(APP_VERSION);
}

QString display_name() {
    return QString::fromUtf8(APP_DISPLAY_NAME);
}

// Holds the replacement opener, empty until a ScopedUrlOpener fills it. It answers a reference so
// that the scope can swap the function in place.
UrlOpener& url_opener() {
    static UrlOpener Opener;
    return Opener;
}

bool open_url(const QUrl& Url) {
    // An empty std::function tests as false, so the desktop gets the link only while no
    // replacement is set.
    return url_opener() ? url_opener()(Url) : QDesktopServices::openUrl(Url);
}

// Says that no program took a link and shows what the person needs instead, selectable
// with the mouse and the keyboard, so it can be copied.
void show_unopened_link(QWidget* Parent, const QString& Title, const QString& Text, const QString& Address) {
    QMessageBox Box(Parent);
    Box.setIcon(QMessageBox::Information);
    Box.setWindowTitle(Title);
    // Plain text keeps characters such as < and & from being read as markup, and keeps the line
    // breaks before the address.
    Box.setTextFormat(Qt::PlainText);
    Box.setText(Text + QStringLiteral("\n\n") + Address);
    Box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    Box.setStandardButtons(QMessageBox::Ok);
    exec_dialog(Box);
}

}  // namespace

// The earlier opener is moved out before the new one goes in. Nested scopes must end in reverse
// order, since each puts back what it found: the inner one restores the outer one's opener, then
// the outer one restores the first. Passing an empty function brings the desktop back for the
// scope.
ScopedUrlOpener::ScopedUrlOpener(UrlOpener Opener) : _previous(std::move(url_opener())) {
    url_opener() = std::move(Opener);
}

ScopedUrlOpener::~ScopedUrlOpener() {
    url_opener() = std::move(_previous);
}

// The text is built on the first call and kept, so the reference stays valid for later callers.
const QString& ABOUT_ACTION_TEXT() {
    static const QString Text = QStringLiteral("About ") + display_name();
    return Text;
}

const QString& THIRD_PARTY_NOTICE() {
    static const QString Text = QString::fromUtf8(AI_ASSISTANT_PUBLIC_NAME) +
                                QStringLiteral(" writes on this computer through the Ollama runtime (MIT License).");
    return Text;
}

QString percent_encode(const QString& Text) {
    // Encoding works on the UTF-8 bytes, so one character can give several groups: é becomes
    // %C3%A9, a space %20. The result is pure ASCII, which makes the Latin-1 conversion lossless.
    return QString::fromLatin1(Text.toUtf8().toPercentEncoding(QByteArrayLiteral("/")));
}

QString support_mail_link() {
    // Subject and body are encoded on their own, before the ? and & that separate the fields are
    // added; an & inside a text becomes %26 and cannot start a new field.
    const QString Subject = percent_encode(display_name() + QStringLiteral(" support"));
    // Starts as %0A%0A--%0A, so the name and version stand below an empty space for the message.
    const QString Body =
        percent_encode(QStringLiteral("\n\n--\n") + display_name() + QLatin1Char(' ') + _version_text());
    return QStringLiteral("mailto:") + QString::fromUtf8(SUPPORT_EMAIL) + QStringLiteral("?subject=") + Subject +
           QStringLiteral("&body=") + Body;
}

void open_how_to_page(QWidget* Parent) {
    const QString Address = QString::fromUtf8(HOW_TO_URL);
    // True means only that the link was handed over; whether the page then loads is not known
    // here.
    if (!open_url(QUrl(Address))) {
        show_unopened_link(Parent, QString::fromUtf8(NO_BROWSER_TITLE),
                           QStringLiteral("No web browser opened the videos and articles on using ") + display_name() +
                               QStringLiteral(". Copy this address into a browser:"),
                           Address);
    }
}

QMenu* install_help_menu(QMainWindow* Window) {
    // Each call appends another menu, so call it once per window.
    QMenu* Menu = Window->menuBar()->addMenu(QString::fromUtf8(HELP_MENU_TITLE));

    // Adding an existing action to a menu does not make the menu its owner, so Window is the
    // parent that deletes it.
    auto* HowTo = new QAction(QString::fromUtf8(HOW_TO_ACTION_TEXT), Window);
    HowTo->setMenuRole(QAction::NoRole);
    HowTo->setToolTip(QString::fromUtf8(HOW_TO_TOOL_TIP));
    // F1 (the platform's Help key) opens it too; the menu shows the key beside it.
    apply_to_action(HowTo, Action::HELP, false);
    // Window is also the context object: the connection ends when it is destroyed, so the captured
    // pointer is not used after that.
    QObject::connect(HowTo, &QAction::triggered, Window, [Window] { open_how_to_page(Window); });
    Menu->addAction(HowTo);

    Menu->addSeparator();

    auto* About = new QAction(ABOUT_ACTION_TEXT(), Window);
    About->setMenuRole(QAction::NoRole);
    QObject::connect(About, &QAction::triggered, Window, [Window] {
        AboutDialog Dialog(Window);
        exec_dialog(Dialog);
    });
    Menu->addAction(About);

    auto* Contact = new QAction(QString::fromUtf8(CONTACT_ACTION_TEXT), Window);
    Contact->setMenuRole(QAction::NoRole);
    QObject::connect(Contact, &QAction::triggered, Window, [Window] {
        ContactDialog Dialog(Window);
        exec_dialog(Dialog);
    });
    Menu->addAction(Contact);
    return Menu;
}

AboutDialog::AboutDialog(QWidget* Parent) : QDialog(Parent) {
    setWindowTitle(ABOUT_ACTION_TEXT());
    setMinimumWidth(DIALOG_MIN_WIDTH);
    // The layout is set on the dialog, so the widgets added to it become the dialog's children and
    // are deleted with it. The public label pointer is valid only as long as the dialog.
    auto* Layout = new QVBoxLayout(this);
    Layout->setSpacing(6);
    Layout->addWidget(_title_label(display_name()));
    Layout->addWidget(new QLabel(QString::fromUtf8(APP_TAGLINE)));
    version_label = new QLabel(_version_text());
    Layout->addWidget(version_label);
    Layout->addSpacing(8);
    Layout->addWidget(_muted_label(QString::fromUtf8(APP_COPYRIGHT)));
    Layout->addWidget(_muted_label(THIRD_PARTY_NOTICE()));
    auto* Buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    // The Close button has the reject role, so a click arrives as rejected.
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    Layout->addWidget(Buttons);
}

ContactDialog::ContactDialog(QWidget* Parent) : QDialog(Parent) {
    setWindowTitle(QString::fromUtf8(CONTACT_TITLE));
    setMinimumWidth(DIALOG_MIN_WIDTH);
    auto* Layout = new QVBoxLayout(this);
    Layout->setSpacing(6);
    Layout->addWidget(_title_label(QString::fromUtf8(CONTACT_TITLE)));
    Layout->addWidget(
        _muted_label(QStringLiteral("Questions, or something not working as it should? Write to us, and include the "
                                    "version shown below so we can help you faster.")));

    const QString Address = QString::fromUtf8(SUPPORT_EMAIL);
    email_label = new QLabel(QStringLiteral("<a href=\"mailto:") + Address + QStringLiteral("\">") + Address +
                             QStringLiteral("</a>"));
    email_label->setTextFormat(Qt::RichText);
    // The link opens the prepared e-mail, never the bare address.
    email_label->setOpenExternalLinks(false);
    // Lets the address be selected with the mouse and the link be followed by mouse or keyboard.
    // With external opening off, following it emits linkActivated.
    email_label->setTextInteractionFlags(Qt::TextBrowserInteraction);
    email_label->setStyleSheet(link_label_sheet());
    // The link's own target is ignored; write_email builds the full link with subject and body.
    connect(email_label, &QLabel::linkActivated, this, [this](const QString&) { write_email(); });
    Layout->addWidget(email_label);
    Layout->addWidget(_muted_label(_version_text()));

    auto* Buttons = new QDialogButtonBox;
    copy_button = new QPushButton(QStringLiteral("Copy email"));
    // A button with the action role emits neither accepted nor rejected, so copying leaves the
    // dialog open.
    Buttons->addButton(copy_button, QDialogButtonBox::ActionRole);
    connect(copy_button, &QPushButton::clicked, this, &ContactDialog::copy_email);
    write_button = new QPushButton(QStringLiteral("Write email"));
    write_button->setDefault(true);
    Buttons->addButton(write_button, QDialogButtonBox::AcceptRole);
    connect(write_button, &QPushButton::clicked, this, &ContactDialog::write_email);
    Buttons->addButton(QDialogButtonBox::Close);
    // accepted stays unconnected: writing leaves the dialog open.
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    Layout->addWidget(Buttons);
}

void ContactDialog::copy_email() {
    QGuiApplication::clipboard()->setText(QString::fromUtf8(SUPPORT_EMAIL));
    show_toast(this, QString::fromUtf8(EMAIL_COPIED_MESSAGE));
}

void ContactDialog::write_email() {
    // The prepared link goes to the opener, but the fallback message shows the bare address, which
    // can be pasted into any mail account.
    if (!open_url(QUrl(support_mail_link()))) {
        show_unopened_link(this, QString::fromUtf8(NO_MAIL_PROGRAM_TITLE),
                           QStringLiteral("No mail program opened a new email. Write to us from any email account "
                                          "at this address:"),
                           QString::fromUtf8(SUPPORT_EMAIL));
    }
}
