#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "models/organization_id.h"
#include "utils/dataclass_json.h"

// The organisation profile and the model's writing preferences. Every record is a plain
// value: fields in document order with their defaults, no validation (a value outside
// its option table is kept as it is), equality field by field. The whole profile is
// stored as one JSON document whose member names are the field names below, spelled
// exactly, so renaming a field changes stored data.

// ---- Writing preferences -------------------------------------------------------------

struct BannedTerm {
    QString Phrase;
    QString Replacement;  // may be empty
    bool operator==(const BannedTerm&) const = default;
};

struct GlossaryEntry {
    QString Acronym;
    QString Expansion;
    bool operator==(const GlossaryEntry&) const = default;
};

struct FlagshipProgramme {
    QString Name;
    QString Description;
    bool operator==(const FlagshipProgramme&) const = default;
};

struct ProofPoint {
    QString Claim;
    QString Figure;
    bool operator==(const ProofPoint&) const = default;
};

// Override for one section; empty text or MinWords 0 means "use the preference-wide value".
struct SectionRule {
    QString SectionName;
    QString Shape;
    int MinWords = 0;
    QString Tone;
    QString Creativity;
    bool operator==(const SectionRule&) const = default;
};

extern const QStringList AI_TONES;
extern const QStringList AI_READERS;
extern const QStringList AI_NARRATIVE_VOICES;
extern const QStringList AI_CLAIM_STRENGTHS;
extern const QStringList AI_SENTENCE_LENGTHS;
extern const QStringList AI_JARGON_LEVELS;
extern const QStringList AI_ENGLISH_VARIANTS;
extern const QStringList AI_NUMBER_FORMATS;
extern const QStringList AI_DATE_FORMATS;
extern const QStringList AI_CURRENCY_STYLES;
extern const QStringList AI_SPELLINGS;
extern const QStringList AI_SECTION_SHAPES;
extern const QStringList AI_LIST_MARKERS;
extern const QStringList AI_CREATIVITY_LEVELS;
extern const QStringList AI_ON_FAILURE;

// Sections that are list-shaped when no rule gives them a shape.
extern const QStringList DEFAULT_LIST_SECTIONS;

struct AIWritingPreferences {
    QString Tone = QStringLiteral("Formal");
    QString Reader = QStringLiteral("Institutional donor");
    QString NarrativeVoice = QStringLiteral("We");
    QString ClaimStrength = QStringLiteral("Balanced");
    QString SentenceLength = QStringLiteral("Mixed");
    QString Language = QStringLiteral("English");
    QString EnglishVariant = QStringLiteral("Indian");
    QString NumberFormat = QStringLiteral("Lakh / crore");
    QString DateFormat = QStringLiteral("DD/MM/YYYY");
    QString CurrencyStyle = QStringLiteral("Symbol (\u20b925,00,000)");
    int MinWords = 250;
    int TargetWords = 350;
    int MinParagraphs = 3;
    int MaxParagraphs = 4;
    int MinSentencesPerParagraph = 3;
    int MaxSentencesPerParagraph = 5;
    QString ListMarker = QStringLiteral("- ");
    bool AllowHeadingEcho = false;
    QStringList PreferredTerms;
    QList<BannedTerm> BannedTerms;
    QList<GlossaryEntry> Glossary;
    QString JargonLevel = QStringLiteral("Sector-standard");
    QString Spelling = QStringLiteral("-ise (British/Indian)");
    QString ExtraFacts;
    QList<FlagshipProgramme> Programmes;
    QList<ProofPoint> ProofPoints;
    QStringList ApprovedFigures;
    QStringList NameablePartners;
    QStringList DoNotMention;
    QString StyleExemplar;
    QStringList FieldPriorityOrder = {QStringLiteral("recognition"), QStringLiteral("mission"),
                                      QStringLiteral("approach")};
    bool UseDignityLanguage = true;
    bool ProtectChildAndHealthData = true;
    QString ModelProfileId;
    QString Creativity = QStringLiteral("Low");
    int TokenBudget = 800;
    bool LockSeed = false;
    qint64 Seed = 0;
    QString OnFailure = QStringLiteral("Use the offline draft");
    QList<SectionRule> SectionRules;

