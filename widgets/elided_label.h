#pragma once

#include <QFont>
#include <QLabel>
#include <QString>

class QFontMetrics;
class QPaintEvent;

// Text as it shows in Width: whole when it fits, else cut after its last whole word that fits
// with "…" after it. When not even the first word fits, cut within it, but never inside a
// number: a cut "1,22…" would read as another figure, so the figure goes whole ("…").
QString elided_at_word(const QString& Text, const QFontMetrics& Metrics, int Width);

// A one-line label that paints its text cut at the right with "…" when it does not fit
// (after its last whole word that fits, see elided_at_word),
// while text() keeps the whole text. While the text is cut the full text is the tooltip;
// a non-empty tooltip the caller set while the label had none of its own is kept. The
// label never wraps, takes whatever width it is given and keeps one line's height, so a
// long text never widens its window. Elision and tooltip are brought up to date when the
// label paints.
class ElidedLabel : public QLabel {
    Q_OBJECT

public:
    explicit ElidedLabel(const QString& Text = QString(), QWidget* Parent = nullptr);

    // The full text's advance and one line, plus the contents margins.
    QSize sizeHint() const override;
    // No width of its own; the height of sizeHint().
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* Event) override;

private:
    void _sync_tooltip(bool IsCut);

    // True while the tooltip is the one the label set itself.
    bool _is_own_tooltip = false;
    // The text's advance and line height, for the text and font they were measured in.
    mutable QSize _hint_text_size;
    mutable QString _hint_text;
    mutable QFont _hint_font;
};
