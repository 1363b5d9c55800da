/*
 * Runs the extractor over whole call texts and compares the title, donor, description, focus
 * areas, requirement points and deadline it fills in. Where points matter, the extracted KeyPoints
 * text goes on to generate_checklist, and single points go to evaluate_requirement with a context
 * made of a profile, a call and a fixed day. That fixed day keeps verdicts and day counts the same
 * whenever the tests run. The tests are tables of texts with a trace per row, and they share no
 * state that one of them changes. Many texts are in other languages or scripts and are read with a
 * default region, so the wording of the text itself has to carry the meaning.
 */
#include <gtest/gtest.h>

#include <tuple>

#include "services/eligibility/eligibility_check.h"
#include "services/grant_call/grant_call_extractor.h"
#include "tests/support/sample_call_texts.h"
#include "utils/call_dates.h"

// Whole call texts of the shapes funders write, read as a grant writer would fill the form.

namespace {

// One call text and the form it should fill. An empty Donor or an empty FocusAreas is an
// expectation too: the extractor must leave that field blank and not guess.
struct CallCase {
    const char* Name;
    const char* Text;
    const char* Title;
    const char* Donor;
    // In the order the call gives them. Brackets stay with their item, so "Handloom weaving
    // (cotton, silk)" is one area although it holds a comma.
    QStringList FocusAreas;
    // Each requirement point with its checklist category, in order.
    QList<std::pair<QString, QString>> Requirements;
};

// Builds the table on the first call and returns the same list afterwards. The reference stays
// valid until the program ends, as the list is a local static.
const QList<CallCase>& call_cases() {
    // The rows differ in where each fact is found. A donor can come from a label, a letterhead,
    // "funded by the ..." or a possessive, and loses its leading "the" and its "'s". A heading
    // decides a category where the words could mislead: "Annual turnover below INR 50 lakh" is
    // Eligibility under its heading, though it names money. In the last row nothing looks like a
    // title, so the opening sentence serves as one.
    static const QList<CallCase> Cases = {
        {"letterhead first",
         LETTERHEAD_CALL,
         "Clean Water for Schools Grant Call 2027",
         "Greenfield Water Foundation",
         {"Water point repair (repair, rainwater harvesting, filtration)", "Water quality testing in schools",
          "Hygiene education for pupils (handwashing, menstrual hygiene)", "Community water committees"},
         {{"Applicants must be registered NGOs with at least 3 years of work.", "Eligibility"},
          {"The organisation must hold a valid FCRA registration.", "Eligibility"},
          {"12A and 80G certificates", "Documents"},
          {"Audited financial statements for the last three years", "Documents"},
          {"Problem statement, objectives, activities, a detailed budget and a monitoring plan.", "Documents"},
          {"Deadline: 31 March 2027", "Deadline"}}},
        {"labelled fields",
         "Title: Livelihoods for Women Artisans 2026\n"
         "Donor: Asha Trust\n"
         "Thematic areas: Handloom weaving (cotton, silk); market access, digital skills\n"
         "Maximum grant: INR 10,00,000\n"
         "Eligibility: registered societies or trusts working with women artisans\n"
         "Last date: 15 July 2026\n",
         "Livelihoods for Women Artisans 2026",
         "Asha Trust",
         {"Handloom weaving (cotton, silk)", "market access", "digital skills"},
         {{"Eligibility: registered societies or trusts working with women artisans", "Eligibility"},
          {"Last date: 15 July 2026", "Deadline"}}},
        {"a funder sentence and a numbered focus list",
         "Call for Proposals: Climate Resilient Farming\n\n"
         "This call is funded by the Northern Lights Foundation and runs for two years.\n\n"
         "Priority areas\n"
         "1. Drought-tolerant seeds (millets, pulses)\n"
         "2. Farm ponds and micro-irrigation\n"
         "3) Farmer producer groups\n\n"
         "Applicants must have audited accounts for the last 2 years.\n"
         "Proposals must be submitted by 30 September 2026.\n",
         "Call for Proposals: Climate Resilient Farming",
         "Northern Lights Foundation",
         {"Drought-tolerant seeds (millets, pulses)", "Farm ponds and micro-irrigation", "Farmer producer groups"},
         {{"Applicants must have audited accounts for the last 2 years.", "Eligibility"},
          {"Proposals must be submitted by 30 September 2026.", "Deadline"}}},
        {"a possessive funder and requirements without headings",
         "Grants for school libraries\n\n"
         "The Riverbend Foundation's Reading Futures Programme supports community libraries in rural districts. "
         "Grants run for one year.\n\n"
         "Organisations must be registered for at least five years. "
         "A copy of the registration certificate must be attached. "
         "The total budget must not exceed INR 5 lakh. "
         "Applications close on 30 June 2026.\n",
         "Grants for school libraries",
         "Riverbend Foundation",
         {},
         {{"Organisations must be registered for at least five years.", "Eligibility"},
          {"A copy of the registration certificate must be attached.", "Documents"},
          {"The total budget must not exceed INR 5 lakh.", "Budget"},
          {"Applications close on 30 June 2026.", "Deadline"}}},
        {"an invitation sentence and requirements under headings",
         "Sunrise Community Trust\n"
         "Small Grants Programme 2026\n\n"
         "Sunrise Community Trust invites proposals from grassroots groups in Bihar.\n\n"
         "Eligibility\n"
         "- Registered under the Societies Registration Act\n"
         "- Annual turnover below INR 50 lakh\n\n"
         "Budget\n"
         "- Grants of up to INR 3 lakh; co-funding of 10% is expected\n",
         "Small Grants Programme 2026",
         "Sunrise Community Trust",
         {},
         {{"Registered under the Societies Registration Act", "Eligibility"},
          {"Annual turnover below INR 50 lakh", "Eligibility"},
          {"Grants of up to INR 3 lakh; co-funding of 10% is expected", "Budget"}}},
        {"no title line and no funder named",
         "We are looking for partners to improve maternal health in tribal areas.\n\n"
         "- Work in at least two districts\n"
         "- Upload the project budget as a spreadsheet\n",
         "We are looking for partners to improve maternal health in tribal areas.",
         "",
         {},
         {{"Work in at least two districts", "Eligibility"},
          {"Upload the project budget as a spreadsheet", "Documents"}}},
    };
    return Cases;
}

}  // namespace

