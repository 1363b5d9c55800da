/*
 * Builds the dialogs that each edit one section of an NGO profile, and the row widgets that edit a
 * single record inside them. A constructor fills its inputs from the profile it is given;
 * get_values later reads those inputs into a blank NGOProfile and adds only the fields its section
 * covers, by name, to a ProfileValues. Nothing here writes back to the profile itself. Repeated
 * records live in a DynamicRowsTable of row widgets: each row takes a record when built and
 * returns it through to_model, and kept_rows gathers them in shown order, leaving out those the
 * dialog's own test rejects. A file path is held in a member beside the inputs, since the widgets
 * show at most its name or a sign that it is set.
 */
#include "screens/ngo_profile/record_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "desktop/look/font_manager.h"
#include "desktop/look/theme.h"
#include "platform/locale/locale_service.h"
#include "services/ai/proposal_ai.h"
#include "services/document/ngo_cover_page.h"
#include "services/profile/ngo_profile_ai.h"
#include "services/visuals/visual_drawing.h"
#include "utils/clock.h"
#include "utils/counted_noun.h"
#include "utils/text_utils.h"
#include "widgets/chip_field.h"
#include "widgets/choice_field.h"
#include "widgets/dialogs.h"
#include "widgets/kit/widgets_common.h"

using namespace dialog_base;

namespace {

// The field is made without a parent. It belongs to nobody until a layout installed on a widget
// takes it in, so every caller must place what it gets back.
QLineEdit* line_input(const QString& Text, const QString& Placeholder) {
    auto* Input = new QLineEdit(Text);
    Input->setPlaceholderText(Placeholder);
    // A text longer than its field shows its beginning, as it is read.
    Input->setCursorPosition(0);
    return Input;
}

// The fixed height keeps a long text from stretching the dialog: the box scrolls instead. Text
// comes back out through toPlainText, so callers trim it themselves when they read it.
QPlainTextEdit* story_box(const QString& Text, const QString& Placeholder) {
    auto* Box = new QPlainTextEdit;
    Box->setPlainText(Text);
    Box->setPlaceholderText(Placeholder);
    Box->setFixedHeight(60);
    make_prose_field(Box);
    return Box;
}

// Passing Row to the layout's constructor installs it there, so widgets added later become
// children of Row and are deleted with it. The margins are cleared so that rows stacked in a table
// line up with the fields around them.
QHBoxLayout* row_layout(QWidget* Row) {
    auto* Layout = new QHBoxLayout(Row);
    Layout->setContentsMargins(0, 0, 0, 0);
    return Layout;
}

// Row's line: Narrow at a fixed width, then Wide taking the rest.
void narrow_then_wide(QWidget* Row, QLineEdit* Narrow, int NarrowWidth, QLineEdit* Wide) {
    Narrow->setFixedWidth(NarrowWidth);
    auto* Layout = row_layout(Row);
    Layout->addWidget(Narrow);
    Layout->addWidget(Wide, 1);
}

// The records of the rows still in Table, in the order they are shown, that Keep accepts.
template <class RowWidget, class Keep>
auto kept_rows(const DynamicRowsTable* Table, Keep IsKept) {
    // The record type is taken from what RowWidget's to_model returns, so a caller names only the
    // row class. declval stands in for a row inside decltype, where nothing is run and no widget
    // is built.
    QList<decltype(std::declval<RowWidget>().to_model())> Records;
    for (QWidget* Widget : Table->row_widgets()) {
        // The table hands out plain QWidget pointers. A widget of another class gives null here
        // and is passed over, so a table should hold rows of the one class its dialog asks for.
        if (auto* Row = qobject_cast<RowWidget*>(Widget)) {
            auto Record = Row->to_model();
            // The test sees the record as to_model returns it, with its texts already trimmed. A
            // name of three spaces therefore counts as empty, and a row the user added but never
            // filled in falls away here without a message.
            if (IsKept(Record)) {
                Records.append(Record);
            }
        }
    }
    return Records;
}

// Asks for a file; a choice becomes Path as returned and Button shows SetText. A cancelled
// picker changes nothing.
void pick_path(QWidget* Row, const QString& Caption, FileKind Kind, const QString& Filter, QString& Path,
               QPushButton* Button, const QString& SetText) {
    const QString Chosen = get_open_file_name(Row, Caption, Kind, Filter);
    if (Chosen.isEmpty()) {
        return;
    }
    // Path is the row's own member, passed by reference. Writing it here is what makes the row's
    // next to_model return the new file; the button text alone carries no path.
    Path = Chosen;
    Button->setText(SetText);
}

// A captioned block of Table with its add button below it.
QWidget* rows_block(const QString& Caption, DynamicRowsTable* Table, QPushButton* AddButton) {
    auto* Block = new QWidget;
    auto* Layout = new QVBoxLayout(Block);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->addWidget(Table);
    Layout->addWidget(AddButton);
    return _labeled(Caption, Block);
}

// Table filled with a row per record, and the button that adds a blank row at the end.
template <class RowWidget, class Record>
QPushButton* fill_rows(DynamicRowsTable* Table, const QList<Record>& Records, const QString& AddText) {
    // Record is worked out from the list, while RowWidget has to be named by the caller, as in
    // fill_rows<AuditReportRowWidget>(...). RowWidget needs a constructor that takes one Record.
    for (const Record& Each : Records) {
        Table->add_row(new RowWidget(Each));
    }
    // The blank row is built from a default Record, so it starts with whatever defaults that type
    // gives its fields. The function captures nothing and can be called at any later time, once
    // for each row added.
    return Table->make_add_button(AddText, [] { return new RowWidget(Record()); });
}

// A plain widget carrying Layout, so that a layout can be captioned by _labeled.
QWidget* _wrap_layout(QLayout* Layout) {
    auto* Wrapper = new QWidget;
    Wrapper->setLayout(Layout);
    return Wrapper;
}

ChipField* chip_field(const QString& Placeholder, const QStringList& Values) {
    auto* Field = new ChipField(Placeholder);
    Field->set_values(Values);
    return Field;
}

}  // namespace

