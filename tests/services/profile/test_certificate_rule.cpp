/*
 * Checks how legal certificates are judged: first one certificate against a fixed day, then its
 * count of days left, then the choice of one certificate from a list by type. The last step feeds
 * the first, since the optional that certificate_for_type returns goes straight into
 * certificate_state, where an empty one reads as Missing. Days are counted from the shared TODAY,
 * so the results do not depend on the clock.
 */
#include <gtest/gtest.h>

#include "services/profile/certificate_rule.h"
#include "tests/support/profile_fixture.h"

namespace {

// The literal dates below are worked out from this day: 30 April 2026 is 60 days on, 30 left in
// March and 30 in April.
const QDate TODAY(2026, 3, 1);

}  // namespace

TEST(CertificateRule, OneCertificateIsJudgedByItsNumberDateAndPermanence) {
    using enum CertificateStatus;
    // The rows at 60 and 61 days pin the default window: day 60 is still Expiring, day 61 is
    // Valid. On the day of expiry the certificate is still valid, with 0 days left.
    const struct {
        const char* Name;
        LegalCertificate Certificate;
        bool IsValid;
        CertificateState State;
    } Cases[] = {
        {"no number", legal_certificate("PAN", "", TODAY.addDays(100)), false, {Missing, std::nullopt}},
        {"blank number", legal_certificate("PAN", " \t\u00a0", TODAY.addDays(100)), false, {Missing, std::nullopt}},
        {"undated", legal_certificate("PAN", "AB1"), true, {Valid, std::nullopt}},
        {"permanent, dated long ago",
         legal_certificate("PAN", "AB1", QDate(2001, 1, 1), true),
         true,
         {Valid, std::nullopt}},
        {"expired yesterday", legal_certificate("PAN", "AB1", TODAY.addDays(-1)), false, {Expired, -1}},
        {"expires today", legal_certificate("PAN", "AB1", TODAY), true, {Expiring, 0}},
        {"60 days left", legal_certificate("PAN", "AB1", TODAY.addDays(60)), true, {Expiring, 60}},
        {"61 days left", legal_certificate("PAN", "AB1", TODAY.addDays(61)), true, {Valid, 61}},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(certificate_is_valid(Case.Certificate, TODAY), Case.IsValid) << Case.Name;
        EXPECT_EQ(certificate_state(Case.Certificate, TODAY), Case.State) << Case.Name;
    }
    EXPECT_EQ(certificate_state(std::nullopt, TODAY), (CertificateState{Missing, std::nullopt}));
    EXPECT_FALSE(certificate_is_valid(std::optional<LegalCertificate>(), TODAY));
    // The window is the caller's: 10 days left is expiring within 30, valid within 5.
    EXPECT_EQ(certificate_state(legal_certificate("PAN", "AB1", TODAY.addDays(10)), TODAY, 30).Status, Expiring);
    EXPECT_EQ(certificate_state(legal_certificate("PAN", "AB1", TODAY.addDays(10)), TODAY, 5).Status, Valid);
}

TEST(CertificateRule, DaysLeftAreNoneForPermanentAndUndatedCertificates) {
    EXPECT_EQ(certificate_days_left(legal_certificate("12A", "X", QDate(2026, 4, 30)), TODAY), 60);
    EXPECT_EQ(certificate_days_left(legal_certificate("12A", "X", QDate(2026, 2, 28)), TODAY), -1);
    EXPECT_EQ(certificate_days_left(legal_certificate("12A", "X"), TODAY), std::nullopt);
    EXPECT_EQ(certificate_days_left(legal_certificate("12A", "X", QDate(2026, 4, 30), true), TODAY), std::nullopt);
    // The days count even without a number: the date is the record's own.
    EXPECT_EQ(certificate_days_left(legal_certificate("12A", "", QDate(2026, 3, 2)), TODAY), 1);
    // A day stepped from an unset date field's far-back mark, as once stored, is no expiry.
    EXPECT_EQ(certificate_days_left(legal_certificate("12A", "X", QDate(1752, 9, 15)), TODAY), std::nullopt);
    // With no usable date the certificate is judged like an undated one, so its number is enough
    // to make it valid.
    EXPECT_TRUE(certificate_is_valid(legal_certificate("12A", "X", QDate(1752, 9, 15)), TODAY));
}

TEST(CertificateRule, ATypesCertificateIsTheLastOfExactlyThatTypeWithANumber) {
    // "second" must win over later rows that a looser rule would pick: the blank number if numbers
    // were not checked, the padded type if types were trimmed. "pan" tests letter case in the same
    // way.
    const QList<LegalCertificate> Certificates{
        legal_certificate("12A", "first", TODAY.addDays(-10)),
        legal_certificate("12A", "second"),
        legal_certificate("12A", "  "),
        legal_certificate(" 12A", "padded type"),
        legal_certificate("pan", "lower case"),
        legal_certificate("80G", ""),
    };
    // ASSERT ends the test on an empty optional, because the next line dereferences it.
    ASSERT_TRUE(certificate_for_type(Certificates, "12A").has_value());
    EXPECT_EQ(certificate_for_type(Certificates, "12A")->Number, QStringLiteral("second"));
    EXPECT_EQ(certificate_for_type(Certificates, "PAN"), std::nullopt);
    EXPECT_EQ(certificate_for_type(Certificates, "80G"), std::nullopt);
    EXPECT_EQ(certificate_for_type({}, "12A"), std::nullopt);

    // A later expired certificate of the type decides over an earlier valid one.
    const QList<LegalCertificate> Renewed{legal_certificate("FCRA", "old"),
                                          legal_certificate("FCRA", "new", TODAY.addDays(-1))};
    EXPECT_EQ(certificate_state(certificate_for_type(Renewed, "FCRA"), TODAY).Status, CertificateStatus::Expired);
}
