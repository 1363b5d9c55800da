#pragma once

#include "services/exporters/base.h"

// The plain document as GitHub-flavoured Markdown, UTF-8.
class MarkdownExporter : public BaseExporter {
public:
    MarkdownExporter();
    void export_proposal(const Proposal& Record, const QString& FilePath) override;
};
