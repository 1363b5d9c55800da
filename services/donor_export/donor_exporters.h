#pragma once

// The two export formats that answer the donor's own file: its Word template or its
// fillable PDF form.

#include <QStringList>

#include "services/exporters/base.h"

struct Proposal;

class DonorTemplateExporter : public BaseExporter {
public:
    // Offered only when the proposal's donor copy exists with one of this format's
    // suffixes (and, for a PDF, the import recorded form fields).
    bool is_available_for(const Proposal& Record) const;
    // Fills a temporary "<name>.part" beside FilePath and moves it into place only when the
    // fill's own check passed; the temporary file never outlives a failure. When some typed
    // answers found no place, the file is in place and DonorExportGapsError names them.
    void export_proposal(const Proposal& Record, const QString& FilePath) override;

protected:
    DonorTemplateExporter(ExporterTexts FormatTexts, QStringList Suffixes)
        : BaseExporter(std::move(FormatTexts)), _source_suffixes(std::move(Suffixes)) {}

private:
    // The fill's problems; what found no place is added to Unplaced.
    virtual QStringList _fill(const QString& Source, const QString& Output, const Proposal& Record,
                              QStringList& Unplaced) = 0;
    // The export's message about what found no place.
    virtual QString _gaps_message(const QStringList& Unplaced) const;

    QStringList _source_suffixes;
};

class DonorDocxTemplateExporter : public DonorTemplateExporter {
public:
    DonorDocxTemplateExporter();

private:
    QStringList _fill(const QString& Source, const QString& Output, const Proposal& Record,
                      QStringList& Unplaced) override;
};

class DonorPdfFormExporter : public DonorTemplateExporter {
public:
    DonorPdfFormExporter();

private:
    QString _gaps_message(const QStringList& Unplaced) const override;
    QStringList _fill(const QString& Source, const QString& Output, const Proposal& Record,
                      QStringList& Unplaced) override;
};
