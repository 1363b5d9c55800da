#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QRawFont>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>
#include <cstring>
#include <utility>

#include "desktop/look/application_look.h"
#include "desktop/look/font_manager.h"
#include "platform/app_paths.h"
#include "platform/imported_fonts.h"
#include "tests/support/pdf_reader.h"
#include "tests/support/temp_home.h"

namespace {

// The installed DejaVu faces stand in for the programs a PDF embeds.
QByteArray dejavu(const char* FileName) {
    QFile File(QStringLiteral("/usr/share/fonts/truetype/dejavu/") + QString::fromLatin1(FileName));
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
}

// Where the table Tag of a TrueType program sits: its directory entry, its data and length.
struct TableSpot {
    qsizetype Entry = -1;
    qsizetype Offset = 0;
    qsizetype Length = 0;
};

TableSpot find_table(const QByteArray& Program, const char* Tag) {
    const auto* Data = reinterpret_cast<const uchar*>(Program.constData());
    const int Tables = qFromBigEndian<quint16>(Data + 4);
    for (int Index = 0; Index < Tables; ++Index) {
        const qsizetype Entry = 12 + 16 * Index;
        if (std::memcmp(Data + Entry, Tag, 4) == 0) {
            return {Entry, qFromBigEndian<quint32>(Data + Entry + 8), qFromBigEndian<quint32>(Data + Entry + 12)};
        }
    }
    return {};
}

// The program without its character map, as PDF subsets often come: the cmap table is
// renamed, and so is the post table, whose glyph names would let FreeType build a map anew.
QByteArray without_character_map(QByteArray Program) {
    for (const auto& [Tag, NewTag] : {std::pair{"cmap", "xmap"}, std::pair{"post", "xost"}}) {
        const TableSpot Spot = find_table(Program, Tag);
        if (Spot.Entry >= 0) {
            Program.replace(Spot.Entry, 4, NewTag, 4);
        }
    }
    return Program;
}

// The program with every occurrence of From (Latin-1 and UTF-16BE) in its name table
// replaced by To, which has the same length.
QByteArray with_name_replaced(QByteArray Program, const QString& From, const QString& To) {
    const TableSpot Spot = find_table(Program, "name");
    QByteArray Names = Program.mid(Spot.Offset, Spot.Length);
    const auto utf16_be = [](const QString& Text) {
        QByteArray Bytes;
        for (const QChar Character : Text) {
            Bytes.append(char(Character.unicode() >> 8)).append(char(Character.unicode() & 0xFF));
        }
        return Bytes;
    };
    Names.replace(From.toLatin1(), To.toLatin1());
    Names.replace(utf16_be(From), utf16_be(To));
    Program.replace(Spot.Offset, Spot.Length, Names);
    return Program;
}

// A TrueType container of exactly Size bytes (at least 40) with one character map table:
// sound enough to be kept, though Qt draws nothing with it.
QByteArray program_of_size(qsizetype Size) {
    if (Size < 40) {
        return QByteArray(Size, 'x');
    }
    QByteArray Program(Size, '\0');
    auto* Data = reinterpret_cast<uchar*>(Program.data());
    qToBigEndian<quint32>(0x00010000, Data);
    qToBigEndian<quint16>(1, Data + 4);
    std::memcpy(Data + 12, "cmap", 4);
    qToBigEndian<quint32>(28, Data + 20);
    qToBigEndian<quint32>(static_cast<quint32>(Size - 28), Data + 24);
    qToBigEndian<quint16>(1, Data + 28 + 2);  // one encoding record
    return Program;
}

// How many programs this process has handed to Qt since the registrations were forgotten.
int programs_handed_to_qt() {
    int Count = 0;
    while (!QFontDatabase::applicationFontFamilies(Count).isEmpty()) {
        ++Count;
    }
    return Count;
}

class ImportedFontsTest : public TempHomeTest {
protected:
    void SetUp() override {
        TempHomeTest::SetUp();
        forget_registered_fonts_for_tests();
        _sans = dejavu("DejaVuSans.ttf");
        _serif = dejavu("DejaVuSerif.ttf");
        ASSERT_FALSE(_sans.isEmpty());
        ASSERT_FALSE(_serif.isEmpty());
    }
    void TearDown() override {
        forget_registered_fonts_for_tests();
        TempHomeTest::TearDown();
    }
    // Puts a file into the fonts folder as an earlier run would have saved it.
    QString place(const QString& FileName, const QByteArray& Bytes) {
        const QString Path = QDir(fonts_dir()).filePath(FileName);
        write_test_file(Path, Bytes);
        return Path;
    }
    QStringList saved_names() const { return QDir(fonts_dir()).entryList(QDir::Files, QDir::Name); }

