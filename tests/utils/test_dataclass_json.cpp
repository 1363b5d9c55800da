#include <gtest/gtest.h>

#include <variant>

#include "models/ngo_profile.h"
#include "utils/dataclass_json.h"
#include "utils/json_text.h"

namespace {

template <typename R>
QStringList field_names() {
    QStringList Names;
    for (const FieldSpec<R>& Field : RecordFields<R>::fields()) {
        Names.append(Field.Name);
    }
    return Names;
}

QStringList words(const char* Text) {
    return QString::fromLatin1(Text).split(u' ', Qt::SkipEmptyParts);
}

// A profile in which every field, and every field of every nested record, differs from
// its default.
NGOProfile filled_profile() {
    NGOProfile Profile;
    Profile.Id = 42;
    Profile.OrganizationId = "org-2";
    Profile.NGOName = QStringLiteral("Asha Jyoti Trust \u0906\u0936\u093e");
    Profile.RegistrationType = "NGO";
    Profile.Tagline = "Light for every child";
    Profile.EstablishedYear = "1998";
    Profile.Address = "12 Lake Road\nPune";
    Profile.Email = "info@example.org";
    Profile.Phone = "+91 20 5555 0101";
    Profile.Website = "https://example.org";
    Profile.LogoPath = "/home/a/logo.png";
    Profile.RegistrationNumber = "MH/123/98";
    Profile.RegistrationDate = QDate(1998, 4, 1);
    Profile.Mission = "Mission \"quoted\" text";
    Profile.VisionValues = "Vision";
    Profile.FocusAreas = {"Education", "Health"};
    Profile.Sdgs = {ALL_SDGS.at(3), ALL_SDGS.at(4)};
    LegalCertificate Pan("PAN");
    Pan.Number = "AAATA1234F";
    Pan.IsPermanent = true;
    Pan.FilePath = "/docs/pan.pdf";
    LegalCertificate Fcra("FCRA");
    Fcra.Number = "083781234";
    Fcra.ExpiryDate = QDate(2027, 3, 31);
    Profile.LegalCertificates = {Pan, Fcra};
    Profile.Country = "India";
    Profile.State = "Maharashtra";
    Profile.Districts = {"Pune", "Satara"};
    Profile.Villages = {"Wai"};
    Profile.IsAspirationalDistrict = true;
    Profile.TeamMembers = {TeamMember{"Meera", "Director", "Board", "Bio", "/p/m.jpg"},
                           TeamMember{"Ravi", "Field lead", "Staff", "", ""}};
    Profile.AnnualBudget = QStringLiteral("\u20b925,00,000");
    Profile.AuditReports = {AuditReport{"FY 24-25", "/a/24.pdf"}, AuditReport{"FY 23-24", "/a/23.pdf"}};
    Profile.BankAccountNumber = "0001";
    Profile.BankIfsc = "SBIN0000001";
    Profile.FcraAccountNumber = "0002";
    Profile.FundingHistory = {FundingHistoryEntry{"2023", "Tata Trusts", "10 lakh", "Education"}};
    Profile.ImpactMetrics = {ImpactMetric{"Children reached", "4,200"}, ImpactMetric{"Schools", "31"}};
    Profile.SuccessStories = {SuccessStory{"Sita's story", "Story", "/s.jpg"}};
    Profile.GalleryPhotos = {GalleryPhoto{"/g1.jpg", "Class", "Reading", true}};
    Profile.CoverPage = CoverPageConfig{"Minimal", false, false, false, false, false, false, true, true, "/c.jpg"};
    Profile.FoundingStory = "Founded by teachers.";
    Profile.Milestones = {Milestone{"1998", "Founded"}, Milestone{"2010", "100 schools"}};
    Profile.ApproachDescription = "How we work";
    Profile.DarpanId = "MH/2017/0123456";
    Profile.Accreditations = {"GuideStar"};
    Profile.Awards = {"State award"};
    Profile.Partnerships = {"District council"};
    Profile.ProposalsGeneratedCount = 7;

    AIWritingPreferences& Ai = Profile.AIPreferences;
    Ai.Tone = "Persuasive";
    Ai.Reader = "CSR committee";
    Ai.NarrativeVoice = "Third person";
    Ai.ClaimStrength = "Confident";
    Ai.SentenceLength = "Short";
    Ai.Language = "Hindi";
    Ai.EnglishVariant = "British";
    Ai.NumberFormat = "International millions";
    Ai.DateFormat = "Month DD, YYYY";
    Ai.CurrencyStyle = "Code (INR 2,500,000)";
    Ai.MinWords = 300;
    Ai.TargetWords = 500;
    Ai.MinParagraphs = 2;
    Ai.MaxParagraphs = 6;
    Ai.MinSentencesPerParagraph = 2;
    Ai.MaxSentencesPerParagraph = 7;
    Ai.ListMarker = QStringLiteral("\u2022 ");
    Ai.AllowHeadingEcho = true;
    Ai.PreferredTerms = {"community-led"};
    Ai.BannedTerms = {BannedTerm{"beneficiaries", "participants"}, BannedTerm{"poor", ""}};
    Ai.Glossary = {GlossaryEntry{"SHG", "self-help group"}};
    Ai.JargonLevel = "Plain";
    Ai.Spelling = "-ize (American)";
    Ai.ExtraFacts = "Facts";
    Ai.Programmes = {FlagshipProgramme{"Read Pune", "Libraries in 31 schools"}};
    Ai.ProofPoints = {ProofPoint{"Children reached", "4,200"}, ProofPoint{"Schools", "31"}};
    Ai.ApprovedFigures = {"4,200"};
    Ai.NameablePartners = {"Zilla Parishad"};
    Ai.DoNotMention = {"Old donor"};
    Ai.StyleExemplar = "We listen first.";
    Ai.FieldPriorityOrder = {"mission", "rest"};
    Ai.UseDignityLanguage = false;
    Ai.ProtectChildAndHealthData = false;
    Ai.ModelProfileId = "fast";
    Ai.Creativity = "High";
    Ai.TokenBudget = 1200;
    Ai.LockSeed = true;
    Ai.Seed = 9007199254740993LL;
    Ai.OnFailure = "Leave the section empty";
    Ai.SectionRules = {SectionRule{"Budget", "Prose", 120, "Simple", "Medium"},
                       SectionRule{"Timeline", "List", 0, "", "High"}};
    return Profile;
}

QString with_member(const QString& Name, const QString& ValueJson) {
    return QStringLiteral("{\"%1\": %2}").arg(Name, ValueJson);
}

}  // namespace

