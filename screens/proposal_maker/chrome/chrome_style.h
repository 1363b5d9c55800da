#pragma once

#include <QString>

class QPushButton;

// The chrome's one look: bar frames, labelled and icon tools, chips, captions and the right
// panel's tabs. Every sheet is built from the colour tokens and font sizes at the moment of
// the call; nothing is cached. GUI thread only.

namespace screen_style {

// Fixes the widget's height and returns the same widget; nothing else changes.
template <class WidgetType>
WidgetType* _compact(WidgetType* Widget, int Height) {
    Widget->setFixedHeight(Height);
    return Widget;
}
// A flat bar frame addressed by its object name: square corners, no border (or a 1 px top
// rule), background Background or the "surface" colour.
QString _command_strip_stylesheet(const QString& ObjectName, const QString& Background = QString(),
                                  bool HasTopRule = false);
QString _ribbon_icon_stylesheet();
QString _ribbon_text_stylesheet(bool IsAccent = false, bool IsOutlined = false);
// A 14 px outline glyph before the label, heavier while the pointer is over the button.
void _add_leading_icon(QPushButton* Button, const QString& Glyph, const QString& Token = QStringLiteral("text"));
QString _status_chip_stylesheet(const QString& Background, const QString& Border, const QString& TextColor);
QString _muted_label_stylesheet();
QString _side_tabs_stylesheet();
// The side tabs with narrower sides, for a panel too narrow for the whole strip.
QString _side_tabs_tight_sides_stylesheet();

}  // namespace screen_style
