/*
 * Defines the fixed texts the maker shows, the keys its settings are stored under and the table
 * that turns a model state into a status line. The header has to be included here: a const at
 * namespace scope is private to its file unless an earlier declaration makes it external. Nothing
 * here computes or changes anything. Static objects in other files must not read these while they
 * are being constructed, since the order of initialization between files is not fixed. Symbols
 * outside ASCII are written as escapes, so the texts do not depend on the file's encoding.
 */
#include "screens/proposal_maker/maker_constants.h"

// The texts and tables the header declares, made once for the whole program.

const QString RIGHT_PANEL_COLLAPSED_SETTINGS_KEY = QStringLiteral("ProposalMaker/RightPanelCollapsed");
// The key names the value already stored on users' machines. Under a changed key the old value is
// no longer found and the setting falls back to its default; this goes for the other settings keys
// too.
const QString RIGHT_PANEL_WIDTH_SETTINGS_KEY = QStringLiteral("ProposalMaker/RightPanelWidth");
const QString EDITOR_ZOOM_SETTINGS_KEY = QStringLiteral("ProposalMaker/Zoom");
const QString RIGHT_PANEL_ACTIVE_TAB_SETTINGS_KEY = QStringLiteral("ProposalMaker/RightPanelActiveTab");
const QString SECTIONS_TAB_LABEL = QStringLiteral("Sections");
const QString DONOR_REQS_TAB_LABEL = QStringLiteral("Donor Reqs");
const QString ANSWERS_TAB_LABEL = QStringLiteral("Answers");
// The Budget tab starts with this text. It is separate from BUDGET_SECTION_NAME, which has the
// same word, so the tab can be relabelled without touching the section's name.
const QString TAB_LABEL_EMPTY = QStringLiteral("Budget");
const QString TAB_ATTENTION_DOT = QStringLiteral("\u2022");
const QString TEMPLATES_BUTTON_LABEL = QStringLiteral("Templates");
// The number of templates is plain text and does not follow the templates on offer, so change it
// with them.
const QString TEMPLATES_BUTTON_TOOLTIP = QStringLiteral(
    "Start a new proposal from one of 100 templates \u2014 general formats, Indian CSR and government, UN, EU, "
    "embassy and research funders, and sector proposals");
const QString IMPORT_BUTTON_LABEL = QStringLiteral("Import");
const QString IMPORT_BUTTON_TOOLTIP = QStringLiteral(
    "Import an existing proposal (.docx or .pdf) as a new proposal.\nIts full text, headings, lists "
    "and tables open in the editor.");
const QString CLEAR_AI_LABELS_LABEL = QStringLiteral("Clear AI Labels");
// Quotes the label line word for word, symbol included. If that line is reworded, this text has to
// follow or users will look for a line that is not there.
const QString CLEAR_AI_LABELS_TOOLTIP = QStringLiteral(
    "Removes every \u201C\u26A1 AI-generated \u2014 edit freely\u201D line in one click (Undo brings "
    "them back)");
const QString POLISH_TOOLTIP_WORDING = QStringLiteral("Improve the wording of every paragraph. Your text stays yours.");
const QString POLISH_TOOLTIP_REGENERATE = QStringLiteral(
    "Rewrite every section of this imported document from your Profile\nand the linked grant call. A version is "
    "saved first, so the imported\ntext is always recoverable from \U0001F552 History.");
// Starts with a line break so that it can be put straight after a tooltip and still begin on its
// own line. The regenerate note below does the same.
const QString POLISH_AI_OFF_NOTE_WORDING = QStringLiteral(
    "\nAI drafting is off: the offline rules do it \u2014 contractions spelled out, wordy phrases shortened and your "
    "profile\u2019s wording rules applied. No AI model is asked.");
const QString POLISH_AI_OFF_NOTE_REGENERATE = QStringLiteral(
    "\nAI drafting is off: the offline rules write each section again as a template draft from your profile. Turn "
    "AI drafting on in Settings to have the AI model write them.");
const QString NO_GRANT_CALL_TITLE = QStringLiteral("[Project title]");
const QString CREATED_BY = QStringLiteral("You");
const QString BUDGET_SECTION_NAME = QStringLiteral("Budget");
const QString WAITING_FOR_MODEL_REASON =
    QStringLiteral("Waiting for the AI model \u2014 they are written automatically once it is ready");
