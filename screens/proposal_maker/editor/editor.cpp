// ProposalEditor: construction, page geometry and zoom, the stored HTML and pagination.
// Painting lives in editor_pages.cpp, the writing aids in editor_writing_aids.cpp.
#include "screens/proposal_maker/editor/editor.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QLabel>
#include <QScrollBar>
#include <QSettings>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "desktop/look/font_manager.h"
#include "desktop/look/theme.h"
#include "platform/crash_logger.h"
#include "screens/proposal_maker/maker_constants.h"
#include "services/document/column_pictures.h"
#include "services/document/document_anchors.h"
#include "services/document/page_map.h"
#include "services/document/print_layout.h"
#include "services/document/proposal_text_format.h"
#include "services/document/sliced_html.h"
#include "utils/text_utils.h"
#include "widgets/kit/widgets_common.h"
#include "widgets/turn_sharing.h"

const QString STRIP_PROMPT_HEADER = QStringLiteral("Header \u2014 double-click to add");
const QString STRIP_PROMPT_FOOTER = QStringLiteral("Footer \u2014 double-click to add");
const QString STRIP_EDIT_TOOLTIP = QStringLiteral("Double-click to edit the header and footer");
const QString SAVE_SNIPPET_ACTION_KEY = QStringLiteral("save_snippet");
const QString SAVE_SNIPPET_LABEL = QStringLiteral("Save");
const QString SAVE_SNIPPET_MENU_LABEL = QStringLiteral("Save to Answer Library");
const QString SAVE_SNIPPET_UNAVAILABLE_TOOLTIP = QStringLiteral("Not available yet");
const QString SAVE_SNIPPET_TOOLTIP = QStringLiteral("Save this text to the Answer Library for reuse");
const std::array<std::pair<QString, QString>, 4> GHOST_SUGGESTION_TRIGGERS{{
    {QStringLiteral("we will"), QStringLiteral(" work directly with communities to achieve measurable outcomes.")},
    {QStringLiteral("this project"),
     QStringLiteral(" aims to deliver sustainable impact for the target beneficiaries.")},
    {QStringLiteral("the budget"), QStringLiteral(" has been prepared in line with the donor's guidelines.")},
    {QStringLiteral("our approach"),
     QStringLiteral(" is community-led and grounded in the realities of the areas we serve.")},
}};

namespace {

// Marks a text whose layout a load of the page holds back, so that only the page gives it back.
constexpr char LAYOUT_HELD_BY_LOAD[] = "layoutHeldByLoad";

// Qt lays a table out whole, and a text taken in, a page size set or a restyle ended lays it
// out again: while a load lasts the text being loaded is not laid out at all.
void hold_layout_of(QTextDocument& Document) {
    if (Document.isLayoutEnabled()) {
        Document.setLayoutEnabled(false);
        Document.setProperty(LAYOUT_HELD_BY_LOAD, true);
    }
}

// Gives back a layout a load held: with a page size, the whole text is due for layout from
// the top, step by step. False when the layout was not held.
bool give_back_layout_of(QTextDocument& Document) {
    if (!Document.property(LAYOUT_HELD_BY_LOAD).toBool()) {
        return false;
    }
    Document.setProperty(LAYOUT_HELD_BY_LOAD, QVariant());
    Document.setLayoutEnabled(true);
    return true;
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

// Whether Text is a line the page shows and the print leaves out (a banner, a guide line).
// A paragraph holding none of the prefixes anywhere is none: it is not trimmed and compared.
bool is_editor_only_line(const QString& Text) {
    const bool HoldsAPrefix = std::any_of(EDITOR_ONLY_PREFIXES.cbegin(), EDITOR_ONLY_PREFIXES.cend(),
                                          [&Text](const QString& Prefix) { return Text.contains(Prefix); });
    if (!HoldsAPrefix) {
        return false;
    }
    const QString Trimmed = trim_unicode(Text);
    return std::any_of(EDITOR_ONLY_PREFIXES.cbegin(), EDITOR_ONLY_PREFIXES.cend(),
                       [&Trimmed](const QString& Prefix) { return Trimmed.startsWith(Prefix); });
}

// The look through a page for the editor's own lines, from Next on.
struct EditorOnlyLook {
    QTextBlock Next;
    bool IsFound = false;

    // Reads on up to Deadline; true once it is known whether the page holds one (IsFound).
    // Paragraph by paragraph, so that no copy of a long text's whole letters is made (a
    // 20,000-paragraph page's is tens of megabytes, beside the save's slices).
    bool read_on(const QDeadlineTimer& Deadline) {
        while (Next.isValid() && !IsFound) {
            IsFound = is_editor_only_line(Next.text());
            Next = Next.next();
            if (Deadline.hasExpired()) {
                break;
            }
        }
        return IsFound || !Next.isValid();
    }
};

}  // namespace

// A page count in progress.
struct ProposalEditor::PageCountWalk {
    PageMapWalk Walk;
    bool IsRecount = false;
    // The look for the editor's own lines (banners, guide lines) that the printed copy leaves
    // out, read a little at each step of the count, over the text as it stood at its start.
    int Revision = 0;
    EditorOnlyLook Look;
};

ProposalEditor::ProposalEditor(QWidget* parent) : QTextEdit(parent) {
    const EditorLook& Look = editor_look();
    setAcceptRichText(true);
    // Until its owner names it by the proposal it shows.
    setAccessibleName(QStringLiteral("Proposal page"));
    setInputMethodHints(Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    if (QCoreApplication::instance() != nullptr) {
        QApplication::setCursorFlashTime(CURSOR_FLASH_INTERVAL_MS);
    }

    _ghost_timer = new QTimer(this);
    _ghost_timer->setSingleShot(true);
    connect(_ghost_timer, &QTimer::timeout, this, &ProposalEditor::_maybe_show_ghost_suggestion);

    _page_break_timer = new QTimer(this);
    _page_break_timer->setSingleShot(true);
    connect(_page_break_timer, &QTimer::timeout, this, &ProposalEditor::_recompute_page_breaks_after_pause);

    _printed_html_timer = new QTimer(this);
    _printed_html_timer->setSingleShot(true);
    connect(_printed_html_timer, &QTimer::timeout, this, [this] { _write_printed_copy(); });

    _page_count_timer = new QTimer(this);
    _page_count_timer->setSingleShot(true);
    connect(_page_count_timer, &QTimer::timeout, this, &ProposalEditor::_page_count_step);
    _page_count_turns = new TurnSharing(this);
    _printed_html_turns = new TurnSharing(this);
    // An edit while the pages are still being counted moves what the count walked over:
    // the count starts again, and so does the layout (see _relayout_lazily), once the
    // writer pauses. Started again at every key, a count of a long text would lay it out
    // from the top between any two keys and never end while the writer types.
    connect(this, &QTextEdit::textChanged, this, [this] {
        if (_page_count_walk != nullptr) {
            // A text counted before is laid out whole: only the count starts again.
            _is_relayout_pending = !_page_count_walk->IsRecount;
            // What the count's steps read of the editor's own lines is of the text before.
            _page_count_walk->Revision = -1;
            _page_count_timer->stop();
            _page_break_timer->start(PAGE_BREAK_RECOMPUTE_MS);
        }
    });

    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("QTextEdit{background:") + Look.PageDeskColor + QStringLiteral("; border:none;}"));
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, &ProposalEditor::_extend_scroll_range_to_last_page);
    connect(horizontalScrollBar(), &QScrollBar::rangeChanged, this, &ProposalEditor::_fit_horizontal_scroll_range);

