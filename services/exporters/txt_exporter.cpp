#include "services/exporters/txt_exporter.h"

#include <QTextDocument>

#include "services/exporters/export_file.h"

TxtExporter::TxtExporter()
    : BaseExporter({QStringLiteral("txt"), QStringLiteral("TXT"), QStringLiteral(".txt"),
                    QStringLiteral("Text Files (*.txt)"), QStringLiteral("Email")}) {}

void TxtExporter::export_proposal(const Proposal& Record, const QString& FilePath) {
    write_export_file(FilePath, build_document(Record)->toPlainText().toUtf8());
}
