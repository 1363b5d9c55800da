#include "widgets/elided_label.h"

#include <QFontMetrics>
#include <QPainter>
#include <QtMath>

namespace {

const QString ELLIPSIS = QStringLiteral("\u2026");

// Whether the characters on both sides of Cut belong to one number ("1,224", "3.5").
bool is_inside_number(const QString& Text, qsizetype Cut) {
    const auto is_figure_part = [](QChar Character) {
        return Character.isDigit() || Character == u',' || Character == u'.';
    };
    return Cut > 0 && Cut < Text.size() && is_figure_part(Text.at(Cut - 1)) && is_figure_part(Text.at(Cut)) &&
           (Text.at(Cut - 1).isDigit() || Text.at(Cut).isDigit());
}

}  // namespace

QString elided_at_word(const QString& Text, const QFontMetrics& Metrics, int Width) {
    if (Metrics.horizontalAdvance(Text) <= Width) {
        return Text;
    }
    // The longest run of whole words that fits with the ellipsis after it.
    QString Best;
    for (qsizetype Space = Text.indexOf(u' '); Space > 0; Space = Text.indexOf(u' ', Space + 1)) {
        const QString Words = Text.left(Space).trimmed();
        // A word joined by a separator ("offline ·") ends before it.
        QString Candidate = Words;
        while (!Candidate.isEmpty() && !Candidate.back().isLetterOrNumber() && Candidate.back() != u')') {
            Candidate.chop(1);
            Candidate = Candidate.trimmed();
        }
        if (Candidate.isEmpty()) {
            continue;
        }
        if (Metrics.horizontalAdvance(Candidate + ELLIPSIS) > Width) {
            break;
        }
        Best = Candidate + ELLIPSIS;
    }
    if (!Best.isEmpty()) {
        return Best;
    }
    // Not even the first word fits: cut within it, short of any number it holds.
    const QString Cut = Metrics.elidedText(Text, Qt::ElideRight, Width);
    if (!Cut.endsWith(ELLIPSIS)) {
        return Cut;
    }
    qsizetype Kept = Cut.size() - ELLIPSIS.size();
    while (Kept > 0 && is_inside_number(Text, Kept)) {
        --Kept;
    }
    return Text.left(Kept).trimmed() + ELLIPSIS;
}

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
        Shown = elided_at_word(Full, fontMetrics(), Rect.width());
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
