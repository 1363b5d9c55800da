// The writing aids: placeholder highlighting, ghost text and the selection toolbar.
#include <gtest/gtest.h>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QThread>
#include <QTimer>
#include <functional>
#include <memory>
#include <stdexcept>
#include <thread>

#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/editor/words_ahead.h"
#include "services/document/document_anchors.h"
#include "services/document/placeholder_marks.h"
#include "services/document/print_layout.h"
#include "services/document/proposal_text_format.h"
#include "utils/text_utils.h"

namespace {

std::unique_ptr<ProposalEditor> shown_editor() {
    auto Editor = std::make_unique<ProposalEditor>();
    Editor->resize(900, 600);
    Editor->show();
    QApplication::setActiveWindow(Editor.get());
    Editor->setFocus();
    QApplication::processEvents();
    return Editor;
}

// The characters of the document that carry the editor's placeholder mark, as text, with
// "|" where a marked run ends.
QString marked_text(const ProposalEditor& Editor) {
    QString Marked;
    for (QTextBlock Block = Editor.document()->begin(); Block.isValid(); Block = Block.next()) {
        for (auto It = Block.begin(); !It.atEnd(); ++It) {
            if (It.fragment().charFormat().hasProperty(PLACEHOLDER_FORMAT_PROPERTY)) {
                Marked += It.fragment().text() + QStringLiteral("|");
            }
        }
    }
    return Marked;
}

QColor colour_at(const ProposalEditor& Editor, int Position) {
    QTextCursor Cursor(Editor.document());
    Cursor.setPosition(Position + 1);
    return Cursor.charFormat().foreground().color();
}

QLabel* ghost_label(ProposalEditor& Editor) {
    for (QLabel* Label : Editor.viewport()->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly)) {
        return Label;
    }
    return nullptr;
}

QWidget* toolbar(ProposalEditor& Editor) {
    return Editor.viewport()->findChild<QWidget*>(QStringLiteral("SelectionToolbar"));
}

}  // namespace

TEST(Placeholders, WhatIsPaintedAndCounted) {
    const struct {
        const char* Name;
        QString Text;
        QString Marked;
        int Count;
    } Cases[] = {
        {"one", QStringLiteral("Dear [Name],"), QStringLiteral("[Name]|"), 1},
        {"two apart", QStringLiteral("[A] and [B]"), QStringLiteral("[A]|[B]|"), 2},
        {"empty brackets", QStringLiteral("a [] b"), QString(), 0},
        {"80 inside", QStringLiteral("[%1]").arg(QString(80, u'x')), QStringLiteral("[%1]|").arg(QString(80, u'x')), 1},
        {"81 inside", QStringLiteral("[%1]").arg(QString(81, u'x')), QString(), 0},
        {"nested: the inner one", QStringLiteral("[[Name]]"), QStringLiteral("[Name]|"), 1},
        {"across paragraphs", QStringLiteral("[Name\nof donor]"), QString(), 0},
        {"soft line break: painted, not counted", QStringLiteral("[Name\u2028of donor]"),
         QStringLiteral("[Name\u2028of donor]|"), 0},
    };
    for (const auto& Case : Cases) {
        auto Editor = shown_editor();
        Editor->setPlainText(Case.Text);
        Editor->refresh_placeholder_highlights();
        EXPECT_EQ(marked_text(*Editor), Case.Marked) << Case.Name;
        EXPECT_EQ(Editor->placeholder_count(), Case.Count) << Case.Name;
    }
    auto Empty = shown_editor();
    EXPECT_EQ(Empty->placeholder_count(), 0);
}

TEST(Placeholders, PaintKeepsOtherFormatsAndClearsOnlyItsOwnRed) {
    auto Editor = shown_editor();
    QTextCursor Cursor(Editor->document());
    Cursor.insertText(QStringLiteral("[Na"));
    QTextCharFormat Bold;
    Bold.setFontWeight(QFont::Bold);
    Cursor.insertText(QStringLiteral("me"), Bold);
    Cursor.insertText(QStringLiteral("] and "), QTextCharFormat());
    QTextCharFormat WriterRed;
    WriterRed.setForeground(QColor(PLACEHOLDER_COLOR));
    Cursor.insertText(QStringLiteral("urgent"), WriterRed);
    Cursor.insertText(QStringLiteral(" "), QTextCharFormat());
    QTextTable* Table = Cursor.insertTable(1, 1);
    Table->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("[Amount]"));
    Editor->refresh_placeholder_highlights();
    EXPECT_EQ(marked_text(*Editor), QStringLiteral("[Na|me|]|[Amount]|"));
    EXPECT_EQ(colour_at(*Editor, 3), QColor(PLACEHOLDER_COLOR));
    QTextCursor At(Editor->document());
    At.setPosition(4);
    EXPECT_EQ(At.charFormat().fontWeight(), QFont::Bold);

    // The writer fills the placeholder: the editor's red goes, the bold and the writer's
    // own red stay.
    QTextCursor Fill(Editor->document());
    Fill.setPosition(0);
    Fill.deleteChar();
    Fill.setPosition(5);
    Fill.deleteChar();  // "Name and urgent"
    Editor->refresh_placeholder_highlights();
    EXPECT_EQ(marked_text(*Editor), QStringLiteral("[Amount]|"));
    EXPECT_FALSE(QTextCursor(Editor->document()).charFormat().hasProperty(QTextFormat::ForegroundBrush));
    At.setPosition(4);
    EXPECT_EQ(At.charFormat().fontWeight(), QFont::Bold);
    EXPECT_FALSE(At.charFormat().hasProperty(QTextFormat::ForegroundBrush));
    EXPECT_EQ(colour_at(*Editor, Editor->toPlainText().indexOf(QStringLiteral("urgent"))), QColor(PLACEHOLDER_COLOR));

    // A stored red placeholder without the mark (a reopened proposal) is painted again.
    auto Reopened = shown_editor();
    Reopened->setHtml(QStringLiteral("<p><span style=\"color:#c62828;\">[Name]</span> wrote</p>"));
    Reopened->refresh_placeholder_highlights();
    EXPECT_EQ(marked_text(*Reopened), QStringLiteral("[Name]|"));
    EXPECT_FALSE(Reopened->toHtml().contains(QString::number(PLACEHOLDER_FORMAT_PROPERTY)));
}

TEST(Placeholders, JoinTheWritersEditAndNeverFeedThemselves) {
    auto Editor = shown_editor();
    QTest::keyClicks(Editor.get(), QStringLiteral("Dear [Name]"));
    QSignalSpy Changed(Editor.get(), &QTextEdit::textChanged);
    // The timer runs the pass 400 ms after the last change; once, since its own format
    // changes restart neither it nor the page count.
    QTest::qWait(PLACEHOLDER_REFRESH_MS + 300);
    EXPECT_EQ(marked_text(*Editor), QStringLiteral("[Name]|"));
    EXPECT_EQ(Changed.count(), 1);
    const int Revision = Editor->document()->revision();
    Editor->refresh_placeholder_highlights();  // nothing to change: no edit at all
    EXPECT_EQ(Editor->document()->revision(), Revision);
    EXPECT_EQ(Changed.count(), 1);
    // One undo takes the typing and its red back together.
    Editor->undo();
    EXPECT_EQ(Editor->toPlainText(), QString());
    Editor->redo();
    EXPECT_EQ(Editor->toPlainText(), QStringLiteral("Dear [Name]"));
    EXPECT_EQ(marked_text(*Editor), QStringLiteral("[Name]|"));
}

