#include "services/exporters/html_exporter.h"

#include <QTextDocument>

#include "services/exporters/export_file.h"

HtmlExporter::HtmlExporter()
    : BaseExporter({QStringLiteral("html"), QStringLiteral("HTML"), QStringLiteral(".html"),
                    QStringLiteral("HTML Files (*.html)"), QStringLiteral("Website proposal")}) {}

void HtmlExporter::export_proposal(const Proposal& Record, const QString& FilePath) {
    write_export_file(FilePath, build_document(Record)->toHtml().toUtf8());
}
