#include <gtest/gtest.h>

#include "screens/auth/country_data.h"

TEST(CountryData, NamesKeepTheTableOrder) {
    const QStringList Names = country_names();
    ASSERT_EQ(Names.size(), 49);
    EXPECT_EQ(Names.mid(0, 3), (QStringList{"India", "United States", "United Kingdom"}));
    EXPECT_EQ(Names.mid(47), (QStringList{"New Zealand", "Other"}));
    EXPECT_EQ(Names.indexOf("Kenya"), 9);
    QStringList Copy = country_names();
    Copy.clear();
    EXPECT_EQ(country_names().size(), 49);
}

TEST(CountryData, DialCodeByNameIgnoringCaseAndPadding) {
    const struct {
        const char* Name;
        const char* DialCode;
    } Cases[] = {
        {"India", "+91"},
        {"INDIA", "+91"},
        {"india", "+91"},
        {"  India  ", "+91"},
        {"\tKenya\n", "+254"},
        {"United States", "+1"},
        {"Canada", "+1"},
        {"New Zealand", "+64"},
        {"Other", ""},
        {"OTHER", ""},
        {"IN", ""},
        {"Atlantis", ""},
        {"", ""},
        {"United  States", ""},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(dial_code_for(QString::fromUtf8(Case.Name)), QString::fromUtf8(Case.DialCode)) << Case.Name;
    }
}
