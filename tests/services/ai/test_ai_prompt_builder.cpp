/*
 * Checks the text of the prompts sent to the writing model: system prompt, section prompt,
 * continuation prompt and rewrite prompt. Many comparisons take the whole string, so wording,
 * order and spacing are part of the contract, and a sentence changed in the builder has to be
 * changed here too. The system prompt carries the organisation, the donor's call and the skill
 * text; the user prompt carries the task and the rules for length and form. A token budget decides
 * how much of the call's key points gets in.
 */
#include <gtest/gtest.h>

#include "platform/locale/locale_service.h"
#include "services/ai/ai_content_guard.h"
#include "services/ai/ai_prompt_builder.h"
#include "services/document/section_closing.h"
#include "services/profile/ngo_profile_ai.h"
#include "tests/support/ai_provider_fixture.h"
#include "tests/support/temp_home.h"

namespace {

// What the length rule reads for the sample profile's preferences. PreferencesShapeTheUserPrompt
// spells out its own text, because other preferences change the numbers and drop the heading
// sentence.
const QString LENGTH = QStringLiteral(
    "Write at least 250 words (aim for about 350). Use 3 to 4 full paragraphs of connected prose, each 3-5 "
    "sentences long, and separate every paragraph with a BLANK LINE. Start a new paragraph whenever the point "
    "changes. Write plain formal English in complete sentences. Do not repeat the section heading. Do not use "
    "markdown, headings or bold, and do not add a closing note about the text itself.");
// Expected where the call offers nothing for the section: there is no call, or the section, like
// 'Risk Analysis', uses none of the call's facts.
const QString GENERIC =
    QStringLiteral("No additional grant-call data is available -- write a strong generic draft for this section.");
const QString BRACKETS =
    QStringLiteral("Never write placeholders in square brackets; if a detail is not given, leave it out.");
const QString FOCUS = QStringLiteral("Focus areas the donor's call names: \u00ABEducation, Gender\u00BB");
const QString LIST_TO_END = QStringLiteral(
    "Open with one short paragraph, then give the details as a list -- one item per line, each line starting "
    "with \"- \" -- and end with the last item.");

}  // namespace

// The parts follow one another as persona, organisation, call or placeholder, skill, safety
// suffix. An optional part brings its own leading space, so leaving it out leaves no double space
// behind.
TEST(SectionPrompts, SystemPromptPiecesInOrder) {
    const NGOProfile Profile = sample_ngo_profile();
    const PromptBudget Budget = default_budget();
    const QString Organisation = compile_system_prompt(Profile, Budget);
    const QString Lead = PERSONA_EDITOR_IN_CHIEF + QLatin1Char(' ') + Organisation;

    EXPECT_EQ(build_system_prompt(Profile, std::nullopt, Budget), Lead + SAFETY_SUFFIX);
    // The fourth argument asks for a placeholder, but a call with content takes its place. The
    // skill text loses its outer blanks: "  Skill.\n" arrives as " Skill.". The key points keep
    // their own full stop inside the quotes and another follows after them.
    EXPECT_EQ(
        build_system_prompt(Profile, sample_grant_call(), Budget, true, std::nullopt, QStringLiteral("  Skill.\n")),
        Lead +
            QStringLiteral(" The donor's call says: \u00ABgrant call "
                           "'Girls in Science'; donor Bright Futures Fund; focus areas: Education, Gender; maximum "
                           "funding INR 25,00,000; deadline 2027-03-31; key points: Rural schools only. Three-year "
                           "projects.\u00BB.") +
            QStringLiteral(" Skill.") + SAFETY_SUFFIX);
    // No call, placeholder asked for: the allowance goes in; a call with no content counts
    // as none.
    const PromptBudget Wide = allocate(3000, 900);
    const QString Placeholder =
        QStringLiteral(
            " \u2039the linked grant call goes here \u2014 donor, focus areas, funding ceiling, deadline and key "
            "points, up to %1 tokens\u203a")
            .arg(Wide.GrantCall);
    // GrantCall() is a set optional with empty fields, so testing whether the optional is set
    // would not be enough to reach the placeholder.
    EXPECT_EQ(build_system_prompt(Profile, GrantCall(), Wide, true), PERSONA_EDITOR_IN_CHIEF + QLatin1Char(' ') +
                                                                         compile_system_prompt(Profile, Wide) +
                                                                         Placeholder + SAFETY_SUFFIX);
    // Without a budget the default one is used, with a skill allowance for a skill text
    // even when that text is only white space.
    EXPECT_EQ(build_system_prompt(Profile, std::nullopt, std::nullopt, true, std::nullopt, QStringLiteral("  ")),
              PERSONA_EDITOR_IN_CHIEF + QLatin1Char(' ') +
                  compile_system_prompt(Profile, default_budget(60, false, true)) +
                  QStringLiteral(" \u2039the linked grant call goes here \u2014 donor, focus areas, funding "
                                 "ceiling, deadline and key points, up to 504 tokens\u203a") +
                  SAFETY_SUFFIX);
}

