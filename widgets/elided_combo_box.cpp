/*
 * Paints a closed, non-editable combo box with its current text shortened to the room the style
 * leaves, measured anew on each call so that no width has to be cached.
 */
#include "widgets/elided_combo_box.h"

#include <QStyleOptionComboBox>
#include <QStylePainter>

namespace {

// Room kept between the text and the arrow, so the last letter never touches it.
constexpr int TEXT_END_GAP_PX = 2;

}  // namespace

ElidedComboBox::ElidedComboBox(QWidget* Parent) : QComboBox(Parent) {}

QString ElidedComboBox::shown_text() const {
    QStyleOptionComboBox Option;
    initStyleOption(&Option);
    QRect Field = style()->subControlRect(QStyle::CC_ComboBox, &Option, QStyle::SC_ComboBoxEditField, this);
    if (!Option.currentIcon.isNull()) {
        // The icon shares the edit field with the text, so its width comes off the room.
        Field.setLeft(Field.left() + Option.iconSize.width() + 4);
    }
    // A field narrower than the gap gives 0 rather than a negative width.
    const int Room = std::max(0, Field.width() - TEXT_END_GAP_PX);
    return fontMetrics().elidedText(Option.currentText, Qt::ElideRight, Room);
}

void ElidedComboBox::paintEvent(QPaintEvent* Event) {
    if (isEditable()) {
        QComboBox::paintEvent(Event);
        return;
    }
    QStylePainter Painter(this);
    Painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox Option;
    initStyleOption(&Option);
    Painter.drawComplexControl(QStyle::CC_ComboBox, Option);
    if (currentIndex() < 0 && !placeholderText().isEmpty()) {
        // Changes only this paint's option; the widget's own palette and text stay as they are.
        Option.palette.setBrush(QPalette::ButtonText, Option.palette.placeholderText());
        Option.currentText = placeholderText();
    } else {
        Option.currentText = shown_text();
    }
    Painter.drawControl(QStyle::CE_ComboBoxLabel, Option);
}
