// The page editor behind the view roles: the screen's writer's view of the open proposal and
// the preview's read-only view answer the roles from it.
#include "screens/proposal_maker/editor/editor_view.h"

#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/maker_constants.h"
#include "screens/proposal_maker/open_proposal.h"
#include "services/document/print_layout.h"

#include <QSettings>
#include <QSignalBlocker>

namespace {

// A hold of the editor's, as the view role hands it out.
template <typename Scope>
class EditorHold : public MakerView::Hold {
public:
    // The scope is built with the hold and destroyed with it, so it lasts exactly as long as the
    // caller keeps the pointer. A result of hold_load() or hold_restyle() that is not kept ends
    // its scope in the same statement.
    explicit EditorHold(ProposalEditor& Editor) : _scope(Editor) {}

private:
    Scope _scope;
};

}  // namespace

// Private, so an EditorView comes from one of the two factories, each of which makes the editor
// first. The QPointer turns null when Qt deletes the widget, which the destructor relies on.
EditorView::EditorView(ProposalEditor* Editor) : _editor(Editor) {}

std::unique_ptr<EditorView> EditorView::for_open_proposal(OpenProposal& Open) {
    auto* Editor = new ProposalEditor;
    // The editor shows the open proposal's text, whichever document holds it.
    Editor->show_document(&Open.text());
    // Qt drops this connection when either object is destroyed, so nothing here has to disconnect
    // it.
    QObject::connect(&Open, &OpenProposal::TextReplaced, Editor, &ProposalEditor::show_document);
    // The writer's page is the page view from the start: its column, taken from the sheet,
    // is set while the text is still empty. Set at the first opening, it would lay the whole
    // text out at once, a long table in one turn.
    Editor->set_page_geometry(page_geometry(Proposal()));
    // The maker opens at the zoom the writer last chose, at any screen scale; until one is
    // chosen, with the whole sheet width in view, also on a laptop screen.
    bool IsChosen = false;
    // A missing key or a text that is no number leaves IsChosen false. The test for more than 0
    // also turns away a stored 0 or negative: "120" opens at 120 %, "-5" and "abc" follow the
    // pane.
    const int Chosen = QSettings().value(EDITOR_ZOOM_SETTINGS_KEY).toInt(&IsChosen);
    if (IsChosen && Chosen > 0) {
        Editor->set_zoom_percent(Chosen);
    } else {
        Editor->set_zoom_follows_pane(true);
    }
    // The constructor is private, out of reach of std::make_unique.
    return std::unique_ptr<EditorView>(new EditorView(Editor));
}

std::unique_ptr<EditorView> EditorView::read_only(QWidget* Parent) {
    auto* Editor = new ProposalEditor(Parent);
    // Read-only alone would not stop the suggestions: _on_text_changed() starts the ghost timer
    // for any text change while ghost text is enabled, whoever made the change.
    Editor->set_ghost_text_enabled(false);
    Editor->setReadOnly(true);
    return std::unique_ptr<EditorView>(new EditorView(Editor));
}

EditorView::~EditorView() {
    // Laid out, the editor goes with its parent; never laid out, with this.
    if (_editor && _editor->parent() == nullptr) {
        delete _editor.data();
    }
}

double EditorView::px_per_cm() {
    return DOCUMENT_PX_PER_CM;
}

// Null once Qt has destroyed the editor. The other members use the pointer untested, so they may
// be called only while the widget lives.
QWidget* EditorView::widget() const {
    return _editor;
}

ProposalEditor& EditorView::editor() const {
    return *_editor;
}

void EditorView::release_text() {
    // Blocks what the editor emits, until the end of this method; signals of the document still
    // reach the editor's slots.
    const QSignalBlocker Quiet(_editor.data());
    _editor->show_document(nullptr);
}

void EditorView::show_copy(QTextDocument& Document) {
    _editor->setDocument(&Document);
}

