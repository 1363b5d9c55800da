// ProposalEditor: construction, page geometry and zoom, the stored HTML and pagination.
// Painting lives in editor_pages.cpp, the writing aids in editor_writing_aids.cpp.
#include "screens/proposal_maker/editor/editor.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QLabel>
#include <QMap>
#include <QScrollBar>
#include <QTextDocument>
#include <QTextFrame>
#include <QTimer>
#include <QWheelEvent>
#include <cmath>
#include <tuple>

#include "core/look/font_manager.h"
#include "core/look/theme.h"
#include "screens/proposal_maker/maker_constants.h"
#include "utils/text_utils.h"
#include "widgets/kit/widgets_common.h"

namespace {

// The root frame's style run in the toolkit's HTML, up to the attribute's closing quote.
const QRegularExpression& root_table_style_pattern() {
    static const QRegularExpression Pattern(QStringLiteral("-qt-table-type: root;[^\"]*"));
    return Pattern;
}

}  // namespace

const EditorLook& editor_look() {
    static const EditorLook Look{
        .PageDeskColor = COLORS["page_desk"],
        .PageSheetColor = COLORS["page"],
        .PageSheetBorderColor = COLORS["border"],
        .PageSheetShadowColor = COLORS["border_strong"],
        .PageLabelColor = COLORS["text_muted"],
        .PageLabelFontPx = FONTS["small"],
        .StripTextColor = COLORS["text_muted"],
        .StripRuleColor = COLORS["border"],
        .StripPromptColor = COLORS["text_muted"],
        .SaveSnippetColor = COLORS["info"],
    };
    return Look;
}

namespace {

// The cached 1 × 1 paint device whose resolution is DpiX × DpiY times the zoom percent.
const QImage& _zoom_paint_device(int DpiX, int DpiY, int Percent) {
    // Shared by every editor and kept for the process's life: the layout refers to it.
    static QMap<std::tuple<int, int, int>, QImage> Devices;
    const auto Key = std::make_tuple(DpiX, DpiY, Percent);
    auto Found = Devices.find(Key);
    if (Found == Devices.end()) {
        QImage Device(1, 1, QImage::Format_RGB32);
        Device.setDotsPerMeterX(static_cast<int>(std::lround(DpiX * Percent / 100.0 / 0.0254)));
        Device.setDotsPerMeterY(static_cast<int>(std::lround(DpiY * Percent / 100.0 / 0.0254)));
        Found = Devices.insert(Key, Device);
    }
    return Found.value();
}

}  // namespace

ProposalEditor::ProposalEditor(QWidget* parent) : QTextEdit(parent) {
    const EditorLook& Look = editor_look();
    setAcceptRichText(true);
    setInputMethodHints(Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    if (QCoreApplication::instance() != nullptr) {
        QApplication::setCursorFlashTime(CURSOR_FLASH_INTERVAL_MS);
    }

    _ghost_timer = new QTimer(this);
    _ghost_timer->setSingleShot(true);
    connect(_ghost_timer, &QTimer::timeout, this, &ProposalEditor::_maybe_show_ghost_suggestion);

    _page_break_timer = new QTimer(this);
    _page_break_timer->setSingleShot(true);
    connect(_page_break_timer, &QTimer::timeout, this, &ProposalEditor::_recompute_page_breaks);

    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("QTextEdit{background:") + Look.PageDeskColor + QStringLiteral("; border:none;}"));
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, &ProposalEditor::_extend_scroll_range_to_last_page);

    _placeholder_timer = new QTimer(this);
    _placeholder_timer->setSingleShot(true);
    connect(_placeholder_timer, &QTimer::timeout, this, &ProposalEditor::refresh_placeholder_highlights);

    _float_toolbar = _build_float_toolbar();
    _float_toolbar->hide();
    _selection_toolbar_timer = new QTimer(this);
    _selection_toolbar_timer->setSingleShot(true);
    connect(_selection_toolbar_timer, &QTimer::timeout, this, &ProposalEditor::_reposition_float_toolbar);

    _ghost_label = new QLabel(viewport());
    _ghost_label->setStyleSheet(QStringLiteral("color:") + PALETTE["muted"] +
                                QStringLiteral("; font-style:italic; background:transparent;"));
    _ghost_label->hide();

    connect(this, &QTextEdit::selectionChanged, this, &ProposalEditor::_on_selection_changed);
    connect(this, &QTextEdit::textChanged, this, &ProposalEditor::_on_text_changed);
    connect(this, &QTextEdit::cursorPositionChanged, this, &ProposalEditor::_hide_ghost_suggestion);
}

