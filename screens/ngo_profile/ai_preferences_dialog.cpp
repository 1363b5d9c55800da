/*
 * Builds a dialog that edits an organisation's AI writing preferences on eight pages, with a live
 * preview of the prompts they produce. The constructor fills a rail and a page stack from the same
 * table, and a row's number is its page's index, so table, builders and stack must keep one order.
 * Each edit signal restarts a short timer, and when it runs out the widgets are read into a draft
 * that feeds the token meter, the prompt previews and the rail notes. The values handed back on
 * saving are read through that same draft function, so preview and saved record cannot drift
 * apart. Settings without a control are carried over from the stored preferences.
 */
#include "screens/ngo_profile/ai_preferences_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

#include "desktop/look/font_manager.h"
#include "desktop/look/theme.h"
#include "platform/ai/ai_model_manager.h"
#include "platform/locale/currency_data.h"
#include "platform/locale/locale_service.h"
#include "screens/ngo_profile/pane_kit.h"
#include "screens/ngo_profile/preference_rows.h"
#include "services/ai/ai_prompt_builder.h"
#include "services/ai/ai_text_provider.h"
#include "services/profile/ngo_profile_ai.h"
#include "utils/json_text.h"
#include "utils/text_utils.h"
#include "widgets/chip_field.h"
#include "widgets/choice_field.h"
#include "widgets/kit/widgets_common.h"

// The section the previews are built for when the section box has no current text, as when its
// list is empty.
const QString DEFAULT_PREVIEW_SECTION = QStringLiteral("Problem Statement");

using namespace dialog_base;

namespace {

constexpr int MINIMUM_WIDTH = 760;
constexpr int OPENING_WIDTH = 980;
constexpr int OPENING_HEIGHT = 660;
constexpr int BODY_SPACING = 12;
constexpr int WORDS_STEP = 10;
// Lower bound of both the minimum and the target words, so the two spins start from the same
// floor.
constexpr int MIN_WORDS_FLOOR = 50;
// Lower than MAX_TARGET_WORDS, so a minimum at its ceiling of 2000 still leaves the target room
// from 2000 to 3000. Raising this above the target's ceiling would allow a minimum that no target
// could meet in validate().
constexpr int MAX_MIN_WORDS = 2000;
constexpr int MAX_TARGET_WORDS = 3000;
// Shared by the minimum and the maximum paragraph spins: a minimum of 12 leaves 12 as the one
// maximum validate() accepts.
constexpr int MAX_PARAGRAPHS = 12;
// Kept below MAX_SENTENCES for the same reason as the word limits: a minimum of 10 can still be
// paired with a maximum of 10, 11 or 12.
constexpr int MAX_MIN_SENTENCES = 10;
constexpr int MAX_SENTENCES = 12;
constexpr int EXTRA_FACTS_HEIGHT = 60;
constexpr int STYLE_EXEMPLAR_HEIGHT = 70;
constexpr int TOKEN_BUDGET_STEP = 10;
// Stays under 2147483647, the largest value of a 32-bit int, because the seed is edited in an int
// spin box although the record can hold a 64-bit number.
constexpr int MAX_SEED = 2000000000;
constexpr int PREVIEW_TAB_TOP_MARGIN = 6;

// What a blank output language is read back as, so the prompts are never built with an empty
// language.
const QString ENGLISH = QStringLiteral("English");
// Between the parts of the token meter.
const QString METER_SEPARATOR = QStringLiteral("  \u00B7  ");
const QString USED_IN_TEXT =
    QStringLiteral("\u2728 used in: every \u26A1 Generate, AI Polish and Use AI action in Proposal Maker");

// Reads the palette and the font size on each call instead of keeping a constant, so a label gets
// the values in force when it is styled. The returned text is fixed from then on.
QString muted_small_style() {
    return QStringLiteral("color:%1; font-size:%2px;").arg(PALETTE["muted"]).arg(FONTS["small"]);
}

// A muted, word-wrapped line of explanation.
QLabel* note_label(const QString& Text) {
    auto* Label = new QLabel(Text);
    Label->setWordWrap(true);
    Label->setStyleSheet(muted_small_style());
    return Label;
}

// The height is fixed, so a long text scrolls inside the box instead of stretching the pane.
QPlainTextEdit* plain_text_box(const QString& Text, const QString& Placeholder, int Height) {
    auto* Box = new QPlainTextEdit(Text);
    Box->setPlaceholderText(Placeholder);
    Box->setFixedHeight(Height);
    make_prose_field(Box);
    return Box;
}

// A list of removable rows built from Records, with a button below that appends a row of
// an empty record.
template <class RowWidget, class Record>
QWidget* row_list(const QList<Record>& Records, const QString& ButtonText, DynamicRowsTable*& Table,
                  QPushButton*& AddButton) {
    // Table and AddButton are references to the caller's own pointers and are set here, so the
    // caller may use those members only after this call has returned. Record is deduced from the
    // list, while RowWidget has to be named by the caller and must be constructible from a Record.
    Table = new DynamicRowsTable;
    for (const Record& Each : Records) {
        Table->add_row(new RowWidget(Each));
    }
    // Each press makes a fresh row from a default record. Until its deciding boxes are filled,
    // kept_rows skips it, so pressing the button by itself adds nothing to the saved list.
    AddButton = Table->make_add_button(ButtonText, [] { return new RowWidget(Record{}); });
    return _stacked({Table, AddButton});
}

// The records of the rows whose deciding boxes are not blank, in display order.
template <class RowWidget, class Record>
QList<Record> kept_rows(const DynamicRowsTable* Table) {
    // RowWidget must be the type the table was filled with in row_list: the static_cast below is
    // not checked at run time. Record appears in the return type alone, so it cannot be deduced
    // and callers name both types.
    QList<Record> Records;
    for (QWidget* Widget : Table->row_widgets()) {
        const auto* Row = static_cast<const RowWidget*>(Widget);
        if (!Row->is_blank()) {
            Records.append(Row->to_model());
        }
    }
    return Records;
}

// The values are set while the field is being built, before the constructor connects any change
// signal, so loading stored chips does not count as an edit.
ChipField* chip_field(const QString& Placeholder, const QStringList& Values) {
    auto* Field = new ChipField(Placeholder);
    Field->set_values(Values);
    return Field;
}

}  // namespace

// Compares the compiled organisation text with its own share of the budget, not with the full
// prompt, which is shown for information. With 300 tokens allowed, 300 is still within budget and
// gets the tick, while 301 gets the warning. The verdict is also returned as a flag, so that the
// caller can colour the label without parsing the text.
TokenMeter token_meter(int CompiledTokens, const PromptBudget& Budget, int FullPromptTokens,
                       const QStringList& Trimmed) {
    TokenMeter Meter;
    Meter.IsWithinBudget = CompiledTokens <= Budget.Organisation();
    Meter.Text = QStringLiteral("About you: %1 / %2 tokens %3")
                     .arg(CompiledTokens)
                     .arg(Budget.Organisation())
                     .arg(Meter.IsWithinBudget ? QStringLiteral("\u2714") : QStringLiteral("\u26A0 over budget")) +
                 METER_SEPARATOR + QStringLiteral("grant call gets %1").arg(Budget.GrantCall) + METER_SEPARATOR +
                 QStringLiteral("full prompt %1 tokens").arg(FullPromptTokens);
    // The part naming the dropped fields appears only when something was dropped, so an untrimmed
    // profile gets three parts and a trimmed one four.
    if (!Trimmed.isEmpty()) {
        Meter.Text += METER_SEPARATOR + QStringLiteral("left out: ") + Trimmed.join(QStringLiteral(", "));
    }
    return Meter;
}

