// The proposal maker's sections: the checklist's tick, custom add, jump and remove on the
// open document, the caret's section, dragging a section into a new place as one undo
// step, and adopting the document's own headings.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QCursor>
#include <QListWidget>
#include <QMessageBox>
#include <QTest>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextTable>
#include <QTimer>
#include <functional>
#include <memory>
#include <tuple>

#include "desktop/look/theme.h"
#include "screens/proposal_maker/editor/editor_view.h"
#include "screens/proposal_maker/maker_constants.h"
#include "screens/proposal_maker/open_proposal.h"
#include "screens/proposal_maker/panel/panel_pages.h"
#include "screens/proposal_maker/panel/sections_controller.h"
#include "screens/proposal_maker/screen.h"
#include "services/document/body_typography.h"
#include "services/document/proposal_sections.h"
#include "services/document/section_move.h"
#include "services/import/plan/import_matcher.h"
#include "services/import/writer/import_generation.h"
#include "tests/support/maker_screen.h"
#include "tests/support/maker_widgets.h"
#include "tests/support/proposal_maker_probe.h"
#include "tests/support/proposal_maker_screen_test.h"
#include "tests/support/proposal_text.h"
#include "tests/support/sections_panel_probe.h"
#include "utils/text_utils.h"
#include "widgets/dialogs.h"

namespace {

const QString THREE_SECTIONS = QStringLiteral(
    "<h1>1. Executive Summary</h1><p>Summary text.</p>"
    "<h1>2. Problem Statement</h1><p>Problem text.</p>"
    "<h1>3. Objectives</h1><p>Goals text.</p>");

class MakerSectionsTest : public ProposalMakerScreenTest {
protected:
    // A screen with a stored proposal of Html open in it.
    ProposalMakerScreen* open_with(const QString& Html) { return open_stored_proposal(Html); }

    QTextEdit* editor() const { return maker_text_view(_screen.get()); }
    EditorView& view() const { return ProposalMakerProbe::view(*_screen); }
    SectionsPanel* panel() const { return maker_sections_panel(_screen.get()); }
    SectionsController& sections() const { return ProposalMakerProbe::sections(*_screen); }
    OpenProposal& open_proposal() const { return ProposalMakerProbe::open(*_screen); }
    QTextDocument* document() const { return editor()->document(); }

    // The block whose text is Text; invalid when none.
    QTextBlock block(const QString& Text) const {
        for (QTextBlock Each = document()->begin(); Each.isValid(); Each = Each.next()) {
            if (Each.text() == Text) {
                return Each;
            }
        }
        return {};
    }

    void put_caret(int Position) {
        QTextCursor Cursor = editor()->textCursor();
        Cursor.setPosition(Position);
        editor()->setTextCursor(Cursor);
    }

    QStringList block_texts() const {
        QStringList Texts;
        for (QTextBlock Each = document()->begin(); Each.isValid(); Each = Each.next()) {
            Texts.append(Each.text());
        }
        return Texts;
    }

    // The screen shown at a desktop size with the caret at Position.
    void show_screen() {
        _screen->resize(1280, 800);
        _screen->show();
        QApplication::setActiveWindow(_screen.get());
        QApplication::processEvents();
    }

    QListWidget* list() const { return SectionsPanelProbe::list_widget(*panel()); }

    // The centre of Name's row in the checklist's viewport.
    QPoint row_centre(const QString& Name) const {
        for (int Row = 0; Row < list()->count(); ++Row) {
            if (list()->item(Row)->data(SECTION_NAME_ROLE).toString() == Name) {
                return list()->visualItemRect(list()->item(Row)).center();
            }
        }
        ADD_FAILURE() << "no row " << Name.toStdString();
        return {};
    }

    QString row_name_at(const QPoint& Point) const {
        const QListWidgetItem* Item = list()->itemAt(Point);
        return Item ? Item->data(SECTION_NAME_ROLE).toString() : QString();
    }

    QStringList heading_texts() const {
        QStringList Headings;
        for (QTextBlock Block = document()->begin(); Block.isValid(); Block = Block.next()) {
            if (Block.blockFormat().headingLevel() > 0) {
                Headings.append(Block.text());
            }
        }
        return Headings;
    }

    QString stored_html() const {
        return ProposalRepository().get_by_id(*ProposalMakerProbe::open(_screen).record()->Id)->ContentHtml;
    }
};

// Answers every box with Answer and records its text.
DialogHandlers answer_boxes(QStringList& Texts, QMessageBox::StandardButton Answer) {
    DialogHandlers Handlers;
    Handlers.Exec = [&Texts, Answer](QDialog& Dialog) {
        if (auto* Box = qobject_cast<QMessageBox*>(&Dialog)) {
            Texts.append(Box->windowTitle() + QStringLiteral(": ") + Box->text());
        }
        return static_cast<int>(Answer);
    };
    return Handlers;
}

}  // namespace

// ---- The caret's section and heading levels -------------------------------------------

TEST_F(MakerSectionsTest, CaretSectionFollowsTheLastHeadingAtOrBeforeTheCaret) {
    open_with(QStringLiteral("<p>Cover line</p>") + THREE_SECTIONS +
              QStringLiteral("<h2>General Objective</h2><p>Overall aim.</p>"));
    struct Case {
        QString CaretBlock;
        int Offset;
        QString Expected;
    };
    for (const Case& Each : {Case{QStringLiteral("Cover line"), 2, QString()},
                             Case{QStringLiteral("2. Problem Statement"), 0, QStringLiteral("Problem Statement")},
                             Case{QStringLiteral("Goals text."), 3, QStringLiteral("Objectives")},
                             Case{QStringLiteral("Overall aim."), 1, QStringLiteral("General Objective")}}) {
        put_caret(block(Each.CaretBlock).position() + Each.Offset);
        EXPECT_EQ(open_proposal().section_at_caret(), Each.Expected) << Each.CaretBlock.toStdString();
    }
    EXPECT_EQ(SectionsController::heading_level_for(QStringLiteral("Objectives")), 1);
    EXPECT_EQ(SectionsController::heading_level_for(QStringLiteral("Specific Objectives")), 2);
    EXPECT_EQ(SectionsController::heading_level_for(QStringLiteral("Our Partners")), 1);
}

// ---- Tick and jump --------------------------------------------------------------------

