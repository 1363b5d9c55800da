#pragma once

// The Word importer: a .docx walked in document order into blocks (headings, paragraphs,
// list items, tables, pictures) with the look Word would paint them in, its page breaks,
// first section's margins, running header and footer and content controls; and the importer
// of old Word, RTF and HTML files, which converts to .docx first. Everything runs on the
// import worker thread and keeps its state inside one load() call.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <tuple>
#include <utility>

#include "services/import/base/import_result.h"
#include "services/import/base/proposal_import_records.h"

struct _xmlNode;
class DocxDocument;

namespace proposal_import {

// The most pictures one Word file may place, each placement counted; past it, or past
// MAX_TOTAL_IMAGE_BYTES of pictures in the document, the rest are left out and told.
inline constexpr int MAX_DOCUMENT_PICTURES = 200;
extern const QString PICTURE_UNREADABLE_WARNING;
// An unreadable picture's frame when the document gives it no size, in pixels.
inline constexpr int EMPTY_FRAME_WIDTH_PX = 240;
inline constexpr int EMPTY_FRAME_HEIGHT_PX = 160;

// The pictures of one Word file as it is read: each picture part is read, identified from
// its header and made into a data URI once, however often it is placed; every placement
// counts against the document's count and byte budgets, since each one is written out.
struct DocxPictures {
    QHash<QString, QString> UriByPart{};  // empty for a part that cannot be used
    qint64 BytesPlaced = 0;
    int Placed = 0;
    int PartsRead = 0;  // parts read and made into URIs, once each
};

}  // namespace proposal_import

// The refusal of a Word file whose body has no words of its own and embeds web pages whole
// (w:altChunk: a part of HTML, or a web archive's page, as web systems write a page as a Word
// file), with the pages' bytes in the body's order. WordFileImporter lands them; told as it
// is, it says the file has no readable text.
class DocxEmbeddedPages : public ProposalImportError {
public:
    DocxEmbeddedPages(const QString& Message, QList<QByteArray> EmbeddedPages)
        : ProposalImportError(Message), Pages(std::move(EmbeddedPages)) {}
    QList<QByteArray> Pages;
};

class DocxProposalImporter : public ProposalImporter {
public:
    using ProposalImporter::ProposalImporter;

    // ProposalImportError "This Word file could not be read (…)" when the file does not
    // open as a Word document, and "That Word file has no readable text in it…" when the
    // walk keeps no block ("…no text in its body…", naming them, when its headers and footers
    // hold words); other reading failures pass through unchanged.
    ImportedProposal load() override;

    // How many blocks the walks of load() on this thread have made so far.
    static qsizetype blocks_made_for_tests();
    // How many main parts load() on this thread has counted as XML before building their tree.
    static qsizetype main_parts_streamed_for_tests();

private:
    // One walk of the body's paragraphs and tables into blocks, in document order.
    class BodyWalk;

    // The blocks of one body paragraph: its pictures, then a heading, list item or
    // paragraph when it has text. Pictures left out are told in Warnings. ListNumber is the
    // number Word draws before the paragraph (DocxNumbering), which a heading keeps.
    static QList<proposal_import::Block> _paragraph_blocks(_xmlNode* Paragraph, const DocxDocument& Document,
                                                           const QHash<int, QStringList>& NumberingFormats,
                                                           QStringList& Warnings,
                                                           proposal_import::DocxPictures& Pictures,
                                                           const QString& ListNumber = {});
    // One table block: cells laid on the grid as inline HTML, a bold first row as header
    // row, grid column widths as percentages. The pictures its cells hold, those of nested
    // tables among them, are appended to CellPictures as image blocks in the cells' order
    // (the table keeps its cells' text); pictures left out are told in Warnings.
    static proposal_import::Block _table_block(_xmlNode* Table, const DocxDocument& Document, QStringList& Warnings,
                                               proposal_import::DocxPictures& Pictures,
                                               QList<proposal_import::Block>& CellPictures);
    // The core title, else the first heading's text, else empty.
    static QString _title(const DocxDocument& Document, const QList<proposal_import::Block>& Blocks);
    static QString _cover_title(const QList<proposal_import::Block>& Blocks);
};

