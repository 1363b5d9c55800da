// ProposalEditor: the desk and its sheets, page labels and numbering, the header and
// footer strips and the mouse on them.
#include <QAbstractTextDocumentLayout>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <array>
#include <cmath>
#include <limits>

#include "desktop/look/stylesheet.h"
#include "desktop/look/theme.h"
#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/maker_constants.h"
#include "services/document/print_layout.h"
#include "services/import/build/import_layout_bounds.h"
#include "services/visuals/document_visuals.h"

void ProposalEditor::paintEvent(QPaintEvent* Event) {
    _paint_desk_and_sheets();
    _paint_document(Event);
    _paint_header_footer_strips();
    _paint_page_labels();
    _paint_focus_ring();
}

void ProposalEditor::focusInEvent(QFocusEvent* Event) {
    QTextEdit::focusInEvent(Event);
    if (!textInteractionFlags().testFlag(Qt::TextEditable)) {
        viewport()->update();
    }
}

void ProposalEditor::focusOutEvent(QFocusEvent* Event) {
    QTextEdit::focusOutEvent(Event);
    if (!textInteractionFlags().testFlag(Qt::TextEditable)) {
        viewport()->update();
    }
}

void ProposalEditor::_paint_focus_ring() {
    // A page the keys only scroll (a preview) shows no caret: a ring round the view shows
    // where the focus is instead.
    const Qt::TextInteractionFlags Flags = textInteractionFlags();
    if (!hasFocus() || Flags.testFlag(Qt::TextEditable) || Flags.testFlag(Qt::TextSelectableByKeyboard)) {
        return;
    }
    QPainter Painter(viewport());
    Painter.setPen(QPen(QColor(COLORS["focus_ring"]), FOCUS_RING_WIDTH));
    Painter.setBrush(Qt::NoBrush);
    const int Inset = FOCUS_RING_WIDTH / 2;
    Painter.drawRect(viewport()->rect().adjusted(Inset, Inset, -Inset - 1, -Inset - 1));
}

void ProposalEditor::_paint_document(QPaintEvent* Event) {
    QPainter Painter(viewport());
    const QPointF Scroll(horizontalScrollBar()->value(), verticalScrollBar()->value());
    QAbstractTextDocumentLayout::PaintContext Context;
    Context.palette = palette();
    const QTextCursor Caret = textCursor();
    const bool IsEditable = textInteractionFlags().testFlag(Qt::TextEditable);
    if (hasFocus() && _is_caret_shown &&
        (IsEditable || textInteractionFlags().testFlag(Qt::TextSelectableByKeyboard))) {
        Context.cursorPosition = Caret.position();
    }
    if (Caret.hasSelection()) {
        QAbstractTextDocumentLayout::Selection Selection;
        Selection.cursor = Caret;
        Selection.format.setBackground(Context.palette.brush(QPalette::Highlight));
        Selection.format.setForeground(Context.palette.brush(QPalette::HighlightedText));
        Context.selections.append(Selection);
    }
    for (const QTextEdit::ExtraSelection& Extra : extraSelections()) {
        Context.selections.append({Extra.cursor, Extra.format});
    }
    QAbstractTextDocumentLayout* Layout = document()->documentLayout();
    const QRectF Dirty = QRectF(Event->rect());
    const int Pages = _is_page_view_active ? static_cast<int>(_page_starts.size()) : 1;
    for (int PageIndex = 0; PageIndex < Pages; ++PageIndex) {
        // The slice of the column that this sheet shows, in document pixels; the last sheet
        // ends at its lower edge (below it the text may not be laid out yet).
        const double SliceTop = PageIndex == 0 ? 0.0 : _page_starts[PageIndex];
        double SliceBottom = std::numeric_limits<double>::max() / 4;
        if (PageIndex + 1 < Pages) {
            SliceBottom = _page_starts[PageIndex + 1];
        } else if (_is_page_view_active) {
            SliceBottom = SliceTop + _sheet_height_px(PageIndex) / _zoom - (PageIndex == 0 ? 0.0 : _top_band_px());
        }
        // Where that slice's top shows: the sheet's top plus its header band (the first
        // sheet shows its column from the top, band included).
        const double SliceView = PageIndex == 0 ? 0.0 : _sheet_top_px(PageIndex) + _top_band_px() * _zoom;
        if (_is_page_view_active) {
            const QRectF Sheet = sheet_rect(PageIndex);
            if (Sheet.bottom() < Dirty.top() || Sheet.top() > Dirty.bottom()) {
                continue;
            }
        }
        // The text after the room shows the room's height lower.
        const bool IsRoomOpen = _is_room_open();
        const double RoomY = IsRoomOpen ? _room_document_y() : std::numeric_limits<double>::max();
        const std::array<std::pair<double, double>, 2> Parts{std::make_pair(SliceTop, std::min(SliceBottom, RoomY)),
                                                             std::make_pair(std::max(SliceTop, RoomY), SliceBottom)};
        for (std::size_t Part = 0; Part < Parts.size(); ++Part) {
            const auto [Top, Bottom] = Parts[Part];
            if (Bottom <= Top) {
                continue;
            }
            const double Shift = Part == 1 ? _room_px : 0.0;
            const double ShownTop = SliceView + Shift - Scroll.y() - SliceTop * _zoom;
            // Only the lines under the part of the view to be painted again are drawn (a key's
            // line, the caret, a card over the page), a pixel more either side for rounding.
            const double DirtyTop = (Dirty.top() - ShownTop) / _zoom - 1.0;
            const double DirtyBottom = (Dirty.bottom() + 1.0 - ShownTop) / _zoom + 1.0;
            const double ClipTop = std::max(Top, DirtyTop);
            const double ClipBottom = std::min({Bottom, DirtyBottom, 1e7});
            if (ClipBottom <= ClipTop) {
                continue;
            }
            Painter.save();
            Painter.translate(-Scroll.x(), ShownTop);
            Painter.scale(_zoom, _zoom);
            // As wide as anything may be (the column's size would lay the whole text out).
            const QRectF Clip(0.0, ClipTop, 1e6, ClipBottom - ClipTop);
            Painter.setClipRect(Clip);
            Context.clip = Clip;
            Layout->draw(&Painter, Context);
            Painter.restore();
        }
    }
}

