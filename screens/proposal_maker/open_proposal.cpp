/*
 * Keeps the open proposal's text, record and save state, and turns their changes into signals.
 * Document edits pass through TextChange to the section list and through TextChanged to
 * SectionsChanged, which is held back while a load or an opening runs. The record and the data
 * beside it change through methods that compare old with new and stay silent when nothing differs.
 * An opening starts with load and ends with mark_opened; a save ends in mark_saved or mark_stored,
 * which replace the copy that has_unsaved_changes compares with.
 */
#include "screens/proposal_maker/open_proposal.h"

#include <QTextDocument>
#include <QTimer>
#include <utility>

#include "screens/proposal_maker/open_sections.h"
#include "services/document/sliced_html.h"
#include "services/import/plan/import_matcher.h"

namespace {

// How long after a document stops holding the text it is deleted.
constexpr int LEFT_TEXT_DELETE_DELAY_MS = 250;

}  // namespace

// The lambdas read through this object when they are called, so the section list sees the document
// and record of that moment, also after adopt_text has swapped the text.
OpenProposal::OpenProposal(QObject* Parent)
    : QObject(Parent),
      _text(new QTextDocument(this)),
      _sections(std::make_unique<OpenSections>(
          SectionsSource{[this]() -> const QTextDocument& { return text(); },
                         [this]() -> const std::optional<Proposal>& { return record(); },
                         [this]() -> const OriginHintMap& { return origin_hints(); },
                         [this](const QStringList& Names) {
                             // Goes through edit_record so that new names raise RecordChanged,
                             // which _follow_section_names turns into SectionsChanged.
                             edit_record([&Names](Proposal& Record) { Record.CustomSectionNames = Names; });
                         }})) {
    _follow_text();
    // The section list follows each change of the text as it happens, and is told once the
    // change is complete.
    connect(this, &OpenProposal::TextChange, this,
            [this](int Position, int Removed, int Added) { _sections->follow_change(Position, Removed, Added); });
    connect(this, &OpenProposal::TextChanged, this, &OpenProposal::_tell_sections_changed);
    // What was found in the old document does not hold for the new one, so it is dropped, not
    // followed. Connected in the constructor, this slot runs before direct connections that
    // listeners make later.
    connect(this, &OpenProposal::TextReplaced, this, [this] {
        _sections->forget();
        _tell_sections_changed();
    });
    connect(this, &OpenProposal::RecordChanged, this, &OpenProposal::_follow_section_names);
}

// Defined here because deleting _sections needs the full OpenSections type, which the header only
// declares.
OpenProposal::~OpenProposal() = default;

// Connections belong to one document object, so this runs again for each document that adopt_text
// takes in.
void OpenProposal::_follow_text() {
    connect(_text, &QTextDocument::contentsChange, this, &OpenProposal::TextChange);
    connect(_text, &QTextDocument::contentsChanged, this, &OpenProposal::TextChanged);
    connect(_text, &QTextDocument::undoCommandAdded, this, &OpenProposal::UndoStepAdded);
}

namespace {

// A left text whose HTML a save still writes in slices goes once it is written.
void let_go_of_left_text(QTextDocument* Old) {
    // Old is the timer's context, so the call is dropped if Old is deleted first, as a child of
    // this object. When a write ends after 600 ms, the checks at about 250 and 500 ms wait again
    // and the one at 750 ms deletes.
    QTimer::singleShot(LEFT_TEXT_DELETE_DELAY_MS, Old, [Old] {
        if (SlicedHtmlWriter::is_writing(*Old)) {
            let_go_of_left_text(Old);
            return;
        }
        Old->deleteLater();
    });
}

}  // namespace

void OpenProposal::adopt_text(std::unique_ptr<QTextDocument> Document) {
    if (!Document || Document.get() == _text) {
        return;
    }
    // Built on another thread, it belongs to none until it is pulled to this one.
    if (Document->thread() == nullptr) {
        // Qt lets a thread pull an object to itself only when the object has no thread, and
        // setParent below needs both objects on the same one.
        Document->moveToThread(thread());
    }
    // The release passes deletion from the unique_ptr to the QObject parent set next. The member
    // already points to the new document when TextReplaced goes out, so slots that call text() get
    // the new one.
    QTextDocument* const Old = std::exchange(_text, Document.release());
    _text->setParent(this);
    // Otherwise a late change in the old document would still go out as TextChange, with positions
    // that belong to another text.
    Old->disconnect(this);
    _follow_text();
    emit TextReplaced(_text);
    // Cursors and marks laid on the old text may still be let go of in this turn: it goes once
    // the turns that show the new text are done, in a turn of its own. On this thread: cursors
    // and guarded pointers of the window's parts may still reach it, and a worker's delete
    // would race with them.
    let_go_of_left_text(Old);
}

