#pragma once

#include <QString>

// Keeps a private copy of a file the user chose inside one of the program's folders,
// named by its content (16 hex digits of its SHA-1) and its lower-case suffix, so the
// name is safe whatever the original was called and one file is kept once. Returns that
// bare name, or "" when ReadablePath is no file. An existing copy stays; a new one is
// written under a temporary name and moved into place, so a copy cut short never takes
// the final name. Creates FolderPath when missing. File errors throw AppError.
QString keep_private_copy(const QString& ReadablePath, const QString& FolderPath);
