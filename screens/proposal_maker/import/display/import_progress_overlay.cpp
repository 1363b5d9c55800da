/*
 * Draws the progress of an import over the proposal editor. Each show_ method sets the phase,
 * texts, ids and counts as it needs and ends in _start(), which pins the widget over the viewport,
 * shows it and keeps one timer running. A tick advances _frame and repaints the region that moves;
 * paintEvent() then draws the skeleton or the section bands, with the pill on top, from that
 * shared state. Section rectangles are looked up afresh rather than stored, so they follow edits
 * and scrolling. The editor, the proposal and the Cancel button are QPointers tested for null,
 * because they can be destroyed before the overlay.
 */
#include "screens/proposal_maker/import/display/import_progress_overlay.h"

#include <QRegion>

#include <QEvent>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimerEvent>
#include <algorithm>

#include "desktop/look/stylesheet.h"
#include "desktop/look/theme.h"
#include "screens/proposal_maker/editor/page_view.h"
#include "screens/proposal_maker/open_proposal.h"
#include "services/document/anchor_index.h"

namespace {

const QString DOTS = QStringLiteral("\u2026");
const QString MIDDLE_DOT = QStringLiteral(" \u00b7 ");

// Color is taken by value, so the caller's colour keeps its own alpha. Alpha runs from 0 (clear)
// to 255 (opaque).
QColor with_alpha(QColor Color, int Alpha) {
    Color.setAlpha(Alpha);
    return Color;
}

// Nothing is cached here: each paint asks the theme again and so uses the colours in force at that
// moment.
QColor token(const QString& Name) {
    return QColor(import_progress_overlay::_color(Name));
}

}  // namespace

void pin_over_viewport(QWidget* Widget, QTextEdit* Editor) {
    if (Widget == nullptr || Editor == nullptr) {
        return;
    }
    Widget->setGeometry(Editor->viewport()->geometry());
    // This puts Widget above the Cancel button as well, which is another child of the editor.
    // _place_cancel_button() therefore has to run after this call, as it does in _start() and
    // eventFilter().
    Widget->raise();
}

QRect writers_line(const QTextEdit& Editor, int Width) {
    const QRect Caret = viewport_caret_rect(Editor, Editor.textCursor());
    return QRect(0, Caret.top() - 2, Width, Caret.height() + 4);
}

QRect writers_lines(const QTextEdit& Editor, int Width) {
    const QRect Line = writers_line(Editor, Width);
    // Takes off the 4 px that writers_line() added, to get back the bare caret height. With a
    // caret at y 100 and 20 px tall, Line is y 98, height 24; the result starts at 98 - 60 = 38,
    // is 84 tall and ends at 122, just where Line ends.
    const int LineHeight = Line.height() - 4;
    return QRect(0, Line.top() - 3 * LineHeight, Width, Line.height() + 3 * LineHeight);
}

QList<QRect> page_controls(const QWidget& Overlay, const QTextEdit& Editor) {
    QList<QRect> Controls;
    for (const QObject* Child : Editor.viewport()->children()) {
        const auto* Control = qobject_cast<const QWidget*>(Child);
        // The viewport's children can include objects that are not widgets, for which the cast
        // gives null. Widgets that let the mouse through, as this overlay does, are not controls
        // and may be painted over.
        if (Control == nullptr || !Control->isVisible() || Control->testAttribute(Qt::WA_TransparentForMouseEvents)) {
            continue;
        }
        // The viewport is the overlay's sibling: the two meet in screen coordinates.
        Controls.append(QRect(Overlay.mapFromGlobal(Control->mapToGlobal(QPoint(0, 0))), Control->size()));
    }
    return Controls;
}

QRegion overlay_paint_region(const QWidget& Overlay, const QTextEdit& Editor) {
    QRegion Region(Overlay.rect());
    // When the caret is scrolled out of view its line lies outside the overlay's rectangle, and
    // the subtraction takes nothing away.
    Region -= writers_line(Editor, Overlay.width());
    for (const QRect& Control : page_controls(Overlay, Editor)) {
        Region -= Control;
    }
    return Region;
}

