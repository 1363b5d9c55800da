/*
 * Puts single points of a grant call beside an organisation's profile and the call's own dates,
 * and compares the status and the reason that come back. Small builders fill just the profile
 * fields a case needs, context_with adds a fixed day, and expect_verdicts runs whole tables
 * through evaluate_requirement. Other tests go straight to the helpers beneath it: evaluate_with
 * for a hand-made list of rules, years_required for counts of years, parse_amount for money and
 * checklist_key for comparing points. The last test passes an exact moment instead of a day, since
 * a deadline with an hour and a zone can pass in the middle of a day.
 */
#include <gtest/gtest.h>

#include <QTimeZone>
#include <stdexcept>

#include "services/eligibility/eligibility_check.h"
#include "tests/support/pinned_clock.h"

using namespace eligibility_detail;

namespace {

// Expected ages, day counts and expiry texts are worked out from this day: an organisation of 2015
// is 2025 - 2015 = 10 years old, and the day before is 28 Feb 2025, as 2025 is no leap year.
// Moving it means working out those texts again.
const QDate TODAY(2025, 3, 1);

// Expiry and Permanent default to a certificate with no end date that isn't marked permanent,
// which the rules take as valid. An empty Number makes a row that counts as not held.
LegalCertificate certificate(const QString& Type, const QString& Number, std::optional<QDate> Expiry = {},
                             bool Permanent = false) {
    LegalCertificate Out(Type);
    Out.Number = Number;
    Out.ExpiryDate = Expiry;
    Out.IsPermanent = Permanent;
    return Out;
}

// The middle member is the call, left out here, so a verdict can rest on nothing but the point,
// the profile and the fixed day. Deadline tests build their contexts by hand because they need a
// call, or a moment in place of the day.
EligibilityContext context_with(const NGOProfile& Profile) {
    return {Profile, std::nullopt, TODAY};
}

// Point and Reason are bare pointers that own nothing, so the bytes behind them must live until
// expect_verdicts returns. Literals do; bytes made by a conversion live only to the end of the
// statement that makes them.
struct VerdictCase {
    const char* Point;
    NGOProfile Profile;
    QString Status;
    const char* Reason;
};

// Both texts are decoded as UTF-8 because they hold rupee signs and long dashes. Status and reason
// are compared separately and without stopping, so one run shows each failing case, labelled with
// its point.
void expect_verdicts(const QList<VerdictCase>& Cases) {
    for (const VerdictCase& Case : Cases) {
        const EligibilityVerdict Verdict =
            evaluate_requirement(QString::fromUtf8(Case.Point), context_with(Case.Profile));
        EXPECT_EQ(Verdict.Status, Case.Status) << Case.Point;
        EXPECT_EQ(Verdict.Reason, QString::fromUtf8(Case.Reason)) << Case.Point;
    }
}

// Builds Count filled rows plus one blank row, so the list is never empty, even for audits(0). A
// rule that went by the length of the list would be one too high in each case.
NGOProfile audits(int Count) {
    NGOProfile Out;
    for (int Index = 0; Index < Count; ++Index) {
        // The years run on from 2020-21: Index 0 gives "2020-21" and Index 2 gives "2022-23". The
        // second field stays empty, and the row still counts as a report on file.
        Out.AuditReports.append({QStringLiteral("20%1-%2").arg(20 + Index).arg(21 + Index), QString()});
    }
    Out.AuditReports.append(AuditReport{});  // an empty row never counts
    return Out;
}

// The FCRA account number sits outside the certificate list and can stand in for an FCRA
// certificate, so it is set separately. An empty one adds nothing.
NGOProfile certificates(const QList<LegalCertificate>& List, const QString& FcraAccount = {}) {
    NGOProfile Out;
    Out.LegalCertificates = List;
    Out.FcraAccountNumber = FcraAccount;
    return Out;
}

// The year is free text and the registration date a real date. Passing an empty year with a date
// checks that the age is then taken from the date's year.
NGOProfile established(const QString& Year, std::optional<QDate> Registered = {}) {
    NGOProfile Out;
    Out.EstablishedYear = Year;
    Out.RegistrationDate = Registered;
    return Out;
}

// The budget stays as typed, currency sign and spacing included, because the reason quotes it back
// with only its outer spaces removed.
NGOProfile budget(const QString& Budget) {
    NGOProfile Out;
    Out.AnnualBudget = Budget;
    return Out;
}

// The flag and the names are set apart because they answer different things: without the flag,
// named districts give "not met", while no names at all leave the point unknown.
NGOProfile districts(bool Aspirational, const QStringList& Names) {
    NGOProfile Out;
    Out.IsAspirationalDistrict = Aspirational;
    Out.Districts = Names;
    return Out;
}

// Recognises every point and then throws, to show what the evaluation does when a rule breaks
// halfway.
class FailingRule final : public EligibilityRule {
public:
    bool recognises(const QString&) const override { return true; }
    EligibilityVerdict evaluate(const QString&, const QString&, const EligibilityContext&) const override {
        throw std::runtime_error("broken");
    }
};

// Stands behind the failing rule in the list. Its reason, "later rule", would turn up in the
// verdict if evaluation went on to the next rule after a failure.
class AlwaysMet final : public EligibilityRule {
public:
    bool recognises(const QString&) const override { return true; }
    EligibilityVerdict evaluate(const QString&, const QString&, const EligibilityContext&) const override {
        return {STATUS_MET, "later rule"};
    }
};

}  // namespace

