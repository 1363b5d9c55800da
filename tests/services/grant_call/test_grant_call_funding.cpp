/*
 * Checks how the funding limits of a grant call are read from its text and written back for
 * display. Most tests hand a text and a reading region to extract_grant_call_fields and compare
 * the ceiling, the floor, the currency and the unread flag with a table of expected values. The
 * fixture test goes the other way: it fills a GrantCall by hand and compares funding_text under
 * two program regions. That test changes saved settings and the shared LocaleService, so it has to
 * reload the service and put the settings back between cases; the extraction tests pass their
 * region in and need no such care.
 */
#include <gtest/gtest.h>

#include "models/grant_call.h"
#include "platform/config.h"
#include "platform/locale/locale_service.h"
#include "services/grant_call/grant_call_extractor.h"
#include "services/grant_call/grant_call_funding.h"
#include "tests/support/temp_home.h"

namespace {

// Fixture for the test that changes the program's region. LocaleService is one shared instance
// that outlives a single test, so it is reloaded at both ends of the test, inside the span the
// base class sets up and takes down.
class CallCeilingText : public TempHomeTest {
protected:
    // The base class goes first, so that the reload reads the settings of this test's own
    // surroundings and not what an earlier test left in the shared instance.
    void SetUp() override {
        TempHomeTest::SetUp();
        LocaleService::instance().reload();
    }
    // Mirror image of SetUp: the reload comes before the base class takes its surroundings down.
    // By then the loop in the test has saved the United States settings again, so the service is
    // not left on India's.
    void TearDown() override {
        LocaleService::instance().reload();
        TempHomeTest::TearDown();
    }
};

}  // namespace

TEST_F(CallCeilingText, TheCeilingIsWrittenFromItsStoredAmountInItsOwnCurrency) {
    // Amount and Currency decide the text when an amount is there; Stored matters only without
    // one. The first row shows it: the stored text says dollars, but 2500000 with INR gives a
    // rupee sign in both regions. The region changes the digit grouping alone, 2,500,000 against
    // 25,00,000, unless the currency is empty, when it also supplies the sign. Without an amount
    // the stored words come back with their outer spaces trimmed, and an empty row stays empty.
    const struct {
        const char* Name;
        QString Stored;  // the display text in the row
        std::optional<double> Amount;
        QString Currency;
        QString UnitedStates;  // the program set to the United States
        QString India;         // the program set to India
    } Cases[] = {
        {"an older row that wrote rupees as dollars", QStringLiteral("$2,500,000.00"), 2500000.0, QStringLiteral("INR"),
         QStringLiteral("\u20b92,500,000"), QStringLiteral("\u20b925,00,000")},
        {"a dollar call", QStringLiteral("USD 250,000"), 250000.0, QStringLiteral("USD"), QStringLiteral("$250,000"),
         QStringLiteral("$2,50,000")},
        {"an amount without a currency: the program's", QStringLiteral("25,00,000"), 2500000.0, QString(),
         QStringLiteral("$2,500,000"), QStringLiteral("\u20b925,00,000")},
        {"the donor's words", QStringLiteral("  up to five lakh per project "), std::nullopt, QString(),
         QStringLiteral("up to five lakh per project"), QStringLiteral("up to five lakh per project")},
        {"nothing", QString(), std::nullopt, QString(), QString(), QString()},
    };
    for (const auto& Case : Cases) {
        GrantCall Call;
        Call.MaxFunding = Case.Stored;
        Call.MaxFundingAmount = Case.Amount;
        Call.MaxFundingCurrency = Case.Currency;
        // Picks up the United States settings saved at the end of the pass before. Without it the
        // second row would still be written with the region chosen for India.
        LocaleService::instance().reload();
        EXPECT_EQ(funding_text(Call), Case.UnitedStates) << Case.Name;
        // The same Call is written again after the switch, so a difference between the two texts
        // comes from the region and not from the data.
        LocaleService::instance().choose_region(QStringLiteral("IN"), QStringLiteral("INR"), QStringLiteral("user"));
        EXPECT_EQ(funding_text(Call), Case.India) << Case.Name;
        // Loading first and then changing three fields leaves the other settings as they were
        // saved. Territory, currency and number format go back together, since the expected texts
        // depend on both the sign and the grouping.
        AppConfig Back = AppConfig::load();
        Back.currency_territory = QStringLiteral("US");
        Back.currency_code = QStringLiteral("USD");
        Back.number_format = QStringLiteral("US");
        Back.save();
    }
}