QString import_progress_overlay::_color(const QString& Token) {
    return ThemeManager::color(Token);
}

ImportProgressOverlay::ImportProgressOverlay(QTextEdit* Editor, const OpenProposal& Open)
    : QWidget(Editor), _editor(Editor), _open(&Open) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    // The overlay is no child of the viewport and sits in no layout, so eventFilter() has to carry
    // each resize or move of the viewport over to it.
    Editor->viewport()->installEventFilter(this);
    connect(Editor->verticalScrollBar(), &QScrollBar::valueChanged, this, &ImportProgressOverlay::_on_scrolled);
    // The writer's line is cut out of the painting and also steers the pill, so a caret move
    // changes both; this repaints them without waiting for the next tick.
    connect(Editor, &QTextEdit::cursorPositionChanged, this, qOverload<>(&QWidget::update));
    pin_over_viewport(this, Editor);
    hide();
    _cancel_button = new QPushButton(QStringLiteral("Cancel"), Editor);
    _cancel_button->setObjectName(QStringLiteral("import_cancel_button"));
    _cancel_button->setToolTip(QStringLiteral("Stop reading this file; nothing is imported."));
    _cancel_button->hide();
    connect(_cancel_button, &QPushButton::clicked, this, &ImportProgressOverlay::CancelRequested);
}

ImportProgressOverlay::~ImportProgressOverlay() {
    // The editor is the button's parent, so the button would outlive an overlay deleted alone. If
    // the editor has already destroyed it, the QPointer is null and the delete does nothing.
    delete _cancel_button;
}

void ImportProgressOverlay::_place_cancel_button() {
    if (_cancel_button.isNull() || _editor.isNull()) {
        return;
    }
    const QRect Viewport = _editor->viewport()->geometry();
    const QSize Size = _cancel_button->sizeHint();
    // With the viewport's centre at (400, 300) and a size hint 80 px wide, the button's left edge
    // is at 360 and its top at 348. The geometry is in the editor's coordinates, which are those
    // of the button's parent.
    _cancel_button->setGeometry(Viewport.center().x() - Size.width() / 2, Viewport.center().y() + 48, Size.width(),
                                Size.height());
    _cancel_button->raise();
}

void ImportProgressOverlay::show_reading(const QString& FileName) {
    _phase = PHASE_READING;
    _title = QStringLiteral("Reading ") + FileName + DOTS;
    _detail = QStringLiteral("Finding the headings, tables and questions");
    // Without ids no section counts as being written. _done and _total keep their last values,
    // which does not matter here: the reading pill is painted as indeterminate, with a total of 0.
    _source_id.clear();
    _source_ids.clear();
    _start();
}

// The number of ids left after the empty ones are dropped picks the title. With Done 3 and Total
// 10, one id gives "Writing 4 of 10", two ids give "Writing 2 sections · 3 of 10 done", and none
// with Done 10 gives "Writing · 10 of 10 done".
void ImportProgressOverlay::show_writing_many(const QStringList& SourceIds, int Done, int Total,
                                              const QStringList& Headings, bool IsRechecking) {
    _phase = PHASE_WRITING;
    _source_ids.clear();
    for (const QString& Id : SourceIds) {
        if (!Id.isEmpty()) {
            _source_ids.append(Id);
        }
    }
    // The first id doubles as the default section that section_rect() looks up when it is called
    // without an id.
    _source_id = _source_ids.isEmpty() ? QString() : _source_ids.first();
    _total = Total;
    _done = Done;
    const QString Verb = IsRechecking ? QStringLiteral("Checking and rewriting") : QStringLiteral("Writing");
    const qsizetype Count = _source_ids.size();
    if (Count == 1) {
        _title = Verb + QLatin1Char(' ') + QString::number(Done + 1) + QStringLiteral(" of ") + QString::number(Total);
    } else if (Count > 1) {
        _title = Verb + QLatin1Char(' ') + QString::number(Count) + QStringLiteral(" sections") + MIDDLE_DOT +
                 QString::number(Done) + QStringLiteral(" of ") + QString::number(Total) + QStringLiteral(" done");
    } else {
        // The run's last report names no section: the count alone, never one past the total.
        _title = Verb + MIDDLE_DOT + QString::number(Done) + QStringLiteral(" of ") + QString::number(Total) +
                 QStringLiteral(" done");
    }
    // Only a single section shows its heading. With several sections, or no headings, the detail
    // is empty and pill_label() returns the title alone.
    _detail = Count == 1 && !Headings.isEmpty() ? Headings.first().trimmed() : QString();
    _start();
}

