// The sections of the open document as the screen sees them: the live checklist rows,
// the caret's section, heading levels, the order lock, dragging a section into a new
// place, adopting the document's own headings; and the checklist's four actions (tick,
// add a custom section, jump, remove) with the caret placement and heading flash.
#include <QMessageBox>
#include <QPointer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <algorithm>
#include <exception>

#include "core/look/theme.h"
#include "core/platform/crash_logger.h"
#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/generation/generation_queue.h"
#include "screens/proposal_maker/screen.h"
#include "services/document/document_anchors.h"
#include "services/import/import_document_builder.h"
#include "widgets/dialogs.h"
#include "widgets/feedback.h"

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

// ---- The live section list ------------------------------------------------------------

// (_current_sections and _current_section_name live with the tone in screen_status.cpp.)

int ProposalMakerScreen::_heading_level_for(const QString& Name) {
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

QSet<QString> ProposalMakerScreen::_draggable_section_names(const QList<SectionStatus>& Sections) const {
    QSet<int> TopLevelStarts;
    if (editor) {
        for (const QTextBlock& Block : top_level_section_blocks(*editor->document())) {
            TopLevelStarts.insert(Block.position());
        }
    }
    QSet<QString> Names;
    for (const SectionStatus& Each : Sections) {
        if (Each.IsPresent && Each.HeadingBlock && TopLevelStarts.contains(Each.HeadingBlock->StartPosition)) {
            Names.insert(Each.Name);
        }
    }
    return Names;
}

// ---- Moving a section -----------------------------------------------------------------

void ProposalMakerScreen::_on_section_move_requested(const QString& Name, const QString& BeforeName) {
    if (!_is_alive() || !_open->record()) {
        return;
    }
    if (_is_section_order_locked()) {
        show_toast(this, SECTION_ORDER_LOCKED_TOAST, QStringLiteral("info"));
        return;
    }
    QHash<QString, SectionStatus> ByName;
    for (const SectionStatus& Each : flatten_sections(_current_sections())) {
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

    QTextDocument& Document = *editor->document();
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
    _schedule_contents_refresh();
    _refresh_sections_panel();
    _perform_autosave();
    const QString Where = BeforeName.isEmpty() ? QStringLiteral("to the end") : QStringLiteral("before ") + BeforeName;
    show_toast(this,
               QStringLiteral("Moved ") + Name + QStringLiteral(" ") + Where + QStringLiteral(" \u00B7 Ctrl+Z to undo"),
               QStringLiteral("success"));
}

void ProposalMakerScreen::_after_section_moved_in_edit_block() {
    QTextDocument& Document = *editor->document();
    renumber_sections(Document);
    _refill_template_contents();
    reorder_contents_rows(Document, _import_contents_row_key());
    _settle_first_pages_in_edit_block();
    _refresh_import_contents();
    _refresh_template_contents();
}

ContentsRowKey ProposalMakerScreen::_import_contents_row_key() const {
    QHash<QString, int> FirstBlocks;
    if (editor) {
        for (const auto& [SourceId, Range] : section_ranges(*editor->document())) {
            FirstBlocks.insert(SourceId, Range.first);
        }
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

void ProposalMakerScreen::_reorder_import_plan_to_document() {
    if (!_open->import_plan() || !editor) {
        return;
    }
    QHash<QString, int> Order;
    for (const auto& [SourceId, Range] : section_ranges(*editor->document())) {
        Q_UNUSED(Range);
        if (!Order.contains(SourceId)) {
            Order.insert(SourceId, static_cast<int>(Order.size()));
        }
    }
    // section_ranges lists headings as first met; its order is the document's order.
    const int Missing = static_cast<int>(Order.size());
    QList<std::pair<std::pair<int, int>, PlanItem>> Keyed;
    for (int Index = 0; Index < _open->import_plan()->Items.size(); ++Index) {
        const PlanItem& Item = _open->import_plan()->Items[Index];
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
    _open->import_plan()->Items = Sorted;
    _save_import_plan();
}

bool ProposalMakerScreen::_adopt_document_sections() {
    if (!_open->record() || !editor) {
        return false;
    }
    QStringList Added;
    try {
        Added = document_custom_names(*editor->document(), _open->record()->CustomSectionNames);
    } catch (const std::exception& Error) {
        log_exception(QStringLiteral("adopt document sections"), Error);
        return false;
    }
    if (Added.isEmpty()) {
        return false;
    }
    _open->record()->CustomSectionNames = merge_custom_names(_open->record()->CustomSectionNames, Added);
    return true;
}

void ProposalMakerScreen::_refresh_sections_panel() {
    if (!_is_alive()) {
        return;
    }
    const QList<SectionStatus> Sections = _current_sections();
    const QString CurrentName = _current_section_name(Sections);
    if (sections_panel) {
        sections_panel->render_sections(order_for_panel(Sections), CurrentName, _generation_badges,
                                        _draggable_section_names(Sections));
        sections_panel->set_reorder_enabled(!_is_section_order_locked());
    }
    _refresh_donor_reqs_panel();
    _refresh_answer_panel(CurrentName);
}

// ---- Tick, add, jump, remove ----------------------------------------------------------

void ProposalMakerScreen::_on_section_checkbox_clicked(const QString& SectionName) {
    if (!_is_alive() || !_require_open_proposal()) {
        return;
    }
    const QList<SectionStatus> Sections = _current_sections();
    if (const std::optional<SectionStatus> Found = find_status_by_key(Sections, SectionName);
        Found && Found->IsPresent) {
        _on_section_jump_requested(Found->Name);
        return;
    }
    _insert_section_at_caret(SectionName, Sections, _heading_level_for(SectionName));
}

void ProposalMakerScreen::_on_custom_section_add_requested(const QString& SectionName) {
    if (!_is_alive() || !_require_open_proposal()) {
        return;
    }
    const QList<SectionStatus> Sections = _current_sections();
    if (const std::optional<SectionStatus> Found = find_status_by_key(Sections, SectionName)) {
        show_information(this, QStringLiteral("Section Already Exists"),
                         quoted(SectionName) + QStringLiteral(" is the same section as ") + quoted(Found->Name) +
                             QStringLiteral(", which is already in this proposal."));
        if (Found->IsPresent) {
            _on_section_jump_requested(Found->Name);
        }
        return;
    }
    _open->record()->CustomSectionNames.append(SectionName);
    _insert_section_at_caret(SectionName, Sections, 1);
}

void ProposalMakerScreen::_insert_section_at_caret(const QString& SectionName, const QList<SectionStatus>& Sections,
                                                   int Level) {
    const int Position =
        insertion_position_at_cursor(*editor->document(), editor->textCursor().position(), SectionName, Sections);
    const int HeadingStart = editor->insert_heading_and_body(Position, SectionName, Level, QString(), false, QString(),
                                                             _new_section_starts_page(Position));
    _origin_hints.insert(SectionName, ORIGIN_MANUAL);
    _settle_first_pages();
    _refresh_sections_panel();
    if (HeadingStart >= 0) {
        _focus_heading(HeadingStart);
    }
    _perform_autosave();
}

void ProposalMakerScreen::_on_section_jump_requested(const QString& SectionName) {
    if (!_is_alive()) {
        return;
    }
    const QList<SectionStatus> Sections = _current_sections();
    std::optional<SectionStatus> Target = find_status(Sections, SectionName);
    if (!Target) {
        Target = find_status_by_key(Sections, SectionName);
    }
    if (!Target || !Target->HeadingBlock) {
        return;
    }
    _focus_heading(Target->HeadingBlock->StartPosition);
}

void ProposalMakerScreen::_focus_heading(int HeadingStartPosition) {
    QTextDocument* Document = editor->document();
    const QTextBlock Heading = Document->findBlock(HeadingStartPosition);
    int BodyStart = HeadingStartPosition;
    if (Heading.isValid() && Heading.next().isValid()) {
        BodyStart = Heading.next().position();
    }
    QTextCursor Cursor = editor->textCursor();
    Cursor.setPosition(std::clamp(BodyStart, 0, std::max(0, Document->characterCount() - 1)));
    editor->setTextCursor(Cursor);
    editor->ensureCursorVisible();
    _flash_heading_highlight(HeadingStartPosition);
    editor->setFocus(Qt::OtherFocusReason);
    _refresh_sections_panel();
}

// The flash is drawn as an extra selection of the editor, so it never edits the document:
// no undo step, no autosave, nothing stored. Each flash removes only its own selection.
void ProposalMakerScreen::_flash_heading_highlight(int HeadingStartPosition) {
    QTextDocument* Document = editor->document();
    const QTextBlock Heading = Document->findBlock(HeadingStartPosition);
    if (!Heading.isValid()) {
        return;
    }
    static int NextFlash = 0;
    const int FlashId = ++NextFlash;
    QTextEdit::ExtraSelection Flash;
    Flash.cursor = select_block_text(Document, Heading);
    Flash.format.setBackground(QColor(COLORS["accent_soft"]));
    Flash.format.setProperty(FLASH_SELECTION_PROPERTY, FlashId);
    QList<QTextEdit::ExtraSelection> Selections = editor->extraSelections();
    Selections.append(Flash);
    editor->setExtraSelections(Selections);

    const QPointer<ProposalEditor> Editor = editor;
    QTimer::singleShot(HEADING_FLASH_MS, editor, [Editor, FlashId] {
        if (!Editor) {
            return;
        }
        QList<QTextEdit::ExtraSelection> Kept = Editor->extraSelections();
        Kept.erase(std::remove_if(Kept.begin(), Kept.end(),
                                  [FlashId](const QTextEdit::ExtraSelection& Each) {
                                      return Each.format.property(FLASH_SELECTION_PROPERTY).toInt() == FlashId;
                                  }),
                   Kept.end());
        Editor->setExtraSelections(Kept);
    });
}

void ProposalMakerScreen::_on_section_remove_requested(const QString& SectionName) {
    if (!_is_alive() || !_require_open_proposal()) {
        return;
    }
    const QList<SectionStatus> Sections = _current_sections();
    const std::optional<SectionStatus> Target = find_status(Sections, SectionName);
    if (!Target || !Target->IsPresent) {
        return;
    }
    QTextDocument& Document = *editor->document();
    if (section_has_body_content(Document, *Target, Sections)) {
        const QMessageBox::StandardButton Answer =
            ask_question(this, QStringLiteral("Remove Section"),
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
    _origin_hints.remove(SectionName);
    _perform_autosave();
}

// ---- The order lock ---------------------------------------------------------------------

bool ProposalMakerScreen::_is_section_order_locked() const {
    return (_generation_queue && _generation_queue->is_running()) || is_importing();
}
