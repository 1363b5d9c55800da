#pragma once

// The page view's zoom, in percent: its range, the zoom it opens at and the step of the zoom
// controls.
inline constexpr int ZOOM_MIN_PERCENT = 50;
inline constexpr int ZOOM_MAX_PERCENT = 150;
inline constexpr int ZOOM_DEFAULT_PERCENT = 100;
inline constexpr int ZOOM_STEP_PERCENT = 10;
