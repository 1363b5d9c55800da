/*
 * Pins the rewriting rules for proposal text by exact input and output. Sentence splitting and
 * word comparison come first, because the rules tested after them work sentence by sentence. Each
 * rule is then called alone, and apply_house_rules is called to show that the rules also run when
 * chained. The closing rules stand outside that chain: a caller runs one of the strip functions
 * first and hands its result to the driver, as the last test does. Tests share only constants and
 * small text builders, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

#include "services/quality/proposal_house_rules.h"

using namespace house_rules_detail;

// Readable failure messages.
inline void PrintTo(const QStringList& Value, std::ostream* Out) {
    *Out << '[' << Value.join(QStringLiteral("|")).toStdString() << ']';
}

namespace {

// Decodes explicitly as UTF-8, so the curly quotes, dashes, bullets and ellipses in the tables
// reach the rules as single characters.
QString text(const char* Utf8) {
    return QString::fromUtf8(Utf8);
}

// Keeps order and duplicates, since split_sentences is checked for the sequence it returns and not
// just for its members.
QStringList texts(std::initializer_list<const char*> Items) {
    QStringList List;
    for (const char* Item : Items) {
        List << text(Item);
    }
    return List;
}

// Builds a set because content_words returns one: the order in which a test lists the words, or
// listing one twice, makes no difference.
QSet<QString> words(std::initializer_list<const char*> Items) {
    QSet<QString> Set;
    for (const char* Item : Items) {
        Set.insert(text(Item));
    }
    return Set;
}

// Written without an article. The tests put "the" before it in the text, or build a separate name
// with one, to show how the article is treated.
const QString ORG = QStringLiteral("Riverbend Trust");

// Both members stay plain literals, so a failing row can stream its input unchanged and a test can
// compare the two with qstrcmp. They are converted with text() only at the call.
struct Case {
    const char* Input;
    const char* Expected;
};

}  // namespace

// ---- Sentence tools --------------------------------------------------------------------

TEST(HouseRulesSentences, SplitSentences) {
    // Needs its own type because one input gives a list of sentences, which the pair of literals
    // in Case can't hold.
    struct SplitCase {
        const char* Input;
        QStringList Expected;
    };
    // A break needs a full stop, "!" or "?", perhaps a closing quote, then white space, then a
    // capital, a digit or an opening quote or bracket. So "3.5" holds together, "40. 25" splits,
    // and "St." is cut off because abbreviations aren't known. The single ellipsis character ends
    // nothing, while three dots do. White space between two sentences is dropped, but at the outer
    // ends of the text it stays with the first and last sentence.
    const QList<SplitCase> Cases = {
        {"We train farmers. Then we help them sell.", texts({"We train farmers.", "Then we help them sell."})},
        {"We train farmers.Then we help.", texts({"We train farmers.Then we help."})},
        {"We train farmers. then we help.", texts({"We train farmers. then we help."})},
        {"St. Mary Hall hosts the class.", texts({"St.", "Mary Hall hosts the class."})},
        {"It grew by 3.5 percent.", texts({"It grew by 3.5 percent."})},
        {"We waited\u2026 Then it rained.", texts({"We waited\u2026 Then it rained."})},
        {"We waited... Then it rained.", texts({"We waited...", "Then it rained."})},
        {"We counted 40. 25 were women.", texts({"We counted 40.", "25 were women."})},
        {"It works. (See the annex.)", texts({"It works.", "(See the annex.)"})},
        {"She said \u201CStop.\u201D Then we left.", texts({"She said \u201CStop.\u201D", "Then we left."})},
        {"She said 'Go!' \"Now\" he said.", texts({"She said 'Go!'", "\"Now\" he said."})},
        {"It ended (as planned.) Then we left.", texts({"It ended (as planned.) Then we left."})},
        {"Heading\nBody text.", texts({"Heading\nBody text."})},
        {"One.\n\n  Two.", texts({"One.", "Two."})},
        {"  First. Second.  ", texts({"  First.", "Second.  "})},
        {"", {}},
        {" \n\t ", {}},
    };
    for (const SplitCase& Item : Cases) {
        EXPECT_EQ(split_sentences(text(Item.Input)), Item.Expected) << Item.Input;
    }
    // A null string has to behave like a blank one and give no sentences.
    EXPECT_TRUE(split_sentences(QString()).isEmpty());
}

TEST(HouseRulesSentences, ContentWordsAndNearDuplicates) {
    // "The" and "in" are dropped as stop words and "5" as a single character, while "200" counts.
    // "Trust" is dropped too, so an organisation's name adds less to the overlap of two sentences.
    EXPECT_EQ(content_words(text("The Riverbend Trust trains 200 farmers in 5 districts.")),
              words({"riverbend", "trains", "200", "farmers", "districts"}));
    EXPECT_TRUE(content_words(text("It is a trust.")).isEmpty());
    // The apostrophe ends a word, and the single "t" left behind is dropped.
    EXPECT_EQ(content_words(text("don't")), words({"don"}));
    // A letter outside plain ASCII breaks a word just as the hyphen does, which is why "Café"
    // leaves "caf". Both sentences of a comparison are cut the same way, so they still match each
    // other.
    EXPECT_EQ(content_words(text("Café-owners")), words({"caf", "owners"}));
    EXPECT_TRUE(content_words(QString()).isEmpty());

    // Three content words each: never near-duplicates, even when identical.
    EXPECT_FALSE(is_near_duplicate(text("We train young farmers."), text("We train young farmers.")));
    // 3 shared of 5: exactly the default share.
    const QString Weekly = text("We train young farmers weekly.");
    // Differs from Weekly in one word. Each has four content words (train, young, farmers and the
    // last one), so three are shared out of 4 + 4 - 3 = 5, a share of 0.6.
    const QString Daily = text("We train young farmers daily.");
    EXPECT_TRUE(is_near_duplicate(Weekly, Daily));
    // The third argument replaces the default share: 0.6 passes when 0.6 is asked for, as the
    // bound is inclusive, and fails at 0.7.
    EXPECT_FALSE(is_near_duplicate(Weekly, Daily, 0.7));
    // The longer sentence contains the whole shorter one, so only its extra opening words lower
    // the share, and not far enough to matter.
    EXPECT_TRUE(is_near_duplicate(text("We train 200 farmers in three districts."),
                                  text("Every year we train 200 farmers in three districts.")));
    // Case, punctuation, stop words, order and repeats do not matter; the test is symmetric.
    EXPECT_TRUE(is_near_duplicate(text("WEEKLY, we train young farmers!"), text("Daily: farmers, young, train.")));
    EXPECT_TRUE(is_near_duplicate(Daily, Weekly));
    // No content word in common, so the share is 0 although both sentences have enough words to be
    // compared.
    EXPECT_FALSE(is_near_duplicate(Weekly, text("Women lead village savings groups.")));
}

// ---- R1 --------------------------------------------------------------------------------

TEST(HouseRulesNames, FirstMentionKeptRepeatsBecomeWe) {
    // The result is a pair: the rewritten text, and whether the organisation has been named by its
    // end. The second part has the meaning of the fourth argument, so it can be passed on when the
    // next text is handled.
    const auto [First, IsNamed] = limit_name_mentions(
        text("the Riverbend trust trains farmers. Riverbend Trust works with schools. Funding for the Riverbend "
             "Trust comes from members."),
        ORG);
    // The first mention takes the profile's spelling and a capital at the sentence start. The
    // second stands before a known verb, so it becomes "We" and "works" becomes "work". The third
    // follows "for", where "we" would be wrong, so "the" and the name together give way to "our
    // organisation".
    EXPECT_EQ(First, text("The Riverbend Trust trains farmers. We work with schools. Funding for our organisation "
                          "comes from members."));
    EXPECT_TRUE(IsNamed);

    // A possessive and a name placed before a noun both turn into "Our", and an article in front
    // goes too. In "Our team trains them" the verb keeps its "s", because its subject is the team.
    EXPECT_EQ(limit_name_mentions(text("Riverbend Trust is a charity. Riverbend Trust's staff visit farms. The "
                                       "Riverbend Trust team trains them."),
                                  ORG)
                  .first,
              text("Riverbend Trust is a charity. Our staff visit farms. Our team trains them."));
    // In the third person the verb is left alone: "The organisation works" is still singular, so
    // only the "we" voice needs agreement.
    EXPECT_EQ(limit_name_mentions(text("Riverbend Trust is a charity. Riverbend Trust's staff visit farms. Riverbend "
                                       "Trust works daily."),
                                  ORG, VOICE_THIRD)
                  .first,
              text("Riverbend Trust is a charity. Its staff visit farms. The organisation works daily."));
    // Only "third-person" exactly selects the third person.
    EXPECT_EQ(limit_name_mentions(text("Riverbend Trust works daily."), ORG, QStringLiteral("We"), true).first,
              text("We work daily."));
}

// Passing true for the fourth argument means no mention is kept as the first one, so every row
// shows a replacement from its first word on.
TEST(HouseRulesNames, RepeatMentionsWhenAlreadyNamed) {
    // Two things choose the wording. What precedes the name must allow a subject: the sentence
    // start, a list number, a bullet, an opening quote, "In 2019" or "because". What follows must
    // be a word base_verb accepts. If both hold, the result is "we" with the verb adjusted;
    // otherwise it is "our organisation". So "We thank Riverbend Trust." fails on the first test,
    // and "Riverbend Trust recently opened" fails on the second.
    const QList<Case> Cases = {
        {"Riverbend Trust has grown. Riverbend Trust is proud. Riverbend Trust will grow. Riverbend Trust was founded.",
         "We have grown. We are proud. We will grow. We were founded."},
        {"1. Riverbend Trust trains farmers.", "1. We train farmers."},
        {"In 2019 Riverbend Trust expanded to two districts.", "In 2019 we expanded to two districts."},
        {"Schools trust Riverbend Trust because Riverbend Trust believes in them.",
         "Schools trust our organisation because we believe in them."},
        {"The work of Riverbend Trust is known.", "The work of our organisation is known."},
        {"We thank Riverbend Trust.", "We thank our organisation."},
        {"Riverbend Trust, founded in 2001, runs clinics.", "Our organisation, founded in 2001, runs clinics."},
        {"Riverbend Trust recently opened a clinic.", "Our organisation recently opened a clinic."},
        {"\"Riverbend Trust works hard,\" she said.", "\"We work hard,\" she said."},
        {"\u2022 Riverbend Trust relies on volunteers.", "\u2022 We rely on volunteers."},
        {"Riverbend Trust focuses on girls.", "We focus on girls."},
        // A word that is both a noun and a verb leaves the name a plain noun phrase.
        {"Riverbend Trust partners with schools.", "Our organisation partners with schools."},
        {"Since 2010 Riverbend Trust partners with schools.", "Since 2010 our organisation partners with schools."},
        {"Riverbend Trust's partners met.", "Our partners met."},
        {"Riverbend Trust staff visit farms.", "Our staff visit farms."},
    };
    for (const Case& Item : Cases) {
        const auto [Result, IsNamed] = limit_name_mentions(text(Item.Input), ORG, VOICE_WE, true);
        EXPECT_EQ(Result, text(Item.Expected)) << Item.Input;
        // The flag stays true although the output no longer holds the name, since it also carries
        // over what the caller passed in.
        EXPECT_TRUE(IsNamed);
    }
    // The phrase chosen in the third person reads correctly whether "partners" is taken as a noun
    // or a verb, so this voice needs no special case for it.
    EXPECT_EQ(limit_name_mentions(text("Riverbend Trust partners with schools."), ORG, VOICE_THIRD, true).first,
              text("The organisation partners with schools."));
}

// A subject that becomes "we" takes the verbs it shares with it along; a verb of another
// subject, or a word that only looks like a verb, stays.
TEST(HouseRulesNames, CoordinatedVerbsAgreeWithWe) {
    // After the first verb changes, later verbs joined by a comma or "and" follow it until
    // something opens another clause. In the first row "has" becomes "have" twice. "Where" and a
    // semicolon end the run, so "remains" and "the district office has" stay. "Farmers" after
    // "and" is a noun and is not cut to "farmer". "Trained" needs no change itself, yet the "has"
    // after it does.
    const QList<Case> Cases = {
        {"Riverbend Trust has already restored 86 check dams and has achieved a lot.",
         "We have already restored 86 check dams and have achieved a lot."},
        {"Riverbend Trust trains farmers, supports schools and also runs clinics.",
         "We train farmers, support schools and also run clinics."},
        {"In 2019 Riverbend Trust was registered and is now active in Kolar.",
         "In 2019 we were registered and are now active in Kolar."},
        {"Riverbend Trust works with schools and farmers.", "We work with schools and farmers."},
        // The clause of another subject keeps its verbs.
        {"Riverbend Trust works where water is scarce and remains a barrier.",
         "We work where water is scarce and remains a barrier."},
        {"Riverbend Trust has built tanks; the district office has agreed to maintain them.",
         "We have built tanks; the district office has agreed to maintain them."},
        {"Riverbend Trust trained farmers and has planted trees.", "We trained farmers and have planted trees."},
        // No "we": nothing to agree with.
        {"Riverbend Trust, founded in 2001, has built tanks and has trained masons.",
         "Our organisation, founded in 2001, has built tanks and has trained masons."},
    };
    for (const Case& Item : Cases) {
        EXPECT_EQ(limit_name_mentions(text(Item.Input), ORG, VOICE_WE, true).first, text(Item.Expected)) << Item.Input;
    }
}

// Rebuilding a line splits it into sentences and joins them with one space, which is why the
// double space and the trailing spaces vanish from the first line while the second keeps its own.
// A line without a mention must come back character for character.
TEST(HouseRulesNames, LinesAndSpellings) {
    // Only the line with a mention is rebuilt; its indentation stays.
    EXPECT_EQ(limit_name_mentions(text("  - riverbend   trust's volunteers help.  Second sentence here.  \n"
                                       "Untouched  line.  Here.  \n"),
                                  ORG)
                  .first,
              text("  - Riverbend Trust's volunteers help. Second sentence here.\nUntouched  line.  Here.  \n"));

    // A name broken over two lines is counted but not rewritten.
    const QString Broken = text("We thank Riverbend\nTrust today.");
    // The count runs over the whole text and lets any white space stand between the words of the
    // name. The rewrite goes line by line and finds the full name on neither line, so it returns
    // the text unchanged and the flag as false.
    EXPECT_EQ(count_name_mentions(Broken, ORG), 1);
    EXPECT_EQ(limit_name_mentions(Broken, ORG), std::make_pair(Broken, false));

    // The name must end at a word boundary that is not a hyphen. "Riverbend Trust-led" and
    // "Riverbend Trusts" are other words, so they are neither counted nor rewritten, and they
    // don't set the flag.
    const QString Led = text("Riverbend Trust-led groups meet. Riverbend Trusts exist.");
    EXPECT_EQ(limit_name_mentions(Led, ORG), std::make_pair(Led, false));
    EXPECT_EQ(count_name_mentions(Led, ORG), 0);

    // When the profile name itself begins with "The", the article belongs to the first mention:
    // lower case inside a sentence, a capital at its start, and added where the text left it out,
    // as in the second check.
    const QString WithArticle = QStringLiteral("The Riverbend Trust");
    EXPECT_EQ(limit_name_mentions(text("We work with the riverbend trust."), WithArticle).first,
              text("We work with the Riverbend Trust."));
    EXPECT_EQ(limit_name_mentions(text("riverbend trust works here."), WithArticle).first,
              text("The Riverbend Trust works here."));
    // A name ending in "s" forms its possessive with the apostrophe alone. This must still be read
    // as a possessive and give "Our", not be taken for the bare name followed by a quote mark.
    EXPECT_EQ(limit_name_mentions(text("Riverbend Partners' office opened."), QStringLiteral("Riverbend Partners"),
                                  VOICE_WE, true)
                  .first,
              text("Our office opened."));

    // A signature line keeps the profile spelling.
    EXPECT_EQ(limit_name_mentions(text("Riverbend Trust trains farmers.\nSincerely,\nriverbend trust"), ORG).first,
              text("Riverbend Trust trains farmers.\nSincerely,\nRiverbend Trust"));

    // A core under three characters switches the rule off.
    for (const QString& Short : {QString(), QStringLiteral("RT"), QStringLiteral("The  R.")}) {
        // The length is measured after the article and the final full stop are removed, so "The
        // R." counts as one character. A pattern that short would match ordinary words and
        // initials.
        EXPECT_FALSE(name_pattern(Short).has_value()) << Short.toStdString();
        EXPECT_EQ(count_name_mentions(text("RT works. RT works."), Short), 0);
        // With the rule off, the text is returned untouched and the flag exactly as it was passed
        // in, here true.
        EXPECT_EQ(limit_name_mentions(text("RT works. RT works."), Short, VOICE_WE, true),
                  std::make_pair(text("RT works. RT works."), true));
    }
    // The core is what gets searched for, so the article, surrounding quotes, final full stop and
    // outer spaces go. Otherwise a profile typed with them would miss plain mentions in the text.
    EXPECT_EQ(name_core(text("  The  \"Riverbend Trust.\" ")), text("Riverbend Trust"));
    // The display form is what gets written into the text, so only white space is tidied. The
    // article, its case and the full stop stay as the profile has them.
    EXPECT_EQ(display_name(text("  the  Riverbend\tTrust. ")), text("the Riverbend Trust."));
    // Counting ignores case and accepts both the straight and the curly apostrophe, so each of the
    // two possessives is one mention.
    EXPECT_EQ(count_name_mentions(text("THE RIVERBEND TRUST's farm; Riverbend Trust\u2019s staff."), ORG), 2);
}

TEST(HouseRulesNames, BaseVerb) {
    // Gives the form a verb takes after "we". A word that needs no change, such as "delivered" or
    // "will", comes back as itself, which still tells the caller that it is a verb. The endings
    // need care: "addresses" loses "es" but "uses" only "s", "relies" turns "ies" into "y", and
    // "focusses" loses its doubled letter too. The result is in lower case, as "Relies" shows.
    const QList<std::pair<const char*, const char*>> Cases = {
        {"works", "work"},
        {"Relies", "rely"},
        {"addresses", "address"},
        {"reaches", "reach"},
        {"is", "are"},
        {"has", "have"},
        {"does", "do"},
        {"was", "were"},
        {"delivered", "delivered"},
        {"will", "will"},
        {"focusses", "focus"},
        {"uses", "use"},
        {"approaches", "approach"},
        {"mobilises", "mobilise"},
    };
    for (const auto& [Word, Expected] : Cases) {
        EXPECT_EQ(base_verb(text(Word)), std::optional<QString>(text(Expected))) << Word;
    }
    // No value means the word can't be relied on as a verb after the name, and the name then
    // becomes "our organisation". "Visits" can be a noun, and "used" is refused although it ends
    // like "delivered", so an "ed" ending alone proves nothing.
    for (const char* Word : {"recently", "visits", "used", "because"}) {
        EXPECT_EQ(base_verb(text(Word)), std::nullopt) << Word;
    }
}

// ---- R2 to R4 --------------------------------------------------------------------------

TEST(HouseRulesLabels, StripPlanLabels) {
    // A label goes only where a sentence starts and real text with a capital or an opening quote
    // follows on the same line. This keeps "Context: the cooperative" and a label alone on its
    // line. A number of one digit may belong to the label, but "Step 123" is left. Stacked labels
    // go together, so "Context: Claim: The plan works." becomes "The plan works.". Labels in list
    // items or in bold are not touched.
    const QList<Case> Cases = {
        {"Context The cooperative trains farmers.", "The cooperative trains farmers."},
        {"Summary: We plant trees.", "We plant trees."},
        {"Step 2 - Our team", "Our team"},
        {"Paragraph3: \u201CSeeds\u201D arrive.", "\u201CSeeds\u201D arrive."},
        {"Conclusion. The results", "The results"},
        {"Call to action \u2014 We ask.", "We ask."},
        {"We met. Context: The plan works.", "We met. The plan works."},
        {"We met.\n  Context: The plan works.", "We met.\nThe plan works."},
        {"Context: Claim: The plan works.", "The plan works."},
        // Unchanged.
        {"Context: the cooperative works.", "Context: the cooperative works."},
        {"Evidence shows that it works.", "Evidence shows that it works."},
        {"Plan Ahead Trust works here.", "Plan Ahead Trust works here."},
        {"Context:\nThe plan works.", "Context:\nThe plan works."},
        {"Context\nWe act.", "Context\nWe act."},
        {"Step 123: The plan.", "Step 123: The plan."},
        {"- Context: The plan works.", "- Context: The plan works."},
        {"**Context:** The plan works.", "**Context:** The plan works."},
        {"We met. Planning: The plan works.", "We met. Planning: The plan works."},
    };
    for (const Case& Item : Cases) {
        EXPECT_EQ(strip_plan_labels(text(Item.Input)), text(Item.Expected)) << Item.Input;
        // The detector must say yes exactly when the stripper would change the text. The expected
        // answer is therefore worked out by comparing the row's two strings, and a new row covers
        // both functions.
        EXPECT_EQ(plan_label_in(text(Item.Input)), qstrcmp(Item.Input, Item.Expected) != 0) << Item.Input;
    }
    EXPECT_FALSE(plan_label_in(QString()));
}

TEST(HouseRulesGrantMeta, DropGrantMeta) {
    // The decision is made per line. Where another sentence remains, the paperwork sentence is
    // dropped; where none would remain, the phrase is reworded so that the line doesn't vanish. In
    // the second row the middle line is reworded, while the last one loses its RFP sentence and
    // trailing spaces but keeps its indentation. A line with no paperwork is not rebuilt, so "We
    // train  farmers." keeps both spaces.
    const QList<Case> Cases = {
        {"We train farmers. The grant call closes soon.", "We train farmers."},
        {"We train farmers.\nThe grant call closes soon.\n\n  We plant trees.  The RFP is open.  ",
         "We train farmers.\nThis project closes soon.\n\n  We plant trees."},
        // A line of nothing but paperwork keeps its sentences, reworded; a determiner before
        // the phrase goes with it.
        {"The grant call closes soon.", "This project closes soon."},
        {"We answer the call for proposals. Our application is strong.",
         "We answer this project. This project is strong."},
        {"An RFP for grant-calls came out.", "This project for this project came out."},
        {"Applying for this grant helps.", "This project helps."},
        // Not paperwork.
        {"The application of compost doubled yields.", "The application of compost doubled yields."},
        {"We train  farmers. RFPs vary.", "We train  farmers. RFPs vary."},
    };
    for (const Case& Item : Cases) {
        EXPECT_EQ(drop_grant_meta(text(Item.Input)), text(Item.Expected)) << Item.Input;
    }
    // The word "application" alone is not enough. Followed by "of compost" it has its everyday
    // sense, while "The application is due." speaks of the paperwork. "RFP" matches in either
    // case, but its plural does not.
    EXPECT_FALSE(grant_meta_in(text("The application of compost doubled yields.")));
    EXPECT_TRUE(grant_meta_in(text("The application is due.")));
    EXPECT_TRUE(grant_meta_in(text("See the rfp.")));
    EXPECT_TRUE(grant_meta_in(text("We are seeking a grant.")));
    EXPECT_TRUE(grant_meta_in(text("Calls for applications open.")));
    EXPECT_FALSE(grant_meta_in(text("RFPs vary.")));
    EXPECT_FALSE(grant_meta_in(QString()));
}

// In the first check the "weekly" and "daily" sentences share train, young, farmers and Kolar out
// of six content words, about 0.67, so the later one goes. The sentence after it on the same line
// stays. Lines that lose everything are removed whole and leave no gap behind.
TEST(HouseRulesRepeats, DropRepeatedSentences) {
    // A repeat of an earlier line goes; so does a line of nothing but repeats.
    EXPECT_EQ(drop_repeated_sentences(text("We train young farmers weekly in Kolar.\n"
                                           "We train young farmers daily in Kolar. Women lead every village group.\n"
                                           "We train young farmers monthly in Kolar.\n"
                                           "Women lead every village group today.")),
              text("We train young farmers weekly in Kolar.\nWomen lead every village group."));
    // A filler said in paragraph after paragraph reaches the page once, blank lines kept tidy.
    const QString Filler = QStringLiteral("We remain committed to lasting change in every community.");
    QStringList Paragraphs;
    // The fifth paragraph alone adds a new sentence after the filler. It has to survive with just
    // that sentence, which shows that a repeat is removed from its paragraph and doesn't take the
    // paragraph with it.
    for (int Count = 0; Count < 10; ++Count) {
        Paragraphs << (Count == 4 ? Filler + QStringLiteral(" Wells are repaired after each monsoon.") : Filler);
    }
    EXPECT_EQ(drop_repeated_sentences(Paragraphs.join(QStringLiteral("\n\n"))),
              Filler + QStringLiteral("\n\nWells are repaired after each monsoon."));
    // Nothing but repeats of earlier texts keeps one sentence rather than nothing.
    EXPECT_EQ(drop_repeated_sentences(Filler + QStringLiteral("\n\n") + Filler, {Filler}), Filler);
    // At a share of exactly 0.6 the second sentence counts as a repeat, and the two spaces before
    // it go with it.
    EXPECT_EQ(drop_repeated_sentences(text("We train young farmers weekly.  We train young farmers daily.")),
              text("We train young farmers weekly."));
    // Earlier texts are compared with, never copied.
    EXPECT_EQ(drop_repeated_sentences(text("We train young farmers daily. Women lead village savings groups."),
                                      {text("Intro. We train young farmers weekly.")}),
              text("Women lead village savings groups."));
    // Qt treats a null and an empty string as equal here, so this checks only that no text comes
    // out.
    EXPECT_EQ(drop_repeated_sentences(QString()), QString());
}

// The word rule over a proposal gives what comparing every sentence with every earlier one
// gives. The fixture mixes exact and near repeats inside a section and across sections,
// short sentences, lines of nothing but repeats and words that differ only in case.
TEST(HouseRulesRepeats, WordRuleOverADocumentMatchesPairwiseComparison) {
    // A plain reference that compares each sentence with every one before it, slow but easy to
    // verify by eye. It leaves out two things the real function does: keeping one sentence when
    // all are repeats, and tidying blank lines. It can therefore be compared only on texts that
    // need neither, as the fixture below does.
    const auto Pairwise = [](const QString& Text, const QStringList& Earlier) {
        QList<QSet<QString>> Seen;
        for (const QString& EarlierText : Earlier) {
            for (const QString& Sentence : split_sentences(EarlierText)) {
                // Every sentence of an earlier text counts, including those that were repeats
                // themselves, because earlier texts are taken as they stand.
                Seen << content_words(Sentence);
            }
        }
        // Lines are separated first because split_sentences doesn't treat a single line break as
        // the end of a sentence.
        QStringList Lines = Text.split(u'\n');
        for (QString& Line : Lines) {
            const QStringList Sentences = split_sentences(Line);
            if (Sentences.isEmpty()) {
                // A line that was blank from the start stays, so it must not reach the code that
                // marks lines emptied by the rule.
                continue;
            }
            QStringList Kept;
            for (const QString& Sentence : Sentences) {
                const QSet<QString> Words = content_words(Sentence);
                const bool IsRepeat = std::any_of(Seen.begin(), Seen.end(), [&Words](const QSet<QString>& Other) {
                    return is_near_duplicate(Words, Other);
                });
                if (!IsRepeat) {
                    Kept << Sentence;
                    // Only kept sentences are added, and this affects the result because
                    // similarity doesn't carry over. Take the word sets 1-2-3-4, 2-3-4-5 and
                    // 3-4-5-6. The second repeats the first at 3/5 and is dropped. The third
                    // matches the second at 3/5 but the first at only 2/6, so it stays. Adding
                    // dropped sentences would lose it as well.
                    Seen << Words;
                }
            }
            // The control character marks a line whose sentences were all repeats. An empty string
            // would not do, as it couldn't be told from a line that was blank to begin with.
            Line = Kept.isEmpty() ? QStringLiteral("\x01") : Kept.join(u' ');
        }
        // Lines of nothing but repeats go (the fixture always keeps some line).
        Lines.removeAll(QStringLiteral("\x01"));
        return Lines.join(u'\n');
    };
    const QStringList Subjects = texts({"Women", "Farmers", "Teachers", "Parents", "Volunteers"});
    const QStringList Objects = texts({"check dams", "water tanks", "seed banks", "school gardens"});
    const QStringList Places = texts({"Kolar", "Tumkur", "Mandya"});
    QStringList Document;
    for (int Section = 0; Section < 6; ++Section) {
        QStringList Lines;
        for (int Line = 0; Line < 6; ++Line) {
            QStringList Sentences;
            for (int Number = 0; Number < 3; ++Number) {
                // Within a section the seeds are 18 consecutive numbers, and each section starts 7
                // higher than the last. Section 0 covers 0 to 17 and section 1 covers 7 to 24, so
                // seeds 7 to 17 give the same sentences in both. Within one section, seeds 12
                // apart share place and objects but not the subject: 0 gives Women and 12 gives
                // Teachers, both in Kolar with check dams.
                const int Seed = Section * 7 + Line * 3 + Number;
                // The call with three strings fills %1 to %3 in one pass, leaving %4 for the
                // number. The arguments must stay in the order subject, place, objects to match
                // the sentence.
                Sentences << QStringLiteral("%1 in %2 repair the %3 of block %4 every season.")
                                 .arg(Subjects.at(Seed % 5), Places.at(Seed % 3), Objects.at(Seed % 4))
                                 .arg(Seed % 9);
            }
            // The first of these has too few content words to be a repeat, so it stays wherever it
            // appears. The second is the same in every line, so a section keeps at most one copy,
            // and its capitals must not hide its likeness to the sentences in normal case.
            Sentences << QStringLiteral("Short one.") << QStringLiteral("FARMERS in KOLAR repair the CHECK DAMS.");
            Lines << Sentences.join(u' ');
        }
        Document << Lines.join(u'\n');
    }
    for (qsizetype Index = 0; Index < Document.size(); ++Index) {
        // Holds the sections before this one as they were written, not as the rule left them. For
        // the first section it is empty.
        const QStringList Earlier = Document.mid(0, Index);
        EXPECT_EQ(drop_repeated_sentences(Document.at(Index), Earlier), Pairwise(Document.at(Index), Earlier))
            << "section " << Index;
    }
    // The fixture does hold repeats, so both sides drop sentences.
    EXPECT_NE(drop_repeated_sentences(Document.at(3), Document.mid(0, 3)), Document.at(3));

    // A batch that remembers each section after checking it gives the same, section by
    // section, while it ranks its words again as it grows; checking a text twice gives the
    // same answer both times, since a checked text is not remembered.
    SentenceRepeatBatch Batch;
    // The order inside the loop is essential: a section is checked first and remembered last.
    // Remembered sooner, it would be compared with itself and its longer sentences would all count
    // as repeats.
    for (qsizetype Index = 0; Index < Document.size(); ++Index) {
        const QString Expected = Pairwise(Document.at(Index), Document.mid(0, Index));
        EXPECT_EQ(Batch.drop_repeats(Document.at(Index)), Expected) << "batch, section " << Index;
        EXPECT_EQ(Batch.drop_repeats(Document.at(Index)), Expected) << "batch again, section " << Index;
        // The driver can take the earlier sections as a list or as a batch, and both must give the
        // same text. The empty name switches the name rule off. This third use of the batch must
        // not change it either, since the section is still not remembered at this point.
        EXPECT_EQ(apply_house_rules(Document.at(Index), QString(), VOICE_WE, false, Batch),
                  apply_house_rules(Document.at(Index), QString(), VOICE_WE, false, Document.mid(0, Index)))
            << "driver, section " << Index;
        // Takes the section as written, not the shortened result, to match the list of earlier
        // sections used for the expected value.
        Batch.remember(Document.at(Index));
    }
}

// Every rule through the driver, one row each: a driver that skipped a rule would keep its
// input.
TEST(HouseRulesDriver, ApplyHouseRules) {
    // Rule only labels the row in a failure message. The name is a QString and not a literal, so
    // that a row can leave it out with {} and show that the name rule is then skipped.
    struct Row {
        const char* Rule;
        const char* Input;
        QString OrgName;
        QString Voice;
        bool IsAlreadyNamed;
        QStringList Earlier;
        const char* Expected;
    };
    // Blank text comes back as it was, even though runs of spaces are otherwise reduced to one.
    // That reduction also applies to indentation, where four spaces become one, while a single tab
    // and the line breaks stay. The last row gives the earlier section separately: its "weekly"
    // sentence removes the "daily" one but never appears in the output.
    const QList<Row> Rows = {
        {"blank text as it was", "   ", ORG, VOICE_WE, false, {}, "   "},
        {"runs of spaces and tabs",
         "We  plant trees.\n    Indented line.\n\tTabbed line.\n\n",
         {},
         VOICE_WE,
         false,
         {},
         "We plant trees.\n Indented line.\n\tTabbed line.\n\n"},
        {"R1 skipped without a name",
         "Riverbend Trust works. Riverbend Trust grows.",
         {},
         VOICE_WE,
         false,
         {},
         "Riverbend Trust works. Riverbend Trust grows."},
        {"R1 we voice",
         "Riverbend Trust works hard. Riverbend Trust grows food.",
         ORG,
         VOICE_WE,
         false,
         {},
         "Riverbend Trust works hard. We grow food."},
        {"R1 third person, already named",
         "Riverbend Trust grows food.",
         ORG,
         VOICE_THIRD,
         true,
         {},
         "The organisation grows food."},
        {"R2 plan label", "We met. Context: The plan works.", ORG, VOICE_WE, false, {}, "We met. The plan works."},
        {"R2 before R1",
         "Context: Riverbend Trust works hard. Riverbend Trust grows food.",
         ORG,
         VOICE_WE,
         false,
         {},
         "Riverbend Trust works hard. We grow food."},
        {"R3 grant paperwork",
         "We train farmers. The grant call closes soon.",
         ORG,
         VOICE_WE,
         false,
         {},
         "We train farmers."},
        {"R4 near-repeat",
         "We train young farmers weekly in Kolar. We train young farmers daily in Kolar.",
         ORG,
         VOICE_WE,
         false,
         {},
         "We train young farmers weekly in Kolar."},
        {"R4 repeat of an earlier section",
         "We train young farmers daily. Women lead village savings groups.",
         ORG,
         VOICE_WE,
         false,
         {text("Intro. We train young farmers weekly.")},
         "Women lead village savings groups."},
    };
    for (const Row& Each : Rows) {
        EXPECT_EQ(apply_house_rules(text(Each.Input), Each.OrgName, Each.Voice, Each.IsAlreadyNamed, Each.Earlier),
                  text(Each.Expected))
            << Each.Rule;
    }
    EXPECT_EQ(apply_house_rules(QString(), ORG), QString());
}

// ---- R5 --------------------------------------------------------------------------------

TEST(HouseRulesClosing, ClosingHeadingLine) {
    // A plain line counts only if the closing phrase fills it or a colon follows, so "Summary
    // statistics show a rise." is prose. A line marked with # or bold may go on after the phrase.
    // There "Summary" and "Closing" are ambiguous: "and" or "&" keeps them a closing, while "of
    // results" or "the gender gap" makes them a topic. "Conclusions" has no such second sense. A
    // number such as "3." may come first, but "3.1" may not.
    const QList<std::pair<const char*, bool>> Cases = {
        {"Conclusion", true},
        {"  ## Conclusions  ", true},
        {"**Closing remarks**", true},
        {"3. Conclusion", true},
        {"3.1 Conclusion", false},
        {"In summary:", true},
        {"Conclusion: we will keep working.", true},
        {"**Summary** We reach 400 families.", true},
        {"## Conclusion and next steps", true},
        {"## Summary and outlook", true},
        {"## Closing & contact", true},
        {"## Conclusions drawn from the pilot", true},
        {"Summary statistics show a rise.", false},
        {"In summary, we reach 400 families.", false},
        // A marked heading whose ambiguous phrase opens another topic.
        {"## Summary of results", false},
        {"**Closing the gender gap**", false},
        {"## Conclusionary notes", false},
        {"", false},
    };
    for (const auto& [Line, Expected] : Cases) {
        EXPECT_EQ(is_closing_heading_line(text(Line)), Expected) << Line;
    }
    // Headings, bold lines and blank lines hold no prose, but a list item does. By the same
    // measure the strip functions treat a result made only of headings as empty.
    EXPECT_FALSE(has_prose(text("## Budget\n  **Costs**\n__Notes__\n\n")));
    EXPECT_TRUE(has_prose(text("## Budget\n- item")));
    // The comma decides here: "In sum, it works." goes as a whole sentence, while "In sum it
    // works." stays and its line keeps both spaces.
    EXPECT_EQ(drop_concluding_openers(text("We train.  In sum, it works. Go.")), text("We train. Go."));
    EXPECT_EQ(drop_concluding_openers(text("We train.  In sum it works.")), text("We train.  In sum it works."));
    // Works back from the end, so both closing sentences go and it stops at "We act.". Here the
    // opener needs no comma.
    EXPECT_EQ(drop_closing_sentences(text("We act. All in all we did well. Thanks to all.")), text("We act."));
}

TEST(HouseRulesClosing, StripTrailingClosing) {
    // Only the end of the text is examined. "Finally," loses just the opener and the rest gets a
    // capital, because it may still report something; this holds even when a thank-you follows. A
    // closing heading goes if only courtesy or a list stands under it, but stays with its text
    // when that says something, such as "400 families". Bullets introduced by a colon are left
    // alone. Rebuilding tidies the spaces of the last paragraph only, and several blank lines
    // become one.
    const QList<Case> Cases = {
        {"We train farmers. Thank you for your support.", "We train farmers."},
        {"We train farmers.\nWe look forward to working with you.", "We train farmers."},
        {"We trained 40 people. Finally, we will publish the results.",
         "We trained 40 people. We will publish the results."},
        {"We trained people. Overall we did well.", "We trained people. Overall we did well."},
        {"We trained people. Finally, thank you for your support.", "We trained people. Thank you for your support."},
        {"We thank donors:\n- Thank the donors.", "We thank donors:\n- Thank the donors."},
        {"Intro para.\n\n**Conclusion**\n- item one\n- item two", "Intro para."},
        {"Our project trains farmers.\n\n**Conclusion**\n\nWe thank the donor for this opportunity.",
         "Our project trains farmers."},
        {"Our project trains farmers.\n\n**Conclusion**\n\nOur project will reach 400 families.",
         "Our project trains farmers.\n\n**Conclusion**\n\nOur project will reach 400 families."},
        {"We train farmers. In summary we reach 400 families.", "We train farmers."},
        {"Our work grows.\n**Conclusion**\nThank you for your support.", "Our work grows.\n**Conclusion**"},
        {"  First para.  Two  sentences.\n\n\n\nSecond para.  Also here.  \n",
         "First para.  Two  sentences.\n\nSecond para. Also here."},
        // Reports of work are no courtesy lines.
        {"We planted trees. We thanked the volunteers.", "We planted trees. We thanked the volunteers."},
        {"We plant trees. We hope youth groups will join.", "We plant trees. We hope youth groups will join."},
        {"We plant trees. We thank the donor for the support.", "We plant trees."},
        {"We plant trees. We hope that you will join.", "We plant trees."},
    };
    for (const Case& Item : Cases) {
        EXPECT_EQ(strip_trailing_closing(text(Item.Input)), text(Item.Expected)) << Item.Input;
    }
}

TEST(HouseRulesClosing, StripClosingAnywhere) {
    // Looks through the whole text and removes more under a heading than the trailing version
    // does: a bare closing heading takes the next block with it, even one that reports "400
    // families", but never a following heading. A heading that promises more, such as "Conclusion
    // and next steps", goes alone and its text stays. Inside a paragraph it is stricter, and "In
    // summary" needs its comma to be removed.
    const QList<Case> Cases = {
        {"Intro text here.\n\n## Conclusion\n\n- one\n- two\n\nMore text after.",
         "Intro text here.\n\nMore text after."},
        {"Intro text here.\n\n## Conclusion\n\n## Budget\nCosts are low.",
         "Intro text here.\n\n## Budget\nCosts are low."},
        {"Conclusion: we will keep working with the district.\n\nNext block stays.", "Next block stays."},
        {"Intro.\n\n## Conclusion and next steps\n\nThe plan continues here.", "Intro.\n\nThe plan continues here."},
        {"Intro.\n\nConclusions\n\nThis goes too.\n\nThis stays.", "Intro.\n\nThis stays."},
        {"Intro.\n\nClosing remarks\n\nThis goes too.\n\nThis stays.", "Intro.\n\nThis stays."},
        {"Our project trains farmers.\n\n**Conclusion**\n\nOur project will reach 400 families.",
         "Our project trains farmers."},
        {"We train farmers. In summary, we reach 400 families. We plant trees.", "We train farmers. We plant trees."},
        {"We train farmers. In summary we reach 400 families. We plant trees.",
         "We train farmers. In summary we reach 400 families. We plant trees."},
        {"Intro.\n\n## Summary of results\nYields doubled.", "Intro.\n\n## Summary of results\nYields doubled."},
        {"Intro.\n\n**Closing the gender gap**\n\nGirls now attend school.",
         "Intro.\n\n**Closing the gender gap**\n\nGirls now attend school."},
        {"## Conclusion\nWe ask for support.\n\nBody stays here.", "Body stays here."},
        // A thank-you goes wherever it stands; thanks that give a reason stay.
        {"We train farmers. Thank you for considering our proposal! We plant trees.",
         "We train farmers. We plant trees."},
        {"We train farmers.\n\nThanks for your time.\n\nWe plant trees.", "We train farmers.\n\nWe plant trees."},
        {"Thanks to the district office, we train farmers. We plant trees.",
         "Thanks to the district office, we train farmers. We plant trees."},
    };
    for (const Case& Item : Cases) {
        EXPECT_EQ(strip_closing_anywhere(text(Item.Input)), text(Item.Expected)) << Item.Input;
    }
}

TEST(HouseRulesClosing, PolicyAndEmptyResults) {
    const QString Closing = text("We trained farmers.\n\n## Conclusion\n\nThank you for your support.");
    // In a section that is itself a closing or a letter, these sentences are the content, so both
    // functions must return the text unchanged.
    for (const char* Section : {"Cover Letter", "Conclusion", "Closing remarks"}) {
        EXPECT_EQ(strip_trailing_closing(Closing, text(Section)), Closing) << Section;
        EXPECT_EQ(strip_closing_anywhere(Closing, text(Section)), Closing) << Section;
    }
    // The same text under an ordinary section name loses its heading and the thank-you below it,
    // so the unchanged results above come from the section name.
    EXPECT_EQ(strip_closing_anywhere(Closing, text("Budget")), text("We trained farmers."));

    const QString OnlyClosing = text("## Conclusion\n\nThank you for your support.");
    // Both functions must treat an empty result alike. Default arguments don't apply through a
    // function pointer, so each call passes all three.
    for (const auto& Strip : {&strip_trailing_closing, &strip_closing_anywhere}) {
        // The third argument decides what happens when nothing would be left: false returns the
        // input, so that a section isn't blanked, and true allows an empty result.
        EXPECT_EQ(Strip(OnlyClosing, QString(), false), OnlyClosing);
        EXPECT_EQ(Strip(OnlyClosing, QString(), true), QString(""));
        // Nothing here is a closing, but headings without prose also count as nothing left, so the
        // third argument decides in the same way.
        const QString Headings = text("## Budget\n\n**Costs**");
        EXPECT_EQ(Strip(Headings, QString(), false), Headings);
        EXPECT_EQ(Strip(Headings, QString(), true), QString(""));
        // Text that is blank from the start is returned as it is, even when an empty result is
        // allowed.
        EXPECT_EQ(Strip(text("  \n "), QString(), true), text("  \n "));
        // Needs isNull, because comparing with == would also accept an empty string that isn't
        // null.
        EXPECT_TRUE(Strip(QString(), QString(), true).isNull());
    }
}

// A model reply that names the organisation three times in two spellings and closes like a
// letter, through the final sweep of the text path: R5, then the house rules.
TEST(HouseRulesClosing, ModelReplyThroughTheFinalSweep) {
    // The last paragraph opens with "In conclusion," and ends with thanks, so both of its
    // sentences are closings. The amounts have commas inside them, which no rule may take for the
    // end of a sentence or clause.
    const QString Reply = text(
        "Riverbend Trust trains 200 farmers in Kolar district. Seed kits cost 1,200 rupees per farmer.\n\n"
        "The riverbend trust's field staff buy the kits in bulk, and Riverbend Trust pays transport of 150 rupees "
        "per kit.\n\n"
        "In conclusion, Riverbend Trust asks for 2,40,000 rupees. Thank you for your support.");

    // The closing is stripped first, so the name rule sees only the text that will remain. The
    // possessive becomes "Our", and the mention after "and" becomes "our organisation" with "pays"
    // unchanged, since "we" isn't used in that place.
    EXPECT_EQ(apply_house_rules(strip_closing_anywhere(Reply, QStringLiteral("Budget")), ORG),
              text("Riverbend Trust trains 200 farmers in Kolar district. Seed kits cost 1,200 rupees per farmer.\n\n"
                   "Our field staff buy the kits in bulk, and our organisation pays transport of 150 rupees per kit."));

    const QString Letter = Reply + text("\n\nSincerely,\nRiverbend Trust");
    // The section name switches the closing rule off, so the conclusion and the thanks stay, but
    // the name rule still runs on them. The signature keeps the full name although earlier
    // mentions were replaced, because a name alone on its line signs the letter.
    EXPECT_EQ(
        apply_house_rules(strip_closing_anywhere(Letter, QStringLiteral("Cover Letter")), ORG),
        text("Riverbend Trust trains 200 farmers in Kolar district. Seed kits cost 1,200 rupees per farmer.\n\n"
             "Our field staff buy the kits in bulk, and our organisation pays transport of 150 rupees per kit.\n\n"
             "In conclusion, our organisation asks for 2,40,000 rupees. Thank you for your support.\n\n"
             "Sincerely,\nRiverbend Trust"));
}