TEST(GrantCallReading, EachCallGivesItsTitleDonorFocusAreasAndRequirements) {
    for (const CallCase& Case : call_cases()) {
        SCOPED_TRACE(Case.Name);
        // No region is passed here, so these texts are read with whatever default the extractor's
        // own parameter has.
        const GrantCallFields Fields = extract_grant_call_fields(QString::fromUtf8(Case.Text));
        EXPECT_EQ(Fields.Title.toStdString(), Case.Title);
        EXPECT_EQ(Fields.DonorName.toStdString(), Case.Donor);
        // Joining the lists makes one comparison cover number, order and spelling, and a failure
        // prints both lists whole. The separator is a character that none of the expected areas
        // contains.
        EXPECT_EQ(Fields.FocusAreas.join(u'|').toStdString(), Case.FocusAreas.join(u'|').toStdString());
        QStringList Points;
        // KeyPoints is a single text; generate_checklist splits it into points and gives each its
        // category. The test therefore covers both steps, and a failure may come from either.
        for (const ChecklistPoint& Point : generate_checklist(Fields.KeyPoints)) {
            Points << Point.Category + QStringLiteral(": ") + Point.Text;
        }
        QStringList Expected;
        // The table stores text first and category second, while the built lines put the category
        // first, as the loop above does. Swapping the names in this binding would still compile,
        // since both are QString.
        for (const auto& [Text, Category] : Case.Requirements) {
            Expected << Category + QStringLiteral(": ") + Text;
        }
        // A missing, extra, reordered or wrongly categorised point changes the joined text, so no
        // separate check of the count is needed.
        EXPECT_EQ(Points.join(u'\n').toStdString(), Expected.join(u'\n').toStdString());
    }
}

// Uses the same letterhead text as the first row of the table, but looks at the fields that table
// leaves out: the description and the deadline as a date.
TEST(GrantCallReading, TheInvitationGoesToTheDescriptionNotTheRequirements) {
    const GrantCallFields Fields = extract_grant_call_fields(QString::fromUtf8(LETTERHEAD_CALL));
    EXPECT_TRUE(Fields.Description.startsWith(u"The Greenfield Water Foundation invites"))
        << Fields.Description.toStdString();
    // KeyPoints is searched for the verb alone, so the invitation is caught there even if only
    // part of the sentence had slipped in.
    EXPECT_FALSE(Fields.KeyPoints.contains(u"invites"));
    EXPECT_EQ(Fields.Deadline, QDate(2027, 3, 31));
}

// Pasted from a page, the call often keeps no blank line under its letterhead and title.
TEST(GrantCallReading, ALetterheadWithoutABlankLineStaysOutOfTheDescription) {
    // The first line is the donor and the second the title, with the invitation directly under
    // them. The donor's name also opens the invitation, so a reader that simply removed lines
    // holding that name would lose the description.
    const GrantCallFields Fields = extract_grant_call_fields(QStringLiteral(
        "Sundaram Rural Water Foundation\nClean Villages Grant Call 2027\n"
        "Sundaram Rural Water Foundation invites proposals from registered NGOs working on drinking water in "
        "rural Maharashtra.\nFocus areas:\n- Safe drinking water (repair, rainwater harvesting, filtration)\n"
        "- Sanitation in schools\nDeadline: 31 March 2027\n"));
    EXPECT_EQ(Fields.Title, QStringLiteral("Clean Villages Grant Call 2027"));
    EXPECT_EQ(Fields.DonorName, QStringLiteral("Sundaram Rural Water Foundation"));
    // Compares the whole description, not just its start. This also shows where it ends: the focus
    // heading, its two items and the deadline line stay out.
    EXPECT_EQ(Fields.Description, QStringLiteral("Sundaram Rural Water Foundation invites proposals from registered "
                                                 "NGOs working on drinking water in rural Maharashtra."));
}

// The rule takes up to four such lines: a name, two lines of address and the title.
TEST(GrantCallReading, AFourLineLetterheadWithoutABlankLineStaysOutOfTheDescription) {
    // The two address lines belong to no field checked here, and the exact comparison of the
    // description proves they did not end up there. The title is the fourth line, directly above
    // the sentence, so it cannot be found by taking the line after the donor.
    const GrantCallFields Fields = extract_grant_call_fields(QStringLiteral(
        "Sahyadri Water Trust\n14 Lake Road, Pune\nMaharashtra 411001\nClean Wells Grant Call 2027\n"
        "Sahyadri Water Trust invites proposals from registered NGOs working on drinking water in villages of the "
        "Western Ghats.\n"));
    EXPECT_EQ(Fields.Title, QStringLiteral("Clean Wells Grant Call 2027"));
    EXPECT_EQ(Fields.DonorName, QStringLiteral("Sahyadri Water Trust"));
    EXPECT_EQ(Fields.Description, QStringLiteral("Sahyadri Water Trust invites proposals from registered NGOs working "
                                                 "on drinking water in villages of the Western Ghats."));
}

