// The Sections checklist: the rows of the open proposal's sections, the caret's section, the
// debounced repaint, dragging a section into a new place; and the checklist's four actions
// (tick, add a custom section, jump, remove) with the caret placement and heading flash.
#include "screens/proposal_maker/panel/sections_controller.h"

#include <QMessageBox>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <algorithm>
#include <exception>
#include <memory>

#include "desktop/look/theme.h"
#include "platform/crash_logger.h"
#include "screens/proposal_maker/maker_constants.h"
#include "screens/proposal_maker/maker_context.h"
#include "screens/proposal_maker/open_proposal.h"
#include "screens/proposal_maker/open_sections.h"
#include "screens/proposal_maker/panel/panel_pages.h"
#include "screens/proposal_maker/proposal_text_edits.h"
#include "screens/proposal_maker/roles/maker_first_pages.h"
#include "screens/proposal_maker/roles/maker_import.h"
#include "screens/proposal_maker/roles/maker_navigation.h"
#include "screens/proposal_maker/roles/maker_view.h"
#include "screens/proposal_maker/templates/template_apply.h"
#include "services/document/body_typography.h"
#include "services/document/document_anchors.h"
#include "services/import/build/import_document_builder.h"
#include "services/import/plan/import_matcher.h"
#include "widgets/dialogs.h"
#include "widgets/feedback.h"
#include "widgets/tagged_selections.h"

namespace {

// Marks the editor's extra selections that are heading flashes, with a number per flash.
constexpr int FLASH_SELECTION_PROPERTY = QTextFormat::UserProperty + 0x3A1;

QString quoted(const QString& Text) {
    return QStringLiteral("\"") + Text + QStringLiteral("\"");
}

// The heading block's text, without its block separator.
QTextCursor select_block_text(QTextDocument* Document, const QTextBlock& Block) {
    QTextCursor Cursor(Document);
    const int Last = std::max(0, Document->characterCount() - 1);
    Cursor.setPosition(std::min(Block.position(), Last));
    Cursor.setPosition(std::min(Block.position() + Block.length() - 1, Last), QTextCursor::KeepAnchor);
    return Cursor;
}

}  // namespace

SectionsController::SectionsController(MakerContext& Document, MakerStatus& Status, MakerNavigation& Navigation,
                                       MakerPanel& Panel, MakerFirstPages& FirstPages, MakerImport& Import,
                                       SectionsPanel* SectionsPage, QObject* Parent)
    : QObject(Parent),
      _document(Document),
      _status(Status),
      _navigation(Navigation),
      _panel(Panel),
      _first_pages(FirstPages),
      _import(Import),
      _sections_panel(SectionsPage) {
    _panel_refresh_timer = new QTimer(this);
    _panel_refresh_timer->setSingleShot(true);
    connect(_panel_refresh_timer, &QTimer::timeout, this, &SectionsController::_perform_panel_refresh);
    OpenProposal& Open = _document.Open;
    // The writer's changes of the sections: the panel shows them once she pauses.
    connect(&Open, &OpenProposal::SectionsChanged, this, [this] {
        if (_is_alive() && _document.Open.is_open()) {
            schedule_sections_refresh();
        }
    });
    connect(&Open, &OpenProposal::CaretSectionChanged, this, &SectionsController::schedule_sections_refresh);
    // The import's notes on the sections it left empty follow its plan.
    connect(&Open, &OpenProposal::RecordChanged, this, [this](ProposalFields Fields) {
        if (_is_alive() && _document.Open.is_open() &&
            (Fields & (ProposalField::ImportPlan | ProposalField::ImportPlanText))) {
            schedule_sections_refresh();
        }
    });
    // The generation's marks, and the order lock with them, are shown as they change; an
    // opened proposal is shown as soon as it is open.
    connect(&Open, &OpenProposal::SectionBadgesChanged, this, &SectionsController::refresh_sections);
    connect(&Open, &OpenProposal::Opened, this, [this] {
        _panel_refresh_timer->stop();
        refresh_sections();
    });
}

bool SectionsController::_is_alive() const {
    return _document.is_alive();
}