// Joins the dropped fields in the order given, so two entries A and B read "A, B". An empty list
// gets a sentence of its own, which keeps the label from going blank and leaving the reader unsure
// whether the check ran.
QString trim_report(const QStringList& Trimmed) {
    if (Trimmed.isEmpty()) {
        return QStringLiteral("Everything in your profile fitted inside the budget.");
    }
    // No control here reorders the field groups, so the advice is to shorten them.
    return QStringLiteral("Left out to stay inside the budget: ") + Trimmed.join(QStringLiteral(", ")) +
           QStringLiteral(". Shorten these fields so the ones that matter most fit. Where you work is never left out.");
}

// The order of this table is a contract. The constructor adds one rail row per entry and must call
// the pane builders in the same sequence, because the rail's row number is used directly as the
// stack index, and _relabel_rail looks entries up by row. The keys are used as well: _add_pane
// finds its title by key and _rail_annotations files its notes under them. A new page therefore
// needs an entry here and a builder call at the same position. The list is built on the first call
// and shared afterwards.
const QList<PreferencesPane>& AIPreferencesDialog::_panes() {
    static const QList<PreferencesPane> Panes = {
        {"voice", QStringLiteral("\U0001F5E3"), "Voice", QStringLiteral("Voice & audience"),
         QStringLiteral("Who the proposal is written for, and how strongly it argues.")},
        {"language", QStringLiteral("\U0001F310"), "Language", QStringLiteral("Language & locale"),
         QStringLiteral("Output language, spelling, and the styles of numbers, dates and currency.")},
        {"structure", QStringLiteral("\U0001F4D0"), "Structure", QStringLiteral("Structure & length"),
         QStringLiteral("How long a section runs and how it is broken up \u2014 with per-section overrides below.")},
        {"vocabulary", QStringLiteral("\U0001F524"), "Vocabulary", QStringLiteral("Vocabulary"),
         QStringLiteral("Words to use, words to avoid, and acronyms to expand on first use.")},
        {"facts", QStringLiteral("\U0001F4CC"), "Facts", QStringLiteral("Grounding facts"),
         QStringLiteral("The biggest quality lever on this screen. A generic draft is almost always a profile that "
                        "never filled this in.")},
        {"guardrails", QStringLiteral("\U0001F6E1"), "Guardrails", QStringLiteral("Guardrails"),
         QStringLiteral("What the model is never allowed to do. Shown so you can see it is on.")},
        {"model", QStringLiteral("\u2699"), "Model", QStringLiteral("Model & runtime"),
         QStringLiteral("How the local model is driven. Safe to leave alone.")},
        {"preview", QStringLiteral("\U0001F441"), "Preview", QStringLiteral("Preview"),
         QStringLiteral(
             "What leaves this application when you press \u26A1 Generate. No grant call is linked here, so "
             "the call itself is shown as a placeholder \u2014 it is filled in from Call Intake, and it gets "
             "the largest share of the prompt.")},
    };
    return Panes;
}

// The order of the steps matters: rail and stack first, since the builders add pages to the stack,
// then the footer with the meter label, then the change signals, which need the finished controls
// as senders, and last the first refresh, which writes to nearly all of these widgets.
AIPreferencesDialog::AIPreferencesDialog(const NGOProfile& Profile, QWidget* Parent)
    : ProfileEditDialog(Parent), _profile(Profile) {
    setWindowTitle(QStringLiteral("\U0001F916 Edit: AI Writing Preferences"));
    setMinimumWidth(MINIMUM_WIDTH);
    resize(OPENING_WIDTH, OPENING_HEIGHT);
    // The regional styles still at the program's defaults show the organisation's own.
    const AIWritingPreferences Preferences = with_country_defaults(
        _profile.AIPreferences, country_for_profile(_profile, LocaleService::instance().region()));

    auto* RootLayout = new QVBoxLayout(this);
    auto* Header = new QLabel(QStringLiteral("\U0001F916 AI Writing Preferences"));
    Header->setStyleSheet(QStringLiteral("font-size:%1px; font-weight:600;").arg(FONTS["medium"]));
    RootLayout->addWidget(Header);

    auto* Body = new QHBoxLayout;
    Body->setSpacing(BODY_SPACING);
    _rail = new QListWidget;
    _rail->setAccessibleName(QStringLiteral("Preference pages"));
    // Opens expanded. _relabel_rail judges by this width whether to write labels, so it must be
    // set before the first refresh. From then on resizeEvent chooses between the two widths.
    _rail->setFixedWidth(RAIL_EXPANDED_WIDTH);
    _rail->setFrameShape(QFrame::NoFrame);
    // A row whose note does not fit beside its label wraps rather than scrolling the rail.
    _rail->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _rail->setWordWrap(true);
    // An icon alone in the narrow rail is drawn whole, never as an ellipsis.
    _rail->setTextElideMode(Qt::ElideNone);
    _rail->setStyleSheet(QStringLiteral("QListWidget{background-color:") + PALETTE["chip"] +
                         QStringLiteral("; border-radius:6px; padding:4px;}QListWidget::item{padding:7px 8px; "
                                        "border-radius:5px; color:") +
                         PALETTE["text"] + QStringLiteral(";}QListWidget::item:selected{background-color:") +
                         PALETTE["accent_soft"] + QStringLiteral("; color:") + COLORS["accent_alt"] +
                         QStringLiteral("; font-weight:600;}"));
    _stack = new QStackedWidget;
    _stack->setObjectName(QStringLiteral("PreferencesPanes"));
    Body->addWidget(_rail);
    Body->addWidget(_stack, 1);
    RootLayout->addLayout(Body, 1);

    // Each call appends one page to the stack, so the sequence of these eight calls gives the
    // pages their indexes and must follow _panes(). Swapping two of them would make a rail row
    // open its neighbour's page.
    _build_voice_pane(Preferences);
    _build_language_pane(Preferences);
    _build_structure_pane(Preferences);
    _build_vocabulary_pane(Preferences);
    _build_facts_pane(Preferences);
    _build_guardrails_pane(Preferences);
    _build_model_pane(Preferences);
    _build_preview_pane();

    // The key is stored in the item because the visible text is rewritten on each refresh and
    // cannot identify the page. The tooltip is never rewritten, so it still gives the page's name
    // when the narrow rail shows icons alone.
    for (const PreferencesPane& Pane : _panes()) {
        auto* Item = new QListWidgetItem(Pane.Icon + QStringLiteral("  ") + Pane.RailLabel);
        Item->setData(Qt::UserRole, Pane.Key);
        Item->setToolTip(Pane.RailLabel);
        _rail->addItem(Item);
    }
    // Connected before the first row is selected, so that the selection below already goes through
    // the stack.
    connect(_rail, &QListWidget::currentRowChanged, _stack, &QStackedWidget::setCurrentIndex);
    _rail->setCurrentRow(0);

    auto* UsedIn = new QLabel(USED_IN_TEXT);
    UsedIn->setWordWrap(true);
    UsedIn->setStyleSheet(
        QStringLiteral("color:%1; font-size:%2px; margin-top:6px;").arg(COLORS["accent_alt"]).arg(FONTS["small"]));
    RootLayout->addWidget(UsedIn);

    auto* Footer = new QHBoxLayout;
    _token_meter_label = new QLabel;
    _token_meter_label->setObjectName(QStringLiteral("TokenMeter"));
    _token_meter_label->setWordWrap(true);
    _cancel_button = make_button(QStringLiteral("\u2716 Cancel"), QStringLiteral("ghost"));
    _cancel_button->setObjectName(QStringLiteral("CancelButton"));
    _save_button = make_button(QStringLiteral("\U0001F4BE Save"), QStringLiteral("primary"));
    _save_button->setObjectName(QStringLiteral("SaveButton"));
    Footer->addWidget(_token_meter_label, 1);
    Footer->addWidget(_cancel_button);
    Footer->addWidget(_save_button);
    make_default(_save_button);
    connect(_cancel_button, &QPushButton::clicked, this, &QDialog::reject);
    connect(_save_button, &QPushButton::clicked, this, &AIPreferencesDialog::on_save_clicked);
    RootLayout->addLayout(Footer);

    _preview_timer = new QTimer(this);
    _preview_timer->setObjectName(QStringLiteral("PreviewTimer"));
    // Starting a single-shot timer that is already running restarts it. Typing ten letters in
    // quick succession therefore causes one refresh, PREVIEW_DEBOUNCE_MS after the last letter,
    // rather than ten prompt builds.
    _preview_timer->setSingleShot(true);
    _preview_timer->setInterval(PREVIEW_DEBOUNCE_MS);
    connect(_preview_timer, &QTimer::timeout, this, &AIPreferencesDialog::_refresh_preview);
    // Whatever a signal carries, it only restarts the countdown.
    for (const ChangeSignal& Each : _change_signals()) {
        // The string form of connect is needed here because the table holds signals of different
        // widget classes as text. Qt lets the slot take fewer arguments than the signal, so
        // valueChanged(int) and toggled(bool) can both drive start().
        connect(Each.Sender, Each.Signal, _preview_timer, SLOT(start()));
    }

    // Runs directly instead of through the timer, so the meter, the rail notes and the previews
    // are already filled when the dialog first appears.
    _refresh_preview();
}

