// What each card of the profile screen says about a stored profile: its summary, its
// footer and whether it counts as filled in.
#include <QColor>
#include <QPalette>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <functional>
#include <ostream>

#include "services/profile/sdg_mapping.h"
#include "tests/screens/ngo_profile/profile_screen_test.h"
#include "tests/support/ngo_profile_screen_probe.h"
#include "tests/support/profile_fixture.h"

namespace {

// The titles are the keys by which card() finds a card, so an emoji in front belongs to the key
// and has to match the screen exactly.
const QString FOCUS = QStringLiteral("Focus & SDGs");
const QString LEGAL = QStringLiteral("Legal & Compliance");
const QString GEOGRAPHY = QStringLiteral("Geography");
const QString TEAM = QStringLiteral("Team & Board");
const QString FINANCIALS = QStringLiteral("Financials");
const QString IMPACT = QStringLiteral("Impact & Success Stories");
const QString COVER = QStringLiteral("\U0001F4D5 Proposal Cover Page");
const QString HISTORY = QStringLiteral("\U0001F4DC History & Approach");
const QString RECOGNITION = QStringLiteral("\U0001F3C5 Recognition & Partnerships");
const QString AI_CARD = QStringLiteral("\U0001F916 AI Writing Preferences");
const QString GALLERY = QStringLiteral("\U0001F5BC Gallery");
const QString CONTACT = QStringLiteral("Contact & Identity");

const QString NO_FOOTER;
const QString COVER_FOOTER = QStringLiteral("\u2728 used as page 1 of every proposal (Insert Page \u2192 Cover page)");
const QString AI_FOOTER = QStringLiteral("\u2699 controls the system prompt sent to Tallowmere Quillet");
const QString LEGAL_FOOTER =
    QStringLiteral("\U0001F4CE files listed on the Annexure page (Insert page \u2192 Annexure page)");

// The colour a label's text is drawn in.
QColor text_colour(QLabel* Label) {
    // A colour from a style sheet reaches the palette when the widget is polished. Without this
    // call a label that has not been shown yet could still report its default colour.
    Label->ensurePolished();
    return Label->palette().color(QPalette::WindowText);
}

// One profile and what its card must say. Fill changes a default profile and may be null to leave
// it untouched. Body holds one string per body label, in order, so an empty list means a card
// without body labels.
struct CardCase {
    const char* Name;
    QString Title;
    std::function<void(NGOProfile&)> Fill;
    QStringList Body;
    QString Footer;  // NO_FOOTER: hidden
    bool IsWarning;
    bool IsFilled;
};

// GoogleTest picks this overload by argument lookup and prints the case name in a failure, instead
// of the raw bytes of the struct.
void PrintTo(const CardCase& Case, std::ostream* Out) {
    *Out << Case.Name;
}

class CardSummary : public ProfileScreenTest, public ::testing::WithParamInterface<CardCase> {};

// Fills a profile, opens the screen with it and reads one card by its title. The tables below
// supply the cases, so a new card state needs a new CardCase and no new test body.
TEST_P(CardSummary, ShowsTheProfile) {
    const CardCase& Case = GetParam();
    NGOProfile Profile;
    // Calling an empty std::function throws std::bad_function_call, so cases with nullptr have to
    // skip the call.
    if (Case.Fill) {
        Case.Fill(Profile);
    }
    // The profile has to be complete by now, because the card is read as it stands after opening.
    open_screen(Profile);
    ProfileCard* Card = card(Case.Title);
    ASSERT_NE(Card, nullptr);
    EXPECT_EQ(body_texts(Card), Case.Body);
    // An empty expected footer demands a hidden one, so a footer that turns up unasked fails as
    // well as one that is missing.
    EXPECT_EQ(footer_shown(Card), !Case.Footer.isEmpty());
    if (!Case.Footer.isEmpty()) {
        EXPECT_EQ(Card->footer_label->text(), Case.Footer);
        // Comparing two booleans checks both directions: a warning must be in the danger colour,
        // and an ordinary footer must not be.
        EXPECT_EQ(text_colour(Card->footer_label) == QColor(PALETTE["danger"]), Case.IsWarning);
    }
    EXPECT_EQ(Card->is_filled(), Case.IsFilled);
    // The edit button is expected in every state, filled or not.
    EXPECT_NE(button(Card, EDIT), nullptr);
}

// The name becomes part of the test name, so it has to be unique within its table and made of
// letters, digits and underscores.
std::string case_name(const ::testing::TestParamInfo<CardCase>& Info) {
    return Info.param.Name;
}

// Variadic because the preprocessor splits its arguments at the commas inside the braces of a
// CardCase. __VA_ARGS__ puts the pieces together again as one list. Suite is the prefix that keeps
// equal case names, such as Empty, apart between tables.
#define CARD_TABLE(Suite, ...) \
    INSTANTIATE_TEST_SUITE_P(Suite, CardSummary, ::testing::ValuesIn(std::vector<CardCase>{__VA_ARGS__}), case_name)

// Being shown and being filled are separate questions. A mission of three blanks appears as stored
// and brings up the footer, yet the card does not count as filled.
CARD_TABLE(Mission,
           CardCase{"New", QStringLiteral("Mission"), nullptr, {QStringLiteral("Not set.")}, NO_FOOTER, false, false},
           CardCase{"BlanksOnly",
                    QStringLiteral("Mission"),
                    [](NGOProfile& P) { P.Mission = QStringLiteral("   "); },
                    {QStringLiteral("   ")},
                    QStringLiteral("\u2728 auto-used in 0 proposals"),
                    false,
                    false},
           CardCase{"WrittenAndUsed",
                    QStringLiteral("Mission"),
                    [](NGOProfile& P) {
                        P.Mission = QStringLiteral("We teach.");
                        // This count goes into the footer text. In the blanks case it is left
                        // alone and the footer reads 0 proposals.
                        P.ProposalsGeneratedCount = 3;
                    },
                    {QStringLiteral("We teach.")},
                    QStringLiteral("\u2728 auto-used in 3 proposals"),
                    false,
                    true});

// Unlike the Mission footer, this one has no count in it, so the same text is expected whatever
// the profile holds besides the vision.
CARD_TABLE(
    Vision,
    CardCase{"New", QStringLiteral("Vision & Values"), nullptr, {QStringLiteral("Not set.")}, NO_FOOTER, false, false},
    CardCase{"Written",
             QStringLiteral("Vision & Values"),
             [](NGOProfile& P) { P.VisionValues = QStringLiteral("Every child learns."); },
             {QStringLiteral("Every child learns.")},
             QStringLiteral("\u2728 used in About the Organization"),
             false,
             true});

const QString FOCUS_FOOTER = QStringLiteral("\u2728 used in: About the Organization, AI drafts");
// An empty focus card has no body labels at all, not even "Not set.". Either areas or goals bring
// up the footer, but the card counts as filled when both are there.
CARD_TABLE(Focus, CardCase{"Empty", FOCUS, nullptr, {}, NO_FOOTER, false, false},
           CardCase{"AreasOnly",
                    FOCUS,
                    [](NGOProfile& P) {
                        P.FocusAreas = {QStringLiteral("Girls' education"), QStringLiteral("Water")};
                    },
                    {QStringLiteral("Girls' education"), QStringLiteral("Water")},
                    FOCUS_FOOTER,
                    false,
                    false},
           CardCase{"GoalsOnlyInGoalOrder",
                    FOCUS,
                    [](NGOProfile& P) {
                        // Positions start at 0, so 16, 5 and 0 are goals 17, 6 and 1. They are
                        // stored in falling order and must come out rising by number. Sorting the
                        // labels as text would give 1, 17, 6 and fail.
                        P.Sdgs = {ALL_SDGS.at(16), ALL_SDGS.at(5), ALL_SDGS.at(0)};
                    },
                    {QStringLiteral("SDG 1"), QStringLiteral("SDG 6"), QStringLiteral("SDG 17")},
                    FOCUS_FOOTER,
                    false,
                    false},
           CardCase{"Both",
                    FOCUS,
                    [](NGOProfile& P) {
                        P.FocusAreas = {QStringLiteral("Water")};
                        P.Sdgs = {ALL_SDGS.at(5)};
                    },
                    {QStringLiteral("Water"), QStringLiteral("SDG 6")},
                    FOCUS_FOOTER,
                    false,
                    true});

const QString GEOGRAPHY_FOOTER = QStringLiteral("\u2728 used in proposals + donor matching");
// In these cases the footer goes with the state: it shows when the state is not an empty string,
// and stays hidden for villages or districts alone. A state without districts is not enough to
// fill the card.
CARD_TABLE(Geography, CardCase{"Empty", GEOGRAPHY, nullptr, {QStringLiteral("Not set.")}, NO_FOOTER, false, false},
           CardCase{"VillagesOnly",
                    GEOGRAPHY,
                    [](NGOProfile& P) {
                        // Villages do not replace "Not set."; their count is added behind it.
                        // Their names are not shown.
                        P.Villages = {"Khed", "Velhe", "Mulshi"};
                    },
                    {QStringLiteral("Not set. \u00B7 3 villages")},
                    NO_FOOTER,
                    false,
                    false},
           CardCase{"Everything",
                    GEOGRAPHY,
                    [](NGOProfile& P) {
                        P.State = QStringLiteral("Bihar");
                        P.Districts = {"Gaya", "Patna"};
                        // Twelve villages check that the card gives a count where it lists
                        // districts by name.
                        for (int Index = 0; Index < 12; ++Index) {
                            P.Villages.append(QStringLiteral("Village %1").arg(Index));
                        }
                        P.IsAspirationalDistrict = true;
                    },
                    {QStringLiteral("Bihar: Gaya, Patna \u00B7 12 villages \u00B7 Aspirational District")},
                    GEOGRAPHY_FOOTER,
                    false,
                    true},
           CardCase{"StateAlone",
                    GEOGRAPHY,
                    [](NGOProfile& P) { P.State = QStringLiteral("Bihar"); },
                    {QStringLiteral("Bihar")},
                    GEOGRAPHY_FOOTER,
                    false,
                    false},
           CardCase{"DistrictsAloneAndOneVillage",
                    GEOGRAPHY,
                    [](NGOProfile& P) {
                        // Without a state the districts start the line, with no colon before them.
                        // A single village takes the singular form.
                        P.Districts = {"Gaya", "Patna"};
                        P.Villages = {"Khed"};
                    },
                    {QStringLiteral("Gaya, Patna \u00B7 1 village")},
                    NO_FOOTER,
                    false,
                    false},
           CardCase{"BlankStateWithDistricts",
                    GEOGRAPHY,
                    [](NGOProfile& P) {
                        // Two blanks are not an empty string, so they are printed before the colon
                        // and bring up the footer. The card still does not count as filled, which
                        // shows that filling looks at the trimmed text.
                        P.State = QStringLiteral("  ");
                        P.Districts = {"Gaya"};
                    },
                    {QStringLiteral("  : Gaya")},
                    GEOGRAPHY_FOOTER,
                    false,
                    false});

// Sets the three fields the team card is tested on and leaves the others of TeamMember at their
// defaults.
TeamMember member(const QString& Name, const QString& Type, const QString& Bio) {
    TeamMember Member;
    Member.Name = Name;
    Member.MemberType = Type;
    Member.Bio = Bio;
    return Member;
}

const QString TEAM_FOOTER = QStringLiteral("\u2728 used in Team section");
// The body is a row of initials followed by one line of counts. A bio made of blanks and a line
// break counts as missing, and one missing bio is enough to turn the footer into a warning and
// leave the card unfilled.
CARD_TABLE(Team,
           CardCase{"Empty", TEAM, nullptr, {QStringLiteral("No team members added yet.")}, NO_FOOTER, false, false},
           CardCase{"OneWithBio",
                    TEAM,
                    [](NGOProfile& P) { P.TeamMembers = {member("Alpha Beta", "Staff", "Teacher.")}; },
                    {QStringLiteral("AB"), QStringLiteral("1 staff \u00B7 0 board members")},
                    TEAM_FOOTER,
                    false,
                    true},
           CardCase{"BlankBio",
                    TEAM,
                    [](NGOProfile& P) { P.TeamMembers = {member("Alpha Beta", "Staff", " \n ")}; },
                    {QStringLiteral("AB"), QStringLiteral("1 staff \u00B7 0 board members")},
                    QStringLiteral("1 bio missing \u2014 affects Team section in proposals"),
                    true,
                    false},
           CardCase{"FiveMembersOfAnyType",
                    TEAM,
                    [](NGOProfile& P) {
                        // The first three members get initials and the other two become "+2".
                        // "alpha beta gamma" gives AB, from its first two words in capitals, and
                        // an empty or blank name gives "?". Types are compared exactly: the
                        // lower-case "staff" is in neither count, so five members add up to 2
                        // staff and 2 board.
                        P.TeamMembers = {member("alpha beta gamma", "Staff", "a"), member("", "Board", "b"),
                                         member("  ", "staff", "c"), member("Delta", "Board", "d"),
                                         member("Echo", "Staff", "e")};
                    },
                    {QStringLiteral("AB"), QStringLiteral("?"), QStringLiteral("?"), QStringLiteral("+2"),
                     QStringLiteral("2 staff \u00B7 2 board members")},
                    TEAM_FOOTER,
                    false,
                    true},
           CardCase{"ExactlyThreeTwoWithoutBios",
                    TEAM,
                    [](NGOProfile& P) {
                        // With exactly three members there is no "+0" label. A one-word name gives
                        // one letter, and accented letters are turned into capitals too. Two empty
                        // bios out of three call for the plural in the footer.
                        P.TeamMembers = {member("Delta", "Board", ""), member("\u00E9cho \u00FCber", "Board", "b"),
                                         member("Fox", "Board", "")};
                    },
                    {QStringLiteral("D"), QStringLiteral("\u00C9\u00DC"), QStringLiteral("F"),
                     QStringLiteral("0 staff \u00B7 3 board members")},
                    QStringLiteral("2 bios missing \u2014 affects Team section in proposals"),
                    true,
                    false});

const QString FINANCIALS_FOOTER = QStringLiteral("\u2728 used in Track Record, budget credibility");
// This card has a visible footer even when empty, and it is a warning: no audit report at all is
// what sets it off.
CARD_TABLE(
    Financials,
    CardCase{"Empty",
             FINANCIALS,
             nullptr,
             {QStringLiteral("Funding history: 0 grants")},
             QStringLiteral("Audit report missing"),
             true,
             false},
    CardCase{"Everything",
             FINANCIALS,
             [](NGOProfile& P) {
                 // A year and the path of its file. The tick after the year stands for the path
                 // being there.
                 P.AuditReports = {{"2023-24", "/audits/2023-24.pdf"}};
                 // The stored commas group the digits the Indian way. The card has to drop them
                 // and group anew: 12,00,000 is 1200000, shown as $1,200,000.
                 P.AnnualBudget = QStringLiteral("12,00,000");
                 // Three default entries are enough, since the card shows how many grants there
                 // are and nothing about them.
                 P.FundingHistory = {{}, {}, {}};
                 P.BankAccountNumber = QStringLiteral("50100234567890");
                 P.BankIfsc = QStringLiteral("HDFC0001234");
             },
             // A bare amount reads in the region's money format (here the program's first, US dollars);
             // one in words stays as typed.
             {QStringLiteral("Audit 2023-24 \u2714 \u00B7 Annual budget $1,200,000 \u00B7 Funding history: 3 grants")},
             FINANCIALS_FOOTER,
             false,
             true},
    CardCase{"LastAuditWithoutFileAndNoAccount",
             FINANCIALS,
             [](NGOProfile& P) {
                 // The last report decides: 2022-23 has a file, but the card names 2023-24 and
                 // marks it with a cross. The footer stays the ordinary one, because the list of
                 // reports is not empty.
                 P.AuditReports = {{"2022-23", "/audits/2022-23.pdf"}, {"2023-24", ""}};
                 // The words around the number keep this from being a bare amount, so the rupee
                 // sign and the text appear unchanged.
                 P.AnnualBudget = QStringLiteral("\u20B9 45 lakh (approx.)");
                 P.FundingHistory = {{}};
                 // An account number of blanks is set beside a filled bank code and a separate
                 // FCRA account, and the card is still expected to be unfilled.
                 P.BankAccountNumber = QStringLiteral("  ");
                 P.BankIfsc = QStringLiteral("HDFC0001234");
                 P.FcraAccountNumber = QStringLiteral("FCRA-1");
             },
             {QStringLiteral("Audit 2023-24 \u2716 \u00B7 Annual budget \u20B9 45 lakh (approx.) \u00B7 Funding "
                             "history: 1 grant")},
             FINANCIALS_FOOTER,
             false,
             false});

const QString IMPACT_FOOTER = QStringLiteral("\u2728 auto-inserted in Executive Summary & Track Record");
// Metrics or stories alone bring up the footer, but it takes both to fill the card. The story
// count closes the line in each case, even at zero.
CARD_TABLE(Impact, CardCase{"Empty", IMPACT, nullptr, {QStringLiteral("0 success stories")}, NO_FOOTER, false, false},
           CardCase{"MetricsAndStories",
                    IMPACT,
                    [](NGOProfile& P) {
                        // Stored as name and value but read the other way round: {"villages",
                        // "40"} becomes "40 villages".
                        P.ImpactMetrics = {{"children reached", "1,200"}, {"villages", "40"}};
                        P.SuccessStories = {{}, {}};
                    },
                    {QStringLiteral("1,200 children reached \u00B7 40 villages \u00B7 2 success stories")},
                    IMPACT_FOOTER,
                    false,
                    true},
           CardCase{"MetricWithoutValueNoStories",
                    IMPACT,
                    [](NGOProfile& P) {
                        // Without a value the name stands alone, with no blank left in front of
                        // it.
                        P.ImpactMetrics = {{"volunteers", ""}};
                    },
                    {QStringLiteral("volunteers \u00B7 0 success stories")},
                    IMPACT_FOOTER,
                    false,
                    false},
           CardCase{"StoriesOnly",
                    IMPACT,
                    [](NGOProfile& P) { P.SuccessStories = {{}}; },
                    {QStringLiteral("1 success story")},
                    IMPACT_FOOTER,
                    false,
                    false});

// The footer shows for an untouched profile too. In these cases a chosen photo path is what fills
// the card, while the layout and the elements do not count.
CARD_TABLE(CoverPage,
           CardCase{"Default",
                    COVER,
                    nullptr,
                    {QStringLiteral("Layout: \"Classic Centered\" \u00B7 logo + cover photo + tagline \u2714")},
                    COVER_FOOTER,
                    false,
                    false},
           CardCase{"MinimalWithTagline",
                    COVER,
                    [](NGOProfile& P) {
                        // The tagline flag is not touched, so "tagline" in the expected text also
                        // checks that it is on by default.
                        P.CoverPage.Layout = QStringLiteral("Minimal");
                        P.CoverPage.ShowLogo = false;
                        P.CoverPage.ShowCoverPhoto = false;
                    },
                    {QStringLiteral("Layout: \"Minimal\" \u00B7 tagline \u2714")},
                    COVER_FOOTER,
                    false,
                    false},
           CardCase{"PhotoChosenNoElements",
                    COVER,
                    [](NGOProfile& P) {
                        // With all three flags off the line needs words of its own in place of the
                        // list. The card is filled all the same, because the photo path is set
                        // even though the photo is not to be shown.
                        P.CoverPage.ShowLogo = false;
                        P.CoverPage.ShowCoverPhoto = false;
                        P.CoverPage.ShowTagline = false;
                        P.CoverPage.CoverPhotoPath = QStringLiteral("/photos/cover.jpg");
                    },
                    {QStringLiteral("Layout: \"Classic Centered\" \u00B7 no elements selected \u2714")},
                    COVER_FOOTER,
                    false,
                    true});

CARD_TABLE(Gallery,
           CardCase{"Empty", GALLERY, nullptr, {QStringLiteral("No photos added yet.")}, NO_FOOTER, false, false},
           CardCase{"OnePhoto",
                    GALLERY,
                    [](NGOProfile& P) {
                        // The path is set and the other values are left blank or false. One such
                        // photo already fills the card, and it is counted in the singular.
                        P.GalleryPhotos = {{"/photos/a.jpg", "", "", false}};
                    },
                    {QStringLiteral("1 photo")},
                    QStringLiteral("\u2728 feeds the Gallery page in Proposal Maker"),
                    false,
                    true});

const QString HISTORY_FOOTER = QStringLiteral("\u2728 feeds About the Organization & Methodology (AI context)");
// 61 code points, the first outside the basic plane (two UTF-16 units).
const QString LONG_APPROACH = QStringLiteral("\U0001F331") + QString(60, QLatin1Char('x'));
// The milestone count appears even at zero, and a founding story alone brings up the footer
// without adding to the line. The filled case has a story, a milestone and an approach but no
// founding year, so the year is not required.
CARD_TABLE(History, CardCase{"Empty", HISTORY, nullptr, {QStringLiteral("0 milestones")}, NO_FOOTER, false, false},
           CardCase{"FoundedWithMilestones",
                    HISTORY,
                    [](NGOProfile& P) {
                        // A founding year and two milestones give the line two parts and still
                        // leave the card unfilled.
                        P.EstablishedYear = QStringLiteral("2004");
                        P.Milestones = {{"2004", "Founded"}, {"2010", "First school"}};
                    },
                    {QStringLiteral("Founded 2004 \u00B7 2 milestones")},
                    HISTORY_FOOTER,
                    false,
                    false},
           CardCase{"StoryAlone",
                    HISTORY,
                    [](NGOProfile& P) { P.FoundingStory = QStringLiteral("Three teachers began."); },
                    {QStringLiteral("0 milestones")},
                    HISTORY_FOOTER,
                    false,
                    false},
           CardCase{"LongApproachCutAtSixtyCodePoints",
                    HISTORY,
                    [](NGOProfile& P) {
                        P.FoundingStory = QStringLiteral("Three teachers began.");
                        P.Milestones = {{"2009", "First class"}};
                        // The cut counts code points, not UTF-16 units. Keeping 60 of 61 leaves
                        // the emoji and 59 letters. A cut after 60 units would spend two on the
                        // emoji and leave 58 letters. Nothing is added to mark the cut.
                        P.ApproachDescription = LONG_APPROACH;
                    },
                    {QStringLiteral("1 milestone \u00B7 Approach: \U0001F331") + QString(59, QLatin1Char('x'))},
                    HISTORY_FOOTER,
                    false,
                    true});

const QString RECOGNITION_FOOTER = QStringLiteral("\u2728 credibility content in Track Record (AI context)");
// The country decides whether the line starts with the Darpan part, so the India cases set it even
// where everything else is empty.
CARD_TABLE(Recognition,
           CardCase{"Empty",
                    RECOGNITION,
                    [](NGOProfile& P) { P.Country = QStringLiteral("India"); },
                    {QStringLiteral("Darpan ID \u2716 \u00B7 0 awards \u00B7 0 partnerships")},
                    NO_FOOTER,
                    false,
                    false},
           CardCase{"DarpanOnlyAccreditationsIgnored",
                    RECOGNITION,
                    [](NGOProfile& P) {
                        P.Country = QStringLiteral("India");
                        P.DarpanId = QStringLiteral("MH/2017/1");
                        // An accreditation leaves the line as it is: the card still reports 0
                        // awards and 0 partnerships.
                        P.Accreditations = {"GuideStar"};
                    },
                    {QStringLiteral("Darpan ID \u2714 \u00B7 0 awards \u00B7 0 partnerships")},
                    RECOGNITION_FOOTER,
                    false,
                    false},
           CardCase{"AwardAndPartnership",
                    RECOGNITION,
                    [](NGOProfile& P) {
                        // The Kenya case below also has one award and one partnership and is
                        // filled. In India the missing Darpan ID holds the card back.
                        P.Country = QStringLiteral("India");
                        P.Awards = {"State award"};
                        P.Partnerships = {"Pratham"};
                    },
                    {QStringLiteral("Darpan ID \u2716 \u00B7 1 award \u00B7 1 partnership")},
                    RECOGNITION_FOOTER,
                    false,
                    false},
           CardCase{"BlankDarpan",
                    RECOGNITION,
                    [](NGOProfile& P) {
                        P.Country = QStringLiteral("India");
                        // One blank earns the tick, because the string is not empty, but it does
                        // not fill the card. Display and filling use different tests here, as they
                        // do for a blank mission.
                        P.DarpanId = QStringLiteral(" ");
                        P.Awards = {"State award"};
                        P.Partnerships = {"Pratham"};
                    },
                    {QStringLiteral("Darpan ID \u2714 \u00B7 1 award \u00B7 1 partnership")},
                    RECOGNITION_FOOTER,
                    false,
                    false},
           CardCase{"Everything",
                    RECOGNITION,
                    [](NGOProfile& P) {
                        P.Country = QStringLiteral("India");
                        P.DarpanId = QStringLiteral("MH/2017/1");
                        // Two awards check the plural, next to a single partnership in the same
                        // line.
                        P.Awards = {"State award", "District award"};
                        P.Partnerships = {"Pratham"};
                    },
                    {QStringLiteral("Darpan ID \u2714 \u00B7 2 awards \u00B7 1 partnership")},
                    RECOGNITION_FOOTER,
                    false,
                    true},
           // Outside India the card asks for no Darpan ID.
           CardCase{"OutsideIndia",
                    RECOGNITION,
                    [](NGOProfile& P) {
                        // Another country removes the Darpan part from the line as well as from
                        // what filling requires.
                        P.Country = QStringLiteral("Kenya");
                        P.Awards = {"County award"};
                        P.Partnerships = {"Kisumu Water Office"};
                    },
                    {QStringLiteral("1 award \u00B7 1 partnership")},
                    RECOGNITION_FOOTER,
                    false,
                    true});

// The five items the badge asks for.
void fill_badge_items(AIWritingPreferences& Preferences) {
    // Extra facts, programmes and proof points are also three of the five grounding facts, so this
    // alone gives 3/5. The preferred and banned terms have counts of their own. All five are
    // needed: the last case of the table clears the banned terms and loses the badge.
    Preferences.PreferredTerms = {"learners"};
    Preferences.BannedTerms = {{"beneficiaries", "participants"}};
    Preferences.ExtraFacts = QStringLiteral("Founded by three teachers.");
    Preferences.Programmes = {{"Evening classes", ""}};
    Preferences.ProofPoints = {{"Girls back in school", "1,200"}};
}

// Ends in a line break because both lines sit in one label. The cases append the second line and
// still expect a single body text.
const QString AI_FIRST_LINE =
    QStringLiteral("Office assistant \u00B7 formal English \u00B7 for an institutional donor\n");
// Two measures run side by side. The grounding score also counts nameable partners and the style
// exemplar, while filling follows the badge items. That is why 3/5 can be filled and 5/5 can be
// unfilled.
CARD_TABLE(
    AiPreferences,
    CardCase{
        "Default",
        AI_CARD,
        nullptr,
        {AI_FIRST_LINE + QStringLiteral("0 preferred \u00B7 0 banned \u00B7 0 acronyms \u00B7 0/5 grounding facts")},
        AI_FOOTER,
        false,
        false},
    CardCase{"CaseOfToneAndReaderAndASectionRule",
             AI_CARD,
             [](NGOProfile& P) {
                 // Tone and reader are put in lower case inside the sentence, so "CSR Foundation"
                 // turns into "csr foundation". The language keeps its capital.
                 P.AIPreferences.Tone = QStringLiteral("Warm");
                 P.AIPreferences.Language = QStringLiteral("Hindi");
                 P.AIPreferences.Reader = QStringLiteral("CSR Foundation");
                 // The glossary entries are what the card calls acronyms, hence 2.
                 P.AIPreferences.Glossary = {{"SHG", "self-help group"}, {"ASHA", "health worker"}};
                 // A default rule is enough to be counted. The part about section overrides is
                 // left out of the line when there are none, as the other cases show.
                 P.AIPreferences.SectionRules = {SectionRule{}};
             },
             {QStringLiteral("Office assistant \u00B7 warm Hindi \u00B7 for a csr foundation\n0 preferred \u00B7 0 "
                             "banned \u00B7 2 acronyms \u00B7 0/5 grounding facts \u00B7 1 section override")},
             AI_FOOTER,
             false,
             false},
    CardCase{
        "PartnersAndStyleButBlankFacts",
        AI_CARD,
        [](NGOProfile& P) {
            // The partner and the style exemplar score 2/5. The extra facts are a line break
            // between blanks and add nothing, so the score uses trimmed text.
            P.AIPreferences.NameablePartners = {"Pratham"};
            P.AIPreferences.StyleExemplar = QStringLiteral("Short, plain sentences.");
            P.AIPreferences.ExtraFacts = QStringLiteral(" \n ");
        },
        {AI_FIRST_LINE + QStringLiteral("0 preferred \u00B7 0 banned \u00B7 0 acronyms \u00B7 2/5 grounding facts")},
        AI_FOOTER,
        false,
        false},
    CardCase{
        "BadgeItemsOnly",
        AI_CARD,
        [](NGOProfile& P) { fill_badge_items(P.AIPreferences); },
        {AI_FIRST_LINE + QStringLiteral("1 preferred \u00B7 1 banned \u00B7 0 acronyms \u00B7 3/5 grounding facts")},
        AI_FOOTER,
        false,
        true},
    CardCase{
        "AllButBannedTerms",
        AI_CARD,
        [](NGOProfile& P) {
            // Starts from a profile that would have the badge and takes one item away. Adding the
            // partner and the style brings the facts to 5/5, yet that does not make up for the
            // empty banned list.
            fill_badge_items(P.AIPreferences);
            P.AIPreferences.BannedTerms.clear();
            P.AIPreferences.NameablePartners = {"Pratham"};
            P.AIPreferences.StyleExemplar = QStringLiteral("Plain.");
        },
        {AI_FIRST_LINE + QStringLiteral("1 preferred \u00B7 0 banned \u00B7 0 acronyms \u00B7 5/5 grounding facts")},
        AI_FOOTER,
        false,
        false});

// Both pictures are reported in a second label, which is there even when the profile has no
// contact details.
const QString NO_PICTURES = QStringLiteral("Logo \u2716 \u00B7 Cover photo \u2716 (used on proposal cover page)");
// Holds enough to fill the contact card. The cases that call it then take one thing away, so an
// unfilled result can be put down to that one field. No cover photo is set, which shows that the
// card does not require one.
void fill_contact(NGOProfile& P) {
    P.Address = QStringLiteral("12 Lake Road");
    P.Email = QStringLiteral("office@asha.example");
    P.Phone = QStringLiteral("+91 98220 12345");
    P.Website = QStringLiteral("asha.example");
    P.LogoPath = QStringLiteral("/logo.png");
    P.RegistrationNumber = QStringLiteral("MH/123");
    // Neither the registration number nor this date appears in the card's text. Their part is in
    // whether it counts as filled.
    P.RegistrationDate = QDate(2009, 6, 1);
}
const QString ALL_CONTACT =
    QStringLiteral("12 Lake Road \u00B7 office@asha.example \u00B7 +91 98220 12345 \u00B7 asha.example");
const QString LOGO_ONLY = QStringLiteral("Logo \u2714 \u00B7 Cover photo \u2716 (used on proposal cover page)");
// The footer stays hidden in all of these cases, even when the card is filled. Missing fields are
// skipped without leaving a separator, so a phone number alone stands by itself. The cover photo
// mark reads the path kept with the cover page settings.
CARD_TABLE(Contact,
           CardCase{"Empty", CONTACT, nullptr, {QStringLiteral("Not set."), NO_PICTURES}, NO_FOOTER, false, false},
           CardCase{"PhoneOnly",
                    CONTACT,
                    [](NGOProfile& P) { P.Phone = QStringLiteral("+91 98220 12345"); },
                    {QStringLiteral("+91 98220 12345"), NO_PICTURES},
                    NO_FOOTER,
                    false,
                    false},
           CardCase{"Everything", CONTACT, fill_contact, {ALL_CONTACT, LOGO_ONLY}, NO_FOOTER, false, true},
           CardCase{"NoRegistrationDate",
                    CONTACT,
                    [](NGOProfile& P) {
                        fill_contact(P);
                        // Emptying the optional date changes no visible text and still makes the
                        // card unfilled.
                        P.RegistrationDate.reset();
                    },
                    {ALL_CONTACT, LOGO_ONLY},
                    NO_FOOTER,
                    false,
                    false},
           CardCase{
               "BlankWebsiteIsShownButNotCounted",
               CONTACT,
               [](NGOProfile& P) {
                   fill_contact(P);
                   // Two blanks count as a value for display, so the line ends in the separator
                   // followed by them. The expected text has three blanks after the dot: one from
                   // the separator and two from the website.
                   P.Website = QStringLiteral("  ");
               },
               {QStringLiteral("12 Lake Road \u00B7 office@asha.example \u00B7 +91 98220 12345 \u00B7   "), LOGO_ONLY},
               NO_FOOTER,
               false,
               false},
           CardCase{"CoverPhotoWithoutLogo",
                    CONTACT,
                    [](NGOProfile& P) { P.CoverPage.CoverPhotoPath = QStringLiteral("/cover.jpg"); },
                    {QStringLiteral("Not set."),
                     QStringLiteral("Logo \u2716 \u00B7 Cover photo \u2714 (used on proposal cover page)")},
                    NO_FOOTER,
                    false,
                    false});

// ---------------------------------------------------------------------------------------
// The legal card over the certificate states

struct ShownItem {
    QString Text;
    QString Colour;  // the palette key the item is drawn in; empty for the body's own colour

