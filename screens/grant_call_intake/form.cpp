/*
 * Drives the form for one grant call: it takes text from a file, a paste or a saved call, fills
 * the fields, judges each requirement against the organisation's profile, and stores the result. A
 * reading runs on a worker through _start_extraction, returns to _on_text_read, and reaches the
 * widgets in _apply_fields. Typing restarts one timer, whose timeout refreshes checklist, goals
 * and the unsaved mark in that order. Change tracking compares snapshots: one baseline tells
 * whether there is anything to save, another what the last reading left. _build_ui must run before
 * _connect_signals, and code that fills widgets sets _is_loading first.
 */
#include "screens/grant_call_intake/form.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMultiHash>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <new>

#include "desktop/look/font_manager.h"
#include "desktop/look/stylesheet.h"
#include "desktop/look/theme.h"
#include "platform/crash_logger.h"
#include "platform/locale/locale_service.h"
#include "screens/grant_call_intake/call_file_text.h"
#include "screens/grant_call_intake/requirement_card.h"
#include "services/eligibility/eligibility_check.h"
#include "services/import/doc/document_text_extractor.h"
#include "services/import/intake/reading_process.h"
#include "services/profile/sdg_mapping.h"
#include "utils/text_utils.h"
#include "widgets/accessibility.h"
#include "widgets/card_grid.h"
#include "widgets/changes_dialog.h"
#include "widgets/chip_field.h"
#include "widgets/currency_input.h"
#include "widgets/dialogs.h"
#include "widgets/feedback.h"
#include "widgets/field_pair_row.h"
#include "widgets/hairline_splitter.h"
#include "widgets/interaction_polish.h"
#include "widgets/kit/widgets_common.h"
#include "widgets/optional_date_edit.h"
#include "widgets/teardown.h"

const QString AUTOFILL_TOOLTIP = QStringLiteral("Filled from the imported text \u2014 check it");
const QString AUTOFILL_LABEL_MARK = QStringLiteral("  \u2713 check");
// A category without an entry here shows no bullet: _render_checklist looks it up with value(),
// which gives an empty string for a missing key.
const QMap<QString, QString> CATEGORY_BULLETS = {{QStringLiteral("Eligibility"), QStringLiteral("\U0001F7E2")},
                                                 {QStringLiteral("Budget"), QStringLiteral("\U0001F7E0")},
                                                 {QStringLiteral("Deadline"), QStringLiteral("\U0001F534")},
                                                 {QStringLiteral("Documents"), QStringLiteral("\U0001F7E3")}};

namespace {

// The paste dialog: Escape, Cancel or closing it asks before a pasted call is dropped.
class PasteCallDialog : public ChangesGuardedDialog {
public:
    using ChangesGuardedDialog::ChangesGuardedDialog;
    // Made and set by _on_paste_clicked before the dialog opens, and owned by the dialog through
    // its layout. While it is null the dialog reports nothing to lose.
    QTextEdit* Editor = nullptr;

protected:
    bool has_unsaved_changes() const override {
        // Text of nothing but white space counts as empty, the same test _on_paste_clicked applies
        // before it starts a reading, so the question is asked just when there is something that
        // could have been read.
        return Editor != nullptr && !trim_unicode(Editor->toPlainText()).isEmpty();
    }
};

// The property of a field's label that keeps its own text while the label carries the mark.
constexpr const char* UNMARKED_LABEL_TEXT_PROPERTY = "UnmarkedLabelText";
const QString NEW_FORM_STATUS = QStringLiteral("No file imported yet \u2014 fully offline extraction.");
// The largest call document Import reads; a bigger file is no grant call.
constexpr qint64 MAX_CALL_FILE_BYTES = 64LL * 1024 * 1024;
const QString LOADED_STATUS = QStringLiteral("Saved call \u2014 import or paste a document to re-extract its fields.");
// What the status line calls the text a re-extraction reads.
const QString PASTED_TEXT_NAME = QStringLiteral("the pasted text");
const QString SAVED_TEXT_NAME = QStringLiteral("the saved call's text");
// Serves both as the first chip's key and as the filter value that lets each item through, so no
// checklist category may carry the same word.
const QString ALL_CATEGORIES = QStringLiteral("All");

// The text limit as the refusal writes it ("500,000").
QString call_text_limit_words() {
    // The English locale fixes the comma grouping whatever region the program is set to, because
    // the sentence around the number is English too.
    return QLocale(QLocale::English).toString(static_cast<qlonglong>(MAX_CALL_TEXT_CHARS));
}

QString muted_small_style() {
    return QStringLiteral("color:%1; font-size:%2px;").arg(COLORS["text_muted"]).arg(FONTS["small"]);
}

// The label is made without a parent. The layout or row it is handed to takes ownership, so each
// caller has to place it.
QLabel* hint_label(const QString& Text) {
    auto* Label = new QLabel(Text);
    Label->setWordWrap(true);
    Label->setStyleSheet(muted_small_style());
    return Label;
}

// Sets Flag for the life of the scope, also when an error leaves it.
class FlagScope {
public:
    // Works on the caller's own variable through a reference, so the flag must outlive the scope.
    // The form uses it on its own members, with the scope held in a block that ends before the
    // flag is needed false.
    explicit FlagScope(bool& Flag) : _flag(Flag) { _flag = true; }
    // Puts the flag to false, not back to its former value. Two scopes on the same flag therefore
    // must not nest: the inner one would end the outer one's protection early.
    ~FlagScope() { _flag = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& _flag;
};

// An AppError carries its message as a QString and is shown word for word. Any other exception has
// just the bytes of what(), which are decoded in the system's own encoding.
QString error_message(const std::exception& Error) {
    if (const auto* Own = dynamic_cast<const AppError*>(&Error)) {
        return Own->message();
    }
    return QString::fromLocal8Bit(Error.what());
}

// Takes out of Shown a card whose content equals Content; null when none does.
RequirementCard* take_card_showing(QMultiHash<QString, RequirementCard*>& Shown,
                                   const RequirementCardContent& Content) {
    // Entries with equal keys lie next to each other in a QMultiHash, so the walk starts at the
    // first card with this text and ends when the key changes. The text alone is not enough for a
    // match: a card whose verdict, reason or tick differs has to be built again.
    for (auto Found = Shown.find(Content.Text); Found != Shown.end() && Found.key() == Content.Text; ++Found) {
        if (Found.value()->content() == Content) {
            RequirementCard* Card = Found.value();
            // The card is removed from the hash so that it is given out once. With two identical
            // lines and two matching cards, each line takes its own card; a third identical line
            // finds none and gets a new one.
            Shown.erase(Found);
            return Card;
        }
    }
    return nullptr;
}

}  // namespace

// The table is built on the first call and kept for the life of the program, so COLORS is read at
// that moment and not while static objects are still being set up. Each category gets the same
// muted colour.
const QMap<QString, QString>& CategoryColorsView::table() const {
    static const QMap<QString, QString> Colors = [] {
        QMap<QString, QString> Out;
        for (const QString& Category : CHECKLIST_CATEGORIES) {
            Out.insert(Category, COLORS["text_muted"]);
        }
        return Out;
    }();
    return Colors;
}

// A category outside CHECKLIST_CATEGORIES gives an empty string and adds no entry to the table.
QString CategoryColorsView::operator[](const QString& Category) const {
    return table().value(Category);
}

// Builds a style rule whose selector is the Qt base class of the widget, so a subclass of
// QLineEdit is styled as "QLineEdit{border:1px solid ...;}" followed by a ":focus" rule with a 2px
// border. The focus rule is needed because the widget's own style sheet would otherwise show the
// green outline in both states. A widget that inherits none of the four bases is addressed by its
// own class name.
QString autofill_indicator_style(const QWidget* Widget) {
    QString ClassName = QString::fromLatin1(Widget->metaObject()->className());
    for (const char* Base : {"QLineEdit", "QComboBox", "QDateEdit", "QTextEdit"}) {
        if (Widget->inherits(Base)) {
            ClassName = QString::fromLatin1(Base);
            break;
        }
    }
    return ClassName + QStringLiteral("{border:1px solid ") + COLORS["success"] + QStringLiteral(";}") + ClassName +
           QStringLiteral(":focus{border:2px solid ") + COLORS["focus_ring"] + QStringLiteral(";}");
}

// An empty organisation id falls back to the default one, and without a profile repository one is
// opened on the same database as the calls. The steps in the body depend on their order: the timer
// must exist before its signals are connected, the widgets before anything is refreshed, and the
// baseline comes last so that the filled-in starting state does not count as a change.
GrantCallForm::GrantCallForm(const GrantCallRepository& Repository, const QString& OrganizationId, QWidget* Parent,
                             std::optional<NGOProfileRepository> ProfileRepository)
    : QWidget(Parent),
      _repository(Repository),
      _organization_id(OrganizationId.isEmpty() ? DEFAULT_ORGANIZATION_ID : OrganizationId),
      _locale(LocaleService::instance()),
      _authored_currency_code(_locale.currency_code()),
      _profile_repository(ProfileRepository ? *ProfileRepository : NGOProfileRepository(Repository.db_path())) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    _load_ngo_profile();
    _key_points_timer = new QTimer(this);
    _key_points_timer->setSingleShot(true);
    _key_points_timer->setInterval(KEY_POINTS_DEBOUNCE_MS);
    _build_ui();
    _connect_signals();
    refresh_donor_suggestions();
    _refresh_checklist();
    _reset_baseline();
}

// Shown or not, the editors must not report to a half-destroyed form on the way down.
GrantCallForm::~GrantCallForm() {
    release_descendant_connections(this);
}

QString GrantCallForm::tab_title() const {
    const QString Title = trim_unicode(_title_input->text());
    return Title.isEmpty() ? UNTITLED_CALL_LABEL : Title;
}

// A call that has been stored is not empty even when its fields are blank. The test reads the flag
// as it was last computed and does not compute it again, unlike has_unsaved_changes().
bool GrantCallForm::_is_empty() const {
    return !_current_grant_call_id.has_value() && !_is_dirty;
}

void GrantCallForm::focus_title() {
    _title_input->setFocus();
}

// Gives an untitled call the placeholder as its real title, so that the title check in save()
// passes. Setting the text also fires textChanged, which renames the tab and updates the unsaved
// mark.
void GrantCallForm::name_if_untitled() {
    if (trim_unicode(_title_input->text()).isEmpty()) {
        _title_input->setText(UNTITLED_CALL_LABEL);
    }
}

bool GrantCallForm::has_donor() const {
    return !trim_unicode(_donor_combo->currentText()).isEmpty();
}

// ---------------------------------------------------------------------------------------
// Layout

GrantCallForm::Section GrantCallForm::_make_section(const QString& ObjectName, const QString& Title,
                                                    const QString& Subtitle) {
    // The frame has no parent yet; the caller owns it until a layout or splitter takes it. Widgets
    // later added to Body become children of the frame, since Body is already part of the frame's
    // layout.
    Section Result;
    Result.Frame = new QFrame();
    Result.Frame->setObjectName(ObjectName);
    // Scoped by name: the text edits and scroll areas inside are frames too.
    Result.Frame->setStyleSheet(QStringLiteral("#%1{background:%2; border:1px solid %3; border-radius:%4px;}")
                                    .arg(ObjectName, COLORS["surface"], COLORS["border"])
                                    .arg(RADIUS_POPUP));
    auto* Root = new QVBoxLayout(Result.Frame);
    Root->setContentsMargins(0, 0, 0, 0);
    Root->setSpacing(0);

    auto* Band = new QFrame();
    Band->setObjectName(ObjectName + QStringLiteral("Header"));
    Band->setAttribute(Qt::WA_StyledBackground, true);
    // One pixel inside the card's curve.
    Band->setStyleSheet(accent_band_stylesheet(Band->objectName(), RADIUS_POPUP - 1));
    auto* BandLayout = new QVBoxLayout(Band);
    BandLayout->setContentsMargins(SECTION_PADDING_PX, 10, SECTION_PADDING_PX, 10);
    BandLayout->setSpacing(2);
    auto* TitleLabel = new QLabel(Title);
    TitleLabel->setFont(FontManager::create_font(QStringLiteral("medium"), true));
    TitleLabel->setStyleSheet(QStringLiteral("color:%1;").arg(COLORS["text"]));
    TitleLabel->setAccessibleName(Title);
    BandLayout->addWidget(TitleLabel);
    // Result.Subtitle is set just when there is a subtitle to show. _build_checklist_section uses
    // that pointer without a test, so the subtitle it passes must stay non-empty.
    if (!Subtitle.isEmpty()) {
        Result.Subtitle = new QLabel(Subtitle);
        Result.Subtitle->setWordWrap(true);
        Result.Subtitle->setFont(FontManager::create_font(QStringLiteral("small")));
        Result.Subtitle->setStyleSheet(QStringLiteral("color:%1;").arg(COLORS["text_muted"]));
        BandLayout->addWidget(Result.Subtitle);
    }
    Root->addWidget(Band);

    Result.Body = new QVBoxLayout();
    Result.Body->setContentsMargins(SECTION_PADDING_PX, SECTION_PADDING_PX, SECTION_PADDING_PX, SECTION_PADDING_PX);
    Result.Body->setSpacing(SECTION_SPACING_PX);
    Root->addLayout(Result.Body);
    return Result;
}