// Takes title and description from the table entry with this key, lets BuildFields add the
// controls, and appends the page to the stack. The key does not decide the position: that comes
// from the order of the calls. BuildFields runs before this returns, which is what allows the
// builders' lambdas to capture Preferences by reference, and it must not be stored for later.
QVBoxLayout* AIPreferencesDialog::_add_pane(const QString& Key, const PaneFiller& BuildFields, bool AddStretch) {
    const auto& Panes = _panes();
    const auto Found =
        std::find_if(Panes.begin(), Panes.end(), [&Key](const PreferencesPane& Pane) { return Pane.Key == Key; });
    // Key has to be one of the keys in _panes(). The assertion is compiled out of release builds,
    // and the lines below use the entry without another test.
    Q_ASSERT(Found != Panes.end());
    auto [Page, Fields] = _pane(Found->Title, Found->Description);
    BuildFields(Fields);
    // The stretch takes up the spare height so that short pages keep their controls at the top.
    // The preview page passes false because its tabs are meant to fill that height themselves.
    if (AddStretch) {
        Fields->addStretch(1);
    }
    _stack->addWidget(Page);
    return Fields;
}

void AIPreferencesDialog::_build_voice_pane(const AIWritingPreferences& Preferences) {
    _add_pane(QStringLiteral("voice"), [this, &Preferences](QVBoxLayout* Fields) {
        Fields->addWidget(
            _locked_note(QStringLiteral("The AI always writes as the editor-in-chief of your grant proposals, in "
                                        "precise, formal, plain English. This never changes.")));
        // The stored text selects the entry and the chosen text is what gets read back, so these
        // choices save words, not list positions. Reordering an option list leaves stored records
        // intact, whereas rewording an option changes what is stored.
        _reader_choice = _choice(AI_READERS, Preferences.Reader);
        _reader_choice->setObjectName(QStringLiteral("ReaderChoice"));
        Fields->addWidget(_labeled(QStringLiteral("Reader"), _reader_choice));
        _tone_choice = _choice(AI_TONES, Preferences.Tone);
        _tone_choice->setObjectName(QStringLiteral("ToneChoice"));
        _claim_strength_choice = _choice(AI_CLAIM_STRENGTHS, Preferences.ClaimStrength);
        _claim_strength_choice->setObjectName(QStringLiteral("ClaimStrengthChoice"));
        Fields->addWidget(_row({_labeled(QStringLiteral("Target tone"), _tone_choice),
                                _labeled(QStringLiteral("Claim strength"), _claim_strength_choice)}));
        _narrative_voice_choice = _choice(AI_NARRATIVE_VOICES, Preferences.NarrativeVoice);
        _narrative_voice_choice->setObjectName(QStringLiteral("NarrativeVoiceChoice"));
        _sentence_length_choice = _choice(AI_SENTENCE_LENGTHS, Preferences.SentenceLength);
        _sentence_length_choice->setObjectName(QStringLiteral("SentenceLengthChoice"));
        Fields->addWidget(_row({_labeled(QStringLiteral("Refer to us as"), _narrative_voice_choice),
                                _labeled(QStringLiteral("Sentence length"), _sentence_length_choice)}));
        _jargon_choice = _choice(AI_JARGON_LEVELS, Preferences.JargonLevel);
        _jargon_choice->setObjectName(QStringLiteral("JargonChoice"));
        Fields->addWidget(_labeled(QStringLiteral("Jargon level"), _jargon_choice));
        // Left empty here. _refresh_preview writes the sentence from the draft's tone, language
        // and reader, so it follows edits made on the language page too.
        _voice_effect_label = new QLabel;
        _voice_effect_label->setObjectName(QStringLiteral("VoiceEffect"));
        _voice_effect_label->setWordWrap(true);
        _voice_effect_label->setStyleSheet(
            QStringLiteral("color:%1; font-size:%2px; background:%3; border-radius:4px; padding:8px;")
                .arg(PALETTE["muted"])
                .arg(FONTS["small"])
                .arg(PALETTE["chip"]));
        Fields->addWidget(_voice_effect_label);
    });
}

