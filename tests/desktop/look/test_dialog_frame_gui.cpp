#include <gtest/gtest.h>
#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>
#include <cstdio>
#include <functional>
#include <memory>

#include "desktop/look/dialog_frame.h"
#include "tests/support/offscreen_screens.h"

namespace {

constexpr Qt::WindowFlags MIN_MAX = Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint;

class DialogFrame : public ::testing::Test {
protected:
    static void SetUpTestSuite() { install_dialog_frame(*qApp); }
};

}  // namespace

TEST_F(DialogFrame, DialogsShowOnlyTheCloseButton) {
    const struct {
        const char* Name;
        std::function<std::unique_ptr<QWidget>()> Make;
    } Cases[] = {
        {"plain dialog", [] { return std::make_unique<QDialog>(); }},
        {"message box",
         [] { return std::make_unique<QMessageBox>(QMessageBox::Warning, "Export", "Stop?", QMessageBox::Ok); }},
        {"input dialog", [] { return std::make_unique<QInputDialog>(); }},
        {"dialog asking for every button",
         [] { return std::make_unique<QDialog>(nullptr, Qt::Dialog | Qt::WindowMinMaxButtonsHint); }},
    };
    for (const auto& Case : Cases) {
        const std::unique_ptr<QWidget> Dialog = Case.Make();
        Dialog->show();
        QApplication::processEvents();
        ASSERT_NE(Dialog->windowHandle(), nullptr) << Case.Name;
        for (const Qt::WindowFlags Flags : {Dialog->windowFlags(), Dialog->windowHandle()->flags()}) {
            EXPECT_EQ(Flags & MIN_MAX, Qt::WindowFlags()) << Case.Name;
            EXPECT_TRUE(Flags.testFlag(Qt::WindowCloseButtonHint)) << Case.Name;
            EXPECT_TRUE(Flags.testFlag(Qt::WindowTitleHint)) << Case.Name;
            EXPECT_TRUE(Flags.testFlag(Qt::CustomizeWindowHint)) << Case.Name;
        }
        EXPECT_TRUE(Dialog->isVisible()) << Case.Name;
    }
}

TEST_F(DialogFrame, OtherWindowsKeepTheirFrames) {
    QMainWindow Main;
    QDialog Frameless(nullptr, Qt::Dialog | Qt::FramelessWindowHint);
    const Qt::WindowFlags Before = Frameless.windowFlags();
    Main.show();
    Frameless.show();
    QApplication::processEvents();
    EXPECT_EQ(Main.windowFlags() & MIN_MAX, MIN_MAX);
    EXPECT_EQ(Frameless.windowFlags(), Before);
}

TEST_F(DialogFrame, ADialogOpensLargeEnoughForItsContent) {
    QDialog Dialog;
    auto* Layout = new QVBoxLayout(&Dialog);
    auto* Text = new QLabel(QStringLiteral(
        "The proposal could not be exported because the file is open in another program. Close it there and "
        "try again."));
    Text->setWordWrap(true);
    Layout->addWidget(Text);
    Layout->addWidget(new QLabel(QStringLiteral("Nothing was changed.")));
    Dialog.resize(40, 20);
    Dialog.show();
    QApplication::processEvents();
    EXPECT_GE(Dialog.width(), Dialog.sizeHint().width());
    EXPECT_GE(Dialog.height(), Dialog.heightForWidth(Dialog.width()));

    // A dialog already larger than its content keeps its size.
    QDialog Roomy;
    (new QVBoxLayout(&Roomy))->addWidget(new QLabel(QStringLiteral("Saved.")));
    Roomy.resize(500, 300);
    Roomy.show();
    QApplication::processEvents();
    EXPECT_EQ(Roomy.size(), QSize(500, 300));
}

