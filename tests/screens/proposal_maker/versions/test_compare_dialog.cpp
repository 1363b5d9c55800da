// The compare dialog as a writer sees it: title and footer, the chips of the changed
// sections, the two highlighted panes scrolling together and the restore buttons.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <cstdlib>

#include "screens/proposal_maker/versions/compare_dialog.h"
#include "tests/support/start_size.h"
#include "tests/support/version_fixture.h"

namespace {

using version_fixture::version_of;

QStringList label_texts(const QWidget& Parent, const char* ObjectName = nullptr) {
    QStringList Texts;
    const QWidget* Within = ObjectName ? Parent.findChild<QWidget*>(QString::fromLatin1(ObjectName)) : &Parent;
    for (const QLabel* Label : Within->findChildren<QLabel*>()) {
        Texts.append(Label->text());
    }
    return Texts;
}

// The char formats of a pane that carry a highlight (a strike, an underline or a background).
int highlighted_fragments(const QTextEdit& Pane) {
    int Count = 0;
    for (QTextBlock Block = Pane.document()->begin(); Block.isValid(); Block = Block.next()) {
        for (auto Fragment = Block.begin(); !Fragment.atEnd(); ++Fragment) {
            const QTextCharFormat Format = Fragment.fragment().charFormat();
            Count +=
                Format.fontStrikeOut() || Format.fontUnderline() || Format.hasProperty(QTextFormat::BackgroundBrush);
        }
    }
    return Count;
}

// Waits until the dialog's background comparison has filled its chips and panes.
bool compared(const CompareDialog& Dialog) {
    return QTest::qWaitFor([&] { return Dialog.is_comparison_shown(); }, 20000);
}

const QString VERSION_FOUR_HTML = QStringLiteral(
    "<h1>Budget</h1><p>Pumps cost 100.</p><h1>Risks</h1><p>Drought.</p><h1>Team</h1><p>Four people.</p>");
const QString VERSION_NINE_HTML =
    QStringLiteral("<h1>Budget</h1><p>Pumps cost 120.</p><h1>Annex</h1><p>Maps.</p><h1>Team</h1><p>Four people.</p>");

}  // namespace

TEST(CompareDialog, NamesBothVersionsAndListsTheChangedSectionsInOrder) {
    CompareDialog Dialog(version_of(40, 4, VERSION_FOUR_HTML, QStringLiteral("Manual save")),
                         version_of(90, 9, VERSION_NINE_HTML, QString(), VERSION_TRIGGER_AUTO_POLISH));
    ASSERT_TRUE(compared(Dialog));
    EXPECT_EQ(Dialog.windowTitle(), QStringLiteral("Compare v4 \u2194 v9"));
    EXPECT_EQ(Dialog.findChild<QLabel*>(QStringLiteral("CompareFooter"))->text(),
              QStringLiteral("\u21C4 Comparing v4 \u2194 v9 \u00B7 scroll synchronized"));
    expect_start_size(Dialog, QSize(820, 560));

    QStringList Chips;
    QStringList Kinds;
    for (const QLabel* Label :
         Dialog.findChild<QWidget*>(QStringLiteral("CompareSummaryBar"))->findChildren<QLabel*>()) {
        if (Label->property("ChipKind").isValid()) {
            Chips.append(Label->text());
            Kinds.append(Label->property("ChipKind").toString());
        }
    }
    EXPECT_EQ(Chips, (QStringList{QStringLiteral("\u270E Budget changed"), QStringLiteral("\uFF0B Annex added"),
                                  QStringLiteral("\uFF0D Risks removed")}));
    EXPECT_EQ(Kinds, (QStringList{QStringLiteral("on"), QStringLiteral("sdg"), QStringLiteral("danger")}));

    // The earlier version on the left, its label or else its trigger in each header.
    EXPECT_TRUE(Dialog.left_pane()->toPlainText().contains(QStringLiteral("Pumps cost 100.")));
    EXPECT_TRUE(Dialog.right_pane()->toPlainText().contains(QStringLiteral("Pumps cost 120.")));
    const QStringList Labels = label_texts(Dialog);
    EXPECT_TRUE(Labels.contains(QStringLiteral("<b>v4</b> \u00B7 Manual save \u00B7 read-only")));
    EXPECT_TRUE(Labels.contains(QStringLiteral("<b>v9</b> \u00B7 auto-before-polish \u00B7 read-only")));
    EXPECT_GT(highlighted_fragments(*Dialog.left_pane()), 0);
    EXPECT_GT(highlighted_fragments(*Dialog.right_pane()), 0);
}

