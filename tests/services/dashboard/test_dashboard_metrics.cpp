// The landing screen's gather: the display rules as tables, then one gather over a seeded
// database for one organisation, for all of them, and for a store without profiles.
#include <gtest/gtest.h>

#include <functional>

#include "platform/locale/locale_service.h"
#include "services/dashboard/dashboard_metrics.h"
#include "services/profile/ngo_profile_completeness.h"
#include "storage/repositories/grant_call_repository.h"
#include "storage/repositories/ngo_profile_repository.h"
#include "storage/repositories/proposal_repository.h"
#include "tests/support/dashboard_metrics_probe.h"
#include "tests/support/dashboard_seed.h"
#include "tests/support/profile_fixture.h"
#include "tests/support/temp_home.h"

namespace {

// Everything about time hangs on this one fixed day and its noon, so the expected texts can be
// literals. NOW must stay on TODAY, because a gather reads both: days left count from the date and
// "ago" texts from the moment.
const QDate TODAY(2026, 3, 4);
const QDateTime NOW(TODAY, QTime(12, 0));
const QString INDIA_CODE = QStringLiteral("IN");

// Makes a call whose checklist has the given number of points, labelled "pointaaa", "pointbbb" and
// so on. The letter is 'a' plus the index, so a count above 26 would leave the alphabet.
GrantCall call_with_points(int Points) {
    GrantCall Call;
    for (int Index = 0; Index < Points; ++Index) {
        // Each point's one significant word: "alpha1" is no word, so letters only.
        const QString Word = QStringLiteral("point") + QString(QChar(u'a' + Index)).repeated(3);
        Call.Checklist.append(make_checklist_item(Word, QString(), QString(), QString(), false));
    }
    return Call;
}

// Writes the same words as call_with_points, one paragraph each, so a proposal made with 3 answers
// the first three points of a call and leaves the rest open. The two word patterns must change
// together, or every readiness figure below drops to 0.
Proposal proposal_mentioning(int Points) {
    Proposal Record;
    for (int Index = 0; Index < Points; ++Index) {
        Record.ContentHtml +=
            QStringLiteral("<p>point") + QString(QChar(u'a' + Index)).repeated(3) + QStringLiteral("</p>");
    }
    return Record;
}

// Reduces the rows to their titles, so that one comparison checks which calls are listed, how many
// there are and in what order.
QStringList titles(const QList<DeadlineRow>& Rows) {
    QStringList Out;
    for (const DeadlineRow& Row : Rows) {
        Out << Row.Title;
    }
    return Out;
}

// Gives a braced list a type. EXPECT_EQ cannot deduce one from bare braces, and the call's
// parentheses keep the commas inside from splitting the macro's arguments.
QList<ComplianceRow> rows(std::initializer_list<ComplianceRow> List) {
    return QList<ComplianceRow>(List);
}

}  // namespace

// GoogleTest finds this printer by the argument's type and uses it when a comparison of rows
// fails. It stands outside the unnamed namespace because that lookup would not see it there.
void PrintTo(const ComplianceRow& Row, std::ostream* Out) {
    *Out << '{' << Row.Label.toStdString() << " | " << Row.DetailText.toStdString() << " | " << Row.Kind.toStdString()
         << '}';
}

