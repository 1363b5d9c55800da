#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "storage/migrations/revision.h"
#include "utils/app_error.h"

class SqliteConnection;

// A fault of the revision chain or of the revision a database records: an id the chain
// does not hold, a target that cannot be reached, a broken chain.
class MigrationError : public AppError {
public:
    using AppError::AppError;
};

// The table in which a database records its newest applied revision (one row at most).
inline constexpr char VERSION_TABLE[] = "alembic_version";
// Target names: the newest revision, and below the root (downgrade only).
inline constexpr char HEAD_TARGET[] = "head";
inline constexpr char BASE_TARGET[] = "base";

// The compiled revisions ordered from the root to the head along their parent links.
// Throws MigrationError when they do not form one linear chain.
std::vector<Revision> revision_chain();

// Id of the chain's last revision.
QString head_revision();

// The revision the database records; nothing when the version table is missing or
// empty. Throws MigrationError when it holds more than one row, SqliteError on a read
// error.
std::optional<QString> stored_revision(SqliteConnection& Connection);

// Applies, in chain order, every revision after the recorded one up to Target (a
// revision id or "head"), recording each in the version table. Creates the database
// file when missing (its folder must exist). Everything runs in one transaction: when a
// revision or the recording fails, nothing of the run stays and the database keeps its
// old revision. A recorded id the chain does not hold fails before anything is applied.
void upgrade_database(const QString& DbPath, const QString& Target = QString::fromLatin1(HEAD_TARGET));

// Undoes, newest first, the revisions after Target (a revision id or "base") up to the
// recorded one, in one transaction. Not used by the program itself, which only upgrades.
void downgrade_database(const QString& DbPath, const QString& Target);