TEST(GhostText, OffersAtTheEndAndTabAcceptsInOneStep) {
    const struct {
        const char* Name;
        QString Typed;
        QString Offered;
    } Cases[] = {
        {"we will", QStringLiteral("We will"), GHOST_SUGGESTION_TRIGGERS[0].second},
        {"capitals and trailing spaces", QStringLiteral("WE WILL  "), GHOST_SUGGESTION_TRIGGERS[0].second},
        {"part of a word before", QStringLiteral("Howe will"), GHOST_SUGGESTION_TRIGGERS[0].second},
        {"the budget", QStringLiteral("Why the budget"), GHOST_SUGGESTION_TRIGGERS[2].second},
        {"two spaces inside", QStringLiteral("we  will"), QString()},
        {"more after it", QStringLiteral("we will do"), QString()},
    };
    for (const auto& Case : Cases) {
        auto Editor = shown_editor();
        QTest::keyClicks(Editor.get(), Case.Typed);
        QTest::qWait(GHOST_TEXT_DEBOUNCE_MS + 200);
        QLabel* Ghost = ghost_label(*Editor);
        ASSERT_NE(Ghost, nullptr);
        EXPECT_EQ(Ghost->isVisible(), !Case.Offered.isEmpty()) << Case.Name;
        QTest::keyClick(Editor.get(), Qt::Key_Tab);
        if (Case.Offered.isEmpty()) {
            EXPECT_EQ(Editor->toPlainText(), Case.Typed + QStringLiteral("\t")) << Case.Name;
            continue;
        }
        EXPECT_EQ(Ghost->text(), Case.Offered) << Case.Name;
        EXPECT_EQ(Editor->toPlainText(), Case.Typed + Case.Offered) << Case.Name;
        EXPECT_EQ(Editor->textCursor().position(), Editor->toPlainText().size()) << Case.Name;
        EXPECT_FALSE(Ghost->isVisible()) << Case.Name;
        Editor->undo();  // the suggestion alone
        EXPECT_EQ(Editor->toPlainText(), Case.Typed) << Case.Name;
    }
}

// In a table Tab goes on to the next cell and Shift+Tab back, writing nothing; the last
// cell keeps the caret. Outside a table Tab still writes a tab.
TEST(TableKeys, TabAndShiftTabMoveBetweenCells) {
    auto Editor = shown_editor();
    QTextCursor Cursor = Editor->textCursor();
    QTextTable* Table = Cursor.insertTable(2, 2);
    for (int Row = 0; Row < 2; ++Row) {
        for (int Column = 0; Column < 2; ++Column) {
            Table->cellAt(Row, Column).firstCursorPosition().insertText(QString::number(Row * 2 + Column));
        }
    }
    const QString Before = Editor->toPlainText();
    Editor->setTextCursor(Table->cellAt(0, 0).lastCursorPosition());
    auto cell_of_caret = [&Editor, Table] {
        const QTextTableCell Cell = Table->cellAt(Editor->textCursor());
        return Cell.isValid() ? Cell.row() * 2 + Cell.column() : -1;
    };
    const struct {
        Qt::Key Key;
        Qt::KeyboardModifiers Modifiers;
        int Cell;
    } Steps[] = {
        {Qt::Key_Tab, Qt::NoModifier, 1},        {Qt::Key_Tab, Qt::NoModifier, 2},
        {Qt::Key_Tab, Qt::NoModifier, 3},        {Qt::Key_Tab, Qt::NoModifier, 3},
        {Qt::Key_Backtab, Qt::ShiftModifier, 2}, {Qt::Key_Backtab, Qt::ShiftModifier, 1},
        {Qt::Key_Backtab, Qt::ShiftModifier, 0}, {Qt::Key_Backtab, Qt::ShiftModifier, 0},
    };
    for (const auto& Step : Steps) {
        QTest::keyClick(Editor.get(), Step.Key, Step.Modifiers);
        EXPECT_EQ(cell_of_caret(), Step.Cell);
        EXPECT_EQ(Editor->textCursor().position(),
                  Table->cellAt(Editor->textCursor()).firstCursorPosition().position());
    }
    EXPECT_EQ(Editor->toPlainText(), Before);
    Editor->moveCursor(QTextCursor::End);
    QTest::keyClick(Editor.get(), Qt::Key_Tab);
    EXPECT_EQ(Editor->toPlainText(), Before + QStringLiteral("\t"));
}

