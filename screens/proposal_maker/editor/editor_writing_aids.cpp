// ProposalEditor: placeholder highlighting, the floating selection toolbar and context
// menu, the text-change slot and ghost text.
#include <QAbstractButton>
#include <QAction>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>
#include <QTimer>
#include <algorithm>
#include <limits>
#include <memory>

#include "desktop/look/font_manager.h"
#include "desktop/look/theme.h"
#include "desktop/shortcuts.h"
#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/editor/words_ahead.h"
#include "screens/proposal_maker/maker_constants.h"
#include "services/document/proposal_text_format.h"
#include "utils/text_utils.h"
#include "widgets/accessibility.h"
#include "widgets/dialogs.h"

// ---------------------------------------------------------------------------------------
// Placeholders

namespace {

// The page's key for saving the selection to the Answer Library.
const QKeySequence SAVE_SNIPPET_KEYS(Qt::ALT | Qt::SHIFT | Qt::Key_L);

// True for a template's guide line, which shows in the editor only: print and every export
// drop it.
bool _is_guide_line(const QTextBlock& Block) {
    return Block.isValid() && Block.blockFormat().boolProperty(GUIDE_LINE_PROPERTY);
}

// A guide as the stored text holds it, by its opening words: read when its paragraph comes
// into the open text, never while the writer edits.
bool reads_as_guide(const QTextBlock& Block) {
    return trim_unicode(Block.text()).startsWith(TEMPLATE_GUIDE_PREFIX);
}

// The document's revision when mark_guide_lines_ahead marked its guides.
constexpr const char* GUIDES_AT_REVISION = "guidesMarkedAtRevision";

// The whole paragraph of a guide line with its paragraph break, for taking it out as one.
QTextCursor whole_guide(const QTextBlock& Guide) {
    QTextCursor Whole(Guide);
    if (Guide.next().isValid()) {
        Whole.setPosition(Guide.next().position(), QTextCursor::KeepAnchor);
    } else {
        Whole.setPosition(std::max(Guide.position() - 1, 0));
        Whole.setPosition(Guide.position() + Guide.length() - 1, QTextCursor::KeepAnchor);
    }
    return Whole;
}

// True for the italic caption under a picture or a table: a line wholly in italic right
// after a block that holds an image or stands in a table.
bool _is_caption_block(const QTextBlock& Block) {
    // The empty line a table leaves behind it is stepped over.
    QTextBlock Before = Block.previous();
    while (Before.isValid() && Before.length() <= 1 && QTextCursor(Before).currentTable() == nullptr) {
        Before = Before.previous();
    }
    if (!Before.isValid() || trim_unicode(Block.text()).isEmpty()) {
        return false;
    }
    for (QTextBlock::iterator Each = Block.begin(); !Each.atEnd(); ++Each) {
        const QTextFragment Fragment = Each.fragment();
        if (Fragment.isValid() && !trim_unicode(Fragment.text()).isEmpty() && !Fragment.charFormat().fontItalic()) {
            return false;
        }
    }
    if (QTextCursor(Before).currentTable() != nullptr) {
        return true;
    }
    for (QTextBlock::iterator Each = Before.begin(); !Each.atEnd(); ++Each) {
        if (Each.fragment().isValid() && Each.fragment().charFormat().isImageFormat()) {
            return true;
        }
    }
    return false;
}

}  // namespace

void ProposalEditor::refresh_placeholder_highlights() {
    if (_is_refreshing_placeholders || _placeholders_due_from < 0) {
        return;
    }
    // Only the blocks changed since the last marks are read: a long text holds the window
    // no longer for the marks than its changes take.
    QTextDocument* Document = document();
    const int Last = std::max(Document->characterCount() - 1, 0);
    const QTextBlock First = Document->findBlock(std::min(_placeholders_due_from, Last));
    const QTextBlock End =
        _placeholders_due_to >= Last ? QTextBlock() : Document->findBlock(_placeholders_due_to).next();
    // Both lists come from one reading, before the first change; formats move no text.
    const PlaceholderMarkChanges Changes = find_placeholder_mark_changes(First, End);
    _placeholders_due_from = -1;
    if (Changes.is_empty()) {
        return;
    }
    _is_refreshing_placeholders = true;
    try {
        apply_placeholder_mark_changes(*Document, Changes);
    } catch (...) {
        _is_refreshing_placeholders = false;
        throw;
    }
    _is_refreshing_placeholders = false;
}

void ProposalEditor::_note_change_for_placeholders(int Position, int Removed, int Added) {
    // The marks' own change is due for nothing, nor is the sheets' margins' (the root
    // frame's format, told as a change of the whole text).
    if (_is_refreshing_placeholders || _is_applying_page_layout) {
        return;
    }
    const int ChangeEnd = Position + Added;
    if (_placeholders_due_from < 0) {
        _placeholders_due_from = Position;
        _placeholders_due_to = ChangeEnd;
        return;
    }
    // What stood after the removed stretch moved by what the change added.
    int To = _placeholders_due_to;
    if (To != std::numeric_limits<int>::max()) {
        To = To >= Position + Removed ? To + Added - Removed : std::min(To, Position);
    }
    _placeholders_due_from = std::min(_placeholders_due_from, Position);
    _placeholders_due_to = std::max(To, ChangeEnd);
}

