/*
 * Tints the sections of plan rows that still need attention and draws a small labelled chip at the
 * end of each heading. _repaint does the costly part after a delay: it matches plan rows to
 * section ranges, sets the tints as extra selections and stores the chips as document positions.
 * ChipOverlay, a see-through child of the editor, turns those positions into rectangles at each
 * paint, so scrolling or moving the caret needs only an overlay update. Document edits restart the
 * delay.
 */
#include "screens/proposal_maker/import_flow/review_markers.h"

#include <QEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimerEvent>
#include <algorithm>

#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/import_flow/import_progress_overlay.h"
#include "services/document/document_anchors.h"
#include "widgets/tagged_selections.h"

namespace {

QColor token(const QString& Name) {
    return QColor(import_progress_overlay::_color(Name));
}

// The first entry with the key wins; a key that is not in the table gives nullopt, and the callers
// choose the fallback.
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

// An unknown marker gets the colours of MARKER_EMPTY. That entry must stay in MARKER_TINTS,
// because the fallback is looked up and dereferenced on every call, even when the marker itself is
// found.
std::pair<QString, QString> marker_tint(const QString& Marker) {
    return lookup(MARKER_TINTS, Marker).value_or(*lookup(MARKER_TINTS, MARKER_EMPTY));
}

// A marker found in neither table comes out as a single space, not as an empty string.
QString marker_chip_text(const QString& Marker) {
    return lookup(MARKER_ICONS, Marker).value_or(QString()) + QLatin1Char(' ') + marker_label(Marker);
}

ChipOverlay::ChipOverlay(QTextEdit* Editor, ReviewMarkerPainter* Painter)
    : QWidget(Editor), _editor(Editor), _painter(Painter) {
    // The overlay lies over the text, so clicks must pass through to the editor below it, and no
    // background may be filled in behind the chips.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    pin_over_viewport(this, Editor);
    // The writer's line moves with the caret, and the chips step aside from it.
    connect(Editor, &QTextEdit::cursorPositionChanged, this, qOverload<>(&QWidget::update));
    show();
}

void ChipOverlay::paintEvent(QPaintEvent* /*Event*/) {
    if (_editor.isNull() || _painter.isNull()) {
        return;
    }
    const QList<std::pair<int, QString>> Chips = _painter->chips();
    if (Chips.isEmpty()) {
        return;
    }
    QPainter Painter(this);
    Painter.setRenderHint(QPainter::Antialiasing);
    // The writer's line and the page's controls stay in sight.
    Painter.setClipRegion(overlay_paint_region(*this, *_editor));
    const QRect WritersLine = writers_line(*_editor, width());
    QFont Font = font();
    // One point smaller than the widget's font but not below 8: 12 becomes 11, and 8.5 becomes 8.
    // A font sized in pixels reports -1 here and also ends at 8.
    Font.setPointSizeF(std::max(8.0, Font.pointSizeF() - 1.0));
    Painter.setFont(Font);
    const QFontMetrics Metrics = Painter.fontMetrics();
    QTextDocument* Document = _editor->document();
    // The chips date from the last _repaint, and the document may have shrunk since. With 100
    // characters the last valid position is 99, so a chip stored at 120 is drawn there until the
    // next pass.
    const int Last = std::max(0, Document->characterCount() - 1);
    for (const auto& [Position, Marker] : Chips) {
        QTextCursor At(Document);
        At.setPosition(std::clamp(Position, 0, Last));
        const QString Label = marker_chip_text(Marker);
        const std::optional<QRect> Chip = chip_rect(viewport_caret_rect(*_editor, At), Metrics.horizontalAdvance(Label),
                                                    Metrics.height(), size(), WritersLine);
        // Without a rectangle the chip is left out of this paint only; it stays in the list and is
        // tried again at the next one.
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

// Both this object and the overlay are children of the editor and are destroyed along with it, in
// no order the code relies on; hence the null checks before each use.
ReviewMarkerPainter::ReviewMarkerPainter(QTextEdit* Editor, PlanGetter Getter)
    : QObject(Editor), _editor(Editor), _plan_getter(std::move(Getter)) {
    _overlay = new ChipOverlay(Editor, this);
    _follow_document(Editor->document());
    // Only a ProposalEditor announces a replaced document. With a plain QTextEdit the painter
    // keeps following the document it started with.
    if (auto* Proposals = qobject_cast<ProposalEditor*>(Editor)) {
        connect(Proposals, &ProposalEditor::DocumentReplaced, this, [this](QTextDocument* Document) {
            _follow_document(Document);
            schedule_repaint();
        });
    }
    connect(Editor->verticalScrollBar(), &QScrollBar::valueChanged, this, &ReviewMarkerPainter::_on_scrolled);
    // The viewport's own resize: the editor's arrives before the viewport is laid out anew.
    Editor->viewport()->installEventFilter(this);
    connect(Editor, &QObject::destroyed, this, &ReviewMarkerPainter::_on_editor_destroyed);
}

// The old connection goes first: otherwise a former document that is still alive would keep
// triggering repaints, and following the same document again would connect it twice.
void ReviewMarkerPainter::_follow_document(QTextDocument* Document) {
    if (_document) {
        disconnect(_document, nullptr, this, nullptr);
    }
    _document = Document;
    connect(_document, &QTextDocument::contentsChanged, this, &ReviewMarkerPainter::schedule_repaint);
}

// Each call starts the wait afresh, so during steady typing the tints are worked out once, after
// REPAINT_DELAY_MS without a further change.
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
    killTimer(_timer_id);
    _timer_id = 0;
    _repaint();
}

void ReviewMarkerPainter::_repaint() {
    // A hidden editor keeps its last tints and chips, and no retry is set here; the next
    // schedule_repaint() that fires while it is visible brings them up to date.
    if (_is_dead || _editor.isNull() || !_editor->isVisible()) {
        return;
    }
    // The plan is asked for on each pass and the pointer is not kept, so a plan that was replaced
    // or dropped shows at the next repaint.
    const ImportPlan* Plan = _plan_getter ? _plan_getter() : nullptr;
    if (Plan == nullptr) {
        clear();
        return;
    }
    QTextDocument* Document = _editor->document();
    const auto Ranges = section_ranges(*Document);
    QList<QTextEdit::ExtraSelection> Selections;
    QList<std::pair<int, QString>> Chips;
    for (const PlanItem& Item : Plan->Items) {
        if (Item.IsChecked || Item.Marker == MARKER_FILLED) {
            continue;
        }
        const auto Found =
            std::find_if(Ranges.begin(), Ranges.end(), [&](const auto& Entry) { return Entry.first == Item.SourceId; });
        // A row whose section is no longer in the document gets neither tint nor chip.
        if (Found == Ranges.end()) {
            continue;
        }
        // A section that holds text is not empty, whatever the plan last recorded.
        if (Item.Marker == MARKER_EMPTY && section_has_text(*Document, Found->second)) {
            continue;
        }
        const auto [Start, End] = Found->second;
        const QColor Tint = token(marker_tint(Item.Marker).first);
        // Both ends of the range are block numbers and End is included.
        for (int Number = Start; Number <= End; ++Number) {
            const QTextBlock Block = Document->findBlockByNumber(Number);
            // A block's length counts its separator: an empty block has length 1 and nothing to
            // tint, while "abc" has length 4.
            if (!Block.isValid() || Block.length() <= 1) {
                continue;
            }
            QTextEdit::ExtraSelection Selection;
            Selection.cursor = QTextCursor(Block);
            Selection.cursor.movePosition(QTextCursor::StartOfBlock);
            Selection.cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
            // The heading block gets the full tint; the blocks below it are 3 percent brighter,
            // which sets the heading off.
            Selection.format.setBackground(Number == Start ? Tint : Tint.lighter(103));
            Selections.append(Selection);
        }
        const QTextBlock Heading = Document->findBlockByNumber(Start);
        // The position just after the heading's last character, before the separator: a heading at
        // 40 with length 8 gives 47.
        Chips.append({Heading.position() + std::max(0, Heading.length() - 1), Item.Marker});
    }
    // Replaces the whole list, so rows checked off since the last pass lose their chips.
    _chips = Chips;
    // Only the tints go: a heading flash or another feature's selection stays.
    replace_tagged_selections(*_editor, REVIEW_TINT_PROPERTY, true, Selections);
    if (!_overlay.isNull()) {
        _overlay->update();
    }
}

void ReviewMarkerPainter::clear() {
    // Emptied before the editor check, so no stale chips remain even when the editor is gone.
    _chips.clear();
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
    }
    // The event is only observed; returning true would keep the viewport from handling its own
    // resize or move.
    return false;
}

// Tints move with the text, but the overlay does not scroll; its chips must be placed again from
// their document positions.
void ReviewMarkerPainter::_on_scrolled() {
    if (!_is_dead && !_overlay.isNull()) {
        _overlay->update();
    }
}

// QObject emits destroyed before it deletes its children, so this object is still alive here, with
// a timer perhaps pending. The flag makes later calls return before they touch the editor.
void ReviewMarkerPainter::_on_editor_destroyed() {
    _is_dead = true;
    if (_timer_id != 0) {
        killTimer(_timer_id);
        _timer_id = 0;
    }
}
