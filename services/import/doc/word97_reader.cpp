#include "services/import/doc/word97_reader.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QtEndian>

#include "services/import/base/code_faces.h"
#include "services/import/base/import_file_kind.h"
#include "services/import/base/ole_file.h"
#include "services/import/doc/word97_drawings.h"
#include "services/import/outline/heading_guess.h"
#include "utils/symbol_fonts.h"
#include "utils/text_patterns.h"
#include "utils/text_utils.h"

namespace {

constexpr quint16 ENCRYPTED_FLAG = 0x0100;
constexpr quint16 TABLE_STREAM_FLAG = 0x0200;
constexpr quint32 COMPRESSED_FLAG = 0x40000000;
constexpr quint32 FC_MASK = 0x3FFFFFFF;
constexpr QChar CELL_MARK{0x07};
constexpr QChar PARAGRAPH_MARK{0x0D};
constexpr QChar PAGE_BREAK{0x0C};
// Word's column break ends the paragraph it stands in, as its paragraph properties run.
constexpr QChar COLUMN_BREAK{0x0E};

// Word's special characters for pictures and drawn objects, the column break and any field
// mark left over; the cell mark, tab, line ends and page break are spared.
const QRegularExpression CONTROL_CHARS(QStringLiteral("[\\x{0}-\\x{6}\\x{8}\\x{E}-\\x{1F}]"));

const QString DAMAGED = QStringLiteral("The .doc file's text table is damaged.");
const QString TEXT_TOO_LONG =
    QStringLiteral("The .doc file's text table is damaged: it claims more text than the file holds.");
const QString PIECES_OVERLAP =
    QStringLiteral("The .doc file's text table is damaged: its pieces name the same text more than once.");

// A little-endian field of the width of T at Offset; past the end of Data it fails.
template <typename T>
T field(QByteArrayView Data, qint64 Offset) {
    if (Offset < 0 || Offset + qint64(sizeof(T)) > Data.size()) {
        throw Word97FormatError(DAMAGED);
    }
    return qFromLittleEndian<T>(Data.data() + Offset);
}

// Length bytes of Data from Offset, clipped at its end.
QByteArrayView range(QByteArrayView Data, qint64 Offset, qint64 Length) {
    if (Length <= 0 || Offset < 0 || Offset >= Data.size()) {
        return {};
    }
    return Data.sliced(Offset, qMin(Length, Data.size() - Offset));
}

// UTF-16LE; a lone surrogate and a last odd byte become U+FFFD.
QString decode_utf16le(QByteArrayView Bytes) {
    const qsizetype Units = Bytes.size() / 2;
    QString Text(Units + Bytes.size() % 2, Qt::Uninitialized);
    QChar* Out = Text.data();
    for (qsizetype I = 0; I < Units; ++I) {
        Out[I] = QChar(qFromLittleEndian<quint16>(Bytes.data() + 2 * I));
    }
    for (qsizetype I = 0; I < Units; ++I) {
        if (Out[I].isHighSurrogate() && I + 1 < Units && Out[I + 1].isLowSurrogate()) {
            ++I;
        } else if (Out[I].isSurrogate()) {
            Out[I] = QChar::ReplacementCharacter;
        }
    }
    if (Bytes.size() % 2 != 0) {
        Out[Units] = QChar::ReplacementCharacter;
    }
    return Text;
}

QString clean(const QString& Buffer) {
    QString Text = Buffer;
    return trim_unicode(Text.remove(CONTROL_CHARS));
}

struct Streams {
    QByteArray Word;
    QByteArray Table;
    QByteArray Data{};
};

// The file information block's identifier of Word 6 and Word 95, and the first version
// number of Word 97's block (Word 6 wrote 101, Word 95 104; Word 2.0 45).
constexpr quint16 WORD6_IDENT = 0xA5DC;
constexpr quint16 FIRST_WORD97_VERSION = 0x00C0;
constexpr quint16 FIRST_WORD6_VERSION = 101;

const QString WORD6_MESSAGE = QStringLiteral(
    "This .doc file was saved by Word 6 or Word 95: open it in a word processor and save it as .docx, then import "
    "that copy.");
const QString WORD2_MESSAGE = QStringLiteral(
    "This .doc file was saved by Word 2.0 or an older Word: open it in a word processor and save it as .docx, then "
    "import that copy.");

// A Word 2.0 document is no compound file: refused in words before it is opened as one.
void refuse_older_than_word6(const QString& FilePath) {
    QFile File(FilePath);
    if (File.open(QIODevice::ReadOnly) && File.read(2).startsWith(import_file_kind::_WORD2_MAGIC)) {
        throw ImportFileError(WORD2_MESSAGE);
    }
}

// The streams the text is read from; the file can be closed before they are parsed. A file
// of a version whose tables lie where Word 97's do not is refused in words: read with Word
// 97's offsets it gives junk.
Streams streams_of(const OleFile& File) {
    const auto read = [&File](const QString& Name, const QString& What) {
        try {
            return File.read_stream(Name);
        } catch (const OleFileDamaged& Damaged) {
            const qint64 Percent = Damaged.Size > 0 ? Damaged.Readable * 100 / Damaged.Size : 0;
            throw Word97Damaged(
                QStringLiteral("This .doc file is damaged: only %1 % of its %2 could be read (%3 of %4 bytes). Open "
                               "it in Word or LibreOffice, which may repair it, save it as .docx and import that copy.")
                    .arg(QString::number(Percent), What, QString::number(Damaged.Readable),
                         QString::number(Damaged.Size)));
        }
    };
    QByteArray Word = read(QStringLiteral("WordDocument"), QStringLiteral("text"));
    const auto Ident = field<quint16>(Word, 0);
    const auto Version = field<quint16>(Word, 2);
    if (Ident == WORD6_IDENT || (Version >= FIRST_WORD6_VERSION && Version < FIRST_WORD97_VERSION)) {
        throw ImportFileError(WORD6_MESSAGE);
    }
    if (Version > 0 && Version < FIRST_WORD6_VERSION) {
        throw ImportFileError(WORD2_MESSAGE);
    }
    const auto Flags = field<quint16>(Word, 10);
    if ((Flags & ENCRYPTED_FLAG) != 0) {
        throw ImportFileError(
            QStringLiteral("This .doc file is password-protected. Save an unprotected copy and import that."));
    }
    const QString TableName = (Flags & TABLE_STREAM_FLAG) != 0 ? QStringLiteral("1Table") : QStringLiteral("0Table");
    QByteArray Table = File.has_entry(TableName) ? read(TableName, QStringLiteral("layout tables")) : QByteArray();
    QByteArray Data = File.has_entry(QStringLiteral("Data")) ? read(QStringLiteral("Data"), QStringLiteral("pictures"))
                                                             : QByteArray();
    return {std::move(Word), std::move(Table), std::move(Data)};
}

// The FIB's table-stream pairs (offset, length) of the style sheet and of the paragraph
// properties' bin table.
constexpr qint64 FIB_STSHF = 162;
constexpr qint64 FIB_CLX = 418;
constexpr qint64 FIB_CCP_TEXT = 76;
constexpr qint64 FIB_CCP_FOOTNOTES = 80;
// The stories between the footnotes and the endnotes: headers, macros and comments.
constexpr qint64 FIB_CCP_HEADERS = 84;
constexpr qint64 FIB_CCP_MACROS = 88;
constexpr qint64 FIB_CCP_COMMENTS = 92;
constexpr qint64 FIB_CCP_ENDNOTES = 96;
// The table-stream pairs of the footnotes' and the endnotes' reference places.
constexpr qint64 FIB_PLCF_FOOTNOTE_REFERENCES = 170;
constexpr qint64 FIB_PLCF_ENDNOTE_REFERENCES = 522;
constexpr qint64 FIB_PLCF_HDD = 242;
// The header stories of the first section: after six stories of note separators come its
// even header, odd (default) header, even footer, odd footer, first header and first footer.
constexpr qint64 DEFAULT_HEADER_STORY = 7;
constexpr qint64 DEFAULT_FOOTER_STORY = 9;
constexpr qint64 FIB_PLCF_BTE_PAPX = 258;
constexpr qint64 FKP_SIZE = 512;
constexpr quint16 SPRM_OUTLINE_LEVEL = 0x2640;
constexpr quint16 SPRM_BOLD = 0x0835;
constexpr quint16 SPRM_ITALIC = 0x0836;
constexpr quint16 SPRM_LIST_DEPTH = 0x260A;
constexpr quint16 SPRM_LIST_FORMAT = 0x460B;
// The list table and the list formats (their pairs of offset and length).
constexpr qint64 FIB_PLF_LST = 738;
constexpr qint64 FIB_PLF_LFO = 746;
constexpr quint16 SPRM_TABLE_DEFINITION = 0xD608;
constexpr quint16 SPRM_CHANGE_TABS = 0xC615;
// A paragraph's alignment (1 centred), as Word 97 and as later Words write it.
constexpr quint16 SPRM_ALIGNMENT_97 = 0x2403;
constexpr quint16 SPRM_ALIGNMENT = 0x2461;
// A drop cap: its low three bits say how the letter stands (0 none, 1 dropped, 2 in the margin).
constexpr quint16 SPRM_DROP_CAP = 0x442C;
constexpr int HEADING_STYLES = 9;  // Word's built-in "heading 1" to "heading 9" have sti 1 to 9
constexpr quint16 NO_STYLE = 0x0FFF;
constexpr quint16 SPRM_IN_TABLE = 0x2416;
constexpr quint16 SPRM_ROW_END = 0x2417;
constexpr quint16 SPRM_HUGE_PROPERTIES = 0x6646;
constexpr quint16 SPRM_TABLE_MERGE = 0x5624;
constexpr quint16 SPRM_TABLE_SPLIT = 0x5625;
constexpr quint16 SPRM_TABLE_VERTICAL_MERGE = 0xD62B;
constexpr qint64 CELL_DESCRIPTOR_SIZE = 20;

// The operand size of one paragraph sprm at Offset of Grpprl (its two opcode bytes not
// counted); -1 when it runs past the end.
qint64 sprm_operand_size(QByteArrayView Grpprl, qint64 Offset, quint16 Sprm) {
    switch (Sprm >> 13) {
        case 0:
        case 1:
            return 1;
        case 2:
        case 4:
        case 5:
            return 2;
        case 3:
            return 4;
        case 7:
            return 3;
        default:
            break;
    }
    if (Offset + 2 >= Grpprl.size()) {
        return -1;
    }
    if (Sprm == SPRM_TABLE_DEFINITION) {
        return Offset + 4 <= Grpprl.size() ? qint64(field<quint16>(Grpprl, Offset + 2)) + 1 : -1;
    }
    const qint64 Length = quint8(Grpprl.at(Offset + 2));
    if (Sprm == SPRM_CHANGE_TABS && Length == 255) {
        return -1;  // the long form of the tab change: nothing after it is needed here
    }
    return Length + 1;
}

// Calls Each(Sprm, Operand) for every sprm of Grpprl in order, up to the first that runs
// past its end.
template <typename Visit>
void for_each_sprm(QByteArrayView Grpprl, Visit&& Each) {
    for (qint64 Offset = 0; Offset + 2 <= Grpprl.size();) {
        const auto Sprm = field<quint16>(Grpprl, Offset);
        const qint64 Size = sprm_operand_size(Grpprl, Offset, Sprm);
        if (Size < 0 || Offset + 2 + Size > Grpprl.size()) {
            break;
        }
        Each(Sprm, Grpprl.sliced(Offset + 2, Size));
        Offset += 2 + Size;
    }
}

// The list a paragraph's or a style's own properties put it in: the 1-based index of its
// list format (0 takes it out of any list) and its depth; -1 where they say nothing.
struct ListProperties {
    int Index = -1;
    int Depth = -1;
};

// A list format index as stored: 0 for none, and for the values Word keeps for a paragraph
// that is out of its list but keeps the list's indents.
int list_index(qint16 Stored) {
    return Stored > 0 && Stored < 0x07FF ? Stored : 0;
}

void read_list_sprm(quint16 Sprm, QByteArrayView Operand, ListProperties& List) {
    if (Sprm == SPRM_LIST_DEPTH) {
        List.Depth = std::min<int>(quint8(Operand.at(0)), 8);
    } else if (Sprm == SPRM_LIST_FORMAT) {
        List.Index = list_index(field<qint16>(Operand, 0));
    }
}

// A paragraph style of the style sheet: the heading level (1 to 9) of Word's heading
// styles (0 for any other), and the list its paragraphs belong to, its own properties
// laid over those of the styles it is based on.
struct ParagraphStyle {
    int HeadingLevel = 0;
    quint16 BasedOn = NO_STYLE;
    ListProperties List{};
    // The outline level its own properties set (0 for the top, 9 for body text); -1 for none.
    int OutlineLevel = -1;
    // Its words in bold, in italic: 1 or 0 as its own character properties set them, -1 as
    // its base's.
    int Bold = -1;
    int Italic = -1;
    // Its name, or a base's, is one of code's ("Source Code", "HTML Preformatted", "Macro Text").
    bool IsCode = false;
    // It is the document's "Title" or "Subtitle" style.
    bool IsTitle = false;
    // Its own properties centre its paragraphs.
    bool IsCentred = false;
};

// A character toggle's operand: 0 off, 1 on, 0x80 as the base style, 0x81 the opposite.
int toggled(QByteArrayView Operand, int Base) {
    const quint8 Value = Operand.isEmpty() ? 0x80 : quint8(Operand.at(0));
    return Value == 0x80 ? Base : Value == 0x81 ? (Base == 1 ? 0 : 1) : Value & 1;
}

// The styles of the style sheet by index. A style whose record is cut short keeps what
// was read of it.
QHash<quint16, ParagraphStyle> paragraph_styles(QByteArrayView Table, QByteArrayView Word) {
    QHash<quint16, ParagraphStyle> Styles;
    const QByteArrayView Sheet = range(Table, field<quint32>(Word, FIB_STSHF), field<quint32>(Word, FIB_STSHF + 4));
    if (Sheet.size() < 4) {
        return Styles;
    }
    const qint64 HeaderSize = field<quint16>(Sheet, 0);
    const quint16 Count = field<quint16>(Sheet, 2);
    // The size of each record's fixed part, before the style's name.
    const qint64 BaseSize = Sheet.size() >= 6 ? field<quint16>(Sheet, 4) : 10;
    qint64 Offset = 2 + HeaderSize;
    for (quint16 Index = 0; Index < Count && Offset + 2 <= Sheet.size(); ++Index) {
        const qint64 Size = field<quint16>(Sheet, Offset);
        const QByteArrayView Record = range(Sheet, Offset + 2, Size);
        Offset += 2 + Size;
        if (Record.size() < 4) {
            continue;
        }
        ParagraphStyle& Style = Styles[Index];
        const int Sti = field<quint16>(Record, 0) & 0x0FFF;
        Style.HeadingLevel = Sti >= 1 && Sti <= HEADING_STYLES ? Sti : 0;
        const quint16 KindAndBase = field<quint16>(Record, 2);
        Style.BasedOn = KindAndBase >> 4;
        constexpr quint16 PARAGRAPH_STYLE = 1;
        if ((KindAndBase & 0x000F) != PARAGRAPH_STYLE || Record.size() < BaseSize + 2) {
            continue;
        }
        const qint64 NameLength = field<quint16>(Record, BaseSize);
        if (const QByteArrayView Name = range(Record, BaseSize + 2, 2 * NameLength); Name.size() == 2 * NameLength) {
            const QString Named =
                trim_unicode(QString::fromUtf16(reinterpret_cast<const char16_t*>(Name.data()), qsizetype(NameLength)));
            Style.IsCode = is_code_style_name(Named);
            Style.IsTitle = Named.compare(u"title", Qt::CaseInsensitive) == 0 ||
                            Named.compare(u"subtitle", Qt::CaseInsensitive) == 0;
        }
        // After the name (its length, its UTF-16 units and a closing null) come the style's
        // properties, at an even place: first the paragraph's, after the style's index.
        const qint64 Upx = (BaseSize + 2 + 2 * qint64(field<quint16>(Record, BaseSize)) + 2 + 1) & ~qint64(1);
        if (Upx + 2 > Record.size()) {
            continue;
        }
        const QByteArrayView Papx = range(Record, Upx + 2, field<quint16>(Record, Upx));
        for_each_sprm(range(Papx, 2, Papx.size() - 2), [&Style](quint16 Sprm, QByteArrayView Operand) {
            read_list_sprm(Sprm, Operand, Style.List);
            if (Sprm == SPRM_OUTLINE_LEVEL && !Operand.isEmpty()) {
                Style.OutlineLevel = quint8(Operand.at(0));
            } else if (Sprm == SPRM_ALIGNMENT_97 || Sprm == SPRM_ALIGNMENT) {
                Style.IsCentred = quint8(Operand.at(0)) == 1;
            }
        });
        // Then, at an even place, the character properties.
        const qint64 Chpx = (Upx + 2 + Papx.size() + 1) & ~qint64(1);
        if (Chpx + 2 <= Record.size()) {
            for_each_sprm(range(Record, Chpx + 2, field<quint16>(Record, Chpx)),
                          [&Style](quint16 Sprm, QByteArrayView Operand) {
                              if (Sprm == SPRM_BOLD) {
                                  Style.Bold = toggled(Operand, -1);
                              } else if (Sprm == SPRM_ITALIC) {
                                  Style.Italic = toggled(Operand, -1);
                              }
                          });
        }
    }
    // Each style's list from its own properties, else from the nearest style it is based on
    // that sets one.
    QHash<quint16, ParagraphStyle> Resolved = Styles;
    // Each style's heading level: Word's heading style it is, else the first heading level
    // its chain of bases sets (an outline level of its own or a base's, or Word's heading
    // style it is based on), so an organisation's "My Section" based on Heading 1 is a
    // heading at level 1. A body-text level does not end the search: LibreOffice writes it on
    // every style of its own.
    for (auto Each = Resolved.begin(); Each != Resolved.end(); ++Each) {
        quint16 At = Each.key();
        for (int Step = 0; Step < 16 && Each->HeadingLevel == 0 && Styles.contains(At); ++Step) {
            const ParagraphStyle& Chain = Styles[At];
            if (Chain.OutlineLevel >= 0 && Chain.OutlineLevel < HEADING_STYLES) {
                Each->HeadingLevel = Chain.OutlineLevel + 1;
            } else if (Chain.HeadingLevel > 0) {
                Each->HeadingLevel = Chain.HeadingLevel;
            }
            At = Chain.BasedOn;
            if (At == NO_STYLE) {
                break;
            }
        }
    }
    // A style based on one of code's is one for code too.
    for (auto Each = Resolved.begin(); Each != Resolved.end(); ++Each) {
        for (quint16 Base = Each->BasedOn, Step = 0; Step < 16 && !Each->IsCode && Styles.contains(Base); ++Step) {
            Each->IsCode = Styles[Base].IsCode;
            Base = Styles[Base].BasedOn;
        }
    }
    // Bold and italic as the style sets them, else as the nearest base that does.
    for (auto Each = Resolved.begin(); Each != Resolved.end(); ++Each) {
        quint16 Base = Each->BasedOn;
        for (int Step = 0;
             Step < 16 && Base != NO_STYLE && Styles.contains(Base) && (Each->Bold < 0 || Each->Italic < 0); ++Step) {
            const ParagraphStyle& Above = Styles[Base];
            Each->Bold = Each->Bold < 0 ? Above.Bold : Each->Bold;
            Each->Italic = Each->Italic < 0 ? Above.Italic : Each->Italic;
            Base = Above.BasedOn;
        }
    }
    for (auto Each = Resolved.begin(); Each != Resolved.end(); ++Each) {
        ListProperties& List = Each->List;
        quint16 Base = Each->BasedOn;
        for (int Step = 0; Step < 16 && Base != NO_STYLE && Styles.contains(Base) && (List.Index < 0 || List.Depth < 0);
             ++Step) {
            const ParagraphStyle& Above = Styles[Base];
            List.Index = List.Index < 0 ? Above.List.Index : List.Index;
            List.Depth = List.Depth < 0 ? Above.List.Depth : List.Depth;
            Base = Above.BasedOn;
        }
    }
    return Resolved;
}

// What one paragraph's properties make of it: a heading of a level (1 to 9; 0 for body
// text), its own outline level when it sets one, else its style's; an item of a list (the
// 1-based index of its list format, 0 for none) at a depth (0 for the outermost), from its
// own properties where they set them, else from its style; whether it stands in a table;
// and, for the end mark of a table row, the row's cells.
struct ParagraphMarks {
    int Level = 0;
    int ListIndex = 0;
    int ListDepth = 0;
    // Its style sets its words in bold, in italic.
    bool IsBold = false;
    bool IsItalic = false;
    bool IsInTable = false;
    bool IsRowEnd = false;
    Word97Row Row{};
    // Its style is one for code.
    bool IsCode = false;
    // Its style is the document's title's (see ParagraphStyle).
    bool IsTitle = false;
    // It is centred, by its own properties or its style's.
    bool IsCentred = false;
    // It is a drop cap, the first letter of the paragraph after it.
    bool IsDropCap = false;
};

// The cells of a table row as its table definition lays them out.
Word97Row table_row(QByteArrayView Operand) {
    Word97Row Row;
    if (Operand.size() < 3) {
        return Row;
    }
    const int Cells = quint8(Operand.at(2));
    const qint64 Descriptors = 3 + 2 * qint64(Cells + 1);
    if (Descriptors > Operand.size()) {
        return Row;
    }
    for (int Edge = 0; Edge <= Cells; ++Edge) {
        Row.Edges.append(field<qint16>(Operand, 3 + 2 * Edge));
    }
    for (int Cell = 0; Cell < Cells; ++Cell) {
        const qint64 At = Descriptors + CELL_DESCRIPTOR_SIZE * Cell;
        Row.Flags.append(At + 2 <= Operand.size() ? field<quint16>(Operand, At) : quint16(0));
    }
    return Row;
}

void read_paragraph_sprm(quint16 Sprm, QByteArrayView Operand, QByteArrayView Data, ParagraphMarks& Marks,
                         ListProperties& List, bool IsHuge = false) {
    switch (Sprm) {
        case SPRM_OUTLINE_LEVEL: {
            const int Outline = quint8(Operand.at(0));
            Marks.Level = Outline < HEADING_STYLES ? Outline + 1 : 0;
            break;
        }
        case SPRM_ALIGNMENT_97:
        case SPRM_ALIGNMENT:
            Marks.IsCentred = quint8(Operand.at(0)) == 1;
            break;
        case SPRM_IN_TABLE:
            Marks.IsInTable = Operand.at(0) != 0;
            break;
        case SPRM_DROP_CAP:
            Marks.IsDropCap = (quint8(Operand.at(0)) & 0x07) != 0;
            break;
        case SPRM_ROW_END:
            Marks.IsRowEnd = Operand.at(0) != 0;
            break;
        case SPRM_TABLE_DEFINITION:
            Marks.Row = table_row(Operand);
            break;
        case SPRM_TABLE_MERGE:
        case SPRM_TABLE_SPLIT:
            for (qsizetype Cell = quint8(Operand.at(0)); Cell < quint8(Operand.at(1)) && Cell < Marks.Row.Flags.size();
                 ++Cell) {
                quint16& Flags = Marks.Row.Flags[Cell];
                Flags &= quint16(~(CELL_FIRST_MERGED | CELL_MERGED));
                if (Sprm == SPRM_TABLE_MERGE) {
                    Flags |= Cell == quint8(Operand.at(0)) ? CELL_FIRST_MERGED : CELL_MERGED;
                }
            }
            break;
        case SPRM_TABLE_VERTICAL_MERGE:
            if (Operand.size() >= 3 && quint8(Operand.at(1)) < Marks.Row.Flags.size()) {
                quint16& Flags = Marks.Row.Flags[quint8(Operand.at(1))];
                const int Merge = quint8(Operand.at(2));
                Flags = quint16((Flags & ~CELL_VERTICAL_FIRST) | (Merge == 3   ? CELL_VERTICAL_FIRST
                                                                  : Merge == 1 ? CELL_VERTICAL_MERGED
                                                                               : 0));
            }
            break;
        case SPRM_HUGE_PROPERTIES:
            // Properties too large for their page wait in the data stream.
            if (!IsHuge) {
                const qint64 At = field<quint32>(Operand, 0);
                if (At >= 0 && At + 2 <= Data.size()) {
                    for_each_sprm(range(Data, At + 2, field<quint16>(Data, At)),
                                  [&](quint16 Each, QByteArrayView Value) {
                                      read_paragraph_sprm(Each, Value, Data, Marks, List, true);
                                  });
                }
            }
            break;
        default:
            read_list_sprm(Sprm, Operand, List);
            break;
    }
}

ParagraphMarks papx_marks(QByteArrayView Papx, const QHash<quint16, ParagraphStyle>& Styles, QByteArrayView Data) {
    ParagraphMarks Marks;
    if (Papx.size() < 2) {
        return Marks;
    }
    const ParagraphStyle Style = Styles.value(field<quint16>(Papx, 0));
    Marks.Level = Style.HeadingLevel;
    Marks.IsBold = Style.Bold == 1;
    Marks.IsItalic = Style.Italic == 1;
    Marks.IsCode = Style.IsCode;
    Marks.IsTitle = Style.IsTitle;
    Marks.IsCentred = Style.IsCentred;
    ListProperties List;
    for_each_sprm(Papx.sliced(2),
                  [&](quint16 Sprm, QByteArrayView Operand) { read_paragraph_sprm(Sprm, Operand, Data, Marks, List); });
    Marks.ListIndex = std::max(List.Index >= 0 ? List.Index : Style.List.Index, 0);
    Marks.ListDepth = std::max(List.Depth >= 0 ? List.Depth : Style.List.Depth, 0);
    return Marks;
}

// One level of a list: its number format (Word's code: 0x17 a bullet, 0xFF none), the count
// it starts at, and the text it draws, the levels' counts standing as characters 0 to 8.
struct ListLevel {
    quint8 Format = 0x17;
    qint32 Start = 1;
    QString Text{};
};

// One list format: the list's id and its levels (one or nine).
struct ListFormat {
    qint32 ListId = 0;
    QList<ListLevel> Levels{};
};

// The list formats by their 1-based index: the formats name their lists by id, and each
// list's levels follow the list table, in the lists' order.
QList<ListFormat> list_formats(QByteArrayView Word, QByteArrayView Table) {
    const QByteArrayView Lists = range(Table, field<quint32>(Word, FIB_PLF_LST), field<quint32>(Word, FIB_PLF_LST + 4));
    const QByteArrayView Formats =
        range(Table, field<quint32>(Word, FIB_PLF_LFO), field<quint32>(Word, FIB_PLF_LFO + 4));
    if (Lists.size() < 2 || Formats.size() < 4) {
        return {};
    }
    constexpr qint64 LIST_SIZE = 28;
    constexpr qint64 LEVEL_SIZE = 28;
    constexpr qint64 FORMAT_SIZE = 16;
    const qint64 ListCount = std::max<qint16>(field<qint16>(Lists, 0), 0);
    qint64 At = qint64(field<quint32>(Word, FIB_PLF_LST)) + 2 + LIST_SIZE * ListCount;
    QHash<qint32, QList<ListLevel>> ById;
    for (qint64 Index = 0; Index < ListCount && 2 + LIST_SIZE * (Index + 1) <= Lists.size(); ++Index) {
        const qint64 List = 2 + LIST_SIZE * Index;
        const bool IsSimple = (quint8(Lists.at(List + 26)) & 0x01) != 0;
        QList<ListLevel> Levels;
        for (int Level = 0; Level < (IsSimple ? 1 : 9); ++Level) {
            const qint64 Properties = field<quint8>(Table, At + 25);
            const qint64 Characters = field<quint8>(Table, At + 24);
            const qint64 Text = At + LEVEL_SIZE + Properties + Characters;
            const qint64 Units = field<quint16>(Table, Text);
            Levels.append({field<quint8>(Table, At + 4), field<qint32>(Table, At),
                           decode_utf16le(range(Table, Text + 2, 2 * Units))});
            At = Text + 2 + 2 * Units;
        }
        ById.insert(field<qint32>(Lists, List), Levels);
    }
    QList<ListFormat> ByFormat;
    const qint64 FormatCount = std::min<qint64>(field<qint32>(Formats, 0), (Formats.size() - 4) / FORMAT_SIZE);
    for (qint64 Index = 0; Index < FormatCount; ++Index) {
        const qint32 Id = field<qint32>(Formats, 4 + FORMAT_SIZE * Index);
        ByFormat.append({Id, ById.value(Id)});
    }
    return ByFormat;
}

// Word's list counts in document order, each list's levels counting on from their start
// and resetting the levels below them.
class ListCounter {
public:
    explicit ListCounter(QList<ListFormat> Formats) : _formats(std::move(Formats)) {}