void ProposalEditor::_forward_mouse(QMouseEvent* Event, const std::function<void(QMouseEvent*)>& Handler) {
    const QPoint Scroll(horizontalScrollBar()->value(), verticalScrollBar()->value());
    QMouseEvent Mapped(Event->type(), QPointF(_base_point(Event->position())), Event->scenePosition(),
                       Event->globalPosition(), Event->button(), Event->buttons(), Event->modifiers(),
                       Event->pointingDevice());
    Handler(&Mapped);
    // The base handlers scroll to the caret as the one column places it; the page view
    // places it on its sheet.
    horizontalScrollBar()->setValue(Scroll.x());
    verticalScrollBar()->setValue(Scroll.y());
    if (Event->type() == QEvent::MouseMove && Event->buttons().testFlag(Qt::LeftButton)) {
        // A selection dragged past the pane's edge scrolls the sheets along.
        ensure_caret_visible();
    }
    Event->setAccepted(Mapped.isAccepted());
    viewport()->update();
}

void ProposalEditor::mousePressEvent(QMouseEvent* Event) {
    // Keys held for the count came before the click: they are handled first.
    if (!_keys_held_for_count.empty()) {
        finish_page_count();
    }
    _forward_mouse(Event, [this](QMouseEvent* Mapped) { QTextEdit::mousePressEvent(Mapped); });
}

void ProposalEditor::mouseReleaseEvent(QMouseEvent* Event) {
    _forward_mouse(Event, [this](QMouseEvent* Mapped) { QTextEdit::mouseReleaseEvent(Mapped); });
    if (Event->button() == Qt::LeftButton && Event->modifiers() == Qt::NoModifier && !textCursor().hasSelection()) {
        _toggle_box_at(Event->position().toPoint());
    }
}

namespace {

constexpr char16_t CLEAR = u'\u2610';
constexpr char16_t TICKED = u'\u2612';

}  // namespace

bool ProposalEditor::_toggle_chosen_box() {
    QTextCursor Chosen = textCursor();
    const QString Text = Chosen.selectedText();
    if (isReadOnly() || Text.size() != 1 || (Text.front() != CLEAR && Text.front() != TICKED)) {
        return false;
    }
    const int Anchor = Chosen.anchor();
    const int Position = Chosen.position();
    Chosen.insertText(QString(Text.front() == CLEAR ? QChar(TICKED) : QChar(CLEAR)));
    Chosen.setPosition(Anchor);
    Chosen.setPosition(Position, QTextCursor::KeepAnchor);
    setTextCursor(Chosen);
    return true;
}

