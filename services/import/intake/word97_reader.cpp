/*
 * Turns a Word 97 .doc into plain text, and that text into paragraphs, tables and page breaks. The
 * two streams are copied out of the OLE container first; offsets in the main stream then lead to
 * the piece table in the other, whose pieces are decoded and joined in the order of the table.
 * Field codes are stripped from the joined text before it is scanned mark by mark, and headings
 * are guessed last. The steps share no state: each works on what the one before returned. A
 * protected file stops the reading before its table stream is looked for, and a damaged table
 * throws instead of giving partial text.
 */
#include "services/import/intake/word97_reader.h"

#include <algorithm>

#include <QRegularExpression>
#include <QtEndian>

#include "services/import/intake/import_file_kind.h"
#include "services/import/intake/ole_file.h"
#include "services/import/outline/heading_guess.h"
#include "utils/text_utils.h"

namespace {

constexpr quint16 ENCRYPTED_FLAG = 0x0100;
constexpr quint16 TABLE_STREAM_FLAG = 0x0200;
constexpr quint32 COMPRESSED_FLAG = 0x40000000;
// Clears the two top bits of a piece's offset field, one of which is COMPRESSED_FLAG, so that only
// the offset is left.
constexpr quint32 FC_MASK = 0x3FFFFFFF;
constexpr QChar CELL_MARK{0x07};
constexpr QChar PARAGRAPH_MARK{0x0D};
constexpr QChar PAGE_BREAK{0x0C};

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
    // Clips where field throws: a text run that goes past the stream is read as far as it goes,
    // and one that starts outside it reads as empty.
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
    // A valid pair is stepped over whole, so only unpaired halves are replaced: D83D DE00 stays as
    // it is, while D83D 0041 becomes U+FFFD and "A".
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
    // Trimming comes after the removal, as a removed mark may have hidden a space at either end.
    return trim_unicode(Text.remove(CONTROL_CHARS));
}

struct Streams {
    QByteArray Word;
    QByteArray Table;
};

// The streams the text is read from; the file can be closed before they are parsed.
Streams streams_of(const OleFile& File) {
    QByteArray Word = File.read_stream(QStringLiteral("WordDocument"));
    const auto Flags = field<quint16>(Word, 10);
    if ((Flags & ENCRYPTED_FLAG) != 0) {
        throw ImportFileError(
            QStringLiteral("This .doc file is password-protected. Save an unprotected copy and import that."));
    }
    const QString TableName = (Flags & TABLE_STREAM_FLAG) != 0 ? QStringLiteral("1Table") : QStringLiteral("0Table");
    // A missing table stream is no error here: the empty array gives no pieces, and
    // _text_of_streams falls back to one unbroken run of text.
    QByteArray Table = File.has_entry(TableName) ? File.read_stream(TableName) : QByteArray();
    return {std::move(Word), std::move(Table)};
}

}  // namespace

