#include "services/import/docx/docx_proposal_importer.h"

#include <libxml/tree.h>
#include <QByteArray>
#include <QHash>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QXmlStreamReader>
#include <algorithm>
#include <cstring>
#include <exception>
#include <functional>
#include <utility>

#include "services/document/contents_headings.h"
#include "services/document/slot_anchors.h"
#include "services/import/base/block_renderer.h"
#include "services/import/base/import_file_kind.h"
#include "services/import/base/imported_text.h"
#include "services/import/base/proposal_import_patterns.h"
#include "services/import/base/run_html.h"
#include "services/import/docx/docx_reader.h"
#include "services/import/docx/proposal_import.h"
#include "services/import/outline/contents_entries.h"
#include "services/import/outline/imported_heading_levels.h"
#include "services/import/pdf_layout/picture_data.h"
#include "services/package/docx_package.h"
#include "services/package/docx_table_grid.h"
#include "utils/interruption.h"
#include "utils/text_utils.h"

namespace proposal_import {

const QString PICTURE_UNREADABLE_WARNING =
    QStringLiteral("A picture that could not be read is shown as an empty frame.");

}  // namespace proposal_import

namespace {

using namespace proposal_import;

const QString NO_TEXT_MESSAGE = QStringLiteral(
    "That Word file has no readable text in it. If the content is a scanned image, it has to be typed or OCR'd "
    "before it can be imported.");

// The merged cells of a table's grid (Block::CellSpans): where each cell that covers more
// than one place starts, how many columns and rows it spans; empty when none does.
QList<QStringList> cell_spans(const QList<QList<xmlNode*>>& Grid) {
    QList<QStringList> Spans;
    bool IsMerged = false;
    for (qsizetype Row = 0; Row < Grid.size(); ++Row) {
        QStringList Places;
        for (qsizetype Column = 0; Column < Grid[Row].size(); ++Column) {
            xmlNode* Cell = Grid[Row][Column];
            const bool IsCovered = (Column > 0 && Grid[Row][Column - 1] == Cell) ||
                                   (Row > 0 && Column < Grid[Row - 1].size() && Grid[Row - 1][Column] == Cell);
            if (IsCovered) {
                Places.append(QStringLiteral("-"));
                IsMerged = true;
                continue;
            }
            qsizetype Columns = 1;
            while (Column + Columns < Grid[Row].size() && Grid[Row][Column + Columns] == Cell) {
                ++Columns;
            }
            qsizetype Rows = 1;
            while (Row + Rows < Grid.size() && Column < Grid[Row + Rows].size() && Grid[Row + Rows][Column] == Cell) {
                ++Rows;
            }
            Places.append(Columns == 1 && Rows == 1 ? QString() : QStringLiteral("%1x%2").arg(Columns).arg(Rows));
        }
        Spans.append(Places);
    }
    return IsMerged ? Spans : QList<QStringList>();
}

// The grid columns' widths in EMU, columns without a width left out; empty when the table
// has no grid or a width cannot be read.
QList<double> column_widths(xmlNode* Table) {
    QList<double> Widths;
    xmlNode* Grid = docx_reader::w_child(Table, "tblGrid");
    if (Grid == nullptr) {
        return Widths;
    }
    for (xmlNode* Column : docx_reader::w_children(Grid, "gridCol")) {
        const std::optional<QString> Width = docx_reader::w_attribute(Column, "w");
        if (!Width) {
            continue;
        }
        bool IsNumber = false;
        const double Twips = Width->toDouble(&IsNumber);
        if (!IsNumber) {
            return {};
        }
        Widths.append(Twips * 635.0);
    }
    return Widths;
}

// Whether the paragraph's last page-kind break stands after all its words, with words
// before it: the paragraph stays on its page and the break belongs to what follows.
bool ends_in_page_break(xmlNode* Paragraph) {
    if (docx_reader::on_off(docx_reader::w_child(docx_reader::w_child(Paragraph, "pPr"), "pageBreakBefore"))
            .value_or(false)) {
        return false;
    }
    bool HasBreak = false;
    bool HasWordsBefore = false;
    QString After;
    for (xmlNode* RunElement : docx_reader::paragraph_runs(Paragraph)) {
        for (xmlNode* Child = RunElement->children; Child != nullptr; Child = Child->next) {
            if (docx_reader::is_w(Child, "br") && docx_reader::w_attribute(Child, "type") == u"page") {
                HasWordsBefore = HasWordsBefore || !trim_unicode(After).isEmpty();
                HasBreak = true;
                After.clear();
            } else {
                After += docx_reader::run_child_text(Child);
            }
        }
    }
    return HasBreak && HasWordsBefore && trim_unicode(After).isEmpty();
}

// The notes of the document, footnotes and endnotes apart: each one's text by its id;
// none without a notes part.
struct DocxNotes {
    QHash<QString, QString> Footnotes{};
    QHash<QString, QString> Endnotes{};
    // The pictures in each note, by its id: a note lands as its words, so they are left out.
    QHash<QString, int> FootnotePictures{};
    QHash<QString, int> EndnotePictures{};

