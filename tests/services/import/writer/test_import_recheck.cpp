/*
 * Checks what follows the automatic check of a whole document: choosing sections to rewrite,
 * recording the failures on the plan, and wording the score and timeout messages. Problems are
 * gathered in a DocumentCheck under a section's id, or under DOCUMENT_KEY for the document as a
 * whole, and then matched against slots, retry budget and plan items.
 */
#include <gtest/gtest.h>

#include "services/import/writer/import_recheck.h"

namespace {

SlotInfo slot(const QString& SourceId) {
    return SlotInfo{QStringLiteral("tm-slot-%1-0").arg(SourceId), SourceId, 0, QStringLiteral("paragraph")};
}

PlanItem item(const QString& SourceId, const QString& Marker) {
    PlanItem Item;
    Item.SourceId = SourceId;
    // Heading differs from SourceId, so a lookup that mixed up the two would find nothing.
    Item.Heading = SourceId.toUpper();
    Item.Marker = Marker;
    return Item;
}

}  // namespace

// Only failing sections with slots and budget go back to the writer, in the check's order.
TEST(ImportRecheck, RewritableSectionsNeedSlotsAndBudget) {
    // c is added before a, and the result must keep that order although the slots list a first. A
    // section with no slot entry and one with an empty list are both left out, as is the document
    // key.
    DocumentCheck Check;
    Check.add(DOCUMENT_KEY, P_HEADING);
    Check.add("c", P_UNFINISHED);
    Check.add("a", P_TOO_SHORT);
    Check.add("noslots", P_MISSING);
    Check.add("spent", P_COPY);
    Check.add("emptyslots", P_COPY);
    const SlotsBySection Slots = {
        {"a", {slot("a")}}, {"c", {slot("c")}}, {"spent", {slot("spent")}}, {"emptyslots", {}}};
    ImportRetryBudget Budget;
    Budget.add("spent", MAX_RETRIES);
    Budget.add("a", MAX_RETRIES - 1);  // one left
    EXPECT_EQ(rewritable_sections(Check, Slots, Budget), QStringList({"c", "a"}));
    // Slots and spare budget are not enough: without a failure nothing is rewritten.
    EXPECT_TRUE(rewritable_sections(DocumentCheck{}, Slots, Budget).isEmpty());
}

TEST(ImportRecheck, FailuresRecordedOnThePlan) {
    ImportPlan Plan;
    Plan.Items = {item("a", MARKER_FILLED), item("e", MARKER_EMPTY), item("p", MARKER_PARTIAL)};
    DocumentCheck Check;
    Check.add(DOCUMENT_KEY, P_HEADING);
    Check.add("a", P_UNFINISHED);
    Check.add("a", P_TOO_SHORT);
    Check.add("e", P_MISSING);
    Check.add("p", P_COPY);
    Check.add("unknown", P_COPY);
    record_check_problems(Plan, Check);
    record_check_problems(Plan, Check);  // a later pass with the same failures adds no note

    // The document's own failure goes to the plan's notes, not to an item. The unknown id leaves
    // no trace: no note here and no fourth item below.
    const QString DocumentLine = "Automatic check: " + P_HEADING;
    EXPECT_EQ(Plan.Notes, QStringList({DocumentLine}));
    const struct {
        QString SourceId;
        QString Marker;
        // Several problems of one section are joined into a single reason, which is also its one
        // note.
        QString Reason;
    } Expected[] = {
        {"a", MARKER_REVIEW, "Automatic check: " + P_UNFINISHED + "; " + P_TOO_SHORT},
        {"e", MARKER_EMPTY, "Automatic check: " + P_MISSING},  // an empty section stays empty
        {"p", MARKER_REVIEW, "Automatic check: " + P_COPY},
    };
    for (const auto& Case : Expected) {
        const PlanItem* Item = Plan.item(Case.SourceId);
        ASSERT_NE(Item, nullptr);
        EXPECT_EQ(Item->Marker, Case.Marker) << Case.SourceId.toStdString();
        EXPECT_EQ(Item->Reason, Case.Reason) << Case.SourceId.toStdString();
        EXPECT_EQ(Item->Notes, QStringList({Case.Reason})) << Case.SourceId.toStdString();
    }
    EXPECT_EQ(Plan.Items.size(), 3);
}

TEST(ImportRecheck, ScoreLineAndTimeoutNote) {
    // A score of 0 gives no line at all, even with suggestions; without suggestions the line ends
    // after the score.
    EXPECT_FALSE(score_line(0.0, {"Add figures (Aims)"}).has_value());
    EXPECT_EQ(score_line(4.0, {}), QStringLiteral("Proposal strength 4.0 / 5"));
    EXPECT_EQ(score_line(3.4, {"Add figures (Aims)", "Name the risk (Plan)"}),
              QStringLiteral("Proposal strength 3.4 / 5 \u2014 raise it by: Add figures (Aims); Name the risk (Plan)"));
    EXPECT_EQ(check_timeout_note(),
              QStringLiteral("The automatic check stopped after 15 seconds \u2014 sections it did "
                             "not reach are kept as written."));
}
