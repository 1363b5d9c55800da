/*
 * Implements four card dialogs of the organisation profile (focus areas with goals, certificates,
 * contact details, geography), plus the certificate row and the paste box they use. Each
 * constructor copies the profile's values into widgets, and get_values() reads the widgets into a
 * scratch NGOProfile and returns just the fields named there, so the profile passed in stays
 * untouched. In between, signals keep dependent parts in step: focus areas drive suggested goals,
 * row edits drive the status label, and the state drives the district choices. Constructors
 * generally fill the widgets before connecting them, then run the first refresh by hand.
 */
#include "screens/ngo_profile/identity_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "desktop/look/font_manager.h"
#include "platform/locale/locale_service.h"
#include "screens/ngo_profile/geography_data.h"
#include "services/profile/certificate_rule.h"
#include "services/profile/ngo_profile_ai.h"
#include "utils/clock.h"
#include "utils/text_utils.h"
#include "widgets/accessibility.h"
#include "widgets/chip_field.h"
#include "widgets/choice_field.h"
#include "widgets/dialogs.h"
#include "widgets/flow_layout.h"
#include "widgets/kit/widgets_common.h"
#include "widgets/optional_date_edit.h"

using dialog_base::_choice;
using dialog_base::_labeled;
using dialog_base::DOCUMENT_FILE_FILTER;
using dialog_base::EXPIRY_WARNING_DAYS;
using dialog_base::IMAGE_FILE_FILTER;

namespace {

// Reads the palette and font size at the time of the call, so a label keeps the look that was
// current when it was styled.
QString muted_small_style() {
    return QStringLiteral("color:%1; font-size:%2px;").arg(PALETTE["muted"]).arg(FONTS["small"]);
}

// The field is created without a parent; the layout it is later added to gives it one and with
// that an owner.
QLineEdit* line_input(const QString& Text, const QString& Placeholder = QString()) {
    auto* Input = new QLineEdit(Text);
    Input->setPlaceholderText(Placeholder);
    return Input;
}

// Each pair is a widget and its stretch factor; a stretch of 0 keeps the part near its own width
// while others take the spare room. The layout makes Row the parent of the widgets, so the caller
// owns only the returned row.
QWidget* row_of(const QList<std::pair<QWidget*, int>>& Widgets) {
    auto* Row = new QWidget;
    auto* Layout = new QHBoxLayout(Row);
    Layout->setContentsMargins(0, 0, 0, 0);
    for (const auto& [Widget, Stretch] : Widgets) {
        // Top-aligned parts keep their hinted height, so a wrapping part fills the row instead.
        Layout->addWidget(Widget, Stretch, Widget->hasHeightForWidth() ? Qt::Alignment() : Qt::AlignTop);
    }
    return Row;
}

// "SDG 4" for "4 Quality Education".
QString sdg_code(const QString& Label) {
    // Takes the text before the first blank, so the label has to begin with the goal's number.
    return QStringLiteral("SDG ") + Label.section(u' ', 0, 0);
}

// Works on its own copy, so the caller's list keeps its order. The sort is stable: labels with
// equal keys stay in the order they came in.
QStringList sorted_by_goal(QStringList Labels) {
    std::stable_sort(Labels.begin(), Labels.end(), [](const QString& Left, const QString& Right) {
        return sdg_sort_key(Left) < sdg_sort_key(Right);
    });
    return Labels;
}

}  // namespace

// ---- Focus and SDGs --------------------------------------------------------------------

FocusSdgsDialog::FocusSdgsDialog(const NGOProfile& Profile, QWidget* Parent)
    : BaseCardDialog(TITLE, USED_IN_TEXT, Parent) {
    _focus_chip_field = new ChipField(QStringLiteral("Add focus area\u2026"));
    _focus_chip_field->set_values(Profile.FocusAreas);
    form_layout()->addWidget(
        _labeled(QStringLiteral("Focus Areas (type to add, click \u00d7 to remove)"), _focus_chip_field));

    _suggestion_host = new QWidget;
    _suggestion_layout = new FlowLayout(_suggestion_host, QMargins(0, 0, 0, 0), 4, 4);
    apply_flow_size_policy(_suggestion_host);
    _suggestion_hint = new QLabel;
    _suggestion_hint->setWordWrap(true);
    _suggestion_hint->setStyleSheet(muted_small_style());
    auto* SuggestionArea = new QWidget;
    auto* SuggestionLayout = new QVBoxLayout(SuggestionArea);
    SuggestionLayout->setContentsMargins(0, 0, 0, 0);
    SuggestionLayout->setSpacing(4);
    SuggestionLayout->addWidget(_suggestion_host);
    SuggestionLayout->addWidget(_suggestion_hint);
    form_layout()->addWidget(
        _labeled(QStringLiteral("SDGs suggested from your focus areas \u2014 click (i) to see why"), SuggestionArea));

    _sdg_picker = new SdgPickerWidget;
    _sdg_picker->set_values(Profile.Sdgs);
    form_layout()->addWidget(_labeled(QStringLiteral("SDGs (pick from all 17)"), _sdg_picker));

    // Goals stored in the profile count as already offered. Unticking one is therefore recorded as
    // a dismissal in _on_sdgs_changed, and the suggestions will not tick it again.
    _offered = QSet<QString>(Profile.Sdgs.begin(), Profile.Sdgs.end());
    // Filled before connecting, so filling reached no handler.
    connect(_focus_chip_field, &ChipField::ValuesChanged, this, &FocusSdgsDialog::_apply_sdg_suggestions);
    connect(_sdg_picker, &SdgPickerWidget::ValuesChanged, this, &FocusSdgsDialog::_on_sdgs_changed);
    // Needed once by hand because the fields were filled before their signals were connected.
    // Goals it ticks here are in place before the dialog is shown, so they belong to the opening
    // state and not to the user's changes.
    _apply_sdg_suggestions();
}

