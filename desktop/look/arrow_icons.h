#pragma once

#include <QString>
#include <QStringList>

// The only directions an arrow may point.
const QStringList& ARROW_DIRECTIONS();

// Painted triangle images for stylesheet sub-controls, which lose the platform's arrows
// once a sheet styles them. Never instantiated; GUI thread only.
//
// Images are cached as PNG files in the folder "tallowmere_ui" of the user's cache
// folder (private to the user), painted at least at twice their logical size.
class ArrowIconFactory {
public:
    ArrowIconFactory() = delete;

    // Absolute path of the PNG for an arrow whose tip points to Direction, WidthPx the
    // length of its base and HeightPx its depth (logical pixels), filled in the colour of
    // ColorToken ("text_muted" when there is no such token). The empty text when the
    // arguments are invalid, no GUI application exists yet, or the file cannot be written;
    // callers then leave their image rule out.
    static QString png_path(const QString& Direction, int WidthPx, int HeightPx,
                            const QString& ColorToken = QStringLiteral("text_muted"));
    // png_path with forward slashes, ready for url("...") in a stylesheet.
    static QString url(const QString& Direction, int WidthPx, int HeightPx,
                       const QString& ColorToken = QStringLiteral("text_muted"));

    // The folder the images are written to.
    static QString cache_folder();
    // Painting scale for a screen pixel ratio: the ratio rounded half to even, never below 2.
    static int scale_for_ratio(double Ratio);
};