TEST(CompareDialog, EqualTextsShowNoChangesAndNoHighlight) {
    const CompareDialog Dialog(version_of(1, 1, VERSION_FOUR_HTML), version_of(2, 2, VERSION_FOUR_HTML));
    ASSERT_TRUE(compared(Dialog));
    const QStringList Summary = label_texts(Dialog, "CompareSummaryBar");
    EXPECT_EQ(Summary,
              (QStringList{QStringLiteral("<b>Changed sections:</b>"), QStringLiteral("no section-level changes")}));
    EXPECT_EQ(highlighted_fragments(*Dialog.left_pane()), 0);
    EXPECT_EQ(highlighted_fragments(*Dialog.right_pane()), 0);
    EXPECT_EQ(Dialog.left_pane()->toPlainText(), Dialog.right_pane()->toPlainText());
}

TEST(CompareDialog, PanesScrollTogetherEachWithinItsOwnRange) {
    const QString Long = QStringLiteral("<p>") + QStringLiteral("many words of the long version ").repeated(400) +
                         QStringLiteral("</p>");
    const QString Short = QStringLiteral("<p>") + QStringLiteral("a few words ").repeated(190) + QStringLiteral("</p>");
    CompareDialog Dialog(version_of(1, 1, Long), version_of(2, 2, Short));
    Dialog.show();
    ASSERT_TRUE(compared(Dialog));
    QScrollBar* Left = Dialog.left_pane()->verticalScrollBar();
    QScrollBar* Right = Dialog.right_pane()->verticalScrollBar();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Left->maximum() > 600 && Right->maximum() > 0; }));
    ASSERT_LT(Right->maximum(), 300);

    Left->setValue(300);
    EXPECT_EQ(Left->value(), 300);
    EXPECT_EQ(Right->value(), Right->maximum());

    Right->setValue(10);
    EXPECT_EQ(Left->value(), 10);
    EXPECT_EQ(Right->value(), 10);
}

TEST(CompareDialog, EachRestoreClickAsksOnceForThatPanesVersion) {
    CompareDialog Dialog(version_of(40, 4, VERSION_FOUR_HTML), version_of(90, 9, VERSION_NINE_HTML));
    QSignalSpy Requests(&Dialog, &CompareDialog::RestoreRequested);
    QList<QPushButton*> Buttons;
    for (QPushButton* Button : Dialog.findChildren<QPushButton*>()) {
        if (Button->text() == QStringLiteral("Restore this \u27F2")) {
            Buttons.append(Button);
        }
    }
    ASSERT_EQ(Buttons.size(), 2);
    // findChildren gives the left pane's button first: it was made first.
    QTest::mouseClick(Buttons[1], Qt::LeftButton);
    QTest::mouseClick(Buttons[1], Qt::LeftButton);
    QTest::mouseClick(Buttons[0], Qt::LeftButton);
    ASSERT_EQ(Requests.size(), 3);
    EXPECT_EQ(Requests[0][0].toInt(), 90);
    EXPECT_EQ(Requests[1][0].toInt(), 90);
    EXPECT_EQ(Requests[2][0].toInt(), 40);
}

// Opened, the dialog's focus is on the earlier version's text, never on a restore button:
// Enter there restores nothing, and Enter never presses a restore button it does not hold.
TEST(CompareDialog, OpensWithTheFocusOnTheTextAndEnterRestoresNothing) {
    CompareDialog Dialog(version_of(40, 4, VERSION_FOUR_HTML), version_of(90, 9, VERSION_NINE_HTML));
    QSignalSpy Requests(&Dialog, &CompareDialog::RestoreRequested);
    Dialog.show();
    QApplication::setActiveWindow(&Dialog);
    ASSERT_TRUE(compared(Dialog));
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::focusWidget() != nullptr; }, 5000));
    EXPECT_EQ(qobject_cast<QPushButton*>(QApplication::focusWidget()), nullptr);
    EXPECT_NE(qobject_cast<QTextEdit*>(QApplication::focusWidget()), nullptr);
    for (int Press = 0; Press < 2; ++Press) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
    EXPECT_EQ(Requests.size(), 0);
    for (QPushButton* Button : Dialog.findChildren<QPushButton*>()) {
        EXPECT_FALSE(Button->autoDefault() || Button->isDefault()) << Button->text().toStdString();
    }
}

