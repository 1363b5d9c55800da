// Building a new proposal from a catalogue template: the cover, the Contents page, the
// section headings with their guide lines, the visuals and the default header and footer.
#include "services/templates/template_proposal.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

#include "services/document/template_document.h"
#include "services/grant_call/grant_call_funding.h"
#include "services/templates/template_sections.h"
#include "services/visuals/template_visual_data.h"
#include "utils/clock.h"
#include "utils/html_escape.h"
#include "utils/text_patterns.h"

const QString GUIDE_COLOR = QStringLiteral("#6b7280");

namespace {

qint64 code_point_sum(const QString& Text) {
    qint64 Sum = 0;
    for (const char32_t CodePoint : Text.toUcs4()) {
        Sum += CodePoint;
    }
    return Sum;
}

// Two paragraphs in one cell: the small grey label above its value in bold.
QString cover_cell(const QString& Label, const QString& Value) {
    return QStringLiteral(
               "<td width=\"50%\" style=\"padding:4px 10px 6px 0px;\"><p style=\"margin:0px;\">"
               "<span style=\"font-size:8pt; color:") +
           GUIDE_COLOR + QStringLiteral(";\">") + html_escape(Label) +
           QStringLiteral("</span></p><p style=\"margin:0px;\"><span style=\"font-weight:700;\">") +
           html_escape(Value) + QStringLiteral("</span></p></td>");
}

QString or_placeholder(const QString& Value, const QString& Placeholder) {
    return Value.isEmpty() ? Placeholder : Value;
}

// Blocks joined with "\n", the empty ones left out.
QString join_blocks(const QStringList& Blocks) {
    QStringList Kept;
    for (const QString& Block : Blocks) {
        if (!Block.isEmpty()) {
            Kept.append(Block);
        }
    }
    return Kept.join(QLatin1Char('\n'));
}

}  // namespace

// ---- Visuals ------------------------------------------------------------------------------

VisualBuilder::VisualBuilder(const ProposalTemplate& Template, NGOProfile Profile, std::optional<GrantCall> GrantCall_,
                             ThemeDefinition Theme_, std::optional<ProposalBudget> Budget,
                             std::optional<VisualStore> Store_)
    : Store(Store_ ? std::move(*Store_) : VisualStore()),
      Theme(std::move(Theme_)),
      _seed(code_point_sum(Template.Id) + code_point_sum(Profile.NGOName)),
      _photos(template_document::_profile_photos(Profile).mid(0, MAX_PHOTOS_PER_PROPOSAL)),
      _profile(std::move(Profile)),
      _grant_call(std::move(GrantCall_)),
      _budget(std::move(Budget)) {}

QString VisualBuilder::html(const QString& Kind, int Offset) {
    const std::optional<VisualSpec> Spec =
        build_visual_spec(Kind, _seed + Offset, _profile, _grant_call, _budget, &_photos);
    if (!Spec) {
        return {};
    }
    const QString ImagePath = Store.render(*Spec, Theme).second;
    ++VisualCount;
    if (Spec->IsSample) {
        ++SampleVisualCount;
    }
    return visual_image_html(ImagePath, *Spec);
}

// ---- Sections -----------------------------------------------------------------------------

QString section_body_html(const TemplateSection& Section, int Index, VisualBuilder& Visuals) {
    const QString Guidance = Section.Guidance.isEmpty()
                                 ? QStringLiteral("write the ") + Section.Heading.toLower() +
                                       QStringLiteral(" here, or select it in Sections and click \u26a1 Generate")
                                 : Section.Guidance;
    QString Guide = GUIDE_TEMPLATE;
    Guide.replace(QStringLiteral("{Text}"), Guidance);
    QStringList Blocks{QStringLiteral("<p><span style=\"color:") + GUIDE_COLOR +
                       QStringLiteral("; font-style:italic;\">") + html_escape(Guide) + QStringLiteral("</span></p>")};
    for (qsizetype Position = 0; Position < Section.Visuals.size(); ++Position) {
        Blocks.append(Visuals.html(Section.Visuals[Position], Index * 10 + static_cast<int>(Position)));
    }
    return join_blocks(Blocks);
}

std::pair<QString, QString> default_header_footer(const NGOProfile& Profile,
                                                  const std::optional<GrantCall>& GrantCall_) {
    const QString Name = Profile.NGOName.trimmed();
    const QString Donor = GrantCall_ ? GrantCall_->DonorName.trimmed() : QString();
    return {
        Name.isEmpty() ? QStringLiteral("{title}") : Name + QStringLiteral("\t{title}"),
        Donor.isEmpty() ? QStringLiteral("Confidential") : QStringLiteral("Prepared for {donor} \u00b7 Confidential")};
}

// ---- Cover --------------------------------------------------------------------------------

QString template_document::_category_word(const ProposalTemplate& Template) {
    if (Template.IsFunderFormat() && !Template.Funder.isEmpty()) {
        static const QRegularExpression Cut = unicode_pattern(QStringLiteral("\\s*[(,]"));
        return Template.Funder.split(Cut).constFirst();
    }
    if (Template.Category == QStringLiteral("G")) {
        static const QRegularExpression Trailing = unicode_pattern(QStringLiteral("\\s+Proposal$"));
        return QString(Template.Name).remove(Trailing);
    }
    return {};
}

