#include <gtest/gtest.h>
#include <QString>
#include <QStringList>

#include "utils/code_points.h"
#include "utils/text_utils.h"

TEST(SplitLines, EveryListedBreakEndsALineAndCrLfCountsOnce) {
    struct Case {
        const char* Name;
        QString Text;
        QStringList Lines;
    };
    const QList<Case> Cases = {
        {"empty", QString(), {}},
        {"one line", QStringLiteral("Rampur"), {"Rampur"}},
        {"line feed", QStringLiteral("a\nb"), {"a", "b"}},
        {"carriage return", QStringLiteral("a\rb"), {"a", "b"}},
        {"CR LF is one break", QStringLiteral("a\r\nb"), {"a", "b"}},
        {"LF CR is two", QStringLiteral("a\n\rb"), {"a", "", "b"}},
        {"vertical tab", QStringLiteral("a\vb"), {"a", "b"}},
        {"form feed", QStringLiteral("a\fb"), {"a", "b"}},
        {"file separator", QStringLiteral("a\u001cb"), {"a", "b"}},
        {"group separator", QStringLiteral("a\u001db"), {"a", "b"}},
        {"record separator", QStringLiteral("a\u001eb"), {"a", "b"}},
        {"next line", QStringLiteral("a\u0085b"), {"a", "b"}},
        {"line separator", QStringLiteral("a\u2028b"), {"a", "b"}},
        {"paragraph separator", QStringLiteral("a\u2029b"), {"a", "b"}},
        {"unit separator is no break", QStringLiteral("a\u001fb"), {"a\u001fb"}},
        {"tab is no break", QStringLiteral("a\tb"), {"a\tb"}},
        {"empty lines kept", QStringLiteral("a\n\nb"), {"a", "", "b"}},
        {"final break adds no line", QStringLiteral("a\n"), {"a"}},
        {"lone break", QStringLiteral("\n"), {""}},
        {"blanks kept", QStringLiteral(" a \n b "), {" a ", " b "}},
    };
    for (const Case& Each : Cases) {
        EXPECT_EQ(split_lines(Each.Text), Each.Lines) << Each.Name;
    }
}

TEST(Utf8Exact, GivesWhatToUtf8GivesAtItsExactSize) {
    const QList<QString> Cases = {
        QString(),
        QStringLiteral("Sentence 12 tells what the mentors did."),
        QStringLiteral("Pr\u00e9sentation \u2014 \u20ac 12\u00a0000 \u2018quoted\u2019"),
        QStringLiteral("Water \U0001F4A7 for schools \U0001F3EB"),
        // A lone surrogate of either half, at the end and in the middle.
        QString(QChar(0xD83D)),
        QStringLiteral("a") + QChar(0xDCA7) + QStringLiteral("b") + QChar(0xD83D),
    };
    for (const QString& Text : Cases) {
        EXPECT_EQ(utf8_exact(Text), Text.toUtf8()) << Text.toStdString();
    }
    // A long text takes no more room than its bytes.
    const QString Long = Cases[2].repeated(20000);
    const QByteArray Made = utf8_exact(Long);
    EXPECT_EQ(Made, Long.toUtf8());
    EXPECT_LT(Made.capacity(), Made.size() + 64);
}

// Counting the parts gives what splitting gives, across every kind of white space.
TEST(TextUtils, WhitespaceWordCountIsTheSplitsSize) {
    for (const QString& Text :
         {QString(), QStringLiteral("   "), QStringLiteral("one"), QStringLiteral("  two words  "),
          QStringLiteral("tab\tand\nline\u00a0no-break\u2003em\u3000ideographic"), QStringLiteral("a  b\r\n\r\nc")}) {
        EXPECT_EQ(whitespace_word_count(Text), split_whitespace(Text).size()) << Text.toStdString();
    }
}

// A word processor's count: each character of Chinese or Japanese a word (an ideographic
// space none), every other word as white space parts it.
TEST(TextUtils, ScriptWordCountTakesEachUnspacedCharacterAsAWord) {
    const QList<std::pair<QString, qsizetype>> Cases = {
        {QString(), 0},
        {QStringLiteral("two words"), 2},
        {QString::fromUtf8("安全饮用水"), 5},
        {QString::fromUtf8("安全　饮用水。"), 6},
        {QString::fromUtf8("Project 水井 plan"), 4},
        {QString::fromUtf8("井戸をABC守る"), 6},
    };
    for (const auto& [Text, Count] : Cases) {
        EXPECT_EQ(script_word_count(Text), Count) << Text.toStdString();
    }
}
