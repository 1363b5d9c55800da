#pragma once

#include <QByteArray>
#include <QString>

// Writes an export's bytes to a temporary file beside FilePath and moves it into place;
// ExportError when that fails, leaving an earlier file at FilePath as it was. The name is
// used exactly as given: no extension is added. The file gets the usual permissions of a
// file saved for the user to share (shared_file_permissions).
void write_export_file(const QString& FilePath, const QByteArray& Bytes);