// An old Word file, or RTF or HTML under any name: converted to .docx and read as one,
// under the chosen file's own name and kind.
// The importer of a .docx: the Word reading, and where the file's body is web pages embedded
// whole (DocxEmbeddedPages), their headings, paragraphs, list items and tables as the
// web-page reading of a .doc that is one lands them. ProposalImportError for a page past that
// reading's bounds; the Word reading's errors otherwise.
class WordFileImporter : public ProposalImporter {
public:
    using ProposalImporter::ProposalImporter;
    ImportedProposal load() override;
};

class DocProposalImporter : public ProposalImporter {
public:
    using ProposalImporter::ProposalImporter;

    // ProposalImportError with the conversion's message when no converter succeeds; the
    // Word reading's errors unchanged.
    ImportedProposal load() override;
};

namespace proposal_import {

// Styles: headings, alignment and run properties through the style chain.
std::optional<int> _docx_heading_level(_xmlNode* Paragraph, const DocxDocument& Document);
// Whether the paragraph is set in Word's Title or Subtitle style: the document's own title
// lines, which open its cover and are no sections.
bool _is_docx_title_style(_xmlNode* Paragraph, const DocxDocument& Document);
// Whether the paragraph runs right to left: its own w:bidi, else the first its style chain sets.
bool _docx_is_right_to_left(_xmlNode* Paragraph, const DocxDocument& Document);
// Whether the paragraph is code: set in a code style (its own or one it is based on), or
// every run of it with words in a monospaced face. Code is never guessed a list item.
bool _is_docx_code(_xmlNode* Paragraph, const DocxDocument& Document, const QList<Run>& Runs);
bool _looks_like_heading_run(_xmlNode* Paragraph, const QString& Text);
QString _docx_alignment(_xmlNode* Paragraph, const DocxDocument& Document);
// The style, its base, that one's base…, each style once.
QList<_xmlNode*> _style_chain(_xmlNode* Style, const DocxDocument& Document);
// The first value of a run property ("name", "size", "bold", "italic", "underline") along
// the run, its character style chain, its paragraph style chain and "Normal": a family
// (QString), a size in points (double) or a switch (bool); none when nothing sets it.
std::optional<QVariant> _inherited(_xmlNode* RunElement, _xmlNode* Paragraph, const DocxDocument& Document,
                                   const QString& Attribute);
// "#rrggbb" of the first usable w:color along the run and its two style chains; empty for
// none and for black.
QString _run_color(_xmlNode* RunElement, _xmlNode* Paragraph, const DocxDocument& Document);

// Runs and lists.
QList<Run> _docx_runs(_xmlNode* Paragraph, const DocxDocument& Document);
// w:numId to "bullet" or "number" by the first level of its abstract definition; never
// throws (what cannot be read is left out and resolves as a bullet).
// Each numbering instance's kind per level ("bullet" or "number"), by w:numId; the index
// is the paragraph's w:ilvl.
using DocxListKinds = QHash<int, QStringList>;
DocxListKinds _docx_numbering_formats(const DocxDocument& Document);
// "{namespace}local" of a prefixed WordprocessingML name such as "w:numFmt".
QString _qualified(const QString& Name);
QString _qualified_attribute(const QString& Name);
// "bullet", "number" or "" for a paragraph.
// A paragraph's list kind ("bullet", "number"; empty when it is no list item) and depth
// (1 for an outermost item).
struct DocxListItem {
    QString Kind{};
    int Level = 1;
};
DocxListItem _docx_list_kind(_xmlNode* Paragraph, const DocxDocument& Document, const DocxListKinds& NumberingFormats);

// Word's automatic numbers ("3.2." before a heading numbered from the numbering part, not
// in its text), counted paragraph by paragraph in document order: each numbering's levels
// count on from their start, a level resets the levels below it, and numberings of one
// definition share their counts. Overrides of a start are not read.
class DocxNumbering {
public:
    explicit DocxNumbering(const DocxDocument& Document);
    // The number Word draws before Paragraph, which the call counts; empty for a paragraph
    // without numbering (its own or its style's) and for a level that draws no number.
    QString next(_xmlNode* Paragraph);

private:
    struct Level {
        int Start = 1;
        QString Format{};
        QString Text{};
        QString StyleId{};  // the paragraph style whose paragraphs take this level
        // Legal numbering (w:isLgl): the counts this level draws stand as Arabic numerals
        // ("Section 1.01" under "Article I"), a zero-padded one as it is.
        bool IsLegal = false;
    };
    struct Definition {
        QString AbstractId{};
        QList<Level> Levels{};
    };
    const DocxDocument& _document;
    QHash<QString, Definition> _numberings;  // by w:numId
    QHash<QString, QList<int>> _counts;      // by w:abstractNumId, -1 for a level not yet counted
};

// The numbers Word draws before the body's paragraphs of the Word file at Path, in the order
// _docx_body_children gives them, each with the paragraph's own text (an empty number for a
// paragraph without one); empty when the file cannot be read.
QList<std::pair<QString, QString>> _docx_drawn_numbers(const QString& Path);

// Pictures, header row, margins, header and footer.
// Pictures of DrawingML and VML, in document order, each once: those of its text boxes are
// theirs. Descriptions, when given, takes each
// placed picture's description (its alt text), empty for none; Heights each one's drawn
// height at the width it comes in at (as _blip_height_px gives it).
QList<ImageEntry> _paragraph_images(_xmlNode* Paragraph, const DocxDocument& Document, QStringList& Warnings,
                                    DocxPictures& Pictures, QStringList* Descriptions = nullptr,
                                    QList<int>* Heights = nullptr);
// A picture's description: a drawing's wp:docPr descr (else its title), a VML shape's alt
// (else the picture's o:title); empty when it has none.
QString _picture_description(_xmlNode* Blip);
// How many paragraphs this thread has searched for pictures.
qsizetype _picture_queries_for_tests();
// The data URI of a picture part, identified from its header first; empty (and told in
// Warnings) for one that is too large. One that cannot be read as a picture is told and
// stands as an empty frame of FramePx (as _empty_frame_uri makes it).
QString _picture_uri(const QString& Part, const DocxDocument& Document, QStringList& Warnings, const QSize& FramePx);
// The texts a Windows enhanced metafile draws (its EMR_EXTTEXTOUTW records, those drawn as
// glyph numbers left out), a line for each height they stand at, top to bottom, the texts of
// a line left to right and parted by a tab (texts whose boxes touch are one word, a character
// drawn in two halves one character); none for bytes that are no such metafile.
QStringList _emf_text_lines(const QByteArray& Emf);
// The texts the pictures Word keeps of the paragraph's embedded and linked objects draw (a
// worksheet's cells as Word shows them), for the objects whose picture no reader here takes:
// as _emf_text_lines reads them.
QStringList _object_text_lines(_xmlNode* Paragraph, const DocxDocument& Document);
// A PNG data URI of an empty frame: a thin grey border around a pale inside, FramePx in
// size, or EMPTY_FRAME_WIDTH_PX by EMPTY_FRAME_HEIGHT_PX (the width kept when only the
// height is missing) when FramePx gives none; at most MAX_IMAGE_WIDTH_PX wide.
QString _empty_frame_uri(const QSize& FramePx);
QString _relationship_attribute(const QString& Name);
// The drawn width in pixels at 96 per inch, 0..MAX_IMAGE_WIDTH_PX; 0 when not given.
int _blip_width_px(_xmlNode* Blip);
// The drawn width and height in pixels at 96 per inch, each 0 when not given.
QSize _blip_size_px(_xmlNode* Blip);
// The drawn height in pixels at 96 per inch at the width _blip_width_px gives, scaled with it
// when the width is capped; 0 when not given.
int _blip_height_px(_xmlNode* Blip);
bool _docx_row_is_bold(const QList<_xmlNode*>& Cells);
// The first section's margins in cm; all unset when the document has no section.
ResultFurniture _docx_margins(const DocxDocument& Document);
// (HeaderText, FooterText, ShowPageNumbers) of the first section's default header and
// footer; ShowPageNumbers is false when either has text, else none.
std::tuple<QString, QString, std::optional<bool>> _docx_header_footer(const DocxDocument& Document);
QString _header_part_text(_xmlNode* PartRoot);
// One header or footer line; PAGE and NUMPAGES fields stand as "{page}" and "{pages}".
QString _paragraph_text_with_fields(_xmlNode* Paragraph);

}  // namespace proposal_import
