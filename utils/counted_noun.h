#pragma once

#include <QString>

// "1 open call", "3 open calls": Count and the noun, the plural unless Count is one.
inline QString counted_noun(qsizetype Count, const QString& Singular, const QString& Plural) {
    return QString::number(Count) + QLatin1Char(' ') + (Count == 1 ? Singular : Plural);
}
