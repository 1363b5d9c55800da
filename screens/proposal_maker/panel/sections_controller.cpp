// The sections of the open document: the live checklist rows, the caret's section,
// heading levels, the order lock, dragging a section into a new place, adopting the
// document's own headings, the debounced panel repaint; and the checklist's four actions
// (tick, add a custom section, jump, remove) with the caret placement and heading flash.
#include "screens/proposal_maker/panel/sections_controller.h"

#include <QMessageBox>
#include <QPointer>
#include <QScopeGuard>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <algorithm>
#include <exception>
#include <memory>

#include "desktop/look/theme.h"
#include "platform/crash_logger.h"
#include "screens/proposal_maker/answers/answers_feature.h"
#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/import/import_feature.h"
#include "screens/proposal_maker/lifecycle/printed_typography.h"
#include "screens/proposal_maker/maker_constants.h"
#include "screens/proposal_maker/open_proposal.h"
#include "screens/proposal_maker/page_layout/page_layout_feature.h"
#include "screens/proposal_maker/panel/panel_pages.h"
#include "screens/proposal_maker/roles/maker_drafting.h"
#include "screens/proposal_maker/roles/maker_features.h"
#include "screens/proposal_maker/roles/maker_navigation.h"
#include "screens/proposal_maker/roles/maker_pages.h"
#include "screens/proposal_maker/roles/maker_panel.h"
#include "screens/proposal_maker/roles/maker_saving.h"
#include "screens/proposal_maker/roles/maker_status.h"
#include "screens/proposal_maker/templates/template_apply.h"
#include "screens/proposal_maker/templates/templates_feature.h"
#include "services/document/body_typography.h"
#include "services/document/document_anchors.h"
#include "services/import/build/import_document_builder.h"
#include "utils/text_utils.h"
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

// (heading start, name) of every section and sub-section standing in the document, in
// document order.
QList<std::pair<int, QString>> present_headings(const QList<SectionStatus>& Sections) {
    QList<std::pair<int, QString>> Headings;
    for (const SectionStatus& Each : flatten_sections(Sections)) {
        if (Each.IsPresent && Each.HeadingBlock) {
            Headings.append({Each.HeadingBlock->StartPosition, Each.Name});
        }
    }
    std::stable_sort(Headings.begin(), Headings.end(),
                     [](const auto& Left, const auto& Right) { return Left.first < Right.first; });
    return Headings;
}

}  // namespace

SectionsController::SectionsController(MakerContext& Document, MakerStatus& Status, MakerSaving& Saving,
                                       MakerPages& Pages, MakerNavigation& Navigation, MakerDrafting& Drafting,
                                       MakerPanel& Panel, MakerFeatures& Features, SectionsPanel* SectionsPage,
                                       QObject* Parent)
    : QObject(Parent),
      _document(Document),
      _status(Status),
      _saving(Saving),
      _pages(Pages),
      _navigation(Navigation),
      _drafting(Drafting),
      _panel(Panel),
      _features(Features),
      _sections_panel(SectionsPage) {
    _panel_refresh_timer = new QTimer(this);
    _panel_refresh_timer->setSingleShot(true);
    connect(_panel_refresh_timer, &QTimer::timeout, this, &SectionsController::_perform_panel_refresh);
    connect(&_document.Open, &OpenProposal::TextChange, this, &SectionsController::_follow_document_change);
    // The writer's changes of the text: the panel shows them once she pauses.
    connect(&_document.Open, &OpenProposal::TextChanged, this, [this] {
        if (_is_alive() && _document.Open.is_open() && !_document.Open.is_loading()) {
            schedule_sections_refresh();
        }
    });
    // Another document object holds the text: what was kept of the old one's sections goes
    // with it, and the panel shows the new one's.
    connect(&_document.Open, &OpenProposal::TextReplaced, this, [this] {
        _forget_kept_sections();
        _kept_body_start.reset();
        schedule_sections_refresh();
    });
}

