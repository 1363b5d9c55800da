#pragma once

#include <QString>
#include <array>
#include <utility>

#include "desktop/look/stylesheet.h"
#include "platform/ai/ai_model_manager.h"

// The proposal maker's timings, chrome metrics, right-panel geometry, settings keys and
// texts, in one place for the screen and its parts (defined in screen_constants.cpp).

// ---- Files ---------------------------------------------------------------------------
// The data folder's folder of the pictures the document keeps copies of.
extern const QString PICTURES_DIR_NAME;

// ---- Timings (milliseconds) -----------------------------------------------------------
inline constexpr int AUTOSAVE_DEBOUNCE_MS = 800;
inline constexpr int FORCED_AUTOSAVE_INTERVAL_MS = 12000;
inline constexpr int AUTOSAVE_LABEL_REFRESH_MS = 5000;
inline constexpr int TONE_DEBOUNCE_MS = 900;
inline constexpr int PANEL_REFRESH_DEBOUNCE_MS = 120;
inline constexpr int CONTENTS_REFRESH_DELAY_MS = 400;
inline constexpr int FORMAT_STATE_DEBOUNCE_MS = 60;
// A stored proposal whose HTML is at least this long is parsed on a reading thread when
// opened; a shorter one parses within a frame, and opens at once.
inline constexpr qsizetype OPEN_ON_READING_THREAD_MIN_CHARS = 64 * 1024;
inline constexpr int AI_ACTION_MESSAGE_MS = 5000;

// ---- Chrome metrics (pixels) ----------------------------------------------------------
inline constexpr int CHROME_ROW_GAP_PX = 1;
inline constexpr int CHROME_BAR_VERTICAL_MARGIN_PX = 3;
inline constexpr int HEADER_CONTROL_HEIGHT_PX = 26;
// The widest a header chooser (or the title field) grows to show its text while the bar
// has room; below it the bar shares its width out before it leaves a gap.
inline constexpr int HEADER_COMBO_MAX_WIDTH = 480;
inline constexpr int RIBBON_BUTTON_HEIGHT_PX = 26;
inline constexpr int RIBBON_ICON_BUTTON_HEIGHT_PX = 26;
inline constexpr int RIBBON_FONT_FAMILY_WIDTH_PX = 130;
inline constexpr int RIBBON_FONT_SIZE_WIDTH_PX = 56;
inline constexpr int ZOOM_SLIDER_WIDTH_PX = 110;
inline constexpr int ZOOM_LABEL_MIN_WIDTH_PX = 48;
inline constexpr int CARD_RADIUS_PX = 12;
inline constexpr int TOOL_RADIUS_PX = RADIUS_INNER;
inline constexpr int BUTTON_RADIUS_PX = RADIUS_CONTROL;
inline constexpr int CHIP_RADIUS_PX = RADIUS_INNER;
inline constexpr int LABEL_WEIGHT = 500;
inline constexpr int STRONG_WEIGHT = 600;

// ---- Right panel ----------------------------------------------------------------------
inline constexpr int EDITOR_PANE_MIN_WIDTH = 640;
// The least the editor's pane is given when the window is as narrow as it goes (a 1080-line
// display at 200 %); the split gives it EDITOR_PANE_MIN_WIDTH whenever there is room.
inline constexpr int EDITOR_PANE_SQUEEZED_WIDTH = 360;
inline constexpr int RIGHT_PANEL_MIN_WIDTH = 380;
inline constexpr int RIGHT_PANEL_DEFAULT_WIDTH = 420;
inline constexpr int RIGHT_PANEL_DRAG_MIN_WIDTH = 100;
inline constexpr int RIGHT_PANEL_SHARE_PERCENT = 30;
inline constexpr int RIGHT_PANEL_TOGGLE_BUTTON_PX = 32;
inline constexpr int RIGHT_PANEL_TOGGLE_ICON_PX = 24;
inline constexpr int RIGHT_RAIL_TOGGLE_ICON_PX = 22;
extern const QString RIGHT_PANEL_COLLAPSED_SETTINGS_KEY;
extern const QString RIGHT_PANEL_WIDTH_SETTINGS_KEY;
// The zoom the writer last chose for the page, kept for the next opening.
extern const QString EDITOR_ZOOM_SETTINGS_KEY;
extern const QString RIGHT_PANEL_ACTIVE_TAB_SETTINGS_KEY;
extern const QString SECTIONS_TAB_LABEL;
extern const QString DONOR_REQS_TAB_LABEL;
extern const QString ANSWERS_TAB_LABEL;
// The Budget tab's label while the proposal has no budget.
extern const QString TAB_LABEL_EMPTY;
extern const QString TAB_ATTENTION_DOT;