TEST(GhostText, EscapeCaretMovesAndSwitchingOff) {
    auto Editor = shown_editor();
    QTest::keyClicks(Editor.get(), QStringLiteral("Our approach"));
    QTest::qWait(GHOST_TEXT_DEBOUNCE_MS + 200);
    QLabel* Ghost = ghost_label(*Editor);
    ASSERT_TRUE(Ghost->isVisible());
    // Escape withdraws the offer and goes no further.
    QKeyEvent Escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(Editor.get(), &Escape);
    EXPECT_TRUE(Escape.isAccepted());
    EXPECT_FALSE(Ghost->isVisible());
    QTest::keyClick(Editor.get(), Qt::Key_Tab);
    EXPECT_EQ(Editor->toPlainText(), QStringLiteral("Our approach\t"));
    // With nothing offered, Escape is left to the rest of the window.
    QKeyEvent Again(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(Editor.get(), &Again);
    EXPECT_FALSE(Again.isAccepted());

    // A caret move withdraws it; away from the end nothing is offered.
    Editor->setPlainText(QStringLiteral("This project"));
    Editor->moveCursor(QTextCursor::End);
    QTest::keyClick(Editor.get(), Qt::Key_Space);
    QTest::qWait(GHOST_TEXT_DEBOUNCE_MS + 200);
    ASSERT_TRUE(Ghost->isVisible());
    QTest::keyClick(Editor.get(), Qt::Key_Left);
    EXPECT_FALSE(Ghost->isVisible());
    QTest::keyClick(Editor.get(), Qt::Key_Backspace);
    QTest::qWait(GHOST_TEXT_DEBOUNCE_MS + 200);
    EXPECT_FALSE(Ghost->isVisible());

    // Switched off while the wait runs: nothing shows when it ends.
    Editor->moveCursor(QTextCursor::End);
    QTest::keyClicks(Editor.get(), QStringLiteral(" we will"));
    Editor->set_ghost_text_enabled(false);
    QTest::qWait(GHOST_TEXT_DEBOUNCE_MS + 200);
    EXPECT_FALSE(Ghost->isVisible());
    EXPECT_FALSE(Editor->is_ghost_text_enabled());
}

TEST(SelectionToolbar, PlacedBesideTheSelectionAndSendsItsKeys) {
    auto Editor = shown_editor();
    Editor->setPlainText(QStringLiteral("Short line\n\n\n\n\n\n") + QStringLiteral("word ").repeated(60));
    QWidget* Capsule = toolbar(*Editor);
    ASSERT_NE(Capsule, nullptr);
    EXPECT_FALSE(Capsule->isVisible());

    // First line: no room above, so below the caret line; at least 8 px from the left.
    QTextCursor Cursor(Editor->document());
    Cursor.movePosition(QTextCursor::EndOfWord, QTextCursor::KeepAnchor);
    Editor->setTextCursor(Cursor);
    QApplication::processEvents();
    ASSERT_TRUE(Capsule->isVisible());
    const QRect Caret = Editor->caret_rect(Cursor);
    EXPECT_EQ(Capsule->y(), Caret.bottom() + 8);
    EXPECT_EQ(Capsule->x(), std::max(Caret.left(), 8));

    // A selection ending near the right edge: the capsule stays 8 px inside it, above.
    QTextCursor Right(Editor->document());
    Right.movePosition(QTextCursor::End);
    Right.movePosition(QTextCursor::StartOfLine);
    Right.movePosition(QTextCursor::Up);
    Right.movePosition(QTextCursor::EndOfLine, QTextCursor::KeepAnchor);
    Editor->setTextCursor(Right);
    QApplication::processEvents();
    EXPECT_EQ(Capsule->x(),
              std::min(Editor->caret_rect(Right).left(), Editor->viewport()->width() - Capsule->width() - 8));
    EXPECT_EQ(Capsule->y(), Editor->caret_rect(Right).top() - Capsule->height() - 8);

    QSignalSpy Actions(Editor.get(), &ProposalEditor::SelectionActionRequested);
    const QStringList Texts{QStringLiteral("Rewrite"), QStringLiteral("Paraphrase"), QStringLiteral("Shorten"),
                            QStringLiteral("Expand"), QStringLiteral("Formal")};
    for (const QString& Text : Texts) {
        for (QPushButton* Button : Capsule->findChildren<QPushButton*>()) {
            if (Button->text() == Text) {
                Button->click();
            }
        }
    }
    QStringList Keys;
    for (const QList<QVariant>& Call : Actions) {
        Keys.append(Call.at(0).toString());
    }
    EXPECT_EQ(Keys, (QStringList{QStringLiteral("rewrite"), QStringLiteral("paraphrase"), QStringLiteral("shorten"),
                                 QStringLiteral("expand"), QStringLiteral("tone:Formal")}));

    // Clearing the selection hides it; a read-only editor never shows it.
    Editor->moveCursor(QTextCursor::Start);
    QApplication::processEvents();
    EXPECT_FALSE(Capsule->isVisible());
    Editor->setReadOnly(true);
    Editor->selectAll();
    QApplication::processEvents();
    EXPECT_FALSE(Capsule->isVisible());
}

// Each of the toolbar's AI commands has a key of its own in the page, shown in its tooltip
// and with the command in the page's context menu: the key acts on a selection as the button
// does, and without a selection, or in a read-only view, it does nothing.
TEST(SelectionToolbar, EachAiCommandHasAKeyOfItsOwnShownInItsTooltipAndTheMenu) {
    auto Editor = shown_editor();
    Editor->setPlainText(QStringLiteral("Our approach is simple."));
    const struct {
        const char* Text;
        Qt::Key Initial;
        const char* Sent;
    } Cases[] = {
        {"Rewrite", Qt::Key_R, "rewrite"}, {"Paraphrase", Qt::Key_P, "paraphrase"}, {"Shorten", Qt::Key_S, "shorten"},
        {"Expand", Qt::Key_E, "expand"},   {"Formal", Qt::Key_F, "tone:Formal"},
    };
    QSignalSpy Actions(Editor.get(), &ProposalEditor::SelectionActionRequested);
    QStringList MenuEntries;
    for (const auto& Case : Cases) {
        const QKeySequence Keys(Qt::ALT | Qt::SHIFT | Case.Initial);
        QPushButton* Button = nullptr;
        for (QPushButton* Each : toolbar(*Editor)->findChildren<QPushButton*>()) {
            Button = Each->text() == QLatin1String(Case.Text) ? Each : Button;
        }
        ASSERT_NE(Button, nullptr) << Case.Text;
        EXPECT_TRUE(Button->toolTip().endsWith(QStringLiteral(" (") + Keys.toString(QKeySequence::NativeText) +
                                               QStringLiteral(")")))
            << Button->toolTip().toStdString();
        MenuEntries.append(QString::fromLatin1(Case.Text) + u'\t' + Keys.toString(QKeySequence::NativeText));

        Editor->moveCursor(QTextCursor::Start);
        QTest::keyClick(Editor.get(), Case.Initial, Qt::AltModifier | Qt::ShiftModifier);
        EXPECT_EQ(Actions.count(), 0) << Case.Text << ": no selection";
        Editor->selectAll();
        QTest::keyClick(Editor.get(), Case.Initial, Qt::AltModifier | Qt::ShiftModifier);
        ASSERT_EQ(Actions.count(), 1) << Case.Text;
        EXPECT_EQ(Actions.takeFirst().at(0).toString(), QLatin1String(Case.Sent));
        EXPECT_EQ(Editor->toPlainText(), QStringLiteral("Our approach is simple.")) << "the key types nothing";
    }
    Editor->setReadOnly(true);
    Editor->selectAll();
    QTest::keyClick(Editor.get(), Qt::Key_R, Qt::AltModifier | Qt::ShiftModifier);
    EXPECT_EQ(Actions.count(), 0) << "read-only";
    Editor->setReadOnly(false);

    // The context menu's "AI" entries, with their keys.
    QStringList Listed;
    Editor->set_context_menu_extender([&Listed](QMenu* Menu, QPoint) {
        QTimer::singleShot(0, Menu, [Menu, &Listed] {
            for (QAction* Entry : Menu->actions()) {
                if (Entry->menu() != nullptr && Entry->text() == QLatin1String("AI")) {
                    for (QAction* Command : Entry->menu()->actions()) {
                        Listed.append(Command->text() + u'\t' + Command->shortcut().toString(QKeySequence::NativeText));
                    }
                }
            }
            Menu->close();
        });
    });
    Editor->selectAll();
    const QPoint Click(40, 20);
    QContextMenuEvent Event(QContextMenuEvent::Mouse, Click, Editor->viewport()->mapToGlobal(Click));
    QApplication::sendEvent(Editor->viewport(), &Event);
    EXPECT_EQ(Listed, MenuEntries);
}

// The capsule never stands over a line of its selection: above the first line selected,
// wherever the caret ends; it follows the selection when an edit made elsewhere moves it
// (a section written above) and goes when such an edit takes the selected words away.
TEST(SelectionToolbar, NeverOverTheLinesSelectedAndFollowsThemThroughOtherEdits) {
    auto Editor = shown_editor();
    Editor->setPlainText(QStringLiteral("Opening line\n\n\n\n\n\n"));
    Editor->moveCursor(QTextCursor::End);
    QTest::keyClicks(Editor.get(), QStringLiteral("The first line the writer typed."));
    QTest::keyClick(Editor.get(), Qt::Key_Return);
    QTest::keyClicks(Editor.get(), QStringLiteral("The second line the writer typed."));
    QTest::keyClick(Editor.get(), Qt::Key_Return);
    QTest::keyClicks(Editor.get(), QStringLiteral("The third line the writer typed."));
    // Selected downward from the start of the first typed line: the caret ends on the third.
    QTest::keyClick(Editor.get(), Qt::Key_Up);
    QTest::keyClick(Editor.get(), Qt::Key_Up);
    QTest::keyClick(Editor.get(), Qt::Key_Home);
    QTest::keyClick(Editor.get(), Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(Editor.get(), Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(Editor.get(), Qt::Key_End, Qt::ShiftModifier);
    QApplication::processEvents();
    QWidget* Capsule = toolbar(*Editor);
    ASSERT_NE(Capsule, nullptr);
    const auto selected_lines = [&Editor] {
        const QTextCursor Cursor = Editor->textCursor();
        QTextCursor First(Cursor);
        First.setPosition(Cursor.selectionStart());
        QTextCursor Last(Cursor);
        Last.setPosition(Cursor.selectionEnd());
        const QRect Top = Editor->caret_rect(First);
        return QRect(0, Top.top(), Editor->viewport()->width(), Editor->caret_rect(Last).bottom() - Top.top() + 1);
    };
    const auto expect_clear_above = [&](const char* When) {
        SCOPED_TRACE(When);
        ASSERT_TRUE(Editor->textCursor().hasSelection());
        ASSERT_TRUE(Capsule->isVisible());
        const QRect Lines = selected_lines();
        EXPECT_FALSE(Capsule->geometry().intersects(Lines));
        EXPECT_EQ(Capsule->y(), Lines.top() - Capsule->height() - 8);
    };
    expect_clear_above("selected by the keys");

    // A section written above by the model moves the selection down; the capsule goes with it.
    QTextCursor Elsewhere(Editor->document());
    Elsewhere.insertText(QStringLiteral("A section written above the writer's lines.\n").repeated(4));
    QApplication::processEvents();
    expect_clear_above("after the lines above grew");

    // The selected words taken by an edit made elsewhere: nothing is selected, and it goes.
    QTextCursor Taking(Editor->document());
    Taking.setPosition(Editor->textCursor().selectionStart());
    Taking.setPosition(Editor->textCursor().selectionEnd(), QTextCursor::KeepAnchor);
    Taking.removeSelectedText();
    QApplication::processEvents();
    EXPECT_FALSE(Editor->textCursor().hasSelection());
    EXPECT_FALSE(Capsule->isVisible());
}

TEST(ContextMenu, SaveEntryThenTheOwnersEntries) {
    const struct {
        const char* Name;
        bool HasSelection, IsReadOnly, ExtenderThrows;
        QStringList Tail;  // the last entries of the menu
    } Cases[] = {
        {"selection", true, false, false, {SAVE_SNIPPET_MENU_LABEL, QStringLiteral("Import here")}},
        {"no selection", false, false, false, {QStringLiteral("Import here")}},
        {"read-only", true, true, false, {QStringLiteral("Import here")}},
        {"extender fails midway", true, false, true, {SAVE_SNIPPET_MENU_LABEL, QStringLiteral("Import here")}},
    };
    for (const auto& Case : Cases) {
        auto Editor = shown_editor();
        Editor->setPlainText(QStringLiteral("Our approach is simple."));
        if (Case.HasSelection) {
            Editor->selectAll();
        }
        Editor->setReadOnly(Case.IsReadOnly);
        QStringList Texts;
        QPoint Where;
        Editor->set_context_menu_extender([&](QMenu* Menu, QPoint ViewportPoint) {
            Where = ViewportPoint;
            Menu->addAction(QStringLiteral("Import here"));
            // Read the menu once it is open, then close it.
            QTimer::singleShot(0, Menu, [Menu, &Texts] {
                for (QAction* Action : Menu->actions()) {
                    if (!Action->isSeparator()) {
                        Texts.append(Action->text());
                    }
                }
                Menu->close();
            });
            if (Case.ExtenderThrows) {
                throw std::runtime_error("extender failed");
            }
        });
        const QPoint Click(40, 20);
        QContextMenuEvent Event(QContextMenuEvent::Mouse, Click, Editor->viewport()->mapToGlobal(Click));
        QApplication::sendEvent(Editor->viewport(), &Event);
        EXPECT_EQ(Where, Click) << Case.Name;
        ASSERT_GE(Texts.size(), Case.Tail.size()) << Case.Name;
        EXPECT_EQ(Texts.mid(Texts.size() - Case.Tail.size()), Case.Tail) << Case.Name;
    }
}

// Saving to the answer library is offered only once the library takes it: until then the
// toolbar's Save, its key and the menu's entry are shown disabled, say so, and send nothing.
// Once offered, the key (shown in the tooltip and the menu) saves the selection as the button
// does.
TEST(SaveToAnswerLibrary, DisabledUntilTheLibraryEnablesIt) {
    auto Editor = shown_editor();
    Editor->setPlainText(QStringLiteral("Our approach is simple."));
    QSignalSpy Actions(Editor.get(), &ProposalEditor::SelectionActionRequested);
    QTest::keyClick(Editor.get(), Qt::Key_End, Qt::ShiftModifier);
    QApplication::processEvents();
    ASSERT_TRUE(toolbar(*Editor)->isVisible());
    auto* Save = toolbar(*Editor)->findChild<QPushButton*>(QStringLiteral("SaveSnippetButton"));
    ASSERT_NE(Save, nullptr);

    // The menu's entry as the writer finds it on a right click over the selection.
    const auto save_entry = [&Editor] {
        QAction* Entry = nullptr;
        Editor->set_context_menu_extender([&Entry](QMenu* Menu, QPoint) {
            QTimer::singleShot(0, Menu, [Menu, &Entry] {
                for (QAction* Action : Menu->actions()) {
                    if (Action->text() == SAVE_SNIPPET_MENU_LABEL) {
                        Entry = Action;
                        Entry->setParent(nullptr);  // read after the menu is gone
                    }
                }
                Menu->close();
            });
        });
        const QPoint Click(20, 10);
        QContextMenuEvent Event(QContextMenuEvent::Mouse, Click, Editor->viewport()->mapToGlobal(Click));
        QApplication::sendEvent(Editor->viewport(), &Event);
        return std::unique_ptr<QAction>(Entry);
    };

    const QKeySequence Keys(Qt::ALT | Qt::SHIFT | Qt::Key_L);
    for (const bool IsEnabled : {false, true}) {
        if (IsEnabled) {
            Editor->set_save_to_library_enabled(true);
        }
        EXPECT_EQ(Save->isEnabled(), IsEnabled);
        EXPECT_EQ(Save->toolTip(), IsEnabled ? SAVE_SNIPPET_TOOLTIP + QStringLiteral(" (") +
                                                   Keys.toString(QKeySequence::NativeText) + QStringLiteral(")")
                                             : QStringLiteral("Not available yet"));
        QTest::mouseClick(Save, Qt::LeftButton);
        EXPECT_EQ(Actions.size(), IsEnabled ? 1 : 0);
        // The page has the focus again once the menu of the round before has closed.
        QApplication::setActiveWindow(Editor->window());
        ASSERT_TRUE(QTest::qWaitForWindowActive(Editor->window()));
        Editor->setFocus();
        QTest::keyClick(Editor.get(), Qt::Key_L, Qt::AltModifier | Qt::ShiftModifier);
        EXPECT_EQ(Actions.size(), IsEnabled ? 2 : 0);
        EXPECT_EQ(Editor->toPlainText(), QStringLiteral("Our approach is simple.")) << "the key types nothing";

        const std::unique_ptr<QAction> Entry = save_entry();
        ASSERT_NE(Entry, nullptr);
        EXPECT_EQ(Entry->isEnabled(), IsEnabled);
        EXPECT_EQ(Entry->toolTip(), IsEnabled ? SAVE_SNIPPET_MENU_LABEL : QStringLiteral("Not available yet"));
        EXPECT_EQ(Entry->shortcut(), Keys);
    }
    EXPECT_EQ(Actions.first().at(0).toString(), SAVE_SNIPPET_ACTION_KEY);
    EXPECT_EQ(Actions.last().at(0).toString(), SAVE_SNIPPET_ACTION_KEY);
    // Without a selection the key saves nothing.
    Editor->moveCursor(QTextCursor::Start);
    QTest::keyClick(Editor.get(), Qt::Key_L, Qt::AltModifier | Qt::ShiftModifier);
    EXPECT_EQ(Actions.size(), 2);
}

// Enter at the end of a template's guide line, or of the italic caption under a chart, a
// photo or a table, starts the writer's paragraph in the body type; Enter inside an italic
// passage of the writer's own keeps the italic going.
TEST(GuideLine, AParagraphBegunAfterAGuideOrACaptionIsInTheBodyType) {
    const QString Guide =
        QStringLiteral("<h1>Beneficiaries</h1><p><span style=\"color:#6b7280; font-style:italic;\">") +
        TEMPLATE_GUIDE_PREFIX + QStringLiteral(" \u2014 say who benefits</span></p>");
    const struct {
        const char* What;
        QString Html;
        QString Last;
        bool IsPlain;
    } Cases[] = {
        {"a template's guide line", Guide, QStringLiteral("say who benefits"), true},
        {"the budget chart's caption",
         QStringLiteral("<h1>Budget</h1><p align=\"center\"><img src=\"chart\" width=\"40\"></p>"
                        "<p align=\"center\"><i>Grey slice: Unallocated 5% of total grant (\u20B945,000)</i></p>"),
         QStringLiteral("of total grant"), true},
        {"a photo's caption",
         QStringLiteral("<h1>Our Work</h1><p><img src=\"chart\" width=\"40\"></p>"
                        "<p><i>Figure 3: Women's self-help group meeting, Barmer district, March 2025</i></p>"),
         QStringLiteral("Barmer district"), true},
        {"a table's caption",
         QStringLiteral("<h1>Results</h1><table border=\"1\"><tr><td>Indicator</td><td>Baseline</td></tr>"
                        "<tr><td>Households with a latrine</td><td>41%</td></tr></table>"
                        "<p><i>Table 2. Source: district WASH survey, 2024</i></p>"),
         QStringLiteral("WASH survey"), true},
        {"the writer's own italic passage",
         QStringLiteral("<h1>Problem Statement</h1><p>A mother in Kibera told us:</p>"
                        "<p><i>We walk two hours for water that makes the children sick.</i></p>"),
         QStringLiteral("two hours"), false},
    };
    for (const auto& Case : Cases) {
        ProposalEditor Editor;
        Editor.document()->addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("chart")),
                                       QImage(40, 40, QImage::Format_RGB32));
        Editor.setHtml(Case.Html);
        QTextCursor End(Editor.document());
        End.movePosition(QTextCursor::End);
        Editor.setTextCursor(End);
        QTest::keyClick(&Editor, Qt::Key_Return);
        QTest::keyClicks(&Editor, QStringLiteral("Girls of 12 villages"));
        const QTextCursor Typed = Editor.document()->find(QStringLiteral("Girls of 12 villages"));
        ASSERT_FALSE(Typed.isNull()) << Case.What;
        EXPECT_EQ(Typed.charFormat().fontItalic(), !Case.IsPlain) << Case.What;
        EXPECT_FALSE(Typed.block().blockFormat().alignment() & Qt::AlignHCenter) << Case.What;
        EXPECT_NE(Typed.charFormat().foreground().color(), QColor(QStringLiteral("#6b7280"))) << Case.What;
        // The guide line or caption itself keeps its look.
        EXPECT_TRUE(Editor.document()->find(Case.Last).charFormat().fontItalic()) << Case.What;
    }
}

// A spacer (a blank block a pixel high that keeps room on a cover or between an import's
// paragraphs) never takes the writer's words, which would be a pixel high too: typed, pasted
// or committed with the caret in it, they go to the start of the next block that takes words.
TEST(SpacerBlock, WordsGivenInASpacerGoToTheNextBlockThatTakesThem) {
    const QString Spacer =
        QStringLiteral("<p style=\"margin-top:40px; margin-bottom:0px; font-size:1px; line-height:1px;\">\u200B</p>");
    const QString Html = Spacer + Spacer + QStringLiteral("<h1>Clean Water for Ward 7</h1><p>Wells run dry.</p>");
    enum class Road { KEYS, PASTE, INPUT_METHOD };
    for (const Road How : {Road::KEYS, Road::PASTE, Road::INPUT_METHOD}) {
        ProposalEditor Editor;
        Editor.setHtml(Html);
        Editor.moveCursor(QTextCursor::Start);
        const QString Words = QStringLiteral("Ward 7 ");
        if (How == Road::PASTE) {
            QApplication::clipboard()->setText(Words);
            Editor.paste();
        } else if (How == Road::INPUT_METHOD) {
            QInputMethodEvent Commit;
            Commit.setCommitString(Words);
            QApplication::sendEvent(&Editor, &Commit);
        } else {
            QTest::keyClicks(&Editor, Words);
        }
        const QTextDocument& Document = *Editor.document();
        EXPECT_TRUE(is_blank_text(Document.findBlockByNumber(0).text())) << int(How);
        EXPECT_TRUE(is_blank_text(Document.findBlockByNumber(1).text())) << int(How);
        EXPECT_EQ(Document.findBlockByNumber(2).text(), QStringLiteral("Ward 7 Clean Water for Ward 7")) << int(How);
    }
}

// A template's guide line is dropped from print and every export, so the writer's words never
// go into it: typed anywhere on the line, pasted there or committed by an input method, they
// start a paragraph of their own in the body type (before the guide from its start, after it
// from anywhere else), the guide stays as it was, and one undo takes the words back.
TEST(GuideLine, WordsTypedPastedOrCommittedOnAGuideLineGoToAParagraphOfTheirOwn) {
    const QString GuideText =
        TEMPLATE_GUIDE_PREFIX + QStringLiteral(" \u2014 The problem, the response, the people reached");
    const QString Html =
        QStringLiteral("<h1>Executive Summary</h1><p><span style=\"color:#6b7280; font-style:italic;\">") + GuideText +
        QStringLiteral("</span></p><h1>Problem Statement</h1>");
    const QString Words = QStringLiteral("Riverbend Community Trust asks for 48,000 EUR over two years.");
    enum class Place { START, MIDDLE, END };
    enum class Road { KEYS, PASTE, INPUT_METHOD, ENTER_THEN_KEYS, OVER_A_SELECTION };
    const struct {
        const char* What;
        Place Where;
        Road How;
        bool IsBefore;
    } Cases[] = {
        {"typed at the guide's start", Place::START, Road::KEYS, true},
        {"typed inside the guide", Place::MIDDLE, Road::KEYS, false},
        {"typed at the guide's end", Place::END, Road::KEYS, false},
        {"pasted at the guide's start", Place::START, Road::PASTE, true},
        {"pasted at the guide's end", Place::END, Road::PASTE, false},
        {"committed by an input method inside the guide", Place::MIDDLE, Road::INPUT_METHOD, false},
        {"Enter inside the guide, then typed", Place::MIDDLE, Road::ENTER_THEN_KEYS, false},
        {"Enter at the guide's start, then typed", Place::START, Road::ENTER_THEN_KEYS, true},
        {"typed over words of the guide", Place::MIDDLE, Road::OVER_A_SELECTION, false},
        {"pasted over words of the guide", Place::MIDDLE, Road::PASTE, false},
    };
    for (const auto& Case : Cases) {
        ProposalEditor Editor;
        Editor.setHtml(Html);
        const QString Before = Editor.document()->toPlainText();
        QTextCursor Caret = Editor.document()->find(TEMPLATE_GUIDE_PREFIX);
        ASSERT_FALSE(Caret.isNull());
        Caret.clearSelection();
        Caret.movePosition(Case.Where == Place::END ? QTextCursor::EndOfBlock : QTextCursor::StartOfBlock);
        if (Case.Where == Place::MIDDLE) {
            Caret.movePosition(QTextCursor::NextCharacter, QTextCursor::MoveAnchor, 12);
        }
        if (Case.How == Road::OVER_A_SELECTION || (Case.How == Road::PASTE && Case.Where == Place::MIDDLE)) {
            Caret.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor, 8);
        }
        Editor.setTextCursor(Caret);
        if (Case.How == Road::ENTER_THEN_KEYS) {
            QTest::keyClick(&Editor, Qt::Key_Return);
            QTest::keyClicks(&Editor, Words);
        } else if (Case.How == Road::PASTE) {
            QApplication::clipboard()->setText(Words);
            Editor.paste();
        } else if (Case.How == Road::INPUT_METHOD) {
            QInputMethodEvent Commit;
            Commit.setCommitString(Words);
            QApplication::sendEvent(&Editor, &Commit);
        } else {
            QTest::keyClicks(&Editor, Words);
        }
        const QTextCursor Typed = Editor.document()->find(Words);
        ASSERT_FALSE(Typed.isNull()) << Case.What;
        EXPECT_EQ(Typed.block().text(), Words) << Case.What;
        EXPECT_FALSE(Typed.charFormat().fontItalic()) << Case.What;
        EXPECT_NE(Typed.charFormat().foreground().color(), QColor(QStringLiteral("#6b7280"))) << Case.What;
        const QTextBlock Guide = Case.IsBefore ? Typed.block().next() : Typed.block().previous();
        EXPECT_EQ(Guide.text(), GuideText) << Case.What;
        EXPECT_FALSE(Editor.document()->toPlainText().contains(QStringLiteral("reached\n\n"))) << Case.What;
        Editor.undo();
        if (Case.How == Road::ENTER_THEN_KEYS) {
            Editor.undo();  // the paragraph the key began, then the words typed into it
        }
        EXPECT_EQ(Editor.document()->toPlainText(), Before) << Case.What;
    }
}