// The facts of the call (title, donor, focus areas, funding, deadline) are sent whatever they
// cost; the allowance is met by shortening the key points. The helper is called directly so that a
// row can set a tiny allowance.
TEST(SectionPrompts, GrantCallContextGivesGroundOnlyInTheKeyPoints) {
    GrantCall TitleOnly;
    TitleOnly.Title = QStringLiteral("Clean Water");
    GrantCall KeyPointsOnly;
    KeyPointsOnly.KeyPoints = QStringLiteral("Is the project new?");
    // The first sentence is 81 characters with its stop and does not fit 20 tokens. As there are
    // no facts either, the whole block disappears instead of leaving a label with empty quotes.
    GrantCall LongFirstSentence;
    LongFirstSentence.KeyPoints = QString(80, QLatin1Char('a')) + QStringLiteral(". Short.");
    // Two lines without full stops: an allowance of 400 keeps both with their break, 13 keeps the
    // first alone and 5 keeps neither. A line break therefore counts as a place to cut.
    GrantCall Lines;
    Lines.KeyPoints = QStringLiteral("Rural schools\nThree years");
    GrantCall ManyFacts = sample_grant_call();
    ManyFacts.Title = QString(400, QLatin1Char('t'));

    const struct {
        const char* Name;
        std::optional<GrantCall> Call;
        int Budget;
        QString Expected;
    } Cases[] = {
        {"no call", std::nullopt, 400, QString()},
        {"empty call", GrantCall(), 400, QString()},
        {"title only", TitleOnly, 400,
         QStringLiteral(" The donor's call says: \u00ABgrant call "
                        "'Clean Water'\u00BB.")},
        {"key points only, a stop after the question mark", KeyPointsOnly, 400,
         QStringLiteral(" The donor's call says: \u00ABkey points: Is "
                        "the project new?\u00BB.")},
        {"first sentence too long: nothing", LongFirstSentence, 20, QString()},
        {"lines without stops fit whole, breaks kept", Lines, 400,
         QStringLiteral(" The donor's call says: \u00ABkey points: Rural "
                        "schools\nThree years\u00BB.")},
        {"a list gives ground line by line", Lines, 13,
         QStringLiteral(" The donor's call says: \u00ABkey points: Rural "
                        "schools\u00BB.")},
        {"not even the first line fits", Lines, 5, QString()},
        {"facts over the allowance are sent, key points dropped", ManyFacts, 50,
         QStringLiteral(" The donor's call says: \u00ABgrant call '") + QString(400, QLatin1Char('t')) +
             QStringLiteral("'; donor Bright Futures Fund; focus areas: Education, Gender; maximum funding INR "
                            "25,00,000; deadline 2027-03-31\u00BB.")},
        {"allowance 0 drops the key points", sample_grant_call(), 0,
         QStringLiteral(" The donor's call says: \u00ABgrant call 'Girls "
                        "in Science'; donor Bright Futures Fund; focus areas: Education, Gender; maximum funding "
                        "INR 25,00,000; deadline 2027-03-31\u00BB.")},
    };
    for (const auto& Row : Cases) {
        EXPECT_EQ(ai_prompt_builder::_compile_intake_context(Row.Call, Row.Budget), Row.Expected) << Row.Name;
    }
    // Sentences are kept whole and in order, and a long one is never skipped for a
    // shorter one after it.
    EXPECT_EQ(ai_prompt_builder::_fit_sentences(QStringLiteral("One two.  Three four five six seven! Eight."), 5),
              QStringLiteral("One two."));
    EXPECT_EQ(ai_prompt_builder::_fit_sentences(QStringLiteral("Aa.\nBb.\nCccccccccccccccccc."), 5),
              QStringLiteral("Aa.\nBb."));
    // Eight key-point lines without stops: as many whole lines as fit, never a cut one.
    const QString EightLines = QStringList(8, QStringLiteral("Every school reports its results each term")).join('\n');
    // A line is 42 characters, so two with their break make 85 and fit the limit of 25 tokens; a
    // third would bring it to 128 and is left out whole.
    EXPECT_EQ(ai_prompt_builder::_fit_sentences(EightLines, 25),
              QStringLiteral("Every school reports its results each term\nEvery school reports its results each term"));
    EXPECT_EQ(ai_prompt_builder::_fit_sentences(QStringLiteral("Anything."), 0), QString());
}

