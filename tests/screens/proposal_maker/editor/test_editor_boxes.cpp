// A form's boxes to tick (☐) shown in the page: a click ticks one, another clears it, and
// nothing else of the line changes.

#include <gtest/gtest.h>

#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "tests/screens/proposal_maker/editor/editor_fixture.h"

namespace {

// The middle of the character at Position as the page shows it.
QPoint glyph_centre(ProposalEditor& Editor, int Position) {
    QTextCursor Cursor(Editor.document());
    Cursor.setPosition(Position);
    const QRect Before = Editor.caret_rect(Cursor);
    Cursor.setPosition(Position + 1);
    const QRect After = Editor.caret_rect(Cursor);
    return QPoint((Before.left() + After.left()) / 2, Before.center().y());
}

}  // namespace

TEST(EditorBoxes, AClickTicksTheBoxUnderItAndAnotherClearsIt) {
    auto Editor = shown_editor();
    Editor->setPlainText(QStringLiteral("\u2610 Society    \u2610 Trust\nNo box here"));
    QApplication::processEvents();
    const QString Line = Editor->document()->firstBlock().text();
    const int Trust = static_cast<int>(Line.lastIndexOf(u'\u2610'));

    QTest::mouseClick(Editor->viewport(), Qt::LeftButton, {}, glyph_centre(*Editor, Trust));
    EXPECT_EQ(Editor->document()->firstBlock().text(), QStringLiteral("\u2610 Society    \u2612 Trust"));
    QTest::mouseClick(Editor->viewport(), Qt::LeftButton, {}, glyph_centre(*Editor, Trust));
    EXPECT_EQ(Editor->document()->firstBlock().text(), Line);

    // A click on a word beside a box only places the caret; undo takes a tick back.
    QTest::mouseClick(Editor->viewport(), Qt::LeftButton, {}, glyph_centre(*Editor, 4));
    EXPECT_EQ(Editor->document()->firstBlock().text(), Line);
    QTest::mouseClick(Editor->viewport(), Qt::LeftButton, {}, glyph_centre(*Editor, 0));
    EXPECT_EQ(Editor->document()->firstBlock().text().at(0), u'\u2612');
    Editor->document()->undo();
    EXPECT_EQ(Editor->document()->firstBlock().text(), Line);

    // A page the writer cannot change keeps its boxes.
    Editor->setReadOnly(true);
    QTest::mouseClick(Editor->viewport(), Qt::LeftButton, {}, glyph_centre(*Editor, 0));
    EXPECT_EQ(Editor->document()->firstBlock().text(), Line);
}

// From the keyboard: Space on a box chosen with Shift+arrow ticks it or clears it and keeps it
// chosen; Space on any other choice still writes over it.
TEST(EditorBoxes, SpaceOnAChosenBoxTicksItAndKeepsItChosen) {
    auto Editor = shown_editor();
    Editor->setPlainText(QStringLiteral("\u2610 Society"));
    Editor->moveCursor(QTextCursor::Start);
    QTest::keyClick(Editor.get(), Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(Editor.get(), Qt::Key_Space);
    EXPECT_EQ(Editor->toPlainText(), QStringLiteral("\u2612 Society"));
    EXPECT_EQ(Editor->textCursor().selectedText(), QStringLiteral("\u2612"));
    QTest::keyClick(Editor.get(), Qt::Key_Space);
    EXPECT_EQ(Editor->toPlainText(), QStringLiteral("\u2610 Society"));
    Editor->document()->undo();
    EXPECT_EQ(Editor->toPlainText(), QStringLiteral("\u2612 Society"));

    QTextCursor Word = Editor->textCursor();
    Word.setPosition(2);
    Word.setPosition(9, QTextCursor::KeepAnchor);
    Editor->setTextCursor(Word);
    QTest::keyClick(Editor.get(), Qt::Key_Space);
    EXPECT_EQ(Editor->toPlainText(), QStringLiteral("\u2612  "));
}
