#pragma once

// The two halves of importing a document as a new proposal. analyse_import reads the file
// and hands back one ImportAnalysis; prepare_import turns that analysis, once the kind of
// document is settled, into the plan, the new document and its answer slots. Both are text
// work that touches no GUI object, so the maker runs them one after the other on its reading
// thread. Neither half keeps state between calls.
//
// A gate that turns an import away throws ImportGateError, whose message is shown to the
// user word for word; the importer's ProposalImportError and every other error pass
// through unchanged.

#include <QDate>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "models/budget.h"
#include "models/grant_call.h"
#include "models/ngo_profile.h"
#include "services/import/base/proposal_import_records.h"
#include "services/import/build/import_document_builder.h"
#include "services/import/intake/applicant_reading.h"
#include "services/import/outline/import_outline_records.h"
#include "services/import/plan/import_matcher.h"
#include "services/import/plan/import_requirement.h"
#include "services/import/plan/import_template.h"
#include "utils/app_error.h"

// The largest share of unreadable characters a read may hold without a warning.
inline constexpr double GARBAGE_SHARE_LIMIT = 0.02;

extern const QString NO_CONTENT_MESSAGE;
extern const QString GARBLED_TEXT_WARNING;
extern const QString OUTLINE_GATE_MESSAGE;
extern const QString BUILD_GATE_MESSAGE;
// The note of an outline read from a file that holds only a list.
extern const QString LIST_OUTLINE_NOTE;
// The notice of a file of short lines and lists whose items were read as sections.
extern const QString LINES_AND_LISTS_NOTE;

// A gate turned the import away: nothing is shown or saved, and the message is for the user.
class ImportGateError : public AppError {
public:
    using AppError::AppError;
};

// What the worker half read: the importer's result (its blocks already carrying the
// promoted headings), the source outline (still holding the source's sentences until
// prepare_import drops them), the guessed kind and the notices for the user.
struct ImportAnalysis {
    ImportedProposal Imported{};
    SourceOutline Outline{};
    ::Classification Classification{};
    QStringList Warnings{};
    // The writer chose to have the file rewritten for their organisation (read as "an
    // existing proposal" from the right-click menu): it is, even when it names no other
    // organisation.
    bool IsRewriteAsked = false;
    // The writer chose to keep the file as written ("My organisation's own proposal"): it is
    // the writer's own, whoever the file names as applying.
    bool IsKeepAsked = false;
};

// Reads the file at FilePath through the importer, refuses a file without blocks, warns
// about a poor read, promotes a file of short lines to headings, outlines and classifies
// it. Worker thread; touches no GUI object. Throws ProposalImportError (from the importer)
// or ImportGateError; anything else passes through.
ImportAnalysis analyse_import(const QString& FilePath);

// The share (0.0 to 1.0) of unreadable characters in Text, counted in code points: each
// U+FFFD and each character from U+E000 to U+F8FF counts 1, each "(cid:<digits>)" run 6.
double garbage_share(const QString& Text);

// What prepare_import hands the screen: the confirmed kind, the plan with its notes (and,
// for a donor template with form fields, the prefilled list under Extra "form_fields"),
// the new document with its slots, and a template's requirements (empty for other kinds).
struct PreparedImport {
    QString Kind{};
    ImportPlan Plan{};
    BuildResult Build{};
    RequirementMap Requirements{};
    // Whose proposal a filled proposal was read as (none for the other kinds); an unsure
    // reading is kept as written until the writer chooses.
    std::optional<ApplicantReading> Reading{};
};

// The second half, on the GUI thread: completes an outline, reads a template's questions,
// builds and checks the plan (G6), builds the new document, prefills a template's form
// fields, drops the source's text from Analysis.Outline, writes the notes and checks the
// document (G8). Changes Analysis.Outline, so an analysis serves one preparation. Today
// none means the current local date. Preferences is accepted for the screen's call and
// not read. Throws ImportGateError from either gate; errors of the services it calls pass
// through.
PreparedImport prepare_import(ImportAnalysis& Analysis, const QString& Kind, const OrgOutline& Org,
                              const std::optional<NGOProfile>& NgoProfile = std::nullopt,
                              const std::optional<::GrantCall>& GrantCall = std::nullopt,
                              const std::optional<ProposalBudget>& Budget = std::nullopt,
                              const QString& ProposalTitle = QString(),
                              const std::optional<QDate>& Today = std::nullopt, bool IsDayFirst = true,
                              const QString& LogoUri = QString(), const QString& CoverPageHtml = QString(),
                              const std::optional<AIWritingPreferences>& Preferences = std::nullopt);

