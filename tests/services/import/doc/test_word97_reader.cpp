#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "services/import/base/import_file_kind.h"
#include "services/import/base/ole_file.h"
#include "services/import/doc/word97_reader.h"
#include "tests/support/ole_fixture.h"
#include "tests/support/picture_bytes.h"
#include "tests/support/word97_fixture.h"

using namespace word97_reader;

namespace {

constexpr quint32 COMPRESSED = 0x40000000;

QString chars(std::initializer_list<char16_t> Units) {
    QString Text;
    for (const char16_t Unit : Units) {
        Text += QChar(Unit);
    }
    return Text;
}

// Text written as "a|b" with | standing for the cell mark, ^ for the paragraph mark and ~
// for the page break.
QString marked(const char* Pattern) {
    QString Text = QString::fromUtf8(Pattern);
    Text.replace(u'|', QChar(0x07)).replace(u'^', QChar(0x0D)).replace(u'~', QChar(0x0C)).replace(u'#', ROW_END);
    return Text;
}

TEST(Word97Pieces, TheClxIsWalkedToItsPieceTable) {
    struct Case {
        const char* Name;
        QByteArray Clx;
        QList<Word97Piece> Expected;
    };
    QByteArray ShortPcdt("\x02\x0F\x00\x00\x00", 5);
    ShortPcdt += QByteArray(15, '\0');
    const std::vector<Case> Cases = {
        {"two Prc entries before the Pcdt", clx_bytes({0, 5}, {100}, {2, 0}), {{0, 5, 100, false}}},
        {"lcb 28 holds two pieces",
         clx_bytes({0, 6, 14}, {2048 | COMPRESSED, 2048}),
         {{0, 6, 1024, true}, {6, 14, 2048, false}}},
        {"lcb 15 holds none", ShortPcdt, {}},
        {"empty", QByteArray(), {}},
        {"neither Prc nor Pcdt", QByteArray("\x05", 1), {}},
        {"Prc entries up to the end", clx_bytes({0, 5}, {100}, {2}).left(5), {}},
        {"a Prc that does not move forward", QByteArray("\x01\xFD\xFF", 3) + clx_bytes({0, 5}, {100}), {}},
        {"fc bits above 30 are dropped", clx_bytes({0, 1}, {0x80000000u | 300}), {{0, 1, 300, false}}},
    };
    for (const Case& Item : Cases) {
        EXPECT_EQ(_parse_clx(Item.Clx), Item.Expected) << Item.Name;
    }
}

TEST(Word97Pieces, FieldsPastTheEndAreAFormatError) {
    // A Pcdt that claims more pieces than it holds, and one whose lcb is cut off.
    QByteArray Claims = clx_bytes({0, 5}, {100});
    Claims[1] = char(0xF0);
    EXPECT_THROW(_parse_clx(Claims), Word97FormatError);
    EXPECT_THROW(_parse_clx(QByteArray("\x02\x10\x00", 3)), Word97FormatError);
    EXPECT_THROW(_parse_clx(QByteArray("\x01\x02", 2)), Word97FormatError);
    // A stream too short for the flags word or for the piece table's place.
    EXPECT_THROW(_text_of_streams(QByteArray(11, '\0'), QByteArray()), Word97FormatError);
    EXPECT_THROW(_text_of_streams(QByteArray(425, '\0'), QByteArray()), Word97FormatError);
}

TEST(Word97Text, PiecesAreCutAtTheMainTextsLength) {
    const QByteArray OneByte = "abcdef";
    const QByteArray TwoByte = QByteArray("g\0h\0i\0j\0k\0l\0m\0n\0", 16);
    // The one-byte piece at 1024 (fc 2048 halved), the two-byte piece at 1100.
    QByteArray Text = OneByte + QByteArray(1100 - 1024 - OneByte.size(), '\0') + TwoByte;
    const QByteArray Clx = clx_bytes({0, 6, 14}, {2048 | COMPRESSED, 1100});
    struct Case {
        qint32 CcpText;
        QString Expected;
    };
    for (const Case& Item : {Case{10, "abcdefghij"}, Case{0, ""}, Case{20, "abcdefghijklmn"}}) {
        const QByteArray Word = word_stream(0, 0, Item.CcpText, 0, quint32(Clx.size()), Text);
        EXPECT_EQ(_text_of_streams(Word, Clx), Item.Expected) << Item.CcpText;
    }
    // A piece whose end lies before its start gives nothing; the next one is read.
    const QByteArray Backwards = clx_bytes({6, 0, 8}, {2048 | COMPRESSED, 1100});
    EXPECT_EQ(_text_of_streams(word_stream(0, 0, 6, 0, quint32(Backwards.size()), Text), Backwards), "ghijklmn");
}

// A piece table that names the same bytes again and again, or a text longer than the
// stream holding it, is refused as damaged before any of it is decoded.
TEST(Word97Text, RepeatedOrOverlongTextIsRefused) {
    const QByteArray Text(4096, 'a');  // at 1024 in the stream: fc 2048 halved
    struct Case {
        const char* Name;
        QByteArray Clx;
        qint32 CcpText;
        QString Expected;
    };
    QList<qint32> Cps = {0};
    QList<quint32> Fcs;
    for (int Index = 0; Index < 2100; ++Index) {
        Cps.append(Cps.last() + 4096);
        Fcs.append(2048 | COMPRESSED);  // the same 4,096 bytes every time
    }
    const QList<Case> Cases = {
        {"the same bytes 2,100 times", clx_bytes(Cps, Fcs), 2100 * 4096,
         "The .doc file's text table is damaged: it claims more text than the file holds."},
        {"two pieces that overlap", clx_bytes({0, 100, 200}, {2048 | COMPRESSED, 2148 | COMPRESSED}), 200,
         "The .doc file's text table is damaged: its pieces name the same text more than once."},
    };
    for (const Case& Item : Cases) {
        const QByteArray Word = word_stream(0, 0, Item.CcpText, 0, quint32(Item.Clx.size()), Text);
        try {
            _text_of_streams(Word, Item.Clx);
            ADD_FAILURE() << Item.Name << ": no error";
        } catch (const Word97FormatError& Error) {
            EXPECT_EQ(Error.message(), Item.Expected) << Item.Name;
        }
    }
    // A text claimed one character longer than the whole stream is refused the same way,
    // whatever its pieces hold; one that fits the stream is cut at the pieces' end.
    const QByteArray OnePiece = clx_bytes({0, 4096}, {2048 | COMPRESSED});
    const qint32 StreamSize = qint32(word_stream(0, 0, 0, 0, quint32(OnePiece.size()), Text).size());
    try {
        _text_of_streams(word_stream(0, 0, StreamSize + 1, 0, quint32(OnePiece.size()), Text), OnePiece);
        ADD_FAILURE() << "a claim just over the stream: no error";
    } catch (const Word97FormatError& Error) {
        EXPECT_EQ(Error.message(), "The .doc file's text table is damaged: it claims more text than the file holds.");
    }
    EXPECT_EQ(_text_of_streams(word_stream(0, 0, StreamSize, 0, quint32(OnePiece.size()), Text), OnePiece),
              QString(4096, u'a'));
    // Pieces side by side are read.
    const QByteArray Apart = clx_bytes({0, 100, 200}, {2048 | COMPRESSED, 2248 | COMPRESSED});
    EXPECT_EQ(_text_of_streams(word_stream(0, 0, 200, 0, quint32(Apart.size()), Text), Apart), QString(200, u'a'));
}

TEST(Word97Text, BytesThatDoNotDecodeBecomeReplacementCharacters) {
    const QByteArray Compressed = clx_bytes({0, 3}, {2048 | COMPRESSED});
    EXPECT_EQ(_text_of_streams(word_stream(0, 0, 3, 0, quint32(Compressed.size()), "\x93x\x81"), Compressed),
              chars({0x201C, u'x', 0xFFFD}));
    // Two characters from three bytes: the odd last byte, and a lone surrogate before it.
    const QByteArray Wide = clx_bytes({0, 2}, {1024});
    EXPECT_EQ(_text_of_streams(word_stream(0, 0, 2, 0, quint32(Wide.size()), QByteArray("\x00\xD8z", 3)), Wide),
              chars({0xFFFD, 0xFFFD}));
    // Without a piece table the text is read at FcMin, one byte a character.
    EXPECT_EQ(_text_of_streams(word_stream(0, 1024, 4, 0, 0, "Old \x80xx"), QByteArray()), "Old ");
}

TEST(Word97File, FlagsChooseTheTableStreamAndRefuseEncryption) {
    QTemporaryDir Folder;
    const QByteArray Text = QByteArray("From the table") + QByteArray(20, '\0') + "From FcMin";
    const QByteArray Clx = clx_bytes({0, 14}, {2048 | COMPRESSED});
    const auto Word = [&](quint16 Flags) { return word_stream(Flags, 1024 + 34, 10, 0, quint32(Clx.size()), Text); };
    struct Case {
        const char* Name;
        quint16 Flags;
        QList<QPair<QString, QByteArray>> Tables;
        QString Expected;
    };
    const std::vector<Case> Cases = {
        {"0Table", 0, {{"0Table", Clx}, {"1Table", QByteArray()}}, "From the t"},
        {"1Table", 0x0200, {{"0Table", QByteArray()}, {"1Table", Clx}}, "From the t"},
        {"1Table named but absent", 0x0200, {{"0Table", Clx}}, "From FcMin"},
    };
    for (const Case& Item : Cases) {
        const QString Path = Folder.filePath(QString::fromUtf8(Item.Name) + ".doc");
        QList<QPair<QString, QByteArray>> Streams = {{"WordDocument", Word(Item.Flags)}};
        Streams += Item.Tables;
        write_ole_file(Path, Streams);
        EXPECT_EQ(read_word97_text(Path), Item.Expected) << Item.Name;
    }
    const QString Locked = Folder.filePath("locked.doc");
    write_ole_file(Locked, {{"WordDocument", Word(0x0100)}, {"0Table", Clx}});
    try {
        read_word97_text(Locked);
        ADD_FAILURE() << "an encrypted document was read";
    } catch (const ImportFileError& Error) {
        EXPECT_EQ(Error.message(), "This .doc file is password-protected. Save an unprotected copy and import that.");
    }
    const QString NoText = Folder.filePath("sheet.xls");
    write_ole_file(NoText, {{"Workbook", QByteArray(600, 'w')}});
    EXPECT_THROW(read_word97_text(NoText), OleFileError);
    EXPECT_THROW(read_word97_text(Folder.filePath("missing.doc")), OleFileError);
}

TEST(Word97Fields, CodesGoAndResultsStay) {
    struct Case {
        const char* Name;
        QString Text;
        QString Expected;
    };
    const QString B = QString(FIELD_BEGIN), S = QString(FIELD_SEPARATE), E = QString(FIELD_END);
    const std::vector<Case> Cases = {
        {"page number", "Page " + B + "PAGE" + S + "3" + E + " of 9", "Page 3 of 9"},
        {"no separator", "a" + B + "TOC" + E + "b", "ab"},
        {"field nested in a code", B + "IF " + B + "X" + S + "hidden" + E + S + "shown" + E, "shown"},
        {"field nested in a result", B + "A" + S + "x" + B + "B" + S + "y" + E + "z" + E, "xyz"},
        {"marks with no open field", S + "a" + E, S + "a" + E},
        {"second separator", B + "A" + S + "r" + S + "s" + E, "rs"},
        {"never ended, separated", "a" + B + "code" + S + " rest ", "a rest "},
        {"never ended, no separator", "a" + B + "code rest", "a"},
    };
    for (const Case& Item : Cases) {
        EXPECT_EQ(_strip_fields(Item.Text), Item.Expected) << Item.Name;
    }
}

TEST(Word97Scanner, MarksBecomeParagraphsTablesAndBreaks) {
    using Rows = QList<QStringList>;
    const auto P = ImportItem::paragraph;
    const auto T = ImportItem::table;
    const ImportItem Break = ImportItem::page_break();
    struct Case {
        const char* Text;
        ImportItems Expected;
    };
    const std::vector<Case> Cases = {
        {"Intro^Body text^", {P("Intro"), P("Body text")}},
        {" \t\x01\x08 ^", {}},
        {"a|b||c|d||^", {T(Rows{{"a", "b"}, {"c", "d"}})}},
        {"a|b|||d||", {T(Rows{{"a", "b"}, {"", "d"}})}},
        {"a|b||c|||", {T(Rows{{"a", "b"}, {"c", ""}})}},
        {"a||c||", {T(Rows{{"a"}, {"c"}})}},
        {"a|b^c||", {T(Rows{{"a", "b c"}})}},
        {"a^b|c||^", {P("a"), T(Rows{{"b", "c"}})}},
        {"x|y||a^b|c||^", {T(Rows{{"x", "y"}}), P("a"), T(Rows{{"b", "c"}})}},
        {"A~B", {P("A"), Break, P("B")}},
        {"A^~B", {P("A"), Break, P("B")}},
        {"a|b||~c", {T(Rows{{"a", "b"}}), Break, P("c")}},
        // A last row the cell count does not close keeps its text: an unfinished row, and a
        // total row whose cells are merged into one.
        {"a|b||c|", {T(Rows{{"a", "b"}, {"c", ""}})}},
        {"a|b|c||Total||^After^", {T(Rows{{"a", "b", "c"}, {"Total", "", ""}}), P("After")}},
        {"a|b||after", {T(Rows{{"a", "b"}}), P("after")}},
        {"line\x0b"
         "break non\x1e"
         "breaking op\x1ftional\ttab\x01\x08",
         // The hyphens keep their kind, as a Word file's do: one that must not break, and one
         // that only marks where the word may break.
         {P(QString::fromUtf16(u"line break non\u2011breaking op\u00adtional\ttab"))}},
        {"\x13PAGE\x14"
         "3\x15^",
         {P("3")}},
    };
    for (const Case& Item : Cases) {
        EXPECT_EQ(_scan_text(marked(Item.Text)), Item.Expected) << Item.Text;
    }
}

// Rows whose ends the row properties mark (# below): every cell mark ends a cell, so an
// empty last cell of a first row stays a cell, and each cell stands where its edges put it.
TEST(Word97Scanner, MarkedRowEndsEndRowsWhereverTheyFall) {
    using Rows = QList<QStringList>;
    const Word97Row Three = {{0, 3000, 6000, 9000}, {0, 0, 0}};
    struct Case {
        const char* Name;
        const char* Text;
        QList<Word97Row> Layouts;
        Rows Expected;
    };
    const std::vector<Case> Cases = {
        {"an empty last cell in the first row",
         "Item|Notes||#Tents|Two per family|#^",
         {},
         {{"Item", "Notes", ""}, {"Tents", "Two per family"}}},
        {"edges a few twips apart are one column's",
         "a|b|c|#Total|9|#^",
         {Three, {{0, 6010, 9000}, {0, 0}}},
         {{"a", "b", "c"}, {"Total", "", "9"}}},
        {"a layout that does not fit its row's cells leaves them in order",
         "a|b|c|#x|y|z|#^",
         {Three, {{0, 9000}, {0}}},
         {{"a", "b", "c"}, {"x", "y", "z"}}},
    };
    for (const Case& Item : Cases) {
        EXPECT_EQ(_scan_text(marked(Item.Text), Item.Layouts), ImportItems({ImportItem::table(Item.Expected)}))
            << Item.Name;
    }
}

}  // namespace

