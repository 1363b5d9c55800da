/*
 * Sends modal dialogs, file pickers and pop-up menus through one shared set of replaceable
 * handlers, and falls back to Qt where the matching handler is empty. The pickers that take a kind
 * look up a start folder in QSettings, call the plain picker and then store the folder of the
 * choice. The message helpers end in show_message, which runs its box through exec_dialog, so the
 * handler for dialogs answers message boxes too.
 */
#include "widgets/dialogs.h"

#include <QAbstractButton>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <algorithm>
#include <utility>

#include "widgets/interaction_polish.h"

namespace {

// Built on the first call and returned by reference, so that ScopedDialogHandlers can replace the
// contents in place. Access is not locked.
DialogHandlers& installed() {
    static DialogHandlers Handlers;
    return Handlers;
}

// These keys name stored settings: changing one makes the folder remembered under it unreachable.
// Picture leaves the switch and takes the final return.
QString last_folder_key(FileKind Kind) {
    switch (Kind) {
        case FileKind::Export:
            return QStringLiteral("FileDialogs/LastExportFolder");
        case FileKind::Import:
            return QStringLiteral("FileDialogs/LastImportFolder");
        case FileKind::Picture:
            break;
    }
    return QStringLiteral("FileDialogs/LastPictureFolder");
}

void remember_folder(FileKind Kind, const QString& ChosenPath) {
    if (!ChosenPath.isEmpty()) {
        // Drops the file name, so "/home/a/out.pdf" stores "/home/a". The path alone is used; the
        // file need not exist yet.
        QSettings().setValue(last_folder_key(Kind), QFileInfo(ChosenPath).absolutePath());
    }
}

}  // namespace

// Replaces the whole set, not single members: a member left empty in Handlers goes to Qt's own
// call, even when an outer scope had filled it.
ScopedDialogHandlers::ScopedDialogHandlers(DialogHandlers Handlers)
    : _previous(std::exchange(installed(), std::move(Handlers))) {}

// Nested scopes must end in reverse order of their creation, or an outer one's set is overwritten
// by what an inner one saved.
ScopedDialogHandlers::~ScopedDialogHandlers() {
    installed() = std::move(_previous);
}

int exec_dialog(QDialog& Dialog) {
    if (installed().Exec) {
        return installed().Exec(Dialog);
    }
    return Dialog.exec();
}

QString get_open_file_name(QWidget* Parent, const QString& Caption, const QString& Dir, const QString& Filter) {
    if (installed().OpenFile) {
        return installed().OpenFile(Parent, Caption, Dir, Filter);
    }
    return QFileDialog::getOpenFileName(Parent, Caption, Dir, Filter);
}

QStringList get_open_file_names(QWidget* Parent, const QString& Caption, const QString& Dir, const QString& Filter) {
    if (installed().OpenFiles) {
        return installed().OpenFiles(Parent, Caption, Dir, Filter);
    }
    return QFileDialog::getOpenFileNames(Parent, Caption, Dir, Filter);
}

QString get_save_file_name(QWidget* Parent, const QString& Caption, const QString& Dir, const QString& Filter) {
    if (installed().SaveFile) {
        return installed().SaveFile(Parent, Caption, Dir, Filter);
    }
    return QFileDialog::getSaveFileName(Parent, Caption, Dir, Filter);
}

QString get_existing_directory(QWidget* Parent, const QString& Caption, const QString& Dir) {
    if (installed().Directory) {
        return installed().Directory(Parent, Caption, Dir);
    }
    return QFileDialog::getExistingDirectory(Parent, Caption, Dir);
}

QString picker_start_folder(FileKind Kind) {
    const QString Last = QSettings().value(last_folder_key(Kind)).toString();
    // Checked on each call, since the folder may have been deleted or its drive removed. The
    // stored value is left alone, so it works again once the folder is back.
    if (!Last.isEmpty() && QFileInfo(Last).isDir()) {
        return Last;
    }
    const QString Documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Qt may report no such location, or one that does not exist on disk.
    if (!Documents.isEmpty() && QFileInfo(Documents).isDir()) {
        return Documents;
    }
    return QDir::homePath();
}

QString get_open_file_name(QWidget* Parent, const QString& Caption, FileKind Kind, const QString& Filter) {
    // The QString start folder selects the plain overload, which also asks the handler; a FileKind
    // there would call this function again.
    const QString Chosen = get_open_file_name(Parent, Caption, picker_start_folder(Kind), Filter);
    remember_folder(Kind, Chosen);
    return Chosen;
}

