#pragma once

#include <QList>
#include <QMap>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "models/grant_call.h"
#include "models/proposal.h"
#include "screens/proposal_maker/maker_constants.h"
#include "screens/proposal_maker/maker_services.h"
#include "services/document/contents_fit.h"
#include "services/document/proposal_sections.h"

class AnswersFeature;
class BudgetFeature;
class ImportFeature;
class ImportPlan;
class OpenProposal;
class PageLayoutFeature;
class PrintedTypography;
class ProposalEditor;
class QWidget;
class TemplatesFeature;
class VisualStore;
struct ThemeDefinition;

// What every part of the maker works on: the stores and services it is given, the open
// document, the page-view editor that shows it, and the screen (the parent of its dialogs and
// message boxes). Late work asks is_alive() before it touches any of them.
class MakerContext {
public:
    MakerContext(MakerServices& TheServices, OpenProposal& TheOpen, ProposalEditor& TheEditor, QWidget& TheScreen)
        : Services(TheServices), Open(TheOpen), Editor(TheEditor), Screen(&TheScreen) {}

    MakerServices& Services;
    OpenProposal& Open;
    ProposalEditor& Editor;
    QWidget* const Screen;

    // False once the screen is going away or the program quits: late work then does nothing.
    bool is_alive() const { return !_is_closing; }
    void set_closing() { _is_closing = true; }

private:
    bool _is_closing = false;
};

// What the parts of the maker ask of each other, in a few narrow roles. The screen owns the
// one object that answers them all and hands each part the roles it uses, so a part knows
// the roles and never the part behind one.

// The status band: short messages about an action, and the save and section counts.
class MakerStatus {
public:
    virtual ~MakerStatus() = default;
    virtual void show_message(const QString& Message, int HoldMs = AI_ACTION_MESSAGE_MS) = 0;
    virtual void clear_message() = 0;
    virtual void refresh_status() = 0;
};

// Storing the open proposal and its versions.
class MakerSaving {
public:
    virtual ~MakerSaving() = default;
    // Stores the open proposal now, as Save does.
    virtual void save_now() = 0;
    // Stores it when it changed since the last save.
    virtual void save_if_changed() = 0;
    // Runs a save the editor's last change scheduled, at once.
    virtual void flush_pending_save() = 0;
    // A new proposal without an id is stored first.
    virtual void ensure_saved() = 0;
    // Stores the open record as it is now on the save worker.
    virtual void save_in_background() = 0;
    virtual void cancel_pending_save() = 0;
    // Stores the open proposal and a version of it under Label.
    virtual void create_version(const QString& Label, const QString& Trigger, bool IsManual = false,
                                bool IsPinned = false, std::function<void()> OnWritten = {}) = 0;
    // A version of a proposal already stored (Record.Id set), on the same worker.
    virtual void store_version_in_background(const Proposal& Record, const QString& Label, const QString& Trigger) = 0;
};

// The open document's sections as the Sections tab shows them.
class MakerSections {
public:
    virtual ~MakerSections() = default;
    virtual QList<SectionStatus> current_sections() const = 0;
    // The section under the caret, of Sections.
    virtual QString current_section_name(const QList<SectionStatus>& Sections) const = 0;
    virtual bool is_section_order_locked() const = 0;
    virtual void refresh_sections() = 0;
    // Takes the sections the document brings onto the record; whether the record changed.
    virtual bool adopt_document_sections() = 0;
    // Takes sections found for the editor's document as it stands (the one built for an
    // opening) instead of finding them; false when Found is not for it.
    virtual bool adopt_found_sections(const OpenedSections& Found) = 0;
    // Keeps Found's rows again for the editor's document, restyled since but with the text
    // Found was found in (the caller vouches for it).
    virtual bool keep_found_sections(const OpenedSections& Found) = 0;
    // As ticking SectionName in the checklist: the caret goes to the section when it is
    // there, its heading is inserted otherwise.
    virtual void tick_section(const QString& SectionName) = 0;
};

// What a page set-up change (a theme, the header and footer) sets on the record.
struct PageSetupState {
    QString ThemeName;
    bool PreserveSourceFormatting = false;
    double MarginTopCm = 0.0;
    double MarginBottomCm = 0.0;
    double MarginLeftCm = 0.0;
    double MarginRightCm = 0.0;
    QString HeaderText;
    QString FooterText;
    bool ShowPageNumbers = true;
};
PageSetupState page_setup_of(const Proposal& Record);