// A guide line is one unit, marked in its paragraph's format: deleting into it or over part
// of it takes the whole guide, the writer's words never join it, and no word of a guide
// prints, whichever key did it. A guide stored before the mark is known when the text comes
// in, without changing what would be stored.
TEST(GuideLine, AGuideIsOneUnitThatKeysTakeWholeAndNeverPrints) {
    const QString GuideText =
        TEMPLATE_GUIDE_PREFIX + QStringLiteral(" \u2014 The case for support and what the partnership will achieve");
    const QString Html = QStringLiteral("<h1>Rationale</h1><p><span style=\"color:#6b7280; font-style:italic;\">") +
                         GuideText + QStringLiteral("</span></p><p>Our wells reach 40 villages.</p><h1>Budget</h1>");
    enum class Key { BACKSPACE, DELETE, TYPE, PASTE_PARAGRAPHS };
    const struct {
        const char* What;
        QString From;  // the caret (or the selection's anchor) goes before these words
        int Offset;    // characters on from there
        int Selected;  // characters selected from there
        Key How;
        QString Kept;  // the heading or paragraph that must come through whole
    } Cases[] = {
        {"Backspace at the start of the paragraph after the guide", QStringLiteral("Our wells"), 0, 0, Key::BACKSPACE,
         QStringLiteral("Our wells reach 40 villages.")},
        {"Backspace at the guide's start", TEMPLATE_GUIDE_PREFIX, 0, 0, Key::BACKSPACE, QStringLiteral("Rationale")},
        {"Delete at the end of the heading above the guide", QStringLiteral("Rationale"), 9, 0, Key::DELETE,
         QStringLiteral("Rationale")},
        {"Delete at the guide's end", QStringLiteral("will achieve"), 12, 0, Key::DELETE,
         QStringLiteral("Our wells reach 40 villages.")},
        {"Backspace inside the guide", QStringLiteral("partnership"), 4, 0, Key::BACKSPACE,
         QStringLiteral("Our wells reach 40 villages.")},
        {"typing over a selection from the guide into the paragraph", QStringLiteral("partnership"), 0, 36, Key::TYPE,
         QStringLiteral("Rationale")},
        {"typing over a selection from the heading into the guide", QStringLiteral("Rationale"), 4, 20, Key::TYPE,
         QStringLiteral("Our wells reach 40 villages.")},
        {"Delete over a selection from the guide into the paragraph", QStringLiteral("partnership"), 0, 30, Key::DELETE,
         QStringLiteral("Rationale")},
        {"paragraphs pasted inside the guide", QStringLiteral("partnership"), 4, 0, Key::PASTE_PARAGRAPHS,
         QStringLiteral("Our wells reach 40 villages.")},
    };
    const QString Words = QStringLiteral("Boreholes last twenty years");
    for (const auto& Case : Cases) {
        ProposalEditor Editor;
        Editor.setHtml(Html);
        const QString Stored = Editor.document()->toHtml();
        QTextCursor Caret = Editor.document()->find(Case.From);
        ASSERT_FALSE(Caret.isNull()) << Case.What;
        Caret.setPosition(Caret.selectionStart() + Case.Offset);
        Caret.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor, Case.Selected);
        Editor.setTextCursor(Caret);
        if (Case.How == Key::BACKSPACE) {
            QTest::keyClick(&Editor, Qt::Key_Backspace);
        } else if (Case.How == Key::DELETE) {
            QTest::keyClick(&Editor, Qt::Key_Delete);
        } else if (Case.How == Key::TYPE) {
            QTest::keyClicks(&Editor, Words);
        } else {
            QApplication::clipboard()->setText(Words + QStringLiteral(".\nThe second paragraph is ours too."));
            Editor.paste();
        }
        const QString Text = Editor.document()->toPlainText();
        const QString Where = QStringLiteral("%1\n%2").arg(QString::fromUtf8(Case.What), Text);
        EXPECT_TRUE(Text.contains(Case.Kept)) << qPrintable(Where);
        EXPECT_FALSE(Text.contains(QStringLiteral("achieve")) && !Text.contains(GuideText)) << qPrintable(Where);
        for (QTextBlock Block = Editor.document()->firstBlock(); Block.isValid(); Block = Block.next()) {
            const bool IsGuide = Block.blockFormat().boolProperty(GUIDE_LINE_PROPERTY);
            EXPECT_EQ(IsGuide, Block.text() == GuideText) << qPrintable(Where) << " at " << qPrintable(Block.text());
        }
        // What prints holds no guide word and every word the writer typed or pasted.
        std::unique_ptr<QTextDocument> Printed(Editor.document()->clone());
        remove_editor_markers(*Printed);
        const QString Print = Printed->toPlainText();
        EXPECT_FALSE(Print.contains(QStringLiteral("partnership"))) << qPrintable(Where);
        EXPECT_FALSE(Print.contains(QStringLiteral("achieve"))) << qPrintable(Where);
        if (Case.How == Key::TYPE || Case.How == Key::PASTE_PARAGRAPHS) {
            EXPECT_TRUE(Print.contains(Words)) << qPrintable(Where);
            const QTextCursor Typed = Editor.document()->find(Words);
            EXPECT_FALSE(Typed.charFormat().fontItalic()) << qPrintable(Where);
        }
        if (Case.How == Key::PASTE_PARAGRAPHS) {
            EXPECT_TRUE(Print.contains(QStringLiteral("The second paragraph is ours too."))) << qPrintable(Where);
        }
        // One undo gives the guide back whole, as a guide.
        Editor.undo();
        EXPECT_EQ(Editor.document()->toHtml(), Stored) << qPrintable(Where);
        const QTextCursor Back = Editor.document()->find(TEMPLATE_GUIDE_PREFIX);
        ASSERT_FALSE(Back.isNull()) << qPrintable(Where);
        EXPECT_TRUE(Back.block().blockFormat().boolProperty(GUIDE_LINE_PROPERTY)) << qPrintable(Where);
    }

    // Shown in the page view, a stored guide is known at once, and the text that would be
    // stored is byte for byte what was read.
    QTextDocument Opened;
    Opened.setHtml(Html);
    Opened.setModified(false);
    const QString Read = Opened.toHtml();
    ProposalEditor Editor;
    Editor.show_document(&Opened);
    const QTextCursor Guide = Opened.find(TEMPLATE_GUIDE_PREFIX);
    EXPECT_TRUE(Guide.block().blockFormat().boolProperty(GUIDE_LINE_PROPERTY));
    EXPECT_EQ(Opened.toHtml(), Read);
    EXPECT_FALSE(Opened.isUndoAvailable());
    EXPECT_FALSE(Opened.isModified());
    Editor.show_document(nullptr);
}

