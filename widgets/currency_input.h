#pragma once

#include <QLineEdit>
#include <QString>
#include <optional>

class LocaleService;

// Default amount of the placeholder example ("e.g. $50,000.00").
inline constexpr double PLACEHOLDER_SAMPLE_AMOUNT = 50000.0;

// The money field: shows the committed amount in the configured currency (or in a
// currency of its own, set_currency_code, for an amount recorded in another) while idle and
// the bare number while focused, holds text that does not read as a number verbatim,
// and renders again (without converting) whenever the configured currency changes.
// Seeding calls never emit; a commit (focus-out, Return) emits AmountChanged when the
// number changed. GUI thread only.
class CurrencyInput : public QLineEdit {
    Q_OBJECT

public:
    explicit CurrencyInput(QWidget* Parent = nullptr, double SampleAmount = PLACEHOLDER_SAMPLE_AMOUNT);

    // No value while the field is empty or holds words.
    std::optional<double> amount() const { return _amount; }
    // The field's own currency when one is set, else the configured currency now.
    QString currency_code() const;
    // Shows the amount in the currency CurrencyCode (its symbol, the configured number
    // format; nothing is converted); an empty code, or the configured one, follows the
    // settings again. Emits nothing.
    void set_currency_code(const QString& CurrencyCode);
    // The display face of the committed amount (also while focused), else the held words.
    QString display_text() const;

    void set_amount(std::optional<double> Amount);
    // Reads the number when it can, else keeps the trimmed words.
    void set_text_value(const std::optional<QString>& Text);
    void clear_value();

signals:
    void AmountChanged();

protected:
    void focusInEvent(QFocusEvent* Event) override;
    void focusOutEvent(QFocusEvent* Event) override;

private:
    void _apply_placeholder();
    // The idle face of the committed amount.
    QString _amount_face() const;
    void _render();
    void _commit();
    void _on_editing_finished();
    void _on_currency_changed();

    LocaleService& _locale;
    double _sample_amount;
    std::optional<double> _amount;
    QString _unparsed_text;
    QString _currency_code;  // empty: the configured currency
    bool _is_editing = false;
    // The text _render last asked for: when a commit finds it unchanged, nobody typed,
    // and the committed amount stays as it is rather than becoming its rounded face.
    QString _rendered_text;
    // True while the line edit's own focus-out handling runs after our commit: the
    // editingFinished it raises then must not commit the display face a second time.
    bool _is_leaving_focus = false;
};
