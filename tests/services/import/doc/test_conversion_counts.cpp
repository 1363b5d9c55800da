// The word counts that decide whether a converter's reading of an old Word or RTF file is
// faithful: the source's, from the built-in reading, and the converted document's.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <functional>

#include "services/import/doc/import_file_types.h"
#include "services/import/doc/import_text_readers.h"
#include "services/import/docx/docx_proposal_importer.h"
#include "tests/support/picture_bytes.h"
#include "tests/support/word97_fixture.h"
#include "tests/support/word_fixture.h"
#include "utils/text_utils.h"

// A converter's reading holds the endnotes the source counts, as it holds its footnotes.
TEST(ConversionCounts, AConvertedDocumentCountsItsFootnotesAndEndnotes) {
    QTemporaryDir Folder;
    const WordFixture Fixture{
        .Body =
            "<w:p><w:r><w:t>Two words</w:t></w:r><w:r><w:footnoteReference w:id=\"1\"/></w:r>"
            "<w:r><w:endnoteReference w:id=\"1\"/></w:r></w:p>",
        .Footnotes = "<w:footnote w:id=\"1\"><w:p><w:r><w:t>three more words</w:t></w:r></w:p></w:footnote>",
        .Endnotes =
            "<w:endnote w:type=\"separator\" w:id=\"0\"><w:p><w:r><w:t>never</w:t></w:r></w:p></w:endnote>"
            "<w:endnote w:id=\"1\"><w:p><w:r><w:t>and four words more</w:t></w:r></w:p></w:endnote>"};
    EXPECT_EQ(docx_word_count(write_word_fixture(Fixture, Folder.filePath(QStringLiteral("notes.docx")))), 9);
}

// A converter's reading of a table nested in a cell, or of a cell's content control, counts
// their words once, as the source's reading does.
TEST(ConversionCounts, AConvertedDocumentCountsNestedTablesAndControlsInCellsOnce) {
    QTemporaryDir Folder;
    const QByteArray Inner =
        "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>Year 1</w:t></w:r></w:p></w:tc><w:tc><w:p><w:r>"
        "<w:t>EUR 12,000</w:t></w:r></w:p></w:tc></w:tr></w:tbl>";
    const WordFixture Fixture{
        .Body = "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>Treatment plants</w:t></w:r></w:p></w:tc><w:tc>" + Inner +
                "<w:sdt><w:sdtContent><w:p><w:r><w:t>Total 12,000</w:t></w:r></w:p></w:sdtContent></w:sdt>"
                "<w:p/></w:tc></w:tr></w:tbl>"};
    EXPECT_EQ(docx_word_count(write_word_fixture(Fixture, Folder.filePath(QStringLiteral("nested.docx")))), 8);
}

namespace {

// A budget row whose second cell holds a table of two rows, with the plain copy writers add
// for readers that know no nested tables.
const QByteArray NESTED_RTF =
    "{\\rtf1\\ansi\n"
    "\\trowd\\cellx3000\\cellx8000\n"
    "\\pard\\intbl Treatment plants\\cell\n"
    "\\pard\\intbl\\itap2 Year 1\\nestcell EUR 12,000\\nestcell\n"
    "{\\*\\nesttableprops\\trowd\\cellx5000\\cellx8000\\nestrow}\n"
    "{\\nonesttables Year 1 EUR 12,000\\par}\n"
    "\\pard\\intbl\\itap2 Year 2\\nestcell EUR 4,000\\nestcell\n"
    "{\\*\\nesttableprops\\trowd\\cellx5000\\cellx8000\\nestrow}\n"
    "{\\nonesttables Year 2 EUR 4,000\\par}\n"
    "\\pard\\intbl\\itap1 Total 16,000\\cell\n"
    "\\row\n"
    "\\pard After the table\\par\n"
    "}";

// Writes Bytes to Name in Folder and returns its path.
QString written(const QTemporaryDir& Folder, const QString& Name, const QByteArray& Bytes) {
    const QString Path = Folder.filePath(Name);
    QFile File(Path);
    EXPECT_TRUE(File.open(QIODevice::WriteOnly));
    File.write(Bytes);
    return Path;
}

}  // namespace

