#pragma once

#include <QDeadlineTimer>
#include <QImage>
#include <QPointer>
#include <QRectF>
#include <QRegularExpression>
#include <QString>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextFormat>
#include <algorithm>
#include <array>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "models/proposal.h"
#include "platform/background.h"
#include "screens/proposal_maker/editor/zoom_range.h"
#include "services/document/placeholder_marks.h"
#include "services/document/print_layout.h"

class QLabel;
class QMenu;
class QPushButton;
class QTimer;
class SlicedHtmlWriter;
class TurnSharing;

// The proposal editor: one rich-text edit that shows the open proposal as printed sheets
// on a grey desk, with the proposal's margins, header and footer strips, page labels and
// a view zoom that never changes the stored document, plus the writing aids (red
// placeholders, ghost text, a floating toolbar of writing actions).
//
// Sizes: page size, margins and strip heights are held in centimetres. Document pixels are
// pixels at 100 % zoom (96 per inch); view pixels are document pixels times the zoom. The
// sheet is always the page's own width at the current zoom, whatever the window's width:
// line and page breaks are those of the printed page, and a wider pane only shows more
// desk on both sides.
//
// The document is laid out once, as one column the page's text width wide, at 100 % zoom,
// and never against a page height: a keystroke lays out only what it changed. The sheets
// are drawn from a page map (where each page's text starts in that column), counted with
// the printed page's rule in the pause after typing; each sheet shows its slice of the
// column under its header band, and the painter's scale is the zoom. Mouse points and
// caret rectangles go through the same mapping.
//
// Opening a proposal restyles the new document several times (margins, body font, page
// width, placeholders): inside a LoadScope none of that lays the whole text out. When the scope
// closes, the sheets the window shows are laid out and counted at once; the rest of the
// column is laid out and counted in short steps while the event loop is idle, and the
// page count, the strips and the "Page N of M" labels follow when the last page is counted.

// The paragraph-format mark of a template's guide line in the open text. A guide is one
// unit: the keys take it whole or leave it whole, and print and every export drop it. The
// stored text carries no mark: a guide there is known by its opening words when its
// paragraph comes into the open text (TEMPLATE_GUIDE_PREFIX), once.
inline constexpr int GUIDE_LINE_PROPERTY = QTextFormat::UserProperty + 0x3A3;

// Page and units.
inline constexpr double DOCUMENT_PX_PER_CM = 37.79527559055118;
inline constexpr double PAGE_GAP_PX = 26.0;
inline constexpr double MIN_PAGE_CONTENT_HEIGHT_PX = 100.0;
inline constexpr double MIN_PAGE_TEXT_WIDTH_PX = 120.0;
inline constexpr int WORDS_PER_PAGE_ESTIMATE = 500;

// Sheets and strips that do not come from the theme.
inline constexpr int PAGE_SHEET_SHADOW_DEPTH_PX = 3;
inline constexpr bool STRIP_PROMPT_IS_ITALIC = true;
extern const QString STRIP_PROMPT_HEADER;
extern const QString STRIP_PROMPT_FOOTER;
inline constexpr double STRIP_PROMPT_HEIGHT_PX = 22.0;
extern const QString STRIP_EDIT_TOOLTIP;

// Debounce intervals in milliseconds, given at every start of their timer.
inline constexpr int GHOST_TEXT_DEBOUNCE_MS = 700;
inline constexpr int SELECTION_TOOLBAR_DELAY_MS = 0;
inline constexpr int PAGE_BREAK_RECOMPUTE_MS = 300;
inline constexpr int PLACEHOLDER_REFRESH_MS = 400;
inline constexpr int CURSOR_FLASH_INTERVAL_MS = 1000;

// The save-snippet action of the floating toolbar and the context menu.
extern const QString SAVE_SNIPPET_ACTION_KEY;
extern const QString SAVE_SNIPPET_LABEL;
extern const QString SAVE_SNIPPET_MENU_LABEL;
// Their tooltip while nothing takes the saved text.
extern const QString SAVE_SNIPPET_UNAVAILABLE_TOOLTIP;
extern const QString SAVE_SNIPPET_TOOLTIP;