const QString NO_GRANT_CALL_ITEM = QStringLiteral("No grant call linked");
const QString OPEN_PROPOSAL_PLACEHOLDER = QStringLiteral("\u2014 select a saved proposal \u2014");
const QString PROFILE_INCOMPLETE_ITEM = QStringLiteral("\u26A0 Profile incomplete");
// Ends in a space so that a title can follow directly. The symbol lies beyond the 16-bit range and
// takes two QChars, so the prefix has a length of 3, not 2; use size() when cutting it off.
const QString GRANT_CALL_ITEM_PREFIX = QStringLiteral("\U0001F517 ");
const QString UNTITLED_PROPOSAL_TITLE = QStringLiteral("Untitled Proposal");
// A list of pairs, not a map, so a state is found by searching. The size is written out: a tenth
// pair without raising the 9 does not compile, while a removed pair leaves a blank entry at the
// end. {model} is a placeholder to be replaced before display; the first text has none.
const std::array<std::pair<AiModelState, QString>, 9> AI_STATUS_TEXT{{
    {AiModelState::NOT_CHECKED, QStringLiteral("Checking AI\u2026")},
    {AiModelState::OLLAMA_NOT_INSTALLED, QStringLiteral("{model} \u00B7 offline drafting (AI engine not installed)")},
    {AiModelState::UNAVAILABLE, QStringLiteral("{model} \u00B7 offline drafting (AI service unavailable)")},
    {AiModelState::LOW_MEMORY, QStringLiteral("{model} \u00B7 offline drafting (low memory)")},
    {AiModelState::NEEDS_INTERNET_FOR_FIRST_DOWNLOAD,
     QStringLiteral("{model} \u00B7 offline drafting (needs internet once)")},
    {AiModelState::INSUFFICIENT_DISK, QStringLiteral("{model} \u00B7 offline drafting (insufficient disk)")},
    {AiModelState::DOWNLOAD_AVAILABLE, QStringLiteral("{model} \u00B7 offline drafting (not downloaded)")},
    {AiModelState::DOWNLOADING, QStringLiteral("{model} \u00B7 downloading\u2026")},
    {AiModelState::READY, QStringLiteral("{model} \u00B7 ready \u00B7 offline")},
}};
// Kept out of the table above because switching drafting off is a setting, not a state of the
// model. It has no {model} to fill in.
const QString AI_OFF_STATUS_TEXT = QStringLiteral("AI drafting off \u00B7 offline drafting");
// The timed samples hold the highest count of their unit before the next takes over: 59 s, 59 min,
// 23 h. Keep them in step with the real label's wording.
const std::array<QString, 5> AUTOSAVE_LABEL_SAMPLES{
    QStringLiteral("Not saved yet"),
    QStringLiteral("Saved \u00B7 59 s ago \u00B7 offline"),
    QStringLiteral("Saved \u00B7 59 min ago \u00B7 offline"),
    QStringLiteral("Saved \u00B7 23 h ago \u00B7 offline"),
    QStringLiteral("Saved \u00B7 over a day ago \u00B7 offline"),
};
// Made up of eights, a wide digit in many fonts, so it stands for a long label and not for a real
// count.
const std::array<QString, 1> WORD_COUNT_LABEL_SAMPLES{QStringLiteral("88,888 words \u00B7 Page 888 of 888")};
const QString REGENERATE_TITLE = QStringLiteral("Regenerate Section");
// Promises that Ctrl+Z brings the old text back, so the replacement has to stay a step the editor
// can undo.
const QString REGENERATE_TEXT =
    QStringLiteral("Regenerate replaces the current text of this section. (Ctrl+Z undoes it.)");
const QString REGENERATE_DONT_ASK = QStringLiteral("Don't ask again");
const QString SECTION_ORDER_LOCKED_TOAST = QStringLiteral("Sections can be moved once the writing has finished.");
const QString POLISH_NAME_REGENERATE = QStringLiteral("Regenerate every section of this imported proposal");
const QString POLISH_NAME_WORDING = QStringLiteral("Improve the wording of the whole proposal");
