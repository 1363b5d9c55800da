#pragma once

#include <QString>
#include <functional>

#include "services/import/pdf_layout/pdf_layout_records.h"

// A call's file as Call Intake reads it: its text, and what the writer must be told of it.
struct CallFileText {
    QString Text;
    // Words the file's fonts do not map to letters came out garbled (a Devanagari PDF
    // whose fonts say nothing of their shapes): the proposal import's words for it.
    QString Warning;
};

// What Call Intake says of a dynamic form made in Adobe's designer (XFA), whose pages hold
// only what the file keeps in place of the form (often a notice to open it in Adobe Reader).
inline const QString CALL_DYNAMIC_FORM_WARNING = QStringLiteral(
    "This PDF is a dynamic form (Adobe XFA): Adobe Reader draws its pages from the form's own description, which "
    "Tallowmere does not read, so only the text the file keeps in its pages was read (often a notice to open it in "
    "Adobe Reader). Open it in Adobe Reader, print it to a PDF and import that, or paste the call's text.");

// The document reader's text, and for a PDF whose lines run right to left (an Arabic or
// Hebrew call), its lines in reading order as the proposal import takes them from the same
// file. Throws what the document reader throws. A plain function of its argument: any
// thread.
CallFileText read_call_file(const QString& FilePath);
// Its text alone.
QString call_file_text(const QString& FilePath);
// read_call_file of FilePath, read in a reading process when readings go to one; throws as
// read_call_file does, or OutsideReadingError. ShouldStop is asked while that process reads:
// true kills it at once and throws ReadInterrupted.
CallFileText read_call_file_apart(const QString& FilePath, const std::function<bool()>& ShouldStop = {});
// The reading read_call_file_apart asks a reading process for, registered at the program's
// start.
void register_call_file_reading();

namespace call_file_text_detail {

// The pages' lines in reading order: the runs of a right-to-left line from the right, a
// blank line where the gap to the line above is wider than a line's own, a Symbol or
// Wingdings bullet as the bullet itself.
QString _layout_text(const PdfLayoutResult& Layout);

}  // namespace call_file_text_detail