ProposalEditor::~ProposalEditor() {
    // The layout must not keep pointing at a device once no editor manages it.
    if (_zoom_device != nullptr && document() != nullptr && document()->documentLayout() != nullptr) {
        document()->documentLayout()->setPaintDevice(nullptr);
    }
}

// ---------------------------------------------------------------------------------------
// Page geometry and zoom

void ProposalEditor::set_body_font(const QString& FontFamily, double PointSize) {
    QFont BodyFont(FontFamily);
    BodyFont.setPointSizeF(PointSize);
    setFont(BodyFont);
    document()->setDefaultFont(BodyFont);
}

void ProposalEditor::set_page_metrics(double PageWidthCm, double PageHeightCm, double TopMarginCm,
                                      double BottomMarginCm, double HeaderFooterCm, std::optional<double> HeaderCm) {
    _page_width_cm = PageWidthCm;
    _page_height_cm = PageHeightCm;
    _margin_top_cm = TopMarginCm;
    _margin_bottom_cm = BottomMarginCm;
    _header_strip_cm = HeaderCm.has_value() ? *HeaderCm : HeaderFooterCm / 2.0;
    _footer_strip_cm = std::max(HeaderFooterCm - _header_strip_cm, 0.0);
    _is_page_view_active = true;
    _apply_page_layout();
}

void ProposalEditor::apply_document_margins_cm(double TopCm, double BottomCm, double LeftCm, double RightCm) {
    _margin_top_cm = TopCm;
    _margin_bottom_cm = BottomCm;
    _margin_left_cm = LeftCm;
    _margin_right_cm = RightCm;
    _apply_page_layout();
}

int ProposalEditor::zoom_percent() const {
    return static_cast<int>(std::lround(_zoom * 100.0));
}

int ProposalEditor::set_zoom_percent(int Percent) {
    const int Clamped = std::clamp(Percent, ZOOM_MIN_PERCENT, ZOOM_MAX_PERCENT);
    if (Clamped == zoom_percent()) {
        return Clamped;
    }
    _zoom = Clamped / 100.0;
    QAbstractTextDocumentLayout* Layout = document()->documentLayout();
    if (Clamped == ZOOM_DEFAULT_PERCENT) {
        _zoom_device = nullptr;
        Layout->setPaintDevice(nullptr);
    } else {
        _zoom_device = &_zoom_paint_device(logicalDpiX(), logicalDpiY(), Clamped);
        Layout->setPaintDevice(const_cast<QImage*>(_zoom_device));
    }
    _apply_page_layout();
    if (!_is_page_view_active) {
        // With the page view on, the new page size has laid the document out again already.
        document()->markContentsDirty(0, std::max(document()->characterCount() - 1, 0));
    }
    viewport()->update();
    QTimer::singleShot(0, this, [this] { ensureCursorVisible(); });
    emit ZoomChanged(Clamped);
    return Clamped;
}

void ProposalEditor::wheelEvent(QWheelEvent* Event) {
    if (!(Event->modifiers() & Qt::ControlModifier)) {
        QTextEdit::wheelEvent(Event);
        return;
    }
    const int Delta = Event->angleDelta().y();
    if (Delta != 0) {
        set_zoom_percent(zoom_percent() + (Delta > 0 ? ZOOM_STEP_PERCENT : -ZOOM_STEP_PERCENT));
    }
    Event->accept();
}

double ProposalEditor::_px_per_cm() const {
    return DOCUMENT_PX_PER_CM * _zoom;
}

double ProposalEditor::_sheet_width_px() const {
    // The printed page's width at the current zoom, never the pane's: what the writer
    // sees on a page is what lands on that page of the export.
    return std::max(_page_width_cm * _px_per_cm(), MIN_PAGE_TEXT_WIDTH_PX);
}

