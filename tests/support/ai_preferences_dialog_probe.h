/*
 * Gives tests two ways into the writing preferences dialog. AiPreferencesDialogProbe forwards to
 * members of the dialog class, some of them static and so usable without a dialog, while the free
 * functions find a control by object name and widget type through preferences_control(). A typical
 * path is to change a control through its finder, call refresh_preview(), and then read a preview
 * or draft_preferences(). No pointer is cached: a finder searches again at each call, and the
 * widget stays owned by its Qt parent.
 */
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QString>
#include <QTabWidget>
#include <QTextEdit>

#include "screens/ngo_profile/ai_preferences_dialog.h"
#include "screens/ngo_profile/section_rule_matrix.h"
#include "widgets/chip_field.h"
#include "widgets/choice_field.h"
#include "widgets/kit/widgets_common.h"

// What tests see of the writing preferences dialog that a person cannot: its pane table,
// the left rail (a list whose accessible name comes from its class, so it carries no
// object name), the record drafted from the controls, the preview refreshed at once
// rather than after its countdown, and the request body built for given preferences.
class AiPreferencesDialogProbe {
public:
    static const QList<PreferencesPane>& panes() { return AIPreferencesDialog::_panes(); }
    // The const reference does not protect the widget: the pointer leads to a changeable list, so
    // a test can select a row through it.
    static QListWidget* rail(const AIPreferencesDialog& Dialog) { return Dialog._rail; }
    // The record comes back by value, so it does not follow later edits; draft again after
    // changing a control.
    static AIWritingPreferences draft_preferences(const AIPreferencesDialog& Dialog) {
        return Dialog._draft_preferences();
    }
    // Takes a dialog that is not const, unlike the other calls here. Call it after the last change
    // to a control and before reading a preview, which may otherwise still hold the text from
    // before the change.
    static void refresh_preview(AIPreferencesDialog& Dialog) { Dialog._refresh_preview(); }
    // Takes no dialog; to get the body for what the controls show, pass in the result of
    // draft_preferences().
    static QString request_json(const AIWritingPreferences& Preferences, const QString& SectionName) {
        return AIPreferencesDialog::_request_json(Preferences, SectionName);
    }
};

