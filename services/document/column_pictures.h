#pragma once

// The page view's pictures at the printed column's width: a picture drawn wider than the text
// column shows at the column's width, in its own proportions, as the exports print it
// (narrow_pictures_to_column), while its format keeps the size it was drawn at, so the
// writer's file stores what the writer put in.

#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <QTextObjectInterface>

class QTextDocument;

// The text column of Document's layout in layout px: its width less the root frame's margins,
// borders and padding. 0 when the document is laid out at no fixed width.
double layout_column_width(const QTextDocument& Document);

// Lays Document's pictures out no wider than its column from now on: those it holds, those put
// in or pasted later, at whatever width the column takes. The formats stay as they are. Once
// per document is enough; a second call does nothing.
void show_pictures_within_column(QTextDocument& Document);

// The layout's handler of pictures that caps their size at the column: it asks the handler
// it took the place of for the drawn size and draws through it.
class ColumnPictures : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)

public:
    ColumnPictures(QObject* Drawn, QObject* Parent);

    QSizeF intrinsicSize(QTextDocument* Document, int PositionInDocument, const QTextFormat& Format) override;
    void drawObject(QPainter* Painter, const QRectF& Rect, QTextDocument* Document, int PositionInDocument,
                    const QTextFormat& Format) override;

private:
    QPointer<QObject> _drawn;
};
