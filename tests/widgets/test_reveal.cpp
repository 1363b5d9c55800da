/*
 * Checks that reveal_in_file_manager opens the folder around its target and returns false when
 * there is nothing to show. For the length of each fixture test, QDesktopServices hands file URLs
 * to a recorder, so no file manager starts and the URLs can be compared.
 */
#include <gtest/gtest.h>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include "widgets/reveal.h"

namespace {

// Stands in for the desktop: records every file URL it is asked to open.
class UrlRecorder : public QObject {
    Q_OBJECT

public:
    // Kept in order and with repeats, so a second opening of the same folder is counted.
    QList<QUrl> Opened;

public slots:
    // Must be a slot in a Q_OBJECT class, since setUrlHandler() finds it by the name "open".
    void open(const QUrl& Url) { Opened.append(Url); }
};

class RevealTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp skips the test body, which could not work without the folder.
        ASSERT_TRUE(_folder.isValid());
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &_recorder, "open");
    }
    // The handler is set for the whole process and must be removed before the recorder is
    // destroyed.
    void TearDown() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }

    // Creates an empty file, closed again when File goes out of scope.
    QString make_file(const QString& Name) {
        const QString Path = _folder.filePath(Name);
        QFile File(Path);
        EXPECT_TRUE(File.open(QIODevice::WriteOnly));
        return Path;
    }

    QTemporaryDir _folder;
    UrlRecorder _recorder;
};

}  // namespace

TEST_F(RevealTest, OpensTheFolderThatHoldsTheTarget) {
    // Quotes, spaces, & and $( ) mean something to a shell or a URL; the folder opened must be the
    // same regardless.
    const QString Exported = make_file(QStringLiteral("Proposal \"draft\" & notes; $(v2).docx"));
    EXPECT_TRUE(reveal_in_file_manager(Exported));
    ASSERT_TRUE(QDir().mkdir(_folder.filePath(QStringLiteral("Exports"))));
    // A folder is treated like a file: its parent is opened, not the folder itself.
    EXPECT_TRUE(reveal_in_file_manager(_folder.filePath(QStringLiteral("Exports"))));
    const QList<QUrl> Expected{QUrl::fromLocalFile(_folder.path()), QUrl::fromLocalFile(_folder.path())};
    EXPECT_EQ(_recorder.Opened, Expected);
}

TEST_F(RevealTest, NothingToShowAnswersFalseAndOpensNothing) {
    EXPECT_FALSE(reveal_in_file_manager(_folder.filePath(QStringLiteral("missing.pdf"))));
    EXPECT_FALSE(reveal_in_file_manager(QString()));
    // The file a.pdf exists, so a path cut off at the null character would name a real file; the
    // answer must still be false.
    EXPECT_FALSE(reveal_in_file_manager(make_file(QStringLiteral("a.pdf")) + QChar(0) + QStringLiteral("b")));
    EXPECT_TRUE(_recorder.Opened.isEmpty());
}

TEST(RevealLabel, IsThePlatformsWording) {
    // The constant and the function must agree, and the next line fixes their wording for this
    // platform.
    EXPECT_EQ(REVEAL_ACTION_LABEL, reveal_action_label());
    EXPECT_EQ(reveal_action_label(), QStringLiteral("Show in Folder"));
}

#include "test_reveal.moc"
