// A template applied to the open proposal: sections found by the checklist's rule, untouched
// stubs removed, duplicates merged, missing sections added, all sorted and numbered, one
// Contents page, then the theme's type and colours and the first pages settled.
#include "screens/proposal_maker/templates/template_apply.h"

#include <QElapsedTimer>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextImageFormat>
#include <QTextTable>
#include <algorithm>
#include <numeric>
#include <optional>

#include "platform/crash_logger.h"
#include "screens/proposal_maker/proposal_text_edits.h"
#include "services/document/body_typography.h"
#include "services/document/contents_fit.h"
#include "services/document/contents_page.h"
#include "services/document/cover_page.h"
#include "services/document/edit_block_guard.h"
#include "services/document/print_layout.h"
#include "services/document/proposal_sections.h"
#include "services/document/proposal_text_format.h"
#include "services/document/section_move.h"
#include "services/document/table_cell_looks.h"
#include "services/document/template_document.h"
#include "services/templates/template_proposal.h"
#include "services/templates/template_sections.h"
#include "utils/text_utils.h"

namespace template_apply {

const QRegularExpression HEADING_NUMBER(
    QStringLiteral("^\\s*(?:[A-D]\\d{1,2}|[A-D]\\.|\\d{1,2}(?:\\.\\d{1,2})*\\.?)\\s+"),
    QRegularExpression::UseUnicodePropertiesOption);

}  // namespace template_apply

using namespace template_apply;

namespace {

// is_same_section on key sets read once: the picker's plan compares every heading with
// every section of each template it shows.
bool shares_key(const QSet<QString>& Left, const QSet<QString>& Right) {
    return !Left.isEmpty() && !Right.isEmpty() && Left.intersects(Right);
}

// A heading's text read once for matching: its section keys, its number prefix and the
// keys of its words without that number.
struct HeadingKeys {
    QTextBlock Block;
    QSet<QString> Keys;
    QString Number;
    QSet<QString> WordKeys;
};

HeadingKeys heading_keys(const QString& Text, const QTextBlock& Block = QTextBlock()) {
    const QRegularExpressionMatch Prefix = HEADING_NUMBER.match(Text);
    return {Block, section_keys(Text), Prefix.hasMatch() ? trim_unicode(Prefix.captured(0)) : QString(),
            section_keys(strip_heading_number(Text))};
}

QList<HeadingKeys> candidate_keys(const QTextDocument& Document) {
    QList<HeadingKeys> Headings;
    for (const QTextBlock& Block : _heading_blocks(Document)) {
        Headings.append(heading_keys(Block.text(), Block));
    }
    return Headings;
}

// The keys of a template section's two names, and its funder's number.
struct SectionKeys {
    QSet<QString> HeadingTextKeys;
    QSet<QString> HeadingKeys;
    QString Number;
};

SectionKeys section_keys_of(const ProposalTemplate& Template, int Index) {
    const TemplateSection& Section = Template.Sections.at(Index - 1);
    return {section_keys(section_heading_text(Template, Index, Section)), section_keys(Section.Heading),
            trim_unicode(Section.Number)};
}

// Whether the heading is the template section: by the heading the template gives it (a
// funder's number is part of the key) or by the bare heading; or, in the writer's own words,
// under the very number the funder gives that section ("A1 Executive Summary" is the section
// A1 "Summary"), so that a heading the apply numbered is found again.
bool is_section(const HeadingKeys& Heading, const SectionKeys& Section) {
    return shares_key(Heading.Keys, Section.HeadingTextKeys) || shares_key(Heading.Keys, Section.HeadingKeys) ||
           (!Section.Number.isEmpty() && Heading.Number == Section.Number &&
            shares_key(Heading.WordKeys, Section.HeadingKeys));
}

std::optional<QTextBlock> locate_among(const QList<HeadingKeys>& Headings, const ProposalTemplate& Template,
                                       int Index) {
    if (Index < 1 || Index > Template.Sections.size()) {
        return std::nullopt;
    }
    const SectionKeys Section = section_keys_of(Template, Index);
    for (const HeadingKeys& Heading : Headings) {
        if (is_section(Heading, Section)) {
            return Heading.Block;
        }
    }
    return std::nullopt;
}

// Whether [Start, End) holds a picture the writer put there: an image that is none of the
// visual store's drawings. The template's own charts are stored visuals.
bool holds_own_picture(const QTextDocument& Document, int Start, int End) {
    for (QTextBlock Block = Document.findBlock(Start); Block.isValid() && Block.position() < End;
         Block = Block.next()) {
        for (QTextBlock::iterator Fragment = Block.begin(); !Fragment.atEnd(); ++Fragment) {
            const QTextFragment Piece = Fragment.fragment();
            if (!Piece.isValid() || !Piece.charFormat().isImageFormat() || Piece.position() < Start ||
                Piece.position() >= End) {
                continue;
            }
            if (!parse_visual_source(Piece.charFormat().toImageFormat().name())) {
                return true;
            }
        }
    }
    return false;
}

// Whether [Start, End) holds anything of the writer's: a written line or a picture.
bool holds_written_content(const QTextDocument& Document, int Start, int End, const QString& Text) {
    return !proposal_sections::_written_text(Text).isEmpty() || holds_own_picture(Document, Start, End);
}

// The Contents table for Headings. Without any it holds one empty row, so that the page
// stays a template Contents page, refilled where it stands next time, listing nothing.
QString contents_html(const QStringList& Headings) {
    return contents_table_html(Headings.isEmpty() ? QStringList{QString(ZERO_WIDTH)} : Headings);
}

qint64 lap(QElapsedTimer& Clock) {
    const qint64 Elapsed = Clock.elapsed();
    Clock.restart();
    return Elapsed;
}

}  // namespace

