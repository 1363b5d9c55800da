/*
 * Checks how the body of a fund document becomes plain text: PDF, Word and old Word bodies go
 * through fund_scrape::_text_from_body, and damaged ones must end in a FundPageError whose reason
 * is compared. The bodies are made on the spot, the Word ones by wrapping paragraph() fragments
 * with docx_of, and the old Word one by converting such a file. Two tests point TMPDIR at an empty
 * folder of their own and look there afterwards for leftovers.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include "services/exporters/docx_exporter.h"
#include "services/funders/fund_scrape.h"
#include "services/import/doc/import_file_types.h"
#include "services/package/docx_package.h"
#include "tests/support/external_tool.h"
#include "tests/support/pdf_fixtures.h"
#include "tests/support/temp_home.h"

namespace {

// A Word document whose body is BodyXml, written to Path and returned as bytes.
QByteArray docx_of(const QString& Path, const QByteArray& BodyXml) {
    // The blank folder supplies the rest of the package and the main part is replaced. BodyXml
    // goes in unescaped, so it must be well-formed and use the w prefix.
    DocxPackage Package = DocxPackage::from_folder(blank_docx_folder());
    Package.write_part(QStringLiteral("word/document.xml"),
                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document xmlns:w=\"http://schemas."
                       "openxmlformats.org/wordprocessingml/2006/main\"><w:body>" +
                           BodyXml + "</w:body></w:document>");
    Package.save(Path);
    QFile File(Path);
    // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(File.open(QIODevice::ReadOnly));
    return File.readAll();
}

// xml:space keeps the outer blanks, so " Budget " reaches the reader untrimmed.
QByteArray paragraph(const QByteArray& Text) {
    return "<w:p><w:r><w:t xml:space=\"preserve\">" + Text + "</w:t></w:r></w:p>";
}

// An empty result means no FundPageError was thrown; an exception of another kind passes through
// and fails the test.
QString reason_for(const QByteArray& Body, const QString& Kind) {
    try {
        fund_scrape::_text_from_body(Body, Kind);
    } catch (const FundPageError& Error) {
        return Error.Reason;
    }
    return QString();
}

TEST(FundDocuments, APdfGivesItsFirstThirtyPages) {
    QStringList Pages;
    for (int Number = 1; Number <= 45; ++Number) {
        Pages.append(QStringLiteral("Page%1").arg(Number));
    }
    Pages[1].clear();  // a page without text
    // MuPDF ends each page's text with a blank line; cleaning leaves one between pages.
    const QString Text = fund_scrape::_text_from_body(text_pages_pdf(Pages), BODY_PDF);
    EXPECT_TRUE(Text.startsWith(u"Page1\n\nPage3\n\nPage4\n")) << Text.left(40).toStdString();
    // The blank page 2 counts towards the thirty, so Page30 comes last and not Page31.
    EXPECT_TRUE(Text.endsWith(u"\nPage29\n\nPage30")) << Text.right(40).toStdString();
    EXPECT_FALSE(Text.contains(u"Page31"));
}

TEST(FundDocuments, AWordBodyGivesItsParagraphsAndTableRowsInReadingOrder) {
    QTemporaryDir Folder;
    const QByteArray Docx =
        docx_of(Folder.filePath("call.docx"), paragraph("Intro") + "<w:tbl><w:tr><w:tc>" + paragraph(" Budget ") +
                                                  "</w:tc><w:tc>" + paragraph(" ") + "</w:tc></w:tr></w:tbl>" +
                                                  paragraph("Outro") + paragraph(""));
    // The blank cell and the empty last paragraph add neither text nor further blank lines.
    EXPECT_EQ(fund_scrape::_text_from_body(Docx, BODY_DOCX), "Intro\n\nBudget\n\nOutro");
}

TEST(FundDocuments, DamagedDocumentsAreUnreadable) {
    TemporaryHome Home;
    QTemporaryDir Temporary;
    Home.set_env("TMPDIR", Temporary.path().toUtf8());
    // No converter on PATH: an old Word file cannot be converted.
    Home.set_env("PATH", Temporary.path().toUtf8());
    const QByteArray Zip("PK\x03\x04not really a zip", 22);
    EXPECT_EQ(reason_for("%PDF-1.7 broken", BODY_PDF), "unreadable");
    EXPECT_EQ(reason_for(Zip, BODY_DOCX), "unreadable");
    EXPECT_EQ(reason_for("\xD0\xCF\x11\xE0 not a Word file", BODY_DOC), "unreadable");
    // Hidden is asked for so that dot files count as leftovers too.
    EXPECT_TRUE(QDir(Temporary.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

TEST(FundDocuments, AnOldWordFileIsConvertedInAFolderThatGoesAfterwards) {
    if (LibreOfficeConverter::binary().isEmpty()) {
        GTEST_SKIP() << "soffice is not installed";
    }
    QTemporaryDir Folder;
    const QString Docx = Folder.filePath("call.docx");
    docx_of(Docx, paragraph("Community grants") + paragraph("Deadline: 30 June 2027"));
    QString Error;
    const QString Doc = soffice_convert(Docx, QStringLiteral("doc"), Folder.filePath("doc"), Folder.path(), &Error);
    ASSERT_FALSE(Doc.isEmpty()) << Error.toStdString();
    QFile DocFile(Doc);
    ASSERT_TRUE(DocFile.open(QIODevice::ReadOnly));
    const QByteArray Body = DocFile.readAll();

    // TMPDIR changes only after the sample has been converted, so files from that step cannot show
    // up in the last check.
    TemporaryHome Home;
    QTemporaryDir Temporary;
    Home.set_env("TMPDIR", Temporary.path().toUtf8());
    EXPECT_EQ(fund_scrape::_kind_of(QStringLiteral("https://x.org/call.doc"), QString(), Body), BODY_DOC);
    EXPECT_EQ(fund_scrape::_text_from_body(Body, BODY_DOC), "Community grants\n\nDeadline: 30 June 2027");
    EXPECT_TRUE(QDir(Temporary.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

}  // namespace
