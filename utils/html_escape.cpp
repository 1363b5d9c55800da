#include "utils/html_escape.h"

QString html_escape(const QString& Text) {
    QString Escaped = Text.toHtmlEscaped();
    Escaped.replace(QLatin1Char('\''), QStringLiteral("&#x27;"));
    return Escaped;
}

QString html_escape_content(const QString& Text) {
    QString Escaped = Text;
    Escaped.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    Escaped.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    Escaped.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    return Escaped;
}
