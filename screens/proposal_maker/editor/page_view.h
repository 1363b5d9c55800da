#pragma once

#include <QMetaObject>
#include <QPoint>
#include <QRect>
#include <QTextCursor>
#include <functional>
#include <utility>

class QObject;
class QTextDocument;
class QTextEdit;

// What a widget that draws over a text view asks of it, whichever view it is: the page view
// maps its one-column layout onto sheets, a plain text edit does not. Callers hold the view as
// a QTextEdit and need not know which one it is. GUI thread only.

// The caret rectangle of Cursor in Editor's viewport, as the editor shows it.
QRect viewport_caret_rect(const QTextEdit& Editor, const QTextCursor& Cursor);

// The first and last numbers of Editor's blocks whose text reaches from the viewport's
// height Top down to Bottom (either may lie outside the viewport), as the editor shows them;
// the nearest block when none does. Found by doubling steps and halving over the block
// numbers: a hit test of a point beside every block walks them all.
std::pair<int, int> blocks_between(const QTextEdit& Editor, int Top, int Bottom);

// The cursor at a point of Editor's viewport.
QTextCursor viewport_cursor_at(const QTextEdit& Editor, const QPoint& ViewportPoint);
// Calls OnReplaced while Receiver lives each time Editor shows another document object (the
// page view does when the open proposal's text is replaced); a plain text edit never tells.
QMetaObject::Connection when_document_replaced(QTextEdit& Editor, QObject* Receiver,
                                               std::function<void(QTextDocument*)> OnReplaced);
