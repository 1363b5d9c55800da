/*
 * Finds the PNG and JPEG pictures, drawn shapes and text boxes of a Word 97-2003 document by
 * walking the drawing's nested binary records. The constructor does the parsing once, filling
 * lookup tables keyed by character position or shape id, and the const queries then read those
 * tables. A caller goes from a character position to a shape with shape_at, and from the shape to
 * picture_of or box_of. Pictures placed in the text take another path: inline_picture parses the
 * caller's data stream and turns to the shared picture store only when the picture brings no store
 * entry of its own.
 */
#include "services/import/doc/word97_drawings.h"

#include <QtEndian>
#include <algorithm>
#include <functional>

namespace {

// The FIB's table-stream pairs (offset, length) of the shapes' anchors in the main text, of
// the drawing, and of the text boxes' places in their story.
constexpr qint64 FIB_PLC_SPA_MOM = 474;
constexpr qint64 FIB_DGG_INFO = 554;
constexpr qint64 FIB_PLCF_TXBX_TXT = 602;
// Bytes of one descriptor in the anchor table and, below, in the text box table. In both, n
// descriptors follow n + 1 four-byte character positions.
constexpr qint64 ANCHOR_SIZE = 26;
constexpr qint64 BOX_SIZE = 22;

// The drawing's record types.
constexpr quint16 DRAWING_GROUP = 0xF000;
constexpr quint16 PICTURE_STORE = 0xF001;
constexpr quint16 DRAWING = 0xF002;
constexpr quint16 SHAPE = 0xF004;
constexpr quint16 STORE_ENTRY = 0xF007;
constexpr quint16 SHAPE_HEADER = 0xF00A;
constexpr quint16 SHAPE_PROPERTIES = 0xF00B;
constexpr quint16 PNG_BLIP = 0xF01E;
constexpr quint16 JPEG_BLIP = 0xF01D;
constexpr quint16 CMYK_JPEG_BLIP = 0xF02A;
// Not a record type like its neighbours: this is the version value that marks a record as holding
// other records.
constexpr quint16 CONTAINER = 0xF;
constexpr quint16 PICTURE_PROPERTY = 0x0104;
constexpr qint64 STORE_ENTRY_SIZE = 36;
// The picture header of a picture placed in the text, and its kind for a picture held as a
// shape (with its name before the shape for the second).
constexpr qint64 PICTURE_HEADER_SIZE = 0x44;
constexpr quint16 PICTURE_AS_SHAPE = 0x64;
constexpr quint16 PICTURE_AS_NAMED_SHAPE = 0x66;
// Records nested deeper than this are not walked.
constexpr int MOST_DEPTH = 16;

// Reads a little-endian field, giving 0 when it does not lie wholly inside Bytes. Callers depend
// on that: a truncated table yields zero lengths and ids, which their own checks then turn away.
template <typename T>
T value_at(QByteArrayView Bytes, qint64 At) {
    return At >= 0 && At + qint64(sizeof(T)) <= Bytes.size() ? qFromLittleEndian<T>(Bytes.data() + At) : T(0);
}

// A view clipped to the end of Bytes, empty for a start outside them. It owns nothing, so what
// must outlive the source is copied with toByteArray.
QByteArrayView part(QByteArrayView Bytes, qint64 At, qint64 Length) {
    if (At < 0 || Length <= 0 || At >= Bytes.size()) {
        return {};
    }
    return Bytes.sliced(At, std::min(Length, Bytes.size() - At));
}

QByteArrayView table_part(QByteArrayView Word, QByteArrayView Table, qint64 FibPair) {
    return part(Table, value_at<quint32>(Word, FibPair), value_at<quint32>(Word, FibPair + 4));
}

struct Record {
    quint16 Version = 0;
    quint16 Instance = 0;
    quint16 Type = 0;
    qint64 Content = 0;  // where its content starts
    qint64 End = 0;      // one past its end, never past the bytes walked
};

// Calls Each(Record, Depth) for every record from From to To of Bytes, in order, and for the
// records inside each container Each returns true for.
void walk_records(QByteArrayView Bytes, qint64 From, qint64 To, const std::function<bool(const Record&, int)>& Each,
                  int Depth = 0) {
    // Clipping here lets callers pass an end computed from a length in the file without checking
    // it first.
    To = std::min<qint64>(To, Bytes.size());
    for (qint64 At = From; At >= 0 && At + 8 <= To;) {
        // The low four bits are the version, the other twelve the instance: 0x46A0 gives version 0
        // and instance 0x46A.
        const auto Head = value_at<quint16>(Bytes, At);
        const Record Item{quint16(Head & 0xF), quint16(Head >> 4), value_at<quint16>(Bytes, At + 2), At + 8,
                          std::min<qint64>(To, At + 8 + qint64(value_at<quint32>(Bytes, At + 4)))};
        // Both the callback and the record must agree before the walk descends; the depth limit
        // bounds the recursion on a file with endlessly nested containers.
        if (Each(Item, Depth) && Item.Version == CONTAINER && Depth < MOST_DEPTH) {
            walk_records(Bytes, Item.Content, Item.End, Each, Depth + 1);
        }
        // End is at least At + 8, because the header was checked to fit, so even a record of
        // length 0 moves the walk forward.
        At = Item.End;
    }
}

// The PNG or JPEG a blip record holds; none for a blip of another kind or whose bytes are
// not the kind it names.
std::optional<Word97Picture> blip_picture(QByteArrayView Bytes, const Record& Blip) {
    bool IsPng = false;
    int Ids = 0;  // the 16-byte ids before its tag byte
    if (Blip.Type == PNG_BLIP) {
        IsPng = true;
        // The instance tells whether one or two ids precede the picture. Any other value leaves
        // Ids at 0, which rejects the blip below.
        Ids = Blip.Instance == 0x6E1 ? 2 : Blip.Instance == 0x6E0 ? 1 : 0;
    } else if (Blip.Type == JPEG_BLIP || Blip.Type == CMYK_JPEG_BLIP) {
        Ids = Blip.Instance == 0x46B || Blip.Instance == 0x6E3   ? 2
              : Blip.Instance == 0x46A || Blip.Instance == 0x6E2 ? 1
                                                                 : 0;
    }
    if (Ids == 0) {
        return std::nullopt;
    }
    // Skips the ids and the tag byte: 17 bytes with one id, 33 with two.
    const qint64 Start = Blip.Content + 16 * Ids + 1;
    const QByteArray Data = part(Bytes, Start, Blip.End - Start).toByteArray();
    const bool Fits = IsPng ? Data.startsWith("\x89PNG\r\n\x1a\n") : Data.startsWith("\xFF\xD8");
    if (!Fits) {
        return std::nullopt;
    }
    return Word97Picture{Data, IsPng ? QStringLiteral("png") : QStringLiteral("jpeg")};
}

// The picture of the first blip record from From to To of Bytes.
std::optional<Word97Picture> first_blip(QByteArrayView Bytes, qint64 From, qint64 To) {
    std::optional<Word97Picture> Found;
    // Returning false keeps the walk on the top level. Blips that cannot be read are passed over,
    // so the result is the first one that yields a picture.
    walk_records(Bytes, From, To, [&](const Record& Item, int) {
        if (!Found) {
            Found = blip_picture(Bytes, Item);
        }
        return false;
    });
    return Found;
}

}  // namespace

