/*
 * Adds two text columns about imports to proposals, as the step after revision f1a6c8b204e9.
 */
#include "storage/migrations/versions/revisions.h"
#include "utils/sqlite_db.h"

namespace {

void upgrade(SqliteConnection& Connection) {
    // The default is the quoted SQL literal '', not an empty C++ string: NOT NULL needs a real
    // value, and existing rows then read as empty text.
    add_missing_columns(Connection, QStringLiteral("proposals"),
                        {
                            {"ImportKind", "TEXT", "''"},
                            {"ImportPlanJson", "TEXT", "''"},
                        },
                        QStringLiteral(" NOT NULL DEFAULT "));
}

// The columns and their values stay.
void downgrade(SqliteConnection&) {}

}  // namespace

Revision revision_e7c3a9d15f20() {
    return {QStringLiteral("e7c3a9d15f20"),
            QStringLiteral("f1a6c8b204e9"),
            QStringLiteral("proposal_import_kind_and_plan"),
            QStringLiteral("proposal import kind + import plan"),
            &upgrade,
            &downgrade};
}
