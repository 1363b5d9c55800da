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
    friend class RecordDialogsProbe;

public:
    inline static const QString PHOTO_TEXT = QStringLiteral("\U0001F4F7");
    inline static const QString PHOTO_SET_TEXT = QStringLiteral("\U0001F4F7 \u2714");

    explicit TeamMemberRowWidget(const TeamMember& Member, QWidget* Parent = nullptr);

    TeamMember to_model() const;

private:
    QLineEdit* _name_input = nullptr;
    QLineEdit* _role_input = nullptr;
    ChoiceField* _type_combo = nullptr;
    QLineEdit* _bio_input = nullptr;
    QPushButton* _photo_button = nullptr;
    // The picked photo's path as the picker returned it, "" for none.
    QString _photo_path;

    void _on_pick_photo();
};

// The team and board: a member is kept when its name, role or bio is not blank.
class TeamDialog : public BaseCardDialog {
    Q_OBJECT
    friend class RecordDialogsProbe;

public:
    explicit TeamDialog(const NGOProfile& Profile, QWidget* Parent = nullptr);

    // "TeamMembers", in the order of the rows on screen.
    ProfileValues get_values() const override;

private:
    DynamicRowsTable* _rows_table = nullptr;
    QPushButton* _add_member_button = nullptr;
};

// One audit report: its financial year and the path of its file.
class AuditReportRowWidget : public QWidget {
    Q_OBJECT
    friend class RecordDialogsProbe;

public:
    inline static const QString UPLOAD_TEXT = QStringLiteral("\uFF0B upload");
    inline static const QString FILE_SET_TEXT = QStringLiteral("\U0001F4CE \u2714");

    explicit AuditReportRowWidget(const AuditReport& Report, QWidget* Parent = nullptr);

    AuditReport to_model() const;

private:
    QLineEdit* _fy_input = nullptr;
    QPushButton* _file_button = nullptr;
    // The picked report's path as the picker returned it, "" for none.
    QString _file_path;

    void _on_pick_file();
};

// One past grant: year, donor, amount as typed and theme.
class FundingHistoryRowWidget : public QWidget {
    Q_OBJECT
    friend class RecordDialogsProbe;

public:
    explicit FundingHistoryRowWidget(const FundingHistoryEntry& Entry, QWidget* Parent = nullptr);

    FundingHistoryEntry to_model() const;

private:
    QLineEdit* _year_input = nullptr;
    QLineEdit* _donor_input = nullptr;
    QLineEdit* _amount_input = nullptr;
    QLineEdit* _theme_input = nullptr;
};

// Budget, bank and FCRA accounts, audit reports and past grants. Amounts are kept as typed;
// Save is refused while the IFSC code is neither blank nor 11 characters.
class FinancialsDialog : public BaseCardDialog {
    Q_OBJECT
    friend class RecordDialogsProbe;

public:
    inline static const QString IFSC_MESSAGE =
        QStringLiteral("IFSC code should be 11 characters (e.g. SBIN0001234), or leave it blank.");

    explicit FinancialsDialog(const NGOProfile& Profile, QWidget* Parent = nullptr);

    QString validate() const override;
    // "AnnualBudget", "BankAccountNumber", "BankIfsc", "FcraAccountNumber", "AuditReports"
    // (rows with a financial year) and "FundingHistory" (rows with a year or a donor).
    ProfileValues get_values() const override;

private:
    QLineEdit* _budget_input = nullptr;
    QLineEdit* _bank_account_input = nullptr;
    QLineEdit* _bank_ifsc_input = nullptr;
    QLineEdit* _fcra_account_input = nullptr;
    DynamicRowsTable* _audit_rows_table = nullptr;
    DynamicRowsTable* _funding_rows_table = nullptr;
    QPushButton* _add_audit_button = nullptr;
    QPushButton* _add_funding_button = nullptr;
};

// One impact figure: the value as typed and what it counts.
class ImpactMetricRowWidget : public QWidget {
    Q_OBJECT
    friend class RecordDialogsProbe;

public:
    explicit ImpactMetricRowWidget(const ImpactMetric& Metric, QWidget* Parent = nullptr);

    ImpactMetric to_model() const;

private:
    QLineEdit* _value_input = nullptr;
    QLineEdit* _label_input = nullptr;
};

// One success story: title, photo path, the story with a live word count, and the offline
// wording polish.
class SuccessStoryRowWidget : public QWidget {
    Q_OBJECT
    friend class RecordDialogsProbe;

public:
    static constexpr int WORD_COUNT_TARGET = 150;

    explicit SuccessStoryRowWidget(const SuccessStory& Story, QWidget* Parent = nullptr);

    SuccessStory to_model() const;

private:
    QLineEdit* _title_input = nullptr;
    QPushButton* _photo_button = nullptr;
    QPushButton* _polish_button = nullptr;
    QPlainTextEdit* _story_text_edit = nullptr;
    QLabel* _word_count_label = nullptr;
    // The picked photo's path as the picker returned it, "" for none.
    QString _photo_path;

