#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QImage>
#include <iterator>

#include "resources/resources_rc.h"

// Nothing of the bundle exists before the explicit registration (no static initializer
// registers it behind the program's back); afterwards the mark is there at its size.
TEST(ImageResources, ResolveOnlyAfterRegistration) {
    EXPECT_FALSE(QFile::exists(QStringLiteral(":/images/logo.png")));

    register_image_resources();
    register_image_resources();  // a second call changes nothing

    const QImage Logo(QStringLiteral(":/images/logo.png"));
    ASSERT_FALSE(Logo.isNull());
    EXPECT_EQ(Logo.size(), QSize(78, 79));
    EXPECT_TRUE(Logo.hasAlphaChannel());
    EXPECT_FALSE(QFile::exists(QStringLiteral(":/images/missing.png")));
    EXPECT_FALSE(QFile::exists(QStringLiteral(":/logo.png")));
}

// Every picture of the main window's layout resolves under its name, at its size, with
// an alpha channel; the registration runs in the test above or here, whichever is first.
TEST(ImageResources, EveryPictureOfTheLayoutResolves) {
    register_image_resources();
    const struct {
        const char* Name;
        int Width, Height;
    } Pictures[] = {
        {"add student.png", 139, 121},
        {"dashboard1.png", 89, 16},
        {"dashboard2.png", 94, 16},
        {"dashboardsmall1.png", 58, 58},
        {"dashboardsmall2.png", 58, 58},
        {"delete.png", 95, 107},
        {"edit.png", 108, 109},
        {"excel.png", 2000, 2000},
        {"finances1.png", 149, 17},
        {"finances2.png", 149, 17},
        {"finances3.png", 149, 17},
        {"finances4.png", 149, 17},
        {"financessmall1.png", 56, 56},
        {"financessmall2.png", 56, 56},
        {"institution1.png", 88, 18},
        {"institution2.png", 88, 18},
        {"institutionsmall1.png", 74, 56},
        {"institutionsmall2.png", 74, 56},
        {"logo.png", 78, 79},
        {"logosmall1.png", 75, 65},
        {"logosmall2.png", 75, 65},
        {"menu.png", 114, 77},
        {"pdf.png", 1784, 2038},
        {"profile.png", 2092, 2092},
        {"search.png", 65, 65},
        {"settings1.png", 74, 18},
        {"settings2.png", 74, 18},
        {"settingssmall1.png", 56, 56},
        {"settingssmall2.png", 56, 56},
        {"signout1.png", 79, 16},
        {"signout2.png", 79, 16},
        {"signoutsmall1.png", 68, 54},
        {"signoutsmall2.png", 68, 54},
        {"students1.png", 153, 18},
        {"students2.png", 153, 18},
        {"students3.png", 153, 18},
        {"students4.png", 153, 18},
        {"studentssmall1.png", 65, 56},
        {"studentssmall2.png", 65, 56},
        {"teachers1.png", 154, 17},
        {"teachers2.png", 154, 17},
        {"teachers3.png", 154, 17},
        {"teachers4.png", 154, 17},
        {"teacherssmall1.png", 65, 56},
        {"teacherssmall2.png", 65, 56},
    };
    ASSERT_EQ(std::size(Pictures), 45u);
    for (const auto& Picture : Pictures) {
        const QString Path = QStringLiteral(":/images/") + QString::fromUtf8(Picture.Name);
        const QImage Image(Path);
        ASSERT_FALSE(Image.isNull()) << Picture.Name;
        EXPECT_EQ(Image.size(), QSize(Picture.Width, Picture.Height)) << Picture.Name;
        EXPECT_TRUE(Image.hasAlphaChannel()) << Picture.Name;
    }
    // Exactly these, and no other name, under :/images/.
    EXPECT_EQ(QDir(QStringLiteral(":/images")).entryList().size(), 45);
    EXPECT_FALSE(QFile::exists(QStringLiteral(":/images/addstudent.png")));
}
