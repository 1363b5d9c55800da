#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QHash>
#include <QRegularExpression>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <ostream>
#include <stdexcept>
#include <thread>

#include "services/quality/proposal_house_rules.h"
#include "services/quality/sentence_meaning.h"
#include "tests/services/quality/long_proposal.h"

using namespace sentence_meaning_detail;

inline void PrintTo(const QStringList& Value, std::ostream* Out) {
    *Out << '[' << Value.join(QStringLiteral("|")).toStdString() << ']';
}

namespace {

QString text(const char* Utf8) {
    return QString::fromUtf8(Utf8);
}

// ---- The lexical rule ------------------------------------------------------------------

TEST(MeaningWords, StemsFiguresAndKeys) {
    const QList<std::pair<const char*, const char*>> Stems = {
        {"trains", "train"}, {"trained", "train"},   {"training", "train"}, {"trainings", "train"},
        {"cities", "city"},  {"supplied", "supply"}, {"doing", "doing"},    {"tries", "tri"},
        {"news", "news"},    {"12345", "12345"},     {"women", "women"},    {"stations", "station"},
    };
    for (const auto& [Word, Stem] : Stems) {
        EXPECT_EQ(stem(text(Word)), text(Stem)) << Word;
    }
    EXPECT_EQ(figures_in(text("1,200 farmers, 3.5 acres and 12. More")), (QSet<QString>{"1200", "3.5", "12"}));
    EXPECT_TRUE(figures_in(text("No digits here")).isEmpty());
    EXPECT_EQ(key(text("Trained 1,200 farmers!")), key(text("trained 1 200 farmers")));
    EXPECT_EQ(key(QString()).size(), 40);
    EXPECT_DOUBLE_EQ(overlap({}, {"a"}), 0.0);
    EXPECT_EQ(stemmed_words(text("We train women farmers in organic composting")),
              stemmed_words(text("Women farmers were trained in organic composting")));
}

TEST(MeaningWords, SameMeaningByWordsAndFigures) {
    const LexicalMeaningChecker Checker;
    struct PairCase {
        const char* Sentence;
        const char* Other;
        bool IsSame;
    };
    const QList<PairCase> Cases = {
        {"We train women farmers in organic composting.", "Women farmers were trained in organic composting!", true},
        {"We train 200 women farmers in organic composting.", "We train 300 women farmers in organic composting.",
         false},
        {"We train 200 women farmers in organic composting.", "We train women farmers in organic composting.", false},
        {"Our 12 wells serve 300 homes.", "our 12 wells serve 300 HOMES", true},
        {"200 300 400 500.", "200 300 400 500.", false},
        {"Wells serve homes.", "Wells serve homes.", false},
        // Same figures: a share of 4 in 7 stems suffices.
        {"In 2024 we dug 12 wells for Khunti hamlets near rivers.", "In 2024 masons dug 12 wells for Khunti hamlets.",
         true},
        // Without figures the same share is not enough.
        {"We dug wells for Khunti hamlets near rivers.", "Masons dug wells for Khunti hamlets.", false},
    };
    for (const PairCase& Case : Cases) {
        EXPECT_EQ(Checker.is_same_meaning(text(Case.Sentence), text(Case.Other)), Case.IsSame) << Case.Sentence;
    }
}

TEST(MeaningWords, DropRepeatsLineByLine) {
    const LexicalMeaningChecker Checker;
    EXPECT_EQ(Checker.drop_repeats(QString()), std::make_pair(QString(), QStringList()));
    const QString Earlier = text("We train women farmers in organic composting.");
    const auto [Text, Removed] = Checker.drop_repeats(
        text("Women farmers were trained in organic composting. Wells in Khunti hamlets dry up early.\n\n"
             "Khunti hamlets' wells dry up early. Women farmers trained in organic composting."),
        {Earlier});
    EXPECT_EQ(Text, text("Wells in Khunti hamlets dry up early.\n\nKhunti hamlets' wells dry up early."));
    EXPECT_EQ(Removed, (QStringList{"Women farmers were trained in organic composting.",
                                    "Women farmers trained in organic composting."}));
    EXPECT_FALSE(Text.contains(Earlier));
}

// ---- The embedding checker -------------------------------------------------------------

// Sentences with known stemmed-word shares: A and each B share 2 of 10 stems (0.2), A and
// each C share 1 of 11 (0.09).
const QString A = QStringLiteral("Alpha bravo charlie delta echo foxtrot.");
const QString B = QStringLiteral("Alpha bravo golf hotel india juliet.");
const QString C = QStringLiteral("Alpha kilo lima mike november oscar.");

// A callback that answers from a table and counts its calls.
struct VectorTable {
    QHash<QString, QList<double>> Vectors;
    std::atomic<int> Calls{0};
    QList<QStringList> Batches;

