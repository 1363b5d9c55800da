#include <gtest/gtest.h>

#include <QDate>
#include <stdexcept>

#include "services/ai/selection_expand.h"
#include "services/quality/import_fact_check.h"

using namespace selection_expand;

namespace {

// A model stand-in: the replies in order (none: no answer), and every user prompt it got.
struct ScriptedModel {
    QList<std::optional<QString>> Replies;
    QStringList Prompts;

    Complete function() {
        return [this](const QString&, const QString& User, int NumPredict, double Temperature) {
            EXPECT_EQ(NumPredict, EXPAND_NUM_PREDICT);
            EXPECT_DOUBLE_EQ(Temperature, EXPAND_TEMPERATURE);
            Prompts.append(User);
            return Prompts.size() <= Replies.size() ? Replies.at(Prompts.size() - 1) : std::optional<QString>();
        };
    }
};

const QString PASSAGE = QStringLiteral("We run farmer field schools in Jharkhand.");

// Sentences of eleven words each, every word made up and used once, so that no sentence
// repeats another or the passage. Topic keeps the words of two calls apart.
QString fresh_sentences(int Sentences, const QString& Topic) {
    static int Serial = 0;
    const auto token = [](int Number) {
        QString Word;
        for (int Digit = 0; Digit < 3; ++Digit) {
            Word.prepend(QChar('a' + Number % 26));
            Number /= 26;
        }
        return Word;
    };
    QStringList Result;
    for (int Index = 0; Index < Sentences; ++Index) {
        QStringList Words = {QStringLiteral("Farmers"), Topic};
        for (int Word = 0; Word < 8; ++Word) {
            Words.append(token(Serial++));
        }
        Result.append(Words.join(QLatin1Char(' ')) + QStringLiteral(" well."));
    }
    return Result.join(QLatin1Char(' '));
}

}  // namespace

TEST(ExpandWordCount, CountsLatinRunsAndApostrophes) {
    const struct {
        QString Text;
        int Words;
    } Cases[] = {
        {"don't", 1},
        {"co-operate", 2},
        {"12,000", 2},
        {QStringLiteral("Caf\u00e9"), 1},
        {QStringLiteral("\u2014"), 0},
        {QStringLiteral("\u0915\u093F\u0938\u093E\u0928"), 0},
        {QStringLiteral("\u201CQuoted\u201D words"), 2},
        {QString(), 0},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(word_count(Case.Text), Case.Words) << Case.Text.toStdString();
    }
}

TEST(ExpandSentences, SplitsOnlyAfterEndMarksFollowedBySpace) {
    EXPECT_EQ(_sentences("One.Two. Three?  Four"), QStringList({"One.Two.", "Three?", "Four"}));
    EXPECT_EQ(_sentences("  no end mark here "), QStringList({"no end mark here"}));
    EXPECT_TRUE(_sentences(QString()).isEmpty());
    EXPECT_EQ(_key(QStringLiteral("Caf\u00e9, 2024!")), QStringLiteral("caf 2024"));
}

TEST(ExpandTopUp, ProseFirstThenNeutralAndNeverASentenceAlreadyHeld) {
    const FactList Facts = {{"Mission", "We help farmers grow more food. Short one"},
                            {"ApproachDescription", "Field schools meet every week in each village"}};
    const QStringList One = _top_up(PASSAGE, {}, Facts, 1);
    EXPECT_EQ(One, QStringList({"We help farmers grow more food."}));

    const QStringList More = _top_up(QStringLiteral("we help FARMERS grow more food!"), {}, Facts, 10);
    ASSERT_FALSE(More.isEmpty());
    EXPECT_EQ(More.first(), QStringLiteral("Field schools meet every week in each village."));
}

TEST(ExpandTopUp, OfflineClicksNeverRepeatANeutralSentence) {
    // Three clicks, each on the grown passage: 5, 6 and then the last 5 neutral sentences;
    // the third click gives fewer words rather than a sentence the passage already holds.
    QString Passage = PASSAGE;
    const int Expected[] = {117, 113, 90};
    for (int Click = 0; Click < 3; ++Click) {
        const QString Grown = expand_passage(Passage);
        EXPECT_EQ(word_count(Grown) - word_count(Passage), Expected[Click]) << Click;
        Passage = Grown;
    }
    for (const QString& Sentence : NEUTRAL_SENTENCES) {
        EXPECT_EQ(Passage.count(Sentence), 1) << Sentence.toStdString();
    }
    EXPECT_EQ(expand_passage(Passage), Passage + QLatin1Char(' '));
}

TEST(ExpandClean, RemovesPreambleMarksAndQuotes) {
    EXPECT_EQ(_clean(QStringLiteral("Certainly. Below is more text:\n\u201CWe train women farmers.\u201D")),
              QStringLiteral("We train women farmers."));
    EXPECT_EQ(_clean(QStringLiteral("```Sure, here is the continuation: **Bold** words __here__.```")),
              QStringLiteral("Bold words here."));
    EXPECT_EQ(_clean(QStringLiteral("## Heading\nThe text goes on.")), QStringLiteral("Heading The text goes on."));
    EXPECT_EQ(_clean(std::nullopt), QString());
}