// Edited is a scratch profile: its other fields stay at their defaults and must not be read. Only
// fields passed to Values.add reach the caller, so a new field in this dialog needs both an
// assignment and an add.
ProfileValues FocusSdgsDialog::get_values() const {
    NGOProfile Edited;
    Edited.FocusAreas = _focus_chip_field->values();
    Edited.Sdgs = _sdg_picker->values();
    ProfileValues Values;
    Values.add(Edited, QStringLiteral("FocusAreas"));
    Values.add(Edited, QStringLiteral("Sdgs"));
    return Values;
}

// Reads the chips back from the layout instead of keeping a second list, so the answer matches
// what the last render put there. Items that are no SdgReasonChip are skipped.
QList<SdgReasonChip*> FocusSdgsDialog::suggestion_chips() const {
    QList<SdgReasonChip*> Chips;
    for (int Index = 0; Index < _suggestion_layout->count(); ++Index) {
        if (auto* Chip = qobject_cast<SdgReasonChip*>(_suggestion_layout->itemAt(Index)->widget())) {
            Chips.append(Chip);
        }
    }
    return Chips;
}

QString FocusSdgsDialog::suggestion_hint() const {
    return _suggestion_hint->text();
}

// isHidden() tells whether the label itself was hidden. isVisible() would also be false whenever
// the dialog is not on screen, even with a hint set.
bool FocusSdgsDialog::is_suggestion_hint_shown() const {
    return !_suggestion_hint->isHidden();
}

// Ticks the goals that the current focus areas newly suggest and redraws the reasons. It only
// adds: removing a focus area leaves its goal ticked, because by then the goal may be the user's
// own choice.
void FocusSdgsDialog::_apply_sdg_suggestions() {
    const QList<SdgReason> Reasons = explain_sdgs(_focus_chip_field->values());
    const QStringList Selected = _sdg_picker->values();
    QStringList ToAdd;
    for (const SdgReason& Reason : Reasons) {
        // A goal is ticked automatically at most once per dialog. If an area suggests "4 Quality
        // Education", it is ticked and remembered as offered; when the user unticks it and adds
        // another area that suggests it too, both _dismissed and _offered keep it out of ToAdd.
        if (!Selected.contains(Reason.Label) && !_dismissed.contains(Reason.Label) &&
            !_offered.contains(Reason.Label)) {
            ToAdd.append(Reason.Label);
        }
    }
    // Records every matched goal, including those the user had already ticked, so that unticking
    // any of them later counts as a dismissal. This must come before set_values: its handler reads
    // _offered.
    for (const SdgReason& Reason : Reasons) {
        _offered.insert(Reason.Label);
    }
    if (!ToAdd.isEmpty()) {
        // Runs _on_sdgs_changed at once, after the new goals count as offered.
        _sdg_picker->set_values(Selected + ToAdd);
    }
    // Still needed after set_values, whose handler has drawn the row already: when ToAdd is empty
    // no signal is sent, yet the reasons may have changed with the focus areas.
    _render_sdg_suggestions(Reasons);
}

// Rebuilds the dismissals from the picker's present state: an offered goal that is not ticked
// becomes dismissed. Goals that were neither stored nor suggested are ignored here, since there is
// nothing to hold back.
void FocusSdgsDialog::_on_sdgs_changed() {
    const QStringList SelectedList = _sdg_picker->values();
    const QSet<QString> Selected(SelectedList.begin(), SelectedList.end());
    // std::as_const keeps the range loop from detaching the set, which would copy it if its data
    // were shared.
    for (const QString& Label : std::as_const(_offered)) {
        if (!Selected.contains(Label)) {
            _dismissed.insert(Label);
        }
    }
    // Ticking a goal again lifts its dismissal. Without this step a goal unticked and then ticked
    // would stay in _dismissed for as long as the dialog lives.
    _dismissed.subtract(Selected);
    _render_sdg_suggestions(explain_sdgs(_focus_chip_field->values()));
}

