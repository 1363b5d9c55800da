#pragma once

// Export into the donor's own file: a proposal imported from a donor's template goes back
// in that template (a private copy of it kept in the data folder), filled with the
// answers read from the proposal's editor document.

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

#include "models/proposal.h"
#include "services/import/plan/import_matcher.h"
#include "utils/app_error.h"

// The folder inside the data folder that holds the copies of imported files.
inline const QString SOURCES_DIR_NAME = QStringLiteral("imported_sources");

class DonorTemplateExportError : public AppError {
public:
    using AppError::AppError;
};

// The answers of one section of the editor document.
struct SectionAnswers {
    QStringList Paragraphs;                     // answer paragraphs in order, none empty
    QList<std::pair<QString, QString>> Labels;  // normalised label to value, first-met order
    QList<QList<QStringList>> Tables;           // each table once: rows of cell texts

    bool operator==(const SectionAnswers&) const = default;
};

// The data folder's copies folder; creates nothing.
QString sources_dir();

// Keeps a private copy of the file the import read, named by content (16 hex digits of
// its SHA-1) and lower-case suffix; returns that bare name, or "" when there is no file.
// An existing copy stays; a new one is written under a temporary name and moved into
// place, so a copy cut short never takes the final name. File errors throw AppError.
QString save_source_copy(const QString& ReadablePath);

// The path of the copy an import plan keeps (its Extra "source_copy") when that file is
// there; none when the plan names none, or names anything but a bare file name. The file
// system is asked at every call.
std::optional<QString> kept_source_copy(const ImportPlan& Plan);

// The answers of every anchored section of the proposal's document, in heading order.
QList<std::pair<QString, SectionAnswers>> editor_answers(const Proposal& Item);

// Fills the donor's Word file at SourcePath with the proposal's answers and writes it to
// OutputPath: each answer after its question's body (in the properties of the question's
// first placeholder or text line, without list numbering), guidance and placeholder lines
// taken out, label fields and empty table cells filled. Then reopens the written file and
// returns its problems, empty when it is good. Errors of reading or writing pass through.
QStringList fill_docx_template(const QString& SourcePath, const QString& OutputPath, const Proposal& Item);

// Fills the text fields of the donor's PDF form with the organisation's recorded values or
// the answer of the section whose heading best matches each field's label, each held to
// the field's /MaxLen, in a full copy written to OutputPath; check boxes, choices and
// signatures stay. No script of the form runs. Returns what the read-back finds wrong.
// The form's pages are walked as far as its page tree really holds them, at most as many as
// an import reads (MAX_PDF_PAGES), and within DONOR_PDF_FILL_TIME_LIMIT_MS for the fill and
// its check together; beyond either, or when the thread is asked to stop
// (QThread::requestInterruption), it throws and writes nothing.
QStringList fill_pdf_form(const QString& SourcePath, const QString& OutputPath, const Proposal& Item);
inline constexpr qint64 DONOR_PDF_FILL_TIME_LIMIT_MS = 60000;
// Sets the fill's time limit; std::nullopt puts the program's own back.
void set_donor_pdf_fill_time_limit_for_tests(std::optional<qint64> LimitMs);

// The two donor formats' keys, in menu order.
inline const QStringList DONOR_TEMPLATE_FORMATS = {QStringLiteral("donor_docx"), QStringLiteral("donor_pdf_form")};

namespace donor_template_exporter {

// The proposal's import plan, or none.
std::optional<ImportPlan> _plan(const Proposal& Item);
// The path of the proposal's donor-template copy when it exists; the stored name must be
// a bare file name.
std::optional<QString> _source_copy(const Proposal& Item);
// Lower case, every run of characters other than a-z and 0-9 as one space, trimmed.
QString _norm(const QString& Text);
// What the reopened file at OutputPath lacks: the questions, the donor's style count, the
// first words of each answer.
QStringList _check_docx(const QString& OutputPath, const QList<std::pair<QString, QString>>& Questions,
                        const QList<std::pair<QString, SectionAnswers>>& Answers, int StyleCount);

}  // namespace donor_template_exporter
