#pragma once

// A catalogue template applied to the proposal that is open in the editor, without changing
// a written word: the writer's sections keep every word of their bodies and their heading
// words, take the template's order and numbering; the template's missing sections arrive
// with their guide lines and charts, duplicates merge into their first copy, an earlier
// template's untouched stubs go, a cover and one Contents page appear and the proposal
// takes the template's type and colours. Everything runs on the GUI thread, from user
// actions, on the editor's own document.

#include <QList>
#include <QMap>
#include <QRegularExpression>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QTextBlock>
#include <optional>
#include <utility>

#include "models/grant_call.h"
#include "models/ngo_profile.h"
#include "models/proposal.h"
#include "models/proposal_template.h"
#include "services/visuals/document_visuals.h"

struct ThemeDefinition;
class QTextDocument;

// What applying a template did, for the screen's report.
struct ApplyResult {
    QStringList KeptSectionNames;     // template headings the document held before, template order
    QStringList AddedSectionNames;    // template headings added, template order
    QStringList RemovedSectionNames;  // untouched sections of an earlier template, removed
    QStringList MergedSectionNames;   // later copies merged into their first copy
    QStringList MovedSectionNames;    // sections whose place changed, new document order
    double BodyPointSize = 0.0;
    int MergedContentsPages = 0;  // surplus Contents pages removed
    bool IsCoverFitted = false;
    bool IsCoverAdded = false;
    int VisualCount = 0;        // visuals drawn for the added sections and the added cover
    int SampleVisualCount = 0;  // of those, the ones drawn from sample figures
    QStringList CustomSectionNames;
};

// Milliseconds each phase of one apply took, for the benchmark.
struct ApplyPhaseTimes {
    qint64 SectionsMs = 0;    // removal, merge, additions, order, numbers, cover, Contents
    qint64 TypographyMs = 0;  // the theme's families and the body size
    qint64 ChartsMs = 0;      // every visual redrawn in the theme's colours
    qint64 SettlingMs = 0;    // the Contents page and the cover on pages of their own
};

// Which of the template's sections (template index from 1) the document already holds.
using TemplatePlan = QMap<int, bool>;

// The heading's words without its number prefix ("A2 ", "4. ", "3.1 "), trimmed.
QString strip_heading_number(const QString& Text);

// The first candidate heading, in document order, that is the template section at Index
// (1-based): by its heading as the template numbers it, or by its bare heading. None for an
// index outside the template.
std::optional<QTextBlock> locate_section(const QTextDocument& Document, const ProposalTemplate& Template, int Index);

// For each template index, whether the document holds that section. Reads only.
TemplatePlan plan(const QTextDocument& Document, const ProposalTemplate& Template);

// Applies Template to Document (the open proposal's text) as one undo step. Store receives the drawn
// visuals (the default store when none); with PageContentSize the Contents page and the cover
// are each fitted to one printed page. Errors (VisualWriteError when the store cannot
// write) pass on after the edit block is closed: what was done before stays, undoable in
// one step.
ApplyResult apply_template(QTextDocument& Document, const ProposalTemplate& Template, const NGOProfile& Profile,
                           const std::optional<GrantCall>& GrantCall_, const ThemeDefinition& Theme,
                           const QString& Title, const std::optional<VisualStore>& Store = std::nullopt,
                           const std::optional<QSizeF>& PageContentSize = std::nullopt,
                           ApplyPhaseTimes* Times = nullptr);

// The template's sections that are no standard section, as the document's headings read
// them: with funder numbering the whole heading, else without its number; template order,
// each section once.
QStringList template_custom_names(const QTextDocument& Document, const ProposalTemplate& Template);

// Lists the top-level sections again on the template Contents page, as they stand; false,
// untouched, without one. Joins the caller's edit block.
bool refill_template_contents(QTextDocument& Document);

// The tidy-up an opened proposal's pages get, on the editor's document or on one a reading
// thread built: one Contents page kept, each repeated top-level section merged into its
// first copy (one undo step), the empty heading blocks a moved section leaves behind
// removed, and the span the tidy-up touched given Theme's printed type again (none when
// Theme is null: the source's own formatting is kept). A step that fails is logged and the
// pages stay as it left them. True when anything may have changed.
bool tidy_opened_pages(QTextDocument& Document, const ThemeDefinition* Theme);

namespace template_apply {

// A heading's number prefix: A–D with one or two digits or a full stop, or an outline
// number ("3.", "3.1"), then white space; Unicode digits and spaces, letters upper-case.
extern const QRegularExpression HEADING_NUMBER;

// Where the proposal's sections start.
int _body_start(const QTextDocument& Document);
// The candidate headings from the body start on, any level, Contents headings left out.
QList<QTextBlock> _heading_blocks(const QTextDocument& Document);
// Writes NewText over the heading. When NewText ends with the heading's words, only the
// number prefix changes (in the format of the heading's first character) and the words keep
// their runs; otherwise the whole text takes the first character's format. No edit block.
void _replace_block_text(const QTextBlock& Block, const QString& NewText);
// The trimmed texts of the level-1 candidates, document order.
QStringList _top_level_headings(const QTextDocument& Document);

// Writes the one Contents page in the template's form: a template table refilled where it
// stands, else another kind of Contents page replaced where it began, else a new page at At
// (after the cover without At). No edit block.
void _write_contents(QTextDocument& Document, std::optional<int> At = std::nullopt);

// True when the heading's section holds the template's guide line and nothing the writer
// put there: no written line and no picture of her own.
bool _is_untouched_template_section(const QTextDocument& Document, const QTextBlock& Heading);
// Removes the untouched sections that Template does not have, the last first; their names.
QStringList _remove_untouched_sections(QTextDocument& Document, const ProposalTemplate& Template);

// The level-1 candidates, document order.
QList<QTextBlock> _top_level_blocks(const QTextDocument& Document);
// The first top-level heading that repeats an earlier one, with the earliest it repeats.
std::optional<std::pair<QTextBlock, QTextBlock>> _find_duplicate_pair(const QTextDocument& Document);
// Merges repeated top-level sections into their first copy, at most one pass per top-level
// heading; the names merged away. No edit block of its own. Touches no widget: a document
// being built on a reading thread may be merged there.
QStringList _merge_duplicate_sections(QTextDocument& Document);

// The template index (from 1) of the section the heading is, or none for the writer's own.
std::optional<int> _template_index_of(const ProposalTemplate& Template, const QString& HeadingText);
// One top-level section in the order of the template.
struct OrderEntry {
    int Position = 0;
    int Key = 0;
    QString Name;
};
QList<OrderEntry> _section_order(const QTextDocument& Document, const ProposalTemplate& Template);
// Sorts the top-level sections stably into the template's order, each writer's section with
// the template section above it; the names whose place changed, new order.
QStringList _reorder_sections(QTextDocument& Document, const ProposalTemplate& Template);

}  // namespace template_apply
