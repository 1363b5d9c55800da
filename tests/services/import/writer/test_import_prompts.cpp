/*
 * Checks how prompts for the writer are put together: which facts a paragraph may use and how they
 * are shortened, how many tokens the reply gets, the tone and system texts, and the three builders
 * for patterns, blueprints and donor requirements. Each builder returns a system text, a user text
 * and a token budget. The user text ends in one line of JSON, which is compared as plain text, so
 * a changed key order or wording fails here even if the JSON means the same.
 */
#include <gtest/gtest.h>

#include "services/ai/ai_content_guard.h"
#include "services/ai/ai_prompt_builder.h"
#include "services/import/writer/import_brief.h"
#include "services/import/writer/import_generation.h"
#include "services/quality/grantsmanship.h"
#include "services/quality/proposal_house_rules.h"

using namespace import_generation;

namespace {

// Keeps the order of the facts, so one comparison checks both the selection and its order.
QStringList keys(const FactList& Facts) {
    QStringList Names;
    for (const auto& Fact : Facts) {
        Names.append(Fact.first);
    }
    return Names;
}

// The JSON line of a user prompt.
QString json_line(const PromptTriple& Triple) {
    // Takes what follows the last line break, so it works only while the JSON is the last thing in
    // the prompt and stays on a single line.
    return Triple.User.section('\n', -1);
}

TEST(ImportPrompts, FactPacksBySection) {
    const FactList Facts = {{"NGOName", "Asha"},
                            {"GrantCall.Title", "Clean Water Fund"},
                            {"Mission", "Water for all"},
                            {"VisionValues", "A dry-free world"},
                            {"ImpactMetrics", "400 wells"},
                            {"Districts", "Pune"}};
    // Two filters work together: the section decides which facts are usable, the role picks among
    // them. The title needs the cover letter, and mission and vision need a mission section;
    // letter case is ignored. In the "cover letter annex" row none of the facts a closing asks for
    // is usable, so it falls back to every usable fact, as an unknown role does.
    const struct {
        std::optional<QString> SectionKey;
        QString Role;
        QStringList Expected;
    } Cases[] = {
        {std::nullopt, "evidence", {"NGOName", "ImpactMetrics"}},
        {std::nullopt, "context", {"NGOName", "Districts"}},
        {QString("Cover Letter"), "closing", {"NGOName", "GrantCall.Title", "Mission"}},
        {QString("executive summary"), "closing", {"NGOName", "Mission"}},
        {QString("executive summary"), "detail", {"NGOName", "Mission", "VisionValues", "ImpactMetrics", "Districts"}},
        // A role that wants nothing, or no table row: every usable fact in order.
        {QString("budget"), "list", {"NGOName", "ImpactMetrics", "Districts"}},
        {QString("budget"), "unknown role", {"NGOName", "ImpactMetrics", "Districts"}},
        // Whole-text comparison: a key that merely contains a mission section does not count.
        {QString("cover letter annex"), "closing", {"NGOName", "ImpactMetrics", "Districts"}},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(keys(facts_for_role(Facts, Case.Role, Case.SectionKey)), Case.Expected)
            << Case.SectionKey.value_or("-").toStdString() << " / " << Case.Role.toStdString();
    }
    // Only the name would be left: mission and vision come back, the programme title does not.
    EXPECT_EQ(keys(facts_for_role({{"NGOName", "Asha"}, {"Mission", "Water"}}, "evidence", QString("budget"))),
              QStringList({"NGOName", "Mission"}));
    EXPECT_EQ(keys(facts_for_role({{"NGOName", "A"}, {"GrantCall.Title", "T"}, {"VisionValues", "V"}}, "closing")),
              QStringList({"NGOName", "VisionValues"}));
    EXPECT_TRUE(facts_for_role({}, "evidence").isEmpty());
}

TEST(ImportPrompts, FactValuesClipAndThePackCaps) {
    const QString A300(300, 'a');
    // A value over 300 characters is cut at a semicolon within the first 300 if there is one, else
    // at 300 exactly. So 250 characters, a semicolon and 80 more give the first 250. A semicolon
    // at the very start leaves an empty value, and the fact still stays in the pack.
    const struct {
        QString Value, Expected;
    } Clips[] = {
        {A300, A300},
        {QString(301, 'b'), QString(300, 'b')},
        {QString(250, 'c') + ";" + QString(80, 'c'), QString(250, 'c')},
        {";" + QString(320, 'd'), ""},
        {QString(299, 'e') + ";", QString(299, 'e') + ";"},  // 300 stays whole
        // Code points: 301 characters above U+FFFF are cut to 300, never mid-pair.
        {QString::fromUcs4(std::u32string(301, U'\U0001F600').c_str()),
         QString::fromUcs4(std::u32string(300, U'\U0001F600').c_str())},
    };
    for (const auto& Clip : Clips) {
        const FactList Pack = facts_for_role({{"Notes", Clip.Value}}, "detail");
        // Must stop the test on an empty pack, because first() needs an element.
        ASSERT_EQ(Pack.size(), 1);
        EXPECT_EQ(Pack.first().second, Clip.Expected) << Clip.Value.size();
    }
    // Values are clipped before they are counted: A shrinks from 310 to 300, so A, B and C fill
    // 900. D would bring the total to 910 and is refused, and E, one character long, stays out
    // after it.
    const FactList Long = {{"A", QString(310, 'x')}, {"B", A300}, {"C", A300}, {"D", "ten chars."}, {"E", "e"}};
    EXPECT_EQ(keys(facts_for_role(Long, "detail")), QStringList({"A", "B", "C"}));
    // Once a value does not fit, no later value enters, even one that would.
    const FactList Stop = {
        {"A", A300}, {"B", A300}, {"C", QString(200, 'c')}, {"D", QString(150, 'd')}, {"E", QString(50, 'e')}};
    EXPECT_EQ(keys(facts_for_role(Stop, "detail")), QStringList({"A", "B", "C"}));
}

// The expected values fit 1.82 tokens per word plus 40, with the fraction dropped and the result
// held between 120 and 900. So 100 words give 182 + 40 = 222, 44 words give 120.08 and so 120, and
// 473 words give 900.86 and so 900.
TEST(ImportPrompts, ReplyBudgets) {
    const std::pair<int, int> Cases[] = {{0, 120},   {44, 120},  {45, 121},  {100, 222}, {150, 313},
                                         {300, 586}, {472, 899}, {473, 900}, {474, 900}, {5000, 900}};
    for (const auto& [Words, Tokens] : Cases) {
        EXPECT_EQ(num_predict_for(Words), Tokens) << Words;
    }
}

TEST(ImportPrompts, ToneLines) {
    // Stances and voices without wording of their own fall back: "tentative" reads as neutral and
    // confident, and the voice "odd" as "we".
    const struct {
        QString Stance, Register, Voice, Line;
    } Cases[] = {
        {"urgent", "plain", "impersonal", "Tone: urgent, plain, impersonal."},
        {"tentative", "formal", "we", "Tone: neutral and confident, formal, written as \"we\"."},
        {"neutral", "formal", "odd", "Tone: neutral and confident, formal, written as \"we\"."},
        {"assertive", "formal", "third-person",
         "Tone: assertive, formal, written about the organisation: name it once, then \"the organisation\" or "
         "\"it\"."},
    };
    for (const auto& Case : Cases) {
        ParagraphPattern Pattern;
        Pattern.Stance = Case.Stance;
        Pattern.Register = Case.Register;
        Pattern.Voice = Case.Voice;
        EXPECT_EQ(_tone_line(Pattern), Case.Line);
        // The JSON uses the same tone without its label and full stop: mid(6) drops "Tone: " and
        // chopped(1) the last character.
        EXPECT_EQ(_tone_text(Pattern), Case.Line.mid(6).chopped(1));
    }
}

TEST(ImportPrompts, SystemPrompt) {
    const QString Fixed =
        PERSONA_EDITOR_IN_CHIEF + " " + CRAFT_RULES + " " + HOUSE_RULES +
        " Use only the facts given. Never state a number, date, place or name that is not in the facts.";
    // The safety text comes last, after any skill text. Both are trimmed because the joining adds
    // its own single space, and a stray one would show up as a double space below.
    EXPECT_EQ(_system_prompt(), Fixed + " " + SAFETY_SUFFIX.trimmed());
    EXPECT_EQ(_system_prompt("  Write for farmers.\n"), Fixed + " Write for farmers. " + SAFETY_SUFFIX.trimmed());
    EXPECT_FALSE(_system_prompt().contains("  "));
}

TEST(ImportPrompts, PatternPrompts) {
    ParagraphPattern Pattern;
    Pattern.Role = "evidence";
    // "odd" is no known job and comes out as "adds a detail" in the order list.
    Pattern.SentencePlan = {"context", "evidence", "odd"};
    Pattern.Sentences = 3;
    Pattern.Words = 70;
    Pattern.Connectives = {"because"};
    const PromptTriple Prose =
        build_pattern_prompt("Our results", QString("track record"), Pattern, {{"NGOName", "Asha"}});
    EXPECT_EQ(Prose.System, _system_prompt());
    EXPECT_EQ(Prose.NumPredict, num_predict_for(70));
    // Compares the whole line, so it also fixes the key order, the renaming of NGOName to
    // "Organisation" and the escaped quotes around "we".
    EXPECT_EQ(
        json_line(Prose),
        R"({"section":"Our results","purpose":"Prove capacity with past results: programmes, funders, figures achieved.",)"
        R"("job":"shows results with facts","write":{"format":"one paragraph","sentences":3,"words":70,)"
        R"("order":["sets the scene","gives a fact or figure from the facts","adds a detail"]},)"
        R"("tone":"neutral and confident, formal, written as \"we\"","reasoning_order":["because"],)"
        R"("facts":{"Organisation":"Asha"}})");

