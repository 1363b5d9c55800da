#pragma once

#include <QString>
#include <QWidget>
#include <map>
#include <memory>

#include "utils/app_error.h"

class QTextStream;

// The folder of designer files does not exist.
class UiDirectoryNotFoundError : public AppError {
public:
    using AppError::AppError;
};

// Loads every designer file (*.ui) directly in UiDir (default: the program folder's ui/,
// subfolders not searched), in name order, with Qt's designer-file loader, and returns
// the new top-level widgets by file stem ("OuterMostWindow" for OuterMostWindow.ui); the
// caller owns them. Prints "✅ Loaded: <name>" per file, or "❌ Failed to load <name>:
// <reason>" for a file that does not load, which gets no entry and stops nothing.
// Throws UiDirectoryNotFoundError ("UI directory not found: <path>") before loading
// anything when the folder is missing. GUI thread, with the application object made.
std::map<QString, std::unique_ptr<QWidget>> load_all_uis(const QString& UiDir, QTextStream& Out);
std::map<QString, std::unique_ptr<QWidget>> load_all_uis(const QString& UiDir = QString());
