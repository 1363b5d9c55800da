#include <gtest/gtest.h>
#include <QDialog>
#include <QDir>
#include <QTemporaryDir>
#include <QTextStream>

#include "tests/support/temp_home.h"
#include "widgets/ui_loader.h"

namespace {

const QByteArray DIALOG_UI = R"(<ui version="4.0"><class>Welcome</class>
<widget class="QDialog" name="Welcome"><property name="windowTitle"><string>Welcome</string></property></widget>
</ui>)";
const QByteArray PANEL_UI = R"(<ui version="4.0"><class>Panel</class><widget class="QWidget" name="Panel"/></ui>)";

}  // namespace

TEST(UiLoader, LoadsEveryFileOfTheFolderAndSkipsABrokenOne) {
    QTemporaryDir Folder;
    ASSERT_TRUE(Folder.isValid());
    write_test_file(Folder.filePath(QStringLiteral("Welcome.ui")), DIALOG_UI);
    write_test_file(Folder.filePath(QStringLiteral("Panel.ui")), PANEL_UI);
    write_test_file(Folder.filePath(QStringLiteral("Broken.ui")), "<ui version=\"4.0\"><widget class=");
    write_test_file(Folder.filePath(QStringLiteral("nested/Deep.ui")), PANEL_UI);

    QString Output;
    QTextStream Out(&Output);
    const auto Widgets = load_all_uis(Folder.path(), Out);
    ASSERT_EQ(Widgets.size(), 2u);
    ASSERT_TRUE(Widgets.count(QStringLiteral("Welcome")));
    EXPECT_NE(qobject_cast<QDialog*>(Widgets.at(QStringLiteral("Welcome")).get()), nullptr);
    EXPECT_EQ(Widgets.at(QStringLiteral("Welcome"))->windowTitle(), QStringLiteral("Welcome"));
    EXPECT_EQ(Widgets.at(QStringLiteral("Panel"))->parent(), nullptr);

    const QStringList Lines = Output.trimmed().split(QLatin1Char('\n'));
    ASSERT_EQ(Lines.size(), 3) << Output.toStdString();
    EXPECT_TRUE(Lines.at(0).startsWith(QStringLiteral("\u274C Failed to load Broken.ui: "))) << Output.toStdString();
    EXPECT_EQ(Lines.at(1), QStringLiteral("\u2705 Loaded: Panel.ui"));
    EXPECT_EQ(Lines.at(2), QStringLiteral("\u2705 Loaded: Welcome.ui"));
}

TEST(UiLoader, AMissingFolderFailsBeforeLoadingAnything) {
    QTemporaryDir Folder;
    const QString Missing = Folder.filePath(QStringLiteral("ui"));
    QString Output;
    QTextStream Out(&Output);
    try {
        load_all_uis(Missing, Out);
        FAIL() << "no error";
    } catch (const UiDirectoryNotFoundError& Error) {
        EXPECT_EQ(Error.message(), QStringLiteral("UI directory not found: ") + Missing);
    }
    EXPECT_TRUE(Output.isEmpty());
}