// Pins the day bands from both sides of each edge: up to 7 days is danger, 8 to 30 a warning, 31
// fine, and no deadline neutral. The kind and the words are checked from the same case, so they
// cannot drift apart.
TEST(DashboardRules, DaysKindsAndTheirWords) {
    struct Case {
        std::optional<int> Days;
        QString Kind;
        QString Words;
    };
    for (const Case& Each :
         {Case{std::nullopt, KIND_NEUTRAL, QStringLiteral("No deadline set")},
          Case{-3, KIND_DANGER, QStringLiteral("Closed 3 days ago")},
          Case{-1, KIND_DANGER, QStringLiteral("Closed 1 days ago")},
          Case{0, KIND_DANGER, QStringLiteral("Closes today")}, Case{1, KIND_DANGER, QStringLiteral("1 day left")},
          Case{7, KIND_DANGER, QStringLiteral("7 days left")}, Case{8, KIND_WARNING, QStringLiteral("8 days left")},
          Case{30, KIND_WARNING, QStringLiteral("30 days left")}, Case{31, KIND_OK, QStringLiteral("31 days left")}}) {
        // The -999 only marks the case without a deadline in a failure message; it never reaches
        // the functions under test.
        EXPECT_EQ(deadline_kind(Each.Days), Each.Kind) << Each.Days.value_or(-999);
        EXPECT_EQ(format_days_left(Each.Days), Each.Words) << Each.Days.value_or(-999);
    }
    // The count is the deadline minus today, so 10 March seen from 4 March is 6 and the day before
    // is -1. A missing date stays missing and does not turn into 0, which would read as "Closes
    // today".
    EXPECT_EQ(days_until(QDate(2026, 3, 10), TODAY), 6);
    EXPECT_EQ(days_until(QDate(2026, 3, 3), TODAY), -1);
    EXPECT_EQ(days_until(std::nullopt, TODAY), std::nullopt);
    GrantCall Call;
    // A call without a deadline is open, and one with a deadline stays open through that whole
    // day. It closes on the day after.
    EXPECT_TRUE(is_open_call(Call, TODAY)) << "undated";
    Call.Deadline = TODAY;
    EXPECT_TRUE(is_open_call(Call, TODAY));
    Call.Deadline = TODAY.addDays(-1);
    EXPECT_FALSE(is_open_call(Call, TODAY));
    EXPECT_EQ(format_deadline_date(std::nullopt), QString());
}

// The wording follows elapsed time, not calendar dates, and rounds down to the whole unit: 119
// seconds is still "1 minute ago" and 3,599 seconds "59 minutes ago".
TEST(DashboardRules, RelativeTimeFromOneMoment) {
    struct Case {
        const char* Stamp;
        const char* Words;
    };
    // A stamp ahead of NOW by whole seconds is "Just now", while a difference of zero, even with
    // half a second ahead, already reads as one minute. "Yesterday" runs from 24 to just under 48
    // hours, so a stamp dated two days back can still earn it. At 30 full days the date itself is
    // shown. A bare date counts from midnight, hence 12 hours at noon. Text that is not a valid
    // local stamp, such as 30 February or one with an offset, comes back unchanged.
    for (const Case& Each :
         {Case{"2026-03-04T12:00:05", "Just now"}, Case{"2026-03-04T12:00:00.500", "1 minute ago"},
          Case{"2026-03-04T12:00:00", "1 minute ago"}, Case{"2026-03-04 11:58:01", "1 minute ago"},
          Case{"2026-03-04T11:58:00", "2 minutes ago"}, Case{"2026-03-04T11:00:01", "59 minutes ago"},
          Case{"2026-03-04T11:00:00", "1 hour ago"}, Case{"2026-03-03T12:00:01", "23 hours ago"},
          Case{"2026-03-03T12:00:00", "Yesterday"}, Case{"2026-03-02T12:00:01", "Yesterday"},
          Case{"2026-03-02T12:00:00", "2 days ago"}, Case{"2026-02-02T12:00:01", "29 days ago"},
          Case{"2026-02-02T12:00:00", "2026-02-02"}, Case{"2026-03-04", "12 hours ago"}, Case{"", "Never opened"},
          Case{"yesterday", "yesterday"}, Case{"2026-03-04T11:00:00+05:30", "2026-03-04T11:00:00+05:30"},
          Case{"2026-02-30T10:00:00", "2026-02-30T10:00:00"}}) {
        EXPECT_EQ(format_relative_time(QString::fromUtf8(Each.Stamp), NOW), QString::fromUtf8(Each.Words))
            << Each.Stamp;
    }
}