TEST(EligibilityEntry, UnrecognisedEmptyAndFailingPointsAreUnknown) {
    const EligibilityContext Full = context_with(audits(3));
    // A null and an empty string are both tried, beside a point no rule recognises. The profile is
    // well filled with audit reports, so the unknown verdict comes from the point and not from
    // missing data.
    for (const QString& Text : {QString(), QString(""), QString("Must work with women-led self-help groups")}) {
        EXPECT_EQ(evaluate_requirement(Text, Full), (EligibilityVerdict{STATUS_UNKNOWN, UNKNOWN_REASON}));
    }
    // The other checks compare with the constant itself and would follow any change of wording, so
    // the sentence is spelled out once here.
    EXPECT_EQ(UNKNOWN_REASON, QString::fromUtf8("Not something your Profile records — tick the box if you meet it."));

    std::vector<std::unique_ptr<EligibilityRule>> Rules;
    Rules.push_back(std::make_unique<FailingRule>());
    Rules.push_back(std::make_unique<AlwaysMet>());
    // The first rule claims the point and throws. The result must be the plain unknown verdict:
    // the exception doesn't escape, and the second rule isn't asked in its place.
    EXPECT_EQ(evaluate_with(Rules, "anything", Full), (EligibilityVerdict{STATUS_UNKNOWN, UNKNOWN_REASON}));

    // Both lists stay alive until the pointers are compared. If the first were gone by then, the
    // second could reuse its address and the comparison would mean nothing.
    const auto First = EligibilityRuleFactory::create_all();
    const auto Second = EligibilityRuleFactory::create_all();
    // This check must stop the test on failure, as front() on an empty list is undefined. A rule
    // added to the factory changes the number.
    ASSERT_EQ(First.size(), 7u);
    EXPECT_NE(First.front().get(), Second.front().get());
}

// Each point could fit more than one rule, and the profile makes their answers differ. Established
// in 2024, the organisation is 2025 - 2024 = 1 year old and would fail "3 years" by age, yet the
// audit rule comes first and finds 3 reports. In the same way certificates are asked before age,
// and audits before certificates and before deadlines. Reordering the rules changes these reasons.
TEST(EligibilityEntry, TheFirstRuleThatRecognisesAPointDecides) {
    NGOProfile Profile = audits(3);
    Profile.EstablishedYear = "2024";
    Profile.LegalCertificates = {certificate("12A", "AAATX1234")};
    expect_verdicts({
        {"Audited accounts for the last 3 years of operation", Profile, STATUS_MET,
         "3 audit reports on file (needs 3)."},
        {"AUDITED ACCOUNTS FOR 3 YEARS", Profile, STATUS_MET, "3 audit reports on file (needs 3)."},
        {"Registered under 12A for at least 3 years", Profile, STATUS_MET, "12A on file and valid."},
        {"Audited accounts and 12A certificate", Profile, STATUS_MET, "3 audit reports on file (needs 1)."},
        {"Submit audited accounts by the last date", Profile, STATUS_MET, "3 audit reports on file (needs 1)."},
    });
}

TEST(EligibilityEntry, ChecklistKeyIgnoresCaseAndWhiteSpaceOnly) {
    // Tabs, line breaks and the no-break space U+00A0 all count as white space: the ends are
    // trimmed and each run inside becomes one blank.
    EXPECT_EQ(checklist_key("  Registered\t NGO\n\u00a0 only "), "registered ngo only");
    EXPECT_EQ(checklist_key("REGISTERED NGO ONLY"), "registered ngo only");
    EXPECT_EQ(checklist_key(QString()), "");
    // Punctuation and digits stay in the key, so points that differ by a full stop or by a number
    // of years are never taken for the same one.
    EXPECT_NE(checklist_key("Registered NGO only."), checklist_key("Registered NGO only"));
    EXPECT_NE(checklist_key("3 years"), checklist_key("5 years"));
}