int SectionsController::heading_level_for(const QString& Name) {
    for (const SectionDefinition& Definition : STANDARD_SECTIONS) {
        if (Definition.Name == Name) {
            return 1;
        }
        if (Definition.SubSections.contains(Name)) {
            return 2;
        }
    }
    return 1;
}

// ---- The panel repaint ----------------------------------------------------------------

namespace {

// The note the import's plan keeps on each section it left empty (a question that takes a
// figure alone, say), by the name of the row whose heading is that section's.
QHash<QString, QString> empty_notes(const OpenProposal& Open, const QList<SectionStatus>& Rows) {
    const std::shared_ptr<ImportPlan>& Plan = Open.import_plan();
    QHash<QString, QString> Reasons;
    for (const PlanItem& Item : Plan ? Plan->Items : QList<PlanItem>()) {
        if (Item.Marker == MARKER_EMPTY && !Item.IsChecked && !Item.Reason.isEmpty()) {
            Reasons.insert(Item.SourceId, Item.Reason);
        }
    }
    if (Reasons.isEmpty()) {
        return {};
    }
    const QTextDocument& Text = Open.text();
    QHash<int, QString> ByHeading;  // a section's heading block number, to its note
    for (const auto& [SourceId, Range] : section_ranges(Text)) {
        if (const auto Found = Reasons.constFind(SourceId); Found != Reasons.constEnd()) {
            ByHeading.insert(Range.first, *Found);
        }
    }
    QHash<QString, QString> Notes;
    for (const SectionStatus& Row : Rows) {
        if (Row.HeadingBlock) {
            const int Number = Text.findBlock(Row.HeadingBlock->StartPosition).blockNumber();
            if (const auto Found = ByHeading.constFind(Number); Found != ByHeading.constEnd()) {
                Notes.insert(Row.Name, *Found);
            }
        }
    }
    return Notes;
}

}  // namespace

void SectionsController::schedule_sections_refresh() {
    _panel_refresh_timer->start(PANEL_REFRESH_DEBOUNCE_MS);
}

void SectionsController::_perform_panel_refresh() {
    if (!_is_alive()) {
        return;
    }
    // A caret move while an opening's steps run asks for nothing its last step does not
    // render anyway (a long document's sections would be found twice).
    if (_document.Open.is_open() && !_document.Open.is_opened()) {
        return;
    }
    refresh_sections();
}

void SectionsController::on_cursor_moved() {
    if (!_is_alive()) {
        return;
    }
    schedule_sections_refresh();
}

void SectionsController::refresh_sections() {
    if (!_is_alive()) {
        return;
    }
    const OpenProposal& Open = _document.Open;
    const OpenSections& Found = Open.found_sections();
    const QList<SectionStatus> Sections = Open.sections();
    const QString CurrentName = Open.section_at_caret(Sections);
    if (_sections_panel) {
        const QList<SectionStatus> Ordered = order_for_panel(Sections);
        const QMap<QString, QString> Badges = Open.section_badges();
        const QSet<QString> Draggable = Found.draggable_names(Sections);
        const bool IsReorderEnabled = !Open.is_section_order_locked();
        // What a person sees of the rows: their names, ticks, marks and order, not where
        // their headings stand in the document.
        const QHash<QString, QString> Notes = empty_notes(Open, flatten_sections(Ordered));
        ShownRendering Shown{CurrentName, IsReorderEnabled, {}, Badges, Notes};
        const auto Add = [&](const SectionStatus& Row) {
            Shown.Rows.append({Row.Name, Row.Origin, Row.IsPresent, Row.HasWrittenText, Row.IsCustom,
                               Row.DuplicateCount, static_cast<int>(Row.SubSections.size()),
                               Draggable.contains(Row.Name)});
        };
        for (const SectionStatus& Row : Ordered) {
            Add(Row);
            for (const SectionStatus& Sub : Row.SubSections) {
                Add(Sub);
            }
        }
        if (Shown != _shown_rendering || _sections_panel->row_count() == 0) {
            _sections_panel->set_empty_notes(Notes);
            _sections_panel->render_sections(Ordered, CurrentName, Badges, Draggable);
            _shown_rendering = std::move(Shown);
        }
        _sections_panel->set_reorder_enabled(IsReorderEnabled);
    }
    emit SectionsShown(CurrentName);
}

// ---- Moving a section -----------------------------------------------------------------

