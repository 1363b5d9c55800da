#pragma once

// Holds the word matcher to Python's difflib: the expected blocks, opcodes and ratio come
// from a fixture or from running difflib_oracle.py on the pairs given.

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <utility>

#include "utils/text_utils.h"
#include "utils/word_matcher.h"

// Matcher's results against difflib's, as difflib_oracle.py writes them.
inline void expect_difflib_result(const WordMatcher& Matcher, const QJsonObject& Expected, const QString& Name) {
    QList<MatchingBlock> Blocks;
    for (const QJsonValue& Block : Expected[QStringLiteral("blocks")].toArray()) {
        const QJsonArray Parts = Block.toArray();
        Blocks.append({Parts[0].toInteger(), Parts[1].toInteger(), Parts[2].toInteger()});
    }
    QList<WordOpcode> Opcodes;
    for (const QJsonValue& Code : Expected[QStringLiteral("opcodes")].toArray()) {
        const QJsonArray Parts = Code.toArray();
        Opcodes.append({Parts[0].toString(), Parts[1].toInteger(), Parts[2].toInteger(), Parts[3].toInteger(),
                        Parts[4].toInteger()});
    }
    EXPECT_EQ(Matcher.matching_blocks(), Blocks) << Name.toStdString();
    EXPECT_EQ(Matcher.opcodes(), Opcodes) << Name.toStdString();
    EXPECT_EQ(Matcher.ratio(), Expected[QStringLiteral("ratio")].toDouble()) << Name.toStdString();
}

// How many long runs the matcher keeps, as the tests try it: as the program makes it, and so
// few that most windows are searched row by row.
inline const std::size_t KEPT_RUN_COUNTS[] = {WordMatcher::DEFAULT_KEPT_RUNS, 2};

// What difflib_oracle.py makes of every pair (texts split at white space), in order.
inline void run_difflib_oracle(const QList<std::pair<QString, QString>>& Pairs, QJsonArray& Results) {
    const QString Python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    ASSERT_FALSE(Python.isEmpty()) << "python3 is needed (scripts/setup.sh installs it)";
    QTemporaryDir Folder;
    ASSERT_TRUE(Folder.isValid());
    QJsonArray Input;
    for (const auto& [TextA, TextB] : Pairs) {
        Input.append(QJsonObject{{QStringLiteral("a"), TextA}, {QStringLiteral("b"), TextB}});
    }
    const QString InputPath = Folder.filePath(QStringLiteral("pairs.json"));
    QFile InputFile(InputPath);
    ASSERT_TRUE(InputFile.open(QIODevice::WriteOnly));
    InputFile.write(QJsonDocument(Input).toJson(QJsonDocument::Compact));
    InputFile.close();

    QProcess Oracle;
    Oracle.start(Python, {QStringLiteral(TALLOWMERE_TEST_DATA_DIR "/word_matcher/difflib_oracle.py"), InputPath});
    ASSERT_TRUE(Oracle.waitForFinished(-1)) << Oracle.errorString().toStdString();
    ASSERT_EQ(Oracle.exitCode(), 0) << Oracle.readAllStandardError().toStdString();
    Results = QJsonDocument::fromJson(Oracle.readAllStandardOutput()).array();
    ASSERT_EQ(Results.size(), Pairs.size());
}

// Runs difflib on every pair (texts split at white space) and expects the matcher to give
// the same for each, whatever number of runs it keeps.
inline void expect_difflib_agrees(const QList<std::pair<QString, QString>>& Pairs) {
    QJsonArray Results;
    run_difflib_oracle(Pairs, Results);
    if (::testing::Test::HasFatalFailure()) {
        return;
    }
    for (qsizetype Index = 0; Index < Pairs.size(); ++Index) {
        const QStringList WordsA = split_whitespace(Pairs.at(Index).first);
        const QStringList WordsB = split_whitespace(Pairs.at(Index).second);
        for (const std::size_t KeptRuns : KEPT_RUN_COUNTS) {
            expect_difflib_result(WordMatcher(WordsA, WordsB, KeptRuns), Results.at(Index).toObject(),
                                  QStringLiteral("pair %1, %2 runs kept").arg(Index).arg(KeptRuns));
            if (::testing::Test::HasFailure()) {
                return;
            }
        }
    }
}

// A word list's fingerprint: the SHA-256 of its words one to a line.
inline QString words_digest(const QStringList& Words) {
    return QString::fromLatin1(
        QCryptographicHash::hash(Words.join(u'\n').toUtf8(), QCryptographicHash::Sha256).toHex());
}

// The variable that has difflib's answer for a kept pair worked out again and written over
// its fixture, for when the texts the test makes have changed.
inline constexpr char WRITE_DIFFLIB_FIXTURES[] = "TALLOWMERE_WRITE_DIFFLIB_FIXTURES";

// Expects the matcher to give, for one pair too large to send to Python on every run, the
// answer difflib gave once and the fixture at FixturePath keeps, with the fingerprints of
// the two word lists it was given. With WRITE_DIFFLIB_FIXTURES set, difflib is asked now
// and the fixture written first.
inline void expect_kept_difflib_answer(const QString& TextA, const QString& TextB, const QString& FixturePath) {
    const QStringList WordsA = split_whitespace(TextA);
    const QStringList WordsB = split_whitespace(TextB);
    if (qEnvironmentVariableIsSet(WRITE_DIFFLIB_FIXTURES)) {
        QJsonArray Results;
        run_difflib_oracle({{TextA, TextB}}, Results);
        if (::testing::Test::HasFatalFailure()) {
            return;
        }
        QJsonObject Answer = Results.first().toObject();
        Answer.insert(QStringLiteral("a_digest"), words_digest(WordsA));
        Answer.insert(QStringLiteral("b_digest"), words_digest(WordsB));
        QFile Output(FixturePath);
        ASSERT_TRUE(Output.open(QIODevice::WriteOnly | QIODevice::Truncate)) << FixturePath.toStdString();
        Output.write(QJsonDocument(Answer).toJson(QJsonDocument::Compact) + '\n');
    }
    QFile Input(FixturePath);
    ASSERT_TRUE(Input.open(QIODevice::ReadOnly)) << FixturePath.toStdString();
    const QJsonObject Answer = QJsonDocument::fromJson(Input.readAll()).object();
    // One literal: GCC 12 at -O2 warns falsely (array-bounds) on a std::string built by +.
    const char* const Stale =
        "the texts are not the ones difflib was given: run this test once with "
        "TALLOWMERE_WRITE_DIFFLIB_FIXTURES=1 to keep its answer for them";
    ASSERT_EQ(Answer[QStringLiteral("a_digest")].toString(), words_digest(WordsA)) << Stale;
    ASSERT_EQ(Answer[QStringLiteral("b_digest")].toString(), words_digest(WordsB)) << Stale;
    for (const std::size_t KeptRuns : KEPT_RUN_COUNTS) {
        expect_difflib_result(WordMatcher(WordsA, WordsB, KeptRuns), Answer,
                              QStringLiteral("%1 runs kept").arg(KeptRuns));
    }
}