TEST_F(MakerSectionsTest, TickOfAPresentSectionJumpsToItsBodyAndFlashesWithoutEditing) {
    open_with(THREE_SECTIONS);
    _screen->resize(1280, 800);
    _screen->show();
    QApplication::setActiveWindow(_screen.get());
    const QStringList Before = block_texts();
    const int UndoStepsBefore = document()->availableUndoSteps();

    emit panel()->SectionCheckboxClicked(QStringLiteral("Objectives"));

    EXPECT_EQ(block_texts(), Before);  // no second heading
    EXPECT_EQ(editor()->textCursor().position(), block(QStringLiteral("Goals text.")).position());
    EXPECT_TRUE(editor()->hasFocus());
    EXPECT_EQ(open_proposal().section_at_caret(), QStringLiteral("Objectives"));
    // The flash is a view-only highlight: no undo step, nothing stored, gone after 700 ms.
    ASSERT_EQ(editor()->extraSelections().size(), 1);
    EXPECT_EQ(editor()->extraSelections()[0].cursor.selectedText(), QStringLiteral("3. Objectives"));
    EXPECT_EQ(editor()->extraSelections()[0].format.background().color(), QColor(COLORS["accent_soft"]));
    EXPECT_EQ(document()->availableUndoSteps(), UndoStepsBefore);
    EXPECT_TRUE(QTest::qWaitFor([&] { return editor()->extraSelections().isEmpty(); }, 2000));
    EXPECT_EQ(document()->availableUndoSteps(), UndoStepsBefore);
}

// A section several sheets down is brought into view where its sheet shows it: the caret's
// line lies inside the window, whatever the zoom, after a jump from the top and back.
TEST_F(MakerSectionsTest, AJumpShowsTheSectionOnItsOwnSheet) {
    QString Html = QStringLiteral("<h1>1. Executive Summary</h1>");
    for (int Paragraph = 0; Paragraph < 60; ++Paragraph) {
        Html += QStringLiteral(
            "<p>The water committees of the twelve villages met each month to plan the repairs of the "
            "handpumps, to agree the caretakers' duties and to read out the quarterly water tests.</p>");
    }
    Html += QStringLiteral("<h1>2. Objectives</h1><p>Goals text.</p>");
    open_with(Html);
    _screen->resize(1280, 800);
    _screen->show();
    QApplication::setActiveWindow(_screen.get());
    ASSERT_TRUE(QTest::qWaitFor([&] { return view().is_page_count_settled(); }, 10000));
    ASSERT_GE(view().page_of_block(block(QStringLiteral("2. Objectives"))), 3);
    for (const int Zoom : {100, 70}) {
        view().set_zoom_percent(Zoom);
        for (const QString& Name : {QStringLiteral("Objectives"), QStringLiteral("Executive Summary")}) {
            emit panel()->SectionCheckboxClicked(Name);
            const QRect Caret = view().caret_rect(editor()->textCursor());
            EXPECT_TRUE(editor()->viewport()->rect().contains(Caret)) << Name.toStdString() << " at " << Zoom;
        }
    }
}

TEST_F(MakerSectionsTest, FlashesLeaveOtherExtraSelectionsAndEachOtherAlone) {
    open_with(THREE_SECTIONS);
    QTextEdit::ExtraSelection Other;
    Other.cursor = QTextCursor(document());
    Other.cursor.setPosition(1);
    Other.cursor.setPosition(3, QTextCursor::KeepAnchor);
    editor()->setExtraSelections({Other});

    // The second jump comes halfway through the first flash, and the selections are looked
    // at again halfway through the second, after the first has ended. Timers run in the
    // order they fall due, so however late the event loop gets to them the steps keep
    // their order against the flashes' own ends.
    emit panel()->SectionJumpRequested(QStringLiteral("Executive Summary"));
    QList<int> Counts;  // the extra selections at the second jump and halfway through it
    QString Left;       // the flash that stayed
    QTimer::singleShot(HEADING_FLASH_MS / 2, editor(), [&] {
        emit panel()->SectionJumpRequested(QStringLiteral("Problem Statement"));
        Counts << static_cast<int>(editor()->extraSelections().size());
        QTimer::singleShot(HEADING_FLASH_MS / 2 + 1, editor(), [&] {
            Counts << static_cast<int>(editor()->extraSelections().size());
            Left = editor()->extraSelections().value(1).cursor.selectedText();
        });
    });
    // The first flash ends on its own time; the second and the other selection stay.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Counts.size() == 2; }, 10000));
    EXPECT_EQ(Counts, QList<int>({3, 2}));
    EXPECT_EQ(Left, QStringLiteral("2. Problem Statement"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return editor()->extraSelections().size() == 1; }, 10000));
    EXPECT_EQ(editor()->extraSelections()[0].cursor.selectionStart(), 1);
}

TEST_F(MakerSectionsTest, TickInsertsAtTheCaretAsOneUndoStepAndSavesAtOnce) {
    struct Case {
        QString Name;
        QString CaretBlock;
        int ExpectedLevel;
        QString ExpectedBefore;  // the block the new heading follows
    };
    for (const Case& Each :
         {Case{QStringLiteral("Budget"), QStringLiteral("Summary text."), 1, QStringLiteral("Summary text.")},
          Case{QStringLiteral("Specific Objectives"), QStringLiteral("Goals text."), 2,
               QStringLiteral("Goals text.")}}) {
        SCOPED_TRACE(Each.Name.toStdString());
        open_with(THREE_SECTIONS);
        const QString PlainBefore = document()->toPlainText();
        put_caret(block(Each.CaretBlock).position() + 3);

        emit panel()->SectionCheckboxClicked(Each.Name);

        const QTextBlock Heading = block(Each.Name);
        ASSERT_TRUE(Heading.isValid());
        EXPECT_EQ(Heading.previous().text(), Each.ExpectedBefore);
        EXPECT_EQ(Heading.blockFormat().headingLevel(), Each.ExpectedLevel);
        EXPECT_TRUE(Heading.next().text().isEmpty());
        EXPECT_EQ(editor()->textCursor().position(), Heading.next().position());
        EXPECT_EQ(find_status_by_key(open_proposal().sections(), Each.Name)->Origin, ORIGIN_MANUAL);
        EXPECT_TRUE(stored_html().contains(Each.Name));

        document()->undo();
        EXPECT_EQ(document()->toPlainText().toStdString(), PlainBefore.toStdString());
    }
}

