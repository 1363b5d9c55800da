#include <gtest/gtest.h>
#include <QTemporaryDir>

#include "utils/sqlite_db.h"

// What each kind of value becomes in the database. A QVariant holding a null QString is
// not null on Qt 6, so it binds as empty text; only an invalid or typed-null QVariant
// binds as NULL.
TEST(SqliteBind, EachValueKindBindsAsItsStorageClass) {
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    SqliteConnection Db(Dir.filePath(QStringLiteral("bind.db")));
    const struct {
        const char* Name;
        QVariant Value;
        const char* Type;
        const char* Quoted;
    } Cases[] = {
        {"invalid", QVariant(), "null", "NULL"},
        {"typed null", QVariant(QMetaType::fromType<QString>()), "null", "NULL"},
        {"null text", QVariant(QString()), "text", "''"},
        {"empty text", QVariant(QStringLiteral("")), "text", "''"},
        {"text", QVariant(QStringLiteral("caf\u00e9")), "text", "'caf\u00e9'"},
        {"bool", QVariant(true), "integer", "1"},
        {"large integer", QVariant(qint64(1) << 40), "integer", "1099511627776"},
        {"double", QVariant(2.5), "real", "2.5"},
        {"bytes", QVariant(QByteArray("\x01\xff", 2)), "blob", "X'01FF'"},
    };
    for (const auto& Case : Cases) {
        SqliteStatement Statement = Db.query(QStringLiteral("SELECT typeof(?1), quote(?1)"), {Case.Value});
        ASSERT_TRUE(Statement.step());
        EXPECT_EQ(Statement.value(0).toString(), QString::fromLatin1(Case.Type)) << Case.Name;
        EXPECT_EQ(Statement.value(1).toString(), QString::fromUtf8(Case.Quoted)) << Case.Name;
    }
}
