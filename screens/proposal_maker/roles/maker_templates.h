#pragma once

#include <QString>

// The template the open proposal was started from, as the parts outside the templates ask.
class MakerTemplates {
public:
    virtual ~MakerTemplates() = default;
    // The template's guidance for drafting SectionName; empty when it has none.
    virtual QString template_section_hint(const QString& SectionName) const = 0;
    // Rewrites the template's Contents page; how many pages changed.
    virtual int refresh_template_contents() = 0;
};