bool SectionsController::_is_alive() const {
    return _document.is_alive();
}

// ---- The live section list ------------------------------------------------------------

int SectionsController::_title_heading_position() const {
    const std::optional<Proposal>& Record = _document.Open.record();
    return Record ? title_heading_position(_document.Open.text(), Record->Title, _body_start()) : -1;
}

int SectionsController::_body_start() const {
    if (_refresh_body_start) {
        return *_refresh_body_start;
    }
    return _kept_body_start ? *_kept_body_start : body_start_position(_document.Open.text());
}

void SectionsController::_keep_body_start(int Start) {
    const QTextDocument& Document = _document.Open.text();
    _kept_body_start = Start;
    QTextBlock Written = Document.findBlock(Start);
    while (Written.isValid() && is_blank_text(Written.text()) &&
           Document.frameAt(Written.position()) == Document.rootFrame()) {
        Written = Written.next();
    }
    _kept_body_lookahead = Written.isValid() ? Written.position() + Written.length() : Document.characterCount();
    _kept_body_blocks = Document.blockCount();
}

QString SectionsController::_title_heading_text() const {
    const int Position = _title_heading_position();
    return Position < 0 ? QString() : _document.Open.text().findBlock(Position).text().simplified();
}

QStringList SectionsController::_custom_section_names() const {
    const std::optional<Proposal>& Record = _document.Open.record();
    return Record ? custom_names_without_title(Record->CustomSectionNames, _title_heading_text()) : QStringList();
}

QList<SectionStatus> SectionsController::current_sections() const {
    if (!_document.Open.record()) {
        return {};
    }
    const QStringList CustomNames = _custom_section_names();
    const OriginHintMap& Hints = _document.Open.origin_hints();
    if (_kept_sections && CustomNames == _kept_custom_names && Hints == _kept_origin_hints) {
        return *_kept_sections;
    }
    _kept_sections = detect_sections(_document.Open.text(), CustomNames, Hints);
    _kept_draggable.reset();
    _kept_length = _document.Open.text().characterCount();
    _kept_custom_names = CustomNames;
    _kept_origin_hints = Hints;
    return *_kept_sections;
}

void SectionsController::_forget_kept_sections() const {
    _kept_sections.reset();
    _kept_draggable.reset();
}

namespace {

// Every row and sub-row, for changing them in place.
template <typename Visit>
void for_each_row(QList<SectionStatus>& Sections, const Visit& Each) {
    for (SectionStatus& Row : Sections) {
        Each(Row);
        for (SectionStatus& Sub : Row.SubSections) {
            Each(Sub);
        }
    }
}

// A block whose change can change the section list: one with a heading level (a heading,
// or an empty heading that typing makes one), or one that breaks the page.
bool shapes_sections(const QTextBlock& Block) {
    const QTextBlockFormat Format = Block.blockFormat();
    return Format.headingLevel() != 0 || Format.pageBreakPolicy() != QTextFormat::PageBreak_Auto;
}

// A heading as the section detection counts it: written, with a level, in the body's own
// flow (not in a table).
bool is_detected_heading(const QTextDocument& Document, const QTextBlock& Block) {
    return Block.blockFormat().headingLevel() != 0 && !is_blank_text(Block.text()) &&
           Document.frameAt(Block.position()) == Document.rootFrame();
}

}  // namespace

void SectionsController::_follow_body_start(int Position, int Added) {
    if (!_kept_body_start) {
        return;
    }
    const QTextDocument& Document = _document.Open.text();
    const QTextBlock Block = Document.findBlock(Position);
    // A Contents row is a block holding a Contents link: a block with any link may be one.
    const auto has_link = [](const QTextBlock& Each) {
        for (auto It = Each.begin(); !It.atEnd(); ++It) {
            const QTextCharFormat Format = It.fragment().charFormat();
            if (Format.isAnchor() || !Format.anchorNames().isEmpty()) {
                return true;
            }
        }
        return false;
    };
    const bool IsKept = Block.isValid() && Block.position() >= _kept_body_lookahead &&
                        Document.blockCount() == _kept_body_blocks && Document.findBlock(Position + Added) == Block &&
                        Document.frameAt(Position) == Document.rootFrame() && !shapes_sections(Block) &&
                        !is_blank_text(Block.text()) && !has_link(Block);
    if (!IsKept) {
        _kept_body_start.reset();
    }
}

