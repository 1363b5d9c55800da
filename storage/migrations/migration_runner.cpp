/*
 * Turns the compiled revisions into one ordered chain and moves a database along it, forwards or
 * back. Both directions look up the target, open the database and start an immediate transaction,
 * and only then read the recorded revision, so no other connection can write between that read and
 * the commit. Positions in the chain do the comparing: 0 is the root and -1 stands for no
 * revision. The version row moves with each step, and the single commit at the end keeps schema
 * and row in agreement.
 */
#include "storage/migrations/migration_runner.h"

#include <QHash>
#include <QRegularExpression>

#include "storage/migrations/versions/revisions.h"
#include "utils/sqlite_db.h"

namespace {

// The SQL statements below spell this name out themselves, so renaming the table means changing
// them too.
const QString VERSION_TABLE_NAME = QString::fromLatin1(VERSION_TABLE);

bool is_revision_id(const QString& Id) {
    static const QRegularExpression Pattern(QStringLiteral("^[0-9a-f]{12}$"));
    return Pattern.match(Id).hasMatch();
}

qsizetype index_of(const std::vector<Revision>& Chain, const QString& Id) {
    for (size_t I = 0; I < Chain.size(); ++I) {
        if (Chain[I].Id == Id) {
            return static_cast<qsizetype>(I);
        }
    }
    return -1;
}

// Position of the recorded revision in the chain: -1 for none recorded.
qsizetype stored_index(const std::vector<Revision>& Chain, const std::optional<QString>& Stored,
                       const QString& DbPath) {
    if (!Stored) {
        return -1;
    }
    const qsizetype Index = index_of(Chain, *Stored);
    // An unknown id must stop the run here: its -1 would otherwise pass for "none recorded" and
    // start the chain again at the root.
    if (Index < 0) {
        throw MigrationError(QStringLiteral("The database %1 is at schema revision \"%2\", which this version of the "
                                            "program does not know (it may have been written by a newer version). "
                                            "Nothing was changed.")
                                 .arg(DbPath, *Stored));
    }
    return Index;
}

// The table can be present without a row, as after a downgrade to base, hence IF NOT EXISTS.
void create_version_table(SqliteConnection& Connection) {
    Connection.exec(
        QStringLiteral("CREATE TABLE IF NOT EXISTS alembic_version ("
                       "version_num VARCHAR(32) NOT NULL, "
                       "CONSTRAINT alembic_version_pkc PRIMARY KEY (version_num))"));
}

// Moves the one row from From (nothing: no row yet) to To (nothing: remove the row).
void record_revision(SqliteConnection& Connection, const std::optional<QString>& From,
                     const std::optional<QString>& To) {
    int Changed = 0;
    if (!From && To) {
        Changed = Connection.execute(QStringLiteral("INSERT INTO alembic_version (version_num) VALUES (?)"), {*To});
    } else if (From && To) {
        Changed = Connection.execute(QStringLiteral("UPDATE alembic_version SET version_num = ? WHERE version_num = ?"),
                                     {*To, *From});
    } else if (From) {
        Changed = Connection.execute(QStringLiteral("DELETE FROM alembic_version WHERE version_num = ?"), {*From});
    } else {
        return;
    }
    // An UPDATE or DELETE that finds no row holding From reports 0, which ends the run before its
    // commit.
    if (Changed != 1) {
        throw MigrationError(
            QStringLiteral("The schema revision of %1 could not be recorded: the version table changed during the run.")
                .arg(Connection.path()));
    }
}

}  // namespace

std::vector<Revision> revision_chain() {
    const std::vector<Revision> Compiled = compiled_revisions();
    // Both maps and Root point into Compiled, which must stay unchanged while they are in use; the
    // returned chain holds copies.
    QHash<QString, const Revision*> ById;
    QHash<QString, const Revision*> ByParent;
    const Revision* Root = nullptr;
    for (const Revision& Candidate : Compiled) {
        if (!is_revision_id(Candidate.Id) || ById.contains(Candidate.Id) || !Candidate.Upgrade ||
            !Candidate.Downgrade) {
            throw MigrationError(
                QStringLiteral("The schema revision %1 is malformed or defined twice.").arg(Candidate.Id));
        }
        ById.insert(Candidate.Id, &Candidate);
        if (Candidate.DownRevision.isEmpty()) {
            if (Root) {
                throw MigrationError(QStringLiteral("The schema revision chain has more than one root."));
            }
            Root = &Candidate;
        } else {
            // A second child of the same parent would leave the order undecided, and the map can
            // hold just one of them.
            if (ByParent.contains(Candidate.DownRevision)) {
                throw MigrationError(
                    QStringLiteral("The schema revision chain branches after %1.").arg(Candidate.DownRevision));
            }
            ByParent.insert(Candidate.DownRevision, &Candidate);
        }
    }
    std::vector<Revision> Chain;
    // The walk cannot loop: ids are unique and a revision names one parent, so none is reached
    // twice. With four compiled revisions of which two hang on the root, it stops at two and the
    // size check below throws.
    for (const Revision* Step = Root; Step; Step = ByParent.value(Step->Id, nullptr)) {
        Chain.push_back(*Step);
    }
    // Anything not reached from the root names a missing parent or sits in a cycle.
    if (Chain.empty() || Chain.size() != Compiled.size()) {
        throw MigrationError(QStringLiteral("The schema revisions do not form one chain from a single root."));
    }
    return Chain;
}

