#pragma once

// How the fill of a donor's PDF form pairs the form's fields with the proposal's questions,
// for whatever checks the written file against what the writer typed.

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "models/proposal.h"

// One field of the form as the fill sees it.
struct PdfFieldPairing {
    QString Name;                     // the field's full name in the file
    QString Label;                    // what the writer knows it by: its tooltip, or the words printed at it
    QString PrintedLabel;             // the question the page prints at it; empty when none
    QString Kind;                     // "text", "checkbox" or "choice"
    QStringList Options;              // a choice's: a list's items, a radio group's states, in page order
    std::optional<QString> SourceId;  // the section whose answer it takes; none when none does

    bool operator==(const PdfFieldPairing&) const = default;
};

// The fields fill_pdf_form writes, in the order the import listed them, each with the
// section it takes its answer from. Empty when the proposal has no plan or the plan no form.
QList<PdfFieldPairing> pdf_field_pairings(const Proposal& Item);