QString cover_html(const ProposalTemplate& Template, const NGOProfile& Profile,
                   const std::optional<GrantCall>& GrantCall_, const ThemeDefinition& Theme, const QString& Title,
                   VisualBuilder& Visuals, const std::optional<QDate>& Today) {
    const QString Accent = Theme.VisualPalette.value(0);
    const QString Deep = Theme.VisualPalette.value(1);
    const QString Donor =
        or_placeholder(GrantCall_ ? GrantCall_->DonorName : QString(), QStringLiteral("[Funder name]"));
    const QString Amount =
        or_placeholder(GrantCall_ ? funding_text(*GrantCall_) : QString(), QStringLiteral("[Amount requested]"));
    const QString Organisation = or_placeholder(Profile.NGOName, QStringLiteral("[Organisation name]"));
    // Month names in English, whatever the machine's language.
    const QString Date = QLocale::c().toString(Today.value_or(local_today()), QStringLiteral("MMMM yyyy"));
    QStringList KickerParts;
    for (const QString& Part : {Template.Kicker, template_document::_category_word(Template)}) {
        if (!Part.isEmpty()) {
            KickerParts.append(Part);
        }
    }
    const QString Kicker = KickerParts.join(QStringLiteral(" \u00b7 ")).toUpper();

    QStringList Blocks;
    Blocks.append(Visuals.html(VISUAL_COVER_ART, 0));
    Blocks.append(QStringLiteral("<p style=\"margin-top:14px;\"><span style=\"font-size:9pt; font-weight:700; color:") +
                  Accent + QStringLiteral(";\">") + html_escape(Kicker) + QStringLiteral("</span></p>"));
    Blocks.append(QStringLiteral("<p style=\"margin-top:4px; margin-bottom:12px;\"><span style=\"font-size:24pt; "
                                 "font-weight:700; color:") +
                  Deep + QStringLiteral(";\">") + html_escape(Title) + QStringLiteral("</span></p>"));
    Blocks.append(QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"0\" border=\"0\"><tr>") +
                  cover_cell(QStringLiteral("Submitted to"), Donor) +
                  cover_cell(QStringLiteral("Submitted by"), Organisation) + QStringLiteral("</tr><tr>") +
                  cover_cell(QStringLiteral("Amount requested"), Amount) + cover_cell(QStringLiteral("Date"), Date) +
                  QStringLiteral("</tr></table>"));
    if (Template.IsFunderFormat() && !Template.Funder.isEmpty()) {
        Blocks.append(QStringLiteral("<p style=\"margin-top:10px;\"><span style=\"font-size:8pt; color:") +
                      GUIDE_COLOR + QStringLiteral(";\">Prepared in the ") + html_escape(Template.Funder) +
                      QStringLiteral(" format</span></p>"));
    }
    return join_blocks(Blocks);
}

// ---- The whole document -------------------------------------------------------------------

TemplateBuild build_template_proposal(const ProposalTemplate& Template, const NGOProfile& Profile,
                                      const std::optional<GrantCall>& GrantCall_, const ThemeDefinition& Theme,
                                      const QString& Title, const std::optional<ProposalBudget>& Budget,
                                      const std::optional<VisualStore>& Store, const std::optional<QDate>& Today) {
    VisualBuilder Visuals(Template, Profile, GrantCall_, Theme, Budget, Store);
    TemplateBuild Build;
    QStringList Blocks;
    // The cover has no page break of its own: the Contents heading ends its page.
    Blocks.append(cover_html(Template, Profile, GrantCall_, Theme, Title, Visuals, Today));
    for (qsizetype Position = 0; Position < Template.Sections.size(); ++Position) {
        Build.SectionHeadings.append(
            section_heading_text(Template, static_cast<int>(Position) + 1, Template.Sections[Position]));
    }
    Blocks.append(QStringLiteral("<h1 style=\"") + PAGE_BREAK_STYLE + QStringLiteral("\">") + CONTENTS_HEADING +
                  QStringLiteral("</h1>"));
    Blocks.append(contents_table_html(Build.SectionHeadings));
    Blocks.append(Visuals.html(VISUAL_BAND_ART, 1));
    for (qsizetype Position = 0; Position < Template.Sections.size(); ++Position) {
        const int Index = static_cast<int>(Position) + 1;
        // Only the first section opens a new page, the one after the Contents page.
        const QString Style =
            Index == 1 ? QStringLiteral(" style=\"") + PAGE_BREAK_STYLE + QStringLiteral("\"") : QString();
        Blocks.append(QStringLiteral("<h1") + Style + QStringLiteral(">") +
                      html_escape(Build.SectionHeadings[Position]) + QStringLiteral("</h1>"));
        Blocks.append(section_body_html(Template.Sections[Position], Index, Visuals));
    }
    Build.Html = join_blocks(Blocks);
    Build.VisualCount = Visuals.VisualCount;
    Build.SampleVisualCount = Visuals.SampleVisualCount;
    Build.CustomSectionNames = custom_section_names(Template);
    std::tie(Build.HeaderText, Build.FooterText) = default_header_footer(Profile, GrantCall_);
    return Build;
}
