/*
 * Pins the exact output of text functions that work by rule, so the same input gives the same
 * text. polish_wording combines passes that are also checked one by one: banned terms, glossary,
 * spelling and redaction, together with a tidy of the lines. The figure check compares a draft
 * with approved figures and fact texts; unapproved_figures lists what has no source, and
 * mark_unapproved_figures wraps it as "[confirm: ...]", a form that later runs leave alone. The
 * organisation preview is composed twice, as plain text and as HTML, and the two differ in what
 * they include, trim and escape.
 */
#include <gtest/gtest.h>

#include "services/document/proposal_text_format.h"
#include "services/profile/ngo_profile_ai.h"

// The deterministic text services beside the prompt compiler: the wording polish, the
// unapproved-figures check and the organisation preview.

// Readable failure messages.
inline void PrintTo(const QStringList& Value, std::ostream* Out) {
    *Out << '[' << Value.join(QStringLiteral("|")).toStdString() << ']';
}

namespace {

QString text(const char* Utf8) {
    return QString::fromUtf8(Utf8);
}

// One banned phrase with its replacement; the other preferences keep their defaults, so a pass is
// seen without interference.
AIWritingPreferences with_banned(const QString& Phrase, const QString& Replacement) {
    AIWritingPreferences Preferences;
    Preferences.BannedTerms = {{Phrase, Replacement}};
    return Preferences;
}

// One glossary entry, the acronym first and its expansion second.
AIWritingPreferences with_glossary(const QString& Acronym, const QString& Expansion) {
    AIWritingPreferences Preferences;
    Preferences.Glossary = {{Acronym, Expansion}};
    return Preferences;
}

// The names are handed over as given, blanks and empty entries included, so that the redaction
// itself has to cope with them.
AIWritingPreferences with_hidden(const QStringList& Names) {
    AIWritingPreferences Preferences;
    Preferences.DoNotMention = Names;
    return Preferences;
}

}  // namespace

// Without preferences polish_wording reduces to the line tidy. It works line by line, so inner
// blank lines and indentation survive while blank lines at either end go.
TEST(WordingPolish, LineStructureAndTidy) {
    // A full stop is added from nine words on: the eight-word line stays open and so does the
    // eight-word bullet, whose marker is not taken for a ninth word. Lines ending in a colon stay
    // open as well, even inside bold marks, but a closing dash gets its stop. Of repeated marks
    // one remains, and "?!" keeps the last. A tab before a bullet becomes two spaces, and a
    // no-break space is kept. The sharp s has no single capital in Unicode's case mapping, so the
    // line grows by a letter.
    const struct {
        const char* In;
        const char* Out;
    } Cases[] = {
        {"", ""},
        {"one\r\ntwo\rthree", "One\nTwo\nThree"},
        {"\n\n  the first paragraph\n\n\n\nsecond\n\n", "  The first paragraph\n\n\n\nSecond"},
        {"a\n \t \nb", "A\n\nB"},
        {"\t-  first item", "  - First item"},
        {"12)  next step", "12) Next step"},
        {"\u2022 bullet\u00a0item", "\u2022 Bullet\u00a0item"},
        {"2016. the year we began", "2016. The year we began"},
        {"e.g. the school", "E.g. The school"},
        {"Wow!!! Really??", "Wow! Really?"},
        {"Why?!", "Why!"},
        {"Sincerely,", "Sincerely,"},
        {"Yours faithfully", "Yours faithfully"},
        {"**Introduction**", "**Introduction**"},
        {"**Key results of the whole programme over nine long years:**",
         "**Key results of the whole programme over nine long years:**"},
        {"one two three four five six seven eight", "One two three four five six seven eight"},
        {"one two three four five six seven eight nine", "One two three four five six seven eight nine."},
        {"- one two three four five six seven eight", "- One two three four five six seven eight"},
        {"we did this and that and then more of it as well:", "We did this and that and then more of it as well:"},
        {"we did this and that and then more of it as well \u2013",
         "We did this and that and then more of it as well "
         "\u2013."},
        {"\u00dfa is a word that starts with a sharp s here", "SSa is a word that starts with a sharp s here."},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(polish_wording(text(Case.In)), text(Case.Out)) << Case.In;
    }
    // Qt treats a null and an empty string as equal, so this asks for no text and does not tell
    // the two apart.
    EXPECT_EQ(polish_wording(QString()), QString());
    EXPECT_EQ(polish_wording(QString(), with_banned("a", "b")), QString());
}