// One offer is held at a time: a second one replaces the first and deletes its document.
void OpenProposal::offer_built_text(const QString& Html, std::unique_ptr<QTextDocument> Document) {
    _offered_html = Html;
    _offered_text = std::move(Document);
}

bool OpenProposal::adopt_offered_text(const QString& Html) {
    // Both halves are taken out before the test, so an offer serves one load at most: offered for
    // A, a load of B returns false and the document is deleted on return.
    std::unique_ptr<QTextDocument> Offered = std::move(_offered_text);
    const QString OfferedHtml = std::exchange(_offered_html, QString());
    if (!Offered || OfferedHtml != Html || Offered->defaultFont() != _text->defaultFont()) {
        return false;
    }
    adopt_text(std::move(Offered));
    return true;
}

std::optional<qint64> OpenProposal::id() const {
    return _record ? _record->Id : std::nullopt;
}

namespace {

// Whether two texts differ; a long proposal's stored text is large, and the same string is
// not read through.
bool differs(const QString& Before, const QString& After) {
    // The same buffer and length mean the same text, without reading it. After an edit of the
    // title alone, ContentHtml still shares its buffer with the copy, so this ends at the pointer
    // test.
    return !(Before.constData() == After.constData() && Before.size() == After.size()) && Before != After;
}

// The fields of Before that After holds otherwise.
ProposalFields changed_record_fields(const Proposal& Before, const Proposal& After) {
    // The flags add up: a changed title and status give 2 | 16 = 18. A field added to Proposal
    // needs a note below, or edit_record changes it without a signal.
    ProposalFields Fields;
    const auto note = [&Fields](bool IsChanged, ProposalField Field) {
        if (IsChanged) {
            Fields |= Field;
        }
    };
    note(Before.Id != After.Id || Before.OrganizationId != After.OrganizationId ||
             Before.CreatedAt != After.CreatedAt || Before.UpdatedAt != After.UpdatedAt,
         ProposalField::Identity);
    note(Before.Title != After.Title, ProposalField::Title);
    note(Before.GrantCallId != After.GrantCallId || Before.DonorName != After.DonorName, ProposalField::GrantCall);
    note(differs(Before.ContentHtml, After.ContentHtml), ProposalField::Content);
    note(Before.Status != After.Status, ProposalField::Status);
    note(Before.CustomSectionNames != After.CustomSectionNames, ProposalField::SectionNames);
    note(Before.ThemeName != After.ThemeName || Before.MarginTopCm != After.MarginTopCm ||
             Before.MarginBottomCm != After.MarginBottomCm || Before.MarginLeftCm != After.MarginLeftCm ||
             Before.MarginRightCm != After.MarginRightCm || Before.HeaderText != After.HeaderText ||
             Before.FooterText != After.FooterText || Before.ShowPageNumbers != After.ShowPageNumbers ||
             Before.PreserveSourceFormatting != After.PreserveSourceFormatting,
         ProposalField::PageSetup);
    note(Before.ImportedFrom != After.ImportedFrom || Before.ImportKind != After.ImportKind,
         ProposalField::ImportSource);
    note(differs(Before.ImportPlanJson, After.ImportPlanJson), ProposalField::ImportPlanText);
    note(Before.TemplateId != After.TemplateId, ProposalField::Template);
    return Fields;
}

}  // namespace

void OpenProposal::_tell_record_changed(ProposalFields Fields) {
    if (Fields) {
        emit RecordChanged(Fields);
    }
}

void OpenProposal::edit_record(const std::function<void(Proposal&)>& Edit) {
    if (!_record) {
        return;
    }
    // The copy shares every string with the record until Edit writes one.
    const Proposal Before = *_record;
    // Edit works on the record itself, so record() already returns the new state when the signal
    // goes out.
    Edit(*_record);
    _tell_record_changed(changed_record_fields(Before, *_record));
}

void OpenProposal::set_organization_id(const QString& OrganizationId) {
    // This is the chooser's organisation, kept apart from the record's OrganizationId; hence the
    // flag Organization and not Identity.
    if (OrganizationId != _organization_id) {
        _organization_id = OrganizationId;
        emit RecordChanged(ProposalField::Organization);
    }
}

void OpenProposal::set_import_plan(std::shared_ptr<ImportPlan> Plan) {
    // Compares the pointers, not the plans: a change made inside the shared plan raises no signal,
    // while an equal plan in another object does.
    if (Plan != _import_plan) {
        _import_plan = std::move(Plan);
        emit RecordChanged(ProposalField::ImportPlan);
    }
}

void OpenProposal::set_origin_hint(const QString& SectionName, const QString& Origin) {
    const auto Known = _origin_hints.constFind(SectionName);
    // A name without a hint counts as changed even when Origin is empty, since a missing entry and
    // an empty one are told apart.
    if (Known == _origin_hints.cend() || *Known != Origin) {
        _origin_hints.insert(SectionName, Origin);
        emit RecordChanged(ProposalField::OriginHints);
    }
}

