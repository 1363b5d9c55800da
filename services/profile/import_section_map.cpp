/*
 * Maps proposal section headings to the profile, grant call and budget fields that feed them, and
 * builds an outline of the facts on hand for each section. A fixed registry, built once on first
 * use, holds one row per section; read_field turns a field name into display text, where empty
 * text means the fact is absent. build_org_outline reads each field named in the registry once,
 * then shares those texts out by row and grades each section. Field names are plain strings that
 * must match between registry and readers: an unknown name gives empty text, not an error.
 */
#include "services/profile/import_section_map.h"

#include <QLocale>
#include <functional>

#include "services/document/proposal_sections.h"
#include "services/grant_call/grant_call_funding.h"
#include "utils/heading_key.h"
#include "utils/numeric.h"
#include "utils/text_utils.h"

const QString FILL_TEMPLATE = QStringLiteral("template");
const QString FILL_AI = QStringLiteral("ai");
const QString TRUST_DIRECT = QStringLiteral("direct");
const QString TRUST_DERIVED = QStringLiteral("derived");
const QString SUFFICIENCY_FULL = QStringLiteral("full");
const QString SUFFICIENCY_PARTIAL = QStringLiteral("partial");
const QString SUFFICIENCY_DERIVED = QStringLiteral("derived");
// Has to equal the key spelled out in the last registry row. CORE_PACK_FIELDS looks that row up by
// this constant and relies on finding it, so a change to one spelling has to be made to both.
const QString UNMATCHED_KEY = QStringLiteral("any unmatched heading");
// These are the keys of the derived rows apart from the fallback row, repeated as literals, so
// renaming one of those rows means changing its entry here as well.
const QStringList DERIVED_ALWAYS_REVIEW = {QStringLiteral("timeline"), QStringLiteral("risk analysis"),
                                           QStringLiteral("m&e"), QStringLiteral("sustainability")};

namespace {

// Items trimmed, empty ones dropped, the rest joined with Separator.
QString _join(const QStringList& Items, const QString& Separator = QStringLiteral("; "));

}  // namespace

// ---- Registry -------------------------------------------------------------------------

QStringList RegistryRow::all_fields() const {
    // Collects names in the order required, optional, informing, keeping the first occurrence of a
    // repeat. That order becomes the order of facts in a section. The alternatives of a required
    // group are all listed: the legal status row starts with RegistrationNumber,
    // LegalCertificates, RegistrationType.
    QStringList Names;
    const auto add = [&Names](const QString& Name) {
        if (!Names.contains(Name)) {
            Names.append(Name);
        }
    };
    for (const RequiredField& Entry : Required) {
        for (const QString& Name : Entry) {
            add(Name);
        }
    }
    for (const QString& Name : Optional) {
        add(Name);
    }
    for (const QString& Name : Informing) {
        add(Name);
    }
    return Names;
}

namespace import_section_map {

// The lists are taken by value so that the temporaries written in the registry table can be moved
// into the row. The arguments fill RegistryRow by position, so their order has to follow its
// member declarations.
RegistryRow _row(const QString& Key, const QString& Label, const QString& Fill, const QString& Trust,
                 QList<RequiredField> Required, QStringList Optional, QStringList Informing, QStringList Aliases) {
    return RegistryRow{
        Key, Label, Fill, Trust, std::move(Required), std::move(Optional), std::move(Informing), std::move(Aliases)};
}

}  // namespace import_section_map

