/*
 * Checks how amounts and dates are written, how typed amounts are read and how the service keeps
 * the region settings. The free functions get tables of input and expected text. The service tests
 * share one AppConfig record with the service: they write its fields or call a setter, then look
 * at the formatted text, a copy loaded afresh from disk or the CurrencyChanged signal. Which
 * record the service holds matters, since reload() swaps it. Two tests use the service from a
 * worker thread and wait for that thread before they read its results.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include <QThread>
#include <atomic>
#include <cstdlib>
#include <optional>

#include "platform/config.h"
#include "platform/locale/locale_service.h"
#include "tests/support/temp_home.h"
#include "utils/numeric.h"

TEST(NumberFormats, FormatNumberGroupsRoundsAndSigns) {
    const struct {
        double Value;
        // The key names a style of grouping, not a country. INDIAN keeps the last three digits
        // together and splits the rest in pairs: 12345678 becomes 1,23,45,678. The unknown key XX
        // formats as US does.
        const char16_t* Key;
        int Decimals;
        const char16_t* Expected;
    } Cases[] = {
        {1234567.891, u"US", 2, u"1,234,567.89"},
        {1234567.891, u"EU", 2, u"1.234.567,89"},
        {1234567.891, u"SPACE", 2, u"1 234 567,89"},
        {1234567.891, u"INDIAN", 2, u"12,34,567.89"},
        {100000, u"INDIAN", 2, u"1,00,000.00"},
        {999, u"INDIAN", 2, u"999.00"},
        {1000, u"INDIAN", 0, u"1,000"},
        {12345678, u"INDIAN", 0, u"1,23,45,678"},
        {123456789012.0, u"INDIAN", 0, u"1,23,45,67,89,012"},
        {123456, u"US", 0, u"123,456"},
        {1234, u"SPACE", 0, u"1 234"},
        {-1234.5, u"US", 0, u"-1,234"},
        {1234.5, u"US", 0, u"1,234"},
        {2.675, u"US", 2, u"2.67"},
        {0.125, u"US", 2, u"0.12"},
        {0.375, u"US", 2, u"0.38"},
        {999.999, u"US", 2, u"1,000.00"},
        {-0.0, u"US", 2, u"0.00"},
        {-0.004, u"US", 2, u"-0.00"},
        {1234.5, u"US", -1, u"1,234"},
        {12, u"US", 3, u"12.000"},
        {5, u"XX", 2, u"5.00"},
        {1e21, u"US", 0, u"1,000,000,000,000,000,000,000"},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(format_number(Case.Value, Case.Key, Case.Decimals), QString::fromUtf16(Case.Expected))
            << Case.Value << " " << QString::fromUtf16(Case.Key).toStdString() << " " << Case.Decimals;
    }
}

// The number starts at the first digit, so .5 reads as 5. A hyphen counts only when nothing but
// spaces part it from that digit: $-5 is -5 but -$5 is 5, and U+2212 or brackets give no sign. The
// key's grouping mark is dropped even where it groups nothing, so 1,5 under US is 15.
TEST(NumberFormats, ParseNumberReadsTypedAndPastedAmounts) {
    const std::optional<double> None;
    // Under US a dot followed by four digits is not taken as a decimal mark, so 1.2345 gives
    // 12345, while the last dot of 1.234.567 has three digits after it and gives 1234.567. Under
    // SPACE a single dot works as the decimal mark, but a dot and a comma together, as in
    // 1.234,56, give no number.
    const struct {
        // A scale word after the number multiplies it, but only as a whole word: 5k is 5000 and 5
        // km is 5. In "5 lakh 3 crore" the first number meets the larger word, 5 times 10,000,000,
        // and the 3 is ignored.
        QString Text;
        const char16_t* Key;
        std::optional<double> Expected;
    } Cases[] = {
        {QString(), u"US", None},
        {QStringLiteral(""), u"INDIAN", None},
        {QStringLiteral("-"), u"US", None},
        {QStringLiteral("lakh"), u"US", None},
        {QStringLiteral("$1,234.56"), u"US", 1234.56},
        {QStringLiteral("1.234,56 \u20ac"), u"EU", 1234.56},
        {QStringLiteral("1 234 567,89"), u"SPACE", 1234567.89},
        {QStringLiteral("12,34,567.50"), u"INDIAN", 1234567.5},
        {QStringLiteral("Rs. 5,00,000"), u"INDIAN", 500000.0},
        {QStringLiteral("1'234'567.5"), u"US", 1234567.5},
        {QStringLiteral("3 lakhs"), u"US", 300000.0},
        {QStringLiteral("5 Crore"), u"US", 50000000.0},
        {QStringLiteral("2.5 million"), u"US", 2500000.0},
        {QStringLiteral("5k"), u"US", 5000.0},
        {QStringLiteral("5 km"), u"US", 5.0},
        {QStringLiteral("5000 in Kenya"), u"US", 5000.0},
        {QStringLiteral("5 a week"), u"US", 5.0},
        {QStringLiteral("5 lakh 3 crore"), u"US", 50000000.0},
        {QStringLiteral("1.5 bn USD"), u"US", 1500000000.0},
        {QStringLiteral("2 lacs"), u"US", 200000.0},
        {QStringLiteral("$-5"), u"US", -5.0},
        {QStringLiteral("- 5"), u"US", -5.0},
        {QStringLiteral("Total - 500"), u"US", -500.0},
        {QStringLiteral("-$5"), u"US", 5.0},
        {QStringLiteral("5-"), u"US", 5.0},
        {QStringLiteral("(5)"), u"US", 5.0},
        {QStringLiteral("\u22125"), u"US", 5.0},
        {QStringLiteral("\u20135"), u"US", 5.0},
        {QStringLiteral(".5"), u"US", 5.0},
        {QStringLiteral("1,5"), u"US", 15.0},
        {QStringLiteral("1.5"), u"EU", 15.0},
        {QStringLiteral("12,345"), u"EU", 12.345},
        {QStringLiteral("1.2345"), u"US", 12345.0},
        {QStringLiteral("1,234.5678"), u"US", 12345678.0},
        {QStringLiteral("1.234.567"), u"US", 1234.567},
        {QStringLiteral("1.234,56"), u"SPACE", None},
        {QStringLiteral("1.2.3"), u"SPACE", None},
        {QStringLiteral("1.5"), u"SPACE", 1.5},
        {QStringLiteral("1 5"), u"US", 15.0},
        {QStringLiteral("5,000."), u"US", 5000.0},
        {QString(400, QLatin1Char('9')), u"US", None},  // too long for a double
        {QStringLiteral("1,234.56"), u"XX", 1234.56},
        // Digits of other scripts and Unicode spaces between groups.
        {QStringLiteral("\u0967\u0968\u0969"), u"US", 123.0},
        {QStringLiteral("\u0661\u0662\u066b"), u"US", 12.0},
        {QStringLiteral("1\u202f234\u00a0567,5"), u"SPACE", 1234567.5},
        {QStringLiteral("1\u3000234\t5"), u"US", 12345.0},
        {QString::fromUcs4(U"\U0001D7D7\U0001D7D0"), u"US", 92.0},
        {QStringLiteral("1\u2009000 crores"), u"US", 10000000000.0},
        // U+180E is no longer white space: the number ends before it.
        {QStringLiteral("1\u180e5"), u"US", 1.0},
        {QStringLiteral("2\u180e lakh"), u"US", 200000.0},
    };
    for (const auto& Case : Cases) {
        const std::optional<double> Parsed = parse_number(Case.Text, Case.Key);
        const std::string Label = Case.Text.toStdString() + " / " + QString::fromUtf16(Case.Key).toStdString();
        // Presence is compared first and a mismatch ends the test, so both optionals are filled
        // when the values are read below.
        ASSERT_EQ(Parsed.has_value(), Case.Expected.has_value()) << Label;
        if (Parsed) {
            EXPECT_EQ(*Parsed, *Case.Expected) << Label;
        }
    }
}

// With longer tokens first, code that tries them in order meets US$ before $ and Rs. before Rs;
// the other way round the short token would match and leave US or a dot behind.
TEST(NumberFormats, CurrencyTokensLongestFirstAndUnique) {
    const QStringList Tokens = currency_tokens();
    EXPECT_EQ(Tokens.size(), 180);
    EXPECT_EQ(Tokens.first(), QStringLiteral("F CFA"));
    EXPECT_EQ(QSet<QString>(Tokens.begin(), Tokens.end()).size(), Tokens.size());
    for (qsizetype Index = 1; Index < Tokens.size(); ++Index) {
        EXPECT_GE(Tokens[Index - 1].size(), Tokens[Index].size()) << Tokens[Index].toStdString();
    }
    EXPECT_LT(Tokens.indexOf("US$"), Tokens.indexOf("$"));
    EXPECT_LT(Tokens.indexOf("Rs."), Tokens.indexOf("Rs"));
    for (const char16_t* Expected : {u"INR", u"\u20b9", u"\u20ac", u"Cg.", u"CFPF", u"ZWG", u"Rs"}) {
        EXPECT_TRUE(Tokens.contains(QString::fromUtf16(Expected)));
    }
    EXPECT_EQ(currency_tokens(), Tokens);
}

// Keys are matched exactly, and an unknown one, such as long in lower case or the empty key, falls
// back to the ISO form. An invalid QDate gives an empty string. Years are padded to four digits,
// 812 becoming 0812, while LONG writes the day without a leading zero.
TEST(NumberFormats, FormatDateInEachForm) {
    const struct {
        QDate Date;
        const char16_t* Key;
        const char16_t* Expected;
    } Cases[] = {
        {QDate(2026, 3, 4), u"DMY", u"04/03/2026"},  {QDate(2026, 3, 4), u"MDY", u"03/04/2026"},
        {QDate(2026, 3, 4), u"ISO", u"2026-03-04"},  {QDate(2026, 3, 4), u"LONG", u"4 March 2026"},
        {QDate(2026, 5, 1), u"LONG", u"1 May 2026"}, {QDate(2026, 12, 31), u"LONG", u"31 December 2026"},
        {QDate(2026, 3, 4), u"long", u"2026-03-04"}, {QDate(2026, 3, 4), u"", u"2026-03-04"},
        {QDate(812, 1, 9), u"DMY", u"09/01/0812"},   {QDate(), u"ISO", u""},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(format_date(Case.Date, Case.Key), QString::fromUtf16(Case.Expected))
            << QString::fromUtf16(Case.Key).toStdString();
    }
    // The display samples are what the formats give for the last day of 2026.
    for (const auto& [Key, Sample] : DATE_FORMAT_SAMPLES) {
        EXPECT_EQ(format_date(QDate(2026, 12, 31), Key), Sample.toString());
    }
}

// ---------------------------------------------------------------------------------------

class LocaleServiceTest : public TempHomeTest {
protected:
    // The order matters: first the base set-up, then the record, then the service built on it.
    // Service and fixture hold the same record, so a field written through _config shows in the
    // next formatted text without a reload.
    void SetUp() override {
        TempHomeTest::SetUp();
        _config = std::make_shared<AppConfig>(AppConfig::load());
        _service = std::make_unique<LocaleService>(_config);
    }
    // Writes straight into the shared record, past the service: no table check, no save and no
    // signal, which lets tests store pairs such as XX with USD. The decimals do not follow the
    // currency, so JPY needs an explicit 0. The date format stays as it was.
    void configure(const QString& Territory, const QString& Currency,
                   const QString& NumberFormat = QStringLiteral("US"),
                   const QString& Position = QStringLiteral("before"), bool ShowCode = false, int Decimals = 2) {
        _config->currency_territory = Territory;
        _config->currency_code = Currency;
        _config->number_format = NumberFormat;
        _config->currency_symbol_position = Position;
        _config->currency_show_code = ShowCode;
        _config->currency_decimals = Decimals;
    }
    // Loads a separate copy, so a check on it proves that a value was saved and not merely held in
    // memory.
    static AppConfig saved() { return AppConfig::load(); }

    std::shared_ptr<AppConfig> _config;
    std::unique_ptr<LocaleService> _service;
};

TEST_F(LocaleServiceTest, FormatsAmountsInTheConfiguredCurrency) {
    EXPECT_EQ(_service->format_currency(1234.5), QStringLiteral("$1,234.50"));
    // The minus belongs to the figure, so a symbol placed in front comes before it.
    EXPECT_EQ(_service->format_currency(-1234.5), QStringLiteral("$-1,234.50"));
    EXPECT_EQ(_service->format_currency(-0.004), QStringLiteral("$-0.00"));
    EXPECT_EQ(_service->format_currency(0.004), QStringLiteral("$0.00"));
    EXPECT_EQ(_service->sample_amount_hint(), QStringLiteral("e.g. $50,000.00"));
    EXPECT_EQ(_service->format_amount_for_editing(-1234.5), QStringLiteral("-1,234.50"));
    // The hint and the preview use fixed samples, 50,000 for one and 1,234,567.89 with 4 March
    // 2026 for the other, so only the settings change their text.
    EXPECT_EQ(_service->preview_sample(), QStringLiteral("$1,234,567.89 \u00b7 03/04/2026"));

    _config->currency_show_code = true;
    EXPECT_EQ(_service->format_currency(1234.5), QStringLiteral("$1,234.50 USD"));

    configure("DE", "EUR", "EU", "after", true);
    EXPECT_EQ(_service->format_currency(1234.5), QStringLiteral("1.234,50 \u20ac EUR"));
    _config->date_format = QStringLiteral("LONG");
    EXPECT_EQ(_service->preview_sample(), QStringLiteral("1.234.567,89 \u20ac EUR \u00b7 4 March 2026"));
    _config->currency_show_code = false;
    EXPECT_EQ(_service->format_currency(-1234.5), QStringLiteral("-1.234,50 \u20ac"));

    // configure() brings the symbol's side and the code flag back to their defaults but leaves the
    // date format at LONG, so DMY has to be set below.
    configure("IN", "INR", "INDIAN");
    EXPECT_EQ(_service->format_currency(1234567.89), QStringLiteral("\u20b912,34,567.89"));
    EXPECT_EQ(_service->sample_amount_hint(), QStringLiteral("e.g. \u20b950,000.00"));
    _config->date_format = QStringLiteral("DMY");
    EXPECT_EQ(_service->preview_sample(), QStringLiteral("\u20b912,34,567.89 \u00b7 04/03/2026"));
    EXPECT_EQ(_service->parse_currency(QStringLiteral("\u20b9 5 lakh")), 500000.0);
    EXPECT_EQ(_service->parse_currency(QString()), std::nullopt);
    EXPECT_EQ(_service->format_configured_date(QDate(2026, 3, 4)), QStringLiteral("04/03/2026"));
    _config->date_format = QStringLiteral("LONG");
    EXPECT_EQ(_service->format_configured_date(QDate(2026, 3, 4)), QStringLiteral("4 March 2026"));

    // A code standing for the symbol stands apart from the figure; the naira has its sign.
    configure("KE", "KES");
    EXPECT_EQ(_service->format_currency(1234.5), QStringLiteral("KES 1,234.50"));
    configure("NG", "NGN");
    EXPECT_EQ(_service->format_currency(0.0), QStringLiteral("\u20A60.00"));
    configure("JP", "JPY", "US", "before", false, 0);
    EXPECT_EQ(_service->format_currency(1234.5), QStringLiteral("\u00a51,234"));
}

TEST_F(LocaleServiceTest, UnknownStoredCurrencyFallsBack) {
    // XX is in no row but USD is, so the currency's first row, AS with USD, stands in.
    configure("XX", "USD");
    EXPECT_EQ(_service->current_currency_row(), *find_row(u"AS", u"USD"));
    EXPECT_EQ(_service->currency_symbol(), QStringLiteral("$"));
    EXPECT_EQ(_service->currency_code(), QStringLiteral("USD"));

    // Here the currency itself is unknown, so the row falls back to US with USD and not to India's
    // own INR. territory() and region() still answer from the stored IN, so the currency and the
    // territory can disagree.
    configure("IN", "XYZ");
    EXPECT_EQ(_service->current_currency_row(), *find_row(u"US", u"USD"));
    EXPECT_EQ(_service->currency_code(), QStringLiteral("USD"));
    EXPECT_EQ(_service->territory(), QStringLiteral("IN"));
    EXPECT_EQ(_service->region().Country, QStringLiteral("India"));
}

TEST_F(LocaleServiceTest, SetCurrencySavesAndAnnouncesOnlyTablePairs) {
    QSignalSpy Changed(_service.get(), &LocaleService::CurrencyChanged);
    const struct {
        const char* Territory;
        const char* Currency;
        // Without a value the table's places apply, 0 for JPY and 3 for BHD; a given value
        // overrides them, so INR is stored with 1 instead of its 2.
        std::optional<int> Decimals;
        int ExpectedDecimals;
    } Cases[] = {{"JP", "JPY", std::nullopt, 0}, {"BH", "BHD", std::nullopt, 3}, {"IN", "INR", 1, 1}};
    for (const auto& Case : Cases) {
        Changed.clear();
        _service->set_currency(Case.Territory, Case.Currency, std::nullopt, Case.Decimals);
        EXPECT_EQ(Changed.count(), 1) << Case.Currency;
        const AppConfig OnDisk = saved();
        EXPECT_EQ(OnDisk.currency_territory.value(), QString(Case.Territory));
        EXPECT_EQ(OnDisk.currency_code.value(), QString(Case.Currency));
        EXPECT_EQ(OnDisk.currency_decimals.value(), Case.ExpectedDecimals);
        EXPECT_EQ(_service->decimals(), Case.ExpectedDecimals);
        // Setting a currency does not count as choosing a region: the source stays "default", the
        // state in which a detected territory may still be adopted.
        EXPECT_EQ(OnDisk.region_source.value(), QStringLiteral("default"));
    }

    _service->set_currency("DE", "EUR", QStringLiteral("after"), std::nullopt, true);
    EXPECT_EQ(saved().currency_symbol_position.value(), QStringLiteral("after"));
    EXPECT_TRUE(saved().currency_show_code.value());
    _service->set_currency("US", "USD");
    EXPECT_EQ(saved().currency_symbol_position.value(), QStringLiteral("after"));  // absent: left alone
    EXPECT_TRUE(saved().currency_show_code.value());

    Changed.clear();
    // IN and USD both exist, but not as a pair, and the second call fails on letter case. A
    // refused pair changes neither the record nor the file and emits no signal.
    _service->set_currency("IN", "USD");
    _service->set_currency("in", "inr");
    EXPECT_EQ(Changed.count(), 0);
    EXPECT_EQ(saved().currency_territory.value(), QStringLiteral("US"));
    EXPECT_EQ(_service->territory(), QStringLiteral("US"));
}

// A guess is adopted only while region_source is "default" and the code stands in the table
// exactly as written. Adoption takes the currency and places of the territory's first row and
// moves the source to "detected", which bars later guesses, as "user" does.
TEST_F(LocaleServiceTest, DetectedTerritoryIsAdoptedOnlyOnFirstRun) {
    QSignalSpy Changed(_service.get(), &LocaleService::CurrencyChanged);
    EXPECT_FALSE(_service->apply_detected_territory("AQ"));
    EXPECT_FALSE(_service->apply_detected_territory("in"));
    EXPECT_EQ(_service->region_source(), QStringLiteral("default"));
    EXPECT_EQ(Changed.count(), 0);

    EXPECT_TRUE(_service->apply_detected_territory("IN"));
    EXPECT_EQ(Changed.count(), 1);
    const AppConfig OnDisk = saved();
    EXPECT_EQ(OnDisk.currency_territory.value(), QStringLiteral("IN"));
    EXPECT_EQ(OnDisk.currency_code.value(), QStringLiteral("INR"));
    EXPECT_EQ(OnDisk.currency_decimals.value(), 2);
    EXPECT_EQ(OnDisk.region_source.value(), QStringLiteral("detected"));
    EXPECT_FALSE(_service->apply_detected_territory("ZW"));
    EXPECT_EQ(Changed.count(), 1);

    _service->mark_region_chosen_by_user();
    EXPECT_EQ(saved().region_source.value(), QStringLiteral("user"));
    EXPECT_FALSE(_service->apply_detected_territory("JP"));
    // Already "user": nothing is saved, so a change made to the file meanwhile survives.
    AppConfig Elsewhere = AppConfig::load();
    Elsewhere.region_source = QStringLiteral("detected");
    Elsewhere.save();
    // A save here would write the record's "user" over the "detected" just stored in the file.
    _service->mark_region_chosen_by_user();
    EXPECT_EQ(saved().region_source.value(), QStringLiteral("detected"));

    // A first run in Zimbabwe adopts its first row, USD.
    LocaleService Fresh(std::make_shared<AppConfig>(AppConfig::load()));
    _service->reload();  // re-read: no longer the fixture's record
    Fresh.reload();
    // The file says "detected", so ZW is refused until the source is set back to "default" on disk
    // and Fresh reads it again.
    EXPECT_FALSE(Fresh.apply_detected_territory("ZW"));
    AppConfig Reset = AppConfig::load();
    Reset.region_source = QStringLiteral("default");
    Reset.save();
    Fresh.reload();
    EXPECT_TRUE(Fresh.apply_detected_territory("ZW"));
    EXPECT_EQ(Fresh.currency_code(), QStringLiteral("USD"));
    EXPECT_EQ(Fresh.territory(), QStringLiteral("ZW"));
}

TEST_F(LocaleServiceTest, ReloadSharesTheGivenRecordOrRereadsTheFile) {
    auto ScreenRecord = std::make_shared<AppConfig>(AppConfig::load());
    // The service now holds this very record and not a copy, so an edit that was never saved shows
    // in the next text.
    _service->reload(ScreenRecord);
    ScreenRecord->number_format = QStringLiteral("EU");
    EXPECT_EQ(_service->format_currency(1234.5), QStringLiteral("$1.234,50"));
    _service->set_currency("JP", "JPY");
    EXPECT_EQ(ScreenRecord->currency_decimals.value(), 0);  // written into the shared record

    // Loaded after set_currency() has saved, so this copy already carries JPY; that is why JPY is
    // still there after the reload below.
    AppConfig Elsewhere = AppConfig::load();
    Elsewhere.number_format = QStringLiteral("INDIAN");
    Elsewhere.save();
    EXPECT_EQ(_service->number_format_key(), QStringLiteral("EU"));  // not re-read by itself
    _service->reload();
    EXPECT_EQ(_service->number_format_key(), QStringLiteral("INDIAN"));
    EXPECT_EQ(_service->currency_code(), QStringLiteral("JPY"));
}

// Every amount the service writes reads back as the same value, rounded to the configured
// places, whatever the currency's symbol or code and wherever they stand.
TEST_F(LocaleServiceTest, EveryFormattedAmountParsesBack) {
    // The amounts cover ties (0.5, 1234.5), a carry into a new group (999.999 becomes 1,000.00 at
    // two places), rounding to zero from either side and a figure above a trillion.
    const double Amounts[] = {0.0,     0.5,     7.0,       -7.25,       1234.5,
                              -1234.5, 999.999, 100000.0,  1234567.891, -98765432.1055,
                              0.004,   -0.004,  1e12 + 0.5};
    QStringList Failures;
    int Checked = 0;
    for (const CurrencyRow& Row : CURRENCY_ROWS) {
        for (const auto& [Key, Spec] : NUMBER_FORMATS) {
            for (const char* Position : {"before", "after"}) {
                for (const bool ShowCode : {false, true}) {
                    for (int Places = 0; Places <= 3; ++Places) {
                        // The places are set without regard to the currency, so JPY is tried with
                        // 3 as well. Symbols that contain a dot, such as Cg., are the hard ones:
                        // it must not be read as a decimal mark.
                        configure(Row.TerritoryCode.toString(), Row.CurrencyCode.toString(), Key.toString(), Position,
                                  ShowCode, Places);
                        for (const double Amount : Amounts) {
                            const QString Text = _service->format_currency(Amount);
                            // The expected value is the rounded text read back as a double, not
                            // the amount itself: 999.999 at two places must come back as 1000.
                            // Both sides start from decimal text, so they can be compared exactly.
                            const double Expected =
                                std::strtod(format_fixed(Amount, Places).toLatin1().constData(), nullptr);
                            const std::optional<double> Parsed = _service->parse_currency(Text);
                            ++Checked;
                            if (!Parsed || *Parsed != Expected) {
                                Failures.append(Text + QStringLiteral(" (") + Key.toString() + QStringLiteral(") -> ") +
                                                (Parsed ? QString::number(*Parsed, 'g', 17) : QStringLiteral("none")));
                            }
                        }
                    }
                }
            }
        }
    }
    // 262 rows, 4 formats, 2 positions, 2 code settings, 4 numbers of places and 13 amounts make
    // 217,984 checks. A loop that runs short fails here instead of passing unnoticed.
    EXPECT_EQ(Checked, 262 * 4 * 2 * 2 * 4 * 13);
    EXPECT_TRUE(Failures.isEmpty()) << Failures.size() << " failures, first: "
                                    << Failures.mid(0, 10).join(QStringLiteral(" | ")).toStdString();
}

// A worker formats amounts while the GUI thread changes the currency: every text it gets
// is made from one whole set of settings, never the new currency with the old decimals.
TEST_F(LocaleServiceTest, FormattingOnAWorkerWhileTheCurrencyChangesSeesWholeSettings) {
    std::atomic<bool> Stop{false};
    std::atomic<int> Formatted{0};
    // Needs no atomic: only the worker writes it, and this thread reads it after wait() has
    // returned.
    QString Torn;
    QThread* Worker = QThread::create([&] {
        while (!Stop.load()) {
            const QString Text = _service->format_currency(1234.5);
            // The two whole settings are USD with two places and JPY with none. A mix would show
            // as $1,234 or as the yen sign with 1,234.50, and the first such text is kept for the
            // message.
            if (Text != QStringLiteral("$1,234.50") && Text != QStringLiteral("\u00a51,234") && Torn.isEmpty()) {
                Torn = Text;
            }
            ++Formatted;
        }
    });
    Worker->start();
    for (int Change = 0; Change < 300; ++Change) {
        _service->set_currency(Change % 2 == 0 ? QStringLiteral("JP") : QStringLiteral("US"),
                               Change % 2 == 0 ? QStringLiteral("JPY") : QStringLiteral("USD"));
    }
    // The worker loops until it sees this flag, so it has to be set before the wait, which would
    // otherwise run into its ten-second limit.
    Stop = true;
    ASSERT_TRUE(Worker->wait(10000));
    // QThread::create() leaves ownership with the caller, and a QThread may be deleted only once
    // it has finished.
    delete Worker;
    EXPECT_GT(Formatted.load(), 0);
    EXPECT_EQ(Torn.toStdString(), "");
}

TEST_F(LocaleServiceTest, SharedInstanceLivesOnTheApplicationThread) {
    LocaleService* FromWorker = nullptr;
    QThread* Worker = QThread::create([&FromWorker] { FromWorker = &LocaleService::instance(); });
    Worker->start();
    ASSERT_TRUE(Worker->wait(10000));
    delete Worker;
    ASSERT_NE(FromWorker, nullptr);
    EXPECT_EQ(&LocaleService::instance(), FromWorker);
    // The object belongs to the application's thread although a worker asked for it. Tied to the
    // worker, it would be left without a running thread to handle its queued events once that
    // worker ended.
    EXPECT_EQ(FromWorker->thread(), QCoreApplication::instance()->thread());

    // A guess adopted on the worker reaches a receiver on this thread through its queue.
    FromWorker->reload();
    QObject Receiver;
    int Received = 0;
    // Receiver lives on this thread and the signal is emitted on the worker, so the automatic
    // connection queues the lambda. It waits there until processEvents() runs it, which is why
    // Received is still 0 after the worker ends, and it is touched on this thread alone.
    QObject::connect(FromWorker, &LocaleService::CurrencyChanged, &Receiver, [&Received] { ++Received; });
    bool Adopted = false;
    Worker = QThread::create([&] { Adopted = FromWorker->apply_detected_territory("IN"); });
    Worker->start();
    ASSERT_TRUE(Worker->wait(10000));
    delete Worker;
    EXPECT_TRUE(Adopted);
    EXPECT_EQ(Received, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(Received, 1);
    EXPECT_EQ(FromWorker->currency_code(), QStringLiteral("INR"));
}

// A territory outside the table still gets usable formats, US, DMY and a year that starts in
// January, instead of an error.
TEST(TerritoryFormats, EachCountryWritesNumbersDatesAndItsFiscalYearItsOwnWay) {
    const struct {
        const char* Territory;
        QString NumberFormat;
        QString DateFormat;
        int FiscalYearStartMonth;
    } Cases[] = {
        {"IN", QStringLiteral("INDIAN"), QStringLiteral("DMY"), 4},
        {"US", QStringLiteral("US"), QStringLiteral("MDY"), 1},
        {"GB", QStringLiteral("US"), QStringLiteral("DMY"), 4},
        {"KE", QStringLiteral("US"), QStringLiteral("DMY"), 7},
        {"AU", QStringLiteral("US"), QStringLiteral("DMY"), 7},
        {"DE", QStringLiteral("EU"), QStringLiteral("DMY_DOT"), 1},
        {"FR", QStringLiteral("SPACE"), QStringLiteral("DMY"), 1},
        {"JP", QStringLiteral("US"), QStringLiteral("ISO"), 4},
        {"BD", QStringLiteral("INDIAN"), QStringLiteral("DMY"), 7},
        // Not in the table, or no territory at all: the common form.
        {"AQ", QStringLiteral("US"), QStringLiteral("DMY"), 1},
        {"", QStringLiteral("US"), QStringLiteral("DMY"), 1},
    };
    for (const auto& Case : Cases) {
        const TerritoryFormats Formats = territory_formats(QString::fromLatin1(Case.Territory));
        EXPECT_EQ(Formats.NumberFormat, Case.NumberFormat) << Case.Territory;
        EXPECT_EQ(Formats.DateFormat, Case.DateFormat) << Case.Territory;
        EXPECT_EQ(Formats.FiscalYearStartMonth, Case.FiscalYearStartMonth) << Case.Territory;
    }
}

TEST(TerritoryFormats, ACountryNameFindsItsTerritorysFirstRow) {
    EXPECT_EQ(find_row_by_territory_name(u"India"), find_row(u"IN", u"INR"));
    // Names are matched more loosely than codes: outer spaces and letter case do not count.
    EXPECT_EQ(find_row_by_territory_name(u" india "), find_row(u"IN", u"INR"));
    EXPECT_EQ(find_row_by_territory_name(u"Myanmar"), find_row_by_territory(u"MM")) << "the table says Myanmar (Burma)";
    EXPECT_EQ(find_row_by_territory_name(u"Other"), nullptr);
    EXPECT_EQ(find_row_by_territory_name(u""), nullptr);
}

TEST_F(LocaleServiceTest, ChoosingARegionSetsItsCurrencyAndFormatsAtOnce) {
    QSignalSpy Changed(_service.get(), &LocaleService::CurrencyChanged);
    // Starts from "after" to show that choosing a region sets the symbol's side too, where
    // set_currency() leaves it alone.
    _config->currency_symbol_position = QStringLiteral("after");
    _service->choose_region(QStringLiteral("IN"), QStringLiteral("INR"), QStringLiteral("user"));
    EXPECT_EQ(Changed.count(), 1);
    const AppConfig OnDisk = saved();
    EXPECT_EQ(OnDisk.currency_territory.value(), QStringLiteral("IN"));
    EXPECT_EQ(OnDisk.currency_code.value(), QStringLiteral("INR"));
    EXPECT_EQ(OnDisk.currency_decimals.value(), 2);
    EXPECT_EQ(OnDisk.number_format.value(), QStringLiteral("INDIAN"));
    EXPECT_EQ(OnDisk.date_format.value(), QStringLiteral("DMY"));
    EXPECT_EQ(OnDisk.fiscal_year_start_month.value(), 4);
    EXPECT_EQ(OnDisk.region_source.value(), QStringLiteral("user"));
    EXPECT_EQ(OnDisk.currency_symbol_position.value(), QStringLiteral("before")) << "as India writes it";
    EXPECT_EQ(_config->number_format.value(), QStringLiteral("INDIAN")) << "the shared record follows";

    // A pair that is not in the table changes nothing.
    const QByteArray Before = read_test_file(AppConfig::config_file_path());
    // Both codes are in the table, but not as a pair. Comparing the file's bytes also catches a
    // save that would change something not checked by name above.
    _service->choose_region(QStringLiteral("IN"), QStringLiteral("EUR"), QStringLiteral("user"));
    EXPECT_EQ(read_test_file(AppConfig::config_file_path()), Before);
    EXPECT_EQ(Changed.count(), 1);
}

// The symbol comes from the amount's own currency, but the grouping and the symbol's side come
// from the configured region, so 250000 USD reads $2,50,000 under Indian settings. A whole amount
// is written without decimals and 2500000.5 with .50, whereas format_currency() writes the
// configured places either way.
TEST_F(LocaleServiceTest, AnAmountIsWrittenInItsOwnCurrencyWithTheRegionsGrouping) {
    configure("IN", "INR", "INDIAN");
    const struct {
        double Amount;
        QString Currency;
        QString Written;
    } Cases[] = {
        {2500000.0, QStringLiteral("INR"), QStringLiteral("\u20b925,00,000")},
        {2500000.5, QStringLiteral("INR"), QStringLiteral("\u20b925,00,000.50")},
        {250000.0, QStringLiteral("USD"), QStringLiteral("$2,50,000")},
        {250000.0, QStringLiteral("EUR"), QStringLiteral("\u20ac2,50,000")},
        {1500.0, QStringLiteral("JPY"), QStringLiteral("\u00a51,500")},
        // A code the table does not know stands as it is, before the number.
        {1500.0, QStringLiteral("XYZ"), QStringLiteral("XYZ 1,500")},
        // No currency recorded: the program's own.
        {1500.0, QString(), QStringLiteral("\u20b91,500")},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(_service->format_money(Case.Amount, Case.Currency), Case.Written) << Case.Currency.toStdString();
    }
    configure("US", "USD");
    EXPECT_EQ(_service->format_money(2500000.0, QStringLiteral("INR")), QStringLiteral("\u20b92,500,000"));
    configure("DE", "EUR", "EU", "after");
    EXPECT_EQ(_service->format_money(2500000.0, QStringLiteral("INR")), QStringLiteral("2.500.000 \u20b9"));
}

// Choosing a country writes money and dates as its locale data does: the symbol on its side,
// the digits grouped and the day, month and year in its order.
TEST_F(LocaleServiceTest, ChoosingACountryWritesMoneyAndDatesAsItsPeopleDo) {
    const struct {
        const char* Territory;
        const char* Currency;
        const char* Money;
        const char* Date;
    } Cases[] = {
        {"DE", "EUR", "100.000,00 \u20ac", "15.03.2027"}, {"AT", "EUR", "100.000,00 \u20ac", "15.03.2027"},
        {"FR", "EUR", "100 000,00 \u20ac", "15/03/2027"}, {"US", "USD", "$100,000.00", "03/15/2027"},
        {"IN", "INR", "\u20b91,00,000.00", "15/03/2027"}, {"KE", "KES", "KES 100,000.00", "15/03/2027"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Territory);
        // Sets the currency, number style, date form and symbol side together, so a case does not
        // inherit them from the one before.
        _service->choose_region(QString::fromLatin1(Case.Territory), QString::fromLatin1(Case.Currency),
                                QStringLiteral("user"));
        EXPECT_EQ(_service->format_currency(100000.0).toStdString(), Case.Money);
        EXPECT_EQ(_service->format_configured_date(QDate(2027, 3, 15)).toStdString(), Case.Date);
    }
    // A territory without an entry gets the symbol in front, not an empty answer.
    EXPECT_EQ(territory_symbol_position(u"ZZ"), QStringLiteral("before"));
}