void OpenProposal::remove_origin_hint(const QString& SectionName) {
    if (_origin_hints.remove(SectionName)) {
        emit RecordChanged(ProposalField::OriginHints);
    }
}

void OpenProposal::clear_origin_hints() {
    if (!_origin_hints.isEmpty()) {
        _origin_hints.clear();
        emit RecordChanged(ProposalField::OriginHints);
    }
}

void OpenProposal::set_grant_call(const std::optional<GrantCall>& Call) {
    if (Call == _grant_call) {
        return;
    }
    // Stored before the signal, so a slot that calls grant_call() reads the new call.
    _grant_call = Call;
    emit GrantCallChanged();
}

void OpenProposal::set_profile(const NGOProfile& Profile) {
    if (Profile == _profile) {
        return;
    }
    _profile = Profile;
    emit ProfileChanged();
}

void OpenProposal::edit_profile(const std::function<void(NGOProfile&)>& Edit) {
    // The copy lets the result be compared by value: an Edit that writes the same values back
    // raises no signal.
    const NGOProfile Before = _profile;
    Edit(_profile);
    if (_profile != Before) {
        emit ProfileChanged();
    }
}

void OpenProposal::set_import_plan(const std::optional<ImportPlan>& Plan) {
    // A given plan is copied into a new object, so setting an equal plan again still raises
    // RecordChanged; none after none does not.
    set_import_plan(Plan ? std::make_shared<ImportPlan>(*Plan) : nullptr);
}

void OpenProposal::set_budget(const std::optional<ProposalBudget>& Budget) {
    if (Budget == _budget) {
        return;
    }
    _budget = Budget;
    emit BudgetChanged();
}

void OpenProposal::edit_budget(const std::function<void(ProposalBudget&)>& Edit) {
    if (!_budget) {
        return;
    }
    const ProposalBudget Before = *_budget;
    Edit(*_budget);
    if (*_budget != Before) {
        emit BudgetChanged();
    }
}

void OpenProposal::release_saved_plan_text() {
    if (_last_saved_record) {
        _last_saved_record->ImportPlanJson.clear();
    }
}

void OpenProposal::release_saved_content_text() {
    if (_last_saved_record) {
        _last_saved_record->ContentHtml.clear();
    }
}

bool OpenProposal::is_plan_text_stored() const {
    // The sharing test answers without reading the text when both strings use one buffer. After
    // release_saved_plan_text the result is false, unless the record's plan text is empty too.
    return _record && _last_saved_record &&
           (_last_saved_record->ImportPlanJson.isSharedWith(_record->ImportPlanJson) ||
            _last_saved_record->ImportPlanJson == _record->ImportPlanJson);
}

void OpenProposal::mark_plan_text_stored() {
    if (_last_saved_record && _record) {
        // The assignment shares the record's buffer, so the next is_plan_text_stored is settled by
        // its sharing test.
        _last_saved_record->ImportPlanJson = _record->ImportPlanJson;
    }
}

void OpenProposal::load(const Proposal& Record) {
    emit Leaving();
    // No RecordChanged goes out for the fields that differ from the former record: listeners take
    // the new one up from Loaded or Opened.
    _record = Record;
    _last_saved_record = Record;
    _is_changed = false;
    emit Loaded();
}

void OpenProposal::mark_opening() {
    _is_opened = false;
}

void OpenProposal::settle_loaded() {
    // Sections that the load wrote into the record enter the saved copy too, so
    // has_unsaved_changes does not count them.
    _last_saved_record = _record;
    _is_changed = false;
}

void OpenProposal::mark_opened() {
    // Set before the telling, which would otherwise be held back. If a load still runs, the change
    // stays due until set_loading(false).
    _is_opened = true;
    // An opening changes the whole text: told once, whatever its steps changed.
    _is_sections_change_due = true;
    _tell_sections_changed();
    emit Opened();
}

void OpenProposal::set_loading(bool IsLoading) {
    _is_loading = IsLoading;
    // With nested OpenProposalLoading objects the inner one puts back true and tells nothing; the
    // outer one puts back false and tells what is due.
    if (!IsLoading && _is_sections_change_due) {
        _tell_sections_changed();
    }
}

// ---- The sections ---------------------------------------------------------------------

void OpenProposal::_tell_sections_changed() {
    // Marked first, so a change that is held back is not lost: three changes during a load leave
    // one flag and so one signal at the end.
    _is_sections_change_due = true;
    if (_is_loading || !_is_opened) {
        return;
    }
    _is_sections_change_due = false;
    if (_record) {
        // Noted before the signal, so a later RecordChanged that brings the same names and title
        // does not tell the sections again.
        _told_custom_names = _record->CustomSectionNames;
        _told_title = _record->Title;
    }
    emit SectionsChanged();
}

