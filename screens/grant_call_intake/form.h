#pragma once

#include <QMap>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

#include "models/grant_call.h"
#include "platform/background.h"
#include "services/eligibility/eligibility_check.h"
#include "services/grant_call/grant_call_extractor.h"
#include "services/import/doc/document_text_extractor.h"
#include "storage/repositories/grant_call_repository.h"
#include "storage/repositories/ngo_profile_repository.h"

class Banner;
class ChipField;
class CurrencyInput;
class FieldError;
class FieldPairRow;
class LocaleService;
class OptionalDateEdit;
class QAbstractButton;
class QButtonGroup;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QShowEvent;
class QSplitter;
class QTextEdit;
class QTimer;
class QVBoxLayout;
class CardGrid;
class SdgPickerWidget;

inline constexpr int SECTION_GAP_PX = 16;
inline constexpr int SECTION_PADDING_PX = 20;
inline constexpr int SECTION_SPACING_PX = 16;
inline constexpr int FILTER_CHIP_RADIUS_PX = 10;
extern const QString AUTOFILL_TOOLTIP;
// Written after the label of a field filled from an import, beside the outline.
extern const QString AUTOFILL_LABEL_MARK;
inline const QStringList CHECKLIST_CATEGORIES = {QStringLiteral("Eligibility"), QStringLiteral("Budget"),
                                                 QStringLiteral("Deadline"), QStringLiteral("Documents")};
// The colour of each checklist category's name: the muted text colour for all four, read
// from the colour tokens on first use. CATEGORY_COLORS["Budget"].
struct CategoryColorsView {
    QString operator[](const QString& Category) const;
    const QMap<QString, QString>& table() const;
};
inline constexpr CategoryColorsView CATEGORY_COLORS{};
extern const QMap<QString, QString> CATEGORY_BULLETS;
inline const QString UNTITLED_CALL_LABEL = QStringLiteral("Untitled call");
inline constexpr int KEY_POINTS_DEBOUNCE_MS = 120;
// The most text a call's extraction takes, in characters: as much as a call document's
// reading takes, so a longer file is told too long when its reading stops.
inline constexpr qsizetype MAX_CALL_TEXT_CHARS = MAX_CALL_DOCUMENT_CHARS;

// The style sheet that outlines Widget as filled by extraction, selected by the first of
// QLineEdit, QComboBox, QDateEdit and QTextEdit it inherits (else its own class name).
QString autofill_indicator_style(const QWidget* Widget);

// Every value the user can edit, in a fixed order; two equal snapshots mean no change.
struct GrantCallFormSnapshot {
    QString Title;
    QString Donor;
    QStringList FocusAreas;
    QString FundingText;
    std::optional<double> FundingAmount;
    std::optional<double> MinFundingAmount;
    QString Deadline;  // ISO date, or empty while none is set
    QString DeadlineTime;
    QStringList RequiredDocuments;
    QString KeyPoints;
    QStringList Confirmations;  // sorted
    QString Description;
    QStringList Sdgs;
    bool IsSdgSelectionManual = false;

    bool operator==(const GrantCallFormSnapshot&) const = default;
};

// The editor of one grant call: import or paste of the funder's call, the fields found
// (outlined until the form is reset), every field editable, unsaved changes known at every
// moment, saving as a draft or as ready for a proposal. GUI thread only; the store and the
// extraction are called synchronously.
class GrantCallForm : public QWidget {
    Q_OBJECT

public:
    // An empty OrganizationId means the default organisation. Without ProfileRepository the
    // profiles are read from the grant calls' database.
    explicit GrantCallForm(const GrantCallRepository& Repository,
                           const QString& OrganizationId = DEFAULT_ORGANIZATION_ID, QWidget* Parent = nullptr,
                           std::optional<NGOProfileRepository> ProfileRepository = std::nullopt);
    ~GrantCallForm() override;

    std::optional<qint64> grant_call_id() const { return _current_grant_call_id; }
    // The trimmed title, or UNTITLED_CALL_LABEL.
    QString tab_title() const;
    // As last computed; typing in the two text boxes counts after the debounce.
    bool is_dirty() const { return _is_dirty; }
    // Compares with the baseline now, so it never trails typing.
    bool has_unsaved_changes();
    // The status the call was last loaded or saved with; "draft" before either.
    QString stored_status() const { return _stored_status; }

    // Fills the form from a stored call; ends clean. An error leaves the form loading no more
    // and reaches the caller.
    void load(const GrantCall& GrantCallModel);
    // Validates and stores; false when validation stopped it. A store error reaches the
    // caller with the form's id and unsaved state as they were.
    bool save(const QString& Status = GRANT_CALL_STATUS_DRAFT, bool ShowToast = true);