// The dialog opens before the comparison is made: while it runs the window answers clicks,
// the panes are empty and the summary says so; the result then fills chips and panes once.
TEST(CompareDialog, OpensAtOnceAndFillsThePanesWhenTheComparisonLands) {
    const QString Long = QStringLiteral("<h1>Budget</h1><p>") +
                         QStringLiteral("pumps and pipes for the village wells ").repeated(3000) +
                         QStringLiteral("</p>");
    CompareDialog Dialog(version_of(40, 4, Long), version_of(90, 9, VERSION_NINE_HTML));
    QSignalSpy Shown(&Dialog, &CompareDialog::ComparisonShown);
    QSignalSpy Requests(&Dialog, &CompareDialog::RestoreRequested);
    Dialog.show();
    EXPECT_FALSE(Dialog.is_comparison_shown());
    EXPECT_TRUE(Dialog.left_pane()->toPlainText().isEmpty());
    EXPECT_EQ(
        label_texts(Dialog, "CompareSummaryBar"),
        (QStringList{QStringLiteral("<b>Changed sections:</b>"), QStringLiteral("comparing the two versions\u2026")}));
    for (QPushButton* Button : Dialog.findChildren<QPushButton*>()) {
        QTest::mouseClick(Button, Qt::LeftButton);
    }
    EXPECT_EQ(Requests.size(), 2);

    ASSERT_TRUE(Shown.wait(20000));
    EXPECT_TRUE(Dialog.is_comparison_shown());
    EXPECT_TRUE(Dialog.left_pane()->toPlainText().startsWith(QStringLiteral("Budget\npumps and pipes")))
        << Dialog.left_pane()->toPlainText().left(60).toStdString();
    EXPECT_TRUE(Dialog.right_pane()->toPlainText().contains(QStringLiteral("Pumps cost 120.")));
    EXPECT_EQ(label_texts(Dialog, "CompareSummaryBar"),
              (QStringList{QStringLiteral("<b>Changed sections:</b>"), QStringLiteral("\u270E Budget changed"),
                           QStringLiteral("\uFF0B Annex added"), QStringLiteral("\uFF0B Team added")}));
    EXPECT_EQ(Shown.size(), 1);
}

// Each version shows its headings and paragraphs on lines of their own, and a click on a
// section's chip brings that section's heading to the top of the pane that has it.
TEST(CompareDialog, PanesKeepTheParagraphsAndAChipShowsItsSection) {
    const QString Filler =
        QStringLiteral("<p>") + QStringLiteral("words of a long paragraph ").repeated(300) + QStringLiteral("</p>");
    const QString Earlier = QStringLiteral("<h1>Budget</h1><p>Pumps cost 100.</p>") + Filler +
                            QStringLiteral("<h1>Risks</h1><p>Drought.</p>") + Filler +
                            QStringLiteral("<h1>Team</h1><p>Four people.</p>");
    const QString Later = QStringLiteral("<h1>Budget</h1><p>Pumps cost 120.</p>") + Filler + Filler +
                          QStringLiteral("<h1>Team</h1><p>Four people.</p><h1>Annex</h1><p>Maps.</p>") + Filler;
    CompareDialog Dialog(version_of(1, 1, Earlier), version_of(2, 2, Later));
    Dialog.show();
    ASSERT_TRUE(compared(Dialog));
    QApplication::processEvents();
    EXPECT_TRUE(Dialog.left_pane()->toPlainText().startsWith(QStringLiteral("Budget\nPumps cost 100.\nwords")));
    EXPECT_TRUE(Dialog.right_pane()->toPlainText().contains(QStringLiteral("\nTeam\nFour people.\nAnnex\nMaps.\n")));

    const auto chip = [&Dialog](const QString& Text) -> QLabel* {
        for (QLabel* Label : Dialog.findChild<QWidget*>(QStringLiteral("CompareSummaryBar"))->findChildren<QLabel*>()) {
            if (Label->text() == Text) {
                return Label;
            }
        }
        return nullptr;
    };
    const struct {
        QString Chip;
        QString Heading;
        bool IsLeft;
    } Cases[] = {
        {QStringLiteral("\uFF0B Annex added"), QStringLiteral("Annex"), false},
        {QStringLiteral("\uFF0D Risks removed"), QStringLiteral("Risks"), true},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Heading.toStdString());
        QLabel* Chip = chip(Case.Chip);
        ASSERT_NE(Chip, nullptr);
        QTextEdit* Pane = Case.IsLeft ? Dialog.left_pane() : Dialog.right_pane();
        Pane->verticalScrollBar()->setValue(0);
        QTest::mouseClick(Chip, Qt::LeftButton);
        EXPECT_GT(Pane->verticalScrollBar()->value(), 0);
        QTextCursor Caret = Pane->textCursor();
        Caret.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor, static_cast<int>(Case.Heading.size()));
        EXPECT_EQ(Caret.selectedText(), Case.Heading);
        // The heading's line is at the top of the pane, or as near as the pane can scroll.
        const int Top = Pane->cursorRect(Pane->textCursor()).top();
        EXPECT_TRUE(std::abs(Top) <= 4 || Pane->verticalScrollBar()->value() == Pane->verticalScrollBar()->maximum())
            << Top;
    }
}