// Splits the matched goals by whether they are ticked: ticked ones become chips that carry their
// reason, unticked ones are only named in the hint. A goal the user ticked without a matching
// focus area appears in neither place.
void FocusSdgsDialog::_render_sdg_suggestions(const QList<SdgReason>& Reasons) {
    // The loop below only appends, so the chips of the previous render have to go first.
    clear_layout(_suggestion_layout);
    const QStringList Selected = _sdg_picker->values();
    QStringList Ticked;
    QStringList Unticked;
    for (const SdgReason& Reason : Reasons) {
        (Selected.contains(Reason.Label) ? Ticked : Unticked).append(Reason.Label);
    }
    for (const QString& Label : sorted_by_goal(Ticked)) {
        _suggestion_layout->addWidget(new SdgReasonChip(Label, sdg_reason_text(Label, Reasons)));
    }
    if (Reasons.isEmpty()) {
        // Three cases: no match shows the general hint, all matches ticked shows nothing, and
        // otherwise the unticked goals are listed by code. With only "4 Quality Education"
        // unticked the text reads "Also matched, but unticked by you: SDG 4."
        _suggestion_hint->setText(EMPTY_HINT);
    } else if (Unticked.isEmpty()) {
        _suggestion_hint->clear();
    } else {
        QStringList Codes;
        for (const QString& Label : sorted_by_goal(Unticked)) {
            Codes.append(sdg_code(Label));
        }
        _suggestion_hint->setText(QStringLiteral("Also matched, but unticked by you: ") +
                                  Codes.join(QStringLiteral(", ")) + QStringLiteral("."));
    }
    // An empty label would still take up a line and its spacing; a hidden one is left out of the
    // layout.
    _suggestion_hint->setVisible(!_suggestion_hint->text().isEmpty());
}

// ---- Certificate row -------------------------------------------------------------------

CertificateRowWidget::CertificateRowWidget(const LegalCertificate& Certificate, QWidget* Parent, bool IsFixedType)
    : QWidget(Parent), _is_fixed_type(IsFixedType), _cert_type(Certificate.CertType) {
    auto* Layout = new QHBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);

    // A fixed type is a plain label and a free one an input. _type_label points to whichever was
    // made, so the layout and the header's column width treat both alike; _type_input is for
    // editable rows only, and code that uses it checks for that first.
    if (_is_fixed_type) {
        auto* TypeLabel = new QLabel(Certificate.CertType);
        TypeLabel->setFixedWidth(60);
        TypeLabel->setStyleSheet(QStringLiteral("font-weight:600;"));
        _type_label = TypeLabel;
    } else {
        _type_input = line_input(Certificate.CertType, QStringLiteral("Registration"));
        _type_input->setFixedWidth(120);
        name_control(_type_input, QStringLiteral("Certificate type"));
        _type_label = _type_input;
    }
    _number_input = line_input(Certificate.Number, QStringLiteral("Number"));
    // Room for a whole registration number when the window is at its narrowest.
    _number_input->setMinimumWidth(120);
    _permanent_checkbox = new QCheckBox(QStringLiteral("Permanent"));
    _permanent_checkbox->setChecked(Certificate.IsPermanent);
    _expiry_date_edit = new OptionalDateEdit(Certificate.ExpiryDate);
    name_control(_expiry_date_edit, QStringLiteral("Expiry date"));
    // Set by hand because the checkbox got its state before the toggled signal was connected
    // below.
    _expiry_date_edit->setEnabled(!Certificate.IsPermanent);
    connect(_permanent_checkbox, &QCheckBox::toggled, _expiry_date_edit,
            [this](bool IsPermanent) { _expiry_date_edit->setEnabled(!IsPermanent); });

    // Must be set before the button is made, since _file_button_text() chooses the caption from
    // it.
    _file_path = Certificate.FilePath;
    _file_button = make_button(_file_button_text(), QStringLiteral("ghost"));
    // At least the column's 90 px, wider where the font needs it for the whole caption.
    _file_button->setMinimumWidth(90);
    connect(_file_button, &QPushButton::clicked, this, &CertificateRowWidget::_on_pick_file);
    // The row's box and button say which certificate they act on, so that rows sound apart.
    const auto tell_which = [this, Fixed = Certificate.CertType] {
        // An editable row reads its input afresh on each change, while a fixed row uses the
        // captured type. Typing "12A" gives "For the 12A certificate"; a type of blanks only
        // counts as unnamed.
        const QString Type = (_type_input != nullptr ? _type_input->text() : Fixed).trimmed();
        const QString Which = Type.isEmpty() ? QStringLiteral("For an unnamed certificate")
                                             : QStringLiteral("For the ") + Type + QStringLiteral(" certificate");
        for (QWidget* Part : {static_cast<QWidget*>(_number_input), static_cast<QWidget*>(_permanent_checkbox),
                              static_cast<QWidget*>(_expiry_date_edit), static_cast<QWidget*>(_file_button)}) {
            Part->setAccessibleDescription(Which);
        }
    };
    tell_which();
    if (_type_input != nullptr) {
        connect(_type_input, &QLineEdit::textChanged, this, tell_which);
    }
    // Created before the connections below, because _refresh_status writes to this label and any
    // of those signals may call it.
    _status_label = new QLabel;
    _status_label->setFixedWidth(90);

    connect(_number_input, &QLineEdit::textChanged, this, &CertificateRowWidget::_refresh_status);
    connect(_expiry_date_edit, &OptionalDateEdit::DateChanged, this, &CertificateRowWidget::_refresh_status);
    connect(_permanent_checkbox, &QCheckBox::toggled, this, &CertificateRowWidget::_refresh_status);
    _refresh_status();

    // The order has to match the header captions in LegalComplianceDialog; the checkbox and the
    // date together stand under "Expiry". The number field alone stretches and takes the spare
    // width.
    Layout->addWidget(_type_label);
    Layout->addWidget(_number_input, 2);
    Layout->addWidget(_permanent_checkbox);
    Layout->addWidget(_expiry_date_edit);
    Layout->addWidget(_file_button);
    Layout->addWidget(_status_label);
}