QLabel* GrantCallForm::_make_field_label(const QString& Text) {
    auto* Label = new QLabel(Text);
    Label->setStyleSheet(QStringLiteral("color:%1; font-weight:600;").arg(COLORS["text"]));
    return Label;
}

// Stacks a scroll area over the footer. The footer is added to the outer layout and not to the
// scrolled content, so Cancel and the save buttons stay in view however far the form is scrolled.
// The splitter alone has a stretch factor inside the content and takes the spare height.
void GrantCallForm::_build_ui() {
    auto* Outer = new QVBoxLayout(this);
    Outer->setContentsMargins(0, 0, 0, 0);
    Outer->setSpacing(0);

    auto* Scroll = new QScrollArea();
    Scroll->setWidgetResizable(true);
    Scroll->setFrameShape(QFrame::NoFrame);
    auto* Content = new QWidget();
    Content->setObjectName(QStringLiteral("callIntakeContent"));
    Content->setStyleSheet(QStringLiteral("#callIntakeContent{background:%1;}").arg(COLORS["window"]));
    auto* ContentLayout = new QVBoxLayout(Content);
    ContentLayout->setContentsMargins(SECTION_GAP_PX, SECTION_GAP_PX, SECTION_GAP_PX, SECTION_GAP_PX);
    ContentLayout->setSpacing(SECTION_GAP_PX);

    // Starts hidden with no text. _refresh_currency_banner writes its message and shows it when
    // the call's currency differs from the program's.
    _currency_banner = new Banner(Content, QString(), QStringLiteral("info"));
    _currency_banner->hide();
    ContentLayout->addWidget(_currency_banner);
    ContentLayout->addWidget(_build_import_toolbar());
    ContentLayout->addWidget(_build_form_splitter(), 1);
    ContentLayout->addWidget(_build_checklist_section());

    Scroll->setWidget(Content);
    Outer->addWidget(Scroll, 1);
    Outer->addWidget(_build_footer());
}

QFrame* GrantCallForm::_build_import_toolbar() {
    const Section Card =
        _make_section(QStringLiteral("importSection"), QStringLiteral("Start from the funder's call"),
                      QStringLiteral("Import the call document or paste its text \u2014 the details, funder's text "
                                     "and checklist below fill in automatically. Everything is read on this "
                                     "computer; nothing is uploaded."));
    auto* Row = new QHBoxLayout();
    Row->setSpacing(8);
    _import_file_button = make_button(QStringLiteral("Import document\u2026"), QStringLiteral("secondary"));
    _import_file_button->setObjectName(QStringLiteral("importFileButton"));
    _import_file_button->setToolTip(QStringLiteral("Choose a .docx or .pdf grant call and fill this form from it"));
    _paste_button = make_button(QStringLiteral("Paste text\u2026"), QStringLiteral("secondary"));
    _paste_button->setObjectName(QStringLiteral("pasteButton"));
    _paste_button->setToolTip(QStringLiteral("Paste the grant call's text and fill this form from it"));
    _reextract_button = make_button(QStringLiteral("Re-extract"), QStringLiteral("ghost"));
    _reextract_button->setObjectName(QStringLiteral("reextractButton"));
    _reextract_button->setToolTip(QStringLiteral("Read the last imported or pasted text again and refill the form"));
    // In the import button's place while a file is read: a file that holds its reader is
    // stopped here, not waited for.
    _cancel_reading_button = make_button(QStringLiteral("Cancel reading"), QStringLiteral("secondary"));
    _cancel_reading_button->setObjectName(QStringLiteral("cancelReadingButton"));
    _cancel_reading_button->setToolTip(QStringLiteral("Stop reading the file; the form stays as it was"));
    _cancel_reading_button->hide();
    Row->addWidget(_import_file_button);
    Row->addWidget(_cancel_reading_button);
    Row->addWidget(_paste_button);
    Row->addWidget(_reextract_button);
    Row->addSpacing(8);
    _import_status_label = new QLabel(NEW_FORM_STATUS);
    _import_status_label->setObjectName(QStringLiteral("importStatusLabel"));
    // File names are shown here: never read as markup.
    _import_status_label->setTextFormat(Qt::PlainText);
    _import_status_label->setWordWrap(true);
    _import_status_label->setFont(FontManager::create_font(QStringLiteral("small")));
    _import_status_label->setStyleSheet(QStringLiteral("color:%1;").arg(COLORS["text_muted"]));
    // With an ignored width hint, a long file name wraps inside the space the buttons leave and
    // does not force the row, and with it the form, to grow wider.
    _import_status_label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Spoken as it changes (a reading begun, ended or stopped), as a status line is.
    announce_as_alert(_import_status_label, NEW_FORM_STATUS);
    Row->addWidget(_import_status_label, 1);
    Card.Body->addLayout(Row);
    return Card.Frame;
}

// The details pane is index 0 and the funder's text index 1; the calls below address the panes by
// that order. Spare width is shared 45 to 55, so of 200 extra pixels about 90 go to the details
// and 110 to the text.
QSplitter* GrantCallForm::_build_form_splitter() {
    _form_splitter = make_splitter(Qt::Horizontal);
    _form_splitter->setObjectName(QStringLiteral("formSplitter"));
    _form_splitter->addWidget(_build_details_form());
    _form_splitter->addWidget(_build_key_points_panel());
    // A splitter gives its panes heights from their minimum sizes alone: the rows of chips
    // that wrap in a narrow window would be cut below their first rows.
    follow_height_for_width(_form_splitter->widget(0));
    follow_height_for_width(_form_splitter->widget(1));
    _form_splitter->setStretchFactor(0, 45);
    _form_splitter->setStretchFactor(1, 55);
    return _form_splitter;
}

QFrame* GrantCallForm::_build_details_form() {
    const Section Card = _make_section(QStringLiteral("detailsSection"), QStringLiteral("Call details"),
                                       QStringLiteral("Fields filled from an import are outlined in green and marked "
                                                      "\u201c\u2713 check\u201d \u2014 check them before you save."));
    // The form layout gets a widget of its own so that the stretch added after it can push the
    // rows to the top of the card when the neighbouring pane is taller.
    auto* Body = new QWidget();
    auto* Form = new QFormLayout(Body);
    Form->setContentsMargins(0, 0, 0, 0);
    Form->setHorizontalSpacing(12);
    Form->setVerticalSpacing(SECTION_SPACING_PX);
    // Puts each label above its field, which lets a field use the pane's full width when the
    // splitter makes it narrow.
    Form->setRowWrapPolicy(QFormLayout::WrapAllRows);
    Form->setLabelAlignment(Qt::AlignLeft);
    Form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    Card.Body->addWidget(Body);
    Card.Body->addStretch(1);

    _title_input = new QLineEdit();
    _title_input->setObjectName(QStringLiteral("titleInput"));
    _title_input->setPlaceholderText(QStringLiteral("e.g. WASH Systems Strengthening 2026"));
    // Holds the message save() shows under the title and clears at the start of the next attempt.
    // The donor's error works the same way.
    _title_error = new FieldError(_title_input);
    _title_error->setObjectName(QStringLiteral("titleError"));
    _donor_combo = new QComboBox();
    _donor_combo->setObjectName(QStringLiteral("donorCombo"));
    _donor_combo->setEditable(true);
    _donor_combo->lineEdit()->setPlaceholderText(QStringLiteral("e.g. Water Futures Foundation"));
    _donor_error = new FieldError(_donor_combo);
    _donor_error->setObjectName(QStringLiteral("donorError"));
    _title_donor_row = new FieldPairRow(
        {_make_field_label(QStringLiteral("Grant call title *")), _title_input, {_title_error}},
        {_make_field_label(QStringLiteral("Donor or funding agency *")), _donor_combo, {_donor_error}});
    _title_donor_row->setObjectName(QStringLiteral("titleDonorRow"));
    Form->addRow(_title_donor_row);

    _focus_areas_chip_field = new ChipField(QStringLiteral("Add focus area\u2026"));
    _focus_areas_chip_field->setObjectName(QStringLiteral("focusAreasChipField"));
    QLabel* FocusAreasLabel = _make_field_label(QStringLiteral("Focus areas"));
    Form->addRow(FocusAreasLabel, label_field(FocusAreasLabel, _focus_areas_chip_field));

    _max_funding_input = new CurrencyInput();
    _max_funding_input->setObjectName(QStringLiteral("maxFundingInput"));
    // Both funding labels start without text because it contains the currency code.
    // _apply_currency_label writes them, and it touches both labels, so it must not be called
    // before the second one exists.
    _max_funding_label = _make_field_label(QString());
    _max_funding_label->setObjectName(QStringLiteral("maxFundingLabel"));
    _min_funding_input = new CurrencyInput();
    _min_funding_input->setObjectName(QStringLiteral("minFundingInput"));
    _min_funding_label = _make_field_label(QString());
    _min_funding_label->setObjectName(QStringLiteral("minFundingLabel"));
    Form->addRow(_min_funding_label, label_field(_min_funding_label, _min_funding_input));
    _apply_currency_label();
    // This note, the one on an unread amount and the one on an unread deadline are hidden until a
    // reading reports the case. _apply_fields decides on each of them anew at every reading, so a
    // note from an earlier call does not linger after the next one.
    _max_funding_note = hint_label(QStringLiteral(
        "The call names several amounts and none as the maximum grant \u2014 enter the ceiling yourself."));
    _max_funding_note->setObjectName(QStringLiteral("maxFundingNote"));
    _max_funding_note->hide();
    _max_funding_unread_note = hint_label(QStringLiteral(
        "The call gives the amount with a word for its size that could not be read \u2014 enter the ceiling "
        "yourself."));
    _max_funding_unread_note->setObjectName(QStringLiteral("maxFundingUnreadNote"));
    _max_funding_unread_note->hide();
    _deadline_date_edit = new OptionalDateEdit();
    _deadline_date_edit->setObjectName(QStringLiteral("deadlineDateEdit"));
    _deadline_time_input = new QLineEdit();
    _deadline_time_input->setObjectName(QStringLiteral("deadlineTimeInput"));
    _deadline_time_input->setPlaceholderText(QStringLiteral("Time and zone, e.g. 17:00 CET"));
    _deadline_time_input->setAccessibleName(QStringLiteral("Deadline time and zone"));
    _deadline_note = hint_label(
        QStringLiteral("The call gives its deadline in a form that could not be read \u2014 enter the date yourself."));
    _deadline_note->setObjectName(QStringLiteral("deadlineNote"));
    _deadline_note->hide();
    _funding_deadline_row = new FieldPairRow(
        {_max_funding_label, _max_funding_input, {_max_funding_note, _max_funding_unread_note}},
        {_make_field_label(QStringLiteral("Deadline")),
         _deadline_date_edit,
         {_deadline_time_input, hint_label(QStringLiteral("Saved deadlines show on the Dashboard.")), _deadline_note}});
    _funding_deadline_row->setObjectName(QStringLiteral("fundingDeadlineRow"));
    Form->addRow(_funding_deadline_row);

    _required_documents_chip_field = new ChipField(QStringLiteral("Add required document\u2026"));
    _required_documents_chip_field->setObjectName(QStringLiteral("requiredDocumentsChipField"));
    QLabel* RequiredDocumentsLabel = _make_field_label(QStringLiteral("Required documents"));
    Form->addRow(RequiredDocumentsLabel, label_field(RequiredDocumentsLabel, _required_documents_chip_field));
    Form->addRow(_make_field_label(QStringLiteral("SDG alignment")), _build_sdg_section());

    // Qt links two widgets in the tab order just when both are in the same window, so these calls
    // come after the rows have been added to the card. They make the minimum lead to the maximum
    // and the date to its time, the order in which the fields are read on screen.
    setTabOrder(_title_input, _donor_combo);
    setTabOrder(_min_funding_input, _max_funding_input);
    setTabOrder(_max_funding_input, _deadline_date_edit);
    setTabOrder(_deadline_date_edit, _deadline_time_input);
    return Card.Frame;
}