// Follows a call from its text to the verdicts a user sees: extraction, checklist, then one
// evaluation for each point against a profile filled by hand. The profile is built so that some
// points are met and others fail for different reasons.
TEST(GrantCallReading, TheChecklistOfACallIsJudgedAgainstTheProfile) {
    NGOProfile Profile;
    Profile.EstablishedYear = QStringLiteral("2015");
    // Two years are on file where the call asks for three, so the point on audited statements must
    // fail on the count and not because the list is empty.
    Profile.AuditReports = {{QStringLiteral("2023-24"), QString()}, {QStringLiteral("2024-25"), QString()}};
    // Only 12A is added. The call names 12A and 80G in one point, so having one of the two must
    // still give STATUS_NOT_MET for that point.
    LegalCertificate Twelve(QStringLiteral("12A"));
    Twelve.Number = QStringLiteral("AAATG1234");
    Twelve.IsPermanent = true;
    Profile.LegalCertificates = {Twelve};
    const GrantCallFields Fields = extract_grant_call_fields(QString::fromUtf8(LETTERHEAD_CALL));
    // The form judges the points with the call's deadline, as read from the text.
    GrantCall Call;
    Call.Deadline = Fields.Deadline;
    // The day is fixed at 10 January 2027. From 2015 that is about 12 years, more than the 3 the
    // call asks for, and the deadline of 31 March 2027 is still to come. A later day than the
    // deadline would change the last verdict.
    const EligibilityContext Context{Profile, Call, QDate(2027, 1, 10)};

    // Statuses are collected in the order of the points, so each place in the expected list
    // belongs to one point of the letterhead call: registration, FCRA, certificates, statements,
    // proposal contents, deadline.
    QStringList Verdicts;
    for (const ChecklistPoint& Point : generate_checklist(Fields.KeyPoints)) {
        Verdicts << evaluate_requirement(Point.Text, Context).Status;
    }
    const std::string Seen = Verdicts.join(u' ').toStdString();
    // Registered for 3 years: met by the year of establishment. FCRA, 80G: not on file.
    // Three years of audited statements: only two on file. The proposal's contents: the
    // writer's to tick. The deadline is still ahead.
    EXPECT_EQ(Seen,
              QStringList({STATUS_MET, STATUS_NOT_MET, STATUS_NOT_MET, STATUS_NOT_MET, STATUS_UNKNOWN, STATUS_MET})
                  .join(u' ')
                  .toStdString());
}

// The time and zone a call gives with its deadline are kept as it writes them; a time that
// belongs to another date of the call is not the deadline's.
TEST(GrantCallReading, TheDeadlinesTimeAndZoneAreKeptAsTheCallWritesThem) {
    // Each row gives the text, the time to keep and the date. Time and zone may stand apart: "5 pm
    // on Friday 12 March 2027 (UK time)" gives "5 pm UK time", joined across the date and without
    // the brackets. The time may also come before the date, as with "12:00 CET on 30 April". The
    // last two rows expect no time: 10:00 belongs to the session on 3 May, and "12.00 per cent"
    // only has the shape of a time.
    const QList<std::tuple<const char*, const char*, QDate>> Cases = {
        {"The deadline for submission of full applications is 15 April 2027 at 17:00 Brussels time.",
         "17:00 Brussels time", QDate(2027, 4, 15)},
        {"Applications must be received by 5 pm on Friday 12 March 2027 (UK time).", "5 pm UK time",
         QDate(2027, 3, 12)},
        {"The call closes at 12:00 CET on 30 April 2027.", "12:00 CET", QDate(2027, 4, 30)},
        {"Deadline: 30 June 2027, 23:59 CEST", "23:59 CEST", QDate(2027, 6, 30)},
        {"Submit your proposal by 16 April 2027 at 12:00 UTC+3.", "12:00 UTC+3", QDate(2027, 4, 16)},
        {"Last date to apply: 10 May 2027, 17:00 Dhaka time", "17:00 Dhaka time", QDate(2027, 5, 10)},
        {"Deadline: 30 June 2027, 23:59", "23:59", QDate(2027, 6, 30)},
        {"Deadline: 30 June 2027. An information session is held at 10:00 on 3 May 2027.", "", QDate(2027, 6, 30)},
        {"Deadline: 30 June 2027. Grants cover 12.00 per cent of the cost.", "", QDate(2027, 6, 30)},
    };
    for (const auto& [Text, Time, Day] : Cases) {
        SCOPED_TRACE(Text);
        const GrantCallFields Fields = extract_grant_call_fields(QString::fromUtf8(Text), CallReadingRegion{});
        EXPECT_EQ(Fields.Deadline, Day);
        // An empty expected string means that no time was kept; the date must be read all the
        // same.
        EXPECT_EQ(Fields.DeadlineTime.toStdString(), Time);
    }
}

// Each line of a call's timetable is a point of its own, and the Deadline card counts down to
// the date its deadline phrase names, not to the opening date on the line above it.
TEST(GrantCallReading, EachTimetableLineIsItsOwnPointAndTheDeadlineCardCountsToTheDeadline) {
    // The third text of a row is the one Deadline point expected. A tab between two table cells
    // comes out as ": ", so "Closing date for all applications" and "15 April 2027" form a single
    // readable line. A colon already in the text is kept as it stands, with the space before it.
    const QList<std::tuple<const char*, const char*, const char*>> Cases = {
        {"label and date after a colon",
         "Coastal Livelihoods Fund\nSmall Grants Round 2027\n\nTimetable\n"
         "Call published on the fund's website: 1 February 2027\n"
         "Call opens for online applications: 1 March 2027\n"
         "Deadline for submission of applications: 15 April 2027\n"
         "Announcement of results (by e-mail): 30 June 2027\n",
         "Deadline for submission of applications: 15 April 2027"},
        {"label and date in the cells of a table",
         "Coastal Livelihoods Fund\nSmall Grants Round 2027\n\nKey dates\n"
         "Call opens for online applications\t1 March 2027\n"
         "Closing date for all applications\t15 April 2027\n"
         "Results announced\t30 June 2027\n",
         "Closing date for all applications: 15 April 2027"},
        {"a short label before a date with a space before the colon",
         "Coastal Livelihoods Fund\nSmall Grants Round 2027\n\n"
         "Stage 1 opens : 1 March 2027\n"
         "Stage 1 deadline : 15 April 2027\n",
         "Stage 1 deadline : 15 April 2027"},
    };
    for (const auto& [Name, Text, Card] : Cases) {
        SCOPED_TRACE(Name);
        const GrantCallFields Fields = extract_grant_call_fields(QString::fromUtf8(Text), CallReadingRegion{});
        EXPECT_EQ(Fields.Deadline, QDate(2027, 4, 15));
        GrantCall Call;
        Call.Deadline = Fields.Deadline;
        // There is no profile, as a countdown needs only the call's deadline and the day. From 1
        // March to 15 April 2027 is 30 days to the end of March plus 15, which gives the 45 in the
        // expected reason.
        const EligibilityContext Context{std::nullopt, Call, QDate(2027, 3, 1)};
        QStringList Seen;
        for (const ChecklistPoint& Point : generate_checklist(Fields.KeyPoints)) {
            // Points of other categories are passed over. If an opening or a results line were
            // filed under Deadline, it would add a line to Seen and fail the comparison below, so
            // this also checks that the deadline line is the one such point.
            if (Point.Category == u"Deadline") {
                Seen << Point.Text + QStringLiteral(" \u2192 ") + evaluate_requirement(Point.Text, Context).Reason;
            }
        }
        EXPECT_EQ(Seen.join(u'\n').toStdString(),
                  (QString::fromUtf8(Card) + QStringLiteral(" \u2192 45 days left (due 15 Apr 2027).")).toStdString());
    }
}

