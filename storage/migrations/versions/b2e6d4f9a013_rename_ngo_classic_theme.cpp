#include "storage/migrations/versions/revisions.h"
#include "utils/sqlite_db.h"

namespace {

const QString OLD_THEME_NAME = QStringLiteral("NGO Classic");
const QString NEW_THEME_NAME = QStringLiteral("Classic");

bool has_proposals_table(SqliteConnection& Connection) {
    return Connection.scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='table' AND name='proposals'"))
        .isValid();
}

// Exact, case-sensitive match; the table's declared default is left as it was created.
void rename_theme(SqliteConnection& Connection, const QString& From, const QString& To) {
    if (!has_proposals_table(Connection)) {
        return;
    }
    Connection.execute(QStringLiteral("UPDATE proposals SET ThemeName = ? WHERE ThemeName = ?"), {To, From});
}

void upgrade(SqliteConnection& Connection) {
    rename_theme(Connection, OLD_THEME_NAME, NEW_THEME_NAME);
}

// Every "Classic" proposal goes back to the old name, also one first saved after the upgrade.
void downgrade(SqliteConnection& Connection) {
    rename_theme(Connection, NEW_THEME_NAME, OLD_THEME_NAME);
}

}  // namespace

Revision revision_b2e6d4f9a013() {
    return {QStringLiteral("b2e6d4f9a013"),
            QStringLiteral("a3d9f5e2c871"),
            QStringLiteral("rename_ngo_classic_theme"),
            QStringLiteral("rename NGO Classic theme"),
            &upgrade,
            &downgrade};
}
