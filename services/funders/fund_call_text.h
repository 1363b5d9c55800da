#pragma once

#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

#include "utils/json_text.h"

// The fields of one funding call read from its plain text (a call page, a PDF or Word
// file, a feed item or a listing row). Each field comes from the text alone; a piece the
// text does not show stays empty. Pure: any thread.

// An object with the nine keys, in this order: "opened_on" and "deadline" (YYYY-MM-DD or
// ""), "duration" (the phrase as written, or ""), "duration_days" (whole days or null),
// "funding" (one line naming money, or ""), "eligibility" and "requirements" (one
// paragraph made one line, or ""), "required_documents" (up to six entries) and
// "focus_areas" (always empty).
JsonValue parse_call_text(const QString& Text);

namespace fund_scrape {

// How long the funded work lasts, as the text writes it, and the same in days (a week 7,
// a month 30, a year 365 days); "" and nothing when the text states no usable length.
QPair<QString, std::optional<qint64>> _duration(const QString& Text);
// The first line of at most 180 characters that names a currency, or "".
QString _funding(const QString& Text);
// The first paragraph holding any of Needles (lower case) after case folding, made one
// line and cut to 600 characters; "" when none does.
QString _paragraph_containing(const QString& Text, const QStringList& Needles);
// The documents listed on the lines after "following documents".
QStringList _documents(const QString& Text);

}  // namespace fund_scrape
