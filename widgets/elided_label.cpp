#include "widgets/elided_label.h"

#include <QFontMetrics>
#include <QPainter>
#include <QtMath>

ElidedLabel::ElidedLabel(const QString& Text, QWidget* Parent) : QLabel(Text, Parent) {
    setWordWrap(false);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

QSize ElidedLabel::sizeHint() const {
    // Layouts ask many times; the text's measure is kept until the text or font changes.
    if (!_hint_text_size.isValid() || text() != _hint_text || font() != _hint_font) {
        // Rounded up: elidedText compares the exact advance, so a width rounded to the
        // nearest pixel could cut the text of a label given exactly its own hint.
        const QFontMetricsF Metrics(font());
        _hint_text_size = QSize(qCeil(Metrics.horizontalAdvance(text())), fontMetrics().height());
        _hint_text = text();
        _hint_font = font();
    }
    const QMargins Margins = contentsMargins();
    return _hint_text_size.grownBy(Margins);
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
