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
