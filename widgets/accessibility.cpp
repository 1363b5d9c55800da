#include "widgets/accessibility.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <stdexcept>

#include "utils/text_utils.h"
#include "widgets/interaction_polish.h"

namespace {

bool is_letter_or_digit(char32_t CodePoint) {
    return QChar::isLetter(CodePoint) || QChar::isNumber(CodePoint);
}

bool is_opening_character(char32_t CodePoint) {
    return CodePoint == U'(' || CodePoint == U'[' || CodePoint == U'"' || CodePoint == U'\'';
}

bool has_name(const QWidget* Widget) {
    return !Widget->accessibleName().isEmpty();
}

void derive_name(QWidget* Widget, const QString& Name) {
    Widget->setAccessibleName(Name);
    Widget->setProperty(DERIVED_NAME_PROPERTY, true);
}

bool is_text_input(const QWidget* Widget) {
    return qobject_cast<const QLineEdit*>(Widget) != nullptr || qobject_cast<const QTextEdit*>(Widget) != nullptr ||
           qobject_cast<const QPlainTextEdit*>(Widget) != nullptr;
}

AccessibilityFilter* InstalledAccessibilityFilter = nullptr;

// The name a box was given from its current value for want of a label or a tool tip.
constexpr const char* NAMED_BY_VALUE_PROPERTY = "AccessibleNamedByValue";

// Dynamic properties read by the presented button's accessible object, so a change after it
// is made still shows.
constexpr const char* PRESENTED_ROLE_PROPERTY = "AccessibleRoleShown";
constexpr const char* DOUBLE_PROPERTY = "IsAccessibleDouble";

class PresentedButton : public QAccessibleWidget {
public:
    PresentedButton(QAbstractButton* Button, QAccessible::Role Role) : QAccessibleWidget(Button, Role) {}

    QAccessible::State state() const override {
        QAccessible::State State = QAccessibleWidget::state();
        if (widget()->property(DOUBLE_PROPERTY).toBool()) {
            State.invisible = true;
            State.focusable = false;
        }
        const QAbstractButton* Button = button();
        if (Button->isCheckable()) {
            State.checkable = true;
            State.checked = Button->isChecked();
            if (role() == QAccessible::PageTab) {
                State.selectable = true;
                State.selected = Button->isChecked();
            }
        }
        return State;
    }

    QString text(QAccessible::Text Kind) const override {
        QString Text = QAccessibleWidget::text(Kind);
        if (Kind == QAccessible::Name && Text.isEmpty()) {
            Text = strip_decoration(button()->text());
        }
        return Text;
    }

    QStringList actionNames() const override { return QStringList{pressAction()} + QAccessibleWidget::actionNames(); }

    void doAction(const QString& Name) override {
        if (Name != pressAction()) {
            QAccessibleWidget::doAction(Name);
            return;
        }
        QAbstractButton* Button = button();
        if (Button->isCheckable()) {
            Button->setChecked(true);
        } else {
            Button->click();
        }
    }

private:
    QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }
};

QAccessibleInterface* presented_button_interface(const QString&, QObject* Object) {
    auto* Button = qobject_cast<QAbstractButton*>(Object);
    if (Button == nullptr) {
        return nullptr;
    }
    const QVariant Role = Button->property(PRESENTED_ROLE_PROPERTY);
    if (!Role.isValid()) {
        return nullptr;
    }
    return new PresentedButton(Button, static_cast<QAccessible::Role>(Role.toInt()));
}

constexpr const char* ALERT_TEXT_PROPERTY = "AccessibleAlertText";

// What a label showed as it was announced.
constexpr const char* ALERT_SHOWN_PROPERTY = "AccessibleAlertShown";

// A message spoken as an alert, its name the text it was announced with; a label whose text
// has changed since (a status line) is named by the text it shows now, never by a stale one.
class AlertMessage : public QAccessibleWidget {
public:
    explicit AlertMessage(QWidget* Widget) : QAccessibleWidget(Widget, QAccessible::AlertMessage) {}

    QString text(QAccessible::Text Kind) const override {
        if (Kind == QAccessible::Name) {
            if (const auto* Label = qobject_cast<const QLabel*>(widget());
                Label != nullptr && Label->text() != Label->property(ALERT_SHOWN_PROPERTY).toString()) {
                const bool IsRich = Label->textFormat() == Qt::RichText ||
                                    (Label->textFormat() == Qt::AutoText && Qt::mightBeRichText(Label->text()));
                return IsRich ? QTextDocumentFragment::fromHtml(Label->text()).toPlainText() : Label->text();
            }
            return widget()->property(ALERT_TEXT_PROPERTY).toString();
        }
        return QAccessibleWidget::text(Kind);
    }
};

