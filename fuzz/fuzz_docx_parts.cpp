// Bytes as one part of an otherwise valid Word file: the first byte chooses the main
// document, the styles or the numbering, the rest is that part's XML. The parts' readers
// and the walk meet every shape of element tree; nothing may crash or hang.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "services/import/docx/docx_proposal_importer.h"
#include "services/package/docx_package.h"

namespace {

const QByteArray NAMESPACE = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";
const QByteArray RELATIONSHIPS =
    "<?xml version=\"1.0\"?><Relationships "
    "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
const QByteArray OFFICE = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

struct Package {
    QTemporaryDir Folder;
    QByteArray Template;  // the valid package's bytes
    QString Input;
};

void write(const QDir& Root, const QString& Name, const QByteArray& Bytes) {
    QDir().mkpath(QFileInfo(Root.filePath(Name)).path());
    QFile File(Root.filePath(Name));
    if (File.open(QIODevice::WriteOnly)) File.write(Bytes);
}

Package& package() {
    static Package Made = [] {
        Package Result;
        const QDir Root(Result.Folder.filePath(QStringLiteral("parts")));
        write(Root, "[Content_Types].xml",
              "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
              "<Default Extension=\"xml\" ContentType=\"application/xml\"/><Override PartName=\"/word/document.xml\" "
              "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
              "</Types>");
        write(Root, "_rels/.rels",
              RELATIONSHIPS + "<Relationship Id=\"rId1\" Type=\"" + OFFICE +
                  "officeDocument\" Target=\"word/document.xml\"/></Relationships>");
        write(Root, "word/_rels/document.xml.rels",
              RELATIONSHIPS + "<Relationship Id=\"rId1\" Type=\"" + OFFICE +
                  "styles\" Target=\"styles.xml\"/><Relationship Id=\"rId2\" Type=\"" + OFFICE +
                  "numbering\" Target=\"numbering.xml\"/></Relationships>");
        write(Root, "word/document.xml",
              "<w:document " + NAMESPACE + "><w:body><w:p><w:r><w:t>x</w:t></w:r></w:p></w:body></w:document>");
        write(Root, "word/styles.xml", "<w:styles " + NAMESPACE + "/>");
        write(Root, "word/numbering.xml", "<w:numbering " + NAMESPACE + "/>");
        const QString TemplatePath = Result.Folder.filePath(QStringLiteral("template.docx"));
        DocxPackage::from_folder(Root.path()).save(TemplatePath);
        QFile File(TemplatePath);
        if (File.open(QIODevice::ReadOnly)) Result.Template = File.readAll();
        Result.Input = Result.Folder.filePath(QStringLiteral("input.docx"));
        return Result;
    }();
    return Made;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    if (Size == 0) {
        return 0;
    }
    static const char* const PARTS[] = {"word/document.xml", "word/styles.xml", "word/numbering.xml"};
    Package& Made = package();
    try {
        DocxPackage Package = DocxPackage::open_bytes(Made.Template);
        Package.write_part(QString::fromLatin1(PARTS[Data[0] % 3]),
                           QByteArray(reinterpret_cast<const char*>(Data + 1), static_cast<qsizetype>(Size - 1)));
        Package.save(Made.Input);
        DocxProposalImporter(Made.Input).load();
    } catch (const AppError&) {
        // A part that is no XML or holds a DTD, no readable text.
    }
    return 0;
}
