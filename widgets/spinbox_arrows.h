#pragma once

#include <QString>

inline constexpr int SPIN_ARROW_WIDTH_PX = 10;
inline constexpr int SPIN_ARROW_HEIGHT_PX = 6;
inline constexpr int SPIN_BUTTON_WIDTH_PX = 22;
// Callers size the rows that hold such a box by it.
inline constexpr int SPIN_BOX_MIN_HEIGHT_PX = 32;
inline constexpr int SPIN_BOX_FONT_PX = 14;

// A stylesheet for a spin box with two large stacked buttons and painted triangles,
// every rule written for Selector ("QDoubleSpinBox" for that class only). Call it once
// the GUI application exists, or the arrow rules carry an empty image path and the
// buttons show no triangle.
QString large_spinbox_stylesheet(const QString& Selector = QStringLiteral("QAbstractSpinBox"));
