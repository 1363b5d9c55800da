/*
 * Gives each proposal four page margins, stored as numbers on its own row.
 */
#include "storage/migrations/versions/revisions.h"
#include "utils/sqlite_db.h"

namespace {

// SQLite accepts a NOT NULL column on an existing table only with a non-null default; proposals
// saved earlier therefore read 2.5 on all four sides. Margins already present keep their values.
void upgrade(SqliteConnection& Connection) {
    add_missing_columns(Connection, QStringLiteral("proposals"),
                        {
                            {"MarginTopCm", "REAL", "2.5"},
                            {"MarginBottomCm", "REAL", "2.5"},
                            {"MarginLeftCm", "REAL", "2.5"},
                            {"MarginRightCm", "REAL", "2.5"},
                        },
                        QStringLiteral(" NOT NULL DEFAULT "));
}

// The columns and their values stay.
void downgrade(SqliteConnection&) {}

}  // namespace

Revision revision_536d0c1c467d() {
    return {QStringLiteral("536d0c1c467d"),
            QStringLiteral("39ddf2193d5a"),
            QStringLiteral("proposal_margins"),
            QStringLiteral("proposal margins (margin ruler)"),
            &upgrade,
            &downgrade};
}
