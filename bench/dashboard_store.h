/*
 * Fills the store once per process through the repositories, in the order the links need:
 * profiles, then calls, whose ids are collected, then proposals that take those ids, each followed
 * by its versions. What varies between records follows from the loop counters, so apart from the
 * dates each run seeds the same data.
 */
#pragma once

// The landing screen's large store, shared by its benchmarks: three organisations, 500
// proposals of about 20 KB of HTML with 2,000 versions, 300 grant calls (200 open with
// ten-point checklists, 150 of those with a linked proposal). Dates count from the day of
// the run, so the calls are open for the screen, which reads the program's clock.

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include "models/grant_call.h"
#include "models/ngo_profile.h"
#include "models/proposal.h"
#include "storage/repositories/grant_call_repository.h"
#include "storage/repositories/ngo_profile_repository.h"
#include "storage/repositories/proposal_repository.h"
#include "tests/support/profile_fixture.h"
#include "utils/clock.h"

// Read once per process, so a run that passes midnight keeps counting from the day it started.
inline const QDate DASHBOARD_STORE_TODAY = local_today();
// Seeding indexes this list with Number % 3, so it needs at least three entries; a fourth would
// get a profile but no calls or proposals.
inline const QStringList DASHBOARD_STORE_ORGANIZATIONS{QStringLiteral("default"), QStringLiteral("north"),
                                                       QStringLiteral("south")};

// About 20 KB: headings and paragraphs that answer some checklist points.
inline QString dashboard_store_proposal_html(int Number) {
    QString Html = QStringLiteral("<h1>Proposal %1</h1>").arg(Number);
    // The length is tested before each append, so the text ends on a whole block, a little past
    // 20,000 characters. They are all ASCII, so the size in UTF-8 bytes is the same.
    while (Html.size() < 20000) {
        Html += QStringLiteral(
            "<h2>Approach</h2><p>The <b>borewell drilling</b> plan covers every village of the block; water testing "
            "happens each quarter and the maintenance committee meets monthly with the panchayat. Women's groups "
            "keep the records, and the district office reviews them.</p>");
    }
    return Html;
}

inline QList<GrantChecklistItem> dashboard_store_checklist() {
    static const QStringList POINTS{QStringLiteral("Describe the borewell drilling plan"),
                                    QStringLiteral("Attach village water testing"),
                                    QStringLiteral("Explain maintenance committee"),
                                    QStringLiteral("Provide sanitation curriculum"),
                                    QStringLiteral("Budget narrative for equipment"),
                                    QStringLiteral("Women's groups keep records"),
                                    QStringLiteral("District office review"),
                                    QStringLiteral("Monitoring and evaluation framework"),
                                    QStringLiteral("Sustainability after the grant period"),
                                    QStringLiteral("Registration certificates attached")};
    QList<GrantChecklistItem> Items;
    for (const QString& Point : POINTS) {
        Items.append(make_checklist_item(Point, QStringLiteral("Content"), QString(), QString(), false));
    }
    return Items;
}

inline void seed_dashboard_store() {
    // The function is inline, so one flag serves every file that includes this header. It records
    // that this process has seeded, not what the store already holds.
    static bool IsSeeded = false;
    if (IsSeeded) {
        return;
    }
    IsSeeded = true;
    const NGOProfileRepository Profiles;
    for (const QString& Organization : DASHBOARD_STORE_ORGANIZATIONS) {
        NGOProfile Profile = complete_ngo_profile();
        // Each profile starts from the same fixture, so any id it carries is cleared before the
        // save.
        Profile.Id.reset();
        Profile.OrganizationId = Organization;
        Profile.NGOName = Organization + QStringLiteral(" trust");
        Profiles.save(Profile);
    }
    const GrantCallRepository Calls;
    QList<qint64> OpenCallIds;
    for (int Number = 0; Number < 300; ++Number) {
        GrantCall Call;
        Call.OrganizationId = DASHBOARD_STORE_ORGANIZATIONS[Number % 3];
        Call.Title = QStringLiteral("Call %1").arg(Number);
        Call.DonorName = QStringLiteral("Donor %1").arg(Number % 17);
        const bool IsOpen = Number < 200;
        // Open calls fall due from today (0, 90, 180) to 89 days ahead. Closed ones lie 1 to 60
        // days back: call 200 gives -1 - 20, so 21 days ago.
        Call.Deadline =
            IsOpen ? DASHBOARD_STORE_TODAY.addDays(Number % 90) : DASHBOARD_STORE_TODAY.addDays(-1 - Number % 60);
        Call.MaxFundingAmount = 10000.0 * (1 + Number % 9);
        Call.MaxFundingCurrency = Number % 4 == 0 ? QStringLiteral("EUR") : QStringLiteral("USD");
        if (IsOpen) {
            Call.Checklist = dashboard_store_checklist();
        }
        const qint64 Id = Calls.save(Call);
        // Ids are kept in call order, so OpenCallIds[n] belongs to call n, for 0 to 149.
        if (IsOpen && OpenCallIds.size() < 150) {
            OpenCallIds.append(Id);
        }
    }
    const ProposalRepository Proposals;
    for (int Number = 0; Number < 500; ++Number) {
        Proposal Record;
        Record.OrganizationId = DASHBOARD_STORE_ORGANIZATIONS[Number % 3];
        Record.Title = QStringLiteral("Proposal %1").arg(Number);
        Record.ContentHtml = dashboard_store_proposal_html(Number);
        if (Number < OpenCallIds.size()) {
            // Proposal n links to call n, and both take organisation n % 3, so a linked pair
            // shares its organisation: 149 gives index 2 for each.
            Record.GrantCallId = OpenCallIds[Number];
            Record.OrganizationId = DASHBOARD_STORE_ORGANIZATIONS[Number % 3];
        }
        // The id goes into Record before the versions are created from it. Four for each of the
        // 500 proposals make the 2,000.
        Record.Id = Proposals.save(Record);
        for (int Version = 0; Version < 4; ++Version) {
            Proposals.create_version(Record, QStringLiteral("Draft %1").arg(Version), QStringLiteral("autosave"),
                                     QStringLiteral("bench"));
        }
    }
}
