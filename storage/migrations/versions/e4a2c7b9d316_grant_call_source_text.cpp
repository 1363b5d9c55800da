#include "storage/migrations/versions/revisions.h"
#include "utils/sqlite_db.h"

namespace {

void upgrade(SqliteConnection& Connection) {
    // The grant call store creates the table with this column when the chain finds none.
    if (!Connection.has_table(QStringLiteral("grant_calls"))) {
        return;
    }
    add_missing_columns(Connection, QStringLiteral("grant_calls"), {{"SourceText", "TEXT", "''"}},
                        QStringLiteral(" DEFAULT "));
}

// The column stays: older versions read the rows without it.
void downgrade(SqliteConnection&) {}

}  // namespace

Revision revision_e4a2c7b9d316() {
    return {QStringLiteral("e4a2c7b9d316"),
            QStringLiteral("d8b3f6a1c0e5"),
            QStringLiteral("grant_call_source_text"),
            QStringLiteral("grant call: the text of the call as it was read"),
            &upgrade,
            &downgrade};
}
