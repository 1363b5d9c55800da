/*
 * Rounds and formats doubles, and takes their medians and compensated sums. The decimal text of
 * format_fixed is the base of the rounding: round_to_places parses it back and round_to_int clamps
 * that result, so number and text agree when Places is zero or more. Below zero they part: the
 * text keeps no decimals, while the number is rounded to tens or hundreds.
 */
#include "utils/numeric.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

QString format_fixed(double Value, int Places) {
    if (!std::isfinite(Value)) {
        return std::isnan(Value) ? QStringLiteral("nan") : (Value > 0 ? QStringLiteral("inf") : QStringLiteral("-inf"));
    }
    const int Decimals = Places < 0 ? 0 : Places;
    // The first call only measures; the extra byte holds the terminating null.
    const int Needed = std::snprintf(nullptr, 0, "%.*f", Decimals, Value);
    std::vector<char> Buffer(static_cast<std::size_t>(Needed) + 1);
    std::snprintf(Buffer.data(), Buffer.size(), "%.*f", Decimals, Value);
    return QString::fromLatin1(Buffer.data());
}

double round_to_places(double Value, int Places) {
    if (!std::isfinite(Value)) {
        return Value;
    }
    if (Places < 0) {
        // Whole tens, hundreds, ...: scale down exactly enough to use the same rule.
        const double Scale = std::pow(10.0, -Places);
        // With Places -2, 1250 becomes 12.5, then 12 (tie to even in the default rounding mode),
        // then 1200.
        return std::nearbyint(Value / Scale) * Scale;
    }
    return std::strtod(format_fixed(Value, Places).toLatin1().constData(), nullptr);
}

int round_to_int(double Value) {
    if (std::isnan(Value)) {
        return 0;
    }
    const double Rounded = round_to_places(Value, 0);
    // Clamping comes before the cast, since converting an out-of-range double to int is undefined.
    return static_cast<int>(std::clamp(Rounded, static_cast<double>(std::numeric_limits<int>::min()),
                                       static_cast<double>(std::numeric_limits<int>::max())));
}

// Values is a copy, so sorting leaves the caller's order alone.
double median_of(QVector<double> Values) {
    if (Values.isEmpty()) {
        return 0.0;
    }
    std::sort(Values.begin(), Values.end());
    const qsizetype Middle = Values.size() / 2;
    return Values.size() % 2 == 1 ? Values.at(Middle) : (Values.at(Middle - 1) + Values.at(Middle)) / 2.0;
}

void NeumaierAccumulator::add(double Value) {
    const double Next = _sum + Value;
    // Recovers the low digits the addition lost, taken from the smaller operand: 1e16 + 1 stays
    // 1e16, and the lost 1 goes into _compensation.
    if (std::fabs(_sum) >= std::fabs(Value)) {
        _compensation += (_sum - Next) + Value;
    } else {
        _compensation += (Value - Next) + _sum;
    }
    _sum = Next;
}

double neumaier_sum(const QVector<double>& Values) {
    NeumaierAccumulator Total;
    for (double Value : Values) {
        Total.add(Value);
    }
    return Total.total();
}

double neumaier_sum(std::initializer_list<double> Values) {
    NeumaierAccumulator Total;
    for (double Value : Values) {
        Total.add(Value);
    }
    return Total.total();
}
