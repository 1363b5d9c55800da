/*
 * Answers the device pixel ratio for icons and turns sizes into whole device pixels. An override,
 * while set, wins over the primary screen; ScopedIconRatio puts back the one it found, or none.
 */
#include "widgets/icon_ratio.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

#include "utils/numeric.h"

namespace {

std::optional<double>& ratio_override() {
    static std::optional<double> Override;
    return Override;
}

}  // namespace

double primary_screen_ratio() {
    if (ratio_override().has_value()) {
        return *ratio_override();
    }
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
        return 1.0;
    }
    const QScreen* Screen = QGuiApplication::primaryScreen();
    if (Screen == nullptr) {
        return 1.0;
    }
    const double Ratio = Screen->devicePixelRatio();
    return Ratio > 0.0 ? Ratio : 1.0;
}

int device_pixel_side(int SizePx, double Ratio) {
    // 16 at ratio 1.25 gives 20; a size of 0 still gives 1.
    return std::max(1, static_cast<int>(round_to_places(SizePx * Ratio, 0)));
}

void set_icon_ratio_override(std::optional<double> Ratio) {
    ratio_override() = Ratio;
}

ScopedIconRatio::ScopedIconRatio(double Ratio) : _previous(ratio_override()) {
    ratio_override() = Ratio;
}

ScopedIconRatio::~ScopedIconRatio() {
    ratio_override() = _previous;
}