QAccessibleInterface* alert_interface(const QString&, QObject* Object) {
    if (!Object->isWidgetType() || !Object->property(ALERT_TEXT_PROPERTY).isValid()) {
        return nullptr;
    }
    return new AlertMessage(static_cast<QWidget*>(Object));
}

}  // namespace

void announce_as_alert(QWidget* Widget, const QString& Text) {
    static const bool IsInstalled = [] {
        QAccessible::installFactory(&alert_interface);
        return true;
    }();
    (void)IsInstalled;
    const bool IsFirst = !Widget->property(ALERT_TEXT_PROPERTY).isValid();
    Widget->setProperty(ALERT_TEXT_PROPERTY, Text);
    if (const auto* Label = qobject_cast<const QLabel*>(Widget)) {
        Widget->setProperty(ALERT_SHOWN_PROPERTY, Label->text());
    }
    if (IsFirst) {
        // An accessible object made before it was an alert goes; the next is made as one.
        if (QAccessibleInterface* Made = QAccessible::queryAccessibleInterface(Widget)) {
            if (Made->role() != QAccessible::AlertMessage) {
                QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(Made));
            }
        }
    }
    if (QAccessible::isActive() && Widget->isVisible()) {
        QAccessibleEvent Said(Widget, QAccessible::Alert);
        QAccessible::updateAccessibility(&Said);
    }
}

void present_button_as(QAbstractButton* Button, QAccessible::Role Role) {
    static const bool IsInstalled = [] {
        QAccessible::installFactory(&presented_button_interface);
        return true;
    }();
    (void)IsInstalled;
    Button->setProperty(PRESENTED_ROLE_PROPERTY, static_cast<int>(Role));
    // Qt makes a widget's accessible object at its first change of text or state, cached for
    // its life: one made before the role was chosen goes, and the next is made with it.
    if (QAccessibleInterface* Made = QAccessible::queryAccessibleInterface(Button)) {
        if (Made->role() != Role) {
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(Made));
        }
    }
}

void set_accessible_double(QWidget* Widget, bool IsDouble) {
    if (Widget->property(DOUBLE_PROPERTY).toBool() == IsDouble) {
        return;
    }
    Widget->setProperty(DOUBLE_PROPERTY, IsDouble);
    if (QAccessible::isActive()) {
        QAccessible::State Changed;
        Changed.invisible = true;
        QAccessibleStateChangeEvent Event(Widget, Changed);
        QAccessible::updateAccessibility(&Event);
    }
}

QString strip_decoration(const QString& Text) {
    // Mnemonic markers go; "&&" is a literal ampersand and stays as one, as in menus.
    QString Cleaned = interaction_polish::_visible_action_text(Text);
    // Leading glyphs go one code point at a time, with the white space after each.
    const QList<uint> CodePoints = trim_unicode(Cleaned).toUcs4();
    qsizetype First = 0;
    while (First < CodePoints.size() && !is_letter_or_digit(CodePoints.at(First)) &&
           !is_opening_character(CodePoints.at(First))) {
        ++First;
        while (First < CodePoints.size() && QChar::isSpace(CodePoints.at(First))) {
            ++First;
        }
    }
    Cleaned =
        QString::fromUcs4(reinterpret_cast<const char32_t*>(CodePoints.constData()) + First, CodePoints.size() - First);
    qsizetype End = Cleaned.size();
    while (End > 0 && Cleaned.at(End - 1) == QLatin1Char(':')) {
        --End;
    }
    while (End > 0 && Cleaned.at(End - 1) == QLatin1Char('*')) {
        --End;
    }
    return trim_unicode(Cleaned.left(End));
}

namespace accessibility {

bool _is_meaningful_text(const QString& Text) {
    const QString Cleaned = strip_decoration(Text);
    for (const uint CodePoint : Cleaned.toUcs4()) {
        if (is_letter_or_digit(CodePoint)) {
            return true;
        }
    }
    return false;
}

bool _is_required_label(const QString& Text) {
    return trim_unicode(Text).endsWith(QLatin1Char('*'));
}

QString _placeholder_description(const QString& PlaceholderText) {
    const QString Trimmed = trim_unicode(PlaceholderText);
    const QString Lowered = Trimmed.toLower();
    for (const QString& Prefix :
         {QStringLiteral("e.g"), QStringLiteral("eg."), QStringLiteral("example"), QStringLiteral("for example")}) {
        if (Lowered.startsWith(Prefix)) {
            return Trimmed;
        }
    }
    return QStringLiteral("Example: ") + Trimmed;
}

}  // namespace accessibility

