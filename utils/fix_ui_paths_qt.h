#pragma once

#include <QString>

class QTextStream;

// Points a designer file's pictures at the compiled bundle (":/images/<file name>") and
// its resource attributes at resources/qrc/resources.qrc (relative to the project root),
// so that Qt's designer shows the images. Text patterns only.

// The rewrite on text: every plain <pixmap>…</pixmap> (across lines) with a path becomes
// <pixmap>:/images/<file name></pixmap>; an empty one stays as it is.
QString designer_ui_text(const QString& Text);

// Rewrites the file in place when its text changes, then prints "✅ Updated for Qt
// Designer: " and the file's name; otherwise prints nothing and leaves the file untouched.
// True exactly when it wrote. Read and write errors throw UiFileError.
bool fix_ui_for_designer(const QString& UiPath, QTextStream& Out);
bool fix_ui_for_designer(const QString& UiPath);
