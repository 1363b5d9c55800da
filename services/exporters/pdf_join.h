#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// One PDF made of Parts, each a whole PDF as Qt's PDF writer writes it (a classic cross
// reference table, one page tree), their pages in the order given. The first part's
// document information and catalog stand for the whole; every other part's objects are
// numbered on after the ones before, its pages hang in the one page tree, and its embedded
// font subsets get names of their own, so a reader never takes one part's subset for
// another's; every embedded subset's font carries its subset's tagged name, so a reader tells
// it is a subset. One part alone comes back so named. Throws ExportError when a part is not
// shaped so.
QByteArray join_pdf_parts(const QList<QByteArray>& Parts);

// The page count of Pdf's page tree, as join_pdf_parts reads it; ExportError as there.
int pdf_part_page_count(const QByteArray& Pdf);

// One bookmark of a PDF's outline: its title, its depth (1 for the outermost) and where it
// leads, the page (from 0) and the height on it in points from the page's foot.
struct PdfBookmark {
    QString Title;
    int Level = 1;
    int Page = 0;
    double TopPt = 0.0;
};

// Pdf (as join_pdf_parts writes it) with an outline of Marks, in their order, each under the
// nearest mark before it of a lower level; a reader opens with the bookmarks shown. Marks on
// no page of Pdf, or without a title, are left out; none left gives Pdf as it is. ExportError
// as join_pdf_parts.
QByteArray with_pdf_outline(const QByteArray& Pdf, const QList<PdfBookmark>& Marks);
