/*
 * Fills in the labelled fields of a donor's form from what is known about the organisation and the
 * call. _fill_label_field cuts the label out of the item and passes it to label_value, which finds
 * the first matching row of the label table and lets resolve_key turn that row's key into a value.
 * An absent value travels back as nullopt, and the label is then noted in the BuildResult under
 * its section. The order of the table rows is part of the logic.
 */
#include "services/import/import_profile_sections.h"

#include <QLocale>
#include <QRegularExpression>

#include "services/import/import_outline_records.h"
#include "services/import/import_section_map.h"
#include "utils/text_utils.h"

using namespace import_document_builder;

namespace {

// Key is either the name of a fact or, with a leading "@", a value that resolve_key works out
// itself.
struct LabelRow {
    QRegularExpression Pattern;
    QString Key;
};

const QString TODAY_KEY = QStringLiteral("@today");
const QString CERT_KEY_PREFIX = QStringLiteral("@cert:");

// Searched in the lower-cased label; the first row found decides. The e-mail and website
// rows stand before the address row, so "E-mail address" and "Website address" get their
// own value rather than the postal address.
const QList<LabelRow>& LABEL_MAP() {
    // Built once, on the first call, so the patterns are not compiled again for each label. New
    // rows need care with their place: "Date of registration" must meet the registration date row
    // before the general date row, or it would get today's date.
    static const QList<LabelRow> Rows = [] {
        const QList<std::pair<const char*, const char*>> Table = {
            {"name of (?:the )?(?:organi[sz]ation|ngo|applicant|institution)|organi[sz]ation name|applicant "
             "name|ngo name",
             "NGOName"},
            {"darpan", "DarpanId"},
            {"registration (?:no|number)|reg\\.? no", "RegistrationNumber"},
            {"registration date|date of registration", "RegistrationDate"},
            {"(?:legal )?status|type of (?:organi[sz]ation|registration)|registered as", "RegistrationType"},
            {"year of (?:establishment|registration)|established|founded", "EstablishedYear"},
            {"e-?mail", "Email"},
            {"website|web site|\\burl\\b", "Website"},
            {"\\baddress\\b", "Address"},
            {"phone|mobile|telephone|contact (?:no|number)", "Phone"},
            {"project title|title of (?:the )?project|name of (?:the )?project", "@title"},
            {"amount requested|grant amount|requested amount|amount sought|budget requested", "GrantCall.MaxFunding"},
            {"donor|funding agency|submitted to", "GrantCall.DonorName"},
            {"contact person|authori[sz]ed (?:signatory|person)|name of (?:the )?(?:head|chief "
             "functionary|ceo|director)",
             "@signatory"},
            {"designation", "@signatory_role"},
            {"\\bstate\\b", "State"},
            {"district", "Districts"},
            {"annual (?:budget|turnover)", "AnnualBudget"},
            {"\\bdated?\\b", "@today"},
            {"\\bpan\\b", "@cert:PAN"},
            {"12a", "@cert:12A"},
            {"80g", "@cert:80G"},
            {"fcra", "@cert:FCRA"},
            {"csr", "@cert:CSR-1"},
            {"focus areas?|thematic area|sector", "FocusAreas"},
            {"mission", "Mission"},
            {"vision", "VisionValues"},
        };
        QList<LabelRow> Built;
        for (const auto& [Pattern, Key] : Table) {
            Built.append({unicode_pattern(QString::fromUtf8(Pattern)), QString::fromUtf8(Key)});
        }
        return Built;
    }();
    return Rows;
}

// A date label that names some other date than the day of writing ("Project start date",
// "Date of birth"): today's date would be a wrong answer, so it stays for the user.
const QRegularExpression& OTHER_DATE_PATTERN() {
    static const QRegularExpression Pattern =
        unicode_pattern(QStringLiteral("\\b(?:start|end|birth|expiry|completion|commencement|closing|due|"
                                       "establishment|incorporation|validity|issue)\\b"));
    return Pattern;
}

// Accepts the full-width colon of East Asian text as well as the ordinary one.
const QRegularExpression& LABEL_COLON_PATTERN() {
    static const QRegularExpression Pattern = unicode_pattern(QStringLiteral("[:\uFF1A]"));
    return Pattern;
}

// The order is a ranking that _signatory follows, and the words must be lower case because they
// are searched in a lower-cased role.
const QStringList SIGNATORY_ROLE_WORDS = {
    QStringLiteral("director"), QStringLiteral("secretary"), QStringLiteral("chairperson"),
    QStringLiteral("chairman"), QStringLiteral("president"), QStringLiteral("ceo"),
};

// Turns an empty text into nullopt, so that a known but blank fact is reported as unresolved like
// a missing one.
std::optional<QString> non_empty(const QString& Text) {
    return Text.isEmpty() ? std::nullopt : std::optional<QString>(Text);
}

std::optional<QString> certificate_number(const BuildContext& Context, const QString& Type) {
    if (!Context.NgoProfile) {
        return std::nullopt;
    }
    for (const LegalCertificate& Certificate : Context.NgoProfile->LegalCertificates) {
        // An entry without a number is passed over, so a later one of the same type can still
        // answer. The type must match exactly, including case, so the table keys have to spell it
        // as the profile does.
        if (Certificate.CertType == Type && !Certificate.Number.isEmpty()) {
            return Certificate.Number;
        }
    }
    return std::nullopt;
}

std::optional<QString> resolve_key(const QString& Key, const QString& LowerLabel, const BuildContext& Context) {
    if (Key == QLatin1String("@title")) {
        const QString Title = fact_value(Context.Facts, QStringLiteral("GrantCall.Title"));
        // The call's own title comes first; the proposal's title is used only when that fact is
        // empty.
        return non_empty(Title.isEmpty() ? Context.ProposalTitle : Title);
    }
    if (Key == TODAY_KEY) {
        // "project start date" reaches this point through the general date row and is turned away
        // by the word "start".
        if (OTHER_DATE_PATTERN().match(LowerLabel).hasMatch()) {
            return std::nullopt;
        }
        // The C locale keeps the digits and layout independent of the user's language. The fifth
        // of March starts with 05/03 when the day comes first and with 03/05 otherwise.
        return QLocale::c().toString(Context.Today,
                                     Context.IsDayFirst ? QStringLiteral("dd/MM/yyyy") : QStringLiteral("MM/dd/yyyy"));
    }
    if (Key == QLatin1String("@signatory")) {
        return non_empty(_signatory(Context.NgoProfile).first);
    }
    if (Key == QLatin1String("@signatory_role")) {
        return non_empty(_signatory(Context.NgoProfile).second);
    }
    if (Key.startsWith(CERT_KEY_PREFIX)) {
        // What follows the prefix is the certificate type: "@cert:PAN" looks for "PAN".
        return certificate_number(Context, Key.mid(CERT_KEY_PREFIX.size()));
    }
    // Any key not handled above is taken as a fact name.
    return non_empty(fact_value(Context.Facts, Key));
}

}  // namespace

