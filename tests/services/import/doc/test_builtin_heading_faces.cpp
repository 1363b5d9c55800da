// The built-in readers of old Word and RTF files keep a heading's bold and italic, as the
// Word reader does: a Word file with a bold italic heading style and a bold one, saved as .doc
// and as RTF by LibreOffice, read by the program's own readers and written out as the plain
// Word document the import reads on.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "services/import/doc/import_text_readers.h"
#include "services/import/doc/plain_docx_writer.h"
#include "services/import/doc/word97_reader.h"
#include "services/package/docx_package.h"
#include "tests/support/external_tool.h"
#include "tests/support/word_fixture.h"

namespace {

const QByteArray STYLES =
    "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/></w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"Heading1\"><w:name w:val=\"heading 1\"/><w:basedOn w:val=\"Normal\"/>"
    "<w:pPr><w:outlineLvl w:val=\"0\"/></w:pPr><w:rPr><w:b/><w:i/><w:sz w:val=\"32\"/></w:rPr></w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"Heading2\"><w:name w:val=\"heading 2\"/><w:basedOn w:val=\"Normal\"/>"
    "<w:pPr><w:outlineLvl w:val=\"1\"/></w:pPr><w:rPr><w:b/></w:rPr></w:style>";

const QByteArray BODY = word_paragraph("1. Founding", "<w:pStyle w:val=\"Heading1\"/>") +
                        "<w:p><w:r><w:t xml:space=\"preserve\">The trust was founded in the </w:t></w:r><w:r>"
                        "<w:rPr><w:i/></w:rPr><w:t>Lango</w:t></w:r><w:r><w:t xml:space=\"preserve\"> district in "
                        "2004 by six teachers.</w:t></w:r></w:p>" +
                        word_paragraph("1.1 The first school", "<w:pStyle w:val=\"Heading2\"/>") +
                        word_paragraph("The first reading club met under a tree beside the market.");

QStringList headings_with_faces(const ImportItems& Items) {
    QStringList Lines;
    for (const ImportItem& Item : Items) {
        if (Item.Kind == ITEM_HEADING) {
            Lines << QStringLiteral("h%1%2%3:%4")
                         .arg(Item.Level)
                         .arg(Item.IsBold ? " bold" : "", Item.IsItalic ? " italic" : "", Item.Text);
        }
    }
    return Lines;
}

}  // namespace