// The printed page: the open proposal's page set-up, its first pages, and its visuals.
class MakerPages {
public:
    virtual ~MakerPages() = default;
    // Whether a proposal is open; tells the writer otherwise.
    virtual bool require_open_proposal() = 0;
    virtual void schedule_contents_refresh() = 0;
    virtual std::optional<QSizeF> page_content_size(const Proposal* Record = nullptr) const = 0;
    virtual void apply_document_margins() = 0;
    // Called after a page set-up change pushed its margins onto the sheets: when that made an
    // undo step of its own, its undo and redo bring Before and the record's present set-up
    // back onto the record, so that the record and the sheets always agree.
    virtual void remember_page_setup_step(const PageSetupState& Before) = 0;
    virtual FirstPagesResult settle_first_pages_in_edit_block() = 0;
    // The pictures and charts a section is drafted with, as HTML.
    virtual QString section_visuals_html(const QString& SectionName) const = 0;
    virtual int redraw_budget_charts(const QList<QStringList>& Rows) = 0;
    virtual const VisualStore& visual_store() const = 0;
    virtual int count_sample_visuals() const = 0;
    // A private copy of a picture file the document shows.
    virtual QString keep_picture_copy(const QString& Path) const = 0;
};

// Opening, leaving and choosing: the open proposal, its grant call and organisation.
class MakerNavigation {
public:
    virtual ~MakerNavigation() = default;
    virtual bool open_proposal(const Proposal& Record, const std::optional<GrantCall>& Call, bool IsNew,
                               const ImportPlan* KnownPlan = nullptr, std::function<void(bool)> WhenOpened = {}) = 0;
    // Hands the next opening of Html a document built for it off the GUI thread, belonging to
    // no thread, in the editor's default font, with the printed type and the opening's tidy-up
    // done and its Sections found in it: the editor takes it in and the opening's steps
    // neither typeset it again nor look for its sections.
    virtual void offer_read_document(const QString& Html, std::unique_ptr<QTextDocument> Document,
                                     std::shared_ptr<const OpenedSections> Sections) = 0;
    virtual bool open_blank_proposal() = 0;
    virtual std::optional<GrantCall> load_grant_call(std::optional<qint64> GrantCallId) const = 0;
    virtual void show_empty_state() = 0;
    virtual void refresh_open_proposal_combo(std::optional<qint64> SelectId = std::nullopt,
                                             bool DefaultToFirst = false) = 0;
    virtual void refresh_grant_call_combo(std::optional<qint64> SelectId = std::nullopt,
                                          bool DefaultToFirst = false) = 0;
    virtual void refresh_ngo_profile_combo(const QString& SelectOrganizationId = QString()) = 0;
    // Whether an organisation profile is chosen; tells the writer otherwise.
    virtual bool require_ngo_profile() = 0;
    virtual std::optional<qint64> chosen_grant_call_id() const = 0;
    virtual void refresh_ai_context() = 0;
    // The open proposal's printed typography in the editor.
    virtual PrintedTypography& typography() const = 0;
};

// Drafting with the model: the batches of sections and what they leave.
class MakerDrafting {
public:
    virtual ~MakerDrafting() = default;
    virtual bool is_generating() const = 0;
    virtual void start_generation(const QStringList& SectionNames) = 0;
    virtual const QMap<QString, QString>& generation_badges() const = 0;
    virtual void keep_draft_aside(const QString& SectionName, const QString& DraftText, bool IsOffline) = 0;
    virtual QString build_generated_section_extras(const QString& SectionName) = 0;
    virtual void remember_regenerate_warned(qint64 ProposalId) = 0;
    // The page leaves its document: drafting for it stops.
    virtual void leave_open_document() = 0;
    virtual void refresh_ai_status_chip() = 0;
    virtual void refresh_polish_button_tooltip() = 0;
};

// The right panel around the editor.
class MakerPanel {
public:
    virtual ~MakerPanel() = default;
    virtual void apply_right_panel_mode() = 0;
    virtual void schedule_default_split() = 0;
    virtual void show_editor(bool IsShown) = 0;
    virtual void refresh_donor_reqs() = 0;
    virtual void schedule_format_controls_refresh() = 0;
};

// The features that arrive later, as the screen holds them now.
class MakerFeatures {
public:
    virtual ~MakerFeatures() = default;
    virtual BudgetFeature& budget() const = 0;
    virtual AnswersFeature& answers() const = 0;
    virtual TemplatesFeature& templates() const = 0;
    virtual ImportFeature& importer() const = 0;
    virtual PageLayoutFeature& layout() const = 0;
};

// All the roles, as the screen answers them.
class MakerCommands : public MakerStatus,
                      public MakerSaving,
                      public MakerSections,
                      public MakerPages,
                      public MakerNavigation,
                      public MakerDrafting,
                      public MakerPanel,
                      public MakerFeatures {};
