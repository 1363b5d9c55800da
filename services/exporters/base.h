#pragma once

#include <QString>
#include <memory>

class QTextDocument;
struct Proposal;
struct ThemeDefinition;

// The five texts that present an export format to the writer.
struct ExporterTexts {
    QString FormatKey;      // the registry key
    QString Label;          // short name: "PDF"
    QString FileExtension;  // with its dot: ".pdf"
    QString FileFilter;     // save-dialog filter: "PDF Files (*.pdf)"
    QString Purpose;        // shown after the label: "Final signed copy"
};

// Base of every export format. Exporters hold no state and are cheap to make; export()
// writes the whole file at exactly the path given and raises on any failure.
class BaseExporter {
public:
    virtual ~BaseExporter() = default;
    BaseExporter(const BaseExporter&) = delete;
    BaseExporter& operator=(const BaseExporter&) = delete;

    const ExporterTexts& texts() const { return _texts; }

    virtual void export_proposal(const Proposal& Record, const QString& FilePath) = 0;

    // The plain document: the stored HTML with empty picture frames as blank space and the
    // editor-only lines removed; no theme, typography or page layout.
    static std::unique_ptr<QTextDocument> build_document(const Proposal& Record);
    // The proposal's document theme.
    static const ThemeDefinition& theme_for(const Proposal& Record);

protected:
    explicit BaseExporter(ExporterTexts FormatTexts) : _texts(std::move(FormatTexts)) {}

private:
    ExporterTexts _texts;
};