// Borrows the writing phase, so the page shows through and Cancel is hidden, but has no ids and
// hence no bands. The total of 0 is what makes _paint_writing() ask for an indeterminate bar.
void ImportProgressOverlay::show_waiting() {
    _phase = PHASE_WRITING;
    _source_id.clear();
    _source_ids.clear();
    _total = 0;
    _title = QStringLiteral("Starting the AI model") + DOTS;
    _detail = QStringLiteral("the sections are written as soon as it is ready");
    _start();
}

// paintEvent() tells only idle and reading apart, so this phase is painted as writing is, without
// bands. _done and _total are left alone, and the bar goes on showing the counts last reported.
void ImportProgressOverlay::show_checking() {
    _phase = PHASE_CHECKING;
    _source_id.clear();
    _source_ids.clear();
    _title = QStringLiteral("Checking the result") + DOTS;
    _detail.clear();
    _start();
}

void ImportProgressOverlay::finish() {
    _phase = PHASE_IDLE;
    _stop_timer();
    // The overlay is hidden before the button: hideEvent() hands the focus back to the page only
    // if Cancel still has it, and hiding the button first would already have taken it away.
    hide();
    if (!_cancel_button.isNull()) {
        _cancel_button->hide();
    }
}

void ImportProgressOverlay::_start() {
    if (_editor.isNull()) {
        return;
    }
    // The reading card covers the page whole, so the page beneath is not drawn under it;
    // while sections are written the page shows through.
    setAttribute(Qt::WA_OpaquePaintEvent, _phase == PHASE_READING);
    // Counts the whole overlay as painted by the last frame, so the first tick repaints all of it
    // along with whatever moves in the new phase.
    _moved = QRegion(rect());
    pin_over_viewport(this, _editor);
    show();
    if (!_cancel_button.isNull()) {
        const bool IsReading = _phase == PHASE_READING;
        // The focus leaves Cancel before the button is hidden; otherwise Qt would pass it on by
        // itself, and it might not land on the page.
        if (!IsReading) {
            _hold_page_keys(false);
        }
        _cancel_button->setVisible(IsReading);
        _place_cancel_button();
        // Here the order is the reverse: a hidden button cannot take the focus, so it is shown and
        // placed first.
        if (IsReading) {
            _hold_page_keys(true);
        }
    }
    // The show_ methods are called again and again during one import. A running timer is kept, and
    // _frame is not reset, so the animation carries on smoothly from one report to the next.
    if (_timer_id == 0) {
        _timer_id = startTimer(PROGRESS_FRAME_MS);
    }
    update();
}

// An id of 0 means no timer is running, which makes a second call harmless: finish() stops the
// timer, and the hideEvent() that follows stops it again.
void ImportProgressOverlay::_stop_timer() {
    if (_timer_id != 0) {
        killTimer(_timer_id);
        _timer_id = 0;
    }
}

void ImportProgressOverlay::timerEvent(QTimerEvent* Event) {
    if (Event->timerId() == _timer_id) {
        _tick();
        return;
    }
    QWidget::timerEvent(Event);
}

