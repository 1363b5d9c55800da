#pragma once

// Export into the donor's own file: a proposal imported from a donor's template goes back
// in that template (a private copy of it kept in the data folder), filled with the
// answers read from the proposal's editor document.

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <optional>
#include <utility>

#include "models/proposal.h"
#include "services/import/plan/import_matcher.h"
#include "utils/app_error.h"

class DocxPackage;

// The folder inside the data folder that holds the copies of imported files.
extern const QString SOURCES_DIR_NAME;

class DonorTemplateExportError : public AppError {
public:
    using AppError::AppError;
};

// The donor's file was written, but not everything the writer typed found its place in it;
// the message names what did not. The export is not clean.
class DonorExportGapsError : public DonorTemplateExportError {
public:
    using DonorTemplateExportError::DonorTemplateExportError;
};

// The answers of one section of the editor document.
struct SectionAnswers {
    QStringList Paragraphs;                     // answer paragraphs in order, none empty
    QList<std::pair<QString, QString>> Labels;  // normalised label to value, first-met order
    QList<QList<QStringList>> Tables;           // each table once: rows of cell texts
    // Where each of Tables stands: how many of Paragraphs come before it, -1 above the answer.
    QList<qsizetype> TablesAt;
    // Every other line of the section before its answer slot, in order, none empty, label
    // lines included: the donor's own lines and whatever the writer typed among them.
    QStringList Lines;
    // How many of Lines stand above the section's first table; -1 without a table.
    qsizetype LinesAboveTable = -1;

    bool operator==(const SectionAnswers&) const = default;
};

// The data folder's copies folder; creates nothing.
QString sources_dir();

// Keeps a private copy of the file the import read, named by content (16 hex digits of
// its SHA-1) and lower-case suffix; returns that bare name, or "" when there is no file.
// An existing copy stays; a new one is written under a temporary name and moved into
// place, so a copy cut short never takes the final name. File errors throw AppError.
QString save_source_copy(const QString& ReadablePath);

// What the export tells the writer of a donor's form sent in a format the program fills as
// a Word document (a .doc, an RTF or an OpenDocument file, read through its conversion):
// "The donor's form came as a .doc file; it is written as a Word document (.docx)"; and of a
// PDF form that also describes itself in Adobe's XFA, that the filled copy leaves that out.
// Empty for a Word document or another PDF, or a proposal with no donor's template.
QString donor_form_format_note(const Proposal& Item);
inline const QString DONOR_FORM_XFA_NOTE = QStringLiteral(
    "The donor's form also described itself for Adobe Reader (XFA), which would show its own empty copy of the "
    "form in place of the answers: the filled form keeps its fields alone, so Adobe Reader shows the answers as "
    "every other viewer does.");

// The path of the copy an import plan keeps (its Extra "source_copy") when that file is
// there; none when the plan names none, or names anything but a bare file name. The file
// system is asked at every call.
std::optional<QString> kept_source_copy(const ImportPlan& Plan);

// The answers of every anchored section of the proposal's document, in heading order; with
// Headings, each section's heading as the page shows it too, by source id; with Preamble, the
// page's lines above its first section (tables aside), none empty.
QList<std::pair<QString, SectionAnswers>> editor_answers(const Proposal& Item,
                                                         QHash<QString, QString>* Headings = nullptr,
                                                         QStringList* Preamble = nullptr);

// Fills the donor's Word file at SourcePath with the proposal's answers and writes it to
// OutputPath: each answer after its question's body (in the properties of the question's
// first placeholder or text line, without list numbering), guidance and placeholder lines
// taken out, label fields and empty table cells filled (a cell Word's formula works out
// stays the donor's); an answer box that is a legacy form field takes the answer as its
// result; the fields of the pages' headers and footers take what the page shows for them
// (PAGE_HEADER_SECTION_ID, PAGE_FOOTER_SECTION_ID); the lines the writer typed among a
// question's own lines go under it too. What finds no place (a question the donor's file
// lacks, a cell the donor already filled) is added to Unplaced, one entry each
// (_unplaced_entry). Then reopens the written file and returns its problems, empty when it
// is good. Errors of reading or writing pass through.
// A question, a label or a cell asking for a figure (asks_for_figure) takes no words: what
// is typed there in words stays out, its sentence (_figure_left_empty) added to
// LeftOut->Notes and its entry (_unplaced_entry under the question) to LeftOut->Entries.
struct LeftOutAnswers {
    QStringList Notes;
    QStringList Entries;
};
QStringList fill_docx_template(const QString& SourcePath, const QString& OutputPath, const Proposal& Item,
                               QStringList* Unplaced = nullptr, LeftOutAnswers* LeftOut = nullptr);

// Fills the text fields, check boxes and choices of the donor's PDF form in a full copy
// written to OutputPath. Each field takes the answer of the section whose question is the
// label printed at it (else, for a field the page labels nowhere, the heading that best
// matches its tooltip or name), one section to one field: the text the page shows there,
// the writer's edits included and the donor's own printed lines left out, else the
// organisation's value recorded at import; a box is ticked or cleared by an answer of ☒, ✓,
// Yes or No; a choice (a radio group, a drop-down, a list) takes the option ticked among
// those its question offers, or typed under it. Each answer is held to the field's /MaxLen,
// an amount whole or not at all. Signatures stay. No script of the form runs. Each field
// left empty is added to Unplaced by its label, once; each answer the file does not hold as
// typed (cut, written shorter, left out, a box's answer it could not read, a choice it does
// not offer, a question no field takes) is added to Altered, the label first. On a form of
// many boxes (more than MANY_UNTICKED_BOXES left clear) the boxes left clear are counted in
// Unticked, when given, instead of each named in Unplaced. Returns what the read-back finds
// wrong.
// The form's pages are walked as far as its page tree really holds them, at most as many as
// an import reads (MAX_PDF_PAGES), and within DONOR_PDF_FILL_TIME_LIMIT_MS for the fill and
// its check together; beyond either, or when the thread is asked to stop
// (QThread::requestInterruption), it throws and writes nothing.
QStringList fill_pdf_form(const QString& SourcePath, const QString& OutputPath, const Proposal& Item,
                          QStringList* Unplaced = nullptr, QStringList* Altered = nullptr, int* Unticked = nullptr);
