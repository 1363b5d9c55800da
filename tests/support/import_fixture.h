#pragma once

// A proposal as an import leaves it: each source heading carries its section anchor
// ("tm-sec-" + source id) and its plan item, each section a few paragraphs. Shared by the
// import flow's tests, the gallery and the overlay benchmark.

#include <QList>
#include <QString>
#include <QStringList>

#include "services/import/plan/import_matcher.h"

class QTextDocument;

namespace import_fixture {

struct ImportedSection {
    QString SourceId;
    QString Heading;
    QString Marker;
    QStringList Paragraphs;
};

// Six sections of a water project: filled, cross-check, partial, empty, filled, cross-check.
QList<ImportedSection> sample_sections();
// The sections as the editor's HTML: an h1 whose text is the anchor, then the paragraphs.
QString imported_html(const QList<ImportedSection>& Sections);
// A plan of one item per section, in order, with the section's marker.
ImportPlan imported_plan(const QList<ImportedSection>& Sections);

// Puts a section anchor "tm-sec-h<N>" on the text of every heading block of Document (N
// counts from 1) and returns the ids in document order. Not an undo step of its own.
QStringList anchor_headings(QTextDocument& Document);

}  // namespace import_fixture
