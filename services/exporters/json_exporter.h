#pragma once

#include <QString>

#include "services/exporters/base.h"

// The proposal's facts, word count and blocks as one JSON document for other programs.
class JsonExporter : public BaseExporter {
public:
    JsonExporter();
    void export_proposal(const Proposal& Record, const QString& FilePath) override;
};

// Words of a plain text: runs of characters between white space, where a zero-width space
// is no white space and joins the text around it.
int json_word_count(const QString& Text);