namespace {

using import_section_map::_row;

// Table order is kept all the way to OrgOutline::Sections, so moving a row moves its section.
QList<std::pair<QString, RegistryRow>> build_registry() {
    // In the required argument, each inner list is one group met by any of its names, and the row
    // needs all of its groups. Cover letter has two groups, so it needs both NGOName and
    // GrantCall.DonorName; geographic coverage has one, so State or Districts is enough. The
    // optional and informing lists that follow do not affect the grade of a row with required
    // groups, but their facts still reach the section.
    const QList<RegistryRow> Rows = {
        _row(QStringLiteral("cover page"), QStringLiteral("Cover Page"), FILL_TEMPLATE, TRUST_DIRECT,
             {{QStringLiteral("NGOName")}},
             {QStringLiteral("LogoPath"), QStringLiteral("Tagline"), QStringLiteral("CoverPage"),
              QStringLiteral("GrantCall.Title"), QStringLiteral("GrantCall.DonorName"), QStringLiteral("Address"),
              QStringLiteral("Email"), QStringLiteral("Phone"), QStringLiteral("Website")},
             {}, {QStringLiteral("cover"), QStringLiteral("title page"), QStringLiteral("front page")}),
        _row(QStringLiteral("cover letter"), QStringLiteral("Cover Letter"), FILL_TEMPLATE, TRUST_DIRECT,
             {{QStringLiteral("NGOName")}, {QStringLiteral("GrantCall.DonorName")}},
             {QStringLiteral("Address"), QStringLiteral("Email"), QStringLiteral("Phone"),
              QStringLiteral("GrantCall.Title"), QStringLiteral("GrantCall.MaxFunding"), QStringLiteral("TeamMembers")},
             {},
             {QStringLiteral("covering letter"), QStringLiteral("letter of transmittal"),
              QStringLiteral("transmittal letter"), QStringLiteral("forwarding letter")}),
        _row(QStringLiteral("executive summary"), QStringLiteral("Executive Summary"), FILL_AI, TRUST_DIRECT,
             {{QStringLiteral("NGOName")}, {QStringLiteral("Mission")}},
             {QStringLiteral("FocusAreas"), QStringLiteral("ImpactMetrics"), QStringLiteral("ProofPoints"),
              QStringLiteral("GrantCall.Title"), QStringLiteral("GrantCall.KeyPoints"),
              QStringLiteral("GrantCall.MaxFunding")},
             {},
             {QStringLiteral("summary"), QStringLiteral("abstract"), QStringLiteral("executive abstract"),
              QStringLiteral("project summary"), QStringLiteral("proposal summary")}),
        _row(QStringLiteral("about the organisation"), QStringLiteral("About the Organisation"), FILL_AI, TRUST_DIRECT,
             {{QStringLiteral("Mission")}},
             {QStringLiteral("NGOName"), QStringLiteral("VisionValues"), QStringLiteral("EstablishedYear"),
              QStringLiteral("RegistrationType"), QStringLiteral("FoundingStory"), QStringLiteral("Milestones")},
             {},
             {QStringLiteral("about us"), QStringLiteral("about the organization"),
              QStringLiteral("organisational background"), QStringLiteral("organizational background"),
              QStringLiteral("organisation profile"), QStringLiteral("organization profile"),
              QStringLiteral("who we are"), QStringLiteral("background of the organisation"),
              QStringLiteral("background of the organization"), QStringLiteral("introduction to the organisation"),
              QStringLiteral("ngo profile"), QStringLiteral("applicant profile")}),
        _row(QStringLiteral("legal status"), QStringLiteral("Legal Status / Registration"), FILL_TEMPLATE, TRUST_DIRECT,
             {{QStringLiteral("RegistrationNumber"), QStringLiteral("LegalCertificates")}},
             {QStringLiteral("RegistrationType"), QStringLiteral("RegistrationDate"), QStringLiteral("DarpanId"),
              QStringLiteral("NGOName")},
             {},
             {QStringLiteral("registration"), QStringLiteral("registration details"),
              QStringLiteral("legal status and registration"), QStringLiteral("statutory registrations"),
              QStringLiteral("credentials"), QStringLiteral("legal and statutory compliance"),
              QStringLiteral("registration and compliance")}),
        _row(QStringLiteral("track record"), QStringLiteral("Track Record / Past Experience"), FILL_AI, TRUST_DIRECT,
             {{QStringLiteral("FundingHistory"), QStringLiteral("ImpactMetrics"), QStringLiteral("SuccessStories")}},
             {QStringLiteral("FlagshipProgrammes"), QStringLiteral("ProofPoints"), QStringLiteral("Awards")}, {},
             {QStringLiteral("past experience"), QStringLiteral("relevant experience"),
              QStringLiteral("previous experience"), QStringLiteral("past projects"),
              QStringLiteral("track record and experience"), QStringLiteral("achievements"),
              QStringLiteral("our achievements"), QStringLiteral("past performance")}),
        _row(QStringLiteral("team"), QStringLiteral("Team"), FILL_TEMPLATE, TRUST_DIRECT,
             {{QStringLiteral("TeamMembers")}}, {}, {},
             {QStringLiteral("our team"), QStringLiteral("project team"), QStringLiteral("key personnel"),
              QStringLiteral("team composition"), QStringLiteral("human resources"), QStringLiteral("staffing"),
              QStringLiteral("key project team"), QStringLiteral("management team"), QStringLiteral("governing board"),
              QStringLiteral("board members")}),
        _row(QStringLiteral("geographic coverage"), QStringLiteral("Geographic Coverage"), FILL_TEMPLATE, TRUST_DIRECT,
             {{QStringLiteral("State"), QStringLiteral("Districts")}},
             {QStringLiteral("Country"), QStringLiteral("Villages"), QStringLiteral("IsAspirationalDistrict")}, {},
             {QStringLiteral("areas of operation"), QStringLiteral("area of operation"),
              QStringLiteral("project location"), QStringLiteral("project area"),
              QStringLiteral("geographical coverage"), QStringLiteral("location"), QStringLiteral("operational area"),
              QStringLiteral("target area"), QStringLiteral("project site")}),
        _row(QStringLiteral("donor details"), QStringLiteral("Donor / Grant Details"), FILL_TEMPLATE, TRUST_DIRECT,
             {{QStringLiteral("GrantCall.DonorName")}},
             {QStringLiteral("GrantCall.Title"), QStringLiteral("GrantCall.Deadline"),
              QStringLiteral("GrantCall.MaxFunding")},
             {},
             {QStringLiteral("grant details"), QStringLiteral("funding request"), QStringLiteral("grant request"),
              QStringLiteral("amount requested"), QStringLiteral("funding sought")}),
        _row(QStringLiteral("project overview"), QStringLiteral("Project Overview"), FILL_AI, TRUST_DIRECT,
             {{QStringLiteral("GrantCall.KeyPoints")}},
             {QStringLiteral("FocusAreas"), QStringLiteral("ApproachDescription"), QStringLiteral("NGOName")}, {},
             {QStringLiteral("overview"), QStringLiteral("project description"), QStringLiteral("about the project"),
              QStringLiteral("project introduction"), QStringLiteral("introduction"),
              QStringLiteral("project rationale"), QStringLiteral("rationale")}),
        _row(QStringLiteral("problem statement"), QStringLiteral("Problem Statement"), FILL_AI, TRUST_DIRECT,
             {{QStringLiteral("GrantCall.KeyPoints")}},
             {QStringLiteral("Districts"), QStringLiteral("State"), QStringLiteral("IsAspirationalDistrict"),
              QStringLiteral("FocusAreas")},
             {},
             {QStringLiteral("statement of the problem"), QStringLiteral("need statement"),
              QStringLiteral("problem analysis"), QStringLiteral("needs assessment"), QStringLiteral("need assessment"),
              QStringLiteral("context"), QStringLiteral("background"), QStringLiteral("situation analysis"),
              QStringLiteral("the problem"), QStringLiteral("statement of need"),
              QStringLiteral("need for the project"), QStringLiteral("justification")}),
        _row(
            QStringLiteral("objectives"), QStringLiteral("Objectives"), FILL_AI, TRUST_DIRECT,
            {{QStringLiteral("GrantCall.KeyPoints")}}, {QStringLiteral("FocusAreas"), QStringLiteral("Sdgs")}, {},
            {QStringLiteral("objective"), QStringLiteral("goals and objectives"), QStringLiteral("aims and objectives"),
             QStringLiteral("project objectives"), QStringLiteral("goal and objectives")}),
        _row(QStringLiteral("general objective"), QStringLiteral("General Objective"), FILL_AI, TRUST_DIRECT,
             {{QStringLiteral("GrantCall.KeyPoints")}}, {QStringLiteral("FocusAreas"), QStringLiteral("Sdgs")}, {},
             {QStringLiteral("overall objective"), QStringLiteral("goal"), QStringLiteral("development objective"),
              QStringLiteral("project goal")}),
        _row(QStringLiteral("specific objectives"), QStringLiteral("Specific Objectives"), FILL_AI, TRUST_DIRECT,
             {{QStringLiteral("GrantCall.KeyPoints")}}, {QStringLiteral("FocusAreas")}, {},
             {QStringLiteral("specific objective"), QStringLiteral("immediate objectives")}),
        _row(QStringLiteral("beneficiaries"), QStringLiteral("Beneficiaries"), FILL_TEMPLATE, TRUST_DIRECT,
             {{QStringLiteral("Districts"), QStringLiteral("Villages")}},
             {QStringLiteral("State"), QStringLiteral("IsAspirationalDistrict")}, {},
             {QStringLiteral("target beneficiaries"), QStringLiteral("target group"), QStringLiteral("target groups"),
              QStringLiteral("who we serve"), QStringLiteral("target population"),
              QStringLiteral("beneficiary profile"), QStringLiteral("project beneficiaries")}),
        _row(QStringLiteral("methodology"), QStringLiteral("Methodology"), FILL_AI, TRUST_DIRECT,
             {{QStringLiteral("ApproachDescription")}}, {QStringLiteral("FlagshipProgrammes")}, {},
             {QStringLiteral("approach and methodology"), QStringLiteral("approach"),
              QStringLiteral("implementation strategy"), QStringLiteral("project methodology"),
              QStringLiteral("strategy"), QStringLiteral("project activities"), QStringLiteral("activities"),
              QStringLiteral("implementation plan and approach"), QStringLiteral("programme design"),
              QStringLiteral("program design")}),
        _row(QStringLiteral("budget"), QStringLiteral("Budget"), FILL_TEMPLATE, TRUST_DIRECT,
             {{QStringLiteral("Budget.Lines")}},
             {QStringLiteral("GrantCall.MaxFunding"), QStringLiteral("Budget.TotalAmount")}, {},
             {QStringLiteral("budget and financing"), QStringLiteral("budget narrative"),
              QStringLiteral("financial plan"), QStringLiteral("cost estimate"), QStringLiteral("project budget"),
              QStringLiteral("budget summary"), QStringLiteral("financials"), QStringLiteral("project cost"),
              QStringLiteral("budget justification")}),
        _row(
            QStringLiteral("annexures"), QStringLiteral("Annexures"), FILL_TEMPLATE, TRUST_DIRECT,
            {{QStringLiteral("LegalCertificates"), QStringLiteral("AuditReports")}},
            {QStringLiteral("GrantCall.RequiredDocuments")}, {},
            {QStringLiteral("annexure"), QStringLiteral("annexes"), QStringLiteral("annex"), QStringLiteral("appendix"),
             QStringLiteral("appendices"), QStringLiteral("attachments"), QStringLiteral("supporting documents"),
             QStringLiteral("enclosures"), QStringLiteral("list of annexures")}),
        _row(QStringLiteral("timeline"), QStringLiteral("Timeline"), FILL_AI, TRUST_DERIVED, {}, {},
             {QStringLiteral("GrantCall.Deadline"), QStringLiteral("FocusAreas"), QStringLiteral("ApproachDescription"),
              QStringLiteral("FlagshipProgrammes"), QStringLiteral("GrantCall.KeyPoints")},
             {QStringLiteral("work plan"), QStringLiteral("workplan"), QStringLiteral("implementation timeline"),
              QStringLiteral("implementation plan"), QStringLiteral("schedule"), QStringLiteral("activity schedule"),
              QStringLiteral("project timeline"), QStringLiteral("timeframe"), QStringLiteral("time frame"),
              QStringLiteral("gantt chart"), QStringLiteral("action plan"), QStringLiteral("activity plan"),
              QStringLiteral("duration")}),
        _row(QStringLiteral("risk analysis"), QStringLiteral("Risk Analysis"), FILL_AI, TRUST_DERIVED, {}, {},
             {QStringLiteral("Districts"), QStringLiteral("State"), QStringLiteral("IsAspirationalDistrict"),
              QStringLiteral("FocusAreas"), QStringLiteral("ApproachDescription"), QStringLiteral("FundingHistory"),
              QStringLiteral("TeamMembers")},
             {QStringLiteral("risks"), QStringLiteral("risk assessment"), QStringLiteral("risks and mitigation"),
              QStringLiteral("risk management"), QStringLiteral("risk mitigation"),
              QStringLiteral("risks and assumptions"), QStringLiteral("assumptions and risks")}),
        _row(QStringLiteral("m&e"), QStringLiteral("Monitoring & Evaluation"), FILL_AI, TRUST_DERIVED, {}, {},
             {QStringLiteral("ImpactMetrics"), QStringLiteral("ProofPoints"), QStringLiteral("ApproachDescription"),
              QStringLiteral("TeamMembers"), QStringLiteral("GrantCall.KeyPoints")},
             {QStringLiteral("m e"), QStringLiteral("m & e"), QStringLiteral("m and e"),
              QStringLiteral("monitoring and evaluation"), QStringLiteral("monitoring & evaluation"),
              QStringLiteral("monitoring evaluation"), QStringLiteral("monitoring evaluation and learning"),
              QStringLiteral("mel"), QStringLiteral("m&e plan"), QStringLiteral("monitoring"),
              QStringLiteral("evaluation"), QStringLiteral("monitoring and reporting"),
              QStringLiteral("results framework"), QStringLiteral("impact measurement"),
              QStringLiteral("measuring impact"), QStringLiteral("logframe"), QStringLiteral("logical framework")}),
        _row(QStringLiteral("sustainability"), QStringLiteral("Sustainability"), FILL_AI, TRUST_DERIVED, {}, {},
             {QStringLiteral("FundingHistory"), QStringLiteral("Partnerships"), QStringLiteral("Accreditations"),
              QStringLiteral("Milestones"), QStringLiteral("ApproachDescription"), QStringLiteral("FlagshipProgrammes"),
              QStringLiteral("EstablishedYear")},
             {QStringLiteral("sustainability plan"), QStringLiteral("exit strategy"),
              QStringLiteral("sustainability and exit strategy"), QStringLiteral("continuity"),
              QStringLiteral("scale up"), QStringLiteral("scaling up"), QStringLiteral("sustainability and scale")}),
        _row(QStringLiteral("any unmatched heading"), QStringLiteral("Section"), FILL_AI, TRUST_DERIVED, {}, {},
             {QStringLiteral("NGOName"), QStringLiteral("Mission"), QStringLiteral("FocusAreas"),
              QStringLiteral("State"), QStringLiteral("Districts"), QStringLiteral("ApproachDescription"),
              QStringLiteral("GrantCall.Title"), QStringLiteral("GrantCall.KeyPoints")},
             {}),

    };
    QList<std::pair<QString, RegistryRow>> Map;
    for (const RegistryRow& Row : Rows) {
        // The pair's key is taken from the row itself, so the two cannot differ. A repeated key
        // would not be rejected: registry_row would find just the first row that has it.
        Map.append({Row.Key, Row});
    }
    return Map;
}

}  // namespace