// ---- Matching and the plan ----------------------------------------------------------------

QString strip_heading_number(const QString& Text) {
    QString Words = Text;
    const QRegularExpressionMatch Match = HEADING_NUMBER.match(Words);
    if (Match.hasMatch()) {
        Words.remove(0, Match.capturedLength(0));
    }
    return trim_unicode(Words);
}

std::optional<QTextBlock> locate_section(const QTextDocument& Document, const ProposalTemplate& Template, int Index) {
    return locate_among(candidate_keys(Document), Template, Index);
}

TemplatePlan plan(const QTextDocument& Document, const ProposalTemplate& Template) {
    // The candidates are read once: the picker asks for every template it shows.
    const QList<HeadingKeys> Headings = candidate_keys(Document);
    TemplatePlan Plan;
    for (int Index = 1; Index <= Template.Sections.size(); ++Index) {
        Plan.insert(Index, locate_among(Headings, Template, Index).has_value());
    }
    return Plan;
}

namespace template_apply {

int _body_start(const QTextDocument& Document) {
    return body_start_position(Document);
}

QList<QTextBlock> _heading_blocks(const QTextDocument& Document) {
    return body_heading_blocks(Document);
}

void _replace_block_text(const QTextBlock& Block, const QString& NewText) {
    const QString Old = Block.text();
    const QString Words = strip_heading_number(Old);
    if (Words.isEmpty() || !NewText.endsWith(Words)) {
        section_move::_replace_number(Block, static_cast<int>(Old.size()), NewText);
        return;
    }
    const QRegularExpressionMatch Match = HEADING_NUMBER.match(Old);
    const qsizetype WordsAt = Old.indexOf(Words, Match.hasMatch() ? Match.capturedLength(0) : 0);
    const qsizetype WordsEnd = WordsAt + Words.size();
    if (WordsEnd < Old.size()) {
        QTextCursor Trailing(Block);
        Trailing.setPosition(Block.position() + static_cast<int>(WordsEnd));
        Trailing.setPosition(Block.position() + static_cast<int>(Old.size()), QTextCursor::KeepAnchor);
        Trailing.removeSelectedText();
    }
    section_move::_replace_number(Block, static_cast<int>(WordsAt), NewText.left(NewText.size() - Words.size()));
}

QStringList _top_level_headings(const QTextDocument& Document) {
    QStringList Texts;
    for (const QTextBlock& Block : _top_level_blocks(Document)) {
        Texts.append(trim_unicode(Block.text()));
    }
    return Texts;
}

// ---- The Contents page --------------------------------------------------------------------

void _write_contents(QTextDocument& Document, std::optional<int> At) {
    const QStringList Headings = _top_level_headings(Document);
    const QList<std::pair<QTextBlock, QString>> Rows = template_document::_contents_rows(Document);
    if (Rows.isEmpty()) {
        const QList<ContentsPage> Foreign = find_contents_pages(Document);
        if (!Foreign.isEmpty()) {
            At = Foreign.first().Start;
            remove_contents_page(Document, Foreign.first());
        }
    } else if (const QTextTable* Table = QTextCursor(Rows.first().first).currentTable()) {
        QTextCursor Selection(&Document);
        Selection.setPosition(Table->firstPosition() - 1);
        Selection.setPosition(Table->lastPosition() + 1, QTextCursor::KeepAnchor);
        const int Start = Selection.selectionStart();
        Selection.removeSelectedText();
        cursor_in_fresh_block(Document, Start).insertHtml(contents_html(Headings));
        return;
    }

    ProposalTextEdits Edits(Document);
    const int HeadingPosition =
        Edits.insert_heading_and_body(At.value_or(cover_end_position(Document)), CONTENTS_HEADING, 1, QString());
    Edits.force_page_break_at(HeadingPosition);
    const QTextBlock Heading = Document.findBlock(HeadingPosition);
    cursor_in_fresh_block(Document, Heading.position() + Heading.length() - 1).insertHtml(contents_html(Headings));

    // Without a section nothing after the page needs a break of its own.
    const QList<std::pair<QTextBlock, QString>> NewRows = template_document::_contents_rows(Document);
    if (Headings.isEmpty() || NewRows.isEmpty()) {
        return;
    }
    const QTextBlock LastRow = NewRows.last().first;
    const QTextTable* Table = QTextCursor(LastRow).currentTable();
    QTextBlock Block = Table != nullptr ? Document.findBlock(Table->lastPosition() + 1) : LastRow.next();
    while (Block.isValid() && is_blank_text(Block.text())) {
        Block = Block.next();
    }
    if (Block.isValid()) {
        set_page_break_before(Block, true);
    }
}

// ---- Untouched template sections ----------------------------------------------------------

bool _is_untouched_template_section(const QTextDocument& Document, const QTextBlock& Heading) {
    const int Start = Heading.position() + Heading.length();
    const int End = section_end(Document, Heading);
    const QString Body = proposal_sections::_text_between(Document, Start, End);
    return Body.contains(TEMPLATE_GUIDE_PREFIX) && !holds_written_content(Document, Start, End, Body);
}

QStringList _remove_untouched_sections(QTextDocument& Document, const ProposalTemplate& Template) {
    QStringList Removed;
    QList<SectionKeys> Sections;
    for (int Index = 1; Index <= Template.Sections.size(); ++Index) {
        Sections.append(section_keys_of(Template, Index));
    }
    const QList<HeadingKeys> Headings = candidate_keys(Document);
    // From the last: a removal reaches back at most one separator, so the headings still to
    // visit keep their places.
    for (auto Heading = Headings.crbegin(); Heading != Headings.crend(); ++Heading) {
        const bool IsInTemplate =
            std::any_of(Sections.cbegin(), Sections.cend(),
                        [&Heading](const SectionKeys& Section) { return is_section(*Heading, Section); });
        if (IsInTemplate || !_is_untouched_template_section(Document, Heading->Block)) {
            continue;
        }
        Removed.append(strip_heading_number(Heading->Block.text()));
        remove_range(Document, Heading->Block.position(), section_end(Document, Heading->Block));
    }
    return Removed;
}

// ---- Duplicate sections -------------------------------------------------------------------

QList<QTextBlock> _top_level_blocks(const QTextDocument& Document) {
    QList<QTextBlock> Blocks;
    for (const QTextBlock& Block : _heading_blocks(Document)) {
        if (Block.blockFormat().headingLevel() == 1) {
            Blocks.append(Block);
        }
    }
    return Blocks;
}

namespace {

// The section number a heading starts with ("2.2" for "2.2. Approach"), or empty text.
QString heading_number(const QString& Text) {
    const QRegularExpressionMatch Prefix = HEADING_NUMBER.match(Text);
    QString Number = Prefix.hasMatch() ? trim_unicode(Prefix.captured(0)) : QString();
    while (Number.endsWith(u'.')) {
        Number.chop(1);
    }
    return Number;
}

}  // namespace

std::optional<std::pair<QTextBlock, QTextBlock>> _find_duplicate_pair(const QTextDocument& Document) {
    struct SeenHeading {
        QTextBlock Block;
        QString Number;
    };
    // Each heading's section keys are worked out once; the earlier headings that may be the
    // same section are those that share a key with it.
    QList<SeenHeading> Seen;
    QHash<QString, QList<qsizetype>> SeenByKey;
    for (const QTextBlock& Block : _top_level_blocks(Document)) {
        const QSet<QString> Keys = section_keys(strip_heading_number(Block.text()));
        const QString Number = heading_number(Block.text());
        std::optional<qsizetype> First;
        for (const QString& Key : Keys) {
            for (const qsizetype Index : SeenByKey.value(Key)) {
                const SeenHeading& Earlier = Seen.at(Index);
                // Two numbered headings are one section only under one number: "1.2 Approach"
                // and "2.2 Approach" are sub-sections of different sections.
                const bool NumbersDiffer = !Number.isEmpty() && !Earlier.Number.isEmpty() && Number != Earlier.Number;
                if (!NumbersDiffer && (!First || Index < *First)) {
                    First = Index;
                }
            }
        }
        if (First) {
            return std::pair{Seen.at(*First).Block, Block};
        }
        for (const QString& Key : Keys) {
            SeenByKey[Key].append(Seen.size());
        }
        Seen.append({Block, Number});
    }
    return std::nullopt;
}

QStringList _merge_duplicate_sections(QTextDocument& Document) {
    QStringList Merged;
    const qsizetype MaxPasses = _top_level_blocks(Document).size();
    for (qsizetype Pass = 0; Pass < MaxPasses; ++Pass) {
        const std::optional<std::pair<QTextBlock, QTextBlock>> Pair = _find_duplicate_pair(Document);
        if (!Pair) {
            break;
        }
        const auto& [Keeper, Duplicate] = *Pair;
        const int KeeperPosition = Keeper.position();
        const int BodyStart = Duplicate.position() + Duplicate.length();
        const int DuplicateEnd = section_end(Document, Duplicate);
        const QString Body =
            BodyStart < DuplicateEnd ? proposal_sections::_text_between(Document, BodyStart, DuplicateEnd) : QString();
        // Copied before its range goes: formats, tables, pictures and anchors travel.
        QTextDocumentFragment Fragment;
        if (BodyStart < DuplicateEnd && holds_written_content(Document, BodyStart, DuplicateEnd, Body)) {
            QTextCursor Copy(&Document);
            Copy.setPosition(BodyStart);
            Copy.setPosition(DuplicateEnd, QTextCursor::KeepAnchor);
            Fragment = Copy.selection();
        }
        Merged.append(strip_heading_number(Duplicate.text()));
        remove_range(Document, Duplicate.position(), DuplicateEnd);
        if (!Fragment.isEmpty()) {
            const int KeeperEnd = section_end(Document, Document.findBlock(KeeperPosition));
            cursor_in_fresh_block(Document, KeeperEnd).insertFragment(Fragment);
        }
    }
    return Merged;
}

// ---- The template's order -----------------------------------------------------------------

std::optional<int> _template_index_of(const ProposalTemplate& Template, const QString& HeadingText) {
    const QString Words = strip_heading_number(HeadingText);
    for (int Index = 1; Index <= Template.Sections.size(); ++Index) {
        const TemplateSection& Section = Template.Sections.at(Index - 1);
        if (is_same_section(HeadingText, section_heading_text(Template, Index, Section)) ||
            is_same_section(Words, Section.Heading)) {
            return Index;
        }
    }
    return std::nullopt;
}

QList<OrderEntry> _section_order(const QTextDocument& Document, const ProposalTemplate& Template) {
    QList<OrderEntry> Order;
    int Key = 0;
    for (const QTextBlock& Block : _top_level_blocks(Document)) {
        if (const std::optional<int> Index = _template_index_of(Template, Block.text())) {
            Key = *Index;
        }
        Order.append({Block.position(), Key, strip_heading_number(Block.text())});
    }
    return Order;
}

QStringList _reorder_sections(QTextDocument& Document, const ProposalTemplate& Template) {
    const QList<OrderEntry> Order = _section_order(Document, Template);
    QList<int> Sorted(Order.size());
    std::iota(Sorted.begin(), Sorted.end(), 0);
    std::stable_sort(Sorted.begin(), Sorted.end(),
                     [&Order](int Left, int Right) { return Order.at(Left).Key < Order.at(Right).Key; });
    if (!reorder_sections(Document, _top_level_blocks(Document), Sorted)) {
        return {};
    }
    QStringList Moved;
    for (qsizetype Place = 0; Place < Sorted.size(); ++Place) {
        if (Sorted.at(Place) != Place) {
            Moved.append(Order.at(Sorted.at(Place)).Name);
        }
    }
    return Moved;
}

}  // namespace template_apply

