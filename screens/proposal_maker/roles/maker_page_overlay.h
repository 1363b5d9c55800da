#pragma once

#include <QRect>

class QTextCursor;
class QTextEdit;

// Drawing over the page view: the text view whose viewport a part draws in, its scale, the
// caret's rectangle in viewport pixels, and a room the page opens for a card. Part of the
// view role (MakerView); GUI thread only.
class MakerPageOverlay {
public:
    virtual ~MakerPageOverlay() = default;

    // The text view itself, for the parts that format at the caret or draw over the page
    // (its viewport, cursor rectangles and scroll bars).
    virtual QTextEdit& text_view() = 0;
    // The view's zoom in percent: the viewport pixels that 100 pixels of the page take.
    virtual int zoom_percent() const = 0;
    // The caret rectangle of Cursor in viewport pixels, as the page view shows it.
    virtual QRect caret_rect(const QTextCursor& Cursor) const = 0;

    // A room of HeightPx viewport pixels the page opens below the block that holds Anchor, for
    // a card that stands for text still to come: the text after it shows that much lower and
    // the text itself is not touched. One at a time; opening it again moves or resizes it. Its
    // rectangle in viewport pixels, across the viewport, empty when none is open.
    virtual void open_room(const QTextCursor& Anchor, int HeightPx) = 0;
    virtual void close_room() = 0;
    virtual QRect room_rect() const = 0;
};
