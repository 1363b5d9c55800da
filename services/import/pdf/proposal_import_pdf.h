#pragma once

// The importer of PDF files. A PDF holds no headings, paragraphs or lists, only text,
// pictures and shapes at positions: load() reads that positioned content once and rebuilds
// a proposal document from it, in reading order. Runs on the import worker thread and
// touches no widget; the faces the document embeds are saved to the imported_fonts folder
// and named in the HTML by placeholders that the GUI thread resolves afterwards.

#include "services/import/base/proposal_import_records.h"

inline const QString PDF_RECONSTRUCTION_NOTICE = QString::fromUtf8(
    "A PDF has no headings of its own, so section headings were detected from the layout. Fonts, sizes, "
    "colours, pictures, tables and page breaks were kept as they are \u2014 check the Sections checklist and fix "
    "anything that was missed.");
// In place of that notice when the file's own bookmarks gave its headings, and when it is
// tagged but gave none so.
inline const QString PDF_BOOKMARKS_NOTICE = QString::fromUtf8(
    "The section headings and their levels were taken from this PDF's bookmarks. Fonts, sizes, colours, pictures, "
    "tables and page breaks were kept as they are \u2014 check the Sections checklist and fix anything that was "
    "missed.");
inline const QString PDF_TAGGED_NOTICE = QString::fromUtf8(
    "This PDF is tagged, but its tags are not read here, so section headings were detected from the layout. Fonts, "
    "sizes, colours, pictures, tables and page breaks were kept as they are \u2014 check the Sections checklist and "
    "fix anything that was missed.");
inline const QString PDF_ENCRYPTED_MESSAGE =
    QStringLiteral("That PDF is password-protected. Open it, save an unprotected copy, and import that.");
inline const QString PDF_NO_TEXT_MESSAGE = QStringLiteral(
    "No text could be read from that PDF. Scanned PDFs are images of text, so they have to be OCR'd before they can be "
    "imported.");

// A dynamic form made in Adobe's designer (XFA), which Adobe Reader draws from the form's own
// description in place of its pages: refused when its pages hold no text, told when they do.
inline const QString PDF_DYNAMIC_FORM_MESSAGE = QStringLiteral(
    "This PDF is a dynamic form (Adobe XFA): Adobe Reader draws its pages from the form's own description, which "
    "Tallowmere does not read, and the file's pages hold no text. Open it in Adobe Reader, print it to a PDF and "
    "import that, or ask the donor for a Word copy of the form.");
inline const QString PDF_DYNAMIC_FORM_WARNING = QStringLiteral(
    "This PDF is a dynamic form (Adobe XFA): Adobe Reader draws its pages from the form's own description, which "
    "Tallowmere does not read, so what landed is only the text the file keeps in its pages (often a notice to open "
    "it in Adobe Reader). To import the form itself, open it in Adobe Reader, print it to a PDF and import that, or "
    "ask the donor for a Word copy.");

// A PDF that shows no text and whose form fields cannot be read because their chain of
// parent entries loops.
inline const QString PDF_FORM_LOOPING_MESSAGE = QStringLiteral(
    "This PDF could not be read (its form is damaged: a field's chain of parent entries loops back on itself).");

class PdfProposalImporter : public ProposalImporter {
public:
    using ProposalImporter::ProposalImporter;

    // The rebuilt document, the notice of where its headings came from first among its
    // warnings (the reconstruction notice when the layout alone gave them). Raises
    // ProposalImportError for a locked, unreadable or textless PDF; a failure to keep the
    // embedded faces only leaves them out. The reading and the tables found on its pages
    // share one reading's clock and stop (PdfReadingClock).
    ImportedProposal load() override;
};
