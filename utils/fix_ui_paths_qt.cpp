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
    QString Result;
    qsizetype Last = 0;
    QRegularExpressionMatchIterator Matches = Pixmap.globalMatch(Text);
    while (Matches.hasNext()) {
        const QRegularExpressionMatch Match = Matches.next();
        Result += Text.mid(Last, Match.capturedStart() - Last);
        const QString PathText = Match.captured(1).trimmed();
        if (PathText.isEmpty()) {
            Result += Match.captured(0);
        } else {
            const QString Name = PathText.mid(PathText.lastIndexOf(QLatin1Char('/')) + 1);
            Result += QStringLiteral("<pixmap>:/images/") + Name + QStringLiteral("</pixmap>");
        }
        Last = Match.capturedEnd();
    }
    Result += Text.mid(Last);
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
