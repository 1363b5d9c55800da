#include "services/exporters/markdown_exporter.h"

#include <QTextDocument>

#include "services/exporters/export_file.h"

MarkdownExporter::MarkdownExporter()
    : BaseExporter({QStringLiteral("md"), QStringLiteral("Markdown"), QStringLiteral(".md"),
                    QStringLiteral("Markdown Files (*.md)"), QStringLiteral("GitHub/Documentation")}) {}

void MarkdownExporter::export_proposal(const Proposal& Record, const QString& FilePath) {
    write_export_file(FilePath, build_document(Record)->toMarkdown().toUtf8());
}
