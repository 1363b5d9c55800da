/*
 * Checks how goal labels are read and how free text is matched to goals, mostly by comparing
 * results with tables of expected values. The number at the front of a label decides its group,
 * short form and sort place, and index Number - 1 finds that goal both in ALL_SDGS and in the
 * rules. Text is matched by keyword: the hits give a score for a goal, the scores give suggestions
 * and requirement tags, and the words hit become the evidence quoted in a reason. The tests change
 * no shared data, so their order does not matter.
 */
#include <gtest/gtest.h>

#include "models/ngo_profile.h"
#include "services/profile/sdg_mapping.h"

// The number is read from ASCII digits after optional blanks and must be followed by a blank, a
// dot or the end of the label: "4. Quality Education" gives 4, "4Quality" gives 0. Zero stands for
// "no number", so "0 Nothing" cannot be told from a label without digits. 99999999999 does not fit
// a 32-bit int and also gives 0 instead of a wrapped value.
TEST(SdgMapping, GoalNumberOfALabel) {
    const struct {
        QString Label;
        int Number;
    } Cases[] = {
        {"4 Quality Education", 4},
        {"4. Quality Education", 4},
        {"  4 Quality Education", 4},
        {"04 Quality Education", 4},
        {"4", 4},
        {"4Quality", 0},
        {"Quality Education", 0},
        {"", 0},
        {"0 Nothing", 0},
        {"٤ Quality Education", 0},
        {"99999999999 Overflow", 0},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(sdg_mapping::_goal_number(Case.Label), Case.Number) << Case.Label.toStdString();
    }
}

TEST(SdgMapping, EveryGoalHasItsGroup) {
    const QStringList Expected{"People",     "People",     "People",     "People",     "People",     "Planet",
                               "Prosperity", "Prosperity", "Prosperity", "Prosperity", "Prosperity", "Planet",
                               "Planet",     "Planet",     "Planet",     "Peace",      "Partnership"};
    // A size mismatch must end the test here, because the loop uses one index for both lists.
    ASSERT_EQ(ALL_SDGS.size(), Expected.size());
    for (qsizetype Index = 0; Index < ALL_SDGS.size(); ++Index) {
        EXPECT_EQ(sdg_group_for(ALL_SDGS.at(Index)), Expected.at(Index)) << ALL_SDGS.at(Index).toStdString();
    }
    // The number decides the group, so a label written with a dot is placed like the listed one.
    // 18 lies past the last goal and "Climate justice" has no number; both give an empty string.
    EXPECT_EQ(sdg_group_for(QStringLiteral("12. Responsible Consumption")), QStringLiteral("Planet"));
    EXPECT_EQ(sdg_group_for(QStringLiteral("18 Something New")), QString());
    EXPECT_EQ(sdg_group_for(QStringLiteral("Climate justice")), QString());
    EXPECT_EQ(SDG_GROUP_BY_GOAL().size(), 17);
}

namespace {

// Number must lie between 1 and 17, the range of the list: goal(4) reads index 3.
QString goal(int Number) {
    return ALL_SDGS.at(Number - 1);
}

// Keeps the order given and does not sort, so an expected goals({6, 4}) differs from goals({4,
// 6}).
QStringList goals(std::initializer_list<int> Numbers) {
    QStringList Labels;
    for (int Number : Numbers) {
        Labels << goal(Number);
    }
    return Labels;
}

// Every goal's score in Text, goal number to score, goals that scored only.
QMap<int, int> scores(const QString& Text) {
    QMap<int, int> Scores;
    // The text is lowered before a rule sees it, so the "POVERTY" row does not show whether
    // score() itself ignores case.
    const QString LowerText = Text.toLower();
    for (qsizetype Position = 0; Position < sdg_mapping::RULES().size(); ++Position) {
        // Goals scoring 0 are left out, because a stored zero would make the map differ from the
        // expected ones, which list hits only. Position 3 is stored as goal 4.
        if (const int Score = sdg_mapping::RULES().at(Position).score(LowerText); Score > 0) {
            Scores.insert(static_cast<int>(Position) + 1, Score);
        }
    }
    return Scores;
}

}  // namespace

