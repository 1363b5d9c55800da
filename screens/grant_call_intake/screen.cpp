#include "screens/grant_call_intake/screen.h"

QString format_tab_count(int Count) {
    if (Count > TAB_COUNT_DISPLAY_CEILING) {
        return QStringLiteral("(") + QString::number(TAB_COUNT_DISPLAY_CEILING) + QStringLiteral("+)");
    }
    return QStringLiteral("(") + QString::number(Count) + QStringLiteral(")");
}
