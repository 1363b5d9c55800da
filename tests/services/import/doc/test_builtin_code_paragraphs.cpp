// A code sample in an old Word file stays a code paragraph through the built-in reading:
// lines that begin "* " in a code style (or a style based on one) or set wholly in a
// monospaced face are no bullets on the Word document the import reads on, while a plain
// "* item" line is still taken for one.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "services/import/doc/plain_docx_writer.h"
#include "services/import/doc/word97_reader.h"
#include "services/import/docx/docx_proposal_importer.h"
#include "tests/support/word97_fixture.h"

TEST(BuiltInCodeParagraphs, CodeLinesStayParagraphsAndAPlainStarLineIsABullet) {
    QTemporaryDir Folder;
    Word97Document Document;
    Document.Fonts = {QStringLiteral("Times New Roman"), QStringLiteral("Courier New")};
    Document.Styles = {{QStringLiteral("Source Code")}, {QStringLiteral("Shell Sample")}};
    Document.Styles[1].BasedOn = Document.style(QStringLiteral("Source Code"));
    Document.Paragraphs = {
        {QStringLiteral("Lists are written with a star before each item:")},
        {QStringLiteral("* one"), Document.style(QStringLiteral("Source Code"))},
        {QStringLiteral("* two"), Document.style(QStringLiteral("Shell Sample"))},
        {QString(), 0, {}, {{QStringLiteral("* three"), word97_font(1)}}},
        {QStringLiteral("* item")},
    };
    const QString Doc = Folder.filePath(QStringLiteral("manual.doc"));
    write_word97_document(Document, Doc);
    const QString Plain = Folder.filePath(QStringLiteral("manual-plain.docx"));
    write_items_as_docx(read_word97_items(Doc), Plain);

    QStringList Blocks;
    for (const proposal_import::Block& Block : DocxProposalImporter(Plain).load().Blocks) {
        Blocks << Block.Kind + u':' + Block.PlainText;
    }
    EXPECT_EQ(Blocks, QStringList({"paragraph:Lists are written with a star before each item:", "paragraph:* one",
                                   "paragraph:* two", "paragraph:* three", "bullet:item"}));
}
