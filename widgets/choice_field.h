#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QWidget>

class QButtonGroup;
class QComboBox;
class QRadioButton;
class QVBoxLayout;

// Largest option count (the inherit option included) shown as a capsule.
inline constexpr int CAPSULE_MAX_OPTIONS = 5;
// A capsule whose labels together hold more code points than this stacks vertically.
inline constexpr int HORIZONTAL_CHAR_BUDGET = 52;
inline constexpr int TRACK_RADIUS = 10;
inline constexpr int TRACK_PADDING = 3;
inline constexpr int SEGMENT_RADIUS = 7;

// The one control for a setting that takes exactly one of a fixed set of values. Up to
// CAPSULE_MAX_OPTIONS options show as a capsule: a track of joined segments, each a real
// QRadioButton with its indicator hidden; more options, or a forced dropdown, give a
// plain QComboBox. Shape and orientation are settled at construction. Both shapes offer
// the same slice of the QComboBox interface and speak in stored values, never labels.
// Changed fires once per change of the selected option, whoever made it, and never
// during construction or relabelling. GUI thread only.
class ChoiceField : public QWidget {
    Q_OBJECT

public:
    // Options: the stored values in display order. Labels: what the user reads for a
    // value (the value itself when absent). InheritLabel: when not empty, a leading option
    // with the empty value. Current: the value selected at the start (the first option
    // when no option holds it).
    explicit ChoiceField(const QStringList& Options, const QString& Current = QString(), QWidget* Parent = nullptr,
                         const QMap<QString, QString>& Labels = {}, const QString& InheritLabel = QString(),
                         bool ForceDropdown = false);

    QString currentText() const;
    QString currentData() const { return currentText(); }
    int currentIndex() const;
    void setCurrentText(const QString& Text);
    void setCurrentData(const QString& Text) { setCurrentText(Text); }
    void setCurrentIndex(int Index);
    int count() const { return static_cast<int>(_values.size()); }
    // Both throw std::out_of_range outside 0 … count() − 1.
    QString itemText(int Index) const;
    QString itemData(int Index) const;
    // Changes only what the user reads: no selection change, no signal, no new shape.
    void setItemText(int Index, const QString& Text);

    bool is_capsule() const { return _button_group != nullptr; }
    bool is_vertical() const { return _is_vertical; }
    QList<QRadioButton*> buttons() const;
    QComboBox* combo_box() const { return _combo; }

signals:
    void Changed();

private:
    QString _label_for(const QString& Value) const;
    void _build_dropdown(QVBoxLayout* Layout, const QString& Current);
    void _build_capsule(QVBoxLayout* Layout, const QString& Current);
    void _keep_tab_on_chosen();
    void _on_toggled(int Id, bool IsChecked);

    QStringList _values;
    QMap<QString, QString> _labels;
    QComboBox* _combo = nullptr;
    QButtonGroup* _button_group = nullptr;
    // In option order (a map would sort the values).
    QList<QPair<QString, QRadioButton*>> _buttons;
    bool _is_vertical = false;
};

// A choice field without a parent: the one way screens build fixed option sets.
ChoiceField* make_choice_field(const QStringList& Options, const QString& Current = QString(),
                               const QMap<QString, QString>& Labels = {}, const QString& InheritLabel = QString(),
                               bool ForceDropdown = false);

// The capsule's stylesheet, set on its track only; built from the colour tokens and the
// small text size of the moment.
QString capsule_stylesheet();
