// The selection toolbar and the keyboard on the maker screen: the keys of a writer who walks
// the screen with Tab never reach the selected words through the toolbar.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/screen.h"
#include "tests/support/maker_widgets.h"
#include "tests/support/proposal_maker_screen_test.h"
#include "tests/support/tab_walk.h"

namespace {

const QString PARAGRAPH = QStringLiteral("The wells serve four villages of the valley.");

// The maker in the active window with a blank proposal open and its first paragraph selected
// by the keys, the selection toolbar shown beside it.
class SelectionToolbarKeysTest : public ProposalMakerScreenTest {
protected:
    void SetUp() override {
        ProposalMakerScreenTest::SetUp();
        _maker = make_screen();
        _maker->resize(1280, 800);
        _maker->show();
        QApplication::setActiveWindow(_maker);
        ASSERT_TRUE(QTest::qWaitForWindowActive(_maker));
        ASSERT_TRUE(_maker->open_blank_proposal());
        QApplication::processEvents();
        _page = maker_editor(_maker);
        _page->setHtml(QStringLiteral("<p>") + PARAGRAPH + QStringLiteral("</p><p>The second paragraph.</p>"));
        _page->moveCursor(QTextCursor::Start);
        _page->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(_page, Qt::Key_End, Qt::ShiftModifier);
        _capsule = _page->viewport()->findChild<QWidget*>(QStringLiteral("SelectionToolbar"));
        ASSERT_NE(_capsule, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([this] { return _capsule->isVisible(); }));
        _text = _page->toPlainText();
    }

    void expect_selection_kept(const char* When) const {
        SCOPED_TRACE(When);
        EXPECT_EQ(_page->toPlainText(), _text);
        EXPECT_EQ(_page->textCursor().selectedText(), PARAGRAPH);
    }

    QPushButton* toolbar_button(const QString& Text) const {
        for (QPushButton* Button : _capsule->findChildren<QPushButton*>()) {
            if (Button->text() == Text) {
                return Button;
            }
        }
        ADD_FAILURE() << "no toolbar button " << Text.toStdString();
        return nullptr;
    }

    ProposalMakerScreen* _maker = nullptr;
    ProposalEditor* _page = nullptr;
    QWidget* _capsule = nullptr;
    QString _text;
};

}  // namespace

// Ctrl+Tab to the panel, then Tab round the screen until the page again: no stop is on the
// toolbar, and the selected paragraph is as it was after every press.
TEST_F(SelectionToolbarKeysTest, TabWalkedFromThePageNeverStopsOnTheToolbar) {
    QTest::keyClick(_page, Qt::Key_Tab, Qt::ControlModifier);
    ASSERT_TRUE(maker_side_panel(_maker)->isAncestorOf(QApplication::focusWidget()));
    QStringList Walked;
    for (int Press = 0; Press < 80 && QApplication::focusWidget() != _page; ++Press) {
        QWidget* Stop = QApplication::focusWidget();
        Walked.append(tab_stop_name(Stop));
        EXPECT_FALSE(_capsule->isAncestorOf(Stop)) << "a toolbar stop: " << Walked.join(u' ').toStdString();
        press_tab(true);
        ASSERT_EQ(_page->toPlainText(), _text) << "after " << Walked.join(u' ').toStdString();
    }
    EXPECT_EQ(QApplication::focusWidget(), _page) << Walked.join(u' ').toStdString();
    expect_selection_kept("after the walk");
}

// A toolbar button given the focus all the same (a screen reader's focus action) takes no key
// to the page: a letter or Delete writes nothing there, and Tab, Shift+Tab and Escape hand the
// focus back to the page with the paragraph still selected. Every button says what it does.
TEST_F(SelectionToolbarKeysTest, KeysOnAFocusedButtonNeverReachThePage) {
    QStringList Names;
    for (const QPushButton* Button : _capsule->findChildren<QPushButton*>()) {
        Names.append(Button->accessibleName());
    }
    EXPECT_EQ(Names, (QStringList{QStringLiteral("Rewrite"), QStringLiteral("Paraphrase"), QStringLiteral("Shorten"),
                                  QStringLiteral("Expand"), QStringLiteral("Tone, formal"),
                                  QStringLiteral("Save selection to the Answer Library")}));

    QPushButton* Shorten = toolbar_button(QStringLiteral("Shorten"));
    ASSERT_NE(Shorten, nullptr);
    struct Case {
        const char* Name;
        Qt::Key Key;
        Qt::KeyboardModifiers Modifiers;
        bool IsBackToPage;
    };
    const Case Cases[] = {
        {"a letter", Qt::Key_X, Qt::NoModifier, false},   {"Delete", Qt::Key_Delete, Qt::NoModifier, false},
        {"Tab", Qt::Key_Tab, Qt::NoModifier, true},       {"Shift+Tab", Qt::Key_Backtab, Qt::ShiftModifier, true},
        {"Escape", Qt::Key_Escape, Qt::NoModifier, true},
    };
    for (const Case& Each : Cases) {
        SCOPED_TRACE(Each.Name);
        Shorten->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(Shorten->hasFocus());
        QTest::keyClick(Shorten, Each.Key, Each.Modifiers);
        expect_selection_kept(Each.Name);
        if (Each.IsBackToPage) {
            EXPECT_EQ(QApplication::focusWidget(), _page);
        }
    }
}
