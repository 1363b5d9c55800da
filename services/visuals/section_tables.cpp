/*
 * Builds the HTML of a section's icon banner and of its starter tables, coloured from the theme's
 * palette. SectionTableFactory::create turns a table kind into a builder function; the builder
 * gathers plain-text rows from the profile and the grant call, or uses fixed bracketed prompts,
 * and hands them to data_table_html, which does all escaping and markup. Colours come from the
 * first two palette entries, with tints mixed by _mix_with_white. No state is kept beyond constant
 * tables.
 */
#include <QLocale>
#include <cmath>

#include "models/proposal.h"
#include "services/grant_call/grant_call_funding.h"
#include "services/visuals/section_visuals.h"
#include "utils/html_escape.h"
#include "utils/text_utils.h"

using namespace section_visuals;

namespace {

const QString FALLBACK_ACCENT = QStringLiteral("#2f6fed");
const QString FALLBACK_DEEP = QStringLiteral("#0d2a6b");
const QString UNREADABLE_MIX = QStringLiteral("#eef2f8");
// Shares of white: 0.93 turns the accent #2f6fed into the faint stripe #f0f5fe, and 0.7 turns the
// deep #0d2a6b into the border #b6bfd3.
constexpr double STRIPE_MIX = 0.93;
constexpr double BORDER_MIX = 0.7;

// Returns -1 for anything but an ASCII hex digit, which _mix_with_white takes as the sign of an
// unreadable colour.
int hex_digit(QChar Character) {
    const char16_t Code = Character.unicode();
    if (Code >= u'0' && Code <= u'9') {
        return Code - u'0';
    }
    if (Code >= u'a' && Code <= u'f') {
        return Code - u'a' + 10;
    }
    if (Code >= u'A' && Code <= u'F') {
        return Code - u'A' + 10;
    }
    return -1;
}

QString accent(const ThemeDefinition& Theme) {
    return Theme.VisualPalette.isEmpty() ? FALLBACK_ACCENT : Theme.VisualPalette.at(0);
}

// Falls back on its own, apart from accent(): a palette of one colour supplies the accent while
// the deep colour is still the fallback.
QString deep(const ThemeDefinition& Theme) {
    return Theme.VisualPalette.size() > 1 ? Theme.VisualPalette.at(1) : FALLBACK_DEEP;
}

// Text of nothing but white space counts as missing, and a value that is present is returned
// trimmed. The square brackets mark what the writer still has to fill in, the same form the fixed
// rows of the other tables use.
QString or_placeholder(const QString& Value, const QString& Placeholder) {
    const QString Trimmed = trim_unicode(Value);
    return Trimmed.isEmpty() ? QLatin1Char('[') + Placeholder + QLatin1Char(']') : Trimmed;
}

// Joins at most three districts, then state and country, leaving out whatever is empty. Four
// districts A to D give "A, B, C …, State, Country", the ellipsis standing for the rest. With
// nothing known the result is empty and at_a_glance_rows shows its placeholder.
QString location(const NGOProfile& Profile) {
    QStringList Parts;
    if (!Profile.Districts.isEmpty()) {
        QString Districts = Profile.Districts.mid(0, 3).join(QStringLiteral(", "));
        if (Profile.Districts.size() > 3) {
            Districts += QStringLiteral(" \u2026");
        }
        Parts.append(Districts);
    }
    for (const QString* Part : {&Profile.State, &Profile.Country}) {
        if (!Part->isEmpty()) {
            Parts.append(*Part);
        }
    }
    return Parts.join(QStringLiteral(", "));
}

QList<QStringList> at_a_glance_rows(const NGOProfile& Profile, const std::optional<GrantCall>& GrantCall_) {
    // Without a call, a default-constructed one stands in, so the rows below need no separate
    // branch and its empty fields end up as placeholders.
    const GrantCall Call = GrantCall_.value_or(GrantCall());
    // The call's focus areas win as a whole over the profile's; the two lists are never merged.
    const QString FocusAreas = (Call.FocusAreas.isEmpty() ? Profile.FocusAreas : Call.FocusAreas).join(", ");
    // The month abbreviation is English whatever the user's region.
    const QString Deadline =
        Call.Deadline ? QLocale::c().toString(*Call.Deadline, QStringLiteral("dd MMM yyyy")) : QString();
    return {
        {QStringLiteral("\U0001F3DB\uFE0F Organisation"),
         or_placeholder(Profile.NGOName, QStringLiteral("Organisation name"))},
        {QStringLiteral("\U0001F91D Funder"), or_placeholder(Call.DonorName, QStringLiteral("Funder name"))},
        {QStringLiteral("\U0001F4B0 Amount requested"),
         or_placeholder(funding_text(Call), QStringLiteral("Amount requested"))},
        {QStringLiteral("\U0001F4CD Location"), or_placeholder(location(Profile), QStringLiteral("Project location"))},
        {QStringLiteral("\U0001F3AF Focus areas"), or_placeholder(FocusAreas, QStringLiteral("Focus areas"))},
        {QStringLiteral("\u23F1\uFE0F Duration"), QStringLiteral("[Project duration]")},
        {QStringLiteral("\U0001F4C5 Submission deadline"), or_placeholder(Deadline, QStringLiteral("Deadline"))},
    };
}

QList<QStringList> team_rows(const NGOProfile& Profile) {
    QList<QStringList> Rows;
    for (const TeamMember& Member : Profile.TeamMembers) {
        // The limit counts rows taken, not members looked at, so unnamed members skipped below do
        // not use up one of the eight places.
        if (Rows.size() == 8) {
            break;
        }
        if (!Member.Name.isEmpty()) {
            Rows.append(
                {Member.Name, Member.Role.isEmpty() ? QStringLiteral("[Role]") : Member.Role, Member.MemberType});
        }
    }
    return Rows;
}

QString at_a_glance_table(const NGOProfile& Profile, const std::optional<GrantCall>& Call,
                          const ThemeDefinition& Theme) {
    return data_table_html(QStringLiteral("At a glance"), {QStringLiteral("Item"), QStringLiteral("Detail")},
                           at_a_glance_rows(Profile, Call), Theme);
}

// The unnamed parameters are there because every builder must have the one signature that
// TABLE_BUILDERS stores; this table's rows are the same for every profile and call.
QString beneficiaries_table(const NGOProfile&, const std::optional<GrantCall>&, const ThemeDefinition& Theme) {
    return data_table_html(
        QStringLiteral("Beneficiary groups"),
        {QStringLiteral("\U0001F465 Group"), QStringLiteral("Number"), QStringLiteral("How they benefit")},
        {{QStringLiteral("[Primary group]"), QStringLiteral("[Number]"), QStringLiteral("[Main benefit]")},
         {QStringLiteral("[Secondary group]"), QStringLiteral("[Number]"), QStringLiteral("[Main benefit]")},
         {QStringLiteral("[Indirect beneficiaries]"), QStringLiteral("[Number]"), QStringLiteral("[Main benefit]")}},
        Theme);
}

QString indicators_table(const NGOProfile&, const std::optional<GrantCall>&, const ThemeDefinition& Theme) {
    return data_table_html(
        QStringLiteral("Indicator framework"),
        {QStringLiteral("\U0001F4CF Indicator"), QStringLiteral("Baseline"), QStringLiteral("Target"),
         QStringLiteral("Means of verification"), QStringLiteral("Frequency")},
        {{QStringLiteral("[Output indicator]"), QStringLiteral("[Baseline]"), QStringLiteral("[Target]"),
          QStringLiteral("[Attendance registers]"), QStringLiteral("Monthly")},
         {QStringLiteral("[Outcome indicator]"), QStringLiteral("[Baseline]"), QStringLiteral("[Target]"),
          QStringLiteral("[Baseline / endline survey]"), QStringLiteral("Mid & end")},
         {QStringLiteral("[Impact indicator]"), QStringLiteral("[Baseline]"), QStringLiteral("[Target]"),
          QStringLiteral("[Independent evaluation]"), QStringLiteral("End of project")}},
        Theme);
}

QString activities_table(const NGOProfile&, const std::optional<GrantCall>&, const ThemeDefinition& Theme) {
    return data_table_html(
        QStringLiteral("Key activities"),
        {QStringLiteral("\U0001F6E0\uFE0F Activity"), QStringLiteral("Who leads"), QStringLiteral("Output")},
        {{QStringLiteral("[Activity 1]"), QStringLiteral("[Team / partner]"), QStringLiteral("[Output]")},
         {QStringLiteral("[Activity 2]"), QStringLiteral("[Team / partner]"), QStringLiteral("[Output]")},
         {QStringLiteral("[Activity 3]"), QStringLiteral("[Team / partner]"), QStringLiteral("[Output]")}},
        Theme);
}

// The one builder here that can return an empty string: without a named member team_rows is empty,
// and data_table_html then writes neither title nor header.
QString team_table(const NGOProfile& Profile, const std::optional<GrantCall>&, const ThemeDefinition& Theme) {
    return data_table_html(QStringLiteral("Our team"),
                           {QStringLiteral("\U0001F9D1 Name"), QStringLiteral("Role"), QStringLiteral("Type")},
                           team_rows(Profile), Theme);
}

// A new table needs its builder above and an entry here; create() finds builders through this
// table alone.
const KindTable<TableBuilder> TABLE_BUILDERS = {
    {TABLE_AT_A_GLANCE, &at_a_glance_table},
    {TABLE_BENEFICIARIES, &beneficiaries_table},
    {TABLE_INDICATORS, &indicators_table},
    {TABLE_ACTIVITIES, &activities_table},
    {TABLE_TEAM, &team_table},
};

}  // namespace

