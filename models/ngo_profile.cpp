/*
 * Holds the choice lists for an organisation's profile and writing preferences, the lookups that
 * turn those preferences into one effective setting per section, and the field tables of the
 * profile's records. The section lookups go through rule_for(), then fall back to a general
 * preference or a built-in default when the rule leaves a value unset. Country and currency adjust
 * some of the choices. Preferences are stored as the choice texts themselves, and several
 * functions here compare those texts or pick them by position, so the lists and the functions have
 * to change together.
 */
#include "models/ngo_profile.h"

#include "utils/text_utils.h"

// These lists are built during static initialisation, in the order written. A static initialiser
// in another source file must not read them, because it may run first.
const QStringList AI_TONES = {"Formal", "Persuasive", "Simple", "Academic"};
const QStringList AI_READERS = {"Institutional donor", "CSR committee", "Government department", "Individual donor",
                                "Foundation programme officer"};
const QStringList AI_NARRATIVE_VOICES = {"We", "The organisation", "Third person"};
const QStringList AI_CLAIM_STRENGTHS = {"Conservative", "Balanced", "Confident"};
const QStringList AI_SENTENCE_LENGTHS = {"Short", "Mixed", "Long"};
const QStringList AI_JARGON_LEVELS = {"Plain", "Sector-standard", "Technical"};
const QStringList AI_ENGLISH_VARIANTS = {"Indian", "British", "American"};
// with_country_defaults() takes the entry at position 1 for every country other than India, so the
// international format has to stay second.
const QStringList AI_NUMBER_FORMATS = {"Lakh / crore", "International millions"};
// Position 1 is the month-first form that with_country_defaults() gives to American organisations.
const QStringList AI_DATE_FORMATS = {"DD/MM/YYYY", "Month DD, YYYY"};
// The wording for INR. ai_currency_styles() builds the same pair, symbol first and code second,
// for other currencies.
const QStringList AI_CURRENCY_STYLES = {QStringLiteral("Symbol (\u20b925,00,000)"), "Code (INR 2,500,000)"};
// uses_ize_spelling() tests for the "-ize" at the start, and with_country_defaults() takes
// position 1. Rewording or reordering these entries affects both.
const QStringList AI_SPELLINGS = {"-ise (British/Indian)", "-ize (American)"};
// shape_for() returns these two words as literals of its own, so a renamed shape has to be changed
// there as well.
const QStringList AI_SECTION_SHAPES = {"Prose", "List"};
// Each marker ends in a space, so item text can follow it directly.
const QStringList AI_LIST_MARKERS = {"- ", QStringLiteral("\u2022 "), "1. "};
const QStringList AI_CREATIVITY_LEVELS = {"Low", "Medium", "High"};
// leaves_section_empty_on_failure() recognises the second choice by its first word, "Leave".
const QStringList AI_ON_FAILURE = {"Use the offline draft", "Leave the section empty"};
// Sections that shape_for() sets as lists when no rule gives a shape. The match is exact,
// including case: "Timeline" is found, "timeline" is not.
const QStringList DEFAULT_LIST_SECTIONS = {"Specific Objectives", "Timeline", "Budget", "Risk Analysis", "Annexures"};
const QStringList REGISTRATION_TYPES = {"Trust", "Society", "Section 8 Company", "Other"};
const QStringList CERTIFICATE_TYPES = {"PAN", "12A", "80G", "CSR-1", "FCRA"};
const QStringList COVER_LAYOUTS = {"Classic Centered", "Photo Banner", "Side Stripe", "Minimal"};
const QStringList TEAM_MEMBER_TYPES = {"Staff", "Board"};

