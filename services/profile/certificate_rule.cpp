/*
 * Judges a legal certificate by its number and expiry date, measured against a date the caller
 * passes in. The presence check and the day count are the building blocks; validity and the
 * four-way state both derive from them, so they agree on what has lapsed.
 */
#include "services/profile/certificate_rule.h"

#include "utils/clock.h"
#include "utils/text_utils.h"

bool certificate_is_present(const LegalCertificate& Certificate) {
    return !trim_unicode(Certificate.Number).isEmpty();
}

std::optional<int> certificate_days_left(const LegalCertificate& Certificate, const QDate& Today) {
    // A far-back stored expiry is an unset date field's mark, not a lapse.
    if (Certificate.IsPermanent || !Certificate.ExpiryDate.has_value() || !is_real_date(*Certificate.ExpiryDate)) {
        return std::nullopt;
    }
    return static_cast<int>(Today.daysTo(*Certificate.ExpiryDate));
}

bool certificate_is_valid(const LegalCertificate& Certificate, const QDate& Today) {
    if (!certificate_is_present(Certificate)) {
        return false;
    }
    const std::optional<int> DaysLeft = certificate_days_left(Certificate, Today);
    // An expiry date equal to Today gives 0 days left and still counts as valid; the certificate
    // lapses the day after.
    return !DaysLeft.has_value() || *DaysLeft >= 0;
}

bool certificate_is_valid(const std::optional<LegalCertificate>& Certificate, const QDate& Today) {
    return Certificate.has_value() && certificate_is_valid(*Certificate, Today);
}

std::optional<LegalCertificate> certificate_for_type(const QList<LegalCertificate>& Certificates,
                                                     const QString& CertType) {
    // Searching from the back lets the last entry win, and one with a blank number is passed over
    // for an earlier one.
    for (auto It = Certificates.crbegin(); It != Certificates.crend(); ++It) {
        if (It->CertType == CertType && certificate_is_present(*It)) {
            return *It;
        }
    }
    return std::nullopt;
}

CertificateState certificate_state(const std::optional<LegalCertificate>& Certificate, const QDate& Today,
                                   int WithinDays) {
    if (!Certificate.has_value() || !certificate_is_present(*Certificate)) {
        return {};
    }
    const std::optional<int> DaysLeft = certificate_days_left(*Certificate, Today);
    if (!DaysLeft.has_value()) {
        return {CertificateStatus::Valid, std::nullopt};
    }
    if (*DaysLeft < 0) {
        return {CertificateStatus::Expired, DaysLeft};
    }
    // With a window of 60, 0 to 60 days give Expiring and 61 gives Valid. Negative counts would
    // pass this test too, so the expired case has to be ruled out first.
    if (*DaysLeft <= WithinDays) {
        return {CertificateStatus::Expiring, DaysLeft};
    }
    return {CertificateStatus::Valid, DaysLeft};
}
