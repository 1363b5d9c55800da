#pragma once

// The two export formats that answer the donor's own file: its Word template or its
// fillable PDF form.

#include <QStringList>

#include "services/exporters/base.h"

struct ImportPlan;

struct Proposal;

class DonorTemplateExporter : public BaseExporter {
public:
    // Offered only when the proposal's donor copy exists with one of this format's
    // suffixes (and, for a PDF, the import recorded form fields).
    bool is_available_for(const Proposal& Record) const;
    // The same for the proposal's import plan as read already (none when it has none): a
    // long import's plan is not read again for the question.
    bool is_available_for(const ImportPlan* Plan) const;
    // Fills the temporary beside FilePath (donor_export_temporary_path), reads it back, and
    // returns what the filled file lacks in words ("2 answers could not be placed: …", then
    // what the read-back finds not in its place), empty when nothing.
    // Nothing is at FilePath yet: the writer is asked first, and the temporary is then placed
    // (place_donor_export) or given up (discard_donor_export). When the fill's own check
    // fails, the temporary is removed and DonorTemplateExportError says so.
    QString fill_beside(const Proposal& Record, const QString& FilePath);
    // fill_beside, then the temporary in place, for a caller that cannot ask anyone: when
    // some typed answers found no place, the file is in place and DonorExportGapsError
    // names them.
    void export_proposal(const Proposal& Record, const QString& FilePath) override;

protected:
    DonorTemplateExporter(ExporterTexts FormatTexts, QStringList Suffixes)
        : BaseExporter(std::move(FormatTexts)), _source_suffixes(std::move(Suffixes)) {}

private:
    // The fill's problems; what found no place is added to Unplaced.
    virtual QStringList _fill(const QString& Source, const QString& Output, const Proposal& Record,
                              QStringList& Unplaced) = 0;
    // The export's message about what found no place; empty when nothing is to be told.
    virtual QString _gaps_message(const QStringList& Unplaced) const;
    // What reading the written file back finds not in its place, beyond what Unplaced
    // already names.
    virtual QStringList _read_back(const QString& Source, const QString& Output, const Proposal& Record,
                                   const QStringList& Unplaced) const = 0;

    QStringList _source_suffixes;
};

class DonorDocxTemplateExporter : public DonorTemplateExporter {
public:
    DonorDocxTemplateExporter();

private:
    QString _gaps_message(const QStringList& Unplaced) const override;
    QStringList _fill(const QString& Source, const QString& Output, const Proposal& Record,
                      QStringList& Unplaced) override;
    QStringList _read_back(const QString& Source, const QString& Output, const Proposal& Record,
                           const QStringList& Unplaced) const override;

    // The last fill's words typed where a figure alone goes: the sentences telling them, and
    // their entries as the read-back names answers.
    QStringList _left_out_notes;
    QStringList _left_out_entries;
};

class DonorPdfFormExporter : public DonorTemplateExporter {
public:
    DonorPdfFormExporter();

private:
    QString _gaps_message(const QStringList& Unplaced) const override;
    QStringList _fill(const QString& Source, const QString& Output, const Proposal& Record,
                      QStringList& Unplaced) override;
    QStringList _read_back(const QString& Source, const QString& Output, const Proposal& Record,
                           const QStringList& Unplaced) const override;
};

// The temporary a donor export fills before its file takes the chosen path: FilePath with
// ".part" after its suffix ("Report.docx.part"), in the same folder.
QString donor_export_temporary_path(const QString& FilePath);
// Moves the filled temporary of FilePath to FilePath, replacing a file there in one step;
// DonorTemplateExportError when it cannot (the temporary is then removed).
void place_donor_export(const QString& FilePath);
// Removes the filled temporary of FilePath; FilePath stays as it was.
void discard_donor_export(const QString& FilePath);