void SectionsController::_follow_document_change(int Position, int Removed, int Added) {
    _follow_body_start(Position, Added);
    if (!_kept_sections) {
        return;
    }
    const QTextDocument& Document = _document.Open.text();
    // A document cleared or loaded anew (its whole old text removed) is detected afresh;
    // Qt reports the load's text apart from the clearing, or not at all.
    if (Position == 0 && Removed > 0 && Removed >= _kept_length) {
        _forget_kept_sections();
        return;
    }
    // The kept headings stand where they stood before the change.
    bool IsHeadingTouched = false;
    for_each_row(*_kept_sections, [&](const SectionStatus& Row) {
        if (Row.HeadingBlock) {
            const int Start = Row.HeadingBlock->StartPosition;
            const int End = Start + static_cast<int>(Row.HeadingBlock->Text.size());
            IsHeadingTouched = IsHeadingTouched || (Position <= End && Position + Removed >= Start);
        }
    });
    // The blocks as the change left them.
    const QTextBlock Last = Document.findBlock(Position + Added);
    for (QTextBlock Block = Document.findBlock(Position); Block.isValid() && !IsHeadingTouched; Block = Block.next()) {
        IsHeadingTouched = shapes_sections(Block);
        if (Block == Last || !Last.isValid()) {
            break;
        }
    }
    if (IsHeadingTouched) {
        _forget_kept_sections();
        return;
    }
    const int Shift = Added - Removed;
    _kept_length += Shift;
    for_each_row(*_kept_sections, [&](SectionStatus& Row) {
        if (Row.HeadingBlock && Row.HeadingBlock->StartPosition > Position) {
            Row.HeadingBlock->StartPosition += Shift;
        }
    });
    // Whether the body the change fell in still holds something written: from the heading
    // before the change to the next heading.
    const QTextBlock Changed = Document.findBlock(Position);
    QTextBlock Heading = Changed;
    while (Heading.isValid() && !is_detected_heading(Document, Heading)) {
        Heading = Heading.previous();
    }
    if (!Heading.isValid()) {
        return;  // before the first heading: in no row's body
    }
    QTextBlock Next = Changed.next();
    while (Next.isValid() && !is_detected_heading(Document, Next)) {
        Next = Next.next();
    }
    const int BodyStart = Heading.position() + Heading.length();
    const int BodyEnd = Next.isValid() ? Next.position() : Document.characterCount() - 1;
    std::optional<bool> HasBody;
    const auto BodyHasText = [&] {
        if (!HasBody) {
            HasBody = proposal_sections::_has_written_text(Document, BodyStart, BodyEnd);
        }
        return *HasBody;
    };
    for_each_row(*_kept_sections, [&](SectionStatus& Row) {
        // Text added to a body that holds something written leaves it written.
        if (Row.HeadingBlock && Row.HeadingBlock->StartPosition == Heading.position() &&
            (!Row.HasBodyContent || Removed > 0)) {
            Row.HasBodyContent = BodyHasText();
        }
    });
    _follow_written_text(Heading, Removed, Added, BodyHasText);
}