// A fixed type is returned exactly as given, so it still equals the territory's entry when the
// profile is opened again. A typed one is trimmed, and a type of blanks becomes empty.
QString CertificateRowWidget::cert_type() const {
    return _is_fixed_type ? _cert_type : trim_unicode(_type_input->text());
}

// Both the status label and the dialog's get_values() go through here, so the status judges
// exactly what would be saved.
LegalCertificate CertificateRowWidget::to_model() const {
    LegalCertificate Certificate(cert_type());
    Certificate.Number = trim_unicode(_number_input->text());
    Certificate.IsPermanent = _permanent_checkbox->isChecked();
    // A permanent certificate is handed back without the date in the box. The row itself only
    // disables the box and leaves its date alone, so nothing here discards the date while the user
    // is still editing.
    if (!Certificate.IsPermanent) {
        Certificate.ExpiryDate = _expiry_date_edit->date();
    }
    Certificate.FilePath = _file_path;
    return Certificate;
}

QString CertificateRowWidget::_file_button_text() const {
    return _file_path.isEmpty() ? UPLOAD_TEXT : REPLACE_TEXT;
}

void CertificateRowWidget::_on_pick_file() {
    const QString Chosen =
        get_open_file_name(this, QStringLiteral("Upload ") + cert_type(), FileKind::Import, DOCUMENT_FILE_FILTER);
    // An empty path means no file was chosen; the earlier file, if there is one, stays attached.
    if (Chosen.isEmpty()) {
        return;
    }
    // The path comes first, because both the caption and the status are worked out from it.
    _file_path = Chosen;
    _file_button->setText(_file_button_text());
    _refresh_status();
}

void CertificateRowWidget::_refresh_status() {
    // The one certificate rule, as the card, completeness and eligibility judge it.
    const CertificateState State = certificate_state(to_model(), local_today(), EXPIRY_WARNING_DAYS);
    QString Text;
    QString Colour;
    // Each status sets both text and colour. A status added to the enum needs its own case here,
    // or the label would go blank with an empty colour in its style.
    switch (State.Status) {
        case CertificateStatus::Missing:
            Text = QStringLiteral("\u2716 not added");
            Colour = PALETTE["danger"];
            break;
        case CertificateStatus::Expired:
            Text = QStringLiteral("\u26a0 expired");
            Colour = PALETTE["danger"];
            break;
        case CertificateStatus::Expiring:
            // DaysLeft is optional and is read as 0 when absent. A value of 12 shows as "12d left"
            // after the warning sign.
            Text = QStringLiteral("\u26a0 %1d left").arg(State.DaysLeft.value_or(0));
            Colour = PALETTE["warn"];
            break;
        case CertificateStatus::Valid:
            Text = QStringLiteral("\u2714 ok");
            Colour = PALETTE["ok"];
            break;
    }
    _status_label->setText(Text);
    _status_label->setStyleSheet(QStringLiteral("color:%1; font-size:%2px;").arg(Colour).arg(FONTS["small"]));
}

// ---- Legal and compliance --------------------------------------------------------------

QString LegalComplianceDialog::hint_text() {
    // The number of days is filled in from the constant that _refresh_status also uses, so the
    // sentence and the row's warning cannot drift apart.
    return QStringLiteral(
               "Files stay where you keep them; only their location is saved \u00b7 certificates expiring "
               "within %1 days are flagged on this profile and the Dashboard \u00b7 the Annexure page "
               "lists every certificate that has a file.")
        .arg(EXPIRY_WARNING_DAYS);
}