    // Counts the item at Depth of the format at Index (1-based); its kind, and the number it
    // draws ("2.1."; empty for a bullet or a level that draws none).
    std::pair<QString, QString> next(int Index, int Depth) {
        if (Index < 1 || Index > _formats.size() || _formats.at(Index - 1).Levels.isEmpty()) {
            return {QStringLiteral("bullet"), QString()};
        }
        const ListFormat& Format = _formats.at(Index - 1);
        const QList<ListLevel>& Levels = Format.Levels;
        const int At = std::clamp(Depth, 0, int(Levels.size()) - 1);
        // Each level's count, -1 for a level not yet counted (a list may start at 0).
        QList<int>& Counts = _counts[Format.ListId];
        if (Counts.size() != 9) {
            Counts = QList<int>(9, -1);
        }
        Counts[At] = Counts[At] < 0 ? Levels.at(At).Start : Counts[At] + 1;
        for (int Below = At + 1; Below < 9; ++Below) {
            Counts[Below] = -1;
        }
        // A level above not yet counted stands at its start from here on, as Word counts it:
        // the next item at that level counts on from it ("1.1", then "2").
        for (int Above = 0; Above < At; ++Above) {
            Counts[Above] = Counts[Above] < 0 ? Levels.at(Above).Start : Counts[Above];
        }
        const ListLevel& Drawn = Levels.at(At);
        if (Drawn.Format == BULLET || Drawn.Format == NO_NUMBER) {
            return {QStringLiteral("bullet"), QString()};
        }
        QString Number;
        for (const QChar Unit : Drawn.Text) {
            const int Referred = Unit.unicode();
            if (Referred < 9 && Referred < Levels.size()) {
                const ListLevel& Each = Levels.at(Referred);
                Number +=
                    list_count_text(Counts[Referred] < 0 ? Each.Start : Counts[Referred], format_name(Each.Format));
            } else if (Referred >= 9) {
                Number += Unit;
            }
        }
        return {QStringLiteral("number"), trim_unicode(Number)};
    }

private:
    static constexpr quint8 BULLET = 0x17;
    static constexpr quint8 NO_NUMBER = 0xFF;