TEST(DashboardRules, StatusesAmountsAndTags) {
    // Status matching ignores case and surrounding spaces. An empty status and an unlisted one
    // such as "Won" both fall to neutral, so a new status needs its own rule before it gets a
    // colour.
    for (const auto& [Status, Kind] :
         {std::pair{QStringLiteral("Submitted"), KIND_OK}, std::pair{QStringLiteral("  submitted "), KIND_OK},
          std::pair{QStringLiteral("SUBMITTED"), KIND_OK}, std::pair{QStringLiteral("Draft"), KIND_WARNING},
          std::pair{QString(), KIND_NEUTRAL}, std::pair{QStringLiteral("Won"), KIND_NEUTRAL}}) {
        EXPECT_EQ(status_kind(Status), Kind) << Status.toStdString();
    }
    // One funding ceiling as stored: an optional number, its currency code and the wording from
    // the call. Zero is a real amount and prints as "EUR 0"; the wording, trimmed, is shown when
    // the number is missing, and with neither the text is empty.
    struct AmountCase {
        std::optional<double> Amount;
        QString Currency;
        QString Words;
        QString Expected;
    };
    // Amounts are shown without decimals and exact halves go to the even neighbour, so 2.5 gives 2
    // but 3.5 gives 4. Ordinary half-up rounding would fail on the first of these.
    for (const AmountCase& Each :
         {AmountCase{60000.0, QStringLiteral("USD"), {}, QStringLiteral("USD 60,000")},
          AmountCase{60000.0, {}, {}, QStringLiteral("60,000")},
          AmountCase{0.0, QStringLiteral("EUR"), {}, QStringLiteral("EUR 0")},
          AmountCase{2.5, {}, {}, QStringLiteral("2")}, AmountCase{3.5, {}, {}, QStringLiteral("4")},
          AmountCase{1234567.49, QStringLiteral(" INR "), {}, QStringLiteral("INR 1,234,567")},
          AmountCase{-5000.0, QStringLiteral("USD"), {}, QStringLiteral("USD -5,000")},
          AmountCase{std::nullopt, {}, QStringLiteral("  up to 25 lakh "), QStringLiteral("up to 25 lakh")},
          AmountCase{std::nullopt, {}, {}, QString()}}) {
        // A new call for each case, so no amount or wording carries over from the one before.
        GrantCall Call;
        Call.MaxFundingAmount = Each.Amount;
        Call.MaxFundingCurrency = Each.Currency;
        Call.MaxFunding = Each.Words;
        EXPECT_EQ(call_amount_text(Call), Each.Expected) << Each.Expected.toStdString();
    }
    // Each tag becomes one space and no spaces are merged, so words in neighbouring elements do
    // not run together. "world" is followed by two spaces here, one for each closing tag.
    EXPECT_EQ(plain_text_from_html(QStringLiteral("<p>Hello <b>world</b></p>")), QStringLiteral(" Hello  world  "));
    // A tag may run over a line break and still counts as one tag.
    EXPECT_EQ(plain_text_from_html(QStringLiteral("a<span\nclass=\"x\">b")), QStringLiteral("a b"));
    // Entities are left as written, and an angle bracket that opens no tag stays in the text: "<>"
    // has nothing inside and "< b" is never closed.
    EXPECT_EQ(plain_text_from_html(QStringLiteral("R&amp;D <> a < b")), QStringLiteral("R&amp;D <> a < b"));
    EXPECT_EQ(plain_text_from_html(QString()), QString());
}

TEST(DashboardRules, ReadinessIsTheShareOfPointsAnsweredHalvesToEven) {
    struct Case {
        int Points;
        int Met;
        int Percent;
    };
    // The eighths land exactly on halves: 1 of 8 is 12.5 and goes down to 12, 3 of 8 is 37.5 and
    // goes up to 38, 5 of 8 is 62.5 and goes down to 62. Two of three, 66.7, rounds the usual way
    // to 67.
    for (const Case& Each : {Case{8, 1, 12}, Case{8, 3, 38}, Case{8, 5, 62}, Case{3, 2, 67}, Case{4, 4, 100}}) {
        EXPECT_EQ(readiness_for_call(call_with_points(Each.Points), proposal_mentioning(Each.Met)), Each.Percent)
            << Each.Met << " of " << Each.Points;
    }
    // Without a checklist there is nothing to divide by, and the answer is 0, not 100. A missing
    // proposal and an empty one give 0 as well, so the number alone cannot tell them apart.
    EXPECT_EQ(readiness_for_call(call_with_points(0), proposal_mentioning(3)), 0) << "no checklist";
    EXPECT_EQ(readiness_for_call(call_with_points(3), std::nullopt), 0) << "no proposal";
    EXPECT_EQ(readiness_for_call(call_with_points(3), Proposal()), 0) << "an empty proposal";
}