void OpenProposal::_follow_section_names(ProposalFields Fields) {
    // The origins are read into each section's row.
    if (Fields & ProposalField::OriginHints) {
        // Origins are not compared with an earlier state, because their setters raise the flag
        // only for a real change.
        _tell_sections_changed();
    } else if ((Fields & (ProposalFields(ProposalField::SectionNames) | ProposalField::Title)) && _record &&
               (_record->CustomSectionNames != _told_custom_names || _record->Title != _told_title)) {
        _tell_sections_changed();
    }
}

QList<SectionStatus> OpenProposal::sections() const {
    return _sections->sections();
}

QString OpenProposal::section_at_caret(const QList<SectionStatus>& Sections) const {
    // The last heading at or before the caret.
    QString Current;
    // Stopping at the first later heading relies on the headings coming in text order. With
    // headings at 0 and 120, a caret at 100 gives the first and a caret at 120 the second.
    for (const auto& [Start, Name] : present_headings(Sections)) {
        if (Start > _caret_position) {
            break;
        }
        Current = Name;
    }
    return Current;
}

void OpenProposal::set_caret_position(int Position) {
    // Stored even when no list is kept, so section_at_caret() works from the latest position once
    // the sections are found.
    _caret_position = Position;
    if (!_sections->is_kept()) {
        return;
    }
    const QString Section = section_at_caret();
    // The exchange stores the new name and returns the old one, so moves within one section raise
    // no signal and a slot already finds the new name noted.
    if (Section != std::exchange(_told_caret_section, Section)) {
        emit CaretSectionChanged();
    }
}

void OpenProposal::set_section_badges(const QMap<QString, QString>& Badges) {
    if (Badges == _section_badges) {
        return;
    }
    _section_badges = Badges;
    emit SectionBadgesChanged();
}

// New custom names come back through the edit_record callback given in the constructor, and that
// is what raises SectionsChanged.
bool OpenProposal::adopt_document_sections() {
    return _sections->adopt_document_sections();
}

bool OpenProposal::adopt_found_sections(const OpenedSections& Found) {
    return _sections->adopt_found_sections(Found);
}

bool OpenProposal::keep_found_sections(const OpenedSections& Found) {
    return _sections->keep_found_sections(Found);
}

void OpenProposal::close() {
    // Listeners hear only Closed, not a signal for each part that goes. With no record, id() is
    // none and has_unsaved_changes is false.
    _record.reset();
    _grant_call.reset();
    _budget.reset();
    _import_plan.reset();
    _last_saved_record.reset();
    _last_saved_at.reset();
    _is_changed = false;
    emit Closed();
}

void OpenProposal::mark_saved(const std::optional<QDateTime>& At) {
    _last_saved_record = _record;
    _is_changed = false;
    if (At) {
        _last_saved_at = At;
    }
    emit Saved();
}

void OpenProposal::mark_stored(const Proposal& Stored, const std::optional<QDateTime>& At, bool IsChangedSince) {
    // Stored may be older than the record. If the title was edited during the write, the two
    // differ and has_unsaved_changes stays true even when IsChangedSince is false.
    _last_saved_record = Stored;
    _is_changed = IsChangedSince;
    if (At) {
        _last_saved_at = At;
    }
    emit Saved();
}

void OpenProposal::mark_changed() {
    // Raised on each call, also when the page already counts as changed, so listeners can follow
    // every edit.
    _is_changed = true;
    emit Changed();
}

void OpenProposal::tell_structure_changed(bool IsContentsAnnounced) {
    // A call during a load is dropped and not made up for later, unlike a change of the sections.
    if (!is_open() || _is_loading) {
        return;
    }
    // Two signals, so the store always follows the settling, whoever listens first.
    emit StructureChanged(IsContentsAnnounced);
    emit StructureSettled();
}

void OpenProposal::tell_page_setup_changed() {
    // Loading is not tested here, because a load has to bring its own page set-up to the sheets.
    if (is_open()) {
        emit PageSetupChanged();
    }
}

void OpenProposal::tell_text_placed() {
    if (is_open()) {
        emit TextPlaced();
    }
}

void OpenProposal::tell_drafts_landed() {
    if (is_open()) {
        emit DraftsLanded();
    }
}

bool OpenProposal::has_unsaved_changes() const {
    if (!_record) {
        return false;
    }
    // The cheap tests come first, and the full comparison of the records runs only when they leave
    // it open. It catches an edit_record that no mark_changed followed.
    return _is_changed || !_last_saved_record || *_record != *_last_saved_record;
}

// The meta-object code compiles with this file, so an edit of the header rebuilds it here
// and not in the library's one file of every other class's meta-object code.
#include "moc_open_proposal.cpp"