void AIPreferencesDialog::_build_language_pane(const AIWritingPreferences& Preferences) {
    _add_pane(QStringLiteral("language"), [this, &Preferences](QVBoxLayout* Fields) {
        // Free text rather than a list, so any language can be entered. Outer blanks are removed
        // and an empty box is replaced only when the draft is read, which leaves the box alone
        // while someone is typing.
        _language_input = new QLineEdit(Preferences.Language);
        _language_input->setObjectName(QStringLiteral("LanguageInput"));
        _english_variant_choice = _choice(AI_ENGLISH_VARIANTS, Preferences.EnglishVariant);
        _english_variant_choice->setObjectName(QStringLiteral("EnglishVariantChoice"));
        Fields->addWidget(_row({_labeled(QStringLiteral("Output language"), _language_input),
                                _labeled(QStringLiteral("English variant"), _english_variant_choice)}));
        _spelling_choice = _choice(AI_SPELLINGS, Preferences.Spelling);
        _spelling_choice->setObjectName(QStringLiteral("SpellingChoice"));
        Fields->addWidget(_labeled(QStringLiteral("Spelling"), _spelling_choice));
        _number_format_choice = _choice(AI_NUMBER_FORMATS, Preferences.NumberFormat);
        _number_format_choice->setObjectName(QStringLiteral("NumberFormatChoice"));
        Fields->addWidget(_labeled(QStringLiteral("Number format"), _number_format_choice));
        _date_format_choice = _choice(AI_DATE_FORMATS, Preferences.DateFormat);
        _date_format_choice->setObjectName(QStringLiteral("DateFormatChoice"));
        Fields->addWidget(_labeled(QStringLiteral("Date format"), _date_format_choice));
        // Shown with the organisation's own money; a stored style is known by its first word.
        const QStringList CurrencyStyles = _currency_styles();
        // Selects by kind, not by full text, because the options carry the organisation's own
        // currency and the stored text may name another one. A stored style beginning with "Code"
        // selects entry 1; anything else, an empty text included, selects entry 0. The next save
        // then stores the text shown. The match is case-sensitive and relies on ai_currency_styles
        // keeping its code style second.
        const bool IsCode = Preferences.CurrencyStyle.startsWith(QStringLiteral("Code"));
        _currency_style_choice = _choice(CurrencyStyles, CurrencyStyles.at(IsCode ? 1 : 0));
        _currency_style_choice->setObjectName(QStringLiteral("CurrencyStyleChoice"));
        Fields->addWidget(_labeled(QStringLiteral("Currency"), _currency_style_choice));
        // Only the spelling is corrected after a reply; the other styles are stored.
        Fields->addWidget(_locked_note(QStringLiteral(
            "The app corrects -ise/-ize spelling after the model replies, so it costs no context. The English "
            "variant and the number, date and currency styles are saved with your preferences; drafts are not "
            "rewritten to them.")));
    });
}

// Looks up the currency of the organisation's country first. If that country has no row in the
// currency table, the symbol and code of the running locale are used instead, so the choice always
// has styles to offer.
QStringList AIPreferencesDialog::_currency_styles() const {
    const LocaleService& Locale = LocaleService::instance();
    const QString Country = country_for_profile(_profile, Locale.region());
    if (const CurrencyRow* Row = find_row_by_territory_name(Country)) {
        return ai_currency_styles(Row->Symbol.toString(), Row->CurrencyCode.toString());
    }
    return ai_currency_styles(Locale.currency_symbol(), Locale.currency_code());
}

void AIPreferencesDialog::_build_structure_pane(const AIWritingPreferences& Preferences) {
    _add_pane(QStringLiteral("structure"), [this, &Preferences](QVBoxLayout* Fields) {
        // Each spin is limited only by its own range. Nothing here moves one when the other
        // changes, so a minimum of 400 beside a target of 300 can be entered, and validate() is
        // what holds it back.
        _min_words_spin = _spin(MIN_WORDS_FLOOR, MAX_MIN_WORDS, Preferences.MinWords, WORDS_STEP);
        _min_words_spin->setObjectName(QStringLiteral("MinWords"));
        _target_words_spin = _spin(MIN_WORDS_FLOOR, MAX_TARGET_WORDS, Preferences.TargetWords, WORDS_STEP);
        _target_words_spin->setObjectName(QStringLiteral("TargetWords"));
        Fields->addWidget(_row({_labeled(QStringLiteral("Minimum words per section"), _min_words_spin),
                                _labeled(QStringLiteral("Target words"), _target_words_spin)}));
        Fields->addWidget(note_label(QStringLiteral(
            "Above about 350 words a section relies on the AI to reach the minimum. When the AI is unavailable, the "
            "offline draft comes back as long as your profile supports rather than padded out.")));
        _min_paragraphs_spin = _spin(1, MAX_PARAGRAPHS, Preferences.MinParagraphs);
        _min_paragraphs_spin->setObjectName(QStringLiteral("MinParagraphs"));
        _max_paragraphs_spin = _spin(1, MAX_PARAGRAPHS, Preferences.MaxParagraphs);
        _max_paragraphs_spin->setObjectName(QStringLiteral("MaxParagraphs"));
        _min_sentences_spin = _spin(1, MAX_MIN_SENTENCES, Preferences.MinSentencesPerParagraph);
        _min_sentences_spin->setObjectName(QStringLiteral("MinSentences"));
        _max_sentences_spin = _spin(1, MAX_SENTENCES, Preferences.MaxSentencesPerParagraph);
        _max_sentences_spin->setObjectName(QStringLiteral("MaxSentences"));
        Fields->addWidget(_row({_labeled(QStringLiteral("Paragraphs (min)"), _min_paragraphs_spin),
                                _labeled(QStringLiteral("Paragraphs (max)"), _max_paragraphs_spin),
                                _labeled(QStringLiteral("Sentences/para (min)"), _min_sentences_spin),
                                _labeled(QStringLiteral("Sentences/para (max)"), _max_sentences_spin)}));
        _list_marker_choice = _choice(AI_LIST_MARKERS, Preferences.ListMarker);
        _list_marker_choice->setObjectName(QStringLiteral("ListMarkerChoice"));
        _heading_echo_checkbox = new QCheckBox(QStringLiteral("Let the model repeat the section heading"));
        _heading_echo_checkbox->setObjectName(QStringLiteral("HeadingEchoCheckbox"));
        _heading_echo_checkbox->setChecked(Preferences.AllowHeadingEcho);
        // The blank label gives the checkbox the same labelled shape as the choice beside it, so
        // the two can share one row.
        Fields->addWidget(_row({_labeled(QStringLiteral("List marker"), _list_marker_choice),
                                _labeled(QStringLiteral(" "), _heading_echo_checkbox)}));
        auto* MatrixHeading = new QLabel(QStringLiteral("Per-section rules"));
        MatrixHeading->setStyleSheet(QStringLiteral("font-weight:600; margin-top:6px;"));
        Fields->addWidget(MatrixHeading);
        Fields->addWidget(
            note_label(QStringLiteral("Anything left on (default) uses the settings above. Sections you "
                                      "have never touched keep the behaviour they have always had.")));
        // Receives the whole record, not just the rules. Its rules are read back through
        // to_model() in _draft_preferences, and it lists its own change signals, since its
        // controls are not members of this dialog.
        _section_rule_matrix = new SectionRuleMatrix(Preferences);
        _section_rule_matrix->setObjectName(QStringLiteral("SectionRuleMatrix"));
        Fields->addWidget(_section_rule_matrix);
    });
}

void AIPreferencesDialog::_build_vocabulary_pane(const AIWritingPreferences& Preferences) {
    _add_pane(QStringLiteral("vocabulary"), [this, &Preferences](QVBoxLayout* Fields) {
        _preferred_terms_chip_field =
            chip_field(QStringLiteral("Add preferred term\u2026"), Preferences.PreferredTerms);
        _preferred_terms_chip_field->setObjectName(QStringLiteral("PreferredTerms"));
        Fields->addWidget(_labeled(QStringLiteral("Preferred terms (AI must use)"), _preferred_terms_chip_field));
        Fields->addWidget(
            _labeled(QStringLiteral("Banned words/phrases (swapped out after the model replies)"),
                     row_list<BannedTermRowWidget>(Preferences.BannedTerms, QStringLiteral("\uFF0B Add banned term"),
                                                   _banned_terms_table, _add_banned_term_button)));
        // The two members point at widgets only from here on, since row_list assigned them during
        // the call above. The same order holds for the other row tables.
        _banned_terms_table->setObjectName(QStringLiteral("BannedTerms"));
        _add_banned_term_button->setObjectName(QStringLiteral("AddBannedTermButton"));
        Fields->addWidget(
            _labeled(QStringLiteral("Acronyms (expanded on first use only)"),
                     row_list<GlossaryRowWidget>(Preferences.Glossary, QStringLiteral("\uFF0B Add acronym"),
                                                 _glossary_table, _add_glossary_button)));
        _glossary_table->setObjectName(QStringLiteral("Glossary"));
        _add_glossary_button->setObjectName(QStringLiteral("AddGlossaryButton"));
    });
}