Word97Drawing::Word97Drawing(const QByteArray& Word, const QByteArray& Table) : _word(Word) {
    const QByteArrayView Anchors = table_part(Word, Table, FIB_PLC_SPA_MOM);
    // Each anchor takes 4 + 26 bytes and one closing position takes 4 more. A table of 64 bytes
    // holds (64 - 4) / 30 = 2 anchors, the second descriptor starting at 4 * 3 + 26 = 38.
    const qint64 AnchorCount = Anchors.size() >= 4 ? (Anchors.size() - 4) / (4 + ANCHOR_SIZE) : 0;
    for (qint64 Index = 0; Index < AnchorCount; ++Index) {
        const qint64 At = 4 * (AnchorCount + 1) + ANCHOR_SIZE * Index;
        const auto Left = value_at<qint32>(Anchors, At + 4);
        const auto Top = value_at<qint32>(Anchors, At + 8);
        const auto Right = value_at<qint32>(Anchors, At + 12);
        const auto Bottom = value_at<qint32>(Anchors, At + 16);
        const auto Shape = value_at<qint32>(Anchors, At);
        _anchors.insert(value_at<qint32>(Anchors, 4 * Index), Shape);
        // The edges are widened to 64 bits before subtracting, so extreme values cannot overflow.
        // A reversed rectangle becomes 0, and 31680 twips is 22 inches.
        _sizes.insert(Shape, {int(std::clamp<qint64>(qint64(Right) - Left, 0, 31680)),
                              int(std::clamp<qint64>(qint64(Bottom) - Top, 0, 31680))});
    }
    const QByteArrayView Boxes = table_part(Word, Table, FIB_PLCF_TXBX_TXT);
    const qint64 BoxCount = Boxes.size() >= 4 ? (Boxes.size() - 4) / (4 + BOX_SIZE) : 0;
    for (qint64 Index = 0; Index < BoxCount; ++Index) {
        const auto Shape = value_at<qint32>(Boxes, 4 * (BoxCount + 1) + BOX_SIZE * Index + 14);
        if (Shape != 0) {
            // A box's text runs from its own position to the next one in the table, which is why
            // the table has one position more than it has boxes.
            _boxes.insert(Shape, {value_at<qint32>(Boxes, 4 * Index), value_at<qint32>(Boxes, 4 * (Index + 1))});
        }
    }
    // The drawing group holds the picture store; the main text's drawing (labelled 0) follows
    // it and holds its shapes.
    const QByteArrayView Drawing = table_part(Word, Table, FIB_DGG_INFO);
    const auto GroupLength = value_at<quint32>(Drawing, 4);
    // Anchors, sizes and boxes are already filled at this point, so a drawing group that does not
    // fit costs only the pictures; shape_at and box_of still answer.
    if (value_at<quint16>(Drawing, 2) != DRAWING_GROUP || 8 + qint64(GroupLength) > Drawing.size()) {
        return;
    }
    walk_records(Drawing, 8, 8 + GroupLength, [&](const Record& Item, int) {
        if (Item.Type == PICTURE_STORE) {
            // Copied, since Drawing is only a view of the caller's table stream. The offsets kept
            // in _entries are relative to this copy.
            _store = part(Drawing, Item.Content, Item.End - Item.Content).toByteArray();
        }
        return false;
    });
    walk_records(_store, 0, _store.size(), [&](const Record& Item, int) {
        if (Item.Type == STORE_ENTRY) {
            // Entries are listed without testing whether their picture can be read: shapes name
            // them by number, and dropping one would shift all the later numbers.
            _entries.append({Item.Content, Item.End});
        }
        return false;
    });
    // Each drawing is a label byte followed by a record with its 8-byte header. With At = 100 and
    // a length of 50, the record starts at 101, its content at 109, and the next label stands at
    // 159.
    for (qint64 At = 8 + GroupLength; At + 9 <= Drawing.size();) {
        const bool IsMain = Drawing.at(At) == 0;
        const qint64 End = At + 9 + qint64(value_at<quint32>(Drawing, At + 5));
        if (IsMain && value_at<quint16>(Drawing, At + 3) == DRAWING) {
            // Carries the id from a shape's header record to the property record that follows it,
            // so the records must be visited in file order.
            qint32 Shape = 0;
            walk_records(Drawing, At + 1, End, [&](const Record& Item, int) {
                if (Item.Type == SHAPE_HEADER) {
                    Shape = value_at<qint32>(Drawing, Item.Content);
                } else if (Item.Type == SHAPE_PROPERTIES) {
                    // The instance of a property record is its property count. Each property takes
                    // six bytes, a two-byte id and a four-byte value, and the check against End
                    // stops a count larger than the record.
                    for (qint64 Property = 0; Property < Item.Instance; ++Property) {
                        const qint64 Place = Item.Content + 6 * Property;
                        if (Place + 6 > Item.End) {
                            break;
                        }
                        // The top two bits are not part of the property's id: 0x4104 masks to
                        // 0x0104 and matches.
                        if ((value_at<quint16>(Drawing, Place) & 0x3FFF) == PICTURE_PROPERTY) {
                            _pictures.insert(Shape, value_at<quint32>(Drawing, Place + 2));
                        }
                    }
                }
                return Item.Version == CONTAINER;
            });
        }
        At = End;
    }
}