    bool is_empty() const { return Footnotes.isEmpty() && Endnotes.isEmpty(); }
    // The text of the note a w:footnoteReference or w:endnoteReference names; empty for
    // any other element and for a note without words.
    QString text_of(xmlNode* Reference) const {
        const QString Id = docx_reader::w_attribute(Reference, "id").value_or(QString());
        return docx_reader::is_w(Reference, "footnoteReference")  ? Footnotes.value(Id)
               : docx_reader::is_w(Reference, "endnoteReference") ? Endnotes.value(Id)
                                                                  : QString();
    }
    // The pictures of the note a reference names.
    int pictures_of(xmlNode* Reference) const {
        const QString Id = docx_reader::w_attribute(Reference, "id").value_or(QString());
        return docx_reader::is_w(Reference, "footnoteReference")  ? FootnotePictures.value(Id)
               : docx_reader::is_w(Reference, "endnoteReference") ? EndnotePictures.value(Id)
                                                                  : 0;
    }
};

// Every paragraph below Element in document order, at any depth (in tables, content
// controls and text boxes), each once.
void collect_paragraphs(xmlNode* Element, QList<xmlNode*>& Paragraphs) {
    for (xmlNode* Child = Element->children; Child != nullptr; Child = Child->next) {
        if (Child->type != XML_ELEMENT_NODE) {
            continue;
        }
        if (docx_reader::is_w(Child, "p")) {
            Paragraphs << Child;
        }
        collect_paragraphs(Child, Paragraphs);
    }
}

// The pictures below Element, drawn the new way or the old (a:blip, v:imagedata).
int picture_count(xmlNode* Element) {
    int Count = 0;
    for (xmlNode* Child = Element->children; Child != nullptr; Child = Child->next) {
        if (Child->type != XML_ELEMENT_NODE) {
            continue;
        }
        const auto* Name = reinterpret_cast<const char*>(Child->name);
        Count += (std::strcmp(Name, "blip") == 0 || std::strcmp(Name, "imagedata") == 0) ? 1 : picture_count(Child);
    }
    return Count;
}

// Each note's text by its id: its paragraphs at any depth (a table's cells, a control's and a
// text box's paragraphs) joined with a space; and into Pictures, the pictures of the notes
// that hold any.
QHash<QString, QString> note_texts(const DocxDocument& Document, const QString& TypeEnd, const char* NoteName,
                                   QHash<QString, int>& Pictures) {
    QHash<QString, QString> Texts;
    xmlNode* Root = Document.related_part_root(TypeEnd);
    for (xmlNode* Note : Root != nullptr ? docx_reader::w_children(Root, NoteName) : QList<xmlNode*>()) {
        if (docx_reader::w_attribute(Note, "type").has_value()) {
            continue;  // the separators Word draws above the notes
        }
        if (const int Count = picture_count(Note); Count > 0) {
            Pictures.insert(docx_reader::w_attribute(Note, "id").value_or(QString()), Count);
        }
        QList<xmlNode*> Found;
        collect_paragraphs(Note, Found);
        QStringList Paragraphs;
        for (xmlNode* Paragraph : std::as_const(Found)) {
            Paragraphs << trim_unicode(docx_reader::paragraph_text(Paragraph));
        }
        const QString Text = collapse_whitespace(Paragraphs.join(u' '));
        if (!Text.isEmpty()) {
            Texts.insert(docx_reader::w_attribute(Note, "id").value_or(QString()), Text);
        }
    }
    return Texts;
}

DocxNotes read_notes(const DocxDocument& Document) {
    DocxNotes Notes;
    Notes.Footnotes = note_texts(Document, QStringLiteral("/footnotes"), "footnote", Notes.FootnotePictures);
    Notes.Endnotes = note_texts(Document, QStringLiteral("/endnotes"), "endnote", Notes.EndnotePictures);
    return Notes;
}

// The references to notes with words below Element, in document order.
void collect_note_references(xmlNode* Element, const DocxNotes& Notes, QList<xmlNode*>& References) {
    for (xmlNode* Child = Element->children; Child != nullptr; Child = Child->next) {
        if (!Notes.text_of(Child).isEmpty()) {
            References << Child;
        } else if (Child->type == XML_ELEMENT_NODE) {
            collect_note_references(Child, Notes, References);
        }
    }
}

// The mark of each note referred to below the body's Children, numbered in document order
// as the notes land: " [n]" as text where the reference stands, so the sentence keeps it
// and the note can be tied back to it. The numbers by reference.
QHash<xmlNode*, int> mark_note_references(const QList<std::pair<xmlNode*, bool>>& Children, const DocxNotes& Notes) {
    QHash<xmlNode*, int> Numbers;
    if (Notes.is_empty()) {
        return Numbers;
    }
    for (const auto& [Element, IsInControl] : Children) {
        if (!docx_reader::is_w(Element, "p") && !docx_reader::is_w(Element, "tbl")) {
            continue;
        }
        QList<xmlNode*> References;
        collect_note_references(Element, Notes, References);
        for (xmlNode* Reference : std::as_const(References)) {
            const int Number = static_cast<int>(Numbers.size()) + 1;
            Numbers.insert(Reference, Number);
            const QByteArray Mark = " [" + QByteArray::number(Number) + ']';
            xmlNode* Text = xmlNewDocNode(Reference->doc, Reference->ns, BAD_CAST "t", nullptr);
            xmlNodeAddContent(Text, BAD_CAST Mark.constData());
            xmlAddNextSibling(Reference, Text);
        }
    }
    return Numbers;
}

// Whether the paragraph's mark was deleted under tracked changes: Word's accepted text runs
// on into the next paragraph.
bool has_deleted_mark(xmlNode* Paragraph) {
    return docx_reader::w_child(docx_reader::w_child(docx_reader::w_child(Paragraph, "pPr"), "rPr"), "del") != nullptr;
}

// First's runs move into Next, before its own, and leave First without words; with
// WithBlank, a blank keeps the two texts apart when neither has one at the join.
void move_runs_into_next(xmlNode* First, xmlNode* Next, bool WithBlank) {
    xmlNode* Before = Next->children;
    while (Before != nullptr && (Before->type != XML_ELEMENT_NODE || docx_reader::is_w(Before, "pPr"))) {
        Before = Before->next;
    }
    const auto place = [&](xmlNode* Child) {
        if (Before != nullptr) {
            xmlAddPrevSibling(Before, Child);
        } else {
            xmlAddChild(Next, Child);
        }
    };
    const QString Moved = docx_reader::paragraph_text(First);
    const QString Kept = docx_reader::paragraph_text(Next);
    for (xmlNode* Child = First->children; Child != nullptr;) {
        xmlNode* Following = Child->next;
        if (Child->type == XML_ELEMENT_NODE && !docx_reader::is_w(Child, "pPr")) {
            xmlUnlinkNode(Child);
            place(Child);
        }
        Child = Following;
    }
    if (WithBlank && !Moved.isEmpty() && !Kept.isEmpty() && !Moved.back().isSpace() && !Kept.front().isSpace()) {
        xmlNode* Blank = xmlNewDocNode(Next->doc, Next->ns, BAD_CAST "r", nullptr);
        xmlNode* Text = xmlNewChild(Blank, Next->ns, BAD_CAST "t", BAD_CAST " ");
        xmlNodeSetSpacePreserve(Text, 1);
        place(Blank);
    }
}

// Paragraphs that are the start of the next one move their runs there, before the next
// one's own, and keep none: a drop cap (a paragraph framed as the first letters of the next
// one, w:framePr w:dropCap) joins the next one's first word, and a paragraph whose mark was
// deleted joins it after a blank, in the next one's look.
void join_paragraphs_into_next(const QList<std::pair<xmlNode*, bool>>& Children) {
    for (qsizetype Index = 0; Index + 1 < Children.size(); ++Index) {
        xmlNode* First = Children.at(Index).first;
        xmlNode* Next = Children.at(Index + 1).first;
        if (!docx_reader::is_w(First, "p") || !docx_reader::is_w(Next, "p")) {
            continue;
        }
        const bool IsCap = docx_reader::is_drop_cap(First);
        if (!IsCap && !has_deleted_mark(First)) {
            continue;
        }
        move_runs_into_next(First, Next, !IsCap);
    }
}

// Whether the paragraph holds no more than a section number ("3", "3.2", "4."), its own
// line, with nothing that makes it something else: no list numbering (its own or its
// style's), not centred or set right as a page number is, no page or section ending at it.
bool is_section_number_line(xmlNode* Paragraph, const DocxDocument& Document, const DocxListKinds& Formats) {
    static const QRegularExpression NUMBER(QStringLiteral("^\\d{1,2}(?:\\.\\d{1,2}){0,3}\\.?$"));
    if (!NUMBER.match(trim_unicode(docx_reader::paragraph_text(Paragraph))).hasMatch() ||
        !_docx_list_kind(Paragraph, Document, Formats).Kind.isEmpty() ||
        !_docx_alignment(Paragraph, Document).isEmpty() ||
        docx_reader::w_child(docx_reader::w_child(Paragraph, "pPr"), "sectPr") != nullptr) {
        return false;
    }
    const auto [IsExplicit, IsRendered] = _docx_page_break_flags(Paragraph);
    return !IsExplicit && !IsRendered;
}

// Whether the paragraph reads as a heading that opens with a word and carries no number of
// its own, on the same page as the line before it.
bool is_unnumbered_heading(xmlNode* Paragraph, const DocxDocument& Document, const DocxListKinds& Formats) {
    const QString Text = trim_unicode(docx_reader::paragraph_text(Paragraph));
    if (Text.isEmpty() || !Text.front().isLetter() || _is_docx_title_style(Paragraph, Document) ||
        !_docx_list_kind(Paragraph, Document, Formats).Kind.isEmpty()) {
        return false;
    }
    const auto [IsExplicit, IsRendered] = _docx_page_break_flags(Paragraph);
    if (IsExplicit || IsRendered) {
        return false;
    }
    return _docx_heading_level(Paragraph, Document).has_value() || _looks_like_heading_run(Paragraph, Text);
}

// A section number on a line of its own before its title, as old Word files set a section's
// number apart from the bold words after it ("3", then "Corporate Insolvency - Proxies"),
// moves into the title's line, so the two read as the one numbered heading they are.
void join_section_numbers_into_titles(const QList<std::pair<xmlNode*, bool>>& Children, const DocxDocument& Document) {
    const DocxListKinds Formats = _docx_numbering_formats(Document);
    for (qsizetype Index = 0; Index + 1 < Children.size(); ++Index) {
        xmlNode* First = Children.at(Index).first;
        xmlNode* Next = Children.at(Index + 1).first;
        if (docx_reader::is_w(First, "p") && docx_reader::is_w(Next, "p") &&
            is_section_number_line(First, Document, Formats) && is_unnumbered_heading(Next, Document, Formats)) {
            move_runs_into_next(First, Next, true);
        }
    }
}

// The blocks this thread's walks have made, for DocxProposalImporter::blocks_made_for_tests.
thread_local qsizetype BlocksMade = 0;

// The cells of a table's rows (a row without cells one), at least one: what a table counts
// against the block limit. A cell that carries on a merge down from the row above is the
// cell above, not one more; the cells in content controls are left to the walk.
qsizetype table_cell_count(xmlNode* Table) {
    qsizetype Cells = 0;
    for (xmlNode* Row = Table->children; Row != nullptr; Row = Row->next) {
        if (!docx_reader::is_w(Row, "tr")) {
            continue;
        }
        qsizetype RowCells = 0;
        for (xmlNode* Cell = Row->children; Cell != nullptr; Cell = Cell->next) {
            if (!docx_reader::is_w(Cell, "tc")) {
                continue;
            }
            // A w:vMerge of any value but "restart", or of none, carries the merge on.
            xmlNode* Merge = docx_reader::w_child(docx_reader::w_child(Cell, "tcPr"), "vMerge");
            RowCells +=
                Merge != nullptr && docx_reader::w_attribute(Merge, "val").value_or(QString()) != u"restart" ? 0 : 1;
        }
        Cells += std::max<qsizetype>(RowCells, 1);
    }
    return std::max<qsizetype>(Cells, 1);
}

// The blocks the body would make, counted without making any, when a look at its words
// finds more than an import takes: a table one for each of its cells, a paragraph with words
// one, and each picture it places one more. None when the look finds no more than the limit;
// the walk then counts as it goes.
std::optional<qsizetype> block_count_past_limit(const QList<std::pair<xmlNode*, bool>>& Children,
                                                const DocxDocument& Document) {
    if (Children.size() <= MAX_IMPORT_BLOCKS) {
        return std::nullopt;
    }
    qsizetype Count = 0;
    for (const auto& [Element, IsInControl] : Children) {
        throw_if_interrupted();
        if (docx_reader::is_w(Element, "tbl")) {
            Count += table_cell_count(Element);
        } else if (docx_reader::is_w(Element, "p") && !trim_unicode(docx_reader::paragraph_text(Element)).isEmpty()) {
            ++Count;
        }
    }
    if (Count <= MAX_IMPORT_BLOCKS) {
        return std::nullopt;
    }
    // The pictures under the same budgets as the walk's, so the count is the walk's own.
    QStringList Warnings;
    DocxPictures Pictures;
    for (const auto& [Element, IsInControl] : Children) {
        if (docx_reader::is_w(Element, "p")) {
            Count += _paragraph_images(Element, Document, Warnings, Pictures).size();
        }
    }
    return Count;
}

// The blocks the body of a main part's text makes, counted as block_count_past_limit counts
// them but from the text, without building its tree: a table its cells, a paragraph with
// words one.
// None when it cannot be counted so: text that is not well-formed or has a DTD (the tree's
// parse gives the reason), or a body paragraph with a picture (the walk counts pictures
// through the package).
class StreamedBlockCount {
public:
    explicit StreamedBlockCount(const QByteArray& Xml) : _reader(Xml) {}

    std::optional<qsizetype> count() {
        while (!_reader.atEnd() && !_reader.isStartElement()) {
            _reader.readNext();
            _note_dtd();
        }
        if (!_reader.isStartElement() || _is_uncountable) {
            return _finish();
        }
        bool IsBodyMet = false;
        while (_reader.readNextStartElement()) {
            if (!IsBodyMet && _is_w("body")) {
                IsBodyMet = true;
                _body();
            } else {
                _reader.skipCurrentElement();
            }
        }
        // The rest of the text is read too, so a damaged file is told as damaged.
        while (!_reader.atEnd()) {
            _reader.readNext();
            _note_dtd();
        }
        return _finish();
    }

private:
    QXmlStreamReader _reader;
    qsizetype _count = 0;
    bool _is_uncountable = false;