void ImportProgressOverlay::_tick() {
    if (_editor.isNull() || !isVisible()) {
        _stop_timer();
        return;
    }
    // A whole number of every animation's period, so nothing jumps at the wrap.
    _frame = (_frame + 1) % (SHIMMER_PERIOD_FRAMES * 1000);
    // Only what moves is painted again, and where it stood at the last frame (a section band
    // the text moved): the page beneath the rest of the overlay is not drawn afresh each frame.
    const QRegion Moving = _moving_region();
    update(Moving.united(_moved));
    // Keeps this frame's region alone, not the union just painted; otherwise the repainted area
    // would grow with every place a band has been.
    _moved = Moving;
}

// Has to cover everything that _paint_writing() draws from _frame: anything animated outside this
// region would stand still until the next full update().
QRegion ImportProgressOverlay::_moving_region() const {
    if (_phase == PHASE_READING || _editor.isNull() || _open.isNull()) {
        return QRegion(rect());
    }
    // The pill with its shadow (2 px below it), and every section band painted, each with
    // room for its border's pen.
    constexpr int PEN_ROOM_PX = 3;
    const auto with_pen = [](const QRectF& Shape) {
        // toAlignedRect() rounds outwards to whole pixels before the room is added: a shape from x
        // 10.4 to 20.2 becomes 10 to 21, and then 7 to 24.
        return Shape.toAlignedRect().adjusted(-PEN_ROOM_PX, -PEN_ROOM_PX, PEN_ROOM_PX, PEN_ROOM_PX);
    };
    const QRectF Pill = _pill_geometry(QFontMetrics(font())).Pill;
    QRegion Region(with_pen(Pill.adjusted(0, 0, 0, 2)));
    for (const QRectF& Section : _written_section_rects()) {
        Region += with_pen(visible_part(Section, size()));
    }
    return Region.intersected(rect());
}

QList<QRectF> ImportProgressOverlay::_written_section_rects() const {
    QList<QRectF> Rects;
    if (_open.isNull()) {
        return Rects;
    }
    // Read at every frame from the document's anchor index: the sections painted cost their
    // own blocks, not a read of the whole document every frame.
    const AnchorIndex& Anchors = AnchorIndex::of(_open->text());
    // The show_ methods leave _source_id empty whenever _source_ids is, so the fall-back list then
    // holds one empty id, which the loop skips.
    for (const QString& Id : _source_ids.isEmpty() ? QStringList{_source_id} : _source_ids) {
        if (Id.isEmpty()) {
            continue;
        }
        // An id the text does not hold yields no rectangle and is left out, so the result can be
        // shorter than _source_ids.
        if (const std::optional<QRectF> Section = _section_rect_in(Anchors.section_range(Id))) {
            Rects.append(*Section);
        }
    }
    return Rects;
}

void ImportProgressOverlay::_hold_page_keys(bool IsHeld) {
    // Asking for the state already held changes nothing, so _start() and hideEvent() can both
    // release the keys without moving the focus twice.
    if (_editor.isNull() || _cancel_button.isNull() || IsHeld == _is_holding_keys) {
        return;
    }
    _is_holding_keys = IsHeld;
    if (IsHeld) {
        // The second test covers a window that is not active: no widget in it has the focus then,
        // but focusWidget() names the one that will get it when the window is activated.
        if (_editor->hasFocus() || _editor->window()->focusWidget() == _editor) {
            _cancel_button->setFocus(Qt::OtherFocusReason);
        }
    } else if (_cancel_button->hasFocus()) {
        // Reached only while Cancel still has the focus, so someone who has since moved to another
        // field is not pulled back to the page.
        _editor->setFocus(Qt::OtherFocusReason);
    }
}

// Hiding the editor or its window hides the overlay too and ends here, so the timer and the held
// keys are released without a call to finish().
void ImportProgressOverlay::hideEvent(QHideEvent* Event) {
    _stop_timer();
    _hold_page_keys(false);
    QWidget::hideEvent(Event);
}