QStringList get_open_file_names(QWidget* Parent, const QString& Caption, FileKind Kind, const QString& Filter) {
    const QStringList Chosen = get_open_file_names(Parent, Caption, picker_start_folder(Kind), Filter);
    if (!Chosen.isEmpty()) {
        // The first file stands for the whole choice; the folders of the others are not looked at.
        remember_folder(Kind, Chosen.first());
    }
    return Chosen;
}

QString get_save_file_name(QWidget* Parent, const QString& Caption, FileKind Kind, const QString& FileName,
                           const QString& Filter) {
    // The picker gets folder and name as one path: "/home/a" and "report.pdf" give
    // "/home/a/report.pdf".
    const QString Chosen =
        get_save_file_name(Parent, Caption, QDir(picker_start_folder(Kind)).filePath(FileName), Filter);
    remember_folder(Kind, Chosen);
    return Chosen;
}

namespace {

// Position moved so that the whole menu opens on the screen that holds Position. Qt keeps a
// menu inside the screen by its size hint alone; the width the bold-on-hover rows reserve
// when it shows would carry its right edge past the screen's.
QPoint on_screen(QMenu& Menu, const QPoint& Position) {
    // Style and font must be applied before the menu is measured, and the bold width reserved
    // before sizeHint is read below.
    Menu.ensurePolished();
    if (auto* Bold = Menu.findChild<BoldHoverMenu*>()) {
        Bold->reserve_bold_width();
    }
    // A point on no screen is left to Qt.
    const QScreen* Screen = QGuiApplication::screenAt(Position);
    if (Screen == nullptr) {
        return Position;
    }
    const QRect Area = Screen->availableGeometry();
    const QSize Size = Menu.sizeHint().expandedTo(Menu.minimumSize());
    QPoint Placed = Position;
    // QRect::right() is the last pixel inside, hence the + 1. On an area from 0 to 1919, a 200 px
    // menu asked for at 1800 opens at min(1800, 1720) = 1720. The outer max wins for a menu wider
    // than the area, which then starts at the left edge.
    Placed.setX(std::max(Area.left(), std::min(Placed.x(), Area.right() + 1 - Size.width())));
    Placed.setY(std::max(Area.top(), std::min(Placed.y(), Area.bottom() + 1 - Size.height())));
    return Placed;
}

}  // namespace

QAction* exec_menu(QMenu& Menu, const QPoint& Position) {
    const QPoint Placed = on_screen(Menu, Position);
    if (installed().Menu) {
        // The handler sees the adjusted position, not the one the caller passed.
        return installed().Menu(Menu, Placed);
    }
    return Menu.exec(Placed);
}

QMessageBox::StandardButton show_message(QMessageBox::Icon Icon, QWidget* Parent, const QString& Title,
                                         const QString& Text, const QString& InformativeText,
                                         QMessageBox::StandardButtons Buttons,
                                         QMessageBox::StandardButton DefaultButton) {
    QMessageBox Box(Icon, Title, Text, Buttons, Parent);
    if (!InformativeText.isEmpty()) {
        Box.setInformativeText(InformativeText);
    }
    if (DefaultButton != QMessageBox::NoButton) {
        Box.setDefaultButton(DefaultButton);
    }
    const int Result = exec_dialog(Box);
    // A handler may press a button of the box or just return a code.
    if (Box.clickedButton() != nullptr) {
        // A pressed button wins over the returned code. Without one, the code is cast as it is, so
        // a handler must return a standard button's value, such as QMessageBox::Yes.
        return Box.standardButton(Box.clickedButton());
    }
    return static_cast<QMessageBox::StandardButton>(Result);
}

void show_information(QWidget* Parent, const QString& Title, const QString& Text, const QString& InformativeText) {
    show_message(QMessageBox::Information, Parent, Title, Text, InformativeText);
}

void show_warning(QWidget* Parent, const QString& Title, const QString& Text, const QString& InformativeText) {
    show_message(QMessageBox::Warning, Parent, Title, Text, InformativeText);
}

void show_critical(QWidget* Parent, const QString& Title, const QString& Text, const QString& InformativeText) {
    show_message(QMessageBox::Critical, Parent, Title, Text, InformativeText);
}

// With only Yes and No, Qt takes No as the escape button, so closing the box answers No.
QMessageBox::StandardButton ask_question(QWidget* Parent, const QString& Title, const QString& Text,
                                         const QString& InformativeText, QMessageBox::StandardButtons Buttons,
                                         QMessageBox::StandardButton DefaultButton) {
    return show_message(QMessageBox::Question, Parent, Title, Text, InformativeText, Buttons, DefaultButton);
}