    bool _is_w_namespace() const { return _reader.namespaceUri() == QLatin1StringView(::W_NS); }
    bool _is_w(const char* Name) const { return _is_w_namespace() && _reader.name() == QLatin1StringView(Name); }
    void _note_dtd() { _is_uncountable = _is_uncountable || _reader.tokenType() == QXmlStreamReader::DTD; }
    std::optional<qsizetype> _finish() {
        _note_dtd();
        if (_reader.hasError() || _is_uncountable) {
            return std::nullopt;
        }
        return _count;
    }
    // The body's elements, those of a content control's content among them, as
    // _docx_body_children lists them.
    // Controls nested deeper than any document leave the body uncountable.
    void _body(int Depth = 0) {
        while (_reader.readNextStartElement()) {
            if (_reader.name() != u"sdt") {
                _block();
                continue;
            }
            bool IsContentMet = false;
            while (_reader.readNextStartElement()) {
                if (IsContentMet || _reader.name() != u"sdtContent" || Depth >= MAX_PACKAGE_XML_DEPTH) {
                    _is_uncountable = _is_uncountable || Depth >= MAX_PACKAGE_XML_DEPTH;
                    _reader.skipCurrentElement();
                    continue;
                }
                IsContentMet = true;
                _body(Depth + 1);
            }
        }
    }
    void _block() {
        if (_is_w("tbl")) {
            _count += _table_cells();
        } else if (_is_w("p")) {
            QString Text;
            _paragraph_part(Text);
            if (!trim_unicode(Text).isEmpty()) {
                ++_count;
            }
        } else {
            _reader.skipCurrentElement();
        }
    }
    // The cells of the table the reader stands on, as table_cell_count counts them, read to
    // the table's end.
    qsizetype _table_cells() {
        qsizetype Cells = 0;
        while (_reader.readNextStartElement()) {
            if (!_is_w("tr")) {
                _reader.skipCurrentElement();
                continue;
            }
            qsizetype RowCells = 0;
            while (_reader.readNextStartElement()) {
                if (!_is_w("tc")) {
                    _reader.skipCurrentElement();
                    continue;
                }
                RowCells += _is_merge_continued() ? 0 : 1;
            }
            Cells += std::max<qsizetype>(RowCells, 1);
        }
        return std::max<qsizetype>(Cells, 1);
    }
    // Whether the cell the reader stands on carries on a merge down from the row above, as
    // table_cell_count tells it, read to the cell's end.
    bool _is_merge_continued() {
        bool IsContinued = false;
        while (_reader.readNextStartElement()) {
            if (!_is_w("tcPr")) {
                _reader.skipCurrentElement();
                continue;
            }
            while (_reader.readNextStartElement()) {
                if (_is_w("vMerge")) {
                    IsContinued =
                        _reader.attributes().value(QLatin1StringView(::W_NS), QStringLiteral("val")) != u"restart";
                }
                _reader.skipCurrentElement();
            }
        }
        return IsContinued;
    }
    // The words of a paragraph or of a wrapper inside it, as paragraph_text reads them.
    // Wrappers nested deeper than any document are skipped and leave the body uncountable:
    // the tree's parse refuses them as such.
    void _paragraph_part(QString& Text, int Depth = 0) {
        while (_reader.readNextStartElement()) {
            if (_is_w("r")) {
                _run(Text);
            } else if (_is_w_namespace() && _is_text_wrapper() && Depth >= MAX_PACKAGE_XML_DEPTH) {
                _is_uncountable = true;
                _reader.skipCurrentElement();
            } else if (_is_w_namespace() && _is_text_wrapper()) {
                _paragraph_part(Text, Depth + 1);
            } else {
                _skip_noting_pictures();
            }
        }
    }
    bool _is_text_wrapper() const {
        for (const char* Wrapper :
             {"hyperlink", "sdt", "sdtContent", "fldSimple", "ins", "moveTo", "smartTag", "customXml", "dir"}) {
            if (_reader.name() == QLatin1StringView(Wrapper)) {
                return true;
            }
        }
        return false;
    }
    // What of a run's children can hold a paragraph's words: tabs and breaks never do.
    void _run(QString& Text) {
        while (_reader.readNextStartElement()) {
            if (_is_w("t")) {
                Text += _reader.readElementText(QXmlStreamReader::IncludeChildElements);
            } else if (_is_w("noBreakHyphen")) {
                Text += u'-';
                _reader.skipCurrentElement();
            } else if (_is_w("ruby")) {
                _ruby(Text);
            } else {
                _skip_noting_pictures();
            }
        }
    }
    // A phonetic guide's words and its reading.
    void _ruby(QString& Text) {
        while (_reader.readNextStartElement()) {
            if (!_is_w("rubyBase") && !_is_w("rt")) {
                _reader.skipCurrentElement();
                continue;
            }
            while (_reader.readNextStartElement()) {
                if (_is_w("r")) {
                    _run(Text);
                } else {
                    _skip_noting_pictures();
                }
            }
        }
    }
    // The element the reader stands on, to its end; a picture in it leaves the body
    // uncountable here.
    void _skip_noting_pictures() {
        int Depth = 1;
        _is_uncountable = _is_uncountable || _reader.name() == u"blip";
        while (Depth > 0 && !_reader.atEnd()) {
            _reader.readNext();
            if (_reader.isStartElement()) {
                ++Depth;
                _is_uncountable = _is_uncountable || _reader.name() == u"blip";
            } else if (_reader.isEndElement()) {
                --Depth;
            }
        }
    }
};

thread_local qsizetype MainPartsStreamed = 0;

bool is_name_end(char Character) {
    return Character == '>' || Character == '/' || Character == ' ' || Character == '\t' || Character == '\n' ||
           Character == '\r';
}

// How many elements named p, tbl, tr or tc, in any namespace, the text opens, read as bytes:
// never fewer than the blocks StreamedBlockCount counts (its paragraphs, its tables and their
// rows and cells are among them; a DTD's entities, which could add more, leave its body
// uncountable).
qsizetype opened_block_elements(const QByteArray& Xml) {
    qsizetype Count = 0;
    const char* At = Xml.constData();
    const char* const End = At + Xml.size();
    while (At < End &&
           (At = static_cast<const char*>(std::memchr(At, '<', static_cast<size_t>(End - At)))) != nullptr) {
        const char* Name = ++At;
        while (At < End && !is_name_end(*At)) {
            if (*At == ':') {
                Name = At + 1;
            }
            ++At;
        }
        const qsizetype Length = At - Name;
        if ((Length == 1 && *Name == 'p') || (Length == 3 && std::memcmp(Name, "tbl", 3) == 0) ||
            (Length == 2 && (std::memcmp(Name, "tr", 2) == 0 || std::memcmp(Name, "tc", 2) == 0))) {
            ++Count;
        }
    }
    return Count;
}

// Refuses, with its size, a main part whose text alone shows more blocks than an import
// takes, so a long table of cells without words (a small file of many rows of wide spans)
// is refused before its tree is built. Each block takes a few bytes at least (a row's or a
// cell's "<tc/>" five), so a short text is not read, and a text that opens no more
// paragraphs, tables, rows and cells than the limit is not read as XML: its count could not
// pass the limit.
void refuse_past_limit_unparsed(const QByteArray& MainPart) {
    if (MainPart.size() <= MAX_IMPORT_BLOCKS * 5 || opened_block_elements(MainPart) <= MAX_IMPORT_BLOCKS) {
        return;
    }
    ++MainPartsStreamed;
    const std::optional<qsizetype> Count = StreamedBlockCount(MainPart).count();
    if (Count && *Count > MAX_IMPORT_BLOCKS) {
        throw ProposalImportError(too_many_blocks_message(*Count));
    }
}

const QString OBJECT_TEXT_WARNING =
    QStringLiteral("The words an embedded object shows (a worksheet's cells, say) follow its frame as lines of text.");

const QString MACROS_NOT_RUN_WARNING =
    QStringLiteral("The file holds macros: none of them was run, and they are not part of the new document.");

const QString DIAGRAM_UNREADABLE_WARNING = QStringLiteral(
    "The words of a diagram (SmartArt) could not be read and are not on the page. Copy them from the "
    "original file.");

bool has_local_name(const xmlNode* Node, const char* Name) {
    return Node != nullptr && Node->type == XML_ELEMENT_NODE && xmlStrcmp(Node->name, BAD_CAST Name) == 0;
}

// The text of every a:t below Element, in order.
void add_drawing_text(xmlNode* Element, QString& Text) {
    for (xmlNode* Child = Element->children; Child != nullptr; Child = Child->next) {
        if (has_local_name(Child, "t")) {
            Text += docx_reader::element_text(Child);
        } else if (has_local_name(Child, "br")) {
            Text += u' ';
        } else if (Child->type == XML_ELEMENT_NODE) {
            add_drawing_text(Child, Text);
        }
    }
}

// Whether the element is a diagram (SmartArt) a drawing's graphic data places: its
// dgm:relIds, or a drawing canvas Word 2007 saved (lc:lockedCanvas, whose shapes hold their
// words in place).
bool is_placed_diagram(const xmlNode* Node) {
    return (has_local_name(Node, "relIds") || has_local_name(Node, "lockedCanvas")) &&
           has_local_name(Node->parent, "graphicData");
}

// The elements a paragraph places that Is picks (is_placed_diagram, is_placed_chart), each
// once, in document order; those of its text boxes left out.
void collect_placed(xmlNode* Parent, bool (*Is)(const xmlNode*), QList<xmlNode*>& Found) {
    for (xmlNode* Child = Parent->children; Child != nullptr; Child = Child->next) {
        if (Child->type != XML_ELEMENT_NODE || docx_reader::is_w(Child, "txbxContent")) {
            continue;
        }
        if (Is(Child)) {
            Found << Child;
        } else {
            collect_placed(Child, Is, Found);
        }
    }
}

// The lines of the shapes' text bodies below Element (a canvas, a group of shapes), in order:
// a line for each of their paragraphs that holds words.
void add_shape_lines(xmlNode* Element, QStringList& Lines) {
    for (xmlNode* Child = Element->children; Child != nullptr; Child = Child->next) {
        if (Child->type != XML_ELEMENT_NODE) {
            continue;
        }
        if (has_local_name(Child, "p") && has_local_name(Child->parent, "txBody")) {
            QString Words;
            add_drawing_text(Child, Words);
            if (const QString Trimmed = collapse_whitespace(trim_unicode(Words)); !Trimmed.isEmpty()) {
                Lines << Trimmed;
            }
        } else {
            add_shape_lines(Child, Lines);
        }
    }
}

// The lines of each diagram data part the load() running on this thread has read, by part:
// a diagram placed again is not read again.
thread_local QHash<QString, QStringList> DiagramLines;

// The words of the diagrams a paragraph places, a line for each paragraph of their points,
// from each diagram's data part: the points of the writer's, in the data's order; the
// connections between them and the points of the layout hold none. A data part that cannot
// be read is told in Warnings.
QStringList diagram_paragraphs(xmlNode* Paragraph, const DocxDocument& Document, QStringList& Warnings) {
    QStringList Lines;
    QList<xmlNode*> Diagrams;
    collect_placed(Paragraph, is_placed_diagram, Diagrams);
    for (xmlNode* Diagram : std::as_const(Diagrams)) {
        if (has_local_name(Diagram, "lockedCanvas")) {
            add_shape_lines(Diagram, Lines);
            continue;
        }
        const std::optional<QString> Id = docx_reader::ns_attribute(Diagram, "dm", R_NS);
        const std::optional<QString> Part = Id ? Document.related_part(*Id) : std::nullopt;
        if (!Part) {
            continue;
        }
        if (const auto Known = DiagramLines.constFind(*Part); Known != DiagramLines.cend()) {
            Lines << *Known;
            continue;
        }
        QStringList& Read = DiagramLines[*Part];
        XmlDocument Data;
        try {
            Data = docx_reader::parse_part(Document.part_bytes(*Part), *Part);
        } catch (const DocxPackageError&) {
            pdf_layout_reader::_warn(Warnings, DIAGRAM_UNREADABLE_WARNING);
            continue;
        }
        xmlNode* Root = xmlDocGetRootElement(Data.get());
        for (xmlNode* List = Root != nullptr ? Root->children : nullptr; List != nullptr; List = List->next) {
            if (!has_local_name(List, "ptLst")) {
                continue;
            }
            for (xmlNode* Point = List->children; Point != nullptr; Point = Point->next) {
                xmlChar* Type = has_local_name(Point, "pt") ? xmlGetProp(Point, BAD_CAST "type") : nullptr;
                const QString Kind =
                    Type != nullptr ? QString::fromUtf8(reinterpret_cast<const char*>(Type)) : QString();
                xmlFree(Type);
                if (!has_local_name(Point, "pt") || Kind == u"parTrans" || Kind == u"sibTrans" || Kind == u"pres") {
                    continue;
                }
                for (xmlNode* Text = Point->children; Text != nullptr; Text = Text->next) {
                    for (xmlNode* Line = has_local_name(Text, "t") ? Text->children : nullptr; Line != nullptr;
                         Line = Line->next) {
                        QString Words;
                        if (has_local_name(Line, "p")) {
                            add_drawing_text(Line, Words);
                        }
                        if (const QString Trimmed = collapse_whitespace(trim_unicode(Words)); !Trimmed.isEmpty()) {
                            Read << Trimmed;
                        }
                    }
                }
            }
        }
        Lines << Read;
    }
    return Lines;
}

// A paragraph block for each line of the paragraph's diagrams.
QList<Block> diagram_blocks(xmlNode* Paragraph, const DocxDocument& Document, QStringList& Warnings) {
    QList<Block> Blocks;
    for (const QString& Line : diagram_paragraphs(Paragraph, Document, Warnings)) {
        Blocks << _text_block(QStringLiteral("paragraph"), {Run{.Text = Line}});
    }
    return Blocks;
}

const QString CHART_AS_TABLE_WARNING = QStringLiteral(
    "A chart landed as a table of its figures, after its title where it has one: the import does not draw charts. "
    "Open the original file to see it drawn.");

// Whether the element is a chart a drawing's graphic data places (c:chart).
bool is_placed_chart(const xmlNode* Node) {
    return has_local_name(Node, "chart") && has_local_name(Node->parent, "graphicData");
}

// The most points of one series a chart's table takes; a cache that claims more is read in
// the order of its points.
constexpr int MOST_CHART_POINTS = 10000;

// The points of a series' name, categories or values (c:tx, c:cat, c:val, c:xVal, c:yVal):
// the cached or literal points by their index, a point the cache leaves out empty, each as
// the chart shows it (chart_figure); a name written as c:v alone is its one point.
QStringList chart_points(xmlNode* Data) {
    if (Data == nullptr) {
        return {};
    }
    xmlNode* Cache = nullptr;
    QList<xmlNode*> Pending{Data};
    while (!Pending.isEmpty() && Cache == nullptr) {
        xmlNode* Node = Pending.takeFirst();
        for (xmlNode* Child = Node->children; Child != nullptr; Child = Child->next) {
            if (has_local_name(Child, "strCache") || has_local_name(Child, "numCache") ||
                has_local_name(Child, "strLit") || has_local_name(Child, "numLit") || has_local_name(Child, "lvl")) {
                Cache = Child;
                break;
            }
            if (has_local_name(Child, "v") && Node == Data) {
                return {collapse_whitespace(trim_unicode(docx_reader::element_text(Child)))};
            }
            if (Child->type == XML_ELEMENT_NODE) {
                Pending << Child;
            }
        }
    }
    if (Cache == nullptr) {
        return {};
    }
    QString FormatCode;
    int Count = -1;
    QList<std::pair<int, QString>> Points;
    for (xmlNode* Child = Cache->children; Child != nullptr; Child = Child->next) {
        if (has_local_name(Child, "formatCode")) {
            FormatCode = docx_reader::element_text(Child);
        } else if (has_local_name(Child, "ptCount")) {
            xmlChar* Value = xmlGetProp(Child, BAD_CAST "val");
            Count = Value != nullptr ? QString::fromUtf8(reinterpret_cast<const char*>(Value)).toInt() : -1;
            xmlFree(Value);
        } else if (has_local_name(Child, "pt")) {
            xmlChar* Index = xmlGetProp(Child, BAD_CAST "idx");
            bool IsIndex = false;
            const int At =
                Index != nullptr ? QString::fromUtf8(reinterpret_cast<const char*>(Index)).toInt(&IsIndex) : -1;
            xmlFree(Index);
            QString Text;
            for (xmlNode* Value = Child->children; Value != nullptr; Value = Value->next) {
                if (has_local_name(Value, "v")) {
                    Text = docx_reader::element_text(Value);
                }
            }
            Points.append({IsIndex ? At : -1, Text});
        }
    }
    const bool IsIndexed = Count >= 0 && Count <= MOST_CHART_POINTS &&
                           std::all_of(Points.cbegin(), Points.cend(), [Count](const std::pair<int, QString>& Point) {
                               return Point.first >= 0 && Point.first < Count;
                           });
    QStringList Out;
    if (IsIndexed) {
        Out.resize(Count);
    }
    for (const auto& [At, Text] : std::as_const(Points)) {
        const QString Shown = chart_figure(collapse_whitespace(trim_unicode(Text)), FormatCode);
        if (IsIndexed) {
            Out[At] = Shown;
        } else if (Out.size() < MOST_CHART_POINTS) {
            Out << Shown;
        }
    }
    return Out;
}

// A chart as its words and figures: its title, and its series as a table, a column of
// figures under each series' name, a row for each category.
struct ChartFigures {
    QString Title;
    QList<QStringList> Rows;  // the header row of names first; empty for a chart of no figures
};

// The charts a paragraph places, read from their chart parts; a part that cannot be read
// gives none.
QList<ChartFigures> paragraph_charts(xmlNode* Paragraph, const DocxDocument& Document) {
    QList<xmlNode*> Charts;
    collect_placed(Paragraph, is_placed_chart, Charts);
    QList<ChartFigures> Out;
    for (xmlNode* Chart : std::as_const(Charts)) {
        const std::optional<QString> Id = docx_reader::ns_attribute(Chart, "id", R_NS);
        const std::optional<QString> Part = Id ? Document.related_part(*Id) : std::nullopt;
        if (!Part) {
            continue;
        }
        XmlDocument Data;
        try {
            Data = docx_reader::parse_part(Document.part_bytes(*Part), *Part);
        } catch (const DocxPackageError&) {
            continue;
        }
        ChartFigures Figures;
        QList<xmlNode*> Series;
        QList<xmlNode*> Pending{xmlDocGetRootElement(Data.get())};
        while (!Pending.isEmpty()) {
            xmlNode* Node = Pending.takeFirst();
            for (xmlNode* Child = Node != nullptr ? Node->children : nullptr; Child != nullptr; Child = Child->next) {
                if (has_local_name(Child, "title") && has_local_name(Node, "chart")) {
                    // Typed as rich text, or taken from a cell of the chart's data.
                    QString Words;
                    add_drawing_text(Child, Words);
                    for (xmlNode* Text = Child->children; Text != nullptr && Words.isEmpty(); Text = Text->next) {
                        if (has_local_name(Text, "tx")) {
                            Words = chart_points(Text).join(u' ');
                        }
                    }
                    Figures.Title = collapse_whitespace(trim_unicode(Words));
                } else if (has_local_name(Child, "ser")) {
                    Series << Child;
                } else if (Child->type == XML_ELEMENT_NODE && !has_local_name(Child, "extLst")) {
                    Pending << Child;
                }
            }
        }
        QStringList Names{QString()};
        QStringList Categories;
        QList<QStringList> Values;
        for (xmlNode* Each : std::as_const(Series)) {
            xmlNode* Name = nullptr;
            xmlNode* Category = nullptr;
            xmlNode* Value = nullptr;
            xmlNode* Size = nullptr;
            for (xmlNode* Child = Each->children; Child != nullptr; Child = Child->next) {
                if (has_local_name(Child, "tx")) {
                    Name = Child;
                } else if (has_local_name(Child, "cat") || has_local_name(Child, "xVal")) {
                    Category = Child;
                } else if (has_local_name(Child, "val") || has_local_name(Child, "yVal")) {
                    Value = Child;
                } else if (has_local_name(Child, "bubbleSize")) {
                    Size = Child;
                }
            }
            if (Categories.isEmpty()) {
                Categories = chart_points(Category);
            }
            const QString SeriesName = chart_points(Name).join(u' ');
            Names << SeriesName;
            Values << chart_points(Value);
            // A bubble chart's third figure, each bubble's size, in a column of its own.
            if (Size != nullptr) {
                Names << (SeriesName.isEmpty() ? QString() : SeriesName + u' ') + QStringLiteral("(bubble size)");
                Values << chart_points(Size);
            }
        }
        qsizetype RowCount = Categories.size();
        for (const QStringList& Column : std::as_const(Values)) {
            RowCount = std::max(RowCount, Column.size());
        }
        if (RowCount > 0) {
            Figures.Rows << Names;
            for (qsizetype Row = 0; Row < RowCount; ++Row) {
                QStringList Cells{Categories.value(Row)};
                for (const QStringList& Column : std::as_const(Values)) {
                    Cells << Column.value(Row);
                }
                Figures.Rows << Cells;
            }
        }
        if (!Figures.Title.isEmpty() || !Figures.Rows.isEmpty()) {
            Out << Figures;
        }
    }
    return Out;
}

// The blocks of the charts a paragraph places: each one's title as a paragraph, its figures
// as a table under it; told in Warnings.
QList<Block> chart_blocks(xmlNode* Paragraph, const DocxDocument& Document, QStringList& Warnings, int& Charts) {
    QList<Block> Blocks;
    for (const ChartFigures& Chart : paragraph_charts(Paragraph, Document)) {
        pdf_layout_reader::_warn(Warnings, CHART_AS_TABLE_WARNING);
        if (!Chart.Title.isEmpty()) {
            Blocks << _text_block(QStringLiteral("paragraph"), {Run{.Text = Chart.Title}});
        }
        if (Chart.Rows.isEmpty()) {
            continue;
        }
        Block Table;
        Table.Kind = QStringLiteral("table");
        bool IsMarked = false;
        for (const QStringList& Row : Chart.Rows) {
            QStringList Cells;
            for (const QString& Cell : Row) {
                Cells << Cell.toHtmlEscaped();
                // Its first words carry the mark of a chart's table, so a donor's form keeps
                // it apart from the tables the writer fills.
                if (!IsMarked && !Cell.isEmpty()) {
                    Cells.last().prepend(QStringLiteral("<a name=\"") + CHART_ANCHOR_PREFIX +
                                         QString::number(++Charts) + QStringLiteral("\"></a>"));
                    IsMarked = true;
                }
            }
            Table.Rows << Cells;
        }
        Table.HasHeaderRow = true;
        Blocks << Table;
    }
    return Blocks;
}

// What a refusal of a file that no word processor wrote ends with.
const QString HARMFUL_FILE_ADVICE = QStringLiteral(" It may be damaged, or made to harm programs that open it.");

// The Word file at FilePath, opened; each way it fails to open is refused with a
// ProposalImportError that tells what would help.
DocxDocument open_word_file(const QString& FilePath) {
    try {
        // A document too long to import is refused from its text, before its tree is built.
        return DocxDocument::open(FilePath, refuse_past_limit_unparsed);
    } catch (const DocxInflatedError& Error) {
        // Its own sentence says what is wrong; no smaller file would help.
        std::throw_with_nested(ProposalImportError(QStringLiteral("This Word file cannot be imported: ") +
                                                   Error.message() + HARMFUL_FILE_ADVICE));
    } catch (const DocxTooDeepError& Error) {
        // Neither re-saving nor splitting mends a file no word processor wrote.
        std::throw_with_nested(ProposalImportError(QStringLiteral("This Word file cannot be imported. ") +
                                                   Error.message() + HARMFUL_FILE_ADVICE));
    } catch (const DocxTooLargeError& Error) {
        std::throw_with_nested(ProposalImportError(
            QStringLiteral("This Word file is too large to import: %1. Split it into smaller files and import "
                           "each one.")
                .arg(Error.message())));
    } catch (const DocxReadError& Error) {
        // The reason stands inside the parentheses without a full stop of its own.
        QString Reason = Error.message();
        while (Reason.endsWith(u'.')) {
            Reason.chop(1);
        }
        std::throw_with_nested(ProposalImportError(
            QStringLiteral("This Word file could not be read (%1). If it was saved by an older version of Word, open "
                           "it and re-save it as .docx.")
                .arg(Reason)));
    }
}

// A document too long to import is refused with its size before any block is made. Else
// the walk counts its blocks as it makes them (pictures and the cells of a long table may
// take it past MAX_IMPORT_BLOCKS) and stops at the first one past the limit.
void refuse_past_limit(const QList<std::pair<xmlNode*, bool>>& Children, const DocxDocument& Document) {
    if (const std::optional<qsizetype> Count = block_count_past_limit(Children, Document)) {
        throw ProposalImportError(too_many_blocks_message(*Count));
    }
}

void warn_of_cell_pictures(QStringList& Warnings, qsizetype PicturesFromCells) {
    if (PicturesFromCells == 1) {
        Warnings.append(QStringLiteral("A picture that stood in a table cell now stands right after its table."));
    } else if (PicturesFromCells > 1) {
        Warnings.append(QStringLiteral("%1 pictures that stood in table cells now stand right after their tables.")
                            .arg(PicturesFromCells));
    }
}

// A cover page's title control (bound to the document's title) names the proposal when the
// file's properties do not: its value, else empty.
QString title_control_value(const QList<FormField>& FormFields) {
    for (const FormField& Field : FormFields) {
        if (Field.Label.compare(u"title", Qt::CaseInsensitive) == 0 && !Field.Value.isEmpty()) {
            return Field.Value;
        }
    }
    return {};
}

// The lines of the headers or footers (Kind: "headerReference" or "footerReference") of every
// section, each once.
QStringList running_lines(const DocxDocument& Document, const char* Kind) {
    static const docx_reader::XPathQuery PARAGRAPHS(".//w:p");
    QStringList Lines;
    for (xmlNode* Root : Document.margin_part_roots(Kind)) {
        for (xmlNode* Paragraph : PARAGRAPHS.nodes(Root)) {
            const QString Line = trim_unicode(docx_reader::paragraph_text(Paragraph));
            if (!Line.isEmpty() && !Lines.contains(Line)) {
                Lines.append(Line);
            }
        }
    }
    return Lines;
}

// The proposal the walk's blocks make, with the first section's furniture and the file's
// author and content controls.
ImportedProposal word_proposal(const DocxDocument& Document, const QList<Block>& Blocks, const QString& Title,
                               const QList<FormField>& FormFields, const QStringList& Warnings,
                               const QString& FilePath) {
    const auto [HeaderText, FooterText, ShowPageNumbers] = _docx_header_footer(Document);
    ResultFurniture Furniture = _docx_margins(Document);
    Furniture.HeaderText = HeaderText;
    Furniture.FooterText = FooterText;
    Furniture.ShowPageNumbers = ShowPageNumbers;
    ImportedProposal Result = _build_result(Blocks, Title, FilePath, Warnings, Furniture);
    Result.FileKind = KIND_DOCX;
    Result.Author = Document.core_author();
    Result.FormFields = FormFields;
    Result.ReadablePath = FilePath;
    Result.HeaderLines = running_lines(Document, "headerReference");
    Result.FooterLines = running_lines(Document, "footerReference");
    return Result;
}

// The refusal of a file without words in its body: one whose words all stand in its headers
// and footers is told where they are, as it is no scanned image.
QString no_text_message(const DocxDocument& Document) {
    // Lines of figures only (a page number, a date) make no words of a writer's: a scanned
    // file numbers its pages too.
    QStringList Lines = running_lines(Document, "headerReference") + running_lines(Document, "footerReference");
    Lines.removeIf([](const QString& Line) {
        return std::none_of(Line.cbegin(), Line.cend(), [](QChar Character) { return Character.isLetter(); });
    });
    if (Lines.isEmpty()) {
        return NO_TEXT_MESSAGE;
    }
    constexpr qsizetype LINES_SHOWN = 3;
    QStringList Quoted;
    for (const QString& Line : Lines.mid(0, LINES_SHOWN)) {
        Quoted.append(QStringLiteral("\u201C") + Line + QStringLiteral("\u201D"));
    }
    return QStringLiteral("That Word file has no text in its body: its only words are in its headers and footers (") +
           Quoted.join(QStringLiteral(", ")) + (Lines.size() > LINES_SHOWN ? QStringLiteral(", \u2026") : QString()) +
           QStringLiteral("). Put the proposal's text in the body of the file, save it and import it again.");
}

}  // namespace