// A nested table's words count once, its plain copy for other readers not at all, and its
// cells stay apart in the built-in reading.
TEST(ConversionCounts, ANestedRtfTableCountsOnceAndKeepsItsCellsApart) {
    QTemporaryDir Folder;
    const QString Path = written(Folder, QStringLiteral("budget.rtf"), NESTED_RTF);
    EXPECT_EQ(raw_word_count(Path), 15);
    const ImportItems Items = import_text_readers::_rtf_items(NESTED_RTF);
    ASSERT_FALSE(Items.isEmpty());
    ASSERT_EQ(Items.first().Rows.size(), 1);
    const QStringList Row = Items.first().Rows.first();
    ASSERT_EQ(Row.size(), 2);
    EXPECT_EQ(Row.at(0), "Treatment plants");
    EXPECT_EQ(collapse_whitespace(Row.at(1)), "Year 1 EUR 12,000 Year 2 EUR 4,000 Total 16,000");
}

// The built-in reading of an RTF file brings its PNG and JPEG pictures in where they stand,
// each once though the writer stored a copy for older readers, at the size the file gives;
// it says how many others it left out (a metafile, a picture in a table cell).
TEST(ConversionCounts, TheBuiltInRtfReadingBringsItsPicturesAndNamesTheRest) {
    const QByteArray Png =
        "{\\pict\\pngblip\\picw40\\pich20\\picwgoal1440\\pichgoal720 " + png_bytes(40, 20).toHex() + "}";
    const QByteArray Metafile = "{\\pict\\wmetafile8\\picw10\\pich10 0100090000}";
    const QByteArray Rtf = "{\\rtf1\\ansi\\pard Our wells\\par {\\*\\shppict" + Png + "}{\\nonshppict" + Metafile +
                           "}\\par\\pard Before " + Png + " after.\\par " + Metafile +
                           "\\par\\pard {\\shp{\\*\\shpinst\\shpleft0{\\sp{\\sn pib}{\\sv " + Png +
                           "}}{\\sp{\\sn fillBlip}{\\sv " + Png + "}}}}\\par\\trowd\\cellx3000\\pard\\intbl Cell " +
                           Png + "\\cell\\row\\pard The end.\\par}";
    // A shape's picture is one; the picture it is filled with is none.
    EXPECT_EQ(import_text_readers::_rtf_picture_count(Rtf), 5);
    QStringList Kinds;
    for (const ImportItem& Item : import_text_readers::_rtf_items(Rtf)) {
        Kinds << Item.Kind + u':' + (Item.Kind == ITEM_PICTURE ? QString::number(Item.Picture.size()) : Item.Text);
    }
    const QString Size = QString::number(png_bytes(40, 20).size());
    // A picture in a paragraph's text stands before it, as a Word file's does; one in a table
    // cell after its table, the editor's cells holding text.
    EXPECT_EQ(Kinds, QStringList({"p:Our wells", "picture:" + Size, "picture:" + Size, "p:Before after.",
                                  "picture:" + Size, "table:", "picture:" + Size, "p:The end."}));
    QTemporaryDir Folder;
    const QString Path = written(Folder, QStringLiteral("wells.rtf"), Rtf);
    const DocConverterChain BuiltIn = {std::make_shared<BuiltInDocReader>()};
    const ConversionResult Result = convert_doc_to_docx(Path, &BuiltIn, Folder.filePath(QStringLiteral("work")));
    EXPECT_TRUE(Result.Notes.contains(
        QStringLiteral("The built-in reader leaves out a picture of this RTF file (it reads PNG and JPEG pictures "
                       "only). Save the file as .docx in Word or LibreOffice and import that copy to keep them.")))
        << Result.Notes.join(u'\n').toStdString();
    EXPECT_TRUE(Result.Notes.contains(QStringLiteral(
        "The built-in reader moved a picture out of this RTF file's table cells: it stands right after its table.")))
        << Result.Notes.join(u'\n').toStdString();
    QStringList Images;
    for (const proposal_import::Block& Item : DocxProposalImporter(Result.DocxPath).load().Blocks) {
        if (Item.Kind == u"image") {
            Images << QString::number(Item.ImageWidthPx);
        }
    }
    EXPECT_EQ(Images, QStringList({"96", "96", "96", "96"}));  // an inch wide, as the file sets it
}

// An old Word file's reference count leaves out the words of its text boxes, which the
// built-in reading lands but a converter's copy is counted without: a file whose words stand
// mostly in boxes keeps its converter's faithful reading.
TEST(ConversionCounts, AnOldWordFilesTextBoxesAreNotCounted) {
    QTemporaryDir Folder;
    Word97Document Document;
    Document.Paragraphs = {{QStringLiteral("Two words") + QChar(0x08)}};
    Document.Shapes = {{1026, QStringLiteral("Key figure: 2100 people reached in Barmer.")}};
    const QString Path = Folder.filePath(QStringLiteral("boxes.doc"));
    write_word97_document(Document, Path);
    EXPECT_EQ(raw_word_count(Path), 2);
}

