#pragma once

// What the organisation's own data writes into an imported proposal by code: the sections
// filled from the profile (team, legal status, geography, donor, budget, annexures, cover
// letter), the label fields of a donor's form and its empty grids. Plain text building
// over a BuildContext: a writer with nothing to write returns the empty text, and missing
// data never raises. Nothing here keeps state between calls.

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>

#include "services/import/build/import_document_builder.h"
#include "services/import/outline/import_outline_records.h"
#include "services/profile/import_section_map.h"

struct ImportPlan;
struct PlanItem;

// A table of the team: "Name", "Role" and one row per named member; without named members
// one paragraph per item of the "TeamMembers" fact.
QString render_team(const FactList& Facts, const std::optional<NGOProfile>& Profile);
// The registration row, one row per certificate ("(permanent)" or "(valid till 05 Mar
// 2027)") and the NGO Darpan ID.
QString render_legal(const FactList& Facts, const std::optional<NGOProfile>& Profile);
// Paragraphs naming the districts, state and country, the villages and an aspirational
// district.
QString render_geography(const FactList& Facts);
// The donor, grant call, amount available and deadline of the linked call.
QString render_donor_details(const FactList& Facts);
// One row per named top-level line (a sub-category's amount is already in its parent's),
// then "Total" and "100%". Amounts in the user's currency.
QString render_budget(const std::optional<ProposalBudget>& Budget);

// The annexures: the documents the grant call requires first, in its order, held or not,
// then the organisation's other credentials; each as (label, held).
QList<std::pair<QString, bool>> annexure_items(const FactList& Facts, const std::optional<NGOProfile>& Profile = {},
                                               const std::optional<::GrantCall>& Call = {});
// The annexures as a numbered list, and the labels of the required documents not held
// (unescaped, in list order). The empty text and no labels when there is nothing to list.
std::pair<QString, QStringList> render_annexures(const FactList& Facts, const std::optional<NGOProfile>& Profile = {},
                                                 const std::optional<::GrantCall>& Call = {});

// The cover letter frame: letterhead, date, addressee, subject, three answer slots (100,
// 101, 102, appended to Result.Slots under SourceId) and the signature. Adds a note to
// Result.Notes when the donor or the signatory is missing.
QString render_cover_letter(const QString& SourceId, const BuildContext& Context, BuildResult& Result);

// A filled copy of a donor's empty grid, from the team, the top-level budget lines or the
// impact metrics as its column headings ask, and true; the shell unchanged and false when
// the headings ask for nothing the organisation holds. Never drops a record; pads with
// empty rows to the source's row count.
std::pair<TableShell, bool> fill_empty_grid(const TableShell& Shell, const BuildContext& Context);

// The rows of a rebuilt Contents: the plan's headings (the contents page's own aside) that
// the source's contents page lists, compared by _squash; when it lists none of them, the
// headings of the smallest level. In plan order.
QList<ContentsHeading> contents_headings(const SourceOutline& Outline, const ImportPlan& Plan);

// The value that answers a donor's label text ("Registration No.", "Date", "PAN"), from
// the context's facts, profile, title and date; none when the organisation does not hold
// it or no label row matches. A value given is never empty.
std::optional<QString> label_value(const QString& Label, const BuildContext& Context);

// Whether Label asks for one of the grant call's facts ("Donor", "Amount requested").
bool is_call_label(const QString& Label);

namespace import_document_builder {

// Writes an amount as money. Obtaining one may fail (the regional settings cannot be
// read): amounts are then written as whole numbers with "," between groups of three.
using MoneyWriter = std::function<QString(double)>;
using MoneyWriterSource = std::function<MoneyWriter()>;
// Replaces how the money writer is obtained (LocaleService's format_currency by default;
// an empty function restores it). For tests; not thread-safe.
void set_money_writer_source(MoneyWriterSource Source);
// The writer from the current source, or the plain whole-number writer when obtaining it
// throws.
MoneyWriter _money_writer();

// The section a plan item fills from the organisation's data, by its exact OrgKey; the
// empty text for a key without a writer. For "annexures" also notes each required
// document not held on the item and, unless it is marked EMPTY, marks it for review.
QString render_template_section(PlanItem& Item, const BuildContext& Context, BuildResult& Result);

// An ordered table of (pattern, value): the value of the first row whose pattern is found
// wins. Patterns are compiled with Unicode word boundaries.
using PatternTable = QList<std::pair<QRegularExpression, QString>>;
PatternTable _pattern_table(const QList<std::pair<QString, QString>>& Rows);
// The value of the first row whose pattern is found anywhere in Text; none when no row is.
std::optional<QString> _first_value(const PatternTable& Table, const QString& Text);

// The trimmed, non-empty items of a ";"-separated list text.
QStringList _lines(const QString& Value);

// The key two headings are compared by: "ﬁ", "ﬂ" and "ﬀ" expanded, lower-cased, then
// only a to z and 0 to 9 kept.
QString _squash(const QString& Text);
// The entries of the source's contents page(s) in the source's order: each line's first
// table cell, its page number and leaders removed; lines of a number alone are dropped.
QStringList _source_contents_entries(const SourceOutline& Outline, const ImportPlan& Plan);
// How many lines of the source's contents page(s), outside a table and before the writer's
// own text after them, are entries (ending in a page number) that name none of the headings
// its rebuilt Contents lists: a heading the reading did not find as one.
int _unlisted_contents_entries(const SourceOutline& Outline, const ImportPlan& Plan);
// The space in points before the first body block of the first contents section that has
// one; 0.0 without.
double _contents_gap(const SourceOutline& Outline, const ImportPlan& Plan);
// The first block of what the writer put after a Contents section's entries and before the
// next heading (a field table, a note, the writer's own text), which is no part of the
// Contents; -1 when nothing follows the entries.
int _writers_blocks_after_contents(const OutlineNode& Node, const BuildContext& Context);
// The style of the first styled block of the contents sections without its margin and
// padding declarations (names matched case-sensitively); "" without.
QString _contents_entry_style(const SourceOutline& Outline, const ImportPlan& Plan);

// The team member who signs for the organisation, as (name, role) exactly as stored: role
// words are tried in order of preference (director, secretary, chairperson, chairman,
// president, ceo), each against the named members in profile order. Two empty texts when
// nobody qualifies.
std::pair<QString, QString> _signatory(const std::optional<NGOProfile>& Profile);

// The paragraph that replaces a label-field line: the label (the text before the first
// ":" or "：", trimmed), ": " and its value in the item's own style and alignment. A label
// without a value is written with an empty field and recorded under SourceId in
// Result.UnresolvedLabels.
QString _fill_label_field(const BodyItem& Item, const BuildContext& Context, const QString& SourceId,
                          BuildResult& Result);

}  // namespace import_document_builder
