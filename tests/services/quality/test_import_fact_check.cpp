/*
 * Pins how a text is held against the facts an organisation supplied. build_allowed_facts turns
 * fact strings and a date into sets of numbers and names plus a lower-case text, and the claim
 * finders pull numbers, dates and names out of a sentence. fact_check brings the two together and
 * drops a sentence whose claim has no support. The last tests cover a second route, which looks
 * for foreign terms and for word runs shared with a source. TODAY is the one shared value and is
 * constant, so the tests do not depend on their order.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "services/import/outline/import_outline.h"
#include "services/quality/import_fact_check.h"

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to sit in the global namespace
// beside QString. In the unnamed namespace below it would not be found, and failures would not
// show the quoted text.
inline void PrintTo(const QString& Value, std::ostream* Out) {
    *Out << '"' << Value.toStdString() << '"';
}
inline void PrintTo(const QStringList& Value, std::ostream* Out) {
    *Out << '[' << Value.join(QStringLiteral("|")).toStdString() << ']';
}

namespace {

QString text(const char* Utf8) {
    return QString::fromUtf8(Utf8);
}

// Fixed, because build_allowed_facts also lets in numbers drawn from the date, here 16, 12, 2024,
// 2025 and 2026.
const QDate TODAY(2025, 12, 16);

AllowedFacts facts(const QStringList& Texts) {
    return build_allowed_facts(Texts, TODAY);
}

TEST(ImportOutline, SplitsSentencesAtCapitalsAndDigits) {
    using import_outline::split_sentences;
    EXPECT_EQ(split_sentences(QStringLiteral("  Water   is scarce.\n  Wells dry up!  ")),
              (QStringList{"Water is scarce.", "Wells dry up!"}));
    // A boundary needs a stop, a blank and then a capital or digit. The abbreviation therefore
    // splits off as "Mrs.", while the small letter of "it" keeps two sentences together.
    EXPECT_EQ(split_sentences(QStringLiteral("Mrs. Osk met us. it was fine. 3 people came!")),
              (QStringList{"Mrs.", "Osk met us. it was fine.", "3 people came!"}));
    // An opening bracket can also start a sentence. The stop in "back.)" is followed by a bracket
    // rather than a blank, so "Done" stays attached.
    EXPECT_EQ(split_sentences(QStringLiteral("He left. (Later he came back.) Done")),
              (QStringList{"He left.", "(Later he came back.) Done"}));
    EXPECT_TRUE(split_sentences(QString()).isEmpty());
}

TEST(ImportOutline, DatePatternFindsEachForm) {
    const QStringList Dates = {"12/03/2024", "5.6.24",     "2024-03-12",      "1st April 2023", "April 1st, 2023",
                               "March 2024", "sept, 2023", "FY 2023\u201324", "2023-24",        "2023"};
    for (const QString& Date : Dates) {
        const QRegularExpressionMatch Match =
            DATE_PATTERN().match(QStringLiteral("on ") + Date + QStringLiteral(" we"));
        ASSERT_TRUE(Match.hasMatch()) << Date.toStdString();
        // The whole form has to be captured: for "March 2024" a match on the bare year would pass
        // the check above and fail here.
        EXPECT_EQ(Match.captured(0), Date);
    }
    EXPECT_FALSE(DATE_PATTERN().match(QStringLiteral("in 1850 and 2150")).hasMatch());
    EXPECT_TRUE(COMMON_CAPITALISED().contains(QStringLiteral("Covid")));
    EXPECT_FALSE(COMMON_CAPITALISED().contains(QStringLiteral("covid")));
    // Adding or dropping a word fails here until the number is changed too.
    EXPECT_EQ(COMMON_CAPITALISED().size(), 75);
}

TEST(AllowedFactsTest, NormalForms) {
    // Currency marks, percent signs and digit grouping go, and so does a single trailing ".0".
    // Other decimals stay as written, so "12.00" does not become 12. A token without digits
    // becomes empty.
    const QList<std::pair<const char*, const char*>> Cases = {
        {"₹12,40,000", "1240000"}, {"12 40 000", "1240000"}, {"45%", "45"},  {"Rs. 5,000.0", "5000"},
        {"INR 1,500", "1500"},     {"$2.5", "2.5"},          {"12.0", "12"}, {"12.00", "12.00"},
        {"3.50", "3.50"},          {"1,00,000.0", "100000"}, {"%", ""},      {"", ""},
    };
    for (const auto& [Token, Form] : Cases) {
        EXPECT_EQ(normalise_number(text(Token)), text(Form)) << Token;
    }
}

TEST(AllowedFactsTest, WorkedExample) {
    const AllowedFacts Facts =
        facts({text("Total budget ₹12,00,000 for 3 districts"), text("Maximum grant Rs. 1,50,00,000"),
               text("Deadline 2026-03-31"), text("Green Valley Trust works in Khunti")});
    // ₹12,00,000 gives 1200000 and also 12, its count of lakhs (1200000 / 100000). 1,50,00,000
    // gives 15000000 and 150, but not 1.5, because its count of crores is not whole. The date
    // splits into 2026, 03 and 31 with the leading zero kept; 16, 2025 and 2024 come from TODAY.
    const QSet<QString> Numbers = {"1200000", "12", "3", "15000000", "150", "2026", "03", "31", "16", "2025", "2024"};
    EXPECT_EQ(Facts.Numbers, Numbers);
    const QSet<QString> Names = {"total",    "budget", "for",    "districts", "maximum", "grant", "rs",
                                 "deadline", "green",  "valley", "trust",     "works",   "in",    "khunti"};
    EXPECT_EQ(Facts.Names, Names);
    EXPECT_EQ(Facts.Text, text("total budget ₹12,00,000 for 3 districts maximum grant rs. 1,50,00,000 deadline "
                               "2026-03-31 green valley trust works in khunti 16 12 2025 2026 2024"));
}

TEST(AllowedFactsTest, NumbersAllowed) {
    struct NumberCase {
        QStringList Facts;
        const char* Token;
        bool IsAllowed;
    };
    // Whole counts of lakhs and crores are accepted as other ways to state an amount: 3,00,00,000
    // allows 300 and 3. A fraction such as 12.5 for 12,50,000 is refused, and "1.5 crore" is not
    // multiplied out, so neither 15000000 nor 150 passes. A token that normalises to nothing, like
    // "%", makes no claim and passes.
    const QList<NumberCase> Cases = {
        {{text("Budget ₹12,40,000")}, "₹12,40,000", true},
        {{text("Budget ₹12,40,000")}, "12 40 000", true},
        {{text("Budget ₹12,40,000")}, "1240000", true},
        {{text("₹12,00,000")}, "12", true},
        {{text("₹12,00,000")}, "1.2", false},
        {{text("₹12,50,000")}, "12.5", false},
        {{text("1.5 crore")}, "1.5", true},
        {{text("1.5 crore")}, "15000000", false},
        {{text("1.5 crore")}, "150", false},
        {{text("₹3,00,00,000")}, "300", true},
        {{text("₹3,00,00,000")}, "3", true},
        {{text("12.50")}, "12.5", false},
        {{text("12.0")}, "12", true},
        {{text("12.00")}, "12", false},
        {{text("Maximum grant Rs. 1,50,00,000")}, "1,50,00,000", true},
        // Commas and blanks join digits only as digit groups.
        {{text("Founded 2019, 25 staff")}, "2019", true},
        {{text("Founded 2019, 25 staff")}, "25", true},
        {{text("Founded 2019, 25 staff")}, "201925", false},
        {{text("Reached 500, 200 and 30 families")}, "500", true},
        {{text("Reached 500, 200 and 30 families")}, "200", true},
        {{text("Reached 500, 200 and 30 families")}, "50020030", false},
        {{text("Amount 12,50,000"), text("1.5 crore")}, "1250000", true},
        {{}, "%", true},
        {{}, "", true},
    };
    // A day whose numbers play no part in the cases above.
    const QDate OtherDay(2030, 5, 7);
    for (const NumberCase& Case : Cases) {
        // With TODAY, the "12" of the ₹12,00,000 case would pass on the month alone and prove
        // nothing.
        EXPECT_EQ(build_allowed_facts(Case.Facts, OtherDay).allows_number(text(Case.Token)), Case.IsAllowed)
            << Case.Facts.join(u';').toStdString() << " / " << Case.Token;
    }
    // Today's day, month and the years either side of today's are always allowed.
    const AllowedFacts Today = facts({});
    for (const char* Token : {"16", "12", "2024", "2025", "2026"}) {
        EXPECT_TRUE(Today.allows_number(text(Token))) << Token;
    }
    EXPECT_FALSE(Today.allows_number(QStringLiteral("2023")));
    EXPECT_TRUE(facts({QStringLiteral("Founded in 2023")}).allows_number(QStringLiteral("2023")));
}

TEST(AllowedFactsTest, DatesAllowed) {
    const AllowedFacts Facts = facts({text("Registered on 12/03/25 in 2019")});
    // With a month name the year decides: 31 March 2026 passes although no fact holds 31 or March.
    // A range needs both ends, so 2023–2025 fails on 2023.
    const QList<std::pair<const char*, bool>> Cases = {
        {"31 March 2026", true}, {"FY 2025-26", true}, {"2024", true},     {"2023", false},     {"FY 2024-25", true},
        {"2024–2025", true},     {"2023–2025", false}, {"12/03/25", true}, {"13/03/25", false}, {"March 2019", true},
    };
    for (const auto& [Token, IsAllowed] : Cases) {
        EXPECT_EQ(fact_check_detail::date_allowed(text(Token), Facts), IsAllowed) << Token;
    }
}

TEST(AllowedFactsTest, NamesAllowedAsWholeWords) {
    const AllowedFacts Facts = facts({text("Green Valley Trust works in Khunti under its programme")});
    // A name is judged word by word, so "Trust of Khunti" passes although the facts never put it
    // that way, and "Blue Valley Trust" fails on Blue. "Ram" must fail although "programme"
    // contains it, which rules out a substring search.
    const QList<std::pair<const char*, bool>> Cases = {
        {"Green Valley Trust", true},
        {"Valley Trust", true},
        {"green valley trust", true},
        {"Trust of Khunti", true},
        {"Valley Development", true},
        {"Blue Valley Trust", false},
        {"Ram", false},
        {"Gram", true},
        {"Director", true},
        {"Directors", false},
        {"Covid", true},
        {"NGO", false},
        {"of the", true},
        {"", true},
    };
    for (const auto& [Name, IsAllowed] : Cases) {
        EXPECT_EQ(Facts.allows_name(text(Name)), IsAllowed) << Name;
    }
    EXPECT_TRUE(facts({text("Our NGO runs an office")}).allows_name(QStringLiteral("NGO")));
    // The third argument adds allowed names; without it "Directors" is refused, as in the cases
    // above.
    EXPECT_TRUE(build_allowed_facts({}, TODAY, {QStringLiteral("Board of Directors")})
                    .allows_name(QStringLiteral("Board of Directors")));
}

TEST(FindClaims, NumbersAndDates) {
    // Dates come first in the result, then the remaining numbers, which is why 2019 precedes
    // ₹12,40,000. Digits inside a date are not reported again. Labels such as "Phase 2", "Q4" and
    // "Year 1" are skipped as numbering, while "Section 13" and "Table 2.1" are reported.
    const QList<std::pair<const char*, QStringList>> Cases = {
        {"In Phase 2 we reached 1,200 households across 3 villages.", {"1,200", "3"}},
        {"See Section 13 and Table 2.1 for PHASE 3.", {"13", "2.1"}},
        {"In Q4 and Q 4 we met.", {}},
        {"By 31 March 2026, the Green Valley Trust will train 45% of women in Year 1.", {"31 March 2026", "45%"}},
        {"We spent ₹12,40,000 and Rs. 5,000 on 2019, 25 wells.", {"2019", "₹12,40,000", "Rs. 5,000", "25"}},
    };
    for (const auto& [Sentence, Expected] : Cases) {
        EXPECT_EQ(find_numbers_and_dates(text(Sentence)), Expected) << Sentence;
    }
}

TEST(FindClaims, ProperNames) {
    // The first word of a sentence is capitalised anyway and is left out, so "Green Valley Trust
    // runs" yields "Valley Trust". A joining "of" stays inside a name, and repeats are kept.
    const QList<std::pair<const char*, QStringList>> Cases = {
        {"In Phase 2 we reached 1,200 households.", {}},
        {"By 31 March 2026, the Green Valley Trust will train women in Year 1.", {"Green Valley Trust"}},
        {"The Ministry of Rural Development and the Green Valley Trust met in FY 2024-25.",
         {"Ministry of Rural Development", "Green Valley Trust"}},
        {"Green Valley Trust runs schools.", {"Valley Trust"}},
        {"Ministry of Health staff met.", {}},
        {"Dear Sir, thanks.", {"Sir"}},
        {"Dear  Sir, thanks.", {}},
        {"Our Board of Directors met Ravi, then Ravi.", {"Board of Directors", "Ravi", "Ravi"}},
    };
    for (const auto& [Sentence, Expected] : Cases) {
        EXPECT_EQ(find_proper_names(text(Sentence)), Expected) << Sentence;
    }
}

TEST(FactCheck, RemovesWholeSentencesAndReportsTheClaims) {
    const AllowedFacts Facts = facts({text("Green Valley Trust works in Khunti with 40 schools")});
    FactCheckResult Result = fact_check(QString(), Facts);
    EXPECT_TRUE(Result.Text.isEmpty());
    EXPECT_TRUE(Result.Removed.isEmpty());
    EXPECT_TRUE(Result.Offending.isEmpty());

    Result = fact_check(text("We run 40 schools in Khunti. We spent ₹9,00,000 last year. Teachers stay."), Facts);
    EXPECT_EQ(Result.Text, text("We run 40 schools in Khunti. Teachers stay."));
    EXPECT_EQ(Result.Removed, QStringList{text("We spent ₹9,00,000 last year.")});
    EXPECT_EQ(Result.Offending, QStringList{text("₹9,00,000")});

    // One sentence can report several claims, dates before names. Khunti is in the facts and is
    // not listed.
    Result = fact_check(text("In 2019 we met Ravi Kumar in Khunti.\n\nThe Green Valley Trust runs 40 schools."), Facts);
    EXPECT_EQ(Result.Offending, (QStringList{"2019", "Ravi Kumar"}));
    EXPECT_EQ(Result.Text, text("The Green Valley Trust runs 40 schools."));

    // Nothing is removed, yet the paragraph break turns into a blank, because the text is rebuilt
    // from its sentences.
    Result = fact_check(text("We run 40 schools.\n\nThey are in Khunti."), Facts);
    EXPECT_EQ(Result.Text, text("We run 40 schools. They are in Khunti."));
}

TEST(SourceGates, ForeignTerms) {
    const AllowedFacts Own = facts({text("We work with the Sunrisers club")});
    const QString Text = text("The KIRAN team met us. Kiran's work and Kiranas grew near Sunrise.");
    // Terms are trimmed and matched as whole words in either case. "Ki" does not match inside
    // "Kiran", and a hit is returned once, in the term's own spelling.
    EXPECT_EQ(foreign_terms_in(Text, {"", "   ", "Ki", " Kiran ", "Sunrise", "Nowhere"}),
              (QStringList{"Kiran", "Sunrise"}));
    // The test against own facts is looser than the search in the text: "Sunrisers" is enough to
    // clear "Sunrise". A term listed twice is reported twice.
    EXPECT_EQ(foreign_terms_in(Text, {"Kiran", "Sunrise", "Kiran"}, &Own), (QStringList{"Kiran", "Kiran"}));
    EXPECT_TRUE(foreign_terms_in(text("Kiranas grew."), {"Kiran"}).isEmpty());
    EXPECT_TRUE(foreign_terms_in(QString(), {"Kiran"}).isEmpty());
}

TEST(SourceGates, RemoveSentencesWithTerms) {
    auto [Kept, Removed] =
        remove_sentences_with(text("We met in RAMGARH. Ramgarhi weavers joined.\nAll went well."), {"Ramgarh"});
    EXPECT_EQ(Kept, text("Ramgarhi weavers joined. All went well."));
    EXPECT_EQ(Removed, QStringList{text("We met in RAMGARH.")});
    std::tie(Kept, Removed) = remove_sentences_with(text("One here.\n\nTwo here."), {});
    EXPECT_EQ(Kept, text("One here. Two here."));
    EXPECT_TRUE(Removed.isEmpty());
    // An empty string is found in any text, so an empty term has to be ignored or it would remove
    // everything.
    std::tie(Kept, Removed) = remove_sentences_with(text("One here."), {QString()});
    EXPECT_TRUE(Removed.isEmpty());
}

TEST(SourceGates, ShinglesAndCopies) {
    // The default run is eight words: seven give no hash, eight give one.
    EXPECT_TRUE(shingle_hashes(QStringLiteral("one two three four five six seven")).isEmpty());
    EXPECT_EQ(shingle_hashes(QStringLiteral("one two three four five six seven eight")).size(), 1);
    // The phrase has four words, so a larger Size would merely compare two empty sets.
    for (int Size = 1; Size <= 4; ++Size) {
        EXPECT_EQ(shingle_hashes(QStringLiteral("The Quick, brown fox"), Size),
                  shingle_hashes(QStringLiteral("the quick brown fox"), Size));
    }
    const ShingleHashes Source =
        shingle_hashes(QStringLiteral("Wells dry up early in summer because the aquifer is shallow."));
    const ShingleHashes Empty;
    EXPECT_FALSE(copies_source(QStringLiteral("Wells dry up early in summer because the aquifer."), nullptr));
    EXPECT_FALSE(copies_source(QStringLiteral("Wells dry up early in summer because the aquifer."), &Empty));
    EXPECT_FALSE(copies_source(QStringLiteral("wells dry up early in summer"), &Source));
    // "wells dry up early in summer because the" is a full run of eight once case and punctuation
    // are ignored, and the source has it too.
    EXPECT_TRUE(
        copies_source(QStringLiteral("Here, WELLS dry up -- early in summer; because the AQUIFER..."), &Source));
}

}  // namespace