TEST(DashboardRules, PortfolioAverageHalvesToEvenAndNamesTheLowest) {
    // Turns bare percentages into scored organisations. The name comes from the list's size before
    // the append, so the first is Org1 and a name gives the position in the input.
    const auto summary = [](std::initializer_list<int> Percents) {
        QList<std::pair<int, QString>> Scores;
        for (const int Percent : Percents) {
            Scores.append({Percent, QStringLiteral("Org%1").arg(Scores.size() + 1)});
        }
        return DashboardMetricsProbe::summarise_portfolio(Scores);
    };
    // The average of 90, 40 and 45 is 58.3, shown as 58. At most two organisations are named, the
    // lowest first, and their scores are part of the text.
    EXPECT_EQ(summary({90, 40, 45}),
              (CompletenessSummary{58, {QStringLiteral("Org2 is at 40%"), QStringLiteral("Org3 is at 45%")}}));
    // 50.5 goes down to 50 and 51.5 up to 52, the same halves-to-even rule as readiness.
    EXPECT_EQ(summary({50, 51}).Percent, 50);
    EXPECT_EQ(summary({51, 52}).Percent, 52);
    // Ties keep the order of the input, so the choice among equal scores is stable from one gather
    // to the next.
    EXPECT_EQ(summary({30, 30, 30}).TopMissing,
              (QStringList{QStringLiteral("Org1 is at 30%"), QStringLiteral("Org2 is at 30%")}));
    // The lowest organisation is named even at 100%; a full score does not empty the list.
    EXPECT_EQ(summary({100}).TopMissing, QStringList{QStringLiteral("Org1 is at 100%")});
    EXPECT_FALSE((CompletenessSummary{99, {}}.is_complete()));
    EXPECT_TRUE((CompletenessSummary{100, {}}.is_complete()));
}

class DashboardGather : public TempHomeTest {
protected:
    // Fixes the day, the territory and the moment for a gather, so no expected text depends on the
    // machine's clock. A test that needs another territory makes its own builder.
    DashboardMetricsBuilder builder() const { return DashboardMetricsBuilder(QString(), TODAY, INDIA_CODE, NOW); }
};

TEST_F(DashboardGather, OneOrganisation) {
    // The seed takes the same TODAY as the builder. Its dates and the expected day counts agree
    // only as long as both get one date.
    const DashboardSeed Seed = seed_dashboard(TODAY);
    const DashboardMetrics Metrics = builder().build(Seed.FirstOrganizationId);
    EXPECT_EQ(Metrics.OrganizationName, QStringLiteral("Asha Trust"));
    EXPECT_FALSE(Metrics.IsAggregate);

    // Open calls soonest first, the undated one last; the call closed yesterday is gone.
    ASSERT_EQ(titles(Metrics.Deadlines),
              (QStringList{QStringLiteral("School meals"), QStringLiteral("Clinic upgrade"),
                           QStringLiteral("Water for villages"), QStringLiteral("Rolling call")}));
    // The ASSERT above ends the test if the list differs, so the fixed indexes below cannot run
    // past its end.
    const DeadlineRow& Today = Metrics.Deadlines[0];
    EXPECT_EQ(Today.DeadlineText, QStringLiteral("Closes today"));
    EXPECT_EQ(Today.Kind, KIND_DANGER);
    // A linked proposal counts as started even when it is empty, which gives 0%. The rolling call
    // further down has no proposal and says so in words instead.
    EXPECT_EQ(Today.ReadinessText, QStringLiteral("0% of the checklist answered")) << "a linked empty proposal";
    EXPECT_EQ(Today.AmountText, QStringLiteral("USD 40,000"));
    EXPECT_EQ(Today.OrganizationName, QStringLiteral("Asha Trust"));
    const DeadlineRow& Water = Metrics.Deadlines[2];
    EXPECT_EQ(Water.ReadinessPercent, 50);
    EXPECT_EQ(Water.ReadinessText, QStringLiteral("50% of the checklist answered"));
    EXPECT_EQ(Water.Kind, KIND_WARNING);
    // Compared with the formatter's own result, so this test checks that the right date is passed
    // on without fixing how a date is written.
    EXPECT_EQ(Water.DeadlineDateText, format_deadline_date(TODAY.addDays(10)));
    const DeadlineRow& Rolling = Metrics.Deadlines[3];
    EXPECT_EQ(Rolling.DeadlineText, QStringLiteral("No deadline set"));
    EXPECT_EQ(Rolling.DeadlineDateText, QString());
    EXPECT_EQ(Rolling.ReadinessText, QStringLiteral("No proposal started"));
    EXPECT_EQ(Rolling.AmountText, QStringLiteral("Varies by project"));
    EXPECT_EQ(Rolling.Kind, KIND_NEUTRAL);

    // The five newest of seven, newest first, with the linked call's ceiling.
    ASSERT_EQ(Metrics.RecentProposals.size(), RECENT_PROPOSAL_COUNT);
    // The titles carry their age order: 7 is the newest and 3 the fifth, so proposals 1 and 2 are
    // the ones cut off.
    EXPECT_EQ(Metrics.RecentProposals[0].Title, QStringLiteral("Proposal 7"));
    EXPECT_EQ(Metrics.RecentProposals[0].AmountText, QStringLiteral("USD 40,000"));
    EXPECT_EQ(Metrics.RecentProposals[0].UpdatedText, QStringLiteral("6 days ago"));
    EXPECT_EQ(Metrics.RecentProposals[4].Title, QStringLiteral("Proposal 3"));
    EXPECT_EQ(Metrics.RecentProposals[1].StatusLabel, QStringLiteral("Submitted"));
    EXPECT_EQ(Metrics.RecentProposals[1].StatusKind, KIND_OK);
    // A proposal without an amount to show gets an empty text, not a placeholder.
    EXPECT_EQ(Metrics.RecentProposals[2].AmountText, QString());

    // Every call counts in the pipeline, closed or not; one total per authored currency.
    EXPECT_EQ(Metrics.Pipeline,
              (QList<PipelineTotal>{{QStringLiteral("USD"), 101000.0, 3}, {QStringLiteral("EUR"), 5000.0, 1}}));

    // 12A expires in 5 days, FCRA in 45; 80G has no number; the last audit entry.
    EXPECT_EQ(Metrics.Compliance,
              rows({{QStringLiteral("12A expires"), QStringLiteral("5 days left"), KIND_DANGER},
                    {QStringLiteral("FCRA expires"), QStringLiteral("45 days left"), KIND_WARNING},
                    {QStringLiteral("80G not on file"), QStringLiteral("Often required"), KIND_WARNING},
                    {QStringLiteral("CSR-1 not on file"), QStringLiteral("Often required"), KIND_WARNING},
                    {QStringLiteral("Audited accounts"), QStringLiteral("2023-24"), KIND_OK}}));
    // Scores the stored profile directly with the builder's territory and date. The gather must
    // report that percentage and the first two missing items; with another date or territory the
    // two sides could differ for reasons that are no concern of this test.
    const CompletenessResult Scored =
        compute_completeness(*NGOProfileRepository().get_by_organization(Seed.FirstOrganizationId), INDIA_CODE, TODAY);
    EXPECT_EQ(Metrics.Completeness.Percent, Scored.Percent);
    EXPECT_EQ(Metrics.Completeness.TopMissing, Scored.MissingItems.mid(0, 2));
}