TEST(SdgMapping, TheRulesAreOneForEachGoalInGoalOrder) {
    const QList<SdgRule>& Rules = sdg_mapping::RULES();
    // Later tests pick a rule by goal number less one, which holds only while there is one rule
    // per goal in this order.
    ASSERT_EQ(Rules.size(), 17);
    for (qsizetype Position = 0; Position < Rules.size(); ++Position) {
        EXPECT_EQ(Rules.at(Position).Label, ALL_SDGS.at(Position));
        EXPECT_TRUE(Rules.at(Position).Pattern.isValid()) << Rules.at(Position).Label.toStdString();
    }
    EXPECT_EQ(SDG_KEYWORDS().size(), 17);
    // Built once: every caller reads the same rules.
    EXPECT_EQ(&sdg_mapping::RULES(), &sdg_mapping::RULES());
    // Goal 14's short keyword "seas" is whole-word and "sea level" is literal.
    EXPECT_EQ(SdgRuleFactory::create(14).Pattern.pattern(),
              QStringLiteral("\\b(?:ocean|marine|coastal|fisher|mangrove|coral|seass?\\b|sea\\ level)"));
    // A goal without keywords never matches.
    EXPECT_EQ(SdgRuleFactory::create(18).Pattern.pattern(), QStringLiteral("(?!x)x"));
    // The lookahead forbids the very letter that must come next, so the pattern cannot match. A
    // text full of x would score at once if the lookahead were lost.
    EXPECT_EQ(SdgRuleFactory::create(18).score(QStringLiteral("x xx")), 0);
}

// Hits are counted, not just noted: "school" three times scores 3. A keyword must start a word, so
// "coeducation" does not count but "educational" does, while short keywords must also end there:
// "jobs" counts, "jobless" does not. Suggested lists goals by number, ForRequirement by score with
// the best first, which is why the drinking water row expects 4, 6 in one and 6, 4 in the other.
TEST(SdgMapping, TextsScoreSuggestAndTagTheirGoals) {
    const struct {
        QString Text;
        QMap<int, int> Scores;
        QStringList Suggested;
        QStringList ForRequirement;
    } Cases[] = {
        {"", {}, {}, {}},
        {"Clean drinking water and sanitation for schools", {{6, 2}, {4, 1}}, goals({4, 6}), goals({6, 4})},
        {"solar farmer", {{2, 1}, {7, 1}}, goals({2, 7}), goals({2, 7})},
        {"jobs jobless cropping crops", {{2, 1}, {8, 1}}, goals({2, 8}), goals({2, 8})},
        {"coeducation educational", {{4, 1}}, goals({4}), goals({4})},
        {"school school school", {{4, 3}}, goals({4}), goals({4})},
        {"mental health and healthcare", {{3, 2}}, goals({3}), goals({3})},
        {"water watershed", {{6, 2}}, goals({6}), goals({6})},
        {"POVERTY", {{1, 1}}, goals({1}), goals({1})},
        {"girl-child girlhood", {{5, 1}}, goals({5}), goals({5})},
        {"Women's self-help groups for solar energy and drinking water in tribal schools with healthcare and jobs",
         {{3, 1}, {4, 1}, {5, 2}, {6, 1}, {7, 2}, {8, 1}, {10, 1}},
         goals({3, 4, 5, 6, 7}),
         goals({5, 7})},
        // Word boundaries see every script: a keyword glued to Greek or Cyrillic letters is no word.
        {"\u03A9school \u0434health", {}, {}, {}},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(scores(Case.Text), Case.Scores) << Case.Text.toStdString();
        EXPECT_EQ(suggest_sdgs(Case.Text), Case.Suggested) << Case.Text.toStdString();
        EXPECT_EQ(sdgs_for_requirement(Case.Text), Case.ForRequirement) << Case.Text.toStdString();
    }
    // Taken by position: a row added above the long "Women's self-help groups" text would shift it
    // away from index 10.
    const QString Mixed = Cases[10].Text;
    // The third argument is the lowest score accepted. Only goals 5 and 7 reach 2 in this text.
    EXPECT_EQ(suggest_sdgs(Mixed, sdg_mapping::MAX_CALL_SDGS, 2), goals({5, 7}));
    EXPECT_EQ(suggest_sdgs(Mixed, 0), QStringList());
    // The limit keeps the best scores before the result is put in goal order: goals 3 and 4 have
    // lower numbers but score 1, so they lose to 5 and 7.
    EXPECT_EQ(suggest_sdgs(Mixed, 2, 0), goals({5, 7}));
}

