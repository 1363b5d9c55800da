/*
 * Adds a text column to proposals that holds the import source.
 */
#include "storage/migrations/versions/revisions.h"
#include "utils/sqlite_db.h"

namespace {

// Rows from before this step get an empty text. A column that is already there is skipped, so
// values stored in it survive the upgrade.
void upgrade(SqliteConnection& Connection) {
    add_missing_columns(Connection, QStringLiteral("proposals"),
                        {
                            {"ImportedFrom", "TEXT", "''"},
                        },
                        QStringLiteral(" NOT NULL DEFAULT "));
}

// The columns and their values stay.
void downgrade(SqliteConnection&) {}

}  // namespace

Revision revision_a91c4d7e2b05() {
    return {QStringLiteral("a91c4d7e2b05"),
            QStringLiteral("c4a71f2b6e08"),
            QStringLiteral("proposal_imported_from"),
            QStringLiteral("proposal imported-source flag"),
            &upgrade,
            &downgrade};
}
