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
                            {"MinFundingAmount", "REAL", "NULL"},
                            {"DeadlineTime", "TEXT", "''"},
                        },
                        QStringLiteral(" DEFAULT "));
}

// The columns stay: older versions read the rows without them.
void downgrade(SqliteConnection&) {}

}  // namespace

Revision revision_d8b3f6a1c0e5() {
    return {QStringLiteral("d8b3f6a1c0e5"),
            QStringLiteral("c9d4e1f7a2b6"),
            QStringLiteral("grant_call_deadline_time_and_minimum"),
            QStringLiteral("grant call: the deadline's time and zone, and the smallest grant"),
            &upgrade,
            &downgrade};
}
