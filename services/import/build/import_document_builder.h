#pragma once

// The imported document builder: the whole HTML of a new proposal written in one pass of
// plain text from an imported proposal, donor template or outline. Text only: no document
// model and no widget, so any thread may build; nothing survives a build.
//
// The names of its anchors and the answer slot's record are the document's
// (services/document/slot_anchors.h).

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>
#include <tuple>
#include <utility>

#include "models/budget.h"
#include "models/grant_call.h"
#include "models/ngo_profile.h"
#include "services/document/slot_anchors.h"
#include "services/import/base/proposal_import_records.h"
#include "services/import/plan/import_requirement.h"
#include "utils/clock.h"

struct BodyItem;
struct ImportPlan;
struct OutlineNode;
struct PlanItem;
struct SourceOutline;
struct TableShell;

// Both paragraphs of a rebuilt Contents row.
extern const QString CONTENTS_ROW_STYLE;
inline constexpr int DEFAULT_PAGE_WIDTH_PX = 620;
inline constexpr int DEFAULT_FRAME_WIDTH_PX = 240;
inline constexpr int IMAGE_ROW_MAX_WIDTH_PX = 620;
inline constexpr int FRAME_GAP_PX = 8;
// A spacer reproduces this share of the source's empty space, and at most MAX_GAP_PT.
inline constexpr double GAP_SHARE = 0.85;
inline constexpr double MAX_GAP_PT = 260.0;

// One row of a rebuilt Contents: level, heading text, source id (may be empty).
using ContentsHeading = std::tuple<int, QString, QString>;

// What one build is given. The import driver fills the fields it knows; the build fills
// Blocks, Headings, ContentsEntryStyle and ContentsGapPt before anything is written, and
// the writers only read it.
struct BuildContext {
    QString Kind{};  // "proposal", "template" or "outline"
    // The organisation's facts in order: a FactList (services/profile/import_section_map), not
    // included here because that module's own includes lead back to this header.
    QList<std::pair<QString, QString>> Facts{};
    std::optional<NGOProfile> NgoProfile{};
    std::optional<::GrantCall> GrantCall{};
    std::optional<ProposalBudget> Budget{};
    QString ProposalTitle{};
    QDate Today = local_today();  // the day the record is made, unless given
    bool IsDayFirst = true;
    QString LogoUri{};
    QString CoverPageHtml{};  // an outline's own cover page, ready to stand first
    int PageWidthPx = DEFAULT_PAGE_WIDTH_PX;
    // A donor template's questions by source id (extract_section_requirements); empty for
    // the other kinds.
    RequirementMap Requirements{};
    QList<proposal_import::Block> Blocks{};  // the source's blocks in document order
    QList<ContentsHeading> Headings{};
    QString ContentsEntryStyle{};
    double ContentsGapPt = 0.0;
    // A donor template's answers are typed in the face of the form's running text: its font
    // family and size as CSS (no colour, weight or slant); empty when the form sets none.
    QString AnswerStyle{};
    // The proposal is the writer's own (it names no other organisation): its cover stands as
    // written, and the sections the plan keeps hold the source's own blocks.
    bool IsWritersOwn = false;
};

// What one build hands back, filled in document order; Html is set last.
struct BuildResult {
    QString Html{};
    // Source id to that section's slots in document order; a section a body writer visited
    // has an entry even when it got no slot.
    QMap<QString, QList<SlotInfo>> Slots{};
    QMap<QString, QString> TemplateFilled{};  // source id to the registry key it was filled from
    QStringList FrameIds{};
    QStringList Notes{};
    // Source id (or "cover") to the labels no fact could fill, in the order met.
    QMap<QString, QStringList> UnresolvedLabels{};
    // What a donor template's build left out of the new document besides guidance and
    // placeholders, by kind ("paragraphs", "list items", "figures", "captions"), with counts.
    QMap<QString, int> TakenOut{};
};