namespace {

// Every marked run of the document with its place and colour: "12:[Name]#c62828|".
QString marked_runs(const QTextDocument& Document) {
    QString Runs;
    for (QTextBlock Block = Document.begin(); Block.isValid(); Block = Block.next()) {
        for (auto It = Block.begin(); !It.atEnd(); ++It) {
            const QTextFragment Fragment = It.fragment();
            if (Fragment.charFormat().hasProperty(PLACEHOLDER_FORMAT_PROPERTY)) {
                Runs += QString::number(Fragment.position()) + u':' + Fragment.text() +
                        Fragment.charFormat().foreground().color().name() + u'|';
            }
        }
    }
    return Runs;
}

// Proposals as funders' templates and NGOs' drafts leave them: bracketed prompts in the
// cover, the body, a table and a list, and the stand-ins the editor does not mark (XX, TBD).
const struct PlaceholderDocument {
    const char* Name;
    QString Html;
} PLACEHOLDER_DOCUMENTS[] = {
    {"concept note",
     QStringLiteral("<h1>Concept Note</h1><p>Submitted by [Organisation name] to the [Donor name] call.</p>"
                    "<h2>Budget</h2><p>[Insert budget here]</p><p>The total is XX and the start date TBD.</p>")},
    {"table and list",
     QStringLiteral("<h1>Logframe</h1><table border=\"1\"><tr><td>Output</td><td>[Indicator]</td></tr>"
                    "<tr><td>Target</td><td>[Amount] by [Date]</td></tr></table>"
                    "<ul><li>Partner: [Partner name]</li><li>Staff: TBD</li></ul>")},
    {"stored red and nested",
     QStringLiteral("<p><span style=\"color:#c62828;\">[Name of applicant]</span> and "
                    "<span style=\"color:#c62828;\">filled in</span> with [[Region]] and [] left.</p>"
                    "<p>[Describe the problem in no more than 300 words, with figures from the baseline]</p>")},
    {"nothing to mark", QStringLiteral("<h1>Summary</h1><p>The budget is XX; the partner is TBD.</p>")},
};

// The document a reading thread builds for the page view, marked there.
std::unique_ptr<QTextDocument> read_and_marked(const QString& Html, const QFont& Font) {
    std::unique_ptr<QTextDocument> Built;
    std::thread Reader([&] {
        Built = build_detached_document(Html, Font);
        mark_placeholders_ahead(*Built);
        Built->moveToThread(nullptr);
    });
    Reader.join();
    return Built;
}

}  // namespace

