#include <gtest/gtest.h>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include "tests/support/temp_home.h"
#include "utils/fix_ui_paths.h"
#include "utils/fix_ui_paths_qt.h"

namespace {

// A designer file with every kind of path the fixers meet.
const QByteArray MAIN_UI = R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0">
 <widget class="QMainWindow" name="MainWindow">
  <widget class="QLabel" name="logo">
   <property name="pixmap">
    <pixmap>../../old/images/logo.png</pixmap>
   </property>
  </widget>
  <widget class="QToolButton" name="toolButtonMenuBread">
   <property name="icon">
    <iconset resource="../../old/resources.qrc">
     <normaloff>..//images//menu.png</normaloff>..//images//menu.png</iconset>
   </property>
  </widget>
  <widget class="QLabel" name="bundled">
   <property name="pixmap">
    <pixmap>:/images/search.png</pixmap>
   </property>
  </widget>
  <widget class="QLabel" name="empty">
   <property name="pixmap">
    <pixmap></pixmap>
   </property>
  </widget>
  <widget class="QLabel" name="themed">
   <property name="pixmap">
    <pixmap resource="x.qrc">keep//this.png</pixmap>
   </property>
  </widget>
  <widget class="QLabel" name="blank_resource">
   <property name="pixmap">
    <pixmap resource="">kept.png</pixmap>
   </property>
  </widget>
  <widget class="QLabel" name="help">
   <property name="text">
    <string>&lt;!DOCTYPE HTML PUBLIC &quot;-//W3C//DTD HTML 4.0//EN&quot; &quot;http://www.w3.org/TR/REC-html40/strict.dtd&quot;&gt;&lt;a href=&quot;https://tallowmere.org/how-to/&quot;&gt;How to&lt;/a&gt;</string>
   </property>
  </widget>
 </widget>
</ui>
)";

const QByteArray DIALOG_UI =
    R"(<ui version="4.0"><widget class="QDialog" name="D"><property name="pixmap"><pixmap>C:/art/students1.png</pixmap></property></widget></ui>
)";

QString run_command(const QStringList& Arguments, int& Status, QString* Errors = nullptr) {
    QString Output, ErrorText;
    QTextStream Out(&Output), Err(&ErrorText);
    Status = run_fix_ui_paths(Arguments, Out, Err);
    if (Errors != nullptr) {
        *Errors = ErrorText;
    }
    return Output;
}

class FixUiPathsTest : public TempHomeTest {
protected:
    void SetUp() override {
        TempHomeTest::SetUp();
        ASSERT_TRUE(_root.isValid());
        _root_path = QFileInfo(_root.path()).canonicalFilePath();
    }
    QString path(const QString& Relative) const { return QDir(_root_path).filePath(Relative); }

    QTemporaryDir _root;
    QString _root_path;
};

}  // namespace

