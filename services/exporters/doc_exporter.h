#pragma once

#include "services/exporters/base.h"

// The Word package of the DOCX format saved under a ".doc" name, for donors whose forms ask
// for that name. Word opens it by its content; the old binary format is never written.
class DocExporter : public BaseExporter {
public:
    DocExporter();
    void export_proposal(const Proposal& Record, const QString& FilePath) override;
};