bool ProposalEditor::_toggle_box_at(const QPoint& ViewportPoint) {
    if (isReadOnly()) {
        return false;
    }
    // The caret lands on the nearer edge of the glyph clicked: the box is the character
    // after it or before it, whichever spans the point.
    const int At = cursor_at(ViewportPoint).position();
    for (const int Position : {At, At - 1}) {
        const QChar Character = Position >= 0 ? document()->characterAt(Position) : QChar();
        if (Character != CLEAR && Character != TICKED) {
            continue;
        }
        QTextCursor BoxCursor(document());
        BoxCursor.setPosition(Position);
        const int Left = caret_rect(BoxCursor).left();
        BoxCursor.setPosition(Position + 1);
        const int Right = caret_rect(BoxCursor).left();
        if (ViewportPoint.x() < std::min(Left, Right) - 1 || ViewportPoint.x() > std::max(Left, Right) + 1) {
            continue;
        }
        BoxCursor.setPosition(Position, QTextCursor::KeepAnchor);
        BoxCursor.insertText(QString(Character == CLEAR ? QChar(TICKED) : QChar(CLEAR)));
        return true;
    }
    return false;
}

// A drop lands where the page view shows the point, not where the one column has it.
void ProposalEditor::dragMoveEvent(QDragMoveEvent* Event) {
    QDragMoveEvent Mapped(_base_point(Event->position()), Event->possibleActions(), Event->mimeData(), Event->buttons(),
                          Event->modifiers());
    QTextEdit::dragMoveEvent(&Mapped);
    Event->setDropAction(Mapped.dropAction());
    Event->setAccepted(Mapped.isAccepted());
    viewport()->update();
}

void ProposalEditor::insertFromMimeData(const QMimeData* Source) {
    _mark_guide_lines();
    QTextCursor Group(document());
    Group.beginEditBlock();
    _take_selection_over_guides();
    _leave_spacer_block();
    _leave_guide_line();
    // A pasted word of many thousand letters, or tables nested deep, land as an import does:
    // where the page can lay them out.
    const BoundedLayout Html = Source->hasHtml() ? bound_layout_html(Source->html()) : BoundedLayout{};
    int SplitRuns = 0;
    const QString Text = Source->hasText() ? bound_layout_text(Source->text(), &SplitRuns) : QString();
    if (Html.FlattenedTables + Html.SplitRuns + SplitRuns > 0) {
        QMimeData Bounded;
        if (Source->hasHtml()) {
            Bounded.setHtml(Html.Html);
        }
        if (Source->hasText()) {
            Bounded.setText(Text);
        }
        QTextEdit::insertFromMimeData(&Bounded);
    } else {
        QTextEdit::insertFromMimeData(Source);
    }
    Group.endEditBlock();
    emit ContentPasted();
}

void ProposalEditor::dropEvent(QDropEvent* Event) {
    QDropEvent Mapped(QPointF(_base_point(Event->position())), Event->possibleActions(), Event->mimeData(),
                      Event->buttons(), Event->modifiers());
    QTextEdit::dropEvent(&Mapped);
    Event->setDropAction(Mapped.dropAction());
    Event->setAccepted(Mapped.isAccepted());
    viewport()->update();
}

QVariant ProposalEditor::inputMethodQuery(Qt::InputMethodQuery Query) const {
    if (Query == Qt::ImCursorRectangle) {
        return QRectF(caret_rect(textCursor()));
    }
    return QTextEdit::inputMethodQuery(Query);
}

void ProposalEditor::_paint_desk_and_sheets() {
    const EditorLook& Look = editor_look();
    QPainter Painter(viewport());
    const QRectF Viewport = viewport()->rect();
    if (!_is_page_view_active || _page_pitch_px <= 0) {
        Painter.fillRect(Viewport, QColor(Look.PageSheetColor));
        return;
    }
    Painter.fillRect(Viewport, QColor(Look.PageDeskColor));
    const QColor ShadowColor(Look.PageSheetShadowColor);
    for (int PageIndex = 0; PageIndex < _page_count; ++PageIndex) {
        const QRectF Sheet = sheet_rect(PageIndex);
        if (Sheet.bottom() < 0 || Sheet.top() > Viewport.height()) {
            continue;
        }
        for (int Depth = PAGE_SHEET_SHADOW_DEPTH_PX; Depth >= 1; --Depth) {
            QColor Row = ShadowColor;
            Row.setAlpha(70 / Depth);
            Painter.fillRect(QRectF(Sheet.left(), Sheet.bottom() + Depth, Sheet.width(), 1.0), Row);
        }
        Painter.fillRect(Sheet, QColor(Look.PageSheetColor));
        Painter.setPen(QPen(QColor(Look.PageSheetBorderColor), 1));
        Painter.drawLine(Sheet.topLeft(), Sheet.topRight());
        Painter.drawLine(Sheet.bottomLeft(), Sheet.bottomRight());
        Painter.drawLine(Sheet.topLeft(), Sheet.bottomLeft());
        Painter.drawLine(Sheet.topRight(), Sheet.bottomRight());
    }
}

