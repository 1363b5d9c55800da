/*
 * Checks the system prompt that compile_system_prompt builds from a profile, a token budget and a
 * region, and the helper blocks it is joined from. The prompt runs from the header through
 * registrations, places, results, field groups and past work to the writing rules and extra facts.
 * The header, the field groups and the extra facts draw on one identity allowance in that order,
 * so a long header or mission leaves less for what follows. Many tests work at the exact edge of
 * an allowance, so their string lengths are part of the test.
 */
#include <gtest/gtest.h>

#include "services/profile/ngo_profile_ai.h"

// The organisation block of the system prompt and the blocks it is made of.

// Readable failure messages.
inline void PrintTo(const QStringList& Value, std::ostream* Out) {
    *Out << '[' << Value.join(QStringLiteral("|")).toStdString() << ']';
}

namespace {

// The writing rules that a default AIWritingPreferences yields. Tests compare whole prompts with
// it, so a changed default or a reworded rule shows up in many of them at once.
const QString DEFAULT_RULES = QStringLiteral(
    "Tone: formal English. You are writing for: Institutional donor. Refer to the organisation as \"we\". Write "
    "about the people served with dignity: they are participants and community members, never passive or "
    "helpless. Never name an individual child or beneficiary and never give personal health details.");

// Text of exactly Length characters: Prefix, then filler, then Suffix.
QString sized(const QString& Prefix, int Length, const QString& Suffix = QString()) {
    // Length must be at least the length of Prefix and Suffix together. Below that there is no
    // filler and the result is longer than asked for.
    return Prefix + QString(Length - Prefix.size() - Suffix.size(), u'x') + Suffix;
}

// A budget that funds only the identity block (and past work when asked).
PromptBudget identity_only(int Identity, int PastWork = 0) {
    PromptBudget Budget;
    Budget.Identity = Identity;
    Budget.PastWork = PastWork;
    return Budget;
}

// A new profile already has the registration type "Trust", which would add " (Trust)" to the
// header. Clearing it makes the header length depend on the name alone.
NGOProfile bare_profile() {
    NGOProfile Profile;
    Profile.RegistrationType.clear();
    return Profile;
}

// A profile whose header, "You write grant proposals for <name>.", is exactly 60
// characters: 15 tokens.
NGOProfile profile_with_15_token_header() {
    NGOProfile Profile = bare_profile();
    // "You write grant proposals for " is 30 characters and the full stop is 1, so a name of 29
    // makes 60, and 60 / 4 = 15 tokens.
    Profile.NGOName = sized(QStringLiteral("N"), 29);
    return Profile;
}

}  // namespace

TEST(NgoProfilePrompt, EstimateAndWholeBlockGate) {
    // Four characters make a token, rounded down, but text that is not empty costs at least 1. So
    // 7 characters are 1 token, 8 are 2, 43 are 10 and 44 are 11.
    const struct {
        int Length;
        int Tokens;
    } Estimates[] = {{0, 0}, {1, 1}, {7, 1}, {8, 2}, {43, 10}, {44, 11}, {400, 100}};
    for (const auto& Case : Estimates) {
        EXPECT_EQ(estimate_tokens(QString(Case.Length, u'a')), Case.Tokens) << Case.Length;
    }
    // The text in the check after this one has 7 code points but 14 QString units: counted by code
    // points it is 7 / 4 = 1 token, while size() would lead to 14 / 4 = 3.
    EXPECT_EQ(estimate_tokens(QString()), 0);
    // Characters are code points: four characters outside the BMP are one token, not two.
    EXPECT_EQ(estimate_tokens(QString::fromUtf8("\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80"
                                                "\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80")),
              1);

    // A block goes in whole or not at all. Because the estimate rounds down, an allowance of 10
    // tokens admits up to 43 characters, and the 44th empties the block. An allowance of zero or
    // less admits nothing, since even one character costs a token.
    EXPECT_EQ(ngo_profile_ai::_fit(QString(43, u'a'), 10), QString(43, u'a'));
    EXPECT_EQ(ngo_profile_ai::_fit(QString(44, u'a'), 10), QString());
    EXPECT_EQ(ngo_profile_ai::_fit(QStringLiteral("a"), 0), QString());
    EXPECT_EQ(ngo_profile_ai::_fit(QStringLiteral("a"), -3), QString());
}

