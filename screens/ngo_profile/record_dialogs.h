#pragma once

#include <QMap>
#include <QString>
#include <QWidget>

#include "models/ngo_profile.h"
#include "screens/ngo_profile/dialog_base.h"

class ChipField;
class QCheckBox;
class QComboBox;
class QDragEnterEvent;
class QDropEvent;
class ChoiceField;
class DynamicRowsTable;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The profile dialogs for the organisation's record: its team and board, its history and
// way of working, and its recognitions. Each list is a column of removable rows; a row
// copies one record into its fields when built and gives a new record from to_model().
// Pictures stay where the person keeps them: only their paths are saved. GUI thread only.

// One team or board member: name, role, Staff or Board, a short bio and a photo path.
class TeamMemberRowWidget : public QWidget {
    Q_OBJECT

public:
    inline static const QString PHOTO_TEXT = QStringLiteral("\U0001F4F7");
    inline static const QString PHOTO_SET_TEXT = QStringLiteral("\U0001F4F7 \u2714");

    explicit TeamMemberRowWidget(const TeamMember& Member, QWidget* Parent = nullptr);

    TeamMember to_model() const;

    QLineEdit* name_input = nullptr;
    QLineEdit* role_input = nullptr;
    ChoiceField* type_combo = nullptr;
    QLineEdit* bio_input = nullptr;
    QPushButton* photo_button = nullptr;
    // The picked photo's path as the picker returned it, "" for none.
    QString PhotoPath;

private:
    void _on_pick_photo();
};

// The team and board: a member is kept when its name, role or bio is not blank.
class TeamDialog : public BaseCardDialog {
    Q_OBJECT

public:
    explicit TeamDialog(const NGOProfile& Profile, QWidget* Parent = nullptr);

    // "TeamMembers", in the order of the rows on screen.
    ProfileValues get_values() const override;

    DynamicRowsTable* rows_table = nullptr;
    QPushButton* add_member_button = nullptr;

private:
    void _on_add_member_clicked();
};

// One audit report: its financial year and the path of its file.
class AuditReportRowWidget : public QWidget {
    Q_OBJECT

public:
    inline static const QString UPLOAD_TEXT = QStringLiteral("\uFF0B upload");
    inline static const QString FILE_SET_TEXT = QStringLiteral("\U0001F4CE \u2714");

    explicit AuditReportRowWidget(const AuditReport& Report, QWidget* Parent = nullptr);

    AuditReport to_model() const;

    QLineEdit* fy_input = nullptr;
    QPushButton* file_button = nullptr;
    // The picked report's path as the picker returned it, "" for none.
    QString FilePath;

private:
    void _on_pick_file();
};

// One past grant: year, donor, amount as typed and theme.
class FundingHistoryRowWidget : public QWidget {
    Q_OBJECT

public:
    explicit FundingHistoryRowWidget(const FundingHistoryEntry& Entry, QWidget* Parent = nullptr);

    FundingHistoryEntry to_model() const;

    QLineEdit* year_input = nullptr;
    QLineEdit* donor_input = nullptr;
    QLineEdit* amount_input = nullptr;
    QLineEdit* theme_input = nullptr;
};

// Budget, bank and FCRA accounts, audit reports and past grants. Amounts are kept as typed;
// Save is refused while the IFSC code is neither blank nor 11 characters.
class FinancialsDialog : public BaseCardDialog {
    Q_OBJECT

public:
    inline static const QString IFSC_MESSAGE =
        QStringLiteral("IFSC code should be 11 characters (e.g. SBIN0001234), or leave it blank.");

    explicit FinancialsDialog(const NGOProfile& Profile, QWidget* Parent = nullptr);

    QString validate() const override;
    // "AnnualBudget", "BankAccountNumber", "BankIfsc", "FcraAccountNumber", "AuditReports"
    // (rows with a financial year) and "FundingHistory" (rows with a year or a donor).
    ProfileValues get_values() const override;

    QLineEdit* budget_input = nullptr;
    QLineEdit* bank_account_input = nullptr;
    QLineEdit* bank_ifsc_input = nullptr;
    QLineEdit* fcra_account_input = nullptr;
    DynamicRowsTable* audit_rows_table = nullptr;
    DynamicRowsTable* funding_rows_table = nullptr;
    QPushButton* add_audit_button = nullptr;
    QPushButton* add_funding_button = nullptr;
};

// One impact figure: the value as typed and what it counts.
class ImpactMetricRowWidget : public QWidget {
    Q_OBJECT

public:
    explicit ImpactMetricRowWidget(const ImpactMetric& Metric, QWidget* Parent = nullptr);

    ImpactMetric to_model() const;

    QLineEdit* value_input = nullptr;
    QLineEdit* label_input = nullptr;
};

// One success story: title, photo path, the story with a live word count, and the offline
// wording polish.
class SuccessStoryRowWidget : public QWidget {
    Q_OBJECT

public:
    static constexpr int WORD_COUNT_TARGET = 150;

    explicit SuccessStoryRowWidget(const SuccessStory& Story, QWidget* Parent = nullptr);

    SuccessStory to_model() const;

    QLineEdit* title_input = nullptr;
    QPushButton* photo_button = nullptr;
    QPushButton* polish_button = nullptr;
    QPlainTextEdit* story_text_edit = nullptr;
    QLabel* word_count_label = nullptr;
    // The picked photo's path as the picker returned it, "" for none.
    QString PhotoPath;

private:
    void _on_pick_photo();
    void _on_polish_clicked();
    void _refresh_word_count();
};

// Impact figures (kept when labelled) and success stories (kept when titled).
class ImpactStoriesDialog : public BaseCardDialog {
    Q_OBJECT

public:
    explicit ImpactStoriesDialog(const NGOProfile& Profile, QWidget* Parent = nullptr);

