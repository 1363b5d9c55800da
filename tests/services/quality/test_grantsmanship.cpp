/*
 * Checks the writing rules for proposals: the purpose text of a section, the automatic
 * corrections, the lint rules, the scorecard and the phrase lexicon behind them. Corrections take
 * a text and return the new text with notes, lint returns issues, and scoring turns a text, its
 * facts and such issues into values and coaching lines. Most tests pass a small lexicon of their
 * own, so that changes to the shipped one do not move their results; the last two check the
 * shipped file and the loader. Only FixState carries anything from one call to the next, namely
 * which acronyms a document has already expanded.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <ostream>

#include "models/grant_call.h"
#include "models/ngo_profile.h"
#include "platform/app_paths.h"
#include "services/quality/grantsmanship.h"

using namespace grantsmanship_detail;

// GoogleTest finds this overload through the namespace of the argument's type, so it stands in the
// global namespace and not in the unnamed one below. A failed comparison then shows [a|b] instead
// of the strings taken apart into characters.
inline void PrintTo(const QStringList& Value, std::ostream* Out) {
    *Out << '[' << Value.join(QStringLiteral("|")).toStdString() << ']';
}

namespace {

QString text(const char* Utf8) {
    return QString::fromUtf8(Utf8);
}

// The entries are linked on purpose: "a wide range of" becomes "several", which is itself an entry
// further on, so the order of the clichés shows in the result. Callers keep the returned value in
// a variable because the functions take a pointer to it.
JsonValue test_lexicon() {
    return parse_json(text(R"({
        "dignity_map": {"the poor": "people living in poverty", "victims": "survivors"},
        "cliches": {"at the end of the day": "", "a wide range of": "several", "several": "a few"},
        "spelling_ise": {"organize": "organise", "mobilized": "mobilised"},
        "vague_quantifiers": ["many", "various"],
        "hedges": ["try to", "hopefully"],
        "superlatives": ["world-class", "unique"],
        "activity_verbs": ["train", "conduct"]
    })"));
}

// ---- Blueprints ------------------------------------------------------------------------

TEST(Blueprints, PurposeFor) {
    const SectionBlueprint* Objectives = find_blueprint(QStringLiteral("objectives"));
    // The pointer is dereferenced below, so a missing blueprint must end the test.
    ASSERT_NE(Objectives, nullptr);
    EXPECT_EQ(purpose_for(QStringLiteral("objectives"), QStringLiteral("Our aims")), Objectives->Purpose);
    // A key without a blueprint falls back to a sentence built around the heading, and "Executive
    // Summary" in capitals is such a key.
    EXPECT_EQ(purpose_for(QStringLiteral("Executive Summary"), QStringLiteral("Summary")),
              text("Answer the heading 'Summary' clearly and concretely for an institutional donor."));
    // The heading goes in as it is, with its outer blanks and inner quotation marks.
    EXPECT_EQ(purpose_for(QStringLiteral("legal status"), text(" Donor's 'own' question ")),
              text("Answer the heading ' Donor's 'own' question ' clearly and concretely for an institutional donor."));
    // With neither a blueprint nor a heading, the general default is used.
    EXPECT_EQ(purpose_for(QStringLiteral("cover page")), DEFAULT_PURPOSE);
    EXPECT_EQ(purpose_for(QString()), DEFAULT_PURPOSE);
    EXPECT_EQ(find_blueprint(QStringLiteral("donor details")), nullptr);
    EXPECT_EQ(SECTION_BLUEPRINTS().size(), 19);
    EXPECT_EQ(find_blueprint(QStringLiteral("team"))->Parts, QStringList{"team"});
}

// One capital is too few and seven are too many, so "B" and "ABCDEFG" are passed over. A small
// plural s belongs to the match ("SDGs"), a digit glued on spoils it ("CEO2"), and a hyphen ends
// it, which leaves "COVID" from "COVID-19".
TEST(Blueprints, AcronymPattern) {
    QStringList Found;
    QRegularExpressionMatchIterator Matches =
        ACRONYM_PATTERN().globalMatch(text("The UN and the SDGs, M&E, Ngo, a B, ABCDEFG, CEO2 and COVID-19."));
    while (Matches.hasNext()) {
        Found << Matches.next().captured(0);
    }
    EXPECT_EQ(Found, (QStringList{"UN", "SDGs", "COVID"}));
}

// ---- Code fixes ------------------------------------------------------------------------

TEST(CodeFixes, WholeWordPhrasesAndCase) {
    // "fold" occurs only inside "manyfold", and a phrase inside a longer word is no hit.
    EXPECT_EQ(find_any(text("Many-sided, 3many, the many's and manyfold"), {"many", "fold", "many"}),
              (QStringList{"many", "many"}));
    // The blank in a phrase stands for exactly one blank: a line break or two blanks between "try"
    // and "to" is a miss.
    EXPECT_TRUE(find_any(text("try\nto and try  to"), {"try to"}).isEmpty());
    // A phrase found in lower case leaves the replacement untouched, so "UK" keeps its capitals.
    EXPECT_EQ(preserve_case(QStringLiteral("the poor"), QStringLiteral("People in UK")),
              QStringLiteral("People in UK"));
    EXPECT_EQ(preserve_case(QStringLiteral("The poor"), QStringLiteral("people")), QStringLiteral("People"));
    // A phrase in full capitals raises just the first letter of the replacement, as a phrase with
    // one capital does.
    EXPECT_EQ(preserve_case(QStringLiteral("THE POOR"), QStringLiteral("people")), QStringLiteral("People"));
    // An empty replacement deletes the phrase, and the blanks left before a comma, semicolon or
    // full stop go with it.
    EXPECT_EQ(replace_phrase(text("We act at the end of the day , then ; rest  ."),
                             QStringLiteral("at the end of the day"), QString()),
              text("We act, then; rest."));
}

TEST(CodeFixes, LexiconTablesInOrder) {
    const JsonValue Lexicon = test_lexicon();
    AIWritingPreferences Preferences;
    // The second entry has an empty term and must be skipped; its "x" shows up neither in the text
    // nor in the notes.
    Preferences.BannedTerms = {{QStringLiteral("beneficiary"), QStringLiteral("participant")},
                               {QString(), QStringLiteral("x")}};
    // Fixed and Notes are not const because std::tie assigns the later results to the same two
    // names.
    auto [Fixed, Notes] = apply_code_fixes(
        text("the poor and Victims organize. Each beneficiary, every beneficiary and BENEFICIARY gains a wide range "
             "of skills."),
        &Preferences, nullptr, {}, &Lexicon);
    // A cliché's replacement is rewritten by a later cliché entry; within one entry it is not.
    EXPECT_EQ(Fixed, text("People living in poverty and Survivors organise. Each participant, every participant and "
                          "Participant gains a few skills."));
    // A term is noted once however often it occurs: "beneficiary" is replaced three times. Banned
    // terms come before dignity language, and cliché and spelling changes leave no note.
    EXPECT_EQ(Notes, (QStringList{"Replaced banned term 'beneficiary'", "Dignity language: 'the poor'",
                                  "Dignity language: 'victims'"}));

    // With both tables switched off the words stay, but the first letter of the sentence is still
    // raised.
    Preferences.UseDignityLanguage = false;
    Preferences.Spelling = QStringLiteral("-ize (American)");
    std::tie(Fixed, Notes) = apply_code_fixes(text("the poor organize."), &Preferences, nullptr, {}, &Lexicon);
    EXPECT_EQ(Fixed, text("The poor organize."));
    EXPECT_TRUE(Notes.isEmpty());

    // Without preferences: dignity language on, "-ise" spelling.
    std::tie(Fixed, Notes) = apply_code_fixes(text("\"the poor\" mobilized."), nullptr, nullptr, {}, &Lexicon);
    // The text opens with a quotation mark, so the letter behind it is not raised to a capital.
    EXPECT_EQ(Fixed, text("\"people living in poverty\" mobilised."));
    EXPECT_EQ(apply_code_fixes(QString(), nullptr, nullptr, {}, &Lexicon), std::make_pair(QString(), QStringList()));
}

// A sentence goes as a whole when it holds a forbidden term in any case. Terms come from the
// preferences and from the list in the call. The last sentence holds both "Acme" and "pays", yet
// there are two notes in all, not three.
TEST(CodeFixes, DoNotMentionDropsSentences) {
    const JsonValue Lexicon = test_lexicon();
    AIWritingPreferences Preferences;
    Preferences.DoNotMention = {QStringLiteral("Acme")};
    auto [Fixed, Notes] = apply_code_fixes(text("We met ACME staff. We train\nfarmers. Acme pays."), &Preferences,
                                           nullptr, {QStringLiteral("pays")}, &Lexicon);
    EXPECT_EQ(Fixed, text("We train farmers."));
    EXPECT_EQ(Notes.size(), 2);
    // An empty term must drop nothing, although an empty string is found in any text. The line
    // break inside the paragraph turns into a blank even when no sentence is dropped.
    std::tie(Fixed, Notes) = apply_code_fixes(text("We train\nfarmers."), nullptr, nullptr, {QString()}, &Lexicon);
    EXPECT_EQ(Fixed, text("We train farmers."));
    EXPECT_TRUE(Notes.isEmpty());
    EXPECT_TRUE(apply_code_fixes(text("Acme pays."), &Preferences, nullptr, {}, &Lexicon).first.isEmpty());
}

TEST(CodeFixes, GlossaryExpandsTheFirstUseInTheDocument) {
    const JsonValue Lexicon = test_lexicon();
    AIWritingPreferences Preferences;
    // The acronym is trimmed before use, and the first entry for it wins, so "other expansion" is
    // never written.
    Preferences.Glossary = {{QStringLiteral(" SHG "), QStringLiteral("self-help group")},
                            {QStringLiteral("SHG"), QStringLiteral("other expansion")},
                            {QStringLiteral("FPO"), QStringLiteral("farmer producer organisation")},
                            {QStringLiteral("VO"), QString()}};
    // One FixState serves a whole document: passed to the call for the next section, it keeps an
    // acronym expanded earlier from being expanded again.
    FixState State;
    auto [Fixed, Notes] =
        apply_code_fixes(text("Each SHG meets. Every SHG saves."), &Preferences, &State, {}, &Lexicon);
    EXPECT_EQ(Fixed, text("Each self-help group (SHG) meets. Every SHG saves."));
    EXPECT_EQ(State.ExpandedAcronyms, QSet<QString>{"SHG"});
    EXPECT_EQ(apply_code_fixes(text("An SHG meets."), &Preferences, &State, {}, &Lexicon).first, text("An SHG meets."));

    // Other case, glued letters or brackets are no use of the acronym.
    FixState Fresh;
    // The small "shg" gets a capital merely because it opens the sentence.
    EXPECT_EQ(apply_code_fixes(text("shg, SHGs and (SHG) meet."), &Preferences, &Fresh, {}, &Lexicon).first,
              text("Shg, SHGs and (SHG) meet."));
    // Nothing is recorded for these near misses, so a proper use further on can still be expanded.
    EXPECT_TRUE(Fresh.ExpandedAcronyms.isEmpty());
    // An expansion already written is recorded without inserting it again.
    EXPECT_EQ(
        apply_code_fixes(text("Our Farmer Producer Organisation is an FPO."), &Preferences, &Fresh, {}, &Lexicon).first,
        text("Our Farmer Producer Organisation is an FPO."));
    // Recording the acronym keeps later sections from inserting the expansion that the reader has
    // already met, here in other case.
    EXPECT_TRUE(Fresh.ExpandedAcronyms.contains(QStringLiteral("FPO")));
}

TEST(CodeFixes, ParagraphBreaksSurvive) {
    const JsonValue Lexicon = test_lexicon();
    AIWritingPreferences Preferences;
    Preferences.DoNotMention = {QStringLiteral("Acme")};
    Preferences.Glossary = {{QStringLiteral("SHG"), QStringLiteral("self-help group")}};
    FixState State;
    // The middle paragraph loses its only sentence and vanishes together with its break. A line
    // holding just blanks still separates paragraphs, and the result has plain "\n\n" breaks and
    // single blanks.
    const auto [Fixed, Notes] =
        apply_code_fixes(text("the first SHG  meets.\n\nAcme pays.\n  \nEvery SHG saves at the end of the day."),
                         &Preferences, &State, {}, &Lexicon);
    EXPECT_EQ(Fixed, text("The first self-help group (SHG) meets.\n\nEvery SHG saves."));
    // Just one note, although a sentence was dropped, an acronym expanded and a cliché deleted.
    EXPECT_EQ(Notes.size(), 1);
}

// ---- Lint ------------------------------------------------------------------------------

QStringList rules(const QList<LintIssue>& Issues) {
    // Order and repeats are kept, so comparing with a list also checks the order of the issues and
    // that a rule reports once.
    QStringList Names;
    for (const LintIssue& Issue : Issues) {
        Names << Issue.Rule;
    }
    return Names;
}

TEST(Lint, EachRule) {
    const JsonValue Lexicon = test_lexicon();
    // A null Key becomes "no key" rather than an empty string, and it must be tested first because
    // text(nullptr) would give an empty QString.
    const auto Lint = [&](const char* Text, const char* Key, const FactMap& Facts = {}, const QStringList& Terms = {}) {
        return grantsmanship_lint(text(Text), Key == nullptr ? std::nullopt : std::optional<QString>(text(Key)),
                                  nullptr, Terms, Facts, {}, &Lexicon);
    };
    // Blank text raises nothing, not even for the missing donor term "water".
    EXPECT_TRUE(Lint("   \n ", "objectives", {}, {"water"}).isEmpty());

    // The facts decide the handling: "1,200 homes" offers a figure to put in, so the text can be
    // written again, while "all homes" below has none and the place is only marked. "many" and
    // "various" together make one issue, whose message names the first.
    QList<LintIssue> Issues = Lint("We reach many and various homes.", "methodology", {{"Reach", "1,200 homes"}});
    ASSERT_EQ(rules(Issues), QStringList{"vague quantifier"});
    EXPECT_EQ(Issues.first().Handling, FIX_RETRY);
    EXPECT_EQ(Issues.first().Message, text("Replace 'many' with the exact figure from the facts."));
    EXPECT_EQ(Lint("We reach many homes.", "methodology", {{"Reach", "all homes"}}).first().Handling, FIX_MARK);

    EXPECT_EQ(rules(Lint("We hopefully try to help.", nullptr)), QStringList{"hedging"});
    EXPECT_EQ(Lint("We try to help.", nullptr).first().Message,
              text("Remove hedging such as 'try to'; state what will be done."));
    EXPECT_EQ(rules(Lint("Our unique model works.", nullptr)), QStringList{"unsupported superlative"});
    // A fact about awards backs the claim, so the superlative passes.
    EXPECT_TRUE(Lint("Our unique model works.", nullptr, {{"Awards", "State award 2022"}}).isEmpty());

    // The same two sentences pass on their own but are reported below once two active ones follow,
    // so very short texts are exempt. One such sentence among four is still accepted.
    const char* TwoPassive = "The seed is green. The wells were cleaned.";
    EXPECT_TRUE(Lint(TwoPassive, nullptr).isEmpty());
    EXPECT_TRUE(Lint("The seed is green. We dig. We plant. We sell.", nullptr).isEmpty());
    EXPECT_EQ(rules(Lint("The seed is green. The wells were cleaned. We plant. We sell.", nullptr)),
              QStringList{"passive voice"});
    EXPECT_TRUE(Lint("The wells were built. We dig. We plant.", nullptr).isEmpty());

    // 29 times "word " plus "end." makes 30 words, the longest sentence accepted; one more word is
    // reported.
    const QString Thirty = QStringLiteral("word ").repeated(29) + QStringLiteral("end.");
    EXPECT_TRUE(grantsmanship_lint(Thirty, std::nullopt, nullptr, {}, {}, {}, &Lexicon).isEmpty());
    EXPECT_EQ(rules(grantsmanship_lint(QStringLiteral("word ") + Thirty, std::nullopt, nullptr, {}, {}, {}, &Lexicon)),
              QStringList{"long sentences"});

    // The rule looks at the section key: the same sentence passes under "objectives".
    EXPECT_EQ(rules(Lint("We need funds to repair the wells.", "problem statement")),
              QStringList{"organisation-centred need"});
    EXPECT_TRUE(Lint("We need funds to repair the wells.", "objectives").isEmpty());

    Issues = Lint("To train 200 teachers in 2025.", "objectives");
    ASSERT_EQ(rules(Issues), QStringList{"activity as outcome"});
    // This issue carries no message, and its JSON form still has all four members, with the
    // message read back as an empty string.
    EXPECT_TRUE(Issues.first().Message.isEmpty());
    EXPECT_EQ(Issues.first().to_json().value(QStringLiteral("message")).to_string(), QString());
    EXPECT_EQ(Issues.first().to_json().members().size(), 4);
    // The verbs come from the lexicon alone, so with an empty list "Train teachers now." passes.
    const JsonValue NoVerbs = parse_json(QStringLiteral("{\"activity_verbs\": []}"));
    EXPECT_TRUE(
        grantsmanship_lint(text("Train teachers now."), QStringLiteral("objectives"), nullptr, {}, {}, {}, &NoVerbs)
            .isEmpty());

    // One donor term found is enough, and "water" is found at the start of "watershed". "wash" is
    // not in the text, so on its own it is reported below.
    EXPECT_TRUE(Lint("Our watershed work grows.", "executive summary", {}, {"water", "wash"}).isEmpty());
    Issues = Lint("Our watershed work grows.", "m&e", {}, {"WASH"});
    ASSERT_EQ(rules(Issues), QStringList{"donor alignment"});
    EXPECT_EQ(Issues.first().Coaching, text("Show how this meets the donor's priority: WASH"));

    // Well-known acronyms pass, also in the plural, and seven letters are no acronym, which leaves
    // "CEOs" as the one to define.
    Issues = Lint("NGOs, SDGs, IDs and COVID-19 rise; CEOs and ABCDEFG meet.", nullptr);
    ASSERT_EQ(rules(Issues), QStringList{"undefined acronym"});
    EXPECT_EQ(Issues.first().Coaching, text("Define CEOs on first use (add it to the Glossary)"));
    AIWritingPreferences Preferences;
    // The glossary entry is in the singular but covers the plural "CEOs" too.
    Preferences.Glossary = {{QStringLiteral("CEO"), QStringLiteral("chief executive")}};
    EXPECT_TRUE(grantsmanship_lint(text("CEOs meet."), std::nullopt, &Preferences, {}, {}, {}, &Lexicon).isEmpty());
    EXPECT_TRUE(grantsmanship_lint(text("CEOs meet."), std::nullopt, nullptr, {}, {}, {"CEOs"}, &Lexicon).isEmpty());

    // Several rules at once: one issue each, in rule order.
    EXPECT_EQ(rules(Lint("We hopefully reach many CEOs. The seed is green. The wells were cleaned.", "objectives")),
              (QStringList{"vague quantifier", "hedging", "passive voice", "undefined acronym"}));
}

// Focus areas come first and keep their case. Key points are cut at semicolons and full stops,
// lowered and shortened to three words: "Improve learning outcomes for girls" becomes "improve
// learning outcomes". The empty area and the short "Ok" are dropped.
TEST(Lint, GrantCallTerms) {
    GrantCall Call;
    Call.FocusAreas = {QStringLiteral("Education"), QString(), QStringLiteral("Health")};
    Call.KeyPoints = QStringLiteral("Improve learning outcomes for girls; Build teacher capacity. Ok");
    EXPECT_EQ(grant_call_terms(&Call),
              (QStringList{"Education", "Health", "improve learning outcomes", "build teacher capacity"}));
    EXPECT_TRUE(grant_call_terms(nullptr).isEmpty());
    Call.FocusAreas.clear();
    for (int Index = 0; Index < 12; ++Index) {
        Call.FocusAreas << QStringLiteral("Area %1").arg(Index);
    }
    // The list is capped at ten, so twelve focus areas leave no room for the last two or for the
    // key points.
    const QStringList Terms = grant_call_terms(&Call);
    EXPECT_EQ(Terms.size(), 10);
    EXPECT_EQ(Terms.last(), QStringLiteral("Area 9"));
}

// ---- Scorecard -------------------------------------------------------------------------

const FactMap ALL_FACTS = {{"TeamMembers", "4"},    {"Budget.Lines", "3"}, {"Milestones", "2"},
                           {"FundingHistory", "1"}, {"ProofPoints", "x"},  {"LegalCertificates", "80G"}};

// The values keep the order of the criteria, and the tests below pick them by position: index 2
// follows the donor terms, index 3 the facts, and the last one the lint issues.
QList<double> values(const SectionScore& Score) {
    QList<double> Values;
    for (const auto& Entry : Score.Scores) {
        Values << Entry.second;
    }
    return Values;
}

TEST(Scorecard, SectionScores) {
    const QString Text = text("Wells dry up by April because 60% of the aquifer is gone.");
    SectionScore Score =
        score_section("s1", "Problem", QStringLiteral("problem statement"), Text, ALL_FACTS, {}, {"aquifer"});
    EXPECT_EQ(values(Score), (QList<double>{5.0, 4.5, 4.5, 5.0, 5.0}));
    // The five values add up to 24.0, and 24.0 / 5 is 4.8.
    EXPECT_DOUBLE_EQ(Score.average(), 4.8);
    // The same text scores 4.5 instead of 5.0 on the first criterion once the section key is
    // another.
    EXPECT_EQ(values(score_section("s1", "Need", QStringLiteral("methodology"), Text, ALL_FACTS, {})).first(), 4.5);

    const auto Clarity = [&](int Count) {
        static const QStringList Rules = {"vague quantifier", "hedging",           "unsupported superlative",
                                          "passive voice",    "undefined acronym", "long sentences"};
        // These two issues are present in each case and cost nothing: with Count 0 the value is
        // still 5.0. Only the six rules listed above lower it.
        QList<LintIssue> Issues = {{"activity as outcome", FIX_MARK, {}, {}},
                                   {"organisation-centred need", FIX_RETRY, {}, {}}};
        for (int Index = 0; Index < Count; ++Index) {
            Issues << LintIssue{Rules.at(Index), FIX_RETRY, {}, {}};
        }
        return values(score_section("s", "H", std::nullopt, Text, {}, Issues)).last();
    };
    EXPECT_EQ(Clarity(0), 5.0);
    // Each issue takes off 0.75, and the result is rounded to one decimal with ties going to the
    // even digit: one issue gives 4.25 and so 4.2, three give 2.75 and so 2.8, five give 1.25 and
    // so 1.2.
    EXPECT_EQ(Clarity(1), 4.2);
    EXPECT_EQ(Clarity(3), 2.8);
    EXPECT_EQ(Clarity(5), 1.2);
    EXPECT_EQ(Clarity(6), 0.5);

    // No donor terms at all gives a middling 3.0, while terms that the text misses give 2.0.
    EXPECT_EQ(values(score_section("s", "H", std::nullopt, Text, {}, {})).at(2), 3.0);
    EXPECT_EQ(values(score_section("s", "H", std::nullopt, Text, {}, {}, {"wash", "sdg"})).at(2), 2.0);
    EXPECT_EQ(values(score_section("s", "H", std::nullopt, Text, {}, {})).at(3), 2.0);

    Score = score_section("s", "H", QStringLiteral("executive summary"), QStringLiteral("  "), ALL_FACTS, {});
    // Blank text scores 0 throughout, except for the criterion that rests on the facts alone.
    EXPECT_EQ(values(Score), (QList<double>{0.0, 0.0, 0.0, 5.0, 0.0}));
}

TEST(Scorecard, CoachingLines) {
    const QString Figure = QStringLiteral("Evidence line.");
    const QList<LintIssue> Issues = {{"hedging", FIX_RETRY, "m", "Say what you will do"},
                                     {"activity as outcome", FIX_MARK, {}, {}}};
    // The text has no digit, which adds the advice about a baseline figure after the advice of the
    // issues. The second issue has no coaching and adds no line.
    const SectionScore Score = score_section("s", "H", QStringLiteral("executive summary"), Figure, {}, Issues);
    EXPECT_EQ(Score.Coaching,
              (QStringList{"Say what you will do",
                           text("Add a baseline or reach figure (Profile → Impact) — evidence scores highest")}));
    // A single digit in the text is enough to make the advice go away.
    EXPECT_EQ(score_section("s", "H", QStringLiteral("executive summary"), QStringLiteral("Line 1."), {}, {}).Coaching,
              QStringList());
}

// Values are matched to criteria by position, so there may be fewer values than criteria but not
// more. The heading also serves as the identifier.
SectionScore scored(const QString& Heading, QList<double> Values, QStringList Coaching = {}) {
    SectionScore Score{Heading, Heading, {}, Coaching};
    for (qsizetype Index = 0; Index < Values.size(); ++Index) {
        Score.Scores.append({SCORE_CRITERIA.at(Index), Values.at(Index)});
    }
    return Score;
}

TEST(Scorecard, ProposalAverageRoundsHalfToEven) {
    // The mean 4.35 has no exact double and is stored slightly below, so it rounds down to 4.3.
    // The mean 4.25 in the next case is exact, a true tie, and goes to the even digit: 4.2.
    EXPECT_DOUBLE_EQ(scored("a", {4.3, 4.4}).average(), 4.3);
    auto [Average, Lines] = score_proposal({scored("a", {4.3}), scored("b", {4.2})});
    EXPECT_DOUBLE_EQ(Average, 4.2);

    // The section with nothing but zeros is left out: (3.0 + 2.5 + 2.5) / 3 gives 2.7, where
    // counting it would give 2.0. A weak section gives its first coaching line only, and an empty
    // heading is shown as "section".
    std::tie(Average, Lines) = score_proposal({scored("first", {3.0}, {"c1"}), scored("", {2.5}, {"c2", "c3"}),
                                               scored("third", {2.5}, {"c4"}), scored("never", {0.0, 0.0}, {"c5"})});
    EXPECT_DOUBLE_EQ(Average, 2.7);
    EXPECT_EQ(Lines, (QStringList{"c2 (section)", "c4 (third)"}));
    // The best section gives no line, even when it is the only one that has coaching.
    std::tie(Average, Lines) = score_proposal({scored("a", {1.0}), scored("b", {2.0}), scored("c", {4.0}, {"c"})});
    EXPECT_TRUE(Lines.isEmpty());
    // With no sections, or none with values, the average is 0.0 and nothing is divided by zero.
    EXPECT_EQ(score_proposal({}), std::make_pair(0.0, QStringList()));
    EXPECT_EQ(score_proposal({scored("a", {})}), std::make_pair(0.0, QStringList()));
}

// ---- The shipped lexicon ---------------------------------------------------------------

TEST(Lexicon, ShippedFileHasEveryKeyInShape) {
    const JsonValue& Lexicon = lexicon();
    for (const char* Key : {"dignity_map", "cliches", "spelling_ise"}) {
        const JsonValue Value = Lexicon.value(QString::fromUtf8(Key));
        // The shape is asserted before the members are walked; the minimum of 20 entries below
        // would expose a file that was cut short.
        ASSERT_TRUE(Value.is_object()) << Key;
        EXPECT_GE(Value.members().size(), 20) << Key;
        for (const auto& [Phrase, Replacement] : Value.members()) {
            // A phrase may not be empty, but its replacement may, since an empty one deletes the
            // phrase.
            EXPECT_FALSE(Phrase.isEmpty()) << Key;
            EXPECT_TRUE(Replacement.is_string()) << Key << ' ' << Phrase.toStdString();
        }
    }
    for (const char* Key : {"vague_quantifiers", "hedges", "superlatives", "activity_verbs"}) {
        const JsonValue Value = Lexicon.value(QString::fromUtf8(Key));
        ASSERT_TRUE(Value.is_array()) << Key;
        EXPECT_GE(Value.size(), 20) << Key;
        for (const JsonValue& Phrase : Value.items()) {
            EXPECT_TRUE(Phrase.is_string() && !Phrase.to_string().isEmpty()) << Key;
        }
    }
    // Words that stand inside names are left alone.
    EXPECT_EQ(apply_code_fixes(text("The World Health Organization and the Carter Center help.")).first,
              text("The World Health Organization and the Carter Center help."));
}

TEST(Lexicon, BrokenFilesGiveAnEmptyLexicon) {
    QTemporaryDir Dir;
    // File is closed when the lambda returns, so the bytes are on disk before the loader opens the
    // path.
    const auto Write = [&](const QString& Name, const QByteArray& Bytes) {
        QFile File(Dir.filePath(Name));
        EXPECT_TRUE(File.open(QIODevice::WriteOnly));
        File.write(Bytes);
        return File.fileName();
    };
    EXPECT_TRUE(load_lexicon(Dir.filePath(QStringLiteral("missing.json"))).members().isEmpty());
    EXPECT_TRUE(load_lexicon(Write("broken.json", "{\"cliches\": ")).members().isEmpty());
    // The lone byte e9 is a letter in Latin-1 but no valid UTF-8, so the whole file is refused.
    EXPECT_TRUE(load_lexicon(Write("latin1.json", "{\"cliches\": {\"\xe9\": \"\"}}")).members().isEmpty());
    EXPECT_TRUE(load_lexicon(Write("array.json", "[1, 2]")).is_object());
    // Valid JSON whose values have the wrong shape: a list where a table belongs, and null for a
    // list. Such keys count as empty, so the text below gets its capital letter and nothing else,
    // and lint finds nothing.
    const JsonValue Odd = load_lexicon(Write("odd.json", "{\"cliches\": [\"x\"], \"hedges\": null}"));
    EXPECT_EQ(apply_code_fixes(text("x happens."), nullptr, nullptr, {}, &Odd).first, text("X happens."));
    EXPECT_TRUE(grantsmanship_lint(text("x happens."), std::nullopt, nullptr, {}, {}, {}, &Odd).isEmpty());
}

}  // namespace
