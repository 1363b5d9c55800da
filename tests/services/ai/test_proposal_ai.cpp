#include <gtest/gtest.h>

#include <ostream>

#include "services/ai/proposal_ai.h"

using namespace proposal_ai_detail;

namespace {

QString text(const char* Utf8) {
    return QString::fromUtf8(Utf8);
}

struct Case {
    const char* Input;
    const char* Expected;
};

// The six supporting paragraphs with every fallback wording in place.
const QString POOL_1 = QStringLiteral(
    "In the project geography, our organization works side by side with the communities it serves. Activities "
    "are planned with community representatives before they begin, sequenced against the realities of the local "
    "calendar, and reviewed with field staff so that commitments made to the donor can be delivered on time and "
    "within the agreed budget.");
const QString POOL_2 = QStringLiteral(
    "Participation is central to the design. Women, young people, and households most affected by gaps in our "
    "focus areas are consulted at the planning stage and again during implementation, and their feedback is "
    "recorded and acted on. This keeps the intervention accountable to the people it is meant to serve rather than "
    "only to the funder.");
const QString POOL_3 = QStringLiteral(
    "our organization maintains the governance and financial controls expected of a grantee: segregated project "
    "accounts, documented procurement, periodic internal review, and annual statutory audit. Supporting records are "
    "retained and made available to the donor on request, and any material variance is reported proactively rather "
    "than at the end of the grant.");
const QString POOL_4 = QStringLiteral(
    "Progress is tracked against clear indicators with an agreed baseline, measured through field monitoring "
    "visits, periodic surveys, and direct beneficiary feedback. Findings are reviewed at quarterly meetings so that "
    "course corrections happen while the project is still running, and lessons are carried into subsequent phases "
    "of work in the project geography.");
const QString POOL_5 = QStringLiteral(
    "Risks are identified early and mitigated in practice: local partnerships reduce the chance of delays in "
    "mobilization, contingency planning covers seasonal access constraints, and an experienced team already present "
    "in the area limits the impact of staff turnover on delivery.");
const QString POOL_6 = QStringLiteral(
    "Local institutions in the project geography are strengthened as the work proceeds. Staff and volunteers are "
    "trained on the job, and each activity is handed over to a named community structure with the records, "
    "contacts and skills it needs to keep running.");

QString paragraphs(const QStringList& Items) {
    return Items.join(QStringLiteral("\n\n"));
}

// A profile that asks for no top-up, so that a draft is its template alone.
NGOProfile profile_without_minimum() {
    NGOProfile Profile;
    Profile.AIPreferences.MinWords = 0;
    return Profile;
}

NGOProfile riverbend_profile() {
    NGOProfile Profile = profile_without_minimum();
    Profile.NGOName = QStringLiteral("Riverbend Trust");
    Profile.Mission = QStringLiteral("  Clean water for every village  ");
    Profile.FocusAreas = {QStringLiteral("water"), QStringLiteral("sanitation")};
    Profile.Districts = {QStringLiteral("Kolar"), QStringLiteral("Tumkur")};
    Profile.State = QStringLiteral("Karnataka");
    Profile.ApproachDescription = QStringLiteral("Village water committees run every system");
    Profile.Email = QStringLiteral("info@riverbend.org");
    Profile.Phone = QStringLiteral("+91 80 1234");
    return Profile;
}

GrantCall blue_fund_call() {
    GrantCall Call;
    Call.DonorName = QStringLiteral("Blue Fund");
    Call.KeyPoints = QStringLiteral("  Reach 40 villages\nTrain 80 operators  ");
    Call.MaxFunding = QStringLiteral("INR 25,00,000");
    return Call;
}

}  // namespace

// ---- Rewrite by phrase tables ----------------------------------------------------------