// One walk of the body in document order: the blocks of its paragraphs and tables, each
// with the page it stands on, its page breaks, and the notes landed at the end of the
// sections that refer to them. Pictures left out and the like are told in Warnings.
class DocxProposalImporter::BodyWalk {
public:
    BodyWalk(const DocxDocument& Document, QStringList& Warnings)
        : _document(Document),
          _warnings(Warnings),
          _numbering_formats(_docx_numbering_formats(Document)),
          _numbers(Document),
          _notes(read_notes(Document)) {}

    // The blocks of the body's Children (_docx_body_children), which the walk may be
    // stopped in (throw_if_interrupted) and refused past MAX_IMPORT_BLOCKS (ImportBlockTally).
    QList<Block> blocks(const QList<std::pair<xmlNode*, bool>>& Children) {
        _note_numbers = mark_note_references(Children, _notes);
        for (const auto& [Element, IsInControl] : Children) {
            throw_if_interrupted();
            _add_element(Element, IsInControl);
        }
        _land_notes();
        if (_note_pictures == 1) {
            _warnings.append(
                QStringLiteral("A picture in a footnote or an endnote was left out: a note lands as its words."));
        } else if (_note_pictures > 1) {
            _warnings.append(
                QStringLiteral("%1 pictures in footnotes or endnotes were left out: a note lands as its words.")
                    .arg(_note_pictures));
        }
        return std::move(_blocks);
    }
    // The first paragraph in Word's Title style, else the first of the title lines that open
    // the document (_follow_opening): the title when the file names none.
    const QString& title_line() const { return _title_line; }
    // How many pictures the walk took out of table cells to stand after their tables.
    qsizetype pictures_from_cells() const { return _pictures_from_cells; }

private:
    // A body paragraph's or table's blocks placed after those before it, with its page breaks.
    void _add_element(xmlNode* Element, bool IsInControl) {
        QList<Block> NewBlocks;
        bool IsExplicitBreak = false;
        bool IsBreakAfter = false;
        if (docx_reader::is_w(Element, "p")) {
            const auto [IsExplicit, IsRendered] = _docx_page_break_flags(Element);
            IsBreakAfter = IsExplicit && ends_in_page_break(Element);
            IsExplicitBreak = IsExplicit && !IsBreakAfter;
            if ((IsExplicitBreak || IsRendered) && !_blocks.isEmpty()) {
                ++_page_number;
            }
            NewBlocks = _body_paragraph_blocks(Element);
        } else if (docx_reader::is_w(Element, "tbl")) {
            NewBlocks = _table_blocks(Element);
        } else {
            return;
        }
        if (NewBlocks.isEmpty()) {
            // An explicit break whose paragraph kept no block passes to the next kept block.
            _is_break_pending = _is_break_pending || (IsExplicitBreak && !_blocks.isEmpty());
            return;
        }
        const qsizetype First = _blocks.size();
        _append(std::move(NewBlocks), Element, IsInControl, IsExplicitBreak);
        _follow_opening(Element, First);
        if (IsBreakAfter) {
            ++_page_number;
            _is_break_pending = true;
        }
    }

