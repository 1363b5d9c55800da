#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>

class QTextDocument;

// Empty image frames: the dashed box an import leaves where a source picture was dropped.
// The frame picture is encoded here byte for byte, so its data URI is one constant text
// that stored HTML keeps and other code recognises by exact comparison. A frame never
// prints: exports swap it for a transparent picture of the same box.

inline constexpr int FRAME_WIDTH = 96;
inline constexpr int FRAME_HEIGHT = 64;

// Data URI of the 96 x 64 frame picture; the same text on every call and in every run.
const QString& frame_data_uri();
// Data URI of a 2 x 2 fully transparent picture.
const QString& blank_data_uri();

// The frame's img element: width 240 when absent or 0, cut to an integer, clamped to 60..620;
// height width x 0.62 when absent or 0, cut to an integer, at least 40. FrameId is written as
// given (callers pass ids without quotes, ampersands or angle brackets).
QString frame_img_html(std::optional<double> WidthPx, std::optional<double> HeightPx, const QString& FrameId);

// True exactly when Name is the frame's data URI.
bool is_frame_name(const QString& Name);

// The empty frames standing in Document, read from its characters without writing its HTML.
int frame_count(const QTextDocument& Document);

// Html with every frame picture replaced by the transparent one; the img elements keep their
// size, alt and title. Html without a frame comes back untouched.
QString strip_editor_only_html(const QString& Html);

// The id of every frame in Html, in order of appearance, repeats included.
QStringList frame_ids(const QString& Html);

namespace import_frames {

// The frame picture's pixel at column X, row Y (red, green, blue, alpha).
std::array<quint8, 4> _frame_pixel(int X, int Y);

}  // namespace import_frames