TEST(ProposalAiRewrite, RewriteWording) {
    const QList<Case> Rewrites = {
        {"We don't know.", "We do not know."},
        {"DON'T STOP.", "Do not STOP."},
        {"Don\u2019t wait.", "Do not wait."},
        {"i'm ready.", "I am ready."},
        {"That's it.", "That is it."},
        {"In order to help, we utilise a large number of volunteers.", "To help, we use many volunteers."},
        {"We're able to help.", "We can help."},
        {"We utilized it and endeavoured to help.", "We utilized it and endeavoured to help."},
        {"However, we act. Thus we grow.", "However, we act. Thus we grow."},
        {"  We act.\n", "We act."},
    };
    for (const Case& Item : Rewrites) {
        EXPECT_EQ(rewrite_wording(text(Item.Input)), text(Item.Expected)) << Item.Input;
    }
    // Only the exact mode "paraphrase" swaps connectives, in one pass.
    const QString Connectives = text("However, we act. Thus we grow.");
    EXPECT_EQ(rewrite_wording(Connectives, QStringLiteral("paraphrase")),
              text("Nevertheless, we act. Consequently we grow."));
    EXPECT_EQ(rewrite_wording(text("Furthermore, in addition to training, we mentor."), QStringLiteral("paraphrase")),
              text("In addition, furthermore to training, we mentor."));
    for (const char* Mode : {"rewrite", "tone:Formal", "tone:Friendly", "Paraphrase", ""}) {
        EXPECT_EQ(rewrite_wording(Connectives, text(Mode)), Connectives) << Mode;
    }
    for (const QString& Blank : {QString(), QStringLiteral(""), QStringLiteral("  \n\n ")}) {
        EXPECT_EQ(rewrite_wording(Blank), QStringLiteral(""));
    }
    // Preferences reach the wording pass.
    AIWritingPreferences Preferences;
    Preferences.BannedTerms = {BannedTerm{QStringLiteral("beneficiaries"), QStringLiteral("participants")}};
    EXPECT_EQ(rewrite_wording(text("We don't forget beneficiaries."), QStringLiteral("rewrite"), &Preferences),
              text("We do not forget participants."));
}

TEST(ProposalAiRewrite, ReplaceMapAndSentence) {
    // Whole words and single spaces only; the longest key wins; replaced text is not
    // scanned again.
    EXPECT_EQ(replace_map(text("We act in order  to help, in order\nto grow."), WORDINESS),
              text("We act in order  to help, in order\nto grow."));
    EXPECT_EQ(replace_map(text("IN ORDER TO win, a number of and a large number of."), WORDINESS),
              text("To win, several and many."));
    EXPECT_EQ(replace_map(text("Thusly, thus."), PARAPHRASE_CONNECTIVES), text("Thusly, consequently."));
    EXPECT_EQ(replace_map(text("It\u2019s here."), CONTRACTIONS), text("It is here."));
    EXPECT_EQ(replace_map(text("Keep it."), {}), text("Keep it."));

    const QList<Case> Sentences = {
        {"  Our mission  ", "Our mission."},
        {"Done!", "Done!"},
        {"Note:", "Note:."},
        {"Why?", "Why?"},
        {"", ""},
        {"  ", ""},
    };
    for (const Case& Item : Sentences) {
        EXPECT_EQ(sentence(text(Item.Input)), text(Item.Expected)) << Item.Input;
    }
}

// ---- Offline section drafts ------------------------------------------------------------

TEST(ProposalAiDrafts, TemplatesFromProfileAndCall) {
    const NGOProfile Profile = riverbend_profile();
    const GrantCall Call = blue_fund_call();
    const QList<Case> Cases = {
        {"Cover Letter",
         "Dear Blue Fund team,\n\nOn behalf of Riverbend Trust, we are pleased to submit this proposal for your "
         "consideration. Clean water for every village. We welcome the opportunity to partner with Blue Fund on this "
         "initiative and look forward to your feedback.\n\nSincerely,\nRiverbend Trust\nEmail: "
         "info@riverbend.org\nPhone: +91 80 1234"},
        {"Executive Summary",
         "Riverbend Trust requests support from Blue Fund to advance water, sanitation in Kolar, Tumkur. Clean water "
         "for every village. This proposal outlines the problem, our approach, expected impact, and the budget "
         "required to deliver measurable results."},
        {"Project Overview",
         "This project is implemented by Riverbend Trust in Kolar, Tumkur, focused on water, sanitation. Reach 40 "
         "villages\nTrain 80 operators."},
        {"Methodology",
         "Riverbend Trust will implement this project using a community-led approach, consistent with our approach: "
         "Village water committees run every system. Activities will be delivered in Kolar, Tumkur in partnership "
         "with local stakeholders, with regular monitoring to ensure quality and course-correction where needed."},
        {"Budget",
         "A detailed budget is provided in the accompanying table, covering programme costs, staffing, and "
         "administrative overheads for Riverbend Trust's work in Kolar, Tumkur. Maximum funding requested aligns "
         "with the donor's stated limit of INR 25,00,000."},
        {"Conclusion",
         "Riverbend Trust seeks the support of Blue Fund to address the gaps in water, sanitation that communities in "
         "Kolar, Tumkur face today. The proposal sets out a community-led approach, a realistic timeline, and a "
         "budget tied to measurable results. The total request stays within the stated limit of INR 25,00,000. With "
         "this partnership, Riverbend Trust will deliver lasting change in Kolar, Tumkur."},
        {"General Objective",
         "To contribute to sustainable improvements in water, sanitation for communities in Kolar, Tumkur."},
        {"Specific Objectives",
         "1. Strengthen local capacity in water, sanitation.\n2. Directly reach target beneficiaries across Kolar, "
         "Tumkur.\n3. Establish systems for monitoring and sustaining outcomes beyond the project period."},
        {"Objectives",
         "Riverbend Trust will address objectives as part of this proposal, drawing on our experience with water, "
         "sanitation in Kolar, Tumkur."},
        {"Monitoring and Evaluation",
         "Riverbend Trust will address monitoring and evaluation as part of this proposal, drawing on our experience "
         "with water, sanitation in Kolar, Tumkur."},
        {"Timeline",
         "The project will be implemented over the proposed grant period in phased stages: an initial setup and "
         "baseline phase, a core implementation phase, and a consolidation and reporting phase, with milestones "
         "reviewed quarterly."},
        {"Annexures",
         "Supporting documents (registration certificates, audited financial statements, and letters of support) "
         "are attached as annexures to this proposal."},
    };
    for (const Case& Item : Cases) {
        EXPECT_EQ(generate_section_draft(text(Item.Input), Profile, &Call), text(Item.Expected)) << Item.Input;
    }
}