    static QString format_name(quint8 Format) {
        switch (Format) {
            case 1:
                return QStringLiteral("upperRoman");
            case 2:
                return QStringLiteral("lowerRoman");
            case 3:
                return QStringLiteral("upperLetter");
            case 4:
                return QStringLiteral("lowerLetter");
            case 22:
                return QStringLiteral("decimalZero");
            default:
                return QStringLiteral("decimal");
        }
    }

    QList<ListFormat> _formats;
    QHash<qint32, QList<int>> _counts;
};

// The marked paragraphs of the document: the stream offset range [start, end) of each run of
// paragraph properties whose paragraphs are headings, list items or parts of a table, or
// whose style sets their words in bold or italic or is the title's, or that are centred,
// with their marks.
struct HeadingRun {
    quint32 Start;
    quint32 End;
    ParagraphMarks Marks;
};

// Calls Each(Fkp) for every whole page of properties the bin table at FibPair of the FIB
// names, in its order.
template <typename Visit>
void for_each_property_page(QByteArrayView Word, QByteArrayView Table, qint64 FibPair, Visit&& Each) {
    const QByteArrayView Plc = range(Table, field<quint32>(Word, FibPair), field<quint32>(Word, FibPair + 4));
    const qint64 Pages = Plc.size() >= 12 ? (Plc.size() - 4) / 8 : 0;
    for (qint64 Page = 0; Page < Pages; ++Page) {
        const qint64 Number = field<quint32>(Plc, 4 * (Pages + 1) + 4 * Page) & 0x3FFFFF;
        if (const QByteArrayView Fkp = range(Word, Number * FKP_SIZE, FKP_SIZE); Fkp.size() == FKP_SIZE) {
            Each(Fkp);
        }
    }
}

QList<HeadingRun> heading_runs(QByteArrayView Word, QByteArrayView Table, QByteArrayView Data) {
    QList<HeadingRun> Runs;
    const QHash<quint16, ParagraphStyle> Styles = paragraph_styles(Table, Word);
    for_each_property_page(Word, Table, FIB_PLCF_BTE_PAPX, [&](QByteArrayView Fkp) {
        const int Count = quint8(Fkp.at(FKP_SIZE - 1));
        for (int Run = 0; Run < Count; ++Run) {
            const qint64 Bx = 4 * (Count + 1) + 13 * Run;
            if (Bx >= FKP_SIZE - 1) {
                break;
            }
            const qint64 At = 2 * qint64(quint8(Fkp.at(Bx)));
            if (At == 0 || At >= FKP_SIZE - 1) {
                continue;
            }
            const int Cb = quint8(Fkp.at(At));
            const QByteArrayView Papx =
                Cb == 0 ? range(Fkp, At + 2, 2 * qint64(quint8(Fkp.at(At + 1)))) : range(Fkp, At + 1, 2 * Cb - 1);
            if (ParagraphMarks Marks = papx_marks(Papx, Styles, Data);
                Marks.Level > 0 || Marks.ListIndex > 0 || Marks.IsInTable || Marks.IsRowEnd || Marks.IsCode ||
                Marks.IsBold || Marks.IsItalic || Marks.IsTitle || Marks.IsCentred || Marks.IsDropCap) {
                Runs.append({field<quint32>(Fkp, 4 * Run), field<quint32>(Fkp, 4 * (Run + 1)), std::move(Marks)});
            }
        }
    });
    std::sort(Runs.begin(), Runs.end(), [](const HeadingRun& A, const HeadingRun& B) { return A.Start < B.Start; });
    return Runs;
}

constexpr qint64 FIB_PLCF_BTE_CHPX = 250;
constexpr qint64 FIB_STTBF_FFN = 274;
// The text boxes' story after the endnotes.
constexpr qint64 FIB_CCP_TEXT_BOXES = 100;
constexpr quint16 SPRM_DELETED = 0x0800;
constexpr quint16 SPRM_DATA = 0x0806;
constexpr quint16 SPRM_SPECIAL = 0x0855;
constexpr quint16 SPRM_PICTURE_AT = 0x6A03;
constexpr quint16 SPRM_SYMBOL = 0x6A09;
constexpr quint16 SPRM_FONT = 0x4A4F;
constexpr QChar PICTURE_CHARACTER{0x01};
constexpr QChar OBJECT_CHARACTER{0x08};

// What a run's own character properties say: its font (an index of the font table; -1 for
// none), whether it was struck out under tracked changes, whether it is one of Word's special
// characters, and then the data of its picture (or of a form field) and the symbol it draws;
// and its own bold and italic toggles (the operand byte; -1 where it sets none).
struct CharacterMarks {
    int Font = -1;
    int Bold = -1;
    int Italic = -1;
    bool IsDeleted = false;
    bool IsSpecial = false;
    bool IsData = false;
    std::optional<qint64> PictureAt{};
    int SymbolFont = -1;
    char16_t Symbol = 0;
};

struct CharacterRun {
    quint32 Start;
    quint32 End;
    CharacterMarks Marks;
};

// What a character's own toggle makes of its bold or its italic.
constexpr quint8 FACE_AS_STYLE = 0;  // none of its own, or one that keeps the style's
constexpr quint8 FACE_ON = 1;
constexpr quint8 FACE_OFF = 2;
constexpr quint8 FACE_OPPOSITE = 3;  // the opposite of the style's
// A character's face byte: 0 for a character that is no word's (white space, a mark, a
// field's code, struck-out text); else FACE_WORD, its bold toggle above it and its italic
// toggle above that.
constexpr quint8 FACE_WORD = 0x01;
constexpr int BOLD_SHIFT = 1;
constexpr int ITALIC_SHIFT = 3;

quint8 face_toggle(int Operand) {
    if (Operand < 0 || Operand == 0x80) {
        return FACE_AS_STYLE;
    }
    return Operand == 0x81 ? FACE_OPPOSITE : (Operand & 1) != 0 ? FACE_ON : FACE_OFF;
}

quint8 face_byte(const CharacterMarks& Marks) {
    return quint8(FACE_WORD | face_toggle(Marks.Bold) << BOLD_SHIFT | face_toggle(Marks.Italic) << ITALIC_SHIFT);
}

// Whether every word character of a paragraph is set in a face, given Seen, the toggles its
// characters carry for it (bit 1 << toggle for each FACE_ value met), over a style that sets
// the face (IsStyled) or not. With IsOwn, a character counts only when its own toggle sets
// it, as a writer sets a line in bold by hand; the style's face alone does not.
bool all_in_face(quint8 Seen, bool IsStyled, bool IsOwn) {
    const auto has = [Seen](quint8 Toggle) { return (Seen & (1 << Toggle)) != 0; };
    return Seen != 0 && !has(FACE_OFF) && !(has(FACE_AS_STYLE) && (IsOwn || !IsStyled)) &&
           !(has(FACE_OPPOSITE) && IsStyled);
}

// The runs of character properties in the order of their stream offsets.
QList<CharacterRun> character_runs(QByteArrayView Word, QByteArrayView Table) {
    QList<CharacterRun> Runs;
    for_each_property_page(Word, Table, FIB_PLCF_BTE_CHPX, [&Runs](QByteArrayView Fkp) {
        const int Count = quint8(Fkp.at(FKP_SIZE - 1));
        for (int Run = 0; Run < Count && 4 * (Count + 1) + Run < FKP_SIZE - 1; ++Run) {
            const qint64 At = 2 * qint64(quint8(Fkp.at(4 * (Count + 1) + Run)));
            CharacterMarks Marks;
            if (At > 0 && At < FKP_SIZE - 1) {
                for_each_sprm(range(Fkp, At + 1, quint8(Fkp.at(At))), [&Marks](quint16 Sprm, QByteArrayView Operand) {
                    switch (Sprm) {
                        case SPRM_DELETED:
                            Marks.IsDeleted = Operand.at(0) != 0;
                            break;
                        case SPRM_DATA:
                            Marks.IsData = Operand.at(0) != 0;
                            break;
                        case SPRM_SPECIAL:
                            Marks.IsSpecial = Operand.at(0) != 0;
                            break;
                        case SPRM_PICTURE_AT:
                            Marks.PictureAt = field<quint32>(Operand, 0);
                            break;
                        case SPRM_SYMBOL:
                            Marks.SymbolFont = field<quint16>(Operand, 0);
                            Marks.Symbol = field<quint16>(Operand, 2);
                            break;
                        case SPRM_FONT:
                            Marks.Font = field<quint16>(Operand, 0);
                            break;
                        case SPRM_BOLD:
                            Marks.Bold = quint8(Operand.at(0));
                            break;
                        case SPRM_ITALIC:
                            Marks.Italic = quint8(Operand.at(0));
                            break;
                        default:
                            break;
                    }
                });
            }
            Runs.append({field<quint32>(Fkp, 4 * Run), field<quint32>(Fkp, 4 * (Run + 1)), Marks});
        }
    });
    std::sort(Runs.begin(), Runs.end(), [](const CharacterRun& A, const CharacterRun& B) { return A.Start < B.Start; });
    return Runs;
}

// The names of the font table's fonts by index.
QStringList font_names(QByteArrayView Word, QByteArrayView Table) {
    const QByteArrayView Sttb =
        range(Table, field<quint32>(Word, FIB_STTBF_FFN), field<quint32>(Word, FIB_STTBF_FFN + 4));
    QStringList Names;
    if (Sttb.size() < 4) {
        return Names;
    }
    constexpr qint64 NAME_AT = 40;  // after the font's size, kind, weight, character set and signature
    qint64 At = 4;
    for (int Index = 0; Index < field<quint16>(Sttb, 0) && At < Sttb.size(); ++Index) {
        const qint64 Size = quint8(Sttb.at(At));
        QString Name = decode_utf16le(range(Sttb, At + NAME_AT, Size + 1 - NAME_AT));
        Names << Name.left(Name.indexOf(QChar(0)) >= 0 ? Name.indexOf(QChar(0)) : Name.size());
        At += Size + 1;
    }
    return Names;
}

}  // namespace