// The section's name decides which facts it gets: 'Budget' the funding ceiling, 'Timeline' the
// deadline, 'Beneficiaries' the geography. The lines keep one order: opening, facts or generic
// line, bracket rule, length, list form, closing rule.
TEST(SectionPrompts, UserPromptsOfTheStandardSections) {
    NGOProfile WithContact = sample_ngo_profile();
    NGOProfile Profile = WithContact;
    // Profile is copied before the phone number is set and now loses its e-mail, so its contact
    // line falls away. WithContact keeps the sample's e-mail and gains the phone, and both go into
    // one line.
    Profile.Email.clear();
    WithContact.Phone = QStringLiteral("+91 20 5555 0100");
    const auto Join = [](const QStringList& Lines) { return Lines.join(QLatin1Char('\n')); };
    const auto Opening = [](const char* Name) {
        return QStringLiteral("Write the '%1' section of a grant proposal.").arg(QLatin1String(Name));
    };

    const struct {
        const char* Section;
        const NGOProfile* Profile;
        std::optional<GrantCall> Call;
        QString Expected;
    } Cases[] = {
        {"Problem Statement", &Profile, std::nullopt,
         Join({Opening("Problem Statement"), GENERIC, LENGTH, NO_CLOSING_INSTRUCTION})},
        {"Problem Statement", &Profile, sample_grant_call(),
         Join({Opening("Problem Statement"), KEY_POINTS_REMINDER, FOCUS, LENGTH, NO_CLOSING_INSTRUCTION})},
        {"Executive Summary", &Profile, sample_grant_call(),
         Join({Opening("Executive Summary"), QStringLiteral("Donor: Bright Futures Fund"),
               QStringLiteral("Maximum funding: INR 25,00,000"), LENGTH, NO_CLOSING_INSTRUCTION})},
        {"Budget", &Profile, sample_grant_call(),
         Join({Opening("Budget"), QStringLiteral("Maximum funding: INR 25,00,000"), LENGTH, LIST_TO_END,
               NO_CLOSING_INSTRUCTION})},
        {"Timeline", &Profile, sample_grant_call(),
         Join({Opening("Timeline"), QStringLiteral("Deadline: 2027-03-31"), LENGTH, LIST_TO_END,
               NO_CLOSING_INSTRUCTION})},
        {"Beneficiaries", &Profile, std::nullopt,
         Join({Opening("Beneficiaries"), QStringLiteral("Geography: Pune, Nashik"), LENGTH, NO_CLOSING_INSTRUCTION})},
        {"Cover Letter", &Profile, std::nullopt, Join({Opening("Cover Letter"), BRACKETS, LENGTH})},
        {"Cover Letter", &WithContact, std::nullopt,
         Join(
             {Opening("Cover Letter"),
              QStringLiteral("Contact details (use exactly as written): Email: info@asha.org; Phone: +91 20 5555 0100"),
              BRACKETS, LENGTH})},
        {"Conclusion", &Profile, sample_grant_call(),
         Join({Opening("Conclusion"), QStringLiteral("Donor: Bright Futures Fund"),
               QStringLiteral("Maximum funding: INR 25,00,000"), FOCUS, QStringLiteral("Geography: Pune, Nashik"),
               BRACKETS, LENGTH})},
        {"Risk Analysis", &Profile, sample_grant_call(),
         Join({Opening("Risk Analysis"), GENERIC, LENGTH, LIST_TO_END, NO_CLOSING_INSTRUCTION})},
        {"budget", &Profile, sample_grant_call(), Join({Opening("budget"), GENERIC, LENGTH, NO_CLOSING_INSTRUCTION})},
    };
    // Section names match by exact case: 'budget' loses the funding line and list form that
    // 'Budget' gets and falls back to the generic line. 'Beneficiaries' and 'Cover Letter' get no
    // generic line even without a call.
    for (const auto& Row : Cases) {
        EXPECT_EQ(build_user_prompt(QString::fromLatin1(Row.Section), *Row.Profile, Row.Call), Row.Expected)
            << Row.Section;
    }
}