// Works in one of two modes chosen by the territory. If it lists certificate types, there is one
// row for each with a fixed type; if it lists none, the user names the types and can add rows.
LegalComplianceDialog::LegalComplianceDialog(const NGOProfile& Profile, QWidget* Parent)
    : BaseCardDialog(TITLE, USED_IN_TEXT, Parent) {
    setMinimumWidth(640);

    auto* HeaderRow = new QHBoxLayout;
    QList<QLabel*> HeaderCaptions;
    // A width of 0 marks the column that stretches. "Expiry" is wider than the others because it
    // spans the Permanent box and the date.
    const QList<std::pair<QString, int>> Captions = {
        {QStringLiteral("Cert"), 60}, {QStringLiteral("Number"), 0},  {QStringLiteral("Expiry"), 190},
        {QStringLiteral("File"), 90}, {QStringLiteral("Status"), 90},
    };
    for (const auto& [Caption, Width] : Captions) {
        auto* Label = new QLabel(Caption);
        Label->setStyleSheet(muted_small_style());
        if (Width > 0) {
            Label->setFixedWidth(Width);
        }
        // The stretch of 2 equals that of the row's number field, so the caption and the field
        // grow together.
        HeaderRow->addWidget(Label, Width > 0 ? 0 : 2);
        HeaderCaptions.append(Label);
    }
    form_layout()->addLayout(HeaderRow);

    const QStringList CertificateTypes = LocaleService::instance().region().CertificateTypes;
    // Must be settled before the first _add_row, which passes it to each row as the kind of type
    // field to build.
    _is_fixed_set = !CertificateTypes.isEmpty();
    if (_is_fixed_set) {
        for (const QString& Type : CertificateTypes) {
            // The last stored certificate of the type; earlier ones of that type are dropped.
            std::optional<LegalCertificate> Stored;
            for (const LegalCertificate& Certificate : Profile.LegalCertificates) {
                if (Certificate.CertType == Type) {
                    Stored = Certificate;
                }
            }
            // A listed type with nothing stored still gets a row. A new PAN row starts as
            // permanent, so its date box is disabled from the start; other types start with the
            // certificate's own default.
            if (!Stored.has_value()) {
                Stored = LegalCertificate(Type);
                Stored->IsPermanent = Type == QStringLiteral("PAN");
            }
            _add_row(*Stored);
        }
        // Registrations of types this territory does not list (entered under another one)
        // get no row but are not lost.
        for (const LegalCertificate& Certificate : Profile.LegalCertificates) {
            if (!CertificateTypes.contains(Certificate.CertType)) {
                _kept_certificates.append(Certificate);
            }
        }
    } else {
        for (const LegalCertificate& Certificate : Profile.LegalCertificates) {
            _add_row(Certificate);
        }
        // With nothing stored, one blank row is offered to type into. If its type stays empty,
        // get_values() leaves it out.
        if (Profile.LegalCertificates.isEmpty()) {
            _add_row(LegalCertificate(QString()));
        }
        _add_registration_button = make_button(ADD_TEXT, QStringLiteral("ghost"));
        // _add_row returns the new row so that the cursor can go straight into its first field.
        connect(_add_registration_button, &QPushButton::clicked, this,
                [this] { focus_first_field(_add_row(LegalCertificate(QString()))); });
        form_layout()->addWidget(_add_registration_button, 0, Qt::AlignLeft);
    }

    // Columns as wide as the rows' own widgets where the font makes those wider.
    if (!_rows.isEmpty()) {
        const CertificateRowWidget* First = _rows.first();
        const int Spacing = First->layout()->spacing();
        // The rows share one mode, so measuring the first is enough. setFixedWidth also sets the
        // minimum width, which makes this 60 for a label and 120 for an input.
        HeaderCaptions.at(0)->setFixedWidth(First->_type_label->minimumWidth());
        // The caption must cover the checkbox, the gap and the date box. With hints of 90 and 110
        // and a spacing of 6 the sum is 206, which wins over 190; a sum of 180 would leave it at
        // 190.
        HeaderCaptions.at(2)->setFixedWidth(qMax(190, First->_permanent_checkbox->sizeHint().width() + Spacing +
                                                          First->_expiry_date_edit->sizeHint().width()));
        HeaderCaptions.at(3)->setFixedWidth(qMax(90, First->_file_button->sizeHint().width()));
    }

    auto* Hint = new QLabel(hint_text());
    Hint->setObjectName(QStringLiteral("LegalHint"));
    Hint->setWordWrap(true);
    Hint->setStyleSheet(muted_small_style());
    form_layout()->addWidget(Hint);
}

// Adds a row below the existing ones and returns it. The form's layout becomes responsible for the
// widget; _rows only points to it, in display order.
CertificateRowWidget* LegalComplianceDialog::_add_row(const LegalCertificate& Certificate) {
    auto* Row = new CertificateRowWidget(Certificate, nullptr, _is_fixed_set);
    // Appended before the insertion below, because the new size is also the row's place in the
    // form: the header row is item 0, the first row goes to 1 and the second to 2. That puts later
    // rows above the add button and the hint.
    _rows.append(Row);
    // Every row's type box is called alike: each says its row (rows are only ever added).
    if (Row->_type_input != nullptr) {
        Row->_type_input->setAccessibleDescription(QStringLiteral("Row ") + QString::number(_rows.size()));
    }
    // Below the header row and the rows before it.
    form_layout()->insertWidget(static_cast<int>(_rows.size()), Row);
    // A child added to a window that is already on screen stays hidden until it is shown, and the
    // add button moves the focus into the row right afterwards.
    Row->show();
    return Row;
}

// Rows come first, in display order, followed by the certificates that had no row. With listed
// types A and B and a stored certificate of type C, the result is A, B, C.
ProfileValues LegalComplianceDialog::get_values() const {
    NGOProfile Edited;
    for (const CertificateRowWidget* Row : _rows) {
        // A row without a type is left out. In the fixed mode this drops no row with a named type,
        // so a listed type is handed back even when its number and file are still empty.
        if (!Row->cert_type().isEmpty()) {
            Edited.LegalCertificates.append(Row->to_model());
        }
    }
    Edited.LegalCertificates += _kept_certificates;
    ProfileValues Values;
    Values.add(Edited, QStringLiteral("LegalCertificates"));
    return Values;
}

// ---- Contact and identity --------------------------------------------------------------

namespace {

// The logo button's name: what it does, to what, and the file it holds.
QString logo_button_name(const QString& Path) {
    // Only the part after the last slash is spoken: "/home/office/tree.png" gives "Replace logo
    // tree.png (PNG, square)".
    return Path.isEmpty() ? QStringLiteral("Upload logo (PNG, square)")
                          : QStringLiteral("Replace logo ") + Path.section(u'/', -1) + QStringLiteral(" (PNG, square)");
}

}  // namespace