    EmbedFn callback() {
        return [this](const QStringList& Texts) -> std::optional<QList<QList<double>>> {
            ++Calls;
            Batches << Texts;
            QList<QList<double>> Result;
            for (const QString& Sentence : Texts) {
                Result << Vectors.value(Sentence);
            }
            return Result;
        };
    }
};

QList<double> at_cosine(double Cosine) {
    return {Cosine, std::sqrt(1.0 - Cosine * Cosine)};
}

TEST(EmbeddingChecker, ThresholdsAtTheirEdges) {
    struct EdgeCase {
        double Cosine;
        const QString* Other;
        bool IsSame;
    };
    const QList<EdgeCase> Cases = {
        {0.92, &B, true}, {0.9199, &B, false}, {0.96, &C, false}, {0.97, &C, true}, {0.93, &B, true}, {0.93, &C, false},
    };
    for (const EdgeCase& Case : Cases) {
        VectorTable Table;
        Table.Vectors = {{A, {1.0, 0.0}}, {*Case.Other, at_cosine(Case.Cosine)}};
        EmbeddingMeaningChecker Checker(Table.callback());
        // One pair per batch keeps the baseline at its first pair's cosine; start it at 0.
        Checker.prepare({A});
        Checker.prepare({*Case.Other});
        EXPECT_DOUBLE_EQ(Checker.baseline(), 0.0);
        EXPECT_EQ(Checker.is_same_meaning(A, *Case.Other), Case.IsSame) << Case.Cosine;
    }
}

TEST(EmbeddingChecker, BaselineLiftsTheThreshold) {
    VectorTable Table;
    EmbeddingMeaningChecker Checker(Table.callback());
    Table.Vectors = {{A, {1.0, 0.0}}, {B, at_cosine(0.98)}};
    // A batch of the pair itself: the baseline becomes its cosine, 0.98, so the threshold is
    // 1.04 and even this near-identical pair fails.
    Checker.prepare({A, B});
    EXPECT_NEAR(Checker.baseline(), 0.98, 1e-12);
    EXPECT_FALSE(Checker.is_same_meaning(A, B));
    // A sentence never prepared is judged by the word rules alone.
    EXPECT_FALSE(Checker.is_same_meaning(A, C));
}

TEST(EmbeddingChecker, BatchesSendOnlyNewCheckableSentencesOnce) {
    VectorTable Table;
    Table.Vectors = {{A, {1.0, 0.0}}, {B, {0.0, 1.0}}};
    EmbeddingMeaningChecker Checker(Table.callback());
    Checker.prepare({});
    Checker.prepare({QStringLiteral("Heading"), QStringLiteral("Two words.")});
    EXPECT_EQ(Table.Calls, 0);
    Checker.prepare({A, A, A, B});
    ASSERT_EQ(Table.Batches.size(), 1);
    EXPECT_EQ(Table.Batches.first(), (QStringList{A, B}));
    Checker.prepare({B, A});
    EXPECT_EQ(Table.Calls, 1);
    EXPECT_TRUE(Checker.IsAvailable);

    // Two spellings of one key are both sent; the later vector is kept.
    const QString Loud = A.toUpper();
    Table.Vectors.insert(Loud, {0.0, 1.0});
    const QString Fresh = QStringLiteral("Papa quebec romeo sierra tango.");
    const QString FreshLoud = QStringLiteral("PAPA quebec romeo sierra tango!");
    Table.Vectors.insert(Fresh, {1.0, 0.0});
    Table.Vectors.insert(FreshLoud, {0.0, 1.0});
    Checker.prepare({Fresh, FreshLoud});
    EXPECT_EQ(Table.Batches.last(), (QStringList{Fresh, FreshLoud}));
    EXPECT_EQ(Checker.cache_size(), 3);
}

TEST(EmbeddingChecker, UnusableVectorsAreNotCached) {
    VectorTable Table;
    Table.Vectors = {{A, {0.0, 0.0}}, {B, {1.0, std::nan("")}}, {C, {1.0, 0.0}}};
    EmbeddingMeaningChecker Checker(Table.callback());
    Checker.prepare({A, B, C});
    EXPECT_EQ(Checker.cache_size(), 1);
    EXPECT_DOUBLE_EQ(Checker.baseline(), 0.0);  // one usable vector makes no pair
    Checker.prepare({A, C});
    EXPECT_EQ(Table.Batches.last(), QStringList{A});
    EXPECT_DOUBLE_EQ(dot({1.0, 0.0}, {1.0, 0.0, 0.0}), 0.0);
    EXPECT_TRUE(normalise({}).isEmpty());
}

TEST(EmbeddingChecker, AFailedBatchMakesTheCheckerUnavailable) {
    const QList<std::pair<const char*, EmbedFn>> Failures = {
        {"throws",
         [](const QStringList&) -> std::optional<QList<QList<double>>> { throw std::runtime_error("server gone"); }},
        {"nothing", [](const QStringList&) -> std::optional<QList<QList<double>>> { return std::nullopt; }},
        {"empty", [](const QStringList&) -> std::optional<QList<QList<double>>> { return QList<QList<double>>(); }},
        {"short",
         [](const QStringList&) -> std::optional<QList<QList<double>>> {
             return QList<QList<double>>{{1.0, 0.0}, {1.0, 0.0}};
         }},
    };
    for (const auto& [Name, Failing] : Failures) {
        const auto& Failure = Failing;
        int Calls = 0;
        bool IsFailing = false;
        EmbeddingMeaningChecker Checker([&](const QStringList& Texts) -> std::optional<QList<QList<double>>> {
            ++Calls;
            if (IsFailing) {
                return Failure(Texts);
            }
            return QList<QList<double>>{{1.0, 0.0}, at_cosine(0.975)};
        });
        Checker.prepare({A, C});
        IsFailing = true;
        Checker.prepare(
            {B, QStringLiteral("Bravo golf hotel india juliet kilo."), QStringLiteral("Kilo lima mike nine.")});
        EXPECT_FALSE(Checker.IsAvailable) << Name;
        EXPECT_EQ(Checker.cache_size(), 2) << Name;
        Checker.prepare({QStringLiteral("Uniform victor whiskey xray yankee.")});
        EXPECT_EQ(Calls, 2) << Name;
        // The pair cached before the failure is still compared by the model rule: the
        // baseline is that pair's own cosine, so raise nothing and test the cache instead.
        EXPECT_EQ(Checker.is_same_meaning(A, C), 0.975 >= Checker.baseline() + SAME_MEANING_MARGIN) << Name;
    }
}

TEST(EmbeddingChecker, CacheIsEmptiedWholeAboveItsLimit) {
    const auto Sentences = [](int From, int Count) {
        QStringList List;
        for (int Index = From; Index < From + Count; ++Index) {
            List << QStringLiteral("Sentence number w%1 about wells and farmers.").arg(Index);
        }
        return List;
    };
    const EmbedFn Unit = [](const QStringList& Texts) -> std::optional<QList<QList<double>>> {
        return QList<QList<double>>(Texts.size(), QList<double>{1.0});
    };
    EmbeddingMeaningChecker Emptied(Unit);
    Emptied.prepare(Sentences(0, 3990));
    EXPECT_EQ(Emptied.cache_size(), 3990);
    Emptied.prepare(Sentences(3990, 20));
    EXPECT_EQ(Emptied.cache_size(), 20);

    EmbeddingMeaningChecker Kept(Unit);
    Kept.prepare(Sentences(0, 3980));
    Kept.prepare(Sentences(3980, 20));
    EXPECT_EQ(Kept.cache_size(), 4000);
    // The baseline counts pairs within batches only: the first 40 usable vectors each time.
    EXPECT_DOUBLE_EQ(Kept.baseline(), 1.0);
}

TEST(EmbeddingChecker, BaselineCountsTheFirstFortyVectors) {
    QStringList Fifty;
    for (int Index = 0; Index < 50; ++Index) {
        Fifty << QStringLiteral("Sentence number w%1 about wells and farmers.").arg(Index);
    }
    // The first 40 vectors are equal (cosine 1), the last 10 opposite: were any of them
    // counted, the mean would fall below 1.
    EmbeddingMeaningChecker Checker([](const QStringList& Texts) -> std::optional<QList<QList<double>>> {
        if (Texts.size() == 2) {
            return QList<QList<double>>{{1.0}, {-1.0}};
        }
        QList<QList<double>> Vectors;
        for (qsizetype Index = 0; Index < Texts.size(); ++Index) {
            Vectors << QList<double>{Index < 40 ? 1.0 : -1.0};
        }
        return Vectors;
    });
    Checker.prepare(Fifty);
    EXPECT_DOUBLE_EQ(Checker.baseline(), 1.0);
    // A second batch of two opposite vectors adds one pair of -1: (780 - 1) / 781.
    Checker.prepare({QStringLiteral("Another sentence about wells and farmers here."),
                     QStringLiteral("Yet another sentence about wells and farmers.")});
    EXPECT_NEAR(Checker.baseline(), 779.0 / 781.0, 1e-12);
}

TEST(EmbeddingChecker, ComparisonsNeverWaitForASlowModel) {
    std::atomic<int> InFlight{0};
    std::atomic<int> Calls{0};
    EmbeddingMeaningChecker Checker([&](const QStringList& Texts) -> std::optional<QList<QList<double>>> {
        ++InFlight;
        ++Calls;
        QThread::msleep(400);
        --InFlight;
        return QList<QList<double>>(Texts.size(), QList<double>{1.0, 0.0});
    });
    Checker.prepare({A, B});
    const bool IsSame = Checker.is_same_meaning(A, B);
    std::vector<std::thread> Workers;
    for (int Worker = 0; Worker < 3; ++Worker) {
        Workers.emplace_back([&Checker, Worker] {
            Checker.prepare({QStringLiteral("Worker w%1 writes about wells and farmers.").arg(Worker), A});
        });
    }
    while (InFlight.load() == 0) {
        QThread::msleep(1);
    }
    QElapsedTimer Timer;
    Timer.start();
    int Compared = 0;
    while (InFlight.load() > 0 && Compared < 2000) {
        EXPECT_EQ(Checker.is_same_meaning(A, B), IsSame);
        EXPECT_GT(Checker.baseline(), 0.99);
        ++Compared;
    }
    EXPECT_EQ(Compared, 2000);
    EXPECT_LT(Timer.elapsed(), 300);
    for (std::thread& Worker : Workers) {
        Worker.join();
    }
    EXPECT_EQ(Calls, 4);
    EXPECT_EQ(Checker.cache_size(), 5);
}

TEST(EmbeddingChecker, FactoryChoosesByCallback) {
    EXPECT_NE(dynamic_cast<LexicalMeaningChecker*>(MeaningCheckerFactory::create().get()), nullptr);
    EXPECT_NE(dynamic_cast<LexicalMeaningChecker*>(MeaningCheckerFactory::create(nullptr).get()), nullptr);
    const EmbedFn Failing = [](const QStringList&) -> std::optional<QList<QList<double>>> { return std::nullopt; };
    EXPECT_NE(dynamic_cast<EmbeddingMeaningChecker*>(MeaningCheckerFactory::create(Failing).get()), nullptr);
}

}  // namespace