// Trigger phrase (lower case) and the continuation ghost text offers after it, in order.
extern const std::array<std::pair<QString, QString>, 4> GHOST_SUGGESTION_TRIGGERS;

// Marks the characters of a placeholder the editor painted; lives only in the open
// document, never in its HTML.
inline constexpr int PLACEHOLDER_FORMAT_PROPERTY = PLACEHOLDER_MARK_PROPERTY;

// Colours and sizes of the page view, read from the theme and the font table when the
// first editor is built (the theme may not exist yet when the program's statics start).
struct EditorLook {
    QString PageDeskColor;
    QString PageSheetColor;
    QString PageSheetBorderColor;
    QString PageSheetShadowColor;
    QString PageLabelColor;
    int PageLabelFontPx = 12;
    QString StripTextColor;
    QString StripRuleColor;
    QString StripPromptColor;
    QString SaveSnippetColor;
};
const EditorLook& editor_look();

class ProposalEditor : public QTextEdit {
    Q_OBJECT

public:
    explicit ProposalEditor(QWidget* parent = nullptr);
    ~ProposalEditor() override;

    // Held while a proposal is opened: the document may be replaced and restyled at will,
    // and its pages (which needs the whole text laid out) are not counted until the
    // outermost scope closes; then the pages the window shows are counted at once and the
    // others in idle steps.
    class LoadScope {
    public:
        explicit LoadScope(ProposalEditor& Editor);
        ~LoadScope();
        LoadScope(const LoadScope&) = delete;
        LoadScope& operator=(const LoadScope&) = delete;

    private:
        QPointer<ProposalEditor> _editor;
    };

    // Held while the open document is restyled through and through (new margins, fonts and
    // pictures at once): each change only marks its text for layout, and when the scope
    // closes the text is laid out and its pages counted as after opening (see LoadScope),
    // the view staying where it was.
    class RestyleScope {
    public:
        explicit RestyleScope(ProposalEditor& Editor);
        ~RestyleScope();
        RestyleScope(const RestyleScope&) = delete;
        RestyleScope& operator=(const RestyleScope&) = delete;

    private:
        QPointer<ProposalEditor> _editor;
        QSizeF _page_size;
        int _scroll_value = 0;
        std::optional<LoadScope> _load;
    };

    // The proposal whose header and footer the sheets show; unset or returning nothing
    // paints no strips.
    void set_header_footer_source(std::function<const Proposal*()> Source) {
        _header_footer_source = std::move(Source);
    }
    // What the source gives now; none while it is unset.
    const Proposal* header_footer_proposal() const { return _header_footer_source ? _header_footer_source() : nullptr; }
    // Adds the owner's entries to the context menu (the menu, the click in viewport px).
    void set_context_menu_extender(std::function<void(QMenu*, QPoint)> Extender) {
        _context_menu_extender = std::move(Extender);
    }
    bool has_context_menu_extender() const { return static_cast<bool>(_context_menu_extender); }

    // Page set-up: the proposal's margins, then the body font, then the page metrics.
    void set_body_font(const QString& FontFamily, double PointSize);
    void set_page_metrics(double PageWidthCm, double PageHeightCm, double TopMarginCm, double BottomMarginCm,
                          double HeaderFooterCm = 0.0, std::optional<double> HeaderCm = std::nullopt);
    void apply_document_margins_cm(double TopCm, double BottomCm, double LeftCm, double RightCm);
    // The printed page of the open proposal (page_geometry): the sheet, the four margins and
    // the strips, laid out at once. What the maker hands the page view.
    void set_page_geometry(const PageGeometry& Geometry);
    // The text area of one sheet at 100 %, in document px: what one printed page holds.
    QSizeF text_area_px() const;
    // The page metrics and the side margins laid out at once: no sheet in between mixes the
    // old set-up with the new.
    void set_page_setup(double PageWidthCm, double PageHeightCm, double TopMarginCm, double BottomMarginCm,
                        double LeftMarginCm, double RightMarginCm, double HeaderFooterCm,
                        std::optional<double> HeaderCm);

