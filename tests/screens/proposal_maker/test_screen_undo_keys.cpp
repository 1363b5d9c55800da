#include <gtest/gtest.h>

#include <QApplication>
#include <QKeySequence>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/screen.h"
#include "services/document/template_document.h"
#include "tests/support/maker_widgets.h"
#include "tests/support/proposal_maker_probe.h"
#include "tests/support/proposal_maker_screen_test.h"

// Undo and redo from the keyboard in a proposal with a cover and a Contents page: the text
// typed goes and comes back where it was typed, the caret stays there and the next keys land
// beside it, whichever of the usual redo keys the writer presses.

namespace {

const QString LAST_SENTENCE = QStringLiteral("The villages keep the wells in repair.");

QString proposal_html() {
    const QStringList Headings = {QStringLiteral("1. Problem Statement"), QStringLiteral("2. Project Goals"),
                                  QStringLiteral("3. Budget Notes")};
    QString Html = QStringLiteral(
                       "<p align=\"center\" style=\"font-size:28pt;\">Clean Water for Twelve Villages</p>"
                       "<p align=\"center\">Asha Foundation</p>"
                       "<h1 style=\"page-break-before:always;\">Contents</h1>") +
                   contents_table_html(Headings);
    for (const QString& Heading : Headings) {
        Html += QStringLiteral("<h1>") + Heading + QStringLiteral("</h1>");
        for (int Paragraph = 0; Paragraph < 6; ++Paragraph) {
            Html += QStringLiteral(
                "<p>Women walk four kilometres for water every morning; the wells the villages dug dry up by "
                "March and the pumps wait for parts from the district town.</p>");
        }
    }
    return Html + QStringLiteral("<p>") + LAST_SENTENCE + QStringLiteral("</p>");
}

class ScreenUndoKeysTest : public ProposalMakerScreenTest {
protected:
    void SetUp() override {
        ProposalMakerScreenTest::SetUp();
        ProposalMakerScreen* Maker = open_stored_proposal(proposal_html());
        Maker->resize(1280, 800);
        Maker->show();
        QApplication::setActiveWindow(Maker);
        ASSERT_TRUE(QTest::qWaitForWindowActive(Maker));
        _editor = maker_editor(Maker);
        _editor->finish_page_count();
        // The writer clicks at the end of the last sentence and types there.
        QTextCursor Caret = _editor->document()->find(LAST_SENTENCE);
        ASSERT_FALSE(Caret.isNull());
        Caret.clearSelection();
        _editor->setTextCursor(Caret);
        _editor->setFocus(Qt::MouseFocusReason);
        _typed_at = Caret.position();
    }

    QWidget* focus() const {
        QWidget* Focus = QApplication::focusWidget();
        EXPECT_EQ(Focus, _editor);
        return Focus != nullptr ? Focus : _editor;
    }
    void type(const QString& Text) const { QTest::keyClicks(focus(), Text); }
    void press(const QKeySequence& Keys) const { QTest::keySequence(focus(), Keys); }
    // Whatever the editor does once a change is made (the pages counted again, the Contents
    // refreshed) has run.
    void settle() const {
        _editor->finish_page_count();
        QApplication::processEvents();
    }
    QString last_paragraph() const { return _editor->document()->lastBlock().text(); }

    ProposalEditor* _editor = nullptr;
    int _typed_at = 0;
};

}  // namespace

TEST_F(ScreenUndoKeysTest, UndoAndRedoKeepTheCaretWhereTheWordsWereTyped) {
    const QString Words = QStringLiteral(" Four more words here");
    for (const char* Redo : {"Ctrl+Y", "Ctrl+Shift+Z"}) {
        SCOPED_TRACE(Redo);
        type(Words);
        ASSERT_EQ(last_paragraph(), LAST_SENTENCE + Words);

        press(QKeySequence(QStringLiteral("Ctrl+Z")));
        EXPECT_EQ(last_paragraph(), LAST_SENTENCE);
        EXPECT_EQ(_editor->textCursor().position(), _typed_at);
        settle();
        EXPECT_EQ(_editor->textCursor().position(), _typed_at);

        press(QKeySequence(QString::fromLatin1(Redo)));
        EXPECT_EQ(last_paragraph(), LAST_SENTENCE + Words);
        settle();
        EXPECT_EQ(_editor->textCursor().position(), _typed_at + static_cast<int>(Words.size()));

        // The next keys go on where the change was.
        press(QKeySequence(QStringLiteral("Ctrl+Z")));
        type(QStringLiteral("!"));
        EXPECT_EQ(last_paragraph(), LAST_SENTENCE + QStringLiteral("!"));
        press(QKeySequence(QStringLiteral("Ctrl+Z")));
        ASSERT_EQ(last_paragraph(), LAST_SENTENCE);
        EXPECT_EQ(_editor->textCursor().position(), _typed_at);
    }
}
