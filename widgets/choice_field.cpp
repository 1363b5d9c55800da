#include "widgets/choice_field.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>
#include <stdexcept>

#include "desktop/look/font_manager.h"
#include "desktop/look/theme.h"
#include "utils/code_points.h"
#include "widgets/accessibility.h"

namespace {

const QString TRACK_OBJECT_NAME = QStringLiteral("choiceTrack");
const char* const SEGMENT_PROPERTY = "segment";

// Where a segment sits in its track; the stylesheet rounds the outer corners by it.
QString segment_position(int Index, int Total, bool IsVertical) {
    if (Total == 1) {
        return QStringLiteral("only");
    }
    if (Index == 0) {
        return IsVertical ? QStringLiteral("top") : QStringLiteral("first");
    }
    if (Index == Total - 1) {
        return IsVertical ? QStringLiteral("bottom") : QStringLiteral("last");
    }
    return QStringLiteral("middle");
}

QString end_rule(const QString& Position, std::initializer_list<const char*> Corners, int Radius) {
    QString Rule = QStringLiteral("QRadioButton[") + QLatin1String(SEGMENT_PROPERTY) + QStringLiteral("=\"") +
                   Position + QStringLiteral("\"]{");
    bool IsFirst = true;
    for (const char* Corner : Corners) {
        if (!IsFirst) {
            Rule += QLatin1Char(' ');
        }
        IsFirst = false;
        Rule += QLatin1String(Corner) + QString::number(Radius) + QStringLiteral("px;");
    }
    return Rule + QLatin1Char('}');
}

}  // namespace

QString capsule_stylesheet() {
    const QString Track = QStringLiteral("QWidget#") + TRACK_OBJECT_NAME + QStringLiteral("{background-color:") +
                          COLORS["surface_sunken"] + QStringLiteral("; border-radius:") +
                          QString::number(TRACK_RADIUS) + QStringLiteral("px;}");
    const QString Base =
        QStringLiteral("QRadioButton{background-color:transparent; color:") + COLORS["text"] +
        QStringLiteral("; border:1px solid transparent; border-radius:") + QString::number(SEGMENT_RADIUS) +
        QStringLiteral("px; padding:5px 12px; margin:0px 1px; font-size:") + QString::number(FONTS["small"]) +
        QStringLiteral(
            "px; spacing:0px;}"
            "QRadioButton::indicator{width:0px; height:0px; margin:0px; border:none; image:none; "
            "background:transparent;}"
            "QRadioButton:hover:!checked{background-color:") +
        COLORS["surface"] + QStringLiteral("; font-weight:600;}QRadioButton:checked{background-color:") +
        COLORS["accent"] + QStringLiteral("; color:") + COLORS["on_accent"] + QStringLiteral("; border-color:") +
        COLORS["accent_pressed"] + QStringLiteral("; font-weight:600;}QRadioButton:disabled{color:") +
        COLORS["text_disabled"] +
        QStringLiteral("; background-color:transparent;}QRadioButton:checked:disabled{background-color:") +
        COLORS["surface_sunken"] + QStringLiteral("; color:") + COLORS["text_disabled"] +
        QStringLiteral("; border-color:") + COLORS["border"] + QStringLiteral(";}QRadioButton:focus{border-color:") +
        COLORS["focus_ring"] +
        // The ring's colour is the chosen segment's fill: on it the ring is drawn in the text
        // colour, which stands out from the fill and from the track.
        QStringLiteral(";}QRadioButton:checked:focus{border-color:") + COLORS["text"] + QStringLiteral(";}");
    const int InnerRadius = TRACK_RADIUS - TRACK_PADDING;
    const QString Ends =
        end_rule(QStringLiteral("only"), {"border-radius:"}, InnerRadius) +
        end_rule(QStringLiteral("first"), {"border-top-left-radius:", "border-bottom-left-radius:"}, InnerRadius) +
        end_rule(QStringLiteral("last"), {"border-top-right-radius:", "border-bottom-right-radius:"}, InnerRadius) +
        end_rule(QStringLiteral("top"), {"border-top-left-radius:", "border-top-right-radius:"}, InnerRadius) +
        end_rule(QStringLiteral("bottom"), {"border-bottom-left-radius:", "border-bottom-right-radius:"}, InnerRadius);
    return Track + Base + Ends;
}

ChoiceField::ChoiceField(const QStringList& Options, const QString& Current, QWidget* Parent,
                         const QMap<QString, QString>& Labels, const QString& InheritLabel, bool ForceDropdown)
    : QWidget(Parent), _labels(Labels) {
    if (!InheritLabel.isEmpty()) {
        _values.append(QString());
        _labels.insert(QString(), InheritLabel);
    }
    _values.append(Options);

    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    const bool UseCapsule = _values.size() <= CAPSULE_MAX_OPTIONS && !ForceDropdown;
    if (UseCapsule && !_values.isEmpty()) {
        _build_capsule(Layout, Current);
    } else {
        _build_dropdown(Layout, Current);
    }
}

QString ChoiceField::_label_for(const QString& Value) const {
    return _labels.value(Value, Value);
}

void ChoiceField::_build_dropdown(QVBoxLayout* Layout, const QString& Current) {
    _combo = new QComboBox;
    for (const QString& Value : std::as_const(_values)) {
        _combo->addItem(_label_for(Value), Value);
    }
    const int Start = Current.isEmpty() ? 0 : qMax(0, _combo->findData(Current));
    _combo->setCurrentIndex(Start);
    connect(_combo, &QComboBox::currentIndexChanged, this, [this] { emit Changed(); });
    Layout->addWidget(_combo);
}

