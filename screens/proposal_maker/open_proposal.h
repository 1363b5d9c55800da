#pragma once

#include <QDateTime>
#include <QFlags>
#include <QMap>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "models/budget.h"
#include "models/grant_call.h"
#include "models/ngo_profile.h"
#include "models/proposal.h"
#include "platform/background.h"
#include "services/document/proposal_sections.h"

class OpenSections;
class QTextDocument;
struct ImportPlan;

// What a change of the open document beside its text changed (OpenProposal::RecordChanged):
// the record's stored fields by what follows them, and what the maker keeps beside the record.
enum class ProposalField : unsigned {
    Identity = 1U << 0,      // Id, OrganizationId, CreatedAt, UpdatedAt
    Title = 1U << 1,         // Title
    GrantCall = 1U << 2,     // GrantCallId, DonorName
    Content = 1U << 3,       // ContentHtml, the text as stored
    Status = 1U << 4,        // Status
    SectionNames = 1U << 5,  // CustomSectionNames
    // ThemeName, the margins, HeaderText, FooterText, ShowPageNumbers, PreserveSourceFormatting
    PageSetup = 1U << 6,
    ImportSource = 1U << 7,    // ImportedFrom, ImportKind
    ImportPlanText = 1U << 8,  // ImportPlanJson
    Template = 1U << 9,        // TemplateId
    // Beside the record, never stored with it:
    ImportPlan = 1U << 10,    // import_plan()
    Organization = 1U << 11,  // organization_id(), the profile's chooser
    OriginHints = 1U << 12,   // origin_hints()
};
Q_DECLARE_FLAGS(ProposalFields, ProposalField)
Q_DECLARE_OPERATORS_FOR_FLAGS(ProposalFields)
// The fields the store holds: a change of any of them is a change to save.
inline constexpr ProposalFields STORED_PROPOSAL_FIELDS =
    ProposalField::Identity | ProposalField::Title | ProposalField::GrantCall | ProposalField::Content |
    ProposalField::Status | ProposalField::SectionNames | ProposalField::PageSetup | ProposalField::ImportSource |
    ProposalField::ImportPlanText | ProposalField::Template;

// The proposal the maker has open: its text, its stored record, the grant call it answers,
// the organisation profile it is written for, its budget and import plan, and where it
// stands against the store (last saved record and time, whether the page changed since).
// Every part of the maker reads and writes the open document here, and follows the text's
// changes through this object's signals, whichever document object holds the text; the
// editor shows the text. Its sections, the caret's section and their order lock are read
// here too (found once per change of the text). The document epoch counts the times the
// page stopped showing the proposal it showed, so late work of an older document can tell
// it is stale. GUI thread only.
class OpenProposal : public QObject {
    Q_OBJECT

public:
    explicit OpenProposal(QObject* Parent = nullptr);
    ~OpenProposal() override;

    // The proposal's text and its undo stack, owned here. The document object stays the same
    // until adopt_text puts another one in its place (TextReplaced); loading and editing
    // change it in place.
    QTextDocument& text() const { return *_text; }
    // Takes Document, built on a reading thread (belonging to no thread, or to this one) and
    // touching no widget, in as the text. TextReplaced tells it once, after which no one
    // shows the old text: it goes once control returns.
    void adopt_text(std::unique_ptr<QTextDocument> Document);
    // Hands the next load of Html a document built for it elsewhere (see adopt_text).
    void offer_built_text(const QString& Html, std::unique_ptr<QTextDocument> Document);
    // The load of Html: adopts the offered document when it was built from exactly Html in
    // the text's default font, and says so; any other offer is let go.
    bool adopt_offered_text(const QString& Html);

    bool is_open() const { return _record.has_value(); }
    // The open record's id; none while nothing is open or the record is not stored yet.
    std::optional<qint64> id() const;

