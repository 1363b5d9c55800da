#pragma once

#include <QColor>
#include <QFont>
#include <QHash>
#include <QLabel>
#include <QList>
#include <QListWidget>
#include <QMap>
#include <QPointer>
#include <QRect>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QVariantMap>
#include <QWidget>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>

#include "services/document/proposal_sections.h"

class QDropEvent;
class QEvent;
class QInputDialog;
class QMenu;
class QHelpEvent;
class QMouseEvent;
class QPainter;
class QProgressBar;
class QPushButton;
class QResizeEvent;
class QTimer;

// The proposal maker's right-panel pages: the Sections checklist (rows, drag to reorder,
// activation, the Generate / Pause / Cancel controls) and the Donor Reqs list. The panel
// holds no document: the screen renders it from the detected sections and answers the
// request signals it emits. GUI thread only.

// ---- Texts ----------------------------------------------------------------------------

// Badge of a present section's row by the origin of its heading.
extern const QMap<QString, QString> ORIGIN_BADGE_TEXT;
// Generation badges: the screen marks sections with these while a batch runs.
extern const QString GENERATION_BADGE_DONE;
extern const QString GENERATION_BADGE_GENERATING;
extern const QString GENERATION_BADGE_QUEUED;
extern const QString GENERATION_BADGE_RETRY;
extern const QString GENERATION_BADGE_REGENERATED;
extern const QString DUPLICATE_BADGE_TEXT;
extern const QString EMPTY_BADGE_TEXT;

// Item data roles of a checklist row: its section name, and whether it may be dragged.
inline constexpr int SECTION_NAME_ROLE = Qt::UserRole;
inline constexpr int SECTION_DRAGGABLE_ROLE = Qt::UserRole + 1;
// The outline of a checklist row, drawn around what the row shows.
inline constexpr int ROW_ITEM_BORDER_PX = 1;

extern const QString GENERATE_LABEL_NONE;
extern const QString GENERATE_TOOLTIP_NONE;
// Added to Generate's tooltip while AI drafting is off.
extern const QString AI_OFF_GENERATE_NOTE;
extern const QString DRAG_HANDLE_TEXT;
extern const QString DRAG_HANDLE_TOOLTIP;
// The Sections list's tooltip: the keys that move the chosen section.
extern const QString SECTION_MOVE_KEYS_TOOLTIP;
// What a button's own padding and frame take from its width.
inline constexpr int GENERATE_LABEL_PADDING_PX = 36;
extern const QString PAUSE_LABEL;
extern const QString RESUME_LABEL;
extern const QString CANCEL_LABEL;
extern const QString PAUSE_TOOLTIP;
extern const QString RESUME_TOOLTIP;
extern const QString CANCEL_TOOLTIP;
extern const QString PAUSE_ACCESSIBLE_NAME;
extern const QString RESUME_ACCESSIBLE_NAME;
extern const QString CANCEL_ACCESSIBLE_NAME;

extern const QString SECTIONS_HINT_TEXT;
// The rows the list shows at the least: on a short screen the page scrolls to its buttons.
inline constexpr int SECTIONS_LIST_MIN_ROWS = 4;
extern const QString ADD_CUSTOM_SECTION_LABEL;
extern const QString ADD_CUSTOM_SECTION_TITLE;
extern const QString ADD_CUSTOM_SECTION_PROMPT;
inline constexpr int CUSTOM_SECTION_DIALOG_MIN_WIDTH_PX = 360;
extern const QString REMOVE_SECTION_ACTION_TEXT;
extern const QString WARMING_UP_TEXT;
// What the line says once the model has been loading WARMING_UP_SLOW_MS: that it is slow and
// what the writer can do (a load that never ends is given up and the sections drafted offline).
extern const QString WARMING_UP_SLOW_TEXT;
inline constexpr int WARMING_UP_SLOW_MS = 20000;
extern const QString DUPLICATE_BADGE_TOOLTIP;
extern const QString EMPTY_BADGE_TOOLTIP;