// A document marked while it was read carries the marks the editor would have set, and the
// editor that takes it in finds nothing left to mark, through the page set-up too.
TEST(Placeholders, MarksFoundWhileReadingAreThoseTheEditorFinds) {
    for (const PlaceholderDocument& Case : PLACEHOLDER_DOCUMENTS) {
        auto Parsed = shown_editor();
        Parsed->load_html(Case.Html);
        Parsed->refresh_placeholder_highlights();
        const QString Expected = marked_runs(*Parsed->document());

        auto Adopting = shown_editor();
        Adopting->offer_built_document(Case.Html, read_and_marked(Case.Html, Adopting->document()->defaultFont()));
        Adopting->load_html(Case.Html);
        QTextDocument& Document = *Adopting->document();
        ASSERT_NE(&Document, Parsed->document()) << Case.Name;
        EXPECT_EQ(marked_runs(Document), Expected) << Case.Name;
        Adopting->apply_document_margins_cm(2.5, 2.5, 2.0, 2.0);
        Adopting->set_page_metrics(PAGE_WIDTH_CM, PAGE_HEIGHT_CM, 2.5, 2.5, 1.0);
        // What the text holds unknown to the editor stays as it is: the text is not read.
        QTextCursor Hidden(&Document);
        Hidden.movePosition(QTextCursor::End);
        {
            const QSignalBlocker Unseen(&Document);
            Hidden.insertText(QStringLiteral(" [Unseen]"), QTextCharFormat());
        }
        const int Revision = Document.revision();
        Adopting->refresh_placeholder_highlights();
        EXPECT_EQ(Document.revision(), Revision) << Case.Name << ": marked again";
        EXPECT_EQ(marked_runs(Document), Expected) << Case.Name;
        // Once typed, it is.
        Hidden.insertText(QStringLiteral(" "), QTextCharFormat());
        Adopting->refresh_placeholder_highlights();
        EXPECT_TRUE(marked_runs(Document).contains(QStringLiteral("[Unseen]"))) << Case.Name;
    }
    // One changed after its marks were set is read again whole.
    const QString Html = PLACEHOLDER_DOCUMENTS[0].Html;
    auto Editor = shown_editor();
    std::unique_ptr<QTextDocument> Changed = read_and_marked(Html, Editor->document()->defaultFont());
    Changed->moveToThread(QThread::currentThread());
    QTextCursor(Changed.get()).insertText(QStringLiteral("[Reference number] "));
    Changed->moveToThread(nullptr);
    Editor->offer_built_document(Html, std::move(Changed));
    Editor->load_html(Html);
    Editor->refresh_placeholder_highlights();
    EXPECT_TRUE(marked_runs(*Editor->document()).startsWith(QStringLiteral("0:[Reference number]#c62828|")))
        << marked_runs(*Editor->document()).toStdString();
}

