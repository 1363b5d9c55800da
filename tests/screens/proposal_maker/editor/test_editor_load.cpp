// Opening a proposal in the page view: what is laid out and counted before control
// returns, the idle steps that count the rest, and typing while they run.
#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/lifecycle/proposal_lifecycle.h"
#include "screens/proposal_maker/screen.h"
#include "services/document/body_typography.h"
#include "services/document/proposal_document.h"
#include "storage/repositories/proposal_repository.h"
#include "tests/screens/proposal_maker/editor/editor_fixture.h"
#include "tests/support/maker_widgets.h"
#include "tests/support/proposal_in_editor.h"
#include "tests/support/proposal_maker_probe.h"
#include "tests/support/proposal_maker_records.h"
#include "tests/support/proposal_maker_screens_test.h"

namespace {

constexpr int SETTLE_TIMEOUT_MS = 30000;

// The five-page proposal with its sections repeated: about 60 pages, far more than the
// window shows.
const Proposal& long_proposal() {
    static const Proposal Record = [] {
        Proposal Built = proposal_fixture::five_page_proposal(QStringLiteral(TALLOWMERE_TEST_DATA_DIR));
        Built.ContentHtml = proposal_fixture::long_proposal_html(Built.ContentHtml, 20);
        return Built;
    }();
    return Record;
}

bool is_laid_out(const QTextBlock& Block) {
    return Block.layout() != nullptr && Block.layout()->lineCount() > 0;
}

// The share of the document's blocks that have been laid out.
double laid_out_share(const QTextDocument& Document) {
    int LaidOut = 0;
    for (QTextBlock Block = Document.begin(); Block.isValid(); Block = Block.next()) {
        LaidOut += is_laid_out(Block) ? 1 : 0;
    }
    return static_cast<double>(LaidOut) / std::max(Document.blockCount(), 1);
}

// The page starts of Html opened in a fresh editor with every page counted at once.
std::vector<double> counted_at_once(const QString& Html) {
    auto Editor = shown_editor();
    Proposal Record = long_proposal();
    Record.ContentHtml = Html;
    proposal_fixture::open_in_editor(*Editor, Record);
    return Editor->page_starts();
}

// The caret 20 characters into the first body paragraph of at least 40 characters from From
// on, set in Editor; none when the text holds no such paragraph there.
std::optional<QTextCursor> caret_in_body_paragraph(ProposalEditor& Editor, QTextBlock From) {
    while (From.isValid() && (From.blockFormat().headingLevel() != 0 || From.text().size() < 40)) {
        From = From.next();
    }
    if (!From.isValid()) {
        return std::nullopt;
    }
    QTextCursor Caret(From);
    Caret.setPosition(From.position() + 20);
    Editor.setTextCursor(Caret);
    return Caret;
}

}  // namespace

// A fresh editor (no page view yet, as at the first open of a session): the load lays out
// the sheets the window shows, a paint adds nothing below them, and the idle steps count
// the rest to the same page map as a count at once; "Page N of M" waits for M.
TEST(EditorLoad, ShowsTheFirstSheetsAtOnceAndCountsTheRestInIdleSteps) {
    auto Editor = shown_editor();
    QSignalSpy Settled(Editor.get(), &ProposalEditor::PageCountSettled);
    QSignalSpy Changed(Editor.get(), &ProposalEditor::PageCountChanged);
    proposal_fixture::load_into_editor(*Editor, long_proposal());

    ASSERT_FALSE(Editor->is_page_count_settled());
    const QTextDocument& Document = *Editor->document();
    EXPECT_TRUE(is_laid_out(Document.firstBlock()));
    EXPECT_FALSE(is_laid_out(Document.lastBlock())) << "the whole text was laid out during the load";
    EXPECT_GE(Editor->page_count(), 2);
    Editor->viewport()->repaint();
    EXPECT_FALSE(is_laid_out(Document.lastBlock())) << "painting the first sheets laid out the whole text";
    EXPECT_FALSE(Editor->display_page_number(1).has_value());

    QTRY_VERIFY_WITH_TIMEOUT(Editor->is_page_count_settled(), SETTLE_TIMEOUT_MS);
    EXPECT_TRUE(is_laid_out(Document.lastBlock()));
    EXPECT_EQ(Editor->page_starts(), counted_at_once(long_proposal().ContentHtml));
    EXPECT_GT(Editor->page_count(), 40);
    ASSERT_EQ(Settled.count(), 1);
    EXPECT_EQ(Settled.takeFirst().at(0).toInt(), Editor->page_count());
    ASSERT_FALSE(Changed.isEmpty());
    EXPECT_EQ(Changed.last().at(0).toInt(), Editor->page_count());
    const auto Label = Editor->display_page_number(Editor->page_count() - 1);
    ASSERT_TRUE(Label.has_value());
    EXPECT_EQ(Label->first, Label->second);
}