// A deadline in the call's own language and digits is read from the locale data; a date the
// reader cannot read leaves the deadline empty with a note rather than another date, and a
// decision, an opening or a webinar is never the deadline.
TEST(GrantCallReading, TheDeadlineIsReadInEveryLanguageOrLeftEmptyWithANote) {
    // Deadline and IsUnread together tell three outcomes apart: a date was read; no deadline date
    // is given, so both are empty and false; or a date is there but could not be read, so the date
    // is empty and the flag true.
    struct DeadlineRow {
        const char* Name;
        const char* Text;
        std::optional<QDate> Deadline;
        bool IsUnread;
    };
    // Several rows hold a second date that must lose: a decision, a webinar, a project's start or
    // end. The Thai year 2570 is in the Buddhist era, and 2570 less 543 is 2027. In "Deadline:
    // 03/15/2027" a day-first reading would make the month 15, so the date is flagged rather than
    // turned round. "15 Brumaire 2027" must not fall back to 1 June, the one readable date nearby.
    // "see the portal" holds no date, so there is nothing to flag.
    const QList<DeadlineRow> Rows = {
        {"German, day with a full stop", "Einsendeschluss: 15. M\u00e4rz 2027", QDate(2027, 3, 15), false},
        {"German sentence", "Antr\u00e4ge sind bis zum 15. M\u00e4rz 2027 einzureichen.", QDate(2027, 3, 15), false},
        {"Dutch, with its decision date",
         "Aanvragen kunnen tot en met 1 maart 2027 worden ingediend. U hoort uiterlijk 15 mei 2027 of uw aanvraag "
         "is toegekend.",
         QDate(2027, 3, 1), false},
        {"Dutch, with the project's own end",
         "Aanvragen kunnen tot en met 1 maart 2027 worden ingediend. Het project loopt tot en met 31 december 2028.",
         QDate(2027, 3, 1), false},
        {"German, with the project's own end",
         "Antr\u00e4ge bis zum 15. M\u00e4rz 2027. Die Laufzeit endet sp\u00e4testens am 31. Dezember 2028.",
         QDate(2027, 3, 15), false},
        {"Thai, in the Buddhist era",
         "\u0e01\u0e33\u0e2b\u0e19\u0e14\u0e2a\u0e48\u0e07: 15 \u0e21\u0e35\u0e19\u0e32\u0e04\u0e21 2570",
         QDate(2027, 3, 15), false},
        {"Dutch, with the day the applicant hears",
         "Indienen kan tot en met 1 maart 2027. U ontvangt uiterlijk 15 mei 2027 bericht.", QDate(2027, 3, 1), false},
        {"German, with the day the applicant hears",
         "Antr\u00e4ge bis zum 15. M\u00e4rz 2027. Sie erhalten sp\u00e4testens am 30. Juni 2027 eine Antwort.",
         QDate(2027, 3, 15), false},
        {"Arabic comma before the year",
         "\u0622\u062e\u0631 \u0645\u0648\u0639\u062f: \u0661\u0665 \u0645\u0627\u0631\u0633\u060c "
         "\u0662\u0660\u0662\u0667",
         QDate(2027, 3, 15), false},
        {"Dutch abbreviation", "Sluitingsdatum: 1 mrt. 2027", QDate(2027, 3, 1), false},
        {"Portuguese abbreviation", "Prazo: 15 out. 2027", QDate(2027, 10, 15), false},
        {"Italian", "Le proposte devono pervenire entro il 30 aprile 2027.", QDate(2027, 4, 30), false},
        {"Italian label", "Scadenza: 30 aprile 2027", QDate(2027, 4, 30), false},
        {"Indonesian", "Batas waktu pengajuan proposal: 15 Maret 2027", QDate(2027, 3, 15), false},
        {"Swahili", "Mwisho wa kutuma maombi ni tarehe 15 Machi 2027.", QDate(2027, 3, 15), false},
        {"Hindi with Devanagari digits",
         "\u0906\u0935\u0947\u0926\u0928 \u0915\u0940 \u0905\u0902\u0924\u093f\u092e \u0924\u093f\u0925\u093f: "
         "\u0967\u096b \u092e\u093e\u0930\u094d\u091a \u0968\u0966\u0968\u096d",
         QDate(2027, 3, 15), false},
        {"Arabic with Eastern Arabic digits",
         "\u0622\u062e\u0631 \u0645\u0648\u0639\u062f \u0644\u062a\u0642\u062f\u064a\u0645 \u0627\u0644\u0637\u0644"
         "\u0628\u0627\u062a: \u0661\u0665 \u0645\u0627\u0631\u0633 \u0662\u0660\u0662\u0667",
         QDate(2027, 3, 15), false},
        {"Arabic, Levantine month",
         "\u0627\u0644\u0645\u0648\u0639\u062f \u0627\u0644\u0646\u0647\u0627\u0626\u064a: \u0661\u0665 \u0622\u0630"
         "\u0627\u0631 \u0662\u0660\u0662\u0667",
         QDate(2027, 3, 15), false},
        {"Hindi, with a webinar",
         "\u0906\u0935\u0947\u0926\u0928 \u0915\u0940 \u0906\u0916\u093f\u0930\u0940 \u0924\u093e\u0930"
         "\u0940\u0916: \u0967\u096b \u092e\u093e\u0930\u094d\u091a \u0968\u0966\u0968\u096d\u0964 \u0935"
         "\u0947\u092c\u093f\u0928\u093e\u0930: \u0969 \u092b\u093c\u0930\u0935\u0930\u0940 \u0968\u0966"
         "\u0968\u096d",
         QDate(2027, 3, 15), false},
        {"Indonesian, with the project's start", "Pendaftaran ditutup 15 Maret 2027; proyek dimulai 1 Juni 2027.",
         QDate(2027, 3, 15), false},
        {"Polish genitive, the call's one date", "Wnioski przyjmujemy do 15 marca 2027.", QDate(2027, 3, 15), false},
        {"a decision alone", "Decisions will be communicated by 30 June 2027.", std::nullopt, false},
        {"a decision after the deadline",
         "Applications close on 1 April 2027. Decisions will be communicated by 30 June 2027.", QDate(2027, 4, 1),
         false},
        {"a French opening alone", "Ouverture de l'appel : 1 mars 2027", std::nullopt, false},
        {"a webinar in German", "Informationsveranstaltung (Webinar): 3. Februar 2027", std::nullopt, false},
        {"an unread month beside another date", "Deadline: 15 Brumaire 2027\nThe project starts on 1 June 2027.",
         std::nullopt, true},
        {"a two-digit year", "Einsendeschluss: 15.03.27\nVer\u00f6ffentlicht am 2. Februar 2027", std::nullopt, true},
        {"a date that is no date in the region's order", "Deadline: 03/15/2027", std::nullopt, true},
        {"a deadline phrase without a date", "Deadline: see the portal.", std::nullopt, false},
    };
    for (const DeadlineRow& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        const GrantCallFields Fields = extract_grant_call_fields(QString::fromUtf8(Row.Text), CallReadingRegion{});
        // An unfound deadline has to be nullopt; an invalid QDate would not compare equal to it.
        EXPECT_EQ(Fields.Deadline, Row.Deadline);
        // Checked for each row, so a date that was read must not leave the flag set, and a call
        // that only announces a decision must not raise it.
        EXPECT_EQ(Fields.IsDeadlineUnread, Row.IsUnread);
    }
}