void AIPreferencesDialog::_build_facts_pane(const AIWritingPreferences& Preferences) {
    _add_pane(QStringLiteral("facts"), [this, &Preferences](QVBoxLayout* Fields) {
        // Programmes and proof points are row tables because each entry has several parts.
        // Figures, partners and names to leave out are single texts, so chips are enough for them.
        Fields->addWidget(
            _labeled(QStringLiteral("Flagship programmes"),
                     row_list<ProgrammeRowWidget>(Preferences.Programmes, QStringLiteral("\uFF0B Add programme"),
                                                  _programmes_table, _add_programme_button)));
        _programmes_table->setObjectName(QStringLiteral("Programmes"));
        _add_programme_button->setObjectName(QStringLiteral("AddProgrammeButton"));
        Fields->addWidget(
            _labeled(QStringLiteral("Proof points (a claim and the figure behind it)"),
                     row_list<ProofPointRowWidget>(Preferences.ProofPoints, QStringLiteral("\uFF0B Add proof point"),
                                                   _proof_points_table, _add_proof_point_button)));
        _proof_points_table->setObjectName(QStringLiteral("ProofPoints"));
        _add_proof_point_button->setObjectName(QStringLiteral("AddProofPointButton"));
        _approved_figures_chip_field =
            chip_field(QStringLiteral("Add a figure the AI may quote\u2026"), Preferences.ApprovedFigures);
        _approved_figures_chip_field->setObjectName(QStringLiteral("ApprovedFigures"));
        Fields->addWidget(_labeled(QStringLiteral("Approved figures (leave empty to allow any number)"),
                                   _approved_figures_chip_field));
        _nameable_partners_chip_field =
            chip_field(QStringLiteral("Add a partner we may name\u2026"), Preferences.NameablePartners);
        _nameable_partners_chip_field->setObjectName(QStringLiteral("NameablePartners"));
        Fields->addWidget(_labeled(QStringLiteral("Partners the AI may name"), _nameable_partners_chip_field));
        _do_not_mention_chip_field =
            chip_field(QStringLiteral("Add a name to keep out of drafts\u2026"), Preferences.DoNotMention);
        _do_not_mention_chip_field->setObjectName(QStringLiteral("DoNotMention"));
        Fields->addWidget(_labeled(QStringLiteral("Never mention (removed from drafts)"), _do_not_mention_chip_field));
        // Shown exactly as stored. Leading and trailing blanks are removed when the draft is read,
        // so a box holding only spaces or line breaks is saved as empty.
        _extra_facts_edit = plain_text_box(
            Preferences.ExtraFacts, QStringLiteral("Extra facts the model should know\u2026"), EXTRA_FACTS_HEIGHT);
        _extra_facts_edit->setObjectName(QStringLiteral("ExtraFacts"));
        Fields->addWidget(_labeled(QStringLiteral("Extra facts for AI"), _extra_facts_edit));
        _style_exemplar_edit = plain_text_box(Preferences.StyleExemplar,
                                              QStringLiteral("Paste a paragraph of your own past writing \u2014 the AI "
                                                             "copies its VOICE, not its facts\u2026"),
                                              STYLE_EXEMPLAR_HEIGHT);
        _style_exemplar_edit->setObjectName(QStringLiteral("StyleExemplar"));
        Fields->addWidget(_labeled(QStringLiteral("Style exemplar"), _style_exemplar_edit));
    });
}

void AIPreferencesDialog::_build_guardrails_pane(const AIWritingPreferences& Preferences) {
    _add_pane(QStringLiteral("guardrails"), [this, &Preferences](QVBoxLayout* Fields) {
        // The locked notes on this page are plain explanations: they have no member, are never
        // read back and have no part in the draft.
        Fields->addWidget(
            _locked_note(QStringLiteral("Never invents statistics, beneficiary numbers, dates or budget figures.")));
        Fields->addWidget(
            _locked_note(QStringLiteral("Never changes a number, amount, percentage or proper name you "
                                        "wrote \u2014 checked digit by digit before any AI rewrite is "
                                        "accepted.")));
        Fields->addWidget(
            _locked_note(QStringLiteral("Refuses anything outside grant writing, and is filtered for "
                                        "unsafe content on the way in and on the way out.")));
        _dignity_checkbox = new QCheckBox(
            QStringLiteral("Write about the people we serve with dignity (participants, not passive recipients)"));
        _dignity_checkbox->setObjectName(QStringLiteral("DignityCheckbox"));
        _dignity_checkbox->setChecked(Preferences.UseDignityLanguage);
        Fields->addWidget(_dignity_checkbox);
        // Shows a rule rather than a setting. It is ticked and disabled whatever the record holds,
        // _draft_preferences writes true without reading it, and it is absent from _change_signals
        // because it cannot change.
        _child_health_checkbox = new QCheckBox(
            QStringLiteral("Never name an individual child or beneficiary, and never give personal health details"));
        _child_health_checkbox->setObjectName(QStringLiteral("ChildHealthCheckbox"));
        _child_health_checkbox->setChecked(true);
        _child_health_checkbox->setEnabled(false);
        _child_health_checkbox->setToolTip(QStringLiteral("Always on \u2014 this one cannot be turned off."));
        Fields->addWidget(_child_health_checkbox);
    });
}

void AIPreferencesDialog::_build_model_pane(const AIWritingPreferences& Preferences) {
    _add_pane(QStringLiteral("model"), [this, &Preferences](QVBoxLayout* Fields) {
        _creativity_choice = _choice(AI_CREATIVITY_LEVELS, Preferences.Creativity);
        _creativity_choice->setObjectName(QStringLiteral("CreativityChoice"));
        Fields->addWidget(_labeled(QStringLiteral("Creativity"), _creativity_choice));
        _on_failure_choice = _choice(AI_ON_FAILURE, Preferences.OnFailure);
        _on_failure_choice->setObjectName(QStringLiteral("OnFailureChoice"));
        Fields->addWidget(_labeled(QStringLiteral("If the model fails"), _on_failure_choice));
        // A record that never set its own allowance (0, or the old default of 800) shows
        // the largest one.
        const int StoredBudget = Preferences.TokenBudget == 0 ? IDENTITY_TOKENS : Preferences.TokenBudget;
        // A stored allowance above IDENTITY_TOKENS is brought down to that ceiling. The draft
        // takes its budget from this spin, so saving replaces a stored 0 with the number shown
        // here.
        _token_budget_spin =
            _spin(IDENTITY_FLOOR_TOKENS, IDENTITY_TOKENS, std::min(StoredBudget, IDENTITY_TOKENS), TOKEN_BUDGET_STEP);
        _token_budget_spin->setObjectName(QStringLiteral("TokenBudget"));
        Fields->addWidget(_labeled(QStringLiteral("Identity budget (tokens)"), _token_budget_spin));
        Fields->addWidget(
            _locked_note(QStringLiteral("Who you are gets a small, fixed share of the model's window. "
                                        "The grant call takes the rest \u2014 it is the part the model "
                                        "cannot guess.")));
        _lock_seed_checkbox =
            new QCheckBox(QStringLiteral("Reproducible drafts \u2014 same settings give the same text"));
        _lock_seed_checkbox->setObjectName(QStringLiteral("LockSeedCheckbox"));
        _lock_seed_checkbox->setChecked(Preferences.LockSeed);
        // Clamped while still 64 bits wide, and narrowed only afterwards. A stored seed of
        // 5000000000 becomes 2000000000 and a stored -7 becomes 0. Casting first would typically
        // keep just the low 32 bits and turn 5000000000 into 705032704, a different seed that
        // looks perfectly valid. 0 means that no seed was chosen, which validate() refuses when
        // reproducible drafts are on.
        const int StoredSeed = static_cast<int>(std::clamp<qint64>(Preferences.Seed, 0, MAX_SEED));
        _seed_spin = _spin(0, MAX_SEED, StoredSeed, 1, QStringLiteral("(auto)"));
        _seed_spin->setObjectName(QStringLiteral("Seed"));
        Fields->addWidget(
            _row({_labeled(QStringLiteral(" "), _lock_seed_checkbox), _labeled(QStringLiteral("Seed"), _seed_spin)}));
        Fields->addWidget(
            _locked_note(QStringLiteral("Creativity is stored as a setting, not as a number, so it keeps "
                                        "working if the model is ever upgraded.")));
    });
}

