/*
 * Builds a .docx in a temporary folder as loose XML parts and zips that folder into the wanted
 * file. The content types, the package relationships and the main part are written for any
 * fixture; the styles, numbering, header, footer and notes follow their fixture fields, and an
 * empty field leaves out both the part and its relationship. The main part's relationships gather
 * in one string while its parts are written, so their file comes after those parts. The paragraph
 * helpers return body XML for WordFixture::Body; the chart helper also changes the fixture, so it
 * has to run before the fixture is written.
 */
#include "tests/support/word_fixture.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "services/package/docx_package.h"

namespace {

// Bound on the root of what xml_part writes, so body fragments can use these prefixes undeclared.
// The prefix w is left to xml_part, which binds it to the fixture's MainNamespace, and c is
// declared by the chart element itself.
const QByteArray OTHER_NAMESPACES =
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
    "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
    "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
    "xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\" "
    "xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\" "
    "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" "
    "xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\"";
const QByteArray OFFICE_RELATIONSHIPS = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// Root serves in both the opening and the closing tag and is given without its prefix: "hdr" gives
// w:hdr. Inner is pasted in unescaped, so it has to be well-formed XML.
QByteArray xml_part(const QByteArray& Root, const QByteArray& Inner, const QByteArray& MainNamespace) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:" + Root + " xmlns:w=\"" + MainNamespace +
           "\" " + OTHER_NAMESPACES + ">" + Inner + "</w:" + Root + ">";
}

QByteArray relationship(const QByteArray& Id, const QByteArray& Type, const QByteArray& Target) {
    return "<Relationship Id=\"" + Id + "\" Type=\"" + Type + "\" Target=\"" + Target + "\"/>";
}

// The void return is what lets ASSERT_TRUE stand here: a file that cannot be opened records a
// fatal failure and ends this helper, not its caller.
void write_file(const QDir& Root, const QString& Name, const QByteArray& Bytes) {
    const QString Path = Root.filePath(Name);
    // Names such as "word/media/a.png" carry folders that QFile would not create.
    QDir().mkpath(QFileInfo(Path).path());
    QFile File(Path);
    ASSERT_TRUE(File.open(QIODevice::WriteOnly)) << Path.toStdString();
    File.write(Bytes);
}

}  // namespace

