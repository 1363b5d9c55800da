#pragma once

#include <QDialog>
#include <QObject>
#include <QString>
#include <functional>

class QComboBox;
class QLineEdit;

// The keys of a dialog that holds typed changes until it saves. Enter accepts through the
// default button, except in a field that adds an item, where Enter adds the item. Escape,
// Cancel and closing the window all reach reject(), which asks before it drops what was
// typed ("Discard changes?", Cancel the default answer). Save first adds what is still typed
// in a field that adds an item, so nothing typed is lost. GUI thread only.

inline const QString DISCARD_CHANGES_TITLE = QStringLiteral("Discard changes?");
inline const QString DISCARD_CHANGES_TEXT = QStringLiteral("Close this dialog and lose what you typed?");

// The link between a field in which Enter adds an item (an editable drop-down beside its
// "+" button) and the step that adds it. Enter in the field adds the item and goes no further,
// so it never presses the dialog's default button; the field is emptied after each add. A
// child of the field.
class EnterAddsItem : public QObject {
    Q_OBJECT

public:
    // Add receives the field's trimmed text, never an empty one.
    EnterAddsItem(QComboBox* Field, std::function<void(const QString&)> Add);

    // The trimmed text typed in the field and not yet added; empty when there is none.
    QString pending_text() const;
    // Adds the pending text, as Enter does; nothing when there is none.
    void add_pending();

    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    QComboBox* _field;
    QLineEdit* _line_edit;
    std::function<void(const QString&)> _add;
};

// Adds what is still typed in every item-adding field inside Root.
void add_pending_items(QObject* Root);
// Whether an item-adding field inside Root holds typed text not yet added.
bool has_pending_items(const QObject* Root);

// Asks whether to drop the typed changes of Parent's dialog; true when the person chose
// Discard. Cancel is the default and Escape's answer.
bool confirm_discard_changes(QWidget* Parent);

class ChangesGuardedDialog : public QDialog {
    Q_OBJECT

public:
    using QDialog::QDialog;

    // Closes the dialog unsaved; asks first while has_unsaved_changes().
    void reject() override;

protected:
    // Whether something was typed or changed since the dialog was shown.
    virtual bool has_unsaved_changes() const = 0;
};
