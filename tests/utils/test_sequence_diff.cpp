#include <gtest/gtest.h>

#include "utils/sequence_diff.h"

namespace {

// Applies the spans from the last to the first, so earlier positions stay valid.
QString applied(QString Text, const QList<SpanEdit>& Spans) {
    for (qsizetype Index = Spans.size() - 1; Index >= 0; --Index) {
        Text.replace(Spans.at(Index).Start, Spans.at(Index).Length, Spans.at(Index).Replacement);
    }
    return Text;
}

}  // namespace

TEST(SequenceDiff, SpansTurnTheOriginalIntoTheChangedText) {
    const struct {
        const char* Original;
        const char* Changed;
    } Cases[] = {
        {"The project helps farmers.", "The project supports farmers."},
        {"We train 40 teachers.", "We train 40 rural teachers each year."},
        {"Clean water for all, now.", "Clean water."},
        {"", "New text"},
        {"Old text", ""},
        {"a b c d", "d c b a"},
        {"caf\u00e9 \u00fcber", "caf\u00e9 unter"},
    };
    for (const auto& Case : Cases) {
        const QString Original = QString::fromUtf8(Case.Original);
        const QString Changed = QString::fromUtf8(Case.Changed);
        const QList<SpanEdit> Spans = differing_spans(Original, Changed);
        EXPECT_EQ(applied(Original, Spans), Changed) << Case.Original << " -> " << Case.Changed;
        for (qsizetype Index = 1; Index < Spans.size(); ++Index) {
            EXPECT_GE(Spans.at(Index).Start, Spans.at(Index - 1).Start + Spans.at(Index - 1).Length) << Case.Original;
        }
    }
}

TEST(SequenceDiff, ReplacesWholeWordsAndLeavesTheRestAlone) {
    EXPECT_TRUE(differing_spans(QStringLiteral("Same words."), QStringLiteral("Same words.")).isEmpty());
    // "helps" differs from "supports" in some letters; the span still covers the whole word.
    EXPECT_EQ(differing_spans(QStringLiteral("It helps them."), QStringLiteral("It supports them.")),
              (QList<SpanEdit>{{3, 5, QStringLiteral("supports")}}));
    // Two separate changes stay two spans, in text order.
    EXPECT_EQ(differing_spans(QStringLiteral("red cat, blue dog"), QStringLiteral("big cat, blue fox")),
              (QList<SpanEdit>{{0, 3, QStringLiteral("big")}, {14, 3, QStringLiteral("fox")}}));
}