// ---- Custom sections ------------------------------------------------------------------

TEST_F(MakerSectionsTest, CustomAddRefusesNamesOfKnownSectionsAndJumpsToPresentOnes) {
    open_with(THREE_SECTIONS);
    put_caret(block(QStringLiteral("Problem text.")).position());
    QStringList Boxes;
    const ScopedDialogHandlers Answer(answer_boxes(Boxes, QMessageBox::Ok));

    // Listed only (not in the document): named in the box, nothing inserted.
    const QStringList Before = block_texts();
    emit panel()->CustomSectionAddRequested(QStringLiteral("budget"));
    EXPECT_EQ(Boxes.value(0), QStringLiteral("Section Already Exists: \"budget\" is the same section as \"Budget\", "
                                             "which is already in this proposal."));
    EXPECT_EQ(block_texts(), Before);
    EXPECT_EQ(editor()->textCursor().position(), block(QStringLiteral("Problem text.")).position());

    // Present: after the box the caret goes to it.
    emit panel()->CustomSectionAddRequested(QStringLiteral("Aims and Objectives"));
    EXPECT_TRUE(Boxes.value(1).contains(QStringLiteral("the same section as \"Objectives\"")));
    EXPECT_EQ(editor()->textCursor().position(), block(QStringLiteral("Goals text.")).position());

    // A new name: listed, inserted at level 1, then itself a duplicate.
    emit panel()->CustomSectionAddRequested(QStringLiteral("Our Partners"));
    EXPECT_EQ(Boxes.size(), 2);
    EXPECT_EQ(ProposalMakerProbe::open(_screen).record()->CustomSectionNames,
              QStringList{QStringLiteral("Our Partners")});
    EXPECT_EQ(block(QStringLiteral("Our Partners")).blockFormat().headingLevel(), 1);
    EXPECT_TRUE(ProposalRepository()
                    .get_by_id(*ProposalMakerProbe::open(_screen).record()->Id)
                    ->CustomSectionNames.contains(QStringLiteral("Our Partners")));
    emit panel()->CustomSectionAddRequested(QStringLiteral("our partners"));
    EXPECT_EQ(Boxes.size(), 3);
    EXPECT_EQ(ProposalMakerProbe::open(_screen).record()->CustomSectionNames.size(), 1);
}

// ---- Remove ---------------------------------------------------------------------------

TEST_F(MakerSectionsTest, RemoveAsksOnlyWhenTheSectionHasTextAndIsOneUndoStep) {
    struct Case {
        const char* Name;
        QString Html;
        QMessageBox::StandardButton Answer;
        int ExpectedQuestions;
        bool IsRemoved;
    };
    const QString Empty = QStringLiteral("<h1>Budget</h1><p></p><h1>Timeline</h1><p>Months.</p>");
    const QString Written = QStringLiteral("<h1>Budget</h1><p>Costs.</p><h1>Timeline</h1><p>Months.</p>");
    for (const Case& Each :
         {Case{"empty", Empty, QMessageBox::No, 0, true}, Case{"written, No", Written, QMessageBox::No, 1, false},
          Case{"written, Yes", Written, QMessageBox::Yes, 1, true}}) {
        SCOPED_TRACE(Each.Name);
        open_with(Each.Html);
        QStringList Boxes;
        const ScopedDialogHandlers Answer(answer_boxes(Boxes, Each.Answer));
        const QString PlainBefore = document()->toPlainText();

        emit panel()->SectionRemoveRequested(QStringLiteral("Budget"));

        EXPECT_EQ(Boxes.size(), Each.ExpectedQuestions);
        if (Each.ExpectedQuestions > 0) {
            EXPECT_EQ(Boxes[0],
                      QStringLiteral("Remove Section: \"Budget\" has content. Remove the heading and its text?"));
        }
        EXPECT_EQ(block(QStringLiteral("Budget")).isValid(), !Each.IsRemoved);
        EXPECT_TRUE(block(QStringLiteral("Timeline")).isValid());
        if (Each.IsRemoved) {
            EXPECT_FALSE(stored_html().contains(QStringLiteral(">Budget<")));
            document()->undo();
            EXPECT_EQ(document()->toPlainText(), PlainBefore);
        }
    }
}

// ---- Moving a section -----------------------------------------------------------------

TEST_F(MakerSectionsTest, DragMoveRenumbersSavesAndOneUndoRestoresAll) {
    struct Case {
        QString Moving;
        QString Before;
        QStringList ExpectedHeadings;
    };
    for (const Case& Each : {Case{QStringLiteral("Objectives"),
                                  QStringLiteral("Executive Summary"),
                                  {QStringLiteral("1. Objectives"), QStringLiteral("2. Executive Summary"),
                                   QStringLiteral("3. Problem Statement")}},
                             Case{QStringLiteral("Executive Summary"),
                                  QString(),
                                  {QStringLiteral("1. Problem Statement"), QStringLiteral("2. Objectives"),
                                   QStringLiteral("3. Executive Summary")}}}) {
        SCOPED_TRACE(Each.Moving.toStdString());
        open_with(THREE_SECTIONS);
        const QString PlainBefore = document()->toPlainText();

        emit panel()->SectionMoveRequested(Each.Moving, Each.Before);

        QStringList Headings;
        for (QTextBlock Block = document()->begin(); Block.isValid(); Block = Block.next()) {
            if (Block.blockFormat().headingLevel() > 0) {
                Headings.append(Block.text());
            }
        }
        EXPECT_EQ(Headings, Each.ExpectedHeadings);
        // Each body travels with its heading.
        const QHash<QString, QString> Bodies{{QStringLiteral("Objectives"), QStringLiteral("Goals text.")},
                                             {QStringLiteral("Executive Summary"), QStringLiteral("Summary text.")},
                                             {QStringLiteral("Problem Statement"), QStringLiteral("Problem text.")}};
        for (const QString& Heading : Each.ExpectedHeadings) {
            EXPECT_EQ(block(Heading).next().text(), Bodies.value(Heading.mid(3))) << Heading.toStdString();
        }
        EXPECT_TRUE(stored_html().indexOf(Each.ExpectedHeadings[0]) < stored_html().indexOf(Each.ExpectedHeadings[2]));

        document()->undo();
        EXPECT_EQ(document()->toPlainText(), PlainBefore);
    }
}

