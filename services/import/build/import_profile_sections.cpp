/*
 * Builds the HTML that an import fills from the organisation's own facts, profile, budget and
 * grant call. render_template_section picks one writer by the plan item's key; fill_empty_grid is
 * a separate way in, which maps a grid's headings to kinds of data and then looks up rows for
 * them. Writers collect table rows or paragraphs and give back the empty text when there is
 * nothing to show. Two paths also change their arguments: the cover letter adds slots and notes to
 * the BuildResult, and the annexures add notes and a marker to the PlanItem. Amounts pass through
 * _money_writer, whose replaceable source is the only state kept between calls.
 */
#include "services/import/build/import_profile_sections.h"

#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <algorithm>

#include "platform/locale/locale_service.h"
#include "services/document/proposal_text_format.h"
#include "services/import/outline/import_outline_records.h"
#include "services/import/plan/import_matcher.h"
#include "utils/numeric.h"
#include "utils/text_patterns.h"
#include "utils/text_utils.h"

using namespace import_document_builder;

namespace {

const QString MIDDLE_DOT_SEPARATOR = QStringLiteral(" \u00B7 ");
// Words of a requirement that the audit reports or the registration answer, and the marks
// that say a requirement has already used them.
const QString AUDIT_MARK = QStringLiteral("audit");
const QString REGISTRATION_MARK = QStringLiteral("registration");

// The service is fetched here rather than inside the returned function, so a failure to get it is
// thrown while _money_writer still has its try block open. The returned function keeps only a
// reference and must not outlive the service.
MoneyWriter locale_money_writer() {
    const LocaleService& Service = LocaleService::instance();
    return [&Service](double Amount) { return Service.format_currency(Amount); };
}

// Handing out a reference to a local static lets set_money_writer_source assign to it, and the
// default is in place on first use, whatever the order in which statics are set up.
MoneyWriterSource& current_money_writer_source() {
    static MoneyWriterSource Source = &locale_money_writer;
    return Source;
}

// "(No. …)" after a certificate's type when it has a number.
QString certificate_label(const LegalCertificate& Certificate) {
    QString Label = Certificate.CertType + QStringLiteral(" certificate");
    if (!Certificate.Number.isEmpty()) {
        Label += QStringLiteral(" (No. ") + Certificate.Number + QLatin1Char(')');
    }
    return Label;
}

// Whole words, so that "pan" is not found in "Company" or "Panchayat"; "csr" still finds
// "CSR-1".
const PatternTable REQUIRED_TO_CERT = _pattern_table({
    {QStringLiteral("\\b12a\\b"), QStringLiteral("12A")},
    {QStringLiteral("\\b80g\\b"), QStringLiteral("80G")},
    {QStringLiteral("\\bcsr\\b"), QStringLiteral("CSR-1")},
    {QStringLiteral("\\bcsr-1\\b"), QStringLiteral("CSR-1")},
    {QStringLiteral("\\bfcra\\b"), QStringLiteral("FCRA")},
    {QStringLiteral("\\bpan\\b"), QStringLiteral("PAN")},
});

// Column heading patterns, searched in the lower-cased heading; the first found gives the
// column's kind. "rs" is the rupee abbreviation only as a whole word ("Rs", "Rs."), never
// the end of "Partners" or "numbers".
const PatternTable GRID_COLUMN_MAP = _pattern_table({
    {QStringLiteral("activit|task|milestone"), QStringLiteral("activity")},
    {QStringLiteral("month|quarter|year|timeline|period|when"), QStringLiteral("period")},
    {QStringLiteral("responsib|who|owner|person"), QStringLiteral("owner")},
    {QStringLiteral("name"), QStringLiteral("name")},
    {QStringLiteral("role|designation|position"), QStringLiteral("role")},
    {QStringLiteral("baseline"), QStringLiteral("baseline")},
    {QStringLiteral("budget head|head|item|category|line"), QStringLiteral("budget head")},
    {QStringLiteral("amount|cost|total|inr|\u20B9|\\brs\\b"), QStringLiteral("amount")},
    {QStringLiteral("indicator"), QStringLiteral("indicator")},
    {QStringLiteral("target"), QStringLiteral("target")},
});

using GridRecord = QHash<QString, QString>;

// Chooses one source of rows for the whole grid from the kinds its headings gave, so a grid never
// mixes team, budget and metrics. "Item" and "Cost" give "budget head" and "amount" and so the
// budget; "Indicator" and "Baseline" give the metrics; "Activity" and "Month" match no branch and
// give no records. A missing profile or budget gives none either.
QList<GridRecord> grid_records(const QStringList& Kinds, const BuildContext& Context) {
    const auto Has = [&Kinds](const char* Kind) { return Kinds.contains(QLatin1String(Kind)); };
    QList<GridRecord> Records;
    // "name" alone is a weak sign, so it means the team only when no amount column stands beside
    // it; "role" means the team in any case.
    if (Has("role") || (Has("name") && !Has("amount"))) {
        if (Context.NgoProfile) {
            for (const TeamMember& Member : Context.NgoProfile->TeamMembers) {
                if (!Member.Name.isEmpty()) {
                    // The member's name is stored under "owner" as well, because a heading such as
                    // "Person" is read as "owner" and would otherwise stay blank beside a "Role"
                    // column.
                    Records.append({{QStringLiteral("name"), Member.Name},
                                    {QStringLiteral("role"), Member.Role},
                                    {QStringLiteral("owner"), Member.Name}});
                }
            }
        }
    } else if (Has("budget head") || Has("amount")) {
        if (Context.Budget) {
            // Obtained once before the loop, so that all rows of the grid are written by the same
            // writer.
            const MoneyWriter Money = _money_writer();
            for (const ProposalBudgetLine* Line : Context.Budget->top_level_lines()) {
                if (!Line->Name.isEmpty()) {
                    Records.append(
                        {{QStringLiteral("budget head"), Line->Name}, {QStringLiteral("amount"), Money(Line->Amount)}});
                }
            }
        }
    } else if (Has("indicator")) {
        if (Context.NgoProfile) {
            for (const ImpactMetric& Metric : Context.NgoProfile->ImpactMetrics) {
                if (!Metric.Label.isEmpty()) {
                    Records.append(
                        {{QStringLiteral("indicator"), Metric.Label}, {QStringLiteral("baseline"), Metric.Value}});
                }
            }
        }
    }
    return Records;
}

// A list fact with its ";" separators read as ", ".
QString comma_list(const FactList& Facts, const QString& Name) {
    // Only the separator character changes and the spacing stays as stored: "A; B" becomes "A, B",
    // while "A;B" becomes "A,B".
    return fact_value(Facts, Name).replace(QLatin1Char(';'), QLatin1Char(','));
}

// Rows must already contain the heading row, so a size of 1 means there is no data and the result
// is the empty text. Callers can therefore append what they find and need no check of their own.
QString header_table(const QList<QStringList>& Rows, const QStringList& Aligns = {}) {
    return Rows.size() > 1 ? _table(Rows, true, {}, Aligns) : QString();
}

}  // namespace