QString write_word_fixture(const WordFixture& Fixture, const QString& Path) {
    // Removed with its contents when the function returns, so the zip has to be saved before that.
    QTemporaryDir Folder;
    const QDir Root(Folder.path());
    QByteArray Types =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Default Extension=\"png\" ContentType=\"image/png\"/>"
        "<Override PartName=\"/" +
        Fixture.MainPart.toUtf8() + "\" ContentType=\"" + Fixture.MainContentType.toUtf8() + "\"/></Types>";
    write_file(Root, QStringLiteral("[Content_Types].xml"), Types);
    QByteArray PackageRels = relationship("rId1", OFFICE_RELATIONSHIPS + "officeDocument", Fixture.MainPart.toUtf8());
    if (!Fixture.CoreTitle.isEmpty() || !Fixture.CoreCreator.isEmpty()) {
        PackageRels += relationship(
            "rId2", "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties",
            "docProps/core.xml");
        write_file(Root, QStringLiteral("docProps/core.xml"),
                   "<?xml version=\"1.0\"?><cp:coreProperties "
                   "xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
                   "xmlns:dc=\"http://purl.org/dc/elements/1.1/\">" +
                       (Fixture.CoreTitle.isEmpty() ? QByteArray() : "<dc:title>" + Fixture.CoreTitle + "</dc:title>") +
                       (Fixture.CoreCreator.isEmpty() ? QByteArray()
                                                      : "<dc:creator>" + Fixture.CoreCreator + "</dc:creator>") +
                       "</cp:coreProperties>");
    }
    const QByteArray RelsOpen =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    write_file(Root, QStringLiteral("_rels/.rels"), RelsOpen + PackageRels + "</Relationships>");
    // Starts from the caller's relationships; the parts written below append theirs.
    QByteArray MainRels = Fixture.ExtraRelationships;
    // The folder with its slash: "word/document.xml" gives "word/", and a main part at the package
    // root gives an empty string, so names can simply be joined on.
    const QString MainFolder = Fixture.MainPart.section(u'/', 0, -2, QString::SectionIncludeTrailingSep);
    const auto add_part = [&](const QByteArray& Inner, const QByteArray& RootName, const QByteArray& Id,
                              const QByteArray& Type, const QString& Name) {
        if (Inner.isEmpty()) {
            return;
        }
        write_file(Root, MainFolder + Name, xml_part(RootName, Inner, Fixture.MainNamespace));
        // The target is the bare name because relationships are resolved from the main part's
        // folder.
        MainRels += relationship(Id, OFFICE_RELATIONSHIPS + Type, Name.toUtf8());
    };
    add_part(Fixture.Styles, "styles", "rIdStyles", "styles", QStringLiteral("styles.xml"));
    add_part(Fixture.Numbering, "numbering", "rIdNumbering", "numbering", QStringLiteral("numbering.xml"));
    add_part(Fixture.Header, "hdr", "rIdHeader", "header", QStringLiteral("header1.xml"));
    add_part(Fixture.Footer, "ftr", "rIdFooter", "footer", QStringLiteral("footer1.xml"));
    add_part(Fixture.Footnotes, "footnotes", "rIdFootnotes", "footnotes", QStringLiteral("footnotes.xml"));
    add_part(Fixture.Endnotes, "endnotes", "rIdEndnotes", "endnotes", QStringLiteral("endnotes.xml"));
    // Ids count from 1, so the first picture is rIdImg1.
    for (qsizetype Index = 0; Index < Fixture.Media.size(); ++Index) {
        const QString Name = QStringLiteral("media/") + Fixture.Media[Index].first;
        write_file(Root, MainFolder + Name, Fixture.Media[Index].second);
        MainRels +=
            relationship("rIdImg" + QByteArray::number(Index + 1), OFFICE_RELATIONSHIPS + "image", Name.toUtf8());
    }
    for (const auto& [Name, Bytes] : Fixture.ExtraParts) {
        write_file(Root, Name, Bytes);
    }
    // For "word/document.xml" this is "word/_rels/document.xml.rels", where the package format
    // looks for that part's relationships.
    write_file(Root,
               MainFolder + QStringLiteral("_rels/") + Fixture.MainPart.section(u'/', -1) + QStringLiteral(".rels"),
               RelsOpen + MainRels + "</Relationships>");
    write_file(Root, Fixture.MainPart,
               xml_part("document", "<w:body>" + Fixture.Body + "</w:body>", Fixture.MainNamespace));
    DocxPackage::from_folder(Folder.path()).save(Path);
    return Path;
}

// Text goes in as XML, so the caller escapes & and <; xml:space keeps the blanks at its ends.
QByteArray word_paragraph(const QByteArray& Text, const QByteArray& Properties) {
    return "<w:p>" + (Properties.isEmpty() ? QByteArray() : "<w:pPr>" + Properties + "</w:pPr>") +
           "<w:r><w:t xml:space=\"preserve\">" + Text + "</w:t></w:r></w:p>";
}

QByteArray word_chart_paragraph(WordFixture& Fixture, const QByteArray& Before, const QByteArray& ChartSpace) {
    // The number comes from the parts held before the append below: with none, the chart is
    // rIdChart1 in charts/chart1.xml. Id and Part have to be built before that append, or the
    // count would be one too high. The target is relative while the part is stored under word/, so
    // MainPart has to stand there too.
    const QByteArray Id = "rIdChart" + QByteArray::number(Fixture.ExtraParts.size() + 1);
    const QByteArray Part = "charts/chart" + QByteArray::number(Fixture.ExtraParts.size() + 1) + ".xml";
    Fixture.ExtraParts.append({QStringLiteral("word/") + QString::fromLatin1(Part),
                               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + ChartSpace});
    Fixture.ExtraRelationships +=
        "<Relationship Id=\"" + Id +
        "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/chart\" "
        "Target=\"" +
        Part + "\"/>";
    return "<w:p><w:r><w:t>" + Before +
           "</w:t></w:r><w:r><w:drawing><wp:inline><wp:extent cx=\"5486400\" cy=\"3200400\"/><wp:docPr id=\"1\" "
           "name=\"Chart 1\"/><a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/chart\">"
           "<c:chart xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" r:id=\"" +
           Id + "\"/></a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>";
}

QByteArray word_picture_run(const QByteArray& Id, const QByteArray& WidthEmu, const QByteArray& Attribute) {
    return "<w:r><w:drawing><wp:inline><wp:extent cx=\"" + WidthEmu +
           "\" cy=\"100\"/><a:graphic><a:graphicData><pic:pic><pic:blipFill><a:blip " + Attribute + "=\"" + Id +
           "\"/></pic:blipFill></pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r>";
}
