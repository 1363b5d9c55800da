#pragma once

// The sentence, word and date patterns of the import's outline reader, shared with the
// checks of written text (the fact check, grantsmanship), which must cut and match the same
// way. Pure and built once; any thread may use them without a lock.

#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

namespace import_outline {

// The sentences of Text in order. Every run of white space (line breaks included) becomes
// one blank and the ends are trimmed; then the text is cut at the blank after ".", "!"
// or "?" when the next character is an ASCII capital or digit, optionally behind one
// opening quote or parenthesis. Pieces are trimmed; an empty text gives no sentence.
QStringList split_sentences(const QString& Text);

// One word: an ASCII letter and one or more ASCII letters, apostrophes or hyphens. (In
// this namespace because Windows headers define a global type of that name.)
const QRegularExpression& WORD();

}  // namespace import_outline

// The date pattern's text, for patterns that embed it.
QString date_pattern_text();

// One date, matched case-insensitively: numeric day-month-year, ISO date, day and month
// name and year, month name and day and year, month name and year, a year range
// (optionally after "FY") and a bare year from 1900 to 2099, tried in that order.
const QRegularExpression& DATE_PATTERN();

// Capitalised words that are no names (sentence openers, pronouns, months and days,
// "Government", "District" and the like). Membership is case-sensitive.
const QSet<QString>& COMMON_CAPITALISED();