void ChoiceField::_build_capsule(QVBoxLayout* Layout, const QString& Current) {
    qsizetype Characters = 0;
    for (const QString& Value : std::as_const(_values)) {
        Characters += code_point_count(_label_for(Value));
    }
    _is_vertical = Characters > HORIZONTAL_CHAR_BUDGET;

    auto* Track = new QWidget;
    Track->setObjectName(TRACK_OBJECT_NAME);
    Track->setStyleSheet(capsule_stylesheet());
    QBoxLayout* Segments = _is_vertical ? static_cast<QBoxLayout*>(new QVBoxLayout(Track))
                                        : static_cast<QBoxLayout*>(new QHBoxLayout(Track));
    Segments->setContentsMargins(TRACK_PADDING, TRACK_PADDING, TRACK_PADDING, TRACK_PADDING);
    Segments->setSpacing(0);

    // The field's own exclusive group: Qt's automatic exclusivity would reach every radio
    // button of the parent widget, so two fields in one container would uncheck each other.
    _button_group = new QButtonGroup(this);
    _button_group->setExclusive(true);
    const int Total = static_cast<int>(_values.size());
    for (int Index = 0; Index < Total; ++Index) {
        const QString& Value = _values.at(Index);
        auto* Segment = new QRadioButton(_label_for(Value));
        Segment->setAutoExclusive(false);
        // One of a set: spoken as a radio button though the group, not the button, keeps it so.
        present_button_as(Segment, QAccessible::RadioButton);
        Segment->setCursor(Qt::PointingHandCursor);
        Segment->setProperty(SEGMENT_PROPERTY, segment_position(Index, Total, _is_vertical));
        _button_group->addButton(Segment, Index);
        _buttons.append({Value, Segment});
        Segments->addWidget(Segment);
    }
    if (!_is_vertical) {
        Segments->addStretch(1);
    }
    const qsizetype Selected = qMax<qsizetype>(0, _values.indexOf(Current));
    _buttons.at(Selected).second->setChecked(true);
    _keep_tab_on_chosen();
    connect(_button_group, &QButtonGroup::idToggled, this, &ChoiceField::_on_toggled);
    Layout->addWidget(Track);
}

void ChoiceField::_on_toggled(int, bool IsChecked) {
    // The group reports the segment that lost its check too; only the gain counts.
    if (IsChecked) {
        _keep_tab_on_chosen();
        emit Changed();
    }
}

// The capsule is one stop of the Tab chain, as a set of radio buttons is: Tab lands on the
// chosen segment, from either side, and the arrows move the choice among the segments.
void ChoiceField::_keep_tab_on_chosen() {
    for (const auto& [Value, Segment] : std::as_const(_buttons)) {
        Segment->setFocusPolicy(Segment->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
    }
}

QString ChoiceField::currentText() const {
    if (_combo != nullptr) {
        const QVariant Data = _combo->currentData();
        return Data.isValid() ? Data.toString() : _combo->currentText();
    }
    const int Id = _button_group->checkedId();
    return Id >= 0 && Id < _values.size() ? _values.at(Id) : QString();
}

int ChoiceField::currentIndex() const {
    if (_combo != nullptr && _combo->currentIndex() < 0) {
        return -1;
    }
    return static_cast<int>(_values.indexOf(currentText()));
}

void ChoiceField::setCurrentText(const QString& Text) {
    if (_combo != nullptr) {
        const int Index = _combo->findData(Text);
        if (Index >= 0) {
            _combo->setCurrentIndex(Index);
        }
        return;
    }
    for (const auto& [Value, Segment] : std::as_const(_buttons)) {
        if (Value == Text) {
            Segment->setChecked(true);
            return;
        }
    }
}

void ChoiceField::setCurrentIndex(int Index) {
    if (Index >= 0 && Index < count()) {
        setCurrentText(_values.at(Index));
    }
}

QString ChoiceField::itemText(int Index) const {
    return _label_for(itemData(Index));
}

QString ChoiceField::itemData(int Index) const {
    if (Index < 0 || Index >= count()) {
        throw std::out_of_range("choice field option index out of range");
    }
    return _values.at(Index);
}

void ChoiceField::setItemText(int Index, const QString& Text) {
    if (Index < 0 || Index >= count()) {
        return;
    }
    const QString Value = _values.at(Index);
    _labels.insert(Value, Text);
    if (_combo != nullptr) {
        _combo->setItemText(Index, Text);
        return;
    }
    for (const auto& [SegmentValue, Segment] : std::as_const(_buttons)) {
        if (SegmentValue == Value) {
            Segment->setText(Text);
            return;
        }
    }
}

QList<QRadioButton*> ChoiceField::buttons() const {
    QList<QRadioButton*> Segments;
    for (const auto& Entry : _buttons) {
        Segments.append(Entry.second);
    }
    return Segments;
}

ChoiceField* make_choice_field(const QStringList& Options, const QString& Current, const QMap<QString, QString>& Labels,
                               const QString& InheritLabel, bool ForceDropdown) {
    return new ChoiceField(Options, Current, nullptr, Labels, InheritLabel, ForceDropdown);
}