TEST(DataclassJson, DocumentMembersAreTheFieldNamesInOrder) {
    EXPECT_EQ(field_names<NGOProfile>(),
              words("Id OrganizationId NGOName RegistrationType Tagline EstablishedYear Address Email Phone Website "
                    "LogoPath RegistrationNumber RegistrationDate Mission VisionValues FocusAreas Sdgs "
                    "LegalCertificates Country State Districts Villages IsAspirationalDistrict TeamMembers "
                    "AnnualBudget AuditReports BankAccountNumber BankIfsc FcraAccountNumber FundingHistory "
                    "ImpactMetrics SuccessStories GalleryPhotos CoverPage FoundingStory Milestones "
                    "ApproachDescription DarpanId Accreditations Awards Partnerships AIPreferences "
                    "ProposalsGeneratedCount"));
    EXPECT_EQ(field_names<AIWritingPreferences>(),
              words("Tone Reader NarrativeVoice ClaimStrength SentenceLength Language EnglishVariant NumberFormat "
                    "DateFormat CurrencyStyle MinWords TargetWords MinParagraphs MaxParagraphs "
                    "MinSentencesPerParagraph MaxSentencesPerParagraph ListMarker AllowHeadingEcho PreferredTerms "
                    "BannedTerms Glossary JargonLevel Spelling ExtraFacts Programmes ProofPoints ApprovedFigures "
                    "NameablePartners DoNotMention StyleExemplar FieldPriorityOrder UseDignityLanguage "
                    "ProtectChildAndHealthData ModelProfileId Creativity TokenBudget LockSeed Seed OnFailure "
                    "SectionRules"));
    EXPECT_EQ(field_names<CoverPageConfig>(),
              words("Layout ShowLogo ShowNgoName ShowTagline ShowCoverPhoto ShowProposalTitle ShowDonorName ShowDate "
                    "ShowRegistrationNumber CoverPhotoPath"));
    EXPECT_EQ(field_names<LegalCertificate>(), words("CertType Number ExpiryDate IsPermanent FilePath"));
    EXPECT_EQ(field_names<TeamMember>(), words("Name Role MemberType Bio PhotoPath"));
    EXPECT_EQ(field_names<FundingHistoryEntry>(), words("Year Donor Amount Theme"));
    EXPECT_EQ(field_names<AuditReport>(), words("FinancialYear FilePath"));
    EXPECT_EQ(field_names<ImpactMetric>(), words("Label Value"));
    EXPECT_EQ(field_names<SuccessStory>(), words("Title Story PhotoPath"));
    EXPECT_EQ(field_names<GalleryPhoto>(), words("FilePath Caption ProjectTag IsGalleryPageEligible"));
    EXPECT_EQ(field_names<Milestone>(), words("Year Achievement"));
    EXPECT_EQ(field_names<BannedTerm>(), words("Phrase Replacement"));
    EXPECT_EQ(field_names<GlossaryEntry>(), words("Acronym Expansion"));
    EXPECT_EQ(field_names<FlagshipProgramme>(), words("Name Description"));
    EXPECT_EQ(field_names<ProofPoint>(), words("Claim Figure"));
    EXPECT_EQ(field_names<SectionRule>(), words("SectionName Shape MinWords Tone Creativity"));
}

