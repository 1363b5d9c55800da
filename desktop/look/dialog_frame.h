#pragma once

#include <Qt>

class QApplication;
class QSize;
class QWidget;

// The window-manager frame of a dialog: a title, a window menu and a close button, never
// minimise or maximise. Frameless windows keep their flags.
Qt::WindowFlags dialog_window_flags(Qt::WindowFlags Flags);

// From now on every dialog window, as it is first shown, takes dialog_window_flags and
// grows (within the screen's free area) to at least the size its content asks for. Once
// per application; later calls do nothing. GUI thread only.
void install_dialog_frame(QApplication& App);

// What install_dialog_frame does to Dialog when it is shown; for a dialog shown before the
// frame was installed.
void fit_dialog_frame(QWidget& Dialog);

// Least, cut down to the free area of Window's screen (less its frame, once it has one): the
// least size a window keeps on a large screen, never more than a small or scaled screen holds.
// Least when Window has no screen.
QSize least_size_within_screen(const QWidget& Window, const QSize& Least);
// Gives Window the least size Least within its screen's free area, now and again each time
// the window goes to another screen (a laptop's own screen after a large monitor), where it
// also comes down within that screen's free area and inside its edges, frame and all.
void keep_least_size_within_screen(QWidget& Window, const QSize& Least);