void EditorView::set_header_footer_source(std::function<const Proposal*()> Source) {
    _editor->set_header_footer_source(std::move(Source));
}

void EditorView::set_page_geometry(const PageGeometry& Geometry) {
    _editor->set_page_geometry(Geometry);
}

int EditorView::count_pages_now() {
    // The recount must come before the read: a text change only starts a timer for the page
    // breaks, so the count may still be that of an earlier text.
    _editor->recompute_page_breaks();
    return _editor->page_count();
}

// One flag rules the toolbar button, the page's key and the context menu's entry.
void EditorView::set_save_to_library_enabled(bool IsEnabled) {
    _editor->set_save_to_library_enabled(IsEnabled);
}

// The buttons stay enabled and send the same keys. Shorten is not among the model's buttons, so
// its tooltip never changes.
void EditorView::set_ai_drafting_off(bool IsOff) {
    _editor->set_ai_drafting_off(IsOff);
}

QMetaObject::Connection EditorView::when_caret_moved(QObject* Receiver, std::function<void()> OnMoved) {
    return QObject::connect(_editor, &QTextEdit::cursorPositionChanged, Receiver, std::move(OnMoved));
}

// The toolbar's buttons, their page keys and the menu's save entry all arrive here, told apart by
// key alone, such as "shorten" or "tone:Formal". The selection is not passed along.
QMetaObject::Connection EditorView::when_selection_action_requested(QObject* Receiver,
                                                                    std::function<void(const QString&)> OnAction) {
    return QObject::connect(_editor, &ProposalEditor::SelectionActionRequested, Receiver, std::move(OnAction));
}

QMetaObject::Connection EditorView::when_header_footer_edit_requested(QObject* Receiver, std::function<void()> OnEdit) {
    return QObject::connect(_editor, &ProposalEditor::HeaderFooterEditRequested, Receiver, std::move(OnEdit));
}

// Sent by _undo_or_redo() after the step is done and the caret placed, and only if a margin of the
// root frame differs from before.
QMetaObject::Connection EditorView::when_sheet_margins_stepped(QObject* Receiver, std::function<void(bool)> OnStepped) {
    return QObject::connect(_editor, &ProposalEditor::SheetMarginsStepped, Receiver, std::move(OnStepped));
}

QMetaObject::Connection EditorView::when_visual_edit_requested(QObject* Receiver,
                                                               std::function<void(int, const QString&)> OnEdit) {
    return QObject::connect(_editor, &ProposalEditor::VisualEditRequested, Receiver, std::move(OnEdit));
}

// ---- MakerView ------------------------------------------------------------------------

QTextCursor EditorView::caret() const {
    // A copy: moving it leaves the view's caret alone until set_caret() hands it back.
    return _editor->textCursor();
}

void EditorView::set_caret(const QTextCursor& Cursor) {
    _editor->setTextCursor(Cursor);
}

void EditorView::show_caret() {
    _editor->ensure_caret_visible();
}

void EditorView::show_at_top(int Position) {
    _editor->show_at_top(Position);
}

void EditorView::focus_view() {
    _editor->setFocus(Qt::OtherFocusReason);
}

bool EditorView::is_view_shown() const {
    return _editor->isVisible();
}

// Does nothing on a read-only view or with no step left. The caret goes to the end of the changed
// stretch: a change reported at 40 with 5 characters added puts it at 45.
void EditorView::undo_edit() {
    _editor->undo_edit();
}

void EditorView::redo_edit() {
    _editor->redo_edit();
}

int EditorView::page_of_block(const QTextBlock& Block) const {
    return _editor->page_of_block(Block);
}

int EditorView::cover_page_count() {
    return _editor->cover_page_count();
}

bool EditorView::is_page_count_settled() const {
    return _editor->is_page_count_settled();
}

bool EditorView::is_page_recount_due() const {
    return _editor->is_page_recount_due();
}

