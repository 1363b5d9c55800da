#pragma once

#include <QString>

// "V" and the part of Version before its first "." (the whole text when it has none).
QString major_version_label(const QString& Version);
// The main window's title: the display name, a blank and the major version of Version.
QString window_title_for_version(const QString& Version);
// The one place the window title is composed: "Tallowmere V1" for version 1.0.0.
QString build_window_title();
