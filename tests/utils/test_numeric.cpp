#include <gtest/gtest.h>

#include <limits>
#include <utility>

#include "utils/numeric.h"
#include "utils/text_utils.h"

TEST(Numeric, RoundsExactBinaryValueHalfToEven) {
    const struct {
        double Value;
        int Places;
        double Expected;
        const char* Text;
    } Cases[] = {
        {2.675, 2, 2.67, "2.67"}, {12.25, 1, 12.2, "12.2"}, {0.125, 2, 0.12, "0.12"},   {0.375, 2, 0.38, "0.38"},
        {2.5, 0, 2.0, "2"},       {3.5, 0, 4.0, "4"},       {-1.005, 2, -1.0, "-1.00"}, {33.333333, 2, 33.33, "33.33"},
        {1e-9, 2, 0.0, "0.00"},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(round_to_places(Case.Value, Case.Places), Case.Expected) << Case.Text;
        EXPECT_EQ(format_fixed(Case.Value, Case.Places), QString::fromLatin1(Case.Text));
    }
}

TEST(Numeric, WholeNumbersStayInsideTheIntRange) {
    const std::pair<double, int> Cases[] = {
        {2.5, 2},
        {3.5, 4},
        {-2.5, -2},
        {-5.4286e9, std::numeric_limits<int>::min()},
        {1e300, std::numeric_limits<int>::max()},
        {std::numeric_limits<double>::quiet_NaN(), 0},
        {std::numeric_limits<double>::infinity(), std::numeric_limits<int>::max()},
    };
    for (const auto& [Value, Expected] : Cases) {
        EXPECT_EQ(round_to_int(Value), Expected) << Value;
    }
}

TEST(Numeric, MedianTakesTheMiddleOrTheMeanOfTheTwoMiddleValues) {
    EXPECT_EQ(median_of({12, 10, 18, 10, 10}), 10.0);
    EXPECT_EQ(median_of({11, 10, 11, 10}), 10.5);
    EXPECT_EQ(median_of({}), 0.0);
}

TEST(Numeric, NeumaierSumIsExactWherePlainSumDrifts) {
    QVector<double> Tenths(10, 0.1);
    EXPECT_EQ(neumaier_sum(Tenths), 1.0);
    EXPECT_EQ(neumaier_sum({1e100, 1.0, -1e100}), 1.0);
    EXPECT_EQ(neumaier_sum({33.34, 33.33, 33.33}), 100.0);
    EXPECT_EQ(neumaier_sum(QVector<double>{}), 0.0);
}

TEST(TextUtils, UnicodeWhiteSpace) {
    EXPECT_EQ(trim_unicode(QStringLiteral("\u00a0\u2003 Budget\u3000\n")), QStringLiteral("Budget"));
    EXPECT_EQ(split_whitespace(QStringLiteral(" a\u202fb\tc  ")), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(collapse_whitespace(QStringLiteral("Project \u2009\u2009 Summary ")), QStringLiteral("Project Summary"));
    EXPECT_EQ(fold_case(QStringLiteral("Stra\u00dfe")), fold_case(QStringLiteral("STRASSE")));
}