int EditorView::word_count() const {
    return _editor->word_count();
}

// Searches the whole plain text at each call, so it does not depend on highlights that are still
// due.
int EditorView::placeholder_count() const {
    return _editor->placeholder_count();
}

// Reads only the blocks changed since the last marks. With 100 to 110 due, 5 characters inserted
// at 50 make it 50 to 115.
void EditorView::refresh_placeholder_highlights() {
    _editor->refresh_placeholder_highlights();
}

std::pair<int, int> EditorView::page_position() {
    return _editor->page_position();
}

void EditorView::set_zoom_percent(int Percent) {
    _editor->set_writers_zoom_percent(Percent);
}

bool EditorView::is_ghost_text_enabled() const {
    return _editor->is_ghost_text_enabled();
}

// Turning it off also hides a suggestion on show; turning it on offers none until the text next
// changes.
void EditorView::set_ghost_text_enabled(bool IsEnabled) {
    _editor->set_ghost_text_enabled(IsEnabled);
}

QMetaObject::Connection EditorView::when_pages_changed(QObject* Receiver, std::function<void(int)> OnCounted) {
    return QObject::connect(_editor, &ProposalEditor::PageCountChanged, Receiver, std::move(OnCounted));
}

QMetaObject::Connection EditorView::when_pages_settled(QObject* Receiver, std::function<void(int)> OnSettled,
                                                       Qt::ConnectionType Type) {
    // A queued Type runs the handler from Receiver's event loop, after the emitting code has gone
    // on. Qt::UniqueConnection does not work with a function object.
    return QObject::connect(_editor, &ProposalEditor::PageCountSettled, Receiver, std::move(OnSettled), Type);
}

QMetaObject::Connection EditorView::when_zoomed(QObject* Receiver, std::function<void(int)> OnZoomed) {
    return QObject::connect(_editor, &ProposalEditor::ZoomChanged, Receiver, std::move(OnZoomed));
}

QMetaObject::Connection EditorView::when_pasted(QObject* Receiver, std::function<void()> OnPasted) {
    return QObject::connect(_editor, &ProposalEditor::ContentPasted, Receiver, std::move(OnPasted));
}

// Called at each opening, after the editor's own entries are in; the point is in viewport
// coordinates. The menu is destroyed once it closes, so Extender must not keep the pointer. An
// exception it throws is swallowed and the menu still opens.
void EditorView::set_context_menu_extender(std::function<void(QMenu*, QPoint)> Extender) {
    _editor->set_context_menu_extender(std::move(Extender));
}

// ---- MakerViewLoading -----------------------------------------------------------------

std::unique_ptr<MakerView::Hold> EditorView::hold_load() {
    return std::make_unique<EditorHold<ProposalEditor::LoadScope>>(*_editor);
}

std::unique_ptr<MakerView::Hold> EditorView::hold_restyle() {
    return std::make_unique<EditorHold<ProposalEditor::RestyleScope>>(*_editor);
}

void EditorView::load_html(const QString& Html) {
    _editor->load_html(Html);
}

void EditorView::set_body_font(const QString& Family, double PointSize) {
    _editor->set_body_font(Family, PointSize);
}

// ---- MakerPageOverlay -----------------------------------------------------------------

QTextEdit& EditorView::text_view() {
    return *_editor;
}

int EditorView::zoom_percent() const {
    return _editor->zoom_percent();
}

// In viewport coordinates: the selection toolbar, a child of the viewport, is placed by the same
// rectangle.
QRect EditorView::caret_rect(const QTextCursor& Cursor) const {
    return _editor->caret_rect(Cursor);
}

void EditorView::open_room(const QTextCursor& Anchor, int HeightPx) {
    _editor->open_room(Anchor, HeightPx);
}

void EditorView::close_room() {
    _editor->close_room();
}

QRect EditorView::room_rect() const {
    return _editor->room_rect();
}