TEST_F(MakerSectionsTest, DropsThatChangeNothingLeaveNoUndoStepAndSaveNothing) {
    open_with(THREE_SECTIONS);
    const QString StoredBefore = stored_html();
    const int UndoStepsBefore = document()->availableUndoSteps();
    for (const auto& [Moving, Before] : QList<std::pair<QString, QString>>{
             {QStringLiteral("Executive Summary"), QStringLiteral("Problem Statement")},  // already in front of it
             {QStringLiteral("Budget"), QString()},                                       // not in the document
             {QStringLiteral("Objectives"), QStringLiteral("Nowhere")}}) {
        emit panel()->SectionMoveRequested(Moving, Before);
    }
    EXPECT_EQ(document()->availableUndoSteps(), UndoStepsBefore);
    EXPECT_EQ(stored_html(), StoredBefore);
}

TEST_F(MakerSectionsTest, OnlyTopLevelPresentSectionsAreDraggable) {
    open_with(
        QStringLiteral("<h2>Executive Summary</h2><p>a</p><h2>Objectives</h2><p>b</p>"
                       "<h3>Our Partners</h3><p>c</p>"));
    ProposalMakerProbe::open(_screen).edit_record(
        [&](Proposal& Record) { Record.CustomSectionNames = {QStringLiteral("Our Partners")}; });
    sections().refresh_sections();
    EXPECT_EQ(checklist_draggable_names(*panel()),
              (QSet<QString>{QStringLiteral("Executive Summary"), QStringLiteral("Objectives")}));
    EXPECT_TRUE(SectionsPanelProbe::list_widget(*panel())->dragEnabled());
}

// ---- Adoption -------------------------------------------------------------------------

TEST_F(MakerSectionsTest, OpeningAdoptsTheBodysOwnTopLevelHeadingsOnce) {
    open_with(QStringLiteral("<h1>About Us</h1><p>x</p><h1>Budget</h1><p>y</p><h1>Our Team</h1><p>z</p>"));
    EXPECT_EQ(ProposalMakerProbe::open(_screen).record()->CustomSectionNames,
              (QStringList{QStringLiteral("About Us"), QStringLiteral("Our Team")}));
    EXPECT_TRUE(checklist_row_names(*panel()).contains(QStringLiteral("Our Team")));
    EXPECT_FALSE(open_proposal().adopt_document_sections());
    EXPECT_EQ(ProposalMakerProbe::open(_screen).record()->CustomSectionNames.size(), 2);
}

// ---- Moving a section of an imported proposal -----------------------------------------

