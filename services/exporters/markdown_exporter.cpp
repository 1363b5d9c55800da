#include "services/exporters/markdown_exporter.h"

#include <QTextDocument>

#include "services/exporters/export_file.h"
#include "services/exporters/export_pictures.h"
#include "services/exporters/text_formats.h"

MarkdownExporter::MarkdownExporter()
    : BaseExporter({QStringLiteral("md"), QStringLiteral("Markdown"), QStringLiteral(".md"),
                    QStringLiteral("Markdown Files (*.md)"), QStringLiteral("GitHub/Documentation")}) {}

void MarkdownExporter::export_proposal(const Proposal& Record, const QString& FilePath) {
    // The pictures go into a folder beside the file, linked by relative paths, so the two
    // travel together.
    const auto Document = build_document(Record);
    copy_local_pictures_beside(*Document, FilePath);
    write_export_file(FilePath, markdown_of(*Document).toUtf8());
}