// All passes in one sentence. The banned term has to go before the spelling is changed: if
// "utilise" were first turned into "utilize", the phrase would no longer match.
TEST(WordingPolish, WorkedExample) {
    AIWritingPreferences Preferences;
    Preferences.BannedTerms = {{QStringLiteral("utilise"), QStringLiteral("use")}};
    Preferences.Glossary = {{QStringLiteral("WASH"), QStringLiteral("Water, Sanitation and Hygiene")}};
    Preferences.Spelling = QStringLiteral("-ize (American)");
    Preferences.DoNotMention = {QStringLiteral("Example Trust")};
    EXPECT_EQ(polish_wording(QStringLiteral("we utilise the WASH kit!!  thanks to example trust"), Preferences),
              QStringLiteral("We use the Water, Sanitation and Hygiene (WASH) kit! Thanks to [redacted]."));
    // Without preferences only the line tidy runs.
    EXPECT_EQ(polish_wording(QStringLiteral("we utilise the WASH kit!!  thanks to example trust")),
              QStringLiteral("We utilise the WASH kit! Thanks to example trust."));
}

TEST(WordingPolish, BannedTermsMatchWholeWordsLiterally) {
    // Matching ignores case, also beyond ASCII, and trims phrase and replacement. An empty
    // replacement does not delete: the phrase is written back in the case of the entry, so
    // "BENEFICIARIES" becomes "Beneficiaries". An empty phrase is skipped, since it would
    // otherwise match between all letters. Dollar signs and backslashes in a replacement must come
    // out as typed and not act as group references.
    const struct {
        const char* Phrase;
        const char* Replacement;
        const char* In;
        const char* Out;
    } Cases[] = {
        // Whole words only: "said" and "aided" keep their letters.
        {"aid", "support", "He said aid, Aid and AID aided", "He said support, support and support aided"},
        {"Beneficiaries", "", "BENEFICIARIES and beneficiaries", "Beneficiaries and Beneficiaries"},
        {"  poor people ", " people in poverty ", "help Poor People now", "help people in poverty now"},
        // Replacements are inserted exactly as typed.
        {"cost", "$1 \\0 \\\\", "the cost is", "the $1 \\0 \\\\ is"},
        // Phrases are literal: brackets and dots have no special meaning.
        {"(sic)", "[as written]", "it was (sic) done; sic", "it was [as written] done; sic"},
        {"a.b", "x", "a.b acb", "x acb"},
        // A phrase that ends in a non-word character matches before any following text.
        {"Acme Ltd.", "the supplier", "Acme Ltd. paid; Acme Ltd.s", "the supplier paid; the suppliers"},
        // The replacement's text is not searched again by the same entry.
        {"kid", "kid kid", "a kid", "a kid kid"},
        // Applied before the spelling pass: "organize" never matches "organise".
        {"organize", "arrange", "we organise", "we organise"},
        {"", "nothing", "text stays", "text stays"},
        {"caf\u00e9", "coffee", "CAF\u00c9 and cafe\u0301s", "coffee and cafe\u0301s"},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(apply_banned_terms(text(Case.In), with_banned(text(Case.Phrase), text(Case.Replacement))),
                  text(Case.Out))
            << Case.Phrase;
    }
    // Entries run in list order, each on the result of the one before: "a b" becomes "b b" and
    // then "c c". The order of the entries therefore matters.
    AIWritingPreferences Chain;
    Chain.BannedTerms = {{QStringLiteral("a"), QStringLiteral("b")}, {QStringLiteral("b"), QStringLiteral("c")}};
    EXPECT_EQ(apply_banned_terms(QStringLiteral("a b"), Chain), QStringLiteral("c c"));
}

// The first use gets the expansion with the acronym in brackets; later uses stay short. The blanks
// around the acronym in the entry are trimmed before matching.
TEST(WordingPolish, GlossaryExpandsTheFirstUseOnce) {
    const AIWritingPreferences Wash =
        with_glossary(QStringLiteral(" WASH "), QStringLiteral("Water, Sanitation and Hygiene"));
    const QString Once = apply_glossary(QStringLiteral("WASH matters. WASH works."), Wash);
    EXPECT_EQ(Once, QStringLiteral("Water, Sanitation and Hygiene (WASH) matters. WASH works."));
    // Expanded text must pass through unchanged, because polishing can run again on text that was
    // polished before. Without this the bracketed acronym would be expanded once more.
    EXPECT_EQ(apply_glossary(Once, Wash), Once);
    EXPECT_EQ(polish_wording(Once, Wash), Once);
    // The first text already contains the expansion, found whatever its case, so the acronym is
    // left alone. The acronym itself is case-sensitive, or the verb "wash" would be expanded, and
    // it must stand as a whole word.
    for (const char* Unchanged :
         {"We fund water, sanitation and hygiene and WASH.", "wash the hands", "WASHING lines", "UNWASH"}) {
        EXPECT_EQ(apply_glossary(text(Unchanged), Wash), text(Unchanged));
    }
    // Acronyms are literal, and one with a final dot still matches before a space.
    EXPECT_EQ(apply_glossary(QStringLiteral("The U.N. said so; UxNx"), with_glossary("U.N.", "United Nations")),
              QStringLiteral("The United Nations (U.N.) said so; UxNx"));
    // An entry without an expansion is ignored; applying it would leave empty text before the
    // bracket.
    EXPECT_EQ(apply_glossary(QStringLiteral("MoU"), with_glossary("MoU", "")), QStringLiteral("MoU"));
}