    // Floors of a bare pattern: one sentence, 25 words, the scene-setting job.
    const PromptTriple Bare = build_pattern_prompt("Odd heading", std::nullopt, ParagraphPattern{}, {},
                                                   {.FailedChecks = {"length"}, .SkillText = "Skill."});
    EXPECT_EQ(Bare.System, _system_prompt("Skill."));
    // Two line breaks mean three lines, with the JSON still last when a failed check is passed in.
    EXPECT_EQ(Bare.User.count('\n'), 2);
    EXPECT_TRUE(json_line(Bare).contains(
        R"("write":{"format":"one paragraph","sentences":1,"words":25,"order":["sets the scene"]})"));
    EXPECT_TRUE(json_line(Bare).contains(R"("purpose":"Answer the heading 'Odd heading' clearly)"));

    // A list is budgeted by items times words per item, not by Pattern.Words: 5 × 12 is 60 words,
    // hence 109.2 + 40, cut to 149. With zeros both keys are left out and the budget is the floor
    // of 120, although the pattern asks for 70 words.
    const struct {
        QString Kind;
        int Items, WordsPerItem, Tokens;
        QString Write;
    } Lists[] = {
        {"bullet", 0, 0, 120, R"("write":{"format":"list","rule")"},
        {"number", 5, 12, 149, R"("write":{"format":"list","items":5,"words_per_item":12,"rule")"},
        {"bullet", 5, 2, num_predict_for(30), R"("write":{"format":"list","items":5,"words_per_item":2,"rule")"},
    };
    for (const auto& List : Lists) {
        const PromptTriple Triple =
            build_pattern_prompt("Aims", std::nullopt, Pattern, {},
                                 {.Kind = List.Kind, .Items = List.Items, .WordsPerItem = List.WordsPerItem});
        EXPECT_EQ(Triple.NumPredict, List.Tokens) << List.Items;
        EXPECT_TRUE(json_line(Triple).contains(List.Write)) << json_line(Triple).toStdString();
        // The pattern does have a role and a connective, but these keys belong to prose and must
        // not appear for a list.
        EXPECT_FALSE(json_line(Triple).contains("\"job\""));
        EXPECT_FALSE(json_line(Triple).contains("reasoning_order"));
    }
}

TEST(ImportPrompts, BlueprintPrompt) {
    const PromptTriple Triple = build_blueprint_prompt("Risks", QString("risk analysis"), {{"NGOName", "Asha"}}, 2, 150,
                                                       {"risks", "mitigation"}, {.AlreadySaid = {"We dig wells."}});
    EXPECT_EQ(Triple.NumPredict, 313);
    EXPECT_EQ(
        json_line(Triple),
        R"({"section":"Risks","purpose":"4-6 real risks, each with likelihood, impact, mitigation and owner; include safeguarding.",)"
        R"("write":{"format":"paragraphs separated by a blank line","paragraphs":2,"words":150},)"
        R"("cover_in_order":["risks","mitigation"],"tone":"neutral and confident, formal, written as \"we\"",)"
        R"("facts":{"Organisation":"Asha"},"already_said":["We dig wells."]})");
}

}  // namespace

