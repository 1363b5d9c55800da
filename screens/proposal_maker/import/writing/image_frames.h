#pragma once

#include <QPoint>
#include <QString>
#include <QTextCursor>
#include <optional>

#include "utils/app_error.h"

class QTextEdit;
class QWidget;

// The box of a frame whose format gives no width or no height.
inline constexpr int DEFAULT_FRAME_BOX_WIDTH = 240;
inline constexpr int DEFAULT_FRAME_BOX_HEIGHT = 160;

// The folder for pictures cannot be made.
class ImageFrameError : public AppError {
public:
    using AppError::AppError;
};

// The empty image frame (an image named by the frame picture's data URI) at a point of the
// editor's viewport: the character under the point, then the one before, then the one
// after. A cursor that selects exactly the frame's character, or none.
std::optional<QTextCursor> frame_image_at(const QTextEdit& Editor, const QPoint& ViewportPoint);
// The same around the position of Cursor.
std::optional<QTextCursor> frame_image_near(const QTextCursor& Cursor);

// Asks for a PNG or JPEG picture and puts it into the frame that Cursor selects: cropped
// to the box's proportions around its centre, stored at twice the box in ImagesDir (the
// data folder's PICTURES_DIR_NAME) and shown at exactly the box's size, as one undo step.
// The copy is named by the first 16 hex digits of the chosen file's SHA-1 and the box
// ("<digits>-<W>x<H>.png"), so a frame filled earlier keeps its picture. False when nothing
// changed (cancelled, not a picture, the copy not written); throws ImageFrameError when
// ImagesDir cannot be made. The picker's parent is Parent, or Editor when null.
bool import_image_into_frame(QTextEdit& Editor, QTextCursor Cursor, const QString& ImagesDir,
                             QWidget* Parent = nullptr);
