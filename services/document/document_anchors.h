#pragma once

// Reading the named anchors of an imported proposal's document: which blocks carry which
// anchors, and which run of blocks belongs to each section heading.

#include <QDeadlineTimer>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTextBlock>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "services/document/slot_anchors.h"
#include "utils/html_body_slices.h"

class QFont;
class QTextDocument;

// The anchor names of the block's fragments, in fragment order, repeats included.
QStringList block_anchor_names(const QTextBlock& Block);

// Which of a document's character formats hold an anchor name that starts with one of a few
// prefixes, read once from the document's list of formats. A walk over every block then asks
// each fragment only for its format's number, never for a copy of the format and its list of
// names, which is most of the time of such a walk over a long proposal. Valid while the
// document does not change.
//
// Qt only ever adds formats to a document until its whole text is replaced (setHtml, clear),
// and a format never changes once added: what was read is kept on the document, and a later
// reading on the document's own thread reads only the formats added since.
class AnchorPrefixFormats {
public:
    AnchorPrefixFormats(const QTextDocument& Document, const QStringList& Prefixes);
    // How many formats of Document were read in all, over every list of prefixes; for the tests.
    static qsizetype formats_read(const QTextDocument& Document);
    // The index in Prefixes of the first anchor name of the block (fragments and their names
    // in order) that starts with one of them; none when no name does.
    std::optional<int> first_prefix(const QTextBlock& Block) const;
    // Whether any format of the document holds such a name: without one, no block does.
    bool any() const { return _is_any; }

private:
    QList<int> _prefix_of_format;  // format number -> prefix index, or -1
    bool _is_any = false;
};

// Qt's rich text files every character format that holds a list of anchor names under one
// hash, so a document with thousands of named anchors is loaded, and later restyled, in
// time that grows with the square of their number. Html with each named anchor that wraps
// text also given a marked title (a format property that hashes by its text) loads in
// linear time; settle_named_anchors, called on the loaded document, takes the marked
// titles off again and keeps each single anchor name as plain text, which hashes by its
// text too. The document then reads, and is written out, as one loaded from Html.
QString html_with_quick_anchors(const QString& Html);
void settle_named_anchors(QTextDocument& Document);
// Qt's HTML reader gives a named anchor's format to the one code unit after it, cutting it
// from the text it belongs to: half of a character outside the Basic Multilingual Plane (an
// emoji opening a heading, each half then written as "?"), a letter without its combining
// marks, a consonant without the rest of its conjunct, a letter that joins the next, each
// then drawn on its own ("स◌ंस्था"). The anchor's format goes on to the end of that
// character's grapheme cluster, and over the rest of its word where the word has the
// anchor's look, so the word is drawn whole. A zero-width carrier is left as it is.
void keep_anchored_words_whole(QTextDocument& Document);
// Qt's reader gives the page's root frame the border every <table> has by default, and its
// writer then names that border (border="0") where the text stored had none: the text read
// back would differ from the text stored by markup no one made. Clears a read border of 0.
void drop_read_root_border(QTextDocument& Document);
// Puts Html in as Document's whole text, as setHtml does, through the steps above. A body
// longer than SliceCharacters is read a run of whole blocks of about that size at a time,
// and reads as the whole text read at once does.
void load_html_with_quick_anchors(QTextDocument& Document, const QString& Html,
                                  qsizetype SliceCharacters = HTML_BODY_SLICE_CHARACTERS);

// A document of its own (no parent) holding Html as load_html_with_quick_anchors puts it
// in, laid out by nobody yet, its default font DefaultFont and nothing to undo. Safe to
// call on any thread: it only parses, and touches no widget, font database or picture; the
// caller moves it to the thread that will show it.
std::unique_ptr<QTextDocument> build_detached_document(const QString& Html, const QFont& DefaultFont);

// One change a document told (contentsChange) against what was kept of it when it held
// KeptCharacters characters: the characters added and removed (Qt tells the undo of a removal
// one short at each end, so the stretch is widened until it removes nothing less than
// nothing), the blocks it touched with one block more on each side (so that a stretch told a
// character short still lies inside them), and the old position up to which what was kept
// from First on is gone. Everything before First and after OldEnd stands as it stood, moved
// by Moved. None when the change does not add up (told over the document's end, or one
// missed), so that what was kept must be read afresh.
struct ChangedStretch {
    int Added = 0;
    int Removed = 0;
    int Moved = 0;
    QTextBlock First;
    QTextBlock Last;
    int OldEnd = 0;
};
std::optional<ChangedStretch> changed_stretch(const QTextDocument& Document, int KeptCharacters, int Position,
                                              int CharsRemoved, int CharsAdded);

