#pragma once

#include <QHash>
#include <QString>

#include "services/package/docx_package.h"

class QTextList;

// Deepest list level Word numbers: levels run from 0 to 8.
inline constexpr int MAX_WORD_LIST_LEVEL = 8;
// Indent of the text of each list level in twentieths of a point: one rich-text indent step
// (40 layout pixels) per level, as the printed copy indents it.
inline constexpr int LIST_LEVEL_INDENT_TWIPS = 600;
// Room for the marker, hanging left of the item's text, in twentieths of a point.
inline constexpr int LIST_MARKER_HANG_TWIPS = 360;

// The numbering part of a Word document being built. Each kind of marker (decimal, letters,
// roman numerals with their prefix and suffix, or one bullet character) gets one multi-level
// definition; each list of the source document gets its own numbering instance over it, so
// a list counts from its own start instead of going on from the list before it.
class WordNumbering {
public:
    // Reads the package's numbering part, or makes an empty one for the main document.
    explicit WordNumbering(DocxPackage& Package);
    ~WordNumbering();
    WordNumbering(const WordNumbering&) = delete;
    WordNumbering& operator=(const WordNumbering&) = delete;

    // The w:numId of List, made on its first item. The source document must outlive this
    // object's use, as lists are known by their address.
    int num_id(const QTextList& List);
    // Word's level of List: its indent step less one, within 0 to MAX_WORD_LIST_LEVEL.
    static int level_of(const QTextList& List);
    // Stores the part in the package.
    void write_back();

private:
    int abstract_id(const QTextList& List);
    DocxPackage& _package;
    XmlDocument _doc;
    QHash<QString, int> _abstract_ids;  // by marker kind
    QHash<const QTextList*, int> _num_ids;
    int _last_abstract_id = -1;
    int _last_num_id = 0;
};
