#pragma once

// Documents of another organisation to import, written by the program's own Word and PDF
// exporters: a short proposal (cover page, Contents, six sections with a list and a table,
// a running header with the page number, 2 cm margins) and a variant of about fifty pages.

#include <QString>
#include <QStringList>

#include "models/proposal.h"

namespace import_fixtures {

// Who wrote the source proposal, named in its cover, header and text.
inline const QString SOURCE_ORGANISATION = QStringLiteral("Riverbend Water Trust");
inline const QString SOURCE_HEADER = QStringLiteral("Riverbend Water Trust \u00b7 Page {page}");
inline constexpr double SOURCE_MARGIN_CM = 2.0;

// The six section headings, in order.
QStringList section_headings();

// The source proposal as a record: its text, header and margins.
Proposal other_organisation_proposal();
// The same proposal grown to about fifty printed pages: every section runs long.
Proposal fifty_page_proposal();

// Writes Record as a Word file or a PDF at Path and returns Path.
QString write_docx(const Proposal& Record, const QString& Path);
QString write_pdf(const Proposal& Record, const QString& Path);

// The source's body sentences as plain text (lists and table cells included): what an
// import must not store.
QStringList source_sentences(const Proposal& Record);

}  // namespace import_fixtures
