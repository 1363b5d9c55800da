#include "storage/migrations/versions/revisions.h"
#include "utils/sqlite_db.h"

namespace {

void upgrade(SqliteConnection& Connection) {
    // The grant call store creates the table with these columns when the chain finds none.
    if (!Connection.has_table(QStringLiteral("grant_calls"))) {
        return;
    }
    add_missing_columns(Connection, QStringLiteral("grant_calls"),
                        {
                            {"OrganizationId", "TEXT", "'default'"},
                            {"MaxFundingAmount", "REAL", "NULL"},
                            {"MaxFundingCurrency", "TEXT", "''"},
                        },
                        QStringLiteral(" DEFAULT "));
    // Calls made before organisations were told apart all belong to the first one. Runs
    // on every upgrade, also when the column was already there.
    Connection.exec(QStringLiteral(
        "UPDATE grant_calls SET OrganizationId = 'default' WHERE OrganizationId IS NULL OR OrganizationId = ''"));
    Connection.exec(
        QStringLiteral("CREATE INDEX IF NOT EXISTS ix_grant_calls_organization ON grant_calls(OrganizationId)"));
}

// The columns, the filled-in owners and the index stay.
void downgrade(SqliteConnection&) {}

}  // namespace

Revision revision_f1a6c8b204e9() {
    return {QStringLiteral("f1a6c8b204e9"),
            QStringLiteral("d3e5a7c81b64"),
            QStringLiteral("grant_call_org_and_currency"),
            QStringLiteral("grant call: per-organization scoping and a numeric funding ceiling"),
            &upgrade,
            &downgrade};
}
