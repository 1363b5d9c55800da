#include "services/import/doc/document_text_extractor.h"
#include "services/import/base/word_count.h"
#include "utils/file_extension.h"
#include "utils/text_patterns.h"

#include <libxml/tree.h>
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <exception>
#include <limits>
#include <optional>
#include <utility>

#include "services/import/docx/docx_reader.h"
#include "services/import/docx/proposal_import.h"
#include "services/import/pdf_layout/pdf_laid_out_words.h"
#include "services/import/pdf_layout/pdf_layout_reader.h"
#include "services/package/docx_package.h"
#include "services/package/docx_table_grid.h"
#include "utils/interruption.h"
#include "utils/list_marks.h"
#include "utils/text_utils.h"

namespace {

bool is_w(const xmlNode* Node, const char* Name) {
    return Node != nullptr && Node->type == XML_ELEMENT_NODE && Node->ns != nullptr &&
           xmlStrcmp(Node->ns->href, BAD_CAST W_NS) == 0 && xmlStrcmp(Node->name, BAD_CAST Name) == 0;
}

// A call's text is read for its facts: a hyphen that must not break is a hyphen, and one
// that only marks where a word may break is no character.
QString paragraph_text(xmlNode* Paragraph) {
    return docx_reader::paragraph_text(Paragraph).replace(QChar(0x2011), u'-').remove(QChar(0x00AD));
}

xmlNode* child_w(xmlNode* Node, const char* Name) {
    for (xmlNode* Child = Node == nullptr ? nullptr : Node->children; Child != nullptr; Child = Child->next) {
        if (is_w(Child, Name)) {
            return Child;
        }
    }
    return nullptr;
}

// Whether a paragraph is an item of a numbered or bulleted list: Word keeps the mark in
// the paragraph's numbering, not in its text.
bool is_list_item(xmlNode* Paragraph) {
    xmlNode* Properties = child_w(Paragraph, "pPr");
    if (child_w(Properties, "numPr") != nullptr) {
        return true;
    }
    xmlNode* Style = child_w(Properties, "pStyle");
    if (Style == nullptr) {
        return false;
    }
    xmlChar* Value = xmlGetNsProp(Style, BAD_CAST "val", BAD_CAST W_NS);
    const QString Name = Value == nullptr ? QString() : QString::fromUtf8(reinterpret_cast<const char*>(Value));
    xmlFree(Value);
    return Name.startsWith(u"List", Qt::CaseInsensitive) && !Name.contains(u"Table", Qt::CaseInsensitive);
}

// The cell's own paragraphs, joined by Separator; a table nested in it is not part of its text.
// The paragraphs' texts below Parent, in order: its own, those in content controls and
// custom XML around them, and each cell of a table nested in it, once.
void append_cell_paragraphs(xmlNode* Parent, QStringList& Paragraphs) {
    for (xmlNode* Child = Parent != nullptr ? Parent->children : nullptr; Child != nullptr; Child = Child->next) {
        if (is_w(Child, "p")) {
            const QString Text = trim_unicode(paragraph_text(Child));
            if (!Text.isEmpty()) {
                Paragraphs.append(Text);
            }
        } else if (is_w(Child, "tbl") || is_w(Child, "tr") || is_w(Child, "tc") || is_w(Child, "customXml")) {
            append_cell_paragraphs(Child, Paragraphs);
        } else if (is_w(Child, "sdt")) {
            append_cell_paragraphs(docx_reader::w_child(Child, "sdtContent"), Paragraphs);
        }
    }
}

QString cell_text(xmlNode* Cell, QStringView Separator) {
    QStringList Paragraphs;
    append_cell_paragraphs(Cell, Paragraphs);
    return Paragraphs.join(Separator);
}

// One line a row, its cells (each once, however many grid columns it spans) joined by a
// tab; a row of one cell keeps that cell's paragraphs on lines of their own. Rows stop being
// read once their text is longer than MaxCharacters.
QStringList table_rows(xmlNode* Table, qsizetype MaxCharacters) {
    QStringList Rows;
    qsizetype Characters = 0;
    for (const QList<xmlNode*>& Row : docx_table_grid(Table)) {
        if (Characters > MaxCharacters) {
            break;
        }
        QList<xmlNode*> Cells;
        for (xmlNode* Cell : Row) {
            if (Cells.isEmpty() || Cells.back() != Cell) {
                Cells.append(Cell);
            }
        }
        QStringList Texts;
        for (xmlNode* Cell : Cells) {
            const QString Text = cell_text(Cell, Cells.size() == 1 ? QStringView(u"\n") : QStringView(u" "));
            if (!Text.isEmpty()) {
                Texts.append(Text);
            }
        }
        if (!Texts.isEmpty()) {
            Rows.append(Texts.join(u'\t'));
            Characters += Rows.last().size() + 1;
        }
    }
    return Rows;
}

xmlNode* body_of(const XmlDocument& Document) {
    xmlNode* Body = nullptr;
    for (xmlNode* Child = xmlDocGetRootElement(Document.get())->children; Child != nullptr; Child = Child->next) {
        if (is_w(Child, "body")) {
            Body = Child;
        }
    }
    return Body;
}

// The body in reading order, as a person pasting it would give it: a blank line between
// paragraphs, list items with a mark and on consecutive lines, each table row on a line.
// The body stops being read once the text is longer than MaxCharacters.
QString docx_text(const DocxPackage& Package, qsizetype MaxCharacters = std::numeric_limits<qsizetype>::max()) {
    const QString MainPart = Package.main_part();
    const XmlDocument Document = docx_reader::parse_part(Package.read_part(MainPart), MainPart);
    xmlNode* Body = body_of(Document);
    enum class Block { None, Paragraph, List, Table };
    QString Text;
    Block Previous = Block::None;
    const auto Add = [&](Block Kind, const QString& Part) {
        if (Previous != Block::None) {
            Text += Kind == Previous && Kind != Block::Paragraph ? QStringLiteral("\n") : QStringLiteral("\n\n");
        }
        Text += Part;
        Previous = Kind;
    };
    for (const auto& [Element, InControl] : proposal_import::_docx_body_children(Body)) {
        if (Text.size() > MaxCharacters) {
            break;
        }
        if (is_w(Element, "p")) {
            const QString Part = paragraph_text(Element);
            if (trim_unicode(Part).isEmpty()) {
                continue;
            }
            if (is_list_item(Element)) {
                Add(Block::List, QStringLiteral("- ") + trim_unicode(Part));
            } else {
                Add(Block::Paragraph, Part);
            }
        } else if (is_w(Element, "tbl")) {
            const QStringList Rows = table_rows(Element, MaxCharacters - Text.size());
            if (!Rows.isEmpty()) {
                Add(Block::Table, Rows.join(u'\n'));
            }
        }
    }
    return Text;
}

// A list mark that the PDF's text puts on a line of its own ("1." above "Drought-tolerant
// seeds") goes back before its item. The bullets of the Symbol and Wingdings fonts that Word and
// LibreOffice lists use come out of the PDF as characters of the private use area, a box in
// any other font: they become the bullet itself.
QString with_list_marks_joined(const QString& PageText) {
    static const QRegularExpression LONE_MARK = text_pattern(
        QStringLiteral("(?m)^[ \\t]*(\\d{1,2}[.)]|[%1])[ \\t]*\\n[ \\t]*(?=\\S)").arg(QStringView(LIST_BULLET_MARKS)));
    static const QRegularExpression SYMBOL_BULLET =
        text_pattern(QStringLiteral("(?m)^([ \\t]*)[%1](?=[ \\t])").arg(QStringView(SYMBOL_FONT_BULLET_MARKS)));
    return QString(PageText)
        .replace(LONE_MARK, QStringLiteral("\\1 "))
        .replace(SYMBOL_BULLET, QStringLiteral("\\1\u2022"));
}

// A reader's message as a sentence of its own: a clause ("there are …", no full stop at its
// end) gets a capital and a full stop; a sentence stays as written.
QString as_sentence(const QString& Message) {
    QString Sentence = trim_unicode(Message);
    if (Sentence.isEmpty() || Sentence.endsWith(u'.')) {
        return Sentence;
    }
    Sentence[0] = Sentence.at(0).toUpper();
    return Sentence + u'.';
}

// Each of Pages, the plain text of the PDF in Bytes, with its words spaced as the layout
// reading of its page spaces them, and that reading; Pages as they are, and no reading, when
// the layout reading fails (past its bounds, say) or they hold no text to space. A reading
// asked to stop stops.
std::optional<PdfLayoutResult> space_as_laid_out(const QByteArray& Bytes, QStringList& Pages) {
    if (std::all_of(Pages.cbegin(), Pages.cend(), [](const QString& Page) { return trim_unicode(Page).isEmpty(); })) {
        return std::nullopt;
    }
    try {
        PdfLayoutResult Layout = read_pdf_layout_from_bytes(Bytes, 0, static_cast<int>(Pages.size()));
        for (qsizetype Index = 0; Index < std::min(Pages.size(), Layout.Pages.size()); ++Index) {
            Pages[Index] = with_laid_out_words(Pages.at(Index), Layout.Pages.at(Index));
        }
        return Layout;
    } catch (const ReadInterrupted&) {
        throw;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

enum class Spacing { AsPlainText, AsLaidOut };

// Reads the pages of the PDF in Bytes within the proposal import's bounds (memory, page tree,
// page count, time per page and in total); Label names it in messages. AsLaidOut gives the
// words as the layout reading spaces them (a call's text, read for its fields); AsPlainText
// gives MuPDF's plain text alone (the import's check of its own reading); the layout reading
// it spaced them by goes to LayoutRead when one is given.
QString pdf_text(const QByteArray& Bytes, std::optional<int> MaxPages, const QString& Label,
                 std::optional<qsizetype> MaxCharacters, Spacing Words,
                 std::optional<PdfLayoutResult>* LayoutRead = nullptr) {
    try {
        QStringList Pages = read_pdf_page_texts(Bytes, MaxPages.value_or(MAX_PDF_PAGES),
                                                MaxCharacters.value_or(std::numeric_limits<qsizetype>::max()));
        if (Words == Spacing::AsLaidOut) {
            std::optional<PdfLayoutResult> Layout = space_as_laid_out(Bytes, Pages);
            if (LayoutRead != nullptr) {
                *LayoutRead = std::move(Layout);
            }
        }
        for (QString& Page : Pages) {
            Page = with_list_marks_joined(Page);
        }
        return Pages.join(u'\n');
    } catch (const PdfRefusedError& Error) {
        throw DocumentRefusedError(as_sentence(Error.message()));
    } catch (const PdfLayoutError& Error) {
        if (Error.message() == ENCRYPTED_MESSAGE) {
            throw PdfTextError(QStringLiteral("%1 is locked with a password. Open it in a PDF viewer, save an "
                                              "unlocked copy and import that.")
                                   .arg(Label));
        }
        throw PdfTextError(QStringLiteral("%1 could not be read as a PDF: %2").arg(Label, Error.message()));
    }
}

QByteArray file_bytes(const QString& FilePath) {
    QFile File(FilePath);
    if (!File.open(QIODevice::ReadOnly)) {
        throw PdfTextError(QStringLiteral("Could not open %1: %2").arg(FilePath, File.errorString()));
    }
    return File.readAll();
}

}  // namespace

namespace document_text_extractor {

QString _extract_from_docx(const QString& FilePath, std::optional<qsizetype> MaxCharacters) {
    return docx_text(DocxPackage::open(FilePath), MaxCharacters.value_or(std::numeric_limits<qsizetype>::max()));
}

qsizetype docx_grid_word_count(const QString& FilePath) {
    const DocxPackage Package = DocxPackage::open(FilePath);
    const QString MainPart = Package.main_part();
    const XmlDocument Document = docx_reader::parse_part(Package.read_part(MainPart), MainPart);
    qsizetype Words = 0;
    for (const auto& [Element, InControl] : proposal_import::_docx_body_children(body_of(Document))) {
        if (is_w(Element, "p")) {
            Words += whitespace_word_count(paragraph_text(Element));
        } else if (is_w(Element, "tbl")) {
            // A merged cell is one cell, as the reference counts it, however many grid
            // places it covers: a logical framework of merged objectives would otherwise
            // count its objectives twice and fail a faithful reading.
            QSet<xmlNode*> Counted;
            for (const QList<xmlNode*>& Row : docx_table_grid(Element)) {
                for (xmlNode* Cell : Row) {
                    if (!Counted.contains(Cell)) {
                        Counted.insert(Cell);
                        Words += whitespace_word_count(cell_text(Cell, u"\n"));
                    }
                }
            }
        }
    }
    // The footnotes and endnotes, which the import lands as notes and the source's reading
    // counts.
    for (const auto& [Part, NoteName] : {std::pair(QStringLiteral("word/footnotes.xml"), "footnote"),
                                         std::pair(QStringLiteral("word/endnotes.xml"), "endnote")}) {
        if (!Package.has_part(Part)) {
            continue;
        }
        const XmlDocument Notes = docx_reader::parse_part(Package.read_part(Part), Part);
        xmlNode* Root = Notes ? xmlDocGetRootElement(Notes.get()) : nullptr;
        for (xmlNode* Note = Root == nullptr ? nullptr : Root->children; Note != nullptr; Note = Note->next) {
            // Notes with a type are the separators Word draws above the notes.
            if (is_w(Note, NoteName) && !docx_reader::w_attribute(Note, "type")) {
                for (xmlNode* Paragraph : docx_reader::child_paragraphs(Note)) {
                    Words += whitespace_word_count(paragraph_text(Paragraph));
                }
            }
        }
    }
    return Words;
}

QString docx_text_of_bytes(const QByteArray& Bytes) {
    return docx_text(DocxPackage::open_bytes(Bytes));
}

QString _extract_from_pdf(const QString& FilePath, std::optional<int> MaxPages,
                          std::optional<qsizetype> MaxCharacters) {
    return pdf_text(file_bytes(FilePath), MaxPages, QFileInfo(FilePath).fileName(), MaxCharacters,
                    Spacing::AsPlainText);
}

QString pdf_text_of_bytes(const QByteArray& Bytes, std::optional<int> MaxPages) {
    return pdf_text(Bytes, MaxPages, QStringLiteral("This document"), std::nullopt, Spacing::AsLaidOut);
}

}  // namespace document_text_extractor

DocumentText extract_text_and_layout(const QString& FilePath) {
    const QString Extension = lower_extension(FilePath);
    // A Word template and a macro-enabled document hold a document's text as a .docx does.
    if (Extension == u".docx" || Extension == u".dotx" || Extension == u".docm" || Extension == u".dotm") {
        try {
            return {document_text_extractor::_extract_from_docx(FilePath, MAX_CALL_DOCUMENT_CHARS)
                        .left(MAX_CALL_DOCUMENT_CHARS + 1),
                    std::nullopt};
        } catch (const DocxPackageError& Error) {
            // What the package refuses for what it holds; damage passes on as it is.
            if (dynamic_cast<const DocxTableTooWideError*>(&Error) != nullptr ||
                dynamic_cast<const DocxTableTooLongError*>(&Error) != nullptr ||
                dynamic_cast<const DocxXmlTooDeepError*>(&Error) != nullptr ||
                dynamic_cast<const DocxPartTooLargeError*>(&Error) != nullptr) {
                throw DocumentRefusedError(as_sentence(Error.message()));
            }
            throw;
        }
    }
    if (Extension == u".pdf") {
        DocumentText Read;
        Read.Text = pdf_text(file_bytes(FilePath), std::nullopt, QFileInfo(FilePath).fileName(),
                             MAX_CALL_DOCUMENT_CHARS, Spacing::AsLaidOut, &Read.Layout)
                        .left(MAX_CALL_DOCUMENT_CHARS + 1);
        return Read;
    }
    if (Extension == u".doc") {
        throw UnsupportedDocumentError(QStringLiteral(
            "Legacy .doc files are not supported. Please save the file as .docx or .pdf, or use Paste & Auto-fill "
            "instead."));
    }
    throw UnsupportedDocumentError(QStringLiteral("Unsupported file type: ") + Extension);
}

QString extract_text(const QString& FilePath) {
    return extract_text_and_layout(FilePath).Text;
}
