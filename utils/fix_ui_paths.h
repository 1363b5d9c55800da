#pragma once

#include <QString>
#include <QStringList>

#include "utils/app_error.h"

class QTextStream;

// Maintenance of the designer files (Qt .ui) of the main window's layout, run by hand by
// a developer over the project tree; the program itself never calls it. Text patterns
// only, never an XML parser, so a file keeps its formatting.

// A designer file that cannot be read, is not UTF-8 or cannot be written back.
class UiFileError : public AppError {
public:
    using AppError::AppError;
};

// The whole file as UTF-8 text. Throws UiFileError.
QString read_ui_text(const QString& UiPath);
// Replaces the file with Text as UTF-8 (a failed write leaves the old file). Throws UiFileError.
void write_ui_text(const QString& UiPath, const QString& Text);

// Text of Path's folder's way to Root/resources: "../resources" for ui/x.ui, "resources"
// for a file in the root, "." for a file inside resources.
QString rel_to_resources(const QString& UiPath, const QString& ProjectRoot);

// The rewrite of fix_ui_file on text, for a file whose folder reaches the resources folder
// by RelToResources:
// - a plain <pixmap> holding a file path points at RelToResources/qrc/images/<file name>;
//   one holding a resource path (":/…") and an empty one stay as they are;
// - every resource="…" attribute becomes RelToResources/qrc/resources.qrc;
// - runs of slashes become one inside plain pixmap texts, icon-set image paths and
//   resource attributes only (a scheme's "//", as in links or a DOCTYPE, stays).
QString fixed_ui_paths_text(const QString& Text, const QString& RelToResources);

// Rewrites one designer file in place when its text changes and prints one line to Out
// ("✅ Fixed paths in: " or "ℹ️  No changes needed: " and the file's name). True exactly
// when it wrote. Throws UiFileError.
bool fix_ui_file(const QString& UiPath, const QString& ProjectRoot, QTextStream& Out);
bool fix_ui_file(const QString& UiPath, const QString& ProjectRoot);

// The command "Tallowmere UI Path Fixer": options --ui-dir (default "ui", relative to the
// root) and --root (default "."). Arguments exclude the program name. Returns the exit
// status: 0 done (also with no designer file), 1 a file could not be read or written,
// 2 refused options (usage and error on Err, nothing touched).
int run_fix_ui_paths(const QStringList& Arguments, QTextStream& Out, QTextStream& Err);