TEST(ProposalAiDrafts, FallbacksWithoutProfileOrCall) {
    const NGOProfile Empty = profile_without_minimum();
    const QList<Case> Cases = {
        {"M&E",
         "our organization will track progress against agreed indicators using a mix of field monitoring, periodic "
         "surveys, and beneficiary feedback. Data will inform quarterly review meetings and any necessary "
         "adjustments to project activities."},
        {"Project Overview",
         "This project is implemented by our organization in the project geography, focused on our focus areas."},
        {"Budget",
         "A detailed budget is provided in the accompanying table, covering programme costs, staffing, and "
         "administrative overheads for our organization's work in the project geography."},
        {"Conclusion",
         "our organization seeks the support of the donor to address the gaps in our focus areas that communities in "
         "the project geography face today. The proposal sets out a community-led approach, a realistic timeline, "
         "and a budget tied to measurable results. With this partnership, our organization will deliver lasting "
         "change in the project geography."},
        {"Cover Letter",
         "Dear the donor team,\n\nOn behalf of our organization, we are pleased to submit this proposal for your "
         "consideration.  We welcome the opportunity to partner with the donor on this initiative and look forward "
         "to your feedback.\n\nSincerely,\nour organization"},
        {"executive summary",
         "our organization will address executive summary as part of this proposal, drawing on our experience with "
         "our focus areas in the project geography."},
        {"Timeline",
         "The project will be implemented over the proposed grant period in phased stages: an initial setup and "
         "baseline phase, a core implementation phase, and a consolidation and reporting phase, with milestones "
         "reviewed quarterly."},
    };
    for (const Case& Item : Cases) {
        EXPECT_EQ(generate_section_draft(text(Item.Input), Empty, nullptr), text(Item.Expected)) << Item.Input;
    }

    NGOProfile StateOnly = profile_without_minimum();
    StateOnly.State = QStringLiteral("Karnataka");
    StateOnly.ApproachDescription = QStringLiteral(" \t ");
    EXPECT_EQ(generate_section_draft(QStringLiteral("Methodology"), StateOnly, nullptr),
              text("our organization will implement this project using a community-led approach. Activities will be "
                   "delivered in Karnataka in partnership with local stakeholders, with regular monitoring to ensure "
                   "quality and course-correction where needed."));

    // The call's key points are cut to whole sentences; a first sentence too long for the
    // draft is cut at a word and says so, never closed with a full stop where it was cut.
    const QString Lead =
        text("This project is implemented by our organization in the project geography, focused on our focus areas. ");
    const struct {
        QString KeyPoints, Shown;
    } KeyPointCases[] = {
        {QStringLiteral("  ") + QString(219, u'a') + QStringLiteral("bcdef"), QString(219, u'a') + u'\u2026'},
        {QStringLiteral("Priority to adolescent girls in tribal blocks of Nandurbar and Dhule. Proposals must show "
                        "how mentoring, life skills and return-to-school support reach girls who left school "
                        "after class 8, and how the gram panchayat will carry the work on."),
         QStringLiteral("Priority to adolescent girls in tribal blocks of Nandurbar and Dhule.")},
        {QStringLiteral("Applicants working in flood-prone districts should describe how schooling continues in the "
                        "months when roads close and when the monsoon can be heavier than usual, including the "
                        "boats, hostels or learning camps they will use and who will run them"),
         QStringLiteral("Applicants working in flood-prone districts should describe how schooling continues in the "
                        "months when roads close and when the monsoon can be heavier than usual, including the "
                        "boats, hostels or learning camps they will\u2026")},
        {QStringLiteral("Girls' education in Pune district"), QStringLiteral("Girls' education in Pune district.")},
    };
    for (const auto& Case : KeyPointCases) {
        GrantCall Call;
        Call.KeyPoints = Case.KeyPoints;
        EXPECT_EQ(generate_section_draft(QStringLiteral("Project Overview"), Empty, &Call), Lead + Case.Shown)
            << Case.KeyPoints.toStdString();
    }
}