// The list is built by the first caller and, as a function-local static, is initialised once even
// with several threads. Its rows copy the string constants above, so the first call has to come
// after those are constructed, not from a static initialiser in another source file, where the
// order is unspecified.
const QList<std::pair<QString, RegistryRow>>& SECTION_SOURCE_MAP() {
    static const QList<std::pair<QString, RegistryRow>> Map = build_registry();
    return Map;
}

// Keys match exactly, with case counting, and a key with no row gives null. The pointer refers
// into the static registry, so callers must not free it; binding the loop by reference is what
// keeps &Row valid after the return.
const RegistryRow* registry_row(const QString& Key) {
    for (const auto& [RowKey, Row] : SECTION_SOURCE_MAP()) {
        if (RowKey == Key) {
            return &Row;
        }
    }
    return nullptr;
}

// The fallback row's informing list doubles as the outline's core pack, so editing it changes
// both.
const QStringList& CORE_PACK_FIELDS() {
    return registry_row(UNMATCHED_KEY)->Informing;
}

// Lists pairs of section key and normalised heading text. The texts come from the key, the label,
// the row's own aliases and the shared SECTION_ALIASES table, and the pairs come out in registry
// order.
QList<std::pair<QString, QString>> all_keys_and_aliases() {
    QList<std::pair<QString, QString>> Pairs;
    for (const auto& [Key, Row] : SECTION_SOURCE_MAP()) {
        if (Key == UNMATCHED_KEY) {
            // The fallback row stands for headings that match nothing, so its own placeholder text
            // must not become a match.
            continue;
        }
        QStringList Names = {Row.Key, Row.Label};
        Names += Row.Aliases;
        for (const auto& [AliasKey, Alternatives] : SECTION_ALIASES) {
            if (AliasKey == Key) {
                Names += Alternatives;
            }
        }
        for (const QString& Name : std::as_const(Names)) {
            // Normalising comes before both tests below: names that differ only in ways the
            // normaliser evens out collapse to one pair, and a name reduced to nothing is dropped.
            const QString Normal = normalize_heading_text(Name);
            const std::pair<QString, QString> Pair{Key, Normal};
            // Duplicates are judged on the whole pair, so one text listed under two keys is kept
            // for both, with the earlier registry row first.
            if (!Normal.isEmpty() && !Pairs.contains(Pair)) {
                Pairs.append(Pair);
            }
        }
    }
    return Pairs;
}

