#include "storage/migrations/versions/revisions.h"
#include "utils/sqlite_db.h"

namespace {

// The same statement the proposal store runs when it is constructed: the lists of proposals,
// newest first, walk this index instead of every row (a long import's row runs to megabytes,
// its timestamps after its text).
void upgrade(SqliteConnection& Connection) {
    Connection.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_proposals_updated_at ON proposals(UpdatedAt)"));
}

// The index stays: the store makes it all the same.
void downgrade(SqliteConnection&) {}

}  // namespace

Revision revision_f3b7d2a9c458() {
    return {QStringLiteral("f3b7d2a9c458"),
            QStringLiteral("e4a2c7b9d316"),
            QStringLiteral("proposal_listing_index"),
            QStringLiteral("proposal listing: newest first from an index"),
            &upgrade,
            &downgrade};
}
