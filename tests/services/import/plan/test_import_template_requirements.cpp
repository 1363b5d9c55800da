/*
 * Checks how a donor's wording is turned into a Requirement: limit, points to cover, expected
 * format, mandatory mark, placeholders and whether an answer is already there. The parsers are
 * first tried on single strings, then extract_section_requirements runs over small outlines whose
 * body items already carry their roles. The last test writes a Requirement as JSON and reads it
 * back, including loosely typed and unusable input. The helpers fill in just what extraction
 * reads, so roles are set by hand and not by a labelling step.
 */
#include <gtest/gtest.h>

#include "services/import/outline/import_outline_records.h"
#include "services/import/plan/import_template.h"
#include "utils/text_utils.h"

namespace {

// A negative Words means "count the text". Zero is a real value and is kept, as for a table or a
// list whose words are not in Text.
BodyItem item(const QString& Role, const QString& Text, int Words = -1, const QString& Kind = "paragraph") {
    BodyItem Item;
    Item.Kind = Kind;
    Item.TemplateRole = Role;
    Item.Text = Text;
    Item.Words = Words < 0 ? static_cast<int>(split_whitespace(Text).size()) : Words;
    return Item;
}

// Normalized is left unset, so what these tests check has to come from Heading and the body.
OutlineNode node(const QString& Id, const QString& Heading, QList<BodyItem> Body = {}) {
    OutlineNode Node;
    Node.Id = Id;
    Node.Heading = Heading;
    Node.Level = 1;
    Node.Body = std::move(Body);
    return Node;
}

}  // namespace

TEST(TemplateRequirements, ParseLimit) {
    // A phrase such as "max", "within", "up to" or "no more than" has to frame the number: "500
    // words" and "limit 300 words" give nothing. Units come back in lower case and plural, so "2
    // page" becomes pages and "chars" characters. Leading zeros are dropped, 007 giving 7, and a
    // six-digit number is no limit.
    const struct {
        QString Text, Unit;
        qint64 Max;
    } Cases[] = {
        {"Explain your approach (max 300 words)", "words", 300},
        {"Summary (500 Characters max)", "characters", 500},
        {"Within 3 lines", "lines", 3},
        {"Up to 5 Sentences", "sentences", 5},
        {"no more than 2 page", "pages", 2},
        {"max 40 chars", "characters", 40},
        {"max 007 words", "words", 7},
        {"max \u0662\u0665\u0660 words", "words", 250},  // Arabic-Indic digits
        {"max 0 words", "words", 0},
        {"limit 300 words", "", 0},
        {"max 123456 words", "", 0},
        {"500 words", "", 0},
        {"", "", 0},
    };
    for (const auto& Case : Cases) {
        // Unit tells a limit of zero from no limit, since Max is 0 in both: "max 0 words" gives
        // "words" and 0, an empty text gives "" and 0.
        const auto [Unit, Max] = parse_limit(Case.Text);
        EXPECT_EQ(Unit, Case.Unit) << Case.Text.toStdString();
        EXPECT_EQ(Max, Case.Max) << Case.Text.toStdString();
    }
}

TEST(TemplateRequirements, ParseMustCover) {
    // Points come from markers such as (a), i) or 1., or from the list after "include" or "cover".
    // A thirteen-word point is dropped and the short ones beside it stay. One point alone gives an
    // empty list. Only a lower-case "and" splits, so "workplan And risks" stays whole. A bracketed
    // limit is cut out, "costs (300 words)" leaving "costs", and runs of spaces, the no-break
    // space included, do no harm.
    const struct {
        QString Text;
        QStringList Points;
    } Cases[] = {
        {"Explain your approach, including: (a) the target group; (b) the main activities; (c) expected results.",
         {"the target group", "the main activities", "expected results"}},
        {"The answer must cover: i) context ii) risks iii) mitigation", {"context", "risks", "mitigation"}},
        {"1. Problem 2. Solution", {"Problem", "Solution"}},
        {"a) one two three four five six seven eight nine ten eleven twelve thirteen b) risks c) costs",
         {"risks", "costs"}},
        {"a) only one point", {}},
        {"Your answer should include: objectives, activities and outcomes.", {"objectives", "activities", "outcomes"}},
        {"Applicants should include: budget, workplan And risks", {"budget", "workplan And risks"}},
        {"should cover: x. y, z", {}},
        {"It should  include\u00a0 aims, costs (300 words) and   risks", {"aims", "costs", "risks"}},
        {"Describe the context.", {}},
        {"", {}},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(parse_must_cover(Case.Text), Case.Points) << Case.Text.toStdString();
    }
}

