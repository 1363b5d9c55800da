#pragma once

// A typical record of every kind of visual, as the program fills them: the flagged sample
// rows where the program has no data, real-looking rows where it has. The goldens, the
// gallery and the benchmark draw these.

#include <QList>
#include <QSize>
#include <QString>

#include "models/proposal.h"
#include "services/visuals/document_visuals.h"

namespace visual_specs {

// The record of Kind; a photo without a photo (it draws the theme's art).
VisualSpec typical(const QString& Kind);
// Every registered kind's typical record, in registry order.
QList<VisualSpec> all_kinds();
// Every text in DejaVu Sans, so sizes do not depend on which theme fonts a machine has;
// the default palette and the given art style.
ThemeDefinition test_theme(const QString& ArtStyle = QStringLiteral("orbits"));
// Writes a JPEG of Size (a diagonal gradient with a disc, so crops can be told apart) to
// Path; true when written.
bool write_test_photo(const QString& Path, QSize Size);

}  // namespace visual_specs