namespace section_visuals {

// Moves each channel towards 255 by Amount, where 0 keeps the colour and 1 gives white; values
// between keep the result within two hex digits. An empty colour is read as the fallback accent.
// Fewer than six digits, as in "#abc", or a character that is not hex gives UNREADABLE_MIX, and
// anything after the sixth digit is ignored.
QString _mix_with_white(const QString& HexColor, double Amount) {
    QString Digits = HexColor.isEmpty() ? FALLBACK_ACCENT : HexColor;
    while (Digits.startsWith(u'#')) {
        Digits.remove(0, 1);
    }
    if (Digits.size() < 6) {
        return UNREADABLE_MIX;
    }
    QString Mixed = QStringLiteral("#");
    for (int Channel = 0; Channel < 3; ++Channel) {
        const int High = hex_digit(Digits.at(2 * Channel));
        const int Low = hex_digit(Digits.at(2 * Channel + 1));
        if (High < 0 || Low < 0) {
            return UNREADABLE_MIX;
        }
        const double Value = High * 16 + Low;
        // nearbyint takes an exact half to the even neighbour (178.5 -> 178).
        const int Result = static_cast<int>(std::nearbyint(Value + (255.0 - Value) * Amount));
        // Padding to two digits keeps the colour at six: a channel of 5 must be written "05".
        Mixed += QStringLiteral("%1").arg(Result, 2, 16, QLatin1Char('0'));
    }
    return Mixed;
}

}  // namespace section_visuals