TEST(Word97Notes, EachCitedNoteClosesItsSectionAndUncitedNotesCloseTheDocument) {
    const QString Cite(NOTE_PLACE);
    const ImportItems Items = {
        ImportItem::heading(1, QStringLiteral("Problem Statement")),
        ImportItem::paragraph(QStringLiteral("Half of the pumps are broken.") + Cite +
                              QStringLiteral(" The wells dry up.")),
        ImportItem::paragraph(QStringLiteral("Girls walk two hours a day.")),
        ImportItem::heading(1, QStringLiteral("Budget") + Cite),
        ImportItem::paragraph(QStringLiteral("The two years cost 54,600 pounds.")),
    };
    const QStringList Notes = {QStringLiteral("District water survey, March 2025."),
                               QStringLiteral("Quotes from two contractors."), QStringLiteral("Board minutes, 2026.")};
    QStringList Texts;
    for (const ImportItem& Item : _with_notes(Items, Notes)) {
        Texts << Item.Kind + u' ' + Item.Text;
    }
    const QStringList Expected = {
        ITEM_HEADING + QStringLiteral(" Problem Statement"),
        ITEM_PARAGRAPH + QStringLiteral(" Half of the pumps are broken. [1] The wells dry up."),
        ITEM_PARAGRAPH + QStringLiteral(" Girls walk two hours a day."),
        ITEM_PARAGRAPH + QStringLiteral(" Note 1: District water survey, March 2025."),
        ITEM_HEADING + QStringLiteral(" Budget [2]"),
        ITEM_PARAGRAPH + QStringLiteral(" The two years cost 54,600 pounds."),
        ITEM_PARAGRAPH + QStringLiteral(" Note 2: Quotes from two contractors."),
        ITEM_PARAGRAPH + QStringLiteral(" Note 3: Board minutes, 2026."),
    };
    EXPECT_EQ(Texts, Expected);
}