int ProposalEditor::placeholder_count() const {
    int Count = 0;
    auto Matches = PLACEHOLDER_PATTERN->globalMatch(toPlainText());
    while (Matches.hasNext()) {
        Matches.next();
        ++Count;
    }
    return Count;
}

// ---------------------------------------------------------------------------------------
// Floating selection toolbar and context menu

namespace {

// Keeps the keys away from the page while a button of the selection toolbar holds the focus
// (given by a screen reader or by code: the buttons take none from Tab or a click). The
// buttons are children of the page's viewport, so a key they leave would go on to the page
// and write over the selection. Escape and Tab hand the focus back to the page with the
// selection as it was; Space and Return press the button; every other key stops here.
class SelectionToolbarKeys : public QObject {
public:
    SelectionToolbarKeys(QWidget* Page, QObject* Parent) : QObject(Parent), _page(Page) {}

    bool eventFilter(QObject* Watched, QEvent* Event) override {
        if (Event->type() != QEvent::KeyPress && Event->type() != QEvent::KeyRelease) {
            return false;
        }
        auto* Key = static_cast<QKeyEvent*>(Event);
        if (Event->type() == QEvent::KeyPress) {
            switch (Key->key()) {
                case Qt::Key_Escape:
                case Qt::Key_Tab:
                case Qt::Key_Backtab:
                    _page->setFocus(Qt::OtherFocusReason);
                    break;
                case Qt::Key_Space:
                case Qt::Key_Return:
                case Qt::Key_Enter:
                    if (auto* Button = qobject_cast<QAbstractButton*>(Watched);
                        Button != nullptr && Button->isEnabled() && !Key->isAutoRepeat()) {
                        Button->click();
                    }
                    break;
                default:
                    break;
            }
        }
        Key->accept();
        return true;
    }

private:
    QWidget* _page;
};

}  // namespace

