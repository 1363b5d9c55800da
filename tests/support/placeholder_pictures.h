#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QString>
#include <QTemporaryDir>

// A test with a folder of its own for picture files that are only named, never decoded: HTML
// that points at a picture needs the file to exist, not to be an image.
class PlaceholderPictures : public ::testing::Test {
protected:
    // A picture file (not an image: only its existence counts) in the test's folder.
    QString picture(const QString& Name) const {
        const QString Path = _folder.filePath(Name);
        QFile File(Path);
        EXPECT_TRUE(File.open(QIODevice::WriteOnly));
        File.write("not decoded");
        return Path;
    }
    // A path in the test's folder where nothing is.
    QString missing(const QString& Name) const { return _folder.filePath(Name); }

    QTemporaryDir _folder;
};