// The zone a call writes after "hours" or beside a place's time is kept with the time, and
// the moment is read from it.
TEST(GrantCallReading, TheZoneAfterHoursAndAPlacesOffsetIsKept) {
    // The last value is the expected offset from UTC in seconds: CET is one hour, 3600, MESZ two
    // and WIB seven. CET stays at one hour although the date is in June, because the zone is taken
    // as the call writes it. "hours" and "Uhr" are kept as part of the time, but "pukul", which
    // stands before the figure, is not.
    const QList<std::tuple<const char*, const char*, int>> Cases = {
        {"Deadline: 30 June 2027 at 17:00 hours CET", "17:00 hours CET", 60 * 60},
        {"Deadline: 30 June 2027, 5:00 PM Manila time (GMT+8)", "5:00 PM Manila time (GMT+8)", 8 * 60 * 60},
        {"Einsendeschluss: 30. Juni 2027, 17:00 Uhr MESZ", "17:00 Uhr MESZ", 2 * 60 * 60},
        {"Batas waktu pengajuan: 30 Juni 2027 pukul 23.59 WIB", "23.59 WIB", 7 * 60 * 60},
    };
    for (const auto& [Text, Time, OffsetSeconds] : Cases) {
        SCOPED_TRACE(Text);
        const GrantCallFields Fields = extract_grant_call_fields(QString::fromUtf8(Text), CallReadingRegion{});
        EXPECT_EQ(Fields.Deadline, QDate(2027, 6, 30));
        EXPECT_EQ(Fields.DeadlineTime.toStdString(), Time);
        // The kept text goes straight into deadline_moment, so this checks that what the extractor
        // stores can be understood again, with its words and brackets. The date is passed as a
        // constant, so a wrong Deadline does not hide what the time gives.
        const std::optional<QDateTime> Moment = deadline_moment(QDate(2027, 6, 30), Fields.DeadlineTime);
        // Stops the test when there is no moment, since reading through an empty optional on the
        // next line would be undefined.
        ASSERT_TRUE(Moment.has_value());
        EXPECT_EQ(Moment->offsetFromUtc(), OffsetSeconds);
    }
}

