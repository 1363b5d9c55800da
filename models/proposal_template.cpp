#include "models/proposal_template.h"

bool ProposalTemplate::IsFunderFormat() const { return Kind == TEMPLATE_KIND_FUNDER; }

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
    return Parts.join(u' ').toLower();
}