    // Compares text and colour together, which lets EXPECT_EQ work on whole lists of items.
    bool operator==(const ShownItem&) const = default;
};

// Prints the colour beside the text, since two items may differ in nothing else.
void PrintTo(const ShownItem& Item, std::ostream* Out) {
    *Out << Item.Text.toStdString() << " [" << Item.Colour.toStdString() << "]";
}

// The items of the legal card's line as a person reads them, each with its colour.
QList<ShownItem> legal_items(const QLabel* Line, const QStringList& PaletteKeys) {
    // The label's text is rich text. Loading it into a document turns tags into formats and
    // entities back into characters, so the result is what a reader sees.
    QTextDocument Document;
    Document.setHtml(Line->text());
    QList<ShownItem> Items;
    // Walks the fragments of the first text block, which is enough for a line without paragraph
    // breaks. A fragment is a run of text in one format.
    for (auto Fragment = Document.begin().begin(); !Fragment.atEnd(); ++Fragment) {
        const QTextCharFormat Format = Fragment.fragment().charFormat();
        const QString Text = Fragment.fragment().text();
        // An item with a colour of its own is a separate run and becomes one entry. Neighbouring
        // items without one share a run, so they have to be split at the dots further down.
        if (Format.hasProperty(QTextFormat::ForegroundBrush)) {
            // Starts with the hex name, so a colour that matches none of the given keys still
            // shows up readably in a failure.
            QString Key = Format.foreground().color().name();
            for (const QString& Candidate : PaletteKeys) {
                // Compares colours rather than strings, so the way the palette writes a colour
                // does not matter.
                if (QColor(PALETTE[Candidate]) == Format.foreground().color()) {
                    Key = Candidate;
                }
            }
            Items.append({Text.trimmed(), Key});
            continue;
        }
        for (const QString& Part : Text.split(QStringLiteral("\u00B7"))) {
            if (!Part.trimmed().isEmpty()) {
                Items.append({Part.trimmed(), QString()});
            }
        }
    }
    return Items;
}

// A territory with its stored certificates, and what the legal card must make of them. Items lists
// the whole line in order, so a surplus or missing entry fails too.
struct LegalCase {
    const char* Name;
    QString Territory;
    QList<LegalCertificate> Certificates;
    QList<ShownItem> Items;
    bool IsWarning;
    bool IsFilled;
};

void PrintTo(const LegalCase& Case, std::ostream* Out) {
    *Out << Case.Name;
}

// The using line makes the inherited TODAY public, because the constant below reads it from
// outside the fixture.
class LegalCard : public ProfileScreenTest, public ::testing::WithParamInterface<LegalCase> {
public:
    using ProfileDialogTest::TODAY;
};

// Checks the same certificate rule as the dialog's rows, this time as one line for the whole
// profile. The footer text never changes here; its colour carries the warning.
TEST_P(LegalCard, JudgesEachExpectedTypeByTheCertificateRule) {
    const LegalCase& Case = GetParam();
    // Comes before open_screen(), because the expected types depend on the territory and the card
    // is read right after opening.
    use_territory(Case.Territory);
    NGOProfile Profile;
    Profile.LegalCertificates = Case.Certificates;
    open_screen(Profile);
    ProfileCard* Card = card(LEGAL);
    const QList<QLabel*> Labels = body_labels(Card);
    // The line has to be a single label. Stopping here also protects constFirst() below from an
    // empty list.
    ASSERT_EQ(Labels.size(), 1);
    EXPECT_EQ(legal_items(Labels.constFirst(), {QStringLiteral("danger"), QStringLiteral("warn")}), Case.Items);
    EXPECT_EQ(Card->footer_label->text(), LEGAL_FOOTER);
    EXPECT_TRUE(footer_shown(Card));
    // A warning and a filled card do not exclude each other: a certificate with 60 days left gives
    // both.
    EXPECT_EQ(text_colour(Card->footer_label) == QColor(PALETTE["danger"]), Case.IsWarning);
    EXPECT_EQ(Card->is_filled(), Case.IsFilled);
}

// A copy at namespace scope, so that india_with() and the case table can use the fixture's date
// without being members of it.
const QDate TODAY = LegalCard::TODAY;
const QStringList INDIA_TYPES = {"PAN", "12A", "80G", "CSR-1", "FCRA"};
const QString DANGER = QStringLiteral("danger");
const QString WARN = QStringLiteral("warn");

// Gives a full set of India certificates in which one differs, so a case shows the effect of that
// one alone. The others have a number and 400 days left, well past the 60-day limit, and read as
// ok.
QList<LegalCertificate> india_with(const QString& Type, const QString& Number, std::optional<QDate> Expiry,
                                   bool IsPermanent = false) {
    QList<LegalCertificate> Certificates;
    for (const QString& Each : INDIA_TYPES) {
        Certificates.append(legal_certificate(Each, QStringLiteral("N-") + Each, TODAY.addDays(400)));
    }
    for (LegalCertificate& Certificate : Certificates) {
        // Replaces the entry in place, so the order stays that of INDIA_TYPES. A type outside that
        // list would match nothing and leave the set unchanged.
        if (Certificate.CertType == Type) {
            Certificate = legal_certificate(Type, Number, Expiry, IsPermanent);
        }
    }
    return Certificates;
}

// The expected line to go with india_with(): a tick and no colour for four types, and the changed
// item in its place.
QList<ShownItem> india_items(const ShownItem& Changed) {
    QList<ShownItem> Items;
    for (const QString& Each : INDIA_TYPES) {
        Items.append(Changed.Text.contains(QLatin1Char(' ') + Each) ? Changed
                                                                    : ShownItem{QStringLiteral("\u2714 ") + Each, {}});
    }
    return Items;
}

// Anything short of ok raises the warning, but a certificate about to expire still counts as
// filled, while an expired or missing one does not. In a neutral territory the stored types take
// the place of the preset list, in stored order, and an entry whose type is blank is left out.
INSTANTIATE_TEST_SUITE_P(
    States, LegalCard,
    ::testing::Values(
        LegalCase{"IndiaNothingStored",
                  QStringLiteral("IN"),
                  {},
                  {{"\u2716 PAN not added", DANGER},
                   {"\u2716 12A not added", DANGER},
                   {"\u2716 80G not added", DANGER},
                   {"\u2716 CSR-1 not added", DANGER},
                   {"\u2716 FCRA not added", DANGER}},
                  true,
                  false},
        LegalCase{"IndiaAllValid", QStringLiteral("IN"), india_with("PAN", "P-1", std::nullopt, true),
                  india_items({"\u2714 PAN", {}}), false, true},
        LegalCase{"ExpiringInSixtyDays", QStringLiteral("IN"), india_with("12A", "A-1", TODAY.addDays(60)),
                  india_items({"\u26A0 12A (60d)", WARN}), true, true},
        LegalCase{"ExpiringToday", QStringLiteral("IN"), india_with("12A", "A-1", TODAY),
                  india_items({"\u26A0 12A (0d)", WARN}), true, true},
        LegalCase{"SixtyOneDaysLeft", QStringLiteral("IN"), india_with("12A", "A-1", TODAY.addDays(61)),
                  india_items({"\u2714 12A", {}}), false, true},
        LegalCase{"ExpiredThreeDaysAgo", QStringLiteral("IN"), india_with("80G", "G-1", TODAY.addDays(-3)),
                  india_items({"\u26A0 80G expired", DANGER}), true, false},
        LegalCase{"UndatedNeverExpires", QStringLiteral("IN"), india_with("FCRA", "F-1", std::nullopt),
                  india_items({"\u2714 FCRA", {}}), false, true},
        LegalCase{"BlankNumberIsNotAdded", QStringLiteral("IN"), india_with("80G", " \t", TODAY.addDays(400)),
                  india_items({"\u2716 80G not added", DANGER}), true, false},
        LegalCase{"TypeMustMatchExactly", QStringLiteral("IN"),
                  [] {
                      // The set needs several statements, so a lambda builds it and is called on
                      // the spot. PAN itself has no number. "pan" and "PAN " do have one and are
                      // permanent, but neither may stand in for it.
                      QList<LegalCertificate> Certificates = india_with("PAN", "", std::nullopt);
                      Certificates.append(legal_certificate("pan", "P-1", std::nullopt, true));
                      Certificates.append(legal_certificate("PAN ", "P-2", std::nullopt, true));
                      return Certificates;
                  }(),
                  india_items({"\u2716 PAN not added", DANGER}), true, false},
        LegalCase{"LaterBlankNumberDoesNotHideAnEarlierNumber", QStringLiteral("IN"),
                  [] {
                      // The permanent PAN with a number comes first and one with a blank number
                      // follows. Taking simply the last entry of the type would report PAN as not
                      // added.
                      QList<LegalCertificate> Certificates = india_with("PAN", "P-1", std::nullopt, true);
                      Certificates.append(legal_certificate("PAN", "  "));
                      return Certificates;
                  }(),
                  india_items({"\u2714 PAN", {}}), false, true},
        // No preset types and nothing stored: nothing to show as valid, so never complete.
        LegalCase{"NeutralNothingStored", QString(), {}, {{"\u2716 No registrations added", DANGER}}, true, false},
        LegalCase{"NeutralStoredTypesInOrderBlankTypeLeftOut",
                  QString(),
                  {legal_certificate("Charity licence", ""), legal_certificate("  ", "X-1"),
                   legal_certificate("Tax exemption", "T-1", TODAY.addDays(10))},
                  {{"\u2716 Charity licence not added", DANGER}, {"\u26A0 Tax exemption (10d)", WARN}},
                  true,
                  false},
        LegalCase{"MarkupLikeTypeShowsAsTyped",
                  QString(),
                  {legal_certificate("<b>501(c)(3)</b> & co", "EIN-1", std::nullopt, true)},
                  {{"\u2714 <b>501(c)(3)</b> & co", {}}},
                  false,
                  true}),
    [](const ::testing::TestParamInfo<LegalCase>& Info) { return std::string(Info.param.Name); });

// ---------------------------------------------------------------------------------------

class ProfileCards : public ProfileScreenTest {};

// Separates two reasons for a goal: the user's own choice, and a link to one of the focus areas.
TEST_F(ProfileCards, EachSavedGoalCarriesWhyItIsThere) {
    NGOProfile Profile;
    Profile.FocusAreas = {QStringLiteral("Girls' education")};
    // These are goals 4 and 1, stored in falling order. The chips come in goal order, so the first
    // is SDG 1, which the focus area does not explain, and the second is the one suggested by
    // "Girls' education".
    Profile.Sdgs = {ALL_SDGS.at(3), ALL_SDGS.at(0)};
    open_screen(Profile);
    const QList<SdgReasonChip*> Chips = card(FOCUS)->findChildren<SdgReasonChip*>();
    ASSERT_EQ(Chips.size(), 2);
    EXPECT_TRUE(Chips.at(0)->reason_text().startsWith(QStringLiteral("You picked SDG 1")));
    EXPECT_TRUE(Chips.at(1)->reason_text().startsWith(QStringLiteral("Suggested because")));
    EXPECT_TRUE(Chips.at(1)->reason_text().contains(QStringLiteral("Girls' education")));
}

TEST_F(ProfileCards, ProfileTextThatLooksLikeMarkupShowsAsTyped) {
    // Has both tags and an entity, so a label that treated it as rich text would show something
    // other than what was typed.
    const QString Markup = QStringLiteral("<b>Bold</b> &amp; <i>co</i>");
    NGOProfile Profile;
    Profile.Mission = Markup;
    Profile.VisionValues = Markup;
    Profile.FocusAreas = {Markup};
    // Not a goal from the list, so this also covers a stored goal the program does not know.
    Profile.Sdgs = {Markup};
    Profile.State = Markup;
    Profile.Address = Markup;
    Profile.TeamMembers = {member(Markup, "Staff", "Bio")};
    Profile.AnnualBudget = Markup;
    Profile.ImpactMetrics = {{Markup, "1"}};
    Profile.CoverPage.Layout = Markup;
    Profile.EstablishedYear = Markup;
    Profile.AIPreferences.Language = Markup;
    open_screen(Profile);
    int Seen = 0;
    for (ProfileCard* Card : NGOProfileScreenProbe::profile_cards(*_screen)) {
        for (QLabel* Label : Card->findChildren<QLabel*>()) {
            // Looks for the markup inside the text, because several cards put the value into a
            // longer line. A label that had escaped it for rich display would hold "&lt;b&gt;" and
            // not match.
            if (Label->text().contains(Markup)) {
                ++Seen;
                // Plain text is set explicitly here. Qt's automatic format would take these tags
                // for markup. The key tells which card failed.
                EXPECT_EQ(Label->textFormat(), Qt::PlainText) << Card->key().toStdString();
            }
        }
    }
    // Without this the test would pass if no label held the text at all.
    EXPECT_GT(Seen, 0);
}

TEST_F(ProfileCards, OnlyScoredCardsShowACompletenessGain) {
    open_screen();
    // isHidden() reads the label's own state. isVisible() would also depend on the card and the
    // window around it being shown.
    EXPECT_FALSE(card(QStringLiteral("Mission"))->gain_label->isHidden());
    EXPECT_FALSE(card(GALLERY)->gain_label->isHidden());
    EXPECT_TRUE(card(COVER)->gain_label->isHidden());
    EXPECT_TRUE(card(AI_CARD)->gain_label->isHidden());
}

// Uses the items that make the AI card count as filled in the table above, and checks that the
// user sees it as a badge with a tick.
TEST_F(ProfileCards, TheAiCardShowsFillingByItsBadge) {
    NGOProfile Profile;
    fill_badge_items(Profile.AIPreferences);
    open_screen(Profile);
    ProfileCard* Card = card(AI_CARD);
    EXPECT_FALSE(Card->badge_label->isHidden());
    EXPECT_EQ(Card->badge_label->text(), QStringLiteral("\u2714"));
}

}  // namespace