// The smallest grant a call states is read in the ceiling's currency: the lower end of a
// range of grant sizes, a minimum the call names as the grant's, a table's minimum column;
// a minimum that is not the grant's (income, co-funding) is none.
TEST(GrantCallFunding, TheSmallestGrantIsReadInTheCallsOwnCurrency) {
    // The four values are the number style, the order of day, month and year, the currency code
    // and the country code. The style matters here: the French and South African texts group
    // digits with spaces, the Indian one as 5,00,000.
    const CallReadingRegion India{"INDIAN", "DMY", "INR", "IN"};
    const CallReadingRegion France{"SPACE", "DMY", "EUR", "FR"};
    const CallReadingRegion SouthAfrica{"SPACE", "DMY", "ZAR", "ZA"};
    // Each row holds the text, its region, the expected minimum and then the maximum. In the table
    // row the two come from different lines: 20 000 is the lowest figure of the minimum column and
    // 500 000 the highest of the maximum column, so neither the Seed nor the Growth line gives
    // both.
    const QList<std::tuple<const char*, CallReadingRegion, std::optional<double>, std::optional<double>>> Cases = {
        {"Grants from EUR 50 000 to EUR 200 000 are available.", France, 50000.0, 200000.0},
        {"Minimum grant: \u20b95,00,000\nMaximum grant: \u20b925,00,000", India, 500000.0, 2500000.0},
        {"Window\tMinimum grant\tMaximum grant\nSeed\tZAR 20 000\tZAR 100 000\nGrowth\tZAR 100 001\tZAR 500 000",
         SouthAfrica, 20000.0, 500000.0},
        {"Grants of up to EUR 200 000. Applicants must have an annual income of at least EUR 50 000.", France,
         std::nullopt, 200000.0},
        {"Grants of up to EUR 200 000. A co-funding of at least EUR 10 000 is required.", France, std::nullopt,
         200000.0},
        {"Grants of up to EUR 200 000 per project.", France, std::nullopt, 200000.0},
    };
    for (const auto& [Text, Region, Minimum, Maximum] : Cases) {
        SCOPED_TRACE(Text);
        const GrantCallFields Fields = extract_grant_call_fields(QString::fromUtf8(Text), Region);
        EXPECT_EQ(Fields.MaxFundingAmount, Maximum);
        // Both sides are optional, so a row with nullopt demands that no minimum was found; a
        // minimum of 0 would fail.
        EXPECT_EQ(Fields.MinFundingAmount, Minimum);
    }
}

// A "$" or "dollars" is the reader's own dollar only where the call names that currency (its
// name, its code or its own sign); a call that only names the country, or none, is in US
// dollars, and the form then tells the writer the ceiling is in another currency.
TEST(GrantCallFunding, ADollarIsTheRegionsOnlyWhereTheCallNamesThatCurrency) {
    const CallReadingRegion Liberia{"US", "DMY", "LRD", "LR"};
    const CallReadingRegion Namibia{"SPACE", "DMY", "NAD", "NA"};
    // The region's own currency is LRD or NAD, yet a bare "$" gives USD until the text names the
    // other one. So "$40,000" is USD when only Liberia is mentioned, and LRD once "Liberian
    // dollars" or "LRD" stands before or after the figure. The figure itself stays 40000 either
    // way: nothing is converted.
    const QList<std::tuple<const char*, CallReadingRegion, std::optional<double>, const char*>> Cases = {
        {"Grants range from $10,000 to $40,000.", Liberia, 40000.0, "USD"},
        {"Grants to community groups in Liberia range from $10,000 to $40,000.", Liberia, 40000.0, "USD"},
        {"Each grant is worth 40,000 dollars, for work in rural Liberia.", Liberia, 40000.0, "USD"},
        {"Grants range from $10,000 to $40,000 (amounts in Liberian dollars).", Liberia, 40000.0, "LRD"},
        {"All amounts are in LRD. Grants of up to $40,000.", Liberia, 40000.0, "LRD"},
        {"Grants of up to L$400,000 for community groups.", Liberia, 400000.0, "LRD"},
        {"Applicants must be registered in the United States; the work takes place in Namibia. Grants of up to "
         "$25,000.",
         Namibia, 25000.0, "USD"},
        {"Grants of up to N$ 250 000 for community groups.", Namibia, 250000.0, "NAD"},
        {"Grants of up to $25 000, paid in Namibian dollars.", Namibia, 25000.0, "NAD"},
    };
    for (const auto& [Text, Region, Ceiling, Currency] : Cases) {
        SCOPED_TRACE(Text);
        const GrantCallFields Fields = extract_grant_call_fields(QString::fromUtf8(Text), Region);
        EXPECT_EQ(Fields.MaxFundingAmount, Ceiling) << Fields.MaxFunding.toStdString();
        EXPECT_EQ(Fields.MaxFundingCurrency.toStdString(), Currency);
    }
}

