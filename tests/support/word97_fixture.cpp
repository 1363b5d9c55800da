#include "tests/support/word97_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <tuple>

#include <QtEndian>

#include "tests/support/ole_fixture.h"

namespace {

using ole_bytes::append;
using ole_bytes::put;

void append_utf16(QByteArray& Bytes, const QString& Text) {
    for (const QChar Unit : Text) {
        append<quint16>(Bytes, Unit.unicode());
    }
}

void pad_to(QByteArray& Bytes, qsizetype Multiple) {
    Bytes.append((Multiple - Bytes.size() % Multiple) % Multiple, '\0');
}

constexpr quint16 NO_STYLE = 0x0FFF;
constexpr qsizetype TEXT_OFFSET = 1024;
constexpr qsizetype PAGE = 512;

// The FIB's pairs of table-stream offset and length.
constexpr qsizetype FIB_STSHF = 162;
constexpr qsizetype FIB_PLCF_SED = 202;
constexpr qsizetype FIB_PLCF_BTE_CHPX = 250;
constexpr qsizetype FIB_PLCF_BTE_PAPX = 258;
constexpr qsizetype FIB_CLX = 418;
constexpr qsizetype FIB_PLCF_FOOTNOTE_REFERENCES = 170;
constexpr qsizetype FIB_PLCF_ENDNOTE_REFERENCES = 522;
constexpr qsizetype FIB_PLF_LST = 738;
constexpr qsizetype FIB_PLF_LFO = 746;
constexpr qsizetype FIB_STTBF_FFN = 274;
constexpr qsizetype FIB_PLC_SPA_MOM = 474;
constexpr qsizetype FIB_DGG_INFO = 554;
constexpr qsizetype FIB_PLCF_TXBX_TXT = 602;

// One drawing record: its header (version, instance, type, length) and its content.
QByteArray art_record(quint16 Version, quint16 Instance, quint16 Type, const QByteArray& Content) {
    QByteArray Record;
    append<quint16>(Record, quint16(Version | (Instance << 4)));
    append<quint16>(Record, Type);
    append<quint32>(Record, quint32(Content.size()));
    return Record + Content;
}

// A PNG's or a JPEG's blip record: its one id, its tag and its bytes.
QByteArray blip_record(const QByteArray& Bytes, bool IsJpeg) {
    return art_record(0, IsJpeg ? 0x46A : 0x6E0, IsJpeg ? 0xF01D : 0xF01E, QByteArray(16, '\x11') + '\xFF' + Bytes);
}

// A picture store entry: its blip kind, and the blip itself inside it or, where Delay is
// given, the offset of the blip in the "WordDocument" stream.
QByteArray store_entry(const QByteArray& Blip, bool IsJpeg, std::optional<quint32> Delay = std::nullopt) {
    QByteArray Entry;
    Entry += char(IsJpeg ? 5 : 6);
    Entry += char(IsJpeg ? 5 : 6);
    Entry += QByteArray(16, '\x11');
    append<quint16>(Entry, 0xFF);
    append<quint32>(Entry, quint32(Blip.size()));
    append<quint32>(Entry, 1);
    append<quint32>(Entry, Delay.value_or(0));
    Entry += QByteArray(4, '\0');
    return art_record(2, IsJpeg ? 5 : 6, 0xF007, Delay ? Entry : Entry + Blip);
}

// A shape's container: its id, and its picture (1-based in the store; 0 for none) and its
// text box (1-based; 0 for none).
QByteArray shape_container(qint32 Id, quint32 Picture, quint32 Box) {
    QByteArray Shape;
    append<qint32>(Shape, Id);
    append<quint32>(Shape, 0x0A00);
    QByteArray Properties;
    quint16 Count = 0;
    if (Picture > 0) {
        append<quint16>(Properties, 0x4104);
        append<quint32>(Properties, Picture);
        ++Count;
    }
    if (Box > 0) {
        append<quint16>(Properties, 0x0080);
        append<quint32>(Properties, Box << 16);
        ++Count;
    }
    return art_record(0xF, 0, 0xF004, art_record(2, 0x4B, 0xF00A, Shape) + art_record(3, Count, 0xF00B, Properties));
}

// One style's STD: its fixed part, name and its paragraph and character properties.
QByteArray style_record(const QString& Name, quint16 Sti, quint16 Kind, quint16 BasedOn, const QByteArray& Sprms,
                        quint16 Index, const QByteArray& CharacterSprms = {}) {
    QByteArray Std;
    append<quint16>(Std, Sti & 0x0FFF);
    append<quint16>(Std, quint16(Kind | (BasedOn << 4)));
    append<quint16>(Std, quint16((Kind == 1 ? 2 : 1) | ((Kind == 1 ? Index : NO_STYLE) << 4)));
    append<quint16>(Std, 0);
    append<quint16>(Std, 0);
    append<quint16>(Std, quint16(Name.size()));
    append_utf16(Std, Name);
    append<quint16>(Std, 0);
    if (Kind == 1) {
        append<quint16>(Std, quint16(2 + Sprms.size()));
        append<quint16>(Std, Index);
        Std += Sprms;
        pad_to(Std, 2);
    }
    append<quint16>(Std, quint16(CharacterSprms.size()));
    Std += CharacterSprms;
    pad_to(Std, 2);
    QByteArray Record;
    append<quint16>(Record, quint16(Std.size()));
    return Record + Std;
}

QByteArray style_sheet(const QList<Word97Style>& Styles, const QList<QByteArray>& HeadingSprms) {
    QList<QByteArray> Records;
    Records << style_record(QStringLiteral("Normal"), 0, 1, NO_STYLE, {}, 0);
    // Headings in bold, from 16 points down.
    for (quint16 Level = 1; Level <= 9; ++Level) {
        QByteArray Size;
        append<quint16>(Size, quint16(std::max(34 - 4 * Level, 22)));
        QByteArray Spacing;
        append<quint16>(Spacing, 240);
        Records << style_record(
            QStringLiteral("heading %1").arg(Level), Level, 1, 0,
            word97_sprm(0x2407, QByteArray(1, '\x01')) + word97_sprm(0xA413, Spacing) + HeadingSprms.value(Level - 1),
            Level, word97_sprm(0x0835, QByteArray(1, '\x01')) + word97_sprm(0x4A43, Size));
    }
    Records << style_record(QStringLiteral("Default Paragraph Font"), 65, 2, NO_STYLE, {}, 10);
    for (qsizetype Index = 0; Index < Styles.size(); ++Index) {
        const Word97Style& Style = Styles.at(Index);
        Records << style_record(Style.Name, Style.Sti, 1, Style.BasedOn, Style.Sprms,
                                quint16(Word97Document::FIRST_OWN_STYLE + Index));
    }
    QByteArray Sheet;
    append<quint16>(Sheet, 18);
    append<quint16>(Sheet, quint16(Records.size()));
    append<quint16>(Sheet, 10);  // the fixed part of each STD
    append<quint16>(Sheet, 1);
    append<quint16>(Sheet, 0x5B);
    append<quint16>(Sheet, 15);
    append<quint16>(Sheet, 0);
    Sheet.append(6, '\0');
    for (const QByteArray& Record : Records) {
        Sheet += Record;
    }
    return Sheet;
}

// The list table (PlfLst) and, after it, every list's levels.
std::pair<QByteArray, QByteArray> list_table(const QList<Word97List>& Lists) {
    QByteArray Table;
    append<qint16>(Table, qint16(Lists.size()));
    QByteArray Levels;
    for (qsizetype Index = 0; Index < Lists.size(); ++Index) {
        append<qint32>(Table, qint32(1000 + Index));
        append<qint32>(Table, 0);
        const QList<quint16>& Linked = Lists.at(Index).LinkedStyles;
        for (int Level = 0; Level < 9; ++Level) {
            append<quint16>(Table, Level < Linked.size() ? Linked.at(Level) : NO_STYLE);
        }
        Table += '\0';  // nine levels
        Table += '\0';
        for (int Level = 0; Level < 9; ++Level) {
            const Word97ListLevel Each = Level < Lists.at(Index).Levels.size()
                                             ? Lists.at(Index).Levels.at(Level)
                                             : Word97ListLevel{0, QString(QChar(Level))};
            QByteArray Papx = word97_sprm(0x840F, QByteArray(2, '\0'));
            put<qint16>(Papx, 2, qint16(720 * (Level + 1)));
            QByteArray FirstLine = word97_sprm(0x8411, QByteArray(2, '\0'));
            put<qint16>(FirstLine, 2, -360);
            Papx += FirstLine;
            append<qint32>(Levels, 1);
            Levels += char(Each.Format);
            Levels += '\0';
            QByteArray Places(9, '\0');
            qsizetype Place = 0;
            for (qsizetype At = 0; At < Each.Text.size() && Place < 9; ++At) {
                if (Each.Text.at(At).unicode() < 9) {
                    Places[Place++] = char(At + 1);
                }
            }
            Levels += Places;
            Levels += '\0';  // a tab follows the number
            append<qint32>(Levels, 0);
            append<qint32>(Levels, 0);
            Levels += '\0';
            Levels += char(Papx.size());
            Levels += '\0';
            Levels += '\0';
            Levels += Papx;
            append<quint16>(Levels, quint16(Each.Text.size()));
            append_utf16(Levels, Each.Text);
        }
    }
    return {Table, Levels};
}

QByteArray list_formats(qsizetype Count) {
    QByteArray Formats;
    append<qint32>(Formats, qint32(Count));
    for (qsizetype Index = 0; Index < Count; ++Index) {
        append<qint32>(Formats, qint32(1000 + Index));
        Formats.append(12, '\0');
    }
    for (qsizetype Index = 0; Index < Count; ++Index) {
        append<quint32>(Formats, 0xFFFFFFFF);
    }
    return Formats;
}

// The paragraph property pages of the paragraphs ending at each of Ends (stream offsets),
// each page written at a page number from FirstPage on; and their bin table.
std::pair<QByteArray, QByteArray> paragraph_pages(const QList<Word97Paragraph>& Paragraphs, const QList<quint32>& Ends,
                                                  quint32 TextStart, quint32 FirstPage) {
    QByteArray Pages;
    QList<quint32> Firsts;
    qsizetype Next = 0;
    quint32 Start = TextStart;
    while (Next < Paragraphs.size()) {
        QByteArray Page(PAGE, '\0');
        QList<char> Offsets;
        qsizetype Count = 0;
        qsizetype DataEnd = PAGE - 1;
        Firsts << Start;
        QList<quint32> Fcs = {Start};
        while (Next < Paragraphs.size()) {
            QByteArray Papx;
            append<quint16>(Papx, Paragraphs.at(Next).Style);
            Papx += Paragraphs.at(Next).Sprms;
            QByteArray Stored;
            if (Papx.size() % 2 == 1) {
                Stored += char((Papx.size() + 1) / 2);
            } else {
                Stored += '\0';
                Stored += char(Papx.size() / 2);
            }
            Stored += Papx;
            const qsizetype At = (DataEnd - Stored.size()) & ~qsizetype(1);
            if (At < 4 * (Count + 2) + 13 * (Count + 1)) {
                break;
            }
            Page.replace(At, Stored.size(), Stored);
            DataEnd = At;
            Offsets << char(At / 2);
            Fcs << Ends.at(Next);
            ++Count;
            ++Next;
        }
        // The offsets of the properties sit after the Count + 1 boundaries.
        for (qsizetype Index = 0; Index <= Count; ++Index) {
            put<quint32>(Page, 4 * Index, Fcs.at(Index));
        }
        for (qsizetype Index = 0; Index < Count; ++Index) {
            Page[4 * (Count + 1) + 13 * Index] = Offsets.at(Index);
        }
        Page[PAGE - 1] = char(Count);
        Pages += Page;
        Start = Fcs.last();
    }
    QByteArray Bin;
    for (const quint32 First : Firsts) {
        append<quint32>(Bin, First);
    }
    append<quint32>(Bin, Start);
    for (qsizetype Index = 0; Index < Firsts.size(); ++Index) {
        append<quint32>(Bin, FirstPage + quint32(Index));
    }
    return {Pages, Bin};
}

}  // namespace