TEST(TemplateRequirements, FormatFromTextAndTable) {
    const OutlineNode Plain = node("s1", "Q");
    // Matching goes by whole words and ignores case where it matters: "List the activities" asks
    // for bullets, "Listing our partners" does not. Text without a known cue, or no text, falls
    // back to narrative.
    const struct {
        QString Text, Format;
    } Cases[] = {
        {"List the activities", "bullets"},
        {"Please use bullet points", "bullets"},
        {"Point-wise answers", "bullets"},
        {"Answer Yes / No", "yes/no"},
        {"Please attach the registration certificate", "attachment"},
        {"Upload the audit", "attachment"},
        {"Listing our partners", "narrative"},
        {"Describe the context", "narrative"},
        {"", "narrative"},
    };
    for (const auto& Case : Cases) {
        // Plain has no body, so the text alone decides the format here.
        EXPECT_EQ(import_template::_format_from(Case.Text, Plain), Case.Format) << Case.Text.toStdString();
    }
    // The wording asks for an attachment, but an empty grid in the body comes first and makes the
    // format a table.
    const OutlineNode WithGrid = node("s2", "Q", {item(ROLE_EMPTY_TABLE, "", 0, "table")});
    EXPECT_EQ(import_template::_format_from("Please attach the list", WithGrid), "table");
}

// A question for an amount, a number or a date asks for the figure alone; one that asks for
// an account of it, or only names a topic, asks for words. The answer such a question takes
// is a figure, never a sentence.
TEST(TemplateRequirements, AQuestionForAFigureAsksForTheFigureAlone) {
    // A currency or percent sign in brackets marks a figure, so "Budget (INR)" is one while
    // "Budget" and "Name of organisation (NGO)" are not. Words such as "Explain" or "Describe"
    // turn a question about an amount or dates back into one for text.
    const struct {
        QString Question;
        bool IsFigure;
    } Questions[] = {
        {"D. Amount requested (EUR)", true},
        {"Total budget requested:", true},
        {"Budget (INR)", true},
        {"3) Number of villages reached", true},
        {"Start date", true},
        {"Co-financing (%)", true},
        {"Montant demand\u00E9 (EUR)", true},
        {"B. Summary of the project (max. 100 words)", false},
        {"Explain how the amount requested was worked out", false},
        {"Budget", false},
        {"Name of organisation (NGO)", false},
        {"Describe the activities and their dates", false},
        {"How many people will benefit, and how will their lives change over the three years of the project?", false},
    };
    for (const auto& Case : Questions) {
        EXPECT_EQ(asks_for_figure(Case.Question), Case.IsFigure) << Case.Question.toStdString();
    }
    // The two flags are not opposites: "Not applicable" is neither a figure nor prose. Digits do
    // not settle it either, as "About EUR 48,000 over the three years" is prose and "[confirm:
    // 1,200] households" is a figure.
    const struct {
        QString Answer;
        bool IsFigure;
        bool IsProse;
    } Answers[] = {
        {"EUR 48,000", true, false},
        {"15 March 2027", true, false},
        {"[confirm: 1,200] households", true, false},
        {"Not applicable", false, false},
        {"Twelve villages keep their own seed again.", false, true},
        {"About EUR 48,000 over the three years", false, true},
    };
    for (const auto& Case : Answers) {
        EXPECT_EQ(reads_as_figure(Case.Answer), Case.IsFigure) << Case.Answer.toStdString();
        EXPECT_EQ(is_prose_answer(Case.Answer), Case.IsProse) << Case.Answer.toStdString();
    }
    // The requirement read from such a question asks for a figure.
    SourceOutline Outline;
    // The same word "Amount" or "Summary" is now read from a heading without any guidance, so the
    // format has to come from the heading itself.
    Outline.Sections << node("s1", "D. Amount requested (EUR)") << node("s2", "B. Summary of the project");
    const RequirementMap Map = extract_section_requirements(Outline);
    EXPECT_EQ(Map.find("s1")->Format, "figure");
    EXPECT_EQ(Map.find("s2")->Format, "narrative");
}

