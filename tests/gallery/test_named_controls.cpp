// Every focusable control of every screen and dialog has a name a screen reader can say:
// the label beside it, its own text, or a name given by hand that says what it acts on;
// never its class, its placeholder alone, its value or nothing. On one page no two
// controls sound alike unless their descriptions tell them apart, and one-of-a-set
// buttons are announced as radio buttons.
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QHash>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QTextEdit>
#include <cctype>
#include <ostream>

#include "desktop/look/application_look.h"
#include "platform/config.h"
#include "tests/gallery/sheet_walk.h"
#include "widgets/accessibility.h"
#include "widgets/interaction_polish.h"
#include "widgets/motion.h"

namespace gallery {
void PrintTo(const GallerySheet& Sheet, std::ostream* Out);
}  // namespace gallery

namespace {

class NamedControls : public ::testing::TestWithParam<GallerySheet> {
protected:
    static void SetUpTestSuite() {
        apply_application_look(*qApp, AppConfig::load());
        install_interaction_polish(qApp);
        install_accessibility(qApp);
        MotionFactory::set_reduced_motion(true);
    }
    static void TearDownTestSuite() { qApp->setStyleSheet(QString()); }
};

bool is_control(const QWidget* Widget) {
    return qobject_cast<const QAbstractButton*>(Widget) != nullptr ||
           qobject_cast<const QComboBox*>(Widget) != nullptr ||
           qobject_cast<const QAbstractItemView*>(Widget) != nullptr ||
           qobject_cast<const QLineEdit*>(Widget) != nullptr || qobject_cast<const QTextEdit*>(Widget) != nullptr ||
           qobject_cast<const QPlainTextEdit*>(Widget) != nullptr;
}

// What a screen reader would say of Widget is nothing, its class or its object name.
bool is_unnamed(const QWidget* Widget) {
    const QString Name = Widget->accessibleName().trimmed();
    return Name.isEmpty() || Name == QString::fromLatin1(Widget->metaObject()->className()) ||
           (!Widget->objectName().isEmpty() && Name == Widget->objectName() && !Name.contains(u' '));
}

// A button one of a set of which only one is chosen at a time.
bool is_one_of_n(const QAbstractButton* Button) {
    if (!Button->isCheckable()) {
        return false;
    }
    return Button->autoExclusive() || (Button->group() != nullptr && Button->group()->exclusive());
}

// What is wrong with Control's name, alone, in words; empty when it says the visible label or
// what the control acts on.
QString name_fault(QWidget* Control) {
    if (is_unnamed(Control)) {
        return QStringLiteral("unnamed");
    }
    const QString Name = Control->accessibleName().trimmed();
    if (auto* Button = qobject_cast<QAbstractButton*>(Control)) {
        const QString Text = strip_decoration(Button->text());
        // The name holds the label's first word, so that a person who says what they see
        // reaches it ("Templates" in "Start from a template"); a name left from another
        // label ("50%" on a button that now reads "100%") does not.
        const QString FirstWord = Text.section(u' ', 0, 0).left(5);
        if (FirstWord.size() > 1 && !Name.contains(FirstWord, Qt::CaseInsensitive)) {
            return QStringLiteral("named \"") + Name + QStringLiteral("\" beside its label \"") + Text +
                   QStringLiteral("\"");
        }
        // A glyph that says what the button does ("+ area", "\u00d7 tag") goes with the
        // decoration: the name must say it in words.
        if (!Text.isEmpty() && Name.compare(Text, Qt::CaseInsensitive) == 0 && Button->text().trimmed() != Text &&
            !Button->text().trimmed().startsWith(Text)) {
            const QChar Glyph = Button->text().trimmed().front();
            if (Glyph == u'+' || Glyph == u'\u00d7' || Glyph == u'\u2212') {
                return QStringLiteral("named \"") + Name + QStringLiteral("\" without what its \"") + Glyph +
                       QStringLiteral("\" does");
            }
        }
        if (is_one_of_n(Button)) {
            QAccessibleInterface* Interface = QAccessible::queryAccessibleInterface(Button);
            const QAccessible::Role Role = Interface != nullptr ? Interface->role() : QAccessible::NoRole;
            if (Role != QAccessible::RadioButton && Role != QAccessible::PageTab) {
                return QStringLiteral("one of a set, announced as role ") + QString::number(int(Role)) +
                       QStringLiteral(", not as a radio button");
            }
        }
        return QString();
    }
    if (auto* Line = qobject_cast<QLineEdit*>(Control)) {
        // A placeholder that shows an example ("e.g. Kathmandu", "12,400") is no name.
        const QString Placeholder = strip_decoration(Line->placeholderText());
        const bool IsExample = accessibility::_placeholder_description(Placeholder) == Placeholder ||
                               !Placeholder.contains(QRegularExpression(QStringLiteral("\\p{L}")));
        if (!Placeholder.isEmpty() && Name == Placeholder && IsExample) {
            return QStringLiteral("named by its placeholder \"") + Name + QStringLiteral("\"");
        }
    }
    if (auto* Combo = qobject_cast<QComboBox*>(Control)) {
        if (Combo->count() > 1 && Name == strip_decoration(Combo->currentText()) &&
            Combo->findText(Combo->currentText()) >= 0) {
            return QStringLiteral("named by its value \"") + Name + QStringLiteral("\"");
        }
        // Its drop-down list is spoken as the box's list, not as a class.
        Combo->showPopup();
        Combo->hidePopup();
        if (Combo->count() > 0 && is_unnamed(Combo->view())) {
            return QStringLiteral("its list is named \"") + Combo->view()->accessibleName() + QStringLiteral("\"");
        }
    }
    return QString();
}

// A sheet that shows one kit's controls side by side, in their states and sizes, rather than
// a screen or a dialog: the same control seen twice there is no double a person meets.
bool is_kit_sheet(const GallerySheet& Sheet) {
    static const QStringList KIT_SHEETS{QStringLiteral("widget-kit"),    QStringLiteral("form-inputs"),
                                        QStringLiteral("layout-blocks"), QStringLiteral("feedback-polish"),
                                        QStringLiteral("button-states"), QStringLiteral("profile-cards")};
    return KIT_SHEETS.contains(QString::fromStdString(Sheet.Name));
}

// How Control is listed in a failure: its class and what it shows.
QString entry_for(const QWidget* Control) {
    const auto* Button = qobject_cast<const QAbstractButton*>(Control);
    const QString Seen = Button != nullptr ? Button->text() : Control->objectName();
    return QString::fromLatin1(Control->metaObject()->className()) + u' ' + Seen;
}

// The controls a screen reader meets on the page shown: visible, reached by Tab, and not the
// inner line edit of a box that is spoken as the box, nor a double kept out of the tree.
QList<QWidget*> spoken_controls(QWidget* Root) {
    QList<QWidget*> Controls;
    for (const QPointer<QWidget>& Held : gallery::held_children<QWidget>(Root)) {
        QWidget* Control = Held.data();
        if (Control == nullptr || !is_control(Control) || !Control->isVisible() ||
            (Control->focusPolicy() & Qt::TabFocus) == 0 || Control->property("IsAccessibleDouble").toBool()) {
            continue;
        }
        if (qobject_cast<QComboBox*>(Control->parentWidget()) != nullptr ||
            qobject_cast<QAbstractSpinBox*>(Control->parentWidget()) != nullptr) {
            continue;
        }
        Controls.append(Control);
    }
    return Controls;
}

}  // namespace