QWidget* name_control(QWidget* Widget, const QString& Name, const QString& Description) {
    Widget->setAccessibleName(Name);
    if (!Description.isEmpty()) {
        Widget->setAccessibleDescription(Description);
    }
    Widget->setProperty(DERIVED_NAME_PROPERTY, false);
    return Widget;
}

QWidget* label_field(QLabel* Label, QWidget* Field) {
    Label->setBuddy(Field);
    const QString Name = strip_decoration(Label->text());
    const bool IsRequired = accessibility::_is_required_label(Label->text());
    QList<QWidget*> Named{Field};
    if (Field->focusProxy() != nullptr) {
        Named.append(Field->focusProxy());
    }
    for (QWidget* Each : Named) {
        if (Each->accessibleName().isEmpty() && accessibility::_is_meaningful_text(Name)) {
            name_control(Each, Name);
        }
        if (IsRequired && Each->accessibleDescription().isEmpty()) {
            Each->setAccessibleDescription(QStringLiteral("Required"));
        }
    }
    return Field;
}

namespace accessibility {

namespace {

// Whether Holder, a widget around Field, holds a control of its own besides Field (and
// Field's own parts).
bool holds_another_control(const QWidget* Holder, const QWidget* Field) {
    for (const QWidget* Each : Holder->findChildren<QWidget*>()) {
        // A box's drop-down list is a window of its own, and one of the box's parts.
        if (Each != Field && Each->window() == Holder->window() && !Field->isAncestorOf(Each) &&
            !Each->isAncestorOf(Field) && (Each->focusPolicy() & Qt::TabFocus) != 0) {
            return true;
        }
    }
    return false;
}

// The label a form layout in Layout (itself or one nested in it) pairs with Field as its
// row's field, or null.
QLabel* row_label_in(const QLayout* Layout, const QWidget* Field) {
    if (const auto* Form = qobject_cast<const QFormLayout*>(Layout)) {
        for (int Row = 0; Row < Form->rowCount(); ++Row) {
            QLayoutItem* FieldItem = Form->itemAt(Row, QFormLayout::FieldRole);
            if (FieldItem == nullptr || FieldItem->widget() != Field) {
                continue;
            }
            QLayoutItem* LabelItem = Form->itemAt(Row, QFormLayout::LabelRole);
            return LabelItem != nullptr ? qobject_cast<QLabel*>(LabelItem->widget()) : nullptr;
        }
    }
    for (int Index = 0; Index < Layout->count(); ++Index) {
        if (const QLayout* Inner = Layout->itemAt(Index)->layout()) {
            if (QLabel* Label = row_label_in(Inner, Field)) {
                return Label;
            }
        }
    }
    return nullptr;
}

}  // namespace

QLabel* _form_label_for(QWidget* Field) {
    // A form row's field may be a wrapper around the one control (a choice, a field with
    // its error line under it): its label names the control.
    constexpr int WRAPPER_DEPTH = 3;
    int Depth = 0;
    for (QWidget* Held = Field; Held != nullptr && !Held->isWindow() && Depth < WRAPPER_DEPTH;
         Held = Held->parentWidget(), ++Depth) {
        QWidget* Parent = Held->parentWidget();
        if (Parent == nullptr || (Held != Field && holds_another_control(Held, Field))) {
            return nullptr;
        }
        if (Parent->layout() != nullptr) {
            if (QLabel* Label = row_label_in(Parent->layout(), Held)) {
                return Label;
            }
        }
    }
    return nullptr;
}

}  // namespace accessibility

// ---------------------------------------------------------------------------------------
// Policies

