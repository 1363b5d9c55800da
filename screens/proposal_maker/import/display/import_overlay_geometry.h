#pragma once

// Where the import overlays draw, as plain numbers: the reading skeleton, a section's
// highlight, the progress pill with its spinner and track, the review chips and the crop of
// a picture put into an image frame. The painting code only calls these, so every figure
// here is checked without comparing pixels. Coordinates are the editor viewport's, in
// logical pixels.

#include <QList>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <array>
#include <optional>

// The import overlay's animation clock: one frame every 40 ms; one shimmer sweep every 36 frames.
inline constexpr int PROGRESS_FRAME_MS = 40;
inline constexpr int SHIMMER_PERIOD_FRAMES = 36;

// One entry of the reading skeleton: a bar of Share of the column's width and Height px, or
// a gap when Share is 0.
struct SkeletonEntry {
    double Share;
    int Height;
};

// The skeleton of a document: a title, then three paragraphs under their sub-headings.
inline constexpr std::array<SkeletonEntry, 17> SKELETON_PATTERN = {{
    {0.55, 22},
    {0.0, 0},
    {1.0, 12},
    {0.96, 12},
    {0.88, 12},
    {0.62, 12},
    {0.0, 0},
    {0.4, 16},
    {1.0, 12},
    {0.93, 12},
    {0.97, 12},
    {0.7, 12},
    {0.0, 0},
    {0.45, 16},
    {1.0, 12},
    {0.9, 12},
    {0.8, 12},
}};

// One bar as drawn (Bar) and the full-width row whose shimmer it shows (Row), so that every
// bar carries the bright band at the same x.
struct SkeletonBar {
    QRectF Bar;
    QRectF Row;
};

// The bars that fit an overlay of Size: a column at most 640 px wide, centred with at least
// 40 px each side, from y 70; the layout stops at the first entry whose top lies lower than
// 30 px above the bottom edge.
QList<SkeletonBar> skeleton_bars(const QSizeF& Size);

// A section's highlight from the caret rectangles at the start of its heading (Top) and at
// the end of its last block (Bottom): 6 px above and below, 10 px left of the leftmost caret
// but at least 2 px in, 6 px short of the right edge; at least 40 x 28. Never clipped.
QRectF section_rect_between(const QRect& Top, const QRect& Bottom, int OverlayWidth);

// The part of a section's highlight worth drawing: Rect cut to the overlay of Size with a
// margin of 10 px, so that the rounded corners and dashed edges beyond the view are neither
// seen nor stroked.
QRectF visible_part(const QRectF& Rect, const QSizeF& Size);

// The progress pill for a label LabelAdvance px wide in a font FontHeight px high: centred at
// the bottom, 18 px above the edge, narrowed to 12 px from each side when the overlay is
// narrow; with its spinner box, its text area and its 3 px track. When the pill would lie
// over CaretLine (the writer's line) or any of AlsoClear (the lines just typed above it, the
// page's controls), it goes to the top, 18 px below the edge. When it would lie over
// something there too, it takes the place of the two that is clear of the caret's line and
// farther from it, so the lines nearest the caret stay in sight.
struct PillGeometry {
    QRectF Pill;
    QRectF Spin;
    QRectF Text;
    QRectF Track;
};
PillGeometry pill_geometry(const QSizeF& Size, double LabelAdvance, int FontHeight,
                           const std::optional<QRect>& CaretLine = std::nullopt, const QList<QRect>& AlsoClear = {});

// The section caret's alpha at Frame: 210, down to 90 at frame 12, back to 210 at 24.
int caret_alpha(int Frame);
// The spinner arc's start angle in sixteenths of a degree: 24 degrees clockwise per frame.
int spinner_start_angle(int Frame);
// The filled piece of Track: with Total of 0 or less a 30 % piece sweeping left to right
// every 36 frames; otherwise Done of Total with each section being written counted half.
QRectF progress_piece(const QRectF& Track, int Frame, int Done, int Total, int WritingCount);

// A review chip for a label LabelAdvance px wide after the caret rectangle Caret: 10 px to
// its right but at least 6 px from the right edge, centred on the caret's line. None when
// its top is more than 30 px above the overlay or below its bottom, or when it would lie over
// KeepClear (the writer's line).
std::optional<QRect> chip_rect(const QRect& Caret, int LabelAdvance, int FontHeight, const QSize& Overlay,
                               const std::optional<QRect>& KeepClear = std::nullopt);

// The part of a Picture-sized image kept for a box of Box: as wide as the box's proportions
// allow, centred, sides cut for a wider picture and top and bottom otherwise.
QRect centred_crop(const QSize& Picture, const QSize& Box);
