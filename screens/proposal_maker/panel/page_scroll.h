#pragma once

#include <QString>

class QWidget;

// A side panel page on a short screen (150 % with the Large text setting) is shorter than its
// words and controls: they scroll up and down instead of being squeezed over each other. On
// a page with room they fill it as a plain layout would, and nothing scrolls.
//
// Puts a scroller named Name on Page, filling it, and answers the content it shows: the
// page's own layout goes on that content (named ContentName). The content is kept as wide as
// what the scroller shows, so its words wrap where the page ends instead of running under the
// scroll bar. The scroller takes no focus of its own: Tab goes to the page's controls, and a
// control that takes the focus is brought into sight whole.
QWidget* make_page_scroll(QWidget* Page, const QString& Name, const QString& ContentName);