// The preference chooses the direction, from -ise to -ize or back, and inflected forms such as
// "Organisations" and "prioritizers" follow.
TEST(WordingPolish, SpellingFollowsThePreference) {
    AIWritingPreferences Ize;
    Ize.Spelling = QStringLiteral("-ize (American)");
    const AIWritingPreferences Ise;  // the default
    EXPECT_EQ(apply_spelling(QStringLiteral("We organise; the Organisations realised it."), Ize),
              QStringLiteral("We organize; the Organizations realized it."));
    // These must survive the change to -ize. In "advised", "exercises" or "otherwise" the letters
    // are no verb ending, "analyse" has another one, and a word all in capitals is left as it is.
    // "organisé" shows that an accented letter continues the word, so the match must not stop in
    // front of it.
    for (const char* Unchanged : {"advised", "size", "prize", "citizen", "analyse", "ORGANISE", "exercises",
                                  "surprised", "otherwise", "organisé"}) {
        EXPECT_EQ(apply_spelling(text(Unchanged), Ize), text(Unchanged));
    }
    EXPECT_EQ(apply_spelling(QStringLiteral("organized, mobilizing and prioritizers"), Ise),
              QStringLiteral("organised, mobilising and prioritisers"));
    // A blank preference behaves like the default, -ise, and does not switch the pass off.
    AIWritingPreferences Blank;
    Blank.Spelling.clear();
    EXPECT_EQ(apply_spelling(QStringLiteral("organized"), Blank), QStringLiteral("organised"));
}

TEST(WordingPolish, DoNotMentionRedactsWholeNames) {
    // The first name has blanks to trim, the empty one must be skipped or it would match
    // everywhere, and the plus sign in the third has to be read literally.
    const AIWritingPreferences Hidden =
        with_hidden({QStringLiteral(" Example Trust "), QString(), QStringLiteral("A+B")});
    EXPECT_EQ(apply_do_not_mention(QStringLiteral("example trust and EXAMPLE TRUST, not Example Trustees"), Hidden),
              QStringLiteral("[redacted] and [redacted], not Example Trustees"));
    EXPECT_EQ(apply_do_not_mention(QStringLiteral("via A+B."), Hidden), QStringLiteral("via [redacted]."));
    // A name that ends in a full stop is still redacted at the end of a sentence.
    EXPECT_EQ(apply_do_not_mention(QStringLiteral("Paid by Acme Ltd. in May"), with_hidden({"Acme Ltd."})),
              QStringLiteral("Paid by [redacted] in May"));
}

