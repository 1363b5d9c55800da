#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>
#include <Qt>
#include <array>
#include <functional>

class QAction;
class QKeyEvent;
class QShortcut;
class QWidget;

#if defined(Q_OS_WIN) && defined(DELETE)
#undef DELETE  // winnt.h names an access right DELETE
#endif

// Application shortcuts by meaning; Qt maps each to the running platform's standard keys.
enum class Action { NEW, OPEN, SAVE, SAVE_AS, EXPORT, FIND, UNDO, REDO, PREFERENCES, CLOSE, QUIT, HELP, DELETE };

inline constexpr std::array<Action, 13> ALL_ACTIONS{
    Action::NEW,  Action::OPEN,        Action::SAVE,  Action::SAVE_AS, Action::EXPORT, Action::FIND,  Action::UNDO,
    Action::REDO, Action::PREFERENCES, Action::CLOSE, Action::QUIT,    Action::HELP,   Action::DELETE};

// What each action is: its text value, the platform's standard key it takes and its label.
struct ActionEntry {
    Action TheAction;
    const char* Value;
    QKeySequence::StandardKey Key;
    const char* Label;
};

// The only place that knows which keys an action has. EXPORT takes the platform's Print key.
inline constexpr ActionEntry ACTION_TABLE[] = {
    {Action::NEW, "new", QKeySequence::New, "New proposal"},
    {Action::OPEN, "open", QKeySequence::Open, "Open proposal"},
    {Action::SAVE, "save", QKeySequence::Save, "Save"},
    {Action::SAVE_AS, "save_as", QKeySequence::SaveAs, "Save as"},
    {Action::EXPORT, "export", QKeySequence::Print, "Export"},
    {Action::FIND, "find", QKeySequence::Find, "Search"},
    {Action::UNDO, "undo", QKeySequence::Undo, "Undo"},
    {Action::REDO, "redo", QKeySequence::Redo, "Redo"},
    {Action::PREFERENCES, "preferences", QKeySequence::Preferences, "Settings"},
    {Action::CLOSE, "close", QKeySequence::Close, "Close window"},
    {Action::QUIT, "quit", QKeySequence::Quit, "Quit Tallowmere"},
    {Action::HELP, "help", QKeySequence::HelpContents, "Help"},
    {Action::DELETE, "delete", QKeySequence::Delete, "Delete"},
};

// The action's text value: its name in lower case ("save_as").
QString action_value(Action TheAction);

// User-facing names of the actions: LABELS[Action::FIND] is "Search".
struct LabelsView {
    QString operator[](Action TheAction) const;
    bool contains(Action TheAction) const;
};
inline constexpr LabelsView LABELS{};

// All of these run on the GUI thread.

// The platform's first binding for the action's standard key; empty where it has none.
QKeySequence key_sequence(Action TheAction);
// Every key that means the action here: the platform's bindings and, for redo, both Ctrl+Y
// and Ctrl+Shift+Z, which some platforms' tables leave out (X11 under GNOME has no Ctrl+Y);
// for quit, Ctrl+Q where the platform lists no key.
QList<QKeySequence> action_keys(Action TheAction);
// Whether Event is one of action_keys(TheAction).
bool matches_action(const QKeyEvent& Event, Action TheAction);
// Display form of the keys in the platform's own notation ("Ctrl+S", "⌘S"); empty without keys.
QString shortcut_hint(Action TheAction);
// A shortcut on Owner (owned by it, ended with it) calling Slot; nullptr when the action
// has no keys on this platform. The window context lets two windows each bind the same key.
QShortcut* bind(QWidget* Owner, Action TheAction, std::function<void()> Slot,
                Qt::ShortcutContext Context = Qt::WindowShortcut);
// Tooltip text: "Save (Ctrl+S)", or the bare label without keys.
QString describe(Action TheAction);
// Sets the action's keys (when it has any) and, with WithLabel, its label as the text of
// QtAction. Returns QtAction.
QAction* apply_to_action(QAction* QtAction, Action TheAction, bool WithLabel = true);