// An old Word file's endnotes land as its footnotes do, all in the order of their marks,
// which stay in their sentences.
TEST(Word97Notes, FootnotesAndEndnotesLandInTheOrderOfTheirMarks) {
    QTemporaryDir Folder;
    const QString Path = Folder.filePath(QStringLiteral("notes.doc"));
    const QString Mark(QChar(0x02));
    Word97Document Document;
    Document.Paragraphs = {{QStringLiteral("Wells are dug") + Mark + QStringLiteral(" in the dry season.")},
                           {QStringLiteral("Pumps are bought") + Mark + QStringLiteral(" locally") + Mark + u'.'}};
    Document.Notes = {{true, QStringLiteral("April to June.")},
                      {false, QStringLiteral("From the district market.")},
                      {true, QStringLiteral("Including transport.")}};
    write_word97_document(Document, Path);
    QStringList Texts;
    for (const ImportItem& Item : read_word97_items(Path)) {
        Texts << Item.Text;
    }
    EXPECT_EQ(Texts, QStringList({"Wells are dug [1] in the dry season.", "Pumps are bought [2] locally [3].",
                                  "Note 1: April to June.", "Note 2: From the district market.",
                                  "Note 3: Including transport."}));
}

namespace {

// Word's list styles as a proposal template sets them up: "List Number" draws the first
// level of a numbered list and "List Number 2" its second, "List Bullet" a bulleted list,
// and "Objective" (the organisation's own) is based on "List Number" and says nothing more.
Word97Document objectives_document(bool NumberedByStyle) {
    Word97Document Document;
    Document.Lists = {{{{0, QString(QChar(0)) + u'.'}, {4, QString(QChar(1)) + u')'}}},
                      {{{0x17, QString(QChar(0xF0B7))}, {0x17, QStringLiteral("o")}}}};
    if (NumberedByStyle) {
        Document.Lists[0].LinkedStyles = {11, 12};
        Document.Lists[1].LinkedStyles = {13};
    }
    const auto by_style = [NumberedByStyle](qint16 Format, quint8 Level) {
        return NumberedByStyle ? word97_list(Format, Level) : QByteArray();
    };
    Document.Styles = {{QStringLiteral("List Number"), 49, 0, by_style(1, 0)},
                       {QStringLiteral("List Number 2"), 58, 0, by_style(1, 1)},
                       {QStringLiteral("List Bullet"), 48, 0, by_style(2, 0)},
                       {QStringLiteral("Objective"), 0x0FFE, 11, QByteArray()}};
    const auto item = [&Document, NumberedByStyle](const char* Text, const char* Style, qint16 Format, quint8 Level) {
        Document.Paragraphs.append({QString::fromUtf8(Text), Document.style(QString::fromUtf8(Style)),
                                    NumberedByStyle ? QByteArray() : word97_list(Format, Level)});
    };
    Document.Paragraphs = {{QStringLiteral("Objectives"), 1},
                           {QStringLiteral("The project has two objectives over its three years."), 0}};
    item("Every child in grades 3 to 5 reads a short story", "List Number", 1, 0);
    item("Daily reading hour in 40 schools", "List Number 2", 1, 1);
    item("Reading camps in the summer break", "List Number 2", 1, 1);
    item("Teachers lead the reading hour on their own", "Objective", 1, 0);
    item("Five training days a year", "List Number 2", 1, 1);
    // A paragraph of the numbered style that the writer took out of the list, and one moved
    // a level down, each by a property of its own.
    Document.Paragraphs.append({QStringLiteral("Both objectives build on the 2023 pilot in Sitapur."),
                                Document.style(QStringLiteral("List Number")),
                                word97_sprm(0x460B, QByteArray(2, '\0'))});
    Document.Paragraphs.append({QStringLiteral("Monthly visits by a mentor"),
                                Document.style(QStringLiteral("List Number")),
                                NumberedByStyle ? word97_sprm(0x260A, QByteArray(1, '\x01')) : word97_list(1, 1)});
    Document.Paragraphs.append({QStringLiteral("Indicators"), 1});
    item("Children reading at grade level", "List Bullet", 2, 0);
    item("Teachers trained", "List Bullet", 2, 0);
    return Document;
}

TEST(Word97Lists, AParagraphTakesItsListFromItsStyleWhenItSetsNone) {
    const auto L = ImportItem::list_item;
    ImportItems Expected = {
        ImportItem::heading(1, QStringLiteral("Objectives")),
        ImportItem::paragraph(QStringLiteral("The project has two objectives over its three years.")),
        L("number", 1, "Every child in grades 3 to 5 reads a short story"),
        L("number", 2, "Daily reading hour in 40 schools"),
        L("number", 2, "Reading camps in the summer break"),
        L("number", 1, "Teachers lead the reading hour on their own"),
        L("number", 2, "Five training days a year"),
        ImportItem::paragraph(QStringLiteral("Both objectives build on the 2023 pilot in Sitapur.")),
        L("number", 2, "Monthly visits by a mentor"),
        ImportItem::heading(1, QStringLiteral("Indicators")),
        L("bullet", 1, "Children reading at grade level"),
        L("bullet", 1, "Teachers trained"),
    };
    // Word's heading styles set their words in bold.
    for (ImportItem& Item : Expected) {
        Item.IsBold = Item.Kind == ITEM_HEADING;
    }
    QTemporaryDir Folder;
    // Numbered through the styles, as Word's templates do, and each paragraph numbered by
    // itself, as LibreOffice writes it: the same list.
    for (const bool ByStyle : {true, false}) {
        const QString Path = Folder.filePath(ByStyle ? "by_style.doc" : "direct.doc");
        write_word97_document(objectives_document(ByStyle), Path);
        EXPECT_EQ(read_word97_items(Path), Expected) << (ByStyle ? "by style" : "direct");
    }
}

// Headings numbered through their styles, as Word's outline numbering links "heading 1" and
// "heading 2" to the levels of one list: each keeps the number Word draws for it.
TEST(Word97Lists, AHeadingNumberedThroughItsStyleKeepsItsNumber) {
    Word97Document Document;
    Document.Lists = {{{{0, QString(QChar(0)) + u'.'}, {0, QString(QChar(0)) + u'.' + QChar(1)}}, {1, 2}}};
    Document.HeadingSprms = {word97_list(1, 0), word97_list(1, 1)};
    Document.Paragraphs = {{QStringLiteral("Executive Summary"), 1},
                           {QStringLiteral("Girls in Kestrel Valley walk two hours a day for water."), 0},
                           {QStringLiteral("Problem Statement"), 1},
                           {QStringLiteral("Context"), 2},
                           {QStringLiteral("Half of the pumps are broken."), 0},
                           {QStringLiteral("Approach"), 2},
                           {QStringLiteral("The trust repairs them with the village committees."), 0}};
    QTemporaryDir Folder;
    const QString Path = Folder.filePath(QStringLiteral("numbered_headings.doc"));
    write_word97_document(Document, Path);
    QStringList Headings;
    for (const ImportItem& Item : read_word97_items(Path)) {
        if (Item.Kind == ITEM_HEADING) {
            Headings << QStringLiteral("%1 %2 @%3").arg(Item.Number, Item.Text).arg(Item.Level);
        }
    }
    EXPECT_EQ(Headings,
              QStringList({"1. Executive Summary @1", "2. Problem Statement @1", "2.1 Context @2", "2.2 Approach @2"}));

    // A first heading taken out of the numbering leaves the level above its subheading
    // uncounted: the subheading shows it at its start and the next heading counts on from
    // there, as Word numbers them.
    Document.Paragraphs = {{QStringLiteral("Introduction"), 1, word97_list(0, 0)},
                           {QStringLiteral("Terms"), 2},
                           {QStringLiteral("Approach"), 1},
                           {QStringLiteral("Activities"), 2}};
    write_word97_document(Document, Path);
    Headings.clear();
    for (const ImportItem& Item : read_word97_items(Path)) {
        Headings << QStringLiteral("%1 %2 @%3").arg(Item.Number, Item.Text).arg(Item.Level).trimmed();
    }
    EXPECT_EQ(Headings, QStringList({"Introduction @1", "1.1 Terms @2", "2. Approach @1", "2.1 Activities @2"}));
}

// "cell | cell" for each row of each table, "p: text" for each other item.
QStringList table_lines(const ImportItems& Items) {
    QStringList Lines;
    for (const ImportItem& Item : Items) {
        if (Item.Kind != ITEM_TABLE) {
            Lines << Item.Kind + QStringLiteral(": ") + Item.Text;
            continue;
        }
        for (const QStringList& Row : Item.Rows) {
            Lines << Row.join(QStringLiteral(" | "));
        }
    }
    return Lines;
}

// A budget whose sub-total rows merge the first three columns into one cell, as Word 2000
// and LibreOffice write it (one wider cell), as Word 97 writes it (the cells kept, flagged
// as merged) and through a merge of the cells given after the row's definition.
TEST(Word97Tables, AMergedRowInTheMiddleKeepsEachCellInItsColumn) {
    const QList<qint16> Grid = {0, 4000, 5500, 7000, 9000};
    const QList<QStringList> Lines = {
        {"Item", "Unit cost (INR)", "Units", "Total (INR)"},
        {"Reading cards and storybooks", "400", "800", "3,20,000"},
        {"Teacher training days", "8,000", "60", "4,80,000"},
        {"Sub-total: programme costs", "8,00,000"},
        {"Office rent", "15,000", "24", "3,60,000"},
        {"Project coordinator", "40,000", "24", "9,60,000"},
        {"Sub-total: staff and office", "13,20,000"},
        {"Total", "21,20,000"},
    };
    enum class Shape { WiderCell, FlaggedCells, MergedAfter };
    QTemporaryDir Folder;
    for (const Shape Each : {Shape::WiderCell, Shape::FlaggedCells, Shape::MergedAfter}) {
        Word97Document Document;
        Document.Paragraphs = {{QStringLiteral("Budget"), 1}};
        for (const QStringList& Line : Lines) {
            if (Line.size() == 4) {
                Document.add_row(Line, word97_table_row(Grid));
            } else if (Each == Shape::WiderCell) {
                Document.add_row(Line, word97_table_row({0, 7000, 9000}));
            } else if (Each == Shape::FlaggedCells) {
                Document.add_row(
                    {Line.at(0), "", "", Line.at(1)},
                    word97_table_row(Grid, {WORD97_CELL_FIRST_MERGED, WORD97_CELL_MERGED, WORD97_CELL_MERGED, 0}));
            } else {
                Document.add_row({Line.at(0), "", "", Line.at(1)}, word97_table_row(Grid) + word97_merge(0, 3));
            }
        }
        Document.Paragraphs.append({QStringLiteral("Costs are in Indian rupees for the two years."), 0});
        const QString Path = Folder.filePath(QStringLiteral("budget%1.doc").arg(int(Each)));
        write_word97_document(Document, Path);
        const QStringList Expected = {
            "h: Budget",
            "Item | Unit cost (INR) | Units | Total (INR)",
            "Reading cards and storybooks | 400 | 800 | 3,20,000",
            "Teacher training days | 8,000 | 60 | 4,80,000",
            "Sub-total: programme costs |  |  | 8,00,000",
            "Office rent | 15,000 | 24 | 3,60,000",
            "Project coordinator | 40,000 | 24 | 9,60,000",
            "Sub-total: staff and office |  |  | 13,20,000",
            "Total |  |  | 21,20,000",
            "p: Costs are in Indian rupees for the two years.",
        };
        EXPECT_EQ(table_lines(read_word97_items(Path)).join(u'\n').toStdString(), Expected.join(u'\n').toStdString())
            << int(Each);
    }
}

// A logframe whose objective cells are merged down over their activities, by the cells'
// flags and by a vertical merge given after the row's definition; an objective's cell
// holds two paragraphs.
TEST(Word97Tables, ACellMergedDownShowsItsTextOnce) {
    const QList<qint16> Grid = {0, 3000, 5600, 7800, 9000};
    Word97Document Document;
    Document.Paragraphs = {{QStringLiteral("Logical Framework"), 1}};
    Document.add_row({"Objective", "Activity", "Indicator", "Target"}, word97_table_row(Grid));
    Document.add_row({QStringLiteral("1. Every child in grades 3 to 5 reads a short story\rBaseline: 38% in 2024"),
                      "Daily reading hour in 40 schools", "Children reading at grade level", "70%"},
                     word97_table_row(Grid, {WORD97_CELL_VERTICAL_FIRST, 0, 0, 0}));
    Document.add_row({"", "Reading camps in the summer break", "Children attending a camp", "2,400"},
                     word97_table_row(Grid, {WORD97_CELL_VERTICAL_MERGED, 0, 0, 0}));
    Document.add_row(
        {"2. Teachers lead the reading hour on their own", "Five training days a year", "Teachers trained", "120"},
        word97_table_row(Grid) + word97_vertical_merge(0, 3));
    // A merged cell that still holds text of its own, as an older writer leaves it.
    Document.add_row({"with a mentor", "Monthly visits by a mentor", "Visits made", ""},
                     word97_table_row(Grid) + word97_vertical_merge(0, 1));
    Document.Paragraphs.append({QStringLiteral("Reading is tested in every school each June."), 0});
    QTemporaryDir Folder;
    const QString Path = Folder.filePath(QStringLiteral("logframe.doc"));
    write_word97_document(Document, Path);
    const QStringList Expected = {
        "h: Logical Framework",
        "Objective | Activity | Indicator | Target",
        "1. Every child in grades 3 to 5 reads a short story Baseline: 38% in 2024 | Daily reading hour in 40 schools "
        "| "
        "Children reading at grade level | 70%",
        " | Reading camps in the summer break | Children attending a camp | 2,400",
        "2. Teachers lead the reading hour on their own with a mentor | Five training days a year | Teachers trained | "
        "120",
        " | Monthly visits by a mentor | Visits made | ",
        "p: Reading is tested in every school each June.",
    };
    EXPECT_EQ(table_lines(read_word97_items(Path)).join(u'\n').toStdString(), Expected.join(u'\n').toStdString());
}

}  // namespace

