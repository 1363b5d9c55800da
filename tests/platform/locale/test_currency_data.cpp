/*
 * Checks the currency table as a whole and the lookups that read it. One pass over the rows
 * compares each with the one after it and gathers sets and counts, which are then held against
 * fixed totals. The later tests rest on what that pass proves: a currency looks the same in
 * whichever row it is found, and the rows stand in a fixed order, so "the first match" is a
 * definite answer. Lookups give a row's address, or nullptr when nothing matches.
 */
#include <gtest/gtest.h>

#include <QMap>
#include <QSet>

#include "platform/locale/currency_data.h"

namespace {

// Makes an owned string, since the sets and maps below are keyed by QString and qPrintable() takes
// one.
QString text(QStringView View) {
    return View.toString();
}

}  // namespace

TEST(CurrencyData, TableHoldsEveryRowInCodePointOrder) {
    ASSERT_EQ(CURRENCY_ROWS.size(), 262u);
    const CurrencyRow First{u"AF", u"Afghanistan", u"AFN", u"AFN", 0, u"Afghan Afghani"};
    // U+00C5 lies above the ASCII letters, so this name ends a table sorted by code point; a
    // locale-aware sort would place it near A.
    const CurrencyRow Last{u"AX", u"\u00c5land Islands", u"EUR", u"\u20ac", 2, u"Euro"};
    EXPECT_EQ(CURRENCY_ROWS.front(), First);
    EXPECT_EQ(CURRENCY_ROWS.back(), Last);

    QSet<QString> Pairs;
    QMap<QString, int> RowsPerTerritory;
    QMap<QString, int> RowsPerCurrency;
    QMap<QString, CurrencyRow> FirstRowOfCurrency;
    QSet<QString> ClosedTerritories;  // territories whose run of rows has ended
    for (size_t Index = 0; Index < CURRENCY_ROWS.size(); ++Index) {
        const CurrencyRow& Row = CURRENCY_ROWS[Index];
        const QString Territory = text(Row.TerritoryCode);
        const QString Currency = text(Row.CurrencyCode);
        EXPECT_FALSE(Pairs.contains(Territory + Currency)) << qPrintable(Territory + Currency);
        Pairs.insert(Territory + Currency);
        // A territory is closed when the next row has another code, so meeting it again here means
        // that its rows are split.
        EXPECT_FALSE(ClosedTerritories.contains(Territory)) << "rows of " << qPrintable(Territory) << " not adjacent";
        ++RowsPerTerritory[Territory];
        ++RowsPerCurrency[Currency];
        // A currency has one symbol, one number of places and one name everywhere.
        if (FirstRowOfCurrency.contains(Currency)) {
            const CurrencyRow& Earlier = FirstRowOfCurrency[Currency];
            EXPECT_EQ(Earlier.Symbol, Row.Symbol) << qPrintable(Currency);
            EXPECT_EQ(Earlier.DecimalPlaces, Row.DecimalPlaces) << qPrintable(Currency);
            EXPECT_EQ(Earlier.CurrencyName, Row.CurrencyName) << qPrintable(Currency);
        } else {
            FirstRowOfCurrency.insert(Currency, Row);
        }
        if (Index + 1 < CURRENCY_ROWS.size()) {
            const CurrencyRow& Next = CURRENCY_ROWS[Index + 1];
            if (Next.TerritoryCode != Row.TerritoryCode) {
                ClosedTerritories.insert(Territory);
                // toUcs4() compares whole code points; comparing the QStrings would go by UTF-16
                // units, which order characters beyond U+FFFF differently.
                EXPECT_LT(text(Row.TerritoryName).toUcs4(), text(Next.TerritoryName).toUcs4())
                    << qPrintable(text(Row.TerritoryName));
            } else {
                EXPECT_EQ(Row.TerritoryName, Next.TerritoryName);
                // Strictly ascending codes inside a territory decide what a lookup by territory
                // answers: ZW lists USD before ZWG, so it gives USD.
                EXPECT_LT(text(Row.CurrencyCode), text(Next.CurrencyCode));
            }
        }
    }
    // 255 territories, seven of them with a second row, make 255 + 7 = 262 rows, which leaves no
    // room for a territory with three.
    EXPECT_EQ(RowsPerTerritory.size(), 255);
    EXPECT_EQ(RowsPerCurrency.size(), 154);
    QStringList TwoRowTerritories;
    for (auto Entry = RowsPerTerritory.cbegin(); Entry != RowsPerTerritory.cend(); ++Entry) {
        if (Entry.value() == 2) {
            TwoRowTerritories.append(Entry.key());
        }
    }
    EXPECT_EQ(TwoRowTerritories, (QStringList{"BT", "HT", "LS", "NA", "PA", "PS", "ZW"}));
    const QMap<QString, int> SharedCurrencies{{"EUR", 39}, {"USD", 21}, {"AUD", 8}, {"XCD", 8}, {"XOF", 8},
                                              {"GBP", 6},  {"XAF", 6},  {"NZD", 5}, {"DKK", 3}, {"NOK", 3},
                                              {"XPF", 3},  {"ZAR", 3},  {"CHF", 2}, {"ILS", 2}, {"INR", 2},
                                              {"JOD", 2},  {"MAD", 2},  {"SHP", 2}, {"XCG", 2}};
    for (auto Entry = RowsPerCurrency.cbegin(); Entry != RowsPerCurrency.cend(); ++Entry) {
        // A currency not listed above must occur in exactly one row. The 19 listed ones cover 127
        // rows and the other 135 one each: 127 + 135 = 262.
        EXPECT_EQ(Entry.value(), SharedCurrencies.value(Entry.key(), 1)) << qPrintable(Entry.key());
    }
    EXPECT_FALSE(RowsPerTerritory.contains("AQ"));
    for (const char* Special : {"AC", "DG", "EA", "EU", "IC", "TA", "XK"}) {
        EXPECT_TRUE(RowsPerTerritory.contains(Special)) << Special;
    }

    // Counts of symbols of their own and of decimal places, over currencies.
    int OwnSymbols = 0;
    QMap<int, int> CurrenciesByPlaces;
    for (const CurrencyRow& Row : FirstRowOfCurrency) {
        // A currency without a symbol of its own repeats its code as the symbol, as KWD does, so
        // only those where the two differ are counted. The map holds one row for each currency, so
        // a shared one such as EUR counts once.
        OwnSymbols += Row.Symbol != Row.CurrencyCode ? 1 : 0;
        ++CurrenciesByPlaces[Row.DecimalPlaces];
    }
    // The naira is written with its sign, ₦.
    EXPECT_EQ(OwnSymbols, 23);
    // Comparing the whole map also rules out other numbers of places, such as 1 or 4; 28 + 119 + 7
    // are the 154 currencies.
    EXPECT_EQ(CurrenciesByPlaces, (QMap<int, int>{{0, 28}, {2, 119}, {3, 7}}));
}

