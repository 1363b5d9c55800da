#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>
#include <zip.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstring>
#include <iostream>

#include "services/exporters/docx_exporter.h"
#include "services/package/docx_package.h"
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

// A part of Size zero bytes, made while libzip compresses it, so a test can pack hundreds
// of megabytes without holding them.
struct ZeroPart {
    zip_uint64_t Size = 0;
    zip_uint64_t Done = 0;
    zip_error_t Error{};
};

zip_int64_t zero_part(void* User, void* Data, zip_uint64_t Length, zip_source_cmd_t Command) {
    auto* Part = static_cast<ZeroPart*>(User);
    switch (Command) {
        case ZIP_SOURCE_OPEN:
            Part->Done = 0;
            return 0;
        case ZIP_SOURCE_READ: {
            const zip_uint64_t Count = std::min(Length, Part->Size - Part->Done);
            std::memset(Data, 0, Count);
            Part->Done += Count;
            return static_cast<zip_int64_t>(Count);
        }
        case ZIP_SOURCE_STAT: {
            auto* Stat = static_cast<zip_stat_t*>(Data);
            zip_stat_init(Stat);
            Stat->size = Part->Size;
            Stat->valid |= ZIP_STAT_SIZE;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&Part->Error, Data, Length);
        case ZIP_SOURCE_CLOSE:
        case ZIP_SOURCE_FREE:
            return 0;
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                  ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        default:
            return -1;
    }
}

// The blank Word document at Path, with each named part replaced or added as that many
// zero bytes, deflated.
void write_padded_docx(const QString& Path, const QList<std::pair<QString, zip_uint64_t>>& Parts) {
    DocxPackage::from_folder(blank_docx_folder()).save(Path);
    int Code = 0;
    zip_t* Archive = zip_open(QFile::encodeName(Path).constData(), 0, &Code);
    ASSERT_NE(Archive, nullptr);
    std::vector<ZeroPart> Sources(static_cast<size_t>(Parts.size()));
    for (qsizetype Index = 0; Index < Parts.size(); ++Index) {
        Sources[static_cast<size_t>(Index)].Size = Parts[Index].second;
        zip_source_t* Source = zip_source_function(Archive, &zero_part, &Sources[static_cast<size_t>(Index)]);
        ASSERT_NE(Source, nullptr);
        ASSERT_GE(zip_file_add(Archive, Parts[Index].first.toUtf8().constData(), Source, ZIP_FL_OVERWRITE), 0);
    }
    ASSERT_EQ(zip_close(Archive), 0) << zip_error_strerror(zip_get_error(Archive));
}

// Rewrites the size that the local header and the central directory of the ZIP file at
// Path give for Part's unpacked bytes (what the file claims, not what it holds).
void claim_unpacked_size(const QString& Path, const QByteArray& Part, quint32 Size) {
    QFile File(Path);
    ASSERT_TRUE(File.open(QIODevice::ReadWrite));
    QByteArray Bytes = File.readAll();
    const auto put = [&Bytes](qsizetype At, quint32 Value) {
        for (int Byte = 0; Byte < 4; ++Byte) Bytes[At + Byte] = static_cast<char>((Value >> (8 * Byte)) & 0xFF);
    };
    int Patched = 0;
    // Local header: signature, name length at 26, name at 30, size at 22. Central
    // directory: signature, name length at 28, name at 46, size at 24.
    for (const auto& [Signature, NameLength, NameAt, SizeAt] :
         {std::tuple<QByteArray, int, int, int>{QByteArray("PK\x03\x04"), 26, 30, 22},
          std::tuple<QByteArray, int, int, int>{QByteArray("PK\x01\x02"), 28, 46, 24}}) {
        for (qsizetype At = Bytes.indexOf(Signature); At >= 0; At = Bytes.indexOf(Signature, At + 4)) {
            const int Length =
                static_cast<uchar>(Bytes[At + NameLength]) | static_cast<uchar>(Bytes[At + NameLength + 1]) << 8;
            if (Bytes.mid(At + NameAt, Length) == Part) {
                put(At + SizeAt, Size);
                ++Patched;
            }
        }
    }
    ASSERT_EQ(Patched, 2);
    File.seek(0);
    File.write(Bytes);
}

// What this process's address space holds now.
rlim_t address_space_bytes() {
    QFile Statm(QStringLiteral("/proc/self/statm"));
    if (!Statm.open(QIODevice::ReadOnly)) return 0;
    return static_cast<rlim_t>(Statm.readAll().split(' ').first().toLongLong()) *
           static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
}

