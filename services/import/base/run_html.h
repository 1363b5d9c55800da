#pragma once

// Runs to the inline HTML of a block: bold, italic and underline as tags, and font, size and
// colour as a style span only on the runs whose look differs from the block's dominant one,
// so a document in one plain look carries no spans at all. Pure functions.

#include <QList>
#include <QString>

#include "services/import/base/proposal_import_records.h"

namespace proposal_import {

// "&", "<" and ">" as entities, the ampersand first; quotes stay (element content only).
QString _escape(const QString& Text);

// The inline CSS of an appearance: "font-family:…;font-size:…pt;color:…;", each declaration
// only when its member says something; the size in %g form. The font text comes from the
// imported file, so it loses the characters that could end the style attribute or start
// markup (" < > & \ and control characters); a stack keeps the single quotes around its
// names, while a quote inside one name is dropped.
QString _css_for(const Appearance& Look);

// The appearance most characters of the runs are set in: each run with visible text adds
// its whole length in code points to its appearance; the first met wins a tie. The empty
// appearance when no run has visible text.
Appearance _dominant_appearance(const QList<Run>& Runs);

// The runs' HTML, in order, trimmed of white space outside the tags. Innermost first: the
// escaped text, <b> and <i> (not for a face embedded in the source, which carries its own
// weight and slant), <u>, then a span with the run's whole CSS when it has visible text and
// a look other than Dominant.
QString _runs_to_html(const QList<Run>& Runs, const Appearance& Dominant);

}  // namespace proposal_import