// The aggregate merges the organisations' lists and words some rows differently. A certificate
// with 5 days left is a warning here, while the view of its own organisation marks the same one as
// danger.
TEST_F(DashboardGather, AllOrganisationsAndTheirTiles) {
    const DashboardSeed Seed = seed_dashboard(TODAY);
    const ProposalRepository Proposals;
    const GrantCallRepository Calls;
    // Taken before the builder exists, so the comparison at the end covers both the gather and the
    // tiles.
    const auto Before = std::make_pair(Proposals.list_all(), Calls.list_all());

    const DashboardMetricsBuilder Builder = builder();
    const DashboardMetrics Metrics = Builder.build(AGGREGATE_ORGANIZATION_ID);
    EXPECT_TRUE(Metrics.IsAggregate);
    EXPECT_EQ(Metrics.OrganizationId, AGGREGATE_ORGANIZATION_ID);
    EXPECT_EQ(Metrics.OrganizationName, AGGREGATE_ORGANIZATION_NAME);
    // Equal days keep the organisations' order; each title names its organisation.
    EXPECT_EQ(titles(Metrics.Deadlines).mid(0, 3),
              (QStringList{QStringLiteral("School meals \u00B7 Asha Trust"),
                           QStringLiteral("Clinic upgrade \u00B7 Asha Trust"),
                           QStringLiteral("Forest restoration \u00B7 North Trust")}));
    // Recent proposals are merged by age across organisations, and unlike the deadlines their
    // titles get no organisation added.
    EXPECT_EQ(Metrics.RecentProposals[0].Title, QStringLiteral("Forest plan"));
    // Currency codes are grouped exactly as written, so "usd" has its own total and is not added
    // to the 101,000 under "USD".
    EXPECT_EQ(Metrics.Pipeline, (QList<PipelineTotal>{{QStringLiteral("USD"), 101000.0, 3},
                                                      {QStringLiteral("EUR"), 5000.0, 1},
                                                      {QStringLiteral("usd"), 2500.0, 1}}));
    // One warning per organisation, for its soonest certificate.
    EXPECT_EQ(Metrics.Compliance,
              rows({{QStringLiteral("Asha Trust \u00B7 12A"), QStringLiteral("5 days left"), KIND_WARNING},
                    {QStringLiteral("North Trust \u00B7 CSR-1"), QStringLiteral("8 days left"), KIND_WARNING}}));

    // One tile for each of the two organisations, then the aggregate tile last.
    const QList<OrganizationSummary> Tiles = Builder.organization_choices();
    ASSERT_EQ(Tiles.size(), 3);
    EXPECT_EQ(Tiles[0].Name, QStringLiteral("Asha Trust"));
    EXPECT_EQ(Tiles[0].OpenCallCount, 4) << "the undated call counts, the closed one not";
    EXPECT_EQ(Tiles[0].ProposalCount, 7);
    EXPECT_EQ(Tiles[0].NextDeadlineDays, 0);
    EXPECT_EQ(Tiles[0].Kind, KIND_DANGER);
    EXPECT_EQ(Tiles[1].NextDeadlineText, QStringLiteral("3 days left"));
    // The aggregate tile sums the counts of the others but takes its deadline from the soonest of
    // them, here the first organisation's call that closes today.
    const OrganizationSummary& All = Tiles[2];
    EXPECT_EQ(All.OrganizationId, AGGREGATE_ORGANIZATION_ID);
    EXPECT_EQ(All.OpenCallCount, Tiles[0].OpenCallCount + Tiles[1].OpenCallCount);
    EXPECT_EQ(All.ProposalCount, Tiles[0].ProposalCount + Tiles[1].ProposalCount);
    EXPECT_EQ(All.NextDeadlineDays, 0);
    EXPECT_EQ(All.NextDeadlineDateText, Tiles[0].NextDeadlineDateText);

    // The gather only reads.
    EXPECT_EQ(Proposals.list_all(), Before.first);
    EXPECT_EQ(Calls.list_all(), Before.second);
}