    // Whether Line, Paragraph's only block, may be one of the document's title lines: a bold
    // line centred on the page, guessed a heading by its look alone, that numbers and names
    // no section.
    bool _is_title_line_guess(xmlNode* Paragraph, const Block& Line) const {
        return Line.Kind == u"heading" && Line.Align == u"center" && !_docx_heading_level(Paragraph, _document) &&
               !_numbering_depth(Line.PlainText) && !_standard_heading_level(Line.PlainText);
    }

    // The document's opening, from the blocks of Element on (First on): old Word files give
    // their title as bold centred lines with empty paragraphs between them, each heading
    // nothing but, maybe, the last. Those over nothing are the document's title, kept in their
    // look as its first paragraphs; the last heads the text that follows it, if any, and one
    // line alone stays the heading it is.
    void _follow_opening(xmlNode* Element, qsizetype First) {
        if (!_is_opening) {
            return;
        }
        if (_blocks.size() == First + 1 && docx_reader::is_w(Element, "p") &&
            _is_title_line_guess(Element, _blocks.last())) {
            _opening_lines.append(First);
            return;
        }
        _is_opening = false;
        if (_opening_lines.size() < 2) {
            return;
        }
        if (_blocks[First].Kind != u"heading") {
            _opening_lines.removeLast();
        }
        for (const qsizetype Index : std::as_const(_opening_lines)) {
            _blocks[Index].Kind = QStringLiteral("paragraph");
            _blocks[Index].Level = 0;
        }
        if (_title_line.isEmpty()) {
            _title_line = _blocks[_opening_lines.first()].PlainText;
        }
    }