    // Puts the caret in the title.
    void focus_title();
    // Names a call without a title (blank once trimmed) UNTITLED_CALL_LABEL.
    void name_if_untitled();
    // The donor, trimmed, is not blank.
    bool has_donor() const;
    // Refills the donor list from the organisation's calls, keeping what is typed.
    void refresh_donor_suggestions();

signals:
    void TitleChanged(const QString& Title);
    void DirtyChanged(bool IsDirty);
    void Saved(qint64 Id);
    void UseInProposalRequested(qint64 Id);

protected:
    // Reads the profile again and judges every point afresh, so a profile filled in
    // meanwhile counts at once.
    void showEvent(QShowEvent* Event) override;

private:
    friend class GrantCallFormProbe;

    // No stored call attached and no unsaved change (as last computed).
    bool _is_empty() const;
    // Blanks the form and detaches it from its stored call, which stays in the store.
    void _reset_form();

    // The card frame, its body layout and its subtitle label (none without a subtitle).
    struct Section {
        QFrame* Frame = nullptr;
        QVBoxLayout* Body = nullptr;
        QLabel* Subtitle = nullptr;
    };
    static Section _make_section(const QString& ObjectName, const QString& Title, const QString& Subtitle = QString());
    static QLabel* _make_field_label(const QString& Text);
    static void _mark_autofilled(QWidget* Widget);
    static void _unmark_autofilled(QWidget* Widget);
    // Before a new reading fills the form: clears each field the last reading filled, the
    // writer left as it was and Fields does not fill.
    void _clear_fields_left_from_last_reading(const GrantCallFields& Fields);

    // The requirements checklist: each line of the Requirements box judged against the
    // profile as last read; confirmations are kept by checklist key across rebuilds.
    void _load_ngo_profile();
    EligibilityContext _eligibility_context() const;
    void _refresh_checklist();
    void _on_filter_changed(QAbstractButton* Button);
    void _render_checklist();
    void _refresh_checklist_summary();
    // Puts the footer's buttons after every other Tab stop of the form.
    void _keep_footer_last();
    void _on_requirement_confirmation_toggled(const QString& Key, bool IsConfirmed);

    // The goal row: suggested from the call's text until the person picks goals by hand.
    QString _sdg_source_text() const;
    void _refresh_sdg_suggestion();
    void _on_sdg_values_changed();
    void _on_sdg_resuggest_clicked();
    void _refresh_sdg_status();
    void _refresh_sdg_groups();

    // The banner shown while the call's currency differs from the configured one.
    void _on_currency_changed();
    void _refresh_currency_banner();

    // Restarts the debounce timer of the funder's text, the focus areas and the deadline.
    void _schedule_checklist_refresh();

    GrantCallFormSnapshot _snapshot() const;
    void _reset_baseline();
    void _recompute_dirty();
    void _set_dirty(bool IsDirty);
    void _on_title_text_changed(const QString& Text);

    GrantCall _collect_grant_call(const QString& Status) const;
    void _on_save_draft_clicked();
    void _on_save_and_use_clicked();
    void _on_cancel_clicked();

    void _on_import_clicked();
    void _on_paste_clicked();
    void _on_reextract_clicked();
    // Stops the file being read: its reading process is killed and the form stays as it was.
    void _on_cancel_reading_clicked();
    // What a worker made of a call's text (read from a file, or given), handed back to the form.
    struct CallTextRead {
        QString Text;
        QString Warning;  // what the writer must be told of the file's text
        bool IsUnsupported = false;
        std::optional<QString> Failure;  // the reader's message when it could not read the file
        bool IsRefused = false;          // the reader refused the file in words of its own (Failure)
        bool IsTooLong = false;          // more text than MAX_CALL_TEXT_CHARS
        bool IsOutOfMemory = false;      // the reading or the extraction needed more memory than there was
        std::optional<GrantCallFields> Fields;
        std::optional<QString> ExtractionFailure;  // the extractor's message when it failed
    };
    // Fills the form from fields a worker extracted; a failure is logged and shown, and gives false.
    bool _apply_extraction(const CallTextRead& Read);
    void _apply_fields(const GrantCallFields& Fields);

