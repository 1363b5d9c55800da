#pragma once

#include <QDate>
#include <QString>
#include <optional>

#include "models/ngo_profile.h"

// A certificate of the type with its number, expiry date and permanence.
LegalCertificate legal_certificate(const QString& Type, const QString& Number,
                                   std::optional<QDate> Expiry = std::nullopt, bool IsPermanent = false);

// A team member with its name and role.
TeamMember team_member(const QString& Name, const QString& Role);

// An organisation profile with every card filled: it passes every completeness check in
// any territory. Its registrations are the five Indian types, each numbered and valid
// until at least 2099 (one permanent, one undated); its ten team members all have bios.
NGOProfile complete_ngo_profile();

// The complete profile with what the cards themselves ask beyond the completeness checks
// (phone, website, registration, bank details, funding history, approach, awards,
// partnerships, writing preferences): every card but the cover page counts as filled in.
NGOProfile every_card_filled_profile();
