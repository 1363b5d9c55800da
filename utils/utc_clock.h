#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

// The program's one reading of "now" for times it stores as UTC text (sign-in state,
// sessions, accounts). Tests pin it to a fixed instant instead of waiting.

// Microseconds since the Unix epoch, UTC. Safe on any thread.
qint64 utc_now_microseconds();

// Reads an ISO 8601 time that carries its offset ("2026-03-05T14:07:09.123456+00:00",
// "...Z", "...+05:30"; up to six fraction digits) as microseconds since the epoch, UTC.
// Nothing for any other text, a time without an offset included.
std::optional<qint64> parse_utc_timestamp(const QString& Text);

// Test seam: every later reading returns Micros; nothing restores the system clock.
void set_utc_now_for_tests(std::optional<qint64> Micros);