quint16 Word97Document::style(const QString& Name) const {
    if (Name == u"Normal") {
        return 0;
    }
    for (quint16 Level = 1; Level <= 9; ++Level) {
        if (Name == QStringLiteral("heading %1").arg(Level)) {
            return Level;
        }
    }
    for (qsizetype Index = 0; Index < Styles.size(); ++Index) {
        if (Styles.at(Index).Name == Name) {
            return quint16(FIRST_OWN_STYLE + Index);
        }
    }
    ADD_FAILURE() << "no style " << Name.toStdString();
    return 0;
}

void Word97Document::add_row(const QStringList& Cells, const QByteArray& TableSprms) {
    const QByteArray InTable = word97_sprm(0x2416, QByteArray(1, '\x01'));
    for (const QString& Cell : Cells) {
        const QStringList Lines = Cell.split(QChar(0x0D));
        for (qsizetype Line = 0; Line + 1 < Lines.size(); ++Line) {
            Paragraphs.append({Lines.at(Line), 0, InTable});
        }
        Paragraphs.append({Lines.last() + QChar(0x07), 0, InTable});
    }
    Paragraphs.append({QString(QChar(0x07)), 0, InTable + word97_sprm(0x2417, QByteArray(1, '\x01')) + TableSprms});
}

QByteArray word97_sprm(quint16 Sprm, const QByteArray& Operand) {
    QByteArray Bytes;
    append<quint16>(Bytes, Sprm);
    return Bytes + Operand;
}