    // A body paragraph's blocks, with the diagrams it draws and the text boxes it anchors.
    QList<Block> _body_paragraph_blocks(xmlNode* Paragraph) {
        QList<Block> NewBlocks =
            _paragraph_blocks(Paragraph, _document, _numbering_formats, _warnings, _pictures, _numbers.next(Paragraph));
        const QString StyleName = trim_unicode(DocxDocument::style_name(_document.paragraph_style(Paragraph)));
        if (_title_line.isEmpty() && StyleName.compare(u"title", Qt::CaseInsensitive) == 0) {
            _title_line = trim_unicode(docx_reader::paragraph_text(Paragraph));
        }
        for (Block& Item : NewBlocks) {
            if (Item.Kind == u"paragraph") {
                _apply_docx_spacing(Item, Paragraph, _document);
            }
        }
        NewBlocks.append(diagram_blocks(Paragraph, _document, _warnings));
        NewBlocks.append(chart_blocks(Paragraph, _document, _warnings, _charts));
        NewBlocks.append(_text_box_blocks(Paragraph));
        return NewBlocks;
    }

    // A table, then the pictures its cells hold: a cell's text is all it keeps in the table.
    QList<Block> _table_blocks(xmlNode* Table) {
        QList<Block> CellPictures;
        QList<Block> Out = {_table_block(Table, _document, _warnings, _pictures, CellPictures)};
        _pictures_from_cells += CellPictures.size();
        Out.append(CellPictures);
        return Out;
    }

    // The text boxes a paragraph anchors come in after it, as paragraphs and tables of their
    // own, those in the box's content controls among them (a cover page's title and
    // subtitle), and so do the boxes those anchor.
    QList<Block> _text_box_blocks(xmlNode* Anchor) {
        QList<Block> Out;
        for (xmlNode* Box : docx_reader::text_boxes(Anchor)) {
            for (const auto& [Child, IsInBoxControl] : _docx_body_children(Box)) {
                if (docx_reader::is_w(Child, "p")) {
                    Out.append(_paragraph_blocks(Child, _document, _numbering_formats, _warnings, _pictures));
                    Out.append(diagram_blocks(Child, _document, _warnings));
                    Out.append(chart_blocks(Child, _document, _warnings, _charts));
                    Out.append(_text_box_blocks(Child));
                } else if (docx_reader::is_w(Child, "tbl")) {
                    Out.append(_table_blocks(Child));
                }
            }
        }
        return Out;
    }

    // NewBlocks, of Element, on the current page: the pending break before the first, the
    // notes of the section a heading closes before it, and Element's note marks taken on.
    void _append(QList<Block> NewBlocks, xmlNode* Element, bool IsInControl, bool IsExplicitBreak) {
        for (Block& Item : NewBlocks) {
            Item.SourcePage = _page_number;
            Item.IsFormField = IsInControl;
        }
        if (IsExplicitBreak || _is_break_pending) {
            NewBlocks.first().PageBreakBefore = true;
            _is_break_pending = false;
        }
        if (NewBlocks.first().Kind == QStringLiteral("heading")) {
            _land_notes();
        }
        if (!_notes.is_empty()) {
            collect_note_references(Element, _notes, _pending_notes);
        }
        BlocksMade += NewBlocks.size();
        _tally.add(NewBlocks);
        _blocks.append(std::move(NewBlocks));
    }

    // The notes referred to since the last landing, as paragraphs on the last block's page.
    void _land_notes() {
        const int Page = _blocks.isEmpty() ? _page_number : _blocks.last().SourcePage;
        for (xmlNode* Reference : std::as_const(_pending_notes)) {
            _note_pictures += _notes.pictures_of(Reference);
            Block Note = _text_block(QStringLiteral("paragraph"), {Run{.Text = QStringLiteral("Note %1: %2")
                                                                                   .arg(_note_numbers.value(Reference))
                                                                                   .arg(_notes.text_of(Reference))}});
            Note.SourcePage = Page;
            _blocks.append(Note);
        }
        _pending_notes.clear();
    }

    const DocxDocument& _document;
    QStringList& _warnings;
    int _charts = 0;  // the charts landed so far, each table marked with its number
    const DocxListKinds _numbering_formats;
    DocxNumbering _numbers;
    DocxPictures _pictures;
    // Footnotes and endnotes land as notes at the end of the section that refers to them,
    // numbered as their marks in the text are.
    const DocxNotes _notes;
    QHash<xmlNode*, int> _note_numbers;
    QList<xmlNode*> _pending_notes;
    // The pictures of the notes landed, which their words land without.
    int _note_pictures = 0;
    QList<Block> _blocks;
    ImportBlockTally _tally;
    int _page_number = 1;
    bool _is_break_pending = false;
    // While every block so far may be a title line (_follow_opening): those lines' indexes.
    bool _is_opening = true;
    QList<qsizetype> _opening_lines;
    QString _title_line;
    qsizetype _pictures_from_cells = 0;
};

qsizetype DocxProposalImporter::blocks_made_for_tests() {
    return BlocksMade;
}

qsizetype DocxProposalImporter::main_parts_streamed_for_tests() {
    return MainPartsStreamed;
}