// ---- Fact reader ----------------------------------------------------------------------

namespace {

// The trim comes before the empty test, so an item of blanks alone is dropped as well: " a ", "  "
// and "b" give "a; b" with the default separator. A list of blanks gives an empty string, which
// the outline takes as no fact.
QString _join(const QStringList& Items, const QString& Separator) {
    QStringList Kept;
    for (const QString& Item : Items) {
        const QString Trimmed = trim_unicode(Item);
        if (!Trimmed.isEmpty()) {
            Kept.append(Trimmed);
        }
    }
    return Kept.join(Separator);
}

}  // namespace

namespace import_section_map {

// Writes an amount with a comma between groups of three digits. Exact zero gives empty text,
// meaning no fact, unless KeepZero is set; the test precedes the formatting, so 0.4 is not treated
// as zero.
QString _grouped_amount(double Value, bool KeepZero) {
    if (Value == 0.0 && !KeepZero) {
        return QString();
    }
    QString Digits = format_fixed(Value, 0);
    QString Sign;
    // The sign is set aside so that it is not counted as a digit. Left in, -123456 would get a
    // comma straight after the minus, as "-,123,456".
    if (Digits.startsWith(QLatin1Char('-'))) {
        Sign = QStringLiteral("-");
        Digits.remove(0, 1);
    }
    // Works from the right, so an insertion does not shift the positions still to come. For
    // "1234567" commas go in at 4 and then at 1, giving "1,234,567"; for "123" At starts at 0 and
    // the loop does not run, so no leading comma appears.
    for (qsizetype At = Digits.size() - 3; At > 0; At -= 3) {
        Digits.insert(At, QLatin1Char(','));
    }
    return Sign + Digits;
}

}  // namespace import_section_map