bool ImportProgressOverlay::eventFilter(QObject* Watched, QEvent* Event) {
    if (!_editor.isNull() && Watched == _editor->viewport() &&
        (Event->type() == QEvent::Resize || Event->type() == QEvent::Move)) {
        pin_over_viewport(this, _editor);
        _place_cancel_button();
    }
    // False lets the viewport go on to handle its own event; true would swallow the resize before
    // the editor saw it.
    return false;
}

// The overlay stays put while the text scrolls, so the bands, the writer's line and the pill all
// have to be painted at new places. When idle there is nothing to paint.
void ImportProgressOverlay::_on_scrolled() {
    if (_phase != PHASE_IDLE) {
        update();
    }
}

std::optional<QRectF> ImportProgressOverlay::section_rect(const QString& SourceId) const {
    const QString Id = SourceId.isEmpty() ? _source_id : SourceId;
    if (Id.isEmpty() || _editor.isNull() || _open.isNull()) {
        return std::nullopt;
    }
    return _section_rect_in(AnchorIndex::of(_open->text()).section_range(Id));
}

// Range holds the numbers of the section's first and last blocks, both included. Numbers that no
// longer match a block in the document give no rectangle.
std::optional<QRectF> ImportProgressOverlay::_section_rect_in(const std::optional<std::pair<int, int>>& Range) const {
    if (!Range || _editor.isNull() || _open.isNull()) {
        return std::nullopt;
    }
    const QTextDocument& Document = _open->text();
    const QTextBlock First = Document.findBlockByNumber(Range->first);
    const QTextBlock Last = Document.findBlockByNumber(Range->second);
    if (!First.isValid() || !Last.isValid()) {
        return std::nullopt;
    }
    // A section that begins or ends far below the view (a long file of no headings is one
    // section) runs on past the overlay's foot: where it begins or ends there is not asked
    // for, which would lay the page out that far. The blocks in sight are found laying out
    // little more than they are.
    const int LastInSight = blocks_between(*_editor, 0, height()).second;
    const auto past_the_foot = [this](const QRect& Above) {
        // Makes up a caret rectangle wholly below the view. For an overlay 600 px high and a caret
        // 20 px tall at x 8 it is (8, 620), 1 px wide and 20 tall.
        return QRect(Above.left(), height() + std::max(Above.height(), 1), 1, std::max(Above.height(), 1));
    };
    // One block beyond the last in sight is still measured. With block 40 the last in sight, a
    // section starting at 41 is measured and one starting at 42 is not. It still gets a rectangle,
    // so it can be told from a section that is not in the text.
    if (Range->first > LastInSight + 1) {
        const QRect Foot = past_the_foot(QRect(0, height(), 1, 1));
        return section_rect_between(Foot, Foot, width());
    }
    const QRect Start = viewport_caret_rect(*_editor, QTextCursor(First));
    if (Range->second > LastInSight + 1) {
        return section_rect_between(Start, past_the_foot(Start), width());
    }
    QTextCursor AtEnd(Last);
    // The end of the block is on the last line of a wrapped paragraph; from the block's start the
    // rectangle would reach only its first line.
    AtEnd.movePosition(QTextCursor::EndOfBlock);
    return section_rect_between(Start, viewport_caret_rect(*_editor, AtEnd), width());
}

QBrush ImportProgressOverlay::shimmer_brush(const QRectF& Rect, const QColor& Base, const QColor& Highlight) const {
    const double Phase = static_cast<double>(_frame % SHIMMER_PERIOD_FRAMES) / SHIMMER_PERIOD_FRAMES;
    // At least 1 px, so that an empty Rect does not make a gradient of no length.
    const double Span = std::max(Rect.width(), 1.0);
    // The highlight starts and ends outside Rect, so its restart is not seen. For a Rect from 0 to
    // 200 the gradient's centre runs from -100 through 100 at half the period to nearly 300,
    // reaching 70 px to either side. Beyond its ends the gradient keeps Base.
    const double X = Rect.left() - 0.5 * Span + Phase * Span * 2.0;
    QLinearGradient Gradient(X - 0.35 * Span, 0.0, X + 0.35 * Span, 0.0);
    Gradient.setColorAt(0.0, Base);
    Gradient.setColorAt(0.5, Highlight);
    Gradient.setColorAt(1.0, Base);
    return QBrush(Gradient);
}

