#pragma once

// How complete an organisation profile is: a fixed sequence of presence checks, each
// belonging to one card of the profile screen, scored as a percent with what each card
// lacks; and the profile's certificates that expire soon. Both only read the profile.
// Certificates are judged by the one certificate rule (services/profile/certificate_rule).
//
// The territory, when not given, comes from the regional settings (LocaleService), and
// today, when not given, from the program's clock; otherwise pure functions.

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

#include "models/ngo_profile.h"
#include "services/profile/certificate_rule.h"

// The profile cards that have checks; the result's maps are keyed by these.
extern const QString CARD_CONTACT;
extern const QString CARD_MISSION;
extern const QString CARD_VISION;
extern const QString CARD_FOCUS;
extern const QString CARD_LEGAL;
extern const QString CARD_GEOGRAPHY;
extern const QString CARD_TEAM;
extern const QString CARD_FINANCIALS;
extern const QString CARD_IMPACT;
extern const QString CARD_GALLERY;
extern const QString CARD_HISTORY;
extern const QString CARD_RECOGNITION;

// A card key with its value. The lists keep the cards in the order of each card's first
// failed check; a card without a failed check has no entry (read it as a gain of 0 and
// nothing missing).
template <typename Value>
using CardEntries = QList<std::pair<QString, Value>>;

struct CompletenessResult {
    int Percent = 0;           // 0 to 100
    QStringList MissingItems;  // the label of every failed check, in check order
    // Percentage points that completing the card would add.
    CardEntries<int> GainByCard;
    // The labels of the card's failed checks, in check order.
    CardEntries<QStringList> MissingByCard;

    // The card's entry of GainByCard, 0 when it has none.
    int gain_for(const QString& Card) const;
    // The card's entry of MissingByCard, empty when it has none.
    QStringList missing_for(const QString& Card) const;

    bool operator==(const CompletenessResult&) const = default;
};

// Scores the profile. Territory none means the settings territory; any other value, the
// empty text included, chooses the expected certificate types by itself (trimmed and
// upper-cased; no preset expects none, and the single "Registrations" check stands in).
// A registration check passes when the type's certificate is valid on Today (none: the
// local date of the program's clock); an expired certificate counts as missing.
CompletenessResult compute_completeness(const NGOProfile& Profile,
                                        const std::optional<QString>& Territory = std::nullopt,
                                        const std::optional<QDate>& Today = std::nullopt);

// The profile's present (numbered) certificates, neither permanent nor undated, that
// expire between Today and WithinDays days later, both ends counting, in stored order.
// Today none means the local date of the program's clock.
QList<LegalCertificate> expiring_certificates(const NGOProfile& Profile, int WithinDays = EXPIRING_SOON_DAYS,
                                              const std::optional<QDate>& Today = std::nullopt);