TEST_F(MakerSectionsTest, MovingAnImportedSectionReordersItsContentsRowsAndThePlan) {
    open_with(
        QStringLiteral("<h1>Contents</h1>"
                       "<table><tr><td><a name=\"tm-toc-a\"></a>Alpha</td><td>2</td></tr>"
                       "<tr><td><a name=\"tm-toc-b\"></a>Beta</td><td>3</td></tr>"
                       "<tr><td>Annex list</td><td>9</td></tr></table>"
                       "<h1><a name=\"tm-sec-a\"></a>Alpha</h1><p>Alpha body.</p>"
                       "<h1><a name=\"tm-sec-b\"></a>Beta</h1><p>Beta body.</p>"));
    ImportPlan Plan;
    for (const QString& Id : {QStringLiteral("gone"), QStringLiteral("a"), QStringLiteral("b")}) {
        PlanItem Item;
        Item.SourceId = Id;
        Plan.Items.append(Item);
    }
    ProposalMakerProbe::open(_screen).set_import_plan(Plan);
    // The Contents numbers stay as they were: this case follows the rows as they move.
    ProposalMakerProbe::set_import(*_screen, std::make_unique<NullImport>(ProposalMakerProbe::open(*_screen)));
    // The first cells of the Contents table, top to bottom.
    const auto row_texts = [this] {
        QStringList Rows;
        for (QTextBlock Block = document()->begin(); Block.isValid(); Block = Block.next()) {
            const QTextTable* Table = QTextCursor(Block).currentTable();
            if (Table != nullptr && Table->cellAt(Block.position()).column() == 0) {
                Rows.append(Block.text());
            }
        }
        return Rows;
    };
    ASSERT_EQ(row_texts(),
              (QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Annex list")}));
    const QString PlainBefore = document()->toPlainText();

    emit panel()->SectionMoveRequested(QStringLiteral("Beta"), QStringLiteral("Alpha"));

    EXPECT_EQ(row_texts(),
              (QStringList{QStringLiteral("Beta"), QStringLiteral("Alpha"), QStringLiteral("Annex list")}));
    EXPECT_EQ(block(QStringLiteral("Beta")).next().text(), QStringLiteral("3"));  // the cell moved whole
    QStringList PlanOrder;
    for (const PlanItem& Item : ProposalMakerProbe::open(_screen).import_plan()->Items) {
        PlanOrder.append(Item.SourceId);
    }
    EXPECT_EQ(PlanOrder, (QStringList{QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("gone")}));

    document()->undo();
    EXPECT_EQ(document()->toPlainText(), PlainBefore);
}

TEST_F(MakerSectionsTest, AMoveSettlesTheFirstPagesInsideItsOneUndoStep) {
    open_with(
        QStringLiteral("<p>Clean Water for Twelve Villages</p><h1>Contents</h1><p>Alpha</p><p>Beta</p>"
                       "<h1>Alpha</h1><p>Alpha body.</p><h1>Beta</h1><p>Beta body.</p>"));
    // The load settled the first pages; without the Contents' break again, the move has to.
    set_page_break_before(block(QStringLiteral("Contents")), false);
    document()->clearUndoRedoStacks();
    ASSERT_FALSE(has_page_break_before(block(QStringLiteral("Contents")).blockFormat()));
    const QString PlainBefore = document()->toPlainText();

    emit panel()->SectionMoveRequested(QStringLiteral("Beta"), QStringLiteral("Alpha"));

    EXPECT_LT(block(QStringLiteral("Beta")).position(), block(QStringLiteral("Alpha body.")).position());
    EXPECT_TRUE(has_page_break_before(block(QStringLiteral("Contents")).blockFormat()));
    document()->undo();
    EXPECT_EQ(document()->toPlainText(), PlainBefore);
    EXPECT_FALSE(has_page_break_before(block(QStringLiteral("Contents")).blockFormat()));
}

// ---- The checklist's requests reach the screen ----------------------------------------

TEST_F(MakerSectionsTest, TheChecklistsRequestsEditTheDocumentAndTheChecklistFollows) {
    open_with(THREE_SECTIONS);
    EXPECT_EQ(checklist_row_names(*panel()).mid(0, 3),
              (QStringList{QStringLiteral("Executive Summary"), QStringLiteral("Problem Statement"),
                           QStringLiteral("Objectives")}));
    put_caret(block(QStringLiteral("Goals text.")).position());

    emit panel()->SectionCheckboxClicked(QStringLiteral("Budget"));
    EXPECT_TRUE(block(QStringLiteral("Budget")).isValid());
    // Present, and still without text.
    EXPECT_EQ(checklist_badge(*panel(), QStringLiteral("Budget")), EMPTY_BADGE_TEXT);

    emit panel()->SectionMoveRequested(QStringLiteral("Budget"), QStringLiteral("Executive Summary"));
    EXPECT_EQ(checklist_row_names(*panel()).first(), QStringLiteral("Budget"));

    emit panel()->SectionJumpRequested(QStringLiteral("Problem Statement"));
    EXPECT_EQ(editor()->textCursor().position(), block(QStringLiteral("Problem text.")).position());

    emit panel()->SectionRemoveRequested(QStringLiteral("Budget"));
    EXPECT_FALSE(block(QStringLiteral("Budget")).isValid());
}

// A section is empty only while nothing is written anywhere in it: a donor form's part whose
// questions are headings of their own, and a standard section whose text stands under its
// sub-heading, are not badged empty once a question or the sub-section holds text.
TEST_F(MakerSectionsTest, ASectionWhoseQuestionsHoldTextIsNotBadgedEmpty) {
    // An answer slot: an empty paragraph under its question.
    const QString Slot = QStringLiteral("<p style=\"-qt-paragraph-type:empty;\"><br /></p>");
    open_with(QStringLiteral("<h1>Part 2. The project</h1><h2>2.1 What problem does the project address?</h2>") + Slot +
              QStringLiteral("<h2>2.2 Who will benefit from the project?</h2>") + Slot +
              QStringLiteral("<h1>Part 3. Implementation</h1>"
                             "<h2>3.1 Describe the main activities (maximum 300 words)</h2>") +
              Slot +
              QStringLiteral("<h1>Objectives</h1><h2>General Objective</h2><p>Safe water for 4,000 people.</p>"));
    show_screen();
    const auto Badge = [this](const char* Name) { return checklist_badge(*panel(), QString::fromUtf8(Name)); };
    EXPECT_TRUE(QTest::qWaitFor([&] { return Badge("Part 2. The project") == EMPTY_BADGE_TEXT; }, 5000));
    EXPECT_EQ(Badge("Part 3. Implementation"), EMPTY_BADGE_TEXT);
    EXPECT_NE(Badge("Objectives"), EMPTY_BADGE_TEXT);

    put_caret(block(QStringLiteral("2.1 What problem does the project address?")).next().position());
    editor()->setFocus();
    QTest::keyClicks(editor(), QStringLiteral("Floods washed away the seed stores."));
    EXPECT_TRUE(QTest::qWaitFor([&] { return Badge("Part 2. The project") != EMPTY_BADGE_TEXT; }, 5000));
    EXPECT_EQ(Badge("Part 3. Implementation"), EMPTY_BADGE_TEXT);
}

// A question the import left empty with a note (a field that takes a figure alone, the model
// having written words) tells the note on its row's empty badge; one left empty without a
// note keeps the badge's own tooltip, and the note follows the plan as it changes.
TEST_F(MakerSectionsTest, AnEmptySectionsNoteIsToldOnItsBadge) {
    const QString Slot = QStringLiteral("<p style=\"-qt-paragraph-type:empty;\"><br /></p>");
    open_with(QStringLiteral("<h1><a name=\"tm-sec-c\"></a>C. Partners</h1>") + Slot +
              QStringLiteral("<h1><a name=\"tm-sec-d\"></a>D. Amount requested (EUR)</h1>") + Slot);
    const auto tooltip = [this](const QString& Name) {
        for (int Row = 0; Row < list()->count(); ++Row) {
            if (SectionsPanelProbe::row(*panel(), Row).Name == Name) {
                return SectionsPanelProbe::row_face(*panel(), Row).BadgeTooltip;
            }
        }
        return QStringLiteral("(no row)");
    };
    ImportPlan Plan;
    for (const auto& [Id, Heading, Reason] : {std::tuple{"c", "C. Partners", QString()},
                                              std::tuple{"d", "D. Amount requested (EUR)", FIGURE_ONLY_REASON}}) {
        PlanItem Item;
        Item.SourceId = QString::fromUtf8(Id);
        Item.Heading = QString::fromUtf8(Heading);
        Item.Marker = MARKER_EMPTY;
        Item.Reason = Reason;
        Plan.Items.append(Item);
    }
    open_proposal().set_import_plan(Plan);
    const QString Amount = QStringLiteral("D. Amount requested (EUR)");
    EXPECT_TRUE(QTest::qWaitFor([&] { return tooltip(Amount) == FIGURE_ONLY_REASON; }, 5000))
        << tooltip(Amount).toStdString();
    EXPECT_EQ(checklist_badge(*panel(), Amount), EMPTY_BADGE_TEXT);
    EXPECT_EQ(tooltip(QStringLiteral("C. Partners")), EMPTY_BADGE_TOOLTIP);

    Plan.Items[1].Reason.clear();
    open_proposal().set_import_plan(Plan);
    EXPECT_TRUE(QTest::qWaitFor([&] { return tooltip(Amount) == EMPTY_BADGE_TOOLTIP; }, 5000))
        << tooltip(Amount).toStdString();
}

// ---- Clicks land on the row that was under the pointer --------------------------------

TEST_F(MakerSectionsTest, TheChecklistHoldsStillUnderThePointerAndReordersOnceItLeaves) {
    open_with(THREE_SECTIONS);
    show_screen();
    put_caret(block(QStringLiteral("Summary text.")).position());
    // Rows: the present sections, then the absent ones in the catalogue's order.
    const QStringList Before = checklist_row_names(*panel());
    const QString FirstAbsent = QStringLiteral("Cover Letter");
    const QString Ticked = QStringLiteral("Project Overview");
    ASSERT_EQ(Before.indexOf(Ticked), Before.indexOf(FirstAbsent) + 1);
    const QPoint Point = row_centre(Ticked);
    QCursor::setPos(list()->viewport()->mapToGlobal(Point));
    QApplication::processEvents();

    QTest::mouseClick(list()->viewport(), Qt::LeftButton, Qt::NoModifier, Point);
    ASSERT_TRUE(QTest::qWaitFor([&] { return block(Ticked).isValid(); }, 5000));
    QTest::qWait(300);  // the debounced repaint that follows the caret has run too

    // The rows have not moved: the same row is still under the pointer.
    EXPECT_EQ(checklist_row_names(*panel()), Before);
    EXPECT_EQ(row_name_at(Point), Ticked);

    // A second press on the same place acts on that section again: a jump, not a second
    // insert of the section that would have slid under the pointer.
    const QStringList Headings = heading_texts();
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, Qt::NoModifier, Point);
    QTest::qWait(300);
    EXPECT_EQ(heading_texts(), Headings);
    EXPECT_FALSE(block(FirstAbsent).isValid());
    EXPECT_EQ(editor()->textCursor().block().previous().text(), Ticked);

    // Once the pointer leaves the list, the rows follow the document again.
    QCursor::setPos(editor()->viewport()->mapToGlobal(QPoint(20, 20)));
    QTest::mouseMove(editor()->viewport(), QPoint(20, 20));
    EXPECT_TRUE(QTest::qWaitFor([&] { return checklist_row_names(*panel()).value(1) == Ticked; }, 5000))
        << checklist_row_names(*panel()).join(QStringLiteral(", ")).toStdString();
}

// ---- A new section goes between sections ----------------------------------------------

TEST_F(MakerSectionsTest, ATickedSectionGoesAfterTheCaretsSectionNeverInsideItsBody) {
    const QString Html = QStringLiteral(
        "<h1>Executive Summary</h1><p>First paragraph of the summary.</p><p>Second paragraph.</p>"
        "<h1>Objectives</h1><p>Aims.</p><h2>General Objective</h2><p>Overall aim.</p>"
        "<h1>Timeline</h1><p>Months.</p>");
    struct Case {
        QString CaretBlock;
        QString Ticked;
        QString ExpectedBefore;  // the last block of the section the new one follows
        QString ExpectedAfter;   // the heading after the new section's empty paragraph
    };
    for (const Case& Each : {Case{QStringLiteral("First paragraph of the summary."), QStringLiteral("Budget"),
                                  QStringLiteral("Second paragraph."), QStringLiteral("Objectives")},
                             Case{QStringLiteral("Aims."), QStringLiteral("Budget"), QStringLiteral("Overall aim."),
                                  QStringLiteral("Timeline")},
                             Case{QStringLiteral("Overall aim."), QStringLiteral("Specific Objectives"),
                                  QStringLiteral("Overall aim."), QStringLiteral("Timeline")}}) {
        SCOPED_TRACE(Each.CaretBlock.toStdString() + " / " + Each.Ticked.toStdString());
        open_with(Html);
        show_screen();
        put_caret(block(Each.CaretBlock).position() + Each.CaretBlock.size() / 2);
        const QString PlainBefore = document()->toPlainText();

        QTest::mouseClick(list()->viewport(), Qt::LeftButton, Qt::NoModifier, row_centre(Each.Ticked));
        ASSERT_TRUE(QTest::qWaitFor([&] { return block(Each.Ticked).isValid(); }, 5000));

        const QTextBlock Heading = block(Each.Ticked);
        EXPECT_EQ(Heading.previous().text(), Each.ExpectedBefore);
        EXPECT_TRUE(Heading.next().text().isEmpty());
        EXPECT_EQ(Heading.next().next().text(), Each.ExpectedAfter);
        // The drafted text is whole: only the new heading and its empty line were added.
        QString Plain = document()->toPlainText();
        Plain.remove(Each.Ticked + QStringLiteral("\n\n"));
        EXPECT_EQ(Plain, PlainBefore);
    }
}

// With the caret on the document's title, ticked sections go where the section order puts
// them, below the title, and keep their heading type when the proposal is opened again.
TEST_F(MakerSectionsTest, SectionsTickedOnTheTitleGoBelowItInTheSectionOrder) {
    open_with(
        QStringLiteral("<h1>Clean Water</h1><p>A proposal to the water fund.</p>"
                       "<h1>Problem Statement</h1><p>Too few wells.</p><h1>Budget</h1><p>Costs.</p>"));
    show_screen();
    const qint64 Id = *ProposalMakerProbe::open(_screen).record()->Id;
    for (const QString& Ticked : {QStringLiteral("Cover Letter"), QStringLiteral("Beneficiaries")}) {
        put_caret(2);
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, Qt::NoModifier, row_centre(Ticked));
        ASSERT_TRUE(QTest::qWaitFor([&] { return block(Ticked).isValid(); }, 5000)) << Ticked.toStdString();
    }
    const QStringList Expected = {QStringLiteral("Clean Water"), QStringLiteral("Cover Letter"),
                                  QStringLiteral("Problem Statement"), QStringLiteral("Beneficiaries"),
                                  QStringLiteral("Budget")};
    EXPECT_EQ(heading_texts(), Expected);
    const double TitleSize = QTextCursor(block(QStringLiteral("Problem Statement"))).charFormat().fontPointSize();

    ASSERT_TRUE(_screen->open_saved_proposal(static_cast<int>(Id)));
    QApplication::processEvents();
    EXPECT_EQ(heading_texts(), Expected);
    for (const QString& Ticked : {QStringLiteral("Cover Letter"), QStringLiteral("Beneficiaries")}) {
        const QTextBlock Heading = block(Ticked);
        ASSERT_TRUE(Heading.isValid()) << Ticked.toStdString();
        EXPECT_EQ(Heading.blockFormat().headingLevel(), 1) << Ticked.toStdString();
        EXPECT_EQ(QTextCursor(Heading).charFormat().fontPointSize(), TitleSize) << Ticked.toStdString();
    }
}

