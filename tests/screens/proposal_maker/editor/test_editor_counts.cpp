// The editor's counts: the words it shows, the words counted while a document was read and
// kept through later edits, and the page the caret and a block stand on, estimated before the
// page view is on and read from its layout after.
#include <gtest/gtest.h>
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/editor/words_ahead.h"
#include "services/document/document_anchors.h"
#include "services/document/proposal_text_format.h"
#include "tests/screens/proposal_maker/editor/editor_fixture.h"
#include "tests/support/proposal_in_editor.h"

namespace {

using proposal_fixture::editor_with;
using proposal_fixture::png_data_uri;

}  // namespace

TEST(EditorCounts, WordCount) {
    const QString Image = QStringLiteral("<img src=\"") + png_data_uri() + QStringLiteral("\">");
    const struct {
        const char* Name;
        QString Html;
        int Words;
    } Cases[] = {
        {"empty", QString(), 0},
        {"spaces and empty paragraphs", "<p>   </p><p></p><p>\u2003</p>", 0},
        {"tabs, no-break and wide spaces", "<p>one\ttwo&nbsp;three\u2003four</p><p>five</p>", 5},
        {"image alone", "<p>" + Image + "</p>", 1},
        {"image against a word", "<p>word" + Image + "</p>", 1},
        {"zero-width space", "<p>\u200B</p>", 1},
        {"banner line counts", "<p>" + AI_BANNER_PREFIX + " \u2014 edit freely</p>", 5},
    };
    for (const auto& Case : Cases) {
        auto Editor = editor_with(Case.Html);
        EXPECT_EQ(Editor->word_count(), Case.Words) << Case.Name;
    }
}

// A document whose words were counted while it was read is taken in with that count, which
// the writer's edits, the sheets' margins and undo then keep as a count afresh would have it.
TEST(EditorCounts, WordsCountedWhileReadingAreKeptThroughEdits) {
    const QString Html =
        QStringLiteral(
            "<h1>Project Proposal</h1><p>Submitted by [Organisation name] to the donor.</p>"
            "<table><tr><td>Total budget</td><td>XX USD</td></tr></table>"
            "<ul><li>Start date: TBD</li><li>Partner:\u00a0[Partner name]</li></ul>") +
        QStringLiteral("<p>Our approach is community-led and grounded in the areas we serve.</p>").repeated(50);
    const auto counted_afresh = [](const QTextDocument& Document) {
        auto Fresh = editor_with();
        Fresh->setPlainText(Document.toPlainText());
        return Fresh->word_count();
    };
    auto Editor = editor_with();
    std::unique_ptr<QTextDocument> Built;
    std::thread Reader([&] {
        Built = build_detached_document(Html, Editor->document()->defaultFont());
        count_words_ahead(*Built);
        Built->moveToThread(nullptr);
    });
    Reader.join();
    Editor->offer_built_document(Html, std::move(Built));
    Editor->load_html(Html);
    QTextDocument& Document = *Editor->document();
    // Taken as counted: words the editor was never told of are not found by a count of its own.
    const int Counted = counted_afresh(Document);
    {
        const QSignalBlocker Unseen(&Document);
        QTextCursor(&Document).insertText(QStringLiteral("unseen words "));
    }
    EXPECT_EQ(Editor->word_count(), Counted);
    Document.undo();
    ASSERT_EQ(counted_afresh(Document), Counted);

    const struct {
        const char* Name;
        std::function<void()> Edit;
    } Edits[] = {
        {"the sheets' margins", [&] { Editor->apply_document_margins_cm(3.0, 3.0, 2.5, 2.5); }},
        {"typed", [&] { QTextCursor(Document.lastBlock()).insertText(QStringLiteral("Three more words ")); }},
        {"a paragraph split",
         [&] {
             QTextCursor At = Document.find(QStringLiteral("donor"));
             At.insertText(QStringLiteral("funder\nand its board"));
         }},
        {"paragraphs removed",
         [&] {
             QTextCursor At(Document.findBlockByNumber(3));
             At.setPosition(Document.findBlockByNumber(20).position(), QTextCursor::KeepAnchor);
             At.removeSelectedText();
         }},
        {"undone", [&] { Document.undo(); }},
    };
    for (const auto& Step : Edits) {
        Step.Edit();
        EXPECT_EQ(Editor->word_count(), counted_afresh(Document)) << Step.Name;
    }
    // One changed after it was counted is counted again.
    Built = build_detached_document(Html, Editor->document()->defaultFont());
    count_words_ahead(*Built);
    QTextCursor(Built.get()).insertText(QStringLiteral("Four words put first "));
    Editor->offer_built_document(Html, std::move(Built));
    Editor->load_html(Html);
    EXPECT_EQ(Editor->word_count(), counted_afresh(*Editor->document()));
}