    QByteArray _sans;
    QByteArray _serif;
};

TEST_F(ImportedFontsTest, SavesProgramsOfTheAllowedSizesAndKinds) {
    const struct {
        const char* BaseFont;
        qsizetype Size;
        const char* Extension;
        bool Saved;
    } Cases[] = {
        {"/ABCDEF+TooSmall", 1023, ".ttf", false},  {"/ABCDEF+Smallest", 1024, ".ttf", true},
        {"/ABCDEF+Largest", 8388608, ".otf", true}, {"/ABCDEF+TooLarge", 8388609, ".ttf", false},
        {"/ABCDEF+TypeOne", 4096, ".pfb", false},   {"/ABCDEF+Empty", 0, ".ttf", false},
    };
    // Text that is no TrueType or OpenType program, or one without a character map, is not kept.
    EXPECT_TRUE(
        save_font_programs({{QStringLiteral("/ABCDEF+Text"), QByteArray(4096, 'x'), QStringLiteral(".ttf")},
                            {QStringLiteral("/ABCDEF+NoMap"), without_character_map(_sans), QStringLiteral(".ttf")}})
            .isEmpty());
    for (const auto& Case : Cases) {
        const QByteArray Bytes = program_of_size(Case.Size);
        const QString BaseFont = QString::fromLatin1(Case.BaseFont);
        const FontPaths Saved = save_font_programs({{BaseFont, Bytes, QString::fromLatin1(Case.Extension)}});
        const QString Expected = QDir(fonts_dir())
                                     .filePath(normalize_font_key(BaseFont) + u'-' + imported_fonts::_digest(Bytes) +
                                               QString::fromLatin1(Case.Extension));
        if (Case.Saved) {
            // Listed under the name as given, not its key.
            EXPECT_EQ(Saved, FontPaths({{BaseFont, Expected}})) << Case.BaseFont;
            EXPECT_EQ(read_test_file(Expected), Bytes) << Case.BaseFont;
        } else {
            EXPECT_TRUE(Saved.isEmpty()) << Case.BaseFont;
            EXPECT_FALSE(QFileInfo::exists(Expected)) << Case.BaseFont;
        }
    }
    // The skipped programs left nothing behind, temporary files included.
    EXPECT_EQ(saved_names().size(), 2);
}

TEST_F(ImportedFontsTest, NamesKeysPlaceholdersAndFileStems) {
    const struct {
        const char* BaseFont;
        const char* Key;
        const char* Stem;
    } Cases[] = {
        {"/ABCDEF+BrandSans-Bold", "BrandSans-Bold", "BrandSans-Bold"},
        {"  //QWERTY+BrandSans-Bold\n", "BrandSans-Bold", "BrandSans-Bold"},
        {"", "", "font"},
        {"ABCDEF+", "", "font"},
        // The tag stays when white space stands between the slash and it.
        {"/ ABCDEF+X", " ABCDEF+X", "_ABCDEF_X"},
        {"ABCDEFG+X", "ABCDEFG+X", "ABCDEFG_X"},
        {"Brand Sans,Bold", "Brand Sans,Bold", "Brand_Sans_Bold"},
        // Nothing in a key may close the style attribute or the quoted family name.
        {"/ABCDEF+Brand'Sans", "Brand_Sans", "Brand_Sans"},
        {"/ABCDEF+A\"B<i>C&D\\E", "A_B_i_C_D_E", "A_B_i_C_D_E"},
        {"Tab\tBreak\x7f", "Tab_Break_", "Tab_Break_"},
    };
    for (const auto& Case : Cases) {
        const QString BaseFont = QString::fromLatin1(Case.BaseFont);
        const QString Key = QString::fromLatin1(Case.Key);
        EXPECT_EQ(normalize_font_key(BaseFont), Key) << Case.BaseFont;
        EXPECT_EQ(font_placeholder(BaseFont), QStringLiteral("'~pdffont~") + Key + u'\'') << Case.BaseFont;
        EXPECT_EQ(imported_fonts::_file_stem(BaseFont), QString::fromLatin1(Case.Stem)) << Case.BaseFont;
    }
    // A saved file's name carries the stem, and the face name comes back from it.
    const QByteArray Bytes = program_of_size(2048);
    const FontPaths Saved = save_font_programs({{QStringLiteral("/ABCDEF+Brand'Sans"), Bytes, QStringLiteral(".ttf")}});
    ASSERT_EQ(Saved.size(), 1);
    EXPECT_EQ(QFileInfo(Saved.first().second).fileName(),
              QStringLiteral("Brand_Sans-") + imported_fonts::_digest(Bytes) + ".ttf");
    EXPECT_EQ(imported_fonts::_digest(Bytes).size(), 10);
    EXPECT_EQ(imported_fonts::_base_font_from_file(Saved.first().second), QStringLiteral("Brand_Sans"));
    EXPECT_EQ(imported_fonts::_base_font_from_file(QStringLiteral("/x/NoDigest.ttf")), QStringLiteral("NoDigest"));
}

TEST_F(ImportedFontsTest, WritesEachProgramOnceAndNeverRewritesIt) {
    // An empty map creates no folder, not even the data folder.
    EXPECT_TRUE(save_font_programs({}).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(data_dir_path()));

    const QString Face = QStringLiteral("/ABCDEF+BrandSans-Bold");
    const FontPaths First = save_font_programs({{Face, _sans, QStringLiteral(".ttf")}});
    ASSERT_EQ(First.size(), 1);
    // A saved file is not read again: whatever it holds now stays.
    write_test_file(First.first().second, "changed after saving");
    EXPECT_EQ(save_font_programs({{Face, _sans, QStringLiteral(".ttf")}}), First);
    EXPECT_EQ(read_test_file(First.first().second), QByteArray("changed after saving"));

    // Another document's subset of the same face gets a file of its own.
    const FontPaths Other =
        save_font_programs({{QStringLiteral("/QWERTY+BrandSans-Bold"), _serif, QStringLiteral(".ttf")}});
    ASSERT_EQ(Other.size(), 1);
    EXPECT_NE(Other, First);
    for (const FontPaths& Saved : {First, Other}) {
        EXPECT_TRUE(saved_names().contains(QFileInfo(Saved.first().second).fileName()));
        EXPECT_EQ(QFileInfo(Saved.first().second).fileName().left(15), QStringLiteral("BrandSans-Bold-"));
    }
    EXPECT_EQ(saved_names().size(), 2);
    // The data folder made on the way is private to its user.
    EXPECT_EQ(QFileInfo(data_dir_path()).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
}

TEST_F(ImportedFontsTest, RegistersSavedFacesOnce) {
    // No folder: nothing registered, nothing created.
    EXPECT_TRUE(register_saved_fonts().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(fonts_dir()));

    // Two files of one face: only the later name goes to Qt, under a family of its own.
    place(QStringLiteral("BrandSans-Bold-0000000000.ttf"), _serif);
    place(QStringLiteral("BrandSans-Bold-ffffffffff.ttf"), _sans);
    place(QStringLiteral("Upper-0123456789.TTF"), _serif);
    place(QStringLiteral("Ignored-0123456789.woff"), _sans);
    place(QStringLiteral("Junk-0123456789.ttf"), QByteArray(4096, 'j'));
    const QString Brand = QStringLiteral("Imported BrandSans-Bold-ffffffffff");
    const QString Upper = QStringLiteral("Imported Upper-0123456789");
    const FontFamilies First = register_saved_fonts();
    EXPECT_EQ(First, FontFamilies({{QStringLiteral("BrandSans-Bold"), Brand}, {QStringLiteral("Upper"), Upper}}));
    EXPECT_EQ(registered_families(), First);
    EXPECT_EQ(programs_handed_to_qt(), 2);
    EXPECT_EQ(registered_family(QStringLiteral("/ABCDEF+BrandSans-Bold")), Brand);
    EXPECT_EQ(registered_family(QString()), std::nullopt);
    EXPECT_EQ(registered_family(QStringLiteral("Junk")), std::nullopt);
    // A file Qt cannot use never draws anything: it goes; the others stay.
    EXPECT_EQ(saved_names(), (QStringList{"BrandSans-Bold-0000000000.ttf", "BrandSans-Bold-ffffffffff.ttf",
                                          "Ignored-0123456789.woff", "Upper-0123456789.TTF"}));

    // The registered ones are not offered again.
    EXPECT_EQ(register_saved_fonts(), First);
    EXPECT_EQ(programs_handed_to_qt(), 2);
}

TEST_F(ImportedFontsTest, AnImportNeverReplacesAFaceRegisteredUnderItsKey) {
    const FontFamilies First =
        register_font_programs({{QStringLiteral("/ABCDEF+Brand"), _sans, QStringLiteral(".ttf")}});
    EXPECT_EQ(
        First,
        FontFamilies({{QStringLiteral("Brand"), QStringLiteral("Imported Brand-") + imported_fonts::_digest(_sans)}}));
    // A later document's subset is saved but reported under the earlier family.
    const FontFamilies Later =
        register_font_programs({{QStringLiteral("/QWERTY+Brand"), _serif, QStringLiteral(".ttf")}});
    EXPECT_EQ(Later, First);
    EXPECT_EQ(saved_names().size(), 2);
    EXPECT_EQ(programs_handed_to_qt(), 1);
}

TEST_F(ImportedFontsTest, AWorkerNeverReachesTheFontDatabase) {
    place(QStringLiteral("Brand-0123456789.ttf"), _sans);
    FontFamilies FromWorker{{QStringLiteral("sentinel"), QString()}};
    QThread* Worker = QThread::create([this, &FromWorker] {
        FromWorker = register_font_programs({{QStringLiteral("/ABCDEF+Other"), _serif, QStringLiteral(".ttf")}});
        FromWorker.insert(register_saved_fonts());
    });
    Worker->start();
    Worker->wait();
    delete Worker;
    EXPECT_TRUE(FromWorker.isEmpty());
    EXPECT_TRUE(registered_families().isEmpty());
    // Saving is file work and happened all the same.
    EXPECT_EQ(saved_names().size(), 2);
}

TEST_F(ImportedFontsTest, EveryStartRegistersTheSavedFaces) {
    save_font_programs({{QStringLiteral("/ABCDEF+BrandSans-Bold"), _sans, QStringLiteral(".ttf")}});
    apply_application_look(*qApp);
    EXPECT_EQ(registered_families(),
              FontFamilies({{QStringLiteral("BrandSans-Bold"),
                             QStringLiteral("Imported BrandSans-Bold-") + imported_fonts::_digest(_sans)}}));
}

// What a line of text in Family looks like on screen.
QImage drawn(const QString& Family, bool IsBold = false) {
    QImage Image(360, 48, QImage::Format_ARGB32);
    Image.fill(Qt::white);
    QPainter Painter(&Image);
    QFont Face(Family);
    Face.setPixelSize(20);
    Face.setBold(IsBold);
    Painter.setFont(Face);
    Painter.drawText(QPointF(4, 32), QStringLiteral("Grant & proposal: 2026"));
    return Image;
}

TEST_F(ImportedFontsTest, AnImportedFaceNeverStandsInForAnInstalledFamily) {
    const QImage SerifBefore = drawn(QStringLiteral("DejaVu Serif"));
    const QImage BoldBefore = drawn(QStringLiteral("DejaVu Sans"), true);
    // A PDF the program itself exported embeds the installed serif, once whole and once as
    // a subset without its character map; a donor's bold face comes along.
    const FontFamilies Registered = register_font_programs({
        {QStringLiteral("/ABCDEF+DejaVuSerif"), _serif, QStringLiteral(".ttf")},
        {QStringLiteral("/QWERTY+DejaVuSerif-Subset"), without_character_map(_serif), QStringLiteral(".ttf")},
        {QStringLiteral("/ABCDEF+DejaVuSans-Bold"), dejavu("DejaVuSans-Bold.ttf"), QStringLiteral(".ttf")},
    });
    const QString Serif = imported_fonts::_private_family(QStringLiteral("DejaVuSerif-") +
                                                          imported_fonts::_digest(_serif) + QStringLiteral(".ttf"));
    EXPECT_EQ(Registered.value(QStringLiteral("DejaVuSerif")), Serif);
    EXPECT_FALSE(Registered.contains(QStringLiteral("DejaVuSerif-Subset")));
    EXPECT_EQ(saved_names().size(), 2);  // the subset that maps no character is not kept
    for (int Id = 0; Id < programs_handed_to_qt(); ++Id) {
        for (const QString& Family : QFontDatabase::applicationFontFamilies(Id)) {
            EXPECT_TRUE(Family.startsWith(QStringLiteral("Imported "))) << qPrintable(Family);
        }
    }
    // Text in the installed families draws exactly as before, with its own glyphs.
    EXPECT_EQ(drawn(QStringLiteral("DejaVu Serif")), SerifBefore);
    EXPECT_EQ(drawn(QStringLiteral("DejaVu Sans"), true), BoldBefore);
    // The imported face draws under its own name.
    const QRawFont Raw = QRawFont::fromFont(QFont(Serif));
    EXPECT_EQ(Raw.familyName(), Serif);
    EXPECT_TRUE(Raw.supportsCharacter(U'&'));
}

// A PDF set in a font style that Settings offers but the system lacks embeds a program
// whose name table claims that family; every style offered still draws the interface's
// text as before, bold labels included, with a glyph for every character.
TEST_F(ImportedFontsTest, EveryOfferedFontStyleDrawsAsBeforeAnImport) {
    QMap<QString, QImage> Before;
    for (const QString& Family : AVAILABLE_FONT_FAMILIES()) {
        Before.insert(Family, drawn(Family, true));
    }
    const std::optional<QByteArray> Georgia = imported_fonts::_with_family_name(_sans, QStringLiteral("Georgia"));
    ASSERT_TRUE(Georgia.has_value());
    register_font_programs(
        {{QStringLiteral("/ABCDEF+Georgia-Bold"), *Georgia, QStringLiteral(".ttf")},
         {QStringLiteral("/ABCDEF+Verdana"), *imported_fonts::_with_family_name(_serif, QStringLiteral("Verdana")),
          QStringLiteral(".ttf")}});
    ASSERT_EQ(registered_families().size(), 2);
    QString Interface;
    for (char16_t Code = 0x21; Code < 0x7F; ++Code) {
        Interface.append(QChar(Code));
    }
    for (const QString& Family : AVAILABLE_FONT_FAMILIES()) {
        EXPECT_EQ(drawn(Family, true), Before.value(Family)) << qPrintable(Family);
        QFont Face(Family);
        Face.setBold(true);
        const QRawFont Raw = QRawFont::fromFont(Face);
        for (const QChar Character : std::as_const(Interface)) {
            EXPECT_TRUE(Raw.supportsCharacter(Character)) << qPrintable(Family) << " " << Character.toLatin1();
        }
    }
}

TEST_F(ImportedFontsTest, PlaceholdersNameAFaceOnlyWhenItDrawsItsText) {
    register_font_programs({
        {QStringLiteral("/ABCDEF+Brand"), _sans, QStringLiteral(".ttf")},
        // Loads and claims to be valid, yet maps no character to a glyph.
        {QStringLiteral("/ABCDEF+NoMap"), without_character_map(_sans), QStringLiteral(".ttf")},
        // Its name table gives a family that would end the quoted name.
        {QStringLiteral("/ABCDEF+Quoted"),
         with_name_replaced(_serif, QStringLiteral("DejaVu Serif"), QStringLiteral("DejaVu'Serif")),
         QStringLiteral(".ttf")},
    });
    // A program that maps no character is not kept; a family name is the program's own.
    ASSERT_FALSE(registered_family(QStringLiteral("NoMap")).has_value());
    const QString Brand = registered_family(QStringLiteral("Brand")).value_or(QString());
    const QString Quoted = registered_family(QStringLiteral("Quoted")).value_or(QString());
    ASSERT_TRUE(Brand.startsWith(QStringLiteral("Imported Brand-")));
    ASSERT_TRUE(Quoted.startsWith(QStringLiteral("Imported Quoted-")));

    const QString Letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvw");  // 49
    const QString Missing = QStringLiteral("\u4E00");  // a CJK character DejaVu lacks
    const FontFamilies Parsed{{QStringLiteral("Brand"), QStringLiteral("Brand Sans")},
                              {QStringLiteral("NoMap"), QStringLiteral("No Map")},
                              {QStringLiteral("Quoted"), QStringLiteral("Quoted")}};
    const QMap<QString, QString> Samples{{QStringLiteral("Brand"), QStringLiteral("Hello")},
                                         {QStringLiteral("NoMap"), QStringLiteral("Hello")},
                                         {QStringLiteral("Quoted"), QStringLiteral("Hello")},
                                         {QStringLiteral("Missing"), QStringLiteral("Hello")}};
    const auto with = [](FontFamilies Map, const char* Key, const QString& Value) {
        Map.insert(QString::fromLatin1(Key), Value);
        return Map;
    };
    const struct {
        const char* Name;
        QString Html;
        FontFamilies Families;
        QMap<QString, QString> Samples;
        QString Expected;
    } Cases[] = {
        {"no placeholder", QStringLiteral("<span style=\"font-family:'Lookalike', serif;\">x</span>"), Parsed, Samples,
         QStringLiteral("<span style=\"font-family:'Lookalike', serif;\">x</span>")},
        {"registered and covered", QStringLiteral("font-family:'~pdffont~Brand', 'Lookalike', serif;"), Parsed, Samples,
         (QStringLiteral("font-family:'") + Brand + QStringLiteral("', 'Lookalike', serif;"))},
        {"installed", QStringLiteral("font-family:'~pdffont~Brand', 'Lookalike', serif;"),
         with(Parsed, "Brand", QStringLiteral("DejaVu Sans")), Samples,
         QStringLiteral("font-family:'Lookalike', serif;")},
        {"installed, parsed in lower case", QStringLiteral("font-family:'~pdffont~Brand', 'Lookalike', serif;"),
         with(Parsed, "Brand", QStringLiteral("dejavu sans")), Samples,
         QStringLiteral("font-family:'Lookalike', serif;")},
        {"alone, kept", QStringLiteral("font-family:'~pdffont~Brand';"), Parsed, Samples,
         (QStringLiteral("font-family:'") + Brand + QStringLiteral("';"))},
        {"alone, removed", QStringLiteral("font-family:'~pdffont~NoMap';"), Parsed, Samples,
         QStringLiteral("font-family:;")},
        {"no cmap table", QStringLiteral("font-family:'~pdffont~NoMap', serif;"), Parsed, Samples,
         QStringLiteral("font-family:serif;")},
        {"never registered", QStringLiteral("font-family:'~pdffont~Missing', serif;"), Parsed, Samples,
         QStringLiteral("font-family:serif;")},
        {"name table family that ends its quotes", QStringLiteral("font-family:'~pdffont~Quoted', serif;"), Parsed,
         Samples, (QStringLiteral("font-family:'") + Quoted + QStringLiteral("', serif;"))},
        {"empty families map",
         QStringLiteral("font-family:'~pdffont~Brand', serif;"),
         FontFamilies(),
         {},
         QStringLiteral("font-family:serif;")},
        {"empty sample",
         QStringLiteral("font-family:'~pdffont~Brand', serif;"),
         Parsed,
         {},
         QStringLiteral("font-family:serif;")},
        {"white space sample",
         QStringLiteral("font-family:'~pdffont~Brand', serif;"),
         Parsed,
         {{QStringLiteral("Brand"), QStringLiteral(" \n\t\u00A0")}},
         QStringLiteral("font-family:serif;")},
        {"49 of 50 characters",
         QStringLiteral("font-family:'~pdffont~Brand', serif;"),
         Parsed,
         {{QStringLiteral("Brand"), Letters + Missing + Letters}},
         (QStringLiteral("font-family:'") + Brand + QStringLiteral("', serif;"))},
        {"48 of 49 characters",
         QStringLiteral("font-family:'~pdffont~Brand', serif;"),
         Parsed,
         {{QStringLiteral("Brand"), Letters.left(48) + Missing}},
         QStringLiteral("font-family:serif;")},
        {"spaces after the comma", QStringLiteral("font-family:'~pdffont~Brand',    serif;"), Parsed, Samples,
         (QStringLiteral("font-family:'") + Brand + QStringLiteral("',    serif;"))},
        {"line break after the comma", QStringLiteral("font-family:'~pdffont~Brand',\n  serif;"), Parsed, Samples,
         (QStringLiteral("font-family:'") + Brand + QStringLiteral("',\n  serif;"))},
        {"line break, removed", QStringLiteral("font-family:'~pdffont~NoMap',\n  serif;"), Parsed, Samples,
         QStringLiteral("font-family:serif;")},
        {"one key twice",
         QStringLiteral("a:'~pdffont~Brand', serif; b:'~pdffont~NoMap', x; c:'~pdffont~Brand', serif;"), Parsed,
         Samples,
         (QStringLiteral("a:'") + Brand + QStringLiteral("', serif; b:x; c:'") + Brand + QStringLiteral("', serif;"))},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(resolve_font_placeholders(Case.Html, Case.Families, Case.Samples), Case.Expected) << Case.Name;
    }
}

TEST_F(ImportedFontsTest, KeysThatCouldBreakTheMarkupAreMended) {
    // Font names from a PDF may hold anything; the placeholder stays one quoted CSS name
    // inside a double-quoted attribute, and is resolved like any other.
    for (const char* BaseFont : {"/ABCDEF+Brand'Sans", "/ABCDEF+Brand\"><b>Sans", "/ABCDEF+Brand\\&Sans"}) {
        forget_registered_fonts_for_tests();
        const QString Name = QString::fromLatin1(BaseFont);
        register_font_programs({{Name, _sans, QStringLiteral(".ttf")}});
        const QString Placeholder = font_placeholder(Name);
        EXPECT_FALSE(
            Placeholder.mid(1, Placeholder.size() - 2).contains(QRegularExpression(QStringLiteral("['\"<>&\\\\]"))))
            << BaseFont;
        const QString Html =
            QStringLiteral("<span style=\"font-family:") + Placeholder + QStringLiteral(", serif;\">x</span>");
        const FontFamilies Parsed{{normalize_font_key(Name), QStringLiteral("Brand Sans")}};
        const QMap<QString, QString> Samples{{normalize_font_key(Name), QStringLiteral("x")}};
        EXPECT_EQ(resolve_font_placeholders(Html, Parsed, Samples), QStringLiteral("<span style=\"font-family:'") +
                                                                        registered_family(Name).value_or(QString()) +
                                                                        QStringLiteral("', serif;\">x</span>"))
            << BaseFont;
        EXPECT_EQ(resolve_font_placeholders(Html, {}), QStringLiteral("<span style=\"font-family:serif;\">x</span>"))
            << BaseFont;
    }
}

TEST_F(ImportedFontsTest, ASubsetWithoutCharacterMapFromAPdfIsNotKept) {
    QTemporaryDir Folder;
    const QString PdfPath = Folder.filePath(QStringLiteral("donor.pdf"));
    {
        QPdfWriter Writer(PdfPath);
        QPainter Painter(&Writer);
        QFont Face(QStringLiteral("DejaVu Sans"));
        Face.setPointSize(12);
        Painter.setFont(Face);
        Painter.drawText(QPointF(100, 400), QStringLiteral("Grant proposal"));
    }
    const QMap<QString, QByteArray> Embedded = read_pdf_truetype_programs(PdfPath);
    ASSERT_EQ(Embedded.size(), 1);
    const QString BaseFont = u'/' + Embedded.firstKey();
    const QString Key = normalize_font_key(BaseFont);
    EXPECT_FALSE(Key.contains(u'+')) << qPrintable(BaseFont);

    // Qt's writer addresses glyphs by index and leaves the character map out: the face
    // would load, yet draw none of its own text, so it is neither kept nor registered and
    // the lookalikes take over.
    EXPECT_EQ(find_table(Embedded.first(), "cmap").Entry, -1);
    const FontFamilies Registered = register_font_programs({{BaseFont, Embedded.first(), QStringLiteral(".ttf")}});
    EXPECT_FALSE(Registered.contains(Key)) << qPrintable(BaseFont);
    EXPECT_TRUE(saved_names().isEmpty());

    const QString Html = QStringLiteral("font-family:") + font_placeholder(BaseFont) + QStringLiteral(", 'Lookalike';");
    const FontFamilies Parsed{{Key, QStringLiteral("Brand Sans")}};
    EXPECT_EQ(resolve_font_placeholders(Html, Parsed, {{Key, QStringLiteral("Grantpos")}}),
              QStringLiteral("font-family:'Lookalike';"));
}

}  // namespace