namespace {

// Each item as "kind: text" (a table as its rows' cells joined by " | ", a picture as its
// kind, size and bytes' length).
QStringList item_lines(const ImportItems& Items) {
    QStringList Lines;
    for (const ImportItem& Item : Items) {
        if (Item.Kind == ITEM_TABLE) {
            for (const QStringList& Row : Item.Rows) {
                Lines << QStringLiteral("row: ") + Row.join(QStringLiteral(" | "));
            }
        } else if (Item.Kind == ITEM_PICTURE) {
            Lines << QStringLiteral("picture: %1 %2x%3 %4 bytes")
                         .arg(Item.Extension)
                         .arg(Item.WidthTwips)
                         .arg(Item.HeightTwips)
                         .arg(Item.Picture.size());
        } else {
            Lines << Item.Kind + QStringLiteral(": ") + Item.Text;
        }
    }
    return Lines;
}

QString read_lines(const Word97Document& Document) {
    QTemporaryDir Folder;
    const QString Path = Folder.filePath(QStringLiteral("shapes.doc"));
    write_word97_document(Document, Path);
    return item_lines(read_word97_items(Path)).join(u'\n');
}

const QString OBJECT(QChar(0x08));
const QString PICTURE(QChar(0x01));

}  // namespace

// Characters of the Symbol and Wingdings fonts land as the characters they draw, whether a
// run in the font holds the font's codes (as LibreOffice writes them) or Word's own symbol
// character names font and code; a character of another font keeps its code.
TEST(Word97Characters, SymbolFontCodesLandAsTheCharactersTheyDraw) {
    Word97Document Document;
    Document.Fonts = {QStringLiteral("Times New Roman"), QStringLiteral("Symbol"), QStringLiteral("Wingdings"),
                      QStringLiteral("Arial")};
    QByteArray WordSymbol;
    WordSymbol.append(char(1)).append(char(0)).append(char(0x61)).append(char(0xF0));
    Document.Paragraphs = {
        {QStringLiteral("Reach: 60 "),
         0,
         {},
         {{QString(QChar(0xF0B3)), word97_font(1)},
          {QStringLiteral(" target, maintenance "), {}},
          {QStringLiteral("("), word97_sprm(0x6A09, WordSymbol) + word97_sprm(0x0855, QByteArray(1, '\x01'))},
          {QStringLiteral(" rate "), {}},
          {QString(QChar(0xF0FE)), word97_font(2)},
          {QStringLiteral(" done "), {}},
          {QString(QChar(0xF0B3)), word97_font(3)}}}};
    EXPECT_EQ(
        read_lines(Document).toStdString(),
        QString::fromUtf16(u"p: Reach: 60 \u2265 target, maintenance \u03B1 rate \u2611 done \uF0B3").toStdString());
}

