#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>

#include "widgets/dialogs.h"

TEST(Dialogs, MessageBoxesAreAnsweredByTheInstalledHandler) {
    QString Seen;
    DialogHandlers Handlers;
    Handlers.Exec = [&](QDialog& Dialog) {
        auto& Box = dynamic_cast<QMessageBox&>(Dialog);
        Seen = Box.windowTitle() + QLatin1Char('|') + Box.text() + QLatin1Char('|') + Box.informativeText();
        EXPECT_EQ(static_cast<QAbstractButton*>(Box.defaultButton()), Box.button(QMessageBox::No));
        Box.button(QMessageBox::Yes)->click();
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
    Outer.Exec = [](QDialog&) { return static_cast<int>(QMessageBox::Cancel); };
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
    EXPECT_EQ(get_open_file_name(nullptr, QStringLiteral("Import"), QString(), QStringLiteral("*.docx")),
              QStringLiteral("Import|*.docx"));
}