ContactIdentityDialog::ContactIdentityDialog(const NGOProfile& Profile, QWidget* Parent)
    : BaseCardDialog(TITLE, USED_IN_TEXT, Parent) {
    _ngo_name_input = line_input(Profile.NGOName, QStringLiteral("Organization name *"));
    _established_year_input = line_input(Profile.EstablishedYear, QStringLiteral("Est. year"));
    _established_year_input->setFixedWidth(90);
    form_layout()->addWidget(row_of({{_labeled(QStringLiteral("Organization Name *"), _ngo_name_input), 1},
                                     {_labeled(QStringLiteral("Established Year"), _established_year_input), 0}}));

    _tagline_input = line_input(Profile.Tagline, QStringLiteral("e.g. \"Education for every tribal child\""));
    form_layout()->addWidget(_labeled(QStringLiteral("Tagline"), _tagline_input));
    _address_input = line_input(Profile.Address);
    form_layout()->addWidget(_labeled(QStringLiteral("Registered Address"), _address_input));
    _email_input = line_input(Profile.Email);
    _phone_input = line_input(Profile.Phone);
    form_layout()->addWidget(row_of(
        {{_labeled(QStringLiteral("Email"), _email_input), 0}, {_labeled(QStringLiteral("Phone"), _phone_input), 0}}));
    _website_input = line_input(Profile.Website);
    form_layout()->addWidget(_labeled(QStringLiteral("Website / Socials"), _website_input));

    // Set before the button is made, since its caption is built from the path.
    _logo_path = Profile.LogoPath;
    _logo_button = make_button(_logo_button_text(), QStringLiteral("ghost"));
    connect(_logo_button, &QPushButton::clicked, this, &ContactIdentityDialog::_on_pick_logo);

    // The three registration fields sit in a flow layout so that they can wrap in a narrow window.
    // row_of then gives this box no top alignment as long as it reports height for width.
    auto* RegBox = new QWidget;
    auto* RegLayout = new FlowLayout(RegBox, QMargins(0, 0, 0, 0), 8, 6);
    apply_flow_size_policy(RegBox);
    _registration_number_input = line_input(Profile.RegistrationNumber, QStringLiteral("Reg. No."));
    _registration_number_input->setMinimumWidth(160);
    _registration_date_edit = new OptionalDateEdit(Profile.RegistrationDate);
    name_control(_registration_date_edit, QStringLiteral("Registration date"));
    _registration_type_combo = _choice(REGISTRATION_TYPES, Profile.RegistrationType);
    RegLayout->addWidget(_registration_number_input);
    RegLayout->addWidget(_registration_date_edit);
    RegLayout->addWidget(_registration_type_combo);
    form_layout()->addWidget(row_of({{_labeled(QStringLiteral("Logo (PNG, square)"), _logo_button), 0},
                                     {_labeled(QStringLiteral("Registration No. / Date / Type"), RegBox), 0}}));
    // The visible caption holds symbols and perhaps just a file name, so the button gets a spoken
    // name of its own. _on_pick_logo has to renew both.
    _logo_button->setAccessibleName(logo_button_name(_logo_path));
}

// Reports the first problem only, the name before the email. Both are trimmed just as in
// get_values(), so a name of blanks counts as missing. The email may be empty; otherwise it merely
// has to contain an "@": "office.example" is refused and "a@b" is accepted.
QString ContactIdentityDialog::validate() const {
    if (trim_unicode(_ngo_name_input->text()).isEmpty()) {
        return NAME_MESSAGE;
    }
    const QString Email = trim_unicode(_email_input->text());
    if (!Email.isEmpty() && !Email.contains(u'@')) {
        return EMAIL_MESSAGE;
    }
    return QString();
}

ProfileValues ContactIdentityDialog::get_values() const {
    NGOProfile Edited;
    Edited.NGOName = trim_unicode(_ngo_name_input->text());
    Edited.Tagline = trim_unicode(_tagline_input->text());
    Edited.EstablishedYear = trim_unicode(_established_year_input->text());
    Edited.Address = trim_unicode(_address_input->text());
    Edited.Email = trim_unicode(_email_input->text());
    Edited.Phone = trim_unicode(_phone_input->text());
    Edited.Website = trim_unicode(_website_input->text());
    Edited.LogoPath = _logo_path;
    Edited.RegistrationNumber = trim_unicode(_registration_number_input->text());
    Edited.RegistrationDate = _registration_date_edit->date();
    Edited.RegistrationType = _registration_type_combo->currentText();
    ProfileValues Values;
    // The names must be spelled as the profile's fields are. A field assigned above but missing
    // here would not be handed back, and one listed here without an assignment would hand back its
    // default value.
    for (const char* Name : {"NGOName", "Tagline", "EstablishedYear", "Address", "Email", "Phone", "Website",
                             "LogoPath", "RegistrationNumber", "RegistrationDate", "RegistrationType"}) {
        Values.add(Edited, QString::fromLatin1(Name));
    }
    return Values;
}

QString ContactIdentityDialog::_logo_button_text() const {
    if (_logo_path.isEmpty()) {
        return QStringLiteral("\uFF0B Upload logo\u2026");
    }
    // For "/home/office/tree.png" the caption shows "tree.png" between the symbol and "Replace…",
    // which keeps a long folder path from widening the button.
    return QStringLiteral("\U0001F331 ") + _logo_path.section(u'/', -1) + QStringLiteral(" \u00b7 Replace\u2026");
}

