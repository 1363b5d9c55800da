#pragma once

#include <QList>
#include <QRect>
#include <QString>

// The offscreen platform takes its screens once, as the process starts: a case that needs
// other screens (a display of a given size, two screens side by side) runs again in a process
// of its own whose platform has them.

// Runs the current case again in a child process whose screens are Screens (each a rectangle
// of the desktop, at 96 dpi), with window frames. Returns the child's exit code, or -1 when it
// could not run or did not end; Output gets what the case printed.
int run_case_on_screens(const QList<QRect>& Screens, QString& Output);
// Whether this process is such a child.
bool is_case_on_given_screens();