TEST(UnapprovedFigures, WorkedExamples) {
    AIWritingPreferences Preferences;
    // Approval comes from two places, the approved figures and the second part of a proof point.
    // Surrounding words and blanks do no harm, so "12,500 children" also covers a plain 12,500.
    Preferences.ApprovedFigures = {QStringLiteral("12,500 children"), QStringLiteral(" 3.5 lakh ")};
    Preferences.ProofPoints = {{QStringLiteral("Teachers trained"), QStringLiteral("480 teachers")}};
    // Figures come back as written, in order and once per spelling, so "1,200" and "1200" are two
    // entries. A plain whole number from 1900 to 2100 is taken for a year; a comma or a decimal
    // part ends that exemption, as in "2,050" and "1999.5". A small number passes while it stands
    // alone, like 99.9, but needs a source once it counts, prices or shares something, like "45
    // villages" or "40%". Digits of other scripts are found too.
    const struct {
        const char* Text;
        QStringList Unapproved;
    } Cases[] = {
        {"Since 2016 we reached 12500 children and 480 teachers in 14 districts.", {"14"}},
        {"In 2019, 1,200 families and 1200 more joined; 1,200 came back.", {"1,200", "1200"}},
        {"2,050 volunteers gave 1999.5 hours and 100 days", {"2,050", "1999.5", "100"}},
        {"99.9 and 100", {"100"}},
        {"1900 2100 1899 2101", {"1899", "2101"}},
        {"in 2016, then", {}},
        {"1,950 and 1950.5", {"1,950", "1950.5"}},
        {"3.5 lakh and 12,500", {}},
        {"\u0661\u0662\u0663\u0664 in Arabic-Indic digits", {"\u0661\u0662\u0663\u0664"}},
        {"", {}},
        // Small figures count when they are shares, amounts or counts.
        {"We work in 45 villages where 40% of girls leave school.", {"45", "40%"}},
        {"It costs \u20B918 lakh in year one and \u20B93.2 crore in all.", {"\u20B918 lakh", "\u20B93.2 crore"}},
        {"Rs 5,00,000 and $2 million, 12 per cent and 7 percent.",
         {"Rs 5,00,000", "$2 million", "12 per cent", "7 percent"}},
        // Spans of time, parts of a plan, labels and placeholders count nothing.
        {"Over 3 years in 2 phases, Phase 2 of SDG 6 with 80G and 12A status.", {}},
        {"We reach [confirm: 45] villages and [Number] girls.", {}},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(unapproved_figures(text(Case.Text), Preferences), Case.Unapproved) << Case.Text;
    }
    EXPECT_EQ(unapproved_figures(QString(), Preferences), QStringList());

    // Commas are dropped before comparing, but decimals are compared as written: 1250.50 equals
    // 1,250.5 in value and is still reported.
    AIWritingPreferences Decimal;
    Decimal.ApprovedFigures = {QStringLiteral("1,250.5")};
    EXPECT_EQ(unapproved_figures(QStringLiteral("1250.5 and 1,250.5 and 1250.50"), Decimal), QStringList({"1250.50"}));

    // An entry without digits approves nothing; a comma after a figure is punctuation.
    AIWritingPreferences Wordy;
    Wordy.ApprovedFigures = {QStringLiteral("many")};
    EXPECT_EQ(unapproved_figures(QStringLiteral("We served 4,500, then 300 more."), Wordy),
              QStringList({"4,500", "300"}));

    // No whitelist: every figure needs a source.
    EXPECT_EQ(unapproved_figures(QStringLiteral("We served 4,500,000 people in 312 villages."), AIWritingPreferences()),
              QStringList({"4,500,000", "312"}));
}

TEST(UnapprovedFigures, FiguresInWordsAndGluedToTheirScale) {
    AIWritingPreferences Preferences;
    Preferences.ApprovedFigures = {QStringLiteral("12,000")};
    // Number words are read as values, so the approved "12,000" covers "twelve thousand". A phrase
    // such as "One hundred and twenty" is one figure, while low counts like "two villages" pass. A
    // scale or unit glued to the digits belongs to the figure, as in "50k" or "20km", but codes
    // such as 80G, 12A, SDG6 and 4G are names and are ignored.
    const struct {
        QString Text;
        QStringList Unapproved;
    } Cases[] = {
        {"We reach twelve thousand households.", {}},  // approved, in words
        {"We reach thirteen thousand households.", {"thirteen thousand"}},
        {"Attendance rose by forty percent.", {"forty percent"}},
        {"Forty per cent of girls stayed.", {"Forty per cent"}},
        {"We trained forty-five nurses.", {"forty-five"}},
        {"One hundred and twenty households joined.", {"One hundred and twenty"}},
        {"We work in two villages for three years with one partner.", {}},
        {"The budget is \u20B93.2Cr over 50k people and 2.5L people.", {"\u20B93.2Cr", "50k", "2.5L"}},
        {"We spent Rs5 lakh.", {"Rs5 lakh"}},
        {"Registered under 80G and 12A, working towards SDG6.", {}},
        // A unit glued to its number measures as surely as one after a space.
        {"The pipeline runs 20km to 45 villages.", {"20km", "45"}},
        {"Farmers planted 5ha and stored 300kg of seed, with a 12MW plant on 4G.", {"5ha", "300kg", "12MW"}},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(unapproved_figures(Case.Text, Preferences), Case.Unapproved) << Case.Text.toStdString();
    }
    // The mark keeps the words as written.
    EXPECT_EQ(mark_unapproved_figures(QStringLiteral("About forty percent came."), Preferences).first,
              QStringLiteral("About [confirm: forty percent] came."));
}