// ---- Applying -----------------------------------------------------------------------------

namespace {

// Adds each template section the document lacks in front of the next template section it
// has (at the end when none follows), with its guide line and visuals; their headings.
QStringList add_missing_sections(QTextDocument& Document, const ProposalTemplate& Template, VisualBuilder& Visuals) {
    QStringList Added;
    const int Count = static_cast<int>(Template.Sections.size());
    for (int Index = 1; Index <= Count; ++Index) {
        // Found again each time: every insertion moves what follows it.
        const QList<HeadingKeys> Headings = candidate_keys(Document);
        if (locate_among(Headings, Template, Index)) {
            continue;
        }
        std::optional<QTextBlock> Anchor;
        for (int Later = Index + 1; Later <= Count && !Anchor; ++Later) {
            Anchor = locate_among(Headings, Template, Later);
        }
        const TemplateSection& Section = Template.Sections.at(Index - 1);
        const int Position = Anchor ? Anchor->position() : Document.characterCount() - 1;
        const int HeadingPosition = ProposalTextEdits(Document).insert_heading_and_body(
            Position, section_heading_text(Template, Index, Section), 1, QString());
        const QTextBlock Heading = Document.findBlock(HeadingPosition);
        cursor_in_fresh_block(Document, Heading.position() + Heading.length() - 1)
            .insertHtml(section_body_html(Section, Index, Visuals));
        Added.append(Section.Heading);
    }
    return Added;
}

// Gives every top-level heading the template's number: the running ordinal, or the funder's
// number of the section it is (none for the writer's own). Only the prefix changes.
void number_headings(QTextDocument& Document, const ProposalTemplate& Template) {
    const bool IsFunderNumbered = Template.HasFunderNumbering();
    int Ordinal = 0;
    for (const QTextBlock& Block : _top_level_blocks(Document)) {
        const QString Text = Block.text();
        const QString Words = strip_heading_number(Text);
        QString Number;
        if (!IsFunderNumbered) {
            Number = QString::number(++Ordinal) + QLatin1Char('.');
        } else if (const std::optional<int> Index = _template_index_of(Template, Text)) {
            Number = Template.Sections.at(*Index - 1).Number;
        }
        const QString NewText = Number.isEmpty() ? Words : trim_unicode(Number + QLatin1Char(' ') + Words);
        if (NewText != Text) {
            _replace_block_text(Block, NewText);
        }
    }
}

}  // namespace