// Sentences drawn from a few words and figures, so that many share stems, figures or both:
// what drop_repeats keeps is what comparing every new sentence with every earlier kept one
// keeps.
TEST(MeaningWords, DropRepeatsKeepsWhatComparingEveryPairKeeps) {
    const LexicalMeaningChecker Checker;
    const QStringList Words{"wells", "villages", "women",   "farmers",  "water",   "schools", "clinics",
                            "roads", "savings",  "compost", "training", "hamlets", "rivers",  "pumps"};
    const QStringList Figures{"", "", "", "12", "300", "2024"};
    quint32 Seed = 7;
    const auto Next = [&Seed](int Below) {
        Seed = Seed * 1103515245U + 12345U;
        return static_cast<int>((Seed >> 16) % static_cast<quint32>(Below));
    };
    QStringList Sentences;
    for (int Count = 0; Count < 400; ++Count) {
        QStringList Picked;
        for (int Word = 0; Word < 5; ++Word) {
            Picked << Words.at(Next(static_cast<int>(Words.size())));
        }
        const QString Figure = Figures.at(Next(static_cast<int>(Figures.size())));
        Sentences << QStringLiteral("We %1 %2.")
                         .arg(Picked.join(u' '), Figure)
                         .replace(QStringLiteral(" ."), QStringLiteral("."));
    }
    const QStringList Earlier = Sentences.mid(0, 100);
    const QString Text = Sentences.mid(100).join(u' ');

    QList<MeaningSentence> Seen;
    for (const QString& Sentence : Earlier) {
        Seen << MeaningChecker::analyse(Sentence);
    }
    QStringList Expected;
    for (const QString& Sentence : Sentences.mid(100)) {
        const MeaningSentence Analysed = MeaningChecker::analyse(Sentence);
        if (std::any_of(Seen.cbegin(), Seen.cend(),
                        [&](const MeaningSentence& Other) { return Checker.is_same_meaning(Analysed, Other); })) {
            Expected << Sentence;
        } else {
            Seen << Analysed;
        }
    }
    ASSERT_GT(Expected.size(), 10);
    ASSERT_LT(Expected.size(), 290);
    EXPECT_EQ(Checker.drop_repeats(Text, Earlier).second, Expected);
}