    const std::optional<Proposal>& record() const { return _record; }
    const std::optional<GrantCall>& grant_call() const { return _grant_call; }
    const NGOProfile& profile() const { return _profile; }
    // The organisation whose profile the header's chooser shows.
    const QString& organization_id() const { return _organization_id; }
    const std::optional<ProposalBudget>& budget() const { return _budget; }
    // The import plan is shared with the writing run of the import, which marks its rows as
    // sections are written; the plan object stays the same until another one is set.
    const std::shared_ptr<ImportPlan>& import_plan() const { return _import_plan; }
    // The record as the store is taken to hold it: as last saved, or as opened (see
    // settle_loaded); none while nothing is open.
    const std::optional<Proposal>& last_saved_record() const { return _last_saved_record; }
    // The record as last saved lets go of its copy of the import plan's text, which a long
    // import's outline makes large: the record then counts as changed until it is stored.
    void release_saved_plan_text();
    // The same of its copy of the page's HTML (a long import's is tens of megabytes), which
    // would otherwise stand beside the new text the next save writes.
    void release_saved_content_text();
    // Whether the record's plan text is the one last stored (none waits for a save).
    bool is_plan_text_stored() const;
    // The store holds the record's import plan text now: so does the record as last saved.
    void mark_plan_text_stored();
    // When the open proposal was last saved in this session; none before the first save.
    const std::optional<QDateTime>& last_saved_at() const { return _last_saved_at; }

    // Changing the open document's parts. Each change is told once, by the signal named
    // beside it, however many fields it sets, and not at all when it leaves them as they were;
    // none marks the page changed or saves. RecordChanged names the fields it changed.
    // Edit changes the open record in place (RecordChanged); nothing while none is open.
    void edit_record(const std::function<void(Proposal&)>& Edit);
    void set_grant_call(const std::optional<GrantCall>& Call);  // GrantCallChanged
    void set_profile(const NGOProfile& Profile);                // ProfileChanged
    // Edit changes the profile in place (ProfileChanged).
    void edit_profile(const std::function<void(NGOProfile&)>& Edit);
    void set_organization_id(const QString& OrganizationId);       // RecordChanged
    void set_budget(const std::optional<ProposalBudget>& Budget);  // BudgetChanged
    // Edit changes the open budget in place (BudgetChanged); nothing while there is none.
    void edit_budget(const std::function<void(ProposalBudget&)>& Edit);
    void set_import_plan(std::shared_ptr<ImportPlan> Plan);  // RecordChanged
    // A copy of Plan, or none (RecordChanged).
    void set_import_plan(const std::optional<ImportPlan>& Plan);
    void set_last_saved_at(const std::optional<QDateTime>& At) { _last_saved_at = At; }

    // Opening Record, as the store holds it (or as it will be stored, when new): it becomes
    // the open record and nothing of it counts as changed. Told by Leaving before the record
    // changes and by Loaded after.
    void load(const Proposal& Record);
    // The load is over. What it settled in the record (sections the document brings) is
    // not the writer's change: it is stored with the writer's next save, never by the
    // opening itself.
    void settle_loaded();
    // An opening of the loaded record has begun, in steps that end with mark_opened.
    void mark_opening();
    // The page shows the open proposal: Opened.
    void mark_opened();
    // Whether no opening is on its way (none begun, or mark_opened since); an opening still
    // on its way refreshes what shows the document at its own end.
    bool is_opened() const { return _is_opened; }
    // Nothing is open any more: the record, its call, budget, import plan and save state go.
    void close();
    // The record (as it is now) is what the store holds; At, when given, is the save's time.
    void mark_saved(const std::optional<QDateTime>& At = std::nullopt);
    // A write begun earlier stored Stored (a copy of the record as it was then); the page
    // stays changed when the writer edited it since. At, when given, is the save's time.
    void mark_stored(const Proposal& Stored, const std::optional<QDateTime>& At, bool IsChangedSince);
    // The writer changed the page or the record: Changed.
    void mark_changed();
    // A command changed what the pages hold or how they are laid out (a page put in, another
    // theme, the header and footer, a chart redrawn), after its own undo step: told once, by
    // StructureChanged and then StructureSettled. With IsContentsAnnounced a Contents page put
    // in says so when it cannot fit one page. Nothing while none is open or a load runs.
    void tell_structure_changed(bool IsContentsAnnounced = false);
    // The open record's page set-up (its theme, margins or strips) changed, or a load put
    // another proposal's on the page: PageSetupChanged, loads included. Nothing while none is open.
    void tell_page_setup_changed();
    // A command put a block of text in as the text's last change (a draft placed, a budget's
    // tables written), inside that change's undo step: TextPlaced, at once, so that it takes
    // the printed type in the same step. Nothing while none is open.
    void tell_text_placed();
    // What a batch wrote has landed in the text (told once for the drafts of a turn):
    // DraftsLanded. Nothing while none is open.
    void tell_drafts_landed();
    // Whether the page or the record differs from what the store holds.
    bool has_unsaved_changes() const;

