#pragma once

#include <QList>
#include <QString>

#include "screens/ngo_profile/identity_dialogs.h"

// What tests see of the identity dialogs of the NGO profile (focus and SDGs, legal
// registrations and their rows, contact and identity, geography and its paste prompt)
// that a person cannot: their fields, chip fields and buttons as the dialogs hold them, and
// the paths a registration row or the logo keeps for a picked file.
class IdentityDialogsProbe {
public:
    // FocusSdgsDialog.
    static QList<SdgReasonChip*> suggestion_chips(const FocusSdgsDialog& Dialog) { return Dialog.suggestion_chips(); }
    static QString suggestion_hint(const FocusSdgsDialog& Dialog) { return Dialog.suggestion_hint(); }
    static bool is_suggestion_hint_shown(const FocusSdgsDialog& Dialog) { return Dialog.is_suggestion_hint_shown(); }
    static ChipField* focus_chip_field(const FocusSdgsDialog& Dialog) { return Dialog._focus_chip_field; }
    static SdgPickerWidget* sdg_picker(const FocusSdgsDialog& Dialog) { return Dialog._sdg_picker; }

    // CertificateRowWidget.
    static QString cert_type(const CertificateRowWidget& Row) { return Row.cert_type(); }
    static OptionalDateEdit* expiry_date_edit(const CertificateRowWidget& Row) { return Row._expiry_date_edit; }
    static QPushButton* file_button(const CertificateRowWidget& Row) { return Row._file_button; }
    static QString& file_path(CertificateRowWidget& Row) { return Row._file_path; }
    static QLineEdit* number_input(const CertificateRowWidget& Row) { return Row._number_input; }
    static QCheckBox* permanent_checkbox(const CertificateRowWidget& Row) { return Row._permanent_checkbox; }
    static QLabel* status_label(const CertificateRowWidget& Row) { return Row._status_label; }
    static QLineEdit* type_input(const CertificateRowWidget& Row) { return Row._type_input; }
    static QWidget* type_label(const CertificateRowWidget& Row) { return Row._type_label; }

    // LegalComplianceDialog.
    static QList<CertificateRowWidget*> rows(const LegalComplianceDialog& Dialog) { return Dialog.rows(); }
    static QPushButton* add_registration_button(const LegalComplianceDialog& Dialog) {
        return Dialog._add_registration_button;
    }

    // ContactIdentityDialog.
    static QLineEdit* email_input(const ContactIdentityDialog& Dialog) { return Dialog._email_input; }
    static QLineEdit* established_year_input(const ContactIdentityDialog& Dialog) {
        return Dialog._established_year_input;
    }
    static QPushButton* logo_button(const ContactIdentityDialog& Dialog) { return Dialog._logo_button; }
    static QString& logo_path(ContactIdentityDialog& Dialog) { return Dialog._logo_path; }
    static QLineEdit* ngo_name_input(const ContactIdentityDialog& Dialog) { return Dialog._ngo_name_input; }
    static OptionalDateEdit* registration_date_edit(const ContactIdentityDialog& Dialog) {
        return Dialog._registration_date_edit;
    }
    static ChoiceField* registration_type_combo(const ContactIdentityDialog& Dialog) {
        return Dialog._registration_type_combo;
    }
    static QLineEdit* tagline_input(const ContactIdentityDialog& Dialog) { return Dialog._tagline_input; }

    // PasteListDialog.
    static QPushButton* ok_button(const PasteListDialog& Dialog) { return Dialog._ok_button; }
    static QPlainTextEdit* text_edit(const PasteListDialog& Dialog) { return Dialog._text_edit; }

    // GeographyDialog.
    static QPushButton* add_district_button(const GeographyDialog& Dialog) { return Dialog._add_district_button; }
    static QCheckBox* aspirational_checkbox(const GeographyDialog& Dialog) { return Dialog._aspirational_checkbox; }
    static QLineEdit* country_input(const GeographyDialog& Dialog) { return Dialog._country_input; }
    static QComboBox* district_combo(const GeographyDialog& Dialog) { return Dialog._district_combo; }
    static ChipField* districts_chip_field(const GeographyDialog& Dialog) { return Dialog._districts_chip_field; }
    static QPushButton* paste_villages_button(const GeographyDialog& Dialog) { return Dialog._paste_villages_button; }
    static QComboBox* state_combo(const GeographyDialog& Dialog) { return Dialog._state_combo; }
    static ChipField* villages_chip_field(const GeographyDialog& Dialog) { return Dialog._villages_chip_field; }
};
