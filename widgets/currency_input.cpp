#include "widgets/currency_input.h"

#include <QFocusEvent>

#include "desktop/look/font_manager.h"
#include "platform/locale/locale_service.h"
#include "utils/text_utils.h"

CurrencyInput::CurrencyInput(QWidget* Parent, double SampleAmount)
    : QLineEdit(Parent), _locale(LocaleService::instance()), _sample_amount(SampleAmount) {
    setClearButtonEnabled(true);
    FontManager::apply_tabular_figures(this);
    _apply_placeholder();
    connect(this, &QLineEdit::editingFinished, this, &CurrencyInput::_on_editing_finished);
    // The widget is the receiver: the connection ends with it, and a delivery queued from
    // another thread before then is dropped with the widget's pending events.
    connect(&_locale, &LocaleService::CurrencyChanged, this, &CurrencyInput::_on_currency_changed);
}

QString CurrencyInput::currency_code() const {
    return _currency_code.isEmpty() ? _locale.currency_code() : _currency_code;
}

void CurrencyInput::set_currency_code(const QString& CurrencyCode) {
    _currency_code = CurrencyCode.trimmed().toUpper();
    _apply_placeholder();
    _render();
}

QString CurrencyInput::display_text() const {
    return _amount ? _amount_face() : _unparsed_text;
}

QString CurrencyInput::_amount_face() const {
    if (_currency_code.isEmpty() || _currency_code == _locale.currency_code()) {
        return _locale.format_currency(*_amount);
    }
    return _locale.format_money(*_amount, _currency_code);
}

void CurrencyInput::set_amount(std::optional<double> Amount) {
    _amount = Amount;
    _unparsed_text.clear();
    _render();
}

void CurrencyInput::set_text_value(const std::optional<QString>& Text) {
    const QString Trimmed = Text ? trim_unicode(*Text) : QString();
    if (Trimmed.isEmpty()) {
        clear_value();
        return;
    }
    _amount = _locale.parse_currency(Trimmed);
    _unparsed_text = _amount ? QString() : Trimmed;
    _render();
}

void CurrencyInput::clear_value() {
    _amount.reset();
    _unparsed_text.clear();
    _render();
}

void CurrencyInput::focusInEvent(QFocusEvent* Event) {
    _is_editing = true;
    _render();
    QLineEdit::focusInEvent(Event);
    selectAll();
}

void CurrencyInput::focusOutEvent(QFocusEvent* Event) {
    _commit();
    _is_editing = false;
    _render();
    _is_leaving_focus = true;
    QLineEdit::focusOutEvent(Event);
    _is_leaving_focus = false;
}

void CurrencyInput::_apply_placeholder() {
    // The example is in the field's own currency, as the amount will be.
    setPlaceholderText(_locale.sample_amount_hint(_sample_amount, _currency_code));
}

void CurrencyInput::_render() {
    QString Wanted;
    if (!_amount) {
        Wanted = _unparsed_text;
    } else if (_is_editing) {
        Wanted = _locale.format_amount_for_editing(*_amount);
    } else {
        Wanted = _amount_face();
    }
    _rendered_text = Wanted;
    // An unchanged text keeps its cursor and selection and raises no signal.
    if (text() != Wanted) {
        setText(Wanted);
    }
}

void CurrencyInput::_commit() {
    const QString Typed = trim_unicode(text());
    const std::optional<double> Previous = _amount;
    if (_amount && text() == _rendered_text) {
        // The face shown for the amount, untouched: re-reading it could only round it.
        return;
    }
    if (Typed.isEmpty()) {
        _amount.reset();
        _unparsed_text.clear();
    } else {
        _amount = _locale.parse_currency(Typed);
        _unparsed_text = _amount ? QString() : Typed;
    }
    if (_amount != Previous) {
        emit AmountChanged();
    }
}

void CurrencyInput::_on_editing_finished() {
    if (_is_leaving_focus) {
        return;
    }
    _commit();
    if (!hasFocus()) {
        _is_editing = false;
    }
    _render();
}

void CurrencyInput::_on_currency_changed() {
    _apply_placeholder();
    _render();
}
