#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "models/proposal.h"
#include "services/exporters/docx_exporter.h"
#include "services/exporters/pdf_exporter.h"
#include "services/import/doc/import_file_types.h"
#include "services/import/doc/import_text_readers.h"
#include "services/import/docx/docx_proposal_importer.h"
#include "services/import/intake/proposal_importer_factory.h"
#include "services/import/outline/import_outline.h"
#include "services/import/outline/import_outline_internal.h"
#include "services/import/pdf/proposal_import_pdf.h"
#include "tests/support/external_tool.h"
#include "tests/support/temp_home.h"

// Another organisation's proposal with a Contents page that names the sections without page
// numbers, and sections whose sub-sections share their names ("n.1 Context", "n.2
// Approach"), read back on every road: its outline has the source's headings once each, in
// the source's order and at their own depth.

namespace {

const QStringList SECTIONS = {QStringLiteral("Executive Summary"), QStringLiteral("Organisation Background"),
                              QStringLiteral("Problem Statement"), QStringLiteral("Budget")};

// Sentences that differ in their words from paragraph to paragraph, so that no line reads
// as a running header or footer.
QString sentence(int Section, int Number) {
    static const QStringList PLACES = {QStringLiteral("Harlow Cross"), QStringLiteral("Upper Fenwick"),
                                       QStringLiteral("Ashgrove"), QStringLiteral("Millbrook")};
    static const QStringList WORKS = {QStringLiteral("wells"), QStringLiteral("pumps"), QStringLiteral("latrines")};
    return QStringLiteral(
               "<p>In %1 the trust looked after %2 for the %3 part of its plan, and each committee "
               "met twice a month to record what was repaired and what was still broken.</p>")
        .arg(PLACES[Section % PLACES.size()], WORKS[Number % WORKS.size()], SECTIONS[Section].toLower());
}

Proposal source_proposal() {
    // A cover whose title and second line wrap on the page.
    QString Html = QStringLiteral(
        "<html><body><p align=\"center\"><span style=\"font-size:30pt; font-weight:700;\">Safe Water and Sanitation "
        "for the Villages of the Kestrel Valley</span></p><p align=\"center\"><span style=\"font-size:18pt;\">A "
        "proposal to the Northern Springs Community Water and Health Foundation</span></p>"
        "<h1 style=\"page-break-before:always;\">Contents</h1>");
    for (int Index = 0; Index < SECTIONS.size(); ++Index) {
        Html += QStringLiteral("<p>%1. %2</p>").arg(Index + 1).arg(SECTIONS[Index]);
    }
    for (int Index = 0; Index < SECTIONS.size(); ++Index) {
        Html +=
            QStringLiteral("<h1 style=\"page-break-before:always;\">%1. %2</h1>").arg(Index + 1).arg(SECTIONS[Index]);
        Html += sentence(Index, 0);
        Html += QStringLiteral("<h2>%1.1 Context</h2>").arg(Index + 1) + sentence(Index, 1);
        Html += QStringLiteral("<h2>%1.2 Approach</h2>").arg(Index + 1) + sentence(Index, 2);
    }
    Proposal Record;
    Record.Title = QStringLiteral("Safe Water and Sanitation for the Villages of the Kestrel Valley");
    Record.ContentHtml = Html + QStringLiteral("</body></html>");
    return Record;
}

// "Heading @level" for every node after the cover, in walk order, one line each.
std::string outline_lines(const SourceOutline& Outline) {
    QStringList Lines;
    for (const OutlineNode& Node : walk(Outline.Sections)) {
        if (!Node.Heading.isEmpty()) {
            Lines << QStringLiteral("%1 @%2").arg(Node.Heading).arg(Node.Level);
        }
    }
    return Lines.join(u'\n').toStdString();
}

std::string expected_lines() {
    QStringList Lines{QStringLiteral("Contents @1")};
    for (int Index = 0; Index < SECTIONS.size(); ++Index) {
        Lines << QStringLiteral("%1. %2 @1").arg(Index + 1).arg(SECTIONS[Index])
              << QStringLiteral("%1.1 Context @2").arg(Index + 1) << QStringLiteral("%1.2 Approach @2").arg(Index + 1);
    }
    return Lines.join(u'\n').toStdString();
}

// The Markdown text converted by pandoc to the file OutName in Folder; "" with Error set
// when pandoc failed.
QString pandoc_file(const QTemporaryDir& Folder, const QByteArray& Markdown, const QString& OutName, QString* Error) {
    const QString Source = Folder.filePath(QStringLiteral("source.md"));
    QFile File(Source);
    if (!File.open(QIODevice::WriteOnly) || File.write(Markdown) != Markdown.size()) {
        *Error = File.errorString();
        return QString();
    }
    File.close();
    const QString Out = Folder.filePath(OutName);
    run_tool(QStringLiteral("pandoc"), {Source, QStringLiteral("-o"), Out}, 60000, Error);
    return Error->isEmpty() ? Out : QString();
}

}  // namespace