void ContactIdentityDialog::_on_pick_logo() {
    const QString Chosen =
        get_open_file_name(this, QStringLiteral("Select Logo"), FileKind::Picture, IMAGE_FILE_FILTER);
    if (Chosen.isEmpty()) {
        return;
    }
    const QImage Picture(Chosen);
    // A file that QImage cannot read gives a null picture. The shape check is then skipped, which
    // also keeps the division below away from a height of zero.
    if (!Picture.isNull() && Picture.width() > 0 && Picture.height() > 0) {
        const double Ratio = static_cast<double>(Picture.width()) / static_cast<double>(Picture.height());
        // Up to about 15 percent off square passes without a word: 550 × 500 gives 1.1 and is
        // fine, 600 × 500 gives 1.2 and brings up the message. The message only informs; the
        // chosen file becomes the logo either way.
        if (Ratio < 0.85 || Ratio > 1.15) {
            show_information(this, LOGO_NOT_SQUARE_TITLE, LOGO_NOT_SQUARE_TEXT);
        }
    }
    _logo_path = Chosen;
    _logo_button->setText(_logo_button_text());
    _logo_button->setAccessibleName(logo_button_name(_logo_path));
}

// ---- Geography -------------------------------------------------------------------------

PasteListDialog::PasteListDialog(QWidget* Parent) : ChangesGuardedDialog(Parent) {
    setWindowTitle(QStringLiteral("Paste Village List"));
    resize(360, 300);
    auto* Layout = new QVBoxLayout(this);
    Layout->addWidget(new QLabel(QStringLiteral("One village per line, or comma-separated:")));
    _text_edit = new QPlainTextEdit;
    _text_edit->setAccessibleName(QStringLiteral("Villages"));
    make_prose_field(_text_edit);
    Layout->addWidget(_text_edit, 1);
    auto* ButtonRow = new QHBoxLayout;
    ButtonRow->addStretch(1);
    _cancel_button = make_button(QStringLiteral("Cancel"), QStringLiteral("ghost"));
    _ok_button = make_button(QStringLiteral("Add"), QStringLiteral("primary"));
    ButtonRow->addWidget(_cancel_button);
    ButtonRow->addWidget(_ok_button);
    Layout->addLayout(ButtonRow);
    connect(_cancel_button, &QPushButton::clicked, this, &QDialog::reject);
    connect(_ok_button, &QPushButton::clicked, this, &QDialog::accept);
}

// Returns the text as typed; splitting it into names is left to GeographyDialog.
QString PasteListDialog::text() const {
    return _text_edit->toPlainText();
}

// The box opens empty, so there is no starting text to compare with: anything but blanks and line
// breaks counts as a change.
bool PasteListDialog::has_unsaved_changes() const {
    return !trim_unicode(_text_edit->toPlainText()).isEmpty();
}

