#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QMainWindow;
class QMenu;
class QPushButton;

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

// Appends a Help menu to Window's menu bar (made when missing) and returns it: How to…,
// a separator, About Tallowmere, Contact us…, every entry with no menu role so macOS
// leaves About under Help. Each choice of About or Contact us… builds a new dialog,
// parented to Window, and runs it through exec_dialog.
QMenu* install_help_menu(QMainWindow* Window);
// Hands HOW_TO_URL to the desktop; whether it opened is not looked at.
void open_how_to_page();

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
    // Hands the prepared e-mail to the desktop's mail program.
    void write_email();

    QLabel* email_label;
    QPushButton* copy_button;
    QPushButton* write_button;
};