// The locale is fixed to English so that month names do not change with the user's system
// settings. An invalid date gives empty text, which the outline treats as a missing fact.
QString import_section_map::_date_text(const QDate& Date) {
    return Date.isValid() ? QLocale(QLocale::English).toString(Date, QStringLiteral("d MMMM yyyy")) : QString();
}

namespace {

using import_section_map::_date_text;

QString text_value(const QString& Text) {
    return trim_unicode(Text);
}

QString date_value(const std::optional<QDate>& Date) {
    return Date ? _date_text(*Date) : QString();
}

QString plain_list(const QStringList& Items) {
    return _join(Items);
}

// The first Count characters (code points, not UTF-16 units) of Text.
QString first_code_points(const QString& Text, int Count) {
    // End counts UTF-16 units while Taken counts characters, so a surrogate pair moves End by two
    // and stays whole in well-formed text. An emoji of one pair followed by "a", with Count 1,
    // gives End 2. The bounds test makes a high surrogate at the very end count as one unit,
    // keeping End within the text.
    qsizetype End = 0;
    for (int Taken = 0; Taken < Count && End < Text.size(); ++Taken) {
        End += (Text.at(End).isHighSurrogate() && End + 1 < Text.size()) ? 2 : 1;
    }
    return Text.left(End);
}

// The limit of 240 characters applies to the story alone; the title and its ": " come on top.
// Without a title the colon is left out.
QString story_phrase(const SuccessStory& Story) {
    const QString Cut = first_code_points(Story.Story, 240);
    return Story.Title.isEmpty() ? Cut : Story.Title + QStringLiteral(": ") + Cut;
}

// Each record made into one phrase by Phrase; a record Skip names makes none.
template <typename Record>
QString render(const QList<Record>& Items, const std::function<QString(const Record&)>& Phrase,
               const std::function<bool(const Record&)>& Skip = {}) {
    // Callers name Record explicitly because a std::function parameter cannot be deduced from a
    // lambda. An empty Skip, the default, keeps the records; it has to be tested first, since
    // calling an empty std::function throws.
    QStringList Phrases;
    for (const Record& Item : Items) {
        if (!Skip || !Skip(Item)) {
            Phrases.append(Phrase(Item));
        }
    }
    // Phrases that came out blank are dropped here, so a renderer without Skip still yields
    // nothing for an empty record.
    return _join(Phrases);
}

using ProfileReader = std::function<QString(const NGOProfile&)>;

// Pairs a registry field name with the code that turns that profile field into text. Names match
// exactly and need not equal the member read: FlagshipProgrammes comes from
// AIPreferences.Programmes. Empty text means nothing to show, so IsAspirationalDistrict gives
// "Yes" when true and leaves no fact at all when false.
const QList<std::pair<QString, ProfileReader>>& profile_readers() {
    static const QList<std::pair<QString, ProfileReader>> Readers = {
        {"NGOName", [](const NGOProfile& P) { return text_value(P.NGOName); }},
        {"Tagline", [](const NGOProfile& P) { return text_value(P.Tagline); }},
        {"EstablishedYear", [](const NGOProfile& P) { return text_value(P.EstablishedYear); }},
        {"Address", [](const NGOProfile& P) { return text_value(P.Address); }},
        {"Email", [](const NGOProfile& P) { return text_value(P.Email); }},
        {"Phone", [](const NGOProfile& P) { return text_value(P.Phone); }},
        {"Website", [](const NGOProfile& P) { return text_value(P.Website); }},
        {"LogoPath", [](const NGOProfile& P) { return text_value(P.LogoPath); }},
        {"RegistrationType", [](const NGOProfile& P) { return text_value(P.RegistrationType); }},
        {"RegistrationNumber", [](const NGOProfile& P) { return text_value(P.RegistrationNumber); }},
        {"DarpanId", [](const NGOProfile& P) { return text_value(P.DarpanId); }},
        {"Mission", [](const NGOProfile& P) { return text_value(P.Mission); }},
        {"VisionValues", [](const NGOProfile& P) { return text_value(P.VisionValues); }},
        {"FoundingStory", [](const NGOProfile& P) { return text_value(P.FoundingStory); }},
        {"ApproachDescription", [](const NGOProfile& P) { return text_value(P.ApproachDescription); }},
        {"Country", [](const NGOProfile& P) { return text_value(P.Country); }},
        {"State", [](const NGOProfile& P) { return text_value(P.State); }},
        {"AnnualBudget", [](const NGOProfile& P) { return text_value(P.AnnualBudget); }},
        {"RegistrationDate", [](const NGOProfile& P) { return date_value(P.RegistrationDate); }},
        {"IsAspirationalDistrict",
         [](const NGOProfile& P) { return P.IsAspirationalDistrict ? QStringLiteral("Yes") : QString(); }},
        {"FocusAreas", [](const NGOProfile& P) { return plain_list(P.FocusAreas); }},
        {"Sdgs", [](const NGOProfile& P) { return plain_list(P.Sdgs); }},
        {"Districts", [](const NGOProfile& P) { return plain_list(P.Districts); }},
        {"Villages", [](const NGOProfile& P) { return plain_list(P.Villages); }},
        {"Accreditations", [](const NGOProfile& P) { return plain_list(P.Accreditations); }},
        {"Awards", [](const NGOProfile& P) { return plain_list(P.Awards); }},
        {"Partnerships", [](const NGOProfile& P) { return plain_list(P.Partnerships); }},
        {"TeamMembers",
         [](const NGOProfile& P) {
             return render<TeamMember>(
                 P.TeamMembers,
                 [](const TeamMember& M) {
                     return M.Role.isEmpty() ? M.Name : M.Name + QStringLiteral(" (") + M.Role + QStringLiteral(")");
                 },
                 [](const TeamMember& M) { return M.Name.isEmpty(); });
         }},
        {"ImpactMetrics",
         [](const NGOProfile& P) {
             // Skipping needs both parts empty. Without it, the ": " between them would turn an
             // empty record into a phrase that _join keeps.
             return render<ImpactMetric>(
                 P.ImpactMetrics, [](const ImpactMetric& M) { return M.Label + QStringLiteral(": ") + M.Value; },
                 [](const ImpactMetric& M) { return M.Label.isEmpty() && M.Value.isEmpty(); });
         }},
        {"FundingHistory",
         [](const NGOProfile& P) {
             return render<FundingHistoryEntry>(P.FundingHistory, [](const FundingHistoryEntry& E) {
                 QStringList Parts;
                 for (const QString& Part : {E.Year, E.Donor, E.Amount, E.Theme}) {
                     // Empty parts are left out before joining so that no double spaces appear: a
                     // donor and a theme without year or amount read "Donor Theme".
                     if (!Part.isEmpty()) {
                         Parts.append(Part);
                     }
                 }
                 return Parts.join(QLatin1Char(' '));
             });
         }},
        {"LegalCertificates",
         [](const NGOProfile& P) {
             return render<LegalCertificate>(P.LegalCertificates, [](const LegalCertificate& C) {
                 return C.Number.isEmpty() ? C.CertType : C.CertType + QStringLiteral(" No. ") + C.Number;
             });
         }},
        {"AuditReports",
         [](const NGOProfile& P) {
             // The fixed words would make a phrase even for a report with no year, so such reports
             // have to be skipped here and cannot be left to _join.
             return render<AuditReport>(
                 P.AuditReports, [](const AuditReport& R) { return QStringLiteral("Audit report ") + R.FinancialYear; },
                 [](const AuditReport& R) { return R.FinancialYear.isEmpty(); });
         }},
        {"Milestones",
         [](const NGOProfile& P) {
             return render<Milestone>(
                 P.Milestones,
                 [](const Milestone& M) {
                     return M.Year.isEmpty() ? M.Achievement : M.Year + QStringLiteral(": ") + M.Achievement;
                 },
                 [](const Milestone& M) { return M.Achievement.isEmpty(); });
         }},
        {"SuccessStories",
         [](const NGOProfile& P) {
             return render<SuccessStory>(P.SuccessStories, story_phrase,
                                         [](const SuccessStory& S) { return S.Story.isEmpty() && S.Title.isEmpty(); });
         }},
        {"ProofPoints",
         [](const NGOProfile& P) {
             // Proof points sit in the profile's AI preferences, not beside its other lists. The
             // claim is required and the figure goes in brackets after it, so a figure without a
             // claim is left out.
             return render<ProofPoint>(
                 P.AIPreferences.ProofPoints,
                 [](const ProofPoint& Point) {
                     return Point.Figure.isEmpty()
                                ? Point.Claim
                                : Point.Claim + QStringLiteral(" (") + Point.Figure + QStringLiteral(")");
                 },
                 [](const ProofPoint& Point) { return Point.Claim.isEmpty(); });
         }},
        {"FlagshipProgrammes",
         [](const NGOProfile& P) {
             return render<FlagshipProgramme>(
                 P.AIPreferences.Programmes,
                 [](const FlagshipProgramme& F) {
                     return F.Description.isEmpty() ? F.Name : F.Name + QStringLiteral(": ") + F.Description;
                 },
                 [](const FlagshipProgramme& F) { return F.Name.isEmpty(); });
         }},
        // Every profile carries a cover page record, so a profile always has this fact.
        {"CoverPage", [](const NGOProfile&) { return QStringLiteral("configured"); }},
    };
    return Readers;
}

// Attribute arrives with the "GrantCall." prefix already removed. Matching is exact, and an
// unknown attribute falls through to empty text, so a misspelt registry entry would show up as a
// fact that is never present.
QString read_grant_call_field(const GrantCall& Call, const QString& Attribute) {
    if (Attribute == QLatin1String("Title")) {
        return text_value(Call.Title);
    }
    if (Attribute == QLatin1String("DonorName")) {
        return text_value(Call.DonorName);
    }
    if (Attribute == QLatin1String("MaxFunding")) {
        return text_value(funding_text(Call));
    }
    if (Attribute == QLatin1String("KeyPoints")) {
        return text_value(Call.KeyPoints);
    }
    if (Attribute == QLatin1String("Description")) {
        return text_value(Call.Description);
    }
    if (Attribute == QLatin1String("Deadline")) {
        return date_value(Call.Deadline);
    }
    if (Attribute == QLatin1String("RequiredDocuments")) {
        return plain_list(Call.RequiredDocuments);
    }
    if (Attribute == QLatin1String("FocusAreas")) {
        return plain_list(Call.FocusAreas);
    }
    if (Attribute == QLatin1String("Sdgs")) {
        return plain_list(Call.Sdgs);
    }
    return QString();
}

// Follows the same contract as the grant call reader, with "Budget." removed. Lines is the one
// required field of the budget section, so a budget whose lines are all unnamed leaves that
// section without its required fact.
QString read_budget_field(const ProposalBudget& Budget, const QString& Attribute) {
    if (Attribute == QLatin1String("TotalAmount")) {
        return import_section_map::_grouped_amount(Budget.TotalAmount);
    }
    if (Attribute == QLatin1String("CurrencyCode")) {
        return text_value(Budget.CurrencyCode);
    }
    if (Attribute == QLatin1String("Lines")) {
        return render<ProposalBudgetLine>(
            Budget.Lines,
            [](const ProposalBudgetLine& Line) {
                // KeepZero is set so that a named line costing nothing keeps its figure and does
                // not end in a bare colon. A line Travel of 15000 reads "Travel: 15,000".
                return Line.Name + QStringLiteral(": ") + import_section_map::_grouped_amount(Line.Amount, true);
            },
            [](const ProposalBudgetLine& Line) { return Line.Name.isEmpty(); });
    }
    return QString();
}

}  // namespace

