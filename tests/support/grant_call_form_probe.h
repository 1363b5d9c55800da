/*
 * Lets a test drive the call form and its intake screen through two routes: static forwarders that
 * run one underscore-named member each, and free functions that fetch a control by object name.
 * The forwarders keep no state, so what a call changes is held in the form or screen passed in.
 * The lookups share one template that needs only a QWidget, so they use nothing of the form's
 * class. A test can run a step by the first route and read its effect from a control found by the
 * second.
 */
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QMap>
#include <QPushButton>
#include <QSplitter>
#include <QString>
#include <QStringList>
#include <QTextEdit>
#include <optional>

#include "screens/grant_call_intake/form.h"
#include "screens/grant_call_intake/screen.h"
#include "widgets/card_grid.h"
#include "widgets/chip_field.h"
#include "widgets/currency_input.h"
#include "widgets/feedback.h"
#include "widgets/field_pair_row.h"
#include "widgets/kit/widgets_common.h"
#include "widgets/optional_date_edit.h"

// What tests see of the grant call form and of Call Intake that a person cannot: the
// form's steps run directly (the checklist and goal refreshes its timers run, the dirty
// check, the snapshot, the import and paste commands), the extraction a test puts in place
// of the form's, the checklist's filter chips by category, and the intake screen's tab
// bookkeeping. The controls themselves are found by object name.
class GrantCallFormProbe {
public:
    using Section = GrantCallForm::Section;

    // The form.
    static bool is_empty(const GrantCallForm& Form) { return Form._is_empty(); }
    static void reset_form(GrantCallForm& Form) { Form._reset_form(); }
    // A copy of the flag at the moment of the call; a test that waits for it to change must ask
    // again, not keep the result.
    static bool is_reading_file(const GrantCallForm& Form) { return Form._is_reading_file; }
    // Takes the callable by value and moves it into the form, replacing the one there. Set it
    // before running the command that should use it, and keep whatever it captures by reference
    // alive as long as the form may call it.
    static void set_field_extractor(
        GrantCallForm& Form, std::function<GrantCallFields(const QString&, const CallReadingRegion&)> Extractor) {
        Form._field_extractor = std::move(Extractor);
    }
    // Returned by value, so snapshots from before and after a step can be held side by side.
    static GrantCallFormSnapshot snapshot(const GrantCallForm& Form) { return Form._snapshot(); }
    static void recompute_dirty(GrantCallForm& Form) { Form._recompute_dirty(); }
    static EligibilityContext eligibility_context(const GrantCallForm& Form) { return Form._eligibility_context(); }
    // Runs the refresh within the call, so a test need not wait for a timer. The forwarder itself
    // neither starts nor stops that timer.
    static void refresh_checklist(GrantCallForm& Form) { Form._refresh_checklist(); }
    static void refresh_sdg_suggestion(GrantCallForm& Form) { Form._refresh_sdg_suggestion(); }
    static QString sdg_source_text(const GrantCallForm& Form) { return Form._sdg_source_text(); }
    static void on_sdg_resuggest_clicked(GrantCallForm& Form) { Form._on_sdg_resuggest_clicked(); }
    // Calls the handler directly, so it runs even while the button is disabled. To test the
    // enabled state, click the button itself, since a disabled QPushButton ignores click().
    static void on_import_clicked(GrantCallForm& Form) { Form._on_import_clicked(); }
    static void on_paste_clicked(GrantCallForm& Form) { Form._on_paste_clicked(); }
    // Needs no form, as the function it calls is static too. Callers can name the result's type
    // through the Section alias above.
    static Section make_section(const QString& ObjectName, const QString& Title, const QString& Subtitle = QString()) {
        return GrantCallForm::_make_section(ObjectName, Title, Subtitle);
    }
    // The checklist's filter chips by category, "All" included.
    static const QMap<QString, QPushButton*>& filter_buttons(const GrantCallForm& Form) {
        // A reference into the form, so it must not outlive it. Iteration follows the sorted keys,
        // and value() gives null for a category that has no chip.
        return Form._checklist_filter_buttons;
    }
    // The banner shown while the call's currency differs from the configured one.
    static Banner* currency_banner(const GrantCallForm& Form) { return Form._currency_banner; }

    // Call Intake.
    static bool reload(GrantCallIntakeScreen& Screen) { return Screen._reload(); }
    // Gives the page rather than its position; page_index turns it into one when a position is
    // needed.
    static LazyTabPage* add_blank_call(GrantCallIntakeScreen& Screen) { return Screen._add_blank_call(); }
    static GrantCallForm* current_form(GrantCallIntakeScreen& Screen) { return Screen._current_form(); }
    static QStringList tab_titles(const GrantCallIntakeScreen& Screen) { return Screen._tab_titles(); }
    static LazyTabPage* add_tab(GrantCallIntakeScreen& Screen, const std::optional<GrantCall>& Record) {
        return Screen._add_tab(Record);
    }
    // Takes a page such as add_tab or add_blank_call returns, and is the step that leads from that
    // page to its form.
    static GrantCallForm* ensure_form(GrantCallIntakeScreen& Screen, LazyTabPage* Page) {
        return Screen._ensure_form(Page);
    }
    static int page_index(const GrantCallIntakeScreen& Screen, LazyTabPage* Page) { return Screen._page_index(Page); }
    static void position_new_call_button(GrantCallIntakeScreen& Screen) { Screen._position_new_call_button(); }
    // Index is a position. Ask page_index for it just before the call, because a number taken
    // before another tab was added or closed may name a different tab.
    static void on_tab_close_requested(GrantCallIntakeScreen& Screen, int Index) {
        Screen._on_tab_close_requested(Index);
    }
};