// Writes the currency code into both amount labels. A label that carries the mark has its plain
// text stored in a property, and both copies are replaced: "Max funding (USD)" with a mark becomes
// "Max funding (EUR)" in the property and the same with the mark on screen. If the property kept
// the old text, removing the mark later would bring the old currency back.
void GrantCallForm::_apply_currency_label() {
    // The call's own currency: the amounts are shown, stored and printed in it.
    const QString Code = _authored_currency_code.isEmpty() ? _locale.currency_code() : _authored_currency_code;
    for (const auto& [Label, Name] : {std::pair{_max_funding_label, QStringLiteral("Max funding")},
                                      std::pair{_min_funding_label, QStringLiteral("Min funding")}}) {
        const QString Text = Name + QStringLiteral(" (") + Code + QStringLiteral(")");
        // A mark of a filled amount stays after the new currency.
        if (Label->property(UNMARKED_LABEL_TEXT_PROPERTY).isValid()) {
            Label->setProperty(UNMARKED_LABEL_TEXT_PROPERTY, Text);
            Label->setText(Text + AUTOFILL_LABEL_MARK);
        } else {
            Label->setText(Text);
        }
    }
}

QFrame* GrantCallForm::_build_key_points_panel() {
    const Section Card =
        _make_section(QStringLiteral("funderTextPanel"), QStringLiteral("Funder's text"),
                      QStringLiteral("Edit freely \u2014 the SDG suggestion and the checklist update as you type."));
    QLabel* DescriptionLabel = _make_field_label(QStringLiteral("Description"));
    Card.Body->addWidget(DescriptionLabel);
    _description_text_edit = new QTextEdit();
    _description_text_edit->setObjectName(QStringLiteral("descriptionTextEdit"));
    // A paste into the field loses its formatting. The form stores and judges plain text, so what
    // is seen here is what is saved. The requirements field is set the same way.
    _description_text_edit->setAcceptRichText(false);
    _description_text_edit->setPlaceholderText(QStringLiteral("What the call is for, in the funder's words."));
    _description_text_edit->setMinimumHeight(PARAGRAPH_MIN_HEIGHT);
    make_prose_field(_description_text_edit);
    label_field(DescriptionLabel, _description_text_edit);
    Card.Body->addWidget(_description_text_edit, 1);
    Card.Body->addSpacing(4);

    auto* Group = new QVBoxLayout();
    Group->setSpacing(2);
    QLabel* RequirementsLabel = _make_field_label(QStringLiteral("Requirements"));
    Group->addWidget(RequirementsLabel);
    Group->addWidget(
        hint_label(QStringLiteral("One requirement per line \u2014 each line becomes a checklist card below.")));
    Card.Body->addLayout(Group);
    // The source of the checklist: _refresh_checklist turns its text into points, so an edit here
    // adds, changes or removes cards once typing pauses.
    _key_points_text_edit = new QTextEdit();
    _key_points_text_edit->setObjectName(QStringLiteral("keyPointsTextEdit"));
    _key_points_text_edit->setAcceptRichText(false);
    _key_points_text_edit->setPlaceholderText(required_documents_example(_locale.territory()));
    _key_points_text_edit->setMinimumHeight(PARAGRAPH_MIN_HEIGHT);
    make_prose_field(_key_points_text_edit);
    label_field(RequirementsLabel, _key_points_text_edit);
    Card.Body->addWidget(_key_points_text_edit, 1);
    return Card.Frame;
}

// Builds the goal picker with a status line above and the short labels of the chosen goals below.
// The last step fills in the status, and it comes at the end because _refresh_sdg_status writes to
// the label, the button and the group line made before it.
QWidget* GrantCallForm::_build_sdg_section() {
    auto* Row = new QWidget();
    Row->setObjectName(QStringLiteral("sdgSection"));
    auto* Layout = new QVBoxLayout(Row);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(8);
    auto* Header = new QHBoxLayout();
    _sdg_status_label = hint_label(QString());
    _sdg_status_label->setObjectName(QStringLiteral("sdgStatusLabel"));
    Header->addWidget(_sdg_status_label, 1);
    _sdg_resuggest_button = make_button(QStringLiteral("\u21BA Suggest again"), QStringLiteral("ghost"));
    _sdg_resuggest_button->setObjectName(QStringLiteral("sdgResuggestButton"));
    _sdg_resuggest_button->setToolTip(QStringLiteral("Drop your changes and pick the SDGs from the call's text again"));
    // Shown just while the selection is the person's own; with a suggested selection there is
    // nothing to go back to.
    _sdg_resuggest_button->hide();
    Header->addWidget(_sdg_resuggest_button, 0, Qt::AlignTop);
    Layout->addLayout(Header);
    _sdg_picker = new SdgPickerWidget();
    _sdg_picker->setObjectName(QStringLiteral("sdgPicker"));
    Layout->addWidget(_sdg_picker);
    _sdg_group_label = new QLabel();
    _sdg_group_label->setObjectName(QStringLiteral("sdgGroupLabel"));
    _sdg_group_label->setWordWrap(true);
    // Keeps the goal labels from being read as markup.
    _sdg_group_label->setTextFormat(Qt::PlainText);
    _sdg_group_label->setAccessibleName(QStringLiteral("SDG groups of the selected goals"));
    _sdg_group_label->setStyleSheet(
        QStringLiteral("color:%1; background:%2; border-radius:%3px; padding:6px 10px; font-size:%4px;")
            .arg(COLORS["info"], COLORS["info_soft"])
            .arg(RADIUS_INNER)
            .arg(FONTS["small"]));
    _sdg_group_label->hide();
    Layout->addWidget(_sdg_group_label);
    Layout->addStretch(1);
    _refresh_sdg_status();
    return Row;
}

QFrame* GrantCallForm::_build_checklist_section() {
    const Section Card = _make_section(
        QStringLiteral("checklistSection"), QStringLiteral("Requirements checklist"),
        QStringLiteral("Each requirement is checked against your Profile. Green: you meet it \u00b7 Red: you don't "
                       "yet \u00b7 Grey: we can't tell \u2014 tick it if you meet it."));
    // The section's subtitle doubles as the hint of the checklist, so this label belongs to the
    // card's header and not to the body below it.
    _checklist_hint_label = Card.Subtitle;
    _checklist_hint_label->setObjectName(QStringLiteral("checklistHintLabel"));
    auto* Chips = new QHBoxLayout();
    Chips->setSpacing(6);
    _filter_button_group = new QButtonGroup(this);
    // Exactly one chip stays checked, so there is one active filter at a time and clicking the
    // checked chip does not clear it. This is also why the chips are presented to a screen reader
    // as radio buttons.
    _filter_button_group->setExclusive(true);
    // Each arg() call fills the lowest place numbers still open, so the order of the chain
    // matters: three colours take %1 to %3, the radius %4, the font size %5, and the last four
    // colours %6 to %9. A new place number in the text has to be matched by an argument at the
    // same point in the chain.
    const QString ChipStyle =
        QStringLiteral(
            "QPushButton{background:%1; color:%2; border:1px solid %3; border-radius:%4px; padding:4px 12px; "
            "font-size:%5px;}"
            "QPushButton:hover{background:%6; border-color:%7;}"
            "QPushButton:checked{background:%8; color:%9; border-color:%9;}")
            .arg(COLORS["surface"], COLORS["text"], COLORS["border"])
            .arg(FILTER_CHIP_RADIUS_PX)
            .arg(FONTS["small"])
            .arg(COLORS["surface_alt"], COLORS["border_strong"], COLORS["accent_soft"], COLORS["accent"]) +
        focus_ring_rule(QStringLiteral("QPushButton"), QStringLiteral("3px 11px"));
    for (const QString& Key : QStringList{ALL_CATEGORIES} + CHECKLIST_CATEGORIES) {
        auto* Chip = new QPushButton(Key);
        Chip->setCheckable(true);
        Chip->setCursor(Qt::PointingHandCursor);
        // The key is kept apart from the visible text because _render_checklist rewrites the text
        // with a count, such as "All (3)". _on_filter_changed reads the property and so gets the
        // bare key.
        Chip->setProperty("CategoryKey", Key);
        Chip->setStyleSheet(ChipStyle);
        _filter_button_group->addButton(Chip);
        present_button_as(Chip, QAccessible::RadioButton);
        _checklist_filter_buttons.insert(Key, Chip);
        Chips->addWidget(Chip);
    }
    _checklist_filter_buttons.value(ALL_CATEGORIES)->setChecked(true);
    Chips->addStretch(1);
    _checklist_summary_label = new QLabel();
    _checklist_summary_label->setObjectName(QStringLiteral("checklistSummaryLabel"));
    _checklist_summary_label->setFont(FontManager::create_font(QStringLiteral("small"), true));
    _checklist_summary_label->setStyleSheet(QStringLiteral("color:%1;").arg(COLORS["text_muted"]));
    Chips->addWidget(_checklist_summary_label);
    Card.Body->addLayout(Chips);

    // Stands in for the card grid while there are no requirements; _render_checklist shows one of
    // the two according to whether the checklist holds items.
    _checklist_empty_label = new QLabel(
        QStringLiteral("No requirements yet \u2014 import or paste the donor's call, or type requirements above."));
    _checklist_empty_label->setObjectName(QStringLiteral("checklistEmptyLabel"));
    _checklist_empty_label->setWordWrap(true);
    _checklist_empty_label->setAlignment(Qt::AlignCenter);
    _checklist_empty_label->setStyleSheet(
        QStringLiteral("color:%1; background:%2; border:1px dashed %3; border-radius:%4px; padding:24px;")
            .arg(COLORS["text_muted"], COLORS["surface_alt"], COLORS["border_strong"])
            .arg(RADIUS_CONTROL));
    Card.Body->addWidget(_checklist_empty_label);
    _checklist_card_grid = new CardGrid();
    _checklist_card_grid->setObjectName(QStringLiteral("checklistCardGrid"));
    _checklist_card_grid->hide();
    Card.Body->addWidget(_checklist_card_grid);
    return Card.Frame;
}

QFrame* GrantCallForm::_build_footer() {
    auto* Footer = new QFrame();
    Footer->setObjectName(QStringLiteral("callIntakeFooter"));
    Footer->setStyleSheet(QStringLiteral("#callIntakeFooter{background:%1; border:none; border-top:1px solid %2;}")
                              .arg(COLORS["surface"], COLORS["border"]));
    auto* Row = new QHBoxLayout(Footer);
    Row->setContentsMargins(SECTION_GAP_PX, 12, SECTION_GAP_PX, 12);
    Row->setSpacing(8);
    _cancel_button = make_button(QStringLiteral("Cancel"), QStringLiteral("ghost"));
    _cancel_button->setObjectName(QStringLiteral("cancelButton"));
    _save_draft_button = make_button(QStringLiteral("Save draft"), QStringLiteral("secondary"));
    _save_draft_button->setObjectName(QStringLiteral("saveDraftButton"));
    // A single ampersand in a button's text marks a shortcut letter, so it is doubled here to show
    // as one.
    _save_and_use_button = make_button(QStringLiteral("Save && use in proposal \u2192"), QStringLiteral("primary"));
    _save_and_use_button->setObjectName(QStringLiteral("saveAndUseButton"));
    Row->addWidget(_cancel_button);
    Row->addStretch(1);
    Row->addWidget(_save_draft_button);
    Row->addWidget(_save_and_use_button);
    for (QPushButton* Button : {_cancel_button, _save_draft_button, _save_and_use_button}) {
        Button->setCursor(Qt::PointingHandCursor);
    }
    return Footer;
}

