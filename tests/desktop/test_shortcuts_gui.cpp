/*
 * Checks the keyboard shortcuts from the action table through to a key press in a real window.
 * Expected names, labels and keys are compared with what the lookup functions return, then bind
 * and apply_to_action are tried on widgets and menu items, including an action that has no key.
 * Two sets of keys are involved: key_sequence gives the single key that is shown and bound, while
 * action_keys and matches_action accept a wider list. Results depend on the platform's key table,
 * so the literal key texts are checked on Linux only.
 */
#include <gtest/gtest.h>
#include <QAction>
#include <QKeyEvent>
#include <QPointer>
#include <QShortcut>
#include <QTest>
#include <QWidget>
#include <memory>

#include "desktop/shortcuts.h"

namespace {

// An action whose standard key this platform leaves unbound, if there is one.
std::optional<Action> action_without_keys() {
    // Returns the first entry without bindings, in table order. Where each action has a key the
    // result is empty and the test that uses it is skipped.
    for (const auto& Entry : ACTION_TABLE) {
        if (QKeySequence::keyBindings(Entry.Key).isEmpty()) {
            return Entry.TheAction;
        }
    }
    return std::nullopt;
}

}  // namespace

// Every action by its name, its label, the platform's standard key it takes and, on Linux,
// the key a writer presses and reads in its tooltip: written out here, not read from the
// program's own table, so a key or a name changed there shows.
TEST(Shortcuts, EachActionHasItsNameLabelAndKey) {
    const struct {
        Action TheAction;
        const char* Value;
        const char* Label;
        QKeySequence::StandardKey Key;
        const char* LinuxHint;  // Qt's key table on Linux; "" where it binds none
    } Cases[] = {
        {Action::NEW, "new", "New proposal", QKeySequence::New, "Ctrl+N"},
        {Action::OPEN, "open", "Open proposal", QKeySequence::Open, "Ctrl+O"},
        {Action::SAVE, "save", "Save", QKeySequence::Save, "Ctrl+S"},
        {Action::SAVE_AS, "save_as", "Save as", QKeySequence::SaveAs, ""},
        {Action::EXPORT, "export", "Export", QKeySequence::Print, "Ctrl+P"},
        {Action::FIND, "find", "Search", QKeySequence::Find, "Ctrl+F"},
        {Action::UNDO, "undo", "Undo", QKeySequence::Undo, "Ctrl+Z"},
        {Action::REDO, "redo", "Redo", QKeySequence::Redo, "Ctrl+Y"},
        {Action::PREFERENCES, "preferences", "Settings", QKeySequence::Preferences, ""},
        {Action::CLOSE, "close", "Close window", QKeySequence::Close, "Ctrl+F4"},
        {Action::QUIT, "quit", "Quit Tallowmere", QKeySequence::Quit, ""},
        {Action::HELP, "help", "Help", QKeySequence::HelpContents, "F1"},
        {Action::DELETE, "delete", "Delete", QKeySequence::Delete, "Del"},
    };
    // Compares counts only: a new action fails here until it gets a row above, but a row listed
    // twice in place of another would not be noticed by this line.
    ASSERT_EQ(std::size(Cases), ALL_ACTIONS.size());
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Value);
        const QString Label = QString::fromUtf8(Case.Label);
        // value(0) on an empty list gives an empty key sequence, not an error, so actions without
        // a binding go through the same checks as the others.
        const QKeySequence First = QKeySequence::keyBindings(Case.Key).value(0);
        EXPECT_EQ(action_value(Case.TheAction), QString::fromLatin1(Case.Value));
        EXPECT_EQ(LABELS[Case.TheAction], Label);
        EXPECT_EQ(key_sequence(Case.TheAction), First);
        EXPECT_EQ(shortcut_hint(Case.TheAction), First.toString(QKeySequence::NativeText));
        // With a key the text is, for example, "Save (Ctrl+S)"; without one it is the bare label,
        // with no empty brackets after it.
        EXPECT_EQ(
            describe(Case.TheAction),
            First.isEmpty() ? Label : QStringLiteral("%1 (%2)").arg(Label, First.toString(QKeySequence::NativeText)));
#if defined(Q_OS_LINUX)
        // The checks above take their expectation from Qt's table and would follow any change in
        // it. These compare with written-out text, so such a change shows.
        const QString Hint = QString::fromLatin1(Case.LinuxHint);
        EXPECT_EQ(shortcut_hint(Case.TheAction), Hint);
        EXPECT_EQ(describe(Case.TheAction), Hint.isEmpty() ? Label : Label + QStringLiteral(" (") + Hint + u')');
#endif
    }
#if defined(Q_OS_LINUX)
    // Redo has several bindings; only the first is used, as one key.
    ASSERT_GT(QKeySequence::keyBindings(QKeySequence::Redo).size(), 1);
    // count() is the number of key combinations pressed one after another within one sequence, so
    // 1 rules out several bindings having been joined into a chord.
    EXPECT_EQ(key_sequence(Action::REDO).count(), 1);
#endif
}