TEST_F(FixUiPathsTest, RewritesTheTreeOnceAndLeavesLinksAndBundlePathsAlone) {
    write_test_file(path(QStringLiteral("ui/OuterMostWindow.ui")), MAIN_UI);
    write_test_file(path(QStringLiteral("ui/dialogs/Welcome.ui")), DIALOG_UI);
    int Status = -1;
    const QString Output = run_command({QStringLiteral("--root"), _root_path}, Status);
    EXPECT_EQ(Status, 0);

    const QString Main = QString::fromUtf8(read_test_file(path(QStringLiteral("ui/OuterMostWindow.ui"))));
    EXPECT_TRUE(Main.contains(QStringLiteral("<pixmap>../resources/qrc/images/logo.png</pixmap>")));
    EXPECT_TRUE(Main.contains(QStringLiteral("<iconset resource=\"../resources/qrc/resources.qrc\">")));
    EXPECT_TRUE(Main.contains(QStringLiteral("<normaloff>../images/menu.png</normaloff>../images/menu.png</iconset>")));
    EXPECT_TRUE(Main.contains(QStringLiteral("<pixmap>:/images/search.png</pixmap>")));
    EXPECT_TRUE(Main.contains(QStringLiteral("<pixmap></pixmap>")));
    EXPECT_TRUE(
        Main.contains(QStringLiteral("<pixmap resource=\"../resources/qrc/resources.qrc\">keep//this.png</pixmap>")));
    EXPECT_TRUE(Main.contains(QStringLiteral("<pixmap resource=\"\">kept.png</pixmap>")));
    EXPECT_TRUE(Main.contains(QStringLiteral("&quot;-//W3C//DTD HTML 4.0//EN&quot;")));
    EXPECT_TRUE(Main.contains(QStringLiteral("http://www.w3.org/TR/REC-html40/strict.dtd")));
    EXPECT_TRUE(Main.contains(QStringLiteral("https://tallowmere.org/how-to/")));
    EXPECT_TRUE(QString::fromUtf8(read_test_file(path(QStringLiteral("ui/dialogs/Welcome.ui"))))
                    .contains(QStringLiteral("<pixmap>../../resources/qrc/images/students1.png</pixmap>")));

    QStringList Lines = Output.split(QLatin1Char('\n'));
    ASSERT_EQ(Lines.size(), 10) << Output.toStdString();
    EXPECT_EQ(Lines.mid(0, 4),
              (QStringList{QStringLiteral("\U0001F527 Tallowmere UI Path Fixer"),
                           QStringLiteral("UI Folder     : ") + path(QStringLiteral("ui")),
                           QStringLiteral("Resources     : ") + path(QStringLiteral("resources")), QString()}));
    QStringList Fixed = Lines.mid(4, 2);
    Fixed.sort();
    EXPECT_EQ(Fixed, (QStringList{QStringLiteral("\u2705 Fixed paths in: OuterMostWindow.ui"),
                                  QStringLiteral("\u2705 Fixed paths in: Welcome.ui")}));
    EXPECT_EQ(Lines.mid(6), (QStringList{QString(), QStringLiteral("\U0001F389 Done! 2/2 files updated."),
                                         QStringLiteral("Now recompile resources.qrc and test the GUI."), QString()}));

    // A second run finds nothing to change.
    const QByteArray Before = read_test_file(path(QStringLiteral("ui/OuterMostWindow.ui")));
    const QString Again =
        run_command({QStringLiteral("--root=") + _root_path, QStringLiteral("--ui-dir"), QStringLiteral("ui")}, Status);
    EXPECT_EQ(Status, 0);
    EXPECT_EQ(Again.count(QStringLiteral("\u2139\ufe0f  No changes needed: ")), 2) << Again.toStdString();
    EXPECT_TRUE(Again.contains(QStringLiteral("\U0001F389 Done! 0/2 files updated.")));
    EXPECT_EQ(read_test_file(path(QStringLiteral("ui/OuterMostWindow.ui"))), Before);
}

TEST_F(FixUiPathsTest, ResourcesFolderIsReachedRelativeToEachFile) {
    const struct {
        const char* File;
        const char* Relative;
    } Cases[] = {{"ui/a.ui", "../resources"},
                 {"ui/dialogs/a.ui", "../../resources"},
                 {"a.ui", "resources"},
                 {"resources/a.ui", "."}};
    for (const auto& Case : Cases) {
        EXPECT_EQ(rel_to_resources(path(QString::fromLatin1(Case.File)), _root_path),
                  QString::fromLatin1(Case.Relative))
            << Case.File;
    }
}

TEST_F(FixUiPathsTest, NoDesignerFilesPrintsTheHeaderAndSaysSo) {
    int Status = -1;
    const QString Output = run_command(
        {QStringLiteral("--root"), _root_path, QStringLiteral("--ui-dir"), QStringLiteral("missing")}, Status);
    EXPECT_EQ(Status, 0);
    EXPECT_EQ(Output, QStringLiteral("\U0001F527 Tallowmere UI Path Fixer\nUI Folder     : ") +
                          path(QStringLiteral("missing")) + QStringLiteral("\nResources     : ") +
                          path(QStringLiteral("resources")) + QStringLiteral("\n\n\u274C No .ui files found!\n"));
}

