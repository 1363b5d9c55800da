#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

class ChoiceField;
class QLabel;
class QScrollArea;
class QSpinBox;
class QTextEdit;
class QVBoxLayout;
class QWidget;

// The building blocks of the writing preferences' panes: one scaffold per pane, one packing
// of fields into rows and columns, one look for fixed settings and one way to build a
// dropdown or a number box. Every call builds new parentless widgets; sizes and colours are
// read from the look tokens at that moment. GUI thread only.
namespace dialog_base {

// A frameless, resizable scroll area around a column that already holds the bold Title and,
// when Description is not empty, a muted caption below it. The caller adds the fields.
std::pair<QScrollArea*, QVBoxLayout*> _pane(const QString& Title, const QString& Description);
// The widgets side by side, sharing the width equally.
QWidget* _row(const QList<QWidget*>& Widgets);
// The widgets one above the other.
QWidget* _stacked(const QList<QWidget*>& Widgets);
// A setting that holds and cannot be switched off: "🔒 " and the text in a dashed frame.
QLabel* _locked_note(const QString& Text);
// Always a dropdown, led by an inherit option (the empty value) when InheritLabel is set.
ChoiceField* _combo(const QStringList& Options, const QString& Current, const QString& InheritLabel = QString());
// A number box over Minimum … Maximum; Value is clamped into the range. SpecialZero, when
// set, is shown in place of the minimum (every caller passing it starts at 0).
QSpinBox* _spin(int Minimum, int Maximum, int Value, int Step = 1, const QString& SpecialZero = QString());
QTextEdit* _readonly_monospace();
// The sections that can carry a rule of their own, at the level the generator writes: the
// sub-sections in place of a section that has them.
QStringList _section_names_for_rules();

}  // namespace dialog_base
