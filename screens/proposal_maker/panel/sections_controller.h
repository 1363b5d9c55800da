#pragma once

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "screens/proposal_maker/maker_context.h"
#include "screens/proposal_maker/roles/maker_role_names.h"
#include "services/document/proposal_sections.h"
#include "services/document/section_move.h"

class QTextBlock;
class QTimer;
class SectionsPanel;

// The sections of the open document as the maker sees them: the live checklist rows, the
// caret's section, heading levels, dragging a section into a new place, adopting the
// document's own headings, the debounced repaint of the panel; and the checklist's four
// actions (tick, add a custom section, jump, remove) with the caret placement and heading
// flash. GUI thread only.
class SectionsController : public QObject {
    Q_OBJECT

public:
    // SectionsPage is the right panel's Sections checklist.
    SectionsController(MakerContext& Document, MakerStatus& Status, MakerSaving& Saving, MakerPages& Pages,
                       MakerNavigation& Navigation, MakerDrafting& Drafting, MakerPanel& Panel,
                       MakerFirstPages& FirstPages, MakerImport& Import, MakerTemplates& Templates,
                       SectionsPanel* SectionsPage, QObject* Parent);

    // Every known section of the open document, detected afresh; empty with none open.
    // Sections keep their order while Generate or an import writes.
    bool is_section_order_locked() const;
    QList<SectionStatus> current_sections() const;
    // The section (or sub-section) that holds the caret; "" before the first heading.
    QString current_section_name(const QList<SectionStatus>& Sections) const;
    void refresh_sections();
    // Adds the body's own top-level headings that have no row yet to the proposal's
    // custom sections; true when it added any. Nothing is saved here.
    bool adopt_document_sections();
    // What adopt_document_sections and the detection would find, when Found was found for
    // the editor's document as it stands (the one built for the opening, unchanged since):
    // the proposal takes Found's custom names and Found's rows are the kept section list, so
    // no pass over the document is made here. False, with nothing changed, otherwise.
    bool adopt_found_sections(const OpenedSections& Found);
    // Keeps Found's rows as the section list again, for a document whose text is still the
    // one Found was found in (restyled since, say): the caller vouches for the text.
    bool keep_found_sections(const OpenedSections& Found);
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
    // The section list is kept between changes: a change that touches no heading block
    // moves the kept headings and looks again only at the body it fell in; any other
    // change, or other custom names or origin hints, detects the sections afresh.
    void _follow_document_change(int Position, int Removed, int Added);
    // After a change in the body under Heading (BodyHasText tells whether that body holds text
    // now): the rows whose sections hold it follow whether they hold written text.
    void _follow_written_text(const QTextBlock& Heading, int Removed, int Added,
                              const std::function<bool()>& BodyHasText);
    // Keeps the body start found by the last refresh past a change that cannot move it.
    void _follow_body_start(int Position, int Added);
    void _forget_kept_sections() const;
    // The proposal's custom section names as the checklist lists them: the title block's
    // text is never one of them.
    QStringList _custom_section_names() const;
    // The title block: a heading that opens the body and reads as the proposal's title.
    // Its start position (-1 when the document has none) and its text ("" then).
    int _title_heading_position() const;
    QString _title_heading_text() const;
    // body_start_position of the document; read once for a whole panel refresh, and not
    // again while the kept one holds.
    int _body_start() const;
    // Keeps Start as the body start until a change that can move it.
    void _keep_body_start(int Start);
    QSet<QString> _draggable_section_names(const QList<SectionStatus>& Sections) const;
    // Runs inside the move's edit block after the sections moved; an error leaves it.
    void _after_section_moved_in_edit_block();
    ContentsRowKey _import_contents_row_key() const;
    void _reorder_import_plan_to_document();
    void _focus_heading(int HeadingStartPosition);
    void _flash_heading_highlight(int HeadingStartPosition);
    // Where a new section's heading goes: at a section boundary, after the section that
    // holds the caret (with its sub-sections for a top-level heading), never inside a body.
    int _insertion_position(const QString& SectionName, const QList<SectionStatus>& Sections, int Level) const;
    // Inserts SectionName's heading (and one empty paragraph) at a section boundary; then
    // settles the first pages, repaints, focuses the heading and saves.
    void _insert_section_at_caret(const QString& SectionName, const QList<SectionStatus>& Sections, int Level);

    MakerContext& _document;
    MakerStatus& _status;
    MakerSaving& _saving;
    MakerPages& _pages;
    MakerNavigation& _navigation;
    MakerDrafting& _drafting;
    MakerPanel& _panel;
    MakerFirstPages& _first_pages;
    MakerImport& _import;
    MakerTemplates& _templates;
    SectionsPanel* _sections_panel = nullptr;
    QTimer* _panel_refresh_timer = nullptr;
    mutable std::optional<QList<SectionStatus>> _kept_sections;
    mutable QStringList _kept_custom_names;
    mutable OriginHintMap _kept_origin_hints;
    mutable int _kept_length = 0;  // the document's character count the kept list is for
    // The names of the kept list's sections that can be dragged (its top-level headings in
    // the body), found once per list: an edit that keeps the list keeps them.
    mutable std::optional<QSet<QString>> _kept_draggable;
    // The body start while a panel refresh runs (it reads the document and changes nothing).
    mutable std::optional<int> _refresh_body_start;
    // The body start the last refresh found, while no change could have moved it: it is read
    // from the cover, the Contents and the first written block after them, a walk of the
    // whole document. Changes from _kept_body_lookahead on, inside one paragraph of the
    // body's flow, keep it.
    std::optional<int> _kept_body_start;
    int _kept_body_lookahead = 0;
    int _kept_body_blocks = 0;
    // What the panel shows, without positions: the same again is not rendered again.
    QString _shown_rendering;
};