TEST(NgoProfilePrompt, HeaderForms) {
    const RegionProfile India = region_for(QStringLiteral("IN"));
    struct Case {
        const char* Name;
        NGOProfile Profile;
        std::optional<RegionProfile> Region;
        const char* Header;
    };
    // Empty and Fresh differ only in the default registration type, which shows that the brackets
    // after the name appear when at least one detail is known.
    NGOProfile Empty = bare_profile();
    NGOProfile Fresh;  // RegistrationType "Trust" by default
    NGOProfile YearOnly = bare_profile();
    YearOnly.EstablishedYear = QStringLiteral("2009");
    NGOProfile Full;
    Full.NGOName = QStringLiteral("Asha Learning Trust");
    Full.RegistrationType = QStringLiteral("Society");
    Full.EstablishedYear = QStringLiteral("2009");
    // Copied after Full has its fields, so the two profiles differ in the country alone. The
    // padding around "Kenya" must not reach the header.
    NGOProfile Stated = Full;
    Stated.Country = QStringLiteral("  Kenya ");
    const Case Cases[] = {
        {"nothing known", Empty, std::nullopt, "You write grant proposals for [organization name not set]."},
        {"new profile", Fresh, std::nullopt, "You write grant proposals for [organization name not set] (Trust)."},
        {"year only", YearOnly, std::nullopt, "You write grant proposals for [organization name not set] (est. 2009)."},
        {"neutral region names no country", Full, std::nullopt,
         "You write grant proposals for Asha Learning Trust (Society, est. 2009)."},
        {"region fills a blank country", Full, India,
         "You write grant proposals for Asha Learning Trust (Society, est. 2009, India)."},
        {"a stated country wins", Stated, India,
         "You write grant proposals for Asha Learning Trust (Society, est. 2009, Kenya)."},
    };
    for (const Case& Each : Cases) {
        // Every other block off, so that the header stands alone before the tone rule.
        NGOProfile Quiet = Each.Profile;
        // These settings each add a sentence of their own to the rules. The tone sentence has no
        // switch, so it remains and is part of the expected text.
        Quiet.AIPreferences.UseDignityLanguage = false;
        Quiet.AIPreferences.ProtectChildAndHealthData = false;
        Quiet.AIPreferences.Reader.clear();
        Quiet.AIPreferences.NarrativeVoice.clear();
        EXPECT_EQ(compile_system_prompt(Quiet, std::nullopt, Each.Region),
                  QString::fromUtf8(Each.Header) + QStringLiteral(" Tone: formal English."))
            << Each.Name;
    }
}

TEST(NgoProfilePrompt, GoldenProfile) {
    NGOProfile Profile;
    Profile.NGOName = QStringLiteral("Asha Learning Trust");
    Profile.EstablishedYear = QStringLiteral("2009");
    // Neither certificate has a number, yet both are named in the prompt: the credentials sentence
    // goes by type.
    Profile.LegalCertificates = {LegalCertificate(QStringLiteral("12A")), LegalCertificate(QStringLiteral("80G"))};
    Profile.RegistrationNumber = QStringLiteral("R-17");
    Profile.Districts = {QStringLiteral("Pune"), QStringLiteral("Nashik")};
    Profile.State = QStringLiteral("Maharashtra");
    Profile.ImpactMetrics = {{QStringLiteral("children enrolled"), QStringLiteral("12,000")}};
    // The spaces and the line break around the text must be trimmed, or they would show up in the
    // middle of the one-line prompt.
    Profile.Mission = QStringLiteral("  Every child reads.\n");
    // Awards are counted, not named: two entries become "Recognition: 2 awards."
    Profile.Awards = {QStringLiteral("State award"), QStringLiteral("District award")};
    Profile.AIPreferences.Programmes = {{QStringLiteral("Read Together"), QStringLiteral("community libraries")}};
    Profile.AIPreferences.ExtraFacts = QStringLiteral("Founded by teachers.");

    // The full text fixes the order of the blocks and the single space between them. Recognition
    // stands before the mission because the default priority puts it there, though the mission is
    // the first group that _build_field_sections returns.
    const QString Expected =
        QStringLiteral(
            "You write grant proposals for Asha Learning Trust (Trust, est. 2009, India). "
            "Our registrations: 12A, 80G. We are registered under registration number R-17. "
            "We work in Pune, Nashik (Maharashtra). Our results to date: 12,000 children enrolled. "
            "Recognition: 2 awards. Mission: Every child reads. "
            "Our programmes: Read Together (community libraries). ") +
        DEFAULT_RULES + QStringLiteral(" Founded by teachers.");
    EXPECT_EQ(compile_system_prompt(Profile, std::nullopt, region_for(QStringLiteral("IN"))), Expected);

    // Without past work the budget's past-work allowance is 0 and the block goes.
    EXPECT_FALSE(compile_system_prompt(Profile, identity_only(60, 0), region_for(QStringLiteral("IN")))
                     .contains(QStringLiteral("Our programmes")));
    // The stored identity allowance of 800 is clamped: the default budget is the same
    // as one computed for 60.
    EXPECT_EQ(compile_system_prompt(Profile), compile_system_prompt(Profile, default_budget(60, true)));

    // The report must carry the same text as the plain call. Its keys cover the field groups only,
    // and they are not in prompt order: the mission is listed first although the text opens with
    // recognition.
    const SystemPromptReport Report = compile_system_prompt_report(Profile);
    EXPECT_EQ(Report.PromptText, compile_system_prompt(Profile));
    EXPECT_EQ(Report.IncludedKeys, QStringList({"mission", "recognition"}));
    EXPECT_TRUE(Report.TrimmedKeys.isEmpty());
}

