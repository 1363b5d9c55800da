/*
 * Turns an import plan into the background tints and marker chips laid over the editor. A text
 * change starts a delay timer, whose end runs repaint_now(): it joins the plan's items to the
 * document's section ranges and caches the sections and chip positions, plus index lists that sort
 * them by place in the text. The tints are then set from that cache, while the overlay asks the
 * painter for the chips near the viewport each time it paints. Scrolling and resizing work from
 * the cache alone, so between two recomputations the cached positions may lag behind the text.
 */
#include "screens/proposal_maker/import/display/review_markers.h"

#include <QEvent>
#include <QHash>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimerEvent>
#include <algorithm>
#include <numeric>

#include "screens/proposal_maker/editor/page_view.h"
#include "screens/proposal_maker/import/display/import_progress_overlay.h"
#include "screens/proposal_maker/open_proposal.h"
#include "services/document/document_anchors.h"
#include "services/document/question_boxes.h"
#include "widgets/tagged_selections.h"

namespace {

// How far above and below the viewport a chip's heading may lie and still be placed: a
// chip is drawn from 30 px above the top edge.
constexpr int CHIP_REACH_PX = 40;

QColor token(const QString& Name) {
    return QColor(import_progress_overlay::_color(Name));
}

// The first entry with the key wins, and nullopt leaves the fallback to the caller. The search is
// linear, which suits the short marker tables it is given.
template <typename Value>
std::optional<Value> lookup(const QList<std::pair<QString, Value>>& Table, const QString& Key) {
    for (const auto& [Each, Found] : Table) {
        if (Each == Key) {
            return Found;
        }
    }
    return std::nullopt;
}

}  // namespace

QString marker_label(const QString& Marker) {
    return lookup(MARKER_LABELS, Marker).value_or(QString());
}

std::pair<QString, QString> marker_tint(const QString& Marker) {
    // The fallback is an argument, so it is looked up and dereferenced on every call, even when
    // Marker is found: MARKER_TINTS must keep its MARKER_EMPTY entry.
    return lookup(MARKER_TINTS, Marker).value_or(*lookup(MARKER_TINTS, MARKER_EMPTY));
}

QString marker_chip_text(const QString& Marker) {
    // A marker that is in neither table gives a lone space, not an empty string.
    return lookup(MARKER_ICONS, Marker).value_or(QString()) + QLatin1Char(' ') + marker_label(Marker);
}

QList<MarkedSection> marked_sections(const ImportPlan& Plan, const SectionRanges& Ranges,
                                     const std::function<bool(std::pair<int, int>)>& HasText) {
    QHash<QString, std::pair<int, int>> Index;
    Index.reserve(Ranges.size());
    for (const auto& [SourceId, Range] : Ranges) {
        // QHash::insert would replace an earlier value, so this test is what makes the first range
        // of a repeated id count.
        if (!Index.contains(SourceId)) {
            Index.insert(SourceId, Range);
        }
    }
    QList<MarkedSection> Marked;
    for (const PlanItem& Item : Plan.Items) {
        if (Item.IsChecked || Item.Marker == MARKER_FILLED) {
            continue;
        }
        const auto Found = Index.constFind(Item.SourceId);
        // An item whose heading has no range in the document gets neither tint nor chip.
        if (Found == Index.cend()) {
            continue;
        }
        // A section that is answered (text under it, or its box ticked) is not empty,
        // whatever the plan last recorded.
        if (Item.Marker == MARKER_EMPTY && HasText && HasText(*Found)) {
            continue;
        }
        Marked.append({Item.SourceId, Found->first, Found->second, Item.Marker});
    }
    return Marked;
}

ChipOverlay::ChipOverlay(QTextEdit* Editor, ReviewMarkerPainter* Painter)
    : QWidget(Editor), _editor(Editor), _painter(Painter) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    pin_over_viewport(this, Editor);
    // The writer's line moves with the caret, and the chips step aside from it.
    connect(Editor, &QTextEdit::cursorPositionChanged, this, qOverload<>(&QWidget::update));
    show();
}