void ProposalEditor::_paint_page_labels() {
    if (!_is_page_view_active || _page_count < 2) {
        return;
    }
    const EditorLook& Look = editor_look();
    QPainter Painter(viewport());
    QFont LabelFont = font();
    LabelFont.setPixelSize(Look.PageLabelFontPx);
    Painter.setFont(LabelFont);
    Painter.setPen(QColor(Look.PageLabelColor));
    const double ViewportHeight = viewport()->height();
    for (int PageIndex = 1; PageIndex < _page_count; ++PageIndex) {
        const QRectF Sheet = sheet_rect(PageIndex);
        const QRectF Band(Sheet.left(), Sheet.top() - PAGE_GAP_PX, Sheet.width(), PAGE_GAP_PX);
        if (Band.bottom() < 0 || Band.top() > ViewportHeight) {
            continue;
        }
        const auto Label = display_page_number(PageIndex);
        if (!Label.has_value()) {
            continue;
        }
        Painter.drawText(Band.adjusted(0, 0, -8, 0), Qt::AlignRight | Qt::AlignVCenter,
                         QStringLiteral("Page %1 of %2").arg(Label->first).arg(Label->second));
    }
}

int ProposalEditor::cover_page_count() {
    // A donor's form is numbered from its first page, as its print is.
    if (!_is_page_view_active || _page_count < 2 || is_donor_form(header_footer_proposal())) {
        return 0;
    }
    const int Revision = document()->revision();
    if (Revision != _cover_cache.first) {
        int Count = 0;
        try {
            Count = ::cover_page_count(*document());
        } catch (...) {
            Count = 0;
        }
        _cover_cache = {Revision, Count};
    }
    return _cover_cache.second;
}

std::optional<std::pair<int, int>> ProposalEditor::display_page_number(int PageIndex) {
    if (!is_page_count_settled()) {
        // "Page N of M" waits until M is known.
        return std::nullopt;
    }
    if (_printed_pages) {
        // The footers count the pages the PDF prints.
        const auto Label = page_number_label(PageIndex, _printed_pages->first, _printed_pages->second);
        if (!Label) {
            return std::nullopt;
        }
        return std::make_pair(std::min(Label->first, Label->second), Label->second);
    }
    return page_number_label(PageIndex, _page_count, cover_page_count());
}

void ProposalEditor::resizeEvent(QResizeEvent* Event) {
    if (lineWrapMode() == QTextEdit::FixedPixelWidth && document()->pageSize() == QSizeF(lineWrapColumnOrWidth(), -1)) {
        // At a fixed column the text does not follow the pane's width, yet Qt lays a text
        // with centred or right-aligned lines out again from the top at every new width (a
        // long proposal's laid-out sheets thrown away at each resize, the panel's splitter
        // and the sheet's centring margins included). Told as a change of height only, it
        // fits its scroll bars and keeps the layout, which is the same at any width. The sheet
        // is centred first: a viewport still narrower than the column would bring a
        // horizontal scroll bar, and with it a new layout all the same.
        if (_is_page_view_active && !_is_applying_page_layout) {
            _sync_page_insets();
        }
        QResizeEvent SameWidth(Event->size(), QSize(Event->size().width(), Event->oldSize().height()));
        QTextEdit::resizeEvent(&SameWidth);
    } else {
        QTextEdit::resizeEvent(Event);
    }
    if (_is_applying_page_layout) {
        return;
    }
    if (_is_page_view_active) {
        // The sheet keeps the page's width: a resize only centres it again and lets the
        // view reach the bottom of the last sheet at the new height (and, while the zoom
        // follows the pane, sets the zoom that shows the whole sheet width).
        _follow_pane_with_zoom();
        _sync_page_insets();
        _extend_scroll_range_to_last_page(verticalScrollBar()->minimum(), verticalScrollBar()->maximum());
        _fit_horizontal_scroll_range(horizontalScrollBar()->minimum(), horizontalScrollBar()->maximum());
        viewport()->update();
        return;
    }
    _sync_page_insets();
    _page_break_timer->start(PAGE_BREAK_RECOMPUTE_MS);
}