// _photo_path is set in the initializer list because the button's first text depends on it: an
// empty path shows PHOTO_TEXT, a stored one PHOTO_SET_TEXT. Of the inputs, the bio takes the
// largest share of the row's width, 3 parts against 2 each for name and role, while the type
// choice and the photo button keep their own size.
TeamMemberRowWidget::TeamMemberRowWidget(const TeamMember& Member, QWidget* Parent)
    : QWidget(Parent), _photo_path(Member.PhotoPath) {
    _name_input = line_input(Member.Name, QStringLiteral("Name"));
    _role_input = line_input(Member.Role, QStringLiteral("Role"));
    _type_combo = _choice(TEAM_MEMBER_TYPES, Member.MemberType);
    _bio_input = line_input(Member.Bio, QStringLiteral("Short bio (~80 words)"));
    _photo_button = make_button(_photo_path.isEmpty() ? PHOTO_TEXT : PHOTO_SET_TEXT, QStringLiteral("ghost"));
    _photo_button->setFixedWidth(50);
    // The glyph and tick say nothing to a screen reader: the button is named for its photo.
    _photo_button->setAccessibleName(QStringLiteral("Member's photo"));
    connect(_photo_button, &QPushButton::clicked, this, &TeamMemberRowWidget::_on_pick_photo);
    // It says whose photo and type it is, so that one row's sound unlike another's.
    const auto tell_whose = [this] {
        // Reads three widgets, so it may run only after the name field, the type choice and the
        // photo button exist. A name made only of spaces counts as unnamed.
        const QString Name = _name_input->text().trimmed();
        const QString Whose = Name.isEmpty() ? QStringLiteral("For an unnamed member") : QStringLiteral("For ") + Name;
        _photo_button->setAccessibleDescription(Whose);
        for (QRadioButton* Type : _type_combo->buttons()) {
            Type->setAccessibleDescription(QStringLiteral("Member type. ") + Whose);
        }
    };
    // The name was put in before the signal below was connected, so the first description has to
    // be set by hand. From then on each keystroke in the name renews it.
    tell_whose();
    connect(_name_input, &QLineEdit::textChanged, this, tell_whose);

    auto* Layout = row_layout(this);
    Layout->addWidget(_name_input, 2);
    Layout->addWidget(_role_input, 2);
    Layout->addWidget(_type_combo, 0);
    Layout->addWidget(_bio_input, 3);
    Layout->addWidget(_photo_button, 0);
}

// The photo path comes from the member, as the button shows only whether a photo is set. The texts
// are trimmed here, which lets the dialog's test for blank rows ask just for empty strings.
TeamMember TeamMemberRowWidget::to_model() const {
    TeamMember Member;
    Member.Name = _name_input->text().trimmed();
    Member.Role = _role_input->text().trimmed();
    Member.MemberType = _type_combo->currentText();
    Member.Bio = _bio_input->text().trimmed();
    Member.PhotoPath = _photo_path;
    return Member;
}

void TeamMemberRowWidget::_on_pick_photo() {
    pick_path(this, QStringLiteral("Select Photo"), FileKind::Picture, IMAGE_FILE_FILTER, _photo_path, _photo_button,
              PHOTO_SET_TEXT);
}

// Rows are built from copies of the profile's members shown in their stored order. The add button
// is made by the table itself, which is given a function that builds a row from a default
// TeamMember.
TeamDialog::TeamDialog(const NGOProfile& Profile, QWidget* Parent)
    : BaseCardDialog(QStringLiteral("\U0001F465 Edit: Team & Board"),
                     QStringLiteral("Team section \u00B7 missing bios lower the completeness score"), Parent) {
    setMinimumWidth(620);
    _rows_table = new DynamicRowsTable;
    for (const TeamMember& Member : Profile.TeamMembers) {
        _rows_table->add_row(new TeamMemberRowWidget(Member));
    }
    form_layout()->addWidget(_rows_table);
    _add_member_button = _rows_table->make_add_button(QStringLiteral("\uFF0B Add member"),
                                                      [] { return new TeamMemberRowWidget(TeamMember()); });
    form_layout()->addWidget(_add_member_button);
}

ProfileValues TeamDialog::get_values() const {
    NGOProfile Edited;
    // A member is kept when a name, a role or a bio is given. The member type does not count, as a
    // fresh row may already show one, and neither does a photo: a row holding just a photo is left
    // out of the result.
    Edited.TeamMembers = kept_rows<TeamMemberRowWidget>(_rows_table, [](const TeamMember& Member) {
        return !Member.Name.isEmpty() || !Member.Role.isEmpty() || !Member.Bio.isEmpty();
    });
    ProfileValues Values;
    // Edited is otherwise blank, so the name given here matters: adding any field that this dialog
    // does not fill would pass on an empty value in place of the stored one.
    Values.add(Edited, QStringLiteral("TeamMembers"));
    return Values;
}

// Works like the team member's row: the path is taken first, the button text follows from it, and
// the description is set once by hand before the year field's signal keeps it current. A year of
// \"FY 24-25\" is told as \"For FY 24-25\", an empty one as \"For a year not given\".
AuditReportRowWidget::AuditReportRowWidget(const AuditReport& Report, QWidget* Parent)
    : QWidget(Parent), _file_path(Report.FilePath) {
    _fy_input = line_input(Report.FinancialYear, QStringLiteral("FY 24-25"));
    _file_button = make_button(_file_path.isEmpty() ? UPLOAD_TEXT : FILE_SET_TEXT, QStringLiteral("ghost"));
    _file_button->setAccessibleName(QStringLiteral("Audit report file"));
    connect(_file_button, &QPushButton::clicked, this, &AuditReportRowWidget::_on_pick_file);
    // It says which year's report it holds, so that one row's sounds unlike another's.
    const auto tell_which = [this] {
        const QString Year = _fy_input->text().trimmed();
        _file_button->setAccessibleDescription(Year.isEmpty() ? QStringLiteral("For a year not given")
                                                              : QStringLiteral("For ") + Year);
    };
    tell_which();
    connect(_fy_input, &QLineEdit::textChanged, this, tell_which);
    auto* Layout = row_layout(this);
    Layout->addWidget(_fy_input, 1);
    Layout->addWidget(_file_button);
}

AuditReport AuditReportRowWidget::to_model() const {
    // Filled by position, so this relies on AuditReport declaring its financial year before its
    // file path. Both are strings: swapped fields would still compile and would quietly trade
    // places.
    return AuditReport{_fy_input->text().trimmed(), _file_path};
}

void AuditReportRowWidget::_on_pick_file() {
    pick_path(this, QStringLiteral("Select Audit Report"), FileKind::Import, DOCUMENT_FILE_FILTER, _file_path,
              _file_button, FILE_SET_TEXT);
}

// Only the year has a fixed width. Donor and theme share the rest at 2 parts each and the amount
// takes 1, so with 500 pixels left over they get about 200, 100 and 200.
FundingHistoryRowWidget::FundingHistoryRowWidget(const FundingHistoryEntry& Entry, QWidget* Parent) : QWidget(Parent) {
    _year_input = line_input(Entry.Year, QStringLiteral("Year"));
    _year_input->setFixedWidth(60);
    _donor_input = line_input(Entry.Donor, QStringLiteral("Donor"));
    _amount_input = line_input(Entry.Amount, QStringLiteral("Amount"));
    _theme_input = line_input(Entry.Theme, QStringLiteral("Theme"));
    auto* Layout = row_layout(this);
    Layout->addWidget(_year_input, 0);
    Layout->addWidget(_donor_input, 2);
    Layout->addWidget(_amount_input, 1);
    Layout->addWidget(_theme_input, 2);
}