TEST(NgoProfilePrompt, HeaderAndRulesAloneWhenEverythingElseIsEmpty) {
    NGOProfile Profile;
    Profile.NGOName = QStringLiteral("Asha");
    EXPECT_EQ(compile_system_prompt(Profile),
              QStringLiteral("You write grant proposals for Asha (Trust). ") + DEFAULT_RULES);
    // A header longer than the identity allowance is kept; nothing else of the identity
    // allowance is spent.
    Profile.NGOName = QString(400, u'n');
    // Either text would fit by itself: "Mission: Read." is 3 tokens and "Fact." is 1. They are
    // left out because the header alone, 30 + 400 + 8 for " (Trust)" + 1 = 439 characters, costs
    // 109 tokens.
    Profile.Mission = QStringLiteral("Read.");
    Profile.AIPreferences.ExtraFacts = QStringLiteral("Fact.");
    const QString Text = compile_system_prompt(Profile);
    EXPECT_TRUE(Text.startsWith(QStringLiteral("You write grant proposals for ") + Profile.NGOName));
    EXPECT_FALSE(Text.contains(QStringLiteral("Mission")));
    EXPECT_FALSE(Text.contains(QStringLiteral("Fact.")));
}

TEST(NgoProfilePrompt, PriorityTrimCutsTheLastGroupWithAnEllipsis) {
    NGOProfile Profile = profile_with_15_token_header();
    // The numbers taken off are the lengths of the labels "Mission: ", "Approach: " and "Vision:
    // ", so that label and text together come to a multiple of four and the token counts are
    // exact.
    Profile.Mission = sized(QStringLiteral("m"), 48 - 9);                                   // 12 tokens
    Profile.ApproachDescription = sized(QStringLiteral("a"), 80 - 10);                      // 20 tokens
    Profile.Partnerships = {QStringList(12, QStringLiteral("Partner")).join(u' ') + u's'};  // 30 tokens
    Profile.VisionValues = sized(QStringLiteral("v"), 32 - 8);                              // 8 tokens
    // The order is set by hand because the default would spend the allowance on recognition first,
    // and the group to be cut would be another one.
    Profile.AIPreferences.FieldPriorityOrder = {"mission", "approach", "recognition", "rest"};
    Profile.AIPreferences.ExtraFacts = QStringLiteral("Tiny.");
    // Index 2 is recognition, since mission and approach are both filled and come before it. The
    // check on 30 tokens guards the sums below: 13 for "Recognition: ", 10 for "partners: ", 96
    // for the names and 1 for the full stop make 120 characters.
    const QString Recognition = ngo_profile_ai::_build_field_sections(Profile)[2].second;
    ASSERT_EQ(estimate_tokens(Recognition), 30);

    const SystemPromptReport Report = compile_system_prompt_report(Profile, identity_only(60));
    // 45 left after the header, 33 after mission, 13 after approach: recognition is cut
    // within 13 * 4 - 1 characters, after its last whole word, and marked; rest and the
    // extra facts get nothing.
    const QString Cut = QStringLiteral("Recognition: partners: Partner Partner Partner\u2026");
    // The cut keeps 51 characters, which end inside the fourth "Partner", and falls back to the
    // third. With the ellipsis the group is 47 characters, or 11 of the 13 tokens left. "Tiny."
    // would need only 1 token but is still left out: a cut ends the spending.
    EXPECT_EQ(Report.PromptText, QStringLiteral("You write grant proposals for ") + Profile.NGOName + u'.' + u' ' +
                                     QStringLiteral("Mission: ") + Profile.Mission + u' ' +
                                     QStringLiteral("Approach: ") + Profile.ApproachDescription + u' ' + Cut + u' ' +
                                     DEFAULT_RULES);
    // A group that was cut still counts as included. Only a group that is left out entirely is
    // listed as trimmed, and the extra facts appear in neither list.
    EXPECT_EQ(Report.IncludedKeys, QStringList({"mission", "approach", "recognition"}));
    EXPECT_EQ(Report.TrimmedKeys, QStringList({"rest"}));

    // Trailing white space at the cut goes before the ellipsis.
    Profile.Partnerships = {QStringLiteral("Partner") + QString(20, u'x') + QString(30, u' ') + QString(59, u'y')};
    // The label and the word with its twenty x are 50 characters, so the 51st is a space. The
    // space is removed before the ellipsis is set, and the x must be followed by it directly.
    const QString Spaced = compile_system_prompt(Profile, identity_only(60));
    EXPECT_TRUE(Spaced.contains(QStringLiteral("Recognition: partners: Partner") + QString(20, u'x') +
                                QStringLiteral("\u2026 ")));
}