std::optional<QString> label_value(const QString& Label, const BuildContext& Context) {
    // The table's patterns are written in lower case, and resolve_key needs the same lowered label
    // for its date check.
    const QString Lower = lower_case(Label);
    for (const LabelRow& Row : LABEL_MAP()) {
        if (Row.Pattern.match(Lower).hasMatch()) {
            // The first matching row is final even when it has no value; later rows are not tried.
            // "Contact person phone" therefore asks for the phone number, because that row stands
            // before the contact person row.
            return resolve_key(Row.Key, Lower, Context);
        }
    }
    return std::nullopt;
}

namespace import_document_builder {

std::pair<QString, QString> _signatory(const std::optional<NGOProfile>& Profile) {
    if (!Profile) {
        return {};
    }
    // Roles are the outer loop, so a director anywhere in the team is chosen before a secretary
    // listed first. Within one role the order of the team decides. The word may be part of a
    // longer role, such as "Executive Director".
    for (const QString& Word : SIGNATORY_ROLE_WORDS) {
        for (const TeamMember& Member : Profile->TeamMembers) {
            if (!Member.Name.isEmpty() && lower_case(Member.Role).contains(Word)) {
                return {Member.Name, Member.Role};
            }
        }
    }
    return {};
}

QString _fill_label_field(const BodyItem& Item, const BuildContext& Context, const QString& SourceId,
                          BuildResult& Result) {
    const QString Text = Item.Text.value_or(QString());
    // Takes what stands before the first colon, so "Phone: ____" gives "Phone" and the blank line
    // is dropped. A text without a colon is a label as a whole.
    const QString Label = trim_unicode(Text.section(LABEL_COLON_PATTERN(), 0, 0));
    const std::optional<QString> Value = label_value(Label, Context);
    if (!Value) {
        // The index operator creates the section's list the first time a label is missing.
        Result.UnresolvedLabels[SourceId].append(Label);
    }
    // An unresolved field still gets its label and colon, leaving the place open for the user.
    return _p(Label + QStringLiteral(": ") + Value.value_or(QString()), Item.Style, Item.Align);
}

}  // namespace import_document_builder