    int zoom_percent() const;
    // Clamped to 50..150; emits ZoomChanged when the zoom changed. Returns the zoom in force.
    // A zoom set here is the writer's: the zoom no longer follows the pane.
    int set_zoom_percent(int Percent);
    // A zoom the writer chose (the band's slider and keys, Ctrl and the wheel): set, and kept
    // for the page of the next opening.
    int set_writers_zoom_percent(int Percent);
    // While on and until a zoom is set, the zoom is one up to 100 % at which the whole sheet
    // width shows in the pane (at least 50 %), and follows the pane's width: it keeps its
    // zoom while the sheet still fits and the fitting zoom is less than
    // ZOOM_FOLLOW_SLACK_PERCENT above it, else it takes the fitting zoom.
    void set_zoom_follows_pane(bool IsOn);
    // The largest whole-percent zoom up to 100 % at which the sheet fits a pane of the
    // editor's width.
    int fitting_zoom_percent() const;

    int page_count() const { return _page_count; }
    int page_break_count() const { return std::max(_page_count - 1, 0); }
    int cover_page_count();
    // (number, total) printed on sheet PageIndex; nothing on a cover.
    std::optional<std::pair<int, int>> display_page_number(int PageIndex);
    // "header" or "footer" when the viewport point lies on a sheet's band, else "".
    QString strip_at(const QPoint& Position) const;
    // 1-based sheet on which Block starts (a cover counts as sheet 1).
    int page_of_block(const QTextBlock& Block) const;

    void refresh_placeholder_highlights();
    int placeholder_count() const;

    // Puts Html in as the whole document, as setHtml does, with its named anchors loaded
    // in time that grows with their number, not its square (html_with_quick_anchors).
    void load_html(const QString& Html);
    // A document already built from Html elsewhere (build_detached_document, on a reading
    // thread, handed over belonging to this thread or to none): the next load_html of
    // exactly that Html, with the same default font, takes it in whole instead of parsing
    // Html again; any other load lets it go. The editor owns it from here.
    void offer_built_document(const QString& Html, std::unique_ptr<QTextDocument> Document);
    // Shows Document, owned elsewhere, in place of the document shown now (DocumentReplaced);
    // its owner keeps it alive while it is shown. Null shows a blank document of the
    // editor's own.
    void show_document(QTextDocument* Document);

    void set_ghost_text_enabled(bool IsEnabled);
    bool is_ghost_text_enabled() const { return _is_ghost_text_enabled; }

    // Saving the selection to the answer library ("Save" on the selection toolbar, "Save to
    // Answer Library" in the context menu): shown disabled, with "Not available yet", until
    // the library's owner enables it.
    void set_save_to_library_enabled(bool IsEnabled);
    bool is_save_to_library_enabled() const { return _is_save_to_library_enabled; }
    // With AI drafting off, the toolbar's Rewrite, Paraphrase, Formal and Expand say in their
    // tooltips what the offline rules do in the model's place.
    void set_ai_drafting_off(bool IsOff);