QString ImportProgressOverlay::pill_label(const QFontMetrics& Metrics) const {
    // Only the detail is cut, at 260 px, so a long heading cannot push the title out of the pill.
    // _paint_pill() elides the joined label once more if it is wider than the text area.
    const QString Detail = _detail.isEmpty() ? QString() : Metrics.elidedText(_detail, Qt::ElideRight, 260);
    return Detail.isEmpty() ? _title : _title + QStringLiteral("  \u00b7  ") + Detail;
}

// Painting, the repaint region and pill_rect() all take the pill from here, which keeps them in
// agreement as the label, the caret and the page's controls change.
PillGeometry ImportProgressOverlay::_pill_geometry(const QFontMetrics& Metrics) const {
    const double Advance = Metrics.horizontalAdvance(pill_label(Metrics));
    if (_phase == PHASE_READING || _editor.isNull()) {
        // The reading skeleton covers a page not shown yet.
        return pill_geometry(size(), Advance, Metrics.height());
    }
    QList<QRect> AlsoClear = page_controls(*this, *_editor);
    AlsoClear.prepend(writers_lines(*_editor, width()));
    return pill_geometry(size(), Advance, Metrics.height(), writers_line(*_editor, width()), AlsoClear);
}

QRectF ImportProgressOverlay::pill_rect() const {
    return _pill_geometry(QFontMetrics(font())).Pill;
}

void ImportProgressOverlay::paintEvent(QPaintEvent* /*Event*/) {
    if (_phase == PHASE_IDLE || _editor.isNull()) {
        return;
    }
    QPainter Painter(this);
    Painter.setRenderHint(QPainter::Antialiasing);
    if (_phase != PHASE_READING) {
        // While sections are written the page is the writer's: their line and the page's
        // controls are never painted over. The reading skeleton covers a page not shown yet.
        Painter.setClipRegion(overlay_paint_region(*this, *_editor));
    }
    const QColor Accent = token(QStringLiteral("accent"));
    const QColor Surface = token(QStringLiteral("surface"));
    if (_phase == PHASE_READING) {
        _paint_reading(Painter, Accent, Surface);
        // The page under the card keeps its place in the Tab chain: a ring round the card
        // shows when the keys are on it.
        if (_editor->hasFocus()) {
            Painter.setPen(QPen(token(QStringLiteral("focus_ring")), FOCUS_RING_WIDTH));
            Painter.setBrush(Qt::NoBrush);
            // The pen is centred on the outline, so half its width is kept inside the widget. The
            // further 1 px is there because drawRect() draws the right and bottom edges one pixel
            // past the rectangle.
            const int Inset = FOCUS_RING_WIDTH / 2;
            Painter.drawRect(rect().adjusted(Inset, Inset, -Inset - 1, -Inset - 1));
        }
    } else {
        _paint_writing(Painter, Accent, Surface);
    }
}

void ImportProgressOverlay::_paint_reading(QPainter& Painter, const QColor& Accent, const QColor& Surface) {
    // The whole rectangle has to be filled, because WA_OpaquePaintEvent, set for this phase,
    // promises Qt that nothing beneath needs drawing.
    Painter.fillRect(rect(), token(QStringLiteral("page")));
    const QColor Base = token(QStringLiteral("surface_alt"));
    Painter.setPen(Qt::NoPen);
    for (const SkeletonBar& Bar : skeleton_bars(size())) {
        // The gradient spans Row while the shape drawn is Bar, so the pace of the sweep follows
        // the row's width and not the bar's own.
        Painter.setBrush(shimmer_brush(Bar.Row, Base, Surface));
        Painter.drawRoundedRect(Bar.Bar, Bar.Bar.height() / 2.0, Bar.Bar.height() / 2.0);
    }
    _paint_pill(Painter, Accent, Surface, true);
}