// ---------------------------------------------------------------------------------------
// Header and footer strips

std::pair<QRectF, QRectF> ProposalEditor::_strip_rects(int PageIndex) const {
    const QRectF Sheet = sheet_rect(PageIndex);
    const double TopHeight = (_margin_top_cm + _header_strip_cm) * _px_per_cm();
    const double BottomHeight = (_margin_bottom_cm + _footer_strip_cm) * _px_per_cm();
    return {QRectF(Sheet.left(), Sheet.top(), Sheet.width(), TopHeight),
            QRectF(Sheet.left(), Sheet.bottom() - BottomHeight, Sheet.width(), BottomHeight)};
}

namespace {

// A closed rectangle: points on its edges count as inside.
bool holds(const QRectF& Rect, const QPointF& Point) {
    return Point.x() >= Rect.left() && Point.x() <= Rect.right() && Point.y() >= Rect.top() &&
           Point.y() <= Rect.bottom();
}

}  // namespace

QString ProposalEditor::strip_at(const QPoint& Position) const {
    if (!_is_page_view_active || _page_pitch_px <= 0 || !_header_footer_source) {
        return {};
    }
    const double ViewY = _without_room(Position.y() + verticalScrollBar()->value());
    if (ViewY < 0 || ViewY >= _sheet_top_px(_page_count)) {
        return {};
    }
    const int PageIndex = _sheet_at_px(ViewY);
    const auto [HeaderBand, FooterBand] = _strip_rects(PageIndex);
    const QPointF Point(Position);
    if (holds(HeaderBand, Point)) {
        return QStringLiteral("header");
    }
    if (holds(FooterBand, Point)) {
        return QStringLiteral("footer");
    }
    return {};
}

