/*
 * Checks the three questions asked about a template's sections: the text of a heading, which
 * sections are not standard ones, and what guidance belongs to a section name. template_of()
 * builds a small template around the given sections, and the tests compare whole results,
 * including the blanks, so that a change in numbering or name matching is seen at once.
 */
#include <gtest/gtest.h>

#include "models/proposal_template.h"
#include "services/templates/template_sections.h"

namespace {

// Name and kind stay fixed, since the guidance sentence quotes the name. An empty funder stands
// for a template that names none.
ProposalTemplate template_of(const QList<TemplateSection>& Sections, const QString& Funder = QString()) {
    ProposalTemplate Template(QStringLiteral("t1"), 1, QStringLiteral("Village Water"), QStringLiteral("water"),
                              TEMPLATE_KIND_BEST_PRACTICE);
    Template.Funder = Funder;
    Template.Sections = Sections;
    return Template;
}

// Hands each section its place counted from 1, whatever the numbering. Whether that place appears
// in the text is left to section_heading_text(), which looks at the whole template.
QStringList heading_texts(const ProposalTemplate& Template) {
    QStringList Texts;
    for (qsizetype Index = 0; Index < Template.Sections.size(); ++Index) {
        Texts.append(section_heading_text(Template, static_cast<int>(Index + 1), Template.Sections.at(Index)));
    }
    return Texts;
}

}  // namespace

TEST(TemplateSections, HeadingTextsRunningOrFunderNumbers) {
    const ProposalTemplate Running =
        template_of({TemplateSection("Summary"), TemplateSection("Need"), TemplateSection("Problem statement & need"),
                     TemplateSection("  Budget ")});
    // With running numbers the name is used untouched, so the blanks around "Budget" stay, also at
    // the end.
    EXPECT_EQ(heading_texts(Running),
              QStringList({"1. Summary", "2. Need", "3. Problem statement & need", "4.   Budget "}));

    // One funder number turns the running numbers off for every section.
    const ProposalTemplate Funder = template_of(
        {TemplateSection("Summary"), TemplateSection("Justification", "A2"), TemplateSection(" Plan ", " B1 ")});
    // A funder number is joined to the name by a space and the result is then trimmed as a whole.
    // " B1 " and " Plan " therefore lose their outer blanks but keep three between them. A section
    // without a number shows its bare name.
    EXPECT_EQ(heading_texts(Funder), QStringList({"Summary", "A2 Justification", "B1   Plan"}));
}

TEST(TemplateSections, CustomSectionNames) {
    EXPECT_TRUE(custom_section_names(template_of({})).isEmpty());

    const ProposalTemplate Running = template_of({
        TemplateSection("Problem statement & need"),  // an alias of a standard section
        TemplateSection("Specific Objectives"),       // a standard sub-section
        TemplateSection("Local Partners"),
        TemplateSection("local partners!"),  // the same section again
        TemplateSection("\U0001F3AF"),       // no key: never standard, never a repeat
        TemplateSection("Budget"),
        TemplateSection("\U0001F3AF"),
    });
    // A repeat is dropped and the first spelling stays, so "local partners!" adds nothing. The
    // order is that of the template.
    EXPECT_EQ(custom_section_names(Running), QStringList({"Local Partners", "\U0001F3AF", "\U0001F3AF"}));

    // With funder numbers the number takes part: "1" is dropped as numbering, "A2" is not.
    const ProposalTemplate Funder = template_of(
        {TemplateSection("Budget", "1"), TemplateSection("Budget", "A2"), TemplateSection("Justification", "A3")});
    // "1 Budget" is read as the standard Budget and left out, while "A2 Budget" matches no
    // standard section and is returned with its number.
    EXPECT_EQ(custom_section_names(Funder), QStringList({"A2 Budget", "A3 Justification"}));
}

TEST(TemplateSections, GuidanceForOneSection) {
    const QList<TemplateSection> Sections = {
        TemplateSection("Local Partners", QString(), "who works with us"),
        TemplateSection("Problem Statement", QString(), "the need, with evidence."),
        TemplateSection("Problem analysis", QString(), "root causes"),
        TemplateSection("Risks"),
    };
    const ProposalTemplate WithFunder = template_of(Sections, QStringLiteral("Rural Fund"));
    const ProposalTemplate NoFunder = template_of(Sections);
    // The shared start of the answers. A named funder follows it in brackets, and a sentence on
    // the section itself comes after it if that section has guidance text.
    const QString Format = QStringLiteral("This proposal follows the \"Village Water\" format");
    const struct {
        const ProposalTemplate* Template;
        QString Name;
        QString Guidance;
    } Cases[] = {
        {&WithFunder, "Local Partners",
         Format + " (Rural Fund). The \"Local Partners\" section must cover: who works "
                  "with us."},
        {&WithFunder, "1. Local Partners",
         Format + " (Rural Fund). The \"Local Partners\" section must cover: who "
                  "works with us."},
        {&WithFunder, "Risks", Format + " (Rural Fund)."},
        {&NoFunder, "Local Partners", Format + ". The \"Local Partners\" section must cover: who works with us."},
        {&NoFunder, "Risks", Format + "."},
        // An alias of the standard section finds it; its own full stop is kept.
        {&NoFunder, "Need Statement",
         Format + ". The \"Problem Statement\" section must cover: the need, with evidence.."},
        // "Problem analysis" is also that section, but the earlier one wins.
        {&NoFunder, "Problem Statement",
         Format + ". The \"Problem Statement\" section must cover: the need, with evidence.."},
        {&WithFunder, "Budget", ""},
        {&WithFunder, "", ""},
    };
    // The cases show three outcomes. A section with guidance gets both sentences, also when asked
    // for with its running number, as in "1. Local Partners". "Risks" has no guidance and gets the
    // first sentence alone. A name that is not in the template, or an empty one, gives an empty
    // text.
    for (const auto& Case : Cases) {
        EXPECT_EQ(section_guidance(*Case.Template, Case.Name), Case.Guidance) << Case.Name.toStdString();
    }
    // A null string and an empty one compare equal in Qt, so this accepts either.
    EXPECT_EQ(section_guidance(template_of({}), QStringLiteral("Budget")), QString());
}
