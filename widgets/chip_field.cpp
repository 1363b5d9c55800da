#include "widgets/chip_field.h"

#include <QKeyEvent>
#include <QLayoutItem>
#include <QLineEdit>
#include <QList>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>

#include "desktop/look/theme.h"
#include "utils/text_utils.h"
#include "widgets/kit/widgets_common.h"
#include "widgets/wrap_flow_layout.h"

namespace {

// Three spaces and a multiplication sign after the entry: the chip's "remove" mark.
const QString CHIP_REMOVE_SUFFIX = QStringLiteral("   \u00d7");

QString input_stylesheet() {
    return QStringLiteral("QLineEdit{border:1px solid ") + COLORS["border"] +
           QStringLiteral("; border-radius:8px; padding:4px 8px;}");
}

QString chip_stylesheet() {
    return QStringLiteral("QPushButton{background-color:") + COLORS["accent_soft"] + QStringLiteral("; color:") +
           COLORS["accent"] +
           QStringLiteral(
               "; border:1px solid transparent; border-radius:12px; padding:4px 10px;}"
               "QPushButton:hover{border-color:") +
           COLORS["accent"] + QStringLiteral(";}") +
           focus_ring_rule(QStringLiteral("QPushButton"), QStringLiteral("3px 9px"));
}

}  // namespace

ChipField::ChipField(const QString& PlaceholderText, QWidget* Parent) : QWidget(Parent) {
    _flow_layout = new WrapFlowLayout(this, 0, 6);
    _input = new QLineEdit;
    _input->setPlaceholderText(PlaceholderText);
    _input->setStyleSheet(input_stylesheet());
    connect(_input, &QLineEdit::returnPressed, this, &ChipField::_on_enter_pressed);
    _input->installEventFilter(this);
    _flow_layout->addWidget(_input);
    // The field's label and its mnemonic reach the input.
    setFocusProxy(_input);
}

void ChipField::add_chip(const QString& Text) {
    if (values().contains(Text)) {
        return;
    }
    auto* Chip = new QPushButton;
    Chip->setProperty(CHIP_TEXT_PROPERTY, Text);
    Chip->setCursor(Qt::PointingHandCursor);
    Chip->setStyleSheet(chip_stylesheet());
    // A long value (a whole pasted paragraph, say) is shortened on its chip, so the field
    // never grows wider than its form; the tooltip and the values keep all of it.
    Chip->ensurePolished();
    const QString Shown = Chip->fontMetrics().elidedText(Text, Qt::ElideRight, CHIP_MAX_TEXT_WIDTH_PX);
    Chip->setText(Shown + CHIP_REMOVE_SUFFIX);
    if (Shown != Text) {
        Chip->setToolTip(Text);
    }
    connect(Chip, &QPushButton::clicked, this, [this, Chip] { _remove_chip_widget(Chip); });

    // The input stays the last item: lift it out, add the chip, put it back.
    QLayoutItem* InputItem = _flow_layout->takeAt(_flow_layout->count() - 1);
    QWidget* Before = _flow_layout->count() > 0 ? _flow_layout->itemAt(_flow_layout->count() - 1)->widget() : nullptr;
    _flow_layout->addWidget(Chip);
    if (InputItem != nullptr) {
        _flow_layout->addItem(InputItem);
    }
    // Tab goes from the input through the chips in their order, never to a chip added after
    // the window was built at the window's end.
    QWidget::setTabOrder(Before != nullptr ? Before : _input, Chip);
    _flow_layout->update();
    _emit_values_changed();
}

QStringList ChipField::values() const {
    QStringList Values;
    for (int Index = 0; Index < _flow_layout->count(); ++Index) {
        if (auto* Chip = qobject_cast<QPushButton*>(_flow_layout->itemAt(Index)->widget())) {
            Values.append(Chip->property(CHIP_TEXT_PROPERTY).toString());
        }
    }
    return Values;
}

void ChipField::set_values(const QStringList& Values) {
    _is_bulk_updating = true;
    // Cleared on every way out, also when an error escapes from a removal or an addition.
    const auto EndBulk = qScopeGuard([this] { _is_bulk_updating = false; });

    QList<QPointer<QWidget>> Snapshot;
    for (int Index = 0; Index < _flow_layout->count(); ++Index) {
        Snapshot.append(_flow_layout->itemAt(Index)->widget());
    }
    for (const QPointer<QWidget>& Widget : Snapshot) {
        if (auto* Chip = qobject_cast<QPushButton*>(Widget.data())) {
            _remove_chip_widget(Chip);
        }
    }
    for (const QString& Value : Values) {
        add_chip(Value);
    }
    _is_bulk_updating = false;
    emit ValuesChanged();
}

QString ChipField::typed_text() const {
    return trim_unicode(_input->text());
}

void ChipField::add_typed_text() {
    _on_enter_pressed();
}

bool ChipField::eventFilter(QObject* Watched, QEvent* Event) {
    // A line edit lets Enter travel on to its dialog, which would press the default button
    // with the same key that adds the chip. The Enter that adds a chip is taken here; on an
    // empty input it goes on as usual.
    if (Watched == _input && Event->type() == QEvent::KeyPress) {
        const auto* Key = static_cast<QKeyEvent*>(Event);
        const bool IsEnter = Key->key() == Qt::Key_Return || Key->key() == Qt::Key_Enter;
        if (IsEnter && !typed_text().isEmpty()) {
            _on_enter_pressed();
            return true;
        }
    }
    return QWidget::eventFilter(Watched, Event);
}

void ChipField::_on_enter_pressed() {
    const QString Text = typed_text();
    if (!Text.isEmpty()) {
        add_chip(Text);
    }
    _input->clear();
}

void ChipField::_remove_chip_widget(QPushButton* ChipButton) {
    for (int Index = 0; Index < _flow_layout->count(); ++Index) {
        if (_flow_layout->itemAt(Index)->widget() == ChipButton) {
            delete _flow_layout->takeAt(Index);
            // Gone from the flow at once; the button itself goes when the event loop
            // runs again, as it may still be inside its own click handler now.
            ChipButton->hide();
            ChipButton->deleteLater();
            _flow_layout->update();
            _emit_values_changed();
            return;
        }
    }
    // A second click that arrives before the button is gone finds no chip: nothing
    // changed, so nothing is announced.
}

void ChipField::_emit_values_changed() {
    if (!_is_bulk_updating) {
        emit ValuesChanged();
    }
}