// Each step of opening a proposal in a fresh editor (no page view yet, as at the first
// open of a session) leaves the text unlaid: none asks for the size of the whole column
// or moves a cursor through the text to read its formats.
TEST(EditorLoad, NoStepOfTheLoadLaysTheWholeTextOut) {
    auto Editor = shown_editor();
    const Proposal& Record = long_proposal();
    const QTextDocument& Document = *Editor->document();
    const ProposalEditor::LoadScope Loading(*Editor);
    const std::vector<std::pair<const char*, std::function<void()>>> Steps{
        {"text", [&] { Editor->setHtml(Record.ContentHtml); }},
        {"margins",
         [&] {
             Editor->apply_document_margins_cm(Record.MarginTopCm, Record.MarginBottomCm, Record.MarginLeftCm,
                                               Record.MarginRightCm);
         }},
        {"body font",
         [&] { Editor->set_body_font(proposal_fixture::BODY_FONT_FAMILY, proposal_fixture::FIXTURE_BODY_POINT_SIZE); }},
        {"page metrics",
         [&] {
             Editor->set_page_metrics(PAGE_WIDTH_CM, PAGE_HEIGHT_CM, Record.MarginTopCm, Record.MarginBottomCm,
                                      proposal_fixture::HEADER_STRIP_CM + proposal_fixture::FOOTER_STRIP_CM,
                                      proposal_fixture::HEADER_STRIP_CM);
         }},
        {"placeholders", [&] { Editor->refresh_placeholder_highlights(); }},
    };
    for (const auto& [Name, Step] : Steps) {
        Step();
        EXPECT_LT(laid_out_share(Document), 0.5) << Name;
    }
    EXPECT_GT(Editor->placeholder_count(), 0);
}

// While a load is held (a proposal opened after another, the page view on), Qt's own idle
// layout lays nothing more out: what it would lay out, the load's restyling throws away and
// the count after it lays out again. Once the load ends, the pages counted are those of a count
// at once.
TEST(EditorLoad, QtsIdleLayoutWaitsWhileALoadIsHeld) {
    auto Editor = shown_editor();
    proposal_fixture::open_in_editor(*Editor, long_proposal());
    QTRY_VERIFY_WITH_TIMEOUT(Editor->is_page_count_settled(), SETTLE_TIMEOUT_MS);
    // Each step of Qt's idle layout comes as a timer event to the document's layout.
    struct TimerCount : QObject {
        int Count = 0;
        bool eventFilter(QObject*, QEvent* Event) override {
            Count += Event->type() == QEvent::Timer ? 1 : 0;
            return false;
        }
    };
    std::optional<ProposalEditor::LoadScope> Loading(std::in_place, *Editor);
    Editor->setHtml(long_proposal().ContentHtml);
    const QTextDocument& Document = *Editor->document();
    TimerCount Steps;
    Document.documentLayout()->installEventFilter(&Steps);
    // Ten steps lay out over a million characters, far more than the whole text.
    QTRY_VERIFY_WITH_TIMEOUT(Steps.Count >= 10 || is_laid_out(Document.lastBlock()), SETTLE_TIMEOUT_MS);
    EXPECT_FALSE(is_laid_out(Document.lastBlock()));
    EXPECT_LT(laid_out_share(Document), 0.5);

    Loading.reset();
    QTRY_VERIFY_WITH_TIMEOUT(Editor->is_page_count_settled(), SETTLE_TIMEOUT_MS);
    const std::vector<double> Stepped = Editor->page_starts();
    EXPECT_GT(Stepped.size(), 40U);
    Editor->recompute_page_breaks();
    EXPECT_EQ(Editor->page_starts(), Stepped);
}