void SectionsController::on_section_move_requested(const QString& Name, const QString& BeforeName) {
    if (!_is_alive() || !_document.Open.record()) {
        return;
    }
    if (_document.Open.is_section_order_locked()) {
        show_toast(_document.Screen, SECTION_ORDER_LOCKED_TOAST, QStringLiteral("info"));
        return;
    }
    QHash<QString, SectionStatus> ByName;
    for (const SectionStatus& Each : flatten_sections(_document.Open.sections())) {
        ByName.insert(Each.Name, Each);
    }
    const auto Moving = ByName.constFind(Name);
    if (Moving == ByName.constEnd() || !Moving->HeadingBlock) {
        return;
    }
    std::optional<int> BeforePosition;
    if (!BeforeName.isEmpty()) {
        const auto Before = ByName.constFind(BeforeName);
        if (Before == ByName.constEnd() || !Before->HeadingBlock) {
            return;
        }
        BeforePosition = Before->HeadingBlock->StartPosition;
    }

    QTextDocument& Document = _document.Open.text();
    bool HasMoved = false;
    QTextCursor Block(&Document);
    Block.beginEditBlock();
    try {
        HasMoved = move_section(Document, Moving->HeadingBlock->StartPosition, BeforePosition);
        if (HasMoved) {
            _after_section_moved_in_edit_block();
        }
    } catch (const std::exception& Error) {
        log_exception(QStringLiteral("move section"), Error);
        HasMoved = false;
    }
    Block.endEditBlock();
    if (!HasMoved) {
        return;
    }

    _reorder_import_plan_to_document();
    refresh_sections();
    // The first pages settle in the move's step; the Contents numbers follow the pages.
    _document.Open.tell_structure_changed();
    const QString Where = BeforeName.isEmpty() ? QStringLiteral("to the end") : QStringLiteral("before ") + BeforeName;
    show_toast(_document.Screen,
               QStringLiteral("Moved ") + Name + QStringLiteral(" ") + Where + QStringLiteral(" \u00B7 Ctrl+Z to undo"),
               QStringLiteral("success"));
}

void SectionsController::_after_section_moved_in_edit_block() {
    QTextDocument& Document = _document.Open.text();
    renumber_sections(Document);
    refill_template_contents(Document);
    reorder_contents_rows(Document, _import_contents_row_key());
}

ContentsRowKey SectionsController::_import_contents_row_key() const {
    QHash<QString, int> FirstBlocks;
    for (const auto& [SourceId, Range] : section_ranges(_document.Open.text())) {
        FirstBlocks.insert(SourceId, Range.first);
    }
    return [FirstBlocks](const QTextBlock& Block) -> std::optional<int> {
        for (const QString& Anchor : block_anchor_names(Block)) {
            if (!Anchor.startsWith(TOC_ANCHOR_PREFIX)) {
                continue;
            }
            const auto Found = FirstBlocks.constFind(Anchor.mid(TOC_ANCHOR_PREFIX.size()));
            if (Found != FirstBlocks.constEnd()) {
                return *Found;
            }
        }
        return std::nullopt;
    };
}

void SectionsController::_reorder_import_plan_to_document() {
    const std::shared_ptr<ImportPlan>& Plan = _document.Open.import_plan();
    if (!Plan) {
        return;
    }
    QHash<QString, int> Order;
    for (const auto& [SourceId, Range] : section_ranges(_document.Open.text())) {
        Q_UNUSED(Range);
        if (!Order.contains(SourceId)) {
            Order.insert(SourceId, static_cast<int>(Order.size()));
        }
    }
    // section_ranges lists headings as first met; its order is the document's order.
    const int Missing = static_cast<int>(Order.size());
    QList<std::pair<std::pair<int, int>, PlanItem>> Keyed;
    for (int Index = 0; Index < Plan->Items.size(); ++Index) {
        const PlanItem& Item = Plan->Items[Index];
        Keyed.append({{Order.value(Item.SourceId, Missing), Index}, Item});
    }
    std::stable_sort(Keyed.begin(), Keyed.end(), [](const auto& A, const auto& B) { return A.first < B.first; });
    bool IsChanged = false;
    QList<PlanItem> Sorted;
    for (int Index = 0; Index < Keyed.size(); ++Index) {
        IsChanged = IsChanged || Keyed[Index].first.second != Index;
        Sorted.append(Keyed[Index].second);
    }
    if (!IsChanged) {
        return;
    }
    Plan->Items = Sorted;
    _import.save_import_plan();
}