QString render_team(const FactList& Facts, const std::optional<NGOProfile>& Profile) {
    QList<QStringList> Rows = {{QStringLiteral("Name"), QStringLiteral("Role")}};
    if (Profile) {
        for (const TeamMember& Member : Profile->TeamMembers) {
            if (!Member.Name.isEmpty()) {
                Rows.append({Member.Name, Member.Role});
            }
        }
    }
    // The heading row is always there, so a second row means at least one named member. One is
    // enough for the table to win, and the "TeamMembers" fact is then not read.
    if (Rows.size() > 1) {
        return header_table(Rows);
    }
    QString Html;
    for (const QString& Item : _lines(fact_value(Facts, QStringLiteral("TeamMembers")))) {
        Html += _p(Item);
    }
    return Html;
}

QString render_legal(const FactList& Facts, const std::optional<NGOProfile>& Profile) {
    QList<QStringList> Rows = {{QStringLiteral("Registration"), QStringLiteral("Number / details")}};
    const QString Type = fact_value(Facts, QStringLiteral("RegistrationType"));
    const QString Number = fact_value(Facts, QStringLiteral("RegistrationNumber"));
    // A type or a number is needed for this row; a registration date alone does not write one.
    if (!Type.isEmpty() || !Number.isEmpty()) {
        QStringList Detail = {Number, fact_value(Facts, QStringLiteral("RegistrationDate"))};
        // Empty parts go before the join, so a date without a number has no leading space.
        Detail.removeAll(QString());
        Rows.append({Type.isEmpty() ? QStringLiteral("Registration") : Type, Detail.join(QLatin1Char(' '))});
    }
    if (Profile) {
        for (const LegalCertificate& Certificate : Profile->LegalCertificates) {
            QString Detail = Certificate.Number;
            // A permanent certificate ignores any expiry date it also carries. With neither, the
            // details are the number alone.
            if (Certificate.IsPermanent) {
                Detail += QStringLiteral(" (permanent)");
            } else if (Certificate.ExpiryDate) {
                // The C locale keeps the month name in English whatever the user's regional
                // settings are, to match the English text around it.
                Detail += QStringLiteral(" (valid till ") +
                          QLocale::c().toString(*Certificate.ExpiryDate, QStringLiteral("dd MMM yyyy")) +
                          QLatin1Char(')');
            }
            // Without a number the detail starts with a space, as in " (permanent)", which the
            // trim removes. A certificate with no number and no date still gets its row, with
            // empty details.
            Rows.append({Certificate.CertType, trim_unicode(Detail)});
        }
    }
    const QString Darpan = fact_value(Facts, QStringLiteral("DarpanId"));
    if (!Darpan.isEmpty()) {
        Rows.append({QStringLiteral("NGO Darpan ID"), Darpan});
    }
    return header_table(Rows);
}