// ---- The title is no section ------------------------------------------------------------

TEST_F(MakerSectionsTest, ReopeningAProposalNeverMakesItsTitleASection) {
    const QString Title = QStringLiteral("<h1>Clean Water</h1><p>A proposal to the water fund.</p>");
    const QString H1Sections =
        QStringLiteral("<h1>Problem Statement</h1><p>Too few wells.</p><h1>About Us</h1><p>Since 1998.</p>");
    const QString H2Sections =
        QStringLiteral("<h2>Problem Statement</h2><p>Too few wells.</p><h2>About Us</h2><p>Since 1998.</p>");
    struct Case {
        const char* Name;
        QString Html;
        QStringList Stored;  // the custom sections stored with the proposal
    };
    for (const Case& Each :
         {Case{"sections at the title's level", Title + H1Sections, {}},
          Case{"sections one level below the title", Title + H2Sections, {}},
          Case{"title stored by an earlier version", Title + H1Sections, {QStringLiteral("Clean Water")}}}) {
        SCOPED_TRACE(Each.Name);
        Proposal Other;
        Other.Title = QStringLiteral("Another proposal");
        Other.ContentHtml = QStringLiteral("<h1>Budget</h1><p>Costs.</p>");
        const qint64 OtherId = ProposalRepository().save(Other);
        Proposal Record;
        Record.Title = QStringLiteral("Clean Water");
        Record.ContentHtml = Each.Html;
        Record.CustomSectionNames = Each.Stored;
        const qint64 Id = ProposalRepository().save(Record);
        close_maker_screen(_screen);
        _screen = std::make_unique<ProposalMakerScreen>();
        show_screen();

        ASSERT_TRUE(_screen->open_saved_proposal(static_cast<int>(Id)));
        ASSERT_TRUE(_screen->open_saved_proposal(static_cast<int>(OtherId)));
        ASSERT_TRUE(_screen->open_saved_proposal(static_cast<int>(Id)));
        QApplication::processEvents();

        const QStringList Rows = checklist_row_names(*panel());
        EXPECT_FALSE(Rows.contains(QStringLiteral("Clean Water"))) << Rows.join(QStringLiteral(", ")).toStdString();
        // The document's own custom heading is still adopted.
        EXPECT_TRUE(Rows.contains(QStringLiteral("About Us")));
        ASSERT_TRUE(_screen->open_saved_proposal(static_cast<int>(OtherId)));
        const QStringList StoredAfter = ProposalRepository().get_by_id(Id)->CustomSectionNames;
        EXPECT_FALSE(StoredAfter.mid(Each.Stored.size()).contains(QStringLiteral("Clean Water")))
            << StoredAfter.join(QStringLiteral(", ")).toStdString();
        EXPECT_EQ(StoredAfter.count(QStringLiteral("Clean Water")), Each.Stored.size());
    }
}

