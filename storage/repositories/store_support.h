#pragma once

#include <QString>

#include "utils/sqlite_db.h"

// Helpers every database store shares.

// How a store's connection is set up before its first statement.
struct StoreConnectionOptions {
    // Runs "PRAGMA foreign_keys = ON" first: SQLite ignores it inside a transaction, and
    // the ON DELETE CASCADE links act only on connections that ran it.
    bool ForeignKeys = true;
    // How long a statement waits for another connection's lock before it fails busy.
    int BusyTimeoutMs = 5000;
};

// The database file a store works on: DbPath, or the configured db_path when DbPath is
// empty. Creates the file's folder with its parents. Throws SqliteError when the folder
// cannot be created, and whatever AppConfig::load() throws.
QString resolve_store_db_path(const QString& DbPath);

// A new connection to the store's file, set up as Options say. Each store operation opens
// one and lets it go when the operation ends. Throws SqliteError.
SqliteConnection open_store_connection(const QString& DbPath, const StoreConnectionOptions& Options = {});

// The time stamp the stores write into their CreatedAt and UpdatedAt columns: local time
// from the program's clock to whole seconds, ISO 8601 without a zone
// ("2026-03-05T14:07:09"): fixed width, so text order is time order.
QString local_timestamp_now();