QString render_geography(const FactList& Facts) {
    QStringList Place = {comma_list(Facts, QStringLiteral("Districts")), fact_value(Facts, QStringLiteral("State")),
                         fact_value(Facts, QStringLiteral("Country"))};
    // Missing parts are dropped so that no stray commas remain: districts "Pune; Satara" and state
    // "Maharashtra" without a country read "Pune, Satara, Maharashtra".
    Place.removeAll(QString());
    QString Html;
    if (!Place.isEmpty()) {
        Html += _p(QStringLiteral("Districts and state: ") + Place.join(QStringLiteral(", ")) + QLatin1Char('.'));
    }
    const QString Villages = comma_list(Facts, QStringLiteral("Villages"));
    if (!Villages.isEmpty()) {
        Html += _p(QStringLiteral("Villages: ") + Villages + QLatin1Char('.'));
    }
    // Only the presence of a value counts, not its text: any non-empty value writes the sentence.
    if (!fact_value(Facts, QStringLiteral("IsAspirationalDistrict")).isEmpty()) {
        Html += _p(QStringLiteral("The project area includes an Aspirational (priority) District."));
    }
    return Html;
}

QString render_donor_details(const FactList& Facts) {
    QList<QStringList> Rows = {{QStringLiteral("Item"), QStringLiteral("Details")}};
    const QList<std::pair<QString, QString>> Pairs = {
        {QStringLiteral("Donor"), QStringLiteral("GrantCall.DonorName")},
        {QStringLiteral("Grant call"), QStringLiteral("GrantCall.Title")},
        {QStringLiteral("Amount available"), QStringLiteral("GrantCall.MaxFunding")},
        {QStringLiteral("Deadline"), QStringLiteral("GrantCall.Deadline")},
    };
    // The rows follow the order of Pairs, and a fact without a value leaves its row out. When all
    // four are missing, only the heading row is left and header_table returns the empty text.
    for (const auto& [Label, Name] : Pairs) {
        const QString Value = fact_value(Facts, Name);
        if (!Value.isEmpty()) {
            Rows.append({Label, Value});
        }
    }
    return header_table(Rows);
}