    // Whether the page's text changed since the last save.
    bool is_changed() const { return _is_changed; }
    void set_changed(bool IsChanged) { _is_changed = IsChanged; }
    // True while a proposal is being loaded into the page: edits then are not the writer's.
    bool is_loading() const { return _is_loading; }
    // A load's changes of the sections are told once, when it ends (SectionsChanged).
    void set_loading(bool IsLoading);

    // Where the open document's headings came from (typed, generated, a template's), by name.
    // Each change is told by RecordChanged, and the sections follow it.
    const OriginHintMap& origin_hints() const { return _origin_hints; }
    void set_origin_hint(const QString& SectionName, const QString& Origin);
    void remove_origin_hint(const QString& SectionName);
    void clear_origin_hints();

    // The check for work begun now for the page's document: false once the page has left
    // it or the record's id has changed. It holds on to this object, so a caller tests that
    // the document still exists before calling it.
    std::function<bool()> current_check() const {
        return [this, IsSameEpoch = _epoch.current_check(), Id = id()] { return IsSameEpoch() && id() == Id; };
    }
    // The page no longer shows the document it showed: work started for it is stale.
    void advance_epoch() { _epoch.advance(); }

    // ---- The sections ----
    // Every known section of the text, found at most once per change and kept in between
    // (see OpenSections); empty with nothing open.
    QList<SectionStatus> sections() const;
    // The section (or sub-section) of Sections, or of sections(), that holds the caret; ""
    // before the first heading.
    QString section_at_caret(const QList<SectionStatus>& Sections) const;
    QString section_at_caret() const { return section_at_caret(sections()); }
    // Where the writer's caret stands in the text, as whoever shows the text tells it.
    int caret_position() const { return _caret_position; }
    // CaretSectionChanged when the caret is now in another section of a list kept for the
    // text as it stands; a move after a change not yet read is told by that change's
    // SectionsChanged, and the list is not found here.
    void set_caret_position(int Position);
    // Sections keep their order while Generate or an import writes: IsLocked tells whether
    // one does (none: never).
    bool is_section_order_locked() const { return _is_section_order_locked && _is_section_order_locked(); }
    void set_section_order_lock(std::function<bool()> IsLocked) { _is_section_order_locked = std::move(IsLocked); }
    // The generation's mark of each section it writes (queued, generating, done...), by name.
    const QMap<QString, QString>& section_badges() const { return _section_badges; }
    // SectionBadgesChanged when Badges differ from the marks shown.
    void set_section_badges(const QMap<QString, QString>& Badges);
    // The finding of the sections kept for the text (the panel's draggable names and body
    // start, the opening's adoption of the sections a reading thread found).
    const OpenSections& found_sections() const { return *_sections; }
    // See OpenSections: each tells SectionsChanged when it changes the custom section names.
    bool adopt_document_sections();
    bool adopt_found_sections(const OpenedSections& Found);
    bool keep_found_sections(const OpenedSections& Found);

signals:
    // Another document object holds the text now (adopt_text): who shows it shows this one.
    void TextReplaced(QTextDocument* Text);
    // The text changed (QTextDocument::contentsChange and contentsChanged, of the document
    // that holds it now), loads included.
    void TextChange(int Position, int Removed, int Added);
    void TextChanged();
    // An edit of the text added an undo step; an undo or a redo adds none.
    void UndoStepAdded();
    // A proposal was put on the page (opened, switched to or created).
    void Opened();
    // The writer changed the page or the record.
    void Changed();
    // The open record, its grant call, the profile or the budget was changed through this
    // object (edit_record, set_grant_call, set_profile or edit_profile, set_budget or
    // edit_budget); an opening tells Opened instead. RecordChanged names what changed, the
    // import plan, the organisation and the origin hints beside the record's own fields.
    void RecordChanged(ProposalFields Fields);
    void GrantCallChanged();
    void ProfileChanged();
    void BudgetChanged();
    // The record was stored.
    void Saved();
    // A command changed the structure (tell_structure_changed): the first pages are settled
    // to the change.
    void StructureChanged(bool IsContentsAnnounced);
    // What follows a structural change is in the text now: it is stored at once.
    void StructureSettled();
    // The sheets are to show the record's page set-up (tell_page_setup_changed).
    void PageSetupChanged();
    // A block of text was just put in (tell_text_placed). Connected directly.
    void TextPlaced();
    // What a batch wrote is in the text now (tell_drafts_landed): it is stored.
    void DraftsLanded();