void SectionsController::_follow_written_text(const QTextBlock& Heading, int Removed, int Added,
                                              const std::function<bool()>& BodyHasText) {
    // The rows that may change: after an addition a row holding the body under Heading with no
    // text yet, after a removal one with text (which may now be gone).
    const int Level = Heading.blockFormat().headingLevel();
    int FirstLevel = Level + 1;
    for_each_row(*_kept_sections, [&](const SectionStatus& Row) {
        if (Row.HeadingBlock && Row.HeadingBlock->StartPosition <= Heading.position() &&
            ((Added > 0 && !Row.HasWrittenText) || (Removed > 0 && Row.HasWrittenText) ||
             Row.HeadingBlock->StartPosition == Heading.position())) {
            FirstLevel = std::min(FirstLevel, std::max(Row.HeadingBlock->HeadingLevel, 1));
        }
    });
    if (FirstLevel > Level) {
        return;
    }
    if (!BodyHasText()) {
        // A body emptied: whether the sections around it still hold text is read afresh.
        if (Removed > 0) {
            _forget_kept_sections();
        }
        return;
    }
    // The body's own heading and the headings above it of a higher level hold it, up to one
    // of the highest level a changing row has.
    QSet<int> Holding{Heading.position()};
    int MinLevel = Level;
    for (QTextBlock Block = Heading.previous(); Block.isValid() && MinLevel > FirstLevel; Block = Block.previous()) {
        if (is_detected_heading(_document.Open.text(), Block) && Block.blockFormat().headingLevel() < MinLevel) {
            MinLevel = Block.blockFormat().headingLevel();
            Holding.insert(Block.position());
        }
    }
    for_each_row(*_kept_sections, [&](SectionStatus& Row) {
        if (Row.HeadingBlock && Holding.contains(Row.HeadingBlock->StartPosition)) {
            Row.HasWrittenText = true;
        }
    });
}

QString SectionsController::current_section_name(const QList<SectionStatus>& Sections) const {
    const int Caret = _document.Editor.textCursor().position();
    QString Current;
    for (const auto& [Start, Name] : present_headings(Sections)) {
        if (Start > Caret) {
            break;
        }
        Current = Name;
    }
    return Current;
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

QSet<QString> SectionsController::_draggable_section_names(const QList<SectionStatus>& Sections) const {
    // Walking the body's headings grows with the document: done once per kept list (the
    // panel's rows are always the kept list).
    if (_kept_sections && _kept_draggable) {
        return *_kept_draggable;
    }
    QSet<int> TopLevelStarts;
    for (const QTextBlock& Block : top_level_section_blocks(_document.Open.text(), _body_start())) {
        TopLevelStarts.insert(Block.position());
    }
    QSet<QString> Names;
    for (const SectionStatus& Each : Sections) {
        if (Each.IsPresent && Each.HeadingBlock && TopLevelStarts.contains(Each.HeadingBlock->StartPosition)) {
            Names.insert(Each.Name);
        }
    }
    if (_kept_sections) {
        _kept_draggable = Names;
    }
    return Names;
}

// ---- The panel repaint ----------------------------------------------------------------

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
    // The cover and Contents are walked for the body start once, not by each reader below,
    // and not again after a change that cannot move it.
    const QTextDocument& Document = _document.Open.text();
    if (!_kept_body_start) {
        _keep_body_start(body_start_position(Document));
    }
    _refresh_body_start = _kept_body_start;
    const auto Forget = qScopeGuard([this] { _refresh_body_start.reset(); });
    const QList<SectionStatus> Sections = current_sections();
    const QString CurrentName = current_section_name(Sections);
    if (_sections_panel) {
        const QList<SectionStatus> Ordered = order_for_panel(Sections);
        const QMap<QString, QString> Badges = _drafting.generation_badges();
        const QSet<QString> Draggable = _draggable_section_names(Sections);
        const bool IsReorderEnabled = !is_section_order_locked();
        // What a person sees of the rows: their names, ticks, marks and order, not where
        // their headings stand in the document.
        QStringList Shown{CurrentName, IsReorderEnabled ? QStringLiteral("1") : QStringLiteral("0")};
        for (const SectionStatus& Row : flatten_sections(Ordered)) {
            Shown << Row.Name + u'|' + QString::number(Row.IsPresent) + QString::number(Row.HasWrittenText) +
                         QString::number(Row.IsCustom) + QString::number(Row.DuplicateCount) + u'|' + Row.Origin +
                         u'|' + QString::number(Row.SubSections.size()) + u'|' +
                         QString::number(Draggable.contains(Row.Name));
        }
        for (auto It = Badges.cbegin(); It != Badges.cend(); ++It) {
            Shown << It.key() + u'=' + It.value();
        }
        const QString Rendering = Shown.join(u'\n');
        if (Rendering != _shown_rendering || _sections_panel->row_count() == 0) {
            _sections_panel->render_sections(Ordered, CurrentName, Badges, Draggable);
            _shown_rendering = Rendering;
        }
        _sections_panel->set_reorder_enabled(IsReorderEnabled);
    }
    _features.answers().refresh_answer_panel(CurrentName);
}

