#pragma once

// The one rule by which the program judges a registration certificate, wherever it shows
// or counts one (the legal card and its certificate rows, the completeness score, the
// expiry warnings, the eligibility check):
// - present: its number is not blank after trimming;
// - expired: it is not permanent and its expiry date lies before today;
// - valid: present and not expired (a permanent or undated certificate never expires).
// A type's certificate is the last stored one of exactly that type (case and blanks count)
// that has a number.
//
// Pure functions of their arguments: any thread.

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

#include "models/ngo_profile.h"

// The window, in days, within which a certificate counts as expiring soon.
inline constexpr int EXPIRING_SOON_DAYS = 60;

enum class CertificateStatus { Missing, Expired, Expiring, Valid };

struct CertificateState {
    CertificateStatus Status = CertificateStatus::Missing;
    // Days from today to the expiry date (negative once passed); none when the
    // certificate is missing, permanent or undated.
    std::optional<int> DaysLeft;

    bool operator==(const CertificateState&) const = default;
};

bool certificate_is_present(const LegalCertificate& Certificate);

// Whole calendar days from Today to the expiry date, negative once it has passed; none for
// a permanent or undated certificate.
std::optional<int> certificate_days_left(const LegalCertificate& Certificate, const QDate& Today);

bool certificate_is_valid(const LegalCertificate& Certificate, const QDate& Today);
// False for no certificate.
bool certificate_is_valid(const std::optional<LegalCertificate>& Certificate, const QDate& Today);

// The last certificate of exactly CertType whose number is not blank, or none.
std::optional<LegalCertificate> certificate_for_type(const QList<LegalCertificate>& Certificates,
                                                     const QString& CertType);

// Missing (no certificate, or a blank number), expired, expiring (valid and at most
// WithinDays days left, today counting as 0) or valid. DaysLeft is set whenever the
// certificate is present and dated.
CertificateState certificate_state(const std::optional<LegalCertificate>& Certificate, const QDate& Today,
                                   int WithinDays = EXPIRING_SOON_DAYS);