// Scans in list order and returns a copy of the first rule with exactly this name, so a later rule
// for the same section has no effect. Changing the returned rule does not change the preferences.
SectionRule AIWritingPreferences::rule_for(const QString& SectionName) const {
    for (const SectionRule& Rule : SectionRules) {
        if (Rule.SectionName == SectionName) {
            return Rule;
        }
    }
    // Without a match the caller gets a rule carrying just the name. The lookups below read an
    // empty text or 0 in a rule as "not set", so they need no separate case for a missing rule.
    SectionRule Blank;
    Blank.SectionName = SectionName;
    return Blank;
}

// The section's own rule wins over DEFAULT_LIST_SECTIONS. "Budget" without a rule gives "List",
// with a rule whose Shape is "Prose" it gives "Prose", and a section in neither place gives
// "Prose".
QString AIWritingPreferences::shape_for(const QString& SectionName) const {
    const SectionRule Rule = rule_for(SectionName);
    if (!Rule.Shape.isEmpty()) {
        return Rule.Shape;
    }
    return DEFAULT_LIST_SECTIONS.contains(SectionName) ? QStringLiteral("List") : QStringLiteral("Prose");
}

int AIWritingPreferences::min_words_for(const QString& SectionName) const {
    const SectionRule Rule = rule_for(SectionName);
    // 0 means "not set", so a rule cannot lift the minimum by asking for 0. With a general
    // MinWords of 150, a rule of 80 gives 80 and a rule of 0 gives 150.
    return Rule.MinWords != 0 ? Rule.MinWords : MinWords;
}

QString AIWritingPreferences::tone_for(const QString& SectionName) const {
    const SectionRule Rule = rule_for(SectionName);
    // An empty Tone in the rule falls back to the general one. The general value is returned as it
    // stands, even when it is empty too.
    return Rule.Tone.isEmpty() ? Tone : Rule.Tone;
}

QString AIWritingPreferences::creativity_for(const QString& SectionName) const {
    const SectionRule Rule = rule_for(SectionName);
    return Rule.Creativity.isEmpty() ? Creativity : Rule.Creativity;
}

// Merges the typed figures with those of the proof points, typed ones first, each trimmed and with
// blanks dropped. The stored lists stay untouched.
QStringList AIWritingPreferences::approved_figures() const {
    QStringList Figures;
    for (const QString& Figure : ApprovedFigures) {
        const QString Trimmed = trim_unicode(Figure);
        if (!Trimmed.isEmpty()) {
            Figures.append(Trimmed);
        }
    }
    for (const ProofPoint& Point : ProofPoints) {
        const QString Trimmed = trim_unicode(Point.Figure);
        // The check runs against everything gathered so far, so a proof point adds nothing when
        // its figure was typed or came with an earlier point. Texts are compared, not values:
        // after "1,200", a point with " 1,200 " is skipped while one with "1200" is added.
        if (!Trimmed.isEmpty() && !Figures.contains(Trimmed)) {
            Figures.append(Trimmed);
        }
    }
    return Figures;
}

bool AIWritingPreferences::uses_ize_spelling() const {
    // Compares the start of the stored choice, case included, so an empty or unknown spelling
    // counts as not "-ize".
    return Spelling.startsWith(QStringLiteral("-ize"));
}