TEST(ImportPrompts, RequirementLimits) {
    // A limit is turned into words before the token budget is worked out. 600 characters are
    // budgeted like 100 words, giving 222, while 60 characters end at the floor of 120. Pages are
    // not scaled: 2 pages get the 404 tokens of the default 200 words unless TargetWords says
    // otherwise, as in the 80-word row.
    const struct {
        QString Unit;
        qint64 Maximum;
        int TargetWords;
        QString Limit;
        int Words, Tokens;
    } Cases[] = {
        {"words", 150, 0, "150 words, never more", 150, 313},
        {"characters", 600, 0, "600 characters, never more", 100, 222},
        {"characters", 60, 0, "60 characters, never more", 15, 120},
        {"pages", 2, 0, "2 pages, never more", 200, 404},
        {"pages", 2, 80, "2 pages, never more", 80, num_predict_for(80)},
        {"", 0, 0, "", 200, 404},
    };
    for (const auto& Case : Cases) {
        Requirement Asked;
        Asked.Question = "Why now?";
        Asked.LimitUnit = Case.Unit;
        Asked.LimitMax = Case.Maximum;
        const PromptTriple Triple =
            build_requirement_prompt(Asked, std::nullopt, {}, {.TargetWords = Case.TargetWords});
        const QString Json = json_line(Triple);
        EXPECT_EQ(Triple.NumPredict, Case.Tokens) << Case.Maximum;
        // The prompt states either the donor's limit or a word target, not both, so the model is
        // not given two lengths.
        if (Case.Limit.isEmpty()) {
            EXPECT_TRUE(Json.contains(R"("words":200)")) << Json.toStdString();
            EXPECT_FALSE(Json.contains("\"limit\""));
        } else {
            EXPECT_TRUE(Json.contains("\"limit\":\"" + Case.Limit + "\"")) << Json.toStdString();
            EXPECT_FALSE(Json.contains("\"words\""));
        }
    }
}

