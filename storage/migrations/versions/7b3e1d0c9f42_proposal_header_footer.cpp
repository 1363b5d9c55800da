/*
 * Adds header text, footer text and a page number switch to the proposals table.
 */
#include "storage/migrations/versions/revisions.h"
#include "utils/sqlite_db.h"

namespace {

// Existing proposals get empty texts and the switch at 1. The text defaults carry their own SQL
// quotes because they go into the statement unchanged.
void upgrade(SqliteConnection& Connection) {
    add_missing_columns(Connection, QStringLiteral("proposals"),
                        {
                            {"HeaderText", "TEXT", "''"},
                            {"FooterText", "TEXT", "''"},
                            {"ShowPageNumbers", "INTEGER", "1"},
                        },
                        QStringLiteral(" NOT NULL DEFAULT "));
}

// The columns and their values stay.
void downgrade(SqliteConnection&) {}

}  // namespace

Revision revision_7b3e1d0c9f42() {
    return {QStringLiteral("7b3e1d0c9f42"),
            QStringLiteral("536d0c1c467d"),
            QStringLiteral("proposal_header_footer"),
            QStringLiteral("proposal page header & footer"),
            &upgrade,
            &downgrade};
}
