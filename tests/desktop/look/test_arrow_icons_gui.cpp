#include <gtest/gtest.h>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include "desktop/look/arrow_icons.h"
#include "desktop/look/theme.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temp_home.h"

namespace {

using ArrowIconTest = TempHomeTest;

int alpha_at(const QImage& Image, int X, int Y) {
    return qAlpha(Image.pixel(X, Y));
}

}  // namespace

TEST_F(ArrowIconTest, PaintsEachDirectionAtTwiceItsSize) {
    const struct {
        const char* Direction;
        int Width, Height;         // image size at scale 2
        QPoint Tip, Base, Corner;  // a point inside the tip, the middle of the base, an empty corner
        const char* FileName;
    } Cases[] = {
        {"up", 20, 12, {10, 1}, {10, 11}, {0, 0}, "arrow_up_10x6_text_muted_2x.png"},
        {"down", 20, 12, {10, 10}, {10, 0}, {0, 11}, "arrow_down_10x6_text_muted_2x.png"},
        {"left", 12, 20, {1, 10}, {11, 10}, {0, 0}, "arrow_left_10x6_text_muted_2x.png"},
        {"right", 12, 20, {10, 10}, {0, 10}, {11, 0}, "arrow_right_10x6_text_muted_2x.png"},
    };
    const QColor Muted(COLORS[QStringLiteral("text_muted")]);
    for (const auto& Case : Cases) {
        const QString Path = ArrowIconFactory::png_path(QString::fromLatin1(Case.Direction), 10, 6);
        ASSERT_FALSE(Path.isEmpty()) << Case.Direction;
        EXPECT_EQ(QFileInfo(Path).fileName(), QString::fromLatin1(Case.FileName));
        EXPECT_EQ(QFileInfo(Path).absolutePath(), ArrowIconFactory::cache_folder());
        const QImage Image(Path);
        EXPECT_EQ(Image.size(), QSize(Case.Width, Case.Height)) << Case.Direction;
        EXPECT_GT(alpha_at(Image, Case.Tip.x(), Case.Tip.y()), 0) << Case.Direction;
        EXPECT_EQ(alpha_at(Image, Case.Base.x(), Case.Base.y()), 255) << Case.Direction;
        EXPECT_EQ(alpha_at(Image, Case.Corner.x(), Case.Corner.y()), 0) << Case.Direction;
        EXPECT_EQ(QColor(Image.pixel(Case.Base)).rgb(), Muted.rgb()) << Case.Direction;
    }
}

TEST_F(ArrowIconTest, FolderIsPrivateToTheUser) {
    const QString Path = ArrowIconFactory::png_path(QStringLiteral("up"), 8, 5);
    ASSERT_FALSE(Path.isEmpty());
    EXPECT_TRUE(Path.startsWith(home() + QLatin1Char('/'))) << qPrintable(Path);
    EXPECT_FALSE(
        QFileInfo::exists(QDir::temp().filePath(QStringLiteral("tallowmere_ui/arrow_up_8x5_text_muted_2x.png"))));
    const QFile::Permissions Permissions = QFileInfo(ArrowIconFactory::cache_folder()).permissions();
    EXPECT_FALSE(Permissions &
                 (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther));
}

TEST_F(ArrowIconTest, InvalidArgumentsGiveNothing) {
    const struct {
        const char* Direction;
        int Width, Height;
    } Cases[] = {{"north", 10, 6}, {"Up", 10, 6}, {"up", 0, 6}, {"up", 10, 0}, {"left", -1, 6}};
    for (const auto& Case : Cases) {
        EXPECT_EQ(ArrowIconFactory::png_path(QString::fromLatin1(Case.Direction), Case.Width, Case.Height), QString());
        EXPECT_EQ(ArrowIconFactory::url(QString::fromLatin1(Case.Direction), Case.Width, Case.Height), QString());
    }
    EXPECT_FALSE(QFileInfo::exists(ArrowIconFactory::cache_folder()) &&
                 !QDir(ArrowIconFactory::cache_folder()).isEmpty());
    // A token name cannot lead the file out of the cache folder.
    EXPECT_EQ(ArrowIconFactory::png_path(QStringLiteral("up"), 10, 6, QStringLiteral("../../evil")), QString());
}