void ImportProgressOverlay::_paint_writing(QPainter& Painter, const QColor& Accent, const QColor& Surface) {
    for (const QRectF& Section : _written_section_rects()) {
        _paint_section(Painter, Accent, Section);
    }
    // The pill comes after the bands so that it lies on top of them. A total of 0, as
    // show_waiting() sets, means there is no share to show.
    _paint_pill(Painter, Accent, Surface, _total <= 0);
}

void ImportProgressOverlay::_paint_section(QPainter& Painter, const QColor& Accent, const QRectF& Rect) {
    if (Rect.bottom() <= 0 || Rect.top() >= height()) {
        return;
    }
    // The band runs over the whole section; the shape is drawn where it can be seen.
    const QRectF Shown = visible_part(Rect, size());
    Painter.setPen(Qt::NoPen);
    Painter.setBrush(shimmer_brush(Rect, with_alpha(Accent, 18), with_alpha(Accent, 60)));
    Painter.drawRoundedRect(Shown, 8, 8);
    QPen Edge(with_alpha(Accent, 150), 1.2, Qt::DashLine);
    Painter.setPen(Edge);
    Painter.setBrush(Qt::NoBrush);
    Painter.drawRoundedRect(Shown, 8, 8);
    Painter.setPen(Qt::NoPen);
    Painter.setBrush(with_alpha(Accent, caret_alpha(_frame)));
    // A blinking caret near the section's lower left corner: for a Rect with left 0 and bottom 300
    // it spans x 10 to 13 and y 284 to 296. It is placed by Rect, not Shown, so it is out of sight
    // while the section's end is.
    Painter.drawRoundedRect(QRectF(Rect.left() + 10, Rect.bottom() - 16, 3, 12), 1.5, 1.5);
}

void ImportProgressOverlay::_paint_pill(QPainter& Painter, const QColor& Accent, const QColor& Surface,
                                        bool IsIndeterminate) {
    // The same font that _moving_region() and pill_rect() measure with; another one would give the
    // label a different width and the pill a different size from the region repainted.
    Painter.setFont(font());
    const QFontMetrics Metrics = Painter.fontMetrics();
    const QString Label = pill_label(Metrics);
    const PillGeometry Geometry = _pill_geometry(Metrics);
    const double Radius = Geometry.Pill.height() / 2.0;

    Painter.setPen(Qt::NoPen);
    Painter.setBrush(QColor(0, 0, 0, 28));
    Painter.drawRoundedRect(Geometry.Pill.translated(0, 2), Radius, Radius);
    Painter.setBrush(Surface);
    Painter.setPen(QPen(token(QStringLiteral("border")), 1));
    Painter.drawRoundedRect(Geometry.Pill, Radius, Radius);

    Painter.setPen(QPen(token(QStringLiteral("surface_alt")), 2.2));
    Painter.drawEllipse(Geometry.Spin);
    Painter.setPen(QPen(Accent, 2.2, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arc angles in sixteenths of a degree, so 1600 is an arc of 100 degrees over the
    // full ring drawn before it.
    Painter.drawArc(Geometry.Spin, spinner_start_angle(_frame), 1600);

    Painter.setPen(token(QStringLiteral("text")));
    Painter.drawText(Geometry.Text, Qt::AlignLeft | Qt::AlignVCenter,
                     Metrics.elidedText(Label, Qt::ElideRight, static_cast<int>(Geometry.Text.width())));

    Painter.setPen(Qt::NoPen);
    Painter.setBrush(token(QStringLiteral("surface_alt")));
    Painter.drawRoundedRect(Geometry.Track, 1.5, 1.5);
    Painter.setBrush(Accent);
    // A total of 0 tells progress_piece() that no share is known; the frame is passed so that the
    // piece can move.
    const QRectF Piece = progress_piece(Geometry.Track, _frame, _done, IsIndeterminate ? 0 : _total,
                                        static_cast<int>(_source_ids.size()));
    Painter.drawRoundedRect(Piece, 1.5, 1.5);
}