    bool operator==(const AIWritingPreferences&) const = default;

    // The first rule whose SectionName equals the name exactly (no trimming, letter case
    // counts), else a blank rule for that name that is not added to SectionRules.
    SectionRule rule_for(const QString& SectionName) const;
    // The rule's shape, else "List" for DEFAULT_LIST_SECTIONS and "Prose" otherwise.
    QString shape_for(const QString& SectionName) const;
    int min_words_for(const QString& SectionName) const;
    QString tone_for(const QString& SectionName) const;
    QString creativity_for(const QString& SectionName) const;
    // Trimmed non-empty ApprovedFigures (repeats kept), then each trimmed proof-point
    // figure not already listed.
    QStringList approved_figures() const;
    // A stored Spelling that begins with "-ize" selects -ize spellings.
    bool uses_ize_spelling() const;
    // A stored OnFailure that begins with "Leave" leaves the section empty.
    bool leaves_section_empty_on_failure() const;
};

// Preferences whose English variant, spelling, number and date styles are still the
// program's own defaults (India's) written in the styles of an organisation in Country:
// India's for India or no country yet, international ones elsewhere, American for the
// United States. A style the writer changed from those defaults stays as it is.
AIWritingPreferences with_country_defaults(AIWritingPreferences Preferences, const QString& Country);
// The two currency styles shown with an amount in the organisation's money: AI_CURRENCY_STYLES
// for the rupee, else "Symbol (KSh 2,500,000)" and "Code (KES 2,500,000)".
QStringList ai_currency_styles(const QString& Symbol, const QString& Code);

// ---- Organisation profile ------------------------------------------------------------

extern const QStringList REGISTRATION_TYPES;
extern const QStringList CERTIFICATE_TYPES;
extern const QStringList COVER_LAYOUTS;
extern const QStringList TEAM_MEMBER_TYPES;

// The 17 Sustainable Development Goals in goal order: number, one space, title.
inline const QStringList ALL_SDGS = {
    "1 No Poverty",
    "2 Zero Hunger",
    "3 Good Health & Well-being",
    "4 Quality Education",
    "5 Gender Equality",
    "6 Clean Water & Sanitation",
    "7 Affordable & Clean Energy",
    "8 Decent Work & Economic Growth",
    "9 Industry, Innovation & Infrastructure",
    "10 Reduced Inequalities",
    "11 Sustainable Cities & Communities",
    "12 Responsible Consumption & Production",
    "13 Climate Action",
    "14 Life Below Water",
    "15 Life on Land",
    "16 Peace, Justice & Strong Institutions",
    "17 Partnerships for the Goals",
};

// One registration or certificate. CertType has no default: every record names its type.
struct LegalCertificate {
    QString CertType;
    QString Number;
    std::optional<QDate> ExpiryDate;
    bool IsPermanent = false;
    QString FilePath;

    explicit LegalCertificate(QString Type) : CertType(std::move(Type)) {}
    bool operator==(const LegalCertificate&) const = default;
};

struct TeamMember {
    QString Name;
    QString Role;
    QString MemberType = QStringLiteral("Staff");
    QString Bio;
    QString PhotoPath;
    bool operator==(const TeamMember&) const = default;
};

struct FundingHistoryEntry {
    QString Year;
    QString Donor;
    QString Amount;
    QString Theme;
    bool operator==(const FundingHistoryEntry&) const = default;
};

struct AuditReport {
    QString FinancialYear;
    QString FilePath;
    bool operator==(const AuditReport&) const = default;
};

struct ImpactMetric {
    QString Label;
    QString Value;
    bool operator==(const ImpactMetric&) const = default;
};

struct SuccessStory {
    QString Title;
    QString Story;
    QString PhotoPath;
    bool operator==(const SuccessStory&) const = default;
};