// Reading the sections of the opened text (the maker does it twice while it opens a
// proposal) leaves the text unlaid: table cells are read from their blocks.
TEST(EditorLoad, ReadingTheSectionsLaysNothingOut) {
    auto Editor = shown_editor();
    const ProposalEditor::LoadScope Loading(*Editor);
    Editor->setHtml(long_proposal().ContentHtml);
    const QList<DocumentBlock> Blocks = walk_document_blocks(*Editor->document());
    const auto Table = std::find_if(Blocks.begin(), Blocks.end(),
                                    [](const DocumentBlock& Each) { return Each.Kind == QStringLiteral("table"); });
    ASSERT_NE(Table, Blocks.end());
    EXPECT_FALSE(Table->TableRows.isEmpty());
    EXPECT_LT(laid_out_share(*Editor->document()), 0.5);
}

// Keys typed and text pasted while the later pages are still being counted land at the
// caret, and the count that settles is the count of the edited text.
TEST(EditorLoad, TypingWhileThePagesAreCountedLandsAtTheCaretAndTheCountFollowsIt) {
    auto Editor = shown_editor();
    proposal_fixture::load_into_editor(*Editor, long_proposal());
    ASSERT_FALSE(Editor->is_page_count_settled());
    Editor->setFocus();

    // The first paragraph of the body (text typed on the cover would make it a cover no more,
    // and a document opened afresh would settle its first pages otherwise).
    const int Paragraph = Editor->document()->findBlock(body_start_position(*Editor->document())).blockNumber() + 1;
    QTextCursor Caret(Editor->document()->findBlockByNumber(Paragraph));
    Caret.movePosition(QTextCursor::EndOfBlock);
    Editor->setTextCursor(Caret);
    const QString Before = Caret.block().text();
    QTest::keyClicks(Editor->viewport(), QStringLiteral(" typed at once"));
    EXPECT_EQ(Editor->document()->findBlockByNumber(Paragraph).text(), Before + QStringLiteral(" typed at once"));

    // A long paste near the top pushes every later page down.
    Editor->textCursor().insertText(QStringLiteral(" pasted").repeated(2000));
    ASSERT_FALSE(Editor->is_page_count_settled());

    QTRY_VERIFY_WITH_TIMEOUT(Editor->is_page_count_settled(), SETTLE_TIMEOUT_MS);
    EXPECT_TRUE(
        Editor->document()->findBlockByNumber(Paragraph).text().startsWith(Before + QStringLiteral(" typed at once")));
    // The count in steps is the count of the edited text at once.
    const std::vector<double> Stepped = Editor->page_starts();
    Editor->recompute_page_breaks();
    EXPECT_EQ(Stepped, Editor->page_starts());
}

// A click while the later pages are still being counted puts the caret where a counted text
// would have it, and lays out nothing below: in the room below a paragraph (the start of the
// next one), on a line, in the margin beside a line.
TEST(EditorLoad, AClickWhileThePagesAreCountedLandsWhereItWasClicked) {
    auto Editor = shown_editor();
    proposal_fixture::load_into_editor(*Editor, long_proposal());
    ASSERT_FALSE(Editor->is_page_count_settled());
    const QTextDocument& Document = *Editor->document();
    const auto caret_at = [&](int Position) {
        QTextCursor Caret(Editor->document());
        Caret.setPosition(Position);
        return Editor->caret_rect(Caret);
    };
    // A body paragraph with room below it, followed by another, shown in the window.
    const auto is_body = [](const QTextBlock& Block) {
        return Block.blockFormat().headingLevel() == 0 && Block.length() > 20;
    };
    QTextBlock Upper = Document.firstBlock();
    while (is_laid_out(Upper.next()) &&
           !(is_body(Upper) && is_body(Upper.next()) && Upper.blockFormat().bottomMargin() > 4 &&
             Upper.next().blockFormat().topMargin() == 0)) {
        Upper = Upper.next();
    }
    const QTextBlock Lower = Upper.next();
    ASSERT_TRUE(is_laid_out(Lower)) << "no two body paragraphs with room between them were laid out";
    QScrollBar* Scroll = Editor->verticalScrollBar();
    Scroll->setValue(Scroll->value() + caret_at(Upper.position()).top() - 200);
    const QRect UpperEnd = caret_at(Upper.position() + Upper.length() - 1);
    const QRect OnLine = caret_at(Upper.position() + 3);
    ASSERT_GT(caret_at(Lower.position()).top() - UpperEnd.bottom(), 4);
    struct Click {
        const char* Where;
        QPoint Point;
        int From;
        int To;
    };
    const Click CLICKS[] = {
        {"below a paragraph", QPoint(OnLine.left() + 40, UpperEnd.bottom() + 3), Lower.position(), Lower.position()},
        {"on a line", OnLine.center(), Upper.position() + 3, Upper.position() + 3},
        {"beside a line", QPoint(4, OnLine.center().y()), Upper.position(), Upper.position()},
    };
    for (const Click& Each : CLICKS) {
        QTest::mouseClick(Editor->viewport(), Qt::LeftButton, Qt::NoModifier, Each.Point);
        const int Caret = Editor->textCursor().position();
        EXPECT_TRUE(Caret >= Each.From && Caret <= Each.To) << Each.Where << ": the caret went to " << Caret << " of "
                                                            << Document.characterCount() << ", not to " << Each.From;
        EXPECT_FALSE(is_laid_out(Document.lastBlock())) << Each.Where << ": the click laid the whole text out";
    }
}

