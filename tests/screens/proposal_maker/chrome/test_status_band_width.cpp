// A long message in the status band at a laptop's width: the band keeps to the window, the
// message ends in "…" with the whole of it in its tooltip, and the window never grows.
#include <gtest/gtest.h>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <algorithm>

#include "screens/proposal_maker/chrome/status_band.h"
#include "screens/proposal_maker/screen.h"
#include "tests/support/proposal_maker_probe.h"
#include "tests/support/proposal_maker_screen_test.h"

namespace {

class StatusBandWidth : public ProposalMakerScreenTest {};

}  // namespace

TEST_F(StatusBandWidth, ALongMessageIsCutWithAnEllipsisAndNeverWidensTheWindow) {
    open_stored_proposal(QStringLiteral("<h1>Executive Summary</h1><p>Wells.</p>"));
    _screen->resize(1366, 700);
    _screen->show();
    QApplication::setActiveWindow(_screen.get());
    StatusBand& Band = ProposalMakerProbe::status(*_screen);
    const QString Message = QStringLiteral(
        "The sections are waiting for the AI model to answer again: they are written automatically as soon as it "
        "answers, or you can turn AI drafting off in Settings and write them yourself from the templates' guides.");
    Band.show_message(Message);
    QApplication::processEvents();
    QLabel* Line = Band.ai_action_label();
    EXPECT_EQ(Line->text(), Message);
    EXPECT_LE(_screen->minimumSizeHint().width(), 1366);
    EXPECT_EQ(_screen->width(), 1366);
    const QRect InWindow(Line->mapTo(_screen.get(), QPoint(0, 0)), Line->size());
    EXPECT_LE(InWindow.right(), _screen->width()) << "the message runs past the window";
    // Painted cut, it says the whole of it in its tooltip.
    Line->repaint();
    EXPECT_EQ(Line->toolTip(), Message);
}
// On the narrow window a scaled screen gives (1366 x 768 at 150 % and 200 %, 1920 x 1080 at
// 200 %), the message keeps a quarter of the band at least: a short one shows whole, a long
// one cut with "…" and whole in its tooltip and its accessible description. The steady
// labels beside it give up their room first.
TEST_F(StatusBandWidth, AtEveryScaleTheMessageShowsAndALongOneIsWholeInItsTooltip) {
    open_stored_proposal(QStringLiteral("<h1>Executive Summary</h1><p>Wells.</p>"));
    _screen->show();
    QApplication::setActiveWindow(_screen.get());
    StatusBand& Band = ProposalMakerProbe::status(*_screen);
    QLabel* Line = Band.ai_action_label();
    const QString Short = QStringLiteral("Saved");
    const QString Long = QStringLiteral(
        "The sections are waiting for the AI model to answer again: they are written automatically as soon as it "
        "answers.");
    for (const int Width : {683, 911, 960}) {
        _screen->resize(Width, 540);
        for (const QString& Message : {Short, Long}) {
            Band.show_message(Message);
            for (int Round = 0; Round < 10; ++Round) {
                QCoreApplication::sendPostedEvents();
                QApplication::processEvents();
            }
            const int Whole = Line->sizeHint().width();
            EXPECT_GE(Line->width(), std::min(Whole, Band.width() / 4)) << Width << ": " << Message.toStdString();
            EXPECT_LE(Line->mapTo(_screen.get(), QPoint(Line->width(), 0)).x(), _screen->width()) << Width;
            if (Line->width() < Whole) {
                Line->repaint();
                EXPECT_EQ(Line->toolTip(), Message) << Width;
                QAccessibleInterface* Said = QAccessible::queryAccessibleInterface(Line);
                ASSERT_NE(Said, nullptr);
                EXPECT_EQ(Said->text(QAccessible::Description), Message) << Width;
            }
        }
        EXPECT_EQ(_screen->width(), Width);
    }
}