    // "ImpactMetrics", "SuccessStories".
    ProfileValues get_values() const override;

    DynamicRowsTable* metrics_table = nullptr;
    QPushButton* add_metric_button = nullptr;
    DynamicRowsTable* stories_table = nullptr;
    QPushButton* add_story_button = nullptr;
};

// One gallery photo: a 44 × 44 thumbnail covered by the middle of the picture, caption,
// project tag and whether it may go on the Gallery page. The path itself is not shown.
class GalleryPhotoRowWidget : public QWidget {
    Q_OBJECT

public:
    static constexpr int THUMBNAIL_SIDE = 44;
    // Shown in place of a picture that is missing or does not decode.
    inline static const QString PLACEHOLDER_TEXT = QStringLiteral("\U0001F5BC");

    explicit GalleryPhotoRowWidget(const GalleryPhoto& Photo, QWidget* Parent = nullptr);

    GalleryPhoto to_model() const;

    QLabel* thumbnail_label = nullptr;
    QLineEdit* caption_input = nullptr;
    QLineEdit* project_tag_input = nullptr;
    QCheckBox* eligible_checkbox = nullptr;
    QString FilePath;

private:
    void _refresh_thumbnail();
};

// The photo gallery: pictures are added from a multi-file picker or dropped on the window,
// and referenced where they lie. Every row is kept, duplicates included.
class GalleryDialog : public BaseCardDialog {
    Q_OBJECT

public:
    inline static const QStringList SUPPORTED_EXTENSIONS = {".png", ".jpg", ".jpeg"};

    explicit GalleryDialog(const NGOProfile& Profile, QWidget* Parent = nullptr);

    // "GalleryPhotos", one per row in the order shown.
    ProfileValues get_values() const override;

    DynamicRowsTable* photos_table = nullptr;
    QPushButton* add_photos_button = nullptr;

protected:
    void dragEnterEvent(QDragEnterEvent* Event) override;
    void dropEvent(QDropEvent* Event) override;

private:
    static bool _is_supported(const QString& FilePath);
    void _on_add_photos_clicked();
    // Appends a row for FilePath when its suffix is supported; says nothing otherwise.
    void _add_photo(const QString& FilePath);
};

// The cover of every proposal: its layout, which of eight elements show, and the cover
// photo from a file or from the gallery, with a miniature that follows the choices and a
// full preview built on a copy of the profile.
class CoverPageDialog : public BaseCardDialog {
    Q_OBJECT

public:
    // A show flag of the cover: its field name and its box's label.
    struct CoverElement {
        QString FieldName;
        QString Label;
        bool CoverPageConfig::*Flag;
    };
    // In the order of their boxes; even entries stand in the left column, odd in the right.
    static const QList<CoverElement>& COVER_ELEMENTS();
    inline static const QString PREVIEW_TITLE = QStringLiteral("Sample Proposal Title");
    inline static const QString PREVIEW_DONOR = QStringLiteral("Sample Donor");

    explicit CoverPageDialog(const NGOProfile& Profile, QWidget* Parent = nullptr);

    // "CoverPage".
    ProfileValues get_values() const override;
    // The cover as currently chosen.
    CoverPageConfig _current_cover_page_config() const;
    // The HTML the full preview shows.
    QString preview_html() const;

    ChoiceField* layout_combo = nullptr;
    QMap<QString, QCheckBox*> element_checkboxes;
    QString CoverPhotoPath;
    QPushButton* cover_photo_button = nullptr;
    // Only when the profile has gallery photos.
    QComboBox* from_gallery_combo = nullptr;
    QPushButton* preview_button = nullptr;
    QWidget* preview_frame = nullptr;
    QLabel* preview_photo_label = nullptr;
    QLabel* preview_name_label = nullptr;
    QLabel* preview_tagline_label = nullptr;
    QLabel* preview_meta_label = nullptr;

private:
    QString _cover_photo_button_text() const;
    void _set_cover_photo(const QString& Path);
    void _on_pick_cover_photo();
    void _on_gallery_photo_chosen(int Index);
    void _on_preview_clicked();
    void _refresh_preview();
    QWidget* _build_preview_frame();

    NGOProfile _profile;
};

// One milestone: a free-text year and what was achieved.
class MilestoneRowWidget : public QWidget {
    Q_OBJECT

public:
    explicit MilestoneRowWidget(const Milestone& MilestoneEntry, QWidget* Parent = nullptr);

    Milestone to_model() const;

    QLineEdit* year_input = nullptr;
    QLineEdit* achievement_input = nullptr;
};

// The founding story, dated milestones (kept when their year is not blank, unsorted) and
// the approach.
class HistoryApproachDialog : public BaseCardDialog {
    Q_OBJECT

public:
    explicit HistoryApproachDialog(const NGOProfile& Profile, QWidget* Parent = nullptr);

    // "FoundingStory", "Milestones", "ApproachDescription".
    ProfileValues get_values() const override;

    QPlainTextEdit* founding_story_edit = nullptr;
    DynamicRowsTable* milestones_table = nullptr;
    QPushButton* add_milestone_button = nullptr;
    QPlainTextEdit* approach_edit = nullptr;
};

// The Darpan ID and the accreditations, awards and partnerships as chips.
class RecognitionDialog : public BaseCardDialog {
    Q_OBJECT

public:
    explicit RecognitionDialog(const NGOProfile& Profile, QWidget* Parent = nullptr);

    // "DarpanId", "Accreditations", "Awards", "Partnerships".
    ProfileValues get_values() const override;

    QLineEdit* darpan_id_input = nullptr;
    ChipField* accreditations_chip_field = nullptr;
    ChipField* awards_chip_field = nullptr;
    ChipField* partnerships_chip_field = nullptr;
};