// Pins values that are easy to confuse: the yuan's symbol is the yen's with CN in front, XOF is F
// CFA but XAF is FCFA, and HUF and IDR have two places where ALL has none.
TEST(CurrencyData, CurrenciesKeepTheirSymbolsPlacesAndNames) {
    const struct {
        const char16_t* Currency;
        const char16_t* Symbol;
        int Places;
        const char16_t* Name;
    } Cases[] = {
        {u"JPY", u"\u00a5", 0, u"Japanese Yen"},
        {u"CNY", u"CN\u00a5", 2, u"Chinese Yuan"},
        {u"KWD", u"KWD", 3, u"Kuwaiti Dinar"},
        {u"IQD", u"IQD", 3, u"Iraqi Dinar"},
        {u"ALL", u"ALL", 0, u"Albanian Lek"},
        {u"HUF", u"HUF", 2, u"Hungarian Forint"},
        {u"IDR", u"IDR", 2, u"Indonesian Rupiah"},
        {u"ZAR", u"ZAR", 2, u"South African Rand"},
        {u"XOF", u"F CFA", 0, u"West African CFA Franc"},
        {u"XAF", u"FCFA", 0, u"Central African CFA Franc"},
        {u"XCG", u"Cg.", 2, u"Caribbean guilder"},
        {u"INR", u"\u20b9", 2, u"Indian Rupee"},
        {u"TOP", u"TOP", 2, u"Tongan Pa'anga"},
        {u"CHF", u"CHF", 2, u"Swiss Franc"},
    };
    for (const auto& Case : Cases) {
        const CurrencyRow* Row = find_row_by_currency(Case.Currency);
        ASSERT_NE(Row, nullptr) << qPrintable(QString::fromUtf16(Case.Currency));
        EXPECT_EQ(Row->Symbol, QStringView(Case.Symbol));
        EXPECT_EQ(Row->DecimalPlaces, Case.Places);
        EXPECT_EQ(Row->CurrencyName, QStringView(Case.Name));
    }
    // The apostrophe in this name is U+2019, while Tongan Pa'anga above has the ASCII one;
    // swapping the two marks would break the match.
    EXPECT_EQ(find_row_by_territory(u"CI")->TerritoryName, QStringView(u"C\u00f4te d\u2019Ivoire"));
    EXPECT_EQ(find_row_by_territory(u"CG")->TerritoryName, QStringView(u"Congo - Brazzaville"));
}

