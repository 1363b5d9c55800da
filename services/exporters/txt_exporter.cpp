/*
 * Renders the document built from a proposal as plain text, encodes that as UTF-8 and passes the
 * bytes to write_export_file with the target path.
 */
#include "services/exporters/txt_exporter.h"

#include <QTextDocument>

#include "services/exporters/export_file.h"
#include "services/exporters/text_formats.h"

TxtExporter::TxtExporter()
    : BaseExporter({QStringLiteral("txt"), QStringLiteral("TXT"), QStringLiteral(".txt"),
                    QStringLiteral("Text Files (*.txt)"), QStringLiteral("Email")}) {}

void TxtExporter::export_proposal(const Proposal& Record, const QString& FilePath) {
    write_export_file(FilePath, plain_text_of(*build_document(Record)).toUtf8());
}