std::array<double, 4> ProposalEditor::_root_margins_px(double PxPerCm, double SheetWidthPx) const {
    const double PageHeightPx = std::max(_page_height_cm * PxPerCm, 1.0);
    double TopPx = (_margin_top_cm + _header_strip_cm) * PxPerCm;
    double BottomPx = (_margin_bottom_cm + _footer_strip_cm) * PxPerCm;
    double LeftPx = _margin_left_cm * PxPerCm;
    double RightPx = _margin_right_cm * PxPerCm;
    const double Overflow = TopPx + BottomPx + MIN_PAGE_CONTENT_HEIGHT_PX - PageHeightPx;
    if (Overflow > 0) {
        const double Shrink = std::min(Overflow / std::max(TopPx + BottomPx, 1.0), 1.0);
        TopPx -= TopPx * Shrink;
        BottomPx -= BottomPx * Shrink;
    }
    const double SideOverflow = LeftPx + RightPx + MIN_PAGE_TEXT_WIDTH_PX - SheetWidthPx;
    if (SideOverflow > 0) {
        const double SideShrink = std::min(SideOverflow / std::max(LeftPx + RightPx, 1.0), 1.0);
        LeftPx -= LeftPx * SideShrink;
        RightPx -= RightPx * SideShrink;
    }
    return {TopPx, BottomPx + (_is_page_view_active ? PAGE_GAP_PX : 0.0), LeftPx, RightPx};
}

void ProposalEditor::_apply_page_layout() {
    if (_is_applying_page_layout) {
        return;
    }
    _is_applying_page_layout = true;
    try {
        _apply_page_layout_now();
    } catch (...) {
        _is_applying_page_layout = false;
        throw;
    }
    _is_applying_page_layout = false;
}

void ProposalEditor::_apply_page_layout_now() {
    const double SheetWidthPx = _sheet_width_px();
    _sync_page_insets();
    const double PageHeightPx = std::max(_page_height_cm * _px_per_cm(), 1.0);
    const auto [TopPx, BottomPx, LeftPx, RightPx] = _root_margins_px(_px_per_cm(), SheetWidthPx);
    // The layout scales frame margins by its paint device's resolution itself, so under a
    // zoom device the frame holds the margins at 100 % and is laid out in view pixels.
    const double DeviceScale = _zoom_device != nullptr ? _zoom : 1.0;
    QTextFrame* RootFrame = document()->rootFrame();
    QTextFrameFormat Format = RootFrame->frameFormat();
    // Setting the frame format lays the whole document out again: only on a real change
    // (a zoom step gives the same margins at 100 %, give or take the last bit).
    const auto differs = [](double Old, double New) { return std::abs(Old - New) > 1e-6; };
    if (differs(Format.leftMargin(), LeftPx / DeviceScale) || differs(Format.rightMargin(), RightPx / DeviceScale) ||
        differs(Format.topMargin(), TopPx / DeviceScale) || differs(Format.bottomMargin(), BottomPx / DeviceScale)) {
        Format.setLeftMargin(LeftPx / DeviceScale);
        Format.setRightMargin(RightPx / DeviceScale);
        Format.setTopMargin(TopPx / DeviceScale);
        Format.setBottomMargin(BottomPx / DeviceScale);
        RootFrame->setFrameFormat(Format);
    }
    if (!_is_page_view_active) {
        return;
    }
    _page_width_px = SheetWidthPx;
    _page_height_px = PageHeightPx;
    _page_pitch_px = PageHeightPx + PAGE_GAP_PX;
    setLineWrapMode(QTextEdit::FixedPixelWidth);
    setLineWrapColumnOrWidth(static_cast<int>(SheetWidthPx));
    // Qt 6.4 resets the page size (pagination off) on every change of the wrap width, so
    // the page size always comes after it.
    document()->setPageSize(QSizeF(SheetWidthPx, _page_pitch_px));
    _sync_page_insets();
    _recompute_page_breaks();
}

