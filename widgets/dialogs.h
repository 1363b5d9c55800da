#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <functional>

class QAction;
class QDialog;
class QMenu;
class QPoint;
class QWidget;

// Every message box, file picker and modal dialog of the program is opened through these
// functions, so that a test answers them without a person and never runs a nested modal
// loop. Without handlers they are Qt's own calls. GUI thread only.

// Runs Dialog modally and returns its result code (QDialog::Accepted, Rejected, or for a
// message box the standard button pressed).
using DialogExecHandler = std::function<int(QDialog& Dialog)>;
// Parent, caption, starting folder or file, name filter; the chosen path or the empty text.
using OpenFileHandler =
    std::function<QString(QWidget* Parent, const QString& Caption, const QString& Dir, const QString& Filter)>;
using OpenFilesHandler =
    std::function<QStringList(QWidget* Parent, const QString& Caption, const QString& Dir, const QString& Filter)>;
using DirectoryHandler = std::function<QString(QWidget* Parent, const QString& Caption, const QString& Dir)>;
// Runs a pop-up menu at a global position; the action chosen, or none when it was closed.
using MenuExecHandler = std::function<QAction*(QMenu& Menu, const QPoint& Position)>;

// Replacements for the real calls; an empty member keeps the real one.
struct DialogHandlers {
    DialogExecHandler Exec = {};
    OpenFileHandler OpenFile = {};
    OpenFilesHandler OpenFiles = {};
    OpenFileHandler SaveFile = {};
    DirectoryHandler Directory = {};
    MenuExecHandler Menu = {};
};

// Installs Handlers for as long as it lives and then puts the earlier ones back.
class ScopedDialogHandlers {
public:
    explicit ScopedDialogHandlers(DialogHandlers Handlers);
    ~ScopedDialogHandlers();
    ScopedDialogHandlers(const ScopedDialogHandlers&) = delete;
    ScopedDialogHandlers& operator=(const ScopedDialogHandlers&) = delete;

private:
    DialogHandlers _previous;
};

// A modal dialog the caller built: Dialog.exec(), or the installed handler.
int exec_dialog(QDialog& Dialog);

QString get_open_file_name(QWidget* Parent, const QString& Caption, const QString& Dir = QString(),
                           const QString& Filter = QString());
QStringList get_open_file_names(QWidget* Parent, const QString& Caption, const QString& Dir = QString(),
                                const QString& Filter = QString());
QString get_save_file_name(QWidget* Parent, const QString& Caption, const QString& Dir = QString(),
                           const QString& Filter = QString());
QString get_existing_directory(QWidget* Parent, const QString& Caption, const QString& Dir = QString());
// What a file picker is for. Each kind remembers its own last folder, in the per-user
// settings store, so exports do not send the next picture search into the export folder.
enum class FileKind { Export, Import, Picture };

// The folder a picker of Kind opens in: the folder of the last file chosen for Kind while it
// still exists, else the user's Documents folder, else the home folder. Never the
// process's working folder.
QString picker_start_folder(FileKind Kind);

// The pickers above, opened in picker_start_folder(Kind); a file chosen makes its folder
// Kind's last folder, a cancelled picker changes nothing.
QString get_open_file_name(QWidget* Parent, const QString& Caption, FileKind Kind, const QString& Filter);
QStringList get_open_file_names(QWidget* Parent, const QString& Caption, FileKind Kind, const QString& Filter);
// FileName: the name suggested for the new file, placed in the start folder.
QString get_save_file_name(QWidget* Parent, const QString& Caption, FileKind Kind, const QString& FileName,
                           const QString& Filter);

// Menu.exec(Position), or the installed handler. The chosen action's triggered signal has
// fired when it returns.
QAction* exec_menu(QMenu& Menu, const QPoint& Position);

// A message box built here and run through exec_dialog. Returns the standard button the
// user chose; Escape or closing the box gives the escape button's answer, or NoButton.
QMessageBox::StandardButton show_message(QMessageBox::Icon Icon, QWidget* Parent, const QString& Title,
                                         const QString& Text, const QString& InformativeText = QString(),
                                         QMessageBox::StandardButtons Buttons = QMessageBox::Ok,
                                         QMessageBox::StandardButton DefaultButton = QMessageBox::NoButton);
void show_information(QWidget* Parent, const QString& Title, const QString& Text,
                      const QString& InformativeText = QString());
void show_warning(QWidget* Parent, const QString& Title, const QString& Text,
                  const QString& InformativeText = QString());
void show_critical(QWidget* Parent, const QString& Title, const QString& Text,
                   const QString& InformativeText = QString());
QMessageBox::StandardButton ask_question(QWidget* Parent, const QString& Title, const QString& Text,
                                         const QString& InformativeText = QString(),
                                         QMessageBox::StandardButtons Buttons = QMessageBox::Yes | QMessageBox::No,
                                         QMessageBox::StandardButton DefaultButton = QMessageBox::No);
