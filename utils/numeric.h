#pragma once

#include <QString>
#include <QVector>
#include <initializer_list>

// Rounds to Places decimal places from the exact binary value, an exact tie going to the
// even digit (what printf("%.*f") does): 2.675 -> 2.67, 12.25 -> 12.2 at one place.
double round_to_places(double Value, int Places);
// The same rounding to a whole number as an int; a value beyond the int range gives the
// nearest end of it and NaN gives 0, so geometry read from a damaged file cannot overflow.
int round_to_int(double Value);
// The same rounding as text with exactly Places decimals ("2.67", "-0.50").
QString format_fixed(double Value, int Places);

// The middle value of the sorted values, or the mean of the two middle ones for an even
// count; 0.0 for no values.
double median_of(QVector<double> Values);

// Compensated (Neumaier) sum in list order: ten times 0.1 sums to exactly 1.0.
double neumaier_sum(const QVector<double>& Values);
double neumaier_sum(std::initializer_list<double> Values);

// Adds values one at a time with Neumaier compensation.
class NeumaierAccumulator {
public:
    void add(double Value);
    double total() const { return _sum + _compensation; }

private:
    double _sum = 0.0;
    double _compensation = 0.0;
};
