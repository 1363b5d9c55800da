#include <gtest/gtest.h>
#include <QAbstractTextDocumentLayout>
#include <QTextDocument>
#include <QTextTable>
#include <cmath>
#include <limits>

#include "platform/crash_logger.h"
#include "services/document/section_page_break.h"
#include "tests/support/document_builder.h"
#include "tests/support/temp_home.h"

namespace {

// Height of one line of text in the default font.
double line_height() {
    QTextDocument Probe;
    Probe.setPlainText(QStringLiteral("x"));
    return Probe.documentLayout()->blockBoundingRect(Probe.firstBlock()).height();
}

// Writes one-line paragraphs whose bottom edges land where the test asks, on a page laid
// out without margins (as the measuring copy is): the top margin of each line fills the gap.
class Lines {
public:
    explicit Lines(QTextDocument& Document) : _build(Document), _height(line_height()) {}
    // A line at the top of its page (the first line, or one that breaks before); returns its start.
    int top_line(double PageTop, QTextFormat::PageBreakFlags Policy = QTextFormat::PageBreak_Auto) {
        return add(0, PageTop + _height, Policy);
    }
    // A line whose bottom edge is at Bottom.
    int line_ending_at(double Bottom, QTextFormat::PageBreakFlags Policy = QTextFormat::PageBreak_Auto) {
        return add(Bottom - _height - _last_bottom, Bottom, Policy);
    }
    DocumentBuilder& builder() { return _build; }
    double height() const { return _height; }

private:
    int add(double TopMargin, double Bottom, QTextFormat::PageBreakFlags Policy) {
        QTextBlockFormat Format;
        Format.setTopMargin(TopMargin);
        Format.setPageBreakPolicy(Policy);
        const int Start = _build.block(Format);
        _build.cursor().insertText(QStringLiteral("x"));
        _last_bottom = Bottom;
        return Start;
    }
    DocumentBuilder _build;
    double _height;
    double _last_bottom = 0;
};

int end_of(const QTextDocument& Document) {
    return Document.characterCount() - 1;
}

class SectionPageBreak : public TempHomeTest {};

}  // namespace

TEST_F(SectionPageBreak, BreaksFromEightyFivePercentFull) {
    QTextDocument Document;
    Lines Build(Document);
    Build.top_line(0);
    Build.line_ending_at(85);
    const int End = end_of(Document);

    EXPECT_DOUBLE_EQ(page_fill_ratio_at(Document, End, QSizeF(300, 100)), 0.85);
    EXPECT_TRUE(should_start_new_page(Document, End, QSizeF(300, 100)));
    // 85 / 100.12 is just under 84.9 %.
    EXPECT_FALSE(should_start_new_page(Document, End, QSizeF(300, 100.12)));
    // Ending exactly on a page boundary: the next section opens a page anyway.
    EXPECT_DOUBLE_EQ(page_fill_ratio_at(Document, End, QSizeF(300, 85)), 0.0);
    EXPECT_FALSE(should_start_new_page(Document, End, QSizeF(300, 85)));

    EXPECT_FALSE(should_start_new_page(Document, 0, QSizeF(300, 100)));
    EXPECT_FALSE(should_start_new_page(Document, -4, QSizeF(300, 100)));
    EXPECT_FALSE(should_start_new_page(Document, End, std::nullopt));
    EXPECT_EQ(page_fill_ratio_at(Document, End, QSizeF(0, 100)), 0.0);
    EXPECT_EQ(page_fill_ratio_at(Document, End, QSizeF(300, -1)), 0.0);
    // Past the end is the end.
    EXPECT_DOUBLE_EQ(page_fill_ratio_at(Document, End + 50, QSizeF(300, 100)), 0.85);
}

TEST_F(SectionPageBreak, MeasuresTheBlockTheInsertFollows) {
    QTextDocument Document;
    Lines Build(Document);
    Build.top_line(0);
    const int Second = Build.line_ending_at(90);
    const QSizeF Page(300, 100);
    // At the start of a paragraph the block above is measured; inside it, the paragraph itself.
    EXPECT_DOUBLE_EQ(page_fill_ratio_at(Document, Second, Page), Build.height() / 100);
    EXPECT_DOUBLE_EQ(page_fill_ratio_at(Document, Second + 1, Page), 0.90);

    // Blank paragraphs are skipped; one that breaks before means a fresh page already.
    Build.builder().paragraph(QStringLiteral(" \u200b"));
    EXPECT_DOUBLE_EQ(page_fill_ratio_at(Document, end_of(Document), Page), 0.90);
    Build.builder().paragraph(QString(), QTextFormat::PageBreak_AlwaysBefore);
    Build.builder().paragraph(QString());
    EXPECT_EQ(page_fill_ratio_at(Document, end_of(Document), Page), 0.0);

    QTextDocument OnlyBlank;
    DocumentBuilder(OnlyBlank).paragraph(QStringLiteral("   "));
    EXPECT_EQ(page_fill_ratio_at(OnlyBlank, end_of(OnlyBlank), Page), 0.0);

    QTextDocument BreakAfter;
    Lines AfterBuild(BreakAfter);
    AfterBuild.top_line(0);
    AfterBuild.line_ending_at(90, QTextFormat::PageBreak_AlwaysAfter);
    AfterBuild.builder().paragraph(QString());
    EXPECT_EQ(page_fill_ratio_at(BreakAfter, end_of(BreakAfter), Page), 0.0);
}

