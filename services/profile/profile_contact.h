#pragma once

// The organisation's contact details as text for generated drafts: a contact record made
// from a profile or from the facts map of an imported section, its contact lines, and the
// filling of contact placeholders ("[Email]", "<Phone>", "{Contact details}") in
// generated text.
//
// No state and no locks: the patterns are compiled once when the program loads and only
// read afterwards, so any thread may call anything here at any time.

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

#include "models/ngo_profile.h"

// The key that stands for the whole contact block rather than one field.
extern const QString FIELD_BLOCK;

// Immutable once made: every value trimmed, an absent detail empty.
struct ProfileContact {
    QString OrgName;
    QString Address;
    QString Email;
    QString Phone;
    QString Website;
    QString RegistrationNumber;

    // Whether any of Address, Email, Phone and Website is given; the name and the
    // registration number do not count.
    bool HasAnyDetail() const;
    // The address as it is, then "Email: ", "Phone: " and "Website: " lines, each only
    // when given. Never the name or the registration number.
    QStringList block_lines() const;
    // One field's value by its name, or the contact lines joined with "\n" for
    // FIELD_BLOCK; the empty text for any other name.
    QString value_for(const QString& Field) const;

    bool operator==(const ProfileContact&) const = default;
};

class ProfileContactFactory {
public:
    // An empty record (no source).
    static ProfileContact create();
    // From the profile; a null pointer gives the empty record.
    static ProfileContact create(const NGOProfile* Source);
    static ProfileContact create(const NGOProfile& Source);
    // From a facts map keyed by the profile's field names ("NGOName", "Address", "Email",
    // "Phone", "Website", "RegistrationNumber"); other keys are ignored and a value that
    // is not text is converted to text.
    static ProfileContact create(const QVariantMap& Source);

    // The trimmed value under Key, or the empty text.
    static QString read_field(const QVariantMap& Source, const QString& Key);
    static QString read_field(const NGOProfile& Source, const QString& Key);
};

namespace profile_contact {

// The field a placeholder's inner text asks for (a field name or FIELD_BLOCK), or none.
std::optional<QString> _field_for(const QString& Inner);

}  // namespace profile_contact

// Replaces every contact placeholder with the contact's detail, or removes it when the
// detail is not given; placeholders about anything else stay. Only the lines that the
// filling changed are tidied (left-over separators collapsed, runs of blanks shrunk,
// emptied lines and bare "Label:" lines dropped); every other line keeps its exact text.
// Without a contact, or for an empty text, the text comes back unchanged. Filling twice
// with the same record changes nothing more.
QString fill_contact_placeholders(const QString& Text, const std::optional<ProfileContact>& Contact);
