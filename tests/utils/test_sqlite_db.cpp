#include <gtest/gtest.h>
#include <QTemporaryDir>
#include <utility>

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

// Texts are read by the database in place: each must live until the statement has stepped,
// through a reset and new binds, and after the statement is moved.
TEST(SqliteBind, TextsBoundInPlaceLastAsLongAsTheStatementReadsThem) {
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    SqliteConnection Db(Dir.filePath(QStringLiteral("texts.db")));
    Db.execute(QStringLiteral("CREATE TABLE t (n INTEGER, a TEXT, b TEXT)"));
    const auto TextOf = [](int Row, const char* Part) {
        return QStringLiteral("Ligne %1 \u2014 %2 \U0001F4A7 ").arg(Row).arg(QString::fromLatin1(Part)).repeated(500);
    };
    SqliteStatement Insert = Db.prepare(QStringLiteral("INSERT INTO t VALUES (?1, ?2, ?3)"));
    for (int Row = 0; Row < 3; ++Row) {
        Insert.bind(1, Row);
        Insert.bind(2, TextOf(Row, "a"));
        Insert.bind(3, TextOf(Row, "b"));
        EXPECT_FALSE(Insert.step());
        Insert.reset();
    }
    SqliteStatement Made = Db.prepare(QStringLiteral("INSERT INTO t VALUES (?1, ?2, ?3)"));
    Made.bind(1, 3);
    Made.bind(2, TextOf(3, "a"));
    Made.bind(3, TextOf(3, "b"));
    SqliteStatement Moved(std::move(Made));
    EXPECT_FALSE(Moved.step());

    SqliteStatement Rows = Db.query(QStringLiteral("SELECT n, a, b FROM t ORDER BY n"));
    int Row = 0;
    while (Rows.step()) {
        EXPECT_EQ(Rows.value(0).toInt(), Row);
        EXPECT_EQ(Rows.value(1).toString(), TextOf(Row, "a"));
        EXPECT_EQ(Rows.value(2).toString(), TextOf(Row, "b"));
        ++Row;
    }
    EXPECT_EQ(Row, 4);
}