namespace {

// The compound file at Path with the chain of sectors of its stream Name rewritten by Bend
// (given the chain's sectors and the file's allocation table to change).
void bend_chain(const QString& Path, const QString& Name,
                const std::function<void(const QList<quint32>&, QList<quint32>&)>& Bend) {
    QFile File(Path);
    ASSERT_TRUE(File.open(QIODevice::ReadWrite));
    QByteArray Bytes = File.readAll();
    const auto u32 = [&Bytes](qsizetype At) { return qFromLittleEndian<quint32>(Bytes.constData() + At); };
    const qsizetype Sector = qsizetype(1) << qFromLittleEndian<quint16>(Bytes.constData() + 0x1E);
    const auto at = [Sector](quint32 Index) { return (qsizetype(Index) + 1) * Sector; };
    ASSERT_EQ(u32(0x2C), 1u) << "one sector of the allocation table";
    const qsizetype Fat = at(u32(0x4C));
    QList<quint32> Table;
    for (qsizetype Entry = 0; Entry < Sector / 4; ++Entry) {
        Table << u32(Fat + 4 * Entry);
    }
    quint32 Start = 0xFFFFFFFFu;
    for (quint32 Directory = u32(0x30); Directory < quint32(Table.size()) && Start == 0xFFFFFFFFu;
         Directory = Table.at(Directory)) {
        for (qsizetype Entry = at(Directory); Entry < at(Directory) + Sector; Entry += 128) {
            const QString Entered =
                QString::fromUtf16(reinterpret_cast<const char16_t*>(Bytes.constData() + Entry),
                                   qFromLittleEndian<quint16>(Bytes.constData() + Entry + 0x40) / 2 - 1);
            if (Entered == Name) {
                Start = u32(Entry + 0x74);
            }
        }
    }
    QList<quint32> Chain;
    for (quint32 Each = Start; Each < quint32(Table.size()); Each = Table.at(Each)) {
        Chain << Each;
    }
    ASSERT_GE(Chain.size(), 4) << Name.toStdString();
    Bend(Chain, Table);
    for (qsizetype Entry = 0; Entry < Table.size(); ++Entry) {
        qToLittleEndian<quint32>(Table.at(Entry), Bytes.data() + Fat + 4 * Entry);
    }
    File.seek(0);
    File.write(Bytes);
}

}  // namespace

// An old Word file whose text stream's chain of sectors loops back, or runs out of the file,
// after its first sectors is refused in words that say it is damaged and how much of its text
// could be read: no converter is asked, and no part of it lands as though it were the whole.
TEST(ConversionCounts, ADocFileWhoseSectorChainBreaksOffIsCalledDamagedWithHowMuchCouldBeRead) {
    const struct {
        const char* Name;
        std::function<void(const QList<quint32>&, QList<quint32>&)> Bend;
    } Cases[] = {
        {"a chain that loops",
         [](const QList<quint32>& Chain, QList<quint32>& Table) { Table[Chain.at(2)] = Chain.at(0); }},
        {"a chain that ends early",
         [](const QList<quint32>& Chain, QList<quint32>& Table) { Table[Chain.at(2)] = 0xFFFFFFFEu; }},
    };
    for (const auto& Case : Cases) {
        QTemporaryDir Folder;
        const QString Path = Folder.filePath(QStringLiteral("damaged.doc"));
        Word97Document Document;
        for (int Paragraph = 0; Paragraph < 20; ++Paragraph) {
            Document.Paragraphs.append({QStringLiteral("The village committees keep the wells clean. ").repeated(8)});
        }
        write_word97_document(Document, Path);
        bend_chain(Path, QStringLiteral("WordDocument"), Case.Bend);
        const DocConverterChain BuiltIn = {std::make_shared<BuiltInDocReader>()};
        try {
            convert_doc_to_docx(Path, &BuiltIn, Folder.filePath(QStringLiteral("work")));
            ADD_FAILURE() << Case.Name << ": read as though whole";
        } catch (const ImportFileError& Error) {
            EXPECT_TRUE(Error.message().startsWith(QStringLiteral("This .doc file is damaged: only ")))
                << Case.Name << ": " << Error.message().toStdString();
            EXPECT_TRUE(Error.message().contains(QStringLiteral("of its text could be read (1536 of ")))
                << Case.Name << ": " << Error.message().toStdString();
        }
    }
}