TEST(ImportOutlineRoads, WordPdfAndOldWordKeepTheSourcesOutline) {
    QTemporaryDir Folder;
    const Proposal Record = source_proposal();
    const QString Docx = Folder.filePath(QStringLiteral("their proposal.docx"));
    DocxExporter().export_proposal(Record, Docx);
    const QString Pdf = Folder.filePath(QStringLiteral("their proposal.pdf"));
    PdfExporter().export_proposal(Record, Pdf);

    // The cover's wrapped title is one line, and the proposal's title; it and the subtitle
    // head no section.
    const ImportedProposal FromPdf = PdfProposalImporter(Pdf).load();
    EXPECT_EQ(FromPdf.Title, Record.Title);
    EXPECT_EQ(FromPdf.HeadingTexts.value(0), QStringLiteral("Contents"))
        << QStringList(FromPdf.HeadingTexts).join(u'|').toStdString();
    QStringList CoverTexts;
    for (const proposal_import::Block& Item : FromPdf.Blocks.mid(0, 2)) {
        CoverTexts << Item.Kind + u' ' + Item.PlainText;
    }
    EXPECT_EQ(CoverTexts,
              (QStringList{QStringLiteral("paragraph ") + Record.Title,
                           QStringLiteral("paragraph A proposal to the Northern Springs Community Water and Health "
                                          "Foundation")}));
    EXPECT_EQ(outline_lines(build_source_outline(DocxProposalImporter(Docx).load())), expected_lines()) << "docx";
    EXPECT_EQ(outline_lines(build_source_outline(PdfProposalImporter(Pdf).load())), expected_lines()) << "pdf";

    // The old Word file LibreOffice saves, read by the built-in reader.
    QString Error;
    const QString Doc =
        soffice_convert(Docx, QStringLiteral("doc"), Folder.filePath(QStringLiteral("doc")), Folder.path(), &Error);
    ASSERT_FALSE(Doc.isEmpty()) << Error.toStdString();
    ASSERT_TRUE(QDir().mkpath(Folder.filePath(QStringLiteral("plain"))));
    const QString Plain = BuiltInDocReader().convert(Doc, Folder.filePath(QStringLiteral("plain")));
    const std::string FromDoc = outline_lines(build_source_outline(DocxProposalImporter(Plain).load()));
    // The built-in reader reads the heading styles, the Contents heading's among them.
    EXPECT_EQ(FromDoc, expected_lines()) << "doc, built-in reader";
}

