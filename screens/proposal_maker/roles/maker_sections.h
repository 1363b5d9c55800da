#pragma once

#include <QList>
#include <QString>

#include "services/document/proposal_sections.h"

// The open document's sections as the Sections tab shows them.
class MakerSections {
public:
    virtual ~MakerSections() = default;
    virtual QList<SectionStatus> current_sections() const = 0;
    // The section under the caret, of Sections.
    virtual QString current_section_name(const QList<SectionStatus>& Sections) const = 0;
    virtual bool is_section_order_locked() const = 0;
    virtual void refresh_sections() = 0;
    // Takes the sections the document brings onto the record; whether the record changed.
    virtual bool adopt_document_sections() = 0;
    // Takes sections found for the editor's document as it stands (the one built for an
    // opening) instead of finding them; false when Found is not for it.
    virtual bool adopt_found_sections(const OpenedSections& Found) = 0;
    // Keeps Found's rows again for the editor's document, restyled since but with the text
    // Found was found in (the caller vouches for it).
    virtual bool keep_found_sections(const OpenedSections& Found) = 0;
    // As ticking SectionName in the checklist: the caret goes to the section when it is
    // there, its heading is inserted otherwise.
    virtual void tick_section(const QString& SectionName) = 0;
};