TEST(DataclassJson, FilledProfileRoundTripsFieldByField) {
    const NGOProfile Original = filled_profile();
    const NGOProfile Blank;
    const AIWritingPreferences BlankAi;
    // The fixture must exercise every field, or the round trip proves little.
    for (const FieldSpec<NGOProfile>& Field : RecordFields<NGOProfile>::fields()) {
        EXPECT_NE(Field.Write(Original), Field.Write(Blank)) << "fixture leaves " << Field.Name.toStdString();
    }
    for (const FieldSpec<AIWritingPreferences>& Field : RecordFields<AIWritingPreferences>::fields()) {
        EXPECT_NE(Field.Write(Original.AIPreferences), Field.Write(BlankAi))
            << "fixture leaves AIPreferences." << Field.Name.toStdString();
    }

    const QString Text = to_json_text(Original);
    const NGOProfile Read = from_json_text<NGOProfile>(Text);
    for (const FieldSpec<NGOProfile>& Field : RecordFields<NGOProfile>::fields()) {
        EXPECT_EQ(Field.Write(Read), Field.Write(Original)) << Field.Name.toStdString();
    }
    for (const FieldSpec<AIWritingPreferences>& Field : RecordFields<AIWritingPreferences>::fields()) {
        EXPECT_EQ(Field.Write(Read.AIPreferences), Field.Write(Original.AIPreferences)) << Field.Name.toStdString();
    }
    EXPECT_EQ(Read, Original);
    EXPECT_EQ(to_json_text(Read), Text);
}

TEST(DataclassJson, WritesTheCompactAsciiDocument) {
    LegalCertificate Certificate("12A");
    Certificate.ExpiryDate = QDate(2026, 3, 9);
    EXPECT_EQ(to_json_text(Certificate),
              "{\"CertType\": \"12A\", \"Number\": \"\", \"ExpiryDate\": \"2026-03-09\", \"IsPermanent\": false, "
              "\"FilePath\": \"\"}");

    NGOProfile Profile;
    Profile.NGOName = QStringLiteral("Gr\u00fcn \U0001F331");
    const QString Text = to_json_text(Profile);
    EXPECT_TRUE(
        Text.startsWith("{\"Id\": null, \"OrganizationId\": \"default\", \"NGOName\": \"Gr\\u00fcn "
                        "\\ud83c\\udf31\", \"RegistrationType\": \"Trust\""))
        << Text.left(120).toStdString();
    EXPECT_TRUE(Text.contains("\"RegistrationDate\": null"));
    EXPECT_TRUE(Text.contains("\"CurrencyStyle\": \"Symbol (\\u20b925,00,000)\""));
    EXPECT_TRUE(Text.endsWith("\"ProposalsGeneratedCount\": 0}"));
    EXPECT_FALSE(Text.contains(u'\n'));
    for (const QChar Character : Text) {
        ASSERT_LT(Character.unicode(), 0x80);
    }
    EXPECT_EQ(from_json_text<NGOProfile>(Text), Profile);
}

