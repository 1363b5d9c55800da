/*
 * Checks the scores that compare two headings, the reading of an import plan from JSON, and the
 * plan's totals by marker. Reading is lenient about loosely typed values but has two ways to fail:
 * no plan at all for text that is not a plan, and an exception for a bad item. The totals depend
 * on nothing but the Marker of the plan's items.
 */
#include <gtest/gtest.h>

#include "services/import/import_matcher.h"

TEST(ImportMatcher, Similarity) {
    const struct {
        QString A, B;
        // The first case is twice the shared characters over both lengths, 2 * 6 / (11 + 6), which
        // beats the word overlap of 1/2. The score is not symmetric: swapping "tide" and "diet"
        // changes the matched characters from one to two, so 2/8 becomes 4/8.
        double Expected;
    } Cases[] = {
        {"budget plan", "budget", 12.0 / 17.0},
        {"the budget", "budget", 1.0},
        {"of the", "budget", 0.0},
        {"plan budget", "budget plan", 1.0},  // Jaccard ignores the order
        {"tide", "diet", 0.25},
        {"diet", "tide", 0.5},
    };
    for (const auto& Case : Cases) {
        EXPECT_NEAR(similarity(Case.A, Case.B), Case.Expected, 1e-9) << Case.A.toStdString();
    }
}

TEST(ImportMatcher, PlanFromJson) {
    const auto Plan = ImportPlan::from_json(QStringLiteral(
        R"({"source_copy": "abc.docx", "schema": "other", "kind": "template", "items": [)"
        R"({"source_id": "s1", "heading": "Budget", "level": "2", "match": {"status": "MATCHED", "key": "budget",)"
        R"( "confidence": 0.9}, "org_key": null, "action": "FILL_AI", "facts_used": ["B", "A", "B"],)"
        R"( "is_checked": 1, "has_table_shell": [], "notes": ["n"]}, {"source_id": "s2", "match": {}}], "notes": ["p"]})"));
    ASSERT_TRUE(Plan.has_value());
    EXPECT_EQ(Plan->Kind, "template");
    EXPECT_EQ(Plan->File, "");
    // The unknown member "source_copy" is kept in Extra, while "schema" is not, although its value
    // is "other".
    ASSERT_EQ(Plan->Extra.size(), 1);
    EXPECT_EQ(Plan->Extra[0].first, "source_copy");
    EXPECT_EQ(Plan->Notes, QStringList{"p"});
    ASSERT_EQ(Plan->Items.size(), 2);
    const PlanItem& First = Plan->Items[0];
    // The level came as the string "2" and is still read as a number.
    EXPECT_EQ(First.Level, 2);
    EXPECT_EQ(First.Match.Status, MATCHED);
    EXPECT_EQ(First.Match.Key, "budget");
    EXPECT_DOUBLE_EQ(First.Match.Confidence, 0.9);
    EXPECT_FALSE(First.OrgKey.has_value());
    EXPECT_EQ(First.Action, ACTION_FILL_AI);
    EXPECT_EQ(First.Marker, MARKER_EMPTY);
    // The repeated "B" counts once.
    EXPECT_EQ(First.FactsUsed.size(), 2);
    // Flags follow truthiness: the number 1 is true and the empty list below is false.
    EXPECT_TRUE(First.IsChecked);
    EXPECT_FALSE(First.HasTableShell);
    EXPECT_EQ(Plan->Items[1].Match, Match{});
    EXPECT_EQ(Plan->Items[1].Level, 1);

    for (const QString Text : {"", "not json", "[1]", R"({"kind": "template"})"}) {
        EXPECT_FALSE(ImportPlan::from_json(Text).has_value()) << Text.toStdString();
    }
    // Once "items" is a list, a faulty entry throws instead of giving no plan: the first has no
    // source_id, the second a level that is not a number.
    EXPECT_THROW(ImportPlan::from_json(R"({"items": [{"heading": "x"}]})"), ImportPlanError);
    EXPECT_THROW(ImportPlan::from_json(R"({"items": [{"source_id": "a", "level": "two"}]})"), ImportPlanError);
}

TEST(ImportMatcher, CountsAndSummary) {
    ImportPlan Plan;
    EXPECT_EQ(Plan.summary_text(),
              QString::fromUtf8("0 sections \u00b7 0 \u2705 \u00b7 0 \u25d0 \u00b7 0 \u26a0 \u00b7 0 \u26aa"));
    for (const QString& Marker : {MARKER_REVIEW, QStringLiteral("ODD"), MARKER_FILLED, MARKER_REVIEW, QString()}) {
        PlanItem Item;
        Item.Marker = Marker;
        Plan.Items.append(Item);
    }
    const QList<std::pair<QString, int>> Expected = {{MARKER_FILLED, 1}, {MARKER_PARTIAL, 0}, {MARKER_REVIEW, 2},
                                                     {MARKER_EMPTY, 0},  {"ODD", 1},          {"", 1}};
    // The four known markers come first, even at zero; others follow in the order they first
    // appear.
    EXPECT_EQ(Plan.counts(), Expected);
    // Items with another marker add to the total only.
    EXPECT_EQ(Plan.summary_text(),
              QString::fromUtf8("5 sections \u00b7 1 \u2705 \u00b7 0 \u25d0 \u00b7 2 \u26a0 \u00b7 0 \u26aa"));
    EXPECT_EQ(Plan.Items[0].icon(), QString::fromUtf8("\u26a0"));
    EXPECT_EQ(Plan.Items[1].icon(), QString());
}