// Under tracked changes, a paragraph whose mark was deleted runs on into the next one after a
// blank, in the next one's look (a heading here), and struck-out words are not shown, as
// Word shows the accepted text.
TEST(Word97Characters, ADeletedParagraphMarkJoinsTheNextParagraph) {
    Word97Document Document;
    Document.Paragraphs = {{QStringLiteral("The committees met in Tillaberi"), 0, {}, {}, word97_deleted()},
                           {QStringLiteral("and agreed on 6 new water points.")},
                           {QStringLiteral("Kept words."), 0, {}, {{QStringLiteral(" Struck out."), word97_deleted()}}},
                           {QStringLiteral("Water "), 0, {}, {}, word97_deleted()},
                           {QStringLiteral("points"), 1}};
    EXPECT_EQ(read_lines(Document).toStdString(),
              "p: The committees met in Tillaberi and agreed on 6 new water points.\np: Kept words.\nh: Water points");
}

// A drop cap, dropped or in the margin, is the first letter of the paragraph after it, one
// word with it as Word shows it; a paragraph whose drop cap is set to none stands alone.
TEST(Word97Characters, ADropCapOpensTheParagraphAfterIt) {
    const auto drop_cap = [](char Kind) { return word97_sprm(0x442C, QByteArray(1, char(Kind | 0x18)) + '\0'); };
    Word97Document Document;
    Document.Paragraphs = {
        {QStringLiteral("W"), 0, drop_cap(1)},      {QStringLiteral("omen keep the keys.")},
        {QStringLiteral("T"), 0, drop_cap(2)},      {QStringLiteral("he pumps stand in the square.")},
        {QStringLiteral("Alone."), 0, drop_cap(0)}, {QStringLiteral("After.")}};
    EXPECT_EQ(read_lines(Document).toStdString(),
              "p: Women keep the keys.\np: The pumps stand in the square.\np: Alone.\np: After.");
}