TEST(BuiltInHeadingFaces, ABoldItalicHeadingKeepsBothOnTheDocAndRtfRoads) {
    QTemporaryDir Folder;
    const QString Docx = write_word_fixture({.Body = BODY, .Styles = STYLES}, Folder.filePath("founding.docx"));
    for (const QString& Format : {QStringLiteral("doc"), QStringLiteral("rtf")}) {
        SCOPED_TRACE(Format.toStdString());
        QString Error;
        const QString Made = soffice_convert(Docx, Format, Folder.filePath(Format), Folder.path(), &Error);
        ASSERT_FALSE(Made.isEmpty()) << Error.toStdString();
        QFile File(Made);
        ASSERT_TRUE(File.open(QIODevice::ReadOnly));
        const ImportItems Items =
            Format == u"doc" ? read_word97_items(Made) : import_text_readers::_rtf_items(File.readAll());
        EXPECT_EQ(headings_with_faces(Items),
                  QStringList({"h1 bold italic:1. Founding", "h2 bold:1.1 The first school"}));
        // An italic word inside a paragraph leaves no mark in its text.
        for (const ImportItem& Item : Items) {
            EXPECT_FALSE(Item.Text.contains(ITALIC_MARK) || Item.Text.contains(BOLD_MARK)) << Item.Text.toStdString();
        }

        // The Word document the import reads on sets the headings' words so.
        const QString Plain = Folder.filePath(Format + QStringLiteral("-plain.docx"));
        write_items_as_docx(Items, Plain);
        const QString Main = QString::fromUtf8(DocxPackage::open(Plain).read_part(QStringLiteral("word/document.xml")));
        EXPECT_TRUE(Main.contains(QStringLiteral("<w:rPr><w:b/><w:i/></w:rPr><w:t xml:space=\"preserve\">1. Founding")))
            << Main.toStdString();
        EXPECT_TRUE(Main.contains(QStringLiteral("<w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">1.1 The first")))
            << Main.toStdString();
    }
}

// A .doc as Word's own layout holds a look set by hand (LibreOffice writes the words' own
// properties as Word does): a paragraph set in bold by hand, and one in italic, land so; a
// paragraph with one italic word, a heading whose bold the writer turned off, a paragraph
// bold through its style only and the document's title (never a section's heading) stay
// plain.
TEST(BuiltInHeadingFaces, AParagraphSetInBoldByHandLandsBoldFromADoc) {
    QTemporaryDir Folder;
    const auto run = [](const QByteArray& Look, const QByteArray& Text) {
        return "<w:r><w:rPr>" + Look + "</w:rPr><w:t xml:space=\"preserve\">" + Text + "</w:t></w:r>";
    };
    const QByteArray Body =
        "<w:p>" + run("<w:b/>", "Corporate Insolvency - Proxies") + "</w:p>" +
        word_paragraph("A creditor may appoint a proxy in writing before the meeting.") + "<w:p>" +
        run("<w:i/>", "Notice goes to every creditor ten days ahead.") + "</w:p>" + "<w:p>" +
        run("", "The meeting is held in the ") + run("<w:i/>", "Lango") + run("", " district office.") + "</w:p>" +
        "<w:p><w:pPr><w:pStyle w:val=\"Heading2\"/></w:pPr>" + run("<w:b w:val=\"0\"/>", "Individual mandates") +
        "</w:p>" + word_paragraph("Each mandate is signed by the creditor.") +
        word_paragraph("Proxies in brief", "<w:pStyle w:val=\"Strong\"/>") +
        "<w:p><w:pPr><w:pStyle w:val=\"Title\"/></w:pPr>" + run("<w:b/>", "Creditors' guide") + "</w:p>";
    const QByteArray Styles =
        STYLES +
        "<w:style w:type=\"paragraph\" w:styleId=\"Strong\"><w:name w:val=\"Strong Line\"/>"
        "<w:basedOn w:val=\"Normal\"/><w:rPr><w:b/></w:rPr></w:style>"
        "<w:style w:type=\"paragraph\" w:styleId=\"Title\"><w:name w:val=\"Title\"/><w:basedOn w:val=\"Normal\"/>"
        "<w:rPr><w:sz w:val=\"56\"/></w:rPr></w:style>";
    const QString Docx = write_word_fixture({.Body = Body, .Styles = Styles}, Folder.filePath("insolvency.docx"));
    QString Error;
    const QString Doc = soffice_convert(Docx, QStringLiteral("doc"), Folder.filePath("doc"), Folder.path(), &Error);
    ASSERT_FALSE(Doc.isEmpty()) << Error.toStdString();
    QStringList Looks;
    for (const ImportItem& Item : read_word97_items(Doc)) {
        Looks << QStringLiteral("%1%2%3: %4")
                     .arg(Item.Kind, Item.IsBold ? " bold" : "", Item.IsItalic ? " italic" : "", Item.Text);
    }
    EXPECT_EQ(Looks,
              QStringList({"p bold: Corporate Insolvency - Proxies",
                           "p: A creditor may appoint a proxy in writing before the meeting.",
                           "p italic: Notice goes to every creditor ten days ahead.",
                           "p: The meeting is held in the Lango district office.", "h: Individual mandates",
                           "p: Each mandate is signed by the creditor.", "p: Proxies in brief", "p: Creditors' guide"}))
        << Looks.join(u'\n').toStdString();
}

// An RTF paragraph's switches tell only how its first words are set: a paragraph that opens
// with a bold label is written out plain, not bold throughout.
TEST(BuiltInHeadingFaces, AnRtfParagraphOpeningInBoldIsWrittenPlain) {
    QTemporaryDir Folder;
    const ImportItems Items = import_text_readers::_rtf_items(
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard{\\b Budget:} the costs of the second year rise by a tenth because "
        "of the new field office.\\par}");
    const QString Plain = Folder.filePath(QStringLiteral("plain.docx"));
    write_items_as_docx(Items, Plain);
    const QString Main = QString::fromUtf8(DocxPackage::open(Plain).read_part(QStringLiteral("word/document.xml")));
    EXPECT_TRUE(Main.contains(QStringLiteral("Budget: the costs"))) << Main.toStdString();
    EXPECT_FALSE(Main.contains(QStringLiteral("<w:b/>"))) << Main.toStdString();
}
