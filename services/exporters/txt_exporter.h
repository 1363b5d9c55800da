#pragma once

#include "services/exporters/base.h"

// The plain document as plain text for e-mail, UTF-8.
class TxtExporter : public BaseExporter {
public:
    TxtExporter();
    void export_proposal(const Proposal& Record, const QString& FilePath) override;
};