TEST(SectionPrompts, PreferencesShapeTheUserPrompt) {
    NGOProfile Profile = sample_ngo_profile();
    // Without districts the geography line falls back to the state, 'Maharashtra'.
    Profile.Districts.clear();
    AIWritingPreferences& Preferences = Profile.AIPreferences;
    // Takes the sentence 'Do not repeat the section heading.' out of the length rule.
    Preferences.AllowHeadingEcho = true;
    // Zero paragraphs are raised to one, which gives 'Use 1 to 1 full paragraphs'.
    Preferences.MinParagraphs = 0;
    Preferences.MaxParagraphs = 0;
    // The target is below the 400 words that the section rule asks for, so it is raised to match:
    // at least 400, aim for about 400.
    Preferences.TargetWords = 100;
    // An empty marker falls back to '- ', so LIST_TO_END is expected unchanged.
    Preferences.ListMarker.clear();
    Preferences.SectionRules = {
        SectionRule{QStringLiteral("Methodology"), QStringLiteral("List"), 400, QStringLiteral("Persuasive"),
                    QString()},
        SectionRule{QStringLiteral("Beneficiaries"), QString(), 0, QStringLiteral("Formal"), QString()}};

    EXPECT_EQ(
        build_user_prompt(QStringLiteral("Methodology"), Profile, std::nullopt, true),
        QStringList({QStringLiteral("Write the 'Methodology' section of a grant proposal."),
                     QStringLiteral("Geography: Maharashtra"),
                     QStringLiteral("Write at least 400 words (aim for about 400). Use 1 to 1 full paragraphs "
                                    "of connected prose, each 3-5 sentences long, and separate every paragraph "
                                    "with a BLANK LINE. Start a new paragraph whenever the point changes. Write "
                                    "plain formal English in complete sentences. Do not use markdown, headings "
                                    "or bold, and do not add a closing note about the text itself."),
                     LIST_TO_END, NO_CLOSING_INSTRUCTION, QStringLiteral("Write this section in a persuasive tone."),
                     QStringLiteral("This section already has an earlier draft. Write a genuinely different "
                                    "version: vary the wording, sentence structure and paragraph order, while "
                                    "keeping it accurate and on-topic.")})
            .join(QLatin1Char('\n')));
    // A tone override equal to the default adds nothing.
    EXPECT_FALSE(
        build_user_prompt(QStringLiteral("Beneficiaries"), Profile, std::nullopt).contains(QStringLiteral("tone.")));
    // The list ending follows the closing policy; without a name the list may close.
    EXPECT_TRUE(ai_prompt_builder::_list_instruction(Preferences)
                    .endsWith(QStringLiteral(" -- and close with one short paragraph.")));
    // 'Cover Letter' may end with a closing paragraph, so its list may too; 'Methodology' above
    // has to stop at the last item.
    EXPECT_TRUE(ai_prompt_builder::_list_instruction(Preferences, QStringLiteral("Cover Letter"))
                    .endsWith(QStringLiteral(" -- and close with one short paragraph.")));
}

// At most the last 800 characters of the draft are repeated, which bounds the prompt for a long
// section. A request for fewer than 60 words is raised to 60, as the 12 in the first case shows.
TEST(SectionPrompts, ContinuationEchoesOnlyTheTail) {
    const QString Prefix = QStringLiteral(
        "Continue the 'Methodology' section of the grant proposal below. Add at least %1 more words of new "
        "material in one or two paragraphs. Do not repeat sentences that are already there, do not summarise, and "
        "do not restate the heading. Do not end with a conclusion or thank-you: the section continues into the "
        "next one.\n\nSection so far:\n");
    EXPECT_EQ(build_continuation_prompt(QStringLiteral("Methodology"), QStringLiteral("  Draft.\n"), 12),
              Prefix.arg(60) + QStringLiteral("Draft."));
    // The change from 'a' to 'b' lies exactly 800 characters from the end, so a cut one character
    // off shows up. The 140 words are above the floor and are used as given.
    const QString Long = QString(1200, QLatin1Char('a')) + QString(800, QLatin1Char('b'));
    // The outer blanks must go before the tail is taken; otherwise the two trailing spaces would
    // use up two of the 800 places.
    EXPECT_EQ(build_continuation_prompt(QStringLiteral("Methodology"),
                                        QStringLiteral("\n") + Long + QStringLiteral("  "), 140),
              Prefix.arg(140) + QString(800, QLatin1Char('b')));
}

