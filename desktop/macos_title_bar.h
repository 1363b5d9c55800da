#pragma once

#include <QString>

class QWidget;

// AppKit's title visibility "hidden".
inline constexpr int NS_WINDOW_TITLE_HIDDEN = 1;

// True where the platform draws a window's title centred: macOS only.
bool is_native_title_centred();

// Shows Text at the left of Window's macOS title bar in place of the centred native
// title (the title string itself stays set). Cosmetic: returns false, logs nothing and
// changes nothing off macOS, under any Qt platform other than "cocoa" (the offscreen
// platform included), before the window has a native window, or when this build carries
// no bridge to the macOS frameworks. GUI thread only.
bool set_left_aligned_title(QWidget* Window, const QString& Text = QString());
