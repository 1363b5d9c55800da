#pragma once

// The sections of a catalogue template as the document and the model see them: their
// headings, the ones that are no standard section, and the guidance for drafting one.

#include <QString>
#include <QStringList>

struct ProposalTemplate;
struct TemplateSection;

// ---- Headings and guidance of a template's sections --------------------------------------------
// Index is a section's 1-based place among all the template's sections.

// The heading a template section gets in the document: "3. Problem statement & need" with the
// running number; once any section of the template carries the funder's own number, no
// running numbers: "A2 Justification" (trimmed), or the bare heading of a section without one.
QString section_heading_text(const ProposalTemplate& Template, int Index, const TemplateSection& Section);

// True when Name is the same section as a standard checklist section or one of its
// sub-sections.
bool is_standard_section(const QString& Name);

// The template's sections that are no standard checklist section (nor one of its
// sub-sections), in order, each section once (the first name kept): bare headings, or the
// numbered heading text when the funder numbers the sections.
QStringList custom_section_names(const ProposalTemplate& Template);

// The writing instruction for the template's section named SectionName (by its bare heading,
// its heading text or any name of the same section; the first match wins): the format and
// funder the proposal follows, then what the section must cover. Empty text when no section
// of the template is that section.
QString section_guidance(const ProposalTemplate& Template, const QString& SectionName);
