// The focus shows wherever Tab puts it: on every screen and dialog, each control Tab reaches
// looks different with the focus than without it, so a keyboard user sees where the keys go.
// A control whose own style sheet sets a border and no focus rule draws no ring at all.
#include <gtest/gtest.h>
#include <QApplication>
#include <QImage>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <QTextEdit>
#include <ostream>

#include "desktop/look/application_look.h"
#include "platform/config.h"
#include "screens/proposal_maker/editor/editor.h"
#include "tests/gallery/sheet_walk.h"
#include "tests/support/tab_walk.h"
#include "widgets/accessibility.h"
#include "widgets/interaction_polish.h"
#include "widgets/motion.h"

namespace gallery {
void PrintTo(const GallerySheet& Sheet, std::ostream* Out);
}  // namespace gallery

namespace {

// More presses than the fullest window has stops.
constexpr int MAX_PRESSES = 400;
// The ring may stand just outside a control, drawn by the frame around it.
constexpr int RING_MARGIN_PX = 4;

class FocusShowsOnSheets : public ::testing::TestWithParam<GallerySheet> {
protected:
    static void SetUpTestSuite() {
        apply_application_look(*qApp, AppConfig::load());
        install_interaction_polish(qApp);
        install_accessibility(qApp);
        MotionFactory::set_reduced_motion(true);
        // A caret that does not blink: a field is seen the same at every grab.
        QApplication::setCursorFlashTime(0);
    }
    static void TearDownTestSuite() { qApp->setStyleSheet(QString()); }
};

// What the window shows of Stop and the few pixels about it.
QImage shown_about(QWidget* Stop) {
    QWidget* Window = Stop->window();
    const QRect Around = QRect(Stop->mapTo(Window, QPoint(0, 0)), Stop->size())
                             .adjusted(-RING_MARGIN_PX, -RING_MARGIN_PX, RING_MARGIN_PX, RING_MARGIN_PX)
                             .intersected(Window->rect());
    return Window->grab(Around).toImage();
}

// Whether Stop looks different with the focus than once the focus has left it for a
// control of no look of its own. A page still counting its sheets holds its caret back until
// the count reaches it: it is looked at once the count is done.
bool focus_shows_on(QWidget* Stop, QWidget* Elsewhere) {
    if (auto* Page = qobject_cast<ProposalEditor*>(Stop)) {
        static_cast<void>(QTest::qWaitFor([Page] { return Page->is_page_count_settled(); }, 10000));
    }
    QApplication::processEvents();
    const QImage Focused = shown_about(Stop);
    Elsewhere->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    const QImage Unfocused = shown_about(Stop);
    Stop->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    return Focused != Unfocused;
}

// The page keeps Tab for the writer's text (Ctrl+Tab leaves it) and shows its focus by its
// caret.
bool is_text_page(const QWidget* Widget) {
    // The maker's page is the writer's page whatever it is held to for a moment (read-only
    // while an opening or a draft runs): its caret shows its focus. The preview's, in a
    // window of its own, only scrolls and is ringed.
    if (qobject_cast<const ProposalEditor*>(Widget) != nullptr && !Widget->window()->inherits("QDialog")) {
        return true;
    }
    if (const auto* Edit = qobject_cast<const QTextEdit*>(Widget)) {
        return !Edit->tabChangesFocus() && !Edit->isReadOnly();
    }
    if (const auto* Edit = qobject_cast<const QPlainTextEdit*>(Widget)) {
        return !Edit->tabChangesFocus() && !Edit->isReadOnly();
    }
    return false;
}

// Sheets whose window does not hold the keys: one keeps the focus on itself so that its
// picture shows every control at rest, one shows a menu open over the window.
const QStringList AT_REST_SHEETS{QStringLiteral("button-states"), QStringLiteral("proposal_maker_insert_menu")};

}  // namespace

TEST_P(FocusShowsOnSheets, EveryTabStopShowsItsFocus) {
    if (AT_REST_SHEETS.contains(QString::fromStdString(GetParam().Name))) {
        GTEST_SKIP() << "the sheet's window does not hold the keys";
    }
    std::unique_ptr<QWidget> Widget = gallery::shown_sheet(GetParam());
    QWidget* Window = QApplication::activeWindow() != nullptr ? QApplication::activeWindow() : Widget.get();
    // A sink for the focus that draws nothing: the stop's own look is compared without it.
    QWidget Sink(Window);
    Sink.setFocusPolicy(Qt::StrongFocus);
    Sink.setGeometry(0, 0, 1, 1);
    Sink.show();
    if (QApplication::focusWidget() == nullptr) {
        QTest::keyClick(Window, Qt::Key_Tab);
    }
    QPointer<QWidget> Start = QApplication::focusWidget();
    if (Start == nullptr) {
        GTEST_SKIP() << "nothing takes the focus";
    }
    if ((Start->focusPolicy() & Qt::TabFocus) == 0) {
        // A window whose focus sits off the chain: the walk starts where Tab takes it.
        QTest::keyClick(Start, Qt::Key_Tab);
        QApplication::processEvents();
        Start = QApplication::focusWidget();
        if (Start == nullptr) {
            GTEST_SKIP() << "nothing takes the focus";
        }
    }
    QStringList Unseen;
    QList<QPointer<QWidget>> Seen;
    QPointer<QWidget> Stop = Start;
    for (int Count = 0; Count < MAX_PRESSES && Stop != nullptr; ++Count) {
        if (!Seen.contains(Stop) && Stop != &Sink && Stop->isVisible() && !is_text_page(Stop)) {
            Seen.append(Stop);
            // A second look once the window has settled: a press can scroll its page and
            // move the stop on a later turn.
            if (!focus_shows_on(Stop, &Sink) && !focus_shows_on(Stop, &Sink)) {
                Unseen.append(tab_stop_name(Stop));
            }
        }
        if (is_text_page(Stop)) {
            QTest::keyClick(Stop, Qt::Key_Tab, Qt::ControlModifier);
        } else {
            QTest::keyClick(Stop, Qt::Key_Tab);
        }
        QApplication::processEvents();
        Stop = QApplication::focusWidget();
        if (Stop == Start) {
            break;
        }
    }
    EXPECT_TRUE(Unseen.isEmpty()) << "the focus does not show on: " << Unseen.join(QStringLiteral("; ")).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Sheets, FocusShowsOnSheets, ::testing::ValuesIn(gallery::gallery_sheets()),
                         [](const ::testing::TestParamInfo<GallerySheet>& Info) {
                             return gallery::sheet_test_name(Info.param);
                         });