namespace word97_reader {

QList<Word97Piece> _parse_clx(const QByteArray& Clx) {
    qint64 Offset = 0;
    while (Offset < Clx.size() && Clx.at(Offset) == 0x01) {
        const qint64 Next = Offset + 3 + field<qint16>(Clx, Offset + 1);
        if (Next <= Offset) {
            return {};  // a Prc that does not move forward: no piece table follows
        }
        Offset = Next;
    }
    if (Offset >= Clx.size() || Clx.at(Offset) != 0x02) {
        return {};
    }
    const qint64 Lcb = field<quint32>(Clx, Offset + 1);
    const QByteArrayView Plc = range(Clx, Offset + 5, Lcb);
    const qint64 Count = Lcb >= 4 ? (Lcb - 4) / 12 : -1;
    QList<qint32> Cps;
    for (qint64 I = 0; I <= Count; ++I) {
        Cps.append(field<qint32>(Plc, 4 * I));
    }
    QList<Word97Piece> Pieces;
    for (qint64 I = 0; I < Count; ++I) {
        const auto FcValue = field<quint32>(Plc, 4 * (Count + 1) + 8 * I + 2);
        const bool IsCompressed = (FcValue & COMPRESSED_FLAG) != 0;
        const quint32 Fc = IsCompressed ? (FcValue & FC_MASK) / 2 : FcValue & FC_MASK;
        Pieces.append({Cps[I], Cps[I + 1], Fc, IsCompressed});
    }
    return Pieces;
}

QString _text_of_streams(const QByteArray& Word, const QByteArray& Table) {
    const qint64 CcpText = field<qint32>(Word, 76);
    const qint64 FcClx = field<quint32>(Word, FIB_CLX);
    const qint64 LcbClx = field<quint32>(Word, FIB_CLX + 4);
    const QList<Word97Piece> Pieces = _parse_clx(range(Table, FcClx, LcbClx).toByteArray());
    if (Pieces.isEmpty()) {
        const qint64 FcMin = field<quint32>(Word, 24);
        return decode_windows_1252(range(Word, FcMin, CcpText));
    }
    // A real file stores each character of its text once, in one byte or two: the text is
    // never longer than the stream that holds it, and no two pieces share bytes. A file
    // whose pieces name the same bytes over and over would otherwise be read that often.
    if (CcpText > Word.size()) {
        throw Word97FormatError(TEXT_TOO_LONG);
    }
    QList<std::pair<qint64, qint64>> Spans;
    qint64 Planned = CcpText;
    for (const Word97Piece& Piece : Pieces) {
        const qint64 Length = std::clamp(qint64(Piece.CpEnd) - Piece.CpStart, qint64(0), std::max(Planned, qint64(0)));
        Planned -= Length;
        if (Length > 0) {
            Spans.append({Piece.Fc, Piece.Fc + (Piece.IsCompressed ? Length : 2 * Length)});
        }
    }
    std::sort(Spans.begin(), Spans.end());
    for (qsizetype Index = 1; Index < Spans.size(); ++Index) {
        if (Spans[Index].first < Spans[Index - 1].second) {
            throw Word97FormatError(PIECES_OVERLAP);
        }
    }
    QString Text;
    qint64 Remaining = CcpText;
    for (const Word97Piece& Piece : Pieces) {
        if (Remaining <= 0) {
            break;
        }
        const qint64 Length = qMin(qint64(Piece.CpEnd) - Piece.CpStart, Remaining);
        Text += Piece.IsCompressed ? decode_windows_1252(range(Word, Piece.Fc, Length))
                                   : decode_utf16le(range(Word, Piece.Fc, 2 * Length));
        Remaining -= Length;
    }
    return Text;
}

namespace {

// The text between two character positions of the document's stories, read through the
// piece table.
QString text_between(const QByteArray& Word, const QByteArray& Table, qint64 From, qint64 To) {
    QList<Word97Piece> Pieces =
        _parse_clx(range(Table, field<quint32>(Word, FIB_CLX), field<quint32>(Word, FIB_CLX + 4)).toByteArray());
    if (Pieces.isEmpty()) {
        Pieces.append({0, std::numeric_limits<qint32>::max(), field<quint32>(Word, 24), true});
    }
    QString Text;
    for (const Word97Piece& Piece : Pieces) {
        const qint64 Start = std::max<qint64>(From, Piece.CpStart);
        const qint64 End = std::min<qint64>(To, Piece.CpEnd);
        if (End <= Start || End - Start > Word.size()) {
            continue;
        }
        const qint64 Offset = qint64(Piece.Fc) + (Start - Piece.CpStart) * (Piece.IsCompressed ? 1 : 2);
        Text += Piece.IsCompressed ? decode_windows_1252(range(Word, Offset, End - Start))
                                   : decode_utf16le(range(Word, Offset, 2 * (End - Start)));
    }
    return Text;
}

// The text's characters as their properties show them (see Word97Reading), with the
// pictures and text boxes brought in and the marks of those left out counted; Faces gets
// each text position's face byte.
Word97Reading characters_read(QString Text, const QList<Word97Piece>& Pieces, const QByteArray& Word,
                              const QByteArray& Table, const QByteArray& Data, QByteArray& Faces) {
    Word97Reading Read;
    const QList<CharacterRun> Runs = character_runs(Word, Table);
    const QStringList Fonts = font_names(Word, Table);
    const Word97Drawing Drawing(Word, Table);
    const qint64 BoxStory = qint64(field<qint32>(Word, FIB_CCP_TEXT)) +
                            std::max<qint64>(field<qint32>(Word, FIB_CCP_FOOTNOTES), 0) +
                            std::max<qint64>(field<qint32>(Word, FIB_CCP_HEADERS), 0) +
                            std::max<qint64>(field<qint32>(Word, FIB_CCP_MACROS), 0) +
                            std::max<qint64>(field<qint32>(Word, FIB_CCP_COMMENTS), 0) +
                            std::max<qint64>(field<qint32>(Word, FIB_CCP_ENDNOTES), 0);
    const qint64 BoxStoryEnd = BoxStory + std::max<qint64>(field<qint32>(Word, FIB_CCP_TEXT_BOXES), 0);
    qsizetype PieceIndex = 0;
    const auto marks_at = [&](qint64 Cp) -> CharacterMarks {
        while (PieceIndex < Pieces.size() && Pieces[PieceIndex].CpEnd <= Cp) {
            ++PieceIndex;
        }
        if (PieceIndex >= Pieces.size() || Pieces[PieceIndex].CpStart > Cp) {
            return {};
        }
        const Word97Piece& Piece = Pieces[PieceIndex];
        const qint64 Offset = qint64(Piece.Fc) + (Cp - Piece.CpStart) * (Piece.IsCompressed ? 1 : 2);
        auto After = std::upper_bound(Runs.cbegin(), Runs.cend(), Offset,
                                      [](qint64 Value, const CharacterRun& Run) { return Value < qint64(Run.Start); });
        if (After == Runs.cbegin()) {
            return {};
        }
        --After;
        return Offset < qint64(After->End) ? After->Marks : CharacterMarks{};
    };
    const auto font_name = [&Fonts](int Index) {
        return Index >= 0 && Index < Fonts.size() ? Fonts.at(Index) : QString();
    };
    // The fields open around the character: whether each is in its result yet, and whether a
    // SHAPE field's result already showed its drawn object (the object standing right before
    // the field is it): the marks after that in its result repeat it.
    struct OpenField {
        QString Code;
        bool IsResult = false;
        bool IsShape = false;
        bool HasObject = false;
    };
    QList<OpenField> Open;
    QSet<qint32> ShapesPlaced;
    // Whether the paragraph read so far has words, and whether all of them are in a
    // monospaced face.
    bool HasWords = false;
    bool IsMonospaced = true;
    Faces = QByteArray(Text.size(), '\0');
    for (qsizetype Cp = 0; Cp < Text.size(); ++Cp) {
        QChar& Char = Text[Cp];
        // The noncharacters that carry a stretch's look later on are no text of a document.
        if (is_look_mark(Char)) {
            Char = QChar(0);
        }
        if (Char == PARAGRAPH_MARK || Char == CELL_MARK) {
            if (HasWords && IsMonospaced && Char == PARAGRAPH_MARK && !marks_at(Cp).IsDeleted) {
                Read.MonospacedEnds.insert(Cp);
            }
            HasWords = Char == PARAGRAPH_MARK && marks_at(Cp).IsDeleted && HasWords;
            IsMonospaced = HasWords ? IsMonospaced : true;
        } else if (Open.isEmpty() || Open.last().IsResult) {
            if (!Char.isSpace() && Char.unicode() >= 0x20) {
                const CharacterMarks Face = marks_at(Cp);
                if (!Face.IsDeleted) {
                    HasWords = true;
                    IsMonospaced = IsMonospaced && is_monospaced_face(font_name(Face.Font));
                    Faces[Cp] = char(face_byte(Face));
                }
            }
        }
        if (Char == FIELD_BEGIN) {
            OpenField Opened;
            Opened.HasObject = Cp > 0 && (Text.at(Cp - 1) == OBJECT_CHARACTER || Text.at(Cp - 1) == PICTURE_MARK ||
                                          Text.at(Cp - 1) == SHAPE_TEXT_MARK);
            Open.append(Opened);
            continue;
        }
        if (Char == FIELD_SEPARATE && !Open.isEmpty()) {
            Open.last().IsResult = true;
            Open.last().IsShape = Open.last().Code.trimmed().startsWith(QStringLiteral("SHAPE"), Qt::CaseInsensitive);
            continue;
        }
        if (Char == FIELD_END && !Open.isEmpty()) {
            Open.removeLast();
            continue;
        }
        if (!Open.isEmpty() && !Open.last().IsResult) {
            Open.last().Code += Char;
            continue;
        }
        const CharacterMarks Marks = marks_at(Cp);
        if (Marks.IsDeleted) {
            if (Char == PARAGRAPH_MARK) {
                Char = PARAGRAPH_JOIN;
            } else if (Char != CELL_MARK && Char != PAGE_BREAK) {
                Char = QChar(0);  // struck out: the scan drops it
            }
            continue;
        }
        OpenField* ShapeField = nullptr;
        for (OpenField& Each : Open) {
            ShapeField = Each.IsShape ? &Each : ShapeField;
        }
        const bool IsShapeCopy = ShapeField != nullptr && ShapeField->HasObject;
        if ((Char == PICTURE_CHARACTER || Char == OBJECT_CHARACTER) && ShapeField != nullptr) {
            ShapeField->HasObject = true;
        }
        if (IsShapeCopy && (Char == PICTURE_CHARACTER || Char == OBJECT_CHARACTER)) {
            continue;  // a copy of the drawn object, which the scan drops
        }
        if (Marks.IsSpecial && Marks.Symbol != 0) {
            Char = symbol_font_character(font_name(Marks.SymbolFont), Marks.Symbol);
        } else if (Char.unicode() >= 0xF020 && Char.unicode() <= 0xF0FF) {
            Char = symbol_font_character(font_name(Marks.Font), Char.unicode());
        } else if (Char == PICTURE_CHARACTER && Marks.IsSpecial && !Marks.IsData) {
            std::optional<Word97Picture> Picture =
                Marks.PictureAt ? Drawing.inline_picture(Data, *Marks.PictureAt) : std::nullopt;
            if (Picture) {
                Char = PICTURE_MARK;
                Read.Pictures.append(
                    ImportItem::picture(Picture->Bytes, Picture->Extension, Picture->WidthTwips, Picture->HeightTwips));
            } else {
                ++Read.PicturesLeftOut;
            }
        } else if (Char == OBJECT_CHARACTER) {
            const std::optional<qint32> Shape = Drawing.shape_at(Cp);
            if (!Shape || ShapesPlaced.contains(*Shape)) {
                Read.ObjectsLeftOut += Shape ? 0 : 1;
                continue;
            }
            ShapesPlaced.insert(*Shape);
            if (const std::optional<Word97Picture> Picture = Drawing.picture_of(*Shape)) {
                Char = PICTURE_MARK;
                Read.Pictures.append(
                    ImportItem::picture(Picture->Bytes, Picture->Extension, Picture->WidthTwips, Picture->HeightTwips));
            } else if (const auto Box = Drawing.box_of(*Shape)) {
                // A box's paragraphs, each a line; a box with no words adds nothing.
                const qint64 From = std::clamp(BoxStory + Box->first, BoxStory, BoxStoryEnd);
                const qint64 To = std::clamp(BoxStory + Box->second, From, BoxStoryEnd);
                QStringList Lines;
                for (const QString& Line : _strip_fields(text_between(Word, Table, From, To)).split(PARAGRAPH_MARK)) {
                    const QString Kept = collapse_whitespace(clean(QString(Line).replace(CELL_MARK, u' ')));
                    if (!Kept.isEmpty()) {
                        Lines << Kept;
                    }
                }
                if (!Lines.isEmpty()) {
                    Char = SHAPE_TEXT_MARK;
                    Read.Boxes.append(Lines);
                }
            } else {
                ++Read.ObjectsLeftOut;
            }
        }
    }
    Read.Text = std::move(Text);
    return Read;
}

}  // namespace

Word97Reading _text_with_heading_marks(const QByteArray& Word, const QByteArray& Table, const QByteArray& Data) {
    QList<Word97Piece> Pieces =
        _parse_clx(range(Table, field<quint32>(Word, FIB_CLX), field<quint32>(Word, FIB_CLX + 4)).toByteArray());
    QByteArray Faces;
    Word97Reading Read = characters_read(_text_of_streams(Word, Table), Pieces, Word, Table, Data, Faces);
    const QString Text = Read.Text;
    const QList<HeadingRun> Runs = heading_runs(Word, Table, Data);
    // Whether any character sets a face of its own.
    const bool HasOwnFaces =
        std::any_of(Faces.cbegin(), Faces.cend(), [](char Face) { return (quint8(Face) & ~FACE_WORD) != 0; });
    if (Runs.isEmpty() && Read.MonospacedEnds.isEmpty() && !HasOwnFaces) {
        return Read;
    }
    // Whether the words of the text from From to To are all bold, all italic, over the
    // paragraph's style (see all_in_face).
    const auto faces_of = [&Faces](qsizetype From, qsizetype To, const ParagraphMarks& Marks, bool IsOwn) {
        quint8 Bold = 0;
        quint8 Italic = 0;
        for (qsizetype At = From; At < To; ++At) {
            if (const auto Face = quint8(Faces.at(At)); (Face & FACE_WORD) != 0) {
                Bold |= quint8(1 << ((Face >> BOLD_SHIFT) & 3));
                Italic |= quint8(1 << ((Face >> ITALIC_SHIFT) & 3));
            }
        }
        return std::pair{all_in_face(Bold, Marks.IsBold, IsOwn), all_in_face(Italic, Marks.IsItalic, IsOwn)};
    };
    // The text from From to To into Marked with each stretch of words whose own properties
    // set them in bold (with ForBold) or italic (with ForItalic) between its look marks: a
    // stretch runs from its first word character to its last, over the white space and
    // marks between them, and a page break inside the paragraph, which the scan ends an item
    // at, closes it.
    const auto append_with_looks = [&Faces, &Text](QString& Marked, qsizetype From, qsizetype To,
                                                   const ParagraphMarks& Marks, bool ForBold, bool ForItalic) {
        // A character's own toggle sets its face: the rule of a paragraph's words, for one.
        const auto own = [](quint8 Toggle, bool IsStyled) { return all_in_face(quint8(1 << Toggle), IsStyled, true); };
        bool InBold = false;
        bool InItalic = false;
        qsizetype Pending = From;  // the characters since the last word character
        const auto close = [&] {
            if (InItalic) {
                Marked += ITALIC_CLOSE;
            }
            if (InBold) {
                Marked += BOLD_CLOSE;
            }
            InBold = false;
            InItalic = false;
        };
        for (qsizetype At = From; At < To; ++At) {
            const auto Face = quint8(Faces.at(At));
            if (Text.at(At) == PAGE_BREAK) {
                close();
                continue;
            }
            if ((Face & FACE_WORD) == 0) {
                continue;
            }
            const bool IsBold = ForBold && own((Face >> BOLD_SHIFT) & 3, Marks.IsBold);
            const bool IsItalic = ForItalic && own((Face >> ITALIC_SHIFT) & 3, Marks.IsItalic);
            if ((InItalic && !IsItalic) || (InBold && !IsBold)) {
                close();
            }
            Marked += QStringView(Text).sliced(Pending, At - Pending);
            if (IsBold && !InBold) {
                Marked += BOLD_OPEN;
            }
            if (IsItalic && !InItalic) {
                Marked += ITALIC_OPEN;
            }
            InBold = IsBold;
            InItalic = IsItalic;
            Marked += Text.at(At);
            Pending = At + 1;
        }
        close();
        Marked += QStringView(Text).sliced(Pending, To - Pending);
    };
    if (Pieces.isEmpty()) {
        Pieces.append({0, qint32(Text.size()), field<quint32>(Word, 24), true});
    }
    // The stream offset of the character at text position Cp, walking forward only.
    qsizetype PieceIndex = 0;
    const auto offset_of = [&](qint64 Cp) -> std::optional<qint64> {
        while (PieceIndex < Pieces.size() && Pieces[PieceIndex].CpEnd <= Cp) {
            ++PieceIndex;
        }
        if (PieceIndex >= Pieces.size() || Pieces[PieceIndex].CpStart > Cp) {
            return std::nullopt;
        }
        const Word97Piece& Piece = Pieces[PieceIndex];
        return qint64(Piece.Fc) + (Cp - Piece.CpStart) * (Piece.IsCompressed ? 1 : 2);
    };
    const auto marks_at = [&Runs](qint64 Offset) {
        auto After = std::upper_bound(Runs.cbegin(), Runs.cend(), Offset,
                                      [](qint64 Value, const HeadingRun& Run) { return Value < qint64(Run.Start); });
        if (After == Runs.cbegin()) {
            return ParagraphMarks{};
        }
        --After;
        return Offset < qint64(After->End) ? After->Marks : ParagraphMarks{};
    };
    // Whether the properties of a paragraph with marks end, or begin, at the byte at Offset: a
    // paragraph ends there.
    const auto ends_run = [&Runs](qint64 Offset) {
        auto After = std::upper_bound(Runs.cbegin(), Runs.cend(), Offset,
                                      [](qint64 Value, const HeadingRun& Run) { return Value < qint64(Run.Start); });
        const bool Begins = After != Runs.cbegin() && qint64(std::prev(After)->Start) == Offset;
        auto Before = std::upper_bound(Runs.cbegin(), Runs.cend(), Offset - 1,
                                       [](qint64 Value, const HeadingRun& Run) { return Value < qint64(Run.Start); });
        return Begins || (Before != Runs.cbegin() && qint64(std::prev(Before)->End) == Offset);
    };
    // A list whose formats cannot be read still keeps its items' depth, as bullets.
    QList<ListFormat> Formats;
    try {
        Formats = list_formats(Word, Table);
    } catch (const Word97FormatError&) {
        Formats.clear();
    }
    ListCounter Counter(std::move(Formats));
    QString Marked;
    QList<Word97Row> Rows;
    Marked.reserve(Text.size() + Text.size() / 16);
    qsizetype Start = 0;
    // Whether no heading has come yet.
    bool IsOpening = true;
    // A drop cap's letter, kept for the paragraph it opens ("D" of "Drop caps …").
    QString DropCap;
    for (qsizetype Cp = 0; Cp < Text.size(); ++Cp) {
        const QChar End = Text.at(Cp);
        if (End != PARAGRAPH_MARK && End != CELL_MARK && End != COLUMN_BREAK && End != PAGE_BREAK) {
            continue;
        }
        const std::optional<qint64> Offset = offset_of(Cp);
        // A section's end mark (a page break character where the paragraph's properties end)
        // ends its paragraph; a page break inside a paragraph does not.
        if (End == PAGE_BREAK && !(Offset && ends_run(*Offset + (Pieces[PieceIndex].IsCompressed ? 1 : 2)))) {
            continue;
        }
        const ParagraphMarks Marks = Offset ? marks_at(*Offset) : ParagraphMarks{};
        if (Marks.IsDropCap && End == PARAGRAPH_MARK && !Marks.IsInTable) {
            DropCap += QStringView(Text).sliced(Start, Cp - Start);
            Start = Cp + 1;
            continue;
        }
        // A table cell's paragraph ends at its cell mark, and its row at the row's end mark.
        if (Text.at(Cp) == CELL_MARK) {
            Marked += std::exchange(DropCap, QString());
            if (Marks.IsRowEnd) {
                Marked += QStringView(Text).sliced(Start, Cp - Start);
                Marked += ROW_END;
                Rows.append(Marks.Row);
            } else {
                Marked += QStringView(Text).sliced(Start, Cp + 1 - Start);
            }
            Start = Cp + 1;
            continue;
        }
        const bool IsCode = !Marks.IsInTable && (Marks.IsCode || Read.MonospacedEnds.contains(Cp));
        // A heading's look is its style's as its words' own toggles turn it; any other
        // paragraph is bold or italic where its words' own properties make them so. A
        // table's cells keep no look, nor do the document's title lines (in a title style, or
        // centred before the first heading, as old Word files set their title), which the
        // plain document would otherwise show as headings typed by hand.
        IsOpening = IsOpening && Marks.Level == 0;
        const bool IsTitleLine = Marks.IsTitle || (IsOpening && Marks.IsCentred);
        const auto [IsBold, IsItalic] =
            Marks.IsInTable || IsTitleLine ? std::pair{false, false} : faces_of(Start, Cp, Marks, Marks.Level == 0);
        if (Marks.Level > 0 || Marks.ListIndex > 0 || IsCode || IsBold || IsItalic) {
            // After a page break that opens the paragraph, which the scan ends a paragraph at.
            while (Start < Cp && Text.at(Start) == PAGE_BREAK) {
                Marked += Text.at(Start++);
            }
            if (IsCode) {
                Marked += CODE_MARK;
            }
            const auto [Kind, Number] =
                Marks.ListIndex > 0 ? Counter.next(Marks.ListIndex, Marks.ListDepth) : std::pair<QString, QString>();
            if (Marks.Level > 0) {
                Marked += heading_mark(Marks.Level);
            } else if (Marks.ListIndex > 0) {
                Marked += list_mark(Kind, Marks.ListDepth + 1);
            }
            if (IsBold) {
                Marked += BOLD_MARK;
            }
            if (IsItalic) {
                Marked += ITALIC_MARK;
            }
            if (Marks.Level > 0 && !Number.isEmpty()) {
                Marked += NUMBER_OPEN + Number + NUMBER_CLOSE;
            }
        }
        Marked += std::exchange(DropCap, QString());
        // Within any other paragraph, the words its own properties set apart keep their look.
        if (Marks.Level == 0 && !Marks.IsInTable && !IsTitleLine && !IsCode && (!IsBold || !IsItalic)) {
            append_with_looks(Marked, Start, Cp, Marks, !IsBold, !IsItalic);
        } else {
            Marked += QStringView(Text).sliced(Start, Cp - Start);
        }
        Marked += End == PAGE_BREAK ? PAGE_BREAK : Marks.IsInTable ? QChar(u' ') : PARAGRAPH_MARK;
        Start = Cp + 1;
    }
    Marked += DropCap;
    Marked += QStringView(Text).sliced(Start);
    Read.Text = std::move(Marked);
    Read.Rows = std::move(Rows);
    return Read;
}

std::pair<QString, QString> _running_lines(const QByteArray& Word, const QByteArray& Table) {
    const QByteArrayView Plc = range(Table, field<quint32>(Word, FIB_PLCF_HDD), field<quint32>(Word, FIB_PLCF_HDD + 4));
    const qint64 Base = qint64(field<qint32>(Word, FIB_CCP_TEXT)) + field<qint32>(Word, FIB_CCP_FOOTNOTES);
    const auto story = [&](qint64 Story) -> QString {
        if (4 * (Story + 2) > Plc.size()) {
            return {};
        }
        return _running_line_text(text_between(Word, Table, Base + field<qint32>(Plc, 4 * Story),
                                               Base + field<qint32>(Plc, 4 * (Story + 1))));
    };
    return {story(DEFAULT_HEADER_STORY), story(DEFAULT_FOOTER_STORY)};
}

namespace {

// The notes of one story from Start, Length characters, each opening with its own reference
// mark, each as one line.
QStringList story_notes(const QByteArray& Word, const QByteArray& Table, qint64 Start, qint64 Length) {
    if (Length <= 0) {
        return {};
    }
    QStringList Notes;
    const QStringList Parts = text_between(Word, Table, Start, Start + Length).split(NOTE_REFERENCE);
    for (qsizetype Index = 1; Index < Parts.size(); ++Index) {
        Notes << _running_line_text(Parts.at(Index));
    }
    return Notes;
}

// Where in the text each note of a kind is referred to: the character positions of its
// PLCF (n + 1 positions, then n two-byte descriptors).
QList<qint32> reference_places(const QByteArray& Word, const QByteArray& Table, qint64 FibPair) {
    const QByteArrayView Plc = range(Table, field<quint32>(Word, FibPair), field<quint32>(Word, FibPair + 4));
    QList<qint32> Places;
    for (qsizetype Index = 0; Index < (Plc.size() - 4) / 6; ++Index) {
        Places << field<qint32>(Plc, 4 * Index);
    }
    return Places;
}

}  // namespace

QStringList _note_texts(const QByteArray& Word, const QByteArray& Table) {
    const qint64 Text = field<qint32>(Word, FIB_CCP_TEXT);
    const qint64 Footnotes = field<qint32>(Word, FIB_CCP_FOOTNOTES);
    const QStringList Foot = story_notes(Word, Table, Text, Footnotes);
    const qint64 EndStart = Text + std::max<qint64>(Footnotes, 0) +
                            std::max<qint64>(field<qint32>(Word, FIB_CCP_HEADERS), 0) +
                            std::max<qint64>(field<qint32>(Word, FIB_CCP_MACROS), 0) +
                            std::max<qint64>(field<qint32>(Word, FIB_CCP_COMMENTS), 0);
    const QStringList End = story_notes(Word, Table, EndStart, field<qint32>(Word, FIB_CCP_ENDNOTES));
    if (End.isEmpty()) {
        return Foot;
    }
    // Both kinds are marked alike in the text: their reference places set their order.
    const QList<qint32> FootPlaces = reference_places(Word, Table, FIB_PLCF_FOOTNOTE_REFERENCES);
    const QList<qint32> EndPlaces = reference_places(Word, Table, FIB_PLCF_ENDNOTE_REFERENCES);
    if (FootPlaces.size() != Foot.size() || EndPlaces.size() != End.size()) {
        return Foot + End;
    }
    QList<std::pair<qint32, QString>> Placed;
    for (qsizetype Index = 0; Index < Foot.size(); ++Index) {
        Placed.append({FootPlaces.at(Index), Foot.at(Index)});
    }
    for (qsizetype Index = 0; Index < End.size(); ++Index) {
        Placed.append({EndPlaces.at(Index), End.at(Index)});
    }
    std::stable_sort(Placed.begin(), Placed.end(),
                     [](const auto& Left, const auto& Right) { return Left.first < Right.first; });
    QStringList Notes;
    for (const auto& [Place, Note] : std::as_const(Placed)) {
        Notes << Note;
    }
    return Notes;
}

ImportItems _with_notes(ImportItems Items, const QStringList& Notes) {
    ImportItems Result;
    QStringList Pending;
    qsizetype Cited = 0;
    const auto place_pending = [&] {
        for (const QString& Note : Pending) {
            if (!Note.isEmpty()) {
                Result.append(ImportItem::paragraph(QStringLiteral("Note %1: %2").arg(++Cited).arg(Note)));
            } else {
                ++Cited;
            }
        }
        Pending.clear();
    };
    qsizetype Next = 0;
    for (ImportItem& Item : Items) {
        if (Item.Kind == ITEM_HEADING) {
            place_pending();
        }
        // Each reference keeps its note's number where it stands, " [n]", so the sentence
        // can be tied to its note.
        for (qsizetype Place = Item.Text.indexOf(NOTE_PLACE); Place >= 0;
             Place = Item.Text.indexOf(NOTE_PLACE, Place)) {
            const QString Mark = Next < Notes.size() ? QStringLiteral(" [%1]").arg(Next + 1) : QString();
            Item.Text.replace(Place, 1, Mark);
            // A stretch set apart after the reference moves with the text; one around it
            // holds its number.
            for (ItemLook& Look : Item.Looks) {
                if (Look.Start > Place) {
                    Look.Start += Mark.size() - 1;
                } else if (Look.Start + Look.Length > Place) {
                    Look.Length += Mark.size() - 1;
                }
            }
            Place += Mark.size();
            if (Next < Notes.size()) {
                Pending << Notes.at(Next++);
            }
        }
        if (!(Item.Kind == ITEM_PARAGRAPH || Item.Kind == ITEM_HEADING) || !Item.Text.trimmed().isEmpty()) {
            Result.append(std::move(Item));
        }
    }
    // Notes the text never cites close the document.
    Pending << Notes.mid(Next);
    place_pending();
    return Result;
}

QString _running_line_text(const QString& Story) {
    // A page number field and a page count field stand as their tokens; every other field
    // gives its result.
    QString Text;
    qsizetype Index = 0;
    while (Index < Story.size()) {
        if (Story.at(Index) != FIELD_BEGIN) {
            Text += Story.at(Index++);
            continue;
        }
        const qsizetype Separate = Story.indexOf(FIELD_SEPARATE, Index);
        const qsizetype End = Story.indexOf(FIELD_END, Index);
        if (End < 0) {
            break;
        }
        const qsizetype CodeEnd = Separate >= 0 && Separate < End ? Separate : End;
        const QString Code = Story.mid(Index + 1, CodeEnd - Index - 1).trimmed().toUpper();
        const QString Name = Code.section(u' ', 0, 0);
        if (Name == u"PAGE") {
            Text += QStringLiteral("{page}");
        } else if (Name == u"NUMPAGES" || Name == u"SECTIONPAGES") {
            Text += QStringLiteral("{pages}");
        } else if (CodeEnd == Separate) {
            Text += Story.mid(Separate + 1, End - Separate - 1);
        }
        Index = End + 1;
    }
    Text.replace(PARAGRAPH_MARK, u' ');
    return collapse_whitespace(clean(Text));
}

QString _text_of_bytes(const QByteArray& Bytes) {
    const Streams Read = streams_of(OleFile(Bytes));
    return _text_of_streams(Read.Word, Read.Table);
}

Word97Reading _reading_of_bytes(const QByteArray& Bytes) {
    const Streams Read = streams_of(OleFile(Bytes));
    return _text_with_heading_marks(Read.Word, Read.Table, Read.Data);
}

QString _strip_fields(const QString& Text) {
    QString Out;
    Out.reserve(Text.size());
    QList<bool> Stack;
    qsizetype OpenCodes = 0;  // fields on the stack still in their code
    for (const QChar Char : Text) {
        if (Char == FIELD_BEGIN) {
            Stack.append(false);
            ++OpenCodes;
        } else if (Char == FIELD_SEPARATE && !Stack.isEmpty()) {
            if (!Stack.last()) {
                Stack.last() = true;
                --OpenCodes;
            }
        } else if (Char == FIELD_END && !Stack.isEmpty()) {
            if (!Stack.takeLast()) {
                --OpenCodes;
            }
        } else if (OpenCodes == 0) {
            Out += Char;
        }
    }
    return Out;
}

namespace {

// Cell edges this close together (in twips, about a millimetre) are one column's edge.
constexpr int EDGE_TOLERANCE = 60;

// The rows of a table, each cell in the column its layout puts it in. Rows without a layout
// that fits their cells keep their cells as they are.
QList<QStringList> laid_out_rows(QList<QStringList> Rows, const QList<Word97Row>& Layouts) {
    const auto fits = [&](qsizetype Index) {
        return Index < Layouts.size() && !Layouts.at(Index).Flags.isEmpty() &&
               Layouts.at(Index).Flags.size() == Rows.at(Index).size() &&
               Layouts.at(Index).Edges.size() == Rows.at(Index).size() + 1;
    };
    QList<int> Edges;
    for (qsizetype Index = 0; Index < Rows.size(); ++Index) {
        if (fits(Index)) {
            for (const qint16 Edge : Layouts.at(Index).Edges) {
                Edges.append(Edge);
            }
        }
    }
    std::sort(Edges.begin(), Edges.end());
    // The columns' edges: each the first of a run of edges within the tolerance of it.
    QList<int> Grid;
    for (const int Edge : Edges) {
        if (Grid.isEmpty() || Edge - Grid.last() > EDGE_TOLERANCE) {
            Grid.append(Edge);
        }
    }
    if (Grid.size() < 2) {
        return Rows;
    }
    const auto column_of = [&Grid](int Edge) {
        const auto After = std::upper_bound(Grid.cbegin(), Grid.cend(), Edge + EDGE_TOLERANCE);
        return std::clamp(int(After - Grid.cbegin()) - 1, 0, int(Grid.size()) - 2);
    };
    const auto join = [](QString& Into, const QString& Text) {
        if (!Text.isEmpty()) {
            Into = Into.isEmpty() ? Text : Into + u' ' + Text;
        }
    };
    const int Columns = int(Grid.size()) - 1;
    QList<QStringList> Result;
    // The row of the first cell of each column's vertical merge (-1 where none runs on).
    QList<qsizetype> MergeStart(Columns, -1);
    for (qsizetype Index = 0; Index < Rows.size(); ++Index) {
        QStringList Row(Columns);
        if (!fits(Index)) {
            const QStringList& Cells = Rows.at(Index);
            for (qsizetype Cell = 0; Cell < Cells.size(); ++Cell) {
                join(Row[std::min<qsizetype>(Cell, Columns - 1)], Cells.at(Cell));
            }
            Result.append(Row);
            continue;
        }
        const Word97Row& Layout = Layouts.at(Index);
        int Owner = -1;  // the column of the cell the next cell merged across joins
        for (qsizetype Cell = 0; Cell < Rows.at(Index).size(); ++Cell) {
            const int Column = column_of(Layout.Edges.at(Cell));
            const quint16 Flags = Layout.Flags.at(Cell);
            const QString& Text = Rows.at(Index).at(Cell);
            if ((Flags & CELL_MERGED) != 0 && (Flags & CELL_FIRST_MERGED) == 0 && Owner >= 0) {
                join(Row[Owner], Text);
                continue;
            }
            Owner = Column;
            const quint16 Vertical = Flags & CELL_VERTICAL_FIRST;
            if (Vertical == CELL_VERTICAL_MERGED && MergeStart.at(Column) >= 0) {
                // A cell merged into the one above it: its text, if any, joins the first cell
                // of the merge, and its own place stays empty.
                join(Result[MergeStart.at(Column)][Column], Text);
                continue;
            }
            MergeStart[Column] = Vertical == CELL_VERTICAL_FIRST ? Result.size() : -1;
            join(Row[Column], Text);
        }
        Result.append(Row);
    }
    return Result;
}

}  // namespace

ImportItems _with_pictures_placed(const ImportItems& Items, const ImportItems& Pictures,
                                  const QList<QStringList>& Boxes, qsizetype* FromCells) {
    ImportItems Out;
    qsizetype NextPicture = 0;
    qsizetype NextBox = 0;
    static const QRegularExpression AROUND = unicode_pattern(QStringLiteral("\\s*[\\x{FDE3}\\x{FDDE}]+\\s*"));
    for (ImportItem Item : Items) {
        if (Item.Kind == ITEM_TABLE) {
            // The editor's table cells hold text: a cell's picture lands right after its table.
            ImportItems CellPictures;
            for (QStringList& Row : Item.Rows) {
                for (QString& Cell : Row) {
                    for (qsizetype Count = Cell.count(PICTURE_MARK); Count > 0 && NextPicture < Pictures.size();
                         --Count) {
                        CellPictures.append(Pictures.at(NextPicture++));
                    }
                    for (qsizetype At = Cell.indexOf(SHAPE_TEXT_MARK); At >= 0; At = Cell.indexOf(SHAPE_TEXT_MARK)) {
                        Cell.replace(At, 1, u' ' + Boxes.value(NextBox++).join(u' ') + u' ');
                    }
                    Cell = collapse_whitespace(Cell.remove(PICTURE_MARK));
                }
            }
            Out.append(Item);
            Out.append(CellPictures);
            if (FromCells != nullptr) {
                *FromCells += CellPictures.size();
            }
            continue;
        }
        if (!Item.Text.contains(PICTURE_MARK) && !Item.Text.contains(SHAPE_TEXT_MARK)) {
            Out.append(Item);
            continue;
        }
        ImportItems After;
        for (const QChar C : std::as_const(Item.Text)) {
            if (C == PICTURE_MARK && NextPicture < Pictures.size()) {
                Out.append(Pictures.at(NextPicture++));
            } else if (C == SHAPE_TEXT_MARK) {
                for (const QString& Line : Boxes.value(NextBox++)) {
                    After.append(ImportItem::paragraph(Line));
                }
            }
        }
        Item.Text = trim_unicode(Item.Text.replace(AROUND, QStringLiteral(" ")));
        if (!Item.Text.isEmpty()) {
            Out.append(Item);
        }
        Out.append(After);
    }
    return Out;
}

ImportItems _with_guessed_headings(const ImportItems& Items) {
    if (std::any_of(Items.cbegin(), Items.cend(), [](const ImportItem& Item) { return Item.Kind == ITEM_HEADING; })) {
        return Items;
    }
    // An entry with its leader (a tab, dots) before the page number, and one whose number
    // only follows a blank, told by the numbered entries around it.
    static const QRegularExpression LEADER_ENTRY = unicode_pattern(
        QStringLiteral("\\S(?:\\s*\\t|\\s*(?:[.\u2026\u00B7_]\\s*){3,})\\s*(?:\\d{1,3}|[ivxlc]{1,6})\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression SPACED_ENTRY =
        unicode_pattern(QStringLiteral("^\\s*\\d{1,2}(?:\\.\\d{1,2}){0,3}\\.?\\s+\\S.*\\s\\d{1,3}\\s*$"));
    constexpr qsizetype ENTRIES_IN_A_ROW = 3;
    QList<bool> IsEntry(Items.size(), false);
    qsizetype RowStart = 0;
    for (qsizetype Index = 0; Index <= Items.size(); ++Index) {
        const bool IsSpaced = Index < Items.size() && Items.at(Index).Kind == ITEM_PARAGRAPH &&
                              SPACED_ENTRY.match(Items.at(Index).Text).hasMatch();
        if (Index < Items.size()) {
            IsEntry[Index] =
                Items.at(Index).Kind == ITEM_PARAGRAPH && LEADER_ENTRY.match(Items.at(Index).Text).hasMatch();
        }
        if (!IsSpaced) {
            if (Index - RowStart >= ENTRIES_IN_A_ROW) {
                std::fill(IsEntry.begin() + RowStart, IsEntry.begin() + Index, true);
            }
            RowStart = Index + 1;
        }
    }
    ImportItems Guessed = guess_headings(Items);
    for (qsizetype Index = 0; Index < Items.size() && Index < Guessed.size(); ++Index) {
        if (IsEntry.at(Index)) {
            Guessed[Index] = Items.at(Index);
        }
        // A guessed heading keeps the look of the paragraph it was.
        Guessed[Index].IsBold = Items.at(Index).IsBold;
        Guessed[Index].IsItalic = Items.at(Index).IsItalic;
    }
    return Guessed;
}

ImportItems _scan_text(const QString& Source, const QList<Word97Row>& Layouts) {
    QString Text = _strip_fields(Source);
    // A paragraph whose mark was deleted runs on into the next one after one blank.
    static const QRegularExpression JOIN(QStringLiteral("[ \\t]*\\x{FDD0}[ \\t]*"));
    Text.replace(JOIN, QStringLiteral(" "));
    Text.replace(QChar(0x0B), u' ')
        .replace(QChar(0x1E), QChar(0x2011))
        .replace(QChar(0x1F), QChar(0x00AD))
        .replace(COLUMN_BREAK, PARAGRAPH_MARK);
    // A text that marks its rows' ends says where each row ends: a cell mark ends a cell.
    const bool RowEndsMarked = Text.contains(ROW_END);
    ImportItems Items;
    QStringList Row;
    QList<QStringList> Rows;
    QList<Word97Row> RowLayouts;
    qsizetype NextLayout = 0;
    QString Buffer;
    bool PreviousWasCellMark = false;
    qsizetype ExpectedColumns = 0;
    const auto FlushTable = [&] {
        // A last row that the cell count did not close (its cells merged across) is a row
        // all the same, its text kept.
        if (!Row.isEmpty()) {
            while (Row.size() < ExpectedColumns) {
                Row.append(QString());
            }
            Rows.append(Row);
            RowLayouts.append(Word97Row{});
            Row.clear();
        }
        if (!Rows.isEmpty()) {
            Items.append(ImportItem::table(RowEndsMarked ? laid_out_rows(Rows, RowLayouts) : Rows));
            Rows.clear();
            RowLayouts.clear();
        }
        ExpectedColumns = 0;
    };
    const auto AddParagraph = [&](const QString& Paragraph) {
        if (!Paragraph.isEmpty()) {
            Items.append(ImportItem::paragraph(Paragraph));
        }
    };
    for (const QChar Char : Text) {
        if (Char == ROW_END) {
            if (!Row.isEmpty()) {
                Rows.append(Row);
                RowLayouts.append(NextLayout < Layouts.size() ? Layouts.at(NextLayout) : Word97Row{});
            }
            ++NextLayout;
            Row.clear();
            Buffer.clear();
            PreviousWasCellMark = false;
        } else if (Char == CELL_MARK) {
            if (!RowEndsMarked && PreviousWasCellMark && (ExpectedColumns == 0 || Row.size() >= ExpectedColumns)) {
                Buffer.clear();
                if (ExpectedColumns == 0) {
                    ExpectedColumns = Row.size();
                }
                Rows.append(Row);
                RowLayouts.append(Word97Row{});
                Row.clear();
                PreviousWasCellMark = false;
            } else {
                Row.append(clean(Buffer));
                Buffer.clear();
                PreviousWasCellMark = true;
            }
        } else if (Char == PARAGRAPH_MARK) {
            if (!PreviousWasCellMark && !Row.isEmpty()) {
                Buffer += u' ';
            } else {
                const QString Paragraph = clean(Buffer);
                FlushTable();
                Buffer.clear();
                PreviousWasCellMark = false;
                AddParagraph(Paragraph);
            }
        } else if (Char == PAGE_BREAK) {
            FlushTable();
            AddParagraph(clean(Buffer));
            Buffer.clear();
            Items.append(ImportItem::page_break());
        } else {
            PreviousWasCellMark = false;
            Buffer += Char;
        }
    }
    const QString Paragraph = clean(Buffer);
    FlushTable();
    AddParagraph(Paragraph);
    return Items;
}

}  // namespace word97_reader

QString read_word97_text(const QString& FilePath) {
    refuse_older_than_word6(FilePath);
    const Streams Read = streams_of(OleFile(FilePath));
    return word97_reader::_text_of_streams(Read.Word, Read.Table);
}

std::pair<qsizetype, qsizetype> word97_pictures_and_objects(const QString& FilePath) {
    refuse_older_than_word6(FilePath);
    const Streams Read = streams_of(OleFile(FilePath));
    const word97_reader::Word97Reading Reading =
        word97_reader::_text_with_heading_marks(Read.Word, Read.Table, Read.Data);
    return {Reading.PicturesLeftOut, Reading.ObjectsLeftOut};
}

qsizetype word97_text_box_word_count(const QString& FilePath) {
    refuse_older_than_word6(FilePath);
    const Streams Read = streams_of(OleFile(FilePath));
    qsizetype Words = 0;
    for (const QStringList& Box : word97_reader::_text_with_heading_marks(Read.Word, Read.Table, Read.Data).Boxes) {
        for (const QString& Line : Box) {
            Words += whitespace_word_count(Line);
        }
    }
    return Words;
}

namespace {

// The items with each paragraph that holds CODE_MARK a code paragraph, the mark gone.
ImportItems with_code_taken(ImportItems Items) {
    for (ImportItem& Item : Items) {
        if (Item.Kind == ITEM_PARAGRAPH && Item.Text.contains(word97_reader::CODE_MARK)) {
            Item.Text = trim_unicode(Item.Text.remove(word97_reader::CODE_MARK));
            Item.IsCode = true;
            Item.Looks.clear();
        }
    }
    return Items;
}

}  // namespace

ImportItems read_word97_items(const QString& FilePath, qsizetype* PicturesFromCells) {
    refuse_older_than_word6(FilePath);
    const Streams Read = streams_of(OleFile(FilePath));
    // A note's reference mark in the text is a control character the scan drops; it keeps
    // its place as a noncharacter until the notes are laid after their sections.
    word97_reader::Word97Reading Reading = word97_reader::_text_with_heading_marks(Read.Word, Read.Table, Read.Data);
    Reading.Text.replace(word97_reader::NOTE_REFERENCE, word97_reader::NOTE_PLACE);
    const ImportItems Items = word97_reader::_with_notes(
        take_heading_marks(word97_reader::_with_pictures_placed(word97_reader::_scan_text(Reading.Text, Reading.Rows),
                                                                Reading.Pictures, Reading.Boxes, PicturesFromCells)),
        word97_reader::_note_texts(Read.Word, Read.Table));
    ImportItems Result = word97_reader::_with_guessed_headings(with_code_taken(Items));
    const auto [Header, Footer] = word97_reader::_running_lines(Read.Word, Read.Table);
    for (const auto& [IsFooter, Text] : {std::pair{false, Header}, std::pair{true, Footer}}) {
        if (!Text.isEmpty()) {
            Result.append(ImportItem::running_line(IsFooter, Text));
        }
    }
    return Result;
}
