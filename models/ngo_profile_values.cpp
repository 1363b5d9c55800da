#include "models/ngo_profile_values.h"

namespace {

const FieldSpec<NGOProfile>* field_named(const QString& FieldName) {
    for (const FieldSpec<NGOProfile>& Field : RecordFields<NGOProfile>::fields()) {
        if (Field.Name == FieldName) {
            return &Field;
        }
    }
    return nullptr;
}

const FieldSpec<NGOProfile>& required_field(const QString& FieldName) {
    const FieldSpec<NGOProfile>* Field = field_named(FieldName);
    if (Field == nullptr) {
        throw ProfileFieldError(QStringLiteral("The organisation profile has no field named \"%1\".").arg(FieldName));
    }
    return *Field;
}

}  // namespace

void ProfileValues::add(const NGOProfile& Source, const QString& FieldName) {
    _pairs.append({FieldName, required_field(FieldName).Write(Source)});
}

QStringList ProfileValues::names() const {
    QStringList Names;
    for (const auto& Pair : _pairs) {
        Names.append(Pair.first);
    }
    return Names;
}

void apply_profile_values(NGOProfile& Profile, const ProfileValues& Values) {
    QList<const FieldSpec<NGOProfile>*> Fields;
    for (const auto& Pair : Values.pairs()) {
        Fields.append(&required_field(Pair.first));
    }
    for (qsizetype Index = 0; Index < Fields.size(); ++Index) {
        Fields.at(Index)->Read(Profile, Values.pairs().at(Index).second);
    }
}
