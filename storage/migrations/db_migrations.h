#pragma once

#include <QString>

#include "utils/app_error.h"

// The verified copy that must exist before an existing database is upgraded could not be
// made or verified; the database was left as it was.
class MigrationBackupFailedError : public AppError {
public:
    using AppError::AppError;
};

// Brings the database at DbPath to the newest schema revision. When the file exists and
// is behind (or records no revision), makes a verified copy first (create_backup) and
// throws MigrationBackupFailedError when that fails. A missing file is created, with its
// folder, at the newest revision without a copy. Every other error (SqliteError,
// MigrationError for a revision this program does not know, a failing revision) passes
// to the caller; a failed upgrade leaves the database at its old revision. Runs on the
// caller's thread; no other connection should use the database meanwhile.
void run_migrations(const QString& DbPath);