void ChipOverlay::paintEvent(QPaintEvent* /*Event*/) {
    // The overlay can get a paint event before the first recomputation or after the proposal is
    // gone; in both cases it draws nothing.
    if (_editor.isNull() || _painter.isNull() || _painter->chips().isEmpty() || _painter->text() == nullptr) {
        return;
    }
    const QTextDocument& Document = *_painter->text();
    // Only the chips of the blocks in sight, and of those just above and below, are placed.
    const int Reach = CHIP_REACH_PX;
    const auto [FirstNumber, LastNumber] = blocks_between(*_editor, -Reach, height() + Reach);
    const QTextBlock First = Document.findBlockByNumber(FirstNumber);
    const QTextBlock Last = Document.findBlockByNumber(LastNumber);
    // The span takes in both end blocks whole. A block at position 100 with length 20 gives To =
    // 120, and a chip after that heading stands at 119, so it is still found.
    const int From = std::min(First.position(), Last.position());
    const int To = std::max(First.position() + First.length(), Last.position() + Last.length());
    const QList<std::pair<int, QString>> Chips = _painter->chips_between(From, To);
    if (Chips.isEmpty()) {
        return;
    }
    QPainter Painter(this);
    Painter.setRenderHint(QPainter::Antialiasing);
    // The writer's line and the page's controls stay in sight.
    Painter.setClipRegion(overlay_paint_region(*this, *_editor));
    const QRect WritersLine = writers_line(*_editor, width());
    QFont Font = font();
    // One point smaller than the widget's font, but at least 8: 10 becomes 9, and 8.5 becomes 8. A
    // font sized in pixels reports -1 as its point size and also ends at 8.
    Font.setPointSizeF(std::max(8.0, Font.pointSizeF() - 1.0));
    Painter.setFont(Font);
    const QFontMetrics Metrics = Painter.fontMetrics();
    // The character count includes the final paragraph separator, so the last position a cursor
    // can take is one less. Chip positions date from the last recomputation and the text may have
    // shrunk since; the clamp below keeps them valid.
    const int End = std::max(0, Document.characterCount() - 1);
    for (const auto& [Position, Marker] : Chips) {
        QTextCursor At(Document.firstBlock());
        At.setPosition(std::clamp(Position, 0, End));
        const QString Label = marker_chip_text(Marker);
        const std::optional<QRect> Chip = chip_rect(viewport_caret_rect(*_editor, At), Metrics.horizontalAdvance(Label),
                                                    Metrics.height(), size(), WritersLine);
        // No rectangle means the chip has no place for now; it stays in the list and is tried
        // again at the next paint.
        if (!Chip) {
            continue;
        }
        const auto [Soft, Strong] = marker_tint(Marker);
        Painter.setPen(QPen(token(Strong), 1));
        Painter.setBrush(token(Soft));
        Painter.drawRoundedRect(*Chip, 6, 6);
        Painter.drawText(*Chip, Qt::AlignCenter, Label);
    }
}

ReviewMarkerPainter::ReviewMarkerPainter(QTextEdit* Editor, const OpenProposal& Open, PlanGetter Getter)
    : QObject(Editor), _editor(Editor), _open(&Open), _plan_getter(std::move(Getter)) {
    // The overlay's constructor only stores the painter, so it may be handed over while still
    // being constructed.
    _overlay = new ChipOverlay(Editor, this);
    connect(&Open, &OpenProposal::TextChanged, this, &ReviewMarkerPainter::schedule_repaint);
    connect(&Open, &OpenProposal::TextReplaced, this, &ReviewMarkerPainter::schedule_repaint);
    connect(Editor->verticalScrollBar(), &QScrollBar::valueChanged, this, &ReviewMarkerPainter::_on_scrolled);
    // The viewport's own resize: the editor's arrives before the viewport is laid out anew.
    Editor->viewport()->installEventFilter(this);
    // QObject emits destroyed before it deletes its children, so this painter, a child of the
    // editor, is still there to receive it.
    connect(Editor, &QObject::destroyed, this, &ReviewMarkerPainter::_on_editor_destroyed);
}

const QTextDocument* ReviewMarkerPainter::text() const {
    return _open.isNull() ? nullptr : &_open->text();
}

