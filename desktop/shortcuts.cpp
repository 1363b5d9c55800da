#include "desktop/shortcuts.h"

#include <QAction>
#include <QKeyEvent>
#include <QShortcut>
#include <QWidget>

namespace {

const ActionEntry* entry(Action TheAction) {
    for (const ActionEntry& Entry : ACTION_TABLE) {
        if (Entry.TheAction == TheAction) {
            return &Entry;
        }
    }
    return nullptr;
}

QString label_of(Action TheAction) {
    return LABELS.contains(TheAction) ? LABELS[TheAction] : action_value(TheAction);
}

}  // namespace

QString action_value(Action TheAction) {
    const ActionEntry* Entry = entry(TheAction);
    return Entry != nullptr ? QString::fromLatin1(Entry->Value) : QString();
}

QString LabelsView::operator[](Action TheAction) const {
    const ActionEntry* Entry = entry(TheAction);
    return Entry != nullptr ? QString::fromUtf8(Entry->Label) : QString();
}

bool LabelsView::contains(Action TheAction) const {
    return entry(TheAction) != nullptr;
}

QKeySequence key_sequence(Action TheAction) {
    const ActionEntry* Entry = entry(TheAction);
    // Constructing from a standard key keeps only the platform's first binding.
    return Entry != nullptr ? QKeySequence(Entry->Key) : QKeySequence();
}

QList<QKeySequence> action_keys(Action TheAction) {
    const ActionEntry* Entry = entry(TheAction);
    if (Entry == nullptr) {
        return {};
    }
    QList<QKeySequence> Keys = QKeySequence::keyBindings(Entry->Key);
    // Quit is Ctrl+Q in every desktop program, also where the platform's table lists nothing.
    if (TheAction == Action::QUIT && Keys.isEmpty()) {
        Keys.append(QKeySequence(Qt::CTRL | Qt::Key_Q));
    }
    if (TheAction == Action::REDO) {
        for (const QKeySequence& Always :
             {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)}) {
            if (!Keys.contains(Always)) {
                Keys.append(Always);
            }
        }
    }
    return Keys;
}

bool matches_action(const QKeyEvent& Event, Action TheAction) {
    const QKeySequence Pressed(Event.keyCombination());
    return action_keys(TheAction).contains(Pressed);
}

QString shortcut_hint(Action TheAction) {
    return key_sequence(TheAction).toString(QKeySequence::NativeText);
}

QShortcut* bind(QWidget* Owner, Action TheAction, std::function<void()> Slot, Qt::ShortcutContext Context) {
    const QKeySequence Sequence = key_sequence(TheAction);
    if (Sequence.isEmpty()) {
        return nullptr;
    }
    auto* TheShortcut = new QShortcut(Sequence, Owner);
    TheShortcut->setContext(Context);
    QObject::connect(TheShortcut, &QShortcut::activated, Owner, [Slot = std::move(Slot)]() { Slot(); });
    return TheShortcut;
}

QString describe(Action TheAction) {
    const QString Hint = shortcut_hint(TheAction);
    const QString Label = label_of(TheAction);
    return Hint.isEmpty() ? Label : QStringLiteral("%1 (%2)").arg(Label, Hint);
}

QAction* apply_to_action(QAction* QtAction, Action TheAction, bool WithLabel) {
    const QKeySequence Sequence = key_sequence(TheAction);
    if (!Sequence.isEmpty()) {
        QtAction->setShortcut(Sequence);
    }
    if (WithLabel) {
        QtAction->setText(label_of(TheAction));
    }
    return QtAction;
}