// A store of said sentences, used as the import writer uses it: each sentence of a section
// is looked up, then the section is added. Over a long proposal without its activity
// numbers (so that no sentence carries a figure and all stand together, sharing the words
// every section uses), each answer is what comparing the sentence with every sentence said
// before gives, and the store looks at a few of those for each sentence, not at all of
// them. The work is counted, not timed.
TEST(SaidSentences, FindWhatEveryPairFindsLookingAtFew) {
    const LexicalMeaningChecker Checker;
    SaidSentences Said = Checker.said_sentences();
    QList<MeaningSentence> Everything;
    qint64 Looked = 0;
    int Repeats = 0;
    static const QRegularExpression Number(QStringLiteral(" block \\d+"));
    for (QString Section : long_proposal::whole_document(48)) {
        Section.replace(Number, QStringLiteral(" block"));
        QList<MeaningSentence> Analysed;
        for (const QString& Sentence : split_sentences(Section)) {
            Analysed << MeaningChecker::analyse(Sentence);
            const MeaningSentence& Current = Analysed.last();
            const auto IsSame = [&](const MeaningSentence& Other) { return Checker.is_same_meaning(Current, Other); };
            const bool IsRepeat = Said.any_of(Current, IsSame, std::nullopt, &Looked);
            ASSERT_EQ(IsRepeat, std::any_of(Everything.cbegin(), Everything.cend(), IsSame)) << Sentence.toStdString();
            Repeats += IsRepeat ? 1 : 0;
        }
        for (MeaningSentence& Sentence : Analysed) {
            Everything << Sentence;
            Said.add(std::move(Sentence));
        }
    }
    EXPECT_GT(Repeats, 48 * 2);
    // 1,920 sentences, each of which could be compared with up to 1,919 said before it.
    EXPECT_LE(Looked, 20 * Everything.size());
}