TEST(TemplateRequirements, Mandatory) {
    // A star counts in the heading or the guidance when it stands apart from letters, as in "title
    // *", "(*)" or "* number"; inside "a*b" it does not. The words "required" and "must be filled"
    // work without a star.
    const struct {
        QString Heading, Guidance;
        bool IsMandatory;
    } Cases[] = {
        {"Project title *", "", true},        {"Budget (*)", "", true},
        {"This field is required", "", true}, {"Registration * number", "", true},
        {"Answers must be filled", "", true}, {"a*b", "", false},
        {"Summary", "Keep it short *", true}, {"Summary", "Keep it short", false},
    };
    for (const auto& Case : Cases) {
        SourceOutline Outline;
        Outline.Sections = {node("s1", Case.Heading, {item(ROLE_GUIDANCE, Case.Guidance)})};
        EXPECT_EQ(extract_section_requirements(Outline).find("s1")->IsMandatory, Case.IsMandatory)
            << Case.Heading.toStdString();
    }
}

TEST(TemplateRequirements, ExtractsEachNodeInWalkOrder) {
    // A bullet block without Text: its guidance has to be taken from ListItems.
    BodyItem Points = item(ROLE_GUIDANCE, "", 0, "bullet");
    Points.Text.reset();
    // The items are joined with spaces, so the empty one leaves the double space expected after
    // "Workplan;". As points to cover they lose their closing punctuation, and the empty and the
    // thirteen-word item are left out.
    Points.ListItems = QStringList{"Budget.", "Workplan;", "",
                                   "one two three four five six seven eight nine ten eleven twelve thirteen"};
    OutlineNode Summary =
        node("s1", "Project summary (max 200 words)",
             {item(ROLE_GUIDANCE, " Use no more than 300 words."), Points, item(ROLE_PLACEHOLDER, "[Insert summary]"),
              item(ROLE_ANSWER, "one two three four five six seven"), item(ROLE_PLACEHOLDER, "____")});
    // This answer is counted at nine words by item, against seven in the answer of s1; the two lie
    // on either side of the length at which a section counts as answered.
    OutlineNode Child =
        node("s2", "Partners", {item(ROLE_ANSWER, "We work with eight partners across the three districts")});
    Child.Level = 2;
    // The child is nested before Summary is copied into Sections. The walk must reach it after its
    // parent and before s3.
    Summary.Children = {Child};
    SourceOutline Outline;
    Outline.Sections = {Summary, node("s3", "Annex")};
    // The cover has guidance of its own, yet it must not get an entry: the map holds three entries
    // and the lookup of s0 gives nullptr.
    Outline.Cover = node("s0", "", {item(ROLE_GUIDANCE, "Please describe the cover")});

    const RequirementMap Map = extract_section_requirements(Outline);
    ASSERT_EQ(Map.size(), 3);
    EXPECT_EQ(Map.Entries[0].first, "s1");
    EXPECT_EQ(Map.Entries[1].first, "s2");
    EXPECT_EQ(Map.Entries[2].first, "s3");

    Requirement First;
    First.SourceId = "s1";
    First.Question = "Project summary (max 200 words)";
    First.Guidance =
        "Use no more than 300 words. Budget. Workplan;  one two three four five six seven eight nine ten eleven twelve "
        "thirteen";
    First.MustCover = {"Budget", "Workplan"};
    First.LimitUnit = "words";
    First.LimitMax = 200;  // the heading's limit wins
    First.Placeholders = {"[Insert summary]", "____"};
    EXPECT_EQ(*Map.find("s1"), First);
    EXPECT_TRUE(Map.find("s2")->HasAnswer);   // eight words
    EXPECT_FALSE(Map.find("s1")->HasAnswer);  // seven words

    // A section without a body still gets an entry. Only its id and question are set, and the rest
    // must equal the defaults.
    Requirement Empty;
    Empty.SourceId = "s3";
    Empty.Question = "Annex";
    EXPECT_EQ(*Map.find("s3"), Empty);
    EXPECT_EQ(Map.find("s0"), nullptr);
}

