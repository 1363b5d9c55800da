#pragma once

#include <QString>
#include <optional>
#include <utility>

// One local account of the sign-in gate. Every field is given when a record is made.
// The users table stores the fields under their snake_case names (full_name, ...).

extern const QString ROLE_OWNER;  // the first account of a computer
extern const QString ROLE_STAFF;  // every later account

struct UserAccount {
    std::optional<qint64> Id;  // absent until the store has saved the account
    QString FullName;
    QString Email;  // trimmed and lower-cased
    QString Phone;
    QString Country;
    QString OrganizationName;
    QString PasswordHash;
    QString RecoveryHash;
    QString Role;
    QString CreatedAt;                   // UTC with offset
    std::optional<QString> LastLoginAt;  // absent until the first sign-in

    UserAccount(std::optional<qint64> AccountId, QString Name, QString Address, QString PhoneNumber,
                QString CountryName, QString Organization, QString Password, QString Recovery, QString AccountRole,
                QString Created, std::optional<QString> LastLogin)
        : Id(AccountId),
          FullName(std::move(Name)),
          Email(std::move(Address)),
          Phone(std::move(PhoneNumber)),
          Country(std::move(CountryName)),
          OrganizationName(std::move(Organization)),
          PasswordHash(std::move(Password)),
          RecoveryHash(std::move(Recovery)),
          Role(std::move(AccountRole)),
          CreatedAt(std::move(Created)),
          LastLoginAt(std::move(LastLogin)) {}
    bool operator==(const UserAccount&) const = default;
};
