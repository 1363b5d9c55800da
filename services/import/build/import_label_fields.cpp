/*
 * Answers the label lines of a form, such as "Phone: ____", from the organisation's data. The
 * label before the colon is lower-cased and matched against a table that gives a key; the key is
 * then looked up among the build's facts or, when it starts with "@", worked out from the profile,
 * the date or the title. A label without a value is recorded in the build's result, and its line
 * still stands in the document. The context is only read here; the result's unresolved labels are
 * the one thing changed.
 */
#include "services/import/build/import_profile_sections.h"
#include "utils/text_patterns.h"

#include <QLocale>
#include <QRegularExpression>

#include "services/import/base/import_kinds.h"
#include "services/import/outline/import_outline_records.h"
#include "services/profile/import_section_map.h"
#include "utils/text_utils.h"

using namespace import_document_builder;

namespace {

// Keys with "@" name no fact: resolve_key has a branch for each, so a new one in LABEL_MAP needs
// its branch there, or it would be looked up in Facts as it stands.
const QString TODAY_KEY = QStringLiteral("@today");
const QString CERT_KEY_PREFIX = QStringLiteral("@cert:");

// Searched in the lower-cased label; the first row found decides. The e-mail and website
// rows stand before the address row, so "E-mail address" and "Website address" get their
// own value rather than the postal address.
const PatternTable LABEL_MAP = _pattern_table({
    {QStringLiteral("name of (?:the )?(?:organi[sz]ation|ngo|applicant|institution)|organi[sz]ation name|applicant "
                    "name|ngo name"),
     QStringLiteral("NGOName")},
    {QStringLiteral("darpan"), QStringLiteral("DarpanId")},
    {QStringLiteral("registration (?:no|number)|reg\\.? no"), QStringLiteral("RegistrationNumber")},
    {QStringLiteral("registration date|date of registration"), QStringLiteral("RegistrationDate")},
    {QStringLiteral("(?:legal )?status|type of (?:organi[sz]ation|registration)|registered as"),
     QStringLiteral("RegistrationType")},
    {QStringLiteral("year of (?:establishment|registration)|established|founded"), QStringLiteral("EstablishedYear")},
    {QStringLiteral("e-?mail"), QStringLiteral("Email")},
    {QStringLiteral("website|web site|\\burl\\b"), QStringLiteral("Website")},
    {QStringLiteral("\\baddress\\b"), QStringLiteral("Address")},
    {QStringLiteral("phone|mobile|telephone|contact (?:no|number)"), QStringLiteral("Phone")},
    {QStringLiteral("project title|title of (?:the )?project|name of (?:the )?project"), QStringLiteral("@title")},
    {QStringLiteral("amount requested|grant amount|requested amount|amount sought|budget requested"),
     QStringLiteral("GrantCall.MaxFunding")},
    {QStringLiteral("donor|funding agency|submitted to"), QStringLiteral("GrantCall.DonorName")},
    {QStringLiteral("contact person|authori[sz]ed (?:signatory|person)|name of (?:the )?(?:head|chief "
                    "functionary|ceo|director)"),
     QStringLiteral("@signatory")},
    {QStringLiteral("designation"), QStringLiteral("@signatory_role")},
    {QStringLiteral("\\bstate\\b"), QStringLiteral("State")},
    {QStringLiteral("district"), QStringLiteral("Districts")},
    {QStringLiteral("annual (?:budget|turnover)"), QStringLiteral("AnnualBudget")},
    {QStringLiteral("\\bdated?\\b"), QStringLiteral("@today")},
    {QStringLiteral("\\bpan\\b"), QStringLiteral("@cert:PAN")},
    {QStringLiteral("12a"), QStringLiteral("@cert:12A")},
    {QStringLiteral("80g"), QStringLiteral("@cert:80G")},
    {QStringLiteral("fcra"), QStringLiteral("@cert:FCRA")},
    {QStringLiteral("csr"), QStringLiteral("@cert:CSR-1")},
    {QStringLiteral("focus areas?|thematic area|sector"), QStringLiteral("FocusAreas")},
    {QStringLiteral("mission"), QStringLiteral("Mission")},
    {QStringLiteral("vision"), QStringLiteral("VisionValues")},
});

// A date label that names some other date than the day of writing ("Project start date",
// "Date of birth"): today's date would be a wrong answer, so it stays for the user.
const QRegularExpression OTHER_DATE_PATTERN =
    unicode_pattern(QStringLiteral("\\b(?:start|end|birth|expiry|completion|commencement|closing|due|"
                                   "establishment|incorporation|validity|issue)\\b"));

// Matches the plain colon and the full-width one, so a form typed with either splits into label
// and blank the same way.
const QRegularExpression LABEL_COLON_PATTERN = unicode_pattern(QStringLiteral("[:\uFF1A]"));

// In order of preference, and in lower case because they are searched in the lower-cased role.
const QStringList SIGNATORY_ROLE_WORDS = {
    QStringLiteral("director"), QStringLiteral("secretary"), QStringLiteral("chairperson"),
    QStringLiteral("chairman"), QStringLiteral("president"), QStringLiteral("ceo"),
};

// Turns an empty text into no value, so that a fact left blank counts as unresolved and is not
// written as an answer.
std::optional<QString> non_empty(const QString& Text) {
    return Text.isEmpty() ? std::nullopt : std::optional<QString>(Text);
}

// The first certificate of exactly this type that has a number; one with a blank number is passed
// over, so a later entry of the same type can still answer.
std::optional<QString> certificate_number(const BuildContext& Context, const QString& Type) {
    if (!Context.NgoProfile) {
        return std::nullopt;
    }
    for (const LegalCertificate& Certificate : Context.NgoProfile->LegalCertificates) {
        if (Certificate.CertType == Type && !Certificate.Number.isEmpty()) {
            return Certificate.Number;
        }
    }
    return std::nullopt;
}

// Takes the label as well as the key because "@today" depends on its wording. The "@" branches
// come first; whatever is left is a fact's name.
std::optional<QString> resolve_key(const QString& Key, const QString& LowerLabel, const BuildContext& Context) {
    if (Key == QLatin1String("@title")) {
        // A donor's form carries its own title or its file's name, never the project's.
        const QString Title = fact_value(Context.Facts, QStringLiteral("GrantCall.Title"));
        // The call's title comes first. When it is empty, a proposal or outline falls back on
        // ProposalTitle, while a template yields no value and its label stays open.
        return non_empty(Title.isEmpty() && Context.Kind != KIND_TEMPLATE ? Context.ProposalTitle : Title);
    }
    if (Key == TODAY_KEY) {
        // "Project start date" reaches this key through the word "date", and "start" then turns it
        // down. "Registration date" does not come this far, as an earlier row of the table takes
        // it.
        if (OTHER_DATE_PATTERN.match(LowerLabel).hasMatch()) {
            return std::nullopt;
        }
        // The C locale keeps the digits and separators the same on every machine: 5 March 2025
        // gives "05/03/2025" day first and "03/05/2025" month first.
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
        // What follows the prefix is the certificate type itself: "@cert:CSR-1" looks for "CSR-1".
        return certificate_number(Context, Key.mid(CERT_KEY_PREFIX.size()));
    }
    return non_empty(fact_value(Context.Facts, Key));
}

}  // namespace

