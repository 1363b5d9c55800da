#pragma once

// Recognising the wording of a donor's template: placeholders to fill, label fields
// ("Name of organisation: ____"), the donor's instructions and stated length limits; the
// role of every body block of a template; what each of its questions asks for; which of
// the three import scenarios a file is; and the template rules and outline completion
// applied around the import plan.
//
// Everything is pure logic over plain records. The patterns are compiled once and only
// read afterwards; any thread may use them.

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <utility>

#include "services/import/base/import_kinds.h"
#include "services/import/plan/import_requirement.h"
#include "utils/app_error.h"
#include "utils/json_text.h"

// Only declared here: the outline records' PageSetup shares its name with the editor's,
// and screens that include this header also include the editor's.
struct BodyItem;
struct OutlineNode;
struct SourceOutline;
struct ImportPlan;
struct OrgOutline;
struct FormField;
namespace proposal_import {
struct Block;
}  // namespace proposal_import

// ---- Template wording -------------------------------------------------------------------

namespace import_template {
// A placeholder the donor left to be filled ("[insert name]", "____", "Click or tap here
// to enter text"); case-insensitive, searched anywhere. In this namespace because the
// editor's text format names its own placeholder pattern (square-bracket prompts).
const QRegularExpression& PLACEHOLDER_PATTERN();
}  // namespace import_template
// A whole text that is a short label, a colon and at most one blank; case-sensitive.
const QRegularExpression& LABEL_FIELD_PATTERN();
// Wording of an instruction to the applicant ("Describe ...", "... should include ...",
// "Note:"); case-insensitive.
const QRegularExpression& INSTRUCTION_PATTERN();
// A stated length limit; six groups, a number and a unit for each of three forms.
const QRegularExpression& LIMIT_PATTERN();

// Guidance the form itself says is to go before it is sent ("Delete this note before you
// submit", "This guidance should be removed"); case-insensitive, searched anywhere.
const QRegularExpression& DISCARD_PATTERN();
// True when Text is guidance that asks for its own removal: the only guidance of a form
// that leaves it. Every other line of the donor (its questions, rules, instructions) stays.
bool is_discarded_guidance(const QString& Text);

// True when the trimmed text holds a placeholder and at most six other words.
bool is_placeholder_text(const QString& Text);
// True when the text is a label field whose label has at most eight words.
bool is_label_field(const QString& Text);
// True when the text is the form's own words beside lines to write on ("Телефон……… Индекс………",
// "Signature ________ Date ________", "________ (name of the organisation)"): every blank in
// it is a line of underscores, dots or ellipses, and a letter stands outside them. Its words
// are the donor's and stay, whatever is written in its blanks.
bool is_labelled_write_on_line(const QString& Text);

// The page's sections that show a Word form's fields standing in its page header and
// footer ("Applicant organisation: ____"), under these headings of the program's: the writer
// fills them there and the export writes them into the header and footer.
extern const QString PAGE_HEADER_SECTION_ID;
extern const QString PAGE_FOOTER_SECTION_ID;
extern const QString PAGE_HEADER_HEADING;
extern const QString PAGE_FOOTER_HEADING;
// Whether a line of a page header or footer asks for a value: a label, its colon and a
// blank or placeholder after it (a prompt of Word's control among them).
bool is_margin_field(const QString& Text);

// ---- Block roles ------------------------------------------------------------------------

// What a body item is in a donor's template; the value travels in the outline's JSON.
// The reason a plan item gives for a section of the form's fields the profile fills.
extern const QString FIELDS_REASON;
extern const QString ROLE_QUESTION;
extern const QString ROLE_GUIDANCE;
inline const QString ROLE_PLACEHOLDER = QStringLiteral("PLACEHOLDER");
extern const QString ROLE_LABEL_FIELD;
inline const QString ROLE_ANSWER = QStringLiteral("ANSWER");
extern const QString ROLE_EMPTY_TABLE;

// True when the item is the donor's guidance: italic, worded as an instruction or a length
// limit, or set in mid-grey. Text is the item's text as import_template::_text gives it.
bool is_guidance(const BodyItem& Item, const QString& Text);

// Writes TemplateRole on every body item of the sections (in walk order) and of the cover.
void label_block_roles(SourceOutline& Outline);

// A form's body read as the form asks: a list whose items are fields or questions becomes
// one line per item (each a field of its own), and a section whose body asks two or more
// questions (Word-numbered lines such as "Describe the need ... (not more than 200 words)")
// gets one sub-section per question, the question as its heading and what follows it as its
// body, so every question keeps its words and its own place for an answer. The new
// sections' ids are the section's id, "q" and their number ("s4q1"). Runs before the roles
// are labelled; true when the outline changed.
bool split_form_body(SourceOutline& Outline);

