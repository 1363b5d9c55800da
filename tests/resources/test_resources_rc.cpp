#include <gtest/gtest.h>
#include <QFile>
#include <QImage>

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