// Each request restarts the delay. With requests at 0, 50 and 100 ms the recomputation runs about
// 220 ms after the first.
void ReviewMarkerPainter::schedule_repaint() {
    if (_is_dead || _editor.isNull()) {
        return;
    }
    if (_timer_id != 0) {
        killTimer(_timer_id);
    }
    _timer_id = startTimer(REPAINT_DELAY_MS);
}

void ReviewMarkerPainter::timerEvent(QTimerEvent* Event) {
    if (Event->timerId() != _timer_id || _timer_id == 0) {
        QObject::timerEvent(Event);
        return;
    }
    // A QObject timer repeats until it is killed. The id is cleared before the repaint so that a
    // request made during it starts a fresh timer.
    killTimer(_timer_id);
    _timer_id = 0;
    repaint_now();
}

void ReviewMarkerPainter::repaint_now() {
    // While the editor is hidden nothing is read, and the cached sections and chips stay as they
    // were.
    if (_is_dead || _editor.isNull() || !_editor->isVisible()) {
        return;
    }
    const ImportPlan* Plan = _plan_getter ? _plan_getter() : nullptr;
    const QTextDocument* Document = text();
    if (Plan == nullptr || Document == nullptr) {
        clear();
        return;
    }
    const QList<MarkedSection> Sections =
        marked_sections(*Plan, section_ranges(*Document),
                        [Document](std::pair<int, int> Range) { return section_is_answered(*Document, Range); });
    _marked.clear();
    _chips.clear();
    for (const MarkedSection& Section : Sections) {
        _marked.append({Section, token(marker_tint(Section.Marker).first)});
        const QTextBlock Heading = Document->findBlockByNumber(Section.Start);
        // A block's length counts its separator, so length - 1 is the spot right after the
        // heading's last character. An invalid block has length 0, which max() keeps from giving
        // -1.
        _chips.append({Heading.position() + std::max(0, Heading.length() - 1), Section.Marker});
    }
    // Sorts indices, not the entries, so that _marked and _chips keep plan order. Chip positions
    // 50, 10, 30 give the order 1, 2, 0.
    const auto in_order = [](qsizetype Count, const auto& Less) {
        QList<qsizetype> Order(Count);
        std::iota(Order.begin(), Order.end(), qsizetype(0));
        std::stable_sort(Order.begin(), Order.end(), Less);
        return Order;
    };
    _marked_order = in_order(_marked.size(), [this](qsizetype Left, qsizetype Right) {
        return _marked[Left].first.Start < _marked[Right].first.Start;
    });
    _chip_order = in_order(
        _chips.size(), [this](qsizetype Left, qsizetype Right) { return _chips[Left].first < _chips[Right].first; });
    // Forced, since markers and ranges may have changed although the viewport has not moved.
    _tint_blocks_in_sight(true);
    if (!_overlay.isNull()) {
        _overlay->update();
    }
}

QList<std::pair<int, QString>> ReviewMarkerPainter::chips_between(int From, int To) const {
    // The halving relies on _chip_order being sorted by position, so it must be rebuilt whenever
    // _chips changes.
    const auto Begin =
        std::lower_bound(_chip_order.cbegin(), _chip_order.cend(), From,
                         [this](qsizetype Index, int Position) { return _chips[Index].first < Position; });
    QList<std::pair<int, QString>> Chips;
    for (auto It = Begin; It != _chip_order.cend() && _chips[*It].first <= To; ++It) {
        Chips.append(_chips[*It]);
    }
    return Chips;
}

