#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

#include "models/ngo_profile.h"
#include "utils/app_error.h"
#include "utils/json_text.h"

// What a profile dialog hands back: new values of named profile fields, in the order in
// which they are applied. Values are written and read through the profile's own field
// table, so the names are the record's field names and there is no second list of them.

class ProfileFieldError : public AppError {
public:
    using AppError::AppError;
};

class ProfileValues {
public:
    // Adds the named field of Source (its whole value, a list included). Throws
    // ProfileFieldError when the profile has no field of that name.
    void add(const NGOProfile& Source, const QString& FieldName);
    // The field names in order.
    QStringList names() const;
    const QList<std::pair<QString, JsonValue>>& pairs() const { return _pairs; }
    bool isEmpty() const { return _pairs.isEmpty(); }

private:
    QList<std::pair<QString, JsonValue>> _pairs;
};

// Sets every pair on Profile, in order. Throws ProfileFieldError on a name the profile has
// no field for, before changing anything.
void apply_profile_values(NGOProfile& Profile, const ProfileValues& Values);
