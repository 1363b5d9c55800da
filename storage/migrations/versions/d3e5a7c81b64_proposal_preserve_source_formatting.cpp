/*
 * Adds the integer column PreserveSourceFormatting to proposals, as the step after revision
 * b8f2c6a41d37.
 */
#include "storage/migrations/versions/revisions.h"
#include "utils/sqlite_db.h"

namespace {

void upgrade(SqliteConnection& Connection) {
    // SQLite adds a NOT NULL column to an existing table only with a non-null default, so existing
    // rows read 0.
    add_missing_columns(Connection, QStringLiteral("proposals"),
                        {
                            {"PreserveSourceFormatting", "INTEGER", "0"},
                        },
                        QStringLiteral(" NOT NULL DEFAULT "));
}

// The columns and their values stay.
void downgrade(SqliteConnection&) {}

}  // namespace

Revision revision_d3e5a7c81b64() {
    return {QStringLiteral("d3e5a7c81b64"),
            QStringLiteral("b8f2c6a41d37"),
            QStringLiteral("proposal_preserve_source_formatting"),
            QStringLiteral("proposal preserve-source-formatting flag"),
            &upgrade,
            &downgrade};
}
