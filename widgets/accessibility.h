#pragma once

#include <QAccessible>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <memory>
#include <vector>

class QAbstractButton;
class QApplication;
class QLabel;
class QWidget;

// Accessible names for every control, from what it shows. Screens name icon-only and
// glyph-only controls by hand with name_control; one application-wide filter names every
// other button, text field, combo box and item view on its first polish or show. A name
// already set is never replaced.

// Boolean property written with every name this module sets: true when derived from the
// visible text, false when given by hand. Absent when the module never named the widget.
inline constexpr const char* DERIVED_NAME_PROPERTY = "IsAccessibleNameDerived";

// A visible label cleaned into a name: mnemonic markers ("&&" reads as one "&"), leading
// glyphs and emoji, trailing colons and required markers go.
QString strip_decoration(const QString& Text);
// Names Widget by hand (also with an empty Name); an empty Description leaves any
// description in place. Answers Widget.
QWidget* name_control(QWidget* Widget, const QString& Name, const QString& Description = QString());

// Pairs a visible label with the field beside it: the label becomes the field's buddy (its
// mnemonic moves the focus there) and the cleaned label text names the field, and the input
// the field hands its focus to; "Required" goes into the description of a field whose label
// ends in "*". A field already named keeps its name. Answers Field.
QWidget* label_field(QLabel* Label, QWidget* Field);

// Shows Button to assistive technology as Role (a page tab, a push button), whatever its kind
// would say (a checkable exclusive button reads as a radio button): a checkable page tab reads
// as selected while it is checked, and pressing it checks it. Call before anything asks for the
// button's accessible object, which is made once.
void present_button_as(QAbstractButton* Button, QAccessible::Role Role);
// Marks Widget as a second drawing of a control that another widget stands for (an icon beside
// its label): while IsDouble holds it reads as invisible, so a screen reader says it once.
void set_accessible_double(QWidget* Widget, bool IsDouble);
// Makes Widget a message that assistive technology says when it appears (a toast, a field's
// error): spoken as an alert whose name is Text, announced at once when a reader listens.
void announce_as_alert(QWidget* Widget, const QString& Text);

namespace accessibility {

// Whether Text, once cleaned, can name a control: it holds a letter or a digit.
bool _is_meaningful_text(const QString& Text);
// Whether a form label carries the required marker (a final "*").
bool _is_required_label(const QString& Text);
// The format hint a placeholder gives an accessible description.
QString _placeholder_description(const QString& PlaceholderText);
// The label that the parent's own form layout pairs with Field, or with a wrapper of Field
// that holds no other control (a choice field's box, a field with its error line), or null.
QLabel* _form_label_for(QWidget* Field);

}  // namespace accessibility

// One rule of how a kind of widget is named.
class AccessibilityPolicy {
public:
    virtual ~AccessibilityPolicy() = default;
    virtual bool matches(QWidget* Widget) const = 0;
    virtual void apply(QWidget* Widget) const = 0;
};

// Combo boxes: form label, else current text.
class ComboNamePolicy : public AccessibilityPolicy {
public:
    bool matches(QWidget* Widget) const override;
    void apply(QWidget* Widget) const override;
};

// Buttons of every kind: visible text, else tooltip.
class ButtonNamePolicy : public AccessibilityPolicy {
public:
    bool matches(QWidget* Widget) const override;
    void apply(QWidget* Widget) const override;
};

// Text fields: form label, else a line edit's placeholder; "Required" and the
// placeholder's hint go into the description.
class FieldNamePolicy : public AccessibilityPolicy {
public:
    bool matches(QWidget* Widget) const override;
    void apply(QWidget* Widget) const override;
};

// Lists, tables and trees: object name, else class name.
class ItemViewNamePolicy : public AccessibilityPolicy {
public:
    bool matches(QWidget* Widget) const override;
    void apply(QWidget* Widget) const override;
};

// The first policy that matches a widget.
class AccessibilityPolicyFactory {
public:
    // An empty list gives one of each policy above, combo boxes first.
    explicit AccessibilityPolicyFactory(std::vector<std::unique_ptr<AccessibilityPolicy>> Policies = {});

    AccessibilityPolicy* policy_for(QWidget* Widget) const;

private:
    std::vector<std::unique_ptr<AccessibilityPolicy>> _policies;
};

// Lets a widget's policy name it on its polish and show events; never consumes an event.
class AccessibilityFilter : public QObject {
    Q_OBJECT

public:
    explicit AccessibilityFilter(QObject* Parent = nullptr, std::unique_ptr<AccessibilityPolicyFactory> Factory = {});

    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    std::unique_ptr<AccessibilityPolicyFactory> _factory;
};

// Installs the one filter on the application, once; later calls answer the same filter.
AccessibilityFilter* install_accessibility(QApplication* Application);
// The interactive descendants of Root that have no name yet, as (class name, identifier)
// in visiting order. Only reads.
QList<QPair<QString, QString>> audit_unnamed_controls(QWidget* Root);