QString render_budget(const std::optional<ProposalBudget>& Budget) {
    // all_of is true for an empty list, so a budget without lines ends here just as one with only
    // unnamed lines does. Without this test the section would show a table holding nothing but its
    // total.
    if (!Budget || std::all_of(Budget->Lines.cbegin(), Budget->Lines.cend(),
                               [](const ProposalBudgetLine& Line) { return Line.Name.isEmpty(); })) {
        return {};
    }
    const MoneyWriter Money = _money_writer();
    QList<QStringList> Rows = {{QStringLiteral("Budget head"), QStringLiteral("Amount"), QStringLiteral("Share")}};
    for (const ProposalBudgetLine* Line : Budget->top_level_lines()) {
        if (!Line->Name.isEmpty()) {
            Rows.append({Line->Name, Money(Line->Amount), format_fixed(Line->Percent, 1) + QLatin1Char('%')});
        }
    }
    // The total is the budget's stored amount, not a sum of the rows above, and its share is fixed
    // text. An unnamed top-level line has no row, yet this figure does not change for it.
    Rows.append({QStringLiteral("Total"), Money(Budget->TotalAmount), QStringLiteral("100%")});
    return _table(Rows, true, {}, {QStringLiteral("left"), QStringLiteral("right"), QStringLiteral("right")});
}

// Works in three steps: index the certificates and audit years, answer the call's requirements one
// by one, then append the credentials that no requirement used. Used links the last two steps; it
// holds lower-cased certificate types together with the audit and registration marks.
QList<std::pair<QString, bool>> annexure_items(const FactList& Facts, const std::optional<NGOProfile>& Profile,
                                               const std::optional<::GrantCall>& Call) {
    // Lower-cased type to label, in the order each type first appears; a later certificate
    // of the same type replaces the label in place.
    QList<std::pair<QString, QString>> Certificates;
    QStringList AuditYears;
    if (Profile) {
        for (const LegalCertificate& Certificate : Profile->LegalCertificates) {
            const QString Type = lower_case(Certificate.CertType);
            const auto Found = std::find_if(Certificates.begin(), Certificates.end(),
                                            [&Type](const auto& Entry) { return Entry.first == Type; });
            if (Found != Certificates.end()) {
                Found->second = certificate_label(Certificate);
            } else {
                Certificates.append({Type, certificate_label(Certificate)});
            }
        }
        for (const AuditReport& Report : Profile->AuditReports) {
            if (!Report.FinancialYear.isEmpty()) {
                AuditYears.append(Report.FinancialYear);
            }
        }
    }
    // Names at most the first two years, in profile order. This label and the registration label
    // are built even when their data is empty, so each use below first checks that there are years
    // or a number.
    const QString AuditLabel =
        QStringLiteral("Audited financial statements (") + AuditYears.mid(0, 2).join(QStringLiteral(", ")) + ')';
    const QString Registration = fact_value(Facts, QStringLiteral("RegistrationNumber"));
    const QString RegistrationLabel = QStringLiteral("Registration certificate (No. ") + Registration + ')';

    QList<std::pair<QString, bool>> Items;
    QSet<QString> Used;
    // Each requirement adds exactly one item, so the list keeps the donor's order and count. Used
    // is only written in this loop, not read: two requirements met by one certificate both show
    // it.
    for (const QString& Requirement : Call ? Call->RequiredDocuments : QStringList()) {
        const QString Lower = lower_case(Requirement);
        // One requirement yields one type, that of the first matching row. "12A and 80G
        // certificates" gives "12A"; a held 80G certificate is then not marked as used and is
        // appended after the requirements.
        const std::optional<QString> Type = _first_value(REQUIRED_TO_CERT, Lower);
        // Type is tested before it is dereferenced, since most wording may name no known
        // certificate; the search then ends at cend and the audit and registration tests get their
        // turn.
        const auto Held = std::find_if(Certificates.cbegin(), Certificates.cend(),
                                       [&Type](const auto& Entry) { return Type && Entry.first == lower_case(*Type); });
        if (Held != Certificates.cend()) {
            Items.append({Held->second, true});
            Used.insert(Held->first);
        } else if (Lower.contains(AUDIT_MARK) && !AuditYears.isEmpty()) {
            Items.append({AuditLabel, true});
            Used.insert(AUDIT_MARK);
        } else if (Lower.contains(REGISTRATION_MARK) && !Registration.isEmpty()) {
            Items.append({RegistrationLabel, true});
            Used.insert(REGISTRATION_MARK);
        } else {
            // The only place where an item is marked as not held. The donor's own wording becomes
            // the label, and render_annexures later reports it as missing.
            Items.append({Requirement, false});
        }
    }
    // From here on come credentials the donor did not ask for: the registration, then unused
    // certificates in order of first appearance, then the audited statements.
    if (!Registration.isEmpty() && !Used.contains(REGISTRATION_MARK)) {
        Items.append({RegistrationLabel, true});
    }
    for (const auto& [Type, Label] : Certificates) {
        if (!Used.contains(Type)) {
            Items.append({Label, true});
        }
    }
    if (!AuditYears.isEmpty() && !Used.contains(AUDIT_MARK)) {
        Items.append({AuditLabel, true});
    }
    return Items;
}

