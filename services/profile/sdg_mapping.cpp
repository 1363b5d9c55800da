#include "services/profile/sdg_mapping.h"

#include "utils/text_utils.h"

const QMap<int, QString>& SDG_GROUP_BY_GOAL() {
    static const QMap<int, QString> Groups = [] {
        QMap<int, QString> Map;
        for (int Goal : {1, 2, 3, 4, 5}) {
            Map.insert(Goal, QStringLiteral("People"));
        }
        for (int Goal : {6, 12, 13, 14, 15}) {
            Map.insert(Goal, QStringLiteral("Planet"));
        }
        for (int Goal : {7, 8, 9, 10, 11}) {
            Map.insert(Goal, QStringLiteral("Prosperity"));
        }
        Map.insert(16, QStringLiteral("Peace"));
        Map.insert(17, QStringLiteral("Partnership"));
        return Map;
    }();
    return Groups;
}

namespace sdg_mapping {

int _goal_number(const QString& Label) {
    const QString Trimmed = trim_unicode(Label);
    const qsizetype Blank = Trimmed.indexOf(QLatin1Char(' '));
    QString Head = Blank < 0 ? Trimmed : Trimmed.left(Blank);
    while (Head.endsWith(QLatin1Char('.'))) {
        Head.chop(1);
    }
    if (Head.isEmpty()) {
        return 0;
    }
    // Decimal digits only (ASCII): "04" reads as 4, anything else as no number.
    for (const QChar Char : Head) {
        if (Char < QLatin1Char('0') || Char > QLatin1Char('9')) {
            return 0;
        }
    }
    bool IsNumber = false;
    const int Number = Head.toInt(&IsNumber);
    return IsNumber ? Number : 0;
}

}  // namespace sdg_mapping

QString sdg_group_for(const QString& Label) {
    return SDG_GROUP_BY_GOAL().value(sdg_mapping::_goal_number(Label));
}