// A paragraph whose words are all set in bold or italic by their own properties lands so,
// each toggle read over the paragraph's style as Word reads it (on, off, as the style, the
// style's opposite); white space, a field's code and struck-out words do not count. A
// heading keeps its style's bold unless its words turn it off; one bold word of a paragraph
// leaves it plain, and so does a title centred in the document's opening.
TEST(Word97Characters, WordsSetInBoldOrItalicByTheirOwnPropertiesGiveTheParagraphItsLook) {
    const auto toggle = [](quint16 Sprm, int Value) { return word97_sprm(Sprm, QByteArray(1, char(Value))); };
    const QByteArray Bold = toggle(0x0835, 1);
    const QByteArray Italic = toggle(0x0836, 1);
    const QString Words = QStringLiteral("Budget notes");
    struct Case {
        const char* Name;
        Word97Paragraph Paragraph;
        const char* Look;
    };
    const QList<Case> Cases = {
        {"bold", {QString(), 0, {}, {{Words, Bold}}}, "bold"},
        {"italic", {QString(), 0, {}, {{Words, Italic}}}, "italic"},
        {"bold italic", {QString(), 0, {}, {{Words, Bold + Italic}}}, "bold italic"},
        {"the opposite of a plain style", {QString(), 0, {}, {{Words, toggle(0x0835, 0x81)}}}, "bold"},
        {"as a plain style", {QString(), 0, {}, {{Words, toggle(0x0835, 0x80)}}}, ""},
        {"one word bold", {QString(), 0, {}, {{QStringLiteral("Budget"), Bold}, {QStringLiteral(" notes")}}}, ""},
        {"a plain blank",
         {QString(), 0, {}, {{QStringLiteral("Budget"), Bold}, {QStringLiteral(" ")}, {QStringLiteral("notes"), Bold}}},
         "bold"},
        {"a field's plain code",
         {QString(),
          0,
          {},
          {{FIELD_BEGIN + QStringLiteral(" REF budget ") + FIELD_SEPARATE}, {Words, Bold}, {QString(FIELD_END)}}},
         "bold"},
        {"struck-out plain words",
         {QString(), 0, {}, {{Words, Bold}, {QStringLiteral(" draft"), word97_deleted()}}},
         "bold"},
        {"a centred title line before any heading",
         {QString(), 0, word97_sprm(0x2403, QByteArray(1, '\x01')), {{Words, Bold}}},
         ""},
        {"a heading as its style", {Words, 1}, "bold"},
        {"a heading turned off", {QString(), 1, {}, {{Words, toggle(0x0835, 0)}}}, ""},
        {"a heading the opposite of its style", {QString(), 1, {}, {{Words, toggle(0x0835, 0x81)}}}, ""},
        {"a heading partly turned off",
         {QStringLiteral("Budget "), 1, {}, {{QStringLiteral("notes"), toggle(0x0835, 0)}}},
         ""},
    };
    for (const Case& Each : Cases) {
        SCOPED_TRACE(Each.Name);
        Word97Document Document;
        Document.Paragraphs = {Each.Paragraph, {QStringLiteral("Every line of the budget is costed in euros.")}};
        QTemporaryDir Folder;
        const QString Path = Folder.filePath(QStringLiteral("faces.doc"));
        write_word97_document(Document, Path);
        const ImportItems Items = read_word97_items(Path);
        ASSERT_EQ(Items.size(), 2);
        EXPECT_EQ(Items.at(0).Text, Words);
        const QString Look = QStringList({Items.at(0).IsBold ? QStringLiteral("bold") : QString(),
                                          Items.at(0).IsItalic ? QStringLiteral("italic") : QString()})
                                 .join(u' ')
                                 .trimmed();
        EXPECT_EQ(Look.toStdString(), Each.Look);
        EXPECT_FALSE(Items.at(1).IsBold || Items.at(1).IsItalic);
    }
}

