#pragma once

#include <QString>

class QTextDocument;

// The pictures of a text export. The editor names each picture by the file it keeps on the
// writer's computer ("file:" and its path); a page or Markdown file that kept those names
// would show no picture anywhere else. These helpers give the exported document names that
// travel with the file.

// The existing local file that a picture's name points to ("file:" URI or plain path);
// empty for a data source, a Qt resource, or a file that is not there.
QString local_picture_path(const QString& Name);

// Every picture that names a local file is named by its own bytes instead ("data:" with
// the picture's media type and base64), so the page shows it wherever it is opened. A
// picture whose file cannot be read keeps its name.
void embed_local_pictures(QTextDocument& Document);

// Copies every picture that names a local file into the folder picture_folder_name(FilePath)
// beside FilePath and names it by its path relative to FilePath's folder, so the export and
// that folder can be moved or sent together. The same file is copied once. ExportError
// when a copy cannot be written. Nothing is created when no picture names a local file.
void copy_local_pictures_beside(QTextDocument& Document, const QString& FilePath);

// "<file name without its last extension>_files": the folder beside an export that holds
// its pictures.
QString picture_folder_name(const QString& FilePath);