// Units as writers and models spell them: with or without a space, in capitals, per day or
// per head; a number that names something ("COVID-19") is none; a fraction of a scale word
// is one figure.
TEST(UnapprovedFigures, UnitsAsTheyAreWritten) {
    // The unit is reported with the number, so "20 sq km" comes back whole and not as 20. A number
    // joined to a name by a hyphen, as in SDG-4, is part of that name. Note the difference between
    // "5yrs", which is reported, and "three years", which passes as a span of time.
    const struct {
        QString Text;
        QStringList Unapproved;
    } Cases[] = {
        {"A 12 MW plant and a 3 kW pump.", {"12 MW", "3 kW"}},
        {"The forest covers 20km2 and the camp 200sqm, or 20 sq km and 200 sq m.",
         {"20km2", "200sqm", "20 sq km", "200 sq m"}},
        {"Each person gets 40lpcd from a plant that treats 10MLD into a 5kL tank.", {"40lpcd", "10MLD", "5kL"}},
        {"The work took 5yrs and 4hrs a day.", {"5yrs", "4hrs"}},
        {"During COVID-19 the schools of SDG-4 closed.", {}},
        {"It reaches half a million people and a quarter of a million homes.",
         {"half a million", "a quarter of a million"}},
        {"We work for three years in 2 phases.", {}},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(unapproved_figures(Case.Text, AIWritingPreferences()), Case.Unapproved) << Case.Text.toStdString();
    }
}

// A fact approves a figure when both state the same number in the same unit, however each
// spells it; the same number in another unit, or bare, approves nothing.
TEST(UnapprovedFigures, AFactApprovesTheSameNumberInTheSameUnitCurrencyAndCount) {
    // The fact goes in as a further approved text, and spelling does not matter: "half a million"
    // equals 500,000, and "Cr" equals crore. What a side leaves open does not clash: "250,000 in
    // the district" names nothing counted and approves 250,000 people, and "USD 250,000" approves
    // a ceiling given without a currency. Where both sides are specific they must agree, so USD
    // 250,000 says nothing about people. An extra word before the counted noun is tolerated, as in
    // "community health workers".
    const struct {
        QString Draft;
        QString Fact;
        QStringList Unapproved;
    } Cases[] = {
        {"The pipe runs 20km.", "Page 20 of 30", {"20km"}},
        {"The pipe runs 20km.", "a 20 km pipeline", {}},
        {"A 12 MW plant.", "the 12MW plant", {}},
        {"Dropout fell by 40%.", "40 villages", {"40%"}},
        {"Dropout fell by 40 per cent.", "down 40%", {}},
        {"We serve 250 households.", "250 km of road", {"250"}},
        {"We raised \u20B93.2 crore.", "3.2 lakh", {"\u20B93.2 crore"}},
        {"We raised \u20B93.2 crore.", "Rs 3.2 Cr", {}},
        {"It reaches half a million people.", "500,000 people", {}},
        // The same number counting another thing, or in another currency, is another fact.
        {"We reached 4,800 households.", "4,800 people with safe water", {"4,800"}},
        {"We reached 4,800 households.", "4,800 households in the district", {}},
        {"We trained 120 health workers.", "120 community health workers", {}},
        {"The budget is \u20AC48 lakh.", "\u20B948 lakh", {"\u20AC48 lakh"}},
        {"We ask EUR 250,000.", "USD 250,000", {"EUR 250,000"}},
        {"It will reach 250,000 people.", "a ceiling of USD 250,000", {"250,000"}},
        {"It will reach 250,000 people.", "250,000 in the district", {}},
        {"The ceiling is 250,000.", "USD 250,000", {}},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(unapproved_figures(Case.Draft, AIWritingPreferences(), {Case.Fact}), Case.Unapproved)
            << Case.Draft.toStdString() << " / " << Case.Fact.toStdString();
    }
}

TEST(UnapprovedFigures, FurtherApprovedTexts) {
    AIWritingPreferences Preferences;
    Preferences.ApprovedFigures = {QStringLiteral("480")};
    const QString Reply = QStringLiteral("The call offers up to 25,00,000 for 300 schools and 750 girls.");
    // The approved 480 does not occur in the reply, so all three figures are reported.
    EXPECT_EQ(unapproved_figures(Reply, Preferences), QStringList({"25,00,000", "300", "750"}));
    // Numbers the program itself put in the prompt count as approved, commas aside.
    const QStringList Prompt = {QStringLiteral("Maximum funding: INR 2500000. Reach 300 schools."),
                                QStringLiteral("Deadline 2027.")};
    // "INR 2500000" covers "25,00,000" although the grouping differs and the draft names no
    // currency. The 300 schools are covered as well, which leaves 750.
    EXPECT_EQ(unapproved_figures(Reply, Preferences, Prompt), QStringList({"750"}));
    EXPECT_EQ(unapproved_figures(Reply, AIWritingPreferences(), Prompt), QStringList({"750"}));
    // A figure an earlier draft left to confirm is no source.
    EXPECT_EQ(unapproved_figures(Reply, AIWritingPreferences(), {QStringLiteral("[confirm: 750] girls, 300 schools")}),
              QStringList({"25,00,000", "750"}));

    // What the profile and the call state is approved wherever it stands in them.
    NGOProfile Profile;
    // Each source in the profile covers one figure of the draft: the metric covers 45, the budget
    // the 18 lakh and the past grant the 3.2 crore. The 40% stands only in the call.
    Profile.ImpactMetrics = {{QStringLiteral("villages reached"), QStringLiteral("45")}};
    Profile.AnnualBudget = QStringLiteral("\u20B918 lakh");
    Profile.FundingHistory = {
        {QStringLiteral("2022"), QStringLiteral("Blue Fund"), QStringLiteral("3.2 crore"), QStringLiteral("Water")}};
    GrantCall Call;
    Call.KeyPoints = QStringLiteral("At least 40% of participants must be women.");
    const QString Draft = QStringLiteral(
        "We reach 45 villages on \u20B918 lakh a year, with 3.2 crore raised, 40% women and 86 check dams.");
    // known_figure_texts collects the texts to approve from. The call is optional and passed as a
    // pointer; with it only the 86 lacks a source.
    EXPECT_EQ(unapproved_figures(Draft, AIWritingPreferences(), known_figure_texts(Profile, &Call)),
              QStringList({"86"}));
    // Without the call nothing states the 40%, so it is reported along with the 86.
    EXPECT_EQ(unapproved_figures(Draft, AIWritingPreferences(), known_figure_texts(Profile)),
              QStringList({"40%", "86"}));
}