    // Counts the pages of the one-column layout again now (synchronous), or, while the
    // pages of an opened proposal are still being counted in idle steps, starts that count
    // again.
    void recompute_page_breaks();
    // False from the end of a load until every page of the opened proposal is counted (a
    // count again after an edit leaves the sheets counted before it shown, and settled).
    bool is_page_count_settled() const;
    // True while an edit's pause has yet to end and the pages to be counted after it.
    bool is_page_recount_due() const;
    // Lays out and counts the pages still uncounted now (synchronous).
    void finish_page_count();
    // Sheet PageIndex (0-based) in viewport pixels, as the page view draws it.
    QRectF sheet_rect(int PageIndex) const;
    // The caret rectangle of Cursor in viewport pixels, as the page view shows it.
    QRect caret_rect(const QTextCursor& Cursor) const;
    // The cursor at a viewport point of the page view.
    QTextCursor cursor_at(const QPoint& ViewportPoint) const;
    // Scrolls the page view so that the caret shows.
    void ensure_caret_visible();
    // Scrolls so that the line at Position stands at the top of the view (a small margin
    // above it), as far as the scroll range allows.
    void show_at_top(int Position);
    // Opens a room of HeightPx viewport pixels in the page, below the block that holds
    // Anchor (above it when Anchor starts a block with text): the text after it shows that
    // much lower, its sheet that much longer, and a click in the room lands on the line
    // above it. What a card standing for text still to come takes, so that it covers none
    // of the page. The room follows edits to the text before it; one room at a time, and
    // opening it again moves or resizes it. The document is not touched.
    void open_room(const QTextCursor& Anchor, int HeightPx);
    void close_room();
    // The room in viewport pixels, across the viewport's width; empty when none is open.
    QRect room_rect() const;
    // Undo and redo of one step, the caret left at the end of what the step changed (never
    // where the document's own undo puts it after a step that also touched the first pages)
    // and shown. What the ribbon, the keys and the menus call.
    void undo_edit();
    void redo_edit();
    // Where each page's text starts in the one-column layout (document pixels).
    const std::vector<double>& page_starts() const { return _page_starts; }

    // Counts (editor_counts.cpp).