// A second load while the first is still counting: the first count ends, nothing of the
// old text is counted into the new one.
TEST(EditorLoad, ASecondLoadWhileCountingCountsOnlyTheNewText) {
    auto Editor = shown_editor();
    proposal_fixture::load_into_editor(*Editor, long_proposal());
    ASSERT_FALSE(Editor->is_page_count_settled());
    const Proposal Short = proposal_fixture::five_page_proposal(QStringLiteral(TALLOWMERE_TEST_DATA_DIR));
    proposal_fixture::load_into_editor(*Editor, Short);
    QTRY_VERIFY_WITH_TIMEOUT(Editor->is_page_count_settled(), SETTLE_TIMEOUT_MS);
    EXPECT_EQ(Editor->page_starts(), counted_at_once(Short.ContentHtml));
}

// A restyle of an open, counted text (wider margins and another body font at once) lays
// nothing out while it runs; once it ends the view stays on the sheet it showed and the
// count that settles is the count of the restyled text.
TEST(EditorLoad, ARestyleLaysTheTextOutOnceAndKeepsTheView) {
    auto Editor = shown_editor();
    proposal_fixture::load_into_editor(*Editor, long_proposal());
    Editor->finish_page_count();
    const int PagesBefore = Editor->page_count();
    Editor->verticalScrollBar()->setValue(Editor->verticalScrollBar()->maximum() / 2);
    const int Shown = Editor->verticalScrollBar()->value();
    ASSERT_GT(Shown, 0);
    const QTextDocument& Document = *Editor->document();
    {
        const ProposalEditor::RestyleScope Restyle(*Editor);
        Editor->apply_document_margins_cm(5.0, 5.0, 3.0, 2.5);
        Editor->set_body_font(proposal_fixture::BODY_FONT_FAMILY, proposal_fixture::FIXTURE_BODY_POINT_SIZE + 4);
        Editor->set_page_metrics(PAGE_WIDTH_CM, PAGE_HEIGHT_CM, 5.0, 5.0,
                                 proposal_fixture::HEADER_STRIP_CM + proposal_fixture::FOOTER_STRIP_CM,
                                 proposal_fixture::HEADER_STRIP_CM);
        EXPECT_LT(laid_out_share(Document), 0.5) << "the restyle laid the text out";
    }
    EXPECT_EQ(Editor->verticalScrollBar()->value(), Shown);
    EXPECT_FALSE(Document.pageSize().isNull());
    QTRY_VERIFY_WITH_TIMEOUT(Editor->is_page_count_settled(), SETTLE_TIMEOUT_MS);
    EXPECT_GT(Editor->page_count(), PagesBefore);
    const std::vector<double> Stepped = Editor->page_starts();
    Editor->recompute_page_breaks();
    EXPECT_EQ(Stepped, Editor->page_starts());
}