TEST(NgoProfilePrompt, PriorityTrimStopsWhenTenOrFewerTokensRemain) {
    NGOProfile Profile = profile_with_15_token_header();
    // 15 tokens for the header and 40 for the mission leave 5 of the 60. Approach needs 30, and
    // with 10 or fewer left it is not cut but dropped.
    Profile.Mission = sized(QStringLiteral("m"), 160 - 9);               // 40 tokens
    Profile.ApproachDescription = sized(QStringLiteral("a"), 120 - 10);  // 30 tokens
    Profile.VisionValues = QStringLiteral("v");                          // "Vision: v": 2 tokens
    Profile.AIPreferences.FieldPriorityOrder = {"mission", "approach", "rest"};
    Profile.AIPreferences.ExtraFacts = QStringLiteral("Small fact here.");  // 4 tokens: fits the 5 left

    const SystemPromptReport Report = compile_system_prompt_report(Profile, identity_only(60));
    EXPECT_TRUE(Report.PromptText.contains(QStringLiteral("Mission: ")));
    EXPECT_FALSE(Report.PromptText.contains(QStringLiteral("Approach: ")));
    // The trim ended at approach although the 2-token rest group would have fitted.
    EXPECT_FALSE(Report.PromptText.contains(QStringLiteral("Vision: v")));
    // The end of the trim does not end the identity allowance: the 5 tokens left pass on to the
    // extra facts, whose 16 characters cost 4.
    EXPECT_TRUE(Report.PromptText.endsWith(DEFAULT_RULES + QStringLiteral(" Small fact here.")));
    EXPECT_EQ(Report.IncludedKeys, QStringList({"mission"}));
    // "rest" is listed although it was not tried, so the list holds the groups that were filled
    // but not used, whatever the reason.
    EXPECT_EQ(Report.TrimmedKeys, QStringList({"approach", "rest"}));

    // 32 characters are 8 tokens against 5 left. Extra facts are not shortened to fit, so the
    // prompt ends with the rules.
    Profile.AIPreferences.ExtraFacts = QStringLiteral("A fact of more than five tokens.");
    EXPECT_TRUE(compile_system_prompt(Profile, identity_only(60)).endsWith(DEFAULT_RULES));
}

TEST(NgoProfilePrompt, FieldOrderFollowsThePreferences) {
    NGOProfile Profile;
    Profile.Mission = QStringLiteral("M");
    Profile.ApproachDescription = QStringLiteral("A");
    Profile.Awards = {QStringLiteral("x")};
    Profile.FocusAreas = {QStringLiteral("F")};
    // Finds the order from the finished text: each group's opening words are searched for and the
    // keys sorted by position. All four must be in the prompt, as indexOf gives -1 for a missing
    // one. The lambda changes the shared Profile, but each call sets the priority anew, so the
    // calls do not affect each other.
    const auto Order = [&](const QStringList& Priority) {
        Profile.AIPreferences.FieldPriorityOrder = Priority;
        const QString Text = compile_system_prompt(Profile);
        QList<std::pair<qsizetype, QString>> Found;
        for (const auto& [Key, Needle] : QList<std::pair<QString, QString>>{{"mission", "Mission: M"},
                                                                            {"approach", "Approach: A"},
                                                                            {"recognition", "Recognition: 1 award."},
                                                                            {"rest", "Focus: F"}}) {
            Found.append({Text.indexOf(Needle), Key});
        }
        std::sort(Found.begin(), Found.end());
        QStringList Keys;
        for (const auto& Entry : Found) {
            Keys << Entry.second;
        }
        return Keys;
    };
    // An empty list means the default order. A partial list moves its groups to the front and the
    // others follow in default order; an unknown name such as "nonsense" is passed over.
    EXPECT_EQ(Order({}), QStringList({"recognition", "mission", "approach", "rest"}));
    EXPECT_EQ(Order({"approach"}), QStringList({"approach", "recognition", "mission", "rest"}));
    EXPECT_EQ(Order({"nonsense", "rest", "mission"}), QStringList({"rest", "mission", "recognition", "approach"}));
}