// The amount is kept as the text that was typed, with no parsing or check of its figures, so a
// currency sign or a range survives the round trip.
FundingHistoryEntry FundingHistoryRowWidget::to_model() const {
    FundingHistoryEntry Entry;
    Entry.Year = _year_input->text().trimmed();
    Entry.Donor = _donor_input->text().trimmed();
    Entry.Amount = _amount_input->text().trimmed();
    Entry.Theme = _theme_input->text().trimmed();
    return Entry;
}

// Applies spelling rules to the end of the word, in order. \"activity\" ends in y after a
// consonant and becomes \"activities\", \"day\" has a vowel before the y and falls through to
// \"days\", \"box\" becomes \"boxes\". A noun ending in \"staff\", such as \"Field staff\", is its
// own plural, and an empty noun stays empty, which also keeps the back() call below from reading
// an empty string.
QString dialog_base::plural_of(const QString& Noun) {
    if (Noun.isEmpty() || Noun.endsWith(QStringLiteral("staff"), Qt::CaseInsensitive)) {
        return Noun;
    }
    static const QString VOWELS = QStringLiteral("aeiou");
    const QChar Last = Noun.back().toLower();
    // The size test comes before the look at the letter in front, which a one-letter noun does not
    // have: \"y\" skips this rule and becomes \"ys\".
    if (Last == u'y' && Noun.size() > 1 && !VOWELS.contains(Noun.at(Noun.size() - 2).toLower())) {
        // The new ending follows the case of the y it replaces, so \"CITY\" gives \"CITIES\" and
        // \"City\" gives \"Cities\".
        return Noun.chopped(1) + (Noun.back().isUpper() ? QStringLiteral("IES") : QStringLiteral("ies"));
    }
    if (Last == u's' || Last == u'x' || Last == u'z' || Noun.endsWith(QStringLiteral("ch")) ||
        Noun.endsWith(QStringLiteral("sh"))) {
        return Noun + QStringLiteral("es");
    }
    return Noun + QStringLiteral("s");
}

// Hands counted_noun both forms of the noun, so a caller supplies just the singular: for
// \"activity\" the plural passed along is \"activities\".
QString dialog_base::count_of(qsizetype Count, const QString& Noun) {
    return counted_noun(Count, Noun, plural_of(Noun));
}

// The choice goes by the first letter after trimming, in either case: \"  Annual report \" gives
// \"an Annual report\" and \"grant\" gives \"a grant\". The phrase keeps its own capitals. For an
// empty phrase the result is \"a \" with nothing behind it, so callers should pass some text.
QString dialog_base::with_indefinite_article(const QString& Phrase) {
    static const QString VOWELS = QStringLiteral("aeiou");
    const QString Trimmed = trim_unicode(Phrase);
    const bool IsVowel = !Trimmed.isEmpty() && VOWELS.contains(Trimmed.front().toLower());
    return (IsVowel ? QStringLiteral("an ") : QStringLiteral("a ")) + Trimmed;
}

// Compares the country worked out for the profile, with the locale service's region passed in as
// well, after trimming and without regard to case: \" india \" counts. The financials and
// recognition dialogs use the answer to decide whether the fields particular to India are offered.
bool dialog_base::is_indian_organisation(const NGOProfile& Profile) {
    return trim_unicode(country_for_profile(Profile, LocaleService::instance().region()))
               .compare(QStringLiteral("India"), Qt::CaseInsensitive) == 0;
}

FinancialsDialog::FinancialsDialog(const NGOProfile& Profile, QWidget* Parent)
    : BaseCardDialog(QStringLiteral("\U0001F4B0 Edit: Financials"),
                     QStringLiteral("Track Record, budget credibility in proposals"), Parent) {
    setMinimumWidth(620);
    // The example amount is in the region's own currency and digit grouping.
    _budget_input = line_input(Profile.AnnualBudget, LocaleService::instance().format_currency(8600000.0));
    _bank_account_input = line_input(Profile.BankAccountNumber, QStringLiteral("Account number"));
    _bank_ifsc_input = line_input(Profile.BankIfsc, QStringLiteral("IFSC"));
    // Outside India the IFSC and the FCRA account mean nothing: not offered, and what an
    // earlier country left stored is kept as it was.
    const bool IsIndian = is_indian_organisation(Profile);
    _bank_ifsc_input->setVisible(IsIndian);
    auto* BankBox = new QWidget;
    auto* BankLayout = row_layout(BankBox);
    BankLayout->addWidget(_bank_account_input, 2);
    BankLayout->addWidget(_bank_ifsc_input, 1);
    // The budget and the bank box stand side by side. The account number and the IFSC share one
    // box, and so one caption, which stays in place for the account number when the IFSC is
    // hidden.
    auto* TopRow = new QHBoxLayout;
    TopRow->addWidget(_labeled(QStringLiteral("Annual budget (current FY)"), _budget_input));
    TopRow->addWidget(_labeled(QStringLiteral("Bank account (for grant applications)"), BankBox));
    form_layout()->addLayout(TopRow);

    _fcra_account_input =
        line_input(Profile.FcraAccountNumber, QStringLiteral("Not added (needed for foreign grants)"));
    QWidget* FcraRow = _labeled(QStringLiteral("FCRA designated account"), _fcra_account_input);
    FcraRow->setVisible(IsIndian);
    form_layout()->addWidget(FcraRow);

    _audit_rows_table = new DynamicRowsTable;
    // The record type comes from Profile.AuditReports and the row class is named, so the two must
    // belong together: each report is passed straight to the row's constructor.
    _add_audit_button = fill_rows<AuditReportRowWidget>(_audit_rows_table, Profile.AuditReports,
                                                        QStringLiteral("\uFF0B Add audit report"));
    form_layout()->addWidget(
        rows_block(QStringLiteral("Audit reports (per financial year)"), _audit_rows_table, _add_audit_button));

    _funding_rows_table = new DynamicRowsTable;
    _add_funding_button = fill_rows<FundingHistoryRowWidget>(_funding_rows_table, Profile.FundingHistory,
                                                             QStringLiteral("\uFF0B Add grant"));
    form_layout()->addWidget(
        rows_block(QStringLiteral("Funding history (past grants)"), _funding_rows_table, _add_funding_button));
}

// Returns the message to show, or an empty string when there is nothing to report. Only the length
// is checked: a code of 10 characters gives IFSC_MESSAGE, one of 11 passes whatever its characters
// are, and an empty field passes because the code is optional. A hidden field is left alone, so a
// user outside India is not stopped by a value that cannot be seen. isHidden is asked and not
// isVisible, as the latter is also false whenever the dialog itself is off screen.
QString FinancialsDialog::validate() const {
    const QString Ifsc = _bank_ifsc_input->text().trimmed();
    return !_bank_ifsc_input->isHidden() && !Ifsc.isEmpty() && Ifsc.size() != 11 ? IFSC_MESSAGE : QString();
}