TEST_F(DashboardGather, NoProfilesAtAll) {
    GrantCall Call;
    // A title of spaces only counts as missing and gets the fallback text, just as an absent donor
    // does.
    Call.Title = QStringLiteral("   ");
    Call.Deadline = TODAY.addDays(2);
    GrantCallRepository().save(Call);
    const DashboardMetricsBuilder Builder = builder();
    // The one call is found under both scopes. With no profile to name an organisation, its title
    // stays bare in the aggregate too.
    for (const QString& Scope : {DEFAULT_ORGANIZATION_ID, AGGREGATE_ORGANIZATION_ID}) {
        const DashboardMetrics Metrics = Builder.build(Scope);
        ASSERT_EQ(Metrics.Deadlines.size(), 1) << "the default organisation's calls are read";
        EXPECT_EQ(Metrics.Deadlines[0].Title, QStringLiteral("Untitled call"));
        EXPECT_EQ(Metrics.Deadlines[0].DonorName, QStringLiteral("Donor not named"));
        // The call has no amount, and a call without one adds no line to the pipeline, not even a
        // zero total.
        EXPECT_TRUE(Metrics.Pipeline.isEmpty());
    }
    const DashboardMetrics One = Builder.build();
    EXPECT_EQ(One.OrganizationName, QStringLiteral("Your organisation"));
    EXPECT_EQ(One.Completeness, (CompletenessSummary{0, {QStringLiteral("Create your organisation profile")}}));
    EXPECT_EQ(One.Compliance, rows({{QStringLiteral("No organisation profile yet"),
                                     QStringLiteral("Add one to track certificates"), KIND_WARNING}}));
    const DashboardMetrics All = Builder.build(AGGREGATE_ORGANIZATION_ID);
    // With no profiles the two views part ways: the single one asks for a profile, while the
    // aggregate has no certificate to warn about and reports all documents as current.
    EXPECT_EQ(All.Completeness, (CompletenessSummary{0, {QStringLiteral("No organisations yet")}}));
    EXPECT_EQ(All.Compliance,
              rows({{QStringLiteral("All documents current"), QStringLiteral("Across every organisation"), KIND_OK}}));
    EXPECT_TRUE(Builder.organization_choices().isEmpty());
    // Without organisations no tiles are offered, not even the aggregate one, so the empty tile is
    // built directly through the probe.
    const OrganizationSummary Empty = DashboardMetricsProbe::build_aggregate_tile({});
    EXPECT_EQ(Empty.NextDeadlineText, QStringLiteral("No dated call"));
    EXPECT_EQ(Empty.Kind, KIND_NEUTRAL);
}

