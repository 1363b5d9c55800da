#include <gtest/gtest.h>
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

// A failed comparison shows Qt's strings as their text: each test file is compiled with the
// printers first, without including them itself.
TEST(QtPrinters, StringsPrintAsTheirQuotedText) {
    EXPECT_EQ(testing::PrintToString(QStringLiteral("Tap water")), "\"Tap water\"");
    EXPECT_EQ(testing::PrintToString(QStringLiteral("Caf\u00e9 \u0928\u092e\u0938\u094d\u0924\u0947")),
              "\"Caf\u00e9 \u0928\u092e\u0938\u094d\u0924\u0947\"");
    EXPECT_EQ(testing::PrintToString(QStringLiteral("line one\nsaid \"two\"\t\\ \x01")),
              "\"line one\\nsaid \\\"two\\\"\\t\\\\ \\x01\"");
    EXPECT_EQ(testing::PrintToString(QString()), "null QString");
    EXPECT_EQ(testing::PrintToString(QStringLiteral("")), "\"\"");
    EXPECT_EQ(testing::PrintToString(QByteArray("PK\x03\x04")), "\"PK\\x03\\x04\"");
    EXPECT_EQ(testing::PrintToString(QByteArray()), "null QByteArray");
}

TEST(QtPrinters, ListsAndRecordsPrintTheirStrings) {
    EXPECT_EQ(testing::PrintToString(QStringList{QStringLiteral("Budget"), QStringLiteral("Annexes")}),
              "{ \"Budget\", \"Annexes\" }");
    EXPECT_EQ(testing::PrintToString(std::make_pair(QStringLiteral("Title"), 3)), "(\"Title\", 3)");
    EXPECT_EQ(testing::PrintToString(QList<QByteArray>{"a"}), "{ \"a\" }");
}
