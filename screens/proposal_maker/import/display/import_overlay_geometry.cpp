/*
 * Turns sizes, caret rectangles and animation frame numbers into the rectangles, angles and alpha
 * values the import overlays paint with. The functions keep no state, so they can be called in any
 * order and repeated for every frame. Integer rectangles follow QRect, whose right() and bottom()
 * lie one pixel inside the true edge; the QRectF results have no such offset.
 */
#include "screens/proposal_maker/import/display/import_overlay_geometry.h"

#include <algorithm>
#include <cmath>

QList<SkeletonBar> skeleton_bars(const QSizeF& Size) {
    // An 800 px overlay gets a 640 px column from x 80; a 600 px one gets 520 px from x 40.
    const double Width = std::min(Size.width() - 80.0, 640.0);
    const double Left = (Size.width() - Width) / 2.0;
    double Y = 70.0;
    QList<SkeletonBar> Bars;
    for (const SkeletonEntry& Entry : SKELETON_PATTERN) {
        // Only the top is tested. Even the tallest bar, 22 px, begun at the limit ends 8 px above
        // the edge.
        if (Y > Size.height() - 30.0) {
            break;
        }
        // The 18 px come on top of the 10 px already left under the previous bar, so a gap
        // measures 28 px.
        if (Entry.Share <= 0.0) {
            Y += 18.0;
            continue;
        }
        Bars.append({QRectF(Left, Y, Width * Entry.Share, Entry.Height), QRectF(Left, Y, Width, Entry.Height)});
        Y += Entry.Height + 10.0;
    }
    return Bars;
}

QRectF section_rect_between(const QRect& Top, const QRect& Bottom, int OverlayWidth) {
    const int Left = std::max(2, std::min(Top.left(), Bottom.left()) - 10);
    const int Right = OverlayWidth - 6;
    // With Top.top() 100 and Bottom.bottom() 119 the highlight starts at 94 and is 31 px high,
    // ending at 125. The minimums win over the right margin, so a caret near the edge can push the
    // highlight past it.
    return QRectF(Left, Top.top() - 6, std::max(40, Right - Left), std::max(Bottom.bottom() - Top.top() + 12, 28));
}

QRectF visible_part(const QRectF& Rect, const QSizeF& Size) {
    // For 800 x 600 the kept area runs from -10 to 810 and from -10 to 610; a highlight wholly
    // outside gives an empty rectangle.
    return Rect.intersected(QRectF(QPointF(-10.0, -10.0), Size + QSizeF(20.0, 20.0)));
}

PillGeometry pill_geometry(const QSizeF& Size, double LabelAdvance, int FontHeight,
                           const std::optional<QRect>& CaretLine, const QList<QRect>& AlsoClear) {
    // The 52 px are 28 up to the spinner's right edge, the 22 taken off the text area below, and 2
    // to spare for the label.
    const double Width = std::min(Size.width() - 24.0, LabelAdvance + 52.0);
    const double Height = FontHeight + 22.0;
    const QRectF Bottom((Size.width() - Width) / 2.0, Size.height() - Height - 18.0, Width, Height);
    const QRectF Top = Bottom.translated(0.0, 18.0 - Bottom.top());
    const auto over_caret = [&CaretLine](const QRectF& Place) {
        return CaretLine && Place.intersects(QRectF(*CaretLine));
    };
    const auto is_clear = [&](const QRectF& Place) {
        return !over_caret(Place) && std::none_of(AlsoClear.begin(), AlsoClear.end(), [&Place](const QRect& Clear) {
            return Place.intersects(QRectF(Clear));
        });
    };
    QRectF Pill = Bottom;
    if (!is_clear(Bottom)) {
        // The top wins if it is clear of everything, or if only the bottom hides the caret's line.
        // When both places hide that line, or there is no caret to measure from, the pill stays at
        // the bottom.
        if (is_clear(Top) || (over_caret(Bottom) && !over_caret(Top))) {
            Pill = Top;
        } else if (CaretLine && !over_caret(Top)) {
            const double CaretY = QRectF(*CaretLine).center().y();
            // In an overlay 600 px high with an 18 px font the two centres are at y 38 and 562, so
            // a caret below y 300 sends the pill up. A tie keeps it at the bottom.
            if (std::abs(Top.center().y() - CaretY) > std::abs(Bottom.center().y() - CaretY)) {
                Pill = Top;
            }
        }
    }
    // Raised 2 px to share its centre line with the text area, which is 4 px shorter than the
    // pill.
    const QRectF Spin(Pill.left() + 14.0, Pill.top() + (Height - 14.0) / 2.0 - 2.0, 14.0, 14.0);
    const QRectF Text(Spin.right() + 10.0, Pill.top(), Pill.right() - Spin.right() - 22.0, Height - 4.0);
    const QRectF Track(Pill.left() + Height / 2.0, Pill.bottom() - 6.0, Pill.width() - Height, 3.0);
    return {Pill, Spin, Text, Track};
}