TEST_F(DashboardGather, CertificateRowsFollowTheTerritoryAndTheDaysLeft) {
    // The profile is never saved. It goes straight to the compliance step, which keeps the seed's
    // certificates out of this test.
    NGOProfile Profile;
    // A week left is the last day of danger; a day more is a warning.
    Profile.LegalCertificates = {
        legal_certificate(QStringLiteral("12A"), QStringLiteral("AAATA1234"), TODAY.addDays(7)),
        legal_certificate(QStringLiteral("FCRA"), QStringLiteral("0831"), TODAY.addDays(8))};
    Profile.AuditReports = {{QStringLiteral("2024-25"), QString()}};
    // These rows are expected in every territory, because a certificate on file is reported with
    // its expiry wherever the organisation works.
    const QList<ComplianceRow> Expiring = {
        {QStringLiteral("12A expires"), QStringLiteral("7 days left"), KIND_DANGER},
        {QStringLiteral("FCRA expires"), QStringLiteral("8 days left"), KIND_WARNING}};
    const ComplianceRow Audited{QStringLiteral("Audited accounts"), QStringLiteral("2024-25"), KIND_OK};
    // The rows come in a fixed order: expiring certificates, then missing ones, then the audit.
    // Only India adds the missing ones, and an empty territory is treated like a foreign one.
    const struct {
        QString Territory;
        QList<ComplianceRow> Expected;
    } Cases[] = {
        {INDIA_CODE,
         Expiring + rows({{QStringLiteral("80G not on file"), QStringLiteral("Often required"), KIND_WARNING},
                          {QStringLiteral("CSR-1 not on file"), QStringLiteral("Often required"), KIND_WARNING},
                          Audited})},
        // Elsewhere the Indian registrations are nobody's business.
        {QStringLiteral("KE"), Expiring + rows({Audited})},
        {QString(), Expiring + rows({Audited})},
    };
    for (const auto& Case : Cases) {
        // The territory is given to the builder when it is made, so each case needs its own.
        const DashboardMetricsBuilder Builder(QString(), TODAY, Case.Territory, NOW);
        EXPECT_EQ(DashboardMetricsProbe::build_compliance(Builder, Profile), Case.Expected)
            << Case.Territory.toStdString();
    }
}

TEST_F(DashboardGather, AmountsFollowTheChosenNumberFormat) {
    // The region belongs to one service shared by the whole process. The test reloads it before
    // and after its own choices, since other tests here expect grouping such as "60,000".
    LocaleService::instance().reload();
    LocaleService::instance().choose_region(QStringLiteral("IN"), QStringLiteral("INR"), QStringLiteral("user"));
    GrantCall Call;
    // The wording disagrees with the currency on purpose of the check: number and code win over
    // it, and the dollar sign does not appear in the result.
    Call.MaxFunding = QStringLiteral("$2,500,000.00");
    Call.MaxFundingAmount = 2500000.0;
    Call.MaxFundingCurrency = QStringLiteral("INR");
    EXPECT_EQ(call_amount_text(Call), QStringLiteral("INR 25,00,000"));
    // Indian grouping takes the last three digits and then pairs, and the fraction is rounded
    // away.
    EXPECT_EQ(whole_amount_text(12345678.4), QStringLiteral("1,23,45,678"));
    // In Germany the code stands where the euro sign does, after the figure.
    LocaleService::instance().choose_region(QStringLiteral("DE"), QStringLiteral("EUR"), QStringLiteral("user"));
    // The same call is formatted again after the region changed, so the format is looked up at
    // each call and not kept with the amount.
    Call.MaxFundingAmount = 80000.0;
    Call.MaxFundingCurrency = QStringLiteral("EUR");
    EXPECT_EQ(call_amount_text(Call), QStringLiteral("80.000 EUR"));
    // Without a code only the figure is left, with no space where the code would stand.
    EXPECT_EQ(amount_with_code_text(80000.0, QString()), QStringLiteral("80.000"));
    LocaleService::instance().reload();
}