// Works on its own copy and returns it, so the caller has to keep the result. Only fields still
// equal to a freshly built AIWritingPreferences are moved; a deliberate choice that happens to
// equal the default cannot be told apart from an untouched one and moves too.
AIWritingPreferences with_country_defaults(AIWritingPreferences Preferences, const QString& Country) {
    const QString Folded = fold_case(trim_unicode(Country));
    // A blank country is treated like India: the preferences come back unchanged.
    if (Folded.isEmpty() || Folded == QStringLiteral("india")) {
        return Preferences;
    }
    // Compared with the folded, trimmed country as a whole, so a new name must be entered in its
    // folded form. A spelling that is not listed, such as "u.s.", is handled as a non-American
    // country.
    static const QStringList AMERICAN_NAMES = {QStringLiteral("united states"),
                                               QStringLiteral("united states of america"), QStringLiteral("usa"),
                                               QStringLiteral("us")};
    const bool IsAmerican = AMERICAN_NAMES.contains(Folded);
    const AIWritingPreferences Defaults;
    // Each field is tested separately, so a writer who has changed the number format still gets
    // the variant that fits the country.
    if (Preferences.EnglishVariant == Defaults.EnglishVariant) {
        Preferences.EnglishVariant = IsAmerican ? QStringLiteral("American") : QStringLiteral("British");
    }
    if (Preferences.NumberFormat == Defaults.NumberFormat) {
        Preferences.NumberFormat = AI_NUMBER_FORMATS.at(1);
    }
    // Other countries keep the default date format and spelling; these two steps apply to American
    // organisations alone.
    if (IsAmerican && Preferences.DateFormat == Defaults.DateFormat) {
        Preferences.DateFormat = AI_DATE_FORMATS.at(1);
    }
    if (IsAmerican && Preferences.Spelling == Defaults.Spelling) {
        Preferences.Spelling = AI_SPELLINGS.at(1);
    }
    return Preferences;
}

// Gives the currency choices with a sample amount. "$" and "USD" give "Symbol ($2,500,000)" and
// "Code (USD 2,500,000)". INR keeps its fixed pair, whose symbol sample groups the same amount as
// 25,00,000.
QStringList ai_currency_styles(const QString& Symbol, const QString& Code) {
    if (Code == QStringLiteral("INR")) {
        return AI_CURRENCY_STYLES;
    }
    const QString Amount = QStringLiteral("2,500,000");
    // A symbol ending in a letter gets a space before the digits: "Fr" gives "Fr 2,500,000", while
    // "R$" stays attached. The emptiness test must come first, since back() may not be called on
    // an empty string.
    const bool EndsInLetter = !Symbol.isEmpty() && Symbol.back().isLetter();
    return {QStringLiteral("Symbol (") + Symbol + (EndsInLetter ? QStringLiteral(" ") : QString()) + Amount +
                QStringLiteral(")"),
            QStringLiteral("Code (") + Code + QStringLiteral(" ") + Amount + QStringLiteral(")")};
}

// Any stored text that does not start with "Leave", an empty one included, counts as asking for
// the offline draft.
bool AIWritingPreferences::leaves_section_empty_on_failure() const {
    return OnFailure.startsWith(QStringLiteral("Leave"));
}

// This and the tables below share one pattern: the list is built on the first call, which the
// language makes thread-safe, and later calls return the same object. Callers may keep the
// reference while the program runs. A member added to a record is unknown to code that walks its
// table until it is entered here.
const QList<FieldSpec<BannedTerm>>& RecordFields<BannedTerm>::fields() {
    static const QList<FieldSpec<BannedTerm>> Fields = {
        RECORD_FIELD(BannedTerm, Phrase),
        RECORD_FIELD(BannedTerm, Replacement),
    };
    return Fields;
}

const QList<FieldSpec<GlossaryEntry>>& RecordFields<GlossaryEntry>::fields() {
    static const QList<FieldSpec<GlossaryEntry>> Fields = {
        RECORD_FIELD(GlossaryEntry, Acronym),
        RECORD_FIELD(GlossaryEntry, Expansion),
    };
    return Fields;
}

const QList<FieldSpec<FlagshipProgramme>>& RecordFields<FlagshipProgramme>::fields() {
    static const QList<FieldSpec<FlagshipProgramme>> Fields = {
        RECORD_FIELD(FlagshipProgramme, Name),
        RECORD_FIELD(FlagshipProgramme, Description),
    };
    return Fields;
}

// Figure also feeds approved_figures(), which ignores Claim.
const QList<FieldSpec<ProofPoint>>& RecordFields<ProofPoint>::fields() {
    static const QList<FieldSpec<ProofPoint>> Fields = {
        RECORD_FIELD(ProofPoint, Claim),
        RECORD_FIELD(ProofPoint, Figure),
    };
    return Fields;
}