// The call's subject is its title, not a generic heading over it, a reference label or a
// lead-in; a letterhead names the donor, in any language, as does the donor's label.
TEST(GrantCallReading, TheTitleIsTheCallsSubjectAndTheLetterheadItsDonor) {
    // Title and Donor are both required for each row. An empty Donor says that the text names
    // none, so a heading or a title must not be taken for it.
    struct TitleRow {
        const char* Name;
        const char* Text;
        const char* Title;
        const char* Donor;
    };
    // The pairs of lines at the top look alike but mean different things: a generic heading over
    // the subject gives no donor, while an organisation over the subject does. So "Call for
    // Project Proposals 2027" is skipped, and "Greenfield Water Foundation" becomes the donor. A
    // year does not disqualify a line, as "Water for All 2027" is still a title. Runs of spaces
    // shrink to one. When only numbers are left, both fields stay empty instead of taking "29".
    const QList<TitleRow> Rows = {
        {"a generic heading with a year over the subject",
         "Call for Project Proposals 2027\nSafe Water for Rural Schools\n\nApplicants must be registered NGOs.\n",
         "Safe Water for Rural Schools", ""},
        {"a year before a generic heading",
         "2027 Call for Concept Notes and Proposals\nYouth Employment in the Sahel\n\nDeadline: 30 June 2027\n",
         "Youth Employment in the Sahel", ""},
        {"a fiscal year before a request for applications",
         "Fiscal Year 2027 Request for Applications\nRural Health Workforce Grants\n\nDeadline: 30 June 2027\n",
         "Rural Health Workforce Grants", ""},
        {"a reference label is no title",
         "U.S. Department of Health and Human Services\nFunding Opportunity Number: HRSA-27-041\n"
         "Rural Maternity Care Networks Program\n\nApplications are due on 30 June 2027.\n",
         "Rural Maternity Care Networks Program", "U.S. Department of Health and Human Services"},
        {"a letterhead over a title without a cue",
         "Greenfield Water Foundation\nWater for All 2027\n\nApplicants must be registered NGOs.\n",
         "Water for All 2027", "Greenfield Water Foundation"},
        {"an Indonesian lead-in is no title",
         "Yayasan Air Bersih Nusantara\nHibah Air Bersih Desa 2027\n\nFokus program:\n- Air minum\n- Sanitasi\n",
         "Hibah Air Bersih Desa 2027", "Yayasan Air Bersih Nusantara"},
        {"an Italian letterhead",
         "Fondazione Comunit\u00e0 Solidale\nBando 2027 per l'inclusione sociale\n\nLe proposte devono pervenire "
         "entro il 30 aprile 2027.\n",
         "Bando 2027 per l'inclusione sociale", "Fondazione Comunit\u00e0 Solidale"},
        {"a Dutch letterhead",
         "Stichting Groene Toekomst\nOproep 2027: Klimaatadaptatie in steden\n\nSluitingsdatum: 1 maart 2027\n",
         "Oproep 2027: Klimaatadaptatie in steden", "Stichting Groene Toekomst"},
        {"a German donor's label",
         "F\u00f6rderaufruf 2027: Digitale Bildung im l\u00e4ndlichen Raum\n\nF\u00f6rdergeber: Stiftung Zukunft "
         "Lernen\nEinsendeschluss: 15. M\u00e4rz 2027\n",
         "F\u00f6rderaufruf 2027: Digitale Bildung im l\u00e4ndlichen Raum", "Stiftung Zukunft Lernen"},
        {"a Hindi letterhead",
         "\u0917\u094d\u0930\u093e\u092e \u0935\u093f\u0915\u093e\u0938 \u092b\u093e\u0909\u0902\u0921\u0947\u0936"
         "\u0928\n\u0938\u094d\u0935\u091a\u094d\u091b \u091c\u0932 \u0905\u0928\u0941\u0926\u093e\u0928 \u0915"
         "\u093e\u0930\u094d\u092f\u0915\u094d\u0930\u092e 2027\n\n\u0905\u0902\u0924\u093f\u092e \u0924\u093f"
         "\u0925\u093f: \u0967\u096b \u092e\u093e\u0930\u094d\u091a \u0968\u0966\u0968\u096d\n",
         "\u0938\u094d\u0935\u091a\u094d\u091b \u091c\u0932 \u0905\u0928\u0941\u0926\u093e\u0928 \u0915\u093e\u0930"
         "\u094d\u092f\u0915\u094d\u0930\u092e 2027",
         "\u0917\u094d\u0930\u093e\u092e \u0935\u093f\u0915\u093e\u0938 \u092b\u093e\u0909\u0902\u0921\u0947\u0936"
         "\u0928"},
        {"words a PDF set wide apart", "Rivers Trust\nClean Water    Grants     2027\n\nDeadline: 15 March 2027\n",
         "Clean Water Grants 2027", "Rivers Trust"},
        // A PDF's page number, or glyphs its fonts map to nothing, over the call's first line
        // are no title.
        {"a page number over the first line",
         "1\nSeed banks for the hill villages\n\nApplicants must be registered NGOs.\n",
         "Seed banks for the hill villages", ""},
        {"unread glyphs and a page number", "\uFFFD\uFFFD\uFFFD\n- 2 -\nSeed banks for the hill villages\n",
         "Seed banks for the hill villages", ""},
        {"nothing but figures", "29\n\n30 31\n", "", ""},
        {"an Arabic donor's label",
         "\u0645\u0646\u062d \u0627\u0644\u0645\u064a\u0627\u0647 \u0627\u0644\u0631\u064a\u0641\u064a\u0629 2027\n\n"
         "\u0627\u0644\u062c\u0647\u0629 \u0627\u0644\u0645\u0627\u0646\u062d\u0629: \u0645\u0624\u0633\u0633\u0629 "
         "\u0627\u0644\u0623\u0645\u0644\n",
         "\u0645\u0646\u062d \u0627\u0644\u0645\u064a\u0627\u0647 \u0627\u0644\u0631\u064a\u0641\u064a\u0629 2027",
         "\u0645\u0624\u0633\u0633\u0629 \u0627\u0644\u0623\u0645\u0644"},
    };
    for (const TitleRow& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        const GrantCallFields Fields = extract_grant_call_fields(QString::fromUtf8(Row.Text), CallReadingRegion{});
        // Compared as UTF-8 bytes, so the scripts without Latin letters need the same code points
        // as the table, not just text that looks the same.
        EXPECT_EQ(Fields.Title.toStdString(), Row.Title);
        EXPECT_EQ(Fields.DonorName.toStdString(), Row.Donor);
    }
}