ProfileValues FinancialsDialog::get_values() const {
    NGOProfile Edited;
    Edited.AnnualBudget = _budget_input->text().trimmed();
    Edited.BankAccountNumber = _bank_account_input->text().trimmed();
    // This field and the FCRA one are read even while hidden. The constructor filled them from the
    // profile, so the stored text goes back in place of a blank.
    Edited.BankIfsc = _bank_ifsc_input->text().trimmed();
    Edited.FcraAccountNumber = _fcra_account_input->text().trimmed();
    // The financial year decides whether a report is kept, so a row whose year is empty is left
    // out even when a file was chosen for it.
    Edited.AuditReports = kept_rows<AuditReportRowWidget>(
        _audit_rows_table, [](const AuditReport& Report) { return !Report.FinancialYear.isEmpty(); });
    Edited.FundingHistory = kept_rows<FundingHistoryRowWidget>(
        _funding_rows_table,
        [](const FundingHistoryEntry& Entry) { return !Entry.Donor.isEmpty() || !Entry.Year.isEmpty(); });
    ProfileValues Values;
    // The names are looked up as fields of the profile, so they must match its spelling exactly. A
    // field set above but not listed here would not reach the caller.
    for (const char* Name :
         {"AnnualBudget", "BankAccountNumber", "BankIfsc", "FcraAccountNumber", "AuditReports", "FundingHistory"}) {
        Values.add(Edited, QString::fromLatin1(Name));
    }
    return Values;
}

// The figure is free text, so \"4,200\" or \"85%\" is stored as typed. It gets a narrow fixed
// width and the label takes the rest of the line.
ImpactMetricRowWidget::ImpactMetricRowWidget(const ImpactMetric& Metric, QWidget* Parent) : QWidget(Parent) {
    _value_input = line_input(Metric.Value, QStringLiteral("4,200"));
    // Its placeholder is an example figure, not a name.
    _value_input->setAccessibleName(QStringLiteral("Impact figure"));
    _label_input = line_input(Metric.Label, QStringLiteral("Children reached"));
    narrow_then_wide(this, _value_input, 80, _label_input);
}

ImpactMetric ImpactMetricRowWidget::to_model() const {
    ImpactMetric Metric;
    Metric.Label = _label_input->text().trimmed();
    Metric.Value = _value_input->text().trimmed();
    return Metric;
}

// Puts the title and its buttons on one line, with the story text and its word count below. The
// photo button borrows the texts of the team member's row, so a set or unset photo looks the same
// in both dialogs.
SuccessStoryRowWidget::SuccessStoryRowWidget(const SuccessStory& Story, QWidget* Parent)
    : QWidget(Parent), _photo_path(Story.PhotoPath) {
    _title_input = line_input(Story.Title, QStringLiteral("Story title"));
    _photo_button =
        make_button(_photo_path.isEmpty() ? TeamMemberRowWidget::PHOTO_TEXT : TeamMemberRowWidget::PHOTO_SET_TEXT,
                    QStringLiteral("ghost"));
    _photo_button->setFixedWidth(50);
    _photo_button->setAccessibleName(QStringLiteral("Story's photo"));
    connect(_photo_button, &QPushButton::clicked, this, &SuccessStoryRowWidget::_on_pick_photo);
    _polish_button = make_button(QStringLiteral("\u2728 Polish with AI"), QStringLiteral("secondary"));
    connect(_polish_button, &QPushButton::clicked, this, &SuccessStoryRowWidget::_on_polish_clicked);
    // The row's buttons say whose story they act on, so that one row's sound unlike another's.
    const auto tell_whose = [this] {
        // Touches both buttons, so it may first run only when both have been made.
        const QString Title = _title_input->text().trimmed();
        const QString Whose = Title.isEmpty() ? QStringLiteral("For an untitled story")
                                              : QStringLiteral("For the story \u201c") + Title + u'\u201d';
        _photo_button->setAccessibleDescription(Whose);
        _polish_button->setAccessibleDescription(Whose);
    };
    tell_whose();
    connect(_title_input, &QLineEdit::textChanged, this, tell_whose);

    _story_text_edit = new QPlainTextEdit;
    _story_text_edit->setPlainText(Story.Story);
    _story_text_edit->setPlaceholderText(QStringLiteral("~150-word success story\u2026"));
    _story_text_edit->setAccessibleName(QStringLiteral("Success story"));
    _story_text_edit->setMinimumHeight(PARAGRAPH_MIN_HEIGHT);
    make_prose_field(_story_text_edit);
    // Connected only after the stored text was put in. The slot writes to _word_count_label, which
    // is created just below; a change signalled before that would reach a label that is not there
    // yet.
    connect(_story_text_edit, &QPlainTextEdit::textChanged, this, &SuccessStoryRowWidget::_refresh_word_count);

    _word_count_label = new QLabel;
    FontManager::apply_tabular_figures(_word_count_label);
    _word_count_label->setStyleSheet(
        QStringLiteral("color:%1; font-size:%2px;").arg(PALETTE["muted"]).arg(FONTS["small"]));
    // Setting the stored text came before the connection and so triggered no count. Without this
    // call the label would stay empty until the first edit.
    _refresh_word_count();

    auto* TopLine = new QHBoxLayout;
    TopLine->setContentsMargins(0, 0, 0, 0);
    TopLine->addWidget(_title_input, 1);
    TopLine->addWidget(_photo_button);
    TopLine->addWidget(_polish_button);
    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(3);
    Layout->addLayout(TopLine);
    Layout->addWidget(_story_text_edit);
    Layout->addWidget(_word_count_label);
}

SuccessStory SuccessStoryRowWidget::to_model() const {
    // Filled by position: title, story, photo path. All three are strings, so a change in the
    // order of SuccessStory's fields would not be caught by the compiler.
    return SuccessStory{_title_input->text().trimmed(), _story_text_edit->toPlainText().trimmed(), _photo_path};
}

void SuccessStoryRowWidget::_on_pick_photo() {
    pick_path(this, QStringLiteral("Select Photo"), FileKind::Picture, IMAGE_FILE_FILTER, _photo_path, _photo_button,
              TeamMemberRowWidget::PHOTO_SET_TEXT);
}

// Replacing the text sends textChanged, which brings the word count up to date without a call
// here. The result lands in the editor only, and is read from there like typed text when the
// dialog's values are collected.
void SuccessStoryRowWidget::_on_polish_clicked() {
    // Only the line-by-line tidy: the profile's writing preferences are not applied here.
    _story_text_edit->setPlainText(polish_wording(_story_text_edit->toPlainText()));
}

void SuccessStoryRowWidget::_refresh_word_count() {
    const int Words = word_count(_story_text_edit->toPlainText());
    // True above one and a half times the target, worked out in whole numbers to avoid rounding.
    // With a target of 150 the right side is 450: 225 words give 450 and stay muted, 226 give 452
    // and turn the label to the warning colour. It is a hint only; a long story is still stored in
    // full.
    const bool IsLong = Words * 2 > WORD_COUNT_TARGET * 3;
    _word_count_label->setStyleSheet(
        QStringLiteral("color:%1; font-size:%2px;").arg(PALETTE[IsLong ? "warn" : "muted"]).arg(FONTS["small"]));
    _word_count_label->setText(QStringLiteral("%1 words (target ~%2)").arg(Words).arg(WORD_COUNT_TARGET));
}