void AIPreferencesDialog::_build_preview_pane() {
    _add_pane(
        QStringLiteral("preview"),
        [this](QVBoxLayout* Fields) {
            _preview_tabs = new QTabWidget;
            _preview_tabs->setObjectName(QStringLiteral("PreviewTabs"));
            _system_prompt_preview = _readonly_monospace();
            _system_prompt_preview->setObjectName(QStringLiteral("SystemPromptPreview"));
            _system_prompt_preview->setAccessibleName(QStringLiteral("System prompt"));
            _preview_tabs->addTab(_system_prompt_preview, QStringLiteral("System prompt"));
            // The user prompt has a page of its own because it depends on a section and needs the
            // section box above it. The choice made here also reaches the request tab, whose
            // temperature and user message depend on the section, while the system prompt is built
            // without one.
            auto* UserPage = new QWidget;
            auto* UserLayout = new QVBoxLayout(UserPage);
            UserLayout->setContentsMargins(0, PREVIEW_TAB_TOP_MARGIN, 0, 0);
            _preview_section_combo = new QComboBox;
            _preview_section_combo->setObjectName(QStringLiteral("PreviewSectionCombo"));
            _preview_section_combo->setAccessibleName(QStringLiteral("Section of the user prompt"));
            // The names go in before the box is connected below. The first item added becomes
            // current and emits currentTextChanged, and a refresh at that moment would write to
            // the token meter label, which the constructor creates only after all the pages.
            _preview_section_combo->addItems(_section_names_for_rules());
            UserLayout->addWidget(_labeled(QStringLiteral("Section"), _preview_section_combo));
            _user_prompt_preview = _readonly_monospace();
            _user_prompt_preview->setObjectName(QStringLiteral("UserPromptPreview"));
            _user_prompt_preview->setAccessibleName(QStringLiteral("User prompt"));
            UserLayout->addWidget(_user_prompt_preview, 1);
            _preview_tabs->addTab(UserPage, QStringLiteral("User prompt"));
            _request_json_preview = _readonly_monospace();
            _request_json_preview->setObjectName(QStringLiteral("RequestJsonPreview"));
            _request_json_preview->setAccessibleName(QStringLiteral("Request JSON"));
            _preview_tabs->addTab(_request_json_preview, QStringLiteral("Request JSON"));
            Fields->addWidget(_preview_tabs, 1);
            // Stays empty until the first refresh fills it from the same list of dropped fields
            // that the token meter names.
            _trim_report_label = new QLabel;
            _trim_report_label->setObjectName(QStringLiteral("TrimReport"));
            _trim_report_label->setWordWrap(true);
            _trim_report_label->setStyleSheet(muted_small_style());
            Fields->addWidget(_trim_report_label);
            // The section choice is one deliberate pick: it refreshes at once.
            connect(_preview_section_combo, &QComboBox::currentTextChanged, this, [this] { _refresh_preview(); });
        },
        false);
}

// Lists the senders and signals that make the preview stale. A new control on any page has to be
// added here, or its edits will show up only at the next refresh caused by something else. The
// controls must already exist, so this is called after all the panes are built. The section box of
// the preview is left out because it refreshes without the delay.
QList<ChangeSignal> AIPreferencesDialog::_change_signals() const {
    // These are texts that Qt matches against the sender's class at run time. A misspelt signal
    // still compiles, and shows itself only as a warning when connect runs and as a control that
    // does not refresh the preview.
    const char* CHOICE = SIGNAL(Changed());
    const char* CHIPS = SIGNAL(ValuesChanged());
    const char* REMOVED = SIGNAL(RowRemoved());
    const char* CLICKED = SIGNAL(clicked());
    const char* VALUE = SIGNAL(valueChanged(int));
    const char* TOGGLED = SIGNAL(toggled(bool));
    // The signature without arguments fits the two multi-line boxes. The single-line language box
    // emits textChanged(QString), so its entry below spells out its own signature.
    const char* TEXT = SIGNAL(textChanged());
    QList<ChangeSignal> Signals = {
        // Voice
        {_tone_choice, CHOICE},
        {_reader_choice, CHOICE},
        {_narrative_voice_choice, CHOICE},
        {_claim_strength_choice, CHOICE},
        {_sentence_length_choice, CHOICE},
        {_jargon_choice, CHOICE},
        // Language
        {_language_input, SIGNAL(textChanged(QString))},
        {_english_variant_choice, CHOICE},
        {_spelling_choice, CHOICE},
        {_number_format_choice, CHOICE},
        {_date_format_choice, CHOICE},
        {_currency_style_choice, CHOICE},
        // Structure
        {_min_words_spin, VALUE},
        {_target_words_spin, VALUE},
        {_min_paragraphs_spin, VALUE},
        {_max_paragraphs_spin, VALUE},
        {_min_sentences_spin, VALUE},
        {_max_sentences_spin, VALUE},
        {_list_marker_choice, CHOICE},
        {_heading_echo_checkbox, TOGGLED},
        // Vocabulary
        {_preferred_terms_chip_field, CHIPS},
        {_banned_terms_table, REMOVED},
        {_add_banned_term_button, CLICKED},
        {_glossary_table, REMOVED},
        {_add_glossary_button, CLICKED},
        // Facts
        {_programmes_table, REMOVED},
        {_add_programme_button, CLICKED},
        {_proof_points_table, REMOVED},
        {_add_proof_point_button, CLICKED},
        {_approved_figures_chip_field, CHIPS},
        {_nameable_partners_chip_field, CHIPS},
        {_do_not_mention_chip_field, CHIPS},
        {_extra_facts_edit, TEXT},
        {_style_exemplar_edit, TEXT},
        // Guardrails
        {_dignity_checkbox, TOGGLED},
        // Model
        {_creativity_choice, CHOICE},
        {_on_failure_choice, CHOICE},
        {_token_budget_spin, VALUE},
        {_lock_seed_checkbox, TOGGLED},
        {_seed_spin, VALUE},
    };
    Signals.append(_section_rule_matrix->change_signals());
    return Signals;
}

