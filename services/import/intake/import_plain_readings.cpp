/*
 * Turns three kinds of document data into plain paragraphs: RTF bytes, the binary streams of a
 * Word file, and HTML or Word XML. Each reader walks its input once from start to end, drops what
 * a reader of the document would not see, and hands the shown text to a Paragraphs collector,
 * which tidies it and splits it at breaks. The state of a reading lives in local variables, so
 * calls share nothing but constant tables and patterns. The Word reader can refuse its input with
 * nullopt; the RTF and HTML readers return a list whatever they are given, possibly an empty one.
 */
#include "services/import/intake/import_plain_readings.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <QtEndian>
#include <algorithm>

#include "services/import/base/import_items.h"
#include "services/import/base/ole_file.h"
#include "services/import/doc/import_text_readers.h"
#include "utils/html_entities.h"
#include "utils/text_utils.h"

namespace import_plain_readings {

namespace {

// Collects paragraphs: text is added to the open one, a break closes it. A Contents entry
// (a title, a tab or a leader of dots, a page number) is left out: the import builds its own
// Contents, with its own page numbers.
class Paragraphs {
public:
    // Text may arrive in pieces of any size, since tidying waits until the paragraph is closed.
    void add(const QString& Text) { _open += Text; }
    void add(QChar Character) { _open += Character; }
    // Closing with nothing open, or with nothing but whitespace, adds no paragraph. Readers can
    // therefore close at every break they meet, even several in a row, without producing empty
    // entries.
    void close() {
        static const QRegularExpression CONTENTS_ENTRY(QStringLiteral(
            R"(^\s*\S.*?(?:\t[\s.\x{2026}_-]*|[ ]*[.\x{2026}_]{3,}[ ]*)(?:\d{1,4}|[ivxlcIVXLC]{1,6})\s*$)"));
        const QString Text = collapse_whitespace(trim_unicode(_open));
        // The pattern is matched against the raw text, because it looks for the tab, which the
        // collapsed copy need not keep. "Chapter One", a tab and "12" is dropped, as is "Notes
        // ..... iv"; "Born in 1984" stays, having neither a tab nor a leader before its number.
        if (!Text.isEmpty() && !CONTENTS_ENTRY.match(_open).hasMatch()) {
            _all.append(Text);
        }
        _open.clear();
    }
    // Closes the last paragraph first, since input need not end with a break. The list is moved
    // out of the member, so this is the last call to make on a collector.
    QStringList take() {
        close();
        return std::move(_all);
    }

private:
    QString _open;
    QStringList _all;
};

// The RTF destinations whose text is never shown, or shown only as another copy of text
// read elsewhere.
const QSet<QByteArray>& unshown_destinations() {
    // A field's code (fldinst) is listed but its result (fldrslt) is not, so a field contributes
    // the text it displays. Names are matched exactly, case included.
    static const QSet<QByteArray> NAMES = {"fonttbl",
                                           "colortbl",
                                           "stylesheet",
                                           "info",
                                           "pict",
                                           "themedata",
                                           "colorschememapping",
                                           "datastore",
                                           "latentstyles",
                                           "listtable",
                                           "listoverridetable",
                                           "revtbl",
                                           "rsidtbl",
                                           "generator",
                                           "xmlnstbl",
                                           "mmathPr",
                                           "fldinst",
                                           "objdata",
                                           "objclass",
                                           "nonshppict",
                                           "shprslt",
                                           "pntext",
                                           "pntxta",
                                           "pntxtb",
                                           "listtext",
                                           "annotation",
                                           "atnid",
                                           "atnauthor",
                                           "atndate",
                                           "atnref",
                                           "atnparent",
                                           "xe",
                                           "tc",
                                           "tcn",
                                           "filetbl",
                                           "userprops",
                                           "docvar",
                                           "template",
                                           "passwordhash",
                                           "pgdsctbl",
                                           "sp",
                                           "falt",
                                           "fchars",
                                           "lchars",
                                           "bkmkstart",
                                           "bkmkend",
                                           "upr",
                                           "panose",
                                           "fname",
                                           "wgrffmtfilter",
                                           "ftnsep",
                                           "ftnsepc",
                                           "aftnsep",
                                           "aftnsepc"};
    return NAMES;
}

// The starred destinations that hold shown text all the same.
bool is_shown_starred(const QByteArray& Name) {
    return Name == "shpinst" || Name == "ud" || Name == "shptxt";
}

}  // namespace

// Walks the bytes with a stack of groups. Plain bytes and hex escapes gather in Pending and are
// decoded together, while control words change the top group, add a character or close a
// paragraph. Whatever changes the font or adds text by another way calls flush first, so that
// bytes are decoded with the font they were written in and stay in order.
QStringList rtf_paragraphs(const QByteArray& Data) {
    struct Group {
        bool IsSkipped = false;
        bool IsHidden = false;
        bool IsFontTable = false;
        int UnicodeSkip = 1;
        int Font = -1;        // the font in use; -1 for the document's default font
        bool IsFirst = true;  // nothing read in the group yet: a control word names it
        bool IsStarred = false;
        bool IsApart = false;  // a note, a running line or a text box: a paragraph of its own
    };
    // The bottom entry stands for the text outside all braces and is not popped, so Stack.last()
    // is valid even when the input has more closing braces than opening ones.
    QList<Group> Stack{Group{}};
    QHash<int, int> FontPages;
    int DocumentPage = 1252;
    int DefaultFont = -1;
    int FontDefined = -1;
    Paragraphs Out;
    QByteArray Pending;      // bytes of the open run, read in its code page at its end
    int ToSkip = 0;          // characters after a \uN that stand for it in older readers
    bool IsDropCap = false;  // the open paragraph is a drop cap (\dropcapt1 or 2)
    // Does not ask whether the group is shown, because bytes enter Pending just when it is. An
    // example of the choice of page: with \ansicpg1251 and a font that has no page in FontPages,
    // both lookups give 0 and the run is decoded as 1251.
    const auto flush = [&] {
        if (!Pending.isEmpty()) {
            // The font in use, else the document's default font, else the document's code page.
            const int FontPage =
                Stack.last().Font >= 0 ? FontPages.value(Stack.last().Font, 0) : FontPages.value(DefaultFont, 0);
            const int Page = FontPage != 0 ? FontPage : DocumentPage;
            Out.add(import_text_readers::_decode_code_page(Pending, Page));
            Pending.clear();
        }
    };
    const auto shown = [&] { return !Stack.last().IsSkipped && !Stack.last().IsHidden; };
    // Flushes before adding, so that the bytes read ahead of this character also come ahead of it
    // in the paragraph.
    const auto add_text = [&](QChar Character) {
        flush();
        if (shown()) {
            Out.add(Character);
        }
    };
    const qsizetype Size = Data.size();
    qsizetype At = 0;
    while (At < Size) {
        const char C = Data.at(At);
        if (C == '{') {
            flush();
            Group Inner = Stack.last();
            Inner.IsFirst = true;
            Inner.IsStarred = false;
            Inner.IsApart = false;
            Stack.append(Inner);
            ToSkip = 0;
            ++At;
            continue;
        }
        if (C == '}') {
            // Must come before the pop, as the waiting bytes belong to the inner group's font.
            flush();
            if (Stack.size() > 1) {
                // Ends the paragraph of a note, running line or text box together with its group.
                // "Text{\footnote Note} more" gives three paragraphs: "Text" is closed when the
                // word footnote is read, "Note" here, and "more" at the next break.
                if (Stack.takeLast().IsApart) {
                    Out.close();
                }
            }
            ToSkip = 0;
            ++At;
            continue;
        }
        // Raw line ends in RTF source are layout of the file and not text, so they are passed over
        // without even counting as a fallback character.
        if (C == '\r' || C == '\n') {
            ++At;
            continue;
        }
        if (C != '\\') {
            Stack.last().IsFirst = false;
            if (ToSkip > 0) {
                --ToSkip;
            } else if (shown()) {
                Pending += C;
            }
            ++At;
            continue;
        }
        // A control symbol or word.
        if (At + 1 >= Size) {
            // A lone backslash at the very end has nothing to introduce, so reading stops and the
            // final flush still delivers what was gathered.
            break;
        }
        const char Next = Data.at(At + 1);
        if (Next == '\'') {
            bool IsHex = false;
            const int Byte = Data.mid(At + 2, 2).toInt(&IsHex, 16);
            At += 4;
            Stack.last().IsFirst = false;
            if (ToSkip > 0) {
                --ToSkip;
            } else if (IsHex && shown()) {
                // The byte is stored, not decoded, since one character may take two escapes:
                // \'82\'a0 in code page 932 is a single letter and would be lost if each half were
                // read alone.
                Pending += char(Byte);
            }
            continue;
        }
        if (!((Next >= 'a' && Next <= 'z') || (Next >= 'A' && Next <= 'Z'))) {
            At += 2;
            if (Next == '*') {
                // IsFirst is left true here, so the control word after \* still counts as the one
                // naming the group.
                Stack.last().IsStarred = true;
                continue;
            }
            // Symbols without a branch below, such as the optional hyphen \-, add nothing to the
            // text.
            Stack.last().IsFirst = false;
            if (Next == '{' || Next == '}' || Next == '\\') {
                add_text(QChar::fromLatin1(Next));
            } else if (Next == '~') {
                add_text(QChar(0x00A0));
            } else if (Next == '_') {
                add_text(u'-');
            } else if (Next == '\r' || Next == '\n') {
                flush();
                Out.close();
            }
            continue;
        }
        qsizetype End = At + 1;
        while (End < Size &&
               ((Data.at(End) >= 'a' && Data.at(End) <= 'z') || (Data.at(End) >= 'A' && Data.at(End) <= 'Z'))) {
            ++End;
        }
        const QByteArray Word = Data.mid(At + 1, End - At - 1);
        qsizetype NumberStart = End;
        if (End < Size && Data.at(End) == '-') {
            ++End;
        }
        // Takes at most ten characters, a minus sign included. Ten digits can exceed an int, in
        // which case toInt gives 0.
        while (End < Size && Data.at(End) >= '0' && Data.at(End) <= '9' && End - NumberStart < 10) {
            ++End;
        }
        const bool HasNumber = End > NumberStart && !(End == NumberStart + 1 && Data.at(NumberStart) == '-');
        const int Number = HasNumber ? Data.mid(NumberStart, End - NumberStart).toInt() : 0;
        // One space after a control word is its delimiter and not text; a second space would be
        // text.
        if (End < Size && Data.at(End) == ' ') {
            ++End;
        }
        At = End;
        Group& Current = Stack.last();
        const bool IsFirst = Current.IsFirst;
        Current.IsFirst = false;
        if (Word == "bin") {
            flush();
            // The bytes after \bin are raw data that may contain braces and backslashes, so they
            // are jumped over without being parsed. A count reaching past the end simply ends the
            // loop.
            At += std::max(0, Number);
            continue;
        }
        if (Word == "u") {
            flush();
            if (ToSkip == 0 && shown()) {
                Out.add(QChar(char16_t(Number < 0 ? Number + 65536 : Number)));
            }
            ToSkip = Current.UnicodeSkip;
            continue;
        }
        ToSkip = 0;
        // Only the first word of a group can name a destination. Inner groups copy IsSkipped, so
        // everything nested in the destination is passed over as well. A starred name outside the
        // exceptions is skipped even when it is not in the list, which covers destinations this
        // reader does not know.
        if (IsFirst && (unshown_destinations().contains(Word) || (Current.IsStarred && !is_shown_starred(Word)))) {
            flush();
            Current.IsSkipped = true;
            Current.IsFontTable = Word == "fonttbl";
            continue;
        }
        if (IsFirst && Word == "ud") {
            Current.IsSkipped = false;
        }
        if (IsFirst &&
            (Word == "footnote" || Word == "shptxt" || Word.startsWith("header") || Word.startsWith("footer"))) {
            flush();
            Out.close();
            Current.IsApart = true;
            continue;
        }
        // A font table is skipped as text, but its control words still have to be read to learn
        // the fonts' code pages. {\f1\cpg1251 Name;} sets FontDefined to 1 and stores page 1251
        // for it. A \cpg after \fcharset replaces the page found from the charset.
        if (Current.IsFontTable) {
            if (Word == "f") {
                FontDefined = Number;
            } else if (Word == "fcharset" && FontDefined >= 0) {
                if (const int Page = import_text_readers::_code_page_of_charset(Number); Page != 0) {
                    FontPages.insert(FontDefined, Page);
                }
            } else if (Word == "cpg" && FontDefined >= 0 && Number > 0) {
                FontPages.insert(FontDefined, Number);
            }
            continue;
        }
        // The paragraph is left open: after \dropcapt1, "O\par" followed by "\pard nce" comes out
        // as "Once". The mark is cleared at once, so the next \par closes as usual.
        if (Word == "par" && IsDropCap) {
            // A drop cap's letter opens the paragraph after it.
            flush();
            IsDropCap = false;
        } else if (Word == "par" || Word == "sect" || Word == "page" || Word == "cell" || Word == "nestcell" ||
                   Word == "row" || Word == "nestrow" || Word == "column") {
            flush();
            Out.close();
        } else if (Word == "dropcapt") {
            IsDropCap = Number == 1 || Number == 2;
        } else if (Word == "tab") {
            add_text(u'\t');
        } else if (Word == "line" || Word == "emspace" || Word == "enspace" || Word == "qmspace") {
            add_text(u' ');
        } else if (Word == "emdash") {
            add_text(QChar(0x2014));
        } else if (Word == "endash") {
            add_text(QChar(0x2013));
        } else if (Word == "lquote") {
            add_text(QChar(0x2018));
        } else if (Word == "rquote") {
            add_text(QChar(0x2019));
        } else if (Word == "ldblquote") {
            add_text(QChar(0x201C));
        } else if (Word == "rdblquote") {
            add_text(QChar(0x201D));
        } else if (Word == "bullet") {
            add_text(QChar(0x2022));
        } else if (Word == "uc") {
            Current.UnicodeSkip = std::max(0, Number);
        } else if (Word == "ansicpg" && Number > 0) {
            DocumentPage = Number;
        } else if (Word == "deff") {
            DefaultFont = Number;
        } else if (Word == "f") {
            flush();
            Current.Font = Number;
        } else if (Word == "v") {
            flush();
            // \v and \v1 hide the text that follows, \v0 shows it again.
            Current.IsHidden = !HasNumber || Number != 0;
        } else if (Word == "plain") {
            // The character formatting back to the document's: its default font too.
            flush();
            Current.IsHidden = false;
            Current.Font = -1;
        } else if (Word == "pard" || Word == "sectd") {
            flush();
            IsDropCap = false;
        }
    }
    flush();
    return Out.take();
}

namespace {

// Reads a little-endian number at any byte offset, aligned or not, or gives nullopt when it does
// not lie wholly inside Data. In 12 bytes, a two-byte field at 10 is read and one at 11 is
// refused. Offsets come from the document itself, hence the check on each read.
template <typename T>
std::optional<T> field_at(QByteArrayView Data, qint64 Offset) {
    if (Offset < 0 || Offset + qint64(sizeof(T)) > Data.size()) {
        return std::nullopt;
    }
    return qFromLittleEndian<T>(Data.data() + Offset);
}

// An odd last byte is dropped: 5 bytes give 2 characters.
QString utf16_of(QByteArrayView Bytes) {
    QString Text(Bytes.size() / 2, Qt::Uninitialized);
    for (qsizetype Index = 0; Index < Text.size(); ++Index) {
        Text[Index] = QChar(qFromLittleEndian<quint16>(Bytes.data() + 2 * Index));
    }
    return Text;
}

// Length characters of the text from character position Start, through the pieces.
struct Piece {
    // Character positions count from the start of the whole text, with CpEnd just past the last
    // one; Offset is a byte position in the WordDocument stream.
    qint64 CpStart;
    qint64 CpEnd;
    qint64 Offset;
    bool IsOneByte;
};

// Joins the pieces in the order given and stops at the first that starts at or past Length, so
// they are expected in rising order. With Length 25, a two-byte piece covering 10 to 30 gives 15
// characters from 30 bytes. Empty or reversed pieces, and those starting outside the stream, add
// nothing; one running past its end is cut.
QString text_of_pieces(QByteArrayView Word, const QList<Piece>& Pieces, qint64 Length) {
    QString Text;
    for (const Piece& Each : Pieces) {
        if (Each.CpStart >= Length) {
            break;
        }
        const qint64 Count = std::min(Each.CpEnd, Length) - Each.CpStart;
        if (Count <= 0 || Each.Offset < 0 || Each.Offset >= Word.size()) {
            continue;
        }
        const qint64 Bytes = std::min<qint64>(Each.IsOneByte ? Count : 2 * Count, Word.size() - Each.Offset);
        const QByteArrayView Span = Word.sliced(Each.Offset, Bytes);
        Text += Each.IsOneByte ? decode_windows_1252(Span) : utf16_of(Span);
    }
    return Text;
}

// The byte ranges of the WordDocument stream whose paragraphs are drop caps (sprm 0x442C
// with a kind set), from the paragraphs' property pages the table stream lists.
QList<std::pair<qint64, qint64>> drop_cap_ranges(QByteArrayView Word, QByteArrayView Table) {
    QList<std::pair<qint64, qint64>> Ranges;
    const qint64 At = field_at<quint32>(Word, 258).value_or(0);
    const qint64 Size = field_at<quint32>(Word, 262).value_or(0);
    if (At < 0 || Size < 8 || At + Size > Table.size()) {
        return Ranges;
    }
    const QByteArrayView Plc = Table.sliced(At, Size);
    // The list holds n + 1 four-byte positions and then n four-byte page numbers, 8n + 4 bytes in
    // all. For 20 bytes that is 2 pages, with their numbers at offsets 12 and 16.
    const qint64 Pages = (Plc.size() - 4) / 8;
    QSet<qint64> Read;  // each page once, however often the table lists it
    for (qint64 Page = 0; Page < Pages; ++Page) {
        // The low 22 bits are the number of a 512-byte page, so page 3 starts at byte 1536.
        const qint64 Start = qint64(field_at<quint32>(Plc, 4 * (Pages + 1) + 4 * Page).value_or(0) & 0x3FFFFF) * 512;
        if (Start < 0 || Start + 512 > Word.size() || Read.contains(Start)) {
            continue;
        }
        Read.insert(Start);
        const QByteArrayView Fkp = Word.sliced(Start, 512);
        // The last byte of a page counts its runs. The page opens with Runs + 1 byte positions,
        // followed by one 13-byte entry per run; for 2 runs the entries are at 12 and 25. An
        // entry's first byte is half the offset of the run's properties, and 0 means it has none.
        const int Runs = quint8(Fkp.at(511));
        for (int Run = 0; Run < Runs && 4 * (Runs + 1) + 13 * Run < 511; ++Run) {
            const qint64 Papx = 2 * qint64(quint8(Fkp.at(4 * (Runs + 1) + 13 * Run)));
            if (Papx == 0 || Papx + 1 >= 511) {
                continue;
            }
            const int Cb = quint8(Fkp.at(Papx));
            // The length has two forms. A first byte of 5 means 2 * 5 - 1 = 9 bytes right after
            // it; a first byte of 0 followed by 6 means 2 * 6 = 12 bytes after both. The result is
            // cut at 511 so that the run count is not read as a property.
            const qint64 From = Cb == 0 ? Papx + 2 : Papx + 1;
            const qint64 Length =
                std::min<qint64>(Cb == 0 ? 2 * qint64(quint8(Fkp.at(Papx + 1))) : 2 * Cb - 1, 511 - From);
            // After the style's index, each property: its two-byte code, then its operand.
            for (qint64 Offset = From + 2; Offset + 2 <= From + Length;) {
                const quint16 Sprm = field_at<quint16>(Fkp, Offset).value_or(0);
                // The top three bits of the code give the operand's size, and each property must
                // be measured to find the next, known or not. For 0x442C they are 2, hence a
                // two-byte operand and a step of 4. Kind 6 has no fixed size: its operand begins
                // with a byte holding the length of the rest, hence the 1 added below.
                const int Kind = Sprm >> 13;
                qint64 Operand = Kind <= 1 ? 1 : Kind == 3 ? 4 : Kind == 7 ? 3 : Kind == 6 ? -1 : 2;
                if (Operand < 0) {
                    if (Offset + 2 >= From + Length || Sprm == 0xD608 || Sprm == 0xC615) {
                        break;  // a table's or tabs' long form, after which no drop cap is read
                    }
                    Operand = 1 + quint8(Fkp.at(Offset + 2));
                }
                if (Sprm == 0x442C && Offset + 2 < Fkp.size() && (quint8(Fkp.at(Offset + 2)) & 0x07) != 0) {
                    Ranges.append({field_at<quint32>(Fkp, 4 * Run).value_or(0),
                                   field_at<quint32>(Fkp, 4 * (Run + 1)).value_or(0)});
                }
                Offset += 2 + Operand;
            }
        }
    }
    // Pages may be listed in any order, while the lookup in doc_paragraphs is a binary search by
    // start.
    std::sort(Ranges.begin(), Ranges.end());
    return Ranges;
}

}  // namespace

// Rebuilds the document's characters from its pieces into one string, then walks it by character
// position. The position tells which story a character is in and, traced back to its byte offset,
// whether it lies in a drop cap.
std::optional<QStringList> doc_paragraphs(const QString& FilePath) {
    const OleFile File(FilePath);
    const QByteArray Word = File.read_stream(QStringLiteral("WordDocument"));
    const std::optional<quint16> Ident = field_at<quint16>(Word, 0);
    const std::optional<quint16> Version = field_at<quint16>(Word, 2);
    const std::optional<quint16> Flags = field_at<quint16>(Word, 10);
    // Word 6 and Word 95 (and the versions before) keep their tables where Word 97 does not.
    if (!Ident || !Version || !Flags || *Ident == 0xA5DC || (*Version > 0 && *Version < 0xC0) ||
        (*Flags & 0x0100) != 0) {
        // A nullopt means the layout is not one read here, or the header is too short for these
        // fields; an empty list means the document was read and held no text.
        return std::nullopt;
    }
    const QString TableName = (*Flags & 0x0200) != 0 ? QStringLiteral("1Table") : QStringLiteral("0Table");
    const QByteArray Table = File.has_entry(TableName) ? File.read_stream(TableName) : QByteArray();
    // The stories' lengths in their order: main text, footnotes, headers, macros, comments,
    // endnotes, text boxes, header text boxes.
    QList<qint64> Stories;
    for (qint64 Offset = 76; Offset <= 104; Offset += 4) {
        // A negative length counts as 0, so StoryEnd can only stay or grow as the stories go by.
        Stories.append(std::max<qint64>(0, field_at<qint32>(Word, Offset).value_or(0)));
    }
    qint64 Total = 0;
    for (const qint64 Length : Stories) {
        Total += Length;
    }
    // Keeps a damaged length from asking for more characters than the stream has bytes.
    Total = std::min<qint64>(Total, Word.size());
    QList<Piece> Pieces;
    const qint64 FcClx = field_at<quint32>(Word, 418).value_or(0);
    const qint64 LcbClx = field_at<quint32>(Word, 422).value_or(0);
    const QByteArrayView Clx = FcClx < Table.size()
                                   ? QByteArrayView(Table).sliced(FcClx, std::min(LcbClx, Table.size() - FcClx))
                                   : QByteArrayView();
    qint64 At = 0;
    while (At < Clx.size() && Clx.at(At) == 0x01) {
        At += 3 + field_at<qint16>(Clx, At + 1).value_or(0);
    }
    if (At < Clx.size() && Clx.at(At) == 0x02) {
        const qint64 Lcb = field_at<quint32>(Clx, At + 1).value_or(0);
        const QByteArrayView Plc = Clx.sliced(At + 5, std::min(Lcb, Clx.size() - At - 5));
        // The piece table holds n + 1 four-byte positions and then n eight-byte descriptors, 12n +
        // 4 bytes. For 28 bytes that is 2 pieces, with descriptors at 12 and 20; the text's offset
        // lies 2 bytes into each.
        const qint64 Count = Plc.size() >= 4 ? (Plc.size() - 4) / 12 : 0;
        for (qint64 Index = 0; Index < Count; ++Index) {
            const quint32 Fc = field_at<quint32>(Plc, 4 * (Count + 1) + 8 * Index + 2).value_or(0);
            // This bit marks one byte per character, and the offset is then stored doubled:
            // 0x40000800 means byte 0x400, while 0x800 without the bit means byte 0x800.
            const bool IsOneByte = (Fc & 0x40000000) != 0;
            Pieces.append({field_at<qint32>(Plc, 4 * Index).value_or(0),
                           field_at<qint32>(Plc, 4 * Index + 4).value_or(0),
                           IsOneByte ? qint64(Fc & 0x3FFFFFFF) / 2 : qint64(Fc & 0x3FFFFFFF), IsOneByte});
        }
    } else {
        // Without a piece table the text is taken as one unbroken run, one byte per character.
        Pieces.append({0, Total, field_at<quint32>(Word, 24).value_or(0), true});
    }
    const QString All = text_of_pieces(Word, Pieces, Total);
    // A drop cap's letter is one word with the paragraph it opens, as Word shows it.
    const QList<std::pair<qint64, qint64>> DropCaps = drop_cap_ranges(Word, Table);
    QList<Piece> ByPosition = Pieces;
    std::sort(ByPosition.begin(), ByPosition.end(),
              [](const Piece& A, const Piece& B) { return A.CpStart < B.CpStart; });
    // Turns a character position into a byte offset through the piece holding it, as the ranges
    // are in bytes. In a two-byte piece starting at character 100 and byte 2048, character 105 is
    // at 2048 + 5 * 2 = 2058, which a range from 2050 to 2060 contains. A position in no piece
    // gives false.
    const auto is_drop_cap_end = [&](qint64 Cp) {
        const auto After = std::upper_bound(ByPosition.cbegin(), ByPosition.cend(), Cp,
                                            [](qint64 Value, const Piece& Each) { return Value < Each.CpStart; });
        if (After == ByPosition.cbegin() || Cp >= std::prev(After)->CpEnd) {
            return false;
        }
        const Piece& Each = *std::prev(After);
        const qint64 Fc = Each.Offset + (Cp - Each.CpStart) * (Each.IsOneByte ? 1 : 2);
        // The last range starting at or before Fc holds it, if any does (ranges do not overlap).
        const auto Range = std::upper_bound(DropCaps.cbegin(), DropCaps.cend(), Fc,
                                            [](qint64 Value, const auto& Entry) { return Value < Entry.first; });
        return Range != DropCaps.cbegin() && Fc < std::prev(Range)->second;
    };
    Paragraphs Out;
    qint64 Story = 0;
    qint64 StoryEnd = Stories.value(0);
    // Each field's code is read past, its result kept; the stack holds whether each open
    // field is still in its code.
    QList<bool> Fields;
    for (qint64 Cp = 0; Cp < All.size(); ++Cp) {
        // A loop and not a test, because stories of length 0 must be passed in one go. Clearing
        // Fields stops a field left open in one story from hiding the text of the next.
        while (Cp >= StoryEnd && Story + 1 < Stories.size()) {
            Out.close();
            Fields.clear();
            StoryEnd += Stories.value(++Story);
        }
        // Comments are left aside.
        if (Story == 4) {
            continue;
        }
        const char16_t Character = All.at(Cp).unicode();
        if (Character == 0x13) {
            Fields.append(true);
        } else if (Character == 0x14) {
            if (!Fields.isEmpty()) {
                Fields.last() = false;
            }
        } else if (Character == 0x15) {
            if (!Fields.isEmpty()) {
                Fields.removeLast();
            }
        } else if (Fields.contains(true)) {
            // One enclosing field still in its code is enough to hide the character, so the result
            // of a field nested in another's code is hidden too. Breaks inside a code are passed
            // over as well.
            continue;
        } else if (Character == 0x0D && Story == 0 && !DropCaps.isEmpty() && is_drop_cap_end(Cp)) {
            // Leaving the paragraph open joins the letter to the text that follows it.
            continue;
        } else if (Character == 0x0D || Character == 0x07 || Character == 0x0C || Character == 0x0E) {
            // The marks that end a paragraph, a table cell, a page or section, and a column.
            Out.close();
        } else if (Character == 0x09) {
            Out.add(u'\t');
        } else if (Character == 0x0B) {
            Out.add(u' ');
        } else if (Character == 0x1E) {
            Out.add(u'-');
        } else if (Character >= 0x20) {
            Out.add(All.at(Cp));
        }
    }
    return Out.take();
}

namespace {

// Tries the surest evidence first: a UTF-16 byte order mark, then UTF-8 if the whole input is
// valid as such, then the charset the page names in its first 4096 bytes, and last Windows-1252. A
// page that is valid UTF-8 is thus read as UTF-8 whatever it declares.
QString decoded_page(const QByteArray& Data) {
    if (Data.startsWith("\xFF\xFE") || Data.startsWith("\xFE\xFF")) {
        return QStringDecoder(Data.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE : QStringConverter::Utf16BE)
            .decode(QByteArrayView(Data).sliced(2));
    }
    QStringDecoder Utf8(QStringConverter::Utf8);
    // Storing the result as a QString makes the decoding run here; hasError below depends on that
    // having happened.
    const QString Text = Utf8.decode(Data);
    if (!Utf8.hasError()) {
        return Text;
    }
    static const QRegularExpression CHARSET(QStringLiteral(R"(charset\s*=\s*["']?([A-Za-z0-9_.:-]+))"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QString Head = QString::fromLatin1(Data.left(4096));
    if (const QRegularExpressionMatch Match = CHARSET.match(Head); Match.hasMatch()) {
        QStringDecoder Named(Match.captured(1).toLatin1().constData());
        // The decoder is not valid when Qt does not know the name, and the fallback below is used.
        if (Named.isValid()) {
            return Named.decode(Data);
        }
    }
    return decode_windows_1252(Data);
}

// The elements whose text is never shown, skipped with everything in them.
bool is_unshown_element(const QString& Name) {
    return Name == u"script" || Name == u"style" || Name == u"head" || Name == u"title" || Name == u"xml" ||
           Name == u"template" || Name == u"noscript";
}

// The elements that stand apart from the text around them.
bool is_block_element(const QString& Name) {
    static const QSet<QString> BLOCKS = {
        "p",          "div",  "br",      "li",      "td",     "th",     "tr",    "h1",    "h2",      "h3",
        "h4",         "h5",   "h6",      "table",   "ul",     "ol",     "dl",    "dt",    "dd",      "blockquote",
        "pre",        "hr",   "section", "article", "header", "footer", "nav",   "aside", "caption", "figure",
        "figcaption", "form", "address", "center",  "body",   "option", "tbody", "thead", "tfoot",   "main"};
    return BLOCKS.contains(Name);
}

// Takes text from t elements and closes a paragraph at the end of each p. Names are compared
// without their prefix. Broken XML ends the loop through atEnd, and the paragraphs read up to
// there are returned.
QStringList word_xml_paragraphs(const QByteArray& Data) {
    QXmlStreamReader Reader(Data);
    Paragraphs Out;
    int Skipping = 0;
    bool IsInText = false;
    while (!Reader.atEnd()) {
        const QXmlStreamReader::TokenType Token = Reader.readNext();
        if (Token == QXmlStreamReader::StartElement) {
            const QStringView Name = Reader.name();
            if (Skipping > 0 || Name == u"instrText" || Name == u"delText" || Name == u"binData" ||
                Name == u"annotation") {
                // Counts depth: once inside an unshown element every start tag adds one and every
                // end tag takes one away, so reading resumes exactly when the outermost one ends.
                ++Skipping;
            } else if (Name == u"t") {
                IsInText = true;
            } else if (Name == u"tab") {
                Out.add(u'\t');
            } else if (Name == u"br") {
                Out.add(u' ');
            }
        } else if (Token == QXmlStreamReader::EndElement) {
            if (Skipping > 0) {
                --Skipping;
            } else if (Reader.name() == u"t") {
                IsInText = false;
            } else if (Reader.name() == u"p") {
                Out.close();
            }
        } else if (Token == QXmlStreamReader::Characters && IsInText && Skipping == 0) {
            Out.add(Reader.text().toString());
        }
    }
    return Out.take();
}

}  // namespace

// Scans for tags without building a tree. TextStart marks where the current stretch of text began,
// and each tag or comment hands over the stretch before it. Inline tags leave the paragraph open,
// so "a<b>b</b>c" comes out as "abc".
QStringList html_paragraphs(const QByteArray& Data) {
    if (import_text_readers::_is_word_xml(Data)) {
        return word_xml_paragraphs(Data);
    }
    const QString Page = decoded_page(Data);
    Paragraphs Out;
    QString Skipped;  // the unshown element being read past, none when reading
    const qsizetype Size = Page.size();
    qsizetype At = 0;
    qsizetype TextStart = 0;
    const auto take_text = [&](qsizetype End) {
        if (Skipped.isEmpty() && End > TextStart) {
            // Entities are decoded after the tags have been found, so an escaped "&lt;p&gt;" stays
            // text and breaks no paragraph.
            Out.add(decode_html_entities(Page.mid(TextStart, End - TextStart)));
        }
    };
    while (At < Size) {
        if (Page.at(At) != u'<') {
            ++At;
            continue;
        }
        take_text(At);
        if (Page.mid(At, 4) == u"<!--") {
            const qsizetype End = Page.indexOf(QStringLiteral("-->"), At + 4);
            // A comment does not close the paragraph, so the text on its two sides is joined. One
            // without an end runs to the end of the page.
            At = End < 0 ? Size : End + 3;
            TextStart = At;
            continue;
        }
        const qsizetype Close = Page.indexOf(u'>', At + 1);
        if (Close < 0) {
            At = Size;
            TextStart = Size;
            break;
        }
        const QStringView Tag = QStringView(Page).sliced(At + 1, Close - At - 1);
        const bool IsEnd = Tag.startsWith(u'/');
        qsizetype NameEnd = IsEnd ? 1 : 0;
        // The colon is part of the name, so Word's "o:p" is not taken for "p" and starts no new
        // paragraph.
        while (NameEnd < Tag.size() && (Tag.at(NameEnd).isLetterOrNumber() || Tag.at(NameEnd) == u':')) {
            ++NameEnd;
        }
        const QString Name = Tag.sliced(IsEnd ? 1 : 0, NameEnd - (IsEnd ? 1 : 0)).toString().toLower();
        At = Close + 1;
        TextStart = At;
        if (!Skipped.isEmpty()) {
            // While skipping, other tags mean nothing; just the end tag of the element that began
            // it resumes reading.
            if (IsEnd && Name == Skipped) {
                Skipped.clear();
            }
            continue;
        }
        // A self-closed tag has no end tag to wait for, so it must not start skipping.
        if (!IsEnd && is_unshown_element(Name) && !Tag.endsWith(u'/')) {
            Skipped = Name;
        } else if (is_block_element(Name)) {
            // Start and end tags both close, which is harmless when nothing is open: "One<br>Two"
            // gives two paragraphs.
            Out.close();
        }
    }
    take_text(Size);
    return Out.take();
}

}  // namespace import_plain_readings