// ---- The section list and the word count follow the document --------------------------

namespace {

// What the section list says, with where each heading stands.
QString described(const QList<SectionStatus>& Sections) {
    QStringList Rows;
    for (const SectionStatus& Row : flatten_sections(Sections)) {
        Rows << Row.Name + u' ' + QString::number(Row.IsPresent) + QString::number(Row.HasBodyContent) +
                    QString::number(Row.DuplicateCount) + u' ' +
                    (Row.HeadingBlock ? QString::number(Row.HeadingBlock->StartPosition) + u' ' + Row.HeadingBlock->Text
                                      : QString());
    }
    return Rows.join(u'\n');
}

// The checkbox glyph of Name's row; "" for a name without a row.
QString checkbox_glyph(const SectionsPanel& Panel, const QString& Name) {
    for (int Row = 0; SectionsPanelProbe::list_widget(Panel) && Row < SectionsPanelProbe::list_widget(Panel)->count();
         ++Row) {
        if (SectionsPanelProbe::row(Panel, Row).Name == Name) {
            return SectionsPanelProbe::row_face(Panel, Row).CheckboxText;
        }
    }
    return {};
}

}  // namespace

// Typing, pasting and undoing in a body and across a heading: after each step the kept
// section list is the one detected afresh, the word count is the plain text's, and the
// checklist shows what the document holds once its refresh has run.
TEST_F(MakerSectionsTest, TheSectionListAndWordCountFollowTypingPastingAndUndoing) {
    open_with(THREE_SECTIONS + QStringLiteral("<h2>General Objective</h2><p>Overall aim.</p>"));
    show_screen();
    const auto Check = [this](const char* Step) {
        const QList<SectionStatus> Fresh =
            detect_sections(*document(), ProposalMakerProbe::open(_screen).record()->CustomSectionNames,
                            ProposalMakerProbe::open(_screen).origin_hints());
        EXPECT_EQ(described(open_proposal().sections()).toStdString(), described(Fresh).toStdString()) << Step;
        EXPECT_EQ(view().word_count(), split_whitespace(editor()->toPlainText()).size()) << Step;
    };
    const auto Type = [this](int Position, const QString& Text) {
        put_caret(Position);
        editor()->setFocus();
        QTest::keyClicks(editor(), Text);
    };
    Check("opened");
    const QString Ticked = checkbox_glyph(*panel(), QStringLiteral("Executive Summary"));
    ASSERT_NE(Ticked, checkbox_glyph(*panel(), QStringLiteral("Budget")));
    const auto IsTicked = [this, &Ticked](const QString& Name) { return checkbox_glyph(*panel(), Name) == Ticked; };
    // Words typed into a body, a new paragraph in it, and one typed at a heading's end.
    Type(block(QStringLiteral("Summary text.")).position() + 7, QStringLiteral(" more words"));
    Check("typed in a body");
    QTest::keyClick(editor(), Qt::Key_Return);
    QTest::keyClicks(editor(), QStringLiteral("A new paragraph"));
    Check("a new paragraph");
    Type(block(QStringLiteral("General Objective")).position() + 17, QStringLiteral(" and Results"));
    Check("typed into a heading");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !IsTicked(QStringLiteral("General Objective")); }, 5000));
    // A body emptied and written again.
    QTextCursor Cursor(block(QStringLiteral("Problem text.")));
    Cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    Cursor.removeSelectedText();
    Check("a body emptied");
    EXPECT_TRUE(QTest::qWaitFor(
        [this] { return checklist_badge(*panel(), QStringLiteral("Problem Statement")) == EMPTY_BADGE_TEXT; }, 5000));
    Type(block(QStringLiteral("2. Problem Statement")).next().position(), QStringLiteral("Back"));
    Check("written again");
    EXPECT_TRUE(QTest::qWaitFor(
        [this] { return checklist_badge(*panel(), QStringLiteral("Problem Statement")) != EMPTY_BADGE_TEXT; }, 5000));
    // A paste that runs from one body across the next heading, then undone and redone.
    Cursor = QTextCursor(block(QStringLiteral("Back")));
    Cursor.setPosition(block(QStringLiteral("3. Objectives")).position() + 3, QTextCursor::KeepAnchor);
    editor()->setTextCursor(Cursor);
    editor()->insertPlainText(QStringLiteral("pasted one\npasted two"));
    Check("pasted across a heading");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !IsTicked(QStringLiteral("Objectives")); }, 5000));
    editor()->undo();
    Check("undone");
    EXPECT_TRUE(QTest::qWaitFor([&] { return IsTicked(QStringLiteral("Objectives")); }, 5000));
    editor()->redo();
    Check("redone");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !IsTicked(QStringLiteral("Objectives")); }, 5000));
    // A new heading typed on an empty line.
    put_caret(block(QStringLiteral("Overall aim.")).position() + 12);
    QTest::keyClick(editor(), Qt::Key_Return);
    QTextBlockFormat Heading;
    Heading.setHeadingLevel(1);
    editor()->textCursor().mergeBlockFormat(Heading);
    Check("an empty heading");
    QTest::keyClicks(editor(), QStringLiteral("Budget"));
    Check("a heading typed");
    EXPECT_TRUE(QTest::qWaitFor([&] { return IsTicked(QStringLiteral("Budget")); }, 5000));
}