std::optional<qint32> Word97Drawing::shape_at(qint64 Cp) const {
    const auto Found = _anchors.constFind(Cp);
    return Found != _anchors.cend() ? std::optional<qint32>(*Found) : std::nullopt;
}

std::optional<Word97Picture> Word97Drawing::picture_of(qint32 Shape) const {
    const auto Entry = _pictures.constFind(Shape);
    if (Entry == _pictures.cend()) {
        return std::nullopt;
    }
    std::optional<Word97Picture> Picture = stored_picture(*Entry);
    // The size comes from the anchor, not from the picture, so a shape without an anchor of its
    // own keeps 0 for both.
    if (const auto Size = _sizes.constFind(Shape); Picture && Size != _sizes.cend()) {
        Picture->WidthTwips = Size->first;
        Picture->HeightTwips = Size->second;
    }
    return Picture;
}

std::optional<std::pair<qint64, qint64>> Word97Drawing::box_of(qint32 Shape) const {
    const auto Found = _boxes.constFind(Shape);
    return Found != _boxes.cend() ? std::optional(*Found) : std::nullopt;
}

std::optional<Word97Picture> Word97Drawing::entry_picture(QByteArrayView Records, qint64 Content, qint64 End) const {
    // Also guards the direct reads below: with 36 bytes present, the name length at byte 33 and
    // the offset at byte 28 are in range.
    if (End - Content < STORE_ENTRY_SIZE || End > Records.size()) {
        return std::nullopt;
    }
    // The blip follows the entry (after its name) or waits at its offset in the "WordDocument"
    // stream.
    const qint64 Inside = Content + STORE_ENTRY_SIZE + quint8(Records.at(Content + 33));
    if (Inside < End) {
        return first_blip(Records, Inside, End);
    }
    // The search covers exactly one record: at offset 2048 with a length of 1000 it ends at 2048 +
    // 8 + 1000 = 3056. An offset past the stream reads a length of 0 and finds nothing.
    const qint64 Delay = value_at<quint32>(Records, Content + 28);
    return first_blip(_word, Delay, Delay + 8 + qint64(value_at<quint32>(_word, Delay + 4)));
}

