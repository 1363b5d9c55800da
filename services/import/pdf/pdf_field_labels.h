#pragma once

// The words a fillable PDF prints at each of its fields. A form made in Acrobat names its
// fields "Text1", "Text2"… and gives them no tooltip: what tells the writer (and the
// program) what belongs in a field is the label drawn beside it or above it. Import worker
// thread; geometry in PDF points, y upward.

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include "services/import/pdf/pdf_form_fields.h"
#include "services/import/pdf_layout/pdf_layout_records.h"

namespace proposal_import {

// The label drawn at each widget, by field name (the first widget of a field that has one
// speaks for it): the text of the line on the widget's own row before it (for a check box,
// the text after it comes first), else of the nearest line just above it that reaches over
// it. Blanks, dot leaders and a final colon are left off the label. Each line that gives a
// label is marked IsFieldLabel in Pages. A check box's label that is its whole line takes the
// box into its words ("☐ Label", or "Label ☐" when the box stands after it; ☒ for a box
// named in Ticked), so the question shows a box the writer ticks. A choice offers its options
// the same way: each radio button's box is drawn before the option printed after it, and a
// list's items (Items, by field name) after its label, each with a box. A line that runs on
// past a text field or list on its row is first cut after it, so labels side by side are
// lines of their own, each its own field's; a line that runs on past a check box on its row
// is cut where the box stands, so boxes side by side each take the words after them; the
// boxes a form draws on its fields' rows (a
// grid of labels and fields) leave the page's rectangles and ruled tables, so no table is
// read from them. A nearest line above that is an instruction
// under a question ("Give figures where you can.") leaves the label to the question.
QHash<QString, QString> _label_field_lines(QList<PdfPageLayout>& Pages, const QList<PdfFormWidget>& Widgets,
                                           const QSet<QString>& Ticked = {},
                                           const QHash<QString, QStringList>& Items = {});

// The fields with the labels their pages print: each field keeps the label drawn at it as its
// PrintedLabel, and one without a tooltip of its own (its Label is its name) takes it as its
// Label too.
void _name_fields_by_labels(QList<FormField>& Fields, const QHash<QString, QString>& Labels);

// A flat form's blanks: the rules it draws beside or under a label for the answer to be
// written on, and the empty boxes it draws under a question for the answer to be written
// in. Each rule or box that a label stands beside (its words ending before it starts) or
// just above (a short line, no sentence, most of a line's height above it, starting where
// it starts) becomes a line of underscores under its label, which is marked IsFieldLabel
// with the lines the question wraps from, and leaves the page's rules or rectangles. A rule
// of a drawn table, a table's cell, one shorter than a word or two, and a page with fewer
// than two such blanks (a divider under a line) stay as they are.
void _blanks_from_drawn_rules(QList<PdfPageLayout>& Pages);

}  // namespace proposal_import