void ReviewMarkerPainter::_tint_blocks_in_sight(bool Always) {
    if (_editor.isNull()) {
        return;
    }
    if (_marked.isEmpty()) {
        // With nothing marked, an unforced call touches the editor only if it still holds tints,
        // so later scrolls cost nothing.
        if (Always || _tinted_blocks.first >= 0) {
            _tinted_blocks = {-1, -1};
            replace_tagged_selections(*_editor, REVIEW_TINT_PROPERTY, true);
        }
        return;
    }
    const int Height = std::max(1, _editor->viewport()->height());
    if (!Always && _tinted_blocks.first >= 0) {
        const auto [First, Last] = blocks_between(*_editor, 0, Height - 1);
        // The tinted band is wider than the view, so short scrolls end here. In a viewport 600 px
        // high the band runs from -600 to 1200, and new tints are set only once a block outside it
        // comes into sight.
        if (_tinted_blocks.first <= First && Last <= _tinted_blocks.second) {
            return;
        }
    }
    const auto [First, Last] = blocks_between(*_editor, -Height, 2 * Height);
    _tinted_blocks = {First, Last};
    // The sections that reach into the band: their heading blocks do not overlap, so the one
    // ending first at or after the band's start is found by halving.
    const int BandStart = First;
    auto It = std::partition_point(_marked_order.cbegin(), _marked_order.cend(),
                                   [this, BandStart](qsizetype Index) { return _marked[Index].first.End < BandStart; });
    QList<qsizetype> InSight;
    // With sections at blocks 0-4, 5-9 and 10-20 and a band of 7 to 12, the search above skips the
    // first, and this loop takes the other two.
    for (; It != _marked_order.cend() && _marked[*It].first.Start <= Last; ++It) {
        InSight.append(*It);
    }
    // In plan order, as the sections were marked.
    std::sort(InSight.begin(), InSight.end());
    const QTextDocument* Document = text();
    if (Document == nullptr) {
        return;
    }
    QList<QTextEdit::ExtraSelection> Selections;
    for (const qsizetype Index : std::as_const(InSight)) {
        const auto& [Section, Tint] = _marked[Index];
        // A long section is cut to the band: blocks 5 to 40 in a band of 10 to 25 tint only 10 to
        // 25.
        const int Stop = std::min(Section.End, Last);
        QTextBlock Block = Document->findBlockByNumber(std::max(Section.Start, First));
        for (; Block.isValid() && Block.blockNumber() <= Stop; Block = Block.next()) {
            // An empty block has length 1, its separator alone, and so holds no text to tint.
            if (Block.length() <= 1) {
                continue;
            }
            // From the block's first character to its last, set directly: a cursor moved
            // there reads the block's lines and direction on the way.
            QTextEdit::ExtraSelection Selection;
            Selection.cursor = QTextCursor(Block);
            Selection.cursor.setPosition(Block.position() + Block.length() - 1, QTextCursor::KeepAnchor);
            // The heading block takes the full tint and the blocks under it one 3% brighter.
            Selection.format.setBackground(Block.blockNumber() == Section.Start ? Tint : Tint.lighter(103));
            Selections.append(Selection);
        }
    }
    // Only the tints go: a heading flash or another feature's selection stays.
    replace_tagged_selections(*_editor, REVIEW_TINT_PROPERTY, true, Selections);
}

void ReviewMarkerPainter::clear() {
    // The cache is emptied before the editor is checked, so chips() is empty afterwards even when
    // the editor is gone.
    _chips.clear();
    _chip_order.clear();
    _marked.clear();
    _marked_order.clear();
    _tinted_blocks = {-1, -1};
    if (_editor.isNull()) {
        return;
    }
    replace_tagged_selections(*_editor, REVIEW_TINT_PROPERTY, true);
    if (!_overlay.isNull()) {
        _overlay->update();
    }
}

bool ReviewMarkerPainter::eventFilter(QObject* Watched, QEvent* Event) {
    if (!_editor.isNull() && Watched == _editor->viewport() &&
        (Event->type() == QEvent::Resize || Event->type() == QEvent::Move) && !_overlay.isNull()) {
        pin_over_viewport(_overlay, _editor);
        // A new width lays the blocks out anew, and a new height shows others.
        if (!_is_dead && Event->type() == QEvent::Resize && _tinted_blocks.first >= 0) {
            _tint_blocks_in_sight(true);
        }
    }
    // The event is only observed; returning true would keep it from the viewport itself.
    return false;
}

void ReviewMarkerPainter::_on_scrolled() {
    if (_is_dead) {
        return;
    }
    // Unforced, so the tints usually stay. The overlay is repainted at every scroll because chips
    // are drawn at viewport coordinates.
    _tint_blocks_in_sight(false);
    if (!_overlay.isNull()) {
        _overlay->update();
    }
}

void ReviewMarkerPainter::_on_editor_destroyed() {
    _is_dead = true;
    if (_timer_id != 0) {
        killTimer(_timer_id);
        _timer_id = 0;
    }
}