std::pair<QString, QStringList> render_annexures(const FactList& Facts, const std::optional<NGOProfile>& Profile,
                                                 const std::optional<::GrantCall>& Call) {
    const QList<std::pair<QString, bool>> Items = annexure_items(Facts, Profile, Call);
    if (Items.isEmpty()) {
        return {};
    }
    QString Html = QStringLiteral("<ol style=\"") + LIST_STYLE + QStringLiteral("\">");
    QStringList Missing;
    for (const auto& [Label, Held] : Items) {
        // A document that is not held still gets its numbered entry below; the separate list only
        // lets the caller report it.
        if (!Held) {
            Missing.append(Label);
        }
        // Labels carry the donor's and the profile's own text, so they are escaped here, while
        // Missing keeps them as plain text for notes.
        Html += QStringLiteral("<li style=\"") + LIST_ITEM_STYLE + QStringLiteral("\">") + _e(Label) +
                QStringLiteral("</li>");
    }
    return {Html + QStringLiteral("</ol>"), Missing};
}

QString render_cover_letter(const QString& SourceId, const BuildContext& Context, BuildResult& Result) {
    const auto Fact = [&Context](const char* Name) { return fact_value(Context.Facts, QString::fromUtf8(Name)); };
    // Takes its list by value so that it can drop the empty parts: a phone and a website without
    // an email are joined by a single dot.
    const auto Joined = [](QStringList Parts) {
        Parts.removeAll(QString());
        return Parts.join(MIDDLE_DOT_SEPARATOR);
    };
    QString Html;
    if (!Context.LogoUri.isEmpty()) {
        // The address is written as an attribute value: a clean file URI comes out unchanged.
        Html += QStringLiteral("<p align=\"left\"><img src=\"") + Context.LogoUri.toHtmlEscaped() +
                QStringLiteral("\" width=\"90\"></p>");
    }
    for (const QString& Line :
         {Fact("NGOName"), Fact("Address"), Joined({Fact("Phone"), Fact("Email"), Fact("Website")})}) {
        if (!Line.isEmpty()) {
            Html += _p(Line);
        }
    }
    const QString Registration = Fact("RegistrationNumber");
    if (!Registration.isEmpty()) {
        Html += _p(QStringLiteral("Reg. No. ") + Registration);
    }
    Html += _p(QStringLiteral("Date: ") + import_section_map::_date_text(Context.Today));
    const QString Donor = Fact("GrantCall.DonorName");
    Html += _p(Donor.isEmpty() ? QStringLiteral("To,") : QStringLiteral("To, ") + Donor);
    const QString CallTitle = Fact("GrantCall.Title");
    // The call's title comes first, then the proposal's own; with neither, the subject line is
    // just "Subject: Proposal".
    const QString Subject = CallTitle.isEmpty() ? Context.ProposalTitle : CallTitle;
    Html += _p(Subject.isEmpty() ? QStringLiteral("Subject: Proposal")
                                 : QStringLiteral("Subject: Proposal for \u201C") + Subject + QStringLiteral("\u201D"));
    Html += _p(QStringLiteral("Dear Sir/Madam,"));
    // Indexing creates the section's list when it is not there yet. Slots are appended to it, so
    // rendering the same SourceId twice into one Result would record them twice.
    QList<SlotInfo>& Slots = Result.Slots[SourceId];
    for (int Index = 100; Index <= 102; ++Index) {
        // The same anchor goes into the slot record and onto the empty paragraph, which is what
        // ties the two together; they must stay equal.
        const QString Anchor = slot_anchor(SourceId, Index);
        Slots.append({Anchor, SourceId, Index, QStringLiteral("paragraph")});
        Html += _p(QString(), QString(), QString(), Anchor);
    }
    Html += _p(QStringLiteral("Yours sincerely,"));
    const auto [Signer, SignerRole] = _signatory(Context.NgoProfile);
    Html += _p(Joined({Signer, SignerRole, Fact("NGOName")}));

    // The letter is written in full even when these are missing; they only lead to one note. With
    // both missing it reads "Cover letter: add the donor (link a grant call) and a Director or
    // Secretary in Team".
    QStringList Wanted;
    if (Donor.isEmpty()) {
        Wanted.append(QStringLiteral("the donor (link a grant call)"));
    }
    if (Signer.isEmpty()) {
        Wanted.append(QStringLiteral("a Director or Secretary in Team"));
    }
    if (!Wanted.isEmpty()) {
        Result.Notes.append(QStringLiteral("Cover letter: add ") + Wanted.join(QStringLiteral(" and ")));
    }
    return Html;
}

