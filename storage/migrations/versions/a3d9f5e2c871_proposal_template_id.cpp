/*
 * Adds a text column to proposals that holds a template id.
 */
#include "storage/migrations/versions/revisions.h"
#include "utils/sqlite_db.h"

namespace {

// Rows saved before this step get an empty text, not NULL, so a query for proposals without a
// template id must compare with ''.
void upgrade(SqliteConnection& Connection) {
    add_missing_columns(Connection, QStringLiteral("proposals"),
                        {
                            {"TemplateId", "TEXT", "''"},
                        },
                        QStringLiteral(" NOT NULL DEFAULT "));
}

// The columns and their values stay.
void downgrade(SqliteConnection&) {}

}  // namespace

Revision revision_a3d9f5e2c871() {
    return {QStringLiteral("a3d9f5e2c871"),
            QStringLiteral("e7c3a9d15f20"),
            QStringLiteral("proposal_template_id"),
            QStringLiteral("proposal template id"),
            &upgrade,
            &downgrade};
}
