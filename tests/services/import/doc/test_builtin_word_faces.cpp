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
        // A note's reference between stretches: its number comes into the text.
        {QStringLiteral("Wells "),
         0,
         {},
         {{QStringLiteral("are dug"), BOLD},
          {QString(QChar(0x02)) + QStringLiteral(" in the ")},
          {QStringLiteral("dry season"), BOLD},
          {QStringLiteral(".")}}},
        {QStringLiteral("A plain closing line.")},
    };
    Document.Notes = {{false, QStringLiteral("April to June.")}};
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
                          "paragraph:Wells <b>are dug</b> [1] in the <b>dry season</b>.",
                          "paragraph:A plain closing line.",
                          "table:Total due|1,200",
                          "paragraph:Note 1: April to June.",
                      }))
        << Blocks.join(u'\n').toStdString();

    // The words are the file's own: no mark is left in them.
    QStringList Texts;
    for (const ImportItem& Item : Items) {
        Texts << (Item.Kind == ITEM_TABLE ? Item.Rows.value(0).join(u'|') : Item.Text);
    }
    EXPECT_EQ(Texts, QStringList({"Reading camps for",
                                  "The team read Roads to Market and marked every district office on the map.",
                                  "Payment follows Annex 2, (signed) within ten days.",
                                  "All funds are audited by an outside firm.", "Wells are dug [1] in the dry season.",
                                  "A plain closing line.", "Total due|1,200", "Note 1: April to June."}));
}

// The marks that carry a stretch's look from the reading to the items never reach a text:
// a paragraph keeps them as its looks, however they stand (one left open, a closing one with
// none open, one inside another), and every other item loses them.
TEST(BuiltInWordFaces, LookMarksBecomeAParagraphsLooksAndNothingElse) {
    const QString Bold = BOLD_OPEN;
    const QString Unbold = BOLD_CLOSE;
    const QString Italic = ITALIC_OPEN;
    const QString Unitalic = ITALIC_CLOSE;
    struct Case {
        const char* Name;
        QString Text;
        QString Expected;
        QList<ItemLook> Looks;
    };
    const QList<Case> Cases = {
        {"a stretch", "a " + Bold + "bold" + Unbold + " word", "a bold word", {{2, 4, true, false}}},
        {"left open", "plain " + Italic + "to the end", "plain to the end", {{6, 10, false, true}}},
        {"closed with none open", "plain" + Unbold + Unitalic + " text", "plain text", {}},
        {"one inside another",
         Bold + "bold " + Italic + "both" + Unitalic + Unbold + " plain",
         "bold both plain",
         {{0, 5, true, false}, {5, 4, true, true}}},
        {"trimmed with the text",
         QStringLiteral("  ") + Bold + " lead" + Unbold + " rest ",
         "lead rest",
         {{0, 4, true, false}}},
        {"only marks", Bold + Unbold, "", {}},
    };
    for (const Case& Item : Cases) {
        const ImportItems Taken = take_heading_marks({ImportItem::paragraph(Item.Text)});
        ImportItems Expected;
        if (!Item.Expected.isEmpty()) {
            Expected = {ImportItem::paragraph(Item.Expected)};
            Expected[0].Looks = Item.Looks;
        }
        EXPECT_EQ(Taken, Expected) << Item.Name;
    }
    const ImportItems Others = take_heading_marks({ImportItem::paragraph(heading_mark(2) + Bold + "Aims" + Unbold),
                                                   ImportItem::table({{"a " + Bold + "b" + Unbold}})});
    EXPECT_EQ(Others, ImportItems({ImportItem::heading(2, "Aims"), ImportItem::table({{"a b"}})}));
}
