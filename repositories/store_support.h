#pragma once

#include <QString>

class SqliteConnection;

// Helpers every database store shares.

// The database file a store works on: DbPath, or the configured db_path when DbPath is
// empty. Creates the file's folder with its parents. Throws SqliteError when the folder
// cannot be created, and whatever AppConfig::load() throws.
QString resolve_store_db_path(const QString& DbPath);

// The local wall-clock time to whole seconds, ISO 8601 without a zone
// ("2026-03-05T14:07:09"): fixed width, so text order is time order.
QString local_timestamp_now();