// Sections found on a reading thread carry the body start they were found from: kept through
// the opening's restyling (the same text), the list, the panel and every other reader asked
// next read the cover and Contents of a long document no more on the GUI thread, and the list
// stands as a fresh detection.
TEST_F(MakerSectionsTest, SectionsFoundWhileReadingKeepTheirBodyStartThroughARestyling) {
    open_with(proposal_fixture::five_page_proposal(QStringLiteral(TALLOWMERE_TEST_DATA_DIR)).ContentHtml);
    OpenProposal& Open = ProposalMakerProbe::open(_screen);
    const OpenedSections Found =
        find_opened_sections(*document(), Open.record()->Title, Open.record()->CustomSectionNames);
    ASSERT_GE(Found.BodyStart, 0);
    Open.edit_record([&Found](Proposal& Record) { Record.CustomSectionNames = Found.CustomNames; });
    // Every character restyled, as the page view's type does: the text stays, the revision moves.
    QTextCursor All(document());
    All.select(QTextCursor::Document);
    QTextCharFormat Ink;
    Ink.setForeground(QColor(QStringLiteral("#1f2933")));
    All.mergeCharFormat(Ink);
    ASSERT_TRUE(open_proposal().keep_found_sections(Found));
    const qsizetype ReadsBefore = body_start_reads_for_tests();
    const QList<SectionStatus> Kept = open_proposal().sections();
    sections().refresh_sections();
    EXPECT_EQ(body_start_position(*document()), Found.BodyStart);
    EXPECT_EQ(body_start_reads_for_tests(), ReadsBefore) << "the body start was read again";
    EXPECT_EQ(
        described(Kept).toStdString(),
        described(detect_sections(*document(), Open.record()->CustomSectionNames, Open.origin_hints())).toStdString());
}

// The panel's refresh after a key reads the body start (a walk of the cover, the Contents and
// the whole document) only when the change could move it: not after keys in a body
// paragraph, but after keys on the cover, a new paragraph, or a Contents row; and the list it
// shows is the one a fresh detection finds.
TEST_F(MakerSectionsTest, TheRefreshReadsTheBodyStartAgainOnlyAfterAChangeThatCanMoveIt) {
    open_with(proposal_fixture::five_page_proposal(QStringLiteral(TALLOWMERE_TEST_DATA_DIR)).ContentHtml);
    show_screen();
    editor()->setFocus();
    // The document's revision when the body start was last read.
    const auto last_read = [this] {
        return document()->property("tallowmereBodyStart").value<QList<qint64>>().value(0);
    };
    // Refreshes the panel; the revision when the body start was last read, seen before the
    // fresh detection that checks the list reads it.
    const auto refreshed = [this, &last_read](const char* Step) {
        sections().refresh_sections();
        const qint64 Read = last_read();
        EXPECT_EQ(described(open_proposal().sections()).toStdString(),
                  described(detect_sections(*document(), ProposalMakerProbe::open(_screen).record()->CustomSectionNames,
                                            ProposalMakerProbe::open(_screen).origin_hints()))
                      .toStdString())
            << Step;
        return Read;
    };
    const auto type_into = [this](const QTextBlock& Block, const QString& Text) {
        put_caret(Block.position() + Block.length() - 1);
        QTest::keyClicks(editor(), Text);
    };
    refreshed("opened");
    QTextBlock Paragraph = document()->findBlock(body_start_position(*document()));
    while (Paragraph.isValid() && (Paragraph.blockFormat().headingLevel() != 0 || Paragraph.text().size() < 40)) {
        Paragraph = Paragraph.next();
    }
    ASSERT_TRUE(Paragraph.isValid());
    const int BodyStart = body_start_position(*document());
    type_into(Paragraph, QStringLiteral(" The mentors visit every family twice a term."));
    EXPECT_LT(refreshed("typed in a body paragraph"), document()->revision())
        << "a key in a body paragraph read the body start again";
    EXPECT_EQ(body_start_position(*document()), BodyStart);

    const std::vector<std::pair<const char*, std::function<void()>>> Moving{
        {"typed on the cover", [&] { type_into(document()->firstBlock(), QStringLiteral(" 2026")); }},
        {"a new paragraph",
         [&] {
             type_into(Paragraph, QString());
             QTest::keyClick(editor(), Qt::Key_Return);
         }},
    };
    for (const auto& [Step, Edit] : Moving) {
        refreshed(Step);
        Edit();
        EXPECT_EQ(refreshed(Step), document()->revision()) << Step;
    }
}