std::pair<TableShell, bool> fill_empty_grid(const TableShell& Shell, const BuildContext& Context) {
    const QStringList Header = Shell.Rows.isEmpty() ? QStringList() : Shell.Rows.first();
    QStringList Kinds;
    for (const QString& Heading : Header) {
        // A heading that matches no pattern adds an empty kind instead of being skipped, so that
        // Kinds and Header keep the same positions.
        Kinds.append(_first_value(GRID_COLUMN_MAP, lower_case(Heading)).value_or(QString()));
    }
    const QList<GridRecord> Records = grid_records(Kinds, Context);
    // A shell without rows also leaves here: it has no headings, so no kinds and no records.
    if (Records.isEmpty()) {
        return {Shell, false};
    }
    TableShell Filled;
    Filled.Rows.append(Header);
    for (const GridRecord& Record : Records) {
        QStringList Row;
        for (const QString& Kind : Kinds) {
            // A known kind that the record lacks, such as "target" beside an indicator, gives an
            // empty cell, so each row has as many cells as the header.
            Row.append(Kind.isEmpty() ? QString() : Record.value(Kind));
        }
        Filled.Rows.append(Row);
    }
    // The count is signed and may go below zero. A header with 5 blank rows and 3 records gets 2
    // blank rows; with 8 records the count is -3, the loop does not run and the table grows past
    // its source size.
    for (qsizetype Blank = Shell.Rows.size() - 1 - Records.size(); Blank > 0; --Blank) {
        Filled.Rows.append(QStringList(Header.size(), QString()));
    }
    // Filled began as a default TableShell, so what should carry over from the source has to be
    // copied here by name.
    Filled.HasHeaderRow = true;
    Filled.ColumnWidths = Shell.ColumnWidths;
    Filled.ColumnAligns = Shell.ColumnAligns;
    Filled.IsEmptyGrid = false;
    return {Filled, true};
}