void ProposalEditor::_paint_header_footer_strips() {
    if (!_header_footer_source || !_is_page_view_active || _page_pitch_px <= 0) {
        return;
    }
    const Proposal* Record = nullptr;
    try {
        Record = _header_footer_source();
    } catch (...) {
        return;
    }
    if (Record == nullptr) {
        return;
    }
    const EditorLook& Look = editor_look();
    QPainter Painter(viewport());
    QFont StripFont = font();
    StripFont.setPixelSize(std::max(9, static_cast<int>(std::lround(HEADER_FOOTER_POINT_SIZE * 96.0 / 72.0 * _zoom))));
    Painter.setFont(StripFont);
    QFont PromptFont = StripFont;
    PromptFont.setItalic(STRIP_PROMPT_IS_ITALIC);
    const double ViewportHeight = viewport()->height();
    const double LeftPx = _margin_left_cm * _px_per_cm();
    const double RightPx = _margin_right_cm * _px_per_cm();
    const double HeaderPx = _header_strip_cm * _px_per_cm();
    const double FooterPx = _footer_strip_cm * _px_per_cm();
    const Qt::Alignment AlignLeft = Qt::AlignLeft | Qt::AlignVCenter;
    const Qt::Alignment AlignCentre = Qt::AlignHCenter | Qt::AlignVCenter;
    const Qt::Alignment AlignRight = Qt::AlignRight | Qt::AlignVCenter;
    const auto inset = [LeftPx, RightPx](const QRectF& Rect) { return Rect.adjusted(LeftPx, 0, -RightPx, 0); };
    const auto prompt = [&](const QString& Text, const QRectF& TextBox) {
        if (isReadOnly()) {
            return;
        }
        Painter.setPen(QColor(Look.StripPromptColor));
        Painter.setFont(PromptFont);
        Painter.drawText(inset(TextBox), AlignLeft, Text);
        Painter.setFont(StripFont);
    };
    const QPen RulePen(QColor(Look.StripRuleColor), 1, Qt::SolidLine);
    for (int PageIndex = 0; PageIndex < _page_count; ++PageIndex) {
        const QRectF Sheet = sheet_rect(PageIndex);
        if (Sheet.bottom() < 0 || Sheet.top() > ViewportHeight) {
            continue;
        }
        const auto Number = display_page_number(PageIndex);
        if (!Number.has_value()) {
            continue;
        }
        const auto [HeaderBand, FooterBand] = _strip_rects(PageIndex);

        const auto [HeaderLeft, HeaderRight] = header_strip_text(Record, Number->first, Number->second);
        if (HeaderPx > 0 && (!HeaderLeft.isEmpty() || !HeaderRight.isEmpty())) {
            const QRectF TextBox =
                inset(QRectF(Sheet.left(), HeaderBand.bottom() - HeaderPx, Sheet.width(), 0.75 * HeaderPx));
            Painter.setPen(QColor(Look.StripTextColor));
            const auto [ShownLeft, ShownRight] =
                fit_header_strip(HeaderLeft, HeaderRight, QFontMetricsF(Painter.font()), TextBox.width());
            Painter.drawText(TextBox, AlignLeft, ShownLeft);
            if (!ShownRight.isEmpty()) {
                Painter.drawText(TextBox, AlignRight, ShownRight);
            }
            Painter.setPen(RulePen);
            const int RuleY = static_cast<int>(HeaderBand.bottom() - 0.15 * HeaderPx);
            Painter.drawLine(static_cast<int>(TextBox.left()), RuleY, static_cast<int>(TextBox.right()), RuleY);
        } else {
            prompt(STRIP_PROMPT_HEADER, QRectF(Sheet.left(), HeaderBand.bottom() - STRIP_PROMPT_HEIGHT_PX,
                                               Sheet.width(), STRIP_PROMPT_HEIGHT_PX));
        }

        const auto [FooterLeft, FooterCentre, FooterRight] = footer_strip_text(Record, Number->first, Number->second);
        const double Top = FooterBand.top();
        if (FooterPx > 0 && (!FooterLeft.isEmpty() || !FooterCentre.isEmpty() || !FooterRight.isEmpty())) {
            Painter.setPen(RulePen);
            const int RuleY = static_cast<int>(Top + 0.2 * FooterPx);
            Painter.drawLine(static_cast<int>(Sheet.left() + LeftPx), RuleY, static_cast<int>(Sheet.right() - RightPx),
                             RuleY);
            const QRectF TextBox = inset(QRectF(Sheet.left(), Top + 0.25 * FooterPx, Sheet.width(), 0.75 * FooterPx));
            Painter.setPen(QColor(Look.StripTextColor));
            if (!FooterLeft.isEmpty()) {
                Painter.drawText(TextBox, AlignLeft, FooterLeft);
            }
            if (!FooterCentre.isEmpty()) {
                Painter.drawText(TextBox, AlignCentre, FooterCentre);
            }
            if (!FooterRight.isEmpty()) {
                Painter.drawText(TextBox, AlignRight, FooterRight);
            }
        } else {
            prompt(STRIP_PROMPT_FOOTER, QRectF(Sheet.left(), Top, Sheet.width(), STRIP_PROMPT_HEIGHT_PX));
        }
    }
}

void ProposalEditor::mouseDoubleClickEvent(QMouseEvent* Event) {
    if (isReadOnly()) {
        _forward_mouse(Event, [this](QMouseEvent* Mapped) { QTextEdit::mouseDoubleClickEvent(Mapped); });
        return;
    }
    const QPoint Point = Event->position().toPoint();
    if (!strip_at(Point).isEmpty()) {
        Event->accept();
        emit HeaderFooterEditRequested();
        return;
    }
    if (const auto Visual = visual_at(*document(), cursor_at(Point).position())) {
        Event->accept();
        emit VisualEditRequested(std::get<0>(*Visual), std::get<1>(*Visual));
        return;
    }
    _forward_mouse(Event, [this](QMouseEvent* Mapped) { QTextEdit::mouseDoubleClickEvent(Mapped); });
}

void ProposalEditor::mouseMoveEvent(QMouseEvent* Event) {
    // A read-only page view is not a control: its bands get no pointing hand.
    const bool IsOnStrip = !isReadOnly() && !strip_at(Event->position().toPoint()).isEmpty();
    if (IsOnStrip != _is_over_strip) {
        _is_over_strip = IsOnStrip;
        viewport()->setCursor(IsOnStrip ? Qt::PointingHandCursor : Qt::IBeamCursor);
        viewport()->setToolTip(IsOnStrip ? STRIP_EDIT_TOOLTIP : QString());
    }
    _forward_mouse(Event, [this](QMouseEvent* Mapped) { QTextEdit::mouseMoveEvent(Mapped); });
}
