/*
 * Fills a copy of the donor's file under a temporary name, checks it, and only then lets it take
 * the chosen path. fill_beside is the shared sequence, and the Word and PDF classes supply its
 * steps: filling, wording the gaps and reading back. The temporary's name comes from FilePath
 * alone, so filling, placing and discarding must all be given the same path. Whether a format is
 * offered at all is decided apart from this, from the import plan.
 */
#include "services/donor_export/donor_exporters.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "services/donor_export/donor_read_back.h"
#include "services/donor_export/donor_template_exporter.h"

bool DonorTemplateExporter::is_available_for(const Proposal& Record) const {
    const std::optional<ImportPlan> Plan = donor_template_exporter::_plan(Record);
    // The pointer reaches into the local Plan, so the overload may use it during the call but not
    // keep it.
    return is_available_for(Plan ? &*Plan : nullptr);
}

bool DonorTemplateExporter::is_available_for(const ImportPlan* Plan) const {
    if (Plan == nullptr || Plan->Kind != KIND_TEMPLATE) {
        return false;
    }
    const std::optional<QString> Copy = kept_source_copy(*Plan);
    if (!Copy) {
        return false;
    }
    // Only the part after the last dot counts, in lower case: "form.v2.DOCX" gives ".docx". A name
    // without a suffix gives ".", which neither format lists.
    const QString Suffix = QLatin1Char('.') + QFileInfo(*Copy).suffix().toLower();
    if (!_source_suffixes.contains(Suffix)) {
        return false;
    }
    // A list of exactly ".pdf" marks the PDF format. Adding a second suffix to that exporter would
    // skip this check, and PDFs without recorded fields would be offered.
    if (_source_suffixes == QStringList{QStringLiteral(".pdf")}) {
        for (const auto& [Key, Value] : Plan->Extra) {
            if (Key == QLatin1String("form_fields")) {
                return Value.is_array() && Value.size() > 0;
            }
        }
        return false;
    }
    return true;
}

QString donor_export_temporary_path(const QString& FilePath) {
    // Appending keeps "Report.docx" and "Report.pdf" apart, and staying in the folder lets the
    // later rename work within one file system.
    return FilePath + QStringLiteral(".part");
}

// The temporary outlives this call only when it returns; each throw after the fill has begun
// removes it first.
QString DonorTemplateExporter::fill_beside(const Proposal& Record, const QString& FilePath) {
    const std::optional<QString> Source = donor_template_exporter::_source_copy(Record);
    if (!Source) {
        throw DonorTemplateExportError(QStringLiteral("The donor's original file is not available for this proposal."));
    }
    const QString Temporary = donor_export_temporary_path(FilePath);
    QStringList Problems;
    QStringList Unplaced;
    try {
        // Must run before _gaps_message and _read_back: the Word exporter's _fill stores notes
        // that both of them use. Problems end the export, while Unplaced only becomes part of the
        // returned gaps.
        Problems = _fill(*Source, Temporary, Record, Unplaced);
    } catch (...) {
        QFile::remove(Temporary);
        // Rethrown as it came, so a stop request keeps its own type and is not turned into a fill
        // error.
        throw;
    }
    if (!Problems.isEmpty()) {
        QFile::remove(Temporary);
        throw DonorTemplateExportError(QStringLiteral("The donor's file could not be filled cleanly (") +
                                       Problems.mid(0, 3).join(QStringLiteral("; ")) +
                                       QStringLiteral("). Nothing was written. Export as DOCX or PDF instead, and "
                                                      "tell support."));
    }
    QStringList ReadBack;
    try {
        ReadBack = _read_back(*Source, Temporary, Record, Unplaced);
    } catch (...) {
        QFile::remove(Temporary);
        throw;
    }
    QStringList Parts;
    if (const QString Gaps = _gaps_message(Unplaced); !Gaps.isEmpty()) {
        Parts.append(Gaps);
    }
    if (!ReadBack.isEmpty()) {
        Parts.append(read_back_message(ReadBack));
    }
    // With no parts this is an empty string, which start_donor_export's Write takes as leave to
    // place the file.
    return Parts.join(QLatin1Char('\n'));
}

void place_donor_export(const QString& FilePath) {
    const QString Temporary = donor_export_temporary_path(FilePath);
    // rename() replaces an existing file in one step.
    if (std::rename(QFile::encodeName(Temporary).constData(), QFile::encodeName(FilePath).constData()) != 0) {
        // Read before the removal below, which could itself change errno.
        const QString Reason = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(Temporary);
        throw DonorTemplateExportError(QStringLiteral("Could not save %1: %2").arg(FilePath, Reason));
    }
}

void discard_donor_export(const QString& FilePath) {
    QFile::remove(donor_export_temporary_path(FilePath));
}

