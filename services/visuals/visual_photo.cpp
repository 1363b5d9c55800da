/*
 * Loads a photo no larger than its frame needs and paints it cropped to a rounded rectangle.
 * photo_to_cover picks the decoding size from the frame and the device scale; draw then fits the
 * result over the frame, centred, or hands over to the abstract art when no photo can be read.
 */
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "models/proposal.h"
#include "services/visuals/visual_drawing.h"

QImage photo_to_cover(const QString& Path, const QSizeF& Size, double DeviceScale) {
    if (Path.isEmpty() || !QFileInfo::exists(Path)) {
        return QImage();
    }
    QImageReader Reader(Path);
    Reader.setAutoTransform(true);
    QSize Stored = Reader.size();
    if (Stored.isValid() && !Stored.isEmpty()) {
        // A 270 degree turn contains the 90 degree flag, so this one test covers both sideways
        // orientations.
        const bool IsTurned = Reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
        const QSize Upright = IsTurned ? Stored.transposed() : Stored;
        const double Scale = std::max(Size.width() / Upright.width(), Size.height() / Upright.height()) * DeviceScale;
        if (Scale < 1.0) {
            // The reader scales before it turns the picture, so this size is in the stored
            // orientation. A sideways 4000 x 3000 photo for a 578 x 248 frame at scale 3 gets 578
            // / 3000 * 3 = 0.578, about 2312 x 1734.
            const QSize Decoded(std::max(1, static_cast<int>(std::ceil(Stored.width() * Scale))),
                                std::max(1, static_cast<int>(std::ceil(Stored.height() * Scale))));
            Reader.setScaledSize(Decoded);
        }
    }
    return Reader.read();
}

int PhotoRenderer::height(const VisualSpec& /*Spec*/) const {
    return 250;
}

void PhotoRenderer::draw(QPainter& Painter, const QRectF& Rect, const VisualSpec& Spec,
                         const ThemeDefinition& Theme) const {
    const double DeviceScale = std::max(1.0, Painter.deviceTransform().m11());
    const QImage Photo = photo_to_cover(Spec.PhotoPath, Rect.size(), DeviceScale);
    if (Photo.isNull()) {
        ArtRenderer().draw(Painter, Rect, Spec, Theme);
        return;
    }
    QPainterPath Clip;
    Clip.addRoundedRect(Rect, 10, 10);
    Painter.save();
    Painter.setClipPath(Clip);
    // The larger ratio fills the frame both ways; the excess falls evenly outside the clip.
    const double Scale = std::max(Rect.width() / Photo.width(), Rect.height() / Photo.height());
    const double DrawWidth = Photo.width() * Scale;
    const double DrawHeight = Photo.height() * Scale;
    Painter.drawImage(
        QRectF(Rect.center().x() - DrawWidth / 2, Rect.center().y() - DrawHeight / 2, DrawWidth, DrawHeight), Photo);
    Painter.restore();
}
