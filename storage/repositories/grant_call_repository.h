#pragma once

#include <QList>
#include <QString>
#include <QVariantList>
#include <optional>

#include "models/grant_call.h"
#include "utils/app_error.h"

class SqliteConnection;
class SqliteStatement;

// A grant call row that cannot be saved or read: an update whose Id names no row, or a
// stored list, date or checklist that does not decode.
class GrantCallStoreError : public AppError {
public:
    using AppError::AppError;
};

// The one place that reads and writes grant_calls. List fields are stored as compact
// JSON text; an older table gains its missing columns when a store is built. Holds only
// the database path and opens a connection per operation, so one object may be used from
// any thread. Database errors (SqliteError) reach the caller.
class GrantCallRepository {
public:
    // An empty path means the configured db_path. Creates the folder, the table, its
    // missing columns and the organisation index; running it again changes nothing.
    explicit GrantCallRepository(const QString& DbPath = QString());

    const QString& db_path() const { return _db_path; }

    // Inserts a call without Id and returns the new row's Id; updates the row of a call
    // with an Id and returns that Id. The record itself is not changed. Throws
    // GrantCallStoreError, writing nothing, when the Id names no row.
    qint64 save(const GrantCall& Call) const;
    // Nothing when no row has that Id; throws GrantCallStoreError when the row does not decode.
    std::optional<GrantCall> get_by_id(qint64 Id) const;
    // The list reads below skip a row that does not decode and record it in the crash log.
    // Every call, most recently updated first.
    QList<GrantCall> list_all() const;
    // Calls whose OrganizationId equals the argument exactly (the empty text finds none
    // that save wrote), oldest first.
    QList<GrantCall> list_by_organization(const QString& OrganizationId = DEFAULT_ORGANIZATION_ID) const;
    int count_by_organization(const QString& OrganizationId = DEFAULT_ORGANIZATION_ID) const;
    // Drafts whose UpdatedAt still equals CreatedAt, by Id; an empty argument means the
    // default organisation, as save stores it.
    QList<GrantCall> list_unedited_drafts(const QString& OrganizationId = DEFAULT_ORGANIZATION_ID) const;
    // Deletes, in one transaction, those of Ids that are still unedited drafts of the
    // organisation (as list_unedited_drafts finds them) and returns their ids, ascending.
    QList<qint64> delete_unedited_drafts(const QString& OrganizationId, const QList<qint64>& Ids) const;
    // Deletes the listed rows in one transaction (absent entries skipped) and returns how
    // many went; an empty list opens no connection.
    int delete_many(const QList<std::optional<qint64>>& Ids) const;
    // No error when no row has that Id.
    void delete_grant_call(qint64 Id) const;

private:
    static void ensure_columns(SqliteConnection& Connection);
    static GrantCall row_to_model(const SqliteStatement& Row);
    QList<GrantCall> list_where(const QString& Sql, const QVariantList& Params) const;

    QString _db_path;
};