TEST(UnapprovedFigures, MarkedAsPlaceholdersToConfirm) {
    const QString Draft = QStringLiteral("We restored 86 check dams for \u20B93.2 crore; 40% of wells, 2,000 farmers.");
    AIWritingPreferences Preferences;
    Preferences.ApprovedFigures = {QStringLiteral("2,000 farmers")};
    // The result is a pair of the new text and the number of marks set. Currency and scale go
    // inside the bracket with the number, and the approved "2,000 farmers" is left as it was.
    const auto [Marked, Count] = mark_unapproved_figures(Draft, Preferences);
    EXPECT_EQ(Marked, QStringLiteral("We restored [confirm: 86] check dams for [confirm: \u20B93.2 crore]; "
                                     "[confirm: 40%] of wells, 2,000 farmers."));
    EXPECT_EQ(Count, 3);
    EXPECT_EQ(count_figures_to_confirm(Marked), 3);
    // Each mark is one placeholder the editor highlights, and marking again changes nothing.
    EXPECT_EQ(find_placeholders(Marked).size(), 3);
    // The second value counts marks set in this run and not those present, so a repeated run
    // returns 0 although the text still holds three.
    EXPECT_EQ(mark_unapproved_figures(Marked, Preferences), std::make_pair(Marked, 0));
    // Placeholders of other kinds are not counted; a figure to confirm is known by its "confirm:"
    // prefix.
    EXPECT_EQ(count_figures_to_confirm(QStringLiteral("[Your Name] and [Number]")), 0);
}

// Where money goes and whom a reader writes to are marked to confirm as figures are,
// unless the writer's facts hold them: an account (IBAN, SWIFT, account digits), an e-mail
// or web address, a telephone number, a company's or funder's name.
TEST(UnapprovedFigures, AccountsAddressesAndNamesNoFactHoldsAreMarked) {
    // The facts are free text, and the details are found inside longer lines. Details that occur
    // here are left unmarked below.
    const QStringList Facts = {QStringLiteral("Asha Trust, info@asha.org, www.asha.org, +91 20 5555 0100"),
                               QStringLiteral("Donor: Bright Futures Foundation")};
    // Each row holds at most one thing to mark. The mark takes the whole detail, so a grouped
    // account number stays in one bracket, while lead-in words such as "IBAN" and the full stop
    // that ends the sentence stay outside. The last two rows expect no change.
    const struct {
        const char* Name;
        QString Text;
        QString Marked;
    } Cases[] = {
        {"an IBAN", QStringLiteral("Pay into IBAN GB33 BUKB 2020 1555 5555 55 today."),
         QStringLiteral("Pay into IBAN [confirm: GB33 BUKB 2020 1555 5555 55] today.")},
        {"a SWIFT code", QStringLiteral("Use SWIFT BUKBGB22 for transfers."),
         QStringLiteral("Use SWIFT [confirm: BUKBGB22] for transfers.")},
        {"account digits", QStringLiteral("The account number 004512 778 899 is ours."),
         QStringLiteral("The account number [confirm: 004512 778 899] is ours.")},
        {"an e-mail address", QStringLiteral("Write to grants@kestrel-holdings.example."),
         QStringLiteral("Write to [confirm: grants@kestrel-holdings.example].")},
        {"a web address", QStringLiteral("See https://kestrel.example/apply."),
         QStringLiteral("See [confirm: https://kestrel.example/apply].")},
        {"a telephone number", QStringLiteral("Call +44 20 7946 0958 now."),
         QStringLiteral("Call [confirm: +44 20 7946 0958] now.")},
        {"a company's name", QStringLiteral("The account is held by Kestrel Holdings."),
         QStringLiteral("The account is held by [confirm: Kestrel Holdings].")},
        {"the writer's own details stay", QStringLiteral("Asha Trust answers at info@asha.org or +91 20 5555 0100."),
         QStringLiteral("Asha Trust answers at info@asha.org or +91 20 5555 0100.")},
        {"the donor's name stays", QStringLiteral("The Bright Futures Foundation funds schools."),
         QStringLiteral("The Bright Futures Foundation funds schools.")},
    };
    for (const auto& Row : Cases) {
        const auto [Marked, Count] = mark_unapproved_figures(Row.Text, AIWritingPreferences(), Facts);
        EXPECT_EQ(Marked, Row.Marked) << Row.Name;
        // The expected count follows from the row: 0 when the text should stay as it is, otherwise
        // 1.
        EXPECT_EQ(Count, Row.Marked == Row.Text ? 0 : 1) << Row.Name;
        EXPECT_EQ(count_figures_to_confirm(Marked), Count) << Row.Name;
    }
}