TEST(ProposalAiDrafts, TopUpToTheSectionMinimum) {
    // The section rule's minimum wins over the profile's.
    NGOProfile Profile = riverbend_profile();
    Profile.AIPreferences.MinWords = 1000;
    Profile.AIPreferences.SectionRules = {SectionRule{QStringLiteral("Timeline"), QString(), 40, QString(), QString()}};
    const QString Timeline = generate_section_draft(QStringLiteral("Timeline"), Profile, nullptr);
    EXPECT_TRUE(Timeline.startsWith(QStringLiteral("The project will be implemented")));
    EXPECT_EQ(Timeline.count(QStringLiteral("\n\n")), 1);
    EXPECT_TRUE(Timeline.endsWith(QStringLiteral("within the agreed budget.")));
    EXPECT_TRUE(Timeline.contains(QStringLiteral("In Kolar, Tumkur, Riverbend Trust works side by side")));

    // The cover letter's paragraphs go before its sign-off.
    EXPECT_EQ(generate_section_draft(QStringLiteral("Cover Letter"), NGOProfile(), nullptr),
              paragraphs({text("Dear the donor team,"),
                          text("On behalf of our organization, we are pleased to submit this proposal for your "
                               "consideration.  We welcome the opportunity to partner with the donor on this "
                               "initiative and look forward to your feedback."),
                          POOL_1, POOL_2, POOL_3, POOL_4, text("Sincerely,\nour organization")}));
}

// ---- Top-up and tone -------------------------------------------------------------------