// A shortfall and an absence are told apart: 2 reports of 3 is "not met", but none at all is
// "unknown", since the profile may simply not be filled in. A request for 0 years is raised to 1
// report, and so is a point that names no count. In the fourth-listed kind of case, two counts in
// one point, the audit rule takes the first: 3 years of accounts, not the 5 years of age.
TEST(EligibilityRules, AuditAndDarpanReasons) {
    NGOProfile Darpan;
    // The spaces around the ID are dropped before the reason quotes it, and an ID of nothing but
    // spaces is treated like no ID.
    Darpan.DarpanId = "  MH/2017/0123456 ";
    NGOProfile BlankDarpan;
    BlankDarpan.DarpanId = "   ";
    expect_verdicts({
        {"Audited accounts for 3 years", audits(2), STATUS_NOT_MET, "Needs 3 audit reports — your Profile has 2."},
        {"Audit reports for 0 years", audits(1), STATUS_MET, "1 audit report on file (needs 1)."},
        {"Audited accounts for 3 years; at least 5 years old", audits(3), STATUS_MET,
         "3 audit reports on file (needs 3)."},
        {"Audited accounts for twenty-five years", audits(4), STATUS_NOT_MET,
         "Needs 5 audit reports — your Profile has 4."},
        {"FY 2021-22 to 2023-24 audited", audits(1), STATUS_NOT_MET, "Needs 3 audit reports — your Profile has 1."},
        {"Audited financial statements for the last three financial years", audits(1), STATUS_NOT_MET,
         "Needs 3 audit reports — your Profile has 1."},
        {"Audited accounts", audits(0), STATUS_UNKNOWN,
         "No audit reports in your Profile yet — add them under Financials, or tick the box if you have them."},
        {"Registered on NGO Darpan", Darpan, STATUS_MET, "NGO Darpan ID MH/2017/0123456 on file."},
        {"Registered with NITI Aayog", BlankDarpan, STATUS_UNKNOWN,
         "No NGO Darpan ID in your Profile — add it, or tick the box if you have one."},
    });
    EXPECT_EQ(years_required("three (3) years"), 3);
    EXPECT_EQ(years_required("3 (three) years"), std::nullopt);
    // The number needn't stand right before "years": "or more" may come between. A hyphenated
    // "3-year" describes a project's length and gives no count.
    EXPECT_EQ(years_required("5 or more years"), 5);
    EXPECT_EQ(years_required("a 3-year project"), std::nullopt);
}

// The texts are in lower case, as years_required is called directly here; points in capitals are
// tried through evaluate_requirement. Financial years count with both ends included, so 2019-20 to
// 2023-24 is 2023 - 2019 + 1 = 5, while years listed one by one are simply counted, "2021-22,
// 2022-23 and 2023-24" giving 3. An empty result means no count was found, which is not the same
// as zero.
TEST(EligibilityRules, YearsRequiredReadsHowCallsWriteANumberOfYears) {
    const struct {
        const char* Text;
        std::optional<int> Years;
    } Cases[] = {
        {"audited financial statements for the last three financial years", 3},
        {"audited accounts for the past 3 fiscal years", 3},
        {"audited accounts of two consecutive years", 2},
        {"audit reports for the previous five consecutive financial years", 5},
        {"accounts audited for the last ten years", 10},
        {"audited balance sheets for one financial year", 1},
        {"four (4) financial years of audited accounts", 4},
        {"3 yrs audited accounts", 3},
        {"audited accounts for fy 2021-22 to 2023-24", 3},
        {"audited accounts for fy 2019-20 to fy 2023-24", 5},
        {"audited accounts for fy 2021-22, 2022-23 and 2023-24", 3},
        {"audited statements for fy21-22 and fy22-23", 2},
        {"audited accounts for fy 2023-24", 1},
        {"minimum 3 years of operation", 3},
        {"at least five years old", 5},
        // No number of years: the rules fall back on their own.
        {"audited accounts", std::nullopt},
        {"a 3-year project", std::nullopt},
        {"projects of 2 to 3 months", std::nullopt},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(years_required(QString::fromUtf8(Case.Text)), Case.Years) << Case.Text;
    }
}