TEST(OrganisationPreview, EmptyProfiles) {
    const QString Message = QStringLiteral(
        "Not enough profile data yet to preview this section -- fill in Mission, Vision, or Focus & SDGs first.");
    NGOProfile Empty;
    // A new record already has a registration type, and that alone makes an opening sentence, so
    // it must be cleared to get an empty preview.
    Empty.RegistrationType.clear();
    EXPECT_EQ(compose_about_the_organization(Empty), Message);
    // The page form carries the same message with its dash and ampersand as HTML entities, behind
    // the style block and without a heading.
    const QString EmptyHtml = compose_about_the_organization_html(Empty);
    EXPECT_TRUE(EmptyHtml.startsWith(QStringLiteral("<style>body{font-size:14px;")));
    EXPECT_TRUE(EmptyHtml.endsWith(QStringLiteral(
        "</style><p class=\"sub\">Not enough profile data yet to preview this section &mdash; fill in Mission, "
        "Vision, or Focus &amp; SDGs first.</p>")));
    EXPECT_FALSE(EmptyHtml.contains(QStringLiteral("<h1>")));

    // A tagline alone never makes a page.
    NGOProfile Tagline = Empty;
    // The tagline is dropped and the message shown, so the page equals the empty one to the
    // letter.
    Tagline.Tagline = QStringLiteral("Reading for all");
    EXPECT_EQ(compose_about_the_organization(Tagline), Message);
    EXPECT_EQ(compose_about_the_organization_html(Tagline), EmptyHtml);

    // Goals make a rich page but no plain paragraph.
    NGOProfile Goals = Empty;
    // An entry is split into the goal number and its title. An entry with only a number keeps the
    // dash with nothing after it.
    Goals.Sdgs = {QStringLiteral("6 Clean Water & Sanitation"), QStringLiteral("17")};
    EXPECT_EQ(compose_about_the_organization(Goals), Message);
    EXPECT_TRUE(compose_about_the_organization_html(Goals).endsWith(QStringLiteral(
        "<h1>About the Organization</h1><h2>Sustainable Development Goals</h2><ul><li><b>SDG 6</b> &mdash; Clean "
        "Water &amp; Sanitation</li><li><b>SDG 17</b> &mdash; </li></ul>")));

    // The record's default registration type is enough for an opening.
    NGOProfile Fresh;
    // Without a name the sentence starts with the registration type, and as it is the only part
    // there is no verb.
    EXPECT_EQ(compose_about_the_organization(Fresh), QStringLiteral("a registered trust."));
    EXPECT_TRUE(compose_about_the_organization_html(Fresh).endsWith(
        QStringLiteral("<h1>About the Organization</h1><p class=\"sub\">Trust</p><p>a registered trust.</p>")));
    Fresh.EstablishedYear = QStringLiteral(" 2005 ");
    // The first part present is joined to the rest by "is". With a name the year follows the type
    // after a comma; here the type comes first, so the year follows "is". Blanks around the year
    // are trimmed.
    EXPECT_EQ(compose_about_the_organization(Fresh), QStringLiteral("a registered trust is established in 2005."));
}