// ---- Tick, add, jump, remove ----------------------------------------------------------

void SectionsController::tick_section(const QString& SectionName) {
    if (!_is_alive() || !_document.Checks.require_open_proposal()) {
        return;
    }
    const QList<SectionStatus> Sections = _document.Open.sections();
    if (const std::optional<SectionStatus> Found = find_status_by_key(Sections, SectionName);
        Found && Found->IsPresent) {
        on_section_jump_requested(Found->Name);
        return;
    }
    _insert_section_at_caret(SectionName, Sections, heading_level_for(SectionName));
}

void SectionsController::on_custom_section_add_requested(const QString& SectionName) {
    if (!_is_alive() || !_document.Checks.require_open_proposal()) {
        return;
    }
    const QList<SectionStatus> Sections = _document.Open.sections();
    if (const std::optional<SectionStatus> Found = find_status_by_key(Sections, SectionName)) {
        show_information(_document.Screen, QStringLiteral("Section Already Exists"),
                         quoted(SectionName) + QStringLiteral(" is the same section as ") + quoted(Found->Name) +
                             QStringLiteral(", which is already in this proposal."));
        if (Found->IsPresent) {
            on_section_jump_requested(Found->Name);
        }
        return;
    }
    _document.Open.edit_record([&SectionName](Proposal& Record) { Record.CustomSectionNames.append(SectionName); });
    _insert_section_at_caret(SectionName, Sections, 1);
}

int SectionsController::_insertion_position(const QString& SectionName, const QList<SectionStatus>& Sections,
                                            int Level) const {
    const QTextDocument& Document = _document.Open.text();
    const int Last = std::max(0, Document.characterCount() - 1);
    const int Caret = std::clamp(_document.Open.caret_position(), 0, Last);
    const int AtCaret = insertion_position_at_cursor(Document, Caret, SectionName, Sections);
    const QTextBlock CaretBlock = Document.findBlock(Caret);
    // On the cover, the Contents or a heading the caret already stands at a boundary.
    if (Caret < body_start_position(Document) || !CaretBlock.isValid() ||
        CaretBlock.blockFormat().headingLevel() != 0) {
        return AtCaret;
    }
    // The heading that opens the caret's section, and the one that ends it: for a
    // top-level heading the next top-level section (a section keeps its sub-sections),
    // for a sub-section the next heading of any level.
    QSet<int> TopLevelStarts;
    for (const SectionStatus& Each : Sections) {
        if (Each.IsPresent && Each.HeadingBlock) {
            TopLevelStarts.insert(Each.HeadingBlock->StartPosition);
        }
    }
    bool IsInsideSection = false;
    std::optional<int> End;
    for (const auto& [Start, Name] : present_headings(Sections)) {
        Q_UNUSED(Name);
        if (Start <= Caret) {
            IsInsideSection = true;
            continue;
        }
        if (Level > 1 || TopLevelStarts.contains(Start)) {
            End = Start;
            break;
        }
    }
    if (!IsInsideSection) {
        // Text above the first section belongs to no section: the caret's place is free.
        return AtCaret;
    }
    // The section's last block decides the exact place, as for a caret standing there:
    // after a table or a list, at the end of a paragraph, onto an empty line.
    const int SectionLast = End ? proposal_sections::_position_before_block(Document, *End) : Last;
    return insertion_position_at_cursor(Document, SectionLast, SectionName, Sections);
}

void SectionsController::_insert_section_at_caret(const QString& SectionName, const QList<SectionStatus>& Sections,
                                                  int Level) {
    const int Position = _insertion_position(SectionName, Sections, Level);
    const int HeadingStart = ProposalTextEdits(_document.Open.text())
                                 .insert_heading_and_body(Position, SectionName, Level, QString(), false, QString(),
                                                          _first_pages.new_section_starts_page(Position));
    _navigation.typeset_last_change();
    _document.Open.set_origin_hint(SectionName, ORIGIN_MANUAL);
    _document.Open.tell_structure_changed();
    refresh_sections();
    if (HeadingStart >= 0) {
        _focus_heading(HeadingStart);
    }
}