void ProposalEditor::_sync_page_insets() {
    // With the page view on, the viewport is exactly one sheet wide and centred in the
    // pane by equal margins; the desk shows on both sides. A pane narrower than the sheet
    // gets no margins and scrolls sideways. Before the page view, no margins at all.
    const QMargins Current = viewportMargins();
    const int PaneWidth = viewport()->width() + Current.left() + Current.right();
    int Left = 0;
    int Right = 0;
    if (_is_page_view_active) {
        const int SheetWidth = static_cast<int>(std::ceil(_sheet_width_px()));
        const int Spare = std::max(PaneWidth - SheetWidth, 0);
        Left = Spare / 2;
        Right = Spare - Left;
    }
    if (Current == QMargins(Left, 0, Right, 0)) {
        return;
    }
    const bool WasApplying = _is_applying_page_layout;
    _is_applying_page_layout = true;
    setViewportMargins(Left, 0, Right, 0);
    _is_applying_page_layout = WasApplying;
}

// ---------------------------------------------------------------------------------------
// Stored HTML and pagination

QString ProposalEditor::toHtml() const {
    QString Html = QTextEdit::toHtml();
    if (_zoom == 1.0) {
        return Html;
    }
    const double Sheet100 = std::max(_page_width_cm * DOCUMENT_PX_PER_CM, MIN_PAGE_TEXT_WIDTH_PX);
    const auto [Top, Bottom, Left, Right] = _root_margins_px(DOCUMENT_PX_PER_CM, Sheet100);
    const QString Style = QStringLiteral("-qt-table-type: root; margin-top:") + QString::number(Top, 'g', 6) +
                          QStringLiteral("px; margin-bottom:") + QString::number(Bottom, 'g', 6) +
                          QStringLiteral("px; margin-left:") + QString::number(Left, 'g', 6) +
                          QStringLiteral("px; margin-right:") + QString::number(Right, 'g', 6) + QStringLiteral("px;");
    const QRegularExpressionMatch Match = root_table_style_pattern().match(Html);
    if (Match.hasMatch()) {
        Html.replace(Match.capturedStart(), Match.capturedLength(), Style);
    }
    return Html;
}

void ProposalEditor::_recompute_page_breaks() {
    const int Before = _page_count;
    if (_is_page_view_active) {
        _page_count = std::max(document()->pageCount(), 1);
        _extend_scroll_range_to_last_page(verticalScrollBar()->minimum(), verticalScrollBar()->maximum());
    }
    viewport()->update();
    if (_page_count != Before) {
        emit PageCountChanged(_page_count);
    }
}

void ProposalEditor::_extend_scroll_range_to_last_page(int Minimum, int Maximum) {
    if (_is_extending_scroll_range || !_is_page_view_active) {
        return;
    }
    const int RequiredMaximum = static_cast<int>(_page_count * _page_pitch_px - viewport()->height());
    if (RequiredMaximum <= Maximum) {
        return;
    }
    _is_extending_scroll_range = true;
    try {
        verticalScrollBar()->setRange(Minimum, RequiredMaximum);
    } catch (...) {
        _is_extending_scroll_range = false;
        throw;
    }
    _is_extending_scroll_range = false;
}

QRectF ProposalEditor::_sheet_rect(int PageIndex) const {
    const double Width = _page_width_px > 0 ? _page_width_px : viewport()->width();
    return {-static_cast<double>(horizontalScrollBar()->value()),
            PageIndex * _page_pitch_px - verticalScrollBar()->value(), Width, _page_height_px};
}

int ProposalEditor::page_of_block(const QTextBlock& Block) const {
    if (!Block.isValid()) {
        return 1;
    }
    if (_is_page_view_active && _page_pitch_px > 0) {
        const double Top = document()->documentLayout()->blockBoundingRect(Block).top();
        return std::max(1, static_cast<int>(std::floor(Top / _page_pitch_px)) + 1);
    }
    const int Words = static_cast<int>(split_whitespace(toPlainText().left(Block.position())).size());
    return std::max(1, (Words + WORDS_PER_PAGE_ESTIMATE - 1) / WORDS_PER_PAGE_ESTIMATE);
}