TEST(OrganisationPreview, FullProfile) {
    NGOProfile Profile;
    Profile.NGOName = QStringLiteral("Example Learning Foundation");
    Profile.RegistrationType = QStringLiteral("Society");
    Profile.EstablishedYear = QStringLiteral("2009");
    Profile.Districts = {QStringLiteral("Pune"), QStringLiteral("Nashik")};
    Profile.State = QStringLiteral("Maharashtra");
    Profile.Tagline = QStringLiteral(" Every <child> reads ");
    // Holds the hard cases for paragraphs at once: a heading with a colon, a line of blanks that
    // separates paragraphs, a time whose colon is no heading, and characters to escape.
    Profile.Mission = QStringLiteral("Our goal: reach every girl\n  \t\nat 10:30 daily & \"well\"");
    Profile.VisionValues = QStringLiteral("Heading:\nnext line");
    Profile.FocusAreas = {QStringLiteral("Education"), QString()};
    Profile.FoundingStory = QStringLiteral("Began in a shed.");
    Profile.ApproachDescription = QStringLiteral("It's community-led.");
    // The metric with blank label and value is left out of both forms, while the one with a value
    // but no label is kept.
    Profile.ImpactMetrics = {{QStringLiteral("children enrolled "), QStringLiteral(" 12,000 ")},
                             {QStringLiteral(" "), QStringLiteral(" ")},
                             {QString(), QStringLiteral("98%")}};

    // The plain form keeps the stored text, line breaks and quotes included, and has no tagline.
    // The value and label of a metric are joined as stored and trimmed only at the ends, hence the
    // two blanks after 12,000; the page trims each cell.
    EXPECT_EQ(compose_about_the_organization(Profile),
              QStringLiteral("Example Learning Foundation is a registered society, established in 2009, working in "
                             "Pune, Nashik, Maharashtra.\n\n"
                             "Mission: Our goal: reach every girl\n  \t\nat 10:30 daily & \"well\"\n\n"
                             "Vision: Heading:\nnext line\n\n"
                             "Focus areas: Education, .\n\n"
                             "Began in a shed.\n\n"
                             "Approach: It's community-led.\n\n"
                             "Impact to date: 12,000  children enrolled, 98%."));

    const QString Html = compose_about_the_organization_html(Profile);
    // Skips the style block, 8 being the length of "</style>", so a change to the styling does not
    // break the comparison that follows.
    const QString Page = Html.mid(Html.indexOf(QStringLiteral("</style>")) + 8);
    EXPECT_EQ(Page,
              QStringLiteral(
                  "<h1>About the Organization</h1>"
                  "<p class=\"sub\">Society \u00b7 Est. 2009 \u00b7 Pune, Nashik, Maharashtra</p>"
                  "<p><b>Example Learning Foundation</b> is a registered society, established in 2009, working in "
                  "Pune, Nashik, Maharashtra.</p>"
                  "<p class=\"tagline\">&ldquo;Every &lt;child&gt; reads&rdquo;</p>"
                  "<h2>Mission</h2><p><b>Our goal:</b> reach every girl</p><p>at 10:30 daily &amp; &quot;well&quot;</p>"
                  "<h2>Vision &amp; Values</h2><p><b>Heading:</b> next line</p>"
                  "<h2>Focus Areas</h2><ul><li>Education</li><li></li></ul>"
                  "<h2>Our Story</h2><p>Began in a shed.</p>"
                  "<h2>Our Approach</h2><p>It&#x27;s community-led.</p>"
                  "<h2>Impact to Date</h2><table><tr><td class=\"metric\">12,000</td><td>children enrolled</td></tr>"
                  "<tr><td class=\"metric\">98%</td><td></td></tr></table>"));
}

TEST(OrganisationPreview, RichParagraphs) {
    // A single line break stays inside the paragraph as a br tag, and a run of blank lines makes
    // one new paragraph. A heading needs white space after its colon, which keeps web addresses
    // plain, and more than one character before it. A line break right after the heading becomes a
    // space.
    const struct {
        const char* In;
        const char* Out;
    } Cases[] = {
        {"   \n  ", ""},
        {"One\ntwo\n\n \nThree", "<p>One<br>two</p><p>Three</p>"},
        {"See https://example.org now", "<p>See https://example.org now</p>"},
        {"X: one-character heading", "<p>X: one-character heading</p>"},
        {"Our goal:\nreach <every> girl", "<p><b>Our goal:</b> reach &lt;every&gt; girl</p>"},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(ngo_profile_ai::_rich_paragraphs(text(Case.In)), text(Case.Out)) << Case.In;
    }
    // 71 characters before the colon are too many for a heading, so a long opening clause is not
    // set in bold.
    const QString LongHeading = QString(71, u'h') + QStringLiteral(": text");
    EXPECT_EQ(ngo_profile_ai::_rich_paragraphs(LongHeading),
              QStringLiteral("<p>") + LongHeading + QStringLiteral("</p>"));
}
