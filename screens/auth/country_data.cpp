#include "screens/auth/country_data.h"

#include "utils/text_utils.h"

QStringList country_names() {
    QStringList Names;
    Names.reserve(int(COUNTRIES.size()));
    for (const CountryRow& Row : COUNTRIES) {
        Names.append(QString::fromUtf8(Row.Name));
    }
    return Names;
}

QString dial_code_for(const QString& CountryName) {
    const QString Wanted = fold_case(trim_unicode(CountryName));
    for (const CountryRow& Row : COUNTRIES) {
        if (fold_case(QString::fromUtf8(Row.Name)) == Wanted) {
            return QString::fromUtf8(Row.DialCode);
        }
    }
    return QString();
}