TEST(ExpandAccept, DropsUnbackedFiguresRepeatsCutsAndMetaTalk) {
    const AllowedFacts Allowed = build_allowed_facts({PASSAGE}, QDate(2026, 12, 17));
    const QString Good = QStringLiteral("Each school meets weekly so that farmers can compare their plots.");
    const QString Reply = Good + QStringLiteral(" We reached 4,500 farmers last season.") +
                          QStringLiteral(" WE RUN FARMER FIELD SCHOOLS IN JHARKHAND!") +
                          QStringLiteral(" As an AI language model I cannot know more.") +
                          QStringLiteral(" The groups then share seed and");
    EXPECT_EQ(_accept(Reply, PASSAGE, {}, &Allowed), QStringList({Good}));
    // Without allowed facts the figure is no reason to drop a sentence.
    EXPECT_EQ(_accept(Reply, PASSAGE, {}, nullptr),
              QStringList({Good, QStringLiteral("We reached 4,500 farmers last season.")}));
}

TEST(ExpandPrompt, ListsAtMostTwelveFactsAndTheRetryLine) {
    FactList Facts;
    for (int Index = 1; Index <= 14; ++Index) {
        Facts.append({QStringLiteral("F%1").arg(Index), Index == 2 ? QString() : QStringLiteral("v%1").arg(Index)});
    }
    const auto [System, User] = build_expand_prompt(QStringLiteral("  Text here.  "), Facts, {EXPAND_RETRY_REASON});
    EXPECT_EQ(System, EXPAND_SYSTEM_PROMPT);
    EXPECT_TRUE(User.startsWith(QStringLiteral("Passage:\nText here.\n\nFacts you may use:\n- F1: v1\n- F3: v3")));
    // Twelve non-empty facts: F1 and F3 to F13.
    EXPECT_TRUE(User.contains(QStringLiteral("- F13: v13\n\n")));
    EXPECT_FALSE(User.contains(QStringLiteral("F14")));
    EXPECT_TRUE(User.endsWith(QStringLiteral("fix them: ") + EXPAND_RETRY_REASON + QStringLiteral(".")));
}

TEST(ExpandPassage, ModelPhaseStopsAsTheRulesSay) {
    const QString Hundred = fresh_sentences(10, QStringLiteral("women"));  // 110 words
    const QString Eighty = fresh_sentences(7, QStringLiteral("youth"));    // 77 words
    const QString Twenty = fresh_sentences(3, QStringLiteral("elder"));    // 33 words
    const struct {
        const char* Name;
        QList<std::optional<QString>> Replies;
        int Requests;
        QList<bool> RetryLine;  // per request
    } Cases[] = {
        {"no answer ends the phase", {std::nullopt, Hundred}, 1, {false}},
        {"enough at once", {Hundred}, 1, {false}},
        {"two replies reach the promise", {Eighty, Twenty}, 2, {false, false}},
        {"replies that only repeat", {PASSAGE, PASSAGE, PASSAGE}, 3, {false, true, true}},
        {"retry line stays once set",
         {PASSAGE, fresh_sentences(5, QStringLiteral("youth")), QString()},
         3,
         {false, true, true}},
    };
    for (const auto& Case : Cases) {
        ScriptedModel Model{Case.Replies, {}};
        const QString Result = expand_passage(PASSAGE, Model.function());
        EXPECT_EQ(Model.Prompts.size(), Case.Requests) << Case.Name;
        for (int Index = 0; Index < Model.Prompts.size() && Index < Case.RetryLine.size(); ++Index) {
            EXPECT_EQ(Model.Prompts.at(Index).contains(EXPAND_RETRY_REASON), Case.RetryLine.at(Index))
                << Case.Name << " request " << Index;
        }
        EXPECT_TRUE(Result.startsWith(PASSAGE + QLatin1Char(' '))) << Case.Name;
        EXPECT_GE(word_count(Result) - word_count(PASSAGE), EXPAND_MIN_NEW_WORDS) << Case.Name;
    }
}

TEST(ExpandPassage, LaterPromptShowsAcceptedWordsAfterThePassage) {
    const QString Sixty = fresh_sentences(5, QStringLiteral("youth"));
    ScriptedModel Model{{QString(), Sixty, QString()}, {}};
    expand_passage(PASSAGE, Model.function());
    ASSERT_EQ(Model.Prompts.size(), 3);
    EXPECT_TRUE(Model.Prompts.at(2).startsWith(QStringLiteral("Passage:\n") + PASSAGE + QLatin1Char(' ') + Sixty));
}

TEST(ExpandPassage, ThrowingModelFallsBackToTheTopUp) {
    int Calls = 0;
    const Complete Throws = [&Calls](const QString&, const QString&, int, double) -> std::optional<QString> {
        ++Calls;
        throw std::runtime_error("connection refused");
    };
    const QString Result = expand_passage(PASSAGE, Throws);
    EXPECT_EQ(Calls, 1);
    EXPECT_EQ(Result, PASSAGE + QLatin1Char(' ') + NEUTRAL_SENTENCES.mid(0, 5).join(QLatin1Char(' ')));
}

TEST(ExpandPassage, JoinNameRuleAndLineBreaks) {
    EXPECT_EQ(expand_passage(QString()), NEUTRAL_SENTENCES.mid(0, 5).join(QLatin1Char(' ')));
    EXPECT_EQ(expand_passage(QStringLiteral("  Text.  "), {}, {}, nullptr, 0), QStringLiteral("  Text. "));
    EXPECT_EQ(expand_passage(PASSAGE + QStringLiteral(" \n\n")), expand_passage(PASSAGE) + QStringLiteral("\n\n"));

    // The organisation is named in the passage, so the addition does not name it again.
    const FactList Facts = {{"NGOName", "Green Fields Trust"},
                            {"Mission", "Green Fields Trust helps small farmers grow more food every year."}};
    const QString Named = QStringLiteral("Green Fields Trust works in Ranchi.");
    const QString Result = expand_passage(Named, {}, Facts);
    EXPECT_EQ(Result.count(QStringLiteral("Green Fields Trust")), 1);
}