void DonorTemplateExporter::export_proposal(const Proposal& Record, const QString& FilePath) {
    const QString Gaps = fill_beside(Record, FilePath);
    // Placed before the gaps are thrown, so the caller has the file even when DonorExportGapsError
    // arrives. If placing fails, its own error is thrown and the gaps are not told.
    place_donor_export(FilePath);
    if (!Gaps.isEmpty()) {
        throw DonorExportGapsError(Gaps);
    }
}

DonorDocxTemplateExporter::DonorDocxTemplateExporter()
    : DonorTemplateExporter(
          {QStringLiteral("donor_docx"), QStringLiteral("Donor's template"), QStringLiteral(".docx"),
           QStringLiteral("Word Documents (*.docx)"), QStringLiteral("The donor's own form, answered")},
          // A Word template or a macro-enabled file goes back as a document (the fill types it
          // so and leaves its macros out).
          {QStringLiteral(".docx"), QStringLiteral(".dotx"), QStringLiteral(".docm"), QStringLiteral(".dotm")}) {}

QStringList DonorDocxTemplateExporter::_fill(const QString& Source, const QString& Output, const Proposal& Record,
                                             QStringList& Unplaced) {
    LeftOutAnswers LeftOut;
    const QStringList Problems = fill_docx_template(Source, Output, Record, &Unplaced, &LeftOut);
    // Replaced on each fill, so notes of an earlier proposal never reach a later one. Because they
    // live in the object, one exporter must not run two fills at once.
    _left_out_notes = LeftOut.Notes;
    _left_out_entries = LeftOut.Entries;
    return Problems;
}

// What found no place, then the words left out where a figure alone goes, in the PDF form's
// wording.
QString DonorDocxTemplateExporter::_gaps_message(const QStringList& Unplaced) const {
    QStringList Parts;
    if (!Unplaced.isEmpty()) {
        Parts.append(unplaced_message(Unplaced));
    }
    if (const QString LeftOut = pdf_form_gaps_message({}, _left_out_notes); !LeftOut.isEmpty()) {
        Parts.append(LeftOut);
    }
    return Parts.join(QStringLiteral(". "));
}

QStringList DonorDocxTemplateExporter::_read_back(const QString& Source, const QString& Output, const Proposal& Record,
                                                  const QStringList& Unplaced) const {
    PageLines Shown;
    QList<ReadBackAnswer> Answers = read_back_answers(Record, Source, &Shown);
    // What the fill already named is told once.
    Answers.removeIf([this, &Unplaced](const ReadBackAnswer& Answer) {
        const QString Entry = donor_template_exporter::_unplaced_entry(Answer.Question, Answer.Text);
        return Unplaced.contains(Entry) || _left_out_entries.contains(Entry);
    });
    return read_back_docx(Source, Output, read_back_questions(Record), Answers, Shown);
}

DonorPdfFormExporter::DonorPdfFormExporter()
    : DonorTemplateExporter(
          {QStringLiteral("donor_pdf_form"), QStringLiteral("Donor's PDF form"), QStringLiteral(".pdf"),
           QStringLiteral("PDF (*.pdf)"), QStringLiteral("The donor's fillable PDF, filled in")},
          {QStringLiteral(".pdf")}) {}

QString DonorTemplateExporter::_gaps_message(const QStringList& Unplaced) const {
    return Unplaced.isEmpty() ? QString() : unplaced_message(Unplaced);
}

QString DonorPdfFormExporter::_gaps_message(const QStringList& Unplaced) const {
    // _fill adds at most one finished message, so the join passes it on unchanged; the base
    // class's unplaced_message would treat that sentence as an unplaced answer.
    return Unplaced.join(QLatin1Char(' '));
}

// The form's gaps travel as their one message: the fields left empty and the answers not
// written as typed are told together.
QStringList DonorPdfFormExporter::_fill(const QString& Source, const QString& Output, const Proposal& Record,
                                        QStringList& Unplaced) {
    QStringList Empty;
    QStringList Altered;
    int Unticked = 0;
    const QStringList Problems = fill_pdf_form(Source, Output, Record, &Empty, &Altered, &Unticked);
    // Unticked needs its own test: when more than MANY_UNTICKED_BOXES boxes stay clear,
    // fill_pdf_form takes their labels out of Empty and gives only their number. A form lacking
    // nothing else then has both lists empty.
    if (!Empty.isEmpty() || !Altered.isEmpty() || Unticked > 0) {
        Unplaced.append(pdf_form_gaps_message(Empty, Altered, Unticked));
    }
    return Problems;
}

QStringList DonorPdfFormExporter::_read_back(const QString& Source, const QString& Output, const Proposal& Record,
                                             const QStringList& Unplaced) const {
    // Here Unplaced holds one joined message, not separate entries that answers could be matched
    // against.
    Q_UNUSED(Unplaced);
    return read_back_pdf_form(Source, Output, Record);
}