// Routes a name by its prefix: "GrantCall.Title" goes to the grant call reader as "Title",
// "Budget.Lines" to the budget reader as "Lines", and a name without a prefix to the profile
// readers. A source absent from the context gives empty text, the same answer as an empty field or
// an unknown name, so callers cannot tell these apart.
QString read_field(const OrgContext& Context, const QString& Name) {
    static const QString GrantPrefix = QStringLiteral("GrantCall.");
    static const QString BudgetPrefix = QStringLiteral("Budget.");
    if (Name.startsWith(GrantPrefix)) {
        return Context.GrantCall ? read_grant_call_field(*Context.GrantCall, Name.mid(GrantPrefix.size())) : QString();
    }
    if (Name.startsWith(BudgetPrefix)) {
        return Context.Budget ? read_budget_field(*Context.Budget, Name.mid(BudgetPrefix.size())) : QString();
    }
    // The readers take the profile by reference, so a null pointer has to be stopped here. Call
    // and budget names have returned by now and can be read without a profile.
    if (!Context.NgoProfile) {
        return QString();
    }
    for (const auto& [FieldName, Reader] : profile_readers()) {
        if (FieldName == Name) {
            return Reader(*Context.NgoProfile);
        }
    }
    return QString();
}

// ---- Outline --------------------------------------------------------------------------