namespace word97_reader {

QList<Word97Piece> _parse_clx(const QByteArray& Clx) {
    qint64 Offset = 0;
    while (Offset < Clx.size() && Clx.at(Offset) == 0x01) {
        // The length is signed, so a damaged one can point backwards; the check below keeps this
        // loop from running forever.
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
    // n pieces take n + 1 positions of 4 bytes and n descriptors of 8, so 12n + 4 bytes: a length
    // of 28 gives 2 pieces, with positions at 0, 4 and 8 and descriptors at 12 and 20. Under 4
    // bytes the count is -1 and neither loop runs. A length larger than the data makes field throw
    // at the first missing position.
    const qint64 Count = Lcb >= 4 ? (Lcb - 4) / 12 : -1;
    QList<qint32> Cps;
    for (qint64 I = 0; I <= Count; ++I) {
        Cps.append(field<qint32>(Plc, 4 * I));
    }
    QList<Word97Piece> Pieces;
    for (qint64 I = 0; I < Count; ++I) {
        const auto FcValue = field<quint32>(Plc, 4 * (Count + 1) + 8 * I + 2);
        const bool IsCompressed = (FcValue & COMPRESSED_FLAG) != 0;
        // A compressed piece stores twice its byte offset: 0x40000800 is masked to 0x800 and
        // halved to 0x400. An uncompressed one stores the byte offset itself.
        const quint32 Fc = IsCompressed ? (FcValue & FC_MASK) / 2 : FcValue & FC_MASK;
        Pieces.append({Cps[I], Cps[I + 1], Fc, IsCompressed});
    }
    return Pieces;
}

QString _text_of_streams(const QByteArray& Word, const QByteArray& Table) {
    const qint64 CcpText = field<qint32>(Word, 76);
    const qint64 FcClx = field<quint32>(Word, 418);
    const qint64 LcbClx = field<quint32>(Word, 422);
    const QList<Word97Piece> Pieces = _parse_clx(range(Table, FcClx, LcbClx).toByteArray());
    if (Pieces.isEmpty()) {
        const qint64 FcMin = field<quint32>(Word, 24);
        // Without a piece table the text is one run of single-byte characters starting at FcMin.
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
        // Limits each piece to what is left of CcpText: with 10 characters, pieces 0-6 and 6-20
        // count as 6 and 4. The inner max keeps the upper bound from falling below zero when
        // CcpText is negative, which std::clamp doesn't allow.
        const qint64 Length = std::clamp(qint64(Piece.CpEnd) - Piece.CpStart, qint64(0), std::max(Planned, qint64(0)));
        Planned -= Length;
        if (Length > 0) {
            Spans.append({Piece.Fc, Piece.Fc + (Piece.IsCompressed ? Length : 2 * Length)});
        }
    }
    // Once sorted by start, any overlap shows between two neighbours, so one pass finds it. Spans
    // that only touch, such as 100-110 and 110-120, pass.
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

QString _text_of_bytes(const QByteArray& Bytes) {
    const Streams Read = streams_of(OleFile(Bytes));
    return _text_of_streams(Read.Word, Read.Table);
}

QString _strip_fields(const QString& Text) {
    QString Out;
    Out.reserve(Text.size());
    // One entry per open field: false while in its code, true once its separator is met. Text is
    // kept only when no open field is in its code, so a field nested in another's code is dropped
    // whole, result included.
    QList<bool> Stack;
    qsizetype OpenCodes = 0;  // fields on the stack still in their code
    for (const QChar Char : Text) {
        if (Char == FIELD_BEGIN) {
            Stack.append(false);
            ++OpenCodes;
        } else if (Char == FIELD_SEPARATE && !Stack.isEmpty()) {
            // Only a field's first separator counts; a second would lower OpenCodes twice for one
            // field.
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

ImportItems _scan_text(const QString& Source) {
    QString Text = _strip_fields(Source);
    // Must run before clean, which would delete the 0x1E hyphen and join the words: "co", 0x1E,
    // "op" has to become "co-op".
    Text.replace(QChar(0x0B), u' ').replace(QChar(0x1E), u'-').remove(QChar(0x1F));
    ImportItems Items;
    QStringList Row;
    QList<QStringList> Rows;
    QString Buffer;
    bool PreviousWasCellMark = false;
    qsizetype ExpectedColumns = 0;
    const auto FlushTable = [&] {
        if (!Rows.isEmpty()) {
            Items.append(ImportItem::table(Rows));
            Rows.clear();
        }
        ExpectedColumns = 0;
    };
    const auto AddParagraph = [&](const QString& Paragraph) {
        if (!Paragraph.isEmpty()) {
            Items.append(ImportItem::paragraph(Paragraph));
        }
    };
    for (const QChar Char : Text) {
        if (Char == CELL_MARK) {
            // A cell ends with one mark and a row with one more. "A", mark, "B", mark, mark gives
            // a row of two and sets ExpectedColumns to 2. In a later row "C", mark, mark, mark,
            // the second mark finds one cell of two and adds an empty cell; the third closes the
            // row.
            if (PreviousWasCellMark && (ExpectedColumns == 0 || Row.size() >= ExpectedColumns)) {
                Buffer.clear();
                if (ExpectedColumns == 0) {
                    ExpectedColumns = Row.size();
                }
                Rows.append(Row);
                Row.clear();
                PreviousWasCellMark = false;
            } else {
                Row.append(clean(Buffer));
                Buffer.clear();
                PreviousWasCellMark = true;
            }
        } else if (Char == PARAGRAPH_MARK) {
            // A paragraph mark within a later cell of a row is only a space: "A", cell mark, "x",
            // paragraph mark, "y", cell mark gives the cells "A" and "x y".
            if (!PreviousWasCellMark && !Row.isEmpty()) {
                Buffer += u' ';
            } else {
                const QString Paragraph = clean(Buffer);
                // The rows gathered so far stand before this paragraph, so they go out first. An
                // empty paragraph adds no item but still ends the table.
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
    // Text after the last mark, and a table that ends the document, are still to be added.
    const QString Paragraph = clean(Buffer);
    FlushTable();
    AddParagraph(Paragraph);
    return Items;
}

}  // namespace word97_reader

QString read_word97_text(const QString& FilePath) {
    const Streams Read = streams_of(OleFile(FilePath));
    return word97_reader::_text_of_streams(Read.Word, Read.Table);
}

ImportItems read_word97_items(const QString& FilePath) {
    // The scan yields no headings, as the plain text carries no styles; they come from
    // guess_headings alone.
    return guess_headings(word97_reader::_scan_text(read_word97_text(FilePath)));
}