extern const QString NO_GRANT_CALL_REQUIREMENTS_TEXT;
extern const QString NO_REQUIREMENTS_LISTED_TEXT;

// The Generate button's (label, tooltip) for the chosen names in the given order. The
// label is elided at the right to WidthPx in Font; a width of 0 or less, or no font,
// keeps it whole.
std::pair<QString, QString> generate_button_text(const QStringList& Names, int WidthPx,
                                                 const std::optional<QFont>& Font);

// ---- Rows -----------------------------------------------------------------------------

// What one checklist row stands for: its section's name and level and the state the last
// rendering gave it. Its list item holds it under SECTION_ROW_ROLE; the list's delegate
// paints the row from it, so a long list costs no widget per row.
struct SectionRow {
    QString Name;
    bool IsSubSection = false;
    bool IsDraggable = false;
    bool IsPresent = false;
    QString Origin;
    QString GenerationBadge;
    bool IsCurrent = false;
    bool IsDuplicate = false;
    bool HasBodyContent = true;
    QString EmptyNote{};  // why the section was left empty, told on its empty badge

    bool operator==(const SectionRow&) const = default;
};
Q_DECLARE_METATYPE(SectionRow)

inline constexpr int SECTION_ROW_ROLE = Qt::UserRole + 2;

// What a row shows, left to right: a drag handle, a checkbox glyph, the section's name
// and one badge. The badge shown is the first that holds of: the generation badge, the
// duplicate warning, the empty warning (present without text), the origin badge (present).
struct SectionRowFace {
    int LeftMarginPx = 4;   // 18 for a sub-section
    QString HandleText;     // DRAG_HANDLE_TEXT on a row that may be dragged
    QString HandleTooltip;  // DRAG_HANDLE_TOOLTIP then
    QString CheckboxText;   // a tick when the heading is in the document
    QColor CheckboxFill;    // the tick's square; invalid: an empty outlined box
    QString BadgeText;
    QColor BadgeColour;  // invalid while no badge rule holds
    QString BadgeTooltip;
    bool IsBadgeClickable = false;  // the retry badge asks for its section again
    QColor Background;              // the current row's soft fill; invalid on every other row
    int NameFontPx = 0;
    bool IsNameBold = false;  // on the current row
};
SectionRowFace section_row_face(const SectionRow& Row);
// The one badge a row shows, as section_row_face gives it, without its colours.
QString section_row_badge_text(const SectionRow& Row);

// The parts of a row a press or the pointer can meet.
enum class SectionRowPart { NONE, HANDLE, CHECKBOX, NAME, BADGE };
Q_DECLARE_METATYPE(SectionRowPart)

// Where each part of a row stands inside its item's rectangle, with Base the list's font.
struct SectionRowGeometry {
    QRect Handle;
    QRect Checkbox;
    QRect Name;
    QRect Badge;
};
SectionRowGeometry section_row_geometry(const SectionRowFace& Face, const QString& Name, const QRect& ItemRect,
                                        const QFont& Base);
// The fonts of a row's parts: the name's by the face, the badge's, the handle's.
QFont section_row_name_font(const SectionRowFace& Face, const QFont& Base);
QFont section_row_badge_font(const QFont& Base);
QFont section_row_handle_font(const QFont& Base);