// Runs once, after all widgets exist. Short fields update the unsaved mark at once, while the two
// large text fields go through the timer, as comparing and judging their text on each key press
// would be repeated work. The focus areas and the deadline do both, because they also feed the
// goal suggestion and the verdicts.
void GrantCallForm::_connect_signals() {
    connect(_import_file_button, &QPushButton::clicked, this, &GrantCallForm::_on_import_clicked);
    connect(_paste_button, &QPushButton::clicked, this, &GrantCallForm::_on_paste_clicked);
    connect(_reextract_button, &QPushButton::clicked, this, &GrantCallForm::_on_reextract_clicked);
    connect(_cancel_reading_button, &QPushButton::clicked, this, &GrantCallForm::_on_cancel_reading_clicked);
    connect(_key_points_text_edit, &QTextEdit::textChanged, this, &GrantCallForm::_schedule_checklist_refresh);
    connect(_description_text_edit, &QTextEdit::textChanged, this, &GrantCallForm::_schedule_checklist_refresh);
    // Slots run in the order they were connected, so one timeout rebuilds the checklist, then the
    // suggested goals, then the unsaved mark. The mark has to be last: the snapshot includes the
    // goals, and comparing earlier would miss those just suggested.
    connect(_key_points_timer, &QTimer::timeout, this, &GrantCallForm::_refresh_checklist);
    connect(_key_points_timer, &QTimer::timeout, this, &GrantCallForm::_refresh_sdg_suggestion);
    connect(_key_points_timer, &QTimer::timeout, this, &GrantCallForm::_recompute_dirty);
    connect(_focus_areas_chip_field, &ChipField::ValuesChanged, this, &GrantCallForm::_schedule_checklist_refresh);
    connect(_sdg_picker, &SdgPickerWidget::ValuesChanged, this, &GrantCallForm::_on_sdg_values_changed);
    connect(_sdg_resuggest_button, &QPushButton::clicked, this, &GrantCallForm::_on_sdg_resuggest_clicked);
    connect(_filter_button_group, &QButtonGroup::buttonClicked, this, &GrantCallForm::_on_filter_changed);
    connect(_cancel_button, &QPushButton::clicked, this, &GrantCallForm::_on_cancel_clicked);
    connect(_save_draft_button, &QPushButton::clicked, this, &GrantCallForm::_on_save_draft_clicked);
    connect(_save_and_use_button, &QPushButton::clicked, this, &GrantCallForm::_on_save_and_use_clicked);
    connect(_title_input, &QLineEdit::textChanged, this, &GrantCallForm::_on_title_text_changed);
    connect(_donor_combo, &QComboBox::currentTextChanged, this, &GrantCallForm::_recompute_dirty);
    connect(_focus_areas_chip_field, &ChipField::ValuesChanged, this, &GrantCallForm::_recompute_dirty);
    connect(_required_documents_chip_field, &ChipField::ValuesChanged, this, &GrantCallForm::_recompute_dirty);
    connect(_max_funding_input, &CurrencyInput::AmountChanged, this, &GrantCallForm::_recompute_dirty);
    connect(_min_funding_input, &CurrencyInput::AmountChanged, this, &GrantCallForm::_recompute_dirty);
    connect(_deadline_date_edit, &OptionalDateEdit::DateChanged, this, &GrantCallForm::_recompute_dirty);
    connect(_deadline_date_edit, &OptionalDateEdit::DateChanged, this, &GrantCallForm::_schedule_checklist_refresh);
    connect(_deadline_time_input, &QLineEdit::textChanged, this, &GrantCallForm::_recompute_dirty);
    connect(_deadline_time_input, &QLineEdit::textChanged, this, &GrantCallForm::_schedule_checklist_refresh);
    // The locale service does not belong to the form. Naming the form as receiver makes Qt drop
    // the connection when the form is destroyed.
    connect(&_locale, &LocaleService::CurrencyChanged, this, &GrantCallForm::_on_currency_changed);
}

// ---------------------------------------------------------------------------------------
// Checklist, goals, currency and donors

void GrantCallForm::_schedule_checklist_refresh() {
    // Starting a running single-shot timer begins its interval again, so a burst of key presses
    // leads to one refresh after the last of them.
    _key_points_timer->start();
}

// ---------------------------------------------------------------------------------------
// Change tracking

GrantCallFormSnapshot GrantCallForm::_snapshot() const {
    // Captures what the form holds for comparison with a baseline. Single-line fields are trimmed,
    // so a trailing space in the title is no change, while the two large texts are compared
    // character by character. The currency is not part of it; _autofilled_currency_code keeps that
    // beside the snapshot of a reading.
    GrantCallFormSnapshot Snapshot;
    Snapshot.Title = trim_unicode(_title_input->text());
    Snapshot.Donor = trim_unicode(_donor_combo->currentText());
    Snapshot.FocusAreas = _focus_areas_chip_field->values();
    // The amount and the text are both kept, because a ceiling may be words that give no amount.
    // Comparing amounts alone would take two different wordings for the same value.
    Snapshot.FundingText = _max_funding_input->display_text();
    Snapshot.FundingAmount = _max_funding_input->amount();
    Snapshot.MinFundingAmount = _min_funding_input->amount();
    const std::optional<QDate> Deadline = _deadline_date_edit->date();
    // Stored as ISO text such as "2026-03-31", with an empty string for no date, so the comparison
    // needs no special case.
    Snapshot.Deadline = Deadline ? Deadline->toString(Qt::ISODate) : QString();
    Snapshot.DeadlineTime = trim_unicode(_deadline_time_input->text());
    Snapshot.RequiredDocuments = _required_documents_chip_field->values();
    Snapshot.KeyPoints = _key_points_text_edit->toPlainText();
    Snapshot.Confirmations = QStringList(_confirmed_keys.cbegin(), _confirmed_keys.cend());
    // The keys come from an unordered set, so the same ticks can arrive in a different sequence.
    // Sorting makes two equal sets compare equal; without it the form could look changed when
    // nothing was.
    Snapshot.Confirmations.sort();
    Snapshot.Description = _description_text_edit->toPlainText();
    Snapshot.Sdgs = _sdg_picker->values();
    Snapshot.IsSdgSelectionManual = _is_sdg_selection_manual;
    return Snapshot;
}

// Takes the present state as the one with nothing to save. It must be the last step of loading,
// resetting and saving, after each refresh that can alter a field, or that refresh would count as
// the writer's edit.
void GrantCallForm::_reset_baseline() {
    _baseline_snapshot = _snapshot();
    _set_dirty(false);
}

void GrantCallForm::_recompute_dirty() {
    // A late timer or queued call cannot reach a destroyed form: both are owned by it.
    if (_is_loading) {
        return;
    }
    // A form without a baseline counts as changed. Otherwise the mark follows the content, so
    // typing a word and removing it again leaves the form unchanged.
    _set_dirty(!_baseline_snapshot || _snapshot() != *_baseline_snapshot);
}

// The signal is sent just when the state flips, so listeners are not called for each edit of a
// form that is already marked.
void GrantCallForm::_set_dirty(bool IsDirty) {
    if (IsDirty == _is_dirty) {
        return;
    }
    _is_dirty = IsDirty;
    emit DirtyChanged(IsDirty);
}

// Computes the state afresh because the large text fields update the mark through the timer: text
// typed a moment ago would otherwise be missed. As a result the question itself can send
// DirtyChanged.
bool GrantCallForm::has_unsaved_changes() {
    _recompute_dirty();
    return _is_dirty;
}

// A title of nothing but spaces is announced as the untitled label, the same rule tab_title()
// follows. The signal is sent during loading too; the unsaved mark is held back then by
// _recompute_dirty.
void GrantCallForm::_on_title_text_changed(const QString& Text) {
    const QString Title = trim_unicode(Text);
    emit TitleChanged(Title.isEmpty() ? UNTITLED_CALL_LABEL : Title);
    _recompute_dirty();
}

// ---------------------------------------------------------------------------------------
// Loading, resetting, saving

void GrantCallForm::load(const GrantCall& GrantCallModel) {
    // A stored call's fields are the writer's, not a reading's.
    _autofilled_snapshot.reset();
    {
        // Filling the widgets fires their change signals. While this flag is set _recompute_dirty
        // and _on_sdg_values_changed return at once, so a loaded call is not marked as edited and
        // its goals are not taken for a choice made by hand. The block ends before the refreshes
        // below.
        const FlagScope Loading(_is_loading);
        _current_grant_call_id = GrantCallModel.Id;
        // A call stored without an organisation keeps the one the form was made with, so the
        // profile lookup further down still has an id to work with.
        if (!GrantCallModel.OrganizationId.isEmpty()) {
            _organization_id = GrantCallModel.OrganizationId;
        }
        _title_input->setText(GrantCallModel.Title);
        // Setting the text leaves the cursor at the end, which would show the tail of a long
        // title.
        _title_input->setCursorPosition(0);
        _donor_combo->setCurrentText(GrantCallModel.DonorName);
        _show_donor_from_start();
        _focus_areas_chip_field->set_values(GrantCallModel.FocusAreas);
        // The amount is preferred over the text. The text is used for a call whose ceiling is
        // known just as words, and each branch replaces whatever the field held before. The
        // minimum has no text form, so it is cleared when there is no amount.
        if (GrantCallModel.MaxFundingAmount) {
            _max_funding_input->set_amount(GrantCallModel.MaxFundingAmount);
        } else {
            _max_funding_input->set_text_value(GrantCallModel.MaxFunding);
        }
        if (GrantCallModel.MinFundingAmount) {
            _min_funding_input->set_amount(GrantCallModel.MinFundingAmount);
        } else {
            _min_funding_input->clear_value();
        }
        // A call stored without a currency is shown in the program's own. _collect_grant_call
        // stores a currency together with an amount, so an empty one is normal for a call that
        // names no sum.
        _authored_currency_code =
            GrantCallModel.MaxFundingCurrency.isEmpty() ? _locale.currency_code() : GrantCallModel.MaxFundingCurrency;
        // An undated call shows no date rather than the one held before.
        _deadline_date_edit->set_date(GrantCallModel.Deadline);
        _deadline_time_input->setText(GrantCallModel.DeadlineTime);
        _required_documents_chip_field->set_values(GrantCallModel.RequiredDocuments);
        _confirmed_keys.clear();
        // Of the stored checklist just the ticks are taken over, as keys made from the item's
        // text. The items themselves are built anew from the requirements in _refresh_checklist,
        // which puts the ticks back where a key still matches, so the verdicts follow today's
        // profile and not the one at the time of saving.
        for (const GrantChecklistItem& Item : GrantCallModel.Checklist) {
            if (Item.is_object() && checklist_item_is_confirmed(Item)) {
                _confirmed_keys.insert(checklist_key(checklist_item_text(Item)));
            }
        }
        _key_points_text_edit->setPlainText(GrantCallModel.KeyPoints);
        _description_text_edit->setPlainText(GrantCallModel.Description);
        _is_sdg_selection_manual = GrantCallModel.IsSdgSelectionManual;
        _sdg_picker->set_values(GrantCallModel.Sdgs);
        _import_status_label->setText(LOADED_STATUS);
    }
    _stored_status = GrantCallModel.Status;
    // The call's own text comes with it, to be read again.
    _last_raw_text = GrantCallModel.SourceText.isEmpty() ? std::nullopt : std::optional(GrantCallModel.SourceText);
    _raw_text_name = SAVED_TEXT_NAME;
    // The organisation may have changed above, so the profile is fetched again, and this has to
    // come before the checklist that is judged against it.
    _load_ngo_profile();
    _refresh_checklist();
    // An empty list is filled with a suggestion just when the selection was not the person's own.
    // If the person removed all goals by hand, the empty selection is their choice and stays.
    if (GrantCallModel.Sdgs.isEmpty() && !GrantCallModel.IsSdgSelectionManual) {
        _refresh_sdg_suggestion();
    }
    _refresh_sdg_status();
    // Also hands the call's currency to both amount fields and their labels, which the block above
    // does not do.
    _refresh_currency_banner();
    // Taken after the refreshes, so goals suggested for this call during loading belong to the
    // baseline.
    _reset_baseline();
    emit TitleChanged(tab_title());
}

