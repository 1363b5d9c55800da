#pragma once

// The boxes a form's question shows in its own words ("☐ We are registered under FCRA"),
// which the writer answers by ticking, with nothing typed under the question.

#include <QString>
#include <QTextDocument>
#include <optional>
#include <utility>

// The state of the one box Heading shows: ticked (☒, ☑, ✓ or ✔ in its place) or clear (☐);
// none when it shows no box or more than one.
std::optional<bool> question_box_state(const QString& Heading);

// Whether Heading shows a box to tick, ticked or clear.
bool shows_box(const QString& Heading);

// Whether Heading shows a ticked box among its boxes.
bool shows_ticked_box(const QString& Heading);

// Whether the section of Range (as section_ranges gives it) is answered: text below its
// heading (section_has_text), or a ticked box in its heading. A box left as the form came
// (☐) answers nothing.
bool section_is_answered(const QTextDocument& Document, std::pair<int, int> Range);