// A number without a group gives "SDG 18" with no colon, and a label without a number has an empty
// short form and sorts as 18, behind the seventeen goals. The title drops the number, its dot and
// a single blank, so the second blank of "4.  Quality Education" stays.
TEST(SdgMapping, ShortLabelsSortKeysAndGroups) {
    const struct {
        QString Label;
        QString Short;
        int SortKey;
        QString Title;
    } Cases[] = {
        {"7 Affordable & Clean Energy", "SDG 7: Prosperity", 7, "Affordable & Clean Energy"},
        {"1 No Poverty", "SDG 1: People", 1, "No Poverty"},
        {"18 Something New", "SDG 18", 18, "Something New"},
        {"19 Later Still", "SDG 19", 19, "Later Still"},
        {" Climate justice ", "", 18, " Climate justice "},
        {"4", "SDG 4: People", 4, ""},
        {"4.  Quality Education", "SDG 4: People", 4, " Quality Education"},
        {"", "", 18, ""},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(short_sdg_label(Case.Label), Case.Short) << Case.Label.toStdString();
        EXPECT_EQ(sdg_sort_key(Case.Label), Case.SortKey) << Case.Label.toStdString();
        EXPECT_EQ(sdg_mapping::_goal_title(Case.Label), Case.Title) << Case.Label.toStdString();
    }

    // Goal 1 is given twice and listed once, and the label without a group is dropped. People
    // comes first although goal 6 was given first, and groups without goals, such as Peace, do not
    // appear.
    const QList<std::pair<QString, QStringList>> Grouped =
        group_sdgs({goal(6), goal(1), goal(12), goal(1), QStringLiteral("Climate justice"), goal(17)});
    const QList<std::pair<QString, QStringList>> Expected{
        {"People", {goal(1)}}, {"Planet", {goal(6), goal(12)}}, {"Partnership", {goal(17)}}};
    EXPECT_EQ(Grouped, Expected);
    EXPECT_TRUE(group_sdgs({}).isEmpty());
    // Labels of one number keep their given order.
    EXPECT_EQ(group_sdgs({"4 Quality Education", "4. Education", goal(2)}),
              (QList<std::pair<QString, QStringList>>{{"People", {goal(2), "4 Quality Education", "4. Education"}}}));
}

// A hit is widened to the whole word around it, with hyphens and underscores counting as part of
// the word: "girl" yields "girl-child". Words that differ only in case are one word, so the three
// spellings of "school" give one entry.
TEST(SdgMapping, MatchedWordsAreWholeLowerCaseWordsOnceInReadingOrder) {
    const struct {
        int Goal;
        QString Text;
        QStringList Words;
    } Cases[] = {
        {4, "Educational support for Educators", {"educational", "educators"}},
        {4, "School, SCHOOL and school meals", {"school"}},
        {5, "girl-child and girls", {"girl-child", "girls"}},
        {5, "gender-based violence", {"gender-based"}},
        {17, "south-south co-funding", {"south-south", "co-funding"}},
        {6, "water_way", {"water_way"}},
        {3, "nothing to see", {}},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(sdg_mapping::_matched_words(sdg_mapping::RULES().at(Case.Goal - 1), Case.Text), Case.Words)
            << Case.Text.toStdString();
    }
    // The search goes on after the keyword, not after the word: a later keyword inside the
    // same hyphenated word yields a further word.
    EXPECT_EQ(sdg_mapping::_matched_words(sdg_mapping::RULES().at(0), QStringLiteral("poverty-poor")),
              QStringList({"poverty-poor", "poor"}));
}