// After the first marks, only what changed is read again: every edit still comes out as a
// whole pass over the text would mark it, wherever it lands and whatever moved before it.
TEST(Placeholders, EachChangeIsMarkedAsAWholePassWouldMarkIt) {
    auto Editor = shown_editor();
    QString Html;
    for (int Section = 0; Section < 40; ++Section) {
        Html += QStringLiteral(
                    "<h2>Section %1</h2><p>Lead: [Organisation name]. Budget XX, dates TBD.</p>"
                    "<p>Plain paragraph %1 with no prompt.</p>")
                    .arg(Section);
    }
    Editor->load_html(Html);
    Editor->refresh_placeholder_highlights();
    QTextDocument& Document = *Editor->document();
    const auto block_with = [&Document](const QString& Text, int From = 0) {
        return Document.find(Text, From).block();
    };
    const struct {
        const char* Name;
        std::function<void()> Edit;
    } Edits[] = {
        {"typed far down",
         [&] {
             QTextCursor At(block_with(QStringLiteral("Plain paragraph 37")));
             At.movePosition(QTextCursor::EndOfBlock);
             At.insertText(QStringLiteral(" See [Annex 2]."));
         }},
        {"a bracket deleted near the top",
         [&] {
             QTextCursor At = Document.find(QStringLiteral("name]"));
             At.setPosition(At.selectionEnd() - 1);
             At.deleteChar();
         }},
        {"a new paragraph pushes the rest down",
         [&] {
             QTextCursor At(Document.begin());
             At.insertText(QStringLiteral("Call: [Call reference]\n"));
         }},
        {"the sheets' margins", [&] { Editor->apply_document_margins_cm(3.0, 3.0, 2.5, 2.5); }},
        {"paragraphs joined into one placeholder",
         [&] {
             QTextCursor At = Document.find(QStringLiteral("Plain paragraph 12"));
             At.setPosition(At.selectionStart());
             At.insertText(QStringLiteral("[Joined"));
             At.movePosition(QTextCursor::EndOfBlock);
             At.insertText(QStringLiteral(" prompt]"));
         }},
        {"recoloured by the writer",
         [&] {
             QTextCursor At = Document.find(QStringLiteral("[Organisation name]"), 2000);
             QTextCharFormat Blue;
             Blue.setForeground(QColor(Qt::blue));
             At.mergeCharFormat(Blue);
         }},
        {"undone", [&] { Document.undo(); }},
        {"a placeholder cut in two",
         [&] {
             QTextCursor At = Document.find(QStringLiteral("[Organisation name]"), 4000);
             At.setPosition(At.selectionStart() + 5);
             At.insertText(QStringLiteral("]\n["));
         }},
        {"pasted rows", [&] { QTextCursor(Document.lastBlock()).insertHtml(Html.left(400)); }},
    };
    for (const auto& Step : Edits) {
        Step.Edit();
        Editor->refresh_placeholder_highlights();
        // A whole pass over the text as it stands finds nothing left to mark or clear.
        const PlaceholderMarkChanges Left = find_placeholder_mark_changes(Document.begin());
        EXPECT_TRUE(Left.ToMark.isEmpty()) << Step.Name;
        EXPECT_TRUE(Left.ToClear.isEmpty()) << Step.Name;
    }
    // Another document shown is read whole.
    QTextDocument Other;
    Other.setHtml(PLACEHOLDER_DOCUMENTS[1].Html);
    Editor->show_document(&Other);
    Editor->refresh_placeholder_highlights();
    EXPECT_TRUE(marked_runs(Other).contains(QStringLiteral("[Partner name]"))) << marked_runs(Other).toStdString();
    Editor->show_document(nullptr);
}

