#include "services/exporters/base.h"

#include <QTextDocument>

#include "services/document/print_layout.h"

std::unique_ptr<QTextDocument> BaseExporter::build_document(const Proposal& Record) {
    auto Document = std::make_unique<QTextDocument>();
    load_export_content(*Document, Record);
    return Document;
}

const ThemeDefinition& BaseExporter::theme_for(const Proposal& Record) {
    return ::theme_for(Record);
}