// Paints the checklist's rows from their SectionRow data and answers their tooltips.
class SectionRowDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit SectionRowDelegate(QObject* Parent = nullptr);

    void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override;
    // The row as wide as the view's viewport, as high as its name needs wrapped there.
    QSize sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const override;
    bool helpEvent(QHelpEvent* Event, QAbstractItemView* View, const QStyleOptionViewItem& Option,
                   const QModelIndex& Index) override;

    // Of Rows shown in Base: the widest a row's name, badge and left margin take on one line
    // (the largest int once one passes MostPx), and whether every name's font is as high as the
    // row's other parts. Rows of such a width are all one height in an item that wide (see
    // one_line_fits).
    std::pair<int, bool> one_line_extent(const QList<SectionRow>& Rows, const QFont& Base, int MostPx) const;
    // The widest extent that shows on one line in an item ItemWidth wide.
    static int one_line_extent_at_most(int ItemWidth);
    static bool one_line_fits(int Extent, int ItemWidth);
    // The height of a row whose name takes one line, in Base.
    int one_line_row_height(const QFont& Base) const;
    // How many of Rows have a name to wrap, in an item ItemWidth wide, that was not wrapped
    // at that width before; counted up to one more than Most.
    int rows_to_wrap(const QList<SectionRow>& Rows, const QFont& Base, int ItemWidth, int Most) const;

private:
    // The fonts of a row's parts in one base font, and what they measure.
    struct Fonts {
        QFont Base;
        QFont Names[2][2];  // [sub-section][bold]
        QString NameKeys[2][2];
        int NameHeights[2][2] = {};
        QFont Badge;
        QString BadgeKey;
        int PartsHeight = 0;  // the tallest of a row's parts besides its name
    };
    const Fonts& _fonts(const QFont& Base) const;
    // A text's width on one line, measured once per font.
    int _text_width(const QFont& Font, const QString& FontKey, const QString& Text) const;
    // The height of Row's name in an item ItemWidth wide; wrapped now unless measured before
    // or, without IsMeasuring, no value.
    std::optional<int> _name_height(const SectionRow& Row, const Fonts& Measured, int ItemWidth,
                                    bool IsMeasuring) const;

    mutable std::optional<Fonts> _fonts_measured[2];
    // Widths of names and badges on one line, by font and text.
    mutable QHash<QString, int> _text_widths;
    // Wrapped heights of names already measured, by font, name and the width they had.
    mutable QHash<QString, int> _name_heights;
};

// ---- Drag list ------------------------------------------------------------------------

// Rows whose names must be wrapped anew are laid out this many a turn of the event loop.
inline constexpr int ROWS_MEASURED_PER_TURN = 150;

// The checklist's list: one item per row, painted by SectionRowDelegate. Qt never moves a dropped row: a drop becomes
// SectionDropped(X, Y), "move X in front of Y" ("" for after the last section), and the screen moves the text.
class SectionsListWidget : public QListWidget {
    Q_OBJECT

public:
    explicit SectionsListWidget(QWidget* Parent = nullptr);

    void set_reorder_enabled(bool IsEnabled);
    // The name of the first draggable row from Row down; "" when none (after the last).
    QString before_name_for_row(int Row) const;
    // The part of a row at Position in the viewport, and that row (-1 for none).
    std::pair<int, SectionRowPart> part_at(const QPoint& Position) const;
    // Where Part of Row stands in the viewport; empty for a row without that part.
    QRect part_rect(int Row, SectionRowPart Part) const;
    // Lays the rows out again at once (their heights follow their names and states).
    void relayout_rows();
    // What the rows about to be laid out show: when every name fits on one line at the
    // list's width, every row has one height and the list lays them out from one row's
    // size, without measuring the others.
    void note_rows(const QList<SectionRow>& Rows);
    // Every row is known to be one line high at the list's width now.
    bool has_one_row_height() const;
    // Scrolls to Value, and back there as rows laid out in later turns make room for it.
    void keep_scroll(int Value);
    void doItemsLayout() override;

signals:
    void SectionDropped(const QString& Name, const QString& BeforeName);
    // A left-button press on a row's checkbox glyph or badge, before the list's own handling.
    void PartPressed(int Row, SectionRowPart Part);

protected:
    void startDrag(Qt::DropActions SupportedActions) override;
    void dropEvent(QDropEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    // The pointer's shape follows the part under it.
    void mouseMoveEvent(QMouseEvent* Event) override;
    // Where the drag of a drop event came from, and where the view's indicator stands;
    // overridable so that a drop can be replayed without a platform drag.
    virtual QObject* drop_source(const QDropEvent* Event) const;
    virtual DropIndicatorPosition drop_indicator_position() const;

private:
    friend class SectionsPanelProbe;

    // The row in front of which a drop lands.
    int _drop_row(const QDropEvent* Event) const;

    // The section whose drag this list started; "" outside a drag.
    QString _dragged_name;
    // Of the rows last noted: their widest one-line extent, and whether their names' fonts
    // are no higher than their other parts.
    int _widest_one_line_px = 0;
    bool _are_name_heights_equal = false;
    QList<SectionRow> _rows;
    // Where the list is to stand once the rows laid out in later turns reach it; -1 for none.
    int _kept_scroll = -1;
    void _on_scroll_range_changed();
};

// ---- Sections checklist ---------------------------------------------------------------

class SectionsPanel : public QWidget {
    Q_OBJECT
    friend class SectionsPanelProbe;

public:
    explicit SectionsPanel(QWidget* parent = nullptr);