// Returns the first problem found, or an empty text when there is none, so someone with two
// mistakes sees them one after the other. Equal values pass: a target of 350 with a minimum of 350
// is accepted, and 340 is not.
QString AIPreferencesDialog::validate() const {
    if (_target_words_spin->value() < _min_words_spin->value()) {
        return QStringLiteral("Target words cannot be lower than the minimum words per section.");
    }
    if (_max_paragraphs_spin->value() < _min_paragraphs_spin->value()) {
        return QStringLiteral("Maximum paragraphs cannot be lower than the minimum.");
    }
    if (_max_sentences_spin->value() < _min_sentences_spin->value()) {
        return QStringLiteral("Maximum sentences per paragraph cannot be lower than the minimum.");
    }
    // A locked seed of 0 is refused because 0 is the "(auto)" entry. With the lock off, 0 is a
    // normal value and passes.
    if (_lock_seed_checkbox->isChecked() && _seed_spin->value() == 0) {
        return QStringLiteral("Reproducible drafts need a seed. Enter any number, or turn the setting off.");
    }
    return QString();
}

// Starts from the full profile and replaces only the AI preferences, so the other profile fields
// keep the values the dialog was opened with. The name added beside the record says which field
// this dialog edits.
ProfileValues AIPreferencesDialog::get_values() const {
    NGOProfile Updated = _profile;
    Updated.AIPreferences = _draft_preferences();
    ProfileValues Values;
    Values.add(Updated, QStringLiteral("AIPreferences"));
    return Values;
}

// Reads the widgets into a new record without changing the stored one. The record starts from the
// type's defaults, not from the stored preferences, so a field that is not assigned here silently
// falls back to its default on the next save: a new preference needs a line here even if it has no
// control. Regional styles that the constructor filled in from the organisation's country are read
// back like any other choice, so saving stores them.
AIWritingPreferences AIPreferencesDialog::_draft_preferences() const {
    const AIWritingPreferences& Stored = _profile.AIPreferences;
    const QString Language = trim_unicode(_language_input->text());
    AIWritingPreferences Draft;
    Draft.Tone = _tone_choice->currentText();
    Draft.Reader = _reader_choice->currentText();
    Draft.NarrativeVoice = _narrative_voice_choice->currentText();
    Draft.ClaimStrength = _claim_strength_choice->currentText();
    Draft.SentenceLength = _sentence_length_choice->currentText();
    // Tested after trimming, so a box holding three spaces becomes "English", while " French "
    // becomes "French".
    Draft.Language = Language.isEmpty() ? ENGLISH : Language;
    Draft.EnglishVariant = _english_variant_choice->currentText();
    Draft.NumberFormat = _number_format_choice->currentText();
    Draft.DateFormat = _date_format_choice->currentText();
    Draft.CurrencyStyle = _currency_style_choice->currentText();
    Draft.MinWords = _min_words_spin->value();
    Draft.TargetWords = _target_words_spin->value();
    Draft.MinParagraphs = _min_paragraphs_spin->value();
    Draft.MaxParagraphs = _max_paragraphs_spin->value();
    Draft.MinSentencesPerParagraph = _min_sentences_spin->value();
    Draft.MaxSentencesPerParagraph = _max_sentences_spin->value();
    Draft.ListMarker = _list_marker_choice->currentText();
    Draft.AllowHeadingEcho = _heading_echo_checkbox->isChecked();
    Draft.PreferredTerms = _preferred_terms_chip_field->values();
    // Rows left blank are dropped here and not in the table, so an empty row stays on screen while
    // it is being filled in.
    Draft.BannedTerms = kept_rows<BannedTermRowWidget, BannedTerm>(_banned_terms_table);
    Draft.Glossary = kept_rows<GlossaryRowWidget, GlossaryEntry>(_glossary_table);
    Draft.JargonLevel = _jargon_choice->currentText();
    Draft.Spelling = _spelling_choice->currentText();
    Draft.ExtraFacts = trim_unicode(_extra_facts_edit->toPlainText());
    Draft.Programmes = kept_rows<ProgrammeRowWidget, FlagshipProgramme>(_programmes_table);
    Draft.ProofPoints = kept_rows<ProofPointRowWidget, ProofPoint>(_proof_points_table);
    Draft.ApprovedFigures = _approved_figures_chip_field->values();
    Draft.NameablePartners = _nameable_partners_chip_field->values();
    Draft.DoNotMention = _do_not_mention_chip_field->values();
    Draft.StyleExemplar = trim_unicode(_style_exemplar_edit->toPlainText());
    // No control on these pages edits this order, so it is copied from the stored record. Without
    // this line each save would reset it.
    Draft.FieldPriorityOrder = Stored.FieldPriorityOrder;
    Draft.UseDignityLanguage = _dignity_checkbox->isChecked();
    // A constant, not the checkbox's state, so a record that was stored with false is put right by
    // the next save.
    Draft.ProtectChildAndHealthData = true;
    // Copied for the same reason as the field order: the model page offers no choice of model.
    Draft.ModelProfileId = Stored.ModelProfileId;
    Draft.Creativity = _creativity_choice->currentText();
    Draft.TokenBudget = _token_budget_spin->value();
    Draft.LockSeed = _lock_seed_checkbox->isChecked();
    Draft.Seed = _seed_spin->value();
    Draft.OnFailure = _on_failure_choice->currentText();
    // Rules stored for sections the grid does not show are kept, so a save never loses them.
    Draft.SectionRules = section_rules_to_store(_section_rule_matrix->to_model(), Stored.SectionRules);
    return Draft;
}

// Builds everything from one draft, so the meter, the trim report, the rail notes and the three
// preview tabs describe the same settings. validate() is not consulted, which means the preview
// keeps working while a pair of limits is still contradictory, for instance halfway through
// raising both. The profile is copied before the draft is put in, so previewing never alters what
// the dialog was opened with.
void AIPreferencesDialog::_refresh_preview() {
    const AIWritingPreferences Preferences = _draft_preferences();
    NGOProfile PreviewProfile = _profile;
    PreviewProfile.AIPreferences = Preferences;
    // The split depends on the allowance and on whether the draft contains past work, so adding a
    // proof or changing the budget spin has to recompute it. The same split goes into both prompt
    // builds below, which keeps their counts comparable.
    const PromptBudget Budget = default_budget(Preferences.TokenBudget, has_past_work(Preferences));
    const RegionProfile Region = LocaleService::instance().region();
    // Two builds are needed. The report gives the organisation's part and the fields dropped from
    // it, which is what the budget limits; the full system prompt gives the total and the text for
    // the preview tab. No grant call is passed to either prompt builder, hence the nullopt
    // arguments here and below.
    const SystemPromptReport Report = compile_system_prompt_report(PreviewProfile, Budget, Region);
    const QString FullSystemPrompt = build_system_prompt(PreviewProfile, std::nullopt, Budget, true, Region);

    const TokenMeter Meter =
        token_meter(estimate_tokens(Report.PromptText), Budget, estimate_tokens(FullSystemPrompt), Report.TrimmedKeys);
    _token_meter_label->setText(Meter.Text);
    // The colour repeats the verdict already in the text, so the warning does not depend on colour
    // alone.
    _token_meter_label->setStyleSheet(QStringLiteral("color:%1; font-size:%2px;")
                                          .arg(Meter.IsWithinBudget ? PALETTE["ok"] : PALETTE["danger"])
                                          .arg(FONTS["small"]));
    _trim_report_label->setText(trim_report(Report.TrimmedKeys));
    // The tone is lower-cased because it stands in mid-sentence: a tone of "Formal" with the
    // language "English" reads "Tone: formal English".
    _voice_effect_label->setText(QStringLiteral("The model is told: \u201CTone: ") + lower_case(Preferences.Tone) +
                                 QStringLiteral(" ") + Preferences.Language +
                                 QStringLiteral(". You are writing for: ") + Preferences.Reader +
                                 QStringLiteral(".\u201D"));
    _relabel_rail(Preferences);

    _system_prompt_preview->setPlainText(FullSystemPrompt);
    const QString Chosen = _preview_section_combo->currentText();
    // Resolved once and passed to both the user prompt and the request, so the two tabs cannot
    // show different sections.
    const QString SectionName = Chosen.isEmpty() ? DEFAULT_PREVIEW_SECTION : Chosen;
    _user_prompt_preview->setPlainText(build_user_prompt(SectionName, PreviewProfile, std::nullopt));
    _request_json_preview->setPlainText(_request_json(Preferences, SectionName));
    // Emitted last, so that a listener finds all labels and previews already updated.
    emit PreviewRefreshed();
}