QString fact_value(const FactList& Facts, const QString& Name) {
    for (const auto& [FactName, Text] : Facts) {
        if (FactName == Name) {
            return Text;
        }
    }
    return QString();
}

bool has_fact(const FactList& Facts, const QString& Name) {
    // Only the name is looked at, not the text. In the lists made by build_org_outline the two
    // agree, since empty texts are not stored there.
    return std::any_of(Facts.cbegin(), Facts.cend(), [&Name](const auto& Fact) { return Fact.first == Name; });
}

// The pointer refers into this outline's Sections, so it holds only while the outline lives and
// the list is not changed. An unknown key gives null.
const OrgSection* OrgOutline::section(const QString& Key) const {
    for (const auto& [SectionKey, Section] : Sections) {
        if (SectionKey == Key) {
            return &Section;
        }
    }
    return nullptr;
}

namespace {

// One name of the group is enough. A group with no names could never be met, because any_of over
// an empty range is false, so a registry group needs at least one name.
bool _is_satisfied(const RequiredField& Entry, const FactList& Facts) {
    return std::any_of(Entry.cbegin(), Entry.cend(), [&Facts](const QString& Name) { return has_fact(Facts, Name); });
}

// A group's names joined by " or "; a single name unchanged.
QString _required_label(const RequiredField& Entry) {
    return Entry.join(QStringLiteral(" or "));
}

}  // namespace