// A dialog its code sized taller (or wider) than the screen, as a large text setting makes a
// fixed size of a few hundred points, comes down to the screen's room, frame and all, the other
// way kept; one that fits but was placed running past the screen's foot (a remembered place, a
// parent near the edge) comes up inside it whole.
TEST_F(DialogFrame, ADialogLargerThanTheScreenComesDownToIt) {
    const QRect Area = QGuiApplication::primaryScreen()->availableGeometry();
    const QSize Room = Area.size();
    const struct {
        const char* Name;
        QSize Asked;
        QPoint Place;
        bool IsWidthKept;
    } Cases[] = {
        {"too tall", QSize(Room.width() - 100, Room.height() + 40), QPoint(0, 0), true},
        {"too wide", QSize(Room.width() + 60, Room.height() - 80), QPoint(0, 0), false},
        {"placed past the foot", QSize(Room.width() - 100, Room.height() - 10), QPoint(30, 30), true},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        QDialog Dialog;
        (new QVBoxLayout(&Dialog))->addWidget(new QLabel(QStringLiteral("Changed sections: none")));
        Dialog.resize(Case.Asked);
        Dialog.move(Case.Place);
        Dialog.show();
        QApplication::processEvents();
        const QRect Frame = Dialog.frameGeometry();
        EXPECT_TRUE(Area.contains(Frame))
            << Frame.x() << "," << Frame.y() << " " << Frame.width() << "x" << Frame.height();
        if (Case.IsWidthKept) {
            EXPECT_EQ(Dialog.width(), Case.Asked.width());
        } else {
            EXPECT_EQ(Dialog.height(), Case.Asked.height());
        }
    }
}

// A window's least size follows it to another screen: on a large monitor it keeps the least
// size its content asks, on the small laptop screen beside it no more than that screen holds,
// coming down within that screen, frame and all; back on the monitor, its own least size again.
TEST_F(DialogFrame, ALeastSizeFollowsTheWindowToAnotherScreen) {
    const QRect Monitor(0, 0, 1920, 1080);
    const QRect Laptop(1920, 0, 1024, 600);
    if (QGuiApplication::screens().size() != 2) {
        ASSERT_FALSE(is_case_on_given_screens()) << "the offscreen platform did not take two screens";
        QString Output;
        const int Exit = run_case_on_screens({Monitor, Laptop}, Output);
        std::printf("%s", Output.toUtf8().constData());
        EXPECT_EQ(Exit, 0);
        return;
    }
    const QSize Least(1200, 800);
    QDialog Dialog;
    (new QVBoxLayout(&Dialog))->addWidget(new QLabel(QStringLiteral("Budget lines")));
    keep_least_size_within_screen(Dialog, Least);
    Dialog.resize(1300, 900);
    Dialog.move(40, 40);
    Dialog.show();
    QApplication::processEvents();
    ASSERT_EQ(Dialog.screen()->geometry(), Monitor);
    EXPECT_EQ(Dialog.minimumSize(), Least);

    // Dragged onto the other screen, where the window system tells the window of it.
    const auto go_to = [&Dialog](const QRect& Screen) {
        Dialog.move(Screen.topLeft() + QPoint(40, 40));
        for (QScreen* Each : QGuiApplication::screens()) {
            if (Each->geometry() == Screen) {
                Dialog.windowHandle()->setScreen(Each);
            }
        }
        for (int Pass = 0; Pass < 3; ++Pass) {
            QApplication::processEvents();
        }
    };
    go_to(Laptop);
    ASSERT_EQ(Dialog.screen()->geometry(), Laptop);
    const QRect Room = Dialog.screen()->availableGeometry();
    EXPECT_LE(Dialog.minimumWidth(), Room.width());
    EXPECT_LE(Dialog.minimumHeight(), Room.height());
    const QRect Frame = Dialog.frameGeometry();
    EXPECT_TRUE(Room.contains(Frame)) << Frame.x() << "," << Frame.y() << " " << Frame.width() << "x" << Frame.height();

    go_to(Monitor);
    ASSERT_EQ(Dialog.screen()->geometry(), Monitor);
    EXPECT_EQ(Dialog.minimumSize(), Least);
}

TEST(DialogFrameFlags, KeepWhatIsNotAButton) {
    const Qt::WindowFlags Flags =
        dialog_window_flags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(Flags, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
}
