#pragma once

// The page view's zoom, in percent: its range, the zoom it opens at and the step of the zoom
// controls.
inline constexpr int ZOOM_MIN_PERCENT = 50;
inline constexpr int ZOOM_MAX_PERCENT = 150;
inline constexpr int ZOOM_DEFAULT_PERCENT = 100;
inline constexpr int ZOOM_STEP_PERCENT = 10;
// A zoom that follows the pane stays put until the zoom that fits is this much above it.
inline constexpr int ZOOM_FOLLOW_SLACK_PERCENT = 5;

// The zoom one step up (Direction above 0) or down from Percent: the next multiple of
// ZOOM_STEP_PERCENT that way, so a zoom dragged to 73 steps to 80 or 70 and every step
// after it walks the same round zooms, in and out alike. Clamping is the caller's.
constexpr int stepped_zoom_percent(int Percent, int Direction) {
    const int Below = Percent / ZOOM_STEP_PERCENT * ZOOM_STEP_PERCENT;
    if (Direction > 0) {
        return Below + ZOOM_STEP_PERCENT;
    }
    return Below == Percent ? Below - ZOOM_STEP_PERCENT : Below;
}