// True for the labels of the amount and donor rows. A project title label gives false, since its
// key is "@title" even though the value may come from the call. An unknown label gives an empty
// key and so false.
bool is_call_label(const QString& Label) {
    return _first_value(LABEL_MAP, lower_case(Label)).value_or(QString()).startsWith(QStringLiteral("GrantCall."));
}

// No value means either that no row knows the label or that the data for its key is missing; the
// caller can't tell which.
std::optional<QString> label_value(const QString& Label, const BuildContext& Context) {
    const QString Lower = lower_case(Label);
    const std::optional<QString> Key = _first_value(LABEL_MAP, Lower);
    return Key ? resolve_key(*Key, Lower, Context) : std::nullopt;
}

namespace import_document_builder {

// Name and role come from the same team member, so the "@signatory" and "@signatory_role" answers
// agree. Both are empty without a profile or a match.
std::pair<QString, QString> _signatory(const std::optional<NGOProfile>& Profile) {
    if (!Profile) {
        return {};
    }
    // The words form the outer loop, so rank beats list order: with a secretary listed first and
    // an "Executive Director" second, the director is chosen. Members without a name are skipped.
    for (const QString& Word : SIGNATORY_ROLE_WORDS) {
        for (const TeamMember& Member : Profile->TeamMembers) {
            if (!Member.Name.isEmpty() && lower_case(Member.Role).contains(Word)) {
                return {Member.Name, Member.Role};
            }
        }
    }
    return {};
}

// Rebuilds the line as label, colon, space and value in the item's own style and alignment.
// SourceId says under which section a label without a value is recorded.
QString _fill_label_field(const BodyItem& Item, const BuildContext& Context, const QString& SourceId,
                          BuildResult& Result) {
    const QString Text = Item.Text.value_or(QString());
    // Cuts at the first colon, so later colons stay out of the label; a text without one is taken
    // whole as the label.
    const QString Label = trim_unicode(Text.section(LABEL_COLON_PATTERN, 0, 0));
    // The label as the donor set it, up to its colon: a French label keeps the no-break
    // space before it ("Nom de l’organisation : ").
    const qsizetype ColonAt = Text.indexOf(LABEL_COLON_PATTERN);
    // Stands for a text without a colon, which gets one here.
    QString Head = Label + QLatin1Char(':');
    if (ColonAt >= 0) {
        const qsizetype LabelEnd = trim_end_unicode(Text.left(ColonAt)).size();
        QString Spacing = Text.mid(LabelEnd, ColonAt - LabelEnd);
        // Ordinary spaces before the colon go and other spacing stays: "Phone  :" becomes
        // "Phone:". A full-width colon is written back as a plain one.
        Spacing.remove(QLatin1Char(' '));
        Head = Label + Spacing + QLatin1Char(':');
    }
    const std::optional<QString> Value = label_value(Label, Context);
    if (!Value) {
        // Stored without its colon and in the order met; a label met twice in a section is listed
        // twice.
        Result.UnresolvedLabels[SourceId].append(Label);
        // A line to write or sign on stays a line, for the pen.
        static const QRegularExpression Line = unicode_pattern(QStringLiteral("_{3,}"));
        // Looks behind the first colon, so underscores in the label don't count. "Place: ____"
        // keeps its four underscores, while one or two are too few to count as a line.
        const QRegularExpressionMatch Rule = Line.match(Text.section(LABEL_COLON_PATTERN, 1));
        if (Rule.hasMatch()) {
            return _p(Head + QLatin1Char(' ') + Rule.captured(), Item.Style, Item.Align);
        }
    }
    // Also reached without a value, when there is no line to keep: the label then stands with its
    // colon and nothing after it.
    return _p(Head + QLatin1Char(' ') + Value.value_or(QString()), Item.Style, Item.Align);
}

}  // namespace import_document_builder
