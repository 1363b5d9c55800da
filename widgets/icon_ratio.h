#pragma once

#include <optional>

// The device pixel ratio that the painted chrome icons are drawn at, and the side of a
// square pixmap at that ratio. GUI thread only.

// The primary screen's device pixel ratio; 1.0 without an application, without a screen,
// or when the screen reports 0. A ratio set by set_icon_ratio_override wins.
double primary_screen_ratio();

// Side in device pixels of a square icon of SizePx logical pixels at Ratio: the product
// rounded to the nearest whole number, an exact half to the even neighbour (27.5 -> 28,
// 16.5 -> 16), and never below 1.
int device_pixel_side(int SizePx, double Ratio);

// Test seam: pretend the primary screen has this ratio (nothing: ask the screen again).
// The offscreen platform always reports 1.
void set_icon_ratio_override(std::optional<double> Ratio);

// Sets the override for as long as it lives and then restores the earlier one.
class ScopedIconRatio {
public:
    explicit ScopedIconRatio(double Ratio);
    ~ScopedIconRatio();
    ScopedIconRatio(const ScopedIconRatio&) = delete;
    ScopedIconRatio& operator=(const ScopedIconRatio&) = delete;

private:
    std::optional<double> _previous;
};