    void _on_pick_photo();
    void _on_polish_clicked();
    void _refresh_word_count();
};

// Impact figures (kept when labelled) and success stories (kept when titled).
class ImpactStoriesDialog : public BaseCardDialog {
    Q_OBJECT
    friend class RecordDialogsProbe;

public:
    explicit ImpactStoriesDialog(const NGOProfile& Profile, QWidget* Parent = nullptr);

    // "ImpactMetrics", "SuccessStories".
    ProfileValues get_values() const override;

private:
    DynamicRowsTable* _metrics_table = nullptr;
    QPushButton* _add_metric_button = nullptr;
    DynamicRowsTable* _stories_table = nullptr;
    QPushButton* _add_story_button = nullptr;
};

// One gallery photo: a 44 × 44 thumbnail covered by the middle of the picture, caption,
// project tag and whether it may go on the Gallery page. The path itself is not shown.
class GalleryPhotoRowWidget : public QWidget {
    Q_OBJECT
    friend class RecordDialogsProbe;

public:
    static constexpr int THUMBNAIL_SIDE = 44;
    // Shown in place of a picture that is missing or does not decode.
    inline static const QString PLACEHOLDER_TEXT = QStringLiteral("\U0001F5BC");

    explicit GalleryPhotoRowWidget(const GalleryPhoto& Photo, QWidget* Parent = nullptr);

    GalleryPhoto to_model() const;

private:
    QLabel* _thumbnail_label = nullptr;
    QLineEdit* _caption_input = nullptr;
    QLineEdit* _project_tag_input = nullptr;
    QCheckBox* _eligible_checkbox = nullptr;
    QString _file_path;

    void _refresh_thumbnail();
};

// The photo gallery: pictures are added from a multi-file picker or dropped on the window,
// and referenced where they lie. Every row is kept, duplicates included.
class GalleryDialog : public BaseCardDialog {
    Q_OBJECT
    friend class RecordDialogsProbe;

public:
    inline static const QStringList SUPPORTED_EXTENSIONS = {".png", ".jpg", ".jpeg"};

    explicit GalleryDialog(const NGOProfile& Profile, QWidget* Parent = nullptr);

    // "GalleryPhotos", one per row in the order shown.
    ProfileValues get_values() const override;

protected:
    void dragEnterEvent(QDragEnterEvent* Event) override;
    void dropEvent(QDropEvent* Event) override;

private:
    DynamicRowsTable* _photos_table = nullptr;
    QPushButton* _add_photos_button = nullptr;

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
    friend class RecordDialogsProbe;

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

private:
    // The HTML the full preview shows.
    QString _preview_html() const;

    // The cover as currently chosen.
    CoverPageConfig _current_cover_page_config() const;

    ChoiceField* _layout_combo = nullptr;
    QMap<QString, QCheckBox*> _element_checkboxes;
    QString _cover_photo_path;
    QPushButton* _cover_photo_button = nullptr;
    // Only when the profile has gallery photos.
    QComboBox* _from_gallery_combo = nullptr;
    QPushButton* _preview_button = nullptr;
    QWidget* _preview_frame = nullptr;
    QLabel* _preview_photo_label = nullptr;
    QLabel* _preview_name_label = nullptr;
    QLabel* _preview_tagline_label = nullptr;
    QLabel* _preview_meta_label = nullptr;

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
    friend class RecordDialogsProbe;

public:
    explicit MilestoneRowWidget(const Milestone& MilestoneEntry, QWidget* Parent = nullptr);

    Milestone to_model() const;

private:
    QLineEdit* _year_input = nullptr;
    QLineEdit* _achievement_input = nullptr;
};

// The founding story, dated milestones (kept when their year is not blank, unsorted) and
// the approach.
class HistoryApproachDialog : public BaseCardDialog {
    Q_OBJECT
    friend class RecordDialogsProbe;

public:
    explicit HistoryApproachDialog(const NGOProfile& Profile, QWidget* Parent = nullptr);

    // "FoundingStory", "Milestones", "ApproachDescription".
    ProfileValues get_values() const override;

private:
    QPlainTextEdit* _founding_story_edit = nullptr;
    DynamicRowsTable* _milestones_table = nullptr;
    QPushButton* _add_milestone_button = nullptr;
    QPlainTextEdit* _approach_edit = nullptr;
};

// The Darpan ID and the accreditations, awards and partnerships as chips.
class RecognitionDialog : public BaseCardDialog {
    Q_OBJECT
    friend class RecordDialogsProbe;

public:
    explicit RecognitionDialog(const NGOProfile& Profile, QWidget* Parent = nullptr);

    // "DarpanId", "Accreditations", "Awards", "Partnerships".
    ProfileValues get_values() const override;

private:
    QLineEdit* _darpan_id_input = nullptr;
    ChipField* _accreditations_chip_field = nullptr;
    ChipField* _awards_chip_field = nullptr;
    ChipField* _partnerships_chip_field = nullptr;
};
