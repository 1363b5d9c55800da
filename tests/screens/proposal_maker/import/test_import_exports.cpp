// An imported proposal exports what landed on its page: a Symbol font's letters print and
// read back as the letters they are.
#include <gtest/gtest.h>

#include <QTextDocument>

#include "screens/proposal_maker/open_proposal.h"
#include "services/exporters/pdf_exporter.h"
#include "storage/repositories/proposal_repository.h"
#include "tests/screens/proposal_maker/import/import_screen_test.h"
#include "tests/support/pdf_reader.h"
#include "tests/support/word_fixture.h"

namespace {

// A run in the Symbol font, as Word writes one typed in it.
QByteArray symbol_run(const QByteArray& Inner) {
    return "<w:r><w:rPr><w:rFonts w:ascii=\"Symbol\" w:hAnsi=\"Symbol\"/></w:rPr>" + Inner + "</w:r>";
}

QByteArray text_run(const QByteArray& Text) {
    return "<w:r><w:t xml:space=\"preserve\">" + Text + "</w:t></w:r>";
}

class ImportExportsTest : public ImportScreenTest {
protected:
    // The proposal the import of Path stored once it landed.
    Proposal land(const QString& Path) {
        make_screen();
        _chosen = Path;
        EXPECT_TRUE(import_part().import_existing_proposal());
        EXPECT_TRUE(wait_for_read());
        const OpenProposal& Open = ProposalMakerProbe::open(_screen.get());
        EXPECT_TRUE(wait_until([&] { return Open.record() && Open.record()->Id; }, 20000));
        return Open.record() && Open.record()->Id
                   ? ProposalRepository().get_by_id(*Open.record()->Id).value_or(Proposal())
                   : Proposal();
    }
};

}  // namespace

// Greek letters of the Symbol font, in each way Word stores them: a symbol character outside
// the font (w:sym), the same inside a run set in Symbol, a run of Symbol holding the letter
// it draws as (g for gamma), and one holding the font's private code. Each lands on the page
// as its letter, and the PDF prints it in a face that has it: its text reads the letter back.
TEST_F(ImportExportsTest, ASymbolFontsGreekLettersPrintAndReadBackFromThePdf) {
    WordFixture Fixture;
    Fixture.Body = word_paragraph("Pump efficiency") + "<w:p>" + text_run("The angles ") +
                   "<w:r><w:sym w:font=\"Symbol\" w:char=\"F061\"/></w:r>" + text_run(", ") +
                   symbol_run("<w:sym w:font=\"Symbol\" w:char=\"F062\"/>") + text_run(", ") +
                   symbol_run("<w:t>g</w:t>") + text_run(" and ") + symbol_run("<w:t>\xEF\x81\xA4</w:t>") +
                   text_run(" were measured at each spring.") + "</w:p>" +
                   word_paragraph("Village water committees protect and maintain each spring.");
    const Proposal Stored = land(write_word_fixture(Fixture, _files.filePath(QStringLiteral("angles.docx"))));
    const QString Sentence =
        QStringLiteral("The angles \u03B1, \u03B2, \u03B3 and \u03B4 were measured at each spring.");
    QTextDocument Page;
    Page.setHtml(Stored.ContentHtml);
    EXPECT_TRUE(Page.toPlainText().contains(Sentence)) << Page.toPlainText().toStdString();

    const QString Pdf = _files.filePath(QStringLiteral("angles.pdf"));
    PdfExporter().export_proposal(Stored, Pdf);
    const PdfDocumentText Printed = read_pdf(Pdf);
    ASSERT_TRUE(Printed.Error.isEmpty()) << Printed.Error.toStdString();
    QString Text;
    for (const PdfPage& Sheet : Printed.Pages) {
        Text += Sheet.text() + u'\n';
    }
    EXPECT_TRUE(Text.contains(Sentence)) << Text.toStdString();
}