    // The sections may have changed: once per change of the text, of the custom section
    // names or of the title, once per document taken in, once at the end of a load and once
    // when an opening ends (changes while a load or an opening runs are told then).
    void SectionsChanged();
    // The caret went into another section (set_caret_position).
    void CaretSectionChanged();
    // The generation's marks changed; its order lock may have changed with them.
    void SectionBadgesChanged();

    // ---- The page and its proposal
    // Another record is about to be loaded (load): work begun for the one open now ends while
    // it is still the open one.
    void Leaving();
    // The record load was given is the open one now; its text is not loaded yet.
    void Loaded();
    // Nothing is open any more (close).
    void Closed();

private:
    void _follow_text();
    // Tells SectionsChanged now, or when the load or the opening under way ends.
    void _tell_sections_changed();
    void _follow_section_names(ProposalFields Fields);
    // RecordChanged with Fields, unless there are none.
    void _tell_record_changed(ProposalFields Fields);

    QTextDocument* _text = nullptr;
    QString _offered_html;
    std::unique_ptr<QTextDocument> _offered_text;
    std::optional<Proposal> _record;
    std::optional<GrantCall> _grant_call;
    NGOProfile _profile;
    QString _organization_id = DEFAULT_ORGANIZATION_ID;
    std::optional<ProposalBudget> _budget;
    std::shared_ptr<ImportPlan> _import_plan;
    std::optional<Proposal> _last_saved_record;
    std::optional<QDateTime> _last_saved_at;
    bool _is_changed = false;
    bool _is_loading = false;
    bool _is_opened = true;
    OriginHintMap _origin_hints;
    BackgroundEpoch _epoch;

    std::unique_ptr<OpenSections> _sections;
    int _caret_position = 0;
    QString _told_caret_section;
    std::function<bool()> _is_section_order_locked;
    QMap<QString, QString> _section_badges;
    // What of the record the section list depends on, as last told.
    QStringList _told_custom_names;
    QString _told_title;
    bool _is_sections_change_due = false;
};

// Marks the open document as loading for its own lifetime and then puts the flag back as it
// was, also when the load throws.
class OpenProposalLoading {
public:
    explicit OpenProposalLoading(OpenProposal& Open) : _open(Open), _was_loading(Open.is_loading()) {
        Open.set_loading(true);
    }
    ~OpenProposalLoading() { _open.set_loading(_was_loading); }
    OpenProposalLoading(const OpenProposalLoading&) = delete;
    OpenProposalLoading& operator=(const OpenProposalLoading&) = delete;

private:
    OpenProposal& _open;
    bool _was_loading = false;
};