bool SectionsController::adopt_found_sections(const OpenedSections& Found) {
    const std::optional<Proposal>& Record = _document.Open.record();
    const QTextDocument& Document = _document.Open.text();
    // Found for this very text, from the names the proposal holds, with no hints yet.
    if (!Record || Record->Title != Found.Title || Record->CustomSectionNames != Found.StartNames ||
        Document.revision() != Found.Revision || Document.characterCount() != Found.CharacterCount ||
        !_document.Open.origin_hints().isEmpty()) {
        return false;
    }
    _document.Open.edit_record([&Found](Proposal& Adopted) { Adopted.CustomSectionNames = Found.CustomNames; });
    return keep_found_sections(Found);
}

bool SectionsController::keep_found_sections(const OpenedSections& Found) {
    const std::optional<Proposal>& Record = _document.Open.record();
    if (!Record || Record->Title != Found.Title || Record->CustomSectionNames != Found.CustomNames ||
        _document.Open.text().characterCount() != Found.CharacterCount || !_document.Open.origin_hints().isEmpty()) {
        return false;
    }
    _kept_sections = Found.Sections;
    _kept_length = Found.CharacterCount;
    _kept_custom_names = Found.DetectedNames;
    _kept_origin_hints = {};
    // The body start the sections were found from holds for the same text too: the list
    // asked for next, and every other reader until the next change, read none of the long
    // document's cover and Contents again.
    if (Found.BodyStart >= 0) {
        keep_body_start_position(_document.Open.text(), Found.BodyStart);
        _keep_body_start(Found.BodyStart);
    }
    return true;
}

bool SectionsController::adopt_document_sections() {
    if (!_document.Open.record()) {
        return false;
    }
    QStringList Added;
    try {
        // The title block reads as a heading of the body but is no section, nor does it set
        // the body's top heading level: the headings are read without it.
        Added = document_custom_names(_document.Open.text(), _document.Open.record()->CustomSectionNames,
                                      _title_heading_position());
    } catch (const std::exception& Error) {
        log_exception(QStringLiteral("adopt document sections"), Error);
        return false;
    }
    if (Added.isEmpty()) {
        return false;
    }
    _document.Open.edit_record([&Added](Proposal& Record) {
        Record.CustomSectionNames = merge_custom_names(Record.CustomSectionNames, Added);
    });
    return true;
}

// ---- Moving a section -----------------------------------------------------------------

