#pragma once

// PDF text on its way into the importer's runs: each positioned run of the layout reader
// becomes a Run that asks for the face the document was set in, and each face the text uses
// gets a sample of the characters it must draw. Pure functions; import worker thread.

#include <QList>
#include <QMap>
#include <QString>

#include "services/import/base/proposal_import_records.h"
#include "services/import/pdf_layout/pdf_layout_records.h"

namespace proposal_import {

// Font key -> readable family of every face this import saved to disk. A run names its face
// by placeholder only when the face is in here: a placeholder is resolved on the GUI thread
// from the saved faces alone, so any other would stay in the HTML and the exports.
using SavedFaces = QMap<QString, QString>;

// Saves the font programs the layout reader found (those of a size and kind worth keeping)
// to the imported_fonts folder and returns the faces saved. Any failure leaves the import
// without embedded faces: it is logged and the map comes back empty. File work only.
SavedFaces save_embedded_faces(const QMap<QString, PdfFontProgram>& Programs);

// A face's sample stops taking runs once it holds this many distinct characters.
inline constexpr int FONT_SAMPLE_CAP = 200;

// One run: cleaned text, family, size to one decimal, colour, bold and italic, and a font
// stack of the face's placeholder (saved faces only) followed by the readable fallback.
Run _pdf_run(const PdfRun& Source, const SavedFaces& Faces);

// The line's runs whose text is not empty, in the line's order; a run of blanks stays.
QList<Run> _pdf_runs(const PdfLine& Line, const SavedFaces& Faces);

// Font key -> the distinct non-space characters set in that face, in code-point order. The
// text is taken as the file gives it, before cleaning. A face
// whose sample already holds FONT_SAMPLE_CAP characters takes no further run.
QMap<QString, QString> _font_character_samples(const QList<PdfPageLayout>& Pages);

}  // namespace proposal_import
