#pragma once

// Reading a Word document's body in its own order.

#include <QList>
#include <QString>
#include <utility>

#include "services/import/base/proposal_import_records.h"

struct _xmlNode;
class DocxDocument;

namespace proposal_import {

// The child elements of a w:body in document order, each with whether it stood inside a
// block-level content control: a w:sdt child is replaced by the elements of its
// w:sdtContent, controls inside it entered in turn (a control without content gives nothing).
QList<std::pair<_xmlNode*, bool>> _docx_body_children(_xmlNode* Body);

// For one w:p: (IsExplicit, IsRendered). Explicit is a page break before the paragraph
// (w:pageBreakBefore not switched off) or a page-kind w:br anywhere inside it; rendered is
// a w:lastRenderedPageBreak inside a paragraph without an explicit break.
std::pair<bool, bool> _docx_page_break_flags(_xmlNode* ParagraphElement);

// Every content control (w:sdt) inside the body, outer before inner, as a form field of
// kind "text" from "docx": tag and alias as name and label, the control's w:t texts joined
// and trimmed as value, or as placeholder while it shows its prompt.
QList<FormField> _docx_content_controls(_xmlNode* Body);

// The point size in an inline style ("font-size:10.5pt;" gives 10.5); 0.0 without one.
double _pt_from_style(const QString& Style);

// Sets the block's LineHeight, SpaceBeforePt and SpaceAfterPt from the first of the
// paragraph's own w:spacing and its style chain that gives each. Never throws: at the
// first value it cannot read it stops, keeping what it already wrote.
void _apply_docx_spacing(Block& Target, _xmlNode* Paragraph, const DocxDocument& Document);

}  // namespace proposal_import