namespace import_document_builder {

void set_money_writer_source(MoneyWriterSource Source) {
    // An empty function must not be stored: calling it would throw, _money_writer would catch
    // that, and amounts would lose their currency format without any sign.
    current_money_writer_source() = Source ? std::move(Source) : MoneyWriterSource(&locale_money_writer);
}

MoneyWriter _money_writer() {
    try {
        // Only obtaining the writer is covered by the try. An exception thrown later, while an
        // amount is being written, reaches the caller.
        return current_money_writer_source()();
    } catch (...) {
        // The regional settings could not be read: plain whole amounts still say enough.
        return [](double Amount) { return import_section_map::_grouped_amount(Amount, true); };
    }
}

QString render_template_section(PlanItem& Item, const BuildContext& Context, BuildResult& Result) {
    // An item without a key gets the empty text here, which equals none of the keys below and so
    // falls through to the empty result. The comparisons are case-sensitive.
    const QString Key = Item.OrgKey.value_or(QString());
    const FactList& Facts = Context.Facts;
    if (Key == QLatin1String("team")) {
        return render_team(Facts, Context.NgoProfile);
    }
    if (Key == QLatin1String("legal status")) {
        return render_legal(Facts, Context.NgoProfile);
    }
    if (Key == QLatin1String("geographic coverage") || Key == QLatin1String("beneficiaries")) {
        return render_geography(Facts);
    }
    if (Key == QLatin1String("donor details")) {
        return render_donor_details(Facts);
    }
    if (Key == QLatin1String("budget")) {
        return render_budget(Context.Budget);
    }
    if (Key == QLatin1String("annexures")) {
        const auto [Html, Missing] = render_annexures(Facts, Context.NgoProfile, Context.GrantCall);
        for (const QString& Label : Missing) {
            Item.Notes.append(QStringLiteral("Required by the donor \u2014 not in your documents: ") + Label);
        }
        // The notes above are added in any case, but an item marked EMPTY keeps its marker and
        // reason. Otherwise two missing documents give the reason "2 document(s) required by the
        // donor are not in your profile".
        if (!Missing.isEmpty() && Item.Marker != MARKER_EMPTY) {
            Item.Marker = MARKER_REVIEW;
            Item.Reason = QString::number(Missing.size()) +
                          QStringLiteral(" document(s) required by the donor are not in your profile");
        }
        return Html;
    }
    if (Key == QLatin1String("cover letter")) {
        return render_cover_letter(Item.SourceId, Context, Result);
    }
    if (Key == QLatin1String("cover page")) {
        return Context.CoverPageHtml;
    }
    // The headings, gap and entry style are read from the context as they stand, so they have to
    // be set before this section is rendered.
    if (Key == CONTENTS_KEY) {
        return gap_spacer(Context.ContentsGapPt) + render_contents(Context.Headings, Context.ContentsEntryStyle);
    }
    return {};
}

PatternTable _pattern_table(const QList<std::pair<QString, QString>>& Rows) {
    PatternTable Table;
    for (const auto& [Pattern, Value] : Rows) {
        Table.append({unicode_pattern(Pattern), Value});
    }
    return Table;
}

// Row order decides between overlapping patterns: "baseline" also contains "line", a budget head
// pattern, and is read correctly only because its own row comes earlier. The callers here pass
// lower-cased text to suit the lower-case patterns.
std::optional<QString> _first_value(const PatternTable& Table, const QString& Text) {
    for (const auto& [Pattern, Value] : Table) {
        if (Pattern.match(Text).hasMatch()) {
            return Value;
        }
    }
    return std::nullopt;
}

// Blank pieces between or after separators are dropped, so "A; ;B;" gives "A" and "B", and an
// empty value gives an empty list.
QStringList _lines(const QString& Value) {
    QStringList Items;
    for (const QString& Piece : Value.split(QLatin1Char(';'))) {
        const QString Item = trim_unicode(Piece);
        if (!Item.isEmpty()) {
            Items.append(Item);
        }
    }
    return Items;
}

}  // namespace import_document_builder
