#include "widgets/changes_dialog.h"

#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <functional>
#include <utility>

#include "utils/text_utils.h"
#include "widgets/dialogs.h"

EnterAddsItem::EnterAddsItem(QComboBox* Field, std::function<void(const QString&)> Add)
    : QObject(Field), _field(Field), _line_edit(Field->lineEdit()), _add(std::move(Add)) {
    Field->setInsertPolicy(QComboBox::NoInsert);
    if (_line_edit != nullptr) {
        _line_edit->installEventFilter(this);
    }
    Field->installEventFilter(this);
}

QString EnterAddsItem::pending_text() const {
    return _field->isEditable() ? trim_unicode(_field->currentText()) : QString();
}

void EnterAddsItem::add_pending() {
    const QString Text = pending_text();
    if (Text.isEmpty()) {
        return;
    }
    _add(Text);
    _field->setCurrentIndex(-1);
    _field->clearEditText();
}

bool EnterAddsItem::eventFilter(QObject* Watched, QEvent* Event) {
    if ((Watched == _line_edit || Watched == _field) && Event->type() == QEvent::KeyPress) {
        const auto* Key = static_cast<QKeyEvent*>(Event);
        if ((Key->key() == Qt::Key_Return || Key->key() == Qt::Key_Enter) &&
            (Key->modifiers() & ~Qt::KeyboardModifiers(Qt::KeypadModifier)) == Qt::KeyboardModifiers()) {
            add_pending();
            return true;
        }
    }
    return false;
}

void add_pending_items(QObject* Root) {
    for (EnterAddsItem* Adder : Root->findChildren<EnterAddsItem*>()) {
        Adder->add_pending();
    }
}

bool has_pending_items(const QObject* Root) {
    for (const EnterAddsItem* Adder : Root->findChildren<EnterAddsItem*>()) {
        if (!Adder->pending_text().isEmpty()) {
            return true;
        }
    }
    return false;
}

bool confirm_discard_changes(QWidget* Parent) {
    return ask_question(Parent, DISCARD_CHANGES_TITLE, DISCARD_CHANGES_TEXT, QString(),
                        QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Cancel) == QMessageBox::Discard;
}

void ChangesGuardedDialog::reject() {
    if (isVisible() && has_unsaved_changes() && !confirm_discard_changes(this)) {
        return;
    }
    QDialog::reject();
}
