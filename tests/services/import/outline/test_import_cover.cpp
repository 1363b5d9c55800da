/*
 * Checks how the lines before the first heading of an imported document are rewritten for a new
 * proposal. Dates are moved to today in the source's own format, each line gets a kind, and the
 * title, donor, organisation and contact details are filled in from a map of facts. The tests
 * begin with the single steps, dates, line kinds, labels and contact details, and then run them
 * together through rewrite_cover_lines, which gives back a line with a marker and a note for each
 * line it receives. Today is always passed in, so no result depends on the clock.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include "services/import/outline/import_cover.h"

using namespace import_cover_detail;

namespace {

// The two days show different things. The 5th of September has one-digit parts, so padding is
// visible; the 22nd of January cannot be read as a month, so the order of day and month is
// visible.
const QDate SEPTEMBER_5(2026, 9, 5);
const QDate JANUARY_22(2026, 1, 22);

// Failure messages are written to a standard stream, so Qt text is turned into UTF-8 for them.
std::string text(const QString& Value) {
    return Value.toStdString();
}

// ---- Dates ------------------------------------------------------------------------------

struct DateCase {
    const char* Source;
    const char* OnSeptember5;
    const char* OnJanuary22;
};

// GoogleTest finds this by the type of its argument, so it must stay in the namespace of DateCase.
// Without it a failing row would be shown as raw bytes instead of its source date.
void PrintTo(const DateCase& Case, std::ostream* Out) {
    *Out << Case.Source;
}

// Holds no state; it only gives TEST_P the type of its parameter.
class FormatLikeTable : public testing::TestWithParam<DateCase> {};

TEST_P(FormatLikeTable, WritesTodayInTheSourcesFormat) {
    const DateCase& Case = GetParam();
    const QString Source = QString::fromUtf8(Case.Source);
    EXPECT_EQ(format_like(Source, SEPTEMBER_5), QString::fromUtf8(Case.OnSeptember5));
    EXPECT_EQ(format_like(Source, JANUARY_22), QString::fromUtf8(Case.OnJanuary22));
}

// The suffix follows the new day, so 3rd becomes 5th or 22nd. A leading zero stays in "03 March"
// but not in "March 03" or "03rd". Among numbers, 5/13 must be month first because 13 is no month.
// Both parts are padded once either has two digits: 5/3/2024 gives 5/9/2026, but 5/13/2024 gives
// 09/05/2026. A year of four digits stays four long; 24 and even 202 give 26.
INSTANTIATE_TEST_SUITE_P(
    ImportCover, FormatLikeTable,
    testing::Values(
        DateCase{"3rd March, 2024", "5th September, 2026", "22nd January, 2026"},
        DateCase{"03 March 2024", "05 September 2026", "22 January 2026"},
        DateCase{"3 Mar 2024", "5 Sep 2026", "22 Jan 2026"}, DateCase{"03rd MAR 2024", "5th SEP 2026", "22nd JAN 2026"},
        DateCase{"3 march 2024", "5 September 2026", "22 January 2026"},
        DateCase{"3 Sept. 2024", "5 Sept. 2026", "22 Jan. 2026"},
        DateCase{"March 03, 2024", "September 5, 2026", "January 22, 2026"},
        DateCase{"Mar. 3rd, 2024", "Sep. 5th, 2026", "Jan. 22nd, 2026"},
        DateCase{"MARCH, 2024", "SEPTEMBER, 2026", "JANUARY, 2026"}, DateCase{"sept 2024", "Sept 2026", "Jan 2026"},
        DateCase{"2024", "2026", "2026"}, DateCase{"2024-03-05", "2026-09-05", "2026-01-22"},
        DateCase{"05/03/2024", "05/09/2026", "22/01/2026"}, DateCase{"5/3/2024", "5/9/2026", "22/1/2026"},
        DateCase{"5/13/2024", "09/05/2026", "01/22/2026"}, DateCase{"13/5/2024", "05/09/2026", "22/01/2026"},
        DateCase{"05.3.24", "05.09.26", "22.01.26"}, DateCase{"3/4/202", "5/9/26", "22/1/26"},
        DateCase{"  21st Jan 2024 ", "5th Sep 2026", "22nd Jan 2026"}));

// The whole text must be one date in a known form. Ranges, mixed separators, a misspelt month and
// a numeric month with a year all give nullopt, which a caller can tell from an empty text.
// replace_dates may still move the year inside such a text: it turns "12/2024" into "12/2026".
TEST(ImportCover, FormatLikeGivesNothingForWhatItCannotReproduce) {
    for (const char* Source : {"", "   ", "FY 2023-24", "2023\u20132024", "2023/24", "3/4-2024", "March 3 2024",
                               "3 Marc 2024", "12/2024", "1850", "next week"}) {
        EXPECT_EQ(format_like(QString::fromUtf8(Source), SEPTEMBER_5), std::nullopt) << Source;
    }
}

// The last argument set to false reads 05/03 as May 3rd, so today comes out month first. Left out,
// the same source is read day first, as in the table above. 13/5 can only be day first, whatever
// the argument says.
TEST(ImportCover, MonthFirstOrderDecidesOnlyAmbiguousNumbers) {
    EXPECT_EQ(format_like(QStringLiteral("05/03/2024"), SEPTEMBER_5, false), QStringLiteral("09/05/2026"));
    EXPECT_EQ(format_like(QStringLiteral("13/5/2024"), SEPTEMBER_5, false), QStringLiteral("05/09/2026"));
}

// May is as short as an abbreviation, and June and July are as long as "Sept", so length cannot
// tell short from full. Taken as full names, they give "September" and not "Sep", and the dot in
// "3 June." is dropped. Capitals are still kept.
TEST(ImportCover, MayJuneAndJulyAreFullNames) {
    const QList<std::tuple<QString, QDate, QString>> Cases = {
        {QStringLiteral("June 2024"), SEPTEMBER_5, QStringLiteral("September 2026")},
        {QStringLiteral("July 2024"), SEPTEMBER_5, QStringLiteral("September 2026")},
        {QStringLiteral("May 2024"), SEPTEMBER_5, QStringLiteral("September 2026")},
        {QStringLiteral("3 June. 2024"), SEPTEMBER_5, QStringLiteral("5 September 2026")},
        {QStringLiteral("JULY 2024"), JANUARY_22, QStringLiteral("JANUARY 2026")},
        {QStringLiteral("June 2024"), QDate(2026, 6, 1), QStringLiteral("June 2026")},
    };
    for (const auto& [Source, Today, Expected] : Cases) {
        EXPECT_EQ(format_like(Source, Today), Expected) << text(Source);
    }
}

TEST(ImportCover, MonthWordsAndOrdinals) {
    // The count fits twelve full names, eleven abbreviations, since May is both, and the extra
    // "sept".
    EXPECT_EQ(MONTH_INDEX().size(), 24);
    // Months count from 1 here but from 0 in MONTHS_FULL, where September stands at 8.
    EXPECT_EQ(MONTH_INDEX().value(QStringLiteral("sept")), 9);
    EXPECT_EQ(MONTHS_FULL().at(8), QStringLiteral("September"));
    // 11, 12 and 13 take "th" although they end in 1, 2 and 3, while 21, 22 and 23 follow their
    // last digit.
    const QList<std::pair<int, QString>> Ordinals = {{1, "1st"},   {2, "2nd"},   {3, "3rd"},   {4, "4th"},
                                                     {11, "11th"}, {12, "12th"}, {13, "13th"}, {20, "20th"},
                                                     {21, "21st"}, {22, "22nd"}, {23, "23rd"}, {31, "31st"}};
    for (const auto& [Day, Expected] : Ordinals) {
        EXPECT_EQ(_ordinal(Day), Expected) << Day;
    }
    // The second argument is the source's month word and serves only as a pattern for length,
    // capitals and dot. "SEPT" makes October "OCT"; "AuGuSt." is a full name in mixed case, so
    // March comes out plain and without the dot.
    EXPECT_EQ(_month_name(9, QStringLiteral("sept.")), QStringLiteral("Sept."));
    EXPECT_EQ(_month_name(10, QStringLiteral("SEPT")), QStringLiteral("OCT"));
    EXPECT_EQ(_month_name(3, QStringLiteral("AuGuSt.")), QStringLiteral("March"));
}

TEST(ImportCover, ReplaceDatesInWholeLines) {
    struct Case {
        QString Line;
        QString Expected;
        bool Changed;
        // Set for a span such as "2023-24", whose text stays as it is. rewrite_cover_lines gives
        // such a date line the REVIEW marker. Two full dates with a dash between them are no span
        // here: each is replaced by itself.
        bool HasRange;
    };
    // Where no full date is recognised, a lone year still moves: "March 3 2024" becomes "March 3
    // 2026". A line that already shows today counts as unchanged, and 1850 is not taken for a year
    // to move. The "$1 \\1" row makes sure that signs with a meaning in replacement patterns come
    // through as plain text.
    const QList<Case> Cases = {
        {"Date: 3rd March, 2024", "Date: 5th September, 2026", true, false},
        {"Submitted on 05/03/2024 for FY 2023-24", "Submitted on 05/09/2026 for FY 2023-24", true, true},
        {"Period: 1 April 2023 \u2013 31 March 2024", "Period: 5 September 2026 \u2013 5 September 2026", true, false},
        {"Established in 2005", "Established in 2026", true, false},
        {"Dated 3 Mar. 2024", "Dated 3 Mar. 2026", true, false},
        {"March 3 2024", "March 3 2026", true, false},
        {"12/2024", "12/2026", true, false},
        {"Date: 5th September, 2026", "Date: 5th September, 2026", false, false},
        {"Date: 3/4-2024", "Date: 3/4-2024", false, false},
        {"1850", "1850", false, false},
        {"", "", false, false},
        {"Fee $1 \\1 in 2020", "Fee $1 \\1 in 2026", true, false},
        // A date of a later year than today is never moved back.
        {"Date: 3 March 2027", "Date: 3 March 2027", false, false},
        {"Round of 2027, closing 05/03/2024", "Round of 2027, closing 05/09/2026", true, false},
    };
    for (const Case& Each : Cases) {
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        EXPECT_EQ(replace_dates(Each.Line, SEPTEMBER_5), (ReplacedDates{Each.Expected, Each.Changed, Each.HasRange}))
            << text(Each.Line);
    }
    EXPECT_EQ(replace_dates(QString(), SEPTEMBER_5), ReplacedDates{});
}

// ---- Cover lines ------------------------------------------------------------------------

TEST(ImportCover, ClassifiesByTheFirstTestThatHolds) {
    // The organisation's name alone does not decide the kind: "Submitted to Asha Trust" is a donor
    // line, yet with "by the applicant" added it is an organisation line. The empty name in the
    // list below must match nothing, although every line contains an empty text.
    const QString Org = QStringLiteral("Asha Trust");
    // Names the masking guessed from the source, common heading words among them.
    const QStringList Foreign = {QStringLiteral(""),
                                 QStringLiteral("Ranchi"),
                                 QStringLiteral("Summary"),
                                 QStringLiteral("Evaluation"),
                                 QStringLiteral("Water"),
                                 QStringLiteral("WaterAid"),
                                 QStringLiteral("Water for People")};
    struct Case {
        QString Line;
        bool IsTitle;
        QString Kind;
    };
    // Several rows sit on a limit. Four words before a colon make a label, six do not. Eight
    // digits make a phone number, seven do not. Ranchi as the eighth word makes an organisation
    // line, as the ninth it does not. Order matters too: a blank line is no title even when marked
    // as one, and an address that names Ranchi is a contact line.
    const QList<Case> Cases = {
        {"   ", true, LINE_OTHER},
        {"Submitted to:", true, LINE_TITLE},
        {"Submitted to:", false, LINE_LABEL},
        {"PROJECT TITLE", false, LINE_LABEL},
        {"Name of the lead:", false, LINE_LABEL},
        {"Name of the lead person here:", false, LINE_OTHER},
        {"Date:", false, LINE_LABEL},
        {"12 March 2024", false, LINE_DATE},
        {"FY 2023-24", false, LINE_DATE},
        {"Dated: 12/03/2024", false, LINE_DATE},
        {"Date of birth", false, LINE_OTHER},
        {"Write to info@asha.org", false, LINE_CONTACT},
        {"Visit www.asha.in today", false, LINE_CONTACT},
        {"Reg. No. 1234", false, LINE_CONTACT},
        {"Call +91 98765 43210", false, LINE_CONTACT},
        {"Call 12 34 56 7", false, LINE_OTHER},
        {"Call 12 34 56 78", false, LINE_CONTACT},
        {"Head office: Main Road", false, LINE_CONTACT},
        {"12 Lake Road, Ranchi 834001", false, LINE_CONTACT},
        {"Submitted to Asha Trust", false, LINE_DONOR},
        {"Asha Trust, Ranchi", false, LINE_ORGANISATION},
        {"Submitted to Asha Trust by the applicant", false, LINE_ORGANISATION},
        {"Proposal for Clean Water", false, LINE_DONOR},
        {"Proposal prepared by", false, LINE_ORGANISATION},
        {"A project proposal from Seva", false, LINE_ORGANISATION},
        {"Working in Ranchi since long", false, LINE_ORGANISATION},
        {"One two three four five six seven Ranchi", false, LINE_ORGANISATION},
        {"One two three four five six seven eight Ranchi", false, LINE_OTHER},
        {"Clean water for every home", false, LINE_DONOR},
        {"Clean water in every home", false, LINE_OTHER},
        // One word of the proposal's headings is no organisation's name.
        {"Executive Summary", false, LINE_OTHER},
        {"Monitoring and Evaluation", false, LINE_OTHER},
        // Nor is any common word, and a name is found only as it is written.
        {"Water in every home", false, LINE_OTHER},
        {"With WaterAid Ghana", false, LINE_ORGANISATION},
        {"Water for People Rwanda", false, LINE_ORGANISATION},
        {"Safe water and people in every home", false, LINE_OTHER},
    };
    for (const Case& Each : Cases) {
        EXPECT_EQ(classify_cover_line(Each.Line, Each.IsTitle, Org, Foreign), Each.Kind) << text(Each.Line);
    }
}

TEST(ImportCover, SplitsTheLabelFromItsValue) {
    const QList<std::tuple<QString, QString, QString>> Cases = {
        {"Submitted to: XYZ Foundation", "Submitted to: ", "XYZ Foundation"},
        {"Phone\uFF1A12345", "Phone\uFF1A", "12345"},
        {"Proposal for Clean Water", "Proposal for ", "Clean Water"},
        {"A proposal submitted to the Board", "A proposal submitted to ", "the Board"},
        {"Funding for education", "", "Funding for education"},
        {"Date:", "", "Date:"},
    };
    for (const auto& [Line, Label, Value] : Cases) {
        EXPECT_EQ(_split_label(Line), std::make_pair(Label, Value)) << text(Line);
    }
}

TEST(ImportCover, ContactDetailsAreSwappedOneByOne) {
    // Holds both numbers on purpose: the registration line below takes R-77, and DP-9 is used only
    // when it is the one number given.
    const CoverFacts All = {{"Phone", "+91 11111 22222"},   {"Email", "hello@ngo.in"},
                            {"Website", "www.ngo.in"},      {"Address", "4 Park Street, Pune"},
                            {"RegistrationNumber", "R-77"}, {"DarpanId", "DP-9"}};
    const CoverFacts EmailOnly = {{"Email", "hello@ngo.in"}};
    const CoverFacts DarpanOnly = {{"DarpanId", "DP-9"}};
    struct Case {
        QString Line;
        CoverFacts Facts;
        // nullopt means that no detail could be filled in. rewrite_cover_lines then empties the
        // line and asks for the detail.
        std::optional<QString> Expected;
    };
    const QList<Case> Cases = {
        {"Contact: +91 98765 43210, info@asha.org", All, "Contact: +91 11111 22222, hello@ngo.in"},
        {"Contact: +91 98765 43210, info@asha.org", EmailOnly, "Contact: hello@ngo.in"},
        {"Contact: +91 98765 43210, info@asha.org", {}, std::nullopt},
        {"Mail a@b.org / c@d.com", EmailOnly, "Mail hello@ngo.in / hello@ngo.in"},
        {"Web: www.asha.org | info@asha.org", EmailOnly, "Web: hello@ngo.in"},
        {"Registration No.: 123/2001", All, "Registration No.: R-77"},
        {"FCRA 0987", DarpanOnly, "Reg. No. DP-9"},
        {"PAN AAAA1234", {}, std::nullopt},
        {"Address: old lane, Ranchi", All, "Address: 4 Park Street, Pune"},
        {"Address: old lane, Ranchi", EmailOnly, std::nullopt},
        {QStringLiteral("Mail: x") + QChar(0) + QStringLiteral("0") + QChar(0) + QStringLiteral(" y@z.org"), EmailOnly,
         "Mail: x0 hello@ngo.in"},
        {"Phone: $1 \\x 98765 43210", {{"Phone", "\\1 $0"}}, "Phone: $1 \\x \\1 $0"},
    };
    for (const Case& Each : Cases) {
        EXPECT_EQ(_contact_value(Each.Line, Each.Facts), Each.Expected) << text(Each.Line);
    }
}

TEST(ImportCover, RewritesEveryLineWithItsMarker) {
    // There is no Email here, so the address in block 9 drops out and only the phone number is
    // replaced.
    const CoverFacts Facts = {
        {"NGOName", "Seva Sangh"}, {"GrantCall.DonorName", "Tata Trusts"}, {"Phone", "+91 11111 22222"}};
    // Each line holds its block index, its text and its size. The 24.0 makes block 4 the title.
    const QList<CoverTextLine> Lines = {
        {4, "Old Project Title", 24.0},
        {5, "Submitted to: XYZ Foundation", 12.0},
        {6, "Submitted by: Asha Trust, 3 March 2024", 12.0},
        {7, "Date: 3rd March, 2024", 12.0},
        {8, "Dated FY 2023-24", 12.0},
        {9, "Phone: 98765 43210, info@asha.org", 12.0},
        {10, "Address:", 12.0},
        {11, "Working with families across Ranchi district over twenty long years now", 12.0},
    };
    const QString Other = QStringLiteral("Cover text from the source \u2014 replace or delete");
    // The date in block 6 stays, because that line is an organisation line; only the date line in
    // block 7 moves to today. Block 11 names Ranchi but is eleven words long, too many for an
    // organisation line, so it keeps its text and the note points out the name.
    const QList<CoverLine> Expected = {
        {4, LINE_TITLE, "New Title", "FILLED", ""},
        {5, LINE_DONOR, "Submitted to: Tata Trusts", "FILLED", ""},
        {6, LINE_ORGANISATION, "Submitted by: Seva Sangh, 3 March 2024", "FILLED", ""},
        {7, LINE_DATE, "Date: 5th September, 2026", "FILLED", ""},
        {8, LINE_DATE, "Dated FY 2023-24", "REVIEW", "Project period \u2014 check it"},
        {9, LINE_CONTACT, "Phone: +91 11111 22222", "FILLED", ""},
        {10, LINE_LABEL, "Address:", "FILLED", ""},
        {11, LINE_OTHER, "Working with families across Ranchi district over twenty long years now", "REVIEW",
         Other + " (mentions Ranchi)"},
    };
    EXPECT_EQ(rewrite_cover_lines(Lines, Facts, "New Title", SEPTEMBER_5, true, "Asha Trust", {"Ranchi"}), Expected);

    // Without a title, names or details: empty lines that say what to add.
    const QList<CoverLine> Missing =
        rewrite_cover_lines(Lines.mid(0, 3) + Lines.mid(5, 1), {}, "", SEPTEMBER_5, true, "Asha Trust", {});
    // Labels stay, without the space after the colon, so the user sees what belongs there, while
    // the old names and the date behind them go. The last line keeps index 9 although it is fourth
    // in the list: results point at blocks, not at list positions.
    const QList<CoverLine> ExpectedMissing = {
        {4, LINE_TITLE, "", "EMPTY", "Add a proposal title"},
        {5, LINE_DONOR, "Submitted to:", "EMPTY", "Add a grant call (donor name)"},
        {6, LINE_ORGANISATION, "Submitted by:", "EMPTY", "Add organization name"},
        {9, LINE_CONTACT, "", "EMPTY", "Add this contact detail in Profile"},
    };
    EXPECT_EQ(Missing, ExpectedMissing);
    EXPECT_TRUE(rewrite_cover_lines({}, Facts, "T", SEPTEMBER_5).isEmpty());
}

// What stands before the first heading of a paper or a note is no cover: its sentences, their
// citations and years land as written, and no line takes the title or an organisation's name.
TEST(ImportCover, ProseBeforeTheFirstHeadingIsNoCover) {
    const CoverFacts Facts = {{"NGOName", "Asha Trust"}};
    // The first line is eight words long and names Smith, which in a cover line would be enough
    // for an organisation. In the last pair the first line is the largest, yet it must not take
    // the new title, because a sentence follows it.
    const QList<QList<CoverTextLine>> Cases = {
        {{0, "This is a citation (Smith et al., 2013)", 12.0},
         {1, "This is a citation with two sources (Boer et al., 2016; Smith et al., 2013).", 12.0}},
        {{0, "Another test (prefix Seo, 2019, pp. 10\u201320 suffix).", 12.0},
         {1, "The last test (Koh & Abbas, 2015; Lee et al., 2011).", 12.0}},
        {{0, "Clean Water for Ashgrove", 20.0},
         {1, "The trust has repaired the pumps of four villages since the floods of 2019.", 12.0}},
    };
    for (const QList<CoverTextLine>& Lines : Cases) {
        const QList<CoverLine> Result =
            rewrite_cover_lines(Lines, Facts, "New Title", SEPTEMBER_5, true, "", {"Seo", "Smith", "Abbas"});
        // Stops the test here on a wrong count, since the loop below reads both lists by the same
        // index.
        ASSERT_EQ(Result.size(), Lines.size());
        for (qsizetype Index = 0; Index < Lines.size(); ++Index) {
            // FILLED with an empty note means that the user is asked nothing about these lines.
            EXPECT_EQ(Result.at(Index), (CoverLine{std::get<0>(Lines.at(Index)), LINE_OTHER,
                                                   std::get<1>(Lines.at(Index)), "FILLED", ""}));
        }
    }
    // On a cover, a line that is no date line keeps its years.
    const QList<CoverLine> Cover =
        rewrite_cover_lines({{0, "Old Title", 20.0}, {1, "Serving Ranchi since 2009", 12.0}, {2, "March 2024", 12.0}},
                            Facts, "T", SEPTEMBER_5);
    // The year stays because the line is not a date line; the line after it is only a date, so it
    // moves.
    EXPECT_EQ(Cover.at(1).NewText, QStringLiteral("Serving Ranchi since 2009"));
    EXPECT_EQ(Cover.at(2).NewText, QStringLiteral("September 2026"));
    // A donor's line takes the linked call's donor and keeps the year it names.
    const QList<CoverLine> Donor = rewrite_cover_lines(
        {{0, "Coastal Resilience Proposal", 26.0}, {1, "Full proposal to the Blue Coast Fund, 2027", 16.0}},
        {{"GrantCall.DonorName", "Tata Trusts"}}, "T", SEPTEMBER_5, true, "Blue Coast Fund", {"Blue Coast Fund"});
    // The name is passed both as the source's organisation and as a foreign name, and "proposal
    // to" must still win. The article goes with the old name, so "to the Blue Coast Fund" becomes
    // "to Tata Trusts".
    EXPECT_EQ(Donor.at(1).Kind, LINE_DONOR);
    EXPECT_EQ(Donor.at(1).NewText, QStringLiteral("Full proposal to Tata Trusts, 2027"));
}

TEST(ImportCover, TitleIsTheLargestLineFirstAmongEquals) {
    // Among equal sizes the lowest block index wins, not the first place in the list: Beta with
    // index 1 beats Alpha with index 3, though Alpha is listed first. The results stay in the
    // order of the input.
    const QList<std::pair<QList<CoverTextLine>, QList<QString>>> Cases = {
        {{{3, "Alpha", 20.0}, {1, "Beta", 20.0}, {2, "Gamma", 12.0}}, {LINE_OTHER, LINE_TITLE, LINE_OTHER}},
        {{{1, "Alpha", 12.0}, {2, "Beta", 20.5}}, {LINE_OTHER, LINE_TITLE}},
        // A blank largest line is no title, and no other line becomes one.
        {{{1, "  ", 30.0}, {2, "Beta", 20.0}}, {LINE_OTHER, LINE_OTHER}},
    };
    for (const auto& [Lines, Kinds] : Cases) {
        const QList<CoverLine> Result = rewrite_cover_lines(Lines, {}, "T", SEPTEMBER_5);
        ASSERT_EQ(Result.size(), Kinds.size());
        for (qsizetype Index = 0; Index < Kinds.size(); ++Index) {
            EXPECT_EQ(Result.at(Index).BlockIndex, std::get<0>(Lines.at(Index)));
            EXPECT_EQ(Result.at(Index).Kind, Kinds.at(Index)) << text(std::get<1>(Lines.at(Index)));
        }
    }
    // The spaces are kept as they were and the line is marked for the user, even though a title
    // was passed in.
    const CoverLine Blank = rewrite_cover_lines({{1, "  ", 30.0}}, {}, "T", SEPTEMBER_5).first();
    EXPECT_EQ(Blank, (CoverLine{1, LINE_OTHER, "  ", "REVIEW", "Cover text from the source \u2014 replace or delete"}));
}

TEST(ImportCover, DonorAndOrganisationLinesWithoutALabel) {
    const CoverFacts Facts = {{"NGOName", "Seva Sangh"}, {"GrantCall.DonorName", "Tata Trusts"}};
    // Without a colon the label phrase decides what survives. "Proposal for" is kept before the
    // donor, while "Funding for education" has no such phrase and is replaced whole. "Seva Sangh
    // 2024" keeps its year, now set off by a comma.
    const QList<CoverTextLine> Lines = {{0, "Big Title", 30.0},
                                        {1, "Proposal for Clean Water", 12.0},
                                        {2, "Funding for education", 12.0},
                                        {3, "Proposal prepared by", 12.0},
                                        {4, "Seva Sangh 2024", 12.0},
                                        {5, "Ranchi", 12.0}};
    QStringList Texts;
    for (const CoverLine& Line : rewrite_cover_lines(Lines, Facts, "T", SEPTEMBER_5, true, "Seva", {"Ranchi"})) {
        Texts.append(Line.NewText);
    }
    EXPECT_EQ(Texts, QStringList({"T", "Proposal for Tata Trusts", "Tata Trusts", "Seva Sangh", "Seva Sangh, 2024",
                                  "Seva Sangh"}));
}

TEST(ImportCover, LogoBoxIsAtMostAShareOfThePage) {
    // The limit is 35 percent and belongs to the allowed range: 350 of 1000 passes, 351 does not.
    // 217 of 620 is exactly 35 percent again, a case where a rounded product could fall just
    // short. A box or page of zero size is refused, as is a false last argument.
    EXPECT_TRUE(is_logo_box(350, 1000, true));
    EXPECT_FALSE(is_logo_box(351, 1000, true));
    EXPECT_FALSE(is_logo_box(350, 1000, false));
    EXPECT_FALSE(is_logo_box(0, 1000, true));
    EXPECT_FALSE(is_logo_box(-5, 1000, true));
    EXPECT_FALSE(is_logo_box(1, 0, true));
    EXPECT_TRUE(is_logo_box(217, 620, true));
}

TEST(ImportCover, LongLineIsRewrittenQuickly) {
    QString Line;
    for (int Index = 0; Line.size() < 100000; ++Index) {
        // Digits, spaces and hyphens look like the start of a phone number or a date again and
        // again without completing one. Six characters a round make nearly 17000 rounds.
        Line += QStringLiteral("12 -3-");
        if (Index == 8000) {
            // A single @ near the middle leaves tens of thousands of characters on both sides for
            // an email search to try.
            Line += QLatin1Char('@');
        }
    }
    QElapsedTimer Timer;
    Timer.start();
    const QList<CoverLine> Result =
        rewrite_cover_lines({{0, "Title", 20.0}, {1, Line, 10.0}}, {}, "T", SEPTEMBER_5, true, "", {"x"});
    const ReplacedDates Dates = replace_dates(Line, SEPTEMBER_5);
    // The second covers both calls. A search that scans the rest of the line again from each
    // position grows with the square of its length and would not keep within it.
    EXPECT_LT(Timer.elapsed(), 1000);
    ASSERT_EQ(Result.size(), 2);
    // Speed must not come from cutting the line: all of its text comes back, and it is marked for
    // the user to look at.
    EXPECT_EQ(Result.at(1).NewText, Line);
    EXPECT_EQ(Result.at(1).Marker, QStringLiteral("REVIEW"));
    EXPECT_EQ(Dates.Text, Line);
}

}  // namespace