// Calling back() is valid because revision_chain throws rather than return an empty chain.
QString head_revision() {
    return revision_chain().back().Id;
}

std::optional<QString> stored_revision(SqliteConnection& Connection) {
    // Tested first because the SELECT would fail on a missing table.
    if (!Connection.has_table(VERSION_TABLE_NAME)) {
        return std::nullopt;
    }
    QStringList Rows;
    SqliteStatement Statement = Connection.query(QStringLiteral("SELECT version_num FROM alembic_version"));
    while (Statement.step()) {
        Rows << Statement.text(QStringLiteral("version_num"));
    }
    if (Rows.size() > 1) {
        throw MigrationError(QStringLiteral("The database %1 records more than one schema revision (%2).")
                                 .arg(Connection.path(), Rows.join(QStringLiteral(", "))));
    }
    if (Rows.isEmpty()) {
        return std::nullopt;
    }
    return Rows.first();
}

void upgrade_database(const QString& DbPath, const QString& Target) {
    const std::vector<Revision> Chain = revision_chain();
    const qsizetype TargetIndex =
        Target == QLatin1String(HEAD_TARGET) ? static_cast<qsizetype>(Chain.size()) - 1 : index_of(Chain, Target);
    if (TargetIndex < 0) {
        throw MigrationError(QStringLiteral("There is no schema revision \"%1\" to upgrade to.").arg(Target));
    }
    SqliteConnection Connection(DbPath);
    SqliteTransaction Transaction(Connection, SqliteTransaction::Kind::Immediate);
    std::optional<QString> Recorded = stored_revision(Connection);
    const qsizetype StartIndex = stored_index(Chain, Recorded, DbPath);
    // TargetIndex is at least 0 here, so a larger StartIndex implies that Recorded holds a value.
    if (StartIndex > TargetIndex) {
        throw MigrationError(
            QStringLiteral("The database %1 is at schema revision %2, newer than %3.").arg(DbPath, *Recorded, Target));
    }
    if (StartIndex == TargetIndex) {
        return;
    }
    // Done inside the transaction, so a failing revision takes the new table away again.
    if (!Recorded) {
        create_version_table(Connection);
    }
    // In a chain of four, a database recorded at position 1 with target head runs positions 2 and
    // 3; with none recorded, StartIndex is -1 and the loop begins at the root.
    for (qsizetype I = StartIndex + 1; I <= TargetIndex; ++I) {
        const Revision& Step = Chain[static_cast<size_t>(I)];
        Step.Upgrade(Connection);
        record_revision(Connection, Recorded, Step.Id);
        // The next UPDATE finds the row by this value.
        Recorded = Step.Id;
    }
    Transaction.commit();
}

void downgrade_database(const QString& DbPath, const QString& Target) {
    const std::vector<Revision> Chain = revision_chain();
    const qsizetype TargetIndex = Target == QLatin1String(BASE_TARGET) ? -1 : index_of(Chain, Target);
    // Here -1 means either "base" or an id that was not found, so the name decides which.
    if (TargetIndex < 0 && Target != QLatin1String(BASE_TARGET)) {
        throw MigrationError(QStringLiteral("There is no schema revision \"%1\" to downgrade to.").arg(Target));
    }
    SqliteConnection Connection(DbPath, SqliteConnection::OpenMode::ReadWrite);
    SqliteTransaction Transaction(Connection, SqliteTransaction::Kind::Immediate);
    std::optional<QString> Recorded = stored_revision(Connection);
    const qsizetype StartIndex = stored_index(Chain, Recorded, DbPath);
    if (StartIndex < TargetIndex) {
        throw MigrationError(
            QStringLiteral("The database %1 is below schema revision %2; nothing to downgrade.").arg(DbPath, Target));
    }
    // From position 3 to target 1 this undoes 3, then 2, and leaves 1 recorded. Equal positions
    // undo nothing.
    for (qsizetype I = StartIndex; I > TargetIndex; --I) {
        const Revision& Step = Chain[static_cast<size_t>(I)];
        Step.Downgrade(Connection);
        // Undoing the root leaves no parent to record, so record_revision deletes the row.
        const std::optional<QString> Parent =
            Step.DownRevision.isEmpty() ? std::nullopt : std::optional<QString>(Step.DownRevision);
        record_revision(Connection, Recorded, Parent);
        Recorded = Parent;
    }
    Transaction.commit();
}