void SectionsController::on_section_jump_requested(const QString& SectionName) {
    if (!_is_alive()) {
        return;
    }
    const QList<SectionStatus> Sections = _document.Open.sections();
    std::optional<SectionStatus> Target = find_status(Sections, SectionName);
    if (!Target) {
        Target = find_status_by_key(Sections, SectionName);
    }
    if (!Target || !Target->HeadingBlock) {
        return;
    }
    _focus_heading(Target->HeadingBlock->StartPosition);
}

void SectionsController::_focus_heading(int HeadingStartPosition) {
    MakerView& View = _document.View;
    QTextDocument* Document = &_document.Open.text();
    const QTextBlock Heading = Document->findBlock(HeadingStartPosition);
    int BodyStart = HeadingStartPosition;
    if (Heading.isValid() && Heading.next().isValid()) {
        BodyStart = Heading.next().position();
    }
    // A section with nothing under its heading: the caret stays at the end of that heading,
    // never in the next section's.
    for (const auto& [Start, Name] : present_headings(_document.Open.sections())) {
        Q_UNUSED(Name);
        if (Start == BodyStart && Heading.isValid()) {
            BodyStart = Heading.position() + Heading.length() - 1;
            break;
        }
    }
    QTextCursor Cursor = View.caret();
    Cursor.setPosition(std::clamp(BodyStart, 0, std::max(0, Document->characterCount() - 1)));
    View.set_caret(Cursor);
    // The section is read from its heading down: the heading stands at the top of the view.
    View.show_at_top(HeadingStartPosition);
    _flash_heading_highlight(HeadingStartPosition);
    View.focus_view();
    refresh_sections();
}

// The flash is drawn as an extra selection of the editor, so it never edits the document:
// no undo step, no autosave, nothing stored. Each flash removes only its own selection.
void SectionsController::_flash_heading_highlight(int HeadingStartPosition) {
    QTextDocument* Document = &_document.Open.text();
    const QTextBlock Heading = Document->findBlock(HeadingStartPosition);
    if (!Heading.isValid()) {
        return;
    }
    static int NextFlash = 0;
    const int FlashId = ++NextFlash;
    QTextEdit::ExtraSelection Flash;
    Flash.cursor = select_block_text(Document, Heading);
    Flash.format.setBackground(QColor(COLORS["accent_soft"]));
    replace_tagged_selections(_document.View.text_view(), FLASH_SELECTION_PROPERTY, FlashId, {Flash});

    const QPointer<QTextEdit> Editor = &_document.View.text_view();
    QTimer::singleShot(HEADING_FLASH_MS, Editor, [Editor, FlashId] {
        if (!Editor) {
            return;
        }
        replace_tagged_selections(*Editor, FLASH_SELECTION_PROPERTY, FlashId);
    });
}

void SectionsController::on_section_remove_requested(const QString& SectionName) {
    if (!_is_alive() || !_document.Checks.require_open_proposal()) {
        return;
    }
    const QList<SectionStatus> Sections = _document.Open.sections();
    const std::optional<SectionStatus> Target = find_status(Sections, SectionName);
    if (!Target || !Target->IsPresent) {
        return;
    }
    QTextDocument& Document = _document.Open.text();
    if (section_has_body_content(Document, *Target, Sections)) {
        const QMessageBox::StandardButton Answer =
            ask_question(_document.Screen, QStringLiteral("Remove Section"),
                         quoted(SectionName) + QStringLiteral(" has content. Remove the heading and its text?"),
                         QString(), QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton);
        if (Answer != QMessageBox::Yes) {
            return;
        }
    }
    const std::optional<std::pair<int, int>> Range = section_range(Document, *Target, Sections);
    if (!Range) {
        return;
    }
    QTextCursor Cursor(&Document);
    Cursor.beginEditBlock();
    Cursor.setPosition(Range->first);
    Cursor.setPosition(std::min(Range->second, Document.characterCount() - 1), QTextCursor::KeepAnchor);
    Cursor.removeSelectedText();
    Cursor.endEditBlock();
    _document.Open.remove_origin_hint(SectionName);
    _document.Open.tell_structure_changed();
}
