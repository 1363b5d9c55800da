#pragma once

// The drawing layer of a Word 97-2003 document: the pictures it holds as PNG or JPEG (placed
// in the text, their data in the "Data" stream; or floating, their data in the drawing's
// picture store), and which shape each drawn object's mark in the main text anchors, with
// its text box. Other pictures (metafiles, bitmaps of other kinds) are not read. No state;
// any thread.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

// A picture held as a PNG or a JPEG: its file's bytes, "png" or "jpeg", and its drawn size in
// twips (0 where the file gives none).
struct Word97Picture {
    QByteArray Bytes;
    QString Extension;
    int WidthTwips = 0;
    int HeightTwips = 0;
};

class Word97Drawing {
public:
    // The drawing of the main text, read from the "WordDocument" and table streams; a part
    // that does not hold together is read as far as it does.
    Word97Drawing(const QByteArray& Word, const QByteArray& Table);

    // The shape anchored at the main text's character position Cp (a U+0008 there), if any.
    std::optional<qint32> shape_at(qint64 Cp) const;
    // The PNG or JPEG the shape shows, at the size it is drawn.
    std::optional<Word97Picture> picture_of(qint32 Shape) const;
    // The character positions of the shape's text box in the text boxes' story, from the
    // story's start; none for a shape without a text box.
    std::optional<std::pair<qint64, qint64>> box_of(qint32 Shape) const;

    // The picture placed in the text whose data stands at Offset of the "Data" stream.
    std::optional<Word97Picture> inline_picture(const QByteArray& Data, qint64 Offset) const;

private:
    // The picture of the picture store entry whose content runs from Content to End of
    // Records.
    std::optional<Word97Picture> entry_picture(QByteArrayView Records, qint64 Content, qint64 End) const;
    // The picture of the drawing's picture store entry Entry (1-based).
    std::optional<Word97Picture> stored_picture(quint32 Entry) const;

    QByteArray _word;
    QHash<qint64, qint32> _anchors;             // each anchored shape by character position
    QHash<qint32, std::pair<int, int>> _sizes;  // each shape's drawn width and height
    QHash<qint32, quint32> _pictures;           // each shape's entry of the picture store
    QHash<qint32, std::pair<qint64, qint64>> _boxes;
    QByteArray _store;                          // the picture store's records
    QList<std::pair<qint64, qint64>> _entries;  // where each of its entries' content runs
};
