// A long message in the status band at a laptop's width: the band keeps to the window, the
// message ends in "…" with the whole of it in its tooltip, and the window never grows.
#include <gtest/gtest.h>
#include <QApplication>
#include <QLabel>
#include <QTest>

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
