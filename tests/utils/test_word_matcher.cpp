// The word matcher against Python's difflib: the committed fixtures (written by
// tests/data/word_matcher/make_fixtures.py) and, live, seeded random pairs full of ties and
// popular words.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <random>

#include "tests/data/word_matcher/word_matcher_oracle.h"
#include "utils/text_utils.h"
#include "utils/word_matcher.h"

TEST(WordMatcher, SplitsAtTheWhiteSpaceDifflibSplitsAt) {
    // Python's str.split() and split_whitespace must agree, or the two sides number the
    // words differently.
    for (const char16_t Space :
         {u'\t',   u'\n',   u'\v',     u'\f',     u'\r',     u'\x1c',   u'\x1d',   u'\x1e',   u'\x1f',   u' ',
          u'\x85', u'\xa0', u'\u1680', u'\u2000', u'\u200a', u'\u2028', u'\u2029', u'\u202f', u'\u205f', u'\u3000'}) {
        EXPECT_EQ(split_whitespace(QStringLiteral("a") + QChar(Space) + QStringLiteral("b")),
                  (QStringList{QStringLiteral("a"), QStringLiteral("b")}))
            << int(Space);
    }
    EXPECT_EQ(split_whitespace(QStringLiteral("a\u200Bb")), QStringList{QStringLiteral("a\u200Bb")});
    EXPECT_TRUE(split_whitespace(QStringLiteral(" \t\n ")).isEmpty());
}

TEST(WordMatcher, GivesDifflibsBlocksOpcodesAndRatioForTheFixtures) {
    QFile File(QStringLiteral(TALLOWMERE_TEST_DATA_DIR "/word_matcher/fixtures.json"));
    ASSERT_TRUE(File.open(QIODevice::ReadOnly));
    const QJsonArray Fixtures = QJsonDocument::fromJson(File.readAll()).array();
    ASSERT_FALSE(Fixtures.isEmpty());
    for (const QJsonValue& Value : Fixtures) {
        const QJsonObject Fixture = Value.toObject();
        for (const std::size_t KeptRuns : KEPT_RUN_COUNTS) {
            const WordMatcher Matcher(split_whitespace(Fixture[QStringLiteral("a")].toString()),
                                      split_whitespace(Fixture[QStringLiteral("b")].toString()), KeptRuns);
            expect_difflib_result(
                Matcher, Fixture,
                Fixture[QStringLiteral("name")].toString() + QStringLiteral(", %1 kept").arg(KeptRuns));
        }
    }
}

TEST(WordMatcher, AgreesWithDifflibOnRandomPairsWithManyTiesAndPopularWords) {
    const QStringList Vocabulary{QStringLiteral("the"),     QStringLiteral("water"), QStringLiteral("well"),
                                 QStringLiteral("village"), QStringLiteral("pump"),  QStringLiteral("rare")};
    std::mt19937 Random(61);
    // Mostly the common words, rarely "rare": long lists then hold popular and scarce words.
    std::discrete_distribution<int> Pick({30, 20, 20, 15, 14, 1});
    QList<std::pair<QString, QString>> Pairs;
    for (int Index = 0; Index < 300; ++Index) {
        const auto words = [&](int Count) {
            QStringList Words;
            for (int At = 0; At < Count; ++At) {
                Words.append(Vocabulary.at(Pick(Random)));
            }
            return Words.join(u' ');
        };
        // Lengths on both sides of the 200 words from which popular words drop out.
        std::uniform_int_distribution<int> LengthA(0, 260);
        std::uniform_int_distribution<int> LengthB(0, 420);
        Pairs.append({words(LengthA(Random)), words(LengthB(Random))});
    }
    expect_difflib_agrees(Pairs);
}