// The dialog's controls, found by object name as a person finds them by their labels.
template <class Widget>
Widget* preferences_control(const QWidget& Dialog, const char* Name) {
    // findChild() searches all descendants, not only direct children, and needs both the object
    // name and the type to match. It returns null otherwise: MinWords asked for as a QLineEdit
    // gives null when a QSpinBox has that name. Renaming an object in the dialog therefore still
    // compiles and shows up only as a null pointer in the tests.
    return Dialog.findChild<Widget*>(QString::fromLatin1(Name));
}
// Pages of a QStackedWidget stay its children while hidden, so controls on a page that is not
// current can be found without switching to it.
inline QStackedWidget* stack(const QWidget& Dialog) {
    return preferences_control<QStackedWidget>(Dialog, "PreferencesPanes");
}
inline QLabel* token_meter_label(const QWidget& Dialog) {
    return preferences_control<QLabel>(Dialog, "TokenMeter");
}
inline QPushButton* cancel_button(const QWidget& Dialog) {
    return preferences_control<QPushButton>(Dialog, "CancelButton");
}
inline QPushButton* save_button(const QWidget& Dialog) {
    return preferences_control<QPushButton>(Dialog, "SaveButton");
}
// The choice finders share one return type, so the compiler cannot notice a wrong name; the string
// alone decides which field a test gets.
inline ChoiceField* reader_choice(const QWidget& Dialog) {
    return preferences_control<ChoiceField>(Dialog, "ReaderChoice");
}
inline ChoiceField* tone_choice(const QWidget& Dialog) {
    return preferences_control<ChoiceField>(Dialog, "ToneChoice");
}
inline ChoiceField* claim_strength_choice(const QWidget& Dialog) {
    return preferences_control<ChoiceField>(Dialog, "ClaimStrengthChoice");
}
inline ChoiceField* narrative_voice_choice(const QWidget& Dialog) {
    return preferences_control<ChoiceField>(Dialog, "NarrativeVoiceChoice");
}
inline ChoiceField* sentence_length_choice(const QWidget& Dialog) {
    return preferences_control<ChoiceField>(Dialog, "SentenceLengthChoice");
}
inline ChoiceField* jargon_choice(const QWidget& Dialog) {
    return preferences_control<ChoiceField>(Dialog, "JargonChoice");
}
inline QLabel* voice_effect_label(const QWidget& Dialog) {
    return preferences_control<QLabel>(Dialog, "VoiceEffect");
}
inline QLineEdit* language_input(const QWidget& Dialog) {
    return preferences_control<QLineEdit>(Dialog, "LanguageInput");
}
inline ChoiceField* english_variant_choice(const QWidget& Dialog) {
    return preferences_control<ChoiceField>(Dialog, "EnglishVariantChoice");
}
inline ChoiceField* spelling_choice(const QWidget& Dialog) {
    return preferences_control<ChoiceField>(Dialog, "SpellingChoice");
}
inline ChoiceField* number_format_choice(const QWidget& Dialog) {
    return preferences_control<ChoiceField>(Dialog, "NumberFormatChoice");
}
inline ChoiceField* date_format_choice(const QWidget& Dialog) {
    return preferences_control<ChoiceField>(Dialog, "DateFormatChoice");
}
inline ChoiceField* currency_style_choice(const QWidget& Dialog) {
    return preferences_control<ChoiceField>(Dialog, "CurrencyStyleChoice");
}
// setValue() clamps to the range of the box: with a range of 0 to 100, 150 becomes 100. Read
// value() back when a test depends on a number near a limit.
inline QSpinBox* min_words_spin(const QWidget& Dialog) {
    return preferences_control<QSpinBox>(Dialog, "MinWords");
}
inline QSpinBox* target_words_spin(const QWidget& Dialog) {
    return preferences_control<QSpinBox>(Dialog, "TargetWords");
}
inline QSpinBox* min_paragraphs_spin(const QWidget& Dialog) {
    return preferences_control<QSpinBox>(Dialog, "MinParagraphs");
}
inline QSpinBox* max_paragraphs_spin(const QWidget& Dialog) {
    return preferences_control<QSpinBox>(Dialog, "MaxParagraphs");
}
inline QSpinBox* min_sentences_spin(const QWidget& Dialog) {
    return preferences_control<QSpinBox>(Dialog, "MinSentences");
}
inline QSpinBox* max_sentences_spin(const QWidget& Dialog) {
    return preferences_control<QSpinBox>(Dialog, "MaxSentences");
}
inline ChoiceField* list_marker_choice(const QWidget& Dialog) {
    return preferences_control<ChoiceField>(Dialog, "ListMarkerChoice");
}
// setChecked() emits toggled when the state changes but not clicked; click() on an enabled box
// emits both.
inline QCheckBox* heading_echo_checkbox(const QWidget& Dialog) {
    return preferences_control<QCheckBox>(Dialog, "HeadingEchoCheckbox");
}
// The name equals the class name, yet the match is on objectName(), which Qt does not fill in from
// the class.
inline SectionRuleMatrix* section_rule_matrix(const QWidget& Dialog) {
    return preferences_control<SectionRuleMatrix>(Dialog, "SectionRuleMatrix");
}
inline ChipField* preferred_terms_chip_field(const QWidget& Dialog) {
    return preferences_control<ChipField>(Dialog, "PreferredTerms");
}
inline DynamicRowsTable* banned_terms_table(const QWidget& Dialog) {
    return preferences_control<DynamicRowsTable>(Dialog, "BannedTerms");
}
inline QPushButton* add_banned_term_button(const QWidget& Dialog) {
    return preferences_control<QPushButton>(Dialog, "AddBannedTermButton");
}
inline DynamicRowsTable* glossary_table(const QWidget& Dialog) {
    return preferences_control<DynamicRowsTable>(Dialog, "Glossary");
}
inline QPushButton* add_glossary_button(const QWidget& Dialog) {
    return preferences_control<QPushButton>(Dialog, "AddGlossaryButton");
}
inline DynamicRowsTable* programmes_table(const QWidget& Dialog) {
    return preferences_control<DynamicRowsTable>(Dialog, "Programmes");
}
inline QPushButton* add_programme_button(const QWidget& Dialog) {
    return preferences_control<QPushButton>(Dialog, "AddProgrammeButton");
}
inline DynamicRowsTable* proof_points_table(const QWidget& Dialog) {
    return preferences_control<DynamicRowsTable>(Dialog, "ProofPoints");
}
inline QPushButton* add_proof_point_button(const QWidget& Dialog) {
    return preferences_control<QPushButton>(Dialog, "AddProofPointButton");
}
inline ChipField* approved_figures_chip_field(const QWidget& Dialog) {
    return preferences_control<ChipField>(Dialog, "ApprovedFigures");
}
inline ChipField* nameable_partners_chip_field(const QWidget& Dialog) {
    return preferences_control<ChipField>(Dialog, "NameablePartners");
}
inline ChipField* do_not_mention_chip_field(const QWidget& Dialog) {
    return preferences_control<ChipField>(Dialog, "DoNotMention");
}
// QPlainTextEdit does not derive from QTextEdit, so this field and the previews below cannot be
// asked for with the same type.
inline QPlainTextEdit* extra_facts_edit(const QWidget& Dialog) {
    return preferences_control<QPlainTextEdit>(Dialog, "ExtraFacts");
}
inline QPlainTextEdit* style_exemplar_edit(const QWidget& Dialog) {
    return preferences_control<QPlainTextEdit>(Dialog, "StyleExemplar");
}
inline QCheckBox* dignity_checkbox(const QWidget& Dialog) {
    return preferences_control<QCheckBox>(Dialog, "DignityCheckbox");
}
inline QCheckBox* child_health_checkbox(const QWidget& Dialog) {
    return preferences_control<QCheckBox>(Dialog, "ChildHealthCheckbox");
}
inline ChoiceField* creativity_choice(const QWidget& Dialog) {
    return preferences_control<ChoiceField>(Dialog, "CreativityChoice");
}
inline ChoiceField* on_failure_choice(const QWidget& Dialog) {
    return preferences_control<ChoiceField>(Dialog, "OnFailureChoice");
}
inline QSpinBox* token_budget_spin(const QWidget& Dialog) {
    return preferences_control<QSpinBox>(Dialog, "TokenBudget");
}
inline QCheckBox* lock_seed_checkbox(const QWidget& Dialog) {
    return preferences_control<QCheckBox>(Dialog, "LockSeedCheckbox");
}
// setValue() works on a disabled spin box too, so setting a seed here does not show that a person
// could type one.
inline QSpinBox* seed_spin(const QWidget& Dialog) {
    return preferences_control<QSpinBox>(Dialog, "Seed");
}
inline QTabWidget* preview_tabs(const QWidget& Dialog) {
    return preferences_control<QTabWidget>(Dialog, "PreviewTabs");
}
inline QTextEdit* system_prompt_preview(const QWidget& Dialog) {
    return preferences_control<QTextEdit>(Dialog, "SystemPromptPreview");
}
// On a combo box that is not editable, setCurrentText() with an unknown text leaves the selection
// as it was, without an error.
inline QComboBox* preview_section_combo(const QWidget& Dialog) {
    return preferences_control<QComboBox>(Dialog, "PreviewSectionCombo");
}
inline QTextEdit* user_prompt_preview(const QWidget& Dialog) {
    return preferences_control<QTextEdit>(Dialog, "UserPromptPreview");
}
inline QTextEdit* request_json_preview(const QWidget& Dialog) {
    return preferences_control<QTextEdit>(Dialog, "RequestJsonPreview");
}
// text() returns the string as it was set, including any rich text markup.
inline QLabel* trim_report_label(const QWidget& Dialog) {
    return preferences_control<QLabel>(Dialog, "TrimReport");
}