TEST(ImportPrompts, RequirementPurposeAndFormat) {
    Requirement Asked;
    Asked.Question = "How will you measure change?";
    Asked.Format = "yes/no";
    // The question stands in for the section heading, and the donor's wording is set in « ». The
    // short format code becomes a full instruction, and with no limit the target is 200 words.
    EXPECT_EQ(json_line(build_requirement_prompt(Asked, QString("m&e"), {{"NGOName", "Asha"}})),
              R"({"section":"«How will you measure change?»","purpose":"Output and outcome indicators with baseline, )"
              R"(target, source, frequency, owner; a learning loop; reporting to the donor.",)"
              R"("question":"«How will you measure change?»","format":"start with Yes or No, then one sentence of )"
              R"(explanation","words":200,"facts":{"Organisation":"Asha"}})");
    // Points that must be covered replace the purpose, and a rule to use the donor's own words is
    // added. Asked is changed step by step, so these points are still set in the narrative check
    // below.
    Asked.MustCover = {"indicators", "baseline"};
    Asked.Format = "bullets";
    const QString Json = json_line(build_requirement_prompt(Asked, QString("m&e"), {}));
    EXPECT_FALSE(Json.contains("\"purpose\""));
    EXPECT_TRUE(Json.contains(R"("cover_in_order":["«indicators»","«baseline»"],"format":"a list, one item per line, )"
                              R"(each starting with '- '","cover_rule":"use the donor's own words for each point")"));
    Asked.Format = "narrative";
    EXPECT_TRUE(json_line(build_requirement_prompt(Asked, std::nullopt, {}))
                    .contains(R"("format":"prose paragraphs separated by a blank line")"));
}
