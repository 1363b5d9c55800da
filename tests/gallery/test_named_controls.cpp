// Every focusable control of every screen and dialog has a name a screen reader can say:
// the label beside it, its own text, or a name given by hand; never its class, its
// placeholder alone or nothing.
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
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

}  // namespace

TEST_P(NamedControls, EveryFocusableControlHasAName) {
    std::unique_ptr<QWidget> Widget = gallery::shown_sheet(GetParam());
    QStringList Unnamed;
    gallery::for_each_page(Widget.get(), [&] {
        for (const QPointer<QWidget>& Held : gallery::held_children<QWidget>(Widget.get())) {
            QWidget* Control = Held.data();
            if (Control == nullptr || !is_control(Control) || !Control->isVisible() ||
                (Control->focusPolicy() & Qt::TabFocus) == 0) {
                continue;
            }
            // A combo box's or spin box's own line edit is spoken as the box.
            if (qobject_cast<QComboBox*>(Control->parentWidget()) != nullptr ||
                qobject_cast<QAbstractSpinBox*>(Control->parentWidget()) != nullptr) {
                continue;
            }
            if (is_unnamed(Control)) {
                const auto* Button = qobject_cast<QAbstractButton*>(Control);
                const QString Seen = Button != nullptr ? Button->text() : Control->objectName();
                const QString Entry = QString::fromLatin1(Control->metaObject()->className()) + u' ' + Seen;
                if (!Unnamed.contains(Entry)) {
                    Unnamed.append(Entry);
                }
            }
        }
    });
    EXPECT_TRUE(Unnamed.isEmpty()) << "UNNAMED " << GetParam().Name << ": "
                                   << Unnamed.join(QStringLiteral("; ")).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Sheets, NamedControls, ::testing::ValuesIn(gallery::gallery_sheets()),
                         [](const ::testing::TestParamInfo<GallerySheet>& Info) {
                             return gallery::sheet_test_name(Info.param);
                         });
