#pragma once

#include <QString>
#include <QStringView>
#include <array>
#include <cstddef>

// One territory and a currency used there. The texts point into the program's own
// constant table, so a row is cheap to copy and valid for the life of the process.
struct CurrencyRow {
    QStringView TerritoryCode;  // two upper-case ASCII letters
    QStringView TerritoryName;
    QStringView CurrencyCode;  // ISO 4217 alphabetic code
    QStringView Symbol;
    int DecimalPlaces;  // 0, 2 or 3
    QStringView CurrencyName;

    friend bool operator==(const CurrencyRow& Left, const CurrencyRow& Right) {
        return Left.TerritoryCode == Right.TerritoryCode && Left.TerritoryName == Right.TerritoryName &&
               Left.CurrencyCode == Right.CurrencyCode && Left.Symbol == Right.Symbol &&
               Left.DecimalPlaces == Right.DecimalPlaces && Left.CurrencyName == Right.CurrencyName;
    }
};

inline constexpr std::size_t CURRENCY_ROW_COUNT = 262;

// Every territory the program can represent with its currency or currencies, ordered by
// territory name and then currency code (both by code point). Constant-initialised, so
// any thread may read it at any time, static initialisers included.
extern const std::array<CurrencyRow, CURRENCY_ROW_COUNT> CURRENCY_ROWS;

// "India [INR]": the territory name and the code in brackets, as the currency picker lists them.
QString dropdown_label(const CurrencyRow& Row);

// Lookups compare whole codes exactly (case-sensitive, untrimmed) and answer the first
// matching row in table order, or nullptr. Callers normalise codes from outside first.
const CurrencyRow* find_row(QStringView TerritoryCode, QStringView CurrencyCode);
const CurrencyRow* find_row_by_territory(QStringView TerritoryCode);
const CurrencyRow* find_row_by_currency(QStringView CurrencyCode);
// The first row of the territory named Name, compared trimmed and without case; a name in
// the table with a bracketed addition ("Myanmar (Burma)") is also found by its first part.
const CurrencyRow* find_row_by_territory_name(QStringView Name);
