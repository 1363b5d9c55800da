/*
 * Pins how a profile is scored and which certificates are about to expire. compute_completeness
 * runs a fixed sequence of checks, and a failed check adds its label to MissingItems and to its
 * card in MissingByCard, while GainByCard tells how many percent filling that card would add. Most
 * cases start from the complete profile and spoil chosen parts of it, so whatever is reported
 * comes from the spoiling alone. Territory and date are normally passed in; one fixture omits them
 * to show the saved settings and the clock stepping in.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/config.h"
#include "platform/locale/locale_service.h"
#include "services/profile/ngo_profile_completeness.h"
#include "tests/support/pinned_clock.h"
#include "tests/support/profile_fixture.h"
#include "tests/support/temp_home.h"

namespace {

// A territory without a certificate preset. The legal card then holds the single check
// "Registrations" in place of one check per certificate type, which gives 20 checks and not 24.
const QString NO_PRESET = QStringLiteral("US");
const QString INDIA_CODE = QStringLiteral("IN");
// Passed in explicitly so that the expiry cases give the same answer on whatever day they run.
const QDate TODAY(2026, 3, 1);

// Returns the card keys in reported order and, on the way, checks that the gain list and the
// missing list name the same cards in the same order.
QStringList card_keys(const CompletenessResult& Result) {
    QStringList Keys;
    for (const auto& Entry : Result.GainByCard) {
        Keys << Entry.first;
    }
    QStringList MissingKeys;
    for (const auto& Entry : Result.MissingByCard) {
        MissingKeys << Entry.first;
    }
    EXPECT_EQ(Keys, MissingKeys);
    return Keys;
}

// One step per check of the complete profile that makes exactly that check fail, with the
// label and card it then reports; the registrations are those the Indian preset expects.
struct Clearing {
    // Spoils one check of the profile it is given. A function made inside a loop must capture by
    // value, because it is called after the loop variable is gone.
    std::function<void(NGOProfile&)> Clear;
    QString Label;
    QString Card;
};

// The steps stand in the order in which the checks run. profile_passing relies on this, since it
// spoils a leading run of steps to reach a given score.
QList<Clearing> clearings() {
    // Name and mission are set to white space and not cleared, which shows that blank text counts
    // as missing; U+2003 is a Unicode space, so trimming has to cover more than ASCII.
    QList<Clearing> Steps{
        {[](NGOProfile& P) { P.NGOName = QStringLiteral(" \t"); }, "Organization name", CARD_CONTACT},
        {[](NGOProfile& P) { P.LogoPath.clear(); }, "Logo", CARD_CONTACT},
        {[](NGOProfile& P) { P.Tagline.clear(); }, "Tagline", CARD_CONTACT},
        {[](NGOProfile& P) { P.Mission = QStringLiteral("\u2003\n"); }, "Mission", CARD_MISSION},
        {[](NGOProfile& P) { P.VisionValues.clear(); }, "Vision & Values", CARD_VISION},
        {[](NGOProfile& P) { P.FocusAreas.clear(); }, "Focus areas", CARD_FOCUS},
        {[](NGOProfile& P) { P.Sdgs.clear(); }, "SDGs", CARD_FOCUS},
    };
    // The certificate checks sit between "SDGs" and "Registered address", at positions 7 to 11
    // counted from zero.
    for (const QString& Type : certificate_types_for(INDIA_CODE)) {
        Steps.append(
            {[Type](NGOProfile& P) { P.LegalCertificates.removeIf([&](auto& C) { return C.CertType == Type; }); }, Type,
             CARD_LEGAL});
    }
    Steps += QList<Clearing>{
        {[](NGOProfile& P) { P.Address.clear(); }, "Registered address", CARD_CONTACT},
        {[](NGOProfile& P) { P.Email.clear(); }, "Email", CARD_CONTACT},
        {[](NGOProfile& P) { P.State.clear(); }, "Geography", CARD_GEOGRAPHY},
        {[](NGOProfile& P) { P.TeamMembers.clear(); }, "Team & Board members", CARD_TEAM},
        {[](NGOProfile& P) { P.AnnualBudget.clear(); }, "Annual budget", CARD_FINANCIALS},
        {[](NGOProfile& P) { P.AuditReports.clear(); }, "Audit report", CARD_FINANCIALS},
        {[](NGOProfile& P) { P.ImpactMetrics.clear(); }, "Impact metrics", CARD_IMPACT},
        {[](NGOProfile& P) { P.SuccessStories.clear(); }, "Success story", CARD_IMPACT},
        {[](NGOProfile& P) { P.GalleryPhotos.clear(); }, "Gallery photos", CARD_GALLERY},
        {[](NGOProfile& P) { P.FoundingStory.clear(); }, "Founding story", CARD_HISTORY},
        {[](NGOProfile& P) { P.Milestones.clear(); }, "Milestones", CARD_HISTORY},
        {[](NGOProfile& P) { P.DarpanId.clear(); }, "Darpan ID", CARD_RECOGNITION},
    };
    return Steps;
}

// The complete profile with all but Passed of the 24 Indian checks failing.
NGOProfile profile_passing(int Passed) {
    // Starts from a profile that passes all 24 checks, so the steps applied below are the only
    // failures.
    NGOProfile Profile = complete_ngo_profile();
    const QList<Clearing> Steps = clearings();
    // Spoils the first 24 - Passed steps: 21 spoils the first three, all on the contact card, 0
    // spoils everything and 24 nothing.
    for (qsizetype Index = 0; Index < Steps.size() - Passed; ++Index) {
        Steps.at(Index).Clear(Profile);
    }
    return Profile;
}

}  // namespace

// The order of MissingItems is the order of the checks, while the cards follow their first
// failure. "Registered address" comes after the legal item, yet it is listed under the contact
// card that "Organization name" opened.
TEST(ProfileCompleteness, AnEmptyProfileWithoutAPresetMissesTwentyItemsByCard) {
    const CompletenessResult Result = compute_completeness(NGOProfile(), NO_PRESET, TODAY);
    EXPECT_EQ(Result.Percent, 0);
    EXPECT_EQ(Result.MissingItems,
              QStringList({"Organization name",  "Logo",           "Tagline",        "Mission",
                           "Vision & Values",    "Focus areas",    "SDGs",           "Registrations",
                           "Registered address", "Email",          "Geography",      "Team & Board members",
                           "Annual budget",      "Audit report",   "Impact metrics", "Success story",
                           "Gallery photos",     "Founding story", "Milestones",     "Darpan ID"}));
    EXPECT_EQ(card_keys(Result), QStringList({"contact", "mission", "vision", "focus", "legal", "geography", "team",
                                              "financials", "impact", "gallery", "history", "recognition"}));
    EXPECT_EQ(Result.missing_for(CARD_CONTACT),
              QStringList({"Organization name", "Logo", "Tagline", "Registered address", "Email"}));
    // With 20 checks an item is worth exactly 5 percent, so no rounding shows: five contact items
    // give 25, and the gains add up to 100.
    const QList<std::pair<QString, int>> Gains{
        {CARD_CONTACT, 25}, {CARD_MISSION, 5},   {CARD_VISION, 5},   {CARD_FOCUS, 10},
        {CARD_LEGAL, 5},    {CARD_GEOGRAPHY, 5}, {CARD_TEAM, 5},     {CARD_FINANCIALS, 10},
        {CARD_IMPACT, 10},  {CARD_GALLERY, 5},   {CARD_HISTORY, 10}, {CARD_RECOGNITION, 5},
    };
    EXPECT_EQ(Result.GainByCard, Gains);
}

TEST(ProfileCompleteness, TheIndianPresetExpectsFiveCertificatesInTwentyFourChecks) {
    const CompletenessResult Result = compute_completeness(NGOProfile(), INDIA_CODE, TODAY);
    EXPECT_EQ(Result.MissingItems.size(), 24);
    EXPECT_EQ(Result.missing_for(CARD_LEGAL), QStringList({"PAN", "12A", "80G", "CSR-1", "FCRA"}));
    EXPECT_EQ(Result.MissingItems.mid(7, 5), Result.missing_for(CARD_LEGAL));
    // Five of 24 is 20.83, rounded to 21. Two items give 8.33, so 8, and one gives 4.17, so 4. As
    // each card is rounded by itself, the gains here add up to 98 and not 100.
    EXPECT_EQ(Result.gain_for(CARD_CONTACT), 21);
    EXPECT_EQ(Result.gain_for(CARD_LEGAL), 21);
    for (const QString& TwoItems : {CARD_FOCUS, CARD_FINANCIALS, CARD_IMPACT, CARD_HISTORY}) {
        EXPECT_EQ(Result.gain_for(TwoItems), 8) << TwoItems.toStdString();
    }
    for (const QString& OneItem :
         {CARD_MISSION, CARD_VISION, CARD_GEOGRAPHY, CARD_TEAM, CARD_GALLERY, CARD_RECOGNITION}) {
        EXPECT_EQ(Result.gain_for(OneItem), 4) << OneItem.toStdString();
    }

    // The code is trimmed and upper-cased; the empty code has no preset.
    EXPECT_EQ(compute_completeness(NGOProfile(), QStringLiteral(" in "), TODAY), Result);
    // An empty code is a given territory without a preset. It differs from an omitted one, which
    // falls back to the settings.
    EXPECT_EQ(compute_completeness(NGOProfile(), QString(), TODAY).missing_for(CARD_LEGAL),
              QStringList({"Registrations"}));
}

// Every step gets a fresh complete profile, so failures cannot pile up. This also ties each label
// to its card, which the lists of an empty profile show only in bulk.
TEST(ProfileCompleteness, EachCheckFailsAloneUnderItsOwnLabelAndCard) {
    for (const Clearing& Step : clearings()) {
        NGOProfile Profile = complete_ngo_profile();
        Step.Clear(Profile);
        const CompletenessResult Result = compute_completeness(Profile, INDIA_CODE, TODAY);
        EXPECT_EQ(Result.Percent, 96) << Step.Label.toStdString();  // 23 of 24
        EXPECT_EQ(Result.MissingItems, QStringList{Step.Label});
        EXPECT_EQ(card_keys(Result), QStringList{Step.Card}) << Step.Label.toStdString();
        EXPECT_EQ(Result.gain_for(Step.Card), 4) << Step.Label.toStdString();
    }
    // The other expectations rest on this: the complete profile must pass all 24 checks, or a step
    // would report more than its own label.
    const CompletenessResult Full = compute_completeness(complete_ngo_profile(), INDIA_CODE, TODAY);
    EXPECT_EQ(Full.Percent, 100);
    EXPECT_TRUE(Full.MissingItems.isEmpty());
    EXPECT_TRUE(Full.GainByCard.isEmpty());
    // Asking for a card with nothing missing gives 0 and an empty list, so callers need not look
    // the card up first.
    EXPECT_EQ(Full.gain_for(CARD_LEGAL), 0);
    EXPECT_TRUE(Full.missing_for(CARD_LEGAL).isEmpty());
}

TEST(ProfileCompleteness, PercentAndGainsRoundHalvesToEven) {
    // Passing 3, 9, 15 or 21 of 24 lands exactly on a half: 12.5, 37.5, 62.5 and 87.5. They go to
    // the even neighbour, 12, 38, 62 and 88, where rounding halves up would give 13 and 63.
    const struct {
        int Passed;
        int Percent;
    } Cases[] = {{3, 12}, {9, 38}, {15, 62}, {21, 88}, {0, 0}, {24, 100}};
    for (const auto& Case : Cases) {
        EXPECT_EQ(compute_completeness(profile_passing(Case.Passed), INDIA_CODE, TODAY).Percent, Case.Percent)
            << Case.Passed << " of 24";
    }
    // 21 passed of 24 with the contact card's three items missing: 100 x 24 / 24 - 88.
    EXPECT_EQ(compute_completeness(profile_passing(21), INDIA_CODE, TODAY).gain_for(CARD_CONTACT), 12);
}

// Three contact items are filled, so the contact card first fails at "Registered address" and
// moves behind the legal card.
TEST(ProfileCompleteness, CardsAreOrderedByTheirFirstFailedCheck) {
    NGOProfile Profile;
    Profile.NGOName = QStringLiteral("Asha Trust");
    Profile.LogoPath = QStringLiteral("   ");  // a path is taken as stored
    Profile.Tagline = QStringLiteral("Every girl in school");
    const CompletenessResult Result = compute_completeness(Profile, NO_PRESET, TODAY);
    EXPECT_EQ(card_keys(Result), QStringList({"mission", "vision", "focus", "legal", "contact", "geography", "team",
                                              "financials", "impact", "gallery", "history", "recognition"}));
    EXPECT_EQ(Result.missing_for(CARD_CONTACT), QStringList({"Registered address", "Email"}));
}

TEST(ProfileCompleteness, TheTeamCheckCountsMissingBios) {
    const auto member = [](const QString& Bio) {
        TeamMember Member;
        Member.Name = QStringLiteral("Meena");
        Member.Bio = Bio;
        return Member;
    };
    // The team is one check whose label depends on the failure: no members gives the general
    // label, otherwise the number of blank bios is put in front of "team bios", also when it is 1.
    const struct {
        QList<TeamMember> Members;
        QStringList Missing;
    } Cases[] = {
        {{}, {"Team & Board members"}},
        {{member("Teacher"), member(""), member(" \n")}, {"2 team bios"}},
        {{member(""), member("Teacher")}, {"1 team bios"}},
        {{member("Teacher"), member("Nurse")}, {}},
    };
    for (const auto& Case : Cases) {
        NGOProfile Profile = complete_ngo_profile();
        Profile.TeamMembers = Case.Members;
        EXPECT_EQ(compute_completeness(Profile, INDIA_CODE, TODAY).MissingItems, Case.Missing) << Case.Members.size();
    }
}

TEST(ProfileCompleteness, RegistrationsCountOnlyValidNumberedCertificates) {
    const QDate Yesterday = TODAY.addDays(-1);
    // Each row is judged twice. With the Indian preset the type must match exactly and the last
    // numbered row of that type decides; without a preset one valid numbered certificate of
    // whatever type is enough. That is why a later expired row leaves "PAN" missing although the
    // profile still has registrations.
    const struct {
        const char* Name;
        QList<LegalCertificate> Certificates;
        QStringList IndianMissing;
        bool HasRegistrations;
    } Cases[] = {
        {"blank number", {legal_certificate("PAN", "  ")}, {"PAN"}, false},
        {"type differs in case or blanks",
         {legal_certificate("pan", "X1"), legal_certificate(" PAN", "X2")},
         {"PAN"},
         true},
        {"expired yesterday", {legal_certificate("PAN", "X1", Yesterday)}, {"PAN"}, false},
        {"expires today", {legal_certificate("PAN", "X1", TODAY)}, {}, true},
        {"undated", {legal_certificate("PAN", "X1")}, {}, true},
        {"permanent with a past date", {legal_certificate("PAN", "X1", Yesterday, true)}, {}, true},
        {"a later blank row keeps the numbered one",
         {legal_certificate("PAN", "X1"), legal_certificate("PAN", "")},
         {},
         true},
        {"a later expired one decides",
         {legal_certificate("PAN", "X1"), legal_certificate("PAN", "X2", Yesterday)},
         {"PAN"},
         true},
        {"another type's number", {legal_certificate("Trust deed", "T-9")}, {"PAN"}, true},
    };
    for (const auto& Case : Cases) {
        NGOProfile Profile = complete_ngo_profile();
        // Drops the PAN of the complete profile so that the row's certificates are the only ones
        // that can satisfy that check; the other four types stay.
        Profile.LegalCertificates.removeIf([](const LegalCertificate& Held) { return Held.CertType == "PAN"; });
        Profile.LegalCertificates += Case.Certificates;
        EXPECT_EQ(compute_completeness(Profile, INDIA_CODE, TODAY).MissingItems, Case.IndianMissing) << Case.Name;

        // Replaces the whole list this time, because a certificate left over from the complete
        // profile would satisfy the general check by itself.
        Profile.LegalCertificates = Case.Certificates;
        const QStringList Missing = compute_completeness(Profile, NO_PRESET, TODAY).MissingItems;
        // Everything else in the profile is complete, so an empty list can only mean that the
        // registrations check passed.
        EXPECT_EQ(Missing.isEmpty(), Case.HasRegistrations) << Case.Name;
    }
}

class ProfileCompletenessSettings : public TempHomeTest {};

TEST_F(ProfileCompletenessSettings, WithoutATerritoryTheSettingsAndTheClockDecide) {
    AppConfig Config = AppConfig::load();
    Config.currency_territory = INDIA_CODE;
    Config.save();
    // The territory was changed through a separate AppConfig object, so the locale service has to
    // reload after the save to see it.
    LocaleService::instance().reload();
    PinnedClock Clock(QDateTime(QDate(2026, 3, 1), QTime(10, 0)));

    NGOProfile Profile = complete_ngo_profile();
    Profile.LegalCertificates.last().ExpiryDate = QDate(2026, 2, 28);  // FCRA, expired yesterday
    // The label "FCRA" proves both fallbacks: without the Indian preset it would not be asked for,
    // and before 1 March 2026 it would still be valid.
    EXPECT_EQ(compute_completeness(Profile).MissingItems, QStringList{"FCRA"});
    // Only the territory is left out here. On 28 February, its last day, the certificate still
    // counts.
    EXPECT_EQ(compute_completeness(Profile, std::nullopt, QDate(2026, 2, 28)).MissingItems, QStringList());
}

TEST(ExpiringCertificates, TheWindowCountsBothEndsAndOnlyNumberedDatedCertificates) {
    NGOProfile Profile;
    Profile.LegalCertificates = {
        legal_certificate("PAN", "A", QDate(2026, 3, 1)),          // 0 days
        legal_certificate("12A", "B", QDate(2026, 4, 30)),         // 60 days
        legal_certificate("80G", "C", QDate(2026, 5, 1)),          // 61 days
        legal_certificate("CSR-1", "D", QDate(2026, 2, 28)),       // expired yesterday
        legal_certificate("FCRA", "E", QDate(2026, 3, 10), true),  // permanent
        legal_certificate("FCRA", "F"),                            // undated
        legal_certificate("Trust", " ", QDate(2026, 3, 5)),        // never filled in
    };
    const auto types = [](const QList<LegalCertificate>& Certificates) {
        QStringList Types;
        for (const LegalCertificate& Held : Certificates) {
            Types << Held.CertType;
        }
        return Types;
    };
    EXPECT_EQ(types(expiring_certificates(Profile, 60, TODAY)), QStringList({"PAN", "12A"}));
    // The result holds the full certificate records, in the order of the profile.
    EXPECT_EQ(expiring_certificates(Profile, 60, TODAY).first(), Profile.LegalCertificates.first());
    EXPECT_EQ(types(expiring_certificates(Profile, 0, TODAY)), QStringList({"PAN"}));
    // A window of 0 days still covers today, so a negative one is empty and does not reach back to
    // expired certificates.
    EXPECT_TRUE(expiring_certificates(Profile, -1, TODAY).isEmpty());
    EXPECT_EQ(types(expiring_certificates(Profile, 61, TODAY)), QStringList({"PAN", "12A", "80G"}));

    // The default window is EXPIRING_SOON_DAYS from the clock's local date.
    PinnedClock Clock(QDateTime(QDate(2026, 3, 1), QTime(23, 30)));
    // This result pins the default at 60 days: less would lose "12A" and more would add "80G". The
    // late hour takes nothing away, as whole dates are compared.
    EXPECT_EQ(types(expiring_certificates(Profile)), QStringList({"PAN", "12A"}));
}
