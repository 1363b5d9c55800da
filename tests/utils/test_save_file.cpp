#include <gtest/gtest.h>
#include <QFile>
#include <QFileInfo>
#include <functional>

#include "platform/config.h"
#include "services/local/secure_storage.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temp_home.h"

using StoresOnAFullDisk = TempHomeTest;

// A save that cannot write its whole file raises the store's error and leaves the file it
// would have replaced exactly as it was, so the values saved before are still there.
TEST_F(StoresOnAFullDisk, SaveThatStopsPartWayFailsAndKeepsTheOldFile) {
    const QString Long(600, QLatin1Char('x'));  // every file is well over the limit
    const struct {
        const char* Name;
        QString File;
        std::function<void(const QString&)> Save;
        std::function<QString()> Read;
    } Cases[] = {
        {"settings", QStringLiteral("config.json"),
         [](const QString& Value) {
             AppConfig Config = AppConfig::load();
             Config.font_family = Value;
             try {
                 Config.save();
             } catch (const ConfigError&) {
                 throw std::runtime_error("the store's error");
             }
         },
         [] { return AppConfig::load().font_family.value(); }},
        {"secure store", QStringLiteral("secure_data.enc"),
         [](const QString& Value) {
             try {
                 SecureStorage().add_sensitive_field(QStringLiteral("api_key"), Value);
             } catch (const SecureStorageError&) {
                 throw std::runtime_error("the store's error");
             }
         },
         [] { return SecureStorage().get_sensitive_field(QStringLiteral("api_key")); }},
    };
    for (const auto& Case : Cases) {
        const QString Path = temp_home().data_dir() + QLatin1Char('/') + Case.File;
        Case.Save(QStringLiteral("old ") + Long);
        const QByteArray Before = read_test_file(Path);
        ASSERT_GT(Before.size(), 200) << Case.Name;
        {
            FileSizeLimit Limit(100);
            ASSERT_TRUE(Limit.applied());
            EXPECT_THROW(Case.Save(QStringLiteral("new ") + Long), std::runtime_error) << Case.Name;
        }
        EXPECT_TRUE(read_test_file(Path) == Before) << Case.Name << ": the old file was replaced";
        EXPECT_EQ(Case.Read().toStdString(), "old " + Long.toStdString()) << Case.Name;
        // Nothing half-written is left beside it.
        const QStringList Left = QFileInfo(Path).dir().entryList({Case.File + QStringLiteral("*")}, QDir::Files);
        EXPECT_EQ(Left.join(u' ').toStdString(), Case.File.toStdString()) << Case.Name;
    }
}