namespace {

// The start of every paragraph of Document marked as a guide line.
QList<int> guide_marks(const QTextDocument& Document) {
    QList<int> Marked;
    for (QTextBlock Block = Document.begin(); Block.isValid(); Block = Block.next()) {
        if (Block.blockFormat().boolProperty(GUIDE_LINE_PROPERTY)) {
            Marked.append(Block.position());
        }
    }
    return Marked;
}

}  // namespace

// A text whose guides were marked while it was read comes into the editor with the marks the
// editor would have set, no step to undo and as unmodified as it was; one changed after its
// marks were set is read again whole.
TEST(GuideLine, GuidesMarkedWhileReadingAreThoseTheEditorMarks) {
    const QString Guide = TEMPLATE_GUIDE_PREFIX + QStringLiteral(" \u2014 Say who benefits and how");
    const QString Html = QStringLiteral("<h1>Rationale</h1><p><i>") + Guide +
                         QStringLiteral("</i></p><p>Our wells reach 40 villages.</p><p>  ") + Guide +
                         QStringLiteral("</p><p>Not a guide: ") + Guide + QStringLiteral("</p><h1>Budget</h1>");
    QTextDocument Opened;
    Opened.setHtml(Html);
    auto Parsed = shown_editor();
    Parsed->show_document(&Opened);
    const QList<int> Expected = guide_marks(Opened);
    ASSERT_EQ(Expected.size(), 2);

    const auto read_ahead = [&Html](const QFont& Font, const QString& TypedAfter) {
        std::unique_ptr<QTextDocument> Built;
        std::thread Reader([&] {
            Built = build_detached_document(Html, Font);
            mark_guide_lines_ahead(*Built);
            if (!TypedAfter.isEmpty()) {
                QTextCursor End(Built.get());
                End.movePosition(QTextCursor::End);
                End.insertBlock();
                End.insertText(TypedAfter);
            }
            Built->clearUndoRedoStacks();
            Built->setModified(false);
            Built->moveToThread(nullptr);
        });
        Reader.join();
        return Built;
    };
    auto Adopting = shown_editor();
    Adopting->offer_built_document(Html, read_ahead(Adopting->document()->defaultFont(), {}));
    Adopting->load_html(Html);
    QTextDocument& Document = *Adopting->document();
    ASSERT_NE(&Document, &Opened);
    EXPECT_EQ(guide_marks(Document), Expected);
    EXPECT_FALSE(Document.isUndoAvailable());
    EXPECT_FALSE(Document.isModified());

    auto Changed = shown_editor();
    Changed->offer_built_document(Html, read_ahead(Changed->document()->defaultFont(), Guide));
    Changed->load_html(Html);
    QList<int> WithTyped = guide_marks(*Changed->document());
    ASSERT_EQ(WithTyped.size(), 3) << "the guide typed after the marks is not marked";
    WithTyped.removeLast();
    EXPECT_EQ(WithTyped, Expected);
    Parsed->show_document(nullptr);
}