ImpactStoriesDialog::ImpactStoriesDialog(const NGOProfile& Profile, QWidget* Parent)
    : BaseCardDialog(QStringLiteral("\U0001F3C6 Edit: Impact & Success Stories"),
                     QStringLiteral("Executive Summary, Track Record, Impact sections"), Parent) {
    setMinimumWidth(600);
    _metrics_table = new DynamicRowsTable;
    _add_metric_button =
        fill_rows<ImpactMetricRowWidget>(_metrics_table, Profile.ImpactMetrics, QStringLiteral("\uFF0B Add metric"));
    form_layout()->addWidget(rows_block(QStringLiteral("Impact numbers (label + value, reusable in any proposal)"),
                                        _metrics_table, _add_metric_button));
    _stories_table = new DynamicRowsTable;
    _add_story_button =
        fill_rows<SuccessStoryRowWidget>(_stories_table, Profile.SuccessStories, QStringLiteral("\uFF0B Add story"));
    form_layout()->addWidget(rows_block(QStringLiteral("Success stories (title + ~150-word story + photo)"),
                                        _stories_table, _add_story_button));
}

ProfileValues ImpactStoriesDialog::get_values() const {
    NGOProfile Edited;
    // Metrics are kept by their label and stories by their title. A figure without a label, or a
    // story text without a title, is left out of the result.
    Edited.ImpactMetrics = kept_rows<ImpactMetricRowWidget>(
        _metrics_table, [](const ImpactMetric& Metric) { return !Metric.Label.isEmpty(); });
    Edited.SuccessStories = kept_rows<SuccessStoryRowWidget>(
        _stories_table, [](const SuccessStory& Story) { return !Story.Title.isEmpty(); });
    ProfileValues Values;
    Values.add(Edited, QStringLiteral("ImpactMetrics"));
    Values.add(Edited, QStringLiteral("SuccessStories"));
    return Values;
}

// The path is fixed for the life of the row: the inputs edit the caption, tag and eligibility, and
// no control here changes the file.
GalleryPhotoRowWidget::GalleryPhotoRowWidget(const GalleryPhoto& Photo, QWidget* Parent)
    : QWidget(Parent), _file_path(Photo.FilePath) {
    _thumbnail_label = new QLabel;
    _thumbnail_label->setFixedSize(THUMBNAIL_SIDE, THUMBNAIL_SIDE);
    _thumbnail_label->setAlignment(Qt::AlignCenter);
    _thumbnail_label->setStyleSheet(QStringLiteral("background-color:%1; border-radius:4px;").arg(PALETTE["border"]));
    _caption_input = line_input(Photo.Caption, QStringLiteral("Caption"));
    _project_tag_input = line_input(Photo.ProjectTag, QStringLiteral("Project tag"));
    _eligible_checkbox = new QCheckBox(QStringLiteral("Gallery-page eligible"));
    _eligible_checkbox->setChecked(Photo.IsGalleryPageEligible);
    // It says which photo it marks, so that one row's sounds unlike another's.
    const auto tell_which = [this] {
        // Without a caption the photo is told by its file name, the part after the last slash:
        // \"photos/site/well.jpg\" gives \"For the photo well.jpg\". Typing a caption replaces
        // that at once.
        const QString Caption = _caption_input->text().trimmed();
        _eligible_checkbox->setAccessibleDescription(
            Caption.isEmpty() ? QStringLiteral("For the photo ") + _file_path.section(u'/', -1)
                              : QStringLiteral("For the photo \u201c") + Caption + u'\u201d');
    };
    tell_which();
    connect(_caption_input, &QLineEdit::textChanged, this, tell_which);
    _refresh_thumbnail();

    auto* Layout = row_layout(this);
    Layout->addWidget(_thumbnail_label);
    Layout->addWidget(_caption_input, 2);
    Layout->addWidget(_project_tag_input, 1);
    Layout->addWidget(_eligible_checkbox);
}

GalleryPhoto GalleryPhotoRowWidget::to_model() const {
    GalleryPhoto Photo;
    Photo.FilePath = _file_path;
    Photo.Caption = _caption_input->text().trimmed();
    Photo.ProjectTag = _project_tag_input->text().trimmed();
    Photo.IsGalleryPageEligible = _eligible_checkbox->isChecked();
    return Photo;
}