TEST(EligibilityRules, CertificatesCountOnlyWithANumberAndUnexpired) {
    // 28 Feb 2025, the nearest date that counts as expired: a certificate that runs out on TODAY
    // itself is still valid.
    const QDate Yesterday = TODAY.addDays(-1);
    // Kept as a QString because three cases of the table, or the profiles behind them, lead to
    // this one sentence or its neighbour; toUtf8 turns it back into the bytes the table points to.
    const QString NoCertificates =
        "No certificates in your Profile yet — add them under Legal & Compliance, or tick the box if you have them.";
    // One row for each type with no number in any of them. The profile must then read as having no
    // certificates, not as having five.
    const QList<LegalCertificate> EmptyIndiaRows = {certificate("PAN", ""), certificate("12A", ""),
                                                    certificate("80G", ""), certificate("CSR-1", ""),
                                                    certificate("FCRA", "")};
    // The table has to be written inside this call: the bytes from toUtf8().constData() belong to
    // a temporary that ends with the statement, so a table stored in a variable first would point
    // at freed memory. The cases also fix that "12AA" is read as 12A, that "pan-India" asks for no
    // PAN card, that a permanent certificate ignores its 2020 date, and that an expired FCRA
    // certificate outweighs the account number. Names come out in a fixed order, with the missing
    // ones before the expired.
    expect_verdicts({
        {"12AA and 80G registration", certificates({certificate("12A", "X1")}), STATUS_NOT_MET,
         "Missing from your Profile: 80G."},
        {"FCRA registration", certificates({}, "FCRA-ACC-1"), STATUS_MET, "FCRA on file and valid."},
        {"FCRA registration", certificates({certificate("FCRA", "F1", Yesterday)}, "FCRA-ACC-1"), STATUS_NOT_MET,
         "FCRA (expired 28 Feb 2025)."},
        {"12A registration", certificates({}, "FCRA-ACC-1"), STATUS_NOT_MET, "Missing from your Profile: 12A."},
        {"12A registration", certificates({certificate("12A", "X1", TODAY)}), STATUS_MET, "12A on file and valid."},
        {"12A registration", certificates({certificate("12A", "X1", QDate(2020, 1, 1), true)}), STATUS_MET,
         "12A on file and valid."},
        {"Presence pan-India and pan India reach with 12A", certificates({certificate("12A", "X1")}), STATUS_MET,
         "12A on file and valid."},
        {"PAN card, 80G and 12A",
         certificates({certificate("80G", "G1"), certificate("PAN", "P1"), certificate("12A", "X1")}), STATUS_MET,
         "12A, 80G, PAN on file and valid."},
        {"FCRA, 12A and 80G",
         certificates({certificate("12A", "X1", QDate(2024, 3, 31)), certificate("80G", "G1", QDate(2023, 4, 1))}),
         STATUS_NOT_MET, "Missing from your Profile: FCRA; 12A (expired 31 Mar 2024), 80G (expired 01 Apr 2023)."},
        // Rows without a number hold nothing.
        {"12A, 80G and PAN", certificates(EmptyIndiaRows), STATUS_UNKNOWN, NoCertificates.toUtf8().constData()},
        {"12A, 80G and PAN", certificates(EmptyIndiaRows + QList{certificate("PAN", "P1")}), STATUS_NOT_MET,
         "Missing from your Profile: 12A, 80G."},
        {"PAN card", NGOProfile(), STATUS_UNKNOWN, NoCertificates.toUtf8().constData()},
    });
}

