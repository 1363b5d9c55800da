/*
 * Scores a profile by running a fixed sequence of presence checks through a small recorder, then
 * turns the recorded passes and failures into a percentage, a list of missing labels and the
 * points each card could still add. Every check has the same weight, and checks that share a card
 * key are gathered under one entry. A separate function filters the stored certificates by the
 * days they have left. Nothing is kept between calls, and the profile is only read.
 */
#include "services/profile/ngo_profile_completeness.h"

#include <algorithm>

#include "platform/locale/locale_service.h"
#include "platform/locale/region_profile.h"
#include "utils/clock.h"
#include "utils/numeric.h"
#include "utils/text_utils.h"

// Lookups compare these keys as exact text, case included, so a caller that spells a key
// differently gets the "no entry" answer instead of an error.
const QString CARD_CONTACT = QStringLiteral("contact");
const QString CARD_MISSION = QStringLiteral("mission");
const QString CARD_VISION = QStringLiteral("vision");
const QString CARD_FOCUS = QStringLiteral("focus");
const QString CARD_LEGAL = QStringLiteral("legal");
const QString CARD_GEOGRAPHY = QStringLiteral("geography");
const QString CARD_TEAM = QStringLiteral("team");
const QString CARD_FINANCIALS = QStringLiteral("financials");
const QString CARD_IMPACT = QStringLiteral("impact");
const QString CARD_GALLERY = QStringLiteral("gallery");
const QString CARD_HISTORY = QStringLiteral("history");
const QString CARD_RECOGNITION = QStringLiteral("recognition");

namespace {

// Returns the first match, which is enough because Scorecard keeps at most one entry per card. An
// unknown card gives Value(), which is 0 for a gain and an empty list for labels.
template <typename Value>
Value entry_for(const CardEntries<Value>& Entries, const QString& Card) {
    const auto Found =
        std::find_if(Entries.cbegin(), Entries.cend(), [&Card](const auto& Entry) { return Entry.first == Card; });
    return Found == Entries.cend() ? Value() : Found->second;
}

// Text made only of white space counts as not filled in.
bool is_filled(const QString& Text) {
    return !trim_unicode(Text).isEmpty();
}

int whole_percent(int Count, int Total) {
    // 100.0 makes the division floating point, so the quotient is rounded, not cut off: 20 of 22
    // gives 90.9 and so 91. A total of 0 is answered first to avoid dividing by it.
    return Total == 0 ? 0 : static_cast<int>(round_to_places(100.0 * Count / Total, 0));
}

// The recording of the checks, in check order.
class Scorecard {
public:
    void check(bool IsPresent, const QString& MissingLabel, const QString& Card) {
        ++_checks_total;
        if (IsPresent) {
            ++_passed_count;
            return;
        }
        _missing_items << MissingLabel;
        // Searching by key, not just looking at the last entry, lets a card's checks lie apart in
        // the sequence: a missing email joins the contact entry opened by a missing logo.
        const auto Found = std::find_if(_missing_by_card.begin(), _missing_by_card.end(),
                                        [&Card](const auto& Entry) { return Entry.first == Card; });
        if (Found == _missing_by_card.end()) {
            _missing_by_card.append({Card, QStringList{MissingLabel}});
        } else {
            Found->second << MissingLabel;
        }
    }

    CompletenessResult result() const {
        CompletenessResult Result;
        Result.Percent = whole_percent(_passed_count, _checks_total);
        Result.MissingItems = _missing_items;
        Result.MissingByCard = _missing_by_card;
        for (const auto& [Card, Missing] : _missing_by_card) {
            // The card's failed checks are counted as passed while the total stays the same. Both
            // percentages are rounded before subtracting, so gains need not add up to the gap:
            // with 20 of 22 passed and two cards lacking one check each, each gains 95 - 91 = 4,
            // while the gap to 100 is 9.
            const int Completed = whole_percent(_passed_count + static_cast<int>(Missing.size()), _checks_total);
            Result.GainByCard.append({Card, Completed - Result.Percent});
        }
        return Result;
    }

private:
    int _checks_total = 0;
    int _passed_count = 0;
    QStringList _missing_items;
    CardEntries<QStringList> _missing_by_card;
};

}  // namespace

int CompletenessResult::gain_for(const QString& Card) const {
    return entry_for(GainByCard, Card);
}

QStringList CompletenessResult::missing_for(const QString& Card) const {
    return entry_for(MissingByCard, Card);
}

