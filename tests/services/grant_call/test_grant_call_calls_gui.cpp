/*
 * Runs sample calls for proposals through extract_grant_call_fields with a reader's region and
 * compares the returned fields with answers written by hand. A large table covers pasted texts,
 * while smaller tests pin single rules such as headings, section limits, percentage caps and
 * sentence ends. Others turn block lists into a Word file, convert that to PDF with LibreOffice
 * and require the readings to agree with the pasted text. Checklists are compared as plain text
 * built from the KeyPoints field. The conversion tests skip themselves where soffice is absent and
 * keep their files in temporary folders.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <tuple>

#include "screens/grant_call_intake/call_file_text.h"
#include "services/exporters/docx_exporter.h"
#include "services/grant_call/grant_call_extractor.h"
#include "services/import/doc/document_text_extractor.h"
#include "services/package/docx_package.h"
#include "tests/support/external_tool.h"
#include "tests/support/pdf_fixtures.h"
#include "tests/support/sample_call_texts.h"

// Whole calls for proposals in the shapes public funders write them, read through the
// entry the form uses with the reader's region, and every field a careful reader would
// write down (empty where the call does not tell).

namespace {

// One call and the answers expected from it. Rows are filled by position, so a new field belongs
// at the end with a default value; placed earlier it would shift the values of the existing rows.
// Title, Donor and Currency are compared with a std::string and must not be null, whereas Points
// may be.
struct CallRow {
    const char* Name;
    CallReadingRegion Region;
    QString Text;
    const char* Title;
    const char* Donor;
    // Compared in order, so the areas are listed as the call lists them and in the call's own
    // spelling.
    QStringList FocusAreas;
    // The ceiling for one grant, not the sum given out in all: the Indian call with an outlay of 5
    // crore and grants of 25 lakh to 1 crore expects 10000000, which is 1 crore. std::nullopt
    // means that no ceiling may be reported, a different answer from zero.
    std::optional<double> Amount;
    // May be set although Amount is not: the call that awards £300,000 in total and names no
    // ceiling expects std::nullopt together with GBP.
    const char* Currency;
    // With two stages this is the date of the first one: concept notes due on 14 May 2027 win over
    // full proposals due on 30 September 2027. An opening date, a webinar or a "last updated" line
    // does not count, so a call open on a rolling basis expects std::nullopt.
    std::optional<QDate> Deadline;
    // Set for the call that mentions a past total of $180,000 and an average grant of $12,000 but
    // no maximum. A row that states Points has to write this value out too, because Points comes
    // after it.
    bool IsCeilingUnclear = false;
    // The checklist, one "Category: point" a line, where the row states it.
    const char* Points = nullptr;
};

// The four strings of a region are a digit grouping style, a date order, the reader's own currency
// and a country code. Indian grouping puts a comma after the first lakh digits, so INR 8,00,000
// has to be read as 800000.
const CallReadingRegion INDIA{"INDIAN", "DMY", "INR", "IN"};
// The month-first order decides dates written in figures: 01/12/2027 is 12 January 2027 for this
// reader, where a day-first region would make it 1 December.
const CallReadingRegion UNITED_STATES{"US", "MDY", "USD", "US"};
// Also reads calls in euros and US dollars, so the region's KES has to give way to a currency the
// text names.
const CallReadingRegion KENYA{"US", "DMY", "KES", "KE"};
// Digits are grouped by spaces, so "150 000 €" is 150000 and not 150 followed by a stray group.
// The Spanish and Portuguese list calls further down are read with this region too.
const CallReadingRegion FRANCE{"SPACE", "DMY", "EUR", "FR"};
const CallReadingRegion UGANDA{"US", "DMY", "UGX", "UG"};
const CallReadingRegion AUSTRALIA{"US", "DMY", "AUD", "AU"};
const CallReadingRegion UNITED_KINGDOM{"US", "DMY", "GBP", "GB"};
// Spaces group the digits here as well, and the rand sign may touch the figure: R500 000 has to
// give 500000 in ZAR.
const CallReadingRegion SOUTH_AFRICA{"SPACE", "DMY", "ZAR", "ZA"};
// Chosen because its own currency is a dollar too. The three rows read with it share the same
// amounts, $10,000 to $40,000, and differ in whether the text names Liberia or its currency; LRD
// is expected just for the one that says "Liberian dollars".
const CallReadingRegion LIBERIA{"US", "DMY", "LRD", "LR"};
// Dots group the digits in this style, so COP 200.000.000 is two hundred million. Reading the
// first dot as a decimal point would leave 200.
const CallReadingRegion COLOMBIA{"EU", "DMY", "COP", "CO"};
// Year-first order, needed for dates such as "2027. 4. 16.", which means 16 April 2027; the
// trailing dot belongs to the date and the sentence may end with it as well.
const CallReadingRegion JAPAN{"US", "ISO", "JPY", "JP"};
const CallReadingRegion KOREA{"US", "ISO", "KRW", "KR"};
const CallReadingRegion BANGLADESH{"US", "DMY", "BDT", "BD"};
// Its grouping style is the European one, yet the call read with it writes EUR 300,000 in the
// English manner and expects 300000. The region's style therefore cannot simply be forced on a
// figure.
const CallReadingRegion SERBIA{"EU", "DMY", "RSD", "RS"};

// A call also read from its Word file and its PDF.
const QList<CallBlock> GRANT_WINDOWS_CALL = {
    {CallBlock::Paragraph, "Ubuntu Community Trust"},
    {CallBlock::Paragraph, "Community Development Grants 2027"},
    {CallBlock::Paragraph, "Funding windows"},
    {CallBlock::TableRow, "Window\tMinimum grant\tMaximum grant"},
    {CallBlock::TableRow, "Seed\tZAR 20 000\tZAR 100 000"},
    {CallBlock::TableRow, "Growth\tZAR 100 001\tZAR 500 000"},
    {CallBlock::Paragraph, "Closing date: 31 July 2027"},
};

// Built on the first call and kept for the rest of the run, so the region constants and block
// lists that the rows copy from are already initialised by then. A row needs a Name that tells it
// apart, since that is what a failure prints.
const QList<CallRow>& call_rows() {
    // Some rows differ from a neighbour in a single respect and are best changed together. The
    // three Hartwell calls about totals and ceilings show it: two windows of £5,000 and £50,000
    // give 50000, a £300,000 total beside £25,000 per grant gives 25000, and the same total alone
    // gives no amount.
    static const QList<CallRow> Rows = {
        {"EU programme call with numbered chapters",
         KENYA,
         pasted_text(EU_CHAPTERS_CALL),
         "Civil Society Organisations as Actors of Governance in East Africa",
         "European Commission",
         {"local governance", "access to justice", "media freedom"},
         750000,
         "EUR",
         QDate(2027, 4, 15)},
        {"US federal funding notice with US dates and a long eligibility section",
         UNITED_STATES,
         "U.S. Department of State\n"
         "Bureau of Democracy, Human Rights, and Labor\n\n"
         "Notice of Funding Opportunity: Labor Rights in Supply Chains\n\n"
         "Funding Opportunity Number: DRL-27-014\n"
         "Issue date: 12/01/2026\n"
         "Application Deadline: 01/12/2027, 11:59 p.m. Eastern Time\n\n"
         "Estimated Total Program Funding: $4,500,000\n"
         "Award Ceiling: $1,500,000\n"
         "Award Floor: $500,000\n\n"
         "C. Eligibility Information\n"
         "Eligible applicants are U.S.-based and foreign non-profit organizations, including non-governmental "
         "organizations, with a demonstrated track record of work on labor rights. Applicants must have a UEI "
         "number and be registered in SAM.gov before submitting. For-profit entities are not eligible. Cost sharing "
         "is not required. Applicants may submit no more than two proposals.\n",
         "Notice of Funding Opportunity: Labor Rights in Supply Chains",
         "U.S. Department of State",
         {},
         1500000,
         "USD",
         QDate(2027, 1, 12)},
        {"UN agency call for expressions of interest",
         KENYA,
         "CALL FOR EXPRESSIONS OF INTEREST\n"
         "Partnership for Community Nutrition in Turkana County\n\n"
         "UNICEF Kenya invites civil society organisations to express their interest in becoming partners for the "
         "programme, funded by the European Union.\n\n"
         "Focus areas: infant feeding; micronutrient supplementation; nutrition surveillance\n\n"
         "The indicative budget for the partnership is USD 400,000.\n"
         "Expressions of interest must be submitted no later than 28 February 2027 through the UN Partner Portal.\n",
         "Partnership for Community Nutrition in Turkana County",
         "UNICEF Kenya",
         {"infant feeding", "micronutrient supplementation", "nutrition surveillance"},
         400000,
         "USD",
         QDate(2027, 2, 28)},
        {"UK foundation one-page call in pounds",
         UGANDA,
         pasted_text(UK_FOUNDATION_CALL),
         "Small Grants for Community Health 2027",
         "The Hollybrook Foundation",
         {"Mental health peer support", "Community health workers", "Health rights advocacy"},
         20000,
         "GBP",
         QDate(2027, 5, 14)},
        {"Indian CSR call in lakh and crore",
         INDIA,
         "Tarang Industries Limited\n"
         "CSR Grant Call 2027-28: Skilling Rural Youth\n\n"
         "Total CSR outlay for this call: \u20b95 crore\n"
         "Grant size: \u20b925 lakh to \u20b91 crore per project\n\n"
         "Priority areas: vocational training, apprenticeships, digital literacy\n\n"
         "Eligibility\n"
         "- Registered under Section 8 or as a trust or society for at least 3 years\n"
         "- Valid 12A, 80G and CSR-1 registration\n\n"
         "Last date for submission: 31/03/2027\n",
         "CSR Grant Call 2027-28: Skilling Rural Youth",
         "Tarang Industries Limited",
         {"vocational training", "apprenticeships", "digital literacy"},
         10000000,
         "INR",
         QDate(2027, 3, 31)},
        {"French call in euros",
         FRANCE,
         "Fondation Solidarit\u00e9 Rurale\n"
         "Appel \u00e0 projets 2027 : Agriculture familiale au Sahel\n\n"
         "La fondation soutient des projets d'agro\u00e9cologie et de gestion de l'eau.\n"
         "Montant maximum : 150 000 \u20ac par projet.\n"
         "Date limite de d\u00e9p\u00f4t : 30 avril 2027.\n",
         "Appel \u00e0 projets 2027 : Agriculture familiale au Sahel",
         "Fondation Solidarit\u00e9 Rurale",
         {},
         150000,
         "EUR",
         QDate(2027, 4, 30)},
        {"deadline with a time and a time zone, month first",
         KENYA,
         "Open Call for Proposals: Climate Adaptation Innovation Fund\n\n"
         "The Climate Adaptation Innovation Fund is pleased to announce its third round. A webinar for applicants "
         "takes place on March 2, 2027.\n"
         "Proposals are due by 11:59 p.m. EST on April 21, 2027. Late proposals will not be considered.\n"
         "Awards of up to USD 250,000 per project are available.\n",
         "Open Call for Proposals: Climate Adaptation Innovation Fund",
         "",
         {},
         250000,
         "USD",
         QDate(2027, 4, 21)},
        {"required sections and word limits as a table",
         KENYA,
         pasted_text(SECTIONS_TABLE_CALL),
         "Request for Proposals: Girls' Secondary Education Bursaries",
         "",
         {},
         std::nullopt,
         "",
         QDate(2027, 6, 30)},
        {"letterhead above a request for proposals, amounts with no ceiling named",
         AUSTRALIA,
         "Riverina Community Foundation\n"
         "Request for Proposals: Drought Recovery Grants\n\n"
         "In 2026 we distributed $180,000 to 14 groups in rural Australia; the average grant was $12,000.\n"
         "Applications close 5 March 2027.\n",
         "Request for Proposals: Drought Recovery Grants",
         "Riverina Community Foundation",
         {},
         std::nullopt,
         // The call names the country, never its dollar: the form shows the amounts as US
         // dollars and says so.
         "USD",
         QDate(2027, 3, 5),
         true},
        {"a programme supported by unnamed funders, scope of work lead-in",
         KENYA,
         "Youth Climate Action Call 2027\n\n"
         "The programme is supported by European foundations.\n"
         "Scope of work: proposals should focus on:\n"
         "- Tree planting with schools\n"
         "- Youth climate journalism\n\n"
         "Maximum grant: KES 2,000,000. The deadline for applications is 31 January 2027.\n",
         "Youth Climate Action Call 2027",
         "",
         {"Tree planting with schools", "Youth climate journalism"},
         2000000,
         "KES",
         QDate(2027, 1, 31)},
        {"opening date and a closing date in a key dates table",
         UNITED_STATES,
         "Harbor Light Fund\n"
         "Community Resilience Grants 2027\n\n"
         "Program Focus\n"
         "1. Disaster preparedness\n"
         "2. Food security\n\n"
         "Key dates\n"
         "Applications open\tJan. 5, 2027\n"
         "Information webinar\tJanuary 19, 2027\n"
         "Closing date\tFebruary 26, 2027\n\n"
         "Grants range from $10,000 to $75,000.\n",
         "Community Resilience Grants 2027",
         "Harbor Light Fund",
         {"Disaster preparedness", "Food security"},
         75000,
         "USD",
         QDate(2027, 2, 26)},
        {"a call with no date and one amount in another currency",
         INDIA,
         "Global Literacy Partnership\n"
         "Call for Concept Notes: Mother-Tongue Reading\n\n"
         "The Global Literacy Partnership invites concept notes from organisations working on early-grade reading.\n"
         "Each grant is worth 80,000 dollars over two years.\n",
         "Call for Concept Notes: Mother-Tongue Reading",
         "Global Literacy Partnership",
         {},
         80000,
         "USD",
         std::nullopt},
        {"two title lines of equal strength: the first wins",
         KENYA,
         "Call for Proposals: Safe Water for Clinics\n"
         "Call for Applications: Clinic Water Round Two\n\n"
         "Grants of up to KES 500,000. Deadline: 10 October 2027.\n",
         "Call for Proposals: Safe Water for Clinics",
         "",
         {},
         500000,
         "KES",
         QDate(2027, 10, 10)},
        {"a four-line letterhead without a blank line",
         INDIA,
         "Sahyadri Water Trust\n"
         "14 Lake Road, Pune\n"
         "Maharashtra 411001\n"
         "Clean Wells Grant Call 2027\n"
         "Sahyadri Water Trust invites proposals from registered NGOs working on drinking water in villages of "
         "the Western Ghats.\n"
         "Grants of up to INR 8,00,000. Last date: 15 August 2027.\n",
         "Clean Wells Grant Call 2027",
         "Sahyadri Water Trust",
         {},
         800000,
         "INR",
         QDate(2027, 8, 15)},
        {"a community fund open on a rolling basis, its page dated",
         UNITED_KINGDOM,
         QString::fromUtf8(ROLLING_CALL),
         "Awards for All: Community Grants",
         "Greenway Community Fund",
         {},
         20000,
         "GBP",
         std::nullopt},
        {"a bilateral agency's two-stage call",
         KENYA,
         pasted_text(TWO_STAGE_CALL),
         "Call for Proposals: Inclusive Vocational Training in East Africa",
         "Nordland Development Cooperation Agency",
         {},
         500000,
         "EUR",
         QDate(2027, 5, 14)},
        // The ceiling's rules: of two windows the larger window's ceiling, never the sum
        // the funder gives out in all; a table's maximum column.
        {"two grant windows, each with its own ceiling",
         UNITED_KINGDOM,
         "Hartwell Trust\n"
         "Community Grants Programme 2027\n\n"
         "Small grants up to \u00a35,000, large grants up to \u00a350,000.\n"
         "Closing date: 12 March 2027\n",
         "Community Grants Programme 2027",
         "Hartwell Trust",
         {},
         50000,
         "GBP",
         QDate(2027, 3, 12)},
        {"a total to give out and a ceiling per grant",
         UNITED_KINGDOM,
         "Hartwell Trust\n"
         "Community Grants Programme 2027\n\n"
         "We will award \u00a3300,000 in total this year. Each grant is worth up to \u00a325,000.\n"
         "Closing date: 12 March 2027\n",
         "Community Grants Programme 2027",
         "Hartwell Trust",
         {},
         25000,
         "GBP",
         QDate(2027, 3, 12)},
        {"a total to give out and no ceiling",
         UNITED_KINGDOM,
         "Hartwell Trust\n"
         "Community Grants Programme 2027\n\n"
         "We will award \u00a3300,000 in total this year to groups across the county.\n"
         "Closing date: 12 March 2027\n",
         "Community Grants Programme 2027",
         "Hartwell Trust",
         {},
         std::nullopt,
         "GBP",
         QDate(2027, 3, 12)},
        {"a South African trust with its grant windows in a table",
         SOUTH_AFRICA,
         pasted_text(GRANT_WINDOWS_CALL),
         "Community Development Grants 2027",
         "Ubuntu Community Trust",
         {},
         500000,
         "ZAR",
         QDate(2027, 7, 31)},
        {"a UN call with two lots in a table, the duration after the ceiling",
         KENYA,
         "Call for Proposals: Community Nutrition and Water in Arid Counties\n\n"
         "The programme funds two lots.\n\n"
         "Lot\tMaximum grant\tDuration\n"
         "Lot 1: Nutrition\tUSD 400,000\t24 months\n"
         "Lot 2: Water\tUSD 250,000\t18 months\n\n"
         "Deadline for applications: 30 June 2027\n",
         "Call for Proposals: Community Nutrition and Water in Arid Counties",
         "",
         {},
         400000,
         "USD",
         QDate(2027, 6, 30)},
        // A "$" is the reader's own dollar only when the call names that currency: naming the
        // country is not enough, a US charity's grants to Liberia are in US dollars.
        {"a US charity's dollars read in Liberia",
         LIBERIA,
         "Bridgewater Family Foundation\n"
         "Community Health Grants 2027\n\n"
         "Grants range from $10,000 to $40,000.\n"
         "Closing date: 30 April 2027\n",
         "Community Health Grants 2027",
         "Bridgewater Family Foundation",
         {},
         40000,
         "USD",
         QDate(2027, 4, 30)},
        {"a US charity's dollars for groups in Liberia read in Liberia",
         LIBERIA,
         "Bridgewater Family Foundation\n"
         "Community Health Grants 2027\n\n"
         "Grants to community groups in Liberia range from $10,000 to $40,000.\n"
         "Closing date: 30 April 2027\n",
         "Community Health Grants 2027",
         "Bridgewater Family Foundation",
         {},
         40000,
         "USD",
         QDate(2027, 4, 30)},
        {"a Liberian fund's dollars read in Liberia",
         LIBERIA,
         "Monrovia Community Fund\n"
         "Community Health Grants 2027\n\n"
         "Grants to community groups range from $10,000 to $40,000 (Liberian dollars).\n"
         "Closing date: 30 April 2027\n",
         "Community Health Grants 2027",
         "Monrovia Community Fund",
         {},
         40000,
         "LRD",
         QDate(2027, 4, 30)},
        // Other languages, dates and currencies.
        {"a Spanish call from Colombia",
         COLOMBIA,
         pasted_text(SPANISH_CALL),
         "Convocatoria 2027: Agua y saneamiento rural",
         "Fundaci\u00f3n Andina para el Desarrollo",
         {},
         200000000,
         "COP",
         QDate(2027, 4, 30)},
        {"a Japanese foundation in yen with a dotted date",
         JAPAN,
         "Sakura Civil Society Foundation\n"
         "Community Care Grant Programme 2027\n\n"
         "Grants of up to 3,000,000 yen per project.\n"
         "Applications must be received by 2027. 4. 16.\n",
         "Community Care Grant Programme 2027",
         "Sakura Civil Society Foundation",
         {},
         3000000,
         "JPY",
         QDate(2027, 4, 16)},
        {"a Japanese call written in Japanese figures",
         JAPAN,
         "Sakura Civil Society Foundation\n"
         "Community Care Grant Programme 2027\n\n"
         "Maximum grant: 3,000,000\u5186\n"
         "Deadline: 2027\u5e744\u670816\u65e5\n",
         "Community Care Grant Programme 2027",
         "Sakura Civil Society Foundation",
         {},
         3000000,
         "JPY",
         QDate(2027, 4, 16)},
        {"a Korean agency with a dotted date and won",
         KOREA,
         "Hanbit Civil Society Partnership Agency\n"
         "Call for Proposals: Digital Inclusion for Older People\n\n"
         "Grants of up to 50,000,000 won per project (\u20a9 50,000,000).\n"
         "Deadline: 2027. 4. 16. 18:00 (KST)\n",
         "Call for Proposals: Digital Inclusion for Older People",
         "Hanbit Civil Society Partnership Agency",
         {},
         50000000,
         "KRW",
         QDate(2027, 4, 16)},
        {"a Kenyan foundation in Kshs.",
         KENYA,
         "Tujenge Foundation\n"
         "Youth Livelihoods Grants 2027\n\n"
         "Grants of up to Kshs. 1,500,000 per organisation.\n"
         "Applications should reach us by 15 March 2027.\n",
         "Youth Livelihoods Grants 2027",
         "Tujenge Foundation",
         {},
         1500000,
         "KES",
         QDate(2027, 3, 15)},
        {"a Kenyan foundation in Ksh",
         KENYA,
         "Tujenge Foundation\n"
         "Youth Livelihoods Grants 2027\n\n"
         "Grants of up to Ksh 800,000 per organisation.\n"
         "Apply by 30 June 2027\n",
         "Youth Livelihoods Grants 2027",
         "Tujenge Foundation",
         {},
         800000,
         "KES",
         QDate(2027, 6, 30)},
        {"a South African trust in rand",
         SOUTH_AFRICA,
         "Ubuntu Community Trust\n"
         "Community Development Grants 2027\n\n"
         "Grants of up to R500 000 per organisation.\n"
         "Applications must be received by 31 July 2027.\n",
         "Community Development Grants 2027",
         "Ubuntu Community Trust",
         {},
         500000,
         "ZAR",
         QDate(2027, 7, 31)},
        {"a European call with a spaced amount that closes at an hour",
         KENYA,
         "Baltic Sea Civil Society Fund\n"
         "Call for Proposals 2027: Coastal Communities\n\n"
         "Grants of up to EUR 50 000 per project.\n"
         "The call closes at 12:00 CET on 15 May 2027.\n",
         "Call for Proposals 2027: Coastal Communities",
         "Baltic Sea Civil Society Fund",
         {},
         50000,
         "EUR",
         QDate(2027, 5, 15)},
        {"a UK trust with an hour and a weekday",
         UNITED_KINGDOM,
         "Hartwell Trust\n"
         "Community Grants Programme 2027\n\n"
         "Grants of up to \u00a315,000.\n"
         "Applications must be submitted by 5 pm on Friday 12 March 2027 (UK time).\n",
         "Community Grants Programme 2027",
         "Hartwell Trust",
         {},
         15000,
         "GBP",
         QDate(2027, 3, 12)},
        // Titles and donors: a generic heading with its acronym heads the subject line; a
        // letterhead in capitals, an acronym alone, a "Facility" or a "Collaborative" is the
        // donor; focus lists under the lead-ins calls write.
        {"a US notice of funding opportunity with its acronym",
         UNITED_STATES,
         "U.S. Department of State\n"
         "Notice of Funding Opportunity (NOFO)\n"
         "Strengthening Local Health Systems in the Sahel\n\n"
         "Award Ceiling: $2,000,000\n"
         "Application Deadline: March 15, 2027\n",
         "Strengthening Local Health Systems in the Sahel",
         "U.S. Department of State",
         {},
         2000000,
         "USD",
         QDate(2027, 3, 15)},
        {"a letterhead in capitals over a call for expressions of interest",
         SERBIA,
         "EUROPEAN COMMISSION\n"
         "CALL FOR EXPRESSIONS OF INTEREST (EOI)\n"
         "Support to Independent Media in the Western Balkans\n\n"
         "Thematic priorities:\n"
         "- Investigative journalism\n"
         "- Media literacy\n\n"
         "Grants of up to EUR 300,000 per action. Deadline: 2 June 2027\n",
         "Support to Independent Media in the Western Balkans",
         "EUROPEAN COMMISSION",
         {"Investigative journalism", "Media literacy"},
         300000,
         "EUR",
         QDate(2027, 6, 2)},
        {"an agency's acronym as its letterhead, a deadline with an hour and a city's time",
         BANGLADESH,
         "UNDP\n"
         "Call for Proposals: Youth Climate Innovation in Bangladesh\n\n"
         "Grants of up to USD 50,000.\n"
         "Deadline: 17:00 Dhaka time, 15 May 2027\n",
         "Call for Proposals: Youth Climate Innovation in Bangladesh",
         "UNDP",
         {},
         50000,
         "USD",
         QDate(2027, 5, 15)},
        {"a facility as the funder, the trust's focus lead-in",
         UNITED_KINGDOM,
         "Global Water Facility\n"
         "Small Grants Round 2027\n\n"
         "The Trust funds:\n"
         "- Rural water supply\n"
         "- School sanitation\n\n"
         "Grants of up to \u00a310,000. Closing date: 1 May 2027\n",
         "Small Grants Round 2027",
         "Global Water Facility",
         {"Rural water supply", "School sanitation"},
         10000,
         "GBP",
         QDate(2027, 5, 1)},
        {"a funders' collaborative, Spanish focus lines",
         COLOMBIA,
         "Colectivo Andino de Donantes Collaborative\n"
         "Convocatoria 2027: J\u00f3venes y territorio\n\n"
         "L\u00edneas tem\u00e1ticas:\n"
         "- Liderazgo juvenil\n"
         "- Medios comunitarios\n\n"
         "Fecha l\u00edmite: 15 de junio de 2027\n",
         "Convocatoria 2027: J\u00f3venes y territorio",
         "Colectivo Andino de Donantes Collaborative",
         {"Liderazgo juvenil", "Medios comunitarios"},
         std::nullopt,
         "",
         QDate(2027, 6, 15)},
        {"French focus lines with a spaced colon",
         FRANCE,
         "Fondation Terre Solidaire\n"
         "Appel \u00e0 projets 2027 : S\u00e9curit\u00e9 alimentaire\n\n"
         "Th\u00e9matiques prioritaires :\n"
         "- Agro\u00e9cologie\n"
         "- Gestion de l'eau\n\n"
         "Date limite : 30 avril 2027\n",
         "Appel \u00e0 projets 2027 : S\u00e9curit\u00e9 alimentaire",
         "Fondation Terre Solidaire",
         {"Agro\u00e9cologie", "Gestion de l'eau"},
         std::nullopt,
         "",
         QDate(2027, 4, 30)},
        {"a fund named above the trust that gives it, open on a rolling basis",
         UNITED_KINGDOM,
         "Community Spaces Fund\n"
         "The Greenway Community Trust\n"
         "The Community Spaces Fund gives grants of up to \u00a310,000 to community groups in England that care for "
         "local green spaces.\n"
         "Who can apply\n"
         "Registered charities and community groups with a constitution.\n"
         "How to apply\n"
         "There is no deadline. You can apply at any time; the fund is open on a rolling basis and decisions take "
         "eight weeks.\n"
         "Last updated: 3 February 2027\n",
         "Community Spaces Fund",
         "The Greenway Community Trust",
         {},
         10000,
         "GBP",
         std::nullopt},
        {"a pasted call with its funder under the title and headings without blank lines",
         KENYA,
         "Resilient Rivers Programme 2027\n"
         "Nordic Development Partnership\n"
         "The Resilient Rivers Programme supports civil society organisations in Kenya, Uganda and Tanzania "
         "working on river basin management and community water security.\n"
         "Funding\n"
         "Grants of up to EUR 250,000 per project for up to three years.\n"
         "Timeline\n"
         "Deadline for concept notes: 14 May 2027\n"
         "Deadline for full proposals (invited applicants only): 30 September 2027\n"
         "Requirements\n"
         "- Executive summary (maximum 1 page)\n"
         "- Applicants must be registered non-profit organisations with at least three years of audited accounts\n"
         "- Indirect costs may not exceed 7% of direct costs\n",
         "Resilient Rivers Programme 2027",
         "Nordic Development Partnership",
         {},
         250000,
         "EUR",
         QDate(2027, 5, 14),
         false,
         "Deadline: Deadline for concept notes: 14 May 2027\n"
         "Deadline: Deadline for full proposals (invited applicants only): 30 September 2027\n"
         "Documents: Executive summary (maximum 1 page)\n"
         "Eligibility: Applicants must be registered non-profit organisations with at least three years of audited "
         "accounts\n"
         "Budget: Indirect costs may not exceed 7% of direct costs"},
    };
    // The reference stays valid after the return because the list has static storage.
    return Rows;
}

}  // namespace

namespace {

// The call's checklist, one "Category: point" a line.
std::string filed_points(const GrantCallFields& Fields) {
    // The checklist is generated from the KeyPoints text and its order is kept, so one string
    // comparison checks the number of points, their categories, their wording and their sequence
    // together.
    QStringList Points;
    for (const ChecklistPoint& Point : generate_checklist(Fields.KeyPoints)) {
        // The category is added in front even when the point's own text starts with the same word.
        // A call line "Deadline: 30 June 2027" filed under Deadline thus becomes "Deadline:
        // Deadline: 30 June 2027", and the expected texts repeat the word for that reason.
        Points << Point.Category + QStringLiteral(": ") + Point.Text;
    }
    // Lines are joined without a closing newline, so an expected text must not end in one. No
    // points give an empty string.
    return Points.join(u'\n').toStdString();
}

// The category of each of the call's points, in order.
QStringList categories_of(const GrantCallFields& Fields) {
    // Repeated categories are kept, one entry for each point, so two lists match when the calls
    // have equally many points filed the same way, whatever their words are.
    QStringList Categories;
    for (const ChecklistPoint& Point : generate_checklist(Fields.KeyPoints)) {
        Categories << Point.Category;
    }
    return Categories;
}

}  // namespace

// Feeds each table row to the extractor and checks its fields one by one. The checks are EXPECT
// and not ASSERT, so a wrong title does not hide a wrong deadline in the same row or stop the rows
// after it.
TEST(GrantCallCalls, EachCallGivesEveryFieldACarefulReaderWouldWriteDown) {
    for (const CallRow& Row : call_rows()) {
        // Attaches the row's name to failures in this pass of the loop; without it the line number
        // alone would not tell which call failed.
        SCOPED_TRACE(Row.Name);
        // The region is the second half of the input: the same text can give another date or
        // currency for another reader.
        const GrantCallFields Fields = extract_grant_call_fields(Row.Text, Row.Region);
        // Both sides are UTF-8 bytes, so accented titles match exactly and a failure prints text
        // that can be read.
        EXPECT_EQ(Fields.Title.toStdString(), Row.Title);
        EXPECT_EQ(Fields.DonorName.toStdString(), Row.Donor);
        // Joining with a bar turns the list into one readable string while still showing where one
        // area ends and the next begins. It works because none of the expected areas contains a
        // bar.
        EXPECT_EQ(Fields.FocusAreas.join(u'|').toStdString(), Row.FocusAreas.join(u'|').toStdString());
        // Two optionals are equal when both are empty or both hold the same number. The amounts
        // are whole numbers far below the limit at which a double loses exactness, so no tolerance
        // is needed. On failure the funding text is printed beside the number, which shows what
        // the amount was read from.
        EXPECT_EQ(Fields.MaxFundingAmount, Row.Amount) << Fields.MaxFunding.toStdString();
        EXPECT_EQ(Fields.MaxFundingCurrency.toStdString(), Row.Currency);
        // An empty expectation is a check as well: a date found in a rolling call fails here.
        EXPECT_EQ(Fields.Deadline, Row.Deadline);
        EXPECT_EQ(Fields.IsCeilingUnclear, Row.IsCeilingUnclear);
        // Most rows leave the checklist unstated. Comparing a std::string with a null pointer is
        // undefined, so the guard has to stay in front of the comparison.
        if (Row.Points != nullptr) {
            EXPECT_EQ(filed_points(Fields), Row.Points);
        }
        // A chapter heading is never a requirement.
        for (const ChecklistPoint& Point : generate_checklist(Fields.KeyPoints)) {
            // The comparison is case-sensitive, so a point that uses "background" in an ordinary
            // sentence passes while the capitals of a chapter heading fail. It runs for rows
            // without a stated checklist too.
            EXPECT_FALSE(Point.Text.contains(u"BACKGROUND") || Point.Text.contains(u"FINANCIAL ALLOCATION"))
                << Point.Text.toStdString();
        }
    }
}

// A table's rows as a PDF's text gives them: a cell a line, a row a paragraph.
QString as_a_pdf_gives_it(const QList<CallBlock>& Blocks) {
    // One entry for each block; a paragraph or list item without a tab passes through unchanged.
    QStringList Paragraphs;
    for (const CallBlock& Block : Blocks) {
        // Tabs separate the cells of a row, so "Seed\tZAR 20 000\tZAR 100 000" turns into three
        // lines that nothing but their closeness ties together. The reader has to rebuild the row
        // from that.
        Paragraphs << QString::fromUtf8(Block.Text).replace(u'\t', u'\n');
    }
    // A blank line between blocks is what keeps the cells of one row apart from those of the next;
    // joining with a single newline would make the whole table one run of lines.
    return Paragraphs.join(QStringLiteral("\n\n")) + u'\n';
}

// Each section keeps its name beside its limit, pasted with its cells on one line or from a
// PDF's text with a cell a line.
TEST(GrantCallCalls, RequiredSectionsWithTheirLimitsAreOneDocumentsPointEach) {
    // Both texts come from the same block list and share one expected checklist, so a change that
    // helps one layout and harms the other shows up at once.
    for (const QString& Text : {pasted_text(SECTIONS_TABLE_CALL), as_a_pdf_gives_it(SECTIONS_TABLE_CALL)}) {
        SCOPED_TRACE(Text.toStdString());
        const GrantCallFields Fields = extract_grant_call_fields(Text, KENYA);
        // A name and its limit are joined by a colon, and the limit keeps its original wording, as
        // in "1,500 words" with its comma and "2 pages" among limits in words. The deadline
        // sentence lies outside the table and comes out as a point of its own after the sections.
        EXPECT_EQ(filed_points(Fields),
                  "Documents: Executive summary: 300 words\n"
                  "Documents: Problem statement: 500 words\n"
                  "Documents: Project design: 1,500 words\n"
                  "Documents: Monitoring and evaluation: 700 words\n"
                  "Documents: Budget narrative: 2 pages\n"
                  "Deadline: Submit your proposal by 30 June 2027.");
    }
    // Asks the predicate directly, apart from any call, for a name followed by a number of words.
    EXPECT_TRUE(is_section_limit_point(QStringLiteral("Problem statement: 500 words")));
    // A number with a unit is not enough: "3 years" measures how long an applicant has been
    // registered, not the length of a section.
    EXPECT_FALSE(is_section_limit_point(QStringLiteral("Applicants must be registered for 3 years")));
}

// A call in French, Spanish or Portuguese with one page limit keeps every other demand of
// its lists: the limit is one point among them.
TEST(GrantCallCalls, ACallsLimitPointKeepsTheOtherRequirementsInItsLanguage) {
    // Points holds the expected texts alone, without categories, in the order in which the call
    // states them. The deadline line closes each list although it stands outside the bulleted
    // demands.
    const struct {
        const char* Name;
        const char* Text;
        QStringList Points;
    } Cases[] = {
        {"French",
         "Fondation Terre Solidaire\n"
         "Appel \u00e0 projets 2027 : S\u00e9curit\u00e9 alimentaire\n\n"
         "Crit\u00e8res d'\u00e9ligibilit\u00e9\n"
         "\u2022 Les organisations doivent \u00eatre enregistr\u00e9es depuis au moins 3 ans.\n"
         "\u2022 Le porteur de projet a son si\u00e8ge en Afrique de l'Ouest.\n\n"
         "Dossier de candidature\n"
         "\u2022 Note conceptuelle : 3 pages maximum\n"
         "\u2022 Les statuts de l'organisation\n"
         "\u2022 Les comptes certifi\u00e9s des deux derniers exercices\n\n"
         "Date limite de d\u00e9p\u00f4t : 30 avril 2027.\n",
         {"Les organisations doivent \u00eatre enregistr\u00e9es depuis au moins 3 ans.",
          "Le porteur de projet a son si\u00e8ge en Afrique de l'Ouest.", "Note conceptuelle : 3 pages maximum",
          "Les statuts de l'organisation", "Les comptes certifi\u00e9s des deux derniers exercices",
          "Date limite de d\u00e9p\u00f4t : 30 avril 2027."}},
        {"Spanish",
         "Fundaci\u00f3n Andina para el Desarrollo\n"
         "Convocatoria 2027: Agua y saneamiento rural\n\n"
         "Requisitos\n"
         "- Las organizaciones deben tener al menos 2 a\u00f1os de constituci\u00f3n legal.\n"
         "- Propuesta t\u00e9cnica: m\u00e1ximo 10 p\u00e1ginas\n"
         "- Certificado de existencia y representaci\u00f3n legal\n\n"
         "Las propuestas se reciben hasta el 30 de abril de 2027.\n",
         {"Las organizaciones deben tener al menos 2 a\u00f1os de constituci\u00f3n legal.",
          "Propuesta t\u00e9cnica: m\u00e1ximo 10 p\u00e1ginas",
          "Certificado de existencia y representaci\u00f3n legal",
          "Las propuestas se reciben hasta el 30 de abril de 2027."}},
        {"Portuguese",
         "Funda\u00e7\u00e3o Semear\n"
         "Edital 2027: Agricultura familiar\n\n"
         "Documenta\u00e7\u00e3o obrigat\u00f3ria\n"
         "- Projeto t\u00e9cnico: no m\u00e1ximo 8 p\u00e1ginas\n"
         "- Estatuto social da organiza\u00e7\u00e3o\n"
         "- As organiza\u00e7\u00f5es devem ter pelo menos 2 anos de exist\u00eancia.\n\n"
         "Prazo de inscri\u00e7\u00e3o: 10 de setembro de 2027\n",
         {"Projeto t\u00e9cnico: no m\u00e1ximo 8 p\u00e1ginas", "Estatuto social da organiza\u00e7\u00e3o",
          "As organiza\u00e7\u00f5es devem ter pelo menos 2 anos de exist\u00eancia.",
          "Prazo de inscri\u00e7\u00e3o: 10 de setembro de 2027"}},
    };
    // The expected lists mix points with a page limit, such as "Note conceptuelle : 3 pages
    // maximum", and points without one, such as the statutes. A reader that kept just the limits
    // once it had found one would return a shorter list and fail.
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        QStringList Points;
        // All three calls are read with the French region, so the Spanish and Portuguese demands
        // have to be recognised from their wording and not from the reader's country.
        for (const ChecklistPoint& Point :
             generate_checklist(extract_grant_call_fields(QString::fromUtf8(Case.Text), FRANCE).KeyPoints)) {
            // The category is left out on purpose of the comparison: this test is about which
            // points survive and how they are worded.
            Points << Point.Text;
        }
        // Joined into one string so that a lost, doubled or reordered point shows in the printed
        // difference.
        EXPECT_EQ(Points.join(u'\n').toStdString(), Case.Points.join(u'\n').toStdString());
    }
}

// A heading over its first paragraph, and a numbered heading whatever its words, heads what
// follows it: never glued to its first sentence, never a requirement of its own. A list of
// countries is one point, the list a writer checks.
TEST(GrantCallCalls, HeadingsStandApartFromWhatTheyHead) {
    // The text holds both kinds of heading: plain ones directly over a paragraph ("Who can apply",
    // "Submission") and numbered ones over a list. The last two sections differ in kind, since the
    // first lists countries and the second lists demands.
    const GrantCallFields Fields = extract_grant_call_fields(
        QStringLiteral("Harbor Light Fund\n"
                       "Community Resilience Grants 2027\n\n"
                       "Who can apply\n"
                       "Civil society organisations registered in Kenya or Uganda with an annual income below EUR "
                       "500 000 may apply.\n\n"
                       "Submission\n"
                       "Proposals must be submitted by e-mail to grants@example.org.\n\n"
                       "3. Eligible countries\n"
                       "- Kenya\n"
                       "- Uganda\n\n"
                       "6. Concept note format\n"
                       "- Written in English or French\n"
                       "- Signed by the legal representative\n\n"
                       "Deadline: 30 June 2027\n"),
        KENYA);
    // The two country items become one point behind their heading, with the "3." dropped:
    // "Eligible countries: Kenya, Uganda". The items under "6. Concept note format" stay separate
    // and their heading disappears. The other headings are absent as well, so no point starts with
    // "Who can apply" or "Submission".
    EXPECT_EQ(filed_points(Fields),
              "Eligibility: Civil society organisations registered in Kenya or Uganda with an annual income below "
              "EUR 500 000 may apply.\n"
              "Eligibility: Proposals must be submitted by e-mail to grants@example.org.\n"
              "Eligibility: Eligible countries: Kenya, Uganda\n"
              "Eligibility: Written in English or French\n"
              "Eligibility: Signed by the legal representative\n"
              "Deadline: Deadline: 30 June 2027");
    // Kenya occurs both in the sentence on who may apply and in the country list. Finding it in
    // the description would mean that a requirement was copied or left there.
    EXPECT_FALSE(Fields.Description.contains(u"Kenya")) << Fields.Description.toStdString();
}

// A share of the budget the call caps is a point of the checklist, where the budget's own
// check finds it.
TEST(GrantCallCalls, PercentageCapsArePointsOfTheChecklist) {
    // The caps sit in the middle of a running paragraph, behind a sentence that asks for nothing,
    // so they have to be picked out sentence by sentence.
    const GrantCallFields Fields = extract_grant_call_fields(
        QStringLiteral("Hartwell Trust\n"
                       "Community Grants Programme 2027\n\n"
                       "The Trust supports community groups across the county. Indirect costs may not exceed 12% "
                       "of direct costs. The Trust will not fund more than 90% of the total project cost.\n\n"
                       "Closing date: 12 March 2027\n"),
        UNITED_KINGDOM);
    // The opening sentence about supporting community groups is missing from the expected text,
    // and each cap is its own Budget point with its full stop and percentage kept. "12% of direct
    // costs" and "90% of the total project cost" are different limits and must not be merged.
    EXPECT_EQ(filed_points(Fields),
              "Budget: Indirect costs may not exceed 12% of direct costs.\n"
              "Budget: The Trust will not fund more than 90% of the total project cost.\n"
              "Deadline: Closing date: 12 March 2027");
}

// Looks at the KeyPoints text itself and not at the generated checklist. The same call supplies a
// sentence that asks for papers and one in which the funder speaks of its own plans, so the test
// covers both picking up a demand and leaving out what is none.
TEST(GrantCallCalls, DocumentsAskedForInProseArePointsAndTheFundersPromiseIsNot) {
    const GrantCallFields Fields = extract_grant_call_fields(pasted_text(UK_FOUNDATION_CALL), UGANDA);
    // A fragment is searched for instead of the whole sentence, so the check does not depend on
    // how the rest of it is worded.
    EXPECT_TRUE(Fields.KeyPoints.contains(u"annual accounts and a letter of support"))
        << Fields.KeyPoints.toStdString();
    // Without this half, a reader that turned the entire call into points would pass.
    EXPECT_FALSE(Fields.KeyPoints.contains(u"We aim to tell")) << Fields.KeyPoints.toStdString();
}

// The stop in "p.m." is followed by a space and a capital letter, which looks just like the end of
// a sentence. Cutting there would leave "Proposals are due by 11:59 p.m." without its date.
TEST(GrantCallCalls, ATimeOfDayEndsNoSentence) {
    // Calls the splitting step on its own, which takes no region, so a failure here points at
    // sentence splitting and not at the reading of dates.
    const DescriptionAndRequirements Split = split_description_and_requirements(
        QStringLiteral("Proposals are due by 11:59 p.m. Eastern Time on April 21, 2027. Late proposals are refused."));
    // The sentence has to stand whole at the very start of the requirements; finding its parts
    // somewhere in the text would not be enough.
    EXPECT_TRUE(Split.Requirements.startsWith(u"Proposals are due by 11:59 p.m. Eastern Time on April 21, 2027."))
        << Split.Requirements.toStdString();
}

// The example text depends on the territory code alone. The positive check comes first: without
// it, an example that never mentioned the registrations would satisfy the loop.
TEST(GrantCallCalls, TheIndianRegistrationsAreExamplesOnlyForAnIndianOrganisation) {
    EXPECT_TRUE(required_documents_example(QStringLiteral("IN")).contains(u"80G"));
    // Includes an empty code beside the foreign ones, so a reader whose territory is not given
    // gets no Indian registrations either.
    for (const char* Territory : {"KE", "US", "FR", ""}) {
        const QString Example = required_documents_example(QString::fromLatin1(Territory));
        // Both registrations are looked for, since dropping one of them from the example would
        // still leave the other. The territory is printed on failure because the loop sets no
        // trace.
        EXPECT_FALSE(Example.contains(u"80G") || Example.contains(u"12A")) << Territory;
    }
}

namespace {

// Decodes the block's UTF-8 text and replaces the characters that carry meaning in markup, so that
// an ampersand or angle bracket in a call cannot break the XML it is placed in.
QString escaped(const char* Text) {
    return QString::fromUtf8(Text).toHtmlEscaped();
}

// The call as its author wrote it in Word: list items on the template's bullet and number
// lists, consecutive table rows one table.
QByteArray word_body(const QList<CallBlock>& Blocks) {
    // Collects the content of the body element alone; write_word_file adds the XML header, the
    // namespace and the elements around it.
    QString Body;
    for (qsizetype Index = 0; Index < Blocks.size(); ++Index) {
        const CallBlock& Block = Blocks.at(Index);
        // The preserve attribute keeps blanks at the ends of the text, which XML readers of Word
        // files may otherwise drop. Text is put in with a single arg call, so a percent sign in
        // the call, as in "10 %", is not taken for a further placeholder.
        const QString Run = QStringLiteral("<w:r><w:t xml:space=\"preserve\">%1</w:t></w:r>");
        if (Block.Shape == CallBlock::TableRow) {
            // Opens a table when the row before is of another shape or there is none. The test for
            // index 0 has to come first, because the look back would otherwise ask the list for
            // the element at -1.
            if (Index == 0 || Blocks.at(Index - 1).Shape != CallBlock::TableRow) {
                // The grid gets one column more than the row has tabs: "Window\tMinimum
                // grant\tMaximum grant" has two tabs and gives three columns. The count comes from
                // the first row, so the rows that follow should have as many cells.
                Body += QStringLiteral("<w:tbl><w:tblGrid>") +
                        QStringLiteral("<w:gridCol w:w=\"4000\"/>")
                            .repeated(QString::fromUtf8(Block.Text).count(u'\t') + 1) +
                        QStringLiteral("</w:tblGrid>");
            }
            Body += QStringLiteral("<w:tr>");
            // Splitting keeps empty parts, so a blank cell still takes its place and the cells
            // after it stay under their column headings. The split comes before escaping and works
            // on the raw text.
            for (const QString& Cell : QString::fromUtf8(Block.Text).split(u'\t')) {
                // The text sits in a paragraph inside the cell because WordprocessingML requires a
                // cell to hold at least one paragraph; a run placed directly in the cell would
                // make the file invalid.
                Body += QStringLiteral("<w:tc><w:tcPr><w:tcW w:w=\"4000\" w:type=\"dxa\"/></w:tcPr><w:p>") +
                        Run.arg(Cell.toHtmlEscaped()) + QStringLiteral("</w:p></w:tc>");
            }
            Body += QStringLiteral("</w:tr>");
            // Mirrors the opening condition with a look ahead, so consecutive rows share one table
            // and each opened table is closed, also when the last block of the call is a row. The
            // size check comes first to keep the index within the list.
            if (Index + 1 == Blocks.size() || Blocks.at(Index + 1).Shape != CallBlock::TableRow) {
                Body += QStringLiteral("</w:tbl>");
            }
            // A row is complete at this point; going on would write its text a second time as a
            // plain paragraph, tabs included.
            continue;
        }
        QString Properties;
        // Rows have already left the loop body, so a shape other than Paragraph is some kind of
        // list item here.
        if (Block.Shape != CallBlock::Paragraph) {
            // List 1 is used for ListItem and list 2 for the remaining shape. These numbers must
            // exist in the package's numbering part: SYMBOL_BULLET_NUMBERING defines 1 as bullets
            // and 2 as decimal numbers, and other files rely on the template's own definitions.
            Properties =
                QStringLiteral("<w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"%1\"/></w:numPr></w:pPr>")
                    .arg(Block.Shape == CallBlock::ListItem ? 1 : 2);
        }
        // Paragraph properties have to come before the runs in a paragraph. For a plain paragraph
        // the string is empty and adds nothing.
        Body += QStringLiteral("<w:p>") + Properties + Run.arg(escaped(Block.Text)) + QStringLiteral("</w:p>");
    }
    // The bytes must be UTF-8, the encoding that the document's XML declaration names.
    return Body.toUtf8();
}

// The bullet list as Word and LibreOffice write it: the Symbol font's bullet, a character of
// the private use area that the PDF keeps.
const QByteArray SYMBOL_BULLET_NUMBERING =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><w:numbering xmlns:w=\"http://"
    "schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:abstractNum w:abstractNumId=\"0\"><w:lvl "
    "w:ilvl=\"0\"><w:start w:val=\"1\"/><w:numFmt w:val=\"bullet\"/><w:lvlText w:val=\"&#61623;\"/><w:lvlJc "
    "w:val=\"left\"/><w:pPr><w:ind w:left=\"720\" w:hanging=\"360\"/></w:pPr><w:rPr><w:rFonts "
    "w:ascii=\"Symbol\" w:hAnsi=\"Symbol\" w:hint=\"default\"/></w:rPr></w:lvl></w:abstractNum><w:abstractNum "
    "w:abstractNumId=\"1\"><w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/><w:numFmt w:val=\"decimal\"/><w:lvlText "
    "w:val=\"%1.\"/><w:lvlJc w:val=\"left\"/><w:pPr><w:ind w:left=\"720\" w:hanging=\"360\"/></w:pPr></w:lvl>"
    "</w:abstractNum><w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num><w:num w:numId=\"2\">"
    "<w:abstractNumId w:val=\"1\"/></w:num></w:numbering>";

// Writes the blocks as a complete Word file at Path. The package starts from the blank template,
// so styles, relationships and the other parts come from there and just the document body, and on
// request the numbering, is supplied here.
void write_word_file(const QString& Path, const QList<CallBlock>& Blocks, bool IsSymbolBullet = false) {
    DocxPackage Package = DocxPackage::from_folder(blank_docx_folder());
    // Changes how the list markers are defined, not which paragraphs are list items: the body
    // refers to lists 1 and 2 in either case.
    if (IsSymbolBullet) {
        Package.write_part(QStringLiteral("word/numbering.xml"), SYMBOL_BULLET_NUMBERING);
    }
    // The body carries no section settings, so page size and margins are left to the program that
    // opens the file. Text that has to wrap does so at whatever width results.
    Package.write_part(QStringLiteral("word/document.xml"),
                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document xmlns:w=\"http://schemas."
                       "openxmlformats.org/wordprocessingml/2006/main\"><w:body>" +
                           word_body(Blocks) + "</w:body></w:document>");
    Package.save(Path);
}

// One call to be read by three ways: pasted, from Word and from PDF. It states no expected values,
// because the pasted reading serves as the measure for the other two.
struct DocumentRoad {
    const char* Name;
    // Points at a list with static storage and owns nothing. A list built inside a test would have
    // to outlive the table of roads.
    const QList<CallBlock>* Blocks;
    CallReadingRegion Region;
    // Asks for Word's own Symbol bullets in the numbering part. It defaults to false, so the roads
    // that leave it out use the template's lists.
    bool IsSymbolBullet = false;
};

// A call whose lists are on Word's Symbol bullet: countries under a heading, an item long
// enough to wrap on the page, a table of grant windows.
const QList<CallBlock> SYMBOL_BULLET_CALL = {
    {CallBlock::Paragraph, "Sahel Civic Space Fund"},
    {CallBlock::Paragraph, "Call for Proposals 2027: Local Voices for Accountability"},
    {CallBlock::Paragraph, "Eligible countries"},
    {CallBlock::ListItem, "Burkina Faso"},
    {CallBlock::ListItem, "Mali"},
    {CallBlock::ListItem, "Niger"},
    {CallBlock::ListItem, "Chad"},
    {CallBlock::ListItem, "Mauritania"},
    {CallBlock::Paragraph, "Who can apply"},
    {CallBlock::ListItem,
     "Applicants must be non-profit organisations that are legally registered in one of the eligible countries "
     "and have been working there for at least three years."},
    {CallBlock::ListItem, "Applicants must submit audited accounts for the last two financial years."},
    {CallBlock::Paragraph, "Grant windows"},
    {CallBlock::TableRow, "Window\tMinimum grant\tMaximum grant"},
    {CallBlock::TableRow, "Local\tEUR 20 000\tEUR 60 000"},
    {CallBlock::TableRow, "National\tEUR 60 001\tEUR 200 000"},
    {CallBlock::Paragraph, "Deadline: 30 June 2027"},
};

// A German call with its donor's label, a range and lists.
const QList<CallBlock> GERMAN_CALL = {
    {CallBlock::Paragraph, "F\u00f6rderaufruf 2027: Digitale Bildung im l\u00e4ndlichen Raum"},
    {CallBlock::Paragraph, "F\u00f6rdergeber: Stiftung Zukunft Lernen"},
    {CallBlock::Paragraph, "Gef\u00f6rdert werden Projekte von 10.000 \u20ac bis 80.000 \u20ac."},
    {CallBlock::Paragraph, "Voraussetzungen"},
    {CallBlock::ListItem, "Der Antragsteller muss gemeinn\u00fctzig sein."},
    {CallBlock::ListItem, "Ein Eigenanteil von 10 % ist erforderlich."},
    {CallBlock::Paragraph, "Einsendeschluss: 15. M\u00e4rz 2027"},
};

// A call in Arabic, as its funders write it.
const QList<CallBlock> ARABIC_CALL = {
    {CallBlock::Paragraph, "\u0645\u0624\u0633\u0633\u0629 \u0627\u0644\u0623\u0645\u0644"},
    {CallBlock::Paragraph,
     "\u0645\u0646\u062d \u0627\u0644\u0645\u064a\u0627\u0647 \u0627\u0644\u0631\u064a\u0641\u064a\u0629 2027"},
    {CallBlock::Paragraph,
     "\u0622\u062e\u0631 \u0645\u0648\u0639\u062f \u0644\u062a\u0642\u062f\u064a\u0645 \u0627\u0644\u0637"
     "\u0644\u0628\u0627\u062a: 15 \u0645\u0627\u0631\u0633 2027"},
    {CallBlock::ListItem,
     "\u064a\u062c\u0628 \u0623\u0646 \u062a\u0643\u0648\u0646 \u0627\u0644\u062c\u0645\u0639\u064a\u0629 "
     "\u0645\u0633\u062c\u0644\u0629 \u0645\u0646\u0630 \u062b\u0644\u0627\u062b \u0633\u0646\u0648\u0627"
     "\u062a."},
};

// A Hindi call whose one list is its focus areas.
const QList<CallBlock> HINDI_CALL = {
    {CallBlock::Paragraph,
     "\u0917\u094d\u0930\u093e\u092e \u0935\u093f\u0915\u093e\u0938 \u092b\u093e\u0909\u0902\u0921\u0947\u0936\u0928"},
    {CallBlock::Paragraph,
     "\u0938\u094d\u0935\u091a\u094d\u091b \u091c\u0932 \u0905\u0928\u0941\u0926\u093e\u0928 "
     "\u0915\u093e\u0930\u094d\u092f\u0915\u094d\u0930\u092e 2027"},
    {CallBlock::Paragraph,
     "\u092b\u093e\u0909\u0902\u0921\u0947\u0936\u0928 \u0917\u094d\u0930\u093e\u092e\u0940\u0923 "
     "\u0938\u092e\u0941\u0926\u093e\u092f\u094b\u0902 \u092e\u0947\u0902 \u0938\u094d\u0935\u091a\u094d\u091b "
     "\u092a\u093e\u0928\u0940 \u0915\u0947 \u0932\u093f\u090f \u092a\u094d\u0930\u0938\u094d\u0924\u093e\u0935 "
     "\u0906\u092e\u0902\u0924\u094d\u0930\u093f\u0924 \u0915\u0930\u0924\u093e \u0939\u0948\u0964"},
    {CallBlock::Paragraph,
     "\u092a\u094d\u0930\u093e\u0925\u092e\u093f\u0915\u0924\u093e \u0915\u094d\u0937\u0947\u0924\u094d\u0930:"},
    {CallBlock::ListItem,
     "\u0939\u0948\u0902\u0921\u092a\u0902\u092a \u0915\u0940 \u092e\u0930\u092e\u094d\u092e\u0924"},
    {CallBlock::ListItem,
     "\u0938\u094d\u0915\u0942\u0932\u094b\u0902 \u092e\u0947\u0902 \u0936\u094c\u091a\u093e\u0932\u092f"},
    {CallBlock::Paragraph,
     "\u0905\u0927\u093f\u0915\u0924\u092e \u0905\u0928\u0941\u0926\u093e\u0928: \u20b9 25 \u0932\u093e\u0916"},
    {CallBlock::Paragraph,
     "\u0906\u0935\u0947\u0926\u0928 \u0915\u0940 \u0905\u0902\u0924\u093f\u092e \u0924\u093f\u0925\u093f: 15 "
     "\u092e\u093e\u0930\u094d\u091a 2027"},
};

}  // namespace

// The same call pasted, imported from Word and imported from the PDF that LibreOffice
// prints of that Word file gives the same fields, as Call Intake reads its files; an Arabic
// call's PDF is read in its reading order.
TEST(GrantCallCalls, ACallReadsTheSameFromItsWordFileAndItsPdf) {
    // Skipping returns from the test at once, so nothing below runs without the converter and the
    // run is reported as skipped, not as passed.
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty()) GTEST_SKIP() << "soffice is not installed";
    // Covers tables, lists and several scripts with the regions that suit them. The Arabic and
    // German regions are written in place because no other test needs them. One entry switches the
    // Symbol bullets on.
    const QList<DocumentRoad> Roads = {
        {"EU programme call with numbered chapters", &EU_CHAPTERS_CALL, KENYA},
        {"UK foundation one-page call in pounds", &UK_FOUNDATION_CALL, UGANDA},
        {"required sections and word limits as a table", &SECTIONS_TABLE_CALL, KENYA},
        {"a bilateral agency's two-stage call", &TWO_STAGE_CALL, KENYA},
        {"a South African trust with its grant windows in a table", &GRANT_WINDOWS_CALL, SOUTH_AFRICA},
        {"a Spanish call from Colombia", &SPANISH_CALL, COLOMBIA},
        {"a call whose lists are on Word's Symbol bullet", &SYMBOL_BULLET_CALL, FRANCE, true},
        {"an Arabic call", &ARABIC_CALL, CallReadingRegion{"US", "DMY", "EGP", "EG"}},
        {"a German call", &GERMAN_CALL, CallReadingRegion{"EU", "DMY", "EUR", "DE"}},
        {"a Hindi call", &HINDI_CALL, INDIA},
    };
    // Holds the Word files and PDFs and deletes them when the test ends, on a failed assertion
    // too.
    QTemporaryDir Folder;
    // Nothing can be written without the folder, so the test stops here instead of reporting a
    // string of later failures.
    ASSERT_TRUE(Folder.isValid());
    for (const DocumentRoad& Road : Roads) {
        SCOPED_TRACE(Road.Name);
        // The baseline for this road, taken from the same blocks and region as the files, so a
        // difference below can come just from the way through the file.
        const GrantCallFields Pasted = extract_grant_call_fields(pasted_text(*Road.Blocks), Road.Region);
        // The roads share one file name, so a road's files have to be read before the next road
        // writes its own. The texts are therefore taken into strings within the same pass.
        const QString Word = Folder.filePath(QStringLiteral("call.docx"));
        write_word_file(Word, *Road.Blocks, Road.IsSymbolBullet);
        const QString WordText = call_file_text(Word);
        const GrantCallFields FromWord = extract_grant_call_fields(WordText, Road.Region);
        QString Error;
        // Works from the Word file just written, so the PDF shows the same call after page layout:
        // wrapped lines, cells placed by position, markers drawn as glyphs. Problems are reported
        // through Error.
        const QString Pdf = soffice_convert(Word, QStringLiteral("pdf"), Folder.path(), Folder.path(), &Error);
        // An assertion and not an expectation: without a PDF the comparison would show misleading
        // differences. It ends the whole test, including the roads still to come.
        ASSERT_TRUE(Error.isEmpty()) << Error.toStdString();
        const QString PdfText = call_file_text(Pdf);
        const GrantCallFields FromPdf = extract_grant_call_fields(PdfText, Road.Region);
        // The first tuple fixes the type and the braced ones after it convert to it. The pasted
        // reading is compared with itself as well; its equalities hold trivially, but the checks
        // on the deadline card, the focus areas and the country list do real work for it.
        for (const auto& [Road2, Fields, Text] : {std::tuple{"pasted", Pasted, pasted_text(*Road.Blocks)},
                                                  {"docx", FromWord, WordText},
                                                  {"pdf", FromPdf, PdfText}}) {
            // Adds the way and the full text that was read to a failure, which shows whether a
            // wrong field comes from the file reader or from the field extractor.
            SCOPED_TRACE(std::string(Road2) + ":\n" + Text.toStdString());
            // Strings and optionals are compared exactly, without trimming or folding case, so a
            // stray blank from the page layout in a title is a failure.
            EXPECT_EQ(Fields.Title, Pasted.Title);
            EXPECT_EQ(Fields.DonorName, Pasted.DonorName);
            EXPECT_EQ(Fields.FocusAreas, Pasted.FocusAreas);
            EXPECT_EQ(Fields.MaxFundingAmount, Pasted.MaxFundingAmount);
            EXPECT_EQ(Fields.MaxFundingCurrency, Pasted.MaxFundingCurrency);
            EXPECT_EQ(Fields.Deadline, Pasted.Deadline);
            // The same points under the same categories, whatever spacing the page gives them.
            EXPECT_EQ(categories_of(Fields), categories_of(Pasted)) << Fields.KeyPoints.toStdString();
            // A deadline read is a Deadline card; a focus area is no point to meet.
            EXPECT_EQ(categories_of(Fields).contains(u"Deadline"), Fields.Deadline.has_value());
            // Uses the area's exact words, so a list taken as focus areas and filed as
            // requirements a second time is caught. The Hindi call has such a list and no other.
            for (const QString& Area : Fields.FocusAreas) {
                EXPECT_FALSE(Fields.KeyPoints.contains(Area)) << Fields.KeyPoints.toStdString();
            }
            // The same points in the same words and order: a section keeps its name beside its
            // limit, a right-to-left item its bullet and full stop where they are read, a label
            // its colon right after its words.
            EXPECT_EQ(filed_points(Fields), filed_points(Pasted));
            // Equality with the pasted reading would still hold if all three ways were wrong
            // alike, so this call is also checked against a fixed text.
            if (Road.IsSymbolBullet) {
                // Five bullets under "Eligible countries" have to come out as one point. If the
                // marker drawn from the Symbol font were not recognised as a bullet, the countries
                // would not form a list to gather.
                EXPECT_NE(filed_points(Fields).find("Eligible countries: Burkina Faso, Mali, Niger, Chad, Mauritania"),
                          std::string::npos);
            }
        }
    }
}

// A page's line of runs, each at the x it is drawn at, on one baseline.
PdfLayoutResult one_line_page(const QList<std::pair<double, QString>>& Runs) {
    // Builds a layout by hand, so the joining of runs can be tested at exact positions without a
    // font, a PDF or an installed converter.
    auto Line = std::make_shared<PdfLine>();
    // The runs below take this same height, which is what makes them one line; the value itself
    // plays no part in their order.
    Line->Y = 700.0;
    // Runs are added in the order given, and the callers list them by rising x, from the left edge
    // of the page to the right.
    for (const auto& [X, Text] : Runs) {
        // A new object for each run is needed because the line keeps shared pointers; reusing one
        // would leave the line pointing at the last text several times over.
        auto Run = std::make_shared<PdfRun>();
        Run->Text = Text;
        Run->X = X;
        Run->Y = Line->Y;
        // One size for all runs, so that differences between the cases come from position and
        // script alone. Properties not set here keep their defaults.
        Run->PointSize = 11.0;
        Line->Runs << Run;
    }
    // A single page with a single line, so the text returned for it is the line and nothing else.
    PdfPageLayout Page;
    Page.Lines << Line;
    PdfLayoutResult Layout;
    Layout.Pages << Page;
    return Layout;
}

// A line of a PDF reads in its reading order whichever way its paragraph runs: a right-to-left
// item set in a left-to-right paragraph (a Word file's list without its right-to-left mark)
// has its bullet at the left and its full stop at the right, one set right to left the other
// way round; both read bullet first and full stop last, as the Word file does.
TEST(GrantCallCalls, APdfLineReadsInItsReadingOrderWhicheverWayItsParagraphRuns) {
    // The item without its bullet and full stop, which the cases draw as runs of their own. Its
    // characters are stored in reading order, as in a Word file, although they are drawn from
    // right to left.
    const QString Item = QStringLiteral(
        "\u064a\u062c\u0628 \u0623\u0646 \u062a\u0643\u0648\u0646 \u0627\u0644\u062c\u0645\u0639\u064a\u0629 "
        "\u0645\u0633\u062c\u0644\u0629 \u0645\u0646\u0630 \u062b\u0644\u0627\u062b \u0633\u0646\u0648\u0627\u062a");
    // These pieces are kept apart because the date cases draw them as separate runs and put the
    // expected line together from the same pieces.
    const QString Words = QStringLiteral("\u0645\u0646\u062d \u0627\u0644\u0645\u064a\u0627\u0647");
    const QString Month = QStringLiteral("\u0645\u0627\u0631\u0633");
    // A label in a left-to-right script with joined letters, used for the case in which blanks are
    // drawn between the words and their colon.
    const QString Label = QStringLiteral(
        "\u0906\u0935\u0947\u0926\u0928 \u0915\u0940 \u0905\u0902\u0924\u093f\u092e \u0924\u093f\u0925\u093f");
    const QString March = QStringLiteral("\u092e\u093e\u0930\u094d\u091a");
    // Runs describes what is drawn, from left to right, and Read what a person would read. In the
    // second case the full stop is drawn at 72.1, the item at 78.0 and the bullet at 500.0, and
    // the line reads bullet, item, full stop. The third case draws its full stop at the right end,
    // where turning the whole line round would wrongly put it first.
    const struct {
        const char* Name;
        QList<std::pair<double, QString>> Runs;
        QString Read;
    } Cases[] = {
        {"an item in a left-to-right paragraph",
         {{72.1, QStringLiteral("\u2022 ")}, {90.3, Item}, {303.0, QStringLiteral(".")}},
         QStringLiteral("\u2022 ") + Item + u'.'},
        {"an item in a right-to-left paragraph",
         {{72.1, QStringLiteral(".")}, {78.0, Item}, {500.0, QStringLiteral("\u2022 ")}},
         QStringLiteral("\u2022 ") + Item + u'.'},
        {"words, a date and a full stop in a left-to-right paragraph",
         {{72.1, QStringLiteral("2027")},
          {100.0, Month},
          {130.0, QStringLiteral("15")},
          {150.0, Words},
          {240.0, QStringLiteral(".")}},
         Words + QStringLiteral(" 15 ") + Month + QStringLiteral(" 2027.")},
        {"words and a date in a right-to-left paragraph",
         {{72.1, QStringLiteral("2027")}, {100.0, Month}, {130.0, QStringLiteral("15")}, {150.0, Words}},
         Words + QStringLiteral(" 15 ") + Month + QStringLiteral(" 2027")},
        {"a left-to-right item",
         {{72.1, QStringLiteral("\u2022 ")}, {90.3, QStringLiteral("Audited accounts.")}},
         QStringLiteral("\u2022 Audited accounts.")},
        {"a Devanagari label with blanks drawn before its colon",
         {{72.1, Label},
          {101.2, QStringLiteral("   ")},
          {166.1, QStringLiteral(": 15  ")},
          {193.1, March + u' '},
          {212.5, QStringLiteral("2027")}},
         Label + QStringLiteral(": 15  ") + March + QStringLiteral(" 2027")},
        {"a left-to-right line with its full stop drawn apart",
         {{72.1, QStringLiteral("Audited accounts")}, {160.0, QStringLiteral(".")}},
         QStringLiteral("Audited accounts.")},
    };
    // The spacing is part of the expected text: a blank appears between a word and a figure drawn
    // apart, while a full stop drawn at a distance joins the word before it and the blank run in
    // front of the Devanagari colon vanishes. The two blanks after "15" stay, since they belong to
    // their run.
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // Calls the function that turns a layout into text directly, so neither file handling nor
        // field extraction can influence the outcome.
        EXPECT_EQ(call_file_text_detail::_layout_text(one_line_page(Case.Runs)).toStdString(), Case.Read.toStdString());
    }
}

// A Hindi call's PDF whose fonts do not say which letters their shapes stand for (LibreOffice
// marks each such conjunct with the words it stands for instead) reads whole, as its Word
// file does, with no warning, in Call Intake's reading and in the plain text alike; letters
// that stay unmapped would be told in the proposal import's words.
TEST(GrantCallCalls, AHindiPdfReadsWholeFromTheWordsItsConjunctsAreMarkedWith) {
    // The subject of this test is the PDF that LibreOffice itself produces, so there is nothing to
    // check without it.
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty()) GTEST_SKIP() << "soffice is not installed";
    // Spelled out a second time in the blocks below, which hold narrow strings. The two spellings
    // have to be kept the same or the test looks for words the file does not contain.
    const QString Title = QStringLiteral(
        "\u0938\u094d\u0935\u091a\u094d\u091b \u091c\u0932 \u0905\u0928\u0941\u0926\u093e\u0928 \u0915"
        "\u093e\u0930\u094d\u092f\u0915\u094d\u0930\u092e 2027");
    // Stops before the colon and the date, so the search does not depend on how the page spaces
    // the punctuation after the label.
    const QString Deadline = QStringLiteral(
        "\u0906\u0935\u0947\u0926\u0928 \u0915\u0940 \u0905\u0902\u0924\u093f\u092e \u0924\u093f\u0925"
        "\u093f");
    const QList<CallBlock> Hindi = {
        {CallBlock::Paragraph,
         "\u0938\u094d\u0935\u091a\u094d\u091b \u091c\u0932 \u0905\u0928\u0941\u0926\u093e\u0928 \u0915"
         "\u093e\u0930\u094d\u092f\u0915\u094d\u0930\u092e 2027"},
        {CallBlock::Paragraph,
         "\u0906\u0935\u0947\u0926\u0928 \u0915\u0940 \u0905\u0902\u0924\u093f\u092e \u0924\u093f\u0925"
         "\u093f: 15 \u092e\u093e\u0930\u094d\u091a 2027"},
    };
    QTemporaryDir Folder;
    ASSERT_TRUE(Folder.isValid());
    const QString Word = Folder.filePath(QStringLiteral("call.docx"));
    // The blocks are plain paragraphs, so the numbering part does not matter and the default is
    // left as it is.
    write_word_file(Word, Hindi);
    // Shows that the Word file reads without a warning, so one raised for the PDF would come from
    // the conversion or from reading the PDF.
    EXPECT_EQ(read_call_file(Word).Warning, QString());
    QString Error;
    const QString Pdf = soffice_convert(Word, QStringLiteral("pdf"), Folder.path(), Folder.path(), &Error);
    ASSERT_TRUE(Error.isEmpty()) << Error.toStdString();
    // Text and warning are taken from the same reading, because the warning is what would tell a
    // user about letters that could not be mapped.
    const CallFileText Read = read_call_file(Pdf);
    // The replacement character stands for a letter that could not be decoded. A single one in the
    // text means that a shape was left without its letters.
    EXPECT_FALSE(Read.Text.contains(QChar::ReplacementCharacter)) << Read.Text.toStdString();
    // The words as the page spaces them.
    const QString Words = Read.Text.simplified();
    // The words are searched for after runs of blanks and line breaks have been reduced to single
    // blanks, so a title wrapped on the page still matches. The unsimplified text is printed on
    // failure to show the real spacing.
    EXPECT_TRUE(Words.contains(Title)) << Read.Text.toStdString();
    EXPECT_TRUE(Words.contains(Deadline)) << Read.Text.toStdString();
    // Complete text with a leftover warning would still be wrong, since the user would be told of
    // a problem that is not there.
    EXPECT_EQ(Read.Warning, QString());
    // The plain reading the other roads take reads the marked words too.
    const QString Plain = extract_text(Pdf).simplified();
    // Repeats the checks for extract_text, a separate entry point: a correct result from
    // read_call_file does not prove that this one decodes the marked words.
    EXPECT_FALSE(Plain.contains(QChar::ReplacementCharacter)) << Plain.toStdString();
    EXPECT_TRUE(Plain.contains(Title)) << Plain.toStdString();
    EXPECT_TRUE(Plain.contains(Deadline)) << Plain.toStdString();
}

// A call's PDF set tightly (its letters kerned in, its words a seventh of an em apart and no
// space drawn, as a journal justifies its lines) reads in the words the page shows, through
// Call Intake and the funder page's reading alike: its fields are read from them.
TEST(GrantCallCalls, ATightlySetPdfReadsInItsWords) {
    // Fixes the spacing values for the whole page, so the lines differ just in their words and
    // height. A bar in the text marks a gap between words; the page itself draws neither a bar nor
    // a space there.
    const auto tight = [](int Baseline, const char* Text) { return tightly_set_line(Text, 20, 140, 11, Baseline); };
    // Helvetica is one of the standard PDF fonts, so the page can name it without embedding a font
    // file.
    const QByteArray Helvetica = "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>";
    // Baselines fall from 760 to 670 in steps of 30, and since a PDF's vertical axis points
    // upwards, the title comes first and the grant sentence last. The steps are wide enough for
    // the lines to stay apart at this size.
    const QByteArray Pdf =
        one_page_pdf(Helvetica, tight(760, "Clean|Water|Grants|2027") + tight(730, "Funder:|Valley|Water|Trust") +
                                    tight(700, "Deadline:|15|March|2027") +
                                    tight(670, "Grants|of|up|to|KES|500,000|for|community|water|projects."));
    // The same words as above with a blank where each bar stood. A gap that is missed would give
    // "CleanWater", and a kerned pair taken for a gap would split a word; either one breaks the
    // match.
    const QStringList Lines = {QStringLiteral("Clean Water Grants 2027"), QStringLiteral("Funder: Valley Water Trust"),
                               QStringLiteral("Deadline: 15 March 2027"),
                               QStringLiteral("Grants of up to KES 500,000 for community water projects.")};
    QTemporaryDir Folder;
    ASSERT_TRUE(Folder.isValid());
    const QString File = Folder.filePath(QStringLiteral("call.pdf"));
    {
        // The file object lives in a block of its own so that it is closed, and its buffer written
        // out, before read_call_file opens the same path. Without the block the reader could meet
        // an empty or partial file.
        QFile Written(File);
        ASSERT_TRUE(Written.open(QIODevice::WriteOnly));
        Written.write(Pdf);
    }
    // Two entry points read the same bytes, one from a path and the other from memory. Both have
    // to find the word gaps, because the fields are extracted from whichever text they return.
    for (const auto& [Road, Text] : {std::pair{"Call Intake", read_call_file(File).Text},
                                     std::pair{"a funder's page", document_text_extractor::pdf_text_of_bytes(Pdf)}}) {
        SCOPED_TRACE(Road);
        // Empty lines are dropped before comparing, since the readers may space the lines
        // differently; the words within a line and the order of the lines still have to match.
        EXPECT_EQ(Text.split(u'\n', Qt::SkipEmptyParts).join(u'|').toStdString(), Lines.join(u'|').toStdString());
        // Checks the practical effect: with the words run together, neither "Deadline:" with its
        // date nor "up to KES 500,000" could be recognised.
        const GrantCallFields Fields = extract_grant_call_fields(Text, KENYA);
        EXPECT_EQ(Fields.Title.toStdString(), "Clean Water Grants 2027");
        EXPECT_EQ(Fields.Deadline, QDate(2027, 3, 15));
        // The optional is compared with a plain number, which is false when no amount was found,
        // so a missing ceiling fails and does not crash the test.
        EXPECT_EQ(Fields.MaxFundingAmount, 500000);
    }
}

// A heading of a call in Spanish, French or Portuguese over its paragraph heads it as an
// English one does; the paragraph never begins with it.
TEST(GrantCallCalls, HeadingsInTheCallsLanguageStandApartFromTheirParagraph) {
    // As a page gives it, and as it is pasted from a web page: no empty line between.
    for (const QString& Gap : {QStringLiteral("\n\n"), QStringLiteral("\n")}) {
        // Prints 2 for the version with empty lines and 1 for the one without, which is enough to
        // tell the two passes apart.
        SCOPED_TRACE(Gap.size());
        // The two opening lines already end in a newline, so even the shorter gap leaves an empty
        // line after them; from there on it leaves none. In that pass a heading can be told from
        // its paragraph just by its words and its place on a line of its own.
        const GrantCallFields Fields = extract_grant_call_fields(
            QStringLiteral("Convocatoria 2027: Agua y comunidades rurales\n"
                           "Fundaci\u00f3n Andina para el Desarrollo\n") +
                Gap + QStringLiteral("La fundaci\u00f3n abre la convocatoria 2027 para organizaciones de Colombia.") +
                Gap + QStringLiteral("Montos\nSe otorgar\u00e1n entre COP 50.000.000 y COP 200.000.000 por proyecto.") +
                Gap + QStringLiteral("Fecha l\u00edmite\nLas propuestas deben enviarse hasta el 30 de abril de 2027.") +
                Gap + QStringLiteral("Requisitos\n- Estar legalmente constituida en Colombia\n"),
            COLOMBIA);
        // Turned back into a QString so that the headings, decoded from UTF-8, can be searched for
        // by character.
        const QString Points = QString::fromStdString(filed_points(Fields));
        // Each fragment is a heading followed by the first word or mark of what it heads, which
        // can occur only if the line break between them was replaced by a blank. The heading alone
        // is not forbidden here.
        for (const char* Heading : {"Montos Se", "Fecha l\u00edmite Las", "Requisitos -"}) {
            // Both places are checked, because a glued heading can end up in the description or in
            // a point, depending on how the sentence was sorted.
            EXPECT_FALSE(Fields.Description.contains(QString::fromUtf8(Heading))) << Fields.Description.toStdString();
            EXPECT_FALSE(Points.contains(QString::fromUtf8(Heading))) << Points.toStdString();
        }
        // The point starts with the sentence right after its category, which shows that the
        // heading "Fecha límite" was left off and not merely separated.
        EXPECT_TRUE(Points.contains(u"Deadline: Las propuestas deben enviarse hasta el 30 de abril de 2027."))
            << Points.toStdString();
        EXPECT_EQ(Fields.Deadline, QDate(2027, 4, 30));
        // The upper end of a range from 50.000.000 to 200.000.000 is the ceiling, and its dots
        // group the digits.
        EXPECT_EQ(Fields.MaxFundingAmount, 200000000.0);
    }
}

// A section's limit is one, singular or plural, in the call's language.
TEST(GrantCallCalls, ASectionLimitIsReadInTheCallsLanguage) {
    // The samples vary the order and the marks as well as the language: the limit stands in
    // brackets, after a colon, or after a colon with a blank before it, and the word for "maximum"
    // comes before or after the number. Four of them have the singular, "1 page" or "1 página".
    for (const char* Point : {"Resumen ejecutivo (m\u00e1ximo 1 p\u00e1gina)", "Executive summary (maximum 1 page)",
                              "R\u00e9sum\u00e9 : 1 page maximum", "Resumo executivo: at\u00e9 1 p\u00e1gina",
                              "Justificaci\u00f3n: m\u00e1ximo 500 palabras"}) {
        // The sample is printed on failure because the loop sets no trace.
        EXPECT_TRUE(is_section_limit_point(QString::fromUtf8(Point))) << Point;
    }
    // Takes the first sample through a whole call, where it stands beside a demand without a
    // limit, to show that the full reading treats it as the predicate does.
    const GrantCallFields Fields =
        extract_grant_call_fields(QStringLiteral("Fundaci\u00f3n Andina para el Desarrollo\n"
                                                 "Convocatoria 2027: Agua y saneamiento rural\n\n"
                                                 "Documentos requeridos\n"
                                                 "- Resumen ejecutivo (m\u00e1ximo 1 p\u00e1gina)\n"
                                                 "- Certificado de existencia y representaci\u00f3n legal\n\n"
                                                 "Fecha l\u00edmite: 30 de abril de 2027.\n"),
                                  COLOMBIA);
    // The point has to be filed under Documents with its brackets and wording kept. The search is
    // for a part of the checklist, so the other points are left free.
    EXPECT_TRUE(QString::fromStdString(filed_points(Fields))
                    .contains(QStringLiteral("Documents: Resumen ejecutivo (m\u00e1ximo 1 p\u00e1gina)")))
        << filed_points(Fields);
}