QByteArray word97_list(qint16 Format, quint8 Level) {
    QByteArray Operand;
    append<qint16>(Operand, Format);
    return word97_sprm(0x260A, QByteArray(1, char(Level))) + word97_sprm(0x460B, Operand);
}

QByteArray word97_font(quint16 Font) {
    QByteArray Operand;
    append<quint16>(Operand, Font);
    return word97_sprm(0x4A4F, Operand);
}

QByteArray word97_deleted() {
    return word97_sprm(0x0800, QByteArray(1, '\x01'));
}

QByteArray word97_picture_at(quint32 Offset) {
    QByteArray Operand;
    append<quint32>(Operand, Offset);
    return word97_sprm(0x6A03, Operand) + word97_sprm(0x0855, QByteArray(1, '\x01'));
}

QByteArray word97_inline_picture(const QByteArray& Bytes, qint16 WidthTwips, qint16 HeightTwips, bool IsJpeg) {
    const QByteArray Drawing = shape_container(1025, 1, 0) + store_entry(blip_record(Bytes, IsJpeg), IsJpeg);
    QByteArray Header(0x44, '\0');
    put<quint32>(Header, 0, quint32(0x44 + Drawing.size()));
    put<quint16>(Header, 4, 0x44);
    put<quint16>(Header, 6, 0x64);
    put<qint16>(Header, 28, WidthTwips);
    put<qint16>(Header, 30, HeightTwips);
    put<quint16>(Header, 32, 1000);
    put<quint16>(Header, 34, 1000);
    return Header + Drawing;
}