CompletenessResult compute_completeness(const NGOProfile& Profile, const std::optional<QString>& Territory,
                                        const std::optional<QDate>& Today) {
    // Taken once, so that all certificates in this call are judged against the same day.
    const QDate Day = Today.value_or(local_today());
    const QStringList ExpectedTypes =
        certificate_types_for(Territory.has_value() ? *Territory : LocaleService::instance().territory());

    // The order of the calls below is the order of the missing labels and of the card entries, so
    // moving a check changes the result's lists.
    Scorecard Score;
    Score.check(is_filled(Profile.NGOName), QStringLiteral("Organization name"), CARD_CONTACT);
    // The path is taken as stored: a path of blanks still names a file.
    Score.check(!Profile.LogoPath.isEmpty(), QStringLiteral("Logo"), CARD_CONTACT);
    Score.check(is_filled(Profile.Tagline), QStringLiteral("Tagline"), CARD_CONTACT);
    Score.check(is_filled(Profile.Mission), QStringLiteral("Mission"), CARD_MISSION);
    Score.check(is_filled(Profile.VisionValues), QStringLiteral("Vision & Values"), CARD_VISION);
    Score.check(!Profile.FocusAreas.isEmpty(), QStringLiteral("Focus areas"), CARD_FOCUS);
    Score.check(!Profile.Sdgs.isEmpty(), QStringLiteral("SDGs"), CARD_FOCUS);
    if (ExpectedTypes.isEmpty()) {
        // One valid certificate of whatever type is enough here; an empty list fails.
        const bool AnyValid =
            std::any_of(Profile.LegalCertificates.cbegin(), Profile.LegalCertificates.cend(),
                        [&Day](const LegalCertificate& Held) { return certificate_is_valid(Held, Day); });
        Score.check(AnyValid, QStringLiteral("Registrations"), CARD_LEGAL);
    } else {
        // Each expected type is a check of its own and enlarges the total. With three types there
        // are 22 checks, the other 19 included, so a single check is worth about 4.5 points.
        for (const QString& Type : ExpectedTypes) {
            Score.check(certificate_is_valid(certificate_for_type(Profile.LegalCertificates, Type), Day), Type,
                        CARD_LEGAL);
        }
    }
    Score.check(is_filled(Profile.Address), QStringLiteral("Registered address"), CARD_CONTACT);
    Score.check(is_filled(Profile.Email), QStringLiteral("Email"), CARD_CONTACT);
    Score.check(is_filled(Profile.State), QStringLiteral("Geography"), CARD_GEOGRAPHY);
    // The team counts as one check whatever its size. An empty team needs its own branch, since a
    // count of 0 missing bios would otherwise pass.
    if (Profile.TeamMembers.isEmpty()) {
        Score.check(false, QStringLiteral("Team & Board members"), CARD_TEAM);
    } else {
        const auto MissingBioCount = std::count_if(Profile.TeamMembers.cbegin(), Profile.TeamMembers.cend(),
                                                   [](const TeamMember& Member) { return !is_filled(Member.Bio); });
        // With three members of whom two lack a bio, the label is "2 team bios"; it is recorded
        // only when the check fails.
        Score.check(MissingBioCount == 0, QString::number(MissingBioCount) + QStringLiteral(" team bios"), CARD_TEAM);
    }
    Score.check(is_filled(Profile.AnnualBudget), QStringLiteral("Annual budget"), CARD_FINANCIALS);
    Score.check(!Profile.AuditReports.isEmpty(), QStringLiteral("Audit report"), CARD_FINANCIALS);
    Score.check(!Profile.ImpactMetrics.isEmpty(), QStringLiteral("Impact metrics"), CARD_IMPACT);
    Score.check(!Profile.SuccessStories.isEmpty(), QStringLiteral("Success story"), CARD_IMPACT);
    Score.check(!Profile.GalleryPhotos.isEmpty(), QStringLiteral("Gallery photos"), CARD_GALLERY);
    Score.check(is_filled(Profile.FoundingStory), QStringLiteral("Founding story"), CARD_HISTORY);
    Score.check(!Profile.Milestones.isEmpty(), QStringLiteral("Milestones"), CARD_HISTORY);
    Score.check(is_filled(Profile.DarpanId), QStringLiteral("Darpan ID"), CARD_RECOGNITION);
    return Score.result();
}

QList<LegalCertificate> expiring_certificates(const NGOProfile& Profile, int WithinDays,
                                              const std::optional<QDate>& Today) {
    const QDate Day = Today.value_or(local_today());
    QList<LegalCertificate> Expiring;
    for (const LegalCertificate& Held : Profile.LegalCertificates) {
        // A date on a row never filled in (no number) warns of nothing.
        if (!certificate_is_present(Held)) {
            continue;
        }
        const std::optional<int> DaysLeft = certificate_days_left(Held, Day);
        // No value means there is no expiry to warn of, and a negative number means the
        // certificate has already expired. With WithinDays at 30, certificates with 0 and 30 days
        // left are kept and one with 31 is not; a negative WithinDays keeps none.
        if (DaysLeft.has_value() && *DaysLeft >= 0 && *DaysLeft <= WithinDays) {
            Expiring << Held;
        }
    }
    return Expiring;
}
