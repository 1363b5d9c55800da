#pragma once

#include <QFont>
#include <QHash>
#include <QLabel>
#include <QList>
#include <QListWidget>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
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
class QMouseEvent;
class QProgressBar;
class QPushButton;
class QResizeEvent;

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
// The outline of a checklist row, drawn around its row widget.
inline constexpr int ROW_ITEM_BORDER_PX = 1;

extern const QString GENERATE_LABEL_NONE;
extern const QString GENERATE_TOOLTIP_NONE;
// Added to Generate's tooltip while AI drafting is off.
extern const QString AI_OFF_GENERATE_NOTE;
extern const QString DRAG_HANDLE_TEXT;
extern const QString DRAG_HANDLE_TOOLTIP;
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
extern const QString ADD_CUSTOM_SECTION_LABEL;
extern const QString ADD_CUSTOM_SECTION_TITLE;
extern const QString ADD_CUSTOM_SECTION_PROMPT;
inline constexpr int CUSTOM_SECTION_DIALOG_MIN_WIDTH_PX = 360;
extern const QString REMOVE_SECTION_ACTION_TEXT;
extern const QString WARMING_UP_TEXT;
extern const QString DUPLICATE_BADGE_TOOLTIP;
extern const QString EMPTY_BADGE_TOOLTIP;

extern const QString NO_GRANT_CALL_REQUIREMENTS_TEXT;
extern const QString NO_REQUIREMENTS_LISTED_TEXT;

// The Generate button's (label, tooltip) for the chosen names in the given order. The
// label is elided at the right to WidthPx in Font; a width of 0 or less, or no font,
// keeps it whole.
std::pair<QString, QString> generate_button_text(const QStringList& Names, int WidthPx,
                                                 const std::optional<QFont>& Font);

// ---- Row widget -----------------------------------------------------------------------

// A label that reports a left-button press; the checklist's checkbox glyph.
class ClickableLabel : public QLabel {
    Q_OBJECT

public:
    explicit ClickableLabel(QWidget* Parent = nullptr);

signals:
    void Clicked();

protected:
    void mousePressEvent(QMouseEvent* Event) override;
};

// One checklist row: drag handle, checkbox glyph, the section's name and one badge.
class SectionRowWidget : public QWidget {
    Q_OBJECT

public:
    explicit SectionRowWidget(const QString& SectionName, bool IsSubSection = false, bool IsDraggable = false,
                              QWidget* parent = nullptr);

    // Paints the section's state onto the row. The badge shown is the first that holds
    // of: the generation badge, the duplicate warning, the empty warning (present
    // without text), the origin badge (present).
    void set_state(bool IsPresent, const QString& Origin, const QString& GenerationBadge = QString(),
                   bool IsCurrent = false, bool IsDuplicate = false, bool HasBodyContent = true);

    // Makes the row stand for another section (or the same one at another level), keeping
    // its widgets; set_state paints its state afterwards.
    void set_section(const QString& SectionName, bool IsSubSection, bool IsDraggable);

    // The height the row needs at Width: its name wrapped into what the other parts leave.
    int height_for_width(int Width) const;

    // The section the row stands for.
    const QString& name() const { return _name; }
    QLabel* drag_handle_label() const { return _drag_handle_label; }
    ClickableLabel* checkbox_label() const { return _checkbox_label; }
    QLabel* name_label() const { return _name_label; }
    // Clicking it asks for the section again while it reads GENERATION_BADGE_RETRY.
    ClickableLabel* badge_label() const { return _badge_label; }

private:
    QString _name;
    bool _is_sub_section = false;
    QLabel* _drag_handle_label = nullptr;
    ClickableLabel* _checkbox_label = nullptr;
    QLabel* _name_label = nullptr;
    ClickableLabel* _badge_label = nullptr;
};

// ---- Drag list ------------------------------------------------------------------------

// The checklist's list. Qt never moves a dropped row: a drop becomes SectionDropped(X, Y),
// "move X in front of Y" ("" for after the last section), and the screen moves the text.
class SectionsListWidget : public QListWidget {
    Q_OBJECT

public:
    explicit SectionsListWidget(QWidget* Parent = nullptr);

    void set_reorder_enabled(bool IsEnabled);
    // The name of the first draggable row from Row down; "" when none (after the last).
    QString before_name_for_row(int Row) const;

signals:
    void SectionDropped(const QString& Name, const QString& BeforeName);

protected:
    void startDrag(Qt::DropActions SupportedActions) override;
    void dropEvent(QDropEvent* Event) override;
    // Where the drag of a drop event came from, and where the view's indicator stands;
    // overridable so that a drop can be replayed without a platform drag.
    virtual QObject* _drop_source(const QDropEvent* Event) const;
    virtual DropIndicatorPosition _drop_indicator_position() const;

private:
    friend class SectionsPanelProbe;

    // The row in front of which a drop lands.
    int _drop_row(const QDropEvent* Event) const;

    // The section whose drag this list started; "" outside a drag.
    QString _dragged_name;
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
    QPointer<QProgressBar> _progress_bar;
    QPointer<QLabel> _count_label;
    QPointer<SectionsListWidget> _list_widget;
    QPointer<QProgressBar> _generation_progress_bar;
    QPointer<QLabel> _generation_status_label;
    QPointer<QPushButton> _generate_button;
    QPointer<QPushButton> _pause_button;
    QPointer<QPushButton> _cancel_button;
    QPointer<QPushButton> _add_custom_section_button;
    QLabel* _hint_label = nullptr;

    void _build_ui();
    // The item's section name, drag role and flags.
    static void _bind_item(QListWidgetItem& Item, const QString& Name, bool IsDraggable);
    void _render_rows(const QList<SectionStatus>& Sections, const QString& CurrentSectionName,
                      const QMap<QString, QString>& GenerationBadges,
                      const std::optional<QSet<QString>>& DraggableNames);
    bool _is_pointer_over_list() const;
    // Sections in the order their rows stand now; sections without a row go last.
    QList<SectionStatus> _in_shown_order(const QList<SectionStatus>& Sections) const;
    void _release_held_rendering();
    // Gives every row the list's width and the height its wrapped name needs there.
    void _fit_rows();
    bool _add_row(const SectionStatus& Section, bool IsSubSection, bool IsCurrent, const QString& GenerationBadge,
                  bool Selected = false, bool IsDraggable = false);
    bool _is_present(const QString& Name) const;
    bool _is_generatable(const QString& Name) const;

    // Drag to reorder.
    void _on_section_dropped(const QString& Name, const QString& BeforeName);

    // Activation and the context menu.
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
