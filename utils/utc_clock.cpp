#include "utils/utc_clock.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>
#include <atomic>
#include <chrono>

namespace {

std::atomic<bool> IS_PINNED{false};
std::atomic<qint64> PINNED_MICROS{0};

constexpr qint64 MICROS_PER_SECOND = 1'000'000;

} // namespace

qint64 utc_now_microseconds() {
    if (IS_PINNED.load()) {
        return PINNED_MICROS.load();
    }
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

void set_utc_now_for_tests(std::optional<qint64> Micros) {
    PINNED_MICROS.store(Micros.value_or(0));
    IS_PINNED.store(Micros.has_value());
}

std::optional<qint64> parse_utc_timestamp(const QString& Text) {
    static const QRegularExpression PATTERN(
        QStringLiteral(R"(^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})(?:\.(\d{1,6}))?(Z|[+-]\d{2}:\d{2})\z)"));
    const QRegularExpressionMatch Match = PATTERN.match(Text);
    if (!Match.hasMatch()) {
        return std::nullopt;
    }
    const QDate Day(Match.captured(1).toInt(), Match.captured(2).toInt(), Match.captured(3).toInt());
    const QTime Clock(Match.captured(4).toInt(), Match.captured(5).toInt(), Match.captured(6).toInt());
    if (!Day.isValid() || !Clock.isValid()) {
        return std::nullopt;
    }
    qint64 Fraction = 0;
    if (const QString Digits = Match.captured(7); !Digits.isEmpty()) {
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
    const qint64 Seconds =
        (Day.toJulianDay() - QDate(1970, 1, 1).toJulianDay()) * 86400 + QTime(0, 0).secsTo(Clock) - OffsetSeconds;
    return Seconds * MICROS_PER_SECOND + Fraction;
}
