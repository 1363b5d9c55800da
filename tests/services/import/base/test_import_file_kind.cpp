#include <gtest/gtest.h>
#include <zip.h>

#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "services/import/base/import_file_kind.h"
#include "services/import/doc/plain_docx_writer.h"
#include "tests/support/ole_fixture.h"
#include "tests/support/pdf_form_fixture.h"
#include "tests/support/word_fixture.h"

extern "C" {
#include <mupdf/pdf.h>
}

namespace {

const QString NOT_OPENED = QStringLiteral("That file could not be opened. Check it still exists and try again.");
const QString EMPTY = QStringLiteral("That file is empty. Choose the proposal, template or outline file again.");
const QString TOO_LARGE =
    QStringLiteral("That file is larger than 50 MB. Save a copy without large pictures, or split it, and import that.");
const QString NOT_A_DOCUMENT = QStringLiteral(
    "This file is damaged or is not a Word, RTF or PDF file. Tallowmere imports .docx, .doc, .rtf and .pdf files "
    "\u2014 open it in Word and save it as .docx or PDF, then import that copy.");
// "%1" stands for the file's name.
const QString OPEN_DOCUMENT = QStringLiteral(
    "\u201C%1\u201D is an OpenDocument text file (.odt). Open it in LibreOffice or Word and save it as .docx, then "
    "import that.");
const QString WORD_PERFECT = QStringLiteral(
    "\u201C%1\u201D is a WordPerfect file (.wpd). Open it in WordPerfect, LibreOffice or Word and save it as .docx, "
    "then import that.");
const QString PLAIN_TEXT = QStringLiteral(
    "\u201C%1\u201D is a plain text file. Paste its text into a new proposal, or open it in Word and save it as "
    ".docx, then import that.");
const QString NOT_RTF = QStringLiteral(
    "\u201C%1\u201D starts as an RTF file does, but its \u201C{\\rtf1\u201D header and its paragraph marks are "
    "missing: it may be damaged, or it is another kind of file. Open it in the program that made it and save it as "
    ".docx or PDF, then import that copy.");
const QString LOCKED_PDF =
    QStringLiteral("This PDF is password-protected. Open it, save an unprotected copy, and import that.");
const QString LOCKED_OFFICE = QStringLiteral(
    "\u201C%1\u201D is protected with a password. Open it in Word, save a copy without the password, and import "
    "that copy.");

void write_file(const QString& Path, const QByteArray& Bytes) {
    QFile File(Path);
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    File.write(Bytes);
}

// A file of Size bytes that holds no data (sparse), so the size tests cost no disk.
void write_sparse(const QString& Path, qint64 Size) {
    QFile File(Path);
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    ASSERT_TRUE(File.resize(Size));
}

// An archive of the members, in order, each holding its bytes.
void write_zip(const QString& Path, const QList<std::pair<const char*, QByteArray>>& Members) {
    int Error = 0;
    zip_t* Archive = zip_open(QFile::encodeName(Path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &Error);
    ASSERT_NE(Archive, nullptr);
    for (const auto& [Name, Content] : Members) {
        zip_source_t* Source =
            zip_source_buffer(Archive, Content.constData(), static_cast<zip_uint64_t>(Content.size()), 0);
        zip_file_add(Archive, Name, Source, ZIP_FL_ENC_UTF_8);
    }
    ASSERT_EQ(zip_close(Archive), 0);
}

void write_zip(const QString& Path, const char* MemberName) {
    write_zip(Path, {{MemberName, "<x/>"}});
}

// The PDF at Input saved encrypted at Output with the two passwords (either may be empty).
void encrypt_pdf(const QString& Input, const QString& Output, const char* UserPassword, const char* OwnerPassword) {
    fz_context* Ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
    pdf_document* Document = nullptr;
    bool IsSaved = false;
    fz_var(Document);
    fz_try(Ctx) {
        Document = pdf_open_document(Ctx, QFile::encodeName(Input).constData());
        pdf_write_options Options = pdf_default_write_options;
        Options.do_encrypt = PDF_ENCRYPT_AES_256;
        Options.permissions = PDF_PERM_PRINT;
        qstrncpy(Options.upwd_utf8, UserPassword, sizeof(Options.upwd_utf8));
        qstrncpy(Options.opwd_utf8, OwnerPassword, sizeof(Options.opwd_utf8));
        pdf_save_document(Ctx, Document, QFile::encodeName(Output).constData(), &Options);
        IsSaved = true;
    }
    fz_always(Ctx) {
        pdf_drop_document(Ctx, Document);
    }
    fz_catch(Ctx) {}
    fz_drop_context(Ctx);
    ASSERT_TRUE(IsSaved);
}

struct G1Case {
    const char* Name;
    std::function<void(const QString& Path)> Make;
    FileCheck Expected;
};

TEST(ImportFileCheck, EachFileGetsItsVerdict) {
    QTemporaryDir Folder;
    const QString Pdf = Folder.filePath("plain.pdf");
    write_pdf_form(Pdf, {});
    QByteArray PdfBytes;
    {
        QFile File(Pdf);
        ASSERT_TRUE(File.open(QIODevice::ReadOnly));
        PdfBytes = File.readAll();
    }
    const QString Docx = Folder.filePath("real.docx");
    write_items_as_docx({ImportItem::paragraph("Hello")}, Docx);
    QByteArray DocxBytes;
    {
        QFile File(Docx);
        ASSERT_TRUE(File.open(QIODevice::ReadOnly));
        DocxBytes = File.readAll();
    }
    const auto Bytes = [](const QByteArray& Content) {
        return [Content](const QString& Path) { write_file(Path, Content); };
    };
    const auto Accept = [&](const QString& Kind) { return FileCheck{Kind, true, QString()}; };
    const FileCheck Refused{KIND_UNKNOWN, false, NOT_A_DOCUMENT};
    const std::vector<G1Case> Cases = {
        {"empty", Bytes(""), {KIND_UNKNOWN, false, EMPTY}},
        // Exactly the limit passes the size test; its zero bytes are then no document.
        {"exactly the limit", [](const QString& P) { write_sparse(P, MAX_IMPORT_FILE_BYTES); }, Refused},
        {"one byte over",
         [](const QString& P) { write_sparse(P, MAX_IMPORT_FILE_BYTES + 1); },
         {KIND_UNKNOWN, false, TOO_LARGE}},
        {"missing", [](const QString&) {}, {KIND_UNKNOWN, false, NOT_OPENED}},
        {"picture named .docx", Bytes(QByteArray("\xFF\xD8\xFF\xE0\x00\x10JFIF", 10) + QByteArray(200, 'j')), Refused},
        {"zip without a document", [](const QString& P) { write_zip(P, "content.xml"); }, Refused},
        {"file starting PK that is no archive", Bytes("PK\x03\x04 broken"), Refused},
        {"compound file without a document",
         [](const QString& P) {
             write_ole_file(P, {{"Workbook", QByteArray(600, 'w')}});
         },
         Refused},
        {"compound file with a document",
         [](const QString& P) {
             write_ole_file(P, {{"WordDocument", QByteArray(600, 'w')}});
         },
         Accept(KIND_DOC)},
        {"a real DOCX named .pdf", Bytes(DocxBytes), Accept(KIND_DOCX)},
        {"a DOCX whose main part the package relationship names elsewhere",
         [](const QString& P) {
             write_word_fixture({.Body = word_paragraph("Hello"), .MainPart = QStringLiteral("content/main.xml")}, P);
         },
         Accept(KIND_DOCX)},
        {"a spreadsheet package",
         [](const QString& P) {
             write_word_fixture({.MainPart = QStringLiteral("xl/workbook.xml"),
                                 .MainContentType = QStringLiteral(
                                     "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml")},
                                P);
         },
         Refused},
        {"byte-order mark and blank line before rtf", Bytes("\xEF\xBB\xBF\r\n{\\rtf1 Hello}"), Accept(KIND_RTF)},
        {"RTF header in capitals", Bytes("{\\RTF1 Hello}"), {KIND_UNKNOWN, false, NOT_RTF}},
        // A fragment of RTF a program wrote without the document's header is read as RTF.
        {"RTF paragraphs without the header",
         Bytes("{\\pard \\ql \\f0 \\fs24 Wells of the valley:\\par}\n{\n\\trowd \\trgaph120\\cellx2160\n"
               "{\\pard\\intbl Pumps\\cell}\\row}"),
         Accept(KIND_RTF)},
        {"html in capitals after a blank line", Bytes("\n\n<HTML><BODY>Hi</BODY></HTML>"), Accept(KIND_HTML)},
        {"doctype", Bytes("<!DOCTYPE html><p>Hi</p>"), Accept(KIND_HTML)},
        {"Word namespace, html tag past 600 bytes",
         Bytes("<?xml version=\"1.0\"?><x xmlns:w=\"urn:schemas-microsoft-com:office:word\">" + QByteArray(700, ' ') +
               "<html>"),
         Accept(KIND_HTML)},
        {"html tag past 600 bytes alone", Bytes("<div>" + QByteArray(700, 'a') + "<html>"), Refused},
        {"%PDF after 500 bytes", Bytes(QByteArray(500, 'x') + PdfBytes), Accept(KIND_PDF)},
        {"%PDF ending past 1024 bytes", Bytes(QByteArray(1021, 'x') + "%PDF-1.4"), Refused},
        {"%pdf in small letters", Bytes("%pdf-1.4\n"), Refused},
        {"PDF", Bytes(PdfBytes), Accept(KIND_PDF)},
        {"PDF the reader cannot parse", Bytes("%PDF-1.4 nothing more"), Accept(KIND_PDF)},
        {"PDF with a user password",
         [&](const QString& P) { encrypt_pdf(Pdf, P, "secret", "owner"); },
         {KIND_PDF, false, LOCKED_PDF}},
        {"PDF with an owner password only", [&](const QString& P) { encrypt_pdf(Pdf, P, "", "owner"); },
         Accept(KIND_PDF)},
    };
    int Index = 0;
    for (const G1Case& Case : Cases) {
        const QString Path = Folder.filePath(QStringLiteral("case%1.doc").arg(Index++));
        Case.Make(Path);
        const FileCheck Got = check_import_file(Path);
        const FileCheck& Expected = Case.Expected;
        EXPECT_EQ(Got.Kind, Expected.Kind) << Case.Name;
        EXPECT_EQ(Got.IsAccepted, Expected.IsAccepted) << Case.Name;
        EXPECT_EQ(Got.Message, Expected.Message.contains(QStringLiteral("%1"))
                                   ? Expected.Message.arg(QFileInfo(Path).fileName())
                                   : Expected.Message)
            << Case.Name;
        if (Expected.IsAccepted) {
            EXPECT_EQ(detect_file_kind(Path), Expected.Kind) << Case.Name;
        }
    }
}

// A document of a kind the import does not read, but that is neither damaged nor unknown, is
// told what it is and how to bring its text in; markup and binary files that are no such
// kind keep the general refusal.
TEST(ImportFileCheck, AFileOfAnotherKindIsToldWhatItIsAndWhatToDo) {
    const auto Bytes = [](const QByteArray& Content) {
        return [Content](const QString& Path) { write_file(Path, Content); };
    };
    const auto open_document = [](const QByteArray& MediaType) {
        return [MediaType](const QString& Path) {
            write_zip(Path, {{"mimetype", MediaType},
                             {"content.xml", "<office:document-content/>"},
                             {"META-INF/manifest.xml", "<manifest:manifest/>"}});
        };
    };
    // WordPerfect's prefix: its mark, where the document starts, the product and the file type.
    const QByteArray WordPerfect = QByteArray("\xFFWPC\x4C\x02\x00\x00\x01\x0A\x02\x01\x00\x00", 16) +
                                   QByteArray(300, '\0') + "Proposal for the water project";
    QByteArray Utf16 = QByteArray("\xFF\xFE", 2);
    for (const QChar Character : QStringLiteral("Proposal\r\nWe will build twelve wells.\r\n")) {
        Utf16 += static_cast<char>(Character.unicode() & 0xFF);
        Utf16 += static_cast<char>(Character.unicode() >> 8);
    }
    struct Case {
        const char* Name;
        std::function<void(const QString& Path)> Make;
        QString Message;
    };
    const std::vector<Case> Cases = {
        {"an OpenDocument text", open_document("application/vnd.oasis.opendocument.text"), OPEN_DOCUMENT},
        {"an OpenDocument spreadsheet", open_document("application/vnd.oasis.opendocument.spreadsheet"),
         NOT_A_DOCUMENT},
        {"a WordPerfect document", Bytes(WordPerfect), WORD_PERFECT},
        {"plain text", Bytes("Proposal\nWe will build twelve wells in Dhading.\n"), PLAIN_TEXT},
        {"Markdown", Bytes("# Proposal\n\n## Activities\n\n- Wells\n- Latrines\n\t* for *two* schools\n"), PLAIN_TEXT},
        {"UTF-8 text with a byte-order mark",
         Bytes("\xEF\xBB\xBFR\xC3\xA9sum\xC3\xA9 du projet \xE2\x80\x94 eau potable\r\n"), PLAIN_TEXT},
        {"Windows text",
         Bytes("The \x93"
               "Clean Water\x94 project\r\n\x0C"),
         PLAIN_TEXT},
        {"UTF-16 text", Bytes(Utf16), PLAIN_TEXT},
        // Word keeps a document saved with a password as an encrypted package in a compound file,
        // some writers with an old Word document's stream beside it that holds no text of its own.
        {"a Word file saved with a password",
         [](const QString& P) {
             write_ole_file(P, {{"EncryptionInfo", QByteArray(600, 'i')}, {"EncryptedPackage", QByteArray(4096, 'e')}});
         },
         LOCKED_OFFICE},
        {"a Word file saved with a password beside a Word document's stream",
         [](const QString& P) {
             write_ole_file(P, {{"WordDocument", QByteArray(600, 'w')},
                                {"EncryptionInfo", QByteArray(600, 'i')},
                                {"EncryptedPackage", QByteArray(4096, 'e')}});
         },
         LOCKED_OFFICE},
        // A long text cut inside a character by the look at its start is still text.
        {"long UTF-8 text", Bytes("a" + QByteArray("\xC3\xA9").repeated(3000)), PLAIN_TEXT},
        {"XML", Bytes("<?xml version=\"1.0\"?><document><p>Hello</p></document>"), NOT_A_DOCUMENT},
        {"TeX in braces", Bytes("{\\bf Proposal for the wells} We will build twelve wells.\n"), NOT_RTF},
        {"a file of control bytes", Bytes("Proposal\x01\x02\x03\x04 more"), NOT_A_DOCUMENT},
    };
    QTemporaryDir Folder;
    int Index = 0;
    for (const Case& Item : Cases) {
        const QString Path = Folder.filePath(QStringLiteral("case%1.docx").arg(Index++));
        Item.Make(Path);
        const FileCheck Got = check_import_file(Path);
        const QString Expected =
            Item.Message.contains(QStringLiteral("%1")) ? Item.Message.arg(QFileInfo(Path).fileName()) : Item.Message;
        EXPECT_EQ(Got.Message, Expected) << Item.Name;
        EXPECT_EQ(Got.Kind, KIND_UNKNOWN) << Item.Name;
        EXPECT_FALSE(Got.IsAccepted) << Item.Name;
    }
}

TEST(ImportFileCheck, AFileThatCannotBeReadIsNoDocument) {
    QTemporaryDir Folder;
    const QString Locked = Folder.filePath("locked.rtf");
    write_file(Locked, "{\\rtf1 Hello}");
    QFile::setPermissions(Locked, QFileDevice::WriteOwner);
    if (::geteuid() != 0) {  // root reads it all the same
        EXPECT_EQ(check_import_file(Locked), (FileCheck{KIND_UNKNOWN, false, NOT_A_DOCUMENT}));
    }
    EXPECT_EQ(detect_file_kind(Folder.path()), KIND_UNKNOWN);
    EXPECT_EQ(detect_file_kind(Folder.filePath("missing.doc")), KIND_UNKNOWN);
    EXPECT_EQ(check_import_file(Folder.path()).Message, NOT_A_DOCUMENT);
}

}  // namespace

// The Import dialog offers every kind the readers take: a proposal LibreOffice saved as
// DOCX, DOC, RTF and PDF is accepted by the first checks, and the dialog's first filter and
// the offered name endings list its ending.
TEST(ImportDialogFilter, ListsEveryKindTheReadersTake) {
    const QString Folder = QStringLiteral(TALLOWMERE_TEST_DATA_DIR "/golden/roads/sub_sections/");
    const QString AllKinds = IMPORT_FILE_DIALOG_FILTER.section(QStringLiteral(";;"), 0, 0);
    for (const char* Ending : {"docx", "doc", "rtf", "pdf"}) {
        const QString Path = Folder + QStringLiteral("source.") + QLatin1String(Ending);
        SCOPED_TRACE(Path.toStdString());
        EXPECT_TRUE(check_import_file(Path).IsAccepted) << check_import_file(Path).Message.toStdString();
        EXPECT_TRUE(SUPPORTED_IMPORT_EXTENSIONS.contains(u'.' + QLatin1String(Ending)));
        EXPECT_TRUE(AllKinds.contains(QStringLiteral("*.") + QLatin1String(Ending) + u' ') ||
                    AllKinds.contains(QStringLiteral("*.") + QLatin1String(Ending) + u')'))
            << AllKinds.toStdString();
    }
}