ApplyResult apply_template(QTextDocument& Document, const ProposalTemplate& Template, const NGOProfile& Profile,
                           const std::optional<GrantCall>& GrantCall_, const ThemeDefinition& Theme,
                           const QString& Title, const std::optional<VisualStore>& Store,
                           const std::optional<QSizeF>& PageContentSize, ApplyPhaseTimes* Times) {
    VisualBuilder Visuals(Template, Profile, GrantCall_, Theme, std::nullopt, Store);
    ApplyResult Result;
    const TemplatePlan Present = plan(Document, Template);
    for (auto Entry = Present.cbegin(); Entry != Present.cend(); ++Entry) {
        if (Entry.value()) {
            Result.KeptSectionNames.append(Template.Sections.at(Entry.key() - 1).Heading);
        }
    }
    ApplyPhaseTimes Spent;
    QElapsedTimer Clock;
    Clock.start();
    {
        // One undo step: every operation below joins this block, closed also on an error.
        const EditBlockGuard Block{QTextCursor(&Document)};
        Result.RemovedSectionNames = _remove_untouched_sections(Document, Template);
        Result.MergedSectionNames = _merge_duplicate_sections(Document);
        Result.AddedSectionNames = add_missing_sections(Document, Template, Visuals);
        Result.MovedSectionNames = _reorder_sections(Document, Template);
        number_headings(Document, Template);
        Result.MergedContentsPages = keep_one_contents_page(Document);

        std::optional<int> ContentsAt;
        if (cover_page_count(Document) == 0 && !has_contents_page(Document)) {
            const int Before = Document.characterCount();
            ProposalTextEdits(Document).insert_page_html(
                0, cover_html(Template, Profile, GrantCall_, Theme, Title, Visuals));
            Result.IsCoverAdded = Document.characterCount() > Before;
            ContentsAt = Document.characterCount() - Before;
        }
        _write_contents(Document, ContentsAt);
        Spent.SectionsMs = lap(Clock);

        Result.BodyPointSize = apply_theme_typography(Document, Theme, BODY_POINT_SIZE);
        // An applied template never keeps a source's formatting: the whole text takes the
        // printed type before the first pages are fitted, as an opening would give it, so
        // the sheets break as the print's and the next opening finds nothing to change.
        apply_word_typography(Document, Theme);
        Spent.TypographyMs = lap(Clock);
        rerender_document_visuals(Document, Theme, Visuals.Store);
        Spent.ChartsMs = lap(Clock);
        Result.IsCoverFitted = settle_first_pages(Document, PageContentSize).IsCoverFitted;
        Spent.SettlingMs = lap(Clock);
    }
    Result.VisualCount = Visuals.VisualCount;
    Result.SampleVisualCount = Visuals.SampleVisualCount;
    Result.CustomSectionNames = template_custom_names(Document, Template);
    if (Times != nullptr) {
        *Times = Spent;
    }
    return Result;
}