// ---- Section requirements ---------------------------------------------------------------

// Requirement and RequirementMap are in services/import/plan/import_requirement.h.

// An asterisk at the end or standing alone, "(*)", "mandatory", "required", ...
const QRegularExpression& MANDATORY_PATTERN();

// One requirement for every node of the section tree (walk order; the cover is not read).
// The roles must be labelled and the source text still present.
RequirementMap extract_section_requirements(const SourceOutline& Outline);
// The first length limit stated in Text as (unit, number); ("", 0) when there is none.
std::pair<QString, qint64> parse_limit(const QString& Text);
// The points an answer must cover: lettered or numbered sub-items, else the list after
// "should include" and the like; empty unless two or more are found.
QStringList parse_must_cover(const QString& Text);

// ---- Import scenarios -------------------------------------------------------------------

// Which scenario a file is, how sure, from which counts, and why in a few words.
struct Classification {
    QString Kind{};
    double Confidence = 0.0;  // 0.45 to 0.95
    // The eleven counts the decision was made from, in a fixed order.
    QList<std::pair<QString, int>> Signals{};
    QString Description{};

    bool IsConfident() const { return Confidence >= 0.6; }
    // The count of Name; 0 when there is none.
    int signal(const QString& Name) const;
};

// A heading worded as a question: ending in "?", or opening (after any numbering) with
// what, how, why, ..., describe, explain, provide or list.
const QRegularExpression& QUESTION_HEADING_PATTERN();

// Decides the scenario from signals counted in the outline's section tree and the file's
// form fields. Changes nothing it is given.
Classification classify_import_document(const SourceOutline& Outline, const QList<FormField>& FormFields);
Classification classify_import_document(const SourceOutline& Outline);

// In a file of short lines only (at most 40 text blocks, at least three lines, none over
// ten words or ending in ".", "!" or ";", fewer than three headings), every non-empty line
// becomes a heading, its level taken from its numbering. True when the lines were changed.
bool promote_short_lines_to_headings(QList<proposal_import::Block>& Blocks);

// ---- Template plan and outline completion ---------------------------------------------

// Applies a donor template's rules to a built plan: answered questions are kept, headings
// of label fields only are filled from the profile, attachments are left to the user,
// mandatory questions with nothing to write from say so, and each other row gets its limit
// and must-cover points as notes. Rows without a node or a requirement stay as they are.
// Org is accepted for the plan steps' common form and not read.
void apply_template_plan(ImportPlan& Plan, const SourceOutline& Outline, const RequirementMap& Requirements,
                         const OrgOutline& Org);
// Whether a question asks for a figure alone: an amount, a sum or a total, a number of
// things, a date or a year, a percentage ("D. Amount requested (EUR)", "Start date",
// "Number of villages reached"), in a few words and with no account asked of it ("Explain
// how the budget was set" asks for words).
bool asks_for_figure(const QString& Question);
// Whether an answer holds more words than a figure carries: more than three words of
// letters (a currency, a unit, a month, "about" are all a figure has).
bool is_prose_answer(const QString& Text);
// Whether an answer is a figure: it holds a digit and is no prose ("EUR 48,000",
// "15 March 2027", "[confirm: 1,200] households").
bool reads_as_figure(const QString& Text);
// Adds "Cover Letter" first and "Annexures" last to a headings-only outline when no heading
// stands for them, numbering the annexures after the file's own numbered headings. Returns
// the names added, in order. A file that holds only a list (SourceOutline::IsListOnly) gets
// neither.
QStringList complete_outline(SourceOutline& Outline);
// The names of the standard sections (cover letter and annexures aside) that no heading of
// the outline stands for, in their standard order.
QStringList missing_standard_sections(const SourceOutline& Outline);

namespace import_template {

// The text the role tests judge: the item's Text when present, else its list items joined
// by a space, else "".
QString _text(const BodyItem& Item);
// The text a writer could be asked to fill: _text without what is set in a monospaced face
// (code samples, whose brackets and braces are syntax, no blanks): nothing for an item set
// in one, and without its monospaced runs for an item in another face.
QString _fillable_text(const BodyItem& Item);
// The form of the answer a question asks for: "table", "bullets", "yes/no", "attachment"
// or "narrative".
QString _format_from(const QString& Text, const OutlineNode& Node);

}  // namespace import_template
