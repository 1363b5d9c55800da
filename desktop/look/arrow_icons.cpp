#include "desktop/look/arrow_icons.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QSaveFile>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cmath>
#include <memory>

#include "desktop/look/theme.h"
#include "utils/save_file.h"

namespace {

// A plain QCoreApplication has no platform plug-in: no fonts, no pixmaps.
bool gui_application_exists() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

// Keyed by theme too, so that drawings in one theme's colours never serve another.
QString cache_key(const QString& Direction, int WidthPx, int HeightPx, const QString& ColorToken) {
    return QStringLiteral("%1|%2|%3|%4|%5")
        .arg(ThemeManager::theme_name(), Direction)
        .arg(WidthPx)
        .arg(HeightPx)
        .arg(ColorToken);
}

QHash<QString, QString>& cache() {
    static QHash<QString, QString> Cache;
    return Cache;
}

// Used only when the user has no cache folder: private to this process and removed at exit.
QString fallback_folder() {
    static std::unique_ptr<QTemporaryDir> Folder;
    if (!Folder || !Folder->isValid() || !QFileInfo(Folder->path()).isDir()) {
        Folder = std::make_unique<QTemporaryDir>();
    }
    return Folder->isValid() ? Folder->path() : QString();
}

bool make_private_folder(const QString& Folder) {
    if (!QFileInfo(Folder).isDir() && !QDir().mkpath(Folder)) {
        return false;
    }
    // Others may not read or replace the images the stylesheet points at.
    return QFile::setPermissions(Folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                             QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
}

QPixmap paint_arrow(const QString& Direction, int Width, int Height, const QColor& Fill) {
    QPixmap Image(Width, Height);
    Image.fill(Qt::transparent);
    const double W = Width;
    const double H = Height;
    QPolygonF Points;
    if (Direction == QLatin1String("up")) {
        Points << QPointF(0, H) << QPointF(W / 2, 0) << QPointF(W, H);
    } else if (Direction == QLatin1String("down")) {
        Points << QPointF(0, 0) << QPointF(W / 2, H) << QPointF(W, 0);
    } else if (Direction == QLatin1String("left")) {
        Points << QPointF(W, 0) << QPointF(0, H / 2) << QPointF(W, H);
    } else {
        Points << QPointF(0, 0) << QPointF(W, H / 2) << QPointF(0, H);
    }
    QPainterPath Path;
    Path.addPolygon(Points);
    Path.closeSubpath();
    QPainter Painter(&Image);  // ended by its destructor, also when drawing throws
    Painter.setRenderHint(QPainter::Antialiasing, true);
    Painter.setPen(Qt::NoPen);
    Painter.setBrush(Fill);
    Painter.drawPath(Path);
    Painter.end();
    return Image;
}

}  // namespace

const QStringList& ARROW_DIRECTIONS() {
    static const QStringList Directions{QStringLiteral("up"), QStringLiteral("down"), QStringLiteral("left"),
                                        QStringLiteral("right")};
    return Directions;
}

QString ArrowIconFactory::cache_folder() {
    const QString UserCache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (!UserCache.isEmpty()) {
        return QDir(UserCache).filePath(QStringLiteral("tallowmere_ui"));
    }
    const QString Fallback = fallback_folder();
    return Fallback.isEmpty() ? QString() : QDir(Fallback).filePath(QStringLiteral("tallowmere_ui"));
}

int ArrowIconFactory::scale_for_ratio(double Ratio) {
    const double Clamped = std::max(1.0, Ratio);
    // nearbyint rounds half to even in the default rounding mode.
    const int Nearest = static_cast<int>(std::nearbyint(Clamped));
    return std::max(2, Nearest);
}

QString ArrowIconFactory::png_path(const QString& Direction, int WidthPx, int HeightPx, const QString& ColorToken) {
    if (!ARROW_DIRECTIONS().contains(Direction) || WidthPx <= 0 || HeightPx <= 0) {
        return QString();
    }
    if (!gui_application_exists()) {
        return QString();
    }
    const QString Key = cache_key(Direction, WidthPx, HeightPx, ColorToken);
    const QString Cached = cache().value(Key);
    if (!Cached.isEmpty() && QFileInfo::exists(Cached)) {
        return Cached;
    }

    const QScreen* Screen = QGuiApplication::primaryScreen();
    const int Scale = scale_for_ratio(Screen != nullptr ? Screen->devicePixelRatio() : 1.0);
    const bool IsHorizontal = Direction == QLatin1String("left") || Direction == QLatin1String("right");
    const int Width = (IsHorizontal ? HeightPx : WidthPx) * Scale;
    const int Height = (IsHorizontal ? WidthPx : HeightPx) * Scale;
    const QString Fill = COLORS.contains(ColorToken) ? COLORS[ColorToken] : COLORS[QStringLiteral("text_muted")];
    const QPixmap Image = paint_arrow(Direction, Width, Height, QColor(Fill));

    const QString Folder = cache_folder();
    if (Folder.isEmpty() || !make_private_folder(Folder)) {
        return QString();
    }
    // One pass over the pattern, so a "%" in the token name stays as written.
    const QString FileName =
        QStringLiteral("arrow_%1_%2x%3_%4_%5x.png")
            .arg(Direction, QString::number(WidthPx), QString::number(HeightPx), ColorToken, QString::number(Scale));
    // The token name is part of the file name: keep it inside the folder.
    if (FileName.contains(QLatin1Char('/')) || FileName.contains(QLatin1Char('\\'))) {
        return QString();
    }
    const QString FilePath = QDir(Folder).filePath(FileName);
    // Written beside and moved into place, so a sheet never meets a half-written image.
    QSaveFile Output(FilePath);
    if (!Output.open(QIODevice::WriteOnly) || !Image.save(&Output, "PNG") || !flush_and_commit(Output)) {
        return QString();
    }
    cache().insert(Key, FilePath);
    return FilePath;
}

QString ArrowIconFactory::url(const QString& Direction, int WidthPx, int HeightPx, const QString& ColorToken) {
    QString Path = png_path(Direction, WidthPx, HeightPx, ColorToken);
    return Path.replace(QLatin1Char('\\'), QLatin1Char('/'));
}
