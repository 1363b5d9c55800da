#include <gtest/gtest.h>

#include "models/grant_call.h"
#include "models/proposal_template.h"

TEST(GrantCall, NewCallIsAnEmptyDraft) {
    const GrantCall Second;
    EXPECT_TRUE(Second.Title.isEmpty() && Second.DonorName.isEmpty() && Second.MaxFunding.isEmpty() &&
                Second.MaxFundingCurrency.isEmpty() && Second.Description.isEmpty() && Second.KeyPoints.isEmpty());
    EXPECT_TRUE(Second.FocusAreas.isEmpty() && Second.RequiredDocuments.isEmpty() && Second.Checklist.isEmpty() &&
                Second.Sdgs.isEmpty());
    EXPECT_FALSE(Second.MaxFundingAmount.has_value() || Second.Deadline.has_value() || Second.Id.has_value() ||
                 Second.UpdatedAt.has_value());
    EXPECT_FALSE(Second.IsSdgSelectionManual);
    EXPECT_EQ(Second.Status, "draft");
    EXPECT_EQ(Second.OrganizationId, "default");
}

TEST(GrantCall, ChecklistItemsTolerateMissingMembers) {
    const GrantChecklistItem Full = make_checklist_item("Registered 3 years", "Eligibility", "unknown", "", true);
    QStringList Members;
    for (const auto& Member : Full.members()) {
        Members.append(Member.first);
    }
    EXPECT_EQ(Members, (QStringList{"Text", "Category", "Status", "Reason", "IsConfirmed"}));
    EXPECT_TRUE(checklist_item_is_confirmed(Full));

    const GrantChecklistItem Sparse = parse_json("{\"Category\": \"Budget\", \"Status\": \"met\"}");
    EXPECT_EQ(checklist_item_text(Sparse), "");
    EXPECT_EQ(checklist_item_reason(Sparse), "");
    EXPECT_FALSE(checklist_item_is_confirmed(Sparse));
    EXPECT_EQ(checklist_item_category(Sparse), "Budget");
    EXPECT_EQ(checklist_item_status(Sparse), "met");
}

TEST(ProposalTemplate, DerivedValues) {
    const struct {
        const char* Kind;
        bool IsFunder;
    } Kinds[] = {{"funder", true}, {"Funder", false}, {"best_practice", false}, {"", false}};
    for (const auto& Case : Kinds) {
        EXPECT_EQ(ProposalTemplate("t", 1, "T", "c", Case.Kind).IsFunderFormat(), Case.IsFunder) << Case.Kind;
    }

    ProposalTemplate Bare("csr-01", 7, "CSR Annual Plan", "csr", TEMPLATE_KIND_BEST_PRACTICE);
    Bare.Funder = "Tata";
    Bare.Tip = "Keep It Short";
    EXPECT_FALSE(Bare.HasFunderNumbering());
    EXPECT_EQ(Bare.search_text(), "csr annual plan tata keep it short");

    ProposalTemplate Numbered("gf-02", 2, "Global Fund", "health", TEMPLATE_KIND_FUNDER);
    Numbered.Sections = {TemplateSection("Context"), TemplateSection("Budget", " ", "Costs by Year"),
                         TemplateSection("Annex")};
    EXPECT_TRUE(Numbered.HasFunderNumbering());  // a number of spaces counts
    EXPECT_EQ(Numbered.search_text(), "global fund   context  budget costs by year annex ");

    ProposalTemplate Unnumbered = Numbered;
    Unnumbered.Sections[1].Number.clear();
    EXPECT_FALSE(Unnumbered.HasFunderNumbering());
    EXPECT_EQ(VISUAL_KEYS.size(), 14);
    EXPECT_EQ(VISUAL_KEYS.first(), "art_cover");
    EXPECT_EQ(VISUAL_KEYS.last(), "milestones");
}