TEST(RewritePrompts, InstructionByModeThenRulesThenPassage) {
    const QString Rules = QStringLiteral(
        " Reply with the rewritten passage only. No preamble, no explanation, no surrounding quotation marks, no "
        "markdown, no heading, and no closing note about what you changed.\n\nPassage:\n");
    const QString Rewrite = QStringLiteral(
        "Rewrite the passage below so it reads as clear, confident, formal grant-proposal prose. Improve the "
        "wording and flow. Keep the meaning and roughly the same length.");
    const auto Tone = [](const QString& Word) {
        return QStringLiteral(
                   "Rewrite the passage below in a %1 tone appropriate for a grant proposal submitted to "
                   "an institutional donor. Keep the meaning and roughly the same length.")
            .arg(Word);
    };
    // After 'tone:' the rest is trimmed and lower-cased as a whole: 'Persuasive ' becomes
    // 'persuasive', and 'Warm:Direct' stays together because the first colon alone separates. A
    // blank tone becomes 'formal'. The prefix is case-sensitive, so 'Tone:Formal' is treated like
    // an unknown or empty mode and gives the plain rewrite.
    const struct {
        QString Mode;
        QString Instruction;
    } Cases[] = {
        {QStringLiteral("rewrite"), Rewrite},
        {QStringLiteral("paraphrase"),
         QStringLiteral("Rewrite the passage below using different words and different sentence structure, keeping "
                        "the meaning exactly the same. Keep roughly the same length.")},
        {QStringLiteral("tone:Formal"), Tone(QStringLiteral("formal"))},
        {QStringLiteral("tone:Persuasive "), Tone(QStringLiteral("persuasive"))},
        {QStringLiteral("tone:"), Tone(QStringLiteral("formal"))},
        {QStringLiteral("tone:   "), Tone(QStringLiteral("formal"))},
        {QStringLiteral("tone:Warm:Direct"), Tone(QStringLiteral("warm:direct"))},
        {QStringLiteral("Tone:Formal"), Rewrite},
        {QStringLiteral("shorten"), Rewrite},
        {QString(), Rewrite},
    };
    for (const auto& Row : Cases) {
        EXPECT_EQ(build_rewrite_prompt(Row.Mode, QStringLiteral("\n\n  Line one.\nLine two.  \n\n")),
                  Row.Instruction + Rules + QStringLiteral("Line one.\nLine two."))
            << Row.Mode.toStdString();
    }
    EXPECT_TRUE(build_rewrite_prompt(QStringLiteral("rewrite"), QString()).endsWith(QStringLiteral("Passage:\n")));
    // A rewrite has its own persona and no organisation text, but ends with the same safety suffix
    // as a section prompt.
    EXPECT_EQ(build_rewrite_system_prompt(), PERSONA_EDITOR_IN_CHIEF_REWRITE + SAFETY_SUFFIX);
}

// The stored amount and its currency decide what is written; the display text loses when they
// disagree. Both prompts are checked because each mentions the ceiling.
TEST(SectionPrompts, TheCeilingIsSentInTheCallsOwnCurrencyWhateverItsStoredText) {
    TemporaryHome Home;
    // The locale service is one shared instance, so it is reloaded once the temporary home is in
    // place and does not go on with what an earlier test left in it.
    LocaleService::instance().reload();
    GrantCall Call = sample_grant_call();
    // An older row: a rupee ceiling whose display text was written in dollars.
    Call.MaxFunding = QStringLiteral("$2,500,000.00");
    // The amount and 'INR' have to come out as the rupee sign and 2,500,000. The stored text has
    // the same digits, so the currency sign is what tells which source was used.
    Call.MaxFundingAmount = 2500000.0;
    Call.MaxFundingCurrency = QStringLiteral("INR");
    const NGOProfile Profile = sample_ngo_profile();
    const QString System = build_system_prompt(Profile, Call, default_budget());
    EXPECT_TRUE(System.contains(QStringLiteral("maximum funding \u20b92,500,000;"))) << System.toStdString();
    const QString User = build_user_prompt(QStringLiteral("Executive Summary"), Profile, Call);
    EXPECT_TRUE(User.contains(QStringLiteral("Maximum funding: \u20b92,500,000"))) << User.toStdString();
    EXPECT_FALSE((System + User).contains(QStringLiteral("$"))) << "never the program's currency";
    LocaleService::instance().reload();
}
