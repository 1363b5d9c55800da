#pragma once

#include <QString>

class QVBoxLayout;
class QWidget;

// What the cards of the settings screen share: a fresh body and the two text styles.

// A new body widget with a vertical layout, no margins and 6 px between rows.
QWidget* new_card_body(QVBoxLayout** Layout);
// Secondary notes: the muted colour at the small size.
QString muted_text_style();
// Rows of details: the body text colour at the small size.
QString body_text_style();