namespace {

// Whether Bytes is a web archive (a page and its files as MIME parts, as Word saves .mht).
bool is_web_archive(const QByteArray& Bytes) {
    return Bytes.left(2048).toLower().contains("mime-version:");
}

// Text in quoted-printable: "=3D" an equals sign, "=" at a line's end no break.
QByteArray quoted_printable(const QByteArray& Text) {
    QByteArray Decoded;
    Decoded.reserve(Text.size());
    for (qsizetype At = 0; At < Text.size(); ++At) {
        if (Text.at(At) != '=') {
            Decoded += Text.at(At);
        } else if (Text.mid(At + 1, 2) == "\r\n") {
            At += 2;
        } else if (Text.mid(At + 1, 1) == "\n") {
            At += 1;
        } else {
            bool IsHex = false;
            const int Byte = Text.mid(At + 1, 2).toInt(&IsHex, 16);
            Decoded += IsHex ? char(Byte) : '=';
            At += IsHex ? 2 : 0;
        }
    }
    return Decoded;
}

// The page of a web archive: its first part of HTML, decoded; empty when it holds none.
QByteArray web_archive_page(const QByteArray& Archive) {
    static const QRegularExpression BOUNDARY(QStringLiteral(R"(boundary\s*=\s*"?([^";\r\n]+))"),
                                             QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch Match = BOUNDARY.match(QString::fromLatin1(Archive.left(4096)));
    if (!Match.hasMatch()) {
        return {};
    }
    const QByteArray Marker = "--" + Match.captured(1).toLatin1();
    for (qsizetype Start = Archive.indexOf(Marker); Start >= 0;) {
        const qsizetype Next = Archive.indexOf(Marker, Start + Marker.size());
        const QByteArray Part = Archive.mid(Start + Marker.size(), Next < 0 ? -1 : Next - Start - Marker.size());
        Start = Next;
        const bool IsCrLf = Part.indexOf("\r\n\r\n") >= 0;
        const qsizetype HeadEnd = Part.indexOf(IsCrLf ? "\r\n\r\n" : "\n\n");
        const QByteArray Headers = Part.left(HeadEnd).toLower();
        if (HeadEnd < 0 || !Headers.contains("text/html")) {
            continue;
        }
        const QByteArray Body = Part.mid(HeadEnd + (IsCrLf ? 4 : 2));
        if (Headers.contains("quoted-printable")) {
            return quoted_printable(Body);
        }
        return Headers.contains("base64") ? QByteArray::fromBase64(Body) : Body;
    }
    return {};
}

// The web pages the body embeds whole (w:altChunk), in the body's order; those of no content
// left out.
QList<QByteArray> embedded_pages(const DocxDocument& Document) {
    QList<QByteArray> Pages;
    for (xmlNode* Child = Document.body() != nullptr ? Document.body()->children : nullptr; Child != nullptr;
         Child = Child->next) {
        const std::optional<QString> Id =
            docx_reader::is_w(Child, "altChunk") ? docx_reader::ns_attribute(Child, "id", R_NS) : std::nullopt;
        const std::optional<QString> Part = Id ? Document.related_part(*Id) : std::nullopt;
        if (!Part) {
            continue;
        }
        const QByteArray Bytes = Document.part_bytes(*Part);
        const QByteArray Page = is_web_archive(Bytes) ? web_archive_page(Bytes) : Bytes;
        if (!Page.trimmed().isEmpty()) {
            Pages.append(Page);
        }
    }
    return Pages;
}

}  // namespace

ImportedProposal DocxProposalImporter::load() {
    const DocxDocument Document = open_word_file(FilePath);
    DiagramLines.clear();
    const auto ForgetDiagrams = qScopeGuard([] { DiagramLines.clear(); });
    QStringList Warnings;
    BodyWalk Walk(Document, Warnings);
    const QList<std::pair<xmlNode*, bool>> Children = _docx_body_children(Document.body());
    refuse_past_limit(Children, Document);
    join_paragraphs_into_next(Children);
    join_section_numbers_into_titles(Children, Document);
    QList<Block> Blocks = Walk.blocks(Children);
    warn_of_cell_pictures(Warnings, Walk.pictures_from_cells());
    const QList<FormField> FormFields = _docx_content_controls(Document.body());
    const QString TitleLine = Walk.title_line().isEmpty() ? title_control_value(FormFields) : Walk.title_line();
    if (Document.has_related_part(QStringLiteral("/vbaProject"))) {
        Warnings.append(MACROS_NOT_RUN_WARNING);
    }
    _drop_leading_empty(Blocks);
    _demote_contents_entries(Blocks);
    if (Blocks.isEmpty()) {
        if (QList<QByteArray> Pages = embedded_pages(Document); !Pages.isEmpty()) {
            throw DocxEmbeddedPages(no_text_message(Document), std::move(Pages));
        }
        throw ProposalImportError(no_text_message(Document));
    }
    const QString Title =
        Document.core_title().isEmpty() && !TitleLine.isEmpty() ? TitleLine : _title(Document, Blocks);
    return word_proposal(Document, Blocks, Title, FormFields, Warnings, FilePath);
}

namespace {

// An image block for each picture the paragraph places, in order.
QList<Block> picture_blocks(xmlNode* Paragraph, const DocxDocument& Document, QStringList& Warnings,
                            DocxPictures& Pictures) {
    QList<Block> Blocks;
    QStringList Descriptions;
    QList<int> Heights;
    const QList<ImageEntry> Placed =
        _paragraph_images(Paragraph, Document, Warnings, Pictures, &Descriptions, &Heights);
    for (qsizetype Index = 0; Index < Placed.size(); ++Index) {
        Block Picture;
        Picture.Kind = QStringLiteral("image");
        Picture.ImageUri = Placed.at(Index).first;
        Picture.ImageWidthPx = Placed.at(Index).second;
        // Its drawn height too: a frame that stands for it takes its shape.
        Picture.ImageHeightPx = Heights.value(Index);
        Picture.ImageDescription = Descriptions.value(Index);
        Blocks.append(Picture);
    }
    return Blocks;
}

}  // namespace

QList<Block> DocxProposalImporter::_paragraph_blocks(_xmlNode* Paragraph, const DocxDocument& Document,
                                                     const DocxListKinds& NumberingFormats, QStringList& Warnings,
                                                     DocxPictures& Pictures, const QString& ListNumber) {
    QList<Block> Blocks = picture_blocks(Paragraph, Document, Warnings, Pictures);
    // An object's frame is followed by the words its picture shows.
    if (const QStringList ObjectLines = _object_text_lines(Paragraph, Document); !ObjectLines.isEmpty()) {
        for (const QString& Line : ObjectLines) {
            Blocks.append(_text_block(QStringLiteral("paragraph"), {Run{.Text = Line}}));
        }
        pdf_layout_reader::_warn(Warnings, OBJECT_TEXT_WARNING);
    }
    const QString Text = trim_unicode(docx_reader::paragraph_text(Paragraph));
    if (Text.isEmpty()) {
        return Blocks;
    }
    const QList<Run> Runs = _docx_runs(Paragraph, Document);
    const QString Align = _docx_alignment(Paragraph, Document);
    // The document's title lines stay paragraphs in their own look: a heading on the first
    // page then leaves them to the cover, and the outline never lists them as sections.
    const bool IsTitleLine = _is_docx_title_style(Paragraph, Document);
    std::optional<int> SourceHeadingLevel = IsTitleLine ? std::nullopt : _docx_heading_level(Paragraph, Document);
    HeadingSource Source = HeadingSource::Style;
    // Bold words Word marks with a bullet are an item of their list, however short.
    if (!SourceHeadingLevel && !IsTitleLine && _looks_like_heading_run(Paragraph, Text) &&
        _docx_list_kind(Paragraph, Document, NumberingFormats).Kind != u"bullet") {
        SourceHeadingLevel = 2;
        Source = HeadingSource::Guess;
    }
    if (SourceHeadingLevel) {
        // The number Word draws from its numbering is the heading's own ("3.2 Approach"),
        // and sets its depth as a typed number would.
        QList<Run> Numbered = Runs;
        QString Heading = Text;
        if (!ListNumber.isEmpty() && !Text.startsWith(ListNumber)) {
            Run Number = Runs.isEmpty() ? Run{} : Runs.first();
            Number.Text = ListNumber + u' ';
            Numbered.prepend(Number);
            Heading = ListNumber + u' ' + Text;
        }
        Blocks.append(_text_block(QStringLiteral("heading"), Numbered,
                                  _resolve_heading_level(Heading, *SourceHeadingLevel, Source), Align));
        Blocks.last().IsRightToLeft = _docx_is_right_to_left(Paragraph, Document);
        return Blocks;
    }
    DocxListItem List = _docx_list_kind(Paragraph, Document, NumberingFormats);
    if (List.Kind.isEmpty() && BULLET_LINE_PATTERN->match(Text).hasMatch() &&
        !_is_docx_code(Paragraph, Document, Runs)) {
        List.Kind = QStringLiteral("bullet");
    }
    if (!List.Kind.isEmpty()) {
        Blocks.append(_text_block(List.Kind, _strip_list_marker(Runs), 0, Align));
        Blocks.last().ListLevel = List.Level;
    } else {
        Blocks.append(_text_block(QStringLiteral("paragraph"), Runs, 0, Align));
    }
    Blocks.last().IsRightToLeft = _docx_is_right_to_left(Paragraph, Document);
    return Blocks;
}

namespace {

// A cell's shading as "#rrggbb" (its w:shd fill), or empty when it has none, Word's "auto"
// or white, which is no shading on a page.
QString cell_fill(xmlNode* Cell) {
    static const QRegularExpression HEX(QStringLiteral("^[0-9A-Fa-f]{6}$"));
    for (xmlNode* Properties : docx_reader::w_children(Cell, "tcPr")) {
        for (xmlNode* Shading : docx_reader::w_children(Properties, "shd")) {
            const QString Fill = docx_reader::w_attribute(Shading, "fill").value_or(QString());
            if (HEX.match(Fill).hasMatch() && Fill.compare(QStringLiteral("FFFFFF"), Qt::CaseInsensitive) != 0) {
                return QLatin1Char('#') + Fill.toLower();
            }
        }
    }
    return {};
}

// The formula that works a cell's figure out: the instruction of the first field of Word's
// in the cell's own paragraphs that starts with "=" ("=SUM(ABOVE)"), simple or in a run's
// parts; empty for a cell without one. A table nested in the cell holds formulas of its own.
QString cell_formula(xmlNode* Cell) {
    QString Instruction;
    bool IsInInstruction = false;
    std::function<QString(xmlNode*)> walk = [&](xmlNode* Parent) -> QString {
        for (xmlNode* Child = Parent->children; Child != nullptr; Child = Child->next) {
            if (Child->type != XML_ELEMENT_NODE || docx_reader::is_w(Child, "tbl")) {
                continue;
            }
            if (docx_reader::is_w(Child, "fldSimple")) {
                const QString Simple = docx_reader::w_attribute(Child, "instr").value_or(QString()).trimmed();
                if (Simple.startsWith(QLatin1Char('='))) {
                    return Simple;
                }
            } else if (docx_reader::is_w(Child, "fldChar")) {
                const QString Type = docx_reader::w_attribute(Child, "fldCharType").value_or(QString());
                if (Type == u"begin") {
                    Instruction.clear();
                    IsInInstruction = true;
                } else if (IsInInstruction) {
                    IsInInstruction = false;
                    if (Instruction.trimmed().startsWith(QLatin1Char('='))) {
                        return Instruction.trimmed();
                    }
                }
                continue;
            } else if (docx_reader::is_w(Child, "instrText")) {
                if (IsInInstruction) {
                    Instruction += docx_reader::element_text(Child);
                }
                continue;
            }
            if (QString Found = walk(Child); !Found.isEmpty()) {
                return Found;
            }
        }
        return {};
    };
    return walk(Cell);
}

// What the table being read may still take, the tables nested in its cells among them: the
// cells its landing makes (each merged cell once), up to the block limit, and grid places, up
// to the most that so many cells can cover (each row lands one cell at least and holds no
// more places than a Word table's widest grid), so the grid of a small file of long rows of
// cells merged down stops there. Set while an outermost table is read.
struct TableBudget {
    qsizetype Places = MAX_IMPORT_BLOCKS * MAX_TABLE_GRID_COLUMNS;
    qsizetype Cells = MAX_IMPORT_BLOCKS;
};
thread_local std::optional<TableBudget> TableLeft;

// The cells a table's landing makes of its grid: each place that Spans (cell_spans of the
// grid) does not mark covered, and one for a row that makes none of its own.
qsizetype landed_cells(const QList<QList<xmlNode*>>& Grid, const QList<QStringList>& Spans) {
    qsizetype Cells = 0;
    for (qsizetype Row = 0; Row < Grid.size(); ++Row) {
        const QStringList RowSpans = Spans.value(Row);
        Cells += std::max<qsizetype>(Grid.at(Row).size() - RowSpans.count(QStringLiteral("-")), 1);
    }
    return Cells;
}

// What a cell holds, into Html: its paragraphs' runs (in content controls, custom XML and the
// text boxes its paragraphs anchor, at any depth too) joined with a space, and each table
// nested in it as a table of its own, its cells apart, where it stands among them.
// NestedTable reads a table inside the cell; CellParagraph is called on each paragraph the
// cell holds at any depth, those of its nested tables' cells left to NestedTable.
void add_cell_content(xmlNode* Parent, const DocxDocument& Document, QList<Run>& Runs, QString& Html,
                      const std::function<Block(xmlNode*)>& NestedTable,
                      const std::function<void(xmlNode*)>& CellParagraph, QStringList& Warnings) {
    for (xmlNode* Child = Parent != nullptr ? Parent->children : nullptr; Child != nullptr; Child = Child->next) {
        if (docx_reader::is_w(Child, "p")) {
            CellParagraph(Child);
            if (!Runs.isEmpty() && !trim_unicode(docx_reader::paragraph_text(Child)).isEmpty()) {
                Runs.append(Run{.Text = QStringLiteral(" ")});
            }
            Runs.append(_docx_runs(Child, Document));
            // The diagrams and text boxes the paragraph anchors hold words of the cell too.
            for (const QString& Line : diagram_paragraphs(Child, Document, Warnings)) {
                Runs.append(Run{.Text = QStringLiteral(" ")});
                Runs.append(Run{.Text = Line});
            }
            // A chart in a cell: its title and figures, row by row, as words of the cell.
            for (const ChartFigures& Chart : paragraph_charts(Child, Document)) {
                pdf_layout_reader::_warn(Warnings, CHART_AS_TABLE_WARNING);
                QStringList Words{Chart.Title};
                for (const QStringList& Row : Chart.Rows) {
                    Words << Row;
                }
                Runs.append(Run{.Text = QStringLiteral(" ")});
                Runs.append(Run{.Text = collapse_whitespace(trim_unicode(Words.join(u' ')))});
            }
            for (xmlNode* Box : docx_reader::text_boxes(Child)) {
                add_cell_content(Box, Document, Runs, Html, NestedTable, CellParagraph, Warnings);
            }
        } else if (docx_reader::is_w(Child, "tbl")) {
            Html += _cell_html(Runs);
            Runs.clear();
            Html += _table_html(NestedTable(Child));
        } else if (docx_reader::is_w(Child, "sdt")) {
            add_cell_content(docx_reader::w_child(Child, "sdtContent"), Document, Runs, Html, NestedTable,
                             CellParagraph, Warnings);
        } else if (docx_reader::is_w(Child, "customXml")) {
            add_cell_content(Child, Document, Runs, Html, NestedTable, CellParagraph, Warnings);
        }
    }
}

}  // namespace

Block DocxProposalImporter::_table_block(_xmlNode* Table, const DocxDocument& Document, QStringList& Warnings,
                                         DocxPictures& Pictures, QList<Block>& CellPictures) {
    Block Result;
    Result.Kind = QStringLiteral("table");
    QList<QList<xmlNode*>> Grid;
    // A table whose grid, with those of the tables nested in it, holds more places than an
    // import's cells can cover is refused before its grid is whole; one whose cells are more
    // than an import takes, once its grid is read, before its cells are.
    const bool IsOutermost = !TableLeft.has_value();
    if (IsOutermost) {
        TableLeft = TableBudget{};
    }
    const auto Reset = qScopeGuard([IsOutermost] {
        if (IsOutermost) {
            TableLeft.reset();
        }
    });
    try {
        Grid = docx_table_grid(Table, TableLeft->Places);
    } catch (const DocxTableTooLongError&) {
        throw ProposalImportError(too_many_blocks_message());
    } catch (const DocxTableTooWideError& Error) {
        std::throw_with_nested(ProposalImportError(
            QStringLiteral("This Word file cannot be imported. ") + Error.message() +
            QStringLiteral(" Split that table into narrower ones in the file, save it and import it again.")));
    }
    for (const QList<xmlNode*>& Row : std::as_const(Grid)) {
        TableLeft->Places -= Row.size();
    }
    Result.CellSpans = cell_spans(Grid);
    TableLeft->Cells -= landed_cells(Grid, Result.CellSpans);
    if (TableLeft->Cells < 0) {
        throw ProposalImportError(too_many_blocks_message());
    }
    for (qsizetype RowIndex = 0; RowIndex < Grid.size(); ++RowIndex) {
        const QList<xmlNode*>& Row = Grid.at(RowIndex);
        QStringList Cells;
        QStringList Fills;
        for (xmlNode* Cell : Row) {
            Fills.append(cell_fill(Cell));
        }
        Result.CellFills.append(Fills);
        for (qsizetype Column = 0; Column < Row.size(); ++Column) {
            xmlNode* Cell = Row.at(Column);
            // The grid repeats a cell for each column it spans and each row it is merged
            // down over; its text belongs in its first place only, and the places it covers
            // stay empty (CellSpans merges them again in the editor).
            const bool IsMergedDown =
                RowIndex > 0 && Column < Grid.at(RowIndex - 1).size() && Grid.at(RowIndex - 1).at(Column) == Cell;
            if ((Column > 0 && Row.at(Column - 1) == Cell) || IsMergedDown) {
                Cells.append(QString());
                continue;
            }
            QList<Run> CellRuns;
            QString CellHtml;
            add_cell_content(
                Cell, Document, CellRuns, CellHtml,
                [&](xmlNode* Nested) { return _table_block(Nested, Document, Warnings, Pictures, CellPictures); },
                [&](xmlNode* Paragraph) {
                    CellPictures.append(picture_blocks(Paragraph, Document, Warnings, Pictures));
                },
                Warnings);
            Cells.append(CellHtml + _cell_html(CellRuns));
            if (const QString Formula = cell_formula(Cell); !Formula.isEmpty()) {
                while (Result.CellFormulas.size() <= RowIndex) {
                    Result.CellFormulas.append(QStringList());
                }
                while (Result.CellFormulas[RowIndex].size() < Column) {
                    Result.CellFormulas[RowIndex].append(QString());
                }
                Result.CellFormulas[RowIndex].append(Formula);
            }
        }
        Result.Rows.append(Cells);
    }
    Result.HasHeaderRow = !Grid.isEmpty() && _docx_row_is_bold(Grid.first());
    Result.ColumnWidths = _percentages(column_widths(Table));
    return Result;
}

QString DocxProposalImporter::_title(const DocxDocument& Document, const QList<Block>& Blocks) {
    const QString CoreTitle = Document.core_title();
    if (!CoreTitle.isEmpty()) {
        return CoreTitle;
    }
    if (const QString Cover = _cover_title(Blocks); !Cover.isEmpty()) {
        return Cover;
    }
    // A Contents page's heading names the page, never the proposal.
    for (const Block& Item : Blocks) {
        if (Item.Kind == u"heading" && !is_contents_heading_text(Item.PlainText)) {
            return Item.PlainText;
        }
    }
    return QString();
}

QString DocxProposalImporter::_cover_title(const QList<Block>& Blocks) {
    // A cover: the first page ends with a page break before any heading, and holds a few short
    // lines (pictures aside), a title, a subtitle, a name, a date. Its first line is the title.
    // A first page of sentences (a covering letter) or with fields to fill (a form) is no cover.
    constexpr int MOST_COVER_LINES = 6;
    constexpr int MOST_COVER_LINE_WORDS = 20;
    QString First;
    int Lines = 0;
    for (const Block& Item : Blocks) {
        if (Item.PageBreakBefore) {
            return First;
        }
        if (Item.Kind == u"image" || Item.PlainText.isEmpty()) {
            continue;
        }
        if (Item.Kind != u"paragraph" || Item.IsFormField || ++Lines > MOST_COVER_LINES ||
            Item.PlainText.split(u' ', Qt::SkipEmptyParts).size() > MOST_COVER_LINE_WORDS) {
            return QString();
        }
        if (First.isEmpty()) {
            First = Item.PlainText;
        }
    }
    // No page break: a document of one page has no cover.
    return QString();
}