// A scale word of the call's own language multiplies its figure ("25 लाख" is 2,500,000), and
// a local sign ("Rp") names its currency; a figure followed by a word of scale the reader
// does not know leaves the ceiling empty with a note, never the bare figure.
TEST(GrantCallFunding, ScaleWordsOfEveryLanguageMultiplyTheFigure) {
    // One text with the ceiling and currency it must give. IsUnread marks a figure whose word of
    // scale is not known, which differs from a call that states no ceiling.
    struct ScaleRow {
        const char* Text;
        std::optional<double> Ceiling;
        const char* Currency;
        bool IsUnread;
    };
    // The figure is multiplied after its decimal sign is read: "2.5 cr" is 2.5 times 10,000,000,
    // or 25,000,000, and "1,5 miliar" is 1.5 times 1,000,000,000. Two words can stack, as in "3
    // mil millones", 3 times 1,000 times 1,000,000. In "Rp500.000.000" the points only group
    // digits. The unread rows still expect their currency, because the sign or code is readable
    // though the amount is not.
    const QList<ScaleRow> Rows = {
        {"Maximum grant: \u20b9 25 \u0932\u093e\u0916", 2'500'000.0, "INR", false},
        {"Maximum grant: \u20b9 1 \u0915\u0930\u094b\u0921\u093c per NGO", 10'000'000.0, "INR", false},
        {"CSR grant of up to Rs. 2.5 cr per NGO.", 25'000'000.0, "INR", false},
        {"Hibah maksimal Rp 500 juta per lembaga.", 500'000'000.0, "IDR", false},
        {"Hibah maksimal Rp 1,5 miliar per lembaga.", 1'500'000'000.0, "IDR", false},
        {"F\u00f6rderung bis zu 1,5 Millionen Euro je Projekt.", 1'500'000.0, "EUR", false},
        {"F\u00f6rderung bis zu 2 Mio. \u20ac je Projekt.", 2'000'000.0, "EUR", false},
        {"Contributo massimo: fino a \u20ac 1,2 milioni.", 1'200'000.0, "EUR", false},
        {"Subsidie van maximaal \u20ac 1 miljoen per project.", 1'000'000.0, "EUR", false},
        {"Financiaci\u00f3n m\u00e1xima: hasta USD 2 millones.", 2'000'000.0, "USD", false},
        {"Financiaci\u00f3n m\u00e1xima: hasta USD 3 mil millones.", 3'000'000'000.0, "USD", false},
        {"Apoio m\u00e1ximo de R$ 2 milh\u00f5es por projeto.", 2'000'000.0, "BRL", false},
        {"Ruzuku ya juu ni TZS 50 milioni.", 50'000'000.0, "TZS", false},
        {"\u0627\u0644\u062d\u062f \u0627\u0644\u0623\u0642\u0635\u0649 \u0644\u0644\u0645\u0646\u062d\u0629: USD 2 "
         "\u0645\u0644\u064a\u0648\u0646",
         2'000'000.0, "USD", false},
        {"\u0905\u0927\u093f\u0915\u0924\u092e \u0905\u0928\u0941\u0926\u093e\u0928: 25 \u0932\u093e\u0916 "
         "\u0930\u0941\u092a\u092f\u0947",
         2'500'000.0, "INR", false},
        {"Maximum grant: \u20b9 \u0968\u096b \u0932\u093e\u0916", 2'500'000.0, "INR", false},
        {"Hibah maksimal Rp500.000.000 per lembaga.", 500'000'000.0, "IDR", false},
        {"Hibah hingga 500 juta rupiah per lembaga.", 500'000'000.0, "IDR", false},
        {"\u0645\u0646\u062d\u0629 \u062d\u062a\u0649 2 \u0645\u0644\u064a\u0648\u0646 \u062f\u0648\u0644\u0627\u0631",
         2'000'000.0, "USD", false},
        // A range's upper end with its own scale word is the ceiling.
        {"\u0905\u0928\u0941\u0926\u093e\u0928 \u20b925 \u0932\u093e\u0916 \u0938\u0947 1 \u0915\u0930\u094b"
         "\u0921\u093c \u0924\u0915",
         10'000'000.0, "INR", false},
        {"Hibah Rp 100 juta hingga 500 juta per lembaga.", 500'000'000.0, "IDR", false},
        {"Contributi da \u20ac 50 mila a 1,2 milioni.", 1'200'000.0, "EUR", false},
        // The word of scale before the figure, as Swahili and Indonesian calls write it.
        {"Ruzuku ya juu ni TSh milioni 50 kwa kila mradi.", 50'000'000.0, "TZS", false},
        {"Hibah maksimal Rp miliar 2 per lembaga.", 2'000'000'000.0, "IDR", false},
        {"Hibah maksimal Rp juta 750 per lembaga.", 750'000'000.0, "IDR", false},
        {"Ruzuku ya juu ni TSh trilioni 5.", std::nullopt, "TZS", true},
        {"Maximum grant: EUR 5 Billiarden.", std::nullopt, "EUR", true},
        {"Financiaci\u00f3n m\u00e1xima: hasta USD 2 trillones.", std::nullopt, "USD", true},
    };
    for (const ScaleRow& Row : Rows) {
        SCOPED_TRACE(Row.Text);
        // The region is left at its defaults for each row, so the expected currencies have to come
        // from the texts.
        const GrantCallFields Fields = extract_grant_call_fields(QString::fromUtf8(Row.Text), CallReadingRegion{});
        EXPECT_EQ(Fields.MaxFundingAmount, Row.Ceiling) << Fields.MaxFunding.toStdString();
        EXPECT_EQ(Fields.MaxFundingCurrency.toStdString(), Row.Currency);
        EXPECT_EQ(Fields.IsCeilingUnread, Row.IsUnread);
        if (Row.IsUnread) {
            // The display text must be empty as well as the amount; a leftover "5" or "2" there
            // would show the bare figure as the ceiling.
            EXPECT_TRUE(Fields.MaxFunding.isEmpty()) << Fields.MaxFunding.toStdString();
        }
    }
}

// The smallest grant a call states in its own words, and only in the ceiling's currency.
TEST(GrantCallFunding, TheFloorIsReadInTheCallsLanguageAndCurrency) {
    const CallReadingRegion Germany{"EU", "DMY", "EUR", "DE"};
    const CallReadingRegion UnitedStates{"US", "MDY", "USD", "US"};
    // In the last two rows a lower figure is present but in USD while the ceiling is in EUR. The
    // two cannot be compared without a rate, so the minimum stays empty and the 80000 ceiling is
    // kept.
    const QList<std::tuple<const char*, CallReadingRegion, std::optional<double>, std::optional<double>>> Cases = {
        {"Award Ceiling: $500,000\nAward Floor: $100,000\n", UnitedStates, 100000.0, 500000.0},
        {"Gef\u00f6rdert werden Projekte von 10.000 \u20ac bis 80.000 \u20ac.", Germany, 10000.0, 80000.0},
        {"F\u00f6rdersumme: von EUR 10.000 bis EUR 80.000 je Projekt.", Germany, 10000.0, 80000.0},
        {"Maximum grant: EUR 80,000. Minimum grant: USD 10,000.", UnitedStates, std::nullopt, 80000.0},
        {"Grants range from USD 10,000 to EUR 80,000.", UnitedStates, std::nullopt, 80000.0},
    };
    for (const auto& [Text, Region, Minimum, Maximum] : Cases) {
        SCOPED_TRACE(Text);
        const GrantCallFields Fields = extract_grant_call_fields(QString::fromUtf8(Text), Region);
        EXPECT_EQ(Fields.MaxFundingAmount, Maximum) << Fields.MaxFunding.toStdString();
        EXPECT_EQ(Fields.MinFundingAmount, Minimum);
    }
}