TEST(CurrencyData, LookupsAnswerTheFirstRowInTableOrder) {
    const struct {
        const char16_t* Territory;          // empty: lookup by currency
        const char16_t* Currency;           // empty: lookup by territory
        const char16_t* ExpectedTerritory;  // nullptr: no row
        const char16_t* ExpectedCurrency;
    } Cases[] = {
        // Two-row territories give their first row.
        {u"BT", u"", u"BT", u"BTN"},
        {u"HT", u"", u"HT", u"HTG"},
        {u"LS", u"", u"LS", u"LSL"},
        {u"NA", u"", u"NA", u"NAD"},
        {u"PS", u"", u"PS", u"ILS"},
        {u"PA", u"", u"PA", u"PAB"},
        {u"ZW", u"", u"ZW", u"USD"},
        {u"IN", u"", u"IN", u"INR"},
        {u"EU", u"", u"EU", u"EUR"},
        // A shared currency gives its first territory.
        {u"", u"AUD", u"AU", u"AUD"},
        {u"", u"CHF", u"LI", u"CHF"},
        {u"", u"DKK", u"DK", u"DKK"},
        {u"", u"EUR", u"AD", u"EUR"},
        {u"", u"GBP", u"GG", u"GBP"},
        {u"", u"ILS", u"IL", u"ILS"},
        {u"", u"INR", u"BT", u"INR"},
        {u"", u"JOD", u"JO", u"JOD"},
        {u"", u"MAD", u"MA", u"MAD"},
        {u"", u"NOK", u"BV", u"NOK"},
        {u"", u"NZD", u"CK", u"NZD"},
        {u"", u"SHP", u"AC", u"SHP"},
        {u"", u"USD", u"AS", u"USD"},
        {u"", u"XAF", u"CM", u"XAF"},
        {u"", u"XCD", u"AI", u"XCD"},
        {u"", u"XCG", u"CW", u"XCG"},
        {u"", u"XOF", u"BJ", u"XOF"},
        {u"", u"XPF", u"PF", u"XPF"},
        {u"", u"ZAR", u"LS", u"ZAR"},
        // Pairs.
        {u"ZW", u"ZWG", u"ZW", u"ZWG"},
        {u"PA", u"USD", u"PA", u"USD"},
        {u"IN", u"USD", nullptr, nullptr},
        // Codes are compared exactly: no trimming, no case folding.
        {u"in", u"", nullptr, nullptr},
        {u" IN", u"", nullptr, nullptr},
        {u"IN ", u"", nullptr, nullptr},
        {u"AQ", u"", nullptr, nullptr},
        {u"", u"inr", nullptr, nullptr},
        {u"", u"XYZ", nullptr, nullptr},
        {u"in", u"inr", nullptr, nullptr},
    };
    for (const auto& Case : Cases) {
        const QStringView Territory(Case.Territory);
        const QStringView Currency(Case.Currency);
        // The filled fields choose the lookup: BT alone asks by territory, EUR alone by currency,
        // ZW with ZWG for the exact pair. A pair must match in one row, so IN with USD gives
        // nothing although both codes are in the table.
        const CurrencyRow* Row = Currency.isEmpty()    ? find_row_by_territory(Territory)
                                 : Territory.isEmpty() ? find_row_by_currency(Currency)
                                                       : find_row(Territory, Currency);
        const QString Label = Territory.toString() + QLatin1Char('/') + Currency.toString();
        if (Case.ExpectedTerritory == nullptr) {
            EXPECT_EQ(Row, nullptr) << qPrintable(Label);
            continue;
        }
        ASSERT_NE(Row, nullptr) << qPrintable(Label);
        EXPECT_EQ(Row->TerritoryCode, QStringView(Case.ExpectedTerritory)) << qPrintable(Label);
        EXPECT_EQ(Row->CurrencyCode, QStringView(Case.ExpectedCurrency)) << qPrintable(Label);
        // The locale service tests compare lookup results as pointers, which works only while the
        // lookups hand out addresses inside the table and not copies.
        EXPECT_GE(Row, CURRENCY_ROWS.data());  // one of the table's own rows
        EXPECT_LT(Row, CURRENCY_ROWS.data() + CURRENCY_ROWS.size());
    }
    EXPECT_EQ(find_row(u"ZW", u"ZWG")->CurrencyName, QStringView(u"Zimbabwean Gold"));
    EXPECT_EQ(find_row(u"PA", u"USD")->Symbol, QStringView(u"$"));
    // An empty code is no wildcard: it finds nothing, alone or in a pair.
    EXPECT_EQ(find_row_by_territory(u""), nullptr);
    EXPECT_EQ(find_row_by_currency(u""), nullptr);
    EXPECT_EQ(find_row(u"", u""), nullptr);
}

// The code in brackets keeps the entries of a two-row territory apart, since both Panama rows
// carry the same name.
TEST(CurrencyData, DropdownLabelShowsNameAndCode) {
    EXPECT_EQ(dropdown_label(*find_row_by_territory(u"IN")), QStringLiteral("India [INR]"));
    EXPECT_EQ(dropdown_label(*find_row(u"PA", u"PAB")), QStringLiteral("Panama [PAB]"));
    EXPECT_EQ(dropdown_label(*find_row(u"PA", u"USD")), QStringLiteral("Panama [USD]"));
    EXPECT_EQ(dropdown_label(*find_row_by_territory(u"CI")), QStringLiteral("C\u00f4te d\u2019Ivoire [XOF]"));
}
