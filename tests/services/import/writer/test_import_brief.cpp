/*
 * Checks the JSON brief that tells a model how to write one section, and the prompt built around
 * it. SectionBriefFactory::create picks the kind of brief by mode, the options add the members of
 * that mode, and to_json or user_prompt gives the text. A brief over BRIEF_MAX_CHARS loses entries
 * in a fixed order, which changes its Facts and AlreadySaid and sets WasTrimmed. The trimming
 * tests also read the error log, so they run in a temporary home.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>

#include "services/import/writer/import_brief.h"
#include "tests/support/temp_home.h"
#include "utils/code_points.h"

namespace {

BriefInput input(const QString& Section, const FactList& Facts = {}, const QStringList& FailedChecks = {},
                 const QStringList& AlreadySaid = {}) {
    // The purpose is left unset, so no "purpose" member is written, and the empty fourth member
    // means that facts have no labels of their own.
    return BriefInput{Section, std::nullopt, Facts, {}, FailedChecks, AlreadySaid};
}

QString json_of(const QString& Mode, const BriefInput& Input, const BriefOptions& Options = {}) {
    return SectionBriefFactory::create(Mode, Input, Options)->to_json();
}

// An empty list of facts is not left out: this sentence takes its place and forbids numbers and
// names.
const QString NONE =
    QStringLiteral(R"("facts":"none given: write only general sentences about the purpose, with no numbers or names")");

TEST(ImportBrief, ExactJsonPerMode) {
    PatternOptions Paragraph;
    Paragraph.Job = "evidence";
    Paragraph.Sentences = 3;
    Paragraph.Words = 60;
    // The empty entry must not reach the JSON, where the order reads context, evidence.
    Paragraph.Order = {"context", "", "evidence"};
    Paragraph.Tone = "calm";
    Paragraph.ReasoningOrder = {"because", "therefore"};
    PatternOptions List;
    List.Format = "list";
    List.Items = 4;
    List.WordsPerItem = 9;
    PatternOptions EmptyList;
    EmptyList.Format = "list";
    // A format other than "list" falls back to one paragraph.
    PatternOptions OtherFormat;
    OtherFormat.Format = "table";
    // The limit text wins over the word count: "300 words, never more" is written and 250 is not.
    // In the next options the limit is empty, so "words":120 appears.
    RequirementOptions Limited{"What will change?", {"Who", "", "How"}, "300 words", 250, "narrative"};
    RequirementOptions Aimed{"Why you?", {}, "", 120, ""};
    BlueprintOptions Cover;
    Cover.Cover = {"risks", "mitigation"};
    Cover.Tone = "confident";

    const struct {
        QString Mode;
        BriefOptions Options;
        QString Middle;  // between "section" and "facts"
    } Cases[] = {
        {MODE_PATTERN, {}, R"("write":{"format":"one paragraph"})"},
        {MODE_PATTERN, Paragraph,
         R"("job":"evidence","write":{"format":"one paragraph","sentences":3,"words":60,"order":["context","evidence"]},)"
         R"("tone":"calm","reasoning_order":["because","therefore"])"},
        {MODE_PATTERN, List,
         R"("write":{"format":"list","items":4,"words_per_item":9,)"
         R"("rule":"one item per line, each line starting with '- ', no introduction"})"},
        {MODE_PATTERN, EmptyList,
         R"("write":{"format":"list","rule":"one item per line, each line starting with '- ', no introduction"})"},
        {MODE_PATTERN, OtherFormat, R"("write":{"format":"one paragraph"})"},
        {MODE_REQUIREMENT, Limited,
         R"("question":"What will change?","cover_in_order":["Who","How"],"format":"narrative",)"
         R"("cover_rule":"use the donor's own words for each point","limit":"300 words, never more")"},
        {MODE_REQUIREMENT, Aimed, R"("question":"Why you?","words":120)"},
        {MODE_REQUIREMENT, {}, ""},
        {MODE_BLUEPRINT, {}, R"("write":{"format":"paragraphs separated by a blank line","paragraphs":3,"words":300})"},
        {MODE_BLUEPRINT, Cover,
         R"("write":{"format":"paragraphs separated by a blank line","paragraphs":3,"words":300},)"
         R"("cover_in_order":["risks","mitigation"],"tone":"confident")"},
    };
    for (const auto& Case : Cases) {
        // An empty Middle brings no comma, or the expected JSON would have two in a row.
        const QString Middle = Case.Middle.isEmpty() ? QString() : Case.Middle + ",";
        // The JSON is compared as one string, so the order of the members is fixed too.
        EXPECT_EQ(json_of(Case.Mode, input("Aims"), Case.Options), R"({"section":"Aims",)" + Middle + NONE + "}")
            << Case.Mode.toStdString() << " " << Case.Middle.toStdString();
    }
}

TEST(ImportBrief, BaseMembersAndUserMessage) {
    // The empty Mission is dropped, and Vision, without a label, goes under its own name. Slogan
    // and Motto share the label "Line", and the later value "New" stays. Of the points, the blank
    // one is skipped, three at most are kept, and each is cut to its first sentence. The failed
    // checks lose their empty and repeated entries.
    BriefInput Input{"",
                     QStringLiteral("Say why \u2014 in \u20ac \"plain\" words\n"),
                     {{"NGOName", "Asha Trust"},
                      {"Mission", ""},
                      {"Vision", "A fair \u2026 world"},
                      {"Slogan", "Old"},
                      {"Motto", "New"}},
                     {{"NGOName", "Organisation"}, {"Slogan", "Line"}, {"Motto", "Line"}},
                     {"length", "", "tone", "length"},
                     {"First point made here. Second one.", "  ", "Third point.", "Fourth.", "Fifth."}};
    const std::unique_ptr<SectionBrief> Brief = SectionBriefFactory::create(MODE_BLUEPRINT, Input);
    EXPECT_EQ(Brief->mode(), MODE_BLUEPRINT);
    const QString Json =
        R"({"section":"Untitled section","purpose":"Say why — in € \"plain\" words\n",)"
        R"("write":{"format":"paragraphs separated by a blank line","paragraphs":3,"words":300},)"
        R"("facts":{"Organisation":"Asha Trust","Vision":"A fair … world","Line":"New"},)"
        R"("already_said":["First point made here.","Third point.","Fourth."],"fix":["length","tone"]})";
    // The line about fixing stands between the instruction and the JSON when a check has failed,
    // and is left out otherwise.
    EXPECT_EQ(Brief->user_prompt(), INSTRUCTION + "\n" + FIX_LINE + "\n" + Json);
    EXPECT_FALSE(Brief->WasTrimmed);

    // No failed check: two lines.
    EXPECT_EQ(SectionBriefFactory::create(MODE_PATTERN, input("Aims"))->user_prompt(),
              INSTRUCTION + "\n" + R"({"section":"Aims","write":{"format":"one paragraph"},)" + NONE + "}");
}

TEST(ImportBrief, ShortForms) {
    // A sentence of exactly 14 words stays whole. With "Zero" in front it has 15, so the first 14
    // are kept and an ellipsis shows the cut.
    const QString Fourteen = "One two three four five six seven eight nine ten eleven twelve thirteen fourteen.";
    const struct {
        QString Text, Expected;
    } Cases[] = {
        {"", ""},
        {" \n\t", ""},
        {Fourteen, Fourteen},
        {"Zero " + Fourteen, "Zero One two three four five six seven eight nine ten eleven twelve thirteen\u2026"},
        {"  We   train\nfarmers. And then more.", "We train farmers."},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(summarise_point(Case.Text), Case.Expected) << Case.Text.toStdString();
    }
    EXPECT_EQ(summarise_point("Alpha beta gamma.", 2), QStringLiteral("Alpha beta\u2026"));
}

TEST(ImportBrief, UnknownModesAndOtherModesOptionsAreRefused) {
    // Mode names are matched exactly, so "Pattern" with a capital is refused like an unknown word.
    for (const QString& Mode : {QStringLiteral("Pattern"), QStringLiteral(""), QStringLiteral("outline")}) {
        try {
            SectionBriefFactory::create(Mode, input("Aims"));
            ADD_FAILURE() << Mode.toStdString();
        } catch (const SectionBriefError& Error) {
            EXPECT_EQ(Error.message(), "Unknown section brief mode: '" + Mode + "'");
        }
    }
    // Options belonging to another mode are refused rather than ignored.
    EXPECT_THROW(SectionBriefFactory::create(MODE_PATTERN, input("Aims"), BlueprintOptions{}), SectionBriefError);
    EXPECT_THROW(SectionBriefFactory::create(MODE_BLUEPRINT, input("Aims"), RequirementOptions{}), SectionBriefError);
}

class ImportBriefTrim : public TempHomeTest {
protected:
    QStringList log_lines() {
        QFile File(temp_home().data_dir() + "/logs/ai_errors.log");
        // No log file means that nothing was logged, which the tests compare as an empty list.
        if (!File.open(QIODevice::ReadOnly)) {
            return {};
        }
        QStringList Codes;
        for (const QString& Line : QString::fromUtf8(File.readAll()).split('\n', Qt::SkipEmptyParts)) {
            // Everything up to the first "] " is dropped, since that prefix is not part of the
            // code being compared.
            Codes.append(Line.section("] ", 1));
        }
        return Codes;
    }
};

TEST_F(ImportBriefTrim, FactsGoFirstThenPointsNeverFix) {
    // Non-ASCII counts one character each: "€" facts of 300 characters.
    FactList Facts;
    for (int I = 0; I < 8; ++I) {
        // An entry takes 308 characters: 4 for the quoted name, 1 for the colon, 302 for the
        // quoted value and 1 for the comma. Counted in UTF-8 bytes, the value would be three times
        // as long and more facts would go.
        Facts.append({"F" + QString::number(I), QString(300, QChar(0x20AC))});
    }
    const QString Title = QString(45, 'T');
    const QStringList Points = {"Point one is here.", "Point two is here.", "Point three is here."};
    const std::unique_ptr<SectionBrief> Brief =
        SectionBriefFactory::create(MODE_PATTERN, input(Title, Facts, {"fix me"}, Points));
    const QString Prompt = Brief->user_prompt();
    // Two lines come before the JSON because a check has failed. Line breaks within JSON strings
    // are escaped, so splitting at line breaks cannot cut into it.
    const QString Json = Prompt.section('\n', 2);
    EXPECT_TRUE(Brief->WasTrimmed);
    EXPECT_LE(code_point_count(Json), BRIEF_MAX_CHARS);
    // The last facts went, as few as needed (one more entry takes 308 characters); the points fit.
    ASSERT_GT(Brief->Facts.size(), 1);
    EXPECT_LT(Brief->Facts.size(), Facts.size());
    EXPECT_EQ(Brief->Facts, Facts.mid(0, Brief->Facts.size()));
    // Together with the upper bound above, this shows that no fact was dropped without need: one
    // more would have gone over.
    EXPECT_GT(code_point_count(Json) + 308, BRIEF_MAX_CHARS);
    EXPECT_EQ(Brief->AlreadySaid, Points);
    EXPECT_TRUE(Json.endsWith(R"("fix":["fix me"]})"));
    // The log takes the first 40 of the title's 45 characters.
    EXPECT_EQ(log_lines(), QStringList{"ai_brief_trimmed:" + Title.left(40)});

    // One fact left and still too long: the points go, the last first, and "fix" stays whole.
    const QString LongCheck = QString(2500, 'c');
    const std::unique_ptr<SectionBrief> Long =
        SectionBriefFactory::create(MODE_BLUEPRINT, input("", {{"A", "a"}, {"B", "b"}}, {LongCheck}, Points));
    // The failed check alone is longer than the bound, so trimming cannot succeed. The result
    // stays too long instead of losing the check or its last fact.
    const QString LongJson = Long->to_json();
    EXPECT_GT(code_point_count(LongJson), BRIEF_MAX_CHARS);
    EXPECT_EQ(Long->Facts, (FactList{{"A", "a"}}));
    EXPECT_TRUE(Long->AlreadySaid.isEmpty());
    EXPECT_TRUE(LongJson.contains(LongCheck));
    Long->user_prompt();
    EXPECT_EQ(log_lines().last(), QStringLiteral("ai_brief_trimmed:Untitled section"));
}

TEST_F(ImportBriefTrim, ExactlyTheBoundIsKept) {
    const auto Sized = [](int Length) { return input("S", {{"K", QString(Length, 'x')}, {"L", "y"}}, {}, {"Point."}); };
    // The JSON is measured with a filler of one character, so the missing length plus that one
    // character reaches the bound exactly.
    const int Filler = BRIEF_MAX_CHARS - int(code_point_count(json_of(MODE_PATTERN, Sized(1)))) + 1;
    const std::unique_ptr<SectionBrief> Brief = SectionBriefFactory::create(MODE_PATTERN, Sized(Filler));
    EXPECT_EQ(code_point_count(Brief->user_prompt().section('\n', 1)), BRIEF_MAX_CHARS);
    EXPECT_FALSE(Brief->WasTrimmed);
    EXPECT_TRUE(log_lines().isEmpty());
    // One more character: the last fact goes.
    const std::unique_ptr<SectionBrief> Over = SectionBriefFactory::create(MODE_PATTERN, Sized(Filler + 1));
    Over->to_json();
    // One character too many costs the whole last fact, although shortening a value would have
    // been enough; the point is untouched.
    EXPECT_EQ(Over->Facts.size(), 1);
    EXPECT_EQ(Over->AlreadySaid, QStringList{"Point."});
}

}  // namespace