TEST(NgoProfileBlocks, FieldGroups) {
    NGOProfile Profile;
    EXPECT_TRUE(ngo_profile_ai::_build_field_sections(Profile).isEmpty());

    // A text of white space only counts as empty, so no group with a bare "Mission: " label is
    // made.
    Profile.Mission = QStringLiteral(" \n  \t");
    EXPECT_TRUE(ngo_profile_ai::_build_field_sections(Profile).isEmpty());

    Profile.Mission = QStringLiteral("\n  Teach.  ");
    Profile.Awards = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    Profile.VisionValues = QStringLiteral("V");
    Profile.FocusAreas = {QStringLiteral("Education"), QStringLiteral("Health")};
    Profile.FoundingStory = QStringLiteral(" S ");
    // Groups come in a fixed order, and an empty one is left out instead of returned blank: with
    // no approach text, recognition is at index 1. The rest group joins several fields, and the
    // founding story goes in without a label.
    FieldSections Groups = ngo_profile_ai::_build_field_sections(Profile);
    EXPECT_EQ(Groups, FieldSections({{"mission", "Mission: Teach."},
                                     {"recognition", "Recognition: 3 awards."},
                                     {"rest", "Vision: V Focus: Education, Health S"}}));

    Profile.Partnerships = {QStringLiteral("A"), QStringLiteral("B")};
    Profile.ApproachDescription = QStringLiteral("Listen first");
    Groups = ngo_profile_ai::_build_field_sections(Profile);
    // Filling in the approach moves recognition from index 1 to 2, so code that reads a group by
    // index must know which groups are filled.
    EXPECT_EQ(Groups[1], std::make_pair(QStringLiteral("approach"), QStringLiteral("Approach: Listen first")));
    EXPECT_EQ(Groups[2].second, QStringLiteral("Recognition: 3 awards, partners: A, B."));
}

TEST(NgoProfileBlocks, WritingRules) {
    AIWritingPreferences Defaults;
    EXPECT_EQ(ngo_profile_ai::_build_writing_rules(Defaults), DEFAULT_RULES);

    // Turns the optional sentences off in different ways: two switches, a voice that is not one of
    // the known ones, and a reader of only spaces. An unknown or blank value adds no sentence and
    // raises no error.
    AIWritingPreferences Quiet;
    Quiet.UseDignityLanguage = false;
    Quiet.ProtectChildAndHealthData = false;
    Quiet.NarrativeVoice = QStringLiteral("Someone else");
    Quiet.Reader = QStringLiteral("   ");
    EXPECT_EQ(ngo_profile_ai::_build_writing_rules(Quiet), QStringLiteral("Tone: formal English."));

    // One setting is changed per row. The voice is trimmed before it is matched ("  We " works),
    // but the claim strength must match exactly: a leading space or a small first letter gives no
    // sentence.
    const struct {
        void (*Set)(AIWritingPreferences&);
        const char* Sentence;  // nullptr: no sentence for this value
    } Cases[] = {
        {[](AIWritingPreferences& P) { P.NarrativeVoice = "  We "; }, "Refer to the organisation as \"we\"."},
        {[](AIWritingPreferences& P) { P.NarrativeVoice = "The organisation"; },
         "Refer to the organisation as \"the organisation\"."},
        {[](AIWritingPreferences& P) { P.NarrativeVoice = "Third person"; },
         "Write about the organisation in the third person, by name."},
        {[](AIWritingPreferences& P) { P.ClaimStrength = "Conservative"; },
         "Keep claims measured and understated; never overstate what is proven."},
        {[](AIWritingPreferences& P) { P.ClaimStrength = "Confident"; },
         "State the organisation's strengths confidently, without exaggerating."},
        {[](AIWritingPreferences& P) { P.ClaimStrength = " Confident"; }, nullptr},
        {[](AIWritingPreferences& P) { P.ClaimStrength = "confident"; }, nullptr},
        {[](AIWritingPreferences& P) { P.SentenceLength = "Short"; }, "Prefer short, direct sentences."},
        {[](AIWritingPreferences& P) { P.SentenceLength = "Long"; }, "Longer, complex sentences are acceptable."},
        {[](AIWritingPreferences& P) { P.JargonLevel = "Plain"; },
         "Use plain language; avoid development-sector jargon."},
        {[](AIWritingPreferences& P) { P.JargonLevel = "Technical"; }, "Sector and technical terminology is expected."},
        {[](AIWritingPreferences& P) {
             P.PreferredTerms = {"community-led", "learners"};
         },
         "Use: \"community-led\", \"learners\"."},
        {[](AIWritingPreferences& P) {
             P.Tone = "Persuasive";
             P.Language = "Hindi";
         },
         "Tone: persuasive Hindi."},
    };
    for (const auto& Case : Cases) {
        // A fresh copy for each row, so that a setting from one row cannot add its sentence to the
        // next.
        AIWritingPreferences Preferences = Quiet;
        Case.Set(Preferences);
        const QString Rules = ngo_profile_ai::_build_writing_rules(Preferences);
        // There are three outcomes: no sentence beyond the tone, the tone followed by the row's
        // sentence, or, in the row that changes tone and language, a different tone sentence that
        // is the whole text. That row also shows the tone put in lower case while the language
        // keeps its capital.
        if (Case.Sentence == nullptr) {
            EXPECT_EQ(Rules, QStringLiteral("Tone: formal English."));
        } else if (Rules.startsWith(QStringLiteral("Tone: formal English."))) {
            EXPECT_EQ(Rules, QStringLiteral("Tone: formal English. ") + QString::fromUtf8(Case.Sentence));
        } else {
            EXPECT_EQ(Rules, QString::fromUtf8(Case.Sentence));
        }
    }
}

