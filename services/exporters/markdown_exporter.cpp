#include "services/exporters/markdown_exporter.h"

#include <QTextDocument>

#include "services/exporters/export_file.h"
#include "services/exporters/text_formats.h"

MarkdownExporter::MarkdownExporter()
    : BaseExporter({QStringLiteral("md"), QStringLiteral("Markdown"), QStringLiteral(".md"),
                    QStringLiteral("Markdown Files (*.md)"), QStringLiteral("GitHub/Documentation")}) {}

void MarkdownExporter::export_proposal(const Proposal& Record, const QString& FilePath) {
    write_export_file(FilePath, markdown_of(*build_document(Record)).toUtf8());
}