// In these fields an empty Shape, Tone or Creativity, or a MinWords of 0, tells the lookups above
// to use the general value.
const QList<FieldSpec<SectionRule>>& RecordFields<SectionRule>::fields() {
    static const QList<FieldSpec<SectionRule>> Fields = {
        RECORD_FIELD(SectionRule, SectionName), RECORD_FIELD(SectionRule, Shape),
        RECORD_FIELD(SectionRule, MinWords),    RECORD_FIELD(SectionRule, Tone),
        RECORD_FIELD(SectionRule, Creativity),
    };
    return Fields;
}

// General values and per-section overrides travel together: Tone, MinWords and Creativity stand
// here beside SectionRules, whose entries may replace them for one section.
const QList<FieldSpec<AIWritingPreferences>>& RecordFields<AIWritingPreferences>::fields() {
    static const QList<FieldSpec<AIWritingPreferences>> Fields = {
        RECORD_FIELD(AIWritingPreferences, Tone),
        RECORD_FIELD(AIWritingPreferences, Reader),
        RECORD_FIELD(AIWritingPreferences, NarrativeVoice),
        RECORD_FIELD(AIWritingPreferences, ClaimStrength),
        RECORD_FIELD(AIWritingPreferences, SentenceLength),
        RECORD_FIELD(AIWritingPreferences, Language),
        RECORD_FIELD(AIWritingPreferences, EnglishVariant),
        RECORD_FIELD(AIWritingPreferences, NumberFormat),
        RECORD_FIELD(AIWritingPreferences, DateFormat),
        RECORD_FIELD(AIWritingPreferences, CurrencyStyle),
        RECORD_FIELD(AIWritingPreferences, MinWords),
        RECORD_FIELD(AIWritingPreferences, TargetWords),
        RECORD_FIELD(AIWritingPreferences, MinParagraphs),
        RECORD_FIELD(AIWritingPreferences, MaxParagraphs),
        RECORD_FIELD(AIWritingPreferences, MinSentencesPerParagraph),
        RECORD_FIELD(AIWritingPreferences, MaxSentencesPerParagraph),
        RECORD_FIELD(AIWritingPreferences, ListMarker),
        RECORD_FIELD(AIWritingPreferences, AllowHeadingEcho),
        RECORD_FIELD(AIWritingPreferences, PreferredTerms),
        RECORD_FIELD(AIWritingPreferences, BannedTerms),
        RECORD_FIELD(AIWritingPreferences, Glossary),
        RECORD_FIELD(AIWritingPreferences, JargonLevel),
        RECORD_FIELD(AIWritingPreferences, Spelling),
        RECORD_FIELD(AIWritingPreferences, ExtraFacts),
        RECORD_FIELD(AIWritingPreferences, Programmes),
        RECORD_FIELD(AIWritingPreferences, ProofPoints),
        RECORD_FIELD(AIWritingPreferences, ApprovedFigures),
        RECORD_FIELD(AIWritingPreferences, NameablePartners),
        RECORD_FIELD(AIWritingPreferences, DoNotMention),
        RECORD_FIELD(AIWritingPreferences, StyleExemplar),
        RECORD_FIELD(AIWritingPreferences, FieldPriorityOrder),
        RECORD_FIELD(AIWritingPreferences, UseDignityLanguage),
        RECORD_FIELD(AIWritingPreferences, ProtectChildAndHealthData),
        RECORD_FIELD(AIWritingPreferences, ModelProfileId),
        RECORD_FIELD(AIWritingPreferences, Creativity),
        RECORD_FIELD(AIWritingPreferences, TokenBudget),
        RECORD_FIELD(AIWritingPreferences, LockSeed),
        RECORD_FIELD(AIWritingPreferences, Seed),
        RECORD_FIELD(AIWritingPreferences, OnFailure),
        RECORD_FIELD(AIWritingPreferences, SectionRules),
    };
    return Fields;
}