// An unset Mission or Vision card is as tall as its "Not set." line, like its neighbours;
// a long text still shows whole.
TEST_F(ProfileCards, MissionAndVisionCardsAreAsTallAsTheirText) {
    NGOProfile Profile;
    // About 1080 characters, far more than one line, so the Vision label has to wrap and grow.
    Profile.VisionValues = QString(QStringLiteral("A village where every child learns. ")).repeated(30);
    open_screen(Profile);
    // The layout may settle only after events have run, so the heights cannot be trusted right
    // after opening. The wait keeps the event loop going and fails the test if the card never gets
    // its size.
    ASSERT_TRUE(QTest::qWaitFor([this] {
        const ProfileCard* Mission = card(QStringLiteral("Mission"));
        // The second condition rules out a card of height 0 whose size hint is 0 as well.
        return Mission->height() >= Mission->minimumSizeHint().height() && Mission->height() > 0;
    }));
    // value(0) gives a null pointer for an empty list, where at(0) would be out of range. The
    // assertion below can then report it.
    const QLabel* NotSet = body_labels(card(QStringLiteral("Mission"))).value(0);
    ASSERT_NE(NotSet, nullptr);
    EXPECT_EQ(NotSet->text(), QStringLiteral("Not set."));
    // Two line heights leave room for margins but not for a label stretched to fill spare space.
    EXPECT_LE(NotSet->height(), 2 * NotSet->fontMetrics().lineSpacing());
    // The Geography card is unset as well and shows the same words, which makes it a fair measure.
    // The 40 pixels allow for small differences between the cards.
    EXPECT_LE(card(QStringLiteral("Mission"))->height(), card(GEOGRAPHY)->height() + 40);

    const QLabel* Long = body_labels(card(QStringLiteral("Vision & Values"))).value(0);
    ASSERT_NE(Long, nullptr);
    // heightForWidth() is the height the wrapped text needs at the label's present width. Anything
    // less would cut off the last lines.
    EXPECT_GE(Long->height(), Long->heightForWidth(Long->width()));
}
