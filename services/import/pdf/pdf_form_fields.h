#pragma once

// The fields of a fillable PDF, listed for filling later, and the small MuPDF field-tree
// helpers that reading and filling a form share.

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>
#include <QList>
#include <QString>

#include "services/import/base/proposal_import_records.h"

// The terminal fields of the PDF at FilePath in the order of its /Fields tree, each with
// its fully qualified name, tooltip (/TU, else the name), value (a name written with its
// "/", as /Yes), maximum length (0 for none), kind ("text", "checkbox", "choice" for a list
// or a group of radio buttons, "button" for a push button, or "signature") and the source
// "pdf". Type, value and length are inherited through /Parent. A choice lists its options: a
// list's items (their words as shown), or a radio group's button states in page order (page,
// then row from the top, then from the left).
// A file that does not open (the empty password is tried on an encrypted one) or whose
// form cannot be listed gives an empty list; a field that cannot be read is left out. Never
// throws. Opens its own MuPDF context, so it runs on any thread; no script of the file runs.
QList<FormField> read_pdf_form_fields(const QString& FilePath);

// Where one widget of a field stands: its page (0-based) and its rectangle in PDF points,
// y upward, as the page's lines are measured.
struct PdfFormWidget {
    QString Name;   // the field's fully qualified name
    QString Kind;   // as the field's record says it
    QString State;  // a button's state when on (a check box's, a radio button's option); else empty
    int PageIndex = 0;
    double X0 = 0.0;
    double Y0 = 0.0;
    double X1 = 0.0;
    double Y1 = 0.0;
};

// The fields as read_pdf_form_fields lists them, the widgets of the first MAX_PDF_PAGES
// pages in page order, and whether fields were left out because their chain of parent
// entries loops.
struct PdfFormListing {
    QList<FormField> Fields;
    QList<PdfFormWidget> Widgets;
    bool HasLoopingFields = false;
    // The form also describes itself in Adobe's XFA (the form's /XFA entry), and, a dynamic
    // form, has Adobe Reader draw its pages from that description (/NeedsRendering).
    bool IsXfaForm = false;
    bool IsDynamicXfa = false;
};
PdfFormListing list_pdf_form_fields(const QString& FilePath);

namespace pdf_field_tree {

// Whether the /Parent chain above Widget ends: no object comes back and the chain stays
// within a depth no real form reaches. A damaged or hostile form can make a field its own
// parent, and every climb up the chain (for the field's name, or an inherited value) would
// then never end.
bool parent_chain_ends(fz_context* Ctx, pdf_obj* Widget);

// The object of the field a widget belongs to: the widget itself or its nearest parent
// that carries the field's name part. The chain must have been found to end.
pdf_obj* field_of(fz_context* Ctx, pdf_obj* Widget);

// The field's fully qualified name. May raise a MuPDF error; the chain must end.
QString field_name(fz_context* Ctx, pdf_obj* Field);

}  // namespace pdf_field_tree
