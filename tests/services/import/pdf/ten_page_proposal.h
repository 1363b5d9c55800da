#pragma once

#include <QString>

#include "models/proposal.h"

// A proposal that prints on eleven pages: a cover with three photographs in a row and the
// year; a contents page; sections of text; a table long enough to run over a page break; a
// borderless table one of whose rows leaves its middle cell empty. Header, footer ("Page N
// of 10", the cover not counted) and their grey strip rules on every page but the cover.
Proposal ten_page_proposal();

// The proposal written as a Word document into Folder and printed to PDF there by LibreOffice;
// the PDF's path, or "" with Error set.
QString soffice_printed_ten_page_proposal(const QString& Folder, QString* Error);