// For each section heading (a block whose first section anchor names the source id), the
// first and last block numbers of its section, in the order the headings are first met.
// A source id met twice keeps its first place and takes the later range.
//
// On the document's own thread the headings are kept on the document and, after a change,
// only the blocks it touched are read again; whether each section holds text (below) is kept
// beside them and read again only for the sections a change touched. Every answer is the
// one a reading of the whole document gives at that moment.
QList<std::pair<QString, std::pair<int, int>>> section_ranges(const QTextDocument& Document);

// The range of SourceId among Ranges (as section_ranges gives them); none when it has none.
std::optional<std::pair<int, int>> find_section_range(const QList<std::pair<QString, std::pair<int, int>>>& Ranges,
                                                      const QString& SourceId);

// Whether the section of Range (as section_ranges gives it) holds text below its heading:
// a block or table cell with a visible character, the zero-width space and white space not
// counted. A section with text is never an empty one.
bool section_has_text(const QTextDocument& Document, std::pair<int, int> Range);

// How many blocks the kept headings and section texts of Document were read from, in all;
// for the tests.
qsizetype section_blocks_read(const QTextDocument& Document);

// Each section's answer slots in document order, the sections in the order given.
using SlotsBySection = QList<std::pair<QString, QList<SlotInfo>>>;

// Every block of the document, first to last, produced one at a time as the loop asks.
class BlockSequence {
public:
    class Iterator {
    public:
        explicit Iterator(const QTextBlock& Block);
        const QTextBlock& operator*() const { return _block; }
        Iterator& operator++();
        bool operator!=(const Iterator& Other) const;

    private:
        QTextBlock _block;
    };
    explicit BlockSequence(const QTextDocument& Document) : _document(&Document) {}
    Iterator begin() const;
    Iterator end() const;

private:
    const QTextDocument* _document;
};
BlockSequence iter_blocks(const QTextDocument& Document);

// Each anchor name of the document to the first block, in document order, that carries it.
QHash<QString, QTextBlock> anchor_map(const QTextDocument& Document);

// The source ids of the section headings, in the order the headings now stand.
QStringList section_heading_order(const QTextDocument& Document);

namespace document_anchors {

// The block's text without zero-width marks, trimmed.
QString _block_text_without_zw(const QTextBlock& Block);

}  // namespace document_anchors

// Whether Block, met after the slot's own block, lies beyond what the writer can have put
// there: a block with a page break of its own, or one inside a table when the slot is not
// (or the other way round). Donor pages, table shells and breaks stay out of a slot's run.
bool ends_slot_run(const QTextBlock& SlotBlock, const QTextBlock& Block);

// The texts of one slot's run, appended to Texts (empty ones left out): the slot's own block
// and the un-anchored blocks after it, up to block number SectionEnd, a page break or the
// edge of a table, as written_slot_texts reads them.
void append_slot_run_texts(const QTextBlock& SlotBlock, int SectionEnd, QStringList& Texts);

// The paragraphs written into each section's slots, read back from the live document. A
// slot's paragraphs are its own block and the un-anchored blocks after it, up to the next
// anchored block, the section's end, a page break or the edge of a table. Sections whose
// heading is gone get no entry. The deadline is checked only between sections: once it has
// passed, what was gathered so far is returned.
QList<std::pair<QString, QStringList>> written_slot_texts(const QTextDocument& Document, const SlotsBySection& Slots,
                                                          const std::optional<QDeadlineTimer>& Deadline = std::nullopt);
// The same texts handed over as they are read, never gathered: StartSection for each section
// written_slot_texts gives an entry, then TakeRun with the texts of each of its slots' runs,
// in order (a section of many thousand kept paragraphs is never held as one list).
void visit_written_slot_texts(const QTextDocument& Document, const SlotsBySection& Slots,
                              const std::function<void(const QString& SourceId)>& StartSection,
                              const std::function<void(const QStringList& RunTexts)>& TakeRun,
                              const std::optional<QDeadlineTimer>& Deadline = std::nullopt);