// Turns the form back into a new, unsaved call. The organisation and its loaded profile stay. The
// stored id is dropped, so a later save does not write over the call that was open before.
void GrantCallForm::_reset_form() {
    {
        const FlagScope Loading(_is_loading);
        _title_input->clear();
        _donor_combo->setCurrentText(QString());
        _focus_areas_chip_field->set_values({});
        _max_funding_input->clear_value();
        _min_funding_input->clear_value();
        _deadline_date_edit->clear_date();
        _deadline_time_input->clear();
        _required_documents_chip_field->set_values({});
        _key_points_text_edit->clear();
        _description_text_edit->clear();
        _is_sdg_selection_manual = false;
        _sdg_picker->set_values({});
        _import_status_label->setText(NEW_FORM_STATUS);
        // Emptying a field does not take away its green outline, tooltip and label mark, so each
        // is removed here. The chip fields are not in the list because a reading does not mark
        // them.
        for (QWidget* Input : std::initializer_list<QWidget*>{
                 _title_input, _donor_combo, _max_funding_input, _min_funding_input, _deadline_date_edit,
                 _deadline_time_input, _key_points_text_edit, _description_text_edit}) {
            _unmark_autofilled(Input);
        }
    }
    // A read still running belongs to the form as it was.
    _file_read.Cancel.cancel();
    _file_read = {};
    _set_reading(false);
    _last_raw_text.reset();
    _raw_text_name.clear();
    _autofilled_snapshot.reset();
    // The ticks have to go before the checklist is refreshed below, or the old keys would still be
    // there to match.
    _confirmed_keys.clear();
    _current_grant_call_id.reset();
    _authored_currency_code = _locale.currency_code();
    _stored_status = GRANT_CALL_STATUS_DRAFT;
    _refresh_currency_banner();
    _refresh_checklist();
    _refresh_sdg_status();
    _reset_baseline();
    emit TitleChanged(tab_title());
}

// Gathers the fields into a record without checking them; save() does that first. The id is empty
// for a call that has not been stored yet. Single-line fields are trimmed and the two large texts
// are kept as typed.
GrantCall GrantCallForm::_collect_grant_call(const QString& Status) const {
    GrantCall Call;
    Call.Id = _current_grant_call_id;
    Call.Title = trim_unicode(_title_input->text());
    Call.DonorName = trim_unicode(_donor_combo->currentText());
    Call.FocusAreas = _focus_areas_chip_field->values();
    Call.MaxFunding = _max_funding_input->display_text();
    Call.MaxFundingAmount = _max_funding_input->amount();
    Call.MinFundingAmount = _min_funding_input->amount();
    // The currency is stored when at least one of the two amounts is there to be counted in it. A
    // ceiling given as words alone is stored without one.
    Call.MaxFundingCurrency = Call.MaxFundingAmount || Call.MinFundingAmount ? _authored_currency_code : QString();
    Call.Deadline = _deadline_date_edit->date();
    // A time without a date says nothing about a deadline, so it is left out when no date is set.
    // _eligibility_context applies the same rule, which keeps the stored call and its verdicts in
    // step.
    Call.DeadlineTime = (Call.Deadline ? trim_unicode(_deadline_time_input->text()) : QString());
    Call.RequiredDocuments = _required_documents_chip_field->values();
    Call.Description = _description_text_edit->toPlainText();
    Call.KeyPoints = _key_points_text_edit->toPlainText();
    Call.SourceText = _last_raw_text.value_or(QString());
    Call.Sdgs = _sdg_picker->values();
    Call.IsSdgSelectionManual = _is_sdg_selection_manual;
    // The items as they were last judged, not a new judgement. This is why save() runs a pending
    // refresh before it calls this method.
    Call.Checklist = _checklist_items;
    Call.Status = Status;
    Call.OrganizationId = _organization_id;
    return Call;
}

// A draft needs just a title, while a call saved for use also needs a donor. Both checks run
// before returning, so both messages can show at once. When one fails, nothing is written and the
// result is false. Old messages are cleared first, so a corrected field loses its message on the
// next attempt.
bool GrantCallForm::save(const QString& Status, bool ShowToast) {
    _title_error->clear_error();
    _donor_error->clear_error();
    const bool IsTitleMissing = trim_unicode(_title_input->text()).isEmpty();
    const bool IsDonorMissing =
        Status == GRANT_CALL_STATUS_SAVED && trim_unicode(_donor_combo->currentText()).isEmpty();
    if (IsDonorMissing) {
        _donor_error->show_for(QStringLiteral("Name the donor this call comes from."), !IsTitleMissing);
    }
    if (IsTitleMissing) {
        _title_error->show_for(QStringLiteral("Give this call a title so you can find it later."));
    }
    if (IsTitleMissing || IsDonorMissing) {
        return false;
    }
    // Text typed within the debounce is judged now, so the stored checklist and goals match
    // the stored requirements.
    if (_key_points_timer->isActive()) {
        _key_points_timer->stop();
        _refresh_checklist();
        _refresh_sdg_suggestion();
    }
    // The returned id is kept, so saving again passes it back with the same call. The status, the
    // baseline and the signal follow this line: if storing throws, none of them runs and the form
    // stays marked as unsaved.
    _current_grant_call_id = _repository.save(_collect_grant_call(Status));
    _stored_status = Status;
    refresh_donor_suggestions();
    // Done before Saved is sent, so a listener that asks the form finds it without unsaved
    // changes.
    _reset_baseline();
    emit Saved(*_current_grant_call_id);
    if (ShowToast) {
        show_toast(this,
                   Status == GRANT_CALL_STATUS_DRAFT ? QStringLiteral("Saved as draft.") : QStringLiteral("Saved."),
                   QStringLiteral("success"));
    }
    return true;
}

void GrantCallForm::_on_save_draft_clicked() {
    save(GRANT_CALL_STATUS_DRAFT);
}

void GrantCallForm::_on_save_and_use_clicked() {
    // The id is read just after a successful save, when it is certain to be set. The toast is
    // switched off because the request that follows leads on from this form.
    if (save(GRANT_CALL_STATUS_SAVED, false)) {
        emit UseInProposalRequested(*_current_grant_call_id);
    }
}

void GrantCallForm::_on_cancel_clicked() {
    const bool HoldsData = !trim_unicode(_title_input->text()).isEmpty() ||
                           !trim_unicode(_key_points_text_edit->toPlainText()).isEmpty() ||
                           !trim_unicode(_description_text_edit->toPlainText()).isEmpty();
    if (HoldsData) {
        // The question runs its own event loop, in which the form can be closed and destroyed. The
        // pointer then turns null, and it has to be tested before any member is used.
        const QPointer<GrantCallForm> Guard(this);
        const QMessageBox::StandardButton Answer = ask_question(
            this, QStringLiteral("Discard Changes?"), QStringLiteral("Discard all unsaved changes on this grant call?"),
            QString(), QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton);
        if (!Guard || Answer != QMessageBox::Yes) {
            return;
        }
    }
    _reset_form();
}

// ---------------------------------------------------------------------------------------
// Import, paste and autofill

namespace {

// The label whose buddy is Field, if the form has one.
QLabel* label_of(QWidget* Form, const QWidget* Field) {
    // Searches the labels below the given widget for the one tied to the field as its buddy. The
    // callers pass the window, so the label is found wherever it sits. A null result is normal and
    // leaves the field with its outline and tooltip alone.
    for (QLabel* Label : Form->findChildren<QLabel*>()) {
        if (Label->buddy() == Field) {
            return Label;
        }
    }
    return nullptr;
}

}  // namespace

// Can be called again on a field that is already marked, as happens when a second call is
// imported.
void GrantCallForm::_mark_autofilled(QWidget* Widget) {
    Widget->setStyleSheet(autofill_indicator_style(Widget));
    Widget->setToolTip(AUTOFILL_TOOLTIP);
    // Said in words beside the field as well as by its outline, and to a screen reader.
    Widget->setAccessibleDescription(AUTOFILL_TOOLTIP);
    if (QLabel* Label = label_of(Widget->window(), Widget)) {
        // The plain text is stored the first time only. A second import would otherwise store the
        // marked text and add another mark: "Deadline" is kept, and the label is built from it
        // each time as "Deadline" plus one mark.
        if (!Label->property(UNMARKED_LABEL_TEXT_PROPERTY).isValid()) {
            Label->setProperty(UNMARKED_LABEL_TEXT_PROPERTY, Label->text());
        }
        Label->setText(Label->property(UNMARKED_LABEL_TEXT_PROPERTY).toString() + AUTOFILL_LABEL_MARK);
    }
}

// Undoes _mark_autofilled and does no harm to a field without a mark: a label without the stored
// text is left alone.
void GrantCallForm::_unmark_autofilled(QWidget* Widget) {
    Widget->setStyleSheet(QString());
    Widget->setToolTip(QString());
    Widget->setAccessibleDescription(QString());
    if (QLabel* Label = label_of(Widget->window(), Widget)) {
        if (Label->property(UNMARKED_LABEL_TEXT_PROPERTY).isValid()) {
            Label->setText(Label->property(UNMARKED_LABEL_TEXT_PROPERTY).toString());
            // Setting an invalid value removes a dynamic property. The next isValid() test is then
            // false, which is how _mark_autofilled and _apply_currency_label tell a plain label
            // from a marked one.
            Label->setProperty(UNMARKED_LABEL_TEXT_PROPERTY, QVariant());
        }
    }
}

// Clears a field when two things hold: the new reading found nothing for it, and its value is
// still the one recorded right after the last reading. Say the last reading left "Water Futures
// Foundation" as donor and the new text names none: the field is emptied. Had the writer changed
// the name since, the two values would differ and the new one would stay. Before the first reading
// there is no record and nothing is cleared.
void GrantCallForm::_clear_fields_left_from_last_reading(const GrantCallFields& Fields) {
    if (!_autofilled_snapshot) {
        return;
    }
    // Taken once before anything is cleared, so each test below looks at the form as the writer
    // left it.
    const GrantCallFormSnapshot Now = _snapshot();
    const GrantCallFormSnapshot& Last = *_autofilled_snapshot;
    if (Fields.Title.isEmpty() && Now.Title == Last.Title) {
        _title_input->clear();
        _unmark_autofilled(_title_input);
    }
    if (Fields.DonorName.isEmpty() && Now.Donor == Last.Donor) {
        _donor_combo->setCurrentText(QString());
        _unmark_autofilled(_donor_combo);
    }
    if (Fields.FocusAreas.isEmpty() && Now.FocusAreas == Last.FocusAreas) {
        _focus_areas_chip_field->set_values({});
    }
    // The text and the amount must both be unchanged, since a ceiling can be given as words
    // without an amount.
    if (Fields.MaxFunding.isEmpty() && Now.FundingText == Last.FundingText && Now.FundingAmount == Last.FundingAmount) {
        _max_funding_input->clear_value();
        _unmark_autofilled(_max_funding_input);
        // The currency goes with the figure it was read with.
        if (Fields.MaxFundingCurrency.isEmpty() && _authored_currency_code == _autofilled_currency_code) {
            _authored_currency_code = _locale.currency_code();
            _refresh_currency_banner();
        }
    }
    if (!Fields.MinFundingAmount && Now.MinFundingAmount == Last.MinFundingAmount) {
        _min_funding_input->clear_value();
        _unmark_autofilled(_min_funding_input);
    }
    if (!Fields.Deadline && Now.Deadline == Last.Deadline) {
        _deadline_date_edit->clear_date();
        _unmark_autofilled(_deadline_date_edit);
    }
    if (Fields.DeadlineTime.isEmpty() && Now.DeadlineTime == Last.DeadlineTime) {
        _deadline_time_input->clear();
        _unmark_autofilled(_deadline_time_input);
    }
    // The chip fields are emptied without a call to unmark them, because readings put no mark on
    // them.
    if (Fields.RequiredDocuments.isEmpty() && Now.RequiredDocuments == Last.RequiredDocuments) {
        _required_documents_chip_field->set_values({});
    }
    if (Fields.Description.isEmpty() && Now.Description == Last.Description) {
        _description_text_edit->clear();
        _unmark_autofilled(_description_text_edit);
    }
    if (Fields.KeyPoints.isEmpty() && Now.KeyPoints == Last.KeyPoints) {
        _key_points_text_edit->clear();
        _unmark_autofilled(_key_points_text_edit);
    }
}