// Rewrites the text of each rail row from scratch, so an outdated note cannot linger. The rail's
// own width decides the form: a collapsed rail gets the icon alone, an expanded one the icon, the
// label and, where there is one, the note. A resize changes only the width and leaves the
// rewriting to the next refresh.
void AIPreferencesDialog::_relabel_rail(const AIWritingPreferences& Preferences) {
    const QMap<QString, QString> Notes = _rail_annotations(Preferences);
    const bool IsCollapsed = _rail->width() <= RAIL_COLLAPSED_WIDTH;
    for (int Row = 0; Row < _rail->count(); ++Row) {
        QListWidgetItem* Item = _rail->item(Row);
        const PreferencesPane& Pane = _panes().at(Row);
        // A page without an entry in the map yields an empty text, which is how pages such as
        // voice and preview end up with no note.
        const QString Note = Notes.value(Item->data(Qt::UserRole).toString());
        QString Text = Pane.Icon;
        if (!IsCollapsed) {
            Text += QStringLiteral("  ") + Pane.RailLabel;
            if (!Note.isEmpty()) {
                Text += QStringLiteral("   ") + Note;
            }
        }
        Item->setText(Text);
    }
}

// Counts how many kinds of entry are filled in, not how many entries there are. Five preferred
// terms and one banned term with no acronyms give "2/3", because each list adds at most 1. The
// totals 3 and 6 are written into the texts below, so adding another kind means changing both the
// sum and its total.
QMap<QString, QString> AIPreferencesDialog::_rail_annotations(const AIWritingPreferences& Preferences) {
    const int Vocabulary = int(!Preferences.PreferredTerms.isEmpty()) + int(!Preferences.BannedTerms.isEmpty()) +
                           int(!Preferences.Glossary.isEmpty());
    const int Facts = int(!Preferences.Programmes.isEmpty()) + int(!Preferences.ProofPoints.isEmpty()) +
                      int(!Preferences.ApprovedFigures.isEmpty()) + int(!Preferences.NameablePartners.isEmpty()) +
                      int(!trim_unicode(Preferences.ExtraFacts).isEmpty()) +
                      int(!trim_unicode(Preferences.StyleExemplar).isEmpty());
    // Counts the rules in the draft, including those kept for sections the grid does not show.
    // With 4 rules the note is "4 set"; with none it is empty, and the rail then shows the plain
    // label.
    const qsizetype Rules = Preferences.SectionRules.size();
    return {
        {QStringLiteral("vocabulary"), QStringLiteral("%1/3").arg(Vocabulary)},
        {QStringLiteral("facts"), QStringLiteral("%1/6").arg(Facts)},
        {QStringLiteral("structure"), Rules > 0 ? QStringLiteral("%1 set").arg(Rules) : QString()},
        {QStringLiteral("guardrails"), QStringLiteral("\U0001F512")},
    };
}

// Shows the shape of the request rather than a copy ready to send. The two prompts are replaced by
// pointers to their tabs, which keeps this tab short, and the context size by a note, since it
// depends on the machine.
QString AIPreferencesDialog::_request_json(const AIWritingPreferences& Preferences, const QString& SectionName) {
    JsonValue Options = JsonValue::object();
    // Asked for per section, so a section with a creativity rule of its own can show a different
    // temperature when the section box changes, even though no setting was edited.
    Options.insert(QStringLiteral("temperature"), creativity_temperature(Preferences.creativity_for(SectionName)));
    Options.insert(QStringLiteral("num_predict"), SECTION_NUM_PREDICT);
    Options.insert(QStringLiteral("num_ctx"), QStringLiteral("(from the machine's RAM profile)"));
    // The seed appears only when drafts are locked. A seed of 0 is shown as 1: the preview can
    // reach this state while the seed has not been entered yet, although validate() would refuse
    // to save it.
    if (Preferences.LockSeed) {
        Options.insert(QStringLiteral("seed"), Preferences.Seed != 0 ? Preferences.Seed : qint64(1));
    }
    JsonValue System = JsonValue::object();
    System.insert(QStringLiteral("role"), QStringLiteral("system"));
    System.insert(QStringLiteral("content"), QStringLiteral("(System prompt tab)"));
    JsonValue User = JsonValue::object();
    User.insert(QStringLiteral("role"), QStringLiteral("user"));
    User.insert(QStringLiteral("content"),
                QStringLiteral("(User prompt tab \u2014 ") + SectionName + QStringLiteral(")"));
    // An empty profile id means that no particular model was stored, so the program's own tag is
    // used.
    const QString ModelTag = Preferences.ModelProfileId.isEmpty() ? MODEL_TAG() : Preferences.ModelProfileId;
    JsonValue Payload = JsonValue::object();
    Payload.insert(QStringLiteral("model"), public_model_name(ModelTag));
    Payload.insert(QStringLiteral("stream"), false);
    Payload.insert(QStringLiteral("messages"), JsonValue(JsonValue::Array{System, User}));
    Payload.insert(QStringLiteral("options"), Options);
    Payload.insert(QStringLiteral("keep_alive"), QStringLiteral("5m"));
    return trim_end_unicode(write_json(Payload, JsonStyle::Cache));
}

// Runs for each step of a drag, so it only sets the rail's width and restarts the timer, leaving
// the costly prompt build until the dragging stops. The rail collapses strictly below
// RAIL_COLLAPSE_WIDTH; a dialog of exactly that width keeps it expanded.
void AIPreferencesDialog::resizeEvent(QResizeEvent* Event) {
    ProfileEditDialog::resizeEvent(Event);
    // Covers a resize that arrives before the constructor has created the rail. The timer is
    // created later still, so the rest of this method counts on no resize event being delivered
    // between the two.
    if (_rail == nullptr) {
        return;
    }
    // The event's width, not width(): a dialog not yet shown gets no event for a resize.
    _rail->setFixedWidth(Event->size().width() < RAIL_COLLAPSE_WIDTH ? RAIL_COLLAPSED_WIDTH : RAIL_EXPANDED_WIDTH);
    // The full refresh is what rewrites the rail's texts for the new width. Until the timer fires,
    // the rows still carry the texts made for the old one.
    _preview_timer->start();
}