// A proposal with a Contents page names every section twice: in a Contents row and in its
// heading. A chip brings the heading in the body to the top, never the Contents row, in both
// panes, and so does a section whose name also opens a sentence in an earlier paragraph.
TEST(CompareDialog, AChipShowsTheSectionsHeadingNotItsContentsRow) {
    const QString Filler =
        QStringLiteral("<p>") + QStringLiteral("words of a long paragraph ").repeated(300) + QStringLiteral("</p>");
    const auto contents = [](const QStringList& Names) {
        QString Rows;
        for (int Index = 0; Index < Names.size(); ++Index) {
            Rows += QStringLiteral("<tr><td>%1</td><td>%2</td></tr>").arg(Names.at(Index)).arg(Index + 2);
        }
        return QStringLiteral("<h1>Contents</h1><table>") + Rows + QStringLiteral("</table>");
    };
    const QString Earlier = contents({QStringLiteral("Budget"), QStringLiteral("Risks")}) + Filler +
                            QStringLiteral("<h1>Budget</h1><p>Pumps cost 100.</p>") + Filler +
                            QStringLiteral("<h1>Risks</h1><p>Drought.</p>") + Filler;
    const QString Later = contents({QStringLiteral("Budget"), QStringLiteral("Annex")}) + Filler +
                          QStringLiteral("<p>Annex</p>") + Filler +
                          QStringLiteral("<h1>Budget</h1><p>Pumps cost 120.</p>") + Filler +
                          QStringLiteral("<h1>Annex</h1><p>Maps.</p>") + Filler;
    CompareDialog Dialog(version_of(1, 1, Earlier), version_of(2, 2, Later));
    Dialog.show();
    ASSERT_TRUE(compared(Dialog));
    QApplication::processEvents();
    const struct {
        QString Name;
        QString Body;
        bool IsInEarlier;
    } Cases[] = {
        {QStringLiteral("Annex"), QStringLiteral("Maps."), false},
        {QStringLiteral("Risks"), QStringLiteral("Drought."), true},
        {QStringLiteral("Budget"), QStringLiteral("Pumps cost 120."), false},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name.toStdString());
        QTextEdit* Pane = Case.IsInEarlier ? Dialog.left_pane() : Dialog.right_pane();
        Pane->verticalScrollBar()->setValue(0);
        ASSERT_TRUE(Dialog.show_section(Case.Name, Case.IsInEarlier));
        // The caret stands on the heading's line, and the line after it is the section's text.
        QTextCursor Caret = Pane->textCursor();
        Caret.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor,
                           static_cast<int>(Case.Name.size() + 1 + Case.Body.size()));
        EXPECT_EQ(Caret.selectedText(), Case.Name + QChar(QChar::LineSeparator) + Case.Body);
        EXPECT_GT(Pane->verticalScrollBar()->value(), 0);
    }
}
