// A click on the card that shows a draft as it streams puts the caret in the page where the
// click was, as a click on the page does, so the keys that follow go there and not to a
// caret far above.
#include <gtest/gtest.h>
#include <QApplication>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include "screens/proposal_maker/editor/editor_view.h"
#include "screens/proposal_maker/generation/streaming_draft_preview.h"
#include "screens/proposal_maker/screen.h"
#include "tests/support/maker_widgets.h"
#include "tests/support/proposal_maker_probe.h"
#include "tests/support/proposal_maker_screen_test.h"

namespace {

class StreamingCardClick : public ProposalMakerScreenTest {};

}  // namespace

TEST_F(StreamingCardClick, AClickOnTheCardPutsTheCaretInThePageUnderIt) {
    open_stored_proposal(
        QStringLiteral("<h1>Executive Summary</h1><p></p><h1>Problem Statement</h1>"
                       "<p>In the Mulshi block of Pune district, 38 of 112 girls did not enrol.</p>"
                       "<p>Most of them live more than 6 km from the nearest secondary school.</p>"));
    _screen->resize(1280, 800);
    _screen->show();
    QApplication::setActiveWindow(_screen.get());
    QTextEdit* Editor = maker_text_view(_screen.get());
    EditorView& View = ProposalMakerProbe::view(*_screen);
    QTextCursor Last(Editor->document());
    Last.movePosition(QTextCursor::End);
    View.set_caret(Last);
    const QTextBlock Heading = Editor->document()->firstBlock();
    StreamingDraftPreview Card(View, ProposalMakerProbe::open(*_screen));
    Card.show_text(QStringLiteral("Executive Summary"), Heading.position() + Heading.length() - 1,
                   QStringLiteral("Girls in Pune finish school."));
    QApplication::processEvents();
    ASSERT_TRUE(Card.isVisible());
    QTest::mouseClick(&Card, Qt::LeftButton, Qt::NoModifier, Card.rect().center());
    QApplication::processEvents();
    // The card stands in a room under the heading: the caret goes to the page there, in the
    // section's body, never in its heading, where the keys would rename the section.
    const QTextBlock Caret = Editor->textCursor().block();
    EXPECT_TRUE(Caret == Heading.next()) << Caret.text().toStdString();
    QTest::keyClicks(Editor, QStringLiteral("Our "));
    EXPECT_EQ(Heading.text(), QStringLiteral("Executive Summary"));
    EXPECT_TRUE(Editor->hasFocus());
    EXPECT_EQ(Editor->document()->toPlainText().contains(QStringLiteral("Girls in Pune")), false);
}