TEST(DataclassJson, ReadsOlderAndOddDocumentsAsDocumented) {
    const auto Check = [](const QString& Document, const std::function<void(NGOProfile&)>& Expect) {
        NGOProfile Expected;
        Expect(Expected);
        EXPECT_EQ(from_json_text<NGOProfile>(Document), Expected) << Document.toStdString();
    };
    const auto Unchanged = [](NGOProfile&) {};
    // Missing members take their defaults.
    Check("{}", Unchanged);
    Check("{\"NGOName\": \"Asha\"}", [](NGOProfile& P) { P.NGOName = "Asha"; });
    Check("{\"AIPreferences\": {\"Tone\": \"Simple\"}}", [](NGOProfile& P) { P.AIPreferences.Tone = "Simple"; });
    // Unknown members and members spelled in another letter case are dropped.
    Check("{\"Legacy\": 1, \"ngoname\": \"x\", \"NGOName\": \"Asha\"}", [](NGOProfile& P) { P.NGOName = "Asha"; });
    Check("{\"CoverPage\": {\"Colour\": \"red\", \"ShowDate\": true}}",
          [](NGOProfile& P) { P.CoverPage.ShowDate = true; });
    // Optional dates and ids.
    Check("{\"RegistrationDate\": null, \"Id\": null}", Unchanged);
    Check("{\"RegistrationDate\": \"\"}", Unchanged);
    Check("{\"RegistrationDate\": \"2019-04-01\", \"Id\": 5}", [](NGOProfile& P) {
        P.RegistrationDate = QDate(2019, 4, 1);
        P.Id = 5;
    });
    // Zero-like lists are empty lists.
    for (const char* Empty : {"[]", "\"\"", "0", "false", "{}", "null"}) {
        Check(with_member("FocusAreas", Empty), Unchanged);
    }
    // Wrongly typed members keep the field's default; unfit list elements are skipped.
    Check("{\"NGOName\": 5, \"IsAspirationalDistrict\": \"yes\", \"ProposalsGeneratedCount\": \"3\"}", Unchanged);
    Check("{\"NGOName\": null, \"CoverPage\": null, \"AIPreferences\": \"x\", \"TeamMembers\": {\"a\": 1}}", Unchanged);
    Check("{\"FocusAreas\": \"Education\", \"Sdgs\": [\"1 No Poverty\", null, 3, \"13 Climate Action\"]}",
          [](NGOProfile& P) {
              P.Sdgs = {"1 No Poverty", "13 Climate Action"};
          });
    Check("{\"ProposalsGeneratedCount\": 3.0, \"Id\": \"7\"}", [](NGOProfile& P) { P.ProposalsGeneratedCount = 3; });
    // A certificate needs only its type; nested records inside list elements are records.
    Check("{\"LegalCertificates\": [{\"CertType\": \"PAN\"}, {\"CertType\": \"80G\", \"ExpiryDate\": \"2030-01-31\"}]}",
          [](NGOProfile& P) {
              LegalCertificate Later("80G");
              Later.ExpiryDate = QDate(2030, 1, 31);
              P.LegalCertificates = {LegalCertificate("PAN"), Later};
          });
    Check(
        "{\"AIPreferences\": {\"SectionRules\": [{\"SectionName\": \"Budget\", \"MinWords\": 90}, "
        "{\"SectionName\": \"Timeline\"}]}}",
        [](NGOProfile& P) {
            P.AIPreferences.SectionRules = {SectionRule{"Budget", "", 90, "", ""},
                                            SectionRule{"Timeline", "", 0, "", ""}};
        });
    Check("{\"AIPreferences\": {\"CurrencyStyle\": \"\\u20b9 only\"}}",
          [](NGOProfile& P) { P.AIPreferences.CurrencyStyle = QStringLiteral("\u20b9 only"); });
}

TEST(DataclassJson, RefusesDocumentsThatWouldLoseData) {
    const char* Documents[] = {
        "{\"RegistrationDate\": \"2019-04-01T10:00:00\"}",
        "{\"RegistrationDate\": \"01/04/2019\"}",
        "{\"RegistrationDate\": \"2019-02-30\"}",
        "{\"RegistrationDate\": \"2019-04-01\\n\"}",
        "{\"RegistrationDate\": 20190401}",
        "{\"RegistrationDate\": [\"2019-04-01\"]}",
        "{\"LegalCertificates\": [{\"Number\": \"1\"}]}",
        "{\"LegalCertificates\": [5]}",
        "{\"CoverPage\": 5}",
        "{\"AIPreferences\": true}",
        "{\"FocusAreas\": 3}",
        "{\"FocusAreas\": true}",
        "null",
        "[]",
    };
    for (const char* Document : Documents) {
        EXPECT_THROW(from_json_text<NGOProfile>(Document), JsonCodecError) << Document;
    }
    EXPECT_THROW(from_json_text<NGOProfile>("{\"NGOName\": "), JsonParseError);
}

TEST(DataclassJson, DroppedMembersAreGoneAfterTheNextSave) {
    const NGOProfile Read = from_json_text<NGOProfile>("{\"Legacy\": 1, \"NGOName\": \"Asha\"}");
    const JsonValue Written = to_json_safe(Read);
    EXPECT_FALSE(Written.contains("Legacy"));
    EXPECT_EQ(Written.members().size(), 43);
    EXPECT_EQ(Written.value("AIPreferences").members().size(), 40);
}

TEST(DataclassJson, UnionReadsAsItsFirstTypeOnly) {
    using Number = std::variant<qint64, QString>;
    EXPECT_EQ(from_json_safe<Number>(JsonValue(5)), Number(qint64(5)));
    EXPECT_THROW(from_json_safe<Number>(JsonValue("five")), JsonCodecError);
    EXPECT_EQ(to_json_safe(Number(QStringLiteral("five"))), JsonValue("five"));
}