// In a child process: reads the main part of the package at Path with room for Bytes
// more address space, and exits 0 when that ended in the part or the reader's refusal, 1
// on any other error (an allocation that failed).
[[noreturn]] void read_word_document_within(const QString& Path, rlim_t Bytes) {
    const rlim_t Cap = address_space_bytes() + Bytes;
    const rlimit Limit{Cap, Cap};
    setrlimit(RLIMIT_AS, &Limit);
    try {
        const QByteArray Part = DocxPackage::open(Path).read_part(QStringLiteral("word/document.xml"));
        std::cerr << "read: " << Part.size() << " bytes" << std::endl;
        std::_Exit(0);
    } catch (const DocxPackageError& Error) {
        std::cerr << "refused: " << Error.message().toStdString() << std::endl;
        std::_Exit(0);
    } catch (const std::exception& Error) {
        std::cerr << "failed: " << Error.what() << std::endl;
        std::_Exit(1);
    }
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
        {"a DTD without entities", "<!DOCTYPE d><d/>"},
    };
    // A Word part never declares a DTD: any that does is refused before its declarations
    // are read, so no entity is defined, expanded or fetched.
    for (const Case& C : Cases) {
        try {
            parse_package_xml(C.Xml, QStringLiteral("word/document.xml"));
            ADD_FAILURE() << C.Name << ": read";
        } catch (const DocxPackageError& Error) {
            EXPECT_EQ(Error.message(),
                      "The document part word/document.xml declares a DTD, which a Word document never does.")
                << C.Name;
        }
    }
    EXPECT_THROW(parse_package_xml("<a><b></a>", QStringLiteral("word/document.xml")), DocxPackageError);
}

// A hostile package: parts that unpack far beyond any Word document, and a size field that
// claims 4 GB. Opening reads nothing; reading a huge part stops at its cap with an error a
// writer can act on; what is never read is still copied as stored.
TEST(DocxPackage, ReadingStopsAtTheCapsInsteadOfTrustingTheArchive) {
    QTemporaryDir Folder;
    const QString Bomb = Folder.filePath(QStringLiteral("bomb.docx"));
    write_padded_docx(Bomb, {{QStringLiteral("word/document.xml"), 200u << 20}});
    ASSERT_LT(QFileInfo(Bomb).size(), 2 << 20);
    const QString Claim = Folder.filePath(QStringLiteral("claim.docx"));
    DocxPackage::from_folder(blank_docx_folder()).save(Claim);
    claim_unpacked_size(Claim, "word/document.xml", 0xFFFFFF00u);
    // Each part under its own cap, together over the package's.
    const QString Many = Folder.filePath(QStringLiteral("many.docx"));
    QList<std::pair<QString, zip_uint64_t>> Parts;
    for (int Index = 1; Index <= 5; ++Index)
        Parts.append({QStringLiteral("word/media/pad%1.bin").arg(Index), 60u << 20});
    write_padded_docx(Many, Parts);

    const struct {
        const char* Name;
        QString Path;
        QStringList Reads;
        QString Message;
    } Cases[] = {
        {"a part of 200 MB of zeros",
         Bomb,
         {"word/document.xml"},
         "bomb.docx is not a Word document this program can read: its part word/document.xml unpacks to more "
         "than 64 MB, far beyond any real document."},
        {"five parts of 60 MB",
         Many,
         {"word/media/pad1.bin", "word/media/pad2.bin", "word/media/pad3.bin", "word/media/pad4.bin",
          "word/media/pad5.bin"},
         "many.docx is not a Word document this program can read: what is read of it unpacks to more than 256 MB, "
         "far beyond any real document."},
    };
    for (const auto& Case : Cases) {
        const DocxPackage Package = DocxPackage::open(Case.Path);
        EXPECT_TRUE(Package.read_part(QStringLiteral("word/styles.xml")).startsWith("<?xml")) << Case.Name;
        try {
            for (const QString& Part : Case.Reads) Package.read_part(Part);
            ADD_FAILURE() << Case.Name << ": no error";
        } catch (const DocxPackageError& Error) {
            EXPECT_TRUE(Error.message().startsWith(Case.Message)) << Case.Name << ": " << Error.message().toStdString();
        }
    }

    // A size field is never taken at its word: the part gives what it truly holds.
    QFile Blank(blank_docx_folder() + QStringLiteral("/word/document.xml"));
    ASSERT_TRUE(Blank.open(QIODevice::ReadOnly));
    EXPECT_EQ(DocxPackage::open(Claim).read_part(QStringLiteral("word/document.xml")), Blank.readAll());

    // Written back without reading the huge part: every entry as it was stored.
    const QString Copy = Folder.filePath(QStringLiteral("copy.docx"));
    DocxPackage::open(Bomb).save(Copy);
    EXPECT_EQ(stored_entries(Copy), stored_entries(Bomb));
}