TEST(EligibilityRules, AgeTurnoverDistrictReasons) {
    const char* NoBudget = "Add your annual budget in your Profile to check this, or tick the box if you meet it.";
    // Shared by an empty result for two unusable years: "1799" and "20155" are not taken as years,
    // so the age is unknown instead of 226 or below zero.
    const char* NoYear =
        "Add the year you were established in your Profile to check this, or tick the box if you meet it.";
    // Age is the difference of the calendar years, so a registration on 30 Jun 2019 already gives
    // 6, and a year still to come shows 0 instead of -5. A budget equal to the amount asked meets
    // it. For "the last 3 years of 50 lakh", reading 3 as the amount would let 10 lakh pass.
    // Comparing bare figures would also let ₹30 lakh (3,000,000) meet USD 2.5 million, hence the
    // unknown verdict.
    expect_verdicts({
        {"The NGO must be at least 5 years old", established("2015"), STATUS_MET,
         "Established 2015 — 10 years (needs 5)."},
        {"The NGO must be at least 5 years old", established("2023"), STATUS_NOT_MET,
         "Needs 5 years — your organisation is 2 years old (established 2023)."},
        {"minimum 3 years of operation", established("", QDate(2019, 6, 30)), STATUS_MET,
         "Established 2019 — 6 years (needs 3)."},
        {"minimum 3 years of operation", established("1799"), STATUS_UNKNOWN, NoYear},
        {"minimum 3 years of operation", established("20155"), STATUS_UNKNOWN, NoYear},
        {"at least five years old", established("2030"), STATUS_NOT_MET,
         "Needs 5 years — your organisation is 0 years old (established 2030)."},
        {"Annual turnover of at least ₹50 lakh", budget(" ₹ 75,00,000 "), STATUS_MET,
         "Your annual budget (₹ 75,00,000) meets this."},
        {"Annual turnover of at least ₹50 lakh", budget("₹ 50,00,000"), STATUS_MET,
         "Your annual budget (₹ 50,00,000) meets this."},
        {"Annual turnover of at least 50 lakh", budget("Rs. 40 lakh"), STATUS_NOT_MET,
         "Your annual budget (Rs. 40 lakh) is below what this call asks for."},
        {"Annual turnover of at least ₹50 lakh", budget(""), STATUS_UNKNOWN, NoBudget},
        {"Annual turnover of at least ₹50 lakh", budget("about fifty lakh"), STATUS_UNKNOWN, NoBudget},
        // The count of years is not the amount asked.
        {"Average annual turnover over the last 3 years of 50 lakh", budget("₹ 10 lakh"), STATUS_NOT_MET,
         "Your annual budget (₹ 10 lakh) is below what this call asks for."},
        // Amounts in two currencies are not compared.
        {"Annual turnover of USD 2.5 million", budget("₹30 lakh"), STATUS_UNKNOWN,
         "Your annual budget (₹30 lakh) is in another currency than this call — compare them yourself, or tick the "
         "box if you meet it."},
        {"Annual turnover of at least ₹50 lakh", budget("USD 100,000"), STATUS_UNKNOWN,
         "Your annual budget (USD 100,000) is in another currency than this call — compare them yourself, or tick "
         "the box if you meet it."},
        {"Preference for aspirational districts", districts(true, {}), STATUS_MET,
         "Your Profile says you work in an aspirational district."},
        {"Preference for aspirational districts", districts(false, {"Pune", "Nashik"}), STATUS_NOT_MET,
         "Your Profile's districts are not marked as aspirational."},
        {"Preference for aspirational districts", districts(false, {}), STATUS_UNKNOWN,
         "Add your districts in your Profile, or tick the box if you meet this."},
    });
    // No profile at all leads to the same status as a profile without districts, so the rules must
    // cope with a context that has none.
    EXPECT_EQ(evaluate_requirement("Preference for aspirational districts", {std::nullopt, std::nullopt, TODAY}).Status,
              STATUS_UNKNOWN);
    // Registered on 15 Dec 2020 and judged on 1 Jan 2025, this gives 2025 - 2020 = 5 and meets the
    // point, although the fifth anniversary is months away. Counting full years would give 4.
    const NGOProfile December = established("", QDate(2020, 12, 15));
    EXPECT_EQ(evaluate_requirement("at least 5 years old", {December, std::nullopt, QDate(2025, 1, 1)}).Status,
              STATUS_MET);
}

// An organisation's age and its turnover are judged in every language the regions write, its
// figures grouped as they are written ("50.000"), never met by a figure read short.
TEST(EligibilityRules, AgeAndTurnoverAreJudgedInEveryLanguage) {
    // Only the status is compared, so a case shows whether the figures were understood and not how
    // the reason is worded. An organisation of 2015 counts 10 years and one of 2023 counts 2, on
    // either side of the 3 or 5 years asked. "2,5 Mio." is 2,500,000 and is met by 3.000.000; "200
    // mila" is 200,000 and is not met by 150.000.
    const struct {
        const char* Point;
        NGOProfile Profile;
        QString Status;
    } Cases[] = {
        {"Die Organisation muss seit mindestens 3 Jahren bestehen.", established("2015"), STATUS_MET},
        {"De organisatie moet minimaal 3 jaar geregistreerd zijn.", established("2015"), STATUS_MET},
        {"L'ente deve essere costituito da almeno 5 anni.", established("2023"), STATUS_NOT_MET},
        {"Lembaga harus terdaftar minimal 3 tahun.", established("2015"), STATUS_MET},
        {"Shirika lazima liwe limesajiliwa kwa angalau miaka 3.", established("2023"), STATUS_NOT_MET},
        {"\u0938\u0902\u0938\u094d\u0925\u093e \u0915\u092e \u0938\u0947 \u0915\u092e 3 \u0935\u0930\u094d"
         "\u0937 \u0938\u0947 \u092a\u0902\u091c\u0940\u0915\u0943\u0924 \u0939\u094b\u0928\u0940 \u091a"
         "\u093e\u0939\u093f\u090f\u0964",
         established("2015"), STATUS_MET},
        {"\u064a\u062c\u0628 \u0623\u0646 \u062a\u0643\u0648\u0646 \u0627\u0644\u062c\u0645\u0639\u064a\u0629 "
         "\u0645\u0633\u062c\u0644\u0629 \u0645\u0646\u0630 3 \u0633\u0646\u0648\u0627\u062a.",
         established("2023"), STATUS_NOT_MET},
        // The years written as a word, as calls often write them.
        {"Applicants must have been registered for at least three years.", established("2023"), STATUS_NOT_MET},
        {"Antragsberechtigt sind Organisationen, die seit mindestens drei Jahren registriert sind.",
         established("2015"), STATUS_MET},
        {"L'organisation doit exister depuis au moins cinq ans.", established("2023"), STATUS_NOT_MET},
        {"Organizations must have at least two years of operation.", established("2015"), STATUS_MET},
        {"Annual turnover of at least EUR 50.000", budget("EUR 40.000"), STATUS_NOT_MET},
        {"Annual turnover of at least EUR 50.000", budget("EUR 80.000"), STATUS_MET},
        {"Jahresumsatz von mindestens 50.000 \u20ac", budget("\u20ac 40.000"), STATUS_NOT_MET},
        {"Jahresumsatz von mindestens 2,5 Mio. \u20ac", budget("\u20ac 3.000.000"), STATUS_MET},
        {"Fatturato annuo di almeno 200 mila euro", budget("\u20ac 150.000"), STATUS_NOT_MET},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(evaluate_requirement(QString::fromUtf8(Case.Point), context_with(Case.Profile)).Status, Case.Status)
            << Case.Point;
    }
    // With both marks present, the last one is the decimal sign: "1.234.567,50" is 1234567.5, and
    // "1,00,000.50" is 100000.5. A lone comma before a single digit is decimal too, so "2,5 Mio."
    // is 2.5 times a million. The results can be compared exactly because halves have an exact
    // binary form.
    EXPECT_EQ(parse_amount(QStringLiteral("EUR 1.234.567,50")), 1234567.5);
    EXPECT_EQ(parse_amount(QStringLiteral("CHF 80\u2019000")), 80000.0);
    EXPECT_EQ(parse_amount(QStringLiteral("\u20b9 1,00,000.50")), 100000.5);
    EXPECT_EQ(parse_amount(QStringLiteral("USD 2,5 Mio.")), 2500000.0);
}

