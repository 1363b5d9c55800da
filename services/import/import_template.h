#pragma once

// Recognising the wording of a donor's template: placeholders to fill, label fields
// ("Name of organisation: ____"), the donor's instructions and stated length limits.
// The patterns are compiled once and only read afterwards; any thread may use them.

#include <QRegularExpression>
#include <QString>

// A placeholder the donor left to be filled ("[insert name]", "____", "Click or tap here
// to enter text"); case-insensitive, searched anywhere.
const QRegularExpression& PLACEHOLDER_PATTERN();
// A whole text that is a short label, a colon and at most one blank; case-sensitive.
const QRegularExpression& LABEL_FIELD_PATTERN();
// Wording of an instruction to the applicant ("Describe ...", "... should include ...",
// "Note:"); case-insensitive.
const QRegularExpression& INSTRUCTION_PATTERN();
// A stated length limit; six groups, a number and a unit for each of three forms.
const QRegularExpression& LIMIT_PATTERN();

// True when the trimmed text holds a placeholder and at most six other words.
bool is_placeholder_text(const QString& Text);
// True when the text is a label field whose label has at most eight words.
bool is_label_field(const QString& Text);
