#include <gtest/gtest.h>

#include <QList>
#include <QStringList>
#include <algorithm>

#include "services/quality/proposal_house_rules.h"
#include "tests/services/quality/long_proposal.h"
#include "utils/sorted_overlap.h"

namespace {

// Draws from a fixed linear generator, so every document is the same on every run.
struct Draws {
    quint32 State = 11;
    quint32 next() {
        State = State * 1664525u + 1013904223u;
        return State >> 8;
    }
    int below(qsizetype Count) { return static_cast<int>(next() % static_cast<quint32>(Count)); }
};

QList<int> sorted_once(QList<int> Words) {
    std::sort(Words.begin(), Words.end());
    Words.erase(std::unique(Words.begin(), Words.end()), Words.end());
    return Words;
}

// Sentences written from a template and a small vocabulary, as a long proposal of
// repeated activities reads: ten words for each of seven slots (two words for some, as in
// "check dams"), a number of its own in each sentence, and every tenth sentence an earlier
// one with a word added. Many sentences share most of their words by chance.
QList<QList<int>> templated(int Sentences) {
    Draws Draw;
    QList<QList<int>> Document;
    for (int Number = 0; Number < Sentences; ++Number) {
        if (Number % 10 == 9) {
            QList<int> Repeat = Document.at(Draw.below(Document.size()));
            Repeat << 1'000'000;
            Document << sorted_once(Repeat);
            continue;
        }
        QList<int> Words = {0, 100'000 + Number};  // "block" and its number
        for (int Slot = 0; Slot < 7; ++Slot) {
            const int Choice = 1 + Slot * 20 + 2 * Draw.below(10);
            Words << Choice;
            if (Slot % 2 == 1) {
                Words << Choice + 1;
            }
        }
        Document << sorted_once(Words);
    }
    return Document;
}

// Sentences of 8 to 17 content words drawn from a vocabulary whose n-th most used word is
// used about 1/n as often as the first, as in prose; every tenth sentence repeats an
// earlier one with one word changed.
QList<QList<int>> prose(int Sentences, int Vocabulary) {
    Draws Draw;
    QList<double> Cumulative;
    double Total = 0.0;
    for (int Rank = 1; Rank <= Vocabulary; ++Rank) {
        Total += 1.0 / Rank;
        Cumulative << Total;
    }
    const auto Word = [&] {
        const double Point = Total * static_cast<double>(Draw.below(1'000'000)) / 1'000'000.0;
        return static_cast<int>(std::lower_bound(Cumulative.begin(), Cumulative.end(), Point) - Cumulative.begin());
    };
    QList<QList<int>> Document;
    for (int Number = 0; Number < Sentences; ++Number) {
        QList<int> Words;
        if (Number % 10 == 9) {
            Words = Document.at(Draw.below(Document.size()));
            Words.last() = Word();
        } else {
            const qsizetype Size = 8 + Draw.below(10);
            while (Words.size() < Size) {
                Words << Word();
            }
        }
        Document << sorted_once(Words);
    }
    return Document;
}

// is_near_duplicate on word numbers.
bool near_duplicate(const QList<int>& Left, const QList<int>& Right) {
    if (Left.size() < MIN_DUPLICATE_WORDS || Right.size() < MIN_DUPLICATE_WORDS) {
        return false;
    }
    const qsizetype Shared = sorted_shared_count(Left.constData(), Left.constData() + Left.size(), Right.constData(),
                                                 Right.constData() + Right.size());
    return static_cast<double>(Shared) / static_cast<double>(Left.size() + Right.size() - Shared) >=
           NEAR_DUPLICATE_SHARE;
}

// What a batch keeps of each section of the document, checked against the sections before
// it, and the earlier sentences it looks at to find that.
struct BatchRun {
    QStringList Kept;
    qint64 Looks = 0;
};

BatchRun run_batch(const QStringList& Document) {
    BatchRun Run;
    SentenceRepeatBatch Batch;
    for (const QString& Section : Document) {
        Run.Kept << Batch.drop_repeats(Section);
        Batch.remember(Section);
    }
    Run.Looks = Batch.looks();
    return Run;
}

}  // namespace

// The work of the word rule grows with the document, not with its square: a proposal twice
// as long makes the batch look at about twice as many earlier sentences, though the words
// every section shares are filed under ever more sentences, and though words first met late
// become some of them. The work is counted, not timed. Ranking again, sooner or later,
// changes the work and never the answer: each section keeps what a batch that ranks the
// sections before it afresh keeps.
TEST(SentenceRepeatBatch, LooksGrowWithTheDocument) {
    for (const bool IsProjectNamedLate : {false, true}) {
        // The project is named from a third of the way on, after the batch has ranked its
        // words and before it has doubled.
        const QStringList Document = long_proposal::whole_document(48, IsProjectNamedLate ? 16 : -1);
        const BatchRun Single = run_batch(Document);
        const BatchRun Double = run_batch(long_proposal::whole_document(96, IsProjectNamedLate ? 32 : -1));
        EXPECT_GT(Single.Looks, 0) << IsProjectNamedLate;
        EXPECT_LE(static_cast<double>(Double.Looks), 2.5 * static_cast<double>(Single.Looks))
            << "project named late: " << IsProjectNamedLate << ", looks " << Single.Looks << " then " << Double.Looks;
        for (qsizetype Index = 0; Index < Document.size(); ++Index) {
            ASSERT_EQ(Single.Kept.at(Index), drop_repeated_sentences(Document.at(Index), Document.mid(0, Index)))
                << "project named late: " << IsProjectNamedLate << ", section " << Index;
        }
        // The document holds repeats the rule drops.
        EXPECT_NE(Single.Kept, Document) << IsProjectNamedLate;
    }
}

// The index finds a repeat exactly when comparing the sentence with every earlier one does,
// over documents of thousands of sentences, used as a batch uses it: the sentences of a
// section are checked against what came before and the kept ones added, then forgotten,
// then the whole section is added. The templated document holds hundreds of sentences that
// repeat another only through common words. An index ranked over the first section alone,
// as a batch ranks what it has remembered so far, meets most words unranked, and those rank
// first by their numbers: in the prose, the common words before the rare ones.
TEST(NearDuplicateIndex, FindsWhatComparingEveryPairFinds) {
    const struct {
        const char* Name;
        QList<QList<int>> Document;
        qsizetype RankedOver;  // the sentences the index ranks its words over
    } Documents[] = {{"templated", templated(2400), 2400},
                     {"prose of 300 words", prose(2400, 300), 2400},
                     {"prose of 3000 words", prose(2400, 3000), 2400},
                     {"templated, ranked over its first section", templated(2400), 40},
                     {"prose of 3000 words, ranked over its first section", prose(2400, 3000), 40}};
    for (const auto& [Name, Document, RankedOver] : Documents) {
        NearDuplicateIndex Index(Document.mid(0, RankedOver));
        QList<QList<int>> Earlier;
        int Repeats = 0;
        for (qsizetype Start = 0; Start < Document.size(); Start += 40) {
            const QList<QList<int>> Section = Document.mid(Start, 40);
            const qsizetype Checkpoint = Index.size();
            QList<QList<int>> Seen = Earlier;
            for (qsizetype Number = 0; Number < Section.size(); ++Number) {
                const QList<int>& Words = Section.at(Number);
                const bool Expected = std::any_of(Seen.begin(), Seen.end(), [&Words](const QList<int>& Other) {
                    return near_duplicate(Words, Other);
                });
                const QList<int> Ranked = Index.ranked(Words);
                ASSERT_EQ(Index.repeats(Ranked), Expected) << Name << ", sentence " << Start + Number;
                if (!Expected) {
                    Index.add(Ranked);
                    Seen << Words;
                }
                Repeats += Expected ? 1 : 0;
            }
            Index.truncate(Checkpoint);
            for (const QList<int>& Words : Section) {
                Index.add(Index.ranked(Words));
            }
            Earlier << Section;
        }
        // Every document holds its planted repeats at least.
        EXPECT_GE(Repeats, Document.size() / 10 - 1) << Name;
    }
}
