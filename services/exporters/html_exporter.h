#pragma once

#include "services/exporters/base.h"

// The plain document as a complete HTML page, UTF-8.
class HtmlExporter : public BaseExporter {
public:
    HtmlExporter();
    void export_proposal(const Proposal& Record, const QString& FilePath) override;
};
