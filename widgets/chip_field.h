#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

class QLineEdit;
class QPushButton;
class WrapFlowLayout;

// Dynamic property under which each chip button holds its entry.
inline constexpr const char* CHIP_TEXT_PROPERTY = "ChipText";
// The widest a chip's own text is drawn; longer values are shortened with "…".
inline constexpr int CHIP_MAX_TEXT_WIDTH_PX = 280;

// A short list of words or phrases shown as removable chips: the user types into the
// line edit after the last chip and presses Enter to add what was typed; that Enter goes
// no further (a dialog around the field neither saves nor closes on it). A click on a chip
// removes it. The chips in the layout are the value; there is no second list.
// Entries are compared exactly (case and white space count) and never repeat.
// GUI thread only.
class ChipField : public QWidget {
    Q_OBJECT

public:
    explicit ChipField(const QString& PlaceholderText = QStringLiteral("Type and press Enter to add"),
                       QWidget* Parent = nullptr);

    // Adds one chip before the input unless an equal entry exists. Neither trims nor
    // skips empty text: callers do that for text of their own.
    void add_chip(const QString& Text);
    // The entries in the order they were added.
    QStringList values() const;
    // Replaces every chip by the given entries (later repeats dropped) and emits
    // ValuesChanged exactly once at the end, also when nothing changed. When an error
    // escapes, the chips changed so far stay changed and nothing is emitted.
    void set_values(const QStringList& Values);
    // Text typed into the input and not yet added, trimmed; empty when there is none.
    QString typed_text() const;
    // Adds the typed text as a chip, as Enter does, so a form that saves keeps it.
    void add_typed_text();

signals:
    void ValuesChanged();

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void _on_enter_pressed();
    void _remove_chip_widget(QPushButton* ChipButton);
    void _emit_values_changed();

    bool _is_bulk_updating = false;
    WrapFlowLayout* _flow_layout = nullptr;
    QLineEdit* _input = nullptr;
};
