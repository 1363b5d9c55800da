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
    QList<QUrl> Opened;

public slots:
    void open(const QUrl& Url) { Opened.append(Url); }
};

class RevealTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Folder.isValid());
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &Recorder, "open");
    }
    void TearDown() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }

    QString make_file(const QString& Name) {
        const QString Path = Folder.filePath(Name);
        QFile File(Path);
        EXPECT_TRUE(File.open(QIODevice::WriteOnly));
        return Path;
    }

    QTemporaryDir Folder;
    UrlRecorder Recorder;
};

}  // namespace

TEST_F(RevealTest, OpensTheFolderThatHoldsTheTarget) {
    const QString Exported = make_file(QStringLiteral("Proposal \"draft\" & notes; $(v2).docx"));
    EXPECT_TRUE(reveal_in_file_manager(Exported));
    ASSERT_TRUE(QDir().mkdir(Folder.filePath(QStringLiteral("Exports"))));
    EXPECT_TRUE(reveal_in_file_manager(Folder.filePath(QStringLiteral("Exports"))));
    const QList<QUrl> Expected{QUrl::fromLocalFile(Folder.path()), QUrl::fromLocalFile(Folder.path())};
    EXPECT_EQ(Recorder.Opened, Expected);
}

TEST_F(RevealTest, NothingToShowAnswersFalseAndOpensNothing) {
    EXPECT_FALSE(reveal_in_file_manager(Folder.filePath(QStringLiteral("missing.pdf"))));
    EXPECT_FALSE(reveal_in_file_manager(QString()));
    EXPECT_FALSE(reveal_in_file_manager(make_file(QStringLiteral("a.pdf")) + QChar(0) + QStringLiteral("b")));
    EXPECT_TRUE(Recorder.Opened.isEmpty());
}

TEST(RevealLabel, IsThePlatformsWording) {
    EXPECT_EQ(REVEAL_ACTION_LABEL, reveal_action_label());
    EXPECT_EQ(reveal_action_label(), QStringLiteral("Show in Folder"));
}

#include "test_reveal.moc"