    // Rebuilds every row from Sections (already in panel order), restoring the selection
    // by name. DraggableNames without a value lets every present top-level row drag.
    // While the pointer is over the list the rows keep their places (a click lands on the
    // row the writer aimed at); the new order follows once the pointer leaves.
    void render_sections(const QList<SectionStatus>& Sections, const QString& CurrentSectionName = QString(),
                         const QMap<QString, QString>& GenerationBadges = {},
                         const std::optional<QSet<QString>>& DraggableNames = std::nullopt);
    void set_reorder_enabled(bool IsEnabled);
    // The notes of the sections left empty for a reason, by row name: each is its row's
    // empty badge's tooltip from the next rendering on.
    void set_empty_notes(const QHash<QString, QString>& Notes) { _empty_notes = Notes; }
    // Swaps Generate for Pause and Cancel with the bar and the status line, and back.
    void set_generating(bool IsGenerating);
    // With AI drafting off, Generate's tooltip says the offline rules write the sections.
    void set_ai_drafting_off(bool IsOff);
    void set_generation_progress(int CurrentIndex, int Total, const QString& SectionName);
    void set_warming_up();
    // The rows of the last rendering on screen; 0 before the first.
    int row_count() const;
    // The line under the generation bar that tells what is being written; null once gone.
    QLabel* generation_status_label() const { return _generation_status_label; }

    bool eventFilter(QObject* Watched, QEvent* Event) override;

signals:
    void GenerateRequested(const QStringList& Names);
    // The "⚠ retry" badge of a section that failed was clicked.
    void RetryRequested(const QString& Name);
    void SectionMoveRequested(const QString& Name, const QString& BeforeName);
    void CustomSectionAddRequested(const QString& Name);
    void SectionCheckboxClicked(const QString& Name);
    void SectionJumpRequested(const QString& Name);
    void SectionRemoveRequested(const QString& Name);
    void PauseRequested();
    void ResumeRequested();
    void CancelRequested();

protected:
    void resizeEvent(QResizeEvent* Event) override;

public:
    struct RowState {
        bool IsPresent = false;
        bool HasBodyContent = false;
    };

    // A rendering whose order waits for the pointer to leave the list.
    struct Rendering {
        QList<SectionStatus> Sections;
        QString CurrentSectionName;
        QMap<QString, QString> GenerationBadges;
        std::optional<QSet<QString>> DraggableNames;
    };

private:
    // The selected rows' names in row order (every row of the last rendering qualifies).
    QStringList selected_generatable_names() const;

