/*
 * Builds in memory the organisation profiles that tests start from. Two small helpers fill one
 * certificate and one team member. The complete profile is put together from fixed values, and the
 * fuller one takes that result and sets further fields on it. Each call returns a new value, so a
 * test can change its own profile freely. The logo, audit and photo paths are only text: no file
 * is created for them here.
 */
#include "tests/support/profile_fixture.h"

// Expiry and IsPermanent are stored as given, with neither checked against the other. With both
// defaults the certificate has no expiry date and is not marked permanent, as the 12A entry below
// shows.
LegalCertificate legal_certificate(const QString& Type, const QString& Number, std::optional<QDate> Expiry,
                                   bool IsPermanent) {
    LegalCertificate Certificate(Type);
    Certificate.Number = Number;
    Certificate.ExpiryDate = Expiry;
    Certificate.IsPermanent = IsPermanent;
    return Certificate;
}

// Sets the name and role only. A test that needs a bio has to add it, which is why the complete
// profile fills its members in a loop of its own.
TeamMember team_member(const QString& Name, const QString& Role) {
    TeamMember Member;
    Member.Name = Name;
    Member.Role = Role;
    return Member;
}

NGOProfile complete_ngo_profile() {
    NGOProfile Profile;
    Profile.NGOName = QStringLiteral("Asha Trust");
    Profile.LogoPath = QStringLiteral("/profiles/asha/logo.png");
    Profile.Tagline = QStringLiteral("Every girl in school");
    Profile.Mission = QStringLiteral("We help girls in rural Maharashtra finish school.");
    Profile.VisionValues = QStringLiteral("A village where every child learns; honesty, care, courage.");
    Profile.FocusAreas = {QStringLiteral("Girls' education"), QStringLiteral("School meals"),
                          QStringLiteral("Clean drinking water")};
    // The positions count from zero, so these are the fourth, fifth and sixth entries of ALL_SDGS.
    Profile.Sdgs = {ALL_SDGS.at(3), ALL_SDGS.at(4), ALL_SDGS.at(5)};

    // A fixed date rather than an offset from today keeps the profile identical on every run.
    const QDate FarAhead(2099, 12, 31);
    Profile.LegalCertificates = {
        legal_certificate(QStringLiteral("PAN"), QStringLiteral("AAATA1234F"), std::nullopt, true),
        legal_certificate(QStringLiteral("12A"), QStringLiteral("12A/2009/17")),
        legal_certificate(QStringLiteral("80G"), QStringLiteral("80G/2021/4"), FarAhead),
        legal_certificate(QStringLiteral("CSR-1"), QStringLiteral("CSR00012345"), FarAhead),
        legal_certificate(QStringLiteral("FCRA"), QStringLiteral("083781234"), FarAhead),
    };

    Profile.Address = QStringLiteral("12 Lake Road, Pune 411001");
    Profile.Email = QStringLiteral("office@asha.example");
    Profile.State = QStringLiteral("Maharashtra");
    Profile.Districts = {QStringLiteral("Pune"), QStringLiteral("Nashik")};
    // Index 1 gives "Member 1", the one Director; 2 to 10 give nine field officers. The count
    // starts at 1 so that the names do too.
    for (int Index = 1; Index <= 10; ++Index) {
        TeamMember Member;
        Member.Name = QStringLiteral("Member %1").arg(Index);
        Member.Role = Index == 1 ? QStringLiteral("Director") : QStringLiteral("Field officer");
        Member.Bio = QStringLiteral("Ten years of work with village schools and self-help groups.");
        Profile.TeamMembers << Member;
    }
    // The amount is text with Indian digit grouping: 45,00,000 is 4,500,000.
    Profile.AnnualBudget = QStringLiteral("45,00,000");
    Profile.AuditReports = {{QStringLiteral("2023-24"), QStringLiteral("/profiles/asha/audit-2023-24.pdf")},
                            {QStringLiteral("2022-23"), QStringLiteral("/profiles/asha/audit-2022-23.pdf")}};
    Profile.ImpactMetrics = {{QStringLiteral("Girls enrolled"), QStringLiteral("1,200")},
                             {QStringLiteral("Schools reached"), QStringLiteral("38")}};
    Profile.SuccessStories = {{QStringLiteral("Priya's return to school"),
                               QStringLiteral("Priya left school at 12 and came back a year later."), QString()}};
    Profile.GalleryPhotos = {{QStringLiteral("/profiles/asha/class.jpg"), QStringLiteral("A class in Velhe"),
                              QStringLiteral("Schools"), true}};
    Profile.FoundingStory = QStringLiteral("Three teachers started evening classes in 2009.");
    Profile.Milestones = {{QStringLiteral("2009"), QStringLiteral("First evening class")},
                          {QStringLiteral("2018"), QStringLiteral("Thirty schools reached")}};
    Profile.DarpanId = QStringLiteral("MH/2017/0123456");
    return Profile;
}

// Starts from the complete profile, so a change made there reaches this one too. The fields set
// here are left alone by complete_ngo_profile, which makes that one the profile to use where they
// should be unset.
NGOProfile every_card_filled_profile() {
    NGOProfile Profile = complete_ngo_profile();
    Profile.Phone = QStringLiteral("+91 98220 12345");
    Profile.Website = QStringLiteral("asha.example");
    Profile.RegistrationNumber = QStringLiteral("MH/PUNE/2009/17");
    // The year agrees with the registration number above, the founding story and the first
    // milestone, all of which say 2009.
    Profile.RegistrationDate = QDate(2009, 6, 1);
    Profile.BankAccountNumber = QStringLiteral("50100234567890");
    Profile.BankIfsc = QStringLiteral("HDFC0001234");
    Profile.FundingHistory = {{"2023", "Tata Trusts", "12,00,000", "Girls' education"}};
    Profile.ApproachDescription =
        QStringLiteral("We work through school committees and mothers' groups, village by village, year on year.");
    Profile.Awards = {QStringLiteral("State award for girls' education 2019")};
    Profile.Partnerships = {QStringLiteral("Zilla Parishad Pune"), QStringLiteral("Pratham")};
    Profile.AIPreferences.PreferredTerms = {QStringLiteral("learners")};
    Profile.AIPreferences.BannedTerms = {{QStringLiteral("beneficiaries"), QStringLiteral("participants")}};
    Profile.AIPreferences.ExtraFacts = QStringLiteral("Founded by three teachers in 2009.");
    Profile.AIPreferences.Programmes = {{QStringLiteral("Evening classes"), QString()}};
    Profile.AIPreferences.ProofPoints = {{QStringLiteral("Girls back in school"), QStringLiteral("1,200")}};
    return Profile;
}
