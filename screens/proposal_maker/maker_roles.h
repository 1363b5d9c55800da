/*
 * Routes the calls that the maker's parts make on one another through one MakerCommands object, so
 * a caller depends on that interface and not on the class that does the work. A MakerParts is
 * filled with plain pointers and given to bind; the private fields hold the same types in the same
 * order and start out null. The part classes are only forward-declared, so including this header
 * brings in none of their definitions.
 */
#pragma once

#include "screens/proposal_maker/maker_commands.h"

class AnswersFeature;
class Autosave;
class BudgetFeature;
class DonorReqsController;
class EmptyState;
class FontGroup;
class FormatCommands;
class GenerationController;
class ImportFeature;
class PageLayoutFeature;
class PageSetup;
class Pickers;
class ProposalLifecycle;
class Ribbon;
class RightPanel;
class StatusBand;
class TemplatesFeature;
class VisualEditing;

// The parts and features that answer the roles, as the screen made them; null until made.
struct MakerParts {
    // These pointers own nothing: destroying a MakerParts destroys no part.
    StatusBand* Band = nullptr;
    // Match these with the private fields of MakerRoles by type, not by name: Saver pairs with
    // _autosave, Choosers with _pickers and Tools with _ribbon.
    Autosave* Saver = nullptr;
    PageSetup* Pages = nullptr;
    VisualEditing* Visuals = nullptr;
    FormatCommands* Format = nullptr;
    ProposalLifecycle* Lifecycle = nullptr;
    Pickers* Choosers = nullptr;
    GenerationController* Generation = nullptr;
    Ribbon* Tools = nullptr;
    RightPanel* Panel = nullptr;
    EmptyState* Empty = nullptr;
    DonorReqsController* DonorReqs = nullptr;
    FontGroup* Fonts = nullptr;
    BudgetFeature* Budget = nullptr;
    TemplatesFeature* Templates = nullptr;
    ImportFeature* Import = nullptr;
    PageLayoutFeature* Layout = nullptr;
};

// Answers every role a part of the maker asks of the others, each by the part that holds it;
// the view roles are the page view's own (EditorView).
// The screen makes it before its parts, hands each part the roles it uses, and binds it to
// the parts once they are made and again whenever a feature takes the place of another; it is
// the only object that knows which part answers a role. GUI thread only.
class MakerRoles final : public MakerCommands {
public:
    // Takes a whole set: a caller that replaces one feature has to fill in the other parts as
    // well, since a field it leaves out is null in Parts.
    void bind(const MakerParts& Parts);

    void show_message(const QString& Message, int HoldMs, const QString& ToolTip) override;
    void clear_message() override;

    void save_now() override;
    void save_if_changed() override;
    void flush_pending_save() override;
    void leave_open_proposal() override;
    void ensure_saved() override;
    void save_in_background() override;
    void cancel_pending_save() override;
    // In the const methods, const covers the pointer fields and not the parts behind them, so such
    // a method may still call a non-const method of a part.
    bool is_writing() const override;
    void create_version(const QString& Label, const QString& Trigger, bool IsManual, bool IsPinned,
                        std::function<void()> OnWritten) override;
    // OnTaken receives an optional record, so the callback has to handle none.
    void create_version_in_slices(const QString& Label, const QString& Trigger, bool IsManual,
                                  std::function<void(const std::optional<Proposal>&)> OnTaken,
                                  std::function<void()> OnWritten) override;
    void store_version_in_background(const Proposal& Record, const QString& Label, const QString& Trigger) override;
    // MakeText is a callable, so the text need not exist at the time of the call; whatever it
    // captures by reference must live until it has run.
    void store_import_plan_in_background(std::function<QByteArray()> MakeText) override;
    // The id is a plain number, so a proposal that has no id yet cannot be named here.
    void store_left_import_plan(qint64 ProposalId, std::function<QByteArray()> MakeText) override;
    void wait_for_write() override;

    std::optional<QSizeF> page_content_size(const Proposal* Record) const override;
    QString section_visuals_html(const QString& SectionName) const override;
    int redraw_budget_charts(const QList<QStringList>& Rows) override;
    const VisualStore& visual_store() const override;
    int count_sample_visuals() const override;
    QString keep_picture_copy(const QString& Path) const override;

    bool open_proposal(const Proposal& Record, const std::optional<GrantCall>& Call, bool IsNew,
                       const ImportPlan* KnownPlan, std::function<void(bool)> WhenOpened) override;
    // Ownership of Document passes to the call, while Sections is shared and read-only for every
    // holder.
    void offer_read_document(const QString& Html, std::unique_ptr<QTextDocument> Document,
                             std::shared_ptr<const OpenedSections> Sections) override;
    bool open_blank_proposal() override;
    void show_empty_state() override;
    void refresh_open_proposal_combo(std::optional<qint64> SelectId, bool DefaultToFirst) override;
    // None is a possible answer, so callers test it before using the id.
    std::optional<qint64> chosen_grant_call_id() const override;
    void typeset_loaded_document() override;
    void typeset_last_change() override;

    bool is_generating() const override;
    void start_generation(const QStringList& SectionNames) override;
    void keep_draft_aside(const QString& SectionName, const QString& DraftText, bool IsOffline) override;
    void keep_rewrite_aside(const QString& SectionName, const QString& Text, bool IsOffline) override;
    QString build_generated_section_extras(const QString& SectionName) override;
    void remember_regenerate_warned(qint64 ProposalId) override;

    void apply_right_panel_mode() override;
    void schedule_default_split() override;
    void show_editor(bool IsShown) override;

    std::optional<FirstPagesResult> settle_first_pages(bool IsAnnounced) override;
    std::optional<FirstPagesResult> structure_settling() const override;
    bool new_section_starts_page(int Position) const override;
    void tidy_first_pages(bool IsSettled) override;

    void load_budget() override;
    bool budget_is_empty() const override;
    void refresh_budget_panel() override;
    QList<QVariantMap> evaluate_budget_caps(const QList<QVariantMap>& Compliance) const override;

    bool is_imported_proposal() const override;
    bool is_importing() const override;
    int refresh_import_contents() override;
    void save_import_plan() override;
    void regenerate_import() override;
    void open_import_report() override;

    QString template_section_hint(const QString& SectionName) const override;
    int refresh_template_contents() override;

private:
    // These pointers do not turn null when a part is destroyed, so a replaced part has to be bound
    // anew before a role reaches it.
    StatusBand* _status_band = nullptr;
    Autosave* _autosave = nullptr;
    PageSetup* _pages = nullptr;
    VisualEditing* _visuals = nullptr;
    FormatCommands* _format = nullptr;
    ProposalLifecycle* _lifecycle = nullptr;
    Pickers* _pickers = nullptr;
    GenerationController* _generation = nullptr;
    Ribbon* _ribbon = nullptr;
    RightPanel* _panel = nullptr;
    EmptyState* _empty = nullptr;
    DonorReqsController* _donor_reqs = nullptr;
    FontGroup* _fonts = nullptr;
    BudgetFeature* _budget = nullptr;
    TemplatesFeature* _templates = nullptr;
    ImportFeature* _import = nullptr;
    PageLayoutFeature* _layout = nullptr;
};