// ---- Custom names, Contents refill and the public merge -----------------------------------

QStringList template_custom_names(const QTextDocument& Document, const ProposalTemplate& Template) {
    const QList<HeadingKeys> Headings = candidate_keys(Document);
    const bool IsFunderNumbered = Template.HasFunderNumbering();
    QStringList Names;
    for (int Index = 1; Index <= Template.Sections.size(); ++Index) {
        const std::optional<QTextBlock> Heading = locate_among(Headings, Template, Index);
        if (!Heading) {
            continue;
        }
        const QString Name = IsFunderNumbered ? trim_unicode(Heading->text()) : strip_heading_number(Heading->text());
        if (!is_standard_section(Name)) {
            Names = merge_custom_names(Names, {Name});
        }
    }
    return Names;
}

bool refill_template_contents(QTextDocument& Document) {
    if (template_document::_contents_rows(Document).isEmpty()) {
        return false;
    }
    _write_contents(Document);
    return true;
}

bool tidy_opened_pages(QTextDocument& Document, const ThemeDefinition* Theme) {
    // What the tidy-up moves lands in blocks of its own, whose formats are not the printed
    // type: the span it touched takes the type again, or the sheets would not break where
    // the print does. The touched blocks carry a newer revision (a document that no editor
    // shows has no layout to tell its changes).
    // The stored HTML keeps no look for an empty paragraph: an empty cell takes its row's
    // again, before the revision is read, for it moves nothing.
    give_empty_cells_their_rows_look(Document);
    const int RevisionBefore = Document.revision();
    // A step that fails may have changed something before it failed.
    bool IsChanged = false;
    try {
        IsChanged = keep_one_contents_page(Document) > 0;
    } catch (...) {
        IsChanged = true;
        log_exception(QStringLiteral("dedupe contents"), std::current_exception());
    }
    try {
        // Opened only when a section repeats: a tidy proposal is left without a trace.
        EditBlockGuard Block{QTextCursor(&Document), false};
        if (template_apply::_find_duplicate_pair(Document)) {
            Block.open();
        }
        IsChanged = !template_apply::_merge_duplicate_sections(Document).isEmpty() || IsChanged;
    } catch (...) {
        IsChanged = true;
        log_exception(QStringLiteral("merge duplicate sections"), std::current_exception());
    }
    if (Document.revision() == RevisionBefore) {
        return IsChanged;
    }
    int From = -1;
    int To = -1;
    for (QTextBlock Block = Document.begin(); Block.isValid(); Block = Block.next()) {
        if (Block.revision() > RevisionBefore) {
            From = From < 0 ? Block.position() : From;
            To = Block.position() + Block.length();
        }
    }
    if (From < 0) {
        return IsChanged;
    }
    const int Last = std::max(Document.characterCount() - 1, 0);
    From = std::clamp(From, 0, Last);
    To = std::clamp(To, From, Last);
    // A section moved into another leaves the block it was put into behind, empty and still
    // formatted as the next heading: blank space on paper that the Word file has no line
    // for. Such blocks go; a heading's own text never does.
    QList<int> Empty;
    for (QTextBlock Block = Document.findBlock(From); Block.isValid() && Block.position() <= To; Block = Block.next()) {
        if (Block.blockFormat().headingLevel() != 0 && Block.next().isValid() && is_blank_text(Block.text()) &&
            Document.frameAt(Block.position()) == Document.rootFrame()) {
            Empty.append(Block.position());
        }
    }
    QTextCursor Cursor(&Document);
    for (auto It = Empty.crbegin(); It != Empty.crend(); ++It) {
        Cursor.setPosition(*It);
        Cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
        Cursor.removeSelectedText();
    }
    if (Theme != nullptr) {
        apply_word_typography(Document, *Theme, From, std::clamp(To, From, std::max(Document.characterCount() - 1, 0)));
    }
    return true;
}