// The same hostile parts read in a child process whose address space may grow by at most
// 512 MB: a 200 MB part is refused, and a part that claims 4 GB gives its true bytes
// without an allocation of what the file claims.
TEST(DocxPackage, ReadingAHostilePartStaysWithinBoundedMemory) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer reserves address space of its own";
#endif
    QTemporaryDir Folder;
    const QString Bomb = Folder.filePath(QStringLiteral("bomb.docx"));
    write_padded_docx(Bomb, {{QStringLiteral("word/document.xml"), 200u << 20}});
    const QString Claim = Folder.filePath(QStringLiteral("claim.docx"));
    DocxPackage::from_folder(blank_docx_folder()).save(Claim);
    claim_unpacked_size(Claim, "word/document.xml", 0xFFFFFF00u);
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(read_word_document_within(Bomb, 512u << 20), ::testing::ExitedWithCode(0), "refused: ");
    EXPECT_EXIT(read_word_document_within(Claim, 512u << 20), ::testing::ExitedWithCode(0), "read: [0-9]+ bytes");
}

TEST(DocxPackage, RelationshipTargetsStayInsideThePackage) {
    const QTemporaryDir Folder;
    QDir().mkpath(Folder.filePath("word/_rels"));
    QFile Rels(Folder.filePath("word/_rels/document.xml.rels"));
    ASSERT_TRUE(Rels.open(QIODevice::WriteOnly));
    const QList<std::pair<QByteArray, std::optional<QString>>> Cases = {
        {"media/image1.png", QStringLiteral("word/media/image1.png")},
        {"./media/../styles.xml", QStringLiteral("word/styles.xml")},
        {"/customXml/item1.xml", QStringLiteral("customXml/item1.xml")},
        {"../docProps/core.xml", QStringLiteral("docProps/core.xml")},
        {"../../../etc/passwd", std::nullopt},
        {"file:///etc/passwd", std::nullopt},
        {"https://example.org/logo.png", std::nullopt},
        {"..", std::nullopt},
    };
    QByteArray Xml =
        "<?xml version=\"1.0\"?><Relationships "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    for (qsizetype Index = 0; Index < Cases.size(); ++Index) {
        Xml += "<Relationship Id=\"r" + QByteArray::number(Index) + "\" Type=\"t\" Target=\"" + Cases[Index].first +
               "\"/>";
    }
    Xml +=
        "<Relationship Id=\"r0\" Type=\"again\" Target=\"other.xml\"/><Relationship Id=\"ext\" Type=\"t\" "
        "Target=\"media/image1.png\" TargetMode=\"External\"/></Relationships>";
    Rels.write(Xml);
    Rels.close();
    const QList<PackageRelationship> Found =
        DocxPackage::from_folder(Folder.path()).relationships(QStringLiteral("word/document.xml"));
    ASSERT_EQ(Found.size(), Cases.size() + 1);
    for (qsizetype Index = 0; Index < Cases.size(); ++Index) {
        EXPECT_EQ(Found[Index].PartName, Cases[Index].second) << Cases[Index].first.toStdString();
    }
    EXPECT_EQ(Found.last().PartName, std::nullopt);
}

// A chart's cached figure reads as the chart shows it in its number format; a format the
// reading does not know, or a value that is no number, leaves it as written.
TEST(DocxPackage, AChartsFigureReadsInItsNumberFormat) {
    const struct {
        const char* Value;
        const char* Format;
        const char* Shown;
    } Cases[] = {
        {"0.25", "0%", "25%"},
        {"0.125", "0.0%", "12.5%"},
        {"1234.5", "#,##0.00", "1,234.50"},
        {"9500.4", "#,##0", "9,500"},
        {"9500.4", "0", "9500"},
        {"0.700000000000001", "General", "0.7"},
        {"12345678901", "General", "12345678901"},
        {"57909175", "", "57909175"},
        {"5", "[$\xe2\x82\xac-2] #,##0", "5"},
        {"n/a", "0%", "n/a"},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(chart_figure(QString::fromUtf8(Case.Value), QString::fromUtf8(Case.Format)),
                  QString::fromUtf8(Case.Shown))
            << Case.Value << " in " << Case.Format;
    }
}
