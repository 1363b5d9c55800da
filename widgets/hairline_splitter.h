#pragma once

#include <QSplitter>
#include <QSplitterHandle>

class QEnterEvent;
class QEvent;
class QMouseEvent;
class QPaintEvent;
class QPainter;

// Handle width given to Qt for every handle: the hit area around the one-pixel line.
inline constexpr int SPLITTER_GRAB_WIDTH_PX = 8;

// A splitter handle that reads as a one-pixel line in the border colour and, while the
// pointer is over it or a drag that began on it runs, as a three-pixel accent line with a
// grip of three dots at mid-length. Positions stay fractional and are antialiased. It
// consumes no event: every enter, leave, press and release also reaches the base handle,
// which does the dragging.
class HairlineSplitterHandle : public QSplitterHandle {
    Q_OBJECT

public:
    HairlineSplitterHandle(Qt::Orientation Orientation, QSplitter* Parent);

    // The base handle's orientation, and the matching resize cursor.
    void setOrientation(Qt::Orientation Orientation);
    // Hovered, or pressed with the left button and not yet released.
    bool is_active() const { return _is_hovered || _is_pressed; }

protected:
    void enterEvent(QEnterEvent* Event) override;
    void leaveEvent(QEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void paintEvent(QPaintEvent* Event) override;

private:
    void _apply_cursor(Qt::Orientation Orientation);
    void _paint_grip(QPainter& Painter, bool IsHorizontal) const;

    bool _is_hovered = false;
    bool _is_pressed = false;
};

// A splitter whose handles are HairlineSplitterHandle, SPLITTER_GRAB_WIDTH_PX wide.
class HairlineSplitter : public QSplitter {
    Q_OBJECT

public:
    explicit HairlineSplitter(Qt::Orientation Orientation = Qt::Horizontal, QWidget* Parent = nullptr);

protected:
    QSplitterHandle* createHandle() override;
};

// The one way screens make a splitter. Everything but the handles keeps Qt's defaults.
QSplitter* make_splitter(Qt::Orientation Orientation = Qt::Horizontal, QWidget* Parent = nullptr);
// A list beside its detail: a horizontal splitter of the two panes, sharing spare width by
// the two stretch factors, neither of which can be collapsed by dragging the handle.
QSplitter* make_pane_splitter(QWidget* First, QWidget* Second, int FirstStretch, int SecondStretch);
