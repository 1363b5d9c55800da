/*
 * Tests the dialog wrappers with handlers that answer in place of a user, so nothing waits for
 * input. A DialogHandlers object holds callbacks for message boxes, file pickers and menus, a
 * ScopedDialogHandlers puts them in force until its scope ends, and the wrappers then pass back
 * the answer. The picker tests also record where each picker was opened, to check how the start
 * folder follows earlier choices for the same kind of file. The menu test records the position at
 * which a menu would open.
 */
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

#include "tests/support/temp_home.h"
#include "widgets/dialogs.h"
#include "widgets/interaction_polish.h"

TEST(Dialogs, MessageBoxesAreAnsweredByTheInstalledHandler) {
    QString Seen;
    DialogHandlers Handlers;
    Handlers.Exec = [&](QDialog& Dialog) {
        // The cast to a reference throws std::bad_cast if the dialog is not a message box, so a
        // wrong dialog cannot pass unnoticed.
        auto& Box = dynamic_cast<QMessageBox&>(Dialog);
        Seen = Box.windowTitle() + QLatin1Char('|') + Box.text() + QLatin1Char('|') + Box.informativeText();
        // The question has to default to No, so that pressing Enter by habit deletes nothing. The
        // cast gives both sides the same pointer type.
        EXPECT_EQ(static_cast<QAbstractButton*>(Box.defaultButton()), Box.button(QMessageBox::No));
        Box.button(QMessageBox::Yes)->click();
        // This 0 is not the answer: Yes was clicked, and the wrapper has to report the clicked
        // button.
        return 0;
    };
    const ScopedDialogHandlers Scope(Handlers);
    EXPECT_EQ(ask_question(nullptr, QStringLiteral("Delete?"), QStringLiteral("Delete this answer?"),
                           QStringLiteral("It cannot be undone.")),
              QMessageBox::Yes);
    EXPECT_EQ(Seen, QStringLiteral("Delete?|Delete this answer?|It cannot be undone."));
}

TEST(Dialogs, AHandlerMayAnswerWithACodeAndScopesNest) {
    DialogHandlers Outer;
    // No button is clicked here, so the returned code itself has to become the answer.
    Outer.Exec = [](QDialog&) { return static_cast<int>(QMessageBox::Cancel); };
    // Joins the caption and the filter into the result, which shows that both reach the handler
    // unchanged.
    Outer.OpenFile = [](QWidget*, const QString& Caption, const QString&, const QString& Filter) {
        return Caption + QLatin1Char('|') + Filter;
    };
    const ScopedDialogHandlers OuterScope(Outer);
    EXPECT_EQ(show_message(QMessageBox::Warning, nullptr, QStringLiteral("Export"), QStringLiteral("Stop?"), QString(),
                           QMessageBox::Ok | QMessageBox::Cancel),
              QMessageBox::Cancel);
    {
        DialogHandlers Inner;
        Inner.OpenFile = [](QWidget*, const QString&, const QString&, const QString&) {
            return QStringLiteral("/tmp/inner.docx");
        };
        const ScopedDialogHandlers InnerScope(Inner);
        EXPECT_EQ(get_open_file_name(nullptr, QStringLiteral("Import"), QString(), QStringLiteral("*.docx")),
                  QStringLiteral("/tmp/inner.docx"));
    }
    // The end of the block destroys InnerScope, which puts the outer handlers back in force.
    EXPECT_EQ(get_open_file_name(nullptr, QStringLiteral("Import"), QString(), QStringLiteral("*.docx")),
              QStringLiteral("Import|*.docx"));
}

namespace {

// Answers the pickers with Answer and records the folder or path each was opened at.
struct PickerScript {
    QString Answer;
    QStringList OpenedAt;

    // The callbacks keep a pointer to this script. Answer is read when a picker opens, so a test
    // may change it between calls, but the script has to outlive the handlers and must not be
    // moved.
    DialogHandlers handlers() {
        DialogHandlers Handlers;
        const auto answer = [this](const QString& Dir) {
            OpenedAt.append(Dir);
            return Answer;
        };
        Handlers.OpenFile = [answer](QWidget*, const QString&, const QString& Dir, const QString&) {
            return answer(Dir);
        };
        // Saving shares the callback for opening; its third argument is then the folder with the
        // suggested file name.
        Handlers.SaveFile = Handlers.OpenFile;
        Handlers.OpenFiles = [answer](QWidget*, const QString&, const QString& Dir, const QString&) {
            const QString Chosen = answer(Dir);
            // A cancelled picker gives an empty list, not a list with one empty name.
            return Chosen.isEmpty() ? QStringList() : QStringList{Chosen};
        };
        return Handlers;
    }
};

using FilePickers = TempHomeTest;

}  // namespace

