#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QMap>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>

// Reads a PDF back with MuPDF, for tests that check what an export really printed.

// One line of text as MuPDF extracts it; Box in points from the page's top-left corner.
struct PdfTextLine {
    QString Text;
    QRectF Box;
    // The name of the font of the line's first character, as the PDF names it (a subset
    // prefix such as "ABCDEF+" removed).
    QString Font;
};

// One picture as the page draws it: where, in points from the page's top-left corner, and
// the picture's own size in pixels.
struct PdfPicture {
    QRectF Box;
    QSize Pixels;
};

struct PdfPage {
    QSizeF SizePt;
    QList<PdfTextLine> Lines;
    QList<PdfPicture> Pictures;
    // Every line's text, one per line.
    QString text() const;
    // The lines whose text contains Needle.
    QList<PdfTextLine> lines_containing(const QString& Needle) const;
};

struct PdfDocumentText {
    QString Error;  // empty when the file was read
    QList<PdfPage> Pages;
    // The document information's title and creator; empty when absent.
    QString Title;
    QString Creator;
};

PdfDocumentText read_pdf(const QString& Path);

// Page PageIndex rendered at Dpi; a null image when it cannot be read.
QImage render_pdf_page(const QString& Path, int PageIndex, double Dpi);

// The TrueType programs the PDF embeds (its FontFile2 streams), by the font name of their
// descriptor as the file writes it (subset tag kept, no "/"); empty when it cannot be read.
QMap<QString, QByteArray> read_pdf_truetype_programs(const QString& Path);