// A caret far down a counted text, the view scrolled back up to the top: after a restyle
// the text is laid out again from the top in the count's steps, and showing the caret waits
// for the count to reach it (asked at once, its place would lay the whole text out in one
// turn); once the count settles, the view shows it.
TEST(EditorLoad, ACaretBelowTheTextLaidOutShowsOnceTheCountReachesIt) {
    auto Editor = shown_editor();
    proposal_fixture::load_into_editor(*Editor, long_proposal());
    Editor->finish_page_count();
    Editor->setFocus();
    QTextCursor End(Editor->document());
    End.movePosition(QTextCursor::End);
    Editor->setTextCursor(End);
    Editor->verticalScrollBar()->setValue(0);
    {
        const ProposalEditor::RestyleScope Restyle(*Editor);
        Editor->set_body_font(proposal_fixture::BODY_FONT_FAMILY, proposal_fixture::FIXTURE_BODY_POINT_SIZE + 4);
    }
    ASSERT_FALSE(Editor->is_page_count_settled());
    const QTextDocument& Document = *Editor->document();
    ASSERT_FALSE(is_laid_out(Document.lastBlock()));
    Editor->ensure_caret_visible();
    EXPECT_FALSE(is_laid_out(Document.lastBlock())) << "showing the caret laid the whole text out at once";
    QTRY_VERIFY_WITH_TIMEOUT(Editor->is_page_count_settled(), SETTLE_TIMEOUT_MS);
    EXPECT_TRUE(Editor->viewport()->rect().contains(Editor->caret_rect(Editor->textCursor()).center()));
}

// Ctrl+End, or Ctrl+Shift+End, while the pages are counted, and keys typed after it (a
// restyle of the text coming between them): the move does not lay the text out down to its
// end in that turn; once the count reaches the end the caret stands there (the selection
// reaching back to where it stood), the view shows it, and the keys landed where the move
// put the caret.
TEST(EditorLoad, AMoveToTheEndWhileThePagesAreCountedWaitsForTheCount) {
    struct Case {
        const char* Name;
        Qt::KeyboardModifiers Modifiers;
        const char* Typed;
        bool IsRestyledMeanwhile = false;
    };
    for (const Case& Each : {Case{"Ctrl+End, then keys", Qt::ControlModifier, "xy"},
                             Case{"Ctrl+Shift+End", Qt::ControlModifier | Qt::ShiftModifier, ""},
                             Case{"Ctrl+End, a restyle, then keys", Qt::ControlModifier, "xy", true}}) {
        SCOPED_TRACE(Each.Name);
        auto Editor = shown_editor();
        proposal_fixture::load_into_editor(*Editor, long_proposal());
        ASSERT_FALSE(Editor->is_page_count_settled());
        Editor->setFocus();
        const QTextDocument& Document = *Editor->document();
        const int Before = Editor->textCursor().position();
        QTest::keyClick(Editor.get(), Qt::Key_End, Each.Modifiers);
        if (Each.IsRestyledMeanwhile) {
            const ProposalEditor::RestyleScope Restyle(*Editor);
            Editor->set_body_font(proposal_fixture::BODY_FONT_FAMILY, proposal_fixture::FIXTURE_BODY_POINT_SIZE + 4);
        }
        QTest::keyClicks(Editor.get(), QString::fromLatin1(Each.Typed));
        EXPECT_FALSE(is_laid_out(Document.lastBlock())) << "the move laid the whole text out at once";
        QTRY_VERIFY_WITH_TIMEOUT(Editor->is_page_count_settled(), SETTLE_TIMEOUT_MS);
        const QTextCursor Caret = Editor->textCursor();
        EXPECT_EQ(Caret.position(), Document.characterCount() - 1);
        EXPECT_EQ(Caret.anchor(), Each.Modifiers & Qt::ShiftModifier ? Before : Caret.position());
        EXPECT_TRUE(Document.lastBlock().text().endsWith(QString::fromLatin1(Each.Typed)))
            << Document.lastBlock().text().toStdString();
        EXPECT_TRUE(Editor->viewport()->rect().contains(Editor->caret_rect(Caret).center()));
    }
}

namespace {

class EditorLoadInTheMaker : public ProposalMakerScreensTest {
protected:
    // A maker shown at 1280x800 with the long proposal stored and not yet opened.
    ProposalMakerScreen* shown_maker_with_a_long_proposal(qint64* Id) {
        Proposal Record = long_proposal();
        Record.Title = QStringLiteral("Long");
        *Id = store_proposal(Record);
        ProposalMakerScreen* Screen = make_screen();
        ProposalMakerProbe::skip_auto_open(Screen);
        Screen->resize(1280, 800);
        Screen->show();
        QApplication::processEvents();
        return Screen;
    }
};

}  // namespace