inline constexpr int MANY_UNTICKED_BOXES = 3;
inline constexpr qint64 DONOR_PDF_FILL_TIME_LIMIT_MS = 60000;
// Sets the fill's time limit; std::nullopt puts the program's own back.
void set_donor_pdf_fill_time_limit_for_tests(std::optional<qint64> LimitMs);

// The message of an export that wrote the donor's file without some answers: "1 answer
// could not be placed: …" or "N answers could not be placed: …", the entries joined by "; ".
QString unplaced_message(const QStringList& Unplaced);
// The message of a PDF form written with empty text fields: "1 field of the form was left
// empty: “Label”" or "N fields of the form were left empty: “A”, “B”".
QString empty_fields_message(const QStringList& Labels);
// The message of a PDF form written with empty fields or answers not as typed: the empty
// fields' message, then "N boxes of the form were left unticked" for Unticked boxes, then
// "1 answer is not in the form as typed: …" or "N answers are not in the form as typed: …",
// the entries joined by "; ". Empty when there is nothing to tell.
QString pdf_form_gaps_message(const QStringList& Empty, const QStringList& Altered, int Unticked = 0);

// The two donor formats' keys, in menu order.
extern const QStringList DONOR_TEMPLATE_FORMATS;

namespace donor_template_exporter {

// The proposal's import plan, or none.
std::optional<ImportPlan> _plan(const Proposal& Item);
// The path of the proposal's donor-template copy when it exists; the stored name must be
// a bare file name.
std::optional<QString> _source_copy(const Proposal& Item);
// Case-folded and without accents, in every script; every run of characters other than
// letters, digits and spacing vowel signs as one space; trimmed.
QString _norm(const QString& Text);
// A question's line as the donor's file and the plan both read it: without the list label
// in front ("1.", "2.1", "a)", "(iv)"), which Word may draw from its numbering and the plan's
// heading then carries, and without the marks the import sets where a note is cited (" [1]"),
// _norm'ed.
QString _question_key(const QString& Text);
// Text without the marks the import sets where a footnote or endnote is cited (" [1]"), which
// the donor's file holds as the note's reference.
QString _without_note_marks(const QString& Text);
// A line where the form is signed: a signature's label ("Signature: ____", "Firma/Fecha",
// "हस्ताक्षर"), short, with its blank or alone.
bool _is_signature_line(const QString& Text);
// What the reopened file at OutputPath lacks: the questions, the donor's style count, the
// first words of each answer.
// One answer without a place: its first 40 characters in quotes (an ellipsis when cut),
// then " under " and the question's heading when there is one.
QString _unplaced_entry(const QString& Heading, const QString& Text);
// Why a place that takes a figure alone was left empty: "“Label” was left empty: it asks for
// a figure, and its answer “…” is words".
QString _figure_left_empty(const QString& Label, const QString& Value);
QStringList _check_docx(const QString& OutputPath, const QList<std::pair<QString, QString>>& Questions,
                        const QList<std::pair<QString, SectionAnswers>>& Answers, int StyleCount);
// The words of each footnote and endnote of the Word file in Package, _norm'ed (its
// separators left out).
QSet<QString> _note_words(const DocxPackage& Package);
// A line of the page that is one of those notes as the import lands them, "Note N: …" at the
// end of the part citing it: the donor's words, never an answer.
bool _is_note_line(const QString& Line, const QSet<QString>& NoteWords);

// The lines the page shows in the part of a form being walked, against those walked so far.
// A line of the donor's that repeats a later question's words (a form's list of its parts,
// ahead of them) is the part's own while the page shows it there more often than it was
// walked: the question is met after it.
class _PartLines {
public:
    // A part begins, the page showing Shown in it.
    void begin(const QStringList& Shown) {
        _left.clear();
        for (const QString& Line : Shown) {
            ++_left[_norm(Line)];
        }
    }
    void walk(const QString& Line) {
        if (const auto Left = _left.find(_norm(Line)); Left != _left.end() && *Left > 0) {
            --*Left;
        }
    }
    bool holds_unwalked(const QString& Line) const { return _left.value(_norm(Line)) > 0; }

private:
    QHash<QString, int> _left;  // _norm'ed line: how many more times the page shows it in the part
};

// Whether a question's key is that of one of Lines (the form's lines outside its contents),
// as it is or with a number Word draws before a line of words ("2 approach" for "approach"):
// a contents entry copying it is then no place to meet the question.
inline bool _is_asked_among(const QSet<QString>& Lines, const QString& Key) {
    return Lines.contains(Key) || std::any_of(Lines.cbegin(), Lines.cend(), [&Key](const QString& Line) {
               return std::any_of(Line.cbegin(), Line.cend(), [](QChar Each) { return Each.isLetter(); }) &&
                      Key.endsWith(u' ' + Line);
           });
}

}  // namespace donor_template_exporter