    void _build_ui();
    QFrame* _build_import_toolbar();
    QSplitter* _build_form_splitter();
    QFrame* _build_details_form();
    void _apply_currency_label();
    QFrame* _build_key_points_panel();
    QWidget* _build_sdg_section();
    QFrame* _build_checklist_section();
    QFrame* _build_footer();
    void _connect_signals();
    // The status line after an extraction from the remembered text failed.
    QString _extraction_failed_status() const;
    enum class CallTextSource { File, Paste, Reextract };
    // Reads Path (when given) and extracts the fields of its text, or of Text, on a worker.
    void _start_extraction(CallTextSource Source, const QString& Path, const QString& Text);
    void _show_donor_from_start();
    void _on_text_read(CallTextSource Source, const QString& FileName, const QString& StatusBefore,
                       const std::optional<CallTextRead>& Read);
    void _set_reading(bool IsReading);
    BackgroundRun _file_read;
    // The name of the file being read.
    QString _reading_file_name;
    // From the start of a read or extraction until its result is handled (its thread may end first).
    bool _is_reading_file = false;

    GrantCallRepository _repository;
    QString _organization_id;
    LocaleService& _locale;
    std::optional<qint64> _current_grant_call_id;
    QString _authored_currency_code;
    std::optional<QString> _last_raw_text;
    // What _last_raw_text was read from, as the status line names it: the file's name, the
    // pasted text or the saved call's text.
    QString _raw_text_name;
    QList<GrantChecklistItem> _checklist_items;
    QSet<QString> _confirmed_keys;
    NGOProfileRepository _profile_repository;
    std::optional<NGOProfile> _ngo_profile;
    QString _active_filter_category = QStringLiteral("All");
    bool _is_sdg_selection_manual = false;
    bool _is_applying_sdg_suggestion = false;
    bool _is_dirty = false;
    bool _is_loading = false;
    std::optional<GrantCallFormSnapshot> _baseline_snapshot;
    // The form as the last paste or import left it, with the currency it set: what a new
    // reading may clear.
    std::optional<GrantCallFormSnapshot> _autofilled_snapshot;
    QString _autofilled_currency_code;
    QTimer* _key_points_timer = nullptr;
    QButtonGroup* _filter_button_group = nullptr;
    QString _stored_status = GRANT_CALL_STATUS_DRAFT;

    // What reads the fields out of a call's text; a test may replace it.
    std::function<GrantCallFields(const QString&, const CallReadingRegion&)> _field_extractor =
        static_cast<GrantCallFields (*)(const QString&, const CallReadingRegion&)>(&extract_grant_call_fields);

    Banner* _currency_banner = nullptr;
    QPushButton* _import_file_button = nullptr;
    QPushButton* _paste_button = nullptr;
    QPushButton* _reextract_button = nullptr;
    QLabel* _import_status_label = nullptr;
    QPushButton* _cancel_reading_button = nullptr;
    QLineEdit* _title_input = nullptr;
    FieldError* _title_error = nullptr;
    QComboBox* _donor_combo = nullptr;
    FieldError* _donor_error = nullptr;
    FieldPairRow* _title_donor_row = nullptr;
    ChipField* _focus_areas_chip_field = nullptr;
    CurrencyInput* _max_funding_input = nullptr;
    QLabel* _max_funding_note = nullptr;
    QLabel* _max_funding_unread_note = nullptr;
    QLabel* _deadline_note = nullptr;
    QLabel* _max_funding_label = nullptr;
    CurrencyInput* _min_funding_input = nullptr;  // the smallest grant, in the same currency
    QLabel* _min_funding_label = nullptr;
    OptionalDateEdit* _deadline_date_edit = nullptr;
    QLineEdit* _deadline_time_input = nullptr;  // the time and zone of the deadline, as the call writes them
    FieldPairRow* _funding_deadline_row = nullptr;
    ChipField* _required_documents_chip_field = nullptr;
    QTextEdit* _description_text_edit = nullptr;
    QTextEdit* _key_points_text_edit = nullptr;
    QSplitter* _form_splitter = nullptr;
    QLabel* _sdg_status_label = nullptr;
    QPushButton* _sdg_resuggest_button = nullptr;
    SdgPickerWidget* _sdg_picker = nullptr;
    QLabel* _sdg_group_label = nullptr;
    QLabel* _checklist_hint_label = nullptr;
    QMap<QString, QPushButton*> _checklist_filter_buttons;
    QLabel* _checklist_summary_label = nullptr;
    QLabel* _checklist_empty_label = nullptr;
    CardGrid* _checklist_card_grid = nullptr;
    QPushButton* _cancel_button = nullptr;
    QPushButton* _save_draft_button = nullptr;
    QPushButton* _save_and_use_button = nullptr;
};