void GalleryPhotoRowWidget::_refresh_thumbnail() {
    // Decoded near the size shown, so a gallery of camera photos opens without a wait.
    const double DeviceScale = std::max(1.0, devicePixelRatioF());
    const QImage Picture = photo_to_cover(_file_path, QSizeF(THUMBNAIL_SIDE, THUMBNAIL_SIDE), DeviceScale);
    // A picture that could not be read leaves the placeholder text in the label. The row stays
    // usable, and its path and caption are still returned by to_model.
    if (Picture.isNull()) {
        _thumbnail_label->setText(PLACEHOLDER_TEXT);
        return;
    }
    const int Side = static_cast<int>(std::ceil(THUMBNAIL_SIDE * DeviceScale));
    // Scales until the shorter side fills the square, then cuts the middle out. With a thumbnail
    // side of 40 and a scale of 1.5, Side is 60; a 120 by 80 picture becomes 90 by 60, and the
    // copy starts 15 pixels in from the left and 0 from the top.
    const QImage Covering = Picture.scaled(Side, Side, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    QPixmap Thumbnail =
        QPixmap::fromImage(Covering.copy((Covering.width() - Side) / 2, (Covering.height() - Side) / 2, Side, Side));
    // Tells Qt that the pixmap's pixels are device pixels. In the example above its 60 pixels are
    // then drawn as 40 units and fit the label, where they would otherwise be drawn too large and
    // be cut off.
    Thumbnail.setDevicePixelRatio(DeviceScale);
    _thumbnail_label->setPixmap(Thumbnail);
}

GalleryDialog::GalleryDialog(const NGOProfile& Profile, QWidget* Parent)
    : BaseCardDialog(QStringLiteral("\U0001F5BC Edit: Gallery"),
                     QStringLiteral("feeds Insert Page \u2192 Gallery in Proposal Maker"), Parent) {
    setMinimumWidth(560);
    // Without this Qt sends the dialog no drag or drop events, and neither handler below would
    // run.
    setAcceptDrops(true);
    _photos_table = new DynamicRowsTable;
    for (const GalleryPhoto& Photo : Profile.GalleryPhotos) {
        _photos_table->add_row(new GalleryPhotoRowWidget(Photo));
    }
    form_layout()->addWidget(_photos_table);
    // The doubled ampersand shows as a single one; alone it would mark a keyboard shortcut. This
    // button is made by hand and not by the table, since a new row starts from a chosen file and
    // not from a blank record.
    _add_photos_button = make_button(QStringLiteral("\uFF0B Add photos\u2026 (or drag && drop onto this window)"),
                                     QStringLiteral("ghost"));
    connect(_add_photos_button, &QPushButton::clicked, this, &GalleryDialog::_on_add_photos_clicked);
    form_layout()->addWidget(_add_photos_button);
}

ProfileValues GalleryDialog::get_values() const {
    NGOProfile Edited;
    // Every row is kept, even without a caption or tag. New rows come only from _add_photo, which
    // has a path in hand, so there are no blank rows to filter out.
    Edited.GalleryPhotos = kept_rows<GalleryPhotoRowWidget>(_photos_table, [](const GalleryPhoto&) { return true; });
    ProfileValues Values;
    Values.add(Edited, QStringLiteral("GalleryPhotos"));
    return Values;
}

// Compares the end of the lowercased path, so \"IMG_01.JPG\" matches a \".jpg\" entry; the entries
// themselves must be lower case for this to work. It goes by the name alone and does not open the
// file.
bool GalleryDialog::_is_supported(const QString& FilePath) {
    const QString Lower = FilePath.toLower();
    return std::any_of(SUPPORTED_EXTENSIONS.begin(), SUPPORTED_EXTENSIONS.end(),
                       [&Lower](const QString& Suffix) { return Lower.endsWith(Suffix); });
}

// A cancelled picker gives nothing to loop over, and the table stays as it was.
void GalleryDialog::_on_add_photos_clicked() {
    for (const QString& Chosen :
         get_open_file_names(this, QStringLiteral("Select Photos"), FileKind::Picture, IMAGE_FILE_FILTER)) {
        _add_photo(Chosen);
    }
}

// Both the picker and a drop end here. An unsupported file is passed over without a word, so a
// caller that wants to tell the user must test the path first, as dropEvent does. A path already
// in the table is not looked for: choosing the same file twice gives two rows.
void GalleryDialog::_add_photo(const QString& FilePath) {
    if (!_is_supported(FilePath)) {
        return;
    }
    GalleryPhoto Photo;
    Photo.FilePath = FilePath;
    _photos_table->add_row(new GalleryPhotoRowWidget(Photo));
}

// Takes any drag that carries URLs, whatever the files are, because Qt delivers a drop only after
// the drag was accepted. Which of the files can be used is sorted out in dropEvent.
void GalleryDialog::dragEnterEvent(QDragEnterEvent* Event) {
    if (Event->mimeData()->hasUrls()) {
        Event->acceptProposedAction();
    }
}

void GalleryDialog::dropEvent(QDropEvent* Event) {
    int SkippedCount = 0;
    for (const QUrl& Url : Event->mimeData()->urls()) {
        // A URL that is not a local file gives an empty path, which matches no extension and so is
        // counted as skipped.
        const QString Path = Url.toLocalFile();
        if (_is_supported(Path)) {
            _add_photo(Path);
        } else {
            ++SkippedCount;
        }
    }
    Event->acceptProposedAction();
    // Usable files are added even when others in the same drop are not, and a single message
    // covers the rest. Dropping three PNG files and two PDFs adds three rows and reports 2
    // skipped.
    if (SkippedCount > 0) {
        show_information(
            this, QStringLiteral("Unsupported Files"),
            QStringLiteral("Skipped %1 file(s) \u2014 only PNG/JPG images are supported.").arg(SkippedCount));
    }
}

// One table drives both directions: the constructor builds a checkbox from each entry, and
// _current_cover_page_config reads it back through the same member pointer. FieldName is the key
// under which the box is stored, so it must be unique, and it must match the names
// _refresh_preview asks for. The list is built at the first call and lives until the program ends,
// so the returned reference stays valid.
const QList<CoverPageDialog::CoverElement>& CoverPageDialog::COVER_ELEMENTS() {
    static const QList<CoverElement> Elements = {
        {"ShowLogo", "Logo", &CoverPageConfig::ShowLogo},
        {"ShowNgoName", "Organization name", &CoverPageConfig::ShowNgoName},
        {"ShowTagline", "Tagline", &CoverPageConfig::ShowTagline},
        {"ShowCoverPhoto", "Cover photo", &CoverPageConfig::ShowCoverPhoto},
        {"ShowProposalTitle", "Proposal title", &CoverPageConfig::ShowProposalTitle},
        {"ShowDonorName", "Donor name", &CoverPageConfig::ShowDonorName},
        {"ShowDate", "Date", &CoverPageConfig::ShowDate},
        {"ShowRegistrationNumber", "Reg. number", &CoverPageConfig::ShowRegistrationNumber},
    };
    return Elements;
}

CoverPageDialog::CoverPageDialog(const NGOProfile& Profile, QWidget* Parent)
    : BaseCardDialog(QStringLiteral("\U0001F4D5 Edit: Proposal Cover Page"),
                     QStringLiteral("page 1 of every proposal (Insert Page \u2192 Cover page)"), Parent),
      _profile(Profile) {
    setMinimumWidth(640);
    const CoverPageConfig& Stored = _profile.CoverPage;
    auto* BodyRow = new QHBoxLayout;
    auto* LeftColumn = new QVBoxLayout;

    _layout_combo = _choice(COVER_LAYOUTS, Stored.Layout);
    LeftColumn->addWidget(_labeled(QStringLiteral("Cover layout"), _layout_combo));

    auto* ElementRow = new QHBoxLayout;
    auto* ColumnA = new QVBoxLayout;
    auto* ColumnB = new QVBoxLayout;
    for (qsizetype Index = 0; Index < COVER_ELEMENTS().size(); ++Index) {
        const CoverElement& Element = COVER_ELEMENTS().at(Index);
        auto* Box = new QCheckBox(Element.Label);
        // Element.Flag is a pointer to a bool member of CoverPageConfig, applied here to the
        // stored settings. The box is ticked before its signal is connected: _refresh_preview
        // writes to labels that are built only near the end of this constructor.
        Box->setChecked(Stored.*Element.Flag);
        connect(Box, &QCheckBox::toggled, this, &CoverPageDialog::_refresh_preview);
        _element_checkboxes.insert(Element.FieldName, Box);
        (Index % 2 == 0 ? ColumnA : ColumnB)->addWidget(Box);
    }
    ElementRow->addLayout(ColumnA);
    ElementRow->addLayout(ColumnB);
    LeftColumn->addWidget(_labeled(QStringLiteral("Elements to show"), _wrap_layout(ElementRow)));

    // Has to be set before the button is made, as _cover_photo_button_text reads it.
    _cover_photo_path = Stored.CoverPhotoPath;
    auto* PhotoRow = new QHBoxLayout;
    _cover_photo_button = make_button(_cover_photo_button_text(), QStringLiteral("ghost"));
    connect(_cover_photo_button, &QPushButton::clicked, this, &CoverPageDialog::_on_pick_cover_photo);
    PhotoRow->addWidget(_cover_photo_button);
    // The list is offered only when the gallery holds a photo. Its first entry is a prompt without
    // a path, so photo number n of the gallery, counted from 1, stands at index n.
    if (!_profile.GalleryPhotos.isEmpty()) {
        _from_gallery_combo = new QComboBox;
        _from_gallery_combo->addItem(QStringLiteral("From Gallery\u2026"));
        _from_gallery_combo->setAccessibleName(QStringLiteral("Cover photo from the gallery"));
        for (const GalleryPhoto& Photo : _profile.GalleryPhotos) {
            const QString Name = Photo.Caption.isEmpty() ? Photo.FilePath.section(QLatin1Char('/'), -1) : Photo.Caption;
            // The shown name may be a caption and need not be unique; the path travels with the
            // entry as its data, and that is what the handler reads.
            _from_gallery_combo->addItem(Name, Photo.FilePath);
        }
        // Connected after the entries are in, because adding the first one to an empty combo box
        // already changes its current index.
        connect(_from_gallery_combo, &QComboBox::currentIndexChanged, this, &CoverPageDialog::_on_gallery_photo_chosen);
        PhotoRow->addWidget(_from_gallery_combo);
    }
    LeftColumn->addWidget(_labeled(QStringLiteral("Cover photo"), _wrap_layout(PhotoRow)));

    _preview_button = make_button(QStringLiteral("\U0001F441 Preview"), QStringLiteral("ghost"));
    connect(_preview_button, &QPushButton::clicked, this, &CoverPageDialog::_on_preview_clicked);
    LeftColumn->addWidget(_preview_button);

    auto* Hint =
        new QLabel(QStringLiteral("Fonts, colors, header/footer come from the applied \U0001F3A8 Theme in Proposal "
                                  "Maker \u2014 the cover re-styles automatically with every theme."));
    Hint->setWordWrap(true);
    Hint->setStyleSheet(QStringLiteral("color:%1; font-size:%2px;").arg(PALETTE["muted"]).arg(FONTS["small"]));
    LeftColumn->addWidget(Hint);

    connect(_layout_combo, &ChoiceField::Changed, this, &CoverPageDialog::_refresh_preview);
    BodyRow->addLayout(LeftColumn, 1);
    // Creates the preview labels, so it must come before the call to _refresh_preview that ends
    // the constructor.
    _preview_frame = _build_preview_frame();
    BodyRow->addWidget(_preview_frame);
    form_layout()->addLayout(BodyRow);
    _refresh_preview();
}

ProfileValues CoverPageDialog::get_values() const {
    NGOProfile Edited;
    Edited.CoverPage = _current_cover_page_config();
    ProfileValues Values;
    Values.add(Edited, QStringLiteral("CoverPage"));
    return Values;
}

// The one place where the controls become a config; saving and the full preview both use it, so
// the two cannot differ. It starts from a default CoverPageConfig, and anything not set here keeps
// its default.
CoverPageConfig CoverPageDialog::_current_cover_page_config() const {
    CoverPageConfig Config;
    Config.Layout = _layout_combo->currentText();
    for (const CoverElement& Element : COVER_ELEMENTS()) {
        // value() gives a null pointer for an unknown key. That does not arise here, since the
        // constructor stored a box for each entry of the same table.
        Config.*Element.Flag = _element_checkboxes.value(Element.FieldName)->isChecked();
    }
    Config.CoverPhotoPath = _cover_photo_path;
    return Config;
}

// Puts the settings as they stand in the dialog into a copy of the profile, so the preview shows
// unsaved choices while _profile keeps what it was opened with.
QString CoverPageDialog::_preview_html() const {
    NGOProfile Copy = _profile;
    Copy.CoverPage = _current_cover_page_config();
    return build_ngo_cover_page_html(Copy, PREVIEW_TITLE, PREVIEW_DONOR);
}

// Shows just the part after the last slash, so \"photos/well.jpg\" appears as \"well.jpg\" with
// the offer to replace it. An empty path gives the text for choosing a first photo.
QString CoverPageDialog::_cover_photo_button_text() const {
    if (_cover_photo_path.isEmpty()) {
        return QStringLiteral("\uFF0B Select cover photo\u2026");
    }
    return QStringLiteral("\U0001F5BC %1 \u00B7 Replace\u2026").arg(_cover_photo_path.section(QLatin1Char('/'), -1));
}

// The file picker and the gallery list both go through here, so the path, the button text and the
// miniature change together. The path is stored first because the button text is made from it.
void CoverPageDialog::_set_cover_photo(const QString& Path) {
    _cover_photo_path = Path;
    _cover_photo_button->setText(_cover_photo_button_text());
    _refresh_preview();
}

void CoverPageDialog::_on_pick_cover_photo() {
    const QString Chosen =
        get_open_file_name(this, QStringLiteral("Select Cover Photo"), FileKind::Picture, IMAGE_FILE_FILTER);
    if (!Chosen.isEmpty()) {
        _set_cover_photo(Chosen);
    }
}

void CoverPageDialog::_on_gallery_photo_chosen(int Index) {
    // Index 0 is the prompt and -1 means no entry. Neither carries a path, and going back to the
    // prompt leaves the chosen photo in place.
    if (Index > 0) {
        _set_cover_photo(_from_gallery_combo->itemData(Index).toString());
    }
}

void CoverPageDialog::_on_preview_clicked() {
    // Lives on the stack and ends with this call, taking its layout and view with it. They are its
    // children and need no delete of their own.
    QDialog Preview(this);
    Preview.setWindowTitle(QStringLiteral("\U0001F441 Preview \u00B7 Proposal Cover Page"));
    Preview.resize(520, 680);
    auto* Layout = new QVBoxLayout(&Preview);
    auto* View = new QTextBrowser;
    View->setAccessibleName(QStringLiteral("Cover page preview"));
    View->setReadOnly(true);
    // The page is built once for each click, from the controls as they are at that moment.
    View->setHtml(_preview_html());
    Layout->addWidget(View);
    exec_dialog(Preview);
}

QWidget* CoverPageDialog::_build_preview_frame() {
    auto* Frame = new QWidget;
    Frame->setFixedWidth(170);
    // Scoped to the frame itself, so the labels inside draw no frame of their own.
    Frame->setObjectName(QStringLiteral("coverMiniature"));
    // Makes the widget paint the background and border that its style sheet gives it.
    Frame->setAttribute(Qt::WA_StyledBackground);
    Frame->setStyleSheet(
        QStringLiteral("#coverMiniature { background:white; border:1px solid %1; }").arg(PALETTE["border"]));
    auto* Layout = new QVBoxLayout(Frame);
    Layout->setContentsMargins(10, 10, 10, 10);
    const int Small = FONTS["small"];

    _preview_photo_label = new QLabel(QStringLiteral("cover photo"));
    _preview_photo_label->setFixedHeight(42);
    _preview_photo_label->setAlignment(Qt::AlignCenter);
    _preview_photo_label->setStyleSheet(QStringLiteral("background:%1; color:%2; border-radius:3px; font-size:%3px;")
                                            .arg(COLORS["success_soft"], COLORS["success"])
                                            .arg(Small));
    _preview_name_label = new QLabel;
    _preview_name_label->setStyleSheet(QStringLiteral("font-weight:700; font-size:%1px;").arg(Small));
    FontManager::apply_small_caps_label(_preview_name_label);
    _preview_tagline_label = new QLabel;
    _preview_tagline_label->setWordWrap(true);
    _preview_tagline_label->setStyleSheet(
        QStringLiteral("color:%1; font-style:italic; font-size:%2px;").arg(PALETTE["muted"]).arg(Small));
    // The year the proposal is written in, not a fixed one that goes stale.
    _preview_meta_label = new QLabel(QStringLiteral("%1 Proposal\nsubmitted to Donor").arg(local_today().year()));
    _preview_meta_label->setStyleSheet(
        QStringLiteral("font-size:%1px; border-top:1px solid %2; padding-top:6px;").arg(Small).arg(COLORS["border"]));

    Layout->addWidget(_preview_photo_label);
    Layout->addWidget(_preview_name_label);
    Layout->addWidget(_preview_tagline_label);
    Layout->addWidget(_preview_meta_label);
    Layout->addStretch();
    return Frame;
}

void CoverPageDialog::_refresh_preview() {
    // The name must be a FieldName from COVER_ELEMENTS. A misspelt one finds no box, and the null
    // pointer that comes back would be used at once.
    const auto is_ticked = [this](const char* FieldName) {
        return _element_checkboxes.value(QString::fromLatin1(FieldName))->isChecked();
    };
    _preview_photo_label->setVisible(is_ticked("ShowCoverPhoto"));
    _preview_name_label->setVisible(is_ticked("ShowNgoName"));
    // An empty name or tagline is shown as a sample word, so that ticking its box still makes a
    // visible change in the miniature. The sample stays in the label and never enters the values
    // returned.
    _preview_name_label->setText(_profile.NGOName.isEmpty() ? QStringLiteral("Organization name") : _profile.NGOName);
    _preview_tagline_label->setVisible(is_ticked("ShowTagline"));
    _preview_tagline_label->setText(_profile.Tagline.isEmpty() ? QStringLiteral("Tagline") : _profile.Tagline);
}

MilestoneRowWidget::MilestoneRowWidget(const Milestone& MilestoneEntry, QWidget* Parent) : QWidget(Parent) {
    _year_input = line_input(MilestoneEntry.Year, QStringLiteral("Year"));
    _achievement_input = line_input(MilestoneEntry.Achievement, QStringLiteral("Achievement"));
    narrow_then_wide(this, _year_input, 60, _achievement_input);
}

Milestone MilestoneRowWidget::to_model() const {
    // Filled by position, year before achievement. Both are strings, so the order has to follow
    // Milestone's own.
    return Milestone{_year_input->text().trimmed(), _achievement_input->text().trimmed()};
}

// The order of the blocks is the order on screen: the story, the milestones, then the approach.
// The two long texts use boxes of a fixed height, so adding milestones is what makes the form
// grow.
HistoryApproachDialog::HistoryApproachDialog(const NGOProfile& Profile, QWidget* Parent)
    : BaseCardDialog(QStringLiteral("\U0001F4DC Edit: History & Approach"),
                     QStringLiteral("About the Organization, Methodology \u00B7 core AI context"), Parent) {
    setMinimumWidth(560);
    _founding_story_edit =
        story_box(Profile.FoundingStory, QStringLiteral("Founding story (2\u20133 sentences)\u2026"));
    form_layout()->addWidget(_labeled(QStringLiteral("Founding story"), _founding_story_edit));

    _milestones_table = new DynamicRowsTable;
    _add_milestone_button =
        fill_rows<MilestoneRowWidget>(_milestones_table, Profile.Milestones, QStringLiteral("\uFF0B Add milestone"));
    form_layout()->addWidget(
        rows_block(QStringLiteral("Milestones (year + achievement)"), _milestones_table, _add_milestone_button));

    _approach_edit = story_box(Profile.ApproachDescription, QStringLiteral("Our approach / how we work\u2026"));
    form_layout()->addWidget(_labeled(QStringLiteral("Our approach / how we work"), _approach_edit));
}

ProfileValues HistoryApproachDialog::get_values() const {
    NGOProfile Edited;
    Edited.FoundingStory = _founding_story_edit->toPlainText().trimmed();
    // A milestone is kept by its year; an achievement without one is left out.
    Edited.Milestones =
        kept_rows<MilestoneRowWidget>(_milestones_table, [](const Milestone& Entry) { return !Entry.Year.isEmpty(); });
    Edited.ApproachDescription = _approach_edit->toPlainText().trimmed();
    ProfileValues Values;
    for (const char* Name : {"FoundingStory", "Milestones", "ApproachDescription"}) {
        Values.add(Edited, QString::fromLatin1(Name));
    }
    return Values;
}

// The three lists use chip fields, which take and return whole string lists, so no row widgets or
// test for blank rows are needed here.
RecognitionDialog::RecognitionDialog(const NGOProfile& Profile, QWidget* Parent)
    : BaseCardDialog(QStringLiteral("\U0001F3C5 Edit: Recognition & Partnerships"),
                     QStringLiteral("Track Record, credibility paragraphs \u00B7 AI context"), Parent) {
    _darpan_id_input = line_input(Profile.DarpanId, QStringLiteral("OR/2019/0234567"));
    QWidget* DarpanRow = _labeled(QStringLiteral("NITI Aayog Darpan ID"), _darpan_id_input);
    // Hides the caption together with the field. As in the financials dialog, the field is filled
    // first and still read by get_values, so a stored ID is handed back even when it is not shown.
    DarpanRow->setVisible(is_indian_organisation(Profile));
    form_layout()->addWidget(DarpanRow);
    _accreditations_chip_field = chip_field(QStringLiteral("Add accreditation\u2026"), Profile.Accreditations);
    form_layout()->addWidget(_labeled(QStringLiteral("Accreditations (GuideStar, etc.)"), _accreditations_chip_field));
    _awards_chip_field = chip_field(QStringLiteral("Add award\u2026"), Profile.Awards);
    form_layout()->addWidget(_labeled(QStringLiteral("Awards & recognitions"), _awards_chip_field));
    _partnerships_chip_field = chip_field(QStringLiteral("Add partnership\u2026"), Profile.Partnerships);
    form_layout()->addWidget(
        _labeled(QStringLiteral("Partnerships (govt / nonprofits / networks)"), _partnerships_chip_field));
}

ProfileValues RecognitionDialog::get_values() const {
    NGOProfile Edited;
    Edited.DarpanId = _darpan_id_input->text().trimmed();
    // The lists are passed on as the chip fields give them, with no trimming or check for
    // duplicates at this point.
    Edited.Accreditations = _accreditations_chip_field->values();
    Edited.Awards = _awards_chip_field->values();
    Edited.Partnerships = _partnerships_chip_field->values();
    ProfileValues Values;
    for (const char* Name : {"DarpanId", "Accreditations", "Awards", "Partnerships"}) {
        Values.add(Edited, QString::fromLatin1(Name));
    }
    return Values;
}
