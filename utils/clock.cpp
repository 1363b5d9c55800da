/*
 * Every reading goes through one microsecond count: local_today() takes its day from local_now(),
 * which converts utc_now_microseconds(), which returns the pinned instant if one is set and asks
 * the system clock otherwise. That pin is the one piece of state they share. Parsing a timestamp
 * is separate and reads no clock.
 */
#include "utils/clock.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>
#include <atomic>
#include <chrono>
#include <limits>

const QDate FIRST_REAL_DATE(1753, 1, 1);

namespace {

// The pinned instant, or NOT_PINNED while the system clock is read. One atomic, so a
// reader on another thread never sees a half-set pin.
constexpr qint64 NOT_PINNED = std::numeric_limits<qint64>::min();
std::atomic<qint64> PINNED_MICROS{NOT_PINNED};

constexpr qint64 MICROS_PER_SECOND = 1'000'000;

}  // namespace

qint64 utc_now_microseconds() {
    if (const qint64 Pinned = PINNED_MICROS.load(); Pinned != NOT_PINNED) {
        return Pinned;
    }
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

QDateTime local_now() {
    return QDateTime::fromMSecsSinceEpoch(utc_now_microseconds() / 1000);
}

QDate local_today() {
    return local_now().date();
}

void set_clock_for_tests(std::optional<qint64> Micros) {
    // An empty Micros stores the NOT_PINNED mark, so later readings come from the system clock
    // again.
    PINNED_MICROS.store(Micros.value_or(NOT_PINNED));
}

std::optional<qint64> parse_utc_timestamp(const QString& Text) {
    // The closing \z refuses a trailing newline, which $ would let through.
    static const QRegularExpression PATTERN(
        QStringLiteral(R"(^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})(?:\.(\d{1,6}))?(Z|[+-]\d{2}:\d{2})\z)"));
    const QRegularExpressionMatch Match = PATTERN.match(Text);
    if (!Match.hasMatch()) {
        return std::nullopt;
    }
    const QDate Day(Match.captured(1).toInt(), Match.captured(2).toInt(), Match.captured(3).toInt());
    const QTime Clock(Match.captured(4).toInt(), Match.captured(5).toInt(), Match.captured(6).toInt());
    // The pattern checks digits, not ranges: 2026-02-30 or 24:00:00 matches it and is refused
    // here.
    if (!Day.isValid() || !Clock.isValid()) {
        return std::nullopt;
    }
    qint64 Fraction = 0;
    if (const QString Digits = Match.captured(7); !Digits.isEmpty()) {
        // Padded on the right because the digits are a decimal fraction: ".5" becomes 500000
        // microseconds, not 5.
        Fraction = Digits.leftJustified(6, QLatin1Char('0')).toLongLong();
    }
    qint64 OffsetSeconds = 0;
    if (const QString Offset = Match.captured(8); Offset != QLatin1String("Z")) {
        const int Hours = Offset.mid(1, 2).toInt();
        const int Minutes = Offset.mid(4, 2).toInt();
        if (Hours > 23 || Minutes > 59) {
            return std::nullopt;
        }
        OffsetSeconds = (Hours * 3600 + Minutes * 60) * (Offset.startsWith(QLatin1Char('-')) ? -1 : 1);
    }
    // The offset is subtracted to reach UTC: 14:07:09+05:30 loses 19800 seconds and gives
    // 08:37:09.
    const qint64 Seconds =
        (Day.toJulianDay() - QDate(1970, 1, 1).toJulianDay()) * 86400 + QTime(0, 0).secsTo(Clock) - OffsetSeconds;
    return Seconds * MICROS_PER_SECOND + Fraction;
}
