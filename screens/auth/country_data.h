#pragma once

#include <QString>
#include <QStringList>
#include <array>

// The offline list of countries the sign-up page offers, with their international
// dialling codes: a representative subset closed by "Other", compiled in and fixed.

struct CountryRow {
    const char* Name;      // common English name, unique ignoring case
    const char* Code;      // ISO 3166-1 alpha-2, "--" for "Other"
    const char* DialCode;  // "+" and one to three digits, "" for "Other"
};

inline constexpr std::array<CountryRow, 49> COUNTRIES{{
    {"India", "IN", "+91"},
    {"United States", "US", "+1"},
    {"United Kingdom", "GB", "+44"},
    {"Canada", "CA", "+1"},
    {"Australia", "AU", "+61"},
    {"Nepal", "NP", "+977"},
    {"Bangladesh", "BD", "+880"},
    {"Sri Lanka", "LK", "+94"},
    {"Pakistan", "PK", "+92"},
    {"Kenya", "KE", "+254"},
    {"Nigeria", "NG", "+234"},
    {"Ghana", "GH", "+233"},
    {"Uganda", "UG", "+256"},
    {"Tanzania", "TZ", "+255"},
    {"Ethiopia", "ET", "+251"},
    {"South Africa", "ZA", "+27"},
    {"Zambia", "ZM", "+260"},
    {"Zimbabwe", "ZW", "+263"},
    {"Rwanda", "RW", "+250"},
    {"Malawi", "MW", "+265"},
    {"Mozambique", "MZ", "+258"},
    {"Senegal", "SN", "+221"},
    {"Philippines", "PH", "+63"},
    {"Indonesia", "ID", "+62"},
    {"Myanmar", "MM", "+95"},
    {"Cambodia", "KH", "+855"},
    {"Vietnam", "VN", "+84"},
    {"Thailand", "TH", "+66"},
    {"Afghanistan", "AF", "+93"},
    {"Yemen", "YE", "+967"},
    {"Jordan", "JO", "+962"},
    {"Lebanon", "LB", "+961"},
    {"Egypt", "EG", "+20"},
    {"Morocco", "MA", "+212"},
    {"Brazil", "BR", "+55"},
    {"Mexico", "MX", "+52"},
    {"Colombia", "CO", "+57"},
    {"Peru", "PE", "+51"},
    {"Haiti", "HT", "+509"},
    {"Germany", "DE", "+49"},
    {"France", "FR", "+33"},
    {"Netherlands", "NL", "+31"},
    {"Ireland", "IE", "+353"},
    {"Sweden", "SE", "+46"},
    {"Switzerland", "CH", "+41"},
    {"United Arab Emirates", "AE", "+971"},
    {"Singapore", "SG", "+65"},
    {"New Zealand", "NZ", "+64"},
    {"Other", "--", ""},
}};

// Every name in table order, "India" first and "Other" last; a new list each call.
QStringList country_names();

// The dialling code of the listed country named CountryName, compared after trimming
// and case folding (inner white space counts as typed); "" for "Other" and for any
// name that is not listed.
QString dial_code_for(const QString& CountryName);
