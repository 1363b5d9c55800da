#pragma once

#include <QStringList>

class QTextDocument;

// The anchor prefixes of the Contents rows the import's Contents refresh numbers.
const QStringList& contents_row_prefixes();

// What the Contents refresh reads of a document's formats, read on the thread that builds the
// document and kept on it: its first refresh on the GUI thread then reads only the formats
// added since, not the tens of thousands a long import holds.
void read_contents_formats_ahead(const QTextDocument& Document);
