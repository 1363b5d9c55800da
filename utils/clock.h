#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QtGlobal>
#include <optional>

// The program's one reading of the wall clock. Every date or time it stores or shows
// (record stamps, backup folders, log lines, "today") comes from here, so a test pins
// all of them at once. Durations and timeouts use a monotonic timer instead.

// Microseconds since the Unix epoch, UTC. Safe on any thread.
qint64 utc_now_microseconds();

// The same instant as local date and time, to the millisecond.
QDateTime local_now();

// The local calendar day of that instant.
QDate local_today();

// The first day a stored or typed date can be real. Anything earlier is the far-back mark
// an unset date field holds, or a day stepped from it, never the date of a profile or a
// call: such a stored date counts as none.
extern const QDate FIRST_REAL_DATE;
inline bool is_real_date(const QDate& Value) {
    return Value.isValid() && Value >= FIRST_REAL_DATE;
}

// Reads an ISO 8601 time that carries its offset ("2026-03-05T14:07:09.123456+00:00",
// "...Z", "...+05:30"; up to six fraction digits) as microseconds since the epoch, UTC.
// Nothing for any other text, a time without an offset included.
std::optional<qint64> parse_utc_timestamp(const QString& Text);

// Test seam: every later reading returns the instant Micros (UTC microseconds since the
// epoch); nothing puts the system clock back. Tests use PinnedClock rather than this.
void set_clock_for_tests(std::optional<qint64> Micros);
