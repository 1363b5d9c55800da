#pragma once

#include <QProxyStyle>

// The program's own style beneath the application stylesheet. It draws what the sheet
// leaves to the platform and the platform gets wrong in the program's light look:
// check boxes and radio buttons in the colour tokens, sized to the font of their label
// (or of the item view that holds them), and dialog buttons without stock icons.
// GUI thread only.
class ApplicationStyle : public QProxyStyle {
public:
    // Draws over Base, which it takes over; without one, over the platform's default style.
    explicit ApplicationStyle(QStyle* Base = nullptr);

    int styleHint(StyleHint Hint, const QStyleOption* Option = nullptr, const QWidget* Widget = nullptr,
                  QStyleHintReturn* ReturnData = nullptr) const override;
    int pixelMetric(PixelMetric Metric, const QStyleOption* Option = nullptr,
                    const QWidget* Widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement Element, const QStyleOption* Option, QPainter* Painter,
                       const QWidget* Widget = nullptr) const override;
};

// Side in pixels of a check box or radio indicator beside text in Font: a little taller
// than the font's capital letters, so the box reads at the size of its label.
int indicator_side_for(const QFont& Font);