QByteArray word97_table_row(const QList<qint16>& Edges, const QList<quint16>& Flags) {
    const qsizetype Cells = Edges.size() - 1;
    QByteArray Operand;
    Operand += char(Cells);
    for (const qint16 Edge : Edges) {
        append<qint16>(Operand, Edge);
    }
    for (qsizetype Index = 0; Index < Cells; ++Index) {
        append<quint16>(Operand, Index < Flags.size() ? Flags.at(Index) : quint16(0));
        append<quint16>(Operand, 0);  // the preferred width
        for (int Side = 0; Side < 4; ++Side) {
            Operand += QByteArray("\x04\x01\x01\x00", 4);  // a thin black line
        }
    }
    QByteArray Bytes;
    append<quint16>(Bytes, 0xD608);
    append<quint16>(Bytes, quint16(Operand.size() + 1));
    return Bytes + Operand;
}

QByteArray word97_merge(quint8 First, quint8 Limit) {
    QByteArray Operand;
    Operand += char(First);
    Operand += char(Limit);
    return word97_sprm(0x5624, Operand);
}

QByteArray word97_vertical_merge(quint8 Index, quint8 Flags) {
    QByteArray Operand("\x02", 1);
    Operand += char(Index);
    Operand += char(Flags);
    return word97_sprm(0xD62B, Operand);
}