// A file LibreOffice saves as RTF, lists and all, reads as its text: control words and
// destinations are never text.
TEST(ImportOutlineRoads, RtfWithListsReadsAsItsText) {
    QTemporaryDir Folder;
    Proposal Record = source_proposal();
    Record.ContentHtml.replace(QStringLiteral("</body>"),
                               QStringLiteral("<ul><li>Open wells dry up by April.</li><li>Girls miss school.</li></ul>"
                                              "<ol><li>Drill two wells.</li><li>Train the committees.</li></ol>"
                                              "<ul><li>Test the water.</li></ul></body>"));
    const QString Docx = Folder.filePath(QStringLiteral("lists.docx"));
    DocxExporter().export_proposal(Record, Docx);
    QString Error;
    const QString Rtf =
        soffice_convert(Docx, QStringLiteral("rtf"), Folder.filePath(QStringLiteral("rtf")), Folder.path(), &Error);
    ASSERT_FALSE(Rtf.isEmpty()) << Error.toStdString();
    QFile File(Rtf);
    ASSERT_TRUE(File.open(QIODevice::ReadOnly));
    const QStringList Paragraphs = import_text_readers::_rtf_paragraphs(File.readAll());
    const QString Text = Paragraphs.join(u'\n');
    EXPECT_FALSE(Text.contains(u'\\')) << Text.left(600).toStdString();
    EXPECT_FALSE(Text.contains(QStringLiteral("listoverride"))) << Text.left(600).toStdString();
    EXPECT_TRUE(Paragraphs.contains(QStringLiteral("2.2 Approach"))) << Text.left(600).toStdString();
    EXPECT_TRUE(Text.contains(QStringLiteral("Train the committees."))) << Text.left(600).toStdString();

    // The import road as a whole: the sections come back as headings, no control word as text.
    const ImportedProposal Imported = import_proposal_document(Rtf);
    const QString Plain = QStringList(Imported.HeadingTexts).join(u'|');
    EXPECT_TRUE(Imported.HeadingTexts.contains(QStringLiteral("2.2 Approach"))) << Plain.toStdString();
    QString Body;
    for (const auto& Item : Imported.Blocks) {
        Body += Item.PlainText + u'\n';
    }
    EXPECT_FALSE(Body.contains(QStringLiteral("\\rtf1"))) << Body.left(600).toStdString();
    EXPECT_FALSE(Body.contains(QStringLiteral("listoverride"))) << Body.left(600).toStdString();
}

// RTF that LibreOffice Writer saves from its own document numbers and bullets its list
// items through list groups: the markers are no words of the text, so the converter's
// reading is taken and the sections come back as headings.
TEST(ImportOutlineRoads, RtfFromWriterKeepsItsHeadings) {
    QTemporaryDir Folder;
    QString Error;
    const QString Odt = pandoc_file(
        Folder,
        "# Executive Summary\n\nThe trust keeps the wells of the valley working all year.\n\n"
        "- Open wells dry up by April\n- Girls miss school\n\n1. Drill two wells\n2. Train the committees\n\n"
        "## 1.2 Approach\n\nEach committee meets twice a month.\n\n* Test the water\n* Repair the pumps\n\n"
        "3. Report to the council\n4. Share the ledgers\n",
        QStringLiteral("source.odt"), &Error);
    ASSERT_FALSE(Odt.isEmpty()) << Error.toStdString();
    const QString Rtf =
        soffice_convert(Odt, QStringLiteral("rtf"), Folder.filePath(QStringLiteral("rtf")), Folder.path(), &Error);
    ASSERT_FALSE(Rtf.isEmpty()) << Error.toStdString();

    const ImportedProposal Imported = import_proposal_document(Rtf);
    EXPECT_EQ(Imported.HeadingTexts, (QStringList{"Executive Summary", "1.2 Approach"}))
        << QStringList(Imported.HeadingTexts).join(u'|').toStdString();
    QFile File(Rtf);
    ASSERT_TRUE(File.open(QIODevice::ReadOnly));
    const QStringList Paragraphs = import_text_readers::_rtf_paragraphs(File.readAll());
    EXPECT_TRUE(Paragraphs.contains(QStringLiteral("Drill two wells"))) << Paragraphs.join(u'|').toStdString();
    EXPECT_FALSE(Paragraphs.contains(QStringLiteral("\u2022"))) << Paragraphs.join(u'|').toStdString();
}

