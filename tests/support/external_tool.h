#pragma once

#include <QString>
#include <QStringList>

#include "tests/support/pdf_reader.h"

// Runs the program with the arguments and returns its standard output; on a start
// failure, a time-out or a non-zero exit, sets Error to what went wrong and returns "".
QString run_tool(const QString& Program, const QStringList& Arguments, int TimeoutMs, QString* Error);

// Converts Input with LibreOffice (one headless start) to Format ("docx", "pdf", "txt:Text"
// and the like) into OutDir, with its own profile under ProfileParent so that the user's
// profile is never touched; returns the converted file's path, or "" with Error set.
QString soffice_convert(const QString& Input, const QString& Format, const QString& OutDir,
                        const QString& ProfileParent, QString* Error);

// LibreOffice's rendering of the office file at Path (a DOCX, say), converted to PDF in
// Folder and read back; Error says what went wrong, the conversion or the reading.
PdfDocumentText read_office_rendering(const QString& Path, const QString& Folder);