namespace {

// Where Qt says a box by the value it holds and not by its name (Linux and macOS), the name
// leads the box's description, so that a screen reader still says which box it is. The
// description given by others is kept after it, and a later name replaces the earlier one.
constexpr const char* OWN_DESCRIPTION_PROPERTY = "AccessibleOwnDescription";
constexpr const char* NAMED_DESCRIPTION_PROPERTY = "AccessibleNamedDescription";

void describe_by_name(QComboBox* Combo) {
#ifdef Q_OS_UNIX
    const QVariant ByValue = Combo->property(NAMED_BY_VALUE_PROPERTY);
    const QString Name = Combo->accessibleName();
    if (Name.isEmpty() || (ByValue.isValid() && ByValue.toString() == Name)) {
        return;
    }
    const QString Current = Combo->accessibleDescription();
    const QVariant Named = Combo->property(NAMED_DESCRIPTION_PROPERTY);
    const QString Own =
        Named.isValid() && Named.toString() == Current ? Combo->property(OWN_DESCRIPTION_PROPERTY).toString() : Current;
    const QString Described = Own.isEmpty() || Own == Name ? Name : Name + QStringLiteral(". ") + Own;
    Combo->setProperty(OWN_DESCRIPTION_PROPERTY, Own);
    Combo->setProperty(NAMED_DESCRIPTION_PROPERTY, Described);
    if (Described != Current) {
        Combo->setAccessibleDescription(Described);
    }
#else
    static_cast<void>(Combo);
#endif
}

// The label that names Field as its buddy, anywhere in Field's window.
const QLabel* buddy_label_for(const QWidget* Field) {
    for (const QLabel* Label : Field->window()->findChildren<QLabel*>()) {
        if (Label->buddy() == Field) {
            return Label;
        }
    }
    return nullptr;
}

}  // namespace

bool ComboNamePolicy::matches(QWidget* Widget) const {
    return qobject_cast<QComboBox*>(Widget) != nullptr;
}

void ComboNamePolicy::apply(QWidget* Widget) const {
    // A box named by its value before it had a label (polished while it was built) takes its
    // label's name once shown beside one.
    const QVariant ByValue = Widget->property(NAMED_BY_VALUE_PROPERTY);
    const bool IsNamedByValue = ByValue.isValid() && ByValue.toString() == Widget->accessibleName();
    auto* Combo = static_cast<QComboBox*>(Widget);
    if (has_name(Widget) && !IsNamedByValue) {
        describe_by_name(Combo);
        return;
    }
    Combo->setProperty(NAMED_BY_VALUE_PROPERTY, QVariant());
    const QLabel* Label = accessibility::_form_label_for(Combo);
    if (Label == nullptr) {
        Label = buddy_label_for(Combo);
    }
    if (Label != nullptr && accessibility::_is_meaningful_text(Label->text())) {
        derive_name(Combo, strip_decoration(Label->text()));
        if (accessibility::_is_required_label(Label->text()) && Combo->accessibleDescription().isEmpty()) {
            Combo->setAccessibleDescription(QStringLiteral("Required"));
        }
    } else if (accessibility::_is_meaningful_text(Combo->toolTip())) {
        // What the box chooses, not the choice it holds now.
        derive_name(Combo, strip_decoration(Combo->toolTip()));
    } else if (IsNamedByValue) {
        Combo->setProperty(NAMED_BY_VALUE_PROPERTY, ByValue);
    } else if (accessibility::_is_meaningful_text(Combo->currentText())) {
        derive_name(Combo, strip_decoration(Combo->currentText()));
        Combo->setProperty(NAMED_BY_VALUE_PROPERTY, Combo->accessibleName());
    }
    describe_by_name(Combo);
}

bool ButtonNamePolicy::matches(QWidget* Widget) const {
    return qobject_cast<QAbstractButton*>(Widget) != nullptr;
}

void ButtonNamePolicy::apply(QWidget* Widget) const {
    if (has_name(Widget)) {
        return;
    }
    auto* Button = static_cast<QAbstractButton*>(Widget);
    if (accessibility::_is_meaningful_text(Button->text())) {
        derive_name(Button, strip_decoration(Button->text()));
    } else if (!Button->toolTip().isEmpty() && accessibility::_is_meaningful_text(Button->toolTip())) {
        derive_name(Button, strip_decoration(Button->toolTip()));
    }
}

bool FieldNamePolicy::matches(QWidget* Widget) const {
    return is_text_input(Widget);
}

void FieldNamePolicy::apply(QWidget* Widget) const {
    QStringList Parts;
    if (QLabel* Label = accessibility::_form_label_for(Widget)) {
        if (Label->buddy() == nullptr) {
            Label->setBuddy(Widget);
        }
        if (!has_name(Widget) && accessibility::_is_meaningful_text(Label->text())) {
            derive_name(Widget, strip_decoration(Label->text()));
        }
        if (accessibility::_is_required_label(Label->text())) {
            Parts.append(QStringLiteral("Required"));
        }
    }
    if (const QLabel* Buddy = has_name(Widget) ? nullptr : buddy_label_for(Widget);
        Buddy != nullptr && accessibility::_is_meaningful_text(Buddy->text())) {
        derive_name(Widget, strip_decoration(Buddy->text()));
    }
    if (auto* Line = qobject_cast<QLineEdit*>(Widget); Line != nullptr && !Line->placeholderText().isEmpty()) {
        Parts.append(accessibility::_placeholder_description(Line->placeholderText()));
        if (!has_name(Widget)) {
            // Not tested for meaning: a glyph-only placeholder leaves the name empty.
            derive_name(Widget, strip_decoration(Line->placeholderText()));
        }
    }
    if (!Parts.isEmpty() && Widget->accessibleDescription().isEmpty()) {
        Widget->setAccessibleDescription(Parts.join(QStringLiteral(". ")));
    }
}

