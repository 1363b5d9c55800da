/*
 * Adds a description, a list of SDGs and a manual selection flag to grant calls.
 */
#include "storage/migrations/versions/revisions.h"
#include "utils/sqlite_db.h"

namespace {

// The constraint here lacks NOT NULL, so these columns accept NULL and readers must expect it;
// existing rows get '', '[]' and 0.
void upgrade(SqliteConnection& Connection) {
    // ALTER TABLE on a missing table would fail and undo the whole run.
    if (!Connection.has_table(QStringLiteral("grant_calls"))) {
        return;
    }
    add_missing_columns(Connection, QStringLiteral("grant_calls"),
                        {
                            {"Description", "TEXT", "''"},
                            {"Sdgs", "TEXT", "'[]'"},
                            {"IsSdgSelectionManual", "INTEGER", "0"},
                        },
                        QStringLiteral(" DEFAULT "));
}

void downgrade(SqliteConnection&) {}

}  // namespace

Revision revision_c9d4e1f7a2b6() {
    return {QStringLiteral("c9d4e1f7a2b6"),
            QStringLiteral("b2e6d4f9a013"),
            QStringLiteral("grant_call_description_and_sdgs"),
            QStringLiteral("grant call: Description, SDGs and the manual-SDG flag"),
            &upgrade,
            &downgrade};
}