// A proposal LibreOffice saves as RTF from a Word file with bulleted and numbered lists, a
// table and a picture: the import reads its headings and its words, never its control
// words, list tables or picture data.
TEST(ImportOutlineRoads, RtfWithListsTableAndPictureKeepsItsHeadings) {
    QTemporaryDir Folder;
    QImage Picture(40, 30, QImage::Format_RGB32);
    Picture.fill(Qt::darkCyan);
    ASSERT_TRUE(Picture.save(Folder.filePath(QStringLiteral("well.png"))));
    QString Error;
    const QString Docx = pandoc_file(
        Folder,
        "# Executive Summary\n\nThe trust keeps the wells of the valley working all year.\n\n"
        "- Open wells dry up by April\n- Girls miss school\n\n1. Drill two wells\n2. Train the committees\n\n"
        "![A well](" +
            Folder.filePath(QStringLiteral("well.png")).toUtf8() +
            ")\n\n"
            "# Methodology\n\n## 2.1 Context\n\nEach committee meets twice a month.\n\n"
            "| Item | Cost |\n|------|------|\n| Pump | 400 |\n| Well | 9000 |\n\n"
            "* Test the water\n* Repair the pumps\n\n3. Report to the council\n4. Share the ledgers\n\n"
            "## 2.2 Approach\n\nThe work is done in three steps.\n",
        QStringLiteral("lists.docx"), &Error);
    ASSERT_FALSE(Docx.isEmpty()) << Error.toStdString();
    const QString Rtf =
        soffice_convert(Docx, QStringLiteral("rtf"), Folder.filePath(QStringLiteral("rtf")), Folder.path(), &Error);
    ASSERT_FALSE(Rtf.isEmpty()) << Error.toStdString();

    // As saved, and as an editor that writes a byte-order mark or a line before the group
    // leaves it: LibreOffice reads the last two as plain text.
    QFile Saved(Rtf);
    ASSERT_TRUE(Saved.open(QIODevice::ReadOnly));
    const QByteArray Bytes = Saved.readAll();
    for (const QByteArray& Lead : {QByteArray(), QByteArray("\xEF\xBB\xBF"), QByteArray("\r\n  ")}) {
        const QString Path = Folder.filePath(QStringLiteral("lead%1.rtf").arg(Lead.size()));
        write_test_file(Path, Lead + Bytes);
        SCOPED_TRACE(Path.toStdString());
        const ImportedProposal Imported = import_proposal_document(Path);
        EXPECT_EQ(Imported.HeadingTexts,
                  (QStringList{"Executive Summary", "Methodology", "2.1 Context", "2.2 Approach"}))
            << QStringList(Imported.HeadingTexts).join(u'|').toStdString();
        QString Body;
        QStringList Kinds;
        for (const auto& Item : Imported.Blocks) {
            Body += Item.PlainText + u'\n';
            for (const QStringList& Row : Item.Rows) {
                QStringList Cells;
                for (const QString& Cell : Row) {
                    Cells << import_outline_detail::_cell_text(Cell);
                }
                Body += Cells.join(u'|') + u'\n';
            }
            Kinds << Item.Kind;
        }
        EXPECT_TRUE(Body.contains(QStringLiteral("Train the committees"))) << Body.left(800).toStdString();
        EXPECT_TRUE(Body.contains(QStringLiteral("Well|9000"))) << Body.left(800).toStdString();
        EXPECT_TRUE(Kinds.contains(QStringLiteral("image")) && Kinds.contains(QStringLiteral("number")) &&
                    Kinds.contains(QStringLiteral("bullet")))
            << Kinds.join(u' ').toStdString();
        EXPECT_FALSE(Body.contains(u'\\')) << Body.left(800).toStdString();
    }

    const QString Paragraphs = import_text_readers::_rtf_paragraphs(Bytes).join(u'|');
    EXPECT_FALSE(Paragraphs.contains(u'\\')) << Paragraphs.left(800).toStdString();
    // The built-in reader reads the table as a table.
    const ImportItems Items = import_text_readers::_rtf_items(Bytes);
    EXPECT_TRUE(std::any_of(Items.cbegin(), Items.cend(), [](const ImportItem& Item) {
        return Item.Kind == ITEM_TABLE && Item.Rows.contains(QStringList{"Pump", "400"});
    })) << Paragraphs.left(800).toStdString();
}

// A Word file whose first paragraph is set in Word's Title style: that paragraph is the
// proposal's title, not a section of its outline.
TEST(ImportOutlineRoads, WordTitleIsTheTitleNotASection) {
    QTemporaryDir Folder;
    QString Error;
    const QString Docx =
        pandoc_file(Folder,
                    "---\ntitle: Safe Water for the Kestrel Valley\nsubtitle: A proposal to the Northern Springs "
                    "Foundation\n---\n\n# Executive Summary\n\nThe trust keeps the wells of the valley working all "
                    "year, village by village.\n\n# Budget\n\nThe wells, the pumps and the training cost 54,600 "
                    "pounds over two years.\n",
                    QStringLiteral("titled.docx"), &Error);
    ASSERT_FALSE(Docx.isEmpty()) << Error.toStdString();
    const ImportedProposal Imported = DocxProposalImporter(Docx).load();
    EXPECT_EQ(Imported.Title, QStringLiteral("Safe Water for the Kestrel Valley"));
    EXPECT_EQ(outline_lines(build_source_outline(Imported)), "Executive Summary @1\nBudget @1");
}
