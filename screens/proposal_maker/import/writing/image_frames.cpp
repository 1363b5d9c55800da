/*
 * Finds an image frame near a place in the text and swaps it for a picture the user picks. A
 * viewport point is first turned into a cursor, and the cursor search hands back a one-character
 * selection that the import step relies on, both to read the frame's size and to replace it. The
 * picture is written to disk before the document is edited, so a failed write leaves the text as
 * it was.
 */
#include "screens/proposal_maker/import/writing/image_frames.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSaveFile>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextImageFormat>
#include <QUrl>

#include "screens/proposal_maker/import/display/import_overlay_geometry.h"
#include "screens/proposal_maker/import/display/import_progress_overlay.h"
#include "services/document/import_frames.h"
#include "utils/save_file.h"
#include "widgets/dialogs.h"

std::optional<QTextCursor> frame_image_at(const QTextEdit& Editor, const QPoint& ViewportPoint) {
    return frame_image_near(viewport_cursor_at(Editor, ViewportPoint));
}

std::optional<QTextCursor> frame_image_near(const QTextCursor& Cursor) {
    for (const int Offset : {0, -1, 1}) {
        const int Position = Cursor.position() + Offset;
        // The last position holds no character of its own.
        if (Position < 0 || Position >= Cursor.document()->characterCount() - 1) {
            continue;
        }
        QTextCursor Probe = Cursor;
        Probe.setPosition(Position);
        // A cursor's charFormat describes the character before its position, so the probe must
        // step past the one it tests: at position 5 it selects 5 to 6 and reads character 5.
        Probe.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
        const QTextCharFormat Format = Probe.charFormat();
        if (Format.isImageFormat() && is_frame_name(Format.toImageFormat().name())) {
            return Probe;
        }
    }
    return std::nullopt;
}

bool import_image_into_frame(QTextEdit& Editor, QTextCursor Cursor, const QString& ImagesDir, QWidget* Parent) {
    const QString Path = get_open_file_name(Parent != nullptr ? Parent : &Editor, QStringLiteral("Import image"),
                                            QString(), QStringLiteral("Images (*.png *.jpg *.jpeg)"));
    if (Path.isEmpty()) {
        return false;
    }
    QFile Source(Path);
    if (!Source.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray Bytes = Source.readAll();
    const QImage Picture = QImage::fromData(Bytes);
    if (Picture.isNull()) {
        return false;
    }
    const QTextImageFormat Frame = Cursor.charFormat().toImageFormat();
    // The fraction is dropped before the test, so a width of 0.6 counts as none and takes the
    // default.
    const int Width = static_cast<int>(Frame.width()) > 0 ? static_cast<int>(Frame.width()) : DEFAULT_FRAME_BOX_WIDTH;
    const int Height =
        static_cast<int>(Frame.height()) > 0 ? static_cast<int>(Frame.height()) : DEFAULT_FRAME_BOX_HEIGHT;
    const QImage Cropped = Picture.copy(centred_crop(Picture.size(), QSize(Width, Height)));

    if (!QDir().mkpath(ImagesDir)) {
        throw ImageFrameError(QStringLiteral("The folder for pictures could not be made: ") + ImagesDir);
    }
    // The digest covers the file's bytes, not the decoded pixels, so picking the same file for the
    // same box size yields the same path again.
    const QString Digest =
        QString::fromLatin1(QCryptographicHash::hash(Bytes, QCryptographicHash::Sha1).toHex().left(16));
    const QString Output = QDir(ImagesDir).filePath(Digest + QStringLiteral("-%1x%2.png").arg(Width).arg(Height));
    QSaveFile File(Output);
    // The order matters: the commit runs only after the PNG is fully encoded, and until then a
    // file already at Output stays intact. A default 240 by 160 box is stored as 480 by 320
    // pixels.
    if (!File.open(QIODevice::WriteOnly) ||
        !Cropped.scaled(2 * Width, 2 * Height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).save(&File, "PNG") ||
        !flush_and_commit(File)) {
        File.cancelWriting();
        return false;
    }

    QTextImageFormat Filled;
    Filled.setName(QUrl::fromLocalFile(Output).toString());
    Filled.setWidth(Width);
    Filled.setHeight(Height);
    Cursor.beginEditBlock();
    Cursor.removeSelectedText();
    Cursor.insertImage(Filled);
    Cursor.endEditBlock();
    return true;
}
