#pragma once

// Text tools of the import side that other services share: the import side's sentence
// splitter, the date pattern and the capitalised words that are not names. Everything
// here is pure and built once; any thread may use it without a lock.
//
// The splitter lives in its own namespace because the house rules have a sentence
// splitter of the same name that cuts differently (it keeps white space and honours
// closing quotes); each caller names the one it means.

#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

#include "services/import/import_outline_records.h"

namespace import_outline {

// The sentences of Text in order. Every run of white space (line breaks included) becomes
// one blank and the ends are trimmed; then the text is cut at the blank after ".", "!"
// or "?" when the next character is an ASCII capital or digit, optionally behind one
// opening quote or parenthesis. Pieces are trimmed; an empty text gives no sentence.
QStringList split_sentences(const QString& Text);

}  // namespace import_outline

// One date, matched case-insensitively: numeric day-month-year, ISO date, day and month
// name and year, month name and day and year, month name and year, a year range
// (optionally after "FY") and a bare year from 1900 to 2099, tried in that order.
const QRegularExpression& DATE_PATTERN();

// Capitalised words that are no names (sentence openers, pronouns, months and days,
// "Government", "District" and the like). Membership is case-sensitive.
const QSet<QString>& COMMON_CAPITALISED();
