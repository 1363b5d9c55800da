#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QRegularExpression>
#include <QString>
#include <optional>

// Dates in the plain text of a funding call, read as a careful person reads a call: the
// dates that a phrase names ("Deadline:", "Applications open") are told apart from the
// rest. A date is read where its month is a month name (English, French, Spanish and
// Portuguese as calls write them, and the long, short and genitive names of every locale
// the platform knows: "15. März 2027", "15 maart 2027"; only an English one before its
// day), with the digits of any script, in the ISO form YYYY-MM-DD, and, only when the reader
// is told the order its region writes them in, as an all-numeric date (01/12/2027,
// 12.01.2027); otherwise no order of day and month is guessed. Nothing here compares with
// today. Pure functions on read-only patterns: any thread.

// How an all-numeric date is read: not at all, day first, or month first.
enum class NumericDateOrder { Unread, DayFirst, MonthFirst };

// The order of a date-format key of the regional settings ("DMY", "MDY", "ISO", "LONG"):
// month first for "MDY", day first for every other key.
NumericDateOrder numeric_date_order(QStringView DateFormatKey);

// Every date of Text in text order, repeats included, without any cue.
QList<QDate> bare_dates(const QString& Text, NumericDateOrder Order = NumericDateOrder::Unread);

// The last day to submit to a call: the latest date a deadline phrase names, never one
// that a phrase names as the call's publication, opening, update, information session or
// webinar. Without any deadline phrase, the one date of the text that no such phrase
// names, unless the call says it has no deadline; nothing when there are several or none.
// Nothing as well when a deadline phrase stands before something written as a date that
// this reader cannot read ("Deadline: 15.03.27"); IsUnread, when given, then tells so, and
// no other date of the call stands in for it.
std::optional<QDate> call_deadline(const QString& Text, NumericDateOrder Order, bool* IsUnread = nullptr);

// Whether Text holds a phrase that names the last day to apply, in any language this reader
// knows ("Deadline", "Einsendeschluss", "Sluitingsdatum", "अंतिम तिथि", "آخر موعد").
bool names_a_deadline(const QString& Text);
// Whether Text says the call has no deadline ("There is no deadline", "open on a rolling
// basis", "apply at any time").
bool names_no_deadline(const QString& Text);

// The time of day and the zone the call gives with its Deadline, as it writes them ("23:59
// CEST", "17:00 Dhaka time", "5 pm UK time"): the time nearest to a mention of that day in
// the same paragraph; empty when the call gives none.
QString deadline_time(const QString& Text, const QDate& Deadline, NumericDateOrder Order);

// The moment a deadline falls at: Deadline at the time of DeadlineTime in its zone; at the
// reader's own local time when it names no zone; nothing when it holds no time or a zone
// this reader does not know.
std::optional<QDateTime> deadline_moment(const QDate& Deadline, const QString& DeadlineTime);

namespace call_dates {

// Text with every lone surrogate replaced by U+FFFD, every decimal digit of another script
// ("١٥", "१५") as its ASCII digit and the Arabic comma as ",": the patterns then read it
// without checking it again on every search (which costs a pass over the whole text each
// time).
QString _well_formed(const QString& Text);
// Every match of Pattern in Text, which must be well-formed.
QRegularExpressionMatchIterator _matches_in(const QRegularExpression& Pattern, QStringView Text);

// The month number (1 to 12) of a month name the month pattern matched.
int _month_number(const QString& Token);
// The calendar date, or nothing where the three numbers make none.
std::optional<QDate> _make_date(int Day, int Month, int Year);
// The date of one fragment the date pattern matched, or nothing.
std::optional<QDate> _parse_date(const QString& Fragment, NumericDateOrder Order = NumericDateOrder::Unread);
// Every date in Fragment, in order.
QList<QDate> _dates_in(const QString& Fragment, NumericDateOrder Order = NumericDateOrder::Unread);
// A phrase after which a date is sought: its case-insensitive pattern, and the lower-case
// ASCII text that every match of it holds (a text without it is not searched).
struct DateCue {
    QRegularExpression Pattern;
    QString Needed;
};

// The dates that belong to each match of each cue (the first date in the 80 characters
// after it, unless a phrase naming another event stands before that date), grouped by
// cue in the order of Cues.
QList<QDate> _dates_after(const QString& Text, const QList<DateCue>& Cues,
                          NumericDateOrder Order = NumericDateOrder::Unread);

// The cues, in order: a call opening, its last day, and the other events of a call
// (publication, information sessions, webinars) whose dates are never a deadline.
const QList<DateCue>& _open_cues();
const QList<DateCue>& _deadline_cues();
const QList<DateCue>& _event_cues();

// The opening date and the last date to apply (no last date, and IsUnread set when given,
// where a deadline phrase stands before a date this reader cannot read). Ranges ("1 June to 30 June 2026") give a
// start and an end; a cue gives the first date within 80 characters after it. The
// deadline is the latest end or cue date; the opening date is the earliest start or cue
// date that falls before the deadline (all of them when there is no deadline).
QPair<std::optional<QDate>, std::optional<QDate>> _dates(const QString& Text,
                                                         NumericDateOrder Order = NumericDateOrder::Unread,
                                                         bool* IsUnread = nullptr);

}  // namespace call_dates
