#include "tests/support/dashboard_seed.h"

#include <QTime>

#include "models/grant_call.h"
#include "models/ngo_profile.h"
#include "models/proposal.h"
#include "storage/repositories/grant_call_repository.h"
#include "storage/repositories/ngo_profile_repository.h"
#include "storage/repositories/proposal_repository.h"
#include "tests/support/pinned_clock.h"
#include "tests/support/profile_fixture.h"

namespace {

GrantCall call(const QString& Organization, const QString& Title, std::optional<QDate> Deadline,
               std::optional<double> Amount, const QString& Currency, const QStringList& Points = {}) {
    GrantCall Call;
    Call.OrganizationId = Organization;
    Call.Title = Title;
    Call.DonorName = QStringLiteral("Tata Trusts");
    Call.Deadline = Deadline;
    Call.MaxFundingAmount = Amount;
    Call.MaxFundingCurrency = Currency;
    Call.MaxFunding = Amount ? QString() : QStringLiteral("  Varies by project  ");
    for (const QString& Point : Points) {
        Call.Checklist.append(make_checklist_item(Point, QStringLiteral("Content"), QString(), QString(), false));
    }
    return Call;
}

}  // namespace

DashboardSeed seed_dashboard(const QDate& Today) {
    // Saved a day apart, ending the day before Today, so UpdatedAt orders them.
    PinnedClock Clock(QDateTime(Today.addDays(-12), QTime(9, 0)));
    DashboardSeed Seed{QStringLiteral("default"), QStringLiteral("north"), {}, {}};
    const NGOProfileRepository Profiles;
    NGOProfile First;
    First.OrganizationId = Seed.FirstOrganizationId;
    First.NGOName = QStringLiteral("Asha Trust");
    First.LegalCertificates = {legal_certificate(QStringLiteral("12A"), QStringLiteral("AAATA1234"), Today.addDays(5)),
                               legal_certificate(QStringLiteral("80G"), QStringLiteral("   "), Today.addDays(30)),
                               legal_certificate(QStringLiteral("FCRA"), QStringLiteral("0831"), Today.addDays(45)),
                               legal_certificate(QStringLiteral("PAN"), QStringLiteral("AAATA1234F"), Today, true)};
    First.AuditReports = {{QStringLiteral("2024-25"), QString()}, {QStringLiteral("2023-24"), QString()}};
    Profiles.save(First);
    NGOProfile Second;
    Second.OrganizationId = Seed.SecondOrganizationId;
    Second.NGOName = QStringLiteral("North Trust");
    Second.LegalCertificates = {
        legal_certificate(QStringLiteral("CSR-1"), QStringLiteral("CSR0001"), Today.addDays(20)),
        legal_certificate(QStringLiteral("CSR-1"), QStringLiteral("CSR0002"), Today.addDays(8))};
    Profiles.save(Second);

    const GrantCallRepository Calls;
    const QString& Asha = Seed.FirstOrganizationId;
    for (const GrantCall& Each :
         {call(Asha, QStringLiteral("Water for villages"), Today.addDays(10), 60000.0, QStringLiteral("USD"),
               {QStringLiteral("Describe the borewell drilling plan"), QStringLiteral("Attach village water testing"),
                QStringLiteral("Explain maintenance committee training"),
                QStringLiteral("Provide sanitation hygiene curriculum")}),
          call(Asha, QStringLiteral("School meals"), Today, 40000.0, QStringLiteral("USD"),
               {QStringLiteral("Describe kitchen hygiene"), QStringLiteral("Provide nutrition monitoring")}),
          call(Asha, QStringLiteral("Clinic upgrade"), Today.addDays(3), 5000.0, QStringLiteral("EUR")),
          call(Asha, QStringLiteral("Closed fund"), Today.addDays(-1), 1000.0, QStringLiteral("USD")),
          call(Asha, QStringLiteral("Rolling call"), std::nullopt, std::nullopt, QString()),
          call(Seed.SecondOrganizationId, QStringLiteral("Forest restoration"), Today.addDays(3), 2500.0,
               QStringLiteral("usd"))}) {
        Seed.CallIds.append(Calls.save(Each));
        Clock.advance_seconds(60);
    }

    const ProposalRepository Proposals;
    for (int Number = 1; Number <= 8; ++Number) {
        Proposal Record;
        Record.OrganizationId = Number <= 7 ? Asha : Seed.SecondOrganizationId;
        Record.Title = Number <= 7 ? QStringLiteral("Proposal %1").arg(Number) : QStringLiteral("Forest plan");
        Record.DonorName = QStringLiteral("Tata Trusts");
        Record.Status = Number % 2 == 0 ? QStringLiteral(" Submitted ") : QStringLiteral("Draft");
        if (Number == 6) {
            Record.GrantCallId = Seed.CallIds[0];
            Record.ContentHtml = QStringLiteral(
                "<h1>Plan</h1><p>We describe the <b>borewell drilling</b> plan and attach the village water "
                "testing results.</p>");
        } else if (Number == 7) {
            Record.GrantCallId = Seed.CallIds[1];
        }
        Seed.ProposalIds.append(Proposals.save(Record));
        Clock.advance_seconds(24 * 3600);
    }
    return Seed;
}