TEST_F(ArrowIconTest, CachedUntilTheFileGoes) {
    const QString First = ArrowIconFactory::png_path(QStringLiteral("down"), 10, 6);
    ASSERT_FALSE(First.isEmpty());
    const QDateTime Backdated = QFileInfo(First).lastModified().addSecs(-60);
    {
        QFile Existing(First);
        ASSERT_TRUE(Existing.open(QIODevice::ReadWrite));
        ASSERT_TRUE(Existing.setFileTime(Backdated, QFileDevice::FileModificationTime));
    }
    EXPECT_EQ(ArrowIconFactory::png_path(QStringLiteral("down"), 10, 6), First);
    EXPECT_EQ(QFileInfo(First).lastModified(), Backdated);  // not written again

    ASSERT_TRUE(QFile::remove(First));
    EXPECT_EQ(ArrowIconFactory::png_path(QStringLiteral("down"), 10, 6), First);
    EXPECT_TRUE(QFileInfo::exists(First));

    // The token names the file; a token without a colour falls back to text_muted.
    const QString Danger = ArrowIconFactory::png_path(QStringLiteral("down"), 10, 6, QStringLiteral("danger"));
    const QString Unknown = ArrowIconFactory::png_path(QStringLiteral("down"), 10, 6, QStringLiteral("no_such_token"));
    EXPECT_EQ(QFileInfo(Danger).fileName(), QStringLiteral("arrow_down_10x6_danger_2x.png"));
    EXPECT_EQ(QFileInfo(Unknown).fileName(), QStringLiteral("arrow_down_10x6_no_such_token_2x.png"));
    // A token name is written as it stands, "%" and digits included.
    for (const char* Token : {"a%1b", "x%5", "50%"}) {
        const QString Path = ArrowIconFactory::png_path(QStringLiteral("down"), 10, 6, QString::fromLatin1(Token));
        EXPECT_EQ(QFileInfo(Path).fileName(), QStringLiteral("arrow_down_10x6_%1_2x.png").arg(QLatin1String(Token)));
    }
    EXPECT_EQ(QColor(QImage(Danger).pixel(10, 0)).rgb(), QColor(COLORS[QStringLiteral("danger")]).rgb());
    EXPECT_EQ(QColor(QImage(Unknown).pixel(10, 0)).rgb(), QColor(COLORS[QStringLiteral("text_muted")]).rgb());
    EXPECT_EQ(ArrowIconFactory::url(QStringLiteral("down"), 10, 6), First);
}

TEST_F(ArrowIconTest, ImageCutShortByAFullDiskIsNeitherKeptNorReturned) {
    QString Path;
    {
        FileSizeLimit Limit(40);
        ASSERT_TRUE(Limit.applied());
        Path = ArrowIconFactory::png_path(QStringLiteral("left"), 12, 7);
    }
    EXPECT_EQ(Path, QString());
    EXPECT_TRUE(QDir(ArrowIconFactory::cache_folder()).isEmpty());
    // Once there is room the icon is made, not served from a cache of the failure.
    Path = ArrowIconFactory::png_path(QStringLiteral("left"), 12, 7);
    ASSERT_FALSE(Path.isEmpty());
    EXPECT_GT(QImage(Path).width(), 0);
}

TEST(ArrowIconScale, NeverBelowTwiceTheLogicalSize) {
    const struct {
        double Ratio;
        int Scale;
    } Cases[] = {{0.5, 2}, {1.0, 2}, {1.5, 2}, {2.0, 2}, {2.5, 2}, {2.6, 3}, {3.0, 3}, {3.5, 4}, {4.5, 4}};
    for (const auto& Case : Cases) {
        EXPECT_EQ(ArrowIconFactory::scale_for_ratio(Case.Ratio), Case.Scale) << Case.Ratio;
    }
}