TEST_P(NamedControls, EveryFocusableControlHasAName) {
    std::unique_ptr<QWidget> Widget = gallery::shown_sheet(GetParam());
    QStringList Faults;
    auto note = [&Faults](const QString& Fault) {
        if (!Faults.contains(Fault)) {
            Faults.append(Fault);
        }
    };
    gallery::for_each_page(Widget.get(), [&] {
        // Buttons said alike more than once on one page, with the descriptions that tell them apart.
        QHash<QString, QList<QWidget*>> ByName;
        for (QWidget* Control : spoken_controls(Widget.get())) {
            const QString Fault = name_fault(Control);
            if (!Fault.isEmpty()) {
                note(entry_for(Control) + QStringLiteral(": ") + Fault);
                continue;
            }
            if (qobject_cast<QAbstractButton*>(Control) != nullptr) {
                ByName[Control->accessibleName().trimmed()].append(Control);
            }
        }
        for (auto Each = ByName.cbegin(); Each != ByName.cend() && !is_kit_sheet(GetParam()); ++Each) {
            QSet<QString> Descriptions;
            for (const QWidget* Control : Each.value()) {
                Descriptions.insert(Control->accessibleDescription().trimmed());
            }
            if (Each.value().size() > 1 && Descriptions.size() < Each.value().size()) {
                note(QStringLiteral("\"") + Each.key() + QStringLiteral("\" \u00d7") +
                     QString::number(Each.value().size()) + QStringLiteral(" with nothing to tell them apart"));
            }
        }
    });
    EXPECT_TRUE(Faults.isEmpty()) << "NAMES " << GetParam().Name << ": "
                                  << Faults.join(QStringLiteral("; ")).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Sheets, NamedControls, ::testing::ValuesIn(gallery::gallery_sheets()),
                         [](const ::testing::TestParamInfo<GallerySheet>& Info) {
                             return gallery::sheet_test_name(Info.param);
                         });