TEST(NgoProfileBlocks, PastWorkAndExtraFacts) {
    AIWritingPreferences Preferences;
    EXPECT_FALSE(has_past_work(Preferences));
    EXPECT_EQ(ngo_profile_ai::_build_past_work(Preferences), QString());
    EXPECT_EQ(ngo_profile_ai::_build_extra_facts(Preferences), QString());
    // With no past work and no extra facts the tail is the rules alone, without a leading or
    // trailing space from the empty blocks.
    EXPECT_EQ(ngo_profile_ai::_build_preference_tail(Preferences), DEFAULT_RULES);

    // Items without a name or claim are skipped and do not count as past work.
    Preferences.Programmes = {{QStringLiteral("  "), QStringLiteral("orphan description")}};
    Preferences.ProofPoints = {{QString(), QStringLiteral("480 teachers")}};
    Preferences.NameablePartners = {QStringLiteral("   ")};
    EXPECT_FALSE(has_past_work(Preferences));
    EXPECT_EQ(ngo_profile_ai::_build_past_work(Preferences), QString());

    // Appended to the lists that still hold the nameless items, so the expected text also shows
    // that those are skipped beside good ones. "B" has no description and gets no empty brackets.
    Preferences.Programmes << FlagshipProgramme{QStringLiteral(" A "), QStringLiteral(" d ")}
                           << FlagshipProgramme{QStringLiteral("B"), QString()};
    Preferences.ProofPoints << ProofPoint{QStringLiteral("C"), QStringLiteral("F")};
    Preferences.NameablePartners = {QStringLiteral("  X "), QString()};
    EXPECT_TRUE(has_past_work(Preferences));
    EXPECT_EQ(ngo_profile_ai::_build_past_work(Preferences),
              QStringLiteral("Our programmes: A (d); B. Proven results: C (F). The only partners you may name are: X. "
                             "Name no other organisation."));

    Preferences.ExtraFacts = QStringLiteral("  Line one.\nLine two. ");
    // The sample is squeezed onto one line: line breaks, tabs and double spaces become single
    // spaces, while its inner quotes stay. The extra facts are only trimmed at the ends, so their
    // line break survives.
    Preferences.StyleExemplar = QStringLiteral("We listen.\n\n  Then we \"act\".\t");
    EXPECT_EQ(ngo_profile_ai::_build_extra_facts(Preferences),
              QStringLiteral("Line one.\nLine two. Match the voice of this sample of our own writing (do not copy its "
                             "facts): \"We listen. Then we \"act\".\""));
    // Fixes the order of the tail: past work, rules, extra facts. The extra facts can therefore
    // add to the rules but never come before them.
    EXPECT_EQ(ngo_profile_ai::_build_preference_tail(Preferences), ngo_profile_ai::_build_past_work(Preferences) +
                                                                       u' ' + DEFAULT_RULES + u' ' +
                                                                       ngo_profile_ai::_build_extra_facts(Preferences));
}

TEST(NgoProfileBlocks, Country) {
    const RegionProfile India = region_for(QStringLiteral("IN"));
    NGOProfile Profile;
    EXPECT_EQ(country_for_profile(Profile), QString());
    // The region for an empty code is neutral and names no country, so the result is the same as
    // with no region at all.
    EXPECT_EQ(country_for_profile(Profile, region_for(QString())), QString());
    EXPECT_EQ(country_for_profile(Profile, India), QStringLiteral("India"));
    Profile.Country = QStringLiteral("  Nepal \n");
    EXPECT_EQ(country_for_profile(Profile, India), QStringLiteral("Nepal"));
    EXPECT_EQ(country_for_profile(Profile), QStringLiteral("Nepal"));
}