QString GrantCallForm::_extraction_failed_status() const {
    return QStringLiteral("Couldn't extract fields from ") + _raw_text_name +
           QStringLiteral(" \u2014 fill in the form by hand.");
}

// Checks the choice before any reading begins: a reading already running, a closed chooser and an
// oversized file each end here with the form unchanged.
void GrantCallForm::_on_import_clicked() {
    if (_is_reading_file) {
        return;
    }
    const QPointer<GrantCallForm> Guard(this);
    // The reader's process starts while the writer chooses, so the reading finds it waiting.
    start_reader_ahead();
    const QString Path = get_open_file_name(this, QStringLiteral("Import Grant Call Document"), FileKind::Import,
                                            QStringLiteral("Documents (*.docx *.dotx *.docm *.dotm *.pdf *.doc)"));
    // The chooser gives an empty path when it is dismissed. The form may also have been destroyed
    // while it was open, so no member is touched before this test.
    if (Path.isEmpty() || !Guard) {
        return;
    }
    const QString FileName = QFileInfo(Path).fileName();
    // The limit is 64 × 1024 × 1024 = 67,108,864 bytes. A file of exactly that size is still read,
    // one byte more is refused. The size is looked up without opening the file. A file that has
    // vanished counts as 0 bytes and passes, and the reader then reports it.
    if (QFileInfo(Path).size() > MAX_CALL_FILE_BYTES) {
        show_warning(this, QStringLiteral("Import"),
                     QStringLiteral("\u201C") + FileName +
                         QStringLiteral("\u201D is larger than 64 MB, more than a grant call document can be. "
                                        "Paste the call text in directly instead."));
        return;
    }
    _start_extraction(CallTextSource::File, Path, QString());
}

// Switches the toolbar between reading and idle. All three ways to start a reading are disabled
// together, so one run at a time can deliver to the form. The cancel button is hidden here but
// shown in _start_extraction, since it is wanted for files and not for pasted text.
void GrantCallForm::_set_reading(bool IsReading) {
    _is_reading_file = IsReading;
    for (QPushButton* Button : {_import_file_button, _paste_button, _reextract_button}) {
        Button->setEnabled(!IsReading);
    }
    // isHidden() asks whether the button itself was hidden, so the test also holds when the whole
    // form is out of sight, for example on another tab. After a reading without a file the button
    // is still hidden and this step is skipped. The import button was enabled by the loop above,
    // which it needs to be before it can take the focus.
    if (!IsReading && !_cancel_reading_button->isHidden()) {
        // The focus goes back to the import button before its stand-in hides, never by way of
        // the next button in the row.
        const bool HadFocus = _cancel_reading_button->hasFocus();
        _import_file_button->show();
        if (HadFocus) {
            _import_file_button->setFocus(Qt::OtherFocusReason);
        }
        _cancel_reading_button->hide();
    }
}

void GrantCallForm::_on_cancel_reading_clicked() {
    if (!_is_reading_file) {
        return;
    }
    // The cancelled run delivers nothing; its reading process is killed as the worker sees the flag.
    _file_read.Cancel.cancel();
    _file_read = {};
    _set_reading(false);
    const QString Stopped =
        QStringLiteral("Stopped reading ") + _reading_file_name + QStringLiteral(" \u2014 the form is as it was.");
    // Replaces the "Reading…" text itself, because _on_text_read, which normally restores the
    // line, does not run for a cancelled reading.
    _import_status_label->setText(Stopped);
    announce_as_alert(_import_status_label, Stopped);
}

// Starts the worker for all three sources. A file comes as a path with empty text, while pasted
// and saved text come with an empty path; that difference decides what the status line says and
// whether the reading can be cancelled. The result comes back in _on_text_read.
void GrantCallForm::_start_extraction(CallTextSource Source, const QString& Path, const QString& Text) {
    // Read and extract on a worker, so the form stays usable however long the file takes.
    const QString FileName = Path.isEmpty() ? QString() : QFileInfo(Path).fileName();
    // Remembered before the line is overwritten with "Reading…", so that _on_text_read can put it
    // back when the reading gives nothing.
    const QString StatusBefore = _import_status_label->text();
    _set_reading(true);
    _reading_file_name = FileName;
    if (!Path.isEmpty()) {
        // The focus the chooser gives back to the import button goes to its stand-in.
        const QWidget* Focused = QApplication::focusWidget();
        // The focus moves to the cancel button if nothing has it, if the import button has it, or
        // if it lies outside the form. A writer who is already in another field of the form keeps
        // it.
        const bool IsFocusHere = Focused == nullptr || Focused == _import_file_button || !isAncestorOf(Focused);
        _cancel_reading_button->show();
        if (IsFocusHere) {
            _cancel_reading_button->setFocus(Qt::OtherFocusReason);
        }
        _import_file_button->hide();
    }
    _import_status_label->setText(Path.isEmpty() ? QStringLiteral("Extracting fields\u2026")
                                                 : QStringLiteral("Reading ") + FileName + QStringLiteral("\u2026"));
    // The worker function captures nothing and gets its inputs as arguments: the path, the text,
    // the region's settings and the extractor. It therefore does not touch the form, which may
    // change or go away while it runs. The region is read here, before the run starts, so one
    // reading uses one set of formats throughout.
    _file_read = run_in_background(
        this,
        [](const CancelToken& Cancel, const QString& File, const QString& Given, const CallReadingRegion& Region,
           const std::function<GrantCallFields(const QString&, const CallReadingRegion&)>& Extractor) {
            CallTextRead Read;
            // Pasted or saved text is used as it comes; for a file this is empty and is replaced
            // below.
            Read.Text = Given;
            // What the reading held is let go as the error comes here; the text, if any, goes too.
            const auto out_of_memory = [&Read](const std::bad_alloc& Error) {
                log_exception(QStringLiteral("Reading a grant call ran out of memory"), Error);
                Read.Text.clear();
                Read.IsOutOfMemory = true;
                return Read;
            };
            if (!File.isEmpty()) {
                try {
                    // The token is copied into the question that is asked during the reading, so
                    // pressing the cancel button ends the reading process without waiting for the
                    // file to finish.
                    CallFileText FileText = read_call_file_apart(File, [Cancel] { return Cancel.is_cancelled(); });
                    Read.Text = std::move(FileText.Text);
                    Read.Warning = std::move(FileText.Warning);
                } catch (const OutsideReadingError& Error) {
                    // Its reading process crashed, reached a limit or was killed: said as a
                    // refusal, in words that name the file.
                    Read.IsRefused = true;
                    // Handlers are tried from top to bottom, so the named errors have to stand
                    // before std::exception, which would take them all. Each sets its own flag
                    // beside the message, and _on_text_read picks its wording by the flag.
                    Read.Failure = Error.message();
                    return Read;
                } catch (const UnsupportedDocumentError& Error) {
                    Read.IsUnsupported = true;
                    Read.Failure = Error.message();
                    return Read;
                } catch (const DocumentRefusedError& Error) {
                    Read.IsRefused = true;
                    Read.Failure = Error.message();
                    return Read;
                } catch (const std::bad_alloc& Error) {
                    return out_of_memory(Error);
                } catch (const std::exception& Error) {
                    Read.Failure = error_message(Error);
                    return Read;
                }
            }
            // Applies to files and pasted text alike and is tested before the extractor, so
            // over-long text costs no extraction. Text of exactly the limit passes. The size
            // counts UTF-16 units, so a character outside the basic plane, such as an emoji,
            // counts as two.
            if (Read.Text.size() > MAX_CALL_TEXT_CHARS) {
                Read.IsTooLong = true;
                // The text is of no more use after the refusal, so it is let go here and not
                // carried back to the form.
                Read.Text.clear();
                return Read;
            }
            try {
                Read.Fields = Extractor(Read.Text, Region);
            } catch (const std::bad_alloc& Error) {
                return out_of_memory(Error);
            } catch (const std::exception& Error) {
                log_exception(QStringLiteral("Grant call extraction failed"), Error);
                // Kept apart from Failure because the text itself was read. _on_text_read can
                // still store it, so Re-extract has something to work on, whereas Failure means
                // there is no text at all.
                Read.ExtractionFailure = error_message(Error);
            }
            return Read;
        },
        [this, Source, FileName, StatusBefore](const std::optional<CallTextRead>& Read) {
            _on_text_read(Source, FileName, StatusBefore, Read);
        },
        Path, Text,
        CallReadingRegion{_locale.number_format_key(), _locale.date_format_key(), _locale.currency_code(),
                          _locale.territory()},
        _field_extractor);
}

// Sorts the outcomes of a reading from special to general. The flagged cases come first, as
// unsupported and refused files also set Failure and would otherwise end in the general message.
// No result at all means the run stopped without an answer. Each of these cases returns with the
// fields and the remembered text untouched.
void GrantCallForm::_on_text_read(CallTextSource Source, const QString& FileName, const QString& StatusBefore,
                                  const std::optional<CallTextRead>& Read) {
    const QPointer<GrantCallForm> Guard(this);
    _file_read = {};
    // The toolbar is released before any message opens, so it is usable again on each path that
    // returns early.
    _set_reading(false);
    // Text that is not read leaves the line as it was.
    _import_status_label->setText(StatusBefore);
    if (Read && Read->IsUnsupported) {
        show_warning(this, QStringLiteral("Unsupported File"), *Read->Failure);
        return;
    }
    if (Read && Read->IsOutOfMemory) {
        show_warning(
            this, QStringLiteral("Import"),
            (Source == CallTextSource::File ? QStringLiteral("\u201C") + FileName + QStringLiteral("\u201D needs")
                                            : QStringLiteral("The text needs")) +
                QStringLiteral(" more memory than reading a grant call may take, so nothing was filled in. "
                               "Paste the part that describes the call instead."));
        return;
    }
    if (Read && Read->IsTooLong) {
        show_warning(
            this, QStringLiteral("Import"),
            (Source == CallTextSource::File ? QStringLiteral("\u201C") + FileName + QStringLiteral("\u201D holds")
                                            : QStringLiteral("The text holds")) +
                QStringLiteral(" more than ") + call_text_limit_words() +
                QStringLiteral(" characters, more than a grant call document can be. Paste the part that "
                               "describes the call instead."));
        return;
    }
    if (Read && Read->IsRefused) {
        // The reader's own words say what is wrong with the file.
        show_warning(
            this, QStringLiteral("Import"),
            build_error_details(QStringLiteral("Couldn't read \u201C") + FileName + QStringLiteral("\u201D."),
                                *Read->Failure, QStringLiteral("Paste the part that describes the call instead.")));
        return;
    }
    if (!Read || Read->Failure) {
        if (Source != CallTextSource::File) {
            show_critical(this, QStringLiteral("Extraction Failed"),
                          QStringLiteral("Could not extract fields from this document:\nThe extraction stopped "
                                         "unexpectedly.\n\nYou can still fill in the form manually."));
            return;
        }
        // Built here rather than through show_warning: it carries the reader's message as details.
        const QPointer<QMessageBox> Box = new QMessageBox(this);
        Box->setIcon(QMessageBox::Warning);
        Box->setWindowTitle(QStringLiteral("Import"));
        Box->setText(build_error_details(
            QStringLiteral("Couldn't read \u201C") + FileName + QStringLiteral("\u201D."),
            QStringLiteral("The file may be password-protected, or saved in a format this reader can't open."),
            QStringLiteral("Try exporting it as a PDF or Word file and importing that, or paste the call text in "
                           "directly.")));
        Box->setDetailedText(Read ? *Read->Failure : QStringLiteral("The reader stopped unexpectedly."));
        exec_dialog(*Box);
        delete Box.data();
        return;
    }
    // A re-extraction keeps the name it had, so the status line can say which file or text was
    // read again. The name changes just when there is new text, after the failures above have
    // returned.
    if (Source == CallTextSource::File) {
        _raw_text_name = FileName;
    } else if (Source == CallTextSource::Paste) {
        _raw_text_name = PASTED_TEXT_NAME;
    }
    // Stored before the fields are applied, so the text can be read again and is saved with the
    // call even if the extraction failed.
    _last_raw_text = Read->Text;
    const bool IsFilled = _apply_extraction(*Read);
    // A failed extraction opens a message inside _apply_extraction, and the form can be closed
    // while that is shown. The status label must not be touched then.
    if (!Guard) {
        return;
    }
    if (!IsFilled) {
        _import_status_label->setText(
            _extraction_failed_status() +
            (Source == CallTextSource::File && !Read->Warning.isEmpty() ? u' ' + Read->Warning : QString()));
    } else if (Source == CallTextSource::File) {
        // A warning about garbled words is added to the line and does not stop the import. It can
        // come just from a file, since pasted text passes through no file reader.
        _import_status_label->setText(QStringLiteral("Imported ") + FileName +
                                      QStringLiteral(" \u2014 requirements extracted offline.") +
                                      (Read->Warning.isEmpty() ? QString() : u' ' + Read->Warning));
    } else if (Source == CallTextSource::Paste) {
        _import_status_label->setText(QStringLiteral("Pasted text \u2014 requirements extracted offline."));
    } else {
        _import_status_label->setText(QStringLiteral("Read ") + _raw_text_name +
                                      QStringLiteral(" again \u2014 requirements extracted offline."));
    }
}

