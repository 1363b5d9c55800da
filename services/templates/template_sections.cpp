#include "services/templates/template_sections.h"

#include <algorithm>

#include "models/proposal.h"
#include "models/proposal_template.h"
#include "services/document/proposal_sections.h"
#include "utils/text_utils.h"

QString section_heading_text(const ProposalTemplate& Template, int Index, const TemplateSection& Section) {
    if (Template.HasFunderNumbering()) {
        return Section.Number.isEmpty() ? Section.Heading
                                        : trim_unicode(Section.Number + QLatin1Char(' ') + Section.Heading);
    }
    return QString::number(Index) + QStringLiteral(". ") + Section.Heading;
}

bool is_standard_section(const QString& Name) {
    for (const SectionDefinition& Standard : STANDARD_SECTIONS) {
        if (is_same_section(Name, Standard.Name)) {
            return true;
        }
        for (const QString& Sub : Standard.SubSections) {
            if (is_same_section(Name, Sub)) {
                return true;
            }
        }
    }
    return false;
}

QStringList custom_section_names(const ProposalTemplate& Template) {
    QStringList Names;
    const bool IsNumberedByFunder = Template.HasFunderNumbering();
    for (qsizetype Index = 0; Index < Template.Sections.size(); ++Index) {
        const TemplateSection& Section = Template.Sections.at(Index);
        const QString HeadingText = section_heading_text(Template, static_cast<int>(Index + 1), Section);
        if (is_standard_section(HeadingText)) {
            continue;
        }
        const QString Name = IsNumberedByFunder ? HeadingText : Section.Heading;
        if (std::none_of(Names.cbegin(), Names.cend(),
                         [&Name](const QString& Listed) { return is_same_section(Name, Listed); })) {
            Names.append(Name);
        }
    }
    return Names;
}

QString section_guidance(const ProposalTemplate& Template, const QString& SectionName) {
    for (qsizetype Index = 0; Index < Template.Sections.size(); ++Index) {
        const TemplateSection& Section = Template.Sections.at(Index);
        if (!is_same_section(SectionName, section_heading_text(Template, static_cast<int>(Index + 1), Section)) &&
            !is_same_section(SectionName, Section.Heading)) {
            continue;
        }
        QString Text = QStringLiteral("This proposal follows the \"") + Template.Name + QStringLiteral("\" format");
        if (!Template.Funder.isEmpty()) {
            Text += QStringLiteral(" (") + Template.Funder + QLatin1Char(')');
        }
        Text += QLatin1Char('.');
        if (!Section.Guidance.isEmpty()) {
            Text += QStringLiteral(" The \"") + Section.Heading + QStringLiteral("\" section must cover: ") +
                    Section.Guidance + QLatin1Char('.');
        }
        return Text;
    }
    return QString();
}