TEST(NgoProfileBlocks, Credentials) {
    const RegionProfile India = region_for(QStringLiteral("IN"));
    NGOProfile Profile;
    EXPECT_EQ(ngo_profile_ai::_compile_credentials(Profile), QString());

    // Types are trimmed, blank ones dropped and repeated ones named once. The order is that of the
    // first appearance, so 80G stays ahead of 12A.
    Profile.LegalCertificates = {LegalCertificate(QStringLiteral("80G")), LegalCertificate(QStringLiteral(" 12A ")),
                                 LegalCertificate(QStringLiteral("80G")), LegalCertificate(QStringLiteral("  "))};
    EXPECT_EQ(ngo_profile_ai::_compile_credentials(Profile), QStringLiteral("Our registrations: 80G, 12A."));

    NGOProfile Numbers;
    Numbers.DarpanId = QStringLiteral(" D ");
    EXPECT_EQ(ngo_profile_ai::_compile_credentials(Numbers), QStringLiteral("We are registered under Darpan ID D."));
    Numbers.RegistrationNumber = QStringLiteral("R");
    EXPECT_EQ(ngo_profile_ai::_compile_credentials(Numbers),
              QStringLiteral("We are registered under registration number R and Darpan ID D."));

    NGOProfile Aspirational;
    Aspirational.IsAspirationalDistrict = true;
    // The flag alone says nothing. The sentence appears only when the region is passed in, here
    // India, because the term belongs to that country.
    EXPECT_EQ(ngo_profile_ai::_compile_credentials(Aspirational), QString());
    EXPECT_EQ(ngo_profile_ai::_compile_credentials(Aspirational, CREDENTIALS_TOKENS, India),
              QStringLiteral("We work in an Aspirational District."));

    // 40 tokens hold 163 characters: whole sentences are kept while they fit.
    NGOProfile Fitting;
    Fitting.LegalCertificates = {LegalCertificate(QStringLiteral("80G"))};  // "Our registrations: 80G." is 23
    Fitting.AnnualBudget = QString(117, u'9');  // "Our annual budget is " + 117 + "." is 139
    // 23 + 1 for the space + 139 = 163 characters, which is 40 tokens rounded down. One more digit
    // makes 164 characters and 41 tokens, and the budget sentence is dropped whole.
    ASSERT_EQ(ngo_profile_ai::_compile_credentials(Fitting).size(), 163);
    Fitting.AnnualBudget = QString(118, u'9');
    EXPECT_EQ(ngo_profile_ai::_compile_credentials(Fitting), QStringLiteral("Our registrations: 80G."));
    // "We work in an Aspirational District." has 36 characters and would fit after the first
    // sentence (23 + 1 + 36 = 60). It is still left out, because the budget sentence before it
    // failed.
    Fitting.IsAspirationalDistrict = true;  // later sentences are not tried either
    EXPECT_EQ(ngo_profile_ai::_compile_credentials(Fitting, CREDENTIALS_TOKENS, India),
              QStringLiteral("Our registrations: 80G."));

    // A first sentence that is too long on its own empties the block.
    NGOProfile TooLong;
    // 19 characters of lead-in, 150 of type and a full stop are 170, or 42 tokens against 40. The
    // short budget sentence behind it would fit but is not reached.
    TooLong.LegalCertificates = {LegalCertificate(QString(150, u'C'))};
    TooLong.AnnualBudget = QStringLiteral("INR 5 lakh");
    EXPECT_EQ(ngo_profile_ai::_compile_credentials(TooLong), QString());
}

TEST(NgoProfileBlocks, FitItems) {
    EXPECT_EQ(ngo_profile_ai::_fit_items({}, 10), QString());
    // The joining spaces count: 20 + 1 + 19 = 40 characters are 10 tokens, and a further space
    // with four more characters makes 45, or 11. In the next check 20 + 1 + 30 = 51 characters are
    // 12 tokens, so the list ends after its first item, though the last one would have fitted.
    EXPECT_EQ(ngo_profile_ai::_fit_items({QString(20, u'a'), QString(19, u'b'), QString(4, u'c')}, 10),
              QString(20, u'a') + u' ' + QString(19, u'b'));
    // A later, shorter item is not tried once one fails.
    EXPECT_EQ(ngo_profile_ai::_fit_items({QString(20, u'a'), QString(30, u'b'), QString(2, u'c')}, 10),
              QString(20, u'a'));
}

