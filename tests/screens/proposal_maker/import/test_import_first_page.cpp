// The first page of an imported document is a cover only when it holds no section: a
// donor's form that opens with its questions keeps the donor's type on page 1, and a
// proposal whose first section stands alone on page 1 is not grown to fill the sheet.
#include <gtest/gtest.h>

#include <QSet>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <cmath>

#include "screens/proposal_maker/editor/editor.h"
#include "services/document/cover_page.h"
#include "tests/screens/proposal_maker/import/import_screen_test.h"
#include "tests/support/maker_widgets.h"
#include "tests/support/word_fixture.h"

namespace {

// The point sizes of every fragment before Position, rounded to a tenth.
QSet<double> sizes_before(const QTextDocument& Document, int Position) {
    QSet<double> Sizes;
    for (QTextBlock Block = Document.begin(); Block.isValid() && Block.position() < Position; Block = Block.next()) {
        for (auto It = Block.begin(); !It.atEnd(); ++It) {
            const double Size = It.fragment().charFormat().fontPointSize();
            if (Size > 0.0 && !It.fragment().text().trimmed().isEmpty()) {
                Sizes.insert(std::round(Size * 10.0) / 10.0);
            }
        }
    }
    return Sizes;
}

// The point size of the first fragment of the block whose text is Text; 0 when none is.
double size_of(const QTextDocument& Document, const QString& Text) {
    for (QTextBlock Block = Document.begin(); Block.isValid(); Block = Block.next()) {
        if (Block.text().trimmed() == Text && Block.begin() != Block.end()) {
            return Block.begin().fragment().charFormat().fontPointSize();
        }
    }
    return 0.0;
}

class ImportFirstPageTest : public ImportScreenTest {
protected:
    const QTextDocument& land(const QString& Path) {
        make_screen();
        _chosen = Path;
        EXPECT_TRUE(import_part().import_existing_proposal());
        EXPECT_TRUE(wait_for_read());
        EXPECT_TRUE(_boxes.isEmpty()) << (_boxes.isEmpty() ? std::string() : _boxes.first().Text.toStdString());
        return *maker_editor(_screen.get())->document();
    }
};

}  // namespace

// A two-page application form whose first page holds the applicant table and the first
// questions, closed by a page break: every size on its first page is one the donor set
// (11, 12, 14 and 20 point), none grown to fill the sheet as a cover would be.
TEST_F(ImportFirstPageTest, AFormsFirstPageKeepsTheDonorsType) {
    const QTextDocument& Document =
        land(QStringLiteral(TALLOWMERE_TEST_DATA_DIR "/golden/donor_forms/applicant_table_two_pages/form.docx"));
    EXPECT_EQ(cover_page_count(Document), 0);
    QSet<double> Sizes = sizes_before(Document, Document.characterCount());
    ASSERT_FALSE(Sizes.isEmpty());
    const QSet<double> Donors{11.0, 12.0, 14.0, 20.0};
    for (const double Size : Sizes) {
        EXPECT_TRUE(Donors.contains(Size)) << Size;
    }
    // The form's title keeps the donor's bold.
    bool IsTitleBold = false;
    for (QTextBlock Block = Document.begin(); Block.isValid(); Block = Block.next()) {
        if (Block.text().trimmed() == QStringLiteral("Application Form \u2014 Call 2027") &&
            Block.begin() != Block.end()) {
            IsTitleBold = Block.begin().fragment().charFormat().fontWeight() >= QFont::Bold;
        }
    }
    EXPECT_TRUE(IsTitleBold);
}

// A proposal whose executive summary is short enough to stand alone on page 1 before a
// page break: the summary is a section like the ones after it, so its heading keeps the
// size of the next section's heading.
TEST_F(ImportFirstPageTest, AProposalsShortFirstSectionIsNotACover) {
    const auto heading = [](const QByteArray& Text, const QByteArray& More = QByteArray()) {
        return word_paragraph(Text, "<w:pStyle w:val=\"Heading1\"/>" + More);
    };
    WordFixture Fixture;
    Fixture.Styles =
        "<w:style w:type=\"paragraph\" w:styleId=\"Heading1\"><w:name w:val=\"heading 1\"/>"
        "<w:rPr><w:b/><w:sz w:val=\"32\"/></w:rPr></w:style>";
    Fixture.Body =
        heading("1. Executive Summary") +
        word_paragraph("Safe water for 3,200 households in Sironko district within two years.") +
        heading("2. Problem Statement", "<w:pageBreakBefore/>") +
        word_paragraph(QByteArray("Half of the district's springs run dry from January to March. ").repeated(12)) +
        heading("3. Methodology") +
        word_paragraph(QByteArray("Village water committees protect and maintain each spring. ").repeated(12)) +
        heading("4. Budget") + word_paragraph("The total cost is 48,000 euros over two years.");
    const QTextDocument& Document = land(write_word_fixture(Fixture, _files.filePath(QStringLiteral("summary.docx"))));
    EXPECT_EQ(cover_page_count(Document), 0);
    const double First = size_of(Document, QStringLiteral("1. Executive Summary"));
    ASSERT_GT(First, 0.0);
    EXPECT_DOUBLE_EQ(First, size_of(Document, QStringLiteral("2. Problem Statement")));
}
