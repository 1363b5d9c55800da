#pragma once

#include <QBrush>
#include <QColor>
#include <QPointer>
#include <QPushButton>
#include <QRect>
#include <QRectF>
#include <QRegion>
#include <QString>
#include <QStringList>
#include <QTextCursor>
#include <QWidget>
#include <optional>

#include "screens/proposal_maker/editor/page_view.h"
#include "screens/proposal_maker/import/display/import_overlay_geometry.h"

class QPainter;
class QRegion;
class OpenProposal;
class QTextEdit;

// Lays Widget (a child of Editor) exactly over Editor's viewport and raises it above the
// editor's other children. As the editor's child, not the viewport's, it stays put while
// the text scrolls, and viewport coordinates apply to it unchanged. Does nothing once
// either is gone.
void pin_over_viewport(QWidget* Widget, QTextEdit* Editor);

// The writer's line: the band of the line holding Editor's caret, across a viewport Width
// wide, 2 px above and below. No overlay paints over it.
QRect writers_line(const QTextEdit& Editor, int Width);
// The lines the writer is typing: the writer's line and the three line heights above it,
// where the words just typed stand (in the paragraph before, once Enter began a new one).
QRect writers_lines(const QTextEdit& Editor, int Width);
// The controls on Editor's page (the viewport's visible children that take clicks, such as
// the floating toolbar), in Overlay's coordinates.
QList<QRect> page_controls(const QWidget& Overlay, const QTextEdit& Editor);
// Where an overlay pinned over Editor's viewport may paint: all of it but the writer's line
// and the controls on the page (the viewport's visible children that take clicks, such as the
// floating toolbar), which stay in sight whatever the overlay shows.
QRegion overlay_paint_region(const QWidget& Overlay, const QTextEdit& Editor);

namespace import_progress_overlay {

// The theme colour of Token as "#rrggbb"; an unknown token throws the theme's error.
QString _color(const QString& Token);

}  // namespace import_progress_overlay

// The layer over the proposal editor that shows an import under way: a shimmering skeleton
// while the file is read, a glow on each section being written, and a progress pill. A
// child of the editor, laid over its viewport; it lets every mouse event through, paints no
// background and never touches the document. One 40 ms timer animates it while it shows.
// GUI thread only.
class ImportProgressOverlay : public QWidget {
    Q_OBJECT

public:
    static inline const QString PHASE_IDLE = QStringLiteral("idle");
    static inline const QString PHASE_READING = QStringLiteral("reading");
    static inline const QString PHASE_WRITING = QStringLiteral("writing");
    static inline const QString PHASE_CHECKING = QStringLiteral("checking");

    // Over Editor, which shows Open's text: the sections it marks are read from Open's text;
    // none once Open is gone.
    ImportProgressOverlay(QTextEdit* Editor, const OpenProposal& Open);
    ~ImportProgressOverlay() override;

    QString phase() const { return _phase; }

    // FileName without its folder.
    void show_reading(const QString& FileName);
    // The sections now with the model (empty ids dropped), how many are done of Total, and
    // each id's heading.
    void show_writing_many(const QStringList& SourceIds, int Done, int Total, const QStringList& Headings,
                           bool IsRechecking = false);
    void show_waiting();
    void show_checking();
    // Idle: the clock stops and the overlay hides; texts and counts stay for the next show.
    void finish();

    // The button that stops a read, shown with the reading phase only. It is a child of the
    // editor, not of the overlay, which lets every mouse event through.
    QPushButton* cancel_button() const { return _cancel_button; }

signals:
    // The person pressed Cancel while a file was read.
    void CancelRequested();

public:
    // The rectangle of the section SourceId (the first one being written when empty) in
    // viewport coordinates, read afresh from the document; none when there is no such section.
    std::optional<QRectF> section_rect(const QString& SourceId = QString()) const;
    // A gradient for Rect whose Highlight band sweeps left to right over Base once every
    // SHIMMER_PERIOD_FRAMES frames.
    QBrush shimmer_brush(const QRectF& Rect, const QColor& Base, const QColor& Highlight) const;

    // State read by the painting (and by tests).
    const QString& title() const { return _title; }
    const QString& detail() const { return _detail; }
    const QString& source_id() const { return _source_id; }
    const QStringList& source_ids() const { return _source_ids; }
    int done() const { return _done; }
    int total() const { return _total; }
    int frame() const { return _frame; }
    int timer_id() const { return _timer_id; }
    // The text of the pill, elided as painted with Metrics.
    QString pill_label(const QFontMetrics& Metrics) const;
    // Where the pill stands now, in viewport coordinates, clear of the lines the writer is
    // typing and of the page's controls wherever the view leaves room.
    QRectF pill_rect() const;

protected:
    void paintEvent(QPaintEvent* Event) override;
    void timerEvent(QTimerEvent* Event) override;
    void hideEvent(QHideEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void _start();
    void _stop_timer();
    void _tick();
    // What the next frame paints differently: the pill and the section bands while sections
    // are written, the whole card while a file is read.
    QRegion _moving_region() const;
    void _on_scrolled();
    void _paint_reading(QPainter& Painter, const QColor& Accent, const QColor& Surface);
    void _paint_writing(QPainter& Painter, const QColor& Accent, const QColor& Surface);
    // The rectangle over a section's range of blocks; none without a range.
    std::optional<QRectF> _section_rect_in(const std::optional<std::pair<int, int>>& Range) const;
    void _paint_section(QPainter& Painter, const QColor& Accent, const QRectF& Rect);
    // Where the sections being written stand now, in viewport coordinates (those in the text).
    QList<QRectF> _written_section_rects() const;
    void _paint_pill(QPainter& Painter, const QColor& Accent, const QColor& Surface, bool IsIndeterminate);
    PillGeometry _pill_geometry(const QFontMetrics& Metrics) const;

    QPointer<QTextEdit> _editor;
    QPointer<const OpenProposal> _open;
    QPointer<QPushButton> _cancel_button;
    // Puts the Cancel button below the middle of the viewport, over the pill.
    void _place_cancel_button();
    // While the card covers the page, keys have nowhere on it to go: the focus waits on
    // Cancel and comes back to the page when the card goes.
    void _hold_page_keys(bool IsHeld);
    bool _is_holding_keys = false;
    QString _phase = PHASE_IDLE;
    QString _title;
    QString _detail;
    QString _source_id;
    QStringList _source_ids;
    int _done = 0;
    int _total = 0;
    int _frame = 0;
    int _timer_id = 0;
    // What the last frame painted as moving.
    QRegion _moved;

    friend class ImportOverlayProbe;
};
