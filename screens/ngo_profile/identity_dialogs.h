#pragma once

#include <QDialog>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include "models/ngo_profile.h"
#include "screens/ngo_profile/dialog_base.h"
#include "services/profile/sdg_mapping.h"

class ChipField;
class ChoiceField;
class FlowLayout;
class OptionalDateEdit;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class SdgPickerWidget;
class SdgReasonChip;

// The profile dialogs for who the organisation is and where it works: focus areas and
// goals, registrations and certificates, name and contact details, and geography. Each is
// built from a profile, changes nothing until Save and returns only the fields it edits.
// The territory chosen in Settings is read once, when a dialog is built. GUI thread only.

// Focus areas as chips and the seventeen goals. Goals that the focus areas match are ticked
// by themselves, each at most once while the dialog is open; a goal the user unticks stays
// unticked and is named in the hint instead.
class FocusSdgsDialog : public BaseCardDialog {
    Q_OBJECT
    friend class IdentityDialogsProbe;

public:
    inline static const QString TITLE = QStringLiteral("\U0001F3AF Edit: Focus & SDGs");
    inline static const QString USED_IN_TEXT = QStringLiteral("About the Organization, AI drafts");
    inline static const QString EMPTY_HINT =
        QStringLiteral("Add focus areas above and the SDGs they match are ticked for you.");

    explicit FocusSdgsDialog(const NGOProfile& Profile, QWidget* Parent = nullptr);

    // "FocusAreas" in chip order, then "Sdgs" in goal order.
    ProfileValues get_values() const override;

private:
    // The reason chips shown, in goal order.
    QList<SdgReasonChip*> suggestion_chips() const;
    QString suggestion_hint() const;
    bool is_suggestion_hint_shown() const;

    ChipField* _focus_chip_field = nullptr;
    SdgPickerWidget* _sdg_picker = nullptr;

    void _apply_sdg_suggestions();
    void _on_sdgs_changed();
    void _render_sdg_suggestions(const QList<SdgReason>& Reasons);

    QWidget* _suggestion_host = nullptr;
    FlowLayout* _suggestion_layout = nullptr;
    QLabel* _suggestion_hint = nullptr;
    // Every goal offered so far (the saved ones and every goal matched since): never shrinks.
    QSet<QString> _offered;
    // Offered goals the user has unticked.
    QSet<QString> _dismissed;
};

// One registration: its type (a bold label when the territory fixes the types, a field
// otherwise), number, permanence or expiry date, the path of its document and a status
// judged by the certificate rule. Only the document's path is kept; the file is never
// opened, copied or checked.
class CertificateRowWidget : public QWidget {
    Q_OBJECT
    friend class IdentityDialogsProbe;
    // The dialog sizes its column captions after the first row's fields.
    friend class LegalComplianceDialog;

public:
    inline static const QString UPLOAD_TEXT = QStringLiteral("\uFF0B upload");
    inline static const QString REPLACE_TEXT = QStringLiteral("\U0001F4CE replace");

    explicit CertificateRowWidget(const LegalCertificate& Certificate, QWidget* Parent = nullptr,
                                  bool IsFixedType = true);

    // A new record from what the row shows; no expiry date while permanent or unset.
    LegalCertificate to_model() const;

private:
    // The fixed type unchanged, or the typed type trimmed.
    QString cert_type() const;

    QLineEdit* _type_input = nullptr;  // none in a fixed-type row
    QWidget* _type_label = nullptr;    // the type label, or _type_input itself
    QLineEdit* _number_input = nullptr;
    QCheckBox* _permanent_checkbox = nullptr;
    OptionalDateEdit* _expiry_date_edit = nullptr;
    QString _file_path;
    QPushButton* _file_button = nullptr;
    QLabel* _status_label = nullptr;

    QString _file_button_text() const;
    void _on_pick_file();
    void _refresh_status();

    bool _is_fixed_type;
    QString _cert_type;
};

// The organisation's registrations. A territory that lists certificate types gets exactly
// one fixed row per type; elsewhere the user names each registration and can add rows.
// Stored certificates of types the territory does not list are kept unchanged.
class LegalComplianceDialog : public BaseCardDialog {
    Q_OBJECT
    friend class IdentityDialogsProbe;

public:
    inline static const QString TITLE = QStringLiteral("\u2696 Edit: Legal & Compliance");
    inline static const QString USED_IN_TEXT =
        QStringLiteral("Annexure page (Insert page \u2192 Annexure page), Call Intake eligibility checks");
    inline static const QString ADD_TEXT = QStringLiteral("\uFF0B registration");