QString icon_banner_html(const QString& SectionName, const SectionVisualPlan& Plan, const ThemeDefinition& Theme) {
    const QString Accent = accent(Theme);
    return QStringLiteral(
               "<table width=\"100%\" cellspacing=\"0\" cellpadding=\"8\" border=\"0\" "
               "style=\"margin-top:8px; margin-bottom:10px;\"><tr>"
               "<td width=\"44\" align=\"center\" valign=\"middle\" bgcolor=\"%1\">"
               "<span style=\"font-size:16pt; color:#ffffff;\">%2</span></td>"
               "<td valign=\"middle\" bgcolor=\"%3\"><span style=\"font-weight:700; color:%4;\">%5</span><br>"
               "<span style=\"font-size:9pt; color:#5a6576;\">%6</span></td></tr></table>")
        .arg(Accent, Plan.Icon, _mix_with_white(Accent), deep(Theme), html_escape(SectionName),
             html_escape(Plan.Tagline));
}

// Expects plain text: title, headings and cells are escaped here, so a caller that escapes first
// would show the entities to the reader. Rows are written with as many cells as they hold and are
// not matched to Header, so both must have the same length for the columns to line up.
QString data_table_html(const QString& Title, const QStringList& Header, const QList<QStringList>& Rows,
                        const ThemeDefinition& Theme) {
    if (Rows.isEmpty()) {
        return QString();
    }
    const QString Deep = deep(Theme);
    const QString Stripe = _mix_with_white(accent(Theme), STRIPE_MIX);
    QString Html;
    if (!Title.isEmpty()) {
        Html += QStringLiteral(
                    "<p style=\"margin-top:6px; margin-bottom:4px;\"><span style=\"font-weight:700; "
                    "color:%1;\">%2</span></p>")
                    .arg(Deep, html_escape(Title));
    }
    Html += QStringLiteral(
                "<table width=\"100%\" cellspacing=\"0\" cellpadding=\"6\" border=\"1\" "
                "style=\"border-color:%1; border-collapse:collapse; margin-bottom:10px;\"><tr>")
                .arg(_mix_with_white(Deep, BORDER_MIX));
    for (const QString& Heading : Header) {
        Html += QStringLiteral("<td bgcolor=\"%1\"><span style=\"font-weight:700; color:#ffffff;\">%2</span></td>")
                    .arg(Deep, html_escape(Heading));
    }
    Html += QStringLiteral("</tr>");
    for (qsizetype Index = 0; Index < Rows.size(); ++Index) {
        // Counting from zero, the odd rows are tinted: the first row under the header stays plain,
        // the second is striped. The colour is set on each cell, so the opening tag is made once
        // per row.
        const QString Cell =
            Index % 2 == 1 ? QStringLiteral("<td bgcolor=\"") + Stripe + QStringLiteral("\">") : QStringLiteral("<td>");
        Html += QStringLiteral("<tr>");
        for (const QString& Text : Rows.at(Index)) {
            Html += Cell + html_escape(Text) + QStringLiteral("</td>");
        }
        Html += QStringLiteral("</tr>");
    }
    return Html + QStringLiteral("</table>");
}

// Returns a null pointer for a kind without a table, so the result must be tested before it is
// called.
TableBuilder SectionTableFactory::create(const QString& Kind) {
    const TableBuilder* Builder = TABLE_BUILDERS.find(Kind);
    return Builder == nullptr ? nullptr : *Builder;
}