GeographyDialog::GeographyDialog(const NGOProfile& Profile, QWidget* Parent)
    : BaseCardDialog(TITLE, USED_IN_TEXT, Parent) {
    const RegionProfile Region = LocaleService::instance().region();
    // The region has to supply at least three labels, from the widest area to the narrowest,
    // because at() requires a valid index. They name the state, district and village fields in the
    // territory's own terms.
    const QString Level1 = Region.GeographyLabels.at(0);
    const QString Level2 = Region.GeographyLabels.at(1);
    const QString Level3 = Region.GeographyLabels.at(2);

    _country_input = line_input(country_for_profile(Profile, Region), QStringLiteral("Country"));
    form_layout()->addWidget(_labeled(QStringLiteral("Country"), _country_input));

    _state_combo = new QComboBox;
    // Editable, so a state outside the list can be typed. Outside India the list stays empty and
    // typing is the only way to enter one.
    _state_combo->setEditable(true);
    if (Region.TerritoryCode == INDIA) {
        _state_combo->addItems(ALL_STATES());
    }
    // Without a stored state the box starts blank, so Save never writes a state that the
    // user did not choose.
    _state_combo->setCurrentIndex(-1);
    _state_combo->setEditText(Profile.State);
    form_layout()->addWidget(_labeled(Level1, _state_combo));

    _district_combo = new QComboBox;
    _district_combo->setEditable(true);
    _add_district_button = make_button(QStringLiteral("\uFF0B ") + Level2.toLower(), QStringLiteral("ghost"));
    auto* DistrictAddRow = new QHBoxLayout;
    DistrictAddRow->addWidget(_district_combo, 1);
    DistrictAddRow->addWidget(_add_district_button);
    // Called by hand because the stored state was put into the box before the connection below
    // exists.
    _refresh_district_choices(Profile.State);
    // The signal also fires for typed text, so the choices follow each keystroke: "Odish" offers
    // no districts and "Odisha" offers ten.
    connect(_state_combo, &QComboBox::currentTextChanged, this, &GeographyDialog::_refresh_district_choices);
    // Enter in the box adds the district (never Save), and Save adds one left typed there.
    _district_adder = new EnterAddsItem(_district_combo, [this](const QString& Name) { _add_district(Name); });
    // The button uses the same adder as Enter, so a district is added in the same way by either
    // route. The adder must exist before this connection is made.
    connect(_add_district_button, &QPushButton::clicked, _district_adder, &EnterAddsItem::add_pending);

    _districts_chip_field = new ChipField(QString());
    // Stored districts go in directly and not through _add_district, so opening the dialog does
    // not change the aspirational flag the user saved earlier.
    _districts_chip_field->set_values(Profile.Districts);
    // Both fields stand under one caption: each is named for what it holds.
    _district_combo->setAccessibleName(Level2 + QStringLiteral(" to add"));
    // The chip field's inner input is looked up by type, and the name is simply not set if there
    // is none.
    if (auto* Typed = _districts_chip_field->findChild<QLineEdit*>()) {
        Typed->setAccessibleName(dialog_base::plural_of(Level2) + QStringLiteral(" operated in"));
    }
    auto* DistrictsContainer = new QWidget;
    auto* DistrictsLayout = new QVBoxLayout(DistrictsContainer);
    DistrictsLayout->setContentsMargins(0, 0, 0, 0);
    DistrictsLayout->addLayout(DistrictAddRow);
    DistrictsLayout->addWidget(_districts_chip_field);
    form_layout()->addWidget(_labeled(Level2 + QStringLiteral("s operated in"), DistrictsContainer));

    auto* VillagesContainer = new QWidget;
    auto* VillagesLayout = new QVBoxLayout(VillagesContainer);
    VillagesLayout->setContentsMargins(0, 0, 0, 0);
    _villages_chip_field = new ChipField(QStringLiteral("Add ") + Level3.toLower() + QStringLiteral("\u2026"));
    _villages_chip_field->set_values(Profile.Villages);
    _paste_villages_button = make_button(QStringLiteral("Paste list\u2026"), QStringLiteral("link"));
    connect(_paste_villages_button, &QPushButton::clicked, this, &GeographyDialog::_on_paste_villages_clicked);
    VillagesLayout->addWidget(_villages_chip_field);
    VillagesLayout->addWidget(_paste_villages_button, 0, Qt::AlignLeft);
    form_layout()->addWidget(
        _labeled(dialog_base::plural_of(Level3) + QStringLiteral(" / towns covered"), VillagesContainer));

    // Outside a territory with priority districts the box is never placed but still carries
    // the stored flag.
    _aspirational_checkbox = new QCheckBox(
        Region.PriorityDistrictLabel + QStringLiteral(" \u2014 auto-highlighted when a donor prefers them"), this);
    _aspirational_checkbox->setChecked(Profile.IsAspirationalDistrict);
    if (Region.HasPriorityDistricts) {
        form_layout()->addWidget(_aspirational_checkbox);
    } else {
        // The box has the dialog as its parent but no place in a layout, so if left visible it
        // would be drawn over the dialog's top left corner.
        _aspirational_checkbox->hide();
    }
}

ProfileValues GeographyDialog::get_values() const {
    NGOProfile Edited;
    Edited.State = trim_unicode(_state_combo->currentText());
    Edited.Districts = _districts_chip_field->values();
    Edited.Villages = _villages_chip_field->values();
    Edited.Country = trim_unicode(_country_input->text());
    // Read even while the box is hidden, so saving in a territory without priority districts hands
    // the stored flag back as it was.
    Edited.IsAspirationalDistrict = _aspirational_checkbox->isChecked();
    ProfileValues Values;
    for (const char* Name : {"State", "Districts", "Villages", "Country", "IsAspirationalDistrict"}) {
        Values.add(Edited, QString::fromLatin1(Name));
    }
    return Values;
}

// Refills the choices only. Districts already added as chips stay when the state changes, so an
// organisation can list districts of several states.
void GeographyDialog::_refresh_district_choices(const QString& StateName) {
    _district_combo->clear();
    // Filling an empty combo box makes Qt select its first entry, which is why the selection is
    // cleared after this line and not before it.
    _district_combo->addItems(districts_of_state(trim_unicode(StateName)));
    // Blank until a district is picked or typed, so Save never adds one nobody chose.
    _district_combo->setCurrentIndex(-1);
    _district_combo->clearEditText();
}

// The adder calls this for each new district. It only ever ticks the aspirational box: "Koraput"
// ticks it, "Ganjam" leaves it as it is, and removing a chip later does not untick it, so the
// user's own setting is not overridden.
void GeographyDialog::_add_district(const QString& DistrictName) {
    _districts_chip_field->add_chip(DistrictName);
    if (is_aspirational_district(DistrictName)) {
        _aspirational_checkbox->setChecked(true);
    }
}

void GeographyDialog::_on_paste_villages_clicked() {
    // The dialog lives on the stack and is gone when this method returns, so its text has to be
    // read here.
    PasteListDialog Dialog(this);
    if (exec_dialog(Dialog) != QDialog::Accepted) {
        return;
    }
    QString RawText = Dialog.text();
    // Turning commas into line breaks lets one split handle both ways of writing. "Rampur, Sonpur"
    // becomes two lines, and trimming then removes the blank before "Sonpur".
    RawText.replace(u',', u'\n');
    for (const QString& Line : split_lines(RawText)) {
        const QString VillageName = trim_unicode(Line);
        // Blank lines, doubled commas and a comma at a line's end leave empty pieces, which must
        // not become chips.
        if (!VillageName.isEmpty()) {
            _villages_chip_field->add_chip(VillageName);
        }
    }
}
