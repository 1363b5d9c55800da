#pragma once

#include <QDialog>
#include <QString>
#include <functional>

class QLabel;
class QMainWindow;
class QMenu;
class QPushButton;
class QUrl;
class QWidget;

// The main window's Help menu (How to…, About, Contact us…) and its About and Contact
// dialogs. GUI thread only.

inline constexpr int DIALOG_MIN_WIDTH = 380;
// The ampersand makes H the menu's mnemonic.
inline constexpr const char* HELP_MENU_TITLE = "&Help";
inline constexpr const char* HOW_TO_ACTION_TEXT = "How to\u2026";
inline constexpr const char* CONTACT_ACTION_TEXT = "Contact us\u2026";
inline constexpr const char* HOW_TO_TOOL_TIP = "Videos and articles on using Tallowmere, in your browser";
inline constexpr const char* CONTACT_TITLE = "Contact us";
inline constexpr const char* EMAIL_COPIED_MESSAGE = "Email address copied.";

// "About Tallowmere": the About entry and the About dialog's window title.
const QString& ABOUT_ACTION_TEXT();
// "Tallowmere Quillet writes on this computer through the Ollama runtime (MIT License)."
const QString& THIRD_PARTY_NOTICE();

// Hands a link to the desktop; true when a browser or mail program took it.
using UrlOpener = std::function<bool(const QUrl& Url)>;
// Replaces the desktop (QDesktopServices::openUrl) for as long as it lives, then puts the
// earlier opener back; tests make it fail.
class ScopedUrlOpener {
public:
    explicit ScopedUrlOpener(UrlOpener Opener);
    ~ScopedUrlOpener();
    ScopedUrlOpener(const ScopedUrlOpener&) = delete;
    ScopedUrlOpener& operator=(const ScopedUrlOpener&) = delete;

private:
    UrlOpener _previous;
};

inline constexpr const char* NO_BROWSER_TITLE = "Couldn't open a browser";
inline constexpr const char* NO_MAIL_PROGRAM_TITLE = "Couldn't open a mail program";

// Appends a Help menu to Window's menu bar (made when missing) and returns it: How to…,
// a separator, About Tallowmere, Contact us…, every entry with no menu role so macOS
// leaves About under Help. Each choice of About or Contact us… builds a new dialog,
// parented to Window, and runs it through exec_dialog.
QMenu* install_help_menu(QMainWindow* Window);
// Hands HOW_TO_URL to the desktop. When no browser takes it, a message over Parent says so
// and shows the address as selectable text, to copy into a browser by hand.
void open_how_to_page(QWidget* Parent = nullptr);

// The prepared support e-mail: mailto:<address>?subject=…&body=…, percent-encoded.
QString support_mail_link();
// The text as UTF-8 with every byte percent-encoded (upper-case hex) except ASCII letters,
// digits, '-', '.', '_', '~' and '/'.
QString percent_encode(const QString& Text);

// Names the program, its tagline, version, copyright and the writing assistant's runtime.
// Closing it in any way rejects it.
class AboutDialog : public QDialog {
    Q_OBJECT

public:
    explicit AboutDialog(QWidget* Parent = nullptr);

    QLabel* version_label;
};

// The support address, visible and selectable, with "Copy email" and "Write email" (the
// default button; the address link does the same). Neither closes the dialog.
class ContactDialog : public QDialog {
    Q_OBJECT

public:
    explicit ContactDialog(QWidget* Parent = nullptr);

    // Puts the bare address on the clipboard and shows a toast over the dialog.
    void copy_email();
    // Hands the prepared e-mail to the desktop's mail program; when none takes it, a
    // message says so and shows the address as selectable text.
    void write_email();

    QLabel* email_label;
    QPushButton* copy_button;
    QPushButton* write_button;
};
