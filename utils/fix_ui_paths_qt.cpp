#include "utils/fix_ui_paths_qt.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>
#include <cstdio>

#include "utils/fix_ui_paths.h"

QString designer_ui_text(const QString& Text) {
    static const QRegularExpression Pixmap(QStringLiteral("<pixmap>(.*?)</pixmap>"),
                                           QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression Resource(QStringLiteral("resource=\"[^\"]+\""));
    QString Result = replace_each(Text, Pixmap, [](const QRegularExpressionMatch& Match) {
        const QString PathText = Match.captured(1).trimmed();
        if (PathText.isEmpty()) {
            return Match.captured(0);
        }
        const QString Name = PathText.mid(PathText.lastIndexOf(QLatin1Char('/')) + 1);
        return QStringLiteral("<pixmap>:/images/") + Name + QStringLiteral("</pixmap>");
    });
    return Result.replace(Resource, QStringLiteral("resource=\"resources/qrc/resources.qrc\""));
}

bool fix_ui_for_designer(const QString& UiPath, QTextStream& Out) {
    const QString Original = read_ui_text(UiPath);
    const QString Updated = designer_ui_text(Original);
    if (Updated == Original) {
        return false;
    }
    write_ui_text(UiPath, Updated);
    Out << QStringLiteral("\u2705 Updated for Qt Designer: ") << QFileInfo(UiPath).fileName() << Qt::endl;
    return true;
}

bool fix_ui_for_designer(const QString& UiPath) {
    QTextStream Out(stdout);
    return fix_ui_for_designer(UiPath, Out);
}
