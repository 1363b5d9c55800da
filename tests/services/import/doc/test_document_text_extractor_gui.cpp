/*
 * Builds small Word and PDF files in temporary folders, reads them back as plain text and compares
 * the result with exact strings or error messages. Word fixtures start as body XML put into a
 * blank package, while PDF fixtures are made from page texts or written object by object. The text
 * is taken by two routes, from a path, where the extension picks the reader, and from bytes in
 * memory, and several tests hold both to the same input. Failures matter as much as text: the
 * tests pin which exception type leaves which route and how its message begins or reads in full.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include "services/exporters/docx_exporter.h"
#include "services/import/doc/document_text_extractor.h"
#include "services/import/pdf_layout/pdf_layout_reader.h"
#include "services/package/docx_package.h"
#include "tests/support/pdf_fixtures.h"

using namespace document_text_extractor;

namespace {

// Compared whole, so a changed word in the extractor's message fails the .doc cases below.
const QString LEGACY_MESSAGE = QStringLiteral(
    "Legacy .doc files are not supported. Please save the file as .docx or .pdf, or use Paste & Auto-fill instead.");

// A Word document whose body is BodyXml (WordprocessingML inside w:body), as bytes.
QByteArray docx_with_body(const QTemporaryDir& Folder, const QByteArray& BodyXml) {
    // The rest of the package comes from the blank folder; the main document part alone is
    // replaced, so BodyXml can lean on what that folder already holds.
    DocxPackage Package = DocxPackage::from_folder(blank_docx_folder());
    Package.write_part(QStringLiteral("word/document.xml"),
                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document xmlns:w=\"http://schemas."
                       "openxmlformats.org/wordprocessingml/2006/main\"><w:body>" +
                           BodyXml + "</w:body></w:document>");
    const QString Path = Folder.filePath(QStringLiteral("fixture.docx"));
    // The name is fixed, so a second call with the same Folder overwrites the first fixture.
    // Callers keep the returned bytes, not the path.
    Package.save(Path);
    QFile File(Path);
    // EXPECT rather than ASSERT, because a fatal gtest assertion returns without a value and
    // cannot compile in a function that returns one.
    EXPECT_TRUE(File.open(QIODevice::ReadOnly));
    return File.readAll();
}

// Text goes into the XML unescaped, so an ampersand or angle bracket in it would break the part.
// The preserve attribute keeps leading and trailing spaces, which the first reading case expects
// back in its output.
QString paragraph(const QString& Text) {
    return QStringLiteral("<w:p><w:r><w:t xml:space=\"preserve\">%1</w:t></w:r></w:p>").arg(Text);
}

// Inner must be block content such as paragraph() gives, since it stands directly in the cell. The
// two-argument arg() fills both places in one pass, so a percent sign with a digit inside
// Properties is not taken for a placeholder.
QString cell(const QString& Inner, const QString& Properties = QString()) {
    return QStringLiteral("<w:tc><w:tcPr>%1</w:tcPr>%2</w:tc>").arg(Properties, Inner);
}

// The ASSERT leaves this helper alone, not the test that called it. The file is closed when File
// goes out of scope, so a reader called next finds all the bytes on disk.
void write_file(const QString& Path, const QByteArray& Bytes) {
    QFile File(Path);
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    File.write(Bytes);
}

// A PDF with one page per text; an empty text leaves its page blank.
void write_pdf(const QString& Path, const QStringList& PageTexts) {
    write_file(Path, text_pages_pdf(PageTexts));
}

}  // namespace

// The type comes from the name alone, refused types before the file is opened (none of
// these files exists).
TEST(CallDocumentText, TheExtensionChoosesTheReadingOrTheMessage) {
    // The last suffix of the file name decides, and the message gives it in lower case:
    // call.pdf.zip is refused as .zip and call.TXT as .txt. A name that is nothing but .pdf, one
    // that ends in a dot, and one whose folder holds the dot all count as having no type, so their
    // message ends after the colon and space.
    const struct {
        const char* Name;
        QString Message;
    } Refused[] = {
        {"call.doc", LEGACY_MESSAGE},
        {"CALL.DoC", LEGACY_MESSAGE},
        {"call.TXT", QStringLiteral("Unsupported file type: .txt")},
        {"call.pdf.zip", QStringLiteral("Unsupported file type: .zip")},
        {"call", QStringLiteral("Unsupported file type: ")},
        {".pdf", QStringLiteral("Unsupported file type: ")},
        {"call.", QStringLiteral("Unsupported file type: ")},
        {"folder.pdf/call", QStringLiteral("Unsupported file type: ")},
    };
    QTemporaryDir Folder;
    for (const auto& Case : Refused) {
        try {
            // An exception of another type is not caught here and fails the test by itself.
            extract_text(Folder.filePath(QString::fromUtf8(Case.Name)));
            ADD_FAILURE() << Case.Name << ": read";
        } catch (const UnsupportedDocumentError& Error) {
            EXPECT_EQ(Error.message(), Case.Message) << Case.Name;
        }
    }
    // Accepted names reach their reader, which fails on the missing file with its own error.
    EXPECT_THROW(extract_text(Folder.filePath(QStringLiteral("call.DOCX"))), DocxPackageError);
    // Case and earlier dots do not matter: call.v2.Pdf still goes to the PDF reader.
    EXPECT_THROW(extract_text(Folder.filePath(QStringLiteral("call.v2.Pdf"))), PdfTextError);
    // A PDF behind a Word name is the Word reader's failure, not a guess at the content.
    write_pdf(Folder.filePath(QStringLiteral("real.pdf")), {QStringLiteral("Text")});
    QFile::copy(Folder.filePath(QStringLiteral("real.pdf")), Folder.filePath(QStringLiteral("fake.docx")));
    EXPECT_THROW(extract_text(Folder.filePath(QStringLiteral("fake.docx"))), DocxPackageError);
}

// Paragraphs and tables are parted by an empty line, list items and rows by one line break, cells
// by a tab. Blank paragraphs add nothing, not even a break, and neither does one holding just a
// no-break space. Body paragraphs keep their outer spaces, while cells lose theirs.
TEST(CallDocumentText, WordBodyInReadingOrderWithParagraphBreaksListMarksAndOneLineARow) {
    QTemporaryDir Folder;
    // In the merge case the second row holds X, a blank cell and the continuation of Tall, and
    // reads as X, tab, Tall: the blank cell leaves no empty column, the merged cell's words are
    // repeated, and Wide appears once though it spans two columns. In the wrapper case the page
    // break becomes a line break and the field's result 7 stays, but the deleted run and the field
    // instruction are left out.
    const struct {
        const char* Name;
        QString Body;
        QString Text;
    } Cases[] = {
        {"paragraphs with the table that stood between them, a row on a line",
         paragraph("  First para  ") + "<w:tbl><w:tr>" + cell(paragraph("  A1 ")) + cell(paragraph("B1")) +
             "</w:tr></w:tbl>" + paragraph("Second") + paragraph("") + paragraph(" \u00a0 "),
         "  First para  \n\nA1\tB1\n\nSecond"},
        {"list items with their mark on consecutive lines",
         paragraph("We fund:") +
             "<w:p><w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr></w:pPr><w:r><w:t>Water</w:t>"
             "</w:r></w:p><w:p><w:pPr><w:pStyle w:val=\"ListBullet\"/></w:pPr><w:r><w:t>Sanitation</w:t></w:r></w:p>" +
             paragraph("Deadline: 1 May 2027"),
         "We fund:\n\n- Water\n- Sanitation\n\nDeadline: 1 May 2027"},
        {"a cell spanning two grid columns, a vertical merge and a blank cell",
         "<w:tbl><w:tr>" + cell(paragraph("Wide"), "<w:gridSpan w:val=\"2\"/>") +
             cell(paragraph("Tall"), "<w:vMerge w:val=\"restart\"/>") + "</w:tr><w:tr>" + cell(paragraph("X")) +
             cell(paragraph("   ")) + cell(paragraph(""), "<w:vMerge/>") + "</w:tr></w:tbl>",
         "Wide\tTall\nX\tTall"},
        {"a row that starts late and ends early",
         "<w:tbl><w:tr><w:trPr><w:gridBefore w:val=\"1\"/><w:gridAfter w:val=\"1\"/></w:trPr>" +
             cell(paragraph("Middle")) + "</w:tr><w:tr>" + cell(paragraph("L")) + cell(paragraph("M")) +
             cell(paragraph("R")) + "</w:tr></w:tbl>",
         "Middle\nL\tM\tR"},
        {"a cell of two paragraphs over a nested table, whose words come along",
         "<w:tbl><w:tr>" +
             cell(paragraph("Line one") + paragraph("Line two") + "<w:tbl><w:tr>" + cell(paragraph("Nested")) +
                  "</w:tr></w:tbl>") +
             "</w:tr></w:tbl>",
         "Line one\nLine two\nNested"},
        {"wrappers, breaks and a deleted run",
         "<w:sdt><w:sdtContent><w:p><w:hyperlink><w:r><w:t>Link</w:t></w:r></w:hyperlink>"
         "<w:r><w:tab/><w:t>a</w:t><w:br/><w:t>b</w:t><w:br w:type=\"page\"/><w:noBreakHyphen/></w:r>"
         "<w:ins><w:r><w:t>New</w:t></w:r></w:ins><w:del><w:r><w:delText>Old</w:delText></w:r></w:del>"
         "<w:fldSimple><w:r><w:t>7</w:t></w:r></w:fldSimple>"
         "<w:r><w:instrText>PAGE</w:instrText></w:r></w:p></w:sdtContent></w:sdt>",
         "Link\ta\nb\n-New7"},
        {"no text at all", paragraph("") + "<w:tbl><w:tr>" + cell(paragraph(" ")) + "</w:tr></w:tbl>", ""},
    };
    for (const auto& Case : Cases) {
        const QByteArray Bytes = docx_with_body(Folder, Case.Body.toUtf8());
        // The same bytes go through both routes, so the two cannot drift apart unnoticed.
        EXPECT_EQ(docx_text_of_bytes(Bytes), Case.Text) << Case.Name;
        const QString Path = Folder.filePath(QStringLiteral("Call.Docx"));
        write_file(Path, Bytes);
        EXPECT_EQ(extract_text(Path), Case.Text) << Case.Name;
    }
}

// A part far over the reader's cap stops with the package's error, from memory as from a file;
// a call file is refused in the same words.
TEST(CallDocumentText, AnOversizedWordPartIsRefused) {
    QTemporaryDir Folder;
    // 65 << 20 is 68,157,440 spaces, just past 64 MB once unpacked.
    const QByteArray Bytes =
        docx_with_body(Folder, "<w:p><w:r><w:t>" + QByteArray(65 << 20, ' ') + "x</w:t></w:r></w:p>");
    // Spaces compress so well that the package stays under 2 MB. This proves the refusal comes
    // from the unpacked size, not from the size of the file.
    ASSERT_LT(Bytes.size(), 2 << 20);
    // Round 0 reads from memory and round 1 from a file. The Round checks in the handlers tie each
    // exception type to its route: bytes have no name, so the message says "This document", while
    // the file is called big.docx.
    for (int Round = 0; Round < 2; ++Round) {
        try {
            if (Round == 0) {
                docx_text_of_bytes(Bytes);
            } else {
                write_file(Folder.filePath(QStringLiteral("big.docx")), Bytes);
                extract_text(Folder.filePath(QStringLiteral("big.docx")));
            }
            ADD_FAILURE() << "read";
        } catch (const DocxPackageError& Error) {
            EXPECT_EQ(Round, 0);
            EXPECT_TRUE(Error.message().contains(QStringLiteral("unpacks to more than 64 MB"))) << Round;
            EXPECT_TRUE(Error.message().startsWith(QStringLiteral("This document "))) << Error.message().toStdString();
        } catch (const DocumentRefusedError& Error) {
            EXPECT_EQ(Round, 1);
            EXPECT_TRUE(Error.message().contains(QStringLiteral("unpacks to more than 64 MB"))) << Round;
            EXPECT_TRUE(Error.message().startsWith(QStringLiteral("big.docx "))) << Error.message().toStdString();
        }
    }
    EXPECT_THROW(docx_text_of_bytes("not a zip file"), DocxPackageError);
}

TEST(CallDocumentText, PdfPagesJoinWithEmptyPagesKeptAndAnOptionalPageLimit) {
    QTemporaryDir Folder;
    const QString Path = Folder.filePath(QStringLiteral("call.PDF"));
    write_pdf(Path, {QStringLiteral("First page"), QString(), QStringLiteral("Third page")});
    const QString Whole = extract_text(Path);
    // The second argument limits how many pages are read.
    const QString First = _extract_from_pdf(Path, 1);
    EXPECT_TRUE(First.contains(QStringLiteral("First page"))) << First.toStdString();
    EXPECT_FALSE(First.contains(QStringLiteral("Third")));
    // Pages are joined by one line break, so the empty second page leaves two in a row between the
    // first and third texts; the + 2 below skips them.
    ASSERT_TRUE(Whole.startsWith(First + QStringLiteral("\n\n"))) << Whole.toStdString();
    EXPECT_EQ(Whole.mid(First.size() + 2).trimmed(), QStringLiteral("Third page"));
    QFile File(Path);
    ASSERT_TRUE(File.open(QIODevice::ReadOnly));
    // With a limit of two, the blank second page still counts: the text is the first page, one
    // separator and nothing after it.
    EXPECT_EQ(pdf_text_of_bytes(File.readAll(), 2), First + QStringLiteral("\n"));

    const QString Blank = Folder.filePath(QStringLiteral("blank.pdf"));
    write_pdf(Blank, {QString(), QString(), QString()});
    // Three blank pages give two separators, and the single blank page below gives none.
    EXPECT_EQ(extract_text(Blank), QStringLiteral("\n\n"));
    write_pdf(Blank, {QString()});
    EXPECT_EQ(extract_text(Blank), QString());

    try {
        pdf_text_of_bytes("%PDF-1.4 nothing else");
        ADD_FAILURE() << "read";
    } catch (const PdfTextError& Error) {
        EXPECT_TRUE(Error.message().startsWith(QStringLiteral("This document could not be read as a PDF")))
            << Error.message().toStdString();
    }
}

// A call file is read within the proposal import's bounds: a page tree that lists one page
// over and over and a Word body of more paragraphs than a part may hold are refused in the
// readers' own words, made sentences, and the message names what was too much.
TEST(CallDocumentText, FilesBeyondTheImportBoundsAreRefusedWithTheLimit) {
    QTemporaryDir Folder;
    // The stream's Length is taken from this text and leaves out the line break before endstream.
    const QByteArray Content = "BT /F1 12 Tf 72 300 Td (Page) Tj ET";
    // Object 3 is the one page, named 100,000 times. The Count agrees with the list, yet the
    // expected refusal is about the repetition.
    const QByteArray SamePage = QByteArray("3 0 R ").repeated(100000);
    write_file(Folder.filePath(QStringLiteral("dag.pdf")),
               hand_written_pdf(
                   {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [" + SamePage + "] /Count 100000 >>",
                    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Resources << /Font << /F1 << "
                    "/Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >> /Contents 4 0 R >>",
                    "<< /Length " + QByteArray::number(Content.size()) + " >>\nstream\n" + Content + "\nendstream"}));
    // One paragraph over the bound. Each is a single empty element, so the element limit in the
    // same message is far from reached.
    write_file(Folder.filePath(QStringLiteral("many.docx")),
               docx_with_body(Folder, QByteArray("<w:p/>").repeated(MAX_PACKAGE_PARAGRAPHS + 1)));
    struct Case {
        const char* File;
        QString Expected;
    };
    const QList<Case> Cases = {
        {"dag.pdf",
         QStringLiteral("Its list of pages is damaged: it names a page, or a run of pages, more than once.")},
        {"many.docx", QStringLiteral("Its part word/document.xml holds more than 200,000 paragraphs or 1,000,000 "
                                     "elements.")},
    };
    for (const Case& Each : Cases) {
        try {
            extract_text(Folder.filePath(QString::fromLatin1(Each.File)));
            // Both readers' refusals must leave extract_text as the same type, unlike the missing
            // files above, whose errors keep their reader's own type.
            ADD_FAILURE() << Each.File << ": read";
        } catch (const DocumentRefusedError& Error) {
            EXPECT_EQ(Error.message(), Each.Expected);
        }
    }
}
