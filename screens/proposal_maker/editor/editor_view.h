#pragma once

#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

#include "screens/proposal_maker/roles/maker_view.h"

class OpenProposal;
class ProposalEditor;
class QObject;
class QTextDocument;
class QWidget;
struct PageGeometry;
struct Proposal;

// The page editor, made and owned here, as the view roles and the widget that shows it: the
// screen and the preview hold this and never the editor itself. The widget goes with its Qt
// parent once it has one (the layout that shows it), with this otherwise. GUI thread only.
class EditorView final : public MakerView {
public:
    // The writer's view of Open's text: it shows the text whichever document holds it, and its
    // zoom follows the pane (the whole sheet width in view) until the writer sets one.
    static std::unique_ptr<EditorView> for_open_proposal(OpenProposal& Open);
    // A read-only view, a child of Parent, without ghost text: the editor's requests (writing
    // actions, header and footer editing, chart editing) reach no one until connected.
    static std::unique_ptr<EditorView> read_only(QWidget* Parent);
    ~EditorView() override;
    EditorView(const EditorView&) = delete;
    EditorView& operator=(const EditorView&) = delete;

    // Document pixels per centimetre of the sheets at 100 % zoom.
    static double px_per_cm();

    // The widget to lay out (the same as text_view()).
    QWidget* widget() const;
    // Lets go of the shown text, telling no one: a blank document of the editor's own takes its
    // place. What the owner of the text does before the text goes.
    void release_text();
    // Shows Document as it is, owned elsewhere, which keeps it alive while it is shown.
    void show_copy(QTextDocument& Document);

    // The proposal whose header and footer the sheets show; unset or returning nothing paints
    // no strips.
    void set_header_footer_source(std::function<const Proposal*()> Source);
    // The printed page the sheets show (the sheet, its margins and its strips).
    void set_page_geometry(const PageGeometry& Geometry);
    // Counts the pages of the text again now, and how many sheets there are, the cover included.
    int count_pages_now();
    // Saving a selection to the answer library, offered or shown disabled.
    void set_save_to_library_enabled(bool IsEnabled);
    // With AI drafting off, the writing actions' tooltips say what the offline rules do.
    void set_ai_drafting_off(bool IsOff);

    // The writer's requests, each calling its handler while Receiver lives: the caret moved; a
    // writing action on the selection (its key); the header or footer strip double-clicked; an
    // undo or redo step changed the sheets' margins (whether a redo); a chart or picture to edit
    // (its position and visual id).
    QMetaObject::Connection when_caret_moved(QObject* Receiver, std::function<void()> OnMoved);
    QMetaObject::Connection when_selection_action_requested(QObject* Receiver,
                                                            std::function<void(const QString&)> OnAction);
    QMetaObject::Connection when_header_footer_edit_requested(QObject* Receiver, std::function<void()> OnEdit);
    QMetaObject::Connection when_sheet_margins_stepped(QObject* Receiver, std::function<void(bool)> OnStepped);
    QMetaObject::Connection when_visual_edit_requested(QObject* Receiver,
                                                       std::function<void(int, const QString&)> OnEdit);

    // The editor itself, for the editor folder's own parts (the page set-up).
    ProposalEditor& editor() const;

    // MakerView.
    QTextCursor caret() const override;
    void set_caret(const QTextCursor& Cursor) override;
    void show_caret() override;
    void show_at_top(int Position) override;
    void focus_view() override;
    bool is_view_shown() const override;
    void undo_edit() override;
    void redo_edit() override;
    int page_of_block(const QTextBlock& Block) const override;
    int cover_page_count() override;
    bool is_page_count_settled() const override;
    bool is_page_recount_due() const override;
    int word_count() const override;
    int placeholder_count() const override;
    void refresh_placeholder_highlights() override;
    std::pair<int, int> page_position() override;
    void set_zoom_percent(int Percent) override;
    bool is_ghost_text_enabled() const override;
    void set_ghost_text_enabled(bool IsEnabled) override;
    QMetaObject::Connection when_pages_changed(QObject* Receiver, std::function<void(int)> OnCounted) override;
    QMetaObject::Connection when_pages_settled(QObject* Receiver, std::function<void(int)> OnSettled,
                                               Qt::ConnectionType Type) override;
    QMetaObject::Connection when_zoomed(QObject* Receiver, std::function<void(int)> OnZoomed) override;
    QMetaObject::Connection when_pasted(QObject* Receiver, std::function<void()> OnPasted) override;
    void set_context_menu_extender(std::function<void(QMenu*, QPoint)> Extender) override;

    // MakerViewLoading.
    std::unique_ptr<Hold> hold_load() override;
    std::unique_ptr<Hold> hold_restyle() override;
    void load_html(const QString& Html) override;
    void set_body_font(const QString& Family, double PointSize) override;

    // MakerPageOverlay.
    QTextEdit& text_view() override;
    int zoom_percent() const override;
    QRect caret_rect(const QTextCursor& Cursor) const override;
    void open_room(const QTextCursor& Anchor, int HeightPx) override;
    void close_room() override;
    QRect room_rect() const override;

private:
    explicit EditorView(ProposalEditor* Editor);

    QPointer<ProposalEditor> _editor;
};
