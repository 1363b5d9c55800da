// The build driver and the three section bodies of the imported document builder: which
// writer writes each part of the new document, in document order.

#include <QHash>
#include <QRegularExpression>
#include <functional>

#include "services/import/base/block_renderer.h"
#include "services/import/base/word_count.h"
#include "services/import/build/import_document_builder.h"
#include "services/import/build/import_layout_bounds.h"
#include "services/import/build/import_profile_sections.h"
#include "services/import/outline/import_outline.h"
#include "services/import/outline/import_outline_internal.h"
#include "services/import/outline/import_outline_records.h"
#include "services/import/plan/import_matcher.h"
#include "services/import/plan/import_template.h"
#include "services/profile/import_section_map.h"
#include "utils/text_utils.h"

namespace import_document_builder {
namespace {

const QString PARAGRAPH_KIND = QStringLiteral("paragraph");
const QString BULLET_KIND = QStringLiteral("bullet");

// Records one slot of Node's section and returns its anchor.
QString add_slot(QList<SlotInfo>& Slots, const QString& SourceId, int Index, const QString& Kind) {
    const QString Anchor = slot_anchor(SourceId, Index);
    Slots.append(SlotInfo{.Anchor = Anchor, .SourceId = SourceId, .SlotIndex = Index, .Kind = Kind});
    return Anchor;
}

// The organisation's content for an item filled from it, recorded in TemplateFilled when
// there is any; the empty text for every other action.
QString templated_content(const OutlineNode& Node, PlanItem& Item, const BuildContext& Context, BuildResult& Result) {
    if (Item.Action != ACTION_FILL_TEMPLATE) {
        return {};
    }
    const QString Content = render_template_section(Item, Context, Result);
    if (!Content.isEmpty()) {
        Result.TemplateFilled[Node.Id] = Item.OrgKey.value_or(QString());
    }
    return Content;
}

// A bracketed instruction that names the field it asks for ("[insert name of ...]").
const QRegularExpression& named_field_pattern() {
    static const QRegularExpression Pattern(QStringLiteral("\\[(?:insert )?(?:name|date|organi|project|amount)"),
                                            QRegularExpression::CaseInsensitiveOption);
    return Pattern;
}

// The label of a placeholder line: its placeholders removed, then the spaces, colons,
// hyphens, en dashes, brackets and angle brackets at both ends.
QString placeholder_label(const QString& Text) {
    return trim_characters(QString(Text).remove(import_template::PLACEHOLDER_PATTERN()),
                           QStringLiteral(" :-\u2013[]<>"));
}

// A placeholder line with each blank that its own label names filled ("Place: ____ Date:
// ____" takes today's date after "Date:" only); a blank that is part of a written date
// ("____ / ____ / 2027") stays for the writer. A line of several blanks keeps those nothing
// fills; a placeholder of one blank with nothing to fill it gives the empty text.
QString filled_placeholder(const BodyItem& Body, const BuildContext& Context) {
    const QString Text = Body.Text.value_or(QString());
    if (placeholder_label(Text).isEmpty()) {
        if (!Text.contains(named_field_pattern())) {
            return {};
        }
        const std::optional<QString> Value = label_value(Text, Context);
        return Value && !Value->isEmpty() ? _p(*Value, Body.Style, Body.Align) : QString();
    }
    QString Filled;
    qsizetype Done = 0;
    int Blanks = 0;
    int Values = 0;
    for (const QRegularExpressionMatch& Blank : import_template::PLACEHOLDER_PATTERN().globalMatch(Text)) {
        ++Blanks;
        const QString Before = Text.mid(Done, Blank.capturedStart() - Done);
        Filled += Before;
        Done = Blank.capturedEnd();
        const QString After = trim_unicode(Text.mid(Done, 2));
        const QString Label = trim_characters(trim_unicode(Before), QStringLiteral(" :\uFF1A-\u2013"));
        const bool IsDatePart = trim_unicode(Before).endsWith(QLatin1Char('/')) || After.startsWith(QLatin1Char('/'));
        std::optional<QString> Value;
        if (!Label.isEmpty() && !IsDatePart) {
            Value = label_value(Label, Context);
        }
        Values += Value && !Value->isEmpty() ? 1 : 0;
        Filled += Value && !Value->isEmpty() ? *Value : Blank.captured();
    }
    // One blank that nothing fills is the answer's own place: the section's slot takes it.
    // A blank after a label of its own ("Date of registration: Click or tap to enter a
    // date.") is that field's place, and the line stays for it; so does a line to write on
    // beside the form's own words ("Место регистрации………", "Notes ______").
    static const QRegularExpression Labelled(QStringLiteral("\\p{L}[^:\uFF1A]*[:\uFF1A]\\s*$"),
                                             QRegularExpression::UseUnicodePropertiesOption);
    const qsizetype First = Text.indexOf(import_template::PLACEHOLDER_PATTERN());
    if (Values == 0 && Blanks < 2 && !Labelled.match(Text.left(std::max<qsizetype>(First, 0))).hasMatch() &&
        !is_labelled_write_on_line(Text)) {
        return {};
    }
    Filled += Text.mid(Done);
    return _p(Filled, Body.Style, Body.Align);
}

// A section of a form that asks something: a heading worded as a question or carrying a
// limit, or a question line in its body.
// The value a short field of the form asks for by its label alone ("A. Name of organisation",
// "3) E-mail:"), as a label line would take it; none for a question of more words, which
// may name a fact in passing ("Describe the state of the district's water supply").
std::optional<QString> field_question_value(const QString& Heading, const BuildContext& Context) {
    static const QRegularExpression NUMBERING(
        QStringLiteral(R"(^\s*(?:\(?(?:\d{1,2}(?:\.\d{1,2})*|[a-z]|[ivx]{1,4})[.):]\s*)|\s*[:\x{FF1A}]\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    QString Label = trim_unicode(Heading);
    Label.remove(NUMBERING);
    if (Label.isEmpty() || Label.endsWith(QLatin1Char('?')) || whitespace_word_count(Label) > 6) {
        return std::nullopt;
    }
    return label_value(Label, Context);
}

bool is_form_question(const OutlineNode& Node) {
    if (QUESTION_HEADING_PATTERN().match(Node.Heading).hasMatch() || LIMIT_PATTERN().match(Node.Heading).hasMatch()) {
        return true;
    }
    return std::any_of(Node.Body.cbegin(), Node.Body.cend(),
                       [](const BodyItem& Body) { return Body.TemplateRole == ROLE_QUESTION; });
}

// A donor table's shell in the donor's own words: its first row and its first column as
// the donor wrote them, numbers included ("Year 1", "Call 2027"); the other cells, meant for
// answers, as the shell has them.
TableShell donor_shell(const BodyItem& Body, const BuildContext& Context) {
    TableShell Shell = *Body.Shell;
    if (Body.BlockIndex < 0 || Body.BlockIndex >= Context.Blocks.size()) {
        return Shell;
    }
    const QList<QStringList>& Source = Context.Blocks.at(Body.BlockIndex).Rows;
    for (qsizetype Row = 0; Row < Shell.Rows.size() && Row < Source.size(); ++Row) {
        for (qsizetype Column = 0; Column < Shell.Rows[Row].size() && Column < Source[Row].size(); ++Column) {
            if (Row == 0 || Column == 0) {
                Shell.Rows[Row][Column] = import_outline_detail::_cell_text(Source[Row][Column]);
            }
        }
    }
    return Shell;
}

// A form's fields table (two columns, a field's label on the left of every row) with each
// empty value cell taking the organisation's value for its label, as a label line does.
TableShell filled_fields_table(TableShell Shell, const BuildContext& Context) {
    for (QStringList& Row : Shell.Rows) {
        if (Row.size() != 2) {
            return Shell;
        }
    }
    for (QStringList& Row : Shell.Rows) {
        const QString Label = trim_characters(trim_unicode(Row[0]), QStringLiteral(" :\uFF1A*"));
        if (Label.isEmpty() || !trim_unicode(Row[1]).isEmpty()) {
            continue;
        }
        if (const std::optional<QString> Value = label_value(Label, Context)) {
            Row[1] = *Value;
        }
    }
    return Shell;
}

// One body item of a donor template's section, by the first rule that fits.
// Counts a body item the build leaves out among what it took out, by its kind, so the plan
// names every word of the source it dropped.
void take_out(const BodyItem& Body, BuildResult& Result) {
    if (trim_unicode(Body.Text.value_or(QString())).isEmpty() && !Body.ListItems) {
        return;
    }
    const QString Kind = Body.Kind == BULLET_KIND || Body.Kind == QLatin1String("number") ? QStringLiteral("list items")
                         : Body.Kind == QLatin1String("caption")                          ? QStringLiteral("captions")
                                                                 : QStringLiteral("paragraphs");
    Result.TakenOut[Kind] += Body.ListItems ? std::max<int>(1, static_cast<int>(Body.ListItems->size())) : 1;
}

// The report's row of a section whose tables lost Figures of the file's figures says how many,
// in the place of the plan's note that the section holds a source table.
void note_figures_left_out(PlanItem& Item, int Figures) {
    if (Figures <= 0) {
        return;
    }
    Item.Notes.removeAll(TABLE_NOTE);
    Item.Notes.append(Figures == 1 ? QStringLiteral("1 figure of the file left out of this section's tables: "
                                                    "type your own in its place")
                                   : QStringLiteral("%1 figures of the file left out of this section's tables: "
                                                    "type your own in their place")
                                         .arg(Figures));
}

// The cells of a source table's shell that lost figures the source's cells hold: each is
// counted among the figures taken out.
int count_cleared_cells(const BodyItem& Body, const BuildContext& Context, BuildResult& Result) {
    if (!Body.Shell || Body.BlockIndex < 0 || Body.BlockIndex >= Context.Blocks.size()) {
        return 0;
    }
    const QList<QStringList>& Source = Context.Blocks.at(Body.BlockIndex).Rows;
    int Cleared = 0;
    for (qsizetype Row = 0; Row < Body.Shell->Rows.size() && Row < Source.size(); ++Row) {
        const QStringList& Cells = Body.Shell->Rows[Row];
        for (qsizetype Column = 0; Column < Cells.size() && Column < Source[Row].size(); ++Column) {
            Cleared += Cells[Column] != import_outline_detail::_cell_text(Source[Row][Column]) ? 1 : 0;
        }
    }
    Result.TakenOut[QStringLiteral("figures")] += Cleared;
    return Cleared;
}

// A cell meant for an answer without the other organisation's figures, each line that lost
// its numbers counted among the figures taken out.
QString answer_cell(const QString& Html, BuildResult& Result) {
    int Cleared = 0;
    QString Text = import_outline_detail::_answer_text(Html, Cleared);
    Result.TakenOut[QStringLiteral("figures")] += Cleared;
    return Text;
}

// A body item in the runs the source gave it: a list item merged with the items after it at
// its depth brings each of theirs, in their own blocks, not only the first one's.
QString source_paragraphs(const BodyItem& Body, const BuildContext& Context) {
    const QStringList Entries = Body.ListItems.value_or(QStringList());
    if (Entries.size() < 2 || Body.BlockIndex < 0) {
        return _html_paragraph(*Body.Html, Body.Style);
    }
    QString Html;
    qsizetype Entry = 0;
    for (qsizetype Index = Body.BlockIndex; Index < Context.Blocks.size() && Entry < Entries.size(); ++Index) {
        const proposal_import::Block& Block = Context.Blocks.at(Index);
        if (Block.Kind == Body.Kind && Block.ListLevel == Body.ListLevel && Block.PlainText == Entries.at(Entry)) {
            Html += _html_paragraph(Block.Html, Body.Style);
            ++Entry;
        }
    }
    // Entries the blocks no longer hold come in as their plain text.
    for (; Entry < Entries.size(); ++Entry) {
        Html += _html_paragraph(Entries.at(Entry).toHtmlEscaped(), Body.Style);
    }
    return Html;
}

QString template_piece(const BodyItem& Body, const OutlineNode& Node, PlanItem& Item, const BuildContext& Context,
                       BuildResult& Result) {
    if (Body.TemplateRole == ROLE_GUIDANCE) {
        // Only the guidance that asks to be deleted goes (named with what else stays out);
        // the donor's rules, instructions and limits are the donor's words and stay.
        if (is_discarded_guidance(import_template::_text(Body))) {
            take_out(Body, Result);
            return {};
        }
        if (Body.Html && !Body.Html->isEmpty()) {
            return source_paragraphs(Body, Context);
        }
        return _p(import_template::_text(Body), Body.Style, Body.Align);
    }
    if (Body.TemplateRole == ROLE_LABEL_FIELD) {
        return _fill_label_field(Body, Context, Node.Id, Result);
    }
    if (Body.TemplateRole == ROLE_PLACEHOLDER) {
        return filled_placeholder(Body, Context);
    }
    if (Body.TemplateRole == ROLE_EMPTY_TABLE && Body.Shell) {
        const auto [Grid, IsFilled] = fill_empty_grid(donor_shell(Body, Context), Context);
        if (!IsFilled) {
            Item.Notes.append(QStringLiteral("Table left for you to fill"));
        }
        return _shell(Grid);
    }
    if (Body.Kind == QLatin1String("image")) {
        return _original_block_html(Context, Body.BlockIndex);
    }
    if (Body.TemplateRole == ROLE_ANSWER && Body.Html && !Body.Html->isEmpty()) {
        // The user's own answer, as the importer rendered it.
        return source_paragraphs(Body, Context);
    }
    if (Body.Kind == QLatin1String("table") && Body.Shell) {
        TableShell Shell = donor_shell(Body, Context);
        // The figures of the cells meant for answers do not come along; the labels beside them
        // in a cell (a nested table's "Year 2") do.
        const QList<QStringList> Source = Body.BlockIndex >= 0 && Body.BlockIndex < Context.Blocks.size()
                                              ? Context.Blocks.at(Body.BlockIndex).Rows
                                              : QList<QStringList>();
        for (qsizetype Row = 1; Row < Shell.Rows.size() && Row < Source.size(); ++Row) {
            for (qsizetype Column = 1; Column < Shell.Rows[Row].size() && Column < Source[Row].size(); ++Column) {
                // A total the donor's formula works out is the donor's, not a place to answer.
                if (Shell.CellFormulas.value(Row).value(Column).isEmpty()) {
                    Shell.Rows[Row][Column] = answer_cell(Source[Row][Column], Result);
                }
            }
        }
        return _shell(filled_fields_table(Shell, Context));
    }
    if (Body.TemplateRole == ROLE_ANSWER && !trim_unicode(Body.Text.value_or(QString())).isEmpty()) {
        take_out(Body, Result);
    }
    return {};
}

}  // namespace

QString _proposal_body(const OutlineNode& Node, PlanItem& Item, const BuildContext& Context, BuildResult& Result) {
    Result.Slots[Node.Id];
    if (Context.IsWritersOwn && Item.Action == ACTION_KEEP) {
        // A section of the writer's own proposal: its blocks as the source holds them.
        const int From = Node.Heading.isEmpty() ? Node.BlockStart : Node.BlockStart + 1;
        return From < Node.BlockEnd ? blocks_to_html(Context.Blocks.mid(From, Node.BlockEnd - From)) : QString();
    }
    // The renderer may add to this section's list (the cover letter's slots).
    const QString Templated = templated_content(Node, Item, Context, Result);
    QList<SlotInfo>& Slots = Result.Slots[Node.Id];
    const bool IsReplacedTable =
        !Templated.isEmpty() && (Item.OrgKey == QStringLiteral("budget") || Item.OrgKey == QStringLiteral("contents"));
    const bool MakesSlots = Templated.isEmpty() && Item.Action == ACTION_FILL_AI;
    // A filled proposal's words stay in its slots, on the page, until a draft replaces them:
    // no reading of whose it is ever empties the page by itself.
    const bool KeepsWords = MakesSlots && Context.Kind == KIND_PROPOSAL;
    int Cleared = 0;
    QString Html = Templated;
    // What the writer put between the Contents and the first heading lands after the rebuilt
    // Contents, as written, from the block WritersFrom on; where there is nothing to rebuild
    // (no heading to list: sections in plain paragraphs, or heading styles the file does not
    // hold), all of it does.
    int WritersFrom = -1;
    if (Context.IsWritersOwn && Item.OrgKey == CONTENTS_KEY) {
        const int AfterHeading = Node.Heading.isEmpty() ? Node.BlockStart : Node.BlockStart + 1;
        WritersFrom = Templated.isEmpty() ? AfterHeading : _writers_blocks_after_contents(Node, Context);
    }
    const auto is_list_slot = [&Node, MakesSlots](qsizetype Index) {
        return MakesSlots && Index < Node.Body.size() &&
               (Node.Body.at(Index).Kind == BULLET_KIND || Node.Body.at(Index).Kind == QLatin1String("number"));
    };
    // The list slot at Start and the slots of its kind at its depth after it, each holding the
    // deeper list slots that follow it, as one list: numbered objectives with their bullets
    // between them count on (1., 2., 3.) as in the source. Returns the index after the list.
    const std::function<qsizetype(qsizetype)> write_list = [&](qsizetype Start) {
        const BodyItem& First = Node.Body.at(Start);
        const int Depth = std::max(First.ListLevel, 1);
        Html += _slot_list_open(First);
        qsizetype Index = Start;
        while (is_list_slot(Index) && Node.Body.at(Index).Kind == First.Kind &&
               std::max(Node.Body.at(Index).ListLevel, 1) == Depth) {
            const BodyItem& Body = Node.Body.at(Index);
            Html += _slot_list_item(
                Body, add_slot(Slots, Node.Id, static_cast<int>(Index), Body.Kind),
                KeepsWords ? Body.ListItems.value_or(QStringList{Body.Text.value_or(QString())}) : QStringList());
            ++Index;
            while (is_list_slot(Index) && std::max(Node.Body.at(Index).ListLevel, 1) > Depth) {
                Index = write_list(Index);
            }
            Html += QStringLiteral("</li>");
        }
        Html += _slot_list_close(First);
        return Index;
    };
    for (qsizetype Index = 0; Index < Node.Body.size(); ++Index) {
        if (is_list_slot(Index)) {
            Index = write_list(Index) - 1;
            continue;
        }
        const BodyItem& Body = Node.Body.at(Index);
        if (Body.Kind == QLatin1String("table")) {
            if (Body.Shell && !IsReplacedTable) {
                Html += _shell(*Body.Shell);
                Cleared += count_cleared_cells(Body, Context, Result);
            }
        } else if (Body.Kind == QLatin1String("image")) {
            // A picture among the writer's blocks lands with them, once.
            if (WritersFrom < 0 || Body.BlockIndex < WritersFrom) {
                Html += _image(Body, Node.Id + QLatin1Char('-') + QString::number(Index), Context, false, Result);
            }
        } else if (MakesSlots && Body.Kind == PARAGRAPH_KIND) {
            const QString Anchor = add_slot(Slots, Node.Id, static_cast<int>(Index), Body.Kind);
            Html += _slot_paragraph(Body, Anchor, KeepsWords ? Body.Text.value_or(QString()) : QString());
        }
    }
    if (WritersFrom >= 0 && WritersFrom < Node.BlockEnd) {
        Html += blocks_to_html(Context.Blocks.mid(WritersFrom, Node.BlockEnd - WritersFrom));
    }
    note_figures_left_out(Item, Cleared);
    if (Item.Action == ACTION_FILL_AI && Slots.isEmpty()) {
        Html += _p(QString(), {}, {}, add_slot(Slots, Node.Id, -1, PARAGRAPH_KIND));
    }
    return Html;
}

QString _outline_body(const OutlineNode& Node, PlanItem& Item, const BuildContext& Context, BuildResult& Result) {
    Result.Slots[Node.Id];
    if (Item.Action == ACTION_FILL_TEMPLATE) {
        return templated_content(Node, Item, Context, Result);
    }
    if (Item.Action == ACTION_FILL_AI) {
        return _p(QString(), {}, {}, add_slot(Result.Slots[Node.Id], Node.Id, -1, PARAGRAPH_KIND));
    }
    return {};
}

QString _template_body(const OutlineNode& Node, PlanItem& Item, const BuildContext& Context, BuildResult& Result) {
    Result.Slots[Node.Id];
    QString Html;
    bool HasDroppedPlaceholder = false;
    const int FiguresBefore = Result.TakenOut.value(QStringLiteral("figures"));
    for (const BodyItem& Body : Node.Body) {
        const QString Piece = template_piece(Body, Node, Item, Context, Result);
        HasDroppedPlaceholder = HasDroppedPlaceholder || (Body.TemplateRole == ROLE_PLACEHOLDER && Piece.isEmpty());
        Html += Piece;
    }
    // The report's row of this section says how many of the file's figures its tables lost.
    note_figures_left_out(Item, Result.TakenOut.value(QStringLiteral("figures")) - FiguresBefore);
    if (Item.Action == ACTION_FILL_AI) {
        const Requirement* Asked = Context.Requirements.find(Node.Id);
        const QString Kind =
            Asked != nullptr && Asked->Format == QLatin1String("bullets") ? BULLET_KIND : PARAGRAPH_KIND;
        const QString Anchor = add_slot(Result.Slots[Node.Id], Node.Id, -1, Kind);
        // What is typed here takes the form's running face, else the look of its answer line.
        QString SlotStyle = Context.AnswerStyle;
        for (const BodyItem& Body : Node.Body) {
            if (SlotStyle.isEmpty() && Body.TemplateRole == ROLE_ANSWER) {
                SlotStyle = Body.Style;
                break;
            }
        }
        // A field that asks for one of the organisation's facts takes its value, so the
        // donor's form gets it as it gets the form's label lines.
        if (const std::optional<QString> Value =
                Kind == PARAGRAPH_KIND && Html.isEmpty() ? field_question_value(Node.Heading, Context) : std::nullopt) {
            Item.Action = ACTION_FILL_TEMPLATE;
            Item.Marker = MARKER_FILLED;
            Item.Reason = FIELDS_REASON;
            return _p(*Value, SlotStyle, {}, Anchor);
        }
        if (Kind == BULLET_KIND) {
            BodyItem Bullet;
            Bullet.Kind = BULLET_KIND;
            Bullet.Style = SlotStyle;
            return Html + _slot_list(Bullet, Anchor);
        }
        return Html + _p(QString(), SlotStyle, {}, Anchor);
    }
    const QString Key = Item.OrgKey.value_or(QString());
    // The form's own fields filled from the profile are the answer: the profile's table of
    // the same facts is not the donor's and stays off the donor's form.
    if (Item.Action == ACTION_FILL_TEMPLATE && !Key.isEmpty() && Key != UNMATCHED_KEY && Item.Reason != FIELDS_REASON) {
        Html += render_template_section(Item, Context, Result);
    }
    // Every question of the form has its place for an answer, also one the profile fills or
    // one without a value anywhere: what the writer types there goes back to the donor.
    if (HasDroppedPlaceholder || is_form_question(Node)) {
        Html += _p(QString(), Context.AnswerStyle, {}, add_slot(Result.Slots[Node.Id], Node.Id, -1, PARAGRAPH_KIND));
    }
    return Html;
}

}  // namespace import_document_builder

using namespace import_document_builder;

BuildResult build_import_html(const ImportedProposal& Imported, const SourceOutline& Outline, ImportPlan& Plan,
                              BuildContext& Context) {
    BuildResult Result;
    Context.Blocks = Imported.Blocks;
    Context.Headings = contents_headings(Outline, Plan);
    Context.ContentsEntryStyle = _contents_entry_style(Outline, Plan);
    Context.ContentsGapPt = _contents_gap(Outline, Plan);
    if (Context.Kind == KIND_TEMPLATE) {
        Context.AnswerStyle = _running_text_face(Outline);
    }

    QString Html;
    if (Context.Kind == KIND_OUTLINE) {
        Html += Context.CoverPageHtml;
    } else if (Context.Kind == KIND_TEMPLATE) {
        Html += _template_cover_html(Outline, Context, Context.Blocks, Result);
    } else {
        Html += _cover_html(Outline, Context, Context.Blocks, Result);
    }

    QHash<QString, PlanItem*> ItemsById;
    for (PlanItem& Item : Plan.Items) {
        ItemsById.insert(Item.SourceId, &Item);
    }
    for (const OutlineNode& Node : walk(Outline.Sections)) {
        PlanItem* Item = ItemsById.value(Node.Id, nullptr);
        if (!Node.Heading.isEmpty()) {
            Html += _heading(Node, Node.StartedNewPage);
        }
        if (Item == nullptr) {
            continue;
        }
        if (Context.Kind == KIND_TEMPLATE) {
            Html += _template_body(Node, *Item, Context, Result);
        } else if (Context.Kind == KIND_OUTLINE) {
            Html += _outline_body(Node, *Item, Context, Result);
        } else {
            Html += _proposal_body(Node, *Item, Context, Result);
        }
    }
    // Nothing lands that the editor cannot lay out in time.
    BoundedLayout Bounded = bound_layout_html(Html);
    Result.Notes.append(bounded_layout_notes(Bounded));
    Result.Html = Bounded.Html.isEmpty() ? _p(QString()) : std::move(Bounded.Html);
    // Built by appending, it holds up to twice its length: the landed proposal keeps this text
    // until its first save has written the page's own.
    Result.Html.squeeze();
    return Result;
}
