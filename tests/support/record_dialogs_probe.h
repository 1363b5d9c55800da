#pragma once

#include <QCheckBox>
#include <QMap>
#include <QString>

#include "screens/ngo_profile/record_dialogs.h"

// What tests see of the record dialogs of the NGO profile and their rows that a person
// cannot: the fields, tables and buttons as the dialogs hold them, the paths a row or the
// cover keeps for a picked picture, and the cover's chosen settings and preview.
class RecordDialogsProbe {
public:
    // TeamMemberRowWidget.
    static QLineEdit* bio_input(const TeamMemberRowWidget& Row) { return Row._bio_input; }
    static QLineEdit* name_input(const TeamMemberRowWidget& Row) { return Row._name_input; }
    static QPushButton* photo_button(const TeamMemberRowWidget& Row) { return Row._photo_button; }
    static QString& photo_path(TeamMemberRowWidget& Row) { return Row._photo_path; }
    static QLineEdit* role_input(const TeamMemberRowWidget& Row) { return Row._role_input; }
    static ChoiceField* type_combo(const TeamMemberRowWidget& Row) { return Row._type_combo; }

    // TeamDialog.
    static QPushButton* add_member_button(const TeamDialog& Dialog) { return Dialog._add_member_button; }
    static DynamicRowsTable* rows_table(const TeamDialog& Dialog) { return Dialog._rows_table; }

    // AuditReportRowWidget.
    static QPushButton* file_button(const AuditReportRowWidget& Row) { return Row._file_button; }
    static QLineEdit* fy_input(const AuditReportRowWidget& Row) { return Row._fy_input; }

    // FundingHistoryRowWidget.
    static QLineEdit* amount_input(const FundingHistoryRowWidget& Row) { return Row._amount_input; }
    static QLineEdit* donor_input(const FundingHistoryRowWidget& Row) { return Row._donor_input; }
    static QLineEdit* theme_input(const FundingHistoryRowWidget& Row) { return Row._theme_input; }
    static QLineEdit* year_input(const FundingHistoryRowWidget& Row) { return Row._year_input; }

    // FinancialsDialog.
    static QPushButton* add_audit_button(const FinancialsDialog& Dialog) { return Dialog._add_audit_button; }
    static QPushButton* add_funding_button(const FinancialsDialog& Dialog) { return Dialog._add_funding_button; }
    static DynamicRowsTable* audit_rows_table(const FinancialsDialog& Dialog) { return Dialog._audit_rows_table; }
    static QLineEdit* bank_ifsc_input(const FinancialsDialog& Dialog) { return Dialog._bank_ifsc_input; }
    static QLineEdit* budget_input(const FinancialsDialog& Dialog) { return Dialog._budget_input; }
    static QLineEdit* fcra_account_input(const FinancialsDialog& Dialog) { return Dialog._fcra_account_input; }
    static DynamicRowsTable* funding_rows_table(const FinancialsDialog& Dialog) { return Dialog._funding_rows_table; }

    // ImpactMetricRowWidget.
    static QLineEdit* label_input(const ImpactMetricRowWidget& Row) { return Row._label_input; }
    static QLineEdit* value_input(const ImpactMetricRowWidget& Row) { return Row._value_input; }

    // SuccessStoryRowWidget.
    static QPushButton* photo_button(const SuccessStoryRowWidget& Row) { return Row._photo_button; }
    static QString& photo_path(SuccessStoryRowWidget& Row) { return Row._photo_path; }
    static QPushButton* polish_button(const SuccessStoryRowWidget& Row) { return Row._polish_button; }
    static QPlainTextEdit* story_text_edit(const SuccessStoryRowWidget& Row) { return Row._story_text_edit; }
    static QLineEdit* title_input(const SuccessStoryRowWidget& Row) { return Row._title_input; }
    static QLabel* word_count_label(const SuccessStoryRowWidget& Row) { return Row._word_count_label; }