TEST(NgoProfileBlocks, Proof) {
    NGOProfile Profile;
    EXPECT_EQ(ngo_profile_ai::_compile_proof(Profile), QString());
    // The label is stored first but the value is written first. A metric may lack either half and
    // is then shown by the other; one with both halves blank is dropped without leaving a comma.
    Profile.ImpactMetrics = {{QStringLiteral(" children enrolled "), QStringLiteral(" 12,000 ")},
                             {QStringLiteral("   "), QString()},
                             {QStringLiteral("schools"), QString()},
                             {QString(), QStringLiteral("98%")}};
    EXPECT_EQ(ngo_profile_ai::_compile_proof(Profile),
              QStringLiteral("Our results to date: 12,000 children enrolled, schools, 98%."));

    // Five metrics of which the first three fit, lead-in and full stop included.
    NGOProfile Five;
    // Starting at 1 gives the labels the letters b to f, so the third metric is "3 " and forty d.
    // Each item is 42 characters long.
    for (int Index = 1; Index <= 5; ++Index) {
        Five.ImpactMetrics << ImpactMetric{QString(40, QChar(u'a' + Index)), QString::number(Index)};
    }
    // "Our results to date: " (21) + 3 x 42 + 2 x ", " + "." = 152 characters: 38 tokens.
    const QString Three = ngo_profile_ai::_compile_proof(Five);
    EXPECT_TRUE(Three.startsWith(QStringLiteral("Our results to date: 1 ")));
    EXPECT_TRUE(Three.endsWith(QStringLiteral("3 ") + QString(40, u'd') + u'.'));
    // Two separators prove exactly three metrics. A fourth would bring the text to 152 + 2 + 42 =
    // 196 characters, or 49 tokens.
    EXPECT_EQ(Three.count(QStringLiteral(", ")), 2);

    // The new first metric makes a sentence of 21 + 202 + 1 = 224 characters, or 56 tokens. As
    // items are tried in order and the first one fails, the block is empty, although the metrics
    // behind it would fit.
    Five.ImpactMetrics.prepend(ImpactMetric{QString(200, u'z'), QStringLiteral("1")});
    EXPECT_EQ(ngo_profile_ai::_compile_proof(Five), QString());
}

TEST(NgoProfileBlocks, Geography) {
    NGOProfile Profile;
    EXPECT_EQ(ngo_profile_ai::_compile_geography(Profile), QString());
    Profile.Districts = {QStringLiteral(" D1 "), QStringLiteral(" "), QStringLiteral("D2")};
    EXPECT_EQ(ngo_profile_ai::_compile_geography(Profile), QStringLiteral("We work in D1, D2."));
    Profile.State = QStringLiteral(" S ");
    EXPECT_EQ(ngo_profile_ai::_compile_geography(Profile), QStringLiteral("We work in D1, D2 (S)."));
    // Without districts the state takes their place in the sentence and loses its brackets.
    Profile.Districts.clear();
    EXPECT_EQ(ngo_profile_ai::_compile_geography(Profile), QStringLiteral("We work in S."));
    // A state alone is one sentence: never cut and never dropped.
    Profile.State = QString(300, u's');
    // 312 characters are 78 tokens, well over the limit of 50. The limit applies to the list of
    // districts, and with none there is nothing to roll up.
    EXPECT_EQ(ngo_profile_ai::_compile_geography(Profile), QStringLiteral("We work in ") + Profile.State + u'.');

    // 50 tokens hold 203 characters; one more rolls the districts up into a count.
    NGOProfile Edge;
    Edge.State = QStringLiteral("S");
    // "We work in " is 11, the first name 184, ", B" 3, " (S)" 4 and the full stop 1: 203
    // characters, or 50 tokens rounded down.
    Edge.Districts = {QString(184, u'a'), QStringLiteral("B")};
    ASSERT_EQ(ngo_profile_ai::_compile_geography(Edge).size(), 203);
    // Now 204 characters, or 51 tokens. The list is not shortened to the names that fit: even with
    // two districts it becomes a count, and the state moves from the brackets to "across S".
    Edge.Districts[0].append(u'a');
    EXPECT_EQ(ngo_profile_ai::_compile_geography(Edge), QStringLiteral("We work in 2 districts across S."));

    NGOProfile Many;
    // Forty names with their commas come to about 520 characters, far beyond the limit, so only
    // the count remains. Without a state the sentence ends after "districts".
    for (int Index = 1; Index <= 40; ++Index) {
        Many.Districts << QStringLiteral("District %1").arg(Index);
    }
    EXPECT_EQ(ngo_profile_ai::_compile_geography(Many), QStringLiteral("We work in 40 districts."));
    Many.State = QStringLiteral("S");
    EXPECT_EQ(ngo_profile_ai::_compile_geography(Many), QStringLiteral("We work in 40 districts across S."));
}