TEST(Shortcuts, BindingOnAWidgetAndAMenuItem) {
    // Held on the heap so that the test can destroy it halfway and see what happens to the
    // shortcut.
    auto Owner = std::make_unique<QWidget>();
    int Saves = 0;
    QPointer<QShortcut> Bound = bind(Owner.get(), Action::SAVE, [&Saves] { ++Saves; });
    ASSERT_NE(Bound, nullptr);
    EXPECT_EQ(Bound->parent(), Owner.get());
    EXPECT_EQ(Bound->key(), key_sequence(Action::SAVE));
    EXPECT_EQ(Bound->context(), Qt::WindowShortcut);
    // Emitting the signal directly tests the callback alone, with no need for a shown or active
    // window.
    emit Bound->activated();
    EXPECT_EQ(Saves, 1);
    EXPECT_EQ(bind(
                  Owner.get(), Action::FIND, [] {}, Qt::ApplicationShortcut)
                  ->context(),
              Qt::ApplicationShortcut);
    Owner.reset();
    EXPECT_TRUE(Bound.isNull());  // ends with its owner

    QAction MenuItem(QStringLiteral("Old text"));
    EXPECT_EQ(apply_to_action(&MenuItem, Action::EXPORT), &MenuItem);
    EXPECT_EQ(MenuItem.text(), QStringLiteral("Export"));
    EXPECT_EQ(MenuItem.shortcut(), key_sequence(Action::EXPORT));
    // With false as the last argument only the key changes: the item keeps the text Export while
    // taking the key of Find.
    EXPECT_EQ(apply_to_action(&MenuItem, Action::FIND, false), &MenuItem);
    EXPECT_EQ(MenuItem.text(), QStringLiteral("Export"));
    EXPECT_EQ(MenuItem.shortcut(), key_sequence(Action::FIND));
}

TEST(Shortcuts, ActionWithoutKeysIsLabelOnly) {
    const std::optional<Action> Unbound = action_without_keys();
    if (!Unbound) {
        GTEST_SKIP() << "every standard key is bound on this platform";
    }
    EXPECT_TRUE(key_sequence(*Unbound).isEmpty());
    EXPECT_EQ(shortcut_hint(*Unbound), QString());
    EXPECT_EQ(describe(*Unbound), LABELS[*Unbound]);

    QWidget Owner;
    bool Called = false;
    // For an action without a key, bind returns null and leaves no shortcut object on the owner,
    // so callers must be ready for a null result.
    EXPECT_EQ(bind(&Owner, *Unbound, [&Called] { Called = true; }), nullptr);
    EXPECT_TRUE(Owner.findChildren<QShortcut*>().isEmpty());
    EXPECT_FALSE(Called);

    QAction MenuItem(QStringLiteral("Old text"));
    // The item gets a key beforehand to show that an unbound action replaces the text but does not
    // clear a shortcut that is already there.
    MenuItem.setShortcut(QKeySequence(QStringLiteral("Ctrl+K")));
    apply_to_action(&MenuItem, *Unbound);
    EXPECT_EQ(MenuItem.shortcut(), QKeySequence(QStringLiteral("Ctrl+K")));
    EXPECT_EQ(MenuItem.text(), LABELS[*Unbound]);
}

TEST(Shortcuts, OnlyTheActiveWindowReceivesTheKey) {
    QWidget First;
    QWidget Second;
    int FirstSaves = 0;
    int SecondSaves = 0;
    // Both windows bind the same key. The default window context keeps them apart; with the
    // application-wide context both would match and Qt would treat the key as ambiguous.
    bind(&First, Action::SAVE, [&FirstSaves] { ++FirstSaves; });
    bind(&Second, Action::SAVE, [&SecondSaves] { ++SecondSaves; });
    First.show();
    Second.show();
    Second.activateWindow();
    // The window system activates a window in its own time, so the key is sent only after the
    // wait; otherwise it could arrive while the shortcut is not yet in force.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Second));
    QTest::keySequence(&Second, key_sequence(Action::SAVE));
    EXPECT_EQ(FirstSaves, 0);
    EXPECT_EQ(SecondSaves, 1);
}

TEST(Shortcuts, RedoIsCtrlYAndCtrlShiftZWhateverThePlatformTable) {
    // Tests for containment, not equality: the two fixed keys must be present and so must each
    // platform binding, while further keys are allowed.
    const QList<QKeySequence> Redo = action_keys(Action::REDO);
    EXPECT_TRUE(Redo.contains(QKeySequence(QStringLiteral("Ctrl+Y"))));
    EXPECT_TRUE(Redo.contains(QKeySequence(QStringLiteral("Ctrl+Shift+Z"))));
    for (const QKeySequence& Platform : QKeySequence::keyBindings(QKeySequence::Redo)) {
        EXPECT_TRUE(Redo.contains(Platform)) << Platform.toString().toStdString();
    }
    const QKeyEvent CtrlY(QEvent::KeyPress, Qt::Key_Y, Qt::ControlModifier);
    const QKeyEvent CtrlZ(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(matches_action(CtrlY, Action::REDO));
    // Ctrl+Z differs from the accepted Ctrl+Shift+Z only by Shift, so modifiers have to match
    // exactly or undo would also count as redo.
    EXPECT_FALSE(matches_action(CtrlZ, Action::REDO));
    EXPECT_TRUE(matches_action(CtrlZ, Action::UNDO));
}

TEST(Shortcuts, QuitIsCtrlQAndCloseTakesEveryPlatformKey) {
    // On Linux the table above expects no hint for Quit, yet Ctrl+Q must still work: a key can be
    // accepted without being displayed.
    EXPECT_TRUE(action_keys(Action::QUIT).contains(QKeySequence(QStringLiteral("Ctrl+Q"))));
    for (const QKeySequence& Platform : QKeySequence::keyBindings(QKeySequence::Close)) {
        EXPECT_TRUE(action_keys(Action::CLOSE).contains(Platform)) << Platform.toString().toStdString();
    }
    const QKeyEvent CtrlQ(QEvent::KeyPress, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_TRUE(matches_action(CtrlQ, Action::QUIT));
}