bool ItemViewNamePolicy::matches(QWidget* Widget) const {
    return qobject_cast<QAbstractItemView*>(Widget) != nullptr;
}

void ItemViewNamePolicy::apply(QWidget* Widget) const {
    if (has_name(Widget)) {
        return;
    }
    // A box's drop-down list is spoken as the box's list; a box not named yet names its list
    // when the list is first shown.
    for (QWidget* Parent = Widget->parentWidget(); Parent != nullptr; Parent = Parent->parentWidget()) {
        if (auto* Combo = qobject_cast<QComboBox*>(Parent)) {
            if (has_name(Combo)) {
                derive_name(Widget, Combo->accessibleName());
            }
            return;
        }
    }
    derive_name(Widget, Widget->objectName().isEmpty() ? QString::fromLatin1(Widget->metaObject()->className())
                                                       : Widget->objectName());
}

AccessibilityPolicyFactory::AccessibilityPolicyFactory(std::vector<std::unique_ptr<AccessibilityPolicy>> Policies)
    : _policies(std::move(Policies)) {
    if (_policies.empty()) {
        _policies.push_back(std::make_unique<ComboNamePolicy>());
        _policies.push_back(std::make_unique<ButtonNamePolicy>());
        _policies.push_back(std::make_unique<FieldNamePolicy>());
        _policies.push_back(std::make_unique<ItemViewNamePolicy>());
    }
}

AccessibilityPolicy* AccessibilityPolicyFactory::policy_for(QWidget* Widget) const {
    for (const auto& Policy : _policies) {
        if (Policy->matches(Widget)) {
            return Policy.get();
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------
// The filter

AccessibilityFilter::AccessibilityFilter(QObject* Parent, std::unique_ptr<AccessibilityPolicyFactory> Factory)
    : QObject(Parent), _factory(Factory ? std::move(Factory) : std::make_unique<AccessibilityPolicyFactory>()) {}

bool AccessibilityFilter::eventFilter(QObject* Watched, QEvent* Event) {
    // Every other event leaves after this one test.
    const QEvent::Type Type = Event->type();
    if (Type != QEvent::Polish && Type != QEvent::Show) {
        return false;
    }
    if (!Watched->isWidgetType()) {
        return false;
    }
    auto* Widget = static_cast<QWidget*>(Watched);
    if (AccessibilityPolicy* Policy = _factory->policy_for(Widget)) {
        try {
            Policy->apply(Widget);
        } catch (const std::runtime_error&) {
            // A widget torn down under the policy: the event goes on as usual.
        }
    }
    return false;
}

AccessibilityFilter* install_accessibility(QApplication* Application) {
    if (InstalledAccessibilityFilter == nullptr) {
        InstalledAccessibilityFilter = new AccessibilityFilter(Application);
        Application->installEventFilter(InstalledAccessibilityFilter);
    }
    return InstalledAccessibilityFilter;
}

QList<QPair<QString, QString>> audit_unnamed_controls(QWidget* Root) {
    QList<QPair<QString, QString>> Findings;
    for (QWidget* Widget : Root->findChildren<QWidget*>()) {
        const bool IsButton = qobject_cast<QAbstractButton*>(Widget) != nullptr;
        const bool IsInteractive = IsButton || qobject_cast<QComboBox*>(Widget) != nullptr ||
                                   qobject_cast<QAbstractItemView*>(Widget) != nullptr || is_text_input(Widget);
        if (!IsInteractive || has_name(Widget)) {
            continue;
        }
        QString Identifier = Widget->objectName();
        if (Identifier.isEmpty() && IsButton) {
            Identifier = static_cast<QAbstractButton*>(Widget)->text();
        }
        if (Identifier.isEmpty()) {
            if (auto* Line = qobject_cast<QLineEdit*>(Widget)) {
                Identifier = Line->placeholderText();
            }
        }
        if (Identifier.isEmpty()) {
            Identifier = QStringLiteral("<no text>");
        }
        Findings.append({QString::fromLatin1(Widget->metaObject()->className()), Identifier});
    }
    return Findings;
}