TEST(EligibilityRules, DeadlineCountsDaysFromToday) {
    // Puts the date on a call and leaves the profile out, which a deadline doesn't need. An empty
    // date still makes a call, so On(std::nullopt) differs from a context without one.
    const auto On = [](std::optional<QDate> Deadline) {
        GrantCall Call;
        Call.Deadline = Deadline;
        return evaluate_requirement("Deadline for submission", {std::nullopt, Call, TODAY});
    };
    EXPECT_EQ(On(TODAY.addDays(1)), (EligibilityVerdict{STATUS_MET, "1 day left (due 02 Mar 2025)."}));
    EXPECT_EQ(On(TODAY.addDays(12)), (EligibilityVerdict{STATUS_MET, "12 days left (due 13 Mar 2025)."}));
    // The last day itself still counts as met; the verdict turns only on the day after.
    EXPECT_EQ(On(TODAY), (EligibilityVerdict{STATUS_MET, "Due today."}));
    EXPECT_EQ(On(TODAY.addDays(-1)), (EligibilityVerdict{STATUS_NOT_MET, "The deadline passed on 28 Feb 2025."}));
    const EligibilityVerdict NoDeadline{
        STATUS_UNKNOWN,
        QString::fromUtf8("No deadline set on this call — set one above, or tick the box when it is on track.")};
    EXPECT_EQ(On(std::nullopt), NoDeadline);
    // No call and a call without a date end in the same verdict, so nothing is counted from a date
    // that isn't there.
    EXPECT_EQ(evaluate_requirement("Last date to apply", {std::nullopt, std::nullopt, TODAY}), NoDeadline);
    // A card with its own date counts down to it: the concept note's, not the full proposal's.
    EXPECT_EQ(evaluate_requirement("Deadline for concept notes: 14 March 2025", {std::nullopt,
                                                                                 [] {
                                                                                     // The call's date is 100 days off, 9 June, so the
                                                                                     // two sources can't be confused: 13 days from 1
                                                                                     // March can only come from the card's 14 March.
                                                                                     GrantCall Call;
                                                                                     Call.Deadline = TODAY.addDays(100);
                                                                                     return Call;
                                                                                 }(),
                                                                                 TODAY}),
              (EligibilityVerdict{STATUS_MET, "13 days left (due 14 Mar 2025)."}));
    // Deadline cards in the shapes calls write them, each with its own date.
    for (const char* Point :
         {"Apply by 14 March 2025", "Applications must reach us by 14 March 2025",
          "Proposals must be received by 14 March 2025", "Fecha l\u00edmite: 14 de marzo de 2025"}) {
        // No call is given, so the date can only have been read from the point, whichever wording
        // or language it has.
        EXPECT_EQ(evaluate_requirement(QString::fromUtf8(Point), {std::nullopt, std::nullopt, TODAY}),
                  (EligibilityVerdict{STATUS_MET, "13 days left (due 14 Mar 2025)."}))
            << Point;
    }
    // The hour and zone are taken from the card as well and quoted after the date. On an earlier
    // day they don't change the count.
    EXPECT_EQ(
        evaluate_requirement("The call closes at 12:00 CET on 14 March 2025", {std::nullopt, std::nullopt, TODAY}),
        (EligibilityVerdict{STATUS_MET, "13 days left (due 14 Mar 2025, 12:00 CET)."}));
    // A rolling review that still names its last day counts down to that day.
    EXPECT_EQ(evaluate_requirement("Proposals are reviewed on a rolling basis until the deadline of 14 March 2025.",
                                   {std::nullopt, std::nullopt, TODAY}),
              (EligibilityVerdict{STATUS_MET, "13 days left (due 14 Mar 2025)."}));
    // "Submitted by e-mail" says how, not when.
    EXPECT_EQ(evaluate_requirement("Proposals must be submitted by e-mail to grants@example.org.",
                                   {std::nullopt,
                                    [] {
                                        GrantCall Call;
                                        // The date is set so that a wrong match would show: if
                                        // "submitted by" were taken for a deadline, the verdict
                                        // would be 100 days left instead of unknown.
                                        Call.Deadline = TODAY.addDays(100);
                                        return Call;
                                    }(),
                                    TODAY}),
              (EligibilityVerdict{STATUS_UNKNOWN, UNKNOWN_REASON}));
    // A call without a deadline is no countdown, whatever date the call holds.
    for (const char* Point : {"There is no deadline.", "Applications are open on a rolling basis, with no deadline"}) {
        // The 34 days would show up in the reason if the call's date were used. "No deadline" must
        // win over the word "deadline" inside it.
        GrantCall Call;
        Call.Deadline = TODAY.addDays(34);
        EXPECT_EQ(evaluate_requirement(Point, {std::nullopt, Call, TODAY}),
                  (EligibilityVerdict{STATUS_MET,
                                      QString::fromUtf8("No deadline — the call takes applications at any time.")}))
            << Point;
    }
    // Without a day of its own the check counts from the program's clock.
    const PinnedClock Clock(QDateTime(TODAY, QTime(12, 0)));
    GrantCall Call;
    Call.Deadline = TODAY.addDays(1);
    // The clock object has a name and so lives to the end of the test. "1 day left" holds only
    // while the program's clock reads TODAY.
    EXPECT_EQ(evaluate_requirement("Deadline for submission", {std::nullopt, Call, std::nullopt}),
              (EligibilityVerdict{STATUS_MET, "1 day left (due 02 Mar 2025)."}));
}

