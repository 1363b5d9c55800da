/*
 * Follows the text of a binary Word document from its raw bytes to import items. _parse_clx finds
 * the pieces, _text_of_streams decodes and joins them, and read_word97_text does this for a real
 * OLE file after choosing the table stream. _strip_fields and _scan_text then deal with the marks
 * inside the text, and _with_notes puts the notes in place. Damaged input has to end in an empty
 * result or a defined error, depending on where the damage lies.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "services/import/intake/import_file_kind.h"
#include "services/import/intake/ole_file.h"
#include "services/import/intake/word97_reader.h"
#include "tests/support/ole_fixture.h"

using namespace word97_reader;

namespace {

// Bit 30 of a piece's fc value marks text of one byte a character. The offset is then the
// remaining value halved, so 2048 with this bit set means byte 1024; without the bit, 2048 is the
// offset itself.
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
    // The mark 0x07 ends a cell and also a row, so the end of a row shows as two bars in a
    // pattern.
    QString Text = QString::fromUtf8(Pattern);
    Text.replace(u'|', QChar(0x07)).replace(u'^', QChar(0x0D)).replace(u'~', QChar(0x0C));
    return Text;
}

TEST(Word97Pieces, TheClxIsWalkedToItsPieceTable) {
    struct Case {
        const char* Name;
        QByteArray Clx;
        QList<Word97Piece> Expected;
    };
    // The length is given because the literal holds zero bytes, at which a plain C string would
    // end. The first byte marks a Pcdt and the next four are its lcb, here 15. A table of n pieces
    // takes 4 * (n + 1) + 8 * n bytes: 28 for two, 16 for one, so 15 has room for none.
    QByteArray ShortPcdt("\x02\x0F\x00\x00\x00", 5);
    ShortPcdt += QByteArray(15, '\0');
    // The Prc case that does not move forward has the size bytes FD FF, which is -3 as a signed
    // 16-bit number. Added to the three bytes of its own header, that leads back to where it
    // began, and a walk that went on would never end. The result is therefore empty, though a good
    // Pcdt follows.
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
    // Byte 1 is the low byte of lcb. Changing it from 16 to 240 claims 19 pieces, while the bytes
    // of one are there.
    Claims[1] = char(0xF0);
    EXPECT_THROW(_parse_clx(Claims), Word97FormatError);
    // The lcb field needs four bytes and has two; in the line below, a Prc's size needs two bytes
    // and has one.
    EXPECT_THROW(_parse_clx(QByteArray("\x02\x10\x00", 3)), Word97FormatError);
    EXPECT_THROW(_parse_clx(QByteArray("\x01\x02", 2)), Word97FormatError);
    // A stream too short for the flags word or for the piece table's place.
    EXPECT_THROW(_text_of_streams(QByteArray(11, '\0'), QByteArray()), Word97FormatError);
    // The flags word takes bytes 10 and 11, and the length of the piece table takes bytes 422 to
    // 425, so 11 and 425 bytes are each one short.
    EXPECT_THROW(_text_of_streams(QByteArray(425, '\0'), QByteArray()), Word97FormatError);
}

TEST(Word97Text, PiecesAreCutAtTheMainTextsLength) {
    const QByteArray OneByte = "abcdef";
    // Eight UTF-16 characters, low byte first. The size of 16 must be passed because every second
    // byte is zero.
    const QByteArray TwoByte = QByteArray("g\0h\0i\0j\0k\0l\0m\0n\0", 16);
    // The one-byte piece at 1024 (fc 2048 halved), the two-byte piece at 1100.
    QByteArray Text = OneByte + QByteArray(1100 - 1024 - OneByte.size(), '\0') + TwoByte;
    const QByteArray Clx = clx_bytes({0, 6, 14}, {2048 | COMPRESSED, 1100});
    struct Case {
        qint32 CcpText;
        QString Expected;
    };
    // With a length of 10, the first piece gives its six characters and the second gives four of
    // its eight. A length of 20 passes the pieces' end at 14, and the text stops there without an
    // error.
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
        // The positions run 0, 4096, 8192 and so on, so the table claims 2,100 * 4,096 = 8,601,600
        // characters from a stream of a few thousand bytes.
        Cps.append(Cps.last() + 4096);
        Fcs.append(2048 | COMPRESSED);  // the same 4,096 bytes every time
    }
    // The second case claims 200 characters, which the stream could hold, so the overlap alone
    // must cause the refusal. Its pieces start at 1024 and at 2148 / 2 = 1074, and the first is
    // 100 bytes long, so they share 50 bytes.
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
            // Without this line a call that throws nothing would let the test pass.
            ADD_FAILURE() << Item.Name << ": no error";
        } catch (const Word97FormatError& Error) {
            // Both refusals throw the same type, so the message is what shows which check stopped
            // the text.
            EXPECT_EQ(Error.message(), Item.Expected) << Item.Name;
        }
    }
    // A text claimed one character longer than the whole stream is refused the same way,
    // whatever its pieces hold; one that fits the stream is cut at the pieces' end.
    const QByteArray OnePiece = clx_bytes({0, 4096}, {2048 | COMPRESSED});
    // The stream is built once just to be measured. The text length is a field of fixed width in
    // it, so the streams built below with other lengths have the same size.
    const qint32 StreamSize = qint32(word_stream(0, 0, 0, 0, quint32(OnePiece.size()), Text).size());
    try {
        _text_of_streams(word_stream(0, 0, StreamSize + 1, 0, quint32(OnePiece.size()), Text), OnePiece);
        ADD_FAILURE() << "a claim just over the stream: no error";
    } catch (const Word97FormatError& Error) {
        EXPECT_EQ(Error.message(), "The .doc file's text table is damaged: it claims more text than the file holds.");
    }
    // A claim equal to the stream's size is still accepted, although its one piece holds 4,096
    // characters and the claim is larger.
    EXPECT_EQ(_text_of_streams(word_stream(0, 0, StreamSize, 0, quint32(OnePiece.size()), Text), OnePiece),
              QString(4096, u'a'));
    // Pieces side by side are read.
    const QByteArray Apart = clx_bytes({0, 100, 200}, {2048 | COMPRESSED, 2248 | COMPRESSED});
    // The second piece starts at 2248 / 2 = 1124, exactly where the first one, 1024 plus 100
    // bytes, ends. Touching pieces must not count as overlapping.
    EXPECT_EQ(_text_of_streams(word_stream(0, 0, 200, 0, quint32(Apart.size()), Text), Apart), QString(200, u'a'));
}

TEST(Word97Text, BytesThatDoNotDecodeBecomeReplacementCharacters) {
    const QByteArray Compressed = clx_bytes({0, 3}, {2048 | COMPRESSED});
    // One-byte text is read as Windows-1252: 0x93 is the opening quotation mark U+201C, and 0x81
    // has no character there, so it becomes U+FFFD.
    EXPECT_EQ(_text_of_streams(word_stream(0, 0, 3, 0, quint32(Compressed.size()), "\x93x\x81"), Compressed),
              chars({0x201C, u'x', 0xFFFD}));
    // Two characters from three bytes: the odd last byte, and a lone surrogate before it.
    const QByteArray Wide = clx_bytes({0, 2}, {1024});
    // The bytes 00 D8 form the unit D800, a high surrogate with no partner, and "z" is half a
    // unit. Each gives one replacement character, so the text keeps its length of two.
    EXPECT_EQ(_text_of_streams(word_stream(0, 0, 2, 0, quint32(Wide.size()), QByteArray("\x00\xD8z", 3)), Wide),
              chars({0xFFFD, 0xFFFD}));
    // Without a piece table the text is read at FcMin, one byte a character.
    EXPECT_EQ(_text_of_streams(word_stream(0, 1024, 4, 0, 0, "Old \x80xx"), QByteArray()), "Old ");
}

TEST(Word97File, FlagsChooseTheTableStreamAndRefuseEncryption) {
    QTemporaryDir Folder;
    // The piece table leads to the first 14 characters, while FcMin points behind them and the 20
    // zero bytes, at 1024 + 34. The result thus tells which way the text was read.
    const QByteArray Text = QByteArray("From the table") + QByteArray(20, '\0') + "From FcMin";
    const QByteArray Clx = clx_bytes({0, 14}, {2048 | COMPRESSED});
    const auto Word = [&](quint16 Flags) { return word_stream(Flags, 1024 + 34, 10, 0, quint32(Clx.size()), Text); };
    struct Case {
        const char* Name;
        quint16 Flags;
        QList<QPair<QString, QByteArray>> Tables;
        QString Expected;
    };
    // Bit 0x0200 selects 1Table. In the first two cases the other stream is empty, so a wrong
    // choice could not give the expected text. In the third, 0Table holds a good piece table, yet
    // it must not stand in for the missing 1Table; the text is read at FcMin instead.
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
    // Bit 0x0100 marks encryption. The text and the piece table are otherwise good, so the flag
    // alone has to stop the reading.
    write_ole_file(Locked, {{"WordDocument", Word(0x0100)}, {"0Table", Clx}});
    try {
        read_word97_text(Locked);
        ADD_FAILURE() << "an encrypted document was read";
    } catch (const ImportFileError& Error) {
        EXPECT_EQ(Error.message(), "This .doc file is password-protected. Save an unprotected copy and import that.");
    }
    const QString NoText = Folder.filePath("sheet.xls");
    write_ole_file(NoText, {{"Workbook", QByteArray(600, 'w')}});
    // A valid OLE file without a WordDocument stream fails with the same error type as a file that
    // does not exist.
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
    // A field runs from its begin mark to its end mark, and what stands before the separator is
    // code. In the case nested in a code, "hidden" is the result of the inner field but part of
    // the outer code, so it goes; nested in a result, the inner "y" stays. A field that never ends
    // keeps what follows its separator, or loses the rest if it has none.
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
    // The first row sets the number of cells, which tells an empty cell from the end of a row. In
    // "a|b|||d||" the first row closes after two cells; the third bar is then an empty cell, "d"
    // is the second, and the last bar ends the row. In "a|b|c||Total||" the bar after "Total"
    // closes a row of one cell, which is filled up to three. The split literals keep a letter or
    // digit that is also a hex digit out of the escape before it.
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
         {P("line break non-breaking optional\ttab")}},
        {"\x13PAGE\x14"
         "3\x15^",
         {P("3")}},
    };
    for (const Case& Item : Cases) {
        EXPECT_EQ(_scan_text(marked(Item.Text)), Item.Expected) << Item.Text;
    }
}

}  // namespace

// Notes are matched to their places by order: the first place cites the first note. A note waits
// for the end of its section, so note 1 comes after the paragraph about the girls, not after the
// one that cites it. The place in the heading "Budget" belongs to the section that heading opens.
// The place marks themselves leave the text.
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
        // Kind and text are joined for comparison, so the heading levels are not checked here.
        Texts << Item.Kind + u' ' + Item.Text;
    }
    const QStringList Expected = {
        ITEM_HEADING + QStringLiteral(" Problem Statement"),
        ITEM_PARAGRAPH + QStringLiteral(" Half of the pumps are broken. The wells dry up."),
        ITEM_PARAGRAPH + QStringLiteral(" Girls walk two hours a day."),
        ITEM_PARAGRAPH + QStringLiteral(" Note 1: District water survey, March 2025."),
        ITEM_HEADING + QStringLiteral(" Budget"),
        ITEM_PARAGRAPH + QStringLiteral(" The two years cost 54,600 pounds."),
        ITEM_PARAGRAPH + QStringLiteral(" Note 2: Quotes from two contractors."),
        ITEM_PARAGRAPH + QStringLiteral(" Note 3: Board minutes, 2026."),
    };
    EXPECT_EQ(Texts, Expected);
}
