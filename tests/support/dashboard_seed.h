#pragma once

#include <QDate>
#include <QList>
#include <QString>

// A database for the landing screen's gather, written through the real stores of the
// current HOME, with every date counted from Today:
// - two organisations: "default" ("Asha Trust", created first) and "north" ("North Trust");
// - Asha Trust's calls, in creation order: "Water for villages" closing in 10 days (USD
//   60,000, four checklist points), "School meals" closing today (USD 40,000, two points),
//   "Clinic upgrade" closing in 3 days (EUR 5,000), "Closed fund" closed yesterday (USD
//   1,000) and "Rolling call" without a date (the donor's words "Varies by project");
//   North Trust's "Forest restoration" closing in 3 days (usd 2,500);
// - seven proposals of Asha Trust, saved a day apart ("Proposal 1" oldest, "Proposal 7"
//   newest): 6 answers "Water for villages" and meets two of its four points, 7 answers
//   "School meals"; one North Trust proposal;
// - Asha Trust's certificates: 12A expiring in 5 days, 80G without a number, FCRA in 45
//   days, PAN permanent; audits "2024-25" then "2023-24". North Trust: CSR-1 expiring in
//   20 days and in 8 days, no audit.
struct DashboardSeed {
    QString FirstOrganizationId;
    QString SecondOrganizationId;
    // Asha Trust's calls in creation order, then North Trust's.
    QList<qint64> CallIds;
    // Asha Trust's proposals oldest first, then North Trust's.
    QList<qint64> ProposalIds;
};

DashboardSeed seed_dashboard(const QDate& Today);