// The form's controls, found by object name as a person finds them by their labels.
template <class Widget>
Widget* call_form_control(const QWidget& Form, const char* Name) {
    // Searches all descendants, not just direct children, and needs both type and name to match. A
    // renamed control or a changed widget class therefore still compiles and gives null at run
    // time, so check the result before using it.
    return Form.findChild<Widget*>(QString::fromLatin1(Name));
}

inline QPushButton* import_file_button(const QWidget& Form) {
    return call_form_control<QPushButton>(Form, "importFileButton");
}
inline QPushButton* paste_button(const QWidget& Form) {
    return call_form_control<QPushButton>(Form, "pasteButton");
}
inline QPushButton* reextract_button(const QWidget& Form) {
    return call_form_control<QPushButton>(Form, "reextractButton");
}
inline QLabel* import_status_label(const QWidget& Form) {
    return call_form_control<QLabel>(Form, "importStatusLabel");
}
inline QLineEdit* title_input(const QWidget& Form) {
    return call_form_control<QLineEdit>(Form, "titleInput");
}
// Hidden widgets are found as well, so a non-null result does not mean that the message is
// showing; test its visibility separately.
inline FieldError* title_error(const QWidget& Form) {
    return call_form_control<FieldError>(Form, "titleError");
}
inline QComboBox* donor_combo(const QWidget& Form) {
    return call_form_control<QComboBox>(Form, "donorCombo");
}
inline FieldError* donor_error(const QWidget& Form) {
    return call_form_control<FieldError>(Form, "donorError");
}
inline FieldPairRow* title_donor_row(const QWidget& Form) {
    return call_form_control<FieldPairRow>(Form, "titleDonorRow");
}
// findChild tells types apart by their meta-objects, so a widget class such as ChipField can be
// told from its base only if it declares Q_OBJECT.
inline ChipField* focus_areas_chip_field(const QWidget& Form) {
    return call_form_control<ChipField>(Form, "focusAreasChipField");
}
inline CurrencyInput* max_funding_input(const QWidget& Form) {
    return call_form_control<CurrencyInput>(Form, "maxFundingInput");
}
// The caption and the amount are separate objects. Asking for a QLineEdit named "maxFundingLabel"
// would not return this label, although the name fits.
inline QLabel* max_funding_label(const QWidget& Form) {
    return call_form_control<QLabel>(Form, "maxFundingLabel");
}
inline OptionalDateEdit* deadline_date_edit(const QWidget& Form) {
    return call_form_control<OptionalDateEdit>(Form, "deadlineDateEdit");
}
inline FieldPairRow* funding_deadline_row(const QWidget& Form) {
    return call_form_control<FieldPairRow>(Form, "fundingDeadlineRow");
}
inline ChipField* required_documents_chip_field(const QWidget& Form) {
    return call_form_control<ChipField>(Form, "requiredDocumentsChipField");
}
inline QTextEdit* description_text_edit(const QWidget& Form) {
    return call_form_control<QTextEdit>(Form, "descriptionTextEdit");
}
inline QTextEdit* key_points_text_edit(const QWidget& Form) {
    return call_form_control<QTextEdit>(Form, "keyPointsTextEdit");
}
inline QSplitter* form_splitter(const QWidget& Form) {
    return call_form_control<QSplitter>(Form, "formSplitter");
}
inline QLabel* sdg_status_label(const QWidget& Form) {
    return call_form_control<QLabel>(Form, "sdgStatusLabel");
}
inline QPushButton* sdg_resuggest_button(const QWidget& Form) {
    return call_form_control<QPushButton>(Form, "sdgResuggestButton");
}
inline SdgPickerWidget* sdg_picker(const QWidget& Form) {
    return call_form_control<SdgPickerWidget>(Form, "sdgPicker");
}
inline QLabel* sdg_group_label(const QWidget& Form) {
    return call_form_control<QLabel>(Form, "sdgGroupLabel");
}
inline QLabel* checklist_hint_label(const QWidget& Form) {
    return call_form_control<QLabel>(Form, "checklistHintLabel");
}
inline QLabel* checklist_summary_label(const QWidget& Form) {
    return call_form_control<QLabel>(Form, "checklistSummaryLabel");
}
inline QLabel* checklist_empty_label(const QWidget& Form) {
    return call_form_control<QLabel>(Form, "checklistEmptyLabel");
}
inline CardGrid* checklist_card_grid(const QWidget& Form) {
    return call_form_control<CardGrid>(Form, "checklistCardGrid");
}
// Cancelling and saving have no forwarder in the probe, so this button and the two save buttons
// below are this header's way to them.
inline QPushButton* cancel_button(const QWidget& Form) {
    return call_form_control<QPushButton>(Form, "cancelButton");
}
inline QPushButton* save_draft_button(const QWidget& Form) {
    return call_form_control<QPushButton>(Form, "saveDraftButton");
}
inline QPushButton* save_and_use_button(const QWidget& Form) {
    return call_form_control<QPushButton>(Form, "saveAndUseButton");
}
// Call Intake's "+ New call".
inline QPushButton* new_call_button(const QWidget& Screen) {
    // Pass the screen here, since findChild looks only below the widget it is given. For the
    // form's controls pass the form instead: several open forms may use the same object names, and
    // a search from the screen could return another tab's control.
    return call_form_control<QPushButton>(Screen, "newCallButton");
}