// The maker opens a long proposal twice: each time the status band's "Page N of M" ends on
// the settled count, also when the count comes out as it was before the second open.
TEST_F(EditorLoadInTheMaker, TheStatusBandShowsTheSettledCountAfterEveryOpen) {
    qint64 Id = 0;
    ProposalMakerScreen* Screen = shown_maker_with_a_long_proposal(&Id);
    ProposalEditor* Editor = maker_editor(Screen);
    const auto* Band = maker_widget<QLabel>(Screen, "ProposalWordCountLabel");
    for (int Open = 0; Open < 2; ++Open) {
        ASSERT_TRUE(Screen->open_saved_proposal(static_cast<int>(Id)));
        ASSERT_TRUE(ProposalMakerProbe::wait_until_opened(Screen));
        QTRY_VERIFY_WITH_TIMEOUT(Editor->is_page_count_settled(), SETTLE_TIMEOUT_MS);
        EXPECT_GT(Editor->page_count(), 40);
        // Told when the count settles, not at some later refresh.
        EXPECT_TRUE(Band->text().endsWith(QStringLiteral(" of ") +
                                          QString::number(Editor->page_count() - Editor->cover_page_count())))
            << Band->text().toStdString();
    }
    ProposalMakerProbe::wait_for_ai_status_check(Screen);
}

// A paste that pushes every later page down and its undo, then Return after a heading and
// keys, all while the pages are still being counted: the count waits for
// the writer's pause, then settles on the count of the edited text at once, and the band and
// the last sheet's footer tell that count.
TEST_F(EditorLoadInTheMaker, EditsWhileCountingSettleOnTheCountOfTheEditedText) {
    qint64 Id = 0;
    ProposalMakerScreen* Screen = shown_maker_with_a_long_proposal(&Id);
    ProposalEditor* Editor = maker_editor(Screen);
    // Opened in this turn, as a short proposal opens, so the pages are still being counted.
    const std::optional<Proposal> Record = ProposalRepository().get_by_id(Id);
    ASSERT_TRUE(Record);
    ASSERT_TRUE(ProposalMakerProbe::lifecycle(Screen).open_proposal(*Record, std::nullopt, false));
    ASSERT_FALSE(Editor->is_page_count_settled());
    Editor->setFocus();
    QTextDocument& Document = *Editor->document();
    // The second heading of the body, then the paragraph under the first.
    QTextBlock Heading = Document.findBlock(body_start_position(Document)).next();
    while (Heading.isValid() && Heading.blockFormat().headingLevel() == 0) {
        Heading = Heading.next();
    }
    ASSERT_TRUE(Heading.isValid());
    QTextCursor Caret(Heading);
    Caret.movePosition(QTextCursor::EndOfBlock);
    Editor->setTextCursor(Caret);
    Editor->textCursor().insertText(QStringLiteral(" pasted").repeated(3000));
    Editor->undo_edit();
    QTest::keyClick(Editor->viewport(), Qt::Key_Return);
    QTest::keyClicks(Editor->viewport(), QStringLiteral("A line typed under the heading. More"));
    EXPECT_FALSE(Editor->is_page_count_settled());

    QTRY_VERIFY_WITH_TIMEOUT(Editor->is_page_count_settled(), SETTLE_TIMEOUT_MS);
    EXPECT_TRUE(Document.toPlainText().contains(QStringLiteral("A line typed under the heading. More")));
    EXPECT_FALSE(Document.toPlainText().contains(QStringLiteral(" pasted pasted")));
    const std::vector<double> Stepped = Editor->page_starts();
    Editor->recompute_page_breaks();
    EXPECT_EQ(Stepped, Editor->page_starts());
    const int Pages = Editor->page_count();
    const auto* Band = maker_widget<QLabel>(Screen, "ProposalWordCountLabel");
    const std::optional<std::pair<int, int>> Last = Editor->display_page_number(Pages - 1);
    ASSERT_TRUE(Last.has_value());
    EXPECT_EQ(Last->second, Pages - Editor->cover_page_count());
    QTRY_VERIFY(Band->text().endsWith(QStringLiteral(" of ") + QString::number(Last->second)));
    ProposalMakerProbe::wait_for_ai_status_check(Screen);
}