TEST_F(SectionPageBreak, PageBreaksEarlierShiftTheMeasure) {
    QTextDocument Document;
    Lines Build(Document);
    Build.top_line(0);
    Build.top_line(100, QTextFormat::PageBreak_AlwaysBefore);
    Build.line_ending_at(160);
    EXPECT_DOUBLE_EQ(page_fill_ratio_at(Document, end_of(Document), QSizeF(300, 100)), 0.60);
}

TEST_F(SectionPageBreak, ATableCountsToItsBottomEdge) {
    QTextDocument Document;
    DocumentBuilder Build(Document);
    QTextTableFormat Format;
    Format.setBorder(0);
    Format.setCellPadding(0);
    Format.setCellSpacing(0);
    Build.table({{"", ""}}, Format);
    QTextTable* Table = QTextCursor(Document.findBlock(1)).currentTable();
    ASSERT_NE(Table, nullptr);
    // The first cell holds a line at the foot of a tall stack, the last cell one short line.
    QTextCursor First = Table->cellAt(0, 0).firstCursorPosition();
    First.insertText(QStringLiteral("top"));
    QTextBlockFormat Low;
    Low.setTopMargin(88 - 2 * line_height());
    First.insertBlock(Low);
    First.insertText(QStringLiteral("tall"));
    Table->cellAt(0, 1).firstCursorPosition().insertText(QStringLiteral("short"));

    const int AfterTable = Table->lastPosition() + 1;
    const double Fill = page_fill_ratio_at(Document, AfterTable, QSizeF(300, 100));
    EXPECT_GE(Fill, 0.88);
    EXPECT_LT(Fill, 0.95);
    EXPECT_TRUE(should_start_new_page(Document, AfterTable, QSizeF(300, 100)));

    // A table that breaks after itself: the next section opens a page anyway.
    Format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysAfter);
    Table->setFormat(Format);
    EXPECT_EQ(page_fill_ratio_at(Document, AfterTable, QSizeF(300, 100)), 0.0);
}

TEST_F(SectionPageBreak, TheWritersDocumentIsUntouched) {
    QTextDocument Document;
    Lines Build(Document);
    Build.top_line(0);
    Build.line_ending_at(90);
    Document.setPageSize(QSizeF(800, 1100));
    Document.setModified(false);
    const QString Html = Document.toHtml();
    const int UndoSteps = Document.availableUndoSteps();
    const int Revision = Document.revision();
    const QSizeF LaidOut = Document.documentLayout()->documentSize();

    EXPECT_TRUE(should_start_new_page(Document, end_of(Document), QSizeF(300, 100)));
    EXPECT_EQ(Document.toHtml(), Html);
    EXPECT_EQ(Document.availableUndoSteps(), UndoSteps);
    EXPECT_EQ(Document.revision(), Revision);
    EXPECT_FALSE(Document.isModified());
    EXPECT_EQ(Document.pageSize(), QSizeF(800, 1100));
    EXPECT_EQ(Document.documentLayout()->documentSize(), LaidOut);
    EXPECT_EQ(Document.documentMargin(), 4);
}

TEST_F(SectionPageBreak, AFailureIsLoggedAndGivesNoBreak) {
    QTextDocument Document;
    DocumentBuilder(Document).paragraph(QStringLiteral("Body"));
    const double NaN = std::numeric_limits<double>::quiet_NaN();
    EXPECT_THROW(page_fill_ratio_at(Document, 2, QSizeF(300, NaN)), PageMeasureError);
    EXPECT_FALSE(should_start_new_page(Document, 2, QSizeF(NaN, 100)));
    const QString Log = QString::fromUtf8(read_test_file(crash_log_file()));
    EXPECT_EQ(Log.count(QStringLiteral("] section page break\n")), 1) << Log.toStdString();
}