    // Words of the plain text (runs between Unicode white space). Kept from the document's
    // changes: each block holds its own count, and only the blocks a change touched are
    // counted again.
    int word_count() const;
    // (caret's page, total pages), from the pagination once the page view is on, numbered
    // as the footers and the PDF number them (from the first sheet after a cover, which
    // reads as page 1), else estimated at WORDS_PER_PAGE_ESTIMATE words a page.
    std::pair<int, int> page_position();
    int cursor_position() const;

signals:
    void SelectionActionRequested(const QString& ActionKey);
    void HeaderFooterEditRequested();
    void VisualEditRequested(int Position, const QString& VisualId);
    void ZoomChanged(int Percent);
    // The pages were counted again and their number changed, or the count of an opened
    // proposal settled.
    void PageCountChanged(int Pages);
    // Every page of the opened proposal is counted.
    void PageCountSettled(int Pages);
    // Text from the clipboard or a drop was put in, as one undo step that has just ended.
    void ContentPasted();
    // The editor shows another document object (one shown with show_document, or a built one
    // taken in by load_html): who follows the document's changes connects to this one.
    void DocumentReplaced(QTextDocument* Document);
    // An undo or a redo step changed the sheets' margins (a step of a page set-up change).
    void SheetMarginsStepped(bool IsRedo);

protected:
    void wheelEvent(QWheelEvent* Event) override;
    void paintEvent(QPaintEvent* Event) override;
    void focusInEvent(QFocusEvent* Event) override;
    void focusOutEvent(QFocusEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery Query) const override;
    void dragMoveEvent(QDragMoveEvent* Event) override;
    void dropEvent(QDropEvent* Event) override;
    void contextMenuEvent(QContextMenuEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void inputMethodEvent(QInputMethodEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void insertFromMimeData(const QMimeData* Source) override;

private:
    friend class ProposalMakerProbe;

    // The writer's words never go into a template's guide line, which print and every export
    // drop: with the caret on one and nothing selected, a paragraph of the body type is
    // opened for them, before the guide from its start and after it from anywhere else.
    // Called inside the edit block of the words that follow, so one undo takes both back.
    void _leave_guide_line();
    // Nor into a spacer (a blank block one pixel high that holds room on a cover or between
    // an import's paragraphs): with the caret in one and nothing selected, the caret goes to
    // the start of the next block that takes words, where they can be seen.
    void _leave_spacer_block();
    // The caret's paragraph (Caret, empty) takes the body type, whatever line it came from.
    void _start_body_paragraph(QTextCursor Caret);
    // A key that deletes into a guide, or over part of one, takes the guide whole; one that
    // replaces a selection reaching out of a guide first takes the guides it touches. True
    // when the key is done.
    bool _edit_guide_lines(const QKeyEvent& Event);
    // Selection widened over every guide line it reaches into.
    QTextCursor _selection_over_guides(QTextCursor Selection) const;
    // Removes a selection reaching out of a guide with the guides it touches; the caret's
    // paragraph is then the writer's.
    void _take_selection_over_guides();
    // Marks the guide lines of the text changed since they were last read.
    void _mark_guide_lines();
    // Whether mark_guide_lines_ahead marked the shown text with nothing changed since.
    bool _are_guides_marked_ahead() const;
    void _note_change_for_guides(int Position, int Removed, int Added);
    bool _is_marking_guides = false;
    int _guides_due_from = 0;
    int _guides_due_to = std::numeric_limits<int>::max();
    std::function<const Proposal*()> _header_footer_source;
    std::function<void(QMenu*, QPoint)> _context_menu_extender;
    struct PageCountWalk;
    // Page geometry and zoom.
    double _px_per_cm() const;
    double _sheet_width_px() const;
    int _apply_zoom_percent(int Percent);
    void _follow_pane_with_zoom();
    std::array<double, 4> _root_margins_px(double PxPerCm, double SheetWidthPx) const;
    void _apply_page_layout();
    void _apply_page_layout_now();
    void _sync_page_insets();
    void _extend_scroll_range_to_last_page(int Minimum, int Maximum);
    void _fit_horizontal_scroll_range(int Minimum, int Maximum);
    // Document pixels (one column, 100 %) to the page view's content pixels (zoomed, pages
    // stacked, scroll ignored) and back.
    QPointF _document_to_view(const QPointF& Point) const;
    QPointF _view_to_document(const QPointF& Point) const;
    // Point shown on the sheet, and before or after the room, of the document height SheetY
    // (a point of a line on the sheet of the line's middle).
    QPointF _document_to_view(const QPointF& Point, double SheetY) const;
    // The same before the room (see open_room) moves what follows it.
    QPointF _document_to_view_without_room(const QPointF& Point) const;
    QPointF _document_to_view_without_room(const QPointF& Point, double SheetY) const;
    bool _is_room_open() const;
    // The document y where the room opens, and the view y it shows at.
    double _room_document_y() const;
    double _room_view_y() const;
    // A view y with and without the room's height before it; a y in the room goes to the
    // line above the room.
    double _with_room(double ViewY) const;
    double _without_room(double ViewY) const;
    int _page_index_of_document_y(double Y) const;
    // The top of sheet PageIndex in the view (the room left out): every sheet above it as
    // long as its page and the lines on it that never print. PageIndex may be the count.
    double _sheet_top_px(int PageIndex) const;
    double _sheet_height_px(int PageIndex) const;
    // The sheet whose stretch of the view (the room left out) holds ViewY, clamped to the
    // sheets there are.
    int _sheet_at_px(double ViewY) const;
    // The layout's own point for a viewport point: what the text edit's base handlers read.
    QPoint _base_point(const QPointF& ViewportPoint) const;
    // DocumentPoint, or, while the text is laid out only from the top down and the point is
    // in the room under a paragraph, the start of the next block's first line: where the
    // layout's hit test finds it in a text laid out whole.
    QPointF _onto_laid_out_text(const QPointF& DocumentPoint) const;
    void _forward_mouse(QMouseEvent* Event, const std::function<void(QMouseEvent*)>& Handler);
    // A click on a box the page shows (☐ or ☒, a form's box to tick) at ViewportPoint ticks
    // it or clears it, as one undoable edit; false when no box is there.
    bool _toggle_box_at(const QPoint& ViewportPoint);
    // Space on a box chosen from the keyboard (the selection is the box alone) ticks it or
    // clears it and keeps it chosen; false when the selection is anything else.
    bool _toggle_chosen_box();
    void _key_press(QKeyEvent* Event);
    // Holds a move to the end of the text (with or without the selection) while the count has
    // not laid the text out down there, and every key after it until the count ends: taking
    // the caret there now would lay out the whole text above it in this turn. True when held.
    bool _hold_key_for_count(const QKeyEvent& Event);
    // The keys held for the count, handled in the order they came.
    void _handle_held_keys();
    void _undo_or_redo(bool IsRedo);
    double _top_band_px() const;
    double _content_height_px() const;
    void _paint_document(QPaintEvent* Event);
    void _end_load();
    void _relayout_lazily();
    // IsRecount: a count again of a text already counted, in the idle steps after an edit's
    // pause; the sheets counted before stay shown until it ends.
    void _start_page_count_walk(bool IsRecount = false);
    // Walks the page count on until Deadline; true when every page is counted.
    bool _walk_page_count(const QDeadlineTimer& Deadline, int UntilPages = -1);
    void _page_count_step();
    // Drops the steps of the layout's own idle timer while a load or a page count lasts.
    void _hold_layout_timer();
    void _settle_page_count();
    void _apply_page_starts(const PageMap& Sheets);

    // Painting.
    void _paint_desk_and_sheets();
    void _paint_page_labels();
    void _paint_focus_ring();
    std::pair<QRectF, QRectF> _strip_rects(int PageIndex) const;
    void _paint_header_footer_strips();

    // Writing aids.
    // Notes the stretch of a change as due for placeholder marks.
    void _note_change_for_placeholders(int Position, int Removed, int Added);
    QWidget* _build_float_toolbar();
    void _on_selection_changed();
    void _reposition_float_toolbar();
    void _on_text_changed();
    void _maybe_show_ghost_suggestion();
    void _hide_ghost_suggestion();

    bool _is_ghost_text_enabled = true;
    QString _ghost_suggestion;
    QTimer* _ghost_timer = nullptr;
    double _page_width_cm = PAGE_WIDTH_CM;
    double _page_height_cm = PAGE_HEIGHT_CM;
    double _margin_top_cm = 0.0;
    double _margin_bottom_cm = 0.0;
    double _margin_left_cm = 0.0;
    double _margin_right_cm = 0.0;
    double _header_strip_cm = 0.0;
    double _footer_strip_cm = 0.0;
    bool _is_page_view_active = false;
    double _page_pitch_px = 0.0;
    double _zoom = 1.0;
    bool _is_zoom_following_pane = false;
    std::vector<double> _page_starts{0.0};
    // Per sheet, the height of the lines on it that the page shows and the print leaves out
    // (the sheet is that much longer), and their sum over the sheets above each sheet.
    std::vector<double> _page_unprinted{0.0};
    std::vector<double> _unprinted_above{0.0, 0.0};
    int _load_depth = 0;
    // The page size a restyle within a load leaves for the load's end to give back.
    std::optional<QSizeF> _page_size_after_load;
    bool _is_relayout_pending = false;
    std::unique_ptr<PageCountWalk> _page_count_walk;
    QTimer* _page_count_timer = nullptr;
    TurnSharing* _page_count_turns = nullptr;
    TurnSharing* _printed_html_turns = nullptr;
    bool _is_caret_shown = true;
    QTimer* _caret_timer = nullptr;
    // The text edit's own control, whose caret timer asks for the caret's place.
    QObject* _text_control = nullptr;
    // The caret stood below the text laid out when it was to be shown: it is shown once the
    // load or the count has laid the text out down to it.
    bool _is_caret_show_due = false;
    std::vector<std::unique_ptr<QKeyEvent>> _keys_held_for_count;
    // Whether the caret stands below the text laid out so far while a load or a count holds
    // the layout's own steps: asking for its place would lay out everything above it at once.
    bool _is_caret_below_laid_out_text() const;
    double _page_width_px = 0.0;
    double _page_height_px = 0.0;
    int _page_count = 1;
    // The kept word count: every block holds its own count; -1 until counted in full.
    void _count_words_of_change(int Position, int Removed, int Added);
    // The count a reading thread left on the document shown, when it still holds.
    void _take_words_counted_ahead();
    // Takes Document in as the editor's own, with the editor's connections to it.
    void _adopt_document(std::unique_ptr<QTextDocument> Document);
    void _connect_document();
    QString _offered_html;
    std::unique_ptr<QTextDocument> _offered_document;
    mutable int _word_total = -1;
    mutable int _counted_block_count = 0;
    bool _is_extending_scroll_range = false;
    bool _is_applying_page_layout = false;
    std::pair<int, int> _cover_cache{-1, 0};
    // The PDF's (sheets, cover sheets) while the text holds lines that never print, which
    // make the page view's sheets more than the printed ones; unset when the two agree.
    std::optional<std::pair<int, int>> _printed_pages;
    // With _printed_pages, the printed sheet (from 1) of each heading, in document order: the
    // Contents numbers the print has, which the sheets with those lines may not.
    std::vector<int> _printed_heading_sheets;
    // A printed count is on its way: the Contents wait for its numbers.
    bool _is_printed_count_due = false;
    struct PrintedSheets {
        std::pair<int, int> Pages;
        std::vector<int> HeadingSheets;
    };
    // Counts the printed pages again; true when what the sheets show changed. The count of
    // a text with lines that never print lays a printed copy out, which takes a worker: its
    // result is applied when it comes (PageCountChanged), and a newer count drops it.
    // HasEditorOnlyLines: whether the page holds a banner or guide line, when the count's
    // steps have already read it; read here when not given.
    bool _count_printed_pages(std::optional<bool> HasEditorOnlyLines = std::nullopt);
    // Writes the next slices of the printed copy's HTML; once it is whole, lays the copy out
    // on a worker.
    // IsWhole writes the page whole at once, as Qt writes it.
    void _write_printed_copy(bool IsWhole = false);
    void _apply_printed_pages(const std::optional<PrintedSheets>& Printed);
    BackgroundEpoch _printed_count_epoch;
    CancelToken _printed_count_cancel;
    // The printed copy on its way: the record it prints with, its HTML written in slices in
    // idle turns, and the timer of its next slices.
    std::optional<Proposal> _printed_copy;
    std::unique_ptr<SlicedHtmlWriter> _printed_html;
    QTimer* _printed_html_timer = nullptr;
    int _shown_page_total() const;
    QTimer* _page_break_timer = nullptr;
    // The pause after an edit counts the pages again only when the edit can have moved a
    // sheet's edge: the text's height or its blocks changed, or an edit reached past one
    // written block (see _note_change_for_page_count). What the last full count saw:
    struct CountedLayout {
        const QTextDocument* Document = nullptr;
        double Height = -1.0;
        int Blocks = -1;
    };
    CountedLayout _counted_layout;
    bool _is_page_recount_needed = true;
    void _note_change_for_page_count(int Position, int Removed, int Added);
    void _remember_counted_layout();
    void _recompute_page_breaks_after_pause();
    bool _is_refreshing_placeholders = false;
    // The stretch of the text changed since its placeholders were last marked, from and to
    // in positions now; nothing is due while From is negative. Only a change of the text or
    // its characters' formats can make a mark due: one outside the blocks it touched stays.
    int _placeholders_due_from = 0;
    int _placeholders_due_to = std::numeric_limits<int>::max();
    QTimer* _placeholder_timer = nullptr;
    QWidget* _float_toolbar = nullptr;
    QPushButton* _save_snippet_button = nullptr;
    // The toolbar's model-backed buttons with their own tooltips.
    QList<std::pair<QPushButton*, QString>> _model_action_buttons;
    bool _is_save_to_library_enabled = false;
    QTimer* _selection_toolbar_timer = nullptr;
    QLabel* _ghost_label = nullptr;
    bool _is_over_strip = false;
    QTextCursor _room_anchor;
    int _room_px = 0;
    // (document revision, caret position) after the last typed key: the typing run.
    std::pair<int, int> _typing_run{-1, -1};
};