int caret_alpha(int Frame) {
    // Frames 6 and 18 both give 150, halfway between the extremes.
    return 90 + static_cast<int>(120.0 * std::abs((Frame % 24) / 12.0 - 1.0));
}

int spinner_start_angle(int Frame) {
    // Qt counts arc angles counter-clockwise, hence the minus. Frame 1 gives -384, and a full turn
    // takes 15 frames, or 600 ms.
    return -((Frame * 24) % 360) * 16;
}

QRectF progress_piece(const QRectF& Track, int Frame, int Done, int Total, int WritingCount) {
    if (Total <= 0) {
        const double Phase = static_cast<double>(Frame % SHIMMER_PERIOD_FRAMES) / SHIMMER_PERIOD_FRAMES;
        const double Segment = Track.width() * 0.3;
        // On a 100 px track the piece is 30 px and frame 18 puts it 35 px in. From frame 28 its
        // right end is cut at the track's end.
        const double X = Track.left() + (Track.width() + Segment) * Phase - Segment;
        const double Start = std::max(Track.left(), X);
        return QRectF(Start, Track.top(), std::min(Segment, Track.right() - Start), 3.0);
    }
    // At least one section counts as being written, so 0 of 10 already shows 5 %. Done equal to
    // Total goes over 1 and is capped below.
    const double Share = (Done + 0.5 * std::max(1, WritingCount)) / std::max(1, Total);
    return QRectF(Track.left(), Track.top(), Track.width() * std::min(1.0, Share), 3.0);
}

std::optional<QRect> chip_rect(const QRect& Caret, int LabelAdvance, int FontHeight, const QSize& Overlay,
                               const std::optional<QRect>& KeepClear) {
    const int Width = LabelAdvance + 14;
    // The right margin wins: in a narrow overlay the chip moves left, even over the caret.
    const int X = std::min(Caret.right() + 10, Overlay.width() - Width - 6);
    const int Y = Caret.top() + std::max(0, (Caret.height() - FontHeight - 4) / 2);
    const QRect Chip(X, Y, Width, FontHeight + 4);
    if (Y < -30 || Y > Overlay.height() || (KeepClear && Chip.intersects(*KeepClear))) {
        return std::nullopt;
    }
    return Chip;
}

QRect centred_crop(const QSize& Picture, const QSize& Box) {
    // The lower bound of 1 prevents a division by zero height.
    const double Target = static_cast<double>(Box.width()) / std::max(Box.height(), 1);
    const double Source = static_cast<double>(Picture.width()) / std::max(Picture.height(), 1);
    if (Source > Target) {
        // A 1600 x 900 picture for a square box keeps 900 x 900 from x 350.
        const int NewWidth = static_cast<int>(Picture.height() * Target);
        return QRect((Picture.width() - NewWidth) / 2, 0, NewWidth, Picture.height());
    }
    const int NewHeight = static_cast<int>(Picture.width() / Target);
    return QRect(0, (Picture.height() - NewHeight) / 2, Picture.width(), NewHeight);
}