QString sufficiency(const RegistryRow& Row, const FactList& Facts) {
    // Derived rows are settled first. They have no required groups, so the next test would grade
    // them full as soon as one fact exists.
    if (Row.Trust == TRUST_DERIVED) {
        return Facts.isEmpty() ? SUFFICIENCY_NONE : SUFFICIENCY_DERIVED;
    }
    // With no groups, both the count and the size below would be 0 and a section without facts
    // would pass as full; this branch asks for at least one fact.
    if (Row.Required.isEmpty()) {
        return Facts.isEmpty() ? SUFFICIENCY_NONE : SUFFICIENCY_FULL;
    }
    // Counts met groups, not present fields. The cover letter has two groups, so NGOName alone
    // gives 1 of 2 and a partial grade. A row with a single group can only be full or none: the
    // track record row with just Awards on hand has 0 of 1 and gets none, although it does carry a
    // fact.
    const auto Present = std::count_if(Row.Required.cbegin(), Row.Required.cend(),
                                       [&Facts](const RequiredField& Entry) { return _is_satisfied(Entry, Facts); });
    if (Present == Row.Required.size()) {
        return SUFFICIENCY_FULL;
    }
    return Present > 0 ? SUFFICIENCY_PARTIAL : SUFFICIENCY_NONE;
}

// Works in three steps: gather the distinct field names of the registry, read each once into
// AllFacts, then fill the sections and the core pack from AllFacts alone. The profile, call and
// budget may each be null; their facts are then absent, but the outline still has a section for
// each registry row, the fallback included.
OrgOutline build_org_outline(const OrgContext& Context) {
    QStringList AllNames;
    for (const auto& Entry : SECTION_SOURCE_MAP()) {
        for (const QString& Name : Entry.second.all_fields()) {
            if (!AllNames.contains(Name)) {
                AllNames.append(Name);
            }
        }
    }
    OrgOutline Outline;
    for (const QString& Name : std::as_const(AllNames)) {
        const QString Text = read_field(Context, Name);
        // This test sets the rule the rest relies on: a fact in AllFacts has non-empty text, so
        // finding its name is enough to know there is content.
        if (!Text.isEmpty()) {
            Outline.AllFacts.append({Name, Text});
        }
    }
    if (Context.NgoProfile) {
        Outline.NgoProfileId = Context.NgoProfile->Id;
    }
    if (Context.GrantCall) {
        Outline.GrantCallId = Context.GrantCall->Id;
    }
    Outline.HasGrantCall = Context.GrantCall != nullptr;
    // Both names are taken from the facts, so they are trimmed like the section texts and are
    // empty when absent.
    Outline.NgoName = fact_value(Outline.AllFacts, QStringLiteral("NGOName"));
    Outline.DonorName = fact_value(Outline.AllFacts, QStringLiteral("GrantCall.DonorName"));

    for (const auto& [Key, Row] : SECTION_SOURCE_MAP()) {
        // Filled by position, so the order has to follow the members of OrgSection. The two empty
        // lists and the sufficiency are starting values, completed below.
        OrgSection Section{Key, Row.Label, Row.Fill, Row.Trust, {}, {}, SUFFICIENCY_NONE};
        for (const QString& Name : Row.all_fields()) {
            if (has_fact(Outline.AllFacts, Name)) {
                Section.Facts.append({Name, fact_value(Outline.AllFacts, Name)});
            }
        }
        // Missing gets one label per unmet group, not per field, and optional or informing fields
        // are not reported. With neither districts nor villages on hand, beneficiaries lists the
        // single entry "Districts or Villages".
        for (const RequiredField& Entry : Row.Required) {
            if (!_is_satisfied(Entry, Section.Facts)) {
                Section.Missing.append(_required_label(Entry));
            }
        }
        // Has to follow the loop that fills Facts, since the grade is worked out from them.
        Section.Sufficiency = sufficiency(Row, Section.Facts);
        Outline.Sections.append({Key, Section});
    }
    // These are the same facts the fallback section holds, as that row has informing fields only;
    // here they can be had without looking up the section.
    for (const QString& Name : CORE_PACK_FIELDS()) {
        if (has_fact(Outline.AllFacts, Name)) {
            Outline.CorePack.append({Name, fact_value(Outline.AllFacts, Name)});
        }
    }
    return Outline;
}
