/*
 * Reads source files as text and fails for each angle-bracket include that names one of Qt's
 * widget headers. The forbidden names are listed from the installed Qt, and the files come from
 * two named services and a recursive walk of the headless folders. One pattern then runs over
 * every collected file, so only includes written in the file itself count.
 */
#include <gtest/gtest.h>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <QSet>

// Headless code never includes a Qt Widgets header, so it can run on worker threads and
// in tests without a display.
TEST(WidgetWall, HeadlessFoldersIncludeNoWidgetHeaders) {
    const QDir WidgetHeaders(QLibraryInfo::path(QLibraryInfo::HeadersPath) + QStringLiteral("/QtWidgets"));
    // Without this folder the set of names would be empty, and an include such as <QLabel> would
    // pass.
    ASSERT_TRUE(WidgetHeaders.exists()) << WidgetHeaders.path().toStdString();
    const QSet<QString> Forbidden = [&] {
        QSet<QString> Names;
        for (const QString& Name : WidgetHeaders.entryList(QDir::Files)) {
            Names.insert(Name);
        }
        return Names;
    }();

    const QDir Root(QStringLiteral(TALLOWMERE_SOURCE_DIR));
    const QStringList HeadlessFolders{QStringLiteral("utils"), QStringLiteral("models"), QStringLiteral("platform"),
                                      QStringLiteral("storage"), QStringLiteral("services")};
    // Services that show something themselves and may include widgets, by path from the
    // source root ("services/name.cpp"). None so far.
    const QSet<QString> ServicesWithWidgets{};
    QStringList Files;
    // Headless services outside those folders.
    for (const char* Service : {"auth/auth_service", "auth/auth_state"}) {
        for (const char* Suffix : {".h", ".cpp"}) {
            const QString Path = Root.filePath(QString::fromLatin1(Service) + QString::fromLatin1(Suffix));
            // A renamed or moved service stops the test here instead of dropping out of the scan.
            ASSERT_TRUE(QFile::exists(Path)) << Path.toStdString();
            Files << Path;
        }
    }
    for (const QString& Folder : HeadlessFolders) {
        QDirIterator It(Root.filePath(Folder), {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                        QDirIterator::Subdirectories);
        int Found = 0;
        while (It.hasNext()) {
            const QString Path = It.next();
            // Counted before the exemption, so zero means a missing or empty folder, not one whose
            // files are all exempt.
            ++Found;
            if (!ServicesWithWidgets.contains(Root.relativeFilePath(Path))) {
                Files << Path;
            }
        }
        EXPECT_GT(Found, 0) << "nothing scanned under " << Folder.toStdString();
    }
    // Group 1 leaves out the module prefix: <QtWidgets/QLabel> and <QLabel> both give QLabel.
    const QRegularExpression Include(QStringLiteral(R"(^\s*#\s*include\s*<(?:QtWidgets/)?([^>]+)>)"),
                                     QRegularExpression::MultilineOption);
    for (const QString& Path : Files) {
        QFile File(Path);
        ASSERT_TRUE(File.open(QIODevice::ReadOnly)) << Path.toStdString();
        const QString Text = QString::fromUtf8(File.readAll());
        auto Matches = Include.globalMatch(Text);
        while (Matches.hasNext()) {
            const auto Match = Matches.next();
            // The whole match is tested too, because <QtWidgets/private/qwidget_p.h> gives a group
            // 1 that is not among the listed names.
            EXPECT_FALSE(Match.captured(0).contains(QStringLiteral("QtWidgets")) ||
                         Forbidden.contains(Match.captured(1)))
                << Root.relativeFilePath(Path).toStdString() << " includes " << Match.captured(1).toStdString();
        }
    }
}
