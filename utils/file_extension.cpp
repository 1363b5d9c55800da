#include "utils/file_extension.h"

#include <QFileInfo>

QString lower_extension(const QString& FilePath) {
    const QString Name = QFileInfo(FilePath).fileName();
    const qsizetype Dot = Name.lastIndexOf(u'.');
    if (Dot <= 0 || Dot == Name.size() - 1) {
        return QString();
    }
    return Name.mid(Dot).toLower();
}