// A card that names several dates of the call's timetable is judged by the date its
// deadline phrase names, never by its first date.
TEST(EligibilityRules, ADeadlineCardCountsDownToTheDateItsDeadlinePhraseNames) {
    // The call's own date, 9 June, is far from every date on the cards, so falling back on it
    // would be seen at once as 100 days.
    GrantCall Call;
    Call.Deadline = TODAY.addDays(100);
    // A wrong pick gives another text: 2 March would be 1 day left, 5 March 4 days, and 10
    // February a deadline already passed. In the last card the opening date stands between the
    // deadline phrase and its date, so taking the nearest date after the phrase isn't enough.
    const QList<std::pair<const char*, const char*>> Cases = {
        {"Call opens: 2 March 2025 Deadline for applications: 14 March 2025", "13 days left (due 14 Mar 2025)."},
        {"Information webinar: 5 March 2025. Deadline: 14 March 2025", "13 days left (due 14 Mar 2025)."},
        {"Published 10 February 2025, closing date 14 March 2025", "13 days left (due 14 Mar 2025)."},
        {"Deadline for concept notes (opening 2 March 2025): 14 March 2025", "13 days left (due 14 Mar 2025)."},
    };
    for (const auto& [Point, Reason] : Cases) {
        EXPECT_EQ(evaluate_requirement(QString::fromUtf8(Point), {std::nullopt, Call, TODAY}),
                  (EligibilityVerdict{STATUS_MET, QString::fromUtf8(Reason)}))
            << Point;
    }
    // A card whose dates are all the timetable's other events counts down to the call's own.
    EXPECT_EQ(evaluate_requirement("Deadline: see the portal. Webinar on 5 March 2025", {std::nullopt, Call, TODAY}),
              (EligibilityVerdict{STATUS_MET, "100 days left (due 09 Jun 2025)."}));
}