    // The page view paints the document itself, caret included: the caret blinks here.
    _caret_timer = new QTimer(this);
    connect(_caret_timer, &QTimer::timeout, this, [this] {
        _is_caret_shown = !_is_caret_shown;
        viewport()->update();
    });
    _caret_timer->start(std::max(QApplication::cursorFlashTime() / 2, 100));
    // The text edit's control blinks its own caret too, asking for its place at each blink.
    for (QObject* Child : children()) {
        if (Child->inherits("QWidgetTextControl")) {
            _text_control = Child;
            Child->installEventFilter(this);
        }
    }
    connect(this, &QTextEdit::cursorPositionChanged, this, [this] {
        _is_caret_shown = true;
        viewport()->update();
        // A caret moved from outside (a section picked in the panel) was scrolled to where
        // the one column has it; the page view shows it on its sheet once control returns.
        QTimer::singleShot(0, this, [this] { ensure_caret_visible(); });
    });
    _connect_document();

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

ProposalEditor::~ProposalEditor() = default;

// ---------------------------------------------------------------------------------------
// Page geometry and zoom

void ProposalEditor::set_body_font(const QString& FontFamily, double PointSize) {
    QFont BodyFont(FontFamily);
    BodyFont.setPointSizeF(PointSize);
    // Setting the document's font lays the whole text out again, even the same font: a
    // document already in it is left alone.
    if (font() == BodyFont && document()->defaultFont() == BodyFont) {
        return;
    }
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
    _follow_pane_with_zoom();
}

void ProposalEditor::set_page_setup(double PageWidthCm, double PageHeightCm, double TopMarginCm, double BottomMarginCm,
                                    double LeftMarginCm, double RightMarginCm, double HeaderFooterCm,
                                    std::optional<double> HeaderCm) {
    _margin_left_cm = LeftMarginCm;
    _margin_right_cm = RightMarginCm;
    set_page_metrics(PageWidthCm, PageHeightCm, TopMarginCm, BottomMarginCm, HeaderFooterCm, HeaderCm);
}

void ProposalEditor::set_page_geometry(const PageGeometry& Geometry) {
    set_page_setup(Geometry.SheetWidthCm, Geometry.SheetHeightCm, Geometry.MarginTopCm, Geometry.MarginBottomCm,
                   Geometry.MarginLeftCm, Geometry.MarginRightCm, Geometry.header_footer_cm(), Geometry.header_cm());
}

QSizeF ProposalEditor::text_area_px() const {
    const QTextFrameFormat Root = document()->rootFrame()->frameFormat();
    return {document()->textWidth() - Root.leftMargin() - Root.rightMargin(), _content_height_px()};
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
    _is_zoom_following_pane = false;
    return _apply_zoom_percent(Percent);
}

void ProposalEditor::set_zoom_follows_pane(bool IsOn) {
    _is_zoom_following_pane = IsOn;
    if (IsOn && _is_page_view_active && width() > 0) {
        _apply_zoom_percent(fitting_zoom_percent());
    }
}

int ProposalEditor::fitting_zoom_percent() const {
    // Measured on the editor's own width with room for the vertical scroll bar, so that the
    // bar coming and going never moves the zoom.
    const int Pane = width() - 2 * frameWidth() - verticalScrollBar()->sizeHint().width();
    const double Sheet100 = std::max(_page_width_cm * DOCUMENT_PX_PER_CM, MIN_PAGE_TEXT_WIDTH_PX);
    int Percent =
        std::clamp(static_cast<int>(std::floor(Pane * 100.0 / Sheet100)), ZOOM_MIN_PERCENT, ZOOM_DEFAULT_PERCENT);
    while (Percent > ZOOM_MIN_PERCENT && std::ceil(Sheet100 * Percent / 100.0) > Pane) {
        --Percent;
    }
    return Percent;
}

void ProposalEditor::_follow_pane_with_zoom() {
    if (!_is_zoom_following_pane || !_is_page_view_active || width() <= 0) {
        return;
    }
    // A pane a few pixels wider (a neighbour's badge going) leaves the zoom where it is; a
    // narrower one takes the zoom down only as far as the sheet needs, never a whole step.
    const int Fitting = fitting_zoom_percent();
    const int Current = zoom_percent();
    if (Current > Fitting || Fitting - Current >= ZOOM_FOLLOW_SLACK_PERCENT) {
        _apply_zoom_percent(Fitting);
    }
}

int ProposalEditor::_apply_zoom_percent(int Percent) {
    const int Clamped = std::clamp(Percent, ZOOM_MIN_PERCENT, ZOOM_MAX_PERCENT);
    if (Clamped == zoom_percent()) {
        return Clamped;
    }
    // The layout stays as it is: only the painter's scale and the sheets' size change.
    _zoom = Clamped / 100.0;
    _apply_page_layout();
    viewport()->update();
    QTimer::singleShot(0, this, [this] { ensure_caret_visible(); });
    emit ZoomChanged(Clamped);
    return Clamped;
}

int ProposalEditor::set_writers_zoom_percent(int Percent) {
    const int Zoom = set_zoom_percent(Percent);
    QSettings().setValue(EDITOR_ZOOM_SETTINGS_KEY, Zoom);
    return Zoom;
}

void ProposalEditor::wheelEvent(QWheelEvent* Event) {
    if (!(Event->modifiers() & Qt::ControlModifier)) {
        QTextEdit::wheelEvent(Event);
        return;
    }
    const int Delta = Event->angleDelta().y();
    if (Delta != 0) {
        set_writers_zoom_percent(stepped_zoom_percent(zoom_percent(), Delta));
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
    _sync_page_insets();
    // The document is laid out at 100 % whatever the zoom; its root frame holds the
    // margins of the first sheet (the stored form) and the column is the text's width.
    const double Sheet100 = std::max(_page_width_cm * DOCUMENT_PX_PER_CM, MIN_PAGE_TEXT_WIDTH_PX);
    // The text edit wraps at whole pixels and lays its margins out at whole pixels: the
    // sheet is its width rounded up, the left margin a whole pixel and the right margin what
    // is left, so the text column is the printed one (a whole pixel wide too, see
    // content_size_px) and every line ends where it ends on paper.
    const int WrapWidth = static_cast<int>(std::ceil(Sheet100 - 1e-9));
    const auto [TopPx, BottomPx, SheetLeftPx, SheetRightPx] = _root_margins_px(DOCUMENT_PX_PER_CM, Sheet100);
    const double Column = std::floor(Sheet100 - SheetLeftPx - SheetRightPx + 1e-6);
    const double LeftPx = _is_page_view_active ? std::round(SheetLeftPx) : SheetLeftPx;
    const double RightPx = _is_page_view_active ? WrapWidth - LeftPx - Column : SheetRightPx;
    QTextFrame* RootFrame = document()->rootFrame();
    QTextFrameFormat Format = RootFrame->frameFormat();
    // Setting the frame format lays the whole document out again: only on a real change.
    const auto differs = [](double Old, double New) { return std::abs(Old - New) > 1e-6; };
    if (differs(Format.leftMargin(), LeftPx) || differs(Format.rightMargin(), RightPx) ||
        differs(Format.topMargin(), TopPx) || differs(Format.bottomMargin(), BottomPx)) {
        Format.setLeftMargin(LeftPx);
        Format.setRightMargin(RightPx);
        Format.setTopMargin(TopPx);
        Format.setBottomMargin(BottomPx);
        RootFrame->setFrameFormat(Format);
    }
    if (!_is_page_view_active) {
        return;
    }
    _page_width_px = _sheet_width_px();
    _page_height_px = std::max(_page_height_cm * _px_per_cm(), 1.0);
    _page_pitch_px = _page_height_px + PAGE_GAP_PX;
    if (lineWrapMode() != QTextEdit::FixedPixelWidth || lineWrapColumnOrWidth() != WrapWidth) {
        setLineWrapMode(QTextEdit::FixedPixelWidth);
        setLineWrapColumnOrWidth(WrapWidth);
    }
    _sync_page_insets();
    recompute_page_breaks();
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

double ProposalEditor::_top_band_px() const {
    const double Sheet100 = std::max(_page_width_cm * DOCUMENT_PX_PER_CM, MIN_PAGE_TEXT_WIDTH_PX);
    return _root_margins_px(DOCUMENT_PX_PER_CM, Sheet100)[0];
}

double ProposalEditor::_content_height_px() const {
    const double Sheet100 = std::max(_page_width_cm * DOCUMENT_PX_PER_CM, MIN_PAGE_TEXT_WIDTH_PX);
    const auto Margins = _root_margins_px(DOCUMENT_PX_PER_CM, Sheet100);
    const double PageHeight = std::max(_page_height_cm * DOCUMENT_PX_PER_CM, 1.0);
    return PageHeight - Margins[0] - (Margins[1] - (_is_page_view_active ? PAGE_GAP_PX : 0.0));
}

void ProposalEditor::recompute_page_breaks() {
    if (_load_depth > 0) {
        // The load counts once it is done.
        return;
    }
    if (_page_count_walk != nullptr) {
        _start_page_count_walk(_page_count_walk->IsRecount);
        return;
    }
    const int Before = _page_count;
    // A caret the writer could see stays in view when the new page map moves it (the line
    // being typed may go on to the next sheet).
    const bool WasCaretShown = hasFocus() && viewport()->rect().intersects(caret_rect(textCursor()));
    if (_is_page_view_active) {
        _apply_page_starts(build_page_map(*document(), _top_band_px(), _content_height_px()));
    } else {
        _page_starts = {0.0};
        _page_unprinted = {0.0};
        _unprinted_above = {0.0, 0.0};
    }
    if (WasCaretShown) {
        ensure_caret_visible();
    }
    const bool IsPrintedChanged = _count_printed_pages();
    _remember_counted_layout();
    viewport()->update();
    if (_page_count != Before || IsPrintedChanged) {
        emit PageCountChanged(_page_count);
    }
}

void ProposalEditor::_remember_counted_layout() {
    _counted_layout = {document(), document()->documentLayout()->documentSize().height(), document()->blockCount()};
    _is_page_recount_needed = false;
}

void ProposalEditor::_note_change_for_page_count(int Position, int Removed, int Added) {
    if (_is_page_recount_needed) {
        return;
    }
    // Typing or deleting inside one block that is written before and after the change moves
    // no sheet's edge unless the block's height changes, which the text's height tells. As
    // many characters removed as added is a change of format, a block's break perhaps.
    const QTextBlock Block = document()->findBlock(Position);
    if (!Block.isValid() || Removed == Added || Position + Added >= Block.position() + Block.length()) {
        _is_page_recount_needed = true;
        return;
    }
    const QString Text = Block.text();
    const qsizetype Offset = Position - Block.position();
    const QString Untouched = Text.left(Offset) + Text.mid(Offset + Added);
    const QString Trimmed = trim_unicode(Text);
    const bool IsEditorOnly = std::any_of(EDITOR_ONLY_PREFIXES.cbegin(), EDITOR_ONLY_PREFIXES.cend(),
                                          [&Trimmed](const QString& Prefix) { return Trimmed.startsWith(Prefix); });
    _is_page_recount_needed = IsEditorOnly || is_blank_text(Text) || is_blank_text(Untouched);
}

bool ProposalEditor::is_page_count_settled() const {
    return (_page_count_walk == nullptr || _page_count_walk->IsRecount) && _load_depth == 0;
}

bool ProposalEditor::is_page_recount_due() const {
    return _page_break_timer->isActive() || _page_count_walk != nullptr || _load_depth > 0 || _is_printed_count_due;
}

void ProposalEditor::_recompute_page_breaks_after_pause() {
    const bool IsUnmoved = _is_page_view_active && _load_depth == 0 && _page_count_walk == nullptr &&
                           !_is_page_recount_needed && !_printed_pages && _counted_layout.Document == document() &&
                           _counted_layout.Blocks == document()->blockCount() &&
                           _counted_layout.Height == document()->documentLayout()->documentSize().height();
    if (IsUnmoved) {
        return;
    }
    if (_is_page_view_active && _load_depth == 0 && _page_count_walk == nullptr) {
        // Counted in idle steps, as an opening is: a long text's count would hold the keys
        // the writer types next.
        _start_page_count_walk(true);
        return;
    }
    recompute_page_breaks();
}

bool ProposalEditor::_count_printed_pages(std::optional<bool> HasEditorOnlyLinesRead) {
    // Whatever a count still on its way finds, this one is newer.
    _printed_count_epoch.advance();
    _printed_count_cancel.cancel();
    _printed_html_timer->stop();
    _printed_html.reset();
    _printed_copy.reset();
    const Proposal* Record = _header_footer_source ? _header_footer_source() : nullptr;
    bool HasEditorOnlyLines = false;
    if (_is_page_view_active && Record != nullptr) {
        if (HasEditorOnlyLinesRead) {
            HasEditorOnlyLines = *HasEditorOnlyLinesRead;
        } else {
            EditorOnlyLook Whole{document()->firstBlock()};
            Whole.read_on(QDeadlineTimer(QDeadlineTimer::Forever));
            HasEditorOnlyLines = Whole.IsFound;
        }
    }
    if (!HasEditorOnlyLines) {
        const bool IsChanged = _printed_pages.has_value();
        _printed_pages.reset();
        _printed_heading_sheets.clear();
        _is_printed_count_due = false;
        return IsChanged;
    }
    _is_printed_count_due = true;
    // Laying out a printed copy of a long proposal takes longer than the window may wait:
    // the copy is laid out on a worker from the page's HTML, written in slices between the
    // writer's keys, and the sheets show the count they have until then.
    _printed_copy = *Record;
    // A short page is written whole at once; a long one's slices start from the event loop,
    // never inside an edit that is still open (a command's own step).
    _printed_html = std::make_unique<SlicedHtmlWriter>(*document());
    if (document()->characterCount() <= SlicedHtmlWriter::SLICE_CHARACTERS) {
        _write_printed_copy(true);
    } else {
        _printed_html_timer->start(0);
    }
    return false;
}

void ProposalEditor::_write_printed_copy(bool IsWhole) {
    if (!_printed_html || !_printed_copy) {
        return;
    }
    if (_printed_html->document() != document()) {
        _printed_html.reset();
        _printed_copy.reset();
        _is_printed_count_due = false;
        return;
    }
    // A dialog shown in the middle of a command may leave the command's edit open below it.
    if (!IsWhole && QApplication::activeModalWidget() != nullptr) {
        _printed_html_timer->start(MODAL_WAIT_MS);
        return;
    }
    if (IsWhole) {
        _printed_html_turns->end_wait();
    } else if (_printed_html_turns->should_wait(document())) {
        _printed_html_timer->start(0);
        return;
    }
    const QDeadlineTimer Turn =
        IsWhole ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(TurnSharing::step_ms(*document()));
    if (!_printed_html->step(Turn)) {
        _printed_html_timer->start(0);
        return;
    }
    Proposal Copy = std::move(*_printed_copy);
    Copy.ContentHtml = _printed_html->take_html();
    _printed_copy.reset();
    _printed_html.reset();
    _printed_count_cancel = CancelToken();
    BackgroundOptions Options;
    Options.IsStillCurrent = _printed_count_epoch.current_check();
    Options.Cancel = _printed_count_cancel;
    run_in_background(
        this, std::move(Options),
        [](const Proposal& Printed) {
            // Laid out as the PDF lays it out; each heading numbered as its Contents row prints.
            const std::unique_ptr<QTextDocument> Printable = build_print_document(Printed);
            Printable->documentLayout()->setPaintDevice(&layout_paint_device());
            int CoverPages = 0;
            const PageMap Sheets =
                lay_out_printed_pages(*Printable, export_content_size(Printed), CoverPages, &Printed);
            PrintedSheets Result;
            Result.Pages = {std::max(Sheets.sheet_count(), 1), CoverPages};
            for (QTextBlock Block = Printable->firstBlock(); Block.isValid(); Block = Block.next()) {
                if (Block.blockFormat().headingLevel() > 0) {
                    Result.HeadingSheets.push_back(printed_page_of_block(Block, Sheets, CoverPages) + CoverPages);
                }
            }
            return Result;
        },
        [this](const std::optional<PrintedSheets>& Printed) {
            _is_printed_count_due = false;
            if (Printed.has_value()) {
                _apply_printed_pages(Printed);
            }
        },
        Copy);
}

void ProposalEditor::_apply_printed_pages(const std::optional<PrintedSheets>& Printed) {
    _printed_heading_sheets = Printed->HeadingSheets;
    if (Printed->Pages == _printed_pages) {
        return;
    }
    _printed_pages = Printed->Pages;
    viewport()->update();
    emit PageCountChanged(_page_count);
}

int ProposalEditor::_shown_page_total() const {
    return _printed_pages ? _printed_pages->first : std::max(_page_count, 1);
}

void ProposalEditor::_apply_page_starts(const PageMap& Sheets) {
    // Sheets above the first page start that moved look as they did: a count in steps,
    // which only adds sheets below, repaints only when those show.
    const std::vector<double>& Starts = Sheets.starts();
    const std::vector<double>& Unprinted = Sheets.unprinted();
    size_t Same = 0;
    while (Same < Starts.size() && Same < _page_starts.size() && Starts[Same] == _page_starts[Same] &&
           Unprinted[Same] == _page_unprinted[Same]) {
        ++Same;
    }
    const bool IsSame = Same == Starts.size() && Same == _page_starts.size();
    const int FirstChanged = std::max(static_cast<int>(Same) - 1, 0);
    _page_starts = Starts;
    _page_unprinted = Unprinted;
    _unprinted_above.assign(1, 0.0);
    for (const double Height : _page_unprinted) {
        _unprinted_above.push_back(_unprinted_above.back() + Height);
    }
    _page_count = static_cast<int>(_page_starts.size());
    _extend_scroll_range_to_last_page(verticalScrollBar()->minimum(), verticalScrollBar()->maximum());
    _fit_horizontal_scroll_range(horizontalScrollBar()->minimum(), horizontalScrollBar()->maximum());
    if (!IsSame && sheet_rect(FirstChanged).top() < viewport()->height()) {
        viewport()->update();
    }
}

// ---------------------------------------------------------------------------------------
// Opening a proposal: one layout, counted in steps

ProposalEditor::LoadScope::LoadScope(ProposalEditor& Editor) : _editor(&Editor) {
    if (Editor._load_depth++ > 0) {
        return;
    }
    if (Editor._page_count_walk != nullptr) {
        // The count of the document being replaced ends here; keys held for it wait for the
        // count that follows the load (a restyle of the same text is such a load).
        Editor._page_count_walk.reset();
        Editor._page_count_timer->stop();
    }
    Editor._hold_layout_timer();
    hold_layout_of(*Editor.document());
}

void ProposalEditor::_hold_layout_timer() {
    // The layout's own idle timer would lay out ever larger stretches of the text (up to the
    // whole rest of a long proposal in one turn), which the load's restyling throws away and
    // the count after it lays out again in short steps: while the load or the count lasts,
    // its steps are dropped (see eventFilter).
    QAbstractTextDocumentLayout* Layout = document()->documentLayout();
    Layout->removeEventFilter(this);
    Layout->installEventFilter(this);
}

ProposalEditor::LoadScope::~LoadScope() {
    if (_editor.isNull() || --_editor->_load_depth > 0) {
        return;
    }
    try {
        _editor->_end_load();
    } catch (const std::exception& Error) {
        log_exception(QStringLiteral("page count after opening a proposal"), Error);
    }
}

ProposalEditor::RestyleScope::RestyleScope(ProposalEditor& Editor)
    : _editor(&Editor),
      // After an earlier restyle of the same load, the size it left for the load's end.
      _page_size(Editor._page_size_after_load.value_or(Editor.document()->pageSize())),
      _scroll_value(Editor.verticalScrollBar()->value()) {
    _load.emplace(Editor);
    // Without a page size the layout drops the lines of what changes and lays nothing out.
    Editor.document()->setPageSize(QSizeF(0, 0));
}

ProposalEditor::RestyleScope::~RestyleScope() {
    if (_editor.isNull()) {
        return;
    }
    QTextDocument* Document = _editor->document();
    if (Document->pageSize().isNull()) {
        if (_editor->_load_depth > 1) {
            // The load this restyle is part of lays the text out when it ends: given back
            // now, the size would lay it out a first time, a long table whole in this turn.
            _editor->_page_size_after_load = _page_size;
        } else {
            Document->setPageSize(_page_size);
        }
    }
    _editor->verticalScrollBar()->setValue(_scroll_value);
    _load.reset();
}

void ProposalEditor::_end_load() {
    // The size a restyle within the load left: given back, it makes the whole text due for
    // layout from the top, as _relayout_lazily does.
    const std::optional<QSizeF> HeldSize = std::exchange(_page_size_after_load, std::nullopt);
    const bool IsSizeGivenBack = HeldSize && document()->pageSize().isNull();
    // Given back before the size, the layout lays the text out once, when the size comes.
    const bool IsLayoutGivenBack = give_back_layout_of(*document());
    if (IsSizeGivenBack) {
        document()->setPageSize(*HeldSize);
    }
    // The load counts the pages itself; the pause after its text changes adds nothing.
    _page_break_timer->stop();
    if (!_is_page_view_active) {
        recompute_page_breaks();
        if (_is_caret_show_due) {
            ensure_caret_visible();
        }
        // No count follows: keys held for the one the load ended go in now.
        _handle_held_keys();
        return;
    }
    if (IsSizeGivenBack || IsLayoutGivenBack) {
        _is_relayout_pending = false;
    } else {
        _relayout_lazily();
    }
    _start_page_count_walk();
    // The sheets the window shows, and the one after them, are counted before control
    // returns: the writer sees them whole and can type at once.
    const double Shown = verticalScrollBar()->value() + viewport()->height();
    const int ShownPages = static_cast<int>(std::ceil(Shown / std::max(_page_pitch_px, 1.0))) + 1;
    if (_walk_page_count(QDeadlineTimer(QDeadlineTimer::Forever), ShownPages)) {
        _settle_page_count();
        return;
    }
    _apply_page_starts(PageMap(_page_count_walk->Walk.starts(), _page_count_walk->Walk.unprinted()));
    viewport()->update();
}

void ProposalEditor::_relayout_lazily() {
    // While the layout is only partly made, an edit before its end lays out the edited
    // stretch and merely moves the blocks after it, and blocks never laid out yet are
    // moved as if they had no lines: they would stay empty. The same page size again
    // makes the whole text due for layout, from the top, step by step.
    _is_relayout_pending = false;
    document()->setPageSize(document()->pageSize());
}

void ProposalEditor::_start_page_count_walk(bool IsRecount) {
    _page_count_walk.reset(new PageCountWalk{PageMapWalk(*document(), _top_band_px(), _content_height_px()), IsRecount,
                                             document()->revision(), EditorOnlyLook{document()->firstBlock()}});
    // While the count walks, its steps lay the text out.
    _hold_layout_timer();
    _page_count_timer->start(0);
}

bool ProposalEditor::_walk_page_count(const QDeadlineTimer& Deadline, int UntilPages) {
    PageMapWalk& Walk = _page_count_walk->Walk;
    // Asking for a block's place lays the text out up to it.
    while (Walk.step()) {
        // A page is whole once the next one has started.
        if (UntilPages > 0 && static_cast<int>(Walk.starts().size()) > UntilPages) {
            return false;
        }
        if (Deadline.hasExpired()) {
            return false;
        }
    }
    return true;
}

void ProposalEditor::_page_count_step() {
    if (_page_count_walk == nullptr) {
        return;
    }
    // A turn other work has already kept busy (an import's last results, a queued call) is
    // left to it: the step comes in the next one.
    if (_page_count_turns->should_wait(document())) {
        _page_count_timer->start(0);
        return;
    }
    if (_is_relayout_pending) {
        _relayout_lazily();
    }
    // Laying out and counting pages, a step at a time, a count again after an edit's pause
    // (between the keys the writer types) as much as the first.
    const int StepMs = TurnSharing::step_ms(*document());
    if (_walk_page_count(QDeadlineTimer(StepMs))) {
        _settle_page_count();
        return;
    }
    // The look for the editor's own lines goes on beside the count, an eighth of a step at a
    // time: read whole when the count settles, it held the window at the end of a long count.
    QDeadlineTimer Look;
    Look.setPreciseRemainingTime(0, static_cast<qint64>(StepMs) * 1000000 / 8);
    _page_count_walk->Look.read_on(Look);
    // The sheets counted so far show; the scroll range grows with them. A count again keeps
    // the sheets counted before until it ends.
    if (!_page_count_walk->IsRecount) {
        _apply_page_starts(PageMap(_page_count_walk->Walk.starts(), _page_count_walk->Walk.unprinted()));
    }
    _page_count_timer->start(0);
}

void ProposalEditor::_settle_page_count() {
    // A caret the writer could see, or one moved beyond the sheets counted so far (to the
    // end of the text, say), shows on its sheet once every page is counted.
    const QRect Caret = QTextEdit::cursorRect(textCursor());
    const double CaretY = Caret.top() + verticalScrollBar()->value();
    const bool IsCaretUncounted = CaretY > _page_starts.back() + _content_height_px();
    const bool KeepsCaretShown =
        hasFocus() && (IsCaretUncounted || viewport()->rect().intersects(caret_rect(textCursor())));
    const PageMap Sheets(_page_count_walk->Walk.starts(), _page_count_walk->Walk.unprinted());
    const bool IsRecount = _page_count_walk->IsRecount;
    const int Before = _page_count;
    // What the steps read of the editor's own lines holds for a text unchanged since the
    // count began; the rest of the page is read now.
    std::optional<bool> HasEditorOnlyLines;
    if (_page_count_walk->Revision == document()->revision() &&
        _page_count_walk->Look.read_on(QDeadlineTimer(QDeadlineTimer::Forever))) {
        HasEditorOnlyLines = _page_count_walk->Look.IsFound;
    }
    _page_count_walk.reset();
    _page_count_timer->stop();
    document()->documentLayout()->removeEventFilter(this);
    _apply_page_starts(Sheets);
    const bool IsPrintedChanged = _count_printed_pages(HasEditorOnlyLines);
    _remember_counted_layout();
    // The strips and labels waited for the count.
    viewport()->update();
    if (KeepsCaretShown || _is_caret_show_due) {
        ensure_caret_visible();
    }
    // The text is laid out to its end now: a move there that waited, and the keys after it.
    _handle_held_keys();
    if (IsRecount) {
        if (_page_count != Before || IsPrintedChanged) {
            emit PageCountChanged(_page_count);
        }
        return;
    }
    // Whatever was shown while the pages were counted, the settled count is told.
    emit PageCountChanged(_page_count);
    emit PageCountSettled(_page_count);
}

void ProposalEditor::finish_page_count() {
    if (_page_count_walk == nullptr) {
        return;
    }
    if (_is_relayout_pending) {
        _relayout_lazily();
    }
    _walk_page_count(QDeadlineTimer(QDeadlineTimer::Forever));
    _settle_page_count();
}

bool ProposalEditor::eventFilter(QObject* Watched, QEvent* Event) {
    if ((_page_count_walk != nullptr || _load_depth > 0) && Event->type() == QEvent::Timer &&
        Watched == document()->documentLayout()) {
        return true;
    }
    // The control's caret blink (the page view paints its own caret) waits while the caret
    // stands below the text laid out.
    if (Watched == _text_control && Event->type() == QEvent::Timer && _is_caret_below_laid_out_text()) {
        return true;
    }
    return QTextEdit::eventFilter(Watched, Event);
}

void ProposalEditor::_extend_scroll_range_to_last_page(int Minimum, int Maximum) {
    if (_is_extending_scroll_range || (!_is_page_view_active && _zoom == 1.0 && !_is_room_open())) {
        // Before the page view at 100 %, the text edit's own range is the column's; asking
        // for the column's size here would lay the whole document out at every change.
        return;
    }
    // The view's height: the stacked sheets, or the zoomed column before the page view,
    // and the room.
    const double ViewHeight = (_is_page_view_active ? _sheet_top_px(_page_count)
                                                    : document()->documentLayout()->documentSize().height() * _zoom) +
                              (_is_room_open() ? _room_px : 0);
    const int RequiredMaximum = std::max(static_cast<int>(ViewHeight - viewport()->height()), 0);
    if (RequiredMaximum == Maximum) {
        return;
    }
    _is_extending_scroll_range = true;
    try {
        verticalScrollBar()->setRange(Minimum, RequiredMaximum);
        verticalScrollBar()->setPageStep(viewport()->height());
    } catch (...) {
        _is_extending_scroll_range = false;
        throw;
    }
    _is_extending_scroll_range = false;
}

void ProposalEditor::_fit_horizontal_scroll_range(int Minimum, int Maximum) {
    if (_is_extending_scroll_range || (!_is_page_view_active && _zoom == 1.0)) {
        return;
    }
    const double ViewWidth =
        _is_page_view_active ? _sheet_width_px() : document()->documentLayout()->documentSize().width() * _zoom;
    const int RequiredMaximum = std::max(static_cast<int>(ViewWidth - viewport()->width()), 0);
    if (RequiredMaximum == Maximum) {
        return;
    }
    _is_extending_scroll_range = true;
    horizontalScrollBar()->setRange(Minimum, RequiredMaximum);
    _is_extending_scroll_range = false;
}

QRectF ProposalEditor::sheet_rect(int PageIndex) const {
    const double Width = _page_width_px > 0 ? _page_width_px : viewport()->width();
    // The sheet that holds the room is that much longer; the sheets after it move down.
    const double Top = _with_room(_sheet_top_px(PageIndex));
    const double Bottom = _with_room(_sheet_top_px(PageIndex) + _sheet_height_px(PageIndex));
    return {-static_cast<double>(horizontalScrollBar()->value()), Top - verticalScrollBar()->value(), Width,
            Bottom - Top};
}

double ProposalEditor::_sheet_top_px(int PageIndex) const {
    const int Last = static_cast<int>(_unprinted_above.size()) - 1;
    return PageIndex * _page_pitch_px +
           _unprinted_above[static_cast<std::size_t>(std::clamp(PageIndex, 0, Last))] * _zoom;
}

double ProposalEditor::_sheet_height_px(int PageIndex) const {
    const bool IsCounted = PageIndex >= 0 && PageIndex < static_cast<int>(_page_unprinted.size());
    return _page_height_px + (IsCounted ? _page_unprinted[static_cast<std::size_t>(PageIndex)] * _zoom : 0.0);
}

int ProposalEditor::_sheet_at_px(double ViewY) const {
    int Low = 0;
    int High = std::max(_page_count - 1, 0);
    while (Low < High) {
        const int Middle = (Low + High + 1) / 2;
        if (_sheet_top_px(Middle) <= ViewY) {
            Low = Middle;
        } else {
            High = Middle - 1;
        }
    }
    return Low;
}

int ProposalEditor::_page_index_of_document_y(double Y) const {
    const auto After = std::upper_bound(_page_starts.begin(), _page_starts.end(), Y);
    return std::max(static_cast<int>(After - _page_starts.begin()) - 1, 0);
}

QPointF ProposalEditor::_document_to_view_without_room(const QPointF& Point) const {
    return _document_to_view_without_room(Point, Point.y());
}

QPointF ProposalEditor::_document_to_view_without_room(const QPointF& Point, double SheetY) const {
    if (!_is_page_view_active) {
        return Point * _zoom;
    }
    const int PageIndex = _page_index_of_document_y(SheetY);
    const double Within = PageIndex == 0 ? Point.y() : _top_band_px() + Point.y() - _page_starts[PageIndex];
    return {Point.x() * _zoom, _sheet_top_px(PageIndex) + Within * _zoom};
}

QPointF ProposalEditor::_document_to_view(const QPointF& Point) const {
    return _document_to_view(Point, Point.y());
}

QPointF ProposalEditor::_document_to_view(const QPointF& Point, double SheetY) const {
    const QPointF View = _document_to_view_without_room(Point, SheetY);
    if (!_is_room_open() || SheetY < _room_document_y()) {
        return View;
    }
    return {View.x(), View.y() + _room_px};
}

// ---------------------------------------------------------------------------------------
// The room for text to come

void ProposalEditor::open_room(const QTextCursor& Anchor, int HeightPx) {
    const int Height = std::max(HeightPx, 0);
    if (Anchor.isNull() || Anchor.document() != document() || Height == 0) {
        close_room();
        return;
    }
    if (_is_room_open() && _room_px == Height && _room_anchor.position() == Anchor.position()) {
        return;
    }
    // A caret below the room the writer could see stays in sight as the room grows.
    const bool WasCaretShown = viewport()->rect().intersects(caret_rect(textCursor()));
    _room_anchor = Anchor;
    _room_px = Height;
    _extend_scroll_range_to_last_page(verticalScrollBar()->minimum(), verticalScrollBar()->maximum());
    if (WasCaretShown && !viewport()->rect().contains(caret_rect(textCursor()))) {
        ensure_caret_visible();
    }
    viewport()->update();
}

void ProposalEditor::close_room() {
    if (_room_px == 0 && _room_anchor.isNull()) {
        return;
    }
    _room_anchor = QTextCursor();
    _room_px = 0;
    _extend_scroll_range_to_last_page(verticalScrollBar()->minimum(), verticalScrollBar()->maximum());
    viewport()->update();
}

QRect ProposalEditor::room_rect() const {
    if (!_is_room_open()) {
        return {};
    }
    const double Top = _room_view_y() - verticalScrollBar()->value();
    return {0, static_cast<int>(std::floor(Top)), viewport()->width(), _room_px};
}

bool ProposalEditor::_is_room_open() const {
    return _room_px > 0 && !_room_anchor.isNull() && _room_anchor.document() == document();
}

double ProposalEditor::_room_document_y() const {
    const QTextBlock Block = _room_anchor.block();
    const QRectF Rect = document()->documentLayout()->blockBoundingRect(Block);
    const bool IsBeforeBlock = _room_anchor.position() == Block.position() && Block.length() > 1;
    return IsBeforeBlock ? Rect.top() : Rect.bottom();
}

double ProposalEditor::_room_view_y() const {
    return _document_to_view_without_room(QPointF(0.0, _room_document_y())).y();
}

double ProposalEditor::_with_room(double ViewY) const {
    if (!_is_room_open() || ViewY < _room_view_y()) {
        return ViewY;
    }
    return ViewY + _room_px;
}

double ProposalEditor::_without_room(double ViewY) const {
    if (!_is_room_open()) {
        return ViewY;
    }
    const double RoomTop = _room_view_y();
    if (ViewY < RoomTop) {
        return ViewY;
    }
    if (ViewY < RoomTop + _room_px) {
        return RoomTop - 1.0;
    }
    return ViewY - _room_px;
}

QPointF ProposalEditor::_view_to_document(const QPointF& ViewPoint) const {
    const QPointF Point(ViewPoint.x(), _without_room(ViewPoint.y()));
    if (!_is_page_view_active || _page_pitch_px <= 0) {
        return Point / _zoom;
    }
    const int PageIndex = _sheet_at_px(Point.y());
    const double Within = (Point.y() - _sheet_top_px(PageIndex)) / _zoom;
    const double Y = PageIndex == 0 ? Within : _page_starts[PageIndex] + Within - _top_band_px();
    return {Point.x() / _zoom, Y};
}

QPoint ProposalEditor::_base_point(const QPointF& ViewportPoint) const {
    const QPointF Scroll(horizontalScrollBar()->value(), verticalScrollBar()->value());
    return (_onto_laid_out_text(_view_to_document(ViewportPoint + Scroll)) - Scroll).toPoint();
}

QPointF ProposalEditor::_onto_laid_out_text(const QPointF& DocumentPoint) const {
    // While an opening or a page count holds the layout's own idle steps, the text is laid
    // out only from the top down. The layout's hit test walks every block below the point,
    // and reads a block not laid out yet as one the point lies below: a point in the room
    // under a paragraph, where no block's line or top margin is, would land at the end of the
    // text, and the caret put there would lay the whole text out, in one turn, to be shown.
    // Such a point is put at the start of the first line of the next block, where the hit
    // test of a text laid out whole puts it; a point on a line or a top margin stays.
    const QTextDocument& Document = *document();
    QAbstractTextDocumentLayout* Layout = document()->documentLayout();
    QTextBlock Unlaid = first_unlaid_block(Document);
    if (!Unlaid.isValid() || Document.pageSize().isNull() || Unlaid == Document.firstBlock()) {
        return DocumentPoint;
    }
    const double Y = DocumentPoint.y();
    // A point below the text laid out so far: the layout goes on down to it (as the hit
    // test itself would).
    while (Unlaid.isValid() && Layout->blockBoundingRect(Unlaid.previous()).bottom() < Y) {
        Layout->blockBoundingRect(Unlaid);
        const QTextBlock Next = first_unlaid_block(Document);
        if (Next == Unlaid) {
            return DocumentPoint;  // a layout that lays out nothing more when asked
        }
        Unlaid = Next;
    }
    if (!Unlaid.isValid()) {
        return DocumentPoint;
    }
    // The first laid-out block whose bottom is at or below the point.
    int Low = 0;
    int High = Unlaid.blockNumber() - 1;
    while (Low < High) {
        const int Middle = (Low + High) / 2;
        if (Layout->blockBoundingRect(Document.findBlockByNumber(Middle)).bottom() < Y) {
            Low = Middle + 1;
        } else {
            High = Middle;
        }
    }
    const QTextBlock Block = Document.findBlockByNumber(Low);
    const QRectF Rect = Layout->blockBoundingRect(Block);
    if (Y >= Rect.top() - Block.blockFormat().topMargin() || Block.layout()->lineCount() == 0) {
        return DocumentPoint;
    }
    const QTextLine First = Block.layout()->lineAt(0);
    const QPointF Origin = Rect.topLeft() - Block.layout()->boundingRect().topLeft();
    return Origin + QPointF(First.cursorToX(First.textStart()), First.y() + First.height() / 2);
}

QRect ProposalEditor::caret_rect(const QTextCursor& Cursor) const {
    const QPoint Scroll(horizontalScrollBar()->value(), verticalScrollBar()->value());
    const QRectF Document = QRectF(QTextEdit::cursorRect(Cursor).translated(Scroll));
    // The text edit gives the caret in whole pixels, and a sheet may begin a fraction of a
    // pixel below the rounded top of its first line: the caret shows on the sheet that holds
    // its middle, as the sheets are painted and counted.
    const QPointF TopLeft = _document_to_view(Document.topLeft(), Document.center().y()) - QPointF(Scroll);
    return QRectF(TopLeft, Document.size() * _zoom).toAlignedRect();
}

QTextCursor ProposalEditor::cursor_at(const QPoint& ViewportPoint) const {
    return cursorForPosition(_base_point(ViewportPoint));
}

bool ProposalEditor::_is_caret_below_laid_out_text() const {
    if (_page_count_walk == nullptr && _load_depth == 0) {
        return false;
    }
    const QTextBlock Block = textCursor().block();
    return !document()->pageSize().isNull() && Block.isVisible() && Block.layout() != nullptr &&
           Block.layout()->lineCount() == 0;
}

void ProposalEditor::ensure_caret_visible() {
    // A caret far down a text laid out again from the top (by a restyle, or at the end of an
    // opening) is shown once the load or the count has laid the text out down to it.
    _is_caret_show_due = _is_caret_below_laid_out_text();
    if (_is_caret_show_due) {
        return;
    }
    const QRect Caret = caret_rect(textCursor());
    const int Margin = 8;
    QScrollBar* Vertical = verticalScrollBar();
    if (Caret.top() < Margin) {
        Vertical->setValue(Vertical->value() + Caret.top() - Margin);
    } else if (Caret.bottom() > viewport()->height() - Margin) {
        Vertical->setValue(Vertical->value() + Caret.bottom() - viewport()->height() + Margin);
    }
    QScrollBar* Horizontal = horizontalScrollBar();
    if (Caret.left() < 0) {
        Horizontal->setValue(Horizontal->value() + Caret.left() - Margin);
    } else if (Caret.right() > viewport()->width()) {
        Horizontal->setValue(Horizontal->value() + Caret.right() - viewport()->width() + Margin);
    }
}

void ProposalEditor::show_at_top(int Position) {
    QTextCursor At(document());
    At.setPosition(std::clamp(Position, 0, std::max(document()->characterCount() - 1, 0)));
    const int Margin = 8;
    QScrollBar* Vertical = verticalScrollBar();
    Vertical->setValue(Vertical->value() + caret_rect(At).top() - Margin);
}

int ProposalEditor::page_of_block(const QTextBlock& Block) const {
    if (!Block.isValid()) {
        return 1;
    }
    if (_printed_pages && !_printed_heading_sheets.empty() && Block.blockFormat().headingLevel() > 0) {
        // A text with lines that never print: a heading's page is the one the print gives it,
        // as long as the print holds the same headings.
        int Index = -1;
        int Headings = 0;
        for (QTextBlock Each = document()->firstBlock(); Each.isValid(); Each = Each.next()) {
            if (Each.blockFormat().headingLevel() > 0) {
                Index = Each == Block ? Headings : Index;
                ++Headings;
            }
        }
        if (Index >= 0 && Headings == static_cast<int>(_printed_heading_sheets.size())) {
            return std::max(_printed_heading_sheets[static_cast<std::size_t>(Index)], 1);
        }
    }
    if (_is_page_view_active && _page_pitch_px > 0) {
        // The export's rule: the sheet that holds the middle of the block's first line.
        return std::min(PageMap(_page_starts).sheet_of_block(Block) + 1, std::max(_page_count, 1));
    }
    const int Words = static_cast<int>(split_whitespace(toPlainText().left(Block.position())).size());
    return std::max(1, (Words + WORDS_PER_PAGE_ESTIMATE - 1) / WORDS_PER_PAGE_ESTIMATE);
}

void ProposalEditor::load_html(const QString& Html) {
    std::unique_ptr<QTextDocument> Offered = std::move(_offered_document);
    const QString OfferedHtml = std::exchange(_offered_html, QString());
    if (Offered && Offered->defaultFont() == document()->defaultFont() && OfferedHtml == Html) {
        _adopt_document(std::move(Offered));
        return;
    }
    setHtml(html_with_quick_anchors(Html));
    drop_read_root_border(*document());
    // An empty text keeps the type the caret last had (a grey guide line of the proposal
    // left): a new one starts in the document's own body type.
    if (document()->isEmpty()) {
        QTextCursor Start(document());
        Start.setBlockCharFormat(QTextCharFormat());
        setTextCursor(Start);
        setCurrentCharFormat(QTextCharFormat());
    }
    settle_named_anchors(*document());
    keep_anchored_words_whole(*document());
    _placeholders_due_from = 0;
    _placeholders_due_to = std::numeric_limits<int>::max();
}

void ProposalEditor::offer_built_document(const QString& Html, std::unique_ptr<QTextDocument> Document) {
    _offered_html = Html;
    _offered_document = std::move(Document);
}

void ProposalEditor::_connect_document() {
    // A picture drawn wider than the column shows at the column's width, as it prints; its
    // stored size stays the writer's.
    show_pictures_within_column(*document());
    connect(document(), &QTextDocument::contentsChanged, viewport(), qOverload<>(&QWidget::update));
    connect(document(), &QTextDocument::contentsChange, this, &ProposalEditor::_count_words_of_change);
    connect(document(), &QTextDocument::contentsChange, this, &ProposalEditor::_note_change_for_placeholders);
    connect(document(), &QTextDocument::contentsChange, this, &ProposalEditor::_note_change_for_guides);
}

void ProposalEditor::_adopt_document(std::unique_ptr<QTextDocument> Document) {
    // Built on another thread, it belongs to none until it is pulled to this one.
    if (Document->thread() == nullptr) {
        Document->moveToThread(thread());
    }
    QTextDocument* Adopted = Document.release();
    Adopted->setParent(this);
    show_document(Adopted);
}

void ProposalEditor::show_document(QTextDocument* Document) {
    const QPointer<QTextDocument> Old = document();
    if (Document == Old) {
        return;
    }
    // The text edit takes over its own connections; a count of the old document's pages
    // ends here, and the keys held for it.
    _keys_held_for_count.clear();
    _page_count_walk.reset();
    _page_count_timer->stop();
    Old->documentLayout()->removeEventFilter(this);
    // Marks laid on the old text would keep cursors into a document that may be deleted;
    // whoever laid them lays them again on the new one (DocumentReplaced).
    setExtraSelections({});
    // A text taken in during a load is laid out when the load ends; one a load held before,
    // shown again after it, is laid out again.
    if (Document != nullptr && _load_depth > 0) {
        hold_layout_of(*Document);
    } else if (Document != nullptr) {
        give_back_layout_of(*Document);
    }
    // The text edit connects itself, puts the caret at the start and tells textChanged, as
    // for a text put in with setHtml; a blank document of its own when Document is null.
    setDocument(Document);
    // The text edit gave the document its width: a size a restyle left is the old one's.
    _page_size_after_load.reset();
    _is_caret_show_due = false;
    _connect_document();
    if (_load_depth > 0) {
        _hold_layout_timer();
        hold_layout_of(*document());
    }
    _take_words_counted_ahead();
    // A document whose placeholders were marked while it was read is not read for them again.
    _placeholders_due_from = placeholders_marked_ahead(*document()) ? -1 : 0;
    _placeholders_due_to = std::numeric_limits<int>::max();
    // Nor one whose guides were.
    _guides_due_from = _are_guides_marked_ahead() ? -1 : 0;
    _guides_due_to = std::numeric_limits<int>::max();
    _mark_guide_lines();
    if (Old) {
        Old->disconnect(this);
        Old->disconnect(viewport());
        // A document the editor took in is its own; one shown for its owner stays the owner's.
        if (Old->parent() == this) {
            Old->deleteLater();
        }
    }
    emit DocumentReplaced(document());
}