void GrantCallForm::_on_paste_clicked() {
    if (_is_reading_file) {
        return;
    }
    const QPointer<GrantCallForm> Guard(this);
    // On the heap: closing the form while the dialog is open deletes the dialog with it.
    const QPointer<PasteCallDialog> Dialog = new PasteCallDialog(this);
    Dialog->setWindowTitle(QStringLiteral("Paste Grant Call Text"));
    Dialog->resize(600, 480);
    auto* Layout = new QVBoxLayout(Dialog);
    auto* Editor = new QTextEdit();
    // Set before the dialog opens. Without it the dialog would find no text to protect, and Escape
    // would drop a pasted call without asking.
    Dialog->Editor = Editor;
    Editor->setAccessibleName(QStringLiteral("Grant call text"));
    Editor->setPlaceholderText(QStringLiteral("Paste the grant call description here\u2026"));
    make_prose_field(Editor);
    Editor->setMinimumHeight(PARAGRAPH_MIN_HEIGHT);
    Layout->addWidget(Editor);
    auto* Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(Buttons, &QDialogButtonBox::accepted, Dialog, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, Dialog, &QDialog::reject);
    Layout->addWidget(Buttons);
    const int Result = exec_dialog(*Dialog);
    // If the form was destroyed, the dialog and its editor went with it, so the local Editor
    // pointer is no longer valid. This test has to stand before the text is read.
    if (!Guard || Dialog.isNull()) {
        return;
    }
    // The text is copied out before the dialog is deleted on the next line, because the editor is
    // the dialog's child and goes with it.
    const QString Text = trim_unicode(Editor->toPlainText());
    delete Dialog.data();
    if (Result != QDialog::Accepted || Text.isEmpty()) {
        return;
    }
    _start_extraction(CallTextSource::Paste, QString(), Text);
}

void GrantCallForm::_on_reextract_clicked() {
    if (_is_reading_file) {
        return;
    }
    // Empty text is treated like none. A form gets its text from an import, a paste or a loaded
    // call that was stored with its source.
    if (!_last_raw_text || _last_raw_text->isEmpty()) {
        show_information(this, QStringLiteral("Nothing to Re-extract"),
                         QStringLiteral("Import a document or paste text first."));
        return;
    }
    // Runs the same path as a new import with the present region and extractor, so changed number
    // or date formats take effect. It can also replace fields the writer edited, wherever the
    // reading finds a value.
    _start_extraction(CallTextSource::Reextract, QString(), *_last_raw_text);
}

// Returns true when the fields were filled. Missing fields mean the extractor failed on the
// worker, and its message is used; an error while filling is caught here and reported in the same
// words. _on_text_read chooses the status line by the result.
bool GrantCallForm::_apply_extraction(const CallTextRead& Read) {
    const QPointer<GrantCallForm> Guard(this);
    QString Failure = Read.ExtractionFailure.value_or(QString());
    if (Read.Fields) {
        try {
            _apply_fields(*Read.Fields);
            return true;
        } catch (const std::exception& Error) {
            log_exception(QStringLiteral("Grant call extraction failed"), Error);
            Failure = error_message(Error);
        }
    }
    if (Guard) {
        show_critical(this, QStringLiteral("Extraction Failed"),
                      QStringLiteral("Could not extract fields from this document:\n") + Failure +
                          QStringLiteral("\n\nYou can still fill in the form manually."));
    }
    return false;
}

void GrantCallForm::_show_donor_from_start() {
    // A long name reads from its first word, as the title does.
    if (_donor_combo->lineEdit() != nullptr) {
        _donor_combo->lineEdit()->setCursorPosition(0);
    }
}

// Fills the form from one reading. A field for which the reading has a value is overwritten
// whatever it held, and a field for which it has none is left to the clearing step at the top. The
// goals depend on the texts, and the snapshot on both, so these come at the end.
void GrantCallForm::_apply_fields(const GrantCallFields& Fields) {
    // A new call's reading leaves nothing of the last one where it tells nothing; what the
    // writer typed stays.
    _clear_fields_left_from_last_reading(Fields);
    if (!Fields.Title.isEmpty()) {
        _title_input->setText(Fields.Title);
        _title_input->setCursorPosition(0);
        _mark_autofilled(_title_input);
    }
    if (!Fields.DonorName.isEmpty()) {
        _donor_combo->setCurrentText(Fields.DonorName);
        _show_donor_from_start();
        _mark_autofilled(_donor_combo);
    }
    if (!Fields.FocusAreas.isEmpty()) {
        _focus_areas_chip_field->set_values(Fields.FocusAreas);
    }
    if (!Fields.MaxFunding.isEmpty()) {
        // As in load(), the amount is used when the reading has one, and the funder's words when
        // it does not. The mark is set in both cases, because both need checking.
        if (Fields.MaxFundingAmount) {
            _max_funding_input->set_amount(Fields.MaxFundingAmount);
        } else {
            _max_funding_input->set_text_value(Fields.MaxFunding);
        }
        _mark_autofilled(_max_funding_input);
    }
    if (Fields.MinFundingAmount) {
        _min_funding_input->set_amount(Fields.MinFundingAmount);
        _mark_autofilled(_min_funding_input);
    }
    // The call's own currency, also when it names no ceiling; the region's only when the
    // call names none.
    if (!Fields.MaxFundingCurrency.isEmpty()) {
        // Set after the amounts were filled in. The refresh that follows passes the code to both
        // fields and rewrites their labels, keeping the marks just set.
        _authored_currency_code = Fields.MaxFundingCurrency;
        _refresh_currency_banner();
    }
    // A note shows when the reading reported the problem and also brought no ceiling. With a value
    // in the field there is nothing to ask of the writer. The call hides the note as well as
    // showing it, so a note from an earlier reading goes away here.
    _max_funding_note->setVisible(Fields.IsCeilingUnclear && Fields.MaxFunding.isEmpty());
    _max_funding_unread_note->setVisible(Fields.IsCeilingUnread && Fields.MaxFunding.isEmpty());
    _deadline_note->setVisible(Fields.IsDeadlineUnread && !Fields.Deadline);
    if (Fields.Deadline) {
        _deadline_date_edit->set_date(Fields.Deadline);
        _mark_autofilled(_deadline_date_edit);
    }
    if (!Fields.DeadlineTime.isEmpty()) {
        _deadline_time_input->setText(Fields.DeadlineTime);
        _mark_autofilled(_deadline_time_input);
    }
    if (!Fields.RequiredDocuments.isEmpty()) {
        _required_documents_chip_field->set_values(Fields.RequiredDocuments);
    }
    if (!Fields.Description.isEmpty()) {
        _description_text_edit->setPlainText(Fields.Description);
        _mark_autofilled(_description_text_edit);
    }
    if (!Fields.KeyPoints.isEmpty()) {
        _key_points_text_edit->setPlainText(Fields.KeyPoints);
        _mark_autofilled(_key_points_text_edit);
    }
    // A new reading ends a selection made by hand: the goals are picked again from the new text.
    // The flag must be down before the refresh, which otherwise leaves the picker alone.
    _is_sdg_selection_manual = false;
    _refresh_sdg_suggestion();
    // Records the whole form right after the reading, including the suggested goals. The next
    // reading compares against it to tell which fields have not been touched since.
    _autofilled_snapshot = _snapshot();
    _autofilled_currency_code = _authored_currency_code;
    // The suggestion changes the picker without counting as an edit, and the flag for a manual
    // choice has no signal of its own, so the unsaved mark is worked out here once more.
    _recompute_dirty();
}

// ---------------------------------------------------------------------------------------
// Requirements checklist

void GrantCallForm::_load_ngo_profile() {
    try {
        // A profile that cannot be read is logged and treated as absent. The form still opens, and
        // the checklist is judged without a profile.
        _ngo_profile = _profile_repository.get_by_organization(_organization_id);
    } catch (const std::exception& Error) {
        log_exception(QStringLiteral("Grant call profile read failed"), Error);
        _ngo_profile.reset();
    }
}

void GrantCallForm::showEvent(QShowEvent* Event) {
    QWidget::showEvent(Event);
    // The profile can have been edited elsewhere while the form was hidden, so it is loaded again
    // and the verdicts are renewed each time the form appears. During loading this is skipped, as
    // load() does the same two steps itself.
    if (!_is_loading) {
        _load_ngo_profile();
        _refresh_checklist();
    }
    _keep_footer_last();
}

void GrantCallForm::_keep_footer_last() {
    // Cards and chips made after the form was built would follow the footer: Tab meets the
    // footer's buttons last, as they are read.
    keep_last_in_tab_order(this, {_cancel_button, _save_draft_button, _save_and_use_button});
}

// Builds a call that holds nothing but the deadline, so a requirement about time can be judged
// from the form before the call is saved.
EligibilityContext GrantCallForm::_eligibility_context() const {
    // Only the deadline of the form takes part in a verdict; the profile gives the rest.
    GrantCall Call;
    Call.Deadline = _deadline_date_edit->date();
    Call.DeadlineTime = (Call.Deadline ? trim_unicode(_deadline_time_input->text()) : QString());
    return EligibilityContext{_ngo_profile, Call, std::nullopt};
}

void GrantCallForm::_refresh_checklist() {
    const EligibilityContext Context = _eligibility_context();
    QList<GrantChecklistItem> Items;
    // The checklist is built from the text each time and not patched, so a removed line loses its
    // item and an edited line is judged as a new one. What survives an edit is the tick, found
    // again by its key.
    for (const ChecklistPoint& Point : generate_checklist(_key_points_text_edit->toPlainText())) {
        // A part of the proposal with its length is the writer's to write, not a test of
        // the organisation.
        const EligibilityVerdict Verdict = is_section_limit_point(Point.Text)
                                               ? EligibilityVerdict{STATUS_UNKNOWN, QString()}
                                               : evaluate_requirement(Point.Text, Context);
        // A tick counts just where the profile gives no answer. If the profile later settles the
        // point, the item is no longer shown as confirmed, but the key stays in the set, so the
        // tick returns if the verdict becomes unknown again.
        const bool IsConfirmed =
            Verdict.Status == STATUS_UNKNOWN && _confirmed_keys.contains(checklist_key(Point.Text));
        Items.append(make_checklist_item(Point.Text, Point.Category, Verdict.Status, Verdict.Reason, IsConfirmed));
    }
    _checklist_items = Items;
    _render_checklist();
}

void GrantCallForm::_on_filter_changed(QAbstractButton* Button) {
    // Just the view changes: the items are drawn again with the new filter and are not judged
    // again.
    _active_filter_category = Button->property("CategoryKey").toString();
    _render_checklist();
}

