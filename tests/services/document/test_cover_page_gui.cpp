#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include "services/document/contents_fit.h"
#include "services/document/cover_fit.h"
#include "services/document/cover_page.h"
#include "tests/support/document_builder.h"

namespace {

const QSizeF A4_TEXT = content_size_px(21.0, 29.7, 2.54, 2.54, 2.54, 2.54, 0.0);

// A title line, then a table of Rows rows (a numbered question and an empty cell for its
// answer, or two empty cells when IsBlank), then page 2 after a hard break.
void write_first_table(QTextDocument& Document, int Rows, bool IsBlank) {
    DocumentBuilder Build(Document);
    Build.paragraph(QStringLiteral("Application form"));
    QTextTable* Table = Build.cursor().insertTable(Rows, 2);
    if (!IsBlank) {
        for (int Row = 0; Row < Rows; ++Row) {
            Table->cellAt(Row, 0).firstCursorPosition().insertText(
                QStringLiteral("%1. How does the project reach the villages?").arg(Row + 1));
        }
    }
    Build.cursor().movePosition(QTextCursor::End);
    Build.heading(QStringLiteral("1. Summary"), 1, QTextFormat::PageBreak_AlwaysBefore);
    Build.paragraph(QStringLiteral("Jal Setu Trust brings safe water to 40 villages."));
}

}  // namespace

// Whether page 1 is a cover is read from what page 1 can hold: a first page whose table runs
// past a cover's words or past the lines a page has room for is no cover, and finding that
// out, and settling the first pages, costs the same for a table of 20,000 rows as for one of
// 500 (the window once froze for seconds settling such a form). A short table is still a
// cover.
TEST(CoverPage, ALongFirstTableIsNoCoverAndIsReadOnlyAsFarAsAPage) {
    QTextDocument Short;
    write_first_table(Short, 3, false);
    EXPECT_EQ(cover_page_count(Short), 1);

    struct Case {
        const char* Name;
        bool IsBlank;
    };
    for (const Case& Item : {Case{"questions", false}, Case{"empty cells", true}}) {
        SCOPED_TRACE(Item.Name);
        QTextDocument Long;
        write_first_table(Long, 20000, Item.IsBlank);
        EXPECT_EQ(cover_page_count(Long), 0);
        EXPECT_EQ(cover_end_position(Long), 0);
        // Each edit of the form settles its first pages again: many looks, none of which may
        // read the whole table.
        QElapsedTimer Clock;
        Clock.start();
        for (int Look = 0; Look < 200; ++Look) {
            ASSERT_EQ(cover_page_count(Long), 0);
            ASSERT_FALSE(fit_cover_to_one_page(Long, A4_TEXT));
        }
        EXPECT_LT(Clock.elapsed(), 15000);
    }
}
