#include "desktop/look/branding.h"

#include "utils/constants.h"

QString major_version_label(const QString& Version) {
    return QStringLiteral("V") + Version.section(QLatin1Char('.'), 0, 0);
}

QString window_title_for_version(const QString& Version) {
    return QString::fromUtf8(APP_DISPLAY_NAME) + QLatin1Char(' ') + major_version_label(Version);
}

QString build_window_title() {
    return window_title_for_version(QString::fromUtf8(APP_VERSION));
}