    // ImpactStoriesDialog.
    static QPushButton* add_metric_button(const ImpactStoriesDialog& Dialog) { return Dialog._add_metric_button; }
    static QPushButton* add_story_button(const ImpactStoriesDialog& Dialog) { return Dialog._add_story_button; }
    static DynamicRowsTable* metrics_table(const ImpactStoriesDialog& Dialog) { return Dialog._metrics_table; }
    static DynamicRowsTable* stories_table(const ImpactStoriesDialog& Dialog) { return Dialog._stories_table; }

    // GalleryPhotoRowWidget.
    static QLineEdit* caption_input(const GalleryPhotoRowWidget& Row) { return Row._caption_input; }
    static QLineEdit* project_tag_input(const GalleryPhotoRowWidget& Row) { return Row._project_tag_input; }
    static QLabel* thumbnail_label(const GalleryPhotoRowWidget& Row) { return Row._thumbnail_label; }

    // GalleryDialog.
    static QPushButton* add_photos_button(const GalleryDialog& Dialog) { return Dialog._add_photos_button; }
    static DynamicRowsTable* photos_table(const GalleryDialog& Dialog) { return Dialog._photos_table; }

    // CoverPageDialog.
    static QPushButton* cover_photo_button(const CoverPageDialog& Dialog) { return Dialog._cover_photo_button; }
    static QString& cover_photo_path(CoverPageDialog& Dialog) { return Dialog._cover_photo_path; }
    static CoverPageConfig current_cover_page_config(const CoverPageDialog& Dialog) {
        return Dialog._current_cover_page_config();
    }
    static QMap<QString, QCheckBox*>& element_checkboxes(CoverPageDialog& Dialog) { return Dialog._element_checkboxes; }
    static QComboBox* from_gallery_combo(const CoverPageDialog& Dialog) { return Dialog._from_gallery_combo; }
    static QPushButton* preview_button(const CoverPageDialog& Dialog) { return Dialog._preview_button; }
    static QString preview_html(const CoverPageDialog& Dialog) { return Dialog._preview_html(); }
    static QLabel* preview_meta_label(const CoverPageDialog& Dialog) { return Dialog._preview_meta_label; }
    static QLabel* preview_name_label(const CoverPageDialog& Dialog) { return Dialog._preview_name_label; }
    static QLabel* preview_photo_label(const CoverPageDialog& Dialog) { return Dialog._preview_photo_label; }
    static QLabel* preview_tagline_label(const CoverPageDialog& Dialog) { return Dialog._preview_tagline_label; }

    // MilestoneRowWidget.
    static QLineEdit* achievement_input(const MilestoneRowWidget& Row) { return Row._achievement_input; }
    static QLineEdit* year_input(const MilestoneRowWidget& Row) { return Row._year_input; }

    // HistoryApproachDialog.
    static QPushButton* add_milestone_button(const HistoryApproachDialog& Dialog) {
        return Dialog._add_milestone_button;
    }
    static QPlainTextEdit* approach_edit(const HistoryApproachDialog& Dialog) { return Dialog._approach_edit; }
    static QPlainTextEdit* founding_story_edit(const HistoryApproachDialog& Dialog) {
        return Dialog._founding_story_edit;
    }
    static DynamicRowsTable* milestones_table(const HistoryApproachDialog& Dialog) { return Dialog._milestones_table; }

    // RecognitionDialog.
    static ChipField* accreditations_chip_field(const RecognitionDialog& Dialog) {
        return Dialog._accreditations_chip_field;
    }
    static ChipField* awards_chip_field(const RecognitionDialog& Dialog) { return Dialog._awards_chip_field; }
    static QLineEdit* darpan_id_input(const RecognitionDialog& Dialog) { return Dialog._darpan_id_input; }
    static ChipField* partnerships_chip_field(const RecognitionDialog& Dialog) {
        return Dialog._partnerships_chip_field;
    }
};
