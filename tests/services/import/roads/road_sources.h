#pragma once

// The roads an imported file can take, and the files each road reads: shared by the tests
// that read the same proposals on every road.

#include <QString>
#include <QStringList>
#include <ostream>
#include <vector>

struct Road {
    const char* Name;
    const char* Extension;
    bool HasConverters;
    // For a PDF LibreOffice makes from the case's source while the test runs: the options
    // of its PDF export.
    const char* PdfExport = nullptr;
};

inline constexpr Road ROADS[] = {
    {"docx", "docx", true}, {"doc", "doc", true},           {"doc_built_in", "doc", false},
    {"rtf", "rtf", true},   {"rtf_built_in", "rtf", false}, {"pdf", "pdf", true},
};

// The PDFs writers also send: a tagged one, whose structure names every heading and table,
// and one as a printer makes it, with neither bookmarks nor tags.
inline constexpr Road MADE_PDF_ROADS[] = {
    {"pdf_tagged", "pdf", true, R"({"UseTaggedPDF":{"type":"boolean","value":"true"}})"},
    {"pdf_printed", "pdf", true, R"({"ExportBookmarks":{"type":"boolean","value":"false"}})"},
};

// Every road, and the PDFs made while the test runs.
std::vector<Road> every_road();

// The file each of Cases (sub-folders of CaseFolder, which ends in a slash) is read from on
// Way, made in Folder where it is made: its saved copy, or for a road of a PDF made while
// the test runs, the PDF LibreOffice makes in one start from each case's own source (its
// flat document, else its old Word file) with the road's options.
QStringList road_sources(const QString& CaseFolder, const QStringList& Cases, const Road& Way, const QString& Folder);

void PrintTo(const Road& Way, std::ostream* Out);