TEST_F(FixUiPathsTest, RefusedOptionsTouchNothing) {
    write_test_file(path(QStringLiteral("ui/a.ui")), DIALOG_UI);
    const QStringList Refused[] = {
        {QStringLiteral("--root"), _root_path, QStringLiteral("--verbose")},
        {QStringLiteral("--root")},
        {QStringLiteral("--ui-dir"), QStringLiteral("--root"), _root_path},
    };
    for (const QStringList& Arguments : Refused) {
        int Status = -1;
        QString Errors;
        EXPECT_TRUE(run_command(Arguments, Status, &Errors).isEmpty());
        EXPECT_EQ(Status, 2);
        EXPECT_TRUE(Errors.startsWith(QStringLiteral("usage: fix_ui_paths [-h] [--ui-dir UI_DIR] [--root ROOT]\n")))
            << Errors.toStdString();
        EXPECT_TRUE(Errors.contains(QStringLiteral("fix_ui_paths: error: "))) << Errors.toStdString();
    }
    EXPECT_EQ(read_test_file(path(QStringLiteral("ui/a.ui"))), DIALOG_UI);

    int Status = -1;
    const QString Help = run_command({QStringLiteral("-h")}, Status);
    EXPECT_EQ(Status, 0);
    EXPECT_TRUE(Help.contains(QStringLiteral("Fix UI resource paths - Tallowmere")));
    EXPECT_TRUE(Help.contains(QStringLiteral("Folder containing .ui files")));
    EXPECT_TRUE(Help.contains(QStringLiteral("Project root directory")));
}

TEST_F(FixUiPathsTest, AFileThatIsNotUtf8StopsTheRunWithoutASummary) {
    write_test_file(path(QStringLiteral("ui/bad.ui")), QByteArray("<pixmap>a\xff.png</pixmap>"));
    int Status = -1;
    QString Errors;
    const QString Output = run_command({QStringLiteral("--root"), _root_path}, Status, &Errors);
    EXPECT_EQ(Status, 1);
    EXPECT_TRUE(Errors.contains(QStringLiteral("bad.ui is not UTF-8 text"))) << Errors.toStdString();
    EXPECT_FALSE(Output.contains(QStringLiteral("Done!")));
    EXPECT_EQ(read_test_file(path(QStringLiteral("ui/bad.ui"))), QByteArray("<pixmap>a\xff.png</pixmap>"));
}

TEST_F(FixUiPathsTest, DesignerFixPointsPicturesAtTheBundle) {
    const QString File = path(QStringLiteral("ui/OuterMostWindow.ui"));
    write_test_file(File,
                    "<iconset resource=\"../resources.qrc\"><pixmap>../resources/images/logo.png</pixmap>"
                    "<pixmap>\n  menu.png\n</pixmap><pixmap></pixmap>");
    QString Output;
    QTextStream Out(&Output);
    EXPECT_TRUE(fix_ui_for_designer(File, Out));
    EXPECT_EQ(read_test_file(File), QByteArray("<iconset resource=\"resources/qrc/resources.qrc\">"
                                               "<pixmap>:/images/logo.png</pixmap><pixmap>:/images/menu.png</pixmap>"
                                               "<pixmap></pixmap>"));
    EXPECT_EQ(Output, QStringLiteral("\u2705 Updated for Qt Designer: OuterMostWindow.ui\n"));

    // Applied again, or to a file without pictures, it changes and prints nothing.
    const QString Plain = path(QStringLiteral("ui/Plain.ui"));
    write_test_file(Plain, "<ui version=\"4.0\"/>");
    const QDateTime Old = QDateTime::currentDateTime().addDays(-2);
    for (const QString& Untouched : {File, Plain}) {
        QFile Handle(Untouched);
        ASSERT_TRUE(Handle.open(QIODevice::ReadWrite));
        ASSERT_TRUE(Handle.setFileTime(Old, QFileDevice::FileModificationTime));
        Handle.close();
        Output.clear();
        EXPECT_FALSE(fix_ui_for_designer(Untouched, Out));
        EXPECT_TRUE(Output.isEmpty());
        EXPECT_EQ(QFileInfo(Untouched).lastModified().toSecsSinceEpoch(), Old.toSecsSinceEpoch());
    }
    EXPECT_THROW(fix_ui_for_designer(path(QStringLiteral("ui/none.ui")), Out), UiFileError);
}