TEST(SdgMapping, ReasonsExplainGoalsFromFocusAreas) {
    EXPECT_TRUE(explain_sdgs({}).isEmpty());
    EXPECT_TRUE(explain_sdgs({"  ", ""}).isEmpty());

    // The input mixes the cases that matter: an area with blanks around it, one that fits two
    // goals, and "Art", which fits none.
    const QList<SdgReason> Reasons =
        explain_sdgs({"Solar lamps", "  Girls' education ", "School meals", "Art", "Women's health"});
    QStringList Labels;
    for (const SdgReason& Reason : Reasons) {
        Labels << Reason.Label;
    }
    // Reasons come in goal order, not in the order of the focus areas: solar is named first but
    // goal 7 stands last.
    EXPECT_EQ(Labels, goals({3, 4, 5, 7}));
    const SdgReason& Education = Reasons.at(1);
    EXPECT_EQ(Education.Number(), 4);
    // Evidence keeps the order of the focus areas and quotes each one trimmed but in its own case,
    // while the matched words are in lower case.
    EXPECT_EQ(Education.Evidence,
              (QList<SdgEvidence>{{"Girls' education", {"education"}}, {"School meals", {"school"}}}));
    // "Girls' education" points at goals 4 and 5 both.
    EXPECT_EQ(Reasons.at(2).Evidence,
              (QList<SdgEvidence>{{"Girls' education", {"girls"}}, {"Women's health", {"women"}}}));

    const QString Because = QStringLiteral(
        "Suggested because your focus areas mention \u201CGirls' education\u201D (education) and \u201CSchool "
        "meals\u201D (school), which the UN lists under SDG 4: Quality Education.");
    EXPECT_EQ(Education.explanation(), Because);
    EXPECT_EQ(sdg_reason_text(goal(4), Reasons), Because);
    // The areas are joined with commas and a final "and", but the words inside one pair of
    // brackets with commas alone: "(y, z)".
    EXPECT_EQ(SdgReason({goal(9), {{"a", {"x"}}, {"b", {"y", "z"}}, {"c", {"w"}}}}).explanation(),
              QStringLiteral("Suggested because your focus areas mention \u201C"
                             "a\u201D (x), \u201C"
                             "b\u201D (y, z) "
                             "and \u201C"
                             "c\u201D (w), which the UN lists under SDG 9: Industry, Innovation & "
                             "Infrastructure."));

    // A goal with no entry in Reasons is taken as the user's own choice. A label without a number
    // is then quoted whole, with no "SDG" before it.
    EXPECT_EQ(sdg_reason_text(goal(13), Reasons),
              QStringLiteral("You picked SDG 13: Climate Action yourself. None of your focus areas points to it, so "
                             "it was not suggested."));
    EXPECT_EQ(sdg_reason_text(QStringLiteral("Climate justice"), {}),
              QStringLiteral("You picked Climate justice yourself. None of your focus areas points to it, so it was "
                             "not suggested."));
    // Labels match exactly: a trailing blank is another label.
    EXPECT_TRUE(sdg_reason_text(goal(4) + QLatin1Char(' '), Reasons).startsWith(QStringLiteral("You picked SDG 4: ")));

    EXPECT_EQ(sdg_mapping::_join_and({}), QString());
    EXPECT_EQ(sdg_mapping::_join_and({"a"}), QStringLiteral("a"));
    EXPECT_EQ(sdg_mapping::_join_and({"a", "b"}), QStringLiteral("a and b"));
    EXPECT_EQ(sdg_mapping::_join_and({"a", "b", "c"}), QStringLiteral("a, b and c"));
}