struct GalleryPhoto {
    QString FilePath;
    QString Caption;
    QString ProjectTag;
    bool IsGalleryPageEligible = false;
    bool operator==(const GalleryPhoto&) const = default;
};

struct Milestone {
    QString Year;
    QString Achievement;
    bool operator==(const Milestone&) const = default;
};

struct CoverPageConfig {
    QString Layout = QStringLiteral("Classic Centered");
    bool ShowLogo = true;
    bool ShowNgoName = true;
    bool ShowTagline = true;
    bool ShowCoverPhoto = true;
    bool ShowProposalTitle = true;
    bool ShowDonorName = true;
    bool ShowDate = false;
    bool ShowRegistrationNumber = false;
    QString CoverPhotoPath;
    bool operator==(const CoverPageConfig&) const = default;
};

// Everything an organisation says about itself once. Quantities such as
// EstablishedYear, AnnualBudget and every Year are text, kept as typed.
struct NGOProfile {
    std::optional<qint64> Id;  // row id, set by the organisation store
    QString OrganizationId = DEFAULT_ORGANIZATION_ID;
    QString NGOName;
    QString RegistrationType = QStringLiteral("Trust");
    QString Tagline;
    QString EstablishedYear;
    QString Address;
    QString Email;
    QString Phone;
    QString Website;
    QString LogoPath;
    QString RegistrationNumber;
    std::optional<QDate> RegistrationDate;
    QString Mission;
    QString VisionValues;
    QStringList FocusAreas;
    QStringList Sdgs;  // labels of ALL_SDGS
    QList<LegalCertificate> LegalCertificates;
    QString Country;
    QString State;
    QStringList Districts;
    QStringList Villages;
    bool IsAspirationalDistrict = false;
    QList<TeamMember> TeamMembers;
    QString AnnualBudget;
    QList<AuditReport> AuditReports;
    QString BankAccountNumber;
    QString BankIfsc;
    QString FcraAccountNumber;
    QList<FundingHistoryEntry> FundingHistory;
    QList<ImpactMetric> ImpactMetrics;
    QList<SuccessStory> SuccessStories;
    QList<GalleryPhoto> GalleryPhotos;
    CoverPageConfig CoverPage;
    QString FoundingStory;
    QList<Milestone> Milestones;
    QString ApproachDescription;
    QString DarpanId;
    QStringList Accreditations;
    QStringList Awards;
    QStringList Partnerships;
    AIWritingPreferences AIPreferences;
    int ProposalsGeneratedCount = 0;

    bool operator==(const NGOProfile&) const = default;
};

// ---- Field tables of the profile document ---------------------------------------------

#define DECLARE_RECORD_FIELDS(Record)                    \
    template <>                                          \
    struct RecordFields<Record> {                        \
        static const QList<FieldSpec<Record>>& fields(); \
    };

DECLARE_RECORD_FIELDS(BannedTerm)
DECLARE_RECORD_FIELDS(GlossaryEntry)
DECLARE_RECORD_FIELDS(FlagshipProgramme)
DECLARE_RECORD_FIELDS(ProofPoint)
DECLARE_RECORD_FIELDS(SectionRule)
DECLARE_RECORD_FIELDS(AIWritingPreferences)
DECLARE_RECORD_FIELDS(TeamMember)
DECLARE_RECORD_FIELDS(FundingHistoryEntry)
DECLARE_RECORD_FIELDS(AuditReport)
DECLARE_RECORD_FIELDS(ImpactMetric)
DECLARE_RECORD_FIELDS(SuccessStory)
DECLARE_RECORD_FIELDS(GalleryPhoto)
DECLARE_RECORD_FIELDS(Milestone)
DECLARE_RECORD_FIELDS(CoverPageConfig)
DECLARE_RECORD_FIELDS(NGOProfile)

template <>
struct RecordFields<LegalCertificate> {
    static const QList<FieldSpec<LegalCertificate>>& fields();
    static LegalCertificate blank() { return LegalCertificate(QString()); }
};

#undef DECLARE_RECORD_FIELDS
