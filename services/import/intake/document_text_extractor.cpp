/*
 * Turns a .docx or .pdf into one string, from a path or from bytes already in memory. Both entries
 * of a format meet in one helper, docx_text or pdf_text, so the same document gives the same text
 * either way. The Word side walks the XML tree of the main part; the PDF side hands the bytes to
 * the page reader and rewords its errors for the writer. Nothing is kept between calls.
 */
#include "services/import/intake/document_text_extractor.h"

#include <libxml/tree.h>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include "services/import/docx/docx_reader.h"
#include "services/import/intake/proposal_import.h"
#include "services/import/pdf_layout/pdf_layout_reader.h"
#include "services/package/docx_package.h"
#include "services/package/docx_table_grid.h"
#include "utils/text_utils.h"

namespace {

const QString DOCUMENT_PART = QStringLiteral("word/document.xml");

// Compares the namespace address and not the prefix, so a file that binds another prefix to it
// still matches. A null node or an element without a namespace is simply no match.
bool is_w(const xmlNode* Node, const char* Name) {
    return Node != nullptr && Node->type == XML_ELEMENT_NODE && Node->ns != nullptr &&
           xmlStrcmp(Node->ns->href, BAD_CAST W_NS) == 0 && xmlStrcmp(Node->name, BAD_CAST Name) == 0;
}

QString paragraph_text(xmlNode* Paragraph) {
    return docx_reader::paragraph_text(Paragraph);
}

// The cell's own paragraphs; a table nested in it is not part of its text.
QString cell_text(xmlNode* Cell) {
    QStringList Paragraphs;
    for (xmlNode* Child = Cell->children; Child != nullptr; Child = Child->next) {
        if (is_w(Child, "p")) {
            Paragraphs.append(paragraph_text(Child));
        }
    }
    return Paragraphs.join(u'\n');
}

QString docx_text(const DocxPackage& Package) {
    // Document owns the tree. Body, Tables and the cells below are bare pointers into it, so it
    // must outlive both loops; only the copied text leaves the function.
    const XmlDocument Document = parse_package_xml(Package.read_part(DOCUMENT_PART), DOCUMENT_PART);
    xmlNode* Body = nullptr;
    for (xmlNode* Child = xmlDocGetRootElement(Document.get())->children; Child != nullptr; Child = Child->next) {
        if (is_w(Child, "body")) {
            Body = Child;
        }
    }
    QStringList Parts;
    // Tables wait here until the body walk ends: paragraph A, a table with cells x and y, then
    // paragraph B come out as A, B, x, y.
    QList<xmlNode*> Tables;
    for (const auto& [Element, InControl] : proposal_import::_docx_body_children(Body)) {
        if (is_w(Element, "p")) {
            const QString Text = paragraph_text(Element);
            if (!trim_unicode(Text).isEmpty()) {
                Parts.append(Text);
            }
        } else if (is_w(Element, "tbl")) {
            Tables.append(Element);
        }
    }
    // Every cell after every paragraph, so a call's prose reads as one run of text.
    for (xmlNode* Table : Tables) {
        for (const QList<xmlNode*>& Row : docx_table_grid(Table)) {
            for (xmlNode* Cell : Row) {
                const QString Text = trim_unicode(cell_text(Cell));
                if (!Text.isEmpty()) {
                    Parts.append(Text);
                }
            }
        }
    }
    return Parts.join(u'\n');
}

// Reads the pages of the PDF in Bytes within the proposal import's bounds (memory, page tree,
// page count, time per page and in total); Label names it in messages.
QString pdf_text(const QByteArray& Bytes, std::optional<int> MaxPages, const QString& Label) {
    try {
        return read_pdf_page_texts(Bytes, MaxPages.value_or(MAX_PDF_PAGES)).join(u'\n');
    } catch (const PdfLayoutError& Error) {
        // The page reader throws one error type for every failure, so a locked file is told apart
        // by its exact message. The reader and this test must go on sharing the constant, or a
        // locked file gets the general wording below.
        if (Error.message() == ENCRYPTED_MESSAGE) {
            throw PdfTextError(QStringLiteral("%1 is locked with a password. Open it in a PDF viewer, save an "
                                              "unlocked copy and import that.")
                                   .arg(Label));
        }
        // Both values go into one arg call, which fills them in a single pass; with chained calls
        // a file name holding "%2" would be taken for the second placeholder.
        throw PdfTextError(QStringLiteral("%1 could not be read as a PDF: %2").arg(Label, Error.message()));
    }
}

QByteArray file_bytes(const QString& FilePath) {
    QFile File(FilePath);
    if (!File.open(QIODevice::ReadOnly)) {
        // Only the PDF path reads through here, so a failed open is raised as that path's own
        // error type.
        throw PdfTextError(QStringLiteral("Could not open %1: %2").arg(FilePath, File.errorString()));
    }
    return File.readAll();
}

}  // namespace

namespace document_text_extractor {

QString _extract_from_docx(const QString& FilePath) {
    return docx_text(DocxPackage::open(FilePath));
}

QString docx_text_of_bytes(const QByteArray& Bytes) {
    return docx_text(DocxPackage::open_bytes(Bytes));
}

QString _extract_from_pdf(const QString& FilePath, std::optional<int> MaxPages) {
    return pdf_text(file_bytes(FilePath), MaxPages, QFileInfo(FilePath).fileName());
}

QString pdf_text_of_bytes(const QByteArray& Bytes, std::optional<int> MaxPages) {
    // Bytes carry no file name, so this label takes its place at the start of the error sentences.
    return pdf_text(Bytes, MaxPages, QStringLiteral("This document"));
}

}  // namespace document_text_extractor

QString extract_text(const QString& FilePath) {
    const QString Extension = lower_extension(FilePath);
    if (Extension == u".docx") {
        return document_text_extractor::_extract_from_docx(FilePath);
    }
    if (Extension == u".pdf") {
        // No page limit is passed, so pdf_text falls back to MAX_PDF_PAGES.
        return document_text_extractor::_extract_from_pdf(FilePath);
    }
    // Has its own branch ahead of the general refusal so that the message can offer the writer a
    // way on.
    if (Extension == u".doc") {
        throw UnsupportedDocumentError(QStringLiteral(
            "Legacy .doc files are not supported. Please save the file as .docx or .pdf, or use Paste & Auto-fill "
            "instead."));
    }
    throw UnsupportedDocumentError(QStringLiteral("Unsupported file type: ") + Extension);
}
