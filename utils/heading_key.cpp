#include "utils/heading_key.h"

#include <QRegularExpression>

#include "utils/text_utils.h"

QString normalize_heading_text(const QString& Text) {
    static const QRegularExpression NumberingPattern(
        QStringLiteral("^\\s*(?:[0-9]+(?:\\.[0-9]+)*\\.?|[ivxlc]+\\.)\\s*"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression OtherCharacters(QStringLiteral("[^a-z0-9& ]+"));
    static const QRegularExpression WhiteSpaceRun(QStringLiteral("\\s+"),
                                                  QRegularExpression::UseUnicodePropertiesOption);

    QString Key = trim_unicode(Text);
    const QRegularExpressionMatch Numbering = NumberingPattern.match(Key);
    if (Numbering.hasMatch()) {
        Key.remove(0, Numbering.capturedLength());
    }
    Key = Key.toLower();
    Key.replace(OtherCharacters, QStringLiteral(" "));
    Key.replace(WhiteSpaceRun, QStringLiteral(" "));
    return trim_unicode(Key);
}
