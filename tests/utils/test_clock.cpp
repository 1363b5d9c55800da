#include <gtest/gtest.h>
#include <QDateTime>

#include "tests/support/pinned_clock.h"
#include "utils/clock.h"

TEST(Clock, ReadsTimesWithTheirOffset) {
    const qint64 At = 1'772'719'629'000'000;  // 2026-03-05T14:07:09Z
    const struct {
        const char* Text;
        std::optional<qint64> Micros;
    } Cases[] = {
        {"2026-03-05T14:07:09+00:00", At},
        {"2026-03-05T14:07:09.000250+00:00", At + 250},
        {"2026-03-05T14:07:09.5Z", At + 500'000},
        {"2026-03-05T19:37:09+05:30", At},
        {"2026-03-05T10:07:09-04:00", At},
        {"1969-12-31T23:59:59+00:00", -1'000'000},
        {"2026-03-05T14:07:09", std::nullopt},
        {"2026-03-05 14:07:09+00:00", std::nullopt},
        {"2026-02-30T14:07:09+00:00", std::nullopt},
        {"2026-03-05T24:00:00+00:00", std::nullopt},
        {"2026-03-05T14:07:09.1234567+00:00", std::nullopt},
        {"2026-03-05T14:07:09+00:00\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(parse_utc_timestamp(QString::fromLatin1(Case.Text)), Case.Micros) << Case.Text;
    }
}

TEST(Clock, LocalNowTodayAndUtcAllComeFromThePinnedInstant) {
    const QDateTime Start(QDate(2026, 3, 4), QTime(23, 59, 30, 250));
    PinnedClock Clock(Start);
    EXPECT_EQ(local_now(), Start);
    EXPECT_EQ(local_today(), QDate(2026, 3, 4));
    EXPECT_EQ(utc_now_microseconds(), Start.toMSecsSinceEpoch() * 1000);
    Clock.advance_seconds(30);
    EXPECT_EQ(local_now(), Start.addSecs(30));
    EXPECT_EQ(local_today(), QDate(2026, 3, 5));
}

TEST(Clock, UnpinnedItFollowsTheSystemClock) {
    { const PinnedClock Clock; }
    const qint64 Before = QDateTime::currentMSecsSinceEpoch();
    const qint64 Utc = utc_now_microseconds() / 1000;
    const qint64 Local = local_now().toMSecsSinceEpoch();
    const qint64 After = QDateTime::currentMSecsSinceEpoch();
    EXPECT_GE(Utc, Before);
    EXPECT_LE(Utc, Local);
    EXPECT_LE(Local, After);
    EXPECT_EQ(local_now().timeSpec(), Qt::LocalTime);
}