TEST(EligibilityRules, ParseAmountReadsTheFirstNumberWithItsScale) {
    // The scale is read as a word: "5k" is 5,000, but "5 months" stays 5 because its "m" is no
    // million. The dot of "Rs." is not part of the number, and Indian grouping is accepted, so
    // 1,00,00,000 is 10,000,000. A text without digits gives no amount, not 0.
    const QList<std::pair<const char*, std::optional<double>>> Cases = {
        {"₹ 50 lakh", 5000000.0},
        {"INR 1,00,00,000", 10000000.0},
        {"USD 2.5 million", 2500000.0},
        {"Rs. 1.5 Cr", 15000000.0},
        {"5k", 5000.0},
        {"5 months", 5.0},
        {"Revenue of 3 bn", 3e9},
        {"turnover of 2 crore", 2e7},
        {"5 thousands", 5000.0},
        {"no digits here", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [Text, Expected] : Cases) {
        EXPECT_EQ(parse_amount(QString::fromUtf8(Text)), Expected) << Text;
    }
}

// A deadline with its time and zone counts to that moment: on the day itself it has passed
// once that hour is gone where the call is, whatever the day is here.
TEST(EligibilityRules, ADeadlineWithItsTimeAndZoneCountsToThatMoment) {
    // Each row holds the minute before the deadline, written in UTC, with the texts expected on
    // either side of it. 17:00 in Dhaka, six hours ahead, is 11:00 UTC, so the last minute before
    // is 10:59.
    struct Case {
        const char* Time;
        QDateTime LastBefore;  // in UTC
        const char* Due;
        const char* Passed;
    };
    const QTimeZone Utc = QTimeZone::utc();
    // A summer day, which matters for the UK row: 5 pm is then 16:00 UTC, and in winter it would
    // be 17:00.
    const QDate Day(2027, 6, 30);
    const QList<Case> Cases = {
        {"17:00 Dhaka time", QDateTime(Day, QTime(10, 59), Utc), "Due today by 17:00 Dhaka time.",
         "The deadline passed on 30 Jun 2027 at 17:00 Dhaka time."},
        {"23:59 CEST", QDateTime(Day, QTime(21, 58), Utc), "Due today by 23:59 CEST.",
         "The deadline passed on 30 Jun 2027 at 23:59 CEST."},
        {"12:00 UTC+3", QDateTime(Day, QTime(8, 59), Utc), "Due today by 12:00 UTC+3.",
         "The deadline passed on 30 Jun 2027 at 12:00 UTC+3."},
        {"5 pm UK time", QDateTime(Day, QTime(15, 59), Utc), "Due today by 5 pm UK time.",
         "The deadline passed on 30 Jun 2027 at 5 pm UK time."},
    };
    for (const Case& Row : Cases) {
        SCOPED_TRACE(Row.Time);
        GrantCall Call;
        Call.Deadline = Day;
        // The time is free text beside the date. It is read to find the moment and also quoted
        // unchanged in the reason.
        Call.DeadlineTime = QString::fromUtf8(Row.Time);
        // Leaves the day empty and passes the moment as the fourth member, so the verdict depends
        // on the given instant and not on the program's clock.
        const auto At = [&](const QDateTime& Now) {
            return evaluate_requirement("Deadline for submission", {std::nullopt, Call, std::nullopt, Now});
        };
        // The writer's own day is the same on both sides of the moment.
        if (Row.LastBefore.toLocalTime().date() == Row.LastBefore.addSecs(120).toLocalTime().date()) {
            // Left out where the machine's own midnight falls between the two moments. Thirteen
            // hours ahead of UTC, 10:59 UTC is 23:59 and two minutes later it is the next day.
            EXPECT_EQ(At(Row.LastBefore), (EligibilityVerdict{STATUS_MET, Row.Due}));
        }
        // 120 seconds on from the minute before is one minute past the deadline. This runs
        // whatever the machine's zone is.
        EXPECT_EQ(At(Row.LastBefore.addSecs(120)), (EligibilityVerdict{STATUS_NOT_MET, Row.Passed}));
        // Thirteen days earlier at the same hour the countdown is in whole days and the time is
        // only quoted. The status isn't compared here.
        EXPECT_EQ(At(Row.LastBefore.addDays(-13)).Reason,
                  QStringLiteral("13 days left (due 30 Jun 2027, %1).").arg(QString::fromUtf8(Row.Time)));
    }
    // A card's own time and zone count for its own day.
    EXPECT_EQ(evaluate_requirement(
                  "The call closes at 12:00 CET on 14 March 2025",
                  {std::nullopt, std::nullopt, std::nullopt, QDateTime(QDate(2025, 3, 14), QTime(11, 30), Utc)}),
              (EligibilityVerdict{STATUS_NOT_MET, "The deadline passed on 14 Mar 2025 at 12:00 CET."}));
}
