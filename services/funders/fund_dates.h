#pragma once

#include <QDate>
#include <QList>
#include <QPair>
#include <QRegularExpression>
#include <QString>
#include <optional>

// Dates in the plain text of a funding call. A date is read only where its month is an
// English month name (full, three letters, or "Sept") or in the ISO form YYYY-MM-DD; other
// all-numeric forms (10/11/2026) are never read, so no order of day and month is guessed.
// Nothing here compares with today. Pure functions on read-only patterns: any thread.

// Every date of Text in text order, repeats included, without any cue.
QList<QDate> bare_dates(const QString& Text);

namespace fund_scrape {

// Text with every lone surrogate replaced by U+FFFD: the patterns then read it without
// checking it again on every search (which costs a pass over the whole text each time).
QString _well_formed(const QString& Text);
// Every match of Pattern in Text, which must be well-formed.
QRegularExpressionMatchIterator _matches_in(const QRegularExpression& Pattern, QStringView Text);

// The month number (1 to 12) of a month name the month pattern matched.
int _month_number(const QString& Token);
// The calendar date, or nothing where the three numbers make none.
std::optional<QDate> _make_date(int Day, int Month, int Year);
// The date of one fragment the date pattern matched, or nothing.
std::optional<QDate> _parse_date(const QString& Fragment);
// Every date in Fragment, in order.
QList<QDate> _dates_in(const QString& Fragment);
// A phrase after which a date is sought: its case-insensitive pattern, and the lower-case
// ASCII text that every match of it holds (a text without it is not searched).
struct DateCue {
    QRegularExpression Pattern;
    QString Needed;
};

// The dates that belong to each match of each cue (the first date in the 80 characters
// after it), grouped by cue in the order of Cues.
QList<QDate> _dates_after(const QString& Text, const QList<DateCue>& Cues);

// The cues, in order.
const QList<DateCue>& _open_cues();
const QList<DateCue>& _deadline_cues();

// The opening date and the last date to apply. Ranges ("1 June to 30 June 2026") give a
// start and an end; a cue gives the first date within 80 characters after it. The
// deadline is the latest end or cue date; the opening date is the earliest start or cue
// date that falls before the deadline (all of them when there is no deadline).
QPair<std::optional<QDate>, std::optional<QDate>> _dates(const QString& Text);

}  // namespace fund_scrape
