/*
 * Answers questions about a template from its own fields alone: its kind, whether a section
 * carries a number, and the text a search can match.
 */
#include "models/proposal_template.h"

const QString TEMPLATE_KIND_FUNDER = QStringLiteral("funder");
const QString TEMPLATE_KIND_BEST_PRACTICE = QStringLiteral("best_practice");

bool ProposalTemplate::IsFunderFormat() const {
    return Kind == TEMPLATE_KIND_FUNDER;
}

bool ProposalTemplate::HasFunderNumbering() const {
    for (const TemplateSection& Section : Sections) {
        if (!Section.Number.isEmpty()) {
            return true;
        }
    }
    return false;
}

QString ProposalTemplate::search_text() const {
    QStringList Parts = {Name, Funder, Tip};
    for (const TemplateSection& Section : Sections) {
        Parts.append(Section.Heading + u' ' + Section.Guidance);
    }
    // Lower-cased, so a query must be too.
    return Parts.join(u' ').toLower();
}