// CertType is the one member in these tables entered as required; the others use the ordinary
// entry.
const QList<FieldSpec<LegalCertificate>>& RecordFields<LegalCertificate>::fields() {
    static const QList<FieldSpec<LegalCertificate>> Fields = {
        RECORD_REQUIRED_FIELD(LegalCertificate, CertType), RECORD_FIELD(LegalCertificate, Number),
        RECORD_FIELD(LegalCertificate, ExpiryDate),        RECORD_FIELD(LegalCertificate, IsPermanent),
        RECORD_FIELD(LegalCertificate, FilePath),
    };
    return Fields;
}

// The table does not tie MemberType to TEAM_MEMBER_TYPES, so a reader of the record may meet a
// text outside that list.
const QList<FieldSpec<TeamMember>>& RecordFields<TeamMember>::fields() {
    static const QList<FieldSpec<TeamMember>> Fields = {
        RECORD_FIELD(TeamMember, Name), RECORD_FIELD(TeamMember, Role),      RECORD_FIELD(TeamMember, MemberType),
        RECORD_FIELD(TeamMember, Bio),  RECORD_FIELD(TeamMember, PhotoPath),
    };
    return Fields;
}

const QList<FieldSpec<FundingHistoryEntry>>& RecordFields<FundingHistoryEntry>::fields() {
    static const QList<FieldSpec<FundingHistoryEntry>> Fields = {
        RECORD_FIELD(FundingHistoryEntry, Year),
        RECORD_FIELD(FundingHistoryEntry, Donor),
        RECORD_FIELD(FundingHistoryEntry, Amount),
        RECORD_FIELD(FundingHistoryEntry, Theme),
    };
    return Fields;
}

const QList<FieldSpec<AuditReport>>& RecordFields<AuditReport>::fields() {
    static const QList<FieldSpec<AuditReport>> Fields = {
        RECORD_FIELD(AuditReport, FinancialYear),
        RECORD_FIELD(AuditReport, FilePath),
    };
    return Fields;
}

const QList<FieldSpec<ImpactMetric>>& RecordFields<ImpactMetric>::fields() {
    static const QList<FieldSpec<ImpactMetric>> Fields = {
        RECORD_FIELD(ImpactMetric, Label),
        RECORD_FIELD(ImpactMetric, Value),
    };
    return Fields;
}

const QList<FieldSpec<SuccessStory>>& RecordFields<SuccessStory>::fields() {
    static const QList<FieldSpec<SuccessStory>> Fields = {
        RECORD_FIELD(SuccessStory, Title),
        RECORD_FIELD(SuccessStory, Story),
        RECORD_FIELD(SuccessStory, PhotoPath),
    };
    return Fields;
}

const QList<FieldSpec<GalleryPhoto>>& RecordFields<GalleryPhoto>::fields() {
    static const QList<FieldSpec<GalleryPhoto>> Fields = {
        RECORD_FIELD(GalleryPhoto, FilePath),
        RECORD_FIELD(GalleryPhoto, Caption),
        RECORD_FIELD(GalleryPhoto, ProjectTag),
        RECORD_FIELD(GalleryPhoto, IsGalleryPageEligible),
    };
    return Fields;
}

// Year also occurs in FundingHistoryEntry. Each entry names its record type, so the two stay
// separate.
const QList<FieldSpec<Milestone>>& RecordFields<Milestone>::fields() {
    static const QList<FieldSpec<Milestone>> Fields = {
        RECORD_FIELD(Milestone, Year),
        RECORD_FIELD(Milestone, Achievement),
    };
    return Fields;
}