// A focus heading in the call's own language heads the focus areas, as "Focus areas:" does;
// its items are no points to meet, also in a call whose one list they are.
TEST(GrantCallReading, AFocusHeadingInTheCallsLanguageListsItsFocusAreas) {
    // Shared by the rows that give no items. Keeping the items in English there means that a
    // failure points to the heading's language and not to the list.
    const QStringList ENGLISH_ITEMS = {QStringLiteral("Village water supply"), QStringLiteral("School hygiene")};
    const struct {
        const char* Language;
        const char* Heading;
        // The default initialiser lets most rows stop after the heading; their list is then empty
        // and is replaced in the loop.
        QStringList Items{};  // English ones when none
    } Rows[] = {
        {"English", "Focus areas:"},
        {"German", "F\u00f6rderschwerpunkte:"},
        {"German, without a colon", "Schwerpunkte"},
        {"Dutch", "Speerpunten:"},
        {"Italian", "Aree tematiche:"},
        {"Indonesian", "Bidang fokus:"},
        {"Swahili", "Maeneo ya kipaumbele:"},
        {"Portuguese", "\u00c1reas priorit\u00e1rias:"},
        {"Hindi",
         "\u092a\u094d\u0930\u093e\u0925\u092e\u093f\u0915\u0924\u093e \u0915\u094d\u0937\u0947"
         "\u0924\u094d\u0930:"},
        {"Arabic", "\u0645\u062c\u0627\u0644\u0627\u062a \u0627\u0644\u062a\u0631\u0643\u064a\u0632:"},
        // Items in a script without capitals are no headings set in capitals.
        {"Hindi items",
         "\u092a\u094d\u0930\u093e\u0925\u092e\u093f\u0915\u0924\u093e \u0915\u094d\u0937\u0947\u0924\u094d"
         "\u0930:",
         {QStringLiteral("\u0939\u0948\u0902\u0921\u092a\u0902\u092a \u0915\u0940 \u092e\u0930\u092e\u094d"
                         "\u092e\u0924"),
          QStringLiteral("\u0938\u094d\u0915\u0942\u0932\u094b\u0902 \u092e\u0947\u0902 \u0936\u094c\u091a"
                         "\u093e\u0932\u092f")}},
    };
    for (const auto& Row : Rows) {
        // Each heading is tried twice: with a deadline line after the list, and with nothing after
        // it. In the second form the focus list is the call's one list, where it could most easily
        // be mistaken for the requirements.
        for (const QString& After : {QStringLiteral("\n\nDeadline: 15 March 2027\n"), QStringLiteral("\n")}) {
            // The trace holds the ending as well as the language, because the two passes of a row
            // would otherwise report under the same name.
            SCOPED_TRACE(std::string(Row.Language) + After.toStdString());
            const QStringList Items = Row.Items.isEmpty() ? ENGLISH_ITEMS : Row.Items;
            // For the English row this gives the title, a blank line, "Focus areas:", "- Village
            // water supply" and "- School hygiene", then the ending. The first dash is written out
            // and the join adds the one before each further item.
            const QString Text = QStringLiteral("Call 2027: Clean water\n\n") + QString::fromUtf8(Row.Heading) +
                                 QStringLiteral("\n- ") + Items.join(QStringLiteral("\n- ")) + After;
            const GrantCallFields Fields = extract_grant_call_fields(Text, CallReadingRegion{});
            // Lists are compared item by item and in order, so the dashes must be gone and the
            // heading must not be counted as an area.
            EXPECT_EQ(Fields.FocusAreas, Items) << Fields.Description.toStdString();
            // Taking the first item is sound because the list is never empty: it is either the
            // row's own non-empty list or the two English items.
            EXPECT_FALSE(Fields.KeyPoints.contains(Items.first())) << Fields.KeyPoints.toStdString();
        }
    }
}

// No item of a call's lists is dropped from every field: an item that is no point goes to
// the Description, and the items under a focus heading, not the sentence that leads into
// them, are the focus areas.
TEST(GrantCallReading, EveryListItemReachesAField) {
    // The lists stand under headings of different kinds: about the programme, conditions,
    // priorities, what to send. The test does not say which field an item belongs in, so these
    // rows stay valid if an item moves from one field to another.
    const QList<std::pair<const char*, const char*>> Cases = {
        {"German",
         "Stiftung Zukunft Lernen\nF\u00f6rderaufruf 2027: Digitale Bildung\n\n"
         "\u00dcber das Programm\n"
         "- Lernwerkst\u00e4tten in Grundschulen\n- Tablets f\u00fcr Lehrkr\u00e4fte\n"
         "- Fortbildungen f\u00fcr Eltern\n- Medienkompetenz im Unterricht\n\n"
         "Voraussetzungen\n"
         "- Der Antragsteller muss gemeinn\u00fctzig sein.\n- Ein Eigenanteil von 10 % ist erforderlich.\n\n"
         "Einsendeschluss: 15. M\u00e4rz 2027\n"},
        {"Hindi",
         "\u0917\u094d\u0930\u093e\u092e \u0935\u093f\u0915\u093e\u0938 \u092b\u093e\u0909\u0902\u0921\u0947\u0936"
         "\u0928\n\u0938\u094d\u0935\u091a\u094d\u091b \u091c\u0932 \u0905\u0928\u0941\u0926\u093e\u0928 2027\n\n"
         "\u0915\u093e\u0930\u094d\u092f\u0915\u094d\u0930\u092e \u0915\u0947 \u092c\u093e\u0930\u0947 \u092e\u0947"
         "\u0902\n- \u0939\u0948\u0902\u0921\u092a\u0902\u092a \u0915\u0940 \u092e\u0930\u092e\u094d\u092e\u0924\n"
         "- \u0938\u094d\u0915\u0942\u0932\u094b\u0902 \u092e\u0947\u0902 \u0936\u094c\u091a\u093e\u0932\u092f\n"
         "- \u092a\u093e\u0928\u0940 \u0915\u0940 \u091c\u093e\u0901\u091a\n"},
        {"a funding notice's priorities and what to send",
         "Rural Health Workforce Grants\n\nProgram priorities\n- Training community health workers\n"
         "- Telehealth for remote clinics\n- Retention of rural nurses\n\nWhat to send\n- a simple budget\n"
         "- a one-page summary\n"},
    };
    for (const auto& [Name, Text] : Cases) {
        SCOPED_TRACE(Name);
        const GrantCallFields Fields = extract_grant_call_fields(QString::fromUtf8(Text), CallReadingRegion{});
        // The three fields that can take list items are put into one text. The line breaks between
        // them keep the end of one field from joining the start of the next into a match that
        // neither holds.
        const QString Seen = Fields.Description + u'\n' + Fields.KeyPoints + u'\n' + Fields.FocusAreas.join(u'\n');
        for (const QString& Line : QString::fromUtf8(Text).split(u'\n')) {
            // The expected items are taken from the input itself, so a new row needs no list of
            // its own. Headings, titles and the empty piece after the last line break do not start
            // with a dash and are passed over.
            if (Line.startsWith(QStringLiteral("- "))) {
                // The dash and space are cut off, as the fields hold the bare item. The rest must
                // be found unchanged, with its full stop where it has one, so a shortened or
                // reworded item counts as lost.
                EXPECT_TRUE(Seen.contains(Line.mid(2))) << Line.toStdString() << "\nin\n" << Seen.toStdString();
            }
        }
    }
    // Here the place does matter. A sentence stands between the focus heading and its list, and
    // the heading must still reach past it to the three items.
    const GrantCallFields Focus = extract_grant_call_fields(
        QStringLiteral("Clean Water Fund 2027\n\nFocus areas\nThe Fund supports projects in the following areas:\n"
                       "- Rainwater harvesting\n- School sanitation\n- Water quality testing\n"),
        CallReadingRegion{});
    EXPECT_EQ(Focus.FocusAreas.join(u'|').toStdString(),
              "Rainwater harvesting|School sanitation|Water quality testing");
    // The sentence leading into the list is not dropped either: it goes to the description, so the
    // reader keeps the words that were no area.
    EXPECT_TRUE(Focus.Description.contains(u"The Fund supports projects in the following areas:"))
        << Focus.Description.toStdString();
}