TEST(EditorCounts, EstimatedPagesWithoutPageMetrics) {
    const struct {
        const char* Name;
        QString Text;
        int CaretPosition;  // -1: the end
        std::pair<int, int> Expected;
    } Cases[] = {
        {"empty", QString(), 0, {1, 1}},
        {"blank", "   ", -1, {1, 1}},
        {"1,200 words, caret at the end", words(1200), -1, {3, 3}},
        {"1,200 words, caret at the start", words(1200), 0, {1, 3}},
        {"caret inside word 501", words(1200), 500 * 5 + 2, {2, 3}},
    };
    for (const auto& Case : Cases) {
        auto Editor = editor_with();
        Editor->setPlainText(Case.Text);
        QTextCursor Caret = Editor->textCursor();
        Caret.setPosition(Case.CaretPosition < 0 ? Editor->document()->characterCount() - 1 : Case.CaretPosition);
        Editor->setTextCursor(Caret);
        EXPECT_EQ(Editor->page_position(), Case.Expected) << Case.Name;
    }
    const struct { int WordsBefore, Page; } Blocks[] = {{0, 1}, {500, 1}, {501, 2}, {1000, 2}, {1001, 3}};
    for (const auto& Case : Blocks) {
        auto Editor = editor_with();
        Editor->setPlainText(words(Case.WordsBefore) + QStringLiteral("\nTarget"));
        EXPECT_EQ(Editor->page_of_block(Editor->document()->lastBlock()), Case.Page) << Case.WordsBefore;
    }
    auto Editor = editor_with();
    EXPECT_EQ(Editor->page_of_block(QTextBlock()), 1);
    EXPECT_EQ(Editor->cursor_position(), 0);
}

TEST(EditorCounts, PagesFromTheLayoutOnceThePageViewIsOn) {
    auto Editor = editor_with();
    Editor->show();
    QApplication::processEvents();
    Proposal Record = proposal_fixture::five_page_proposal(QStringLiteral(TALLOWMERE_TEST_DATA_DIR));
    // In its own type the proposal has a paragraph that runs across a page break.
    Record.PreserveSourceFormatting = true;
    proposal_fixture::open_in_editor(*Editor, Record);
    const int Total = Editor->page_count();
    ASSERT_EQ(Total, 5);
    EXPECT_EQ(Editor->page_of_block(QTextBlock()), 1);

    // The pages are numbered as the footers number them, from the sheet after the cover:
    // the caret on the last sheet reads (4, 4), on the cover page 1.
    ASSERT_EQ(Editor->cover_page_count(), 1);
    QTextCursor Caret = Editor->textCursor();
    Caret.movePosition(QTextCursor::End);
    Editor->setTextCursor(Caret);
    EXPECT_EQ(Editor->page_position(), std::make_pair(4, 4));
    Caret.movePosition(QTextCursor::Start);
    Editor->setTextCursor(Caret);
    EXPECT_EQ(Editor->page_position(), std::make_pair(1, 4));

    // A paragraph that runs from one page onto the next reports the page it starts on,
    // wherever the caret stands in it.
    QAbstractTextDocumentLayout* Layout = Editor->document()->documentLayout();
    const std::vector<double>& Starts = Editor->page_starts();
    bool IsSpanningFound = false;
    for (QTextBlock Block = Editor->document()->begin(); Block.isValid() && !IsSpanningFound; Block = Block.next()) {
        const QRectF Rect = Layout->blockBoundingRect(Block);
        for (size_t Page = 1; Page < Starts.size(); ++Page) {
            if (Rect.top() < Starts[Page] && Starts[Page] < Rect.bottom() - 1) {
                const int StartPage = static_cast<int>(Page);
                IsSpanningFound = true;
                Caret.setPosition(Block.position() + Block.length() - 1);
                Editor->setTextCursor(Caret);
                EXPECT_EQ(Editor->page_position(), std::make_pair(std::max(StartPage - 1, 1), 4));
                EXPECT_EQ(Editor->page_of_block(Block), StartPage);
                break;
            }
        }
    }
    EXPECT_TRUE(IsSpanningFound);

    // Text added since the last page count: the caret beyond the counted pages reads the total.
    Caret.movePosition(QTextCursor::End);
    Caret.insertText(QStringLiteral("\n") + QStringLiteral("More text on new pages.\n").repeated(400));
    Editor->setTextCursor(Caret);
    EXPECT_EQ(Editor->page_position(), std::make_pair(4, 4));
}
