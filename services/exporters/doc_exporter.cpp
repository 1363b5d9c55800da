#include "services/exporters/doc_exporter.h"

#include "services/exporters/docx_exporter.h"

DocExporter::DocExporter()
    : BaseExporter({QStringLiteral("doc"), QStringLiteral("DOC"), QStringLiteral(".doc"),
                    QStringLiteral("Word Documents (*.doc)"), QStringLiteral("Word file under a .doc name")}) {}

void DocExporter::export_proposal(const Proposal& Record, const QString& FilePath) {
    build_docx(Record, QString(), BodyTree::WrittenOut)->save(FilePath);
}
