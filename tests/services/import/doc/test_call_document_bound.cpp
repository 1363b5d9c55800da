#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "services/import/doc/document_text_extractor.h"
#include "tests/support/pdf_fixtures.h"
#include "tests/support/word_fixture.h"

namespace {

// PageCount A4 pages that all show one deflated page of 50 lines, about 4,000 characters.
QByteArray long_call_pdf(int PageCount) {
    QByteArray Text = "BT /F1 9 Tf 40 820 Td ";
    for (int Line = 0; Line < 50; ++Line) {
        Text += "(Applicants show their eligibility, their budget and their plan by the deadline.) Tj 0 -14 Td ";
    }
    Text += "ET";
    const QByteArray Packed = qCompress(Text, 9).mid(4);
    const int ContentObject = 3 + PageCount;
    QList<QByteArray> Objects = {"<< /Type /Catalog /Pages 2 0 R >>", {}};
    QByteArray Kids;
    for (int Page = 0; Page < PageCount; ++Page) {
        Kids += QByteArray::number(3 + Page) + " 0 R ";
        Objects.append(
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 << /Type "
            "/Font /Subtype /Type1 /BaseFont /Helvetica >> >> >> /Contents " +
            QByteArray::number(ContentObject) + " 0 R >>");
    }
    Objects[1] = "<< /Type /Pages /Kids [" + Kids + "] /Count " + QByteArray::number(PageCount) + " >>";
    Objects.append("<< /Length " + QByteArray::number(Packed.size()) + " /Filter /FlateDecode >>\nstream\n" + Packed +
                   "\nendstream");
    return hand_written_pdf(Objects);
}

}  // namespace

// A call document longer than a call can be is read only as far as the bound: its pages stop
// being read once their text passes it, and the text handed back is one character longer,
// so the caller tells the writer the file is too long without the rest being read.
TEST(CallDocumentText, AReadingStopsWhereTheCallTextBoundIsPassed) {
    QTemporaryDir Folder;
    ASSERT_TRUE(Folder.isValid());
    const QString Path = Folder.filePath(QStringLiteral("call.pdf"));
    QFile File(Path);
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    File.write(long_call_pdf(400));
    File.close();
    const QString Text = extract_text(Path);
    EXPECT_EQ(Text.size(), MAX_CALL_DOCUMENT_CHARS + 1);
    EXPECT_TRUE(Text.startsWith(QStringLiteral("Applicants show their eligibility"))) << Text.left(80).toStdString();
    // A document within the bound is read whole.
    QFile Short(Path);
    ASSERT_TRUE(Short.open(QIODevice::WriteOnly));
    Short.write(long_call_pdf(3));
    Short.close();
    const QString Whole = extract_text(Path);
    EXPECT_EQ(Whole.count(QStringLiteral("Applicants show")), 150);
}

// A Word call document is held to the same bound: its paragraphs, and the rows of a long
// table, stop being read once their text passes it, and the text handed back is one
// character longer than the bound; one within it is read whole.
TEST(CallDocumentText, AWordCallStopsBeingReadWhereTheBoundIsPassed) {
    QTemporaryDir Folder;
    ASSERT_TRUE(Folder.isValid());
    const QByteArray Sentence = "Applicants show their eligibility, their budget and their plan by the deadline.";
    const QByteArray Row =
        "<w:tr><w:tc>" + word_paragraph(Sentence) + "</w:tc><w:tc>" + word_paragraph("Yes") + "</w:tc></w:tr>";
    struct Case {
        const char* Name;
        QByteArray Body;
        qsizetype Expected;  // characters; MAX_CALL_DOCUMENT_CHARS + 1 when cut
        qsizetype Sentences;
    };
    const QList<Case> Cases = {
        {"long paragraphs", word_paragraph(Sentence).repeated(100000), MAX_CALL_DOCUMENT_CHARS + 1, -1},
        {"a long table", word_paragraph("Checklist") + "<w:tbl>" + Row.repeated(60000) + "</w:tbl>",
         MAX_CALL_DOCUMENT_CHARS + 1, -1},
        {"within the bound", word_paragraph(Sentence).repeated(150), -1, 150},
    };
    for (const Case& Item : Cases) {
        SCOPED_TRACE(Item.Name);
        const QString Text =
            extract_text(write_word_fixture({.Body = Item.Body}, Folder.filePath(QStringLiteral("call.docx"))));
        if (Item.Expected >= 0) {
            EXPECT_EQ(Text.size(), Item.Expected);
        }
        if (Item.Sentences >= 0) {
            EXPECT_EQ(Text.count(QString::fromLatin1(Sentence)), Item.Sentences);
        }
        EXPECT_TRUE(Text.contains(QStringLiteral("Applicants show their eligibility"))) << Text.left(80).toStdString();
    }
}

// A call sent as a Word template or a macro-enabled document is read as a .docx is.
TEST(CallDocumentText, ACallSentAsATemplateOrMacroEnabledFileIsRead) {
    QTemporaryDir Folder;
    ASSERT_TRUE(Folder.isValid());
    for (const char* Name : {"call.dotx", "call.docm", "call.dotm"}) {
        const QString Text = extract_text(write_word_fixture({.Body = word_paragraph("Deadline: 30 June 2027")},
                                                             Folder.filePath(QString::fromLatin1(Name))));
        EXPECT_TRUE(Text.contains(QStringLiteral("Deadline: 30 June 2027"))) << Name;
    }
}