// ---- Texts ----------------------------------------------------------------------------
extern const QString TEMPLATES_BUTTON_LABEL;
extern const QString TEMPLATES_BUTTON_TOOLTIP;
extern const QString IMPORT_BUTTON_LABEL;
extern const QString IMPORT_BUTTON_TOOLTIP;
extern const QString CLEAR_AI_LABELS_LABEL;
extern const QString CLEAR_AI_LABELS_TOOLTIP;
extern const QString POLISH_TOOLTIP_WORDING;
extern const QString POLISH_TOOLTIP_REGENERATE;
// Added to the polish button's tooltip while AI drafting is off.
extern const QString POLISH_AI_OFF_NOTE_WORDING;
extern const QString POLISH_AI_OFF_NOTE_REGENERATE;
extern const QString NO_GRANT_CALL_TITLE;
extern const QString CREATED_BY;
extern const QString BUDGET_SECTION_NAME;
extern const QString WAITING_FOR_MODEL_REASON;

// Texts of the header's choosers and of a new proposal.
extern const QString NO_GRANT_CALL_ITEM;
extern const QString OPEN_PROPOSAL_PLACEHOLDER;
extern const QString PROFILE_INCOMPLETE_ITEM;
extern const QString GRANT_CALL_ITEM_PREFIX;
extern const QString UNTITLED_PROPOSAL_TITLE;

// Chip text of the AI status by runtime state; "{model}" takes the public model name.
extern const std::array<std::pair<AiModelState, QString>, 9> AI_STATUS_TEXT;
// The chip while the writer has AI drafting switched off: no check runs, sections are
// drafted offline.
extern const QString AI_OFF_STATUS_TEXT;

// The widest texts the status band's autosave label can show: before the first save, then
// the widest of each age form (59 s, 59 min, 23 h, over a day).
extern const std::array<QString, 5> AUTOSAVE_LABEL_SAMPLES;

// A side-panel tab label split into its name, whether it needs attention and its state:
// "Donor Reqs (5/7)" gives "Donor Reqs", true, "5 of 7 met"; "Budget ⚠" gives "Budget",
// true, "does not add up".
struct TabStateLabel {
    QString Name;
    bool NeedsAttention = false;
    QString State;
    bool operator==(const TabStateLabel&) const = default;
};
TabStateLabel split_tab_state_label(const QString& Label);

extern const std::array<QString, 1> WORD_COUNT_LABEL_SAMPLES;

// ---- Sections, generation, budget and the AI chip --------------------------------------

// The heading flash after a jump to a section.
inline constexpr int HEADING_FLASH_MS = 700;

extern const QString REGENERATE_TITLE;
extern const QString REGENERATE_TEXT;
extern const QString REGENERATE_DONT_ASK;
extern const QString SECTION_ORDER_LOCKED_TOAST;
extern const QString POLISH_NAME_REGENERATE;
extern const QString POLISH_NAME_WORDING;

// Marks the page's own format actions (headings, alignment, lists, pictures, tables), which
// its context menu offers with their keys.
inline constexpr const char* PAGE_FORMAT_ACTION_PROPERTY = "IsPageFormatAction";
// Marks the page's actions that run a selection toolbar command by its key.
inline constexpr const char* SELECTION_AI_ACTION_PROPERTY = "IsSelectionAiAction";