QWidget* ProposalEditor::_build_float_toolbar() {
    const QString Small = QString::number(FONTS["small"]);
    auto* Capsule = new QWidget(viewport());
    Capsule->setObjectName(QStringLiteral("SelectionToolbar"));
    Capsule->setAttribute(Qt::WA_StyledBackground, true);
    Capsule->setStyleSheet(QStringLiteral("QWidget#SelectionToolbar{background:") + COLORS["surface"] +
                           QStringLiteral("; border:1px solid ") + COLORS["border"] +
                           QStringLiteral("; border-radius:8px;}"));
    auto* DropShadow = new QGraphicsDropShadowEffect(Capsule);
    DropShadow->setBlurRadius(16);
    DropShadow->setOffset(0, 2);
    QColor ShadowColor(COLORS["text"]);
    ShadowColor.setAlpha(32);
    DropShadow->setColor(ShadowColor);
    Capsule->setGraphicsEffect(DropShadow);

    auto* Layout = new QHBoxLayout(Capsule);
    Layout->setContentsMargins(8, 3, 6, 3);
    Layout->setSpacing(2);
    auto* Label = new QLabel(QStringLiteral("AI"), Capsule);
    Label->setStyleSheet(QStringLiteral("color:") + COLORS["text_muted"] + QStringLiteral("; font-size:") + Small +
                         QStringLiteral("px; background:transparent; font-weight:600; padding:0px 4px;"));
    Layout->addWidget(Label);

    const auto button_style = [&Small](const QString& Color, const QString& Weight) {
        return QStringLiteral("QPushButton{color:") + Color +
               QStringLiteral("; background:transparent; border:1px solid transparent; border-radius:6px; font-size:") +
               Small + QStringLiteral("px;") + Weight +
               QStringLiteral(" padding:2px 7px;}QPushButton:hover{background:") + COLORS["surface_alt"] +
               QStringLiteral(";}QPushButton:focus{border:2px solid ") + COLORS["focus_ring"] + QStringLiteral(";}");
    };
    const QString ButtonStyle = button_style(COLORS["text"], QString());
    auto* Keys = new SelectionToolbarKeys(this, Capsule);
    const auto add_button = [&](const QString& Text, const QString& Key, const QString& Tooltip, const QString& Style,
                                const QKeySequence& CommandKeys = QKeySequence()) {
        auto* Button = new QPushButton(Text, Capsule);
        Button->setStyleSheet(Style);
        Button->setToolTip(Tooltip);
        if (!CommandKeys.isEmpty()) {
            // The command has a key of its own in the page, shown in its tooltip and offered with
            // it in the page's context menu; the key acts on a selection, as the button does.
            auto* Command = new QAction(strip_decoration(Text), this);
            Command->setShortcut(CommandKeys);
            Command->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            Command->setProperty(SELECTION_AI_ACTION_PROPERTY, true);
            connect(Command, &QAction::triggered, this, [this, Button, Key] {
                if (textCursor().hasSelection() && !isReadOnly() && Button->isEnabled()) {
                    emit SelectionActionRequested(Key);
                }
            });
            addAction(Command);
        }
        Button->setCursor(Qt::PointingHandCursor);
        // Out of the Tab chain, and a click leaves the caret in the page: the toolbar acts on
        // the page's selection, which keeps the focus.
        Button->setFocusPolicy(Qt::NoFocus);
        name_control(Button, strip_decoration(Text), Tooltip);
        Button->installEventFilter(Keys);
        connect(Button, &QPushButton::clicked, this, [this, Key] { emit SelectionActionRequested(Key); });
        Layout->addWidget(Button);
        return Button;
    };
    // Alt+Shift and the command's initial: no other key of the page, and never a character a
    // keyboard layout types with AltGr (Ctrl+Alt).
    const auto keyed = [](const QString& Tooltip, const QKeySequence& CommandKeys) {
        return Tooltip + QStringLiteral(" (") + CommandKeys.toString(QKeySequence::NativeText) + QStringLiteral(")");
    };
    const auto add_model_button = [&](const QString& Text, const QString& Key, const QString& Tooltip,
                                      Qt::Key Initial) {
        const QKeySequence CommandKeys(Qt::ALT | Qt::SHIFT | Initial);
        QPushButton* Button = add_button(Text, Key, keyed(Tooltip, CommandKeys), ButtonStyle, CommandKeys);
        _model_action_buttons.append({Button, keyed(Tooltip, CommandKeys)});
        return Button;
    };
    add_model_button(QStringLiteral("Rewrite"), QStringLiteral("rewrite"), QStringLiteral("Rewrite the selection"),
                     Qt::Key_R);
    add_model_button(QStringLiteral("Paraphrase"), QStringLiteral("paraphrase"),
                     QStringLiteral("Say the same thing in different words"), Qt::Key_P);
    const QKeySequence ShortenKeys(Qt::ALT | Qt::SHIFT | Qt::Key_S);
    add_button(QStringLiteral("Shorten"), QStringLiteral("shorten"),
               keyed(QStringLiteral("Make the selection shorter"), ShortenKeys), ButtonStyle, ShortenKeys);
    add_model_button(QStringLiteral("Expand"), QStringLiteral("expand"),
                     QStringLiteral("Lengthen this passage by at least 100 words \u2014 click again to add more"),
                     Qt::Key_E);
    QPushButton* Tone = add_model_button(QStringLiteral("Formal"), QStringLiteral("tone:Formal"),
                                         QStringLiteral("Rewrite the selection in a formal tone"), Qt::Key_F);
    Tone->setAccessibleName(QStringLiteral("Tone, formal"));
    auto* Divider = new QFrame(Capsule);
    Divider->setFixedSize(1, 16);
    Divider->setStyleSheet(QStringLiteral("background:") + COLORS["border"] + QStringLiteral("; border:none;"));
    Layout->addWidget(Divider);
    _save_snippet_button =
        add_button(SAVE_SNIPPET_LABEL, SAVE_SNIPPET_ACTION_KEY, SAVE_SNIPPET_TOOLTIP,
                   button_style(editor_look().SaveSnippetColor, QStringLiteral(" font-weight:600;")) +
                       QStringLiteral("QPushButton:disabled{color:") + COLORS["text_muted"] +
                       QStringLiteral("; font-weight:400;}"));
    _save_snippet_button->setObjectName(QStringLiteral("SaveSnippetButton"));
    _save_snippet_button->setAccessibleName(QStringLiteral("Save selection to the Answer Library"));
    // Its key of its own in the page (L for the library), outside the AI commands: it saves the
    // selection as the button does, while the library takes it.
    auto* SaveCommand = new QAction(SAVE_SNIPPET_MENU_LABEL, this);
    SaveCommand->setShortcut(SAVE_SNIPPET_KEYS);
    SaveCommand->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(SaveCommand, &QAction::triggered, this, [this] {
        if (textCursor().hasSelection() && !isReadOnly() && _is_save_to_library_enabled) {
            emit SelectionActionRequested(SAVE_SNIPPET_ACTION_KEY);
        }
    });
    addAction(SaveCommand);
    set_save_to_library_enabled(_is_save_to_library_enabled);
    return Capsule;
}

void ProposalEditor::set_ai_drafting_off(bool IsOff) {
    for (const auto& [Button, Tooltip] : _model_action_buttons) {
        const bool IsExpand = Button->text() == QLatin1String("Expand");
        Button->setToolTip(!IsOff ? Tooltip
                           : IsExpand
                               ? Tooltip + QStringLiteral("\nAI drafting is off: the offline rules add sentences from "
                                                          "your profile and neutral ones.")
                               : Tooltip + QStringLiteral("\nAI drafting is off: the offline rules spell out "
                                                          "contractions, shorten wordy phrases and apply your "
                                                          "profile\u2019s wording rules."));
    }
}