void write_word97_document(const Word97Document& Document, const QString& Path) {
    // The text, at TEXT_OFFSET, two bytes a character.
    QByteArray Text;
    QList<quint32> Ends;
    // The runs of character properties, as (start, end, sprms) in stream offsets.
    QList<std::tuple<quint32, quint32, QByteArray>> CharacterRuns;
    const auto add_run = [&](const QString& Part, const QByteArray& Sprms) {
        const auto Start = quint32(TEXT_OFFSET + Text.size());
        append_utf16(Text, Part);
        if (!Part.isEmpty()) {
            CharacterRuns.append({Start, quint32(TEXT_OFFSET + Text.size()), Sprms});
        }
    };
    for (const Word97Paragraph& Paragraph : Document.Paragraphs) {
        add_run(Paragraph.Text, {});
        for (const Word97Run& Run : Paragraph.Runs) {
            add_run(Run.Text, Run.Sprms);
        }
        const bool EndsInCell =
            (Paragraph.Runs.isEmpty() ? Paragraph.Text : Paragraph.Runs.last().Text).endsWith(QChar(0x07));
        if (!EndsInCell) {
            add_run(QString(QChar(0x0D)), Paragraph.MarkSprms);
        }
        Ends << quint32(TEXT_OFFSET + Text.size());
    }
    const auto CcpText = qint32(Text.size() / 2);
    // The notes' stories after the text, the footnotes' first, each note opening with its
    // reference mark; and where in the text each kind is referred to.
    QByteArray Stories[2];
    QList<qint32> Places[2];
    qsizetype Mark = 0;
    for (const auto& [IsEndnote, Note] : Document.Notes) {
        Mark = Text.indexOf(QByteArray("\x02\x00", 2), Mark);
        while (Mark >= 0 && Mark % 2 != 0) {
            Mark = Text.indexOf(QByteArray("\x02\x00", 2), Mark + 1);
        }
        Places[IsEndnote ? 1 : 0] << qint32(Mark / 2);
        Mark += 2;
        append_utf16(Stories[IsEndnote ? 1 : 0], QStringLiteral("\x02 ") + Note + u'\r');
    }
    // The text boxes' story after the notes, each box's text a paragraph, and one more
    // paragraph closing it.
    QByteArray Boxes;
    QList<std::pair<qint32, qint32>> BoxStarts;  // each box's start and its shape's id
    for (const Word97Shape& Shape : Document.Shapes) {
        if (!Shape.BoxText.isEmpty()) {
            BoxStarts.append({qint32(Boxes.size() / 2), Shape.Id});
            append_utf16(Boxes, Shape.BoxText + u'\r');
        }
    }
    if (!Boxes.isEmpty()) {
        append<quint16>(Boxes, 0x0D);
    }
    QByteArray Whole = Text + Stories[0] + Stories[1] + Boxes;
    QByteArray Word(TEXT_OFFSET, '\0');
    Word += Whole;
    pad_to(Word, 2);
    // The floating pictures' blips, which the picture store names by their offset.
    QList<std::pair<quint32, QByteArray>> Delayed;
    for (const Word97Shape& Shape : Document.Shapes) {
        if (!Shape.Png.isEmpty()) {
            const QByteArray Blip = blip_record(Shape.Png, false);
            Delayed.append({quint32(Word.size()), Blip});
            Word += Blip;
        }
    }
    pad_to(Word, PAGE);
    const auto FirstPage = quint32(Word.size() / PAGE);
    const auto [ParagraphPages, ParagraphBin] =
        paragraph_pages(Document.Paragraphs, Ends, quint32(TEXT_OFFSET), FirstPage);
    Word += ParagraphPages;
    // The runs of character properties over the text, on pages of their own.
    QByteArray CharacterBin;
    QList<quint32> CharacterFirsts;
    QList<quint32> CharacterPages;
    for (qsizetype Next = 0; Next < CharacterRuns.size();) {
        QByteArray Page(PAGE, '\0');
        qsizetype Count = 0;
        qsizetype DataEnd = PAGE - 1;
        QList<quint32> Fcs = {std::get<0>(CharacterRuns.at(Next))};
        QList<char> Offsets;
        while (Next < CharacterRuns.size()) {
            const auto& [Start, End, Sprms] = CharacterRuns.at(Next);
            char Offset = 0;
            if (!Sprms.isEmpty()) {
                const QByteArray Stored = char(Sprms.size()) + Sprms;
                const qsizetype At = (DataEnd - Stored.size()) & ~qsizetype(1);
                if (At < 4 * (Count + 2) + (Count + 1)) {
                    break;
                }
                Page.replace(At, Stored.size(), Stored);
                DataEnd = At;
                Offset = char(At / 2);
            } else if (4 * (Count + 2) + (Count + 1) > DataEnd) {
                break;
            }
            Offsets << Offset;
            Fcs << End;
            ++Count;
            ++Next;
        }
        for (qsizetype Index = 0; Index <= Count; ++Index) {
            put<quint32>(Page, 4 * Index, Fcs.at(Index));
        }
        for (qsizetype Index = 0; Index < Count; ++Index) {
            Page[4 * (Count + 1) + Index] = Offsets.at(Index);
        }
        Page[PAGE - 1] = char(Count);
        CharacterFirsts << Fcs.first();
        CharacterPages << quint32(Word.size() / PAGE);
        Word += Page;
    }
    for (const quint32 First : CharacterFirsts) {
        append<quint32>(CharacterBin, First);
    }
    append<quint32>(CharacterBin, quint32(TEXT_OFFSET + Text.size()));
    for (const quint32 Page : CharacterPages) {
        append<quint32>(CharacterBin, Page);
    }

    QByteArray Table;
    const auto place = [&Table, &Word](qsizetype FibOffset, const QByteArray& Bytes) {
        put<quint32>(Word, FibOffset, quint32(Table.size()));
        put<quint32>(Word, FibOffset + 4, quint32(Bytes.size()));
        Table += Bytes;
    };
    place(FIB_STSHF, style_sheet(Document.Styles, Document.HeadingSprms));
    place(FIB_PLCF_BTE_PAPX, ParagraphBin);
    place(FIB_PLCF_BTE_CHPX, CharacterBin);
    QByteArray Sections;
    append<qint32>(Sections, 0);
    append<qint32>(Sections, CcpText);
    append<quint16>(Sections, 0);
    append<quint32>(Sections, 0xFFFFFFFF);
    append<quint16>(Sections, 0);
    append<quint32>(Sections, 0xFFFFFFFF);
    place(FIB_PLCF_SED, Sections);
    QByteArray Clx("\x02", 1);
    append<quint32>(Clx, 12 + 4);
    append<qint32>(Clx, 0);
    append<qint32>(Clx, qint32(Whole.size() / 2));  // every story, in one piece
    append<quint16>(Clx, 0);
    append<quint32>(Clx, quint32(TEXT_OFFSET));
    append<quint16>(Clx, 0);
    place(FIB_CLX, Clx);
    for (const auto& [Kind, FibPair] :
         {std::pair(0, FIB_PLCF_FOOTNOTE_REFERENCES), std::pair(1, FIB_PLCF_ENDNOTE_REFERENCES)}) {
        if (Places[Kind].isEmpty()) {
            continue;
        }
        QByteArray References;
        for (const qint32 Place : Places[Kind]) {
            append<qint32>(References, Place);
        }
        append<qint32>(References, CcpText);
        for (qsizetype Index = 0; Index < Places[Kind].size(); ++Index) {
            append<quint16>(References, 1);
        }
        place(FibPair, References);
    }
    QByteArray Fonts;
    append<quint16>(Fonts, quint16(Document.Fonts.size()));
    append<quint16>(Fonts, 0);
    for (const QString& Font : Document.Fonts) {
        QByteArray Entry(40, '\0');
        append_utf16(Entry, Font);
        append<quint16>(Entry, 0);
        Entry[0] = char(Entry.size() - 1);
        Fonts += Entry;
    }
    place(FIB_STTBF_FFN, Fonts);
    if (!Document.Shapes.isEmpty()) {
        // Where each shape is anchored: the U+0008 marks of the text in order.
        QByteArray Anchors;
        QList<qint32> AnchorPlaces;
        for (qsizetype At = 0; At + 1 < Text.size(); At += 2) {
            if (Text.at(At) == '\x08' && Text.at(At + 1) == '\0') {
                AnchorPlaces << qint32(At / 2);
            }
        }
        for (qsizetype Index = 0; Index < Document.Shapes.size(); ++Index) {
            append<qint32>(Anchors, AnchorPlaces.value(Index));
        }
        append<qint32>(Anchors, CcpText);
        for (const Word97Shape& Shape : Document.Shapes) {
            append<qint32>(Anchors, Shape.Id);
            append<qint32>(Anchors, 0);
            append<qint32>(Anchors, 0);
            append<qint32>(Anchors, Shape.WidthTwips);
            append<qint32>(Anchors, Shape.HeightTwips);
            append<quint16>(Anchors, 0);
            append<qint32>(Anchors, 0);
        }
        place(FIB_PLC_SPA_MOM, Anchors);
        // The drawing: its picture store (blips in the "WordDocument" stream), then the main
        // text's shapes.
        QByteArray Store;
        for (const auto& [Offset, Blip] : Delayed) {
            Store += store_entry(Blip, false, Offset);
        }
        QByteArray Shapes;
        quint32 Picture = 0;
        quint32 Box = 0;
        for (const Word97Shape& Shape : Document.Shapes) {
            Shapes +=
                shape_container(Shape.Id, Shape.Png.isEmpty() ? 0 : ++Picture, Shape.BoxText.isEmpty() ? 0 : ++Box);
        }
        QByteArray Group = art_record(0, 0, 0xF006, QByteArray(16, '\0'));
        Group += art_record(0xF, quint16(Delayed.size()), 0xF001, Store);
        QByteArray Drawing = art_record(0xF, 0, 0xF000, Group);
        Drawing += '\0';
        Drawing += art_record(0xF, 0, 0xF002,
                              art_record(0, 1, 0xF008, QByteArray(8, '\0')) + art_record(0xF, 0, 0xF003, Shapes));
        place(FIB_DGG_INFO, Drawing);
        if (!BoxStarts.isEmpty()) {
            QByteArray BoxPlaces;
            for (const auto& [Start, Id] : BoxStarts) {
                append<qint32>(BoxPlaces, Start);
            }
            append<qint32>(BoxPlaces, qint32(Boxes.size() / 2) - 1);
            append<qint32>(BoxPlaces, qint32(Boxes.size() / 2));
            for (const auto& [Start, Id] : BoxStarts) {
                QByteArray Entry(22, '\0');
                put<qint32>(Entry, 14, Id);
                BoxPlaces += Entry;
            }
            BoxPlaces += QByteArray(22, '\0');
            place(FIB_PLCF_TXBX_TXT, BoxPlaces);
        }
    }
    if (!Document.Lists.isEmpty()) {
        const auto [Lists, Levels] = list_table(Document.Lists);
        place(FIB_PLF_LST, Lists);
        Table += Levels;
        place(FIB_PLF_LFO, list_formats(Document.Lists.size()));
    }

    // The file information block of Word 97.
    put<quint16>(Word, 0, 0xA5EC);
    put<quint16>(Word, 2, 0x00C1);
    put<quint16>(Word, 6, 0x0409);
    put<quint16>(Word, 10, 0x0200 | 0x1000);  // the table stream is "1Table"; the text may be wide
    put<quint16>(Word, 12, 0x00BF);
    put<quint16>(Word, 32, 14);
    put<quint16>(Word, 62, 22);
    put<qint32>(Word, 64, qint32(Word.size()));
    put<qint32>(Word, 76, CcpText);
    put<qint32>(Word, 80, qint32(Stories[0].size() / 2));
    put<qint32>(Word, 96, qint32(Stories[1].size() / 2));
    put<qint32>(Word, 100, qint32(Boxes.size() / 2));
    put<quint16>(Word, 152, 0x5D);
    put<quint32>(Word, 24, quint32(TEXT_OFFSET));
    put<quint32>(Word, 28, quint32(TEXT_OFFSET + Whole.size()));
    QList<QPair<QString, QByteArray>> Streams = {{QStringLiteral("WordDocument"), Word},
                                                 {QStringLiteral("1Table"), Table}};
    if (!Document.Data.isEmpty()) {
        Streams.append({QStringLiteral("Data"), Document.Data});
    }
    write_ole_file(Path, Streams);
}