// A text box's words land after the paragraph that anchors it, or in the cell that does; a
// box without text and a drawn object without text or picture add nothing.
TEST(Word97Shapes, TextBoxWordsLandWhereTheBoxIsAnchored) {
    Word97Document Document;
    Document.Paragraphs = {{QStringLiteral("Results"), 1},
                           {QStringLiteral("We reached the district.") + OBJECT},
                           {QStringLiteral("A line") + OBJECT + QStringLiteral(" was drawn here.")}};
    Document.add_row({QStringLiteral("Field check"), OBJECT}, word97_table_row({0, 3000, 9000}));
    Document.Paragraphs.append({QStringLiteral("The end.")});
    Document.Shapes = {{1026, QStringLiteral("Key figure: 2100 people reached.\rIn Barmer district.")},
                       {1027},
                       {1028, QStringLiteral("Boxed note: 240 wells checked.")}};
    EXPECT_EQ(read_lines(Document).toStdString(),
              "h: Results\np: We reached the district.\np: Key figure: 2100 people reached.\np: In Barmer district.\n"
              "p: A line was drawn here.\nrow: Field check | Boxed note: 240 wells checked.\np: The end.");
}

// Pictures held as PNG or JPEG land where they stand: one placed in the text (its data in the
// "Data" stream), one floating in the drawing (its data in the drawing's picture store), each
// at its size; one in a table cell lands after its table. A picture whose data is no PNG or
// JPEG is left out and named.
TEST(Word97Shapes, PngAndJpegPicturesLandWhereTheyStand) {
    const QByteArray Png = png_bytes(8, 6);
    const QByteArray Jpeg = QByteArray("\xFF\xD8\xFF\xE0", 4) + QByteArray(40, 'j');
    Word97Document Document;
    Document.Data = word97_inline_picture(Png, 2880, 2160);
    const auto Second = quint32(Document.Data.size());
    Document.Data += word97_inline_picture(Jpeg, 1440, 720, true);
    const auto Third = quint32(Document.Data.size());
    Document.Data += word97_inline_picture(QByteArray("not a picture"), 1440, 720);
    Document.Paragraphs = {{QStringLiteral("Our wells"), 1},
                           {QStringLiteral("The new pump:"), 0, {}, {{PICTURE, word97_picture_at(0)}}},
                           {OBJECT + QStringLiteral("A map of the villages.")}};
    Document.add_row({QStringLiteral("Logo"), QString()}, word97_table_row({0, 3000, 9000}));
    Word97Paragraph& Cell = Document.Paragraphs[Document.Paragraphs.size() - 2];
    Cell.Text.clear();
    Cell.Runs = {{PICTURE, word97_picture_at(Second)}, {QString(QChar(0x07))}};
    Document.Paragraphs.append({QStringLiteral("Drawn by hand:"), 0, {}, {{PICTURE, word97_picture_at(Third)}}});
    Document.Shapes = {{1030, {}, png_bytes(4, 4), 4320, 2880}};
    QTemporaryDir Folder;
    const QString Path = Folder.filePath(QStringLiteral("pictures.doc"));
    write_word97_document(Document, Path);
    const QString Picture = QStringLiteral("picture: png 2880x2160 %1 bytes").arg(Png.size());
    const QString Floating = QStringLiteral("picture: png 4320x2880 %1 bytes").arg(png_bytes(4, 4).size());
    EXPECT_EQ(
        item_lines(read_word97_items(Path)).join(u'\n').toStdString(),
        QStringList({"h: Our wells", Picture, "p: The new pump:", Floating, "p: A map of the villages.", "row: Logo | ",
                     QStringLiteral("picture: jpeg 1440x720 %1 bytes").arg(Jpeg.size()), "p: Drawn by hand:"})
            .join(u'\n')
            .toStdString());
    EXPECT_EQ(word97_pictures_and_objects(Path), (std::pair<qsizetype, qsizetype>(1, 0)));
    qsizetype FromCells = 0;
    read_word97_items(Path, &FromCells);
    EXPECT_EQ(FromCells, 1);
}
