#include "widgets/elided_label.h"

#include <QFontMetrics>
#include <QPainter>
#include <QtMath>

ElidedLabel::ElidedLabel(const QString& Text, QWidget* Parent) : QLabel(Text, Parent) {
    setWordWrap(false);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

QSize ElidedLabel::sizeHint() const {
    const QMargins Margins = contentsMargins();
    // Rounded up: elidedText compares the exact advance, so a width rounded to the nearest
    // pixel could cut the text of a label given exactly its own hint.
    const int TextWidth = qCeil(QFontMetricsF(font()).horizontalAdvance(text()));
    return QSize(TextWidth + Margins.left() + Margins.right(),
                 fontMetrics().height() + Margins.top() + Margins.bottom());
}

QSize ElidedLabel::minimumSizeHint() const {
    return QSize(0, sizeHint().height());
}

void ElidedLabel::paintEvent(QPaintEvent* /*Event*/) {
    const QString Full = text();
    QString Shown;
    {
        QPainter Painter(this);
        const QRect Rect = contentsRect();
        Shown = fontMetrics().elidedText(Full, Qt::ElideRight, Rect.width());
        Painter.setPen(palette().color(foregroundRole()));
        // drawText takes the string as it is: no markup is interpreted.
        Painter.drawText(Rect, static_cast<int>(alignment() | Qt::AlignVCenter), Shown);
    }
    _sync_tooltip(Shown != Full);
}

void ElidedLabel::_sync_tooltip(bool IsCut) {
    if (IsCut && (toolTip().isEmpty() || _is_own_tooltip)) {
        // Set only when it differs, so repeated paints leave the tooltip alone.
        if (toolTip() != text()) {
            setToolTip(text());
        }
        _is_own_tooltip = true;
    } else if (!IsCut && _is_own_tooltip) {
        setToolTip(QString());
        _is_own_tooltip = false;
    }
}