void ProposalEditor::set_save_to_library_enabled(bool IsEnabled) {
    _is_save_to_library_enabled = IsEnabled;
    if (_save_snippet_button != nullptr) {
        _save_snippet_button->setEnabled(IsEnabled);
        _save_snippet_button->setToolTip(IsEnabled ? SAVE_SNIPPET_TOOLTIP + QStringLiteral(" (") +
                                                         SAVE_SNIPPET_KEYS.toString(QKeySequence::NativeText) +
                                                         QStringLiteral(")")
                                                   : SAVE_SNIPPET_UNAVAILABLE_TOOLTIP);
        _save_snippet_button->setCursor(IsEnabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
}

void ProposalEditor::_on_selection_changed() {
    _selection_toolbar_timer->start(SELECTION_TOOLBAR_DELAY_MS);
}

void ProposalEditor::_reposition_float_toolbar() {
    const QTextCursor Cursor = textCursor();
    if (!Cursor.hasSelection() || isReadOnly()) {
        _float_toolbar->hide();
        return;
    }
    const QRect Rect = caret_rect(Cursor);
    // Above the selection's first line or below its last, never over a line of it: with the
    // caret at the end of a selection of several lines, a capsule above the caret's line
    // would stand over the lines just selected (often just typed).
    QTextCursor First(Cursor);
    First.setPosition(Cursor.selectionStart());
    QTextCursor Last(Cursor);
    Last.setPosition(Cursor.selectionEnd());
    const QRect Top = caret_rect(First);
    const QRect Bottom = caret_rect(Last);
    _float_toolbar->adjustSize();
    const int Width = _float_toolbar->width();
    const int Height = _float_toolbar->height();
    const int X = std::min(std::max(Rect.left(), 8), std::max(viewport()->width() - Width - 8, 0));
    const int Above = Top.top() - Height - 8;
    int Y = Above >= 4 ? Above : Bottom.bottom() + 8;
    if (Above < 4 && Bottom.bottom() < viewport()->height()) {
        // Held inside the view while the selection's end is in it; a selection running on
        // below the view (Select All) leaves the capsule beyond it, never pulled over the text.
        Y = std::min(Y, std::max(viewport()->height() - Height - 4, 0));
    }
    _float_toolbar->move(X, Y);
    _float_toolbar->show();
    _float_toolbar->raise();
}

void ProposalEditor::contextMenuEvent(QContextMenuEvent* Event) {
    std::unique_ptr<QMenu> Menu(createStandardContextMenu());
    // The menu's Undo and Redo leave the caret where the change was, as the keys do.
    for (QAction* Entry : Menu->actions()) {
        const bool IsUndo = Entry->objectName() == QLatin1String("edit-undo");
        if (IsUndo || Entry->objectName() == QLatin1String("edit-redo")) {
            disconnect(Entry, &QAction::triggered, nullptr, nullptr);
            connect(Entry, &QAction::triggered, this, [this, IsUndo] { _undo_or_redo(!IsUndo); });
        }
    }
    // The page's actions marked with Property, with their keys, in a sub-menu Title of their
    // own; none when there are none.
    const auto add_marked_actions = [this, &Menu](const char* Property, const QString& Title) {
        QMenu* Marked = nullptr;
        for (QAction* Entry : actions()) {
            if (Entry->property(Property).toBool()) {
                if (Marked == nullptr) {
                    Menu->addSeparator();
                    Marked = Menu->addMenu(Title);
                }
                Marked->addAction(Entry);
            }
        }
    };
    // The format commands, with their keys, for a writer who reaches the menu by its key.
    if (!isReadOnly()) {
        add_marked_actions(PAGE_FORMAT_ACTION_PROPERTY, QStringLiteral("Format"));
    }
    // A read-only view (the preview) saves nothing to the library.
    if (textCursor().hasSelection() && !isReadOnly()) {
        // The selection toolbar's commands, with their keys.
        add_marked_actions(SELECTION_AI_ACTION_PROPERTY, QStringLiteral("AI"));
        Menu->addSeparator();
        QAction* Save = Menu->addAction(SAVE_SNIPPET_MENU_LABEL);
        // Shown with the page's key for it; the page's own action answers the key.
        Save->setShortcut(SAVE_SNIPPET_KEYS);
        Save->setShortcutContext(Qt::WidgetShortcut);
        Save->setEnabled(_is_save_to_library_enabled);
        if (!_is_save_to_library_enabled) {
            Save->setToolTip(SAVE_SNIPPET_UNAVAILABLE_TOOLTIP);
            Menu->setToolTipsVisible(true);
        }
        connect(Save, &QAction::triggered, this, [this] { emit SelectionActionRequested(SAVE_SNIPPET_ACTION_KEY); });
    }
    if (_context_menu_extender) {
        try {
            _context_menu_extender(Menu.get(), viewport()->mapFromGlobal(Event->globalPos()));
        } catch (...) {
            // The owner's entries are extras: the menu opens with what it has.
        }
    }
    // Through the dialogs module, so that tests choose an entry without a person.
    exec_menu(*Menu, Event->globalPos());
}

// ---------------------------------------------------------------------------------------
// Text changes and ghost text

void ProposalEditor::set_ghost_text_enabled(bool IsEnabled) {
    _is_ghost_text_enabled = IsEnabled;
    if (!IsEnabled) {
        _hide_ghost_suggestion();
    }
}

void ProposalEditor::_on_text_changed() {
    _hide_ghost_suggestion();
    if (_is_ghost_text_enabled) {
        _ghost_timer->start(GHOST_TEXT_DEBOUNCE_MS);
    }
    if (_is_refreshing_placeholders) {
        return;
    }
    _page_break_timer->start(PAGE_BREAK_RECOMPUTE_MS);
    _placeholder_timer->start(PLACEHOLDER_REFRESH_MS);
}

void ProposalEditor::_maybe_show_ghost_suggestion() {
    if (!_is_ghost_text_enabled) {
        return;
    }
    const QTextCursor Cursor = textCursor();
    if (Cursor.position() != toPlainText().size()) {
        return;
    }
    QString BlockText = Cursor.block().text().toLower();
    while (!BlockText.isEmpty() && BlockText.back().isSpace()) {
        BlockText.chop(1);
    }
    for (const auto& [Trigger, Continuation] : GHOST_SUGGESTION_TRIGGERS) {
        if (BlockText.endsWith(Trigger)) {
            _ghost_suggestion = Continuation;
            const QRect Rect = caret_rect(Cursor);
            _ghost_label->setText(Continuation);
            _ghost_label->adjustSize();
            _ghost_label->move(Rect.right() + 2, Rect.top());
            _ghost_label->show();
            return;
        }
    }
    _hide_ghost_suggestion();
}

void ProposalEditor::_hide_ghost_suggestion() {
    _ghost_suggestion.clear();
    _ghost_label->hide();
}

void ProposalEditor::keyPressEvent(QKeyEvent* Event) {
    // Read-only, the keys only move the view (Page Down, Space, the arrows), and the base
    // handlers' scrolling is what the reader asked for.
    // The start of the text shows the first sheet from its top edge, its header band and
    // margin above the first line, as a word processor shows it.
    const bool IsToStart =
        Event->matches(QKeySequence::MoveToStartOfDocument) || Event->matches(QKeySequence::SelectStartOfDocument);
    if (isReadOnly()) {
        _key_press(Event);
        if (IsToStart) {
            verticalScrollBar()->setValue(verticalScrollBar()->minimum());
        }
        return;
    }
    if (_hold_key_for_count(*Event)) {
        Event->accept();
        return;
    }
    // The base handlers scroll to the caret as the one column places it; the page view
    // scrolls to it on its sheet instead.
    const QPoint Scroll(horizontalScrollBar()->value(), verticalScrollBar()->value());
    _key_press(Event);
    horizontalScrollBar()->setValue(Scroll.x());
    verticalScrollBar()->setValue(Scroll.y());
    ensure_caret_visible();
    if (IsToStart && textCursor().atStart()) {
        verticalScrollBar()->setValue(verticalScrollBar()->minimum());
    }
}

bool ProposalEditor::_hold_key_for_count(const QKeyEvent& Event) {
    if (_keys_held_for_count.empty()) {
        const bool IsToEnd =
            Event.matches(QKeySequence::MoveToEndOfDocument) || Event.matches(QKeySequence::SelectEndOfDocument);
        const QTextBlock Last = document()->lastBlock();
        const bool IsEndLaidOut = Last.layout() == nullptr || Last.layout()->lineCount() > 0 || !Last.isVisible();
        if (!IsToEnd || _page_count_walk == nullptr || document()->pageSize().isNull() || IsEndLaidOut) {
            return false;
        }
    }
    _keys_held_for_count.emplace_back(static_cast<QKeyEvent*>(Event.clone()));
    return true;
}

void ProposalEditor::_handle_held_keys() {
    for (const std::unique_ptr<QKeyEvent>& Key : std::exchange(_keys_held_for_count, {})) {
        keyPressEvent(Key.get());
    }
}

void ProposalEditor::undo_edit() {
    _undo_or_redo(false);
}

void ProposalEditor::redo_edit() {
    _undo_or_redo(true);
}

void ProposalEditor::_undo_or_redo(bool IsRedo) {
    QTextDocument* Document = document();
    if (isReadOnly() || !(IsRedo ? Document->isRedoAvailable() : Document->isUndoAvailable())) {
        return;
    }
    // The changed stretch as the document reports it: one range from the first change to the
    // end of the last, in the text as it is after the step.
    int ChangeEnd = -1;
    const QMetaObject::Connection Watch =
        connect(Document, &QTextDocument::contentsChange, this,
                [&ChangeEnd](int Position, int, int Added) { ChangeEnd = std::max(ChangeEnd, Position + Added); });
    QTextCursor Caret = textCursor();
    const QTextFrameFormat SheetBefore = Document->rootFrame()->frameFormat();
    if (IsRedo) {
        Document->redo(&Caret);
    } else {
        Document->undo(&Caret);
    }
    disconnect(Watch);
    const QTextFrameFormat SheetAfter = Document->rootFrame()->frameFormat();
    const bool IsSheetStep =
        SheetBefore.topMargin() != SheetAfter.topMargin() || SheetBefore.bottomMargin() != SheetAfter.bottomMargin() ||
        SheetBefore.leftMargin() != SheetAfter.leftMargin() || SheetBefore.rightMargin() != SheetAfter.rightMargin();
    if (ChangeEnd >= 0) {
        Caret.setPosition(std::clamp(ChangeEnd, 0, std::max(Document->characterCount() - 1, 0)));
    }
    setTextCursor(Caret);
    ensure_caret_visible();
    if (IsSheetStep) {
        emit SheetMarginsStepped(IsRedo);
    }
}

void ProposalEditor::_key_press(QKeyEvent* Event) {
    if (!isReadOnly() && (matches_action(*Event, Action::UNDO) || matches_action(*Event, Action::REDO))) {
        _undo_or_redo(matches_action(*Event, Action::REDO));
        Event->accept();
        return;
    }
    if (Event->key() == Qt::Key_Space && Event->modifiers() == Qt::NoModifier && _toggle_chosen_box()) {
        Event->accept();
        return;
    }
    if (Event->key() == Qt::Key_Tab && !_ghost_suggestion.isEmpty()) {
        const QString Suggestion = _ghost_suggestion;
        QTextCursor Cursor = textCursor();
        Cursor.beginEditBlock();
        Cursor.insertText(Suggestion);
        Cursor.endEditBlock();
        setTextCursor(Cursor);
        _hide_ghost_suggestion();
        Event->accept();
        return;
    }
    // In a table Tab goes on to the next cell and Shift+Tab back to the one before, as word
    // processors do; the first and last cells keep the caret.
    const bool IsCellKey = (Event->key() == Qt::Key_Tab || Event->key() == Qt::Key_Backtab) &&
                           !(Event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (IsCellKey && !isReadOnly() && textCursor().currentTable() != nullptr) {
        QTextTable* Table = textCursor().currentTable();
        const QTextTableCell Cell = Table->cellAt(textCursor());
        const bool IsForward = Event->key() == Qt::Key_Tab && !(Event->modifiers() & Qt::ShiftModifier);
        const QTextTableCell Next = Table->cellAt(IsForward ? Cell.lastCursorPosition().position() + 1
                                                            : Cell.firstCursorPosition().position() - 1);
        if (Next.isValid()) {
            setTextCursor(Next.firstCursorPosition());
        }
        Event->accept();
        return;
    }
    // Escape withdraws an offered suggestion; with none it goes on as usual.
    if (Event->key() == Qt::Key_Escape && !_ghost_suggestion.isEmpty()) {
        _hide_ghost_suggestion();
        Event->accept();
        return;
    }
    // Typing and deleting run in edit blocks, one block per run of keys, so the placeholder
    // pass that follows a pause can join the writer's edit instead of adding an undo step
    // of its own. A run ends when anything else changed the document or moved the caret.
    const Qt::KeyboardModifiers Commands = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    const bool IsTyping = !isReadOnly() && !(Event->modifiers() & Commands) &&
                          ((!Event->text().isEmpty() && Event->text().front().isPrint()) ||
                           Event->key() == Qt::Key_Backspace || Event->key() == Qt::Key_Delete);
    if (!isReadOnly() && _edit_guide_lines(*Event)) {
        Event->accept();
        return;
    }
    if (!IsTyping) {
        // A paragraph begun after a template's guide line is the writer's own: it starts in
        // the body type, not in the guide's grey italic. One begun after a caption starts
        // as a plain paragraph: upright and at the body's alignment.
        const bool IsEnter = Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter;
        // Enter anywhere on a guide line keeps the guide whole: the paragraph it begins is the
        // writer's own, after the guide (before it from the guide's start).
        if (IsEnter && !isReadOnly() && _is_guide_line(textCursor().block())) {
            QTextCursor Group(document());
            Group.beginEditBlock();
            _leave_guide_line();
            Group.endEditBlock();
            Event->accept();
            return;
        }
        const bool IsAtLineEnd = IsEnter && !isReadOnly() && !textCursor().hasSelection() && textCursor().atBlockEnd();
        const bool IsAfterGuide = IsAtLineEnd && _is_guide_line(textCursor().block());
        const bool IsAfterCaption = IsAtLineEnd && !IsAfterGuide && _is_caption_block(textCursor().block());
        QTextEdit::keyPressEvent(Event);
        if (IsAfterGuide && textCursor().block().text().isEmpty()) {
            _start_body_paragraph(textCursor());
        } else if (IsAfterCaption && textCursor().block().text().isEmpty()) {
            QTextCursor Fresh = textCursor();
            QTextBlockFormat Block = Fresh.blockFormat();
            Block.clearProperty(QTextFormat::BlockAlignment);
            Fresh.setBlockFormat(Block);
            QTextCharFormat Upright;
            Upright.setFontItalic(false);
            Fresh.mergeBlockCharFormat(Upright);
            setTextCursor(Fresh);
            mergeCurrentCharFormat(Upright);
        }
        return;
    }
    QTextCursor Group(document());
    const bool IsSameRun = _typing_run == std::make_pair(document()->revision(), textCursor().position());
    if (IsSameRun) {
        Group.joinPreviousEditBlock();
    } else {
        Group.beginEditBlock();
    }
    if (!Event->text().isEmpty() && Event->text().front().isPrint()) {
        _take_selection_over_guides();
        _leave_spacer_block();
        _leave_guide_line();
    }
    QTextEdit::keyPressEvent(Event);
    Group.endEditBlock();
    _typing_run = {document()->revision(), textCursor().position()};
}

void ProposalEditor::inputMethodEvent(QInputMethodEvent* Event) {
    if (Event->commitString().isEmpty()) {
        QTextEdit::inputMethodEvent(Event);
        return;
    }
    _mark_guide_lines();
    QTextCursor Group(document());
    Group.beginEditBlock();
    _take_selection_over_guides();
    _leave_spacer_block();
    _leave_guide_line();
    QTextEdit::inputMethodEvent(Event);
    Group.endEditBlock();
}

namespace {

// A blank block laid out one or two pixels high: room, not a line to write on.
bool is_spacer_block(const QTextBlock& Block) {
    const QTextBlockFormat Format = Block.blockFormat();
    // Qt reads a line height in pixels as the least height of the line.
    const int Type = Format.lineHeightType();
    return (Type == QTextBlockFormat::FixedHeight || Type == QTextBlockFormat::MinimumHeight) &&
           Format.lineHeight() <= 2.0 && is_blank_text(Block.text());
}

}  // namespace

void ProposalEditor::_leave_spacer_block() {
    QTextCursor Caret = textCursor();
    if (isReadOnly() || Caret.hasSelection() || !is_spacer_block(Caret.block())) {
        return;
    }
    QTextBlock Next = Caret.block().next();
    while (Next.isValid() && is_spacer_block(Next)) {
        Next = Next.next();
    }
    if (!Next.isValid()) {
        return;
    }
    Caret.setPosition(Next.position());
    setTextCursor(Caret);
}

void ProposalEditor::_leave_guide_line() {
    QTextCursor Caret = textCursor();
    if (isReadOnly() || !_is_guide_line(Caret.block())) {
        return;
    }
    if (Caret.hasSelection()) {
        // Words of the guide selected are never typed over: a selection inside the guide
        // line gives way to a paragraph after it; one reaching past the line is the writer's.
        const QTextBlock Line = Caret.block();
        const int End = Line.position() + Line.length() - 1;
        if (Caret.selectionStart() < Line.position() || Caret.selectionEnd() > End) {
            return;
        }
        Caret.setPosition(Caret.selectionEnd());
    }
    if (Caret.atBlockStart()) {
        Caret.insertBlock();
        Caret.movePosition(QTextCursor::PreviousBlock);
    } else {
        Caret.movePosition(QTextCursor::EndOfBlock);
        Caret.insertBlock();
    }
    _start_body_paragraph(Caret);
}

bool ProposalEditor::_edit_guide_lines(const QKeyEvent& Event) {
    _mark_guide_lines();
    const bool IsBackspace = Event.key() == Qt::Key_Backspace;
    const bool IsDelete = Event.key() == Qt::Key_Delete;
    const bool IsCut = Event.matches(QKeySequence::Cut);
    QTextCursor Caret = textCursor();
    if (!Caret.hasSelection()) {
        if (!IsBackspace && !IsDelete) {
            return false;
        }
        // Deleting into a guide, or from inside it, takes the whole guide: its words never
        // join a heading or the writer's paragraph, and no part of it is left to print.
        QTextBlock Guide = Caret.block();
        if (!_is_guide_line(Guide)) {
            Guide = IsBackspace && Caret.atBlockStart() ? Caret.block().previous()
                    : IsDelete && Caret.atBlockEnd()    ? Caret.block().next()
                                                        : QTextBlock();
        }
        if (!_is_guide_line(Guide)) {
            return false;
        }
        QTextCursor Whole = whole_guide(Guide);
        Whole.removeSelectedText();
        setTextCursor(Whole);
        return true;
    }
    const QTextBlock First = document()->findBlock(Caret.selectionStart());
    const QTextBlock Last = document()->findBlock(Caret.selectionEnd());
    const bool IsInOneGuide = First == Last && _is_guide_line(First);
    if (IsInOneGuide && (IsBackspace || IsDelete || IsCut)) {
        // Part of a guide deleted is the guide deleted.
        QTextCursor Whole = whole_guide(First);
        Whole.removeSelectedText();
        setTextCursor(Whole);
        return true;
    }
    if (IsInOneGuide || !(_is_guide_line(First) || _is_guide_line(Last))) {
        return false;
    }
    const bool IsText = !Event.text().isEmpty() && Event.text().front().isPrint() &&
                        !(Event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    const bool IsEnter = Event.key() == Qt::Key_Return || Event.key() == Qt::Key_Enter;
    if (IsCut) {
        // What is cut reaches over whole guides, so what stays holds none of one.
        setTextCursor(_selection_over_guides(Caret));
        return false;
    }
    if (IsText || !(IsBackspace || IsDelete || IsEnter)) {
        // Words typed over it take the guides in their own edit step.
        return false;
    }
    QTextCursor Group(document());
    Group.beginEditBlock();
    _take_selection_over_guides();
    if (IsEnter) {
        QTextCursor Break = textCursor();
        Break.insertBlock();
        setTextCursor(Break);
    }
    Group.endEditBlock();
    return true;
}

QTextCursor ProposalEditor::_selection_over_guides(QTextCursor Selection) const {
    int Start = Selection.selectionStart();
    int End = Selection.selectionEnd();
    const QTextBlock First = document()->findBlock(Start);
    const QTextBlock Last = document()->findBlock(End);
    if (_is_guide_line(First)) {
        Start = First.position();
    }
    if (_is_guide_line(Last) && End > Last.position()) {
        End = Last.position() + Last.length() - 1;
    }
    Selection.setPosition(Start);
    Selection.setPosition(End, QTextCursor::KeepAnchor);
    return Selection;
}

void ProposalEditor::_take_selection_over_guides() {
    QTextCursor Caret = textCursor();
    if (!Caret.hasSelection()) {
        return;
    }
    const QTextBlock First = document()->findBlock(Caret.selectionStart());
    const QTextBlock Last = document()->findBlock(Caret.selectionEnd());
    if (First == Last || (!_is_guide_line(First) && !_is_guide_line(Last))) {
        return;
    }
    Caret = _selection_over_guides(Caret);
    const int Start = Caret.selectionStart();
    int End = Caret.selectionEnd();
    if (_is_guide_line(First)) {
        // The guide the selection began in goes whole with its paragraph break; the rest of
        // the selection then lies in the writer's paragraphs.
        QTextCursor Whole = whole_guide(First);
        End -= Whole.selectionEnd() - Whole.selectionStart();
        Whole.removeSelectedText();
        Caret.setPosition(Start);
        Caret.setPosition(std::max(End, Start), QTextCursor::KeepAnchor);
        Caret.removeSelectedText();
        setTextCursor(Caret);
        return;
    }
    // It began in the writer's paragraph, which stays with its own format.
    QTextBlockFormat Kept = First.blockFormat();
    Caret.removeSelectedText();
    Caret.setBlockFormat(Kept);
    setTextCursor(Caret);
}

void mark_guide_lines_ahead(QTextDocument& Document) {
    const bool WasModified = Document.isModified();
    QTextCursor Cursor(&Document);
    for (QTextBlock Each = Document.begin(); Each.isValid(); Each = Each.next()) {
        if (!_is_guide_line(Each) && reads_as_guide(Each)) {
            Cursor.setPosition(Each.position());
            QTextBlockFormat Format = Each.blockFormat();
            Format.setProperty(GUIDE_LINE_PROPERTY, true);
            Cursor.setBlockFormat(Format);
        }
    }
    Document.setModified(WasModified);
    Document.setProperty(GUIDES_AT_REVISION, Document.revision());
}

bool ProposalEditor::_are_guides_marked_ahead() const {
    const QVariant Revision = document()->property(GUIDES_AT_REVISION);
    return Revision.isValid() && Revision.toInt() == document()->revision();
}

void ProposalEditor::_mark_guide_lines() {
    if (_guides_due_from < 0) {
        return;
    }
    QTextDocument* Document = document();
    const int Last = std::max(Document->characterCount() - 1, 0);
    const int To = _guides_due_to;
    QList<int> Guides;
    for (QTextBlock Each = Document->findBlock(std::min(_guides_due_from, Last));
         Each.isValid() && Each.position() <= To; Each = Each.next()) {
        if (!_is_guide_line(Each) && reads_as_guide(Each)) {
            Guides.append(Each.position());
        }
    }
    _guides_due_from = -1;
    if (Guides.isEmpty()) {
        return;
    }
    // The mark is of the open text only (the stored text never holds it): on a text with no
    // step to undo it adds none, and it leaves the text as modified as it was.
    const bool IsFresh = !Document->isUndoAvailable() && !Document->isRedoAvailable();
    const bool WasModified = Document->isModified();
    _is_marking_guides = true;
    const auto finish = [&] {
        if (IsFresh) {
            Document->setUndoRedoEnabled(true);
        }
        Document->setModified(WasModified);
        _is_marking_guides = false;
    };
    try {
        if (IsFresh) {
            Document->setUndoRedoEnabled(false);
        }
        QTextCursor Cursor(Document);
        if (!IsFresh) {
            Cursor.joinPreviousEditBlock();
        }
        for (const int Position : Guides) {
            Cursor.setPosition(Position);
            QTextBlockFormat Format = Cursor.blockFormat();
            Format.setProperty(GUIDE_LINE_PROPERTY, true);
            Cursor.setBlockFormat(Format);
        }
        if (!IsFresh) {
            Cursor.endEditBlock();
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

void ProposalEditor::_note_change_for_guides(int Position, int Removed, int Added) {
    (void)Removed;
    if (_is_marking_guides) {
        return;
    }
    const int ChangeEnd = Position + Added;
    if (_guides_due_from < 0) {
        _guides_due_from = Position;
        _guides_due_to = ChangeEnd;
        return;
    }
    if (_guides_due_to != std::numeric_limits<int>::max()) {
        _guides_due_to = _guides_due_to >= Position + Removed ? _guides_due_to + Added - Removed
                                                              : std::min(_guides_due_to, Position);
    }
    _guides_due_from = std::min(_guides_due_from, Position);
    _guides_due_to = std::max(_guides_due_to, ChangeEnd);
}

void ProposalEditor::_start_body_paragraph(QTextCursor Caret) {
    QTextBlockFormat Body = Caret.blockFormat();
    if (Body.hasProperty(GUIDE_LINE_PROPERTY)) {
        Body.clearProperty(GUIDE_LINE_PROPERTY);
        Caret.setBlockFormat(Body);
    }
    Caret.setBlockCharFormat(QTextCharFormat());
    setTextCursor(Caret);
    setCurrentCharFormat(QTextCharFormat());
}
