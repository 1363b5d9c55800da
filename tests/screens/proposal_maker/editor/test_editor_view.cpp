// The page view behind the view roles: the writer's view follows the open proposal's text and
// lets go of it quietly, the widget goes with its parent or with the view, and the read-only
// view shows a copy that takes no typing.
#include <gtest/gtest.h>

#include <QPointer>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QTextTable>
#include <QWidget>
#include <memory>

#include "screens/proposal_maker/editor/editor_view.h"
#include "screens/proposal_maker/editor/page_view.h"
#include "screens/proposal_maker/open_proposal.h"
#include "services/document/print_layout.h"

namespace {

std::unique_ptr<QTextDocument> document_with(const QString& Text) {
    auto Document = std::make_unique<QTextDocument>();
    Document->setPlainText(Text);
    return Document;
}

// A donor's form of one table of Rows questions with an empty cell beside each.
std::unique_ptr<QTextDocument> question_table(int Rows) {
    auto Document = std::make_unique<QTextDocument>();
    QTextCursor Cursor(Document.get());
    Cursor.insertText(QStringLiteral("Questions for the applicant"));
    QTextTable* Table = Cursor.insertTable(Rows, 2);
    for (int Row = 0; Row < Rows; ++Row) {
        Table->cellAt(Row, 0).firstCursorPosition().insertText(
            QStringLiteral("Describe how the project reaches the villages?"));
    }
    return Document;
}

}  // namespace

TEST(EditorView, TheWritersViewShowsWhicheverDocumentHoldsTheTextAndLetsGoOfItTellingNoOne) {
    OpenProposal Open;
    const std::unique_ptr<EditorView> View = EditorView::for_open_proposal(Open);
    QTextEdit& Shown = View->text_view();
    EXPECT_EQ(Shown.document(), &Open.text());
    int Replaced = 0;
    QObject Listener;
    when_document_replaced(Shown, &Listener, [&Replaced](QTextDocument*) { ++Replaced; });

    Open.adopt_text(document_with(QStringLiteral("Our wells serve four villages.")));
    EXPECT_EQ(Replaced, 1);
    EXPECT_EQ(Shown.document(), &Open.text());
    EXPECT_EQ(Shown.toPlainText(), QStringLiteral("Our wells serve four villages."));

    // What the screen does on its way down, before the open proposal and its text go.
    View->release_text();
    EXPECT_NE(Shown.document(), &Open.text());
    EXPECT_EQ(Replaced, 1);
    EXPECT_EQ(Open.text().toPlainText(), QStringLiteral("Our wells serve four villages."));
}

TEST(EditorView, TheWidgetGoesWithItsParentOnceLaidOutAndWithTheViewBefore) {
    OpenProposal Open;
    auto Loose = EditorView::for_open_proposal(Open);
    const QPointer<QWidget> LooseWidget = Loose->widget();
    ASSERT_EQ(LooseWidget->parent(), nullptr);
    Loose.reset();
    EXPECT_TRUE(LooseWidget.isNull());

    auto Parent = std::make_unique<QWidget>();
    auto LaidOut = EditorView::read_only(Parent.get());
    const QPointer<QWidget> LaidOutWidget = LaidOut->widget();
    EXPECT_EQ(LaidOutWidget->parent(), Parent.get());
    LaidOut.reset();
    EXPECT_FALSE(LaidOutWidget.isNull());
    Parent.reset();
    EXPECT_TRUE(LaidOutWidget.isNull());
}

TEST(EditorView, TheReadOnlyViewShowsTheCopyAsItIsAndTakesNoTyping) {
    // The copy outlives the view that shows it, as the preview's does.
    const std::unique_ptr<QTextDocument> Copy = document_with(QStringLiteral("Budget summary"));
    QWidget Parent;
    const std::unique_ptr<EditorView> View = EditorView::read_only(&Parent);
    View->show_copy(*Copy);
    QTextEdit& Shown = View->text_view();
    EXPECT_EQ(Shown.document(), Copy.get());
    EXPECT_TRUE(Shown.isReadOnly());
    EXPECT_FALSE(View->is_ghost_text_enabled());
    EXPECT_GE(View->count_pages_now(), 1);

    Parent.show();
    Shown.setFocus();
    QTest::keyClicks(&Shown, QStringLiteral("typed"));
    EXPECT_EQ(Copy->toPlainText(), QStringLiteral("Budget summary"));
}

// Qt lays a table out whole, so every layout of a long donor's form holds the window: neither
// the text taken in by the page, nor the first sheet set up on the writer's page (its column
// taken from the sheet), nor the end of a restyle within a load lays any of the text being
// loaded out; the layout follows once, when the load ends.
TEST(EditorView, ARestyledTableBeingLoadedIsLaidOutOnceTheLoadEnds) {
    OpenProposal Open;
    const std::unique_ptr<EditorView> View = EditorView::for_open_proposal(Open);
    View->widget()->resize(1280, 800);
    auto Load = View->hold_load();
    Open.adopt_text(question_table(200));
    const QTextBlock LastCell = Open.text().lastBlock().previous();
    const QTextBlock FirstCell = Open.text().firstBlock().next();
    EXPECT_EQ(FirstCell.layout()->lineCount(), 0);
    {
        const auto Restyle = View->hold_restyle();
        Proposal Record;
        Record.MarginLeftCm = 3.0;
        View->set_page_geometry(page_geometry(Record));
        EXPECT_EQ(LastCell.layout()->lineCount(), 0);
    }
    EXPECT_EQ(LastCell.layout()->lineCount(), 0);
    // A second restyle within the same load keeps the size the first left.
    { const auto Again = View->hold_restyle(); }
    Load.reset();
    EXPECT_GT(LastCell.layout()->lineCount(), 0);
    EXPECT_GT(Open.text().pageSize().width(), 0);
    EXPECT_TRUE(Open.text().isLayoutEnabled());
}