// Every list under a focus heading fills the focus areas, not only the call's first one; a
// list under another heading between them does not.
TEST(GrantCallReading, EveryFocusListFillsTheFocusAreas) {
    // Areas are expected in the order of the text, across lists. In the first row the Eligibility
    // list between the two focus headings must end the first list without blocking the second. In
    // the last row "School sanitation" stands both in the label and in the later list, and is
    // expected once, at its first place, so the result has three areas and not four.
    const struct {
        const char* Name;
        const char* Text;
        const char* Areas;
    } Cases[] = {
        {"two focus headings",
         "Clean Water Fund 2027\n\nThematic areas\n- Rainwater harvesting\n- School sanitation\n\n"
         "Eligibility\n- Applicants must be registered NGOs.\n\nPriorities\n- Water quality testing\n"
         "- Menstrual hygiene\n",
         "Rainwater harvesting|School sanitation|Water quality testing|Menstrual hygiene"},
        {"one heading, two lists each under its lead-in",
         "Clean Water Fund 2027\n\nFocus areas\nThe Fund supports projects in the following areas:\n"
         "- Rainwater harvesting\n- School sanitation\n\nIn its second year the Fund also supports these areas:\n"
         "- Water quality testing\n",
         "Rainwater harvesting|School sanitation|Water quality testing"},
        {"a label's areas and a later list",
         "Clean Water Fund 2027\n\nFocus areas: Rainwater harvesting, School sanitation\n\n"
         "The call runs for two years across the region and funds local groups.\n\nPriorities\n"
         "- Water quality testing\n- School sanitation\n",
         "Rainwater harvesting|School sanitation|Water quality testing"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const GrantCallFields Fields = extract_grant_call_fields(QString::fromUtf8(Case.Text), CallReadingRegion{});
        EXPECT_EQ(Fields.FocusAreas.join(u'|').toStdString(), Case.Areas);
        // "Water quality testing" is in the last focus list of each row. Looking for it here
        // catches a later list that was read as an area but also copied into the description, or
        // sent there instead.
        EXPECT_FALSE(Fields.Description.contains(QStringLiteral("Water quality testing")))
            << Fields.Description.toStdString();
    }
}

// A deadline line in the call's own language is a Deadline point, and its card counts down
// to the date it names; a focus list beside it adds no point.
TEST(GrantCallReading, ADeadlineLineInAnyLanguageIsADeadlineCard) {
    // The seven lines name the same day, 15 March 2027, in their own words and, for Hindi and
    // Arabic, their own digits. One expected date and one expected reason can therefore serve for
    // each row.
    const QList<std::pair<const char*, const char*>> Cases = {
        {"German", "Einsendeschluss: 15. M\u00e4rz 2027"},
        {"Dutch", "Sluitingsdatum: 15 maart 2027"},
        {"Italian", "Scadenza: 15 marzo 2027"},
        {"Indonesian", "Batas waktu pengajuan proposal: 15 Maret 2027"},
        {"Swahili", "Tarehe ya mwisho ya kutuma maombi: 15 Machi 2027"},
        {"Hindi",
         "\u0906\u0935\u0947\u0926\u0928 \u0915\u0940 \u0905\u0902\u0924\u093f\u092e \u0924\u093f\u0925"
         "\u093f: \u0967\u096b \u092e\u093e\u0930\u094d\u091a \u0968\u0966\u0968\u096d"},
        {"Arabic",
         "\u0622\u062e\u0631 \u0645\u0648\u0639\u062f \u0644\u062a\u0642\u062f\u064a\u0645 \u0627\u0644\u0637"
         "\u0644\u0628\u0627\u062a: \u0661\u0665 \u0645\u0627\u0631\u0633 \u0662\u0660\u0662\u0667"},
    };
    // Ends with a blank line, so the deadline line after it starts a block of its own and is not
    // read as a third focus area.
    const QString FOCUS_LIST = QStringLiteral("Focus areas:\n- Village water supply\n- School hygiene\n\n");
    for (const auto& [Name, Line] : Cases) {
        // The empty string adds nothing to the text, so the first pass has the deadline line
        // directly under the title block and the second has the focus list between them.
        for (const QString& Before : {QString(), FOCUS_LIST}) {
            SCOPED_TRACE(std::string(Name) + (Before.isEmpty() ? "" : ", after a focus list"));
            const GrantCallFields Fields = extract_grant_call_fields(
                QStringLiteral("Community Grants 2027\n\n") + Before + QString::fromUtf8(Line) + u'\n',
                CallReadingRegion{});
            // The reason checked below is worked out from this date, so the test stops here if the
            // date is wrong instead of reporting a misleading day count.
            ASSERT_EQ(Fields.Deadline, QDate(2027, 3, 15));
            GrantCall Call;
            Call.Deadline = Fields.Deadline;
            // From 1 March to 15 March is 14 days, the number in the expected reason. As with the
            // timetable test, no profile is given.
            const EligibilityContext Context{std::nullopt, Call, QDate(2027, 3, 1)};
            const QList<ChecklistPoint> Points = generate_checklist(Fields.KeyPoints);
            // Exactly one point is allowed: with the focus list in front, its two items would
            // raise the count to three if they were taken for requirements. The check also has to
            // stop the test, because front() on an empty list is undefined.
            ASSERT_EQ(Points.size(), 1) << Fields.KeyPoints.toStdString();
            EXPECT_EQ(Points.front().Category, QStringLiteral("Deadline"));
            // The reason is expected in the same English words for each row, with the date written
            // out anew as "15 Mar 2027". It depends on the date that was understood and not on the
            // language of the line.
            EXPECT_EQ(evaluate_requirement(Points.front().Text, Context).Reason.toStdString(),
                      "14 days left (due 15 Mar 2027).");
        }
    }
}