// Layout is entered like any other member, with no check here against COVER_LAYOUTS.
const QList<FieldSpec<CoverPageConfig>>& RecordFields<CoverPageConfig>::fields() {
    static const QList<FieldSpec<CoverPageConfig>> Fields = {
        RECORD_FIELD(CoverPageConfig, Layout),
        RECORD_FIELD(CoverPageConfig, ShowLogo),
        RECORD_FIELD(CoverPageConfig, ShowNgoName),
        RECORD_FIELD(CoverPageConfig, ShowTagline),
        RECORD_FIELD(CoverPageConfig, ShowCoverPhoto),
        RECORD_FIELD(CoverPageConfig, ShowProposalTitle),
        RECORD_FIELD(CoverPageConfig, ShowDonorName),
        RECORD_FIELD(CoverPageConfig, ShowDate),
        RECORD_FIELD(CoverPageConfig, ShowRegistrationNumber),
        RECORD_FIELD(CoverPageConfig, CoverPhotoPath),
    };
    return Fields;
}

// The table for the whole profile, including the bank and FCRA account numbers, so code that walks
// it to show or copy a profile handles those as well. AIPreferences and CoverPage are entered as
// single members rather than having their own fields repeated here.
const QList<FieldSpec<NGOProfile>>& RecordFields<NGOProfile>::fields() {
    static const QList<FieldSpec<NGOProfile>> Fields = {
        RECORD_FIELD(NGOProfile, Id),
        RECORD_FIELD(NGOProfile, OrganizationId),
        RECORD_FIELD(NGOProfile, NGOName),
        RECORD_FIELD(NGOProfile, RegistrationType),
        RECORD_FIELD(NGOProfile, Tagline),
        RECORD_FIELD(NGOProfile, EstablishedYear),
        RECORD_FIELD(NGOProfile, Address),
        RECORD_FIELD(NGOProfile, Email),
        RECORD_FIELD(NGOProfile, Phone),
        RECORD_FIELD(NGOProfile, Website),
        RECORD_FIELD(NGOProfile, LogoPath),
        RECORD_FIELD(NGOProfile, RegistrationNumber),
        RECORD_FIELD(NGOProfile, RegistrationDate),
        RECORD_FIELD(NGOProfile, Mission),
        RECORD_FIELD(NGOProfile, VisionValues),
        RECORD_FIELD(NGOProfile, FocusAreas),
        RECORD_FIELD(NGOProfile, Sdgs),
        RECORD_FIELD(NGOProfile, LegalCertificates),
        RECORD_FIELD(NGOProfile, Country),
        RECORD_FIELD(NGOProfile, State),
        RECORD_FIELD(NGOProfile, Districts),
        RECORD_FIELD(NGOProfile, Villages),
        RECORD_FIELD(NGOProfile, IsAspirationalDistrict),
        RECORD_FIELD(NGOProfile, TeamMembers),
        RECORD_FIELD(NGOProfile, AnnualBudget),
        RECORD_FIELD(NGOProfile, AuditReports),
        RECORD_FIELD(NGOProfile, BankAccountNumber),
        RECORD_FIELD(NGOProfile, BankIfsc),
        RECORD_FIELD(NGOProfile, FcraAccountNumber),
        RECORD_FIELD(NGOProfile, FundingHistory),
        RECORD_FIELD(NGOProfile, ImpactMetrics),
        RECORD_FIELD(NGOProfile, SuccessStories),
        RECORD_FIELD(NGOProfile, GalleryPhotos),
        RECORD_FIELD(NGOProfile, CoverPage),
        RECORD_FIELD(NGOProfile, FoundingStory),
        RECORD_FIELD(NGOProfile, Milestones),
        RECORD_FIELD(NGOProfile, ApproachDescription),
        RECORD_FIELD(NGOProfile, DarpanId),
        RECORD_FIELD(NGOProfile, Accreditations),
        RECORD_FIELD(NGOProfile, Awards),
        RECORD_FIELD(NGOProfile, Partnerships),
        RECORD_FIELD(NGOProfile, AIPreferences),
        RECORD_FIELD(NGOProfile, ProposalsGeneratedCount),
    };
    return Fields;
}
