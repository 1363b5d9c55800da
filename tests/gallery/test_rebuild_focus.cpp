// Screens that build their rows or cards again while the focus sits in one of them: the focus
// goes straight to where it lands, not through each old row as the rows go (every stop a focus
// event a screen reader speaks), and it is not lost: it stays with the rows.
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <functional>

#include "desktop/look/application_look.h"
#include "platform/config.h"
#include "tests/gallery/sheet_walk.h"
#include "widgets/accessibility.h"
#include "widgets/interaction_polish.h"
#include "widgets/motion.h"

namespace {

class RebuildFocus : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        apply_application_look(*qApp, AppConfig::load());
        install_interaction_polish(qApp);
        install_accessibility(qApp);
        MotionFactory::set_reduced_motion(true);
    }
    static void TearDownTestSuite() { qApp->setStyleSheet(QString()); }
};

// The first shown control inside Sheet that takes Tab and passes Is.
QWidget* first_control(QWidget* Sheet, const std::function<bool(QWidget*)>& Is) {
    for (QWidget* Each : Sheet->findChildren<QWidget*>()) {
        if (Each->isVisible() && Each->isEnabled() && (Each->focusPolicy() & Qt::TabFocus) != 0 && Is(Each)) {
            return Each;
        }
    }
    return nullptr;
}

QString name_of(const QWidget* Control) {
    if (!Control->accessibleName().isEmpty()) {
        return Control->accessibleName();
    }
    if (const auto* Button = qobject_cast<const QAbstractButton*>(Control)) {
        return Button->text();
    }
    return QString::fromLatin1(Control->metaObject()->className());
}

bool named_starting(const QWidget* Control, const QString& Start) {
    return name_of(Control).startsWith(Start);
}

struct RebuildCase {
    const char* Sheet;
    // The control in the rows that has the focus when they are built again.
    std::function<bool(QWidget*)> IsFocused;
    // What builds them again, the focus staying where it is: a key on the focused control, or
    // a command reached by its own key, or the screen refreshing of itself.
    std::function<void(QWidget* Sheet, QWidget* Focused)> Rebuild;
};

void press_space(QWidget*, QWidget* Focused) {
    QTest::keyClick(Focused, Qt::Key_Space);
}

}  // namespace

TEST_F(RebuildFocus, RowsBuiltAgainTakeTheFocusStraightToItsLandingAndKeepItThere) {
    const RebuildCase Cases[] = {
        // The profile's cards: Edit opens the card's editor in place.
        {"ngo_profile_filled", [](QWidget* Each) { return named_starting(Each, QStringLiteral("Edit ")); },
         press_space},
        // Call Intake's checklist: ticking a requirement builds its card again.
        {"grant_call_form_checklist",
         [](QWidget* Each) { return Each->objectName() == QLatin1String("RequirementConfirm"); }, press_space},
        // The maker's answers: folding the other answers lists them again.
        {"maker_answers_tab", [](QWidget* Each) { return name_of(Each) == QLatin1String("Other answers"); },
         press_space},
        // History: a ticked version pinned by the Pin command, the focus left on its box.
        {"version_history",
         [](QWidget* Each) {
             auto* Box = qobject_cast<QCheckBox*>(Each);
             return Box != nullptr && Box->isChecked();
         },
         [](QWidget* Sheet, QWidget*) { Sheet->findChild<QPushButton*>(QStringLiteral("VersionPin"))->click(); }},
        // Settings: switching the AI on or off builds the AI card's body again.
        {"settings", [](QWidget* Each) { return Each->objectName() == QLatin1String("AiEnableCheckbox"); },
         press_space},
        // Funders: adding a fund to Call Intake lists the funds again, that one being read.
        {"funders",
         [](QWidget* Each) {
             return named_starting(Each, QStringLiteral("Add ")) && name_of(Each).endsWith(QStringLiteral("Intake"));
         },
         press_space},
    };
    for (const RebuildCase& Each : Cases) {
        SCOPED_TRACE(Each.Sheet);
        std::unique_ptr<QWidget> Sheet = gallery::shown_sheet(Each.Sheet);
        ASSERT_NE(Sheet, nullptr);
        QApplication::processEvents();
        QWidget* Focused = first_control(Sheet.get(), Each.IsFocused);
        ASSERT_NE(Focused, nullptr) << "no such control on the sheet";
        Focused->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), Focused);

        QStringList Stops;
        const QMetaObject::Connection Watch =
            QObject::connect(qApp, &QApplication::focusChanged, [&Stops](QWidget*, QWidget* Now) {
                // A second rebuild right after the first (a fund being read, then read) takes
                // the focus again to the same control of the newest rows: no walk.
                if (Now != nullptr && (Stops.isEmpty() || Stops.last() != name_of(Now))) {
                    Stops << name_of(Now);
                }
            });
        Each.Rebuild(Sheet.get(), Focused);
        for (int Pass = 0; Pass < 5; ++Pass) {
            QApplication::processEvents();
        }
        QObject::disconnect(Watch);

        EXPECT_LE(Stops.size(), 1) << Stops.join(QStringLiteral(" > ")).toStdString();
        QWidget* Now = QApplication::focusWidget();
        EXPECT_TRUE(Now != nullptr && Sheet->isAncestorOf(Now)) << "the focus was lost";
    }
}