// Gate G6: the plan lists every outline node that has a heading or a body exactly once, in
// walk order (the cover aside). Throws ImportGateError otherwise; changes nothing.
void check_outline_integrity(const SourceOutline& Outline, const ImportPlan& Plan);

// "Imported <file>[ as <ReadAs>] — <summary>. The original is saved in 🕒 History."
QString plan_summary_toast(const ImportPlan& Plan, const QString& FileName, const QString& ReadAs = QString());

// Whether the plan leaves the donor's name, the amount asked and the donor alignment as blanks
// for want of a grant call (never for a file kept as the writer wrote it).
bool plan_leaves_call_blanks(const ImportPlan& Plan);

// Whether the plan's proposal was kept as written as the writer's own (or until the writer
// chose), rather than rewritten; false for a plan that kept no reading.
bool plan_keeps_as_written(const ImportPlan& Plan);

// Whether the plan's proposal was kept as written only because the file left unsure whose it
// is, and the writer has not said.
bool plan_is_unsure_whose(const ImportPlan& Plan);

// Records the writer's answer: the writer's own (kept as written) or another's.
void note_whose_proposal(ImportPlan& Plan, bool IsOwn);

namespace import_pipeline {

// Whether the plan leaves a blank a linked call would fill: sections the model drafts for a
// proposal or an outline, a label asking for a call's fact, the cover letter's donor.
bool _leaves_call_blank(const ImportPlan& Plan, const BuildResult& Build);

// The writer's own organisation, in any of the forms the file writes it, is no foreign name;
// nor is it the source's organisation, which becomes the other applicant the file names
// (or none).
void _set_aside_writers_names(SourceOutline& Outline, const ApplicantFinding& Finding);

// The plan's note of a proposal kept as written: why it is kept, and how to have it
// rewritten instead.
QString _writers_own_note(ApplicantReading Reading, bool IsKeepAsked);

// The plan's note of a proposal read as another organisation's: whose it was read as, that
// its words wait on the page for their drafts, and how to keep it as written instead.
QString _other_applicant_note(const QString& Applicant);

// Keeps the reading under Plan.Extra APPLICANT_READING_KEY, for the menu's later re-reads.
void _note_reading(ImportPlan& Plan, ApplicantReading Reading);

// The writer's own proposal keeps its words: every section holding text or sub-sections is
// kept as written (the Contents is still rebuilt; an empty section is still written).
void _keep_writers_own_text(ImportPlan& Plan, const SourceOutline& Outline);

// A donor template's form fields with "Fill" set from the profile where the field holds no
// value yet, kept under Plan.Extra "form_fields"; Extra is untouched when there are none.
void _prefill_form_fields(ImportPlan& Plan, const ImportedProposal& Imported, const BuildContext& Context);

// The notes of single items: each section with labels no profile value filled says so
// (and a filled marker becomes partial); each section the model writes without a slot to
// write into says so. Entries for ids without an item (the cover's) are skipped.
void _note_items(ImportPlan& Plan, const BuildResult& Build);

// Gate G8: every plan item with a heading has its section anchor (name="tm-sec-<id>") in
// the built HTML. Throws ImportGateError at the first one missing.
void _verify_build(const ImportPlan& Plan, const BuildResult& Build);

// Whether a donor template's cover holds part of the form: a numbered heading, a heading
// worded as a question or with a limit, or a fields table (a row that names a field and
// leaves a cell empty for it).
bool _cover_holds_form(const OutlineNode& Cover);

// A Word form's fields in its page header and footer (is_margin_field) made sections of the
// outline to fill: PAGE_HEADER_HEADING first, PAGE_FOOTER_HEADING last, each field line in
// its body. Nothing for a form without such fields.
void _add_margin_fields(SourceOutline& Outline, const ImportedProposal& Imported);

// A fillable form (two text fields or more) draws its labels alike: each short paragraph
// in the look of one of its headings becomes a heading at that level, and in a PDF a table
// of a label and empty cells a row (the fields' boxes beside their labels) becomes one
// heading a label, in the look of the last heading. True when one did.
bool _promote_labels_drawn_alike(ImportedProposal& Imported);

// The plan note of what a donor template's build left out (BuildResult::TakenOut), with the
// way to keep it: reading the file as a filled proposal; empty when nothing was left out.
QString _taken_out_note(const QMap<QString, int>& TakenOut);

}  // namespace import_pipeline