// The whole new proposal of one import: the cover by the context's kind, then every section
// of the outline in walk order as its heading (with its section anchor, whether or not the
// plan has an item for it) and, when the plan has an item for it, its body by the kind; of
// several items with one source id the last counts. First fills Context.Blocks (from
// Imported), Headings, ContentsEntryStyle and ContentsGapPt. The body writers may add notes
// to the plan's items. One empty paragraph when nothing else is written.
BuildResult build_import_html(const ImportedProposal& Imported, const SourceOutline& Outline, ImportPlan& Plan,
                              BuildContext& Context);

// SECTION_ANCHOR_PREFIX + SourceId.
QString section_anchor(const QString& SourceId);
// SLOT_ANCHOR_PREFIX + SourceId + "-" + Index: s3 and -1 give "tm-slot-s3--1".
QString slot_anchor(const QString& SourceId, int Index);
// TOC_ANCHOR_PREFIX + SourceId.
QString toc_anchor(const QString& SourceId);

// The rebuilt Contents: a borderless full-width table of one row per heading, the name on
// the left (inside its toc_anchor when the source id is not empty) indented 24 px per level
// below the first, and a 14 % page cell on the right holding only ZERO_WIDTH for the page
// number written later. EntryStyle (the source's own entry look, margins and paddings taken
// out; empty or ending in ";") follows CONTENTS_ROW_STYLE in both paragraphs, escaped for
// its attribute. The empty text when there is no heading.
QString render_contents(const QList<ContentsHeading>& Headings, const QString& EntryStyle = {});

// An empty spacer paragraph whose top margin is GAP_SHARE of GapPt (at most MAX_GAP_PT) in
// whole px; the empty text for no gap, 0 or less.
QString gap_spacer(std::optional<double> GapPt);