// Draws the items as they were last judged: the counts on the chips, the cards that pass the
// filter, then the empty label and the summary. The counts are taken from all items, so they do
// not change with the filter.
void GrantCallForm::_render_checklist() {
    QMap<QString, int> Counts;
    Counts.insert(ALL_CATEGORIES, static_cast<int>(_checklist_items.size()));
    for (const GrantChecklistItem& Item : _checklist_items) {
        const QString Category = checklist_item_category(Item);
        // An item whose category is not in the list counts under "All" alone, so the numbers on
        // the other chips can add up to less than the first.
        if (CHECKLIST_CATEGORIES.contains(Category)) {
            ++Counts[Category];
        }
    }
    for (auto Chip = _checklist_filter_buttons.cbegin(); Chip != _checklist_filter_buttons.cend(); ++Chip) {
        QPushButton* Button = Chip.value();
        Button->setText(Chip.key() + QStringLiteral(" (") + QString::number(Counts.value(Chip.key())) +
                        QStringLiteral(")"));
        // A checked chip is drawn bold: keep room for its new text in bold.
        Button->ensurePolished();
        Button->setMinimumWidth(0);
        // The size hint is worked out for the normal weight, and the extra width of the bold text
        // is added to it. Without that a chip would change its size, or cut its text, when it is
        // checked.
        Button->setMinimumWidth(Button->sizeHint().width() + bold_width_delta(Button->text(), Button->font()));
    }
    // A card that already shows an item just as it would be built now is kept: a pause in
    // typing builds only the cards of the lines that changed.
    QMultiHash<QString, RequirementCard*> Shown;
    // Cards are collected under their text, with several entries for lines that are the same.
    // Cards not taken out again by the loop below match no wanted item and are left out of the new
    // list.
    for (QWidget* Held : _checklist_card_grid->cards()) {
        if (auto* Card = qobject_cast<RequirementCard*>(Held)) {
            Shown.insert(Card->content().Text, Card);
        }
    }
    QList<QWidget*> Cards;
    for (const GrantChecklistItem& Item : _checklist_items) {
        const QString Category = checklist_item_category(Item);
        if (_active_filter_category != ALL_CATEGORIES && Category != _active_filter_category) {
            continue;
        }
        const QString Text = checklist_item_text(Item);
        const QString Status = checklist_item_status(Item);
        // Holds everything a card shows, so comparing it with the content of an existing card
        // tells whether that card can be kept. A value that changes the look of a card has to be
        // part of it, or an outdated card would be kept.
        const RequirementCardContent Content{checklist_key(Text),
                                             Text,
                                             Category,
                                             CATEGORY_COLORS[Category],
                                             CATEGORY_BULLETS.value(Category),
                                             Status.isEmpty() ? STATUS_UNKNOWN : Status,
                                             checklist_item_reason(Item),
                                             checklist_item_is_confirmed(Item),
                                             sdgs_for_requirement(Text)};
        RequirementCard* Card = take_card_showing(Shown, Content);
        if (Card == nullptr) {
            Card = new RequirementCard(Content.Key, Content.Text, Content.Category, Content.CategoryColor,
                                       Content.CategoryBullet, Content.Status, Content.Reason, Content.IsConfirmed,
                                       Content.SdgLabels, _checklist_card_grid);
            // Connected just for a card made here. A kept card still has its connection, and
            // connecting it again would run the slot twice for one click.
            connect(Card, &RequirementCard::ConfirmationToggled, this,
                    &GrantCallForm::_on_requirement_confirmation_toggled);
        }
        Cards.append(Card);
    }
    // The grid gets kept and new cards in the order of the requirement lines, so a card whose line
    // was moved changes its place without being built again.
    _checklist_card_grid->set_cards(Cards);
    // A filter that hides every card leaves the grid empty but is no empty checklist.
    _checklist_card_grid->setVisible(!_checklist_items.isEmpty());
    _checklist_empty_label->setVisible(_checklist_items.isEmpty());
    _refresh_checklist_summary();
    _keep_footer_last();
}

void GrantCallForm::_refresh_checklist_summary() {
    int Met = 0;
    int NotMet = 0;
    for (const GrantChecklistItem& Item : _checklist_items) {
        const QString Status = checklist_item_status(Item);
        // An item with an unknown verdict that the person ticked counts as met. Of five items, two
        // met, one not met, one ticked and one open give 3 met, 1 not met and 1 to check.
        if (Status == STATUS_MET || checklist_item_is_confirmed(Item)) {
            ++Met;
        } else if (Status == STATUS_NOT_MET) {
            ++NotMet;
        }
    }
    // The rest after the other two counts, so the three numbers add up to the number of items.
    const int ToCheck = static_cast<int>(_checklist_items.size()) - Met - NotMet;
    _checklist_summary_label->setVisible(!_checklist_items.isEmpty());
    _checklist_summary_label->setText(QStringLiteral("\u2714 ") + QString::number(Met) +
                                      QStringLiteral(" met   \u00b7   \u2716 ") + QString::number(NotMet) +
                                      QStringLiteral(" not met   \u00b7   ? ") + QString::number(ToCheck) +
                                      QStringLiteral(" to check"));
}

void GrantCallForm::_on_requirement_confirmation_toggled(const QString& Key, bool IsConfirmed) {
    if (IsConfirmed) {
        _confirmed_keys.insert(Key);
    } else {
        _confirmed_keys.remove(Key);
    }
    // Every line of that key, not only the card that was ticked.
    for (GrantChecklistItem& Item : _checklist_items) {
        // The test on the status matches the rule in _refresh_checklist, where a tick applies to
        // unknown verdicts alone. Changing the stored items directly keeps them right for saving
        // without judging everything again.
        if (checklist_item_status(Item) == STATUS_UNKNOWN && checklist_key(checklist_item_text(Item)) == Key) {
            Item.insert(QStringLiteral("IsConfirmed"), IsConfirmed);
        }
    }
    // The cards are not drawn again here, so the card whose signal is being handled stays in
    // place; the numbers above it are all that is renewed.
    _refresh_checklist_summary();
    _recompute_dirty();
}

// ---------------------------------------------------------------------------------------
// Goals, currency banner and donors

QString GrantCallForm::_sdg_source_text() const {
    // Line breaks keep the last word of one part from running into the first word of the next,
    // which could hide a word or make a false one.
    return _description_text_edit->toPlainText() + u'\n' + _key_points_text_edit->toPlainText() + u'\n' +
           _focus_areas_chip_field->values().join(u' ');
}

void GrantCallForm::_refresh_sdg_suggestion() {
    // A selection made by hand is left as it is, however much the text changes. Just the status
    // line is brought up to date.
    if (_is_sdg_selection_manual) {
        _refresh_sdg_status();
        return;
    }
    {
        // Keeps the picker's signal from counting as the person's choice.
        const FlagScope Applying(_is_applying_sdg_suggestion);
        // Replaces the whole selection, so a goal whose words were removed from the text goes away
        // again.
        _sdg_picker->set_values(suggest_sdgs(_sdg_source_text()));
    }
    _refresh_sdg_status();
}

void GrantCallForm::_on_sdg_values_changed() {
    // The picker reports each change the same way, whoever made it. These two flags tell a click
    // by the person from values set by a suggestion, by load() or by _reset_form(); without the
    // test the first suggestion would switch suggestions off.
    if (_is_applying_sdg_suggestion || _is_loading) {
        return;
    }
    _is_sdg_selection_manual = true;
    _refresh_sdg_status();
    _recompute_dirty();
}

void GrantCallForm::_on_sdg_resuggest_clicked() {
    // Has to come before the refresh, which returns early while the selection counts as manual.
    _is_sdg_selection_manual = false;
    _refresh_sdg_suggestion();
    _autofilled_snapshot = _snapshot();
    _autofilled_currency_code = _authored_currency_code;
    _recompute_dirty();
}

// Three cases are told apart, and the manual one comes first: a person who removed all goals is
// told that the choice is theirs, not that no goal was found.
void GrantCallForm::_refresh_sdg_status() {
    const qsizetype Count = _sdg_picker ? _sdg_picker->values().size() : 0;
    if (_is_sdg_selection_manual) {
        _sdg_status_label->setText(QStringLiteral("Chosen by you. Click a goal to add or remove it."));
    } else if (Count > 0) {
        _sdg_status_label->setText(
            QStringLiteral("Suggested from the description and requirements. Click a goal to add or remove it."));
    } else {
        _sdg_status_label->setText(
            QStringLiteral("No SDG found in the call's text yet. Click the goals it falls under."));
    }
    _sdg_resuggest_button->setVisible(_is_sdg_selection_manual);
    _refresh_sdg_groups();
}

void GrantCallForm::_refresh_sdg_groups() {
    if (!_sdg_group_label || !_sdg_picker) {
        return;
    }
    QStringList Labels = _sdg_picker->values();
    // The steps from here work on a copy of the picker's values, so ordering the labels for
    // display does not alter the selection that is saved.
    Labels.removeDuplicates();
    std::stable_sort(Labels.begin(), Labels.end(), [](const QString& Left, const QString& Right) {
        return sdg_sort_key(Left) < sdg_sort_key(Right);
    });
    QStringList ShortLabels;
    for (const QString& Label : Labels) {
        const QString Short = short_sdg_label(Label);
        // A goal without a short label is left out of the line but stays in the tooltip, which
        // lists the full labels. If none has one, the line is hidden even though goals are chosen.
        if (!Short.isEmpty()) {
            ShortLabels.append(Short);
        }
    }
    _sdg_group_label->setText(ShortLabels.join(QStringLiteral(" \u00b7 ")));
    _sdg_group_label->setToolTip(Labels.join(u'\n'));
    _sdg_group_label->setVisible(!ShortLabels.isEmpty());
}

void GrantCallForm::_on_currency_changed() {
    // The examples follow the region: Indian registrations only for an Indian organisation.
    _key_points_text_edit->setPlaceholderText(required_documents_example(_locale.territory()));
    // The call keeps its own currency when the program's setting changes; what changes is whether
    // the two differ, and that is what the banner shows.
    _apply_currency_label();
    _refresh_currency_banner();
}

void GrantCallForm::_refresh_currency_banner() {
    // Both amount fields get the call's currency first, whether or not the banner is needed, so
    // this method is also the way to make a new code visible.
    _max_funding_input->set_currency_code(_authored_currency_code);
    _min_funding_input->set_currency_code(_authored_currency_code);
    _apply_currency_label();
    const QString AppCurrency = _locale.currency_code();
    // With a call in USD and the program set to EUR the banner names both and the figures stay as
    // they are. With equal codes, or no code for the call, it is hidden.
    if (!_authored_currency_code.isEmpty() && _authored_currency_code != AppCurrency) {
        _currency_banner->set_message(QStringLiteral("This call's funding ceiling was entered in ") +
                                      _authored_currency_code + QStringLiteral("; the app is set to ") + AppCurrency +
                                      QStringLiteral(". Amounts are shown, not converted."));
        _currency_banner->show();
    } else {
        _currency_banner->hide();
    }
}

void GrantCallForm::refresh_donor_suggestions() {
    QStringList ExistingDonors;
    // The suggestions are the donors of this organisation's stored calls, each name once. Names
    // that differ just in their capitals stay separate entries.
    for (const GrantCall& Call : _repository.list_by_organization(_organization_id)) {
        if (!Call.DonorName.isEmpty()) {
            ExistingDonors.append(Call.DonorName);
        }
    }
    ExistingDonors.removeDuplicates();
    ExistingDonors.sort(Qt::CaseSensitive);
    const QString CurrentText = _donor_combo->currentText();
    // Emptying and refilling the list changes the combo's text on the way. Its signals are blocked
    // until the typed text is back, so the form is not marked as changed by a refresh of the
    // suggestions.
    const QSignalBlocker Blocker(_donor_combo);
    _donor_combo->clear();
    _donor_combo->addItems(ExistingDonors);
    // clear() also empties the typed text of an editable combo, so the donor saved above is put
    // back, even when it is not in the list.
    _donor_combo->setCurrentText(CurrentText);
}