// After the pause that follows an edit of a counted text, the sheets are those a count at
// once gives, whether the edit moved a sheet's edge or not.
TEST(EditorLoad, ThePauseAfterAnEditLeavesTheCountOfTheEditedText) {
    struct Case {
        const char* Name;
        std::function<void(ProposalEditor&, QTextCursor&)> Edit;
    };
    const QList<Case> Cases = {
        {"a key inside a paragraph",
         [](ProposalEditor& Editor, QTextCursor&) { QTest::keyClicks(Editor.viewport(), QStringLiteral("x")); }},
        {"a paragraph grown by many lines",
         [](ProposalEditor&, QTextCursor& Caret) { Caret.insertText(QStringLiteral(" grown").repeated(600)); }},
        {"Return splitting a paragraph",
         [](ProposalEditor& Editor, QTextCursor&) { QTest::keyClick(Editor.viewport(), Qt::Key_Return); }},
        {"a break asked for before a paragraph",
         [](ProposalEditor&, QTextCursor& Caret) {
             QTextBlockFormat Format = Caret.blockFormat();
             Format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
             Caret.setBlockFormat(Format);
         }},
        {"a paragraph emptied",
         [](ProposalEditor&, QTextCursor& Caret) {
             Caret.movePosition(QTextCursor::StartOfBlock);
             Caret.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
             Caret.removeSelectedText();
         }},
    };
    for (const Case& Each : Cases) {
        auto Editor = shown_editor();
        proposal_fixture::open_in_editor(
            *Editor, proposal_fixture::five_page_proposal(QStringLiteral(TALLOWMERE_TEST_DATA_DIR)));
        QTRY_VERIFY_WITH_TIMEOUT(!Editor->is_page_recount_due(), SETTLE_TIMEOUT_MS);
        Editor->setFocus();
        const QTextDocument& Document = *Editor->document();
        std::optional<QTextCursor> Caret =
            caret_in_body_paragraph(*Editor, Document.findBlock(body_start_position(Document)));
        ASSERT_TRUE(Caret);
        Each.Edit(*Editor, *Caret);
        QTRY_VERIFY_WITH_TIMEOUT(!Editor->is_page_recount_due(), SETTLE_TIMEOUT_MS);
        const std::vector<double> AfterPause = Editor->page_starts();
        Editor->recompute_page_breaks();
        EXPECT_EQ(AfterPause, Editor->page_starts()) << Each.Name;
    }
}

// The pause after an edit that moves the sheets of a long text counts them again in idle
// steps: the pause's own turn does not walk the whole text, the sheets and their "Page N of
// M" stay as they were until the count ends, and the count that ends is the edited text's.
TEST(EditorLoad, TheCountAfterAnEditsPauseRunsInIdleStepsAndKeepsTheSheetsShownMeanwhile) {
    auto Editor = shown_editor();
    proposal_fixture::open_in_editor(*Editor, long_proposal());
    QTRY_VERIFY_WITH_TIMEOUT(!Editor->is_page_recount_due(), SETTLE_TIMEOUT_MS);
    Editor->setFocus();
    const QTextDocument& Document = *Editor->document();
    std::optional<QTextCursor> Caret =
        caret_in_body_paragraph(*Editor, Document.findBlockByNumber(Document.blockCount() / 3));
    ASSERT_TRUE(Caret);
    const std::vector<double> Before = Editor->page_starts();
    // The pause's timer: what it ran is seen at the end of its turn.
    QTimer* Pause = nullptr;
    for (QTimer* Timer : Editor->findChildren<QTimer*>()) {
        if (Timer->isSingleShot() && Timer->interval() == PAGE_BREAK_RECOMPUTE_MS) {
            Pause = Timer;
        }
    }
    ASSERT_NE(Pause, nullptr);
    struct Seen {
        bool IsDue = false;
        bool IsSettled = false;
        bool HasLabel = false;
        std::vector<double> Starts;
    };
    std::optional<Seen> AtPause;
    QObject::connect(Pause, &QTimer::timeout, Editor.get(), [&] {
        AtPause = Seen{Editor->is_page_recount_due(), Editor->is_page_count_settled(),
                       Editor->display_page_number(Editor->page_count() - 1).has_value(), Editor->page_starts()};
    });
    QTest::keyClick(Editor->viewport(), Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(AtPause.has_value(), SETTLE_TIMEOUT_MS);
    EXPECT_TRUE(AtPause->IsDue) << "the whole text was counted in the pause's turn";
    EXPECT_EQ(AtPause->Starts, Before);
    EXPECT_TRUE(AtPause->IsSettled);
    EXPECT_TRUE(AtPause->HasLabel);

    QTRY_VERIFY_WITH_TIMEOUT(!Editor->is_page_recount_due(), SETTLE_TIMEOUT_MS);
    const std::vector<double> Counted = Editor->page_starts();
    EXPECT_NE(Counted, Before);
    Editor->recompute_page_breaks();
    EXPECT_EQ(Counted, Editor->page_starts());
}
