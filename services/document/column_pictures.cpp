/*
 * Puts a size-capping handler in front of the layout's own picture handler. Installing it comes
 * first; then the pictures already laid out too wide are marked dirty, so the layout asks for
 * their size again and gets the capped one. The column is computed anew at each size request, so
 * nothing here has to be updated when the page width or margins change.
 */
#include "services/document/column_pictures.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextImageFormat>
#include <utility>

#include "services/document/cover_fit.h"

namespace {

// A picture this little wider than the column fits it (as in narrow_pictures_to_column).
constexpr double COLUMN_SLACK_PX = 0.5;

// Null once the wrapped handler has been destroyed, as the QPointer then reads null; both callers
// test for it.
QTextObjectInterface* drawing_handler(QObject* Drawn) {
    return Drawn != nullptr ? qobject_cast<QTextObjectInterface*>(Drawn) : nullptr;
}

}  // namespace

double layout_column_width(const QTextDocument& Document) {
    const double Width = Document.pageSize().width();
    if (Width <= 0.0) {
        return 0.0;
    }
    const QTextFrameFormat Root = Document.rootFrame()->frameFormat();
    // A width of 800 with margins of 50, border 1 and padding 4 leaves 690. Margins wider than the
    // page give 0, which the callers take as no cap.
    return std::max(Width - Root.leftMargin() - Root.rightMargin() - 2.0 * (Root.border() + Root.padding()), 0.0);
}

ColumnPictures::ColumnPictures(QObject* Drawn, QObject* Parent) : QObject(Parent), _drawn(Drawn) {}

QSizeF ColumnPictures::intrinsicSize(QTextDocument* Document, int PositionInDocument, const QTextFormat& Format) {
    QTextObjectInterface* Drawn = drawing_handler(_drawn);
    if (Drawn == nullptr) {
        return {};
    }
    const QSizeF Size = Drawn->intrinsicSize(Document, PositionInDocument, Format);
    const double Column = Document != nullptr ? layout_column_width(*Document) : 0.0;
    // Past this test the width is above a positive column, so the division below is never by zero.
    if (Column <= 0.0 || Size.width() <= Column + COLUMN_SLACK_PX || Size.height() <= 0.0) {
        return Size;
    }
    // A 1000 x 500 picture in a column of 600 becomes 600 x 300.
    return {Column, Size.height() * Column / Size.width()};
}

void ColumnPictures::drawObject(QPainter* Painter, const QRectF& Rect, QTextDocument* Document, int PositionInDocument,
                                const QTextFormat& Format) {
    if (QTextObjectInterface* Drawn = drawing_handler(_drawn)) {
        Drawn->drawObject(Painter, Rect, Document, PositionInDocument, Format);
    }
}

void show_pictures_within_column(QTextDocument& Document) {
    QAbstractTextDocumentLayout* Layout = Document.documentLayout();
    QTextObjectInterface* Current = Layout->handlerForObject(QTextFormat::ImageObject);
    if (Current == nullptr || dynamic_cast<ColumnPictures*>(Current) != nullptr) {
        return;
    }
    // The old handler is fetched before this call, which replaces it for image objects. The layout
    // is the new handler's parent and deletes it; the old one is only pointed to.
    Layout->registerHandler(QTextFormat::ImageObject, new ColumnPictures(dynamic_cast<QObject*>(Current), Layout));
    // The pictures laid out already took their drawn width: the wide ones are laid out again.
    const double Column = layout_column_width(Document);
    // Without a column there is nothing to lay out again, but the handler stays and caps as soon
    // as the page gets a width.
    if (Column <= 0.0) {
        return;
    }
    QList<std::pair<int, int>> Wide;
    for (QTextBlock Block = Document.begin(); Block.isValid(); Block = Block.next()) {
        for (auto It = Block.begin(); !It.atEnd(); ++It) {
            const QTextFragment Fragment = It.fragment();
            if (!Fragment.isValid() || !Fragment.charFormat().isImageFormat()) {
                continue;
            }
            const auto [Width, Height] = cover_fit::_image_size(Document, Fragment.charFormat().toImageFormat());
            // Matches the test in intrinsicSize, so pictures that would keep their size are not
            // laid out again.
            if (Width > Column + COLUMN_SLACK_PX && Height > 0.0) {
                Wide.append({Fragment.position(), Fragment.length()});
            }
        }
    }
    // Done after the walk, because marking text dirty makes the layout work on it. Equal
    // neighbouring pictures can share a fragment, so the length matters.
    for (const auto& [Position, Length] : std::as_const(Wide)) {
        Document.markContentsDirty(Position, Length);
    }
}
