#pragma once

#include <QStringList>

// The elements HTML writes without a closing tag: they hold nothing, so nothing after them
// is inside them.
inline const QStringList& html_void_elements() {
    static const QStringList ELEMENTS = {"area",  "base", "br",   "col",    "embed", "hr", "img",
                                         "input", "link", "meta", "source", "track", "wbr"};
    return ELEMENTS;
}
