/*
 * Shows a splitter handle as idle or active from two flags, hover and left press, which the event
 * handlers set and paintEvent reads through is_active. A handler that changes a flag asks for a
 * repaint, then passes the event to the base handle, which moves the panes. HairlineSplitter
 * supplies these handles through createHandle, so the two factory functions at the end only build
 * a splitter and set up its panes.
 */
#include "widgets/hairline_splitter.h"

#include <QColor>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>

#include "desktop/look/theme.h"

namespace {

constexpr int HAIRLINE_WIDTH_PX = 1;
constexpr int ACTIVE_LINE_WIDTH_PX = 3;
constexpr int GRIP_DOT_COUNT = 3;
constexpr int GRIP_DOT_DIAMETER_PX = 3;
// Measured between the nominal dots. The accent ring reaches 1 px beyond each dot, so 2 px stay
// clear between two rings.
constexpr int GRIP_DOT_GAP_PX = 4;

}  // namespace

HairlineSplitterHandle::HairlineSplitterHandle(Qt::Orientation Orientation, QSplitter* Parent)
    : QSplitterHandle(Orientation, Parent) {
    setAttribute(Qt::WA_Hover);
    _apply_cursor(Orientation);
}

void HairlineSplitterHandle::setOrientation(Qt::Orientation Orientation) {
    QSplitterHandle::setOrientation(Orientation);
    _apply_cursor(Orientation);
}

void HairlineSplitterHandle::_apply_cursor(Qt::Orientation Orientation) {
    // A horizontal splitter sets its panes side by side, so its handle is an upright bar dragged
    // left and right.
    setCursor(Orientation == Qt::Horizontal ? Qt::SplitHCursor : Qt::SplitVCursor);
}

void HairlineSplitterHandle::enterEvent(QEnterEvent* Event) {
    _is_hovered = true;
    update();
    QSplitterHandle::enterEvent(Event);
}

void HairlineSplitterHandle::leaveEvent(QEvent* Event) {
    // Clears the hover only: during a drag _is_pressed keeps the handle active even when the
    // pointer is off it.
    _is_hovered = false;
    update();
    QSplitterHandle::leaveEvent(Event);
}

void HairlineSplitterHandle::mousePressEvent(QMouseEvent* Event) {
    if (Event->button() == Qt::LeftButton) {
        _is_pressed = true;
        update();
    }
    QSplitterHandle::mousePressEvent(Event);
}

void HairlineSplitterHandle::mouseReleaseEvent(QMouseEvent* Event) {
    // Any button ends the press: the drag is over once a button comes up.
    if (_is_pressed) {
        _is_pressed = false;
        update();
    }
    QSplitterHandle::mouseReleaseEvent(Event);
}

void HairlineSplitterHandle::paintEvent(QPaintEvent* /*Event*/) {
    QPainter Painter(this);
    Painter.setRenderHint(QPainter::Antialiasing);
    // Without a pen the shapes are fill only; an outline would make the line wider than LineWidth.
    Painter.setPen(Qt::NoPen);
    const bool IsHorizontal = orientation() == Qt::Horizontal;
    const bool IsActive = is_active();
    const double LineWidth = IsActive ? ACTIVE_LINE_WIDTH_PX : HAIRLINE_WIDTH_PX;
    Painter.setBrush(QColor(COLORS[IsActive ? QStringLiteral("accent") : QStringLiteral("border")]));
    const double Width = width();
    const double Height = height();
    // Halved in floating point: on an 8 px handle the idle line spans 3.5 to 4.5.
    if (IsHorizontal) {
        Painter.drawRect(QRectF((Width - LineWidth) / 2.0, 0.0, LineWidth, Height));
    } else {
        Painter.drawRect(QRectF(0.0, (Height - LineWidth) / 2.0, Width, LineWidth));
    }
    if (IsActive) {
        _paint_grip(Painter, IsHorizontal);
    }
}

void HairlineSplitterHandle::_paint_grip(QPainter& Painter, bool IsHorizontal) const {
    // 3 dots of 3 px and 2 gaps of 4 px make 17 px.
    constexpr double Span = GRIP_DOT_COUNT * GRIP_DOT_DIAMETER_PX + (GRIP_DOT_COUNT - 1) * GRIP_DOT_GAP_PX;
    constexpr double Radius = GRIP_DOT_DIAMETER_PX / 2.0;
    const QColor Ring(COLORS[QStringLiteral("accent")]);
    const QColor Centre(COLORS[QStringLiteral("surface")]);
    const double Width = width();
    const double Height = height();
    for (int Index = 0; Index < GRIP_DOT_COUNT; ++Index) {
        // Dot centres lie 1.5, 8.5 and 15.5 px into the grip. On an upright handle 100 px high the
        // grip starts at 41.5, which puts them at 43, 50 and 57.
        const double Offset = Index * (GRIP_DOT_DIAMETER_PX + GRIP_DOT_GAP_PX) + Radius;
        // A handle shorter than the grip still gets all three dots, clipped at its edges.
        const QPointF Point = IsHorizontal ? QPointF(Width / 2.0, (Height - Span) / 2.0 + Offset)
                                           : QPointF((Width - Span) / 2.0 + Offset, Height / 2.0);
        // The order matters: an accent disc of radius 2.5 goes down first, then a surface disc of
        // radius 1 over it, leaving a 1.5 px ring.
        Painter.setBrush(Ring);
        Painter.drawEllipse(Point, Radius + 1.0, Radius + 1.0);
        Painter.setBrush(Centre);
        Painter.drawEllipse(Point, Radius - 0.5, Radius - 0.5);
    }
}

HairlineSplitter::HairlineSplitter(Qt::Orientation Orientation, QWidget* Parent) : QSplitter(Orientation, Parent) {
    setHandleWidth(SPLITTER_GRAB_WIDTH_PX);
}

// QSplitter calls this when it needs a handle for a pane. The new handle is a child of this
// splitter, which deletes it.
QSplitterHandle* HairlineSplitter::createHandle() {
    return new HairlineSplitterHandle(orientation(), this);
}

QSplitter* make_splitter(Qt::Orientation Orientation, QWidget* Parent) {
    return new HairlineSplitter(Orientation, Parent);
}

QSplitter* make_pane_splitter(QWidget* First, QWidget* Second, int FirstStretch, int SecondStretch) {
    QSplitter* Splitter = make_splitter(Qt::Horizontal);
    Splitter->addWidget(First);
    Splitter->addWidget(Second);
    // Stretch and collapsing are set by pane index, so both widgets have to be in the splitter
    // first. It has no parent yet; the caller places it.
    Splitter->setStretchFactor(0, FirstStretch);
    Splitter->setStretchFactor(1, SecondStretch);
    Splitter->setCollapsible(0, false);
    Splitter->setCollapsible(1, false);
    return Splitter;
}
