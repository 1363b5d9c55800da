/*
 * Turns a Word or PDF grant call into one plain string, with pieces parted by line breaks.
 * extract_text picks the reader by file extension, while the functions ending in _of_bytes take
 * content already in memory. Both routes meet in docx_text, which walks the document's XML tree,
 * or pdf_text, which runs MuPDF page by page. PDF failures leave as PdfTextError, and extensions
 * without a reader as UnsupportedDocumentError.
 */
#include "services/grant_call/document_text_extractor.h"

#include <libxml/tree.h>
#include <mupdf/pdf.h>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include "services/document/docx_package.h"
#include "services/document/docx_table_grid.h"
#include "services/document/mu_context.h"
#include "services/import/docx_reader.h"
#include "services/import/proposal_import.h"
#include "utils/text_utils.h"

namespace {

const QString DOCUMENT_PART = QStringLiteral("word/document.xml");

// Compares the namespace address rather than the prefix, so an element matches whatever prefix the
// document binds to W_NS. The null tests come first because a node without a namespace has no href
// to read.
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
    const XmlDocument Document = parse_package_xml(Package.read_part(DOCUMENT_PART), DOCUMENT_PART);
    xmlNode* Body = nullptr;
    for (xmlNode* Child = xmlDocGetRootElement(Document.get())->children; Child != nullptr; Child = Child->next) {
        if (is_w(Child, "body")) {
            Body = Child;
        }
    }
    QStringList Parts;
    QList<xmlNode*> Tables;
    for (const auto& [Element, InControl] : proposal_import::_docx_body_children(Body)) {
        if (is_w(Element, "p")) {
            const QString Text = paragraph_text(Element);
            // Trimming only decides whether the paragraph is blank; the text is kept with its own
            // outer spaces, unlike cell text below.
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

// Reads the pages of the PDF in Bytes; Label names it in messages.
QString pdf_text(const QByteArray& Bytes, std::optional<int> MaxPages, const QString& Label) {
    MuContext Mu;
    fz_context* Ctx = Mu.Ctx;
    QStringList Pages;
    QString Failure;
    bool IsLocked = false;
    fz_stream* Stream = nullptr;
    pdf_document* Document = nullptr;
    fz_page* Page = nullptr;
    fz_stext_page* Text = nullptr;
    fz_buffer* Buffer = nullptr;
    // MuPDF leaves fz_try by a long jump, after which a local changed inside the block may hold a
    // stale value. fz_var guards those that the clean-up and the check after it read.
    fz_var(Stream);
    fz_var(Document);
    fz_var(Page);
    fz_var(Text);
    fz_var(Buffer);
    fz_var(IsLocked);
    fz_try(Ctx) {
        // The stream reads straight from Bytes without copying, so Bytes must outlive it; the
        // stream is dropped before this function returns.
        Stream = fz_open_memory(Ctx, reinterpret_cast<const unsigned char*>(Bytes.constData()),
                                static_cast<size_t>(Bytes.size()));
        Document = pdf_open_document_with_stream(Ctx, Stream);
        if (pdf_needs_password(Ctx, Document)) {
            // Set before the throw, since the catch block keeps only a message and the locked case
            // needs its own wording.
            IsLocked = true;
            fz_throw(Ctx, FZ_ERROR_GENERIC, "password");
        }
        int Count = pdf_count_pages(Ctx, Document);
        if (MaxPages) {
            // A negative limit counts as zero and gives an empty result; a limit of 5 on a 3-page
            // file reads 3 pages.
            Count = std::min(Count, std::max(0, *MaxPages));
        }
        for (int Number = 0; Number < Count; ++Number) {
            Page = fz_load_page(Ctx, &Document->super, Number);
            Text = fz_new_stext_page_from_page(Ctx, Page, nullptr);
            Buffer = fz_new_buffer_from_stext_page(Ctx, Text);
            unsigned char* Data = nullptr;
            const size_t Size = fz_buffer_storage(Ctx, Buffer, &Data);
            Pages.append(QString::fromUtf8(reinterpret_cast<const char*>(Data), static_cast<qsizetype>(Size)));
            fz_drop_buffer(Ctx, Buffer);
            // Each pointer is cleared once dropped because fz_always drops it again. If loading
            // the next page failed with the old pointer still set, it would be released twice;
            // dropping null does nothing.
            Buffer = nullptr;
            fz_drop_stext_page(Ctx, Text);
            Text = nullptr;
            fz_drop_page(Ctx, Page);
            Page = nullptr;
        }
    }
    fz_always(Ctx) {
        fz_drop_buffer(Ctx, Buffer);
        fz_drop_stext_page(Ctx, Text);
        fz_drop_page(Ctx, Page);
        pdf_drop_document(Ctx, Document);
        fz_drop_stream(Ctx, Stream);
    }
    fz_catch(Ctx) {
        Failure = QString::fromUtf8(fz_caught_message(Ctx));
    }
    // The C++ exceptions are thrown only after the MuPDF block has ended and released its objects.
    // The lock is tested first because it fills Failure too, with the bare word "password".
    if (IsLocked) {
        throw PdfTextError(QStringLiteral("%1 is locked with a password. Open it in a PDF viewer, save an unlocked "
                                          "copy and import that.")
                               .arg(Label));
    }
    if (!Failure.isEmpty()) {
        throw PdfTextError(QStringLiteral("%1 could not be read as a PDF: %2").arg(Label, Failure));
    }
    return Pages.join(u'\n');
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

QString _extract_from_docx(const QString& FilePath) {
    return docx_text(DocxPackage::open(FilePath));
}

QString docx_text_of_bytes(const QByteArray& Bytes) {
    return docx_text(DocxPackage::open_bytes(Bytes));
}

QString _extract_from_pdf(const QString& FilePath, std::optional<int> MaxPages) {
    // Messages about the PDF's content show just the file name, while a failure to open the file
    // shows the full path.
    return pdf_text(file_bytes(FilePath), MaxPages, QFileInfo(FilePath).fileName());
}

QString pdf_text_of_bytes(const QByteArray& Bytes, std::optional<int> MaxPages) {
    return pdf_text(Bytes, MaxPages, QStringLiteral("This document"));
}

}  // namespace document_text_extractor

QString extract_text(const QString& FilePath) {
    const QString Extension = lower_extension(FilePath);
    if (Extension == u".docx") {
        return document_text_extractor::_extract_from_docx(FilePath);
    }
    if (Extension == u".pdf") {
        return document_text_extractor::_extract_from_pdf(FilePath);
    }
    // Refused like any other unknown type, but caught here so that the message can tell the user
    // how to convert the file.
    if (Extension == u".doc") {
        throw UnsupportedDocumentError(QStringLiteral(
            "Legacy .doc files are not supported. Please save the file as .docx or .pdf, or use Paste & Auto-fill "
            "instead."));
    }
    throw UnsupportedDocumentError(QStringLiteral("Unsupported file type: ") + Extension);
}