namespace import_document_builder {

// Text for element content: "&", "<" and ">" as entities, quotes left alone.
QString _e(const QString& Text);

// One paragraph: the shared paragraph style after an optional page break, then Style;
// the text escaped, its line breaks kept, inside the named anchor when Anchor is given
// (ZERO_WIDTH when the text is empty). Style and Align are written escaped.
QString _p(const QString& Text, const QString& Style = {}, const QString& Align = {}, const QString& Anchor = {},
           bool Break = false);

// A paragraph in the shared paragraph style followed by Style (escaped), holding Html as it
// is: HTML the importer rendered.
QString _html_paragraph(const QString& Html, const QString& Style);

// An empty answer slot in the source paragraph's format: its style, then its line height
// (x100, truncated) and its spacing turned from pt into whole px, which Qt's rich text
// keeps (it reads pt margins as 0); its alignment; the anchor around ZERO_WIDTH, or around
// Kept (the source's words the slot holds until a draft replaces them). Never a page break.
QString _slot_paragraph(const BodyItem& Item, const QString& Anchor, const QString& Kept = QString());
// The face of a form's running text, as BuildContext::AnswerStyle holds it: the family and
// size most words of its plain (not italic) body paragraphs are set in.
QString _running_text_face(const SourceOutline& Outline);

// An empty one-item list slot: "ul" for a bullet item, "ol" for every other kind; the
// item's own style after the shared list item style.
QString _slot_list(const BodyItem& Item, const QString& Anchor);
// The same slot's pieces, for lists that hold more than one slot: the list's opening tag,
// one open item with its anchor ("</li>" closes it), and the list's closing tag. Kept items
// (the source's, held until a draft replaces them) stand in the anchored item and the items
// after it, each in the item's style; the last stays open.
QString _slot_list_open(const BodyItem& Item);
QString _slot_list_item(const BodyItem& Item, const QString& Anchor, const QStringList& Kept = {});
QString _slot_list_close(const BodyItem& Item);

// The node's heading at its level (0 counts as 1; at most 6) with the empty section anchor
// before its content: HeadingHtml as it is, else the escaped heading text.
QString _heading(const OutlineNode& Node, bool Break = false);

// A bordered full-width table: row 0 holds th cells when HasHeaderRow and carries the
// widths (percent, whole numbers, ties to even); a missing or empty alignment is "left";
// an empty cell holds nothing. A cell with text and a style in Styles (by row and column)
// holds it in a span of that style, a cell with a shading in Fills is shaded, a cell merged
// in Spans (Block::CellSpans) spans its columns and rows, a cell with text and a title in
// Titles shows it as the text's tooltip. Rows are written as long as they are.
QString _table(const QList<QStringList>& Rows, bool HasHeaderRow, const QList<double>& Widths = {},
               const QStringList& Aligns = {}, const QList<QStringList>& Styles = {},
               const QList<QStringList>& Fills = {}, const QList<QStringList>& Spans = {},
               const QList<QStringList>& Titles = {});

// The shell's rows, widths and alignments through _table: an empty grid of the source
// table's shape. A cell the donor's formula works out shows its figure with a tooltip that
// says so (FORMULA_CELL_TIP and the formula).
QString _shell(const TableShell& Shell);
extern const QString FORMULA_CELL_TIP;

// The source block at Index as the importers render it; empty text for an index outside
// Context.Blocks.
QString _original_block_html(const BuildContext& Context, int Index);

// The pictures of one image item as empty frames at their own size: one line of frames,
// or, when the pictures stood at clearly different heights, the higher ones on a line
// above the lower ones spread across the width; every line at most IMAGE_ROW_MAX_WIDTH_PX
// wide. One picture gets FrameId, several FrameId + "-0", "-1", …, each recorded in
// Result.FrameIds. A single logo-sized picture on the cover takes the organisation's logo
// instead, when it has one.
QString _image(const BodyItem& Item, const QString& FrameId, const BuildContext& Context, bool IsCoverOrHeader,
               BuildResult& Result);

// A filled proposal's cover page in its own look with this organisation's title, names,
// contact details and today's date, then a page break; the empty text when the source has
// no cover. Each line not filled leaves a "Cover: " note in Result.Notes.
QString _cover_html(const SourceOutline& Outline, const BuildContext& Context,
                    const QList<proposal_import::Block>& Blocks, BuildResult& Result);

// A donor template's own cover page, line by line, then a page break; the empty text when
// the source has no cover. Pictures, rules and tables stay as the donor made them; a label
// line ("Name of the Organisation: ____") gets its value from the organisation's facts, or
// stays as it was with its label recorded under "cover" in Result.UnresolvedLabels; the
// first placeholder of a placeholder line is filled when its text names a known value;
// every other line gets today's date in place of its dates. Blocks is not read: the
// source blocks are reached through Context.
QString _template_cover_html(const SourceOutline& Outline, const BuildContext& Context,
                             const QList<proposal_import::Block>& Blocks, BuildResult& Result);

// A filled proposal's section: the organisation's content first when the item fills it
// from there; then, block by block, table shells (none under "budget" or "contents" when
// that content was written), picture frames (FrameId source id + "-" + position) and, for a
// section the model writes, one slot per paragraph or list item in its own format,
// numbered by its position; a section the model writes without any such block gets one
// paragraph slot numbered -1 at the end.
QString _proposal_body(const OutlineNode& Node, PlanItem& Item, const BuildContext& Context, BuildResult& Result);

// An outline's section: the organisation's content for an item filled from it, one empty
// paragraph slot numbered -1 for an item the model writes, else nothing. The source's body
// is never carried over.
QString _outline_body(const OutlineNode& Node, PlanItem& Item, const BuildContext& Context, BuildResult& Result);

// A donor template's section: guidance dropped, label fields and placeholders filled from
// the organisation's data (a placeholder without a value is dropped), empty grids filled
// where their columns ask for known data (else the item notes "Table left for you to
// fill"), the user's own answers, pictures and tables kept; then one answer slot numbered
// -1 (a list slot when the question asks for bullets) for an item the model writes, or the
// organisation's content for an item filled from a named key.
QString _template_body(const OutlineNode& Node, PlanItem& Item, const BuildContext& Context, BuildResult& Result);

}  // namespace import_document_builder