TEST(TemplateRequirements, LaterNodeWithSameIdKeepsFirstPlace) {
    SourceOutline Outline;
    // The second s1 replaces the stored requirement but not its position, so the map has two
    // entries and "Again" stands before "Second".
    Outline.Sections = {node("s1", "First"), node("s2", "Second"), node("s1", "Again")};
    const RequirementMap Map = extract_section_requirements(Outline);
    ASSERT_EQ(Map.size(), 2);
    EXPECT_EQ(Map.Entries[0].first, "s1");
    EXPECT_EQ(Map.Entries[0].second.Question, "Again");
}

TEST(TemplateRequirements, JsonForm) {
    Requirement Full;
    Full.SourceId = "s4";
    Full.Question = "Budget *";
    Full.Guidance = "Attach the budget";
    Full.MustCover = {"staff", "travel"};
    Full.LimitUnit = "pages";
    Full.LimitMax = 2;
    Full.Format = "attachment";
    Full.IsMandatory = true;
    Full.Placeholders = {"[amount]"};
    Full.HasAnswer = true;
    // The JSON is compared as text, which fixes the key order as well as the names. Keys differ
    // from the fields in places: HasAnswer is written as answer_present, and LimitUnit and
    // LimitMax go together into limit.
    EXPECT_EQ(write_json(Full.to_json(), JsonStyle::Compact),
              R"({"source_id": "s4", "question": "Budget *", "guidance": "Attach the budget", )"
              R"("must_cover": ["staff", "travel"], "limit": {"unit": "pages", "max": 2}, "format": "attachment", )"
              R"("is_mandatory": true, "placeholders": ["[amount]"], "answer_present": true})");
    EXPECT_EQ(Requirement::from_json(parse_json(write_json(Full.to_json(), JsonStyle::Compact))), Full);
    EXPECT_EQ(Full.limit_text(), "2 pages");

    Requirement Defaults;
    // Missing keys take the defaults, so an empty object reads as a fresh Requirement.
    EXPECT_EQ(Requirement::from_json(parse_json("{}")), Defaults);
    EXPECT_EQ(Defaults.Format, "narrative");
    EXPECT_EQ(Defaults.limit_text(), "");
    EXPECT_EQ(Requirement::from_json(parse_json(R"({"limit": null})")).LimitMax, 0);

    // Loose types are accepted for the limit and the flags. 250.9 is cut to 250, the string "120"
    // is read as a number, and false or "" gives 0. Flags go by whether the value is empty: 1 and
    // "yes" are true; 0, null, [] and {} are false. Flags is the expected value for both booleans.
    const struct {
        QString Json;
        qint64 Max;
        bool Flags;
    } Reads[] = {
        {R"({"limit": {"unit": "words", "max": 250.9}, "is_mandatory": 1, "answer_present": "yes"})", 250, true},
        {R"({"limit": {"max": "120"}, "is_mandatory": [], "answer_present": 0})", 120, false},
        {R"({"limit": {"max": false}, "is_mandatory": {}, "answer_present": null})", 0, false},
        {R"({"limit": {"max": ""}, "is_mandatory": false})", 0, false},
    };
    for (const auto& Read : Reads) {
        const Requirement Got = Requirement::from_json(parse_json(Read.Json));
        EXPECT_EQ(Got.LimitMax, Read.Max) << Read.Json.toStdString();
        EXPECT_EQ(Got.IsMandatory, Read.Flags) << Read.Json.toStdString();
        EXPECT_EQ(Got.HasAnswer, Read.Flags) << Read.Json.toStdString();
    }
    // Here the wrong type is an error and not a default. Null is refused for must_cover although
    // it is accepted for limit, and a word that is no number is refused as the maximum.
    for (const char* Bad : {R"({"must_cover": null})", R"({"placeholders": "x"})", R"({"limit": [1]})",
                            R"({"limit": {"max": "many"}})"}) {
        EXPECT_THROW(Requirement::from_json(parse_json(Bad)), RequirementError) << Bad;
    }
}
