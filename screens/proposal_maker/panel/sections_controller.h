#pragma once

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "services/document/proposal_sections.h"
#include "services/document/section_move.h"

class MakerContext;
class MakerFirstPages;
class MakerImport;
class MakerNavigation;
class MakerPanel;
class MakerStatus;
class QTextBlock;
class QTimer;
class SectionsPanel;

// The Sections checklist: it shows the open proposal's sections, the caret's section, the
// generation's marks and the order lock, and follows them through the open proposal's
// signals (typing and the caret after a pause, the marks and an opening at once); and the
// checklist's actions (tick, add a custom section, jump, remove, drag a section into a new
// place) with the caret placement and heading flash. GUI thread only.
class SectionsController : public QObject {
    Q_OBJECT

public:
    // SectionsPage is the right panel's Sections checklist.
    SectionsController(MakerContext& Document, MakerStatus& Status, MakerNavigation& Navigation, MakerPanel& Panel,
                       MakerFirstPages& FirstPages, MakerImport& Import, SectionsPanel* SectionsPage, QObject* Parent);

    // Shows the sections as they stand now.
    void refresh_sections();
    static int heading_level_for(const QString& Name);

    // The panel repaint that follows typing and the caret, 120 ms after the last request.
    void schedule_sections_refresh();
    void on_cursor_moved();
    QTimer* refresh_timer() const { return _panel_refresh_timer; }

    // The checklist's requests. A tick jumps to a section that is there and inserts the
    // heading of one that is not.
    void tick_section(const QString& SectionName);
    void on_custom_section_add_requested(const QString& SectionName);
    void on_section_jump_requested(const QString& SectionName);
    void on_section_remove_requested(const QString& SectionName);
    void on_section_move_requested(const QString& SectionName, const QString& BeforeName);

signals:
    // Each refresh has shown the sections with the caret in SectionName ("" before the
    // first heading).
    void SectionsShown(const QString& SectionName);

private:
    bool _is_alive() const;
    void _perform_panel_refresh();
    // Runs inside the move's edit block after the sections moved (their numbers, the
    // Contents rows with them); an error leaves it.
    void _after_section_moved_in_edit_block();
    ContentsRowKey _import_contents_row_key() const;
    void _reorder_import_plan_to_document();
    void _focus_heading(int HeadingStartPosition);
    void _flash_heading_highlight(int HeadingStartPosition);
    // Where a new section's heading goes: at a section boundary, after the section that
    // holds the caret (with its sub-sections for a top-level heading), never inside a body.
    int _insertion_position(const QString& SectionName, const QList<SectionStatus>& Sections, int Level) const;
    // Inserts SectionName's heading (and one empty paragraph) at a section boundary, tells the
    // open proposal the structural change (the first pages settle, it is stored), repaints
    // and focuses the heading.
    void _insert_section_at_caret(const QString& SectionName, const QList<SectionStatus>& Sections, int Level);

    MakerContext& _document;
    MakerStatus& _status;
    MakerNavigation& _navigation;
    MakerPanel& _panel;
    MakerFirstPages& _first_pages;
    MakerImport& _import;
    SectionsPanel* _sections_panel = nullptr;
    QTimer* _panel_refresh_timer = nullptr;
    // What the panel shows, without positions: the same again is not rendered again.
    struct ShownRow {
        QString Name;
        QString Origin;
        bool IsPresent = false;
        bool HasWrittenText = false;
        bool IsCustom = false;
        int DuplicateCount = 0;
        int SubSectionCount = 0;
        bool IsDraggable = false;
        bool operator==(const ShownRow&) const = default;
    };
    struct ShownRendering {
        QString CurrentName;
        bool IsReorderEnabled = true;
        QList<ShownRow> Rows;
        QMap<QString, QString> Badges;
        QHash<QString, QString> EmptyNotes;
        bool operator==(const ShownRendering&) const = default;
    };
    ShownRendering _shown_rendering;
};