    std::optional<Rendering> _held_rendering;
    // The pointer stands over the list's rows (from its entry or a press until it leaves).
    bool _is_pointer_inside = false;
    bool _is_generating = false;
    bool _is_ai_drafting_off = false;
    bool _is_paused = false;
    QHash<QString, RowState> _row_state;
    QHash<QString, QString> _empty_notes;
    QPointer<QProgressBar> _progress_bar;
    QPointer<QLabel> _count_label;
    QPointer<SectionsListWidget> _list_widget;
    QPointer<QProgressBar> _generation_progress_bar;
    QPointer<QLabel> _generation_status_label;
    QTimer* _warming_up_timer = nullptr;  // tells a slow load, when the line still says loading
    QPointer<QPushButton> _generate_button;
    QPointer<QPushButton> _pause_button;
    QPointer<QPushButton> _cancel_button;
    QPointer<QPushButton> _add_custom_section_button;
    QLabel* _hint_label = nullptr;
    // What the page shows its content in, and that content: on a short screen it scrolls.
    QWidget* _page_scroll = nullptr;
    QWidget* _page_content = nullptr;
    // Whether the hint is folded into the list's tooltip for want of height.
    bool _is_hint_folded = false;
    void _fit_hint_to_height();
    // The list keeps room for SECTIONS_LIST_MIN_ROWS one-line rows in its font.
    void _keep_list_rows();

    void _build_ui();
    // Alt+Up / Alt+Down: the current row's section one draggable row up or down; false when
    // the key is not one of those.
    bool _move_current_by_key(int Key);
    // The item's section name, drag role, flags and what its row shows.
    static void _bind_item(QListWidgetItem& Item, const SectionRow& Row);
    void _render_rows(const QList<SectionStatus>& Sections, const QString& CurrentSectionName,
                      const QMap<QString, QString>& GenerationBadges,
                      const std::optional<QSet<QString>>& DraggableNames);
    bool _is_pointer_over_list() const;
    // Sections in the order their rows stand now; sections without a row go last.
    QList<SectionStatus> _in_shown_order(const QList<SectionStatus>& Sections) const;
    void _release_held_rendering();
    bool _add_row(const SectionStatus& Section, bool IsSubSection, bool IsCurrent, const QString& GenerationBadge,
                  bool Selected = false, bool IsDraggable = false);
    bool _is_present(const QString& Name) const;
    bool _is_generatable(const QString& Name) const;

    // Drag to reorder.
    void _on_section_dropped(const QString& Name, const QString& BeforeName);

    // Activation and the context menu.
    void _on_part_pressed(int Row, SectionRowPart Part);
    void _on_checkbox_clicked(const QString& Name);
    void _on_item_clicked(QListWidgetItem* Item);
    void _on_item_double_clicked(QListWidgetItem* Item);
    void _activate(const QString& Name);
    // The menu for the row at Position in the list's viewport, or null where none shows.
    std::unique_ptr<QMenu> _context_menu_at(const QPoint& Position);
    void _on_context_menu_requested(const QPoint& Position);
    // The prompt for a custom section's name, parented to the panel.
    std::unique_ptr<QInputDialog> _custom_section_dialog();
    void _on_add_custom_section_clicked();

    // Generate, Pause, Cancel.
    void _refresh_generate_button_text();
    int _generate_label_width() const;
    static QFont _bold_font(const QFont& Font);
    void _on_generate_clicked();
    void _on_pause_clicked();
    void _set_pause_button_state(bool IsPaused);
    int _queue_button_min_width(const QPushButton* Button) const;
};

// ---- Donor requirements ---------------------------------------------------------------

// The Donor Reqs tab: the linked grant call's points, the met ones struck through in grey.
class DonorReqsPanel : public QWidget {
    Q_OBJECT

public:
    explicit DonorReqsPanel(QWidget* parent = nullptr);

    // Replaces every row. An empty list shows one grey line: that no grant call is
    // linked, or, with IsGrantCallLinked, that the linked call lists no requirements.
    void set_requirements(const QList<QVariantMap>& Compliance, bool IsGrantCallLinked = false);
    // (Met, Total) of the given list.
    static std::pair<int, int> compliance_counts(const QList<QVariantMap>& Compliance);

    // The list of requirements, one row each.
    QListWidget* list_widget() const { return _list_widget; }

private:
    QPointer<QListWidget> _list_widget;
};