    explicit LegalComplianceDialog(const NGOProfile& Profile, QWidget* Parent = nullptr);

    // "LegalCertificates": the rows with a type, in order, then the kept certificates.
    ProfileValues get_values() const override;

private:
    static QString hint_text();

    QList<CertificateRowWidget*> rows() const { return _rows; }

    QPushButton* _add_registration_button = nullptr;  // none with a fixed set

private:
    CertificateRowWidget* _add_row(const LegalCertificate& Certificate);

    QList<CertificateRowWidget*> _rows;
    bool _is_fixed_set = false;
    QList<LegalCertificate> _kept_certificates;
};

// Name, contact details, logo and main registration. Save asks for a name and, when an
// e-mail is given, an "@" in it.
class ContactIdentityDialog : public BaseCardDialog {
    Q_OBJECT
    friend class IdentityDialogsProbe;

public:
    inline static const QString TITLE = QStringLiteral("\U0001F3E2 Edit: Contact & Identity");
    inline static const QString USED_IN_TEXT = QStringLiteral("Proposal cover page");
    inline static const QString NAME_MESSAGE = QStringLiteral("Enter the organization name.");
    inline static const QString EMAIL_MESSAGE = QStringLiteral("Enter an email address like name@example.org.");
    inline static const QString LOGO_NOT_SQUARE_TITLE = QStringLiteral("Logo Not Square");
    inline static const QString LOGO_NOT_SQUARE_TEXT = QStringLiteral(
        "This logo isn\u2019t square \u2014 it will still be used, but a square PNG looks best on "
        "the proposal cover page.");

    explicit ContactIdentityDialog(const NGOProfile& Profile, QWidget* Parent = nullptr);

    QString validate() const override;
    ProfileValues get_values() const override;

private:
    QLineEdit* _ngo_name_input = nullptr;
    QLineEdit* _established_year_input = nullptr;
    QLineEdit* _tagline_input = nullptr;
    QLineEdit* _address_input = nullptr;
    QLineEdit* _email_input = nullptr;
    QLineEdit* _phone_input = nullptr;
    QLineEdit* _website_input = nullptr;
    QString _logo_path;
    QPushButton* _logo_button = nullptr;
    QLineEdit* _registration_number_input = nullptr;
    OptionalDateEdit* _registration_date_edit = nullptr;
    ChoiceField* _registration_type_combo = nullptr;

    QString _logo_button_text() const;
    void _on_pick_logo();
};

// The box in which the geography dialog takes a pasted list of villages.
class PasteListDialog : public ChangesGuardedDialog {
    Q_OBJECT
    friend class IdentityDialogsProbe;

public:
    explicit PasteListDialog(QWidget* Parent = nullptr);

    // The pasted text as typed.
    QString text() const;

protected:
    bool has_unsaved_changes() const override;

private:
    QPlainTextEdit* _text_edit = nullptr;
    QPushButton* _cancel_button = nullptr;
    QPushButton* _ok_button = nullptr;
};

// Country, state, districts and villages in the territory's words, with the offline table
// of Indian states and districts, and the priority-district flag, which adding a
// designated district through the district box ticks.
class GeographyDialog : public BaseCardDialog {
    Q_OBJECT
    friend class IdentityDialogsProbe;

public:
    inline static const QString TITLE = QStringLiteral("\U0001F5FA Edit: Geography");
    inline static const QString USED_IN_TEXT =
        QStringLiteral("proposals, donor matching, Grant Call eligibility checks");

    explicit GeographyDialog(const NGOProfile& Profile, QWidget* Parent = nullptr);

    // "State", "Districts", "Villages", "Country", "IsAspirationalDistrict".
    ProfileValues get_values() const override;

private:
    QLineEdit* _country_input = nullptr;
    QComboBox* _state_combo = nullptr;
    QComboBox* _district_combo = nullptr;
    QPushButton* _add_district_button = nullptr;
    ChipField* _districts_chip_field = nullptr;
    ChipField* _villages_chip_field = nullptr;
    QPushButton* _paste_villages_button = nullptr;
    QCheckBox* _aspirational_checkbox = nullptr;

    EnterAddsItem* _district_adder = nullptr;

    void _refresh_district_choices(const QString& StateName);
    void _add_district(const QString& DistrictName);
    void _on_paste_villages_clicked();
};
