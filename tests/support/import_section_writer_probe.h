#pragma once

#include "services/import/writer/import_section_writer.h"

// The section writer's private steps that tests drive one at a time: one block's drafts,
// the section's marker, and what the calling thread's section and the others have said.
class ImportSectionWriterProbe {
public:
    using DraftOutcome = ImportSectionWriter::DraftOutcome;

    static DraftOutcome write_one(ImportSectionWriter& Writer, const ImportSectionWriter::PromptFn& Prompt,
                                  const ImportSectionWriter::CheckFn& Check, const std::optional<QString>& SectionKey,
                                  const FactMap& Facts) {
        return Writer._write_one(Prompt, Check, SectionKey, Facts);
    }
    static SectionResult section_marker(ImportSectionWriter& Writer, SectionResult Section, const PlanItem& Item,
                                        bool AnySoft) {
        return Writer._section_marker(std::move(Section), Item, AnySoft);
    }
    static QString current_voice(const ImportSectionWriter& Writer) { return Writer._current_voice(); }
    static QStringList section_so_far(const ImportSectionWriter& Writer) { return Writer._section_so_far(); }
    static QList<std::pair<QString, QStringList>> other_sections(const ImportSectionWriter& Writer) {
        return Writer._other_sections();
    }
    static QStringList already_said(const ImportSectionWriter& Writer) { return Writer._already_said(); }
    static QStringList earlier_sentences(const ImportSectionWriter& Writer) { return Writer._earlier_sentences(); }
    static QStringList written_for(const ImportSectionWriter& Writer, const QString& SourceId) {
        return Writer._written_for(SourceId);
    }
};
