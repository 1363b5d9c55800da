#include <gtest/gtest.h>

#include <libxml/tree.h>
#include <zip.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "services/docx_package.h"
#include "services/exporters/docx_exporter.h"
#include "tests/support/docx_reader.h"

namespace {

// Each entry's stored (still compressed) bytes by name.
QMap<QString, QByteArray> stored_entries(const QString& Path) {
    QMap<QString, QByteArray> Entries;
    int Code = 0;
    zip_t* Archive = zip_open(QFile::encodeName(Path).constData(), ZIP_RDONLY, &Code);
    if (!Archive) return Entries;
    for (zip_int64_t I = 0; I < zip_get_num_entries(Archive, 0); ++I) {
        zip_stat_t Stat;
        zip_stat_index(Archive, I, 0, &Stat);
        zip_file_t* File = zip_fopen_index(Archive, I, ZIP_FL_COMPRESSED);
        QByteArray Data(static_cast<qsizetype>(Stat.comp_size), Qt::Uninitialized);
        zip_fread(File, Data.data(), Stat.comp_size);
        zip_fclose(File);
        Entries.insert(QString::fromUtf8(Stat.name), Data);
    }
    zip_discard(Archive);
    return Entries;
}

}  // namespace

TEST(DocxPackage, AddsPartsWithRelationshipsAndKeepsUntouchedEntriesByteForByte) {
    QTemporaryDir Folder;
    const QString First = Folder.filePath(QStringLiteral("first.docx"));
    DocxPackage Blank = DocxPackage::from_folder(blank_docx_folder());
    EXPECT_EQ(Blank.part_names().first(), "[Content_Types].xml");
    const QString Id = Blank.add_related_part(QStringLiteral("word/document.xml"), QStringLiteral("word/footer1.xml"),
                                              "<w:ftr xmlns:w=\"x\"/>", QStringLiteral("text/test+xml"),
                                              QStringLiteral("http://example.invalid/footer"));
    Blank.add_default_content_type(QStringLiteral("png"), QStringLiteral("image/png"));
    Blank.add_default_content_type(QStringLiteral("PNG"), QStringLiteral("image/png"));
    Blank.save(First);

    XmlQuery Rels(docx_part(First, QStringLiteral("word/_rels/document.xml.rels")));
    EXPECT_EQ(Id, "rId4");
    EXPECT_EQ(Rels.text(QStringLiteral("string(//rel:Relationship[@Id='rId4']/@Target)")), "footer1.xml");
    XmlQuery Types(docx_part(First, QStringLiteral("[Content_Types].xml")));
    EXPECT_EQ(Types.text(QStringLiteral("string(//ct:Override[@PartName='/word/footer1.xml']/@ContentType)")),
              "text/test+xml");
    EXPECT_EQ(Types.count(QStringLiteral("//ct:Default[@Extension='png' or @Extension='PNG']")), 1);

    // Reopened, one part changed and saved again: every other entry keeps its stored bytes.
    DocxPackage Reopened = DocxPackage::open(First);
    Reopened.write_part(QStringLiteral("word/settings.xml"), "<changed/>");
    const QString Second = Folder.filePath(QStringLiteral("second.docx"));
    Reopened.save(Second);
    const QMap<QString, QByteArray> Before = stored_entries(First);
    const QMap<QString, QByteArray> After = stored_entries(Second);
    ASSERT_EQ(Before.keys(), After.keys());
    for (const QString& Name : Before.keys()) {
        if (Name != QLatin1String("word/settings.xml")) {
            EXPECT_EQ(Before.value(Name), After.value(Name)) << Name.toStdString();
        }
    }
    EXPECT_EQ(DocxPackage::open(Second).read_part(QStringLiteral("word/settings.xml")), "<changed/>");
    // Saving over itself works from the package's own copy.
    Reopened.save(First);
    EXPECT_EQ(DocxPackage::open(First).read_part(QStringLiteral("word/settings.xml")), "<changed/>");
}

TEST(DocxPackage, FailuresLeaveTheEarlierFileAndRaise) {
    QTemporaryDir Folder;
    const QString NotZip = Folder.filePath(QStringLiteral("plain.docx"));
    QFile File(NotZip);
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    File.write("hello");
    File.close();
    EXPECT_THROW(DocxPackage::open(NotZip), DocxPackageError);
    EXPECT_THROW(DocxPackage::from_folder(Folder.filePath(QStringLiteral("missing"))), DocxPackageError);
    const DocxPackage Blank = DocxPackage::from_folder(blank_docx_folder());
    EXPECT_THROW(Blank.read_part(QStringLiteral("word/none.xml")), DocxPackageError);
    EXPECT_THROW(Blank.save(Folder.filePath(QStringLiteral("no/such/folder/out.docx"))), DocxPackageError);
    // A target that cannot be replaced (a folder) keeps what stood there; no temporary
    // file is left beside it.
    const QString Taken = Folder.filePath(QStringLiteral("taken.docx"));
    ASSERT_TRUE(QDir().mkpath(Taken + QStringLiteral("/inside")));
    EXPECT_THROW(Blank.save(Taken), DocxPackageError);
    EXPECT_TRUE(QFileInfo(Taken + QStringLiteral("/inside")).isDir());
    EXPECT_EQ(QDir(Folder.path()).entryList({QStringLiteral("*.part")}, QDir::Files), QStringList());
}

TEST(DocxPackage, ParsingNeverExpandsEntitiesOrReachesOut) {
    struct Case {
        const char* Name;
        QByteArray Xml;
    };
    const QList<Case> Cases = {
        {"an external file entity",
         "<?xml version=\"1.0\"?><!DOCTYPE d [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><d>&e;</d>"},
        {"an external DTD over the network",
         "<?xml version=\"1.0\"?><!DOCTYPE d SYSTEM \"http://127.0.0.1:9/x.dtd\"><d>&e;</d>"},
        {"nested entities",
         "<?xml version=\"1.0\"?><!DOCTYPE d [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">"
         "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;\">]><d>&c;</d>"},
    };
    for (const Case& C : Cases) {
        try {
            const XmlDocument Doc = parse_package_xml(C.Xml, QStringLiteral("test"));
            xmlChar* Content = xmlNodeGetContent(xmlDocGetRootElement(Doc.get()));
            const QByteArray Text(reinterpret_cast<const char*>(Content));
            xmlFree(Content);
            EXPECT_FALSE(Text.contains("root:")) << C.Name;
            EXPECT_LT(Text.size(), 100) << C.Name;
        } catch (const DocxPackageError&) {
            // Refusing the part is as safe as reading it without its entities.
        }
    }
    EXPECT_THROW(parse_package_xml("<a><b></a>", QStringLiteral("word/document.xml")), DocxPackageError);
}