void SectionsController::on_section_move_requested(const QString& Name, const QString& BeforeName) {
    if (!_is_alive() || !_document.Open.record()) {
        return;
    }
    if (is_section_order_locked()) {
        show_toast(_document.Screen, SECTION_ORDER_LOCKED_TOAST, QStringLiteral("info"));
        return;
    }
    QHash<QString, SectionStatus> ByName;
    for (const SectionStatus& Each : flatten_sections(current_sections())) {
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
    _saving.save_now();
    const QString Where = BeforeName.isEmpty() ? QStringLiteral("to the end") : QStringLiteral("before ") + BeforeName;
    show_toast(_document.Screen,
               QStringLiteral("Moved ") + Name + QStringLiteral(" ") + Where + QStringLiteral(" \u00B7 Ctrl+Z to undo"),
               QStringLiteral("success"));
}

void SectionsController::_after_section_moved_in_edit_block() {
    QTextDocument& Document = _document.Open.text();
    renumber_sections(Document);
    refill_template_contents(_document.Editor);
    reorder_contents_rows(Document, _import_contents_row_key());
    _pages.settle_first_pages_in_edit_block();
    _features.importer().refresh_contents();
    _features.templates().refresh_template_contents();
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
    _features.importer().save_plan();
}

// ---- Tick, add, jump, remove ----------------------------------------------------------

void SectionsController::tick_section(const QString& SectionName) {
    if (!_is_alive() || !_pages.require_open_proposal()) {
        return;
    }
    const QList<SectionStatus> Sections = current_sections();
    if (const std::optional<SectionStatus> Found = find_status_by_key(Sections, SectionName);
        Found && Found->IsPresent) {
        on_section_jump_requested(Found->Name);
        return;
    }
    _insert_section_at_caret(SectionName, Sections, heading_level_for(SectionName));
}

void SectionsController::on_custom_section_add_requested(const QString& SectionName) {
    if (!_is_alive() || !_pages.require_open_proposal()) {
        return;
    }
    const QList<SectionStatus> Sections = current_sections();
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
    const int Caret = std::clamp(_document.Editor.textCursor().position(), 0, Last);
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
    const int HeadingStart =
        _document.Editor.insert_heading_and_body(Position, SectionName, Level, QString(), false, QString(),
                                                 _features.layout().new_section_starts_page(Position));
    _navigation.typography().typeset_last_change();
    _document.Open.origin_hints().insert(SectionName, ORIGIN_MANUAL);
    _features.layout().settle_first_pages(false);
    refresh_sections();
    if (HeadingStart >= 0) {
        _focus_heading(HeadingStart);
    }
    _saving.save_now();
}

void SectionsController::on_section_jump_requested(const QString& SectionName) {
    if (!_is_alive()) {
        return;
    }
    const QList<SectionStatus> Sections = current_sections();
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
    ProposalEditor* Editor = &_document.Editor;
    QTextDocument* Document = &_document.Open.text();
    const QTextBlock Heading = Document->findBlock(HeadingStartPosition);
    int BodyStart = HeadingStartPosition;
    if (Heading.isValid() && Heading.next().isValid()) {
        BodyStart = Heading.next().position();
    }
    QTextCursor Cursor = Editor->textCursor();
    Cursor.setPosition(std::clamp(BodyStart, 0, std::max(0, Document->characterCount() - 1)));
    Editor->setTextCursor(Cursor);
    Editor->ensureCursorVisible();
    _flash_heading_highlight(HeadingStartPosition);
    Editor->setFocus(Qt::OtherFocusReason);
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
    replace_tagged_selections(_document.Editor, FLASH_SELECTION_PROPERTY, FlashId, {Flash});

    const QPointer<ProposalEditor> Editor = &_document.Editor;
    QTimer::singleShot(HEADING_FLASH_MS, Editor, [Editor, FlashId] {
        if (!Editor) {
            return;
        }
        replace_tagged_selections(*Editor, FLASH_SELECTION_PROPERTY, FlashId);
    });
}

void SectionsController::on_section_remove_requested(const QString& SectionName) {
    if (!_is_alive() || !_pages.require_open_proposal()) {
        return;
    }
    const QList<SectionStatus> Sections = current_sections();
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
    _document.Open.origin_hints().remove(SectionName);
    _saving.save_now();
}

bool SectionsController::is_section_order_locked() const {
    return _drafting.is_generating() || _features.importer().state().is_importing();
}