TEST_F(FilePickers, EachKindStartsInDocumentsAndThenInItsOwnLastFolder) {
    const QString Documents = home() + QStringLiteral("/Documents");
    const QString Exports = home() + QStringLiteral("/Exports");
    const QString Photos = home() + QStringLiteral("/Photos");
    for (const QString& Folder : {Documents, Exports, Photos}) {
        ASSERT_TRUE(QDir().mkpath(Folder));
    }
    PickerScript Script;
    const ScopedDialogHandlers Scope(Script.handlers());
    const QString Filter = QStringLiteral("Images (*.png)");

    Script.Answer = Photos + QStringLiteral("/logo.png");
    EXPECT_EQ(get_open_file_name(nullptr, QStringLiteral("Select Logo"), FileKind::Picture, Filter), Script.Answer);
    Script.Answer = Exports + QStringLiteral("/Water.pdf");
    EXPECT_EQ(get_save_file_name(nullptr, QStringLiteral("Export"), FileKind::Export, QStringLiteral("Water.pdf"),
                                 QStringLiteral("PDF (*.pdf)")),
              Script.Answer);
    // Cancelled pickers choose nothing and move no folder.
    Script.Answer.clear();
    EXPECT_TRUE(get_open_file_names(nullptr, QStringLiteral("Select Photos"), FileKind::Picture, Filter).isEmpty());
    EXPECT_TRUE(get_open_file_name(nullptr, QStringLiteral("Upload"), FileKind::Import, Filter).isEmpty());
    EXPECT_TRUE(
        get_save_file_name(nullptr, QStringLiteral("Export"), FileKind::Export, QStringLiteral("Next.docx"), Filter)
            .isEmpty());
    EXPECT_TRUE(get_open_file_name(nullptr, QStringLiteral("Upload"), FileKind::Import, Filter).isEmpty());

    // In order of the calls: the logo and the first export start in Documents, the photos start
    // where the logo was, and the import has no folder yet. The second export starts in Exports,
    // and the last import is still in Documents because the cancelled one recorded nothing.
    EXPECT_EQ(Script.OpenedAt, QStringList({Documents, Documents + QStringLiteral("/Water.pdf"), Photos, Documents,
                                            Exports + QStringLiteral("/Next.docx"), Documents}));
}

TEST_F(FilePickers, AFolderThatIsGoneFallsBackToDocumentsThenHome) {
    const QString Documents = home() + QStringLiteral("/Documents");
    const QString Scans = home() + QStringLiteral("/Scans");
    ASSERT_TRUE(QDir().mkpath(Scans));
    PickerScript Script;
    const ScopedDialogHandlers Scope(Script.handlers());

    // No Documents folder: the home folder, never the working folder.
    EXPECT_EQ(picker_start_folder(FileKind::Import), home());
    Script.Answer = Scans + QStringLiteral("/certificate.pdf");
    // The call is made just to record the folder, so its result is dropped. The chosen file does
    // not exist; the folder part of its path is enough.
    get_open_file_name(nullptr, QStringLiteral("Upload"), FileKind::Import, QString());
    EXPECT_EQ(picker_start_folder(FileKind::Import), Scans);

    // The recorded folder is looked at again when a picker asks for it: once Scans is gone,
    // Documents, made just now, takes its place.
    ASSERT_TRUE(QDir(Scans).removeRecursively());
    ASSERT_TRUE(QDir().mkpath(Documents));
    EXPECT_EQ(picker_start_folder(FileKind::Import), Documents);
}

// A menu opened near the screen's right or bottom edge opens whole on the screen, its rows'
// bold reserve counted, wherever the caller asked for it.
TEST(Dialogs, AMenuOpensWholeOnTheScreen) {
    const QRect Area = QGuiApplication::primaryScreen()->availableGeometry();
    QPoint Given;
    DialogHandlers Handlers;
    // Position is the point after exec_menu has adjusted it. The null action means that nothing
    // was chosen.
    Handlers.Menu = [&Given](QMenu&, const QPoint& Position) {
        Given = Position;
        return static_cast<QAction*>(nullptr);
    };
    const ScopedDialogHandlers Scope(Handlers);
    // The points are 40 left of the right edge, 5 above the bottom edge, and in the bottom right
    // corner itself, where the menu has to give way in both directions.
    const QPoint Asked[] = {Area.topRight() - QPoint(40, -10), Area.bottomLeft() + QPoint(10, -5), Area.bottomRight()};
    for (const QPoint& Position : Asked) {
        QMenu Menu;
        new BoldHoverMenu(&Menu);  // as the program's polish gives every menu
        Menu.addAction(QStringLiteral("Word (.docx) \u2014 for the donor's own template"));
        Menu.addAction(QStringLiteral("PDF \u2014 to print or send"));
        exec_menu(Menu, Position);
        Menu.ensurePolished();
        // The handler returns without showing the menu, so its size is worked out here: the size
        // hint, raised to the minimum size where that is larger.
        const QSize Size = Menu.sizeHint().expandedTo(Menu.minimumSize());
        EXPECT_TRUE(Area.contains(QRect(Given, Size)))
            << Given.x() << "," << Given.y() << " " << Size.width() << "x" << Size.height();
    }
}
