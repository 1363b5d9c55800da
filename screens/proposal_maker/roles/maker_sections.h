#pragma once

#include <QString>

// The Sections checklist's command. The sections themselves, the caret's section and the
// order lock are the open proposal's (OpenProposal::sections and its neighbours).
class MakerSections {
public:
    virtual ~MakerSections() = default;
    // As ticking SectionName in the checklist: the caret goes to the section when it is
    // there, its heading is inserted otherwise.
    virtual void tick_section(const QString& SectionName) = 0;
};