std::optional<Word97Picture> Word97Drawing::stored_picture(quint32 Entry) const {
    // Entry numbers start at 1, so 0 names no picture and entry 1 is _entries.at(0).
    if (Entry < 1 || Entry > quint32(_entries.size())) {
        return std::nullopt;
    }
    const auto [Content, End] = _entries.at(Entry - 1);
    return entry_picture(_store, Content, End);
}

std::optional<Word97Picture> Word97Drawing::inline_picture(const QByteArray& Data, qint64 Offset) const {
    const qint64 Length = value_at<quint32>(Data, Offset);
    const qint64 HeaderSize = value_at<quint16>(Data, Offset + 4);
    const quint16 Kind = value_at<quint16>(Data, Offset + 6);
    // Length counts the header too, so it must exceed HeaderSize for any shape data to follow. An
    // Offset outside Data reads as zeros and is turned away here as well.
    if (HeaderSize < PICTURE_HEADER_SIZE || Length <= HeaderSize ||
        (Kind != PICTURE_AS_SHAPE && Kind != PICTURE_AS_NAMED_SHAPE)) {
        return std::nullopt;
    }
    qint64 Start = Offset + HeaderSize;
    if (Kind == PICTURE_AS_NAMED_SHAPE) {
        // Skips the name's length byte and the name: with a 68-byte header at offset 0 and a
        // 5-byte name, the shape starts at 74.
        Start += 1 + value_at<quint8>(Data, Start);
    }
    const qint64 End = std::min<qint64>(Offset + Length, Data.size());
    // The shape's own picture store entries follow it; a shape may also name an entry of the
    // drawing's store.
    std::optional<Word97Picture> Picture;
    std::optional<quint32> Named;
    bool HasOwnStore = false;
    walk_records(Data, Start, End, [&](const Record& Item, int Depth) {
        // Only entries beside the shape, at depth 0, count as its own, and only the first is
        // tried.
        if (Depth == 0 && Item.Type == STORE_ENTRY) {
            if (!HasOwnStore) {
                Picture = entry_picture(Data, Item.Content, Item.End);
            }
            // Set even when that entry gave no picture, so the named number is then not looked up
            // in the drawing's store, where it could pick an unrelated picture.
            HasOwnStore = true;
        } else if (Item.Type == SHAPE_PROPERTIES) {
            for (qint64 Property = 0; Property < Item.Instance && Item.Content + 6 * Property + 6 <= Item.End;
                 ++Property) {
                if ((value_at<quint16>(Data, Item.Content + 6 * Property) & 0x3FFF) == PICTURE_PROPERTY) {
                    Named = value_at<quint32>(Data, Item.Content + 6 * Property + 2);
                }
            }
        }
        return Item.Version == CONTAINER;
    });
    if (!HasOwnStore && Named) {
        Picture = stored_picture(*Named);
    }
    if (Picture) {
        // The scale stands four bytes after its goal size and counts thousandths: a goal of 1440
        // twips at 500 gives 720. A scale of 0 is taken as full size, and a negative goal ends as
        // 0.
        const auto scaled = [&](qint64 At) {
            const qint64 Goal = value_at<qint16>(Data, Offset + At);
            const qint64 Scale = value_at<quint16>(Data, Offset + At + 4);
            return int(std::clamp<qint64>(Goal * (Scale > 0 ? Scale : 1000) / 1000, 0, 31680));
        };
        Picture->WidthTwips = scaled(28);
        Picture->HeightTwips = scaled(30);
    }
    return Picture;
}