TEST(ProposalAiTopUp, ExpandDraftToMinimum) {
    const NGOProfile Empty;
    const QString Default = expand_draft_to_minimum(QString(), QStringLiteral("Budget"), Empty);
    EXPECT_EQ(Default, paragraphs({POOL_1, POOL_2, POOL_3, POOL_4, POOL_5}));
    EXPECT_EQ(word_count(Default), 252);

    const QString Everything = expand_draft_to_minimum(QString(), QString(), Empty, nullptr, 800);
    EXPECT_EQ(Everything, paragraphs({POOL_1, POOL_2, POOL_3, POOL_4, POOL_5, POOL_6}));
    EXPECT_EQ(word_count(Everything), 294);

    // Topping up again adds only what is missing, and nothing once all is there.
    EXPECT_EQ(expand_draft_to_minimum(Default, QString(), Empty, nullptr, 800), Everything);
    EXPECT_EQ(expand_draft_to_minimum(QStringLiteral("\n") + Everything + QStringLiteral("  "), QString(), Empty,
                                      nullptr, 800),
              Everything);

    // Paragraphs go between the body and a sign-off block; the sign-off's words count.
    EXPECT_EQ(expand_draft_to_minimum(text("Dear X,\n\nShort body here.\n\n  Sincerely,  \nAsha Rao\nEmail: a@b.org\n"),
                                      QString(), Empty, nullptr, 100),
              text("Dear X,\n\nShort body here.\n\n") + POOL_1 + QStringLiteral("\n\n") + POOL_2 +
                  text("\n\nSincerely,  \nAsha Rao\nEmail: a@b.org"));
    // A closing phrase with a name on its line is no sign-off.
    EXPECT_EQ(expand_draft_to_minimum(text("Body.\nBest regards, Asha"), QString(), Empty, nullptr, 10),
              text("Body.\nBest regards, Asha\n\n") + POOL_1);

    // A draft at its minimum, or a minimum of 0 or less, comes back trimmed.
    EXPECT_EQ(expand_draft_to_minimum(text("  One two.\n\nRegards,\nAsha  "), QString(), Empty, nullptr, 4),
              text("One two.\n\nRegards,\nAsha"));
    for (const int Minimum : {0, -5}) {
        EXPECT_EQ(expand_draft_to_minimum(text(" Short. "), QString(), Empty, nullptr, Minimum), text("Short."));
    }

    // A paragraph the rest of the proposal already holds is not added again, even where
    // the house rules turned the organisation's name into "we" there.
    NGOProfile Named;
    Named.NGOName = QStringLiteral("Asha Trust");
    const QStringList Filler = supporting_paragraphs(QString(), Named, nullptr);
    QString Placed = Filler.at(0) + QStringLiteral("\n\n") + Filler.at(2);
    Placed.replace(QStringLiteral("Asha Trust maintains"), QStringLiteral("We maintain"));
    const QString Topped = expand_draft_to_minimum(text("Short body."), QString(), Named, nullptr, 150, {Placed});
    EXPECT_FALSE(Topped.contains(Filler.at(0)));
    EXPECT_FALSE(Topped.contains(Filler.at(2)));
    EXPECT_TRUE(Topped.contains(Filler.at(1)));
    // No filler paragraph talks about the proposal instead of the work.
    for (const QString& Paragraph : Filler) {
        EXPECT_FALSE(Paragraph.contains(QStringLiteral("part of the proposal"))) << Paragraph.toStdString();
    }

    // The state stands in for missing districts; the donor comes from the call.
    NGOProfile StateOnly;
    StateOnly.State = QStringLiteral("Karnataka");
    GrantCall Call;
    Call.DonorName = QStringLiteral("Blue Fund");
    const QStringList Pool = supporting_paragraphs(QString(), StateOnly, &Call);
    ASSERT_EQ(Pool.size(), 6);
    EXPECT_TRUE(Pool[0].startsWith(QStringLiteral("In Karnataka, our organization works")));
    EXPECT_TRUE(Pool[0].contains(QStringLiteral("made to Blue Fund can")));
    EXPECT_TRUE(Pool[3].endsWith(QStringLiteral("phases of work in Karnataka.")));
    EXPECT_TRUE(Pool[5].startsWith(QStringLiteral("Local institutions in Karnataka are")));
}

TEST(ProposalAiTone, DetectTone) {
    const auto Words = [](int Count) {
        QStringList List;
        for (int Index = 0; Index < Count; ++Index) {
            List << QStringLiteral("word");
        }
        return List.join(u' ') + u'.';
    };
    const QList<std::pair<QString, const char*>> Cases = {
        {QString(), "Unknown"},
        {QStringLiteral(" \n\t"), "Unknown"},
        {QStringLiteral("We are gonna win this year!"), "Informal"},
        {QStringLiteral("Therefore we act!"), "Formal"},
        {QStringLiteral("Marshall leads us."), "Formal"},
        // Six full stops hold two "...": two informal to one formal marker.
        {QStringLiteral("We wait...... Therefore we act."), "Informal"},
        {QStringLiteral("We wait...... Therefore we shall act."), "Formal"},
        {Words(21), "Formal"},
        {Words(20), "Persuasive"},
        {Words(10), "Persuasive"},
        {Words(9), "Simple"},
        {QStringLiteral("???"), "Simple"},
        // A page's markers are counted on every line, in any case: three informal to one.
        {QStringLiteral("Therefore we act.\nWe are gonna win.\nWe are GONNA win!"), "Informal"},
    };
    for (const auto& [Input, Expected] : Cases) {
        EXPECT_EQ(detect_tone(Input), text(Expected)) << Input.toStdString();
    }
    EXPECT_DOUBLE_EQ(average_sentence_length(QStringLiteral("One two. Three four five!")), 2.5);
    EXPECT_DOUBLE_EQ(average_sentence_length(QStringLiteral("One two")), 2.0);
    EXPECT_DOUBLE_EQ(average_sentence_length(QStringLiteral("It grew 3.5 percent")), 2.5);
    EXPECT_DOUBLE_EQ(average_sentence_length(QStringLiteral("?!.")), 0.0);
    EXPECT_DOUBLE_EQ(average_sentence_length(QStringLiteral("One two.\n\nThree\n")), 1.5);
    EXPECT_EQ(word_count(text(" one\u00A0two\n\tthree \u2003")), 3);
    EXPECT_EQ(word_count(QString()), 0);
}
