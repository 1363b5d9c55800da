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
    for (const auto& Entry : ACTION_TABLE) {
        if (QKeySequence::keyBindings(Entry.Key).isEmpty()) {
            return Entry.TheAction;
        }
    }
    return std::nullopt;
}

}  // namespace

TEST(Shortcuts, EachMeaningTakesThePlatformsFirstKey) {
    ASSERT_EQ(std::size(ACTION_TABLE), ALL_ACTIONS.size());
    for (const auto& Entry : ACTION_TABLE) {
        const QString Label = QString::fromUtf8(Entry.Label);
        const QList<QKeySequence> Bindings = QKeySequence::keyBindings(Entry.Key);
        const QKeySequence First = Bindings.value(0);
        EXPECT_EQ(action_value(Entry.TheAction), QString::fromLatin1(Entry.Value));
        EXPECT_EQ(LABELS[Entry.TheAction], Label);
        EXPECT_EQ(key_sequence(Entry.TheAction), First) << Entry.Value;
        EXPECT_EQ(shortcut_hint(Entry.TheAction), First.toString(QKeySequence::NativeText)) << Entry.Value;
        EXPECT_EQ(
            describe(Entry.TheAction),
            First.isEmpty() ? Label : QStringLiteral("%1 (%2)").arg(Label, First.toString(QKeySequence::NativeText)))
            << Entry.Value;
    }
}

TEST(Shortcuts, KeysOnLinux) {
#if defined(Q_OS_LINUX)
    const struct {
        Action TheAction;
        const char* Hint;
        const char* Tooltip;
    } Cases[] = {
        {Action::SAVE, "Ctrl+S", "Save (Ctrl+S)"},
        {Action::NEW, "Ctrl+N", "New proposal (Ctrl+N)"},
        {Action::OPEN, "Ctrl+O", "Open proposal (Ctrl+O)"},
        {Action::EXPORT, "Ctrl+P", "Export (Ctrl+P)"},
        {Action::FIND, "Ctrl+F", "Search (Ctrl+F)"},
        {Action::UNDO, "Ctrl+Z", "Undo (Ctrl+Z)"},
        {Action::HELP, "F1", "Help (F1)"},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(shortcut_hint(Case.TheAction), QString::fromLatin1(Case.Hint));
        EXPECT_EQ(describe(Case.TheAction), QString::fromLatin1(Case.Tooltip));
    }
    EXPECT_TRUE(describe(Action::QUIT).startsWith(QLatin1String("Quit Tallowmere")));
    // Redo has several bindings; only the first is used, as one key.
    ASSERT_GT(QKeySequence::keyBindings(QKeySequence::Redo).size(), 1);
    EXPECT_EQ(key_sequence(Action::REDO).count(), 1);
#else
    GTEST_SKIP() << "Linux key names";
#endif
}

TEST(Shortcuts, BindingOnAWidgetAndAMenuItem) {
    auto Owner = std::make_unique<QWidget>();
    int Saves = 0;
    QPointer<QShortcut> Bound = bind(Owner.get(), Action::SAVE, [&Saves] { ++Saves; });
    ASSERT_NE(Bound, nullptr);
    EXPECT_EQ(Bound->parent(), Owner.get());
    EXPECT_EQ(Bound->key(), key_sequence(Action::SAVE));
    EXPECT_EQ(Bound->context(), Qt::WindowShortcut);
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
    EXPECT_EQ(bind(&Owner, *Unbound, [&Called] { Called = true; }), nullptr);
    EXPECT_TRUE(Owner.findChildren<QShortcut*>().isEmpty());
    EXPECT_FALSE(Called);

    QAction MenuItem(QStringLiteral("Old text"));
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
    bind(&First, Action::SAVE, [&FirstSaves] { ++FirstSaves; });
    bind(&Second, Action::SAVE, [&SecondSaves] { ++SecondSaves; });
    First.show();
    Second.show();
    Second.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Second));
    QTest::keySequence(&Second, key_sequence(Action::SAVE));
    EXPECT_EQ(FirstSaves, 0);
    EXPECT_EQ(SecondSaves, 1);
}

TEST(Shortcuts, RedoIsCtrlYAndCtrlShiftZWhateverThePlatformTable) {
    const QList<QKeySequence> Redo = action_keys(Action::REDO);
    EXPECT_TRUE(Redo.contains(QKeySequence(QStringLiteral("Ctrl+Y"))));
    EXPECT_TRUE(Redo.contains(QKeySequence(QStringLiteral("Ctrl+Shift+Z"))));
    for (const QKeySequence& Platform : QKeySequence::keyBindings(QKeySequence::Redo)) {
        EXPECT_TRUE(Redo.contains(Platform)) << Platform.toString().toStdString();
    }
    const QKeyEvent CtrlY(QEvent::KeyPress, Qt::Key_Y, Qt::ControlModifier);
    const QKeyEvent CtrlZ(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(matches_action(CtrlY, Action::REDO));
    EXPECT_FALSE(matches_action(CtrlZ, Action::REDO));
    EXPECT_TRUE(matches_action(CtrlZ, Action::UNDO));
}

TEST(Shortcuts, QuitIsCtrlQAndCloseTakesEveryPlatformKey) {
    EXPECT_TRUE(action_keys(Action::QUIT).contains(QKeySequence(QStringLiteral("Ctrl+Q"))));
    for (const QKeySequence& Platform : QKeySequence::keyBindings(QKeySequence::Close)) {
        EXPECT_TRUE(action_keys(Action::CLOSE).contains(Platform)) << Platform.toString().toStdString();
    }
    const QKeyEvent CtrlQ(QEvent::KeyPress, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_TRUE(matches_action(CtrlQ, Action::QUIT));
}
