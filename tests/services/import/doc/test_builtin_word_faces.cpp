// Words set in bold or italic by hand inside a plain paragraph of an old Word file keep that
// look through the built-in reading: the plain Word document the import reads on sets exactly
// those words so, while the words of the page stay the file's words.

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTemporaryDir>

#include "services/import/doc/plain_docx_writer.h"
#include "services/import/doc/word97_reader.h"
#include "services/import/docx/docx_proposal_importer.h"
#include "tests/support/word97_fixture.h"

namespace {

const QByteArray BOLD = word97_sprm(0x0835, QByteArray(1, '\x01'));
const QByteArray ITALIC = word97_sprm(0x0836, QByteArray(1, '\x01'));

}  // namespace

TEST(BuiltInWordFaces, BoldAndItalicWordsInsideAPlainParagraphLandSo) {
    QTemporaryDir Folder;
    Word97Document Document;
    Document.Paragraphs = {
        {QStringLiteral("Reading camps"), 1, {}, {{QStringLiteral(" for"), ITALIC}}},
        {QStringLiteral("The team read "),
         0,
         {},
         {{QStringLiteral("Roads to Market"), ITALIC},
          {QStringLiteral(" and marked ")},
          {QStringLiteral("every district office"), BOLD},
          {QStringLiteral(" on the map.")}}},
        // Bold words that touch punctuation, and words both bold and italic.
        {QStringLiteral("Payment follows "),
         0,
         {},
         {{QStringLiteral("Annex 2"), BOLD},
          {QStringLiteral(", (")},
          {QStringLiteral("signed"), BOLD},
          {QStringLiteral(") within ")},
          {QStringLiteral("ten days"), BOLD + ITALIC},
          {QStringLiteral(".")}}},
        // A paragraph in bold throughout with one italic word.
        {QString(),
         0,
         {},
         {{QStringLiteral("All funds are audited by an "), BOLD},
          {QStringLiteral("outside"), BOLD + ITALIC},
          {QStringLiteral(" firm."), BOLD}}},
        {QStringLiteral("A plain closing line.")},
    };
    Document.add_row({QStringLiteral("Total"), QStringLiteral("1,200")}, word97_table_row({0, 2000, 4000}));
    Word97Paragraph& Cell = Document.Paragraphs[Document.Paragraphs.size() - 3];
    Cell.Text = QStringLiteral("Total");
    Cell.Runs = {{QStringLiteral(" due"), BOLD}, {QString(QChar(0x07))}};
    const QString Doc = Folder.filePath(QStringLiteral("camps.doc"));
    write_word97_document(Document, Doc);

    const ImportItems Items = read_word97_items(Doc);
    const QString Plain = Folder.filePath(QStringLiteral("camps-plain.docx"));
    write_items_as_docx(Items, Plain);
    QStringList Blocks;
    for (const proposal_import::Block& Block : DocxProposalImporter(Plain).load().Blocks) {
        // A cell's own look (its font and size) is no matter here.
        static const QRegularExpression SPAN(QStringLiteral("</?span[^>]*>"));
        Blocks << Block.Kind + u':' +
                      (Block.Kind == u"table" ? Block.Rows.value(0).join(u'|').remove(SPAN) : Block.Html);
    }
    // A heading keeps its own look rule; a table's cells stay plain.
    EXPECT_EQ(Blocks, QStringList({
                          "heading:<b>Reading camps for</b>",
                          "paragraph:The team read <i>Roads to Market</i> and marked <b>every district office</b> on "
                          "the map.",
                          "paragraph:Payment follows <b>Annex 2</b>, (<b>signed</b>) within <i><b>ten days</b></i>.",
                          "paragraph:<b>All funds are audited by an </b><i><b>outside</b></i><b> firm.</b>",
                          "paragraph:A plain closing line.",
                          "table:Total due|1,200",
                      }))
        << Blocks.join(u'\n').toStdString();

    // The words are the file's own: no mark is left in them.
    QStringList Texts;
    for (const ImportItem& Item : Items) {
        Texts << (Item.Kind == ITEM_TABLE ? Item.Rows.value(0).join(u'|') : Item.Text);
    }
    EXPECT_EQ(Texts,
              QStringList({"Reading camps for",
                           "The team read Roads to Market and marked every district office "
                           "on the map.",
                           "Payment follows Annex 2, (signed) within ten days.",
                           "All funds are audited by an outside firm.", "A plain closing line.", "Total due|1,200"}));
}
